#include "platform/report/Data.h"

#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/report/MessageText.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace report {

void Accumulator::add(const Row& row) {
    if (column < 0) {
        ++count;
        return;
    }
    const QVariant& v = row[size_t(column)];
    // Rows hold whole numbers and reals as read: those are taken without a conversion call.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        ++count;
        if (fn == TotalFn::Sum) sum += *static_cast<const qlonglong*>(v.constData()) * kScale;
        return;
    case QMetaType::Double:
        ++count;
        if (fn == TotalFn::Sum) sum += toScaled(*static_cast<const double*>(v.constData()));
        return;
    default:
        break;
    }
    if (v.isNull()) return;
    ++count;
    if (fn != TotalFn::Sum) return;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sum += v.toLongLong() * kScale;
        break;
    case QMetaType::Double:
        sum += toScaled(v.toDouble());
        break;
    default: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) sum += toScaled(d);
    }
    }
}

std::vector<Accumulator> makeAccumulators(const std::vector<TotalSpec>& specs) {
    std::vector<Accumulator> out;
    out.reserve(specs.size());
    for (const TotalSpec& s : specs) {
        Accumulator a;
        a.fn = s.fn;
        a.column = s.column;
        out.push_back(a);
    }
    return out;
}

GroupWalker::GroupWalker(const Body& body, RowSink& sink) : m_body(body), m_sink(sink) {
    for (const Group& g : body.groups)
        m_groupTotals.push_back(makeAccumulators(g.totals));
    m_reportTotals = makeAccumulators(body.reportTotals);
}

void GroupWalker::push() {
    const int n = int(m_body.groups.size());
    int level = 0;
    if (m_any) {
        level = n;
        for (int g = 0; g < n; ++g) {
            const size_t c = size_t(m_body.groups[size_t(g)].column);
            if (m_cur[c] != m_prev[c]) {
                level = g;
                break;
            }
        }
        for (int g = n - 1; g >= level; --g) {
            m_sink.groupFooter(g, m_prev, m_groupTotals[size_t(g)]);
            for (Accumulator& a : m_groupTotals[size_t(g)])
                a.reset();
        }
    }
    for (auto& accs : m_groupTotals)
        for (Accumulator& a : accs)
            a.add(m_cur);
    for (Accumulator& a : m_reportTotals)
        a.add(m_cur);
    m_sink.rowWithHeaders(level, m_cur);
    std::swap(m_cur, m_prev);
    m_any = true;
    ++m_rows;
}

void GroupWalker::finish() {
    if (!m_any) {
        m_sink.finish(nullptr, m_reportTotals);
        return;
    }
    for (int g = int(m_body.groups.size()) - 1; g >= 0; --g)
        m_sink.groupFooter(g, m_prev, m_groupTotals[size_t(g)]);
    m_sink.finish(&m_prev, m_reportTotals);
}

namespace {

// Columns of the main body that change where pages break; *rowHeights is
// set when a row's content changes band heights (growing fields, subreports).
std::vector<bool> layoutColumns(const Definition& def, bool* rowHeights) {
    std::vector<bool> used(def.columns.size(), false);
    *rowHeights = false;
    auto mark = [&](int c) {
        if (c >= 0 && size_t(c) < used.size()) used[size_t(c)] = true;
    };
    auto section = [&](const Section& s) {
        for (const Element& e : s.elements) {
            if (e.kind == ElementKind::Field && e.canGrow) {
                mark(e.column);
                *rowHeights = true;
            }
            if (e.kind == ElementKind::Subreport && e.subreport >= 0) {
                for (const auto& link : def.subreports[size_t(e.subreport)]->link)
                    mark(link.second);
                *rowHeights = true;
            }
        }
    };
    for (const Section* s :
         {&def.reportHeader, &def.pageHeader, &def.detail, &def.pageFooter, &def.reportFooter})
        section(*s);
    for (const Group& g : def.groups) {
        mark(g.column);
        section(g.header);
        section(g.footer);
    }
    return used;
}

// The body's tables by name, t0 first, as its queries alias them.
QStringList tableNames(const Body& body) {
    QStringList names;
    for (const TableDef& td : body.tables)
        names << td.name;
    return names;
}

} // namespace

