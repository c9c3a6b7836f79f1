#pragma once
// What every bill window (the two purchase invoices and the sales bill) has
// on the document window: the controls they share, the layout helpers, the
// grid's product and list cells, the excisable goods, the state of a stored
// bill on screen and the search and print hand-overs.

#include "bills/InvoiceStore.h"
#include "docservices/DocWindow.h"
#include "docservices/LinkTarget.h"
#include "orders/OrderEntry.h"
#include "platform/ui/FlexGrid.h"

#include <QHash>

#include <memory>
#include <optional>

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

class BillWindow : public docservices::DocWindow,
                   public ui::FlexGridHandler,
                   public docservices::ILinkTarget {
    Q_OBJECT
public:
    explicit BillWindow(QWidget* parent = nullptr);
    ~BillWindow() override;

protected:
    static constexpr int kBoxHeight = 285;

    // ---- docservices::DocWindow
    void closeEditors() override;
    bool prepareSave() override;
    qint32 searchDocument() override;
    bool printDocument(bool justSaved) override;
    QString firstOfSeriesText() const override { return QStringLiteral("First Bill of the series"); }
    QString lastOfSeriesText() const override { return QStringLiteral("Last Bill of the series"); }
    QString noRecordsTitle() const override { return QStringLiteral("Search Bill"); }
    QList<QWidget*> lockedInEdit() const override;

    // ---- hooks
    // The kind of document (DocIdDef) the window enters.
    virtual int docKind() const = 0;
    // The grid column holding a line's product id, and the one of its quantity.
    virtual int productColumn() const = 0;
    virtual int quantityColumn() const = 0;
    GridCell lineQuantityCell(int line) const override;
    bool holdsLines() const override;
    // The bill just saved, for the print hand-over.
    virtual qint32 lastSavedId() const = 0;
    // Its net amount in words, as the save wrote it.
    virtual QString lastSavedWords() const = 0;
    // The net amount whose words a reprint shows.
    virtual Currency printedNet() const;
    // The status the stock header and the voucher carry: the session's
    // (strSttsId, "1"), whether the bill was typed or taken from links.
    virtual QString contextStatus() const;

    // ---- layout helpers, in twips
    QLabel* label(const QString& text, int left, int top, int width = 1100);
    QLineEdit* edit(const char* name, int left, int top, int width, int height = kBoxHeight);
    ui::DatePicker* date(const char* name, int left, int top, int width = 1300, int height = kBoxHeight);
    QComboBox* combo(const char* name, int left, int top, int width, bool editable);
    QLabel* value(const char* name, int left, int top, int width = 1100, int height = kBoxHeight);
    // New .. Close in a row from `left`, each `width` wide and `step` apart;
    // Print and Save & Print take no place and stay hidden unless `printShown`.
    void buildBillButtons(int left, int top, int width, int height, int step, bool printShown = false);
    // Column editors by kind (0 text, 1 number, 2 set by the window, else
    // none) from column `first`; columns after `lastShown` have no width.
    void setColumnKinds(int first, int count, int lastShown, int (*kind)(int));
    // The grid's text editor named, Enter kept on the row, the window as its
    // handler; Enter in the grid and its `lists` is the grid's own.
    void finishGrid(std::initializer_list<QWidget*> lists);
    // The product, packing and unit lists of the grid, none chosen.
    void fillGridLists();
    // The keyboard set-up every bill window starts its wiring with.
    void wireKeys();
    // The document buttons, the number box, and the grid growing with the
    // window, what lies below it moving down; the controls laid out by then.
    void wireDocument();

    // ---- figures as the boxes and cells show them
    static Currency num(const QString& text);
    static QString fmt2(const Currency& c) { return c.toString(2); }
    static QString plain(const Currency& c) { return c.toString(); }

    // ---- shared routines
    bills::InvoiceContext context() const;
    bool editable() const;
    bool rowHasProduct(int row) const;
    // The grid cursor to line `line` (from 0) of the filled rows.
    void moveToLine(int line);
    // A stored bill is on screen: view mode with the grid browsable.
    void billShown();
    // A product by code or by name; none after saying why.
    std::optional<orders::ProductInfo> findProduct(const QString& text, bool byCode);
    // Says that no product has `text` for its code or name.
    virtual void productMissing(const QString& text, bool byCode);
    // A product by id; none when missing, or after reporting a failed read as `errorNo`.
    std::optional<orders::ProductInfo> productOf(qint32 prdId, int errorNo);
    // The product code and name of a stored line; `placeholder` names a line of product -1.
    void showProduct(int row, qint32 prdId, int codeCol, int nameCol, const QString& placeholder);
    // showProduct for the rows of one stored bill: each product read once.
    class ProductNames {
    public:
        explicit ProductNames(BillWindow& window) : m_window(window) {}
        void show(int row, qint32 prdId, int codeCol, int nameCol, const QString& placeholder);

    private:
        BillWindow& m_window;
        QHash<qint32, orders::ProductInfo> m_read;
    };
    // The text of the item of `list` with id `id`, or none.
    static QString listText(const QComboBox* list, qint32 id);
    // The same for many lines: the list's texts by id, read once.
    class ListTexts {
    public:
        explicit ListTexts(const QComboBox* list);
        QString operator()(qint32 id) const { return m_texts.value(id); }

    private:
        QHash<qint32, QString> m_texts;
    };
    // A packing or unit chosen in the grid: its id into `idCol` and `chosen` (0 for none); a name not
    // in the list is refused.
    ui::GridCommitResult commitListCell(ui::GridCommit& c, int idCol, bool packing, qint32* chosen = nullptr);
    bool CboExGoodValidate();

    // controls every bill window has
    QLineEdit *TxtDocPrefix = nullptr, *TxtDocNo = nullptr, *TxtDueDays = nullptr;
    QPushButton *cmdUp = nullptr, *cmdDown = nullptr, *CmdLink = nullptr;
    ui::DatePicker *DTPDate = nullptr, *DTPDueDate = nullptr, *DTPOrderDate = nullptr, *DTPLRDate = nullptr;
    QComboBox *CboParty = nullptr, *CboExGood = nullptr, *CboPrd = nullptr, *CboPack = nullptr,
              *CboUnit = nullptr;
    QLineEdit *TxtParty = nullptr, *TxtOrderNo = nullptr, *TxtJW = nullptr, *TxtColor = nullptr,
              *txtDutyRate = nullptr, *txtLRNo = nullptr, *txtVehNo = nullptr;
    ui::FlexGrid* Fg = nullptr;
    QLabel *LblGross = nullptr, *LblNet = nullptr, *lblNote = nullptr;
    QCheckBox* ChkUpStk = nullptr;
    QPlainTextEdit* txtRmk = nullptr;
    QPushButton *CmdNew = nullptr, *CmdEdit = nullptr, *CmdDelete = nullptr, *CmdSearch = nullptr,
                *CmdPrint = nullptr, *CmdSave = nullptr, *CmdsavePrint = nullptr, *CmdCancel = nullptr,
                *CmdClose = nullptr;

    std::unique_ptr<orders::DbOrderLookups> m_lookups;
    QString m_docStts = bills::kEnteredDirectly;
    bool m_linked = false;
    qint32 m_agQDefId = 0;
    bool m_filling = false;
};
