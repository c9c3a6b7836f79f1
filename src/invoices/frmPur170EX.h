#pragma once
// "Purchase Invoice" with excise, cesses and sales tax on every line. The
// line chain, footer and checks are invoices::excise; the window shows them,
// passes keys and takes lines from links.

#include "invoices/ExciseInvoice.h"
#include "invoices/ExciseInvoiceEntry.h"
#include "invoices/InvoiceWindow.h"

#include <QHash>
#include <QSet>

#include <array>
#include <functional>
#include <optional>

class frmPur170EX : public InvoiceWindow {
    Q_OBJECT
public:
    explicit frmPur170EX(QWidget* parent = nullptr);
    ~frmPur170EX() override;

    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool ShowDocument(qint32 spId) override;

    // The invoice as the window holds it: line i shows on grid row i + 1.
    const invoices::excise::ExciseInvoice& invoice() const { return m_inv; }

protected:
    // InvoiceWindow
    void buildControls() override;
    void setGridKinds() override;
    void popCombos() override;
    void wireControls() override;
    invoices::InvoiceEntry& invoiceEntry() override { return m_entry; }
    int productColumn() const override { return invoices::excise::ColPrdId; }
    int quantityColumn() const override { return invoices::excise::ColQty; }
    void newOwn() override;
    void newFigures() override { CalcTotals(); }
    void settingsRead() override;
    void partyChosen(qint32 actId) override;
    qint32 lastSavedId() const override { return m_entry.lastSave().spId; }
    QString lastSavedWords() const override { return m_entry.lastSave().amountInWords; }
    QDate newBillDate() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool prepareSave() override;
    bool ChkBeforeSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;

    // ui::FlexGridHandler
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    bool rowDeletable(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

private:
    bool productByCode(int row, const QString& code);
    bool productByName(int row, const QString& name);
    void fillProduct(int row, const orders::ProductInfo& p);
    // The key rules of a cell before its editor opens; false after saying why.
    bool keyRule(int row, int col);
    // Grid row `row` written from its line.
    void putLine(int row);
    // The line shown on grid row `row`; -1 for a row without one.
    int lineOf(int row) const;
    // The footer boxes holding a figure of the invoice, and that figure.
    std::array<QLineEdit*, 14> figureBoxes() const;
    Currency* figureOf(invoices::excise::ExciseInvoice& inv, const QLineEdit* box) const;
    // The user changed a box's text: its figure becomes what it reads.
    void boxTyped(QLineEdit* box);
    // A refused box gets back the text (and so the figure) it last accepted.
    void restoreBox(QLineEdit* box);
    // Throws std::overflow_error while a box holds a number beyond the money range.
    void checkTyped() const;
    // The invoice, `edited` deciding the other charges; throws as checkTyped.
    invoices::excise::ExciseInvoice withEditedField(invoices::excise::EditedField edited) const;
    // The footer worked out on the lines: the sums, the charges by the edited
    // field, the net and, when the net moved, the deductions. Throws
    // std::overflow_error; nothing is shown until showFooter.
    invoices::excise::ExciseInvoice workFooter(invoices::excise::EditedField edited) const;
    // Shows the footer of `inv` and keeps it as the window's invoice.
    void showFooter(const invoices::excise::ExciseInvoice& inv);
    void CalcTotals();
    // Runs a change of a footer box; a figure beyond the money range is
    // refused with its message and the box gets back what it held.
    bool footerChange(QLineEdit* box, const std::function<void()>& change);
    void otherChargeChanged(invoices::excise::EditedField field);
    bool dutyRateLeft();
    void applyDutyRate(const Currency& rate);
    void showTds(const invoices::TdsFigures& t);
    ui::GridCommitResult commitOwnCell(ui::GridCommit& c);
    void billTypeValidate();
    void tdsRateValidate(QLineEdit* rate);
    void applySourceFigures(qint32 firstOffer, Currency& dutyRate);
    void takeLineSources(const QList<invoices::LineSource>& sources, const Currency& dutyRate);
    invoices::excise::LineRules rules() const;

    QComboBox *cmbBillType = nullptr, *cmbPurAct = nullptr, *cmbChptNo = nullptr, *CmbStExc = nullptr,
              *cmbPrdTax = nullptr, *CmbSTaxType = nullptr;
    QLabel *lblAmt = nullptr, *lblPrdDisc = nullptr, *lblPackCh = nullptr, *lblExcVal = nullptr,
           *lblECess = nullptr, *lblHECess = nullptr, *lblTax = nullptr;
    QLineEdit *txtAddOthRate = nullptr, *txtAddOthVal = nullptr, *txtLessOthRate = nullptr,
              *txtLessOthVal = nullptr, *txtTransIns = nullptr;
    QLineEdit *txtTDSRate = nullptr, *txtTDSVal = nullptr, *txtTDSSurRate = nullptr, *txtTDSSurVal = nullptr,
              *txtECessRate = nullptr, *txtEcessVal = nullptr, *txtHECessRate = nullptr,
              *txtHECessVal = nullptr;

    invoices::excise::ExciseInvoiceEntry m_entry;
    std::array<QList<QWidget*>, 7> m_optionalRows;
    int m_partyMType = 0;
    qint32 m_partyTypeUnreadOf = 0; // the party whose type could not be read: the bill is not saved
    bool m_linkOnly = false;        // the link step into this kind takes invoices from links only
    invoices::excise::EditedField m_edtFld = invoices::excise::EditedField::Lines;
    // The value each other-charge box last started a recomputation with; none after New.
    std::array<std::optional<Currency>, 4> m_chargeStarted;
    Currency m_dutyRate;                   // the duty rate the lines last took from the header
    invoices::excise::ExciseInvoice m_inv; // the lines, footer and totals last worked out
    QHash<QLineEdit*, QString> m_boxText;  // each footer box's last accepted text
    QSet<const QLineEdit*> m_tooLarge;     // boxes typed beyond the money range
};
