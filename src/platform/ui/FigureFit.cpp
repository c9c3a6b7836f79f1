#include "platform/ui/FigureFit.h"

#include "platform/ui/Controls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace ui {

namespace {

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
        if (m_adjusting) return;
        m_adjusting = true;
        // The face the window gave the box, kept from before the first change.
        if (!m_box->property(BaseFontProperty).isValid()) m_box->setProperty(BaseFontProperty, m_box->font());
        const QFont base = m_box->property(BaseFontProperty).value<QFont>();
        QFont wanted = base;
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

} // namespace

qreal fittingPointSize(const QFont& font, const QString& text, int width) {
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    const int needed = QFontMetrics(font).horizontalAdvance(text);
    if (text.isEmpty() || width <= 0 || needed <= width) return size;
    return std::max(size / 2, size * width / needed * 0.98);
}

FigureLabel::FigureLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

void FigureLabel::paintEvent(QPaintEvent* event) {
    const QRect room = contentsRect().adjusted(margin() + 1, margin(), -margin() - 1, -margin());
    const QString t = text();
    if (t.isEmpty() || textFormat() == Qt::RichText || fontMetrics().horizontalAdvance(t) <= room.width()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame as usual, then the figure in the face that fits it.
    QFrame::paintEvent(event);
    QPainter p(this);
    QFont f = font();
    f.setPointSizeF(fittingPointSize(font(), t, room.width()));
    p.setFont(f);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QString shown = QFontMetrics(f).elidedText(t, Qt::ElideRight, room.width());
    p.drawText(room, Qt::AlignRight | Qt::AlignVCenter, shown);
}

void fitFigure(QLineEdit* box) {
    if (!box || box->findChild<QObject*>(QStringLiteral("ui_fitFigure"), Qt::FindDirectChildrenOnly)) return;
    box->installEventFilter(new FitFigure(box));
}

void fitFigures(QWidget* window) {
    if (!window) return;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        const QWidget* p = e->parentWidget();
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) || inItemGrid(e))
            continue;
        if (e->alignment() & Qt::AlignRight) fitFigure(e);
    }
}

} // namespace ui
