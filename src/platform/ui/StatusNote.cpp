/*
 * Shows short notes in a main window's status bar and provides a label that wraps its text.
 * statusNote and withdrawStatusNote find the window by climbing from the asking widget, and the
 * last text is kept in g_lastNote. NotePanel measures and paints with the same layout routine, so
 * the height it asks for fits the lines it draws.
 */
#include "platform/ui/StatusNote.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QTextLayout>

#include <cmath>

namespace ui {

namespace {
QString g_lastNote;
constexpr int NoteMs = 10000;

// The main window that holds `from`, else the program's.
QMainWindow* mainWindowOf(const QWidget* from) {
    QMainWindow* main = nullptr;
    for (const QWidget* w = from; w && !main; w = w->parentWidget())
        main = qobject_cast<QMainWindow*>(const_cast<QWidget*>(w));
    if (!main)
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((main = qobject_cast<QMainWindow*>(w))) break;
    return main;
}

} // namespace

void statusNote(const QWidget* from, const QString& text) {
    g_lastNote = text;
    if (QMainWindow* main = mainWindowOf(from)) main->statusBar()->showMessage(text, NoteMs);
}

// Withdrawing leaves g_lastNote as it was, so lastStatusNote still returns the text.
void withdrawStatusNote(const QWidget* from, const QString& text) {
    if (text.isEmpty()) return;
    if (QMainWindow* main = mainWindowOf(from); main && main->statusBar()->currentMessage() == text)
        main->statusBar()->clearMessage();
}

QString lastStatusNote() {
    return g_lastNote;
}

NotePanel::NotePanel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void NotePanel::setNote(const QString& text) {
    setText(text);
    setToolTip(text);
    // -1 matches no width, so the next resize asks for the height again even at the same width.
    m_laidFor = -1;
    updateGeometry();
    update();
}

int NotePanel::layOut(QTextLayout& layout, int width) const {
    QString shown = text();
    // QTextLayout lays out a single paragraph and breaks a line at the separator, not at a
    // newline.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // Rounded up, so a height of 30.2 gives 31 and the last line is not cut.
    return int(std::ceil(y));
}

int NotePanel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int lines = fontMetrics().height();
    if (text().isEmpty()) return lines + m.top() + m.bottom();
    QTextLayout layout;
    return qMax(lines, layOut(layout, width - m.left() - m.right())) + m.top() + m.bottom();
}

QSize NotePanel::sizeHint() const {
    // The width is the status bar's to share out; the height is what the
    // note takes at the width the panel was given.
    return {minimumWidth(), heightForWidth(width())};
}

QSize NotePanel::minimumSizeHint() const {
    return {minimumWidth(), fontMetrics().height() + contentsMargins().top() + contentsMargins().bottom()};
}

void NotePanel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Asking only when the width has changed keeps a resize in height alone, which the request
    // itself may cause, from starting another round.
    if (width() != m_laidFor) {
        m_laidFor = width();
        updateGeometry();
    }
}

void NotePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    if (text().isEmpty()) return;
    const QRect r = contentsRect();
    QTextLayout layout;
    const int h = layOut(layout, r.width());
    p.setPen(palette().color(foregroundRole()));
    p.setClipRect(r);
    // The note is centred in spare height: 16 pixels in a panel of 40 start 12 down. A note taller
    // than the panel starts at the top, and the clip cuts its end.
    layout.draw(&p, QPointF(r.left(), r.top() + qMax(0, (r.height() - h) / 2)));
}

} // namespace ui
