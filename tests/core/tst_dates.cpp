// Financial-year date rules: fitting, checking and default dates.

#include "CoreSwitches.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/QAUtil01.h"
#include "core/TestSwitches.h"
#include "core/mdlDate.h"

#include "Prompts.h"

#include <QTest>

namespace {
// Both ends belong to the year: the boundary rows below expect 01-04-2023 and 31-03-2024 to be
// accepted unchanged, and one day beyond either to be refused.
const QDate kFirst(2023, 4, 1), kLast(2024, 3, 31);
}

// Checks the date rules against one fixed year and a fixed today. Qt Test runs init and cleanup
// around each data row as well as each plain test, so a row may change the shared Globals dates or
// the switches without affecting the next one. Expected message boxes are queued in a Prompts
// object before the calls that raise them.
class TestDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // IsDateInYear, DateOrYearEnd, ChkDateInYear and GetDefDocDate take no year as an
        // argument; FitDateInYear and FitDateInYear2 are handed theirs.
        Globals::dtYearFrDt = kFirst;
        Globals::dtYearToDt = kLast;
        Globals::dtLastDocDate = QDate();
        testsupport::coreSwitches().fixToday(QDate(2023, 9, 15));
    }
    // Runs even when a check fails, because a failed QCOMPARE or QVERIFY only returns from the
    // test function.
    void cleanup() { testsupport::coreSwitches().releaseToday(); }

    void fitDateInYear_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("result");
        QTest::addColumn<QString>("message"); // empty: no box
        QTest::newRow("first day") << kFirst << kFirst << "";
        QTest::newRow("last day") << kLast << kLast << "";
        QTest::newRow("inside") << QDate(2023, 12, 25) << QDate(2023, 12, 25) << "";
        QTest::newRow("a day before")
            << kFirst.addDays(-1) << kFirst
            << "Date is ealier than the selected financial year. 01-04-2023 will be assigned.";
        QTest::newRow("a day after")
            << kLast.addDays(1) << kLast
            << "Date is after the selected financial year. 31-03-2024 will be assigned.";
        QTest::newRow("years before") << QDate(2001, 1, 1) << kFirst << "Date is ealier";
        // A null QDate sorts before any valid date, so it is fitted to the first day, with the
        // message for early dates.
        QTest::newRow("no date") << QDate() << kFirst << "Date is ealier";
    }
    void fitDateInYear() {
        QFETCH(QDate, date);
        QFETCH(QDate, result);
        QFETCH(QString, message);
        testsupport::Prompts prompts;
        // Queued twice because each of the two functions called below shows its own box.
        if (!message.isEmpty()) prompts.expect(message).expect(message);
        QCOMPARE(LibFun01::FitDateInYear(kFirst, kLast, date), result);
        QCOMPARE(LibFun01::FitDateInYear2(kFirst, kLast, date), result);
        QVERIFY(prompts.allConsumed());
        QCOMPARE(prompts.count(), message.isEmpty() ? 0 : 2);
        // Rows without a message show no box, so first() would have nothing to return.
        if (!message.isEmpty()) {
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Validation message"));
            // The mask keeps bits 4 to 6, so other flags set on the box do not affect the
            // comparison.
            QCOMPARE(prompts.shown().first().flags & 0x70, ui::mb::Information);
        }
    }

    void yearMembership_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("inYear");
        QTest::newRow("first day") << kFirst << true;
        QTest::newRow("last day") << kLast << true;
        QTest::newRow("a day before") << kFirst.addDays(-1) << false;
        QTest::newRow("a day after") << kLast.addDays(1) << false;
        QTest::newRow("no date") << QDate() << false;
    }
    void yearMembership() {
        QFETCH(QDate, date);
        QFETCH(bool, inYear);
        QCOMPARE(LibFun01::IsDateInYear(date), inYear);
        // Unlike the fitting functions, this gives the last day on either side of the year:
        // 31-03-2023 becomes 31-03-2024, and so does a null date.
        QCOMPARE(LibFun01::DateOrYearEnd(date), inYear ? date : kLast);
        testsupport::Prompts prompts;
        if (!inYear) prompts.expect(QStringLiteral("Date is out of financial year"));
        QCOMPARE(LibFun01::ChkDateInYear(date), inYear);
        QVERIFY(prompts.allConsumed());
        if (!inYear) QCOMPARE(prompts.shown().first().title, QStringLiteral("Validation Message"));
    }

    // The last document's date wins if it lies in the year, then today if it does, and otherwise
    // the end of the year nearer to today.
    void defaultDocumentDate_data() {
        QTest::addColumn<QDate>("lastDoc");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("result");
        QTest::newRow("unset, today inside") << QDate() << QDate(2023, 9, 15) << QDate(2023, 9, 15);
        QTest::newRow("last document inside") << QDate(2023, 6, 2) << QDate(2023, 9, 15) << QDate(2023, 6, 2);
        QTest::newRow("last document on the last day") << kLast << QDate(2023, 9, 15) << kLast;
        QTest::newRow("last document on the first day") << kFirst << QDate(2023, 9, 15) << kFirst;
        // 01-05-2022 is outside the year and today, 10-01-2025, is past its end, so the last day
        // results.
        QTest::newRow("earlier year, last document outside")
            << QDate(2022, 5, 1) << QDate(2025, 1, 10) << kLast;
        QTest::newRow("later year") << QDate() << QDate(2023, 1, 10) << kFirst;
        QTest::newRow("last document after the year")
            << kLast.addDays(1) << QDate(2023, 9, 15) << QDate(2023, 9, 15);
    }
    void defaultDocumentDate() {
        QFETCH(QDate, lastDoc);
        QFETCH(QDate, today);
        QFETCH(QDate, result);
        Globals::dtLastDocDate = lastDoc;
        testsupport::coreSwitches().fixToday(today);
        QCOMPARE(LibFun01::GetDefDocDate(), result);
    }

    void todayCanBeFixedAndReleased() {
        const auto answersTheClock = [] {
            const QDate before = QDate::currentDate(); // the day may turn meanwhile
            const QDate today = mdlDate::today();
            // If midnight falls after the first reading, before is one day behind today; the range
            // still holds where an equality test would fail.
            return today >= before && today <= QDate::currentDate();
        };
        testsupport::coreSwitches().fixToday(QDate(2001, 2, 3));
        QCOMPARE(mdlDate::today(), QDate(2001, 2, 3));
        testsupport::coreSwitches().releaseToday();
        QVERIFY(answersTheClock());
        // The program installs no switches, or ones that answer as it does.
        testsupport::coreSwitches().fixToday(QDate(2001, 2, 3));
        // The suite's own switches still hold 03-02-2001 here, so the clock can only answer if the
        // installed pointer decides.
        const core::TestSwitches programs;
        const core::TestSwitches* const installed[] = {nullptr, &programs};
        for (const core::TestSwitches* switches : installed) {
            core::installTestSwitches(switches);
            // The answer is kept until the suite's switches are back. A failing QVERIFY returns at
            // once and would otherwise leave the pointer to a local object installed.
            const bool clock = answersTheClock();
            core::installTestSwitches(&testsupport::coreSwitches());
            QVERIFY(clock);
        }
        QCOMPARE(mdlDate::dayKey(QDate(2024, 3, 9)), QStringLiteral("20240309"));
    }

    void dateFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("result");
        QTest::newRow("slashes") << "17/05/2024" << QDate(2024, 5, 17);
        // The day comes first: 5-6-2024 is 5 June, not 6 May.
        QTest::newRow("one-digit day") << "5-6-2024" << QDate(2024, 6, 5);
        QTest::newRow("month name") << "09-Feb-2024" << QDate(2024, 2, 9);
        // Empty text gives a null date, and no box is expected for it, unlike the refused texts
        // below.
        QTest::newRow("empty") << "" << QDate();
    }
    void dateFromText() {
        QFETCH(QString, text);
        QFETCH(QDate, result);
        QCOMPARE(QAUtil01::DateFromText(text), result);
    }

    void dateFromTextRefusesNonDates() {
        testsupport::Prompts prompts;
        // The expectations follow the order of the calls: the first is for the word, the second
        // for 31 February, which has the form of a date but is not in the calendar.
        prompts.expect(QStringLiteral("(Util-01/02) Type mismatch"));
        prompts.expect(QStringLiteral("(Util-01/02) "));
        QCOMPARE(QAUtil01::DateFromText(QStringLiteral("tomorrow")), QDate());
        QCOMPARE(QAUtil01::DateFromText(QStringLiteral("31/02/2024")), QDate());
        QVERIFY(prompts.allConsumed());
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Informative message"));
    }
};

QTEST_MAIN(TestDates)
#include "tst_dates.moc"
