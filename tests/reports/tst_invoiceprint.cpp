// A bill of each layout saved through its store, shown in its window and
// printed from there through the bill print window to PDF in each of the
// three print layouts: every printed figure, the net and the amount in words
// equal what the window shows, and the window's net is the voucher's.
//   excise purchase invoice: discount, packing, duty, both cesses and tax on
//     its lines, both other charges, insurance, rounding and TDS
//   purchase invoice with charges at document level: line discount and tax,
//     the bill's excise and cess in their columns, every other charge box of
//     the footer and the rounding
//   sales bill: each line's duty as its window shows it, excise in whole
//     rupees, education tax, sales tax or C.S.T., surcharge and TOT on the
//     whole bill
//
// Set REPORTS_PDF_DIR to a folder to keep the PDFs and their pictures.

#include "Figures.h"
#include "Prompts.h"
#include "ReportTestKit.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/mdlTextPrint.h"
#include "invoices/ChargesStore.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/Tds.h"
#include "invoices/frmPur170EX.h"
#include "invoices/frmPur170KMV.h"
#include "platform/ui/FlexGrid.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RptWIPSales.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesInvoice.h"
#include "sales/frmSales165.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace invoices;
using namespace invoices::excise;
using namespace reportstest;
using reports::moneyText;
using reports::percentText;
using testsupport::C;

namespace {

ExciseLine line(int sr, qint32 prd, const char* qty, const char* rate) {
    ExciseLine l;
    l.srNo = sr;
    l.prdId = prd;
    l.unitId = 1;
    l.qty = C(qty);
    l.nos = l.qty;
    l.rate = C(rate);
    l.taxTypeCode = 2;
    return l;
}

// A service bill of GODAVARI BEARING HOUSE computed by the invoice's own
// chain: a line with every line charge, a line with tax only, both other
// charges, insurance and the four TDS figures; `large` takes rates that
// bring the figures to lakhs of crores.
qint32 saveServiceBill(bool large = false) {
    ExciseLine a = line(1, 9, "12.125", large ? "80000000000" : "80");
    a.discRate = C("10");
    a.packRate = C("2");
    a.exRate = C("12.5");
    a.ecessRate = C("2");
    a.hecessRate = C("1");
    a.taxRate = C("5");
    RunChain(a, 1, {});
    ExciseLine b = line(2, 12, "2", large ? "1000500000000.50" : "1000.50");
    b.taxRate = C("12.5");
    RunChain(b, 1, {});
    const QList<ExciseLine> lines{a, b};
    FooterInput in;
    in.addOthVal = C("20");
    in.lessOthVal = C("10");
    in.transIns = C("5.25");
    const Totals t = CalcTotals(lines, in);

    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    SaveRequest req;
    InvoiceDoc& d = req.doc;
    d.header.docPref = QStringLiteral("PI/");
    d.header.docNo = ProposeDocNo(Globals::cnYear, ctx, d.header.docPref);
    d.header.docDate = QDate(2026, 5, 6);
    d.header.actId = 32;
    d.header.purActId = 3;
    d.header.billNo = QStringLiteral("GBH/2026/077");
    d.header.billDate = QDate(2026, 5, 2);
    d.header.dcNo = QStringLiteral("DC-77");
    d.header.dcDate = QDate(2026, 5, 2);
    d.header.billType = BillType::Service;
    for (const ExciseLine& l : lines)
        d.lines.append(l);
    d.charges.excRate = C("12.5");
    d.footer.addOthVal = t.addOthVal;
    d.footer.lessOthVal = t.lessOthVal;
    d.footer.transIns = t.transIns;
    d.footer.round = t.round;
    d.footer.net = t.net;
    TdsFigures rates;
    rates.tdsRate = C("2");
    rates.surRate = C("10");
    rates.ecessRate = C("2");
    rates.hecessRate = C("1");
    d.tds = ComputeTds(BillType::Service, t.net, rates);
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
    if (!r.ok) qWarning("invoice not saved: %s", qPrintable(r.message));
    return r.ok ? r.spId : 0;
}

// A purchase invoice with charges at document level for GODAVARI BEARING
// HOUSE with a figure in every charge box that the sample's PK/1 leaves
// empty: line discount and both line taxes, discount, packing, excise with
// cess, discount on gross (deducted), VAT with surcharge, TOT, octroi, both
// additions and a rounding, worked by the window's own chain; `large` takes
// rates that bring the figures to lakhs of crores.
qint32 saveBusyChargesBill(bool large = false) {
    auto line = [](int sr, qint32 prd, const char* qty, const char* rate, const char* disc, const char* tax) {
        ChargesLine l;
        l.srNo = sr;
        l.prdId = prd;
        l.unitId = 1;
        l.packId = 1;
        l.nos = C(qty);
        l.qty = C(qty);
        l.rate = C(rate);
        l.discRate = C(disc);
        l.taxType = QStringLiteral("LST");
        l.staxRate = C(tax);
        ChargesLineChain(l);
        return l;
    };
    ChargesInvoice inv;
    InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("PK/");
    h.docNo = 2;
    h.docDate = QDate(2026, 6, 20);
    h.actId = 32;
    h.billNo = QStringLiteral("GBH/2026/090");
    h.billDate = QDate(2026, 6, 18);
    h.grnNo = QStringLiteral("GRN/9");
    h.grnDate = QDate(2026, 6, 20);
    h.lrNo = QStringLiteral("LR/6002");
    h.lrDate = QDate(2026, 6, 19);
    h.staxType = int(BillTax::VAT);
    inv.lines = {line(1, 12, "7.5", large ? "123456000000.56" : "1234.56", "5", "4"),
                 line(2, 13, "300", large ? "11250000000.25" : "11.25", "0", "12.5")};
    auto& b = inv.footer.box;
    b[BDiscRate] = C("2");
    b[BPackRate] = C("1.5");
    b[BETRate] = C("2");
    b[BLORate] = C("1");
    b[BSTaxRate] = C("4");
    b[BSurRate] = C("10");
    b[BTOTRate] = C("1");
    b[BOctrRate] = C("3");
    b[BAORate] = C("0.5");
    b[BAdd2Rate] = C("0.25");
    inv.footer.tax = BillTax::VAT;
    inv.recalc();
    inv.dutyRateChanged(C("12.5"));
    inv.dutyRateLeft(C("12.5"));
    if (inv.footer.round.isZero()) qWarning("the busy bill needs a rounding");

    InvoiceContext ctx;
    ctx.newId = 6;
    ctx.oldId = 6;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    const SaveResult r =
        SaveChargesInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, inv, true);
    if (!r.ok) qWarning("invoice not saved: %s", qPrintable(r.message));
    return r.ok ? r.spId : 0;
}

