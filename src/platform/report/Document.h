#pragma once
// A laid-out report: pages of bands, each band one printed section with the
// texts of its fields and totals. The preview keeps every page; the printer
// and PDF outputs take each page from a PageSink as soon as it is complete,
// so the document then holds one page at a time.

#include "platform/report/Data.h"
#include "platform/report/Definition.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace report {

struct Band {
    const Section* section = nullptr;
    float x = 0, y = 0; // points, the band's top-left corner on the page
    float height = 0;
    quint32 firstText = 0; // the section's slotCount texts start here
};

struct Page {
    quint32 firstBand = 0, bandCount = 0;
};

// Many short texts in one buffer.
class TextPool {
public:
    quint32 size() const { return quint32(m_starts.size()); }
    void append(QStringView s) {
        m_starts.push_back(quint32(m_buf.size()));
        m_buf += s;
    }
    void clear() {
        m_buf.resize(0); // keeps the capacity for the next page
        m_starts.clear();
    }
    // Drops the texts from index n on.
    void truncate(quint32 n) {
        if (n >= size()) return;
        m_buf.resize(qsizetype(m_starts[n]));
        m_starts.resize(n);
    }
    QStringView at(quint32 i) const {
        const quint32 start = m_starts[i];
        const quint32 end = i + 1 < m_starts.size() ? m_starts[i + 1] : quint32(m_buf.size());
        return QStringView(m_buf).mid(start, end - start);
    }

private:
    QString m_buf;
    std::vector<quint32> m_starts;
};

class Document {
public:
    std::shared_ptr<const Definition> definition;
    PageSetup page;
    QString title;
    std::vector<Page> pages; // every page, or only the one being laid out when pages are streamed
    std::vector<Band> bands;
    TextPool texts;
    std::vector<QString> statics; // fixed texts of the run, by Element::staticIndex

    int pageCount() const { return int(pages.size()); }
};

// Takes each page when it is complete.
class PageSink {
public:
    virtual ~PageSink() = default;
    // `index` is 0-based; the page's bands and texts are valid during the call only.
    virtual void page(const Document& doc, const Page& page, int index) = 0;
};

// True when a definition prints the page count, which is then needed before
// the first page is drawn.
bool needsPageCount(const Definition& def);

// Lays out the rows of a run into a document. With a sink, each finished
// page goes to it and is then dropped: memory stays that of one page
// however long the report is. With countOnly, texts that do not change a
// band's height are not made (a pass that only counts the pages).
class Layouter : public RowSink {
public:
    Layouter(Document& doc, const ReportData& data, const QHash<QString, QVariant>& formulas,
             const QDateTime& printed, PageSink* sink = nullptr, bool countOnly = false);

    int pagesLaidOut() const { return m_pageIndex; }

    void rowWithHeaders(int firstHeader, const Row& row) override;
    void groupFooter(int level, const Row& lastRow, const std::vector<Accumulator>& totals) override;
    void finish(const Row* lastRow, const std::vector<Accumulator>& reportTotals) override;

private:
    struct Pending {
        const Section* section;
        const Row* row;
        const std::vector<Accumulator>* totals;
        const Body* body;
        double x;
        Band band; // firstText: index in m_staging until the band is stored
    };
    Pending build(const Section& s, const Body& body, const Row* row, const std::vector<Accumulator>* totals,
                  double x);
    void placeBlock(std::vector<Pending>& block);
    void place(const Section& s, const Body& body, const Row* row, const std::vector<Accumulator>* totals,
               double x);
    void commit(Pending& p);
    void store(Pending& p);
    void ensureStarted(const Row* row);
    void newPage();
    void finishPage();
    bool atBodyTop() const { return m_cursor <= m_bodyTop + 0.001; }
    bool fits(double h) const { return m_cursor + h <= m_bodyBottom + 0.001; }
    void runSubreport(const Element& e, const Row* parentRow, double x);
    QString fieldText(const Element& e, const QVariant& v) const;

    Document& m_doc;
    const Definition& m_def;
    const ReportData& m_data;
    PageSink* m_sink = nullptr;
    bool m_countOnly = false;
    int m_pageIndex = 0; // pages started
    // Texts of bands built but not placed yet: a page break between building
    // and placing must not drop them with the finished page.
    TextPool m_staging;
    int m_blockDepth = 0;
    const Row* m_currentRow = nullptr;
    Row m_emptyRow;
    bool m_started = false;
    double m_cursor = 0, m_bodyTop = 0, m_bodyBottom = 0;
    int m_openGroups = 0;
    std::vector<Accumulator> m_pageTotals;

    friend class SubreportFlow;
};

QString pageNumberText(const Element& e, int pageIndex, int pageCount);
// Text of an element as the renderer draws it (statics, pool texts, page numbers).
QString elementText(const Document& doc, const Band& band, const Element& e, int pageIndex, int pageCount);

} // namespace report
