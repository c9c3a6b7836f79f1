// Tax, rate, print-setting, link-chain and document lookups over the sample
// company, and the party look-ups the entry windows share.

#include "Fixture.h"
#include "LinkTestKit.h"
#include "Prompts.h"
#include "SampleCompany.h"
#include "TestMain.h"
#include "core/QAUtil01.h"
#include "docservices/Parties.h"
#include "docservices/mdlLinkQry.h"
#include "docservices/mdlPrdTax.h"
#include "docservices/mdlRptFun.h"

#include <QDir>
#include <QFile>

using namespace linktest;

namespace {
QDate day(int y, int m, int d) {
    return QDate(y, m, d);
}
constexpr qint32 kPrd = 27; // a product with no sample taxes or rates of its own

// Adds one dated tax row for company 1, the company the tests query. A null date is stored as SQL
// NULL, not as an empty text. A row carries either a percentage or a fixed value, and the tests
// leave the other at 0.
void tax(qint32 prd, int taxId, const char* date, double rate, double value) {
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) "
                       "VALUES (1, ?, ?, ?, ?, ?)"),
        {prd, taxId, date ? QVariant(QString::fromLatin1(date)) : QVariant(), rate, value});
}

// Type "1" with account 0 is a general rate and type "2" with an account is a party's own. The
// caller picks the id, because it decides between two rates of one day. MarkRate and DiscRate get
// a tenth of the purchase and sale rates, so a lookup reading the wrong column gives a visibly
// different figure.
void rate(qint32 id, qint32 prd, const char* type, qint32 act, const char* date, double pur, double sal,
          double mrp) {
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO PrtyWRate (PrtyWRateId, NewId, PrdId, RateType, ActId, RateDate, "
                       "PurRate, SalRate, MRP, MarkRate, DiscRate) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, prd, QString::fromLatin1(type), act, QString::fromLatin1(date), pur, sal, mrp, pur / 10,
         sal / 10});
}

// Writes a bill header only; the lines come from billLine. The id doubles as the document number.
// DiscVal is fixed at 2 and LessOthVal at 3, so even a bill made with zero tax and rounding has
// header charges, which the expected sums must include.
void bill(qint32 spId, int docId, const char* date, qint32 party, const QString& terms, double stax,
          double round) {
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate, Act1Id, "
                       "TermsDelevary, STaxVal, DiscVal, LessOthVal, RoundUp) "
                       "VALUES (?, 1, 2, ?, 'PI/', ?, ?, ?, ?, ?, 2, 3, ?)"),
        {spId, docId, spId, QString::fromLatin1(date), party, terms, stax, round});
}

// The bill with this spId should be written as well, since date and party stand only in the
// header. The second discount is fixed at 1 a line, MRPRate is twice the rate, and EDRate is 10.
// These constants enter the totals and unit costs worked out in billValues.
void billLine(qint32 spId, int srNo, qint32 prd, double qty, double rate, double disc1) {
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SPDet (SPId, SrNo, PrdId, Qty, Rate, Disc1Val, Disc2Val, MRPRate, "
                       "PrdExt5, EDRate) VALUES (?, ?, ?, ?, ?, ?, 1, ?, '12x', 10)"),
        {spId, srNo, prd, qty, rate, disc1, rate * 2});
}

} // namespace

// Checks the lookups against the sample company's databases: each test adds its own rows through
// the helpers above or by direct SQL, calls a lookup and compares the result. Functions ending in
// _data supply the rows for the test of the same name.
class TestLookups : public QObject {
    Q_OBJECT

    docservicestest::SampleCompany m_company;

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and around each data row. The tests
    // insert fixed ids again for every row, so they depend on open() giving them the sample
    // without the rows of the previous run.
    void init() { m_company.open(); }
    void cleanup() { m_company.close(); }

