#pragma once
// Link records: the steps by which one document kind is made from another
// (AgQDef), the offers a saved document makes to later documents
// (LnkNew1/LnkNew2), the record of what a document made from links took
// (LnkTrn1/LnkTrn2/LnkTrn3), pending quantities over every year of the
// company, and the edit rules of a document that a later one has used.
//
// Every save and delete of a document writes and removes its link records
// through this module, inside the document's own transaction on cnYear.

#include "core/Currency.h"
#include "docservices/DocEntry.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace LnkMdl {

// Document families (DocType)
inline const QString kBill = QStringLiteral("1");
inline const QString kOrder = QStringLiteral("2");
inline const QString kSchedule = QStringLiteral("3");

constexpr int kCancelledOrder = 6;

struct LinkStep {
    qint32 agQDefId = 0;
    int newId = 0;
    QString docType1; // source family
    int docId1 = 0;   // source kind
    QString docType2; // target family
    int docId2 = 0;   // target kind
    QString linkName;
    QString baseEdit; // "1" no delete, "2" no edit, "4" neither
    QString ext1;     // AgQDefExt1
};

// Steps whose source is the family and kind, and steps into a target kind
// (by LinkName), of one company (cnMaster).
QList<LinkStep> StepsFromSource(db::Connection& cnMaster, int newId, const QString& docType1, int docId1);
QList<LinkStep> StepsToTarget(db::Connection& cnMaster, int newId, const QString& docType2, int docId2);

// Name of a step's source kind as the link-step chooser shows it
// ("Buying Requisition" for 5, "GRN" for 155); empty for a kind it does not name.
QString SourceKindName(int docId);

// Links of the chain that ends at a kind (LinkStepSN.Steps on cnFormDef); 0 when none.
int LinkSteps(db::Connection& cnFormDef, int newId, int docId, const QString& docType);

// One document as its link rows describe it.
struct LinkDoc {
    QString docType;  // family written in the rows ("3" for a schedule)
    qint32 trnId = 0; // SPId, SPOrdId or SPOrdSchId
    int docId = 0;    // kind written in the rows (6 for a cancelled order)
    // The family and kind whose steps the document offers to; empty / 0 mean
    // docType / docId. A schedule offers to the purchase order's steps ("2", 2).
    QString stepDocType;
    int stepDocId = 0;
    int newId = 0;
    int oldId = 0;
    int locId = 0;
    QString docPref;
    qint64 docNo = 0;
    QDate docDate;
    qint32 grpId = 0;
    qint32 actId = 0;
    Currency docAmt;
    qint32 sf1Id = 0; // bill family: its stock posting
    int userId = 0;
    QDate frDt, toDt; // offer period; null: the day of saving

    QString sourceFamily() const { return stepDocType.isEmpty() ? docType : stepDocType; }
    int sourceKind() const { return stepDocId ? stepDocId : docId; }
};

// One line of the document, in document order.
struct LinkLine {
    int srNo = 0; // position in the document, from 1
    qint32 prdId = 0;
    Currency qty;
    Currency rate;
    QString ext; // bill family: the line's extra text
    // A line taken from a link: the source's offer and offered line. The
    // link use records the offered line by its position in the source.
    qint32 lnkNew1Id = 0;
    qint32 lnkNew2Id = 0;
    int useSrNo = 0; // LnkTrn3.SrNo; 0: srNo
};

struct SaveOptions {
    bool offer = true;  // false: the document offers nothing (open-quantity order); its offers go
    qint32 useStep = 0; // the step the document was made through; 0 when entered directly
    // The offers the lines were picked from, as the picker listed them (by LnkNew1Id).
    QHash<qint32, docservices::DocNumber> picked;
};

// A product that the document's lines take from one offer (or from one of
// its offered lines) beyond what is still pending on it.
struct Shortfall {
    qint32 lnkNew1Id = 0;
    qint32 prdId = 0;
    int srNo = 0;     // the document's first line taking the product from the offer
    Currency wanted;  // what the document's lines take together
    Currency pending; // what the offer still has pending (may be zero or negative)
    int srcSrNo = 0;  // the offered line short (its position in the source); 0: the product as a whole
    QString source;   // the source document, prefix and number
};

