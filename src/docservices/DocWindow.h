#pragma once
// The base of every document entry window. It owns the modes (new, browse,
// edit, saved) and which buttons each mode leaves usable, the number box, the
// browse arrows, search, edit and delete behind the edit/delete password and
// the document's use, the hand-over to the print window, the save hand-off
// (busy cursor while another user holds the file, the messages of a refused
// save) and the status-bar line after a save or a print. It also lets the
// window's access keys win over the main menu while the window is active, and
// grows the window's grids and remark boxes when the window is enlarged.
// A window supplies its layout, its DocEntry and its own rules.

#include "core/HandOver.h"
#include "docservices/DocEntry.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Db.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;

namespace ui {
class DatePicker;
class FlexGrid;
class FlexGridHandler;
} // namespace ui

namespace docservices {

enum class DocMode {
    Idle, // nothing on screen or a document shown: New, Search, browse
    New,  // a new document being typed
    Edit, // a stored document being changed
};

// The standard buttons; a window without one leaves it null.
struct DocButtons {
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdSavePrint = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
};

// How a control follows an enlarged window.
enum Grow : unsigned {
    GrowWidth = 1,  // wider by the extra width
    GrowHeight = 2, // taller by the extra height
    MoveRight = 4,  // right by the extra width
    MoveDown = 8,   // down by the extra height
};

class DocWindow : public QWidget {
    Q_OBJECT
public:
    explicit DocWindow(QWidget* parent = nullptr);
    ~DocWindow() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    qint32 lngTrnId = 0;     // the stored document on screen, 0 for none
    qint32 lngTemp = 0;      // copy taken after display and save
    qint32 Frm_lngTrnId = 0; // when set before the window is first shown, that document is shown

    bool bAddNew() const { return m_bAddNew; }
    bool bBrowse() const { return m_bBrowse; }
    bool bSaved() const { return m_bSaved; }
    DocMode mode() const { return m_mode; }
    // The last status-bar line this window wrote.
    QString statusText() const { return m_status; }

    // The next free number of the prefix, taken as if typed (numberTyped);
    // a window that begins its new document otherwise overrides it.
    virtual void cmdNew_Click();
    void cmdEdit_Click();
    void cmdPrint_Click();
    void cmdDelete_Click();
    void cmdSearch_Click();
    void cmdSave_Click();
    void cmdSavePrint_Click();
    void cmdCancel_Click();
    void cmdClose_Click();
    void cmdUp_Click() { browse(true); }
    void cmdDown_Click() { browse(false); }

    // Checks and writes the document on screen; true when it was written.
    // The box being left is checked first, as leaving it would.
    bool SaveDocument();
    // The id of the document the last save wrote.
    qint32 savedId() const { return m_savedId; }
    // Shows a stored document; false when there is none to show here.
    virtual bool ShowDocument(qint32 id) = 0;

