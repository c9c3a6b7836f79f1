#pragma once
// "Delivery Challan": goods sent out to a party, entered line by line, taken
// from what earlier documents offer, or copied from a challan of another
// company of the installation. The grid's rows, checks and store are
// ChallanGrid, ChallanStore and ChallanCopy; the window holds its layout,
// the account and customer look-ups and the keys.

#include "docservices/DocWindow.h"
#include "docservices/LinkTarget.h"
#include "platform/ui/FlexGrid.h"
#include "sales/ChallanDocEntry.h"
#include "sales/ChallanEntry.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DatePicker;
}

class frmDC164 : public docservices::DocWindow, public ui::FlexGridHandler, public docservices::ILinkTarget {
    Q_OBJECT
public:
    explicit frmDC164(QWidget* parent = nullptr);
    ~frmDC164() override;

    const sales::ChallanGrid& grid() const { return *m_grid; }
    QString strDocStts() const { return m_docStts; }
    bool bLinked() const { return m_grid->linked; }
    bool bStrict() const { return m_strict; }

    void CmdLink_Click();
    void CmdSelComp_Click();
    bool ShowDocument(qint32 spId) override;
    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool holdsLines() const override;

protected:
    // docservices::DocWindow
    docservices::DocEntry& docEntry() override { return m_doc; }
    bool prepareSave() override;
    void clearDocument() override;
    bool ChkBeforeSave() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;
    GridCell lineQuantityCell(int line) const override;
    bool printDocument(bool justSaved) override;
    qint32 searchDocument() override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    QString firstOfSeriesText() const override;
    QString lastOfSeriesText() const override;
    QString noRecordsTitle() const override;

    // ui::FlexGridHandler
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    void prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    ui::GridFocusOut editorFocusOut(ui::FlexGrid& grid, int row, int col) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    void rowAboutToBeDeleted(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void SetGridKinds();
    void PopCombos();
    void wireControls();
    void NewDocument();
    void newUnderNumber() override;
    bool accountCodeLeft(bool customer);
    bool accountNameLeft(bool customer);
    bool dcNoLeft();
    void setAccount(bool customer, qint32 actId, const QString& code, const QString& name);
    void renderLines();
    sales::ChallanHeader header() const;
    void setLinkedMode();

    QLineEdit* TxtDocPrefix = nullptr;
    QLineEdit* TxtDocNo = nullptr;
    ui::DatePicker* DTPDate = nullptr;
    QLabel* lblCompName = nullptr;
    QPushButton* CmdSelComp = nullptr;
    QLineEdit* TxtDCNo = nullptr;
    QLineEdit* TxtParty = nullptr;
    QComboBox* CboParty = nullptr;
    QPushButton* CmdLink = nullptr;
    QLineEdit* TxtCustomer = nullptr;
    QComboBox* CboCustomer = nullptr;
    QLineEdit* TxtJW = nullptr;
    QLineEdit* TxtColor = nullptr;
    QLineEdit* TxtOrderNo = nullptr;
    ui::DatePicker* DTPOrderDate = nullptr;
    QLineEdit* TxtInvNo = nullptr;
    ui::DatePicker* DTPInvDate = nullptr;
    QLineEdit* TxtTnpt = nullptr;
    QLineEdit* txtVehNo = nullptr;
    QLineEdit* TxtLRNo = nullptr;
    ui::DatePicker* DTPLRDate = nullptr;
    ui::FlexGrid* Fg = nullptr;
    QPlainTextEdit* txtRmk = nullptr;
    QLabel* LblNet = nullptr;
    QLabel* lblNote = nullptr;
    QComboBox* CboPrd = nullptr;
    QComboBox* CboPack = nullptr;
    QComboBox* CboUnit = nullptr;

    std::unique_ptr<sales::ChallanLookups> m_lookups;
    std::unique_ptr<sales::ChallanGrid> m_grid;
    sales::ChallanDocEntry m_doc;
    qint32 m_actId = 0;  // TxtParty.Tag
    qint32 m_custId = 0; // TxtCustomer.Tag
    QString m_docStts = QStringLiteral("1");
    qint32 m_agQDefId = 0;
    QString m_savedWords; // the net in words of the challan the last save wrote
    bool m_strict = false;
    bool m_partyAdding = false;
    bool m_copyIncomplete = false; // a copy stopped at a product the company lacks
    // The company and year chosen with "Select Company" to copy a challan from.
    int m_srcNewId = 0, m_srcOldId = 0;
};
