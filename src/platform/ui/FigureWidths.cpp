/*
 * Tells how wide a number prints by adding up character advances measured once for the font, and
 * lays the text out where that sum might differ.
 */
#include "platform/ui/FigureWidths.h"

#include <QFontMetricsF>

#include <cmath>

namespace ui {

namespace {
constexpr char kFigureChars[] = "0123456789.,-+ ";
}

FigureWidths::FigureWidths(const QFontMetrics& metrics) : m_metrics(metrics) {
    const QFontMetricsF fm(metrics);
    for (const char* c = kFigureChars; *c; ++c)
        m_advances[size_t(*c)] = fm.horizontalAdvance(QLatin1Char(*c));
    // Advances are whole 64ths of a pixel, so their sums compare exactly.
    for (const char* a = kFigureChars; *a; ++a) {
        // Returning early leaves m_summed false, and advance then lays out every text in this
        // font.
        if (m_advances[size_t(*a)] <= 0) return;
        for (const char* b = kFigureChars; *b; ++b) {
            const QString pair = QString(QLatin1Char(*a)) + QLatin1Char(*b);
            if (fm.horizontalAdvance(pair) != m_advances[size_t(*a)] + m_advances[size_t(*b)]) return;
        }
    }
    m_summed = true;
}

int FigureWidths::advance(const QString& text) const {
    if (!m_summed) return m_metrics.horizontalAdvance(text);
    qreal sum = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // An entry of 0 marks a character outside the figure set; a single one sends the whole
        // text to the layout.
        if (u >= m_advances.size() || m_advances[u] <= 0) return m_metrics.horizontalAdvance(text);
        sum += m_advances[u];
    }
    // As the laid-out width is rounded: halves up.
    return int(std::floor(sum + 0.5));
}

} // namespace ui
