#pragma once
// The sample company's purchase invoices of 2025-26, saved through the
// invoice store so that they carry every posting a user's save writes.

#include "platform/db/Db.h"

#include <QString>

namespace mkdata {

// Saves the invoices into the sample folder's files (company 1, year 1);
// the company's files must exist. Throws db::DbError when a save fails.
void makeSampleInvoices(const QString& folder, const db::Key& key);

} // namespace mkdata
