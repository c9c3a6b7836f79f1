/*
 * Reads products, units, terms, taxes and rates from the masters connection and turns a failed
 * read into a message box plus db::ReadFailed. The three product searches differ in one SQL
 * condition and meet in product(), and both rate lookups meet in rateOfKind(). Name and code
 * searches fold and trim both sides, so case and outer blanks do not matter. An empty optional
 * therefore means that nothing matched, not that the read broke. PoDutyFollows stands apart: it
 * reads one document setting and does not go through trapped().
 */
#include "orders/OrderLookups.h"

#include "core/LibFun01.h"
#include "docservices/mdlPrdTax.h"
#include "platform/db/ReadFailed.h"

namespace orders {

namespace {

// An amount that Currency can't hold becomes an empty Currency here. The library call is an
// argument, evaluated before this try, so its own errors still reach trapped().
Currency money(double v) {
    try {
        return Currency::fromDouble(v);
    } catch (const std::exception&) {
        return {};
    }
}

// The lookups read through the library: an error shows its box and stops the
// action that asked (db::ReadFailed), as a failed single-value read does.
template <typename F> auto trapped(F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception& e) {
        // True means the box was already shown, so the support box below is skipped. Both ways end
        // in db::ReadFailed.
        if (LibFun01::ShowIfDataError(e)) throw db::ReadFailed();
        const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
        LibFun01::ShowSupportBox(QStringLiteral("Velmora library detected following error."),
                                 QString::number(i.number) + QLatin1Char(' ') + i.description +
                                     QLatin1Char(' ') + i.source,
                                 QStringLiteral("Velmora internal error (LibFun01/01)"));
        throw db::ReadFailed();
    }
}

} // namespace

// The condition is pasted into the SQL text, so it must be a fixed text with exactly one
// placeholder, which is bound after the company id. When several products match, the lowest PrdId
// wins. The left join keeps a product whose unit is missing, with an empty unit name.
std::optional<ProductInfo> DbOrderLookups::product(const QString& where, const QVariant& value) {
    return trapped([&]() -> std::optional<ProductInfo> {
        db::Recordset rs =
            m_cn.query(QStringLiteral("SELECT p.PrdId, p.PrdCode, p.PrdName, p.PrdUnit1Id, u.UnitSName "
                                      "FROM PrdMst p LEFT JOIN UnitMst u ON u.UnitId = p.PrdUnit1Id "
                                      "WHERE p.NewId = ? AND %1 ORDER BY p.PrdId")
                           .arg(where),
                       {m_newId, value});
        if (rs.eof()) return std::nullopt;
        ProductInfo p;
        p.prdId = rs.value(0).toInt();
        p.code = rs.value(1).toString();
        p.name = rs.value(2).toString();
        p.unitId = rs.value(3).toInt();
        p.unitName = rs.value(4).toString();
        return p;
    });
}

std::optional<ProductInfo> DbOrderLookups::productByCode(const QString& code) {
    return product(QStringLiteral("fold(trim(p.PrdCode)) = ?"), db::fold(code.trimmed()));
}

std::optional<ProductInfo> DbOrderLookups::productByName(const QString& name) {
    return product(QStringLiteral("fold(trim(p.PrdName)) = ?"), db::fold(name.trimmed()));
}

std::optional<ProductInfo> DbOrderLookups::productById(qint32 prdId) {
    return product(QStringLiteral("p.PrdId = ?"), prdId);
}

Currency DbOrderLookups::prdTax(qint32 prdId, const QDate& date, const Currency& base, int taxId) {
    // No product chosen gives an empty tax without a call to the library.
    if (prdId <= 0) return {};
    return trapped([&] {
        return money(
            mdlPrdTax::GetPrdTax(m_cn, prdId, m_newId, date, base.toDouble(), taxId, mdlPrdTax::RatePercent));
    });
}

Currency DbOrderLookups::rateOfKind(const QDate& date, qint32 prdId, qint32 actId, int kind) {
    qint32 party = actId;
    return trapped([&] { return money(mdlPrdTax::FindPrdRate(m_cn, m_newId, date, prdId, party, kind)); });
}

Currency DbOrderLookups::prdRate(const QDate& date, qint32 prdId, qint32 actId) {
    return rateOfKind(date, prdId, actId, 2);
}

Currency DbOrderLookups::purchaseRate(const QDate& date, qint32 prdId, qint32 actId) {
    return rateOfKind(date, prdId, actId, 1);
}

std::optional<NamedId> DbOrderLookups::unitByName(const QString& name) {
    const QVariant id = trapped([&] {
        return m_cn.scalar(
            QStringLiteral("SELECT UnitId FROM UnitMst WHERE fold(trim(UnitSName)) = ? ORDER BY UnitId"),
            {db::fold(name.trimmed())});
    });
    // A missing unit ends here as an empty optional. Otherwise the name is handed back as typed,
    // not as stored: " kg " finds "KG" but returns " kg ".
    if (id.isNull()) return std::nullopt;
    return NamedId{id.toInt(), name};
}

std::optional<NamedId> DbOrderLookups::termByName(const QString& name) {
    const QVariant id = trapped([&] {
        return m_cn.scalar(
            QStringLiteral("SELECT TermId FROM TermMst WHERE fold(trim(TermName)) = ? ORDER BY TermId"),
            {db::fold(name.trimmed())});
    });
    if (id.isNull()) return std::nullopt;
    return NamedId{id.toInt(), name};
}

QString DbOrderLookups::unitName(qint32 unitId) {
    return LibFun01::GetFieldVal(m_cn, QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"),
                                 {unitId})
        .toString();
}

} // namespace orders

namespace orders {

bool PoDutyFollows(db::Connection& cnFormDef, int newId, int locId) {
    const QString set1 = cnFormDef
                             .scalar(QStringLiteral("SELECT Set1 FROM DocSet WHERE NewId = ? AND DocId = 2 "
                                                    "AND ERPDocType = '2' AND LocId = ?"),
                                     {newId, locId})
                             .toString();
    // Position 9 is index 8. The length is tested first because at(8) needs at least nine
    // characters.
    return set1.size() >= 9 && set1.at(8) == QLatin1Char('0');
}

} // namespace orders
