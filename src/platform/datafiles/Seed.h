#pragma once
// Writing seed rows (JSON documents under :/seed/) into open database files,
// and the file handling the builders of an installation share.
//
// A seed document holds "tables": blocks of {table, fixed, columns, rows[,
// year]} inserted into the file whose schema makes the table, and optionally
// "rights": {UserId, menus} per user. A value "$NewId", "$OldId" or
// "$FirstOldId" stands for the company or year being written (a row naming
// $OldId is repeated for every year); {"hash": pw} stores a password hash.

#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"

#include <QJsonObject>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace datafiles {

[[noreturn]] void fail(const QString& what, const QString& path = {});

// A seed document by bare name; the program embeds only the rows every
// installation ships, a builder may add its own documents under :/seed/.
QJsonObject readSeed(const QString& name);

// The text of an embedded file (":/schema/master.sql").
QString readResource(const QString& name);

QString inFolder(const QString& folder, const QString& name);
void removeFile(const QString& path); // fails when the file exists and stays
// Copies a template to a file that must not exist yet, and makes it writable.
void copyFile(const QString& from, const QString& to);

// A file being built is not in use yet, and a failed build is thrown away:
// no need to wait for the disk after each write.
void quickWrites(db::Connection& cn);

// Removes the files it was given unless dismissed: a failed build leaves nothing half made.
class CreatedFiles {
public:
    CreatedFiles() = default;
    CreatedFiles(const CreatedFiles&) = delete;
    CreatedFiles& operator=(const CreatedFiles&) = delete;
    ~CreatedFiles();
    void add(const QString& path) { m_paths << path; }
    void dismiss() { m_done = true; }

private:
    QStringList m_paths;
    bool m_done = false;
};

// Where the rows of a seed document go.
struct SeedTarget {
    std::map<FileKind, db::Connection*> files;
    std::map<int, db::Connection*> years; // by OldId
    int newId = 0;
    QList<Year> allYears;     // $OldId repeats a row for each of these; $FirstOldId is the first
    bool onlyPerYear = false; // write only the rows that name $OldId
};

void applySeed(const QJsonObject& doc, SeedTarget& t);

// Keeps the files of a company (and the system file when asked) open with a
// transaction on each; nothing is written unless commit() is reached.
class OpenFiles {
public:
    OpenFiles(const QString& folder, int newId, const QList<Year>& years, const db::Key& key, bool system);
    SeedTarget& target() { return m_target; }
    void commit();

private:
    void open(FileKind kind, const QString& path, const db::Key& key);
    // Transactions are declared after the connections so they end first.
    std::vector<std::unique_ptr<db::Connection>> m_conns;
    std::vector<std::unique_ptr<db::Transaction>> m_tx;
    SeedTarget m_target;
};

} // namespace datafiles
