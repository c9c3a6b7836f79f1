/*
 * Builds a cell grid on QTableWidget in which one editor at a time lies over a cell. Callers count
 * the heading row and column, the model does not; headings live in header items and the corner
 * text apart. A key or double-click leads to openAt, commit checks the value, asks the window's
 * handler and writes the cell, and hideEditor gives the focus back. Changes of shape run under
 * ShapeSignals and fills under FillScope, which gathers signals and column layout. Counters such
 * as m_quiet, m_closing and m_focusBusy must be raised around the grid's own moves, or those would
 * start checks again.
 */
#include "platform/ui/FlexGrid.h"

#include "platform/db/ClerkText.h"
#include "platform/db/ReadFailed.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FigureWidths.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>
#include <exception>

namespace ui {

namespace {

constexpr int kTwipsPerPixel = Twips::PerPixel;

int toPixels(int twips) {
    return Twips::toPx(twips);
}

void tagNoEnter(QWidget* w) {
    w->setProperty(TagProperty, TagNoEnter);
}

// The model's signals flow while the shape changes, also inside a FillScope
// (`blocked` is what they were before it): the view must hear of every row
// added or removed.
class ShapeSignals {
public:
    // blockSignals answers the state it replaces. The destructor puts that state back, so a shape
    // change inside a fill lets the signals through and then leaves the fill's blocking as it was.
    ShapeSignals(QAbstractItemModel* model, bool blocked)
        : m_model(model), m_was(model->blockSignals(blocked)) {}
    ~ShapeSignals() { m_model->blockSignals(m_was); }
    ShapeSignals(const ShapeSignals&) = delete;
    ShapeSignals& operator=(const ShapeSignals&) = delete;

private:
    QAbstractItemModel* m_model;
    bool m_was;
};

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// "1250", "-0.75": read as a number whatever else the C locale takes.
bool isPlainFigure(QStringView t) {
    if (t.isEmpty() || t.size() > 64) return false; // long enough to overflow: left to the reading
    // Matches an optional minus, at least one digit, and a point only with a digit behind it.
    // "12." and ".5" do not match, which settles nothing: isNumberText goes on to the locale's own
    // reading.
    qsizetype i = t.front() == u'-' ? 1 : 0, whole = 0, fraction = 0;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i)
        ++whole;
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && isAsciiDigit(t[i]); ++i)
            ++fraction;
        if (fraction == 0) return false;
    }
    return whole > 0 && i == t.size();
}

// A character no number of the C locale has (a name's letters, say).
bool hasNonNumberChar(QStringView t) {
    for (const QChar c : t) {
        if (isAsciiDigit(c) || c.isSpace()) continue;
        // The letters let through are those of an exponent and of inf, infinity and nan. A word
        // made only of them, such as "Tiny", gets past this test and is turned down by the full
        // reading in isNumberText.
        if (c.unicode() < 128 && std::strchr("+-.,eEaAfFiInNtTyY", char(c.unicode()))) continue;
        return true;
    }
    return false;
}

// Whether the C locale reads the text as a number; the usual figures and
// names are told without reading them.
bool isNumberText(const QString& text) {
    const QStringView t = QStringView(text).trimmed();
    if (isPlainFigure(t)) return true;
    if (hasNonNumberChar(t)) return false;
    bool ok = false;
    QLocale::c().toDouble(t, &ok);
    return ok;
}

// General takes the side from the text: "1250" goes right, "Rice" and an empty text go left. A
// caller that passes an empty string, as the headings do, therefore gets left for a General column
// whatever its cells hold.
Qt::Alignment toQt(GridAlign align, const QString& text) {
    switch (align) {
    case GridAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case GridAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case GridAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case GridAlign::General:
        break;
    }
    return (isNumberText(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool isPrintable(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = key.text();
    return !t.isEmpty() && t.at(0).isPrint();
}

bool isNavigation(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool within(const QWidget* w, const QWidget* ancestor) {
    return w && ancestor && (w == ancestor || ancestor->isAncestorOf(w));
}

// The window a control belongs to: its child window in the frame, or its top level.
const QWidget* formOf(const QWidget* w) {
    while (w && !w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w))
        w = w->parentWidget();
    return w;
}

// Used when the grid has no handler, and also as the answer of the handler's default. An
// apostrophe is refused for each kind of editor. A number cell takes only digits and the point, so
// the minus is refused here and negative figures depend on the column's rule.
bool defaultAcceptKey(GridEditor kind, const QKeyEvent& key) {
    const QString t = key.text();
    if (t == QLatin1String("'")) return false;
    if (kind == GridEditor::Number) {
        const char16_t c = t.isEmpty() ? 0 : t.at(0).unicode();
        return c == u'.' || (c >= u'0' && c <= u'9');
    }
    return true;
}

// Keeps a counter raised while a scope runs, also when it is left by an exception.
class ScopedCount {
public:
    explicit ScopedCount(int& n) : m_n(n) { ++m_n; }
    ~ScopedCount() { --m_n; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& m_n;
};

// The stored exception is thrown again because that is how its type can be told. One that is no
// std::exception, or whose text trims to nothing, gets the general wording.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString what = db::ClerkText(e, db::Undone::Change).trimmed();
        return what.isEmpty() ? QStringLiteral("Unknown error.") : what;
    } catch (...) {
    }
    return QStringLiteral("Unknown error.");
}

// guarded calls this from inside its own catch block, so a message box that fails must not throw
// further; the text then goes to the log.
void showError(const QString& text) {
    try {
        MsgBox(text, mb::Critical, QStringLiteral("Error"));
    } catch (...) {
        qCritical("%s", qPrintable(text));
    }
}

// Runs a routine of the window. An exception it throws is shown, and the grid
// goes on as if the routine had answered `failed`.
template <typename R, typename F> R guarded(int row, R failed, F&& routine) {
    // The caller picks `failed` so that a routine that throws holds the action back: kindAt passes
    // None, acceptsKey passes false, and the key press passes true, which counts the key as dealt
    // with. The row is only for the message and is numbered as the window counts it.
    try {
        return routine();
    } catch (const db::ReadFailed&) {
        // Said in the read's own box.
    } catch (...) {
        showError(QStringLiteral("An error stopped the grid in row %1:\n%2")
                      .arg(row)
                      .arg(errorText(std::current_exception())));
    }
    return failed;
}

class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The option's column comes from the model, while alignments are kept under the window's
        // numbers, hence the fixed columns added.
        option->displayAlignment =
            toQt(m_grid->ColAlignment(index.column() + m_grid->FixedCols()), option->text);
        // The light cyan is the cursor; no selection colour or focus frame over it.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // The cursor colour wins over a colour set on the cell, and white goes only to a cell
        // without its own. CellBackColor answers in the same order; the two must stay in step.
        if (index == m_grid->currentIndex() && m_grid->showsCurrentCell())
            option->backgroundBrush = FlexGrid::currentCellColor();
        else if (!index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = QColor(Qt::white);
    }

private:
    FlexGrid* m_grid;
};

} // namespace

// ---- handler defaults

