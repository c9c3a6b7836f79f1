#pragma once
// Start-up: the program's entry steps, the template check and the company
// letterhead.

#include <QString>
#include <QStringList>

#include <thread>

namespace db {
class Connection;
}

namespace Startup {

// Starts, on a worker thread, the start-up work that needs no window: the
// file key of the password configured in `folder`, the template check, and
// opening `files` (the names load() opens, in its order). ChkSettings() waits
// for that work and uses its outcome, and OpenProgramDb() takes its
// connections; both show the same boxes at the same steps as when they do the
// work themselves, which they still do when the folder or password in use
// differ. A broken-off password change of the folder is settled first, before
// anything is read (RecoverPasswordChange). Shows nothing (no configured
// password, or a change that cannot be settled: no thread). The returned
// thread joins when it goes, so no early return can leave it running.
std::jthread PrepareInBackground(const QString& folder, const QStringList& files);

// Sets the fixed paths, the entry status and the database password copies.
// Touches no connection and no company, year or user value.
void InitGlobals();

// Finishes or undoes a change of the database password of the program folder
// that was broken off (see datafiles::recoverPasswordChange); false (after a
// critical box) when that cannot be done or a change is running now.
bool RecoverPasswordChange();

// RecoverPasswordChange(), then reads the configured database password of
// the program folder once; false (after a critical box) when either fails or
// brevix.ini has no password.
bool LoadConfiguredPassword();

// The template check: copies every missing file of the template list from its
// template. False when start-up must end (a critical box has been shown). A
// work file that another user's program has open or busy is never replaced: it
// is left as it is, said in an information box, and the start goes on.
bool ChkSettings();

// Opens a database of the program folder with the configured key; a missing
// or unreadable file shows a critical box naming it and returns false.
bool OpenProgramDb(db::Connection& cn, const QString& fileName);

// Fills the company letterhead from NewMst; a missing company keeps the old values.
// Every company/year selection ends here, so it also advances SelectionSerial().
void LoadCompInfo(int newId, db::Connection& cnSys);
// Changes at each company/year selection: caches of the company's files
// (its year list) compare it to know when to read again.
unsigned long long SelectionSerial();

} // namespace Startup
