/*
 * Runs the main frame of the purchase program: it builds the menus and the status bar, opens
 * windows by name and closes them again. Menu clicks that open a window go through openWindow,
 * directly or by way of openReport or OpenEntryForm. It looks in m_open before it asks
 * WindowRegistry for a new window, so a name has one open window at a time. The event filter takes
 * a window out of m_open as soon as it accepts its close. m_actions holds the menu entries, whose
 * names decide which are locked while nobody is logged in. After the constructor, load() locks the
 * menus, opens the program's files and shows the first window.
 */
#include "core/MDIPur.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/Startup.h"
#include "core/VLFrmChk.h"
#include "core/WindowRegistry.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/MsgBoxWindow.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Unload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
// Set by the constructor and cleared by the destructor, so instance() gives null before the frame
// exists and after it is gone.
MDIPur* g_instance = nullptr;

// The frame's backdrop: the product's purple with its name.
class Backdrop : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    // The base class paints the background first, and the two texts go over it. The painter works
    // on the viewport because a QMdiArea is a scroll area and its visible surface is that inner
    // widget.
    void paintEvent(QPaintEvent* e) override {
        QMdiArea::paintEvent(e);
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = viewport()->rect();
        QFont f(QStringLiteral("DejaVu Sans"), 40, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor(152, 48, 152));
        // The two text boxes meet without overlapping: with the centre at y 300 the name takes 230
        // to 310 and the line below it 310 to 350.
        p.drawText(QRect(r.left(), r.center().y() - 70, r.width(), 80), Qt::AlignCenter,
                   QStringLiteral("BREVIX-ERP"));
        f.setPointSize(18);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRect(r.left(), r.center().y() + 10, r.width(), 40), Qt::AlignCenter,
                   QStringLiteral("Purchase 2.1"));
    }
};
} // namespace

// The MDI area has to exist before buildMenus(), which connects to its subWindowActivated signal.
// No file is opened here; that is left to load(), which can report failure.
MDIPur::MDIPur(QWidget* parent) : QMainWindow(parent) {
    g_instance = this;
    setObjectName(QStringLiteral("MDIPur"));
    setWindowTitle(QString::fromLatin1(kCaption));
    ui::setApplicationTitle(QString::fromLatin1(kCaption));
    ui::setPromptParent(this);

    m_mdi = new Backdrop(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(QColor(128, 0, 128));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    addToolBar(m_toolbar);
    m_toolbar->hide(); // it has no buttons

    buildMenus();
    buildStatusBar();
    resize(1024, 720);
}

MDIPur::~MDIPur() {
    // The windows die with the frame; their handlers must not reach the list.
    for (const Open& o : std::as_const(m_open))
        if (o.widget) {
            // Child widgets are deleted by the base class destructor, when m_open is already
            // destroyed. A filter or a destroyed handler still attached then would work on a dead
            // list.
            o.widget->removeEventFilter(this);
            disconnect(o.widget, nullptr, this, nullptr);
        }
    m_open.clear();
    // Cleared only when it still points here, so that a frame made later is not forgotten when
    // this one goes.
    if (g_instance == this) g_instance = nullptr;
    ui::setPromptParent(nullptr);
}

MDIPur* MDIPur::instance() {
    return g_instance;
}

// The last character of the name decides. mnuChPWD1 and mnuER12 are controlled; mnuLogIn, mnuExit
// and mnuMain0 are not and stay usable with nobody logged in. Renaming a menu item can therefore
// change whether it is locked.
bool MDIPur::isRightsControlled(const QString& name) {
    if (name.isEmpty()) return false;
    const QChar c = name.back();
    return (c >= QLatin1Char('1') && c <= QLatin1Char('5')) || c == QLatin1Char('X') || c == QLatin1Char('x');
}

// The name becomes the objectName, which menuAction() searches and isRightsControlled() judges.
// Being in m_actions is what puts an item within reach of both.
QAction* MDIPur::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    m_actions << a;
    return a;
}

void MDIPur::notAvailable(const QString& window) {
    Q_UNUSED(window);
    ui::MsgBox(QStringLiteral("This window is not available yet."), ui::mb::Information);
}

