/*
 * Serves SQLite virtual tables whose rows are produced by registered program code while a
 * statement reads them. A StreamSource is registered by name, createStreamedTable writes that name
 * and a fresh mark into the declaration, and connect looks both up again when SQLite sets the
 * table up. Each scan then runs open, filter, next and column on a Cursor, which draws rows from
 * the source over a borrowed connection. The sources and the marks are shared by the whole process
 * under one mutex; a source must be registered before a table naming it is connected.
 */
#include "platform/db/StreamedTable.h"

#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <sqlcipher/sqlite3.h>

#include <optional>

namespace db {

namespace {

constexpr const char* kModule = kStreamModule;

// Allocated once and never freed, like the two collections it guards, so that code running during
// static destruction can still use it.
QMutex& sourcesMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QHash<QString, std::shared_ptr<const StreamSource>>& sources() {
    static auto* all = new QHash<QString, std::shared_ptr<const StreamSource>>;
    return *all;
}

// Returns a shared pointer, so a table keeps its source alive even when another is registered
// under the same name.
std::shared_ptr<const StreamSource> sourceNamed(const QString& name) {
    QMutexLocker lock(&sourcesMutex());
    return sources().value(name);
}

// The marks of the tables this process made: a table's declaration carries
// its mark, and only a table whose mark is here is read. A file from
// elsewhere that declares a streamed table (over rows of its own making)
// names no mark of this run and is refused.
QSet<QByteArray>& madeMarks() {
    static auto* marks = new QSet<QByteArray>;
    return *marks;
}

// A mark is "m" and four 32-bit words in hex, each padded to eight digits (5 gives "00000005").
// The fixed 32 digits are what the pattern in isOwnStreamedTable expects.
QByteArray newMark() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray mark("m");
    for (quint32 w : words)
        mark += QByteArray::number(w, 16).rightJustified(8, '0');
    QMutexLocker lock(&sourcesMutex());
    madeMarks().insert(mark);
    return mark;
}

bool madeHere(const QByteArray& mark) {
    QMutexLocker lock(&sourcesMutex());
    return madeMarks().contains(mark);
}

// SQLite holds only the base pointer and the callbacks cast it back, so each table must be created
// here as a Table and deleted as one.
struct Table : sqlite3_vtab {
    sqlite3* db = nullptr;
    std::shared_ptr<const StreamSource> source;
    QString schema, name;
    std::vector<std::vector<int>> orders; // the source's orders as column numbers
};

struct Cursor : sqlite3_vtab_cursor {
    std::optional<Connection> cn; // before the rows, which read through it
    std::unique_ptr<RowStream> rows;
    bool eof = true;
    sqlite3_int64 rowid = 0;
};

class ResultOut final : public ValueOut {
public:
    explicit ResultOut(sqlite3_context* ctx) : m_ctx(ctx) {}
    void null() override { sqlite3_result_null(m_ctx); }
    void whole(qint64 v) override { sqlite3_result_int64(m_ctx, v); }
    void real(double v) override { sqlite3_result_double(m_ctx, v); }
    // SQLITE_TRANSIENT makes SQLite copy the data before the call returns, so a row stream may
    // reuse its buffer for the next value.
    void text(const char* utf8, qsizetype size) override {
        sqlite3_result_text64(m_ctx, utf8, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bytes(const char* data, qsizetype size) override {
        sqlite3_result_blob64(m_ctx, data, sqlite3_uint64(size), SQLITE_TRANSIENT);
    }

private:
    sqlite3_context* m_ctx;
};

// SQLite frees zErrMsg itself, so the text must come from its own allocator. Passing it through
// "%s" keeps a percent sign in a message from being read as a format.
void setError(sqlite3_vtab* table, const QString& message) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

// The column's name: the first word of its declaration (a plain name, as createStreamedTable takes them).
QString columnName(const QString& declaration) {
    return declaration.trimmed().section(QLatin1Char(' '), 0, 0);
}

int connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    // argv: the module, the schema, the table, then the source, the mark and the columns.
    const QString table = QString::fromUtf8(argv[2]);
    // Six arguments are the least that make a table: three from SQLite, then the source, the mark
    // and one column. The count is tested first because argv[4] exists only when it holds.
    if (argc < 6 || !madeHere(QByteArray(argv[4]).trimmed())) {
        *error = sqlite3_mprintf("The table %s was not made by this run of the program; its rows cannot "
                                 "be read.",
                                 argv[2]);
        return SQLITE_ERROR;
    }
    const QString sourceName = QString::fromUtf8(argv[3]).trimmed();
    std::shared_ptr<const StreamSource> source = sourceNamed(sourceName);
    if (!source) {
        *error = sqlite3_mprintf("The rows of %s are made as they are read, by a part of the program "
                                 "that this run does not have (%s); they cannot be read here.",
                                 argv[2], argv[3]);
        return SQLITE_ERROR;
    }
    QStringList declarations, names;
    for (int i = 5; i < argc; ++i) {
        declarations << QString::fromUtf8(argv[i]);
        names << columnName(declarations.back()).toLower();
    }
    const QByteArray sql =
        QStringLiteral("CREATE TABLE x(%1)").arg(declarations.join(QStringLiteral(", "))).toUtf8();
    if (const int rc = sqlite3_declare_vtab(db, sql.constData()); rc != SQLITE_OK) {
        *error = sqlite3_mprintf("The columns of the streamed table %s are not valid: %s", argv[2],
                                 sqlite3_errmsg(db));
        return rc;
    }
    auto* t = new Table;
    t->db = db;
    t->source = std::move(source);
    t->schema = QString::fromUtf8(argv[1]);
    t->name = table;
    for (const QStringList& order : t->source->orders) {
        std::vector<int> columns;
        // A name that matches no column becomes -1, the number SQLite uses for the rowid in ORDER
        // BY; bestIndex therefore refuses negative entries.
        for (const QString& c : order)
            columns.push_back(int(names.indexOf(c.toLower())));
        t->orders.push_back(std::move(columns));
    }
    *out = t;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
    delete static_cast<Table*>(table);
    return SQLITE_OK;
}

// Tells SQLite whether the rows already come in the order asked for. An ascending ORDER BY that is
// a leading part of one of the source's orders qualifies: with the order {2, 0}, sorting by column
// 2 or by 2 then 0 is taken, while 0 alone or any descending term is left to SQLite to sort.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const auto* t = static_cast<const Table*>(vtab);
    // Every pass reads every row: no constraint narrows it, and SQLite checks them all.
    info->estimatedCost = 1e9;
    info->estimatedRows = 1000000000;
    if (info->nOrderBy <= 0) return SQLITE_OK;
    for (const std::vector<int>& order : t->orders) {
        if (size_t(info->nOrderBy) > order.size()) continue;
        bool taken = true;
        for (int i = 0; i < info->nOrderBy && taken; ++i)
            taken = !info->aOrderBy[i].desc && info->aOrderBy[i].iColumn == order[size_t(i)] &&
                    order[size_t(i)] >= 0;
        if (taken) {
            // SQLite now skips its own sort. filter ignores idxNum and does not tell the source
            // which order matched, so the rows must satisfy every order the source lists.
            info->orderByConsumed = 1;
            info->idxNum = 1;
            return SQLITE_OK;
        }
    }
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new Cursor;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// Runs `step` on the cursor; a fault becomes the table's error.
template <class Step> int guarded(sqlite3_vtab_cursor* cursor, const Step& step) {
    // SQLite's C code calls these callbacks and an exception must not unwind through it, so a
    // DbError or std::exception becomes the table's error text and SQLITE_ERROR. The cursor is put
    // at its end, so eof reports no further row.
    auto* c = static_cast<Cursor*>(cursor);
    try {
        step(*c);
        return SQLITE_OK;
    } catch (const DbError& e) {
        setError(cursor->pVtab, e.description());
    } catch (const std::exception& e) {
        setError(cursor->pVtab, QString::fromUtf8(e.what()));
    }
    c->eof = true;
    return SQLITE_ERROR;
}

int filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**) {
    return guarded(cursor, [cursor](Cursor& c) {
        const auto* t = static_cast<const Table*>(cursor->pVtab);
        // SQLite may filter the same cursor again, for instance as the inner side of a join. The
        // old rows go before the connection they read through, and the source is opened afresh
        // with row numbers starting at 1.
        c.rows.reset();
        c.cn.reset();
        c.cn.emplace(Connection::borrow(t->db));
        c.rows = t->source->open(*c.cn, t->schema, t->name);
        c.rowid = 1;
        c.eof = !c.rows->next();
    });
}

int next(sqlite3_vtab_cursor* cursor) {
    return guarded(cursor, [](Cursor& c) {
        // Row numbers only count the rows of one pass, so they identify a row no further than the
        // source repeats its order.
        ++c.rowid;
        c.eof = !c.rows->next();
    });
}

int eof(sqlite3_vtab_cursor* cursor) {
    return static_cast<Cursor*>(cursor)->eof ? 1 : 0;
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int n) {
    ResultOut out(ctx);
    return guarded(cursor, [&](Cursor& c) { c.rows->value(n, out); });
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out) {
    *out = static_cast<Cursor*>(cursor)->rowid;
    return SQLITE_OK;
}

const sqlite3_module& module() {
    // SQLite keeps the pointer to this structure, so it must outlive every connection. The members
    // left null include xUpdate, which makes the tables read only.
    static const sqlite3_module m = [] {
        sqlite3_module made{};
        // Creating and connecting are the same because a table stores nothing of its own. With one
        // function in both places SQLite also accepts the bare module name as a table; connect
        // then gets three arguments and refuses.
        made.xCreate = connect;
        made.xConnect = connect;
        made.xBestIndex = bestIndex;
        made.xDisconnect = disconnect;
        made.xDestroy = disconnect;
        made.xOpen = open;
        made.xClose = close;
        made.xFilter = filter;
        made.xNext = next;
        made.xEof = eof;
        made.xColumn = column;
        made.xRowid = rowid;
        return made;
    }();
    return m;
}

bool isName(const QString& text) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(text).hasMatch();
}

} // namespace

