#include "sales/Register.h"

#include "core/WindowRegistry.h"

namespace sales {

void registerWindows() {}

} // namespace sales
