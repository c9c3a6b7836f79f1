#include "platform/ui/KeyFilter.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace ui {

namespace {
constexpr char FilterName[] = "ui_keyFilter";

QChar upper(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

bool isControlText(const QString& t) {
    return t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127;
}
} // namespace

KeyFilter::KeyFilter(QWidget* box, bool upperCase)
    : QObject(box), m_kind(Any), m_upper(upperCase), m_box(box) {
    setObjectName(QLatin1String(FilterName));
}

KeyFilter* KeyFilter::of(const QWidget* box) {
    return box ? box->findChild<KeyFilter*>(QLatin1String(FilterName), Qt::FindDirectChildrenOnly) : nullptr;
}

bool KeyFilter::allows(Kind kind, QChar c) {
    const ushort u = c.unicode();
    switch (kind) {
    case Any:
        return true;
    case NoApostrophe:
        return c != QLatin1Char('\'');
    case Amount:
        return (u >= '0' && u <= '9') || c == QLatin1Char('.');
    case DigitsOnly:
        return u >= '0' && u <= '9';
    case ExtraFieldNumeric:
        return (u >= '0' && u <= '9') || c == QLatin1Char('.') || c == QLatin1Char('-');
    case Blocked:
        return false;
    }
    return false;
}

QString KeyFilter::filtered(Kind kind, const QString& text, bool upperCase) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (allows(kind, c)) out += upperCase ? upper(c) : c;
    return out;
}

bool KeyFilter::isReadOnly() const {
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_box.data())) return p->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(m_box.data())) return t->isReadOnly();
    return m_edit ? m_edit->isReadOnly() : false;
}

void KeyFilter::setReadOnly(bool on) {
    if (m_edit) m_edit->setReadOnly(on);
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_box.data())) p->setReadOnly(on);
    if (auto* t = qobject_cast<QTextEdit*>(m_box.data())) t->setReadOnly(on);
}

bool KeyFilter::isNumber(Kind kind) {
    return kind == Amount || kind == DigitsOnly || kind == ExtraFieldNumeric;
}

NumberRule KeyFilter::defaultRule(Kind kind) {
    switch (kind) {
    case DigitsOnly:
        return NumberRule::wholeNumber();
    case ExtraFieldNumeric:
        return NumberRule::decimal(NumberRule::MaxDecimals, true);
    default:
        return NumberRule::decimal();
    }
}

void KeyFilter::setKind(Kind kind) {
    if (kind == m_kind) return;
    m_rule = defaultRule(kind);
    if (kind == Blocked) {
        m_wasReadOnly = isReadOnly();
        setReadOnly(true);
    } else if (m_kind == Blocked) {
        setReadOnly(m_wasReadOnly);
    }
    m_kind = kind;
}

KeyFilter* KeyFilter::reuse(QWidget* box, Kind kind, bool upperCase) {
    KeyFilter* f = of(box);
    if (f) {
        f->setKind(kind);
        f->setUpperCase(upperCase);
    }
    return f;
}

KeyFilter* KeyFilter::install(QLineEdit* edit, Kind kind, bool upperCase) {
    if (!edit) return nullptr;
    if (KeyFilter* f = reuse(edit, kind, upperCase)) return f;
    auto* f = new KeyFilter(edit, upperCase);
    f->m_edit = edit;
    f->m_editObject = edit;
    edit->installEventFilter(f);
    f->m_before = edit->text();
    connect(edit, &QLineEdit::textChanged, f, [f](const QString& t) { f->m_before = t; });
    connect(edit, &QLineEdit::textEdited, f, &KeyFilter::onTextEdited);
    f->setKind(kind);
    return f;
}

KeyFilter* KeyFilter::install(QComboBox* combo, Kind kind, bool upperCase) {
    if (!combo) return nullptr;
    if (KeyFilter* f = reuse(combo, kind, upperCase)) return f;
    auto* f = new KeyFilter(combo, upperCase);
    f->m_edit = combo->lineEdit();
    f->m_editObject = f->m_edit.data();
    // The combo hands typed keys straight to its edit field; menus and drops reach the field.
    combo->installEventFilter(f);
    if (QLineEdit* edit = f->m_edit) {
        edit->installEventFilter(f);
        f->m_before = edit->text();
        connect(edit, &QLineEdit::textChanged, f, [f](const QString& t) { f->m_before = t; });
        connect(edit, &QLineEdit::textEdited, f, &KeyFilter::onTextEdited);
    }
    f->setKind(kind);
    return f;
}

