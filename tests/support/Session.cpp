/*
 * Sets up the global state that code under test reads (today, user, open company) and queries the
 * year file through Globals::cnYear, so the query helpers need a living SampleSession.
 */
#ifdef BREVIX_HAVE_MKDATA

#include "Session.h"

#include "CoreSwitches.h"
#include "core/Globals.h"
#include "docservices/YearFiles.h"

namespace testsupport {

SampleSession::SampleSession(const QDate& today, int newId, int oldId) {
    coreSwitches().fixToday(today);
    m_folder = std::make_unique<ProgramFolder>();
    m_folder->openCompany(newId, oldId);
    Globals::intUserId = 1;
}

// Year files are forgotten before the folder holding them goes, and the clock is released last.
SampleSession::~SampleSession() {
    docservices::YearFiles::reset();
    m_folder.reset();
    coreSwitches().releaseToday();
}

QVariant one(const QString& sql, const QVariantList& params) {
    return Globals::cnYear.scalar(sql, params);
}

int count(const QString& sql, const QVariantList& params) {
    return one(sql, params).toInt();
}

int invoiceRows() {
    return invoiceRows(Globals::cnYear);
}

// One total over all the tables: equal totals before and after a save show that no rows were added
// on balance, while changed values do not show.
int invoiceRows(db::Connection& cn) {
    int n = 0;
    for (const char* t : {"SP", "SPDet", "SP1", "SF1", "SF2", "EX1", "File1", "File2", "MdlsDefM", "System",
                          "LnkNew1", "LnkNew2", "LnkTrn1", "LnkTrn2", "LnkTrn3"})
        n += cn.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt();
    return n;
}

} // namespace testsupport

#endif