// A sales bill of two lines worked by the bill's own footer cascade, with
// packing and education tax; `cst` charges C.S.T. instead of sales tax;
// `large` takes rates that bring the figures to lakhs of crores; `challan`:
// one line for a delivery challan of 4999 at 1.00 and 5000 at 1.01.
qint32 saveSalesBill(bool cst, bool large = false, bool challan = false) {
    InvoiceDoc d;
    InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("SB/");
    h.docNo = 1;
    h.docDate = QDate(2026, 5, 5);
    h.actId = 31;
    h.consigneeId = 32;
    h.customerId = 33;
    h.exGoodId = 1;
    h.dcNo = QStringLiteral("DC-manual");
    h.dcDate = QDate(2026, 5, 4);
    h.orderNo = QStringLiteral("CUST-PO-9");
    h.orderDate = QDate(2026, 4, 20);
    h.lrNo = QStringLiteral("LR-5");
    h.lrDate = QDate(2026, 5, 5);
    h.issDate = h.docDate;
    h.remvDate = h.docDate;
    h.issTime = QStringLiteral("10:30");
    h.remvTime = QStringLiteral("11:00");
    // The bill as the sales window works it.
    sales::SalesInvoice inv;
    inv.footer.etRate = C("2");
    if (challan)
        inv.loadChallan(sales::SummariseChallan({{C("4999"), C("1.00")}, {C("5000"), C("1.01")}}));
    else
        for (const auto& [prd, qty, rate] : {std::tuple{1, "100.5", large ? "6135000000.35" : "61.35"},
                                             std::tuple{2, "50", large ? "8010000000.10" : "80.10"}}) {
            const int index = int(inv.lines.size());
            inv.nameProduct(index, prd, 2, C(rate), inv.footer.dutyRate);
            inv.commitFigure(index, sales::LineFigure::Qty, C(qty), false);
            inv.lines[index].nos = C(qty);
        }
    if (cst) inv.chooseTax(true);
    sales::EnterField(inv.footer, inv.footer.gross, sales::PackValField, C("150"));
    inv.footer.transIns = C("25");
    inv.writeTo(d);

    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    SaveRequest req;
    req.doc = d;
    req.layout = InvoiceLayout::SalesBill;
    req.postTds = false;
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
    if (!r.ok) qWarning("sales bill not saved: %s", qPrintable(r.message));
    return r.ok ? r.spId : 0;
}

