#pragma once
// Pending (RptPendLinkDoc) and executed (RptNonPendLinkDoc) report of one base
// document of a link step, found by its number; runs "RptPend_NonPendDoc.rpt".

#include "reports/PendWork.h"
#include "reports/RptFrame.h"

class QProgressBar;

class RptPendLinkDoc : public RptFrame {
    Q_OBJECT
public:
    explicit RptPendLinkDoc(QWidget* parent = nullptr);
    ~RptPendLinkDoc() override;

    QLabel* lblLink = nullptr;
    QComboBox* CboLink = nullptr;
    QLabel* lblPend = nullptr;
    QLabel* lblBaseMdl = nullptr;
    QLabel* lblDocNo = nullptr;
    QLineEdit* TxtDocNo = nullptr;
    QProgressBar* PrgBar1 = nullptr;

    qint64 lastRunId() const { return m_run.lastRunId(); }
    bool ChkBeforeRun() override;
    void PopCombos();

protected:
    RptPendLinkDoc(reports::LinkFigure figure, QWidget* parent);
    void RunReport() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool validateLink();
    bool validateDocNo();
    void clearRun();

    reports::LinkFigure m_figure;
    reports::PendRun m_run;
    QString m_family;
    reports::BaseDoc m_doc;
};

class RptNonPendLinkDoc : public RptPendLinkDoc {
    Q_OBJECT
public:
    explicit RptNonPendLinkDoc(QWidget* parent = nullptr);
};