bool FlexGridHandler::gridKeyPress(FlexGrid&, int, int, QKeyEvent*) {
    return false;
}
GridEditor FlexGridHandler::editorKind(FlexGrid&, int, int, GridEditor columnKind) {
    return columnKind;
}
bool FlexGridHandler::canEdit(FlexGrid&, int, int) {
    return true;
}
bool FlexGridHandler::acceptEditorKey(FlexGrid&, int, int, GridEditor kind, const QKeyEvent& key) {
    return defaultAcceptKey(kind, key);
}
// Tries the point and the minus on acceptEditorKey with made-up key presses, so that a window that
// overrides only the key test gets a matching number rule. A refused point sets decimals to 0 and
// an accepted minus allows negative figures; a refused minus leaves the column's own setting
// alone.
NumberRule FlexGridHandler::numberRule(FlexGrid& grid, int row, int col) {
    NumberRule rule = grid.columnNumberRule(col);
    const auto accepts = [&](QChar c) {
        const QKeyEvent key(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        return acceptEditorKey(grid, row, col, GridEditor::Number, key);
    };
    if (!accepts(QLatin1Char('.'))) rule.decimals = 0;
    if (accepts(QLatin1Char('-'))) rule.negative = true;
    return rule;
}
void FlexGridHandler::prepareEditor(FlexGrid&, int, int, QWidget*) {}
GridCommitResult FlexGridHandler::commitCell(FlexGrid&, GridCommit&) {
    return GridCommitResult::Accept;
}
GridFocusOut FlexGridHandler::editorFocusOut(FlexGrid&, int, int) {
    return GridFocusOut::Commit;
}
bool FlexGridHandler::rowCheck(FlexGrid&, int) {
    return true;
}
// An empty question means that the row is not to be deleted: deleteCurrentRow stops there without
// asking the clerk.
QString FlexGridHandler::deleteQuestion(FlexGrid&, int, int) {
    return {};
}
bool FlexGridHandler::rowDeletable(FlexGrid&, int) {
    return true;
}

void FlexGridHandler::rowAboutToBeDeleted(FlexGrid&, int) {}
void FlexGridHandler::rowDeleted(FlexGrid&, int) {}
GridCell FlexGridHandler::nextCell(FlexGrid&, int, int, GridCell proposed, bool) {
    return proposed;
}

// ---- construction

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent) {
    setProperty("FlexGrid", true);
    // Without this tag the window's EnterTab would take Enter as a move to the next control; the
    // grid gives the key its own meaning in keyPressEvent.
    tagNoEnter(this);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setTabKeyNavigation(false);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setItemDelegate(new FlexGridDelegate(this));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The heading of the fixed column sits on the corner button, which draws no text itself.
    m_corner = findChild<QAbstractButton*>();
    if (m_corner) m_corner->installEventFilter(this);
    // A scroll bar coming or going changes the room the columns share.
    viewport()->installEventFilter(this);

    m_text = new QLineEdit(viewport());
    m_text->setObjectName(QStringLiteral("txtGrid"));
    adoptEditor(m_text);
    KeyFilter::install(m_text, KeyFilter::Any);
    // A date picker refuses keys that cannot be part of a date, as the windows' date boxes do.
    m_date = new DatePicker(QStringLiteral("dd/MM/yyyy"), viewport());
    m_date->setObjectName(QStringLiteral("DTPGrid"));
    m_date->setMinimumWidth(0); // it covers its cell, however narrow
    adoptEditor(m_date);

    // Rows are at least as high as the editors that cover them.
    QComboBox probe;
    const int h =
        std::max({m_text->sizeHint().height(), m_date->sizeHint().height(), probe.sizeHint().height()});
    verticalHeader()->setDefaultSectionSize(h);

    setRows(2);
    setCols(2);

    // The application's signal is needed because the focus often sits in an editor or in its inner
    // line edit, and changes there do not reach the grid's own focus events.
    connect(qApp, &QApplication::focusChanged, this, &FlexGrid::onFocusChanged);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeEditor(); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { placeEditor(); });
}

FlexGrid::~FlexGrid() {
    // Children go after this part of the object; nothing may call back into it.
    disconnect(qApp, nullptr, this, nullptr);
    m_active = nullptr;
    m_handler = nullptr;
}

QColor FlexGrid::currentCellColor() {
    return QColor(0xC0, 0xFF, 0xFF);
}

// Prepares a widget to lie over a cell. The event filter also goes on the inner line edit and on a
// combo box's list, because the keys arrive there and not at the editor itself. A list may be
// adopted again by setColumnEditor: Qt does not call a filter twice when it is installed twice.
void FlexGrid::adoptEditor(QWidget* editor) {
    if (editor->parentWidget() != viewport()) editor->setParent(viewport());
    editor->hide();
    tagNoEnter(editor);
    editor->installEventFilter(this);
    if (auto* le = qobject_cast<QLineEdit*>(editor)) le->setFrame(false);
    if (auto* de = qobject_cast<QDateEdit*>(editor)) de->setFrame(false);
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        cb->setFrame(false);
        cb->setInsertPolicy(QComboBox::NoInsert);
        if (cb->isEditable()) cb->setCompleter(nullptr); // the typed text stays as typed
        tagNoEnter(cb->view());
        cb->view()->installEventFilter(this);
    }
    for (auto* inner : editor->findChildren<QLineEdit*>()) {
        tagNoEnter(inner);
        inner->installEventFilter(this);
    }
}

// ---- shape

int FlexGrid::Rows() const {
    return rowCount() + m_fixedRows;
}
int FlexGrid::Cols() const {
    return columnCount() + m_fixedCols;
}

// True for body cells only. A cell in a hidden column still counts, which is why openAt tests for
// hidden columns separately.
bool FlexGrid::isCell(int row, int col) const {
    return row >= m_fixedRows && col >= m_fixedCols && row < Rows() && col < Cols();
}

// The heading row cannot be cut off: with one fixed row, 0 is raised to 1. An editor on a row
// about to go is closed first and what was typed in it is dropped. m_quiet keeps currentChanged
// from checking rows or sending leaveCell and enterCell while rows vanish.
void FlexGrid::setRows(int rows) {
    rows = std::max(rows, m_fixedRows);
    if (m_active && m_editCell.row >= rows) closeEditor();
    ++m_quiet;
    {
        const ShapeSignals shape(model(), shapeSignalsBlocked());
        setRowCount(rows - m_fixedRows);
    }
    afterShapeChange();
    --m_quiet;
}

void FlexGrid::setCols(int cols) {
    cols = std::max(cols, m_fixedCols);
    if (m_active && m_editCell.col >= cols) closeEditor();
    ++m_quiet;
    {
        const ShapeSignals shape(model(), shapeSignalsBlocked());
        setColumnCount(cols - m_fixedCols);
    }
    afterShapeChange();
    --m_quiet;
}

void FlexGrid::afterShapeChange() {
    {
        // This scope ends before the figures are measured, because layoutColumns only notes itself
        // as pending while a fill is open. Inside an outer fill the layout waits for that one's
        // end.
        const FillScope fill(*this);
        ensureHeaderItems();
        renumber();
    }
    measureFigures();
    ensureCurrent();
    placeEditor();
}

void FlexGrid::ensureHeaderItems() {
    // Without items the headers would show their own numbers.
    for (int c = 0; c < columnCount(); ++c)
        if (!horizontalHeaderItem(c)) {
            setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
            applyHeadingAlignment(c + m_fixedCols);
            markFilled(0, c + m_fixedCols);
        }
    for (int r = 0; r < rowCount(); ++r)
        if (!verticalHeaderItem(r)) {
            setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
            markFilled(r + m_fixedRows, 0);
        }
}

void FlexGrid::ensureCurrent() {
    // A cursor that is still valid stays where it is. Otherwise it goes to the first body row and
    // the first visible column, without signals; with each column hidden there is no cursor.
    if (rowCount() == 0 || columnCount() == 0 || currentIndex().isValid()) return;
    const int col = firstVisibleCol();
    if (col >= 0) setCurrentQuiet(m_fixedRows, col);
}

void FlexGrid::setCurrentQuiet(int row, int col) {
    ++m_quiet;
    setCurrentCell(modelRow(row), modelCol(col));
    --m_quiet;
}

QList<QStringList> FlexGrid::snapshot() const {
    QList<QStringList> texts;
    for (int r = 0; r < Rows(); ++r) {
        QStringList line;
        for (int c = 0; c < Cols(); ++c)
            line << TextMatrix(r, c);
        texts << line;
    }
    return texts;
}

// Builds the table again from nothing, since a change in the fixed count turns headings into body
// cells or the reverse. Five lines of text with one fixed row make four model rows. Texts and
// widths come back, but the items are new, so colours set on cells are gone. The width a column
// had on the screen becomes its set width.
void FlexGrid::restore(const QList<QStringList>& texts, const QList<int>& widths) {
    ++m_quiet;
    {
        const ShapeSignals shape(model(), shapeSignalsBlocked());
        setRowCount(0);
        setColumnCount(0);
        setRowCount(std::max<int>(0, int(texts.size()) - m_fixedRows));
        setColumnCount(std::max<int>(0, int(widths.size()) - m_fixedCols));
    }
    ensureHeaderItems();
    for (int r = 0; r < texts.size(); ++r)
        for (int c = 0; c < texts[r].size(); ++c)
            setTextMatrix(r, c, texts[r][c]);
    for (int c = 0; c < widths.size(); ++c)
        setColWidth(c, widths[c]);
    afterShapeChange();
    --m_quiet;
}

