#pragma once
// What the two purchase-order entry windows share: the state of the order on
// screen, the header, vendor, grid and button controls, and the routines that
// number, browse, search, edit, delete, print and save an order. A window
// builds the controls and supplies the hooks for what it keeps its own way:
// its entry state, footer, display of a stored order and the save request.

#include "core/Currency.h"
#include "docservices/LinkTarget.h"
#include "orders/KmvEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "platform/ui/FlexGrid.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DatePicker;
}

class OrderWindow : public QWidget, public ui::FlexGridHandler, public docservices::ILinkTarget {
    Q_OBJECT
public:
    explicit OrderWindow(QWidget* parent = nullptr);
    ~OrderWindow() override;

    // Public state of the window.
    qint32 lngTrnId = 0;      // SPOrdId of the order on screen, 0 for none
    qint32 lngTemp = 0;       // copy taken after display and save
    qint32 Frm_lngTrnId = 0;  // when set before the window is first shown, that order is shown

    // Lines picked in the pending-line picker.
    void ShowGrid(const docservices::ArrSelPrd& lines) override;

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

    // ---- hooks
    virtual orders::EntryHead& head() = 0;
    virtual void clearWindow() = 0; // ClearCtrls with the entry state
    virtual void NewDocument() = 0;
    virtual void renderAll() = 0;
    // Takes the lines picked from links and shows them.
    virtual void takePicked(const QList<orders::PickedLine>& picked) = 0;
    virtual orders::CheckResult checkEntry(const orders::KmvEntry::HeaderInputs& inputs) = 0;
    // Completes the request whose header holds the shared fields.
    virtual void fillSaveRequest(orders::SaveRequest& req) = 0;
    // The net written in words for the print window.
    virtual Currency netInWords() const = 0;
    // Shows a loaded order in the entry state.
    virtual void showEntry(const orders::OrderDoc& doc) = 0;
    // Whether a loaded order belongs on this window.
    virtual bool acceptsOrder(const orders::OrderHeader& h) const = 0;
    // The order type, the caption and what else the window shows of a header.
    virtual void showHeader(const orders::OrderHeader& h) = 0;
    // Whether a typed number of a stored order that is not shown here offers a new order.
    virtual bool offersNewOverHiddenOrder() const = 0;
    // The document kind to print the order on screen with; none to print nothing.
    virtual std::optional<int> printKind() = 0;
    // Keys of the window's own controls; true when eaten.
    virtual bool ownKey(QObject* watched, QKeyEvent* key);
    // The entry state that keeps the terms and extra fields.
    virtual orders::KmvEntry& termsEntry() = 0;
    // A term row went away: the figures below the grids follow.
    virtual void termsChanged() = 0;

    // ---- layout: a control named and placed in twips
    QLabel* label(const char* name, const QString& text, int left, int top, int width = 0, int height = 255);
    QLineEdit* edit(const char* name, int left, int top, int width, int height = 285);
    QPushButton* button(const char* name, const QString& text, int left, int top, int width, int height = 360);

    // ---- shared routines
    void wireShared(); // key filters, validation and buttons of the shared controls
    void lockWindow(); // ClearLockCtrls
    void toIdle();     // ClearLockCtrls, ClearCtrls, NewDocument
    orders::OrderContext context() const;
    void proposeNumber();
    bool numberTyped();
    void reloadNumber();
    void closeBrowse() { m_bBrowse = false; }
    void browse(bool up);
    void hideEditors();
    void showInfo(const QString& text, const QString& title = {});
    void openPrintWindow(int docId);

    bool TxtPartyValidate();
    bool CboPartyValidate();
    void AddPartyFromDoc(const QString& name);
    void setParty(qint32 actId);
    qint32 partyId() const;
    void focusCheck(const orders::CheckResult& r);

    // ---- terms and extra fields
    void renderTerms();
    void renderExtras();
    ui::GridCommitResult commitTerm(ui::GridCommit& c);
    ui::GridCommitResult commitExtra(ui::GridCommit& c);
    void installListTyping(QComboBox* combo);
    static void showRefusal(const orders::CellResult& r);
    static bool refused(const orders::CellResult& r); // true, after its box, when refused
    static QString idText(qint32 id);

    std::unique_ptr<orders::DbOrderLookups> m_lookups;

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

    // controls both windows have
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
    QLabel* lblTotStax = nullptr;
    QLabel* LblNetAmt = nullptr;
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
    QComboBox* CboTerm = nullptr;
    QLineEdit* txtValue = nullptr;
    QLineEdit* TxtExtra = nullptr;
};
