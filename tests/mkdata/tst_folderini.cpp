// brevix.ini as people write it by hand and as the tools write it: the
// password reads back exactly, a line that cannot be read says why, and a
// brevix.ini that is no plain file is said to be what it is.

#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// QVERIFY and QCOMPARE leave a function by a plain return, so this helper has to return void. A
// failure here is recorded against the running row, but the calling test method goes on after the
// call.
void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(text), text.size());
}

// Turning the state into a word lets the rows hold plain text and lets a failed comparison print
// something readable. A state with no case falls through to an empty text, which matches no row's
// expected word.
QString stateName(datafiles::FolderIni::State s) {
    switch (s) {
    case datafiles::FolderIni::Missing:
        return QStringLiteral("missing");
    case datafiles::FolderIni::Unreadable:
        return QStringLiteral("unreadable");
    case datafiles::FolderIni::Malformed:
        return QStringLiteral("malformed");
    case datafiles::FolderIni::NoPassword:
        return QStringLiteral("no password");
    case datafiles::FolderIni::Ok:
        return QStringLiteral("ok");
    }
    return {};
}

// Passwords a user may give dbpasswd, each with a character the settings
// syntax could take for something else.
const QStringList kPasswords{
    QStringLiteral("qv5871mkp"),     QStringLiteral("ab,cd"),      QStringLiteral("ab;cd"),
    QStringLiteral("ab#cd"),         QStringLiteral("#start"),     QStringLiteral(";start"),
    QStringLiteral("@Invalid()"),    QStringLiteral("@@two"),      QStringLiteral("\\x41bc"),
    QStringLiteral("back\\slash\\"), QStringLiteral("say \"hi\""), QStringLiteral("\"quoted\""),
    QStringLiteral(" blanks "),      QStringLiteral("a=b=c"),      QStringLiteral("T\u00e4pti-\u0915\u20ac"),
    QStringLiteral("[Database]"),    QStringLiteral("nbsp\u00a0"), QStringLiteral("\u2003em"),
    QStringLiteral("ideo\u3000"),    QStringLiteral("nel\u0085")};

} // namespace

