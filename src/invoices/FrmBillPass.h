#pragma once
// "Bill Passing Entry": lists the purchase bills of a period (optionally of
// one party) and marks each passed or not passed with a remark. The list and
// the save are invoices::billpass; the window shows and passes keys.

#include "docservices/DocWindow.h"
#include "platform/ui/FlexGrid.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {
class DatePicker;
}

class BillPassEntry;

class FrmBillPass : public docservices::DocWindow, public ui::FlexGridHandler {
    Q_OBJECT
public:
    explicit FrmBillPass(QWidget* parent = nullptr);
    ~FrmBillPass() override;

    // Grid columns
    static constexpr int ColSr = 0, ColDate = 1, ColBillNo = 2, ColAmount = 3, ColGrn = 4, ColPassed = 5,
                         ColRemark = 6, ColSpId = 7;

    void CmdShow_Click();
    // Writes the marks; false when the save failed (the reason was shown).
    bool CmdSave_Click();
    void CmdPrint_Click();
    void CmdCancel_Click();
    void CmdClose_Click();

    qint32 lngActId = 0; // TxtParty.Tag
    bool bPartyAsked = false;

    // A list window: no single document to show.
    bool ShowDocument(qint32) override { return false; }

protected:
    // docservices::DocWindow
    docservices::DocEntry& docEntry() override;
    void closeEditors() override;
    void clearDocument() override { ClearForm(); }
    bool prepareSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;
    void afterSave() override {}
    bool hasDocument() const override { return true; }
    bool printDocument(bool justSaved) override;

    bool gridKeyPress(ui::FlexGrid& grid, int row, int col, QKeyEvent* key) override;
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

private:
    void buildControls();
    void wireControls();
    void SetGridKinds();
    void PopCombos();
    void ClearForm();
    void showHeldBackMarks();
    bool TxtPartyValidate();
    bool CmbPartyValidate();

    ui::DatePicker* DTPFrDate = nullptr;
    ui::DatePicker* DTPToDate = nullptr;
    QLineEdit* TxtParty = nullptr;
    QComboBox* CmbParty = nullptr;
    ui::FlexGrid* Fg = nullptr;
    QPushButton* CmdShow = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdCancel = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdClose = nullptr;

    std::unique_ptr<BillPassEntry> m_entry;
};
