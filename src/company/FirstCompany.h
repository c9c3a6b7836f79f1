#pragma once
// The first company of an installation: its NewMst row, first financial
// year, year file and per-company files, and the super user's password.

#include "company/CompInfo.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace company {

// The financial year (1 April to 31 March) that holds `day`.
QDate yearStart(const QDate& day);
QDate yearEnd(const QDate& day);

// Whether the super user has a password (a non-empty VLCompSettings.usPass).
bool SuperUserPasswordSet(db::Connection& cnSys);

struct CreateOutcome {
    bool ok = false;
    QString message; // why not, when !ok
    int newId = 0;
    int oldId = 0;
};

// Creates the company with `values`, its year holding `periodDay`, the year
// file and the per-company files from the templates of the program folder,
// and stores `superUserPassword` when given. Nothing is left behind on failure.
CreateOutcome CreateFirstCompany(db::Connection& cnSys, const CompValues& values, const QDate& periodDay,
                                 const std::optional<QString>& superUserPassword);

} // namespace company
