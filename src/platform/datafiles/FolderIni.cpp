// brevix.ini: the database password of a program folder, read and written by
// hand-made rules rather than a general settings reader, so that every
// character a password may hold reads back as it was written.
#include "platform/datafiles/DataFiles.h"

#include "platform/datafiles/Seed.h"
#include "platform/db/Db.h"
#include "platform/db/NotAFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <cstdio>

namespace datafiles {

namespace {

// Reads and writes the password line of a folder's brevix.ini, and checks that an opened database
// holds the tables and columns of its schema. A read goes from readFolderIni() to readIniFile(),
// which decodes the text, walks its lines and hands the chosen value to readValue(); the outcome
// is a state with a reason, and folderPassword() turns a state other than Ok into a failure.
// writeIni() escapes and quotes so that readValue() gets the same characters back, so the two
// sides must change together. requireInstalledTables() stands apart: it compares a connection with
// column names parsed from the schema's SQL and cached.
const char* const kIniName = "brevix.ini";
// 65,536 bytes; a file of exactly this size is still read.
constexpr qint64 kMaxIniSize = 64 * 1024;

// What readValue() makes of a value. An empty text with no problem is a good reading of an empty
// value, which readIniFile() reports as NoPassword.
struct Value {
    QString text;
    QString problem; // empty when the value reads
};

// Applies the two escapes ("\\" and "\"") of a password value; any other
// backslash stands for itself.
QString unescape(QStringView v) {
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // Skips the backslash so that the character after it is added below. A pair is used up
        // whole, so its second character cannot begin another escape: \\" gives \". The bounds
        // test lets a backslash at the very end stand for itself.
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size() &&
            (v[i + 1] == QLatin1Char('\\') || v[i + 1] == QLatin1Char('"')))
            ++i;
        out += v[i];
    }
    return out;
}

// Without the blanks and tabs at either end; other blanks (a no-break space,
// an em space) are part of the password, as the earlier writer kept them.
QString trimBlanks(const QString& text) {
    qsizetype from = 0, to = text.size();
    auto blank = [&](qsizetype i) { return text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'); };
    // The bounds are tested before the index; a text of blanks only ends with from equal to to and
    // gives an empty string.
    while (from < to && blank(from))
        ++from;
    while (to > from && blank(to - 1))
        --to;
    return text.mid(from, to - from);
}

// Longest echo of a line's text in a message.
constexpr qsizetype kShownText = 40;

QString shortened(const QString& text) {
    return text.size() <= kShownText ? text : text.left(kShownText) + QStringLiteral("...");
}

// The file's text as an editor may have saved it: UTF-8 (with or without its
// mark) or UTF-16 with its mark.
QString decodeIni(QByteArray bytes) {
    // The bytes FF and FE never occur in valid UTF-8, so testing for the UTF-16 marks first cannot
    // mistake such a file.
    if (bytes.startsWith("\xFF\xFE")) return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF")) return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// A section line's name ("[Database] ; note" gives "Database"); false with
// what is wrong with it otherwise.
bool sectionName(const QString& t, QString* name, QString* problem) {
    // Expects t to begin with "[", as the caller has checked. The first ] ends the name: in
    // "[Database] ; note" it is at 9, so the name is the 8 characters from 1.
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0) {
        *problem = QStringLiteral("the section line \"%1\" has no closing ]").arg(shortened(t));
        return false;
    }
    const QString rest = t.mid(close + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')) && !rest.startsWith(QLatin1Char('#'))) {
        *problem =
            QStringLiteral("there is text after the ] of the section line (\"%1\")").arg(shortened(rest));
        return false;
    }
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// Takes a value in either of two forms. Unquoted, everything up to the trailing blanks is the
// password, a "; note" included; quoted, the closing quote must be the last character, and
// anything after it is a problem.
Value readValue(const QString& raw) {
    const QString v = trimBlanks(raw);
    if (!v.startsWith(QLatin1Char('"'))) {
        // Earlier versions wrote a leading "@" twice.
        const QString text = unescape(v);
        // "@@abc" gives "@abc", while "@abc" stays as it is. What writeIni() writes is not touched
        // here, since needsQuotes() puts any password with an "@" between quotes.
        return {text.startsWith(QLatin1String("@@")) ? text.mid(1) : text, {}};
    }
    qsizetype close = -1;
    for (qsizetype i = 1; i < v.size(); ++i) {
        // The same pairs as in unescape(), so an escaped quote is not taken for the closing one.
        // In "a\"b" with its outer quotes, the quote at 3 is skipped and close becomes 5; the 4
        // characters between are then unescaped to a"b.
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size() &&
            (v[i + 1] == QLatin1Char('\\') || v[i + 1] == QLatin1Char('"'))) {
            ++i;
        } else if (v[i] == QLatin1Char('"')) {
            close = i;
            break;
        }
    }
    if (close < 0) return {{}, QStringLiteral("the double quote that opens the password is not closed")};
    if (close != v.size() - 1)
        return {{},
                QStringLiteral("there is text after the double quote that closes the password (\"%1\")")
                    .arg(shortened(v.mid(close + 1)))};
    return {unescape(QStringView(v).mid(1, close - 1)), {}};
}

// Any password but the plainest is written between quotes, which a general
// settings reader takes the same way.
bool needsQuotes(const QString& password) {
    // The limit of 0x80 is needed because isLetterOrNumber() also accepts letters outside ASCII.
    for (QChar c : password)
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
                                     c == QLatin1Char('.'))))
            return true;
    return false;
}

