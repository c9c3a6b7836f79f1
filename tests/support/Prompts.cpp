#include "Prompts.h"

#include <QTest>

namespace testsupport {

Prompts::Prompts() {
    ui::setPromptHandler([this](const ui::Prompt& p) { return handle(p); });
}

Prompts::~Prompts() {
    ui::clearPromptHandler();
    if (!m_queue.isEmpty()) {
        const QByteArray msg = "expected box never shown: " + m_queue.first().part.toUtf8();
        QTest::qFail(msg.constData(), __FILE__, __LINE__);
    }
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
    const QByteArray msg = "unexpected box: \"" + p.text.toUtf8() + "\" (" + p.title.toUtf8() + ")";
    QTest::qFail(msg.constData(), __FILE__, __LINE__);
    // Answer the safest way so the code under test goes on and the test can fail on it.
    const int buttons = p.flags & 7;
    if (buttons == ui::mb::YesNo || buttons == ui::mb::YesNoCancel) return ui::mb::No;
    if (buttons == ui::mb::OKCancel || buttons == ui::mb::RetryCancel) return ui::mb::Cancel;
    return ui::mb::OK;
}

} // namespace testsupport
