/*
 * Turns typed schedule rows into dated quantities per product row and checks them. CheckSchRow
 * judges a row's text; SchEntries::store parses the same text again without refusing any, so the
 * check belongs before it. Entries point to their product by row number, so removing a product row
 * has to go through removeProductRow. CheckBeforeSave then judges the whole document, and both
 * checks stop at the first failure and return its step number.
 */
#include "orders/SchRules.h"

#include "platform/db/Values.h"

#include <QLocale>

#include <array>

namespace orders::sch {

namespace {

const std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
const std::array<const char*, 4> kTypes = {"Annual", "Monthly", "Weekly", "Daily"};

const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");
const QString kDateFormat = QStringLiteral("dd/MMM/yyyy");

Refusal refuse(int step, const char* text, const QString& title) {
    Refusal r;
    r.step = step;
    r.message = QString::fromLatin1(text);
    r.title = title;
    return r;
}

// Year-first text sorts in date order: "20240305" is less than "20240312". An invalid date gives
// an empty string, which sorts before all valid ones.
QString ymd(const QDate& d) {
    return d.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

QString MonthName(int month) {
    return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[size_t(month - 1)]) : QString();
}

int MonthNumber(const QString& text) {
    const QString t = db::fold(text.trimmed());
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (t == db::fold(QLatin1String(kMonths[i]))) return int(i) + 1;
    return 0;
}

// The code is the place in kTypes counted from 1, as text: "Weekly" gives "3". SchTypeName turns
// it back, and unknown input gives an empty string both ways.
QString SchTypeCode(const QString& text) {
    const QString t = db::fold(text.trimmed());
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (t == db::fold(QLatin1String(kTypes[i]))) return QString::number(i + 1);
    return {};
}

QString SchTypeName(const QString& code) {
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 4 ? QString::fromLatin1(kTypes[size_t(n - 1)]) : QString();
}

// The C locale keeps the month names English whatever the user's settings, so ParseDate can read
// the text back.
QString DateText(const QDate& d) {
    return d.isValid() ? QLocale::c().toString(d, kDateFormat) : QString();
}

QDate ParseDate(const QString& text) {
    const QString t = text.trimmed();
    QDate d = QLocale::c().toDate(t, kDateFormat);
    if (!d.isValid()) d = QLocale::c().toDate(t, QStringLiteral("dd-MMM-yyyy"));
    // Empty text returns an invalid date here and never reaches readDate, whose DbError would
    // otherwise have to be caught.
    if (d.isValid() || t.isEmpty()) return d;
    // The stored form, as the data layer reads it.
    try {
        return db::readDate(t, QStringLiteral("the schedule date"));
    } catch (const db::DbError&) {
        return {};
    }
}

Refusal CheckSchRow(const SchRowText& row) {
    // A row without a month counts as not filled in and passes.
    if (row.month <= 0) return {};
    const QDate fr = ParseDate(row.frText);
    const QDate to = ParseDate(row.toText);
    if (!fr.isValid()) return refuse(1, "Enter From Date.", kValidation);
    if (!to.isValid()) return refuse(2, "Enter To Date.", kValidation);
    // Both dates must lie in the chosen month and in the same year, so 25/Mar to 05/Apr in a March
    // row fails at step 4.
    if (fr.month() != row.month)
        return refuse(3, "'Month of From Date' is not matching with Month selected.", kValidation);
    if (to.month() != row.month)
        return refuse(4, "'Month of To Date' is not matching with Month selected.", kValidation);
    if (to.year() != fr.year())
        return refuse(5, "'Year of To Date' is not matching with 'Year of From Date'.", kValidation);
    const std::optional<Currency> qty = Currency::fromString(row.qtyText.trimmed());
    // Text that is not a number is reported in the same way as a zero quantity.
    if (!qty || *qty == Currency()) return refuse(6, "Quantity can not be zero.", kValidationLower);
    if (ymd(fr) > ymd(to)) return refuse(7, "From Date can not be greater than to date.", kValidation);
    return {};
}

// Both ends of a range count: with 05/Mar to 10/Mar above, the 5th and the 10th are taken and the
// 11th is free. Rows with an unreadable date are passed over.
bool DayAlreadyScheduled(const QDate& day, const QList<SchRowText>& above) {
    const QString d = ymd(day);
    for (const SchRowText& r : above) {
        const QDate fr = ParseDate(r.frText);
        const QDate to = ParseDate(r.toText);
        if (fr.isValid() && to.isValid() && d >= ymd(fr) && d <= ymd(to)) return true;
    }
    return false;
}

void SchEntries::clear() {
    m_entries.clear();
    // Ids start again at 1, so ids handed out before a clear must not be used afterwards.
    m_nextId = 1;
}

QList<SchEntry> SchEntries::ofRow(int prdRow) const {
    QList<SchEntry> out;
    for (const SchEntry& e : m_entries)
        if (e.prdRow == prdRow) out.append(e);
    return out;
}

// A known entryId overwrites that entry but keeps its id and product row; `prdRow` then has no
// effect. An id that is not found falls through to a new entry, so the caller should keep the
// returned id.
qint32 SchEntries::store(const SchRowText& row, int prdRow) {
    SchEntry e;
    e.monthName = row.monthName;
    e.frDt = ParseDate(row.frText);
    e.toDt = ParseDate(row.toText);
    e.qty = Currency::fromString(row.qtyText.trimmed()).value_or(Currency());
    e.month = row.month;
    if (row.entryId > 0) {
        for (SchEntry& x : m_entries) {
            if (x.id != row.entryId) continue;
            e.id = x.id;
            e.prdRow = x.prdRow;
            x = e;
            return x.id;
        }
    }
    e.prdRow = prdRow;
    return append(e);
}

// Any id the entry brings along is replaced by the next free one.
qint32 SchEntries::append(SchEntry e) {
    e.id = m_nextId++;
    m_entries.append(e);
    return e.id;
}

void SchEntries::remove(qint32 entryId) {
    m_entries.removeIf([&](const SchEntry& e) { return e.id == entryId; });
}

void SchEntries::removeProductRow(int prdRow) {
    m_entries.removeIf([&](const SchEntry& e) { return e.prdRow == prdRow; });
    // Closes the gap in the row numbers: after row 2 is removed, the entries of row 3 belong to
    // row 2.
    for (SchEntry& e : m_entries)
        if (e.prdRow > prdRow) --e.prdRow;
}

Currency SchEntries::total(int prdRow) const {
    Currency t;
    for (const SchEntry& e : m_entries)
        if (e.prdRow == prdRow) t += e.qty;
    return t;
}

SaveCheck CheckBeforeSave(const SchDoc& doc) {
    const SchHeader& h = doc.header;
    auto fail = [](int step, const char* text, const QString& title, SaveFocus focus, int row = 0) {
        SaveCheck c;
        c.step = step;
        c.message = QString::fromLatin1(text);
        c.title = title;
        c.focus = focus;
        c.row = row;
        return c;
    };
    if (h.schNo.trimmed().isEmpty()) return fail(1, "Enter Order No.", kValidation, SaveFocus::Number);
    if (h.actId <= 0 || h.spOrdId <= 0)
        return fail(2, "Select Customer name.", kValidation, SaveFocus::Vendor);
    // An invalid schedule date becomes empty text and so fails here against a valid order date.
    if (ymd(h.schDate) < ymd(h.ordDate))
        return fail(3, "Schedule date should not be smaller than order date.", kValidation,
                    SaveFocus::SchDate);
    if (ymd(h.frDt) < ymd(h.ordDate))
        return fail(4, "From date should not be smaller than order date.", kValidation, SaveFocus::FrDt);
    if (ymd(h.toDt) < ymd(h.frDt))
        return fail(5, "From Date can not be greater than to date.", kValidation, SaveFocus::ToDt);
    if (doc.lines.isEmpty()) return fail(6, "Enter atleast one product.", kValidation, SaveFocus::Grid);
    // The line's srNo goes along as the row, so the focus can be put on the line at fault.
    for (const SchLine& l : doc.lines)
        if (!(l.qty > Currency()))
            return fail(7, "Quantity should not be zero.", kValidationLower, SaveFocus::Grid, l.srNo);
    const QString fr = ymd(h.frDt), to = ymd(h.toDt);
    // Both ends of each entry must lie within the header's range, limits included, whichever
    // product row it belongs to.
    for (const SchEntry& e : doc.entries.all())
        if (ymd(e.frDt) < fr || ymd(e.frDt) > to || ymd(e.toDt) < fr || ymd(e.toDt) > to)
            return fail(8, "Schedule date can not go beyond given date range.", kValidation, SaveFocus::None);
    return {};
}

} // namespace orders::sch
