#pragma once
// Every financial-year file of one company, opened once and kept: the
// pending-quantity queries and the account usage check read all years
// through these connections instead of opening each file per line.
//
// Each connection opens the current year's file as its main database and
// attaches the other years (at most kMaxAttached per connection), so a query
// can join the current year's rows with those of every other year.

#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <memory>

namespace docservices {

class YearFiles {
public:
    struct Year {
        int oldId = 0;
        QString path;
        int connection = 0; // index into connection()
        QString schema;     // "main" for the current year, else "y<OldId>"
        // Its link uses name the offered line each line took (LnkTrn3.SrcSrNo);
        // false for a file made before they did.
        bool namesTakenLines = true;
    };

    // The year files of company `newId` with `currentOldId` as the main file
    // (the first year when it is not one of the company's). The year list is
    // read once per company/year selection (Startup::SelectionSerial); the
    // files are kept until another company or year is asked for, the program
    // folder or the key changes, the next selection finds a changed year
    // list, or reset().
    // A year file that cannot be opened throws db::DbError: a pending quantity
    // that silently left out a year would offer more than is left.
    static YearFiles& forCompany(int newId, int currentOldId, db::Connection& cnSys);
    // Same, reading the year list through Globals::cnSysDb2 (or cnSysDb).
    static YearFiles& forCompany(int newId, int currentOldId);
    // Closes every cached connection (company selection, tests).
    static void reset();

    static constexpr int kMaxAttached = 9;

    int newId() const { return m_newId; }
    int mainOldId() const { return m_mainOldId; }
    const QList<Year>& years() const { return m_years; }
    int connectionCount() const { return int(m_connections.size()); }
    db::Connection& connection(int index) { return *m_connections.at(index); }
    // Years kept on one connection (the main year is listed on connection 0).
    QList<Year> yearsOn(int index) const;

    YearFiles(const YearFiles&) = delete;
    YearFiles& operator=(const YearFiles&) = delete;
    ~YearFiles();

private:
    YearFiles() = default;
    struct Listed {
        int oldId;
        QString dbName;
        bool operator==(const Listed&) const = default;
    };
    static QList<Listed> listYears(db::Connection& cnSys, int newId);
    void open(int newId, int currentOldId, const QList<Listed>& listed);

    int m_newId = 0;
    int m_askedOldId = 0; // currentOldId as asked; m_mainOldId may differ
    int m_mainOldId = 0;
    unsigned long long m_selection = 0;
    QString m_folder;
    QByteArray m_key;
    QList<Listed> m_listed;
    QList<Year> m_years;
    std::vector<std::unique_ptr<db::Connection>> m_connections;
};

} // namespace docservices
