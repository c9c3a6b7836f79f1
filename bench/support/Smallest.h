#pragma once
// BENCH_SMALLEST=1 runs a benchmark once at its smallest size and quickest
// settings (the test command's run, which only has to see it end well); it
// still prints its figures and the verdicts on its goals.

#include <QtGlobal>

namespace bench {

inline bool smallest() {
    return qEnvironmentVariableIntValue("BENCH_SMALLEST") == 1;
}

// `full` rounds, or one at the smallest.
inline int rounds(int full) {
    return smallest() ? 1 : full;
}

} // namespace bench
