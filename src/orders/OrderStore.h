#pragma once
// Order-family documents (SPOrd) in the year file: numbering, finding,
// reading for display, the save (header, lines, terms, extra fields, link
// offer and link use in one transaction), delete, and cancel / uncancel. Every
// read and write is restricted to the company, year and the context's kinds:
// purchase orders (2 active, 6 cancelled) unless the context says otherwise.

#include "docservices/DocEntry.h"
#include "docservices/LnkMdl.h"
#include "orders/OrderTables.h"
#include "platform/db/Db.h"
#include "platform/ui/NumberRule.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orders {

// The kind of order-family document the store works on.
struct OrderKinds {
    int docId = kPurchaseOrder;        // saved, browsed and offered; its link steps rule edit and delete
    int cancelledId = kCancelledOrder; // the kind a cancelled document takes; 0 when it can not be cancelled
    const char* noun = "order";        // names the document in failure messages
};

struct OrderContext {
    int newId = 0;
    int oldId = 0;
    int userId = 0;
    int locId = 0;
    OrderKinds kinds{};
};

// ---- numbering and finding

// The largest order number the number column holds.
inline constexpr qint64 kMaxDocNo = ui::NumberRule::DocumentNumberMax;

// Highest number of the prefix among active and cancelled documents, plus one
// (1 when none). The prefix is compared trimmed and upper-cased. A db::DbError
// (NoNumberLeftText) when the highest is already kMaxDocNo.
qint64 ProposeDocNo(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix);
QString NoNumberLeftText(const QString& prefix);
// What a save of a number beyond kMaxDocNo says.
QString NumberTooLargeText(const QString& prefix, qint64 docNo);
// The prefix of the latest active document by date; empty when none.
QString LatestPrefix(db::Connection& cnYear, const OrderContext& ctx);
// The document (active or cancelled) with that prefix and number; 0 when none.
qint32 FindOrder(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix, qint64 docNo);

struct StoredNumber {
    QString docPref;
    qint64 docNo = 0;
    int docId = 0;
    qint32 actId = 0;
    QDate docDate;
};
std::optional<StoredNumber> ReadNumber(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdId);

struct BrowseRow {
    qint32 spOrdId = 0;
    qint64 docNo = 0;
};
// Active documents of the prefix (every prefix when empty) in key order.
QList<BrowseRow> BrowseList(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix);

// ---- masters and settings

// The company's extra-field definitions for the kind (purchase orders when
// not given), values empty.
QList<ExtraRow> ExtraDefinitions(db::Connection& cnMaster, int newId);
QList<ExtraRow> ExtraDefinitions(db::Connection& cnMaster, int newId, int docId);

// ---- display

// The document with its lines, terms and extra fields, and the footer rebuilt
// from its stored charges. nullopt when it is not a document of the company,
// year and kinds, or has no lines.
std::optional<OrderDoc> LoadOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                                  qint32 spOrdId);

// ---- edit rules

struct OrderUse {
    bool used = false;         // a later document took lines from the order
    bool scheduled = false;    // a delivery schedule exists for it
    bool forbidEdit = false;   // used, and a step from the kind says BaseEdit 2 or 4
    bool forbidDelete = false; // used, and a step says BaseEdit 1 or 4
};
OrderUse ReadUse(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx, qint32 spOrdId);

// ---- writes

// The outcome of a save, delete or cancel: on failure the transaction was
// rolled back and `message` (with its title and tone) tells the user why.
struct StoreResult {
    bool ok = false;
    QString message;
    QString title;
    docservices::Tone tone = docservices::Tone::Plain;
    bool busy = false; // another user held the file past the wait
    QString detail;    // what the window adds below the message (which product, how much)
    int line = 0;      // the line of the document the refusal names, from 1; 0 for none
};

struct SaveRequest {
    OrderDoc doc;        // header, product lines, terms (with terms), extra fields, footer
    bool isNew = true;   // insert (new number), else update doc.header.spOrdId
    qint32 agQDefId = 0; // the link step the lines were taken through
    // The layout with taxes per line: lines keep their cess, packing charge
    // and remark (RgPgNo too), the header its education tax (footer boxes
    // ETRate, ETVal) and no document-level tax, and the link offer carries
    // the footer's net amount.
    bool perLineTax = false;
    // An edit: the document as it was shown, with its mark. Its key alone may
    // by now hold a later document (a deleted one's key and number go to the
    // next new one), or another user may have changed it; none checks the key
    // alone.
    std::optional<docservices::DocNumber> shown;
    // The offers the lines were picked from, as listed (docservices::DocEntry::picked).
    QHash<qint32, docservices::DocNumber> picked;
};

struct SaveResult : StoreResult {
    qint32 spOrdId = 0;
    qint64 docNo = 0;
    bool renumbered = false; // the typed number was taken meanwhile
    qint64 typedNo = 0;
    QString docPref;
    qint32 lnkTrn1Id = 0;
};

// Saves under ctx.kinds.docId. A new document's number beyond kMaxDocNo, or
// none left for a renumbering, is refused; a number taken meanwhile is
// replaced by the next free one (renumbered, with RenumberedText as message).
// With no order type chosen a new row gets the empty text and an edit keeps
// the stored one. An edit is refused when, since the order was loaded, a
// schedule was made for it and the edit changes its date, vendor or Open
// Quantity, or a later document drew on it and a link step forbids the edit.
SaveResult SaveOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                     const SaveRequest& req);
QString ScheduledMeanwhileText();
// What a link refusal says, with the product named from the order's lines.
QString RefusalText(const LnkMdl::LinkRefused& refusal, const QList<OrderLine>& lines);
// The message a renumbered save shows.
QString RenumberedText(const SaveResult& r);

// Deletes the order with its lines, terms, extra fields, link offer and link
// use, after checking again inside the transaction that no schedule and no
// link rule forbids it.
// A document that is no longer the one `shown`, or that changed since, is not deleted.
StoreResult DeleteOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                        qint32 spOrdId, const std::optional<docservices::DocNumber>& shown = std::nullopt);

// Cancels an active document (kind 2 to 6 for purchase orders) or uncancels
// a cancelled one, with its link offers. Refused for kinds that can not be
// cancelled, when a later document took from it, and for an uncancel when an
// active document holds the same prefix and number. `changed` is false when
// no stored document was found (nothing written). With `shown`, a row under
// the key that is no longer that document is refused as deleted, and one that
// changed since as changed.
struct CancelResult : StoreResult {
    bool changed = false;
    int newDocId = 0;
};
CancelResult CancelOrder(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdId,
                         const std::optional<docservices::DocNumber>& shown = std::nullopt);

} // namespace orders
