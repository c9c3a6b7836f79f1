#include "platform/db/SchemaText.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QSet>

namespace db {

namespace {

// As SQLite reads SQL: only these ASCII characters are blanks, and every
// character beyond ASCII belongs to a name (a no-break space too).
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'$' || u >= 0x80;
}

// SQLite folds the letter case of ASCII letters only (in keywords, names
// and collation names): any other letter stays as it is.
QString foldAscii(QString text) {
    for (QChar& c : text)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return text;
}

// The tokens of SQL text, comments and blanks left out; a quoted text or
// name is one token with its quotes.
QStringList tokens(const QString& sql) {
    QStringList out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    // A doubled quote stands for itself (not in [names]).
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out << sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            out << sql.mid(i, j - i);
            i = j;
        } else {
            out << QString(c);
            ++i;
        }
    }
    return out;
}

bool is(const QStringList& words, qsizetype at, const char* word) {
    return at < words.size() && foldAscii(words[at]) == foldAscii(QString::fromLatin1(word));
}

// The statement's tokens as SQLite keeps its text, or nothing for any
// statement other than CREATE TABLE and CREATE [UNIQUE] INDEX.
QString formOf(QStringList words) {
    if (!is(words, 0, "CREATE")) return {};
    const bool unique = is(words, 1, "UNIQUE");
    qsizetype at = unique ? 2 : 1;
    if (!is(words, at, "INDEX") && (unique || !is(words, at, "TABLE"))) return {};
    ++at;
    if (is(words, at, "IF") && is(words, at + 1, "NOT") && is(words, at + 2, "EXISTS")) words.remove(at, 3);
    if (at + 1 < words.size() && words[at + 1] == QLatin1String(".")) words.remove(at, 2);
    return foldAscii(words.join(u' '));
}

QStringList formsOf(const QString& script) {
    QStringList out;
    QStringList statement;
    const QStringList all = tokens(script);
    for (const QString& t : all) {
        if (t != QLatin1String(";")) {
            statement << t;
            continue;
        }
        if (const QString form = formOf(statement); !form.isEmpty()) out << form;
        statement.clear();
    }
    if (const QString form = formOf(statement); !form.isEmpty()) out << form;
    return out;
}

// The schema files the library carries (data/schema, data/schema/earlier).
const QSet<QString>& schemaForms() {
    static const QSet<QString> forms = [] {
        QSet<QString> all;
        QDirIterator it(QStringLiteral(":/schema"), {QStringLiteral("*.sql")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            for (const QString& form : formsOf(QString::fromUtf8(f.readAll())))
                all.insert(form);
        }
        return all;
    }();
    return forms;
}

QMutex& notedMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QSet<QString>& notedForms() {
    static auto* forms = new QSet<QString>;
    return *forms;
}

} // namespace

QString schemaForm(const QString& sql) {
    return formOf(tokens(sql));
}

QStringList createForms(const QString& script) {
    return formsOf(script);
}

bool isOwnSchemaText(const QString& sql) {
    const QString form = schemaForm(sql);
    if (form.isEmpty()) return false;
    if (schemaForms().contains(form)) return true;
    QMutexLocker lock(&notedMutex());
    return notedForms().contains(form);
}

void noteOwnSchemaText(const QString& script) {
    const QStringList forms = formsOf(script);
    if (forms.isEmpty()) return;
    QMutexLocker lock(&notedMutex());
    for (const QString& form : forms)
        notedForms().insert(form);
}

} // namespace db
