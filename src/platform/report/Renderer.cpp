/*
 * Lays out reports and draws their pages on screen, on a printer or into a PDF. After layout() the
 * whole Document stays in memory; after stream() only the input and data are kept, and each pass
 * lays the report out again and hands its pages to a sink. eachPage() hides that difference from
 * print() and writePdf(), whose visitors draw through drawPageOf() onto a Canvas. m_pageCount is
 * -1 until a streamed pass has run to its end, and pageCount() starts a counting pass if it is
 * asked before that.
 */
#include "platform/report/Renderer.h"

#include "platform/db/ClerkText.h"
#include "platform/report/Fonts.h"
#include "platform/report/PdfWriter.h"

#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace report {

PainterCanvas::PainterCanvas(QPainter& p) : m_p(p) {
    // Ink is black whatever the device's palette says.
    m_p.setPen(QPen(Qt::black, 0.5));
    m_p.setBrush(Qt::NoBrush);
}

// Tries the face's plain glyph lookup first and shapes the text only when that fails. Both ways
// place the glyphs from 0, because the painter's origin is moved to the start of the text.
void PainterCanvas::text(FontFace* face, const FontSpec& font, double x, double baseline, QStringView s) {
    if (s.isEmpty()) return;
    const double size = font.size;
    // A condensed figure: the glyphs are drawn narrower about the text's start.
    m_p.save();
    m_p.translate(x, baseline);
    // Scaling comes after the move, so it narrows the glyphs and their spacing but leaves the
    // starting point where it is.
    if (font.stretch != 1) m_p.scale(font.stretch, 1);
    int units = 0;
    if (face->simpleGlyphs(s, &m_glyphs, &units)) {
        QList<quint32> idx;
        QList<QPointF> pos;
        idx.reserve(qsizetype(m_glyphs.size()));
        pos.reserve(qsizetype(m_glyphs.size()));
        // Advances come in font units. At size 12 with 1000 units to the em, an advance of 500
        // moves the pen 6 points.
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
        m_p.drawGlyphRun(QPointF(0, 0), run);
        m_p.restore();
        return;
    }
    // Shaping may split a text into runs with different faces, so each run sets its own raw font.
    // The x positions are for size 1 and are multiplied up here.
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
        m_p.drawGlyphRun(QPointF(0, 0), run);
    }
    m_p.restore();
}

