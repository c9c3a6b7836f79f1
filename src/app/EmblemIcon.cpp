#include "EmblemIcon.h"

#include "core/AppIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QMap>
#include <QPainter>

namespace app {

namespace {

// The sizes AppIcon::icon() holds.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128};

// Chooses among those sizes as a pixmap icon does: the smallest at least as
// large (by area) as asked for, else the largest. Each chosen size is drawn
// once, when first asked for, into an icon of its own that scales and greys
// it as the icon with every size would.
class EmblemEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal dpr =
            painter->device() ? painter->device()->devicePixelRatio() : qGuiApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * dpr, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        QSize actual(chosen(size), chosen(size));
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int s = chosen(size);
        QIcon& icon = m_drawn[s];
        if (icon.isNull()) icon.addPixmap(AppIcon::emblem(s));
        return icon.pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> list;
        for (int s : kSizes)
            list << QSize(s, s);
        return list;
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("brevix-emblem"); }
    QIconEngine* clone() const override { return new EmblemEngine(*this); }

private:
    static int chosen(const QSize& size) {
        const qint64 wanted = qint64(size.width()) * size.height();
        for (int s : kSizes)
            if (qint64(s) * s >= wanted) return s;
        return kSizes[std::size(kSizes) - 1];
    }

    QMap<int, QIcon> m_drawn;
};

} // namespace

QIcon emblemIcon() {
    return QIcon(new EmblemEngine);
}

} // namespace app
