#pragma once
// What Load from Link reads of where picked lines came from, shared by the
// purchase invoices, the delivery challan and the sales bill.

#include "platform/db/Db.h"

#include <QString>

namespace bills {

// A bill-family source as its kind word (DocIdDef.DocType) names it.
enum class SourceKind {
    Other,   // any other word: nothing is copied from it
    Sale,    // "SALE"
    Challan, // "DLCH": its goods already left the stock
    Receipt, // "MRNS", "PURC", "SLRT" or "PRRT": a receipt, purchase or return
};

// The kind of a kind word, trimmed and in any case.
SourceKind KindOfWord(const QString& word);

// The kind word of a document kind, trimmed and upper-cased; empty for an
// unknown kind. Throws db::DbError.
QString KindWord(db::Connection& cnDatSet, int docId);

// The source kind of a document kind. Throws db::DbError.
SourceKind KindOf(db::Connection& cnDatSet, int docId);

// The order of a delivery schedule; 0 when none. Throws db::DbError.
qint32 ScheduleOrder(db::Connection& cnYear, qint32 spOrdSchId);

} // namespace bills
