#pragma once
// Filling of the link work tables TrnTmp / TrnDetTmp (work database) for the
// pending and executed link reports. Each fill draws a new run id (highest
// TmpId + 1), writes one TrnTmp row per base document and one TrnDetTmp row
// per product with a quantity to report, all in one transaction on the work
// connection; the link records and documents are only read.
//
// A window keeps a PendRun: it deletes the rows of its previous run before
// each new fill and the rows of its last run when the window closes.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <functional>

namespace reports {

// What one fill reports.
enum class LinkFigure {
    Pending, // offered less taken, rows above 0
    Executed // taken, rows where taken is not 0 and not above offered
};

// The selection of the range reports (pending and executed).
struct LinkSelection {
    qint32 agQDefId = 0;
    int newId = 0;
    int oldId = 0; // the current year (cnYear)
    QDate from, to;
    QDate yearFrom, yearTo;
    // Pending report only: one base document by prefix and number ("PO/12");
    // the range becomes the whole financial year and the party is not used.
    bool single = false;
    QString docNo;
    qint64 partyId = 0;   // 0: every party
    qint64 productId = 0; // 0: every product
    QString jobWork;      // marks; empty: not tested
    QString colour;
};

// One base document by its id (single-document reports).
struct DocSelection {
    qint32 agQDefId = 0;
    QString family;   // source family of the step
    qint64 trnId = 0; // SPId / SPOrdId of the document
    qint64 party = 0; // pending: its customer (CustId); executed: its party (ActId)
    QString jobWork;  // its IdMark1
};

struct FillResult {
    qint64 runId = 0;
    int offers = 0;    // base documents read
    int documents = 0; // TrnTmp rows written
    int lines = 0;     // TrnDetTmp rows written
};

// Called after each base document: done, of total.
using FillProgress = std::function<void(int done, int total)>;

// Reads the header of a base document of another financial year. Returns the
// connection whose `schema` holds that year's tables, or nullptr when the
// year is unknown. The default (empty function) uses the company's year files.
using YearReader = std::function<db::Connection*(int oldId, QString* schema)>;

class PendRun {
public:
    // The run id of the last fill (0 before the first).
    qint64 lastRunId() const { return m_lastRun; }

    // Deletes the rows of the last run, in a transaction of its own; the run id
    // is forgotten once they are gone.
    void clear(db::Connection& cnWork);

    // The range reports. The previous run's rows are deleted first.
    FillResult fill(db::Connection& cnWork, db::Connection& cnYear, const LinkSelection& sel,
                    LinkFigure figure, const FillProgress& progress = {}, const YearReader& years = {});
    // The single-document reports.
    FillResult fillDocument(db::Connection& cnWork, db::Connection& cnYear, const DocSelection& sel,
                            LinkFigure figure);

private:
    qint64 m_lastRun = 0;
};

// The selection formula of a run.
QString linkSelectionFormula(qint64 runId);
// Formula 7 of the range reports: " Pending <kind> Report         From Date dd-MM-yyyy To Date dd-MM-yyyy".
QString linkHeading(LinkFigure figure, const QString& kindName, const QDate& from, const QDate& to);
// Formula 7 of the single-document reports.
QString linkDocHeading(LinkFigure figure, const QString& kindName);

// The job-work / colour test of an order-family or schedule base document:
// true when both marks are empty, for a bill-family document, or when the
// document's marks equal the typed ones (trimmed, upper-cased). `schema` names
// the year's tables on the connection ("main" for its own).
bool marksMatch(db::Connection& cn, const QString& schema, const QString& family, qint64 trnId,
                const QString& jobWork, const QString& colour);

// The step's id by name (trimmed, any case) for a company; 0 when none.
qint32 findLinkStep(db::Connection& cnMaster, int newId, const QString& name);

// A base document of the current company and year, of the kind, by its prefix
// and number as typed (trimmed, any case). Family "1" reads SP, "2" SPOrd;
// any other family finds nothing.
struct BaseDoc {
    qint64 id = 0;
    QString idMark1;
    qint64 customer = 0; // CustId / CNTId
    qint64 party = 0;    // executed: CustId or Act1Id; CNTId for a sales order, else ActId
};
BaseDoc findBaseDoc(db::Connection& cnYear, int newId, int oldId, const QString& family, int docId,
                    const QString& typed);

} // namespace reports
