#pragma once
// "Purchase Invoice" with excise, cesses and sales tax on every line. The
// line chain, footer and checks are invoices::excise; the window shows them,
// passes keys and takes lines from links.

#include "docservices/DocWindow.h"
#include "docservices/LinkTarget.h"
#include "invoices/ExciseInvoiceEntry.h"
#include "platform/ui/FlexGrid.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orders {
class DbOrderLookups;
}
namespace ui {
class DatePicker;
}

class frmPur170EX : public docservices::DocWindow,
                    public ui::FlexGridHandler,
                    public docservices::ILinkTarget {
    Q_OBJECT
public:
    explicit frmPur170EX(QWidget* parent = nullptr);
    ~frmPur170EX() override;

    void cmdNew_Click();
    void CmdLink_Click();
    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool ShowDocument(qint32 spId) override;

    // The lines as the grid holds them (rows 1 to Rows - 2).
    QList<invoices::excise::ExciseLine> gridLines() const;
    QString strDocStts() const { return m_docStts; }

protected:
    docservices::DocEntry& docEntry() override { return m_entry; }
    void closeEditors() override;
    void clearDocument() override;
    bool prepareSave() override;
    bool ChkBeforeSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;
    void afterSave() override {}
    QWidget* startFocus() const override;
    bool printDocument(bool justSaved) override;
    qint32 searchDocument() override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    QList<QWidget*> lockedInEdit() const override;

    // ui::FlexGridHandler
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

private:
    void buildControls();
    void readSettings();
    void wireControls();
    void setGridKinds();
    void popCombos();
    void newDocument();
    bool editable() const;
    qint32 partyId() const;
    void setParty(qint32 actId);
    bool TxtPartyValidate();
    bool CboPartyValidate();
    bool productByCode(int row, const QString& code);
    bool productByName(int row, const QString& name);
    void putLine(int row, const invoices::excise::ExciseLine& l);
    invoices::excise::ExciseLine lineAt(int row) const;
    bool rowHasProduct(int row) const;
    void CalcTotals();
    void otherChargeTyped(invoices::excise::EditedField field);
    void dutyRateChanged();
    void taxTypeChosen(int row, int code);
    void billTypeValidate();
    bool CboExGoodValidate();
    void tdsRateValidate(QLineEdit* rate);
    void setDueDate();
    void applySourceFigures(qint32 firstOffer);
    void applyOrderFigures(qint32 spOrdId, const QList<int>& rows);
    void copyBillHeader(qint32 spId, int docId, const invoices::excise::SourceOffer& offer);
    void setLinesDuty(const QList<int>& rows, const Currency& rate);
    invoices::excise::LineRules rules() const;
    invoices::InvoiceContext context() const;

    QLineEdit *TxtDocPrefix = nullptr, *TxtDocNo = nullptr, *TxtDueDays = nullptr;
    QPushButton *cmdUp = nullptr, *cmdDown = nullptr, *CmdLink = nullptr;
    ui::DatePicker *DTPDate = nullptr, *DTPDueDate = nullptr, *DTPGRNDate = nullptr, *DTPLRDate = nullptr,
                   *DTPOrderDate = nullptr, *DTPBillDate = nullptr;
    QComboBox *cmbBillType = nullptr, *CboParty = nullptr, *cmbPurAct = nullptr, *cmbChptNo = nullptr,
              *CboExGood = nullptr, *CboPack = nullptr, *CboUnit = nullptr, *CmbStExc = nullptr,
              *cmbPrdTax = nullptr, *CboPrd = nullptr, *CmbSTaxType = nullptr;
    QLineEdit *TxtParty = nullptr, *TxtGRNNo = nullptr, *txtLRNo = nullptr, *TxtOrderNo = nullptr,
              *TxtBillNo = nullptr, *TxtJW = nullptr, *TxtColor = nullptr, *txtDutyRate = nullptr;
    ui::FlexGrid* Fg = nullptr;
    QLabel *lblAmt = nullptr, *lblPrdDisc = nullptr, *lblPackCh = nullptr, *lblExcVal = nullptr,
           *lblECess = nullptr, *lblHECess = nullptr, *lblTax = nullptr, *LblGross = nullptr,
           *LblNet = nullptr;
    QLineEdit *txtAddOthRate = nullptr, *txtAddOthVal = nullptr, *txtLessOthRate = nullptr,
              *txtLessOthVal = nullptr, *txtTransIns = nullptr, *TxtRound = nullptr;
    QLineEdit *txtTDSRate = nullptr, *txtTDSVal = nullptr, *txtTDSSurRate = nullptr, *txtTDSSurVal = nullptr,
              *txtECessRate = nullptr, *txtEcessVal = nullptr, *txtHECessRate = nullptr,
              *txtHECessVal = nullptr;
    QLineEdit *TxtDestination = nullptr, *TxtTnpt = nullptr, *txtVehNo = nullptr;
    QCheckBox* ChkUpStk = nullptr;
    QLabel* lblNote = nullptr;
    QPlainTextEdit* txtRmk = nullptr;
    QPushButton *CmdNew = nullptr, *CmdEdit = nullptr, *CmdDelete = nullptr, *CmdSearch = nullptr,
                *CmdPrint = nullptr, *CmdSave = nullptr, *CmdsavePrint = nullptr, *CmdCancel = nullptr,
                *CmdClose = nullptr;

    invoices::excise::ExciseInvoiceEntry m_entry;
    invoices::excise::WindowSettings m_settings;
    std::array<QList<QWidget*>, 7> m_optionalRows;
    std::unique_ptr<orders::DbOrderLookups> m_lookups;
    QString m_docStts = invoices::kEnteredDirectly;
    bool m_linked = false;
    int m_partyMType = 0;
    qint32 m_grnTag = 0;
    qint32 m_agQDefId = 0;
    invoices::excise::EditedField m_edtFld = invoices::excise::EditedField::Lines;
    bool m_filling = false;
};