// The document kind goes to the window as a hand-over, and the caption is set by the setup
// function. An empty caption leaves the window's own title alone.
void MDIPur::openReport(const QString& window, int docId, const QString& caption) {
    openWindow(window, DocHandOver{docId, 0, {}}, [caption](QWidget* w) {
        if (!caption.isEmpty()) w->setWindowTitle(caption);
    });
}

void MDIPur::buildMenus() {
    QMenuBar* bar = menuBar();
    // The plain name goes to the menu's action, because that is what m_actions holds and what can
    // be greyed; the menu object itself gets the name with _menu added.
    auto top = [&](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name) + QStringLiteral("_menu"));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m_actions << m->menuAction();
        return m;
    };
    // A submenu is locked as a whole when its name ends in a controlled character: mnuPORpts1
    // greys the entire submenu, besides the lock on each item inside it.
    auto sub = [&](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name) + QStringLiteral("_menu"));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m_actions << m->menuAction();
        return m;
    };
    // The window name is captured by value, since the handler runs long after buildMenus() has
    // returned.
    auto open = [this](QAction* a, const QString& window) {
        connect(a, &QAction::triggered, this, [this, window] { openWindow(window); });
    };
    auto report = [this](QAction* a, const QString& window, int docId, const QString& caption = {}) {
        connect(a, &QAction::triggered, this,
                [this, window, docId, caption] { openReport(window, docId, caption); });
    };

    QMenu* mMain = top("mnuMain0", QStringLiteral("&Main  "));
    // Log In, Log Out, Select Company and Exit have names that isRightsControlled() does not
    // match, so they can be used before anyone logs in.
    connect(addItem(mMain, "mnuLogIn", QStringLiteral("Log &In"), QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, &MDIPur::mnuLogIn_Click);
    connect(addItem(mMain, "mnuLogOut", QStringLiteral("Log &Out"), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &MDIPur::mnuLogOut_Click);
    open(addItem(mMain, "mnuChPWD1", QStringLiteral("&Change Password")), QStringLiteral("frmChangePwd"));
    open(addItem(mMain, "mnuUsrMst1", QStringLiteral("&User Master")), QStringLiteral("frmUserMaster"));
    open(addItem(mMain, "mnuUsrRights1", QStringLiteral("User &Rights")), QStringLiteral("UserMngSal"));
    mMain->addSeparator();
    connect(addItem(mMain, "mnuSelComp", QStringLiteral("&Select Company")), &QAction::triggered, this,
            &MDIPur::mnuSelComp_Click);
    mMain->addSeparator();
    connect(addItem(mMain, "mnuExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &MDIPur::mnuExit_Click);

    QMenu* mEnt = top("mnuEnt0", QStringLiteral("&Entries"));
    open(addItem(mEnt, "mnuQTNRec1", QStringLiteral("&Quotation Received")), QStringLiteral("frmQuotRec"));
    // The form is not fixed here: OpenEntryForm looks up which one the current company uses for
    // this menu name.
    connect(addItem(mEnt, "mnuPurOrd1", QStringLiteral("Purchase &Order")), &QAction::triggered, this,
            [this] { OpenEntryForm(QStringLiteral("mnuPurOrd1")); });
    open(addItem(mEnt, "mnuPOSch1", QStringLiteral("Purchase Order S&chedule")), QStringLiteral("frmPOSch"));
    open(addItem(mEnt, "mnuBuyReq1", QStringLiteral("&Buying Requisition")), QStringLiteral("frmBR"));
    mEnt->addSeparator();
    open(addItem(mEnt, "mnuPurBillPass1", QStringLiteral("Purchase Bill Passing &Entry")),
         QStringLiteral("FrmBillPass"));
    mEnt->addSeparator();
    connect(addItem(mEnt, "mnuPur1", QStringLiteral("&Purchase Bill")), &QAction::triggered, this,
            [this] { OpenEntryForm(QStringLiteral("mnuPur1")); });

    QMenu* mRpt = top("mnuRpt0", QStringLiteral("&Reports"));
    QMenu* mQtn = sub(mRpt, "mnuQTNRpt1", QStringLiteral("&Quotation Reports"));
    report(addItem(mQtn, "mnuQTNPrty2", QStringLiteral("Quotation &Party Wise")),
           QStringLiteral("RptQuotPrtyWse"), 198);
    report(addItem(mQtn, "mnuQTNPrd2", QStringLiteral("Quotation P&roduct Wise")),
           QStringLiteral("RptQuotPrdWse"), 198);
    QMenu* mPO = sub(mRpt, "mnuPORpts1", QStringLiteral("Purchase &Order Reports"));
    report(addItem(mPO, "mnuPODT2", QStringLiteral("Purchase Order Report- &Date Wise")),
           QStringLiteral("RptSODatewise"), 2);
    report(addItem(mPO, "mnuPOPrt2", QStringLiteral("Purchase Order Report - &Party Wise")),
           QStringLiteral("RptSOPrtyWse"), 2);
    report(addItem(mPO, "mnuPOPrd2", QStringLiteral("Purchase Order Report - P&roduct Wise")),
           QStringLiteral("RptSOPrdWse"), 2);
    QMenu* mBR = sub(mRpt, "mnuBRrpt1", QStringLiteral("&Buying Requisition Report"));
    // These three items open the same windows as the purchase order reports above, with kind 5 in
    // place of 2. Since a name has one window, choosing the other kind brings the open one forward
    // and hands it the new kind.
    report(addItem(mBR, "mnuBRDt2", QStringLiteral("&Date Wise")), QStringLiteral("RptSODatewise"), 5);
    report(addItem(mBR, "mnuBRPrty2", QStringLiteral("&Party Wise")), QStringLiteral("RptSOPrtyWse"), 5);
    report(addItem(mBR, "mnuBRPrd2", QStringLiteral("P&roduct Wise")), QStringLiteral("RptSOPrdWse"), 5);
    mRpt->addSeparator();
    open(addItem(mRpt, "mnuPendRpt2", QStringLiteral("&Pending Reports")), QStringLiteral("RptPendLink"));
    open(addItem(mRpt, "mnuPendSing1", QStringLiteral("Pending Report - &Single document")),
         QStringLiteral("RptPendLinkDoc"));
    mRpt->addSeparator();
    open(addItem(mRpt, "mnuExRpts2", QStringLiteral("&Executed/Adjusted Reports")),
         QStringLiteral("RptNonPendLink"));
    open(addItem(mRpt, "mnuExecSing2", QStringLiteral("Executed/Adjusted Report - Si&ngle doc")),
         QStringLiteral("RptNonPendLinkDoc"));
    mRpt->addSeparator();
    QMenu* mEx = sub(mRpt, "mnuExRpts1", QStringLiteral("E&xcise"));
    open(addItem(mEx, "mnuCENVAT2", QStringLiteral("&CENVAT Register")), QStringLiteral("RptCENVAT"));
    open(addItem(mEx, "mnuER12", QStringLiteral("&ER - 1 Report")), QStringLiteral("RptER1"));
    // The property is set by the setup function, so it is in place before the window is shown. No
    // document kind is handed over, so choosing the item again only brings the open window
    // forward.
    connect(addItem(mEx, "mnuRG2", QStringLiteral("&RG - 1 Report")), &QAction::triggered, this, [this] {
        openWindow(QStringLiteral("RptDailyStock"), [](QWidget* w) { w->setProperty("bSales", false); });
    });
    mRpt->addSeparator();
    QMenu* mPur = sub(mRpt, "mnuSalRpts1", QStringLiteral("Purchase &Reports"));
    report(addItem(mPur, "mnuSalRptDt2", QStringLiteral("Purchase Report - &Date Wise")),
           QStringLiteral("RptWIPDatewise"), 170, QStringLiteral("Purchase Report - General"));
    report(addItem(mPur, "mnuSalRptPrt2", QStringLiteral("Purchase Report - &Party Wise")),
           QStringLiteral("RptWIPPrtyWse"), 170, QStringLiteral("Purchase Report - Party Wise"));
    report(addItem(mPur, "mnuSalRptPrd2", QStringLiteral("Purchase Report - P&roduct Wise")),
           QStringLiteral("RptWIPPrdWse"), 170, QStringLiteral("Purchase Report - Product Wise"));
    report(addItem(mPur, "mnuSalRptSum2", QStringLiteral("Purchase Report - &Summary")),
           QStringLiteral("RptWIPSummary"), 170, QStringLiteral("Purchase Report - Summary"));

    m_windowMenu = top("mnuWind", QStringLiteral("&Window"));
    // The menu is filled anew each time it is about to show, so its list of windows matches what
    // is open at that moment.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MDIPur::refreshWindowMenu);
    // Enlarging the active window to the whole frame and back, by keyboard
    // too (the action belongs to the frame, so its key works with the menu shut).
    m_maximize = new QAction(QStringLiteral("Ma&ximize / Restore"), this);
    // This name ends in x and would count as rights-controlled, but the action is not put in
    // m_actions, so the lock at start and log-out passes it by.
    m_maximize->setObjectName(QStringLiteral("mnuWindMax"));
    m_maximize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F10));
    m_maximize->setShortcutContext(Qt::WindowShortcut);
    addAction(m_maximize);
    connect(m_maximize, &QAction::triggered, this, &MDIPur::toggleMaximized);
    // Closing the active window (Ctrl+F4) or every window; each window asks
    // what it asks on its own close.
    m_close = new QAction(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("mnuWindClose"));
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    m_close->setShortcutContext(Qt::WindowShortcut);
    addAction(m_close);
    connect(m_close, &QAction::triggered, this, &MDIPur::closeActiveWindow);
    // Each child window's own menu carries the same key: two owners of a key
    // make it do nothing, so the frame keeps it.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sw) {
        // The signal also comes with a null window when no child window is active any more.
        if (!sw || !sw->systemMenu()) return;
        const QKeySequence key(Qt::CTRL | Qt::Key_F4);
        for (QAction* a : sw->systemMenu()->actions()) {
            // Only this one key is taken off; the menu item and its other keys stay. On later
            // activations of the same window the key is already gone and nothing is changed.
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(key) > 0) a->setShortcuts(keys);
        }
    });
    m_closeAll = new QAction(QStringLiteral("Close &All"), this);
    m_closeAll->setObjectName(QStringLiteral("mnuWindCloseAll"));
    addAction(m_closeAll);
    connect(m_closeAll, &QAction::triggered, this, &MDIPur::closeAllWindows);

    QMenu* mUtil = top("mnuUtil0", QStringLiteral("&Utilities"));
    open(addItem(mUtil, "mnuDocPrnFrmtDef1", QStringLiteral("&Document Print Format Definition")),
         QStringLiteral("frmPrntFrmt"));
    open(addItem(mUtil, "mnuMrgSet1", QStringLiteral("Document Print &Margin Setting")),
         QStringLiteral("frmPrnFrmt"));
    open(addItem(mUtil, "mnuImpDat1", QStringLiteral("&Import Date")), QStringLiteral("frmImport"));

    QMenu* mAbout = top("mnuAbout", QStringLiteral("A&bout"));
    open(addItem(mAbout, "mnuAbt", QStringLiteral("&About")), QStringLiteral("frmAbout"));
}