// The inverse of unescape(). The backslash must be escaped too: a password ending in one would
// otherwise escape the closing quote, and readValue() would find the value unclosed.
QString escape(const QString& password) {
    QString out;
    for (QChar c : password) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

FolderIni readFolderIni(const QString& folder) {
    return readIniFile(inFolder(folder, QString::fromLatin1(kIniName)));
}

// Reports trouble through the state instead of failing. The path is set first so that a message
// can name the file whatever happens; line and sectionLine are filled in only for a Malformed
// file.
FolderIni readIniFile(const QString& path) {
    FolderIni ini;
    ini.path = path;
    const QFileInfo info(ini.path);
    // exists() follows links and is false for a dangling one; the second test keeps such a link
    // from passing for a folder without the file.
    if (!info.exists() && !info.isSymLink()) return ini;
    // Only a regular file is opened: a pipe would wait for a writer, a device
    // give endless bytes.
    if (const QString why = db::notAFileReason(ini.path); !why.isEmpty()) {
        ini.state = FolderIni::Unreadable;
        ini.reason = why;
        return ini;
    }
    if (info.size() > kMaxIniSize) {
        ini.state = FolderIni::Unreadable;
        ini.reason = QStringLiteral("it is %1 bytes long, too long for a settings file").arg(info.size());
        return ini;
    }
    QFile f(ini.path);
    if (!f.open(QIODevice::ReadOnly)) {
        ini.state = FolderIni::Unreadable;
        ini.reason = f.errorString();
        return ini;
    }
    // \r\n comes first in the pattern so that a Windows line end counts as one break; otherwise
    // the line numbers in messages would run ahead.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The read has its own limit, which holds even if the file grows after the size check.
    const QStringList lines = decodeIni(f.read(kMaxIniSize + 1)).split(lineEnd);
    bool inDatabase = false;
    // Line number of the password line, counted from 1, so 0 means that none was found.
    int found = 0;
    QString rawValue;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Used only to tell what kind of line this is. The value is cut from the untrimmed line,
        // because trimmed() would also strip a no-break space that belongs to the password.
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) continue;
        if (t.startsWith(QLatin1Char('['))) {
            QString name;
            // A bad section line ends the reading at once, even when a password was found above
            // it.
            if (!sectionName(t, &name, &ini.reason)) {
                ini.state = FolderIni::Malformed;
                ini.sectionLine = true;
                ini.line = i + 1;
                return ini;
            }
            // Another section switches this off, and a second [Database] switches it on again.
            inDatabase = name.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first = divides the line, so "Password=a=b" gives "a=b". Lines without one, or
        // with another key, are passed over silently.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inDatabase || eq < 0 ||
            line.left(eq).trimmed().compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            continue;
        // The last password line counts, as it did when a settings reader read the file.
        found = i + 1;
        rawValue = line.mid(eq + 1);
    }
    if (!found) {
        ini.state = FolderIni::NoPassword;
        return ini;
    }
    // Runs after the loop, so a malformed value on an earlier password line does no harm when a
    // later one replaces it.
    const Value v = readValue(rawValue);
    if (!v.problem.isEmpty()) {
        ini.state = FolderIni::Malformed;
        ini.reason = v.problem;
        ini.line = found;
        return ini;
    }
    ini.password = v.text;
    // Both Password= and Password="" end as NoPassword.
    ini.state = ini.password.isEmpty() ? FolderIni::NoPassword : FolderIni::Ok;
    return ini;
}