    // Tests: runs inside every loadShown, after the window's rows were read
    // and before the document's number and mark are; none when empty.
    static void setAfterLoadHook(std::function<void(qint32 id)> hook);

protected:
    // ---- what the window supplies
    virtual DocEntry& docEntry() = 0;
    // Closes the grid editors: those of the item grids unless a window says otherwise.
    virtual void closeEditors();
    // Before the checks of a save: the open cell editors committed through
    // their columns' routines; false when nothing may be saved now (a
    // refused cell keeps its editor and the focus).
    virtual bool prepareSave();
    // Clears the controls and the entry for a new document (ClearCtrls + NewDocument).
    virtual void clearDocument() = 0;
    // The checks before save that need the window (focus); true to go on.
    virtual bool ChkBeforeSave();
    // Copies what the user typed into the entry, after the checks.
    virtual void readControls() {}
    // After a save went through, before the window goes idle.
    virtual void saved(const DocOutcome& r) { Q_UNUSED(r); }
    // The cell of the quantity of line `line` (from 1), where the cursor goes
    // when a refused save names that line; no grid when the window has none.
    struct GridCell {
        ui::FlexGrid* grid = nullptr;
        int row = -1;
        int col = -1;
    };
    virtual GridCell lineQuantityCell(int line) const {
        Q_UNUSED(line);
        return {};
    }
    // The cursor and the keys on that cell, its editor closed.
    virtual void focusRefusedLine(int line);
    // The window after a save (cmdSave): idle again, focus where the user starts.
    virtual void afterSave();
    // After a delete went through and the window is idle.
    virtual void afterDelete() {}
    // Where the user starts typing when the window is idle.
    virtual QWidget* startFocus() const;
    // Where the keys go when a stored document has been found and shown: the
    // number box, from which the user goes on (another number, the arrows,
    // Edit or Delete by their keys).
    virtual QWidget* shownFocus() const;
    // A document to print is on screen (or, for a list window, always).
    virtual bool hasDocument() const { return lngTrnId > 0; }
    // Opens the print window for the document on screen, or for the one just
    // saved; false when nothing was printed.
    virtual bool printDocument(bool justSaved) {
        Q_UNUSED(justSaved);
        return false;
    }
    // What the print window of this print is handed: the document and its
    // words, with the print's name in the status panel.
    DocHandOver printHandOver(int docId, qint32 trnId, const QString& amtWords = {}) const;
    // The search list's choice, 0 for none.
    virtual qint32 searchDocument() { return 0; }
    // Whether the document on screen may be edited at all; shows why not.
    virtual bool mayEdit() { return true; }
    // Edit mode has begun: the window locks what the use forbids and sets the focus.
    virtual void editStarted(const DocUse& use) { Q_UNUSED(use); }
    // The delete question, and whether delete asks the edit/delete password.
    virtual QString deleteQuestion() const { return QStringLiteral("Are you sure to delete?"); }
    virtual int deleteQuestionButtons() const;
    virtual bool deleteNeedsPassword() const { return true; }
    // Texts of the browse arrows.
    virtual QString firstOfSeriesText() const { return {}; }
    virtual QString lastOfSeriesText() const { return {}; }
    virtual QString noRecordsTitle() const { return {}; }
    // Controls that edit mode also locks, besides the number box and buttons.
    virtual QList<QWidget*> lockedInEdit() const { return {}; }
    // ---- leaving the number box (numberTyped); a window that uses it supplies these
    // What No to the add question does to the number box.
    enum class NumberOnNo {
        Keep,          // the typed number stays
        ReloadIfShown, // the shown document's number comes back; the typed one stays when none is shown
        Reload,        // the shown document's number comes back, or the box empties
    };
    // What the number box of a window needs to know of it, given once
    // (setNumberSeries) by a window that has nothing more to add: the stored
    // document of a number, the window's reset after its controls are
    // emptied, the question before a new document and where typing goes on.
    struct NumberSeries {
        std::function<qint32(const QString& prefix, qint64 no)> find;
        std::function<void()> reset;
        QString question;
        QWidget* focus = nullptr;
    };
    void setNumberSeries(NumberSeries series) { m_series = std::move(series); }
    // The stored document of that number, 0 for none; throws db::DbError.
    virtual qint32 findNumber(const QString& prefix, qint64 no) {
        return m_series.find ? m_series.find(prefix, no) : 0;
    }
    // Empties the controls and begins a blank document (ClearCtrls, NewDocument).
    virtual void clearForNumber();
    // The question before a new document is begun under an unknown number.
    virtual QString addNewQuestion() const { return m_series.question; }
    virtual NumberOnNo numberOnNo() const { return NumberOnNo::ReloadIfShown; }
    // Whether a number whose document this window does not show may be taken for a new one.
    virtual bool offersNewOverHidden() const { return true; }
    // New mode has begun under the typed number: the window's own controls.
    virtual void newUnderNumber() {}
    // Where the user goes on typing that new document.
    virtual QWidget* newNumberFocus() const { return m_series.focus; }
    // An empty box clears the window; a stored number is shown; an unknown one
    // begins a new document under it on the user's word. False keeps the focus
    // in the box.
    bool numberTyped();
    // The stored number shown again in the number box (after search, print,
    // delete); false, with the boxes as they were, when it could not be read.
    bool reloadNumber();
    // The next free number of the prefix in the box; false when it could not be read.
    bool proposeNumber();