void FlexGrid::setFixedRows(int n) {
    n = std::clamp(n, 0, 1);
    if (n == m_fixedRows) return;
    closeEditor();
    // Texts and widths are read while the old count still holds, because the accessors number rows
    // by m_fixedRows.
    const auto texts = snapshot();
    QList<int> widths;
    for (int c = 0; c < Cols(); ++c)
        widths << ColWidth(c);
    m_fixedRows = n;
    horizontalHeader()->setVisible(n > 0);
    restore(texts, widths);
}

void FlexGrid::setFixedCols(int n) {
    n = std::clamp(n, 0, 1);
    if (n == m_fixedCols) return;
    closeEditor();
    const auto texts = snapshot();
    QList<int> widths;
    for (int c = 0; c < Cols(); ++c)
        widths << ColWidth(c);
    m_fixedCols = n;
    verticalHeader()->setVisible(n > 0);
    restore(texts, widths);
}

// ---- texts

QString FlexGrid::TextMatrix(int row, int col) const {
    // A place outside the grid reads as empty without a word, whereas setTextMatrix logs a warning
    // for it. A cell without an item reads as empty too.
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return {};
    if (row < m_fixedRows && col < m_fixedCols) return m_cornerText;
    const QTableWidgetItem* it = nullptr;
    if (row < m_fixedRows)
        it = horizontalHeaderItem(modelCol(col));
    else if (col < m_fixedCols)
        it = verticalHeaderItem(modelRow(row));
    else
        it = item(modelRow(row), modelCol(col));
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) {
        qWarning("FlexGrid %s: cell (%d, %d) outside %d x %d", qPrintable(objectName()), row, col, Rows(),
                 Cols());
        return;
    }
    markFilled(row, col);
    if (row < m_fixedRows && col < m_fixedCols) {
        m_cornerText = text;
        m_cornerAlign = toQt(ColAlignment(col), QString());
        if (m_corner) m_corner->update();
        return;
    }
    if (row < m_fixedRows) {
        QTableWidgetItem* it = horizontalHeaderItem(modelCol(col));
        if (!it) setHorizontalHeaderItem(modelCol(col), it = new QTableWidgetItem);
        it->setText(text);
        applyHeadingAlignment(col);
        return;
    }
    if (col < m_fixedCols) {
        // A header item changed in place is searched for among every row's
        // header item (a whole grid renumbered would take rows squared); a
        // changed copy put under its row is not.
        const int r = modelRow(row);
        const QTableWidgetItem* old = verticalHeaderItem(r);
        const Qt::Alignment align = toQt(ColAlignment(col), text);
        // A heading that would not change keeps its item, so numbering a grid again costs little
        // for rows whose number stays.
        if (old && old->text() == text && old->textAlignment() == int(align)) return;
        // The clone carries over whatever else the old item holds. Once set, it belongs to the
        // table, which deletes the item it replaces.
        QTableWidgetItem* it = old ? old->clone() : new QTableWidgetItem;
        it->setText(text);
        it->setTextAlignment(align);
        setVerticalHeaderItem(r, it);
        return;
    }
    QTableWidgetItem* it = item(modelRow(row), modelCol(col));
    if (it)
        it->setText(text);
    else if (!text.isEmpty()) // a cell without an item shows and reads as empty
        setItem(modelRow(row), modelCol(col), new QTableWidgetItem(text));
    noteText(col, text);
}

FlexGrid::FillScope::FillScope(FlexGrid& grid) : m_grid(grid) {
    m_grid.beginFill();
}

FlexGrid::FillScope::~FillScope() {
    m_grid.endFill();
}

// Scopes may be nested. Only the outermost blocks the signals and remembers whether they were
// blocked before.
void FlexGrid::beginFill() {
    if (m_fillDepth++ == 0) m_fillBlocked = model()->blockSignals(true);
}

void FlexGrid::markFilled(int row, int col) {
    if (m_fillDepth == 0) return;
    if (row < m_fixedRows) {
        if (col >= m_fixedCols) m_fillHeading = true;
        return;
    }
    // One span covers the rows touched, with -1 for none: texts set in rows 3, 9 and 5 give 3 to
    // 9, and the rows between are reported as changed as well.
    m_fillTop = m_fillTop < 0 ? row : std::min(m_fillTop, row);
    m_fillBottom = std::max(m_fillBottom, row);
}

