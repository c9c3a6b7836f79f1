#pragma once
// Windows opened by name. Each subsystem registers its windows at start-up,
// so the main window (and any lower library) can open a window of a higher
// one without including it.

#include <QString>

#include <functional>

class QWidget;

namespace WindowRegistry {

enum class Kind {
    Child,    // inside the main window's frame
    Separate, // a top-level window over the main window
};

using Factory = std::function<QWidget*()>;

void add(const QString& name, Kind kind, Factory factory);
bool has(const QString& name);
Kind kindOf(const QString& name);
// Creates a new instance; nullptr when the name is not registered.
QWidget* create(const QString& name);
void clear(); // tests

} // namespace WindowRegistry
