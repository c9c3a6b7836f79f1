#pragma once
// What the two purchase-invoice windows share on top of the document window:
// the header, despatch, grid-list and button controls, the company's
// settings, numbering and the number box, the party by code or by name (with
// quick creation), dates and due days, the excisable goods, Load from Link
// and the search and print hand-overs. A window builds its layout, its grid
// and footer, and supplies the hooks for what it keeps its own way.

#include "docservices/DocWindow.h"
#include "docservices/LinkTarget.h"
#include "invoices/ExciseInvoiceEntry.h"
#include "platform/ui/FlexGrid.h"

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

class InvoiceWindow : public docservices::DocWindow,
                      public ui::FlexGridHandler,
                      public docservices::ILinkTarget {
    Q_OBJECT
public:
    explicit InvoiceWindow(QWidget* parent = nullptr);
    ~InvoiceWindow() override;

    void cmdNew_Click();
    void CmdLink_Click();

    QString strDocStts() const { return m_docStts; }

protected:
    // ---- docservices::DocWindow
    docservices::DocEntry& docEntry() override { return invoiceEntry(); }
    void closeEditors() override;
    void clearDocument() override;
    bool prepareSave() override;
    void afterSave() override;
    QWidget* startFocus() const override;
    bool printDocument(bool justSaved) override;
    qint32 searchDocument() override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    QString firstOfSeriesText() const override { return QStringLiteral("First Bill of the series"); }
    QString lastOfSeriesText() const override { return QStringLiteral("Last Bill of the series"); }
    QString noRecordsTitle() const override { return QStringLiteral("Search Bill"); }
    QList<QWidget*> lockedInEdit() const override;
    using ui::FlexGridHandler::deleteQuestion;

    // ---- hooks
    // Builds the window and leaves it idle; a window's constructor calls it.
    void start();
    virtual void buildControls() = 0;
    virtual void setGridKinds() = 0;
    virtual void popCombos() = 0;
    virtual void wireControls() = 0;
    virtual invoices::InvoiceEntry& invoiceEntry() = 0;
    // The grid column holding a line's product id.
    virtual int productColumn() const = 0;
    // A new document: the window's own state after the shared reset.
    virtual void newOwn() {}
    // The figures below the grid after a new document began.
    virtual void newFigures() {}
    // The company's settings were read.
    virtual void settingsRead() {}
    // A party was chosen (0: none).
    virtual void partyChosen(qint32 actId) { Q_UNUSED(actId); }
    // Lines were taken from links: what else the window locks.
    virtual QList<QWidget*> lockedWhenLinked() const;
    // The invoice just saved, for the print hand-over.
    virtual qint32 lastSavedId() const = 0;

    // ---- layout helpers, in twips
    QLabel* label(const QString& text, int left, int top, int width = 1100);
    QLineEdit* edit(const char* name, int left, int top, int width);
    ui::DatePicker* date(const char* name, int left, int top, int width = 1300);
    QComboBox* combo(const char* name, int left, int top, int width, bool editable);
    QLabel* value(const char* name, int left, int top, int width = 1100);
    QComboBox* gridList(const char* name);
    // New .. Close in a row from `left`, each `width` wide and `step` apart.
    void buildButtons(int left, int top, int width, int height, int step);

    // ---- shared wiring and routines
    void wireShared();
    invoices::InvoiceContext context() const;
    bool editable() const;
    bool rowHasProduct(int row) const;
    void newDocument();
    bool numberTyped();
    qint32 partyId() const;
    void setParty(qint32 actId);
    bool TxtPartyValidate();
    bool CboPartyValidate();
    bool CboExGoodValidate();
    void setDueDate();
    void fillExciseGoods();
    // The header fields both windows show alike.
    void showHeader(const invoices::InvoiceHeader& h, const QString& partyCode, const QString& partyName);
    // The header fields both windows read alike.
    void readHeader(invoices::InvoiceHeader& h) const;
    // A stored invoice is on screen: view mode with the grid browsable.
    void documentShown();
    // The grid cursor to line `line` (from 0) of the filled rows.
    void moveToLine(int line);

    // controls both windows have
    QLineEdit *TxtDocPrefix = nullptr, *TxtDocNo = nullptr, *TxtDueDays = nullptr;
    QPushButton *cmdUp = nullptr, *cmdDown = nullptr, *CmdLink = nullptr;
    ui::DatePicker *DTPDate = nullptr, *DTPDueDate = nullptr, *DTPGRNDate = nullptr, *DTPLRDate = nullptr,
                   *DTPOrderDate = nullptr, *DTPBillDate = nullptr;
    QComboBox *CboParty = nullptr, *CboExGood = nullptr, *CboPrd = nullptr, *CboPack = nullptr,
              *CboUnit = nullptr;
    QLineEdit *TxtParty = nullptr, *TxtGRNNo = nullptr, *txtLRNo = nullptr, *TxtOrderNo = nullptr,
              *TxtBillNo = nullptr, *TxtJW = nullptr, *TxtColor = nullptr, *txtDutyRate = nullptr;
    ui::FlexGrid* Fg = nullptr;
    QLabel *LblGross = nullptr, *LblNet = nullptr;
    QLineEdit* TxtRound = nullptr;
    QLineEdit *TxtDestination = nullptr, *TxtTnpt = nullptr, *txtVehNo = nullptr;
    QCheckBox* ChkUpStk = nullptr;
    QLabel* lblNote = nullptr;
    QPlainTextEdit* txtRmk = nullptr;
    QPushButton *CmdNew = nullptr, *CmdEdit = nullptr, *CmdDelete = nullptr, *CmdSearch = nullptr,
                *CmdPrint = nullptr, *CmdSave = nullptr, *CmdsavePrint = nullptr, *CmdCancel = nullptr,
                *CmdClose = nullptr;

    invoices::excise::WindowSettings m_settings;
    std::unique_ptr<orders::DbOrderLookups> m_lookups;
    QString m_docStts = invoices::kEnteredDirectly;
    bool m_linked = false;
    qint32 m_grnTag = 0;
    qint32 m_agQDefId = 0;
    bool m_filling = false;

private:
    void readSettings();
};
