#pragma once
// How wide a figure is in a font without laying it out each time: the sum of
// its characters' advances. That sum is the laid-out width only where the
// font moves no pair of figure characters (digits, point, comma, signs,
// blank) closer or apart, which is checked once for the font; where it does,
// and for a text with any other character, the text is laid out.

#include <QFontMetrics>
#include <QString>

#include <array>

namespace ui {

class FigureWidths {
public:
    explicit FigureWidths(const QFontMetrics& metrics);
    // QFontMetrics::horizontalAdvance of `text`.
    int advance(const QString& text) const;
    // Whether figures are summed rather than laid out in this font.
    bool summed() const { return m_summed; }

private:
    QFontMetrics m_metrics;
    std::array<qreal, 128> m_advances{}; // by character; 0 for one that is laid out
    bool m_summed = false;
};

} // namespace ui