// Refused link save: the caller rolls its transaction back and reports it
// (saveErrorText, title "Save Error").
class LinkRefused : public std::runtime_error {
public:
    explicit LinkRefused(const QString& why) : std::runtime_error(why.toStdString()), m_why(why) {}
    LinkRefused(const QString& why, const Shortfall& s) : LinkRefused(why) { m_shortfall = s; }
    const QString& why() const { return m_why; }
    // Set when the refusal is a pending quantity too small for the lines.
    const std::optional<Shortfall>& shortfall() const { return m_shortfall; }

private:
    QString m_why;
    std::optional<Shortfall> m_shortfall;
};

struct SaveResult {
    QList<qint32> offerIds; // LnkNew1Id per step offered to
    qint32 lnkTrn1Id = 0;   // the link use written (or already there)
};

// Writes the document's offers and, for a document made from links, its link
// use, in this order: offers (LnkNew1, old LnkNew2 removed), LnkTrn1, then
// line by line the LnkNew2 rows and the LnkTrn2 (first line of a source) and
// LnkTrn3 rows. Must run inside the caller's transaction on cnYear.
// A link use is written on the first save only; before writing it the taken
// lines are checked again (CheckTakes). Throws LinkRefused or db::DbError.
SaveResult SaveLinks(db::Connection& cnYear, db::Connection& cnMaster, const LinkDoc& doc,
                     const QList<LinkLine>& lines, const SaveOptions& options);

// The check a linked save makes inside its transaction: each taken line's
// offer still exists in this year, is still an offer of `step` (when given)
// made to the document's party, is still the document `picked` lists for it
// with the offer's rows as listed (when it lists it), is not a cancelled order, is dated on or before the
// document, its offered line (when named) is still a line of that offer and
// product, and the pending quantities (summed over every year of the company,
// without this document) cover what the lines take: each offered line's own
// remainder what the lines naming it take, the product's pending quantity
// what all its lines take. One pending query per source document. A short
// quantity throws LinkRefused carrying the Shortfall of the first line found
// short.
// Returns the position in its source of each offered line named (by LnkNew2Id).
QHash<qint32, int> CheckTakes(db::Connection& cnYear, const LinkDoc& doc, const QList<LinkLine>& lines,
                              qint32 step = 0, const QHash<qint32, docservices::DocNumber>& picked = {});

// Removes the document's offers and its link use (delete of the document).
void DeleteLinks(db::Connection& cnYear, const LinkDoc& doc);
// Removes only the offers (open-quantity order).
void RemoveOffers(db::Connection& cnYear, const LinkDoc& doc);
// Cancel / uncancel of a purchase order: the kind carried by its offers.
void SetOffersDocId(db::Connection& cnYear, const QString& docType, qint32 trnId, int newId, int oldId,
                    int docId);

// The LnkTrn1 row of a document made from links; 0 when none.
qint32 LinkUseId(db::Connection& cnYear, const QString& docType, qint32 trnId, int newId, int oldId);

// "Can't Save. Some problem occured while saving." (title "Save Error").
QString saveErrorText();
// What a refused linked save says below saveErrorText(): for a pending
// quantity too small, the product short (by name and code, when the caller
// knows them) and what is still pending of it; otherwise the refusal's own
// reason.
QString RefusalDetail(const LinkRefused& refusal, const QString& prdName = {}, const QString& prdCode = {});

// ---- pending quantities

// One offer as GetPendQty identifies it.
struct OfferKey {
    qint32 agQDefId = 0;
    int newId = 0;
    int oldId = 0;
    QString docType;
    int docId = 0;
    QString docPref;
    qint64 docNo = 0;
    QDate docDate;
    qint32 actId = 0;
};

// The offered quantity less what documents made from it took, summed over
// every year file of the company (offered only from the source's own year).
// May be zero or negative. Year files come from the company's cached set;
// a year that cannot be read throws db::DbError.
Currency PendQty(const OfferKey& key, qint32 prdId);
Currency GetPendQty(qint32 agQDefId, int newId, int oldId, const QString& docType, int docId,
                    const QString& docPref, qint64 docNo, const QDate& docDate, qint32 actId, qint32 prdId,
                    db::Connection& cnSys);

