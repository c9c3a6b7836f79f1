#pragma once
// One executable holds every test class of the document services; each
// source file registers its class here and main runs them all.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace docservicestest {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<const char*, Factory>>& registry();

struct Registrar {
    Registrar(const char* name, Factory f) { registry().emplace_back(name, std::move(f)); }
};

} // namespace docservicestest

#define DOCSERVICES_TEST(Class)                                                                              \
    static docservicestest::Registrar registrar_##Class(#Class,                                              \
                                                        [] { return std::unique_ptr<QObject>(new Class); });
