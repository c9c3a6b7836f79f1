// Link records: offers and uses written by saves, pending quantities over the
// company's year files, the check a linked save makes, and the edit rules.

#include "Fixture.h"
#include "LinkTestKit.h"
#include "Prompts.h"
#include "SampleCompany.h"
#include "TestMain.h"
#include "core/Startup.h"
#include "docservices/PendingLines.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Values.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>

#include <optional>

using namespace linktest;
using LnkMdl::LinkRefused;

namespace {
// Tests the records that link a source document to the documents taking from it. Typically a test
// saves a source with save(), gets its offer's id from offerOf(), passes that id to line() for the
// taking document, and then checks the pending quantity or the stored rows. Offers are kept in
// LnkNew1 with their lines in LnkNew2; a use is kept in LnkTrn1, its sources in LnkTrn2 and the
// lines taken in LnkTrn3. For tests over two years, openYear() opens the first year's file beside
// Globals::cnYear, and carry() yields the offer's id in the later file.
const QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}
constexpr qint32 kStepReqToPo = 1; // requisition (2, 5) -> purchase order (2, 2)
constexpr qint32 kVendor = 33;
// These numbers are also written out as text elsewhere: "13x50" in the re-check table means fifty
// bolts, and offersFollowTheDocument expects "14" back from SQL. Refusals moreover quote the
// master's name of product 13. A number changed here has to be changed there too.
constexpr qint32 kBolt = 13, kNut = 14, kScrew = 15;

// Makes the year file one of those made before link uses named the offered
// line they took: its LnkTrn3 without SrcSrNo, its rows kept.
void dropLineColumn(db::Connection& year) {
    // The old table is renamed first to free its name, then its rows are copied column by column
    // into the new one. Keys and quantities survive; just SrcSrNo is lost. Call it after the takes
    // have been saved, so that there are rows to strip.
    year.executeScript(QStringLiteral(
        "ALTER TABLE LnkTrn3 RENAME TO Before; "
        "CREATE TABLE LnkTrn3 (LnkTrn3Id INTEGER PRIMARY KEY, LnkTrn2Id INTEGER, LnkTrn1Id INTEGER, "
        "SrNo INTEGER, PrdId INTEGER, Qty REAL, Rate REAL, Amt REAL, LnkTrn3Ext TEXT COLLATE NOCASE); "
        "INSERT INTO LnkTrn3 SELECT LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt, "
        "LnkTrn3Ext FROM Before; DROP TABLE Before;"));
}
} // namespace

class TestLinks : public QObject {
    Q_OBJECT

    docservicestest::SampleCompany m_company;

private Q_SLOTS:
    // Tests that expect exactly one LnkTrn1 row, the sample's own use, depend on the company being
    // opened in its initial state for each test function.
    void init() { m_company.open(); }
    void cleanup() { m_company.close(); }

