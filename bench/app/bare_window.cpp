// A bare Qt main window shown maximized; ends right after its first paint.
// The start-up benchmark's baseline for a painted main window.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace {
class QuitAfterPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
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
    w.installEventFilter(new QuitAfterPaint(&w));
    w.showMaximized();
    return QApplication::exec();
}
