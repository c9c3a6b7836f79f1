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

// "su" (trimmed name) is checked against the super user's password
// (SuperUserPasswordOpens); any other name must match a user of the company
// exactly as typed, name and password alike. Writes nothing.
LoginResult CheckLogin(db::Connection& cnSys, db::Connection& cnSec, int newId, const QString& userName,
                       const QString& password);

struct RightsRow {
    QString menuName;
    bool granted = false;
};

// The user's rights rows of a section, in stored order (SectionRights).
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
// The super user's password of the first settings row: its hash and how it
// is matched. `asTyped` is false for a password an earlier release stored
// (it may have trimmed it), until the password is next set.
struct SuperUserPassword {
    bool found = false; // there is a settings row
    QString hash;
    bool asTyped = false;
};
SuperUserPassword ReadSuperUserPassword(db::Connection& cnSys);
// True when `typed` opens the stored password: exactly as typed; one stored
// by an earlier release also opens with the text without its blanks at
// either end. No settings row opens with nothing.
bool SuperUserPasswordOpens(const SuperUserPassword& stored, const QString& typed);
// ReadSuperUserPassword and SuperUserPasswordOpens, as CheckLogin and the
// password change take it. Writes nothing.
bool SuperUserPasswordMatches(db::Connection& cnSys, const QString& typed);
// Stores `hash` (Passwords::hash of the text exactly as typed) as the super
// user's password, matched as typed from now on, in the first settings row
// (a new one when there is none): one transaction, nested in the caller's
// when one is open. A file of an earlier release gets the column first.
// Throws db::DbError.
void WriteSuperUserPassword(db::Connection& cnSys, const QString& hash);

} // namespace company
