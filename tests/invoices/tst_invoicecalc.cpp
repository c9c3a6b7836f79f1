// Line chain, footer and checks before save of the excise purchase invoice,
// worked by hand.

#include "invoices/InvoiceCalc.h"
#include "invoices/InvoiceChecks.h"

#include <QTest>

using namespace invoices::excise;
using docservices::Tone;

namespace {

// The parsed result is dereferenced with no check, so a literal handed in here has to be a number
// that Currency::fromString can read.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Qty 10, Rate 50, Pack 1 %, Ex 14 %, E.Cess 2 %, H.E.Cess 1 %, Tax 4 %,
// discount 2 % committed.
ExciseLine baseLine() {
    // Fields not set here, among them dutyTyped, balanceQty, nos and packId, keep their defaults.
    // Tests that depend on one of them set it themselves after the call.
    ExciseLine l;
    l.prdId = 1;
    l.qty = C("10");
    l.rate = C("50");
    l.packRate = C("1");
    l.exRate = C("14");
    l.ecessRate = C("2");
    l.hecessRate = C("1");
    l.taxRate = C("4");
    l.discRate = C("2");
    // The chain runs once the quantity and the rates are in, since it works the value fields out
    // from them. Without it figures() would show empty values beside filled rates.
    RunChain(l, 1, {});
    return l;
}

// "discRate discVal packRate packVal ass exRate duty ecessRate ecessVal
// hecessRate hecessVal taxRate taxVal amount"
QString figures(const ExciseLine& l) {
    // One string for the whole line lets a single comparison cover all fourteen figures, and a
    // failure prints them side by side. Two decimals are forced, so 2 and 2.00 read alike. The
    // order must stay that of the expected strings in chain_data.
    QStringList f;
    for (const Currency& c :
         {l.discRate, l.discVal, l.packRate, l.packVal, l.assValue, l.exRate, l.duty, l.ecessRate, l.ecessVal,
          l.hecessRate, l.hecessVal, l.taxRate, l.taxVal, l.amount})
        f << c.toString(2);
    return f.join(QLatin1Char(' '));
}

} // namespace

// Qt Test calls each private slot, and a slot named with _data fills the table that its namesake
// then runs through row by row. The tests work on plain line and input structs, so each one builds
// its own data and none depends on another having run first.
class TestInvoiceCalc : public QObject {
    Q_OBJECT

private slots:
    // A row is one cell edit: the column, the number typed in it, whether a typed duty is to be
    // kept, and the whole line expected afterwards. An empty "line" means the edit starts from
    // baseLine() as it is.
    void chain_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("keepDuty");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");
        // "qty rate packRate exRate" of the line instead of the base line's,
        // and "typed" when its duty stands as typed.
        QTest::addColumn<QString>("line");

