#pragma once
// Answering the windows a Link button opens: the step chooser, then the
// picker of pending lines.

#ifdef BREVIX_HAVE_MKDATA

#include "docservices/LnkMdl.h"

#include <QList>
#include <QString>

namespace testsupport {

// Arms the next link: the chooser takes the step whose row names `step`, and
// the picker ticks the given lines of its first document, then Done.
void takeLinkedLines(const QString& step, const QList<int>& lines);

// A bill-family document ("1") of kind `docId` in the year file of the
// company 1, year 2, as a take names it.
LnkMdl::LinkDoc takingDocument(int docId, qint32 trnId, const QString& pref, qint64 docNo, const QDate& date,
                               qint32 actId);

// Records `doc` taking `qty` @ `rate` of product `prdId` from line `srNo` of
// the offer `lnkNew1Id` through link step `step`, as the document's line 1
// and offering nothing itself; one transaction on `cnYear`.
void recordTake(db::Connection& cnYear, db::Connection& cnMaster, const LnkMdl::LinkDoc& doc,
                qint32 lnkNew1Id, int srNo, qint32 prdId, const Currency& qty, const Currency& rate,
                qint32 step);

} // namespace testsupport

#endif
