// A sales bill worked as its window works it, saved through the bill store
// and printed to PDF by the bill print window as the annexure and as the
// summary bill. The sales bill charges its excise and its sales tax (or
// C.S.T.) on the bill: the annexure prints each line's share of the tax in its
// "Sales Tax" column, the shares adding up to the charge to the paisa, and
// the summary's Total is the lines' amounts, without the duty charged below.

#include "Prompts.h"
#include "ReportTestKit.h"
#include "RunToPdf.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "docservices/mdlTextPrint.h"
#include "reports/PrintFigures.h"
#include "reports/RptWIPSales.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesInvoice.h"

#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace bills;
using namespace reportstest;
using reports::moneyText;

namespace {

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

QString productName(qint32 prdId) {
    return Globals::cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {prdId})
        .toString();
}

struct Line {
    qint32 prdId;
    const char* qty;
    const char* rate;
    // The line's own duty rate, as a stored bill may hold it; none: the bill's.
    const char* duty = nullptr;
};

// SB/1 of party 31 on 05-05-2026 with `lines` at duty `duty` %, as the window
// works it; C.S.T. chosen with `cst`, a sales tax typed over its rate with
// `typedTax`, an education tax at `eduTax` % of the excise. Returns the bill's
// id and the invoice as the window holds it.
std::pair<qint32, sales::SalesInvoice> saveBill(const QList<Line>& lines, const char* duty, bool cst,
                                                const char* typedTax, const char* eduTax = "0") {
    sales::SalesInvoice inv;
    inv.footer.dutyRate = C(duty);
    for (const Line& l : lines) {
        const int index = int(inv.lines.size());
        inv.nameProduct(index, l.prdId, 2, C(l.rate), C(duty));
        inv.commitFigure(index, sales::LineFigure::Qty, C(l.qty), false);
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].duty) continue;
        sales::SalesLine& l = inv.lines[i];
        l.exRate = C(lines[i].duty);
        l.duty = sales::DutyOf(l.assVal, l.exRate);
    }
    inv.recalc();
    if (!C(eduTax).isZero()) sales::EnterField(inv.footer, inv.footer.gross, sales::EtRateField, C(eduTax));
    if (cst) inv.chooseTax(true);
    if (typedTax) sales::EnterField(inv.footer, inv.footer.gross, sales::STaxValField, C(typedTax));

    InvoiceDoc d;
    InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("SB/");
    h.docNo = 1;
    h.docDate = QDate(2026, 5, 5);
    h.actId = 31;
    h.exGoodId = 1;
    h.issDate = h.remvDate = h.docDate;
    h.issTime = QStringLiteral("10:30");
    h.remvTime = QStringLiteral("11:00");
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
    return {r.ok ? r.spId : 0, inv};
}