QString ReportData::schemaFor(const QString& given, QString* error) {
    QString path = given.trimmed();
    if (!QFileInfo(path).isFile() && path.contains(QLatin1Char('\\')))
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString canonical = QFileInfo(path).absoluteFilePath();
    if (auto it = m_schemas.constFind(canonical); it != m_schemas.constEnd()) return *it;
    try {
        QString schema;
        if (!m_cn.isOpen()) {
            // Used by one thread at a time: the caller's, or a RowFeed's while it reads.
            m_cn.open(path, m_key, db::Connection::Threads::OneThreadAtATime);
            schema = QStringLiteral("main");
        } else {
            schema = QStringLiteral("f%1").arg(m_schemas.size());
            m_cn.attach(path, schema, m_key);
        }
        m_schemas.insert(canonical, schema);
        return schema;
    } catch (const db::DbError& e) {
        *error = QStringLiteral("The data file %1 cannot be opened: %2").arg(given, ReadFaultText(e, {}));
        return {};
    }
}

bool ReportData::buildBody(const Body& body, int bodyIndex, const BodySettings& settings, BuiltQuery* out,
                           QString* error) {
    const QString what = bodyIndex < 0 ? QStringLiteral("the report")
                                       : QStringLiteral("the subreport \"%1\"").arg(CutText(body.name, 40));
    const size_t n = body.tables.size();
    std::vector<bool> used(n, false);
    SqlCondition cond;
    std::vector<bool> inCondition(n, false);
    const TableResolver resolver = [&](const QString& ref) {
        const int t = body.tableIndex(ref);
        if (t < 0) return QString();
        used[size_t(t)] = true;
        inCondition[size_t(t)] = true;
        return QStringLiteral("t%1").arg(t);
    };
    QString parseError;
    if (!selectionToSql(settings.selection, resolver, &cond, &parseError)) {
        m_selectionFailed = true;
        *error =
            bodyIndex < 0 ? parseError : QStringLiteral("Subreport \"%1\": %2").arg(body.name, parseError);
        return false;
    }
    for (const ColumnRef& c : body.columns)
        used[size_t(c.table)] = true;
    for (const SortDef& s : body.sort)
        used[size_t(s.field.table)] = true;
    for (const Group& g : body.groups)
        for (const SortDef& s : g.orderBy)
            used[size_t(s.field.table)] = true;
    // A used table brings the tables its join condition names.
    for (bool grown = true; grown;) {
        grown = false;
        for (const JoinDef& j : body.joins) {
            if (!used[size_t(j.table)]) continue;
            for (const auto& [a, b] : j.on)
                for (int t : {a.table, b.table})
                    if (!used[size_t(t)]) used[size_t(t)] = grown = true;
        }
    }
    auto col = [](const ColumnRef& c) { return QStringLiteral("t%1.\"%2\"").arg(c.table).arg(c.column); };

    // Tables that only look values up (left-joined, named by no condition,
    // sort or group, and no other join) are joined after the sort: SQLite
    // sorts its rows in memory, and their texts (names of parties and
    // products) would otherwise be most of what it holds.
    std::vector<bool> late(n, false);
    if (bodyIndex < 0) {
        std::vector<bool> pinned(n, false);
        for (size_t t = 0; t < n; ++t)
            pinned[t] = inCondition[t];
        for (const SortDef& srt : body.sort)
            pinned[size_t(srt.field.table)] = true;
        for (const Group& g : body.groups) {
            pinned[size_t(body.columns[size_t(g.column)].table)] = true;
            for (const SortDef& srt : g.orderBy)
                pinned[size_t(srt.field.table)] = true;
        }
        for (size_t t = 0; t < n; ++t)
            if (used[t]) {
                pinned[t] = true; // the first table of the query
                break;
            }
        for (const JoinDef& j : body.joins)
            for (const auto& [a, b] : j.on)
                for (int t : {a.table, b.table})
                    if (t != j.table) pinned[size_t(t)] = true;
        for (const JoinDef& j : body.joins) {
            const size_t t = size_t(j.table);
            bool selfOnly = true; // each pair ties this table to another
            for (const auto& [a, b] : j.on)
                selfOnly = selfOnly && (a.table == j.table) != (b.table == j.table);
            late[t] = used[t] && j.left && !pinned[t] && selfOnly && !j.on.empty();
        }
    }
    const bool split = std::find(late.begin(), late.end(), true) != late.end();

    bool rowHeights = false;
    const std::vector<bool> layout = bodyIndex < 0 ? layoutColumns(*m_def, &rowHeights) : std::vector<bool>();
    // Column i of the row as the query selects it, in full or for a page count.
    auto layoutItem = [&](size_t i, const QString& expr) {
        if (i < layout.size() && layout[i]) return expr;
        // Where rows of equal sort keys differ in height, both queries must
        // read the same columns so that SQLite plans them alike and returns
        // such rows in the same order; a one-byte value still spares the sort.
        if (rowHeights) return QStringLiteral("(%1 IS NULL)").arg(expr);
        return QStringLiteral("NULL");
    };

    QString from, lateJoins;
    QStringList keys; // inner columns the late joins read
    for (size_t t = 0; t < n; ++t) {
        if (!used[t]) continue;
        const TableDef& td = body.tables[t];
        QString path = settings.dataFiles.value(td.file);
        if (path.isEmpty() && bodyIndex >= 0) {
            // A subreport's table without a file of its own reads the main report's file of that table.
            const int mt = m_def->tableIndex(td.name);
            if (mt >= 0) path = m_mainFiles.value(m_def->tables[size_t(mt)].file);
        }
        if (path.isEmpty()) {
            *error = QStringLiteral("No data file is set for the table %1 (data file %2) of %3.")
                         .arg(td.name)
                         .arg(td.file)
                         .arg(what);
            return false;
        }
        const QString schema = schemaFor(path, error);
        if (schema.isEmpty()) return false;
        const QString ref = QStringLiteral("%1.\"%2\" AS t%3").arg(schema, td.name).arg(t);
        const JoinDef* join = nullptr;
        for (const JoinDef& j : body.joins)
            if (size_t(j.table) == t) join = &j;
        if (late[t]) {
            QStringList on;
            for (const auto& [a, b] : join->on) {
                const ColumnRef& own = a.table == int(t) ? a : b;
                const ColumnRef& other = a.table == int(t) ? b : a;
                on << QStringLiteral("%1 = k.j%2").arg(col(own)).arg(keys.size());
                keys << col(other) + QStringLiteral(" AS j%1").arg(keys.size());
            }
            lateJoins += QStringLiteral(" LEFT JOIN %1 ON %2").arg(ref, on.join(QStringLiteral(" AND ")));
        } else if (from.isEmpty()) {
            from = ref;
        } else if (join) {
            QStringList on;
            for (const auto& [a, b] : join->on)
                on << QStringLiteral("%1 = %2").arg(col(a), col(b));
            from += QStringLiteral(" %1 JOIN %2 ON %3")
                        .arg(join->left    ? QStringLiteral("LEFT")
                             : join->cross ? QStringLiteral("CROSS")
                                           : QStringLiteral("INNER"),
                             ref, on.join(QStringLiteral(" AND ")));
        } else {
            from += QStringLiteral(", ") + ref;
        }
    }

    if (from.isEmpty()) {
        // Rows come from the tables a field names; without one there are none to print.
        m_definitionFailed = true;
        *error =
            QStringLiteral("%1 uses no field of its tables (%2), so it has no rows to print. Name a field "
                           "of one of them in a field element, a group, a sort or the selection formula.")
                .arg(bodyIndex < 0 ? QStringLiteral("The report definition")
                                   : QStringLiteral("The subreport \"%1\"").arg(CutText(body.name, 40)),
                     FewNames(tableNames(body)));
        return false;
    }

    QStringList order;
    for (const Group& g : body.groups) {
        for (const SortDef& srt : g.orderBy)
            order << col(srt.field) + (srt.descending ? QStringLiteral(" DESC") : QString());
        order << col(body.columns[size_t(g.column)]) + (g.descending ? QStringLiteral(" DESC") : QString());
    }
    for (const SortDef& srt : body.sort)
        order << col(srt.field) + (srt.descending ? QStringLiteral(" DESC") : QString());

    QString rest = QStringLiteral(" FROM ") + from;
    if (!cond.sql.isEmpty()) rest += QStringLiteral(" WHERE ") + cond.sql;
    if (!order.isEmpty()) rest += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    out->params = cond.params;
    // Each value of the selection is a bound parameter, and SQLite takes a
    // bounded number of them in one query.
    const int most = m_cn.isOpen() ? sqlite3_limit(m_cn.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 0;
    if (most > 0 && out->params.size() > most) {
        m_selectionFailed = true;
        const QString formula = CutText(settings.selection, 200);
        *error = QStringLiteral("The selection formula of %1 holds %2 values (numbers, texts and dates); "
                                "at most %3 can be used.\nFormula: %4")
                     .arg(what)
                     .arg(out->params.size())
                     .arg(most)
                     .arg(formula);
        return false;
    }

    QStringList select, layoutSelect;
    if (!split) {
        for (size_t i = 0; i < body.columns.size(); ++i) {
            select << col(body.columns[i]);
            layoutSelect << layoutItem(i, select.last());
        }
        if (select.isEmpty()) select << QStringLiteral("1");
        if (layoutSelect.isEmpty()) layoutSelect << QStringLiteral("1");
        out->sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + rest;
        out->layoutSql = QStringLiteral("SELECT ") + layoutSelect.join(QStringLiteral(", ")) + rest;
        return true;
    }
    // Sorted rows of the other tables first (LIMIT keeps SQLite from merging
    // the two levels, so the outer level reads them in their sorted order),
    // then the looked-up values.
    QStringList inner = keys, layoutInner = keys;
    for (size_t i = 0; i < body.columns.size(); ++i) {
        const ColumnRef& c = body.columns[i];
        if (late[size_t(c.table)]) {
            select << col(c);
            layoutSelect << (i < layout.size() && layout[i] ? col(c) : QStringLiteral("NULL"));
        } else {
            inner << col(c) + QStringLiteral(" AS c%1").arg(i);
            layoutInner << layoutItem(i, col(c)) + QStringLiteral(" AS c%1").arg(i);
            select << QStringLiteral("k.c%1").arg(i);
            layoutSelect << select.last();
        }
    }
    auto query = [&](const QStringList& outer, const QStringList& in) {
        return QStringLiteral("SELECT %1 FROM (SELECT %2%3 LIMIT -1) AS k%4")
            .arg(outer.join(QStringLiteral(", ")), in.join(QStringLiteral(", ")), rest, lateJoins);
    };
    out->sql = query(select, inner);
    out->layoutSql = query(layoutSelect, layoutInner);
    return true;
}

bool ReportData::prepare(const Definition& def, const BodySettings& main,
                         const QHash<int, BodySettings>& subreports, const db::Key& key, QString* error) {
    m_def = &def;
    m_key = key;
    m_mainFiles = main.dataFiles;
    if (!buildBody(def, -1, main, &m_main, error)) return false;
    m_subQueries.assign(def.subreports.size(), {});
    for (size_t i = 0; i < def.subreports.size(); ++i) {
        const Body& sub = *def.subreports[i];
        BodySettings s = subreports.value(int(i));
        if (!subreports.contains(int(i))) s.selection = sub.selection;
        if (!buildBody(sub, int(i), s, &m_subQueries[i], error)) return false;
    }
    return true;
}

namespace {

// A bounded hand-over of reusable items from one thread to the next.
template <class T> class Pipe {
public:
    // Producer: an item to fill (one given back, or a new one), or null once the consumer stopped.
    std::unique_ptr<T> empty() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_full.size() < kDepth; });
        if (m_stop) return nullptr;
        if (m_free.empty()) return std::make_unique<T>();
        std::unique_ptr<T> item = std::move(m_free.back());
        m_free.pop_back();
        return item;
    }
    void put(std::unique_ptr<T> item) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_full.push_back(std::move(item));
        m_changed.notify_all();
    }
    // Producer: no more items; `error` is the fault that ended them, if any.
    void close(const QString& error) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_error = error;
        m_changed.notify_all();
    }
    // Consumer: the next item, or null at the end (or once stopped).
    std::unique_ptr<T> take() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_closed || !m_full.empty(); });
        if (m_stop || m_full.empty()) return nullptr;
        std::unique_ptr<T> item = std::move(m_full.front());
        m_full.pop_front();
        m_changed.notify_all();
        return item;
    }
    void giveBack(std::unique_ptr<T> item) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(std::move(item));
    }
    // Consumer: wants no more items; a producer waiting for room gets null.
    void stop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    // After take() returned null at the end.
    QString error() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_error;
    }

