#pragma once
// The preview window of a report: its pages drawn at a chosen zoom, page
// navigation, printing through the print dialog and export to a PDF file.

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QPushButton;

namespace report {

class Renderer;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(std::shared_ptr<const Renderer> pages, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const Renderer& pages() const { return *m_pages; }
    int pageCount() const;
    int currentPage() const { return m_page + 1; } // 1-based
    double zoom() const;                           // device-independent factor, 1 = actual size
    // Zoom choices: "Page width", "Whole page" or a percentage such as "150%".
    void setZoomText(const QString& choice);
    void setControlsVisible(bool on);
    // What the status panel calls the report once it is printed or exported
    // (the window's title by default).
    void setJobName(const QString& name) { m_jobName = name; }
    QString jobName() const { return m_jobName.isEmpty() ? windowTitle() : m_jobName; }

public Q_SLOTS:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void goToPage(int page); // 1-based
    void printReport();
    void exportReport();

public:
    // Writes the report to a PDF file; false with the reason in *error.
    bool exportPdf(const QString& path, QString* error = nullptr);

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateView();

    std::shared_ptr<const Renderer> m_pages;
    int m_page = 0;
    class PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_toolbar = nullptr;
    QToolButton *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoom = nullptr;
    QPushButton *m_print = nullptr, *m_export = nullptr, *m_close = nullptr;
    QString m_jobName;
};

} // namespace report