void PainterCanvas::line(double x1, double y1, double x2, double y2, double width) {
    QPen pen(Qt::black);
    pen.setWidthF(width);
    m_p.setPen(pen);
    m_p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// A negative fill means no fill. Otherwise 0 is black and 1 is white, with values outside clamped:
// 0.5 gives grey 127 and 1.2 gives 255.
void PainterCanvas::box(double x, double y, double w, double h, double width, double fill) {
    const QRectF r(x, y, w, h);
    if (fill >= 0) {
        const int g = int(std::clamp(fill, 0.0, 1.0) * 255);
        m_p.fillRect(r, QColor(g, g, g));
    }
    // A Qt pen of width 0 still draws a one-pixel line, so a box without a border has to skip the
    // outline altogether.
    if (width > 0) {
        QPen pen(Qt::black);
        pen.setWidthF(width);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(r);
    }
}

// What a streamed run needs to be laid out again: its own copy of the input and a share in the
// data. It exists from stream() until release() or a later layout().
struct Renderer::Source {
    RunInput input;
    std::shared_ptr<ReportData> data;
};

namespace {

// Stops a streamed pass early (an output failed, or the pages asked for are drawn).
struct StopPass {};

class VisitSink : public PageSink {
public:
    using Visit = std::function<bool(const Document&, const Page&, int, int)>;
    VisitSink(const Visit& visit, int total) : m_visit(visit), m_total(total) {}
    void page(const Document& doc, const Page& page, int index) override {
        // page() returns nothing, so an exception is the way out of the layouter and the running
        // query. eachPage catches it and counts it as success.
        if (!m_visit(doc, page, index, m_total)) throw StopPass();
    }

private:
    // Refers to the caller's function, so the sink must not outlive the eachPage call that made
    // it.
    const Visit& m_visit;
    int m_total;
};

class DropSink : public PageSink {
public:
    void page(const Document&, const Page&, int) override {}
};

// Gives a document with definition, title and page setup but no pages. Each streamed pass starts
// from a fresh one, and stream() keeps one so that title and page size can be read before anything
// is laid out.
std::shared_ptr<Document> emptyDocument(const RunInput& input) {
    auto doc = std::make_shared<Document>();
    doc->definition = input.definition;
    doc->title = input.definition->title;
    doc->page = input.definition->page;
    return doc;
}

} // namespace

// Works on a new document and swaps it in only at the end, so a failed run leaves the earlier
// report, its row count and its source as they were.
bool Renderer::layout(const RunInput& input, ReportData& data, QString* error) {
    auto doc = emptyDocument(input);
    if (!data.loadSubreports(error)) return false;
    Layouter layouter(*doc, data, input.formulas, input.printed);
    if (!data.runMain(layouter, error)) return false;
    m_rows = data.rowsRead();
    m_doc = std::move(doc);
    m_source.reset();
    m_pageCount = -1;
    return true;
}

// Loads the subreports but does not run the main query; that happens in each later pass. The input
// is copied because those passes run after this call has returned.
bool Renderer::stream(const RunInput& input, std::shared_ptr<ReportData> data, QString* error) {
    if (!data->loadSubreports(error)) return false;
    m_doc = emptyDocument(input);
    m_source = std::make_shared<Source>(Source{input, std::move(data)});
    m_pageCount = -1;
    return true;
}

// Lets go of the data of a streamed run. The pages are counted first if they have not been,
// because nothing can count them once the source is gone.
void Renderer::release() const {
    if (!m_source) return;
    if (m_pageCount < 0) {
        QString ignored;
        count(&ignored);
    }
    m_source.reset();
}

// The first call on a streamed run may cost a full pass over the data. A failed count gives 0 and
// leaves m_pageCount at -1, so the next call tries again.
int Renderer::pageCount() const {
    if (m_pageCount >= 0) return m_pageCount;
    if (m_source) {
        QString ignored;
        return count(&ignored) ? m_pageCount : 0;
    }
    return m_doc ? m_doc->pageCount() : 0;
}

// Lays out the whole report into a sink that drops the pages, just to learn how many there are.
// The last argument, true, marks the counting pass for both the layouter and runMain; run() leaves
// it out.
bool Renderer::count(QString* error) const {
    if (!m_source) {
        *error = QStringLiteral("There is no report to lay out.");
        return false;
    }
    const RunInput& in = m_source->input;
    Document doc = *emptyDocument(in);
    DropSink sink;
    Layouter layouter(doc, *m_source->data, in.formulas, in.printed, &sink, true);
    if (!m_source->data->runMain(layouter, error, true)) return false;
    m_pageCount = layouter.pagesLaidOut();
    return true;
}

// One drawing pass: pages go to the sink as they are finished. The row count and *pages are set
// only when the pass reaches its end, not when the sink stops it.
bool Renderer::run(PageSink* sink, int* pages, QString* error) const {
    const RunInput& in = m_source->input;
    Document doc = *emptyDocument(in);
    Layouter layouter(doc, *m_source->data, in.formulas, in.printed, sink);
    if (!m_source->data->runMain(layouter, error)) return false;
    m_rows = m_source->data->rowsRead();
    *pages = layouter.pagesLaidOut();
    return true;
}

// Calls visit for each page in order until it returns false. Stopping that way still returns true,
// so a visitor that stops because of its own failure must record it for its caller. The total
// passed to visit can be -1 in a streamed run that has not been counted.
bool Renderer::eachPage(const std::function<bool(const Document&, const Page&, int, int)>& visit,
                        QString* error, bool countFirst) const {
    if (!m_source) {
        if (!m_doc) {
            *error = QStringLiteral("There is no report to draw.");
            return false;
        }
        // A laid-out document has all its pages, so the total is known and countFirst plays no
        // part.
        const int total = m_doc->pageCount();
        for (int p = 0; p < total; ++p)
            if (!visit(*m_doc, m_doc->pages[size_t(p)], p, total)) return true;
        return true;
    }
    // Both passes read one snapshot of the data files, so the count holds for the pages drawn.
    ReportData& data = *m_source->data;
    m_dataFailed = false;
    // endRead below pairs with this call. A visitor's StopPass is caught before it, so stopping
    // early also ends the read.
    if (!data.beginRead(error)) {
        m_dataFailed = true;
        return false;
    }
    bool ok = true;
    // Counted again in this snapshot even when known: the data may have changed since.
    if (countFirst && needsPageCount(*m_source->input.definition)) ok = count(error);
    if (ok) {
        VisitSink sink(visit, m_pageCount);
        try {
            int pages = 0;
            ok = run(&sink, &pages, error);
            // After an early stop the pages seen are only part of the report, so m_pageCount keeps
            // the value it had.
            if (ok) m_pageCount = pages;
        } catch (const StopPass&) {
        }
    }
    data.endRead();
    m_dataFailed = !ok;
    return ok;
}

namespace {

// A page-number element that prints the page count, drawn once the count is known.
struct LateText {
    const Element* element;
    double x, y;
};
// writePdf uses the raw bytes of these records as a hash key. Padding between the members would
// hold arbitrary values and make equal sets look different.
static_assert(sizeof(LateText) == sizeof(const Element*) + 2 * sizeof(double),
              "a page's late texts are told apart by their bytes");

// A figure is never cut (a wrong number is worse than a small one): a line
// wider than its element is drawn in a smaller size, down to a readable one,
// and condensed below that, so that it fits its element whole and stays
// clear of its neighbours. Texts are cut to fit when laid out, unless their
// element asks to shrink to fit (names that must print whole).
constexpr double kSmallestFitSize = 6;

// The font at which a line `width` points wide at `font` fits `room` points.
FontSpec fittedFont(const FontSpec& font, double width, double room) {
    FontSpec fit = font;
    // The hundredth of a point of slack keeps rounding from shrinking a text that fits. A width of
    // 0, which drawText passes for a line it did not measure, also leaves the font alone.
    if (width <= room + 0.01 || room <= 0) return fit;
    const double scale = room / width;
    // A font already below 6 points is not enlarged by the limit: it keeps its size and is only
    // condensed.
    const double floor = std::min(font.size, kSmallestFitSize);
    fit.size = std::max(floor, font.size * scale);
    // Condensed in whole hundredths, rounded down: the width never grows past the room.
    if (fit.size * width / font.size > room + 0.01)
        fit.stretch = std::floor(room / (fit.size * width / font.size) * 100) / 100;
    return fit;
}

// Draws a text line by line inside its element, fitting and aligning each line by itself. Vertical
// alignment applies to single-line texts; several lines start at the top.
void drawText(const Element& e, double x, double y, QStringView text, Canvas& canvas) {
    if (text.isEmpty()) return;
    FontFace* face = e.face;
    const double size = e.font.size;
    const double lh = face->lineHeight(size);
    const bool multiLine = text.contains(QLatin1Char('\n'));
    double top = y;
    if (!multiLine) {
        if (e.valign == VAlign::Middle)
            top = y + (e.h - lh) / 2;
        else if (e.valign == VAlign::Bottom)
            top = y + e.h - lh;
    }
    // The loop also runs when from equals the length, so a text ending in a line break gets a last
    // empty line. Without breaks, end is the length and the loop runs once.
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = multiLine ? text.indexOf(QLatin1Char('\n'), from) : -1;
        if (end < 0) end = text.size();
        const QStringView line = text.mid(from, end - from);
        from = end + 1;
        // The canvas lends its buffer so that no vector is allocated for each line. Its glyphs are
        // good only until the next line is looked up.
        std::vector<quint16>& glyphs = canvas.glyphScratch;
        int units = 0;
        const bool simple = face->simpleGlyphs(line, &glyphs, &units);
        // Shaping costs: a shaped left-aligned line (cut to fit when laid out) is not measured.
        const bool measure = simple || e.align != Align::Left || e.font.underline || e.shrinkToFit;
        // The width at the element's own size: 4000 units at size 10 with 1000 to the em make 40
        // points.
        const double natural = !measure ? 0
                               : simple ? double(units) * size / face->unitsPerEm()
                                        : face->width(line, size);
        const FontSpec font = fittedFont(e.font, natural, e.w);
        // The width really drawn, after shrinking and condensing. Right and centre alignment and
        // the underline rest on it, not on the natural width.
        const double w = natural * font.size / size * font.stretch;
        double lx = x;
        if (e.align == Align::Right)
            lx = x + e.w - w;
        else if (e.align == Align::Center)
            lx = x + (e.w - w) / 2;
        // A smaller figure keeps the baseline of its line.
        const double baseline = top + face->ascent() * size;
        if (simple)
            canvas.simpleText(face, font, lx, baseline, line, glyphs);
        else
            canvas.text(face, font, lx, baseline, line);
        // The offset and thickness follow the element's own size, not the fitted one: at size 18
        // the line is 1 point thick, and below 7.2 points it stays at 0.4.
        if (e.font.underline && !line.isEmpty())
            canvas.line(lx, baseline + size * 0.12, lx + w, baseline + size * 0.12, std::max(0.4, size / 18));
        top += lh;
    }
}

// Draws a page; with `late`, page numbers that print the page count are left to it.
void drawPageOf(const Document& doc, const Page& page, int pageIndex, int pageCount, Canvas& canvas,
                std::vector<LateText>* late) {
    for (quint32 b = page.firstBand; b < page.firstBand + page.bandCount; ++b) {
        const Band& band = doc.bands[b];
        for (const Element& e : band.section->elements) {
            // Elements are placed relative to their band, and so is the far end of a line below.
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
            case ElementKind::PageNumber:
                // Kept with its place on the page for writePdf to draw later. A page number
                // without the placeholder needs only its own index and is drawn now.
                if (late && e.text.contains(QLatin1String("{pages}"))) {
                    late->push_back({&e, x, y});
                    continue;
                }
                break;
            default:
                break;
            }
            // Field and total texts are read in place; others are made per page.
            if (e.kind == ElementKind::Field || e.kind == ElementKind::Total) {
                // A band's texts lie together in doc.texts from firstText on, and the slot is the
                // element's place among them. An element with a negative slot prints nothing.
                if (e.slot >= 0) drawText(e, x, y, doc.texts.at(band.firstText + quint32(e.slot)), canvas);
            } else if (e.staticIndex >= 0 && size_t(e.staticIndex) < doc.statics.size()) {
                drawText(e, x, y, doc.statics[size_t(e.staticIndex)], canvas);
            } else {
                drawText(e, x, y, elementText(doc, band, e, pageIndex, pageCount), canvas);
            }
        }
    }
}