// One change for the rows and headings filled, as if each text had been set alone.
void FlexGrid::endFill() {
    if (--m_fillDepth > 0) return;
    QAbstractItemModel* m = model();
    m->blockSignals(m_fillBlocked);
    // Rows filled earlier in the scope may have been removed since, so the span is cut to the rows
    // that exist. If none of it is left, top is greater than bottom and the rows are not reported.
    const int top = modelRow(m_fillTop), bottom = std::min(modelRow(m_fillBottom), rowCount() - 1);
    const bool rows = m_fillTop >= 0 && top <= bottom, heading = m_fillHeading;
    // Cleared before the signals go out: a listener may start a fill of its own, which has to
    // begin with an empty span.
    m_fillTop = m_fillBottom = -1;
    m_fillHeading = false;
    if (m_layoutPending) layoutColumns();
    // Where the signals were already blocked before the scope, they stay so and nothing is sent;
    // the layout that was put off has been done all the same.
    if (m_fillBlocked) return;
    if (rows) {
        if (columnCount() > 0) Q_EMIT m->dataChanged(m->index(top, 0), m->index(bottom, columnCount() - 1));
        Q_EMIT m->headerDataChanged(Qt::Vertical, top, bottom);
    }
    if (heading && columnCount() > 0) Q_EMIT m->headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void FlexGrid::applyHeadingAlignment(int col) {
    if (col < m_fixedCols) {
        m_cornerAlign = toQt(ColAlignment(col), QString());
        return;
    }
    if (QTableWidgetItem* it = horizontalHeaderItem(modelCol(col)))
        it->setTextAlignment(toQt(ColAlignment(col), QString()));
}

void FlexGrid::AddItem(const QString& text, int row) {
    // With five rows and one fixed row, -1 and 9 both add at the end (5), while 0 is moved below
    // the heading (1).
    const int at = (row < 0 || row > Rows()) ? Rows() : std::max(row, m_fixedRows);
    // A row put in at or above the open editor's row would leave m_editCell pointing at another
    // row's cell, so the editor is closed and its text dropped.
    if (m_active && at <= m_editCell.row) closeEditor();
    ++m_quiet;
    {
        const ShapeSignals shape(model(), shapeSignalsBlocked());
        insertRow(modelRow(at));
    }
    {
        // Only the new row needs its heading item and only the rows from it
        // on a new number, so that a grid filled row by row grows in linear time.
        const FillScope fill(*this);
        setVerticalHeaderItem(modelRow(at), new QTableWidgetItem(QString()));
        markFilled(at, 0);
        const QStringList parts = text.split(QLatin1Char('\t'));
        for (int c = 0; c < parts.size() && c < Cols(); ++c)
            setTextMatrix(at, c, parts[c]);
        // Numbered after the texts, so the serial column shows its number even when the text
        // brought something for that column. Rows above the new one keep theirs.
        if (m_serialCol >= 0 && m_serialCol < Cols())
            for (int r = at; r < Rows(); ++r)
                setTextMatrix(r, m_serialCol, QString::number(r - m_fixedRows + 1));
    }
    ensureCurrent();
    placeEditor();
    --m_quiet;
}

void FlexGrid::RemoveItem(int row) {
    if (row < m_fixedRows || row >= Rows()) return;
    closeEditor();
    ++m_quiet;
    // The last body row is emptied instead of removed, so the grid keeps a row to type in. Its row
    // heading stays, and afterShapeChange writes the serial number back.
    if (rowCount() == 1) {
        for (int c = m_fixedCols; c < Cols(); ++c)
            setTextMatrix(row, c, QString());
    } else {
        const ShapeSignals shape(model(), shapeSignalsBlocked());
        removeRow(modelRow(row));
    }
    afterShapeChange();
    --m_quiet;
    viewport()->update();
}

// Headings and the corner are emptied too. Columns do not get narrower, because nothing is
// measured again here.
void FlexGrid::Clear() {
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            setTextMatrix(r, c, QString());
}

// With one heading row, going down to 1 throws away the body rows together with their items and
// colours, and going back to 2 adds a fresh, empty row. Setting 2 at once would keep the first
// body row as it was.
void FlexGrid::clearToOneRow() {
    closeEditor();
    ++m_quiet;
    setRows(1);
    setRows(2);
    verticalScrollBar()->setValue(0);
    --m_quiet;
}

void FlexGrid::setSerialColumn(int col) {
    m_serialCol = col;
    renumber();
}

void FlexGrid::renumber() {
    // A negative column turns numbering off. Numbers count body rows from 1: row 4 gets "4" under
    // a heading row and "5" in a grid without one.
    if (m_serialCol < 0 || m_serialCol >= Cols()) return;
    for (int r = m_fixedRows; r < Rows(); ++r)
        setTextMatrix(r, m_serialCol, QString::number(r - m_fixedRows + 1));
}

// ---- current cell

int FlexGrid::Row() const {
    // With no current cell the answer is the first body row, which an empty grid does not have;
    // callers that go on to use the row test rowCount first.
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.row() + m_fixedRows : m_fixedRows;
}

int FlexGrid::Col() const {
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.column() + m_fixedCols : m_fixedCols;
}

void FlexGrid::setRow(int row) {
    moveTo(row, Col());
}
void FlexGrid::setCol(int col) {
    moveTo(Row(), col);
}

// For moves made by the program. A target outside the body is ignored. m_programmatic makes
// currentChanged leave out the row check, while leaveCell and enterCell are still sent.
void FlexGrid::moveTo(int row, int col) {
    if (!isCell(row, col)) return;
    ScopedCount programmatic(m_programmatic);
    setCurrentCell(modelRow(row), modelCol(col));
}

int FlexGrid::firstVisibleCol() const {
    for (int c = m_fixedCols; c < Cols(); ++c)
        if (!isColumnHidden(modelCol(c))) return c;
    return -1;
}

// The row may be the one after the last, when moveNext plans a step into a row still to be added.
// kindAt would answer None for it, so the columns' own kinds are used. With nothing editable the
// first visible column is taken, and -1 means that none is visible.
int FlexGrid::firstEditableCol(int row) const {
    for (int c = m_fixedCols; c < Cols(); ++c) {
        if (isColumnHidden(modelCol(c))) continue;
        const GridEditor kind = row < Rows() ? kindAt(row, c) : m_cols.value(c).kind;
        if (kind != GridEditor::None) return c;
    }
    return firstVisibleCol();
}

int FlexGrid::TopRow() const {
    const int r = rowAt(0);
    return (r < 0 ? 0 : r) + m_fixedRows;
}

void FlexGrid::setTopRow(int row) {
    if (row < m_fixedRows || row >= Rows()) return;
    // The view scrolls by items, so the bar's value is a row number and not a distance in pixels.
    verticalScrollBar()->setValue(modelRow(row));
}

// ---- columns

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols()) return 0;
    if (col < m_fixedCols) {
        if (verticalHeader()->isHidden()) return 0;
        return verticalHeader()->width() * kTwipsPerPixel;
    }
    if (isColumnHidden(modelCol(col))) return 0;
    return columnWidth(modelCol(col)) * kTwipsPerPixel;
}

// A width of 0 hides the column but leaves its set width noted, a positive one sets it, and a
// negative one goes back to the header's default. The set width is only a starting point:
// layoutColumns widens a column whose figures need more and may stretch it or trim the last one.
void FlexGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= Cols()) return;
    if (col < m_fixedCols) {
        verticalHeader()->setVisible(twips != 0);
        if (twips > 0) verticalHeader()->setFixedWidth(toPixels(twips));
        return;
    }
    const int mc = modelCol(col);
    setColumnHidden(mc, twips == 0);
    if (twips > 0) m_cols[col].base = toPixels(twips);
    if (twips < 0) m_cols[col].base = -1;
    layoutColumns();
    // The cursor does not stay on a column nobody can see.
    if (twips == 0 && currentIndex().isValid() && currentIndex().column() == mc) {
        const int first = firstVisibleCol();
        if (first >= 0) setCurrentQuiet(Row(), first);
    }
    placeEditor();
}

GridAlign FlexGrid::ColAlignment(int col) const {
    return m_cols.value(col).align;
}

void FlexGrid::setColAlignment(int col, GridAlign align) {
    m_cols[col].align = align;
    applyHeadingAlignment(col);
    // The delegate asks for the alignment as it paints, so the body cells need a repaint and no
    // change to their items.
    viewport()->update();
}

// Only ever makes rows higher. The default size is raised as well, so that rows added later are no
// lower than the present ones.
void FlexGrid::setRowHeightMin(int twips) {
    const int px = toPixels(twips);
    verticalHeader()->setMinimumSectionSize(px);
    if (verticalHeader()->defaultSectionSize() < px) verticalHeader()->setDefaultSectionSize(px);
    for (int r = 0; r < rowCount(); ++r)
        if (rowHeight(r) < px) setRowHeight(r, px);
}

