#include "platform/ui/FocusBehaviour.h"

#include "platform/ui/Controls.h"

#include "platform/ui/EnterTab.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Validation.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace ui {

namespace {

constexpr char SuspendProperty[] = "ui_dropSuspended";
constexpr char UnlistedProperty[] = "ui_unlistedText";
int g_suspendAll = 0;

bool isInnerEdit(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p);
}

bool userOrProgramFocus(Qt::FocusReason r) {
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason ||
           r == Qt::OtherFocusReason || r == Qt::MouseFocusReason;
}

class SelectAllOnFocus : public QObject {
public:
    explicit SelectAllOnFocus(QLineEdit* edit) : QObject(edit) {
        setObjectName(QStringLiteral("ui_selectAll"));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        if (!userOrProgramFocus(static_cast<QFocusEvent*>(event)->reason())) return false;
        // After the event: a click would otherwise place the caret over the selection.
        QPointer<QLineEdit> edit(static_cast<QLineEdit*>(watched));
        QMetaObject::invokeMethod(
            this,
            [edit] {
                if (edit && edit->hasFocus()) edit->selectAll();
            },
            Qt::QueuedConnection);
        return false;
    }
};

bool dropSuspended(const QComboBox* c) {
    return g_suspendAll > 0 || c->property(SuspendProperty).toInt() > 0;
}

bool mayDrop(QComboBox* c) {
    if (!c || !c->isVisible() || !c->isEnabled() || c->count() == 0) return false;
    if (dropSuspended(c) || Validation::reverting()) return false;
    if (c->view() && c->view()->isVisible()) return false;
    if (QApplication::activePopupWidget()) return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != c->window()) return false;
    const QWidget* fw = QApplication::focusWidget();
    return fw && (fw == c || c->isAncestorOf(fw));
}

class DropOnFocus : public QObject {
public:
    explicit DropOnFocus(QComboBox* combo) : QObject(combo) {
        setObjectName(QStringLiteral("ui_dropOnFocus"));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A click drops the list by itself; focus coming back from the list or
        // from another window must not open it again.
        if (reason == Qt::MouseFocusReason || !userOrProgramFocus(reason)) return false;
        auto* combo = static_cast<QComboBox*>(watched);
        if (dropSuspended(combo) || Validation::reverting()) return false;
        dropList(combo);
        return false;
    }
};

