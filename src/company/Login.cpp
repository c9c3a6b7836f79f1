#include "company/Login.h"

#include "company/Passwords.h"

#include <exception>

namespace company {

namespace {

// The super user's stored password against the text typed. Releases before
// this one stored it trimmed and trimmed the text typed: a hash without the
// mark of one stored as typed also opens with the text without its blanks at
// either end.
bool superUserMatch(const QString& stored, const QString& typed) {
    if (Passwords::verify(stored, typed)) return true;
    if (!Passwords::isHash(stored) || Passwords::isMarkedAsTyped(stored)) return false;
    const QString trimmed = typed.trimmed();
    return trimmed != typed && Passwords::verify(stored, trimmed);
}

QString storedSuperUserPassword(db::Connection& cnSys, bool* found) {
    db::Recordset rs = cnSys.query(QStringLiteral("SELECT usPass FROM VLCompSettings LIMIT 1"));
    *found = !rs.eof();
    return *found ? rs[0].toString().trimmed() : QString();
}

// Stores the password as typed, marked so, in place of the unmarked hash it
// was checked against, unless that was changed meanwhile; one transaction. A
// file that cannot be written keeps the old hash, which opens the next login
// the same way.
void keepAsTyped(db::Connection& cnSys, const QString& checked, const QString& typed) {
    try {
        const QString h = Passwords::hash(typed);
        db::Transaction t(cnSys);
        cnSys.execute(QStringLiteral("UPDATE VLCompSettings SET usPass = ? "
                                     "WHERE rowid = (SELECT min(rowid) FROM VLCompSettings) "
                                     "AND trim(usPass) = ?"),
                      {h, checked});
        t.commit();
    } catch (const std::exception&) {
    }
}

} // namespace

bool SuperUserPasswordMatches(db::Connection& cnSys, const QString& typed) {
    // Without a settings row there is no super user password to match.
    bool found = false;
    const QString stored = storedSuperUserPassword(cnSys, &found);
    return found && superUserMatch(stored, typed);
}

LoginResult CheckLogin(db::Connection& cnSys, db::Connection& cnSec, int newId, const QString& userName,
                       const QString& password) {
    LoginResult r;
    if (userName.trimmed() == QLatin1String("su")) {
        bool found = false;
        const QString stored = storedSuperUserPassword(cnSys, &found);
        if (!found || !superUserMatch(stored, password)) return r;
        if (Passwords::isHash(stored) && !Passwords::isMarkedAsTyped(stored))
            keepAsTyped(cnSys, stored, password);
        r.outcome = LoginOutcome::SuperUser;
        r.userId = -1;
        return r;
    }
    db::Recordset rs = cnSec.query(
        QStringLiteral("SELECT UserId, UserName, UserPass FROM UserMst WHERE NewId = ? ORDER BY UserId"),
        {newId});
    if (rs.eof()) {
        r.outcome = LoginOutcome::NoUsers;
        return r;
    }
    for (; !rs.eof(); rs.next()) {
        if (rs[1].toString() != userName) continue;
        if (Passwords::verify(rs[2].toString(), password)) {
            r.outcome = LoginOutcome::User;
            r.userId = rs[0].toInt();
            return r;
        }
    }
    return r;
}

bool rightsValue(const QVariant& v) {
    const QString s = v.toString().trimmed();
    bool isNumber = false;
    const double d = s.toDouble(&isNumber);
    if (isNumber) return d != 0;
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QList<RightsRow> LoadRightsRows(db::Connection& cnSec, int userId, const QString& section, int newId) {
    QList<RightsRow> rows;
    for (db::Recordset rs =
             cnSec.query(QStringLiteral("SELECT MenuName, Rights FROM UserRights WHERE UserId = ? AND "
                                        "SecCd = ? AND NewId = ? ORDER BY UserRightsId"),
                         {userId, section, newId});
         !rs.eof(); rs.next())
        rows.append({rs[0].toString(), rightsValue(rs[1])});
    return rows;
}

bool EdtDelPasswordMatches(db::Connection& cnSys, int newId, const QString& typed) {
    const QString stored = cnSys.scalar(QStringLiteral("SELECT NewRes2 FROM NewMst WHERE NewId = ?"), {newId})
                               .toString()
                               .trimmed();
    return Passwords::verify(stored, typed);
}

QString EdtDelPasswordProblem(const QString& plain) {
    // Characters, not UTF-16 units: an emoji counts once.
    const QList<uint> chars = plain.toUcs4();
    if (chars.isEmpty() || chars.size() > 15 || plain.trimmed() != plain)
        return QStringLiteral("The edit/delete password takes 1 to 15 characters, without blanks at "
                              "either end.");
    for (uint c : chars)
        if (QChar::category(char32_t(c)) == QChar::Other_Control)
            return QStringLiteral("The edit/delete password may not hold control characters (such as Tab).");
    return {};
}

bool SetEdtDelPassword(db::Connection& cnSys, int newId, const QString& plain) {
    const QString stored = Passwords::hash(plain);
    db::Transaction t(cnSys);
    if (cnSys.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"), {stored, newId}) == 0)
        return false;
    t.commit();
    return true;
}

} // namespace company