    // ---- set up by the window's constructor
    // The nine buttons New, Edit, Delete, Search, Print, Save, Save & Print,
    // Cancel and Close: their object names, places (twips) and the Cancel caption.
    using ButtonNames = std::array<const char*, 9>;
    static constexpr ButtonNames kCmdNames{"CmdNew",  "CmdEdit",      "CmdDelete", "CmdSearch", "CmdPrint",
                                           "CmdSave", "CmdsavePrint", "CmdCancel", "CmdClose"};
    struct ButtonRow {
        ButtonNames names = kCmdNames;
        std::array<int, 9> lefts{};
        std::array<int, 9> widths{};
        int top = 0;
        int height = 0;
        QString cancelText = QStringLiteral("&Cancel");
    };
    // Lefts of buttons `widths` wide and `gap` apart, from `left`.
    static std::array<int, 9> rowLefts(int left, const std::array<int, 9>& widths, int gap);
    static std::array<int, 9> sameWidths(int width);
    // Creates the nine buttons into the window's buttons; setDocButtons or wireDocButtons wires them.
    void buildButtons(const ButtonRow& row);
    // The browse arrows, each `height` high, the down arrow under the up one.
    void buildBrowseArrows(int left, int top, int height, int pointSize, bool bold = false,
                           bool noFocus = false);
    // An item grid named `name` and placed (twips).
    ui::FlexGrid* addGrid(const char* name, int left, int top, int width, int height);
    // The window's item grids; `handler` takes their calls.
    void setItemGrids(std::initializer_list<ui::FlexGrid*> grids, ui::FlexGridHandler* handler);
    // No item grid calls the window any more (its destructor, before its parts go).
    void detachItemGrids();
    // Commits the open editor grid by grid as Enter does, the cursor staying
    // on its cell; false while one stays open (refused).
    bool commitItemEditors();
    // New to Close, for a tab chain.
    QList<QWidget*> buttonChain() const;
    void setDocButtons(const DocButtons& b);
    void wireDocButtons() { setDocButtons(m_buttons); }
    // A button's click runs `action` as one action: a read that fails in it
    // (its box already shown) ends it there, with what is typed kept.
    void connectAction(QPushButton* button, std::function<void()> action);
    // Enter as Tab with Close as its Escape, Cancel and Close leaving a box
    // unchecked, and grid editors that start with the key typed on their cell
    // (no select-all over it).
    void wireStandardKeys(std::initializer_list<QLineEdit*> gridEditors);
    // The number box: its lengths, apostrophes kept out of the prefix and all
    // but digits out of the number; leaving the prefix proposes the next
    // number, leaving the number shows or begins that document (numberTyped).
    void wireNumberBox(QLineEdit* prefix, int prefixLength, QLineEdit* number, int numberLength);
    // Leaving `date` brings a date outside the financial year to its nearer bound.
    void keepDateInYear(ui::DatePicker* date);
    static void fitDateInYear(ui::DatePicker* date);
    // `grid` takes the extra width and height of an enlarged window; every
    // control whose top lies below it moves down, and `how` gives what else it
    // does (GrowWidth, MoveRight, or 0).
    void growBelow(QWidget* grid, const std::function<unsigned(QWidget*)>& how);
    // Page Up and Page Down in the prefix box then act as the browse buttons.
    void setNumberBox(QLineEdit* prefix, QLineEdit* number);
    // A control that follows an enlarged window, from where it is now (after setFormSize).
    void growWith(QWidget* w, unsigned how);
    void setStatus(const QString& text); // status-bar line and statusText()
    // The 8-point face the twips layouts are drawn for, and the window's size.
    void setFormSize(int widthTw, int heightTw);
    // Tab order through the controls in this order.
    void setTabChain(const QList<QWidget*>& order);

    // ---- party boxes
    // The window's party name list: typing goes into its box, and the dropped
    // list keeps only the names that contain the text (letter case and
    // accents folded alike); Enter takes the highlighted name, or the text as
    // typed when no name holds it.
    void setPartyList(QComboBox* list);
    // A party name the masters do not know: asks whether to add one and opens
    // the account form with it in front (AddPartyFromDoc); true when the user
    // said yes. When the form saves that party, `list` (the party list when
    // none is given) takes it and its check runs, so the document gets the
    // new party.
    bool AddPartyFromDoc(const QString& name, const QString& noun, QComboBox* list = nullptr);
    // A party added from this window joins the list under its upper-cased name.
    static void listAddedParty(QComboBox* list, const QString& name, const QVariant& data);
    // An account typed by code ("ActUsrCode1") or by name ("ActName"),
    // compared trimmed with letter case and accents folded alike. Here and in
    // heldAccount a read that fails shows its box and throws db::ReadFailed.
    struct TypedAccount {
        qint32 actId = 0;
        QString name;
        QString code;
        QString groupType; // trimmed, upper-cased
    };
    static std::optional<TypedAccount> findTypedAccount(bool byCode, const QString& value);
    // The account `actId` the window holds (a stored document's or a
    // source's, of whatever group) when `value` still names it by its code
    // (byCode) or its name, compared as findTypedAccount compares: a box
    // left as it shows the account keeps it, though typing it would be refused.
    static std::optional<TypedAccount> heldAccount(qint32 actId, bool byCode, const QString& value);
    // Fills a list from a master query of (id, text) rows; none chosen. A
    // list a failed read left empty is read again when it is used (ListFill).
    static void fillMasterList(QComboBox* box, const QString& sql, const QVariantList& params);