// Only the part before the first ";" is read, and "|" parts its columns. "^No|>Qty  " gives two
// columns: a centred one headed "No" and a right-aligned one headed "Qty", whose width still
// counts the two blanks. A column without a mark is General, and the number of parts becomes the
// number of columns.
void FlexGrid::setFormatString(const QString& format) {
    m_formatString = format;
    const QStringList parts = format.section(QLatin1Char(';'), 0, 0).split(QLatin1Char('|'));
    setCols(int(parts.size()));
    const QFontMetrics fm(horizontalHeader()->font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2;
    for (int c = 0; c < parts.size(); ++c) {
        QString part = parts[c];
        GridAlign align = GridAlign::General;
        if (!part.isEmpty()) {
            const QChar m = part.at(0);
            if (m == QLatin1Char('<')) align = GridAlign::Left;
            if (m == QLatin1Char('^')) align = GridAlign::Center;
            if (m == QLatin1Char('>')) align = GridAlign::Right;
            if (align != GridAlign::General) part.remove(0, 1);
        }
        setColAlignment(c, align);
        // The padded heading gives the width; the heading itself is shown trimmed.
        if (m_fixedRows > 0 && Rows() > 0) setTextMatrix(0, c, part.trimmed());
        setColWidth(c, (fm.horizontalAdvance(part) + margin) * kTwipsPerPixel);
    }
}

// ---- fitting the columns

// Room a figure takes in a cell: the item's text margins and the grid line.
int FlexGrid::figureRoom(const QString& text) const {
    // Built on first use and kept until changeEvent drops it on a change of font or style.
    if (!m_figureWidths) {
        m_figureWidths = std::make_unique<FigureWidths>(fontMetrics());
        m_figureMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    }
    return m_figureWidths->advance(text) + 2 * m_figureMargin + 3;
}

void FlexGrid::noteText(int col, const QString& text) {
    // Only figures widen a column; names and other texts may be cut off. The need noted here never
    // goes down: when a short figure replaces a long one the width stays until measureFigures
    // works it out again.
    if (col < m_fixedCols || !m_fitFigures || !isNumberText(text)) return;
    ColumnInfo& info = m_cols[col];
    const int room = figureRoom(text);
    if (room <= info.need) return;
    info.need = room;
    if (!isColumnHidden(modelCol(col)) && columnWidth(modelCol(col)) < room) layoutColumns();
}

void FlexGrid::measureFigures() {
    for (int c = m_fixedCols; c < Cols(); ++c) {
        int need = 0;
        // With the fitting switched off this loop does not run, so the need falls to 0 and the
        // columns return to their set widths.
        for (int r = m_fixedRows; m_fitFigures && r < Rows(); ++r) {
            const QString t = TextMatrix(r, c);
            if (!t.isEmpty() && isNumberText(t)) need = std::max(need, figureRoom(t));
        }
        // Indexing m_cols creates an entry, so a column with no settings and no figures is left
        // out of it.
        if (need > 0 || m_cols.contains(c)) m_cols[c].need = need;
    }
    layoutColumns();
}

void FlexGrid::setFitFigures(bool on) {
    if (on == m_fitFigures) return;
    m_fitFigures = on;
    measureFigures();
}

void FlexGrid::layoutColumns() {
    // Setting widths and showing scroll bars can call this again through updateGeometries and the
    // viewport's resize; a nested call ends here.
    if (m_layingOut || columnCount() == 0) return;
    if (m_fillDepth > 0) {
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    ScopedCount busy(m_layingOut);
    const int n = columnCount();
    QList<int> widths(n, 0);
    int total = 0, last = -1;
    for (int mc = 0; mc < n; ++mc) {
        if (isColumnHidden(mc)) continue;
        const ColumnInfo info = m_cols.value(mc + m_fixedCols);
        // The starting width is the larger of the set width, or the header's default when none is
        // set, and what the column's figures need.
        widths[mc] =
            std::max(info.base >= 0 ? info.base : horizontalHeader()->defaultSectionSize(), info.need);
        total += widths[mc];
        last = mc;
    }
    if (last < 0) return;
    const int room = viewport()->width();
    // Growth is counted from the width at the first show; before that it is 0 and nothing is
    // stretched.
    const int grown = m_shownWidth >= 0 ? width() - m_shownWidth : 0;
    // Say a grid grew by 60, its room is 450 and its columns of 100 and 320 take 420: the extra is
    // the smaller of 60 and 30. The first column gets 30 * 100 / 420 = 7, and the last takes the
    // remaining 23, so the division leaves no gap.
    if (grown > 0 && room > total) {
        // A grown grid shares what it grew by among its columns.
        const int extra = std::min(grown, room - total);
        int given = 0;
        for (int mc = 0; mc < n; ++mc) {
            if (isColumnHidden(mc) || mc == last) continue;
            const int share = int(qint64(extra) * widths[mc] / total);
            widths[mc] += share;
            given += share;
        }
        widths[last] += extra - given;
    } else if (total > room && total - widths[last] < room) {
        // The last column ends at the grid's edge, where a figure aligned right
        // is in sight; not narrower than its heading and its figures.
        int floor = m_cols.value(last + m_fixedCols).need;
        if (m_fixedRows > 0) {
            const QString heading = TextMatrix(0, last + m_fixedCols).trimmed();
            floor = std::max(floor, horizontalHeader()->fontMetrics().horizontalAdvance(heading) +
                                        2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2);
        }
        // With a room of 300 and columns of 100, 100 and 150, the last would have to shrink to
        // 100. If its heading or figures need 120 it stops at 120 and the grid scrolls; with a
        // need of 80 it becomes 100. It is never made wider here. When the columns before it fill
        // the room already, this branch is not reached.
        widths[last] = std::max(room - (total - widths[last]), std::min(widths[last], floor));
    }
    for (int mc = 0; mc < n; ++mc)
        if (!isColumnHidden(mc) && columnWidth(mc) != widths[mc]) setColumnWidth(mc, widths[mc]);
}

bool FlexGrid::showsCurrentCell() const {
    QWidget* fw = QApplication::focusWidget();
    // The dropped list of an editor counts as the editor.
    if (fw && fw->window()->windowType() == Qt::Popup && fw->window()->parentWidget())
        fw = fw->window()->parentWidget();
    return within(fw, this);
}

QColor FlexGrid::CellBackColor(int row, int col) const {
    if (!isCell(row, col)) return palette().color(QPalette::Button);
    if (row == Row() && col == Col() && currentIndex().isValid() && showsCurrentCell())
        return currentCellColor();
    const QTableWidgetItem* it = item(modelRow(row), modelCol(col));
    const QVariant bg = it ? it->data(Qt::BackgroundRole) : QVariant();
    return bg.isValid() ? bg.value<QBrush>().color() : QColor(Qt::white);
}

void FlexGrid::setCellBackColor(int row, int col, const QColor& color) {
    if (!isCell(row, col)) return;
    QTableWidgetItem* it = item(modelRow(row), modelCol(col));
    if (!it) setItem(modelRow(row), modelCol(col), it = new QTableWidgetItem);
    it->setBackground(color);
}

// ---- editors

void FlexGrid::setColumnEditor(int col, GridEditor kind, QComboBox* list) {
    ColumnInfo& info = m_cols[col];
    info.kind = kind;
    if (kind != GridEditor::Combo && kind != GridEditor::List) return;
    // A list passed in comes first, then the one the column already has, then a new one named
    // after the column, cboGrid3 for column 3.
    if (!list) list = info.list;
    if (!list) {
        list = new QComboBox(viewport());
        list->setObjectName(QStringLiteral("cboGrid%1").arg(col));
    }
    // Has to come before adoptEditor: making the box editable creates the inner line edit that is
    // to be tagged and watched there.
    list->setEditable(kind == GridEditor::Combo);
    adoptEditor(list);
    info.list = list;
}

GridEditor FlexGrid::columnEditor(int col) const {
    return col < m_fixedCols ? GridEditor::None : m_cols.value(col).kind;
}

void FlexGrid::setColumnDateFormat(int col, const QString& format) {
    m_cols[col].dateFormat = format;
}

QString FlexGrid::columnDateFormat(int col) const {
    const QString f = m_cols.value(col).dateFormat;
    return f.isEmpty() ? QStringLiteral("dd/MM/yyyy") : f;
}

// The handler may answer a different editor for each cell, and it is asked afresh on each call, so
// its routine should be quick and change nothing. If it throws, the cell counts as not editable.
GridEditor FlexGrid::kindAt(int row, int col) const {
    if (!isCell(row, col)) return GridEditor::None;
    const GridEditor columnKind = m_cols.value(col).kind;
    if (!m_handler) return columnKind;
    return guarded(row, GridEditor::None,
                   [&] { return m_handler->editorKind(const_cast<FlexGrid&>(*this), row, col, columnKind); });
}

QWidget* FlexGrid::editorFor(GridEditor kind, int col) const {
    switch (kind) {
    case GridEditor::Text:
    case GridEditor::Number:
        return m_text;
    case GridEditor::Date:
        return m_date;
    case GridEditor::Combo:
    case GridEditor::List:
        return m_cols.value(col).list;
    case GridEditor::None:
        break;
    }
    return nullptr;
}

void FlexGrid::setColumnNumberRule(int col, const NumberRule& rule) {
    m_cols[col].number = rule;
}

NumberRule FlexGrid::columnNumberRule(int col) const {
    return m_cols.value(col).number;
}

NumberRule FlexGrid::numberRuleAt(int row, int col) {
    if (!m_handler) return columnNumberRule(col);
    return guarded(row, columnNumberRule(col), [&] { return m_handler->numberRule(*this, row, col); });
}

bool FlexGrid::acceptsKey(int row, int col, GridEditor kind, const QKeyEvent& key) {
    if (!m_handler) return defaultAcceptKey(kind, key);
    return guarded(row, false, [&] { return m_handler->acceptEditorKey(*this, row, col, kind, key); });
}

bool FlexGrid::checkRow(int row) {
    // The check may show a message box, which takes the focus; the raised count makes
    // onFocusChanged ignore that. Callers make sure beforehand that there is a handler.
    ScopedCount busy(m_focusBusy);
    return guarded(row, false, [&] { return m_handler->rowCheck(*this, row); });
}

// Brings back the number of rows and then the texts, writing only cells that differ so that
// untouched ones send no change. Colours are not part of what is restored.
void FlexGrid::restoreTexts(const QList<QStringList>& texts) {
    ScopedCount quiet(m_quiet);
    if (Rows() != texts.size()) setRows(int(texts.size()));
    for (int r = 0; r < texts.size() && r < Rows(); ++r)
        for (int c = 0; c < texts[r].size() && c < Cols(); ++c)
            if (TextMatrix(r, c) != texts[r][c]) setTextMatrix(r, c, texts[r][c]);
}

// F2, double-click: the cell's text, after the window's gate.
bool FlexGrid::openGated(int row, int col) {
    if (m_readOnly || kindAt(row, col) == GridEditor::None) return false;
    // openAt asks canEdit only when it is given a key, so the openings without one ask here; the
    // window is asked once either way.
    if (m_handler && !guarded(row, false, [&] { return m_handler->canEdit(*this, row, col); })) return false;
    return openAt(row, col, nullptr);
}

// key: the key typed on the cell; nullptr opens with the cell's text.
bool FlexGrid::openAt(int row, int col, QKeyEvent* key) {
    if (m_readOnly || !isCell(row, col) || isColumnHidden(modelCol(col))) return false;
    const GridEditor kind = kindAt(row, col);
    if (kind == GridEditor::None) return false;
    if ((kind == GridEditor::Combo || kind == GridEditor::List) && !m_cols.value(col).list)
        setColumnEditor(col, kind); // the grid makes one when the window gave none
    QWidget* editor = editorFor(kind, col);
    if (!editor) return false;
    if (key && m_handler && !guarded(row, false, [&] { return m_handler->canEdit(*this, row, col); }))
        return false;
    const NumberRule rule = kind == GridEditor::Number ? numberRuleAt(row, col) : NumberRule();

    const QString cell = TextMatrix(row, col);
    QString start;
    bool selectAll = false;
    bool passKey = false;
    // No key, or a blank, opens with the cell's text selected. Backspace on "125" opens with "12"
    // and on an empty cell opens nothing. Another key starts a new text, so 7 typed over "125"
    // opens with "7". A key that acceptsKey refuses is left out of that new text.
    if (!key) {
        start = cell;
        selectAll = true;
    } else if (key->key() == Qt::Key_Backspace) {
        if (cell.isEmpty()) return false;
        start = cell.left(cell.size() - 1);
    } else if (key->text() == QLatin1String(" ")) {
        start = cell;
        selectAll = true;
    } else {
        // A number cell drops a first key that starts no number; the status panel says why.
        if (kind == GridEditor::Number) {
            const NumberFault fault = checkNumber(key->text(), rule, true);
            if (fault != NumberFault::None) {
                statusNote(this, numberFaultText(fault, rule, key->text()));
                return false;
            }
        }
        const bool accepted = acceptsKey(row, col, kind, *key);
        if (accepted) start = key->text();
        // A list chooses with the key; a date takes it as the first of the figure.
        passKey = accepted && (kind == GridEditor::List || kind == GridEditor::Date);
    }

    // There is one editor at a time, and one still open is dropped here without a commit. Until
    // this point a return of false has left it alone.
    if (m_active) closeEditor();
    m_active = editor;
    m_activeKind = kind;
    // Esc closes the editor; it does not reach the window's cancel button.
    if (m_escapeOwn) EnterTab::setOwnEscape(editor, true);
    m_editCell = {row, col};
    m_editorDone = false;
    m_activeRule = rule;
    // The active editor and its cell are noted before this call, because the routine may look at
    // them or close the editor. If it throws, the notes are taken back by hand; the editor has not
    // been shown here yet, so hideEditor is not needed.
    if (m_handler && !guarded(row, false, [&] {
            m_handler->prepareEditor(*this, row, col, editor);
            return true;
        })) {
        if (m_active == editor) {
            m_active = nullptr;
            m_activeKind = GridEditor::None;
            m_editCell = {};
            EnterTab::setOwnEscape(editor, false);
        }
        return false;
    }
    if (m_active != editor) return false; // the window closed it again
    // The text editor checks numbers in number cells and leaves other text to the window.
    if (KeyFilter* filter = KeyFilter::of(m_text); filter && editor == m_text) {
        if (kind == GridEditor::Number) {
            // Text and number cells share one line edit. The filter kind used for texts is noted
            // before the switch to Amount and comes back with the next text cell. The test keeps a
            // second number cell in a row from noting Amount as the text kind.
            if (!KeyFilter::isNumber(filter->kind())) m_textFilterKind = filter->kind();
            filter->setKind(KeyFilter::Amount);
            filter->setNumberRule(rule);
        } else if (KeyFilter::isNumber(filter->kind())) {
            filter->setKind(KeyFilter::Kind(m_textFilterKind));
        }
    }

    auto* line = qobject_cast<QLineEdit*>(editor);
    auto* list = qobject_cast<QComboBox*>(editor);
    switch (kind) {
    case GridEditor::Text:
    case GridEditor::Number:
        line->setText(start);
        line->setAlignment(toQt(ColAlignment(col), QString()) & Qt::AlignHorizontal_Mask);
        break;
    case GridEditor::Combo:
        list->setEditText(start);
        break;
    case GridEditor::List:
        // Space and Backspace show the cell's entry; other keys choose as a list does.
        if (!key || !passKey) list->setCurrentIndex(list->findText(cell, Qt::MatchFixedString));
        break;
    case GridEditor::Date: {
        const QDate d = QDate::fromString(cell, columnDateFormat(col));
        // An empty cell, or a text that does not read in the column's format, opens on today's
        // date, marked as standing in for none.
        m_date->begin(d.isValid() ? d : QDate::currentDate(), !d.isValid());
        break;
    }
    case GridEditor::None:
        break;
    }

    // The cell is scrolled into view before the editor is placed, as its position is taken from
    // where the cell then lies. The focus comes last, once the editor is shown.
    scrollTo(model()->index(modelRow(row), modelCol(col)));
    placeEditor();
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    QLineEdit* text = line ? line : (list && list->isEditable() ? list->lineEdit() : nullptr);
    if (text) {
        // After a typed key the cursor goes behind it, so that the next character is added;
        // selecting the text would let that character replace the first.
        if (selectAll)
            text->selectAll();
        else
            text->end(false);
    }
    // A figure refused as it is typed leaves the cell as it was.
    if (KeyFilter* filter = KeyFilter::of(editor); filter && kind == GridEditor::Number)
        filter->setEntryText(cell);
    if (passKey) {
        // Sent once the editor is active, so the copy passes eventFilter like a typed key and
        // acceptsKey is asked about it a second time.
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(kind == GridEditor::List ? static_cast<QWidget*>(list) : editor, &copy);
    }
    return true;
}

GridCommit FlexGrid::collect(bool byEnter) const {
    GridCommit c;
    c.row = m_editCell.row;
    c.col = m_editCell.col;
    c.kind = m_activeKind;
    c.byEnter = byEnter;
    c.editor = m_active;
    if (auto* line = qobject_cast<QLineEdit*>(m_active)) {
        c.text = line->text();
    } else if (auto* list = qobject_cast<QComboBox*>(m_active)) {
        c.text = list->currentText();
        // In an editable box the typed text is looked up among the entries without regard to case.
        // A text that is no entry gives -1 and leaves itemData unset, while text still holds what
        // was typed.
        c.listIndex =
            list->isEditable() ? list->findText(c.text, Qt::MatchFixedString) : list->currentIndex();
        if (c.listIndex >= 0) c.itemData = list->itemData(c.listIndex);
    } else if (m_active == m_date) {
        c.date = m_date->date();
        // The text follows the column's format rather than the picker's display format, because
        // openAt reads the cell back with the column's format.
        c.text = c.date.toString(columnDateFormat(c.col));
    }
    return c;
}

bool FlexGrid::commitEditor() {
    return commit(false, false);
}

bool FlexGrid::commitAsEnter() {
    return commit(true, false);
}

// Runs from the editor's own refusals to the number rule, then the handler, and writes the cell
// last. True means the caller may go on, also when no editor was open; false means the value was
// refused and the move that asked for it must stop.
bool FlexGrid::commit(bool byEnter, bool moveOn) {
    if (!m_active) return true;
    if (KeyFilter* filter = KeyFilter::of(m_active); filter && m_activeKind == GridEditor::Number) {
        if (filter->settleRefused()) {
            m_active->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A date typed with a refused key: the cell's date is back in the editor, which stays.
    if (m_active == m_date && m_date->settleRefused()) {
        m_active->setFocus(Qt::OtherFocusReason);
        return false;
    }
    GridCommit c = collect(byEnter);
    if (c.kind == GridEditor::Number && !acceptNumber(c.text, m_activeRule, false)) {
        if (m_active == c.editor) m_active->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Keeps onFocusChanged from committing the same editor again if the focus moves from here on;
    // a refusal takes the mark back.
    if (byEnter) m_editorDone = true;
    GridCommitResult result = GridCommitResult::Accept;
    if (m_handler) {
        // The routine may write to other cells before it refuses or throws, so the texts of the
        // whole grid are copied first. The cost grows with the size of the grid.
        const QList<QStringList> before = snapshot();
        std::exception_ptr error;
        {
            ScopedCount busy(m_focusBusy);
            // Caught here instead of by guarded, because the texts have to be back in the cells
            // before a message says that they were kept.
            try {
                result = m_handler->commitCell(*this, c);
            } catch (...) {
                error = std::current_exception();
            }
        }
        // A refused or failed value leaves every cell as it was.
        if (error || result == GridCommitResult::Refuse) restoreTexts(before);
        if (error && db::IsReadFailed(error)) {
            result = GridCommitResult::Refuse;
        } else if (error) {
            const QString heading = m_fixedRows > 0 ? TextMatrix(0, c.col).trimmed() : QString();
            showError(QStringLiteral("The value %1 in row %2 was not taken:\n%3\n"
                                     "The previous values are kept.")
                          .arg(heading.isEmpty() ? QStringLiteral("of column %1").arg(c.col)
                                                 : QStringLiteral("of \"%1\"").arg(heading))
                          .arg(c.row)
                          .arg(errorText(error)));
            result = GridCommitResult::Refuse;
        }
    }
    // The routine may have closed the editor itself (removed the row, cleared the grid).
    if (m_active != c.editor || !(m_editCell == GridCell{c.row, c.col})) {
        // Both the editor and its cell were compared, because cells share editors: the routine may
        // have opened the same line edit again over another cell. The value is not written in this
        // case, and the caller is told to go on.
        if (!m_active && result == GridCommitResult::Refuse && isEnabled()) setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (result == GridCommitResult::Refuse) {
        m_editorDone = false;
        m_active->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The routine had c by reference, so a text it put into another form is what the cell gets. A
    // result other than these two closes the editor and writes nothing.
    if (result == GridCommitResult::Accept || result == GridCommitResult::AcceptStay)
        setTextMatrix(c.row, c.col, c.text);
    hideEditor();
    // AcceptStay writes the value as Accept does but leaves the cursor on the cell.
    if (byEnter && moveOn && result == GridCommitResult::Accept) moveNext(true);
    return true;
}

void FlexGrid::closeEditor() {
    if (m_active) hideEditor();
}

void FlexGrid::dropEditor() {
    // A figure half typed in the date editor goes with it, without a message.
    if (m_active == m_date) m_date->begin(m_date->date());
    closeEditor();
}

void FlexGrid::hideEditor() {
    QWidget* editor = m_active;
    // Cleared before the focus moves and the widget hides, so that whatever those steps call finds
    // no active editor and commits nothing.
    m_active = nullptr;
    m_activeKind = GridEditor::None;
    m_editCell = {};
    EnterTab::setOwnEscape(editor, false);
    ScopedCount closing(m_closing);
    // Give the focus back before hiding, or it would wander to the next control.
    if (within(QApplication::focusWidget(), editor) && isEnabled()) setFocus(Qt::OtherFocusReason);
    if (auto* list = qobject_cast<QComboBox*>(editor)) list->hidePopup();
    editor->hide();
}

void FlexGrid::placeEditor() {
    if (!m_active || !isCell(m_editCell.row, m_editCell.col)) return;
    const QModelIndex idx = model()->index(modelRow(m_editCell.row), modelCol(m_editCell.col));
    // visualRect answers in the viewport's coordinates, which are the editor's too, since
    // adoptEditor makes it a child of the viewport.
    m_active->setGeometry(visualRect(idx));
}

// True keeps the key from the editor. Enter is taken even when the commit is refused. Arrows,
// Backspace and shortcuts go through unasked, and a printable key goes through only if acceptsKey
// takes it.
bool FlexGrid::editorKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commit(true, true);
        return true;
    case Qt::Key_Escape:
        dropEditor();
        return true;
    default:
        break;
    }
    if (!isPrintable(*key)) return false;
    return !acceptsKey(m_editCell.row, m_editCell.col, m_activeKind, *key);
}

// ---- moving

void FlexGrid::moveNext(bool afterCommit) {
    const int row = Row(), col = Col();
    GridCell next{row, col};
    int right = -1;
    // The step to the right goes to the next visible column, even one without an editor; only a
    // wrap looks for an editable column.
    for (int c = col + 1; c < Cols(); ++c)
        if (!isColumnHidden(modelCol(c))) {
            right = c;
            break;
        }
    if (right >= 0)
        next.col = right;
    else if (m_wrap == GridEnterWrap::SameRow)
        next.col = firstEditableCol(row);
    else if (m_wrap == GridEnterWrap::NextRow)
        next = {row + 1, firstEditableCol(row + 1)};
    // The handler sees the step before it is made and may send the cursor elsewhere or hold it.
    // With no column to the right and no wrap set, the cell proposed is the present one.
    if (m_handler)
        next =
            guarded(row, GridCell{}, [&] { return m_handler->nextCell(*this, row, col, next, afterCommit); });
    if (next.valid()) goTo(next);
}

bool FlexGrid::goTo(GridCell target) {
    const int row = Row();
    // Past the last row only when a row may be added there.
    if (target.row >= Rows() && !(m_autoAddRow && target.row == Rows())) return false;
    if (target.row < m_fixedRows || target.col < m_fixedCols || target.col >= Cols()) return false;
    // moveTo would leave this check out, so a change of row is checked here. It also comes before
    // a row is added: a row that fails keeps the cursor and no empty row appears below it.
    if (target.row != row && !m_readOnly && m_handler) {
        if (!checkRow(row)) {
            setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // The row has to exist before the cursor moves, because moveTo ignores a cell outside the
    // grid. With five rows, 0 to 4, a target of 5 adds one, while 6 was turned down above.
    if (target.row == Rows()) AddItem(QString());
    moveTo(target.row, target.col);
    return true;
}

void FlexGrid::deleteCurrentRow() {
    if (!m_handler || rowCount() == 0) return;
    const int row = Row();
    const QString question =
        guarded(row, QString(), [&] { return m_handler->deleteQuestion(*this, row, Col()); });
    if (question.isEmpty()) return;
    int answer = mb::No;
    {
        ScopedCount busy(m_focusBusy);
        answer = MsgBox(question, mb::YesNo | mb::Question | mb::DefaultButton2);
    }
    if (answer == mb::Yes) {
        // Both calls share one guard: if either throws, the row stays. The window does its own
        // clearing up in rowAboutToBeDeleted, while the row's texts can still be read.
        const bool ready = guarded(row, false, [&] {
            if (!m_handler->rowDeletable(*this, row)) return false;
            m_handler->rowAboutToBeDeleted(*this, row);
            return true;
        });
        if (ready) {
            RemoveItem(row);
            // The number passed is the one the row had. By now it names the row that moved up into
            // its place, the emptied last row, or no row when the bottom one went.
            guarded(row, false, [&] {
                m_handler->rowDeleted(*this, row);
                return true;
            });
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void FlexGrid::setReadOnlyView(bool on) {
    // A text under way is dropped, not committed.
    if (on) closeEditor();
    m_readOnly = on;
}

// ---- events

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    const bool nav = isNavigation(*event);
    if (m_readOnly) {
        // In a read-only view the arrows still move the cursor. The other keys are accepted
        // without effect, which keeps them from travelling on to the parent widgets.
        if (nav)
            QTableWidget::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    if (rowCount() == 0 || columnCount() == 0) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    const int row = Row(), col = Col();
    // The window sees the key before the grid gives it a meaning, arrows included. If its routine
    // throws, the key counts as handled and does nothing more.
    if (m_handler && guarded(row, true, [&] { return m_handler->gridKeyPress(*this, row, col, event); })) {
        event->accept();
        return;
    }
    if (nav) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // Passing false lets the handler's nextCell know that this step did not follow a commit.
        if (m_enterOpens)
            openGated(row, col);
        else
            moveNext(false);
        return;
    case Qt::Key_F2:
        event->accept();
        openGated(row, col);
        return;
    case Qt::Key_Delete:
        event->accept();
        deleteCurrentRow();
        return;
    case Qt::Key_Backspace:
        event->accept();
        openAt(row, col, event);
        return;
    default:
        break;
    }
    // Accepted even if openAt opens nothing. Passed on to the base class instead, the key would
    // start the view's own search for a cell beginning with it.
    if (isPrintable(*event)) {
        event->accept();
        openAt(row, col, event);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    // An editor that refused to let go keeps the cursor on its cell.
    if (m_active) {
        // A click moves the focus before the press arrives here, so onFocusChanged has already had
        // its turn. After an accepted commit the editor is gone and the click moves the cursor as
        // usual.
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_active) {
        event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
    if (m_readOnly) return;
    const QModelIndex idx = indexAt(event->position().toPoint());
    // The cursor may not be on the cell clicked, for instance after a failed row check sent it
    // back, and then nothing is opened.
    if (idx.isValid() && idx == currentIndex()) openGated(Row(), Col());
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    // Moves the grid makes for its own purposes end here: no row check and no signals.
    if (m_quiet) return;
    if (m_active &&
        !(current.row() == modelRow(m_editCell.row) && current.column() == modelCol(m_editCell.col)))
        closeEditor();
    const int curRow = current.row() + m_fixedRows, curCol = current.column() + m_fixedCols;
    const int prevRow = previous.row() + m_fixedRows, prevCol = previous.column() + m_fixedCols;
    // Only a move by the clerk to another row is checked. goTo has checked its moves before they
    // are made, and setRow and setCol go without a check.
    if (previous.isValid() && current.isValid() && !m_programmatic && current.row() != previous.row() &&
        !m_readOnly && m_handler) {
        if (!checkRow(prevRow)) {
            // The cursor returns to the row that failed but stays in the column moved to. Quiet,
            // so that this step is not checked in turn and sends no leaveCell or enterCell.
            setCurrentQuiet(prevRow, curCol);
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Slots connected directly run inside the emit; an exception from one is caught and shown here
    // and does not pass through Qt's own code.
    if (previous.isValid())
        guarded(prevRow, false, [&] {
            Q_EMIT leaveCell(prevRow, prevCol);
            return true;
        });
    if (current.isValid())
        guarded(curRow, false, [&] {
            Q_EMIT enterCell(curRow, curCol);
            return true;
        });
}

void FlexGrid::onFocusChanged(QWidget* old, QWidget* now) {
    // The current cell shows while the focus is in the grid.
    if (within(old, this) != within(now, this)) viewport()->update();
    // A null on either side means that the focus left the application or came back to it, as when
    // the clerk turns to another program; the editor then stays open with its text.
    if (m_closing || m_focusBusy || !old || !now) return;
    if (!within(old, this) || formOf(now) != formOf(this)) return; // popups, boxes, other windows
    // Disabled or hidden (a window being cleared or closed): no routine, no check.
    if (!isEnabled() || !isVisible()) {
        closeEditor();
        return;
    }
    const bool nowInGrid = within(now, this);
    // The focus came to the editor or moved about inside it, which is not leaving it.
    if (m_active && within(now, m_active)) return;
    // A control that skips validation, a Close button for instance, lets the clerk out: the editor
    // is dropped without a commit and the row is not checked.
    const bool validates = nowInGrid || causesValidation(now);
    if (m_active && within(old, m_active) && !m_editorDone) {
        // On a refusal commit sets the focus back into the editor. The raised count keeps that
        // nested change, and any message box, from starting another commit.
        ScopedCount busy(m_focusBusy);
        const GridCell cell = m_editCell;
        const bool commitIt =
            validates && (!m_handler || guarded(cell.row, GridFocusOut::Cancel, [&] {
                                            return m_handler->editorFocusOut(*this, cell.row, cell.col);
                                        }) == GridFocusOut::Commit);
        bool closed = true;
        if (commitIt)
            closed = commit(false, false);
        else
            closeEditor();
        if (!closed) return; // refused: the editor took the focus back
    }
    // A move inside the grid is left to currentChanged, which checks when the row changes. Only
    // leaving the grid altogether checks the current row here, and a row that fails takes the
    // focus back.
    if (nowInGrid || !validates || m_readOnly || !m_handler || rowCount() == 0) return;
    if (!checkRow(Row())) setFocus(Qt::OtherFocusReason);
}

void FlexGrid::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) closeEditor();
    // The next figure is measured in the new font. Needs already noted for the columns stay until
    // measureFigures runs again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_figureWidths.reset();
}

void FlexGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    Q_EMIT gotFocus();
}

void FlexGrid::showEvent(QShowEvent* event) {
    QTableWidget::showEvent(event);
    // Taken at the first show only. layoutColumns counts growth from it, so a later hide and show
    // must not replace it with an already grown width.
    if (m_shownWidth < 0) m_shownWidth = width();
    layoutColumns();
}

void FlexGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    layoutColumns();
}

void FlexGrid::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    // The start column is settled first, because placeEditor reads the cell's position after it.
    if (dx != 0) alignHorizontalScroll();
    placeEditor();
}

void FlexGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    layoutColumns();
    alignHorizontalScroll();
    placeEditor();
}

// Scrolled to its end, the view would put the last column's right edge on
// the grid's and cut the first column shown; it starts at a column instead,
// as on every other position, and the columns after it fit the room.
void FlexGrid::alignHorizontalScroll() {
    const QScrollBar* bar = horizontalScrollBar();
    if (horizontalScrollMode() != ScrollPerItem || bar->maximum() <= 0 || bar->value() != bar->maximum())
        return;
    QHeaderView* head = horizontalHeader();
    const int before = head->offset();
    // Scrolling by items, the bar's value stands for a column and not for pixels, so the header
    // can be told to start exactly there.
    head->setOffsetToSectionPosition(bar->value());
    if (head->offset() != before) viewport()->update();
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    // Does not end the filter: the viewport still gets its resize.
    if (watched == viewport() && event->type() == QEvent::Resize) layoutColumns();
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QStylePainter p(m_corner);
        QStyleOptionHeader opt;
        opt.initFrom(m_corner);
        opt.rect = m_corner->rect();
        opt.text = m_cornerText;
        opt.textAlignment = m_cornerAlign;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        p.drawControl(QStyle::CE_Header, opt);
        // True keeps the button from painting itself over the heading just drawn.
        return true;
    }
    if (m_active && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keys of a dropped list need their own handling: it is a window of its own, so the
        // test against the active editor further down does not hold for it.
        auto* list = qobject_cast<QComboBox*>(m_active);
        // Enter on an open list chooses the highlighted entry and commits it.
        if (list && watched == list->view() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QModelIndex idx = list->view()->currentIndex();
            // The highlighted entry has to become the current one before the commit, because
            // collect reads the box's current text and index.
            if (idx.isValid()) list->setCurrentIndex(idx.row());
            list->hidePopup();
            commit(true, true);
            return true;
        }
        // Esc on it closes the list and the editor: the cell keeps what it had.
        if (m_escapeOwn && list && watched == list->view() && key->key() == Qt::Key_Escape) {
            list->hidePopup();
            dropEditor();
            return true;
        }
        // Takes in the editor and its inner line edit, whichever of them the key arrives at.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && within(w, m_active)) return editorKey(key);
    }
    return QTableWidget::eventFilter(watched, event);
}

} // namespace ui
