#include "platform/report/Renderer.h"

#include "platform/report/Fonts.h"
#include "platform/report/PdfWriter.h"

#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

namespace report {

PainterCanvas::PainterCanvas(QPainter& p) : m_p(p) {
    // Ink is black whatever the device's palette says.
    m_p.setPen(QPen(Qt::black, 0.5));
    m_p.setBrush(Qt::NoBrush);
}

void PainterCanvas::text(FontFace* face, const FontSpec& font, double x, double baseline, QStringView s) {
    if (s.isEmpty()) return;
    const double size = font.size;
    int units = 0;
    if (face->simpleGlyphs(s, &m_glyphs, &units)) {
        QList<quint32> idx;
        QList<QPointF> pos;
        idx.reserve(qsizetype(m_glyphs.size()));
        pos.reserve(qsizetype(m_glyphs.size()));
        const double k = size / face->unitsPerEm();
        double pen = 0;
        for (quint16 g : m_glyphs) {
            idx << g;
            pos << QPointF(pen, 0);
            pen += face->advance(g) * k;
        }
        QGlyphRun run;
        run.setRawFont(face->rawAt(size));
        run.setGlyphIndexes(idx);
        run.setPositions(pos);
        m_p.drawGlyphRun(QPointF(x, baseline), run);
        return;
    }
    for (const ShapedRun& sr : shapeText(s, font, nullptr)) {
        QList<quint32> idx;
        QList<QPointF> pos;
        for (size_t i = 0; i < sr.glyphs.size(); ++i) {
            idx << sr.glyphs[i];
            pos << QPointF(sr.x[i] * size, 0);
        }
        QGlyphRun run;
        run.setRawFont(sr.face->rawAt(size));
        run.setGlyphIndexes(idx);
        run.setPositions(pos);
        m_p.drawGlyphRun(QPointF(x, baseline), run);
    }
}

void PainterCanvas::line(double x1, double y1, double x2, double y2, double width) {
    QPen pen(Qt::black);
    pen.setWidthF(width);
    m_p.setPen(pen);
    m_p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterCanvas::box(double x, double y, double w, double h, double width, double fill) {
    const QRectF r(x, y, w, h);
    if (fill >= 0) {
        const int g = int(std::clamp(fill, 0.0, 1.0) * 255);
        m_p.fillRect(r, QColor(g, g, g));
    }
    if (width > 0) {
        QPen pen(Qt::black);
        pen.setWidthF(width);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(r);
    }
}

bool Renderer::layout(const RunInput& input, ReportData& data, QString* error) {
    auto doc = std::make_shared<Document>();
    doc->definition = input.definition;
    doc->title = input.definition->title;
    if (!data.loadSubreports(error)) return false;
    Layouter layouter(*doc, data, input.formulas, input.printed);
    if (!data.runMain(layouter, error)) return false;
    m_doc = std::move(doc);
    return true;
}

void Renderer::drawPage(int pageIndex, Canvas& canvas) const {
    if (!m_doc || pageIndex < 0 || pageIndex >= m_doc->pageCount()) return;
    const Document& doc = *m_doc;
    const Page& page = doc.pages[size_t(pageIndex)];
    for (quint32 b = page.firstBand; b < page.firstBand + page.bandCount; ++b) {
        const Band& band = doc.bands[b];
        for (const Element& e : band.section->elements) {
            const double x = band.x + e.x, y = band.y + e.y;
            switch (e.kind) {
            case ElementKind::Line:
                canvas.line(x, y, band.x + e.x2, band.y + e.y2, e.lineWidth);
                continue;
            case ElementKind::Box:
                canvas.box(x, y, e.w, e.h, e.lineWidth, e.fill);
                continue;
            case ElementKind::Subreport:
                continue;
            default:
                break;
            }
            const QString text = elementText(doc, band, e, pageIndex);
            if (text.isEmpty()) continue;
            FontFace* face = FontFace::get(e.font);
            const double size = e.font.size;
            const double lh = face->lineHeight(size);
            const QStringList lines = text.split(QLatin1Char('\n'));
            double top = y;
            if (lines.size() == 1) {
                if (e.valign == VAlign::Middle) top = y + (e.h - lh) / 2;
                else if (e.valign == VAlign::Bottom) top = y + e.h - lh;
            }
            for (const QString& line : lines) {
                double w = 0;
                if (e.align != Align::Left || e.font.underline) w = face->width(line, size);
                double lx = x;
                if (e.align == Align::Right) lx = x + e.w - w;
                else if (e.align == Align::Center) lx = x + (e.w - w) / 2;
                const double baseline = top + face->ascent() * size;
                canvas.text(face, e.font, lx, baseline, line);
                if (e.font.underline && !line.isEmpty())
                    canvas.line(lx, baseline + size * 0.12, lx + w, baseline + size * 0.12, std::max(0.4, size / 18));
                top += lh;
            }
        }
    }
}

void Renderer::paintPage(QPainter& painter, int page, double scale) const {
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PainterCanvas canvas(painter);
    drawPage(page, canvas);
    painter.restore();
}

bool Renderer::writePdf(QIODevice* out, QString* error) const {
    if (!m_doc) {
        *error = QStringLiteral("There is no report to write.");
        return false;
    }
    PdfWriter pdf(out, m_doc->title);
    // A canvas over the writer.
    struct PdfCanvas : Canvas {
        PdfWriter& w;
        explicit PdfCanvas(PdfWriter& pw) : w(pw) {}
        void text(FontFace* face, const FontSpec& font, double x, double baseline, QStringView t) override {
            w.text(face, font.size, x, baseline, t, font);
        }
        void line(double x1, double y1, double x2, double y2, double width) override { w.line(x1, y1, x2, y2, width); }
        void box(double x, double y, double wd, double h, double width, double fill) override {
            w.box(x, y, wd, h, width, fill);
        }
    } canvas(pdf);
    for (int p = 0; p < m_doc->pageCount(); ++p) {
        pdf.beginPage(m_doc->page.width, m_doc->page.height);
        drawPage(p, canvas);
        pdf.endPage();
    }
    return pdf.finish(error);
}

bool Renderer::writePdfFile(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    if (!writePdf(&file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void Renderer::setUpPrinter(QPrinter& printer) const {
    if (!m_doc) return;
    const PageSetup& ps = m_doc->page;
    const QSizeF portrait(std::min(ps.width, ps.height), std::max(ps.width, ps.height));
    printer.setPageSize(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyOrientationMatch));
    printer.setPageOrientation(ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    if (!m_doc->title.isEmpty()) printer.setDocName(m_doc->title);
}

bool Renderer::print(QPrinter& printer, QString* error, int fromPage, int toPage) const {
    if (!m_doc || m_doc->pageCount() == 0) {
        *error = QStringLiteral("There is no report to print.");
        return false;
    }
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, m_doc->pageCount()) - 1 : m_doc->pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("The printer %1 cannot be used.").arg(printer.printerName());
        return false;
    }
    const double scale = printer.resolution() / 72.0;
    for (int p = first; p <= last; ++p) {
        if (p > first && !printer.newPage()) {
            painter.end();
            *error = QStringLiteral("The printer %1 stopped at page %2.").arg(printer.printerName()).arg(p + 1);
            return false;
        }
        paintPage(painter, p, scale);
    }
    if (!painter.end()) {
        *error = QStringLiteral("The printer %1 did not take the report.").arg(printer.printerName());
        return false;
    }
    return true;
}

} // namespace report
