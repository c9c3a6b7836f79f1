/*
 * Turns loosely typed stored values into amounts, dates and whole numbers. Each reader settles
 * blanks first, then goes by the type the QVariant holds, and takes text last. The recordset
 * forms, by name or by index, come down to these same readers, so a rule changed there holds for
 * them and for sumMoney too. Refusals leave through bad (wrong kind) or outOfRange (right kind,
 * beyond the limits), neither of which returns.
 */
#include "platform/db/Values.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace db {

namespace {

QString shown(const QVariant& v) {
    QString t = v.toString();
    if (t.size() > 40) t = t.left(40) + QStringLiteral("...");
    return QLatin1Char('"') + t + QLatin1Char('"');
}

[[noreturn]] void bad(const QVariant& v, const QString& where, const char* kind) {
    throw DbError(
        kBadValue,
        QStringLiteral("The stored value %1 in %2 is not %3.").arg(shown(v), where, QLatin1String(kind)),
        where);
}

[[noreturn]] void outOfRange(const QVariant& v, const QString& where, const char* kind) {
    throw DbError(kOutOfRange,
                  QStringLiteral("The stored value %1 in %2 is beyond the range of %3.")
                      .arg(shown(v), where, QLatin1String(kind)),
                  where);
}

// Only types whose values all fit qint64 belong here; ULong and ULongLong are left out because the
// readers must check their range before the cast.
bool isWhole(int t) {
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A text of blanks alone counts as empty, so the readers return 0 or a null date for it before
// looking at its kind.
bool blank(const QVariant& v) {
    return v.isNull() || !v.isValid() ||
           (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// The field's origin is named only in a refusal: a refused value is read
// again with it, so a good value costs no lookup of its table and column.
template <typename F> auto fromRow(const Recordset& rs, int index, F read) {
    const QVariant v = rs.value(index);
    try {
        return read(v, QString());
    } catch (const DbError&) {
        // The same v is refused again, now with its table and column, so the first error with its
        // empty place does not reach the caller.
        return read(v, rs.fieldOrigin(index));
    }
}

int indexOf(const Recordset& rs, const QString& field) {
    const int i = rs.fieldIndex(field);
    if (i < 0)
        throw DbError(3265, QStringLiteral("Item cannot be found in the collection (field %1).").arg(field),
                      rs.sql());
    return i;
}

// A stored date as the files hold it ("yyyy-MM-dd", alone or before a time),
// read without the general date parser, which costs more than the row it is
// read from; anything else is an invalid date and goes to that parser.
QDate isoDay(const QString& text) {
    if (text.size() < 10 || (text.size() > 10 && text[10] != u' ' && text[10] != u'T')) return {};
    int part[3] = {0, 0, 0};
    int field = 0;
    for (int i = 0; i < 10; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7) {
            if (c != u'-') return {};
            ++field;
        } else if (c >= u'0' && c <= u'9') {
            // Digits gather per field: "2024-03-09" ends as 2024, 3 and 9.
            part[field] = part[field] * 10 + (c - u'0');
        } else {
            return {};
        }
    }
    if (part[0] == 0) return {};
    // "2023-02-30" gets this far but makes an invalid QDate, and readDate then refuses it.
    return QDate(part[0], part[1], part[2]);
}

} // namespace

Currency readMoney(const QVariant& v, const QString& where) {
    static const char kind[] = "an amount";
    if (blank(v)) return {};
    const int t = v.typeId();
    if (t == qMetaTypeId<Currency>()) return v.value<Currency>();
    // An overflow raised by a conversion leaves as a DbError with the value and its place, the
    // same kind of error that a number too large gives as text.
    try {
        if (isWhole(t)) return Currency::fromWhole(v.toLongLong());
        if (t == QMetaType::ULongLong || t == QMetaType::ULong) {
            // Cast unchecked, 2^63 would turn into a negative amount.
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) outOfRange(v, where, kind);
            return Currency::fromWhole(qint64(v.toULongLong()));
        }
        if (t == QMetaType::Double || t == QMetaType::Float) {
            // NaN and the infinities are refused as no amount at all, not as beyond the range.
            if (!std::isfinite(v.toDouble())) bad(v, where, kind);
            return Currency::fromDouble(v.toDouble());
        }
    } catch (const std::overflow_error&) {
        outOfRange(v, where, kind);
    }
    if (t != QMetaType::QString) bad(v, where, kind);
    const QString text = v.toString();
    if (auto c = Currency::fromString(text)) return *c;
    // fromString refuses both bad texts and numbers beyond the range.
    if (decimal::isNumber(text)) outOfRange(v, where, kind);
    bad(v, where, kind);
}

QDate readDate(const QVariant& v, const QString& where) {
    static const char kind[] = "a date";
    if (blank(v)) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() != QMetaType::QString) bad(v, where, kind);
    const QString text = v.toString().trimmed();
    if (const QDate d = isoDay(text); d.isValid()) return d;
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) bad(v, where, kind);
    // The parse above saw the first ten characters alone, so "2024-03-09x" would pass as a date
    // without this test.
    if (text.size() > 10 && text[10] != u' ' && text[10] != u'T') bad(v, where, kind);
    return d;
}

