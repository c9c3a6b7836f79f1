/*
 * Keeps the rights editor's menu tree and turns its ticks into UserRights rows and back. build
 * must run first: it fills the one flat node list whose positions serve as node indexes and parent
 * links, a parent always standing before its children. setStored takes names such as LoadRights
 * returns, NodeCheck spreads a click, and checkedKeys gives names in the form SaveRights takes.
 * For LoadRights a row's presence is the grant, as it does not look at the Rights value.
 */
#include "company/Rights.h"

#include "company/Passwords.h"

namespace company {

QString StripAmp(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == QLatin1Char('&')) {
            // An ampersand at either end of the caption has no blank on one side, so it is
            // dropped: "&File" gives "File", "Stock & Sales" stays as it is, "A&&B" gives "AB".
            const bool betweenBlanks = i > 0 && caption[i - 1] == QLatin1Char(' ') &&
                                       i + 1 < caption.size() && caption[i + 1] == QLatin1Char(' ');
            if (!betweenBlanks) continue;
        }
        out += c;
    }
    return out;
}

void RightsTree::build(const QList<SectionItem>& items) {
    m_nodes.clear();
    m_nodes.append({QString::fromLatin1(kRootKey), QString::fromLatin1(kRootText),
                    QString::fromLatin1(kRootText), -1, false});
    // Position of the last node read at each level, -1 for none yet. Names ending 0, 1, 2, 1
    // become nodes 1 to 4 with parents 0, 1, 2, 1.
    int lastOfLevel[6] = {-1, -1, -1, -1, -1, -1};
    QString lastTopCaption;
    for (const SectionItem& it : items) {
        if (!it.isMenu || it.name.isEmpty()) continue;
        const QChar last = it.name.back();
        if (last == QLatin1Char('0')) {
            lastTopCaption = StripAmp(it.caption);
            // The menus below carry this node's text as their tag, while its own tag is its name.
            // CheckGroupNodes relies on that to find them.
            m_nodes.append({it.name, lastTopCaption, it.name, 0, false});
            lastOfLevel[0] = int(m_nodes.size()) - 1;
        } else if (last >= QLatin1Char('1') && last <= QLatin1Char('5')) {
            const int level = last.digitValue();
            // An item with nothing of the level below read yet hangs under the root.
            const int parent = lastOfLevel[level - 1] >= 0 ? lastOfLevel[level - 1] : 0;
            m_nodes.append({it.name, StripAmp(it.caption), lastTopCaption, parent, false});
            lastOfLevel[level] = int(m_nodes.size()) - 1;
        }
    }
    // Controls follow all the menus, wherever they stand in the window. Their text and tag are
    // alike, so ticking one also ticks others with the same tag.
    for (const SectionItem& it : items)
        if (!it.isMenu && it.name.endsWith(QLatin1Char('X')))
            m_nodes.append({it.name, it.caption, it.caption, 0, false});
}

int RightsTree::indexOf(const QString& key) const {
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].key == key) return i;
    return -1;
}

QList<int> RightsTree::children(int index) const {
    QList<int> list;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].parent == index) list << i;
    return list;
}

// Only sets ticks; one already there stays. The names are compared as given, only the key is
// trimmed.
void RightsTree::setStored(const QSet<QString>& menuNames) {
    for (RightsNode& n : m_nodes)
        if (menuNames.contains(n.key.trimmed())) n.checked = true;
}

void RightsTree::CheckAllNodes(bool on) {
    for (RightsNode& n : m_nodes)
        n.checked = on;
}

// Compares this node's text with the others' tags, so a level-0 menu reaches levels 1 to 5 in one
// pass.
void RightsTree::CheckGroupNodes(int index, bool on) {
    const QString text = m_nodes[index].text;
    for (RightsNode& n : m_nodes)
        if (n.tag == text) n.checked = on;
}

void RightsTree::CheckAncestors(int index) {
    // Ends at the root, whose parent is -1.
    for (int p = m_nodes[index].parent; p >= 0; p = m_nodes[p].parent)
        m_nodes[p].checked = true;
}

void RightsTree::CheckChildren(int index, bool on) {
    for (RightsNode& n : m_nodes)
        if (n.parent == index) n.checked = on;
}

void RightsTree::NodeCheck(int index, bool checked) {
    if (index < 0 || index >= m_nodes.size()) return;
    m_nodes[index].checked = checked;
    CheckGroupNodes(index, checked);
    // The root is recognised by its text, not by its index.
    const bool isRoot = m_nodes[index].text == m_nodes[0].text;
    if (isRoot) {
        CheckAllNodes(checked);
        return;
    }
    // Runs on clearing too, so the path up to the root ends ticked either way.
    CheckAncestors(index);
    // Goes one level down; deeper nodes change only through the group match above.
    CheckChildren(index, checked);
}

