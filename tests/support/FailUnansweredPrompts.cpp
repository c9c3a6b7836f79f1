// Linked into every test program as an object file, so that it always runs.
#include "CompanySwitches.h"
#include "CoreSwitches.h"
#include "DbSwitches.h"
#include "Prompts.h"

#include <QCoreApplication>

static void installFailUnansweredPrompts() {
    testsupport::failUnansweredPrompts();
}
Q_COREAPP_STARTUP_FUNCTION(installFailUnansweredPrompts)

// The data layer's test switches, with the plain functions of SQLite the
// tests' own statements call on the files; none of the modules' functions.
static void installDbSwitches() {
    testsupport::dbSwitches().allowSqlFunctions(
        {QStringLiteral("group_concat"), QStringLiteral("hex"), QStringLiteral("length"),
         QStringLiteral("printf"), QStringLiteral("round"), QStringLiteral("typeof"),
         QStringLiteral("zeroblob"), QStringLiteral("abs"), QStringLiteral("char"), QStringLiteral("unicode"),
         QStringLiteral("instr"), QStringLiteral("nullif"), QStringLiteral("avg"), QStringLiteral("date"),
         QStringLiteral("datetime"), QStringLiteral("like"), QStringLiteral("glob"),
         QStringLiteral("randomblob"), QStringLiteral("quote"), QStringLiteral("ltrim"),
         QStringLiteral("rtrim"),
         // SQLite's own, for ALTER TABLE ... RENAME TO
         QStringLiteral("sqlite_rename_table"), QStringLiteral("sqlite_rename_trigger"),
         QStringLiteral("sqlite_rename_parent"), QStringLiteral("sqlite_rename_test"),
         QStringLiteral("sqlite_rename_quotefix")});
    db::installTestSwitches(&testsupport::dbSwitches());
}
Q_COREAPP_STARTUP_FUNCTION(installDbSwitches)

// The core's and the company subsystem's switches, every answer the
// program's own until a test changes one.
static void installProgramSwitches() {
    core::installTestSwitches(&testsupport::coreSwitches());
    company::installTestSwitches(&testsupport::companySwitches());
}
Q_COREAPP_STARTUP_FUNCTION(installProgramSwitches)
