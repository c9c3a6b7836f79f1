/*
 * Checks and stores passwords and turns stored rights into yes or no. The super user's hash lives
 * in VLCompSettings, users' hashes in UserMst and the edit/delete hash in NewMst.NewRes2; each
 * check ends in Passwords::verify. The super user's path is split into reading the stored state
 * and testing typed text against it, so a caller can do either alone, and the login joins the two.
 * The writers take different input: WriteSuperUserPassword expects a finished hash,
 * SetEdtDelPassword the plain text.
 */
#include "company/Login.h"

#include "company/Passwords.h"
#include "company/Rights.h"
#include "platform/datafiles/DataFiles.h"

namespace company {

SuperUserPassword ReadSuperUserPassword(db::Connection& cnSys) {
    SuperUserPassword p;
    // A file of an earlier release lacks the column until a password is set
    // or the program steps it; its marked hashes count as typed, as the step
    // makes them.
    const bool held = datafiles::hasColumn(cnSys, QStringLiteral("main"), QStringLiteral("VLCompSettings"),
                                           QStringLiteral("usPassAsTyped"));
    // The flag column is named only when it exists, since SQLite rejects a statement with an
    // unknown column. The lowest rowid is read, the same row WriteSuperUserPassword updates.
    db::Recordset rs =
        cnSys.query(held ? QStringLiteral("SELECT usPass, usPassAsTyped FROM VLCompSettings "
                                          "ORDER BY rowid LIMIT 1")
                         : QStringLiteral("SELECT usPass FROM VLCompSettings ORDER BY rowid LIMIT 1"));
    if (rs.eof()) return p;
    p.found = true;
    p.hash = rs[0].toString().trimmed();
    p.asTyped = held ? rs[1].toInt() != 0 : datafiles::passwordMarkedAsTyped(p.hash);
    return p;
}

// The exact text is tried first. The trimmed form is a second try, only for a hash not marked as
// typed: " abc " may then open with "abc". Once `asTyped` is set, blanks at the ends count.
bool SuperUserPasswordOpens(const SuperUserPassword& stored, const QString& typed) {
    if (!stored.found) return false;
    if (Passwords::verify(stored.hash, typed)) return true;
    // The earlier release stored the password trimmed and trimmed the text
    // typed; this one stored it as typed before the form was kept.
    if (stored.asTyped || !Passwords::isHash(stored.hash)) return false;
    const QString trimmed = typed.trimmed();
    // Text without outer blanks has no second form, so a repeat of the same check is skipped.
    return trimmed != typed && Passwords::verify(stored.hash, trimmed);
}

void WriteSuperUserPassword(db::Connection& cnSys, const QString& hash) {
    db::Transaction t(cnSys);
    // Must come first, as both statements below name usPassAsTyped, which an older file may lack.
    datafiles::ensureColumns(cnSys, datafiles::FileKind::System);
    // No row updated means the table is empty, and the row is inserted instead.
    if (cnSys.execute(QStringLiteral("UPDATE VLCompSettings SET usPass = ?, usPassAsTyped = 1 "
                                     "WHERE rowid = (SELECT min(rowid) FROM VLCompSettings)"),
                      {hash}) == 0)
        cnSys.execute(QStringLiteral("INSERT INTO VLCompSettings (usPass, usPassAsTyped) VALUES (?, 1)"),
                      {hash});
    t.commit();
}

bool SuperUserPasswordMatches(db::Connection& cnSys, const QString& typed) {
    return SuperUserPasswordOpens(ReadSuperUserPassword(cnSys), typed);
}

LoginResult CheckLogin(db::Connection& cnSys, db::Connection& cnSec, int newId, const QString& userName,
                       const QString& password) {
    LoginResult r;
    // The name is reserved: with a wrong password the login ends here, and a user called "su" in
    // UserMst is not looked at. Blanks around it are ignored, but letter case counts.
    if (userName.trimmed() == QLatin1String("su")) {
        if (!SuperUserPasswordMatches(cnSys, password)) return r;
        r.outcome = LoginOutcome::SuperUser;
        r.userId = -1;
        return r;
    }
    db::Recordset rs = cnSec.query(
        QStringLiteral("SELECT UserId, UserName, UserPass FROM UserMst WHERE NewId = ? ORDER BY UserId"),
        {newId});
    // Reported before any name is compared, so a company without users differs from a failed
    // login.
    if (rs.eof()) {
        r.outcome = LoginOutcome::NoUsers;
        return r;
    }
    for (; !rs.eof(); rs.next()) {
        // User names must match exactly, including case and blanks. A wrong password does not end
        // the loop, so if a name occurs twice, the lowest UserId whose password fits is taken.
        if (rs[1].toString() != userName) continue;
        if (Passwords::verify(rs[2].toString(), password)) {
            r.outcome = LoginOutcome::User;
            r.userId = rs[0].toInt();
            return r;
        }
    }
    return r;
}

// A number is true unless it is zero, other text only when it reads "true" in any case: "-1" and "
// True " give true; "0", "yes" and empty text give false.
bool rightsValue(const QVariant& v) {
    const QString s = v.toString().trimmed();
    bool isNumber = false;
    const double d = s.toDouble(&isNumber);
    if (isNumber) return d != 0;
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QList<RightsRow> LoadRightsRows(db::Connection& cnSec, int userId, const QString& section, int newId) {
    QList<RightsRow> rows;
    for (const StoredRight& r : SectionRights(cnSec, userId, section, newId))
        rows.append({r.menuName, rightsValue(r.rights)});
    return rows;
}

bool EdtDelPasswordMatches(db::Connection& cnSys, int newId, const QString& typed) {
    const QString stored = cnSys.scalar(QStringLiteral("SELECT NewRes2 FROM NewMst WHERE NewId = ?"), {newId})
                               .toString()
                               .trimmed();
    // The typed text is not trimmed; EdtDelPasswordProblem refuses blanks at either end of a new
    // password.
    return Passwords::verify(stored, typed);
}

// An empty result means the password is acceptable.
QString EdtDelPasswordProblem(const QString& plain) {
    // Characters, not UTF-16 units: an emoji counts once.
    const QList<uint> chars = plain.toUcs4();
    if (chars.isEmpty() || chars.size() > 15 || plain.trimmed() != plain)
        return QStringLiteral("The edit/delete password takes 1 to 15 characters, without blanks at "
                              "either end.");
    // A Tab at either end was already refused by the trim test above; this loop finds one in the
    // middle.
    for (uint c : chars)
        if (QChar::category(char32_t(c)) == QChar::Other_Control)
            return QStringLiteral("The edit/delete password may not hold control characters (such as Tab).");
    return {};
}

// Does not apply EdtDelPasswordProblem itself, so the caller runs that first. False means that no
// row has this company id.
bool SetEdtDelPassword(db::Connection& cnSys, int newId, const QString& plain) {
    const QString stored = Passwords::hash(plain);
    db::Transaction t(cnSys);
    if (cnSys.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"), {stored, newId}) == 0)
        return false;
    t.commit();
    return true;
}

} // namespace company
