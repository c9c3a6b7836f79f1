#include "platform/db/Guards.h"

#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/SchemaText.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/StreamedTable.h"
#include "platform/db/TestSwitches.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <cstring>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace db {

namespace {

// The SQL functions the program's statements call (and SQLite's own
// statements for ALTER TABLE). A statement, a view or a trigger that calls
// any other is refused: a file made elsewhere may name functions of SQLite
// that this program never needs, some of them with known faults at this level.
// Those that allowPlainSqlFunctions() adds, set before any connection opens.
std::vector<QByteArray>& allowedToo() {
    static auto* names = new std::vector<QByteArray>;
    return *names;
}

} // namespace

bool isPlantedObject(const QString& name) {
    const TestSwitches* switches = testSwitches();
    return switches && switches->allowsSchemaObject(name);
}

bool isUsedFunction(const char* name) {
    static const char* const used[] = {"coalesce", "count",  "fold", "ifnull", "lower", "max",  "min",
                                       "replace",  "substr", "sum",  "total",  "trim",  "upper"};
    for (const char* u : used)
        if (sqlite3_stricmp(u, name) == 0) return true;
    for (const QByteArray& u : allowedToo())
        if (sqlite3_stricmp(u.constData(), name) == 0) return true;
    const TestSwitches* switches = testSwitches();
    return switches && switches->allowsSqlFunction(name);
}

// What SQLite's own statement for an ALTER TABLE ... ADD COLUMN calls: it
// writes the table's new CREATE text with printf, length and substr.
bool isAlterFunction(const char* name) {
    for (const char* u : {"length", "printf", "substr"})
        if (sqlite3_stricmp(u, name) == 0) return true;
    return false;
}

int authorize(void* data, int action, const char*, const char* arg2, const char*, const char*) {
    auto* state = static_cast<ConnState*>(data);
    QString refused;
    if (action == SQLITE_FUNCTION && arg2 && !isUsedFunction(arg2) &&
        !(state && state->altering && isAlterFunction(arg2)))
        refused = QStringLiteral("the SQL function %1").arg(QString::fromUtf8(arg2));
    else if ((action == SQLITE_CREATE_VTABLE || action == SQLITE_DROP_VTABLE) && arg2 &&
             sqlite3_stricmp(arg2, kStreamModule) != 0)
        refused = QStringLiteral("the table module %1").arg(QString::fromUtf8(arg2));
    if (refused.isEmpty()) return SQLITE_OK;
    if (state) state->refused = refused;
    return SQLITE_DENY;
}

int countSteps(void* data) {
    auto* state = static_cast<ConnState*>(data);
    state->steps += kStepsPerCall;
    if (state->stepLimit <= 0 || state->steps <= state->stepLimit) return 0;
    state->overLimit = true;
    return 1;
}

// True for what the program makes in a schema: a table or an index as the
// program makes it, a streamed table of this run. SQLite makes the schema
// from the CREATE text, whatever the row's type says, so the text decides:
// a CHECK, a DEFAULT, an index's expression or condition runs as the file
// says, so only the program's own texts are taken (SchemaText.h).
bool isOwnObject(const char* sql, qint64 rootPage) {
    if (!sql) return true; // an index SQLite makes for a key
    if (std::strncmp(sql, "CREATE VIRTUAL TABLE ", 21) == 0) return isOwnStreamedTable(QByteArray(sql));
    return rootPage > 0 && isOwnSchemaText(QString::fromUtf8(sql));
}

QString objectNamed(const QString& name, const QString& sql) {
    QStringList words = sql.simplified().toUpper().split(QLatin1Char(' '));
    words.removeAll(QStringLiteral("TEMP"));
    words.removeAll(QStringLiteral("TEMPORARY"));
    words.removeAll(QStringLiteral("UNIQUE"));
    const QString kind = words.value(1);
    const QString never = QStringLiteral(", which this program never makes");
    if (kind == QLatin1String("VIEW")) return QStringLiteral("a view ") + name + never;
    if (kind == QLatin1String("TRIGGER")) return QStringLiteral("a trigger ") + name + never;
    if (kind == QLatin1String("VIRTUAL")) return QStringLiteral("a virtual table ") + name + never;
    const QString what = kind == QLatin1String("TABLE")   ? QStringLiteral("a table")
                         : kind == QLatin1String("INDEX") ? QStringLiteral("an index")
                                                          : QStringLiteral("an object");
    return what + QLatin1Char(' ') + name + QStringLiteral(" made otherwise than this program makes it");
}

namespace {

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool isPlainName(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) return false;
    return true;
}

// Indexes to read, by the schema texts that declare them.
QMutex& indexesMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}

QHash<QByteArray, QList<IndexColumns>>& indexesByTexts() {
    static auto* known = new QHash<QByteArray, QList<IndexColumns>>;
    return *known;
}

// So many schemas' indexes are kept (the files of a few companies and years).
constexpr qsizetype kKeptSchemas = 64;

} // namespace