void MDIPur::toggleMaximized() {
    QMdiSubWindow* sw = m_mdi->activeSubWindow();
    if (!sw) return;
    if (sw->isMaximized())
        sw->showNormal();
    else
        sw->showMaximized();
}

void MDIPur::closeActiveWindow() {
    if (QMdiSubWindow* sw = m_mdi->activeSubWindow()) sw->close();
}

// The loop runs over a copy of the list, so windows may leave the area meanwhile. Child windows
// that closed have already left m_open, and the second loop takes the windows that are not inside
// a sub-window, stopping at the first that refuses.
void MDIPur::closeAllWindows() {
    // One by one, so that a window that stays open (its question answered
    // No) keeps the others from being asked after it.
    for (QMdiSubWindow* sw : m_mdi->subWindowList()) {
        // A frame can be deleted while it handles its close. The guarded pointer then reads null,
        // and a false answer from close() does not count as a refusal.
        QPointer<QMdiSubWindow> frame(sw);
        if (!sw->close() && frame) {
            m_mdi->setActiveSubWindow(sw);
            return;
        }
    }
    // The windows that open over the frame rather than in it.
    for (QWidget* w : openWindows())
        if (!qobject_cast<QMdiSubWindow*>(w->parentWidget()) && !w->close()) return;
}