    // A requisition of the first year, carried into the second; orders of
    // both years take from it.
    void pendingOverTwoYearFiles() {
        db::Connection y1;
        openYear(y1, 1);
        db::Connection& y2 = Globals::cnYear;

        const auto req =
            doc(QStringLiteral("2"), 5, 101, QStringLiteral("br/ "), 7, d(2026, 2, 10), kVendor, 1);
        // The bolts are what later saves take from; the nuts stay untouched as a control, so their
        // 40 must come back unchanged.
        save(y1, req, {line(1, kBolt, 100, "10"), line(2, kNut, 40, "2.5")});
        const qint32 offer1 = offerOf(y1, kStepReqToPo, QStringLiteral("2"), 101);
        QVERIFY(offer1 > 0);

        // 30 bolts taken in the first year, 20 in the second from the carried offer.
        save(y1, doc(QStringLiteral("2"), 2, 201, QStringLiteral("PO/"), 50, d(2026, 3, 1), kVendor, 1),
             {line(1, kBolt, 30, "10", offer1)}, kStepReqToPo);
        // The order of the second year takes by offer2, the id of the offer in that year's file.
        // Passing offer1 there would name a row of the other file.
        const qint32 offer2 = carry(y1, offer1, y2);
        save(y2, doc(QStringLiteral("2"), 2, 301, QStringLiteral("PO/"), 51, d(2026, 4, 20), kVendor, 2),
             {line(1, kBolt, 20, "10", offer2)}, kStepReqToPo);

        // The prefix is compared trimmed and in capitals.
        auto pend = [&](qint32 prd) {
            return LnkMdl::GetPendQty(kStepReqToPo, 1, 1, QStringLiteral("2"), 5, QStringLiteral("BR/"), 7,
                                      d(2026, 2, 10), kVendor, prd, Globals::cnSysDb2);
        };
        // Offered 100, less 30 taken in year 1 and 20 in year 2, leaves 50. A count over one file
        // alone would give 70 or 80.
        QCOMPARE(pend(kBolt), Currency(50));
        QCOMPARE(pend(kNut), Currency(40));
        // The same balance reached another way: by the carried offer's id as seen from year 2,
        // instead of by the requisition's number in year 1.
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer2).value(kBolt).pending(), Currency(50));

        // Taking more than is left is refused inside the save, and nothing is written.
        const int uses = count(y2, "LnkTrn1");
        const int takes = count(y2, "LnkTrn3");
        const auto po3 =
            doc(QStringLiteral("2"), 2, 302, QStringLiteral("PO/"), 52, d(2026, 4, 25), kVendor, 2);
        QVERIFY_THROWS_EXCEPTION(
            LinkRefused,
            save(y2, po3, {line(1, kBolt, *Currency::fromString(u"50.5"), "10", offer2)}, kStepReqToPo));
        QCOMPARE(count(y2, "LnkTrn1"), uses);
        QCOMPARE(count(y2, "LnkTrn3"), takes);
        // Two lines of the same product add up against what is left.
        QVERIFY_THROWS_EXCEPTION(
            LinkRefused, save(y2, po3, {line(1, kBolt, 30, "10", offer2), line(2, kBolt, 25, "10", offer2)},
                              kStepReqToPo));
        // 30 and 20 come to exactly the 50 left and pass, whereas 30 and 25, each small enough
        // alone, were refused at 55.
        save(y2, po3, {line(1, kBolt, 30, "10", offer2), line(2, kBolt, 20, "10", offer2)}, kStepReqToPo);
        QCOMPARE(pend(kBolt), Currency());
        QVERIFY(LnkMdl::PendingForParty(1, 2, kStepReqToPo, kVendor, d(2026, 5, 1))
                    .value(offer2)
                    .value(kBolt)
                    .pending() == Currency());

        // Deleting a taking document gives its quantity back.
        db::Transaction tx(y2);
        // Number and date are left blank here: the order to delete is found by its family, kind,
        // id and year.
        LnkMdl::DeleteLinks(y2, doc(QStringLiteral("2"), 2, 301, QString(), 0, QDate(), kVendor, 2));
        tx.commit();
        // Order 301 had taken 20, and the balance had reached 0 before it was deleted. The takes
        // of orders 201 and 302 still count.
        QCOMPARE(pend(kBolt), Currency(20));
    }

    // The pending quantity of an offer is that of the year and company it is
    // handed, whichever year is the current one (none, the source's own, a
    // later one, another company's).
    void pendingFollowsTheYearHanded_data() {
        QTest::addColumn<int>("currentNewId");
        QTest::addColumn<int>("currentOldId");
        QTest::newRow("the later year") << 1 << 2;
        QTest::newRow("the source's year") << 1 << 1;
        QTest::newRow("no year") << 0 << 0;
        // Year 99 stands for a current selection that matches no stored year; the answers must be
        // the same as for a valid one.
        QTest::newRow("a year no company has") << 1 << 99;
    }
    void pendingFollowsTheYearHanded() {
        QFETCH(int, currentNewId);
        QFETCH(int, currentOldId);
        db::Connection y1;
        openYear(y1, 1);
        db::Connection& y2 = Globals::cnYear;
        save(y1, doc(QStringLiteral("2"), 5, 121, QStringLiteral("BR/"), 27, d(2026, 2, 12), kVendor, 1),
             {line(1, kBolt, 100, "10"), line(2, kNut, 40, "2.5")});
        const qint32 offer1 = offerOf(y1, kStepReqToPo, QStringLiteral("2"), 121);
        save(y1, doc(QStringLiteral("2"), 2, 221, QStringLiteral("PO/"), 70, d(2026, 3, 1), kVendor, 1),
             {line(1, kBolt, 30, "10", offer1)}, kStepReqToPo);
        const qint32 offer2 = carry(y1, offer1, y2);
        save(y2, doc(QStringLiteral("2"), 2, 321, QStringLiteral("PO/"), 71, d(2026, 4, 20), kVendor, 2),
             {line(1, kBolt, 20, "10", offer2)}, kStepReqToPo);
        // Another requisition of the same number, in the later year only.
        save(y2, doc(QStringLiteral("2"), 5, 421, QStringLiteral("BR/"), 27, d(2026, 4, 12), kVendor, 2),
             {line(1, kBolt, 7, "10")});

        const int newId = Globals::intNewId, oldId = Globals::intOldId;
        // A failed QCOMPARE returns from the function, so the selection is put back by a guard
        // that runs on any exit. The year list is reset after the ids, so that it is not kept from
        // the altered selection.
        auto restore = qScopeGuard([&] {
            Globals::intNewId = newId;
            Globals::intOldId = oldId;
            docservices::YearFiles::reset();
        });
        Globals::intNewId = currentNewId;
        Globals::intOldId = currentOldId;
        // Drops the year list kept so far, so that the lookups below run under the changed ids and
        // can't be answered from an earlier read.
        docservices::YearFiles::reset();
        auto pend = [](int year, const QDate& date, qint32 prd) {
            return LnkMdl::GetPendQty(kStepReqToPo, 1, year, QStringLiteral("2"), 5, QStringLiteral("BR/"),
                                      27, date, kVendor, prd, Globals::cnSysDb2);
        };
        // BR/27 exists in both years, and the year handed over must decide which is meant. Year 1
        // gives 100 - 30 - 20 = 50 bolts and 40 nuts; year 2 has its own requisition of 7 bolts
        // and no nuts, hence 7 and 0.
        QCOMPARE(pend(1, d(2026, 2, 12), kBolt), Currency(50));
        QCOMPARE(pend(1, d(2026, 2, 12), kNut), Currency(40));
        QCOMPARE(pend(2, d(2026, 4, 12), kBolt), Currency(7));
        QCOMPARE(pend(2, d(2026, 4, 12), kNut), Currency());
    }

    // The re-check of a save against an offer carried into the second year,
    // whose pending quantities come from both year files (bolts 100 offered,
    // 30 taken in year 1, 20 in year 2: 50 left; nuts 40 left). `takes` lists
    // the lines as "product x quantity".
    void recheckRefusesWhatIsNotPending_data() {
        QTest::addColumn<QString>("takes");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("shortPrd");
        QTest::addColumn<int>("shortSrNo");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("pending");
        QTest::newRow("all that is left") << "13x50 14x40" << false << true << 0 << 0 << ""
                                          << "";
        // Over by 0.0001, one raw unit of Currency, so rounding anywhere in the comparison would
        // let it through.
        QTest::newRow("short by a little") << "13x50.0001" << false << false << 13 << 1 << "50.0001"
                                           << "50";
        QTest::newRow("two lines of one product")
            << "14x1 13x30 13x20.5" << false << false << 13 << 2 << "50.5"
            << "50";
        QTest::newRow("two lines that fit") << "13x30 13x20" << false << true << 0 << 0 << ""
                                            << "";
        QTest::newRow("second product short") << "13x10 14x41" << false << false << 14 << 2 << "41"
                                              << "40";
        // Screws are not on the requisition. That is reported as a shortage with 0 pending, not as
        // a missing offer.
        QTest::newRow("product never offered") << "15x1" << false << false << 15 << 1 << "1"
                                               << "0";
        // With the offer gone there is no quantity to compare, so the refusal must come without a
        // shortfall; shortPrd 0 stands for that.
        QTest::newRow("offer withdrawn") << "13x1" << true << false << 0 << 0 << ""
                                         << "";
    }

    void recheckRefusesWhatIsNotPending() {
        QFETCH(QString, takes);
        QFETCH(bool, withdrawn);
        QFETCH(bool, accepted);
        QFETCH(int, shortPrd);
        QFETCH(int, shortSrNo);
        QFETCH(QString, wanted);
        QFETCH(QString, pending);

        db::Connection y1;
        openYear(y1, 1);
        db::Connection& y2 = Globals::cnYear;
        save(y1, doc(QStringLiteral("2"), 5, 101, QStringLiteral("BR/"), 7, d(2026, 2, 10), kVendor, 1),
             {line(1, kBolt, 100, "10"), line(2, kNut, 40, "2.5")});
        const qint32 offer1 = offerOf(y1, kStepReqToPo, QStringLiteral("2"), 101);
        save(y1, doc(QStringLiteral("2"), 2, 201, QStringLiteral("PO/"), 50, d(2026, 3, 1), kVendor, 1),
             {line(1, kBolt, 30, "10", offer1)}, kStepReqToPo);
        const qint32 offer2 = carry(y1, offer1, y2);
        save(y2, doc(QStringLiteral("2"), 2, 301, QStringLiteral("PO/"), 51, d(2026, 4, 20), kVendor, 2),
             {line(1, kBolt, 20, "10", offer2)}, kStepReqToPo);
        if (withdrawn) {
            db::Transaction tx(y2);
            LnkMdl::DeleteLinks(y2, doc(QStringLiteral("2"), 5, 101, QString(), 0, QDate(), kVendor, 1));
            // Removes the carried offer by its own id, lines before header, so that offer2 names
            // nothing when the save is tried.
            y2.execute(QStringLiteral("DELETE FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer2});
            y2.execute(QStringLiteral("DELETE FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer2});
            tx.commit();
        }

        QList<LnkMdl::LinkLine> lines;
        for (const QString& t : takes.split(QLatin1Char(' '))) {
            const QStringList pq = t.split(QLatin1Char('x'));
            lines << line(int(lines.size()) + 1, pq[0].toInt(), *Currency::fromString(pq[1]), "10", offer2);
        }
        const auto po =
            doc(QStringLiteral("2"), 2, 302, QStringLiteral("PO/"), 52, d(2026, 4, 25), kVendor, 2);
        const int uses = count(y2, "LnkTrn1"), taken = count(y2, "LnkTrn3");
        // The refusal and its shortfall are recorded apart, since a refused save need not carry a
        // shortfall.
        std::optional<LnkMdl::Shortfall> shortfall;
        bool refused = false;
        try {
            save(y2, po, lines, kStepReqToPo);
        } catch (const LinkRefused& e) {
            refused = true;
            shortfall = e.shortfall();
        }
        QCOMPARE(!refused, accepted);
        if (accepted) {
            // An accepted save writes one LnkTrn3 row per line, even where two lines take the same
            // product.
            QCOMPARE(count(y2, "LnkTrn3"), taken + int(lines.size()));
            return;
        }
        QCOMPARE(count(y2, "LnkTrn1"), uses);
        QCOMPARE(count(y2, "LnkTrn3"), taken);
        // A shortfall is expected in the cases that name a product. The withdrawn offer has none,
        // and the test ends after this check.
        QCOMPARE(shortfall.has_value(), shortPrd != 0);
        if (!shortfall) return;
        QCOMPARE(shortfall->lnkNew1Id, offer2);
        QCOMPARE(shortfall->prdId, shortPrd);
        QCOMPARE(shortfall->srNo, shortSrNo);
        QCOMPARE(shortfall->wanted, *Currency::fromString(wanted));
        QCOMPARE(shortfall->pending, *Currency::fromString(pending));
    }

    // A pick held while its source was saved again: the offered line it names
    // now holds another product, so the take is refused as no longer the line
    // picked (not weighed against another product's quantity); named as the
    // source is now, it goes through.
    void pickOfAnOfferedLineNowHoldingAnotherProductIsRefused() {
        db::Connection& y2 = Globals::cnYear;
        const auto req =
            doc(QStringLiteral("2"), 5, 111, QStringLiteral("BR/"), 17, d(2026, 4, 10), kVendor, 2);
        save(y2, req, {line(1, kBolt, 50, "10"), line(2, kNut, 40, "2.5")});
        const qint32 offer = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 111);
        // Looks up the id of the offered line that now stands at a place. It is asked again after
        // the second save, because the product at that place has changed by then.
        auto lineId = [&](int srNo) {
            return y2
                .scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = ?"),
                        {offer, srNo})
                .toInt();
        };
        LnkMdl::LinkLine take = line(1, kBolt, 10, "10", offer);
        take.lnkNew2Id = lineId(1);
        save(y2, req, {line(1, kNut, 50, "2.5"), line(2, kBolt, 40, "10")});
        QCOMPARE(offerOf(y2, kStepReqToPo, QStringLiteral("2"), 111), offer);
        // Offer and line keep their ids when the requisition is saved again, so the old pick still
        // finds a row, but one that now holds nuts. This is the situation under test; with new ids
        // the pick would merely be missing.
        QCOMPARE(lineId(1), take.lnkNew2Id);

        const auto po =
            doc(QStringLiteral("2"), 2, 311, QStringLiteral("PO/"), 61, d(2026, 4, 20), kVendor, 2);
        const int taken = count(y2, "LnkTrn3");
        try {
            save(y2, po, {take}, kStepReqToPo);
            QFAIL("the stale pick was saved");
        } catch (const LinkRefused& e) {
            QVERIFY2(!e.shortfall(), qPrintable(e.why()));
        }
        QCOMPARE(count(y2, "LnkTrn3"), taken);
        take.lnkNew2Id = lineId(2);
        save(y2, po, {take}, kStepReqToPo);
        QCOMPARE(count(y2, "LnkTrn3"), taken + 1);
    }

    // The first year's file was made before link uses named the offered
    // line they took: its take of 30 bolts names none and used up the first
    // line first. The carried offer's second line, 20 of it taken in the
    // second year, holds the rest; the file reads as before and, given the
    // column, still does.
    void yearFileMadeBeforeTakesNamedTheirLines() {
        db::Connection y1;
        openYear(y1, 1);
        db::Connection& y2 = Globals::cnYear;
        // The two bolt lines differ in rate, 10 and 11, so the list can show which of them still
        // has a balance.
        save(y1, doc(QStringLiteral("2"), 5, 101, QStringLiteral("BR/"), 7, d(2026, 2, 10), kVendor, 1),
             {line(1, kBolt, 30, "10"), line(2, kBolt, 70, "11")});
        const qint32 offer1 = offerOf(y1, kStepReqToPo, QStringLiteral("2"), 101);
        save(y1, doc(QStringLiteral("2"), 2, 201, QStringLiteral("PO/"), 50, d(2026, 3, 1), kVendor, 1),
             {line(1, kBolt, 30, "10", offer1)}, kStepReqToPo);
        // Stripped after the take is stored, which leaves 30 bolts taken in this file with no line
        // named.
        dropLineColumn(y1);
        QVERIFY(!datafiles::hasColumn(y1, QStringLiteral("main"), QStringLiteral("LnkTrn3"),
                                      QStringLiteral("SrcSrNo")));
        const qint32 offer2 = carry(y1, offer1, y2);
        LnkMdl::LinkLine second = line(1, kBolt, 20, "11", offer2);
        // Names the second offered line outright. Otherwise it would not be certain which of the
        // two bolt lines the 20 are taken from.
        second.lnkNew2Id =
            y2.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 2"),
                      {offer2})
                .toInt();
        save(y2, doc(QStringLiteral("2"), 2, 301, QStringLiteral("PO/"), 51, d(2026, 4, 20), kVendor, 2),
             {second}, kStepReqToPo);

        // Rebuilds the list from the files on each call and writes a row as balance@rate#line, so
        // that one comparison covers quantity, rate and line together.
        auto listed = [&] {
            docservices::YearFiles::reset();
            docservices::PendingLines picker;
            picker.load(Globals::cnMaster, 1, 2, kStepReqToPo, kVendor, d(2026, 4, 30));
            QStringList rows;
            for (const docservices::PendingLine& l : picker.lines(offer2))
                rows
                    << QStringLiteral("%1@%2#%3").arg(l.balance.toString(), l.rate.toString(2)).arg(l.poSrNo);
            return rows;
        };
        const QStringList rest{QStringLiteral("50@11.00#2")};
        QCOMPARE(listed(), rest);
        // The first call adds the one missing column and the second finds nothing to add, so a
        // file can be brought up to date repeatedly without harm to its rows.
        QCOMPARE(datafiles::ensureColumns(y1, datafiles::FileKind::Year), 1);
        QCOMPARE(datafiles::ensureColumns(y1, datafiles::FileKind::Year), 0);
        // The added column holds no line for the old take, so the take must still be used up from
        // the first line on, as before.
        QCOMPARE(listed(), rest);
    }

    // Quantities whose sums as doubles differ from their exact sums. `offered`
    // lists the source's lines of one product; `taken` the documents that took
    // from it before, "|" between documents and "n*q" for n lines of q.
    void pendingQuantitiesAreExact_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("pending");
        // In doubles 0.1 + 0.2 comes out slightly above 0.3, which would leave a tiny negative
        // balance instead of 0.
        QTest::newRow("0.1 and 0.2 of 0.3") << "0.3"
                                            << "0.1|0.2"
                                            << "0";
        QTest::newRow("three of 0.1 of 0.3") << "0.3"
                                             << "0.1|0.1|0.1"
                                             << "0";
        QTest::newRow("offered as three of 0.1") << "0.1 0.1 0.1"
                                                 << "0.3"
                                                 << "0";
        QTest::newRow("a thousand of 0.001") << "1"
                                             << "1000*0.001"
                                             << "0";
        QTest::newRow("999 of 0.001") << "1"
                                      << "999*0.001"
                                      << "0.001";
        QTest::newRow("large takes") << "472497283741.149"
                                     << "115100593504.931|357396690236.218"
                                     << "0";
        // The same takes as in the case before, with the offer larger by 0.0001. That single unit
        // must survive sums of twelve digits before the point.
        QTest::newRow("large takes, a unit left") << "472497283741.1491"
                                                  << "115100593504.931|357396690236.218"
                                                  << "0.0001";
        QTest::newRow("large offered lines") << "115100593504.931 357396690236.218"
                                             << "472497283741.149"
                                             << "0";
        // 999999999999.999 less 999999999999.99 leaves 0.009, and five takes of 0.001 bring it to
        // 0.004.
        QTest::newRow("largest with small takes") << "999999999999.999"
                                                  << "999999999999.99|5*0.001"
                                                  << "0.004";
    }

    void pendingQuantitiesAreExact() {
        QFETCH(QString, offered);
        QFETCH(QString, taken);
        QFETCH(QString, pending);
        const Currency left = *Currency::fromString(pending);
        // The smallest step a Currency can hold, used to ask for just more than what is left.
        const Currency unit = Currency::fromRaw(1);
        db::Connection& y2 = Globals::cnYear;
        const QDate day = d(2026, 7, 1);
        // Reads "1000*0.001" as a thousand lines of 0.001 and a plain "0.3" as one line. The offer
        // handed in goes on every line; the source document passes 0, since it takes from nothing.
        auto lines = [](const QString& text, qint32 offer) {
            QList<LnkMdl::LinkLine> out;
            for (const QString& item : text.split(QLatin1Char(' '))) {
                const QStringList nq = item.split(QLatin1Char('*'));
                const Currency q = *Currency::fromString(nq.last());
                for (int i = nq.size() == 2 ? nq[0].toInt() : 1; i > 0; --i)
                    out << line(int(out.size()) + 1, kBolt, q, "2", offer);
            }
            return out;
        };
        save(y2, doc(QStringLiteral("2"), 5, 141, QStringLiteral("BR/"), 41, day, kVendor, 2),
             lines(offered, 0));
        const qint32 offer = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 141);
        QVERIFY(offer > 0);
        // Serves as both id and number of the taking documents, starting at 341. The longest table
        // row has three of them, well short of order 360, which is used for the final takes.
        qint32 trnId = 340;
        for (const QString& t : taken.split(QLatin1Char('|'))) {
            ++trnId;
            save(y2, doc(QStringLiteral("2"), 2, trnId, QStringLiteral("PO/"), trnId, day, kVendor, 2),
                 lines(t, offer), kStepReqToPo);
        }

        auto pendingNow = [&] {
            return LnkMdl::GetPendQty(kStepReqToPo, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 41,
                                      day, kVendor, kBolt, Globals::cnSysDb2);
        };
        // Number lookup, offer lookup, party lookup and the picker must agree to the last unit, so
        // that what a window lists is what a save accepts.
        QCOMPARE(pendingNow(), left);
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer).value(kBolt).pending(), left);
        QCOMPARE(
            LnkMdl::PendingForParty(1, 2, kStepReqToPo, kVendor, day).value(offer).value(kBolt).pending(),
            left);
        docservices::PendingLines picker;
        picker.load(Globals::cnMaster, 1, 2, kStepReqToPo, kVendor, day);
        const QList<docservices::PendingLine> listed = picker.lines(offer);
        // An offer with nothing left has no line in the picker, instead of a line with balance 0.
        QCOMPARE(listed.size(), left > Currency() ? 1 : 0);
        if (!listed.isEmpty()) QCOMPARE(listed.first().balance, left);

        // One unit beyond what is left is refused; exactly what is left is taken.
        const auto po = doc(QStringLiteral("2"), 2, 360, QStringLiteral("PO/"), 360, day, kVendor, 2);
        // Stays empty if the save is wrongly accepted, and the check after it then fails.
        std::optional<LnkMdl::Shortfall> shortfall;
        try {
            save(y2, po, {line(1, kBolt, left + unit, "2", offer)}, kStepReqToPo);
        } catch (const LinkRefused& e) {
            shortfall = e.shortfall();
        }
        QVERIFY(shortfall.has_value());
        QCOMPARE(shortfall->wanted, left + unit);
        QCOMPARE(shortfall->pending, left);
        // Skipped when nothing is left, as there would be no quantity to take.
        if (left > Currency()) {
            save(y2, po, {line(1, kBolt, left, "2", offer)}, kStepReqToPo);
            QCOMPARE(pendingNow(), Currency());
        }
    }

    // The year list is read again at the next company/year selection, not before.
    void yearListFollowsSelection() {
        QCOMPARE(docservices::YearFiles::forCompany(1, 2).years().size(), 2);
        // The new year needs a file of its own behind it, so the first year's file is copied under
        // the name that the OldMst row gives.
        QVERIFY(
            QFile::copy(yearPath(1), QFileInfo(yearPath(1)).absolutePath() + QStringLiteral("/Y3COPY.mdb")));
        Globals::cnSysDb.execute(QStringLiteral("INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) "
                                                "VALUES (3, 1, '2027-04-01', '2028-03-31', 'Y3COPY.mdb')"));
        // The row for year 3 is already stored, yet the list still has two entries: it is kept
        // between calls.
        QCOMPARE(docservices::YearFiles::forCompany(1, 2).years().size(), 2);
        // Selecting the company again makes the list stale, so that the following call reads all
        // three years.
        Startup::LoadCompInfo(1, Globals::cnSysDb);
        QCOMPARE(docservices::YearFiles::forCompany(1, 2).years().size(), 3);
    }

    void takeDatedBeforeSourceIsNotCountedAndRefused() {
        db::Connection& y2 = Globals::cnYear;
        const auto req =
            doc(QStringLiteral("2"), 5, 111, QStringLiteral("BR/"), 8, d(2026, 6, 10), kVendor, 2);
        save(y2, req, {line(1, kScrew, 10, "4")});
        const qint32 offer = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 111);
        // An order dated before the requisition cannot take from it ...
        QVERIFY_THROWS_EXCEPTION(
            LinkRefused,
            save(y2, doc(QStringLiteral("2"), 2, 311, QStringLiteral("PO/"), 60, d(2026, 6, 9), kVendor, 2),
                 {line(1, kScrew, 4, "4", offer)}, kStepReqToPo));
        // ... and a use recorded with such a date leaves the pending quantity alone.
        y2.execute(QStringLiteral(
            "INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, DocDate) "
            "VALUES (90, 1, 2, 1, '2', 399, 2, '2026-06-01')"));
        // The use is written by SQL because save() refuses such a date. LnkTrn1 names the taker,
        // 399, and LnkTrn2 the requisition, 111; without this middle row the take would not be
        // tied to the offer.
        y2.execute(QStringLiteral(
            "INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId) "
            "VALUES (90, 90, 1, 2, 1, '2', 111)"));
        y2.execute(QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, PrdId, Qty) VALUES "
                                  "(90, 90, 90, ?, 7)"),
                   {kScrew});
        // The full 10 remain. Counting the early take of 7 would give 3.
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer).value(kScrew).pending(), Currency(10));
    }

    // An offer dated the day of the window is listed, and a document of that
    // same day that takes it counts as taken: a purchase order made the day
    // of its requisition leaves nothing pending.
    void takenOnTheOffersOwnDate() {
        db::Connection& y2 = Globals::cnYear;
        const QDate day = d(2026, 6, 12);
        save(y2, doc(QStringLiteral("2"), 5, 131, QStringLiteral("BR/"), 31, day, kVendor, 2),
             {line(1, kScrew, 10, "4"), line(2, kNut, 6, "2")});
        const qint32 offer = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 131);
        QVERIFY(offer > 0);
        auto pendingOn = [&](qint32 prd) {
            return LnkMdl::GetPendQty(kStepReqToPo, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 31,
                                      day, kVendor, prd, Globals::cnSysDb2);
        };
        QCOMPARE(pendingOn(kScrew), Currency(10));
        QCOMPARE(
            LnkMdl::PendingForParty(1, 2, kStepReqToPo, kVendor, day).value(offer).value(kScrew).pending(),
            Currency(10));
        docservices::PendingLines picker;
        picker.load(Globals::cnMaster, 1, 2, kStepReqToPo, kVendor, day);
        // Holds the picker by reference, so each call looks at whatever load() last put into it.
        auto listed = [&picker, offer] {
            for (const docservices::PendingDoc& p : picker.docs())
                if (p.lnkNew1Id == offer) return true;
            return false;
        };
        QVERIFY(listed());
        QCOMPARE(picker.lines(offer).size(), 2);

        // Takes all 10 screws but 4 of the 6 nuts, so one product runs out while the other keeps
        // 2. The date equals the offer's own, which must count as taken.
        save(y2, doc(QStringLiteral("2"), 2, 331, QStringLiteral("PO/"), 71, day, kVendor, 2),
             {line(1, kScrew, 10, "4", offer), line(2, kNut, 4, "2", offer)}, kStepReqToPo);
        QCOMPARE(pendingOn(kScrew), Currency());
        QCOMPARE(pendingOn(kNut), Currency(2));
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer).value(kScrew).pending(), Currency());
        const LnkMdl::PendingByProduct left =
            LnkMdl::PendingForParty(1, 2, kStepReqToPo, kVendor, day).value(offer);
        QCOMPARE(left.value(kScrew).pending(), Currency());
        QCOMPARE(left.value(kNut).pending(), Currency(2));
        picker.load(Globals::cnMaster, 1, 2, kStepReqToPo, kVendor, day);
        const QList<docservices::PendingLine> lines = picker.lines(offer);
        // The screws are used up and drop out; the offer stays in the list for its nuts.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().prdId, kNut);
        // The rest is taken the same day too.
        save(y2, doc(QStringLiteral("2"), 2, 332, QStringLiteral("PO/"), 72, day, kVendor, 2),
             {line(1, kNut, 2, "2", offer)}, kStepReqToPo);
        picker.load(Globals::cnMaster, 1, 2, kStepReqToPo, kVendor, day);
        QVERIFY(picker.lines(offer).isEmpty());
        // A document dated the day before does not see the offer at all.
        picker.load(Globals::cnMaster, 1, 2, kStepReqToPo, kVendor, day.addDays(-1));
        QVERIFY(!listed());
    }

    void offerOfMissingOrCancelledSourceIsRefused() {
        db::Connection& y2 = Globals::cnYear;
        // The sample's order PO/2 (SPOrdId 3) offers to invoices through step 2; cancel it.
        const qint32 offer = offerOf(y2, 2, QStringLiteral("2"), 3);
        QVERIFY(offer > 0);
        const qint32 prd =
            y2.scalar(QStringLiteral("SELECT PrdId FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer}).toInt();
        {
            db::Transaction tx(y2);
            // Sets the kind on the order's offers to 6, which is how a cancelled order is told
            // apart here. The offer rows stay, so the refusal below is not due to a missing offer.
            LnkMdl::SetOffersDocId(y2, QStringLiteral("2"), 3, 1, 2, 6);
            tx.commit();
        }
        auto inv = doc(QStringLiteral("1"), 170, 501, QStringLiteral("PI/"), 1, d(2026, 5, 1), 32, 2);
        QVERIFY_THROWS_EXCEPTION(LinkRefused, save(y2, inv, {line(1, prd, 1, "1", offer)}, 2));
        // The party lookup and the picker must both leave the cancelled order out, so a clerk is
        // not offered lines that the save would refuse.
        QVERIFY(LnkMdl::PendingForParty(1, 2, 2, 32, d(2026, 5, 1)).isEmpty());
        docservices::PendingLines picker;
        picker.load(Globals::cnMaster, 1, 2, 2, 32, d(2026, 5, 1));
        QVERIFY(picker.docs().isEmpty());
        // An offer that is gone.
        QVERIFY_THROWS_EXCEPTION(LinkRefused, save(y2, inv, {line(1, prd, 1, "1", 9999)}, 2));
        QCOMPARE(count(y2, "LnkTrn1"), 1); // the sample's own use only
    }

    // A refused take names the document it was picked from, by kind and
    // number, never by the key of its offer.
    void refusalNamesThePickedDocument_data() {
        // The fault chooses a branch in the test body, and "line" falls to its last else. The text
        // is compared with the end of the message, so words may stand before it.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("says"); // %1: the order's number
        QTest::newRow("offer gone, as listed")
            << "gone listed"
            << "Purchase Order %1, picked for these lines, no longer offers them.";
        QTest::newRow("offer gone, not listed") << "gone"
                                                << "A document picked for these lines no longer offers them.";
        QTest::newRow("order replaced since listed")
            << "replaced"
            << "Purchase Order %1 is no longer the one picked: it was changed or replaced meanwhile.";
        QTest::newRow("order cancelled") << "cancelled"
                                         << "%1 has been cancelled.";
        QTest::newRow("order dated after the bill") << "later"
                                                    << "Purchase Order %1 is dated after this document.";
        QTest::newRow("offered line gone")
            << "line"
            << "The line of Purchase Order %1 picked for line 1 is no longer offered.";
    }
    void refusalNamesThePickedDocument() {
        QFETCH(QString, fault);
        QFETCH(QString, says);
        db::Connection& y2 = Globals::cnYear;
        // The sample's order (SPOrdId 3) offers to invoices through step 2.
        const qint32 offer = offerOf(y2, 2, QStringLiteral("2"), 3);
        QVERIFY(offer > 0);
        // Number and date are read from the offer itself, so the expected messages do not depend
        // on the sample's values.
        db::Recordset rs = y2.query(
            QStringLiteral("SELECT DocPref, DocNo, DocDate FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer});
        QVERIFY(!rs.eof());
        const QString pref = rs.value(0).toString();
        const qint64 no = rs.value(1).toLongLong();
        const QDate dated = db::readDate(rs, 2);
        const qint32 prd =
            y2.scalar(QStringLiteral("SELECT PrdId FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer}).toInt();
        auto inv = doc(QStringLiteral("1"), 170, 501, QStringLiteral("PI/"), 1, d(2026, 5, 1), 32, 2);
        LnkMdl::LinkLine taken = line(1, prd, 1, "1", offer);
        // Maps an offer's id to the number the clerk saw when picking it. This is what lets a
        // message name a document whose offer has since gone.
        QHash<qint32, docservices::DocNumber> picked;
        docservices::DocNumber listed;
        listed.prefix = pref;
        listed.no = no;
        listed.kind = 2;
        if (fault == QLatin1String("gone listed")) {
            taken.lnkNew1Id = 9999;
            // The offer does not exist, but the number it was listed under is known, so the
            // message can name the order. The "gone" case leaves this map empty and gets the
            // general wording.
            picked.insert(9999, listed);
        } else if (fault == QLatin1String("gone")) {
            taken.lnkNew1Id = 9999;
        } else if (fault == QLatin1String("replaced")) {
            // The number listed at picking is 1000 higher than the stored one, as if another order
            // had taken over the offer.
            listed.no = no + 1000;
            picked.insert(offer, listed);
        } else if (fault == QLatin1String("cancelled")) {
            db::Transaction tx(y2);
            LnkMdl::SetOffersDocId(y2, QStringLiteral("2"), 3, 1, 2, 6);
            tx.commit();
        } else if (fault == QLatin1String("later")) {
            // Moves the bill to the day before the order's date, the nearest date that has to be
            // refused.
            inv.docDate = dated.addDays(-1);
        } else {
            // Offer and product are right and just the offered line's id is unknown, so the
            // refusal must speak of the line.
            taken.lnkNew2Id = 999999;
        }
        // For a replaced order the message must quote the number that was picked, not the one now
        // stored.
        const QString number =
            docservices::DocNumberText(pref, fault == QLatin1String("replaced") ? no + 1000 : no);
        try {
            save(y2, inv, {taken}, 2, true, picked);
            QFAIL("the take should have been refused");
        } catch (const LinkRefused& e) {
            const QString expected = says.contains(QLatin1String("%1")) ? says.arg(number) : says;
            QVERIFY2(e.why().endsWith(expected), qPrintable(e.why()));
            // Keeps the internal key out of what the clerk reads.
            QVERIFY2(!e.why().contains(QStringLiteral("offer %1").arg(offer)), qPrintable(e.why()));
        }
        QCOMPARE(count(y2, "LnkTrn1"), 1); // the sample's own use only
    }

    // Lines taken from A, B and A: one source row per offer, the third line under A's.
    void useRowsFollowTheirSources() {
        db::Connection& y2 = Globals::cnYear;
        save(y2, doc(QStringLiteral("2"), 5, 121, QStringLiteral("BR/"), 21, d(2026, 5, 2), kVendor, 2),
             {line(1, kBolt, 10, "3")});
        save(y2, doc(QStringLiteral("2"), 5, 122, QStringLiteral("BR/"), 22, d(2026, 5, 3), kVendor, 2),
             {line(1, kNut, 10, "1")});
        const qint32 a = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 121);
        const qint32 b = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 122);
        const auto po =
            doc(QStringLiteral("2"), 2, 321, QStringLiteral("PO/"), 70, d(2026, 5, 5), kVendor, 2);
        const LnkMdl::SaveResult r =
            save(y2, po, {line(1, kBolt, 4, "3", a), line(2, kNut, 5, "1", b), line(3, kBolt, 6, "3", a)},
                 kStepReqToPo);
        QVERIFY(r.lnkTrn1Id > 0);
        db::Recordset src = y2.query(
            QStringLiteral("SELECT LnkTrn2Id, TrnId, DocPref, DocNo FROM LnkTrn2 WHERE LnkTrn1Id = ? "
                           "ORDER BY LnkTrn2Id"),
            {r.lnkTrn1Id});
        QList<qint32> rows;
        QList<qint32> trns;
        for (; !src.eof(); src.next()) {
            rows << src.value(0).toInt();
            trns << src.value(1).toInt();
        }
        // One source row for each requisition, in the order in which the lines first use them.
        QCOMPARE(trns, (QList<qint32>{121, 122}));
        db::Recordset lines =
            y2.query(QStringLiteral("SELECT LnkTrn2Id, PrdId, Qty, Amt FROM LnkTrn3 WHERE LnkTrn1Id = ? "
                                    "ORDER BY LnkTrn3Id"),
                     {r.lnkTrn1Id});
        QList<qint32> under;
        for (; !lines.eof(); lines.next())
            under << lines.value(0).toInt();
        // The third line hangs under the first source row again, not under a row of its own.
        QCOMPARE(under, (QList<qint32>{rows[0], rows[1], rows[0]}));
        // The order offers its own lines on to invoices (step 2), amounts Rate x Qty.
        const qint32 own = offerOf(y2, 2, QStringLiteral("2"), 321);
        QCOMPARE(
            y2.scalar(QStringLiteral("SELECT total(Amt) FROM LnkNew2 WHERE LnkNew1Id = ?"), {own}).toDouble(),
            35.0);
        // A second save of the linked order rewrites its offer but not its use.
        save(y2, po, {line(1, kBolt, 4, "3", a)}, kStepReqToPo);
        QCOMPARE(offerOf(y2, 2, QStringLiteral("2"), 321), own);
        // Three taken lines remain although the second save passed a single line, while the
        // order's own offer shrinks to that one line.
        QCOMPARE(y2.scalar(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ?"), {r.lnkTrn1Id})
                     .toInt(),
                 3);
        QCOMPARE(y2.scalar(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = ?"), {own}).toInt(),
                 1);
    }

    void offersFollowTheDocument() {
        db::Connection& y2 = Globals::cnYear;
        auto po = doc(QStringLiteral("2"), 2, 331, QStringLiteral("PO/"), 80, d(2026, 5, 6), kVendor, 2);
        save(y2, po, {line(1, kBolt, 10, "2"), line(2, kNut, 5, "1")});
        const qint32 id = offerOf(y2, 2, QStringLiteral("2"), 331);
        QVERIFY(id > 0);
        // Editing rewrites header and lines under the same offer.
        po.docAmt = Currency(99);
        save(y2, po, {line(1, kNut, 8, "1")});
        QCOMPARE(offerOf(y2, 2, QStringLiteral("2"), 331), id);
        QCOMPARE(y2.scalar(QStringLiteral("SELECT DocAmt FROM LnkNew1 WHERE LnkNew1Id = ?"), {id}).toDouble(),
                 99.0);
        // Just the nuts, product 14, may remain: the bolts of the first save must be gone, not
        // left beside the new line.
        QCOMPARE(
            y2.scalar(QStringLiteral("SELECT group_concat(PrdId) FROM LnkNew2 WHERE LnkNew1Id = ?"), {id})
                .toString(),
            QStringLiteral("14"));
        // An open-quantity order offers nothing.
        save(y2, po, {line(1, kNut, -1, "1")}, 0, false);
        QCOMPARE(offerOf(y2, 2, QStringLiteral("2"), 331), 0);
        QCOMPARE(y2.scalar(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = ?"), {id}).toInt(),
                 0);
        // A schedule offers itself under the purchase order's steps, with family "3".
        auto sch = doc(QStringLiteral("3"), 2, 41, QString(), 1, d(2026, 5, 7), kVendor, 2);
        // The schedule is of family "3", but its steps are looked up as those of family "2". That
        // is why it is offered through step 2, as the order above was.
        sch.stepDocType = QStringLiteral("2");
        sch.frDt = d(2026, 6, 1);
        sch.toDt = d(2026, 6, 30);
        save(y2, sch, {line(1, kNut, 300, "1")});
        db::Recordset o = y2.query(
            QStringLiteral("SELECT AgQDefId, LnkNew1FrDt, LnkNew1ToDt FROM LnkNew1 WHERE DocType = '3' "
                           "AND TrnId = 41"));
        QVERIFY(!o.eof());
        QCOMPARE(o.value(0).toInt(), 2);
        QCOMPARE(o.value(1).toString(), QStringLiteral("2026-06-01"));
        QCOMPARE(o.value(2).toString(), QStringLiteral("2026-06-30"));
    }

    // A sales order offers to a challan (step 4) and a bill (step 5); each keeps its own pending quantity.
    void eachStepKeepsItsOwnPending() {
        db::Connection& y2 = Globals::cnYear;
        save(y2, doc(QStringLiteral("2"), 1, 141, QStringLiteral("SO/"), 1, d(2026, 5, 1), 41, 2),
             {line(1, kBolt, 12, "9")});
        const qint32 toChallan = offerOf(y2, 4, QStringLiteral("2"), 141);
        const qint32 toBill = offerOf(y2, 5, QStringLiteral("2"), 141);
        // One sales order makes two offers with ids of their own. If both steps shared an offer,
        // taking for the challan would also use up the bill's quantity.
        QVERIFY(toChallan > 0 && toBill > 0 && toChallan != toBill);
        save(y2, doc(QStringLiteral("1"), 164, 601, QStringLiteral("DC/"), 1, d(2026, 5, 2), 41, 2),
             {line(1, kBolt, 5, "9", toChallan)}, 4);
        // 12 less the 5 taken by the challan leaves 7, while the bill's step still has all 12.
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, toChallan).value(kBolt).pending(), Currency(7));
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, toBill).value(kBolt).pending(), Currency(12));
    }

    // A stored value that is not of its kind stops the reader with a DbError
    // naming it, instead of reading as 0 or as no date.
    void malformedStoredValueIsReported_data() {
        QTest::addColumn<QString>("damage");
        // Chooses who meets the damaged value: 0 is a linked save, 1 the picker's load, 2 the load
        // followed by a request for the offer's lines.
        QTest::addColumn<int>("reader");
        QTest::newRow("offer date, read by a linked save")
            << QStringLiteral("UPDATE LnkNew1 SET DocDate = 'soon' WHERE LnkNew1Id = ?") << 0;
        QTest::newRow("offer number, read by the picker's list")
            << QStringLiteral("UPDATE LnkNew1 SET DocNo = 'x7' WHERE LnkNew1Id = ?") << 1;
        QTest::newRow("offered rate, read by the picker's lines")
            << QStringLiteral("UPDATE LnkNew2 SET Rate = 'cheap' WHERE LnkNew1Id = ?") << 2;
    }

    void malformedStoredValueIsReported() {
        QFETCH(QString, damage);
        QFETCH(int, reader);
        db::Connection& y2 = Globals::cnYear;
        save(y2, doc(QStringLiteral("2"), 5, 131, QStringLiteral("BR/"), 31, d(2026, 5, 2), kVendor, 2),
             {line(1, kBolt, 10, "3")});
        const qint32 offer = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 131);
        QVERIFY(offer > 0);
        // Damaged after a proper save. SQLite accepts such text even in a numeric column, so the
        // fault surfaces when the value is read.
        y2.execute(damage, {offer});
        docservices::PendingLines picker;
        try {
            if (reader == 0) {
                save(y2,
                     doc(QStringLiteral("2"), 2, 331, QStringLiteral("PO/"), 80, d(2026, 5, 5), kVendor, 2),
                     {line(1, kBolt, 4, "3", offer)}, kStepReqToPo);
            } else {
                picker.load(Globals::cnMaster, 1, 2, kStepReqToPo, kVendor, d(2026, 5, 5));
                if (reader == 2) picker.lines(offer);
            }
            QFAIL("The malformed value was read without an error.");
        } catch (const db::DbError& e) {
            // The error number matters as well as the type, since other failures of the database
            // also arrive as DbError.
            QCOMPARE(e.number(), db::kBadValue);
        }
    }

    void linksRefuseOutsideATransaction() {
        // No transaction is begun here on purpose. Links are several rows over several tables, and
        // half of them must not be able to stay behind.
        QVERIFY_THROWS_EXCEPTION(
            db::DbError,
            LnkMdl::SaveLinks(Globals::cnYear, Globals::cnMaster,
                              doc(QStringLiteral("2"), 5, 1, {}, 1, d(2026, 5, 1), 31, 2), {}, {}));
    }

    void missingYearFileStopsThePendingQuantity() {
        const QString path = yearPath(1);
        // Takes away the first year's file while asking about an offer of the second. The answer
        // needs takes from all the company's years, so a missing file must raise an error instead
        // of giving a balance from the rest.
        QVERIFY(QFile::remove(path));
        docservices::YearFiles::reset();
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 LnkMdl::GetPendQty(1, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 1,
                                                    d(2026, 4, 6), 31, 1, Globals::cnSysDb2));
    }

    void sampleRequisition() {
        // BR/1 offered 500, 750 and 1200; PO/1 took 500 and 500.
        auto pend = [](qint32 prd) {
            return LnkMdl::GetPendQty(1, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 1,
                                      d(2026, 4, 6), 31, prd, Globals::cnSysDb2);
        };
        // Product 1 has 500 - 500 = 0 left and product 2 has 750 - 500 = 250. Product 4 was not
        // taken, so 1200 remain, and product 9 was not offered, which also reads as 0.
        QCOMPARE(pend(1), Currency());
        QCOMPARE(pend(2), Currency(250));
        QCOMPARE(pend(4), Currency(1200));
        QCOMPARE(pend(9), Currency());
        // The offer is found by its own date and earlier only.
        QCOMPARE(LnkMdl::GetPendQty(1, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 1, d(2026, 4, 5),
                                    31, 4, Globals::cnSysDb2),
                 Currency());
    }

    // An edit of a requisition that orders took line 3 of (bolts 50 @ 12.00;
    // line 1 bolts 100 @ 10.00, line 2 nuts 40): a take recorded in the
    // requisition's own year file follows its line; one recorded in a later
    // year's file, through the offer carried there, can not, so an edit that
    // moves its line is refused and one that leaves it in place is not.
    // `edit` lists the lines after the edit by their place before it (0: a
    // new line), "place:quantity" each.
    void editOfASourceCarriesItsTakes_data() {
        QTest::addColumn<bool>("laterYear"); // the order that took line 3 is of the next year
        QTest::addColumn<bool>("oldFile");   // that year's file was made before takes named their lines
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<int>("takenLine");   // where the take points afterwards; 0: it names none
        const QString moved = QStringLiteral(
            "The line of HEX BOLT M12 X 50 GR 8.8 that was line 3 can not be moved to line %1: purchase "
            "order PO/51 of another financial year took 30.00 of it.");
        QTest::newRow("same year, line above deleted") << false << false << "1:100 3:50" << QString() << 2;
        QTest::newRow("same year, line added above")
            << false << false << "1:100 2:40 0:5 3:50" << QString() << 4;
        QTest::newRow("same year, rows swapped") << false << false << "3:50 2:40 1:100" << QString() << 1;
        QTest::newRow("later year, line above deleted") << true << false << "1:100 3:50" << moved.arg(2) << 3;
        QTest::newRow("later year, rows swapped") << true << false << "3:50 2:40 1:100" << moved.arg(1) << 3;
        QTest::newRow("later year, line kept in place and raised")
            << true << false << "2:40 1:100 3:80" << QString() << 3;
        QTest::newRow("later year, taken line cut")
            << true << false << "1:100 2:40 3:20"
            << QStringLiteral(
                   "Quantity of line 3 (HEX BOLT M12 X 50 GR 8.8) can not be less than 30.00, which "
                   "purchase order PO/51 took of it.")
            << 3;
        // The later year's file holds the take in a table without the line
        // column: the take names no line, so only its quantity binds.
        QTest::newRow("later year's file older than the line column, rows swapped")
            << true << true << "3:50 2:40 1:100" << QString() << 0;
    }
    void editOfASourceCarriesItsTakes() {
        QFETCH(bool, laterYear);
        QFETCH(bool, oldFile);
        QFETCH(QString, edit);
        QFETCH(QString, refusal);
        QFETCH(int, takenLine);
        db::Connection y1;
        openYear(y1, 1);
        db::Connection& y2 = Globals::cnYear;
        // The requisition is saved in the file of the year under edit, and the order that takes
        // from it is saved in the second year's file in either case.
        db::Connection& source = laterYear ? y1 : y2;
        const int sourceYear = laterYear ? 1 : 2;
        const auto req =
            doc(QStringLiteral("2"), 5, 101, QStringLiteral("BR/"), 7, d(2026, 2, 10), kVendor, sourceYear);
        save(source, req, {line(1, kBolt, 100, "10"), line(2, kNut, 40, "2.5"), line(3, kBolt, 50, "12")});
        qint32 offer = offerOf(source, kStepReqToPo, QStringLiteral("2"), 101);
        if (laterYear) offer = carry(y1, offer, y2);
        LnkMdl::LinkLine take = line(1, kBolt, 30, "12", offer);
        take.lnkNew2Id =
            y2.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 3"),
                      {offer})
                .toInt();
        save(y2, doc(QStringLiteral("2"), 2, 301, QStringLiteral("PO/"), 51, d(2026, 4, 20), kVendor, 2),
             {take}, kStepReqToPo);
        if (oldFile) {
            // Done after the order is saved, so its take loses the line it named. The year list is
            // reset so that the changed file is looked at afresh.
            dropLineColumn(y2);
            docservices::YearFiles::reset();
        }

        QList<LnkMdl::EditedLine> lines;
        for (const QString& l : edit.split(QLatin1Char(' '))) {
            const int was = l.section(QLatin1Char(':'), 0, 0).toInt();
            LnkMdl::EditedLine e;
            e.srNo = int(lines.size()) + 1;
            e.storedSrNo = was;
            e.prdId = was == 2 ? kNut : was == 0 ? kScrew : kBolt;
            e.qty = Currency(l.section(QLatin1Char(':'), 1).toInt());
            lines.append(e);
        }
        db::Transaction tx(source);
        const std::optional<QString> r =
            LnkMdl::CarryTakes(source, Globals::cnMaster, 1, sourceYear, QStringLiteral("2"), 101, lines);
        QCOMPARE(r.value_or(QString()), refusal);
        // Committed even after a refusal: a take that was moved in spite of it would then show in
        // the check of SrcSrNo, which expects 3 in those cases.
        tx.commit();
        // The older file has no SrcSrNo column, so the query below could not run on it.
        if (takenLine == 0) return;
        QCOMPARE(y2.scalar(QStringLiteral("SELECT t3.SrcSrNo FROM LnkTrn3 t3 JOIN LnkTrn1 t1 ON "
                                          "t1.LnkTrn1Id = t3.LnkTrn1Id WHERE t1.TrnId = 301"))
                     .toInt(),
                 takenLine);
    }

    // One line taken by many later documents, some taking it on two lines
    // and some under a number another one has: a cut names each taking
    // document once, in the order their takes were recorded, with what they
    // took together; a move carries every take to the line's new place.
    void manyTakesOfOneLine() {
        db::Connection& y2 = Globals::cnYear;
        save(y2, doc(QStringLiteral("2"), 5, 101, QStringLiteral("BR/"), 7, d(2026, 4, 10), kVendor, 2),
             {line(1, kBolt, 100000, "10"), line(2, kNut, 40, "2.5")});
        const qint32 offer = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 101);
        const qint32 offered =
            y2.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 1"),
                      {offer})
                .toInt();
        constexpr int kOrders = 400;
        QStringList takers;
        int takes = 0;
        for (int i = 0; i < kOrders; ++i) {
            // Numbers out of order, and from the 301st order on used again.
            const int no = (i * 37) % 300 + 1;
            QList<LnkMdl::LinkLine> lines{line(1, kBolt, 1, "10", offer)};
            // Eight of the 400 orders, at i = 0, 50 ... 350, take a second line of 2. That makes
            // 408 take rows in all.
            if (i % 50 == 0) lines.append(line(2, kBolt, 2, "10", offer));
            for (LnkMdl::LinkLine& l : lines)
                l.lnkNew2Id = offered;
            save(y2,
                 doc(QStringLiteral("2"), 2, 1000 + i, QStringLiteral("PO/"), no, d(2026, 4, 20), kVendor, 2),
                 lines, kStepReqToPo, false);
            takes += int(lines.size());
            const QString taker = QStringLiteral("purchase order PO/%1").arg(no);
            // Orders sharing a number count once, which is why 300 names are expected for 400
            // orders.
            if (!takers.contains(taker)) takers << taker;
        }
        const Currency took(kOrders + 2 * (kOrders / 50));
        auto carry = [&](const QList<LnkMdl::EditedLine>& lines) {
            db::Transaction tx(y2);
            const std::optional<QString> r =
                LnkMdl::CarryTakes(y2, Globals::cnMaster, 1, 2, QStringLiteral("2"), 101, lines);
            tx.commit();
            return r.value_or(QString());
        };
        QCOMPARE(takers.size(), 300);
        // The cut to 5 is far below the 416 taken. Three of the 300 names are written out and the
        // other 297 counted.
        QCOMPARE(
            carry({{1, 1, kBolt, Currency(5), {}}, {2, 2, kNut, Currency(40), {}}}),
            QStringLiteral("Quantity of line 1 (HEX BOLT M12 X 50 GR 8.8) can not be less than %1, which "
                           "purchase order PO/1, purchase order PO/38, purchase order PO/75 and 297 more "
                           "took of it.")
                .arg(took.toString(2)));
        QCOMPARE(carry({{1, 2, kNut, Currency(40), {}}, {2, 1, kBolt, Currency(100000), {}}}), QString());
        const QString ours =
            QStringLiteral("SELECT count(*) FROM LnkTrn3 t3 JOIN LnkTrn1 t1 ON t1.LnkTrn1Id = t3.LnkTrn1Id "
                           "WHERE t1.TrnId >= 1000 AND t1.DocType = '2'");
        QCOMPARE(y2.scalar(ours).toInt(), takes);
        QCOMPARE(y2.scalar(ours + QStringLiteral(" AND t3.SrcSrNo = 2")).toInt(), takes);
    }

    // A requisition (BR/7 of 10/04/2026) taken by `orders` purchase orders,
    // PO/1, PO/2 ... recorded in that order, PO/n dated ((n - 1) x 37 mod
    // 100) days after 20/04/2026, so that date order is not number order:
    // PO/1 20/04, PO/74 21/04, PO/47 22/04, PO/20 23/04 ..., one of each ten
    // (PO/1, PO/11 ...) taking on two of its lines. A refusal names each once,
    // the first three (by date where it speaks of dates, the first setting
    // the limit; else in the order they took) and counts the rest, so that
    // its box fits the screen however many documents took.
    void refusalNamesTheFirstTakers_data() {
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        const QString cut = QStringLiteral(
            "Quantity of line 1 (HEX BOLT M12 X 50 GR 8.8) can not be less than %1, which %2 took of it.");
        const QString byDate = QStringLiteral("purchase order PO/1 of 20/04/2026, purchase order PO/74 of "
                                              "21/04/2026, purchase order PO/47 of 22/04/2026");
        const QString first3 =
            QStringLiteral("purchase order PO/1, purchase order PO/2, purchase order PO/3");
        QTest::newRow("100, another party")
            << 100 << "party"
            << QStringLiteral("The party of this document can not be changed: %1 and 97 more took from it.")
                   .arg(byDate);
        // 1 June is 42 days after 20 April, and the orders are spread one to a day, so those of
        // days 0 to 41 lie before it: three named and 39 counted. The order of day 42 has the same
        // date and is no obstacle.
        QTest::newRow("100, dated after 42 of them")
            << 100 << "date 2026-06-01"
            << QStringLiteral("This document can not be dated 01/06/2026: %1 and 39 more took from it. Date "
                              "it on or before 20/04/2026.")
                   .arg(byDate);
        // PO/47 is dated 22 April itself and may stay, so just two orders are named and nothing is
        // counted. The limit is still the earliest taker's date, 20 April.
        QTest::newRow("100, dated after two of them")
            << 100 << "date 2026-04-22"
            << QStringLiteral("This document can not be dated 22/04/2026: purchase order PO/1 of 20/04/2026, "
                              "purchase order PO/74 of 21/04/2026 took from it. Date it on or before "
                              "20/04/2026.");
        // 100 orders take 1 each, and ten of them take 1 more on a second line: 110.
        QTest::newRow("100, product cut below its takes")
            << 100 << "keep 50" << cut.arg(QStringLiteral("110.00"), first3 + QStringLiteral(" and 97 more"));
        QTest::newRow("100, taken line cut")
            << 100 << "line 50" << cut.arg(QStringLiteral("110.00"), first3 + QStringLiteral(" and 97 more"));
        QTest::newRow("100, taken line deleted")
            << 100 << "drop"
            << QStringLiteral(
                   "The line of HEX BOLT M12 X 50 GR 8.8 that was line 1 can not be deleted: %1 and "
                   "97 more took 110.00 of it.")
                   .arg(first3);
        // Steps of 37 days give 20 April, 27 May and 3 July. With exactly three takers the "and
        // ... more" part is left out.
        QTest::newRow("3, another party")
            << 3 << "party"
            << QStringLiteral("The party of this document can not be changed: purchase order PO/1 of "
                              "20/04/2026, purchase order PO/2 of 27/05/2026, purchase order PO/3 of "
                              "03/07/2026 took from it.");
        // PO/1 takes 2 and the other three 1 each, which makes 5. A fourth taker is the smallest
        // number that brings in the counted remainder.
        QTest::newRow("4, product cut below its takes")
            << 4 << "keep 1" << cut.arg(QStringLiteral("5.00"), first3 + QStringLiteral(" and 1 more"));
        QTest::newRow("3, taken line cut") << 3 << "line 1" << cut.arg(QStringLiteral("4.00"), first3);
    }
    void refusalNamesTheFirstTakers() {
        QFETCH(int, orders);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        db::Connection& y2 = Globals::cnYear;
        const QDate sourceDay = d(2026, 4, 10);
        save(y2, doc(QStringLiteral("2"), 5, 101, QStringLiteral("BR/"), 7, sourceDay, kVendor, 2),
             {line(1, kBolt, 100000, "10"), line(2, kNut, 40, "2.5")});
        const qint32 offer = offerOf(y2, kStepReqToPo, QStringLiteral("2"), 101);
        for (int i = 0; i < orders; ++i) {
            LnkMdl::LinkLine take = line(1, kBolt, 1, "10", offer);
            take.lnkNew2Id =
                y2.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 1"),
                          {offer})
                    .toInt();
            QList<LnkMdl::LinkLine> lines{take};
            if (i % 10 == 0) { // PO/1, PO/11 ... take on two lines
                take.srNo = 2;
                lines.append(take);
            }
            save(y2,
                 doc(QStringLiteral("2"), 2, 1000 + i, QStringLiteral("PO/"), i + 1,
                     d(2026, 4, 20).addDays((i * 37) % 100), kVendor, 2),
                 lines, kStepReqToPo, false);
        }
        const QStringList w = change.split(QLatin1Char(' '));
        // The date and party the requisition was saved with. KeepTakers gets these and the new
        // pair, and each case alters one of the two.
        const LnkMdl::SourceStamp stored{sourceDay, kVendor};
        std::optional<QString> r;
        // Held in an optional so that reset() can end it before the comparison; as it is not
        // committed, the changes are rolled back.
        std::optional<db::Transaction> tx(std::in_place, y2); // rolled back: nothing is kept
        if (w[0] == QLatin1String("party")) {
            r = LnkMdl::KeepTakers(y2, QStringLiteral("2"), 101, stored, {sourceDay, kVendor + 1});
        } else if (w[0] == QLatin1String("date")) {
            r = LnkMdl::KeepTakers(y2, QStringLiteral("2"), 101, stored,
                                   {QDate::fromString(w[1], Qt::ISODate), kVendor});
        } else if (w[0] == QLatin1String("keep")) {
            // Here the quantities are given per product for the whole document, not per line. The
            // nuts keep their 40, so just the bolts can cause a refusal.
            const std::optional<LnkMdl::TakeRefusal> cut =
                LnkMdl::CutBelowTaken(y2, Globals::cnMaster, 1, 2, QStringLiteral("2"), 101,
                                      {{kBolt, Currency(w[1].toInt()), {}}, {kNut, Currency(40), {}}});
            if (cut) r = cut->text;
        } else {
            QList<LnkMdl::EditedLine> lines;
            if (w[0] == QLatin1String("line")) lines.append({1, 1, kBolt, Currency(w[1].toInt()), {}});
            lines.append({int(lines.size()) + 1, 2, kNut, Currency(40), {}});
            r = LnkMdl::CarryTakes(y2, Globals::cnMaster, 1, 2, QStringLiteral("2"), 101, lines);
        }
        tx.reset();
        QCOMPARE(r.value_or(QString()), refusal);
        // The box that shows it fits a small screen.
        QMessageBox box;
        box.setIcon(QMessageBox::Information);
        box.setText(refusal);
        // The expected text, already found equal to the real one, is laid out in a message box.
        // Naming all 100 orders would make the box grow far beyond this height.
        QVERIFY2(box.sizeHint().height() < 300, qPrintable(QString::number(box.sizeHint().height())));
    }

    void editRules_data() {
        QTest::addColumn<QString>("baseEdit");
        QTest::addColumn<bool>("deleteAllowed");
        QTest::addColumn<bool>("editAllowed");
        QTest::newRow("1: no delete") << "1" << false << true;
        QTest::newRow("2: no edit") << "2" << true << false;
        QTest::newRow("4: neither") << "4" << false << false;
        QTest::newRow("0: both") << "0" << true << true;
        QTest::newRow("blank: both") << "" << true << true;
    }
    void editRules() {
        QFETCH(QString, baseEdit);
        QFETCH(bool, deleteAllowed);
        QFETCH(bool, editAllowed);
        // Sets the rule on step 1, requisition to order, the step through which PO/1 used the
        // sample requisition.
        Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = ? WHERE AgQDefId = 1"),
                                  {baseEdit});
        db::Connection& y2 = Globals::cnYear;
        // The sample requisition (SPOrdId 1) was used by PO/1; the sample order PO/2 (3) was not.
        QVERIFY(LnkMdl::IsUsed(y2, QStringLiteral("2"), 1));
        QVERIFY(!LnkMdl::IsUsed(y2, QStringLiteral("2"), 3));
        {
            // The prompt is expected just where the rule forbids the action, so a message in an
            // allowed case is not provided for.
            testsupport::Prompts prompts;
            if (!deleteAllowed)
                prompts.expect(
                    QStringLiteral("In Link defination it is defined that it can not be Deleted."));
            QCOMPARE(LnkMdl::ChkDelete(y2, Globals::cnMaster, 1, QStringLiteral("2"), 5, 1), deleteAllowed);
            // Masks the flags down to the icon, so that the buttons of the message do not affect
            // the comparison.
            if (!deleteAllowed) QCOMPARE(prompts.shown().first().flags & 0x70, ui::mb::Critical);
        }
        {
            testsupport::Prompts prompts;
            if (!editAllowed)
                prompts.expect(QStringLiteral("In Link defination it is defined that it can not be Edited."));
            QCOMPARE(LnkMdl::ChkEdit(y2, Globals::cnMaster, 1, QStringLiteral("2"), 5, 1), editAllowed);
        }
        // An unused requisition is never held back.
        testsupport::Prompts none;
        QVERIFY(LnkMdl::ChkDelete(y2, Globals::cnMaster, 1, QStringLiteral("2"), 5, 999));
        QVERIFY(LnkMdl::ChkEdit(y2, Globals::cnMaster, 1, QStringLiteral("2"), 5, 999));
    }

    void linkedDocumentAndCancelRules() {
        testsupport::Prompts prompts;
        // The two prompts are each expected just ahead of the call that raises them; the
        // successful calls in between must stay silent.
        prompts.expect(QStringLiteral("Hence can't Edit."));
        QVERIFY(!LnkMdl::ChkEditLinked(QStringLiteral("2")));
        QVERIFY(LnkMdl::ChkEditLinked(QStringLiteral("1")));
        // The requisition is not an order that anything took from; PO/1 (2) neither.
        QVERIFY(LnkMdl::ChkCancel(Globals::cnYear, 1, 2, 2));
        prompts.expect(QStringLiteral("Therefore it can not be canceled."));
        // Document 1 is the requisition that PO/1 took from, so cancelling it is refused, while
        // document 2 passed without a prompt.
        QVERIFY(!LnkMdl::ChkCancel(Globals::cnYear, 1, 2, 1));
        QVERIFY(prompts.allConsumed());
    }

    void onlyFromLink() {
        // With the sample's settings a purchase bill may be entered without a link. Two steps lead
        // into this kind, and changing the setting of step 2 alone is enough to turn the answer.
        QVERIFY(!LnkMdl::OnlyFromLink(Globals::cnMaster, 1, QStringLiteral("1"), 170));
        Globals::cnMaster.execute(
            QStringLiteral("UPDATE AgQDef SET AgQDefExt1 = '2000000000' WHERE AgQDefId = 2"));
        QVERIFY(LnkMdl::OnlyFromLink(Globals::cnMaster, 1, QStringLiteral("1"), 170));
    }

    void stepsAndNames() {
        const QList<LnkMdl::LinkStep> into =
            LnkMdl::StepsToTarget(Globals::cnMaster, 1, QStringLiteral("1"), 170);
        QCOMPARE(into.size(), 2);
        QCOMPARE(into[0].linkName, QStringLiteral("Delivery Challan to Purchase Invoice"));
        QCOMPARE(LnkMdl::SourceKindName(5), QStringLiteral("Buying Requisition"));
        QCOMPARE(LnkMdl::SourceKindName(155), QStringLiteral("GRN"));
        // The blank at the end belongs to the expected name, so trimming the name would fail here.
        QCOMPARE(LnkMdl::SourceKindName(172), QStringLiteral("GRN for Process "));
        // A kind that has no source name gives an empty text, not an error.
        QCOMPARE(LnkMdl::SourceKindName(198), QString());
    }
};

DOCSERVICES_TEST(TestLinks)
#include "tst_links.moc"
