#pragma once
// A line in the status panel of the main window, for what needs no box: a
// key a box drops as it is typed, a report sent to the printer or a file.

#include <QLabel>
#include <QString>

class QTextLayout;
class QWidget;

namespace ui {

// Says `text` in the status panel of the main window that holds `from` (the
// program's main window when `from` has none). The last note is kept for tests.
void statusNote(const QWidget* from, const QString& text);
// Takes `text` away from that panel when it is still the note shown, once
// what it said no longer holds; another note shown since stays.
void withdrawStatusNote(const QWidget* from, const QString& text);
QString lastStatusNote();

// The panel that shows the notes: a note too long for one line is wrapped
// (between words, or inside a word longer than the panel) and the panel asks
// for the height its lines take at its width, so the status bar grows to
// show it whole. The whole note is also its tooltip.
class NotePanel : public QLabel {
    Q_OBJECT
public:
    explicit NotePanel(QWidget* parent = nullptr);

    void setNote(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the note out in lines of `width` pixels; the height they take.
    int layOut(QTextLayout& layout, int width) const;

    int m_laidFor = -1; // the width the current height was asked for
};

} // namespace ui
