#pragma once
// A window's own access keys win over the main window's menu bar: Alt and a
// letter typed in the window (or on its frame) goes, at once, to the
// window's visible, enabled control with that access key:
//   - a push button is clicked;
//   - any other button (check box, option button) takes the focus and is
//     clicked, i.e. toggled or chosen;
//   - a label's buddy takes the focus.
// When several controls share the key, each press moves the focus to the
// next of them in tab order, clicking none (as with two of Qt's own access
// keys of one letter). A window without such a control leaves the key to
// the menu bar.
//
// The main window installs it on every window it opens, and the document
// windows' base on itself:
//
//   ui::AccessKeys::install(window);

#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace ui {

class AccessKeys : public QObject {
    Q_OBJECT
public:
    // Installs the keys on `window` (idempotent); the window owns them.
    static AccessKeys* install(QWidget* window);
    // The window's controls of that key in tab order (a label stands for its
    // buddy), empty when the key is not the window's.
    QList<QWidget*> controls(const QKeyEvent* key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AccessKeys(QWidget* window);
    void act(const QList<QWidget*>& controls) const;
    QPointer<QWidget> m_window;
};

} // namespace ui
