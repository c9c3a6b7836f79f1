/*
 * Wraps the application's style so that chosen standard icons are handed out as placeholders. Each
 * placeholder keeps the style and the icon's number, and its engine fetches the real icon when
 * first painted, measured or queried, then forwards to it. Other icons go straight through the
 * proxy.
 */
#include "FrameStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>

namespace app {

namespace {

// Asks the style for the icon the first time the icon is used.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Even this question reads the icon, as only the style can tell whether it has one.
    bool isNull() override { return icon().isNull(); }
    QString iconName() override { return icon().name(); }
    QString key() const override { return QStringLiteral("deferred-standard"); }
    // A copy made after the read carries the icon along; one made before reads it for itself.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon() {
        // A flag rather than a test for a null icon, so a style that returns a null icon is asked
        // only once.
        if (!m_read) {
            m_read = true;
            // The pointer clears itself when the style is destroyed; the application's current
            // style then answers instead.
            const QStyle* style = m_style ? m_style.data() : QApplication::style();
            m_icon = style->standardIcon(m_which);
        }
        return m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    bool m_read = false;
    QIcon m_icon;
};

} // namespace

FrameStyle::FrameStyle(QStyle* base) : QProxyStyle(base) {}

bool FrameStyle::isDeferred(StandardPixmap standardIcon) {
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_TitleBarMinButton:
    case SP_TitleBarMaxButton:
    case SP_TitleBarCloseButton:
    case SP_TitleBarNormalButton:
        return true;
    default:
        return false;
    }
}

QIcon FrameStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                               const QWidget* widget) const {
    // The engine gets the base style, since asking this one would only return another deferred
    // icon. `option` and `widget` are dropped, as they may be gone by the first use.
    if (isDeferred(standardIcon)) return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void installFrameStyle() {
    // A fresh base is created by name because setStyle() deletes the style it replaces if the
    // application owns it. When the factory does not know the name, the current style stays.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new FrameStyle(base));
}

} // namespace app
