/*
 * Makes the one switches object on first use and never deletes it.
 */
#include "CompanySwitches.h"

namespace testsupport {

CompanySwitches& companySwitches() {
    static auto* switches = new CompanySwitches;
    return *switches;
}

} // namespace testsupport