private:
    static constexpr size_t kDepth = 8;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<T>> m_full;
    std::vector<std::unique_ptr<T>> m_free;
    bool m_stop = false, m_closed = false;
    QString m_error;
};

// Runs a query and hands its rows over in batches, read and converted on two
// threads of their own: one steps SQLite and copies each row out as it is
// stored, the other makes the values, while the caller lays out the rows
// already made. The connection is left to the reading thread until the feed
// ends: the caller must not use it meanwhile.
class RowFeed {
public:
    struct Batch {
        std::vector<Row> rows; // the first `count` are this batch's; the others keep storage for reuse
        size_t count = 0;
    };

    RowFeed(db::Connection& cn, const QString& sql, const QVariantList& params)
        : m_reader([this, &cn, sql, params] { read(cn, sql, params); }), m_converter([this] { convert(); }) {}
    ~RowFeed() {
        m_made.stop();
        m_read.stop();
        m_converter.join();
        m_reader.join();
    }

    // The next batch (valid until the next call), or null at the end.
    Batch* next() {
        if (m_current) m_made.giveBack(std::move(m_current));
        m_current = m_made.take();
        if (!m_current) m_error = m_made.error();
        return m_current.get();
    }
    // After next() returned null: the read's fault, if any.
    const QString& error() const { return m_error; }

private:
    static constexpr size_t kBatchRows = 256;

