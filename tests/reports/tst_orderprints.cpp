// Orders of both layouts entered as their windows enter them, with every
// kind of charge, saved through the order store, then printed to PDF and
// listed in the date-wise register: the printed net, the amount in words and
// every line's figures equal the window's, and every printed line reads
// Qty x Rate = Amount.

#include "Fixture.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "core/mdlDate.h"
#include "docservices/Register.h"
#include "docservices/YearFiles.h"
#include "docservices/mdlTextPrint.h"
#include "orders/DocChargeEntry.h"
#include "orders/LineTaxEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "orders/OrderWindow.h"
#include "orders/Register.h"
#include "platform/report/Engine.h"
#include "platform/ui/DatePicker.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RptSO.h"
#include "reports/RptSODatewise.h"
#include "requisitions/RequisitionChain.h"
#include "requisitions/RequisitionStore.h"
#include "sales/SalesOrderDocEntry.h"
#include "sales/SalesOrderEntry.h"
#include "sales/SalesOrderStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

using namespace orders;
using namespace reportstest;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

// Dereferences the parsed value without testing it, so the text must be a plain number that
// Currency::fromString accepts.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Quantity x rate worked as by hand: the whole product (eight places), then
// to the paisa half away from zero.
Currency handAmount(const Currency& qty, const Currency& rate) {
    // Both raw values carry Currency::Scale, so the product carries it twice. It needs 128 bits:
    // the large per-line order has 100 x 14500000000, whose raw product of 1.45e20 would overflow
    // a qint64.
    const __int128 exact = __int128(qty.raw()) * rate.raw();
    constexpr __int128 perPaisa = __int128(Currency::Scale) * Currency::Scale / 100;
    // The integer division below cuts towards zero, so adding half a paisa with the sign of the
    // product rounds halves away from zero. For 545.2263 x 945.36 the exact 515435.134968 plus
    // 0.005 is cut to 515435.13.
    const __int128 half = exact < 0 ? -perPaisa / 2 : perPaisa / 2;
    return Currency::fromRaw(qint64((exact + half) / perPaisa * (Currency::Scale / 100)));
}

const OrderContext kCtx{1, 2, 1, 0};
// Falls inside 1 to 31 May 2026, the range registerEqualsTheWindow asks the register for. Moving
// it out of that month would leave that register without the two orders.
const QDate kOrderDate(2026, 5, 4);

// The number is 1 in every document made here, so the prefix alone tells one from another, and the
// printed number expected is the prefix followed by 1. Tax type and status are left for the caller
// to fill where the layout needs them.
OrderHeader header(const QString& prefix, qint32 actId) {
    OrderHeader h;
    h.docPref = prefix;
    h.docNo = 1;
    h.docDate = kOrderDate;
    h.effDate = kOrderDate;
    h.actId = actId;
    h.remarks = QStringLiteral("Printed against the window");
    return h;
}

// One printed line as the window shows it: every figure the line prints.
struct LineShown {
    int srNo = 0;
    // Kept as text, since an open line prints the word "Open" in place of a figure.
    QString qty;
    // The tax here is everything the value adds to the discounted amount, not the sales tax alone;
    // shown() derives it.
    Currency rate, amount, disc, tax, value;
    QStringList taxes; // each tax of the line with its percent and amount
};

// What a saved order must print: its lines, the window's net (whose words
// the window hands over) and the charges below the lines.
struct Expected {
    // The key under which the tests load the stored order again and hand it to the print.
    qint32 spOrdId = 0;
    QString docNo;
    Currency net;
    QList<LineShown> lines;
    QList<QStringList> charges; // label start and amount text, in print order
};

// A zero rate drops the " @ " part, which is how packing, an amount without a percentage, comes
// out as "Packing: " and its amount.
QString taxItem(const QString& label, const Currency& rate, const Currency& amount) {
    return (rate.isZero() ? label : label + QStringLiteral(" @ ") + reports::percentText(rate)) +
           QStringLiteral(": ") + reports::moneyText(amount);
}

// The caller passes the value because the layouts build it differently: total plus cess with taxes
// per line, the bare total with document-level charges.
LineShown shown(const OrderLine& l, const Currency& value, bool perLine) {
    LineShown s;
    // With document-level charges, duty, cess and packing are printed below the lines, so just the
    // sales tax can become an item of the line itself.
    if (perLine) {
        if (!l.edVal.isZero()) s.taxes << taxItem(QStringLiteral("Excise Duty"), l.edRate, l.edVal);
        if (!l.cessVal.isZero()) s.taxes << taxItem(QStringLiteral("Education Cess"), l.cessRate, l.cessVal);
        if (!l.packVal.isZero()) s.taxes << taxItem(QStringLiteral("Packing"), {}, l.packVal);
    }
    // The label is the line's own tax type, such as CST, so a line saved with the wrong type fails
    // the text check even when its figures agree.
    if (!l.staxVal.isZero()) s.taxes << taxItem(l.taxType, l.staxRate, l.staxVal);
    s.srNo = l.srNo;
    s.qty = l.open ? QStringLiteral("Open") : l.qty.toString();
    s.rate = l.rate;
    s.amount = l.amount;
    s.disc = l.discVal;
    s.value = value;
    // Works back from the value instead of adding the taxes up, so it covers whatever the layout
    // puts into the value. A line of 4920.00 less 246.00 with a value of 4767.48 gives 4767.48 -
    // 4920.00 + 246.00 = 93.48.
    s.tax = value - l.amount + l.discVal;
    return s;
}

