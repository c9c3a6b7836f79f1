#pragma once
// "Sales Invoice": the sales bill with excise at document level, sales tax
// or C.S.T., surcharge and TOT. The figures are sales::SalesBillCalc, the
// save and delete sales::SalesBillEntry; the window shows them, passes keys,
// takes lines from links and loads a delivery challan as one line.

#include "docservices/DocWindow.h"
#include "docservices/LinkTarget.h"
#include "platform/ui/FlexGrid.h"
#include "sales/SalesBill.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace orders {
class DbOrderLookups;
}
namespace ui {
class DatePicker;
}

class frmSales165 : public docservices::DocWindow,
                    public ui::FlexGridHandler,
                    public docservices::ILinkTarget {
    Q_OBJECT
public:
    // Columns of the item grid.
    enum Col {
        ColSrNo = 0,
        ColCode,
        ColName,
        ColNos,
        ColPack,
        ColQty,
        ColUnit,
        ColRate,
        ColAssVal,
        ColExRate,
        ColDuty,
        ColAmount,
        ColRemark,
        ColPrdId,
        ColPackId,
        ColLnkNew2Id,
        ColLnkNew1Id,
        ColBalQty,
        ColSrcRate,
        ColUnitId,
        ColSrcSrNo,
        ColCount
    };

    explicit frmSales165(QWidget* parent = nullptr);
    ~frmSales165() override;

    void cmdNew_Click();
    void CmdLink_Click();
    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool ShowDocument(qint32 spId) override;

    // The lines as the grid holds them (rows with a product).
    QList<sales::SalesLine> gridLines() const;
    QString strDocStts() const { return m_docStts; }
    bool bLinked() const { return m_linked; }
    const sales::SalesFooter& footer() const { return m_footer; }

protected:
    docservices::DocEntry& docEntry() override { return m_entry; }
    void closeEditors() override;
    void clearDocument() override;
    bool prepareSave() override;
    bool ChkBeforeSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;
    void afterSave() override {}
    bool printDocument(bool justSaved) override;
    qint32 searchDocument() override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    void afterDelete() override;
    QString firstOfSeriesText() const override { return QStringLiteral("First Bill of the series"); }
    QString lastOfSeriesText() const override { return QStringLiteral("Last Bill of the series"); }
    QString noRecordsTitle() const override { return QStringLiteral("Search Bill"); }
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
    // layout and set-up
    void buildControls();
    void buildFooter();
    void setGridKinds();
    void popCombos();
    void wireControls();
    void readSettings();
    invoices::InvoiceContext context() const;

    // states and numbering
    void newDocument();
    bool editable() const;
    bool prefixLeft();
    bool numberLeft();
    void setDueDate();
    void setDueDays();

    // accounts and excisable goods
    struct AccountBox {
        QLineEdit* code;
        QComboBox* name;
        const char* noun;
    };
    qint32 accountId(const QLineEdit* code) const;
    void setAccount(const AccountBox& box, qint32 actId);
    bool accountCodeLeft(const AccountBox& box);
    bool accountNameLeft(const AccountBox& box);
    bool CboExGoodValidate();

    // lines
    bool rowHasProduct(int row) const;
    sales::SalesLine lineAt(int row) const;
    void putFigures(int row, const sales::SalesLine& l);
    bool productFill(int row, qint32 prdId);
    bool productByCode(int row, const QString& code);
    bool productByName(int row, const QString& name);
    void dutyRateChanged();

    // footer
    void CalcTotals();
    void writeFooter(int except = -2);
    void footerTyped(int code, QLineEdit* box);
    bool footerLeft(int code, QLineEdit* box);
    void taxChosen(bool cst);
    void lockTaxBoxes();

    // links and challan
    bool TxtDcNoValidate();
    void removeChallanLines();
    void fillFromSource(qint32 lnkNew1Id);

    QLineEdit *TxtDocPrefix = nullptr, *TxtDocNo = nullptr, *TxtDueDays = nullptr, *TxtDcNo = nullptr;
    QPushButton *cmdUp = nullptr, *cmdDown = nullptr, *CmdLink = nullptr;
    ui::DatePicker *DTPDate = nullptr, *DTPDueDate = nullptr, *DTPDCDate = nullptr, *DTPOrderDate = nullptr,
                   *DTPLRDate = nullptr, *DTPIssDate = nullptr, *DTPRemDate = nullptr;
    QTimeEdit *DTPIssTime = nullptr, *DTPRemTime = nullptr;
    QLineEdit *TxtParty = nullptr, *TxtCnge = nullptr, *TxtCustCode = nullptr;
    QComboBox *CboParty = nullptr, *CboCnge = nullptr, *CboCustName = nullptr, *CboExGood = nullptr;
    QLineEdit *TxtOrderNo = nullptr, *TxtJW = nullptr, *TxtColor = nullptr, *TxtChptNo = nullptr,
              *txtDutyRate = nullptr, *txtLRNo = nullptr, *txtVehNo = nullptr;
    ui::FlexGrid* Fg = nullptr;
    QComboBox *CboPrd = nullptr, *CboPack = nullptr, *CboUnit = nullptr, *CmbSTaxType = nullptr;
    QLabel *LblGross = nullptr, *lblSubTot1 = nullptr, *lblExcVal = nullptr, *lblSubTot2 = nullptr,
           *LblNet = nullptr, *lblNote = nullptr;
    QLineEdit *TxtDiscRate = nullptr, *TxtDiscVal = nullptr, *txtPackRate = nullptr, *txtPackVal = nullptr,
              *TxtETRate = nullptr, *TxtETVal = nullptr, *TxtSTaxRate = nullptr, *TxtSTaxVal = nullptr,
              *TxtAORate = nullptr, *TxtAOVal = nullptr, *txtSurRate = nullptr, *txtSurVal = nullptr,
              *txtTOTRate = nullptr, *txtTOTVal = nullptr, *txtTransIns = nullptr;
    QRadioButton *optSTax = nullptr, *optCST = nullptr;
    QCheckBox* ChkUpStk = nullptr;
    QPlainTextEdit* txtRmk = nullptr;
    QPushButton *CmdNew = nullptr, *CmdEdit = nullptr, *CmdDelete = nullptr, *CmdSearch = nullptr,
                *CmdPrint = nullptr, *CmdSave = nullptr, *CmdsavePrint = nullptr, *CmdCancel = nullptr,
                *CmdClose = nullptr;

    sales::SalesBillEntry m_entry;
    std::unique_ptr<orders::DbOrderLookups> m_lookups;
    sales::SalesFooter m_footer;
    QString m_docStts;
    bool m_linked = false;
    bool m_strict = false;
    bool m_filling = false;
    qint32 m_agQDefId = 0;
    QString m_linkDcNo; // the challan number a link filled in
    int m_edtFld = sales::AllFields;
    QLineEdit* m_footerBoxes[sales::kFooterFieldCount] = {};
};
