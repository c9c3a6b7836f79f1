// The import of another company's masters, products and delivery challans,
// from a second program folder built by mkdata (company 2, years 3 and 4)
// into the sample company 1, year 2 (2026-27).

#include "DbSwitches.h"
#include "Fixture.h"
#include "HeldFile.h"
#include "Keys.h"
#include "MidSave.h"
#include "MkData.h"
#include "Modal.h"
#include "Planted.h"
#include "Prompts.h"

#include "company/CompanyTreeView.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/ClerkText.h"
#include "platform/db/OpenForReading.h"
#include "platform/ui/AccessKeys.h"
#include "utilities/Import.h"
#include "utilities/frmImport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>
#include <optional>

#include <sqlcipher/sqlite3.h>

using namespace utilities;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

// These ids are what fillSource writes into the source folder's system tables and what run()
// passes to ImportSource::open. They differ from the destination's on purpose: source rows carry
// NewId 2 and OldId 3, the current company is 1 and 2, so a row copied without its company and
// year replaced fails checks such as the "1/2" on the new account group.
constexpr int kSrcCompany = 2;
constexpr int kSrcYear = 3;     // 2026-27, the current year's period
constexpr int kOddYear = 4;     // same first day, another last day
constexpr int kDestCompany = 1; // the sample company
constexpr int kDestYear = 2;

// Takes the SQL as a plain literal so that the long INSERTs below stay readable. It returns
// nothing, and a statement the database rejects surfaces as a db::DbError from execute, so a
// broken fixture stops the test instead of leaving a half-filled source.
void exec(db::Connection& cn, const char* sql, const QVariantList& params = {}) {
    cn.execute(QString::fromUtf8(sql), params);
}

// A second program folder: the sample folder plus company 2 with masters that
// partly repeat the sample's names, and challans in its year 3.
void fillSource(const QString& folder) {
    // The sample comes first because it brings the system database that company 2 is then entered
    // in. The folder therefore holds company 1 as well, and the tests have to name company 2 when
    // they open it.
    mkdata::buildSample(folder);
    const QList<datafiles::Year> years{
        {kSrcYear, QDate(2026, 4, 1), QDate(2027, 3, 31), QStringLiteral("Y2_2026.mdb")},
        {kOddYear, QDate(2026, 4, 1), QDate(2027, 3, 30), QStringLiteral("Y2_odd.mdb")}};
    // Creates the masters file and both year files that are opened further down as M2.sdb and
    // Y2_2026.mdb. The year names in the list above must stay equal to those literals and to
    // DbName in OldMst, since the import finds a year's file by that column.
    datafiles::createCompanyFiles(folder, kSrcCompany, years);
    // The key comes from this folder's own configured password, while the tests later open the
    // same files with Globals::dbKey(), the key of the destination. The two folders must therefore
    // share one password; a source under another password is a case of its own in
    // refusalsSayWhatToDo.
    const db::Key key = db::Key::fromPassword(Paths::configuredPassword(folder));
    db::Connection sys, m, y;
    sys.open(Paths::inFolder(folder, QStringLiteral("VLSYSDB.MDB")), key);
    exec(sys, "INSERT INTO NewMst (NewId, NewName) VALUES (2, 'GIRNAR EXPORTS')");
    // One row for each year, with its dates as ISO text. The second year ends on 30 March instead
    // of 31 March 2027, which is the whole difference yearOfAnotherPeriodCopiesNoChallan depends
    // on.
    for (const datafiles::Year& yr : years)
        sys.execute(QStringLiteral(
                        "INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES (?, 2, ?, ?, ?)"),
                    {yr.oldId, yr.from.toString(Qt::ISODate), yr.to.toString(Qt::ISODate), yr.dbName});

    m.open(Paths::inFolder(folder, QStringLiteral("M2.sdb")), key);
    // The first name is a country the sample has, written in small letters with blanks around it,
    // so it matches only if names are trimmed and folded. NEPAL is new, which makes the log say
    // "Countries Merged : 1".
    exec(m, "INSERT INTO CountryMst VALUES (1, 'IN', ' india '), (2, 'NP', 'NEPAL')");
    // BAGMATI points to country 2 and must end up with the key NEPAL gets in the current company.
    // Maharashtra is present already. NOWHERE points to country 99, which no row has, so it is
    // merged with country 0. That gives two new states.
    exec(m, "INSERT INTO StateMst VALUES (1, 'BA', 'BAGMATI', 2), (2, 'MH', 'Maharashtra', 1), "
            "(3, 'XX', 'NOWHERE', 99)");
    exec(m, "INSERT INTO CityMst VALUES (1, 'KTM', 'KATHMANDU', 1)");
    // The keys start at 31 because account groups and accounts up to 30 are fixed entries that the
    // import does not read. Of these two, only EXPORT PARTIES is new; the other repeats a sample
    // group in small letters with a blank at the end.
    exec(m, "INSERT INTO ActGrpMst VALUES (31, 2, 3, 'EXPORT PARTIES', 'PRTY', 'EXP'), "
            "(32, 2, 3, 'sundry creditors - job work ', 'PRTY', 'X')");
    // Account 31 is new. Account 32 repeats a sample account under another code, to show that an
    // account already present keeps its own code. Account 33 has the name of 31 once trimmed and
    // folded, so only HT01 is added and HT02 is dropped.
    exec(m, "INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActType, ActGrpId, ActUsrCode1, ActUsrCode2, "
            "MStts) "
            "VALUES (31, 2, 3, 'HIMALAYAN TRADERS', 'PRTY', 31, 'HT01', 0, 0), "
            "(32, 2, 3, ' deccan steel traders', 'PRTY', 4, 'ZZ', 0, 0), "
            "(33, 2, 3, 'Himalayan Traders ', 'PRTY', 31, 'HT02', 0, 0)");
    exec(m, "INSERT INTO TermMst VALUES (1, 'PAYMENT'), (2, 'PORT OF LOADING')");
    // BUNDLES is new and NUMBERS is in the sample. Product 2 below refers to unit 99, which exists
    // nowhere: a product then falls back to unit 1, whereas a challan line with an unknown unit
    // gets 0.
    exec(m, "INSERT INTO UnitMst (UnitId, UnitName, UnitSName) VALUES (1, 'NUMBERS', 'Nos'), (2, 'BUNDLES', "
            "'Bdl')");
    exec(m, "INSERT INTO PrdFld VALUES (1, 2, 'COLOUR', 'C')");
    exec(m, "INSERT INTO PrdGrpMn VALUES (1, 2, 'EXPORT GOODS', 'EXG', '')");
    // PUMPS is new and hangs under the new main group EXPORT GOODS. " Steel " matches the sample's
    // STEEL, so the products of source group 2 must go to the sample's group and no second one may
    // be made.
    exec(m, "INSERT INTO PrdGrpMst VALUES (1, 2, 'PUMPS', 1, 'PMP', ''), (2, 2, ' Steel ', 1, 'ST', '')");
    exec(m, "INSERT INTO PrdMst1 VALUES (1, 2, 'STAINLESS')");
    // Products 1, 2 and 4 are new, product 3 repeats the sample's product 1 in small letters.
    // Product 2 has an unknown unit, a Null minimum level and no part, and product 4 is a new
    // product in a group that exists already, which leads to a shorter run of the stages bar.
    exec(m, "INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdCode, Prdtype, PrdGrpId, PrdUnit1Id, PrdMinLevel, "
            "PrdId1) "
            "VALUES (1, 2, 'PUMP MODEL A', 'PA', '3', 1, 2, 5, 1), "
            "(2, 2, 'PUMP MODEL B', 'PB', '3', 1, 99, NULL, 0), "
            "(3, 2, 'en8 bright bar 32 mm dia ', 'X', '3', 2, 1, 0, 0), "
            "(4, 2, 'STEEL STRIP', 'SS', '3', 2, 1, 0, 0)");
    // The second source names supplier 77, which no account has, and is kept with supplier 0. The
    // third belongs to product 3, which is already in the current company, so it must not come
    // over: details travel only with a product that is added.
    exec(m,
         "INSERT INTO PrdSource VALUES (1, '2026-04-01', 1, 31, 'HT-PA'), (2, '2026-04-02', 1, 77, 'NONE'), "
         "(3, '2026-04-03', 3, 31, 'SKIPPED')");
    exec(m, "INSERT INTO PrtyWRate (PrtyWRateId, NewId, PrdId, RateType, ActId, RateDate, PurRate, SalRate) "
            "VALUES (1, 2, 1, '2', 31, '2026-04-01', 120.5, 150)");
    exec(m, "INSERT INTO PrdDetFld VALUES (1, 1, 1, 'BLUE')");
    // The first location has a city, a state and a country to translate; the second has 0 in all
    // three and must keep 0 instead of being given some default place.
    exec(m, "INSERT INTO LocMst (LocId, NewId, LocCode, LocName, LocCityId, LocStateId, LocCountryId) "
            "VALUES (1, 2, 'KTM', 'KATHMANDU DEPOT', 1, 1, 2), (2, 2, 'XX', 'SECOND DEPOT', 0, 0, 0)");
    // The two stores differ in case and in location only. Stores are matched by name alone, so one
    // of them is added.
    exec(m, "INSERT INTO StoreMst VALUES (1, 2, 'S1', 'EXPORT STORES', '', 1), (2, 2, 'S2', 'export stores', "
            "'', 2)");
    exec(m, "INSERT INTO GdnMst VALUES (1, 2, 'G1', 'PORT GODOWN', '', 1)");
    exec(m, "INSERT INTO CngeeCat VALUES (1, 'EXPORTER'), (2, 'OEM')");
    exec(m, "INSERT INTO NatRmvMst VALUES (1, 'STOCK TRANSFER'), (2, 'EXPORT UNDER LUT')");
    exec(m, "INSERT INTO PackMst VALUES (1, 'LOOSE'), (2, 'CRATE')");
    // Both fields bear the same name in different case, so one is added, under the current company
    // in SpFldNewId. The spelling of the first row is the one that arrives, which
    // mergesOnlyTheChosenCompany looks up exactly.
    exec(m, "INSERT INTO SpFldMst VALUES (1, 2, '1', 164, 'Container No.', '1'), (2, 2, '2', 1, 'CONTAINER "
            "NO.', '0')");

    // Three documents follow. Row 10 is the challan that gets copied, and its second account 77,
    // godown 7 and salesman 5 have no counterpart to translate to. Row 11 equals the DC/7 that
    // openDestination puts into the current year. Row 12 has kind 165 instead of 164 and must be
    // passed over.
    y.open(Paths::inFolder(folder, QStringLiteral("Y2_2026.mdb")), key);
    // Challan DC/1: party HIMALAYAN TRADERS, lines stored out of number order.
    exec(y, "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id, Act2Id, CatId, "
            "NatRmvId, "
            "SManId, GdnId, SttsId, VehNo, DocRmk, DiscVal) VALUES "
            "(10, 'DC/', 1, 2, 3, 164, '2026-05-02', 31, 77, 1, 2, 5, 7, '2', 'MH15 AB 1234', NULL, 12.5), "
            "(11, ' dc/ ', 7, 2, 3, 164, '2026-05-03', 31, 0, 0, 0, 0, 0, '1', '', '', 0), "
            "(12, 'SB/', 1, 2, 3, 165, '2026-05-03', 31, 0, 0, 0, 0, 0, '1', '', '', 0)");
    exec(y, "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId, PrdExt3) VALUES "
            "(20, 10, 5, 1, 4, 2, 100, 2, 'first'), (21, 10, 9, 3, 2.5, 1, 80, 1, NULL), "
            "(22, 10, 2, 2, 1, 55, 10, 9, 'third')");
}

// The source folder is built once; each test works on its own copy.
QString builtSource() {
    // A static pointer, so the folder is filled at the first call and lives until the program
    // ends, when QTemporaryDir removes it. Callers must treat it as read-only: a change made here
    // would reach the tests that run afterwards, which is why init() copies the files out.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        fillSource(dir->path());
    }
    return dir->path();
}

// Used for keys as well as for counts. QVariant::toInt turns a Null or a text that is no number
// into 0, so a check that expects 0 cannot tell an absent value from a stored 0; where that
// matters a second check goes with it.
int count(db::Connection& cn, const QString& sql, const QVariantList& params = {}) {
    return cn.scalar(sql, params).toInt();
}
// Keeps the value as the database gave it, for comparisons as text or as a real number, where
// toInt would drop something: "2/%1/120.5/1" could not be checked through count().
QVariant one(db::Connection& cn, const QString& sql, const QVariantList& params = {}) {
    return cn.scalar(sql, params);
}

// Opened without QIODevice::Text, so the line ends arrive as the two bytes written. One closing
// line end is cut off first, otherwise split would add an empty last entry. "a\r\nb\r\n" gives two
// entries, while a log that ends in an empty line keeps that as its last one.
QStringList logLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Only the pair of carriage return and line feed separates lines, so the bare line feed inside
    // the "Merged From" line stays within its entry. logHeaderAndNothingTicked compares that line
    // with the line feed in it.
    QString text = QString::fromLocal8Bit(f.readAll());
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Row counts of every table the import writes, to show that nothing moved.
QList<int> footprint() {
    // A list of numbers in a fixed order: 22 counts of master tables, then 5 of the year file. Two
    // footprints can be compared whole. It shows added or lost rows but not changed values;
    // yearRows() is there for those.
    QList<int> n;
    for (const char* t :
         {"CountryMst", "StateMst",  "CityMst",  "ActGrpMst", "ActMst",    "TermMst",   "UnitMst",   "PrdFld",
          "PrdGrpMn",   "PrdGrpMst", "PrdMst1",  "PrdMst",    "PrdSource", "PrtyWRate", "PrdDetFld", "LocMst",
          "StoreMst",   "GdnMst",    "CngeeCat", "NatRmvMst", "PackMst",   "SpFldMst"})
        n << count(cnMaster, QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(t));
    // The year's five tables must stay last, because targetChangedWhileOpenStopsTheImport compares
    // just the last five entries after masters have already been merged.
    for (const char* t : {"SP", "SPDet", "SF1", "SF2", "MdlsDefM"})
        n << count(cnYear, QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(t));
    return n;
}

// One call of the progress callback, kept so that a test can replay the bars after the run. The
// order in the list is the order of the calls, and n has a meaning only together with op, for
// instance a position for Value and a length for Maximum.
struct Event {
    ImportBar bar;
    ImportBarOp op;
    int n;
};