// The order window with taxes per line: discount, duty, cess, packing and
// sales tax of both kinds on its lines; `large` takes rates that bring the
// figures to lakhs of crores.
Expected savePerLineOrder(bool large = false) {
    // Types the two lines into the entry, saves them and returns what the entry itself showed. The
    // expected figures are thus taken from the window's side and not read back from the database
    // or the print.
    DbOrderLookups masters{cnMaster, 1};
    LineTaxEntry entry{masters};
    const OrderHeader h = header(QStringLiteral("TPL/"), 32);
    entry.docDate = h.docDate;
    entry.actId = h.actId;
    entry.dutyFollows = true;
    entry.newDocument();
    entry.setExtraDefinitions(ExtraDefinitions(cnMaster, 1));
    // A refused cell ends the run through qFatal, as an order missing one figure would make every
    // later comparison meaningless. QVERIFY can't serve here: it leaves with a bare return, and
    // this function has to return a value.
    auto set = [&](int row, int col, const char* text) {
        const CellResult r = entry.commitText(row, col, QString::fromLatin1(text));
        if (!r.accepted) qFatal("cell %d refused: %s", col, qPrintable(r.message));
    };
    int r = entry.entryRow();
    set(r, linetax::ColCode, "BR-6205");
    set(r, linetax::ColQty, "100");
    set(r, linetax::ColRate, large ? "14500000000" : "145");
    set(r, linetax::ColDiscRate, "5");
    set(r, linetax::ColEDRate, "16");
    set(r, linetax::ColCessRate, "2");
    set(r, linetax::ColPack, "120");
    set(r, linetax::ColSTaxRate, "4");
    set(r, linetax::ColRemark, "Sealed both sides");
    // The second line has no discount, so one line of this order prints a discount figure and the
    // other leaves that column blank.
    r = entry.entryRow();
    set(r, linetax::ColCode, "BR-6308");
    set(r, linetax::ColQty, "10");
    set(r, linetax::ColRate, large ? "41075000000.75" : "410.75");
    set(r, linetax::ColEDRate, "12.5");
    set(r, linetax::ColCessRate, "3");
    set(r, linetax::ColPack, "50");
    // The tax type goes in through a call of its own, not as cell text, and before the rate that
    // belongs to it. The first line keeps the type the entry gave it.
    entry.commitTaxType(r, QStringLiteral("CST"));
    set(r, linetax::ColSTaxRate, "2");
    // Must come after the last cell and before the document and the net are taken, since both the
    // saved order and the expected net rest on these totals.
    entry.calcTotals();

    SaveRequest req;
    req.doc = entry.document(h);
    // Tells the store which of the two layouts it is saving; saveDocumentLevelOrder leaves this
    // flag at its default.
    req.perLineTax = true;
    const SaveResult s = SaveOrder(cnYear, cnMaster, kCtx, req);
    if (!s.ok) qFatal("save failed: %s", qPrintable(s.message));

    Expected e;
    e.spOrdId = s.spOrdId;
    e.docNo = QStringLiteral("TPL/1");
    e.net = entry.totals.net;
    // The line's total does not hold its cess in this layout, so the cess is added to reach the
    // value that is printed.
    for (const OrderLine& l : entry.lines())
        e.lines.append(shown(l, l.total + l.cessVal, true));
    return e;
}

// The order window with document-level charges: line discount and line
// sales tax, then every charge box, the duty, the document tax and rounding.
Expected saveDocumentLevelOrder(bool large = false) {
    // Works like savePerLineOrder, but most charges are typed into the boxes of the document, and
    // their amounts are then read from the footer to form the list expected below the lines.
    DbOrderLookups masters{cnMaster, 1};
    // The entry rounds its net through this callback, the result being footer.rndNet. With the
    // sample company's setting, a net of 931591.49 becomes 931591, as halfPaisaLinesAsWorkedByHand
    // shows.
    DocChargeEntry entry{
        masters, [](const Currency& net) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, net, -1); }};
    const OrderHeader h = header(QStringLiteral("DLC/"), 31);
    entry.docDate = h.docDate;
    entry.actId = h.actId;
    entry.newDocument();
    entry.setExtraDefinitions(ExtraDefinitions(cnMaster, 1));
    // Each cell first gets its key and then its text, the two steps in which a grid hands typing
    // to the entry. A refusal stops the run, as in savePerLineOrder.
    auto set = [&](int row, int col, const char* text) {
        entry.gridKey(row, col, nullptr, nullptr);
        const CellResult r = entry.commitText(row, col, QString::fromLatin1(text));
        if (!r.accepted) qFatal("cell %d refused: %s", col, qPrintable(r.message));
    };
    int r = entry.entryRow();
    set(r, ColCode, "BR-6205");
    set(r, ColQty, "100");
    set(r, ColRate, large ? "22750000000.50" : "45.50");
    // No sales tax rate is typed on either line. printEqualsTheWindow demands a tax item on every
    // line, so the entry has to find the rate from the tax type chosen here.
    entry.commitTaxType(r, QStringLiteral("LST"));
    r = entry.entryRow();
    set(r, ColCode, "BR-6308");
    set(r, ColQty, "12");
    set(r, ColRate, large ? "41000000000" : "410");
    set(r, ColDiscRate, "5");
    entry.commitTaxType(r, QStringLiteral("CST"));
    // Types a charge box in two steps, key then value. Rates are what gets typed; the amounts are
    // left for the entry to work out and are read from the footer afterwards.
    auto box = [&](int b, const char* value) {
        entry.boxKey(b);
        entry.boxChanged(b, C(value), true);
    };
    box(PackRate, "1");
    box(DiscRate, "2");
    // The duty has its own pair of calls, changed and then left, as it is not one of the charge
    // boxes.
    entry.dutyRateChanged(C("12.5"));
    entry.dutyRateLeft();
    box(ETRate, "2");
    box(LORate, "1");
    // Chosen before the rate in the next line, so that the 5 percent belongs to VAT and prints as
    // "VAT @ 5.00%".
    entry.docTaxChanged(DocTax::VAT);
    box(STaxRate, "5");
    box(OctrRate, "1.5");
    box(AORate, "0.5");
    box(Add2Rate, "0.25");

    SaveRequest req;
    // The header has to be assigned first: it replaces the whole structure, so tax type or status
    // set earlier would be lost. The document is put together field by field here, and a part left
    // out would be saved with its default.
    req.doc.header = h;
    req.doc.header.staxType = entry.docTax;
    req.doc.header.sttsId = entry.sttsId;
    req.doc.lines = entry.lines();
    req.doc.terms = entry.filledTerms();
    req.doc.extras = entry.extras;
    req.doc.footer = entry.footer;
    const SaveResult s = SaveOrder(cnYear, cnMaster, kCtx, req);
    if (!s.ok) qFatal("save failed: %s", qPrintable(s.message));

    const Footer& f = entry.footer;
    Expected e;
    e.spOrdId = s.spOrdId;
    e.docNo = QStringLiteral("DLC/1");
    // The expected net is the rounded one. The rounding itself is expected as a charge line of its
    // own further down.
    e.net = f.rndNet;
    for (const OrderLine& l : entry.lines())
        e.lines.append(shown(l, l.total, false));
    using reports::moneyText;
    // In print order. The two deductions are held as positive amounts in their boxes but print
    // with a minus, hence the turned sign. "Sub Total" appears twice, and its amount is what tells
    // the two printed lines apart.
    e.charges = {{QStringLiteral("Packing & Forwarding @ 1.00%"), moneyText(f.box[PackVal])},
                 {QStringLiteral("Less: Discount @ 2.00%"), moneyText(-f.box[DiscVal])},
                 {QStringLiteral("Sub Total"), moneyText(f.subTot1)},
                 {QStringLiteral("Excise Duty @ 12.50%"), moneyText(f.dutyVal)},
                 {QStringLiteral("Education Cess @ 2.00%"), moneyText(f.box[ETVal])},
                 {QStringLiteral("Less: Discount on Gross @ 1.00%"), moneyText(-f.box[LOVal])},
                 {QStringLiteral("Sub Total"), moneyText(f.subTot2)},
                 {QStringLiteral("VAT @ 5.00%"), moneyText(f.box[STaxVal])},
                 {QStringLiteral("Octroi @ 1.50%"), moneyText(f.box[OctrVal])},
                 {QStringLiteral("Other Charges @ 0.50%"), moneyText(f.box[AOVal])},
                 {QStringLiteral("Other Charges (2) @ 0.25%"), moneyText(f.box[Add2Val])}};
    // A net that is already in whole rupees prints no such line, so expecting one with a zero
    // amount would fail.
    if (!f.round.isZero()) e.charges.append({QStringLiteral("Round Off"), moneyText(f.round)});
    return e;
}

