#pragma once
// "Purchase Order": the purchase-order entry window in which every line
// carries its own discount, duty, cess, packing charge and sales tax. The
// window shows and passes keys to the entry state (PoEntry); numbering,
// reading and writing of orders are OrderStore's.

#include "docservices/LinkTarget.h"
#include "orders/PoEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "platform/ui/FlexGrid.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DatePicker;
}

class frmPO : public QWidget, public ui::FlexGridHandler, public docservices::ILinkTarget {
    Q_OBJECT
public:
    explicit frmPO(QWidget* parent = nullptr);
    ~frmPO() override;

    // Public state of the window.
    qint32 lngTrnId = 0;      // SPOrdId of the order on screen, 0 for none
    qint32 lngTemp = 0;       // copy taken after display and save
    qint32 Frm_lngTrnId = 0;  // when set before the window is first shown, that order is shown

    // Lines picked in the pending-line picker.
    void ShowGrid(const docservices::ArrSelPrd& lines) override;

    // The entry state (tests read it).
    const orders::PoEntry& entry() const { return *m_entry; }
    bool bAddNew() const { return m_bAddNew; }
    bool bBrowse() const { return m_bBrowse; }
    bool bSaved() const { return m_bSaved; }
    bool bNewParty() const { return m_bNewParty; }
    qint32 lngAgQDefId() const { return m_lngAgQDefId; }
    qint32 lngLnkTrn1Id() const { return m_lngLnkTrn1Id; }

    // Button handlers (public: the tests and the keyboard both press them).
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdSearch_Click();
    void cmdPrint_Click();
    void cmdSave_Click();
    void cmdSavePrint_Click();
    void cmdCancel_Click();
    void cmdClose_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void CmdLink_Click();

    // Writes the order on screen; true when it was written.
    bool SaveDocument();
    bool ChkBeforeSave();
    // Shows a saved order of the company, year and kinds; false when none.
    bool ShowDocument(qint32 spOrdId);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ui::FlexGridHandler
    ui::GridEditor editorKind(ui::FlexGrid& grid, int row, int col, ui::GridEditor columnKind) override;
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    bool acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind, const QKeyEvent& key) override;
    void prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    ui::GridFocusOut editorFocusOut(ui::FlexGrid& grid, int row, int col) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    void rowAboutToBeDeleted(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed, bool afterCommit) override;

private:
    // ---- layout and load (frmPO.cpp)
    void buildControls();
    void wireControls();
    void SetGridKinds();
    void PopCombos();
    void NewDocument();
    void clearWindow();   // ClearCtrls with the entry state
    void lockWindow();    // ClearLockCtrls
    void toIdle();        // ClearLockCtrls, ClearCtrls, NewDocument
    orders::OrderContext context() const;
    void proposeNumber();
    bool numberTyped();
    void reloadNumber();
    void closeBrowse() { m_bBrowse = false; }
    void browse(bool up);
    void hideEditors();
    void showInfo(const QString& text, const QString& title = {});
    void openPrintWindow(int docId);

    // ---- grids (frmPOGrid.cpp)
    void renderRow(int row);
    void renderGrid();
    void renderTerms();
    void renderExtras();
    ui::GridCommitResult commitLine(ui::GridCommit& c);
    ui::GridCommitResult commitTerm(ui::GridCommit& c);
    ui::GridCommitResult commitExtra(ui::GridCommit& c);
    void installListTyping(QComboBox* combo);

    // ---- footer
    void renderFooter();
    void renderAll(); // grid, terms, extras and footer
    void ChOpen_Click();

    // ---- vendor, link and save (frmPOSave.cpp)
    bool TxtPartyValidate();
    bool CboPartyValidate();
    void AddPartyFromDoc(const QString& name);
    void setParty(qint32 actId);
    qint32 partyId() const;
    void focusCheck(const orders::CheckResult& r);

    std::unique_ptr<orders::DbOrderLookups> m_lookups;
    std::unique_ptr<orders::PoEntry> m_entry;

    bool m_bAddNew = false;
    bool m_bBrowse = false;
    bool m_bSaved = false;
    bool m_bNewParty = false;
    bool m_editing = false; // a saved order is being edited
    qint32 m_lngAgQDefId = 0;
    qint32 m_lngLnkTrn1Id = 0;
    QList<orders::BrowseRow> m_browse;
    int m_browsePos = -1;
    bool m_firstShow = true;

    // controls
    QLabel* lblOrder = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QLineEdit* TxtDocPrefix = nullptr;
    QLineEdit* TxtDocNo = nullptr;
    ui::DatePicker* DTPOrder = nullptr;
    QComboBox* CboType = nullptr;
    ui::DatePicker* DTPEffective = nullptr;
    QCheckBox* ChOpen = nullptr;
    QPushButton* CmdLink = nullptr;
    QLineEdit* TxtParty = nullptr;
    QComboBox* CboParty = nullptr;
    QLineEdit* TxtJW = nullptr;
    QLineEdit* TxtColor = nullptr;
    ui::FlexGrid* fg = nullptr;
    QLabel* lblTotQty = nullptr;
    QLabel* lblTotAmt = nullptr;
    QLabel* lblTotDisc = nullptr;
    QLabel* lblTotED = nullptr;
    QLabel* lblECess = nullptr;
    QLabel* lblPack = nullptr;
    QLabel* lblTotStax = nullptr;
    QLabel* LblNetAmt = nullptr;
    QLabel* LblNetAmt1 = nullptr;
    QLineEdit* TxtETRate = nullptr;
    QLineEdit* TxtETVal = nullptr;
    ui::FlexGrid* fgTerm = nullptr;
    QPlainTextEdit* txtRemarks = nullptr;
    ui::FlexGrid* fgExtra = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdSavePrint = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    QLineEdit* txtGrid = nullptr;
    QComboBox* CboPrd = nullptr;
    QComboBox* CboUnit = nullptr;
    QComboBox* CboTax = nullptr;
    QComboBox* CboTerm = nullptr;
    QLineEdit* txtValue = nullptr;
    QLineEdit* TxtExtra = nullptr;
};