// What the window shows of a bill, as the print writes it. A line's duty,
// cess and tax are those its amount holds; a charge is the label the print
// starts it with and the amount the window's box shows (deductions negative).
struct Shown {
    struct Line {
        QString name, qty, rate, assValue, duty, ecess, hecess, cess, tax, amount;
    };
    QList<Line> lines;
    QList<QStringList> refs; // label, number
    QString duty, ecess, hecess, cess, tax, assValue, gross, round, net;
    QList<QStringList> charges;
    QList<QStringList> parties; // label, name
    Currency netValue;
};

QString productName(qint32 prdId) {
    return Globals::cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {prdId})
        .toString();
}

// The figure a label or box of the window shows.
Currency shownMoney(const QWidget& w, const char* name) {
    QString text;
    if (auto* l = w.findChild<QLabel*>(QString::fromLatin1(name)))
        text = l->text();
    else if (auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(name)))
        text = e->text();
    else
        qFatal("no control %s", name);
    return orders::Num(text);
}

// Adds the charge when the window shows it other than zero.
void charge(Shown& s, const QString& label, const Currency& amount) {
    if (!amount.isZero()) s.charges.append({label, moneyText(amount)});
}

void footer(Shown& s, const QWidget& w) {
    s.gross = moneyText(shownMoney(w, "LblGross"));
    s.netValue = shownMoney(w, "LblNet");
    s.net = moneyText(s.netValue);
}

Shown readExciseWindow(frmPur170EX& w) {
    Shown s;
    Currency assValue, duty, cess, tax;
    for (const ExciseLine& l : w.invoice().lines) {
        s.lines.append({productName(l.prdId), l.qty.toString(), moneyText(l.rate), moneyText(l.assValue),
                        moneyText(l.duty), moneyText(l.ecessVal), moneyText(l.hecessVal),
                        moneyText(l.ecessVal + l.hecessVal), moneyText(l.taxVal), moneyText(l.amount)});
        assValue += l.assValue;
    }
    s.assValue = moneyText(assValue);
    s.duty = moneyText(shownMoney(w, "lblExcVal"));
    s.ecess = moneyText(shownMoney(w, "lblECess"));
    s.hecess = moneyText(shownMoney(w, "lblHECess"));
    s.cess = moneyText(shownMoney(w, "lblECess") + shownMoney(w, "lblHECess"));
    s.tax = moneyText(shownMoney(w, "lblTax"));
    // The footer adds the other charge and the insurance and deducts the less-other.
    charge(s, QStringLiteral("Add Other"), shownMoney(w, "txtAddOthVal"));
    charge(s, QStringLiteral("Less Other"), -shownMoney(w, "txtLessOthVal"));
    charge(s, QStringLiteral("Insurance"), shownMoney(w, "txtTransIns"));
    s.round = moneyText(shownMoney(w, "TxtRound"));
    footer(s, w);
    return s;
}

Shown readChargesWindow(frmPur170KMV& w) {
    Shown s;
    Currency assValue, tax;
    for (const ChargesLine& l : w.invoice().lines) {
        // The line's own duty is outside its total: excise is charged on the bill.
        s.lines.append({l.prdName, l.qty.toString(), moneyText(l.rate), moneyText(l.subTotal),
                        QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                        QStringLiteral("0.00"), moneyText(l.staxVal), moneyText(l.total)});
        assValue += l.subTotal;
        tax += l.staxVal;
    }
    s.assValue = moneyText(assValue);
    // The bill's excise and cess print in their columns, and the total holds them.
    const Currency duty = shownMoney(w, "lblExcVal"), cess = shownMoney(w, "TxtETVal");
    s.duty = moneyText(duty);
    s.ecess = s.cess = moneyText(cess);
    s.hecess = QStringLiteral("0.00");
    s.tax = moneyText(tax);
    charge(s, QStringLiteral("Packing Charges"), shownMoney(w, "txtPackVal"));
    charge(s, QStringLiteral("Less: Discount"), -shownMoney(w, "TxtDiscVal"));
    charge(s, QStringLiteral("Less: Discount on Gross"), -shownMoney(w, "TxtLOVal"));
    charge(s, w.findChild<QComboBox*>(QStringLiteral("CboTax"))->currentText(), shownMoney(w, "TxtSTaxVal"));
    charge(s, QStringLiteral("Surcharge"), shownMoney(w, "txtSurVal"));
    charge(s, QStringLiteral("TOT"), shownMoney(w, "txtTOTVal"));
    charge(s, QStringLiteral("Octroi"), shownMoney(w, "TxtOctrVal"));
    charge(s, QStringLiteral("Add Other 1"), shownMoney(w, "TxtAOVal"));
    charge(s, QStringLiteral("Add Other 2"), shownMoney(w, "TxtAdd2Val"));
    s.round = moneyText(shownMoney(w, "TxtRound"));
    const InvoiceHeader& h = w.invoice().header;
    s.refs = {{QStringLiteral("Supplier's Bill No."), h.billNo},
              {QStringLiteral("GRN No."), h.grnNo},
              {QStringLiteral("L.R. No."), h.lrNo}};
    footer(s, w);
    s.gross = moneyText(shownMoney(w, "LblGross") + duty + cess);
    return s;
}