// The parts a printed line holds, in their order; zero figures print blank.
QStringList lineParts(const LineShown& l) {
    using reports::moneyText;
    QStringList parts{QString::number(l.srNo), l.qty, moneyText(l.rate), moneyText(l.amount)};
    // A blank column leaves nothing in the extracted text, so a part for it would never be found.
    // The first line of the document-level order, having no discount, goes straight from its
    // amount to its tax.
    if (!l.disc.isZero()) parts << moneyText(l.disc);
    if (!l.tax.isZero()) parts << moneyText(l.tax);
    parts << moneyText(l.value);
    return parts;
}

// The figure after "NET AMOUNT" on the print.
QString printedNet(const QString& text) {
    // If the line has no rupee sign, indexOf gives -1 and the whole line is returned; if there is
    // no such line, the result is empty. Either way the comparison with the bare amount fails, so
    // a missing net can't pass unseen.
    const QString line = lineWith(text, {QStringLiteral("NET AMOUNT")});
    return line.mid(line.indexOf(QStringLiteral("₹")) + 1).trimmed();
}

// A stored order line with its figures as a window leaves them; an open one
// keeps only its cess and packing.
OrderLine storedLine(qint32 prdId, const char* qty, const char* rate, const char* disc, const char* ed,
                     const char* cess, const char* pack, const QString& taxType, const char* stax) {
    // Builds a line without any entry behind it, so the taxes are stored just as given and the
    // amount comes from handAmount. The caller still has to number the line.
    OrderLine l;
    l.prdId = prdId;
    l.unitId = 3;
    // The word "Open" in place of a quantity switches the line over: rate, discount, duty and
    // sales tax passed with it are then ignored and stay at their defaults.
    l.open = QByteArray(qty) == "Open";
    if (!l.open) {
        l.qty = C(qty);
        l.rate = C(rate);
        l.amount = handAmount(l.qty, l.rate);
        l.discVal = C(disc);
        l.edVal = C(ed);
        l.taxType = taxType;
        l.staxVal = C(stax);
    }
    l.cessVal = C(cess);
    l.packVal = C(pack);
    return l;
}

} // namespace

