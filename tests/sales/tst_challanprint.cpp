// A challan entered through the grid as the window enters it, saved, then
// printed to PDF by the challan print window: every line prints the
// window's quantity, rate and amount, and the net and its words are the
// window's.

#include "Fixture.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "core/Globals.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"
#include "docservices/mdlTextPrint.h"
#include "reports/PrintFigures.h"
#include "reports/RptWIPBill.h"
#include "sales/ChallanStore.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace sales;
using namespace reportstest;

namespace {

const ChallanContext kCtx{1, 2, 1, 0, QString(), QStringLiteral("1")};

} // namespace

// The first test follows one challan through grid, save, print window and PDF text. The second
// drives one print window through three refusals. Both work inside the PrintSession held in
// m_folder, which also gives them their file paths.
class TestChallanPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init and cleanup around each data row as well as each test function, so all
    // three rows can save as DC/4 in a session of their own. The reset in cleanup ends the old
    // session before the next is built; assigning over a live pointer would construct the new one
    // first.
    void init() { m_folder = std::make_unique<PrintSession>(QDate(2026, 6, 15)); }
    void cleanup() { m_folder.reset(); }

    // Every figure prints whole and apart from its neighbours, also when the
    // figures run to thousands of crores.
    void printEqualsTheWindow_data() {
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("fine");
        QTest::newRow("rupees") << false << false;
        QTest::newRow("thousands of crores") << true << false;
        QTest::newRow("four-place quantity, 40-character names") << false << true;
    }
    // `fine`: a quantity with four places, and party and customer names of
    // 40 characters and more, each printed whole.
    void printEqualsTheWindow() {
        QFETCH(bool, large);
        QFETCH(bool, fine);
        const QString partyName = QStringLiteral("WARDHMAN WOMEN MOULDINGS & WORKS, MUMBAI");
        const QString customerName = QStringLiteral("MOHAN WOMEN WORKS & MOULDINGS, WADA MIDC");
        // Ids 32 and 33 are the party and customer of the challan below. They are renamed before
        // the lookups and the grid are built, so that the whole run sees the long names.
        if (fine)
            for (const auto& [id, name] : {std::pair{32, partyName}, std::pair{33, customerName}})
                Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActName = ? WHERE ActId = ?"),
                                          {name, id});
        DbChallanLookups masters(Globals::cnMaster, 1);
        ChallanGrid grid(masters);
        grid.docDate = QDate(2026, 5, 4);
        grid.actId = 32;
        // Committing a code on the entry row starts a line and moves the entry row down, so the
        // line being filled is entryRow() - 1. A refused cell ends the program through qFatal,
        // since QVERIFY in a lambda would return from the lambda alone and let the test run on.
        auto set = [&](int col, const char* text) {
            const CellVerdict v = grid.commitText(grid.entryRow() - 1, col, QString::fromLatin1(text));
            if (!v.accepted) qFatal("cell %d refused: %s", col, qPrintable(v.message));
        };
        QVERIFY(grid.commitText(grid.entryRow(), ChColCode, QStringLiteral("BR-6205")).accepted);
        set(ChColQty, fine ? "7777.7777" : "12");
        set(ChColRate, large ? "14525500000.255" : "145.255");
        set(ChColNo, "2");
        QVERIFY(grid.commitPacking(0, QStringLiteral("CARTON BOX")).accepted);
        QVERIFY(grid.commitText(grid.entryRow(), ChColCode, QStringLiteral("FS-HN-M12")).accepted);
        set(ChColQty, "7");
        // The rate is worked back from the amount: 100.00 for 7 gives 14.29.
        set(ChColAmount, large ? "100000000000" : "100");
        if (!large) QCOMPARE(grid.rows()[1].rate.toString(2), QStringLiteral("14.29"));

        ChallanHeader h;
        h.docPref = QStringLiteral("DC/");
        h.docNo = 4;
        h.docDate = grid.docDate;
        h.actId = 32;
        h.custId = 33;
        h.vehicleNo = QStringLiteral("MH15 AB 1234");
        ChallanSaveRequest req;
        req.doc = grid.toDoc(h);
        const ChallanSaveResult s =
            SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
        QVERIFY2(s.ok, qPrintable(s.message));

        const Currency net = grid.net();
        const QString words = mdlTextPrint::GetAmtInWords(net, mdlTextPrint::ModeIndian);
        // The print window gets the document kind, the saved id and the words, but not the grid.
        // The line figures it prints therefore have to come from what SaveChallan stored.
        RptWIPBill w(DocHandOver{kChallan, s.spId, words});
        w.show();
        const QString out = m_folder->out(large  ? QStringLiteral("challan-large.pdf")
                                          : fine ? QStringLiteral("challan-fine.pdf")
                                                 : QStringLiteral("challan.pdf"));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        {
            testsupport::Prompts none;
            w.cmdOk->click();
        }
        QVERIFY2(QFile::exists(out), qPrintable(w.Cr.lastError()));
        QCOMPARE(w.lastReportFile(), QStringLiteral("rptDC164.rpt"));
        const QString text = pdfText(out, true);

        QVERIFY2(text.contains(QLatin1String("DELIVERY CHALLAN")), qPrintable(text));
        QVERIFY2(!lineWith(text, {QStringLiteral("Challan No."), QStringLiteral("DC/4")}).isEmpty(),
                 qPrintable(text));
        for (const QString& name : fine ? QStringList{partyName, customerName}
                                        : QStringList{QStringLiteral("SHREE GANESH FASTENERS")})
            QVERIFY2(!lineWith(text, {name}).isEmpty(), qPrintable(name + QLatin1Char('\n') + text));
        // The expected figures are taken from the grid again, not read back from the database, so
        // a value changed by either saving or printing shows up as a mismatch.
        for (const ChallanLine& l : grid.toDoc(h).lines) {
            QCOMPARE(l.amount, Currency::mulDiv(l.rate, l.qty, Currency(1), 2)); // Qty x Rate = Amount
            const QStringList parts{QString::number(l.srNo), l.prdCode, l.qty.toString(),
                                    reports::moneyText(l.rate), reports::moneyText(l.amount)};
            QVERIFY2(!lineWithWhole(text, parts).isEmpty(),
                     qPrintable(parts.join(QLatin1String(" | ")) + QLatin1Char('\n') + text));
        }
        QVERIFY2(!lineWithWhole(text, {QStringLiteral("NET"), reports::moneyText(net)}).isEmpty(),
                 qPrintable(text));
        // The words may wrap in the PDF. simplified() turns line breaks and runs of spaces into
        // single spaces on both sides before comparing. The print is expected to add "only" after
        // the words handed over.
        QVERIFY2(text.simplified().contains((words + QStringLiteral(" only")).simplified()),
                 qPrintable(text));
    }

    void refusesWithoutAFormatOrAChallan() {
        // No challan with this id is saved here, while the format row and the report file are
        // still in place, so the first refusal is about the document.
        RptWIPBill w(DocHandOver{kChallan, 987654, {}});
        w.show();
        const QString out = m_folder->out(QStringLiteral("none.pdf"));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        {
            testsupport::Prompts p;
            p.expect(QStringLiteral("The document to print was not found."));
            w.cmdOk->click();
        }
        // The id is still unknown, yet the prompts expected now concern the report file: the
        // window has to check that file before it looks for the document.
        QFile::remove(m_folder->out(QStringLiteral("rptDC164.rpt")));
        {
            testsupport::Prompts p;
            p.expect(QStringLiteral("The file rptDC164.rpt does not exists"));
            p.expect(QStringLiteral("Please set Report File"));
            w.cmdOk->click();
        }
        // This has to come last, because without the format row there is no file name to report as
        // missing. The count of 1 pins that just the general prompt appears.
        Globals::cnFormDef.execute(QStringLiteral("DELETE FROM PrnFrmt WHERE DocId = 164"));
        {
            testsupport::Prompts p;
            p.expect(QStringLiteral("Please set Report File"));
            w.cmdOk->click();
            QCOMPARE(p.count(), 1);
        }
        // One check covers all three refusals, as they share the same output path.
        QVERIFY(!QFile::exists(out));
    }

private:
    std::unique_ptr<PrintSession> m_folder;
};

QTEST_MAIN(TestChallanPrint)
#include "tst_challanprint.moc"
