#pragma once
// Small keyed databases built by each test with only the tables it needs.

#include "platform/db/Db.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace corefix {

// The password the shared state is set to, so that routines opening a file
// of their own (Globals::dbKey()) use the key of these databases.
QString password();
db::Key key();

// Company 1, year 1 (2023-04-01 to 2024-03-31) as the shared state.
void useSampleYear();

class TempDb {
public:
    // Creates "<name>" in a fresh temporary folder and runs the script on it.
    explicit TempDb(const QString& script = {}, const QString& name = QStringLiteral("test.sdb"));
    db::Connection& cn() { return m_cn; }
    QString folder() const { return m_dir->path(); }
    // Another keyed file in the same folder.
    QString create(const QString& name, const QString& script);

private:
    std::shared_ptr<QTemporaryDir> m_dir;
    db::Connection m_cn;
};

} // namespace corefix