// Shares a product's pending quantity out over its offered lines, given in
// their source order with what each can still hold: takes that name no line
// used up the first lines first, so the pending quantity sits on the last
// lines, each holding at most what it can. The shares add up to the pending
// quantity (none when it is not above zero); a pending quantity above what
// the lines hold puts the excess on the first line that holds any.
QList<Currency> ShareOut(const QList<Currency>& holds, const Currency& pending);

// One product of one offer.
struct Pending {
    Currency offered;
    Currency taken;
    // By offered line (LnkNew2.SrNo): what it offers, and what the takes that
    // name it took. Takes that name no line count in `taken` alone.
    QMap<int, Currency> offeredLines;
    QMap<int, Currency> takenLines;
    Currency pending() const { return offered - taken; }
    // What each offered line still holds, by SrNo: its own quantity less what
    // the takes naming it took, less its share of the takes that name no line
    // (ShareOut). Adds up to pending() when that is above zero.
    QMap<int, Currency> lineRemainders() const;
};
// Per product: pending quantities of one offer.
using PendingByProduct = QHash<qint32, Pending>;

// Pending quantities of every product of every offer the current year file
// holds for a party and step dated on or before `date` (cancelled orders left
// out), keyed by the offer's LnkNew1Id; one pass over the year files.
QHash<qint32, PendingByProduct> PendingForParty(int newId, int currentOldId, qint32 agQDefId, qint32 actId,
                                                const QDate& date);
// Same for one offer of the current year file.
PendingByProduct PendingForOffer(int newId, int currentOldId, qint32 lnkNew1Id);

// ---- an edit of a document that later documents took from

// What later documents took of each product through the offers of document
// `trnId` of family `docType` (the most through any one of its offers).
QHash<qint32, Currency> TakenByProduct(db::Connection& cnYear, int newId, int oldId, const QString& docType,
                                       qint32 trnId);
// A product's quantity on one line of the edited document, and the name its
// refusal gives it (the product master's name when empty).
struct KeptQty {
    qint32 prdId = 0;
    Currency qty;
    QString name;
};
// Why an edit is refused, and the line of the edited document it names
// (from 1; 0 when it names none), where the window puts the cursor.
struct TakeRefusal {
    QString text;
    int line = 0;
};
// The refusal for the first product that the edited lines (`lines`, in line
// order) keep below what later documents took of it through the offers of
// document `trnId` of family `docType` (TakenByProduct): in line order, then
// the products no line keeps by id. It names the product's first line, and
// the taking documents this year's file holds (the first three in the order
// they took, and how many more). None when every product keeps enough.
std::optional<TakeRefusal> CutBelowTaken(db::Connection& cnYear, db::Connection& cnMaster, int newId,
                                         int oldId, const QString& docType, qint32 trnId,
                                         const QList<KeptQty>& lines);

// A line of an edited document: where it now stands, and which stored line it
// is (its position when last saved; 0 for a line the edit added).
struct EditedLine {
    int srNo = 0;
    int storedSrNo = 0;
    qint32 prdId = 0;
    Currency qty;
    QString name; // names the product in a refusal; the product master's name when empty
};
// An edit of document `trnId` of family `docType` that later documents took
// lines from. Each take that names a line of the document follows that line
// to where the edit puts it: LnkTrn3.SrcSrNo is rewritten on cnYear, inside
// the caller's transaction, before the offers are written again. An edit that
// deletes a taken line, gives it another product, or keeps less of it than
// the takes through one of its offers took, is refused instead (nothing is
// rewritten): the refusal names the product, the line and the taking
// documents (the first three read, and how many more). Lines are matched by storedSrNo; when no line carries
// one, by position. Takes naming no line (files made before they did) are left to CutBelowTaken. A take
// recorded in another year's file can not follow its line: an edit that moves such a line is refused as well.
// A refusal that names a line of the edit gives its srNo in `refusedLine`.
std::optional<QString> CarryTakes(db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId,
                                  const QString& docType, qint32 trnId, const QList<EditedLine>& lines,
                                  int* refusedLine = nullptr);