// Meant for the Unreadable and Malformed states; any state but Malformed gets the last text. Path
// and reason go into one arg() call so that a "%3" inside the path is not taken for a place to
// fill.
QString iniProblemText(const FolderIni& ini) {
    if (ini.state == FolderIni::Malformed && ini.sectionLine)
        return QStringLiteral("The section line (line %1) of %2 cannot be read: %3. Write the section's name "
                              "between [ and ] on a line of its own, as [Database].")
            .arg(ini.line)
            .arg(ini.path, ini.reason);
    if (ini.state == FolderIni::Malformed)
        return QStringLiteral("The password line (line %1) of %2 cannot be read: %3. Write the password "
                              "after Password= as it is, or between double quotes, with \\\" for a double "
                              "quote and \\\\ for a backslash.")
            .arg(ini.line)
            .arg(ini.path, ini.reason);
    return QStringLiteral("The file %1 cannot be read: %2. It must be a text file that the user who runs "
                          "the program may read.")
        .arg(ini.path, ini.reason);
}

QString folderPassword(const QString& folder) {
    const FolderIni ini = readFolderIni(folder);
    // The failing cases have no break: they rely on fail() not returning.
    switch (ini.state) {
    case FolderIni::Missing:
        fail(QStringLiteral("The folder %1 has no brevix.ini naming its database password.").arg(folder),
             ini.path);
    case FolderIni::Unreadable:
    case FolderIni::Malformed:
        fail(iniProblemText(ini), ini.path);
    case FolderIni::NoPassword:
        fail(QStringLiteral("The file %1 names no database password.").arg(ini.path), ini.path);
    case FolderIni::Ok:
        break;
    }
    return ini.password;
}

// Checks the password before touching the folder, then writes a .part file and renames it over
// brevix.ini. The rename replaces the old file in one step, so a failed write leaves the old
// password in place.
void writeIni(const QString& folder, const QString& password) {
    if (password.isEmpty()) fail(QStringLiteral("A database password must be one line of text."));
    // A line break inside the password would end the Password line when it is read back, leaving
    // the opening quote unclosed.
    for (QChar c : password)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            fail(QStringLiteral("A database password must be one line of text without control characters "
                                "(tabs, line breaks)."));
    const QString path = inFolder(folder, QString::fromLatin1(kIniName));
    const QString part = path + QStringLiteral(".part");
    // A leftover part file must go first, since NewOnly refuses to open a name that exists.
    removeFile(part);
    const QString value =
        needsQuotes(password) ? QLatin1Char('"') + escape(password) + QLatin1Char('"') : password;
    const QByteArray text = "[Database]\nPassword=" + value.toUtf8() + "\n";
    bool written = false;
    {
        // Made owner-only from the start, so that no other user can ever read it.
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            fail(QStringLiteral("The file %1 cannot be written.").arg(part), part);
        // A short write counts as a failure, and the error is looked at again after close(), which
        // may be the first to report one.
        written = f.write(text) == text.size() && f.flush();
        f.close();
        written = written && f.error() == QFileDevice::NoError;
    }
    // The rename is tried only after a complete write; if either fails, the part file, which holds
    // the password, is removed.
    if (!written || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        fail(QStringLiteral("The file %1 cannot be written.").arg(path), path);
    }
}

