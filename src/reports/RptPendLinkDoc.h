#pragma once
// Pending (RptPendLinkDoc) and executed (RptNonPendLinkDoc) report of one base
// document of a link step, found by its number; runs "RptPend_NonPendDoc.rpt".

#include "reports/LinkReportFrame.h"

class QProgressBar;

class RptPendLinkDoc : public LinkReportFrame {
    Q_OBJECT
public:
    explicit RptPendLinkDoc(QWidget* parent = nullptr);

    QLabel* lblDocNo = nullptr;
    QLineEdit* TxtDocNo = nullptr;
    QProgressBar* PrgBar1 = nullptr;

    bool ChkBeforeRun() override;
    void PopCombos();

protected:
    RptPendLinkDoc(reports::LinkFigure figure, QWidget* parent);
    void RunReport() override;

private:
    bool validateDocNo();

    reports::BaseDoc m_doc;
};

class RptNonPendLinkDoc : public RptPendLinkDoc {
    Q_OBJECT
public:
    explicit RptNonPendLinkDoc(QWidget* parent = nullptr);
};