// Each test puts a brevix.ini, or something else under that name, into a fresh temporary folder
// and looks at it through the datafiles functions. A slot ending in _data supplies rows, and the
// slot of the same name then runs once for each of them.
class TestFolderIni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handWrittenLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("password"); // or, when malformed, part of the reason
        auto row = [](const char* name, const QByteArray& text, const char* state, const QString& pw) {
            QTest::newRow(name) << text << QString::fromLatin1(state) << pw;
        };
        row("plain", "[Database]\nPassword=qv5871mkp\n", "ok", QStringLiteral("qv5871mkp"));
        row("comma", "[Database]\nPassword=ab,cd\n", "ok", QStringLiteral("ab,cd"));
        row("two commas", "[Database]\nPassword=a,b,c\n", "ok", QStringLiteral("a,b,c"));
        row("semicolon", "[Database]\nPassword=ab;cd\n", "ok", QStringLiteral("ab;cd"));
        // A # or ; within a value starts no comment here, even after a blank, so the whole "ab
        // #cd" is the password.
        row("hash", "[Database]\nPassword=ab #cd\n", "ok", QStringLiteral("ab #cd"));
        row("hash first", "[Database]\nPassword=#cd\n", "ok", QStringLiteral("#cd"));
        row("at Invalid", "[Database]\nPassword=@Invalid()\n", "ok", QStringLiteral("@Invalid()"));
        row("at variant", "[Database]\nPassword=@Variant(abc)\n", "ok", QStringLiteral("@Variant(abc)"));
        // The file holds the six characters \x41bc. A reader that knew hex escapes would make one
        // character of them; the password has to stay six characters long.
        row("hex escape", "[Database]\nPassword=\\x41bc\n", "ok", QStringLiteral("\\x41bc"));
        // A single backslash and a doubled one both read as one, so "a\b" and "a\\b" in the file
        // give the same three characters.
        row("lone backslash", "[Database]\nPassword=a\\b\n", "ok", QStringLiteral("a\\b"));
        row("doubled backslash", "[Database]\nPassword=a\\\\b\n", "ok", QStringLiteral("a\\b"));
        row("quote inside", "[Database]\nPassword=say \"hi\"\n", "ok", QStringLiteral("say \"hi\""));
        // Blanks and tabs around the key and at both ends of an unquoted value are dropped. To
        // keep such blanks the value has to stand in double quotes, as in the "quoted blanks" row.
        row("blanks around", "[Database]\nPassword =   qv5871mkp  \t\n", "ok", QStringLiteral("qv5871mkp"));
        row("blank inside", "[Database]\nPassword=two words\n", "ok", QStringLiteral("two words"));
        row("equals inside", "[Database]\nPassword=a=b\n", "ok", QStringLiteral("a=b"));
        row("quoted blanks", "[Database]\nPassword=\" two ends \"\n", "ok", QStringLiteral(" two ends "));
        // Inside quotes a backslash escapes a quote or another backslash: the file's "a\"b\\c"
        // gives a"b\c. Before any other character it stays, so \t in the next but one row is two
        // characters and no tab.
        row("quoted escapes", "[Database]\nPassword=\"a\\\"b\\\\c\"\n", "ok", QStringLiteral("a\"b\\c"));
        row("quoted comma", "[Database]\nPassword=\"ab,cd\"\n", "ok", QStringLiteral("ab,cd"));
        row("quoted other backslash", "[Database]\nPassword=\"a\\tb\"\n", "ok", QStringLiteral("a\\tb"));
        row("letters beyond ASCII", "[Database]\nPassword=T\xC3\xA4pti\n", "ok",
            QStringLiteral("T\u00e4pti"));
        row("CRLF and BOM", "\xEF\xBB\xBF[Database]\r\nPassword=qv5871mkp\r\n", "ok",
            QStringLiteral("qv5871mkp"));
        row("any letter case", "[database]\npassword=qv5871mkp\n", "ok", QStringLiteral("qv5871mkp"));
        // Only the line inside [Database] counts. The section ends at the next header, so the
        // password lines under [Other] and [Later] are passed over.
        row("comments and other sections",
            "; made by hand\n[Other]\nPassword=not-this\n\n# the files' key\n[Database]\nUser=x\n"
            "Password=qv5871mkp\n[Later]\nPassword=nor-this\n",
            "ok", QStringLiteral("qv5871mkp"));
        row("no password line", "[Database]\nUser=x\n", "no password", QString());
        row("empty value", "[Database]\nPassword=\n", "no password", QString());
        row("empty quotes", "[Database]\nPassword=\"\"\n", "no password", QString());
        row("no Database section", "Password=qv5871mkp\n", "no password", QString());
        row("unclosed quote", "[Database]\nPassword=\"abc\n", "malformed", QStringLiteral("is not closed"));
        row("text after quote", "[Database]\nPassword=\"abc\" ; old\n", "malformed",
            QStringLiteral("text after the double quote"));
        // 60 KiB of text after the quote is still short enough to be read, unlike the 100 KiB file
        // in oddFileKinds. The reason may quote only the start of it, which the length check in
        // handWrittenLines enforces.
        row("long text after quote", "[Database]\nPassword=\"abc\"" + QByteArray(60 * 1024, 'x') + "\n",
            "malformed", QStringLiteral("text after the double quote that closes the password (\"xxxxxxxx"));
        row("section left open", "; note\n[Database\nPassword=qv5871mkp\n", "malformed",
            QStringLiteral("the section line \"[Database\" has no closing ]"));
        row("text after a section", "\n[Database] Password=qv5871mkp\n", "malformed",
            QStringLiteral("text after the ] of the section line"));
        row("comment after a section", "[Database] ; the files' key\nPassword=qv5871mkp\n", "ok",
            QStringLiteral("qv5871mkp"));
        // When the key comes twice in the section, the later line wins.
        row("two password lines", "[Database]\nPassword=old-one\nPassword=qv5871mkp\n", "ok",
            QStringLiteral("qv5871mkp"));
        row("CR line ends", "[Database]\rPassword=qv5871mkp\r", "ok", QStringLiteral("qv5871mkp"));
        // The encoder writes a byte order mark first, from which the reader can tell UTF-16 and
        // its byte order.
        for (const auto e : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
            QStringEncoder enc(e, QStringEncoder::Flag::WriteBom);
            row(e == QStringEncoder::Utf16LE ? "UTF-16 LE" : "UTF-16 BE",
                enc.encode(QStringLiteral("[Database]\r\nPassword=T\u00e4pti\r\n")), "ok",
                QStringLiteral("T\u00e4pti"));
        }
        // Blanks beyond ASCII are part of an unquoted password, as the earlier writer left them.
        row("no-break space at the end", "[Database]\nPassword=qv5871mkp\xC2\xA0\n", "ok",
            QStringLiteral("qv5871mkp\u00a0"));
        row("em space first", "[Database]\nPassword=\xE2\x80\x83qv5871mkp\n", "ok",
            QStringLiteral("\u2003qv5871mkp"));
        row("ideographic space at the end", "[Database]\nPassword=qv5871mkp\xE3\x80\x80\n", "ok",
            QStringLiteral("qv5871mkp\u3000"));
        row("next-line character at the end", "[Database]\nPassword=qv5871mkp\xC2\x85\n", "ok",
            QStringLiteral("qv5871mkp\u0085"));
    }
    void handWrittenLines() {
        QFETCH(QByteArray, text);
        QFETCH(QString, state);
        QFETCH(QString, password);
        QTemporaryDir dir;
        writeText(dir.filePath(QStringLiteral("brevix.ini")), text);
        const datafiles::FolderIni ini = datafiles::readFolderIni(dir.path());
        QCOMPARE(stateName(ini.state), state);
        if (state == QLatin1String("malformed")) {
            const QString said = datafiles::iniProblemText(ini);
            QVERIFY2(said.contains(password), qPrintable(said));
            // The line number in the message counts from 1 and points at the line that could not
            // be read.
            QVERIFY2(said.contains(QStringLiteral("(line 2)")), qPrintable(said));
            QVERIFY2(said.size() < 400, qPrintable(said.left(400)));
        } else {
            // A "no password" row expects a null QString, which compares equal to an empty one, so
            // either passes.
            QCOMPARE(ini.password, password);
        }
    }

    // What the tools write reads back as it was given, and so do the files
    // the earlier writer (a general settings writer) made.
    void writtenPasswordsReadBack_data() {
        QTest::addColumn<QString>("password");
        for (const QString& p : kPasswords)
            QTest::newRow(qPrintable(p)) << p;
    }
    void writtenPasswordsReadBack() {
        QFETCH(QString, password);
        QTemporaryDir dir;
        datafiles::writeIni(dir.path(), password);
        QCOMPARE(datafiles::readFolderIni(dir.path()).password, password);
        QCOMPARE(datafiles::folderPassword(dir.path()), password);

        QTemporaryDir earlier;
        {
            // The inner scope matters: QSettings writes its file at the latest when it is
            // destroyed, and the file is read right after. QSettings puts a second @ before a text
            // that starts with one, so the reader has to undo that while leaving a handwritten
            // @Invalid() alone.
            QSettings s(earlier.filePath(QStringLiteral("brevix.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("Database/Password"), password);
        }
        QCOMPARE(datafiles::readFolderIni(earlier.path()).password, password);
    }

    void controlCharactersAreRefused() {
        QTemporaryDir dir;
        for (const QString& p : {QStringLiteral("a\tb"), QStringLiteral("a\nb"), QStringLiteral("a\x1b")})
            QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::writeIni(dir.path(), p));
        // The refusal has to come before the file is created; otherwise a refused password would
        // leave a brevix.ini behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("brevix.ini"))));
    }

    // A brevix.ini that is no plain file is said to be what it is, and never opened.
    void oddFileKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "fifo" << QStringLiteral("it is a named pipe (FIFO), not a file");
        QTest::newRow("dangling link") << "dangling" << QStringLiteral("which does not exist");
        QTest::newRow("link to a device")
            << "device" << QStringLiteral("it is a link to /dev/zero, a device");
        QTest::newRow("folder") << "folder" << QStringLiteral("it is a folder, not a file");
        QTest::newRow("too long") << "long" << QStringLiteral("too long for a settings file");
    }
    void oddFileKinds() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("brevix.ini"));
        // Opening a pipe for reading waits until someone writes to it, so a reader that opened it
        // before checking its kind would hang the test.
        if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.ini")), ini));
        // Reading /dev/zero never reaches an end, so the kind has to be judged by what the link
        // leads to.
        if (kind == QLatin1String("device")) QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        if (kind == QLatin1String("folder")) QVERIFY(QDir().mkdir(ini));
        // The first 30 bytes are a good file; only the 102400 semicolons after them make it too
        // long. A reader that stopped at the password would wrongly accept it.
        if (kind == QLatin1String("long"))
            writeText(ini, "[Database]\nPassword=qv5871mkp\n" + QByteArray(100 * 1024, ';'));
        const datafiles::FolderIni got = datafiles::readFolderIni(dir.path());
        QCOMPARE(stateName(got.state), QStringLiteral("unreadable"));
        const QString said = datafiles::iniProblemText(got);
        QVERIFY2(said.contains(reason), qPrintable(said));
        // "Unknown error" is what Qt gives as error text when no error was recorded, so it would
        // show that the reason was taken from a file never opened.
        QVERIFY2(!said.contains(QStringLiteral("Unknown error")), qPrintable(said));
        // folderPassword has no state to return, so it throws where readFolderIni reports; an
        // empty password would look like a setting.
        QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::folderPassword(dir.path()));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFolderIni)
#include "tst_folderini.moc"
