#pragma once
// The plain parts of the purchase registers (RptWIPDatewise, RptWIPPrtyWse,
// RptWIPPrdWse, RptWIPSummary) and of the bill print (RptWIPSales): report
// files, kind names, titles and selection formulas by window and document
// kind, the figures of a bill line, and the fill of the work table PurRegTmp
// (work database) with the figures no table holds.
//
// A fill is one transaction on the work connection: it deletes the rows of
// the caller's previous run, reserves a new run id (highest TmpId + 1, with a
// row of its own so that the id stays taken even when no bill qualifies) and
// writes one row per bill line. Nothing is written elsewhere.

#include "core/Currency.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

namespace reports {

enum class PurRegister { Datewise, PartyWise, ProductWise, Summary };

// The report file's bare name for the kind; empty for a kind without one.
QString purRegisterFile(PurRegister window, int docId);
// The kind's name in the title; empty for a kind the window does not name.
QString purKindName(PurRegister window, int docId);
// Formula 7: "RptTitle = '<Window> <kind> Report - from dd/MM/yyyy to dd/MM/yyyy'".
QString purTitleFormula(PurRegister window, int docId, const QDate& from, const QDate& to);
// The selection formula of the window: the date range, the company, the year,
// the kind and the join of header and lines.
QString purBaseFormula(PurRegister window, const QDate& from, const QDate& to, int newId, int oldId,
                       int docId);
// The restriction to the rows of one run, appended to a selection formula.
QString purRunFormula(qint64 runId);

// The stored figures of a bill line.
struct PurLineInput {
    double qty = 0;
    Currency rate, discVal, packVal, duty, ecessVal, hecessVal, taxVal;
};

struct PurLineFigures {
    Currency amount;     // quantity x rate, to two decimals
    Currency assessable; // amount - discount + packing
    Currency cess;       // both cesses
    Currency lineAmount; // assessable + duty + cesses + tax
};

PurLineFigures purLineFigures(const PurLineInput& in);

// What a fill covers: the bills of the company, year and kind dated from
// `from` to `to`, or one bill of the company and year by its id.
struct PurRegSelection {
    int newId = 0;
    int oldId = 0;
    int docId = 0;
    QDate from, to;
    qint64 spId = 0; // not 0: this bill only (kind and dates not tested)
};

struct PurFillResult {
    qint64 runId = 0;
    int bills = 0;
    int lines = 0;
};

class PurRegRun {
public:
    qint64 lastRunId() const { return m_lastRun; }

    // Throws db::DbError; then nothing of the fill is kept and the previous
    // run's rows are still there.
    PurFillResult fill(db::Connection& cnWork, db::Connection& cnYear, const PurRegSelection& sel);
    // Deletes the rows of the last run (in a transaction of its own) and forgets its id.
    void clear(db::Connection& cnWork);

private:
    qint64 m_lastRun = 0;
};

} // namespace reports
