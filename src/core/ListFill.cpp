#include "core/ListFill.h"

#include "core/LibFun01.h"
#include "platform/db/BusyError.h"
#include "platform/db/ReadFailed.h"
#include "platform/ui/MsgBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>

#include <memory>

namespace ListFill {

namespace {

const QLatin1String kName("core_listFill");

struct Lists {
    QList<QPointer<QWidget>> widgets;
    Read read;
    ShowError showError;
    bool failed = false;
    bool reading = false;
};

// Takes the entries out; an editable box keeps the text it shows.
void empty(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        const QString shown = c->isEditable() ? c->currentText() : QString();
        const QSignalBlocker quiet(c);
        c->clear();
        if (c->isEditable()) c->setEditText(shown);
    } else if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        t->clear();
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        l->clear();
    }
}

void say(const std::exception& e, const ShowError& showError) {
    if (db::IsBusy(e))
        ui::MsgBox(LibFun01::BusyListText(db::BusyWaitMs(e)), ui::mb::Information | ui::mb::OKOnly,
                   QStringLiteral("Information message"));
    else if (showError)
        showError(e);
    else
        LibFun01::ShowIfDataError(e, db::Undone::Read);
}

void failed(Lists& l) {
    l.failed = true;
    for (QWidget* w : std::as_const(l.widgets))
        if (w) empty(w);
}

bool run(Lists& l) {
    if (l.reading) return false; // a box of this read is up
    l.reading = true;
    bool ok = false;
    try {
        l.read();
        l.failed = false;
        ok = true;
    } catch (const db::ReadFailed&) {
        failed(l); // said by the routine that read
    } catch (const db::DbError& e) {
        failed(l);
        say(e, l.showError);
    }
    l.reading = false;
    return ok;
}

// Reads the lists again when one of them is gone into or used after a failed read.
class Retry : public QObject {
public:
    Retry(QWidget* list, std::shared_ptr<Lists> lists)
        : QObject(list), m_list(list), m_lists(std::move(lists)) {
        setObjectName(kName);
        watch(list);
        watchInner();
    }
    void setLists(std::shared_ptr<Lists> lists) { m_lists = std::move(lists); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An editable box gets its line edit late: watched once it comes.
        if (watched == m_list && event->type() == QEvent::ChildAdded) watchInner();
        if (!m_lists->failed) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // Not the focus a closing box gives back, nor the window's own placing.
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
            case Qt::MouseFocusReason:
                again();
                break;
            default:
                break;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return !again();
        case QEvent::KeyPress:
            return usesList(static_cast<QKeyEvent*>(event)) && !again();
        default:
            return false;
        }
    }

private:
    void watch(QObject* o) {
        if (!o || m_watched.contains(o)) return;
        o->installEventFilter(this);
        m_watched << o;
    }
    void watchInner() {
        if (auto* c = qobject_cast<QComboBox*>(m_list)) watch(c->lineEdit());
        if (auto* v = qobject_cast<QAbstractItemView*>(m_list)) watch(v->viewport());
    }
    // A key typed into the list or one that drops it; not one that leaves it
    // or belongs to another control.
    static bool usesList(const QKeyEvent* k) {
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return false;
        case Qt::Key_Down:
        case Qt::Key_Up:
            return mods == Qt::NoModifier || mods == Qt::AltModifier;
        default:
            return mods == Qt::NoModifier;
        }
    }
    // Reads again; false when it failed again.
    bool again() {
        // What an editable box shows stays when its entries come back.
        auto* combo = qobject_cast<QComboBox*>(m_list);
        const QString shown = combo && combo->isEditable() ? combo->currentText() : QString();
        const std::shared_ptr<Lists> keep = m_lists;
        if (!run(*keep)) return false;
        if (combo && combo->isEditable() && combo->currentIndex() < 0 && !shown.isEmpty()) {
            const QSignalBlocker quiet(combo);
            combo->setEditText(shown);
        }
        return true;
    }

    QWidget* m_list;
    std::shared_ptr<Lists> m_lists;
    QList<QPointer<QObject>> m_watched;
};

// Only a Retry carries the name.
Retry* retryOf(const QWidget* list) {
    return static_cast<Retry*>(list->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
}

} // namespace

bool fill(const QList<QWidget*>& lists, Read read, ShowError showError) {
    auto shared = std::make_shared<Lists>();
    for (QWidget* w : lists)
        if (w) shared->widgets << w;
    shared->read = std::move(read);
    shared->showError = std::move(showError);
    for (QWidget* w : lists) {
        if (!w) continue;
        if (Retry* r = retryOf(w))
            r->setLists(shared);
        else
            new Retry(w, shared);
    }
    return run(*shared);
}

bool fill(QWidget* list, Read read, ShowError showError) {
    return fill(QList<QWidget*>{list}, std::move(read), std::move(showError));
}

} // namespace ListFill
