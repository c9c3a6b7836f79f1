/*
 * Measures how well two colours can be told apart and shifts a text colour only as far as it must
 * go to read on its background. contrast() compares two luminances, readableOn() steps the text
 * through mix() towards black or white until the ratio holds, and the palette functions apply that
 * to the disabled texts.
 */
#include "platform/ui/Contrast.h"

#include <QApplication>
#include <QPalette>

#include <cmath>

namespace ui {

namespace {

// Undoes the sRGB curve, so that 0 gives 0 and 255 gives 1 in linear light, which luminance() can
// weight and add.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

QColor mix(const QColor& from, const QColor& to, double share) {
    const QColor a = from.toRgb(), b = to.toRgb();
    auto part = [share](int x, int y) { return int(std::lround(x + (y - x) * share)); };
    return QColor(part(a.red(), b.red()), part(a.green(), b.green()), part(a.blue(), b.blue()));
}

} // namespace

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableOn(const QColor& background, const QColor& text) {
    if (contrast(background, text) >= kReadableContrast) return text;
    // Black reaches 4.5 : 1 on every background lighter than this, white on every darker one.
    const QColor end = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Goes in twentieths of the way, so the first shade that reaches the ratio is the one nearest
    // to the wanted colour.
    for (int step = 1; step <= 20; ++step) {
        const QColor c = mix(text, end, step / 20.0);
        if (contrast(background, c) >= kReadableContrast) return c;
    }
    return end;
}

void keepDisabledTextReadable(QPalette& p) {
    constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base},
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
    };
    for (const auto& [text, background] : pairs) {
        const QColor was = p.color(QPalette::Disabled, text);
        const QColor readable = readableOn(p.color(QPalette::Disabled, background), was);
        if (readable != was) p.setColor(QPalette::Disabled, text, readable);
    }
}

void keepDisabledTextReadable() {
    // palette() returns a copy, so the change counts only once it is set again.
    QPalette p = QApplication::palette();
    keepDisabledTextReadable(p);
    QApplication::setPalette(p);
}

} // namespace ui
