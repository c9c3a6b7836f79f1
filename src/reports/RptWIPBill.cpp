/*
 * Prints one document as a bill with the format set for its kind. RunReport settles the
 * destination, finds the format's file and heading, has writeFigures compute the line amounts and
 * net into a figures file, and only then starts the bill run and sets formulas and data files. A
 * failed step returns before startReport.
 */
#include "reports/RptWIPBill.h"

#include "core/Globals.h"
#include "docservices/mdlRptFun.h"
#include "platform/db/Values.h"
#include "reports/PrintFigures.h"
#include "reports/RptQuotBill.h"

using namespace reports;

namespace {

// Data files: 0, 1 year; 2 to 6 masters (2, 3 for kinds 179 and 180); then the figures.
constexpr int kFiguresFile = 7;

} // namespace

RptWIPBill::RptWIPBill(const DocHandOver& doc, QWidget* parent) : BillPrintFrame(0, 0, doc, parent) {
    setObjectName(QStringLiteral("RptWIPBill"));
    setWindowModality(Qt::ApplicationModal);
    addPrintMode();
}

// Reads the header and lines from cnYear and writes DcDoc and DcLine to cn. False means no such
// document of kind 164, or no lines; no table has been created by then.
bool RptWIPBill::writeFigures(db::Connection& cn, db::Connection& cnYear, qint32 spId, int newId, int oldId) {
    db::Recordset h =
        cnYear.query(QStringLiteral("SELECT DocPref, DocNo FROM SP WHERE SPId = ? AND NewId = ? AND "
                                    "OldId = ? AND DocId = 164"),
                     {spId, newId, oldId});
    if (h.eof()) return false;
    const QString docNo = h.value(0).toString().trimmed() + QString::number(db::readId(h, 1));
    struct Line {
        qint64 id;
        Currency amt;
    };
    QList<Line> lines;
    Currency net;
    // Example: a rate of 10.126 and a quantity of 3 give 10.13 * 3 = 30.39, not the 30.38 of the
    // unrounded rate. The net adds these rounded amounts, so it equals the sum of the DcLine
    // amounts.
    for (db::Recordset rs =
             cnYear.query(QStringLiteral("SELECT SPDetId, Qty, Rate FROM SPDet WHERE SPId = ?"), {spId});
         !rs.eof(); rs.next()) {
        // As the window shows it: the rate to two places times the quantity, to two places.
        const Currency amt =
            Currency::mulDiv(db::readMoney(rs, 2).round(2), db::readMoney(rs, 1), Currency(1), 2);
        lines.append({db::readId(rs, 0), amt});
        net += amt;
    }
    if (lines.isEmpty()) return false;
    db::Transaction t(cn);
    cn.execute(QStringLiteral("CREATE TABLE DcDoc (SPId INTEGER PRIMARY KEY, DocNoText TEXT, Net REAL)"));
    cn.execute(QStringLiteral("CREATE TABLE DcLine (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, Amt REAL)"));
    cn.execute(QStringLiteral("INSERT INTO DcDoc VALUES (?, ?, ?)"), {spId, docNo, net.toDouble()});
    for (const Line& l : lines)
        cn.execute(QStringLiteral("INSERT INTO DcLine VALUES (?, ?, ?)"), {l.id, spId, l.amt.toDouble()});
    t.commit();
    return true;
}

void RptWIPBill::RunReport() {
    using namespace Globals;
    const int docId = handOver().docId;
    const qint32 id = handOver().trnId;
    const QString words = handOver().amtWords;
    if (!SetCrDest()) return;

    QStringList format;
    try {
        // Without a format there is nothing to look for: only the request to set one.
        if (!RptQuotBill::GetFrmtName(docId).isEmpty()) format = mdlRptFun::GetPrnFrmt(docId, 1);
    } catch (const db::DbError& e) {
        showDbError(e);
        return;
    }
    // m_file has to be set before startBillRun, which gets only the id.
    m_file = format.value(0).trimmed();
    if (!acceptFormatFile(m_file, QStringLiteral("Please set Report File"))) return;

    FigureFile figures;
    const bool ready = prepareFigures(figures, QStringLiteral("challan"), [&](db::Connection& cn) {
        return writeFigures(cn, cnYear, id, intNewId, intOldId);
    });
    if (!ready) return;

    startBillRun(id);
    Cr.setFormulas(10, QStringLiteral("RIW = '") + words + QStringLiteral(" only'"));
    // value(1) is the heading that came with the format; a shorter list gives an empty heading.
    Cr.setFormulas(11, QStringLiteral("RptHdng = '") + format.value(1) + QLatin1Char('\''));

    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    // Kinds 179 and 180 set masters 2 and 3 only; the figures file stays at index 7 for every
    // kind.
    const int lastMaster = (docId == 179 || docId == 180) ? 3 : 6;
    for (int i = 2; i <= lastMaster; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(kFiguresFile, figures.path());
    startReport();
}
