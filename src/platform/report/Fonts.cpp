/*
 * Reads names and metrics straight from font tables and uses them to measure and shape text.
 * FontFace::get() turns a font request into a cached face, and forRawFont() lets requests that
 * resolve to the same font share one. Plain text is measured from each face's glyph and advance
 * tables; other text goes through shapeText(), whose Qt layout can split it into runs of several
 * faces from the same cache. That cache is process-wide and has no lock, so two threads must not
 * enter it at once.
 */
#include "platform/report/Fonts.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace report {

namespace {

// Font tables are big-endian: bytes 03 E8 give 1000. A read past the end gives 0, so a missing
// table yields zeros instead of a fault.
quint16 u16(const QByteArray& t, int off) {
    if (off + 2 > t.size()) return 0;
    return quint16((uchar(t[off]) << 8) | uchar(t[off + 1]));
}
// The same bits read as signed: FF38 gives -200.
qint16 s16(const QByteArray& t, int off) {
    return qint16(u16(t, off));
}

// The first Unicode record with the wanted id is returned at once, whatever its language; a
// platform 1 record is only remembered in case no Unicode one turns up.
QString nameFromTable(const QByteArray& name, int nameId) {
    const int count = u16(name, 2);
    const int strings = u16(name, 4);
    QString mac;
    for (int i = 0; i < count; ++i) {
        const int r = 6 + i * 12;
        const int platform = u16(name, r), id = u16(name, r + 6), len = u16(name, r + 8),
                  off = u16(name, r + 10);
        // Also keeps the reads below inside the table, as a record whose text would run past the
        // end is skipped.
        if (id != nameId || strings + off + len > name.size()) continue;
        const char* p = name.constData() + strings + off;
        if (platform == 3 || platform == 0) {
            QString s;
            // UTF-16 units, high byte first; an odd last byte is ignored.
            for (int k = 0; k + 1 < len; k += 2)
                s += QChar(ushort((uchar(p[k]) << 8) | uchar(p[k + 1])));
            return s;
        }
        if (platform == 1) mac = QString::fromLatin1(p, len);
    }
    return mac;
}

QFont qfontFor(const FontSpec& font, int pixelSize) {
    QFont f(font.family);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning, a shaped width agrees with the plain sum of advances that simpleGlyphs()
    // makes.
    f.setKerning(false);
    return f;
}

// A font with tables of its own; Qt's stand-in for a character no installed
// font has (drawn as boxes) has none, and no family name either.
bool isSfnt(const QRawFont& raw) {
    return raw.isValid() && !raw.fontTable("head").isEmpty();
}

// The family from the font's 'name' table (typographic family first), empty
// for a stand-in font.
QString familyOf(const QRawFont& raw) {
    if (!isSfnt(raw)) return {};
    const QByteArray name = raw.fontTable("name");
    const QString typographic = nameFromTable(name, 16);
    return typographic.isEmpty() ? nameFromTable(name, 1) : typographic;
}

// Fonts with CFF outlines have no 'glyf' table and fail this test, even though Qt can draw them.
bool hasOutlines(const QRawFont& raw) {
    return raw.isValid() && !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty() &&
           !raw.fontTable("head").isEmpty() && !raw.fontTable("hmtx").isEmpty();
}

// Holds keys of two kinds, requests and "raw:" fonts, and several can point to one face, so an
// entry must not be deleted with its face.
QHash<QString, FontFace*>& faceCache() {
    // Faces live as long as the process, and so does the cache that holds them.
    static auto* cache = new QHash<QString, FontFace*>;
    return *cache;
}

QString rawKey(const QRawFont& raw) {
    if (!isSfnt(raw)) return QStringLiteral("<none>");
    return familyOf(raw) + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
           QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
}

} // namespace

bool isFastChar(char32_t c) {
    // The ranges end just before the combining marks at 0x300 and 0x20D0, which need shaping to be
    // placed.
    return (c >= 0x20 && c < 0x300) || (c >= 0x2000 && c < 0x20D0);
}

