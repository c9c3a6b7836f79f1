#include "docservices/Parties.h"

namespace Parties {

namespace {

QString typeList() {
    QStringList q;
    for (qsizetype i = 0; i < partyGroupTypes().size(); ++i)
        q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

QVariantList typeParams() {
    QVariantList p;
    for (const QString& t : partyGroupTypes())
        p << t;
    return p;
}

const QString kSelect = QStringLiteral("SELECT a.ActId, a.ActName, a.ActUsrCode1, a.ActGrpId FROM ActMst a "
                                       "JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId WHERE a.NewId = ? "
                                       "AND upper(trim(ifnull(g.ActGrpType, ''))) IN (%1)");

Party partyFrom(const db::Recordset& rs) {
    return {rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toInt()};
}

std::optional<Party> first(db::Connection& cn, const QString& cond, int newId, const QVariant& value) {
    db::Recordset rs = cn.query(kSelect.arg(typeList()) + cond + QStringLiteral(" ORDER BY a.ActId LIMIT 1"),
                                QVariantList{newId} + typeParams() + QVariantList{value});
    if (rs.eof()) return std::nullopt;
    return partyFrom(rs);
}

} // namespace

const QStringList& partyGroupTypes() {
    static const QStringList types{QStringLiteral("ASST"),  QStringLiteral("LIAB"), QStringLiteral("EMPY"),
                                   QStringLiteral("EMPLY"), QStringLiteral("PRTY"), QStringLiteral("CASH")};
    return types;
}

bool isPartyGroupType(const QString& groupType) {
    return partyGroupTypes().contains(groupType.trimmed().toUpper());
}

QList<Party> List(db::Connection& cn, int newId) {
    QList<Party> out;
    db::Recordset rs = cn.query(kSelect.arg(typeList()) + QStringLiteral(" ORDER BY a.ActName, a.ActId"),
                                QVariantList{newId} + typeParams());
    for (; !rs.eof(); rs.next())
        out.append(partyFrom(rs));
    return out;
}

std::optional<Party> ByCode(db::Connection& cn, int newId, const QString& code) {
    if (code.trimmed().isEmpty()) return std::nullopt;
    return first(cn, QStringLiteral(" AND fold(trim(ifnull(a.ActUsrCode1, ''))) = ?"), newId,
                 db::fold(code.trimmed()));
}

std::optional<Party> ByName(db::Connection& cn, int newId, const QString& name) {
    if (name.trimmed().isEmpty()) return std::nullopt;
    return first(cn, QStringLiteral(" AND fold(trim(ifnull(a.ActName, ''))) = ?"), newId,
                 db::fold(name.trimmed()));
}

std::optional<Party> ById(db::Connection& cn, int newId, qint32 actId) {
    return first(cn, QStringLiteral(" AND a.ActId = ?"), newId, actId);
}

} // namespace Parties
