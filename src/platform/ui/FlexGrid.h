#pragma once
// The item grid of the entry windows: a table with a fixed heading row and a
// fixed first column, addressed by row and column numbers (Rows, Cols,
// TextMatrix, Row, Col, ColWidth in twips ...), edited through one floating
// editor placed over the current cell.
//
// Row and column numbers count the fixed row and column: with FixedRows 1 and
// FixedCols 1, TextMatrix(0, c) is a heading, TextMatrix(r, 0) the fixed
// column (the serial number) and the cells start at (1, 1).
//
// What a window decides (column routines, row checks, gates, deletion) comes
// through FlexGridHandler; the grid does the keys, the editor and the cursor.

#include "platform/ui/NumberRule.h"

#include "platform/ui/DatePicker.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QTableWidget>
#include <QVariant>

class QComboBox;
class QKeyEvent;
class QLineEdit;

#include <memory>

namespace ui {

class FigureWidths;
class FlexGrid;

// The editor a cell opens. Number is a text editor that takes only a number
// of the cell's NumberRule (typed, pasted or committed text that breaks it is
// refused with a message); List is a combo that only chooses its entries.
enum class GridEditor { None, Text, Number, Combo, List, Date };

enum class GridAlign { General, Left, Center, Right }; // General: numbers right, text left

struct GridCell {
    int row = -1;
    int col = -1;
    bool valid() const { return row >= 0 && col >= 0; }
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// What the editor holds when it is committed.
struct GridCommit {
    int row = 0;
    int col = 0;
    GridEditor kind = GridEditor::Text;
    QString text;        // what the cell takes on Accept; the column routine may rewrite it
    QDate date;          // Date editor (text is then the date in the column's date format)
    int listIndex = -1;  // Combo and List editors: the entry chosen (-1 none)
    QVariant itemData;   // that entry's data
    bool byEnter = true; // false: the editor is losing the focus
    QWidget* editor = nullptr;
};

enum class GridCommitResult {
    Refuse,     // the editor stays open with its text and keeps the focus
    Accept,     // the cell takes GridCommit::text, the editor closes, Enter moves on
    AcceptStay, // as Accept, but the cursor stays on the cell
    Close,      // the editor closes and the cell keeps what it had
};

enum class GridFocusOut { Commit, Cancel };

// Where Enter goes from the last visible column.
enum class GridEnterWrap { Stay, SameRow, NextRow };

// A window's part in its grids. Every method has a neutral default; one
// handler may serve several grids of a window (each call names its grid).
class FlexGridHandler {
public:
    virtual ~FlexGridHandler() = default;

    // Every key typed on the grid (not in its editor), before the grid acts on
    // it; true when the window consumed it. Not called in the read-only view.
    virtual bool gridKeyPress(FlexGrid& grid, int row, int col, QKeyEvent* key);

    // The editor of a cell; `columnKind` is the column's (setColumnEditor).
    virtual GridEditor editorKind(FlexGrid& grid, int row, int col, GridEditor columnKind);

    // Gate before an editor opens on a cell (the window may say why not).
    virtual bool canEdit(FlexGrid& grid, int row, int col);

    // Whether a typed character may reach the editor; the key that opens an
    // editor starts its text only when it passes (grid.isEditing() is still
    // false for that key). Default: no apostrophe, and only the point and the
    // digits in a Number editor. A Number editor checks its rule first.
    virtual bool acceptEditorKey(FlexGrid& grid, int row, int col, GridEditor kind, const QKeyEvent& key);

    // What a Number cell takes. Default: the column's rule, with no decimals
    // when acceptEditorKey refuses the point and negatives when it takes the minus.
    virtual NumberRule numberRule(FlexGrid& grid, int row, int col);

    // The editor is about to open (fill or select list entries here); the
    // grid then puts the starting text in.
    virtual void prepareEditor(FlexGrid& grid, int row, int col, QWidget* editor);

    // The column routine. Default: Accept as typed. It may write other cells,
    // add rows or remove this one; to send the cursor elsewhere afterwards use
    // nextCell (moving it here closes the editor without writing the cell).
    // Refuse, or an exception (shown by the grid as an error), puts every cell
    // text back as it was before the call and keeps the editor open.
    virtual GridCommitResult commitCell(FlexGrid& grid, GridCommit& commit);

    // What an open editor does when the focus leaves it other than by Enter.
    virtual GridFocusOut editorFocusOut(FlexGrid& grid, int row, int col);

    // The row check, run for the row the cursor leaves (keys, clicks, Enter)
    // and for the current row when the focus leaves the grid; false puts the
    // cursor, and the focus, back on the row. Not run in the read-only view,
    // nor for a control whose property "CausesValidation" is false (Clear,
    // Close): focus going there also drops an open editor uncommitted.
    virtual bool rowCheck(FlexGrid& grid, int row);