Shown readSalesWindow(frmSales165& w) {
    Shown s;
    Currency assValue, duty;
    const auto* fg = w.findChild<ui::FlexGrid*>(QStringLiteral("Fg"));
    int row = 0;
    for (const sales::SalesLine& l : w.invoice().lines) {
        ++row;
        // A challan's line shows, and prints, the rate it stores with its places.
        const QString rate = l.prdId == -1 ? fg->TextMatrix(row, frmSales165::ColRate) : moneyText(l.rate);
        // The line's duty as its Total Duty cell shows it; excise is charged on the bill.
        const Currency lineDuty = orders::Num(fg->TextMatrix(row, frmSales165::ColDuty));
        s.lines.append({l.prdId == -1 ? sales::kStoredChallanLineName : productName(l.prdId),
                        l.qty.toString(), rate, moneyText(l.assVal), moneyText(lineDuty),
                        QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                        QStringLiteral("0.00"), moneyText(l.amount)});
        assValue += l.assVal;
        duty += lineDuty;
    }
    s.assValue = moneyText(assValue);
    s.duty = moneyText(duty);
    s.cess = s.tax = QStringLiteral("0.00");
    charge(s, QStringLiteral("Less: Discount"), -shownMoney(w, "TxtDiscVal"));
    charge(s, QStringLiteral("Packing Charges"), shownMoney(w, "txtPackVal"));
    charge(s, QStringLiteral("Excise Duty"), shownMoney(w, "lblExcVal"));
    charge(s, QStringLiteral("Education Tax"), shownMoney(w, "TxtETVal"));
    charge(s, QStringLiteral("Sales Tax"), shownMoney(w, "TxtSTaxVal"));
    charge(s, QStringLiteral("C.S.T."), shownMoney(w, "TxtAOVal"));
    charge(s, QStringLiteral("Surcharge"), shownMoney(w, "txtSurVal"));
    charge(s, QStringLiteral("TOT"), shownMoney(w, "txtTOTVal"));
    s.round = QStringLiteral("0.00");
    footer(s, w);
    return s;
}

// Every print option with each bill of a list.
void addPrintRows(const QList<const char*>& bills) {
    QTest::addColumn<int>("bill");
    QTest::addColumn<QString>("option");
    for (int i = 0; i < bills.size(); ++i)
        for (const char* option : {"optBill", "optAnnex", "optSumBill"})
            QTest::addRow("%s, %s", bills[i], option) << i << QString::fromLatin1(option);
}

} // namespace

class TestInvoicePrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        WindowRegistry::clear();
        reports::registerWindows();
    }
    void cleanup() {
        Globals::intDocId = 0;
        Globals::lngPrnTrnId = 0;
        Globals::strAmtWords.clear();
        WindowRegistry::clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_session.reset();
    }

    void exciseInvoice_data() {
        addPrintRows({"sample PI/1", "service bill", "service bill, large figures"});
    }
    // The sample year 2025-26's PI/1 (duty, cesses and tax on both lines), or
    // a service bill saved here in 2026-27.
    void exciseInvoice() {
        QFETCH(int, bill);
        QFETCH(QString, option);
        const bool sample = bill == 0;
        open(1, sample ? 1 : 2);
        const qint32 spId =
            sample ? Globals::cnYear
                         .scalar(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 170 AND DocPref = 'PI/' "
                                                "AND DocNo = 1 AND OldId = 1"))
                         .toInt()
                   : saveServiceBill(bill == 2);
        QVERIFY(spId > 0);
        frmPur170EX w;
        w.show();
        QVERIFY(w.ShowDocument(spId));
        Shown s = readExciseWindow(w);
        QCOMPARE(s.lines.size(), 2);
        if (!sample) QCOMPARE(s.charges.size(), 3);
        auto box = [&w](const char* name) {
            return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        };
        s.refs = {{QStringLiteral("Supplier's Bill No."), box("TxtBillNo")},
                  {QStringLiteral("Challan No."), box("txtLRNo")},
                  {QStringLiteral("GRN No."), box("TxtGRNNo")}};
        s.refs.removeIf([](const QStringList& ref) { return ref[1].isEmpty(); });
        printAndCompare(w, spId, s, option, true);
    }

    void chargesInvoice_data() {
        addPrintRows({"sample PK/1", "every charge", "every charge, large figures"});
    }
    // The charges company's PK/1 (packing, excise, cess and octroi), or a
    // bill saved here with every charge box filled.
    void chargesInvoice() {
        QFETCH(int, bill);
        QFETCH(QString, option);
        open(6, 6);
        const qint32 spId =
            bill == 0
                ? Globals::cnYear
                      .scalar(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 170 AND DocPref = 'PK/' "
                                             "AND DocNo = 1"))
                      .toInt()
                : saveBusyChargesBill(bill == 2);
        QVERIFY(spId > 0);
        frmPur170KMV w;
        w.show();
        QVERIFY(w.ShowDocument(spId));
        const Shown s = readChargesWindow(w);
        QCOMPARE(s.lines.size(), 2);
        QVERIFY(s.charges.size() >= (bill == 0 ? 2 : 9));
        QVERIFY(s.duty != QLatin1String("0.00"));
        printAndCompare(w, spId, s, option, true);
    }

    void salesBill_data() {
        addPrintRows({"sales tax", "C.S.T.", "sales tax, large figures", "from a challan"});
    }
    // The bill as the window shows it, with its consignee and customer; a
    // challan's one line prints its text and bills the challan's value.
    void salesBill() {
        QFETCH(int, bill);
        QFETCH(QString, option);
        open(1, 2);
        // Names of 40 characters print whole.
        const QStringList names{QStringLiteral("WARDHMAN WOMEN MOULDINGS & WORKS, MUMBAI"),
                                QStringLiteral("MOHAN WOMEN WORKS & MOULDINGS, WADA MIDC"),
                                QStringLiteral("KONKAN WOMEN MOULDINGS & WORKS, MUMBAI-4")};
        for (int i = 0; i < 3; ++i)
            Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActName = ? WHERE ActId = ?"),
                                      {names[i], 31 + i});
        const bool challan = bill == 3;
        const qint32 spId = saveSalesBill(bill == 1, bill == 2, challan);
        QVERIFY(spId > 0);
        frmSales165 w;
        w.show();
        QVERIFY(w.ShowDocument(spId));
        Shown s = readSalesWindow(w);
        QCOMPARE(s.lines.size(), challan ? 1 : 2);
        if (challan) {
            QCOMPARE(s.lines.first().amount, QStringLiteral("10,049.00"));
            QCOMPARE(s.lines.first().rate, QStringLiteral("1.005")); // 9999 x 1.005 = 10,049.00
        }
        QCOMPARE(s.charges.size(), bill == 1 ? 4 : 6);
        s.parties = {
            {names[0]}, {QStringLiteral("Consignee:"), names[1]}, {QStringLiteral("Customer:"), names[2]}};
        s.refs = {{QStringLiteral("Order No."), QStringLiteral("CUST-PO-9")},
                  {QStringLiteral("Challan No."), QStringLiteral("DC-manual")},
                  {QStringLiteral("L.R. No."), QStringLiteral("LR-5")}};
        printAndCompare(w, spId, s, option, false);
    }

