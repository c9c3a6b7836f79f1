/*
 * Turns report rows into pages of placed bands. A band is first built with its texts in m_staging,
 * so its height is known before it has a place; it then moves into the document at the cursor,
 * after a page break if it does not fit. The first row, or finish() when there is none, opens page
 * one, and finish() closes the last. Subreports run through SubreportFlow on the same Layouter, so
 * they share its cursor, staging and page breaks. Texts that do not depend on rows are worked out
 * once in the constructor, and page numbers are filled in when elementText() is asked.
 */
#include "platform/db/Currency.h"
#include "platform/report/Document.h"
#include "platform/report/Fonts.h"

#include <QRegularExpression>

#include <algorithm>

namespace report {

namespace {

// Goes by the stored type, so the text "12" is no number here; fieldText() tests such texts with
// decimal::isNumber().
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Makes control characters into spaces, so a tab between two words prints as one space. With
// keepBreaks a line feed stays, because wrap() splits on it.
QString flatten(QString s, bool keepBreaks) {
    // Most texts hold no control character: leave them unshared-copied.
    bool clean = true;
    // std::as_const keeps this loop from detaching the shared string; the writing loop below does
    // detach it.
    for (QChar c : std::as_const(s))
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            clean = false;
            break;
        }
    if (clean) return s;
    for (QChar& c : s) {
        if (c == QLatin1Char('\n') && keepBreaks) continue;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
    }
    if (keepBreaks) s.remove(QLatin1Char('\r'));
    return s;
}

// The longest start of a text that fits the width.
QString fitWidth(const QString& s, const Element& e) {
    const FontFace* face = e.face;
    if (face->width(s, e.font.size) <= e.w + 0.01) return s;
    // Binary search: the first lo characters are known to fit, and no start longer than hi does.
    // The result is empty when not even one character fits.
    int lo = 0, hi = int(s.size());
    while (lo < hi) {
        // Rounding up makes mid greater than lo. With lo 4 and hi 5, rounding down would give 4
        // again and the loop would not end.
        const int mid = (lo + hi + 1) / 2;
        if (face->width(QStringView(s).left(mid), e.font.size) <= e.w + 0.01)
            lo = mid;
        else
            hi = mid - 1;
    }
    return s.left(lo);
}

// Word wrap to the element's width; hard line breaks are kept.
QString wrap(const QString& s, const Element& e) {
    const FontFace* face = e.face;
    const double size = e.font.size;
    // Most texts are one line that fits. Widths on the fast path are sums of
    // advances, so every start of such a text fits too and it comes out whole
    // (a leading space is dropped below, so that text takes the long way).
    int units = 0;
    if (!s.startsWith(QLatin1Char(' ')) && !s.contains(QLatin1Char('\n')) &&
        face->simpleGlyphs(s, nullptr, &units) && double(units) * size / face->unitsPerEm() <= e.w + 0.01)
        return s;
    QStringList out;
    for (const QString& para : s.split(QLatin1Char('\n'))) {
        QString line;
        const QStringList words = para.split(QLatin1Char(' '));
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // An empty line takes the next word whatever its width; the loop below then cuts a
            // word that is too wide.
            if (face->width(candidate, size) <= e.w + 0.01 || line.isEmpty()) {
                line = candidate;
            } else {
                out << line;
                line = word;
            }
            // A single word wider than the element is cut into pieces.
            while (face->width(line, size) > e.w + 0.01 && line.size() > 1) {
                const QString head = fitWidth(line, e);
                // At least one character is taken, or an element narrower than a single character
                // would loop forever. If ten characters fit, a word of 25 gives pieces of 10 and
                // 10, and the last 5 stay in line, where the next word may join them.
                const int cut = std::max<int>(1, int(head.size()));
                out << line.left(cut);
                line = line.mid(cut);
            }
        }
        // Runs for an empty paragraph too, so blank lines survive and build() can count lines as
        // breaks plus one.
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

// A formula that is not set arrives as an invalid QVariant and becomes an empty text.
QString formulaText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::Double) return formatValue(v, QString());
    return v.toString();
}

} // namespace

// Prints the rows of one subreport as blocks of the parent Layouter, shifted right by m_x. It
// keeps references to the Layouter and the body, so both must outlive it.
class SubreportFlow : public RowSink {
public:
    SubreportFlow(Layouter& l, const Body& body, double x) : m_l(l), m_body(body), m_x(x) {}

