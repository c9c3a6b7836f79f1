#pragma once
// The pending-quantity report of a link step (RptPendLink) and, through the
// same window with the heading "Executed", the executed report
// (RptNonPendLink): a link step, a range of base-document dates or (pending
// only) one base document, optional party, product and marks. Ok fills the
// link work tables under a new run id and runs "RptPend_NonPend.rpt" over it.

#include "reports/PendWork.h"
#include "reports/RptFrame.h"

class QCheckBox;
class QProgressBar;

class RptPendLink : public RptFrame {
    Q_OBJECT
public:
    explicit RptPendLink(QWidget* parent = nullptr);
    ~RptPendLink() override;

    QComboBox* CboLink = nullptr;
    QLabel* lblLink = nullptr;
    QLabel* lblPend = nullptr;
    QLabel* lblBaseMdl = nullptr;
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

    // The run id of the window's last run (0 before the first).
    qint64 lastRunId() const { return m_run.lastRunId(); }
    // The source family of the chosen step.
    const QString& baseFamily() const { return m_family; }

    bool ChkBeforeRun() override;
    void PopCombos();

protected:
    explicit RptPendLink(reports::LinkFigure figure, QWidget* parent);
    void RunReport() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    bool validateLink();
    bool validatePartyCode();
    bool validatePartyName();
    bool validateProductCode();
    bool validateProductName();
    void singleClicked();
    void clearRun();
    void dbError(const std::exception& e);

    reports::LinkFigure m_figure;
    reports::PendRun m_run;
    QString m_family;
};

class RptNonPendLink : public RptPendLink {
    Q_OBJECT
public:
    explicit RptNonPendLink(QWidget* parent = nullptr);
};
