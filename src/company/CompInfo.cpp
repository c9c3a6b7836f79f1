/*
 * Reads and writes one company row through a single field list: the same list builds the SELECT,
 * the UPDATE and the keys of the value map, so a column added to it is loaded and saved without
 * touching the SQL here. The map is keyed by column name, not by box name.
 */
#include "company/CompInfo.h"

#include <QStringList>

namespace company {

const QList<CompField>& compInfoFields() {
    static const QList<CompField> fields{
        {"txtname", "NewName"},      {"txtsname", "NewSName"},    {"txtaddr", "NewAdd1"},
        {"txtAddr2", "NewAdd2"},     {"txtcity", "NewCity"},      {"txtpin", "NewZip"},
        {"txtstate", "NewState"},    {"txtphone", "NewPhone"},    {"txtfax", "NewFax"},
        {"txtemail", "NewEmail"},    {"txturl", "NewURL"},        {"txtregadd", "NewROAdd1"},
        {"txtRegAdd2", "NewROAdd2"}, {"txtregcity", "NewROCity"}, {"txtregpin", "NewROZip"},
        {"txtcstno", "CSTNo"},       {"txtmstno", "SSTNo"},       {"txtexrgno", "ExRegNo"},
        {"txteccno", "EccNo"},       {"txtexrange", "ExRange"},   {"txtexdiv", "ExDiv"},
        {"txtexcomm", "ExComm"},
    };
    return fields;
}

std::optional<CompValues> LoadCompany(db::Connection& cnSys, int newId) {
    QStringList cols;
    for (const CompField& f : compInfoFields())
        cols << QString::fromLatin1(f.column);
    db::Recordset rs = cnSys.query(
        QStringLiteral("SELECT %1 FROM NewMst WHERE NewId = ?").arg(cols.join(QStringLiteral(", "))),
        {newId});
    if (rs.eof()) return std::nullopt;
    CompValues v;
    // The columns were selected in the order of `cols`, so index i names the column and finds its
    // value.
    for (int i = 0; i < cols.size(); ++i)
        v.insert(cols[i], rs[i].toString());
    return v;
}

bool SaveCompany(db::Connection& cnSys, int newId, const CompValues& values) {
    QStringList sets;
    QVariantList params;
    for (const CompField& f : compInfoFields()) {
        const QString col = QString::fromLatin1(f.column);
        sets << col + QStringLiteral(" = ?");
        // A column missing from `values` is still part of the UPDATE and gets a blank, so callers
        // pass the full set: a map holding just NewName would blank the other 21 columns.
        params << values.value(col, QString());
    }
    // Bound last because the WHERE placeholder follows those of the SET list.
    params << newId;
    db::Transaction t(cnSys);
    const int n = cnSys.execute(
        QStringLiteral("UPDATE NewMst SET %1 WHERE NewId = ?").arg(sets.join(QStringLiteral(", "))), params);
    if (n == 0) return false;
    t.commit();
    return true;
}

} // namespace company
