#include "platform/db/Guards.h"

#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/SchemaText.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/StreamedTable.h"
#include "platform/db/TestSwitches.h"

#include <QSet>

#include <cstring>
#include <mutex>
#include <vector>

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

// An index of a table in `in` (a quoted schema and a dot), with its columns
// (a null name for an expression).
struct IndexColumns {
    QString table, name;
    QStringList columns;
};

// A SELECT of the index's name (bound) unless its entries are its table's
// rows as far as a few reads show: its first entry is the row it names, and
// it holds none only when the table holds no row. Another index's or table's
// pages in its place give other values. Not for an index under a condition
// (it may hold no entry, and is read only under its condition).
QString indexProbe(const QString& in, const IndexColumns& index) {
    const QString table = in + quotedName(index.table);
    const QString byIndex = table + QStringLiteral(" INDEXED BY ") + quotedName(index.name);
    QStringList keys{QStringLiteral("rowid AS r")};
    QStringList same{QStringLiteral("t.rowid = e.r")};
    for (qsizetype i = 0; i < index.columns.size(); ++i) {
        if (index.columns[i].isNull()) continue;
        const QString key = QStringLiteral("k%1").arg(i);
        keys << quotedName(index.columns[i]) + QStringLiteral(" AS ") + key;
        same << QStringLiteral("t.") + quotedName(index.columns[i]) + QStringLiteral(" IS e.") + key +
                    QStringLiteral(" COLLATE BINARY");
    }
    return QStringLiteral(
               "SELECT ? WHERE NOT coalesce((SELECT EXISTS (SELECT 1 FROM %1 AS t NOT INDEXED WHERE "
               "%4) FROM (SELECT %3 FROM %2 LIMIT 1) AS e), NOT EXISTS (SELECT 1 FROM %1 NOT INDEXED))")
        .arg(table, byIndex, keys.join(QStringLiteral(", ")), same.join(QStringLiteral(" AND ")));
}

// Probes of so many indexes are read by one statement.
constexpr qsizetype kProbesPerStatement = 100;

} // namespace

// SQLite takes a root page from the schema as it stands: two objects on one
// b-tree read and write each other's rows, and an index on another's b-tree
// finds nothing. The checks read a few pages of each index and no row of a
// table without one.
QString misplacedRoot(Connection& cn, const QString& schema) {
    const QString in = quotedName(schema) + QLatin1Char('.');
    QHash<qint64, QString> owners{{1, QStringLiteral("the file's list of its tables")}};
    for (Recordset rs = cn.query(QStringLiteral("SELECT type, name, CAST(rootpage AS INTEGER), (SELECT "
                                                "page_count FROM pragma_page_count(?)) FROM ") +
                                     in + QStringLiteral("sqlite_master WHERE type IN (?, ?) ORDER BY rowid"),
                                 {schema, QStringLiteral("table"), QStringLiteral("index")});
         !rs.eof(); rs.next()) {
        const qint64 root = rs.value(2).toLongLong();
        // A virtual table; a table or an index of the program's text has a root.
        if (root == 0) continue;
        const QString object =
            (rs.value(0).toString() == QLatin1String("index") ? QStringLiteral("an index ")
                                                              : QStringLiteral("a table ")) +
            rs.value(1).toString();
        if (root < 0 || root > rs.value(3).toLongLong())
            return object + QStringLiteral(" stored beyond the file's pages");
        if (const auto owner = owners.constFind(root); owner != owners.cend())
            return object + QStringLiteral(" stored in the same pages as ") + *owner;
        owners.insert(root, object);
    }
    return {};
}

QString misfitIndex(Connection& cn) {
    const QString schema = QStringLiteral("main");
    const QString in = quotedName(schema) + QLatin1Char('.');
    QSet<QString> listed;
    for (Recordset rs = cn.query(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = ?"),
                                 {QStringLiteral("index")});
         !rs.eof(); rs.next())
        listed.insert(rs.value(0).toString());
    QList<IndexColumns> indexes;
    // A table without rowids is stored in its key's b-tree, an index with no
    // row of its own in the schema: its indexes are not read.
    QSet<QString> withoutRowids;
    for (Recordset rs = cn.query(
             QStringLiteral("SELECT m.name, l.name, l.origin, l.partial, i.name FROM ") + in +
                 QStringLiteral(
                     "sqlite_master AS m, pragma_index_list(m.name, ?) AS l, pragma_index_info(l.name, "
                     "?) AS i WHERE m.type = ? AND CAST(m.rootpage AS INTEGER) > 0 ORDER BY m.rowid, "
                     "l.name, i.seqno"),
             {schema, schema, QStringLiteral("table")});
         !rs.eof(); rs.next()) {
        const QString table = rs.value(0).toString(), name = rs.value(1).toString();
        if (rs.value(2).toString() == QLatin1String("pk") && !listed.contains(name))
            withoutRowids.insert(table);
        if (rs.value(3).toInt() != 0) continue;
        if (indexes.isEmpty() || indexes.last().name != name) indexes.append({table, name, {}});
        indexes.last().columns << (rs.value(4).isNull() ? QString() : rs.value(4).toString());
    }
    indexes.removeIf([&](const IndexColumns& index) { return withoutRowids.contains(index.table); });
    for (qsizetype from = 0; from < indexes.size(); from += kProbesPerStatement) {
        QStringList probes;
        QVariantList names;
        for (qsizetype i = from; i < indexes.size() && i < from + kProbesPerStatement; ++i) {
            probes << indexProbe(in, indexes[i]);
            names << indexes[i].name;
        }
        const QVariant misfit = cn.scalar(probes.join(QStringLiteral(" UNION ALL ")), names);
        if (misfit.isNull()) continue;
        for (const IndexColumns& index : std::as_const(indexes))
            if (index.name == misfit.toString())
                return QStringLiteral("an index %1 whose entries are not the rows of the table %2")
                    .arg(index.name, index.table);
    }
    return {};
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
