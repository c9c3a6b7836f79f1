// Keys on a real X screen with a window manager, where the offscreen
// platform cannot see them lost: an X server of its own (Xvfb), openbox on it,
// an entry window in a main window (prompt_keys_driver), and the keys sent as
// a keyboard sends them (xdotool). Skipped where one of these programs is not
// installed; a server or window manager that does not start fails the test
// with what it said.

#include "Fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>

namespace {

// The next line a process prints, empty when none comes in time.
QString nextLine(QProcess& p, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!p.canReadLine()) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning) {
            if (!p.canReadLine()) return {};
            break;
        }
        p.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

// The process ends with the test, even when the test is killed.
void endsWithTheTest(QProcess& p) {
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// What a program said so far, for a message.
QString saidBy(QProcess& p) {
    const QByteArray said =
        p.processChannelMode() == QProcess::MergedChannels ? p.readAll() : p.readAllStandardError();
    const QString text = QString::fromLocal8Bit(said).trimmed();
    if (!text.isEmpty()) return text;
    return p.state() == QProcess::NotRunning ? QStringLiteral("(nothing; it ended with %1)").arg(p.exitCode())
                                             : QStringLiteral("(nothing yet)");
}

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

} // namespace

class TestRealScreen : public QObject {
    Q_OBJECT

    // The screen may take as long to start as the test's time (its CTest
    // TIMEOUT) leaves after the tries: a loaded machine starts it slowly.
    static constexpr int kTestSeconds = REAL_SCREEN_SECONDS;
    static constexpr int kTriesSeconds = 200;
    QElapsedTimer m_started;
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_wm;
    QProcessEnvironment m_env;

    // A program of the screen's, with the screen's DISPLAY.
    void onScreen(QProcess& p) const {
        p.setProcessEnvironment(m_env);
        endsWithTheTest(p);
    }

    qint64 startWaitLeft() const {
        return qMax<qint64>(0, (kTestSeconds - kTriesSeconds) * 1000LL - m_started.elapsed());
    }

public:
    TestRealScreen() { m_started.start(); }

private Q_SLOTS:
    void initTestCase() {
        for (const char* program : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                                     .arg(QString::fromLatin1(program))));
        QVERIFY(m_dir.isValid());
        // The server takes the first free display and says which. Its keys do
        // not repeat: a key held while the machine is busy stays one key.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        endsWithTheTest(m_server);
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-r")});
        QElapsedTimer waited;
        waited.start();
        const QString display = nextLine(m_server, int(startWaitLeft()));
        if (display.isEmpty() || display.toInt() < 0)
            QFAIL(qPrintable(QStringLiteral("Xvfb gave no display in %1 s: %2")
                                 .arg(waited.elapsed() / 1000)
                                 .arg(saidBy(m_server))));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        // openbox runs its start-up command once it manages the screen.
        const QString ready = m_dir.filePath(QStringLiteral("wm-ready"));
        onScreen(m_wm);
        m_wm.setProcessChannelMode(QProcess::MergedChannels);
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                               QStringLiteral("touch ") + ready});
        waited.restart();
        const bool ended =
            QTest::qWaitFor([&] { return QFile::exists(ready) || m_wm.state() == QProcess::NotRunning; },
                            int(startWaitLeft()));
        if (!ended || !QFile::exists(ready))
            QFAIL(qPrintable(
                QStringLiteral("openbox did not manage the screen in %1 s: %2; the server said: %3")
                    .arg(waited.elapsed() / 1000)
                    .arg(saidBy(m_wm), saidBy(m_server))));
    }

    void cleanupTestCase() {
        stop(m_wm);
        stop(m_server);
    }

    // Edit's access key and the edit/delete password with Enter, typed 40 ms
    // or 10 ms apart the moment the document shows, twenty times: every key
    // reaches the prompt, the password is taken and the document is in Edit;
    // the prompt is shown once each time. 10 ms apart, the keys after Edit's
    // often come with it, read for the main window before the prompt opens.
    void passwordTypedAheadReachesThePrompt_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("docId");
        QTest::addColumn<int>("apart");
        const struct {
            const char* name;
            const char* window;
            int docId;
        } windows[] = {
            {"requisition", "frmBR", 5}, {"order", "frmPO", 2}, {"order, second layout", "frmPOKMV", 2}};
        for (const auto& w : windows)
            for (int ms : {40, 10})
                QTest::addRow("%s, %d ms apart", w.name, ms)
                    << QString::fromLatin1(w.window) << w.docId << ms;
    }
    void passwordTypedAheadReachesThePrompt() {
        QFETCH(QString, window);
        QFETCH(int, docId);
        QFETCH(int, apart);
        const int tries = 20;
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(apart),
                         QStringLiteral("alt+e")};
        for (QChar c : testsupport::kSampleEdtDelPass)
            keys << QString(c);
        keys << QStringLiteral("Return");

        QProcess driver;
        onScreen(driver);
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("prompt_keys_driver")),
            {window, QString::number(docId), QString::number(tries)});
        auto cleanup = qScopeGuard([&driver] { stop(driver); });
        QStringList lost;
        for (int t = 1; t <= tries; ++t) {
            const QString ready = nextLine(driver, 60000);
            QCOMPARE(ready, QStringLiteral("ready %1").arg(t));
            QProcess keyboard;
            onScreen(keyboard);
            keyboard.start(QStringLiteral("xdotool"), keys);
            QVERIFY2(keyboard.waitForFinished(10000), "xdotool did not end");
            QCOMPARE(keyboard.exitCode(), 0);
            const QString outcome = nextLine(driver, 20000);
            QVERIFY2(!outcome.isEmpty(), "the window said nothing after the keys");
            if (outcome != QLatin1String("edit")) lost << QStringLiteral("try %1: %2").arg(t).arg(outcome);
            // Each lost Enter costs the driver's wait: enough tries to show the fault.
            if (lost.size() == 5) break;
        }
        if (lost.isEmpty()) QCOMPARE(nextLine(driver, 20000), QStringLiteral("done"));
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestRealScreen)
#include "tst_realscreen.moc"