SchemaObjects schemaObjects(Connection& cn, const QString& schema) {
    SchemaObjects out;
    const QString in = quotedName(schema) + QLatin1Char('.');
    QCryptographicHash texts(QCryptographicHash::Sha256), layout(QCryptographicHash::Sha256);
    for (Recordset rs =
             cn.query(QStringLiteral("SELECT type, name, tbl_name, sql, CAST(rootpage AS INTEGER), "
                                     "(SELECT page_count FROM pragma_page_count(?)) FROM ") +
                          in + QStringLiteral("sqlite_master ORDER BY rowid"),
                      {schema});
         !rs.eof(); rs.next()) {
        const QString type = rs.value(0).toString();
        for (int i = 0; i < 4; ++i) {
            texts.addData(rs.value(i).isNull() ? QByteArray(1, '\1') : rs.value(i).toString().toUtf8());
            texts.addData(QByteArray(1, '\0'));
        }
        layout.addData(QByteArray::number(rs.value(4).toLongLong()) + '\0');
        out.pageCount = rs.value(5).toLongLong();
        if (type == QLatin1String("table") || type == QLatin1String("index"))
            out.objects.append(
                {type == QLatin1String("index"), rs.value(1).toString(), rs.value(4).toLongLong()});
    }
    out.texts = texts.result();
    layout.addData(out.texts + QByteArray::number(out.pageCount));
    out.layout = layout.result();
    return out;
}

// SQLite takes a root page from the schema as it stands: two objects on one
// b-tree read and write each other's rows, and an index on another's b-tree
// finds nothing. The checks read a few pages of each index and no row of a
// table without one.
QString misplacedRoot(const SchemaObjects& schema) {
    QHash<qint64, QString> owners{{1, QStringLiteral("the file's list of its tables")}};
    for (const SchemaObjects::Object& o : schema.objects) {
        // A virtual table; a table or an index of the program's text has a root.
        if (o.root == 0) continue;
        const QString object = (o.index ? QStringLiteral("an index ") : QStringLiteral("a table ")) + o.name;
        if (o.root < 0 || o.root > schema.pageCount)
            return object + QStringLiteral(" stored beyond the file's pages");
        if (const auto owner = owners.constFind(o.root); owner != owners.cend())
            return object + QStringLiteral(" stored in the same pages as ") + *owner;
        owners.insert(o.root, object);
    }
    return {};
}

QList<IndexColumns> indexesToRead(Connection& cn, const QString& schema, const SchemaObjects& objects) {
    {
        QMutexLocker lock(&indexesMutex());
        if (const auto known = indexesByTexts().constFind(objects.texts); known != indexesByTexts().cend())
            return *known;
    }
    QSet<QString> listed;
    for (const SchemaObjects::Object& o : objects.objects)
        if (o.index) listed.insert(o.name);
    QList<IndexColumns> indexes;
    // A table without rowids is stored in its key's b-tree, an index with no
    // row of its own in the schema: its indexes are not read.
    QSet<QString> withoutRowids;
    for (Recordset rs = cn.query(
             QStringLiteral("SELECT m.name, l.name, l.origin, l.partial, i.name, i.coll, i.desc FROM ") +
                 quotedName(schema) +
                 QStringLiteral(
                     ".sqlite_master AS m, pragma_index_list(m.name, ?) AS l, "
                     "pragma_index_xinfo(l.name, ?) AS i WHERE m.type = ? AND "
                     "CAST(m.rootpage AS INTEGER) > 0 AND i.key = 1 ORDER BY m.rowid, l.name, i.seqno"),
             {schema, schema, QStringLiteral("table")});
         !rs.eof(); rs.next()) {
        const QString table = rs.value(0).toString(), name = rs.value(1).toString();
        if (rs.value(2).toString() == QLatin1String("pk") && !listed.contains(name))
            withoutRowids.insert(table);
        if (rs.value(3).toInt() != 0) continue;
        if (indexes.isEmpty() || indexes.last().name != name) indexes.append({table, name, {}, {}, {}});
        indexes.last().columns << (rs.value(4).isNull() ? QString() : rs.value(4).toString());
        indexes.last().collations << rs.value(5).toString();
        indexes.last().descending << (rs.value(6).toInt() != 0);
    }
    indexes.removeIf([&](const IndexColumns& index) { return withoutRowids.contains(index.table); });
    QMutexLocker lock(&indexesMutex());
    if (indexesByTexts().size() >= kKeptSchemas) indexesByTexts().clear();
    indexesByTexts().insert(objects.texts, indexes);
    return indexes;
}