    void rowWithHeaders(int firstHeader, const Row& row) override {
        // The report header waits for the first row, so a subreport without rows prints nothing
        // unless printWhenEmpty is set; finish() then places the header itself.
        if (!m_started) {
            m_started = true;
            m_l.place(m_body.reportHeader, m_body, &row, nullptr, m_x);
        }
        std::vector<Layouter::Pending> block;
        for (size_t g = size_t(firstHeader); g < m_body.groups.size(); ++g)
            if (m_body.groups[g].header.present)
                block.push_back(m_l.build(m_body.groups[g].header, m_body, &row, nullptr, m_x));
        if (m_body.detail.present) block.push_back(m_l.build(m_body.detail, m_body, &row, nullptr, m_x));
        m_l.placeBlock(block);
    }
    void groupFooter(int level, const Row& lastRow, const std::vector<Accumulator>& totals) override {
        m_l.place(m_body.groups[size_t(level)].footer, m_body, &lastRow, &totals, m_x);
    }
    void finish(const Row* lastRow, const std::vector<Accumulator>& totals) override {
        if (!m_started && m_body.printWhenEmpty) {
            m_started = true;
            if (!lastRow) lastRow = &m_l.m_emptyRow;
            m_l.place(m_body.reportHeader, m_body, lastRow, nullptr, m_x);
        }
        // The footer follows only a header that was placed, so the two print together or not at
        // all.
        if (m_started) m_l.place(m_body.reportFooter, m_body, lastRow, &totals, m_x);
    }

private:
    Layouter& m_l;
    const Body& m_body;
    double m_x;
    bool m_started = false;
};

// Only PageNumber elements are searched, because elsewhere "{pages}" is printed as it stands.
// Subreport bodies are searched as well as the main one.
bool needsPageCount(const Definition& def) {
    auto inSection = [](const Section& s) {
        for (const Element& e : s.elements)
            if (e.kind == ElementKind::PageNumber && e.text.contains(QLatin1String("{pages}"))) return true;
        return false;
    };
    auto inBody = [&](const Body& b) {
        if (inSection(b.reportHeader) || inSection(b.pageHeader) || inSection(b.detail) ||
            inSection(b.pageFooter) || inSection(b.reportFooter))
            return true;
        for (const Group& g : b.groups)
            if (inSection(g.header) || inSection(g.footer)) return true;
        return false;
    };
    if (inBody(def)) return true;
    for (const auto& sub : def.subreports)
        if (inBody(*sub)) return true;
    return false;
}

// doc.definition must be set beforehand, as the initialisers dereference it.
Layouter::Layouter(Document& doc, const ReportData& data, const QHash<QString, QVariant>& formulas,
                   const QDateTime& printed, PageSink* sink, bool countOnly)
    : m_doc(doc), m_def(*doc.definition), m_data(data), m_sink(sink), m_countOnly(countOnly) {
    m_doc.page = m_def.page;
    m_pageTotals = makeAccumulators(m_def.pageTotals);
    static const QRegularExpression ref(QStringLiteral("\\{@([A-Za-z_][A-Za-z0-9_]*)\\}"));
    m_doc.statics.resize(size_t(m_def.staticCount));
    for (const Element* e : m_def.statics) {
        QString text;
        switch (e->kind) {
        case ElementKind::Text: {
            text = e->text;
            // Formula values are data: substituted once, never read again as a pattern.
            QString out;
            qsizetype last = 0;
            bool allBlank = true;
            for (auto it = ref.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                // Names are looked up in lower case, so the keys of formulas must be lower case:
                // {@From} finds "from". An unknown name gives a blank.
                const QString value = formulaText(formulas.value(m.captured(1).toLower()));
                if (!value.trimmed().isEmpty()) allBlank = false;
                out += QStringView(text).mid(last, m.capturedStart() - last);
                out += value;
                last = m.capturedEnd();
            }
            out += QStringView(text).mid(last);
            // One value that is not blank is enough to keep the whole text, including its fixed
            // words.
            text = e->hideWhenBlank && allBlank ? QString() : out;
            break;
        }
        case ElementKind::Formula:
            text = e->fmt(formulas.value(e->name.toLower()));
            break;
        case ElementKind::PrintDate:
            text = printed.toString(e->format);
            break;
        default:
            break;
        }
        text = flatten(text, e->canGrow);
        // A growing element is wrapped and a shrinking one stays whole, to be drawn smaller; any
        // other is cut to its width.
        m_doc.statics[size_t(e->staticIndex)] = e->canGrow       ? wrap(text, *e)
                                                : e->shrinkToFit ? text
                                                                 : fitWidth(text, *e);
    }
}

