#pragma once
// "Quotation Received": the offers vendors send, with product lines, a
// discount per line and free-text terms. The line and terms grids show a
// QuotGrid; the arithmetic, checks and store are QuotEntry, QuotGrid and
// QuotStore. The window holds its layout, the party look-ups and the keys.

#include "docservices/DocWindow.h"
#include "orders/OrderLookups.h"
#include "platform/ui/FlexGrid.h"
#include "requisitions/QuotDocEntry.h"
#include "requisitions/QuotGrid.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DatePicker;
}

class frmQuotRec : public docservices::DocWindow, public ui::FlexGridHandler {
    Q_OBJECT
public:
    explicit frmQuotRec(QWidget* parent = nullptr);
    ~frmQuotRec() override;

    // lngTrnId is the SPId on screen.
    const requisitions::QuotGrid& grid() const { return *m_grid; }

    bool ShowDocument(qint32 spId) override;

protected:
    // docservices::DocWindow
    docservices::DocEntry& docEntry() override { return m_doc; }
    bool prepareSave() override;
    void clearDocument() override;
    bool ChkBeforeSave() override;
    void readControls() override;
    void afterDelete() override;
    bool printDocument(bool justSaved) override;
    qint32 searchDocument() override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override;
    QString firstOfSeriesText() const override;
    QString lastOfSeriesText() const override;
    QString noRecordsTitle() const override;

    // ui::FlexGridHandler
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    bool acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind,
                         const QKeyEvent& key) override;
    void prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    ui::GridFocusOut editorFocusOut(ui::FlexGrid& grid, int row, int col) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    void rowAboutToBeDeleted(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

private:
    void buildControls();
    void SetGridKinds();
    void PopCombos();
    void wireControls();
    void NewDocument();
    // No to the add question keeps the typed number in the box.
    NumberOnNo numberOnNo() const override { return NumberOnNo::Keep; }
    void newUnderNumber() override;
    bool partyCodeLeft();
    bool partyNameLeft();
    void setParty(qint32 actId);
    void renderLines();
    void renderTerms();
    ui::GridCommitResult commitLine(ui::GridCommit& c);
    ui::GridCommitResult commitTerm(ui::GridCommit& c);
    requisitions::QuotHeader header() const;

    QLineEdit* TxtDocPrefix = nullptr;
    QLineEdit* TxtDocNo = nullptr;
    ui::DatePicker* DTPDate = nullptr;
    QLineEdit* TxtBillNo = nullptr;
    ui::DatePicker* DTPBillDate = nullptr;
    QLineEdit* TxtParty = nullptr;
    QComboBox* CmbParty = nullptr;
    ui::FlexGrid* Fg = nullptr;
    QLabel* LblNet = nullptr;
    ui::FlexGrid* fgTerm = nullptr;
    QPlainTextEdit* txtRmk = nullptr;
    QComboBox* cmbPrd = nullptr;
    QComboBox* cmbUnit = nullptr;
    QComboBox* cmbTerm = nullptr;

    std::unique_ptr<orders::DbOrderLookups> m_lookups;
    std::unique_ptr<requisitions::QuotGrid> m_grid;
    requisitions::QuotDocEntry m_doc;
    qint32 m_actId = 0; // TxtParty.Tag
};
