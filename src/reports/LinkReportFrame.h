#pragma once
// The frame of the link-step reports (RptPendLink, RptPendLinkDoc and their
// executed forms): the link step with its base kind, the run of the link
// work tables that the window fills and that goes when it closes, and the
// report run over that run.

#include "reports/PendWork.h"
#include "reports/RptFrame.h"

class QGridLayout;

class LinkReportFrame : public RptFrame {
    Q_OBJECT
public:
    ~LinkReportFrame() override;

    QLabel* lblLink = nullptr;
    QComboBox* CboLink = nullptr;
    QLabel* lblPend = nullptr;
    QLabel* lblBaseMdl = nullptr;

    // The run id of the window's last run (0 before the first).
    qint64 lastRunId() const { return m_run.lastRunId(); }

protected:
    LinkReportFrame(reports::LinkFigure figure, const Layout& layout, QWidget* parent);

    // A grid holding the link step (row 0) and the base kind (row 1), each
    // spanning `span` columns after its label.
    QGridLayout* buildLinkHead(int span);
    // Fills the link steps of the company; throws db::DbError.
    void fillLinks();
    // Runs `file` over the run `runId` with `heading` as formula 7.
    void runLinkReport(const QString& file, qint64 runId, const QString& heading);
    void clearRun();
    // The frame's own controls (dates, destination, Ok, Close) follow `last`
    // in the tab order, so that the keys start at the link step and go down
    // the window as it reads.
    void frameControlsAfter(QWidget* last);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    reports::LinkFigure m_figure;
    reports::PendRun m_run;
    QString m_family;

private:
    bool m_started = false;
    bool validateLink();
};
