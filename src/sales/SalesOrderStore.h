#pragma once
// What the sales order keeps beyond the order tables' shared columns: the
// customer, chapter head and excisable goods of the header, the copy of an
// old order, the chapter-head list, amendments, the customer of a
// bill-family source and the company's zero-excise setting. Every value is
// bound; every read is limited to the company, year and the sales-order kind.

#include "orders/OrderStore.h"

#include <QStringList>

#include <optional>

namespace sales {

inline constexpr int kSalesOrder = 1;
// Sales orders are never cancelled.
inline constexpr orders::OrderKinds kSalesOrders{kSalesOrder, 0, "order"};

// The context with the sales order's kind, and the order store's look-ups
// under it, for the order window's kind.
orders::OrderContext SalesContext(orders::OrderContext ctx);
qint32 FindSalesOrder(db::Connection& cnYear, const orders::OrderContext& ctx, const QString& prefix,
                      qint64 docNo);
std::optional<orders::OrderDoc> LoadSalesOrder(db::Connection& cnYear, db::Connection& cnMaster,
                                               const orders::OrderContext& ctx, qint32 spOrdId);
QList<orders::ExtraRow> SalesExtraDefinitions(db::Connection& cnMaster, int newId);
QString LatestSalesPrefix(db::Connection& cnYear, const orders::OrderContext& ctx);

// The header fields of a sales order that the shared order save leaves alone.
struct SalesHead {
    qint32 customerId = 0; // CNTId
    QString chapter;       // Ext1 (ChptNo holds its first 30 characters with a blank)
    qint32 exGoodsId = 0;  // ExGoodsId; 0 for none
};

struct Account {
    qint32 actId = 0;
    QString code;
    QString name;
};

SalesHead ReadSalesHead(db::Connection& cnYear, qint32 spOrdId);
// An account of the company by id, whatever its group; none when missing.
std::optional<Account> AccountById(db::Connection& cnMaster, int newId, qint32 actId);

// The chapter heads typed on the company's orders of the year (every kind),
// distinct and not empty, in text order.
QStringList ChapterHeads(db::Connection& cnYear, const orders::OrderContext& ctx);
// The sales order whose prefix followed by its number equals the text
// (trimmed, case folded); 0 when none.
qint32 FindOldOrder(db::Connection& cnYear, const orders::OrderContext& ctx, const QString& text);
// True when an amendment was made of the order.
bool IsAmended(db::Connection& cnYear, qint32 spOrdId);
// The customer of the document behind an offer when that is a bill-family
// document (challan, bill); none for an order or a missing offer.
std::optional<qint32> SourceCustomer(db::Connection& cnYear, qint32 lnkNew1Id);
// Character 10 of the company's first sales document setting: "1" takes a
// line without excise duty, "0" refuses it; none when unset.
std::optional<bool> ZeroExciseSetting(db::Connection& cnFormDef, int newId);

// Writes the sales header fields and the net amount of a stored order;
// inside the save's transaction.
void WriteSalesHead(db::Connection& cnYear, qint32 spOrdId, const SalesHead& head, const Currency& net);

} // namespace sales
