/*
 * Leaves a database file as a killed save would, by capturing a real one. The statements run in an
 * open transaction, the file and its journal are copied aside at that moment, and the copies
 * replace the originals after the connection is gone.
 */
#include "MidSave.h"

#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

bool leaveMidSave(const QString& path, const db::Key& key, const QStringList& statements) {
    const QString journal = path + QStringLiteral("-journal");
    const QByteArray before = bytesOf(path);
    QTemporaryDir aside;
    const QString file = aside.filePath(QStringLiteral("file")), kept = file + QStringLiteral("-journal");
    {
        db::Connection cn;
        cn.open(path, key);
        // A small page cache: the save's pages go into the file before it ends.
        cn.execute(QStringLiteral("PRAGMA cache_size = 2"));
        cn.begin();
        for (const QString& sql : statements)
            cn.execute(sql);
        // Both copies must come before the rollback, which restores the file and ends the journal.
        if (!QFile::copy(path, file) || !QFile::copy(journal, kept)) return false;
        cn.rollback();
    }
    // The rollback must have cleared the journal, so the one checked at the end can only be the
    // copy.
    if (QFile::exists(journal)) return false;
    if (!QFile::remove(path) || !QFile::copy(file, path) || !QFile::copy(kept, journal)) return false;
    return bytesOf(path) != before && QFile(journal).size() > 0;
}

QByteArray fileAndJournal(const QString& path) {
    return bytesOf(path) + '|' + bytesOf(path + QStringLiteral("-journal"));
}

} // namespace testsupport
