#pragma once
// The data step of a report run: one SQL query per report body (joins, the
// selection as bound parameters, order by the group fields and then the
// sort), run on one connection to which every data file is attached; rows
// are streamed through a group walker that finds group breaks and keeps
// the totals. Subreports are read once each and indexed by their link.

#include "platform/db/Db.h"
#include "platform/report/Definition.h"
#include "platform/report/Formula.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

namespace report {

using Row = std::vector<QVariant>;

struct Accumulator {
    TotalFn fn = TotalFn::Sum;
    int column = -1;
    qint64 sum = 0; // four-decimal scaled
    qint64 count = 0;
    void add(const Row& row);
    void reset() { sum = count = 0; }
};
std::vector<Accumulator> makeAccumulators(const std::vector<TotalSpec>& specs);

// Receives the rows of one body in order, with the group structure.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The headers of groups firstHeader .. n-1 start here, then the detail of `row`.
    virtual void rowWithHeaders(int firstHeader, const Row& row) = 0;
    virtual void groupFooter(int level, const Row& lastRow, const std::vector<Accumulator>& totals) = 0;
    // After the last row (null when there was none).
    virtual void finish(const Row* lastRow, const std::vector<Accumulator>& reportTotals) = 0;
};

class GroupWalker {
public:
    GroupWalker(const Body& body, RowSink& sink);
    // Fill buffer() with the next row, then call push().
    Row& buffer() { return m_cur; }
    void push();
    void finish();
    qint64 rows() const { return m_rows; }

private:
    const Body& m_body;
    RowSink& m_sink;
    Row m_cur, m_prev;
    bool m_any = false;
    qint64 m_rows = 0;
    std::vector<std::vector<Accumulator>> m_groupTotals;
    std::vector<Accumulator> m_reportTotals;
};

// What the settings give one body: its selection and its data files by index.
struct BodySettings {
    QString selection;
    QMap<int, QString> dataFiles;
};

struct BuiltQuery {
    QString sql;
    QVariantList params;
    // The same rows in the same order with only the columns that decide the
    // page breaks (group fields, growing fields, subreport links); the others
    // are NULL. Counting pages with it reads and sorts far less.
    QString layoutSql;
};

class ReportData {
public:
    // Parses the selections, finds the tables each body uses, opens their
    // data files on one connection and builds the queries. Returns false
    // with a message on any fault; nothing is read yet.
    bool prepare(const Definition& def, const BodySettings& main, const QHash<int, BodySettings>& subreports,
                 const db::Key& key, QString* error);

    // True when prepare() failed on a selection formula rather than a data file.
    bool selectionFailed() const { return m_selectionFailed; }
    // prepare() failed because the definition reads no rows.
    bool definitionFailed() const { return m_definitionFailed; }

    const BuiltQuery& query(int body) const { return body < 0 ? m_main : m_subQueries[size_t(body)]; }
    db::Connection& connection() { return m_cn; }

    // Streams the main query through a walker into the sink; layoutOnly
    // reads only the columns that decide the page breaks. The query is read
    // on a second thread while the sink takes the rows already read; the
    // sink must not use the connection.
    bool runMain(RowSink& sink, QString* error, bool layoutOnly = false);
    // The rows of the last full (not layout-only) run of the main query.
    qint64 rowsRead() const { return m_rowsRead; }
    // Holds one read snapshot of the data files over several runs of the
    // main query (a page count, then the pages) until endRead().
    bool beginRead(QString* error);
    void endRead();
    // Reads every subreport's rows once, except those read as they print: a
    // subreport tied to no field of its parent and placed only in the
    // report footer, which the main rows have all gone through by then.
    bool loadSubreports(QString* error);
    // Rows of a subreport for one row of its parent, in the subreport's order.
    const std::vector<const Row*>& subRows(int subreport, const Row& parentRow) const;
    // True for a subreport that loadSubreports left to be read as it prints.
    bool subreportStreamed(int subreport) const;
    // Reads such a subreport's rows through a walker into the sink; throws db::DbError.
    void streamSubreport(int subreport, RowSink& sink) const;

private:
    bool buildBody(const Body& body, int bodyIndex, const BodySettings& settings, BuiltQuery* out,
                   QString* error);
    QString schemaFor(const QString& path, QString* error);
    static QString linkKey(const Row& row, const std::vector<int>& columns);

    const Definition* m_def = nullptr;
    db::Key m_key;
    mutable db::Connection m_cn;       // a streamed subreport reads through it while the pages are laid out
    QHash<QString, QString> m_schemas; // canonical path -> schema
    QMap<int, QString> m_mainFiles;
    bool m_selectionFailed = false;
    bool m_definitionFailed = false;
    bool m_reading = false;
    qint64 m_rowsRead = 0;
    BuiltQuery m_main;
    std::vector<BuiltQuery> m_subQueries;
    std::vector<std::vector<Row>> m_subRows;
    std::vector<QHash<QString, std::vector<const Row*>>> m_subIndex;
    std::vector<std::vector<const Row*>> m_subAll;
    std::vector<bool> m_subStreamed;
};

} // namespace report
