#pragma once
// Font faces as the report outputs use them: design metrics read from the
// font's own tables, so that a text measures the same in the PDF writer, the
// preview and the printer. Latin text takes a fast path (a glyph table per
// face, advances from 'hmtx', no shaping); other scripts go through Qt's
// shaper.

#include "platform/report/Definition.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <vector>

namespace report {

class FontFace {
public:
    // The face for a font font (family, bold, italic); cached per process,
    // used from the GUI thread only.
    static FontFace* get(const FontSpec& font);
    // The face behind a raw font Qt chose (fallback fonts of shaped text).
    static FontFace* forRawFont(const QRawFont& raw);

    bool embeddable() const { return m_embeddable; } // TrueType outlines present
    const QRawFont& raw() const { return m_raw; }
    QRawFont rawAt(double pixelSize) const;
    QString postScriptName() const { return m_psName; }
    QString familyName() const { return m_family; } // empty for a font without tables
    bool italic() const { return m_italic; }
    bool bold() const { return m_bold; }

    int unitsPerEm() const { return m_upem; }
    double ascent() const { return m_ascent; }   // fraction of the em
    double descent() const { return m_descent; } // fraction of the em, positive
    double lineHeight(double size) const { return (m_ascent + m_descent) * size; }
    int numGlyphs() const { return int(m_advances.size()); }
    // Advance of a glyph in design units.
    int advance(quint32 glyph) const {
        return glyph < m_advances.size() ? m_advances[glyph] : (m_advances.empty() ? 0 : m_advances.back());
    }

    // Fast path: a glyph for every character of a simple text (Latin and
    // general punctuation and currency signs, all present in this face).
    // Returns false when the text needs the shaper.
    bool simpleGlyphs(QStringView text, std::vector<quint16>* glyphs, int* widthUnits) const;
    // True when simpleGlyphs() takes the text; quicker for printable ASCII.
    bool isSimple(QStringView text) const;
    // Width of a text in points at a font size (either path).
    double width(QStringView text, double size) const;

    QByteArray table(const char* tag) const;

private:
    explicit FontFace(const QRawFont& raw, bool bold, bool italic);
    void buildFastTable();

    QRawFont m_raw;
    QString m_family;
    QString m_psName;
    bool m_bold = false, m_italic = false;
    bool m_embeddable = false;
    int m_upem = 1000;
    double m_ascent = 0.8, m_descent = 0.2;
    std::vector<quint16> m_advances;
    std::vector<quint16> m_fastGlyph; // by character code below kFastLimit; 0 = not fast
    bool m_asciiFast = false;         // every printable ASCII character is fast
    static constexpr int kFastLimit = 0x20D0;
};

// Characters of a text mapped to glyphs by Qt's shaper, in runs per face.
// Characters that no installed font draws come out as the missing glyph (0)
// of the text's own face.
struct ShapedRun {
    FontFace* face = nullptr;
    std::vector<quint16> glyphs;
    std::vector<double> x;      // pen position of each glyph in em units
    std::vector<char32_t> code; // the character of each glyph, 0 when not one to one
};
std::vector<ShapedRun> shapeText(QStringView text, const FontSpec& font, double* widthEm);

// True when a character is one the fast path may take.
bool isFastChar(char32_t c);

} // namespace report
