/*
 * Turns a user's stored rights into the visible and enabled state of the main window's items, and
 * asks for a further password before an edit or delete. LockMenus and UnlockMenus treat the items
 * alike for everybody, while ApplyRights decides the menu actions and the toolbar one by one from
 * the user's rows. ApplyRights also depends on bHideMenu, so GetHideMenu has to run before it for
 * the preference to count. LogOffUser ends the login and disables the rights-controlled items
 * again.
 */
#include "company/VLChkRgt.h"

#include "company/Login.h"
#include "company/frmEdtDelPass.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "core/Startup.h"
#include "core/VLFrmChk.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TypeAhead.h"

#include <QAction>
#include <QToolBar>

namespace VLChkRgt {

// Decides how ApplyRights treats an item that has no row: hidden when true, shown but disabled
// when false.
bool bHideMenu = false;

namespace {
// While empty, ChkEdtDelPass shows its own dialog; otherwise this function is asked, and an unset
// result means cancelled.
EdtDelPassPrompt g_prompt;

bool endsInX(const QString& name) {
    return name.endsWith(QLatin1Char('X')) || name.endsWith(QLatin1Char('x'));
}

// The window's own named widgets (Qt's internal children are left alone).
QList<QWidget*> ownControls(MDIPur* window) {
    QList<QWidget*> list;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")) && endsInX(n)) list << w;
    }
    return list;
}

// The toolbar has no buttons, so it stays hidden; only its enabled state follows the rights.
void setToolbar(MDIPur* window, bool enabled) {
    if (QToolBar* tb = window->toolbar())
        if (MDIPur::isRightsControlled(tb->objectName())) tb->setEnabled(enabled);
}

// Shows the actions as well as disabling them, because ApplyRights may have hidden some for the
// previous user. Actions that are not rights-controlled keep their state.
void disableRightsItems(MDIPur* window) {
    for (QAction* a : window->menuActions())
        if (MDIPur::isRightsControlled(a->objectName())) {
            a->setVisible(true);
            a->setEnabled(false);
        }
    setToolbar(window, false);
}
} // namespace

void LockMenus(MDIPur* window) {
    if (!window) return;
    disableRightsItems(window);
    for (QWidget* w : ownControls(window)) {
        w->setVisible(true);
        w->setEnabled(false);
    }
    window->setPanelText(3, QStringLiteral("User: Not log in"));
}

// Reads no rights and, unlike LockMenus, does not ask isRightsControlled: every menu action is
// shown and enabled.
void UnlockMenus(MDIPur* window) {
    if (!window) return;
    for (QAction* a : window->menuActions()) {
        a->setVisible(true);
        a->setEnabled(true);
    }
    if (QToolBar* tb = window->toolbar()) tb->setEnabled(true);
    for (QWidget* w : ownControls(window)) {
        w->setVisible(true);
        w->setEnabled(true);
    }
}

void ApplyRights(int userId, const QString& section, db::Connection& cn, MDIPur* window, int newId) {
    if (!window) return;
    const QList<company::RightsRow> rows = company::LoadRightsRows(cn, userId, section, newId);
    // A user with no rows at all for the section gets the locked window, whatever bHideMenu says.
    if (rows.isEmpty()) {
        LockMenus(window);
        return;
    }
    // The loop does not stop at a match, so the last row of a name wins: granted and then refused
    // ends as refused. A granted item is visible and enabled, a refused one hidden and disabled.
    // An item without a row is disabled, and visible only if bHideMenu is false.
    auto grant = [&](const QString& name, const std::function<void(bool, bool)>& set) {
        bool named = false, on = false;
        for (const company::RightsRow& r : rows)
            if (r.menuName == name) {
                named = true;
                on = r.granted;
            }
        if (named)
            set(on, on);
        else
            set(!bHideMenu, false);
    };
    for (QAction* a : window->menuActions())
        if (MDIPur::isRightsControlled(a->objectName()))
            grant(a->objectName(), [a](bool visible, bool enabled) {
                a->setVisible(visible);
                a->setEnabled(enabled);
            });
    if (QToolBar* tb = window->toolbar())
        if (MDIPur::isRightsControlled(tb->objectName()))
            grant(tb->objectName(), [tb](bool, bool enabled) { tb->setEnabled(enabled); });
}

bool LogOffUser(MDIPur* window) {
    // Comes before any change, so a refused log-off leaves the login and the menus as they were.
    if (VLFrmChk::ChkOpenForms(window ? window->objectName() : QStringLiteral("MDIPur"))) return false;
    Globals::bLoggedIn = false;
    Globals::intUserId = 0;
    if (window) {
        window->setEnabled(true);
        disableRightsItems(window);
    }
    Startup::InitGlobals();
    if (window) window->setPanelText(3, QStringLiteral("User: Not log in."));
    return true;
}

void GetHideMenu(db::Connection& cn) {
    try {
        db::Recordset rs = cn.query(QStringLiteral("select * from CompPref1"));
        // Only the first row counts. With no row, or after a failed read, bHideMenu keeps the
        // value it had.
        if (!rs.eof()) bHideMenu = company::rightsValue(rs[QStringLiteral("hidemenu")]);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read);
    }
}

void setEdtDelPassPrompt(EdtDelPassPrompt prompt) {
    g_prompt = std::move(prompt);
}

// True only when the typed password matches the one for the current company, Globals::intNewId;
// cancelling, a failed read and a wrong password all give false, so the caller needs no other
// test.
bool ChkEdtDelPass(int userId) {
    Q_UNUSED(userId);
    std::optional<QString> typed;
    if (g_prompt) {
        typed = g_prompt();
    } else {
        frmEdtDelPass dlg(MDIPur::instance());
        if (ui::execTakingTypedKeys(dlg) == QDialog::Accepted) typed = dlg.password();
    }
    // Cancelled: nothing is edited or deleted, and nothing more is said.
    if (!typed) return false;
    bool ok = false;
    try {
        ok = company::EdtDelPasswordMatches(Globals::cnSysDb2, Globals::intNewId, *typed);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Pass ward not correct."));
        // Leaves here so that a failed read is not also reported as a wrong password.
        return false;
    }
    if (!ok)
        ui::MsgBox(QStringLiteral("Sorry your passward for Edit / Delete is not correct!"), ui::mb::Critical,
                   QStringLiteral("Pass ward not correct."));
    return ok;
}

} // namespace VLChkRgt
