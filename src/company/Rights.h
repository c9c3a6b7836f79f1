#pragma once
// The rights editor's tree of a section window's menus, its check
// propagation, and the rights rows it loads and saves.

#include "platform/db/Db.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace company {

// A caption without its access-key ampersands; " & " between blanks stays.
QString StripAmp(const QString& caption);

struct SectionItem {
    QString name;
    QString caption; // a menu's caption, or a control's tag
    bool isMenu = true;
};

struct RightsNode {
    QString key, text, tag;
    int parent = -1; // index of the parent node, -1 for the root
    bool checked = false;
};

class RightsTree {
public:
    static constexpr const char* kRootKey = "M";
    static constexpr const char* kRootText = "MainMenu";

    // Builds the tree from a section window's items in window order: menus by
    // the last character of their name ("0" under the root, "1".."5" under the
    // last menu of the level below), then controls whose name ends in "X".
    void build(const QList<SectionItem>& items);

    const QList<RightsNode>& nodes() const { return m_nodes; }
    int indexOf(const QString& key) const;
    bool isChecked(int index) const { return m_nodes[index].checked; }
    QList<int> children(int index) const;

    // Ticks the nodes whose trimmed key is one of the names, without propagation.
    void setStored(const QSet<QString>& menuNames);
    // The user ticked or cleared a node: its direct children follow it, its
    // ancestors are ticked, a level-0 menu takes every menu below it along,
    // and the root takes every node.
    void NodeCheck(int index, bool checked);
    // Clears every node tagged like `index` whose position is at most `upTo`.
    void UncheckGroupUpTo(int index, int upTo);
    // Trimmed keys of the ticked nodes in tree order.
    QStringList checkedKeys() const;

private:
    void CheckAllNodes(bool on);
    void CheckGroupNodes(int index, bool on);
    void CheckAncestors(int index);
    void CheckChildren(int index, bool on);

    QList<RightsNode> m_nodes;
};

// True when a stored SecCd names the section `section`: its own name (blanks
// at either end aside), or that name with " - [<window>]" after it, which the
// main window's caption carries while a window is maximized and which an
// earlier release stored as the section.
bool IsSectionName(const QString& stored, const QString& section);

struct StoredRight {
    QString menuName;
    QVariant rights;
};
// The user's rights rows of a section, in stored order. Rows stored under
// more than one form of the section's name (IsSectionName) come from saves
// made at different times: the form saved last holds.
QList<StoredRight> SectionRights(db::Connection& cnSec, int userId, const QString& section, int newId);

// Menu names of the user's stored rights rows for a section (SectionRights).
QSet<QString> LoadRights(db::Connection& cnSec, int userId, const QString& section, int newId);

// Replaces the user's rows of the section, under every form of its name,
// with one row per name under the section's own name, and stores the
// password as typed when one is given; one transaction. Throws db::DbError.
void SaveRights(db::Connection& cnSec, int newId, int userId, const QString& section,
                const QStringList& menuNames, const std::optional<QString>& newPassword);

} // namespace company
