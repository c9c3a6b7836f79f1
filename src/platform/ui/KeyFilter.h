#pragma once
// Character filters of the input boxes. Typed keys that the filter refuses
// are dropped (a selection they would have replaced stays); pasted (by key,
// by the context menu or the mouse), dropped or composed text keeps only the
// characters the filter allows, and a paste with none of them changes
// nothing. Text set by the program (setText, setPlainText, setCurrentIndex,
// insert) is never filtered. The filter is part of the behaviour only: every
// value still reaches SQL as a bound parameter.
//
// The number kinds (Amount, DigitsOnly, ExtraFieldNumeric) of a single-line
// box check the text an edit would leave against their NumberRule instead:
// a typed key, paste, drop or deletion that would leave anything but a
// number of the rule's shape and range is refused, and the box keeps its
// text. Nothing is stripped or rounded. A refused key is dropped and the
// main window's status panel says why (no box); a refused paste or drop
// gets its message box. A figure typed with a key the rule refused (a
// letter, a digit too many, a second point) is not the figure in the box:
// when the focus leaves the box (or a grid commits its cell) the box goes
// back to what it held when the figure was begun, as an edit its listeners
// hear, before the box's check runs, and one message box names the figure.

#include "platform/ui/NumberRule.h"

#include <QClipboard>
#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;
class QWidget;

namespace ui {

class KeyFilter : public QObject {
    Q_OBJECT
public:
    enum Kind {
        Any,               // every character
        NoApostrophe,      // free text: the apostrophe is discarded
        Amount,            // amounts, rates, quantities: digits and one point, four places
        DigitsOnly,        // document and schedule numbers: 0 to 2147483647
        ExtraFieldNumeric, // extra-field code "4": as Amount, and a leading minus
        Blocked,           // no typing at all (the box becomes read-only)
    };
    Q_ENUM(Kind)

    // Installs (or re-configures) the filter of a box; the box owns it.
    static KeyFilter* install(QLineEdit* edit, Kind kind, bool upperCase = false);
    static KeyFilter* install(QComboBox* combo, Kind kind, bool upperCase = false); // editable combo boxes
    static KeyFilter* install(QPlainTextEdit* edit, Kind kind, bool upperCase = false);
    static KeyFilter* install(QTextEdit* edit, Kind kind, bool upperCase = false);
    // The filter installed on a box, or nullptr.
    static KeyFilter* of(const QWidget* box);

    // A grid editor changes its kind with the column it edits. A new kind
    // starts with its own default number rule.
    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    static bool isNumber(Kind kind);
    static NumberRule defaultRule(Kind kind);
    // What a number kind takes, e.g. a quantity kept to three places:
    //   ui::KeyFilter::install(txtQty, ui::KeyFilter::Amount)->setNumberRule(ui::NumberRule::decimal(3));
    void setNumberRule(const NumberRule& rule) { m_rule = rule; }
    const NumberRule& numberRule() const { return m_rule; }
    // Letters a to z become capitals as they are typed or pasted.
    void setUpperCase(bool on) { m_upper = on; }
    bool upperCase() const { return m_upper; }

    // The text a refused figure leaves in the box: its text when it got the
    // focus, unless given here (a grid editor gives its cell's text).
    void setEntryText(const QString& text);
    // A figure was typed with a key the rule refused: the box goes back to its
    // entry text and the figure's message box is shown; true when there was one.
    bool settleRefused();
    // The focus leaves the box: a refused figure goes now, its message box
    // once the focus has settled.
    void leaveRefused();

    static bool allows(Kind kind, QChar c);
    // `text` with the refused characters left out (and a-z upper-cased when asked).
    static QString filtered(Kind kind, const QString& text, bool upperCase = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QWidget* box, bool upperCase);
    static KeyFilter* reuse(QWidget* box, Kind kind, bool upperCase);
    // A multi-line box: filters what reaches its document.
    static KeyFilter* installOnDocument(QWidget* box, QTextDocument* doc, Kind kind, bool upperCase);
    bool isReadOnly() const;
    void setReadOnly(bool on);
    bool typed(const QString& text);
    bool checksNumber() const;
    // Why the rule refuses `text`; empty when it passes.
    QString refusal(const QString& text) const;
    // A paste or drop: refused with a message box.
    bool acceptsResult(const QString& text) const;
    // A typed key leaving `text`: refused with a note in the status panel.
    bool acceptsTyped(const QString& key, const QString& text);
    void focusChanged(bool in, Qt::FocusReason reason);
    // The refused figure given up: the box shows its entry text again; returns the figure's message.
    QString putBack();
    // The text of the line edit once `text` replaces its selection (or goes in at `position`).
    QString afterInsert(const QString& text, int position = -1) const;
    bool deletionRefused(const QKeyEvent& key);
    void onTextEdited(const QString& text);
    void paste(QClipboard::Mode mode);
    void insert(const QString& text);
    void showContextMenu(const QPoint& globalPos);
    void filterDocumentChange(int position, int added);

    Kind m_kind;
    bool m_upper;
    NumberRule m_rule;
    QString m_before;                // the line edit's text before the edit under way
    QString m_entry;                 // what a refused figure leaves in the box
    QString m_refused;               // a figure typed with refused keys, as typed
    QPointer<QLineEdit> m_edit;      // a line edit, or a combo box's edit field
    QObject* m_editObject = nullptr; // the same, for comparing only
    QPointer<QTextDocument> m_doc;   // or the document of a multi-line box
    QPointer<QWidget> m_box;
    bool m_wasReadOnly = false;
    bool m_fixing = false;
};

} // namespace ui
