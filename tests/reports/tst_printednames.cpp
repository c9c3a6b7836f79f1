// Every document print shows its names whole: the party, consignee and
// customer at the longest name the account master takes (50 characters), of
// ordinary letters and of the widest ones, and the company's name as long.

#include "Prompts.h"
#include "ReportTestKit.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "orders/SchStore.h"
#include "reports/RptQuotBill.h"
#include "reports/RptSO.h"
#include "reports/RptSOSch.h"
#include "reports/RptWIPBill.h"
#include "reports/RptWIPSales.h"
#include "requisitions/QuotStore.h"
#include "sales/ChallanStore.h"
#include "sales/SalesInvoice.h"
#include "sales/SalesOrderDocEntry.h"
#include "sales/SalesOrderEntry.h"
#include "sales/SalesOrderStore.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace reportstest;

namespace {

// Unwraps the parsed value directly, so the literal has to read as a number; there is no fallback
// for one that does not.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

const QString kOrdinary = QStringLiteral("MAHARASHTRA MACHINE TOOLS & WELDING WORKS PVT. LTD");
const QString kWide = QStringLiteral("WMWMW MWWMW WWMWM MWMWW WMWWM MWMWM WWMMW MWWWM WMWM");

// Three names of 50 characters told apart by their first letter.
QStringList namesOf(const QString& base) {
    QStringList names;
    // Replacing the first letter instead of adding one keeps the length of the base: the ordinary
    // base gives AAHARASHTRA, BAHARASHTRA and CAHARASHTRA, each with the same tail.
    for (QChar first : {u'A', u'B', u'C'})
        names << QString(first) + base.mid(1);
    return names;
}

// The first purchase order of the sample year.
qint32 sampleOrder(int docId) {
    // With no matching row, min gives NULL, which toInt turns into 0, so a caller can detect a
    // missing order by testing for an id above 0.
    return Globals::cnYear
        .scalar(QStringLiteral("SELECT min(SPOrdId) FROM SPOrd WHERE DocId = ? AND NewId = 1 AND OldId = 2"),
                {docId})
        .toInt();
}

// Saves an order with one line, 10 at a rate of 100, and returns its key. The cells go in as text
// through commitText, so a value the entry refuses stops the program before anything is stored.
qint32 saveSalesOrder(qint32 actId, qint32 customerId) {
    orders::DbOrderLookups masters(Globals::cnMaster, 1);
    sales::SalesOrderEntry e(masters);
    e.docDate = QDate(2026, 5, 4);
    e.actId = actId;
    e.customerId = customerId;
    for (const auto& [col, text] : {std::pair{sales::SoCode, "BR-6205"}, std::pair{sales::SoQty, "10"},
                                    std::pair{sales::SoRate, "100"}})
        if (!e.commitText(0, col, QString::fromLatin1(text)).accepted) qFatal("sales order cell refused");
    orders::OrderHeader h;
    h.docId = sales::kSalesOrder;
    h.docPref = QStringLiteral("SO/");
    h.docNo = 4;
    h.docDate = e.docDate;
    h.effDate = e.docDate;
    h.actId = actId;
    orders::SaveRequest req;
    req.doc = e.salesDocument(h);
    req.perLineTax = true;
    const orders::SaveResult r = sales::SaveSalesOrder(Globals::cnYear, Globals::cnMaster, {1, 2, 1, 0}, req,
                                                       sales::SalesHead{customerId, QString(), 0});
    if (!r.ok) qFatal("sales order not saved: %s", qPrintable(r.message));
    return r.spOrdId;
}

// Builds a schedule on an existing order: PickOrder supplies the header and lines, and the number,
// dates and entries are filled in on top. The order must have at least one line, since lines[0] is
// written to.
qint32 saveSchedule(qint32 order) {
    const orders::OrderContext ctx{1, 2, 1, 0};
    orders::sch::SchDoc d;
    const orders::sch::OrderPick p = orders::sch::PickOrder(Globals::cnYear, Globals::cnMaster, ctx, order);
    d.header = p.header;
    d.header.schNo = QStringLiteral("7");
    d.header.schDate = QDate(2026, 5, 4);
    d.header.frDt = QDate(2026, 5, 1);
    d.header.toDt = QDate(2026, 6, 30);
    d.lines = p.lines;
    d.lines[0].schType = QStringLiteral("Monthly");
    d.entries.store(orders::sch::SchRowText{QStringLiteral("May"), QStringLiteral("01/May/2026"),
                                            QStringLiteral("15/May/2026"), QStringLiteral("60"), 5, 0},
                    1);
    // Has to follow the store call, because the total is worked out from the entries already held
    // under 1. Line and entries then agree without a second literal.
    d.lines[0].qty = d.entries.total(1);
    const orders::sch::SchResult r =
        orders::sch::SaveSchedule(Globals::cnYear, Globals::cnMaster, ctx, d, true);
    if (!r.ok) qFatal("schedule not saved: %s", qPrintable(r.message));
    return r.spOrdSchId;
}

// Takes three separate ids so that party, consignee and customer can each have a different name,
// which lets the test tell the three apart on paper.
qint32 saveSalesBill(qint32 actId, qint32 consigneeId, qint32 customerId) {
    bills::InvoiceDoc d;
    // A reference into d, so what is set through h lands in the document that is saved.
    bills::InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("SB/");
    h.docNo = 1;
    h.docDate = QDate(2026, 5, 5);
    h.actId = actId;
    h.consigneeId = consigneeId;
    h.customerId = customerId;
    h.exGoodId = 1;
    h.issDate = h.docDate;
    h.remvDate = h.docDate;
    sales::SalesInvoice inv;
    inv.nameProduct(0, 1, 2, C("61.35"), inv.footer.dutyRate);
    inv.commitFigure(0, sales::LineFigure::Qty, C("100"), false);
    // Must come before the document is copied into the request: until here the product and
    // quantity are held by inv alone.
    inv.writeTo(d);
    bills::InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    bills::SaveRequest req;
    req.doc = d;
    req.layout = bills::InvoiceLayout::SalesBill;
    req.postTds = false;
    const bills::SaveResult r =
        bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
    if (!r.ok) qFatal("sales bill not saved: %s", qPrintable(r.message));
    return r.spId;
}

qint32 saveChallan(qint32 actId, qint32 customerId) {
    sales::ChallanSaveRequest req;
    req.doc.header.docPref = QStringLiteral("DC/");
    req.doc.header.docNo = 3;
    req.doc.header.docDate = QDate(2026, 5, 2);
    req.doc.header.actId = actId;
    req.doc.header.custId = customerId;
    sales::ChallanLine l;
    l.prdId = 9;
    l.qty = Currency(4);
    l.rate = C("37.5");
    // No entry class works this line out, so the amount is given by hand and has to agree with
    // quantity and rate: 4 x 37.5 = 150.
    l.amount = Currency(150);
    l.unitId = 1;
    req.doc.lines << l;
    const sales::ChallanContext ctx{1, 2, 1, 0, QString(), QStringLiteral("1")};
    const sales::ChallanSaveResult r =
        sales::SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
    if (!r.ok) qFatal("challan not saved: %s", qPrintable(r.message));
    return r.spId;
}

qint32 saveQuotation(qint32 actId) {
    requisitions::QuotDoc d;
    d.header.docPref = QStringLiteral("TQ/");
    d.header.docNo = 1;
    d.header.docDate = QDate(2026, 5, 4);
    d.header.actId = actId;
    requisitions::QuotLine a;
    a.srNo = 1;
    // The product and its rate go in first; the quantity then passes through the column check,
    // which brings the amount to 3 x 33.33 = 99.99.
    requisitions::FillFromProduct(a, 13, {}, {}, 1, {}, C("33.33"));
    requisitions::ValidColQty(a, C("3"));
    d.lines << a;
    const requisitions::QuotContext ctx{1, 2, 1, 0};
    const requisitions::QuotSaveResult r = requisitions::SaveQuotation(
        Globals::cnYear, Globals::cnMaster, ctx, d, true, Globals::dtYearFrDt, Globals::dtYearToDt);
    if (!r.ok) qFatal("quotation not saved: %s", qPrintable(r.message));
    return r.spId;
}

// Runs a print window to a PDF file and gives its text.
QString printed(RptFrame& w, const QString& out) {
    w.show();
    w.optFile->setChecked(true);
    w.txtFileName->setText(out);
    {
        // No message is expected here, and the block keeps this object alive for the click alone,
        // so it is gone before the PDF is read.
        testsupport::Prompts none;
        w.cmdOk->click();
    }
    // A missing file is logged with the report's own error and does not stop the run;
    // namesPrintWhole judges the text that comes back.
    if (!QFile::exists(out)) qWarning("%s", qPrintable(w.Cr.lastError()));
    return pdfText(out, true);
}

} // namespace

class TestPrintedNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each data row, so each row saves its document in a session of its
    // own. The fixed day, 15 June 2026, lies after the document dates used above, 2 to 5 May.
    void init() { m_folder = std::make_unique<PrintSession>(QDate(2026, 6, 15)); }
    void cleanup() { m_folder.reset(); }

    void namesPrintWhole_data() {
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("base");
        const char* prints[] = {"purchase order", "requisition",   "sales order", "schedule", "sales bill",
                                "sales annexure", "sales summary", "challan",     "quotation"};
        // Nine prints with two bases make 18 rows. The print's name also picks the branch in
        // namesPrintWhole, where an unknown name falls through to the quotation.
        for (const char* p : prints) {
            QTest::addRow("%s, 50 characters", p) << QString::fromLatin1(p) << kOrdinary;
            QTest::addRow("%s, 50 wide characters", p) << QString::fromLatin1(p) << kWide;
        }
    }
    void namesPrintWhole() {
        QFETCH(QString, print);
        QFETCH(QString, base);
        const QStringList names = namesOf(base);
        // Accounts 31, 32 and 33 take the A, B and C names before any document is saved or window
        // built.
        for (int i = 0; i < names.size(); ++i)
            Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActName = ? WHERE ActId = ?"),
                                      {names[i], 31 + i});
        // The letter Z keeps the company's name distinct; with an A, B or C it could satisfy a
        // check meant for an account.
        Globals::strCompName = QStringLiteral("Z") + base.mid(1);
        const QString out = m_folder->out(print + QStringLiteral(".pdf"));
        QString text;
        QStringList expected{names[0]};
        if (print == QLatin1String("purchase order") || print == QLatin1String("requisition")) {
            const int kind = print == QLatin1String("purchase order") ? 2 : 5;
            const qint32 id = sampleOrder(kind);
            QVERIFY(id > 0);
            // Moves the sample order to account 31, so that the A name is the one to look for
            // whichever party it had.
            Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET ActId = 31 WHERE SPOrdId = ?"), {id});
            RptSO w(DocHandOver{kind, id, QStringLiteral("One Rupee")});
            text = printed(w, out);
        } else if (print == QLatin1String("sales order")) {
            RptSO w(DocHandOver{sales::kSalesOrder, saveSalesOrder(31, 32), QStringLiteral("One Rupee")});
            text = printed(w, out);
        } else if (print == QLatin1String("schedule")) {
            const qint32 order = sampleOrder(2);
            Globals::cnYear.execute(
                QStringLiteral("UPDATE SPOrd SET ActId = 31, OrdIsOpen = '1' WHERE SPOrdId = ?"), {order});
            RptSOSch w(DocHandOver{2, saveSchedule(order), {}});
            text = printed(w, out);
        } else if (print.startsWith(QLatin1String("sales "))) {
            // "sales order" also begins with "sales ", so its branch has to stand ahead of this
            // one. The three prints left share this window and the same kind of bill, and differ
            // by the button clicked.
            RptWIPSales w(DocHandOver{165, saveSalesBill(31, 32, 33), QStringLiteral("One Rupee")});
            w.show();
            w.findChild<QRadioButton*>(print == QLatin1String("sales bill") ? QStringLiteral("optBill")
                                       : print == QLatin1String("sales annexure")
                                           ? QStringLiteral("optAnnex")
                                           : QStringLiteral("optSumBill"))
                ->click();
            text = printed(w, out);
            expected << names[1] << names[2];
        } else if (print == QLatin1String("challan")) {
            RptWIPBill w(DocHandOver{sales::kChallan, saveChallan(31, 33), QStringLiteral("One Rupee")});
            text = printed(w, out);
            // The challan is saved with accounts 31 and 33, so the A and C names are looked for
            // and B is not.
            expected << names[2];
        } else {
            RptQuotBill w(DocHandOver{198, saveQuotation(31), {}});
            text = printed(w, out);
        }
        // Text starting with "<" counts as a failed read, like empty text, and is put in the
        // message so that the reason shows.
        QVERIFY2(!text.isEmpty() && !text.startsWith(u'<'), qPrintable(text));
        expected << Globals::strCompName;
        // Searches for the name as one string, so a print that drops even the last letter fails.
        for (const QString& name : expected)
            QVERIFY2(text.contains(name), qPrintable(name + QLatin1Char('\n') + text));
    }

private:
    std::unique_ptr<PrintSession> m_folder;
};

QTEST_MAIN(TestPrintedNames)
#include "tst_printednames.moc"
