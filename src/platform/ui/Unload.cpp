/*
 * Counts the living UnloadAll objects, so nested ones keep active() true until the last is
 * destroyed.
 */
#include "platform/ui/Unload.h"

namespace ui {

namespace {
int g_unloading = 0;
} // namespace

UnloadAll::UnloadAll() {
    ++g_unloading;
}

UnloadAll::~UnloadAll() {
    --g_unloading;
}

bool UnloadAll::active() {
    return g_unloading > 0;
}

} // namespace ui
