// An excise purchase invoice with every figure (discount, packing, duty,
// both cesses and tax on its lines, both other charges, insurance, rounding
// and TDS) saved, shown in its window and printed from there through the
// bill print window to PDF in each of its three layouts: every printed
// figure, the net and the amount in words equal what the window shows.
//
// Set REPORTS_PDF_DIR to a folder to keep the PDFs and their pictures.

#include "Prompts.h"
#include "ReportTestKit.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"
#include "docservices/mdlTextPrint.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/InvoiceStore.h"
#include "invoices/Tds.h"
#include "invoices/frmPur170EX.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RptWIPSales.h"

#include <QApplication>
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

namespace {

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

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
// charges, insurance and the four TDS figures.
qint32 saveServiceBill() {
    ExciseLine a = line(1, 9, "12.125", "80");
    a.discRate = C("10");
    a.packRate = C("2");
    a.exRate = C("12.5");
    a.ecessRate = C("2");
    a.hecessRate = C("1");
    a.taxRate = C("5");
    RunChain(a, 1, {});
    ExciseLine b = line(2, 12, "2", "1000.50");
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

// What the window shows of the invoice, as the print writes it.
struct Shown {
    struct Line {
        QString name, qty, rate, assValue, duty, ecess, hecess, cess, tax, amount;
    };
    QList<Line> lines;
    QString duty, ecess, hecess, cess, tax, assValue, gross, charges, round, net;
    Currency netValue;
};

Shown readWindow(frmPur170EX& w) {
    auto text = [&w](const char* name) {
        if (auto* l = w.findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
        if (auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(name))) return e->text();
        qFatal("no control %s", name);
        return QString();
    };
    auto money = [](const QString& s) { return orders::Num(s); };
    Shown s;
    Currency assValue;
    for (const ExciseLine& l : w.gridLines()) {
        const QString name =
            Globals::cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {l.prdId})
                .toString();
        s.lines.append({name, l.qty.toString(), moneyText(l.rate), moneyText(l.assValue), moneyText(l.duty),
                        moneyText(l.ecessVal), moneyText(l.hecessVal), moneyText(l.ecessVal + l.hecessVal),
                        moneyText(l.taxVal), moneyText(l.amount)});
        assValue += l.assValue;
    }
    s.assValue = moneyText(assValue);
    s.duty = moneyText(money(text("lblExcVal")));
    s.ecess = moneyText(money(text("lblECess")));
    s.hecess = moneyText(money(text("lblHECess")));
    s.cess = moneyText(money(text("lblECess")) + money(text("lblHECess")));
    s.tax = moneyText(money(text("lblTax")));
    s.gross = moneyText(money(text("LblGross")));
    // The footer adds the other charge, takes off the less-other and adds the insurance.
    s.charges =
        moneyText(money(text("txtAddOthVal")) - money(text("txtLessOthVal")) + money(text("txtTransIns")));
    s.round = moneyText(money(text("TxtRound")));
    s.netValue = money(text("LblNet"));
    s.net = moneyText(s.netValue);
    return s;
}

} // namespace

class TestInvoicePrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        mdlDate::setTodayForTests(QDate(2026, 5, 6));
        WindowRegistry::clear();
        reports::registerWindows();
    }
    void cleanup() {
        Globals::intDocId = 0;
        Globals::lngPrnTrnId = 0;
        Globals::strAmtWords.clear();
        WindowRegistry::clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        docservices::YearFiles::reset();
        m_folder.reset();
        mdlDate::clearTodayForTests();
    }

    void printEqualsTheWindow_data() {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QString>("option");
        for (const bool sample : {true, false})
            for (const char* option : {"optBill", "optAnnex", "optSumBill"})
                QTest::addRow("%s, %s", sample ? "sample PI/1" : "service bill", option)
                    << sample << QString::fromLatin1(option);
    }
    // The sample year 2025-26's PI/1 (duty, cesses and tax on both lines), or
    // a service bill saved here in 2026-27.
    void printEqualsTheWindow() {
        QFETCH(bool, sample);
        QFETCH(QString, option);
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, sample ? 1 : 2);
        copyDefinitions(*m_folder);
        Globals::intUserId = 1;
        testsupport::Prompts prompts;
        const qint32 spId =
            sample ? Globals::cnYear
                         .scalar(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 170 AND DocPref = 'PI/' "
                                                "AND DocNo = 1 AND OldId = 1"))
                         .toInt()
                   : saveServiceBill();
        QVERIFY(spId > 0);

        frmPur170EX w;
        w.show();
        QVERIFY(w.ShowDocument(spId));
        const Shown s = readWindow(w);
        QCOMPARE(s.lines.size(), 2);
        if (const QString keep = qEnvironmentVariable("REPORTS_PDF_DIR"); !keep.isEmpty())
            w.grab().save(QDir(keep).filePath(QStringLiteral("window-%1.png").arg(spId)));
        // The window shows the net the voucher posted.
        const qint32 file1 =
            Globals::cnYear
                .scalar(QStringLiteral("SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND "
                                       "EngnId = 1 AND MdlFrTrnId = ?"),
                        {spId})
                .toInt();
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
        QCOMPARE(Globals::lngPrnTrnId, spId);
        const QString words = Globals::strAmtWords;
        QCOMPARE(words, mdlTextPrint::GetAmtInWords(s.netValue));
        print->findChild<QRadioButton*>(option)->click();
        const QString out = QDir(m_folder->path()).filePath(option + QStringLiteral(".pdf"));
        print->optFile->setChecked(true);
        print->txtFileName->setText(out);
        print->cmdOk->click();
        QVERIFY2(QFile::exists(out), qPrintable(print->Cr.lastError()));
        print->close();
        const QString text = pdfText(out, true);
        auto expect = [&text](const QStringList& parts) {
            QVERIFY2(!lineWith(text, parts).isEmpty(),
                     qPrintable(parts.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
        };

        const QString number =
            Globals::cnYear.scalar(QStringLiteral("SELECT DocPref || DocNo FROM SP WHERE SPId = ?"), {spId})
                .toString();
        expect({QStringLiteral("Invoice No."), number});
        expect({QStringLiteral("Supplier's Bill No."),
                Globals::cnYear.scalar(QStringLiteral("SELECT BillNo FROM SP WHERE SPId = ?"), {spId})
                    .toString()});
        if (option == QLatin1String("optAnnex")) {
            for (const Shown::Line& l : s.lines)
                expect({l.name, l.qty, l.assValue, l.duty, l.ecess, l.hecess, l.tax});
            expect({QStringLiteral("Total"), s.assValue, s.duty, s.ecess, s.hecess, s.tax});
            return;
        }
        if (option == QLatin1String("optBill")) {
            // A line prints a zero duty, cess or tax blank.
            for (const Shown::Line& l : s.lines) {
                QStringList parts{l.name, l.qty, l.rate, l.assValue};
                for (const QString& f : {l.duty, l.cess, l.tax})
                    if (f != QLatin1String("0.00")) parts << f;
                expect(parts << l.amount);
            }
            expect({QStringLiteral("Total"), s.duty, s.cess, s.tax, s.gross});
        } else {
            expect({QStringLiteral("Assessable Value"), s.assValue});
            expect({QStringLiteral("Excise Duty"), s.duty});
            expect({QStringLiteral("Education Cess"), s.cess});
            expect({QStringLiteral("Sales Tax"), s.tax});
            expect({QStringLiteral("Total"), s.gross});
        }
        expect({QStringLiteral("Other Charges"), s.charges});
        expect({QStringLiteral("Rounding"), s.round});
        expect({QStringLiteral("Net Amount"), s.net});
        QVERIFY2(text.simplified().contains((words + QStringLiteral(" only")).simplified()),
                 qPrintable(words));
    }

private:
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

QTEST_MAIN(TestInvoicePrint)
#include "tst_invoiceprint.moc"
