#pragma once
// Company and year selection: the company tree, the opening of a company's
// files and the fixed rows every company needs.

#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

namespace company {

struct YearNode {
    int oldId = 0;
    QDate from, to;
    QString text; // "From   dd/MMM/yyyy  To  dd/MMM/yyyy"
};

struct CompanyNode {
    int newId = 0;
    QString name;
    QList<YearNode> years;
};

// Companies by name, each with its years by first day.
QList<CompanyNode> loadCompanyTree(db::Connection& cnSys);
QString yearNodeText(const QDate& from, const QDate& to);
// "dd-MMM-yyyy - dd-MMM-yyyy" as status panel 2 shows the year.
QString yearPanelText(const QDate& from, const QDate& to);

// Tree keys: "N<NewId>" for a company, "O<OldId>" for a year.
QString companyKey(int newId);
QString yearKey(int oldId);
// The number after the key's first character; 0 when there is none.
int keyNumber(const QString& key);

// Makes sure the setting text has positions 1 and 2: "" -> "00", "5" -> "50".
QString repairNewRes1(const QString& newRes1);

// The company's group "DUTIES & TAXES" (any letter case); created when
// missing, with id 24 unless another group holds that id.
int EnsureDutiesGroup(db::Connection& cnMaster, int newId, int oldId);
// Creates the fixed account 29 "TDS" in the company's "DUTIES & TAXES" group
// when the masters file has no account 29; one transaction. True when created.
bool EnsureTdsAccount(db::Connection& cnMaster, int newId, int oldId, int mStts = 0);

struct SelectOutcome {
    bool ok = false;
    QString message; // the box to show when !ok
    QString title;
    int flags = 0;
    QString companyName;
};

// Makes a company and year current: checks both rows, opens every file of
// the company and year (all or none), repairs NewRes1, blanks Null prefixes,
// makes sure of the TDS account, then moves the connections, paths, ids and
// dates into the shared state, loads the letterhead and logs the current user
// off (users and rights belong to the company). On failure the shared state
// is as it was; a file that could not be written for want of room (a full
// disk) is named with the room it needs.
SelectOutcome SelectCompany(db::Connection& cnSys, int newId, int oldId);

} // namespace company