void registerStreamSource(const QString& name, StreamSource source) {
    QMutexLocker lock(&sourcesMutex());
    sources().insert(name, std::make_shared<const StreamSource>(std::move(source)));
}

// A declaration is a name followed by words of letters: "qty INTEGER" passes, "price
// DECIMAL(10,2)" raises SQLITE_MISUSE. Each call gets a new mark, noted before the statement runs,
// because connect checks it during the CREATE.
void createStreamedTable(Connection& cn, const QString& table, const QString& source,
                         const QStringList& columns) {
    // The names go into the statement's text: only plain names and declarations are taken.
    static const QRegularExpression declaration(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*( [A-Za-z]+)*$"));
    bool plain = isName(table) && isName(source) && !columns.isEmpty();
    for (const QString& c : columns)
        plain = plain && declaration.match(c).hasMatch();
    if (!plain)
        throw DbError(SQLITE_MISUSE,
                      QStringLiteral("The streamed table %1 is not named plainly.").arg(table));
    cn.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING %2(%3, %4, %5)")
                   .arg(table, QLatin1String(kModule), source, QString::fromLatin1(newMark()),
                        columns.join(QStringLiteral(", "))));
}

bool isOwnStreamedTable(const QByteArray& createSql) {
    // As createStreamedTable writes it, and SQLite keeps it.
    static const QRegularExpression made(
        QStringLiteral("^CREATE VIRTUAL TABLE [A-Za-z_][A-Za-z0-9_]* USING "
                       "streamed\\([A-Za-z_][A-Za-z0-9_]*, (m[0-9a-f]{32}), "));
    // The shape alone is not enough: a table left in a file by an earlier run matches the pattern,
    // but its mark is unknown to this process. The pattern spells out the module's name, so it
    // must change together with kStreamModule.
    const QRegularExpressionMatch m = made.match(QString::fromUtf8(createSql));
    return m.hasMatch() && madeHere(m.captured(1).toLatin1());
}

// SQLite registers modules per connection, so each handle that is to read streamed tables needs
// this call first.
bool addStreamModule(sqlite3* handle) {
    return sqlite3_create_module_v2(handle, kModule, &module(), nullptr, nullptr) == SQLITE_OK;
}

} // namespace db