// Matches tag with tag, unlike CheckGroupNodes, and also clears matching nodes that stand before
// `index`. A negative `upTo` clears nothing.
void RightsTree::UncheckGroupUpTo(int index, int upTo) {
    if (index < 0 || index >= m_nodes.size()) return;
    const QString tag = m_nodes[index].tag;
    for (int i = 0; i < m_nodes.size() && i <= upTo; ++i)
        if (m_nodes[i].tag == tag) m_nodes[i].checked = false;
}

QStringList RightsTree::checkedKeys() const {
    QStringList keys;
    for (const RightsNode& n : m_nodes)
        if (n.checked) keys << n.key.trimmed();
    return keys;
}

bool IsSectionName(const QString& stored, const QString& section) {
    const QString name = section.trimmed();
    const QString s = stored.trimmed();
    if (s == name) return true;
    const QString windowAfter = name + QStringLiteral(" - [");
    // The length test asks for at least one character between the brackets: for "Sales", "Sales -
    // [B]" passes and "Sales - []" does not.
    return s.size() > windowAfter.size() + 1 && s.startsWith(windowAfter) && s.endsWith(QLatin1Char(']'));
}

QList<StoredRight> SectionRights(db::Connection& cnSec, int userId, const QString& section, int newId) {
    QList<std::pair<QString, StoredRight>> rows; // the form of the name, the row
    for (db::Recordset rs = cnSec.query(QStringLiteral("SELECT SecCd, MenuName, Rights FROM UserRights WHERE "
                                                       "UserId = ? AND NewId = ? ORDER BY UserRightsId"),
                                        {userId, newId});
         !rs.eof(); rs.next()) {
        const QString form = rs[0].toString().trimmed();
        if (IsSectionName(form, section)) rows.append({form, {rs[1].toString(), rs[2]}});
    }
    // Keys grow with each save: the last row is of the last save.
    QList<StoredRight> out;
    // With rows under "Sales" and then "Sales - [Bill]", only the latter are returned. When
    // nothing matched, the body never runs, so last() is not called on an empty list.
    for (const auto& [form, right] : std::as_const(rows))
        if (form == rows.last().first) out.append(right);
    return out;
}

QSet<QString> LoadRights(db::Connection& cnSec, int userId, const QString& section, int newId) {
    QSet<QString> names;
    for (const StoredRight& r : SectionRights(cnSec, userId, section, newId))
        names.insert(r.menuName);
    return names;
}

void SaveRights(db::Connection& cnSec, int newId, int userId, const QString& section,
                const QStringList& menuNames, const std::optional<QString>& newPassword) {
    const QString sec = section.trimmed();
    QString hashed;
    // Hashing is slow by design and can throw, so it is done before the transaction opens. Without
    // a new password the stored one is left alone.
    if (newPassword) hashed = Passwords::hash(*newPassword);

    db::Transaction t(cnSec);
    // No row updated means the user is gone; the throw comes before any rights row is touched.
    if (newPassword && cnSec.execute(QStringLiteral("UPDATE UserMst SET UserPass = ? WHERE UserId = ?"),
                                     {hashed, userId}) == 0)
        throw db::DbError(0, QStringLiteral("Can't save. Somebody else has deleted this record."),
                          QStringLiteral("SavePass"));
    // The rows of every form of the section's name go: the new ones carry its own.
    QVariantList gone;
    // The keys are collected first and deleted afterwards, so the query is not reading rows while
    // they are being removed.
    for (db::Recordset rs = cnSec.query(
             QStringLiteral("SELECT UserRightsId, SecCd FROM UserRights WHERE UserId = ? AND NewId = ?"),
             {userId, newId});
         !rs.eof(); rs.next())
        if (IsSectionName(rs[1].toString(), sec)) gone << rs[0];
    for (const QVariant& id : std::as_const(gone))
        cnSec.execute(QStringLiteral("DELETE FROM UserRights WHERE UserRightsId = ?"), {id});
    // Read once inside the transaction, then counted up, so the keys rise in the order of
    // menuNames and SectionRights reads the rows back in that order. An empty list leaves the
    // section without rows.
    qint64 next = db::nextKey(cnSec, QStringLiteral("UserRights"), QStringLiteral("UserRightsId"));
    for (const QString& name : menuNames)
        cnSec.execute(
            QStringLiteral("INSERT INTO UserRights (UserRightsId, NewID, UserId, SecCd, MdlName, MenuName, "
                           "Rights) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {next++, newId, userId, sec, sec, name, QStringLiteral("1")});
    t.commit();
}

} // namespace company