void MDIPur::refreshWindowMenu() {
    // clear() deletes the actions the menu owns, which are the numbered window entries. Maximize,
    // Close and Close All belong to the frame, so they survive and are put back below.
    m_windowMenu->clear();
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    m_maximize->setEnabled(active != nullptr);
    m_close->setEnabled(active != nullptr);
    m_closeAll->setEnabled(!m_mdi->subWindowList().isEmpty());
    m_windowMenu->addAction(m_maximize);
    m_windowMenu->addAction(m_close);
    m_windowMenu->addAction(m_closeAll);
    m_windowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sw : m_mdi->subWindowList()) {
        ++n;
        // The first nine windows get their digit as access key: the third, titled Quotations,
        // shows as "&3 Quotations". From the tenth on the number is plain, as a second digit
        // cannot be part of the key.
        QAction* a = m_windowMenu->addAction(
            (n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + sw->windowTitle());
        a->setCheckable(true);
        a->setChecked(sw == active);
        connect(a, &QAction::triggered, this, [this, sw] { m_mdi->setActiveSubWindow(sw); });
    }
}

void MDIPur::buildStatusBar() {
    m_status2 = new QStatusBar(this);
    m_status2->setObjectName(QStringLiteral("StatusBar2"));
    m_status2->setSizeGripEnabled(true);
    // Every item is a permanent one, so the status bar's own message area
    // has no room: its messages (what was saved, deleted or sent to print)
    // show in a panel of their own.
    m_message = new ui::NotePanel(m_status2);
    m_message->setObjectName(QStringLiteral("StatusMessage"));
    m_message->setContentsMargins(4, 0, 4, 0);
    m_message->setMinimumWidth(120);
    m_status2->addPermanentWidget(m_message, 4);
    // The signal also comes with an empty text when a message is cleared or times out, which
    // empties the panel too.
    connect(m_status2, &QStatusBar::messageChanged, m_message, &ui::NotePanel::setNote);
    // The company, the year and the user. The keyboard's lock states are
    // not known here, so the lock panels are left out.
    const int stretch[kPanels] = {3, 2, 2};
    // Spare width is shared by the stretch factors, 4 for the message and 3, 2 and 2 for these
    // panels. Object names count from 1, as setPanelText() and panelText() do.
    for (int i = 0; i < kPanels; ++i) {
        m_panels[i] = new QLabel(m_status2);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        m_status2->addPermanentWidget(m_panels[i], stretch[i]);
    }
    setStatusBar(m_status2);
}

