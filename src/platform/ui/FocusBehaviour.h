#pragma once
// What a control does when it takes the focus: text boxes select their whole
// text, combo boxes drop their list (as F4 would).

#include <QComboBox>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace ui {

// The box selects its whole text whenever it takes the focus (by Tab, by a
// click, or from the program), not when its window is merely re-activated.
void selectAllOnFocus(QLineEdit* edit);
// The same for every text box of the window that exists now (the edit
// fields inside combo boxes and date pickers excepted).
void selectAllOnFocus(QWidget* window);

// The combo box drops its list when it takes the focus by the keyboard or
// from the program. It does not drop when the focus comes back from its own
// list, from another window or after a refused validation, when a mouse
// click opens it anyway, while the program fills it (DropSuspender), while
// another popup or a modal box is up, or when it has no entries. A list
// dropped with nothing chosen takes no entry on Enter until the user moves
// in it: Enter closes it as it was.
void dropListOnFocus(QComboBox* combo);
// The same for every combo box of the window that exists now.
void dropListsOnFocus(QWidget* window);
// Drops the list now (F4), under the same conditions, once the current event is handled.
void dropList(QComboBox* combo);

// An editable combo box shows `text`, which none of its entries holds (an
// account a document keeps though the list does not offer it), with no entry
// current. Until the user moves or types in it, its dropped list highlights
// nothing, and Enter closes it on the text as shown.
void showUnlistedText(QComboBox* combo, const QString& text);
// True while the box shows, unchanged, the text showUnlistedText gave it.
bool showsUnlistedText(const QComboBox* combo);

// Enter as Tab, select-all and drop-on-focus for a whole window: the
// keyboard convention of the entry, report and dialog windows.
void applyKeyboardConvention(QWidget* window);

// While one exists, combo boxes do not drop their list on focus: the one
// given, or every combo box when constructed without one.
class DropSuspender {
public:
    explicit DropSuspender(QComboBox* combo = nullptr);
    ~DropSuspender();
    DropSuspender(const DropSuspender&) = delete;
    DropSuspender& operator=(const DropSuspender&) = delete;

private:
    QPointer<QComboBox> m_combo;
    bool m_all;
};

} // namespace ui
