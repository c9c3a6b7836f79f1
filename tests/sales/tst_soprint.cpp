// A saved sales order printed to PDF through the order print window: the
// heading, the lines and the net with the header's education cess equal what
// the window showed.

#include "Fixture.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "core/Globals.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"
#include "docservices/mdlTextPrint.h"
#include "orders/OrderLookups.h"
#include "reports/PrintFigures.h"
#include "reports/RptSO.h"
#include "sales/SalesOrderDocEntry.h"
#include "sales/SalesOrderEntry.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace orders;
using namespace reportstest;
using namespace sales;

// The entry computes the figures, SaveSalesOrder stores them, and RptSO prints from the saved id.
// The PDF's text is then checked against values still held by the entry, so a loss in storing or
// printing shows up as a difference.
class TestSoPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_folder = std::make_unique<PrintSession>(QDate(2026, 5, 4)); }
    // Qt Test runs this after a failed check too, so each test starts on a new session.
    void cleanup() { m_folder.reset(); }

    void printEqualsTheWindow() {
        DbOrderLookups masters(Globals::cnMaster, 1);
        SalesOrderEntry e(masters);
        e.docDate = QDate(2026, 5, 4);
        e.actId = 32;
        e.customerId = 31;
        // Class deduction turns each literal into const char*, so the four pairs share one type
        // and can form a single list.
        for (const auto& [col, text] : {std::pair{SoCode, "BR-6205"}, std::pair{SoQty, "10"},
                                        std::pair{SoRate, "100"}, std::pair{SoDiscRate, "5"}})
            QVERIFY(e.commitText(0, col, QString::fromLatin1(text)).accepted);
        const Currency net = e.netAmount();
        // With a zero cess the cess check further down would prove little.
        QVERIFY(!e.eduTax.value.isZero());
        OrderHeader h;
        h.docId = kSalesOrder;
        h.docPref = QStringLiteral("SO/");
        h.docNo = 4;
        h.docDate = e.docDate;
        h.effDate = e.docDate;
        h.actId = 32;
        SaveRequest req;
        req.doc = e.salesDocument(h);
        req.perLineTax = true;
        const SaveResult r = SaveSalesOrder(Globals::cnYear, Globals::cnMaster, {1, 2, 1, 0}, req,
                                            SalesHead{31, QString(), 0});
        QVERIFY2(r.ok, qPrintable(r.message));

        const QString words = mdlTextPrint::GetAmtInWords(net, mdlTextPrint::ModeIndian);
        // The words are handed over ready-made; the last check looks for these same words in the
        // PDF.
        RptSO w(DocHandOver{kSalesOrder, r.spOrdId, words});
        w.show();
        const QString out = m_folder->out(QStringLiteral("sales-order.pdf"));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        {
            testsupport::Prompts none;
            w.cmdOk->click();
        }
        QVERIFY2(QFile::exists(out), qPrintable(w.Cr.lastError()));
        const QString text = pdfText(out, true);
        QVERIFY2(text.contains(QLatin1String("SALES ORDER")), qPrintable(text));
        const QString cess = QStringLiteral("Education Cess @ ") + reports::percentText(e.eduTax.rate);
        // Rate and amount must stand on the same line; the amount alone might also occur
        // elsewhere.
        QVERIFY2(!lineWith(text, {cess, reports::moneyText(e.eduTax.value)}).isEmpty(), qPrintable(text));
        const QString netLine = lineWith(text, {QStringLiteral("NET AMOUNT")});
        // Without a rupee sign indexOf gives -1, mid(0) keeps the whole line and the comparison
        // fails.
        QCOMPARE(netLine.mid(netLine.indexOf(QStringLiteral("₹")) + 1).trimmed(), reports::moneyText(net));
        // Both sides are simplified so that words wrapped over two lines still match.
        QVERIFY2(text.simplified().contains((words.toUpper() + QStringLiteral(" ONLY")).simplified()),
                 qPrintable(text));
    }

private:
    std::unique_ptr<PrintSession> m_folder;
};

QTEST_MAIN(TestSoPrint)
#include "tst_soprint.moc"
