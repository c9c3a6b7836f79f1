#pragma once
// The sales order as the document window sees it: its series, the use and
// amendments that forbid an edit or a delete, the delete and the save, over
// the order store with the sales order's header fields written in the same
// transaction. The save request and its result are the order entry's, so
// the order window fills and reads them as for any order.

#include "docservices/DocEntry.h"
#include "orders/OrderDocEntry.h"
#include "sales/SalesOrderStore.h"

namespace sales {

class SalesOrderDocEntry : public orders::OrderFilesEntry {
public:
    // `orderEntry` holds the request the window fills and receives the result.
    SalesOrderDocEntry(db::Connection& cnYear, db::Connection& cnMaster, orders::OrderContext (*context)(),
                       orders::OrderDocEntry& orderEntry);

    SalesHead head; // what the window fills in before a save

    QString docName() const override { return QStringLiteral("Sales Order"); }
    qint64 proposeNumber(const QString& prefix) override;
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override;
    QList<docservices::DocRef> browseList(const QString& prefix) override;
    docservices::DocUse use(qint32 id) override;
    docservices::DocOutcome remove(qint32 id) override;
    docservices::DocOutcome save(bool isNew, qint32 id) override;

private:
    orders::OrderDocEntry& m_order;
};

// The save and the delete of a sales order, each one transaction: the order
// store's rows and the sales header fields, refused when the order was
// amended meanwhile.
orders::SaveResult SaveSalesOrder(db::Connection& cnYear, db::Connection& cnMaster,
                                  const orders::OrderContext& ctx, const orders::SaveRequest& req,
                                  const SalesHead& head);
orders::StoreResult DeleteSalesOrder(db::Connection& cnYear, db::Connection& cnMaster,
                                     const orders::OrderContext& ctx, qint32 spOrdId,
                                     const std::optional<docservices::DocNumber>& shown = std::nullopt);

} // namespace sales
