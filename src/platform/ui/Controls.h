#pragma once
// The controls of a window as the form routines see them: what kind each
// widget is, and the window's controls in their order.

#include <QList>

class QWidget;

namespace ui {

enum class ControlKind {
    TextBox,      // QLineEdit, QTextEdit, QPlainTextEdit
    ComboBox,     // QComboBox
    ListBox,      // QListWidget, QListView
    CheckBox,     // QCheckBox
    OptionButton, // QRadioButton
    DatePicker,   // QDateEdit, ui::DatePicker
    FlexGrid,     // the item grid (property "FlexGrid" true), or a QTableWidget
    Label,        // QLabel
    Line,         // a QFrame drawn as a horizontal or vertical line
    Frame,        // QGroupBox, or a plain QFrame with a visible frame
    Button,       // push and tool buttons
    Other,        // any other control (tree, spin box, slider ...)
    Container,    // a plain widget that only lays out others: not a control
};

// The property a grid sets to true to be cleared as an item grid. A
// QTableWidget that is not an item grid (a list shown as a table) sets it to false.
inline constexpr char FlexGridProperty[] = "FlexGrid";

ControlKind controlKind(const QWidget* w);

// Every control inside `window`, in creation order, parents before their
// children. The parts of a control (a combo box's edit field, a grid's
// editors and scroll bars) are not listed, nor are other windows parented
// to it. Containers and frames are listed and their children follow.
QList<QWidget*> controlsOf(const QWidget* window);

} // namespace ui