QString Layouter::fieldText(const Element& e, const QVariant& v) const {
    QString s = flatten(e.fmt(v), e.canGrow);
    if (e.canGrow) return wrap(s, e);
    // A figure, or a text that reads as one (a quantity as typed), is never
    // cut short: it is drawn smaller to fit instead; so is a text that asks to.
    if (isNumber(v) || e.shrinkToFit) return s;
    QString cut = fitWidth(s, e);
    return cut.size() < s.size() && decimal::isNumber(s) ? s : cut;
}

// Measures a section and stages its texts without moving the cursor or touching the document. The
// Pending keeps the row and totals as pointers, so both must live until the band is committed.
Layouter::Pending Layouter::build(const Section& s, const Body& body, const Row* row,
                                  const std::vector<Accumulator>* totals, double x) {
    Pending p{&s, row, totals, &body, x, Band{}};
    p.band.section = &s;
    // x counts from the left margin: with a margin of 36 and a subreport element at 20, the
    // subreport's bands start at 56.
    p.band.x = float(m_def.page.left + x);
    p.band.firstText = m_staging.size();
    double height = s.height;
    for (const Element& e : s.elements) {
        if (e.slot < 0) continue;
        QString t;
        if (e.kind == ElementKind::Field) {
            // A count needs only the texts that make a band taller.
            if (row && size_t(e.column) < row->size() && (e.canGrow || !m_countOnly))
                t = fieldText(e, (*row)[size_t(e.column)]);
            if (e.canGrow && !t.isEmpty()) {
                const double lines = double(t.count(QLatin1Char('\n')) + 1);
                const double below = std::max(0.0, s.height - (e.y + e.h));
                // The space below the element is kept when it grows. In a section 20 high, with
                // the element at y 2 and 12 high, 6 remain below; three lines of 14 give 2 + 42 +
                // 6 = 50.
                height = std::max(height, e.y + lines * e.face->lineHeight(e.font.size) + below);
            }
        } else if (e.kind == ElementKind::Total && totals && size_t(e.accumulator) < totals->size() &&
                   !m_countOnly) {
            const Accumulator& a = (*totals)[size_t(e.accumulator)];
            t = e.fn == TotalFn::Sum ? e.fmt.scaled(a.sum) : e.fmt.integer(a.count);
        }
        // Appended even when empty, because a text is found by its position: slot n lies at
        // firstText + n. Elements with a slot must therefore stand in slot order within the
        // section.
        m_staging.append(t);
    }
    p.band.height = float(height);
    return p;
}

// Moves a built band, with its texts, onto the current page.
void Layouter::store(Pending& p) {
    // firstText counts within m_staging until here and within the document's texts from here on.
    // Staging is separate because a page break may clear the document's texts while built bands
    // still wait.
    const quint32 from = p.band.firstText;
    p.band.firstText = m_doc.texts.size();
    for (int i = 0; i < p.section->slotCount; ++i)
        m_doc.texts.append(m_staging.at(from + quint32(i)));
    m_doc.bands.push_back(p.band);
}

void Layouter::commit(Pending& p) {
    p.band.y = float(m_cursor);
    store(p);
    // The cursor moves past the band before its subreports run, so their rows start below it.
    m_cursor += p.band.height;
    if (!p.section->hasSubreport) return;
    for (const Element& e : p.section->elements)
        if (e.kind == ElementKind::Subreport) runSubreport(e, p.row, p.x + e.x);
}