KeyFilter* KeyFilter::installOnDocument(QWidget* box, QTextDocument* doc, Kind kind, bool upperCase) {
    if (KeyFilter* f = reuse(box, kind, upperCase)) return f;
    auto* f = new KeyFilter(box, upperCase);
    f->m_doc = doc;
    box->installEventFilter(f);
    connect(doc, &QTextDocument::contentsChange, f,
            [f](int pos, int, int added) { f->filterDocumentChange(pos, added); });
    f->setKind(kind);
    return f;
}

KeyFilter* KeyFilter::install(QPlainTextEdit* edit, Kind kind, bool upperCase) {
    return edit ? installOnDocument(edit, edit->document(), kind, upperCase) : nullptr;
}

KeyFilter* KeyFilter::install(QTextEdit* edit, Kind kind, bool upperCase) {
    return edit ? installOnDocument(edit, edit->document(), kind, upperCase) : nullptr;
}

void KeyFilter::insert(const QString& text) {
    if (m_edit) {
        m_edit->insert(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_box.data())) {
        p->insertPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(m_box.data())) {
        t->insertPlainText(text);
    }
}

// The line edit would cut a longer text at its maximum length: refused instead.
QString KeyFilter::refusal(const QString& text) const {
    if (text.size() > m_edit->maxLength())
        return QStringLiteral("\"%1\" is not accepted: at most %2 characters fit in this box.")
            .arg(text)
            .arg(m_edit->maxLength());
    const NumberFault fault = checkNumber(text, m_rule, true);
    return fault == NumberFault::None ? QString() : numberFaultText(fault, m_rule, text);
}

bool KeyFilter::acceptsResult(const QString& text) const {
    const QString why = refusal(text);
    if (why.isEmpty()) return true;
    MsgBox(why, mb::Exclamation, numberFaultTitle());
    return false;
}

bool KeyFilter::acceptsTyped(const QString& key, const QString& text) {
    const QString why = refusal(text);
    if (why.isEmpty()) {
        // Keys after a refused one still belong to the figure the clerk meant.
        if (!m_refused.isEmpty()) m_refused += key;
        return true;
    }
    statusNote(m_box, why);
    // Whatever key the rule refused (a letter of a code typed into the wrong
    // box, a digit too many, a second point), the digits left in the box are
    // not the figure typed.
    m_refused = m_refused.isEmpty() ? text : m_refused + key;
    return false;
}

void KeyFilter::setEntryText(const QString& text) {
    m_entry = text;
    m_refused.clear();
}

QString KeyFilter::putBack() {
    const QString typed = std::exchange(m_refused, QString());
    if (m_edit->text() != m_entry) {
        m_edit->setText(m_entry);
        // What followed the figure as it was typed follows it back.
        Q_EMIT m_edit->textEdited(m_entry);
    }
    const QString why = refusal(typed);
    return why.isEmpty() ? numberFaultText(NumberFault::NotNumber, m_rule, typed) : why;
}

bool KeyFilter::settleRefused() {
    if (m_refused.isEmpty() || !m_edit) return false;
    MsgBox(putBack(), mb::Exclamation, numberFaultTitle());
    return true;
}

void KeyFilter::leaveRefused() {
    if (m_refused.isEmpty() || !m_edit) return;
    // The box is put back at once (what follows reads it); the message comes
    // once the focus has settled, unless the box went with its window or edit.
    const QString why = putBack();
    QMetaObject::invokeMethod(
        this,
        [edit = m_edit, why] {
            if (edit && edit->isVisible()) MsgBox(why, mb::Exclamation, numberFaultTitle());
        },
        Qt::QueuedConnection);
}

void KeyFilter::focusChanged(bool in, Qt::FocusReason reason) {
    if (!m_edit) return;
    if (in) {
        // Back from a box or list over it, the figure under way is still the clerk's.
        if (m_refused.isEmpty()) setEntryText(m_edit->text());
        return;
    }
    // A box, a list or another window over it takes the focus for a while only.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    leaveRefused();
}

