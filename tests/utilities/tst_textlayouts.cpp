// The plain-text layouts, byte for byte, and the raw job handed to lp.

#include "platform/print/RawPrint.h"
#include "utilities/TextLayouts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TextLayouts;

namespace {

// Dereferences the parse result unchecked, so the text must be a number that Currency::fromString
// accepts. The fixtures use it for quantities as well as for rates and totals.
Currency money(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// The values fill Company by position, so their order must follow its fields. The seventh is
// deliberately an empty QString; the two tax-number strings come after it.
Company acme() {
    return {QStringLiteral("ACME TOOLS PVT LTD"),
            QStringLiteral("12 Industrial Estate"),
            QStringLiteral("Bhosari"),
            QStringLiteral("PUNE"),
            QStringLiteral("411026"),
            QStringLiteral("020-5551234"),
            QString(),
            QStringLiteral("LST 27/1001"),
            QStringLiteral("CST 27/2002")};
}

// Builds one item from text figures. The quantity is a Currency like the rate, so it can carry up
// to the four decimal places that itemLineFigures passes in. Leaving out disc means no discount.
Line line(const QString& sr, const QString& name, const QString& unit, const char* qty, const char* rate,
          const char* disc = "0") {
    return {sr, name, unit, money(qty), money(rate), money(disc)};
}

// A quotation whose items overflow a 5-line item area: one page break.
TextDoc quotation() {
    TextDoc d;
    d.kind = Quotation;
    d.company = acme();
    d.docPref = QStringLiteral("Q/");
    d.docNo = QStringLiteral("12");
    d.docDate = QDate(2026, 5, 4);
    d.partyName = QStringLiteral("Shree Traders");
    // Five items make six printed lines: the 47-character washer name passes the 35-character
    // limit of the 8 X 6 layout and takes a second line.
    d.lines = {line(QStringLiteral("1"), QStringLiteral("Hex Bolt M8"), QStringLiteral("NOS"), "10", "2.5"),
               line(QStringLiteral("2"), QStringLiteral("Stainless Steel Washer Assorted Pack Large Size"),
                    QStringLiteral("PKT"), "2", "120", "10"),
               line(QStringLiteral("3"), QStringLiteral("Spanner"), QStringLiteral("NOS"), "1", "75.5"),
               line(QStringLiteral("4"), QStringLiteral("Drill Bit 6mm"), QStringLiteral("NOS"), "3", "40"),
               line(QStringLiteral("5"), QStringLiteral("Grease"), QStringLiteral("KG"), "1.5", "210")};
    // With no margins an 8 X 6 quotation has 21 item lines (36 less 8 above and 7 below). Margins
    // of 8 and 8 leave 21 - 16 = 5, one fewer than the six lines needed, which forces the break.
    d.topMargin = 8;
    d.botMargin = 8;
    return d;
}

// A cash sale with freight, on one 6 X 6 page.
TextDoc cashMemo() {
    TextDoc d;
    d.kind = SalesInvoice;
    d.company = acme();
    d.docPref = QStringLiteral("CM");
    d.docNo = QStringLiteral("7");
    d.docDate = QDate(2026, 6, 15);
    d.partyName = QStringLiteral("Cash Account");
    d.consigneeName = QStringLiteral("Ravi Kumar");
    // The blanks and lower case are intentional: the group type must still be recognised as cash.
    // sixBySixTitles replaces this field to try the other titles.
    d.partyGroupType = QStringLiteral(" cash ");
    d.destination = QStringLiteral("Nashik");
    d.dispThrough = QStringLiteral("Road");
    d.freightType = QStringLiteral("1");
    d.freightVal = money("50");
    d.sTaxVal = money("40");
    // The first name is 44 characters long, one more than a 6 X 6 line holds, so a single letter
    // goes to the continuation line.
    d.lines = {line(QStringLiteral("1"), QStringLiteral("Bench Vice 6 inch with swivel base and anvil"),
                    QString(), "1", "850"),
               line(QStringLiteral("2"), QStringLiteral("File Set"), QString(), "2", "120", "20")};
    d.topMargin = 1;
    d.botMargin = 0;
    return d;
}

// A sales invoice on the standard print, with a party address and long terms.
TextDoc standardInvoice() {
    // Sets no margins, so TextDoc's defaults apply. kindsWithoutLayout reuses this document with
    // other kinds, because it is well filled and an empty result then depends on the kind alone.
    TextDoc d;
    d.kind = SalesInvoice;
    d.company = acme();
    d.docPref = QStringLiteral("SI/");
    d.docNo = QStringLiteral("101");
    d.docDate = QDate(2026, 7, 1);
    d.partyName = QStringLiteral("Patil Engineering");
    d.hasAddress = true;
    d.address = {QStringLiteral("Plot 4, MIDC"), QStringLiteral("Chakan"), QStringLiteral("PUNE"),
                 QStringLiteral("410501")};
    d.dcNo = QStringLiteral("DC-9");
    d.dcDate = QDate(2026, 6, 30);
    d.dueDays = QStringLiteral("30");
    d.poNo = QString();
    d.poDate = QDate(2026, 6, 1); // not printed without its number
    d.dispThrough = QStringLiteral("Courier");
    d.destination = QStringLiteral("Chakan");
    d.termsDelivery = QStringLiteral("Door delivery free!");
    d.discVal = money("5");
    d.sTaxVal = money("12.5");
    d.lines = {line(QStringLiteral("1"), QStringLiteral("Hex Bolt M8"), QString(), "10", "2.5"),
               line(QStringLiteral("2"), QStringLiteral("Cutting Oil"), QString(), "2.5", "80", "4")};
    return d;
}

// A document of any kind with `items` lines of rising quantity; line 2 has a
// name that wraps in every layout.
TextDoc sample(int kind, int top, int bottom, int items, bool address) {
    // Fills the reference fields whatever the kind, so one builder serves challans, returns, GRNs
    // and purchase vouchers; the layout picks what it prints. The address is set only on request,
    // to cover the form without one.
    TextDoc d;
    d.kind = kind;
    d.company = acme();
    d.docPref = QStringLiteral("D/");
    d.docNo = QStringLiteral("3");
    d.docDate = QDate(2026, 8, 9);
    d.partyName = QStringLiteral("Deccan Steel");
    d.hasAddress = address;
    if (address)
        d.address = {QStringLiteral("Shed 14, J Block"), QStringLiteral("Bhosari"), QStringLiteral("Pune"),
                     QStringLiteral("411026")};
    d.consigneeName = QStringLiteral("Site Office");
    d.partyGroupType = QStringLiteral("SUPL");
    d.destination = QStringLiteral("Nashik");
    d.dispThrough = QStringLiteral("Truck");
    d.dueDays = QStringLiteral("15");
    d.dcNo = QStringLiteral("GRN-4");
    d.dcDate = QDate(2026, 8, 2);
    d.poNo = QStringLiteral("PO/2");
    d.poDate = QDate(2026, 7, 20);
    d.billNo = QStringLiteral("PB-77");
    d.billDate = QDate(2026, 8, 1);
    d.topMargin = top;
    d.botMargin = bottom;
    // With items at 0 the loop adds nothing and the document has headings only; itemLineFigures
    // relies on that to add a single line of its own.
    for (int i = 1; i <= items; ++i) {
        // This name has 54 characters, more than the first-line limits of 35, 43 and 40, and needs
        // exactly one continuation in each layout. A count below 2 never reaches it.
        const QString name = i == 2 ? QStringLiteral("Forged Flange Assembly Type B Heavy Duty Grade 2 Steel")
                                    : QStringLiteral("Part %1").arg(i);
        d.lines << Line{QString::number(i), name,         QStringLiteral("Nos"),
                        Currency(i),        Currency(10), Currency(0)};
    }
    return d;
}

// GOLDEN_DIR must be a string literal macro, since it is joined to "/" at compile time. The file
// is opened without the Text flag, so CR LF pairs reach the comparison unchanged.
QByteArray golden(const QString& name) {
    QFile f(QStringLiteral(GOLDEN_DIR "/") + name);
    // A failed open only warns here; the read then gives an empty array, and goldenFiles turns
    // that into a test failure.
    if (!f.open(QIODevice::ReadOnly)) qWarning() << "missing golden file" << name;
    return f.readAll();
}

// The first differing line, for a readable failure.
QString firstDifference(const QByteArray& got, const QByteArray& want) {
    // Splitting on the line feed alone leaves the carriage return in each piece, so a lost CR
    // counts as a difference too.
    const QList<QByteArray> a = got.split('\n'), b = want.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : QByteArray("<none>");
        const QByteArray y = i < b.size() ? b[i] : QByteArray("<none>");
        // Control bytes are shown percent-encoded, such as %0F, while the listed punctuation stays
        // readable. Both texts go into one arg call because that replaces %2 and %3 together;
        // chained calls could take a %0F inside the first text for a place marker.
        if (x != y)
            return QStringLiteral("line %1:\n got  [%2]\n want [%3]")
                .arg(i + 1)
                .arg(QString::fromLatin1(x.toPercentEncoding(" /:.,-()&'!_")),
                     QString::fromLatin1(y.toPercentEncoding(" /:.,-()&'!_")));
    }
    return {};
}

// Cuts printer output into lines without their endings. The bytes after the last line feed are
// empty in a well-formed print and are dropped, so the list size is the number of printed lines;
// empty input gives an empty list.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> l = bytes.split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    // Removes the last byte without looking at it, which is right only while every line ends in CR
    // LF. pageLength checks that rule.
    for (QByteArray& s : l)
        s.chop(1); // the carriage return
    return l;
}

} // namespace

