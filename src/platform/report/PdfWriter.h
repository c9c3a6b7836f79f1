#pragma once
// A small PDF writer for report pages: text in embedded TrueType subsets
// (with a ToUnicode map, so the text can be searched and extracted), lines,
// boxes. Coordinates are points from the page's top-left corner.

#include "platform/report/Fonts.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace report {

class PdfWriter {
public:
    explicit PdfWriter(QIODevice* out, const QString& title = {});
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void beginPage(double width, double height);
    // `lateContents`: an object number from reserveObject() whose stream,
    // written later with writeLate(), is drawn over the page.
    void endPage(int lateContents = 0);

    // Content drawn on a page after the page itself was written (a page
    // count known only at the end): reserve its object with the page, draw
    // between beginLate() and writeLate(), before finish().
    int reserveObject() { return newObject(); }
    void beginLate(double width, double height) { beginPage(width, height); }
    void writeLate(int object);

    // The glyphs' widths are scaled by font.stretch.
    void text(FontFace* face, double size, double x, double baseline, QStringView text, const FontSpec& font);
    // A text already mapped by FontFace::simpleGlyphs (one glyph per character).
    void simpleText(FontFace* face, double size, double x, double baseline, QStringView text,
                    const std::vector<quint16>& glyphs, double stretch = 1);
    void line(double x1, double y1, double x2, double y2, double width);
    void box(double x, double y, double w, double h, double width, double fill);

    // Writes fonts, page tree and cross references; false with a message
    // when the output failed or a font could not be embedded.
    bool finish(QString* error);

private:
    struct FontUse {
        FontFace* face = nullptr;
        int resource = 0;              // /F<n>
        int object = 0;                // Type0 font object
        std::vector<char32_t> unicode; // by glyph; 0 = unused
        std::vector<bool> used;
    };

    // Compresses page contents on a worker thread while the next pages are drawn.
    class Deflater;
    // A page whose contents are being compressed; it is written once they are.
    struct QueuedPage {
        int contents;
        int page;          // 0: contents drawn late over a page written before
        QByteArray object; // the page object, written after its contents
    };

    int newObject();
    void startObject(int id);
    void write(const QByteArray& b);
    void write(const char* data, qsizetype n);
    void writeStream(int id, const QByteArray& data, const QByteArray& extraDict = {}, bool compress = true);
    void writeCompressed(int id, const QByteArray& body);
    // Writes the queued pages whose contents are ready; with `all`, waits for every one.
    void flushPages(bool all);
    void queueContents(int contents, int page, QByteArray pageObject);
    FontUse& fontFor(FontFace* face);
    void useFont(FontUse& f, double size);
    void endText();
    void glyphsOut(FontUse& f, const quint16* glyphs, const char32_t* codes, size_t n);
    void moveTo(double x, double baseline, double stretch = 1);
    bool writeFont(FontUse& f, QString* error);

    QIODevice* m_out;
    QString m_title;
    qint64 m_offset = 0;
    bool m_failed = false;
    std::vector<qint64> m_xref; // by object number
    int m_catalog = 0, m_pagesObj = 0, m_resources = 0;
    std::vector<int> m_pages;
    std::string m_content;
    std::vector<std::string> m_spare; // page buffers back from the compressing thread
    std::unique_ptr<Deflater> m_deflater;
    std::deque<QueuedPage> m_queued;
    double m_pageHeight = 0, m_pageWidth = 0;
    bool m_inText = false;
    FontUse* m_curFont = nullptr;
    double m_curSize = 0;
    std::vector<std::unique_ptr<FontUse>> m_fonts;
    QHash<FontFace*, FontUse*> m_fontByFace;
    FontUse* m_lastUse = nullptr;
    std::vector<quint16> m_glyphs;
    QString m_fontError;
};

// Builds a TrueType file holding only the given glyphs' outlines (glyph
// numbers are kept, so the text's glyph ids stay valid). Empty on failure.
QByteArray subsetTrueType(const FontFace& face, const std::vector<bool>& used);

} // namespace report