// Panels are numbered from 1: company, year, user. A number outside the range is ignored here and
// reads as an empty text in panelText().
void MDIPur::setPanelText(int panel, const QString& text) {
    if (panel >= 1 && panel <= kPanels) m_panels[panel - 1]->setText(text);
}

QString MDIPur::panelText(int panel) const {
    return (panel >= 1 && panel <= kPanels) ? m_panels[panel - 1]->text() : QString();
}

// Finds menus, submenus and items by their plain name. The fixed Window menu actions and the
// numbered window entries are not in m_actions, so asking for them gives null.
QAction* MDIPur::menuAction(const QString& name) const {
    for (QAction* a : m_actions)
        if (a->objectName() == name) return a;
    return nullptr;
}

// A window that has accepted its close is no longer found even if it still awaits deletion, so
// opening the same name again creates a fresh one.
QWidget* MDIPur::findWindow(const QString& name) const {
    for (const Open& o : m_open)
        if (o.widget && o.name == name) return o.widget;
    return nullptr;
}

// Returns a separate list in the order of opening. Callers close windows while they walk it, which
// changes m_open under them.
QList<QWidget*> MDIPur::openWindows() const {
    QList<QWidget*> list;
    for (const Open& o : m_open)
        if (o.widget) list << o.widget;
    return list;
}

