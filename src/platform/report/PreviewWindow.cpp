/*
 * Shows a report one page at a time in its own window, with a toolbar for paging, zoom, printing
 * and PDF export. The paging buttons and keys end in goToPage, which clamps the page, stores it
 * 0-based in m_page and calls updateView. That method works out a scale from the zoom box and the
 * window size and hands scale and page to a PageView, which paints through the Renderer. Printing
 * and export bypass the view and run the Renderer directly, so the zoom has no effect on them.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/Renderer.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

// One page on a grey desk, painted straight from the laid-out document.
class PageView : public QWidget {
public:
    PageView(const Renderer& pages, QWidget* parent) : QWidget(parent), m_pages(pages) {
        setObjectName(QStringLiteral("pageView"));
        // Qt no longer clears the widget before a paint, so paintEvent has to cover all of it. Its
        // first grey fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Takes a 0-based page and does not check it: updateView has clamped it already, and
    // Renderer::drawPage ignores an index out of range.
    void setPage(int page) {
        m_page = page;
        update();
    }
    // The widget is sized to the scaled page plus the desk on both sides, and the scroll area
    // scrolls over that size. A page of 612 by 792 points at scale 2 gives 1248 by 1608 pixels.
    void setScale(double pixelsPerPoint) {
        m_scale = pixelsPerPoint;
        const PageSetup& ps = m_pages.document().page;
        setFixedSize(QSize(int(ps.width * m_scale) + 2 * kDesk, int(ps.height * m_scale) + 2 * kDesk));
        update();
    }
    double scale() const { return m_scale; }
    static constexpr int kDesk = 12;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const PageSetup& ps = m_pages.document().page;
        const QRectF paper(kDesk, kDesk, ps.width * m_scale, ps.height * m_scale);
        // The shadow goes down before the paper, so only its three pixels at the right and bottom
        // stay visible.
        p.fillRect(paper.translated(3, 3), QColor(70, 70, 70));
        p.fillRect(paper, Qt::white);
        // The renderer draws from the page's own corner, so the origin moves there first. The clip
        // is then given in the moved coordinates and keeps anything beyond the page edge off the
        // desk.
        p.translate(paper.topLeft());
        p.setClipRect(QRectF(0, 0, paper.width(), paper.height()));
        m_pages.paintPage(p, m_page, m_scale);
    }

private:
    // A plain reference, kept valid by the window's shared pointer. Qt deletes child widgets after
    // the window's own members are gone, so a destructor here must not use it.
    const Renderer& m_pages;
    int m_page = 0;
    double m_scale = 1;
};

PreviewWindow::PreviewWindow(std::shared_ptr<const Renderer> pages, QWidget* parent)
    : QWidget(parent, Qt::Window), m_pages(std::move(pages)) {
    // The window deletes itself when closed, so it must be created with new, and a pointer kept to
    // it dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ReportPreview"));
    const QString title = m_pages->document().title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("Report Preview") : title);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("previewToolbar"));
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(6, 4, 6, 4);
    // Each call adds its button to the bar at once, so the order of the calls is the order on
    // screen. The page label is added between the second and third call for that reason.
    auto tool = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(m_toolbar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    m_first = tool("cmdFirst", QStringLiteral("|<"), QStringLiteral("First page"));
    m_prev = tool("cmdPrevious", QStringLiteral("<"), QStringLiteral("Previous page"));
    m_pageLabel = new QLabel(m_toolbar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    m_next = tool("cmdNext", QStringLiteral(">"), QStringLiteral("Next page"));
    m_last = tool("cmdLast", QStringLiteral(">|"), QStringLiteral("Last page"));
    bar->addSpacing(12);
    m_zoom = new QComboBox(m_toolbar);
    m_zoom->setObjectName(QStringLiteral("cboZoom"));
    m_zoom->addItems({QStringLiteral("Page width"), QStringLiteral("Whole page"), QStringLiteral("50%"),
                      QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                      QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%")});
    // Chosen before the combo's signal is connected: updateView needs m_scroll and m_view, which
    // are not created yet at this point.
    m_zoom->setCurrentText(QStringLiteral("100%"));
    bar->addWidget(m_zoom);
    bar->addStretch(1);
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, m_toolbar);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    m_print = button("cmdPrint", QStringLiteral("&Print..."));
    m_export = button("cmdExport", QStringLiteral("&Export PDF..."));
    m_close = button("cmdClose", QStringLiteral("&Close"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(*m_pages, m_scroll);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, &PreviewWindow::firstPage);
    connect(m_prev, &QToolButton::clicked, this, &PreviewWindow::previousPage);
    connect(m_next, &QToolButton::clicked, this, &PreviewWindow::nextPage);
    connect(m_last, &QToolButton::clicked, this, &PreviewWindow::lastPage);
    connect(m_zoom, &QComboBox::currentTextChanged, this, [this] { updateView(); });
    connect(m_print, &QPushButton::clicked, this, &PreviewWindow::printReport);
    connect(m_export, &QPushButton::clicked, this, &PreviewWindow::exportReport);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The keys call the slots directly and do not look at whether the matching button is enabled.
    // Page Down on the last page is harmless because goToPage clamps the number and then finds
    // nothing to change.
    auto key = [&](QKeySequence seq, void (PreviewWindow::*slot)()) {
        auto* s = new QShortcut(seq, this);
        connect(s, &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_PageDown), &PreviewWindow::nextPage);
    key(QKeySequence(Qt::Key_PageUp), &PreviewWindow::previousPage);
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), &PreviewWindow::firstPage);
    key(QKeySequence(Qt::CTRL | Qt::Key_End), &PreviewWindow::lastPage);
    key(QKeySequence(QKeySequence::Print), &PreviewWindow::printReport);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    resize(900, 700);
    updateView();
}

PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::pageCount() const {
    return m_pages->pageCount();
}

// Undoes the screen resolution that updateView puts into the scale. At 96 dpi a page at 100% has
// scale 1.333, so a view scale of 2 reads as 1.5. It also holds for the two fitting choices.
double PreviewWindow::zoom() const {
    return m_view->scale() / (logicalDpiX() / 72.0);
}

// The combo is not editable, so a text that is not in its list changes nothing. A new choice
// reaches updateView through the combo's signal.
void PreviewWindow::setZoomText(const QString& choice) {
    m_zoom->setCurrentText(choice);
}

// Paging and Close stay visible. A hidden zoom box keeps its text, and updateView goes on using
// it.
void PreviewWindow::setControlsVisible(bool on) {
    m_print->setVisible(on);
    m_export->setVisible(on);
    m_zoom->setVisible(on);
}

// Brings label, buttons, scale and painted page in line with m_page, the zoom choice and the
// window size. Call it after a change to one of these.
void PreviewWindow::updateView() {
    const int count = pageCount();
    // The inner max keeps the upper bound at 0 for a report without pages, since std::clamp needs
    // bounds in order. The label then reads "Page 0 of 0" and all four paging buttons are
    // disabled.
    m_page = std::clamp(m_page, 0, std::max(0, count - 1));
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(count ? m_page + 1 : 0).arg(count));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);

    const PageSetup& ps = m_pages->document().page;
    const double dpiScale = logicalDpiX() / 72.0;
    const QString choice = m_zoom->currentText();
    // Space left for the paper: the desk on both sides plus 4 spare pixels, 28 in all. A viewport
    // 880 wide leaves 852, which for a page 612 points wide gives a scale of about 1.39.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PageView::kDesk + 4, 2 * PageView::kDesk + 4);
    // Stands for 100%, and remains in force when the choice is not a positive percentage.
    double scale = dpiScale;
    if (choice == QLatin1String("Page width")) {
        // The lower limit keeps the scale positive when the viewport is smaller than the desk
        // margins and the room turns negative.
        scale = std::max(0.1, room.width() / ps.width);
    } else if (choice == QLatin1String("Whole page")) {
        scale = std::max(0.1, std::min(room.width() / ps.width, room.height() / ps.height));
    } else {
        QString pct = choice;
        pct.remove(QLatin1Char('%'));
        bool ok = false;
        const double f = pct.toDouble(&ok);
        if (ok && f > 0) scale = dpiScale * f / 100.0;
    }
    m_view->setScale(scale);
    m_view->setPage(m_page);
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only the fitting choices depend on the window size; a percentage keeps its scale. The null
    // test covers a resize that arrives before the combo exists.
    if (m_zoom && !m_zoom->currentText().endsWith(QLatin1Char('%'))) updateView();
}

void PreviewWindow::goToPage(int page) {
    // Turns the 1-based number into an index inside the report. With 5 pages, 9 becomes index 4
    // and 0 becomes index 0.
    const int target = std::clamp(page - 1, 0, std::max(0, pageCount() - 1));
    // No signal and no scroll to the top when the page stays the same, so listeners hear of real
    // changes only.
    if (target == m_page) return;
    m_page = target;
    updateView();
    m_scroll->verticalScrollBar()->setValue(0);
    Q_EMIT pageChanged(m_page + 1);
}

void PreviewWindow::firstPage() {
    goToPage(1);
}
void PreviewWindow::previousPage() {
    // m_page is 0-based, so its value is already the 1-based number of the page before: on page 5
    // it holds 4. By the same count the next page is m_page + 2.
    goToPage(m_page);
}
void PreviewWindow::nextPage() {
    goToPage(m_page + 2);
}
void PreviewWindow::lastPage() {
    goToPage(pageCount());
}

void PreviewWindow::printReport() {
    QPrinter printer(QPrinter::HighResolution);
    m_pages->setUpPrinter(printer);
    // Must follow setUpPrinter, which puts the report's title in as the document name.
    printer.setDocName(jobName());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // Zero for both means no limit to Renderer::print, so the whole report is printed unless the
    // dialog gives a range or the current page.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page + 1;
    }
    QString error;
    if (!m_pages->print(printer, &error, from, to)) {
        ui::MsgBox(error, ui::mb::Critical, QStringLiteral("Print"));
        return;
    }
    ui::statusNote(this, QStringLiteral("%1 sent to print.").arg(jobName()));
}

void PreviewWindow::exportReport() {
    QString name = windowTitle();
    // Suggests a file name from the title with other characters replaced: "Sales 3/2024" becomes
    // "Sales_3_2024".
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_')) c = QLatin1Char('_');
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export Report"), name + QStringLiteral(".pdf"),
                                     QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) return;
    // A name typed without an extension gets one: "march" becomes "march.pdf", while "march.txt"
    // is left as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    QString error;
    if (!exportPdf(path, &error)) {
        ui::MsgBox(error, ui::mb::Critical, QStringLiteral("Export Report"));
        return;
    }
    ui::statusNote(this, QStringLiteral("%1 written to %2.").arg(jobName(), QDir::toNativeSeparators(path)));
}

bool PreviewWindow::exportPdf(const QString& path, QString* error) {
    // The renderer writes its reason without testing the pointer, so it gets a local string and
    // callers may pass null. A given *error is overwritten on success too.
    QString why;
    const bool ok = m_pages->writePdfFile(path, &why);
    if (error) *error = why;
    return ok;
}

} // namespace report
