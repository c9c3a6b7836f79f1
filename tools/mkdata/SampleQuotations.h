#pragma once
// The sample company's quotations received of 2025-26, saved through the
// quotation store.

#include "platform/db/Db.h"

#include <QString>

namespace mkdata {

// Saves the quotations into the sample folder's files (company 1, year 1);
// the company's files must exist. Throws db::DbError when a save fails.
void makeSampleQuotations(const QString& folder, const db::Key& key);

} // namespace mkdata
