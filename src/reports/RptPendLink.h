#pragma once
// The pending-quantity report of a link step (RptPendLink) and, through the
// same window with the heading "Executed", the executed report
// (RptNonPendLink): a link step, a range of base-document dates or (pending
// only) one base document, optional party, product and marks. Ok fills the
// link work tables under a new run id and runs "RptPend_NonPend.rpt" over it.

#include "reports/LinkReportFrame.h"

class QCheckBox;
class QProgressBar;

class RptPendLink : public LinkReportFrame {
    Q_OBJECT
public:
    explicit RptPendLink(QWidget* parent = nullptr);

    QCheckBox* chkSingle = nullptr; // pending window only
    QLineEdit* TxtDocNo = nullptr;  // pending window only
    QLabel* lblJW = nullptr;
    QLineEdit* TxtJW = nullptr;
    QLabel* lblClr = nullptr;
    QLineEdit* TxtColor = nullptr;
    QGroupBox* Frame3 = nullptr;
    QRadioButton* OptSelect = nullptr;
    QLineEdit* TxtParty = nullptr;
    QComboBox* CboParty = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* OptAllPrd = nullptr;
    QRadioButton* OptSelPrd = nullptr;
    QLineEdit* txtPrdCode = nullptr;
    QComboBox* cboProduct = nullptr;
    QProgressBar* PrgBar1 = nullptr;

    bool ChkBeforeRun() override;
    void PopCombos();

protected:
    explicit RptPendLink(reports::LinkFigure figure, QWidget* parent);
    void RunReport() override;

private:
    void build();
    bool validatePartyCode();
    bool validatePartyName();
    bool validateProductCode();
    bool validateProductName();
    void singleClicked();
};

class RptNonPendLink : public RptPendLink {
    Q_OBJECT
public:
    explicit RptNonPendLink(QWidget* parent = nullptr);
};
