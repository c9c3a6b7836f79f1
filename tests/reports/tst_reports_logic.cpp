// The report frame's plain computations: the date literal, the run checks,
// the formula texts, the output file check, and the figures of a printed
// order (line amounts, the charge chain, the charge list).

#include "ReadOnlyFolder.h"
#include "core/Currency.h"
#include "reports/PrintFigures.h"
#include "reports/RptCalc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace reports;

namespace {
// The text must parse as a number: the result of fromString is dereferenced with no test, so a
// mistyped figure in a test row is undefined behaviour rather than a failed comparison.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// A stored order line: quantity (-1 for "Open"), rate, discount, sales tax and its percent.
OrderLineInput line(qint64 id, const QString& name, const QString& remark, const Currency& qty,
                    const Currency& rate, const Currency& disc = {}, const Currency& stax = {},
                    const Currency& staxRate = {}) {
    // Duty, cess, packing and tax kind are not parameters here and keep the defaults of
    // OrderLineInput; the tests that need them set them on the returned line.
    OrderLineInput l;
    l.spOrdDetId = id;
    l.productName = name;
    l.remark = remark;
    l.qty = qty;
    l.rate = rate;
    l.disc1Val = disc;
    l.staxVal = stax;
    l.staxRate = staxRate;
    return l;
}
// The accounting year that the date tests share. Both bounds belong to it: a From on 1 April and a
// To on 31 March pass the run checks.
const QDate kYearFrom(2026, 4, 1), kYearTo(2027, 3, 31);
} // namespace

// Lets the two enums travel through the QVariant-based columns of addColumn and QFETCH. The macro
// has to stand outside any namespace. PhoneForm is not declared here, so its test carries it as an
// int.
Q_DECLARE_METATYPE(reports::RunForm)
Q_DECLARE_METATYPE(reports::RunFault)

class TestReportsLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row. The column names here must match the QFETCH names there exactly.
    void dateLiteral_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("literal");
        // A number below 10 gets a zero and no blank after the comma, as in ",04"; from 10 on it
        // gets a blank and no zero, as in ", 15". The comparison is exact, so a changed blank
        // fails the row.
        QTest::newRow("month and day below 10") << QDate(2003, 4, 1) << QStringLiteral("date( 2003,04,01)");
        QTest::newRow("month and day from 10")
            << QDate(2003, 10, 15) << QStringLiteral("date( 2003, 10, 15)");
        // This row and the next mix the two cases, which shows that month and day are padded
        // independently of each other.
        QTest::newRow("day 9 of month 12") << QDate(2026, 12, 9) << QStringLiteral("date( 2026, 12,09)");
        QTest::newRow("day 10 of month 9") << QDate(2026, 9, 10) << QStringLiteral("date( 2026,09, 10)");
        QTest::newRow("last day of the year") << QDate(2027, 3, 31) << QStringLiteral("date( 2027,03, 31)");
        QTest::newRow("leap day") << QDate(2028, 2, 29) << QStringLiteral("date( 2028,02, 29)");
    }
    void dateLiteral() {
        QFETCH(QDate, date);
        QFETCH(QString, literal);
        QCOMPARE(GetCrDate(date), literal);
    }

    void runChecks_data() {
        QTest::addColumn<RunForm>("form");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("id");
        QTest::addColumn<RunFault>("fault");
        // in1 and in2 lie inside the year and in order, so passing them swapped breaks the order
        // and nothing else. before and after miss the year by a single day, which pins its bounds
        // exactly.
        const QDate in1(2026, 5, 1), in2(2026, 6, 30);
        const QDate before(2026, 3, 31), after(2027, 4, 1);
        // Form A, in its order: the first failing test decides.
        QTest::newRow("A inside") << RunForm::A << in1 << in2 << false << 0 << RunFault::None;
        QTest::newRow("A one-day range") << RunForm::A << in1 << in1 << false << 0 << RunFault::None;
        QTest::newRow("A whole year") << RunForm::A << kYearFrom << kYearTo << false << 0 << RunFault::None;
        QTest::newRow("A from before the year")
            << RunForm::A << before << in2 << false << 0 << RunFault::FromOutOfYear;
        // To lies outside the year as well, so the expected fault also proves that From is tested
        // before To.
        QTest::newRow("A from after the year")
            << RunForm::A << after << after << false << 0 << RunFault::FromOutOfYear;
        QTest::newRow("A to after the year")
            << RunForm::A << in1 << after << false << 0 << RunFault::ToAfterYear;
        // From is later than To here too. ToBeforeYear must win, so the year tests come before the
        // order test.
        QTest::newRow("A to before the year")
            << RunForm::A << in1 << before << false << 0 << RunFault::ToBeforeYear;
        QTest::newRow("A from after to") << RunForm::A << in2 << in1 << false << 0 << RunFault::FromAfterTo;
        QTest::newRow("A selected, nothing accepted")
            << RunForm::A << in1 << in2 << true << 0 << RunFault::NothingChosen;
        QTest::newRow("A selected and accepted") << RunForm::A << in1 << in2 << true << 31 << RunFault::None;
        // Two faults at once: swapped dates and no accepted choice. The date fault is the one
        // reported.
        QTest::newRow("A dates before the chooser")
            << RunForm::A << in2 << in1 << true << 0 << RunFault::FromAfterTo;
        // Form B: each date in the year, then tests 4 and 5.
        QTest::newRow("B inside") << RunForm::B << in1 << in2 << false << 0 << RunFault::None;
        // Form B has a single fault per date for both sides of the year, where form A tells a To
        // before the year from a To after it.
        QTest::newRow("B from outside")
            << RunForm::B << before << in2 << false << 0 << RunFault::FromNotInYear;
        // in1 is also later than this To, so the row proves that form B too tests the year before
        // the order.
        QTest::newRow("B to before the year")
            << RunForm::B << in1 << before << false << 0 << RunFault::ToNotInYear;
        QTest::newRow("B to after the year")
            << RunForm::B << in1 << after << false << 0 << RunFault::ToNotInYear;
        QTest::newRow("B from after to") << RunForm::B << in2 << in1 << false << 0 << RunFault::FromAfterTo;
        QTest::newRow("B selected, nothing accepted")
            << RunForm::B << in1 << in2 << true << 0 << RunFault::NothingChosen;
        // Form C: the dates were fitted into the year before; only From after To is left.
        QTest::newRow("C inside") << RunForm::C << in1 << in2 << false << 0 << RunFault::None;
        QTest::newRow("C from after to") << RunForm::C << in2 << in1 << false << 0 << RunFault::FromAfterTo;
        // The same input gives NothingChosen in forms A and B.
        QTest::newRow("C has no chooser test") << RunForm::C << in1 << in2 << true << 0 << RunFault::None;
    }
    void runChecks() {
        QFETCH(RunForm, form);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, selected);
        QFETCH(int, id);
        QFETCH(RunFault, fault);
        // The first member says that the window has a chooser, the second that "selected" is on,
        // the third holds the accepted id. An id of 0 means that nothing was accepted, and it
        // counts as a fault only while selected is true.
        ChooserState chooser{true, selected, id};
        QCOMPARE(checkRun(form, {from, to, kYearFrom, kYearTo}, chooser), fault);
    }

    void chooserOnlyCountsInChooserWindows() {
        // A window without a chooser never fails test 5.
        QCOMPARE(checkRun(RunForm::A, {QDate(2026, 5, 1), QDate(2026, 5, 2), kYearFrom, kYearTo},
                          ChooserState{false, true, 0}),
                 RunFault::None);
    }

    void fittingAndDefaults() {
        // A date outside the year moves to the nearer bound, and one inside it stays as it is.
        QCOMPARE(fitInYear(QDate(2026, 3, 31), kYearFrom, kYearTo), kYearFrom);
        QCOMPARE(fitInYear(QDate(2027, 4, 1), kYearFrom, kYearTo), kYearTo);
        QCOMPARE(fitInYear(QDate(2026, 8, 15), kYearFrom, kYearTo), QDate(2026, 8, 15));
        QCOMPARE(defaultFromDate(kYearFrom), kYearFrom);
        // Today inside the year, on either bound, or outside it (an earlier year chosen).
        QCOMPARE(defaultToDate(QDate(2026, 9, 1), kYearFrom, kYearTo), QDate(2026, 9, 1));
        QCOMPARE(defaultToDate(kYearFrom, kYearFrom, kYearTo), kYearFrom);
        QCOMPARE(defaultToDate(kYearTo, kYearFrom, kYearTo), kYearTo);
        // Unlike fitInYear, the default To falls back to the last day of the year on both sides:
        // June 2025 lies before the year and still gives 31 March 2027, not 1 April 2026.
        QCOMPARE(defaultToDate(QDate(2027, 6, 1), kYearFrom, kYearTo), kYearTo);
        QCOMPARE(defaultToDate(QDate(2025, 6, 1), kYearFrom, kYearTo), kYearTo);
    }

    void companyFormulaTexts_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("phone");
        // The three forms differ in more than the value: A names the formula CompPhone1, B and C
        // name it CompPhone, and C has no blank after the equals sign and joins both numbers with
        // " / ".
        QTest::newRow("A") << int(PhoneForm::A) << QStringLiteral("CompPhone1= '0253-2381456'");
        QTest::newRow("B") << int(PhoneForm::B) << QStringLiteral("CompPhone= '0253-2381456'");
        QTest::newRow("C") << int(PhoneForm::C) << QStringLiteral("CompPhone='0253-2381456 / 98220 11223'");
        // An empty expected text means that no phone formula is in the list at all, not one with
        // an empty value.
        QTest::newRow("none") << int(PhoneForm::None) << QString();
    }
    void companyFormulaTexts() {
        QFETCH(int, form);
        QFETCH(QString, phone);
        Letterhead c;
        c.name = QStringLiteral("D'Souza's Engineering Works");
        c.add1 = QStringLiteral("Plot 7, MIDC");
        // An empty address line still yields its formula, with '' as the value, so the list keeps
        // its five company entries.
        c.add2 = QString();
        c.city = QStringLiteral("Nashik");
        c.pin = QStringLiteral("422010");
        c.phone = QStringLiteral("0253-2381456");
        c.phone2 = QStringLiteral("98220 11223");
        const QStringList f = companyFormulas(c, PhoneForm(form));
        QStringList expected{QStringLiteral("CompName= 'D'Souza's Engineering Works'"),
                             QStringLiteral("CompAdd1= 'Plot 7, MIDC'"), QStringLiteral("CompAdd2= ''"),
                             QStringLiteral("CompCity= 'Nashik'"), QStringLiteral("CompPin= '422010'")};
        if (!phone.isEmpty()) expected << phone;
        // Comparing whole lists checks the order and the number of the formulas along with their
        // texts.
        QCOMPARE(f, expected);
    }

    void chooserFormulas() {
        const QString base = QStringLiteral("{SPOrd.NewId} = 1");
        QCOMPARE(selectedFormula(base, ChooserKind::Party, 31),
                 base + QStringLiteral(" and {ActMst.ActId} = 31"));
        QCOMPARE(selectedFormula(base, ChooserKind::Product, 9),
                 base + QStringLiteral(" and {PrdMst.PrdId} = 9"));
        // With no chooser kind the id is ignored and the base formula comes back unchanged.
        QCOMPARE(selectedFormula(base, ChooserKind::None, 9), base);
    }

    void outputFile_data() {
        // An @ in the typed text stands for the temporary folder, whose path is known only at run
        // time; outputFile() puts it in before the call.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");    // expected, relative to the test folder; empty when refused
        QTest::addColumn<QString>("message"); // part of the refusal
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("Please enter correct file name.");
        QTest::newRow("blanks") << QStringLiteral("   ") << QString()
                                << QStringLiteral("Please enter correct file name.");
        QTest::newRow("bare name gets .pdf")
            << QStringLiteral("po1") << QStringLiteral("docs/po1.pdf") << QString();
        // The suffix is recognised whatever its case and kept as typed, so po1.PDF does not become
        // po1.PDF.pdf.
        QTest::newRow("bare name with .pdf")
            << QStringLiteral("po1.PDF") << QStringLiteral("docs/po1.PDF") << QString();
        QTest::newRow("other suffix kept, .pdf added")
            << QStringLiteral("po1.txt") << QStringLiteral("docs/po1.txt.pdf") << QString();
        // Blanks at the ends are dropped, but the one inside the name stays.
        QTest::newRow("blanks around")
            << QStringLiteral("  po 1  ") << QStringLiteral("docs/po 1.pdf") << QString();
        // A relative name is resolved against the default folder docs, so a subfolder works as
        // long as it exists.
        QTest::newRow("relative into an existing folder")
            << QStringLiteral("sub/po1") << QStringLiteral("docs/sub/po1.pdf") << QString();
        QTest::newRow("absolute") << QStringLiteral("@/out/po1.pdf") << QStringLiteral("out/po1.pdf")
                                  << QString();
        QTest::newRow("folder missing")
            << QStringLiteral("@/nowhere/po1.pdf") << QString() << QStringLiteral("The folder ");
        QTest::newRow("relative folder missing")
            << QStringLiteral("nowhere/po1") << QString() << QStringLiteral("does not exist");
        // An existing folder is refused as a file name with or without the closing separator; no
        // .pdf is added to turn it into out.pdf.
        QTest::newRow("a folder") << QStringLiteral("@/out") << QString() << QStringLiteral("is a folder");
        QTest::newRow("ends with a separator")
            << QStringLiteral("@/out/") << QString() << QStringLiteral("is a folder");
    }
    void outputFile() {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QFETCH(QString, message);
        // Each row gets a fresh folder, removed when the function ends. The folder "nowhere" is
        // left out on purpose, because two rows rely on its absence.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("docs/sub")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
        typed.replace(QLatin1Char('@'), dir.path());
        const OutputFile out = resolveOutputFile(typed, dir.filePath(QStringLiteral("docs")));
        // An empty path column marks a row that must be refused. Just a part of the message is
        // compared there, so the rows need not know the temporary path.
        if (path.isEmpty()) {
            QVERIFY(!out.ok);
            QVERIFY2(out.message.contains(message), qPrintable(out.message));
        } else {
            QVERIFY2(out.ok, qPrintable(out.message));
            QCOMPARE(out.path, dir.filePath(path));
        }
    }

    void outputFileInReadOnlyFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString locked = dir.filePath(QStringLiteral("locked"));
        // Declared after dir and therefore destroyed before it, so the guard is gone by the time
        // QTemporaryDir removes the tree. It must stay a named object: a temporary would end
        // before resolveOutputFile runs.
        testsupport::ReadOnlyFolder readOnly(locked); // holds even for root
        const OutputFile out = resolveOutputFile(QStringLiteral("po1"), locked);
        QVERIFY(!out.ok);
        QVERIFY2(out.message.contains(QLatin1String("cannot be written")), qPrintable(out.message));
    }

    // The sample order PO/2: three lines (one with a line discount),
    // packing, duty, cess, VAT and a rounding of +0.37.
    void orderChain() {
        OrderInput in;
        in.spOrdId = 3;
        in.docPref = QStringLiteral("PO/");
        in.docNo = 2;
        // Type 1 selects the label VAT in the charge list; the edge test uses 2, which gives CST.
        in.staxType = 1;
        in.packRate = C("1");
        in.packVal = C("1230");
        in.excRate = C("12.5");
        in.excVal = C("15197.5");
        in.etRate = C("2");
        in.etVal = C("303.95");
        in.staxRate = C("12.5");
        in.staxVal = C("17135.18");
        in.roundUp = C("0.37");
        in.lines = {line(6, QStringLiteral("BALL BEARING 6205 ZZ"), QString(), C("200"), C("145")),
                    line(7, QStringLiteral("BALL BEARING 6308 2RS"), QString(), C("100"), C("410")),
                    line(8, QStringLiteral("SPHERICAL ROLLER BEARING 22210 EK"),
                         QStringLiteral("Make as per approved list"), C("20"), C("2650"), C("2650"))};
        in.add1 = QStringLiteral("12, Shivaji Market, Main Road");
        in.city = QStringLiteral("Nashik");
        in.pin = QStringLiteral("422001");
        in.state = QStringLiteral("Maharashtra");
        const OrderFigures f = orderFigures(in);
        QCOMPARE(f.docNoText, QStringLiteral("PO/2"));
        // The second address line is not set and leaves no blank line behind; city and pin share a
        // line, joined by " - ".
        QCOMPARE(f.vendorAddress,
                 QStringLiteral("12, Shivaji Market, Main Road\nNashik - 422001\nMaharashtra"));
        QCOMPARE(f.lines.size(), 3);
        // 20 x 2650 = 53000 is the amount before the discount; the value takes off 2650 and gives
        // 50350. A remark follows the product name on a line of its own.
        QCOMPARE(f.lines[2].amount, C("53000"));
        QCOMPARE(f.lines[2].value, C("50350"));
        QCOMPARE(f.lines[2].itemText,
                 QStringLiteral("SPHERICAL ROLLER BEARING 22210 EK\nMake as per approved list"));
        // The amounts 29000 + 41000 + 53000 make 123000, and the line discount of 2650 brings the
        // gross to 120350. Packing of 1230 gives 121580; duty 15197.50 and cess 303.95 give
        // 137081.45; VAT 17135.18 gives 154216.63, and the rounding leads to 154217.
        QCOMPARE(f.amountTotal, C("123000"));
        QCOMPARE(f.gross, C("120350"));
        QCOMPARE(f.subTotal1, C("121580"));
        QCOMPARE(f.subTotal2, C("137081.45"));
        QCOMPARE(f.net, C("154216.63"));
        QCOMPARE(f.roundedNet, C("154217"));
        QStringList labels;
        QList<Currency> amounts;
        for (const ChargeLine& c : f.charges) {
            labels << c.label;
            amounts << c.amount;
        }
        // Order matters: a sub total closes the packing step and another the duty and cess step.
        // Charges without a value, such as the document discount here, get no entry. Rates print
        // with two decimals whatever was stored.
        QCOMPARE(labels, (QStringList{"Packing & Forwarding @ 1.00%", "Sub Total", "Excise Duty @ 12.50%",
                                      "Education Cess @ 2.00%", "Sub Total", "VAT @ 12.50%", "Round Off"}));
        QCOMPARE(amounts, (QList<Currency>{C("1230"), C("121580"), C("15197.5"), C("303.95"), C("137081.45"),
                                           C("17135.18"), C("0.37")}));
    }

    void orderChainEdges() {
        // Open quantities print "Open" and no amount; less-items are negative;
        // a charge typed as a value (rate 0) is labelled without a rate; no
        // charge at all gives no list and the net is the gross.
        OrderInput in;
        // The blanks around the prefix are dropped before the number is added.
        in.docPref = QStringLiteral(" BR/ ");
        in.docNo = 17;
        in.lines = {line(1, QStringLiteral("BOLT"), QString(), C("-1"), C("9.5")),
                    line(2, QStringLiteral("NUT"), QString(), C("2.5"), C("3.333"), {}, C("0.42"))};
        OrderFigures f = orderFigures(in);
        QCOMPARE(f.docNoText, QStringLiteral("BR/17"));
        QCOMPARE(f.vendorAddress, QString());
        QCOMPARE(f.lines[0].qtyText, QStringLiteral("Open"));
        QVERIFY(f.lines[0].amount.isZero());
        QCOMPARE(f.lines[1].qtyText, QStringLiteral("2.5"));
        QCOMPARE(f.lines[1].amount, C("8.33")); // 8.3325 to two places
        // The line's own sales tax is part of its value: 8.33 + 0.42 = 8.75. As the open line adds
        // nothing, 8.75 is also the gross and, without charges, the rounded net.
        QCOMPARE(f.lines[1].value, C("8.75"));
        QVERIFY(f.charges.isEmpty());
        QCOMPARE(f.roundedNet, C("8.75"));

        // The same order runs again with charges added: 8.75 - 0.88 = 7.87, less 1 is 6.87, plus
        // CST 0.14 is 7.01, and the rounding of -0.01 gives 7.
        in.discRate = C("10");
        in.discVal = C("0.88");
        in.loVal = C("1");
        in.staxType = 2;
        in.staxRate = C("2");
        in.staxVal = C("0.14");
        in.roundUp = C("-0.01");
        f = orderFigures(in);
        QCOMPARE(f.charges.size(), 6);
        QCOMPARE(f.charges[0].label, QStringLiteral("Less: Discount @ 10.00%"));
        QCOMPARE(f.charges[0].amount, C("-0.88"));
        QCOMPARE(f.charges[1].label, QStringLiteral("Sub Total"));
        // loVal has no rate, so its label has no "@" part. Both less-items are stored as positive
        // values and turn negative in the list.
        QCOMPARE(f.charges[2].label, QStringLiteral("Less: Discount on Gross"));
        QCOMPARE(f.charges[2].amount, C("-1"));
        QCOMPARE(f.charges[4].label, QStringLiteral("CST @ 2.00%"));
        QCOMPARE(f.net, C("7.01"));
        QCOMPARE(f.roundedNet, C("7"));
    }

    // An order saved from the window with taxes per line: each line's value
    // holds its duty, cess, packing and sales tax, the net is their sum, and
    // the header's hidden education tax is no charge.
    void orderWithTaxesPerLine() {
        OrderInput in;
        in.perLineTax = true;
        in.etRate = C("2");
        in.etVal = C("46.4"); // the hidden education tax
        OrderLineInput a = line(1, QStringLiteral("BALL BEARING 6205 ZZ"), QString(), C("100"), C("145"), {},
                                C("674.66"), C("4"));
        a.edRate = C("16");
        a.edVal = C("2320");
        a.cessRate = C("2");
        a.cessVal = C("46.4");
        a.taxKind = QStringLiteral("LST");
        OrderLineInput b = line(2, QStringLiteral("BALL BEARING 6308 2RS"), QString(), C("10"), C("410"),
                                C("205"), C("78.9"), C("2"));
        b.packVal = C("50");
        b.taxKind = QStringLiteral("CST");
        // An open line: no amount; its cess still counts, as the window counts it.
        OrderLineInput c = line(3, QStringLiteral("HEX BOLT"), QString(), C("-1"), C("9.9"));
        c.cessRate = C("2");
        c.cessVal = C("1.5");
        // Packing on the open line must not count: its value below is 1.5, the cess alone, and its
        // tax text does not mention packing either.
        c.packVal = C("7");
        in.lines = {a, b, c};
        const OrderFigures f = orderFigures(in);
        QCOMPARE(f.lines[0].amount, C("14500"));
        QCOMPARE(f.lines[0].tax, C("3041.06"));
        QCOMPARE(f.lines[0].value, C("17541.06"));
        QCOMPARE(f.lines[0].taxText,
                 QStringLiteral(
                     "Excise Duty @ 16.00%: 2,320.00, Education Cess @ 2.00%: 46.40, LST @ 4.00%: 674.66"));
        QCOMPARE(f.lines[1].amount, C("4100"));
        QCOMPARE(f.lines[1].disc, C("205"));
        QCOMPARE(f.lines[1].value, C("4023.9"));
        QCOMPARE(f.lines[1].taxText, QStringLiteral("Packing: 50.00, CST @ 2.00%: 78.90"));
        QCOMPARE(f.lines[2].qtyText, QStringLiteral("Open"));
        QVERIFY(f.lines[2].amount.isZero());
        QCOMPARE(f.lines[2].value, C("1.5"));
        QCOMPARE(f.lines[2].taxText, QStringLiteral("Education Cess @ 2.00%: 1.50"));
        // etVal is 46.4, which in a document-level order would print as Education Cess; here it
        // must reach neither the list nor the net.
        QVERIFY(f.charges.isEmpty());
        QCOMPARE(f.net, C("21566.46"));
        QCOMPARE(f.roundedNet, f.net);

        // The same stored line read as document-level: only its sales tax is its own.
        in.perLineTax = false;
        // Cleared because the document-level layout counts this header value as a charge, as
        // orderChain() shows.
        in.etVal = {};
        const OrderFigures d = orderFigures(in);
        // 14500 + 674.66: the stored duty and cess of the line no longer count. For the same
        // reason the open line, which had just a cess to show, falls to zero.
        QCOMPARE(d.lines[0].value, C("15174.66"));
        QCOMPARE(d.lines[0].taxText, QStringLiteral("LST @ 4.00%: 674.66"));
        QVERIFY(d.lines[2].value.isZero());
    }

    void layoutOfAStoredOrder_data() {
        QTest::addColumn<QVariant>("staxType");
        QTest::addColumn<bool>("cessOrPacking");
        QTest::addColumn<bool>("perLine");
        // Empty text and null must be kept apart: a tax type that is present but blank marks the
        // per-line layout, while a null one does not.
        QTest::newRow("tax type stored as empty text") << QVariant(QStringLiteral("")) << false << true;
        QTest::newRow("tax type blank") << QVariant(QStringLiteral("  ")) << false << true;
        QTest::newRow("tax type null") << QVariant() << false << false;
        QTest::newRow("tax type number") << QVariant(QStringLiteral("1")) << false << false;
        // Cess or packing on a line decides for the per-line layout by itself, even with a null
        // tax type.
        QTest::newRow("a line with cess or packing") << QVariant() << true << true;
    }
    void layoutOfAStoredOrder() {
        QFETCH(QVariant, staxType);
        QFETCH(bool, cessOrPacking);
        QFETCH(bool, perLine);
        OrderLineInput l;
        l.edVal = C("10"); // both layouts store a line duty
        if (cessOrPacking) l.packVal = C("5");
        QCOMPARE(savedWithTaxesPerLine(staxType, {l}), perLine);
    }

    void billMarks_data() {
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("remark");
        // A leading 1 means Passed. The mark and the blank after it are cut from the remark, and
        // the mark 2 is cut in the same way although the status stays Pending.
        QTest::newRow("passed with remark")
            << QStringLiteral("1 checked against GRN") << QStringLiteral("Passed")
            << QStringLiteral("checked against GRN");
        QTest::newRow("not passed") << QStringLiteral("2 held for QC") << QStringLiteral("Pending")
                                    << QStringLiteral("held for QC");
        QTest::newRow("mark alone") << QStringLiteral("1") << QStringLiteral("Passed") << QString();
        QTest::newRow("empty") << QString() << QStringLiteral("Pending") << QString();
        // Digits later in the text are no mark, so the whole text survives as the remark.
        QTest::newRow("no mark: the text is the remark")
            << QStringLiteral("Chapter 84") << QStringLiteral("Pending") << QStringLiteral("Chapter 84");
    }
    void billMarks() {
        QFETCH(QString, terms);
        QFETCH(QString, status);
        QFETCH(QString, remark);
        // Both functions read the same stored text, one for the mark and one for the rest, so they
        // have to agree on what counts as a mark.
        QCOMPARE(billStatus(terms), status);
        QCOMPARE(billRemark(terms), remark);
    }

    void moneyTexts() {
        // Digits are grouped the Indian way: the last three together, then in twos, so 120350
        // reads 1,20,350.00.
        QCOMPARE(moneyText(C("120350")), QStringLiteral("1,20,350.00"));
        QCOMPARE(moneyText(C("-0.41")), QStringLiteral("-0.41"));
        // An exact half goes up to 2.68. A binary double holds slightly less than 2.675 and would
        // print 2.67, so this row guards the decimal arithmetic.
        QCOMPARE(moneyText(C("2.675")), QStringLiteral("2.68"));
    }

    void namesOfCodes() {
        QCOMPARE(salesTaxName(1), QStringLiteral("VAT"));
        QCOMPARE(salesTaxName(3), QStringLiteral("LST"));
        // An unknown tax code falls back to a general name, whereas an unknown schedule code below
        // gives an empty text.
        QCOMPARE(salesTaxName(0), QStringLiteral("Sales Tax"));
        // Schedule codes arrive as text, and a leading blank does not prevent the match.
        QCOMPARE(scheduleTypeName(QStringLiteral(" 2")), QStringLiteral("Monthly"));
        QCOMPARE(scheduleTypeName(QStringLiteral("4")), QStringLiteral("Daily"));
        QCOMPARE(scheduleTypeName(QStringLiteral("9")), QString());
        // Parts are trimmed and empty ones skipped. Without a city the pin stands alone, with no "
        // - " before it.
        QCOMPARE(
            addressLines(QStringLiteral(" A "), QString(), QString(), QStringLiteral("411026"), QString()),
            QStringLiteral("A\n411026"));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReportsLogic)
#include "tst_reports_logic.moc"
