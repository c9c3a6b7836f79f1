/*
 * Shrinks the font of text boxes and labels so that a number too wide for its control still shows
 * whole. fittingPointSize works out the size for all of them. Plain line edits and labels get an
 * event filter, owned by the control it watches, that swaps the control's font; FigureLabel keeps
 * its font and only paints with a smaller one. Because a filter changes the very font it starts
 * from, it keeps the original face aside and raises a flag while it works. fitFigures covers the
 * controls a window has when it is called.
 */
#include "platform/ui/FigureFit.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Tag.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace ui {

namespace {

// Sizes are worked out from the font kept under this property, not from the font shown, which may
// already be a reduced one.
constexpr char BaseFontProperty[] = "ui_figureFont";

// Room the line edit's frame and text margins take from its width.
int lineEditRoom(const QLineEdit* box) {
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QRect inner = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    const QMargins m = box->textMargins();
    return inner.width() - m.left() - m.right() - 4; // the line edit's own horizontal margin, both sides
}

// An editor's direct parent may be the grid's viewport or a combo box, so the mark is looked for
// on each parent up to the top.
bool inItemGrid(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->property(FlexGridProperty).toBool()) return true;
    return false;
}

class FitFigure : public QObject {
public:
    explicit FitFigure(QLineEdit* box) : QObject(box), m_box(box) {
        setObjectName(QStringLiteral("ui_fitFigure"));
        connect(box, &QLineEdit::textChanged, this, [this] { adjust(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            adjust();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void adjust() {
        // Setting the font can send the box events that lead back here; the flag ends such a
        // nested pass.
        if (m_adjusting) return;
        m_adjusting = true;
        // The face the window gave the box, kept from before the first change.
        if (!m_box->property(BaseFontProperty).isValid()) m_box->setProperty(BaseFontProperty, m_box->font());
        const QFont base = m_box->property(BaseFontProperty).value<QFont>();
        QFont wanted = base;
        // With the focus the box goes back to its own face; FocusOut shrinks it again if the
        // figure needs it.
        if (!m_box->hasFocus())
            wanted.setPointSizeF(fittingPointSize(base, m_box->text(), lineEditRoom(m_box)));
        if (wanted != m_box->font()) {
            m_box->setFont(wanted);
            // Start of the figure in view: with the face that fits, all of it.
            if (!m_box->hasFocus()) m_box->setCursorPosition(0);
        }
        m_adjusting = false;
    }

    QLineEdit* m_box;
    bool m_adjusting = false;
};

// A plain label that shows a computed figure takes the face that fits it
// whenever it is painted.
class FitLabel : public QObject {
public:
    explicit FitLabel(QLabel* label) : QObject(label), m_label(label), m_base(label->font()) {
        setObjectName(QStringLiteral("ui_fitLabel"));
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // A font the window sets later becomes the new base; the filter's own change is told apart
        // by the flag.
        if (event->type() == QEvent::FontChange && !m_adjusting) m_base = m_label->font();
        if (event->type() != QEvent::Paint) return false;
        const int m = m_label->margin();
        const int room = m_label->contentsRect().width() - 2 * m - 2;
        QFont wanted = m_base;
        if (m_label->textFormat() != Qt::RichText)
            wanted.setPointSizeF(fittingPointSize(m_base, m_label->text(), room));
        // The filter runs before the label paints, so this paint already uses the new face.
        // Setting a font asks for another paint, which finds nothing to change and ends the round.
        if (wanted != m_label->font()) {
            m_adjusting = true;
            m_label->setFont(wanted);
            m_adjusting = false;
        }
        return false;
    }

private:
    QLabel* m_label;
    QFont m_base;
    bool m_adjusting = false;
};

} // namespace

void fitLabel(QLabel* label) {
    // A FigureLabel fits its text by itself, and a label that already has the filter, found by its
    // object name, gets no second one.
    if (!label || qobject_cast<FigureLabel*>(label) ||
        label->findChild<QObject*>(QStringLiteral("ui_fitLabel"), Qt::FindDirectChildrenOnly))
        return;
    label->installEventFilter(new FitLabel(label));
}

qreal fittingPointSize(const QFont& font, const QString& text, int width) {
    // A font sized in pixels reports a negative point size; 8 points are assumed for it.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    const int needed = QFontMetrics(font).horizontalAdvance(text);
    if (text.isEmpty() || width <= 0 || needed <= width) return size;
    // Faces do not scale quite in proportion: step down until the text fits.
    QFont f = font;
    // A 9-point figure 120 pixels wide in a room of 80 starts at 9 * 80 / 120 = 6 points, then
    // tries 5.75, 5.5 and so on. At 1 point the search ends, whether the text fits or not.
    qreal s = size * width / needed;
    for (; s > 1.0; s -= 0.25) {
        f.setPointSizeF(s);
        if (QFontMetrics(f).horizontalAdvance(text) <= width) break;
    }
    return std::max<qreal>(s, 1.0);
}

FigureLabel::FigureLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

QRect FigureLabel::textRoom() const {
    return contentsRect().adjusted(margin() + 1, margin(), -margin() - 1, -margin());
}

void FigureLabel::paintEvent(QPaintEvent* event) {
    const QRect room = textRoom();
    const QString t = text();
    if (t.isEmpty() || textFormat() == Qt::RichText || fontMetrics().horizontalAdvance(t) <= room.width()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame as usual, then the whole figure in the face that fits it.
    QFrame::paintEvent(event);
    QPainter p(this);
    QFont f = font();
    f.setPointSizeF(fittingPointSize(font(), t, room.width()));
    p.setFont(f);
    // drawText does not go through the style, so the colour of a disabled label has to be chosen
    // here.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    p.drawText(room, int(alignment()), t);
}

void fitFigure(QLineEdit* box) {
    if (!box || box->findChild<QObject*>(QStringLiteral("ui_fitFigure"), Qt::FindDirectChildrenOnly)) return;
    box->installEventFilter(new FitFigure(box));
}

void fitFigures(QWidget* window) {
    if (!window) return;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        const QWidget* p = e->parentWidget();
        // QDateEdit derives from QAbstractSpinBox, so date pickers are left out by this cast too.
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) || inItemGrid(e))
            continue;
        if (e->alignment() & Qt::AlignRight) fitFigure(e);
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        if (hasTag(l, TagVal)) fitLabel(l);
}

} // namespace ui