void MDIPur::trackWindow(const QString& name, QWidget* w) {
    m_open.removeIf([](const Open& o) { return o.widget.isNull(); });
    m_open.append({name, w});
    w->installEventFilter(this);
    // When destroyed is emitted, guarded pointers to the widget already read null, so the entry is
    // found by its null pointer and not by comparing addresses.
    connect(w, &QObject::destroyed, this,
            [this] { m_open.removeIf([](const Open& o) { return o.widget.isNull(); }); });
}

bool MDIPur::eventFilter(QObject* watched, QEvent* event) {
    // A window that accepts its close no longer counts as open, even before
    // it is deleted: the window handles the event here so that its answer is known.
    if (event->type() == QEvent::Close) {
        // The call goes through QObject because event() is protected in QWidget. It runs the
        // window's own close handling now, so isAccepted() below holds the final answer.
        static_cast<QObject*>(watched)->event(event);
        if (event->isAccepted())
            m_open.removeIf([watched](const Open& o) { return o.widget == watched || o.widget.isNull(); });
        // Stops the normal delivery, accepted or refused; otherwise the window would handle the
        // same close, and ask its question, a second time.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Passes an empty hand-over, so for a window that is already open the setup function is not run;
// it is only brought forward.
QWidget* MDIPur::openWindow(const QString& name, const std::function<void(QWidget*)>& setup) {
    return openWindow(name, DocHandOver{}, setup);
}

// Returns the window, open already or new, or null when the name is not registered, creation gives
// nothing, or the window closed itself while being shown. Callers must not assume that a window
// came up.
QWidget* MDIPur::openWindow(const QString& name, const DocHandOver& handOver,
                            const std::function<void(QWidget*)>& setup) {
    if (QWidget* w = findWindow(name)) {
        // Brought forward for a kind, the window serves that kind from now on.
        if (handOver.docId != 0)
            if (auto* taker = dynamic_cast<HandOverTaker*>(w)) {
                // Setup runs again only together with a hand-over the window can take, so its
                // caption changes along with the kind it serves.
                taker->takeHandOver(handOver);
                if (setup) setup(w);
            }
        if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sw->showNormal();
            m_mdi->setActiveSubWindow(sw);
        } else {
            w->showNormal();
            w->raise();
            w->activateWindow();
        }
        return w;
    }
    if (!WindowRegistry::has(name)) {
        notAvailable(name);
        return nullptr;
    }
    QWidget* w = WindowRegistry::create(name, handOver);
    if (!w) return nullptr;
    if (w->objectName().isEmpty()) w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Its own access keys (buttons, boxes, labels) before the menu bar's.
    ui::AccessKeys::install(w);
    // Tracked before setup and show, so that a close during either is seen by the event filter and
    // the lookup at the end gives null.
    trackWindow(name, w);
    if (WindowRegistry::kindOf(name) == WindowRegistry::Kind::Child) {
        // A window placed and sized by its load keeps that place inside the frame.
        const bool placed = w->testAttribute(Qt::WA_Moved);
        // Position and size are read before addSubWindow(), which gives the widget a new parent
        // and lets the sub-window lay it out.
        const QPoint pos = w->pos();
        // A size set explicitly is kept; otherwise the size hint is used, but never less than the
        // minimum hint in either direction.
        const QSize inner =
            w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint().expandedTo(w->minimumSizeHint());
        QMdiSubWindow* sw = m_mdi->addSubWindow(w);
        sw->setAttribute(Qt::WA_DeleteOnClose);
        sw->setWindowIcon(windowIcon());
        // The frame goes with its window.
        connect(w, &QObject::destroyed, sw, [sw] { sw->close(); });
        if (setup) setup(w);
        sw->show();
        w->show();
        if (inner.isValid()) {
            // The sub-window's border and title bar are added round the wanted inner size: 600 by
            // 400 with margins of 4 left, right and below and 30 above makes 608 by 434.
            const QMargins m = sw->contentsMargins();
            sw->resize(inner.grownBy(m));
        }
        if (placed) sw->move(pos);
    } else {
        // setParent() hides the widget, so show() has to come after it. With the frame as parent
        // the window is a separate one over the frame and is deleted along with it.
        w->setParent(this, Qt::Window | Qt::Dialog);
        if (setup) setup(w);
        w->show();
        w->raise();
        w->activateWindow();
    }
    // A window may decide in its load that it cannot stay open.
    return findWindow(name);
}

// The order matters: load() pairs each entry with the connection at the same index, so the
// repeated name opens one file on both cnSysDb and cnSysDb2. An entry added here needs a
// connection added there.
const QStringList& MDIPur::startupFiles() {
    static const QStringList files{QStringLiteral("VLSYSDB.MDB"), QStringLiteral("VLSYSDB.MDB"),
                                   QStringLiteral("VLDATSet1.mdb")};
    return files;
}

// When the file cannot be read the error is shown and the answer is false, so callers go on to
// company selection and not to the form for an empty table.
bool MDIPur::IsCompTableEmpty() {
    db::Connection cn;
    try {
        // The system file the frame keeps open serves, when it is that file.
        db::Connection* sys = &cn;
        if (Globals::cnSysDb.isOpen() && Globals::cnSysDb.path() == Globals::strSysDbPath)
            sys = &Globals::cnSysDb;
        else
            cn.open(Globals::strSysDbPath, Globals::dbKey());
        return !sys->exists(QStringLiteral("Select * from NewMst"));
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e);
        return false;
    }
}

