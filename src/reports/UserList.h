#pragma once
// The rows of the user list: each user of the company with the menu items the
// user's rights rows grant, in menu order.

#include "platform/db/Db.h"

#include <QList>
#include <QString>

namespace reports {

struct MenuItem {
    QString name;    // MenuName of the rights rows
    QString caption; // as the user sees it, with its menu path
};

struct UserListRow {
    QString userName;
    QString shortName;
    int pos = 0;    // order of the item in the menu; 0 for a user without rights
    QString rights; // the item's caption, or "No rights"
};

// Users of company `newId` by name; a granted item that `menu` does not name
// (the root row, a top menu) is left out.
QList<UserListRow> userListRows(db::Connection& cnSec, int newId, const QList<MenuItem>& menu);
// Writes the rows as the table PrnUser of a figures file.
void writeUserList(db::Connection& cn, const QList<UserListRow>& rows);

} // namespace reports