    void read(db::Connection& cn, const QString& sql, const QVariantList& params) {
        QString error;
        try {
            db::Recordset rs = cn.query(sql, params);
            while (!rs.eof()) {
                std::unique_ptr<db::RawRows> raw = m_read.empty();
                if (!raw) break;
                raw->clear();
                for (size_t n = 0; n < kBatchRows && !rs.eof(); ++n, rs.next())
                    rs.appendTo(*raw);
                m_read.put(std::move(raw));
            }
        } catch (const db::DbError& e) {
            error = ReadFaultDescription(e);
        } catch (const std::exception& e) {
            error = db::ClerkText(e, db::Undone::Report);
        }
        // The recordset is gone: the connection is free once this is seen.
        m_read.close(error);
    }

    void convert() {
        for (;;) {
            std::unique_ptr<db::RawRows> raw = m_read.take();
            if (!raw) {
                m_made.close(m_read.error());
                return;
            }
            std::unique_ptr<Batch> batch = m_made.empty();
            if (!batch) {
                m_read.stop();
                return;
            }
            batch->count = raw->rows();
            if (batch->rows.size() < batch->count) batch->rows.resize(batch->count);
            for (size_t i = 0; i < batch->count; ++i)
                raw->toValues(i, batch->rows[i], i > 0 ? &batch->rows[i - 1] : nullptr);
            m_read.giveBack(std::move(raw));
            m_made.put(std::move(batch));
        }
    }

