#pragma once
// Windows opened by name. Each subsystem registers its windows at start-up,
// so the main window (and any lower library) can open a window of a higher
// one without including it.

#include "core/HandOver.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace WindowRegistry {

enum class Kind {
    Child,    // inside the main window's frame
    Separate, // a top-level window over the main window
};

using Factory = std::function<QWidget*()>;
// A window made for the opener's hand-over (a report window's document kind).
using HandOverFactory = std::function<QWidget*(const DocHandOver&)>;

void add(const QString& name, Kind kind, Factory factory);
void add(const QString& name, Kind kind, HandOverFactory factory);
bool has(const QString& name);
// Every name registered, sorted.
QStringList names();
Kind kindOf(const QString& name);
// Creates a new instance; nullptr when the name is not registered.
QWidget* create(const QString& name);
QWidget* create(const QString& name, const DocHandOver& handOver);
void clear(); // tests

} // namespace WindowRegistry
