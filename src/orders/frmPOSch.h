#pragma once
// "Purchase Order Shedule": delivery schedules of open-quantity purchase
// orders. The product grid `fg` lists the order's products; the schedule grid
// `fgSch` the month rows of the current product. The rules and the store are
// orders::sch (SchRules, SchStore); the window shows and passes keys.

#include "docservices/DocWindow.h"
#include "orders/OrderDocEntry.h"
#include "orders/SchRules.h"
#include "platform/ui/FlexGrid.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DatePicker;
class DropSuspender;
} // namespace ui

class frmPOSch : public docservices::DocWindow, public ui::FlexGridHandler {
    Q_OBJECT
public:
    explicit frmPOSch(QWidget* parent = nullptr);
    ~frmPOSch() override;

    // lngTrnId is the SPOrdSchId on screen.
    bool bNewDoc() const { return m_bAddNew; }
    const orders::sch::SchEntries& entries() const { return m_entries; }

    void cmdNew_Click() override;
    void CmdPrint_Click() { cmdPrint_Click(); }
    void CmdSO_Click();

    // Fills the window from the order picked (order list or tests); false
    // when the order cannot be scheduled (the reason was shown).
    bool PickOrder(qint32 spOrdId);
    bool ShowDocument(qint32 spOrdSchId) override;

protected:
    // docservices::DocWindow
    docservices::DocEntry& docEntry() override { return m_doc; }
    void clearDocument() override;
    bool prepareSave() override;
    bool ChkBeforeSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;
    void afterSave() override {}
    void focusRefusedLine(int line) override;
    void afterDelete() override;
    QWidget* startFocus() const override;
    bool printDocument(bool justSaved) override;
    qint32 searchDocument() override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    int deleteQuestionButtons() const override;
    bool deleteNeedsPassword() const override { return false; }
    QList<QWidget*> lockedInEdit() const override;
    QString shownNumber() const override;

    // ui::FlexGridHandler
    bool gridKeyPress(ui::FlexGrid& grid, int row, int col, QKeyEvent* key) override;
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    bool acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind,
                         const QKeyEvent& key) override;
    void prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    void rowAboutToBeDeleted(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

private:
    void buildControls();
    void wireControls();
    void SetGridKinds();
    void PopCombos();
    void NewDocument();
    void toView();
    bool editable() const;
    bool ChkSchRow(int row);
    bool ChkGridRow(int row);
    bool numberLeft();
    void showRowSchedule(int prdRow);
    bool rowHasProduct(int row) const;
    orders::sch::SchRowText schRow(int row) const;
    orders::sch::SchDoc readDoc() const;

    QLabel* lblShedule = nullptr;
    QLineEdit* txtShedule = nullptr;
    ui::DatePicker* DTPShedule = nullptr;
    QLineEdit* txtSoNo = nullptr;
    QPushButton* CmdSO = nullptr;
    ui::DatePicker* DTPSoNo = nullptr;
    QLineEdit* txtCustomer = nullptr;
    QComboBox* cboCustomer = nullptr;
    ui::DatePicker* DTPFrDt = nullptr;
    ui::DatePicker* DTPToDt = nullptr;
    ui::FlexGrid* fg = nullptr;
    ui::FlexGrid* fgSch = nullptr;
    QPlainTextEdit* txtRemarks = nullptr;
    QComboBox* CboSch = nullptr;
    QComboBox* CboMonth = nullptr;

    orders::SchDocEntry m_doc;
    orders::sch::SchEntries m_entries;
    // Each product row's Sr.No as stored (0 for one picked since), by row - 1.
    QList<int> m_storedSrNo;
    qint32 m_spOrdId = 0; // txtSoNo.Tag
    qint32 m_actId = 0;   // txtCustomer.Tag
    QDate m_ordDate;
    int m_shownPrdRow = 0; // product row whose rows fgSch shows
    // Keys typed with a key refused for want of a month, until they are handled.
    bool m_dropTypedAhead = false;
    // The month editor takes typed names; its list opens with F4 only.
    std::unique_ptr<ui::DropSuspender> m_monthNoDrop;
};