void Layouter::placeBlock(std::vector<Pending>& block) {
    // The block's texts are the last staged; once stored they are not needed there.
    const quint32 staged = block.empty() ? m_staging.size() : block.front().band.firstText;
    ++m_blockDepth;
    double total = 0;
    for (const Pending& p : block)
        total += p.band.height;
    // Group headers keep with their first detail line.
    if (!block.empty() && !fits(total) && !atBodyTop()) newPage();
    for (Pending& p : block) {
        if (p.section->newPageBefore && !atBodyTop()) newPage();
        // Tested again for each band, since the block may be taller than a page, or a subreport of
        // an earlier band may have used up the space.
        if (!fits(p.band.height) && !atBodyTop()) newPage();
        commit(p);
        // A header counts as open once it is placed, so a later break in the same block can repeat
        // it. Comparing addresses leaves out headers of subreports.
        for (size_t g = 0; g < m_def.groups.size(); ++g)
            if (p.section == &m_def.groups[g].header) m_openGroups = int(g) + 1;
    }
    // A block placed from within another (a subreport's rows in a band) lets go of its
    // own texts, so that a long subreport does not keep every text it printed.
    if (--m_blockDepth == 0)
        m_staging.clear();
    else
        m_staging.truncate(staged);
}

void Layouter::place(const Section& s, const Body& body, const Row* row,
                     const std::vector<Accumulator>* totals, double x) {
    if (!s.present) return;
    std::vector<Pending> block{build(s, body, row, totals, x)};
    placeBlock(block);
}

void Layouter::ensureStarted(const Row* row) {
    if (m_started) return;
    m_started = true;
    // Set before newPage(), whose headers take their fields from this row.
    m_currentRow = row ? row : &m_emptyRow;
    newPage();
}

void Layouter::newPage() {
    const bool first = m_pageIndex == 0;
    // The old page is finished before the index goes up, since finishPage() reports m_pageIndex -
    // 1 as the zero-based page number.
    if (!first) finishPage();
    ++m_pageIndex;
    Page page;
    page.firstBand = quint32(m_doc.bands.size());
    m_doc.pages.push_back(page);
    for (Accumulator& a : m_pageTotals)
        a.reset();
    m_cursor = m_def.page.top;
    // A provisional value for a subreport in the report header, which places rows before the final
    // one is set at the end.
    m_bodyTop = m_cursor;
    // With a height of 842, a bottom margin of 36 and a footer of 20 the body ends at 786, which
    // is where finishPage() puts the footer.
    m_bodyBottom =
        m_def.page.height - m_def.page.bottom - (m_def.pageFooter.present ? m_def.pageFooter.height : 0);
    const Row* row = m_currentRow ? m_currentRow : &m_emptyRow;
    // Places a section without testing whether it fits, so page headers and repeated group headers
    // cannot start another page from here.
    auto direct = [&](const Section& s, bool withSubreports) {
        if (!s.present) return;
        Pending p = build(s, m_def, row, nullptr, 0);
        if (withSubreports) {
            commit(p);
        } else {
            p.band.y = float(m_cursor);
            store(p);
            m_cursor += p.band.height;
        }
    };
    // If the index has changed, a nested newPage() has already placed the page header, and going
    // on would print it again in the middle of that page.
    const int pagesBefore = m_pageIndex;
    if (first) direct(m_def.reportHeader, true);
    if (m_pageIndex != pagesBefore) return; // a long report-header subreport went on to later pages
    direct(m_def.pageHeader, false);
    for (int g = 0; g < m_openGroups && size_t(g) < m_def.groups.size(); ++g)
        if (m_def.groups[size_t(g)].repeatHeader) direct(m_def.groups[size_t(g)].header, false);
    m_bodyTop = m_cursor;
}

void Layouter::finishPage() {
    if (m_doc.pages.empty()) return;
    Page& page = m_doc.pages.back();
    if (m_def.pageFooter.present) {
        Pending p =
            build(m_def.pageFooter, m_def, m_currentRow ? m_currentRow : &m_emptyRow, &m_pageTotals, 0);
        p.band.y = float(m_def.page.height - m_def.page.bottom - m_def.pageFooter.height);
        store(p);
    }
    page.bandCount = quint32(m_doc.bands.size()) - page.firstBand;
    // Without a sink the pages pile up in the document. With one, bands and texts are dropped
    // after each page, so the sink must take what it needs before it returns.
    if (!m_sink) return;
    m_sink->page(m_doc, page, m_pageIndex - 1);
    m_doc.pages.clear();
    m_doc.bands.clear();
    m_doc.texts.clear();
}

