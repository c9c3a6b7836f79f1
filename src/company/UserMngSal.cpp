/*
 * Edits one user's rights to the items of the main window and, if wanted, sets that user's
 * password. Show collects the items into m_tree, lays the stored rights over them and mirrors the
 * nodes in TreeView1. A tick in the view goes to m_tree first, and syncTree then repaints the
 * boxes from it, so the model decides what is shown and what Save writes. m_items and the nodes of
 * m_tree share their indexes, so a new tree needs a new m_items. m_syncing keeps the form's own
 * changes to the view from being taken for the user's.
 */
#include "company/UserMngSal.h"

#include "company/FormKit.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/ListFill.h"
#include "core/MDIPur.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

UserMngSal::UserMngSal(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UserMngSal"));
    setWindowTitle(QStringLiteral("User Rights"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    auto* lbl1 = new QLabel(QStringLiteral("&User Name"), this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    lbl1->setBuddy(Combo1);
    auto* lbl2 = new QLabel(QStringLiteral("&ModuleName"), this);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    lbl2->setBuddy(Combo2);
    cmdLoadRights = new QPushButton(QStringLiteral("&Show"), this);
    cmdLoadRights->setObjectName(QStringLiteral("cmdLoadRights"));
    lblText1 = new QLabel(QStringLiteral("&New Password"), this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEchoMode(QLineEdit::Password);
    lblText1->setBuddy(Text1);
    lblText2 = new QLabel(QStringLiteral("Confi&rm New Password"), this);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEchoMode(QLineEdit::Password);
    lblText2->setBuddy(Text2);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    cmdSave = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* grid = new QGridLayout;
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(lbl2, 1, 0);
    grid->addWidget(Combo2, 1, 1);
    grid->addWidget(cmdLoadRights, 1, 2);
    grid->addWidget(lblText1, 2, 0);
    grid->addWidget(Text1, 2, 1);
    grid->addWidget(lblText2, 3, 0);
    grid->addWidget(Text2, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(TreeView1, 1);
    v->addLayout(buttons);
    // 572 by 459 pixels; showEvent hands the same 8580 and 6885 to formkit::place undivided.
    resize(8580 / 15, 6885 / 15);

    connect(cmdLoadRights, &QPushButton::clicked, this, &UserMngSal::cmdLoadRights_Click);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &UserMngSal::cmdCancel_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { formkit::closeWindow(this); });
    connect(Combo1, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) m_userId = Combo1->itemData(index).toInt();
    });
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // Setting a check state from code emits itemChanged too, so without this guard syncTree
        // would land here again from its own writes.
        if (m_syncing) return;
        // The position in m_items is the node's index in m_tree; an item not listed gives -1 and
        // is ignored.
        const int index = int(m_items.indexOf(item));
        if (index < 0) return;
        m_tree.NodeCheck(index, item->checkState(0) == Qt::Checked);
        // All boxes are repainted, not just this one, because NodeCheck may have changed other
        // nodes along with it.
        syncTree();
    });

    // Must come before the first setDefault call, which uses m_keys without a null check.
    m_keys = ui::EnterTab::install(this);
    m_keys->setCancelButton(cmdExit);
    setEditing(false);
    FillSections();
    ListFill::fill(
        Combo1,
        [this] {
            Combo1->clear();
            // Opened on the first fill and kept open: cmdLoadRights_Click and cmdSave_Click work
            // on the same connection.
            if (!m_cn.isOpen()) m_cn.open(Globals::strSecDbPath, Globals::dbKey());
            for (db::Recordset rs =
                     m_cn.query(QStringLiteral("SELECT UserId, UserName FROM UserMst ORDER BY UserId"));
                 !rs.eof(); rs.next())
                Combo1->addItem(rs[1].toString(), rs[0].toInt());
            // Adding to an empty combo box selects its first entry; -1 undoes that, so Show asks
            // for a user instead of taking the first one.
            Combo1->setCurrentIndex(-1);
        },
        [](const std::exception& e) {
            LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("User Rights"));
        });
    Combo2->setCurrentIndex(-1);
    setDefault(cmdLoadRights);
}

void UserMngSal::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show places the window; hiding and showing it again leaves it where the user
    // moved it.
    if (!m_placed) {
        m_placed = true;
        formkit::place(this, 1000, 50, 8580, 6885);
        Combo1->setFocus();
    }
}

// Keeps Qt's default button and the one m_keys knows in step. The loop also clears the mark on the
// other two buttons, so one at most has it.
void UserMngSal::setDefault(QPushButton* button) {
    for (QPushButton* b : {cmdLoadRights, cmdSave, cmdCancel})
        b->setDefault(b == button);
    m_keys->setDefaultButton(button);
}

// Fills Combo2 and m_sections side by side: entry i of the list stands for window i, which is how
// ReadMenus finds it. The entry's text is also the section name given to LoadRights and
// SaveRights, so it has to stay the same between saving and loading.
void UserMngSal::FillSections() {
    m_sections.clear();
    Combo2->clear();
    // The main window under the program's name: its caption also names the
    // window maximized in it.
    if (MDIPur* main = MDIPur::instance()) {
        m_sections << main;
        Combo2->addItem(QString::fromLatin1(MDIPur::kCaption));
    }
}

// Switches between choosing a user, with Show enabled, and editing, with Save, Cancel and the
// password boxes enabled.
void UserMngSal::setEditing(bool on) {
    cmdSave->setEnabled(on);
    cmdCancel->setEnabled(on);
    cmdLoadRights->setEnabled(!on);
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, lblText1, lblText2})
        w->setEnabled(on);
}

