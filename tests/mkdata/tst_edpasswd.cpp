// A company's edit/delete password set and changed with edpasswd: only after
// the super user's password, only a password the prompt can match, and only
// the company named.

#include "Fixture.h"

#include "company/Login.h"
#include "core/Globals.h"
#include "platform/db/Db.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

QString tool(const QString& name) {
    return QFileInfo(qEnvironmentVariable("BREVIX_MKDATA")).dir().filePath(name);
}

struct Run {
    int code = -1;
    QString err;
};

// edpasswd on `folder` for company `id`, its stdin the given lines.
Run edpasswd(const QString& folder, const QString& id, const QStringList& lines) {
    QProcess p;
    p.start(tool(QStringLiteral("edpasswd")), {folder, id});
    if (!p.waitForStarted()) return {};
    for (const QString& l : lines)
        p.write((l + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestEdPasswd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedRunsChangeNothing_data() {
        QTest::addColumn<QString>("companyId");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong super user password")
            << "1" << QStringList{QStringLiteral("adm1n"), QStringLiteral("n3w")} << "not correct";
        QTest::newRow("no super user password") << "1" << QStringList{} << "not correct";
        QTest::newRow("empty new password")
            << "1" << QStringList{QStringLiteral("admin"), QString()} << "1 to 15 characters";
        QTest::newRow("longer than 15")
            << "1" << QStringList{QStringLiteral("admin"), QStringLiteral("sixteen-chars-xx")}
            << "1 to 15 characters";
        QTest::newRow("blank at its end")
            << "1" << QStringList{QStringLiteral("admin"), QStringLiteral("n3w ")} << "1 to 15 characters";
        QTest::newRow("no such company")
            << "9" << QStringList{QStringLiteral("admin"), QStringLiteral("n3w")} << "no company 9";
        QTest::newRow("not a company id")
            << "one" << QStringList{QStringLiteral("admin"), QStringLiteral("n3w")} << "usage";
    }

    void refusedRunsChangeNothing() {
        QFETCH(QString, companyId);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        testsupport::ProgramFolder f;
        const Run r = edpasswd(f.path(), companyId, lines);
        QVERIFY2(r.code > 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        f.openCompany(1, 2);
        QVERIFY(company::EdtDelPasswordMatches(Globals::cnSysDb2, 1, testsupport::kSampleEdtDelPass));
        QVERIFY(company::EdtDelPasswordMatches(Globals::cnSysDb2, 6, testsupport::kSampleEdtDelPass));
    }

    // The new password replaces the old one of that company alone, stored hashed.
    void changesThePasswordOfTheCompanyNamed() {
        testsupport::ProgramFolder f;
        const Run r = edpasswd(f.path(), QStringLiteral("6"),
                               {QStringLiteral(" admin "), QStringLiteral("T@pti 15 chars!")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        f.openCompany(1, 2);
        db::Connection& sys = Globals::cnSysDb2;
        QVERIFY(company::EdtDelPasswordMatches(sys, 6, QStringLiteral("T@pti 15 chars!")));
        QVERIFY(!company::EdtDelPasswordMatches(sys, 6, testsupport::kSampleEdtDelPass));
        QVERIFY(!company::EdtDelPasswordMatches(sys, 6, QStringLiteral("T@pti 15 chars")));
        QVERIFY(company::EdtDelPasswordMatches(sys, 1, testsupport::kSampleEdtDelPass));
        QVERIFY(!sys.scalar(QStringLiteral("SELECT NewRes2 FROM NewMst WHERE NewId = 6"))
                     .toString()
                     .contains(QLatin1String("T@pti")));
    }
};

QTEST_GUILESS_MAIN(TestEdPasswd)
#include "tst_edpasswd.moc"
