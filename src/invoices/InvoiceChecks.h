#pragma once
// The checks an excise purchase invoice passes before its save, in the order
// the user is told of the first failure.

#include "bills/InvoiceDoc.h"
#include "docservices/DocEntry.h"
#include "invoices/InvoiceCalc.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace invoices {

// The header fields a company's mandatory-field switches ask for (strict
// mode), in the order they are checked.
struct StrictHeader {
    QString grnNo, orderNo, jobName, color, lrNo, chapterHead, vehicleNo;
    Currency dutyRate;
    qint32 exGoodId = 0;
    QString remark;
};

// The first field strict mode misses: its check number (3 to 12, or 14 to 16
// for a line), message and the control that takes the focus.
struct MissingField {
    int number = 0;
    QString message, focus;
};

// `chapterHeadFocus` names the window's chapter-head control.
std::optional<MissingField> MissingInHeader(const StrictHeader& h, const QString& chapterHeadFocus);
// A line's packing numbers, packing method and duty.
std::optional<MissingField> MissingInLine(const Currency& nos, qint32 packId, const Currency& duty);

} // namespace invoices

namespace invoices::excise {

struct CheckInput {
    qint32 actId = 0;
    QString docNo;
    // The company's mandatory-field switches ask for the despatch details,
    // packing and duty.
    bool strict = false;
    QString grnNo, orderNo, jobName, color, lrNo, chapterHead, vehicleNo;
    Currency dutyRate;
    qint32 exGoodId = 0;
    QString remark;
    QList<ExciseLine> lines;
    Currency gross, net;
    QDate docDate, dueDate, billDate;
    QString billNo;
    qint32 purActId = 0;
    // The "Bill type" list decides the TDS; none chosen is refused.
    bills::BillType billType = bills::BillType::None;
};

struct CheckFailure {
    bool ok = true;
    int number = 0; // which check failed, 1 to 24
    QString message, title;
    docservices::Tone tone = docservices::Tone::Plain;
    QString focus; // the control that takes the focus; empty: unchanged
    int line = -1; // the line (0-based) for the checks of a line
};

// Where the party's bill number is already used: "PREF12" of that purchase
// invoice, or empty.
using BillNoLookup = std::function<QString(qint32 actId, const QString& billNo)>;

CheckFailure ChkBeforeSave(const CheckInput& in, const BillNoLookup& billNoUsedIn);

// The purchase invoice of the company and year with the party's bill number
// (compared trimmed, letter case folded), other than `excludeSpId`.
QString FindBillNoUse(db::Connection& cnYear, int newId, int oldId, qint32 actId, const QString& billNo,
                      qint32 excludeSpId);

} // namespace invoices::excise