    Pipe<db::RawRows> m_read;
    Pipe<Batch> m_made;
    std::unique_ptr<Batch> m_current;
    QString m_error;
    std::thread m_reader, m_converter; // last: they start once the rest is ready
};

} // namespace

bool ReportData::runMain(RowSink& sink, QString* error, bool layoutOnly) {
    RowFeed feed(m_cn, layoutOnly ? m_main.layoutSql : m_main.sql, m_main.params);
    GroupWalker walker(*m_def, sink);
    while (RowFeed::Batch* batch = feed.next()) {
        for (size_t i = 0; i < batch->count; ++i) {
            std::swap(walker.buffer(), batch->rows[i]);
            walker.push();
        }
    }
    if (!feed.error().isEmpty()) {
        *error = QStringLiteral("The report data cannot be read: %1")
                     .arg(DataErrorText(feed.error(), tableNames(*m_def)));
        return false;
    }
    walker.finish();
    if (!layoutOnly) m_rowsRead = walker.rows();
    return true;
}

bool ReportData::beginRead(QString* error) {
    if (m_reading || m_cn.inTransaction()) return true;
    try {
        m_cn.execute(QStringLiteral("BEGIN"));
        m_reading = true;
        return true;
    } catch (const db::DbError& e) {
        *error =
            QStringLiteral("The report data cannot be read: %1").arg(ReadFaultText(e, tableNames(*m_def)));
        return false;
    }
}

void ReportData::endRead() {
    if (!m_reading) return;
    m_reading = false;
    try {
        m_cn.execute(QStringLiteral("COMMIT"));
    } catch (const db::DbError&) {
        try {
            m_cn.rollback();
        } catch (const db::DbError&) {
        }
    }
}