    // ---- shared routines
    // What `load` reads of the stored document `id` (to show it) and the
    // document's number and mark (DocEntry::readShown), read together as one
    // state of the year file: a save another user makes meanwhile is in both
    // or in neither, so the window never holds the mark of rows it does not
    // show. The window's next documentShown or setDocumentShown notes them.
    // Throws db::DbError from `load`.
    template <class Load> auto loadShown(qint32 id, Load&& load) -> decltype(load()) {
        return loadShown(id, std::forward<Load>(load), [](const auto&) { return QByteArray(); });
    }
    // The same when `load` works the mark out from the rows it reads
    // (MarkSum): `markOf(doc)` gives it, and only the number is read again.
    template <class Load, class MarkOf>
    auto loadShown(qint32 id, Load&& load, MarkOf&& markOf) -> decltype(load()) {
        m_read.reset();
        // Stays set when the read throws.
        m_loadFailed = true;
        const std::unique_ptr<ReadTogether> together = beginShownRead();
        auto doc = load();
        if (doc) readShownNumber(id, markOf(*doc));
        m_loadFailed = false;
        return doc;
    }
    // What showing a stored document found under a typed number came to.
    enum class FoundShow {
        Shown,
        NotShown, // not a document this window shows (or gone meanwhile)
        Unread,   // a read failed and its box said so: nothing else is to be offered
    };
    FoundShow showFound(qint32 id);
    void setMode(DocMode m); // the mode and its button table
    void setDocumentShown(); // a stored document is on screen: edit, delete, print usable
    // A stored document was filled in: idle with its copy taken, Print usable
    // and `grids` to look at but not to type in.
    void documentShown(std::initializer_list<ui::FlexGrid*> grids);
    // The number box, the browse arrows, New, Search, Cancel and Close usable again.
    void enableIdleControls();
    // A document being typed or edited.
    bool typing() const { return m_mode == DocMode::New || m_mode == DocMode::Edit; }
    // What `read` returns; a db::DbError is shown (ShowInfoError `routineNo`) and gives none.
    template <class Read> static auto readOrShow(int routineNo, Read&& read) -> decltype(read()) {
        try {
            return read();
        } catch (const db::DbError& e) {
            showReadError(routineNo, e);
            return {};
        }
    }
    void lockWindow(); // ClearLockCtrls
    void toIdle();     // ClearLockCtrls, clear, new document
    void closeBrowse() { m_bBrowse = false; }
    void browse(bool up);
    void refreshBrowse(); // after a delete
    // After a search (`always`) or a browse step that left the focus nowhere
    // usable: the focus to shownFocus().
    void focusShown(bool always);
    // The document on screen is noted for its edit, delete or cancel (the
    // entry's shown()); when it could not be read, says so and answers false.
    bool shownNoted();
    // The number on screen as the user reads it ("PO/12").
    virtual QString shownNumber() const;
    // Runs the check of the box that has the focus (or whose check waits), as
    // a command other than Cancel and Close does first; false when it refuses.
    bool checkActiveBox();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    DocButtons m_buttons;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_number = nullptr;
    NumberSeries m_series;
    bool m_bAddNew = false;
    bool m_bBrowse = false;
    bool m_bSaved = false;
    bool m_editing = false;
    DocMode m_mode = DocMode::Idle;
    QList<DocRef> m_browse;
    int m_browsePos = -1;

private:
    static void showReadError(int routineNo, const db::DbError& e);
    // "Are you sure to Quit?"; No puts the focus back where it was.
    bool askQuit();
    // The document's use; none, after its box, when it refuses the edit or delete.
    std::optional<DocUse> readUse(bool forDelete);
    void showSaveRefusal(const DocOutcome& r);
    // Hands the entry the stored document on screen as it reads now, with
    // its mark, so that its edit or delete can tell it from a later one under
    // the same key, or from what another user changed since.
    void noteShown();
    qint32 m_shownKey = 0;      // the key noteShown read
    bool m_shownUnread = false; // that read failed
    bool m_loadFailed = false;  // the last loadShown threw
    // The number and mark loadShown read with the rows, until noteShown takes them.
    struct ShownRead {
        qint32 key = 0;
        std::optional<DocNumber> number;
        bool unread = false;
    };
    std::optional<ShownRead> m_read;
    std::unique_ptr<ReadTogether> beginShownRead();
    // The number of `id` (with `mark` when given, else read) into m_read.
    void readShownNumber(qint32 id, const QByteArray& mark);
    qint32 m_savedId = 0;   // the document the last save wrote
    QString m_printSubject; // the name of the print under way
    QString printSubjectOf(const QString& number);
    void partyAdded(QComboBox* list, qint32 actId, const QString& name);
    void bringToFront();
    // The width the grids that follow the window lack for all their columns, 0 when none.
    int hiddenColumnsWidth() const;
    // Opens `sw` wide enough for every column of those grids, within the frame.
    void openWide(QMdiSubWindow* sw);
    DocOutcome writeWaiting(); // the save, with a busy cursor while it waits

    struct Follower {
        QPointer<QWidget> widget;
        unsigned how = 0;
        QRect base;
    };
    QList<Follower> m_followers;
    QList<QPointer<ui::FlexGrid>> m_itemGrids;
    QPointer<QComboBox> m_partyList;
    QMetaObject::Connection m_partyAdded;
    QSize m_baseSize;
    bool m_firstShow = true;
    bool m_quitAnswered = false; // Close's question was answered Yes
    QString m_status;
};

} // namespace docservices
