// The item grid driven as a user drives it: keys and clicks on a small window
// whose handler plays the part of an entry window (column routines, row check,
// delete question).

#include "Prompts.h"
#include "platform/ui/FigureWidths.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusNote.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

using ui::FlexGrid;
using ui::GridCell;
using ui::GridCommit;
using ui::GridCommitResult;
using ui::GridEditor;
using ui::GridFocusOut;

namespace {

// Columns as the grid counts them, with the fixed serial column as 0. The order must match the
// sections of kFormat, and kCols must stay last because it serves as the count. The Qt model and
// headers leave the fixed column out, so they use one less.
enum Col { kSr = 0, kCode, kName, kUnit, kQty, kRate, kTotal, kDate, kId, kRemark, kCols };

// One section per column, split at the bars. A leading ^ centres, < aligns left, > aligns right,
// and no sign means general alignment. The padding blanks set the widths, so trimming them changes
// the layout that the width tests compare. The spelling of the third heading is checked as it
// stands.
const QString kFormat = QStringLiteral(
    "^Sr.No|<Item Code      |Descrprion                  |Unit     |>Qty      |>Rate       |>Total        "
    "|Date          |   |Remark              ");

// Plays both the window that owns the grid and the handler the grid calls back. A test sets the
// public switches first, drives the grid with keys, clicks or focus changes, and then reads the
// lists, in which each callback has noted what it was asked.
class GridWindow : public QWidget, public ui::FlexGridHandler {
public:
    GridWindow() {
        fg = new FlexGrid(this);
        fg->setObjectName(QStringLiteral("fg"));
        // The format string goes first because it makes the columns and their widths. The zero
        // width given to kId afterwards hides that column.
        fg->setFormatString(kFormat);
        fg->setSerialColumn(kSr);
        fg->setColWidth(kId, 0);

        cboPrd = new QComboBox(this);
        cboPrd->setObjectName(QStringLiteral("CboPrd"));
        // Being editable, this combo can commit a name that is not in its list; the unit list
        // below can only give one of its entries.
        cboPrd->setEditable(true);
        cboPrd->addItem(QStringLiteral("Bolt"), 11);
        cboPrd->addItem(QStringLiteral("Nut"), 12);
        cboUnit = new QComboBox(this);
        cboUnit->setObjectName(QStringLiteral("CboUnit"));
        cboUnit->addItem(QStringLiteral("KGS"), 1);
        cboUnit->addItem(QStringLiteral("NOS"), 2);
        cboUnit->addItem(QStringLiteral("PCS"), 3);

        // kCode and kRemark are given no editor here and open the plain text editor.
        // GridEditor::None locks a column against editing altogether.
        fg->setColumnEditor(kName, GridEditor::Combo, cboPrd);
        fg->setColumnEditor(kUnit, GridEditor::List, cboUnit);
        fg->setColumnEditor(kQty, GridEditor::Number);
        fg->setColumnEditor(kRate, GridEditor::Number);
        fg->setColumnEditor(kTotal, GridEditor::None);
        fg->setColumnEditor(kDate, GridEditor::Date);
        fg->setColumnDateFormat(kDate, QStringLiteral("dd/MMM/yyyy"));
        fg->setColumnEditor(kId, GridEditor::None);
        fg->setHandler(this);

        // Created in this order on purpose: Qt's default tab order follows creation, and the
        // Enter-as-Tab test expects to go from the box to the button.
        txtOther = new QLineEdit(this);
        txtOther->setObjectName(QStringLiteral("txtOther"));
        cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
        cmdClose->setObjectName(QStringLiteral("cmdClose"));
        // Marks a control that may be reached without the checks: going to it runs no row check
        // and drops an open editor instead of committing it.
        cmdClose->setProperty("CausesValidation", false);

        auto* lay = new QVBoxLayout(this);
        lay->addWidget(fg);
        lay->addWidget(txtOther);
        lay->addWidget(cmdClose);
        resize(700, 300);
    }
    // The grid is a child and is deleted by the QWidget base, after the members and the handler
    // base of this object are gone. Detaching the handler here keeps the grid from calling into
    // them while it is torn down.
    ~GridWindow() override { fg->setHandler(nullptr); }

    // FlexGridHandler
    bool gridKeyPress(FlexGrid&, int, int, QKeyEvent*) override {
        // Counts the keys the grid offers to the window. Returning false leaves the key to the
        // grid, so its own handling is what the tests see.
        ++gridKeys;
        return false;
    }
    // Notes the cell before it may throw, so a refused or failed attempt is still on record.
    bool canEdit(FlexGrid&, int row, int col) override {
        gates << GridCell{row, col};
        if (throwInGate) throw std::runtime_error("Gate failed");
        return allowEdit;
    }
    // Only the minus key in a number cell is decided here; everything else keeps the default rules
    // of the base class.
    bool acceptEditorKey(FlexGrid& g, int row, int col, GridEditor kind, const QKeyEvent& key) override {
        if (signedNumbers && kind == GridEditor::Number && key.text() == QLatin1String("-")) return true;
        return FlexGridHandler::acceptEditorKey(g, row, col, kind, key);
    }
    // The column routine runs before the commit is noted, so the list holds the text as the
    // routine left it. A routine that throws leaves no entry at all, and one of the tests counts
    // on that.
    GridCommitResult commitCell(FlexGrid&, GridCommit& c) override {
        const GridCommitResult r = onCommit ? onCommit(c) : GridCommitResult::Accept;
        commits << c;
        return r;
    }
    GridFocusOut editorFocusOut(FlexGrid&, int, int) override { return focusOut; }
    // The row is noted first, so a check that fails or throws can still be counted.
    bool rowCheck(FlexGrid&, int row) override {
        rowChecks << row;
        if (throwInRowCheck) throw std::runtime_error("Row check failed");
        return !failingRows.contains(row);
    }
    // An empty question means that nothing is asked and nothing deleted. Rows with a code can be
    // deleted, and only from the code and name columns, which protects the empty entry row at the
    // end.
    QString deleteQuestion(FlexGrid& g, int row, int col) override {
        if ((col != kCode && col != kName) || g.TextMatrix(row, kCode).isEmpty()) return {};
        return QStringLiteral("Are you sure to delete the product?");
    }
    bool rowDeletable(FlexGrid&, int row) override { return !keptRows.contains(row); }
    // Called for rows that really went; a No or a kept row leaves the list empty.
    void rowDeleted(FlexGrid&, int row) override { deleted << row; }

    FlexGrid* fg;
    QComboBox* cboPrd;
    QComboBox* cboUnit;
    QLineEdit* txtOther;
    QPushButton* cmdClose;

    // The defaults let everything through, so a test needs to set only what it wants refused.
    bool allowEdit = true;
    bool signedNumbers = false; // the window takes the minus key in number cells
    bool throwInGate = false;
    bool throwInRowCheck = false;
    GridFocusOut focusOut = GridFocusOut::Commit;
    QList<int> failingRows;
    QList<int> keptRows; // rows the window will not let go after a Yes
    // When empty, each commit is accepted unchanged.
    std::function<GridCommitResult(GridCommit&)> onCommit;

    QList<GridCommit> commits;
    QList<int> rowChecks;
    QList<GridCell> gates;
    QList<int> deleted;
    int gridKeys = 0;
};

// Stands in for the windows' Enter-as-Tab: Enter moves on like Tab unless the
// focused control is tagged "NOENTER".
class EnterAsTab : public QObject {
protected:
    // Installed on the application, so it sees the events of every object. It acts only on the
    // object that has the focus, which keeps one key from being turned into several Tabs as it
    // passes through other objects. sendEvent finishes before it returns, so the Tab event may
    // live on the stack; returning true swallows the Enter.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        QWidget* w = QApplication::focusWidget();
        // The tag is read from the focused widget itself and not from its parents. A compound
        // editor must therefore carry it on its inner line edit too.
        if (!w || obj != w || w->property("Tag").toString() == QLatin1String("NOENTER")) return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(w, &tab);
        return true;
    }
};

// isAncestorOf does not count a widget as its own ancestor, hence the separate comparison. A null
// widget, as when nothing has the focus, is within nothing.
bool within(const QWidget* w, const QWidget* ancestor) {
    return w && (w == ancestor || ancestor->isAncestorOf(w));
}

// Lets pending layout and resize events run, with a short wait for those that are posted in turn.
// Geometry read before that may still be the old one.
void settle() {
    QCoreApplication::processEvents();
    QTest::qWait(10);
}

// Turns grid coordinates, which count the fixed row and column, into model coordinates, which do
// not: with one of each, cell (1, kQty) is model row 0, column 3. A fixed cell has no model index.
QModelIndex cellIndex(FlexGrid* g, int row, int col) {
    return g->model()->index(row - g->FixedRows(), col - g->FixedCols());
}

} // namespace

// Every test gets a fresh window from init, so rows, widths and notes do not carry over. Most
// tests place the cursor by code, send keys to the grid or its editor, and compare the cell text,
// the cursor, the focus and what the window noted.
class TestGrid : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GridWindow> w;
    // Owned by the window and only borrowed here, so cleanup clears it along with the window.
    FlexGrid* fg = nullptr;

    // The text and number columns share this one line edit, which is why its rules must change
    // with the column.
    QLineEdit* txt() const { return fg->textEditor(); }
    // moveTo moves the cursor by code and runs no row check. The key then goes to the grid and not
    // to an editor, as the first key of a user would.
    void typeOnCell(int row, int col, char key) {
        fg->moveTo(row, col);
        QTest::keyClick(fg, key);
    }
    // Rows() counts the heading, hence the extra one. The code at index i goes to grid row i + 1.
    void fillCodes(const QStringList& codes) {
        fg->setRows(int(codes.size()) + 1);
        for (int i = 0; i < codes.size(); ++i)
            fg->setTextMatrix(i + 1, kCode, codes[i]);
    }

