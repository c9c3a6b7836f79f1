#pragma once
// The buying requisition as the document window sees it: its series for the
// browse arrows, the use that forbids an edit or a delete, the delete and the
// save, over RequisitionStore. The save request and its result are the order
// entry's, so the order window fills and reads them as for an order.

#include "docservices/DocEntry.h"
#include "orders/OrderDocEntry.h"
#include "requisitions/RequisitionStore.h"

namespace requisitions::br {

class RequisitionDocEntry : public orders::OrderFilesEntry {
public:
    // `orderEntry` holds the request the window fills and receives the result.
    RequisitionDocEntry(db::Connection& cnYear, db::Connection& cnMaster, OrderContext (*context)(),
                        orders::OrderDocEntry& orderEntry);

    QString docName() const override { return QStringLiteral("Buying Requisition"); }
    qint64 proposeNumber(const QString& prefix) override;
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override;
    QList<docservices::DocRef> browseList(const QString& prefix) override;
    docservices::DocUse use(qint32 id) override;
    docservices::DocOutcome remove(qint32 id) override;
    docservices::DocOutcome save(bool isNew, qint32 id) override;

private:
    orders::OrderDocEntry& m_order;
};

} // namespace requisitions::br