// clear() deletes the items, so m_items must be emptied with it or it would keep dangling
// pointers. m_tree keeps its nodes until ReadMenus builds it again.
void UserMngSal::ClearTree() {
    m_syncing = true;
    TreeView1->clear();
    m_items.clear();
    m_syncing = false;
}

QTreeWidgetItem* UserMngSal::nodeItem(const QString& key) const {
    const int i = m_tree.indexOf(key);
    // The size check matters after ClearTree, when m_tree can still know the key while m_items is
    // empty.
    return i >= 0 && i < m_items.size() ? m_items[i] : nullptr;
}

void UserMngSal::ReadMenus() {
    QList<company::SectionItem> items;
    // With no section chosen the index is -1, value() gives null and the cast gives null, so the
    // tree is built from an empty list.
    if (auto* main = qobject_cast<MDIPur*>(m_sections.value(Combo2->currentIndex()))) {
        // The last field tells menu actions (true) from other controls (false), which bring their
        // tag as text in place of a caption.
        for (QAction* a : main->menuActions())
            items.append({a->objectName(), a->text(), true});
        // Other controls of the window whose names end in "X", with their tags.
        for (QWidget* w : main->findChildren<QWidget*>())
            if (w->objectName().endsWith(QLatin1Char('X')) &&
                !w->objectName().startsWith(QLatin1String("qt_")))
                items.append({w->objectName(), w->property("tag").toString(), false});
    }
    m_tree.build(items);
}

void UserMngSal::syncTree() {
    m_syncing = true;
    const auto& nodes = m_tree.nodes();
    // Stops at the shorter list, since m_items can be empty while m_tree has nodes.
    for (int i = 0; i < nodes.size() && i < m_items.size(); ++i)
        m_items[i]->setCheckState(0, nodes[i].checked ? Qt::Checked : Qt::Unchecked);
    m_syncing = false;
}

void UserMngSal::cmdLoadRights_Click() {
    // Cleared before the checks, so a refused or failed Show leaves no earlier user's tree on the
    // screen.
    ClearTree();
    if (Combo1->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("Select User "));
        Combo1->setFocus();
        return;
    }
    m_userId = Combo1->currentData().toInt();
    if (Combo2->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("Select Section "));
        Combo2->setFocus();
        return;
    }
    // The nodes must exist before setStored can mark them. If the read fails, the return comes
    // before setEditing(true), so nothing can be saved from a tree without its stored rights.
    ReadMenus();
    try {
        m_tree.setStored(company::LoadRights(m_cn, m_userId, Combo2->currentText(), Globals::intNewId));
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("User Rights"));
        return;
    }
    setEditing(true);
    // A stored password is never shown: empty boxes keep it.
    Text1->clear();
    Text2->clear();

    m_syncing = true;
    const auto& nodes = m_tree.nodes();
    for (int i = 0; i < nodes.size(); ++i) {
        // A parent must stand before its children in the node list, because m_items is read while
        // it is still growing. Node 3 with parent 1 hangs under m_items[1], appended two rounds
        // earlier; a negative parent makes a top-level item.
        QTreeWidgetItem* item = nodes[i].parent < 0 ? new QTreeWidgetItem(TreeView1)
                                                    : new QTreeWidgetItem(m_items[nodes[i].parent]);
        item->setText(0, nodes[i].text);
        item->setData(0, Qt::UserRole, nodes[i].key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, nodes[i].checked ? Qt::Checked : Qt::Unchecked);
        m_items << item;
    }
    m_syncing = false;
    TreeView1->expandAll();
    TreeView1->setFrameShape(QFrame::Box);
    setDefault(cmdSave);
    TreeView1->setFocus();
}

bool UserMngSal::cmdSave_Click() {
    if (Text1->text() != Text2->text()) {
        ui::MsgBox(QStringLiteral("Password not Confirmed"));
        Text2->setFocus();
        Text2->selectAll();
        return false;
    }
    std::optional<QString> password;
    // Two empty boxes pass the comparison above and leave the password unset. Blanks are not
    // empty, so they are passed on as a password.
    if (!Text2->text().isEmpty()) password = Text2->text();
    try {
        company::SaveRights(m_cn, Globals::intNewId, m_userId, Combo2->currentText(), m_tree.checkedKeys(),
                            password);
    } catch (const db::DbError& e) {
        // The form stays in the editing state with its ticks and typed passwords, so the save can
        // be tried again.
        LibFun01::ShowIfDataError(e, db::Undone::Save, QStringLiteral("Save Error"));
        return false;
    }
    cmdSave->setEnabled(false);
    lblText1->setEnabled(false);
    lblText2->setEnabled(false);
    cmdLoadRights->setEnabled(true);
    ui::MsgBox(QStringLiteral("Rights saved."), ui::mb::Information, QStringLiteral("Information"));
    // Save is disabled by now, so the default moves to Cancel, which empties the form for the next
    // user.
    setDefault(cmdCancel);
    return true;
}

// Writes nothing to the file: ticks and passwords not yet saved are dropped, and the form goes
// back to choosing with no user or section selected.
void UserMngSal::cmdCancel_Click() {
    setEditing(false);
    Text1->clear();
    Text2->clear();
    Combo1->setCurrentIndex(-1);
    Combo2->setCurrentIndex(-1);
    // Reset by hand, because setCurrentIndex does not emit the activated signal that otherwise
    // sets it.
    m_userId = 0;
    ClearTree();
    setDefault(cmdLoadRights);
    Combo1->setFocus();
}
