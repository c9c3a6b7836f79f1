#pragma once
// The rows the four document search dialogs list: saved documents of the
// current company and year of one kind.

#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

namespace DocSearch {

enum class Kind {
    Order,     // order family (SPOrd); kind 2 lists cancelled orders (6) too
    Document,  // bill family (SP), with the party
    OpenOrder, // open-quantity orders, with the party
    Schedule,  // purchase-order schedules
};

struct Row {
    qint32 id = 0;
    QString docNo; // as the list shows it
    QDate docDate;
    QString status; // "Canceled" for a cancelled order
    QString party;
};

// Rows in the dialog's order (prefix, then number).
QList<Row> Rows(Kind kind, db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId, int docId);

} // namespace DocSearch
