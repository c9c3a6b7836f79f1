#pragma once
// Answers message boxes in tests from a strict queue: a box that nobody
// expected fails the test at once, and so does an expected box that never came.
//
// Every test program starts with no answers at all: a box shown while no
// Prompts object is alive fails the test with its text instead of waiting for
// a click that never comes. Prompts objects nest; the inner one answers until
// it ends, then the outer one again.

#include "platform/ui/MsgBox.h"

#include <QList>
#include <QString>

#include <functional>

namespace testsupport {

class Prompts {
public:
    Prompts();  // answers the boxes from now on
    ~Prompts(); // hands back to the outer Prompts (or to none); fails the test when expected boxes are left
    Prompts(const Prompts&) = delete;
    Prompts& operator=(const Prompts&) = delete;

    // Expects a box whose text contains `textPart` and answers it; `whileShown`,
    // when given, runs before the answer (what happens while the box is up).
    Prompts& expect(const QString& textPart, int answer = ui::mb::OK, std::function<void()> whileShown = {});
    // Answers every box with `answer` instead of failing on unexpected ones.
    void answerAll(int answer) { m_answerAll = answer; }

    const QList<ui::Prompt>& shown() const { return m_shown; }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int count() const { return int(m_shown.size()); }
    bool allConsumed() const { return m_queue.isEmpty(); }
    void clear() {
        m_shown.clear();
        m_queue.clear();
    }
    // Unexpected boxes (text) seen so far.
    const QStringList& unexpected() const { return m_unexpected; }

private:
    struct Expected {
        QString part;
        int answer;
        std::function<void()> whileShown;
    };
    int handle(const ui::Prompt& p);
    QList<Expected> m_queue;
    QList<ui::Prompt> m_shown;
    QStringList m_unexpected;
    int m_answerAll = 0;
    Prompts* m_outer = nullptr;
};

// Makes every box shown while no Prompts object is alive fail the running
// test (or stop the program outside a test function). Every test program
// does this when its application object is made.
void failUnansweredPrompts();

} // namespace testsupport