QString indexProbe(const QString& schema, const IndexColumns& index) {
    const QString table = quotedName(schema) + QLatin1Char('.') + quotedName(index.table);
    const QString byIndex = table + QStringLiteral(" INDEXED BY ") + quotedName(index.name);
    QStringList keys{QStringLiteral("rowid AS r")};
    QStringList same{QStringLiteral("t.rowid = e.r")};
    // The last entry first in the index's order turned round: its columns
    // with their collations, then the row it names. Not for an index over an
    // expression (its text is not at hand).
    QStringList backwards;
    bool turnable = true;
    for (qsizetype i = 0; i < index.columns.size(); ++i) {
        const QString& column = index.columns[i];
        if (column.isNull()) {
            turnable = false;
            continue;
        }
        const QString key = QStringLiteral("k%1").arg(i);
        keys << quotedName(column) + QStringLiteral(" AS ") + key;
        same << QStringLiteral("t.") + quotedName(column) + QStringLiteral(" IS e.") + key +
                    QStringLiteral(" COLLATE BINARY");
        const QString collation = index.collations.value(i);
        if (!isPlainName(collation)) turnable = false;
        backwards << quotedName(column) + QStringLiteral(" COLLATE ") + collation +
                         (index.descending.value(i) ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    backwards << QStringLiteral("rowid DESC");
    // Whether the entry `order` puts first names a row with its values (null: no entry).
    const auto fits = [&](const QString& order) {
        return QStringLiteral("(SELECT EXISTS (SELECT 1 FROM ") + table +
               QStringLiteral(" AS t NOT INDEXED WHERE ") + same.join(QStringLiteral(" AND ")) +
               QStringLiteral(") FROM (SELECT ") + keys.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM ") + byIndex + order + QStringLiteral(" LIMIT 1) AS e)");
    };
    QString probe = QStringLiteral("SELECT ? WHERE NOT (coalesce(") + fits(QString()) +
                    QStringLiteral(", NOT EXISTS (SELECT 1 FROM ") + table + QStringLiteral(" NOT INDEXED))");
    if (turnable)
        probe += QStringLiteral(" AND coalesce(") +
                 fits(QStringLiteral(" ORDER BY ") + backwards.join(QStringLiteral(", "))) +
                 QStringLiteral(", 1)");
    return probe + QLatin1Char(')');
}

namespace {

QMutex& fittingMutex() {
    static auto* mutex = new QMutex;
    return *mutex;
}

QSet<QByteArray>& fittingFiles() {
    static auto* files = new QSet<QByteArray>;
    return *files;
}

constexpr qsizetype kKeptFittings = 256;

} // namespace

QByteArray fileStamp(const QString& path, const SchemaObjects& objects) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    // The change time is the system's, set by every write and by no program.
    QByteArray stamp;
    for (const qint64 n :
         {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
          qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)})
        stamp += QByteArray::number(n) + ':';
    return stamp + objects.layout;
}

bool foundFitting(const QByteArray& stamp) {
    if (stamp.isEmpty()) return false;
    QMutexLocker lock(&fittingMutex());
    return fittingFiles().contains(stamp);
}

void noteFitting(const QByteArray& stamp) {
    if (stamp.isEmpty()) return;
    QMutexLocker lock(&fittingMutex());
    if (fittingFiles().size() >= kKeptFittings) fittingFiles().clear();
    fittingFiles().insert(stamp);
}

QString misfitIndexText(const IndexColumns& index) {
    return QStringLiteral("an index %1 whose entries are not the rows of the table %2")
        .arg(index.name, index.table);
}

bool beginsWith(const QString& sql, QLatin1String word) {
    qsizetype i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    return QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The library's guards for files made elsewhere, on every connection: SQL
// stored in a file (a CHECK, a DEFAULT, an index's expression) runs only
// functions SQLite marks harmless, and no statement writes the schema table
// or the file's pages directly.
bool guardConnection(sqlite3* h) {
    int trusted = 1, defensive = 0;
    return sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted) == SQLITE_OK && trusted == 0 &&
           sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) == SQLITE_OK && defensive == 1;
}

// The cipher library writes nothing of its own to stderr (a wrong key is an
// error of ours, in our words).
void quietCipherOnce(sqlite3* h) {
    static std::once_flag once;
    std::call_once(once,
                   [h] { sqlite3_exec(h, "PRAGMA cipher_log_level = NONE;", nullptr, nullptr, nullptr); });
}

void allowPlainSqlFunctions() {
    static const char* const plain[] = {
        // core scalar functions
        "abs", "changes", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "ifnull", "iif",
        "instr", "last_insert_rowid", "length", "like", "likelihood", "likely", "lower", "ltrim", "max",
        "min", "nullif", "octet_length", "printf", "quote", "random", "randomblob", "replace", "round",
        "rtrim", "sign", "soundex", "sqlite_compileoption_get", "sqlite_compileoption_used",
        "sqlite_source_id", "sqlite_version", "substr", "substring", "total_changes", "trim", "typeof",
        "unhex", "unicode", "unlikely", "upper", "zeroblob",
        // aggregate functions
        "avg", "count", "group_concat", "string_agg", "sum", "total",
        // date and time functions
        "date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff",
        // math functions
        "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh",
        "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians",
        "sin", "sinh", "sqrt", "tan", "tanh", "trunc"};
    for (const char* name : plain)
        allowedToo().push_back(QByteArray(name));
}

} // namespace db
