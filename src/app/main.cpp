#include "App.h"
#include "GuardedApplication.h"

int main(int argc, char** argv) {
    app::GuardedApplication app(argc, argv);
    return app::run();
}
