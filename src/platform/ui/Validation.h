#pragma once
// Checks that run when the focus is about to leave a control, and that can
// keep the focus there.
//
//   auto* v = ui::Validation::of(this);
//   v->add(txtDocNo, [this] { return checkDocNo(); }); // false keeps the focus
//   ui::setCausesValidation(cmdClose, false);
//
// A control's check runs when the focus goes from it to another control of
// the same window whose "causes validation" is on (the default): by Tab,
// Enter-as-Tab, a click, an access key or the program, and by a Tab that
// wraps out of the window. When the focus goes to another window by other
// means, the check waits for this window's next command. When it returns
// false the focus stays on the control: the other control never sees the
// focus, and a click or access key that moved it does nothing. When the
// focus goes to a control that skips validation (Cancel, Close), the check
// waits until the focus next goes to one that does not (so a click on Close
// never runs it). A check may show message boxes; no check runs while
// another one is running, while the focus is being put back, while the
// window is closing or hidden, or for a control that is disabled or hidden.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QFocusEvent;
class QWidget;

namespace ui {

// Off for buttons such as Cancel and Close: moving the focus to them, or
// pressing them, runs no check. On by default.
void setCausesValidation(QWidget* control, bool on);
bool causesValidation(const QWidget* control);

class Validation : public QObject {
    Q_OBJECT
public:
    using Check = std::function<bool()>;

    // The checks of a window (its form widget; for a child window the
    // widget inside the MDI sub-window). Created on first use, owned by it.
    static Validation* of(QWidget* form);
    static Validation* find(const QWidget* form); // nullptr when none

    void add(QWidget* control, Check check); // replaces an earlier check of the control
    void remove(QWidget* control);
    // Runs the control's check now (a save that must not trust a skipped
    // check); true when it has none.
    bool validate(QWidget* control);
    // Runs the check of the control that has the focus, or of the one whose
    // check waits (a default button pressed by Enter); true when none refuses.
    // A focused box holding a figure typed with a refused key goes back to
    // what it held and shows its message first, and the answer is false.
    bool validateActive();

    // The control whose check waits because the focus went to a control
    // that skips validation; nullptr when none.
    QWidget* pending() const { return m_pending; }
    void clearPending() { m_pending = nullptr; }
    static void clearPending(QWidget* form);

    // True while the focus is being put back on a control after its check refused.
    static bool reverting();
    // While a check runs: the control the focus is going to (nullptr when
    // the check runs for another reason, such as a save).
    QWidget* heading() const { return m_held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Validation(QWidget* form);
    struct Entry {
        QPointer<QWidget> control;
        Check check;
    };
    struct Refusal {
        QPointer<QWidget> control;
        QPointer<QWidget> target;
        bool silent = false; // the control never saw its focus go
        bool active = false;
    };
    Entry* entryFor(const QWidget* w); // the registered control that is w or holds it
    Entry* exactEntry(const QWidget* w);
    bool inForm(const QWidget* w) const;
    bool mayRun(const QWidget* control) const;
    bool run(const Entry& e);
    bool onFocusOut(QWidget* w, const QFocusEvent* e);
    bool onShortcut(QWidget* w);
    void onFocusChanged();
    void revert();

    QPointer<QWidget> m_form;
    QList<Entry> m_entries;
    QPointer<QWidget> m_pending;
    QPointer<QWidget> m_vetted; // passed its check for the focus change under way
    QPointer<QWidget> m_held;   // the control the focus is going to while a check runs
    QPointer<QWidget> m_swallowMouse;
    Refusal m_refusal;
    bool m_busy = false;
    bool m_closing = false;
};

} // namespace ui
