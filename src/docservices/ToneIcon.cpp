/*
 * Turns a message's tone into its message-box icon; Plain has none and gives 0.
 */
#include "docservices/ToneIcon.h"

#include "platform/ui/MsgBox.h"

namespace docservices {

int ToneIcon(Tone tone) {
    switch (tone) {
    case Tone::Error:
        return ui::mb::Critical;
    case Tone::Warning:
        return ui::mb::Exclamation;
    case Tone::Information:
        return ui::mb::Information;
    case Tone::Plain:
        break;
    }
    return 0;
}

} // namespace docservices
