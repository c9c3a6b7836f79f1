/*
 * Runs the test helpers themselves and checks them where they should fail as well as where they
 * should work. The queue of answers for message boxes is exercised by a separate QtTest program,
 * because a failure that is expected there would otherwise fail this test too; its output and exit
 * code are the evidence. The read-only folder is checked in this process, inside the scope of its
 * guard object and once more after it.
 */
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row runs one test function of prompt_probe in its own process.
    void promptQueue_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QStringList>("output");
        QTest::newRow("a box with no answer fails at once and is answered safely")
            << "noAnswerQueued" << false
            << QStringList{"box shown with no answer queued: \"Delete this order?\" (Delete)", "answered 7"};
        QTest::newRow("an answer left over")
            << "answerLeftOver" << false << QStringList{"expected box never shown: Record Saved"};
        QTest::newRow("a box other than the expected one")
            << "wrongBox" << false
            << QStringList{"unexpected box (waiting for \"Record Saved\"): \"Enter a vendor\""};
        QTest::newRow("a box after the queue ended")
            << "boxAfterTheQueueEnded" << false << QStringList{"box shown with no answer queued: \"second\""};
        QTest::newRow("nested queues hand back to the outer one")
            << "nestedQueues" << true << QStringList{"PASS   : PromptProbe::nestedQueues()"};
    }
    void promptQueue() {
        QFETCH(QString, function);
        QFETCH(bool, passes);
        QFETCH(QStringList, output);
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("prompt_probe")),
                    {function});
        // A blocked box would never end the probe; give up long before the test's own limit.
        if (!probe.waitForFinished(60000)) {
            probe.kill();
            // Reaps the killed process, so that the QProcess is not destroyed while its child
            // still runs.
            probe.waitForFinished();
            QFAIL("the probe did not end");
        }
        const QString text = QString::fromUtf8(probe.readAll());
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        for (const QString& part : std::as_const(output))
            QVERIFY2(text.contains(part), qPrintable(text));
        // A QtTest program returns its number of failed tests, so zero means the function passed.
        // The exit status is compared first because the code means nothing after a crash.
        QCOMPARE(probe.exitCode() == 0, passes);
    }

    void readOnlyFolderRefusesWriteChecksBelowIt() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("locked/sub")));
        const QString locked = dir.filePath(QStringLiteral("locked"));
        const QString other = dir.filePath(QStringLiteral("lockedNot"));
        QVERIFY(QDir().mkdir(other));
        {
            // The guard lives until the end of this block; the check after the closing brace
            // relies on its destructor giving write permission back.
            testsupport::ReadOnlyFolder ro(locked);
            QVERIFY(!QFileInfo(locked).isWritable());
            QVERIFY(!QFileInfo(locked + QStringLiteral("/sub")).isWritable());
            QVERIFY(QFileInfo(locked).isReadable());
            QVERIFY(QFileInfo(other).isWritable()); // a name that only begins alike
            QVERIFY(QFileInfo(dir.path()).isWritable());
            const QByteArray sub = QFile::encodeName(locked + QStringLiteral("/sub"));
            // Asks the C library as well as QFileInfo, so both routes must agree that writing is
            // refused and reading is not.
            QCOMPARE(access(sub.constData(), W_OK), -1);
            QCOMPARE(access(sub.constData(), R_OK), 0);
        }
        QVERIFY(QFileInfo(locked).isWritable());
    }
};

QTEST_GUILESS_MAIN(TestSupport)
#include "tst_support.moc"
