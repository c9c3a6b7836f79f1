/*
 * Names, builds and upgrades the database files of a folder from embedded schemas and seed rows.
 * The table kKinds drives the name and schema look-ups, and its order is the order of allKinds().
 * buildTemplates() makes the template files through makeFile(); createCompanyFiles() and
 * createYearFile() copy those templates and add seed rows, so the templates must be there first.
 * ensureIndexes() and ensureColumns() bring a file made from an older schema up to date over an
 * open connection. Two caches, table names by kind and password hashes, live as long as the
 * program, each behind its own mutex.
 */
#include "platform/datafiles/DataFiles.h"

#include "platform/datafiles/Seed.h"
#include "platform/db/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <sodium.h>

#include <algorithm>

#include <cstdio>

namespace datafiles {

namespace {

// One row of kKinds. The code tests installed and prefix by reading their first character, so
// neither may be a null pointer.
struct KindInfo {
    FileKind kind;
    const char* schema;    // resource under :/schema
    const char* tpl;       // template name, "" when the kind has none
    const char* installed; // name of the one file of the kind per folder, "" when per company or year
    const char* prefix;    // company file prefix, "" when not per company
};

// A new FileKind needs a row here: allKinds() is built from this table, and info() throws for a
// kind it does not list. When two schemas make a table of the same name, kindOfTable() answers
// with the kind that stands first here.
const KindInfo kKinds[] = {
    {FileKind::System, "system.sql", "VLSYSDB.tpl", "VLSYSDB.MDB", ""},
    {FileKind::DataSettings, "datset.sql", "VLDATSet1.tpl", "VLDATSet1.mdb", ""},
    {FileKind::TemplateList, "settings.sql", "", "Settings.mdb", ""},
    {FileKind::Work, "work.sql", "DataWork.tpl", "DataWork.mdb", ""},
    {FileKind::Masters, "master.sql", "Masters.tpl", "", "M"},
    {FileKind::Security, "security.sql", "Security.tpl", "", "S"},
    {FileKind::FormDefs, "formdef.sql", "FormDefs.tpl", "", "X"},
    {FileKind::Margins, "margins.sql", "Margins.tpl", "", "F"},
    {FileKind::Year, "year.sql", "YearData.tpl", "", ""},
};

// The reference points into the static table, so it stays valid for the whole run.
const KindInfo& info(FileKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k;
    throw db::DbError(-1, QStringLiteral("Unknown kind of database file."));
}

// Refuses whatever could lead out of the folder once the name is joined to it: separators of
// either style, a drive colon and two dots in a row. The dots are refused anywhere, so "a..b.mdb"
// fails as well.
bool isBareName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String("..")) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':'));
}

// Creates a keyed file with the schema of its kind, lets `fill` write rows in one
// transaction, and only then gives the file its name.
template <typename Fill> void makeFile(const QString& path, FileKind kind, const db::Key& key, Fill fill) {
    // The file grows under a temporary name, so a run broken off halfway never leaves an
    // incomplete file under the real one. A leftover .part of such a run is removed before
    // starting.
    const QString part = path + QStringLiteral(".part");
    removeFile(part);
    try {
        db::Connection cn;
        cn.create(part, key);
        quickWrites(cn);
        db::Transaction t(cn);
        // Schema and rows share one transaction: if `fill` throws, neither is committed.
        cn.executeScript(schemaSql(kind));
        fill(cn);
        t.commit();
        // Closed before the rename below, so that the file is not moved while this connection
        // still holds it.
        cn.close();
    } catch (...) {
        // Leaving the try block has already destroyed the transaction and the connection, so the
        // file is no longer held here when it is removed.
        QFile::remove(part);
        throw;
    }
    // QFile::rename() does not overwrite, so an existing file of that name has to go first.
    removeFile(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        fail(QStringLiteral("The file %1 cannot be written.").arg(path), path);
    }
}

