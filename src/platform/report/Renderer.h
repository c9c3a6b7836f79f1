#pragma once
// Lays out a report run once and draws its pages on every output: a PDF
// file, a printer, the preview window.

#include "platform/report/Document.h"
#include "platform/report/Fonts.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;
class QPainter;
class QPrinter;

namespace report {

// Where drawing goes: points from the page's top-left corner.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void text(FontFace* face, const FontSpec& font, double x, double baseline, QStringView text) = 0;
    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
    virtual void box(double x, double y, double w, double h, double width, double fill) = 0;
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

class Renderer {
public:
    Renderer() = default;
    explicit Renderer(std::shared_ptr<const Document> doc) : m_doc(std::move(doc)) {}

    // Lays out the run's rows (the data must be prepared). False with a message on a data fault.
    bool layout(const RunInput& input, ReportData& data, QString* error);

    const Document& document() const { return *m_doc; }
    std::shared_ptr<const Document> documentPtr() const { return m_doc; }
    int pageCount() const { return m_doc ? m_doc->pageCount() : 0; }

    void drawPage(int page, Canvas& canvas) const;
    // Paints one page with the painter's origin at the paper's corner;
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
    std::shared_ptr<const Document> m_doc;
};

} // namespace report
