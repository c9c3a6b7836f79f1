#pragma once
// The frame shared by the purchase registers (RptWIPDatewise, RptWIPPrtyWse,
// RptWIPPrdWse, RptWIPSummary): made for one kind of document; each run fills
// the work table PurRegTmp with the kind's bills of the range and runs the
// kind's report over the bills, the masters and that run's rows (a file of
// the run's own). A run stops at the first step that fails, shows why and
// removes the rows it wrote; the rows of the last run go when the window
// closes or is destroyed.

#include "reports/RptFrame.h"
#include "reports/RptWIPFill.h"

class WIPRegister : public RptFrame {
    Q_OBJECT
public:
    ~WIPRegister() override;

    reports::PurRegister registerKind() const { return m_kind; }
    // The kind of document listed.
    int docId() const { return handOver().docId; }
    // The run id of the rows the last run left; 0 for none.
    qint64 lastRunId() const { return m_run.lastRunId(); }
    // The file of those rows; empty for none.
    QString lastRunFile() const { return m_run.path(); }
    // Its copies of the bills and lines (a register by name); empty for none.
    QString lastRunCopies() const { return m_run.copiesPath(); }

protected:
    struct Variant {
        bool resetFirst = false; // reset and preview set-up before the run
        bool trapErrors = false; // errors as "description number source", title "Informative message"
    };
    WIPRegister(reports::PurRegister kind, int docId, const Variant& variant, const Layout& layout,
                QWidget* parent);

    void RunReport() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Index of the run's file (the table PurRegTmp) among the data files.
    int workFileIndex() const;
    void showError(const QString& description, int number);
    // Removes the rows of the run that did not print.
    void dropRun();

    reports::PurRegister m_kind;
    Variant m_variant;
    reports::PurRegRun m_run;
};
