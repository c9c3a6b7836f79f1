#pragma once
// Answering the windows a Link button opens: the step chooser, then the
// picker of pending lines.

#ifdef BREVIX_HAVE_MKDATA

#include <QList>
#include <QString>

namespace testsupport {

// Arms the next link: the chooser takes the step whose row names `step`, and
// the picker ticks the given lines of its first document, then Done.
void takeLinkedLines(const QString& step, const QList<int>& lines);

} // namespace testsupport

#endif