qint64 readId(const QVariant& v, const QString& where) {
    static const char kind[] = "a whole number";
    // A blank and a stored 0 give the same result; a caller that must tell them apart has to look
    // at the value itself.
    if (blank(v)) return 0;
    const int t = v.typeId();
    if (isWhole(t)) return v.toLongLong();
    if (t == QMetaType::ULongLong || t == QMetaType::ULong) {
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) outOfRange(v, where, kind);
        return qint64(v.toULongLong());
    }
    if (t == QMetaType::Double || t == QMetaType::Float) {
        const double d = v.toDouble();
        // 12.0 passes and 12.5 is refused, so the cast below drops no fraction.
        if (!std::isfinite(d) || d != std::trunc(d)) bad(v, where, kind);
        // 2^63 is the first double beyond the range.
        if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) outOfRange(v, where, kind);
        return qint64(d);
    }
    if (t != QMetaType::QString) bad(v, where, kind);
    const QString text = v.toString().trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok) return n;
    // A whole number written as a decimal ("12.0") or beyond the range.
    if (auto c = Currency::fromString(text)) {
        // raw() counts in steps of 1/Scale: "12.0" is 12 * Scale and gives 12, while "12.5" leaves
        // a remainder and is refused rather than rounded.
        if (c->raw() % Currency::Scale == 0) return c->raw() / Currency::Scale;
        bad(v, where, kind);
    }
    if (decimal::isNumber(text)) outOfRange(v, where, kind);
    bad(v, where, kind);
}

Currency readMoney(const Recordset& rs, int index) {
    // The lambda picks the overload; the bare name readMoney has several, so F could not be
    // deduced from it.
    return fromRow(rs, index, [](const QVariant& v, const QString& w) { return readMoney(v, w); });
}
Currency readMoney(const Recordset& rs, const QString& field) {
    return readMoney(rs, indexOf(rs, field));
}
QDate readDate(const Recordset& rs, int index) {
    return fromRow(rs, index, [](const QVariant& v, const QString& w) { return readDate(v, w); });
}
QDate readDate(const Recordset& rs, const QString& field) {
    return readDate(rs, indexOf(rs, field));
}
qint64 readId(const Recordset& rs, int index) {
    return fromRow(rs, index, [](const QVariant& v, const QString& w) { return readId(v, w); });
}
qint64 readId(const Recordset& rs, const QString& field) {
    return readId(rs, indexOf(rs, field));
}

Currency sumMoney(Connection& cn, const QString& sql, const QVariantList& params) {
    // A Null adds 0, and a value that is no amount ends the whole sum with a DbError, so no
    // partial sum is returned.
    Currency sum;
    for (Recordset rs = cn.query(sql, params); !rs.eof(); rs.next())
        sum += readMoney(rs, 0);
    return sum;
}

} // namespace db
