#pragma once
// Window-level key preview: Enter moves the focus like Tab, Esc presses the
// window's cancel button, Enter presses its default button when it has one.
// A window installs it once; it sees the keys of every control of the
// window (including the list of a dropped combo box) before the control does.
//
//   ui::EnterTab::install(this);
//
// Enter in a control tagged "NOENTER" stays in the control. Enter on a
// focused push button presses that button and does not move. Enter in a
// multi-line text box moves on and adds no line break (a box that should
// take Enter as a new line is tagged "NOENTER"). Otherwise the control still
// receives its Enter (returnPressed, editingFinished) and the focus moves
// once it has been handled.

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

class EnterTab : public QObject {
    Q_OBJECT
public:
    // Installs the preview on `window` (idempotent); the window owns it.
    static EnterTab* install(QWidget* window);
    // The preview installed on `window`, or nullptr.
    static EnterTab* of(const QWidget* window);

    QWidget* window() const { return m_window; }

    // Enter presses this button (except in "NOENTER" controls and on other
    // buttons), once the focused box's validation check has passed.
    void setDefaultButton(QAbstractButton* button) { m_default = button; }
    // Esc presses this button, except in a control that keeps its own Esc.
    void setCancelButton(QAbstractButton* button) { m_cancel = button; }
    // While `on`, Esc in `control` (an open cell editor) is the control's
    // own: it reaches the control and presses no cancel button.
    static void setOwnEscape(QWidget* control, bool on);

    // Sees every key press of the window's controls first (the window's own
    // key-press handler); returning true drops the key.
    using Preview = std::function<bool(QWidget* active, QKeyEvent* event)>;
    void setKeyPreview(Preview preview) { m_preview = std::move(preview); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterTab(QWidget* window);
    bool inWindow(const QWidget* w) const;

    QPointer<QWidget> m_window;
    QPointer<QAbstractButton> m_default;
    QPointer<QAbstractButton> m_cancel;
    QPointer<QWidget> m_afterPopup; // Enter closed its list: move on when it has the focus back
    const QEvent* m_popupKey = nullptr;
    QPointer<QWidget> m_popupKeyReceiver;
    Preview m_preview;
};

} // namespace ui
