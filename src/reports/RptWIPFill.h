#pragma once
// The fill of the purchase registers' work table PurRegTmp (a file of each
// run's own) with the figures no table holds.
//
// A fill writes a new file of its own with one row per bill line. A date
// range is read in one pass over its bills and lines on a second thread,
// each bill handed to the writer as soon as its lines are in. Each row
// carries the register's order (SortKey, DocDate, SPId, SrNo, SPDetId),
// which is the table's key: the report reads the rows in that order as they
// lie in the file. The registers in date order write each bill's rows as it
// comes; those by name hold their rows packed (about 60 bytes a line, with
// the bill's figures where a name's run reaches a new bill) until the year is
// read, a fixed amount in memory and the rest in pieces in their file, then
// write them name after name and, beside each, the copy of the bill's and the
// line's columns they print into a second file, keyed by the row's place
// (CopyId), which their report reads in place of the year's: both files are
// read from start to end. Nothing is written elsewhere.

#include "reports/RptWIPFigures.h"

#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <memory>

namespace reports {

struct PurFillResult {
    qint64 runId = 0;
    int bills = 0;
    int lines = 0;
    // The bill of a one-bill fill with its figures; a fill of a date range
    // writes its bills one by one and keeps none.
    QList<PurBill> figures;
};

class FigureFile;

// The rows of one run in a file of their own (a keyed file in a temporary
// folder, see FigureFile): its table PurRegTmp is the report's data file for
// that table. A new run drops the previous run's file before it writes its
// own; clearing the run drops its file.
class PurRegRun {
public:
    PurRegRun();
    ~PurRegRun();
    PurRegRun(const PurRegRun&) = delete;
    PurRegRun& operator=(const PurRegRun&) = delete;

    // The last run's id (unique in the process); 0 for none.
    qint64 lastRunId() const { return m_lastRun; }
    // The last run's file (its table PurRegTmp); empty for none.
    QString path() const;
    // The last run's copies of its bills' SP rows and their lines' SPDet rows
    // (the columns the registers read), keyed by the rows' places in
    // PurRegTmp.CopyId; empty for none.
    QString copiesPath() const;

    // Reads the selection's bills on a thread of its own while their rows are
    // written here: a date range through a connection of its own to cnYear's
    // file (what cnYear has committed), one bill through cnYear, which must
    // then not be used by anyone else until it returns.
    // Throws db::DbError (of either side); then nothing of the fill, nor of
    // the previous run, is kept.
    PurFillResult fill(const db::Key& key, db::Connection& cnYear, const PurRegSelection& sel);
    // Drops the last run's file and forgets its id.
    void clear();
    // How many bytes of packed rows a register by name holds in memory
    // before it moves them into its file (the default keeps a fill's memory
    // the same however long the year).
    void setHoldBytes(std::size_t bytes) { m_holdBytes = bytes; }

private:
    std::unique_ptr<FigureFile> m_file, m_copies;
    qint64 m_lastRun = 0;
    std::size_t m_holdBytes = std::size_t(16) << 20;
};

} // namespace reports
