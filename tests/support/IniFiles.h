#pragma once
// brevix.ini as editors save it: each file with the password it names, or
// the words that tell what is wrong with it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringEncoder>

namespace testsupport {

struct IniFile {
    QString name;
    bool exists = true;
    QByteArray bytes;
    QString password; // what it names; empty when it cannot be read
    QString problem;  // words of the message when it cannot be read
};

inline QByteArray utf16(QStringEncoder::Encoding e, const QString& text) {
    QStringEncoder enc(e, QStringEncoder::Flag::WriteBom);
    return enc.encode(text);
}

inline QList<IniFile> iniFiles() {
    const QString pw = QStringLiteral("kx42-files");
    const QString lines = QStringLiteral("; the files' key\r\n[Database]\r\nPassword=kx42-files\r\n");
    QList<IniFile> all{
        {QStringLiteral("LF"), true, "[Database]\nPassword=kx42-files\n", pw, {}},
        {QStringLiteral("CRLF"), true, "[Database]\r\nPassword=kx42-files\r\n", pw, {}},
        {QStringLiteral("CR"), true, "; note\r[Database]\rPassword=kx42-files\r", pw, {}},
        {QStringLiteral("UTF-16 LE with its mark"), true, utf16(QStringEncoder::Utf16LE, lines), pw, {}},
        {QStringLiteral("UTF-16 BE with its mark"), true, utf16(QStringEncoder::Utf16BE, lines), pw, {}},
        {QStringLiteral("comment after the section"),
         true,
         "[Database] ; the files' key\nPassword=kx42-files\n",
         pw,
         {}},
        {QStringLiteral("two password lines"),
         true,
         "[Database]\nPassword=an-old-one\nPassword=kx42-files\n",
         pw,
         {}},
        {QStringLiteral("section left open"),
         true,
         "[Database\nPassword=kx42-files\n",
         {},
         QStringLiteral("the section line \"[Database\" has no closing ]")},
        {QStringLiteral("missing"), false, {}, {}, QStringLiteral("missing")},
    };
    // Unquoted, as the earlier writer stored them: the blank is part of the password.
    for (const char16_t blank : {u'\u00A0', u'\u2003', u'\u3000', u'\u0085'}) {
        const QString withBlank = pw + QChar(blank);
        all.append({QStringLiteral("U+%1 at the end")
                        .arg(QString::number(int(blank), 16).toUpper().rightJustified(4, QLatin1Char('0'))),
                    true,
                    "[Database]\nPassword=" + withBlank.toUtf8() + "\n",
                    withBlank,
                    {}});
    }
    return all;
}

} // namespace testsupport