private:
    void open(int newId, int oldId) {
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6), newId, oldId);
        copyDefinitions(m_session->folder());
    }

    // Prints the bill the window shows through its print button and checks
    // the PDF against what the window shows; `excise` also checks the cess
    // columns of the totals and the summary's duty and cess, which the sales
    // bill charges on its footer (its lines print their duty).
    void printAndCompare(docservices::DocWindow& w, qint32 spId, const Shown& s, const QString& option,
                         bool excise) {
        testsupport::Prompts prompts;
        if (const QString keep = qEnvironmentVariable("REPORTS_PDF_DIR"); !keep.isEmpty())
            w.grab().save(
                QDir(keep).filePath(QStringLiteral("window-%1-%2.png").arg(w.objectName()).arg(spId)));
        // The window shows the net the voucher posted.
        InvoiceContext ctx;
        ctx.newId = Globals::intNewId;
        ctx.oldId = Globals::intOldId;
        const qint32 file1 = ReadPostingIds(Globals::cnYear, ctx, spId).file1Id;
        QVERIFY(file1 > 0);
        QCOMPARE(
            Currency::fromDouble(
                Globals::cnYear.scalar(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1})
                    .toDouble()),
            s.netValue);

        // Printed from the window: it hands the bill and the words of its net over.
        w.cmdPrint_Click();
        QPointer<RptWIPSales> print;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<RptWIPSales*>(top)) print = r;
        QVERIFY(print);
        QCOMPARE(print->handOver().trnId, spId);
        const QString words = print->handOver().amtWords;
        QCOMPARE(words, mdlTextPrint::GetAmtInWords(s.netValue));
        print->findChild<QRadioButton*>(option)->click();
        const QString out =
            QDir(m_session->folder().path())
                .filePath(QStringLiteral("%1-%2-%3.pdf").arg(w.objectName()).arg(spId).arg(option));
        print->optFile->setChecked(true);
        print->txtFileName->setText(out);
        print->cmdOk->click();
        QVERIFY2(QFile::exists(out), qPrintable(print->Cr.lastError()));
        print->close();
        const QString text = pdfText(out, true);
        // Each part whole, apart from its neighbours.
        auto expect = [&text](const QStringList& parts) {
            QVERIFY2(!lineWithWhole(text, parts).isEmpty(),
                     qPrintable(parts.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
        };

        const QString number =
            Globals::cnYear.scalar(QStringLiteral("SELECT DocPref || DocNo FROM SP WHERE SPId = ?"), {spId})
                .toString();
        expect({QStringLiteral("Invoice No."), number});
        for (const QStringList& ref : s.refs)
            expect(ref);
        for (const QStringList& party : s.parties)
            expect(party);
        // A line prints a zero duty, cess or tax blank.
        auto shownParts = [](QStringList parts, const QStringList& figures) {
            for (const QString& f : figures)
                if (f != QLatin1String("0.00")) parts << f;
            return parts;
        };
        if (option == QLatin1String("optAnnex")) {
            for (const Shown::Line& l : s.lines)
                expect(shownParts({l.name, l.qty, l.assValue}, {l.duty, l.ecess, l.hecess, l.tax}));
            expect(excise ? QStringList{QStringLiteral("Total"), s.assValue, s.duty, s.ecess, s.hecess, s.tax}
                          : shownParts({QStringLiteral("Total"), s.assValue}, {s.duty, s.tax}));
        } else if (option == QLatin1String("optBill")) {
            for (const Shown::Line& l : s.lines)
                expect(shownParts({l.name, l.qty, l.rate, l.assValue}, {l.duty, l.cess, l.tax}) << l.amount);
            expect(shownParts({QStringLiteral("Total")}, {s.duty, s.cess, s.tax}) << s.gross);
        } else {
            expect({QStringLiteral("Assessable Value"), s.assValue});
            if (excise) {
                expect({QStringLiteral("Excise Duty"), s.duty});
                expect({QStringLiteral("Education Cess"), s.cess});
            }
            expect(shownParts({QStringLiteral("Sales Tax")}, {s.tax}));
            expect({QStringLiteral("Total"), s.gross});
        }
        // The charges in the window's order, each on a line of its own.
        qsizetype at = 0;
        for (const QStringList& c : s.charges) {
            const QString line = lineWithWhole(text.mid(at), c);
            QVERIFY2(!line.isEmpty(),
                     qPrintable(c.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
            at = text.indexOf(line, at) + line.size();
        }
        // The annexure ends with the charges; the net and its words are the bill's.
        if (option == QLatin1String("optAnnex")) return;
        expect({QStringLiteral("Rounding"), s.round});
        expect({QStringLiteral("Net Amount"), s.net});
        QVERIFY2(text.simplified().contains((words + QStringLiteral(" only")).simplified()),
                 qPrintable(words));
    }

    std::unique_ptr<testsupport::SampleSession> m_session;
};

QTEST_MAIN(TestInvoicePrint)
#include "tst_invoiceprint.moc"
