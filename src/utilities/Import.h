#pragma once
// The import of another company's masters, products and delivery challans
// into the current company and year. Rows are only ever added: a source row
// whose name (a challan: its prefix and number) the current company already
// holds is skipped, and the ids a row holds of other masters are translated
// by name. The other company's files are read only.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace utilities {

// The other company: a program folder, a company and a year of it, with
// connections of its own to the folder's system database and the company's
// masters file.
class ImportSource {
public:
    // Opens both files with the key; throws db::DbError when the folder holds
    // no system database, the company or its masters file is missing, or a
    // file does not open. On failure the source is left closed.
    void open(const QString& folder, int newId, int oldId, const db::Key& key);
    void close();
    bool isOpen() const { return m_master.isOpen(); }

    const QString& folder() const { return m_folder; }
    int newId() const { return m_newId; }
    int oldId() const { return m_oldId; }
    const db::Key& key() const { return m_key; }
    // The company's name, two spaces, a line feed and " (From dd-MMM-yyyy  To dd-MMM-yyyy)".
    const QString& caption() const { return m_caption; }

    db::Connection& master() { return m_master; }
    db::Connection& sysDb() { return m_sysDb; }

private:
    QString m_folder;
    int m_newId = 0;
    int m_oldId = 0;
    db::Key m_key;
    QString m_caption;
    db::Connection m_master;
    db::Connection m_sysDb;
};

// Opens a file of another program folder for reading only
// (db::openForReading). A file that is no database of this program, or has
// another database password, is refused saying which folder to choose
// instead, or to have the company's own files put back. Every file of an
// import source is opened with it, the company list the picker reads included.
void OpenSourceFile(db::Connection& cn, const QString& path, const db::Key& key);

// The current company and year the import writes into.
struct ImportTarget {
    db::Connection* master = nullptr; // the company's masters file
    db::Connection* year = nullptr;   // the year's file
    int newId = 0;
    int oldId = 0;
    int userId = 0;
    int locId = 0;
    QDate yearFrom, yearTo;
    QString companyName;
    QString sttsId = QStringLiteral("1");
    QString engnDat;

    // The current company of the shared state.
    static ImportTarget current();
};

// PrgBar1 counts the source rows of the merge in progress; PrgBar2 the ten
// stages of the product being added. A window repaints itself at each call,
// so the rows bar is moved only as the rows done grow by at least 1% of the
// merge's rows, and at its last row; the stages bar is shown only for the
// products at which the rows bar moves.
enum class ImportBar { Rows, Stages };
enum class ImportBarOp { Show, Hide, Maximum, Value };
using ImportProgress = std::function<void(ImportBar bar, ImportBarOp op, int n)>;

struct ImportOutcome {
    bool ok = false;
    bool busy = false;  // another user's work kept a file busy: `error` is the busy text
    QString error;      // what stopped the run, when !ok
    QStringList counts; // the count lines of the steps that were committed
};

// The source rows the challan copy reads in one pass, unless told otherwise.
inline constexpr int kChallanPassRows = 10000;

// The log's name in the program folder.
inline constexpr char kImportLogName[] = "KImport.log";

// Runs the import: writes the log anew at `logPath`, merges the masters in
// their fixed order when `masters` (or `transactions`) is set, then copies
// the source year's delivery challans when `transactions` is set. Each step
// is one transaction: a step that fails is rolled back, the run stops there
// (the steps before it stay merged) and the log and the outcome say why.
// Every source file the run will read (the masters file, and for challans the
// source year's file) is checked to hold the tables it reads before anything
// is written.
// `challanPassRows`: the source rows the challan copy reads in one pass,
// whole challans with their lines, as many as stay within it (one at least),
// so that what it holds of the source does not grow with the source year.
ImportOutcome RunImport(ImportSource& source, const ImportTarget& target, bool masters, bool transactions,
                        const QString& logPath, const ImportProgress& progress = {},
                        int challanPassRows = kChallanPassRows);

} // namespace utilities
