/*
 * Builds the rows of a user list and stores them in a table. userListRows matches the rights rows
 * of each user to the menu by name and gives one row per granted item, and writeUserList inserts
 * the rows in the order it gets them.
 */
#include "reports/UserList.h"

#include "company/Login.h"

#include <QHash>

#include <algorithm>

namespace reports {

QList<UserListRow> userListRows(db::Connection& cnSec, int newId, const QList<MenuItem>& menu) {
    QHash<QString, int> pos;
    // Keyed in lower case, as the lookup below is, so case makes no difference; of two items with
    // one name the later position stays.
    for (int i = 0; i < menu.size(); ++i)
        pos.insert(menu[i].name.toLower(), i);
    QList<UserListRow> out;
    db::Recordset users = cnSec.query(
        QStringLiteral(
            "SELECT UserId, UserName, UserSName FROM UserMst WHERE NewId = ? ORDER BY UserName, UserId"),
        {newId});
    for (; !users.eof(); users.next()) {
        const int userId = users[0].toInt();
        QList<int> granted;
        for (db::Recordset rs = cnSec.query(QStringLiteral("SELECT MenuName, Rights FROM UserRights WHERE "
                                                           "UserId = ? AND NewId = ? ORDER BY UserRightsId"),
                                            {userId, newId});
             !rs.eof(); rs.next()) {
            const auto it = pos.constFind(rs[0].toString().toLower());
            if (it != pos.cend() && company::rightsValue(rs[1]) && !granted.contains(*it)) granted << *it;
        }
        // The rights rows come by UserRightsId, so positions found as 4, 0, 2 become 0, 2, 4 here.
        std::sort(granted.begin(), granted.end());
        UserListRow row{users[1].toString(), users[2].toString(), 0, QStringLiteral("No rights")};
        if (granted.isEmpty()) out << row;
        for (int p : granted) {
            // Counted from 1, since 0 marks a user without rights: menu[0] gives 1.
            row.pos = p + 1;
            row.rights = menu[p].caption;
            out << row;
        }
    }
    return out;
}

void writeUserList(db::Connection& cn, const QList<UserListRow>& rows) {
    // Fails where PrnUser already exists, so each file takes one list.
    cn.execute(
        QStringLiteral("CREATE TABLE PrnUser (UserName TEXT, UserSName TEXT, Pos INTEGER, Rights TEXT)"));
    db::Transaction t(cn);
    for (const UserListRow& r : rows)
        cn.execute(
            QStringLiteral("INSERT INTO PrnUser (UserName, UserSName, Pos, Rights) VALUES (?, ?, ?, ?)"),
            {r.userName, r.shortName, r.pos, r.rights});
    t.commit();
}

} // namespace reports