QString ReportData::linkKey(const Row& row, const std::vector<int>& columns) {
    QString key;
    for (int c : columns) {
        const QVariant& v = row[size_t(c)];
        if (v.isNull()) {
            key += QStringLiteral("\x01");
        } else if (v.typeId() == QMetaType::Double && std::floor(v.toDouble()) == v.toDouble() &&
                   std::abs(v.toDouble()) < 9e15) {
            key += QString::number(qlonglong(v.toDouble()));
        } else if (v.typeId() == QMetaType::Double) {
            key += QString::number(v.toDouble(), 'g', 17);
        } else {
            key += v.toString();
        }
        key += QChar(0x1f);
    }
    return key;
}

namespace {

// True when the subreport is placed in the main report's footer and nowhere else.
bool onlyInReportFooter(const Definition& def, int subreport) {
    auto placedIn = [subreport](const Section& s) {
        for (const Element& e : s.elements)
            if (e.kind == ElementKind::Subreport && e.subreport == subreport) return true;
        return false;
    };
    auto elsewhere = [&](const Body& b, bool main) {
        for (const Section* s : {&b.reportHeader, &b.pageHeader, &b.detail, &b.pageFooter})
            if (placedIn(*s)) return true;
        if (!main && placedIn(b.reportFooter)) return true;
        for (const Group& g : b.groups)
            if (placedIn(g.header) || placedIn(g.footer)) return true;
        return false;
    };
    if (!placedIn(def.reportFooter) || elsewhere(def, true)) return false;
    for (const auto& sub : def.subreports)
        if (elsewhere(*sub, false)) return false;
    return true;
}

} // namespace

bool ReportData::loadSubreports(QString* error) {
    const size_t n = m_def->subreports.size();
    m_subRows.assign(n, {});
    m_subIndex.assign(n, {});
    m_subAll.assign(n, {});
    m_subStreamed.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Body& sub = *m_def->subreports[i];
        if (sub.link.empty() && onlyInReportFooter(*m_def, int(i))) {
            m_subStreamed[i] = true;
            continue;
        }
        try {
            db::Recordset rs = m_cn.query(m_subQueries[i].sql, m_subQueries[i].params);
            while (!rs.eof()) {
                std::vector<Row>& rows = m_subRows[i];
                rows.emplace_back();
                rs.readRow(rows.back(), rows.size() > 1 ? &rows[rows.size() - 2] : nullptr);
                rs.next();
            }
        } catch (const db::DbError& e) {
            *error = QStringLiteral("The data of the subreport \"%1\" cannot be read: %2")
                         .arg(CutText(sub.name, 40), ReadFaultText(e, tableNames(sub)));
            return false;
        }
        std::vector<int> own;
        for (const auto& l : sub.link)
            own.push_back(l.first);
        for (const Row& r : m_subRows[i]) {
            if (own.empty())
                m_subAll[i].push_back(&r);
            else
                m_subIndex[i][linkKey(r, own)].push_back(&r);
        }
    }
    return true;
}

bool ReportData::subreportStreamed(int subreport) const {
    return size_t(subreport) < m_subStreamed.size() && m_subStreamed[size_t(subreport)];
}

void ReportData::streamSubreport(int subreport, RowSink& sink) const {
    const BuiltQuery& q = m_subQueries[size_t(subreport)];
    GroupWalker walker(*m_def->subreports[size_t(subreport)], sink);
    // Read on a thread of its own, as the main report's rows are, while the pages are laid out.
    RowFeed feed(m_cn, q.sql, q.params);
    while (RowFeed::Batch* batch = feed.next()) {
        for (size_t i = 0; i < batch->count; ++i) {
            std::swap(walker.buffer(), batch->rows[i]);
            walker.push();
        }
    }
    if (!feed.error().isEmpty())
        throw db::DbError(-1, DataErrorText(feed.error(), tableNames(*m_def->subreports[size_t(subreport)])));
    walker.finish();
}

const std::vector<const Row*>& ReportData::subRows(int subreport, const Row& parentRow) const {
    static const std::vector<const Row*> none;
    const Body& sub = *m_def->subreports[size_t(subreport)];
    if (sub.link.empty()) return m_subAll[size_t(subreport)];
    std::vector<int> parentCols;
    for (const auto& l : sub.link)
        parentCols.push_back(l.second);
    if (parentRow.empty()) return none;
    const auto& index = m_subIndex[size_t(subreport)];
    auto it = index.constFind(linkKey(parentRow, parentCols));
    return it == index.constEnd() ? none : *it;
}

} // namespace report
