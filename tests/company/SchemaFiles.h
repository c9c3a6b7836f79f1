#pragma once
// Fresh keyed files made from the shipped schema, for tests of single modules.

#include "platform/db/Db.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace companytest {

inline db::Key testKey() {
    return db::Key::fromPassword(QStringLiteral("testpass"));
}

inline QString schemaText(const QString& file) {
    QFile f(QStringLiteral(BREVIX_SCHEMA_DIR "/") + file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Creates `name` in `dir` from a schema file and leaves `cn` open on it.
inline void makeDb(db::Connection& cn, const QTemporaryDir& dir, const QString& name, const QString& schema) {
    cn.create(dir.filePath(name), testKey());
    // One transaction: table by table the file would be synced every time.
    cn.begin();
    cn.executeScript(schemaText(schema));
    cn.commit();
}

} // namespace companytest