    // The last argument of the lookup picks the form of the answer: 1 for a percentage, 2 for a
    // value. A percentage row turned into a value is 250 x 10 % = 25; a value row turned into a
    // percentage is 50 / 1000 = 5 %. With an amount of 0 that division has no meaning, and 0 is
    // expected.
    void taxByDate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("rateVal");
        QTest::addColumn<double>("result");
        QTest::newRow("before the first row") << day(2025, 3, 31) << 100.0 << 1 << 0.0;
        QTest::newRow("first row") << day(2025, 9, 15) << 100.0 << 1 << 10.0;
        QTest::newRow("second row on its day") << day(2025, 10, 1) << 100.0 << 1 << 12.0;
        QTest::newRow("percentage as a value") << day(2025, 9, 15) << 250.0 << 2 << 25.0;
        QTest::newRow("value row as a percentage") << day(2026, 1, 1) << 1000.0 << 1 << 5.0;
        QTest::newRow("value row on no amount") << day(2026, 1, 1) << 0.0 << 1 << 0.0;
        QTest::newRow("value row as a value") << day(2026, 1, 1) << 1000.0 << 2 << 50.0;
    }
    void taxByDate() {
        QFETCH(QDate, date);
        QFETCH(double, amount);
        QFETCH(int, rateVal);
        QFETCH(double, result);
        // The row in force is the latest one dated on or before the day asked: 2025-09-15 takes
        // the 10 % row, 2025-10-01 already the 12 % row, and 2026-01-01 the fixed value 50.
        tax(kPrd, 1, "2025-04-01", 10, 0);
        tax(kPrd, 1, "2025-10-01", 12, 0);
        tax(kPrd, 1, "2025-12-01", 0, 50);
        tax(kPrd, 1, nullptr, 99, 0); // never chosen
        // A row of another tax on the same product, older than all the others. If the tax id were
        // ignored, the case before the first row would find this 4 % instead of 0.
        tax(kPrd, 2, "2024-01-01", 4, 0);
        QCOMPARE(mdlPrdTax::GetPrdTax(kPrd, 1, date, amount, 1, rateVal), result);
    }

    // A tax row stays in force until a later one replaces it, here a year on: 8 % of 250 is 20.
    // The excise checks then take the two sides of a change of rate, the day before it and the day
    // itself.
    void taxPercentOfEightAsValue() {
        tax(kPrd, 3, "2025-04-01", 8, 0);
        QCOMPARE(mdlPrdTax::GetPrdTax(kPrd, 1, day(2026, 4, 1), 250, 3, 2), 20.0);
        // The sample's excise on product 1 changed on 2026-03-01.
        QCOMPARE(mdlPrdTax::GetPrdTax(1, 1, day(2026, 2, 28), 0, 1, 1), 12.0);
        // The new rate counts from its own date, so the comparison with the row's date must
        // include equality.
        QCOMPARE(mdlPrdTax::GetPrdTax(1, 1, day(2026, 3, 1), 0, 1, 1), 12.5);
        // Another company's rows are not read.
        QCOMPARE(mdlPrdTax::GetPrdTax(1, 2, day(2026, 3, 1), 0, 1, 1), 0.0);
    }

    void wrongRateValIsReported() {
        // A valid row is in place, so the 0 expected below can come only from the rejected option
        // 3 and not from a missing tax.
        tax(kPrd, 1, "2025-04-01", 10, 0);
        testsupport::Prompts prompts;
        // The message has to be announced before the call that raises it. The test then checks
        // both the text and the title.
        prompts.expect(QStringLiteral("Value for 'RateVal' option is incorrect."));
        QCOMPARE(mdlPrdTax::GetPrdTax(kPrd, 1, day(2026, 1, 1), 100, 1, 3), 0.0);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Validation Message"));
    }

    // Kind 1 reads the purchase rate, 2 the sale rate and 3 the MRP; kind 4 gives 0. The last
    // column is the party after the call: unchanged when its own rate was used, 0 when the general
    // rate was used or nothing was found.
    void rates_data() {
        QTest::addColumn<qint32>("party");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("result");
        QTest::addColumn<qint32>("partyAfter");
        QTest::newRow("party rate") << 31 << day(2026, 6, 1) << 1 << 9.0 << 31;
        QTest::newRow("party rate dated later falls back") << 31 << day(2026, 4, 15) << 1 << 5.0 << 0;
        QTest::newRow("the first account's own rate") << 1 << day(2026, 6, 1) << 1 << 3.0 << 1;
        QTest::newRow("party with no rate") << 32 << day(2026, 6, 1) << 2 << 7.0 << 0;
        QTest::newRow("same day: higher id wins") << 0 << day(2026, 5, 1) << 3 << 21.0 << 0;
        QTest::newRow("general before its first day") << 0 << day(2025, 1, 1) << 1 << 0.0 << 0;
        QTest::newRow("kind 4") << 0 << day(2026, 6, 1) << 4 << 0.0 << 0;
    }
    void rates() {
        QFETCH(qint32, party);
        QFETCH(QDate, date);
        QFETCH(int, kind);
        QFETCH(double, result);
        QFETCH(qint32, partyAfter);
        rate(901, kPrd, "1", 0, "2026-04-01", 5, 6, 19);
        // Entries 903 and 902 share a day, and the higher id is inserted first. The expected MRP
        // of 21 therefore proves that the id decides, not the order of insertion, which would give
        // 20.
        rate(903, kPrd, "1", 0, "2026-05-01", 6, 7, 21);
        rate(902, kPrd, "1", 0, "2026-05-01", 6, 7, 20);
        // Dated between the two general rates. On 2026-04-15 it is not yet in force, so party 31
        // gets the general 5 of 2026-04-01. On 2026-06-01 it gives 9, although the general rate of
        // 2026-05-01 is newer: a party's own rate goes before a later general one.
        rate(904, kPrd, "2", 31, "2026-04-20", 9, 10, 22);
        rate(905, 26, "2", 32, "2026-04-01", 99, 99, 99); // another product's party rate
        rate(906, kPrd, "2", 1, "2026-04-10", 3, 4, 23);  // the company's first account
        // FindPrdRate takes the party by reference and may set it to 0, so it gets a copy. The
        // fetched value is still needed unchanged for the GetPrdRate call below.
        qint32 p = party;
        QCOMPARE(mdlPrdTax::FindPrdRate(date, kPrd, p, kind), result);
        QCOMPARE(p, partyAfter);
        // The same rule, the party given by value.
        QCOMPARE(mdlRptFun::GetPrdRate(date, kPrd, party, kind), result);
    }

    // A sale rate recorded for one party, the cash account (1) of a cash sale
    // as much as any, is that party's alone: the rate the sales bill looks up
    // for every other party, and with none, stays the general one.
    void recordedPartyRateStaysThePartys_data() {
        QTest::addColumn<qint32>("party");
        QTest::newRow("the cash account") << 1;
        QTest::newRow("a party") << 31;
    }
    // The rate is written through UpRatePrd and read back through GetPrdRate, so both must agree
    // on how a party's row differs from a general one. If account 1 were stored as general, the
    // other parties would get 8.5 instead of 6.
    void recordedPartyRateStaysThePartys() {
        QFETCH(qint32, party);
        rate(901, kPrd, "1", 0, "2026-04-01", 5, 6, 19);
        QAUtil01::UpRatePrd({}, 0, Globals::cnMaster, kPrd, day(2026, 5, 1), party, 1, 8.5, 1, 0, 1);
        // Party 0 stands for no party. Accounts 1 and 31 take turns as the owner of the rate,
        // while 32 never has one.
        for (const qint32 other : {0, 1, 31, 32}) {
            const double expected = other == party ? 8.5 : 6.0;
            QCOMPARE(mdlRptFun::GetPrdRate(day(2026, 6, 1), kPrd, other, mdlRptFun::RateSale), expected);
        }
    }

    // The port name is recognised despite its case and surrounding blanks, but comes back exactly
    // as stored. A printer that cannot be found gives an empty name, with no prompt announced for
    // it.
    void printerAndFolder() {
        // The sample's printer is the parallel port.
        QCOMPARE(mdlRptFun::GetPrinterName(1), QStringLiteral("LPT1"));
        Globals::cnFormDef.execute(
            QStringLiteral("UPDATE PrintSet SET PrintName = ' lpt1 ' WHERE NewId = 1"));
        QCOMPARE(mdlRptFun::GetPrinterName(1), QStringLiteral(" lpt1 "));
        Globals::cnFormDef.execute(
            QStringLiteral("UPDATE PrintSet SET PrintName = 'No Such Printer' WHERE NewId = 1"));
        QCOMPARE(mdlRptFun::GetPrinterName(1), QString());

        // The result is left in Globals::strLocFldr, not returned. With no folder set, it is the
        // program folder itself.
        mdlRptFun::GetLocalFolder(1);
        QCOMPARE(Globals::strLocFldr, Paths::programFolder());
        Globals::cnFormDef.execute(
            QStringLiteral("UPDATE PrintSet SET LocFldr = 'TextPrints' WHERE NewId = 1"));
        mdlRptFun::GetLocalFolder(1);
        QCOMPARE(Globals::strLocFldr, QDir(Paths::programFolder()).filePath(QStringLiteral("TextPrints")));
        // Having the path is not enough: the directory must exist once the call returns.
        QVERIFY(QFileInfo(Globals::strLocFldr).isDir());
        // A folder outside the program folder is refused.
        Globals::cnFormDef.execute(
            QStringLiteral("UPDATE PrintSet SET LocFldr = '../elsewhere' WHERE NewId = 1"));
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("(Get local folder) "));
        // The refusal shows a message and puts the global back to the program folder, so the
        // TextPrints path from the earlier call does not linger.
        mdlRptFun::GetLocalFolder(1);
        QCOMPARE(Globals::strLocFldr, Paths::programFolder());
    }

    // The order of the steps matters: the report is asked for first while its file is absent, and
    // the file is created only afterwards. A missing file blanks the name in the first entry of
    // the list but leaves the title in the second.
    void printFormats() {
        // Report formats must exist in the program folder; text formats are not checked.
        {
            testsupport::Prompts prompts;
            prompts.expect(QStringLiteral("The file rptPO.rpt does not exists"));
            QCOMPARE(mdlRptFun::GetPrnFrmt(2, 1),
                     (QStringList{QString(), QStringLiteral("PURCHASE ORDER"), QString()}));
        }
        // An empty file will do, because the lookup tests only that it exists and does not read
        // it.
        QFile f(QDir(Paths::programFolder()).filePath(QStringLiteral("rptPO.rpt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(mdlRptFun::GetPrnFrmt(2, 1).value(0), QStringLiteral("rptPO.rpt"));
        QCOMPARE(mdlRptFun::GetRptFile(2), QStringLiteral("rptPO.rpt"));
        QCOMPARE(mdlRptFun::GetRptFile(5), QString());
        QCOMPARE(mdlRptFun::GetPrnFrmt(198, 2).value(0), QStringLiteral("Bill6X6.txt"));
        {
            testsupport::Prompts prompts;
            // Kind 77 has no format, so the file name in the message is empty and two blanks stand
            // side by side in the expected text.
            prompts.expect(QStringLiteral("The file  does not exists"));
            QCOMPARE(mdlRptFun::GetPrnFrmt(77, 1).value(0), QString());
        }
        QCOMPARE(mdlLinkQry::GetPrnFrmtERP(2, 1, 2),
                 (QStringList{QStringLiteral("rptPO.rpt"), QStringLiteral("PURCHASE ORDER")}));
        // The report file exists by now, so the blanks here do not come from a missing file. The
        // answer when nothing matches is a list of two empty strings, not an empty list, so
        // callers can still index it.
        QCOMPARE(mdlLinkQry::GetPrnFrmtERP(2, 1, 1), (QStringList{QString(), QString()}));
        // A text format whose file is missing comes back without a name.
        Globals::cnFormDef.execute(QStringLiteral("UPDATE PrnFrmt SET ERPDocType = '1' WHERE PrnFrmtId = 8"));
        QCOMPARE(mdlLinkQry::GetPrnFrmtERP(198, 2, 1).value(0), QString());
    }

    // Kind and name arguments are trimmed, and names are matched without regard to case. An
    // unknown combination gives an empty name or an id of 0. The validity check is made before and
    // after the update, which shows that the answer follows the DocValid column.
    void documentKinds() {
        QCOMPARE(mdlLinkQry::GetDocName(2, QStringLiteral(" 3 ")), QStringLiteral("Purchase Order Schedule"));
        QCOMPARE(mdlLinkQry::GetDocName(2, QStringLiteral("1")), QString());
        QCOMPARE(mdlLinkQry::GetDocMdlName(170, QStringLiteral("1")), QStringLiteral("Purchase"));
        QCOMPARE(mdlLinkQry::GetDocIdByName(QStringLiteral(" purchase invoice "), 19), 170);
        QCOMPARE(mdlLinkQry::GetDocIdByName(QStringLiteral("Purchase Invoice"), 18), 0);
        QVERIFY(!mdlLinkQry::IsDocValidStrict(1, QStringLiteral("2"), 2));
        Globals::cnMaster.execute(
            QStringLiteral("UPDATE DocValid SET DocValid = '10' WHERE DocType = '2' AND DocId = 2"));
        QVERIFY(mdlLinkQry::IsDocValidStrict(1, QStringLiteral("2"), 2));
        QCOMPARE(mdlLinkQry::GetOneText(), QStringLiteral("1"));
    }

    // Challan CH made from order PO (which took from requisition BR/1); an
    // invoice line taken from CH finds its position in PO.
    void linkChain() {
        // The link lookups take the number of steps first, then the product where a line is
        // wanted, then the document's id and type. The positions and offers they return belong to
        // the document at the far end of the chain, not to the one passed in.
        db::Connection& y2 = Globals::cnYear;
        // The sample's PO/1 (SPOrdId 2) took products 1 and 2 from BR/1; it offers to invoices (step 2).
        const qint32 poOffer = offerOf(y2, 2, QStringLiteral("2"), 2);
        Globals::cnMaster.execute(
            QStringLiteral("INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, "
                           "LinkName, BaseEdit) VALUES (9, 1, '2', 2, '1', 164, 'PO to DC', '0')"));
        const qint32 poToDc = offerOf(y2, 9, QStringLiteral("2"), 2);
        QCOMPARE(poToDc, 0); // PO/1 was saved before the step existed
        // A challan made from PO/1 through step 2's offer.
        save(y2, doc(QStringLiteral("1"), 164, 701, QStringLiteral("DC/"), 1, day(2026, 4, 12), 31, 2),
             {line(1, 2, 100, "69", poOffer)}, 2);
        // The challan has a single line, so position 2 can only be the place of product 2 in PO/1.
        QCOMPARE(mdlLinkQry::GetLinkSrNo(2, 2, 701, QStringLiteral("1")), 2);
        QCOMPARE(mdlLinkQry::GetLinkNewId(2, 701, QStringLiteral("1")), poOffer);
        // Three steps: from the challan back past PO/1 to BR/1's line of product 2.
        QCOMPARE(mdlLinkQry::GetLinkSrNo(3, 2, 701, QStringLiteral("1")), 2);
        QCOMPARE(mdlLinkQry::GetLinkNewId(3, 701, QStringLiteral("1")),
                 offerOf(y2, 1, QStringLiteral("2"), 1));
        // A product the chain did not carry, one step, and a document entered directly.
        QCOMPARE(mdlLinkQry::GetLinkSrNo(2, 4, 701, QStringLiteral("1")), 0);
        // One step gives 0 for both lookups: the count includes the document still being entered,
        // so at least two are needed to reach behind the challan.
        QCOMPARE(mdlLinkQry::GetLinkSrNo(1, 2, 701, QStringLiteral("1")), 0);
        QCOMPARE(mdlLinkQry::GetLinkNewId(1, 701, QStringLiteral("1")), 0);
        QCOMPARE(mdlLinkQry::GetLinkSrNo(2, 9, 3, QStringLiteral("2")), 0);
        QCOMPARE(LnkMdl::LinkSteps(Globals::cnFormDef, 1, 170, QStringLiteral("1")), 1);
    }

    // One set of three bills serves all the value and rate lookups here, so changing a figure in
    // it shifts several expected results at once.
    void billValues() {
        bill(801, 170, "2026-05-01", 31, QStringLiteral("1"), 18, -0.4);
        billLine(801, 1, 1, 10, 12.5, 5);
        billLine(801, 2, 2, 2, 100, 0);
        bill(802, 170, "2026-05-02", 32, QString(), 0, 0); // no lines, nothing passed
        bill(803, 170, "2026-05-03", 32, QStringLiteral("2"), 10, 0);
        // 125 - 5 - 1 + 200 - 1 = 318, header 18 - 2 + 3 - 0.4 = 18.6
        QCOMPARE(mdlLinkQry::GetDocValue(Globals::cnYear, 801), 336.6);
        // Without lines only the header counts: 0 - 2 + 3 + 0 = 1. A bill that does not exist
        // gives 0. LessOthVal is added in the document value, whereas the unit cost below takes it
        // off.
        QCOMPARE(mdlLinkQry::GetDocValue(Globals::cnYear, 802), 1.0);
        QCOMPARE(mdlLinkQry::GetDocValue(Globals::cnYear, 999), 0.0);
        // The last argument selects by the delivery terms. With 1 only bill 801 counts. With 2 it
        // is 803, worth 10 - 2 + 3 = 11, together with 802, whose terms are empty and which is
        // worth 1, making 12.
        QCOMPARE(mdlLinkQry::SumDocValue(Globals::cnYear, 1, 2, 170, 1), 336.6);
        QCOMPARE(mdlLinkQry::SumDocValue(Globals::cnYear, 1, 2, 170, 2), 12.0);
        // The latest bill line of a product, and the rate lookups over bills.
        QCOMPARE(
            mdlRptFun::GetLastDocRate(Globals::cnYear, 1, 2, QStringLiteral("170,165"), 2, day(2026, 6, 1)),
            100.0);
        QCOMPARE(mdlRptFun::GetLastDocRate(Globals::cnYear, 1, 2, QStringLiteral("165"), 2, day(2026, 6, 1)),
                 0.0);
        QCOMPARE(mdlRptFun::GetSrcRate(Globals::cnYear, 1, 2, day(2026, 6, 1), 1, QStringLiteral("170"),
                                       QStringLiteral("Tns"), QString()),
                 12.5);
        // This lookup accepts its source name padded and in lower case. GetSrcRate above is
        // stricter: it takes "Tns", while "TNS" brings up the message and a rate of 0.
        QCOMPARE(mdlRptFun::GetSrcRate2(Globals::cnYear, day(2026, 6, 1), 1, QStringLiteral("2"),
                                        QStringLiteral(" po "), QString()),
                 68.5);
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Enter parameters properly."));
        QCOMPARE(mdlRptFun::GetSrcRate(Globals::cnYear, 1, 2, day(2026, 6, 1), 1, QStringLiteral("170"),
                                       QStringLiteral("TNS"), QString()),
                 0.0);
        QCOMPARE(mdlPrdTax::GetLastSpLineVal(Globals::cnYear, 1, 170, 1, 2, 1, 2, 0, QString(), false), 12.5);
        QCOMPARE(mdlPrdTax::GetLastSpLineVal(Globals::cnYear, 1, 170, 1, 2, 1, 11, 0, QString(), false),
                 12.0);
        // Party 32 has bills, but none with a line for product 1. The answer is 0 and not the 12.5
        // from the bill of party 31: a named party does not fall back to others.
        QCOMPARE(mdlPrdTax::GetLastSpLineVal(Globals::cnYear, 1, 170, 1, 2, 1, 2, 32, QString(), false), 0.0);
        QCOMPARE(mdlPrdTax::GetLastSpLineVal(Globals::cnYear, 1, 0, 1, 2, 2, 8, 0, QString(), false), 25.0);
        // No kind given: the comma list of kinds chooses the bills.
        QCOMPARE(mdlPrdTax::GetLastSpLineVal(Globals::cnYear, 1, 0, 1, 2, 1, 2, 0,
                                             QStringLiteral("165, 170,"), false),
                 12.5);
        QCOMPARE(
            mdlPrdTax::GetLastSpLineVal(Globals::cnYear, 1, 0, 1, 2, 1, 2, 0, QStringLiteral("165"), false),
            0.0);
        // Unit cost: (10 x 12.5 - 5) / 10 plus the net charges 18 - 2 - 3 over 12 units.
        QCOMPARE(mdlPrdTax::GetDocUnitCost(801, 1, Globals::cnYear, {}, {}, 1, 2), 13.0833);
        // In this mode neither the discounts nor the header charges enter: 13.75 is the rate 12.5
        // plus the 10 % in EDRate. Product 9, which is not on the bill, gives 0.
        QCOMPARE(mdlPrdTax::GetDocUnitCost(801, 1, Globals::cnYear, {}, {}, 1, 1), 13.75);
        QCOMPARE(mdlPrdTax::GetDocUnitCost(801, 9, Globals::cnYear, {}, {}, 1, 1), 0.0);
    }

    // The product's line on the latest bill of a party: the party's own,
    // the company's first account (id 1) too, whatever bill another party
    // had later; of two bills on one day the later saved (higher id).
    void lastBillRateOfAParty_data() {
        QTest::addColumn<qint32>("party");
        QTest::addColumn<double>("result");
        QTest::newRow("the first account, another party's bill later") << 1 << 11.0;
        QTest::newRow("the party of the later bill") << 31 << 12.0;
        QTest::newRow("two bills on one day") << 32 << 14.0;
        QTest::newRow("no party: the latest bill") << 0 << 12.0;
    }
    // Each bill has its own rate, so the result names the bill chosen: 11 for 811, 12 for 812, 13
    // or 14 for the pair of one day. Party 0 must get 12, as 812 has the latest date although its
    // id is not the highest.
    void lastBillRateOfAParty() {
        QFETCH(qint32, party);
        QFETCH(double, result);
        constexpr qint32 prd = 27;
        bill(811, 170, "2026-05-01", 1, QString(), 0, 0);
        billLine(811, 1, prd, 1, 11, 0);
        bill(812, 170, "2026-06-01", 31, QString(), 0, 0);
        billLine(812, 1, prd, 1, 12, 0);
        bill(813, 170, "2026-05-15", 32, QString(), 0, 0);
        billLine(813, 1, prd, 1, 13, 0);
        bill(814, 170, "2026-05-15", 32, QString(), 0, 0);
        billLine(814, 1, prd, 1, 14, 0);
        QCOMPARE(mdlPrdTax::GetLastSpLineVal(Globals::cnYear, prd, 170, 1, 2, 1, 2, party, QString(), false),
                 result);
    }

    void cenvatBalance() {
        // Opening 45230 (EX) and 904.6 (ET) on 2026-04-01.
        auto ex = [](const char* date, int docId, double amt, double et, const char* pay) {
            Globals::cnYear.execute(
                QStringLiteral("INSERT INTO EX1 (NewId, OldId, ExDocId, ExDocDate, ExAmt, ETAmt, IsPay) "
                               "VALUES (1, 2, ?, ?, ?, ?, ?)"),
                {docId, QString::fromLatin1(date), amt, et, QString::fromLatin1(pay)});
        };
        // Rows count from the opening date up to, but not including, the day asked. Kind 170 adds
        // to the balance; kind 165 reduces it, and only when marked as paid. This leaves 45230 +
        // 500 - 300 = 45430 for EX and 904.6 + 10 - 6 = 908.6 for ET; an unknown type gives 0.
        ex("2026-03-31", 170, 1000, 20, "0"); // before the opening date
        ex("2026-04-10", 170, 500, 10, "0");
        ex("2026-04-12", 165, 300, 6, "1");
        ex("2026-04-13", 165, 999, 9, "0");  // not paid
        ex("2026-04-20", 170, 700, 14, "0"); // on the date asked: not yet counted
        QCOMPARE(mdlLinkQry::GetCenvatBal(day(2026, 4, 20), QStringLiteral("EX")), 45230.0 + 500 - 300);
        QCOMPARE(mdlLinkQry::GetCenvatBal(day(2026, 4, 20), QStringLiteral(" et ")), 904.6 + 10 - 6);
        QCOMPARE(mdlLinkQry::GetCenvatBal(day(2026, 4, 20), QStringLiteral("HE")), 0.0);
    }

    void parties() {
        db::Connection& m = Globals::cnMaster;
        m.execute(QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, NewId, ActGrpName, ActGrpType) VALUES "
                                 "(40, 1, 'STAFF A', 'EMPLY'), (41, 1, 'STAFF B', 'EMPY')"));
        // The apostrophes in the name and code check that the lookups pass their text on intact.
        // The third account belongs to company 2, so it must appear in no result for company 1.
        m.execute(QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId, ActUsrCode1) VALUES "
                                 "(60, 1, 'D''SOUZA & SONS', 40, 'DS''1'), (61, 1, 'RAO BROS', 41, 'RB1'), "
                                 "(62, 2, 'OTHER COMPANY', 4, 'OC1')"));
        // One sample debtor (41) sits in the customer group (CUST), which is no party group.
        const QList<Parties::Party> list = Parties::List(m, 1);
        QStringList names;
        for (const auto& p : list)
            names << p.name;
        // Both spellings of the employee group are listed and accepted; customers (CUST) are not parties.
        QVERIFY(names.contains(QStringLiteral("D'SOUZA & SONS")));
        QVERIFY(names.contains(QStringLiteral("RAO BROS")));
        QVERIFY(!names.contains(QStringLiteral("MAHALAXMI AGRO EQUIPMENTS")));
        QVERIFY(!names.contains(QStringLiteral("OTHER COMPANY")));
        // The order checked is that of QString's own comparison, which goes by character code and
        // so distinguishes case.
        QVERIFY(std::is_sorted(names.begin(), names.end()));
        QCOMPARE(Parties::ByName(m, 1, QStringLiteral(" d'souza & sons "))->actId, 60);
        QCOMPARE(Parties::ByCode(m, 1, QStringLiteral("ds'1"))->actId, 60);
        QCOMPARE(Parties::ByCode(m, 1, QStringLiteral("RB1"))->actId, 61);
        QVERIFY(!Parties::ByCode(m, 1, QStringLiteral("MAE01"))); // a customer's code
        QVERIFY(!Parties::ByName(m, 1, QStringLiteral("OTHER COMPANY")));
        // An empty code matches nobody, so a blank entry field cannot select an account by chance.
        QVERIFY(!Parties::ByCode(m, 1, QString()));
        QCOMPARE(Parties::ById(m, 1, 31)->code, QStringLiteral("DST01"));
        // The cash account (1, group CASH) is a party: a cash sale's.
        QVERIFY(names.contains(QStringLiteral("CASH")));
        // A failed lookup becomes a default Party here, so the comparison itself reports the
        // mismatch instead of an empty result being dereferenced.
        QCOMPARE(Parties::ByName(m, 1, QStringLiteral(" cash ")).value_or(Parties::Party{}).actId, 1);
        QCOMPARE(Parties::ByCode(m, 1, QStringLiteral("Cash")).value_or(Parties::Party{}).actId, 1);
        QCOMPARE(Parties::ById(m, 1, 1).value_or(Parties::Party{}).name, QStringLiteral("CASH"));
        // The other sample debtor stays in its party group: every look-up takes it.
        QVERIFY(names.contains(QStringLiteral("KONKAN PUMPS & VALVES LTD.")));
        QCOMPARE(Parties::ByCode(m, 1, QStringLiteral("kpv01"))->actId, 42);

        // Other accepted types: customers and employees, not parties.
        const QStringList& cons = Parties::consigneeGroupTypes();
        QStringList consignees;
        for (const auto& p : Parties::List(m, 1, cons))
            consignees << p.name;
        QVERIFY(consignees.contains(QStringLiteral("MAHALAXMI AGRO EQUIPMENTS")));
        QVERIFY(consignees.contains(QStringLiteral("RAO BROS")));
        QVERIFY(consignees.contains(QStringLiteral("D'SOUZA & SONS")));
        QVERIFY(!consignees.contains(QStringLiteral("DECCAN STEEL TRADERS")));
        QCOMPARE(Parties::ByCode(m, 1, QStringLiteral(" mae01"), cons)->actId, 41);
        QVERIFY(!Parties::ByName(m, 1, QStringLiteral("deccan steel traders"), cons));
        // Account 31 was found by the same id under the default types. Even a lookup by id must
        // respect the group types it is given.
        QVERIFY(!Parties::ById(m, 1, 31, cons));
        QVERIFY(Parties::isPartyGroupType(QStringLiteral(" cust "), cons));
        QVERIFY(!Parties::isPartyGroupType(QStringLiteral("CUST")));
        // An empty list of types means that no type is accepted; it does not mean that the filter
        // is off.
        QVERIFY(Parties::List(m, 1, {}).isEmpty());
    }
};

// The class is declared with Q_OBJECT in a source file, so the moc output has to be included here,
// after the full class definition, for its meta-object code to be compiled.
DOCSERVICES_TEST(TestLookups)
#include "tst_lookups.moc"