// Menus are locked before any file is opened. The first setting check or file that fails ends the
// load with false, and no first window is opened.
bool MDIPur::load() {
    if (!Startup::ChkSettings()) return false;
    // An installed hook does the whole locking. Without one, the controlled items are shown but
    // greyed, and the user panel says that nobody is logged in.
    if (AppHooks::lockMenus) {
        AppHooks::lockMenus(this);
    } else {
        for (QAction* a : m_actions)
            if (isRightsControlled(a->objectName())) {
                a->setVisible(true);
                a->setEnabled(false);
            }
        setPanelText(3, QStringLiteral("User: Not log in"));
    }
    db::Connection* const connections[] = {&Globals::cnSysDb, &Globals::cnSysDb2, &Globals::cnDatSet};
    const QStringList& files = startupFiles();
    for (qsizetype i = 0; i < files.size(); ++i)
        if (!Startup::OpenProgramDb(*connections[i], files[i])) return false;
    // An intNewId of 0 means no company is chosen, so company selection comes first, or company
    // entry if there are none yet; otherwise the login window opens at once.
    if (Globals::intNewId == 0) {
        openWindow(IsCompTableEmpty() ? QStringLiteral("frmCompInfo") : QStringLiteral("frmSelAccPur"));
    } else {
        openWindow(QStringLiteral("frmLoginPur"));
    }
    return true;
}

// Looks up the form by company and menu name and uses the first row found. With no row the user is
// told and nothing opens.
void MDIPur::OpenEntryForm(const QString& menuName) {
    QString formName;
    try {
        db::Recordset rs = Globals::cnFormDef.query(
            QStringLiteral("Select FormName from FormDef where NewId = ? and OldId = ? and MenuName = ?"),
            {Globals::intNewId, Globals::intOldId, menuName});
        if (rs.eof()) {
            ui::MsgBox(
                QStringLiteral("You have not defined which entry form you want to work on."
                               "Please go to menu 'Utilities\\Entry Form Setting' then start working."),
                ui::mb::Information, QStringLiteral("Informative message"));
            return;
        }
        formName = rs[0].toString();
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e);
        return;
    }
    static const QStringList known{QStringLiteral("frmPO"), QStringLiteral("frmPOKMV"),
                                   QStringLiteral("frmPur170EX"), QStringLiteral("frmPur170KMV")};
    // Only the four listed names are opened; another name in the table has no effect. This stands
    // outside the try block, so an error thrown by the window itself is not reported as a failed
    // lookup.
    if (known.contains(formName)) openWindow(formName);
}

