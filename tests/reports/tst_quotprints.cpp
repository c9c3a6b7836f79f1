// The quotation print window and the two quotation registers over the
// sample company's quotations and one saved here: the printed figures equal
// the stored quotation as the quotation arithmetic works it out, the terms
// print below each quotation, and the windows keep to the company's
// quotations. The text modes have no quotation layout and print nothing.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Prompts.h"
#include "ReportTestKit.h"
#include "RunToPdf.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/YearFiles.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Validation.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RptQuotBill.h"
#include "reports/RptQuotPrdWse.h"
#include "reports/RptQuotPrtyWse.h"
#include "requisitions/QuotStore.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace reportstest;
using namespace requisitions;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// The sample's quotations are in 2025-26.
const QuotContext kCtx{1, 1, 1, 0, QStringLiteral("1")};

// Holds the folder one test works in, with company 1 and year 1 open, the same pair kCtx starts
// with. The report definitions are copied in after the company is opened, and the PDFs are written
// beside them.
struct YearFolder {
    testsupport::ProgramFolder folder;
    YearFolder() {
        folder.openCompany(1, 1);
        copyDefinitions(folder);
    }
    QString out(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

// Finds the key by prefix and number, then loads the whole document. A missing quotation ends the
// program through qFatal instead of failing one row, as the tests have nothing to compare without
// it.
QuotDoc loadByNo(const QString& prefix, qint64 no) {
    const qint32 id = FindQuotation(cnYear, kCtx, prefix, no);
    const std::optional<QuotDoc> d = LoadQuotation(cnYear, cnMaster, kCtx, id);
    if (!d) qFatal("quotation %s%lld missing", qPrintable(prefix), no);
    return *d;
}

// A quotation entered here: a rate typed with three places, a discount typed
// as a value, and a term with an apostrophe.
//   1: 3 x 33.33 = 99.99, no discount
//   2: 7 x 12.345 entered: rate 12.35, amount 7 x 12.35 = 86.45, disc value
//      6.42 (7.43 %), total 80.03.
// Net 180.02. `large` takes rates that bring the figures to thousands of
// crores, each printed whole and apart from its neighbours.
// `fine` takes a quantity with four places and a vendor name of 40 characters.
QuotDoc saveOwnQuotation(bool large = false, bool fine = false) {
    QuotDoc d;
    d.header.docPref = QStringLiteral("TQ/");
    d.header.docNo = 1;
    d.header.docDate = QDate(2025, 12, 12);
    d.header.billNo = QStringLiteral("SGF/771");
    d.header.billDate = QDate(2025, 12, 11);
    d.header.actId = 33;
    // The vendor's name belongs to the account master, not to the quotation, so it is changed
    // there, ahead of the reload at the end that gives the caller the party name.
    if (fine)
        cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActName = ? WHERE ActId = 33"),
                         {QStringLiteral("WARDHMAN WOMEN MOULDINGS & WORKS, MUMBAI")});
    d.header.narration = QStringLiteral("Fasteners, urgent");
    QuotLine a;
    a.srNo = 1;
    // With large set, the first line comes to 3 x 33330000000.33 = 99990000000.99.
    FillFromProduct(a, 13, {}, {}, 1, {}, C(large ? "33330000000.33" : "33.33"));
    ValidColQty(a, C("3"));
    QuotLine b;
    b.srNo = 2;
    // The rate of 1 is a placeholder that ValidColRate replaces below. Passing the typed rate
    // through that check is what rounds 12.345 to 12.35 and works the amount out again.
    FillFromProduct(b, 14, {}, {}, 1, {}, C("1"));
    // With fine set, the amount is 7777.7777 x 12.35 = 96055.554595, kept as 96055.55.
    ValidColQty(b, C(fine ? "7777.7777" : "7"));
    ValidColRate(b, C(large ? "12345000000.345" : "12.345"));
    // Comes after quantity and rate because the discount is measured against the amount: 6.42 of
    // 86.45 is 7.43 %. A refusal stops the program, since the expected net would no longer hold.
    if (!ValidColDiscVal(b, C(large ? "6420000000.42" : "6.42")).accepted) qFatal("discount refused");
    d.lines << a << b;
    d.terms << QuotTerm{1, {}, QStringLiteral("Buyer's cheque, 15 days")}
            << QuotTerm{2, {}, QStringLiteral("Ex-stock")};
    const QuotSaveResult r =
        SaveQuotation(cnYear, cnMaster, kCtx, d, true, Globals::dtYearFrDt, Globals::dtYearToDt);
    if (!r.ok) qFatal("save failed: %s", qPrintable(r.message));
    // Returns the stored document instead of d, so the caller gets the key along with the product
    // codes, unit names and party name that the prints are compared with.
    return *LoadQuotation(cnYear, cnMaster, kCtx, r.spId);
}

// A quantity prints with the places it was entered with.
QString qtyText(const Currency& q) {
    return q.toString();
}

// Every figure a printed line carries, in print order.
QStringList printedLine(const QuotLine& l, bool withCode) {
    QStringList parts;
    if (withCode) parts << l.prdCode;
    parts << qtyText(l.qty) << l.unitName << reports::moneyText(l.rate) << reports::moneyText(l.amount);
    // A line without a discount is expected to go straight from amount to total, so neither the
    // percentage nor the value is looked for.
    if (!l.discVal.isZero()) parts << l.discRate.toString(2) << reports::moneyText(l.discVal);
    parts << reports::moneyText(l.total);
    return parts;
}

// Each row must be found together on one line of the text, while the absent strings must not occur
// anywhere in it. A failing QVERIFY2 returns from this helper and not from the test, so the caller
// carries on with its next statement.
void expectRows(const QString& text, const QList<QStringList>& rows, const QStringList& absent = {}) {
    for (const QStringList& row : rows)
        QVERIFY2(!lineWith(text, row).isEmpty(),
                 qPrintable(row.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral("\n") + text));
}

// The same with every figure whole: "3" is not read out of "3.00".
void expectWholeRows(const QString& text, const QList<QStringList>& rows) {
    for (const QStringList& row : rows)
        QVERIFY2(!lineWithWhole(text, row).isEmpty(),
                 qPrintable(row.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
}

// A register into a PDF through the printer (the registers offer no file).
QString registerToPdf(RptFrame& w, const QString& out) {
    return runToPdf(w, out, true);
}

QString billToPdf(RptQuotBill& w, const QString& out) {
    // Clears an earlier print of the same name first. Otherwise a refused run would find the old
    // file and return its text, and the refusal tests, which take an empty string to mean nothing
    // was printed, would be misled.
    QFile::remove(out);
    w.optFile->setChecked(true);
    w.txtFileName->setText(out);
    w.cmdOk->click();
    return QFile::exists(out) ? pdfText(out, true) : QString();
}

// Picks one party or product the way a user does: the option is clicked so that its handlers run,
// the name is typed, and the field's validation is then run by hand. Setting the edit text alone
// does not select an entry in a combo box.
void choose(RptFrame& w, const QString& name) {
    w.OptSelected->click();
    w.CmbSelected->setEditText(name);
    QVERIFY(ui::Validation::of(&w)->validate(w.CmbSelected));
}

} // namespace

class TestQuotPrints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row. The day is fixed before the company is
    // opened; the registers take it as the end of their default range, which partyWise checks as
    // 10 February 2026.
    void init() {
        WindowRegistry::clear();
        testsupport::coreSwitches().fixToday(QDate(2026, 2, 10));
        m_folder = std::make_unique<YearFolder>();
        Globals::intUserId = 1;
    }
    void cleanup() {
        // The handler set in textModesPrintNothing holds a reference to a local counter of that
        // test, so it must not outlive it.
        report::Engine::clearPrintHandler();
        // Both globals are shared by the whole program; the register tests set the document kind,
        // and it would otherwise carry over into the next test.
        Globals::intDocId = 0;
        Globals::lngPrnTrnId = 0;
        m_folder.reset();
        docservices::YearFiles::reset();
        testsupport::coreSwitches().releaseToday();
        // Objects handed to deleteLater are destroyed at this point instead of lingering into the
        // next test, since no event loop is running here to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The sample's first quotation worked out by hand, and one saved here,
    // print what the store holds.
    void printEqualsTheStore_data() {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("fine");
        QTest::newRow("sample QR/1") << false << false << false;
        QTest::newRow("saved here") << true << false << false;
        QTest::newRow("saved here, large figures") << true << true << false;
        QTest::newRow("four-place quantity, 40-character vendor") << true << false << true;
    }
    void printEqualsTheStore() {
        QFETCH(bool, own);
        QFETCH(bool, large);
        QFETCH(bool, fine);
        const QuotDoc d = own ? saveOwnQuotation(large, fine) : loadByNo(QStringLiteral("QR/"), 1);
        const Currency net = QuotNet(d.lines);
        // The nets worked out by hand apply to the plain rows: 99.99 + 80.03 = 180.02 for the
        // saved one. The large and fine rows rely on the arithmetic checks in the loop below.
        if (!large && !fine) QCOMPARE(net, own ? C("180.02") : C("66798.75"));

        RptQuotBill w(DocHandOver{198, d.header.spId, {}});
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Quotation Report"));
        QString text;
        {
            testsupport::Prompts none;
            text = billToPdf(w, m_folder->out(large  ? QStringLiteral("quot-large.pdf")
                                              : fine ? QStringLiteral("quot-fine.pdf")
                                              : own  ? QStringLiteral("quot-own.pdf")
                                                     : QStringLiteral("quot-qr1.pdf")));
        }
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        const QString selection = QStringLiteral("{Sp.SPId} = ") + QString::number(d.header.spId);
        // After the run the report object still points at the terms subreport, so the selection
        // read next is the subreport's. It has to name the same quotation, or the terms of others
        // would print below this one.
        QCOMPARE(w.Cr.subreportToChange(), QStringLiteral("subRptTerm"));
        QCOMPARE(w.Cr.selectionFormula(), selection);
        QCOMPARE(w.Cr.dataFiles(0), Globals::strMasterDbPath);
        // An empty name turns the report object back to the main report, whose selection and
        // formulas are read from here on.
        w.Cr.setSubreportToChange(QString());
        QCOMPARE(w.Cr.selectionFormula(), selection);
        QCOMPARE(w.Cr.formulas(6),
                 QStringLiteral("Compstate= '") + Globals::strCompState + QLatin1Char('\''));

        QList<QStringList> rows;
        for (const QuotLine& l : d.lines) {
            // Ties the stored figures to each other before the print is compared with them. For
            // the second large line, 7 x 12345000000.35 = 86415000002.45, and less 6420000000.42
            // that leaves 79995000002.03.
            QCOMPARE(l.amount, (l.qty * l.rate).round(2)); // Qty x Rate = Amount
            QCOMPARE(l.total, l.amount - l.discVal);
            rows << QStringList{QString::number(l.srNo)} + printedLine(l, true);
        }
        rows << QStringList{QStringLiteral("NET"), reports::moneyText(net)};
        rows << QStringList{QStringLiteral("Quotation No."),
                            d.header.docPref + QString::number(d.header.docNo)};
        rows << QStringList{QStringLiteral("Your Ref No."), d.header.billNo};
        for (const QuotTerm& t : d.terms)
            rows << QStringList{t.termName, t.value};
        // This pass asks that the texts of a row share a line; the stricter pass after it also
        // rejects a figure found merely as part of a longer one.
        expectRows(text, rows);
        // Every figure whole, none run into its neighbour.
        for (const QStringList& row : std::as_const(rows))
            QVERIFY2(!lineWithWhole(text, row).isEmpty(),
                     qPrintable(row.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
        QVERIFY2(text.contains(d.header.partyName),
                 qPrintable(d.header.partyName + QLatin1Char('\n') + text));
        QVERIFY(text.contains(d.header.narration));
    }

    // A line entered as the window enters it, a quantity and then a rate or
    // an amount typed, and a discount percentage: the print and both
    // registers show the figures the window showed at once.
    void typedFiguresPrintAsEntered_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<QString>("total"); // the line's total as the window shows it
        // An amount of 100 over 3 gives a rate of 33.33, and the amount is worked back from that
        // rate as 99.99, so the typed 100 does not survive.
        QTest::newRow("amount over three") << "3" << int(QColAmount) << "100"
                                           << "0"
                                           << "99.99";
        // 5 % of 99.99 is 4.9995, rounded to 5.00, which leaves 94.99.
        QTest::newRow("amount over three, 5 %") << "3" << int(QColAmount) << "100"
                                                << "5"
                                                << "94.99";
        // The rate is rounded to 1.01 before it is multiplied, so a thousand come to 1010.00 and
        // not 1005.00.
        QTest::newRow("three-place rate on a thousand") << "1000" << int(QColRate) << "1.005"
                                                        << "0"
                                                        << "1010.00";
        // The rate becomes 311.99 and the amount 1802881637.48; 2.5 % of it is 45072040.94, which
        // leaves 1757809596.54.
        QTest::newRow("three-place rate on millions") << "5778652" << int(QColRate) << "311.988"
                                                      << "2.5"
                                                      << "1757809596.54";
        // Every place of the quantity prints, so that Qty x Rate gives the amount.
        QTest::newRow("four-place quantity") << "31417.0023" << int(QColRate) << "2.5"
                                             << "0"
                                             << "78542.51";
        QTest::newRow("two-place quantity") << "12.5" << int(QColRate) << "4"
                                            << "0"
                                            << "50.00";
    }
    void typedFiguresPrintAsEntered() {
        QFETCH(QString, qty);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, disc);
        QFETCH(QString, total);
        QuotDoc d;
        d.header.docPref = QStringLiteral("TQ/");
        d.header.docNo = 5;
        d.header.docDate = QDate(2025, 12, 12);
        d.header.billNo = QStringLiteral("SGF/775");
        d.header.billDate = d.header.docDate;
        d.header.actId = 33;
        QuotLine l;
        l.srNo = 1;
        FillFromProduct(l, 13, {}, {}, 1, {}, C("1"));
        // Quantity, then rate or amount, then discount: a typed amount is divided by the quantity,
        // and the percentage is taken of the amount that results, so the order decides the
        // figures.
        QVERIFY(ValidColQty(l, *Currency::fromString(qty)).accepted);
        QVERIFY(ValidNumberCol(l, col, *Currency::fromString(typed)).accepted);
        QVERIFY(ValidColDiscRate(l, *Currency::fromString(disc)).accepted);
        QCOMPARE(QuotFmt(l.total), total);
        d.lines << l;
        const QuotSaveResult r =
            SaveQuotation(cnYear, cnMaster, kCtx, d, true, Globals::dtYearFrDt, Globals::dtYearToDt);
        QVERIFY2(r.ok, qPrintable(r.message));
        // Names from the masters; every figure as entered.
        const QuotDoc stored = *LoadQuotation(cnYear, cnMaster, kCtx, r.spId);
        // Keeps the figures as typed and borrows just the code and unit name from the store. A
        // figure altered by saving would then differ from the print's expected row instead of
        // being compared with itself.
        QuotLine entered = l;
        entered.prdCode = stored.lines.value(0).prdCode;
        entered.unitName = stored.lines.value(0).unitName;
        const QString number = QStringLiteral("TQ/5");
        const QString date = QStringLiteral("12-12-2025");
        const QString net = reports::moneyText(l.total);

        RptQuotBill bill(DocHandOver{198, r.spId, {}});
        bill.show();
        QString text;
        {
            testsupport::Prompts none;
            text = billToPdf(bill, m_folder->out(QStringLiteral("typed-bill.pdf")));
        }
        QVERIFY2(!text.isEmpty(), qPrintable(bill.Cr.lastError()));
        expectRows(text, {QStringList{QStringLiteral("1")} + printedLine(entered, true),
                          {QStringLiteral("NET"), net}});

        // Set before either register is built, because they serve a document kind taken from this
        // global and not from a hand-over as the bill window does.
        Globals::intDocId = 198;
        RptQuotPrtyWse party;
        party.show();
        choose(party, stored.header.partyName);
        {
            testsupport::Prompts none;
            text = registerToPdf(party, m_folder->out(QStringLiteral("typed-party.pdf")));
        }
        QVERIFY2(!text.isEmpty(), qPrintable(party.Cr.lastError()));
        expectRows(
            text,
            {{number, date, d.header.billNo}, printedLine(entered, true), {QStringLiteral("Net"), net}});
        expectWholeRows(text, {printedLine(entered, true)});

        RptQuotPrdWse product;
        product.show();
        // From and to are the same day, so the line appears only if both ends of the range count
        // as inside it.
        product.DTPFrDt->setDate(d.header.docDate);
        product.DTPToDt->setDate(d.header.docDate);
        {
            testsupport::Prompts none;
            text = registerToPdf(product, m_folder->out(QStringLiteral("typed-product.pdf")));
        }
        QVERIFY2(!text.isEmpty(), qPrintable(product.Cr.lastError()));
        // In the product register the date and number lead the line itself, whereas the party
        // register prints them in a heading row above its lines.
        expectWholeRows(text, {QStringList{date, number} + printedLine(entered, false)});
    }

    // The plain-text printers have no quotation layout: Printer with a text
    // mode says so and nothing is printed; Window Mode prints.
    void textModesPrintNothing_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("printed");
        QTest::newRow("6 X 6, chosen at start") << "OptText66" << false;
        QTest::newRow("8 X 6") << "OptText86" << false;
        QTest::newRow("window mode") << "optWinMode" << true;
    }
    void textModesPrintNothing() {
        QFETCH(QString, mode);
        QFETCH(bool, printed);
        RptQuotBill w(DocHandOver{198, loadByNo(QStringLiteral("QR/"), 2).header.spId, {}});
        w.show();
        // The print mode choices are locked until Printer is selected, yet a text mode is already
        // checked underneath. Choosing Printer and running at once would therefore use 6 X 6, the
        // first row of the data.
        QVERIFY(!w.frPrMode->isEnabled());
        QVERIFY(w.OptText66->isChecked());
        QVERIFY(w.optTextMode->isHidden());
        w.optPrinter->setChecked(true);
        QVERIFY(w.frPrMode->isEnabled());
        w.frPrMode->findChild<QRadioButton*>(mode)->setChecked(true);
        int pages = 0;
        // Takes the place of a real printer: it counts the pages it is handed and reports success,
        // so the count shows whether anything was sent.
        report::Engine::setPrintHandler([&pages](const report::Renderer& doc, const QString&, QString*) {
            pages += doc.pageCount();
            return true;
        });
        {
            testsupport::Prompts p;
            if (!printed) p.expect(QStringLiteral("no layout for a quotation"));
            w.cmdOk->click();
        }
        QCOMPARE(pages > 0, printed);
        // A refused run leaves the report file name empty, which shows that it stopped before a
        // layout was chosen.
        QCOMPARE(w.Cr.reportFileName().isEmpty(), !printed);
        // Screen and File ignore the print mode: the frame is off again.
        w.optFile->setChecked(true);
        QVERIFY(!w.frPrMode->isEnabled());
    }

    // Without a print format nothing runs; a key that is not a quotation of
    // the company and year prints nothing.
    void refusals() {
        const QuotDoc d = loadByNo(QStringLiteral("QR/"), 3);
        {
            RptQuotBill w(DocHandOver{198, d.header.spId, {}});
            w.show();
            // The format is emptied after the window is open, so the message proves that it is
            // looked up when the print is run and not when the window is built.
            Globals::cnFormDef.execute(QStringLiteral("UPDATE PrnFrmt SET FrmtName = '' WHERE DocId = 198"));
            testsupport::Prompts p;
            p.expect(QStringLiteral(
                "Printing format for this has not been set.\n\nGo to menu 'Utilities\\Document "
                "print format setting', set the format and proceed."));
            QVERIFY(billToPdf(w, m_folder->out(QStringLiteral("none.pdf"))).isEmpty());
            QCOMPARE(p.shown().value(0).title, QStringLiteral("Validation Message"));
            // Puts the format back for the company year in use, so that the second half gets past
            // this check and reaches the search for the document.
            Globals::cnFormDef.execute(
                QStringLiteral("UPDATE PrnFrmt SET FrmtName = 'rptQuotRec.rpt' WHERE DocId = 198 "
                               "AND OldId = 1"));
        }
        // A quotation that does exist, but under OldId 2, while the open year is 1. Together with
        // key 0 it covers a document of another year and no document at all, and both give the
        // same message.
        cnYear.execute(
            QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id) "
                           "VALUES (9500, 'QR/', 9, 1, 2, 198, '2025-06-01', 32)"));
        for (qint32 id : {9500, 0}) {
            RptQuotBill w(DocHandOver{198, id, {}});
            w.show();
            testsupport::Prompts p;
            p.expect(QStringLiteral("The document to print was not found."));
            QVERIFY(billToPdf(w, m_folder->out(QStringLiteral("other.pdf"))).isEmpty());
        }
    }

    // Party wise: every quotation of the range under its party with its net
    // and terms, party totals; "Selected" keeps to one party.
    void partyWise() {
        const QuotDoc own = saveOwnQuotation();
        const QList<QuotDoc> sample{loadByNo(QStringLiteral("QR/"), 1), loadByNo(QStringLiteral("QR/"), 2),
                                    loadByNo(QStringLiteral("QR/"), 3)};
        Globals::intDocId = 198;
        RptQuotPrtyWse w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Party wise Quotation Received Report"));
        // The registers have no file option, so the pointer is null here and must not be used as
        // it is for the bill.
        QVERIFY(!w.optFile);
        // The default range runs from the first day of the financial year to the day fixed in
        // init.
        QCOMPARE(w.DTPFrDt->date(), QDate(2025, 4, 1));
        QCOMPARE(w.DTPToDt->date(), QDate(2026, 2, 10));
        QString text;
        {
            testsupport::Prompts none;
            text = registerToPdf(w, m_folder->out(QStringLiteral("party-all.pdf")));
        }
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        w.Cr.setSubreportToChange(QString());
        // Compared letter for letter, uneven spaces included, so any change to how the selection
        // is put together shows up here.
        QCOMPARE(w.Cr.selectionFormula(),
                 QStringLiteral(
                     "{Sp.DocDate} >= date( 2025,04,01)and {Sp.DocDate} <= date( 2026,02, 10) and "
                     "{SP.SPId} = {SPDet.SPId} and {SP.DocId} = 198 and {SP.NewId} = 1 and {SP.OldId} = 1"));
        QCOMPARE(w.Cr.formulas(7), QStringLiteral("DateRange = 'From 01-04-2025 To 10-02-2026'"));
        QVERIFY(text.contains(QLatin1String("From 01-04-2025 To 10-02-2026")));
        // Adds up the nets of the three sample quotations and the one saved here, to be compared
        // with the printed grand total.
        Currency grand;
        for (const QuotDoc& d : sample + QList<QuotDoc>{own}) {
            QList<QStringList> rows;
            rows << QStringList{d.header.docPref + QString::number(d.header.docNo),
                                d.header.docDate.toString(QStringLiteral("dd-MM-yyyy")), d.header.billNo};
            for (const QuotLine& l : d.lines)
                rows << printedLine(l, true);
            rows << QStringList{QStringLiteral("Net"), reports::moneyText(QuotNet(d.lines))};
            for (const QuotTerm& t : d.terms)
                rows << QStringList{t.termName, t.value};
            expectRows(text, rows);
            QVERIFY(text.contains(d.header.partyName));
            grand += QuotNet(d.lines);
        }
        expectRows(text, {{QStringLiteral("Grand Total"), reports::moneyText(grand)}});

        choose(w, QStringLiteral("GODAVARI BEARING HOUSE"));
        {
            testsupport::Prompts none;
            text = registerToPdf(w, m_folder->out(QStringLiteral("party-one.pdf")));
        }
        w.Cr.setSubreportToChange(QString());
        QVERIFY(w.Cr.selectionFormula().endsWith(QLatin1String(" and {ActMst.ActId} = 32")));
        // This party has one quotation in the range, so party total and grand total are both the
        // net of QR/1. The strings that must be absent come from the other three quotations.
        expectRows(text,
                   {{QStringLiteral("Party Total"), reports::moneyText(QuotNet(sample[0].lines))},
                    {QStringLiteral("Grand Total"), reports::moneyText(QuotNet(sample[0].lines))}},
                   {own.header.partyName, sample[1].header.partyName, sample[2].header.billNo});
    }

    // Product wise: each product's lines, only inside the range (its first
    // and last day included); "Selected" keeps to one product.
    void productWise() {
        const QuotDoc q1 = loadByNo(QStringLiteral("QR/"), 1);
        const QuotDoc q2 = loadByNo(QStringLiteral("QR/"), 2);
        const QuotDoc q3 = loadByNo(QStringLiteral("QR/"), 3);
        Globals::intDocId = 198;
        RptQuotPrdWse w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Product Wise Quotation Received Report"));
        // The range is set to the dates of the first two quotations themselves, so both lie on its
        // edge, and the third falls outside.
        w.DTPFrDt->setDate(q1.header.docDate);
        w.DTPToDt->setDate(q2.header.docDate);
        QString text;
        {
            testsupport::Prompts none;
            text = registerToPdf(w, m_folder->out(QStringLiteral("product-range.pdf")));
        }
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        QList<QStringList> rows;
        Currency grand;
        for (const QuotDoc& d : {q1, q2})
            for (const QuotLine& l : d.lines) {
                rows << QStringList{d.header.docDate.toString(QStringLiteral("dd-MM-yyyy")),
                                    d.header.docPref + QString::number(d.header.docNo)} +
                            printedLine(l, false);
                // Adds line totals instead of quotation nets, because this register groups by
                // product and splits a quotation over several groups.
                grand += l.total;
            }
        rows << QStringList{QStringLiteral("Grand Total"), reports::moneyText(grand)};
        expectRows(text, rows, {q3.header.billNo, q3.lines[0].prdName});

        // Another window left a different kind behind: the register keeps to quotations.
        Globals::intDocId = 2;
        choose(w, q1.lines[0].prdName);
        {
            testsupport::Prompts none;
            text = registerToPdf(w, m_folder->out(QStringLiteral("product-one.pdf")));
        }
        w.Cr.setSubreportToChange(QString());
        QVERIFY(w.Cr.selectionFormula().contains(QLatin1String("{SP.DocId} = 198 ")));
        QVERIFY(w.Cr.selectionFormula().endsWith(QLatin1String(" and {PrdMst.PrdId} = 9")));
        // The first line of both quotations is for the same product, so its total is the sum of
        // the two; their second lines are for others and must be gone.
        const Currency bearing = q1.lines[0].total + q2.lines[0].total;
        expectRows(text, {{QStringLiteral("Product Total"), reports::moneyText(bearing)}},
                   {q1.lines[1].prdName, q2.lines[1].prdName});
    }

    // The run checks of both registers; a refused run prints nothing.
    void registerRunChecks_data() {
        QTest::addColumn<bool>("byParty");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("message");
        const QDate in(2025, 6, 1);
        // The open year runs from 1 April 2025 to 31 March 2026, so this row and the next miss it
        // by a single day on either side.
        QTest::newRow("from before the year")
            << true << QDate(2025, 3, 31) << in << false << "Date is out of financial year";
        QTest::newRow("to after the year")
            << false << in << QDate(2026, 4, 1) << false << "Date is out of financial year";
        QTest::newRow("from after to")
            << true << QDate(2025, 7, 1) << in << false << "From Date Should not be Greater than To Date";
        // The dates are valid in the last two rows, so the run gets past the date checks and stops
        // at the missing name.
        QTest::newRow("no party chosen") << true << in << in << true << "Please Select the Party.";
        QTest::newRow("no product chosen") << false << in << in << true << "Please Select the product.";
    }
    void registerRunChecks() {
        QFETCH(bool, byParty);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, selected);
        QFETCH(QString, message);
        // Held through the common base, which has the dates, options and run button, so one body
        // serves both registers.
        std::unique_ptr<RptFrame> w;
        if (byParty)
            w = std::make_unique<RptQuotPrtyWse>();
        else
            w = std::make_unique<RptQuotPrdWse>();
        w->show();
        w->DTPFrDt->setDate(from);
        w->DTPToDt->setDate(to);
        if (selected) w->OptSelected->click();
        testsupport::Prompts p;
        p.expect(message);
        QVERIFY(registerToPdf(*w, m_folder->out(QStringLiteral("refused.pdf"))).isEmpty());
    }

    // The quotation menus open the registers by name.
    void menuOpensTheRegisters() {
        // The windows have to be registered first, since the menu opens them by name.
        reports::registerWindows();
        auto main = std::make_unique<MDIPur>();
        main->show();
        main->menuAction(QStringLiteral("mnuQTNPrty2"))->trigger();
        // A QPointer turns null when its widget is destroyed, so the last check can show that the
        // register went with the main window.
        QPointer<QWidget> w = main->findWindow(QStringLiteral("RptQuotPrtyWse"));
        QVERIFY(w);
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        main->menuAction(QStringLiteral("mnuQTNPrd2"))->trigger();
        QVERIFY(main->findWindow(QStringLiteral("RptQuotPrdWse")));
        main.reset();
        // Carries out deletions that closing the main window may have put off, before the pointer
        // is tested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

private:
    std::unique_ptr<YearFolder> m_folder;
};

QTEST_MAIN(TestQuotPrints)
#include "tst_quotprints.moc"
