#pragma once
// Bill-family documents in the year file: the save with every posting
// (header, lines, TDS figures, stock, excise register, link offer and use,
// voucher, posting links, automatic TDS journal), the edit rules, and the
// delete. The layout decides the kind and which postings a document has:
//   purchase invoice (170)  all of them; the voucher credits the party
//   sales bill (165)        no register, no TDS; the voucher debits the party
//                           and credits the sales account
//   delivery challan (164)  stock, stock posting link and links only
// Stock lines are stored positive; SF1.DocId tells receipt from issue.
// Each save and delete is one transaction on cnYear; any failure rolls it
// back and is reported in the result, never half-written.

#include "bills/InvoiceDoc.h"
#include "bills/SpNumbers.h"
#include "docservices/DocEntry.h"
#include "platform/db/Db.h"

#include <QString>
#include <QTime>

namespace bills {

struct InvoiceContext {
    int newId = 0;
    int oldId = 0;
    int userId = 0;
    int locId = 0;
    QString engnDat;                   // MdlsDefM.EngnDat
    QString sttsId = kEnteredDirectly; // SF1 and voucher SttsId: the session's, never the bill's
};

// The rows an invoice posted, found through its posting links and its TDS
// tie row; 0 for each that does not exist.
struct PostingIds {
    qint32 sf1Id = 0;      // stock header
    qint32 file1Id = 0;    // voucher
    qint32 mdlDefMId1 = 0; // posting link to the voucher
    qint32 mdlDefMId2 = 0; // posting link to the stock header
    qint32 lnkTrn1Id = 0;  // link use
    qint32 tdsFile1Id = 0; // automatic TDS journal
    qint32 systemId = 0;   // its tie row
};
PostingIds ReadPostingIds(db::Connection& cnYear, const InvoiceContext& ctx, qint32 spId);

// The numbering of the kind's documents in the company and year.
bills::SpNumbers Numbers(db::Connection& cnYear, const InvoiceContext& ctx, int docId = kPurchaseInvoice);

// Highest number of the prefix plus one (1 when none); the prefix is
// compared trimmed, letter case folded. A db::DbError when the series has no
// number left.
qint64 ProposeDocNo(db::Connection& cnYear, const InvoiceContext& ctx, const QString& prefix,
                    int docId = kPurchaseInvoice);

// The outcome of a save or delete: on failure nothing was written and
// `message` (with its title and tone) tells the user why.
struct StoreResult {
    bool ok = false;
    QString message;
    QString title; // empty: the application's title
    docservices::Tone tone = docservices::Tone::Plain;
    QString detail; // what the window adds below the message (which product, how much)
    int line = 0;   // the line of the bill the refusal names, from 1; 0 for none
};

struct SaveRequest {
    InvoiceDoc doc;
    bool isNew = true;   // insert with a new number, else update doc.header.spId
    qint32 agQDefId = 0; // the link step the lines were taken through
    // The excise layout keeps TDS figures and posts their journal; the
    // charges layout leaves both out, and the sales layouts never post them.
    bool postTds = true;
    // The charges layout also stores the document-level charges, its own line
    // columns, and debits the fixed purchase account. The sales layouts save
    // kinds 165 and 164.
    InvoiceLayout layout = InvoiceLayout::Excise;
    // An edit: the document as it was shown, with its mark. Its key alone may
    // by now hold a later document (a deleted one's key and number go to the
    // next new one), or another user may have changed it; none checks the key
    // alone.
    std::optional<docservices::DocNumber> shown;
    // A sales bill naming a challan (grnTag): the challan as it was read when
    // chosen, with its mark; none checks the key alone.
    std::optional<docservices::DocNumber> challanShown;
    // The offers the lines were picked from, as listed (docservices::DocEntry::picked).
    QHash<qint32, docservices::DocNumber> picked;
    // The time of day the TDS journal is stamped with; invalid: the clock's.
    QTime time;
};

struct SaveResult : StoreResult {
    qint32 spId = 0;
    QString docPref;
    qint64 docNo = 0;
    bool renumbered = false; // the typed number was taken meanwhile
    PostingIds ids;
    QString amountInWords; // of the net, for the print hand-over
};

// A sales bill naming a challan in grnTag is refused when the challan is not
// of this company and year or another bill holds it (by its number or
// through a link), and one taking a challan's lines through a link when
// another bill names that challan by its number; a bill taking lines
// through links is refused with the save error when their pending quantity
// no longer covers them.
SaveResult SaveInvoice(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                       const InvoiceContext& ctx, const SaveRequest& req);

// The challan exists in the company and year, and no sales bill but `billId`
// names it or took lines of it through a link.
bool ChallanBillable(db::Connection& cnYear, const InvoiceContext& ctx, qint32 challanId, qint32 billId);

// ---- edit and delete rules

struct InvoiceUse {
    bool used = false;         // a later document took lines from the invoice
    bool forbidEdit = false;   // used, and a step out of invoices says BaseEdit 2 or 4
    bool forbidDelete = false; // used, and a step says BaseEdit 1 or 4
};
InvoiceUse ReadUse(db::Connection& cnYear, db::Connection& cnMaster, const InvoiceContext& ctx, qint32 spId,
                   int docId = kPurchaseInvoice);

// Why an invoice may not be edited (a linked bill, or a link rule), as the
// user is told; ok when it may.
StoreResult CheckEdit(const QString& sttsId, const InvoiceUse& use);
StoreResult CheckDelete(const InvoiceUse& use);

// Removes the invoice with its lines, TDS figures, stock, voucher, posting
// links, excise register rows, link offer, link use (its sources' quantities
// become pending again) and TDS journal, after checking the link rules again
// inside the transaction. A challan that a sales bill names is not deleted,
// nor a document that is no longer the one `shown` (see SaveRequest::shown).
StoreResult DeleteInvoice(db::Connection& cnYear, db::Connection& cnMaster, const InvoiceContext& ctx,
                          qint32 spId, int docId = kPurchaseInvoice,
                          const std::optional<docservices::DocNumber>& shown = std::nullopt);

// The message an edit's save shows when the bill's pass mark or chapter head
// was changed since it was shown (bill passing keeps its mark in that
// column); the change may be this user's own, in another window.
QString PassMarkChangedText();

} // namespace bills
