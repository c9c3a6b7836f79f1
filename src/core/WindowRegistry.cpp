/*
 * Maps window names to a kind and a factory in one process-wide table. Both forms of add() store
 * the same entry type, so create() has a single path.
 */
#include "core/WindowRegistry.h"

#include <QHash>

namespace WindowRegistry {

namespace {
struct Entry {
    Kind kind;
    HandOverFactory factory;
};
QHash<QString, Entry>& entries() {
    // Built at the first call, so registration does not depend on the order in which static
    // objects are set up.
    static QHash<QString, Entry> e;
    return e;
}
} // namespace

void add(const QString& name, Kind kind, Factory factory) {
    HandOverFactory made;
    // An empty factory stays empty; wrapped, it would pass the test in create() and throw when
    // called.
    if (factory) made = [f = std::move(factory)](const DocHandOver&) { return f(); };
    // A name added twice keeps the later entry.
    entries().insert(name, {kind, std::move(made)});
}
void add(const QString& name, Kind kind, HandOverFactory factory) {
    entries().insert(name, {kind, std::move(factory)});
}
bool has(const QString& name) {
    return entries().contains(name);
}
QStringList names() {
    QStringList all = entries().keys();
    all.sort();
    return all;
}
Kind kindOf(const QString& name) {
    // An unknown name also answers Child; has() tells the two apart.
    return entries().value(name, {Kind::Child, {}}).kind;
}
QWidget* create(const QString& name) {
    return create(name, DocHandOver{});
}
QWidget* create(const QString& name, const DocHandOver& handOver) {
    auto it = entries().constFind(name);
    if (it == entries().constEnd() || !it->factory) return nullptr;
    return it->factory(handOver);
}
void clear() {
    entries().clear();
}

} // namespace WindowRegistry
