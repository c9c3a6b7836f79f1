#pragma once
// The login check against the super user's password and the company's users,
// and the rights rows applied after it.

#include "platform/db/Db.h"

#include <QList>
#include <QString>

namespace company {

enum class LoginOutcome {
    SuperUser, // "su" with the password of VLCompSettings
    User,      // a user of the company
    Failed,    // wrong name or password
    NoUsers,   // the company has no user at all (the attempt fails too)
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::Failed;
    int userId = 0; // -1 for the super user
};

// "su" (trimmed name) is checked against the super user's password as typed,
// or, for a hash of an earlier release (it may hold the password trimmed), as
// typed without its blanks at either end; a login on such a hash stores the
// password as typed, marked so (Passwords::isMarkedAsTyped). Any
// other name must match a user of the company exactly as typed, name and
// password alike.
LoginResult CheckLogin(db::Connection& cnSys, db::Connection& cnSec, int newId, const QString& userName,
                       const QString& password);

struct RightsRow {
    QString menuName;
    bool granted = false;
};

// The user's rights rows of a section, in stored order.
QList<RightsRow> LoadRightsRows(db::Connection& cnSec, int userId, const QString& section, int newId);

// A stored Rights value read as a truth value: a number is true unless 0,
// "True"/"False" in any case, anything else false.
bool rightsValue(const QVariant& v);

// The edit/delete password check: the company's NewRes2 against the text typed
// (exactly as typed). An empty stored password accepts only an empty text.
bool EdtDelPasswordMatches(db::Connection& cnSys, int newId, const QString& typed);

// Why `plain` cannot be an edit/delete password (the prompt compares the
// stored password's first 15 characters, trimmed, with the text exactly as
// typed); empty when it can.
QString EdtDelPasswordProblem(const QString& plain);
// Stores the hash of `plain` as the company's edit/delete password. False
// when there is no such company. Throws db::DbError.
bool SetEdtDelPassword(db::Connection& cnSys, int newId, const QString& plain);
// True when `typed` is the super user's password, as CheckLogin takes it:
// exactly as typed, or without its blanks at either end for a hash of an
// earlier release. Writes nothing.
bool SuperUserPasswordMatches(db::Connection& cnSys, const QString& typed);

} // namespace company
