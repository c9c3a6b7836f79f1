// The two master lists and the user list: no dates, no selection; the run
// order is report file, window state, destination, password, formulas 1 to
// 5, the data file, run.

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "reports/PrintFigures.h"
#include "reports/RptTermMst.h"
#include "reports/RptUnitMst.h"
#include "reports/RptUserMst.h"

#include <QAction>
#include <QMenu>

namespace {

RptFrame::Layout listLayout(const QString& caption) {
    RptFrame::Layout l;
    l.caption = caption;
    l.dates = false;
    l.left = 1000;
    l.top = 1000;
    l.width = 5340;
    l.height = 3120;
    return l;
}

void runList(RptFrame& w, const QString& file, const std::function<bool()>& dataFile = {}) {
    w.setReportFile(file);
    w.Cr.setWindowState(2);
    if (!w.SetCrDest()) return;
    w.setCrPassword();
    w.SetCompFormulas(reports::PhoneForm::None);
    if (dataFile) {
        if (!dataFile()) return;
    } else {
        w.Cr.setDataFiles(0, Globals::strMasterDbPath);
    }
    w.startReport();
}

// The caption of a menu item without its access keys, after those of the menus above it.
QString menuPath(const QAction* a) {
    QString path = a->text().remove(QLatin1Char('&')).trimmed();
    for (QObject* o : a->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) {
            const QAction* up = m->menuAction();
            if (up && up != a && !up->text().isEmpty()) {
                // Top menus are not part of the path: every item sits under one.
                bool top = true;
                for (QObject* p : up->associatedObjects())
                    if (qobject_cast<QMenu*>(p)) top = false;
                if (!top) path = menuPath(up) + QStringLiteral(" - ") + path;
            }
            break;
        }
    return path;
}

} // namespace

RptTermMst::RptTermMst(QWidget* parent) : RptFrame(listLayout(QStringLiteral("Term Master Report")), parent) {
    setObjectName(QStringLiteral("RptTermMst"));
    setWindowModality(Qt::ApplicationModal);
}

void RptTermMst::RunReport() {
    runList(*this, QStringLiteral("RptTermMst.rpt"));
}

RptUnitMst::RptUnitMst(QWidget* parent) : RptFrame(listLayout(QStringLiteral("Unit Master Report")), parent) {
    setObjectName(QStringLiteral("RptUnitMst"));
}

void RptUnitMst::RunReport() {
    runList(*this, QStringLiteral("RptUnitMst.rpt"));
}

RptUserMst::RptUserMst(QWidget* parent) : RptFrame(listLayout(QStringLiteral("User Master Report")), parent) {
    setObjectName(QStringLiteral("RptUserMst"));
    setWindowModality(Qt::ApplicationModal);
}

RptUserMst::~RptUserMst() = default;

QList<reports::MenuItem> RptUserMst::menuItems() {
    QList<reports::MenuItem> items;
    if (MDIPur* main = MDIPur::instance())
        for (const QAction* a : main->menuActions())
            if (MDIPur::isRightsControlled(a->objectName())) items.append({a->objectName(), menuPath(a)});
    return items;
}

void RptUserMst::RunReport() {
    runList(*this, QStringLiteral("RptUserMst.rpt"), [this] {
        m_figures.reset(); // the previous run's files go before this run's are written
        auto figures = std::make_unique<reports::FigureFile>();
        const QList<reports::MenuItem> menu = menuItems();
        if (!prepareFigures(*figures, QStringLiteral("users"), [&](db::Connection& cn) {
                reports::writeUserList(cn,
                                       reports::userListRows(Globals::cnSecurity, Globals::intNewId, menu));
                return true;
            }))
            return false;
        m_figures = std::move(figures);
        Cr.setDataFiles(0, m_figures->path());
        return true;
    });
}