// Checks the list before any file is made, so bad input leaves the folder untouched. A year of a
// single day passes, since only a last day before the first is refused.
void checkYears(const QList<Year>& years) {
    QSet<QString> names;
    QSet<int> ids;
    for (const Year& y : years) {
        if (y.oldId <= 0) fail(QStringLiteral("A financial year needs an id above 0."));
        if (!y.from.isValid() || !y.to.isValid() || y.to < y.from)
            fail(QStringLiteral("A financial year needs a first day on or before its last day."));
        if (!isBareName(y.dbName))
            fail(QStringLiteral("The year file name %1 is not a bare file name.").arg(y.dbName));
        // Names are compared in lower case because "Y1.mdb" and "y1.MDB" are one file on a file
        // system that ignores letter case.
        if (names.contains(y.dbName.toLower()) || ids.contains(y.oldId))
            fail(QStringLiteral("Two financial years share a file or an id."));
        names.insert(y.dbName.toLower());
        ids.insert(y.oldId);
    }
}

} // namespace

// Built once, on the first call, in the order of kKinds; the returned reference stays valid
// afterwards.
const QList<FileKind>& allKinds() {
    static const QList<FileKind> kinds = [] {
        QList<FileKind> l;
        for (const KindInfo& k : kKinds)
            l << k.kind;
        return l;
    }();
    return kinds;
}

QString templateName(FileKind kind) {
    return QString::fromLatin1(info(kind).tpl);
}

QString installedName(FileKind kind) {
    return QString::fromLatin1(info(kind).installed);
}

// Kinds without a prefix give an empty name, which callers must not join to a folder as if it were
// a file. For Margins and company 12 the result is "F12.sdb".
QString companyFileName(FileKind kind, int newId) {
    const KindInfo& k = info(kind);
    if (!*k.prefix) return {};
    return QString::fromLatin1(k.prefix) + QString::number(newId) + QStringLiteral(".sdb");
}