// A list dropped over a combo box with nothing chosen highlights its first
// entry; Enter then would take that entry though the user never chose it.
// Here such a list highlights nothing until the user moves in it (keys,
// mouse, typing; Down goes to the first entry), and Enter before that closes
// it with nothing taken.
class NoUnaskedChoice : public QObject {
public:
    explicit NoUnaskedChoice(QComboBox* combo) : QObject(combo), m_combo(combo) {
        setObjectName(QStringLiteral("ui_noUnaskedChoice"));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
            if (watched != m_combo->view()) return false;
            if (event->type() == QEvent::Show) m_touched = false;
            // After the list has highlighted its first entry on taking the focus.
            if (m_combo->currentIndex() < 0)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (!m_touched && m_combo->currentIndex() < 0)
                            m_combo->view()->selectionModel()->clearCurrentIndex();
                    },
                    Qt::QueuedConnection);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            m_touched = true;
            return false;
        case QEvent::KeyPress: {
            auto* press = static_cast<QKeyEvent*>(event);
            const int key = press->key();
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
                !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                passThrough(key == Qt::Key_Tab && !(press->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape &&
                key != Qt::Key_Tab && key != Qt::Key_Backtab)
                m_touched = true;
            return false;
        }
        case QEvent::ShortcutOverride: {
            // The list takes Enter here, before the key itself arrives.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
            const bool empty =
                m_combo->currentIndex() < 0 &&
                (!m_combo->isEditable() || m_combo->currentText().isEmpty() || showsUnlistedText(m_combo));
            if (m_touched || !empty) return false;
            m_combo->hidePopup();
            key->accept();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Tab and Shift+Tab on the dropped list close it and go on from the combo
    // box as they would from the box itself. A list the user moved in takes
    // the entry moved to; an untouched list, or a box that was typed in (its
    // text is checked on leaving), takes nothing from the list.
    void passThrough(bool forward) {
        QPointer<QComboBox> combo(m_combo);
        const QModelIndex idx = m_combo->view()->currentIndex();
        if (m_touched && !m_combo->isEditable() && idx.isValid() && idx.model() == m_combo->model() &&
            idx.row() != m_combo->currentIndex())
            m_combo->setCurrentIndex(idx.row());
        m_combo->hidePopup();
        QMetaObject::invokeMethod(
            m_combo,
            [combo, forward] {
                if (!combo || QApplication::activePopupWidget()) return;
                QWidget* fw = QApplication::focusWidget();
                if (fw != combo && !combo->isAncestorOf(fw)) return;
                // The list of a grid's cell editor: on from the grid.
                QWidget* from = combo;
                for (QWidget* p = combo->parentWidget(); p; p = p->parentWidget())
                    if (p->property(FlexGridProperty).toBool()) from = p;
                if (QWidget* next = nextInTabOrder(from, forward))
                    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            },
            Qt::QueuedConnection);
    }

    QComboBox* m_combo;
    bool m_touched = false;
};

template <typename T> bool hasHelper(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace

void selectAllOnFocus(QLineEdit* edit) {
    if (!edit || hasHelper<QObject>(edit, "ui_selectAll")) return;
    edit->installEventFilter(new SelectAllOnFocus(edit));
}

// A grid's floating editors open with the typed key as their text: selecting
// it on focus would let the next key replace it.
static bool inItemGrid(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->property(FlexGridProperty).toBool()) return true;
    return false;
}

void selectAllOnFocus(QWidget* window) {
    if (!window) return;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!isInnerEdit(e) && !e->objectName().startsWith(QLatin1String("qt_")) && !inItemGrid(e))
            selectAllOnFocus(e);
}

void dropList(QComboBox* combo) {
    if (!combo) return;
    QPointer<QComboBox> c(combo);
    QMetaObject::invokeMethod(
        combo,
        [c] {
            if (mayDrop(c)) c->showPopup();
        },
        Qt::QueuedConnection);
}

void showUnlistedText(QComboBox* combo, const QString& text) {
    if (!combo) return;
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    combo->setProperty(UnlistedProperty, text);
}

bool showsUnlistedText(const QComboBox* combo) {
    if (!combo || !combo->isEditable() || combo->currentIndex() >= 0) return false;
    const QString text = combo->currentText();
    return !text.isEmpty() && text == combo->property(UnlistedProperty).toString();
}

void dropListOnFocus(QComboBox* combo) {
    if (!combo || hasHelper<QObject>(combo, "ui_dropOnFocus")) return;
    combo->installEventFilter(new DropOnFocus(combo));
    auto* guard = new NoUnaskedChoice(combo);
    combo->view()->installEventFilter(guard);
    combo->view()->viewport()->installEventFilter(guard);
}

void dropListsOnFocus(QWidget* window) {
    if (!window) return;
    for (QComboBox* c : window->findChildren<QComboBox*>())
        dropListOnFocus(c);
}

void applyKeyboardConvention(QWidget* window) {
    EnterTab::install(window);
    selectAllOnFocus(window);
    dropListsOnFocus(window);
}

DropSuspender::DropSuspender(QComboBox* combo) : m_combo(combo), m_all(!combo) {
    if (!m_all)
        m_combo->setProperty(SuspendProperty, m_combo->property(SuspendProperty).toInt() + 1);
    else
        ++g_suspendAll;
}

DropSuspender::~DropSuspender() {
    if (m_all)
        --g_suspendAll;
    else if (m_combo)
        m_combo->setProperty(SuspendProperty, m_combo->property(SuspendProperty).toInt() - 1);
}

} // namespace ui
