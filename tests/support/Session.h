#pragma once
// A test function's session on the sample company, and reading back the rows
// of its year file.

#ifdef BREVIX_HAVE_MKDATA

#include "Fixture.h"

#include <QDate>
#include <QVariant>

#include <memory>

namespace testsupport {

// A fresh copy of the sample folder with company 1 and year 2026-27 open,
// user 1, and today fixed at `today`. Ending it forgets the open year files,
// closes the folder and gives today back to the clock.
class SampleSession {
public:
    explicit SampleSession(const QDate& today);
    ~SampleSession();
    SampleSession(const SampleSession&) = delete;
    SampleSession& operator=(const SampleSession&) = delete;

    ProgramFolder& folder() { return *m_folder; }

private:
    std::unique_ptr<ProgramFolder> m_folder;
};

// The first value of a query on the open year file.
QVariant one(const QString& sql, const QVariantList& params = {});
int count(const QString& sql, const QVariantList& params = {});
// Every row of the year file's tables that an invoice save writes.
int invoiceRows();

} // namespace testsupport

#endif