FontFace::FontFace(const QRawFont& raw, bool bold, bool italic)
    : m_raw(raw), m_family(familyOf(raw)), m_bold(bold), m_italic(italic) {
    m_embeddable = hasOutlines(raw);
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx");
    const QByteArray maxp = raw.fontTable("maxp");
    m_upem = u16(head, 18);
    // Guards the divisions by m_upem when the 'head' table is missing.
    if (m_upem <= 0) m_upem = 1000;
    if (!hhea.isEmpty()) {
        m_ascent = double(s16(hhea, 4)) / m_upem;
        // The table counts downwards as negative; the sign is turned so that -200 of 1000 units
        // becomes a descent of 0.2 em.
        m_descent = -double(s16(hhea, 6)) / m_upem;
    }
    const int numGlyphs = u16(maxp, 4);
    const int metrics = u16(hhea, 34);
    // At least one entry, because simpleGlyphs() falls back to index 0.
    m_advances.resize(std::max(numGlyphs, 1));
    quint16 last = 0;
    for (int g = 0; g < numGlyphs; ++g) {
        // Only the first glyphs have an advance of their own and the rest repeat the last one:
        // with advances 500, 600, 700 and five glyphs, glyphs 3 and 4 get 700.
        if (g < metrics) last = u16(hmtx, g * 4);
        m_advances[g] = last;
    }
    const QByteArray name = raw.fontTable("name");
    m_psName = nameFromTable(name, 6);
    if (m_psName.isEmpty()) m_psName = m_family + QLatin1Char('-') + raw.styleName();
    QString clean;
    // Drops blanks, non-ASCII characters and the delimiters that a PDF name cannot hold as they
    // are: "DejaVu Sans-Bold" becomes "DejaVuSans-Bold".
    for (QChar c : std::as_const(m_psName))
        if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c)) clean += c;
    m_psName = clean.isEmpty() ? QStringLiteral("Font") : clean;
    buildFastTable();
}

void FontFace::buildFastTable() {
    // 0 marks a character that has to be shaped.
    m_fastGlyph.assign(kFastLimit, 0);
    QString all;
    all.reserve(kFastLimit);
    std::vector<int> codes;
    for (int c = 0; c < kFastLimit; ++c)
        if (isFastChar(char32_t(c))) {
            all += QChar(ushort(c));
            codes.push_back(c);
        }
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(all);
    // Glyphs are matched to characters by position, so with unequal counts the table stays at
    // zero.
    if (glyphs.size() != qsizetype(codes.size())) return;
    for (size_t i = 0; i < codes.size(); ++i)
        if (glyphs[qsizetype(i)] > 0 && glyphs[qsizetype(i)] < 0x10000)
            m_fastGlyph[codes[i]] = quint16(glyphs[qsizetype(i)]);
    // Covers 0x20 to 0x7e, the same span that isSimple() tests; change both together.
    m_asciiFast =
        std::all_of(m_fastGlyph.begin() + 0x20, m_fastGlyph.begin() + 0x7f, [](quint16 g) { return g != 0; });
}

// The font size plays no part in the key. If no fallback has outlines either, the first font is
// kept and its face is not embeddable.
FontFace* FontFace::get(const FontSpec& font) {
    const QString key = font.family.toLower() + (font.bold ? QStringLiteral("|b") : QStringLiteral("|r")) +
                        (font.italic ? QStringLiteral("i") : QString());
    auto& cache = faceCache();
    if (FontFace* f = cache.value(key)) return f;
    QRawFont raw = QRawFont::fromFont(qfontFor(font, 100));
    if (!hasOutlines(raw)) {
        // PDF output embeds TrueType outlines; prefer a family that has them.
        for (const char* fallback : {"DejaVu Sans", "Liberation Sans", "FreeSans", "Noto Sans"}) {
            FontSpec alt = font;
            alt.family = QString::fromLatin1(fallback);
            QRawFont r = QRawFont::fromFont(qfontFor(alt, 100));
            // Qt may answer an absent family with another font, so the outlines are tested rather
            // than the name.
            if (hasOutlines(r)) {
                raw = r;
                break;
            }
        }
    }
    FontFace* face = forRawFont(raw);
    cache.insert(key, face);
    return face;
}

