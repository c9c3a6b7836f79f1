// A challan of the sample folder's second company copied into the first:
// found by prefix and number in any case, its products, packing kinds and
// units matched by name, stopped at a product the first company lacks, and
// a year file name that leaves the program folder refused.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "MidSave.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/YearFiles.h"
#include "sales/ChallanCopy.h"
#include "sales/ChallanStore.h"

#include <QTest>

using namespace sales;

namespace {

constexpr int kOther = 6; // TAPTI VALLEY FORGINGS, year 6 (2026-27)

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

void exec(db::Connection& cn, const char* sql) {
    cn.execute(QString::fromLatin1(sql));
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
