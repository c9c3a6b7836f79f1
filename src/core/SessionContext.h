#pragma once
// The session's company, year, user and location as a store's context.

#include "core/Globals.h"

namespace Globals {

// A context of the stores (newId, oldId, userId, locId, and engnDat where it
// has one) filled from the session; its other fields keep their defaults.
template <class Context> Context SessionContext() {
    Context c;
    c.newId = intNewId;
    c.oldId = intOldId;
    c.userId = intUserId;
    c.locId = intLocId;
    if constexpr (requires { c.engnDat; }) c.engnDat = strEngnDat;
    return c;
}

} // namespace Globals
