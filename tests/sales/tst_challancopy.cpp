// A challan of the sample folder's second company copied into the first:
// found by prefix and number in any case, its products, packing kinds and
// units matched by name, stopped at a product the first company lacks, and
// a year file name that leaves the program folder refused; the challans a
// typed number names, found by an index lookup as the folded text of prefix
// and number always named them.

#include "CoreSwitches.h"
#include "DbSwitches.h"
#include "Fixture.h"
#include "HeldFile.h"
#include "MidSave.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/YearFiles.h"
#include "sales/ChallanCopy.h"
#include "sales/ChallanStore.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace sales;

namespace {

constexpr int kOther = 6; // TAPTI VALLEY FORGINGS, year 6 (2026-27)

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

void exec(db::Connection& cn, const char* sql) {
    cn.execute(QString::fromLatin1(sql));
}

// The challans of the company, year and kind whose prefix and number run
// together read as the text: the rule as one folded comparison over them all.
QList<qint32> byTheFoldedText(db::Connection& cn, int newId, int oldId, const QString& text) {
    QList<qint32> ids;
    if (text.trimmed().isEmpty()) return ids;
    for (db::Recordset rs = cn.query(
             QStringLiteral("SELECT SPId FROM SP WHERE NewId = ? AND OldId = ? AND DocId = 164 "
                            "AND fold(trim(ifnull(DocPref, '') || ifnull(CAST(DocNo AS INTEGER), ''))) = ? "
                            "ORDER BY fold(trim(ifnull(DocPref, ''))), DocNo, SPId"),
             {newId, oldId, db::fold(text.trimmed())});
         !rs.eof(); rs.next())
        ids << rs.value(0).toInt();
    return ids;
}

} // namespace

class TestChallanCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        testsupport::coreSwitches().fixToday(QDate(2026, 5, 4));
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
        Globals::intUserId = 1;

        // The other company's masters name things with other ids, cases and blanks.
        db::Connection m;
        m.open(m_folder->file(QStringLiteral("M6.sdb")), Globals::dbKey());
        exec(m, "INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES "
                "(901, 6, 'X1', ' ball bearing 6205 zz '), (902, 6, 'X2', 'HEX NUT M12 GR 8'), "
                "(903, 6, 'X3', 'TITANIUM SHAFT')");
        exec(m, "INSERT INTO PackMst (TypeId, PackType) VALUES (901, 'wooden case '), (902, 'CRATE')");
        exec(m, "INSERT INTO UnitMst (UnitId, UnitName, UnitSName) VALUES (901, 'NUMBERS', 'nos'), "
                "(902, 'DOZENS', 'Dozen')");
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        exec(y,
             "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id, BillNo, BillDate, "
             "PONo, PODate, LRNo, LRDate, VehNo, TPTName, IdMark1) VALUES "
             "(901, 'DC', 12, 6, 6, 164, '2026-03-30', 31, 'EX/5', '2026-03-29', 'PO-77', '2026-03-01', "
             "'LR9', '2026-03-30', 'MH15 X 1', 'Road Lines', 'not copied'), "
             "(902, 'DC', 13, 6, 6, 164, '2026-04-10', 31, '', NULL, '', NULL, '', NULL, '', '', ''), "
             "(903, 'DC', 14, 6, 6, 165, '2026-04-10', 31, '', NULL, '', NULL, '', NULL, '', '', '')");
        exec(y, "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId, ArtNo, PrdExt4) "
                "VALUES "
                "(901, 901, 2, 902, 100, 902, 2.5, 902, NULL, ''), "
                "(902, 901, 1, 901, 10, 901, 145.555, 901, 3, '7'), "
                "(903, 902, 1, 902, 5, 902, 3, 0, NULL, ''), "
                "(904, 902, 2, 903, 1, 901, 900, 0, NULL, ''), "
                "(905, 902, 3, 901, 1, 901, 10, 0, NULL, '')");
    }
    void cleanup() {
        m_folder.reset();
        docservices::YearFiles::reset();
        testsupport::coreSwitches().releaseToday();
    }

    // The other company's year file was left in the middle of a save (its
    // program stopped): the challan is copied as last saved, and the file and
    // its journal stay as they were.
    void yearFileLeftMidSaveIsReadAsLastSaved() {
        const QString path = m_folder->file(QStringLiteral("Y6_2026.mdb"));
        QVERIFY(testsupport::leaveMidSave(
            path, Globals::dbKey(),
            {QStringLiteral("DELETE FROM SPDet WHERE SPId = 901"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                            "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty) SELECT 5000 + i, 901, i, "
                            "903, length(hex(randomblob(60))) FROM n")}));
        const QByteArray left = testsupport::fileAndJournal(path);
        const CopiedChallan c = CopyChallan(request(QStringLiteral("DC12")));
        QVERIFY2(c.status == CopiedChallan::Copied, qPrintable(c.message));
        QCOMPARE(c.lines.size(), 2);
        QCOMPARE(testsupport::fileAndJournal(path), left);
    }

    void copiesByNameIntoTheCurrentMasters_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("lower case") << "dc12";
        QTest::newRow("as stored") << "DC12";
        QTest::newRow("blanks around") << "  DC12 ";
    }
    void copiesByNameIntoTheCurrentMasters() {
        QFETCH(QString, typed);
        const CopiedChallan c = CopyChallan(request(typed));
        QCOMPARE(c.status, CopiedChallan::Copied);
        QCOMPARE(c.srcSpId, 901);
        QCOMPARE(c.docDate, QDate(2026, 3, 30)); // outside the year: moved only when the date box is left
        QCOMPARE(c.invNo, QStringLiteral("EX/5"));
        QCOMPARE(c.orderNo, QStringLiteral("PO-77"));
        QCOMPARE(c.lrDate, QDate(2026, 3, 30));
        QCOMPARE(c.transport, QStringLiteral("Road Lines"));
        QCOMPARE(c.lines.size(), 2);

        const ChallanLine& a = c.lines[0]; // lines in the other challan's serial order
        QCOMPARE(a.prdId, 9);
        QCOMPARE(a.prdName, QStringLiteral("BALL BEARING 6205 ZZ"));
        QCOMPARE(a.qtyText, QStringLiteral("10"));
        QCOMPARE(a.rate, C("145.56"));
        QCOMPARE(a.orgRate, C("145.555"));
        QCOMPARE(a.amount, C("1455.60")); // the shown rate times the quantity, as stored
        QCOMPARE(a.packId, 3);            // WOODEN CASE
        QCOMPARE(a.unitId, 1);            // Nos
        QCOMPARE(a.noText, QStringLiteral("3"));
        QCOMPARE(a.srcSrNo, QStringLiteral("7"));
        QCOMPARE(a.srcLnkNew1Id, 0);

        // Names without a namesake keep the other company's text with id 0.
        const ChallanLine& b = c.lines[1];
        QCOMPARE(b.prdId, 14);
        QCOMPARE(b.packType, QStringLiteral("CRATE"));
        QCOMPARE(b.packId, 0);
        QCOMPARE(b.unitName, QStringLiteral("Dozen"));
        QCOMPARE(b.unitId, 0);
        QVERIFY(b.noText.isEmpty());
    }

    // Two products of the other company bear one name (its masters were
    // keyed twice): each copied line takes the namesake of its own product,
    // with its own quantity, rate, unit and packing, and is saved as a line
    // of its own.
    void productsOfOneNameInTheSourceKeepTheirLines() {
        db::Connection m;
        m.open(m_folder->file(QStringLiteral("M6.sdb")), Globals::dbKey());
        exec(m, "INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES "
                "(904, 6, 'X4', 'BALL BEARING 6205 ZZ'), (905, 6, 'X5', 'HEX NUT M12 GR 8 ')");
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        exec(y, "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id) VALUES "
                "(905, 'DC', 15, 6, 6, 164, '2026-04-20', 31)");
        exec(y, "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId) VALUES "
                "(910, 905, 1, 904, 2, 901, 150, 901), (911, 905, 2, 902, 5, 902, 3, 0), "
                "(912, 905, 3, 901, 10, 902, 100, 902), (913, 905, 4, 905, 7, 901, 4, 0)");
        const CopiedChallan c = CopyChallan(request(QStringLiteral("DC15")));
        QVERIFY2(c.status == CopiedChallan::Copied, qPrintable(c.message));
        QStringList copied;
        for (const ChallanLine& l : c.lines)
            copied << QStringLiteral("%1:%2 %3@%4 u%5 p%6")
                          .arg(l.srNo)
                          .arg(l.prdId)
                          .arg(l.qtyText, l.rate.toString(2))
                          .arg(l.unitId)
                          .arg(l.packId);
        QCOMPARE(copied,
                 QStringList({QStringLiteral("1:9 2@150.00 u1 p3"), QStringLiteral("2:14 5@3.00 u0 p0"),
                              QStringLiteral("3:9 10@100.00 u0 p0"), QStringLiteral("4:14 7@4.00 u1 p0")}));

        const ChallanSaveResult r = saveCopied(c, 6);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(Globals::cnYear
                     .scalar(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM "
                                            "(SELECT PrdId, Qty FROM SPDet WHERE SPId = ? ORDER BY SrNo)"),
                             {r.spId})
                     .toString(),
                 QStringLiteral("9:2.0 14:5.0 9:10.0 14:7.0"));
    }

    void stopsAtAProductTheCompanyLacks() {
        const CopiedChallan c = CopyChallan(request(QStringLiteral("DC13")));
        QCOMPARE(c.status, CopiedChallan::ProductMissing);
        QCOMPARE(c.missingProduct, QStringLiteral("TITANIUM SHAFT"));
        QCOMPARE(c.message,
                 QStringLiteral("Product not found in the master.\nFirst Import products then proceed."));
        QCOMPARE(c.tone, docservices::Tone::Error);
        QCOMPARE(c.lines.size(), 1); // the line before it stays copied
        QCOMPARE(c.lines[0].prdId, 14);

        // Once the product is there the same copy goes through.
        Globals::cnMaster.execute(QStringLiteral(
            "INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES (950, 1, 'TS', 'Titanium Shaft')"));
        const CopiedChallan again = CopyChallan(request(QStringLiteral("DC13")));
        QCOMPARE(again.status, CopiedChallan::Copied);
        QCOMPARE(again.lines.size(), 3);
        QCOMPARE(again.lines[1].prdId, 950);
    }

    // "DC1" + 3 and "DC" + 13 both read "DC13": the copy names both and
    // copies the one the user chose.
    void numberNamingTwoChallansIsChosen() {
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        exec(y, "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id, BillNo) VALUES "
                "(904, 'dc1', 3, 6, 6, 164, '2026-04-12', 31, 'EX/9')");
        exec(y, "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId) VALUES "
                "(906, 904, 1, 901, 4, 901, 10, 0)");
        CopyRequest r = request(QStringLiteral("DC13"));
        const CopiedChallan c = CopyChallan(r);
        QCOMPARE(c.status, CopiedChallan::Ambiguous);
        QCOMPARE(c.lines.size(), 0);
        QCOMPARE(c.matches.size(), 2);
        QCOMPARE(c.matches[0].spId, 902); // "DC" 13
        QCOMPARE(c.matches[0].no, 13);
        QCOMPARE(c.matches[1].spId, 904); // "dc1" 3
        QCOMPARE(c.matches[1].prefix, QStringLiteral("dc1"));
        QCOMPARE(c.matches[1].date, QDate(2026, 4, 12));
        r.srcSpId = 904;
        const CopiedChallan chosen = CopyChallan(r);
        QCOMPARE(chosen.status, CopiedChallan::Copied);
        QCOMPARE(chosen.srcSpId, 904);
        QCOMPARE(chosen.invNo, QStringLiteral("EX/9"));
        QCOMPARE(chosen.lines.size(), 1);
        // A choice the text does not name is not taken.
        r.srcSpId = 901;
        QCOMPARE(CopyChallan(r).status, CopiedChallan::Ambiguous);
    }

    void onlyChallansOfTheChosenYearAreFound_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("oldId");
        QTest::newRow("no such number") << "DC99" << kOther;
        QTest::newRow("a sales bill's number") << "DC14" << kOther;
        QTest::newRow("another year") << "DC12" << 2;
    }
    void onlyChallansOfTheChosenYearAreFound() {
        QFETCH(QString, typed);
        QFETCH(int, oldId);
        CopyRequest r = request(typed);
        r.srcOldId = oldId;
        const CopiedChallan c = CopyChallan(r);
        QVERIFY(c.status != CopiedChallan::Copied);
        QVERIFY(c.lines.isEmpty());
    }

    void notFoundSaysSo() {
        const CopiedChallan c = CopyChallan(request(QStringLiteral("DC99")));
        QCOMPARE(c.status, CopiedChallan::NotFound);
        QCOMPARE(c.message, QStringLiteral("DC No not found."));
        QCOMPARE(c.title, QStringLiteral("Validation Message"));
        QCOMPARE(c.tone, docservices::Tone::Information);
        QCOMPARE(c.srcSpId, 0);
    }

    void yearFileOutsideTheFolderIsRefused_data() {
        QTest::addColumn<QString>("dbName");
        QTest::newRow("parent folder") << "../Y6_2026.mdb";
        QTest::newRow("sub folder") << "sub/Y6_2026.mdb";
        QTest::newRow("back slashes") << "..\\Y6_2026.mdb";
        QTest::newRow("absolute") << "/tmp/Y6_2026.mdb";
    }
    void yearFileOutsideTheFolderIsRefused() {
        QFETCH(QString, dbName);
        Globals::cnSysDb.execute(QStringLiteral("UPDATE OldMst SET DbName = ? WHERE OldId = 6"), {dbName});
        const CopiedChallan c = CopyChallan(request(QStringLiteral("DC12")));
        QCOMPARE(c.status, CopiedChallan::Failed);
        QVERIFY2(c.message.contains(QLatin1String("refused")), qPrintable(c.message));
        QCOMPARE(c.tone, docservices::Tone::Error);
        QVERIFY(c.lines.isEmpty());
    }

    void captionNamesCompanyAndYear() {
        QCOMPARE(SourceCaption(Globals::cnSysDb, kOther, kOther),
                 QStringLiteral("TAPTI VALLEY FORGINGS PVT. LTD.\n (From 01/Apr/2026  To 31/Mar/2027)"));
    }

    // A copy saved as the current company's own challan: entered directly,
    // with its lines and their stock, and no trace of where it came from.
    void copySavesAsADirectChallan() {
        const CopiedChallan c = CopyChallan(request(QStringLiteral("DC12")));
        QCOMPARE(c.status, CopiedChallan::Copied);
        const ChallanSaveResult r = saveCopied(c, 5);
        const ChallanContext ctx = copyContext();
        QVERIFY2(r.ok, qPrintable(r.message));
        const std::optional<StoredChallan> s = LoadChallan(Globals::cnYear, Globals::cnMaster, ctx, r.spId);
        QVERIFY(s);
        QCOMPARE(s->doc.header.sttsId, QStringLiteral("1"));
        QCOMPARE(s->doc.lines.size(), 2);
        QCOMPARE(s->doc.lines[0].prdId, 9);
        QCOMPARE(s->doc.lines[0].srcSrNo, QStringLiteral("7"));
        QCOMPARE(
            Globals::cnYear.scalar(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {s->sf1Id})
                .toInt(),
            2);
    }

    // The typed text against challans of every prefix and number form: the
    // challans found, in their order, are those the folded text of prefix and
    // number names (checked here against that rule over the whole year). A
    // number stored as no whole number (a fraction, a text, beyond the
    // range) stops the search as it always did.
    void numberNamesTheChallansOfTheFoldedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint32>>("ids"); // named by the rule, in the order shown
        QTest::addColumn<bool>("stops");        // the search stops at their stored number instead
        using L = QList<qint32>;
        QTest::newRow("as stored, blanks before the prefix") << "DC12" << L{701, 703} << false;
        QTest::newRow("other case, blanks around") << "  dc12 " << L{701, 703} << false;
        QTest::newRow("a blank after the prefix") << "DC 12" << L{704} << false;
        QTest::newRow("number only: no prefix, empty or blank") << "12" << L{706, 707} << false;
        QTest::newRow("blanks alone for a prefix") << "7" << L{719} << false;
        QTest::newRow("longer number of the prefix") << "Dc120" << L{705} << false;
        QTest::newRow("prefix ending in a digit") << "Q/11" << L{718, 717} << false;
        QTest::newRow("leading zero read into the prefix") << "dc012" << L{713, 714} << false;
        QTest::newRow("number 0") << "DC0" << L{712} << false;
        QTest::newRow("minus sign: prefix or negative number") << "dc-5" << L{711, 710} << false;
        QTest::newRow("composed accent") << QStringLiteral("\u00c9/5") << L{708, 709} << false;
        QTest::newRow("decomposed accent") << QStringLiteral("e\u0301/5") << L{708, 709} << false;
        QTest::newRow("sharp s") << QStringLiteral("\u00df3") << L{722} << false;
        QTest::newRow("challan without a number") << "dc" << L{716} << false;
        QTest::newRow("largest number") << "DC9223372036854775807" << L{723} << false;
        QTest::newRow("smallest number") << "DC-9223372036854775808" << L{724} << false;
        QTest::newRow("a number beyond the range") << "DC9223372036854775808" << L{} << false;
        QTest::newRow("tab before a stored prefix is no blank") << "\tTB1" << L{} << false;
        QTest::newRow("the whole number only") << "DC12.5" << L{} << false;
        QTest::newRow("no such number") << "DC99" << L{} << false;
        QTest::newRow("text after the number") << "DC12X" << L{} << false;
        QTest::newRow("empty") << "  " << L{} << false;
        QTest::newRow("stored fraction") << "R12" << L{730} << true;
        QTest::newRow("stored text") << "T12" << L{731} << true;
        QTest::newRow("stored beyond the range") << "B9223372036854775807" << L{732} << true;
    }
    void numberNamesTheChallansOfTheFoldedText() {
        QFETCH(QString, typed);
        QFETCH(QList<qint32>, ids);
        QFETCH(bool, stops);
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        y.execute(QStringLiteral("DELETE FROM SP"));
        y.execute(
            QStringLiteral(
                "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id) VALUES "
                "(701, 'DC', 12, 6, 6, 164, '2026-04-01', 31), (703, ' dc', 12, 6, 6, 164, '2026-04-02', "
                "32), "
                "(704, 'DC ', 12, 6, 6, 164, '2026-04-03', 31), (705, 'dC', 120, 6, 6, 164, '2026-04-04', "
                "31), "
                "(706, NULL, 12, 6, 6, 164, '2026-04-05', 31), (707, '', 12, 6, 6, 164, '2026-04-05', 31), "
                "(708, ?, 5, 6, 6, 164, '2026-04-06', 31), (709, ?, 5, 6, 6, 164, '2026-04-06', 31), "
                "(710, 'DC-', 5, 6, 6, 164, '2026-04-07', 31), (711, 'DC', -5, 6, 6, 164, '2026-04-07', 31), "
                "(712, 'DC', 0, 6, 6, 164, '2026-04-08', 31), (713, 'DC0', 12, 6, 6, 164, '2026-04-08', 31), "
                "(714, 'DC01', 2, 6, 6, 164, '2026-04-08', 31), (716, 'DC', NULL, 6, 6, 164, '2026-04-09', "
                "31), "
                "(717, 'Q/1', 1, 6, 6, 164, '2026-04-10', 31), (718, 'q/', 11, 6, 6, 164, '2026-04-10', 31), "
                "(719, '  ', 7, 6, 6, 164, '2026-04-11', 31), (722, ?, 3, 6, 6, 164, '2026-04-12', 31), "
                "(723, 'DC', 9223372036854775807, 6, 6, 164, '2026-04-13', 31), "
                "(724, 'DC', -9223372036854775808, 6, 6, 164, '2026-04-13', 31), "
                "(725, ?, 1, 6, 6, 164, '2026-04-14', 31), "
                "(730, 'R', 12.5, 6, 6, 164, '2026-04-15', 31), (731, 'T', '12x', 6, 6, 164, '2026-04-15', "
                "31), "
                "(732, 'B', 1e30, 6, 6, 164, '2026-04-15', 31), "
                // Not named by any text: another kind, company or year.
                "(740, 'DC', 12, 6, 6, 165, '2026-04-16', 31), (741, 'DC', 12, 1, 6, 164, '2026-04-16', 31), "
                "(742, 'DC', 12, 6, 2, 164, '2026-04-16', 31)"),
            {QStringLiteral("\u00c9/"), QStringLiteral("E\u0301/"), QStringLiteral("\u00df"),
             QStringLiteral("\tTB")});
        QCOMPARE(byTheFoldedText(y, 6, 6, typed), ids);

        db::Connection source;
        source.openReadOnly(y.path(), Globals::dbKey());
        db::Connection m;
        m.open(m_folder->file(QStringLiteral("M6.sdb")), Globals::dbKey());
        QList<qint32> found;
        try {
            const QList<ChallanMatch> matches = MatchChallans(source, &m, 6, 6, typed);
            QVERIFY2(!stops, "a stored number that is no whole number was taken");
            for (const ChallanMatch& c : matches) {
                found << c.spId;
                if (c.spId != 703) continue;
                // What the list of challans shows of it.
                QCOMPARE(c.prefix, QStringLiteral(" dc"));
                QCOMPARE(c.no, qint64(12));
                QCOMPARE(c.date, QDate(2026, 4, 2));
                QCOMPARE(c.party,
                         m.scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = 32")).toString());
            }
        } catch (const db::DbError& e) {
            QVERIFY2(stops, qPrintable(e.description()));
        }
        QCOMPARE(found, stops ? QList<qint32>() : ids);
    }

    // However many challans the other year holds, a number is looked up in
    // a few steps of the engine, through the index of folded prefixes or,
    // in a file of an earlier release, the index of numbers: a limit that
    // stops the rule's comparison over every challan lets it through.
    void numberLookedUpThroughAnIndex_data() {
        QTest::addColumn<QString>("indexes"); // run on the year file first
        QTest::newRow("indexes as the program makes them") << QString();
        QTest::newRow("prefix index of an earlier release")
            << QStringLiteral("DROP INDEX SP_Prefix; CREATE INDEX SP_Prefix ON SP (NewId, OldId, DocId, "
                              "upper(trim(ifnull(DocPref, ''))), DocNo);");
        QTest::newRow("no prefix index") << QStringLiteral("DROP INDEX SP_Prefix;");
    }
    void numberLookedUpThroughAnIndex() {
        QFETCH(QString, indexes);
        constexpr qint64 kSteps = 5000;
        {
            db::Connection y;
            y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
            y.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id) "
                "SELECT 5000 + i, CASE i % 3 WHEN 0 THEN 'DC' WHEN 1 THEN 'dc/' ELSE 'X' END, i, 6, 6, 164, "
                "'2026-05-01', 31 FROM n"));
            if (!indexes.isEmpty()) y.executeScript(indexes);
        }
        db::Connection source;
        source.openReadOnly(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        source.limitSteps(kSteps);
        // The limit is one the comparison over every challan does not keep.
        QVERIFY_THROWS_EXCEPTION(db::DbError, byTheFoldedText(source, 6, 6, QStringLiteral("DC12")));
        auto found = [&source](const QString& typed) {
            QList<qint32> ids;
            try {
                for (const ChallanMatch& m : MatchChallans(source, nullptr, 6, 6, typed))
                    ids << m.spId;
            } catch (const db::DbError& e) {
                qWarning("%s", qPrintable(e.description()));
                ids << -1; // stopped by the limit
            }
            return ids;
        };
        QCOMPARE(found(QStringLiteral(" dc/2998 ")), QList<qint32>{7998});
        QCOMPARE(found(QStringLiteral("DC12")), (QList<qint32>{901, 5012}));
    }

    // One copy opens the other company's files once: the choice among the
    // challans a number names is read through the files opened for the
    // number, also when the year file is gone from the folder meanwhile.
    void choiceReadsTheFilesOpenedForTheNumber() {
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        exec(y, "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id, BillNo) VALUES "
                "(904, 'dc1', 3, 6, 6, 164, '2026-04-12', 31, 'EX/9')");
        exec(y, "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId) VALUES "
                "(906, 904, 1, 901, 4, 901, 10, 0)");
        y.close();
        ChallanSource source;
        CopyRequest r = request(QStringLiteral("DC13"));
        QCOMPARE(CopyChallan(source, r).status, CopiedChallan::Ambiguous);
        QVERIFY(source.isOpen());
        QVERIFY(QFile::remove(m_folder->file(QStringLiteral("Y6_2026.mdb"))));
        r.srcSpId = 904;
        const CopiedChallan chosen = CopyChallan(source, r);
        QVERIFY2(chosen.status == CopiedChallan::Copied, qPrintable(chosen.message));
        QCOMPARE(chosen.invNo, QStringLiteral("EX/9"));
        // Another year is another source: its files are opened for it.
        r.srcOldId = 2;
        const CopiedChallan other = CopyChallan(source, r);
        QCOMPARE(other.status, CopiedChallan::Failed);
        QVERIFY2(other.message.contains(QLatin1String("no such financial year")), qPrintable(other.message));
    }

    // A year or file of the other company that cannot be read: what to do,
    // in the window's words; a file kept busy by another user's work in the
    // box every window gives a busy file.
    void unreadableSourceSaysWhatToDo_data() {
        QTest::addColumn<QString>("file"); // of the program folder
        QTest::addColumn<QString>("how");  // "no year", "removed" or "held"
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tone");
        const QStringList busy{QStringLiteral("stayed busy"), QStringLiteral("try again")};
        const QString busyTitle = QStringLiteral("Information message");
        const int info = int(docservices::Tone::Information), error = int(docservices::Tone::Error);
        QTest::newRow("no such year")
            << QString() << QStringLiteral("no year")
            << QStringList{QStringLiteral("The chosen company has no such financial year"),
                           QStringLiteral("Choose one of its years with \"Select Company ...\".")}
            << QStringLiteral("Validation Message") << error;
        QTest::newRow("year file missing")
            << QStringLiteral("Y6_2026.mdb") << QStringLiteral("removed")
            << QStringList{QStringLiteral("The chosen company has no year file Y6_2026.mdb"),
                           QStringLiteral("Choose a year of the company that has its file with \"Select "
                                          "Company ...\", or ask whoever looks after the program folder to "
                                          "put the file back.")}
            << QStringLiteral("Validation Message") << error;
        QTest::newRow("year file held")
            << QStringLiteral("Y6_2026.mdb") << QStringLiteral("held") << busy << busyTitle << info;
        QTest::newRow("masters file held")
            << QStringLiteral("M6.sdb") << QStringLiteral("held") << busy << busyTitle << info;
        QTest::newRow("company list held")
            << QStringLiteral("VLSYSDB.MDB") << QStringLiteral("held") << busy << busyTitle << info;
    }
    void unreadableSourceSaysWhatToDo() {
        QFETCH(QString, file);
        QFETCH(QString, how);
        QFETCH(QStringList, said);
        QFETCH(QString, title);
        QFETCH(int, tone);
        std::optional<testsupport::HeldFile> held;
        const int wait = db::busyTimeoutMs();
        const auto restore = qScopeGuard([wait] { testsupport::dbSwitches().setBusyTimeoutMs(wait); });
        if (how == QLatin1String("no year"))
            Globals::cnSysDb.execute(QStringLiteral("DELETE FROM OldMst WHERE OldId = 6"));
        else if (how == QLatin1String("removed"))
            QVERIFY(QFile::remove(m_folder->file(file)));
        else {
            testsupport::dbSwitches().setBusyTimeoutMs(300);
            held.emplace(m_folder->file(file), Globals::dbKey());
        }
        const CopiedChallan c = CopyChallan(request(QStringLiteral("DC12")));
        QCOMPARE(c.status, CopiedChallan::Failed);
        for (const QString& part : said)
            QVERIFY2(c.message.contains(part), qPrintable(c.message));
        QCOMPARE(c.title, title);
        QCOMPARE(int(c.tone), tone);
        QVERIFY(c.lines.isEmpty());
    }

private:
    static ChallanContext copyContext() { return {1, 2, 1, 0, QString(), QStringLiteral("1")}; }

    // The copied lines saved as challan DC/`docNo` of the current company.
    static ChallanSaveResult saveCopied(const CopiedChallan& c, qint64 docNo) {
        ChallanSaveRequest req;
        req.doc.header.docPref = QStringLiteral("DC/");
        req.doc.header.docNo = docNo;
        req.doc.header.docDate = QDate(2026, 5, 4);
        req.doc.header.actId = 32;
        req.doc.header.custId = 32;
        req.doc.lines = c.lines;
        return SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, copyContext(), req);
    }

    CopyRequest request(const QString& dcNo) const {
        CopyRequest r;
        r.folder = Paths::programFolder();
        r.srcNewId = kOther;
        r.srcOldId = kOther;
        r.key = Globals::dbKey();
        r.cnMaster = &Globals::cnMaster;
        r.newId = 1;
        r.dcNo = dcNo;
        return r;
    }

    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

QTEST_MAIN(TestChallanCopy)
#include "tst_challancopy.moc"
