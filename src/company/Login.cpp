#include "company/Login.h"

#include "company/Passwords.h"

namespace company {

bool SuperUserPasswordMatches(db::Connection& cnSys, const QString& typed) {
    db::Recordset rs = cnSys.query(QStringLiteral("SELECT usPass FROM VLCompSettings LIMIT 1"));
    // Without a settings row there is no super user password to match. The
    // password counts as typed, blanks included, like every user's.
    return !rs.eof() && Passwords::verify(rs[0].toString().trimmed(), typed);
}

LoginResult CheckLogin(db::Connection& cnSys, db::Connection& cnSec, int newId, const QString& userName,
                       const QString& password) {
    LoginResult r;
    if (userName.trimmed() == QLatin1String("su")) {
        if (SuperUserPasswordMatches(cnSys, password)) {
            r.outcome = LoginOutcome::SuperUser;
            r.userId = -1;
        }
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
