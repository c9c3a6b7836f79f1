#pragma once

namespace docservices {
// Adds the document services' windows that are opened by name to the window registry.
void registerWindows();
} // namespace docservices
