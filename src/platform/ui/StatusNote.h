#pragma once
// A line in the status panel of the main window, for what needs no box: a
// key a box drops as it is typed, a report sent to the printer or a file.

#include <QString>

class QWidget;

namespace ui {

// Says `text` in the status panel of the main window that holds `from` (the
// program's main window when `from` has none). The last note is kept for tests.
void statusNote(const QWidget* from, const QString& text);
QString lastStatusNote();

} // namespace ui