void expectWhole(const QString& text, const QStringList& parts) {
    QVERIFY2(!lineWithWhole(text, parts).isEmpty(),
             qPrintable(parts.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
}

} // namespace

Q_DECLARE_METATYPE(QList<Line>)

class TestSalesBillPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6), 1, 2); }
    void cleanup() {
        Globals::intDocId = 0;
        Globals::lngPrnTrnId = 0;
        m_session.reset();
    }

    void printedFigures_data() {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("duty");
        QTest::addColumn<bool>("cst");
        QTest::addColumn<QString>("typedTax");
        QTest::addColumn<QString>("charge");    // the tax's label on the bill
        QTest::addColumn<QString>("shareText"); // each line's, in line order, "|" between
        QTest::addColumn<QString>("eduTax");    // % of the excise
        QTest::addColumn<QString>("cessText");  // each line's share of it, as shareText; "" none
        // 70,000.00 gross, excise 12.50 % 8,750.00; 13 % of 78,750.00 is
        // 10,237.50: shares 6,654.375 and 3,583.125, the odd paisa to the first.
        QTest::newRow("sales tax") << QList<Line>{{1, "1000", "45.50"}, {2, "2000", "12.25"}} << "12.5"
                                   << false << QString() << "Sales Tax @ 13.00%"
                                   << "6,654.38|3,583.12"
                                   << "0" << QString();
        // 4 % of 78,750.00 is 3,150.00.
        QTest::newRow("C.S.T.") << QList<Line>{{1, "1000", "45.50"}, {2, "2000", "12.25"}} << "12.5" << true
                                << QString() << "C.S.T. @ 4.00%"
                                << "2,047.50|1,102.50"
                                << "0" << QString();
        // A sales tax of 1.00 typed over three equal lines: one paisa left for the first.
        QTest::newRow("typed tax over three equal lines")
            << QList<Line>{{1, "10", "1"}, {2, "10", "1"}, {4, "10", "1"}} << "0" << false << "1"
            << "Sales Tax"
            << "0.34|0.33|0.33"
            << "0" << QString();
        // 1.00 over 100.00 and 200.00: 33 1/3 and 66 2/3 paise, the odd paisa
        // to the larger remainder, the second.
        QTest::newRow("typed tax over unequal lines")
            << QList<Line>{{1, "10", "10"}, {2, "20", "10"}} << "0" << false << "1"
            << "Sales Tax"
            << "0.33|0.67"
            << "0" << QString();
        // One line takes the whole tax: 13 % of 1,125.00 (excise 12.50 % of 1,000.00).
        QTest::newRow("one line") << QList<Line>{{2, "80", "12.50"}} << "12.5" << false << QString()
                                  << "Sales Tax @ 13.00%"
                                  << "146.25"
                                  << "0" << QString();
        // Duties 5,687.50 and 3,062.50; education tax 2 % of 8,750.00 is 175.00,
        // shared 113.75 and 61.25; 13 % of 78,925.00 is 10,260.25: 6,669.1625
        // and 3,591.0875, the odd paisa to the second.
        QTest::newRow("sales tax and education tax")
            << QList<Line>{{1, "1000", "45.50"}, {2, "2000", "12.25"}} << "12.5" << false << QString()
            << "Sales Tax @ 13.00%"
            << "6,669.16|3,591.09"
            << "2"
            << "113.75|61.25";
        // The second line at 5 %: duties 5,687.50 and 1,225.00 share the
        // 175.00 of education tax as 143.9873... and 31.0126..., the odd
        // paisa to the first; the sales tax is shared by amounts as before.
        QTest::newRow("education tax over lines of unequal duty rates")
            << QList<Line>{{1, "1000", "45.50"}, {2, "2000", "12.25", "5"}} << "12.5" << false << QString()
            << "Sales Tax @ 13.00%"
            << "6,669.16|3,591.09"
            << "2"
            << "143.99|31.01";
    }
    void printedFigures() {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, duty);
        QFETCH(bool, cst);
        QFETCH(QString, typedTax);
        QFETCH(QString, charge);
        QFETCH(QString, shareText);
        QFETCH(QString, eduTax);
        QFETCH(QString, cessText);
        const QStringList shares = shareText.split(QLatin1Char('|'));
        const QStringList cessShares = cessText.isEmpty() ? QStringList() : cessText.split(QLatin1Char('|'));
        copyDefinitions(m_session->folder());
        const auto [spId, inv] =
            saveBill(lines, qPrintable(duty), cst, typedTax.isEmpty() ? nullptr : qPrintable(typedTax),
                     qPrintable(eduTax));
        QVERIFY(spId > 0);
        const sales::SalesFooter& f = inv.footer;
        const QString tax = moneyText(f.tax());
        // The hand figures add up to the bill's charge.
        Currency sum;
        for (const QString& s : shares)
            sum += *Currency::fromString(QString(s).remove(QLatin1Char(',')));
        QCOMPARE(moneyText(sum), tax);

        RptWIPSales w(DocHandOver{165, spId, QStringLiteral("Rupees")});
        w.show();
        testsupport::Prompts prompts;
        w.findChild<QRadioButton*>(QStringLiteral("optAnnex"))->click();
        QString text = runToPdf(w, QDir(m_session->folder().path()).filePath(QStringLiteral("annex.pdf")));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        Currency dutyTotal;
        for (int i = 0; i < inv.lines.size(); ++i) {
            const sales::SalesLine& l = inv.lines[i];
            dutyTotal += l.duty;
            expectWhole(text, {productName(l.prdId), moneyText(l.assVal), moneyText(l.duty), shares[i]});
        }
        expectWhole(text, {QStringLiteral("Total"), moneyText(f.gross), moneyText(dutyTotal), tax});
        expectWhole(text, {charge, tax});

        // The bill itself: each line's cess and tax under the charges below
        // (a duty of nothing left blank).
        const auto dutyText = [](const Currency& v) {
            return v.isZero() ? QStringList() : QStringList{moneyText(v)};
        };
        w.findChild<QRadioButton*>(QStringLiteral("optBill"))->click();
        text = runToPdf(w, QDir(m_session->folder().path()).filePath(QStringLiteral("bill.pdf")), true);
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        Currency cessTotal;
        for (int i = 0; i < inv.lines.size(); ++i) {
            const sales::SalesLine& l = inv.lines[i];
            QStringList row = QStringList{productName(l.prdId), moneyText(l.assVal)} + dutyText(l.duty);
            if (!cessShares.isEmpty()) {
                row << cessShares[i];
                cessTotal += *Currency::fromString(QString(cessShares[i]).remove(QLatin1Char(',')));
            }
            expectWhole(text, row << shares[i] << moneyText(l.amount));
        }
        QStringList total = QStringList{QStringLiteral("Total")} + dutyText(dutyTotal);
        if (!cessShares.isEmpty()) {
            QCOMPARE(moneyText(cessTotal), moneyText(f.etVal));
            total << moneyText(f.etVal);
            expectWhole(text, {QStringLiteral("Education Tax @ ") + reports::percentText(f.etRate),
                               moneyText(f.etVal)});
        }
        expectWhole(text, total << tax << moneyText(f.gross));
        expectWhole(text, {charge, tax});
        expectWhole(text, {QStringLiteral("Net Amount"), moneyText(f.net)});

        // The summary: the lines' amounts make the Total; the excise is a charge below it.
        w.findChild<QRadioButton*>(QStringLiteral("optSumBill"))->click();
        text = runToPdf(w, QDir(m_session->folder().path()).filePath(QStringLiteral("summary.pdf")));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        expectWhole(text, {QStringLiteral("Assessable Value"), moneyText(f.gross)});
        expectWhole(text, {QStringLiteral("Total"), moneyText(f.gross)});
        // Above the Total the summary names the excise without a figure.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("Excise Duty")) && !line.contains(QLatin1Char('@')))
                QVERIFY2(line.trimmed() == QLatin1String("Excise Duty"), qPrintable(text));
        if (!f.excise.isZero())
            expectWhole(text, {QStringLiteral("Excise Duty @ ") + reports::percentText(f.dutyRate),
                               moneyText(f.excise)});
        expectWhole(text, {charge, tax});
        expectWhole(text, {QStringLiteral("Net Amount"), moneyText(f.net)});
    }

    // A net of a hundred crore and more: its words, one blank between each,
    // print whole on the bill and on the summary bill, wrapped onto a second
    // line where they need it.
    void netInWordsPrintsWhole_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::newRow("arab") << "1000000"
                              << "12345.67";
        QTest::newRow("kharab") << "9999999"
                                << "99999.99";
    }
    void netInWordsPrintsWhole() {
        QFETCH(QString, qty);
        QFETCH(QString, rate);
        copyDefinitions(m_session->folder());
        const auto [spId, inv] = saveBill({{1, qPrintable(qty), qPrintable(rate)}}, "12.5", false, nullptr);
        QVERIFY(spId > 0);
        const QString words = mdlTextPrint::GetAmtInWords(inv.footer.net);
        RptWIPSales w(DocHandOver{165, spId, words});
        w.show();
        testsupport::Prompts prompts;
        for (const char* option : {"optBill", "optSumBill"}) {
            w.findChild<QRadioButton*>(QString::fromLatin1(option))->click();
            const QString text = runToPdf(w,
                                          QDir(m_session->folder().path())
                                              .filePath(QString::fromLatin1(option) + QStringLiteral(".pdf")),
                                          true);
            QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
            // The words from the line after the net to "only", each line's own
            // blanks kept, lines joined by one.
            const QStringList lines = text.split(QLatin1Char('\n'));
            const qsizetype net = lines.indexOf(lineWith(text, {QStringLiteral("Net Amount")}));
            QVERIFY(net >= 0);
            QString printed;
            for (qsizetype i = net + 1; i < lines.size() && !printed.endsWith(QLatin1String(" only")); ++i)
                if (!lines[i].trimmed().isEmpty())
                    printed += (printed.isEmpty() ? QString() : QStringLiteral(" ")) + lines[i].trimmed();
            QCOMPARE(printed, words + QStringLiteral(" only"));
        }
    }

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
};

QTEST_MAIN(TestSalesBillPrint)
#include "tst_salesbillprint.moc"
