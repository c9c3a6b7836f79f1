/*
 * Reads, checks and writes the rows of UserMst, and handles the password change. CheckUserEntry is
 * meant to pass before SaveUser, which repeats just the name check inside its transaction.
 * Likewise CheckPasswordChange comes before StorePassword, which does not ask for the old password
 * itself. Passwords are hashed before a transaction opens, and in the two password functions user
 * id -1 stands for the super user, whose password is reached through cnSys instead of UserMst.
 */
#include "company/Users.h"

#include "company/Login.h"
#include "company/Passwords.h"

namespace company {

namespace {

// `column` goes into the SQL text itself, so it must be a fixed column name and never typed input;
// the value is bound. With both sides trimmed and folded, " ann " clashes with another user's
// "Ann". exceptUserId keeps a user from clashing with their own row when saved unchanged.
bool taken(db::Connection& cn, const QString& column, const QString& value, int exceptUserId) {
    const QString wanted = db::fold(value.trimmed());
    // Lets several users leave the code or short name blank; a blank name is refused by
    // CheckUserEntry instead.
    if (wanted.isEmpty()) return false;
    return cn.exists(
        QStringLiteral("SELECT 1 FROM UserMst WHERE UserId <> ? AND fold(trim(%1)) = ?").arg(column),
        {exceptUserId, wanted});
}

const QString kValidation = QStringLiteral("Validation Message");

} // namespace

QList<UserRow> ListUsers(db::Connection& cnSec, int newId) {
    QList<UserRow> list;
    // UserId as the second sort key gives users of the same name a fixed order.
    for (db::Recordset rs =
             cnSec.query(QStringLiteral("SELECT UserId, UserCode, UserName, UserSName FROM UserMst "
                                        "WHERE NewId = ? ORDER BY UserName, UserId"),
                         {newId});
         !rs.eof(); rs.next())
        list.append({rs[0].toInt(), rs[1].toString(), rs[2].toString(), rs[3].toString()});
    return list;
}

std::optional<UserRow> LoadUser(db::Connection& cnSec, int userId) {
    db::Recordset rs = cnSec.query(
        QStringLiteral("SELECT UserId, UserCode, UserName, UserSName FROM UserMst WHERE UserId = ?"),
        {userId});
    if (rs.eof()) return std::nullopt;
    return UserRow{rs[0].toInt(), rs[1].toString(), rs[2].toString(), rs[3].toString()};
}

bool UserNameTaken(db::Connection& cnSec, const QString& name, int exceptUserId) {
    return taken(cnSec, QStringLiteral("UserName"), name, exceptUserId);
}
bool UserCodeTaken(db::Connection& cnSec, const QString& code, int exceptUserId) {
    return taken(cnSec, QStringLiteral("UserCode"), code, exceptUserId);
}
bool UserSNameTaken(db::Connection& cnSec, const QString& sName, int exceptUserId) {
    return taken(cnSec, QStringLiteral("UserSName"), sName, exceptUserId);
}

// Stops at the first refusal, so the order decides which message is seen: a taken name together
// with unequal passwords reports the name alone. The three duplicates ask for the box to be
// emptied, while an empty name and unequal passwords leave the boxes as they are.
std::optional<UserRefusal> CheckUserEntry(db::Connection& cnSec, int userId, const QString& code,
                                          const QString& name, const QString& sName, const QString& pass,
                                          const QString& confirm) {
    if (name.trimmed().isEmpty())
        return UserRefusal{QStringLiteral("Enter User Name."), kValidation, QStringLiteral("txtName"), false};
    if (UserNameTaken(cnSec, name, userId))
        return UserRefusal{QStringLiteral("User Name already exist"), kValidation, QStringLiteral("txtName"),
                           true};
    if (UserCodeTaken(cnSec, code, userId))
        return UserRefusal{QStringLiteral("User Code already exist"), kValidation, QStringLiteral("txtCode"),
                           true};
    if (UserSNameTaken(cnSec, sName, userId))
        return UserRefusal{QStringLiteral("User Short Name already exist"), kValidation,
                           QStringLiteral("txtSName"), true};
    // Compared exactly: letter case and blanks count, and two empty boxes agree.
    if (pass != confirm)
        return UserRefusal{
            QStringLiteral("The Passward does not match the Confirm Passward, please reenter."),
            QStringLiteral("Validation message"), QStringLiteral("txtPass"), false};
    return std::nullopt;
}

int SaveUser(db::Connection& cnSec, int newId, int userId, const QString& code, const QString& name,
             const QString& sName, const std::optional<QString>& password) {
    // Hash before the write lock is taken: it is slow on purpose.
    std::optional<QString> stored;
    // Leaves `stored` unset in one case, an existing user without a new password, and the UserPass
    // update below is then skipped. For a new user it always has a value, which the INSERT relies
    // on when it reads *stored.
    if (password)
        stored = Passwords::hash(*password);
    else if (userId == 0)
        stored = Passwords::hash(QString());

    db::Transaction t(cnSec);
    // An earlier answer from CheckUserEntry may be out of date by now. Asked inside the
    // transaction, the check and the write belong together, and the throw leaves before the
    // commit.
    if (UserNameTaken(cnSec, name, userId))
        throw db::DbError(0, QStringLiteral("User Name already exist"), QStringLiteral("SaveUser"));
    if (userId == 0) {
        // Taken under the same transaction as the INSERT, so that two saves at the same time do
        // not end up with one id.
        userId = int(db::nextKey(cnSec, QStringLiteral("UserMst"), QStringLiteral("UserId")));
        cnSec.execute(
            QStringLiteral("INSERT INTO UserMst (UserId, UserCode, NewID, UserName, UserSName, UserWinName, "
                           "UserPass) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {userId, code, newId, name, sName, QString(), *stored});
    } else {
        int n = cnSec.execute(
            QStringLiteral("UPDATE UserMst SET UserCode = ?, NewID = ?, UserName = ?, UserSName = ?, "
                           "UserWinName = ? WHERE UserId = ?"),
            {code, newId, name, sName, QString(), userId});
        // An UPDATE that finds no row is no error to the database; without this test the save
        // would seem to have worked.
        if (n == 0)
            throw db::DbError(0, QStringLiteral("Can't save. Somebody else has deleted this record."),
                              QStringLiteral("SaveUser"));
        if (stored)
            cnSec.execute(QStringLiteral("UPDATE UserMst SET UserPass = ? WHERE UserId = ?"),
                          {*stored, userId});
    }
    t.commit();
    return userId;
}

// Refuses 0 and every negative id as no selection, the super user's -1 included. `why` may be null
// and is written only on refusal.
bool CanDeleteUser(int userId, int loggedInUserId, QString* why) {
    if (userId <= 0) {
        if (why) *why = QStringLiteral("Select the user to delete.");
        return false;
    }
    if (userId == loggedInUserId) {
        if (why) *why = QStringLiteral("The user who is logged in cannot be deleted.");
        return false;
    }
    return true;
}

// Does not ask CanDeleteUser, so the caller must. Rights left behind would pass to a later user
// who was given the same id, hence both deletes share one transaction. Row counts are not looked
// at: an id without rows goes through quietly.
void DeleteUser(db::Connection& cnSec, int userId) {
    db::Transaction t(cnSec);
    cnSec.execute(QStringLiteral("DELETE FROM UserRights WHERE UserId = ?"), {userId});
    cnSec.execute(QStringLiteral("DELETE FROM UserMst WHERE UserId = ?"), {userId});
    t.commit();
}

// Writes nothing. The old password is judged first, so when it is wrong and the confirmation
// differs as well, the answer is OldWrong.
PwdCheck CheckPasswordChange(db::Connection& cnSys, db::Connection& cnSec, int userId, const QString& oldPass,
                             const QString& newPass, const QString& confirm) {
    // The old password is taken as the login takes it.
    const bool oldOk =
        userId == -1
            ? SuperUserPasswordMatches(cnSys, oldPass)
            : Passwords::verify(
                  cnSec.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = ?"), {userId})
                      .toString(),
                  oldPass);
    if (!oldOk) return PwdCheck::OldWrong;
    // The new one is kept as typed, so its confirmation must be typed alike.
    if (confirm != newPass) return PwdCheck::ConfirmDiffers;
    return PwdCheck::Ok;
}

void StorePassword(db::Connection& cnSys, db::Connection& cnSec, int userId, const QString& newPass) {
    // Hashed ahead of the transaction, as in SaveUser, so the slow work does not hold the lock.
    const QString h = Passwords::hash(newPass);
    if (userId == -1) {
        // Gets the finished hash, not the typed text, and cnSec is not touched on this path.
        WriteSuperUserPassword(cnSys, h);
        return;
    }
    db::Transaction t(cnSec);
    if (cnSec.execute(QStringLiteral("UPDATE UserMst SET UserPass = ? WHERE UserId = ?"), {h, userId}) == 0)
        throw db::DbError(0, QStringLiteral("The user no longer exists."), QStringLiteral("SaveUserPwd"));
    t.commit();
}

} // namespace company
