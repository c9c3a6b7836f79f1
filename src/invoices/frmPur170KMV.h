#pragma once
// "Purchase Invoice" with duty, sales tax and charges on the document as a
// whole. The line chain, the footer chain with its twenty charge boxes and
// the checks are ChargesInvoice's; the window shows the model, passes keys to it
// and takes lines from links.

#include "invoices/ChargesStore.h"
#include "invoices/InvoiceWindow.h"

#include <array>

class frmPur170KMV : public InvoiceWindow {
    Q_OBJECT
public:
    explicit frmPur170KMV(QWidget* parent = nullptr);
    ~frmPur170KMV() override;

    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool ShowDocument(qint32 spId) override;

    // The invoice as the window holds it (tests read it).
    const invoices::ChargesInvoice& invoice() const { return m_entry.inv; }

protected:
    // InvoiceWindow
    void buildControls() override;
    void setGridKinds() override;
    void popCombos() override;
    void wireControls() override;
    invoices::InvoiceEntry& invoiceEntry() override { return m_entry; }
    int productColumn() const override { return invoices::KColPrdId; }
    int quantityColumn() const override { return invoices::KColQty; }
    void newOwn() override;
    void newFigures() override { renderFooter(); }
    QList<QWidget*> lockedWhenLinked() const override;
    qint32 lastSavedId() const override { return m_entry.lastSave().spId; }
    QString lastSavedWords() const override { return m_entry.lastSave().amountInWords; }

    bool ChkBeforeSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // ui::FlexGridHandler
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    void prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

private:
    // ---- lines (frmPur170KMV.cpp)
    invoices::ChargesInvoice& inv() { return m_entry.inv; }
    void putLine(int row);
    void renderGrid();
    bool fillProduct(int row, const QString& text, bool byCode);
    bool removeLineAt(int row);
    invoices::TaxLookup taxLookup();
    void syncHeader();

    // ---- footer (frmPur170KMVFooter.cpp)
    void renderFooter(int skipBox = -1);
    static void tooLarge();
    bool chargeBoxKey(int box, QKeyEvent* key);
    void chargeBoxEdited(int box);
    bool chargeBoxLeft(int box);
    void dutyRateEdited();
    bool dutyRateLeft();
    bool docTaxLeft();
    void selectTax(int code);

    // ---- links (frmPur170KMVLinks.cpp)
    void copySourceCharges();
    void copyOrderCharges(const QList<invoices::LineSource>& sources);
    void copyBillCharges(qint32 spId);
    void lockStockForChallan();

    invoices::ChargesInvoiceEntry m_entry;

    // controls of this window alone
    QLineEdit* TxtChptNo = nullptr;
    QComboBox *CboTax = nullptr, *CboTaxType = nullptr;
    std::array<QLineEdit*, invoices::FooterBoxCount> m_box{};
    // What each charge box and the duty rate showed when the footer last took them.
    std::array<QString, invoices::FooterBoxCount> m_boxText{};
    QString m_dutyText;
    QLabel *lblTotAmt = nullptr, *lblExcVal = nullptr, *lblSubTot1 = nullptr, *lblSubTot2 = nullptr;
    QLineEdit* txtTransIns = nullptr;
};
