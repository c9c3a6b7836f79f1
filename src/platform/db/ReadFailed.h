#pragma once
// A read that failed once its box was shown (a file busy past the wait, any
// other error): the action that asked for the value stops where it stands,
// with no value made up for it, and whoever catches this shows nothing more.
// It is no std::exception on purpose: the handlers that turn a
// std::exception into a box of their own let it pass to the action's
// boundary (the application's event guard, the grid's cell commit).

#include <exception>

namespace db {

struct ReadFailed {};

// True when `error` holds a ReadFailed.
inline bool IsReadFailed(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const ReadFailed&) {
        return true;
    } catch (...) {
    }
    return false;
}

// Runs one action of a window (a button's click, a box's change): a failed
// read ends it there, and nothing more is said.
template <typename F> void RunAction(F&& action) {
    try {
        action();
    } catch (const ReadFailed&) {
    }
}

} // namespace db
