/*
 * Routes each message box to the innermost living Prompts object through the one global prompt
 * handler. Objects form a chain through m_outer, with g_innermost at its head, and the handler is
 * set again whenever the head changes. With the chain empty, a handler that fails the test takes
 * over.
 */
#include "Prompts.h"

#include <QTest>

namespace testsupport {

namespace {

Prompts* g_innermost = nullptr;

// Records the failure and answers the way that changes least, so that the
// code under test goes on and the test ends instead of waiting.
int fail(const QString& why, const ui::Prompt& p) {
    // The box's text and title go into the message, since nobody sees the box itself.
    const QByteArray msg = why.toUtf8() + ": \"" + p.text.toUtf8() + "\" (" + p.title.toUtf8() + ")";
    // With no test function running there is no test to mark as failed, so the program stops.
    if (!QTest::currentTestFunction()) qFatal("%s, outside any test function", msg.constData());
    QTest::qFail(msg.constData(), __FILE__, __LINE__);
    // The low three bits of the flags hold the button set.
    const int buttons = p.flags & 7;
    if (buttons == ui::mb::YesNo || buttons == ui::mb::YesNoCancel) return ui::mb::No;
    if (buttons == ui::mb::OKCancel || buttons == ui::mb::RetryCancel) return ui::mb::Cancel;
    if (buttons == ui::mb::AbortRetryIgnore) return ui::mb::Abort;
    return ui::mb::OK;
}

int unanswered(const ui::Prompt& p) {
    return fail(QStringLiteral("box shown with no answer queued"), p);
}

} // namespace

void failUnansweredPrompts() {
    // A living Prompts keeps its handler; its destructor comes here once the chain is empty.
    if (!g_innermost) ui::setPromptHandler(unanswered);
}

Prompts::Prompts() : m_outer(g_innermost) {
    g_innermost = this;
    ui::setPromptHandler([this](const ui::Prompt& p) { return handle(p); });
}

// The head of the chain hands the handler to its outer object. One that ends out of order is only
// unlinked, so no inner object is left pointing at it.
Prompts::~Prompts() {
    if (g_innermost == this) {
        g_innermost = m_outer;
        if (m_outer)
            ui::setPromptHandler([outer = m_outer](const ui::Prompt& p) { return outer->handle(p); });
        else
            failUnansweredPrompts();
    } else {
        // Ended before an inner one: take it out of the chain.
        for (Prompts* p = g_innermost; p; p = p->m_outer)
            if (p->m_outer == this) p->m_outer = m_outer;
    }
    if (!m_queue.isEmpty()) {
        const QByteArray msg = "expected box never shown: " + m_queue.first().part.toUtf8();
        QTest::qFail(msg.constData(), __FILE__, __LINE__);
    }
}

Prompts& Prompts::expect(const QString& textPart, int answer, std::function<void()> whileShown) {
    m_queue.append({textPart, answer, std::move(whileShown)});
    return *this;
}

// Only the front of the queue is compared, so boxes must come in the order expected. The entry is
// taken out before whileShown runs, so a box opened from there meets the next entry. A blanket
// answer applies after the queue, and 0 means none is set.
int Prompts::handle(const ui::Prompt& p) {
    m_shown.append(p);
    if (!m_queue.isEmpty() && p.text.contains(m_queue.first().part)) {
        const Expected e = m_queue.takeFirst();
        if (e.whileShown) e.whileShown();
        return e.answer;
    }
    if (m_answerAll) return m_answerAll;
    m_unexpected << p.text;
    return fail(m_queue.isEmpty()
                    ? QStringLiteral("unexpected box")
                    : QStringLiteral("unexpected box (waiting for \"%1\")").arg(m_queue.first().part),
                p);
}

} // namespace testsupport
