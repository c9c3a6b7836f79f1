#include "reports/RptWIPPackedRows.h"

#include <cstring>

namespace reports {

namespace {

void putU(QByteArray& out, quint64 v) {
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}
void putS(QByteArray& out, qint64 v) {
    putU(out, (quint64(v) << 1) ^ quint64(v >> 63));
}

quint64 getU(const char*& p) {
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = uchar(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (b < 0x80) return v;
    }
}
qint64 getS(const char*& p) {
    const quint64 u = getU(p);
    return qint64(u >> 1) ^ -qint64(u & 1);
}

// A stored value with its kind, as SQLite gives them: NULL, whole number,
// real, text or bytes.
enum : char { Null, Whole, Real, Text, Bytes };
} // namespace

void packValue(QByteArray& out, const QVariant& v) {
    if (v.isNull()) {
        out.append(char(Null));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double: {
        out.append(char(Real));
        const double d = v.toDouble();
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        out.append(char(Whole));
        putS(out, v.toLongLong());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        out.append(char(Bytes));
        putU(out, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        out.append(char(Text));
        putU(out, quint64(text.size()));
        out.append(text);
    }
    }
}
QVariant unpackValue(const char*& p) {
    switch (*p++) {
    case Whole:
        return QVariant(getS(p));
    case Real: {
        double d;
        std::memcpy(&d, p, sizeof d);
        p += sizeof d;
        return QVariant(d);
    }
    case Text:
    case Bytes: {
        const bool text = p[-1] == Text;
        const auto n = qsizetype(getU(p));
        const QByteArray bytes(p, n);
        p += n;
        return text ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    default:
        return QVariant();
    }
}

void bindPackedValue(db::Statement& s, int n, const char*& p) {
    switch (*p++) {
    case Whole:
        s.bind(n, getS(p));
        return;
    case Real: {
        double d;
        std::memcpy(&d, p, sizeof d);
        p += sizeof d;
        s.bind(n, d);
        return;
    }
    case Text: {
        const auto size = qsizetype(getU(p));
        s.bindText(n, QByteArray::fromRawData(p, size));
        p += size;
        return;
    }
    case Bytes:
        --p;
        s.bind(n, unpackValue(p));
        return;
    default:
        s.bindNull(n);
    }
}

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

quint32 unpackRow(const char*& p, RowLine& line) {
    const auto bill = quint32(getU(p));
    line.spDetId = getS(p);
    line.first = *p++ != 0;
    for (QVariant* v : {&line.qty, &line.srNo, &line.prdId, &line.unitId, &line.rate})
        *v = unpackValue(p);
    for (Currency* c : {&line.amount, &line.assessable, &line.duty, &line.cess, &line.tax, &line.lineAmount})
        *c = Currency::fromRaw(getS(p));
    return bill;
}

} // namespace reports
