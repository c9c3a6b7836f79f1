#pragma once
// Delivery schedules of open-quantity purchase orders: the month and schedule
// type tables, the check of one schedule row, the table of stored schedule
// entries of every product row, and the checks before a schedule is saved.
// Plain code: the schedule window reads its grids into these types.

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace orders::sch {

// Month names "January" .. "December"; 0 for a text that names none
// (trimmed, any case).
QString MonthName(int month);
int MonthNumber(const QString& text);

// Schedule types "Annual", "Monthly", "Weekly", "Daily" as codes "1" .. "4";
// empty for any other text / code.
QString SchTypeCode(const QString& text);
QString SchTypeName(const QString& code);

// Dates in the schedule grid: "dd/MMM/yyyy" with English month abbreviations.
QString DateText(const QDate& d);
QDate ParseDate(const QString& text);

// The outcome of a check: empty message means passed.
struct Refusal {
    QString message;
    QString title;
    int step = 0; // which check refused (1 ...), 0 when passed
    int row = 0;  // product row for a quantity refusal
    bool ok() const { return message.isEmpty(); }
};

// One row of the schedule grid as typed.
struct SchRowText {
    QString monthName;
    QString frText;
    QString toText;
    QString qtyText;
    int month = 0;      // 0: no month chosen
    qint32 entryId = 0; // 0: not stored yet
};

// The row rules, in their order; a row without a month passes.
Refusal CheckSchRow(const SchRowText& row);

// True when `day` falls within the From..To span of one of `above`
// (both ends included).
bool DayAlreadyScheduled(const QDate& day, const QList<SchRowText>& above);
inline QString alreadyDefinedText() {
    return QStringLiteral("Schedule of this Date for selected product already defined.");
}

// A stored schedule row of some product row.
struct SchEntry {
    qint32 id = 0;
    QString monthName;
    QDate frDt;
    QDate toDt;
    Currency qty;
    int month = 0;
    int prdRow = 0; // the product row's number (Sr.No)
};

// Every stored schedule row of the document, in the order first stored.
// Entry ids are never reused until clear().
class SchEntries {
public:
    void clear();
    const QList<SchEntry>& all() const { return m_entries; }
    QList<SchEntry> ofRow(int prdRow) const;
    // Adds an entry (returns its new id), or updates the one with row.entryId.
    qint32 store(const SchRowText& row, int prdRow);
    // Adds a stored entry as read back (keeps the next-id counter in step).
    qint32 append(SchEntry e);
    void remove(qint32 entryId);
    // A product row removed: its entries go and later rows' entries move up one.
    void removeProductRow(int prdRow);
    Currency total(int prdRow) const;
    qint32 nextId() const { return m_nextId; }

private:
    QList<SchEntry> m_entries;
    qint32 m_nextId = 1;
};

// One product row of the schedule.
struct SchLine {
    int srNo = 0;
    qint32 prdId = 0;
    QString prdCode;
    QString prdName;
    QString schType; // as shown: "Annual" ... or empty
    Currency qty;    // total scheduled quantity
    Currency rate;   // the order line's rate
    // A row of a stored schedule: its Sr.No as stored, which later documents'
    // takes name it by; 0 for a row picked since.
    int storedSrNo = 0;
};

struct SchHeader {
    qint32 spOrdSchId = 0;
    QString schNo; // as typed
    QDate schDate;
    QDate frDt;
    QDate toDt;
    QString remarks;
    qint32 spOrdId = 0;
    QString ordNo; // prefix and number, shown only
    QDate ordDate;
    qint32 actId = 0;
    QString actCode; // shown only
    QString actName; // shown only
};

struct SchDoc {
    SchHeader header;
    QList<SchLine> lines;
    SchEntries entries;
};

// Focus of a refusal before save.
enum class SaveFocus { None, Number, Vendor, SchDate, FrDt, ToDt, Grid };

// The checks before save, first failure only.
struct SaveCheck : Refusal {
    SaveFocus focus = SaveFocus::None;
};
SaveCheck CheckBeforeSave(const SchDoc& doc);

} // namespace orders::sch
