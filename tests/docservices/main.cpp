#include "TestMain.h"

#include <QApplication>
#include <QTest>

namespace docservicestest {
std::vector<std::pair<const char*, Factory>>& registry() {
    static std::vector<std::pair<const char*, Factory>> r;
    return r;
}
} // namespace docservicestest

// Runs every registered class, or those named by "-class Name" (repeatable);
// other arguments go to each class's run.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QStringList only;
    for (int i = 1; i + 1 < args.size();) {
        if (args[i] == QLatin1String("-class")) {
            only << args[i + 1];
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    int failed = 0;
    for (auto& [name, make] : docservicestest::registry()) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(name))) continue;
        std::unique_ptr<QObject> t = make();
        failed += QTest::qExec(t.get(), args) != 0 ? 1 : 0;
    }
    return failed;
}
