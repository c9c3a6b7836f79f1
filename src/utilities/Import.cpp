/*
 * Merges the masters of another company, and on request its delivery challans, into the current
 * company. ImportSource::open must succeed first; RunImport then checks the source files, plans
 * the challans, merges the masters and copies the challans, in that order. The steps share one
 * Run, which carries source, target, log, counts and the lookups already made. Because ids differ
 * between companies, the helpers at the end go from a source id to its name and from the name to
 * the current id. Failures travel as DbError up to RunImport, which turns them into the outcome
 * and a log entry.
 */
#include "utilities/Import.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/OpenForReading.h"
#include "platform/db/Values.h"
#include "utilities/ImportKit.h"

#include <QDateTime>
#include <QFileInfo>

namespace utilities {

namespace {

const QString kDateForm = QStringLiteral("dd-MMM-yyyy");

// The tables of the source company's masters file that the merges read.
const char* const kMasterTables[] = {
    "CountryMst", "StateMst", "CityMst",   "ActGrpMst", "ActMst",    "TermMst", "UnitMst",
    "PrdFld",     "PrdGrpMn", "PrdGrpMst", "PrdMst",    "PrdMst1",   "PrdMst2", "PrdMst3",
    "PrdMst4",    "PrdMst5",  "PrdSource", "PrtyWRate", "PrdDetFld", "LocMst",  "StoreMst",
    "GdnMst",     "CngeeCat", "NatRmvMst", "PackMst",   "SpFldMst"};
// The tables of the source year's file that the challan copy reads.
const char* const kYearTables[] = {"SP", "SPDet"};

template <std::size_t N>
void requireTables(db::Connection& cn, const char* const (&tables)[N], const QString& what) {
    for (const char* t : tables)
        if (!cn.hasTable(QString::fromLatin1(t)))
            throw db::DbError(0, QStringLiteral("%1 %2 is empty or damaged: it has no table %3.")
                                     .arg(what, QFileInfo(cn.path()).fileName(), QString::fromLatin1(t)));
}

// Every source file the run will read holds what it reads, checked before
// anything is written: an empty or damaged file stops the run untouched.
void checkSources(detail::Run& run, bool masters, detail::ChallanPlan& plan) {
    if (masters) requireTables(run.src.master(), kMasterTables, QStringLiteral("The source masters file"));
    if (plan.kind == detail::ChallanPlan::Copy)
        requireTables(plan.year, kYearTables, QStringLiteral("The source year's file"));
}

} // namespace

// Only a file that cannot be read with this key gets the longer advice; the number and source of
// the error are carried over so that a caller can still classify it.
void OpenSourceFile(db::Connection& cn, const QString& path, const db::Key& key) {
    try {
        db::openForReading(cn, path, key);
    } catch (const db::DbError& e) {
        // A file SQLite cannot read as a database of this key.
        if (db::kindOf(e) != db::ErrorKind::NotOurs) throw;
        throw db::DbError(e.number(),
                          db::ClerkText(e, db::Undone::Open) +
                              QStringLiteral(" Choose the folder of a company made by this program with the "
                                             "same database password, or ask whoever looks after that folder "
                                             "to put the company's own files back."),
                          e.source());
    }
}

// Works on local connections and moves them into the members at the very end, so a failure on the
// way leaves the source closed and not half open.
void ImportSource::open(const QString& folder, int newId, int oldId, const db::Key& key) {
    close();
    const QString sysPath = Paths::inFolder(folder, QStringLiteral("VLSYSDB.MDB"));
    if (folder.isEmpty() || sysPath.isEmpty() || !QFileInfo::exists(sysPath))
        throw db::DbError(
            0, QStringLiteral("The folder %1 holds no system database (VLSYSDB.MDB).").arg(folder));
    db::Connection sys, master;
    try {
        OpenSourceFile(sys, sysPath, key);
        datafiles::requireInstalledTables(sys, datafiles::FileKind::System);
    } catch (const db::DbError& e) {
        // The source's company list, named, with what is wrong with it.
        if (db::IsBusy(e)) throw;
        throw db::DbError(0,
                          QStringLiteral("The company list %1 of the source folder cannot be read.\n%2")
                              .arg(sysPath, db::ClerkText(e, db::Undone::Open)),
                          sysPath);
    }
    const QVariant name = sys.scalar(QStringLiteral("SELECT NewName FROM NewMst WHERE NewId = ?"), {newId});
    if (name.isNull())
        throw db::DbError(0, QStringLiteral("The folder %1 holds no company %2.").arg(folder).arg(newId));
    const QString masterPath = Paths::inFolder(folder, QStringLiteral("M%1.sdb").arg(newId));
    if (!QFileInfo::exists(masterPath))
        throw db::DbError(0,
                          QStringLiteral("The company's masters file %1 is missing. Ask whoever looks after "
                                         "that folder to put the company's own files back, or choose "
                                         "another company.")
                              .arg(masterPath));
    OpenSourceFile(master, masterPath, key);

    QString caption = name.toString();
    db::Recordset year =
        sys.query(QStringLiteral("SELECT OldFrDt, OldToDt FROM OldMst WHERE OldId = ?"), {oldId});
    // The year's row serves just the caption here, so a missing one is no error and leaves the
    // company name alone in it.
    if (!year.eof())
        caption += QStringLiteral("  \n (From ") + db::readDate(year, 0).toString(kDateForm) +
                   QStringLiteral("  To ") + db::readDate(year, 1).toString(kDateForm) + QLatin1Char(')');

    m_sysDb = std::move(sys);
    m_master = std::move(master);
    m_folder = folder;
    m_newId = newId;
    m_oldId = oldId;
    m_key = key;
    m_caption = caption;
}

void ImportSource::close() {
    m_master.close();
    m_sysDb.close();
    m_newId = m_oldId = 0;
    m_caption.clear();
}

// The connections are held by address and must outlive the use of the target; the other values are
// copies as they stood at the call.
ImportTarget ImportTarget::current() {
    using namespace Globals;
    ImportTarget t;
    t.master = &cnMaster;
    t.year = &cnYear;
    t.newId = intNewId;
    t.oldId = intOldId;
    t.userId = intUserId;
    t.locId = intLocId;
    t.yearFrom = dtYearFrDt;
    t.yearTo = dtYearToDt;
    t.companyName = strCompName;
    t.sttsId = strSttsId.isEmpty() ? QStringLiteral("1") : strSttsId;
    t.engnDat = strEngnDat;
    return t;
}

// Database errors of the steps do not leave this function: they end in the outcome and in the log.
// ok is set only after the last step, and a log that cannot be completed takes it back.
ImportOutcome RunImport(ImportSource& source, const ImportTarget& target, bool masters, bool transactions,
                        const QString& logPath, const ImportProgress& progress, int challanPassRows) {
    ImportOutcome out;
    if (!source.isOpen()) {
        out.error = QStringLiteral("No Company to import data.");
        return out;
    }
    detail::ImportLog log;
    if (!log.create(logPath)) {
        out.error = QStringLiteral("The import log %1 cannot be written: %2").arg(logPath, log.errorString());
        return out;
    }
    const QDateTime now = QDateTime::currentDateTime();
    log.line(QStringLiteral("Import/Merge                Date : ") + now.date().toString(kDateForm) +
             QStringLiteral("  Time : ") + now.time().toString(QStringLiteral("HH:mm")));
    log.line(QStringLiteral("Merged From (Source) : ") + source.caption());
    log.line(QStringLiteral("Current Company (Destination) : ") + target.companyName);
    log.line(QStringLiteral("Current Financial year : From ") + target.yearFrom.toString(kDateForm) +
             QStringLiteral("  To ") + target.yearTo.toString(kDateForm));
    log.line();

    detail::Run run{source, target, progress, log, out.counts, {}, challanPassRows};
    run.bar(ImportBar::Rows, ImportBarOp::Show);
    if (transactions) masters = true; // challans never come without the masters they name
    try {
        // Each source file the run reads is whole before a row of it is read.
        run.step = QStringLiteral("check of the source files");
        db::requireSoundFile(source.sysDb(), Paths::inFolder(source.folder(), QStringLiteral("VLSYSDB.MDB")));
        db::requireSoundFile(source.master(),
                             Paths::inFolder(source.folder(), QStringLiteral("M%1.sdb").arg(source.newId())));
        detail::ChallanPlan plan;
        if (transactions) {
            // The handler below names this step in its message, so it is set before the work: a
            // failure in planning is reported as a stop at the delivery challans.
            run.step = QStringLiteral("delivery challans");
            // Planned ahead of the masters merge, because checkSources needs the plan to know
            // whether the year's file will be read.
            plan = detail::PlanChallans(run);
        }
        run.step = QStringLiteral("check of the source files");
        checkSources(run, masters, plan);
        if (masters) {
            detail::MergeMasters(run);
            log.line();
        }
        if (transactions) {
            run.beginStep(QStringLiteral("delivery challans"));
            detail::CopyChallans(run, plan);
        }
        out.ok = true;
    } catch (const db::DbError& e) {
        // Another user's work is said in the words every window uses for it.
        out.busy = db::IsBusy(e);
        out.error = out.busy ? db::ClerkText(e, db::Undone::Step)
                             : QStringLiteral("The import stopped at the %1: %2")
                                   .arg(run.step, db::ClerkText(e, db::Undone::Step));
        log.line(out.busy ? QStringLiteral("The import stopped at the %1: %2").arg(run.step, out.error)
                          : out.error);
        log.line(QStringLiteral("Nothing of this step was merged; the steps logged above were merged."));
    }
    run.bar(ImportBar::Stages, ImportBarOp::Hide);
    run.bar(ImportBar::Rows, ImportBarOp::Hide);
    // close also reports a write that failed earlier in the run. An error already set is kept and
    // not replaced by this one.
    if (!log.close() && out.ok) {
        out.ok = false;
        out.error = QStringLiteral("The import log %1 could not be written completely: %2")
                        .arg(logPath, log.errorString());
    }
    return out;
}

namespace detail {

// Must give the same key as fold(trim(name)) in NameIndex::load, or equal names would not meet.
// Only spaces are cut, as SQLite's trim does, so tabs stay. For two spaces, Cash and one space, b
// stops at 2 and e at 6, leaving Cash to be folded; a text of spaces gives an empty key.
QString nameKey(const QVariant& name) {
    QString s = name.toString();
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return db::fold(s.mid(b, e - b));
}

QVariant asText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Copies the result into memory, so its rows can afterwards be read by number in any order. An
// empty keep holds all fields, otherwise those it names in any letter case.
SourceRows SourceRows::read(db::Connection& cn, const QString& sql, const QVariantList& params,
                            const QStringList& keep) {
    SourceRows r;
    db::Recordset rs = cn.query(sql, params);
    QList<int> held; // the fields held, in the order of the row's values
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QString name = rs.fieldName(i);
        const QString folded = name.toCaseFolded();
        // Of fields whose names differ at most in case the first wins, so ActId followed by ACTID
        // gives one column.
        if (r.m_columns.contains(folded)) continue;
        if (!keep.isEmpty() && !keep.contains(name, Qt::CaseInsensitive)) continue;
        // The maps point to the place in the stored row, not in the query: of fields A, B and C
        // with A and C kept, held is 0, 2 and C is found at 1.
        r.m_columns.insert(folded, int(held.size()));
        r.m_exact.insert(name, int(held.size()));
        held << i;
    }
    for (; !rs.eof(); rs.next()) {
        QVariantList row;
        row.reserve(held.size());
        for (int i : held)
            row << rs.value(i);
        r.m_rows << row;
    }
    return r;
}

QVariant SourceRows::value(int row, const QString& column) const {
    int i = m_exact.value(column, -1);
    if (i < 0) i = m_columns.value(column.toCaseFolded(), -1);
    // An unknown column throws, so a misspelt name cannot pass for a Null value.
    if (i < 0) throw db::DbError(0, QStringLiteral("The source file has no column %1.").arg(column));
    return m_rows.at(row).at(i);
}

bool ImportLog::create(const QString& path) {
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void ImportLog::line(const QString& text) {
    if (!m_file.isOpen()) return;
    // The file is opened without text mode, so the line end is written out here and is the same on
    // each platform.
    const QByteArray bytes = text.toLocal8Bit() + "\r\n";
    if (m_file.write(bytes) != bytes.size()) m_failed = true;
}

bool ImportLog::close() {
    if (!m_file.isOpen()) return !m_failed;
    // Buffered text may fail to reach the file only now, so the flush counts as well.
    if (!m_file.flush()) m_failed = true;
    m_file.close();
    return !m_failed;
}

// Keeps one prepared statement for each connection and table and reuses it while the columns stay
// the same. The values must match the columns in number and order.
void RowInserts::run(db::Connection& cn, const QString& table, const QStringList& columns,
                     const QVariantList& values) {
    Insert& insert = m_inserts[{&cn, table}];
    if (!insert.statement || insert.columns != columns) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // If preparing the new statement throws, no old one is left behind and the next call
        // prepares again.
        insert.statement.reset();
        insert.statement = std::make_unique<db::Statement>(
            cn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        insert.columns = columns;
    }
    for (int i = 0; i < values.size(); ++i)
        insert.statement->bind(i + 1, values.at(i));
    insert.statement->run();
}

void Run::count(const QString& label, qint64 n) const {
    const QString text = label + QString::number(n);
    log.line(text);
    counts << text;
}

// Looks a name up once per id and keeps the result, including the empty text for an id with no
// row. A Null id finds nothing, since an SQL comparison with Null matches no row.
QString sourceName(Run& run, const ParentTable& p, const QVariant& sourceId) {
    QHash<QString, QString>& known = run.sourceNames[p.table + QLatin1Char('|') + p.name];
    // The id as bound: its kind and its value.
    const QString id = sourceId.isNull()
                           ? QString()
                           : QString::number(sourceId.typeId()) + QLatin1Char(':') + sourceId.toString();
    auto it = known.constFind(id);
    if (it == known.cend())
        it = known.insert(
            id,
            run.src.master()
                .scalar(
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %3").arg(p.name, p.table, p.key),
                    {sourceId})
                .toString());
    return *it;
}

void NameIndex::load(db::Connection& cn, const QString& table, const QString& key, const QString& name,
                     const QString& scopeColumn, int scope) {
    m_ids.clear();
    QVariantList params;
    QString sql = QStringLiteral("SELECT %1, fold(trim(%2)) FROM %3").arg(key, name, table);
    if (!scopeColumn.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(scopeColumn);
        params << scope;
    }
    // In key order, so that of several rows of one name the first is kept.
    sql += QStringLiteral(" ORDER BY %1").arg(key);
    const QString origin = table + QLatin1Char('.') + key;
    for (db::Recordset rs = cn.query(sql, params); !rs.eof(); rs.next()) {
        const QVariant folded = rs.value(1);
        // A Null name equals no name, not even an empty one.
        if (!folded.isNull()) add(folded.toString(), db::readId(rs.value(0), origin));
    }
}

// The first request loads the index from the current company's masters file and later ones get the
// same object, so rows inserted in between are found only if they are also added to it. The key
// column is not part of the id: use the same key for a table and name column each time.
NameIndex& Run::namesOf(const QString& table, const QString& key, const QString& name,
                        const QString& scopeColumn) {
    const QString id = table + QLatin1Char('|') + name + QLatin1Char('|') + scopeColumn;
    auto it = names.find(id);
    if (it == names.end()) {
        NameIndex index;
        index.load(*t.master, table, key, name, scopeColumn, t.newId);
        it = names.emplace(id, std::move(index)).first;
    }
    return it->second;
}

// A per-company table is indexed for the target company alone, so equal names of other companies
// cannot match; other tables are indexed whole.
NameIndex& Run::namesOf(const ParentTable& p) {
    return namesOf(p.table, p.key, p.name, p.perCompany ? QStringLiteral("NewId") : QString());
}

qint64 currentId(Run& run, const ParentTable& p, const QString& name) {
    return run.namesOf(p).id(nameKey(name));
}

// The name links the two companies: source id 7 is read as its name, say Box, and Box is looked up
// among the current names, giving perhaps 12.
qint64 translate(Run& run, const ParentTable& p, const QVariant& sourceId) {
    // No source row, or one without a name: nothing to translate to.
    const QString name = sourceName(run, p, sourceId);
    // An empty name can be in the index, so without this stop a nameless source row could be tied
    // to a blank row of the current company.
    if (nameKey(name).isEmpty()) return 0;
    return currentId(run, p, name);
}

} // namespace detail

} // namespace utilities
