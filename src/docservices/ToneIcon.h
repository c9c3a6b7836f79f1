#pragma once

#include "docservices/DocEntry.h"

namespace docservices {

// The message-box icon (ui::mb) a message of that tone is shown with.
int ToneIcon(Tone tone);

} // namespace docservices
