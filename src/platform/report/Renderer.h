#pragma once
// Lays out a report run once and draws its pages on every output: a PDF
// file, a printer, the preview window.

#include "platform/report/Document.h"
#include "platform/report/Fonts.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPrinter;

namespace report {

// Where drawing goes: points from the page's top-left corner.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void text(FontFace* face, const FontSpec& font, double x, double baseline, QStringView text) = 0;
    // A text already mapped by FontFace::simpleGlyphs.
    virtual void simpleText(FontFace* face, const FontSpec& font, double x, double baseline, QStringView text,
                            const std::vector<quint16>& glyphs) {
        Q_UNUSED(glyphs);
        this->text(face, font, x, baseline, text);
    }
    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
    virtual void box(double x, double y, double w, double h, double width, double fill) = 0;

    std::vector<quint16> glyphScratch; // reused by the drawing of each text
};

// Draws on a QPainter already scaled so that one unit is one point.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter& p);
    void text(FontFace* face, const FontSpec& font, double x, double baseline, QStringView text) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void box(double x, double y, double w, double h, double width, double fill) override;

private:
    QPainter& m_p;
    std::vector<quint16> m_glyphs;
};

struct RunInput {
    std::shared_ptr<const Definition> definition;
    QHash<QString, QVariant> formulas; // lower-case name -> value, defaults merged
    QDateTime printed;
};

// A report run drawn on every output: a PDF file, a printer, the preview.
// layout() lays every page out once and keeps them (the preview pages to and
// fro). stream() keeps only the run's data: each output then lays the pages
// out again as it draws them, one page in memory at a time. When the
// definition prints the page count, the printer gets a first pass that
// counts the pages; a PDF file draws the page count on each page at its end,
// and draws a streamed run's pages on a second thread while the next ones
// are laid out.
class Renderer {
public:
    Renderer() = default;
    explicit Renderer(std::shared_ptr<const Document> doc) : m_doc(std::move(doc)) {}

    // Lays out the run's rows and keeps every page (the data must be
    // prepared). False with a message on a data fault.
    bool layout(const RunInput& input, ReportData& data, QString* error);
    // Takes the prepared data for outputs that lay the pages out as they draw them.
    bool stream(const RunInput& input, std::shared_ptr<ReportData> data, QString* error);
    bool streamed() const { return m_source != nullptr; }
    // True when the last output of a streamed run failed on its data rather than on the output.
    bool dataFailed() const { return m_dataFailed; }
    // Ends a streamed run: its data files are closed; the page count stays.
    void release() const;

    const Document& document() const { return *m_doc; }
    // A streamed run not drawn yet counts its pages here (0 when its data fails).
    int pageCount() const;
    // The detail rows of the last pass that laid out pages.
    qint64 rowsLaidOut() const { return m_rows; }

    // Held pages only.
    void drawPage(int page, Canvas& canvas) const;
    // Paints one held page with the painter's origin at the paper's corner;
    // `scale` is device units per point.
    void paintPage(QPainter& painter, int page, double scale) const;

    bool writePdf(QIODevice* out, QString* error) const;
    // Writes the PDF file whole or not at all.
    bool writePdfFile(const QString& path, QString* error) const;
    // Prints every page (or from..to, 1-based) on a printer set up by the caller.
    bool print(QPrinter& printer, QString* error, int fromPage = 0, int toPage = 0) const;
    // Page size and orientation of the report on a printer.
    void setUpPrinter(QPrinter& printer) const;

private:
    struct Source;
    // Lays the streamed run out, handing each page to the sink; counts first when needed.
    bool run(PageSink* sink, int* pageCount, QString* error) const;
    bool count(QString* error) const;
    // Visits the pages of either kind of run; total is the page count, -1
    // when countFirst is false and the count is not known yet.
    bool eachPage(const std::function<bool(const Document&, const Page&, int index, int total)>& visit,
                  QString* error, bool countFirst = true) const;

    std::shared_ptr<const Document> m_doc;
    mutable std::shared_ptr<Source> m_source;
    mutable int m_pageCount = -1; // streamed runs: -1 until known
    mutable bool m_dataFailed = false;
    mutable qint64 m_rows = 0;
};

// Draws one page of a document.
void drawDocumentPage(const Document& doc, const Page& page, int index, int pageCount, Canvas& canvas);

} // namespace report
