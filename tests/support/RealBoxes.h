#pragma once
// The program's real message boxes in a test, answered as a clerk at the
// keyboard answers them: Enter on the button that has the focus. While a
// RealBoxes lives, every box shows for real; it notes each box's text and
// the button the keys went to. A box whose buttons never take the keys is
// closed with Esc after three seconds and noted as "<the keys go to NAME>".

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace testsupport {

class RealBoxes : public QObject {
public:
    RealBoxes();
    ~RealBoxes() override; // hands the boxes back to the failing test handler
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    const QStringList& asked() const { return m_asked; }
    // The focused button's caption (without "&") for each box, in order.
    const QStringList& focused() const { return m_focused; }
    void clear() {
        m_asked.clear();
        m_focused.clear();
    }

private:
    void poll();

    QTimer m_poll;
    QElapsedTimer m_up;
    QStringList m_asked;
    QStringList m_focused;
};

} // namespace testsupport