// True when every text of a page takes the fast glyph path: such a page can
// be drawn away from the thread that shapes texts.
bool drawsWithoutShaper(const Document& doc, const Page& page) {
    auto simple = [](const FontFace* face, QStringView text) {
        // Tested line by line because drawText splits at the same breaks, so the break itself is
        // never looked up as a glyph.
        for (QStringView line : text.tokenize(QLatin1Char('\n')))
            if (!face->isSimple(line)) return false;
        return true;
    };
    for (quint32 b = page.firstBand; b < page.firstBand + page.bandCount; ++b) {
        const Band& band = doc.bands[b];
        for (const Element& e : band.section->elements) {
            switch (e.kind) {
            case ElementKind::Line:
            case ElementKind::Box:
            case ElementKind::Subreport:
                continue;
            case ElementKind::PageNumber:
                // The numbers are not filled in yet, so the digits are tested along with the
                // element's own text.
                if (!simple(e.face, e.text) || !simple(e.face, u"0123456789")) return false;
                continue;
            case ElementKind::Field:
            case ElementKind::Total:
                if (e.slot >= 0 && !simple(e.face, doc.texts.at(band.firstText + quint32(e.slot))))
                    return false;
                continue;
            default:
                if (e.staticIndex >= 0 && size_t(e.staticIndex) < doc.statics.size() &&
                    !simple(e.face, doc.statics[size_t(e.staticIndex)]))
                    return false;
                continue;
            }
        }
    }
    return true;
}

