#include "platform/ui/FocusBehaviour.h"

#include "platform/ui/Controls.h"

#include "platform/ui/EnterTab.h"
#include "platform/ui/Validation.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace ui {

namespace {

constexpr char SuspendProperty[] = "ui_dropSuspended";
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

void dropListOnFocus(QComboBox* combo) {
    if (!combo || hasHelper<QObject>(combo, "ui_dropOnFocus")) return;
    combo->installEventFilter(new DropOnFocus(combo));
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
