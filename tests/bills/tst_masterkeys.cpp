// New rows of the masters take the highest key plus one, and a table whose
// keys reached the 32-bit limit refuses the row instead of wrapping round to
// a key already in use.

#include "Fixture.h"

#include "bills/ExciseGoods.h"
#include "company/Selection.h"
#include "core/Globals.h"
#include "docservices/ActMaster.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Db.h"

#include <QTest>

#include <limits>

namespace {

// Held as qint64, not qint32: QTest checks the type of a streamed value against its column, and
// the cases below need keys on both sides of the 32-bit limit.
constexpr qint64 kTop32 = std::numeric_limits<qint32>::max();

// Reads through the connection the test writes with, so it sees the rows just planted.
qint64 count(const QString& sql) {
    return Globals::cnMaster.scalar(sql).toLongLong();
}

} // namespace

// Each data row plants one highest key in one table, adds a row by that table's own route (Save,
// AddExciseGoods or EnsureDutiesGroup) and checks either the key given or the refusal.
class TestMasterKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // `next` 0: no key is left, and the table keeps its rows.
    void newRowsTakeTheNextKeyOrNone_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("highest");
        QTest::addColumn<qint64>("next");
        for (const char* table : {"ActMst", "ExGood", "ActGrpMst"}) {
            const QString t = QString::fromLatin1(table);
            QTest::addRow("%s an ordinary key", table) << t << qint64(100) << qint64(101);
            // The limit itself is still a usable key: 2147483646 is followed by 2147483647, and
            // only after that is none left.
            QTest::addRow("%s one short of the limit", table) << t << kTop32 - 1 << kTop32;
            QTest::addRow("%s at the limit", table) << t << kTop32 << qint64(0);
            // 1 shifted by 40 does not fit 32 bits, so a key cut to qint32 on reading would look
            // like a small one. The shift is done in qint64 because an int can not take it.
            QTest::addRow("%s beyond the limit", table) << t << (qint64(1) << 40) << qint64(0);
        }
    }

    void newRowsTakeTheNextKeyOrNone() {
        QFETCH(QString, table);
        QFETCH(qint64, highest);
        QFETCH(qint64, next);
        testsupport::ProgramFolder f;
        f.openCompany(1, 2);
        db::Connection& m = Globals::cnMaster;
        // The fixed rows stay; above them only the stored highest key.
        if (table == QLatin1String("ActMst")) {
            m.execute(QStringLiteral("DELETE FROM ActMst WHERE ActId > 30"));
            m.execute(QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId) "
                                     "VALUES (?, 1, 'TOP PARTY', 4)"),
                      {highest});
        } else if (table == QLatin1String("ExGood")) {
            m.execute(QStringLiteral("DELETE FROM ExGood"));
            m.execute(QStringLiteral("INSERT INTO ExGood (ExGoodId, ExGoodName) VALUES (?, 'TOP GOODS')"),
                      {highest});
        } else {
            // The group "DUTIES & TAXES" is made again; its own id 24 is taken.
            m.execute(QStringLiteral("DELETE FROM ActGrpMst WHERE ActGrpName = 'DUTIES & TAXES'"));
            m.execute(QStringLiteral("DELETE FROM ActGrpMst WHERE ActGrpId > 30"));
            m.execute(
                QStringLiteral("INSERT OR REPLACE INTO ActGrpMst (ActGrpId, NewId, ActGrpName, ActGrpType) "
                               "VALUES (24, 1, 'OTHER DUTIES', 'LIAB'), (?, 1, 'TOP GROUP', 'LIAB')"),
                {highest});
        }
        const QString countSql = QStringLiteral("SELECT count(*) FROM %1").arg(table);
        // Counted after the planting, so that only what the call under test adds can change it.
        const qint64 before = count(countSql);

        qint64 got = 0;
        QString failure;
        try {
            if (table == QLatin1String("ActMst")) {
                // Only asked while a key is left; the refusal is checked through Save.
                if (highest < kTop32) QCOMPARE(qint64(ActMaster::ProposeId(m)), next);
                ActMaster::Account a;
                a.name = QStringLiteral("NEW PARTY");
                a.grpId = 4;
                // One blank for each detail column, so that the list matches detailColumns() in
                // length.
                a.details = QStringList(ActMaster::detailColumns().size(), QString());
                QCOMPARE(ActMaster::Save(m, 1, 2, a, true), ActMaster::SaveResult::Saved);
                got = a.actId;
            } else if (table == QLatin1String("ExGood")) {
                got = bills::AddExciseGoods(m, QStringLiteral("NEW GOODS"));
            } else {
                // The transaction is opened here by the caller. When EnsureDutiesGroup throws,
                // commit is skipped and t is destroyed before the handler runs.
                db::Transaction t(m);
                got = company::EnsureDutiesGroup(m, 1, 2);
                t.commit();
            }
        } catch (const db::DbError& e) {
            failure = docservices::FailureText(e);
        }
        if (next == 0) {
            // The refusal names table and key column, for example "No key is left in ActMst.ActId.
            // Nothing was written."
            QCOMPARE(failure,
                     QStringLiteral("No key is left in %1.%2. Nothing was written.")
                         .arg(table, table == QLatin1String("ActMst")   ? QStringLiteral("ActId")
                                     : table == QLatin1String("ExGood") ? QStringLiteral("ExGoodId")
                                                                        : QStringLiteral("ActGrpId")));
            QCOMPARE(count(countSql), before);
            // A refusal may not leave a transaction open on the shared connection.
            QVERIFY(!m.inTransaction());
            return;
        }
        // Checked before the key, so that an unexpected refusal shows its text and not just a key
        // of 0.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(got, next);
        QCOMPARE(count(countSql), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestMasterKeys)
#include "tst_masterkeys.moc"