bool KeyFilter::checksNumber() const {
    return isNumber(m_kind) && m_edit && !m_edit->isReadOnly();
}

QString KeyFilter::afterInsert(const QString& text, int position) const {
    QString t = m_edit->text();
    if (position >= 0) return t.insert(std::min<int>(position, int(t.size())), text);
    int at = m_edit->cursorPosition();
    if (m_edit->hasSelectedText()) {
        at = m_edit->selectionStart();
        t.remove(at, m_edit->selectionLength());
    }
    return t.insert(at, text);
}

// Backspace and Delete: taking out the point can leave a number beyond the limit.
bool KeyFilter::deletionRefused(const QKeyEvent& key) {
    if (key.modifiers() & ~(Qt::KeypadModifier)) return false;
    QString t = m_edit->text();
    if (m_edit->hasSelectedText()) {
        t.remove(m_edit->selectionStart(), m_edit->selectionLength());
    } else {
        const int at = m_edit->cursorPosition();
        if (key.key() == Qt::Key_Backspace && at > 0)
            t.remove(at - 1, 1);
        else if (key.key() == Qt::Key_Delete && at < t.size())
            t.remove(at, 1);
        else
            return false;
    }
    // A box that held no number (text set by the program) may still be emptied.
    if (checkNumber(m_edit->text(), m_rule, true) != NumberFault::None) return false;
    const NumberFault fault = checkNumber(t, m_rule, true);
    if (fault == NumberFault::None) return false;
    statusNote(m_box, numberFaultText(fault, m_rule, t));
    return true;
}

// The last guard for edits no check ran on (cut, undo, redo, word deletion):
// the box goes back to its text before the edit.
void KeyFilter::onTextEdited(const QString& text) {
    if (!checksNumber() || checkNumber(text, m_rule, true) == NumberFault::None) return;
    if (checkNumber(m_before, m_rule, true) != NumberFault::None) return;
    // Put back once the line edit has finished this change and told its listeners.
    const QString before = m_before;
    QMetaObject::invokeMethod(
        this,
        [this, before, text] {
            QLineEdit* edit = m_edit;
            if (!edit || edit->text() != text) return;
            const int at = std::min<int>(edit->cursorPosition(), int(before.size()));
            edit->setText(before);
            edit->setCursorPosition(at);
            statusNote(m_box, numberFaultText(checkNumber(text, m_rule, true), m_rule, text));
        },
        Qt::QueuedConnection);
}

bool KeyFilter::typed(const QString& text) {
    if (checksNumber()) return !acceptsTyped(text, afterInsert(text));
    const QString kept = filtered(m_kind, text, m_upper);
    if (kept == text) return false;
    // Refused: dropped. Upper-cased: the capital goes in instead.
    if (!kept.isEmpty()) insert(kept);
    return true;
}

void KeyFilter::paste(QClipboard::Mode mode) {
    if (!m_edit || m_edit->isReadOnly()) return;
    const QString text = QApplication::clipboard()->text(mode);
    if (checksNumber()) {
        if (!text.isEmpty() && acceptsResult(afterInsert(text))) m_edit->insert(text);
        return;
    }
    const QString kept = filtered(m_kind, text, m_upper);
    if (!text.isEmpty() && kept.isEmpty()) return; // nothing allowed: the selection stays
    if (!kept.isEmpty() || m_edit->hasSelectedText()) m_edit->insert(kept);
}

