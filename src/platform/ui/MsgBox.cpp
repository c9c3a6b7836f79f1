/*
 * Routes each message box to one of two replaceable callbacks held in file-level state, the prompt
 * handler ahead of the real boxes, with stderr as the fallback.
 */
#include "platform/ui/MsgBox.h"

#include <QStringList>

#include <cstdio>

namespace ui {

namespace {
QString g_title;
PromptHandler g_handler;
PromptHandler g_boxes;
} // namespace

QString applicationTitle() {
    return g_title;
}
void setApplicationTitle(const QString& title) {
    g_title = title;
}
void setPromptHandler(PromptHandler handler) {
    // An empty handler has the same effect as clearing it, since MsgBox tests it before calling.
    g_handler = std::move(handler);
}
void clearPromptHandler() {
    g_handler = nullptr;
}
void setMessageBoxes(PromptHandler boxes) {
    g_boxes = std::move(boxes);
}

QString lines(std::initializer_list<QString> parts) {
    QStringList l;
    for (const auto& p : parts)
        l << p;
    // Line feeds go only between parts, so an empty part leaves a blank line.
    return l.join(QLatin1Char('\n'));
}

int escapeAnswer(int flags) {
    // The low three bits hold the buttons: YesNo + Question + DefaultButton2 is 292, and 292 & 7
    // gives 4, YesNo.
    switch (flags & 0x7) {
    case mb::OKCancel:
    case mb::YesNoCancel:
    case mb::RetryCancel:
        return mb::Cancel;
    case mb::YesNo:
        return mb::No;
    case mb::AbortRetryIgnore:
        return mb::Abort;
    default:
        return mb::OK;
    }
}

int MsgBox(const QString& text, int flags, const QString& title) {
    Prompt p{text, flags, title.isEmpty() ? g_title : title};
    if (g_handler) return g_handler(p);
    if (g_boxes) return g_boxes(p);
    // No window layer (a console tool): the text goes to stderr, the box is
    // taken as closed.
    std::fprintf(stderr, "%s: %s\n", qPrintable(p.title), qPrintable(text));
    return escapeAnswer(flags);
}

} // namespace ui