        // 10 x 50 = 500, less 2 % = 10.00; packing 1 % of 490 = 4.90; assessable 494.90; duty 14 %
        // = 69.29; cesses 2 % and 1 % of that duty = 1.39 and 0.69; tax 4 % of 566.27 = 22.65;
        // amount 588.92. Each value is rounded to two places before the next step uses it.
        const QString base =
            QStringLiteral("2.00 10.00 1.00 4.90 494.90 14.00 69.29 2.00 1.39 1.00 0.69 4.00 22.65 588.92");
        // The base line already has a discount rate of 2, so committing 2 again must change
        // nothing: a commit and a plain RunChain have to agree.
        QTest::newRow("discount rate, the base line")
            << int(ColDiscRate) << "2" << false << true << base << QString();
        // 15 / 500 gives 3 %. Everything after the discount then follows: packing 1 % of 485 =
        // 4.85, assessable 489.85, duty 68.58, tax 4 % of 560.49 = 22.42.
        QTest::newRow("discount value works the rate back")
            << int(ColDiscVal) << "15" << false << true
            << "3.00 15.00 1.00 4.85 489.85 14.00 68.58 2.00 1.37 1.00 0.69 4.00 22.42 582.91" << QString();
        // Quantity runs the whole chain, so the amount stays the sum of its parts.
        QTest::newRow("quantity runs the chain")
            << int(ColQty) << "12" << false << true
            << "2.00 12.00 1.00 5.88 593.88 14.00 83.14 2.00 1.66 1.00 0.83 4.00 27.18 706.69" << QString();
        // 10 x 100 = 1000 doubles the discount to 20.00 and the assessable value to 989.80. The
        // duty is 138.57, not twice 69.29, because it is worked out afresh from the new assessable
        // value.
        QTest::newRow("rate runs the chain")
            << int(ColRate) << "100" << false << true
            << "2.00 20.00 1.00 9.80 989.80 14.00 138.57 2.00 2.77 1.00 1.39 4.00 45.30 1177.83" << QString();
        // The duty stays 69.29 while the assessable value rises to 593.88, so the rate shown, 14,
        // no longer yields it. Cesses rest on the kept duty, and tax takes both: 4 % of 665.25 =
        // 26.61.
        QTest::newRow("MType 3 keeps a typed duty through a quantity")
            << int(ColQty) << "12" << true << true
            << "2.00 12.00 1.00 5.88 593.88 14.00 69.29 2.00 1.39 1.00 0.69 4.00 26.61 691.86"
            << "10 50 1 14 typed";
        // A duty nobody typed is the duty of the rate the line shows.
        QTest::newRow("MType 3: a duty never typed follows the quantity")
            << int(ColQty) << "12" << true << true
            << "2.00 12.00 1.00 5.88 593.88 14.00 83.14 2.00 1.66 1.00 0.83 4.00 27.18 706.69" << QString();
        // Typing the rate overrides the earlier typed duty even with keepDuty set: 10 % of 494.90
        // = 49.49. Otherwise the new rate would stand beside a duty of 69.29.
        QTest::newRow("MType 3: a rate typed over a typed duty gives its duty")
            << int(ColExRate) << "10" << true << true
            << "2.00 10.00 1.00 4.90 494.90 10.00 49.49 2.00 0.99 1.00 0.49 4.00 21.83 567.70"
            << "10 50 1 14 typed";
        // With keepDuty the rate stays 14 although 50 / 494.90 is about 10.10 %. The later steps
        // still follow the typed figure: cesses 1.00 and 0.50, tax 4 % of 546.40 = 21.86.
        QTest::newRow("MType 3: typed duty stands, rate not worked back")
            << int(ColDuty) << "50" << true << true
            << "2.00 10.00 1.00 4.90 494.90 14.00 50.00 2.00 1.00 1.00 0.50 4.00 21.86 568.26" << QString();
        // The same kind of edit without keepDuty: 49.49 / 494.90 = 10 %. The result equals that of
        // typing the rate 10, so both ways into the duty meet in one line.
        QTest::newRow("typed duty works the rate back")
            << int(ColDuty) << "49.49" << false << true
            << "2.00 10.00 1.00 4.90 494.90 10.00 49.49 2.00 0.99 1.00 0.49 4.00 21.83 567.70" << QString();
        // Packing is a share of the value after discount: 9.80 / 490 = 2 %. Over the full 500 it
        // would have come out as 1.96 %.
        QTest::newRow("packing value works its rate back")
            << int(ColPackVal) << "9.8" << false << true
            << "2.00 10.00 2.00 9.80 499.80 14.00 69.97 2.00 1.40 1.00 0.70 4.00 22.87 594.74" << QString();
        // The base for the tax is assessable value, duty and both cesses, 566.27 together. 28.31
        // over that is 4.9994 %, shown as 5.00, and the typed 28.31 stays as the value.
        QTest::newRow("tax value works its rate back")
            << int(ColTaxVal) << "28.31" << false << true
            << "2.00 10.00 1.00 4.90 494.90 14.00 69.29 2.00 1.39 1.00 0.69 5.00 28.31 594.58" << QString();
        // Both cesses are worked back over the line's duty, not its assessable value.
        QTest::newRow("E.Cess value works its rate back")
            << int(ColECessVal) << "2.77" << false << true
            << "2.00 10.00 1.00 4.90 494.90 14.00 69.29 4.00 2.77 1.00 0.69 4.00 22.71 590.36" << QString();
        // 1.39 / 69.29 is 2.006 %, rounded to 2.01, so a rate worked back need not be a round one.
        // The tax then moves with the larger cess: 4 % of 566.97 = 22.68.
        QTest::newRow("H.E.Cess value works its rate back")
            << int(ColHECessVal) << "1.39" << false << true
            << "2.00 10.00 1.00 4.90 494.90 14.00 69.29 2.00 1.39 2.01 1.39 4.00 22.68 589.65" << QString();
        // CommitNumber takes a number, so the emptied cell is passed on as 0. Unlike quantity and
        // rate, a discount of zero is accepted, and the later steps then start from the full 500:
        // packing 5.00, assessable 505.00.
        QTest::newRow("an emptied discount rate is zero")
            << int(ColDiscRate) << "0" << false << true
            << "0.00 0.00 1.00 5.00 505.00 14.00 70.70 2.00 1.41 1.00 0.71 4.00 23.11 600.93" << QString();
        // Quantity x rate 249.975 enters the chain unrounded: DV 62.49 (not
        // 62.50 of 249.98), AV 187.485 rounded once to 187.49.
        QTest::newRow("four-place quantity x rate taken exactly")
            << int(ColDiscRate) << "25" << false << true
            << "25.00 62.49 0.00 0.00 187.49 12.50 23.44 2.00 0.47 1.00 0.23 4.00 8.47 220.10"
            << "2.5 99.99 0 12.5";
        // 2.5 x 45.55 = 113.875: packing 12.5 % of it is 14.23 (14.24 of
        // 113.88), AV 128.105 rounded once to 128.11.
        QTest::newRow("packing on the unrounded quantity x rate")
            << int(ColDiscRate) << "0" << false << true
            << "0.00 0.00 12.50 14.23 128.11 0.00 0.00 2.00 0.00 1.00 0.00 4.00 5.12 133.23"
            << "2.5 45.55 12.5 0";
        // Rows that are refused expect the base figures, which proves that a refused number leaves
        // no half-updated line behind.
        QTest::newRow("zero quantity refused") << int(ColQty) << "0" << false << false << base << QString();
        QTest::newRow("zero rate refused") << int(ColRate) << "0" << false << false << base << QString();
        QTest::newRow("negative tax rate refused")
            << int(ColTaxRate) << "-1" << false << false << base << QString();
        // The sign is checked on a value cell as well as on a rate cell, so no negative rate can
        // be worked back from it.
        QTest::newRow("negative tax value refused")
            << int(ColTaxVal) << "-1" << false << false << base << QString();
        QTest::newRow("negative discount refused")
            << int(ColDiscRate) << "-2" << false << false << base << QString();
    }
    void chain() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, keepDuty);
        QFETCH(bool, accepted);
        QFETCH(QString, expected);
        QFETCH(QString, line);
        // The discount, cess and tax rates of the base line remain in force even when the "line"
        // column replaces the other four inputs.
        ExciseLine l = baseLine();
        if (!line.isEmpty()) {
            // The first four words are read by index and must be there. The fifth is optional:
            // QStringList::value gives an empty string past the end, which simply leaves dutyTyped
            // false.
            const QStringList f = line.split(u' ');
            l.qty = *Currency::fromString(f[0]);
            l.rate = *Currency::fromString(f[1]);
            l.packRate = *Currency::fromString(f[2]);
            l.exRate = *Currency::fromString(f[3]);
            // The chain runs before dutyTyped is set, so the duty is first worked out from the
            // rate and only then marked as typed. For "10 50 1 14 typed" that gives a typed duty
            // of 69.29 to start from.
            RunChain(l, 1, {});
            l.dutyTyped = f.value(4) == QLatin1String("typed");
        }
        // The first flag is the row's keepDuty; the second, which makes the balance quantity a
        // limit, is off here and has its own test in balanceOfLinkedLine.
        const CellResult r = CommitNumber(l, col, *Currency::fromString(typed), {keepDuty, false});
        QCOMPARE(r.accepted, accepted);
        // This holds for the refused rows as well: a zero or negative number is turned down
        // without a text, unlike a quantity above the balance.
        QVERIFY(r.message.isEmpty());
        QCOMPARE(figures(l), expected);
        // The amount must be the exact sum of the rounded parts, with no rounding of its own.
        // Refused rows meet this too, since their line is still the base line.
        QCOMPARE(l.amount, l.assValue + l.duty + l.ecessVal + l.hecessVal + l.taxVal);
    }

    // With no duty there is nothing to divide the typed cess by, so no rate can be worked back.
    // The typed value must still stand and the old rate must stay, without a division by zero.
    void cessValueWithoutDuty() {
        ExciseLine l = baseLine();
        l.exRate = C("0");
        RunChain(l, 4, {});
        QVERIFY(CommitNumber(l, ColECessVal, C("3"), {}).accepted);
        QCOMPARE(l.ecessRate, C("2"));
        QCOMPARE(l.ecessVal, C("3"));
        // (494.90 + 0 + 3 + 0) x 4 % = 19.92
        QCOMPARE(l.taxVal, C("19.92"));
        QCOMPARE(l.amount, C("517.82"));
    }

    void balanceOfLinkedLine() {
        ExciseLine l = baseLine();
        // The limit includes the balance itself: 12 against 10 is refused with a message and
        // leaves the quantity at 10, while 10 against 10 passes. The last commit passes 12
        // although balanceQty is still set, because the flag is off.
        l.balanceQty = C("10");
        const CellResult r = CommitNumber(l, ColQty, C("12"), {false, true});
        QVERIFY(!r.accepted);
        QCOMPARE(r.message, QStringLiteral("Quantity can not more than balance quantity."));
        QCOMPARE(l.qty, C("10"));
        QVERIFY(CommitNumber(l, ColQty, C("10"), {false, true}).accepted);
        // Not linked: no cap.
        QVERIFY(CommitNumber(l, ColQty, C("12"), {}).accepted);
    }

    // Every row is measured against the link rate of 50 that lineLeft() puts on the line, so 48 is
    // a changed rate and 50 an unchanged one.
    void lineLeft_data() {
        QTest::addColumn<qint32>("prd");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("message");
        QTest::newRow("no amount") << 1 << "0"
                                   << "50"
                                   << "" << false << "Amount should not be less than or zero.";
        // A line without a product passes even with a zero amount and a rate other than the link
        // rate, so a blank last row does not hold the user up.
        QTest::newRow("empty row") << 0 << "0"
                                   << "0"
                                   << "" << true << "";
        // Three things together call for a remark: a linked line, a rate other than the link rate,
        // and an empty remark. Each of the next three rows takes one of them away and must pass.
        QTest::newRow("linked rate changed, no remark") << 1 << "96"
                                                        << "48"
                                                        << "" << true << "Please enter the remark.";
        QTest::newRow("linked rate changed, remark") << 1 << "96"
                                                     << "48"
                                                     << "rate cut" << true << "";
        QTest::newRow("typed line, rate changed") << 1 << "96"
                                                  << "48"
                                                  << "" << false << "";
        QTest::newRow("linked rate kept") << 1 << "100"
                                          << "50"
                                          << "" << true << "";
    }
    void lineLeft() {
        QFETCH(qint32, prd);
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, remark);
        QFETCH(bool, linked);
        QFETCH(QString, message);
        // Only the fields the check needs are filled, and the amount is set directly without
        // running the chain. That is why 96 and 48 can stand here with no quantity.
        ExciseLine l;
        l.prdId = prd;
        l.amount = *Currency::fromString(amount);
        l.rate = *Currency::fromString(rate);
        l.linkRate = C("50");
        l.remark = remark;
        const CellResult r = CheckLine(l, linked);
        // Acceptance and an empty message go together in CheckLine, so a row states only the
        // message. CommitNumber differs, as it can refuse silently.
        QCOMPARE(r.accepted, message.isEmpty());
        QCOMPARE(r.message, message);
    }

    void dutyRateBox() {
        // Both lines have no discount, packing, cess or tax, so the assessable values are simply
        // 100 and 200 and the duty is the one addition to each amount.
        QList<ExciseLine> lines(2);
        lines[0].qty = C("1");
        lines[0].rate = C("100");
        lines[1].qty = C("2");
        lines[1].rate = C("100");
        for (ExciseLine& l : lines)
            RunChain(l, 1, {});
        // The lines are changed in place. At 10 % the duties become 10 and 20, each from its own
        // assessable value.
        ApplyDutyRate(lines, C("10"));
        QCOMPARE(lines[0].exRate, C("10"));
        QCOMPARE(lines[0].duty, C("10"));
        QCOMPARE(lines[1].duty, C("20"));
        // The amounts follow the duty, so the total agrees with its parts.
        const Totals t = CalcTotals(lines, {});
        QCOMPARE(t.duty, C("30"));
        // 110 + 220. If only the duty fields had been rewritten, the amounts would still be 100
        // and 200 and the gross would stay at 300.
        QCOMPARE(t.gross, C("330"));
        QCOMPARE(t.net, C("330"));
    }

    // "edited" holds raw EditedField numbers, cast in footer(). It decides which half of a rate
    // and value pair is the input and which is worked out, so the same inputs can give different
    // totals under another number.
    void footer_data() {
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("inputs");   // addRate addVal lessRate lessVal ins
        QTest::addColumn<QString>("expected"); // gross addRate addVal lessRate lessVal round net

        // Two lines, amounts 58.92 and 41.30.
        QTest::newRow("add rate") << 14 << "2 0 1 0 5"
                                  << "100.22 2.00 2.00 1.00 1.02 -0.20 106.00";
        // 5 / 100.22 = 4.99 %, and the typed 5.00 is kept rather than worked out again. The
        // deduction rests on 105.22, giving 1.05, and 104.17 rounds to 104.00.
        QTest::newRow("add value works its rate back") << 15 << "0 5 1 0 0"
                                                       << "100.22 4.99 5.00 1.00 1.05 -0.17 104.00";
        // 10 / 100.22 = 9.98 %. The value is entered as a positive figure and subtracted: 90.22
        // rounds to 90.00.
        QTest::newRow("less value is deducted") << 17 << "0 0 0 10 0"
                                                << "100.22 0.00 0.00 9.98 10.00 -0.22 90.00";
        // 100.22 - 150.90 = -50.68 rounds half up to -51.00.
        QTest::newRow("less value beyond the gross: negative net")
            << 17 << "0 0 0 150.90 0"
            << "100.22 0.00 0.00 150.57 150.90 -0.32 -51.00";
        // With -1 neither half is recalculated, so the rate of 2 stays beside a value of 7 that it
        // would not produce. The net uses the values: 100.22 + 7 - 3 = 104.22.
        QTest::newRow("lines changed: charges keep their figures")
            << -1 << "2 7 1 3 0"
            << "100.22 2.00 7.00 1.00 3.00 -0.22 104.00";
    }
    void footer() {
        QFETCH(int, edited);
        QFETCH(QString, inputs);
        QFETCH(QString, expected);
        // CalcTotals takes the gross from the stored line amounts, so the chain need not run and
        // the other line fields can stay empty.
        QList<ExciseLine> lines(2);
        lines[0].amount = C("58.92");
        lines[1].amount = C("41.30");
        const QStringList in = inputs.split(QLatin1Char(' '));
        FooterInput f;
        f.edited = EditedField(edited);
        f.addOthRate = *Currency::fromString(in[0]);
        f.addOthVal = *Currency::fromString(in[1]);
        f.lessOthRate = *Currency::fromString(in[2]);
        f.lessOthVal = *Currency::fromString(in[3]);
        f.transIns = *Currency::fromString(in[4]);
        const Totals t = CalcTotals(lines, f);
        QStringList got;
        // The order here has to match that of the "expected" column, gross first and net last.
        for (const Currency& c :
             {t.gross, t.addOthRate, t.addOthVal, t.lessOthRate, t.lessOthVal, t.round, t.net})
            got << c.toString(2);
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
    }

    // "round" is what must be added to the net to reach the rounded figure, so it is negative when
    // rounding goes down. -2.30 goes to -2.00, the nearer rupee, with +0.30.
    void rounding_data() {
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("round");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("half goes up") << "234.50"
                                      << "0.50"
                                      << "235.00";
        QTest::newRow("below half goes down") << "234.49"
                                              << "-0.49"
                                              << "234.00";
        QTest::newRow("whole") << "234"
                               << "0.00"
                               << "234.00";
        QTest::newRow("negative") << "-2.30"
                                  << "0.30"
                                  << "-2.00";
    }
    void rounding() {
        QFETCH(QString, net);
        QFETCH(QString, round);
        QFETCH(QString, rounded);
        // Both figures come from one call, so the adjustment and the rounded net agree: 234.49 -
        // 0.49 = 234.00.
        const Rounded r = RoundToRupee(*Currency::fromString(net));
        QCOMPARE(r.round.toString(2), round);
        QCOMPARE(r.net.toString(2), rounded);
    }

    // A stored line takes the figures its cells show: the footer of a shown
    // bill is worked out on them.
    void shownLine() {
        ExciseLine stored = baseLine();
        // Each figure has more places than its cell shows, or sits on a half: 10.005 becomes
        // 10.01, 1.2345 becomes 1.23 and 99.995 becomes 100.00.
        stored.qty = C("2.125");
        stored.rate = C("10.005");
        stored.duty = C("1.2345");
        stored.amount = C("99.995");
        // The state "2" comes back as "0", while "1", tried at the end, is kept. Both are needed
        // to show that the field is not just cleared.
        stored.exciseSt = QStringLiteral("2");
        stored.lnkNew1Id = 7;
        stored.lnkNew2Id = 8;
        stored.balanceQty = C("3");
        const ExciseLine l = ShownLine(stored, 5);
        QCOMPARE(l.srNo, 5);
        QCOMPARE(l.qty, C("2.125")); // quantities in full
        QCOMPARE(l.rate, C("10.01"));
        QCOMPARE(l.duty, C("1.23"));
        QCOMPARE(l.amount, C("100"));
        // The link rate is set to the rounded rate, not to the stored 10.005. The two are then
        // equal on a line just shown, so CheckLine sees no changed rate.
        QCOMPARE(l.linkRate, C("10.01"));
        QCOMPARE(l.exciseSt, QStringLiteral("0"));
        // Both link keys and the balance are dropped, so a shown line carries no limit left over
        // from the document it once came from.
        QCOMPARE(l.lnkNew1Id, 0);
        QCOMPARE(l.lnkNew2Id, 0);
        QCOMPARE(l.balanceQty, Currency());
        stored.exciseSt = QStringLiteral("1");
        QCOMPARE(ShownLine(stored, 1).exciseSt, QStringLiteral("1"));
    }

    void summaryLabels() {
        // Two equal lines make every total twice a figure of the base line, and each total can be
        // checked against that.
        QList<ExciseLine> lines{baseLine(), baseLine()};
        const Totals t = CalcTotals(lines, {});
        // This total is quantity x rate before the discount, 2 x 500, and not the sum of the
        // lines' amount fields, which is the gross.
        QCOMPARE(t.amount, C("1000"));
        QCOMPARE(t.discount, C("20"));
        QCOMPARE(t.packing, C("9.80"));
        // The duty is the sum of the rounded line duties, 2 x 69.29. Worked on the joint
        // assessable value of 989.80 it would be 138.57 and would not agree with the lines.
        QCOMPARE(t.duty, C("138.58"));
        QCOMPARE(t.ecess, C("2.78"));
        QCOMPARE(t.hecess, C("1.38"));
        QCOMPARE(t.tax, C("45.30"));
        QCOMPARE(t.gross, C("1177.84"));
        QCOMPARE(t.net, C("1178"));
        QCOMPARE(t.round, C("0.16"));
    }

    // "change" lists the words that spoil a good input, "number" is the check expected to fail
    // with 0 for none, "focus" is the control to go to, and "line" is a zero-based line index, or
    // -1 when the fault is not on a line.
    void checks_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("line");
        QTest::addColumn<Tone>("tone"); // the icon the box is shown with

        QTest::newRow("all good") << "" << 0 << "" << -1 << Tone::Plain;
        QTest::newRow("no party") << "party" << 1 << "TxtParty" << -1 << Tone::Information;
        QTest::newRow("no number") << "docno" << 2 << "TxtDocNo" << -1 << Tone::Information;
        // The DC No here is two blanks and still counts as empty, while the job name in the next
        // row is a single blank and is accepted. The two boxes are deliberately held to different
        // rules.
        QTest::newRow("strict: DC No blank") << "strict grn" << 3 << "TxtGRNNo" << -1 << Tone::Information;
        QTest::newRow("strict: job name of blanks passes, color empty fails")
            << "strict jw color" << 6 << "TxtColor" << -1 << Tone::Information;
        QTest::newRow("strict: no duty rate")
            << "strict duty" << 10 << "txtDutyRate" << -1 << Tone::Information;
        QTest::newRow("strict: second line without packing nos")
            << "strict nos2" << 14 << "Fg" << 1 << Tone::Information;
        // The same gaps that fail in the strict rows pass together here, which shows that these
        // checks depend on the strict flag alone.
        QTest::newRow("not strict: despatch boxes not asked")
            << "grn nos2 duty" << 0 << "" << -1 << Tone::Plain;
        QTest::newRow("no line") << "nolines" << 13 << "Fg" << -1 << Tone::Information;
        QTest::newRow("line without amount") << "amount2" << 17 << "Fg" << 1 << Tone::Information;
        QTest::newRow("net zero") << "net" << 19 << "Fg" << -1 << Tone::Information;
        QTest::newRow("due date before invoice date")
            << "due" << 20 << "DTPDueDate" << -1 << Tone::Information;
        // The tone is Plain although the check fails, so a caller must go by ok or number and not
        // by the tone.
        QTest::newRow("received before the bill date") << "billdate" << 21 << "DTPDate" << -1 << Tone::Plain;
        QTest::newRow("bill number used") << "billused" << 22 << "TxtBillNo" << -1 << Tone::Warning;
        QTest::newRow("no purchase account") << "puract" << 23 << "cmbPurAct" << -1 << Tone::Information;
        QTest::newRow("no bill type") << "billtype" << 24 << "cmbBillType" << -1 << Tone::Information;
    }
    void checks() {
        QFETCH(QString, change);
        QFETCH(int, number);
        QFETCH(QString, focus);
        QFETCH(int, line);
        QFETCH(Tone, tone);
        const QStringList ch = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);

        // Everything is filled so that the strict checks pass too. Each word then breaks one
        // thing, and the failing number can be put down to that change.
        CheckInput in;
        in.actId = 5;
        in.docNo = QStringLiteral("7");
        in.grnNo = QStringLiteral("G1");
        in.orderNo = QStringLiteral("PO/1");
        in.jobName = QStringLiteral("JOB");
        in.color = QStringLiteral("RED");
        in.lrNo = QStringLiteral("LR1");
        in.chapterHead = QStringLiteral("84");
        in.vehicleNo = QStringLiteral("MH12");
        in.dutyRate = C("14");
        in.exGoodId = 1;
        in.remark = QStringLiteral("ok");
        in.lines = {baseLine(), baseLine()};
        // baseLine() leaves both fields unset, and a strict check fails on a line without packing
        // nos.
        for (ExciseLine& l : in.lines) {
            l.nos = C("1");
            l.packId = 1;
        }
        // The totals are plain inputs here, not worked out from the lines: 2 x 588.92 = 1177.84,
        // rounded to 1178. Changing a line's amount below therefore leaves them as they are.
        in.gross = C("1177.84");
        in.net = C("1178");
        // The three dates are equal, so the undisturbed input also shows that a due date or bill
        // date on the invoice date itself is allowed.
        in.docDate = QDate(2026, 5, 5);
        in.dueDate = QDate(2026, 5, 5);
        in.billDate = QDate(2026, 5, 5);
        in.billNo = QStringLiteral("B-1");
        in.purActId = 3;
        in.billType = bills::BillType::Input;
        QString usedIn;

        // QStringList::contains compares whole words, so "due" is not found in "duty" nor "net"
        // inside a longer word.
        if (ch.contains(QLatin1String("strict"))) in.strict = true;
        if (ch.contains(QLatin1String("party"))) in.actId = 0;
        if (ch.contains(QLatin1String("docno"))) in.docNo.clear();
        if (ch.contains(QLatin1String("grn"))) in.grnNo = QStringLiteral("  ");
        if (ch.contains(QLatin1String("jw"))) in.jobName = QStringLiteral(" ");
        if (ch.contains(QLatin1String("color"))) in.color.clear();
        if (ch.contains(QLatin1String("duty"))) in.dutyRate = {};
        if (ch.contains(QLatin1String("nos2"))) in.lines[1].nos = {};
        // This empties the list, and the next statement indexes its second line, so a row must not
        // combine "nolines" with "amount2".
        if (ch.contains(QLatin1String("nolines"))) in.lines.clear();
        if (ch.contains(QLatin1String("amount2"))) in.lines[1].amount = {};
        if (ch.contains(QLatin1String("net"))) in.net = {};
        if (ch.contains(QLatin1String("due"))) in.dueDate = QDate(2026, 5, 4);
        if (ch.contains(QLatin1String("billdate"))) in.billDate = QDate(2026, 5, 6);
        if (ch.contains(QLatin1String("billused"))) usedIn = QStringLiteral("PI/3");
        if (ch.contains(QLatin1String("puract"))) in.purActId = 0;
        if (ch.contains(QLatin1String("billtype"))) in.billType = bills::BillType::None;

        qint32 askedParty = 0;
        // The lookup of an earlier bill is handed in as a function, so no database is needed. An
        // empty answer means the number is free; the party it was asked for is kept for the check
        // below.
        const CheckFailure f = ChkBeforeSave(in, [&](qint32 act, const QString&) {
            askedParty = act;
            return usedIn;
        });
        QCOMPARE(f.ok, number == 0);
        QCOMPARE(f.number, number);
        QCOMPARE(f.focus, focus);
        QCOMPARE(f.line, line);
        QCOMPARE(f.tone, tone);
        // The row for the used bill number also checks that the lookup was asked for the invoice's
        // own party and that the document it returned is named in the message.
        if (number == 22) {
            QCOMPARE(askedParty, 5);
            QCOMPARE(f.message, QStringLiteral("Bill No. B-1 has already entered in purchase Doc No. PI/3"));
        }
    }

    // The header a bill-family source gives, by its kind word.
    void headerFromBill_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("billThere");
        QTest::addColumn<QString>("grn"); // "-": the GRN is left alone
        QTest::addColumn<QString>("dc");  // "-": nothing from the bill
        QTest::addColumn<QString>("vehicle");
        // A sale puts the bill's DC number in the GRN box and its LR number in the DC box. The
        // kinds below take the GRN from the offered document instead.
        QTest::newRow("sale") << QStringLiteral("SALE") << true << QStringLiteral("DC-9")
                              << QStringLiteral("LR-3") << QStringLiteral("MH12");
        QTest::newRow("challan") << QStringLiteral("DLCH") << true << QStringLiteral("CH/7")
                                 << QStringLiteral("LR-3") << QStringLiteral("MH12");
        // The word is in lower case with a trailing blank and must still be recognised. A challan
        // gets its GRN from the offer, so that part survives without a bill.
        QTest::newRow("challan without its bill")
            << QStringLiteral("dlch ") << false << QStringLiteral("CH/7") << QStringLiteral("-") << QString();
        QTest::newRow("receipt") << QStringLiteral("MRNS") << true << QStringLiteral("CH/7")
                                 << QStringLiteral("DC-9") << QStringLiteral("MH12");
        QTest::newRow("purchase return") << QStringLiteral("PRRT") << true << QStringLiteral("CH/7")
                                         << QStringLiteral("DC-9") << QStringLiteral("MH12");
        // A sale's GRN comes from the bill, so without the bill neither part can be filled, unlike
        // the challan above.
        QTest::newRow("sale without its bill")
            << QStringLiteral("SALE") << false << QStringLiteral("-") << QStringLiteral("-") << QString();
        QTest::newRow("other word") << QStringLiteral("QUOT") << true << QStringLiteral("-")
                                    << QStringLiteral("-") << QString();
    }
    void headerFromBill() {
        QFETCH(QString, word);
        QFETCH(bool, billThere);
        QFETCH(QString, grn);
        QFETCH(QString, dc);
        QFETCH(QString, vehicle);
        // The blanks around the prefix and number are there on purpose. The comparison below
        // strips blanks from the result, so it checks the characters and leaves the spacing open.
        const SourceOffer offer{QStringLiteral(" CH/ "), QStringLiteral("7 "), QDate(2026, 4, 2)};
        SourceBill bill;
        bill.dcNo = QStringLiteral("DC-9");
        bill.dcDate = QDate(2026, 4, 1);
        bill.poNo = QStringLiteral("PO/4");
        bill.poDate = QDate(2026, 3, 20);
        bill.lrNo = QStringLiteral("LR-3");
        bill.lrDate = QDate(2026, 4, 3);
        bill.vehNo = QStringLiteral("MH12");
        bill.idMark1 = QStringLiteral("Job");
        bill.idMark2 = QStringLiteral("Red");
        // A missing bill is passed as a null pointer, which CopyFromBill has to accept for every
        // kind word.
        const HeaderCopy c = CopyFromBill(word, offer, billThere ? &bill : nullptr);
        QCOMPARE(c.grn, grn != QLatin1String("-"));
        if (c.grn) {
            QCOMPARE(QString(c.grnNo).remove(QLatin1Char(' ')), grn);
            // The date must come from the same document as the number: DC-9 brings 1 April from
            // the bill, CH/7 brings 2 April from the offer.
            QCOMPARE(c.grnDate, grn == QLatin1String("DC-9") ? bill.dcDate : offer.docDate);
        }
        QCOMPARE(c.fromBill, dc != QLatin1String("-"));
        if (c.fromBill) {
            QCOMPARE(c.lrNo, dc);
            // The same pairing for the second box: DC-9 goes with the DC date, LR-3 with the LR
            // date of 3 April.
            QCOMPARE(c.lrDate, dc == QLatin1String("DC-9") ? bill.dcDate : bill.lrDate);
            QCOMPARE(c.orderNo, bill.poNo);
            QCOMPARE(c.orderDate, bill.poDate);
            QCOMPARE(c.vehicleNo, vehicle);
            QCOMPARE(c.jobName, bill.idMark1);
            QCOMPARE(c.color, bill.idMark2);
        }
    }
};

// This main creates a QCoreApplication only, so the code under test must stay free of widgets. The
// moc file is included below because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestInvoiceCalc)
#include "tst_invoicecalc.moc"