// Every row of the tables the challan copy writes, in key order, as text.
QStringList yearRows() {
    // Unlike footprint() this holds keys, links and values, so equal lists mean that the copy gave
    // out the same keys and tied the same rows together. The table name starts each row, so equal
    // cells in two tables cannot be taken for each other.
    QStringList rows;
    for (const char* t : {"SP", "SPDet", "SF1", "SF2", "MdlsDefM"}) {
        const QString table = QString::fromLatin1(t);
        for (db::Recordset rs = cnYear.query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
             !rs.eof(); rs.next()) {
            // Null is written as a word of its own, since toString() would make it the same as an
            // empty text and a copy that changed one into the other would go unnoticed.
            QStringList cells{table};
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells << (rs.value(i).isNull() ? QStringLiteral("<null>") : rs.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Source challans around the boundaries of small passes, after DC/1 (three
// lines), " dc/ " 7 (the current year's DC/7) and a sales bill: DC/2 of one
// line; one without a number; another sales bill between them; " dc/ " 2
// again; DC/3 without lines; DC/4 of five lines, more than a small pass
// holds; DC/5 with a product the source lacks; DCX/1 with its lines stored
// out of key order. Five are copied.
const char* const kChallansAroundPasses[] = {
    "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id) VALUES "
    "(13, 'DC/', 2, 2, 3, 164, '2026-05-04', 31), (14, 'DC/', NULL, 2, 3, 164, '2026-05-04', 31), "
    "(15, 'SB/', 2, 2, 3, 165, '2026-05-04', 31), (16, ' dc/ ', 2, 2, 3, 164, '2026-05-05', 31), "
    "(17, 'DC/', 3, 2, 3, 164, '2026-05-05', 31), (18, 'DC/', 4, 2, 3, 164, '2026-05-06', 31), "
    "(19, 'DC/', 5, 2, 3, 164, '2026-05-06', 31), (20, 'DCX/', 1, 2, 3, 164, '2026-05-07', 0)",
    "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId) VALUES "
    "(40, 13, 1, 4, 2, 1, 50, 1), (41, 14, 1, 1, 1, 1, 5, 1), (42, 14, 2, 1, 1, 1, 5, 1), "
    "(43, 15, 1, 1, 9, 1, 9, 1), (44, 16, 1, 1, 3, 1, 7, 1), (45, 18, 1, 1, 1, 2, 10, 1), "
    "(46, 18, 2, 3, 2, 1, 11, 2), (47, 18, 3, 4, 3, 1, 12, 1), (48, 18, 4, 1, 4, 2, 13, 2), "
    "(49, 18, 5, 2, 5, 1, 14, 1), (50, 19, 1, 1, 1, 1, 1, 1), (51, 19, 2, 77, 1, 1, 1, 1), "
    "(53, 20, 1, 4, 6, 1, 20, 1), (52, 20, 2, 3, 7, 1, 21, 2)"};

// `n` source rows of a master from key `first` on, as recursive SQL adds them.
QString bulkRows(const char* insert, int first, int n) {
    // Gives only the beginning of a statement; the caller adds the SELECT that reads n from r.
    // With first 100 and n 3 the recursion starts at 100 and goes on while n is below 102, so it
    // yields 100, 101 and 102. The starting row is always produced, so n has to be at least 1.
    return QStringLiteral("INSERT INTO %1 WITH RECURSIVE r(n) AS (SELECT %2 UNION ALL SELECT n + 1 FROM r "
                          "WHERE n < %3) ")
        .arg(QString::fromLatin1(insert))
        .arg(first)
        .arg(first + n - 1);
}

// Counts the events of one type a widget gets.
class EventCount : public QObject {
public:
    // The type is fixed at construction, and one object serves one question. It has no effect
    // until installEventFilter puts it on a widget, so a test can choose the moment from which
    // events count.
    explicit EventCount(QEvent::Type type) : m_type(type) {}
    int count = 0;

protected:
    // Returning false lets the event go on to the widget, so counting does not change what is
    // shown. A paint event swallowed here would leave the window undrawn and falsify what the test
    // measures.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == m_type) ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

// The tests share one course: init() opens a fresh sample company and copies the source folder, a
// test changes one or both, run() performs the import, and the checks read the current company
// through the global connections cnMaster and cnYear and the log through logLines(). The tests of
// the window put frmImport in the place of run(). Since the connections are global, there can be
// only one destination at a time.
class TestImport : public QObject {
    Q_OBJECT

private:
    // Owns the folder whose company is open in cnMaster and cnYear. It has to outlive every use of
    // those two in a test, and cleanup() drops it before the source folder.
    std::unique_ptr<testsupport::ProgramFolder> m_dest;
    std::unique_ptr<QTemporaryDir> m_srcDir;
    QString m_src;
    int m_passRows = kChallanPassRows; // the source rows a pass of the challan copy reads

    // Lies in the destination folder and is the same file for each run of a test, so a second run
    // replaces the first one's lines. A test that needs both logs must read the first before
    // running again.
    QString logPath() const { return m_dest->path() + QStringLiteral("/KImport.log"); }
    // Opens a file of this test's own copy for writing, as a fixture may and the import may not.
    // The callers that change a file keep the connection in an inner block, so that it is gone
    // before the run opens the same file.
    db::Connection srcFile(const QString& name) {
        db::Connection cn;
        cn.open(Paths::inFolder(m_src, name), Globals::dbKey());
        return cn;
    }
    // Opens the source anew for each call and lets it go on return, so that two runs in a row
    // share no open source. Failures come back in two ways: a refusal while the source is opened
    // is thrown as db::DbError, one during the run is returned in the outcome. Tests that may meet
    // either use refusalOfRun() or a try block.
    ImportOutcome run(bool masters, bool transactions, int oldId = kSrcYear, QList<Event>* events = nullptr,
                      const QString& folder = {}) {
        ImportSource source;
        // Without a folder the source is company 2 of the copied folder. With one, the company is
        // the sample company, since the only such caller imports the current company into itself.
        source.open(folder.isEmpty() ? m_src : folder, folder.isEmpty() ? kSrcCompany : kDestCompany, oldId,
                    Globals::dbKey());
        ImportProgress progress;
        // The callback is set only when a test asks for events; otherwise an empty one is passed,
        // which RunImport has to accept. The lambda keeps the caller's pointer, and the list
        // outlives the run because the call ends before the test reads it.
        if (events) progress = [events](ImportBar b, ImportBarOp op, int n) { events->append({b, op, n}); };
        return RunImport(source, ImportTarget::current(), masters, transactions, logPath(), progress,
                         m_passRows);
    }

    // A fresh copy of the sample company to import into.
    void openDestination() {
        // The old folder is let go before the new one is made. With the assignment alone the new
        // ProgramFolder would be built while the old one still lived, and both would deal with the
        // same global connections.
        m_dest.reset();
        m_dest = std::make_unique<testsupport::ProgramFolder>();
        m_dest->openCompany(kDestCompany, kDestYear);
        // These three values come from the session and not from the source, and the copied challan
        // must carry them: the user id in UserId, the status in SttsId, where the source has '2',
        // and the file name in EngnDat of the link row. copiesChallansWithStockRows expects
        // exactly these.
        Globals::intUserId = 1;
        Globals::strSttsId = QStringLiteral("1");
        Globals::strEngnDat = QStringLiteral("FY042003.MDB");
        // A challan of the current year that a source challan repeats.
        exec(cnYear, "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate) "
                     "VALUES (900, 'DC/', 7, 1, 2, 164, '2026-05-01')");
    }
    // Runs the statements one by one in the order given, so heads can be inserted before their
    // lines. The connection ends with the function, and a test may call run() right afterwards.
    void addSource(const QString& file, const QStringList& sql) {
        db::Connection cn = srcFile(file);
        for (const QString& s : sql)
            cn.execute(s);
    }
    void addChallansAroundPasses() {
        QStringList sql;
        for (const char* s : kChallansAroundPasses)
            sql << QString::fromLatin1(s);
        addSource(QStringLiteral("Y2_2026.mdb"), sql);
    }
    // `n` more terms and products in the source masters.
    void addBulkMasters(int n) {
        // The keys start at 100, above those of the fixture, and each name carries its key, so all
        // n rows are new to both companies. The products all use source group 1 and unit 1: only
        // the first product of that group can cause a new group.
        addSource(
            QStringLiteral("M2.sdb"),
            {bulkRows("TermMst (TermId, TermName)", 100, n) +
                 QStringLiteral("SELECT n, 'BULK TERM ' || n FROM r"),
             bulkRows("PrdMst (PrdId, NewId, PrdName, PrdCode, Prdtype, PrdGrpId, PrdUnit1Id)", 100, n) +
                 QStringLiteral("SELECT n, 2, 'BULK ITEM ' || n, 'B' || n, '3', 1, 1 FROM r")});
    }

private Q_SLOTS:
    void init() {
        // A test may have set another pass size, and one test object serves all tests, so the
        // usual size is put back here and not left to the test that changed it.
        m_passRows = kChallanPassRows;
        openDestination();
        m_srcDir = std::make_unique<QTemporaryDir>();
        m_src = m_srcDir->path();
        // Copies the files at the top of the built folder only. Each data row gets its own copy,
        // so a row may damage, lock or delete files without any effect on the next. If a copy
        // fails, Qt Test does not go on to the test function.
        for (const QString& f : QDir(builtSource()).entryList(QDir::Files))
            QVERIFY(QFile::copy(builtSource() + QLatin1Char('/') + f, m_src + QLatin1Char('/') + f));
    }
    // Qt Test calls this after a failed test too, so the folders and the open company are let go
    // even when a check returned early.
    void cleanup() {
        m_dest.reset();
        m_srcDir.reset();
    }

    void mergesByNameAndTranslatesParents() {
        // New accounts are expected to take the next key after the highest one. With this maximum
        // known, the new account, its product source and its rate can all be checked against the
        // same number.
        const int actsBefore = count(cnMaster, QStringLiteral("SELECT max(ActId) FROM ActMst"));
        QList<Event> events;
        const ImportOutcome out = run(true, false, kSrcYear, &events);
        QVERIFY2(out.ok, qPrintable(out.error));

        // Names present in any case or with blanks are skipped; new ones come with their parents by name.
        QCOMPARE(count(cnMaster,
                       QStringLiteral("SELECT count(*) FROM CountryMst WHERE fold(CountryName) = 'india'")),
                 1);
        // The key is looked up and not assumed, as the current company gives out its own. The
        // check that it is above 1 also catches an absent row, which count() would give as 0.
        const int nepal =
            count(cnMaster, QStringLiteral("SELECT CountryId FROM CountryMst WHERE CountryName = 'NEPAL'"));
        QVERIFY(nepal > 1);
        // In the source this state refers to country 2. The comparison is with the key of NEPAL
        // found just before, which shows that the parent was translated by its name and not copied
        // as a number.
        QCOMPARE(
            count(cnMaster, QStringLiteral("SELECT CountryId FROM StateMst WHERE StateName = 'BAGMATI'")),
            nepal);
        // An unknown parent becomes 0 and the state is still added. An absent state would read as
        // 0 here too; the line "States Merged : 2" checked further down rules that out.
        QCOMPARE(one(cnMaster, QStringLiteral("SELECT CountryId FROM StateMst WHERE StateName = 'NOWHERE'"))
                     .toInt(),
                 0);
        QCOMPARE(count(cnMaster,
                       QStringLiteral("SELECT count(*) FROM StateMst WHERE fold(StateName) = 'maharashtra'")),
                 1);

        const int grp = count(
            cnMaster, QStringLiteral("SELECT ActGrpId FROM ActGrpMst WHERE ActGrpName = 'EXPORT PARTIES'"));
        // A new group must stay clear of the keys up to 30, which are fixed entries. The
        // comparison after it shows company and year replaced: the source row says 2 and 3, the
        // new one 1 and 2.
        QVERIFY(grp >= 31);
        QCOMPARE(one(cnMaster,
                     QStringLiteral("SELECT NewId || '/' || OldId FROM ActGrpMst WHERE ActGrpId = ?"), {grp})
                     .toString(),
                 QStringLiteral("1/2"));
        // Compares as the import does, trimmed and folded, so a second account that slipped in
        // under "Himalayan Traders " would be found. Reading on to the end of the recordset proves
        // there is just one.
        db::Recordset act =
            cnMaster.query(QStringLiteral("SELECT ActId, ActGrpId, ActUsrCode1, NewId FROM ActMst WHERE "
                                          "fold(trim(ActName)) = 'himalayan traders'"));
        QVERIFY(!act.eof());
        QCOMPARE(act[0].toInt(), actsBefore + 1);
        QCOMPARE(act[1].toInt(), grp);
        QCOMPARE(act[2].toString(), QStringLiteral("HT01")); // the first of two equal names
        QCOMPARE(act[3].toInt(), 1);
        act.next();
        QVERIFY(act.eof());
        // The source has this name with the code ZZ. The sample's DST01 shows that a name already
        // present leaves the existing row as it is, instead of updating it from the source.
        QCOMPARE(one(cnMaster,
                     QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActName = 'DECCAN STEEL TRADERS'"))
                     .toString(),
                 QStringLiteral("DST01")); // present: not changed

        // Products: the new ones with group, main group, part, unit, sources, rates and fields.
        db::Recordset pa = cnMaster.query(QStringLiteral(
            "SELECT p.PrdId, g.PrdGrpName, mn.PrdGrpMnName, u.UnitName, p1.PrdName1, p.PrdMinLevel, p.NewId "
            "FROM PrdMst p LEFT JOIN PrdGrpMst g ON g.PrdGrpId = p.PrdGrpId LEFT JOIN PrdGrpMn mn ON "
            "mn.PrdGrpMnId = "
            "g.PrdGrpMnId LEFT JOIN UnitMst u ON u.UnitId = p.PrdUnit1Id LEFT JOIN PrdMst1 p1 ON p1.PrdId1 = "
            "p.PrdId1 "
            "WHERE p.PrdName = 'PUMP MODEL A'"));
        QVERIFY(!pa.eof());
        // The new key of the product is the thread for the rest of this test: sources, rates and
        // extra fields are looked up by it, so a detail row attached to the wrong product is not
        // found.
        const int pumpA = pa[0].toInt();
        QCOMPARE(pa[1].toString(), QStringLiteral("PUMPS"));
        QCOMPARE(pa[2].toString(), QStringLiteral("EXPORT GOODS"));
        QCOMPARE(pa[3].toString(), QStringLiteral("BUNDLES"));
        QCOMPARE(pa[4].toString(), QStringLiteral("STAINLESS"));
        QCOMPARE(pa[5].toDouble(), 5.0);
        QCOMPARE(pa[6].toInt(), 1);
        // Unit 99 of the source does not exist, and the product gets unit 1. Its group must be the
        // very key that PUMP MODEL A has: the group made for the first product is found again for
        // the second.
        QCOMPARE(one(cnMaster,
                     QStringLiteral(
                         "SELECT PrdUnit1Id || '/' || PrdGrpId FROM PrdMst WHERE PrdName = 'PUMP MODEL B'"))
                     .toString(),
                 QStringLiteral("1/%1").arg(count(
                     cnMaster, QStringLiteral("SELECT PrdGrpId FROM PrdMst WHERE PrdId = ?"), {pumpA})));
        QCOMPARE(count(cnMaster, QStringLiteral("SELECT count(*) FROM PrdGrpMst WHERE PrdGrpName = 'PUMPS'")),
                 1);
        // The group " Steel " matches the sample's STEEL by its trimmed name: no new group.
        QCOMPARE(
            count(cnMaster,
                  QStringLiteral("SELECT count(*) FROM PrdGrpMst WHERE fold(trim(PrdGrpName)) = 'steel'")),
            1);
        // STEEL STRIP is new but its group is not. Key 1 is the sample's own STEEL, so the product
        // was attached to the existing group and not to the source's number 2.
        QCOMPARE(one(cnMaster, QStringLiteral("SELECT PrdGrpId FROM PrdMst WHERE PrdName = 'STEEL STRIP'"))
                     .toInt(),
                 1);

        db::Recordset src = cnMaster.query(
            QStringLiteral("SELECT ActId, SupplCode FROM PrdSource WHERE PrdId = ? ORDER BY PrdSourceId"),
            {pumpA});
        // The first source row names account 31 of the source. It must now name the account added
        // in this same run, so accounts have to be merged before products.
        QCOMPARE(src[0].toInt(), actsBefore + 1);
        QCOMPARE(src[1].toString(), QStringLiteral("HT-PA"));
        src.next();
        QCOMPARE(src[0].toInt(), 0); // supplier not found by name
        QCOMPARE(
            count(cnMaster, QStringLiteral("SELECT count(*) FROM PrdSource WHERE SupplCode = 'SKIPPED'")), 0);
        // Joins kind, party, price and company into one text, so that one comparison covers a
        // translated id, a replaced one and two values that are copied unchanged.
        QCOMPARE(one(cnMaster,
                     QStringLiteral("SELECT RateType || '/' || ActId || '/' || PurRate || '/' || NewId FROM "
                                    "PrtyWRate WHERE PrdId = ?"),
                     {pumpA})
                     .toString(),
                 QStringLiteral("2/%1/120.5/1").arg(actsBefore + 1));
        QCOMPARE(
            one(cnMaster,
                QStringLiteral("SELECT f.PrdFldName || '=' || d.PrdFldVal FROM PrdDetFld d JOIN PrdFld f "
                               "ON f.PrdFldId = d.PrdFldId WHERE d.PrdId = ?"),
                {pumpA})
                .toString(),
            QStringLiteral("COLOUR=BLUE"));

        // Places: parents by name, 0 when not found; stores of one name in two locations once.
        QCOMPARE(
            one(cnMaster, QStringLiteral(
                              "SELECT c.CityName || '/' || s.StateName || '/' || n.CountryName FROM LocMst l "
                              "JOIN CityMst c ON c.CityId = l.LocCityId JOIN StateMst s ON s.StateId = "
                              "l.LocStateId JOIN CountryMst n ON n.CountryId = l.LocCountryId WHERE "
                              "l.LocName = 'KATHMANDU DEPOT'"))
                .toString(),
            QStringLiteral("KATHMANDU/BAGMATI/NEPAL"));
        // The sum is 0 only if all three ids are, as keys here are not negative. It stands for a
        // location whose source row names no place at all.
        QCOMPARE(one(cnMaster, QStringLiteral("SELECT LocCityId + LocStateId + LocCountryId FROM LocMst "
                                              "WHERE LocName = 'SECOND DEPOT'"))
                     .toInt(),
                 0);
        QCOMPARE(
            count(cnMaster,
                  QStringLiteral("SELECT count(*) FROM StoreMst WHERE fold(StoreName) = 'export stores'")),
            1);
        // The godown's location was key 1 in the source. Reading the name through the join shows
        // that it follows the location just merged, whatever key that got, so locations must come
        // before godowns.
        QCOMPARE(one(cnMaster,
                     QStringLiteral("SELECT l.LocName FROM GdnMst g JOIN LocMst l ON l.LocId = g.LocId WHERE "
                                    "g.GdnName = 'PORT GODOWN'"))
                     .toString(),
                 QStringLiteral("KATHMANDU DEPOT"));
        // Two source rows bear this name in different case. One row in the current company means
        // the second was compared with what the same run had already added.
        QCOMPARE(count(cnMaster, QStringLiteral("SELECT count(*) FROM SpFldMst WHERE SpFldNewId = 1 AND "
                                                "fold(SpFldName) = 'container no.'")),
                 1);

        const QStringList log = logLines(logPath());
        // Twenty of the lines are checked word for word, one of them with 0. The odd spelling in
        // "Catgories" is the text the import writes, so it has to stay here as long as it stays
        // there.
        for (const QString& l : {QStringLiteral("Countries Merged : 1"),
                                 QStringLiteral("States Merged : 2"),
                                 QStringLiteral("Cities Merged : 1"),
                                 QStringLiteral("Account Groups Merged : 1"),
                                 QStringLiteral("Accounts Merged : 1"),
                                 QStringLiteral("Terms Merged : 1"),
                                 QStringLiteral("Units Merged : 1"),
                                 QStringLiteral("Product Fields Merged : 1"),
                                 QStringLiteral("Product Main Groups Merged : 1"),
                                 QStringLiteral("Product Sub Groups Merged : 1"),
                                 QStringLiteral("Product Part1 Merged : 1"),
                                 QStringLiteral("Product Part2 Merged : 0"),
                                 QStringLiteral("Products Merged : 3"),
                                 QStringLiteral("Locations Merged : 2"),
                                 QStringLiteral("Stores Merged : 1"),
                                 QStringLiteral("Godowns Merged : 1"),
                                 QStringLiteral("Consignor Catgories Merged : 1"),
                                 QStringLiteral("No. of Nature of Removal Merged : 1"),
                                 QStringLiteral("Packing Methods Merged : 1"),
                                 QStringLiteral("Sp Fields Merged : 1")})
            QVERIFY2(log.contains(l), qPrintable(l));
        // A run of the masters alone gives 23 count lines, including those for which nothing was
        // found. ownCompanyAddsNothing expects 24, the one more being the challans. A new master
        // in the import changes both numbers.
        QCOMPARE(out.counts.size(), 23);
        QVERIFY(!log.join(QLatin1Char('|')).contains(QStringLiteral("DC164")));

        // The stage bar of each new product: 0, 1 (a new group), 2 ... 10; 0, 2 ... 10 when the group exists.
        QList<QList<int>> stages;
        // Only values sent between Show and Hide are kept. A value sent while the bar is hidden is
        // seen by nobody and would otherwise be added to the stages of the previous product.
        bool open = false;
        for (const Event& e : events) {
            if (e.bar != ImportBar::Stages) continue;
            if (e.op == ImportBarOp::Show) stages.append(QList<int>());
            if (e.op == ImportBarOp::Show || e.op == ImportBarOp::Hide) open = e.op == ImportBarOp::Show;
            if (e.op == ImportBarOp::Value && open) stages.last() << e.n;
        }
        const QList<int> existingGroup{0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // Three lists for three new products, in source order. PUMP MODEL A creates the group
        // PUMPS and passes stage 1; PUMP MODEL B and STEEL STRIP find their groups and skip it.
        // The product that is already present leaves no list at all.
        QCOMPARE(stages,
                 (QList<QList<int>>{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, existingGroup, existingGroup}));
    }

    void copiesChallansWithStockRows() {
        // Taken after openDestination() added row 900, so the highest key is known. The one copied
        // challan must get the next key; a gap would mean that a rejected challan had used one up.
        const int spBefore = count(cnYear, QStringLiteral("SELECT max(SPId) FROM SP"));
        const ImportOutcome out = run(true, true);
        QVERIFY2(out.ok, qPrintable(out.error));
        QVERIFY(logLines(logPath()).contains(QStringLiteral("DC164 Merged : 1")));

        // The order of the columns matters, because the checks below address them by position,
        // from 0 for SPId to 17 for DiscVal. A column added in the middle shifts all that follow.
        db::Recordset sp =
            cnYear.query(QStringLiteral("SELECT SPId, DocPref, DocNo, DocDate, NewId, OldId, SttsId, UserId, "
                                        "SManId, GdnId, Act1Id, Grp1Id, Act2Id, "
                                        "CatId, NatRmvId, VehNo, DocRmk, DiscVal FROM SP WHERE DocPref = "
                                        "'DC/' AND DocNo = 1 AND DocId = 164"));
        QVERIFY(!sp.eof());
        const int spId = sp[0].toInt();
        QCOMPARE(spId, spBefore + 1);
        QCOMPARE(sp[3].toString(), QStringLiteral("2026-05-02"));
        QCOMPARE(sp[4].toInt(), 1);
        QCOMPARE(sp[5].toInt(), 2);
        // The source challan has status '2'. The expected 1 is the session's status, so a copied
        // challan enters the current year as if it had been entered there, and the user id after
        // it follows the same rule.
        QCOMPARE(sp[6].toString(), QStringLiteral("1"));
        QCOMPARE(sp[7].toInt(), 1);
        QCOMPARE(sp[8].toInt(), 0); // no salesman master is imported
        QCOMPARE(sp[9].toInt(), 0); // godown 7 is not in the source
        const int himalayan =
            count(cnMaster, QStringLiteral("SELECT ActId FROM ActMst WHERE ActName = 'HIMALAYAN TRADERS'"));
        QCOMPARE(sp[10].toInt(), himalayan);
        // Grp1Id is not in the source row. The copy fills it from the account's group in the
        // current company, so it must agree with ActMst for the translated party.
        QCOMPARE(sp[11].toInt(),
                 count(cnMaster, QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = ?"), {himalayan}));
        QCOMPARE(sp[12].toInt(), 0); // account 77 is not in the source
        // Category and nature of removal are translated by name like the party. The expected keys
        // are looked up, because one of the two names may be new to the current company and its
        // key depends on what was there before.
        QCOMPARE(sp[13].toInt(),
                 count(cnMaster, QStringLiteral("SELECT CatId FROM CngeeCat WHERE Category = 'EXPORTER'")));
        QCOMPARE(sp[14].toInt(),
                 count(cnMaster,
                       QStringLiteral("SELECT NatRmvId FROM NatRmvMst WHERE NatOfRmv = 'EXPORT UNDER LUT'")));
        QCOMPARE(sp[15].toString(), QStringLiteral("MH15 AB 1234"));
        QVERIFY(!sp[16].isNull() && sp[16].toString().isEmpty()); // text column: Null becomes ""
        QCOMPARE(sp[17].toDouble(), 12.5);

        // Lines numbered 1, 2, 3 in source order, ids translated; unit and packing 0 when not found.
        const int pumpA =
            count(cnMaster, QStringLiteral("SELECT PrdId FROM PrdMst WHERE PrdName = 'PUMP MODEL A'"));
        const int pumpB =
            count(cnMaster, QStringLiteral("SELECT PrdId FROM PrdMst WHERE PrdName = 'PUMP MODEL B'"));
        const int bundles =
            count(cnMaster, QStringLiteral("SELECT UnitId FROM UnitMst WHERE UnitName = 'BUNDLES'"));
        const int crate =
            count(cnMaster, QStringLiteral("SELECT TypeId FROM PackMst WHERE PackType = 'CRATE'"));
        // Read in the order of the new numbers. The expected rows have the products in the order
        // of the source's line keys, so a copy sorted by the old SrNo would put PUMP MODEL B first
        // and fail at once.
        db::Recordset det = cnYear.query(QStringLiteral("SELECT SrNo, PrdId, UnitId, PackId, Qty, Rate, "
                                                        "PrdExt3 FROM SPDet WHERE SPId = ? ORDER BY SrNo"),
                                         {spId});
        // The second line refers to source product 3, which is product 1 of the sample, and gets
        // that key although no product was added for it. In the third line, unit 55 and packing 9
        // have no counterpart and become 0, but the line is kept.
        const QList<QList<QVariant>> want{{1, pumpA, bundles, crate, 4.0, 100.0, QStringLiteral("first")},
                                          {2, 1, 1, 1, 2.5, 80.0, QString()},
                                          {3, pumpB, 0, 0, 1.0, 10.0, QStringLiteral("third")}};
        // Values are compared as text, so 4 stored as a whole number and 4.0 stored as a real
        // count as equal. For the same reason the empty text expected in the second line accepts
        // Null as well as "".
        for (const QList<QVariant>& w : want) {
            QVERIFY(!det.eof());
            for (int c = 0; c < w.size(); ++c)
                QCOMPARE(det[c].toString(), w[c].toString());
            det.next();
        }
        QVERIFY(det.eof());

        db::Recordset sf1 =
            cnYear.query(QStringLiteral("SELECT SF1Id, DocPrefix, DocNo, PartyId, DocId, SttsId FROM SF1 "
                                        "WHERE SF1Id = (SELECT max(SF1Id) FROM SF1)"));
        // Only one challan is copied in this run, so the highest stock header is the one that
        // belongs to it. With more challans this way of finding it would no longer do.
        const int sf1Id = sf1[0].toInt();
        QCOMPARE(sf1[1].toString(), QStringLiteral("DC/"));
        QCOMPARE(sf1[3].toInt(), himalayan);
        QCOMPARE(sf1[4].toInt(), 164);
        QCOMPARE(sf1[5].toInt(), 1);
        QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {sf1Id}), 3);
        // The inner query sorts before group_concat joins, so the text lists products and
        // quantities in line order. It shows that the stock lines follow the challan's lines one
        // for one: 4.0, then 2.5, then 1.0.
        QCOMPARE(one(cnYear,
                     QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ',') FROM (SELECT * FROM SF2 "
                                    "WHERE SF1Id = ? ORDER BY SrNo)"),
                     {sf1Id})
                     .toString(),
                 QStringLiteral("%1:4.0,1:2.5,%2:1.0").arg(pumpA).arg(pumpB));
        // The link row ties the challan to its stock header: both its "from" and its "to" side
        // name the new SPId, and EngnFrTrnId the new SF1Id. The date is that of the challan and
        // the file name the one set in Globals. Without this row the two documents would stand
        // unconnected.
        QCOMPARE(one(cnYear,
                     QStringLiteral(
                         "SELECT MdlId || '/' || EngnId || '/' || MdlFrTrnId || '/' || EngnFrTrnId || '/' || "
                         "MdlFrDate || '/' || EngnDat FROM MdlsDefM WHERE MdlToTrnId = ?"),
                     {spId})
                     .toString(),
                 QStringLiteral("19/2/%1/%2/2026-05-02/FY042003.MDB").arg(spId).arg(sf1Id));

        // " dc/ " 7 is the current year's DC/7; the sales bill is no challan.
        QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SP WHERE DocNo = 7 AND DocId = 164")), 1);
        QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SP WHERE DocPref = 'SB/'")), 0);
    }

    void secondRunAddsNothing() {
        QVERIFY(run(true, true).ok);
        // Taken after the first run, so it includes all that was merged. The second run must find
        // each of these rows by name or number; a comparison that is stricter than the rule of
        // adding would show up as a doubled row.
        const QList<int> after = footprint();
        const ImportOutcome again = run(true, true);
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(footprint(), after);
        // Looks at the ends of the lines only, so the check also covers count lines that are not
        // named in this test.
        for (const QString& l : again.counts)
            QVERIFY2(l.endsWith(QStringLiteral(" : 0")), qPrintable(l));
        QVERIFY(logLines(logPath()).contains(QStringLiteral("DC164 Merged : 0")));
    }

    // The source files also hold rows of another company (5): of the tables
    // that carry the company, only company 2's rows are merged.
    void mergesOnlyTheChosenCompany_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<QString>("otherRow"); // an INSERT of company 5 into the source masters
        QTest::addColumn<QString>("ownName");  // a name of company 2 in the same table
        // Row 40 lies above the fixed keys, so that it is left out because of its company and not
        // because of the limit of 30. The same holds for the account in the next row.
        QTest::newRow("account groups")
            << "ActGrpMst"
            << "ActGrpName"
            << "INSERT INTO ActGrpMst VALUES (40, 5, 9, 'OTHER CO GROUP', 'PRTY', 'OG')"
            << "EXPORT PARTIES";
        QTest::newRow("accounts") << "ActMst"
                                  << "ActName"
                                  << "INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActType, ActGrpId, "
                                     "ActUsrCode1, ActUsrCode2, MStts) VALUES (40, 5, 9, 'OTHER CO PARTY', "
                                     "'PRTY', 4, 'OC', 0, 0)"
                                  << "HIMALAYAN TRADERS";
        QTest::newRow("product fields") << "PrdFld"
                                        << "PrdFldName"
                                        << "INSERT INTO PrdFld VALUES (2, 5, 'OTHER CO FIELD', 'O')"
                                        << "COLOUR";
        QTest::newRow("products") << "PrdMst"
                                  << "PrdName"
                                  << "INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdCode, Prdtype, PrdGrpId, "
                                     "PrdUnit1Id, PrdMinLevel, PrdId1) VALUES (10, 5, 'OTHER CO PRODUCT', "
                                     "'OP', '3', 0, 1, 0, 0)"
                                  << "PUMP MODEL A";
        QTest::newRow("locations")
            << "LocMst"
            << "LocName"
            << "INSERT INTO LocMst (LocId, NewId, LocCode, LocName, LocCityId, "
               "LocStateId, LocCountryId) VALUES (3, 5, 'OC', 'OTHER CO DEPOT', 0, 0, 0)"
            << "KATHMANDU DEPOT";
        QTest::newRow("stores") << "StoreMst"
                                << "StoreName"
                                << "INSERT INTO StoreMst VALUES (3, 5, 'S3', 'OTHER CO STORES', '', 1)"
                                << "EXPORT STORES";
        QTest::newRow("godowns") << "GdnMst"
                                 << "GdnName"
                                 << "INSERT INTO GdnMst VALUES (2, 5, 'G2', 'OTHER CO GODOWN', '', 1)"
                                 << "PORT GODOWN";
        QTest::newRow("document extra fields")
            << "SpFldMst"
            << "SpFldName"
            << "INSERT INTO SpFldMst VALUES (3, 5, '1', 164, 'OTHER CO FIELD', '1')"
            << "Container No.";
    }

    void mergesOnlyTheChosenCompany() {
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        QFETCH(QString, otherRow);
        QFETCH(QString, ownName);
        {
            // The block ends the connection before the import starts. Company 5 exists only in
            // these rows and not in the company list, since nothing but NewId is looked at.
            db::Connection m = srcFile(QStringLiteral("M2.sdb"));
            m.execute(otherRow);
        }
        const ImportOutcome r = run(true, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Table and column go in as text because SQL takes no parameters for them; they come from
        // the data rows above. The name itself is bound.
        const QString named = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, nameColumn);
        // Company 2's own row must arrive in the same run. Without this check, an import that
        // merged nothing from the table would pass as well.
        QCOMPARE(count(cnMaster, named, {ownName}), 1);
        QCOMPARE(count(cnMaster, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 LIKE 'OTHER CO %'")
                                     .arg(table, nameColumn)),
                 0);
    }

    // Names compared as the look-up compares them: trimmed and folded, within
    // the current company, a Null name equal to none; of several equal names
    // in the source only the first is added, and of several in the current
    // company the one of the lowest key is used.
    void namesMatchAsTheLookupCompares_data() {
        // Each row prepares both sides, runs the masters only and asks one question whose answer
        // is one text. Where several facts belong together, the check joins them with a slash.
        QTest::addColumn<QStringList>("current"); // run on the current masters first
        QTest::addColumn<QStringList>("source");  // run on the source masters first
        QTest::addColumn<QString>("check");       // on the current masters after the run
        QTest::addColumn<QString>("want");

        // The second name differs in case and blanks only. Listing the codes shows not just that
        // one product came over but that it was the one with the lower source key.
        QTest::newRow("two source products of one name")
            << QStringList()
            << QStringList{QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdCode, PrdGrpId, "
                                          "PrdUnit1Id) VALUES (5, 2, 'NEW PUMP', 'N1', 0, 1), (6, 2, ' new "
                                          "pump ', 'N2', 0, 1)")}
            << QStringLiteral(
                   "SELECT group_concat(PrdCode, '|') FROM PrdMst WHERE fold(trim(PrdName)) = 'new pump'")
            << QStringLiteral("N1");
        // Both products are added, yet they share one group. "2/1/V1" reads: two products, one
        // distinct group, made from the first source row. The product that referred to source
        // group 4 has to be led to the group made for 3.
        QTest::newRow("two source groups of one name")
            << QStringList()
            << QStringList{QStringLiteral(
                               "INSERT INTO PrdGrpMst VALUES (3, 2, 'VALVES', 1, 'V1', ''), (4, 2, "
                               "' valves ', 1, 'V2', '')"),
                           QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdGrpId, PrdUnit1Id) "
                                          "VALUES (5, 2, 'VALVE A', 3, 1), (6, 2, 'VALVE B', 4, 1)")}
            << QStringLiteral(
                   "SELECT count(*) || '/' || count(DISTINCT p.PrdGrpId) || '/' || group_concat("
                   "DISTINCT g.PrdGrpCode) FROM PrdMst p JOIN PrdGrpMst g ON g.PrdGrpId = p.PrdGrpId "
                   "WHERE p.PrdName IN ('VALVE A', 'VALVE B')")
            << QStringLiteral("2/1/V1");
        // The same one level higher. The two groups are different and both are added, but their
        // main groups have one name, so they meet in a single main group with the code of the
        // first.
        QTest::newRow("two source main groups of one name")
            << QStringList()
            << QStringList{QStringLiteral("INSERT INTO PrdGrpMn VALUES (2, 2, 'FLUIDS', 'F1', ''), (3, 2, "
                                          "'fluids ', 'F2', '')"),
                           QStringLiteral("INSERT INTO PrdGrpMst VALUES (3, 2, 'TAPS', 2, 'T', ''), (4, 2, "
                                          "'HOSES', 3, 'H', '')"),
                           QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdGrpId, PrdUnit1Id) "
                                          "VALUES (5, 2, 'TAP', 3, 1), (6, 2, 'HOSE', 4, 1)")}
            << QStringLiteral(
                   "SELECT count(DISTINCT m.PrdGrpMnId) || '/' || group_concat(DISTINCT "
                   "m.PrdGrpMnCode) FROM PrdGrpMst g JOIN PrdGrpMn m ON m.PrdGrpMnId = g.PrdGrpMnId "
                   "WHERE g.PrdGrpName IN ('TAPS', 'HOSES')")
            << QStringLiteral("1/F1");
        QTest::newRow("two source parts of one name")
            << QStringList()
            << QStringList{QStringLiteral("INSERT INTO PrdMst2 VALUES (1, 2, 'BRASS'), (2, 2, ' brass')"),
                           QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdGrpId, PrdUnit1Id, "
                                          "PrdId2) VALUES (5, 2, 'BRASS TAP', 0, 1, 1), (6, 2, 'BRASS HOSE', "
                                          "0, 1, 2)")}
            << QStringLiteral("SELECT count(DISTINCT p.PrdId2) || '/' || group_concat(DISTINCT q.PrdName2) "
                              "FROM PrdMst p JOIN PrdMst2 q ON q.PrdId2 = p.PrdId2 WHERE p.PrdName LIKE "
                              "'BRASS %'")
            << QStringLiteral("1/BRASS");
        // Ids up to 30 are every company's fixed entries: never read from the source.
        QTest::newRow("fixed source accounts are not merged")
            << QStringList()
            << QStringList{QStringLiteral("UPDATE ActMst SET ActName = 'GIRNAR CONSUMABLES' WHERE ActId = 4"),
                           QStringLiteral(
                               "INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActType, ActGrpId) "
                               "VALUES (30, 2, 3, 'GIRNAR ROUND OFF', 'EXPN', 11)")}
            << QStringLiteral("SELECT count(*) FROM ActMst WHERE ActName IN ('GIRNAR CONSUMABLES', "
                              "'GIRNAR ROUND OFF')")
            << QStringLiteral("0");
        QTest::newRow("fixed source account groups are not merged")
            << QStringList()
            << QStringList{QStringLiteral(
                               "UPDATE ActGrpMst SET ActGrpName = 'GIRNAR CREDITORS' WHERE ActGrpId = 4"),
                           QStringLiteral(
                               "INSERT INTO ActGrpMst VALUES (30, 2, 3, 'GIRNAR PROVISIONS', 'LIAB', "
                               "'GP')")}
            << QStringLiteral("SELECT count(*) FROM ActGrpMst WHERE ActGrpName IN ('GIRNAR CREDITORS', "
                              "'GIRNAR PROVISIONS')")
            << QStringLiteral("0");
        // Key 61 is inserted before 60, so the lowest key is not the first one listed. The answer
        // is seen through the product source, whose supplier has to be account 60.
        QTest::newRow("the lowest key of equal current names")
            << QStringList{QStringLiteral("INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActType, "
                                          "ActGrpId) VALUES (61, 1, 2, 'HIMALAYAN TRADERS', 'PRTY', 4), (60, "
                                          "1, 2, ' himalayan traders', 'PRTY', 4)")}
            << QStringList() << QStringLiteral("SELECT ActId FROM PrdSource WHERE SupplCode = 'HT-PA'")
            << QStringLiteral("60");
        // The current file may hold rows of other companies, here company 9. A name found there
        // must not count as present, so the product is still added for company 1.
        QTest::newRow("another company's name is not present")
            << QStringList{QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName) VALUES (500, 9, 'PUMP "
                                          "MODEL A')")}
            << QStringList()
            << QStringLiteral("SELECT count(*) FROM PrdMst WHERE NewId = 1 AND PrdName = 'PUMP MODEL A'")
            << QStringLiteral("1");
        // A Null name is no name and matches nothing, not even a name of blanks, so the blank term
        // is added. The next row is the counterpart: an empty text equals two blanks once trimmed,
        // and nothing is added.
        QTest::newRow("a Null name equals no blank name")
            << QStringList{QStringLiteral("INSERT INTO TermMst VALUES (50, NULL)")}
            << QStringList{QStringLiteral("INSERT INTO TermMst VALUES (3, '  ')")}
            << QStringLiteral("SELECT count(*) FROM TermMst WHERE TermName = '  '") << QStringLiteral("1");
        QTest::newRow("an empty name equals a blank one")
            << QStringList{QStringLiteral("INSERT INTO TermMst VALUES (50, '')")}
            << QStringList{QStringLiteral("INSERT INTO TermMst VALUES (3, '  ')")}
            << QStringLiteral("SELECT count(*) FROM TermMst WHERE TermName = '  '") << QStringLiteral("0");
    }
    void namesMatchAsTheLookupCompares() {
        QFETCH(QStringList, current);
        QFETCH(QStringList, source);
        QFETCH(QString, check);
        QFETCH(QString, want);
        // The current masters are changed through the open connection itself, as the program would
        // have them. The source is changed through a separate one that is gone before the run.
        for (const QString& sql : current)
            cnMaster.execute(sql);
        {
            db::Connection m = srcFile(QStringLiteral("M2.sdb"));
            for (const QString& sql : source)
                m.execute(sql);
        }
        const ImportOutcome out = run(true, false);
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(one(cnMaster, check).toString(), want);
    }

    // A challan is present when the current year holds one of the same kind,
    // company and year whose stored number equals the source's and whose
    // prefix trimmed and folded equals its; of two equal source challans only
    // the first is copied.
    void challansMatchAsTheLookupCompares_data() {
        QTest::addColumn<QString>("current"); // run on the current year first
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<int>("copied");

        // The four places take the prefix, the number, the year and the kind as ready SQL, quotes
        // included, so a row can pass NULL, a real number or a text. The source challan they are
        // compared with is always DC/1 of kind 164.
        const QString dc1 =
            QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId) VALUES "
                           "(901, %1, %2, 1, %3, %4)");
        QTest::newRow("prefix in other case and blanks")
            << dc1.arg(QStringLiteral("' dc/ '"), QStringLiteral("1"), QStringLiteral("2"),
                       QStringLiteral("164"))
            << QStringList() << 0;
        QTest::newRow("number stored as a whole real")
            << dc1.arg(QStringLiteral("'DC/'"), QStringLiteral("1.0"), QStringLiteral("2"),
                       QStringLiteral("164"))
            << QStringList() << 0;
        // 1.5 must not be cut down to 1, and the text '1x' in the next row must not be read as 1.
        // Converting both sides to whole numbers would wrongly take these two for the source's
        // DC/1 and leave it out.
        QTest::newRow("number with a fraction") << dc1.arg(QStringLiteral("'DC/'"), QStringLiteral("1.5"),
                                                           QStringLiteral("2"), QStringLiteral("164"))
                                                << QStringList() << 1;
        QTest::newRow("number stored as text") << dc1.arg(QStringLiteral("'DC/'"), QStringLiteral("'1x'"),
                                                          QStringLiteral("2"), QStringLiteral("164"))
                                               << QStringList() << 1;
        // A Null prefix equals no prefix, like a Null name among the masters, so the source
        // challan is copied beside it.
        QTest::newRow("Null prefix") << dc1.arg(QStringLiteral("NULL"), QStringLiteral("1"),
                                                QStringLiteral("2"), QStringLiteral("164"))
                                     << QStringList() << 1;
        QTest::newRow("another year") << dc1.arg(QStringLiteral("'DC/'"), QStringLiteral("1"),
                                                 QStringLiteral("1"), QStringLiteral("164"))
                                      << QStringList() << 1;
        QTest::newRow("another kind") << dc1.arg(QStringLiteral("'DC/'"), QStringLiteral("1"),
                                                 QStringLiteral("2"), QStringLiteral("165"))
                                      << QStringList() << 1;
        const QString line =
            QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate) "
                           "VALUES (23, 13, 1, 1, 1, 1, 10)");
        // "Dc/ " with number 1 is DC/1 again. Neither of the two is in the current year before the
        // run, so the second can only be caught by looking at what the run has already copied.
        QTest::newRow("two source challans of one prefix and number")
            << QString()
            << QStringList{QStringLiteral(
                               "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, "
                               "Act1Id) VALUES (13, 'Dc/ ', 1, 2, 3, 164, '2026-05-04', 31)"),
                           line}
            << 1;
        QTest::newRow("two source challans of other numbers")
            << QString()
            << QStringList{QStringLiteral(
                               "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, "
                               "Act1Id) VALUES (13, 'DC/', 2, 2, 3, 164, '2026-05-04', 31)"),
                           line}
            << 2;
    }
    void challansMatchAsTheLookupCompares() {
        QFETCH(QString, current);
        QFETCH(QStringList, source);
        QFETCH(int, copied);
        if (!current.isEmpty()) cnYear.execute(current);
        {
            db::Connection y = srcFile(QStringLiteral("Y2_2026.mdb"));
            for (const QString& sql : source)
                y.execute(sql);
        }
        // Counted after the planted challan was inserted, so the difference is the work of the run
        // alone.
        const int before = count(cnYear, QStringLiteral("SELECT count(*) FROM SP"));
        const ImportOutcome out = run(true, true);
        QVERIFY2(out.ok, qPrintable(out.error));
        QVERIFY(logLines(logPath()).contains(QStringLiteral("DC164 Merged : %1").arg(copied)));
        QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SP")), before + copied);
        // Amounts to saying that there are as many stock headers of kind 164 as challans copied. A
        // challan that was planted in the current year has none, so it does not disturb the count.
        QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SF1")),
                 count(cnYear, QStringLiteral("SELECT count(*) FROM SF1 WHERE DocId <> 164")) + copied);
    }

    // The current company and year of the program's own folder: the source
    // files are the current files themselves, which must not lock each other.
    void ownCompanyAddsNothing() {
        // The run goes over the same files twice at once, as source and as target. A source
        // connection that kept a lock would block the writing steps, and a comparison that failed
        // to recognise a row would double it.
        const QList<int> before = footprint();
        const ImportOutcome out = run(true, true, kDestYear, nullptr, m_dest->path());
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(footprint(), before);
        QCOMPARE(out.counts.size(), 24);
        for (const QString& l : out.counts)
            QVERIFY2(l.endsWith(QStringLiteral(" : 0")), qPrintable(l));
    }

    // The other company's files are opened for reading only: nothing the run
    // does can write into them.
    void sourceFilesAreReadOnly() {
        ImportSource source;
        source.open(m_src, kSrcCompany, kSrcYear, Globals::dbKey());
        // Both connections that are open after open() are tried. Creating a table needs no
        // existing table and no valid data, so a refusal can only come from the connection itself.
        for (db::Connection* cn : {&source.master(), &source.sysDb()}) {
            bool refused = false;
            try {
                cn->execute(QStringLiteral("CREATE TABLE Probe (a INTEGER)"));
            } catch (const db::DbError&) {
                refused = true;
            }
            QVERIFY2(refused, qPrintable(cn->path()));
        }
    }

    // The other company's program was stopped in the middle of a save: its
    // file holds part of that save, with the journal that undoes it beside it.
    // The run reads the file as it was last saved, and neither the file nor
    // its journal is touched.
    void sourceLeftMidSaveIsReadAsLastSaved_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("unsaved");
        QTest::addColumn<QString>("check"); // on the current files, after the run
        QTest::addColumn<QString>("expected");
        // 1,500 rows with 120 random hex digits each make some 180,000 characters, a save that
        // spreads over many pages. Random text is used so that the rows are not all alike.
        const QString many = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                            "WHERE i < 1500) ");
        // The unsaved work renames a row the import needs and adds rows it would otherwise take.
        // "1/0" means that DC/1 was read under its old prefix and that none of the added challans
        // came along.
        QTest::newRow("year file")
            << QStringLiteral("Y2_2026.mdb")
            << QStringList{QStringLiteral("UPDATE SP SET DocPref = 'ZZ/' WHERE SPId = 10"),
                           many + QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, "
                                                 "DocRmk) SELECT 5000 + i, 'ZZ/', i, 2, 3, 164, "
                                                 "hex(randomblob(60)) FROM n")}
            << QStringLiteral(
                   "SELECT (SELECT count(*) FROM SP WHERE DocPref = 'DC/' AND DocNo = 1 AND DocId = "
                   "164) || '/' || (SELECT count(*) FROM SP WHERE DocPref = 'ZZ/')")
            << QStringLiteral("1/0");
        QTest::newRow("masters file")
            << QStringLiteral("M2.sdb")
            << QStringList{QStringLiteral("UPDATE PrdMst SET PrdName = 'ZZ RENAMED' WHERE PrdId = 1"),
                           many +
                               QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName) SELECT 5000 + i, "
                                              "2, 'ZZ ' || hex(randomblob(60)) FROM n")}
            << QStringLiteral("SELECT (SELECT count(*) FROM PrdMst WHERE PrdName = 'PUMP MODEL A') || '/' || "
                              "(SELECT count(*) FROM PrdMst WHERE PrdName LIKE 'ZZ %')")
            << QStringLiteral("1/0");
    }
    void sourceLeftMidSaveIsReadAsLastSaved() {
        QFETCH(QString, file);
        QFETCH(QStringList, unsaved);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        const QString path = Paths::inFolder(m_src, file);
        QVERIFY(testsupport::leaveMidSave(path, Globals::dbKey(), unsaved));
        // The bytes of the file and of its journal, taken before the run. Opening such a file in
        // the ordinary way would roll the save back and change both; the comparison at the end
        // shows that this did not happen.
        const QByteArray left = testsupport::fileAndJournal(path);

        const ImportOutcome out = run(true, true);
        QVERIFY2(out.ok, qPrintable(out.error));
        // The year file ends up in cnYear and the masters file in cnMaster, and the first letter
        // of the name tells them apart.
        db::Connection& cn = file.startsWith(QLatin1Char('Y')) ? cnYear : cnMaster;
        QCOMPARE(one(cn, check).toString(), expected);
        QCOMPARE(testsupport::fileAndJournal(path), left);
    }

    void logHeaderAndNothingTicked() {
        QFile old(logPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Six lines, one more than the new log has. If the import wrote over the old file without
        // emptying it first, the rest of the old text would show in the count of lines.
        old.write("an earlier run\r\nwith more lines\r\nthan\r\nthis\r\none\r\nhas\r\n");
        old.close();

        // With neither box ticked the run still succeeds and writes its header. This fixes the
        // header at five entries, the last one empty, which is why other tests find the first
        // message at index 5.
        const ImportOutcome out = run(false, false);
        QVERIFY(out.ok);
        const QStringList log = logLines(logPath());
        QCOMPARE(log.size(), 5);
        QVERIFY2(
            QRegularExpression(
                QStringLiteral("^Import/Merge {16}Date : \\d\\d-[A-Z][a-z]{2}-\\d{4}  Time : \\d\\d:\\d\\d$"))
                .match(log[0])
                .hasMatch(),
            qPrintable(log[0]));
        // The source's period follows a bare line feed inside the line.
        QCOMPARE(log[1], QStringLiteral(
                             "Merged From (Source) : GIRNAR EXPORTS  \n (From 01-Apr-2026  To 31-Mar-2027)"));
        QCOMPARE(log[2], QStringLiteral("Current Company (Destination) : ") + Globals::strCompName);
        QCOMPARE(log[3], QStringLiteral("Current Financial year : From 01-Apr-2026  To 31-Mar-2027"));
        QCOMPARE(log[4], QString());
    }

    void unwritableLogStopsBeforeMerging() {
        const QList<int> before = footprint();
        ImportSource source;
        source.open(m_src, kSrcCompany, kSrcYear, Globals::dbKey());
        // Calls RunImport directly, because run() would use the ordinary log path. The folder in
        // this path does not exist, so the log cannot be created, and the import must find that
        // out before the first table is written.
        const ImportOutcome out = RunImport(source, ImportTarget::current(), true, true,
                                            m_dest->path() + QStringLiteral("/no such folder/KImport.log"));
        QVERIFY(!out.ok);
        QVERIFY2(out.error.contains(QStringLiteral("cannot be written")), qPrintable(out.error));
        QCOMPARE(footprint(), before);
    }

    void yearOfAnotherPeriodCopiesNoChallan() {
        const int spBefore = count(cnYear, QStringLiteral("SELECT count(*) FROM SP"));
        const ImportOutcome out = run(true, true, kOddYear);
        QVERIFY(out.ok);
        const QStringList log = logLines(logPath());
        // The two messages have to be the last lines of the log, after the counts of the masters.
        // The refusal concerns the challans only, so the outcome is still a success.
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{
                     QStringLiteral("Financial year of selected company and current company not matching."),
                     QStringLiteral("No Transaction is merged.")}));
        QVERIFY(log.contains(QStringLiteral("Products Merged : 3"))); // the masters stay merged
        QVERIFY(!log.join(QLatin1Char('|')).contains(QStringLiteral("DC164")));
        QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SP")), spBefore);
    }

    void hostileYearFileNameIsRefused_data() {
        // These names come from the source's own table and would be joined to a folder. The last
        // row is a plain file name with two dots in it: it leads nowhere else but is refused too,
        // because the rule looks for the dots and not for their effect.
        QTest::addColumn<QString>("dbName");
        QTest::newRow("parent") << QStringLiteral("../x");
        QTest::newRow("subfolder") << QStringLiteral("a/b");
        QTest::newRow("backslash") << QStringLiteral("..\\Y2_2026.mdb");
        QTest::newRow("absolute") << QStringLiteral("/tmp/Y2_2026.mdb");
        QTest::newRow("dots inside") << QStringLiteral("Y2..2026.mdb");
    }
    void hostileYearFileNameIsRefused() {
        QFETCH(QString, dbName);
        {
            db::Connection sys = srcFile(QStringLiteral("VLSYSDB.MDB"));
            sys.execute(QStringLiteral("UPDATE OldMst SET DbName = ? WHERE OldId = ?"), {dbName, kSrcYear});
        }
        const QList<int> before = footprint();
        const ImportOutcome out = run(true, true);
        QVERIFY(!out.ok);
        QVERIFY2(out.error.contains(QStringLiteral("refused")), qPrintable(out.error));
        QCOMPARE(footprint(), before); // refused before anything was written
        const QStringList log = logLines(logPath());
        // Four header lines and an empty one, the message, and one closing line. No count line is
        // among them, so the name was judged before the masters were merged, even though only the
        // challans need that file.
        QCOMPARE(log.size(), 7);
        QCOMPARE(log[5], out.error);
    }

    // A source file the run reads is empty (0 bytes, or keyed without its
    // tables): the run stops before anything is written and names the file.
    void emptySourceFileStopsBeforeWriting_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("transactions");
        QTest::addColumn<bool>("keyed");
        QTest::newRow("year file of 0 bytes") << QStringLiteral("Y2_2026.mdb") << true << false;
        QTest::newRow("year file without tables") << QStringLiteral("Y2_2026.mdb") << true << true;
        QTest::newRow("masters file of 0 bytes") << QStringLiteral("M2.sdb") << false << false;
    }
    void emptySourceFileStopsBeforeWriting() {
        QFETCH(QString, file);
        QFETCH(bool, transactions);
        QFETCH(bool, keyed);
        const QString path = m_src + QLatin1Char('/') + file;
        QVERIFY(QFile::remove(path));
        // The two forms of an empty file are told apart here. With create() the file opens with
        // the right key and simply has no tables; in the other branch, opening for writing alone
        // leaves a file of 0 bytes.
        if (keyed) {
            db::Connection cn;
            cn.create(path, Globals::dbKey());
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QList<int> before = footprint();
        const ImportOutcome out = run(true, transactions);
        QVERIFY(!out.ok);
        QVERIFY2(out.error.contains(QStringLiteral("%1 is empty or damaged: it has no table").arg(file)),
                 qPrintable(out.error));
        QCOMPARE(footprint(), before);
        // No count line at all, rather than counts of 0: the run did not begin its first step. The
        // year file is judged up front as well, though it would be read last.
        QVERIFY(out.counts.isEmpty());
        const QStringList log = logLines(logPath());
        QCOMPARE(log.size(), 7);
        QCOMPARE(log[5], out.error);
    }

    // A source folder whose company list is empty, damaged or another file is
    // named with what is wrong, before anything is read from it.
    void damagedSourceCompanyListIsNamed_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("0 bytes") << "empty" << QStringLiteral("VLSYSDB.MDB is empty (0 bytes)");
        QTest::newRow("text file") << "text" << QStringLiteral("is not a database of this program");
        QTest::newRow("masters file in its place")
            << "masters"
            << QStringLiteral("VLSYSDB.MDB is damaged or is not the company list: it has no table");
    }
    void damagedSourceCompanyListIsNamed() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const QString path = m_src + QStringLiteral("/VLSYSDB.MDB");
        QVERIFY(QFile::remove(path));
        // The masters file opens with the right key, so the key alone cannot tell that it is in
        // the wrong place. Only the absence of the company list's tables does.
        if (how == QLatin1String("masters")) {
            QVERIFY(QFile::copy(m_src + QStringLiteral("/M2.sdb"), path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (how == QLatin1String("text")) f.write("1 GIRNAR EXPORTS\n");
        }
        ImportSource source;
        try {
            source.open(m_src, kSrcCompany, kSrcYear, Globals::dbKey());
            // Reached only if open() did not throw. QFAIL records the failure and leaves the test.
            QFAIL("the source opened");
        } catch (const db::DbError& e) {
            QVERIFY2(e.description().contains(
                         QStringLiteral("The company list %1 of the source folder").arg(path)),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(reason), qPrintable(e.description()));
            // The database's own wording must not reach the user. It would mean that the check was
            // left to the first query instead of being made when the file was opened.
            QVERIFY2(!e.description().contains(QStringLiteral("no such table")), qPrintable(e.description()));
        }
        // A source whose open() failed has to count as not open. The window goes by this when it
        // decides whether there is anything to import.
        QVERIFY(!source.isOpen());
    }

    // A write that fails in the middle of a step rolls the whole step back:
    // the rows it wrote before the failure are gone, the steps before it stay
    // merged, the run stops and says where. Where the fixture gives a step only
    // one new row, `extra` adds a second one to the source so that the failure
    // comes after a write of the same step.
    void failureMidwayRollsTheStepBack_data() {
        QTest::addColumn<QString>("extra");   // on the source masters, or empty
        QTest::addColumn<bool>("yearFile");   // the step writes the current year's file
        QTest::addColumn<QString>("failing"); // the table whose second new row fails
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("step");
        // The name of the step serves twice, as the name of the data row and as the words expected
        // in the message. Without a list of its own, a step is taken to write only the table whose
        // insert fails.
        auto row = [](const char* step, const char* extra, const char* failing, QStringList tables = {}) {
            if (tables.isEmpty()) tables << QString::fromLatin1(failing);
            QTest::newRow(step) << QString::fromLatin1(extra) << false << QString::fromLatin1(failing)
                                << tables << QString::fromLatin1(step);
        };
        row("countries", "INSERT INTO CountryMst VALUES (9, 'ZZ', 'ZZ COUNTRY')", "CountryMst");
        // No extra row is needed, because the fixture has two new states already. The same goes
        // for the products, with three new ones, and for the two locations.
        row("states", "", "StateMst");
        row("cities", "INSERT INTO CityMst VALUES (9, 'ZZ', 'ZZ CITY', 1)", "CityMst");
        row("account groups", "INSERT INTO ActGrpMst VALUES (39, 2, 3, 'ZZ GROUP', 'PRTY', 'ZZ')",
            "ActGrpMst");
        row("accounts",
            "INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActType, ActGrpId, ActUsrCode1, ActUsrCode2, "
            "MStts) VALUES (39, 2, 3, 'ZZ AGENT', 'PRTY', 31, 'ZZ01', 0, 0)",
            "ActMst");
        row("terms", "INSERT INTO TermMst VALUES (9, 'ZZ TERM')", "TermMst");
        row("units", "INSERT INTO UnitMst (UnitId, UnitName, UnitSName) VALUES (9, 'ZZ UNIT', 'Zz')",
            "UnitMst");
        row("product fields", "INSERT INTO PrdFld VALUES (9, 2, 'ZZ FIELD', 'Z')", "PrdFld");
        // A product brings rows into several tables, and all of them belong to one step. At the
        // second product, the first one's group, main group, part, source, rate and field are
        // already written and have to vanish with it.
        row("products", "", "PrdMst",
            {QStringLiteral("PrdMst"), QStringLiteral("PrdGrpMn"), QStringLiteral("PrdGrpMst"),
             QStringLiteral("PrdMst1"), QStringLiteral("PrdSource"), QStringLiteral("PrtyWRate"),
             QStringLiteral("PrdDetFld")});
        row("locations", "", "LocMst");
        row("stores", "INSERT INTO StoreMst VALUES (9, 2, 'ZZ', 'ZZ STORES', '', 1)", "StoreMst");
        row("godowns", "INSERT INTO GdnMst VALUES (9, 2, 'ZZ', 'ZZ GODOWN', '', 1)", "GdnMst");
        row("consignee categories", "INSERT INTO CngeeCat VALUES (9, 'ZZ CATEGORY')", "CngeeCat");
        row("natures of removal", "INSERT INTO NatRmvMst VALUES (9, 'ZZ NATURE')", "NatRmvMst");
        row("packing methods", "INSERT INTO PackMst VALUES (9, 'ZZ PACKING')", "PackMst");
        row("document extra fields", "INSERT INTO SpFldMst VALUES (9, 2, '1', 164, 'ZZ FIELD', '0')",
            "SpFldMst");
        // The challan DC/1 fails at the stock line of its second line, after
        // its header, stock header and first lines.
        QTest::newRow("delivery challans")
            << QString() << true << QStringLiteral("SF2")
            << QStringList{QStringLiteral("SP"), QStringLiteral("SF1"), QStringLiteral("SPDet"),
                           QStringLiteral("SF2"), QStringLiteral("MdlsDefM")}
            << QStringLiteral("delivery challans");
    }
    void failureMidwayRollsTheStepBack() {
        QFETCH(QString, extra);
        QFETCH(bool, yearFile);
        QFETCH(QString, failing);
        QFETCH(QStringList, tables);
        QFETCH(QString, step);
        if (!extra.isEmpty()) srcFile(QStringLiteral("M2.sdb")).execute(extra);
        db::Connection& cur = yearFile ? cnYear : cnMaster;
        // The prefix names the current company's own file, so the count cannot fall on a temporary
        // table of the same name.
        auto rows = [&](const QString& table) {
            return count(cur, QStringLiteral("SELECT count(*) FROM main.") + table);
        };
        QList<int> before;
        for (const QString& t : tables)
            before << rows(t);
        // The limit for the trigger below. It lets exactly one new row through: with 3 rows
        // before, the first insert finds 3, which is not above 3, and the second finds 4 and
        // fails.
        const int failingBefore = rows(failing);
        // A temporary trigger belongs to this connection and is not stored in the file, so the
        // schema of the company's file stays what the program made. ABORT undoes the failing
        // statement only; taking back the earlier rows of the step is left to the import, which is
        // what the test is about.
        cur.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.%1 WHEN "
                                   "(SELECT count(*) FROM main.%1) > %2 "
                                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                        .arg(failing)
                        .arg(failingBefore));

        const ImportOutcome out = run(true, true);
        QVERIFY(!out.ok);
        // The whole message is compared. It names the step and what to do, and the text 'injected
        // failure' from the database does not appear in it.
        QCOMPARE(out.error, QStringLiteral("The import stopped at the %1: The program met a fault while "
                                           "working on the company's files, so this step was not done.\nNote "
                                           "what you were doing and tell whoever looks after the program.")
                                .arg(step));
        // An open transaction would keep the file locked and would carry later writes along with
        // it, so both connections are checked, whichever of the two the step wrote.
        QVERIFY(!cnMaster.inTransaction() && !cnYear.inTransaction());
        for (int i = 0; i < tables.size(); ++i)
            QVERIFY2(rows(tables[i]) == before[i], qPrintable(tables[i]));
        const QStringList log = logLines(logPath());
        // The message stands last but one in the log, followed by a closing line. The counts of
        // the steps that were finished come before it.
        QCOMPARE(log.at(log.size() - 2), out.error);
        // The steps before it stay merged.
        if (step != QLatin1String("countries")) {
            // value(0) gives an empty text when the list is empty, so a run that stopped too early
            // fails the comparison and does not read past the end.
            QCOMPARE(out.counts.value(0), QStringLiteral("Countries Merged : 1"));
            QCOMPARE(count(cnMaster,
                           QStringLiteral("SELECT count(*) FROM CountryMst WHERE CountryName = 'NEPAL'")),
                     1);
        }

        // Nothing half-written is left in the way: the same run goes through,
        // and writes at least the two rows the failure came between.
        cur.execute(QStringLiteral("DROP TRIGGER injected"));
        // Now without the trigger, on the same files. The rows merged in the first run are found
        // again by name, and the failed step is done from its beginning.
        const ImportOutcome again = run(true, true);
        QVERIFY2(again.ok, qPrintable(again.error));
        QVERIFY(rows(failing) >= failingBefore + 2);
    }

    // The company's own year file changed by another program while the
    // company is open (SQL stored to run on a write, calling a faulty
    // function; a table SQLite cannot take): the library stops the import at
    // that file, in the data layer's words, with nothing of the step written
    // and no crash.
    void targetChangedWhileOpenStopsTheImport_data() {
        QTest::addColumn<QStringList>("planted"); // by another program
        QTest::addColumn<QString>("named");
        // Selects three of the planted texts by name, each with what the message has to name. If a
        // name is changed in the helper, its row here disappears without a failure, so the two
        // must be kept in step.
        const QMap<QString, QString> stopped{
            {QStringLiteral("a CHECK calling rtreenode"), QStringLiteral("the SQL function rtreenode")},
            {QStringLiteral("a DEFAULT calling rtreenode"), QStringLiteral("the SQL function rtreenode")},
            {QStringLiteral("a table as a select"), QStringLiteral("an object ZZ")}};
        for (const testsupport::PlantedText& p :
             testsupport::plantedTexts(QStringLiteral("SPDet"), QStringLiteral("RetlCode")))
            if (stopped.contains(p.name))
                QTest::newRow(qPrintable(p.name)) << p.statements << stopped[p.name];
    }
    void targetChangedWhileOpenStopsTheImport() {
        QFETCH(QStringList, planted);
        QFETCH(QString, named);
        const QList<int> before = footprint();
        QString failure;
        // The file is altered behind the back of cnYear, which has it open and may still hold the
        // old schema. The import has to notice this in its own checks or be stopped by the
        // library.
        QVERIFY2(testsupport::changeAsAnotherProgram(cnYear.path(), Globals::dbKey(), planted, &failure),
                 qPrintable(failure));
        const ImportOutcome out = run(true, true);
        QVERIFY(!out.ok);
        QVERIFY2(out.error.contains(named) && out.error.contains(cnYear.path()), qPrintable(out.error));
        QVERIFY(!cnMaster.inTransaction() && !cnYear.inTransaction());
        // Masters may have been merged before the year file was reached, so only the last five
        // counts are compared. They are skipped for the table ZZ, as counting would read the same
        // year file that can no longer be read.
        if (named != QLatin1String("an object ZZ"))
            QCOMPARE(footprint().mid(footprint().size() - 5), before.mid(before.size() - 5));
    }

    // Source rows the copy cannot take as they are: the run goes on, the log
    // says what was done with them, and a second run doubles nothing.
    void sourceFaultsAreLoggedAndSkipped_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("logLine"); // expected after the first run; empty for none
        QTest::addColumn<bool>("yearCheck");  // the check reads the current year's file
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedSql"); // on the current masters, when the value is an id
        const QString master = QStringLiteral("M2.sdb"), year = QStringLiteral("Y2_2026.mdb");
        // Five ids in one text: salesman, godown and voucher of the challan, then salesman and
        // godown of its stock header. The join goes by kind, number, prefix, company and year, as
        // the header has those in common with the challan.
        const QString dc1Ids = QStringLiteral(
            "SELECT s.SManId || '/' || s.GdnId || '/' || s.File1Id || '/' || f.SManId || '/' || f.GdnId "
            "FROM SP s JOIN SF1 f ON f.DocId = s.DocId AND f.DocNo = s.DocNo AND f.DocPrefix = s.DocPref "
            "AND f.NewId = s.NewId AND f.OldId = s.OldId WHERE s.DocPref = 'DC/' AND s.DocNo = 1 AND "
            "s.DocId = 164 AND s.NewId = 1 AND s.OldId = 2");
        // "0/0/0" says that no DC/2 exists and that no line without a product is in either line
        // table. The last two would be non-zero if the challan had been copied with its unknown
        // product set to 0.
        const QString noDc2 = QStringLiteral("SELECT (SELECT count(*) FROM SP WHERE DocNo = 2 AND DocId = "
                                             "164) || '/' || (SELECT count(*) FROM "
                                             "SPDet WHERE ifnull(PrdId, 0) = 0) || '/' || (SELECT count(*) "
                                             "FROM SF2 WHERE ifnull(PrdId, 0) = 0)");
        const QString dc2Head = QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, "
                                               "DocDate, Act1Id) VALUES (13, 'DC/', 2, "
                                               "2, 3, 164, '2026-05-04', 31)");

        // The log shows the name trimmed, the table keeps it with its blank. The second half of
        // the check looks at a location, which is merged after the products, to show that the run
        // did not stop at this row.
        QTest::newRow("product names a missing group")
            << master
            << QStringList{QStringLiteral(
                   "INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdGrpId) VALUES (9, 2, 'ZZ LAST ', 42)")}
            << QStringLiteral(
                   "Product \"ZZ LAST\": its group 42 is not in the source company; the product is "
                   "merged without a group.")
            << false
            << QStringLiteral("SELECT PrdGrpId || '/' || (SELECT count(*) FROM LocMst WHERE LocName = "
                              "'KATHMANDU DEPOT') FROM PrdMst WHERE PrdName = 'ZZ LAST '")
            << QStringLiteral("0/1") << QString();
        QTest::newRow("challan without number")
            << year
            << QStringList{QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, "
                                          "DocDate) VALUES (99, 'DC/', NULL, 2, 3, 164, '2026-05-04')")}
            << QStringLiteral(
                   "Delivery challan of prefix \"DC/\" dated 04-May-2026 has no number; it is not copied.")
            << true << QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 164 AND ifnull(DocNo, 0) = 0")
            << QStringLiteral("0") << QString();
        // Two blanks count as no number. This challan has no date either, so the message leaves
        // out the "dated" part that the row before has, and it shows the prefix trimmed but in its
        // own case.
        QTest::newRow("challan number of blanks")
            << year
            << QStringList{QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId) VALUES "
                                          "(98, ' dc/x ', '  ', 2, 3, 164)")}
            << QStringLiteral("Delivery challan of prefix \"dc/x\" has no number; it is not copied.") << true
            << QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 164 AND fold(trim(DocPref)) = 'dc/x'")
            << QStringLiteral("0") << QString();
        QTest::newRow("challan number of letters")
            << year
            << QStringList{QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId) VALUES "
                                          "(97, 'DC/', 'A7', 2, 3, 164)")}
            << QStringLiteral(
                   "Delivery challan of prefix \"DC/\" has no valid number (\"A7\"); it is not copied.")
            << true << QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 164 AND DocNo = 'A7'")
            << QStringLiteral("0") << QString();
        // The first line is in order and only the second names an unknown product. The challan is
        // left out as a whole, since copying just the first line would give a document with wrong
        // totals and stock.
        QTest::newRow("product not in the source")
            << year
            << QStringList{dc2Head,
                           QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, "
                                          "Rate) VALUES (30, 13, 1, 1, 1, 1, 5), (31, 13, 2, 99, 1, 1, 5)")}
            << QStringLiteral(
                   "Delivery challan DC/2 is not copied: its product 99 is not in the source company.")
            << true << noDc2 << QStringLiteral("0/0/0") << QString();
        // Product 8 is in the source file but belongs to company 5 there, so no merge brings it
        // over. The message gives its name, whereas a product that is not in the source can only
        // be named by its number.
        QTest::newRow("product not in the current company")
            << year
            << QStringList{dc2Head,
                           QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, "
                                          "Rate) VALUES (30, 13, 1, 8, 1, 1, 5)")}
            << QStringLiteral(
                   "Delivery challan DC/2 is not copied: the current company holds no product \"ZZ OTHER\".")
            << true << noDc2 << QStringLiteral("0/0/0") << QString();
        // Ids without a counterpart become 0 without a line in the log. The challan is complete
        // without them, unlike one with an unknown product.
        QTest::newRow("salesman, godown and voucher of nothing here")
            << year
            << QStringList{QStringLiteral(
                   "UPDATE SP SET SManId = 3, GdnId = 5, File1Id = 77 WHERE SPId = 10")}
            << QString() << true << dc1Ids << QStringLiteral("0/0/0/0/0") << QString();
        QTest::newRow("godown translated by name")
            << year << QStringList{QStringLiteral("UPDATE SP SET SManId = 3, GdnId = 1 WHERE SPId = 10")}
            << QString() << true << dc1Ids << QString()
            << QStringLiteral("SELECT '0/' || GdnId || '/0/0/' || GdnId FROM GdnMst WHERE NewId = 1 AND "
                              "GdnName = 'PORT GODOWN'");
    }
    void sourceFaultsAreLoggedAndSkipped() {
        QFETCH(QString, file);
        QFETCH(QStringList, damage);
        QFETCH(QString, logLine);
        QFETCH(bool, yearCheck);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(QString, expectedSql);
        {
            // A product of another company of the source folder, which no merge brings over.
            db::Connection m = srcFile(QStringLiteral("M2.sdb"));
            m.execute(QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName) VALUES (8, 5, 'ZZ OTHER')"));
            db::Connection cn = srcFile(file);
            for (const QString& sql : damage)
                cn.execute(sql);
        }
        db::Connection& checked = yearCheck ? cnYear : cnMaster;

        const ImportOutcome first = run(true, true);
        QVERIFY2(first.ok, qPrintable(first.error));
        QStringList log = logLines(logPath());
        QVERIFY2(log.contains(QStringLiteral("DC164 Merged : 1")), qPrintable(log.join(QLatin1Char('|'))));
        if (!logLine.isEmpty()) QVERIFY2(log.contains(logLine), qPrintable(log.join(QLatin1Char('|'))));
        // The key of the godown is given out by the run, so the expected text can be computed only
        // now. It is kept in the variable, because the second run has to leave the same value.
        if (!expectedSql.isEmpty()) expected = one(cnMaster, expectedSql).toString();
        QCOMPARE(one(checked, check).toString(), expected);

        // The faulty rows are still in the source for the second run. They have to be passed over
        // again, and those merged with a gap, like the product without a group, have to be
        // recognised.
        const QList<int> after = footprint();
        const ImportOutcome second = run(true, true);
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(footprint(), after);
        log = logLines(logPath());
        QVERIFY2(log.contains(QStringLiteral("DC164 Merged : 0")), qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(one(checked, check).toString(), expected);
    }

    // The folder list opens at the program folder, the folders above it open,
    // and it is still shown and chosen once the list has read the folders
    // above it and sorted them.
    void folderListOpensAtTheProgramFolder() {
        frmImport w;
        auto* dirs = w.findChild<QTreeView*>(QStringLiteral("Dir1"));
        const auto* model = qobject_cast<const QFileSystemModel*>(dirs->model());
        QVERIFY(model);
        QStringList loaded;
        // Connected before the window is shown. QFileSystemModel reads folders in the background,
        // and a signal sent before the connection would be lost and leave the wait below to run
        // out.
        connect(model, &QFileSystemModel::directoryLoaded, this,
                [&loaded](const QString& path) { loaded << path; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString home = QDir(m_dest->path()).absolutePath();
        // Waits for the parent of the program folder, as reading and sorting it moves the rows
        // around the chosen one. The long limit is for slow disks; the wait ends as soon as the
        // signal has come.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.contains(QFileInfo(home).absolutePath()), 30000);
        // The sort that follows a read, and what follows the sort.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // A current index alone is not enough: after sorting it may lie outside the visible part.
        // The rectangle must meet the viewport, so the user sees the folder that is chosen.
        QVERIFY(dirs->visualRect(dirs->currentIndex()).intersects(dirs->viewport()->rect()));
        QCOMPARE(model->filePath(dirs->currentIndex()), home);
        QCOMPARE(w.sourceFolder(), home);
        // Climbs from the chosen folder to the root of the view. A single collapsed folder on the
        // way would hide it although it is still the current one.
        for (QModelIndex up = dirs->currentIndex().parent(); up.isValid() && up != dirs->rootIndex();
             up = up.parent())
            QVERIFY2(dirs->isExpanded(up), qPrintable(model->filePath(up)));
        QTRY_VERIFY(dirs->visualRect(dirs->currentIndex()).intersects(dirs->viewport()->rect()));
    }

    // The window: Ok without a source, the check boxes, a missing database,
    // the picker, and a run that ends with its summary and closes the window.
    void windowWithoutSource() {
        QFile old(logPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A line to recognise the old log by. Pressing Ok without a source must stop before the
        // log is started, since starting it would wipe out the record of the last import.
        old.write("kept\r\n");
        old.close();

        frmImport w;
        auto* ok = w.findChild<QPushButton*>(QStringLiteral("CmdOk"));
        auto* trans = w.findChild<QCheckBox*>(QStringLiteral("chTrans"));
        auto* masters = w.findChild<QCheckBox*>(QStringLiteral("ChMaster"));
        QVERIFY(ok && trans && masters);
        QVERIFY(!masters->isChecked() && !trans->isChecked());
        QVERIFY(w.findChild<QProgressBar*>(QStringLiteral("PrgBar1"))->isHidden());
        {
            // The expectation has to stand before the click, because the box is answered while
            // mouseClick is still running. The inner block limits it to this one click.
            testsupport::Prompts p;
            p.expect(QStringLiteral("No Company to import data."));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(p.shown().at(0).title, QStringLiteral("validation Message"));
        }
        QCOMPARE(logLines(logPath()), QStringList{QStringLiteral("kept")});

        // Ticking Transactions ticks Masters as well, but it does not hold it: Masters can be
        // cleared while Transactions stays on, and clearing Transactions then changes nothing
        // more.
        trans->click();
        QVERIFY(masters->isChecked());
        masters->click();
        trans->click();
        QVERIFY(!masters->isChecked()); // clearing Transactions leaves Masters alone

        // A folder without a system database.
        QTemporaryDir empty;
        w.selectFolder(empty.path());
        QCOMPARE(w.sourceFolder(), QDir(empty.path()).absolutePath());
        {
            testsupport::Prompts p;
            p.expect(QStringLiteral("Database files not found in the Selected path."));
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CmdSelComp")), Qt::LeftButton);
        }
        // "Select from Current Location" takes the program folder whatever Dir1 shows.
        auto* current = w.findChild<QCheckBox*>(QStringLiteral("ChCurrent"));
        current->click();
        // The empty folder is still selected in the list, yet the source folder is now the
        // program's own. The list is disabled at the same time, so it does not look as if it still
        // decided.
        QCOMPARE(QDir(w.sourceFolder()).absolutePath(), QDir(m_dest->path()).absolutePath());
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Dir1"))->isEnabled());

        // Esc is Cancel.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The key goes to the widget that has the focus, and shortcuts work only in an active
        // window, hence the wait before it.
        current->setFocus();
        QTest::keyClick(current, Qt::Key_Escape);
        QTRY_VERIFY(!w.isVisible());
    }

    void windowPicksAndRuns() {
        auto* w = new frmImport;
        // Follows the window without owning it. The window closes after the run and may delete
        // itself then; in that case the pointer is null, the last check accepts it, and the delete
        // at the end does nothing.
        QPointer<frmImport> alive(w);
        w->show();
        w->selectFolder(m_src);
        // Registered before the click, since the picker is modal and the click does not return
        // until it is closed. The code runs inside the picker's own event loop.
        testsupport::onNextModal([](QWidget* picker) {
            auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
            QVERIFY(tree);
            QTreeWidgetItem* year = company::findNode(tree, company::yearKey(kSrcYear));
            QVERIFY(year);
            tree->setCurrentItem(year);
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdSelComp")), Qt::LeftButton);
        QCOMPARE(w->source().newId(), kSrcCompany);
        QCOMPARE(w->source().oldId(), kSrcYear);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblCompName"))->text(),
                 QStringLiteral("GIRNAR EXPORTS  \n (From 01-Apr-2026  To 31-Mar-2027)"));
        // Once a company is chosen, the check box for the program's own folder is locked, as it
        // would change the folder under an open source. Choosing again stays possible through the
        // button.
        QVERIFY(!w->findChild<QCheckBox*>(QStringLiteral("ChCurrent"))->isEnabled());
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("CmdSelComp"))->isEnabled());

        w->findChild<QCheckBox*>(QStringLiteral("chTrans"))->click();
        // Leaves Transactions ticked alone. The products still have to be merged, because challans
        // are translated by the names of masters in the current company and would find none of the
        // new ones.
        w->findChild<QCheckBox*>(QStringLiteral("ChMaster"))
            ->click(); // Transactions still brings the masters
        {
            testsupport::Prompts p;
            p.expect(QStringLiteral("Products Merged : 3"));
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CmdOk")), Qt::LeftButton);
            QVERIFY(p.lastText().contains(QStringLiteral("DC164 Merged : 1")));
        }
        QVERIFY(logLines(logPath()).contains(QStringLiteral("DC164 Merged : 1")));
        QTRY_VERIFY(alive.isNull() || !alive->isVisible());
        // Frees the window if it was only hidden. With the pointer already null this has no
        // effect.
        delete alive.data();
    }

    // A source file holding what the program never makes (a full-text table
    // over a view of a faulty function, an endless view, a trigger, a view that
    // the schema calls a table), or a table or index in a form the program
    // never makes (a CHECK or a DEFAULT calling a faulty function, an index
    // over an expression or under a condition, a table as a select), is
    // refused before anything of it is read, naming the file and the object,
    // whether it is the company list, the masters or the year: no crash, no
    // endless run, nothing written.
    void plantedSourceObjectsAreRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("planted"); // by another program
        QTest::addColumn<QString>("object");
        // A recursion without an end condition. A query that reads it never comes to its last row,
        // so the refusal has to come from looking at the schema, before a row is asked for.
        const QString endless =
            QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ");
        // A full-text table as a program that has the module writes it.
        auto fullText = [](const QString& table, const QString& declared) {
            // Writes the schema row directly, which does not need the module that CREATE VIRTUAL
            // TABLE would. Root page 0 is what SQLite stores for a table without pages of its own.
            // The declared columns use double quotes, because the whole text stands between single
            // ones.
            return QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                                  "VALUES ('table', '%1', '%1', 0, 'CREATE VIRTUAL TABLE %1 USING %2')")
                .arg(table, declared);
        };
        // The real table is dropped first to free its name. The message names the view behind the
        // new table, so the check goes through all objects and does not stop at those the import
        // reads.
        QTest::newRow("products: full-text table over a faulty view")
            << QStringLiteral("M2.sdb")
            << QStringList{QStringLiteral("DROP TABLE PrdMst"),
                           QStringLiteral("CREATE VIEW PrdCalc AS SELECT 2 AS NewId, 1 AS PrdId, "
                                          "rtreenode(2, x'0000ffff') AS PrdName"),
                           fullText(QStringLiteral("PrdMst"),
                                    QStringLiteral("fts4(content=\"PrdCalc\", NewId, PrdId, PrdName)"))}
            << QStringLiteral("a view PrdCalc");
        QTest::newRow("products: endless view")
            << QStringLiteral("M2.sdb")
            << QStringList{QStringLiteral("DROP TABLE PrdMst"),
                           QStringLiteral("CREATE VIEW PrdMst AS ") + endless +
                               QStringLiteral("SELECT 2 AS NewId, n AS PrdId, 'P' || n AS PrdName FROM r")}
            << QStringLiteral("a view PrdMst");
        QTest::newRow("units: trigger")
            << QStringLiteral("M2.sdb")
            << QStringList{QStringLiteral("CREATE TRIGGER UnitAdded AFTER INSERT ON UnitMst BEGIN "
                                          "DELETE FROM UnitMst; END")}
            << QStringLiteral("a trigger UnitAdded");
        QTest::newRow("units: a view the schema calls a table")
            << QStringLiteral("M2.sdb")
            << QStringList{QStringLiteral("DROP TABLE UnitMst"),
                           QStringLiteral(
                               "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES "
                               "('table', 'UnitMst', 'UnitMst', 0, 'CREATE VIEW UnitMst AS ") +
                               endless +
                               QStringLiteral("SELECT n AS UnitId, ''U'' || n AS UnitName FROM r')")}
            << QStringLiteral("an object UnitMst"); // SQLite takes no such schema: it names the object
        QTest::newRow("company list: full-text table over a faulty view")
            << QStringLiteral("VLSYSDB.MDB")
            << QStringList{QStringLiteral("DROP TABLE NewMst"),
                           QStringLiteral("CREATE VIEW NewCalc AS SELECT 2 AS NewId, "
                                          "rtreenode(2, x'0000ffff') AS NewName"),
                           fullText(QStringLiteral("NewMst"),
                                    QStringLiteral("fts4(content=\"NewCalc\", NewId, NewName)"))}
            << QStringLiteral("a view NewCalc");
        QTest::newRow("year: endless view") << QStringLiteral("Y2_2026.mdb")
                                            << QStringList{QStringLiteral("CREATE VIEW SPAll AS ") + endless +
                                                           QStringLiteral("SELECT n AS SPId FROM r")}
                                            << QStringLiteral("a view SPAll");
        // One place in each of the three files, combined with each of the planted texts by the
        // loop below. The table and the column must exist in that file, since the helper builds
        // its statements from them.
        const struct {
            const char* what;
            const char* file;
            const char* table;
            const char* column;
        } planted[] = {{"year", "Y2_2026.mdb", "SPDet", "RetlCode"},
                       {"units", "M2.sdb", "UnitMst", "UnitSName"},
                       {"company list", "VLSYSDB.MDB", "NewMst", "NewName"}};
        for (const auto& at : planted)
            for (const testsupport::PlantedText& p :
                 testsupport::plantedTexts(QString::fromLatin1(at.table), QString::fromLatin1(at.column)))
                QTest::addRow("%s: %s", at.what, qPrintable(p.name))
                    << QString::fromLatin1(at.file) << p.statements << p.object;
        // Tables or indexes on another object's pages, every CREATE text the
        // program's own (a term would otherwise be read from the products' pages).
        for (const testsupport::PlantedText& p : testsupport::plantedRoots(
                 QStringLiteral("TermMst"), QStringLiteral("PrdMst"), QStringLiteral("PrdMst"),
                 QStringLiteral("PrdMst_Name"), QStringLiteral("PrdMst_Code")))
            QTest::addRow("masters: %s", qPrintable(p.name))
                << QStringLiteral("M2.sdb") << p.statements << p.object;
        for (const testsupport::PlantedText& p :
             testsupport::plantedRoots(QStringLiteral("SPDet"), QStringLiteral("SP"), QStringLiteral("SP"),
                                       QStringLiteral("SP_Date"), QStringLiteral("SP_DocNo")))
            QTest::addRow("year: %s", qPrintable(p.name))
                << QStringLiteral("Y2_2026.mdb") << p.statements << p.object;
    }
    void plantedSourceObjectsAreRefused() {
        QFETCH(QString, file);
        QFETCH(QStringList, planted);
        QFETCH(QString, object);
        const QString path = Paths::inFolder(m_src, file);
        QString failure;
        QVERIFY2(testsupport::changeAsAnotherProgram(path, Globals::dbKey(), planted, &failure),
                 qPrintable(failure));
        const QList<int> before = footprint();
        QString error;
        // Depending on the file, the refusal is thrown while the source is opened or returned by
        // the run. Both lead to the same text, and the checks after it do not care which way it
        // came.
        try {
            const ImportOutcome out = run(true, true);
            QVERIFY(!out.ok);
            error = out.error;
        } catch (const db::DbError& e) {
            error = e.description();
        }
        // Three parts have to be there: the full path, so that the user knows which folder is
        // meant, the object, and the words that say it is not the program's own.
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral(" holds ") + object) &&
                     error.contains(QStringLiteral("by another program")),
                 qPrintable(error));
        QCOMPARE(footprint(), before);

        // Chosen in the window: the picker reads the company list, the window
        // the company's files; a box names what is refused.
        frmImport w;
        w.show();
        w.selectFolder(m_src);
        testsupport::Prompts p;
        p.expect(QStringLiteral(" holds ") + object);
        // A faulty company list is refused before the picker can show it, so no picker comes up
        // and no handler is set. For the other two files the list is in order and the year has to
        // be picked.
        if (file != QLatin1String("VLSYSDB.MDB")) {
            testsupport::onNextModal([](QWidget* picker) {
                auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
                QVERIFY(tree);
                tree->setCurrentItem(company::findNode(tree, company::yearKey(kSrcYear)));
                QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
            });
        }
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CmdSelComp")), Qt::LeftButton);
        // The year's file is read only when the run starts, so the choice itself succeeds and Ok
        // has to be pressed to meet the refusal. A faulty masters file or company list leaves the
        // window without a source, which shows as company 0.
        if (file == QLatin1String("Y2_2026.mdb")) {
            // The year is read by the run.
            QCOMPARE(w.source().newId(), kSrcCompany);
            w.findChild<QCheckBox*>(QStringLiteral("chTrans"))->click();
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CmdOk")), Qt::LeftButton);
        } else {
            QCOMPARE(w.source().newId(), 0);
        }
        QCOMPARE(p.shown().at(0).flags & 0xF0, ui::mb::Critical);
        QVERIFY2(p.shown().at(0).text.contains(path), qPrintable(p.shown().at(0).text));
        QCOMPARE(footprint(), before);
    }

    // Every read of a source file may take so many steps of the database
    // engine: a read that goes on past them (here a limit lowered below the
    // countries of the source) stops the run with a message naming the file,
    // and nothing of the step is written.
    // A source left in the middle of a save is read from a copy rolled back,
    // with the same limit.
    void endlessSourceReadStops_data() {
        QTest::addColumn<bool>("midSave");
        QTest::newRow("the file itself") << false;
        QTest::newRow("left in the middle of a save") << true;
    }
    void endlessSourceReadStops() {
        QFETCH(bool, midSave);
        {
            db::Connection m = srcFile(QStringLiteral("M2.sdb"));
            // Adds 5,001 countries, keys 1000 to 6000. With a limit of 20,000 steps there are
            // fewer than four steps for each, which is not enough to read them all.
            m.execute(QStringLiteral("INSERT INTO CountryMst (CountryId, CountryCode, CountryName) "
                                     "WITH RECURSIVE r(n) AS (SELECT 1000 UNION ALL SELECT n + 1 FROM r "
                                     "WHERE n < 6000) SELECT n, 'C', 'Country ' || n FROM r"));
        }
        if (midSave)
            QVERIFY(testsupport::leaveMidSave(
                Paths::inFolder(m_src, QStringLiteral("M2.sdb")), Globals::dbKey(),
                {QStringLiteral("UPDATE CountryMst SET CountryName = 'ZZ ' || hex(randomblob(60))")}));
        // The limit is one setting for the whole program. The guard puts it back on each way out,
        // including the early return of a failed QVERIFY, so a lowered limit cannot spoil later
        // tests.
        const qint64 limit = db::outsideReadSteps();
        const auto restore = qScopeGuard([limit] { testsupport::dbSwitches().setOutsideReadSteps(limit); });
        testsupport::dbSwitches().setOutsideReadSteps(20'000);
        const QList<int> before = footprint();
        const ImportOutcome out = run(true, false);
        QVERIFY(!out.ok);
        // The copy is read in a folder of its own, and named so.
        QVERIFY2(out.error.contains(midSave ? QStringLiteral("M2.sdb was stopped")
                                            : QStringLiteral("Reading %1 was stopped")
                                                  .arg(Paths::inFolder(m_src, QStringLiteral("M2.sdb")))),
                 qPrintable(out.error));
        // Countries are the first step, and even they are not partly merged: the read that was
        // stopped leaves none of its rows behind.
        QCOMPARE(footprint(), before);
    }

    // A source file the import cannot read, met as a clerk meets it: the
    // folder chosen in the import window, Select Company, the year picked in
    // the picker when it comes up, then Ok. One box names the file and says
    // what to do, the picker's and the import's alike; a file another
    // program holds is said in the box every window gives a busy file.
    // Nothing is written.
    void refusalsSayWhatToDo_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");      // "removed", "other key" or "held"
        QTest::addColumn<bool>("pickerOpens"); // the picker comes up and the year is picked
        QTest::addColumn<QStringList>("said"); // parts of the box's text
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        // Shared by the three rows about another password, so the same cause is bound to the same
        // words and the same advice, whichever file it is and whichever window finds it.
        const QString otherKey = QStringLiteral(
            "is not a database of this program or its key is wrong. Choose the folder of a company made by "
            "this program with the same database password, or ask whoever looks after that folder to put "
            "the company's own files back.");
        const QString critical = QStringLiteral("Validation Message");
        const QStringList busy{QStringLiteral("stayed busy"), QStringLiteral("try again")};
        const QString busyTitle = QStringLiteral("Information message");
        // The picker succeeds here and the import itself reports the file, under its own title.
        // The advice offers a way on, as the masters can be imported without this file.
        QTest::newRow("year file missing")
            << QStringLiteral("Y2_2026.mdb") << QStringLiteral("removed") << true
            << QStringList{QStringLiteral("The source year's file "), QStringLiteral("Y2_2026.mdb"),
                           QStringLiteral("is missing. Put it back in that folder, or import the masters "
                                          "alone (Transactions not ticked).")}
            << QStringLiteral("Import Product") << ui::mb::Critical;
        QTest::newRow("year file of another password")
            << QStringLiteral("Y2_2026.mdb") << QStringLiteral("other key") << true
            << QStringList{QStringLiteral("The file "), QStringLiteral("Y2_2026.mdb"), otherKey}
            << QStringLiteral("Import Product") << ui::mb::Critical;
        QTest::newRow("masters file missing")
            << QStringLiteral("M2.sdb") << QStringLiteral("removed") << true
            << QStringList{QStringLiteral("The files of the chosen company cannot be opened:"),
                           QStringLiteral("The company's masters file "), QStringLiteral("M2.sdb"),
                           QStringLiteral(" is missing. Ask whoever looks after that folder to put the "
                                          "company's own files back, or choose another company.")}
            << critical << ui::mb::Critical;
        QTest::newRow("masters file of another password")
            << QStringLiteral("M2.sdb") << QStringLiteral("other key") << true
            << QStringList{QStringLiteral("The file "), QStringLiteral("M2.sdb"), otherKey} << critical
            << ui::mb::Critical;
        // No picker appears, because without the company list there is nothing to show. The same
        // is true of the two later rows with this file.
        QTest::newRow("company list missing")
            << QStringLiteral("VLSYSDB.MDB") << QStringLiteral("removed") << false
            << QStringList{QStringLiteral("Database files not found in the Selected path.")} << critical
            << ui::mb::Critical;
        QTest::newRow("company list of another password")
            << QStringLiteral("VLSYSDB.MDB") << QStringLiteral("other key") << false
            << QStringList{QStringLiteral("The companies of this folder cannot be read:"),
                           QStringLiteral("The file "), QStringLiteral("VLSYSDB.MDB"), otherKey}
            << QStringLiteral("Critical message") << ui::mb::Critical;
        QTest::newRow("company list held") << QStringLiteral("VLSYSDB.MDB") << QStringLiteral("held") << false
                                           << busy << busyTitle << ui::mb::Information;
        QTest::newRow("masters file held") << QStringLiteral("M2.sdb") << QStringLiteral("held") << true
                                           << busy << busyTitle << ui::mb::Information;
        QTest::newRow("year file held")
            << QStringLiteral("Y2_2026.mdb") << QStringLiteral("held") << true
            << QStringList{QStringLiteral("stayed busy"), QStringLiteral("Do it again")} << busyTitle
            << ui::mb::Information;
    }
    void refusalsSayWhatToDo() {
        QFETCH(QString, file);
        QFETCH(QString, how);
        QFETCH(bool, pickerOpens);
        QFETCH(QStringList, said);
        QFETCH(QString, title);
        QFETCH(int, icon);
        const QString path = Paths::inFolder(m_src, file);
        // Holds the file only in the rows that ask for it. The optional lets the lock begin after
        // the waiting time has been shortened and end at a chosen point.
        std::optional<testsupport::HeldFile> held;
        const int wait = db::busyTimeoutMs();
        const auto restore = qScopeGuard([wait] { testsupport::dbSwitches().setBusyTimeoutMs(wait); });
        if (how == QLatin1String("held")) {
            // A file held by another is waited for before it is reported as busy. With 300
            // milliseconds the test does not sit through the usual time, and the outcome is the
            // same because the holder does not let go.
            testsupport::dbSwitches().setBusyTimeoutMs(300);
            held.emplace(path, Globals::dbKey());
        } else {
            // Done for a missing file and for one with another password alike. In the second case
            // a new database is created in its place just below.
            QVERIFY(QFile::remove(path));
        }
        if (how == QLatin1String("other key")) {
            db::Connection cn;
            cn.create(path, db::Key::fromPassword(QStringLiteral("another password")));
            // Gives the new file some content under the other password, so it is a real database
            // that merely cannot be read with this program's key.
            cn.execute(QStringLiteral("CREATE TABLE t (x)"));
        }
        const QList<int> before = footprint();
        frmImport w;
        w.show();
        w.selectFolder(m_src);
        testsupport::Prompts p;
        p.answerAll(ui::mb::OK);
        bool picked = false;
        if (pickerOpens)
            testsupport::onNextModal([&picked](QWidget* picker) {
                auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
                QTreeWidgetItem* year = tree ? company::findNode(tree, company::yearKey(kSrcYear)) : nullptr;
                if (year) {
                    // Clicks on the row as it is drawn, as a user would, and not through
                    // setCurrentItem as in the other tests. The position is relative to the
                    // viewport, which is why the click goes there and not to the tree.
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                      tree->visualItemRect(year).center());
                    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOk")),
                                      Qt::LeftButton);
                }
                // The picker hides itself when Ok has taken the year. If it is still visible, the
                // handler closes it, since its modal loop would otherwise never end and the test
                // would hang instead of failing.
                picked = !picker->isVisible();
                if (!picked) picker->close();
            });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CmdSelComp")), Qt::LeftButton);
        QCOMPARE(picked, pickerOpens);
        // The source is open only if the choice went through, which is the case for the rows about
        // the year file. For the others the box has already come, and pressing Ok would bring a
        // second one.
        if (w.source().isOpen()) {
            w.findChild<QCheckBox*>(QStringLiteral("chTrans"))->click();
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CmdOk")), Qt::LeftButton);
        }
        // One box for one cause, counted over the picker, the window and the run together. A
        // refusal reported by two of them in turn would fail here.
        QCOMPARE(p.count(), 1);
        const ui::Prompt& box = p.shown().first();
        for (const QString& part : said)
            QVERIFY2(box.text.contains(part), qPrintable(box.text));
        QCOMPARE(box.title, title);
        QCOMPARE(box.flags & 0x70, icon);
        held.reset();
        QCOMPARE(footprint(), before);
    }

    // The current company's files kept busy by another user's save: the
    // import says so in the information box every window gives a busy file,
    // and nothing of the step is merged.
    // A source file that turned busy after it was picked is said alike.
    void busyFileSaidAsEveryWindowSaysIt_data() {
        QTest::addColumn<QString>("held"); // empty: the current company's masters
        QTest::newRow("the current company's masters") << QString();
        QTest::newRow("the source's masters, after the pick") << QStringLiteral("M2.sdb");
        QTest::newRow("the source's company list, after the pick") << QStringLiteral("VLSYSDB.MDB");
    }
    void busyFileSaidAsEveryWindowSaysIt() {
        QFETCH(QString, held);
        const int wait = db::busyTimeoutMs();
        const auto restore = qScopeGuard([wait] { testsupport::dbSwitches().setBusyTimeoutMs(wait); });
        testsupport::dbSwitches().setBusyTimeoutMs(300);
        frmImport w;
        // The source is chosen while nothing is held, so the refusal comes from the run and not
        // from the choice. The hold begins only after the footprint, as counting the current
        // masters would itself run into it.
        QVERIFY(w.useSource(m_src, kSrcCompany, kSrcYear));
        const QList<int> before = footprint();
        testsupport::HeldFile holding(held.isEmpty() ? cnMaster.path() : Paths::inFolder(m_src, held),
                                      Globals::dbKey());
        testsupport::Prompts p;
        p.answerAll(ui::mb::OK);
        w.findChild<QCheckBox*>(QStringLiteral("ChMaster"))->click();
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CmdOk")), Qt::LeftButton);
        QCOMPARE(p.count(), 1);
        const ui::Prompt& box = p.shown().first();
        QVERIFY2(db::IsBusyText(box.text), qPrintable(box.text));
        // The advice differs from that for a fault: nothing is broken, and doing it again is
        // enough. The icon and the title checked next are those of information, not of an error.
        QVERIFY2(box.text.contains(QStringLiteral("so this step was not done.\nDo it again and it will go "
                                                  "through.")),
                 qPrintable(box.text));
        QCOMPARE(box.flags & 0xF0, ui::mb::Information);
        QCOMPARE(box.title, QStringLiteral("Information message"));
        // Let go before counting again, because in the first data row it is the current company's
        // own masters file that is held.
        holding.release();
        QCOMPARE(footprint(), before);
    }

    void windowReportsAFailedRun() {
        {
            db::Connection sys = srcFile(QStringLiteral("VLSYSDB.MDB"));
            sys.execute(QStringLiteral("UPDATE OldMst SET DbName = '../x' WHERE OldId = ?"), {kSrcYear});
        }
        frmImport w;
        // The choice succeeds although the stored file name is bad, since that name is judged by
        // the run. The test shows that a message which run() returns as text also reaches the user
        // as a box.
        QVERIFY(w.useSource(m_src, kSrcCompany, kSrcYear));
        w.findChild<QCheckBox*>(QStringLiteral("chTrans"))->click();
        testsupport::Prompts p;
        p.expect(QStringLiteral("refused"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CmdOk")), Qt::LeftButton);
        QCOMPARE(p.shown().at(0).flags & 0xF0, ui::mb::Critical);
    }

    // A challan copy that reads its source in several passes writes the same
    // rows, with the same keys and links, and logs the same lines as one that
    // reads it in one.
    void challansInPassesAsInOne_data() {
        // The sizes are set around DC/4, which has a head and five lines, six rows in all. It does
        // not fit into passes of 1, 3 or 5 rows and fits into 7, so both a challan larger than a
        // pass and one that shares a pass are covered.
        QTest::addColumn<int>("passRows"); // a challan's head and lines
        QTest::newRow("a challan a pass") << 1;
        QTest::newRow("3 rows") << 3;
        QTest::newRow("5 rows") << 5;
        QTest::newRow("7 rows") << 7;
    }
    void challansInPassesAsInOne() {
        QFETCH(int, passRows);
        addChallansAroundPasses();
        // Larger than the whole source, so everything is read in one pass. This run gives the
        // standard that the divided one is measured by.
        m_passRows = 1000000;
        const ImportOutcome whole = run(true, true);
        QVERIFY2(whole.ok, qPrintable(whole.error));
        // The first line holds the time of the run and can differ between the two. The rest has to
        // be equal, including the order of messages about challans that were left out.
        const QStringList wholeLog = logLines(logPath()).mid(1); // after the date and time
        QVERIFY2(wholeLog.contains(QStringLiteral("DC164 Merged : 5")),
                 qPrintable(wholeLog.join(QLatin1Char('|'))));
        const QStringList wholeRows = yearRows();

        // Starts again from an untouched company, so both runs give out keys from the same highest
        // key. Without it the second run would find all the challans present and copy nothing.
        openDestination();
        m_passRows = passRows;
        const ImportOutcome inPasses = run(true, true);
        QVERIFY2(inPasses.ok, qPrintable(inPasses.error));
        QCOMPARE(inPasses.counts, whole.counts);
        QCOMPARE(logLines(logPath()).mid(1), wholeLog);
        QCOMPARE(yearRows(), wholeRows);
    }

    // A write that fails in a later pass of the challan copy undoes the
    // passes before it too: the year file is as it was; the masters stay merged.
    void laterPassFailureUndoesEveryPass() {
        addChallansAroundPasses();
        // With a size of 1 each challan becomes a pass of its own, so several passes are complete
        // when the failure comes.
        m_passRows = 1;
        const QStringList before = yearRows();
        // DC/1, DC/2 and DC/3 go through in passes of their own; DC/4 fails at its third line.
        const int stockLines = count(cnYear, QStringLiteral("SELECT count(*) FROM SF2"));
        // Room for six new stock lines: three of DC/1, one of DC/2, none of DC/3 and the first two
        // of DC/4. The next insert finds the count six above the start and fails. The passes
        // before it must be undone too, so the transaction has to span all of them.
        cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.SF2 WHEN "
                                      "(SELECT count(*) FROM main.SF2) >= %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(stockLines + 6));
        const ImportOutcome out = run(true, true);
        QVERIFY(!out.ok);
        QVERIFY2(out.error.startsWith(QStringLiteral("The import stopped at the delivery challans:")),
                 qPrintable(out.error));
        QVERIFY(!cnYear.inTransaction());
        QCOMPARE(yearRows(), before);
        // The masters are steps of their own, finished before the challans, and their count lines
        // stay in the outcome.
        QVERIFY(out.counts.contains(QStringLiteral("Products Merged : 3")));
    }

    // A source year too large for one statement to read within the step
    // limit of another program's files (lowered here, with the year made
    // larger than its passes) is still copied whole: it is read in passes of
    // whole challans, each within the limit. Read in one pass, the same year
    // goes past the limit and nothing of it is written.
    void largeSourceYearIsCopiedInPasses_data() {
        QTest::addColumn<int>("passRows");
        QTest::addColumn<bool>("copied");
        QTest::newRow("in passes of 42 rows") << 42 << true;
        QTest::newRow("in one pass") << 1000000 << false;
    }
    void largeSourceYearIsCopiedInPasses() {
        QFETCH(int, passRows);
        QFETCH(bool, copied);
        // 100 challans of 20 lines each, after the fixture's.
        addSource(QStringLiteral("Y2_2026.mdb"),
                  {bulkRows("SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id)", 1000, 100) +
                       QStringLiteral("SELECT n, 'BIG/', n, 2, 3, 164, '2026-06-01', 31 FROM r"),
                   bulkRows("SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId)", 10000, 2000) +
                       QStringLiteral("SELECT n, 1000 + (n - 10000) / 20, 1 + (n - 10000) % 20, 1, 1, 1, 5, "
                                      "1 FROM r")});
        const qint64 limit = db::outsideReadSteps();
        const auto restore = qScopeGuard([limit] { testsupport::dbSwitches().setOutsideReadSteps(limit); });
        // Low enough that the whole year in one statement goes past it, high enough for a pass of
        // 42 rows, which is two of the added challans with their heads. Changing the size of the
        // year or of the pass means looking at this number again.
        testsupport::dbSwitches().setOutsideReadSteps(50'000);
        m_passRows = passRows;
        const int lines = count(cnYear, QStringLiteral("SELECT count(*) FROM SPDet"));
        const ImportOutcome out = run(true, true);
        if (copied) {
            QVERIFY2(out.ok, qPrintable(out.error));
            // The hundred added challans and the fixture's DC/1. The lines below add up in the
            // same way: 2,000 and the three of DC/1 make 2,003.
            QVERIFY2(out.counts.contains(QStringLiteral("DC164 Merged : 101")),
                     qPrintable(out.counts.join(QLatin1Char('|'))));
            QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SPDet")), lines + 2003);
        } else {
            QVERIFY(!out.ok);
            QVERIFY2(out.error.contains(QStringLiteral("Reading %1 was stopped")
                                            .arg(Paths::inFolder(m_src, QStringLiteral("Y2_2026.mdb")))),
                     qPrintable(out.error));
            // The count of lines is unchanged, so the stopped read did not leave the first
            // challans behind.
            QCOMPARE(count(cnYear, QStringLiteral("SELECT count(*) FROM SPDet")), lines);
        }
    }

    // Each move of a bar repaints the window: the rows bar of every merge
    // moves as its rows grow by a hundredth of them (every row up to a
    // hundred rows) and at its last row, and the stages bar goes through its
    // stages only for products at which the rows bar moves.
    void barsMoveByTheHundredth_data() {
        QTest::addColumn<int>("extra"); // terms and products added to the source
        // The names give the number of source products, which is this number plus the four of the
        // fixture. 254 rows move the bar by 3 and 1,004 rows by 11, so both the case of a step of
        // one and the rounding upwards are covered.
        QTest::newRow("30 products: every row") << 26;
        QTest::newRow("254 products: every third row") << 250;
        QTest::newRow("1,004 products: every eleventh row") << 1000;
    }
    void barsMoveByTheHundredth() {
        QFETCH(int, extra);
        addBulkMasters(extra);
        QList<Event> events;
        const ImportOutcome out = run(true, false, kSrcYear, &events);
        QVERIFY2(out.ok, qPrintable(out.error));

        // One pass of the rows bar, which is the merge of one master, with the stage lists shown
        // during it.
        struct Merge {
            int maximum = 0;
            QList<int> values;
            QList<QList<int>> stages;
        };
        QList<Merge> merges;
        for (const Event& e : events) {
            // A rows value of 0 marks the start of a merge. This relies on the import setting the
            // value back before it sends the new maximum; in the other order the maximum would be
            // credited to the merge before.
            if (e.bar == ImportBar::Rows && e.op == ImportBarOp::Value && e.n == 0) merges.append(Merge());
            if (merges.isEmpty()) continue;
            Merge& m = merges.last();
            if (e.bar == ImportBar::Rows && e.op == ImportBarOp::Maximum) m.maximum = e.n;
            if (e.bar == ImportBar::Rows && e.op == ImportBarOp::Value) m.values << e.n;
            if (e.bar == ImportBar::Stages && e.op == ImportBarOp::Show) m.stages.append(QList<int>());
            if (e.bar == ImportBar::Stages && e.op == ImportBarOp::Value && !m.stages.isEmpty())
                m.stages.last() << e.n;
        }
        const int products = 4 + extra;
        bool sawProducts = false;
        for (const Merge& m : std::as_const(merges)) {
            if (m.maximum == 0) continue;
            // A hundredth of the rows, rounded up: 30 rows give 129 / 100 = 1, 254 give 353 / 100
            // = 3 and 1,004 give 1103 / 100 = 11. Rounding up keeps the number of moves at a
            // hundred or below.
            const int step = (m.maximum + 99) / 100;
            QCOMPARE(m.values.first(), 0);
            QCOMPARE(m.values.last(), m.maximum);
            for (qsizetype i = 1; i < m.values.size(); ++i) {
                const int moved = m.values[i] - m.values[i - 1];
                // Each move is a full step, apart from the last, which may be shorter. With 1,004
                // rows the bar goes 11, 22 and so on to 1001 and then by 3 to the end.
                QVERIFY2(moved > 0 && moved <= step && (moved == step || m.values[i] == m.maximum),
                         qPrintable(QStringLiteral("%1 rows: %2 after %3")
                                        .arg(m.maximum)
                                        .arg(m.values[i])
                                        .arg(m.values[i - 1])));
            }
            // The merge of the products is recognised by its number of rows. The added terms come
            // to 2 more than `extra` and the products to 4 more, so the two cannot be confused. No
            // other merge may use the stages bar.
            if (m.maximum != products) {
                QVERIFY(m.stages.isEmpty());
                continue;
            }
            sawProducts = true;
            // One product at most for each move of the rows bar, each shown through its last stage.
            QVERIFY(m.stages.size() <= m.values.size() - 1);
            // A product whose stages are shown has to be shown to the end. A list that stopped
            // earlier would leave the bar half full when it is hidden.
            for (const QList<int>& st : m.stages)
                QCOMPARE(st.last(), 10);
            // Up to a hundred rows every new product is shown.
            if (products <= 100)
                QCOMPARE(m.stages.size(), 3 + extra);
            else
                QVERIFY(!m.stages.isEmpty());
        }
        // If the product merge were not recognised, the loop would check nothing about stages and
        // still pass, so its having been seen is demanded separately.
        QVERIFY(sawProducts);
    }

    // The same in the window, by the keys a clerk presses: Masters ticked
    // with Space, Alt+O. A thousand new products move the rows bar about a
    // hundred times and show the stages bar as often; the bar ends full. A
    // bar is repainted alone as it moves: the window behind it only where
    // the stages bar was hidden.
    void windowBarsMoveByTheHundredth() {
        constexpr int kExtra = 1000;
        addBulkMasters(kExtra);
        frmImport w;
        // Alt+O works through this filter, which has to be in place before the window is shown and
        // the key pressed.
        ui::AccessKeys::install(&w);
        QVERIFY(testsupport::showActive(&w));
        QVERIFY(w.useSource(m_src, kSrcCompany, kSrcYear));
        auto* rows = w.findChild<QProgressBar*>(QStringLiteral("PrgBar1"));
        auto* stages = w.findChild<QProgressBar*>(QStringLiteral("PrgBar2"));
        auto* masters = w.findChild<QCheckBox*>(QStringLiteral("ChMaster"));
        QVERIFY(rows && stages && masters);
        int productMoves = 0, highest = 0;
        // valueChanged comes only when the value really differs, so this counts moves and not
        // calls. The maximum tells the product merge from the others, which use the same bar.
        connect(rows, &QProgressBar::valueChanged, this, [&](int v) {
            if (rows->maximum() != 4 + kExtra) return;
            ++productMoves;
            highest = qMax(highest, v);
        });
        EventCount stageShows(QEvent::Show), windowPaints(QEvent::Paint);
        stages->installEventFilter(&stageShows);

        masters->setFocus();
        QVERIFY(testsupport::waitForKeysTo(masters));
        testsupport::press(Qt::Key_Space);
        QVERIFY(masters->isChecked());
        testsupport::Prompts p;
        // The summary box ends the measuring: the callback takes the filter off the window when
        // the box is met, so the repaints that box and closing cause are not counted.
        p.expect(QStringLiteral("Products Merged : %1").arg(3 + kExtra), ui::mb::OK,
                 [&] { w.removeEventFilter(&windowPaints); });
        // Put on after Masters was ticked, so the repaint caused by that key stays out of the
        // count.
        w.installEventFilter(&windowPaints);
        testsupport::press(Qt::Key_O, Qt::AltModifier);
        QVERIFY(testsupport::waitForAnimatedClicks());
        QTRY_VERIFY(p.allConsumed());
        // At most a hundred steps, with room for one more change of value. For 1,004 rows the step
        // is 11 and the bar needs fewer.
        QVERIFY2(productMoves <= 101, qPrintable(QString::number(productMoves)));
        QCOMPARE(highest, 4 + kExtra);
        QVERIFY2(stageShows.count > 0 && stageShows.count <= 100,
                 qPrintable(QString::number(stageShows.count)));
        // The window itself has to be redrawn only where the stages bar was hidden, so once for
        // each time it was shown, with two to spare. A bar that repainted the whole window at each
        // move would go far beyond this.
        QVERIFY2(windowPaints.count <= stageShows.count + 2,
                 qPrintable(QStringLiteral("%1 after %2").arg(windowPaints.count).arg(stageShows.count)));
    }

    // What a run from the source folder says, whether the source is refused
    // when it is opened or by the run.
    QString refusalOfRun() {
        // An empty text means that the run went through. Callers look for words in the result, so
        // an import that wrongly succeeds fails their check as well.
        try {
            const ImportOutcome out = run(true, true);
            return out.ok ? QString() : out.error;
        } catch (const db::DbError& e) {
            return e.description();
        }
    }

    // A source file that fails SQLite's integrity check is refused as
    // damaged, naming it, before any of it is merged: a damaged page of the
    // last master the run reads, of a table of the year the copy never
    // reads, pages that no table holds, two indexes on each other's pages.
    void damagedSourceIsRefusedBeforeAnythingIsMerged_data() {
        QTest::addColumn<QString>("file");
        // A row damages a file in one of two ways, by overwriting part of a table's page or by
        // statements that leave the schema and the pages at odds. The field for the other way
        // stays empty.
        QTest::addColumn<QString>("damagedTable"); // a page of it overwritten
        QTest::addColumn<QStringList>("planted");  // by another program
        QTest::newRow("masters: the packings' page")
            << QStringLiteral("M2.sdb") << QStringLiteral("PackMst") << QStringList{};
        QTest::newRow("year: a page the copy does not read")
            << QStringLiteral("Y2_2026.mdb") << QStringLiteral("PLA") << QStringList{};
        // The open's reads of each index (its first and last entries) find
        // nothing amiss; the run's check of each index against its table does.
        QTest::newRow("masters: the products' name and code indexes swapped, their ends alike")
            << QStringLiteral("M2.sdb") << QString()
            << (QStringList{
                    QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdCode) VALUES (90, -1, "
                                   "'A', 'A'), (91, 99, 'Z', 'Z')")}
                << testsupport::swappedRoots(QStringLiteral("PrdMst_Name"), QStringLiteral("PrdMst_Code")));
        // The schema row is deleted but the table's pages stay in the file, belonging to nothing.
        // No query would ever touch them, so only a check of the whole file can find them.
        QTest::newRow("masters: pages no table holds")
            << QStringLiteral("M2.sdb") << QString()
            << QStringList{QStringLiteral("CREATE TABLE Left (A TEXT)"),
                           QStringLiteral("INSERT INTO Left VALUES ('a'), ('b')"),
                           QStringLiteral("DELETE FROM sqlite_master WHERE name = 'Left'")};
    }
    void damagedSourceIsRefusedBeforeAnythingIsMerged() {
        QFETCH(QString, file);
        QFETCH(QString, damagedTable);
        QFETCH(QStringList, planted);
        const QString path = Paths::inFolder(m_src, file);
        if (!damagedTable.isEmpty()) {
            qint64 page = 0, pageSize = 0;
            {
                // The block closes the database before its bytes are changed below, so that no
                // open connection still has the old page in memory.
                db::Connection cn = srcFile(file);
                page = one(cn, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"),
                           {damagedTable})
                           .toLongLong();
                pageSize = one(cn, QStringLiteral("PRAGMA cipher_page_size")).toLongLong();
            }
            // Page 1 holds the schema and the file's start; damage there would be refused on
            // opening and would test something else. A result of 0 would mean that the table was
            // not found.
            QVERIFY(page > 1 && pageSize > 0);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Pages are counted from 1, so page 5 of 4,096 bytes starts at 16,384, and the writing
            // begins in its middle at 18,432. SQLCipher keeps a checksum for each page, so 64
            // changed bytes are enough for the page to be rejected.
            QVERIFY(f.seek((page - 1) * pageSize + pageSize / 2));
            QCOMPARE(f.write(QByteArray(64, '\x5a')), 64);
        }
        QString failure;
        // Called with an empty list in the rows that damaged a page, where there is nothing more
        // to change.
        QVERIFY2(testsupport::changeAsAnotherProgram(path, Globals::dbKey(), planted, &failure),
                 qPrintable(failure));
        const QList<int> before = footprint();
        const QString error = refusalOfRun();
        QVERIFY2(error.contains(QStringLiteral("The database file %1 is damaged").arg(path)),
                 qPrintable(error));
        QCOMPARE(footprint(), before);
    }

    // The source's year file held past the wait by a save under way in
    // another program (its journal beside the file): the run says the file is
    // busy, in the words every window uses, never that it was left in the
    // middle of a save; nothing is merged, the file and its journal are left
    // to that save, and the same run goes through once it is done.
    void sourceHeldByASaveUnderWayIsBusy() {
        const int wait = db::busyTimeoutMs();
        const auto restore = qScopeGuard([wait] { testsupport::dbSwitches().setBusyTimeoutMs(wait); });
        testsupport::dbSwitches().setBusyTimeoutMs(300);
        const QString path = Paths::inFolder(m_src, QStringLiteral("Y2_2026.mdb"));
        db::Connection saving = srcFile(QStringLiteral("Y2_2026.mdb"));
        // Takes the full lock at once, so another connection cannot even read the file. The lock
        // lasts until the rollback at the end of the test.
        saving.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        saving.execute(QStringLiteral("UPDATE SP SET DocRmk = 'SAVING' WHERE SPId = 10"));
        // Makes sure that the journal really exists. Without it the test would show only an
        // ordinary lock, and not that a save under way is told apart from one that was broken off.
        QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
        const QByteArray held = testsupport::fileAndJournal(path);
        const QList<int> before = footprint();
        const ImportOutcome out = run(true, true);
        QVERIFY(!out.ok);
        // The outcome carries a flag of its own for a busy file. The window can choose the
        // information box by it, and the text has to be recognisable as busy too.
        QVERIFY2(out.busy && db::IsBusyText(out.error), qPrintable(out.error));
        QVERIFY2(!out.error.contains(QStringLiteral("middle of a save")), qPrintable(out.error));
        QCOMPARE(footprint(), before);
        QCOMPARE(testsupport::fileAndJournal(path), held);
        // Ends the save and gives the file free. The same call then succeeds, which shows that the
        // failed run left nothing in the way on either side.
        saving.rollback();
        const ImportOutcome again = run(true, true);
        QVERIFY2(again.ok, qPrintable(again.error));
    }
};

// Makes the application object that the windows need and runs the private slots as tests, each
// `_data` slot feeding the test of the same name. The class is declared in this source file, so
// its moc output has to be included after it.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
