#pragma once
// The sample company's purchase invoices of 2025-26, saved through the
// invoice store so that they carry every posting a user's save writes.

#include "platform/db/Db.h"

#include <QString>

namespace mkdata {

// Saves the invoices into the sample folder's files (company 1, year 1);
// the company's files must exist. Throws db::DbError when a save fails.
void makeSampleInvoices(const QString& folder, const db::Key& key);

// The sample company's open-quantity order of 2025-26 (entered in the window
// with taxes per line) and a delivery schedule of it, saved through the order
// and schedule stores. Throws db::DbError when a save fails.
void makeSampleSchedule(const QString& folder, const db::Key& key);

// The second sample company (NewId 6, year 2026-27 with OldId 6), whose
// purchase bill menu opens the invoice with document-level charges: its
// files from the templates, the first company's masters and users under its
// own id, and one invoice of that layout saved through the invoice store.
// Its NewMst and OldMst rows come with the sample seed. Its files of an
// earlier build are replaced; on failure none of them is left.
void makeChargesCompany(const QString& folder, const db::Key& key);

} // namespace mkdata
