#pragma once
// "Sales Invoice": the sales bill with excise at document level, sales tax
// or C.S.T., surcharge and TOT. The figures are sales::SalesBillCalc, the
// save and delete sales::SalesBillEntry; the window shows them, passes keys,
// takes lines from links and loads a delivery challan as one line.

#include "bills/BillWindow.h"
#include "docservices/Parties.h"
#include "sales/SalesInvoice.h"

class QRadioButton;
class QTimeEdit;

class frmSales165 : public BillWindow {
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

    void cmdNew_Click() override;
    void CmdLink_Click();
    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool ShowDocument(qint32 spId) override;

    // The lines and footer the grid and the boxes show.
    const sales::SalesInvoice& invoice() const { return m_bill; }
    const sales::SalesFooter& footer() const { return m_bill.footer; }
    QString strDocStts() const { return m_docStts; }
    bool bLinked() const { return m_linked; }

protected:
    docservices::DocEntry& docEntry() override { return m_entry; }
    void clearDocument() override;
    bool ChkBeforeSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;
    void afterSave() override {}
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    void afterDelete() override;

    // BillWindow
    int docKind() const override { return bills::kSalesBill; }
    int productColumn() const override { return ColPrdId; }
    int quantityColumn() const override { return ColQty; }
    qint32 lastSavedId() const override { return m_entry.lastSave().spId; }
    QString lastSavedWords() const override { return m_entry.lastSave().amountInWords; }
    Currency printedNet() const override { return m_bill.footer.net; }
    QString contextStatus() const override;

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

    // states and numbering
    void newDocument();
    bool prefixLeft();
    bool numberLeft();
    void setDueDate();
    void setDueDays();

    // accounts
    struct AccountBox {
        QLineEdit* code;
        QComboBox* name;
        const char* noun;
    };
    const QStringList& groupTypes(const QLineEdit* code) const; // accepted by the account of that code box
    qint32 accountId(const QLineEdit* code) const;
    void setAccount(const AccountBox& box, qint32 actId);
    // The account the box's tag holds, whatever its group; none when the tag is empty or the account gone.
    std::optional<Parties::Party> heldAccount(const AccountBox& box) const;
    bool accountCodeLeft(const AccountBox& box);
    bool accountNameLeft(const AccountBox& box);

    // lines
    // The line of grid row `row`; -1 for the entry row.
    int lineOf(int row) const;
    QString rateText(const sales::SalesLine& l) const;
    // Grid row `row` written from its line.
    void putLine(int row);
    bool productFill(int row, qint32 prdId);
    bool productByCode(int row, const QString& code);
    bool productByName(int row, const QString& name);
    bool dutyRateChanged();
    bool dutyRateLeft();

    // footer
    // False when a figure would go beyond the money range: the footer stays
    // as it was after saying so.
    bool CalcTotals();
    static void tooLarge();
    void writeFooter(int except = -2);
    void footerTyped(int code, QLineEdit* box);
    bool footerLeft(int code, QLineEdit* box);
    void taxChosen(bool cst);
    void lockTaxBoxes();

    // links and challan
    bool TxtDcNoValidate();
    void removeChallanLines();
    void fillFromSource(qint32 lnkNew1Id);

    QLineEdit* TxtDcNo = nullptr;
    ui::DatePicker *DTPDCDate = nullptr, *DTPIssDate = nullptr, *DTPRemDate = nullptr;
    QTimeEdit *DTPIssTime = nullptr, *DTPRemTime = nullptr;
    QLineEdit *TxtCnge = nullptr, *TxtCustCode = nullptr, *TxtChptNo = nullptr;
    QComboBox *CboCnge = nullptr, *CboCustName = nullptr, *CmbSTaxType = nullptr;
    QLabel *lblSubTot1 = nullptr, *lblExcVal = nullptr, *lblSubTot2 = nullptr;
    QLineEdit *TxtDiscRate = nullptr, *TxtDiscVal = nullptr, *txtPackRate = nullptr, *txtPackVal = nullptr,
              *TxtETRate = nullptr, *TxtETVal = nullptr, *TxtSTaxRate = nullptr, *TxtSTaxVal = nullptr,
              *TxtAORate = nullptr, *TxtAOVal = nullptr, *txtSurRate = nullptr, *txtSurVal = nullptr,
              *txtTOTRate = nullptr, *txtTOTVal = nullptr, *txtTransIns = nullptr;
    QRadioButton *optSTax = nullptr, *optCST = nullptr;

    sales::SalesBillEntry m_entry;
    sales::SalesInvoice m_bill; // the lines and footer last worked out
    bool m_strict = false;
    QString m_linkDcNo; // the challan number a link filled in
    int m_edtFld = sales::AllFields;
    QLineEdit* m_footerBoxes[sales::kFooterFieldCount] = {};
    // What each footer box and the duty rate showed when the footer last took them.
    QString m_boxText[sales::kFooterFieldCount];
    QString m_dutyText;
};