FontFace* FontFace::forRawFont(const QRawFont& raw) {
    auto& cache = faceCache();
    const QString key = QStringLiteral("raw:") + rawKey(raw);
    if (FontFace* f = cache.value(key)) return f;
    // Bold and italic describe the font found, which can differ from the one asked for.
    auto* face = new FontFace(raw, raw.weight() >= QFont::DemiBold, raw.style() != QFont::StyleNormal);
    cache.insert(key, face);
    return face;
}

QRawFont FontFace::rawAt(double pixelSize) const {
    // Works on a copy, so the shared face keeps its own size.
    QRawFont r = m_raw;
    r.setPixelSize(pixelSize);
    return r;
}

QByteArray FontFace::table(const char* tag) const {
    return m_raw.fontTable(tag);
}

// On false, *glyphs may hold a partial list and *widthUnits is untouched, so use them only on
// true. Empty text is simple, with width 0.
bool FontFace::simpleGlyphs(QStringView text, std::vector<quint16>* glyphs, int* widthUnits) const {
    int w = 0;
    if (glyphs) glyphs->clear();
    for (QChar ch : text) {
        const ushort c = ch.unicode();
        if (c >= kFastLimit) return false;
        const quint16 g = m_fastGlyph[c];
        if (!g) return false;
        w += m_advances[g < m_advances.size() ? g : 0];
        if (glyphs) glyphs->push_back(g);
    }
    if (widthUnits) *widthUnits = w;
    return true;
}

bool FontFace::isSimple(QStringView text) const {
    if (m_asciiFast) {
        // No early exit, so that the loop runs over many characters at a time.
        bool printable = true;
        for (QChar ch : text)
            printable &= quint16(ch.unicode() - 0x20) < 0x5f;
        if (printable) return true;
    }
    return simpleGlyphs(text, nullptr, nullptr);
}

double FontFace::width(QStringView text, double size) const {
    int units = 0;
    // Units scale linearly: 1200 units at size 10 with 2000 units per em give 6.
    if (simpleGlyphs(text, nullptr, &units)) return double(units) * size / m_upem;
    FontSpec font;
    font.family = m_family;
    font.bold = m_bold;
    font.italic = m_italic;
    double em = 0;
    shapeText(text, font, &em);
    return em * size;
}

std::vector<ShapedRun> shapeText(QStringView text, const FontSpec& font, double* widthEm) {
    constexpr int kPx = 1000;
    std::vector<ShapedRun> runs;
    QTextLayout layout(text.toString(), qfontFor(font, kPx));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text never wraps; only one line is created, and wrapped text would be
    // lost.
    if (line.isValid()) line.setLineWidth(1e9);
    layout.endLayout();
    if (widthEm) *widthEm = line.isValid() ? line.naturalTextWidth() / kPx : 0;
    const QList<QGlyphRun> glyphRuns = layout.glyphRuns();
    qsizetype total = 0;
    for (const QGlyphRun& gr : glyphRuns)
        total += gr.glyphIndexes().size();
    // Characters can be paired with glyphs only when the counts agree. A ligature drawing two
    // characters as one glyph breaks this, and every code in the text is then 0.
    const bool oneToOne = glyphRuns.size() == 1 && total == text.size();
    for (const QGlyphRun& gr : glyphRuns) {
        ShapedRun run;
        // Characters that no installed font draws with outlines get the
        // text's own face and its missing-glyph box.
        const bool drawn = hasOutlines(gr.rawFont());
        run.face = drawn ? FontFace::forRawFont(gr.rawFont()) : FontFace::get(font);
        const QList<quint32> idx = gr.glyphIndexes();
        const QList<QPointF> pos = gr.positions();
        for (qsizetype i = 0; i < idx.size(); ++i) {
            // Glyph 0 is the missing-glyph box; its position still comes from the Qt layout.
            const quint16 glyph = drawn ? quint16(idx[i]) : 0;
            run.glyphs.push_back(glyph);
            run.x.push_back(pos.value(i).x() / kPx);
            run.code.push_back(oneToOne && glyph != 0 ? char32_t(text[i].unicode()) : 0);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

double lineHeight(const FontSpec& font) {
    return FontFace::get(font)->lineHeight(font.size);
}

} // namespace report
