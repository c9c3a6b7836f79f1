#pragma once
// What the two purchase-invoice windows share on top of the bill window: the
// purchase header and despatch controls, the company's settings, numbering,
// the party by code or by name (with quick creation), dates and due days and
// Load from Link. A window builds its layout, its grid and footer, and
// supplies the hooks for what it keeps its own way.

#include "bills/BillWindow.h"
#include "invoices/ExciseInvoiceEntry.h"
#include "invoices/LinkFigures.h"
#include "invoices/LinkOrderHeader.h"

#include <QDate>

#include <optional>
#include <utility>

class InvoiceWindow : public BillWindow {
    Q_OBJECT
public:
    explicit InvoiceWindow(QWidget* parent = nullptr);

    // Begins a new bill at once (the number box's Yes).
    void cmdNew_Click() override;
    // "&New": the next number of the prefix, then the number box's question.
    void CmdNew_Click();
    void CmdLink_Click();

    QString strDocStts() const { return m_docStts; }

protected:
    // ---- docservices::DocWindow
    docservices::DocEntry& docEntry() override { return invoiceEntry(); }
    void clearDocument() override;
    void afterSave() override;
    QWidget* startFocus() const override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    // ui::FlexGridHandler: a line goes on the user's word from its code or name.
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    int docKind() const override { return invoices::kPurchaseInvoice; }

    // ---- hooks
    // Builds the window and leaves it idle; a window's constructor calls it.
    void start();
    virtual void buildControls() = 0;
    virtual void setGridKinds() = 0;
    virtual void popCombos() = 0;
    virtual void wireControls() = 0;
    virtual invoices::InvoiceEntry& invoiceEntry() = 0;
    // A new document: the window's own state after the shared reset.
    virtual void newOwn() {}
    // The figures below the grid after a new document began.
    virtual void newFigures() {}
    // The date a new bill starts with: today, kept inside the year.
    virtual QDate newBillDate() const;
    // The company's settings were read.
    virtual void settingsRead() {}
    // A party was chosen (0: none).
    virtual void partyChosen(qint32 actId) { Q_UNUSED(actId); }
    // Lines were taken from links: what else the window locks.
    virtual QList<QWidget*> lockedWhenLinked() const;

    // A grid list editor, never shown by itself.
    QComboBox* gridList(const char* name);

    // ---- shared wiring and routines
    void wireShared();
    void newDocument();
    // Leaves the window idle and cleared for a stored bill about to be shown:
    // the bill's own prefix and lines take the place of a new document's
    // first line and latest prefix, so neither is made first.
    void clearForShown();
    bool invoiceNumberTyped();
    qint32 partyId() const;
    void setParty(qint32 actId);
    bool TxtPartyValidate();
    bool CboPartyValidate();
    void setDueDate();
    void fillExciseGoods();
    // The header fields both windows show alike.
    void showHeader(const invoices::InvoiceHeader& h, const QString& partyCode, const QString& partyName);
    // The header fields both windows read alike.
    void readHeader(invoices::InvoiceHeader& h) const;

    // ---- link sources
    using LinkOffer = invoices::LinkOffer;
    static std::optional<LinkOffer> readOffer(qint32 lnkNew1Id);
    // The kind word (DocIdDef.DocType) of a document kind, trimmed and upper-cased.
    static QString kindWord(int docId);
    // The source line of every picked line, walked back over the invoice's
    // link steps line by line (ReadLineSources).
    static QList<invoices::LineSource> lineSources(const QList<invoices::PickedLine>& picked);
    // The header boxes a source bill fills: the GRN when the copy names one,
    // the rest only from a bill row.
    void showHeaderCopy(const bills::HeaderCopy& c);
    // Whether a line's offer is a delivery challan's.
    static bool fromChallan(qint32 lnkNew1Id);
    // Order number and date, job and colour from an order.
    void copyOrderHeader(const invoices::OrderHeader& h);
    // Order, GRN and despatch fields from a line's own offer (never one
    // reached by walking the link steps back), as `layout` takes them.
    void copySourceHeader(qint32 lnkNew1Id, bills::InvoiceLayout layout);

    // controls both purchase invoices have
    ui::DatePicker *DTPGRNDate = nullptr, *DTPBillDate = nullptr;
    QLineEdit *TxtGRNNo = nullptr, *TxtBillNo = nullptr, *TxtRound = nullptr, *TxtDestination = nullptr,
              *TxtTnpt = nullptr;

    invoices::excise::WindowSettings m_settings;
    qint32 m_grnTag = 0;
    std::optional<QString> m_shownTerms; // TermsDelevary of the invoice shown

private:
    void readSettings();

    bool m_clearingForShown = false;
};