private Q_SLOTS:
    // The focus checks need an active window, and activation arrives through the window system
    // after a delay, so both steps wait instead of comparing at once.
    void init() {
        w = std::make_unique<GridWindow>();
        fg = w->fg;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        fg->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), fg);
    }
    void cleanup() {
        w.reset();
        fg = nullptr;
    }

    // Follows the basic bookkeeping: counts include the fixed row and column, and the cursor
    // starts on the first cell that is not fixed. Shrinking the grid discards the texts of the
    // lost rows, so growing it again must not bring them back.
    void shapeAndTexts() {
        QCOMPARE(fg->Cols(), int(kCols));
        QCOMPARE(fg->Rows(), 2); // heading and one empty row
        QCOMPARE(fg->FixedRows(), 1);
        QCOMPARE(fg->FixedCols(), 1);
        QCOMPARE(fg->TextMatrix(0, kSr), QStringLiteral("Sr.No"));
        QCOMPARE(fg->TextMatrix(0, kCode), QStringLiteral("Item Code"));
        QCOMPARE(fg->TextMatrix(0, kRemark), QStringLiteral("Remark"));
        QCOMPARE(fg->TextMatrix(1, kSr), QStringLiteral("1"));
        QCOMPARE(fg->Row(), 1);
        QCOMPARE(fg->Col(), int(kCode));

        fg->setRows(5);
        QCOMPARE(fg->Rows(), 5);
        QCOMPARE(fg->TextMatrix(4, kSr), QStringLiteral("4"));
        fg->setTextMatrix(4, kQty, QStringLiteral("2.5"));
        QCOMPARE(fg->TextMatrix(4, kQty), QStringLiteral("2.5"));
        fg->setRows(3);
        QCOMPARE(fg->Rows(), 3);
        QCOMPARE(fg->TextMatrix(4, kQty), QString()); // gone with its row
        fg->setRows(5);
        QCOMPARE(fg->TextMatrix(4, kQty), QString()); // a new row starts empty

        // Row 5 does not exist when Rows() is 5. The write is dropped with a warning and does not
        // add the row; ignoreMessage also fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside")));
        fg->setTextMatrix(5, kCode, QStringLiteral("x")); // one past the last row
        QCOMPARE(fg->Rows(), 5);

        // The fixed row and column read and write like cells.
        fg->setTextMatrix(0, kQty, QStringLiteral("Quantity"));
        // The fixed texts live in the Qt headers, where positions count without the fixed cells:
        // grid column kQty is header item kQty - 1, and grid row 3 is vertical item 2.
        QCOMPARE(fg->horizontalHeaderItem(kQty - 1)->text(), QStringLiteral("Quantity"));
        QCOMPARE(fg->verticalHeaderItem(2)->text(), QStringLiteral("3"));

        fg->setCols(4);
        QCOMPARE(fg->Cols(), 4);
        QCOMPARE(fg->TextMatrix(0, kName), QStringLiteral("Descrprion"));
    }

    // The tabs in the added text separate columns, starting with the serial one. The "9" given
    // there is overwritten, because the grid numbers that column itself after each insertion or
    // removal.
    void addAndRemoveItems() {
        fillCodes({QStringLiteral("A"), QStringLiteral("B")});
        fg->AddItem(QStringLiteral("9\tC\tCable"));
        QCOMPARE(fg->Rows(), 4);
        QCOMPARE(fg->TextMatrix(3, kCode), QStringLiteral("C"));
        QCOMPARE(fg->TextMatrix(3, kName), QStringLiteral("Cable"));
        QCOMPARE(fg->TextMatrix(3, kSr), QStringLiteral("3")); // the serial column stays numbered

        // With a row number the line is inserted there and the rows from it on move down, so A
        // goes from row 1 to row 2.
        fg->AddItem(QStringLiteral("\tX"), 1);
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("X"));
        QCOMPARE(fg->TextMatrix(2, kCode), QStringLiteral("A"));
        QCOMPARE(fg->TextMatrix(4, kSr), QStringLiteral("4"));

        fg->RemoveItem(1);
        QCOMPARE(fg->Rows(), 4);
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("A"));
        QCOMPARE(fg->TextMatrix(3, kSr), QStringLiteral("3"));

        fg->RemoveItem(0); // the heading is not a row to remove
        QCOMPARE(fg->TextMatrix(0, kCode), QStringLiteral("Item Code"));

        // The only row left is emptied rather than removed: the cursor always has a row.
        fg->setRows(2);
        fg->setTextMatrix(1, kCode, QStringLiteral("Z"));
        fg->RemoveItem(1);
        QCOMPARE(fg->Rows(), 2);
        QCOMPARE(fg->TextMatrix(1, kCode), QString());
        QCOMPARE(fg->TextMatrix(1, kSr), QStringLiteral("1"));

        // Clear empties the headings as well as the cells but leaves the number of rows alone,
        // unlike clearToOneRow, which keeps the headings.
        fg->Clear();
        QCOMPARE(fg->TextMatrix(0, kCode), QString());
        QCOMPARE(fg->Rows(), 2);
    }

    // Texts set in a fill reach the view as one change when the outermost
    // scope ends; rows added inside it reach the view at once.
    void fillScopeTellsTheViewOnce() {
        // The spies watch the model, because that is what the view listens to. Texts, headings and
        // new rows are announced by different signals, and only the texts are held back.
        QAbstractItemModel* m = fg->model();
        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        QSignalSpy headings(m, &QAbstractItemModel::headerDataChanged);
        QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
        {
            const FlexGrid::FillScope fill(*fg);
            // Growing from 2 to 4 rows adds two at once and is announced as one insertion; the
            // vertical header has them before the fill ends.
            fg->setRows(4);
            QCOMPARE(inserted.count(), 1);
            QCOMPARE(fg->verticalHeader()->count(), 3);
            {
                // The end of an inner scope must not release the change, or the count of zero
                // further down would fail.
                const FlexGrid::FillScope inner(*fg);
                fg->setTextMatrix(2, kCode, QStringLiteral("B"));
            }
            fg->AddItem(QStringLiteral("\tD\tDrum"));
            QCOMPARE(inserted.count(), 2);
            QCOMPARE(fg->verticalHeader()->count(), 4);
            fg->setTextMatrix(3, kName, QStringLiteral("Cable"));
            QCOMPARE(changed.count(), 0);
        }
        QCOMPARE(changed.count(), 1);
        // One rectangle has to cover everything written. In model rows the texts went to 1, 2 and
        // 3, so it must start at 1 or above and end at 3 or below; a larger one is accepted. The
        // last model column is kCols - 2 = 8.
        const auto topLeft = changed.at(0).at(0).value<QModelIndex>();
        const auto bottomRight = changed.at(0).at(1).value<QModelIndex>();
        QVERIFY(topLeft.row() <= 1 && bottomRight.row() >= 3); // rows 2 to 4 of the grid
        QCOMPARE(topLeft.column(), 0);
        QCOMPARE(bottomRight.column(), int(kCols) - 2);
        QVERIFY(headings.count() >= 1);
        QCOMPARE(m->data(m->index(1, kCode - 1)).toString(), QStringLiteral("B"));
        QCOMPARE(m->data(m->index(2, kName - 1)).toString(), QStringLiteral("Cable"));
        QCOMPARE(fg->TextMatrix(4, kName), QStringLiteral("Drum"));
        QCOMPARE(fg->TextMatrix(4, kSr), QStringLiteral("4"));
        QCOMPARE(m->headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));

        // Outside a fill every text is its own change, as before.
        fg->setTextMatrix(1, kCode, QStringLiteral("A"));
        // One change from the fill and one from this single text.
        QCOMPARE(changed.count(), 2);

        // A model whose signals were blocked before stays quiet after the fill.
        m->blockSignals(true);
        {
            const FlexGrid::FillScope fill(*fg);
            fg->setTextMatrix(1, kCode, QStringLiteral("Z"));
        }
        // The scope has to restore the state it found. Unblocking without regard to that would let
        // signals through that someone else had turned off.
        QVERIFY(m->signalsBlocked());
        m->blockSignals(false);
        QCOMPARE(changed.count(), 2);
    }

    // Reads back what the signs and blanks of kFormat became. Headings follow the alignment of
    // their column.
    void formatStringSetsAlignmentAndWidths() {
        QCOMPARE(fg->ColAlignment(kSr), ui::GridAlign::Center);
        QCOMPARE(fg->ColAlignment(kCode), ui::GridAlign::Left);
        QCOMPARE(fg->ColAlignment(kName), ui::GridAlign::General);
        QCOMPARE(fg->ColAlignment(kQty), ui::GridAlign::Right);
        QVERIFY(fg->horizontalHeaderItem(kQty - 1)->textAlignment() & Qt::AlignRight);
        // The padded headings give the widths.
        QVERIFY(fg->ColWidth(kName) > fg->ColWidth(kCode));
        QVERIFY(fg->ColWidth(kCode) > fg->ColWidth(kUnit));
        // ColWidth counts 15 units to a pixel, so a width taken from the font is a multiple of 15,
        // and 1500 units make 100 pixels.
        QCOMPARE(fg->ColWidth(kCode) % 15, 0);
        QVERIFY(fg->ColWidth(kSr) > 0);

        fg->setColWidth(kCode, 1500);
        QCOMPARE(fg->ColWidth(kCode), 1500);
        QCOMPARE(fg->columnWidth(kCode - 1), 100);
    }

    // A column of zero width is hidden from the user but still stores text, so a window can keep
    // an id beside the name it belongs to.
    void hiddenIdColumnHoldsText() {
        fg->setTextMatrix(1, kId, QStringLiteral("42"));
        QCOMPARE(fg->TextMatrix(1, kId), QStringLiteral("42"));
        QCOMPARE(fg->ColWidth(kId), 0);
        QVERIFY(fg->isColumnHidden(kId - 1));

        // Neither Enter nor the arrow keys stop on it.
        fg->moveTo(1, kDate);
        QTest::keyClick(fg, Qt::Key_Return);
        QCOMPARE(fg->Col(), int(kRemark));
        QTest::keyClick(fg, Qt::Key_Left);
        QCOMPARE(fg->Col(), int(kDate));

        // Showing it again brings the text back into view.
        fg->setColWidth(kId, 600);
        QVERIFY(!fg->isColumnHidden(kId - 1));
        QCOMPARE(fg->TextMatrix(1, kId), QStringLiteral("42"));
    }

    // Dropping a fixed row or column turns its header texts into ordinary cells, and restoring it
    // moves them back. Grid coordinates stay the same throughout, while the model's shift by one,
    // so the hidden width of kId has to move along with its column.
    void fixedRowsAndColsCanBeDropped() {
        fg->setSerialColumn(-1); // it would number the former heading row too
        fg->setTextMatrix(1, kCode, QStringLiteral("A"));
        fg->setFixedRows(0);
        QCOMPARE(fg->Rows(), 2);
        QCOMPARE(fg->TextMatrix(0, kCode), QStringLiteral("Item Code"));
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("A"));
        QVERIFY(fg->horizontalHeader()->isHidden());
        fg->setFixedCols(0);
        QCOMPARE(fg->Cols(), int(kCols));
        QCOMPARE(fg->TextMatrix(1, kSr), QStringLiteral("1"));
        QCOMPARE(fg->ColWidth(kId), 0); // widths go with their columns
        fg->setFixedRows(1);
        fg->setFixedCols(1);
        QCOMPARE(fg->TextMatrix(0, kSr), QStringLiteral("Sr.No"));
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("A"));
    }

    // Each row gives the cell's old text, the key pressed on the grid and what the editor should
    // then show. A printing key starts a new text, Space and F2 take over the old one selected,
    // and Backspace takes it without its last character.
    void typingOpensEditor_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("message"); // the refusal shown, if any

        QTest::newRow("letter on text") << int(kCode) << "" << int(Qt::Key_A) << true << "a" << false << "";
        QTest::newRow("letter replaces text")
            << int(kCode) << "B12" << int(Qt::Key_A) << true << "a" << false << "";
        QTest::newRow("digit on number") << int(kQty) << "" << int(Qt::Key_5) << true << "5" << false << "";
        QTest::newRow("point on number")
            << int(kRate) << "" << int(Qt::Key_Period) << true << "." << false << "";
        // A first key that no number can begin with must not open the editor, as the user would
        // then face an empty box in place of the 3.
        QTest::newRow("letter on number refused")
            << int(kQty) << "3" << int(Qt::Key_X) << false << "" << false << "\"x\" is not a number";
        QTest::newRow("slash on number refused")
            << int(kQty) << "3" << int(Qt::Key_Slash) << false << "" << false << "\"/\" is not a number";
        QTest::newRow("minus on number refused")
            << int(kRate) << "3" << int(Qt::Key_Minus) << false << "" << false << "negative number";
        // The apostrophe does open the editor, but the text editor does not take that character,
        // so it starts empty.
        QTest::newRow("apostrophe opens empty")
            << int(kCode) << "" << int(Qt::Key_Apostrophe) << true << "" << false << "";
        QTest::newRow("space takes the cell")
            << int(kCode) << "B12" << int(Qt::Key_Space) << true << "B12" << true << "";
        QTest::newRow("backspace drops a char")
            << int(kCode) << "B12" << int(Qt::Key_Backspace) << true << "B1" << false << "";
        QTest::newRow("backspace on empty")
            << int(kCode) << "" << int(Qt::Key_Backspace) << false << "" << false << "";
        QTest::newRow("F2 takes the cell")
            << int(kRemark) << "late" << int(Qt::Key_F2) << true << "late" << true << "";
        QTest::newRow("locked column")
            << int(kTotal) << "10.00" << int(Qt::Key_5) << false << "" << false << "";
    }

    void typingOpensEditor() {
        QFETCH(int, col);
        QFETCH(QString, cell);
        QFETCH(int, key);
        QFETCH(bool, opens);
        QFETCH(QString, text);
        QFETCH(bool, selected);
        QFETCH(QString, message);

        testsupport::Prompts prompts;
        // The last note outlives a test row. Clearing it makes sure the note found below comes
        // from this key.
        ui::statusNote(nullptr, QString());
        fg->setTextMatrix(1, col, cell);
        fg->moveTo(1, col);
        QTest::keyClick(fg, Qt::Key(key));
        // A refused first key is dropped with a note in the status panel, no box.
        QCOMPARE(prompts.count(), 0);
        if (!message.isEmpty())
            QVERIFY2(ui::lastStatusNote().contains(message), qPrintable(ui::lastStatusNote()));
        QCOMPARE(fg->isEditing(), opens);
        if (!opens) {
            // After a refused key the hidden editor must not have taken the focus, or the next key
            // would go to it and not to the grid.
            QVERIFY(!txt()->isVisible());
            QCOMPARE(QApplication::focusWidget(), fg);
            QCOMPARE(fg->TextMatrix(1, col), cell);
            return;
        }
        QCOMPARE(fg->activeEditor(), txt());
        QVERIFY(txt()->isVisible());
        QCOMPARE(QApplication::focusWidget(), txt());
        QCOMPARE(txt()->text(), text);
        // An empty text cannot be selected, so the flag counts only when there is something to
        // select.
        QCOMPARE(txt()->hasSelectedText(), selected && !text.isEmpty());
        if (!selected) QCOMPARE(txt()->cursorPosition(), int(text.size()));
        QCOMPARE(fg->editorCell(), (GridCell{1, col}));
        // The editor lies exactly over its cell, in the coordinates visualRect uses for the
        // viewport.
        QCOMPARE(txt()->geometry(), fg->visualRect(cellIndex(fg, 1, col)));
        QCOMPARE(fg->TextMatrix(1, col), cell); // nothing written before a commit
    }

    // Typing and F2 each ask the gate once, with the cell in grid coordinates. The answer is not
    // remembered from one attempt to the next.
    void gateRefusesEditing() {
        w->allowEdit = false;
        typeOnCell(1, kQty, '7');
        QVERIFY(!fg->isEditing());
        QCOMPARE(w->gates, (QList<GridCell>{{1, kQty}}));
        QTest::keyClick(fg, Qt::Key_F2);
        QVERIFY(!fg->isEditing());
        QCOMPARE(w->gates.size(), 2);
    }

    // Both apostrophes are dropped as they are typed, and the characters around them stay.
    void editorFiltersKeys_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("text drops apostrophe") << int(kRemark) << "O'Neil's"
                                               << "ONeils";
    }

    void editorFiltersKeys() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        fg->moveTo(1, col);
        QTest::keyClick(fg, Qt::Key_F2);
        QVERIFY(fg->isEditing());
        QTest::keyClicks(txt(), typed);
        QCOMPARE(txt()->text(), kept);
    }

    // Typed and pasted texts in a number cell: taken unchanged, or refused
    // while the editor and the cell keep what they had. Typed keys that are
    // refused are dropped with a note in the status panel; a figure typed with
    // a refused digit, point or sign is not committed: Enter puts the editor
    // back to the cell's text with one message. A refused paste gets its
    // message at once.
    void numberCellTakesOnlyNumbers_data() {
        // In the last column "4" does double duty: it is the cell's old text and the sign that the
        // input was refused. An accepted input must therefore never be "4", or the test would take
        // the wrong branch.
        QTest::addColumn<bool>("negatives"); // the window takes the minus key
        QTest::addColumn<int>("decimals");   // the column's places
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("kept");    // typed, then Enter: the cell ("4": refused with a box)
        const QString notNumber = QStringLiteral("is not a number");
        QTest::newRow("number") << false << 4 << "12.5"
                                << ""
                                << "12.5";
        QTest::newRow("slash") << false << 4 << "12/5" << notNumber << "4";
        QTest::newRow("two points") << false << 4 << "1.2.3" << notNumber << "4";
        QTest::newRow("minus where not allowed") << false << 4 << "-45"
                                                 << "negative number is not allowed"
                                                 << "4";
        QTest::newRow("minus where allowed") << true << 4 << "-45"
                                             << ""
                                             << "-45";
        QTest::newRow("minus inside") << true << 4 << "4-5" << notNumber << "4";
        // Places are counted as typed: 1.234 just fits a column of 3, while 1.23456 is refused
        // outright and not rounded.
        QTest::newRow("3-place quantity") << false << 3 << "1.234"
                                          << ""
                                          << "1.234";
        QTest::newRow("beyond 3 places") << false << 3 << "1.23456"
                                         << "at most 3 decimal places"
                                         << "4";
        // With no places allowed the point itself is refused, so 7.5 is not shortened to 7 or read
        // as 75.
        QTest::newRow("whole-number column") << false << 0 << "7.5"
                                             << "only whole numbers"
                                             << "4";
        QTest::newRow("empty") << false << 4 << ""
                               << ""
                               << "";
        QTest::newRow("blanks around") << false << 4 << "  7 " << notNumber << "4";
        QTest::newRow("beyond money range") << false << 4 << "1000000000000000"
                                            << "must not be greater than"
                                            << "4";
    }
    void numberCellTakesOnlyNumbers() {
        QFETCH(bool, negatives);
        QFETCH(int, decimals);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(QString, kept);
        // Sign and decimals are settled in different places: the window decides about the minus
        // key, the column's rule about the places. Both are set before the editor opens.
        w->signedNumbers = negatives;
        fg->setColumnNumberRule(kQty, ui::NumberRule::decimal(decimals));
        fg->setTextMatrix(1, kQty, QStringLiteral("4"));
        fg->moveTo(1, kQty);
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        // Shared by typing and pasting: exactly one box, with the reason in its text and the same
        // title both times.
        const auto refusal = [&] {
            QCOMPARE(prompts.count(), 1);
            QVERIFY2(prompts.lastText().contains(message), qPrintable(prompts.lastText()));
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Invalid Number"));
        };

        // Typed over the cell's text, key by key: no box while typing.
        ui::statusNote(nullptr, QString());
        // F2 opens with the old text selected, so the first key typed replaces the 4. An empty
        // input types nothing, hence the Backspace that removes the selection.
        QTest::keyClick(fg, Qt::Key_F2);
        QVERIFY(fg->isEditing());
        if (input.isEmpty()) QTest::keyClick(txt(), Qt::Key_Backspace);
        QTest::keyClicks(txt(), input);
        QCOMPARE(prompts.count(), 0);
        if (!message.isEmpty())
            QVERIFY2(ui::lastStatusNote().contains(message), qPrintable(ui::lastStatusNote()));
        // Refused keys were dropped while typing, so for "12/5" the editor holds other text than
        // the user meant. Enter must not commit that remainder.
        QTest::keyClick(txt(), Qt::Key_Return);
        if (kept == QLatin1String("4")) {
            refusal();
            // The message quotes everything that was typed, including the dropped keys, so the
            // grid has to remember the attempt apart from the editor's text.
            QVERIFY(prompts.lastText().contains(QLatin1Char('"') + input + QLatin1Char('"')));
            QVERIFY(fg->isEditing());
            QVERIFY(w->commits.isEmpty());
            // Back to the cell's text and still open, so the user can type the figure again; no
            // column routine has run.
            QCOMPARE(txt()->text(), QStringLiteral("4"));
            QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("4"));
            QTest::keyClick(txt(), Qt::Key_Escape);
            QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("4"));
        } else {
            QCOMPARE(prompts.count(), 0);
            QCOMPARE(w->commits.size(), 1);
            QCOMPARE(w->commits.first().text, kept);
            QCOMPARE(fg->TextMatrix(1, kQty), kept);
            // Restores the starting point, because the accepted input has replaced the 4 and Enter
            // has moved the cursor.
            fg->setTextMatrix(1, kQty, QStringLiteral("4"));
            fg->moveTo(1, kQty);
        }

        // Pasted over the cell's text: whole or not at all.
        prompts.clear();
        prompts.answerAll(ui::mb::OK);
        QTest::keyClick(fg, Qt::Key_F2);
        QVERIFY(fg->isEditing());
        QApplication::clipboard()->setText(input);
        // An empty clipboard has nothing to paste, so Delete on the selected text stands in for
        // it.
        if (input.isEmpty())
            QTest::keyClick(txt(), Qt::Key_Delete);
        else
            QTest::keyClick(txt(), Qt::Key_V, Qt::ControlModifier);
        if (message.isEmpty()) {
            QCOMPARE(prompts.count(), 0);
            QCOMPARE(txt()->text(), input);
        } else {
            // A paste is judged as a whole and refused at once, without waiting for Enter, and the
            // selected old text must survive it.
            refusal();
            QCOMPARE(txt()->text(), QStringLiteral("4"));
        }
        QTest::keyClick(txt(), Qt::Key_Escape);
    }

    // A number still being typed is not a number to commit.
    void unfinishedNumberIsNotCommitted_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("point") << ".";
        QTest::newRow("minus") << "-";
        QTest::newRow("minus and point") << "-.";
    }
    void unfinishedNumberIsNotCommitted() {
        QFETCH(QString, text);
        // Without this the minus would be dropped as it is typed and the editor would never hold
        // "-".
        w->signedNumbers = true;
        fg->setTextMatrix(1, kQty, QStringLiteral("4"));
        fg->moveTo(1, kQty);
        QTest::keyClick(fg, Qt::Key_F2);
        QTest::keyClicks(txt(), text);
        QCOMPARE(txt()->text(), text);
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("\"%1\" is not a number").arg(text));
        QTest::keyClick(txt(), Qt::Key_Return);
        QVERIFY(w->commits.isEmpty());
        QVERIFY(fg->isEditing());
        // The focus stays in the editor, so the user can go on typing the number.
        QCOMPARE(QApplication::focusWidget(), txt());
        QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("4"));
        // Nor when the focus leaves: the editor keeps it.
        prompts.expect(QStringLiteral("is not a number"));
        // Leaving by focus tries the same commit and fails the same way. The focus comes back to
        // the editor, and the second message has been announced beforehand because setFocus runs
        // the whole exchange before it returns.
        w->txtOther->setFocus();
        QVERIFY(w->commits.isEmpty());
        QCOMPARE(QApplication::focusWidget(), txt());
        QVERIFY(prompts.allConsumed());
    }

    // Text editors of other columns keep their own key rules after a number cell.
    void textCellAfterNumberCellTakesText() {
        // Opening a number cell puts its rules on the shared line edit. If they were still there
        // in the next column, the letters, the slash and the pasted blank would all be refused.
        fg->moveTo(1, kQty);
        QTest::keyClick(fg, Qt::Key_F2);
        QTest::keyClick(txt(), Qt::Key_Escape);
        fg->moveTo(1, kRemark);
        QTest::keyClick(fg, Qt::Key_F2);
        QTest::keyClicks(txt(), QStringLiteral("late-12/5"));
        QApplication::clipboard()->setText(QStringLiteral(" x"));
        QTest::keyClick(txt(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(txt()->text(), QStringLiteral("late-12/5 x"));
    }

    // Follows a commit from start to end: the typed 12 goes to the column routine, comes back as
    // 12.00, is written to the cell, and the cursor moves one column to the right.
    void enterCommitsThroughColumnRoutineAndMovesRight() {
        w->onCommit = [](GridCommit& c) {
            c.text = QString::number(c.text.toDouble(), 'f', 2);
            return GridCommitResult::Accept;
        };
        typeOnCell(1, kQty, '1');
        QTest::keyClicks(txt(), QStringLiteral("2"));
        // Made just before Enter, so it counts only the return of the focus from the editor to the
        // grid; a second signal would make the window react twice.
        QSignalSpy focused(fg, &FlexGrid::gotFocus);
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(focused.size(), 1);

        QCOMPARE(w->commits.size(), 1);
        const GridCommit& c = w->commits.first();
        QCOMPARE(c.row, 1);
        QCOMPARE(c.col, int(kQty));
        QCOMPARE(c.text, QStringLiteral("12.00")); // as the routine left it
        QVERIFY(c.byEnter);
        QCOMPARE(c.kind, GridEditor::Number);

        QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("12.00"));
        QVERIFY(!fg->isEditing());
        QVERIFY(!txt()->isVisible());
        // editorDone tells a finished editor from one that is still open, even though isEditing is
        // already false by now.
        QVERIFY(fg->editorDone());
        QCOMPARE(fg->Row(), 1);
        QCOMPARE(fg->Col(), int(kRate));
        QCOMPARE(QApplication::focusWidget(), fg);
    }

    // A refusal must leave no trace in the grid, including in cells and rows the routine touched
    // itself, yet keep the typed text so the user can correct it.
    void refusedCommitKeepsEditor() {
        // The routine wrote other cells and added a row before it refused: all undone.
        w->onCommit = [this](GridCommit& c) {
            fg->setTextMatrix(c.row, kTotal, QStringLiteral("999.00"));
            fg->AddItem(QString());
            return GridCommitResult::Refuse;
        };
        // Known values to return to: the routine overwrites the 40.00 with 999.00 and adds a third
        // row, and neither may remain.
        fg->setTextMatrix(1, kQty, QStringLiteral("4"));
        fg->setTextMatrix(1, kTotal, QStringLiteral("40.00"));
        typeOnCell(1, kQty, '0');
        QTest::keyClick(txt(), Qt::Key_Return);

        QCOMPARE(w->commits.size(), 1);
        QVERIFY(fg->isEditing());
        QVERIFY(txt()->isVisible());
        QCOMPARE(QApplication::focusWidget(), txt());
        QCOMPARE(txt()->text(), QStringLiteral("0"));
        QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("4"));
        QCOMPARE(fg->TextMatrix(1, kTotal), QStringLiteral("40.00"));
        QCOMPARE(fg->Rows(), 2);
        QCOMPARE(fg->Col(), int(kQty));
        QVERIFY(!fg->editorDone()); // a refused editor is still open, not done

        // A click on another cell does not get past the refusing editor.
        const QPoint other = fg->visualRect(cellIndex(fg, 1, kCode)).center();
        // The click takes the focus from the editor, which starts another commit. As that is
        // refused too, the cursor may not move and the focus has to return.
        QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, other);
        QVERIFY(fg->isEditing());
        QCOMPARE(fg->Col(), int(kQty));
        QCOMPARE(QApplication::focusWidget(), txt());

        // Esc gives up without another commit.
        QTest::keyClick(txt(), Qt::Key_Escape);
        QVERIFY(!fg->isEditing());
        QCOMPARE(w->commits.size(), 2); // the click's loss of focus tried once more
        QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("4"));
        QCOMPARE(QApplication::focusWidget(), fg);
    }

    // The typed text is thrown away without asking the column routine, and the cursor stays on the
    // cell.
    void escapeClosesWithoutCommit() {
        fg->setTextMatrix(1, kCode, QStringLiteral("OLD"));
        typeOnCell(1, kCode, 'n');
        QTest::keyClick(txt(), Qt::Key_Escape);
        QVERIFY(!fg->isEditing());
        QVERIFY(w->commits.isEmpty());
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("OLD"));
        QCOMPARE(fg->Col(), int(kCode));
        QCOMPARE(QApplication::focusWidget(), fg);
    }

    // Accept writes the text and moves on, AcceptStay writes it and stays. Close also ends the
    // editing but leaves the old 3 in the cell. Refuse, the one result that keeps the editor open,
    // has a test of its own.
    void commitResults_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("col");
        QTest::newRow("accept") << int(GridCommitResult::Accept) << "7" << int(kRate);
        QTest::newRow("accept, stay") << int(GridCommitResult::AcceptStay) << "7" << int(kQty);
        QTest::newRow("close") << int(GridCommitResult::Close) << "3" << int(kQty);
    }

    void commitResults() {
        QFETCH(int, result);
        QFETCH(QString, cell);
        QFETCH(int, col);
        w->onCommit = [result](GridCommit&) { return GridCommitResult(result); };
        fg->setTextMatrix(1, kQty, QStringLiteral("3"));
        typeOnCell(1, kQty, '7');
        // The keypad's Enter has a key code different from Return and must work the same way.
        QTest::keyClick(txt(), Qt::Key_Enter);
        QVERIFY(!fg->isEditing());
        QCOMPARE(fg->TextMatrix(1, kQty), cell);
        QCOMPARE(fg->Col(), col);
        QCOMPARE(QApplication::focusWidget(), fg);
    }

    // Each case starts in the last column, where Enter has no cell to its right. With three rows
    // the data rows are 1 and 2. NextRow on the last row stays put unless rows may be added; then
    // row 3 is made and the cursor goes to its first cell.
    void enterOnGridMoves_data() {
        QTest::addColumn<int>("wrap");
        QTest::addColumn<bool>("autoAdd");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("rows");
        using W = ui::GridEnterWrap;
        QTest::newRow("stay") << int(W::Stay) << false << 1 << 1 << int(kRemark) << 3;
        QTest::newRow("same row") << int(W::SameRow) << false << 1 << 1 << int(kCode) << 3;
        QTest::newRow("next row") << int(W::NextRow) << false << 1 << 2 << int(kCode) << 3;
        QTest::newRow("next row at the end") << int(W::NextRow) << false << 2 << 2 << int(kRemark) << 3;
        QTest::newRow("next row, adding") << int(W::NextRow) << true << 2 << 3 << int(kCode) << 4;
    }

    void enterOnGridMoves() {
        QFETCH(int, wrap);
        QFETCH(bool, autoAdd);
        QFETCH(int, startRow);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, rows);
        fg->setRows(3);
        fg->setEnterWrap(ui::GridEnterWrap(wrap));
        fg->setAutoAddRow(autoAdd);
        fg->moveTo(startRow, kRemark);
        QTest::keyClick(fg, Qt::Key_Return);
        QCOMPARE(fg->Row(), row);
        QCOMPARE(fg->Col(), col);
        QCOMPARE(fg->Rows(), rows);
        // The last row carries its own number, whether it was there before or Enter has just added
        // it.
        QCOMPARE(fg->TextMatrix(rows - 1, kSr), QString::number(rows - 1));
        QVERIFY(!fg->isEditing());
    }

    // By default Enter only moves the cursor. With this setting it opens the cell first, holding
    // the text it already has.
    void enterOpensEditorWhenAsked() {
        fg->setEnterOpensEditor(true);
        fg->setTextMatrix(1, kCode, QStringLiteral("B12"));
        QTest::keyClick(fg, Qt::Key_Return);
        QVERIFY(fg->isEditing());
        QCOMPARE(txt()->text(), QStringLiteral("B12"));
    }

    // Enter in the editor of the last column goes on to the next row by the same wrapping as Enter
    // on the grid. Since that leaves row 1, its check runs once, after the cell has been written.
    void commitAtRowEndMovesToNextRow() {
        fg->setRows(3);
        fg->setTextMatrix(2, kCode, QStringLiteral("B"));
        typeOnCell(1, kRemark, 'x');
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(fg->TextMatrix(1, kRemark), QStringLiteral("x"));
        QCOMPARE(fg->Row(), 2);
        QCOMPARE(fg->Col(), int(kCode));
        QCOMPARE(w->rowChecks, QList<int>{1});
    }

    void rowCheckBringsCursorBack_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("passes");
        // Five ways of leaving a row, each with a passing and a failing check, make ten cases.
        for (const char* how : {"down key", "up key", "click", "enter on grid", "enter in editor"}) {
            QTest::addRow("%s, refused", how) << QString::fromLatin1(how) << false;
            QTest::addRow("%s, passed", how) << QString::fromLatin1(how) << true;
        }
    }

    void rowCheckBringsCursorBack() {
        QFETCH(QString, how);
        QFETCH(bool, passes);
        fg->setRows(4);
        // The row left, and where the move goes when the check lets it.
        const bool up = how == QLatin1String("up key");
        const int from = up ? 2 : 1;
        // The keys and Enter go one row on, while the click aims at row 3 so that it also skips a
        // row.
        const int to = up ? 1 : how == QLatin1String("click") ? 3 : 2;
        if (!passes) w->failingRows << from;
        QSignalSpy entered(fg, &FlexGrid::enterCell);
        if (how == QLatin1String("down key") || up) {
            fg->moveTo(from, kQty);
            // Cleared after the cursor has been placed, so that only the user's own move is
            // counted.
            entered.clear();
            QTest::keyClick(fg, up ? Qt::Key_Up : Qt::Key_Down);
        } else if (how == QLatin1String("click")) {
            fg->moveTo(1, kQty);
            entered.clear();
            QTest::mouseClick(fg->viewport(), Qt::LeftButton, {},
                              fg->visualRect(cellIndex(fg, 3, kQty)).center());
        } else if (how == QLatin1String("enter on grid")) {
            fg->moveTo(1, kRemark);
            entered.clear();
            QTest::keyClick(fg, Qt::Key_Return);
        } else {
            typeOnCell(1, kRemark, 'r');
            entered.clear();
            QTest::keyClick(txt(), Qt::Key_Return);
            QCOMPARE(fg->TextMatrix(1, kRemark), QStringLiteral("r")); // the cell was committed all the same
        }
        // The check is asked once, about the row being left and not the one being entered. When it
        // refuses, the window must not hear of an entered cell, because the cursor never arrived
        // anywhere.
        QCOMPARE(w->rowChecks, QList<int>{from});
        QCOMPARE(fg->Row(), passes ? to : from);
        QCOMPARE(entered.size(), passes ? 1 : 0);
        QCOMPARE(QApplication::focusWidget(), fg);
        QVERIFY(!fg->isEditing());
    }

    // Row checks belong to the user leaving a row. Moving between columns does not leave it, and a
    // move made by the window is its own decision, so the failing row 1 is left without complaint.
    void movingWithinRowOrByCodeChecksNothing() {
        fg->setRows(4);
        w->failingRows << 1;
        fg->moveTo(1, kCode);
        QTest::keyClick(fg, Qt::Key_Right);
        QCOMPARE(fg->Col(), int(kName));
        fg->setRow(3); // the window moving the cursor itself
        QCOMPARE(fg->Row(), 3);
        QVERIFY(w->rowChecks.isEmpty());
    }

    // Leaving the grid for another control counts as leaving the row. In the last case the check
    // would fail, but it is never asked, because the button is marked as skipping checks.
    void leavingGridChecksRow_data() {
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("validating");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("staysInGrid");
        QTest::newRow("refused") << false << true << true << true;
        QTest::newRow("passed") << true << true << true << false;
        QTest::newRow("to a control that skips checks") << false << false << false << false;
    }

    void leavingGridChecksRow() {
        QFETCH(bool, passes);
        QFETCH(bool, validating);
        QFETCH(bool, checked);
        QFETCH(bool, staysInGrid);
        fg->setRows(3);
        fg->moveTo(2, kQty);
        if (!passes) w->failingRows << 2;
        QWidget* target = validating ? static_cast<QWidget*>(w->txtOther) : w->cmdClose;
        // The focus change is handled before setFocus returns, so the results can be compared
        // straight away.
        target->setFocus();
        QCOMPARE(w->rowChecks, checked ? QList<int>{2} : QList<int>{});
        QCOMPARE(QApplication::focusWidget(), staysInGrid ? static_cast<QWidget*>(fg) : target);
        QCOMPARE(fg->Row(), 2);
    }

    // The window's policy decides what becomes of the typed text: Commit runs the column routine,
    // Cancel drops it. A control that skips checks drops it even under Commit, so closing a window
    // is not held up by a half-filled cell.
    void editorLosingFocus_data() {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("toClose"); // the control that skips checks
        QTest::addColumn<int>("commits");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("stillEditing");
        using F = GridFocusOut;
        QTest::newRow("commit") << int(F::Commit) << false << false << 1 << "AB" << false;
        QTest::newRow("cancel") << int(F::Cancel) << false << false << 0 << "old" << false;
        QTest::newRow("commit refused") << int(F::Commit) << true << false << 1 << "old" << true;
        QTest::newRow("to Close: dropped") << int(F::Commit) << false << true << 0 << "old" << false;
    }

    void editorLosingFocus() {
        QFETCH(int, policy);
        QFETCH(bool, refuse);
        QFETCH(bool, toClose);
        QFETCH(int, commits);
        QFETCH(QString, cell);
        QFETCH(bool, stillEditing);
        w->focusOut = GridFocusOut(policy);
        w->onCommit = [refuse](GridCommit&) {
            return refuse ? GridCommitResult::Refuse : GridCommitResult::Accept;
        };
        fg->setTextMatrix(1, kCode, QStringLiteral("old"));
        typeOnCell(1, kCode, 'A');
        QTest::keyClicks(txt(), QStringLiteral("B"));
        QWidget* target = toClose ? static_cast<QWidget*>(w->cmdClose) : w->txtOther;
        target->setFocus();

        QCOMPARE(w->commits.size(), commits);
        // Lets a column routine tell a commit made by leaving from one made with Enter.
        if (commits) QVERIFY(!w->commits.first().byEnter);
        QCOMPARE(fg->TextMatrix(1, kCode), cell);
        QCOMPARE(fg->isEditing(), stillEditing);
        QCOMPARE(txt()->isVisible(), stillEditing);
        // Either the target keeps the focus or the refusing editor takes it back; it never ends on
        // the grid.
        QCOMPARE(QApplication::focusWidget(), stillEditing ? static_cast<QWidget*>(txt()) : target);
        QCOMPARE(fg->Col(), int(kCode)); // losing the focus never moves the cursor
    }

    void disablingGridDropsEditor_data() {
        QTest::addColumn<bool>("hide");
        QTest::newRow("disabled") << false;
        QTest::newRow("hidden") << true;
    }

    void disablingGridDropsEditor() {
        // Clearing a window disables its controls: that runs no column routine and no row check.
        w->failingRows << 1;
        // Qt takes the focus from a widget that is disabled or hidden, and to the editor this
        // looks like the user leaving. The old text and a row that fails its check would show
        // either routine being run by mistake.
        fg->setTextMatrix(1, kCode, QStringLiteral("old"));
        typeOnCell(1, kCode, 'A');
        QFETCH(bool, hide);
        if (hide)
            fg->hide();
        else
            fg->setEnabled(false);
        QVERIFY(!fg->isEditing());
        QVERIFY(w->commits.isEmpty());
        QVERIFY(w->rowChecks.isEmpty());
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("old"));
        QVERIFY(!within(QApplication::focusWidget(), fg));
    }

    // After Enter the focus moves on and the editor is hidden, which could set off a second commit
    // when the focus later leaves the grid. editorDone stays true until the next editor opens and
    // then starts again as false.
    void editorClosedByEnterIsNotCommittedAgain() {
        typeOnCell(1, kCode, 'A');
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(w->commits.size(), 1);
        QVERIFY(fg->editorDone());
        w->txtOther->setFocus();
        QCOMPARE(w->commits.size(), 1);
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("A"));
        QCOMPARE(fg->Col(), int(kName));
        // The next editor starts afresh.
        fg->setFocus();
        QTest::keyClick(fg, Qt::Key_F2);
        QVERIFY(!fg->editorDone());
    }

    // With this filter on the application, an Enter in an untagged widget would become a Tab. The
    // grid and its editors are tagged, so Enter still reaches them, commits the cell and moves the
    // cursor.
    void enterStaysWithGridUnderEnterAsTab() {
        EnterAsTab filter;
        qApp->installEventFilter(&filter);
        typeOnCell(1, kCode, 'A');
        // Sent to whatever has the focus, because the filter acts only when the key's target is
        // the focused widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w->commits.size(), 1);
        QCOMPARE(QApplication::focusWidget(), fg);
        QCOMPARE(fg->Col(), int(kName));
        // Enter on the grid itself moves the cursor, not the focus.
        QTest::keyClick(fg, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), fg);
        QCOMPARE(fg->Col(), int(kUnit));
        // The stand-in does move on from an ordinary box.
        w->txtOther->setFocus();
        QTest::keyClick(w->txtOther, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->cmdClose);
        // The filter is a local object, so it is taken off before it goes out of scope.
        qApp->removeEventFilter(&filter);
    }

    // The last column lists the codes expected afterwards, with the empty entry row at the end.
    // One row fewer means that the deletion went through.
    void deleteKeyRemovesRowAfterYes_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept"); // the window keeps the row after the Yes
        QTest::addColumn<QStringList>("codes");
        const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
        const QStringList all{a, b, c, QString()};
        QTest::newRow("yes") << 1 << int(ui::mb::Yes) << false << QStringList{b, c, QString()};
        QTest::newRow("no") << 1 << int(ui::mb::No) << false << all;
        QTest::newRow("yes, a row the window keeps") << 1 << int(ui::mb::Yes) << true << all;
        // The lines below the one deleted are numbered on from the lines above it.
        QTest::newRow("yes, the middle line")
            << 2 << int(ui::mb::Yes) << false << QStringList{a, c, QString()};
        QTest::newRow("yes, the last line") << 3 << int(ui::mb::Yes) << false << QStringList{a, b, QString()};
    }

    void deleteKeyRemovesRowAfterYes() {
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(bool, kept);
        QFETCH(QStringList, codes);
        fillCodes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QString()});
        // The window can still hold on to a row after the user has said Yes; the grid then removes
        // nothing and reports nothing.
        if (kept) w->keptRows << row;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Are you sure to delete the product?"), answer);
        fg->moveTo(row, kCode);
        QTest::keyClick(fg, Qt::Key_Delete);

        QVERIFY(prompts.allConsumed());
        QVERIFY(prompts.unexpected().isEmpty());
        // The second button, No, is the default, so a careless Enter does not delete the line.
        QCOMPARE(prompts.shown().first().flags, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2);
        QCOMPARE(fg->Rows(), int(codes.size()) + 1);
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(fg->TextMatrix(i + 1, kCode), codes[i]);
            // The serial numbers have to run on without a gap, whichever row went.
            QCOMPARE(fg->TextMatrix(i + 1, kSr), QString::number(i + 1));
        }
        const bool removed = answer == ui::mb::Yes && !kept;
        QCOMPARE(w->deleted, removed ? QList<int>{row} : QList<int>{});
        // The cursor goes to the line above the one deleted; the first stays first.
        QCOMPARE(fg->Row(), removed ? std::max(1, row - 1) : row);
        QCOMPARE(QApplication::focusWidget(), fg);
    }

    // The prompts object is given no expected question, so a count of zero shows that Delete did
    // nothing in either cell. Rows() stays at 3: the heading, the line and the empty entry row.
    void deleteKeyAsksOnlyWhereWindowSays() {
        fillCodes({QStringLiteral("A"), QString()});
        testsupport::Prompts prompts;
        fg->moveTo(2, kCode); // the empty entry row
        QTest::keyClick(fg, Qt::Key_Delete);
        fg->moveTo(1, kQty); // a column the window does not delete from
        QTest::keyClick(fg, Qt::Key_Delete);
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(fg->Rows(), 3);
    }

    // A read-only view swallows the editing keys before the window is even offered them, hence the
    // zero in gridKeys. Enter does not move the cursor either, while the arrow keys do.
    void readOnlyViewIgnoresKeys() {
        fillCodes({QStringLiteral("A"), QStringLiteral("B")});
        fg->setReadOnlyView(true);
        testsupport::Prompts prompts;
        fg->moveTo(1, kCode);
        for (int key : {int(Qt::Key_A), int(Qt::Key_5), int(Qt::Key_Space), int(Qt::Key_F2),
                        int(Qt::Key_Backspace), int(Qt::Key_Delete), int(Qt::Key_Return)}) {
            QTest::keyClick(fg, Qt::Key(key));
            QVERIFY2(!fg->isEditing(), qPrintable(QString::number(key)));
        }
        QCOMPARE(fg->Col(), int(kCode));
        QCOMPARE(prompts.count(), 0);
        QCOMPARE(w->gridKeys, 0);
        QCOMPARE(fg->Rows(), 3);
        QTest::mouseDClick(fg->viewport(), Qt::LeftButton, {},
                           fg->visualRect(cellIndex(fg, 1, kCode)).center());
        QVERIFY(!fg->isEditing());

        // The cursor still moves, without row checks.
        w->failingRows << 1;
        QTest::keyClick(fg, Qt::Key_Down);
        QCOMPARE(fg->Row(), 2);
        QTest::keyClick(fg, Qt::Key_Right);
        QCOMPARE(fg->Col(), int(kName));
        // Row 1 is set to fail, yet the cursor left it: a row that cannot be edited has nothing to
        // check.
        QVERIFY(w->rowChecks.isEmpty());

        fg->setReadOnlyView(false);
        // Switching the view back restores editing with no further setup.
        QTest::keyClick(fg, Qt::Key_A);
        QVERIFY(fg->isEditing());
    }

    void editorFollowsCell() {
        // Small enough that 40 rows and all the columns do not fit, so both scroll bars have room
        // to move.
        w->resize(360, 220);
        fg->setRows(40);
        QTest::qWait(0);
        fg->moveTo(30, kRemark);
        QTest::keyClick(fg, Qt::Key_R);
        QVERIFY(fg->isEditing());
        const QModelIndex idx = cellIndex(fg, 30, kRemark);
        // The cell was out of sight before the key, so opening an editor has to scroll to it
        // first.
        QVERIFY(fg->viewport()->rect().intersects(txt()->geometry())); // brought into view
        QCOMPARE(txt()->geometry(), fg->visualRect(idx));

        // Scrolling and resizing move the cell under the open editor. After each step the editor
        // must lie over the same cell again, even where that cell has left the view, and editing
        // goes on.
        fg->verticalScrollBar()->setValue(fg->verticalScrollBar()->value() - 5);
        QCOMPARE(txt()->geometry(), fg->visualRect(idx));
        fg->horizontalScrollBar()->setValue(0);
        QCOMPARE(txt()->geometry(), fg->visualRect(idx));
        fg->setTopRow(28);
        QCOMPARE(fg->TopRow(), 28);
        QCOMPARE(txt()->geometry(), fg->visualRect(idx));
        fg->setColWidth(kCode, fg->ColWidth(kCode) + 600);
        QCOMPARE(txt()->geometry(), fg->visualRect(idx));
        fg->setColWidth(kRemark, 3000);
        QCOMPARE(txt()->geometry(), fg->visualRect(idx));
        QVERIFY(fg->isEditing());
    }

    // Clearing throws away the rows, the hidden ids, the cell colours and the open editor, but
    // keeps the headings. Like disabling the grid, it runs no column routine and no row check.
    void clearToOneRow() {
        fillCodes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                   QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"),
                   QStringLiteral("I"), QStringLiteral("J")});
        fg->setTextMatrix(5, kId, QStringLiteral("99"));
        fg->setCellBackColor(1, kQty, Qt::yellow);
        typeOnCell(6, kRemark, 'z');
        QVERIFY(fg->isEditing());

        QVERIFY(fg->property("FlexGrid").toBool());
        // Called by name through the meta-object system, so code that knows only a QWidget with
        // the FlexGrid property can clear it. The method must therefore stay invokable under this
        // name.
        QVERIFY(QMetaObject::invokeMethod(fg, "clearToOneRow"));
        QCOMPARE(fg->Rows(), 2);
        QCOMPARE(fg->TextMatrix(0, kCode), QStringLiteral("Item Code"));
        QCOMPARE(fg->TextMatrix(1, kSr), QStringLiteral("1"));
        for (int c = kCode; c < kCols; ++c)
            QCOMPARE(fg->TextMatrix(1, c), QString());
        QCOMPARE(fg->CellBackColor(1, kQty), QColor(Qt::white));
        QCOMPARE(fg->Row(), 1);
        QCOMPARE(fg->TopRow(), 1);
        QVERIFY(!fg->isEditing());
        QVERIFY(w->commits.isEmpty());
        QVERIFY(w->rowChecks.isEmpty());
    }

    // The typed text is looked up without regard to case but kept as typed, so "bolt" finds entry
    // 0 and its data 11. A name not in the list is still committed, with index -1 and no data, and
    // the window can decide what to do with it.
    void comboColumnCommits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("data");
        QTest::newRow("listed name") << "Nut"
                                     << "Nut" << 1 << QVariant(12);
        QTest::newRow("other case") << "bolt"
                                    << "bolt" << 0 << QVariant(11);
        QTest::newRow("not listed") << "Washer"
                                    << "Washer" << -1 << QVariant();
    }

    void comboColumnCommits() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QVariant, data);
        fg->moveTo(1, kName);
        QTest::keyClicks(fg, typed.left(1));
        QCOMPARE(fg->activeEditor(), w->cboPrd);
        QCOMPARE(QApplication::focusWidget(), w->cboPrd);
        // The first key goes on to the combo as typed. Had it been completed to a whole name, the
        // remaining letters would land in the wrong place.
        QCOMPARE(w->cboPrd->currentText(), typed.left(1)); // typed, not completed
        QCOMPARE(w->cboPrd->geometry(), fg->visualRect(cellIndex(fg, 1, kName)));
        // The added apostrophe must be dropped here as in the text editor, or the name would not
        // match its entry.
        QTest::keyClicks(w->cboPrd, typed.mid(1) + QStringLiteral("'"));
        QTest::keyClick(w->cboPrd, Qt::Key_Return);

        QCOMPARE(w->commits.size(), 1);
        const GridCommit& c = w->commits.first();
        QCOMPARE(c.kind, GridEditor::Combo);
        QCOMPARE(c.text, text);
        QCOMPARE(c.listIndex, index);
        QCOMPARE(c.itemData, data);
        QCOMPARE(fg->TextMatrix(1, kName), text);
        QCOMPARE(w->cboPrd->count(), 2); // nothing inserted into the list
        QVERIFY(!w->cboPrd->isVisible());
        QCOMPARE(fg->Col(), int(kUnit));
    }

    // This list is not editable, so a letter chooses an entry by its first character: n gives NOS.
    // Space opens the list without choosing, on the entry that matches the cell.
    void listColumnCommits() {
        // A typed letter chooses as a list does.
        typeOnCell(1, kUnit, 'n');
        QCOMPARE(fg->activeEditor(), w->cboUnit);
        QCOMPARE(w->cboUnit->currentText(), QStringLiteral("NOS"));
        QTest::keyClick(w->cboUnit, Qt::Key_Return);
        QCOMPARE(w->commits.last().kind, GridEditor::List);
        QCOMPARE(w->commits.last().itemData, QVariant(2));
        QCOMPARE(fg->TextMatrix(1, kUnit), QStringLiteral("NOS"));

        // Space shows the cell's entry; Enter on the open list takes the highlighted one.
        fg->setTextMatrix(1, kUnit, QStringLiteral("PCS"));
        typeOnCell(1, kUnit, ' ');
        QCOMPARE(w->cboUnit->currentText(), QStringLiteral("PCS"));
        w->cboUnit->showPopup();
        QAbstractItemView* view = w->cboUnit->view();
        // The popup appears with a delay on some platforms, so the test waits for it before it
        // touches the view.
        QTRY_VERIFY(view->isVisible());
        view->setCurrentIndex(view->model()->index(0, 0));
        // Enter goes to the open popup and not to the combo, yet it has to commit the highlighted
        // entry and close the editor in one step.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(w->commits.last().text, QStringLiteral("KGS"));
        QCOMPARE(w->commits.last().itemData, QVariant(1));
        QCOMPARE(fg->TextMatrix(1, kUnit), QStringLiteral("KGS"));
        QVERIFY(!fg->isEditing());
        // Closing a popup gives the focus back through the event loop, hence the waiting
        // comparison.
        QTRY_COMPARE(QApplication::focusWidget(), fg);
    }

    // A cell whose text is not a date in the column's format opens the picker on today, the same
    // as an empty one.
    void dateColumnCommits_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QDate>("shown"); // none: today
        QTest::newRow("cell date") << "05/Mar/2024" << QDate(2024, 3, 5);
        QTest::newRow("empty cell: today") << "" << QDate();
        QTest::newRow("no date: today") << "soon" << QDate();
    }

    void dateColumnCommits() {
        QFETCH(QString, cell);
        QFETCH(QDate, shown);
        fg->setTextMatrix(1, kDate, cell);
        // Taken before the picker opens, so that a test running across midnight still passes: the
        // date shown lies between this day and the day after the opening.
        const QDate before = QDate::currentDate();
        typeOnCell(1, kDate, ' '); // opens the picker on the cell's date
        QDateEdit* dtp = fg->dateEditor();
        QCOMPARE(fg->activeEditor(), dtp);
        if (shown.isValid())
            QCOMPARE(dtp->date(), shown);
        else // the day may turn meanwhile
            QVERIFY2(dtp->date() >= before && dtp->date() <= QDate::currentDate(),
                     qPrintable(dtp->date().toString()));
        QCOMPARE(dtp->geometry(), fg->visualRect(cellIndex(fg, 1, kDate)));
        dtp->setDate(QDate(2024, 3, 10));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QCOMPARE(w->commits.size(), 1);
        QCOMPARE(w->commits.first().kind, GridEditor::Date);
        QCOMPARE(w->commits.first().date, QDate(2024, 3, 10));
        // The commit carries a real date, and the cell gets it in the format set for the column.
        // Enter then skips the hidden kId and stops on kRemark.
        QCOMPARE(fg->TextMatrix(1, kDate), QStringLiteral("10/Mar/2024"));
        QCOMPARE(fg->Col(), int(kRemark));
    }

    // The Enter-as-Tab filter looks at the focused widget alone. In an editable combo or a date
    // edit that can be the inner line edit, so each of those needs the tag as well as the editor
    // around it.
    void editorsCarryNoEnterTag() {
        QCOMPARE(fg->property("Tag").toString(), QStringLiteral("NOENTER"));
        QList<QWidget*> editors{txt(), fg->dateEditor(), w->cboPrd, w->cboUnit, w->cboPrd->lineEdit()};
        for (QLineEdit* inner : fg->dateEditor()->findChildren<QLineEdit*>())
            editors << inner;
        for (QWidget* e : editors)
            QCOMPARE(e->property("Tag").toString(), QStringLiteral("NOENTER"));
        // The window still finds its own editors by name.
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("CboPrd")), w->cboPrd);
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtGrid")), txt());
    }

    void currentCellIsLightCyan() {
        fg->setRows(3);
        fg->moveTo(1, kQty);
        const QColor cyan(0xC0, 0xFF, 0xFF);
        // CellBackColor reports the colour as shown: the highlight comes from the cursor and goes
        // with it, while a colour set on a cell stays with that cell.
        QCOMPARE(fg->CellBackColor(1, kQty), cyan);
        QCOMPARE(fg->CellBackColor(1, kRate), QColor(Qt::white));
        QTest::keyClick(fg, Qt::Key_Down);
        QCOMPARE(fg->CellBackColor(1, kQty), QColor(Qt::white));
        QCOMPARE(fg->CellBackColor(2, kQty), cyan);
        fg->setCellBackColor(1, kRate, Qt::yellow);
        QCOMPARE(fg->CellBackColor(1, kRate), QColor(Qt::yellow));

        // What is painted agrees.
        const QImage shot = fg->viewport()->grab().toImage();
        const QRect cur = fg->visualRect(cellIndex(fg, 2, kQty));
        const QRect other = fg->visualRect(cellIndex(fg, 2, kRate));
        // Read at the centre of empty cells, where neither text nor grid lines can cover the
        // background.
        QCOMPARE(shot.pixelColor(cur.center()), cyan);
        QCOMPARE(shot.pixelColor(other.center()), QColor(Qt::white));
    }

    // Only the grid the user works in shows its current cell: another grid
    // of the window keeps its cursor but paints it white until it has the focus.
    void currentCellOnlyInTheFocusedGrid() {
        // Owned by the window through its parent, so init and cleanup need not know about it.
        auto* other = new FlexGrid(w.get());
        other->setFormatString(QStringLiteral("Sr|Terms          |>Value     "));
        w->layout()->addWidget(other);
        const QColor cyan = FlexGrid::currentCellColor();
        // The new grid has to be laid out before its cells have places that can be grabbed and
        // compared.
        settle();
        QCOMPARE(fg->CellBackColor(fg->Row(), fg->Col()), cyan);
        QCOMPARE(other->CellBackColor(1, 1), QColor(Qt::white));
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(other->CellBackColor(1, 1), cyan);
        QCOMPARE(fg->CellBackColor(fg->Row(), fg->Col()), QColor(Qt::white));
        // What is painted agrees.
        const QImage shot = fg->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(fg->visualRect(cellIndex(fg, fg->Row(), fg->Col())).center()),
                 QColor(Qt::white));
        const QImage otherShot = other->viewport()->grab().toImage();
        QCOMPARE(otherShot.pixelColor(other->visualRect(cellIndex(other, 1, 1)).center()), cyan);
        // An open editor counts as its grid.
        QTest::keyClick(other, Qt::Key_A);
        // While an editor is open the focus is in the line edit and not in the grid, and the
        // highlight must not go out for that reason.
        QVERIFY(other->isEditing());
        QCOMPARE(other->CellBackColor(1, 1), cyan);
        w->txtOther->setFocus();
        QTRY_VERIFY(w->txtOther->hasFocus());
        QCOMPARE(other->CellBackColor(1, 1), QColor(Qt::white));
    }

    // A figure shows whole in its column however narrow the heading made it;
    // a grid that grows shares the extra width among its columns, and a
    // cleared grid gives its columns their own widths back.
    void figuresShowWholeInTheirColumns_data() {
        QTest::addColumn<QString>("figure");
        QTest::newRow("four digits") << "2578.00";
        QTest::newRow("money range") << "922337203685477.58";
        QTest::newRow("negative") << "-112499999993530.00";
    }
    void figuresShowWholeInTheirColumns() {
        QFETCH(QString, figure);
        // The figure is also committed through the editor, and the negative one would be refused
        // there without this.
        w->signedNumbers = true;
        // Kept for the end, when the cleared grid has to return to the width the heading gave.
        const int qtyWidth = fg->ColWidth(kQty);
        // Uses Qt's own shortening as the measure: if the text comes back unchanged for the room
        // inside the cell, it is shown whole. The room is the cell less the margin the style keeps
        // on both sides, and one pixel more for caution.
        const auto whole = [&](int row, int col) {
            const QRect cell = fg->visualRect(cellIndex(fg, row, col));
            const int margin = fg->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fg) + 1;
            const QString shown = fg->fontMetrics().elidedText(fg->TextMatrix(row, col), Qt::ElideRight,
                                                               cell.width() - 2 * margin - 1);
            return shown == fg->TextMatrix(row, col);
        };
        fg->setTextMatrix(1, kQty, figure);
        QVERIFY(whole(1, kQty));
        QVERIFY(fg->ColWidth(kQty) >= qtyWidth);
        {
            // A fill holds the change signals back, so the width must be fitted when the scope
            // ends.
            const FlexGrid::FillScope fill(*fg);
            fg->setTextMatrix(1, kRate, figure);
        }
        QVERIFY(whole(1, kRate));
        // Taken through the editor.
        fg->moveTo(1, kRate);
        QTest::keyClick(fg, Qt::Key_F2);
        // End drops the selection made by F2, so Enter commits the same figure again; the column
        // must stay wide enough after that path too.
        QTest::keyClick(txt(), Qt::Key_End);
        QTest::keyClick(txt(), Qt::Key_Return);
        QVERIFY(whole(1, kRate));

        // Maximised: wider columns, the figures still whole.
        const int before = fg->ColWidth(kCode);
        w->resize(w->width() + 600, w->height());
        settle();
        // The extra width is shared out, so even a column that needed no more room grows. The
        // columns together may still not exceed the view.
        QVERIFY(fg->ColWidth(kCode) > before);
        QVERIFY(whole(1, kQty));
        QVERIFY(fg->horizontalHeader()->length() <= fg->viewport()->width());

        w->resize(w->width() - 600, w->height());
        // The window is made narrow again first, so that what is compared is the column's own
        // width and not its share of a larger one.
        fg->clearToOneRow();
        settle();
        QCOMPARE(fg->ColWidth(kQty), qtyWidth);
    }

    // A column of general alignment puts what reads as a number (as the C
    // locale reads it) on the right, any other text on the left.
    void generalAlignmentByText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("right");
        const std::pair<const char*, bool> rows[] = {
            {"1250", true},   {"-0.75", true}, {" 12.5 ", true},   {".75", true},   {"4.", true},
            {"1e5", true},    {"inf", true},   {"1,234.50", true}, {"Bolt", false}, {"12 Nos", false},
            {"1.2.3", false}, {"-", false},    {"", false},        {"0x10", false}, {"12-5", false}};
        for (const auto& [text, right] : rows)
            QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text) << right;
        QTest::newRow("long figure") << QString(70, QLatin1Char('1')) << true;
        QTest::newRow("beyond the range") << QStringLiteral("1e400") << false;
    }
    void generalAlignmentByText() {
        QFETCH(QString, text);
        QFETCH(bool, right);
        // The serial column is used because its texts are items of the vertical header, whose
        // alignment can be read directly: grid row 1 is item 0.
        fg->setColAlignment(kSr, ui::GridAlign::General);
        fg->setTextMatrix(1, kSr, text);
        QCOMPARE(bool(fg->verticalHeaderItem(0)->textAlignment() & Qt::AlignRight), right);
    }

    // Figures are measured from their characters' advances: in every font
    // the width is the one laying the text out gives, whatever characters it holds.
    void figureWidthsAsLaidOut_data() {
        QTest::addColumn<QString>("figure");
        for (const char* f : {"0", "7", "2578.00", "922337203685477.58", "-112499999993530.00", "1,20,350.00",
                              "+5", " 12.5 ", "1.5e3", "11111", "4.", ".75"})
            QTest::newRow(f) << QString::fromLatin1(f);
        QTest::newRow("other digits") << QStringLiteral("\u0663\u0664.5");
        QTest::newRow("minus sign") << QStringLiteral("\u2212"
                                                      "12.00");
    }
    void figureWidthsAsLaidOut() {
        QFETCH(QString, figure);
        QFont bold(QStringLiteral("DejaVu Sans"), 11);
        bold.setBold(true);
        QFont serif(QStringLiteral("DejaVu Serif"), 9);
        serif.setItalic(true);
        // Bold, italic and fixed-width faces shape their digits differently. The comparison is
        // exact, because a width one pixel short would already cut a figure.
        for (const QFont& font : {fg->font(), QFont(QStringLiteral("DejaVu Sans"), 8), bold, serif,
                                  QFont(QStringLiteral("DejaVu Sans Mono"), 10)}) {
            const QFontMetrics fm(font);
            const ui::FigureWidths widths(fm);
            QCOMPARE(widths.advance(figure), fm.horizontalAdvance(figure));
        }
        // The grid's own font takes the summed way.
        QVERIFY(ui::FigureWidths(fg->fontMetrics()).summed());
    }

    // However a figure reaches its cell (in a fill, after one, in a row added
    // later, with the fitting turned off and on again) it shows whole.
    void figuresWholeHoweverSet_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"fill", "after fill", "row added", "row inserted", "fitting back on"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void figuresWholeHoweverSet() {
        QFETCH(QString, how);
        const QString wide = QStringLiteral("922337203685477.58");
        // Three data rows with a short figure fit easily, so whatever widens the column must come
        // from the one wide figure.
        fg->setRows(4);
        {
            const FlexGrid::FillScope fill(*fg);
            for (int r = 1; r < 4; ++r)
                fg->setTextMatrix(r, kRate, QStringLiteral("12.50"));
            if (how == QLatin1String("fill")) fg->setTextMatrix(2, kRate, wide);
        }
        int row = 2;
        if (how == QLatin1String("after fill")) fg->setTextMatrix(2, kRate, wide);
        if (how == QLatin1String("row added")) {
            // Five tabs skip columns 0 to 4, so the figure lands in column 5, which is kRate.
            fg->AddItem(QStringLiteral("\t\t\t\t\t") + wide);
            row = fg->Rows() - 1;
        }
        if (how == QLatin1String("row inserted")) fg->AddItem(QStringLiteral("\t\t\t\t\t") + wide, row);
        if (how == QLatin1String("fitting back on")) {
            // With fitting off the wide figure is stored but the column stays as it was. Turning
            // it on again has to look at the texts already there and not only at later ones.
            fg->setFitFigures(false);
            fg->setTextMatrix(2, kRate, wide);
            fg->setFitFigures(true);
        }
        QCOMPARE(fg->TextMatrix(row, kRate), wide);
        settle();
        const QRect cell = fg->visualRect(cellIndex(fg, row, kRate));
        const int margin = fg->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fg) + 1;
        QCOMPARE(fg->fontMetrics().elidedText(wide, Qt::ElideRight, cell.width() - 2 * margin - 1), wide);
    }

    // A last column that would run past the grid's edge ends at the edge, so
    // a figure aligned right in it is in sight.
    void lastColumnEndsAtTheEdge() {
        // The heading of the last column asks for far more than the 260 pixels allow, so the
        // column has to be cut back to the edge.
        auto* terms = new FlexGrid(w.get());
        terms->setFormatString(
            QStringLiteral("Sr.No|Terms                    |Value                                    "));
        terms->setFixedWidth(260);
        w->layout()->addWidget(terms);
        settle();
        terms->setTextMatrix(1, 2, QStringLiteral("2578.00"));
        const QRect cell = terms->visualRect(cellIndex(terms, 1, 2));
        QVERIFY2(cell.right() < terms->viewport()->width(),
                 qPrintable(QStringLiteral("%1 %2").arg(cell.right()).arg(terms->viewport()->width())));
        QVERIFY(cell.width() > terms->fontMetrics().horizontalAdvance(QStringLiteral("2578.00")));
        // Rows enough for a scroll bar: the column ends at the narrower edge.
        terms->setRows(30);
        settle();
        QVERIFY(terms->verticalScrollBar()->isVisible());
        QVERIFY(terms->visualRect(cellIndex(terms, 1, 2)).right() < terms->viewport()->width());
        terms->setRows(2);
        settle();
        // and takes the room the scroll bar gave back.
        QVERIFY(terms->visualRect(cellIndex(terms, 1, 2)).right() >= terms->viewport()->width() - 2);
    }

    // However the grid is scrolled sideways, the first column in view starts
    // at the grid's left edge (never shown cut) and the current cell is whole.
    void scrolledGridShowsItsFirstColumnWhole_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Right to the last column") << "right";
        QTest::newRow("End") << "end";
        QTest::newRow("scroll bar to its end") << "bar";
        QTest::newRow("End, then Left") << "endLeft";
        QTest::newRow("End, then grown") << "endGrown";
    }
    // Brings the view to its right end in several ways and then checks the left edge. The widths
    // seldom add up to the view exactly, so at the end of the bar a column would normally be cut
    // on the left.
    void scrolledGridShowsItsFirstColumnWhole() {
        QFETCH(QString, how);
        // Narrow enough that the columns do not fit; the check on the bar's maximum below makes
        // sure of that.
        w->resize(420, 220);
        fg->setRows(4);
        for (int r = 1; r < fg->Rows(); ++r)
            for (int c = kCode; c < kCols; ++c)
                if (c != kId)
                    fg->setTextMatrix(
                        r, c, c >= kQty && c <= kTotal ? QStringLiteral("12345.67") : QStringLiteral("Text"));
        settle();
        fg->moveTo(1, kCode);
        QScrollBar* bar = fg->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        if (how == QLatin1String("right")) {
            // One press more than the visible columns need, because the hidden kId is passed over
            // without a stop. The cursor ends on kRemark.
            for (int c = kCode; c < kRemark; ++c)
                QTest::keyClick(fg, Qt::Key_Right);
        } else if (how == QLatin1String("bar")) {
            fg->moveTo(1, kQty); // in view, so that Home moves it
            bar->setValue(bar->maximum());
        } else {
            QTest::keyClick(fg, Qt::Key_End);
        }
        if (how == QLatin1String("endLeft")) {
            // Two steps back from kRemark reach kDate and then kTotal. Both are in view already,
            // so the grid must not scroll.
            QTest::keyClick(fg, Qt::Key_Left);
            QTest::keyClick(fg, Qt::Key_Left);
        }
        // Growing by 30 pixels changes how much fits, so the start of the first column has to be
        // worked out anew.
        if (how == QLatin1String("endGrown")) w->resize(w->width() + 30, w->height());
        settle();
        QCOMPARE(bar->value(), bar->maximum());
        // The column at the left edge. Above 0 it shows that the grid really is scrolled; its
        // position must be exactly 0 in the cells and in the heading, or the two would not line
        // up.
        const int first = fg->columnAt(0);
        QVERIFY(first > 0);
        QCOMPARE(fg->columnViewportPosition(first), 0);
        QCOMPARE(fg->horizontalHeader()->sectionViewportPosition(first), 0);
        // Left out for the scroll bar, which moves the view and not the cursor, so the current
        // cell may be out of sight there.
        if (how != QLatin1String("bar")) {
            const QRect cell = fg->visualRect(fg->currentIndex());
            QVERIFY(cell.left() >= 0);
            QVERIFY2(cell.right() < fg->viewport()->width(),
                     qPrintable(QStringLiteral("%1 %2").arg(cell.right()).arg(fg->viewport()->width())));
        }
        // The last column is whole too.
        const QRect last = fg->visualRect(cellIndex(fg, 1, kRemark));
        QVERIFY(last.right() < fg->viewport()->width());
        // Home scrolls back to the first column.
        QTest::keyClick(fg, Qt::Key_Home);
        settle();
        QCOMPARE(fg->Col(), int(kCode));
        QCOMPARE(fg->columnAt(0), 0);
        QCOMPARE(fg->columnViewportPosition(0), 0);
    }

    // A column routine that throws (a figure beyond the money range, a
    // database error ...) leaves the grid as it was, with the error shown.
    void throwingColumnRoutineKeepsOldValues_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("overflow") << 0 << "Overflow";
        QTest::newRow("runtime error") << 1 << "database is locked";
        QTest::newRow("not a std::exception") << 2 << "Unknown error";
    }
    void throwingColumnRoutineKeepsOldValues() {
        QFETCH(int, error);
        QFETCH(QString, shown);
        // Writes two cells and adds a row before it throws, so the grid has to undo work that was
        // already done and not merely skip its own write.
        w->onCommit = [this, error](GridCommit& c) -> GridCommitResult {
            fg->setTextMatrix(c.row, kRate, QStringLiteral("1.00"));
            fg->setTextMatrix(c.row, kTotal, QStringLiteral("999.00"));
            fg->AddItem(QString());
            if (error == 0) throw std::overflow_error("Overflow");
            if (error == 1) throw std::runtime_error("database is locked");
            throw 42;
        };
        fg->setTextMatrix(1, kQty, QStringLiteral("4"));
        fg->setTextMatrix(1, kRate, QStringLiteral("10.00"));
        fg->setTextMatrix(1, kTotal, QStringLiteral("40.00"));
        typeOnCell(1, kQty, '9');
        testsupport::Prompts prompts;
        prompts.expect(shown);
        QTest::keyClick(txt(), Qt::Key_Return);
        QVERIFY(prompts.allConsumed());
        // The message says where it happened, by row number and column heading, and assures the
        // user that the old values are still there.
        QVERIFY(prompts.lastText().contains(QStringLiteral("row 1")));
        QVERIFY(prompts.lastText().contains(QStringLiteral("Qty")));
        QVERIFY(prompts.lastText().contains(QStringLiteral("previous values are kept")));

        QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("4"));
        QCOMPARE(fg->TextMatrix(1, kRate), QStringLiteral("10.00"));
        QCOMPARE(fg->TextMatrix(1, kTotal), QStringLiteral("40.00"));
        QCOMPARE(fg->Rows(), 2);
        // The editor stays open with what was typed, as after a refusal.
        QVERIFY(fg->isEditing());
        QCOMPARE(txt()->text(), QStringLiteral("9"));
        QCOMPARE(QApplication::focusWidget(), txt());
        QVERIFY(!fg->editorDone());

        // The grid goes on: leaving by focus commits once more, and then a routine that works is heard.
        w->onCommit = nullptr;
        w->focusOut = GridFocusOut::Commit;
        w->txtOther->setFocus();
        // The list is filled after the routine returns, so this single entry is the later commit
        // made by leaving the editor.
        QCOMPARE(w->commits.size(), 1); // the throwing call never returned its commit
        QVERIFY(!fg->isEditing());
        QCOMPARE(fg->TextMatrix(1, kQty), QStringLiteral("9"));
        QCOMPARE(QApplication::focusWidget(), w->txtOther);
    }

    // Other routines of the window that throw count as a refusal.
    void throwingRoutinesCountAsRefusals() {
        // A throwing row check holds the cursor on its row, and a throwing gate keeps the editor
        // shut, each with the error shown once. When the routines stop throwing, both moves work
        // again, so no state is left behind.
        fillCodes({QStringLiteral("A"), QStringLiteral("B")});
        fg->moveTo(1, kCode);
        testsupport::Prompts prompts;
        w->throwInRowCheck = true;
        prompts.expect(QStringLiteral("Row check failed"));
        QTest::keyClick(fg, Qt::Key_Down);
        QCOMPARE(fg->Row(), 1);
        w->throwInRowCheck = false;

        w->throwInGate = true;
        prompts.expect(QStringLiteral("Gate failed"));
        QTest::keyClick(fg, Qt::Key_F2);
        QVERIFY(!fg->isEditing());
        w->throwInGate = false;
        QVERIFY(prompts.allConsumed());

        QTest::keyClick(fg, Qt::Key_Down);
        QCOMPARE(fg->Row(), 2);
        QTest::keyClick(fg, Qt::Key_F2);
        QVERIFY(fg->isEditing());
    }

    void rowRemovedWhileEditingClosesEditor() {
        // A column routine that removes the row (an emptied code) must not write into the row below.
        fillCodes({QStringLiteral("A"), QStringLiteral("B"), QString()});
        // The routine answers Accept although it has removed the row being edited. The editor's
        // cell no longer exists, so the grid must drop the accepted text; written by row number it
        // would blank the B that moved up into row 1.
        w->onCommit = [this](GridCommit& c) {
            if (c.text.isEmpty()) fg->RemoveItem(c.row);
            return GridCommitResult::Accept;
        };
        typeOnCell(1, kCode, ' ');
        // Space opened the editor on the old text; emptying it here makes the commit the one that
        // removes the row.
        txt()->clear();
        QTest::keyClick(txt(), Qt::Key_Return);
        QVERIFY(!fg->isEditing());
        QCOMPARE(fg->Rows(), 3);
        QCOMPARE(fg->TextMatrix(1, kCode), QStringLiteral("B"));
        QCOMPARE(QApplication::focusWidget(), fg);
    }
};

// Supplies a main with a full QApplication, which the widgets, focus and clipboard need. The moc
// include after it is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
