/*
 * Creates keyed scratch databases in a temporary folder and sets the global password and year that
 * the code under test reads.
 */
#include "CoreFixture.h"

#include "core/Globals.h"

namespace corefix {

QString password() {
    return QStringLiteral("core-tests");
}

// Asking for the key also sets the global password, so creating a database is enough to bring the
// two into step.
db::Key key() {
    Globals::strDbPass = password();
    return db::Key::fromPassword(password());
}

void useSampleYear() {
    Globals::intNewId = 1;
    Globals::intOldId = 1;
    Globals::dtYearFrDt = QDate(2023, 4, 1);
    Globals::dtYearToDt = QDate(2024, 3, 31);
}

TempDb::TempDb(const QString& script, const QString& name) : m_dir(std::make_shared<QTemporaryDir>()) {
    m_cn.create(m_dir->filePath(name), key());
    // The added semicolon ends a script that lacks its own.
    if (!script.isEmpty()) m_cn.executeScript(QStringLiteral("BEGIN;") + script + QStringLiteral(";COMMIT;"));
}

QString TempDb::create(const QString& name, const QString& script) {
    db::Connection other;
    const QString path = m_dir->filePath(name);
    other.create(path, key());
    if (!script.isEmpty())
        other.executeScript(QStringLiteral("BEGIN;") + script + QStringLiteral(";COMMIT;"));
    return path;
}

} // namespace corefix