// Qt Test calls each slot in declaration order; where a slot has a partner ending in _data, it
// runs once per table row and QFETCH reads the columns by name. The layout tests build a TextDoc,
// lay it out and inspect the bytes. The print tests put a recording runner behind submitRaw, apart
// from the last one, which lets the default runner start a script named lp.
class TestTextLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The number in "which" picks the document in goldenFiles, so a new row needs a matching
    // branch there. Printers travel as int and are cast back to the enum in the test.
    void goldenFiles_data() {
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("file");
        QTest::newRow("8x6 quotation, page break")
            << int(Printer::P8X6) << 0 << QStringLiteral("quotation-8x6.txt");
        QTest::newRow("6x6 cash memo") << int(Printer::P6X6) << 1 << QStringLiteral("cashmemo-6x6.txt");
        QTest::newRow("standard sales invoice")
            << int(Printer::Standard) << 2 << QStringLiteral("invoice-standard.txt");
        QTest::newRow("8x6 challan, page break")
            << int(Printer::P8X6) << 3 << QStringLiteral("challan-8x6.txt");
        QTest::newRow("8x6 sales return") << int(Printer::P8X6) << 4 << QStringLiteral("salesreturn-8x6.txt");
        QTest::newRow("6x6 challan 171, page break")
            << int(Printer::P6X6) << 5 << QStringLiteral("challan-6x6.txt");
        QTest::newRow("6x6 GRN, page break") << int(Printer::P6X6) << 6 << QStringLiteral("grn-6x6.txt");
        QTest::newRow("6x6 sales return, page break")
            << int(Printer::P6X6) << 7 << QStringLiteral("salesreturn-6x6.txt");
        QTest::newRow("standard purchase voucher, no address")
            << int(Printer::Standard) << 8 << QStringLiteral("purchase-standard.txt");
        QTest::newRow("standard GRN") << int(Printer::Standard) << 9 << QStringLiteral("grn-standard.txt");
    }
    void goldenFiles() {
        QFETCH(int, printer);
        QFETCH(int, which);
        QFETCH(QString, file);
        // The last branch takes any number not listed above it, not just 9, so a row added without
        // its own branch would be compared using the GRN sample.
        const TextDoc doc = which == 0   ? quotation()
                            : which == 1 ? cashMemo()
                            : which == 2 ? standardInvoice()
                            : which == 3 ? sample(DeliveryChallan, 10, 8, 5, true)
                            : which == 4 ? sample(SalesReturn, 1, 1, 2, true)
                            : which == 5 ? sample(DeliveryChallanDisc, 8, 8, 6, true)
                            : which == 6 ? sample(GoodsReceived, 8, 8, 6, true)
                            : which == 7 ? sample(SalesReturn, 6, 6, 6, true)
                            : which == 8 ? sample(PurchaseVoucher, 0, 0, 2, false)
                                         : sample(GoodsReceived, 0, 0, 2, true);
        const QByteArray got = layout(Printer(printer), doc);
        const QByteArray want = golden(file);
        // This check must come before the comparison: with a missing file and a layout that
        // returned nothing, both arrays would be empty and equal, and the test would pass.
        QVERIFY2(!want.isEmpty(), "golden file missing");
        QVERIFY2(got == want, qPrintable(firstDifference(got, want)));
    }

    // Every line ends in CR LF, and the page of a continuous-stationery print is 36 lines.
    void pageLength_data() {
        // Three items need blank fill to reach 36 lines, while 21 in the GRN, 22 in the challan
        // and 20 in the 6 X 6 quotation fill the item area exactly and must not cause a break. One
        // more than 21 in the 8 X 6 quotation gives two pages, 2 x 36 = 72.
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("expectedLines");
        // quotation and GRN 8 + 21 + 7; challan 6 + 22 + 8; 6 X 6 quotation 8 + 20 + 8
        QTest::newRow("8x6 quotation") << int(Printer::P8X6) << int(Quotation) << 3 << 36;
        QTest::newRow("8x6 GRN") << int(Printer::P8X6) << int(GoodsReceived) << 21 << 36;
        QTest::newRow("8x6 challan 171") << int(Printer::P8X6) << int(DeliveryChallanDisc) << 22 << 36;
        QTest::newRow("8x6 sales return, 34 lines") << int(Printer::P8X6) << int(SalesReturn) << 2 << 34;
        QTest::newRow("8x6 sales invoice: items and fill only")
            << int(Printer::P8X6) << int(SalesInvoice) << 2 << 15;
        QTest::newRow("6x6 quotation") << int(Printer::P6X6) << int(Quotation) << 20 << 36;
        QTest::newRow("6x6 challan") << int(Printer::P6X6) << int(DeliveryChallan) << 1 << 36;
        QTest::newRow("6x6 sales return") << int(Printer::P6X6) << int(SalesReturn) << 17 << 36;
        // two pages: the first page's footer-sized break, and a page that holds one item less
        QTest::newRow("8x6 quotation, 2 pages") << int(Printer::P8X6) << int(Quotation) << 22 << 72;
        QTest::newRow("6x6 sales invoice, 2 pages") << int(Printer::P6X6) << int(SalesInvoice) << 18 << 72;
    }
    // Margins keep their defaults and each name fits on one line, so the item count equals the
    // number of item lines and the sums in the table hold.
    void pageLength() {
        QFETCH(int, printer);
        QFETCH(int, kind);
        QFETCH(int, items);
        QFETCH(int, expectedLines);
        TextDoc d;
        d.kind = kind;
        d.company = acme();
        for (int i = 0; i < items; ++i)
            d.lines << line(QString::number(i + 1), QStringLiteral("Item"), {}, "1", "1");
        const QByteArray bytes = layout(Printer(printer), d);
        QVERIFY(bytes.endsWith("\r\n"));
        // Equal counts mean that no line feed stands without its carriage return. Together with
        // the ending checked above, this makes the blind chop in linesOf correct.
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        QCOMPARE(int(linesOf(bytes).size()), expectedLines);
    }

    // Margins that leave one line or none for items, and a last name running past the area.
    void areaEdges_data() {
        // The margins come out of the 21 item lines of an 8 X 6 quotation: 10 + 11 leave 0, 10 +
        // 10 leave 1 and 8 + 8 leave 5. In the last row the 80-character name wraps as 35 + 35 +
        // 10, so the items take 1 + 1 + 3 = 5 lines.
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("lastNameLength");
        QTest::addColumn<int>("expectedLines");
        QTest::addColumn<int>("pages");
        // area 0: no break, no fill: 10 + 8 + 3 + 7 + 11
        QTest::newRow("no item area") << 10 << 11 << 4 << 39 << 1;
        // area 1: the first page holds one item; the second never breaks
        QTest::newRow("one-line area") << 10 << 10 << 4 << 74 << 2;
        // area 5 over 3 items, the last one's name needing two more lines: no break, no fill
        QTest::newRow("last name past the area") << 8 << 8 << 80 << 8 + 8 + 5 + 7 + 8 << 1;
    }
    void areaEdges() {
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(int, lastNameLength);
        QFETCH(int, expectedLines);
        QFETCH(int, pages);
        TextDoc d;
        d.kind = Quotation;
        d.company = acme();
        d.topMargin = top;
        d.botMargin = bottom;
        // The two short items come first so that the long name is the last one, which is the case
        // the table's third row is about.
        for (int i = 0; i < 2; ++i)
            d.lines << line(QString::number(i + 1), QStringLiteral("Item"), {}, "1", "1");
        d.lines << line(QStringLiteral("3"), QString(lastNameLength, QLatin1Char('x')), {}, "1", "1");
        const QByteArray bytes = layout8X6(d);
        QCOMPARE(int(linesOf(bytes).size()), expectedLines);
        // The " C/F " mark is expected once for each page break, hence one fewer than the pages. A
        // single page must have neither the mark nor a second page number.
        QCOMPARE(int(bytes.count(" C/F ")), pages - 1);
        QCOMPARE(bytes.contains("Page No 2"), pages > 1);
    }

    // Names wrap at 35 (8 X 6), 43 (6 X 6) and 40 then 38 (standard) characters.
    void nameWrapping_data() {
        // Each limit is tried at its edge. For 8 X 6, 71 = 35 + 35 + 1 gives two continuations. On
        // the standard print the first line takes 40 and later ones 38, so 78 = 40 + 38 gives one
        // continuation and 79 gives two.
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("continuations");
        QTest::newRow("8x6 35") << int(Printer::P8X6) << 35 << 0;
        QTest::newRow("8x6 36") << int(Printer::P8X6) << 36 << 1;
        QTest::newRow("8x6 71") << int(Printer::P8X6) << 71 << 2;
        QTest::newRow("6x6 43") << int(Printer::P6X6) << 43 << 0;
        QTest::newRow("6x6 44") << int(Printer::P6X6) << 44 << 1;
        QTest::newRow("std 40") << int(Printer::Standard) << 40 << 0;
        QTest::newRow("std 41") << int(Printer::Standard) << 41 << 1;
        QTest::newRow("std 78") << int(Printer::Standard) << 78 << 1;
        QTest::newRow("std 79") << int(Printer::Standard) << 79 << 2;
    }
    void nameWrapping() {
        QFETCH(int, printer);
        QFETCH(int, length);
        QFETCH(int, continuations);
        TextDoc d;
        d.kind = GoodsReceived;
        d.company = acme();
        QString name;
        // The name has lower-case letters only and no blanks, so it can break only by length, and
        // its continuation lines can be told from text with capitals, digits or punctuation.
        for (int i = 0; i < length; ++i)
            name += QChar(u'a' + i % 26);
        d.lines << line(QStringLiteral("1"), name, {}, "1", "1");
        const QList<QByteArray> lines = linesOf(layout(Printer(printer), d));
        // a continuation line is blanks (after the condensed byte in 6 X 6) and a part of the name
        int found = 0;
        for (const QByteArray& l : lines) {
            // Works on a copy because replace changes the array in place. The condensed byte has
            // to go first, or a 6 X 6 line starting with it would fail the test for leading
            // blanks.
            const QByteArray t = QByteArray(l).replace('\x0f', "");
            const QByteArray part = t.trimmed();
            // Starts as false for a blank line; otherwise the loop below would find no wrong
            // character and count the line as a continuation.
            bool letters = !part.isEmpty();
            for (char c : part)
                letters = letters && c >= 'a' && c <= 'z';
            // The five leading blanks set a continuation apart from the item's first line, which
            // has the serial number and figures as well.
            if (t.startsWith("     ") && letters) ++found;
        }
        QCOMPARE(found, continuations);
        QString joined;
        for (const QByteArray& l : lines)
            joined += QString::fromLatin1(l);
        QVERIFY(joined.contains(name.right(qMin(length, 5))));
    }

    // The company name in double-width condensed print is centred by its printed width.
    void companyLine_data() {
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("blanks");
        QTest::newRow("8x6 20") << int(Printer::P8X6) << 20 << 27;
        QTest::newRow("8x6 63") << int(Printer::P8X6) << 63 << 1;
        QTest::newRow("8x6 64") << int(Printer::P8X6) << 64 << 0;
        QTest::newRow("6x6 20") << int(Printer::P6X6) << 20 << 12;
        QTest::newRow("6x6 38") << int(Printer::P6X6) << 38 << 1;
        QTest::newRow("6x6 39") << int(Printer::P6X6) << 39 << 0;
    }
    void companyLine() {
        QFETCH(int, printer);
        QFETCH(int, length);
        QFETCH(int, blanks);
        TextDoc d;
        d.kind = Quotation;
        d.company = acme();
        d.company.name = QString(length, QLatin1Char('N'));
        const QList<QByteArray> lines = linesOf(layout(Printer(printer), d));
        // The name is on the second line of the page, at index 1. The whole line is compared, so
        // the control bytes must be in this order, with the blanks placed before the pair that
        // precedes the name.
        QCOMPARE(lines.at(1), QByteArray("\x12") + QByteArray(blanks, ' ') + "\x0e\x0f" +
                                  QByteArray(length, 'N') + "\x12");
    }

    // Words that fill the first words line exactly get no "_"; longer ones
    // continue. Lakhs and crores are read with their scale words.
    void amountInWordsLines_data() {
        // The first amount reads as 12 crore, 34 lakh, 56 thousand, 789 and 99 paise. Its words
        // have 108 characters, so the first line ends after 100, in the middle of "Paise", and
        // "ise Only" goes to the second. The other two amounts skip empty groups and fit on one
        // line.
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("words");
        QTest::newRow("every group, over two lines")
            << "123456789.99"
            << "twelve crore thirty-four lakh fifty-six thousand seven hundred eighty-nine Rupees and "
               "ninety-nine Paise Only";
        QTest::newRow("twenty lakh") << "2000000"
                                     << "twenty lakh Rupees Only";
        QTest::newRow("twenty crore fifty lakh") << "205000000"
                                                 << "twenty crore fifty lakh Rupees Only";
    }
    void amountInWordsLines() {
        QFETCH(QString, net);
        QFETCH(QString, words);
        TextDoc d;
        d.kind = Quotation;
        d.company = acme();
        // One item of quantity 1 without discount makes the net amount equal to its rate, so the
        // table can name any amount directly.
        d.lines << line(QStringLiteral("1"), QStringLiteral("A"), {}, "1", net.toLatin1().constData());
        const QList<QByteArray> lines = linesOf(layout8X6(d));
        // Looks for the first line that starts with two blanks and the condensed byte, which is
        // where the words begin. If there is none, at stays -1 and the check after the loop fails
        // before it is used as an index.
        int at = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith("  \x0f")) {
                at = i;
                break;
            }
        QVERIFY(at > 0);
        // Both words lines have the same three-byte start, which is cut off so that their text can
        // be joined.
        const QByteArray first = lines[at].mid(3), second = lines[at + 1].mid(3);
        // A trailing "_" marks a line that continues: 100 characters of words and the mark make
        // 101. Without the mark, the second line must be empty.
        if (first.endsWith('_')) {
            QCOMPARE(first.size(), 101);
            QVERIFY(!second.isEmpty());
        } else {
            QVERIFY(second.isEmpty());
        }
        // The mark is removed before joining and no blank is put between the parts, since the
        // break may fall inside a word.
        QCOMPARE(QString::fromLatin1(first.chopped(first.endsWith('_') ? 1 : 0) + second), words);
    }

    // Discount shows on the total line only when the discount total is above 0.
    void discountOnTotalLine() {
        // The same document is laid out twice with only discVal changed. The item has no discount
        // of its own, so the text must come from the document's total.
        TextDoc d;
        d.kind = GoodsReceived;
        d.company = acme();
        d.lines << line(QStringLiteral("1"), QStringLiteral("A"), {}, "2", "10");
        QVERIFY(!layout6X6(d).contains("Discount: "));
        d.discVal = money("1.5");
        QVERIFY(layout6X6(d).contains("Discount: 1.50  Total: "));
    }

    // A line's amount is quantity x rate rounded once, as the windows show it,
    // and a quantity prints every place it has, on every printer; the total
    // line adds what the item lines print.
    void itemLineFigures_data() {
        QTest::addColumn<int>("printer");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QString>("qtyShown");
        QTest::addColumn<QString>("amount");
        // The rows in the loop are repeated for all three printers, with the printer's name in the
        // row title so that a failure shows which layout it came from.
        const std::pair<int, const char*> printers[] = {
            {int(Printer::Standard), "standard"}, {int(Printer::P8X6), "8x6"}, {int(Printer::P6X6), "6x6"}};
        for (const auto& [printer, name] : printers) {
            // 545.2263 x 945.36 = 515435.134968: rounded to four places first, it would gain a paisa.
            QTest::addRow("%s, four-place quantity", name) << printer << "545.2263"
                                                           << "945.36"
                                                           << "0"
                                                           << "545.2263"
                                                           << "515435.13";
            // The discount is an amount, not a percentage: 515435.134968 - 0.13 = 515435.004968,
            // shown as 515435.00. Rounding to four places first would give 515435.0050 and then
            // 515435.01.
            QTest::addRow("%s, four-place quantity less a discount", name) << printer << "545.2263"
                                                                           << "945.36"
                                                                           << "0.13"
                                                                           << "545.2263"
                                                                           << "515435.00";
            // 12.125 x 80 = 970.00: a three-place quantity prints whole, not rounded to 12.13.
            QTest::addRow("%s, three-place quantity", name) << printer << "12.125"
                                                            << "80"
                                                            << "0"
                                                            << "12.125"
                                                            << "970.00";
            // The product is 1234567890.123456, shown as 1234567890.12. The quantity is 17
            // characters long and must print whole, so a column that cut long figures would fail
            // here.
            QTest::addRow("%s, large quantity", name) << printer << "123456789012.3456"
                                                      << "0.01"
                                                      << "0"
                                                      << "123456789012.3456"
                                                      << "1234567890.12";
        }
        // A quantity with fewer than two decimal places is filled up to two: 2.5 prints as 2.50.
        QTest::newRow("8x6, two-place quantity") << int(Printer::P8X6) << "2.5"
                                                 << "10"
                                                 << "0"
                                                 << "2.50"
                                                 << "25.00";
    }
    void itemLineFigures() {
        QFETCH(int, printer);
        QFETCH(QString, qty);
        QFETCH(QString, rate);
        QFETCH(QString, disc);
        QFETCH(QString, qtyShown);
        QFETCH(QString, amount);
        // Starts from a sample without items, so the line added next is the only one and the total
        // line must repeat its quantity and amount exactly.
        TextDoc d = sample(DeliveryChallan, 0, 0, 0, true);
        d.lines << line(QStringLiteral("1"), QStringLiteral("Bearing"), QStringLiteral("Nos"),
                        qPrintable(qty), qPrintable(rate), qPrintable(disc));
        const QList<QByteArray> lines = linesOf(layout(Printer(printer), d));
        // Splits at the three control bytes as well as at blanks. The list is searched for whole
        // fields, so a control byte left attached to a figure would keep it from matching.
        auto fieldsOf = [](const QByteArray& l) {
            QStringList f = QString::fromLatin1(l).split(
                QRegularExpression(QStringLiteral("[\\s\\x0e\\x0f\\x12]+")), Qt::SkipEmptyParts);
            return f;
        };
        QStringList item;
        // Only the first line of an item has its name and figures together. If no line has the
        // name, the list stays empty and the checks below fail.
        for (const QByteArray& l : lines)
            if (l.contains("Bearing")) item = fieldsOf(l);
        QVERIFY2(item.contains(qtyShown), qPrintable(item.join(u' ')));
        QVERIFY2(item.contains(amount), qPrintable(item.join(u' ')));
        // The total line: the quantity and the amount again.
        bool total = false;
        // Other lines may contain the word "Total" too, so it is enough that one of them holds
        // both figures as complete fields.
        for (const QByteArray& l : lines)
            if (l.contains("Total") && !l.contains("Bearing")) {
                const QStringList f = fieldsOf(l);
                if (f.contains(amount) && f.contains(qtyShown)) total = true;
            }
        QVERIFY2(total, qPrintable(QString::fromLatin1(lines.join('\n'))));
    }

    // The group type is compared without regard to case or surrounding blanks. Only cash gives
    // CASH MEMO; an empty type falls to CREDIT MEMO like a customer.
    void sixBySixTitles_data() {
        QTest::addColumn<QString>("groupType");
        QTest::addColumn<QByteArray>("title");
        QTest::newRow("cash") << QStringLiteral("CASH") << QByteArray("CASH MEMO");
        QTest::newRow("cash with blanks, lower case") << QStringLiteral(" cash ") << QByteArray("CASH MEMO");
        QTest::newRow("customer") << QStringLiteral("CUST") << QByteArray("CREDIT MEMO");
        QTest::newRow("none") << QString() << QByteArray("CREDIT MEMO");
    }
    void sixBySixTitles() {
        QFETCH(QString, groupType);
        QFETCH(QByteArray, title);
        TextDoc d = cashMemo();
        d.partyGroupType = groupType;
        // cashMemo has a top margin of 1, which would push the title down; with 0 it is on the
        // first line.
        d.topMargin = 0;
        QCOMPARE(linesOf(layout6X6(d)).at(0).trimmed(), title);
    }

    // Kinds without a layout give no bytes; the text printers do not lay out a quotation received.
    void kindsWithoutLayout() {
        TextDoc d = standardInvoice();
        // hasLayout and the three layout functions are checked side by side because they must
        // agree: a kind refused by the first gives empty output from the others, even for a filled
        // document.
        for (int kind : {198, 164, 165, 0}) {
            d.kind = kind;
            QVERIFY(!hasLayout(Printer::Standard, kind));
            QVERIFY(!hasLayout(Printer::P8X6, kind));
            QVERIFY(!hasLayout(Printer::P6X6, kind));
            QVERIFY(layoutStandard(d).isEmpty());
            QVERIFY(layout8X6(d).isEmpty());
            QVERIFY(layout6X6(d).isEmpty());
        }
        QVERIFY(!hasLayout(Printer::P8X6, PurchaseVoucher));
        QVERIFY(hasLayout(Printer::Standard, PurchaseVoucher));
    }

    // lp receives the queue and the file as separate arguments; LPT1 is the default queue.
    void rawJobArguments_data() {
        // Without a named queue there is no -d, and lp picks its own default. LPT1 is recognised
        // in any case and with blanks around it. The file comes last in each list.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QStringList>("arguments");
        // This path must be the same as the one in rawJobArguments, which passes it to submitRaw,
        // while the copy here is part of the expected list.
        const QString f = QStringLiteral("/tmp/x/Bill6X6.txt");
        QTest::newRow("LPT1") << QStringLiteral("LPT1")
                              << QStringList{QStringLiteral("-o"), QStringLiteral("raw"), f};
        QTest::newRow("lpt1 with blanks")
            << QStringLiteral(" lpt1 ") << QStringList{QStringLiteral("-o"), QStringLiteral("raw"), f};
        QTest::newRow("named queue") << QStringLiteral("Office_Epson")
                                     << QStringList{QStringLiteral("-d"), QStringLiteral("Office_Epson"),
                                                    QStringLiteral("-o"), QStringLiteral("raw"), f};
        // The arguments are a list and no shell reads them, so the semicolon and ${IFS} are
        // ordinary characters of the queue name.
        QTest::newRow("shell characters stay one argument")
            << QStringLiteral("q;rm${IFS}x")
            << QStringList{QStringLiteral("-d"), QStringLiteral("q;rm${IFS}x"), QStringLiteral("-o"),
                           QStringLiteral("raw"), f};
    }
    void rawJobArguments() {
        QFETCH(QString, printer);
        QFETCH(QStringList, arguments);
        const QString f = QStringLiteral("/tmp/x/Bill6X6.txt");
        print::Command seen;
        // Takes the place of starting lp: it keeps a copy of the command and reports it as sent.
        // The lambda refers to the local variable, so the runner is reset before the function
        // ends.
        print::setRunner([&](const print::Command& c) {
            seen = c;
            print::Result r;
            r.status = print::Result::Sent;
            return r;
        });
        QVERIFY(print::submitRaw(printer, f).ok());
        print::resetRunner();
        QCOMPARE(seen.program, QStringLiteral("lp"));
        QCOMPARE(seen.arguments, arguments);
    }

    // A name lp would misread is refused and nothing runs.
    void badQueueNames() {
        // Counts runner calls; staying at 0 shows that submitRaw refuses these names before it
        // tries to run anything.
        int runs = 0;
        print::setRunner([&](const print::Command&) {
            ++runs;
            return print::Result{print::Result::Sent, 0, {}};
        });
        // Refused are an empty name, a leading "-" that lp would read as an option, a blank or
        // line break inside the name, and names with a slash. Blanks around LPT1 and shell
        // characters are accepted in rawJobArguments, so the check is not a general filter.
        for (const QString& name :
             {QString(), QStringLiteral("-h evil"), QStringLiteral("-dx"), QStringLiteral("a b"),
              QStringLiteral("../lp0"), QStringLiteral("/dev/lp0"), QStringLiteral("q\nx")}) {
            const print::Result r = print::submitRaw(name, QStringLiteral("/tmp/f.txt"));
            QCOMPARE(int(r.status), int(print::Result::InvalidName));
        }
        print::resetRunner();
        QCOMPARE(runs, 0);
    }

    // The default submission starts lp itself (a stand-in on PATH here) with
    // the arguments as given, and reports its failure with lp's own message.
    void startsLpWithoutShell() {
        // Needs the default runner, which the earlier tests put back with resetRunner. The
        // temporary directory holds the script and its log and is deleted when the test ends.
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("args.log"));
        QFile script(dir.filePath(QStringLiteral("lp")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to the file named in LP_LOG, which shows
        // where one argument ends and the next begins. If LP_FAIL is set, it also prints an error
        // and exits with code 1.
        script.write(
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$LP_LOG\"\n"
            "if [ -n \"$LP_FAIL\" ]; then echo 'lp: The printer or class does not exist.' >&2; exit 1; fi\n");
        // Closing writes out the buffered text, and it must come before the run: Linux refuses to
        // execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // The directory goes in front so that this lp is found before an installed one; the old
        // path stays behind it for other programs.
        qputenv("PATH", QFile::encodeName(dir.path()) + ":" + oldPath);
        qputenv("LP_LOG", QFile::encodeName(log));
        const QString file = dir.filePath(QStringLiteral("Bill8X6.txt"));

        // If a shell read this queue name, it would run touch and create a file named pwned in the
        // working directory. The log must show the name as one unchanged line, and the file must
        // not exist.
        const print::Result ok = print::submitRaw(QStringLiteral("q;touch${IFS}pwned"), file);
        QVERIFY2(ok.ok(), qPrintable(ok.message));
        QFile args(log);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(),
                 QByteArray("-d\nq;touch${IFS}pwned\n-o\nraw\n") + QFile::encodeName(file) + "\n");
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));

        qputenv("LP_FAIL", "1");
        const print::Result failed = print::submitRaw(QStringLiteral("LPT1"), file);
        // The environment is restored before the checks, because a failing QCOMPARE leaves the
        // function at once and later code would still see the changed values.
        qunsetenv("LP_FAIL");
        qputenv("PATH", oldPath);
        QCOMPARE(int(failed.status), int(print::Result::Failed));
        QCOMPARE(failed.code, 1);
        // The script's echo ends with a line break that is absent here, so the message must arrive
        // with it removed.
        QCOMPARE(failed.message, QStringLiteral("lp: The printer or class does not exist."));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file is
// included afterwards because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestTextLayouts)
#include "tst_textlayouts.moc"