void KeyFilter::showContextMenu(const QPoint& globalPos) {
    // The line edit's own menu, with a paste that goes through the filter.
    QLineEdit* edit = m_edit;
    QMenu menu(edit);
    const bool readOnly = edit->isReadOnly();
    const bool selected = edit->hasSelectedText();
    const bool plain = edit->echoMode() == QLineEdit::Normal;
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* a = menu.addAction(shortcut.isEmpty() ? text : text + QLatin1Char('\t') + shortcut);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, edit, slot);
    };
    if (!readOnly) {
        add(tr("&Undo"), QKeySequence::Undo, edit->isUndoAvailable(), [edit] { edit->undo(); });
        add(tr("&Redo"), QKeySequence::Redo, edit->isRedoAvailable(), [edit] { edit->redo(); });
        menu.addSeparator();
        add(tr("Cu&t"), QKeySequence::Cut, selected && plain, [edit] { edit->cut(); });
    }
    add(tr("&Copy"), QKeySequence::Copy, selected && plain, [edit] { edit->copy(); });
    if (!readOnly) {
        const bool canPaste = !QApplication::clipboard()->text().isEmpty();
        add(tr("&Paste"), QKeySequence::Paste, canPaste, [this] { paste(QClipboard::Clipboard); });
        add(tr("Delete"), QKeySequence::UnknownKey, selected, [edit] { edit->del(); });
    }
    menu.addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, !edit->text().isEmpty(), [edit] { edit->selectAll(); });
    menu.exec(globalPos);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_edit && key->matches(QKeySequence::Paste)) {
            paste(QClipboard::Clipboard);
            return true;
        }
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) && checksNumber() &&
            watched == static_cast<QObject*>(m_editObject)) {
            if (deletionRefused(*key)) return true;
            // Deleting is mending the figure: what the box then shows is the one meant.
            m_refused.clear();
            return false;
        }
        // Control keys (Backspace, Enter, Tab, shortcuts) are not characters to filter.
        if (isControlText(key->text()) || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        return typed(key->text());
    }
    case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (checksNumber()) {
            if (im->commitString().isEmpty()) return false;
            return !acceptsTyped(im->commitString(), afterInsert(im->commitString()));
        }
        const QString kept = filtered(m_kind, im->commitString(), m_upper);
        if (kept != im->commitString())
            im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A combo box and its edit field both see the change: once is enough.
        if (checksNumber() && watched == static_cast<QObject*>(m_box.data()))
            focusChanged(event->type() == QEvent::FocusIn, static_cast<QFocusEvent*>(event)->reason());
        return false;
    default:
        break;
    }
    // The rest concerns the line edit itself; a multi-line box filters its document.
    // Compared without a cast: the edit may be in its destructor by now.
    if (m_edit.isNull() || watched != static_cast<QObject*>(m_editObject)) return false;
    switch (event->type()) {
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasText() || m_edit->isReadOnly()) return false;
        const QString text = drop->mimeData()->text();
        if (checksNumber()) {
            const int at = m_edit->cursorPositionAt(drop->position().toPoint());
            if (acceptsResult(afterInsert(text, at))) {
                m_edit->setCursorPosition(at);
                m_edit->insert(text);
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        const QString kept = filtered(m_kind, text, m_upper);
        if (kept == text) return false;
        if (!kept.isEmpty()) {
            m_edit->setCursorPosition(m_edit->cursorPositionAt(drop->position().toPoint()));
            m_edit->insert(kept);
        }
        drop->setDropAction(Qt::CopyAction); // the source keeps its text
        drop->accept();
        return true;
    }
    case QEvent::ContextMenu:
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonRelease:
        // X11 pastes the selection with the middle button.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QApplication::clipboard()->supportsSelection()) {
            paste(QClipboard::Selection);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void KeyFilter::filterDocumentChange(int position, int added) {
    // The program's setPlainText/setText run with undo switched off: not the user's input.
    QTextDocument* doc = m_doc;
    if (!doc || m_fixing || added <= 0 || (m_kind == Any && !m_upper) || !doc->isUndoRedoEnabled()) return;
    m_fixing = true;
    QTextCursor cur(doc);
    cur.beginEditBlock();
    // Backwards, so positions ahead stay valid while characters go.
    for (int i = position + added - 1; i >= position; --i) {
        const QChar c = doc->characterAt(i);
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\t') ||
            c.isNull())
            continue;
        if (!allows(m_kind, c)) {
            cur.setPosition(i);
            cur.setPosition(i + 1, QTextCursor::KeepAnchor);
            cur.removeSelectedText();
        } else if (m_upper && upper(c) != c) {
            cur.setPosition(i);
            cur.setPosition(i + 1, QTextCursor::KeepAnchor);
            cur.insertText(QString(upper(c)));
        }
    }
    cur.endEditBlock();
    m_fixing = false;
}

} // namespace ui