void Layouter::rowWithHeaders(int firstHeader, const Row& row) {
    m_currentRow = &row;
    // Must come before build(): a subreport in the report header clears m_staging when its
    // outermost block ends, and would take this row's texts with it.
    ensureStarted(&row);
    m_currentRow = &row;
    // Only the outer groups that go on are open now. With firstHeader 1, a break before this block
    // repeats group 0 alone, as the other headers are in the block itself.
    m_openGroups = firstHeader;
    std::vector<Pending> block;
    for (size_t g = size_t(firstHeader); g < m_def.groups.size(); ++g)
        if (m_def.groups[g].header.present)
            block.push_back(build(m_def.groups[g].header, m_def, &row, nullptr, 0));
    if (m_def.detail.present) block.push_back(build(m_def.detail, m_def, &row, nullptr, 0));
    placeBlock(block);
    m_openGroups = int(m_def.groups.size());
    // Added after placing, because newPage() resets these totals: a row that moves to the next
    // page counts there and not in the footer of the page it left.
    for (Accumulator& a : m_pageTotals)
        a.add(row);
}

void Layouter::groupFooter(int level, const Row& lastRow, const std::vector<Accumulator>& totals) {
    m_currentRow = &lastRow;
    // The group is still open while its footer is placed, so a break just before the footer can
    // repeat its header; afterwards it is closed.
    m_openGroups = level + 1;
    place(m_def.groups[size_t(level)].footer, m_def, &lastRow, &totals, 0);
    m_openGroups = level;
}

void Layouter::finish(const Row* lastRow, const std::vector<Accumulator>& reportTotals) {
    m_currentRow = lastRow ? lastRow : &m_emptyRow;
    // A report without rows still gets a page, printed from m_emptyRow.
    ensureStarted(m_currentRow);
    m_currentRow = lastRow ? lastRow : &m_emptyRow;
    // No group is open any more, so a break before the report footer repeats no group headers.
    m_openGroups = 0;
    place(m_def.reportFooter, m_def, m_currentRow, &reportTotals, 0);
    finishPage();
}

void Layouter::runSubreport(const Element& e, const Row* parentRow, double x) {
    const Body& sub = *m_def.subreports[size_t(e.subreport)];
    if (m_data.subreportStreamed(e.subreport)) {
        // Streamed rows are pushed into the flow by m_data, and the parent row plays no part.
        // Otherwise the rows are looked up by the parent row and grouped by the walker.
        SubreportFlow flow(*this, sub, x);
        m_data.streamSubreport(e.subreport, flow);
        return;
    }
    const std::vector<const Row*>& rows = m_data.subRows(e.subreport, parentRow ? *parentRow : m_emptyRow);
    if (rows.empty() && !sub.printWhenEmpty) return;
    SubreportFlow flow(*this, sub, x);
    GroupWalker walker(sub, flow);
    for (const Row* r : rows) {
        walker.buffer() = *r;
        walker.push();
    }
    walker.finish();
}

// "{page}" does not match inside "{pages}", since its closing brace must match too.
// "{page}/{pages}" with index 0 and count 12 gives "1/12".
QString pageNumberText(const Element& e, int pageIndex, int pageCount) {
    QString t = e.text;
    t.replace(QLatin1String("{page}"), QString::number(pageIndex + 1));
    t.replace(QLatin1String("{pages}"), QString::number(pageCount));
    return t;
}

// Static texts are shared by all pages, while field and total texts belong to the band, whose
// firstText must already count within doc.texts.
QString elementText(const Document& doc, const Band& band, const Element& e, int pageIndex, int pageCount) {
    switch (e.kind) {
    case ElementKind::Text:
    case ElementKind::Formula:
    case ElementKind::PrintDate:
        return e.staticIndex >= 0 && size_t(e.staticIndex) < doc.statics.size()
                   ? doc.statics[size_t(e.staticIndex)]
                   : QString();
    case ElementKind::Field:
    case ElementKind::Total:
        return e.slot >= 0 ? doc.texts.at(band.firstText + quint32(e.slot)).toString() : QString();
    case ElementKind::PageNumber:
        return pageNumberText(e, pageIndex, pageCount);
    default:
        return {};
    }
}

} // namespace report
