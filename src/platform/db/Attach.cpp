/*
 * Adds a further keyed database file to an open connection under a schema name, and takes it away
 * again. attach() has attachKeyed() run the ATTACH, then reads the file's schema to prove the key
 * and to refuse objects the program does not know. Only a file that passes is entered in the
 * connection's state, by lower-case schema name, and detach() clears those entries. When a check
 * fails, the file is detached before the error goes up.
 */
#include "platform/db/ConnState.h"
#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/Guards.h"

#include <QScopeGuard>

#include <utility>

namespace db {

// No transaction may be open on the connection, since the check starts its own with BEGIN.
void Connection::attach(const QString& path, const QString& schema, const Key& key) {
    requireFile(path);
    // The schema name is put into SQL unquoted and cannot be bound, so only letters, digits and
    // underscores pass: "year_2" is accepted, "a.b" is not.
    for (QChar c : schema)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            throw DbError(-1, QStringLiteral("Bad schema name."), schema);
    if (!m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), path);
    renewIfDamaged();
    // Statements naming the schema would otherwise keep an old meaning.
    clearCache();
    const bool wasDamaged = m_state->damaged;
    const FileLayout layout = layoutOf(path);
    bool attachedNow = false;
    QString foreign;
    m_state->lastMessage.clear();
    try {
        attachKeyed(path, schema, key);
        attachedNow = true;
        clearCache(); // the ATTACH text carries the key
        // SQLite reads a negative cache_size as KiB and a positive one as pages: 2000 here becomes
        // -2000, a cache of 2000 KiB.
        if (layout.readerCacheKb > 0)
            execute(QStringLiteral("PRAGMA %1.cache_size = -%2").arg(schema).arg(layout.readerCacheKb));
        // Reading the attached schema proves its key; what it declares is
        // checked, in one read of the file.
        executeScript(QStringLiteral("BEGIN"));
        // Stops at the first object that is neither the program's own nor a planted one. The
        // recordset lives only as long as the loop, so it is gone before the COMMIT.
        for (Recordset rs =
                 query(QStringLiteral("SELECT name, sql, rootpage FROM %1.sqlite_master").arg(schema));
             !rs.eof() && foreign.isEmpty(); rs.next()) {
            const QVariant sql = rs.value(1);
            const QByteArray text = sql.toString().toUtf8();
            if (!isOwnObject(sql.isNull() ? nullptr : text.constData(), rs.value(2).toLongLong()) &&
                !isPlantedObject(rs.value(0).toString()))
                foreign = objectNamed(rs.value(0).toString(), sql.toString());
        }
        if (foreign.isEmpty()) foreign = misplacedIn(schema, path, key);
        executeScript(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        // The transaction has to end before the detach, as SQLite will not detach a database that
        // is in use by one. The direct call returns an error code instead of throwing inside the
        // handler.
        if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        clearCache();
        // A wrong key or a foreign file is no damage to this connection.
        m_state->damaged = wasDamaged;
        if (attachedNow) {
            try {
                detach(schema);
            } catch (...) {
            }
        }
        // If the ATTACH itself failed for another reason, the first error goes up unchanged. A
        // failure after it is always reported as one of the three below.
        if (const ErrorKind kind = kindOf(e);
            !attachedNow && kind != ErrorKind::NotOurs && kind != ErrorKind::Damaged)
            throw;
        // The ATTACH parses the file's schema: a text SQLite cannot take is
        // named by it; a damaged page of the schema is damage.
        const QString message = std::exchange(m_state->lastMessage, {});
        if (const QString unreadable = malformedObject(message); !unreadable.isEmpty())
            throw DbError(SQLITE_NOTADB, unreadableObjectText(path, unreadable), path);
        if (damagedSchema(message)) throw DamagedPage(kDamagedFile, damagedText(path), path);
        throw DbError(
            SQLITE_NOTADB,
            QStringLiteral("The file %1 is not a database of this program or its key is wrong.").arg(path),
            path);
    }
    // The COMMIT has already ended the transaction here. A failing detach is swallowed so that the
    // caller learns of the foreign object.
    if (!foreign.isEmpty()) {
        clearCache();
        try {
            detach(schema);
        } catch (...) {
        }
        throw DbError(SQLITE_NOTADB, foreignObjectText(path, foreign), path);
    }
    m_state->attached.insert(schema.toLower(), path);
    m_state->attachedKeys.insert(schema.toLower(), key);
    // Without a hold the file must not stay attached; detach() also takes back the two entries
    // just made.
    try {
        m_state->attachedHolds.insert(schema.toLower(), holdForConnection(path));
    } catch (...) {
        detach(schema);
        throw;
    }
}

// The default page size of SQLCipher is shared by the whole process, so the mutex is held from
// changing it until it is restored. The guard is declared after the lock and thus runs before the
// unlock, also when the ATTACH throws. With a layout page size of 0 the default is not touched and
// previous stays 0.
void Connection::attachKeyed(const QString& path, const QString& schema, const Key& key) {
    const FileLayout layout = layoutOf(path);
    QMutexLocker keying(&keyingMutex());
    executeScript(QString::fromLatin1(kFileFormat));
    int previous = 0;
    if (layout.pageSize > 0) {
        const QVariant v = scalar(QStringLiteral("PRAGMA cipher_default_page_size"));
        previous = v.isNull() ? 1024 : v.toInt();
        execute(QStringLiteral("PRAGMA cipher_default_page_size = %1").arg(layout.pageSize));
    }
    auto restore = qScopeGuard([&] {
        if (previous > 0)
            sqlite3_exec(
                m_db,
                (QByteArray("PRAGMA cipher_default_page_size = ") + QByteArray::number(previous)).constData(),
                nullptr, nullptr, nullptr);
    });
    execute(
        QStringLiteral("ATTACH DATABASE ? AS %1 KEY \"%2\"").arg(schema, QString::fromLatin1(key.literal())),
        {path});
}

// The entries go only after the DETACH has succeeded, so a file that is still attached keeps its
// record and its hold. The schema name enters the SQL as it is and must be one that attach()
// accepted.
void Connection::detach(const QString& schema) {
    clearCache();
    execute(QStringLiteral("DETACH DATABASE ") + schema);
    if (m_state) {
        m_state->attached.remove(schema.toLower());
        m_state->attachedKeys.remove(schema.toLower());
        releaseForConnection(m_state->attachedHolds.take(schema.toLower()));
    }
}

} // namespace db
