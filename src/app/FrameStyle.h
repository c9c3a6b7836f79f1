#pragma once
// The application style with the standard icons that the main window's
// construction asks for (tool bar and menu bar extension buttons, the
// sub-window menu) read on first use instead of when asked for. The first
// image file read loads every image format plugin, work that the first paint
// does not need; the icons look exactly as the style's own.

#include <QProxyStyle>

namespace app {

class FrameStyle : public QProxyStyle {
public:
    // Takes ownership of `base`.
    explicit FrameStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // True for the standard icons this style reads on first use.
    static bool isDeferred(StandardPixmap standardIcon);
};

// Makes the application style a FrameStyle over the current one. Needs the
// QApplication.
void installFrameStyle();

} // namespace app