// Draws streamed pages on a thread of its own while the next pages are laid
// out. Each page is a copy of what the layouter hands over (its bands and
// texts); the drawing function is called on that thread only, in page order.
class PageDrawer {
public:
    using Draw = std::function<void(const Document&, const Page&, int, int)>;
    explicit PageDrawer(Draw draw) : m_draw(std::move(draw)), m_thread([this] { work(); }) {}
    // The thread stops after the page in hand and leaves queued pages undrawn, so a caller that
    // wants them all must call wait() first.
    ~PageDrawer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void push(const Document& doc, const Page& page, int index, int total) {
        auto job = std::make_unique<Job>();
        job->doc.page = doc.page;
        // Only this page's bands are copied, so the page starts at band 0 of the copy. The texts
        // are copied whole because firstText in each band counts from their beginning.
        job->doc.bands.assign(doc.bands.begin() + page.firstBand,
                              doc.bands.begin() + page.firstBand + page.bandCount);
        job->doc.texts = doc.texts;
        job->doc.statics = doc.statics;
        job->page = Page{0, page.bandCount};
        job->index = index;
        job->total = total;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Holds the layout back while eight pages wait, which bounds the memory used when drawing
        // is slower. After a failure the thread still empties the queue, so this wait ends.
        m_changed.wait(lock, [this] { return m_jobs.size() < kMaxQueued; });
        m_jobs.push_back(std::move(job));
        m_changed.notify_all();
    }
    // Returns once every page pushed is drawn; false with a message when drawing one failed.
    bool wait(QString* error) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
        if (m_failure.isEmpty()) return true;
        *error = QStringLiteral("The report could not be made: %1").arg(m_failure);
        return false;
    }