    // The question the Delete key asks for a row (Yes/No, No preselected,
    // through MsgBox); empty: Delete does nothing. Yes removes the row.
    virtual QString deleteQuestion(FlexGrid& grid, int row, int col);
    // Yes given: false keeps the row (the window has said why). Default true.
    virtual bool rowDeletable(FlexGrid& grid, int row);
    virtual void rowAboutToBeDeleted(FlexGrid& grid, int row);
    virtual void rowDeleted(FlexGrid& grid, int row);

    // Where Enter moves the cursor (after a commit, or on the grid itself).
    // `proposed` follows the grid's wrap setting and may be the row one past
    // the last (a row is then added when autoAddRow is on). An invalid cell
    // keeps the cursor where it is.
    virtual GridCell nextCell(FlexGrid& grid, int row, int col, GridCell proposed, bool afterCommit);
};

// An exception thrown by any handler routine or by a slot of the cell signals
// is shown as an error by the grid, which goes on as if the routine had
// refused (no edit, no move, no deletion).
class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Not owned; usually the window itself. The grid calls it only for input.
    void setHandler(FlexGridHandler* handler) { m_handler = handler; }
    FlexGridHandler* handler() const { return m_handler; }

    // Shape; counts include the fixed row and column.
    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int n); // 0 or 1
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int n); // 0 or 1

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // Texts set while a FillScope lives reach the view as one change when the
    // outermost scope ends, so that a grid filled cell by cell is laid out and
    // painted once. Shape changes inside it (setRows, AddItem) still reach
    // the view at once.
    class FillScope {
    public:
        explicit FillScope(FlexGrid& grid);
        ~FillScope();
        FillScope(const FillScope&) = delete;
        FillScope& operator=(const FillScope&) = delete;

    private:
        FlexGrid& m_grid;
    };

    // The current cell. Setting it moves the cursor without a row check.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    void moveTo(int row, int col);

    // Widths in twips (15 twips = 1 pixel); 0 hides the column, which keeps its texts.
    // A column is never narrower than the widest figure in it, the last column
    // keeps within the grid's width when the columns before it do, and when the
    // grid grows wider than it first showed, the columns share the extra width.
    // ColWidth gives the width shown.
    int ColWidth(int col) const;
    // Off: the columns keep the widths set, whatever figures they hold (only
    // for measuring what the fitting costs).
    void setFitFigures(bool on);
    void setColWidth(int col, int twips);
    GridAlign ColAlignment(int col) const;
    void setColAlignment(int col, GridAlign align);
    void setRowHeightMin(int twips);

    // "<Sr|^Product|>Qty": headings of row 0, one column per part, "<" left,
    // "^" centre, ">" right; each column as wide as its padded heading.
    void setFormatString(const QString& format);
    QString FormatString() const { return m_formatString; }

    // The current cell shows light cyan while the grid or its editor has the
    // focus (only the grid the user works in shows one); the others white unless set.
    QColor CellBackColor(int row, int col) const;
    bool showsCurrentCell() const;
    void setCellBackColor(int row, int col, const QColor& color);
    static QColor currentCellColor();

    int TopRow() const;
    void setTopRow(int row);

    // A row from tab-separated texts, column 0 first; appended, or inserted at `row`.
    void AddItem(const QString& item, int row = -1);
    // Removes a row; the only cell row is emptied instead.
    void RemoveItem(int row);
    // Empties every text, headings included; keeps the shape.
    void Clear();
    // Heading row and one empty row, the cursor on it (the form-clearing routine calls it).
    Q_INVOKABLE void clearToOneRow();

    // A column the grid keeps numbered 1, 2, 3 ... (usually 0); -1 for none.
    void setSerialColumn(int col);
    void renumber();

    // Editors. The grid owns a text editor ("txtGrid") and a date editor
    // ("DTPGrid"); rename them for the window. Combo and List columns take the
    // window's combo (re-parented into the grid), or one the grid makes.
    QLineEdit* textEditor() const { return m_text; }
    DatePicker* dateEditor() const { return m_date; }
    void setColumnEditor(int col, GridEditor kind, QComboBox* list = nullptr);
    GridEditor columnEditor(int col) const;
    // The rule of a Number column (default: four places, no negatives, the money range).
    void setColumnNumberRule(int col, const NumberRule& rule);
    NumberRule columnNumberRule(int col) const;
    // Format of the cell text of a Date column (default "dd/MM/yyyy").
    void setColumnDateFormat(int col, const QString& format);
    QString columnDateFormat(int col) const;

    bool isEditing() const { return m_active != nullptr; }
    QWidget* activeEditor() const { return m_active; }
    GridCell editorCell() const { return m_editCell; }
    // Set when the open editor was closed by Enter, cleared when one opens.
    bool editorDone() const { return m_editorDone; }
    // Commits the open editor as losing the focus does; true when it closed.
    bool commitEditor();
    // Commits the open editor as Enter does, but the cursor stays on its
    // cell: a save takes what is being typed, with the cell's own check.
    bool commitAsEnter();
    // Hides the open editor without committing.
    void closeEditor();

    // A saved document only shown: the cursor moves, every other key is ignored.
    void setReadOnlyView(bool on);
    bool readOnlyView() const { return m_readOnly; }

    // On: Esc in an open editor (its dropped list included) closes it, the
    // cell as it was, and goes no further; off: the window's own Esc (its
    // cancel button) comes first.
    void setEscapeClosesEditor(bool on) { m_escapeOwn = on; }

    void setEnterWrap(GridEnterWrap wrap) { m_wrap = wrap; }
    // Enter past the last row adds a row.
    void setAutoAddRow(bool on) { m_autoAddRow = on; }
    bool autoAddRow() const { return m_autoAddRow; }
    // Enter on the grid opens the editor with the cell's text instead of moving.
    void setEnterOpensEditor(bool on) { m_enterOpens = on; }

    // The first visible cell column of the grid, and the first one whose editor is not None.
    int firstVisibleCol() const;
    int firstEditableCol(int row) const;

