#pragma once
// Figures that always show whole. A right-aligned box narrower than its
// figure would show the figure's end only ("…0000089249.00" read as 89,249):
// such a figure is drawn in a smaller face, as small as it takes to fit. A text box keeps
// its own face while it has the focus, so that typing scrolls as usual.

#include <QLabel>

class QLineEdit;
class QWidget;

namespace ui {

// A framed, right-aligned figure label that shrinks its face to show its whole text.
class FigureLabel : public QLabel {
    Q_OBJECT
public:
    explicit FigureLabel(QWidget* parent = nullptr);
    // Where the figure is drawn.
    QRect textRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain label shows its whole text in the face that fits it.
void fitLabel(QLabel* label);
// The box shows its whole figure when it does not have the focus.
void fitFigure(QLineEdit* box);
// The same for every right-aligned text box of the window that exists now
// (the editors of combo boxes, date pickers and item grids excepted), and
// every label tagged "val".
void fitFigures(QWidget* window);

// The point size at which `text` fits `width` pixels in `font`: the font's
// own size when it fits, else the largest smaller one at which it does.
qreal fittingPointSize(const QFont& font, const QString& text, int width);

} // namespace ui