private:
    struct Job {
        Document doc;
        Page page;
        int index = 0, total = 0;
    };
    static constexpr size_t kMaxQueued = 8;

    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop) return;
            std::unique_ptr<Job> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set under the same lock that removed the job; otherwise wait() could find the queue
            // empty while its last page is still being drawn.
            m_busy = true;
            m_changed.notify_all();
            lock.unlock();
            QString failure;
            try {
                // Read without the lock, which is fine because this thread is the only one that
                // writes m_failure.
                if (m_failure.isEmpty()) m_draw(job->doc, job->page, job->index, job->total);
            } catch (const std::exception& e) {
                failure = db::ClerkText(e, db::Undone::Report);
            }
            // Frees the copied page before the lock is taken again, so the other thread does not
            // wait for it.
            job.reset();
            lock.lock();
            if (!failure.isEmpty() && m_failure.isEmpty()) m_failure = failure;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    Draw m_draw;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Job>> m_jobs;
    bool m_busy = false, m_stop = false;
    QString m_failure;    // the first drawing fault; later pages are dropped
    std::thread m_thread; // last: starts once the rest is ready
};

} // namespace

// Without a list for late texts, page numbers are drawn at once, so pageCount must be the real
// total if the page prints it.
void drawDocumentPage(const Document& doc, const Page& page, int pageIndex, int pageCount, Canvas& canvas) {
    drawPageOf(doc, page, pageIndex, pageCount, canvas, nullptr);
}

