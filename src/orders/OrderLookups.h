#pragma once
// The masters the order entry reads: products, units, terms, tax and rate
// lookups of one company, on its masters connection. A read that fails shows
// its box and throws db::ReadFailed: nothing found is never made of it.

#include "orders/OrderEntry.h"
#include "platform/db/Db.h"

#include <QHash>

namespace orders {

class DbOrderLookups : public EntryLookups {
public:
    DbOrderLookups(db::Connection& cnMaster, int newId) : m_cn(cnMaster), m_newId(newId) {}

    std::optional<ProductInfo> productByCode(const QString& code) override;
    std::optional<ProductInfo> productByName(const QString& name) override;
    std::optional<ProductInfo> productById(qint32 prdId) override;
    Currency prdTax(qint32 prdId, const QDate& date, const Currency& base, int taxId) override;
    Currency prdRate(const QDate& date, qint32 prdId, qint32 actId) override;
    Currency purchaseRate(const QDate& date, qint32 prdId, qint32 actId) override;
    std::optional<NamedId> unitByName(const QString& name) override;
    std::optional<NamedId> termByName(const QString& name) override;

    // A unit's short name by id; empty when none.
    QString unitName(qint32 unitId);

private:
    std::optional<ProductInfo> product(const QString& where, const QVariant& value);
    Currency rateOfKind(const QDate& date, qint32 prdId, qint32 actId, int kind);

    db::Connection& m_cn;
    int m_newId;
};

} // namespace orders

namespace orders {

// The document setting of purchase orders at a location (position 9 of
// DocSet.Set1): "0" makes a line's duty and cess values follow their percents
// in the window with taxes per line. No row or a shorter text: they do not.
bool PoDutyFollows(db::Connection& cnFormDef, int newId, int locId);

} // namespace orders
