/*
 * Packs a register's rows into compact bytes and reads them back. A value is a kind byte and then
 * its payload: a varint for whole numbers, eight raw bytes for reals, a length and the bytes for
 * text. Pack functions append to a buffer; readers take a cursor `p`, which they move past what
 * they read, and throw once a value would pass `end`. Nothing in the bytes names a field, so
 * packRow and unpackRow must keep the same order. A packed value can become a QVariant, go
 * straight to a ValueOut such as a statement's parameter, or be skipped.
 */
#include "reports/RptWIPPackedRows.h"

#include "reports/SortedRuns.h"

#include <cstring>
#include <limits>

namespace reports {

namespace {

// Writes `v` in 7-bit groups, low first, at `at`; returns the bytes written (at most 10).
int varint(char* at, quint64 v) {
    int n = 0;
    while (v >= 0x80) {
        // The cast to char keeps the low eight bits, so only the current group and its
        // continuation bit are written: 300 becomes AC 02.
        at[n++] = char(v | 0x80);
        v >>= 7;
    }
    at[n++] = char(v);
    return n;
}

// Folds the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1, -2
// become 0, 1, 2, 3. Without it -1 would take ten bytes.
quint64 zigzag(qint64 v) {
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

void putU(QByteArray& out, quint64 v) {
    char bytes[10];
    putRaw(out, bytes, varint(bytes, v));
}
void putS(QByteArray& out, qint64 v) {
    putU(out, zigzag(v));
}

[[noreturn]] void spoiled() {
    throw db::DbError(-1, QStringLiteral("The packed rows of the register's work file are damaged: a "
                                         "value runs past its row."));
}

// Checks that `n` bytes are left at `p` before `end`.
void need(const char* p, const char* end, quint64 n) {
    // Compares sizes instead of computing p + n, which a damaged length could carry far beyond the
    // buffer.
    if (p > end || quint64(end - p) < n) spoiled();
}

quint64 getU(const char*& p, const char* end) {
    quint64 v = 0;
    // Ten groups at most: nine hold 63 bits and the tenth the last one.
    for (int shift = 0; shift < 70; shift += 7) {
        need(p, end, 1);
        const auto b = uchar(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (b < 0x80) return v;
    }
    spoiled(); // longer than any 64-bit number is written
}
qint64 getS(const char*& p, const char* end) {
    const quint64 u = getU(p, end);
    // Undoes zigzag: the low bit, negated, is a mask of all ones or zeros, so 3 gives 1 ^ -1 = -2.
    return qint64(u >> 1) ^ -qint64(u & 1);
}

// The size of a text or bytes at `p`, checked against what is left.
qsizetype getSize(const char*& p, const char* end) {
    const quint64 n = getU(p, end);
    need(p, end, n);
    // The cast cannot overflow, since n is by now no larger than what is left.
    return qsizetype(n);
}

double getReal(const char*& p, const char* end) {
    double d;
    need(p, end, sizeof d);
    // Copied rather than read through a double pointer, because a value may start at any byte and
    // need not be aligned.
    std::memcpy(&d, p, sizeof d);
    p += sizeof d;
    return d;
}

char getKind(const char*& p, const char* end) {
    need(p, end, 1);
    return *p++;
}

// A stored value with its kind, as SQLite gives them: NULL, whole number,
// real, text or bytes.
enum : char { Null, Whole, Real, Text, Bytes };

// A kind, then the size and the bytes of a text or bytes.
void putSized(QByteArray& out, char kind, const QByteArray& bytes) {
    // One byte of kind and up to ten of varint.
    char head[11];
    head[0] = kind;
    const int n = 1 + varint(head + 1, quint64(bytes.size()));
    const qsizetype at = out.size();
    out.resize(at + n + bytes.size());
    std::memcpy(out.data() + at, head, size_t(n));
    std::memcpy(out.data() + at + n, bytes.constData(), size_t(bytes.size()));
}

} // namespace

void packValue(QByteArray& out, qint64 v) {
    char bytes[11];
    // Kind and number go out in one append; 5 takes two bytes, Whole and then 10.
    bytes[0] = Whole;
    putRaw(out, bytes, 1 + varint(bytes + 1, zigzag(v)));
}

void packValue(QByteArray& out, double v) {
    char bytes[1 + sizeof v];
    bytes[0] = Real;
    std::memcpy(bytes + 1, &v, sizeof v);
    putRaw(out, bytes, sizeof bytes);
}

void packValue(QByteArray& out, const QString& v) {
    putSized(out, Text, v.toUtf8());
}

void packValue(QByteArray& out, const QVariant& v) {
    // NULL is tested before the type, so a null variant keeps its nullness instead of becoming a
    // zero or an empty text.
    if (v.isNull()) {
        const char kind = Null;
        putRaw(out, &kind, 1);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
        packValue(out, v.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        packValue(out, qint64(v.toLongLong()));
        return;
    case QMetaType::QByteArray:
        putSized(out, Bytes, v.toByteArray());
        return;
    default:
        // Strings and every type not listed above are kept as text and come back as a QString.
        putSized(out, Text, v.toString().toUtf8());
    }
}
QVariant unpackValue(const char*& p, const char* end) {
    const char kind = getKind(p, end);
    switch (kind) {
    case Whole:
        return QVariant(getS(p, end));
    case Real:
        return QVariant(getReal(p, end));
    case Text:
    case Bytes: {
        const qsizetype n = getSize(p, end);
        const QByteArray bytes(p, n);
        p += n;
        return kind == Text ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    default:
        return QVariant();
    }
}

// Hands text and bytes to `out` as pointers into the packed data, building no QVariant; `p` moves
// on only after the call.
void putPackedValue(db::ValueOut& out, const char*& p, const char* end) {
    const char kind = getKind(p, end);
    switch (kind) {
    case Whole:
        out.whole(getS(p, end));
        return;
    case Real:
        out.real(getReal(p, end));
        return;
    case Text:
    case Bytes: {
        const qsizetype size = getSize(p, end);
        if (kind == Text)
            out.text(p, size);
        else
            out.bytes(p, size);
        p += size;
        return;
    }
    default:
        out.null();
    }
}

namespace {

// A statement's parameter as a packed value's destination.
class ParameterOut final : public db::ValueOut {
public:
    ParameterOut(db::Statement& s, int n) : m_s(s), m_n(n) {}
    void null() override { m_s.bindNull(m_n); }
    void whole(qint64 v) override { m_s.bind(m_n, v); }
    void real(double v) override { m_s.bind(m_n, v); }
    void text(const char* utf8, qsizetype size) override {
        // Wraps the packed bytes without copying them, so they must stay in place while this array
        // is in use.
        m_s.bindText(m_n, QByteArray::fromRawData(utf8, size));
    }
    void bytes(const char* data, qsizetype size) override { m_s.bind(m_n, QVariant(QByteArray(data, size))); }

private:
    db::Statement& m_s;
    int m_n;
};

} // namespace

void bindPackedValue(db::Statement& s, int n, const char*& p, const char* end) {
    ParameterOut out(s, n);
    putPackedValue(out, p, end);
}

void skipPackedValue(const char*& p, const char* end) {
    switch (getKind(p, end)) {
    case Whole:
        getU(p, end);
        return;
    case Real:
        getReal(p, end);
        return;
    case Text:
    case Bytes:
        // getSize first moves `p` past the length and checks the rest, then the payload is stepped
        // over.
        p += getSize(p, end);
        return;
    default:
        return;
    }
}

// `bill` is a number of the caller's choosing; HeldRows passes 0, as its records carry the bill
// themselves.
void packRow(QByteArray& out, quint32 bill, const RowLine& line) {
    putU(out, bill);
    putS(out, line.spDetId);
    out.append(char(line.first ? 1 : 0));
    for (const QVariant* v : {&line.qty, &line.srNo, &line.prdId, &line.unitId, &line.rate})
        packValue(out, *v);
    for (const Currency* c :
         {&line.amount, &line.assessable, &line.duty, &line.cess, &line.tax, &line.lineAmount})
        putS(out, c->raw());
}

quint32 unpackRow(const char*& p, const char* end, RowLine& line) {
    const quint64 bill = getU(p, end);
    // A larger number would be cut to 32 bits by the return and name another bill.
    if (bill > std::numeric_limits<quint32>::max()) spoiled();
    line.spDetId = getS(p, end);
    line.first = getKind(p, end) != 0;
    for (QVariant* v : {&line.qty, &line.srNo, &line.prdId, &line.unitId, &line.rate})
        *v = unpackValue(p, end);
    for (Currency* c : {&line.amount, &line.assessable, &line.duty, &line.cess, &line.tax, &line.lineAmount})
        *c = Currency::fromRaw(getS(p, end));
    return quint32(bill);
}

} // namespace reports