// Draws from the document kept by layout(). An index out of range draws nothing, and so does a
// streamed run, whose kept document has no pages.
void Renderer::drawPage(int pageIndex, Canvas& canvas) const {
    if (!m_doc || pageIndex < 0 || pageIndex >= m_doc->pageCount()) return;
    drawDocumentPage(*m_doc, m_doc->pages[size_t(pageIndex)], pageIndex, m_doc->pageCount(), canvas);
}

// The scale is in pixels per point. Saving the painter also shields the caller from the pen and
// brush that PainterCanvas sets.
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
        void simpleText(FontFace* face, const FontSpec& font, double x, double baseline, QStringView t,
                        const std::vector<quint16>& glyphs) override {
            w.simpleText(face, font.size, x, baseline, t, glyphs, font.stretch);
        }
        void line(double x1, double y1, double x2, double y2, double width) override {
            w.line(x1, y1, x2, y2, width);
        }
        void box(double x, double y, double wd, double h, double width, double fill) override {
            w.box(x, y, wd, h, width, fill);
        }
    } canvas(pdf);
    // A streamed run whose pages print the page count is laid out once: the
    // page numbers go into a small stream of each page written at the end.
    const bool deferCount = m_source && needsPageCount(*m_source->input.definition);
    // Pages mostly repeat one set of such texts: a page keeps only the
    // number of its set, so a long run holds a few bytes per page.
    struct LatePage {
        int index, object, set;
    };
    std::vector<LatePage> late;
    std::vector<std::vector<LateText>> lateSets;
    QHash<QByteArray, int> lateSetAt;
    std::vector<LateText> texts;
    // Runs on the drawer's thread or on this one, but never on both together: push() hands over a
    // page only when this thread is not drawing, and wait() comes before drawing here. That is why
    // it can share the writer, texts and the late lists without a lock.
    auto draw = [&](const Document& doc, const Page& page, int index, int total) {
        pdf.beginPage(doc.page.width, doc.page.height);
        texts.clear();
        drawPageOf(doc, page, index, total, canvas, deferCount ? &texts : nullptr);
        // Reserves the object for the late page numbers while the page is open, so the page can
        // refer to it before it is written. 0 means the page has none.
        const int object = texts.empty() ? 0 : pdf.reserveObject();
        pdf.endPage(object);
        if (!object) return;
        const QByteArray key(reinterpret_cast<const char*>(texts.data()),
                             qsizetype(texts.size() * sizeof(LateText)));
        auto at = lateSetAt.constFind(key);
        // In a run of 1000 pages with the same footer, the first page stores the set and the other
        // 999 find it, so lateSets keeps one entry.
        if (at == lateSetAt.constEnd()) {
            at = lateSetAt.insert(key, int(lateSets.size()));
            lateSets.push_back(texts);
        }
        late.push_back({index, object, *at});
    };
    // Streamed pages are drawn on a second thread, except pages with texts
    // that need the shaper: those wait for it and are drawn here.
    std::unique_ptr<PageDrawer> drawer;
    if (m_source) drawer = std::make_unique<PageDrawer>(draw);
    QString drawFailure;
    const bool laidOut = eachPage(
        [&](const Document& doc, const Page& page, int index, int total) {
            if (drawer && drawsWithoutShaper(doc, page)) {
                drawer->push(doc, page, index, total);
            } else {
                // Waiting for the drawer keeps the pages in order and the shaper on one thread. If
                // an earlier page failed, returning false ends the pass and leaves the reason in
                // drawFailure.
                if (drawer && !drawer->wait(&drawFailure)) return false;
                draw(doc, page, index, total);
            }
            return true;
        },
        error, !deferCount);
    // Needed even when the layout failed: the queued pages use the writer and the lists above. The
    // reset then joins the thread before those lists are read.
    const bool drawn = !drawer || drawer->wait(&drawFailure);
    drawer.reset();
    if (!laidOut) return false;
    // A visitor that stops makes eachPage return true, so a drawing failure has to be looked for
    // separately.
    if (!drawn || !drawFailure.isEmpty()) {
        *error = drawFailure;
        return false;
    }
    // The full pass has set m_pageCount by now, so each page gets its own number and the real
    // total.
    for (const LatePage& p : late) {
        pdf.beginLate(m_doc->page.width, m_doc->page.height);
        for (const LateText& t : lateSets[size_t(p.set)])
            drawText(*t.element, t.x, t.y, pageNumberText(*t.element, p.index, m_pageCount), canvas);
        pdf.writeLate(p.object);
    }
    return pdf.finish(error);
}

