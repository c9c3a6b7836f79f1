#include "platform/ui/ListFilter.h"

#include "platform/db/Db.h"
#include "platform/ui/Focus.h"
#include "platform/ui/FocusBehaviour.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

namespace ui {

namespace {

constexpr char FilterName[] = "ui_listFilter";

QStringList foldedNames(const QComboBox& list) {
    QStringList names;
    names.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        names << db::fold(list.itemText(i).trimmed());
    return names;
}

// `names` and `wanted` already folded; `wanted` not empty.
int best(const QStringList& names, const QString& wanted) {
    int begins = -1, holds = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (name == wanted) return i;
        if (begins < 0 && name.startsWith(wanted)) begins = i;
        if (holds < 0 && name.contains(wanted)) holds = i;
    }
    return begins >= 0 ? begins : holds;
}

bool isTyping(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    return !key->text().isEmpty() && key->text().at(0).isPrint() &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

ListFilter::ListFilter(QComboBox* list, Options options)
    : QObject(list), m_list(list), m_view(qobject_cast<QListView*>(list->view())), m_keys(list->view()),
      m_popup(list->view()->window()), m_keysObject(m_keys.data()), m_popupObject(m_popup.data()),
      m_options(options) {
    setObjectName(QLatin1String(FilterName));
    m_keys->installEventFilter(this);
    m_popup->installEventFilter(this);
    connect(list->lineEdit(), &QLineEdit::textEdited, this, &ListFilter::onTextEdited);
}

ListFilter* ListFilter::install(QComboBox* list, Options options) {
    if (!list || !list->isEditable() || !list->lineEdit()) return nullptr;
    if (ListFilter* existing = of(list)) {
        existing->m_options = options;
        return existing;
    }
    return new ListFilter(list, options);
}

ListFilter* ListFilter::of(const QComboBox* list) {
    return list ? list->findChild<ListFilter*>(QLatin1String(FilterName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

int ListFilter::narrow(const QString& text) {
    if (!m_list) return -1;
    const QString wanted = db::fold(text.trimmed());
    const QStringList names = foldedNames(*m_list);
    if (m_view)
        for (int i = 0; i < names.size(); ++i)
            m_view->setRowHidden(i, !wanted.isEmpty() && !names.at(i).contains(wanted));
    int row = -1;
    QAbstractItemView* view = m_list->view();
    if (!wanted.isEmpty()) {
        row = best(names, wanted);
        view->setCurrentIndex(row >= 0 ? m_list->model()->index(row, m_list->modelColumn()) : QModelIndex());
        if (row < 0) view->clearSelection();
    }
    fitPopup();
    if (view->currentIndex().isValid()) view->scrollTo(view->currentIndex());
    return row;
}

void ListFilter::showAll() {
    if (!m_view || !m_list) return;
    for (int i = 0; i < m_list->count(); ++i)
        m_view->setRowHidden(i, false);
}

// The dropped list takes the height of the names it shows (one row at least),
// never more than it had when it opened; a list dropped above its box keeps
// its bottom edge on the box.
void ListFilter::fitPopup() {
    if (!m_view || !m_list || !m_view->isVisible()) return;
    QWidget* popup = m_view->window();
    if (m_fullHeight < 0) m_fullHeight = popup->height();
    int shown = 0, first = -1;
    for (int i = 0; i < m_list->count(); ++i)
        if (!m_view->isRowHidden(i)) {
            if (first < 0) first = i;
            ++shown;
        }
    const int rows = std::clamp(shown, 1, std::max(1, m_list->maxVisibleItems()));
    const int rowHeight = m_view->sizeHintForRow(first >= 0 ? first : 0) + 2 * std::max(0, m_view->spacing());
    if (rowHeight <= 0) return;
    const int chrome = popup->height() - m_view->viewport()->height();
    const int height = std::min(m_fullHeight, rows * rowHeight + chrome);
    if (height == popup->height()) return;
    QRect g = popup->geometry();
    const bool above = g.top() < m_list->mapToGlobal(QPoint(0, 0)).y();
    if (above)
        g.setTop(g.bottom() + 1 - height);
    else
        g.setHeight(height);
    popup->setGeometry(g);
}

void ListFilter::onTextEdited() {
    if (!m_options.testFlag(DropOnTyping) || !m_list || m_list->view()->isVisible() || m_list->count() == 0)
        return;
    if (!m_list->hasFocus() && !m_list->lineEdit()->hasFocus()) return;
    m_list->showPopup();
    narrow(m_list->lineEdit()->text());
}

bool ListFilter::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the objects kept, never cast: the list, its view or its
    // window may be in their destructors.
    if (m_list.isNull() || !watched) return false;
    if (watched != m_keysObject) {
        // The dropped list's window opens and closes.
        if (watched != m_popupObject || m_popup.isNull()) return false;
        if (event->type() == QEvent::Hide) {
            // Later: a list being destroyed hides its window too.
            QMetaObject::invokeMethod(this, &ListFilter::showAll, Qt::QueuedConnection);
            m_fullHeight = -1;
        } else if (event->type() == QEvent::Show) {
            showAll(); // every name again, unless typed text narrows it below
            m_fullHeight = m_popup->height();
            // After the list has put its current entry on the dropped list:
            // a text typed in the box (not the entry's own) narrows it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_list || !m_list->view()->isVisible()) return;
                    const QString text = m_list->lineEdit()->text();
                    const int current = m_list->currentIndex();
                    // A name the list does not hold, shown by the program: nothing to narrow to.
                    if (showsUnlistedText(m_list)) return;
                    if (current >= 0 &&
                        db::fold(m_list->itemText(current).trimmed()) == db::fold(text.trimmed()))
                        return;
                    narrow(text);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    QAbstractItemView* view = m_list->view();
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEnterKey(key->key())) {
        // Nothing shown to take: the list closes on the typed text, and the
        // key goes on to whoever commits the box (a grid, Enter-as-Tab).
        const QModelIndex at = view->currentIndex();
        if (at.isValid() && !(m_view && m_view->isRowHidden(at.row()))) return false;
        view->setCurrentIndex(QModelIndex());
        m_list->hidePopup();
        return false;
    }
    if (!isTyping(key)) return false;
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    QCoreApplication::sendEvent(m_list->lineEdit(), &copy);
    narrow(m_list->lineEdit()->text());
    return true;
}

} // namespace ui
