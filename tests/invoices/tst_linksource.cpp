// Reading where a purchase invoice's linked lines came from, on the sample
// company's year 2026-27: the offer, its source document and that
// document's header row.
#include "Session.h"
#include "core/Globals.h"
#include "invoices/LinkSource.h"

#include <QTest>

#include <memory>

using namespace invoices;
using Globals::cnYear;

// Follows a link from its offer to the document behind it and reads that document's header, for
// orders, schedules and bills. ReadOffer supplies the offer, SourceOf turns it into a kind and a
// row id, and the header readers take such an id. Ids without a row must give an empty optional.
// The tests write their own rows through the shared cnYear connection, so each runs in a fresh
// session.
class TestLinkSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function; the schedule 41 and bill 900 inserted below are never
    // expected by another test.
    void init() { m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6)); }
    void cleanup() { m_session.reset(); }

    // PO/2 of the sample offers its lines through LnkNew1 row 3.
    void offerAndItsOrder() {
        const std::optional<LinkOffer> o = ReadOffer(cnYear, 3);
        QVERIFY(o);
        QCOMPARE(o->docType, QStringLiteral("2"));
        QCOMPARE(o->trnId, 3);
        QCOMPARE(o->docId, 2);
        QCOMPARE(o->docPref + o->docNo, QStringLiteral("PO/2"));
        QCOMPARE(o->docDate, QDate(2026, 4, 15));
        QVERIFY(!ReadOffer(cnYear, 999));

        // SourceOf gets the offer by value of the optional, which is why QVERIFY(o) has to stand
        // above: it ends the test if the offer is empty.
        const SourceDocument s = SourceOf(cnYear, 1, *o);
        QCOMPARE(s.kind, QStringLiteral("2"));
        QCOMPARE(s.trnId, 3);

        QCOMPARE(KindWord(Globals::cnDatSet, 170), QStringLiteral("PURC"));
        QCOMPARE(KindWord(Globals::cnDatSet, 9999), QString());
    }

    // A schedule's offer draws on the schedule's order.
    void scheduleGivesItsOrder() {
        cnYear.execute(QStringLiteral("INSERT INTO SPOrdSch (SPOrdSchId, SPOrdId) VALUES (41, 3)"));
        LinkOffer o;
        o.docType = QStringLiteral("3");
        o.trnId = 41;
        // An offer of kind "3" is resolved one step further, from schedule 41 to order 3, and the
        // kind changes to "2" with it.
        const SourceDocument s = SourceOf(cnYear, 1, o);
        QCOMPARE(s.kind, QStringLiteral("2"));
        QCOMPARE(s.trnId, 3);
        QCOMPARE(ScheduleOrder(cnYear, 41), 3);
    }

    // The order's own number and date, or the offer's when one is given.
    void orderHeader() {
        cnYear.execute(
            QStringLiteral("UPDATE SPOrd SET IdMark1 = 'JOB-7', IdMark2 = 'BLUE' WHERE SPOrdId = 3"));
        // A null offer is allowed and leaves the order's own PO/2 and 15 April in place.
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
        h = ReadOrderHeader(cnYear, 3, &o);
        QCOMPARE(h->orderNo, QStringLiteral("OF/12"));
        QCOMPARE(h->orderDate, QDate(2026, 4, 20));
        // Still the order's mark: the offer overrides number and date alone.
        QCOMPARE(h->jobName, QStringLiteral("JOB-7"));
        QVERIFY(!ReadOrderHeader(cnYear, 999, nullptr));
    }

    // Each despatch field of a source bill from its own column.
    void sourceBill() {
        const qint32 spId = 900;
        cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId) VALUES (?, 1, 2, 170)"),
                       {spId});
        // Different values in all nine columns make a mixed-up pair of columns show.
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

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
};

// Supplies main and runs the private slots as tests, with init and cleanup around each.
QTEST_MAIN(TestLinkSource)
#include "tst_linksource.moc"
