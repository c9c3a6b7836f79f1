/*
 * Adds the rules for sales orders on top of the shared order store: an amended order can be
 * neither edited nor deleted, and a saved order also gets its sales head written. The entry
 * methods turn the current context into a sales context and pass on to shared functions. Save and
 * delete go through inOneTransaction, so the amendment check and the writes on the year connection
 * succeed or fail together. Failures and refusals come back as results with a message, a title and
 * a tone.
 */
#include "sales/SalesOrderDocEntry.h"

#include "docservices/DocEntry.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Db.h"

using namespace orders;

namespace sales {

using docservices::DocOutcome;
using docservices::DocUse;

namespace {

const QString kValidation = QStringLiteral("Validation Message");

// The shared wording for known causes wins; `what` is used when that comes back empty, followed by
// the database's own text for the clerk.
QString failureText(const QString& what, const std::exception& e, docservices::Write write) {
    // Files kept busy, a full disk, an unwritable folder ...: said as what happened.
    if (const QString plain = docservices::FailureText(e, write); !plain.isEmpty()) return plain;
    return what + QLatin1Char('\n') + db::ClerkText(e, docservices::Undone(write));
}

// `ok` is left at the Result's default, and inOneTransaction counts on that being false so that a
// refusal is not committed.
template <typename Result> Result refusal(const QString& text) {
    Result r;
    r.message = text;
    r.title = kValidation;
    r.tone = docservices::Tone::Information;
    return r;
}

// `work` in one transaction on `cn`, kept only when its result is ok; an
// error rolls it back and becomes a result that says `what` failed.
template <typename Result, typename Work>
Result inOneTransaction(db::Connection& cn, docservices::Write write, const QString& what,
                        const QString& title, Work&& work) {
    Result r;
    try {
        db::Transaction tx(cn);
        r = work();
        // A refused result leaves the transaction without a commit, so whatever `work` wrote
        // before refusing is dropped too.
        if (r.ok) tx.commit();
    } catch (const std::exception& e) {
        // Starts from a fresh result because a commit that throws would otherwise leave `ok` true,
        // along with the id of an order that was not kept.
        r = Result{};
        r.message = failureText(what, e, write);
        r.title = title;
        r.tone = docservices::Tone::Error;
        r.busy = docservices::IsBusyError(e);
    }
    return r;
}

} // namespace

SalesOrderDocEntry::SalesOrderDocEntry(db::Connection& cnYear, db::Connection& cnMaster,
                                       OrderContext (*context)(), OrderDocEntry& orderEntry)
    : OrderFilesEntry(cnYear, cnMaster, context), m_order(orderEntry) {}

qint64 SalesOrderDocEntry::proposeNumber(const QString& prefix) {
    // The context is fetched anew on each call and not stored, so a change of what m_context
    // returns takes effect at once.
    return ProposeDocNo(m_year, SalesContext(m_context()), prefix);
}

std::optional<docservices::DocNumber> SalesOrderDocEntry::storedNumber(qint32 id) {
    return NumberOf(ReadNumber(m_year, SalesContext(m_context()), id));
}

QList<docservices::DocRef> SalesOrderDocEntry::browseList(const QString& prefix) {
    return RefsOf(BrowseList(m_year, SalesContext(m_context()), prefix));
}

// Takes the shared order checks first and lays the amendment rule over them. The edit refusal is
// replaced in every amended case, but the delete refusal only when the order is not scheduled, so
// an order with both keeps the answer already given for its schedule.
DocUse SalesOrderDocEntry::use(qint32 id) {
    DocUse d = UseOf(ReadUse(m_year, m_master, SalesContext(m_context()), id));
    // An amendment forbids both, after a schedule.
    if (IsAmended(m_year, id)) {
        d.editRefusal = QStringLiteral("Can't Edit. Amendment found for this order.");
        if (!d.scheduled) {
            d.deleteRefusal = QStringLiteral("Can't Delete. Amendment found for this order.");
            d.deleteRefusalTone = docservices::Tone::Information;
        }
    }
    return d;
}

DocOutcome SalesOrderDocEntry::remove(qint32 id) {
    // The context goes in as it is, because DeleteSalesOrder makes the sales context itself.
    return Outcome(DeleteSalesOrder(m_year, m_master, m_context(), id, shown()));
}

DocOutcome SalesOrderDocEntry::save(bool isNew, qint32 id) {
    // The order entry runs the save, so it needs this entry's shown number and picked data before
    // saveWith starts. The callback then puts SaveSalesOrder in as the storing step, which brings
    // in the amendment check and `head`.
    m_order.setShown(shown());
    m_order.setPicked(picked());
    return m_order.saveWith(isNew, id, [this](const SaveRequest& req) {
        return SaveSalesOrder(m_year, m_master, m_context(), req, head);
    });
}

SaveResult SaveSalesOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                          const SaveRequest& req, const SalesHead& head) {
    return inOneTransaction<SaveResult>(
        cnYear, docservices::Write::Save,
        QStringLiteral("The order could not be saved; nothing was written."), QStringLiteral("Save Error"),
        [&] {
            // Checked again inside the transaction, as an amendment may have been added since
            // use() answered the window. A new order has no stored id to look up and skips it.
            if (!req.isNew && IsAmended(cnYear, req.doc.header.spOrdId))
                return refusal<SaveResult>(QStringLiteral("Can't Edit. Amendment found for this order."));
            SaveResult r = SaveOrder(cnYear, cnMaster, SalesContext(ctx), req);
            // The head needs the id that SaveOrder returns, so it comes second. If writing it
            // throws, the order just saved is rolled back with it.
            if (r.ok) WriteSalesHead(cnYear, r.spOrdId, head, req.doc.footer.net);
            return r;
        });
}

StoreResult DeleteSalesOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                             qint32 spOrdId, const std::optional<docservices::DocNumber>& shown) {
    return inOneTransaction<StoreResult>(
        cnYear, docservices::Write::Delete,
        QStringLiteral("The order could not be deleted; nothing was changed."),
        QStringLiteral("Delete Error"), [&] {
            // The schedule refusal comes first, as the window's check gives it.
            if (IsAmended(cnYear, spOrdId) &&
                !cnYear.exists(QStringLiteral("SELECT 1 FROM SPOrdSch WHERE SPOrdId = ?"), {spOrdId}))
                return refusal<StoreResult>(QStringLiteral("Can't Delete. Amendment found for this order."));
            return DeleteOrder(cnYear, cnMaster, SalesContext(ctx), spOrdId, shown);
        });
}

} // namespace sales