bool Renderer::writePdfFile(const QString& path, QString* error) const {
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed export
    // leaves an existing file untouched.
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
    // The size is given upright and the orientation separately. A landscape page of 792 by 612
    // points is set as 612 by 792 and turned; passing it as it is would turn it twice.
    const QSizeF portrait(std::min(ps.width, ps.height), std::max(ps.width, ps.height));
    printer.setPageSize(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyOrientationMatch));
    printer.setPageOrientation(ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // With full page and no margins the painter's origin is the corner of the paper, the same
    // origin that the layout uses.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    if (!m_doc->title.isEmpty()) printer.setDocName(m_doc->title);
}

bool Renderer::print(QPrinter& printer, QString* error, int fromPage, int toPage) const {
    // Turns the 1-based range into indexes, with 0 or less meaning no limit: 3 to 5 becomes 2 to
    // 4. A reversed range such as 5 to 3 draws nothing and ends with "There is no report to
    // print."
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? toPage - 1 : std::numeric_limits<int>::max();
    QPainter painter;
    bool begun = false;
    QString failure;
    const double scale = printer.resolution() / 72.0;
    const bool laidOut = eachPage(
        [&](const Document& doc, const Page& page, int index, int total) {
            if (index < first) return true;
            if (index > last) return false;
            // The painter starts with the first page in range, so a report or range without pages
            // starts no print job. That page is already open, and newPage is called only for those
            // after it.
            if (!begun) {
                if (!painter.begin(&printer)) {
                    failure = QStringLiteral("The printer %1 cannot be used.").arg(printer.printerName());
                    return false;
                }
                begun = true;
            } else if (!printer.newPage()) {
                failure = QStringLiteral("The printer %1 stopped at page %2.")
                              .arg(printer.printerName())
                              .arg(index + 1);
                return false;
            }
            painter.save();
            // Layout is in points and the printer in dots: at 600 dpi one point is 8.33 dots. The
            // scale is set for each page between save and restore, so it does not build up.
            painter.scale(scale, scale);
            painter.setRenderHint(QPainter::Antialiasing, true);
            PainterCanvas canvas(painter);
            drawDocumentPage(doc, page, index, total, canvas);
            painter.restore();
            // Stops right after the last page wanted, which spares a streamed run the layout of
            // the rest.
            return index < last;
        },
        error);
    // A printer failure stops the visitor and so looks like success to eachPage; the text in
    // failure tells it apart. When the layout failed instead, *error already holds the reason.
    if (!failure.isEmpty() || !laidOut) {
        if (begun) painter.end();
        if (!failure.isEmpty()) *error = failure;
        return false;
    }
    if (!begun) {
        *error = QStringLiteral("There is no report to print.");
        return false;
    }
    if (!painter.end()) {
        *error = QStringLiteral("The printer %1 did not take the report.").arg(printer.printerName());
        return false;
    }
    return true;
}

} // namespace report
