#pragma once
// Users of a company's security file: list, checks, save, delete and the
// password change.

#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <optional>

namespace company {

struct UserRow {
    int userId = 0;
    QString code, name, sName;
};

// The company's users by name.
QList<UserRow> ListUsers(db::Connection& cnSec, int newId);
std::optional<UserRow> LoadUser(db::Connection& cnSec, int userId);

// Whether another user of the file (any company) has the value, compared
// trimmed and upper-cased. An empty value is never taken.
bool UserNameTaken(db::Connection& cnSec, const QString& name, int exceptUserId);
bool UserCodeTaken(db::Connection& cnSec, const QString& code, int exceptUserId);
bool UserSNameTaken(db::Connection& cnSec, const QString& sName, int exceptUserId);

// The first check of the user dialog that refuses the entry.
struct UserRefusal {
    QString text;
    QString title;
    QString focus;   // object name of the box to focus
    bool clearFocus; // the box is emptied
};
// `pass`/`confirm` as typed; both empty on an existing user keep its password.
std::optional<UserRefusal> CheckUserEntry(db::Connection& cnSec, int userId, const QString& code,
                                          const QString& name, const QString& sName, const QString& pass,
                                          const QString& confirm);

// Saves a user in one transaction (a new one when userId is 0, taking the next
// id inside it) and returns its id. `password` unset keeps the stored one; a
// new user without one gets an empty password. Throws db::DbError; a name
// taken meanwhile by another user throws too.
int SaveUser(db::Connection& cnSec, int newId, int userId, const QString& code, const QString& name,
             const QString& sName, const std::optional<QString>& password);

// Whether a user may be deleted: not the user logged in. `why` gets the reason.
bool CanDeleteUser(int userId, int loggedInUserId, QString* why = nullptr);
// Deletes the user with every rights row of the user, in one transaction.
void DeleteUser(db::Connection& cnSec, int userId);

// The password change of the user logged in (-1 the super user). The old
// password is checked as the login checks it.
enum class PwdCheck { Ok, OldWrong, ConfirmDiffers };
PwdCheck CheckPasswordChange(db::Connection& cnSys, db::Connection& cnSec, int userId, const QString& oldPass,
                             const QString& newPass, const QString& confirm);
// Stores the new password as typed, blanks included (a password of blanks is
// that password, not none); one transaction. Throws db::DbError.
void StorePassword(db::Connection& cnSys, db::Connection& cnSec, int userId, const QString& newPass);

} // namespace company