void MDIPur::mnuLogIn_Click() {
    if (Globals::intNewId > 0)
        openWindow(QStringLiteral("frmLoginPur"));
    else
        openWindow(IsCompTableEmpty() ? QStringLiteral("frmCompInfo") : QStringLiteral("frmSelAccPur"));
}

void MDIPur::mnuSelComp_Click() {
    openWindow(IsCompTableEmpty() ? QStringLiteral("frmCompInfo") : QStringLiteral("frmSelAccPur"));
}

void MDIPur::mnuLogOut_Click() {
    if (Globals::intUserId == 0) {
        ui::MsgBox(QStringLiteral("Nobody is logged in"), ui::mb::Exclamation);
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure you want to log out?"),
                   ui::mb::YesNo | ui::mb::DefaultButton2 | ui::mb::Question,
                   QStringLiteral("Confirmation message.")) != ui::mb::Yes)
        return;
    bool done;
    if (AppHooks::logOffUser) {
        done = AppHooks::logOffUser(this);
    } else {
        // A true answer from ChkOpenForms keeps the user logged in: the items stay enabled and the
        // globals are left as they are.
        done = !VLFrmChk::ChkOpenForms(objectName());
        if (done) {
            Globals::bLoggedIn = false;
            Globals::intUserId = 0;
            for (QAction* a : m_actions)
                if (isRightsControlled(a->objectName())) a->setEnabled(false);
            Startup::InitGlobals();
            setPanelText(3, QStringLiteral("User: Not log in."));
        }
    }
    if (!done) return;
    // Clearing the company as well means that the next Log In goes through company selection
    // before the login window.
    Globals::intNewId = 0;
    Globals::intOldId = 0;
    setPanelText(1, QString());
    setPanelText(2, QString());
}

void MDIPur::mnuExit_Click() {
    // Yes drops whatever the open windows hold unsaved: No is the default.
    if (ui::MsgBox(QStringLiteral("Are you sure you want to Exit?"),
                   ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                   QStringLiteral("Confirmation question.")) != ui::mb::Yes)
        return;
    // This local lasts until the function returns, so it covers each close below, including the
    // frame's own.
    const ui::UnloadAll unload;
    m_mdi->closeAllSubWindows();
    // Takes what is left in m_open after the MDI area has been emptied, chiefly the windows that
    // stand over the frame.
    for (QWidget* w : openWindows())
        w->close();
    close();
    QApplication::quit();
}

void MDIPur::Toolbar1_ButtonClick() {
    if (Globals::intNewId == 0)
        ui::MsgBox(QStringLiteral("Please select the company then proceed."), ui::mb::Information,
                   QStringLiteral("Informative message."));
}

void MDIPur::underTesting(int which) {
    // Items whose work is not released: the first ones do nothing, the rest
    // only tell the user that the work is under testing or under development.
    if (which < 24 || which >= 40) return;
    // 24 to 26 say under testing, 27 to 35 under development, and 36 to 39 under testing with a
    // title of its own; 23 and 40 have already returned without a message.
    if (which < 27)
        ui::MsgBox(QStringLiteral("This is under testing"), ui::mb::Information);
    else if (which < 36)
        ui::MsgBox(QStringLiteral("This is under development"), ui::mb::Information);
    else
        ui::MsgBox(QStringLiteral("This is under testing."), ui::mb::Information,
                   QStringLiteral("Velmora message"));
}

void MDIPur::closeEvent(QCloseEvent* e) {
    // Closing by the close box asks nothing; every window goes with the frame.
    const ui::UnloadAll unload;
    for (QWidget* w : openWindows())
        w->close();
    m_mdi->closeAllSubWindows();
    // Accepted whatever the windows answered, so none of them can keep the frame open.
    e->accept();
}