// Expected figures come from the entry classes or from sums worked by hand, and are compared with
// the store, the print's own calculation and the text of the finished PDF. QTest runs init and
// cleanup around every data row, so each row has a PrintSession of its own.
class TestOrderPrints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_folder = std::make_unique<PrintSession>(QDate(2026, 6, 15)); }
    // Ends the old session before the next init begins. Without this, the assignment in init would
    // build the new session while the old one was still alive.
    void cleanup() { m_folder.reset(); }

    // Every figure prints whole, apart from its neighbours, also when the
    // figures run to lakhs of crores.
    void printEqualsTheWindow_data() {
        QTest::addColumn<bool>("perLine");
        QTest::addColumn<bool>("large");
        QTest::newRow("taxes per line") << true << false;
        QTest::newRow("document-level charges") << false << false;
        QTest::newRow("taxes per line, large figures") << true << true;
        QTest::newRow("document-level charges, large figures") << false << true;
    }
    void printEqualsTheWindow() {
        QFETCH(bool, perLine);
        QFETCH(bool, large);
        // With large figures the vendor has a name of 40 characters, printed whole.
        const QString vendorName = QStringLiteral("WARDHMAN WOMEN MOULDINGS & WORKS, MUMBAI");
        // 32 is the account of the per-line order and 31 that of the document-level one, so one
        // statement serves both rows.
        if (large)
            cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActName = ? WHERE ActId IN (31, 32)"),
                             {vendorName});
        const Expected e = perLine ? savePerLineOrder(large) : saveDocumentLevelOrder(large);

        // The stored order says the same: the offer carries the net of the
        // layout with taxes per line; the other's stored footer rebuilds it.
        if (perLine) {
            QCOMPARE(
                Currency::fromDouble(cnYear
                                         .scalar(QStringLiteral("SELECT DocAmt FROM LnkNew1 WHERE TrnId = ? "
                                                                "AND DocType = '2'"),
                                                 {e.spOrdId})
                                         .toDouble()),
                e.net);
        } else {
            // The store is asked for the whole order because the rounded net compared here is part
            // of the footer it rebuilds.
            const std::optional<OrderDoc> stored = LoadOrder(cnYear, cnMaster, kCtx, e.spOrdId);
            QVERIFY(stored);
            QCOMPARE(stored->footer.rndNet, e.net);
        }

        // The words are made from the window's net and handed over with the order. The print is
        // therefore checked twice, for the net it works out itself and for the words it was given.
        const QString words = mdlTextPrint::GetAmtInWords(e.net, mdlTextPrint::ModeIndian);
        // The first figure names the kind of document: typedRateGivesOneAmount passes 2 for
        // purchase orders, 5 for requisitions and sales::kSalesOrder for sales orders.
        RptSO w(DocHandOver{2, e.spOrdId, words});
        w.show();
        const QString out =
            m_folder->out(QStringLiteral("%1%2.pdf")
                              .arg(perLine ? QStringLiteral("per-line") : QStringLiteral("doc-level"),
                                   large ? QStringLiteral("-large") : QString()));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        {
            // The scope keeps this object alive just for the click, so it is gone before the PDF
            // is looked at.
            testsupport::Prompts none;
            w.cmdOk->click();
        }
        QVERIFY2(QFile::exists(out), qPrintable(w.Cr.lastError()));
        const QString text = pdfText(out, true);

        QCOMPARE(printedNet(text), reports::moneyText(e.net));
        if (large) QVERIFY2(!lineWith(text, {vendorName}).isEmpty(), qPrintable(text));
        // Long words can break over several printed lines. Collapsing the white space on both
        // sides lets them match wherever the break falls.
        QVERIFY2(text.simplified().contains((words.toUpper() + QStringLiteral(" ONLY")).simplified()),
                 qPrintable(text));
        // The tax items may wrap in the same way and are looked up in this flattened text. The
        // figures of a line are looked up in the unflattened text, where they must stand on one
        // printed line.
        const QString flat = text.simplified();
        Currency amount, disc, tax, value;
        for (const LineShown& l : e.lines) {
            // Checks the expected figures themselves before they are used against the print. The
            // quantity text is parsed back here, which works because neither saved order has an
            // open line.
            QCOMPARE(l.amount, handAmount(*Currency::fromString(l.qty), l.rate)); // Qty x Rate = Amount
            const QStringList parts = lineParts(l);
            QVERIFY2(!lineWithWhole(text, parts).isEmpty(),
                     qPrintable(parts.join(QLatin1String(" | ")) + QLatin1Char('\n') + text));
            amount += l.amount;
            disc += l.disc;
            tax += l.tax;
            value += l.value;
            // Without this, a line that lost all its taxes would pass, as the loop below would
            // have nothing to check.
            QVERIFY(!l.taxes.isEmpty());
            for (const QString& t : l.taxes)
                QVERIFY2(flat.contains(t), qPrintable(t + QLatin1Char('\n') + text));
        }
        // The totals of the lines, each whole.
        QStringList totals{QStringLiteral("Total"), reports::moneyText(amount)};
        if (!disc.isZero()) totals << reports::moneyText(disc);
        if (!tax.isZero()) totals << reports::moneyText(tax);
        totals << reports::moneyText(value);
        QVERIFY2(!lineWithWhole(text, totals).isEmpty(),
                 qPrintable(totals.join(QLatin1String(" | ")) + QLatin1Char('\n') + text));
        // The order with taxes per line has an empty list here, so the loop does nothing for it;
        // the check after it covers that layout by demanding that no such lines are printed.
        for (const QStringList& c : e.charges)
            QVERIFY2(!lineWithWhole(text, c).isEmpty(),
                     qPrintable(c.join(QLatin1String(" | ")) + QLatin1Char('\n') + text));
        if (perLine) {
            // No document charge and no rounding below the lines.
            QVERIFY(!text.contains(QLatin1String("Sub Total")));
            QVERIFY(!text.contains(QLatin1String("Round Off")));
        }
    }

    // A stored order prints the footer its window rebuilds: gross, both
    // sub totals, net and rounded net, for both layouts, with every kind of
    // charge, none, a cancelled order and one of zero figures.
    void printedFooterIsTheShownFooter_data() {
        QTest::addColumn<bool>("perLine");
        QTest::addColumn<QStringList>("boxes"); // the sixteen charge boxes in their order
        QTest::addColumn<QString>("duty");
        QTest::addColumn<QString>("round");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("disc2"); // a second line discount stored beside the first
        // Eight pairs, each a rate followed by its amount. They are stored as they stand, with
        // nothing here working an amount out from its rate.
        const QStringList every =
            QStringLiteral("1 90.16 2 180.33 2 30.41 1 91.2 5 487.04 1.5 146.11 0.5 48.7 "
                           "0.25 24.35")
                .split(QLatin1Char(' '));
        const QStringList none(16, QStringLiteral("0"));
        // The first deduction has a rate and an amount, the second an amount alone, so the footer
        // is also rebuilt from a charge that has no percentage behind it.
        QStringList less = none;
        less[DiscRate] = QStringLiteral("10");
        less[DiscVal] = QStringLiteral("901.61");
        less[LOVal] = QStringLiteral("12.5");
        // After the layout and the boxes, the values in each row are duty, rounding, zero figures,
        // cancelled and the second line discount.
        QTest::newRow("document-level, every charge") << false << every << "1520.5"
                                                      << "0.37" << false << false << "0";
        QTest::newRow("document-level, less-items only") << false << less << "0"
                                                         << "-0.41" << false << false << "0";
        QTest::newRow("document-level, no charge") << false << none << "0"
                                                   << "0" << false << false << "0";
        QTest::newRow("document-level, cancelled") << false << every << "1520.5"
                                                   << "-0.2" << false << true << "0";
        QTest::newRow("document-level, zero figures") << false << none << "0"
                                                      << "0" << true << true << "0";
        QStringList eduTax = none;
        // The 13.83 is the cess of the first line, 2 percent of its duty of 691.60, stored in the
        // footer as well. The print must still reach the net of the window, which would not agree
        // if this cess were added twice.
        eduTax[ETRate] = QStringLiteral("2");
        eduTax[ETVal] = QStringLiteral("13.83");
        QTest::newRow("taxes per line") << true << eduTax << "0"
                                        << "0" << false << false << "0";
        QTest::newRow("taxes per line, zero figures") << true << none << "0"
                                                      << "0" << true << false << "0";
        // The windows take the first line discount only: so does the print.
        QTest::newRow("document-level, both line discounts") << false << every << "1520.5"
                                                             << "0.37" << false << false << "45.25";
        QTest::newRow("taxes per line, both line discounts") << true << eduTax << "0"
                                                             << "0" << false << false << "45.25";
    }

    void printedFooterIsTheShownFooter() {
        QFETCH(bool, perLine);
        QFETCH(QStringList, boxes);
        QFETCH(QString, duty);
        QFETCH(QString, round);
        QFETCH(bool, zero);
        QFETCH(bool, cancel);
        QFETCH(QString, disc2);
        // Turns the line figures to zero while the quantities stay, so a zero row still has lines
        // of 100 and 12. Boxes, duty and rounding are not touched by it, so the zero rows must
        // give those as zero themselves.
        auto z = [&](const char* v) { return zero ? "0" : v; };
        // Cess and packing on a line belong to the layout with taxes per line.
        auto own = [&](const char* v) { return perLine ? z(v) : "0"; };
        SaveRequest req;
        req.perLineTax = perLine;
        req.doc.header = header(QStringLiteral("FT/"), 31);
        req.doc.header.staxType = perLine ? DocTax::None : DocTax::VAT;
        // Set because the third line below is an open one.
        req.doc.header.openQty = true;
        // The figures fit together as real ones would: 100 x 45.50 = 4550.00, less 227.50 leaves
        // 4322.50, on which 16 percent duty is 691.60 and 4 percent sales tax is 172.90. The
        // second line has 12 x 410.75 = 4929.00 with a duty of 616.13.
        req.doc.lines = {storedLine(9, "100", z("45.5"), z("227.5"), z("691.6"), own("13.83"), own("120"),
                                    QStringLiteral("LST"), z("172.9")),
                         storedLine(10, "12", z("410.75"), "0", z("616.13"), "0", own("50"),
                                    QStringLiteral("CST"), z("98.58")),
                         storedLine(9, "Open", "0", "0", "0", own("1.5"), own("7"), QString(), "0")};
        for (int i = 0; i < req.doc.lines.size(); ++i)
            req.doc.lines[i].srNo = i + 1;
        // Needs one text for each charge box, which is why every row passes a list of sixteen.
        for (int b = 0; b < ChargeBoxCount; ++b)
            req.doc.footer.box[b] = *Currency::fromString(boxes[b]);
        req.doc.footer.dutyVal = *Currency::fromString(duty);
        req.doc.footer.round = *Currency::fromString(round);
        const SaveResult s = SaveOrder(cnYear, cnMaster, kCtx, req);
        QVERIFY2(s.ok, qPrintable(s.message));
        // Cancelling comes after the save, and the order must still load and print afterwards. Its
        // figures stay: the cancelled row with charges expects a net other than zero.
        if (cancel) QVERIFY(CancelOrder(cnYear, kCtx, s.spOrdId).ok);
        // Written straight into the table, as the line type filled above is given no second
        // discount. It reaches every line of the order, the open one too, and must be done before
        // the order is read below.
        cnYear.execute(QStringLiteral("UPDATE SPOrdDet SET Disc2Val = ? WHERE SPOrdId = ?"),
                       {disc2.toDouble(), s.spOrdId});

        const std::optional<OrderDoc> stored = LoadOrder(cnYear, cnMaster, kCtx, s.spOrdId);
        QVERIFY(stored);
        const std::optional<reports::OrderInput> in = reports::readOrder(cnYear, cnMaster, s.spOrdId, 1, 2);
        QVERIFY(in);
        QCOMPARE(in->perLineTax, perLine);
        const reports::OrderFigures printed = reports::orderFigures(*in);
        // Works both ways: a zero order must print a zero net, and an order with figures must not,
        // so two empty results can't pass as equal.
        QCOMPARE(printed.roundedNet.isZero(), zero);
        QCOMPARE(printed.lines.size(), stored->lines.size());
        // With both discounts stored, the first line must show 227.50 and not 272.75. The open
        // line must show none, although the second discount was written to it too.
        for (int i = 0; i < printed.lines.size(); ++i)
            QCOMPARE(printed.lines[i].disc, stored->lines[i].open ? Currency() : stored->lines[i].discVal);

        DbOrderLookups masters{cnMaster, 1};
        // This layout has no charges and no rounding below its lines, so gross, net and rounded
        // net are all one figure.
        if (perLine) {
            LineTaxEntry shown{masters};
            shown.showDocument(*stored);
            QCOMPARE(printed.gross, shown.totals.net);
            QCOMPARE(printed.net, shown.totals.net);
            QCOMPARE(printed.roundedNet, shown.totals.net);
            return;
        }
        // Built without a rounding callback, so the entry has no means of working out a rounding
        // of its own for the stored order.
        DocChargeEntry shown{masters, {}};
        shown.showDocument(*stored);
        const Footer& f = shown.footer;
        QCOMPARE(printed.gross, f.gross);
        QCOMPARE(printed.subTotal1, f.subTot1);
        QCOMPARE(printed.subTotal2, f.subTot2);
        QCOMPARE(printed.net, f.net);
        QCOMPARE(printed.roundUp, f.round);
        QCOMPARE(printed.roundedNet, f.rndNet);
        QCOMPARE(stored->footer.rndNet, f.rndNet); // the store rebuilds it as the window does
    }

    // Lines whose product lies half a paisa above a four-place figure print
    // the amounts worked by hand, as the window shows them, and so do the
    // gross, the net, the rounded net, its words and the register's net.
    void halfPaisaLinesAsWorkedByHand_data() {
        QTest::addColumn<bool>("perLine");
        QTest::addColumn<QString>("roundedNet");
        QTest::addColumn<QString>("roundOff");
        QTest::newRow("taxes per line") << true << "931591.49"
                                        << "0";
        // The sample company rounds a net to the nearest rupee: .49 goes down, as the window shows it.
        QTest::newRow("document-level charges") << false << "931591"
                                                << "-0.49";
    }
    void halfPaisaLinesAsWorkedByHand() {
        QFETCH(bool, perLine);
        QFETCH(QString, roundedNet);
        QFETCH(QString, roundOff);
        struct Hand {
            const char *code, *qty, *rate, *amount;
        };
        // 545.2263 x 945.36 = 515435.134968 and 351.1261 x 234.06 = 82184.574966:
        // rounded to four places first, each would gain a paisa.
        const Hand hand[] = {{"BR-6205", "545.2263", "945.36", "515435.13"},
                             {"BR-6308", "351.1261", "234.06", "82184.57"},
                             {"BR-22210", "1", "333971.79", "333971.79"}};
        // The sum of the three amounts: 515435.13 + 82184.57 + 333971.79. With a paisa too much on
        // each of the first two it would be 931591.51, which rounds to 931592, so the mistake
        // would reach the rounded net as well.
        const Currency gross = C("931591.49");
        const Currency rounded = *Currency::fromString(roundedNet);

        DbOrderLookups masters{cnMaster, 1};
        const OrderHeader h = header(perLine ? QStringLiteral("HP/") : QStringLiteral("HD/"), 31);
        SaveRequest req;
        req.perLineTax = perLine;
        // Copies the lines out, since each entry ends with its own block while the checks after it
        // serve both layouts.
        QList<OrderLine> shownLines;
        if (perLine) {
            LineTaxEntry entry{masters};
            entry.docDate = h.docDate;
            entry.actId = h.actId;
            entry.newDocument();
            entry.setExtraDefinitions(ExtraDefinitions(cnMaster, 1));
            for (const Hand& l : hand) {
                const int r = entry.entryRow();
                // Duty and sales tax are typed as zero so that the net is nothing but the sum of
                // the amounts. The casts make the first pair one of int and text, which fixes the
                // type of the whole list.
                for (auto [col, text] : {std::pair{int(linetax::ColCode), l.code},
                                         {int(linetax::ColQty), l.qty},
                                         {int(linetax::ColRate), l.rate},
                                         {int(linetax::ColEDRate), "0"},
                                         {int(linetax::ColSTaxRate), "0"}})
                    QVERIFY(entry.commitText(r, col, QString::fromLatin1(text)).accepted);
            }
            entry.calcTotals();
            QCOMPARE(entry.totals.net, gross);
            req.doc = entry.document(h);
            shownLines = entry.lines();
        } else {
            DocChargeEntry entry{masters, [](const Currency& net) {
                                     return LibFun01::RoundAmt(Globals::cnSysDb, 1, net, -1);
                                 }};
            entry.docDate = h.docDate;
            entry.actId = h.actId;
            entry.newDocument();
            entry.setExtraDefinitions(ExtraDefinitions(cnMaster, 1));
            for (const Hand& l : hand) {
                const int r = entry.entryRow();
                for (auto [col, text] : {std::pair{int(ColCode), l.code},
                                         {int(ColQty), l.qty},
                                         {int(ColRate), l.rate},
                                         {int(ColSTaxRate), "0"}}) {
                    entry.gridKey(r, col, nullptr, nullptr);
                    QVERIFY(entry.commitText(r, col, QString::fromLatin1(text)).accepted);
                }
            }
            // No duty and no document charge: the net is the lines' total.
            entry.dutyRateChanged(Currency());
            entry.dutyRateLeft();
            // These two boxes are set to zero by hand. The rest stay as newDocument leaves them,
            // and the check that the net equals the gross shows that they add nothing.
            for (int b : {int(ETRate), int(STaxRate)}) {
                entry.boxKey(b);
                entry.boxChanged(b, Currency(), true);
            }
            QCOMPARE(entry.footer.gross, gross);
            QCOMPARE(entry.footer.net, gross);
            QVERIFY2(entry.footer.rndNet == rounded, qPrintable(entry.footer.rndNet.toString()));
            req.doc.header = h;
            req.doc.header.staxType = entry.docTax;
            req.doc.header.sttsId = entry.sttsId;
            req.doc.lines = entry.lines();
            req.doc.terms = entry.filledTerms();
            req.doc.extras = entry.extras;
            req.doc.footer = entry.footer;
            shownLines = entry.lines();
        }
        // Comes before the loop because the lines are matched to the hand figures by index. The
        // cast is there since QCOMPARE wants both sides to have the same type.
        QCOMPARE(shownLines.size(), qsizetype(std::size(hand)));
        for (int i = 0; i < shownLines.size(); ++i)
            QCOMPARE(shownLines[i].amount, C(hand[i].amount));
        const SaveResult saved = SaveOrder(cnYear, cnMaster, kCtx, req);
        QVERIFY2(saved.ok, qPrintable(saved.message));

        // Reads the saved order by the print's own route, so from here on nothing depends on the
        // entry that produced it.
        const std::optional<reports::OrderInput> in =
            reports::readOrder(cnYear, cnMaster, saved.spOrdId, 1, 2);
        QVERIFY(in);
        const reports::OrderFigures f = reports::orderFigures(*in);
        QCOMPARE(f.lines.size(), qsizetype(std::size(hand)));
        for (int i = 0; i < f.lines.size(); ++i)
            QCOMPARE(f.lines[i].amount, C(hand[i].amount));
        QCOMPARE(f.amountTotal, gross);
        QCOMPARE(f.gross, gross);
        QCOMPARE(f.net, gross);
        // The rounding is the rounded net less the net: 931591 - 931591.49 = -0.49 for
        // document-level charges, and zero for taxes per line.
        QCOMPARE(f.roundUp, *Currency::fromString(roundOff));
        QCOMPARE(f.roundedNet, rounded);

        // The print: every line, the lines' total, the net and its words.
        const QString words = mdlTextPrint::GetAmtInWords(rounded, mdlTextPrint::ModeIndian);
        RptSO w(DocHandOver{2, saved.spOrdId, words});
        w.show();
        const QString out = m_folder->out(QStringLiteral("half-paisa.pdf"));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        {
            testsupport::Prompts none;
            w.cmdOk->click();
        }
        QVERIFY2(QFile::exists(out), qPrintable(w.Cr.lastError()));
        const QString text = pdfText(out, true);
        using reports::moneyText;
        for (const Hand& l : hand) {
            const QString amount = moneyText(C(l.amount));
            // The amount is expected twice, once as the amount and once as the line's value,
            // because nothing was deducted or added in between.
            QVERIFY2(!lineWithWhole(text, {QString::fromLatin1(l.qty), moneyText(C(l.rate)), amount, amount})
                          .isEmpty(),
                     qPrintable(amount + QLatin1Char('\n') + text));
        }
        QVERIFY2(
            !lineWithWhole(text, {QStringLiteral("Total"), moneyText(gross), moneyText(gross)}).isEmpty(),
            qPrintable(text));
        QCOMPARE(printedNet(text), moneyText(rounded));
        QVERIFY2(text.simplified().contains((words.toUpper() + QStringLiteral(" ONLY")).simplified()),
                 qPrintable(text));

        RptSODatewise reg(2);
        reg.show();
        // From and to are the same day, so the register has to count both ends of its range to
        // list the order at all.
        reg.DTPFrDt->setDate(kOrderDate);
        reg.DTPToDt->setDate(kOrderDate);
        const QString regOut = m_folder->out(QStringLiteral("half-paisa-register.pdf"));
        reg.optFile->setChecked(true);
        reg.txtFileName->setText(regOut);
        {
            testsupport::Prompts none;
            reg.cmdOk->click();
        }
        QVERIFY2(QFile::exists(regOut), qPrintable(reg.Cr.lastError()));
        const QString regText = pdfText(regOut, true);
        for (const Hand& l : hand)
            QVERIFY2(
                !lineWith(regText, {QString::fromLatin1(l.qty), moneyText(C(l.rate)), moneyText(C(l.amount))})
                     .isEmpty(),
                qPrintable(regText));
        QVERIFY2(!lineWith(regText, {QStringLiteral("Net Amount"), moneyText(rounded)}).isEmpty(),
                 qPrintable(regText));
    }

    // The status panel says the order went to print when the job goes, not
    // when the print window opens; a file written says its name.
    void printSaidWhenSent() {
        const Expected e = saveDocumentLevelOrder();
        // Lives through the whole test, unlike in the others, so that the count at the end covers
        // every step.
        testsupport::Prompts prompts;
        MDIPur main;
        // The registry is shared by the whole program, so it is emptied before the windows are
        // registered and again at the end, leaving nothing behind for the tests that follow.
        WindowRegistry::clear();
        docservices::registerWindows();
        orders::registerWindows();
        reports::registerWindows();
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* order = qobject_cast<OrderWindow*>(main.openWindow(QStringLiteral("frmPOKMV")));
        QVERIFY(order);
        QVERIFY(order->ShowDocument(e.spOrdId));
        const QString subject = QStringLiteral("Purchase Order No. %1").arg(e.docNo);

        QStringList heard; // what the panel said as each job was sent
        // Stands in for the printer and returns true, as for a job that went out. It notes the
        // panel's message at that very moment, which shows that the message changes after the job
        // and not before it.
        report::Engine::setPrintHandler([&](const report::Renderer&, const QString&, QString*) {
            heard << main.statusBar()->currentMessage();
            return true;
        });
        order->cmdPrint_Click();
        auto* print = qobject_cast<RptSO*>(main.findWindow(QStringLiteral("RptSO")));
        QVERIFY(print);
        // Opening the print window alone must not claim that anything was printed.
        QVERIFY(!main.statusBar()->currentMessage().contains(QStringLiteral("sent to print")));

        print->optPrinter->setChecked(true);
        print->cmdOk->click();
        QCOMPARE(heard.size(), 1);
        QVERIFY(!heard.first().contains(QStringLiteral("sent to print")));
        QCOMPARE(main.statusBar()->currentMessage(), subject + QStringLiteral(" sent to print."));

        const QString out = m_folder->out(QStringLiteral("sent.pdf"));
        print->optFile->setChecked(true);
        print->txtFileName->setText(out);
        print->cmdOk->click();
        QVERIFY(QFile::exists(out));
        QCOMPARE(main.statusBar()->currentMessage(),
                 subject + QStringLiteral(" written to %1.").arg(QDir::toNativeSeparators(out)));
        // Still one, so the file was written without going through the print handler.
        QCOMPARE(heard.size(), 1);
        QCOMPARE(prompts.count(), 0);
        // The handler holds references to locals of this test, so it has to be removed before they
        // go.
        report::Engine::clearPrintHandler();
        WindowRegistry::clear();
    }

    // The date-wise register of the month lists both orders with the
    // window's line values and nets, and adds the nets up.
    void registerEqualsTheWindow() {
        // Both orders are saved within one session, since the register has to list them together
        // and add up their nets.
        const Expected a = savePerLineOrder();
        const Expected b = saveDocumentLevelOrder();
        RptSODatewise w(2);
        w.show();
        w.DTPFrDt->setDate(QDate(2026, 5, 1));
        w.DTPToDt->setDate(QDate(2026, 5, 31));
        const QString out = m_folder->out(QStringLiteral("register.pdf"));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        {
            testsupport::Prompts none;
            w.cmdOk->click();
        }
        QVERIFY2(QFile::exists(out), qPrintable(w.Cr.lastError()));
        const QString text = pdfText(out, true);
        QVERIFY2(
            text.contains(QLatin1String("Date Wise Purchase Order report - from 01-05-2026 to 31-05-2026")),
            qPrintable(text));
        for (const Expected& e : {a, b}) {
            // The document's part of the register: from its number to the next net.
            const qsizetype at = text.indexOf(e.docNo);
            QVERIFY2(at >= 0, qPrintable(e.docNo));
            const qsizetype end = text.indexOf(QLatin1String("Net Amount"), at);
            QVERIFY(end > at);
            const QString part = text.mid(at, text.indexOf(QLatin1Char('\n'), end) - at);
            for (const LineShown& l : e.lines) {
                // Differs from lineParts in leaving out the line's amount: what the register is
                // asked for is the rate, then discount and tax where there are any, and the value.
                QStringList parts{QString::number(l.srNo), l.qty, reports::moneyText(l.rate)};
                if (!l.disc.isZero()) parts << reports::moneyText(l.disc);
                if (!l.tax.isZero()) parts << reports::moneyText(l.tax);
                parts << reports::moneyText(l.value);
                QVERIFY2(!lineWith(part, parts).isEmpty(),
                         qPrintable(parts.join(QLatin1String(" | ")) + QLatin1Char('\n') + part));
            }
            QVERIFY2(!lineWith(part, {QStringLiteral("Net Amount"), reports::moneyText(e.net)}).isEmpty(),
                     qPrintable(part));
        }
        // The count of 2 and the sum hold just as long as no other order falls in May 2026.
        QVERIFY(
            !lineWith(text, {QStringLiteral("Grand Total"), QStringLiteral("Documents:"), QStringLiteral("2"),
                             QStringLiteral("Net:"), reports::moneyText(a.net + b.net)})
                 .isEmpty());
    }

    // A rate typed with a third or fourth place, or an amount typed over a
    // quantity, in every window of the order family: the line keeps the rate
    // to two places and its amount is quantity x that rate, in the window,
    // the store, the document shown again and the print, and so is the net.
    void typedRateGivesOneAmount_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("amountTyped"); // else the rate is typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        struct Case {
            const char *name, *qty;
            bool amountTyped;
            const char *typed, *rate, *amount;
        };
        // The rate is rounded first and the amount worked from it. 73800.315 becomes 73800.32, and
        // 89.7 x 73800.32 = 6619888.70, where the rate as typed would give 6619888.26. An amount
        // of 100 over a quantity of 3 gives the rate 33.33 and so comes back as 99.99.
        const Case cases[] = {
            {"three places", "89.7", false, "73800.315", "73800.32", "6619888.70"},
            {"three places, large quantity", "5778652", false, "311.988", "311.99", "1802881637.48"},
            {"four places", "545.2263", false, "945.3649", "945.36", "515435.13"},
            {"half a paisa, four places", "1000", false, "1.0050", "1.01", "1010.00"},
            {"amount over a quantity", "3", true, "100", "33.33", "99.99"},
            {"amount giving half a paisa", "1000", true, "1005", "1.01", "1010.00"},
        };
        // The order must match the enum in typedRateGivesOneAmount, as the index is what the row
        // passes on as its window. Four windows with six cases each make 24 rows.
        const char* windows[] = {"charges-layout order", "per-line-tax order", "requisition", "sales order"};
        for (int w = 0; w < 4; ++w)
            for (const Case& c : cases)
                QTest::addRow("%s, %s", windows[w], c.name)
                    << w << QString::fromLatin1(c.qty) << c.amountTyped << QString::fromLatin1(c.typed)
                    << QString::fromLatin1(c.rate) << QString::fromLatin1(c.amount);
    }
    void typedRateGivesOneAmount() {
        QFETCH(int, window);
        QFETCH(QString, qty);
        QFETCH(bool, amountTyped);
        QFETCH(QString, typed);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        enum { ChargesOrder, PerLineOrder, Requisition, SalesOrder };
        const QDate today = kOrderDate;
        DbOrderLookups masters{cnMaster, 1};
        // Not const, because the sales order branch changes its document kind and account before
        // saving.
        OrderHeader h = header(QStringLiteral("RT/"), 31);
        int printKind = 2;
        OrderLine shown;
        Currency net;
        qint32 id = 0;
        std::optional<OrderDoc> stored;
        // Each window's line entry, as its grid commits the cells typed.
        auto typeLine = [&](OrderEntry& e, int row, const LineColumns& k) {
            // The quantity goes in before the typed figure, as an amount can give a rate only when
            // there is a quantity to divide it by.
            for (auto [col, text] : {std::pair{k.code, QStringLiteral("BR-6205")}, std::pair{k.qty, qty},
                                     std::pair{amountTyped ? k.amount : k.rate, typed}}) {
                e.gridKey(row, col, nullptr, nullptr);
                const CellResult r = e.commitText(row, col, text);
                // A failure here leaves the lambda and not the test, so each caller looks at
                // currentTestFailed right after the call and returns by itself.
                QVERIFY2(r.accepted, qPrintable(r.message));
            }
        };
        // The two share one entry class and differ in the function that adds up the totals and in
        // the store they are saved through.
        if (window == ChargesOrder || window == Requisition) {
            const bool req = window == Requisition;
            DocChargeEntry entry{
                masters, [](const Currency& n) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, n, -1); },
                req ? requisitions::br::CalcReqTotals : CalcTotals};
            entry.docDate = h.docDate;
            entry.actId = h.actId;
            entry.newDocument();
            typeLine(entry, entry.entryRow(), entry.columns());
            if (QTest::currentTestFailed()) return;
            shown = entry.rows.first();
            net = entry.footer.rndNet;
            SaveRequest req2;
            req2.doc.header = h;
            req2.doc.header.staxType = entry.docTax;
            req2.doc.header.sttsId = entry.sttsId;
            req2.doc.lines = entry.lines();
            req2.doc.footer = entry.footer;
            const SaveResult s = req ? requisitions::br::SaveRequisition(cnYear, cnMaster, kCtx, req2, today)
                                     : SaveOrder(cnYear, cnMaster, kCtx, req2);
            QVERIFY2(s.ok, qPrintable(s.message));
            id = s.spOrdId;
            stored = req ? requisitions::br::LoadRequisition(cnYear, cnMaster, kCtx, id)
                         : LoadOrder(cnYear, cnMaster, kCtx, id);
            QVERIFY(stored);
            // A fresh entry shows the stored document, so an amount or net that lived just in the
            // first entry would be missed here. It has to get the same totals function, or the two
            // nets would not be comparable.
            DocChargeEntry again{
                masters, [](const Currency& n) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, n, -1); },
                req ? requisitions::br::CalcReqTotals : CalcTotals};
            again.showDocument(*stored);
            QCOMPARE(again.rows.first().amount, shown.amount);
            QCOMPARE(again.footer.rndNet, net);
            if (req) printKind = 5;
        } else if (window == PerLineOrder) {
            LineTaxEntry entry{masters};
            entry.docDate = h.docDate;
            entry.actId = h.actId;
            entry.newDocument();
            typeLine(entry, entry.entryRow(), entry.columns());
            if (QTest::currentTestFailed()) return;
            entry.calcTotals();
            shown = entry.rows.first();
            net = entry.totals.net;
            SaveRequest req;
            req.doc = entry.document(h);
            req.perLineTax = true;
            const SaveResult s = SaveOrder(cnYear, cnMaster, kCtx, req);
            QVERIFY2(s.ok, qPrintable(s.message));
            id = s.spOrdId;
            stored = LoadOrder(cnYear, cnMaster, kCtx, id);
            QVERIFY(stored);
            LineTaxEntry again{masters};
            again.showDocument(*stored);
            QCOMPARE(again.rows.first().amount, shown.amount);
            QCOMPARE(again.totals.net, net);
        } else {
            // Takes a customer besides the account, is typed straight into row 0, and gives its
            // net through a call instead of a totals member.
            sales::SalesOrderEntry entry{masters};
            entry.docDate = h.docDate;
            entry.actId = 32;
            entry.customerId = 31;
            typeLine(entry, 0, entry.columns());
            if (QTest::currentTestFailed()) return;
            shown = entry.rows.first();
            net = entry.netAmount();
            h.docId = sales::kSalesOrder;
            h.actId = 32;
            SaveRequest req;
            req.doc = entry.salesDocument(h);
            req.perLineTax = true;
            const SaveResult s =
                sales::SaveSalesOrder(cnYear, cnMaster, kCtx, req, sales::SalesHead{31, QString(), 0});
            QVERIFY2(s.ok, qPrintable(s.message));
            id = s.spOrdId;
            stored = sales::LoadSalesOrder(cnYear, cnMaster, kCtx, id);
            QVERIFY(stored);
            sales::SalesOrderEntry again{masters};
            again.showDocument(*stored);
            QCOMPARE(again.rows.first().amount, shown.amount);
            QCOMPARE(again.netAmount(), net);
            printKind = sales::kSalesOrder;
        }
        // The window.
        QCOMPARE(shown.rate, C(qPrintable(rate)));
        QCOMPARE(shown.amount, C(qPrintable(amount)));
        // Uses the rate the line kept, not the one typed: 1000 x 1.0050 would be 1005.00, while
        // the kept 1.01 gives 1010.00.
        QCOMPARE(shown.amount, handAmount(shown.qty, shown.rate));
        // The store.
        QCOMPARE(stored->lines.first().rate, shown.rate);
        QCOMPARE(stored->lines.first().amount, shown.amount);

        // The print's figures and the print itself.
        const std::optional<reports::OrderInput> in = reports::readOrder(cnYear, cnMaster, id, 1, 2);
        QVERIFY(in);
        const reports::OrderFigures f = reports::orderFigures(*in);
        QCOMPARE(f.lines.size(), 1);
        QCOMPARE(f.lines.first().amount, shown.amount);
        QCOMPARE(f.roundedNet, net);
        const QString words = mdlTextPrint::GetAmtInWords(net, mdlTextPrint::ModeIndian);
        RptSO w(DocHandOver{printKind, id, words});
        w.show();
        const QString out = m_folder->out(QStringLiteral("typed-rate.pdf"));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        {
            testsupport::Prompts none;
            w.cmdOk->click();
        }
        QVERIFY2(QFile::exists(out), qPrintable(w.Cr.lastError()));
        const QString text = pdfText(out, true);
        // The quantity is expected just as it was typed, while the rate is the one the line kept:
        // 945.3649 typed must print as 945.36.
        const QStringList line{qty, reports::moneyText(shown.rate), reports::moneyText(shown.amount)};
        QVERIFY2(!lineWithWhole(text, line).isEmpty(),
                 qPrintable(line.join(QLatin1String(" | ")) + QLatin1Char('\n') + text));
        QCOMPARE(printedNet(text), reports::moneyText(net));
    }

private:
    // Set in init and cleared in cleanup, so it is valid inside a test and empty between tests.
    // The tests get the paths of their output files from it.
    std::unique_ptr<PrintSession> m_folder;
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below for its slots to be found and run.
QTEST_MAIN(TestOrderPrints)
#include "tst_orderprints.moc"