Q_SIGNALS:
    // The cursor left a cell / entered one (after the row check passed).
    void leaveCell(int row, int col);
    void enterCell(int row, int col);
    // The grid itself took the focus (also when its editor hands it back).
    void gotFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ColumnInfo {
        GridAlign align = GridAlign::General;
        GridEditor kind = GridEditor::Text;
        QComboBox* list = nullptr;
        QString dateFormat;
        NumberRule number;
        int base = -1; // width the window set, pixels; -1 the default
        int need = 0;  // the widest figure of the column with its margins, pixels
    };

    int modelRow(int row) const { return row - m_fixedRows; }
    int modelCol(int col) const { return col - m_fixedCols; }
    bool isCell(int row, int col) const;
    GridEditor kindAt(int row, int col) const;
    QWidget* editorFor(GridEditor kind, int col) const;
    void ensureHeaderItems();
    void ensureCurrent();
    void afterShapeChange();
    void setCurrentQuiet(int row, int col);
    void applyHeadingAlignment(int col);
    int figureRoom(const QString& text) const;
    void noteText(int col, const QString& text);
    void measureFigures();
    void layoutColumns();
    void alignHorizontalScroll();

    bool openAt(int row, int col, QKeyEvent* key);
    NumberRule numberRuleAt(int row, int col);
    bool acceptsKey(int row, int col, GridEditor kind, const QKeyEvent& key);
    bool checkRow(int row);
    void restoreTexts(const QList<QStringList>& texts);
    bool openGated(int row, int col);
    bool commit(bool byEnter, bool moveOn);
    GridCommit collect(bool byEnter) const;
    void hideEditor();
    void dropEditor(); // Esc: closed, the cell as it was
    void placeEditor();
    void adoptEditor(QWidget* editor);
    bool editorKey(QKeyEvent* key);
    void moveNext(bool afterCommit);
    bool goTo(GridCell target);
    void deleteCurrentRow();
    void onFocusChanged(QWidget* old, QWidget* now);

    void beginFill();
    void endFill();
    void markFilled(int row, int col); // a text set, told to the view when the fill ends
    bool shapeSignalsBlocked() const { return m_fillDepth > 0 ? m_fillBlocked : model()->signalsBlocked(); }

    QList<QStringList> snapshot() const;
    void restore(const QList<QStringList>& texts, const QList<int>& widths);

    FlexGridHandler* m_handler = nullptr;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_serialCol = -1;
    QString m_formatString;
    QString m_cornerText;
    Qt::Alignment m_cornerAlign = Qt::AlignCenter;
    QHash<int, ColumnInfo> m_cols;
    QWidget* m_corner = nullptr;

    QLineEdit* m_text = nullptr;
    DatePicker* m_date = nullptr;
    QWidget* m_active = nullptr;
    GridEditor m_activeKind = GridEditor::None;
    GridCell m_editCell;
    NumberRule m_activeRule;
    int m_textFilterKind = 0; // the text editor's key filter kind in Text cells
    bool m_editorDone = false;

    bool m_readOnly = false;
    bool m_escapeOwn = false;
    bool m_enterOpens = false;
    bool m_autoAddRow = false;
    GridEnterWrap m_wrap = GridEnterWrap::NextRow;

    int m_fillDepth = 0;                   // open FillScopes
    bool m_fillBlocked = false;            // the model's signals were blocked before the outermost one
    int m_fillTop = -1, m_fillBottom = -1; // rows (fixed row counted) whose texts changed in the fill
    bool m_fillHeading = false;            // a heading of row 0 changed in the fill
    int m_quiet = 0;                       // structural changes: no signals, no checks
    int m_programmatic = 0;                // cursor moved by code: signals, no row check
    int m_closing = 0;                     // the grid itself moves the focus off its editor
    int m_focusBusy = 0;
    int m_layingOut = 0;
    bool m_layoutPending = false; // a figure widened a column inside a FillScope
    bool m_fitFigures = true;
    mutable std::unique_ptr<FigureWidths> m_figureWidths; // in the grid's font and style
    mutable int m_figureMargin = 0;
    int m_shownWidth = -1; // the grid's width when it first showed
};

} // namespace ui
