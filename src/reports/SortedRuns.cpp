/*
 * Sorts rows by byte keys while holding about one batch of them in memory. appendSortKey() turns
 * column values into bytes that compare with memcmp as SQLite would order the values. SortedRuns
 * gathers keys with their rows and writes each full batch as a sorted run; RunMerge reads the runs
 * back side by side through a heap. Rows with equal keys keep the order they were added in. After
 * the last add(), finish() hands the rows on at once, while close() leaves the runs listed for a
 * later RunMerge.
 */
#include "reports/SortedRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace reports {

namespace {

// The kinds in SQLite's order of stored values.
enum : char { kNull = 1, kNumber = 2, kText = 3, kBytes = 4 };

// Highest byte first, so that memcmp orders the bytes as it would the numbers.
void putBigEndian(QByteArray& key, quint64 v) {
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(v >> (56 - 8 * i));
    putRaw(key, bytes, sizeof bytes);
}

// Flipping the sign bit puts negatives below the rest as unsigned numbers: -1 becomes
// 7FFFFFFFFFFFFFFF and 0 becomes 8000000000000000 in hex.
quint64 orderedWhole(qint64 v) {
    return quint64(v) ^ (quint64(1) << 63);
}

// Makes the IEEE bits compare as unsigned. A positive gets its top bit set and so lands above the
// negatives; a negative has all bits flipped, since -2 has larger raw bits than -1 but must come
// first.
quint64 orderedReal(double d) {
    if (d == 0) d = 0.0; // -0.0 is 0
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

// A number as its whole part and its fraction (0 <= fraction < 1), so that
// whole numbers and reals compare by value; reals beyond the whole numbers'
// range before or after all of them.
void putWhole(QByteArray& key, qint64 v) {
    key.append(char(1));
    putBigEndian(key, orderedWhole(v));
    // The same layout as putReal() writes, so 3 and 3.0 give equal keys and 3.5 follows both by
    // its fraction.
    putBigEndian(key, orderedReal(0.0));
}

void putReal(QByteArray& key, double d) {
    constexpr double kBeyond = 9223372036854775808.0; // 2^63
    // The bounds are uneven because -2^63 fits a qint64 and 2^63 does not; the cast below is
    // undefined outside them. The marker 0 or 2 sorts these reals around the 1 of the others.
    if (d < -kBeyond || d >= kBeyond) {
        key.append(char(d < 0 ? 0 : 2));
        putBigEndian(key, orderedReal(d));
        return;
    }
    // floor, not truncation: -2.5 becomes -3 and 0.5, which sorts between -3 and -2.
    const double whole = std::floor(d);
    key.append(char(1));
    putBigEndian(key, orderedWhole(qint64(whole)));
    putBigEndian(key, orderedReal(d - whole));
}

// Bytes that end where they end: each 0 is written 0 1, and 0 0 closes them.
void putBytes(QByteArray& key, const QByteArray& bytes, bool nocase) {
    // Written in place: room for every byte doubled and the end, then cut to what was written.
    const qsizetype at = key.size();
    // The ending keeps one column from running into the next. In hex, "a" gives 61 00 00 and "a"
    // with a zero byte gives 61 00 01 00 00, so the shorter sorts first.
    key.resize(at + 2 * bytes.size() + 2);
    char* out = key.data() + at;
    for (char c : bytes) {
        if (c == 0) {
            *out++ = 0;
            *out++ = 1;
        } else {
            *out++ = nocase && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
    }
    *out++ = 0;
    *out++ = 0;
    key.resize(out - key.constData());
}

// A real as a column of TEXT affinity stores it.
QByteArray realText(double d) {
    if (std::isinf(d)) return d < 0 ? QByteArray("-Inf") : QByteArray("Inf");
    if (d == 0) d = 0.0; // written without its sign
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    QByteArray text(buf);
    const qsizetype e = text.indexOf('e');
    const qsizetype end = e < 0 ? text.size() : e;
    // 5 prints as "5" and becomes "5.0"; 1e20 prints as "1e+20" and becomes "1.0e+20", the point
    // going in before the exponent.
    if (text.left(end).indexOf('.') < 0) text.insert(end, ".0");
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A text that reads whole as a number (spaces around it allowed), as a
// column of INTEGER affinity stores it; nullopt for any other text.
std::optional<QVariant> numberOf(const QString& s) {
    const QByteArray text = s.toUtf8().trimmed();
    const char* p = text.constData();
    const char* end = p + text.size();
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int digits = 0;
    bool whole = true;
    for (; p < end && isDigit(*p); ++p)
        ++digits;
    if (p < end && *p == '.') {
        whole = false;
        for (++p; p < end && isDigit(*p); ++p)
            ++digits;
    }
    // Digits on both sides of the point count together: ".5" and "5." pass, "." and "+" do not.
    if (digits == 0) return std::nullopt;
    if (p < end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        // An exponent sign without digits, as in "1e" or "1e+", leaves the value a text.
        if (p == end || !isDigit(*p)) return std::nullopt;
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p != end) return std::nullopt;
    bool ok = false;
    if (whole) {
        const qint64 v = text.toLongLong(&ok);
        // A whole number too large for qint64 falls through and is read as a real, as
        // 9223372036854775808 is.
        if (ok) return QVariant(v);
    }
    const double d = text.toDouble(&ok);
    return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
}

bool isWhole(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// When one key is the beginning of the other, the shorter comes first.
bool lessKey(QByteArrayView a, QByteArrayView b) {
    const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c < 0 : a.size() < b.size();
}

} // namespace

// Appends one column, so a key of several columns is built by calls in column order. The leading
// kind byte sorts NULL, numbers, text and bytes in that order. In an Integer column a text that
// reads as a number becomes one; other text stays text, after the numbers.
void appendSortKey(QByteArray& key, const QVariant& value, KeyColumn column) {
    QVariant v = value;
    if (column == KeyColumn::Integer && v.typeId() == QMetaType::QString)
        if (const std::optional<QVariant> n = numberOf(v.toString())) v = *n;
    // SQLite stores a NaN as NULL, so it sorts as one.
    if (v.isNull() || (v.typeId() == QMetaType::Double && std::isnan(v.toDouble()))) {
        key.append(char(kNull));
        return;
    }
    const bool nocase = column == KeyColumn::NocaseText;
    const bool text = column != KeyColumn::Integer;
    if (isWhole(v)) {
        if (!text) {
            key.append(char(kNumber));
            putWhole(key, v.toLongLong());
            return;
        }
        // In a text column numbers compare as text: 12 comes before 9.
        v = QString::number(v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        if (!text) {
            key.append(char(kNumber));
            putReal(key, v.toDouble());
            return;
        }
        v = QString::fromLatin1(realText(v.toDouble()));
    }
    if (v.typeId() == QMetaType::QByteArray) {
        // Bytes keep their case even in a NocaseText column.
        key.append(char(kBytes));
        putBytes(key, v.toByteArray(), false);
        return;
    }
    key.append(char(kText));
    putBytes(key, v.toString().toUtf8(), nocase);
}

SortedRuns::SortedRuns(db::Connection& cn, std::size_t batchBytes) : m_cn(cn), m_batchBytes(batchBytes) {}

// The call that brings the batch to m_batchBytes also writes it out, so a single add() can do a
// whole run's work.
void SortedRuns::add(QByteArray key, QByteArray row) {
    // Each item's own room besides its bytes, roughly.
    constexpr std::size_t kItemRoom = 64;
    m_held += std::size_t(key.size() + row.size()) + kItemRoom;
    m_batch.push_back({std::move(key), std::move(row)});
    if (m_held >= m_batchBytes) writeRun();
}

// Has to be stable: it keeps equal keys in the order added within a run, as RunMerge::later() does
// between runs.
void SortedRuns::sortBatch() {
    std::stable_sort(m_batch.begin(), m_batch.end(),
                     [](const Item& a, const Item& b) { return lessKey(a.key, b.key); });
}

namespace {

// The size of a piece of a run, a row of SortRun.
constexpr qsizetype kPieceBytes = 32 * 1024;

// The length goes out in the machine's own byte order, and getSized() reads it the same way.
void putSized(QByteArray& out, const QByteArray& bytes) {
    const auto n = quint32(bytes.size());
    putRaw(out, reinterpret_cast<const char*>(&n), sizeof n);
    putRaw(out, bytes.constData(), bytes.size());
}

[[noreturn]] void spoiledRun() {
    throw db::DbError(-1, QStringLiteral("The sorted rows of the register's work file are damaged: a "
                                         "length stored in them runs past its piece."));
}

// The bytes at `p` as putSized wrote them, before `end`.
QByteArrayView getSized(const char*& p, const char* end) {
    // Each size is checked against the bytes left before `p` moves, so a damaged length throws
    // before anything is read past `end`. The view returned points into the piece and lasts no
    // longer than it.
    quint32 n = 0;
    if (end - p < qsizetype(sizeof n)) spoiledRun();
    std::memcpy(&n, p, sizeof n);
    p += sizeof n;
    if (quint64(end - p) < n) spoiledRun();
    const QByteArrayView bytes(p, qsizetype(n));
    p += n;
    return bytes;
}

} // namespace

void SortedRuns::writeRun() {
    if (m_batch.empty()) return;
    // The table is made with the first run, so a sort that fits in one batch and ends in finish()
    // writes nothing.
    if (!m_insert) {
        m_cn.execute(QStringLiteral("CREATE TABLE SortRun (Piece BLOB NOT NULL)"));
        m_insert.emplace(m_cn, QStringLiteral("INSERT INTO SortRun (rowid, Piece) VALUES (?, ?)"));
    }
    sortBatch();
    // Rowids carry on from run to run, so each run is one unbroken range that its first and last
    // rowid describe.
    const qint64 first = m_lastRowid + 1;
    QByteArray piece;
    piece.reserve(kPieceBytes + 1024);
    auto put = [&] {
        m_insert->bind(1, ++m_lastRowid);
        m_insert->bind(2, QVariant(piece));
        m_insert->run();
        piece.truncate(0);
    };
    for (const Item& item : m_batch) {
        putSized(piece, item.key);
        putSized(piece, item.row);
        // Cut only between items: a piece can exceed kPieceBytes by part of its last item, but no
        // item spans two pieces, which Cursor::next() depends on.
        if (piece.size() >= kPieceBytes) put();
    }
    if (!piece.isEmpty()) put();
    m_runs.push_back({first, m_lastRowid});
    m_batch.clear();
    m_held = 0;
}

// Writes the last batch even when it is the only one, since a later RunMerge has just the tables
// to go by. Without rows SortRun is not made and SortRunList stays empty, so the merge queries no
// pieces.
void SortedRuns::close() {
    writeRun();
    std::vector<Item>().swap(m_batch);
    m_cn.execute(QStringLiteral("CREATE TABLE SortRunList (First INTEGER NOT NULL, Last INTEGER NOT NULL)"));
    for (const RunSpan& r : m_runs)
        m_cn.execute(QStringLiteral("INSERT INTO SortRunList VALUES (?, ?)"), {r.first, r.last});
    m_runs.clear();
}

void SortedRuns::finish(const std::function<void(QByteArrayView row)>& take) {
    if (m_runs.empty()) {
        // All in one batch: nothing was written.
        sortBatch();
        for (const Item& item : m_batch)
            take(item.row);
        std::vector<Item>().swap(m_batch);
        m_held = 0;
        return;
    }
    // What is left in memory becomes the last run, so the merge alone yields all the rows.
    writeRun();
    // Swapped with an empty vector to give the memory back, which clear() would keep, before the
    // merge loads a piece for each run.
    std::vector<Item>().swap(m_batch);
    const std::vector<RunSpan> runs = std::exchange(m_runs, {});
    RunMerge merge(m_cn, QStringLiteral("main"), runs);
    while (merge.next())
        take(merge.row());
}

bool RunMerge::Cursor::next() {
    // Also true before the first piece, when both are empty. Loading a piece ends the views in
    // `key` and `row` of the one before.
    if (at == piece.constData() + piece.size()) {
        if (pieces.eof()) return false;
        piece = pieces.value(0).toByteArray();
        pieces.next();
        at = piece.constData();
    }
    const char* end = piece.constData() + piece.size();
    key = getSized(at, end);
    row = getSized(at, end);
    return true;
}

namespace {

// A quote inside the name is doubled, as SQL identifiers need: a"b becomes "a""b".
QString quotedSchema(const QString& schema) {
    return QLatin1Char('"') + QString(schema).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The rowid order is the order the runs were written in, which later() relies on for equal keys.
std::vector<RunSpan> listedRuns(db::Connection& cn, const QString& schema) {
    std::vector<RunSpan> spans;
    for (db::Recordset rs = cn.query(QStringLiteral("SELECT First, Last FROM %1.SortRunList ORDER BY rowid")
                                         .arg(quotedSchema(schema)));
         !rs.eof(); rs.next())
        spans.push_back({rs.value(0).toLongLong(), rs.value(1).toLongLong()});
    return spans;
}

} // namespace

RunMerge::RunMerge(db::Connection& cn, const QString& schema)
    : RunMerge(cn, schema, listedRuns(cn, schema)) {}

RunMerge::RunMerge(db::Connection& cn, const QString& schema, const std::vector<RunSpan>& runs)
    : m_cursors(runs.size()) {
    const QString sql =
        QStringLiteral("SELECT Piece FROM %1.SortRun WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
            .arg(quotedSchema(schema));
    for (size_t i = 0; i < runs.size(); ++i) {
        Cursor& c = m_cursors[i];
        c.pieces = cn.query(sql, {runs[i].first, runs[i].last});
        c.at = c.piece.constData();
        // A run without rows never enters the heap.
        if (c.next()) m_heap.push_back(i);
    }
    std::make_heap(m_heap.begin(), m_heap.end(), [this](size_t a, size_t b) { return later(a, b); });
}

// The standard heap keeps its greatest element on top, so the comparison is turned round.
bool RunMerge::later(size_t a, size_t b) const {
    // The run whose next key is least on top; of equal keys the earlier run's.
    if (lessKey(m_cursors[b].key, m_cursors[a].key)) return true;
    if (lessKey(m_cursors[a].key, m_cursors[b].key)) return false;
    // Run 0 goes before run 1, because its rows were added earlier.
    return a > b;
}

bool RunMerge::next() {
    auto later = [this](size_t a, size_t b) { return this->later(a, b); };
    // The run whose row was handed out stays off the heap until this call, so that row's views
    // hold until the caller asks for the next. m_taken equal to the number of cursors stands for
    // none.
    if (m_taken < m_cursors.size()) {
        // The run of the row handed last moves on.
        Cursor& c = m_cursors[m_taken];
        if (c.next()) {
            m_heap.push_back(m_taken);
            std::push_heap(m_heap.begin(), m_heap.end(), later);
        } else {
            // An ended run gives up its query and its last piece at once.
            c = Cursor();
        }
        m_taken = m_cursors.size();
    }
    if (m_heap.empty()) return false;
    std::pop_heap(m_heap.begin(), m_heap.end(), later);
    m_taken = m_heap.back();
    m_heap.pop_back();
    return true;
}

} // namespace reports