// An edit of document `trnId` that later documents took from: CutBelowTaken,
// then CarryTakes (which carries the takes when neither refuses).
std::optional<TakeRefusal> RefuseCutTakes(db::Connection& cnYear, db::Connection& cnMaster, int newId,
                                          int oldId, const QString& docType, qint32 trnId,
                                          const QList<KeptQty>& kept, const QList<EditedLine>& edited);

// A source's date and party, as stored or as an edit saves them.
struct SourceStamp {
    QDate date;
    qint32 actId = 0;
};
// An edit of source `trnId` of family `docType` that later documents took
// from keeps their takes counted: it may not date the source after any of
// them (pending quantities count only the takes dated on or after their
// source, so the lines taken would be offered again), nor give it another
// party. The refusal names the taking documents in date order, the first
// three (for a date, of those dated before it: the first sets the limit)
// and how many more; none when the edit keeps both. `stored` is read inside the save's transaction; a
// schedule's party is its order's. Runs on cnYear inside that transaction.
std::optional<QString> KeepTakers(db::Connection& cnYear, const QString& docType, qint32 trnId,
                                  const SourceStamp& stored, const SourceStamp& edited);

// ---- stock quantities kept with the pending-quantity routines
// Each sums Qty of the movement lines exactly; a kind word other than the
// two it knows gives 0. Dates are compared by calendar day.

// SF1/SF2 between two dates: receipts (kind 180) for "REC", issues (179, 181) for "ISS".
Currency GetStkMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                       const QString& kind, int newId, int oldId);
// PSF1/PSF2 (production): receipts 179 and 181, issues 180.
Currency GetPsfMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                       const QString& kind, int newId, int oldId);
// SF1/SF2 of one party (SF1.PartyId) over the inward or outward kinds.
Currency GetPartyMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                         const QString& kind, qint32 partyId, int newId, int oldId);
// The same over the shorter kind lists.
Currency GetPartyMoveQtyEx(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                           const QString& kind, int newId, int oldId, qint32 partyId);
// Production stock (OpStkPdn plus PSF receipts less issues) before `from`
// ("OP") or up to `to` ("CL").
Currency GetPdnStockBal(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                        const QString& kind, int newId, int oldId);
// A party's stock (OpStkPrty plus its inward less outward movements of the
// year) before `from` ("OP"; on the year's first day the opening alone) or up
// to `to` ("CL").
Currency GetPartyStockBal(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                          const QString& kind, int newId, int oldId, qint32 partyId);

// ---- edit rules of a used source document

// A later document of this year took lines from it (a LnkTrn2 row names it).
bool IsUsed(db::Connection& cnYear, const QString& docType, qint32 trnId);
// BaseEdit of the steps whose source is the family and kind.
bool StepsForbidDelete(db::Connection& cnMaster, int newId, const QString& docType, int docId);
bool StepsForbidEdit(db::Connection& cnMaster, int newId, const QString& docType, int docId);

// What every window and store says when an edit rule refuses.
QString EditForbiddenText();   // a step says the used source may not be edited
QString DeleteForbiddenText(); // a step says it may not be deleted
QString EditLinkedText();      // a document made from links is never edited
QString CancelTakenText();     // an order a later document took from is not cancelled

// Each shows its message and returns false when refused.
bool ChkDelete(db::Connection& cnYear, db::Connection& cnMaster, int newId, const QString& docType, int docId,
               qint32 trnId);
bool ChkEdit(db::Connection& cnYear, db::Connection& cnMaster, int newId, const QString& docType, int docId,
             qint32 trnId);
// A document made from links (SttsId "2") is never edited.
bool ChkEditLinked(const QString& sttsId);
// A purchase order that a later document of the company and year took from.
bool ChkCancel(db::Connection& cnYear, int newId, int oldId, qint32 spOrdId);

// The first step into the target kind says it may only be made from a link.
bool OnlyFromLink(db::Connection& cnMaster, int newId, const QString& docType2, int docId2);
void ShowOnlyFromLinkMessage();

} // namespace LnkMdl
