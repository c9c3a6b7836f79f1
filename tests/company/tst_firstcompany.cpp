// Creating the first company: a failure at any step leaves the program folder
// and the system database as they were, so the next try can succeed.
#include "DbSwitches.h"
#include "Fixture.h"

#include "company/FirstCompany.h"
#include "core/Globals.h"
#include "platform/db/Db.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using testsupport::ProgramFolder;

namespace {

// A fault put into the folder, and how to take it out again.
struct Fault {
    // Run before the creation under test; whatever it changes must be fully undone by the other
    // function, because the second try runs on the same folder.
    std::function<void(ProgramFolder&)> put;
    std::function<void(ProgramFolder&)> remove;
};

void execute(ProgramFolder& f, const QString& file, const QString& sql) {
    db::Connection cn;
    cn.open(f.file(file), Globals::dbKey());
    cn.executeScript(sql);
}

// Makes every insert into the table abort while the rest of the file stays usable. Both functions
// build on one name, so Frmt1 gives injected_Frmt1 for the create and the drop alike. They capture
// by value because they run after this call has returned.
Fault trigger(const QString& file, const QString& table) {
    const QString name = QStringLiteral("injected_") + table;
    return {[=](ProgramFolder& f) {
                testsupport::dbSwitches().allowSchemaObjects({name});
                execute(
                    f, file,
                    QStringLiteral(
                        "CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN SELECT RAISE(ABORT, 'injected'); END;")
                        .arg(name, table));
            },
            [=](ProgramFolder& f) { execute(f, file, QStringLiteral("DROP TRIGGER %1;").arg(name)); }};
}

Fault missing(const QString& file) {
    return {[=](ProgramFolder& f) {
                QVERIFY(QFile::rename(f.file(file), f.file(file) + QStringLiteral(".away")));
            },
            [=](ProgramFolder& f) {
                QVERIFY(QFile::rename(f.file(file) + QStringLiteral(".away"), f.file(file)));
            }};
}

// The table name is joined into the text because SQL cannot bind an identifier as a parameter.
int count(db::Connection& cn, const char* table) {
    return cn.scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
}

} // namespace

// Lets QVariant carry a Fault, which addColumn and QFETCH depend on; the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class TestFirstCompany : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureLeavesNothingHalfMade_data() {
        QTest::addColumn<Fault>("fault");
        // In the order the creation meets them.
        QTest::newRow("a template is missing") << missing(QStringLiteral("Margins.tpl"));
        // Here the trigger sits in a template, whereas the next two rows put theirs in the system
        // database itself.
        QTest::newRow("the last shipped rows are refused")
            << trigger(QStringLiteral("Margins.tpl"), QStringLiteral("Frmt1"));
        QTest::newRow("the year row is refused")
            << trigger(QStringLiteral("VLSYSDB.MDB"), QStringLiteral("OldMst"));
        QTest::newRow("the password is refused")
            << trigger(QStringLiteral("VLSYSDB.MDB"), QStringLiteral("VLCompSettings"));
    }
    void failureLeavesNothingHalfMade() {
        QFETCH(Fault, fault);
        ProgramFolder f(ProgramFolder::TemplatesOnly);
        // A folder never started: start-up has copied the system database only.
        QVERIFY(QFile::copy(f.file(QStringLiteral("VLSYSDB.tpl")), f.file(QStringLiteral("VLSYSDB.MDB"))));
        fault.put(f);
        // Listed after the fault is in place, so a template renamed to .away counts as part of the
        // starting state.
        const QStringList before = QDir(f.path()).entryList(QDir::Files, QDir::Name);

        db::Connection sys;
        sys.open(f.file(QStringLiteral("VLSYSDB.MDB")), Globals::dbKey());
        const company::CompValues values{{QStringLiteral("NewName"), QStringLiteral("Godavari Tools")}};
        const QDate period(2026, 5, 10);
        const company::CreateOutcome failed =
            company::CreateFirstCompany(sys, values, period, QStringLiteral("boss"));
        QVERIFY(!failed.ok);
        QVERIFY2(failed.message.startsWith(QLatin1String("The company could not be created.")),
                 qPrintable(failed.message));
        // This compares file names only; the row counts below cover what is inside the system
        // database.
        QCOMPARE(QDir(f.path()).entryList(QDir::Files, QDir::Name), before);
        QCOMPARE(count(sys, "NewMst"), 0);
        QCOMPARE(count(sys, "OldMst"), 0);
        QCOMPARE(count(sys, "VLCompSettings"), 0);

        // The retry keeps the same open connection, so it also shows that the failed try left that
        // connection usable.
        fault.remove(f);
        const company::CreateOutcome made =
            company::CreateFirstCompany(sys, values, period, QStringLiteral("boss"));
        QVERIFY2(made.ok, qPrintable(made.message));
        // Both ids are still 1, so the failed try used up no number.
        QCOMPARE(made.newId, 1);
        QCOMPARE(made.oldId, 1);
        for (const char* name : {"M1.sdb", "S1.sdb", "X1.sdb", "F1.sdb", "Y1_2026.mdb"})
            QVERIFY2(QFile::exists(f.file(QLatin1String(name))), name);
        // The stored name must match the year file on disk, whose 2026 agrees with the period of
        // 10 May 2026.
        QCOMPARE(sys.scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE NewId = 1")).toString(),
                 QStringLiteral("Y1_2026.mdb"));
        QVERIFY(company::SuperUserPasswordSet(sys));
    }
};

QTEST_MAIN(TestFirstCompany)
#include "tst_firstcompany.moc"