// The two extensions are judged in opposite ways: an .sdb file must fit the company pattern, while
// an .mdb file counts unless it is one of the installation's own, since a year file may have any
// name. So "m3.sdb" is listed and "M3a.sdb" is not. QDir::System is the filter that lets broken
// links through.
QStringList companyFilesIn(const QString& folder) {
    static const QRegularExpression companyFile(QStringLiteral("^[MSXF][0-9]+\\.sdb$"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList own;
    // Kept in lower case to match the lowered file name below, whatever the letter case on disk.
    for (const KindInfo& k : kKinds)
        if (*k.installed) own << QString::fromLatin1(k.installed).toLower();
    QStringList found;
    // A link whose file is gone (a disk not mounted) is listed too: the
    // company is still the folder's.
    for (const QFileInfo& f :
         QDir(folder).entryInfoList({QStringLiteral("*.sdb"), QStringLiteral("*.mdb")},
                                    QDir::Files | QDir::System, QDir::Name | QDir::IgnoreCase)) {
        const QString name = f.fileName();
        if (name.endsWith(QLatin1String(".sdb"), Qt::CaseInsensitive) ? companyFile.match(name).hasMatch()
                                                                      : !own.contains(name.toLower()))
            found << name;
    }
    return found;
}

// With 23 names and `shown` at 20, the text is the first 20 joined by commas, then " and 3 more".
QString namesText(const QStringList& names, int shown) {
    QString text = names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown) text += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return text;
}

QString schemaSql(FileKind kind) {
    return readResource(QStringLiteral(":/schema/") + QLatin1String(info(kind).schema));
}

// Reads the names out of the schema text and keeps them per kind, so the text is searched once for
// each kind. The lock is held during that search, and callers get their own list, not a reference
// into the cache.
QStringList tableNames(FileKind kind) {
    static QMutex mutex;
    static QHash<int, QStringList> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(int(kind));
    if (it != cache.constEnd()) return *it;
    // Takes the word right after CREATE TABLE as the name, so the schemas must put nothing between
    // the two.
    static const QRegularExpression re(QStringLiteral("CREATE\\s+TABLE\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    auto m = re.globalMatch(schemaSql(kind));
    while (m.hasNext())
        names << m.next().captured(1);
    cache.insert(int(kind), names);
    return names;
}

// `kind` may be null when only the yes or no matters; it is left as it was when no schema makes
// the table.
bool kindOfTable(const QString& table, FileKind* kind) {
    for (FileKind k : allKinds())
        for (const QString& t : tableNames(k))
            if (t.compare(table, Qt::CaseInsensitive) == 0) {
                if (kind) *kind = k;
                return true;
            }
    return false;
}

QStringList indexStatements(FileKind kind) {
    // INDEX must follow CREATE directly, which leaves out CREATE UNIQUE INDEX. A statement has to
    // begin on its own line, may run over several, and ends at its first semicolon.
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+INDEX\\s+\\w+\\s+ON\\s+[^;]+;"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    QStringList out;
    auto m = re.globalMatch(schemaSql(kind));
    while (m.hasNext())
        out << m.next().captured(0).trimmed();
    return out;
}

namespace {

// An index statement with its blanks collapsed, its letter case, any "IF NOT
// EXISTS" and the closing semicolon left aside, as sqlite_master keeps it.
QString indexForm(QString sql) {
    // "CREATE INDEX IF NOT EXISTS ixA ON T(a);" and "create index ixA  on T(a)" both become
    // "create index ixa on t(a)". Runs of blanks shrink to one but do not vanish, so "T (a)" and
    // "T(a)" still count as different.
    static const QRegularExpression ifNotExists(QStringLiteral("^CREATE INDEX IF NOT EXISTS "),
                                                QRegularExpression::CaseInsensitiveOption);
    sql = sql.simplified();
    if (sql.endsWith(QLatin1Char(';'))) sql.chop(1);
    return sql.trimmed().replace(ifNotExists, QStringLiteral("CREATE INDEX ")).toCaseFolded();
}

} // namespace

// Compares first and opens a transaction only when there is something to make, so a file that is
// up to date is not written to.
int ensureIndexes(db::Connection& cn, FileKind kind) {
    static const QRegularExpression parts(QStringLiteral("CREATE\\s+INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList missing;
    QStringList changed; // made by an earlier template over other columns: made again
    for (const QString& sql : indexStatements(kind)) {
        const QRegularExpressionMatch m = parts.match(sql);
        if (!m.hasMatch() || !cn.hasTable(m.captured(2))) continue;
        const QVariant stored = cn.scalar(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
            {m.captured(1)});
        if (stored.isNull())
            missing << sql;
        else if (indexForm(stored.toString()) != indexForm(sql)) {
            // A changed index goes on both lists: dropped by name, then made again from the
            // schema's statement. The returned count takes it once, from `missing`.
            changed << m.captured(1);
            missing << sql;
        }
    }
    if (missing.isEmpty()) return 0;
    db::Transaction t(cn);
    // The drops must come first: with IF NOT EXISTS, a create would silently keep the old index of
    // the same name.
    for (const QString& name : std::as_const(changed))
        cn.execute(QStringLiteral("DROP INDEX %1").arg(name));
    // IF NOT EXISTS lets the statement pass when another connection has made the index since the
    // comparison above.
    for (const QString& sql : std::as_const(missing))
        cn.execute(QString(sql).replace(parts, QStringLiteral("CREATE INDEX IF NOT EXISTS \\1 ON \\2")));
    t.commit();
    return int(missing.size());
}

namespace {

// The super user's password of a file made before usPassAsTyped: a hash the
// build before it marked (a password stored as typed) is one of the text as
// typed; any other keeps the earlier release's rule. Run where the column is
// added, in its transaction.
void fillPassAsTyped(db::Connection& cn) {
    // The row ids are collected first and the updates run after the query has ended, so the table
    // is not changed while it is being read.
    QList<QVariant> marked;
    for (db::Recordset rs = cn.query(QStringLiteral("SELECT rowid, usPass FROM VLCompSettings")); !rs.eof();
         rs.next())
        if (passwordMarkedAsTyped(rs[1].toString().trimmed())) marked << rs[0];
    for (const QVariant& row : std::as_const(marked))
        cn.execute(QStringLiteral("UPDATE VLCompSettings SET usPassAsTyped = 1 WHERE rowid = ?"), {row});
}

// Columns added to a schema after files were made from it, with what fills
// them in the rows already there (beyond the column's default).
struct AddedColumn {
    FileKind kind;
    const char* table;
    const char* column;
    const char* type;
    void (*fill)(db::Connection&) = nullptr;
};
// SQLite adds a NOT NULL column only with a default that is not null, so such a type needs its
// DEFAULT here. Without a default, as for SrcSrNo, existing rows read as null.
const AddedColumn kAddedColumns[] = {
    {FileKind::Year, "LnkTrn3", "SrcSrNo", "INTEGER"},
    {FileKind::System, "VLCompSettings", "usPassAsTyped", "INTEGER NOT NULL DEFAULT 0", fillPassAsTyped},
};

bool isPlainName(const QString& name) {
    return !name.isEmpty() &&
           std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

} // namespace

bool hasColumn(db::Connection& cn, const QString& schema, const QString& table, const QString& column) {
    // Pragmas take no parameters: the names are checked to be plain words.
    if (!isPlainName(schema) || !isPlainName(table))
        throw db::DbError(-1, QStringLiteral("Bad schema or table name %1.%2.").arg(schema, table), table);
    db::Recordset rs = cn.query(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table));
    for (; !rs.eof(); rs.next())
        if (rs.value(QStringLiteral("name")).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int ensureColumns(db::Connection& cn, FileKind kind) {
    // The pointers stay valid because they point into the static kAddedColumns. A table the file
    // does not have is passed over.
    const auto missing = [&cn, kind] {
        QList<const AddedColumn*> lacking;
        for (const AddedColumn& a : kAddedColumns) {
            const QString table = QString::fromLatin1(a.table), column = QString::fromLatin1(a.column);
            if (a.kind != kind || !cn.hasTable(table) || hasColumn(cn, QStringLiteral("main"), table, column))
                continue;
            lacking << &a;
        }
        return lacking;
    };
    if (missing().isEmpty()) return 0;
    // Looked at again under the write lock: another copy of the program may have
    // added the columns since.
    db::Transaction t(cn);
    // This second list decides the work and the count returned; it may be empty although the first
    // was not.
    const QList<const AddedColumn*> added = missing();
    for (const AddedColumn* a : added) {
        cn.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                       .arg(QLatin1String(a->table), QLatin1String(a->column), QLatin1String(a->type)));
        // Runs after its column exists and inside the same transaction, so a failing fill takes
        // the new column back with it.
        if (a->fill) a->fill(cn);
    }
    t.commit();
    return int(added.size());
}

// Answers from kAddedColumns alone, without opening a file, so it does not tell whether a given
// file already has the column.
bool isAddedColumn(FileKind kind, const QString& table, const QString& column) {
    return std::any_of(std::begin(kAddedColumns), std::end(kAddedColumns), [&](const AddedColumn& a) {
        return a.kind == kind && table.compare(QLatin1String(a.table), Qt::CaseInsensitive) == 0 &&
               column.compare(QLatin1String(a.column), Qt::CaseInsensitive) == 0;
    });
}

bool passwordMarkedAsTyped(const QString& hash) {
    // "$argon2id$v=19$m=65537,t=2,p=1$...": that build made its hashes with a
    // memory limit one KiB above libsodium's interactive or least one.
    static const QRegularExpression limit(QStringLiteral("^\\$argon2id?\\$v=\\d+\\$m=(\\d+),"));
    // "m=65537" is (67108864 + 1024) / 1024 and gives true, as does "m=9" from the least limit of
    // 8192 bytes. "m=65536", which hashPassword() below produces, gives false. Text of another
    // form, or a number too large to convert, also gives false.
    const QRegularExpressionMatch m = limit.match(hash);
    if (!m.hasMatch()) return false;
    bool ok = false;
    const qulonglong kib = m.captured(1).toULongLong(&ok);
    return ok && (kib == (crypto_pwhash_MEMLIMIT_INTERACTIVE + 1024) / 1024 ||
                  kib == (crypto_pwhash_MEMLIMIT_MIN + 1024) / 1024);
}

// Rights rows are found by this text, so changing kProgramName would leave rows stored under the
// old name unmatched.
QString rightsSection() {
    return QString::fromLatin1(kProgramName);
}

QString hashPassword(const QString& password) {
    // Hashing is slow on purpose; the same password hashed again in one run reuses
    // its (salted) hash, which keeps repeated sample builds quick.
    static QMutex mutex;
    static QHash<QString, QString> done;
    QMutexLocker lock(&mutex);
    auto it = done.constFind(password);
    if (it != done.constEnd()) return *it;
    // sodium_init() returns 1 when the library is already started, so only a negative value is a
    // failure.
    if (sodium_init() < 0) fail(QStringLiteral("The cryptographic library could not start."));
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        fail(QStringLiteral("A password could not be hashed (out of memory)."));
    const QString hash = QString::fromLatin1(out);
    // Stored only after success, so a failed attempt is tried afresh on the next call. The lock is
    // held all through, so a second thread asking for the same password waits and then gets this
    // hash.
    done.insert(password, hash);
    return hash;
}

// The password is read before any file is made, so the folder needs its brevix.ini beforehand.
void buildTemplates(const QString& folder) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("The folder %1 cannot be made.").arg(folder), folder);
    const db::Key key = db::Key::fromPassword(folderPassword(folder));

    for (FileKind kind : allKinds()) {
        // The template list has no template name; it is made below under its installed name.
        if (kind == FileKind::TemplateList) continue;
        makeFile(inFolder(folder, templateName(kind)), kind, key, [&](db::Connection& cn) {
            // The other templates hold the schema alone; this one also gets its shipped rows, in
            // the transaction makeFile() opened.
            if (kind != FileKind::DataSettings) return;
            SeedTarget t;
            t.files[FileKind::DataSettings] = &cn;
            applySeed(readSeed(QStringLiteral("datset.json")), t);
        });
    }

    makeFile(inFolder(folder, installedName(FileKind::TemplateList)), FileKind::TemplateList, key,
             [&](db::Connection& cn) {
                 for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
                     cn.execute(
                         QStringLiteral("INSERT INTO Files (MdlId, FileType, Ext1, FrFile, ToFile) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {16, QStringLiteral("1"), QStringLiteral("0"), templateName(k), installedName(k)});
             });
}

// checkYears() sees this year alone, so its test for a shared file or id compares nothing here.
// The company's X file must already exist, since the rows for the year go into it.
void createYearFile(const QString& folder, int newId, const Year& year) {
    checkYears({year});
    const db::Key key = db::Key::fromPassword(folderPassword(folder));
    const QString target = inFolder(folder, year.dbName);
    // Declared before the connection and the transaction, so on a failure those two are destroyed
    // first, and the list of new files last.
    CreatedFiles created;
    copyFile(inFolder(folder, templateName(FileKind::Year)), target);
    // Added only after the copy succeeded, so a copy that throws does not put a file this call
    // never made on the list.
    created.add(target);

    db::Connection cn;
    cn.open(inFolder(folder, companyFileName(FileKind::FormDefs, newId)), key);
    db::Transaction t(cn);
    SeedTarget st;
    st.newId = newId;
    st.allYears = {year};
    // Limits the seed to its per-year rows; the company's other rows were written by
    // createCompanyFiles().
    st.onlyPerYear = true;
    st.files[FileKind::FormDefs] = &cn;
    applySeed(readSeed(QStringLiteral("company.json")), st);
    t.commit();
    // Comes after the commit: until the rows are stored, the new file still counts as unfinished.
    created.dismiss();
}

// All files are copied before any row is written, because the seed is applied to the company's
// files and years together.
void createCompanyFiles(const QString& folder, int newId, const QList<Year>& years) {
    if (newId <= 0) fail(QStringLiteral("A company needs an id above 0."));
    if (years.isEmpty()) fail(QStringLiteral("A company needs a financial year."));
    checkYears(years);
    const db::Key key = db::Key::fromPassword(folderPassword(folder));

    CreatedFiles created;
    for (FileKind k : {FileKind::Masters, FileKind::Security, FileKind::FormDefs, FileKind::Margins}) {
        const QString target = inFolder(folder, companyFileName(k, newId));
        copyFile(inFolder(folder, templateName(k)), target);
        created.add(target);
    }
    for (const Year& y : years) {
        const QString target = inFolder(folder, y.dbName);
        copyFile(inFolder(folder, templateName(FileKind::Year)), target);
        created.add(target);
    }

    // Declared after `created`, so on a failure it is destroyed before the list of new files is.
    OpenFiles files(folder, newId, years, key, false);
    applySeed(readSeed(QStringLiteral("company.json")), files.target());
    // The rows must be committed before dismiss() gives up the hold on the new files; the other
    // way round, a failed commit would leave them behind without their rows.
    files.commit();
    created.dismiss();
}

} // namespace datafiles
