#include "platform/ui/StatusNote.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

namespace ui {

namespace {
QString g_lastNote;
constexpr int NoteMs = 10000;
} // namespace

void statusNote(const QWidget* from, const QString& text) {
    g_lastNote = text;
    QMainWindow* main = nullptr;
    for (const QWidget* w = from; w && !main; w = w->parentWidget())
        main = qobject_cast<QMainWindow*>(const_cast<QWidget*>(w));
    if (!main)
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((main = qobject_cast<QMainWindow*>(w))) break;
    if (main) main->statusBar()->showMessage(text, NoteMs);
}

QString lastStatusNote() {
    return g_lastNote;
}

} // namespace ui
