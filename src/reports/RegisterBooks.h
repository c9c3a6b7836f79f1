#pragma once
// The plain parts of the order and requisition registers: captions, report
// files and titles by window and document kind, and the base selection
// formula. Nothing here touches a window or a database.

#include <QDate>
#include <QString>

namespace reports {

// The three register windows.
enum class OrderRegister { Datewise, PartyWise, ProductWise };

// The caption set at load by the kind; the designed caption for a kind
// other than 1 (sales order), 2 (purchase order) and 5 (buying requisition).
QString registerCaption(OrderRegister window, int docId);
// The designed caption of the window.
QString registerDesignCaption(OrderRegister window);
// The report file's bare name; empty for a kind without a register.
QString registerFile(OrderRegister window, int docId);
// The title's opening words ("Date Wise Purchase Order report - from "); empty
// for a kind without a register.
QString registerTitle(OrderRegister window, int docId);
// Formula 7: "RptTitle= '" + the title + from + " to " + to + "'", the dates
// as dd-MM-yyyy.
QString registerTitleFormula(OrderRegister window, int docId, const QDate& from, const QDate& to);

// The selection formula shared by the three windows: the date range, the
// company, the year, the kind and the join of header and lines.
QString registerBaseFormula(const QDate& from, const QDate& to, int newId, int oldId, int docId);

} // namespace reports
