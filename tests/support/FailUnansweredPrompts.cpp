// Linked into every test program as an object file, so that it always runs.
#include "Prompts.h"

#include <QCoreApplication>

static void installFailUnansweredPrompts() {
    testsupport::failUnansweredPrompts();
}
Q_COREAPP_STARTUP_FUNCTION(installFailUnansweredPrompts)
