/*
 * Builds one parameterised select over accounts joined to their groups, and runs it either as a
 * list or as a look-up of one account by code, name or id. The private helpers make one
 * placeholder for each accepted type and the values to go with them, and first() adds the single
 * condition that tells the look-ups apart. Held goes round that select and reads the account table
 * alone, so no group test applies to it.
 */
#include "docservices/Parties.h"

namespace Parties {

namespace {

QString marks(const QStringList& types) {
    QStringList q;
    for (qsizetype i = 0; i < types.size(); ++i)
        q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

// Yields one value for each mark that marks() makes, in the upper-case, trimmed form that kSelect
// gives the column.
QVariantList typeParams(const QStringList& types) {
    QVariantList p;
    for (const QString& t : types)
        p << t.trimmed().toUpper();
    return p;
}

// %1 takes the marks of the types, so the company id is bound first, the types next, and the value
// of an appended condition last. The column order is the one partyFrom reads by index.
const QString kSelect = QStringLiteral("SELECT a.ActId, a.ActName, a.ActUsrCode1, a.ActGrpId FROM ActMst a "
                                       "JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId WHERE a.NewId = ? "
                                       "AND upper(trim(ifnull(g.ActGrpType, ''))) IN (%1)");

Party partyFrom(const db::Recordset& rs) {
    return {rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toInt()};
}

// cond must hold exactly one placeholder, because value is bound last: two accepted types give
// newId, type, type, value. If several accounts match, the one with the lowest ActId is returned.
std::optional<Party> first(db::Connection& cn, const QString& cond, int newId, const QVariant& value,
                           const QStringList& accepted) {
    if (accepted.isEmpty()) return std::nullopt;
    db::Recordset rs =
        cn.query(kSelect.arg(marks(accepted)) + cond + QStringLiteral(" ORDER BY a.ActId LIMIT 1"),
                 QVariantList{newId} + typeParams(accepted) + QVariantList{value});
    if (rs.eof()) return std::nullopt;
    return partyFrom(rs);
}

} // namespace

const QStringList& partyGroupTypes() {
    static const QStringList types{QStringLiteral("ASST"),  QStringLiteral("LIAB"), QStringLiteral("EMPY"),
                                   QStringLiteral("EMPLY"), QStringLiteral("PRTY"), QStringLiteral("CASH")};
    return types;
}

const QStringList& consigneeGroupTypes() {
    static const QStringList types{QStringLiteral("ASST"), QStringLiteral("LIAB"), QStringLiteral("SUPL"),
                                   QStringLiteral("CUST"), QStringLiteral("EMPY"), QStringLiteral("EMPLY"),
                                   QStringLiteral("CASH")};
    return types;
}

bool isPartyGroupType(const QString& groupType, const QStringList& accepted) {
    // Only groupType is normalised here. An entry of accepted has to be upper case and trimmed
    // already, or nothing matches it.
    return accepted.contains(groupType.trimmed().toUpper());
}

QList<Party> List(db::Connection& cn, int newId, const QStringList& accepted) {
    QList<Party> out;
    if (accepted.isEmpty()) return out;
    db::Recordset rs = cn.query(kSelect.arg(marks(accepted)) + QStringLiteral(" ORDER BY a.ActName, a.ActId"),
                                QVariantList{newId} + typeParams(accepted));
    for (; !rs.eof(); rs.next())
        out.append(partyFrom(rs));
    return out;
}

std::optional<Party> ByCode(db::Connection& cn, int newId, const QString& code, const QStringList& accepted) {
    // The select turns a null code into '', so a blank search text could match an account that has
    // no code.
    if (code.trimmed().isEmpty()) return std::nullopt;
    return first(cn, QStringLiteral(" AND fold(trim(ifnull(a.ActUsrCode1, ''))) = ?"), newId,
                 db::fold(code.trimmed()), accepted);
}

std::optional<Party> ByName(db::Connection& cn, int newId, const QString& name, const QStringList& accepted) {
    if (name.trimmed().isEmpty()) return std::nullopt;
    return first(cn, QStringLiteral(" AND fold(trim(ifnull(a.ActName, ''))) = ?"), newId,
                 db::fold(name.trimmed()), accepted);
}

std::optional<Party> ById(db::Connection& cn, int newId, qint32 actId, const QStringList& accepted) {
    return first(cn, QStringLiteral(" AND a.ActId = ?"), newId, actId, accepted);
}

// Keeps the company condition but joins no group, so an account whose group type no field accepts
// is still found.
std::optional<Party> Held(db::Connection& cn, int newId, qint32 actId) {
    db::Recordset rs = cn.query(QStringLiteral("SELECT ActId, ActName, ActUsrCode1, ActGrpId FROM ActMst "
                                               "WHERE NewId = ? AND ActId = ?"),
                                {newId, actId});
    if (rs.eof()) return std::nullopt;
    return partyFrom(rs);
}

} // namespace Parties
