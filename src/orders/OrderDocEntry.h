#pragma once
// The purchase order and its delivery schedule as the document window sees
// them: the series for the browse arrows, the use that forbids an edit or a
// delete, the delete and the save, over OrderStore and SchStore.

#include "docservices/DocEntry.h"
#include "orders/OrderStore.h"
#include "orders/SchStore.h"

#include <functional>

namespace db {
class Connection;
}

namespace orders {

// The outcome of a store call as the window reads it.
docservices::DocOutcome Outcome(const StoreResult& r);
// What an order's use forbids: its edit by the link step, its delete by a
// schedule or the link step.
docservices::DocUse UseOf(const OrderUse& u);
// A stored order's number, and an order series, as the window reads them.
std::optional<docservices::DocNumber> NumberOf(const std::optional<StoredNumber>& n);
QList<docservices::DocRef> RefsOf(const QList<BrowseRow>& rows);

// A document entry over the order files: the year's and the master's
// connections, and the current company and year.
class OrderFilesEntry : public docservices::DocEntry {
public:
    QByteArray storedMark(qint32 id) override;

protected:
    OrderFilesEntry(db::Connection& cnYear, db::Connection& cnMaster, OrderContext (*context)())
        : m_year(cnYear), m_master(cnMaster), m_context(context) {}

    db::Connection& m_year;
    db::Connection& m_master;
    OrderContext (*m_context)();
};

class OrderDocEntry : public OrderFilesEntry {
public:
    OrderDocEntry(db::Connection& cnYear, db::Connection& cnMaster, OrderContext (*context)())
        : OrderFilesEntry(cnYear, cnMaster, context) {}

    // What the window fills in before a save.
    SaveRequest request;
    // The last save's result (number taken, link use written).
    SaveResult lastSave;

    QString docName() const override { return QStringLiteral("Purchase Order"); }
    qint64 proposeNumber(const QString& prefix) override;
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override;
    QList<docservices::DocRef> browseList(const QString& prefix) override;
    docservices::DocUse use(qint32 id) override;
    docservices::DocOutcome remove(qint32 id) override;
    docservices::DocOutcome save(bool isNew, qint32 id) override;

    // Saves `request` through `store` as new or as order `id`, keeps the
    // result in lastSave and gives the outcome the window reads.
    docservices::DocOutcome saveWith(bool isNew, qint32 id,
                                     const std::function<SaveResult(const SaveRequest&)>& store);
};

class SchDocEntry : public OrderFilesEntry {
public:
    SchDocEntry(db::Connection& cnYear, db::Connection& cnMaster, OrderContext (*context)())
        : OrderFilesEntry(cnYear, cnMaster, context) {}

    sch::SchDoc doc; // what the window fills in before a save

    QString docName() const override { return QStringLiteral("Purchase Order Schedule"); }
    qint64 proposeNumber(const QString& prefix) override;
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override;
    QByteArray storedMark(qint32 id) override;
    docservices::DocUse use(qint32 id) override;
    docservices::DocOutcome remove(qint32 id) override;
    docservices::DocOutcome save(bool isNew, qint32 id) override;
};

} // namespace orders
