#pragma once
// A window's own access keys win over the main window's menu bar: Alt and a
// letter typed in the window (or on its frame) clicks the window's first
// visible, enabled push button with that access key, at once. A window
// without such a button leaves the key to the menu bar.
//
//   ui::AccessKeys::install(this);

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QPushButton;
class QWidget;

namespace ui {

class AccessKeys : public QObject {
    Q_OBJECT
public:
    // Installs the keys on `window` (idempotent); the window owns them.
    static AccessKeys* install(QWidget* window);
    // The window's button of that key, or nullptr.
    QPushButton* button(const QKeyEvent* key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AccessKeys(QWidget* window);
    QPointer<QWidget> m_window;
};

} // namespace ui