namespace {

// The columns the schema of `kind` gives `table`, in its order.
QStringList readSchemaColumns(FileKind kind, const QString& table) {
    // Comments are stripped before parsing, as a comma or parenthesis in one would upset the
    // splitting below.
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    const QString sql = schemaSql(kind).remove(comment);
    const QRegularExpression head(QStringLiteral("CREATE\\s+TABLE\\s+%1\\s*\\(").arg(table),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch()) return {};
    QStringList items{QString()};
    int depth = 0;
    // Starts just after the table's opening parenthesis at depth 0, so its closing one brings the
    // depth to -1 and ends the loop. Only commas at depth 0 divide: "Id INTEGER, Price
    // DECIMAL(10,2))" gives two items, not three.
    for (qsizetype i = m.capturedEnd(); i < sql.size() && depth >= 0; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (depth < 0) break;
        if (c == QLatin1Char(',') && depth == 0)
            items << QString();
        else
            items.last() += c;
    }
    static const QStringList constraints{QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                         QStringLiteral("FOREIGN"), QStringLiteral("CHECK"),
                                         QStringLiteral("CONSTRAINT")};
    QStringList columns;
    for (const QString& item : std::as_const(items)) {
        // The first word of an item is its column name, unless it opens a table constraint such as
        // PRIMARY KEY (A, B).
        const QString name = item.simplified().section(QLatin1Char(' '), 0, 0);
        if (!name.isEmpty() && !constraints.contains(name, Qt::CaseInsensitive)) columns << name;
    }
    return columns;
}

// readSchemaColumns(), read once per table: every start checks the same
// files' tables, the company list's on each of its connections.
QStringList schemaColumns(FileKind kind, const QString& table) {
    static QMutex mutex;
    static QHash<QPair<int, QString>, QStringList> cache;
    const QPair<int, QString> key(int(kind), table);
    // Held through the parsing and until the result has been copied out, so no other thread can
    // change the cache under the iterator.
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) it = cache.insert(key, readSchemaColumns(kind, table));
    return *it;
}

} // namespace

// Throws a DbError at the first table that is missing or lacks columns; within one table, the
// lacking columns are gathered into one message.
void requireInstalledTables(db::Connection& cn, FileKind kind) {
    const QString name = QFileInfo(cn.path()).fileName();
    QString what;
    switch (kind) {
    case FileKind::System:
        what = QStringLiteral("company list");
        break;
    case FileKind::DataSettings:
        what = QStringLiteral("data-settings file");
        break;
    case FileKind::TemplateList:
        what = QStringLiteral("template list");
        break;
    default:
        what = QStringLiteral("file it should be");
        break;
    }
    for (const QString& table : tableNames(kind)) {
        if (!cn.hasTable(table)) {
            // SQLite opens a file of 0 bytes as a database without tables, so it shows up here as
            // a missing table and gets a plainer message.
            if (QFileInfo(cn.path()).size() == 0)
                throw db::DbError(
                    db::kDamagedFile,
                    QStringLiteral("The file %1 is empty (0 bytes): it holds no %2.").arg(name, what),
                    cn.path());
            throw db::DbError(db::kDamagedFile,
                              QStringLiteral("The file %1 is damaged or is not the %2: it has no table %3.")
                                  .arg(name, what, table),
                              cn.path());
        }
        // The program reads these columns by name.
        QSet<QString> held;
        // Field 1 of a table_info row is the column's name. Names are compared in lower case
        // because SQLite ignores their letter case.
        for (db::Recordset rs = cn.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)); !rs.eof();
             rs.next())
            held.insert(rs[1].toString().toLower());
        QStringList lacking;
        // A column that isAddedColumn() reports may be absent without the file counting as
        // damaged.
        for (const QString& column : schemaColumns(kind, table))
            if (!held.contains(column.toLower()) && !isAddedColumn(kind, table, column)) lacking << column;
        if (!lacking.isEmpty())
            throw db::DbError(db::kDamagedFile,
                              QStringLiteral("The file %1 is damaged or is not the %2: its table %3 has no "
                                             "column %4.")
                                  .arg(name, what, table, namesText(lacking, 5)),
                              cn.path());
    }
}

} // namespace datafiles
