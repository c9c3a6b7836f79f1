#pragma once
// Answers message boxes in tests from a strict queue: a box that nobody
// expected fails the test, and so does an expected box that never came.

#include "platform/ui/MsgBox.h"

#include <QList>
#include <QString>

namespace testsupport {

class Prompts {
public:
    Prompts();  // installs itself as the prompt handler
    ~Prompts(); // uninstalls; records a failure when expected boxes are left

    // Expects a box whose text contains `textPart` and answers it.
    Prompts& expect(const QString& textPart, int answer = ui::mb::OK);
    // Answers every box with `answer` instead of failing on unexpected ones.
    void answerAll(int answer) { m_answerAll = answer; }

    const QList<ui::Prompt>& shown() const { return m_shown; }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int count() const { return int(m_shown.size()); }
    bool allConsumed() const { return m_queue.isEmpty(); }
    void clear() { m_shown.clear(); m_queue.clear(); }
    // Unexpected boxes (text) seen so far.
    const QStringList& unexpected() const { return m_unexpected; }

private:
    struct Expected { QString part; int answer; };
    int handle(const ui::Prompt& p);
    QList<Expected> m_queue;
    QList<ui::Prompt> m_shown;
    QStringList m_unexpected;
    int m_answerAll = 0;
};

} // namespace testsupport
