#include "App.h"
#include "GuardedApplication.h"

#include "core/MDIPur.h"
#include "core/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

// Once the watched window has painted for the first time: prints
// "painted <CLOCK_MONOTONIC ns>" and ends the event loop.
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
                std::printf("painted %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

// The program folder as it will be known once Qt runs (BREVIX_HOME, else the
// executable's folder), read before Qt starts.
QString earlyProgramFolder() {
    const QString env = qEnvironmentVariable("BREVIX_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

int main(int argc, char** argv) {
    // The key derivation, the template check and the start-up files run while
    // Qt starts and the main window is built.
    const std::jthread preparation =
        Startup::PrepareInBackground(earlyProgramFolder(), MDIPur::startupFiles());
    app::GuardedApplication app(argc, argv);
    // BREVIX_EXIT_AFTER_PAINT set: end right after the main window's first
    // paint, printing when it was (start-up timing).
    if (qEnvironmentVariableIsSet("BREVIX_EXIT_AFTER_PAINT"))
        return app::run([](MDIPur& w) { w.installEventFilter(new QuitAfterPaint(&w)); });
    return app::run();
}
