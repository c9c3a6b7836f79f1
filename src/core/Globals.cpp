/*
 * Hands the current strDbPass to db::Key::fromPassword at each call.
 */
#include "core/Globals.h"

namespace Globals {

db::Key dbKey() {
    return db::Key::fromPassword(strDbPass);
}

} // namespace Globals
