/*
 * Loads, checks, saves and deletes accounts held as a row in ActMst and a detail row in ActDet.
 * Save() runs Validate() again inside its own transaction, so a check made earlier by the window
 * is only a first answer. The order of detailColumns() ties together the SQL of Save() and Load(),
 * the texts in Account::details and the width list. IsInUse() looks in the company's year files
 * instead and is a separate step: Delete() does not call it.
 */
#include "docservices/ActMaster.h"

#include "docservices/YearFiles.h"
#include "platform/db/Values.h"

namespace ActMaster {

const QStringList& detailColumns() {
    // The position is the link to Account::details and detailWidths(), so a column added or moved
    // here must be added or moved there too.
    static const QStringList cols{
        QStringLiteral("MAdd1"),   QStringLiteral("MAdd2"),   QStringLiteral("MCity"),
        QStringLiteral("MPin"),    QStringLiteral("MState"),  QStringLiteral("MCountry"),
        QStringLiteral("MPhoneR"), QStringLiteral("MPhoneO"), QStringLiteral("MMobile"),
        QStringLiteral("MEmail"),  QStringLiteral("MURL"),    QStringLiteral("CSTNo"),
        QStringLiteral("BSTNo"),   QStringLiteral("ExRegNo"), QStringLiteral("EccNo"),
        QStringLiteral("ExRng"),   QStringLiteral("ExDiv"),   QStringLiteral("ExCom")};
    return cols;
}

const QList<int>& detailWidths() {
    // Matched by index: the fourth entry, 10, belongs to MPin, the ninth, 15, to MMobile.
    static const QList<int> w{50, 50, 30, 10, 50, 50, 30, 30, 15, 50, 50, 20, 20, 50, 50, 50, 50, 50};
    return w;
}

const QStringList& mTypeWords() {
    // The position plus one is the number stored in MType, so reordering the words would change
    // the meaning of stored rows.
    static const QStringList w{QStringLiteral("Manufacturer"), QStringLiteral("Importer"),
                               QStringLiteral("Supplier"), QStringLiteral("None")};
    return w;
}

QString mTypeText(const QVariant& mType) {
    if (mType.isNull() || mType.toString().isEmpty()) return {};
    bool ok = false;
    const int n = mType.toInt(&ok);
    // 2 gives "Importer"; 7, or a text that is no number, is returned unchanged below.
    if (ok && n >= 1 && n <= 4) return mTypeWords().at(n - 1);
    return mType.toString();
}

int mTypeOf(const QString& word) {
    // indexOf() answers -1 for an unknown word, which becomes 0.
    return int(mTypeWords().indexOf(word)) + 1;
}

qint32 ProposeId(db::Connection& cn) {
    const qint32 next = db::nextKey32(cn, QStringLiteral("ActMst"), QStringLiteral("ActId"));
    // A next key of 5 or 30 becomes 31; 31 and above are kept.
    return next <= kLastReserved ? kLastReserved + 1 : next;
}

// The first failure is the one reported, so the empty fields are settled before the database is
// asked. Leaving out the account's own id lets an edited account keep its name and code. Both are
// compared folded and within one company (NewId).
Check Validate(db::Connection& cn, int newId, const Account& a) {
    if (a.name.isEmpty()) return Check::NoName;
    if (a.grpId <= 0) return Check::NoGroup;
    if (cn.exists(QStringLiteral("SELECT 1 FROM ActMst WHERE fold(ActName) = ? AND NewId = ? AND ActId <> ?"),
                  {db::fold(a.name), newId, a.actId}))
        return Check::NameTaken;
    // An empty code is not compared, so several accounts may go without one.
    if (!a.code.isEmpty() &&
        cn.exists(
            QStringLiteral("SELECT 1 FROM ActMst WHERE fold(ActUsrCode1) = ? AND NewId = ? AND ActId <> ?"),
            {db::fold(a.code), newId, a.actId}))
        return Check::CodeTaken;
    return Check::Ok;
}

QString checkMessage(Check c) {
    switch (c) {
    case Check::NoName:
        return QStringLiteral("Please enter Account name");
    case Check::NoGroup:
        return QStringLiteral("Please select account group.");
    case Check::NameTaken:
        return QStringLiteral("This account name already exists.");
    case Check::CodeTaken:
        return QStringLiteral("This code already exists.");
    case Check::Ok:
        break;
    }
    return {};
}

SaveResult Save(db::Connection& cn, int newId, int oldId, Account& a, bool isNew, Check* refusal) {
    db::Transaction tx(cn);
    const bool exists = cn.exists(QStringLiteral("SELECT 1 FROM ActMst WHERE ActId = ?"), {a.actId});
    // Changes the caller's account too. If two users were both offered 45, the second to save
    // finds it taken and gets the next key, say 46.
    if (isNew && (exists || a.actId <= kLastReserved)) a.actId = ProposeId(cn);
    // Leaves before any write, so an account deleted meanwhile is not created anew.
    if (!isNew && !exists) return SaveResult::Gone;
    // Checked again under the write lock: another user may have saved the name meanwhile.
    const Check c = Validate(cn, newId, a);
    if (c != Check::Ok) {
        if (refusal) *refusal = c;
        return SaveResult::Refused;
    }
    if (isNew) {
        cn.execute(QStringLiteral("INSERT INTO ActMst (ActId, ActName, ActGrpId, NewId, OldId, ActUsrCode1) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {a.actId, a.name, a.grpId, newId, oldId, a.code});
    } else {
        cn.execute(QStringLiteral(
                       "UPDATE ActMst SET ActName = ?, ActGrpId = ?, NewId = ?, OldId = ?, ActUsrCode1 = ? "
                       "WHERE ActId = ?"),
                   {a.name, a.grpId, newId, oldId, a.code, a.actId});
    }

    // Column names come from the fixed list and go into the SQL text; the values are bound, in the
    // same order.
    QStringList sets;
    QVariantList values;
    const QStringList& cols = detailColumns();
    for (int i = 0; i < cols.size(); ++i) {
        sets << cols[i] + QStringLiteral(" = ?");
        // value() gives an empty text where the details list is shorter than the column list.
        values << a.details.value(i);
    }
    const int mType = mTypeOf(a.mType);
    // A word outside the list leaves the stored MType alone. A stored 7 is loaded as the text "7",
    // gives 0 here and so survives the save.
    if (mType > 0) {
        sets << QStringLiteral("MType = ?");
        values << mType;
    }
    // The UPDATE below would change nothing for an account without a detail row, so an empty one
    // is made first.
    if (!cn.exists(QStringLiteral("SELECT 1 FROM ActDet WHERE ActId = ?"), {a.actId}))
        cn.execute(QStringLiteral("INSERT INTO ActDet (ActId) VALUES (?)"), {a.actId});
    // The id is bound last because its placeholder stands in the WHERE clause, after the columns
    // and the optional MType.
    cn.execute(QStringLiteral("UPDATE ActDet SET %1 WHERE ActId = ?").arg(sets.join(QStringLiteral(", "))),
               values + QVariantList{a.actId});
    tx.commit();
    return SaveResult::Saved;
}

std::optional<Account> Load(db::Connection& cn, qint32 actId) {
    db::Recordset rs = cn.query(
        QStringLiteral("SELECT ActName, ActUsrCode1, ActGrpId FROM ActMst WHERE ActId = ?"), {actId});
    if (rs.eof()) return std::nullopt;
    Account a;
    a.actId = actId;
    a.name = rs.value(0).toString();
    a.code = rs.value(1).toString();
    a.grpId = rs.value(2).toInt();
    // Lets go of the first result before the second query starts.
    rs = db::Recordset();
    const QStringList& cols = detailColumns();
    db::Recordset d = cn.query(
        QStringLiteral("SELECT %1, MType FROM ActDet WHERE ActId = ?").arg(cols.join(QStringLiteral(", "))),
        {actId});
    // Without a detail row the list is still filled with empty texts, one per column.
    for (int i = 0; i < cols.size(); ++i)
        a.details << (d.eof() ? QString() : d.value(i).toString());
    // MType is selected after the detail columns, so its index equals their count.
    if (!d.eof()) a.mType = mTypeText(d.value(int(cols.size())));
    return a;
}

QString GroupType(db::Connection& cn, qint32 grpId) {
    return cn.scalar(QStringLiteral("SELECT ActGrpType FROM ActGrpMst WHERE ActGrpId = ?"), {grpId})
        .toString();
}

bool groupHasDetails(const QString& groupType) {
    // Spaces and letter case in the stored type do not matter: " asst " counts as ASST.
    const QString t = groupType.trimmed().toUpper();
    return t == QLatin1String("ASST") || t == QLatin1String("LIAB") || t == QLatin1String("EMPY") ||
           t == QLatin1String("EMPLY");
}

bool IsInUse(int newId, int currentOldId, qint32 actId) {
    // Table and column pairs that name an account.
    static const char* const uses[][2] = {
        {"SP", "Act1Id"},     {"SP", "Act2Id"},   {"SP", "CustId"},     {"SP", "CNTId"},
        {"SPOrd", "ActId"},   {"SPOrd", "CNTId"}, {"LnkNew1", "ActId"}, {"LnkTrn1", "ActId"},
        {"LnkTrn2", "ActId"}, {"File1", "ActId"}, {"File2", "ActId"},   {"OPBal", "ActId"},
        {"EX1", "EXActId"},   {"SF1", "PartyId"},
    };
    // One connection may carry several financial years, each under its own schema name, so the
    // loop goes by connection and then by year.
    docservices::YearFiles& yf = docservices::YearFiles::forCompany(newId, currentOldId);
    for (int c = 0; c < yf.connectionCount(); ++c) {
        QStringList parts;
        QVariantList params;
        for (const docservices::YearFiles::Year& y : yf.yearsOn(c))
            for (const auto& u : uses) {
                // Schema, table and column names cannot be bound and are put into the text; the id
                // is bound once per test. Three years on a connection give 3 x 14 = 42 tests and
                // 42 parameters, which must stay in step.
                parts << QStringLiteral("SELECT 1 FROM %1.%2 WHERE %3 = ?")
                             .arg(y.schema, QLatin1String(u[0]), QLatin1String(u[1]));
                params << actId;
            }
        // With no years there would be nothing after SELECT, which is no valid statement.
        if (parts.isEmpty()) continue;
        // One statement of EXISTS tests per connection; SQLite stops at the first hit of each.
        QStringList tests;
        for (const QString& p : parts)
            tests << QStringLiteral("EXISTS (%1)").arg(p);
        // The joined tests give 1 or 0; the first connection with a hit ends the search.
        if (yf.connection(c)
                .scalar(QStringLiteral("SELECT %1").arg(tests.join(QStringLiteral(" OR "))), params)
                .toInt())
            return true;
    }
    return false;
}

DeleteResult Delete(db::Connection& cn, qint32 actId) {
    db::Transaction tx(cn);
    if (!cn.exists(QStringLiteral("SELECT 1 FROM ActMst WHERE ActId = ?"), {actId}))
        return DeleteResult::Gone;
    // Both rows go in one transaction, so a failure between the two statements cannot leave an
    // account without its details.
    cn.execute(QStringLiteral("DELETE FROM ActDet WHERE ActId = ?"), {actId});
    cn.execute(QStringLiteral("DELETE FROM ActMst WHERE ActId = ?"), {actId});
    tx.commit();
    return DeleteResult::Deleted;
}

} // namespace ActMaster
