// The packed rows a register by name holds until the year is read: every
// field comes back as it went in, row after row.

#include "core/Currency.h"
#include "platform/db/Db.h"
#include "reports/RptWIPPackedRows.h"

#include <QTest>

#include <cstring>
#include <limits>
#include <memory>

using namespace reports;

namespace {

RowLine row(qint64 spDetId, const QVariant& qty, const QVariant& srNo, qint64 figure, bool first) {
    RowLine l;
    l.spDetId = spDetId;
    l.qty = qty;
    l.srNo = srNo;
    // What the line's copy takes, of other kinds than qty and srNo where those are alike.
    l.prdId = srNo;
    l.unitId = QVariant(figure);
    l.rate = qty;
    // Each figure its own, so that a swap shows.
    l.amount = Currency::fromRaw(figure);
    l.assessable = Currency::fromRaw(figure - 1);
    l.duty = Currency::fromRaw(figure / 2);
    l.cess = Currency::fromRaw(-figure / 3);
    l.tax = Currency::fromRaw(figure / 5);
    l.lineAmount = Currency::fromRaw(figure / 7);
    l.first = first;
    return l;
}

// A stored value back as it was: the same kind (as SQLite gives it) and value.
void compareValue(const QVariant& got, const QVariant& want) {
    QCOMPARE(got.isNull(), want.isNull());
    if (want.isNull()) return;
    QCOMPARE(got.typeId(), want.typeId());
    QCOMPARE(got, want);
}

void compareRow(const RowLine& got, const RowLine& want) {
    QCOMPARE(got.spDetId, want.spDetId);
    QCOMPARE(got.first, want.first);
    compareValue(got.qty, want.qty);
    compareValue(got.srNo, want.srNo);
    compareValue(got.prdId, want.prdId);
    compareValue(got.unitId, want.unitId);
    compareValue(got.rate, want.rate);
    QCOMPARE(got.amount.raw(), want.amount.raw());
    QCOMPARE(got.assessable.raw(), want.assessable.raw());
    QCOMPARE(got.duty.raw(), want.duty.raw());
    QCOMPARE(got.cess.raw(), want.cess.raw());
    QCOMPARE(got.tax.raw(), want.tax.raw());
    QCOMPARE(got.lineAmount.raw(), want.lineAmount.raw());
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

Q_DECLARE_METATYPE(RowLine)

class TestWIPPackedRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<quint32>("bill");
        QTest::addColumn<RowLine>("line");
        const QVariant null;
        QTest::newRow("empty texts") << quint32(0) << row(1, QStringLiteral(""), QStringLiteral(""), 0, true);
        QTest::newRow("null values") << quint32(1) << row(2, null, null, 12345, false);
        QTest::newRow("whole numbers")
            << quint32(127) << row(128, QVariant(qint64(10)), QVariant(qint64(3)), 1'000'000, true);
        QTest::newRow("reals") << quint32(128) << row(3, QVariant(2.5), QVariant(-0.125), 25'000, false);
        QTest::newRow("negative figures")
            << quint32(5) << row(-7, QVariant(qint64(-40)), QVariant(qint64(-1)), -987'654'321, false);
        QTest::newRow("large figures")
            << std::numeric_limits<quint32>::max() << row(kMax, QVariant(1e300), QVariant(kMax), kMax, true);
        QTest::newRow("smallest figures")
            << quint32(1u << 31) << row(kMin, QVariant(-1e-300), QVariant(kMin), kMin + 7, false);
        QTest::newRow("texts and bytes") << quint32(300)
                                         << row(9, QString::fromUtf8("12 Nos. \u20b9 \u00e9"),
                                                QVariant(QByteArray("\0a\x80", 3)), 4'999, true);
    }

    // One row packed and read back, its reading ending where it ends.
    void roundTrip() {
        QFETCH(quint32, bill);
        QFETCH(RowLine, line);
        QByteArray packed;
        packRow(packed, bill, line);
        const char* p = packed.constData();
        RowLine back;
        QCOMPARE(unpackRow(p, packed.constData() + packed.size(), back), bill);
        QVERIFY(p == packed.constData() + packed.size());
        compareRow(back, line);
    }

    // Many rows of every kind one after the other in one buffer, read back in order.
    void manyRows() {
        QList<RowLine> rows;
        QList<quint32> bills;
        QByteArray packed;
        for (int i = 0; i < 20'000; ++i) {
            const qint64 figure = (i % 2 ? -1 : 1) * qint64(i) * 1'000'003;
            QVariant qty;
            switch (i % 4) {
            case 0:
                qty = QVariant(qint64(i));
                break;
            case 1:
                qty = QVariant(i / 8.0);
                break;
            case 2:
                qty = QString(i % 3 ? QString::number(i) : QStringLiteral(""));
                break;
            default:
                break; // NULL
            }
            rows.append(row(i * 37 - 5000, qty, QVariant(qint64(i % 50)), figure, i % 3 == 0));
            bills.append(quint32(i / 3));
            packRow(packed, bills.last(), rows.last());
        }
        const char* p = packed.constData();
        const char* end = p + packed.size();
        RowLine back;
        for (int i = 0; i < rows.size(); ++i) {
            QVERIFY(p < end);
            QCOMPARE(unpackRow(p, end, back), bills[i]);
            compareRow(back, rows[i]);
            if (QTest::currentTestFailed()) QFAIL(qPrintable(QStringLiteral("row %1").arg(i)));
        }
        QVERIFY(p == end);
    }

    // Packed rows are read back from files: a row cut short or a stored size
    // beyond what is left is refused with a clear error by every reader,
    // never read past its end.
    void spoiledRowsAreRefused_data() {
        QTest::addColumn<QByteArray>("packed");
        QByteArray whole;
        packRow(whole, 7, row(9, QString::fromUtf8("12 Nos."), QVariant(2.5), 4'999, true));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut in its figures") << whole.left(whole.size() - 1);
        QTest::newRow("cut in a text") << whole.left(10);
        QTest::newRow("cut in a real") << whole.left(whole.indexOf("12 Nos.") + 9);
        // A text whose stored size is huge, one past what is left, or a
        // size whose varint never ends.
        auto withSize = [](const QByteArray& size) {
            QByteArray head;
            head.append(char(1)); // bill
            head.append(char(4)); // spDetId 2, zigzag
            head.append(char(0)); // first
            head.append(char(3)); // a text
            return head + size + QByteArray("abc");
        };
        QTest::newRow("huge size") << withSize(QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\x7f"));
        QTest::newRow("size one past the end") << withSize(QByteArray("\x04"));
        QTest::newRow("size never ends") << withSize(QByteArray(12, char(0x80)));
        QTest::newRow("negative size") << withSize(QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"));
    }
    void spoiledRowsAreRefused() {
        QFETCH(QByteArray, packed);
        // A copy of its own size, so that a read past it is caught under the sanitizer.
        const std::unique_ptr<char[]> bytes(new char[size_t(packed.size()) + 1]);
        std::memcpy(bytes.get(), packed.constData(), size_t(packed.size()));
        const char* end = bytes.get() + packed.size();
        RowLine back;
        const char* p = bytes.get();
        QVERIFY_THROWS_EXCEPTION(db::DbError, unpackRow(p, end, back));
        // The value readers alike, from the row's fourth byte (its first
        // value) on: each takes a byte at least, so they meet the end.
        if (packed.size() > 3) {
            struct Sink final : db::ValueOut {
                void null() override {}
                void whole(qint64) override {}
                void real(double) override {}
                void text(const char*, qsizetype) override {}
                void bytes(const char*, qsizetype) override {}
            } sink;
            bool refused = false;
            try {
                const char* q = bytes.get() + 3;
                for (int i = 0; i <= packed.size(); ++i)
                    skipPackedValue(q, end);
            } catch (const db::DbError& e) {
                refused = e.description().contains(QStringLiteral("damaged"));
            }
            QVERIFY(refused);
            refused = false;
            try {
                const char* q = bytes.get() + 3;
                for (int i = 0; i <= packed.size(); ++i)
                    putPackedValue(sink, q, end);
            } catch (const db::DbError&) {
                refused = true;
            }
            QVERIFY(refused);
            refused = false;
            try {
                const char* q = bytes.get() + 3;
                for (int i = 0; i <= packed.size(); ++i)
                    unpackValue(q, end);
            } catch (const db::DbError&) {
                refused = true;
            }
            QVERIFY(refused);
        }
    }
};

QTEST_MAIN(TestWIPPackedRows)
#include "tst_wippackedrows.moc"
