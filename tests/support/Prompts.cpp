#include "Prompts.h"

#include <QTest>

namespace testsupport {

Prompts::Prompts() {
    ui::setPromptHandler([this](const ui::Prompt& p) { return handle(p); });
}

Prompts::~Prompts() {
    ui::clearPromptHandler();
    if (!m_queue.isEmpty())
        qWarning("Prompts: %lld expected box(es) never shown, first: %s", qlonglong(m_queue.size()),
                 qPrintable(m_queue.first().part));
}

Prompts& Prompts::expect(const QString& textPart, int answer) {
    m_queue.append({textPart, answer});
    return *this;
}

int Prompts::handle(const ui::Prompt& p) {
    m_shown.append(p);
    if (!m_queue.isEmpty() && p.text.contains(m_queue.first().part)) return m_queue.takeFirst().answer;
    if (m_answerAll) return m_answerAll;
    m_unexpected << p.text;
    qWarning("Prompts: unexpected box \"%s\" (%s)", qPrintable(p.text), qPrintable(p.title));
    // Answer the safest way so the code under test goes on and the test can fail on it.
    const int buttons = p.flags & 7;
    if (buttons == ui::mb::YesNo || buttons == ui::mb::YesNoCancel) return ui::mb::No;
    if (buttons == ui::mb::OKCancel || buttons == ui::mb::RetryCancel) return ui::mb::Cancel;
    return ui::mb::OK;
}

} // namespace testsupport
