/*
 * Builds and applies schema changes that normal SQL would refuse or never produce, by editing
 * sqlite_master directly. The planted and swapped lists only compose SQL text, each case paired
 * with the wording expected from a refusal; changeAsAnotherProgram then runs such a list over a
 * raw SQLite handle. Its writable_schema setting is what lets the UPDATE statements on
 * sqlite_master through.
 */
#include "Planted.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

#include <sqlcipher/sqlite3.h>

namespace testsupport {

// Statements run one by one with no transaction added around them, so when one fails, those before
// it stay in the file. The handle is closed on every path, and `failure` may be null.
bool changeAsAnotherProgram(const QString& path, const db::Key& key, const QStringList& statements,
                            QString* failure) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        if (failure) *failure = QString::fromUtf8(sqlite3_errmsg(h));
        // SQLite usually hands back a handle even when opening fails; it carries the message and
        // still has to be closed.
        sqlite3_close(h);
        return false;
    }
    // The key comes first and the cipher setting next, because both must be in place before the
    // first statement that reads a page of the file.
    QStringList all{QStringLiteral("PRAGMA key = \"%1\"").arg(QString::fromLatin1(key.literal())),
                    QStringLiteral("PRAGMA cipher_compatibility = 3"),
                    QStringLiteral("PRAGMA writable_schema = ON")};
    all += statements;
    for (const QString& sql : std::as_const(all)) {
        char* error = nullptr;
        if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            if (failure) *failure = sql + QStringLiteral(": ") + QString::fromUtf8(error);
            sqlite3_free(error);
            sqlite3_close(h);
            return false;
        }
    }
    // A write to the schema table leaves the schema's version as it was:
    // raised, so that a connection open on the file reads the schema again.
    int version = 0;
    sqlite3_exec(
        h, "PRAGMA schema_version",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = atoi(values[0]);
            return 0;
        },
        &version, nullptr);
    // One more than the version just read, so 12 becomes 13; other connections compare this number
    // with the one they remember.
    const QByteArray raise =
        "PRAGMA schema_version = " + QByteArray::number(version + 1) + "; PRAGMA writable_schema = OFF";
    char* error = nullptr;
    if (sqlite3_exec(h, raise.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        if (failure) *failure = QString::fromUtf8(error);
        sqlite3_free(error);
        sqlite3_close(h);
        return false;
    }
    return sqlite3_close(h) == SQLITE_OK;
}

QList<PlantedText> plantedTexts(const QString& table, const QString& column) {
    // The table's own text with `more` before its closing bracket.
    auto extended = [&table](const QString& more) {
        // Cuts the last character, the closing bracket, and puts it back after the addition:
        // "CREATE TABLE T (A)" with ", B" becomes "CREATE TABLE T (A, B)". This relies on the
        // stored text ending in that bracket.
        return QStringLiteral("UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || '%1)' "
                              "WHERE type = 'table' AND name = '%2'")
            .arg(more, table);
    };
    // The quotes are doubled because this text lands inside a quoted SQL string; the schema ends
    // up holding x'0000ffff'.
    const QString faulty = QStringLiteral("rtreenode(2, x''0000ffff'')");
    return {
        {QStringLiteral("a CHECK calling rtreenode"),
         {extended(QStringLiteral(", CHECK (length(%1) >= 0)").arg(faulty))},
         QStringLiteral("a table %1").arg(table)},
        {QStringLiteral("a DEFAULT calling rtreenode"),
         {extended(QStringLiteral(", Planted TEXT DEFAULT (%1)").arg(faulty))},
         QStringLiteral("a table %1").arg(table)},
        {QStringLiteral("an expression index"),
         {QStringLiteral("CREATE INDEX PlantedHex ON %1 (hex(%2))").arg(table, column)},
         QStringLiteral("an index PlantedHex")},
        {QStringLiteral("a partial index"),
         {QStringLiteral("CREATE INDEX PlantedPart ON %1 (%2) WHERE hex(%2) <> ''").arg(table, column)},
         QStringLiteral("an index PlantedPart")},
        {QStringLiteral("a table as a select"),
         {QStringLiteral("CREATE TABLE ZZ (A)"),
          QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE ZZ AS SELECT 1' WHERE name = 'ZZ'")},
         QStringLiteral("an object ZZ")},
    };
}

// The old roots are saved in a temporary table first, since an UPDATE reading sqlite_master itself
// could meet a row it had already changed. With roots 5 and 9, the first object gets 9 and the
// second still finds 5.
QStringList swappedRoots(const QString& one, const QString& other) {
    return {
        QStringLiteral("CREATE TEMP TABLE Roots AS SELECT name, rootpage FROM sqlite_master WHERE name IN "
                       "('%1', '%2')")
            .arg(one, other),
        QStringLiteral(
            "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM temp.Roots WHERE name = "
            "CASE sqlite_master.name WHEN '%1' THEN '%2' ELSE '%1' END) WHERE name IN ('%1', '%2')")
            .arg(one, other),
        QStringLiteral("DROP TABLE temp.Roots")};
}

// Only root page numbers change here. For the last case, a file of 40 pages gives the table root
// 41, one past the end. In the swap case the refusal is expected to name whichever index name
// sorts first, whatever the order of the arguments.
QList<PlantedText> plantedRoots(const QString& table, const QString& earlier, const QString& indexed,
                                const QString& index, const QString& other) {
    const auto rootOf = [](const QString& name) {
        return QStringLiteral("(SELECT rootpage FROM sqlite_master WHERE name = '%1')").arg(name);
    };
    return {
        {QStringLiteral("a table on another table's pages"),
         {QStringLiteral("UPDATE sqlite_master SET rootpage = %1 WHERE name = '%2'")
              .arg(rootOf(earlier), table)},
         QStringLiteral("a table %1 stored in the same pages as a table %2").arg(table, earlier)},
        {QStringLiteral("two indexes' pages swapped"), swappedRoots(index, other),
         QStringLiteral("an index %1 whose entries are not the rows of the table %2")
             .arg(std::min(index, other), indexed)},
        // SQLite's own reading of the schema refuses it, naming the object.
        {QStringLiteral("a table beyond the file's pages"),
         {QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT page_count + 1 FROM pragma_page_count) "
                         "WHERE name = '%1'")
              .arg(table)},
         QStringLiteral("an object %1").arg(table)},
    };
}

} // namespace testsupport
