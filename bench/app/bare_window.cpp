// A bare Qt main window shown maximized; prints when it first painted
// ("painted <CLOCK_MONOTONIC ns>") and whether it ran with large pages
// refused ("large_pages_refused 0|1"), and ends. With "--text" it also has a
// menu bar and a status-bar message, so that its first paint loads fonts as
// any window showing text does.
// The start-up benchmark's baseline for a painted main window.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <sys/prctl.h>

namespace {
class QuitAfterPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("painted %lld\nlarge_pages_refused %d\n",
                            (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                            prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1 ? 1 : 0);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    if (app.arguments().contains(QStringLiteral("--text"))) {
        for (const char* m : {"File", "Masters", "Transactions", "Reports", "Utilities", "Window", "Help"})
            w.menuBar()->addMenu(QString::fromLatin1(m))->addAction(QStringLiteral("Item"));
        w.statusBar()->showMessage(QStringLiteral("Ready"));
    }
    w.installEventFilter(new QuitAfterPaint(&w));
    w.showMaximized();
    return QApplication::exec();
}
