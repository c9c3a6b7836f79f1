// Reading where a purchase invoice's linked lines came from, on the sample
// company's year 2026-27: the offer, its source document and that
// document's header row.
#include "Session.h"
#include "core/Globals.h"
#include "invoices/LinkFigures.h"
#include "invoices/LinkOrderHeader.h"

#include <QTest>

#include <memory>

using namespace invoices;
using Globals::cnYear;

// Checks how an invoice link is followed back to its order or bill, and how the figures found
// there are carried into a new invoice. Where a test needs particular values it writes them with
// SQL, then calls a reader on the shared cnYear connection. The earlier tests compare what the
// reader returns; the later ones hand it to a Take function that fills a charges footer, invoice
// lines or an excise line. A reader whose id has no row returns an empty optional, not an error.
// The tests share no results, since a session is set up and dropped around each one.
class TestInvoiceLinkReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so the five
    // packing rows run in five sessions. Two tests insert a bill 900, each in a session of its
    // own.
    void init() { m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6)); }
    // Assigning in init builds the new session before the old one is destroyed; emptying the
    // pointer here keeps two sessions from existing at once.
    void cleanup() { m_session.reset(); }

    // PO/2 of the sample offers its lines through LnkNew1 row 3.
    void offerAndItsOrder() {
        const std::optional<LinkOffer> o = ReadOffer(cnYear, 3);
        // A failed QVERIFY leaves the test function, so the lines below never dereference an empty
        // optional.
        QVERIFY(o);
        QCOMPARE(o->docType, QStringLiteral("2"));
        // The order's row id is 3 although its printed number is PO/2; later reads go by the row
        // id.
        QCOMPARE(o->trnId, 3);
        QCOMPARE(o->docId, 2);
        QCOMPARE(o->docPref + o->docNo, QStringLiteral("PO/2"));
        QCOMPARE(o->docDate, QDate(2026, 4, 15));
        QVERIFY(!ReadOffer(cnYear, 999));

        const SourceDocument s = SourceOf(cnYear, 1, *o);
        QCOMPARE(s.kind, QStringLiteral("2"));
        QCOMPARE(s.trnId, 3);

        QCOMPARE(KindWord(Globals::cnDatSet, 170), QStringLiteral("PURC"));
        // An unknown id gives an empty word, not an error. QCOMPARE treats a null and an empty
        // QString as equal.
        QCOMPARE(KindWord(Globals::cnDatSet, 9999), QString());
    }

    // A schedule's offer draws on the schedule's order.
    void scheduleGivesItsOrder() {
        cnYear.execute(QStringLiteral("INSERT INTO SPOrdSch (SPOrdSchId, SPOrdId) VALUES (41, 3)"));
        LinkOffer o;
        o.docType = QStringLiteral("3");
        o.trnId = 41;
        // Both parts of the source change: kind "3" with id 41 comes back as kind "2" with id 3,
        // so callers can read the order without knowing about the schedule.
        const SourceDocument s = SourceOf(cnYear, 1, o);
        QCOMPARE(s.kind, QStringLiteral("2"));
        QCOMPARE(s.trnId, 3);
        QCOMPARE(ScheduleOrder(cnYear, 41), 3);
    }

    // The order's own number and date, or the offer's when one is given.
    void orderHeader() {
        cnYear.execute(
            QStringLiteral("UPDATE SPOrd SET IdMark1 = 'JOB-7', IdMark2 = 'BLUE' WHERE SPOrdId = 3"));
        std::optional<OrderHeader> h = ReadOrderHeader(cnYear, 3, nullptr);
        QVERIFY(h);
        QCOMPARE(h->orderNo, QStringLiteral("PO/2"));
        QCOMPARE(h->orderDate, QDate(2026, 4, 15));
        QCOMPARE(h->jobName, QStringLiteral("JOB-7"));
        QCOMPARE(h->color, QStringLiteral("BLUE"));
        LinkOffer o;
        o.docPref = QStringLiteral("OF/");
        o.docNo = QStringLiteral("12");
        o.docDate = QDate(2026, 4, 20);
        // The offer replaces number and date (OF/ and 12 give OF/12, 20 April instead of 15
        // April), while the job name still comes from the order's IdMark1.
        h = ReadOrderHeader(cnYear, 3, &o);
        QCOMPARE(h->orderNo, QStringLiteral("OF/12"));
        QCOMPARE(h->orderDate, QDate(2026, 4, 20));
        QCOMPARE(h->jobName, QStringLiteral("JOB-7"));
        QVERIFY(!ReadOrderHeader(cnYear, 999, nullptr));
    }

    // Each despatch field of a source bill from its own column.
    void sourceBill() {
        const qint32 spId = 900;
        cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId) VALUES (?, 1, 2, 170)"),
                       {spId});
        // The numbers and dates all differ, so a reader that took PODate for DCDate, for example,
        // would fail.
        cnYear.execute(QStringLiteral("UPDATE SP SET DCNo = 'DC-1', DCDate = '2026-04-01', PONo = 'PO-2', "
                                      "PODate = '2026-04-02', LRNo = 'LR-3', LRDate = '2026-04-03', "
                                      "VehNo = 'MH12', IdMark1 = 'JOB', IdMark2 = 'RED' WHERE SPId = ?"),
                       {spId});
        const std::optional<excise::SourceBill> b = ReadSourceBill(cnYear, spId);
        QVERIFY(b);
        QCOMPARE(b->dcNo, QStringLiteral("DC-1"));
        QCOMPARE(b->dcDate, QDate(2026, 4, 1));
        QCOMPARE(b->poNo, QStringLiteral("PO-2"));
        QCOMPARE(b->poDate, QDate(2026, 4, 2));
        QCOMPARE(b->lrNo, QStringLiteral("LR-3"));
        QCOMPARE(b->lrDate, QDate(2026, 4, 3));
        QCOMPARE(b->vehNo, QStringLiteral("MH12"));
        QCOMPARE(b->idMark1, QStringLiteral("JOB"));
        QCOMPARE(b->idMark2, QStringLiteral("RED"));
        QVERIFY(!ReadSourceBill(cnYear, 999999));
    }

    // PO/2 with every document charge rate set: each reaches its own box of
    // the charges layout, surcharge and turnover tax are cleared.
    void orderChargeRatesIntoTheBoxes() {
        // The rate 1.004 is expected in its box as 1, while 12.5 and 0.25 keep their decimals. The
        // blanks around the 2 in STaxType check that padded text still reads as the number 2.
        cnYear.execute(QStringLiteral(
            "UPDATE SPOrd SET PackChrgRate = 1.004, ETRate = 2, STaxRate = 12.5, OctrRate = 3, AORate2 = "
            "0.25, "
            "AddOthRate = 0.75, DiscRate = 4, LessOthRate = 1.5, STaxType = ' 2 ' WHERE SPOrdId = 3"));
        const std::optional<OrderCharges> c = ReadOrderCharges(cnYear, 3);
        QVERIFY(c);
        QCOMPARE(c->staxType, 2);
        QVERIFY(!ReadOrderCharges(cnYear, 999));
        ChargesFooter f;
        // These start above zero so that the clearing shows; with empty boxes the two zero checks
        // would pass even if nothing were cleared.
        f.box[BSurRate] = Currency(7);
        f.box[BTOTRate] = Currency(8);
        TakeOrderCharges(f, *c);
        // AORate2 belongs in BAdd2Rate and AddOthRate in BAORate, names that are easily crossed.
        // The eight order rates all differ, so a swap fails.
        const struct {
            FooterBox box;
            const char* rate;
        } expected[] = {{BPackRate, "1"},    {BETRate, "2"},    {BSTaxRate, "12.5"}, {BOctrRate, "3"},
                        {BAdd2Rate, "0.25"}, {BAORate, "0.75"}, {BDiscRate, "4"},    {BLORate, "1.5"},
                        {BSurRate, "0"},     {BTOTRate, "0"}};
        for (const auto& e : expected)
            QVERIFY2(f.box[e.box] == *Currency::fromString(QString::fromLatin1(e.rate)), e.rate);
    }

    // Each linked line takes the figures of its own order line: by serial and
    // product, else the first line of its product; the duty is line 1's.
    void orderLinesIntoTheInvoice() {
        cnYear.execute(QStringLiteral("UPDATE SPOrdDet SET EDRate = 10, PackChrgRate = 1.5, ExRate = 2 "
                                      "WHERE SPOrdId = 3 AND SrNo = 2"));
        const QList<OrderLineFigures> lines = ReadOrderLines(cnYear, 3);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(2).remark, QStringLiteral("Make as per approved list"));
        QCOMPARE(OrderDutyRate(lines, 10), Currency(10));
        // Product 999 is on no line of the order, yet the duty falls back to 12.5 instead of zero,
        // although FirstOfProduct finds nothing.
        QCOMPARE(OrderDutyRate(lines, 999), *Currency::fromString(QStringLiteral("12.5")));
        QVERIFY(!FirstOfProduct(lines, 999));

        ChargesInvoice in;
        ChargesLine a, b;
        a.prdId = 10;
        a.qty = Currency(10);
        a.rate = Currency(100);
        a.srcSrNo = QStringLiteral("2");
        b.prdId = 11;
        b.qty = Currency(1);
        b.rate = Currency(1000);
        // Serial 9 matches no line of the order, so this line has to be found by product 11 alone;
        // line a matches on serial and product.
        b.srcSrNo = QStringLiteral("9");
        ChargesLineChain(a);
        ChargesLineChain(b);
        // The list takes copies, so both chains have to run before this; a later change to a or b
        // would not reach the invoice.
        in.lines = {a, b};
        // Runs parallel to in.lines by index. An entry without an order line stays at its default.
        QList<LineSource> sources(in.lines.size());
        for (int i = 0; i < in.lines.size(); ++i)
            if (const OrderLineFigures* own = OwnOrderLine(lines, in.lines[i].srcSrNo, in.lines[i].prdId))
                sources[i].line = *own;
        TakeOrderLines(in, sources, OrderDutyRate(lines, 10));
        QCOMPARE(in.footer.dutyRate, Currency(10));
        QCOMPARE(in.lines.at(1).discRate, Currency(5));
        // 5 percent of 1 x 1000 is 50. Duty on the other line is 10 percent of 10 x 100, which is
        // 100.
        QCOMPARE(in.lines.at(1).discVal, Currency(50));
        QCOMPARE(in.lines.at(1).edRate, Currency(10));
        QCOMPARE(in.lines.at(1).remark, QStringLiteral("Make as per approved list"));
        QCOMPARE(in.lines.at(0).edVal, Currency(100));

        excise::ExciseLine e;
        TakeOrderLine(e, lines.at(1));
        QCOMPARE(e.rate, Currency(410));
        QCOMPARE(e.linkRate, Currency(410));
        QCOMPARE(e.packRate, *Currency::fromString(QStringLiteral("1.5")));
        // The cess rate comes from the order column ExRate, set to 2 above.
        QCOMPARE(e.ecessRate, Currency(2));
    }

    // An excise line takes its order line's packing: a percent runs over the
    // invoice's own quantity, a value kept without a percent comes over whole.
    void orderPackingIntoTheExciseLine_data() {
        QTest::addColumn<QString>("packRate");
        QTest::addColumn<QString>("packVal");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("figures"); // pack %, pack value, assessable value, amount
        // 50 on 10 x 410 = 4100 is 1.2195 percent, shown as 1.22. Working back from 1.22 would
        // give 50.02, so the value itself must be kept.
        QTest::newRow("value without a percent") << "0"
                                                 << "50"
                                                 << "10"
                                                 << "1.22 50.00 4150.00 4150.00";
        // The value is not cut down to the smaller quantity: 50 on 4 x 410 = 1640 gives 3.05
        // percent.
        QTest::newRow("value, part of the quantity") << "0"
                                                     << "50"
                                                     << "4"
                                                     << "3.05 50.00 1690.00 1690.00";
        QTest::newRow("percent") << "1.5"
                                 << "61.5"
                                 << "10"
                                 << "1.50 61.50 4161.50 4161.50";
        // Here the percent rules and the stored 61.5 is dropped: 1.5 percent of 1640 is 24.60.
        QTest::newRow("percent, part of the quantity") << "1.5"
                                                       << "61.5"
                                                       << "4"
                                                       << "1.50 24.60 1664.60 1664.60";
        QTest::newRow("no packing") << "0"
                                    << "0"
                                    << "10"
                                    << "0.00 0.00 4100.00 4100.00";
    }

    void orderPackingIntoTheExciseLine() {
        QFETCH(QString, packRate);
        QFETCH(QString, packVal);
        QFETCH(QString, qty);
        QFETCH(QString, figures);
        // ExRate is zeroed because it feeds the cess rate; the expected amount equals the
        // assessable value in all five rows.
        cnYear.execute(QStringLiteral("UPDATE SPOrdDet SET PackChrgRate = ?, PackChrgVal = ?, ExRate = 0 "
                                      "WHERE SPOrdId = 3 AND SrNo = 2"),
                       {packRate.toDouble(), packVal.toDouble()});
        const QList<OrderLineFigures> lines = ReadOrderLines(cnYear, 3);
        QCOMPARE(lines.at(1).packVal, *Currency::fromString(packVal));
        excise::ExciseLine e;
        e.qty = *Currency::fromString(qty);
        TakeOrderLine(e, lines.at(1));
        // TakeOrderLine brings over the order's rates; this run then works out the figures from
        // them and e.qty, so the quantity must be set beforehand.
        RunTakenLine(e);
        QCOMPARE(QStringList({e.packRate.toString(2), e.packVal.toString(2), e.assValue.toString(2),
                              e.amount.toString(2)})
                     .join(u' '),
                 figures);
    }

    // A source bill's rates; none for a bill without lines.
    void billChargeRates() {
        const qint32 spId = 900;
        cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId) VALUES (?, 1, 2, 170)"),
                       {spId});
        cnYear.execute(
            QStringLiteral("UPDATE SP SET ExcRate = 12.5, PackChrgRate = 1, ETRate = 2, STaxRate = 4, "
                           "SurRate = 5, TOTRate = 6, STaxType = '2' WHERE SPId = ?"),
            {spId});
        // Must come before the SPDet insert below, while the bill has no lines. The duty rate is
        // still readable then, as it needs just the SP row.
        QVERIFY(!ReadBillCharges(cnYear, spId));
        QCOMPARE(ReadBillDutyRate(cnYear, spId).value_or(Currency()),
                 *Currency::fromString(QStringLiteral("12.5")));
        QVERIFY(!ReadBillDutyRate(cnYear, 999999));
        cnYear.execute(QStringLiteral("INSERT INTO SPDet (SPId, SrNo, PrdId) VALUES (?, 1, 12)"), {spId});
        const std::optional<BillCharges> c = ReadBillCharges(cnYear, spId);
        QVERIFY(c);
        ChargesInvoice in;
        ChargesLine l;
        l.prdId = 12;
        l.qty = Currency(10);
        l.rate = Currency(100);
        ChargesLineChain(l);
        in.lines = {l};
        // Unlike an order's charges, a bill's bring surcharge and turnover tax along (5 and 6).
        // Its duty rate also reaches the lines: 12.5 percent of 10 x 100 is 125.
        TakeBillCharges(in, *c);
        QCOMPARE(c->staxType, 2);
        QCOMPARE(in.footer.dutyRate, *Currency::fromString(QStringLiteral("12.5")));
        QCOMPARE(in.lines.at(0).edVal, *Currency::fromString(QStringLiteral("125")));
        QCOMPARE(in.footer.box[BPackRate], Currency(1));
        QCOMPARE(in.footer.box[BETRate], Currency(2));
        QCOMPARE(in.footer.box[BSTaxRate], Currency(4));
        QCOMPARE(in.footer.box[BSurRate], Currency(5));
        QCOMPARE(in.footer.box[BTOTRate], Currency(6));
    }

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
};

// Q_OBJECT stands in a .cpp here, so the .moc file has to be included after the class or the
// program will not link.
QTEST_MAIN(TestInvoiceLinkReads)
#include "tst_linkreads.moc"
