#pragma once
// The main window: a multiple-document frame with the menus from which all
// work starts, and the company, year and user in its status bar.

#include "core/HandOver.h"
#include "platform/datafiles/DataFiles.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;

namespace ui {
class NotePanel;
}

class MDIPur : public QMainWindow {
    Q_OBJECT
public:
    // The program's name; the caption shows " - [window]" after it while a
    // window is maximized.
    static constexpr const char* kCaption = datafiles::kProgramName;

    explicit MDIPur(QWidget* parent = nullptr);
    ~MDIPur() override;

    static MDIPur* instance();

    // Runs the load steps: template check, menu lock, the three start-up
    // connections, then company selection. Returns false when start-up must end.
    bool load();

    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* toolbar() const { return m_toolbar; }

    // Status bar panels 1..3 of StatusBar2: company, year, user.
    static constexpr int kPanels = 3;
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

    // Every menu item and top menu, in menu order (objectName = its name).
    const QList<QAction*>& menuActions() const { return m_actions; }
    QAction* menuAction(const QString& name) const;
    // Items whose name ends in 1..5 or X/x.
    static bool isRightsControlled(const QString& name);

    // Opens a registered window by name, or brings the open one to the front.
    // `setup` runs on a new window after it loads and before it is shown.
    QWidget* openWindow(const QString& name, const std::function<void(QWidget*)>& setup = {});
    // The same for a window made for a hand-over (a report window's kind, the
    // document to print); a window already open that takes hand-overs takes
    // this one, and `setup` runs on it again.
    QWidget* openWindow(const QString& name, const DocHandOver& handOver,
                        const std::function<void(QWidget*)>& setup = {});
    // The open instance of a window, or nullptr.
    QWidget* findWindow(const QString& name) const;
    // Loaded windows other than this one, in load order.
    QList<QWidget*> openWindows() const;

    // Menu actions (public so that tests and hooks can run them).
    void mnuLogIn_Click();
    void mnuLogOut_Click();
    void mnuSelComp_Click();
    void mnuExit_Click();
    void OpenEntryForm(const QString& menuName);
    static bool IsCompTableEmpty();
    // The program files load() opens, in its order (system, system again, data sets).
    static const QStringList& startupFiles();
    void Toolbar1_ButtonClick();
    // The active child window maximised, or back to its size (Ctrl+F10).
    void toggleMaximized();
    // Closes the active child window (Ctrl+F4); every child window, stopping
    // at one that stays open.
    void closeActiveWindow();
    void closeAllWindows();

    // Procedures nothing triggers (kept with the window).
    void underTesting(int which);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildStatusBar();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {});
    void openReport(const QString& window, int docId, const QString& caption);
    void notAvailable(const QString& window);
    void trackWindow(const QString& name, QWidget* w);
    void refreshWindowMenu();

    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolbar = nullptr;
    QStatusBar* m_status2 = nullptr;
    QStatusBar* m_status1 = nullptr;
    ui::NotePanel* m_message = nullptr; // the status bar's messages
    QLabel* m_panels[kPanels] = {};
    QMenu* m_windowMenu = nullptr;
    QAction* m_maximize = nullptr;
    QAction* m_close = nullptr;
    QAction* m_closeAll = nullptr;
    QList<QAction*> m_actions;
    struct Open {
        QString name;
        QPointer<QWidget> widget; // the window itself (not its sub-window frame)
    };
    QList<Open> m_open;
};

// Routines of higher subsystems the main window calls; they are set when
// those subsystems register (until then the main window does the least).
namespace AppHooks {
// Disables the rights-controlled items and writes panel 3.
inline std::function<void(MDIPur*)> lockMenus;
// Logs the user off; false when refused (other windows open).
inline std::function<bool(MDIPur*)> logOffUser;
} // namespace AppHooks
