// What a clerk reads of an error of the company's files: real failures of
// real files said in plain words (the cause, what did not happen, the file
// when one is to blame), never the database's own message or a number; and
// a scan of the program's sources for messages built from a database
// error's own text, number or what().

#include "DbSwitches.h"
#include "Planted.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/FileHold.h"
#include "platform/db/Values.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using db::Connection;
using db::DbError;
using db::Key;
using db::Undone;

namespace {

const Key& key() {
    static const Key k = Key::fromPassword(QStringLiteral("pw"));
    return k;
}

// Words of the database's own messages and of the program's statements that
// a clerk must never read.
const char* const kDatabaseWords[] = {
    "database is locked",
    "sqlite",
    "readonly database",
    "malformed",
    "no such",
    "disk I/O",
    "SELECT",
    "constraint failed",
    "unable to open",
    "or disk is full",
    "locked by another user",
};

// Another connection holding the file alone, as another clerk's write does.
struct Held {
    Connection cn;
    explicit Held(const QString& path) {
        cn.open(path, key());
        cn.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~Held() {
        if (cn.inTransaction()) cn.rollback();
    }
};

// One offence of the scan: a line of `name` where a message takes a database
// error's own words.
struct Offence {
    QString where;
    QString line;
};

// Lines of a source that build a message from an error's own text or
// number: its description(), what() (outside a log line), its number() put
// into text, or LibFun01::errorInfo without the clerk's words shown before
// (a ShowIfDataError or ClerkText in the same few lines).
QList<Offence> scanSource(const QString& name, const QString& text) {
    static const QRegularExpression description(QStringLiteral("\\bdescription\\(\\)"));
    static const QRegularExpression what(QStringLiteral("(\\.|->)\\s*what\\(\\)"));
    static const QRegularExpression log(QStringLiteral("\\bq(Warning|Critical|Debug|Info|Fatal)\\s*\\("));
    static const QRegularExpression numberInText(
        QStringLiteral("(arg|QString::number|<<)\\s*\\(?\\s*\\w+(\\.|->)number\\(\\)"));
    static const QRegularExpression errorInfo(QStringLiteral("\\berrorInfo\\s*\\("));
    static const QRegularExpression definition(
        QStringLiteral("^\\s*(ErrorInfo|const ErrorInfo)\\s+errorInfo\\("));
    static const QRegularExpression guard(QStringLiteral("ShowIfDataError\\s*\\(|ClerkText\\s*\\("));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<Offence> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const QString code = l.section(QStringLiteral("//"), 0, 0);
        const QString where = QStringLiteral("%1:%2").arg(name).arg(i + 1);
        bool bad = code.contains(description) || code.contains(numberInText) ||
                   (code.contains(what) && !code.contains(log));
        if (code.contains(errorInfo) && !code.contains(definition)) {
            bool guarded = false;
            for (qsizetype j = std::max<qsizetype>(0, i - 4); j < std::min(lines.size(), i + 4); ++j)
                guarded = guarded || lines[j].contains(guard);
            bad = bad || !guarded;
        }
        if (bad) out.append({where, l.trimmed()});
    }
    return out;
}

// Lines that may read a database error's own words, and why: a folder, or
// a line of a file (by its text).
struct Allowed {
    const char* path;
    const char* line; // null: the whole folder
};
const Allowed kAllowed[] = {
    // The errors are made and worded in the data layer, ClerkText among them.
    {"src/platform/db/", nullptr},
    // A query of a report definition that names a table or column its file
    // lacks: the definition's author needs those names (ReadFaultText).
    {"src/platform/report/MessageText.cpp", "return DataErrorText(e.description(), tables);"},
    {"src/platform/report/MessageText.cpp", "return e.description();"},
    // errorInfo itself: the classic run-time numbers of the boxes of errors
    // that are no database errors.
    {"src/core/LibFun01Data.cpp", "return {d->number(), d->description(), d->source()};"},
    {"src/core/LibFun01Data.cpp", "const QString what = QString::fromUtf8(e.what());"},
    // A customisation table missing from a company's files made before this
    // release: read to say which files to make, never shown.
    {"src/core/QAUtil01Forms.cpp",
     "if (d && d->description().startsWith(QLatin1String(\"no such table\"))) {"},
    // Each control's step touches widgets only, never a file.
    {"src/core/LibFun01Forms.cpp", "if (allOk && failure) *failure = errorInfo(e);"},
    // dbshell: a mistake in the SQL its user typed, in SQLite's own words (damage has the program's).
    {"tools/mkdata/dbshell.cpp", "return e.description();"},
};

bool allowed(const QString& relative, const Offence& o) {
    for (const Allowed& a : kAllowed) {
        const QString p = QString::fromLatin1(a.path);
        if (!a.line ? relative.startsWith(p) : relative == p && o.line == QLatin1String(a.line)) return true;
    }
    return false;
}

} // namespace

class TestErrorWords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString made(const char* name) {
        const QString p = m_dir.filePath(QString::fromLatin1(name));
        QFile::remove(p);
        Connection cn;
        cn.create(p, key());
        cn.executeScript(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT);"
                                        "INSERT INTO T VALUES (1, 'one');"));
        db::Transaction t(cn);
        for (int i = 2; i < 400; ++i)
            cn.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {i, QString(200, QLatin1Char('x'))});
        t.commit();
        return p;
    }

    // made(name) with 8 KB from its middle spoilt: pages of T that fail their check.
    QString madeDamaged(const char* name) {
        const QString p = made(name);
        QFile f(p);
        if (!f.open(QIODevice::ReadWrite) || !f.seek(f.size() / 2) ||
            f.write(QByteArray(8192, '\x5a')) != 8192)
            return {};
        return p;
    }

    // The error the named failure raises on a real file (or, for a full
    // disk, SQLite's own error as the data layer raises it).
    std::exception_ptr failure(const QString& kind, QString* file) {
        try {
            if (kind == QLatin1String("busy")) {
                *file = made("busy.db");
                Held held(*file);
                Connection cn;
                cn.open(*file, key());
                cn.query(QStringLiteral("SELECT count(*) FROM T"));
            } else if (kind == QLatin1String("busy open")) {
                *file = made("busyopen.db");
                Held held(*file);
                Connection cn;
                cn.open(*file, key());
            } else if (kind == QLatin1String("read-only")) {
                *file = made("ro.db");
                Connection cn;
                cn.openReadOnly(*file, key());
                cn.execute(QStringLiteral("INSERT INTO T VALUES (1000, 'x')"));
            } else if (kind.startsWith(QLatin1String("damaged"))) {
                *file = madeDamaged("damaged.db");
                if (file->isEmpty()) return {};
                Connection cn;
                cn.open(*file, key());
                const auto readAll = [&cn] { cn.query(QStringLiteral("SELECT sum(length(Name)) FROM T")); };
                if (kind == QLatin1String("damaged")) readAll();
                // A save that meets the damaged page; a read in it after that.
                db::Transaction t(cn);
                cn.execute(QStringLiteral("INSERT INTO T VALUES (1000, 'new')"));
                if (kind == QLatin1String("damaged in a save")) readAll();
                try {
                    readAll();
                } catch (const DbError&) {
                }
                cn.query(QStringLiteral("SELECT Name FROM T WHERE Id = 1"));
            } else if (kind == QLatin1String("first page damaged after the open")) {
                // The file's first page spoilt under an open connection: the
                // next statement reads it again and cannot decrypt it.
                *file = made("firstpage.db");
                Connection cn;
                cn.open(*file, key());
                cn.query(QStringLiteral("SELECT Name FROM T WHERE Id = 1"));
                QFile f(*file);
                if (!f.open(QIODevice::ReadWrite) || !f.seek(16)) return {};
                f.write(QByteArray(1000, '\x5a'));
                f.close();
                cn.query(QStringLiteral("SELECT Name FROM T WHERE Id = 2"));
            } else if (kind == QLatin1String("copied damage")) {
                // An error kept by value, as a caller that keeps it for later does.
                *file = madeDamaged("damagedcopied.db");
                if (file->isEmpty()) return {};
                Connection cn;
                cn.open(*file, key());
                std::optional<DbError> kept;
                try {
                    cn.query(QStringLiteral("SELECT sum(length(Name)) FROM T"));
                } catch (const DbError& e) {
                    kept = e;
                }
                if (kept) throw DbError(*kept);
            } else if (kind == QLatin1String("schema page damaged")) {
                // The schema's own pages: a table whose text runs over several.
                *file = m_dir.filePath(QStringLiteral("damagedschema.db"));
                QFile::remove(*file);
                qint64 pageSize = 0;
                {
                    Connection cn;
                    cn.create(*file, key());
                    QStringList columns;
                    for (int i = 0; i < 300; ++i)
                        columns << QStringLiteral("ColumnWithALongName%1 TEXT").arg(i);
                    cn.execute(
                        QStringLiteral("CREATE TABLE Wide (%1)").arg(columns.join(QStringLiteral(", "))));
                    pageSize = cn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
                }
                QFile f(*file);
                // Page 3: the first page the schema's row runs on to (page 2 is the table's).
                if (!f.open(QIODevice::ReadWrite) || !f.seek(2 * pageSize + pageSize / 2)) return {};
                f.write(QByteArray(int(pageSize / 4), '\x5a'));
                f.close();
                Connection cn;
                cn.open(*file, key());
            } else if (kind == QLatin1String("schema row unnamed")) {
                // A row of the schema that SQLite can name no object of.
                *file = made("unnamed.db");
                if (!testsupport::changeAsAnotherProgram(
                        *file, key(),
                        {QStringLiteral(
                            "UPDATE sqlite_master SET name = NULL, sql = 'CREATE TABLE T (' WHERE "
                            "name = 'T'")}))
                    return {};
                Connection cn;
                cn.open(*file, key());
            } else if (kind == QLatin1String("own damage words")) {
                *file = m_dir.filePath(QStringLiteral("M1.sdb"));
                throw DbError(
                    db::kDamagedFile,
                    QStringLiteral("The file M1.sdb is damaged or is not the masters file: it has no "
                                   "table PrdMst."),
                    *file);
            } else if (kind == QLatin1String("foreign")) {
                *file = m_dir.filePath(QStringLiteral("foreign.db"));
                QFile f(*file);
                if (!f.open(QIODevice::WriteOnly)) return {};
                f.write(QByteArray(4096, '\x17'));
                f.close();
                Connection cn;
                cn.open(*file, key());
            } else if (kind == QLatin1String("missing")) {
                *file = m_dir.filePath(QStringLiteral("missing.db"));
                Connection cn;
                cn.open(*file, key());
            } else if (kind == QLatin1String("fault")) {
                *file = made("fault.db");
                Connection cn;
                cn.open(*file, key());
                cn.query(QStringLiteral("SELECT NoSuchColumn FROM T"));
            } else if (kind == QLatin1String("duplicate")) {
                *file = made("dup.db");
                Connection cn;
                cn.open(*file, key());
                cn.execute(QStringLiteral("INSERT INTO T VALUES (1, 'again')"));
            } else if (kind == QLatin1String("disk full")) {
                throw DbError(13, QStringLiteral("database or disk is full"),
                              QStringLiteral("INSERT INTO T"));
            } else if (kind == QLatin1String("refused use")) {
                *file = made("refused.db");
                Connection cn;
                cn.open(*file, key());
                cn.query(QStringLiteral("SELECT julianday('now') FROM T"));
            } else if (kind == QLatin1String("endless read")) {
                *file = made("endless.db");
                Connection cn;
                cn.open(*file, key());
                cn.limitSteps(5000);
                cn.query(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                        "SELECT count(*) FROM c"));
            } else if (kind == QLatin1String("open elsewhere")) {
                // Another program's connection holds the file shared while it has it open.
                *file = made("openelsewhere.db");
                const int other = ::open(QFile::encodeName(*file).constData(), O_RDONLY | O_CLOEXEC);
                const auto closeOther = qScopeGuard([other] { ::close(other); });
                if (other < 0 || ::flock(other, LOCK_SH) != 0) return {};
                db::FileHold alone(*file);
            } else if (kind == QLatin1String("new password")) {
                // Another program's password change holds the file alone.
                *file = made("newpassword.db");
                const int other = ::open(QFile::encodeName(*file).constData(), O_RDONLY | O_CLOEXEC);
                const auto closeOther = qScopeGuard([other] { ::close(other); });
                if (other < 0 || ::flock(other, LOCK_EX) != 0) return {};
                Connection cn;
                cn.open(*file, key());
            } else if (kind == QLatin1String("own words")) {
                throw DbError(0, QStringLiteral("User Name already exist"), QStringLiteral("SaveUser"));
            }
        } catch (const DbError&) {
            return std::current_exception();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        testsupport::dbSwitches().setBusyTimeoutMs(300);
    }

    // Each failure in the clerk's words: the cause, what did not happen and
    // what to do; the file named where one is to blame; never the database's.
    void eachFailureInClerksWords_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("undone");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("ends");
        QTest::addColumn<bool>("namesFile");
        const int read = int(Undone::Read), save = int(Undone::Save), report = int(Undone::Report);
        QTest::newRow("busy read")
            << "busy" << read << "The company's files stayed busy for 0."
            << " seconds while other users were working on them, so nothing could be "
               "read.\nThe window keeps what you typed: try again and it will go through."
            << false;
        QTest::newRow("busy open, report")
            << "busy open" << report << "The company's files stayed busy for 0."
            << ", so the report was not made.\nRun it again and it will go through." << false;
        QTest::newRow("busy save")
            << "busy" << save << "The company's files stayed busy for 0."
            << " seconds while other users were saving, so nothing was saved.\nThe window "
               "keeps what you typed: save again and it will go through."
            << false;
        QTest::newRow("read-only save") << "read-only" << save << "The program folder cannot be written."
                                        << "let the program write to its folder and files." << false;
        QTest::newRow("read-only report") << "read-only" << report << "The program's files cannot be written"
                                          << "write to its folder and files." << false;
        // A damaged page: what could not be done, never that nothing more can
        // be saved (reads of sound pages and saves go on), the file named; in
        // a save that met it, that nothing was saved, and of every later read
        // in it the damage again.
        const QString unread =
            QStringLiteral(" is damaged: a part of it could not be read; restore it from a backup.");
        const QString unsaved = QStringLiteral(
            " is damaged: a part of it could not be read, so nothing was saved; restore it from a "
            "backup.");
        QTest::newRow("damaged, read") << "damaged" << read << "The database file " << unread << true;
        QTest::newRow("damaged, step of an import")
            << "damaged" << int(Undone::Step) << "The database file " << unread << true;
        QTest::newRow("damaged, save") << "damaged" << save << "The database file " << unsaved << true;
        QTest::newRow("damaged, delete") << "damaged" << int(Undone::Delete) << "The database file "
                                         << " is damaged: a part of it could not be read, so nothing was "
                                            "deleted; restore it from a backup."
                                         << true;
        QTest::newRow("damaged page met in a save")
            << "damaged in a save" << save << "The database file " << unsaved << true;
        QTest::newRow("a read in a save after a damaged page")
            << "damaged, then a read" << read << "The database file " << unread << true;
        QTest::newRow("first page damaged after the open, read")
            << "first page damaged after the open" << read << "The database file " << unread << true;
        // A damaged page of the schema itself: damage, with what to do.
        QTest::newRow("damaged schema page, open")
            << "schema page damaged" << int(Undone::Open) << "The database file " << unread << true;
        QTest::newRow("a schema row naming no object, open")
            << "schema row unnamed" << int(Undone::Open) << "The database file " << unread << true;
        // The data layer's damage is known by its kind, also in a copy of it.
        QTest::newRow("damaged, kept by value, save")
            << "copied damage" << save << "The database file " << unsaved << true;
        // A damaged file said in the words of whoever found it keeps them.
        QTest::newRow("a damaged file's own words")
            << "own damage words" << int(Undone::Open)
            << "The file M1.sdb is damaged or is not the masters file: it has no table PrdMst."
            << "PrdMst." << false;
        // The data layer's own words for a file it cannot use, naming it.
        QTest::newRow("not of this program")
            << "foreign" << int(Undone::Open) << "The file "
            << "is not a database of this program or its key is wrong." << true;
        QTest::newRow("missing") << "missing" << int(Undone::Open) << "The database file "
                                 << "does not exist." << true;
        QTest::newRow("disk full, save") << "disk full" << save << "The disk is full."
                                         << "save again; nothing was written." << false;
        QTest::newRow("disk full, report")
            << "disk full" << report << "The disk is full, so the report was not made."
            << "Make room on it and try again." << false;
        QTest::newRow("number used") << "duplicate" << save << "This number is already used."
                                     << "Nothing was written." << false;
        QTest::newRow("fault of the program")
            << "fault" << read
            << "The program met a fault while working on the company's files, so nothing could "
               "be read."
            << "tell whoever looks after the program." << false;
        // Refusals of a file made elsewhere, in the data layer's words naming it.
        QTest::newRow("function never used") << "refused use" << read << "A statement on "
                                             << "which this program never uses; it was refused." << true;
        QTest::newRow("endless read") << "endless read" << int(Undone::Step) << "Reading "
                                      << "to keep its reader going for ever." << true;
        QTest::newRow("the program's own words") << "own words" << save << "User Name already exist"
                                                 << "User Name already exist" << false;
        // A file a password change needs alone, open in a program; a file such a change holds.
        QTest::newRow("open in a program, change")
            << "open elsewhere" << int(Undone::Change) << "The file "
            << " is open in the program (or one of its tools) on this computer or another, so nothing was "
               "changed.\nDo it again once the program is closed everywhere."
            << true;
        QTest::newRow("held for a new password, open")
            << "new password" << int(Undone::Open) << "The file "
            << " is being given a new database password, so it was not opened.\nOpen it again once that has "
               "ended."
            << true;
        QTest::newRow("held for a new password, read")
            << "new password" << read << "The file "
            << ", so nothing could be read.\nThe window keeps what you typed: try again once that has ended."
            << true;
    }
    void eachFailureInClerksWords() {
        QFETCH(QString, kind);
        QFETCH(int, undone);
        QFETCH(QString, starts);
        QFETCH(QString, ends);
        QFETCH(bool, namesFile);
        QString file;
        const std::exception_ptr failed = failure(kind, &file);
        QVERIFY2(failed, "the failure did not come");
        QString said;
        bool fault = false, waitedFor = false;
        try {
            std::rethrow_exception(failed);
        } catch (const DbError& e) {
            said = db::ClerkText(e, Undone(undone));
            fault = db::IsProgramFault(e);
            waitedFor = db::IsBusy(e);
        }
        QVERIFY2(said.startsWith(starts), qPrintable(said));
        QVERIFY2(said.endsWith(ends), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("can be saved"), Qt::CaseInsensitive), qPrintable(said));
        if (namesFile) QVERIFY2(said.contains(QDir::toNativeSeparators(file)), qPrintable(said));
        for (const char* raw : kDatabaseWords)
            QVERIFY2(!said.contains(QLatin1String(raw), Qt::CaseInsensitive), qPrintable(said));
        // No error number: the database's (5, 8, 11, 26 ...) or the program's.
        static const QRegularExpression number(QStringLiteral("(^|\\s)-?\\d+(\\s|$)"));
        QVERIFY2(!said.contains(number), qPrintable(said));
        QCOMPARE(db::IsBusyText(said), kind.startsWith(QLatin1String("busy")));
        // A file a password change holds is waited for as a busy one, said apart.
        QCOMPARE(waitedFor, kind.startsWith(QLatin1String("busy")) || kind == QLatin1String("new password"));
        QCOMPARE(fault, kind == QLatin1String("fault"));
    }

    // The one reading of an error's number (and SQLite's message where one
    // number covers several causes) that the words and the busy box share.
    void oneReadingOfEachError_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("busy");
        using K = db::ErrorKind;
        const auto row = [](const char* name, int number, const char* text, K kind, bool busy) {
            QTest::newRow(name) << number << QString::fromLatin1(text) << int(kind) << busy;
        };
        row("busy", 5, "database is locked", K::Busy, true);
        row("locked within the connection", 6, "database table is locked", K::Busy, true);
        row("busy, extended (recovery)", 5 | (1 << 8), "database is locked", K::Busy, true);
        row("locked, extended (shared cache)", 6 | (1 << 8), "database table is locked", K::Busy, true);
        row("held for a new password", db::kHeldForNewPassword, "held", K::Rekeying, true);
        row("open elsewhere", db::kOpenElsewhere, "open", K::InUse, false);
        row("damaged", db::kDamagedFile, "database disk image is malformed", K::Damaged, false);
        row("disk full", 13, "database or disk is full", K::DiskFull, false);
        row("full for another reason", 13, "insertion failed", K::Other, false);
        row("read-only", 8, "attempt to write a readonly database", K::ReadOnly, false);
        row("no journal beside the file", 14, "unable to open database file", K::ReadOnly, false);
        row("unique key used", 19, "UNIQUE constraint failed: T.A", K::Duplicate, false);
        row("another constraint", 19, "NOT NULL constraint failed: T.A", K::Other, false);
        row("no key left", db::kNoKeyLeft, "no key", K::NoKeyLeft, false);
        row("not of its kind", db::kBadValue, "type", K::BadValue, false);
        row("size limit", db::kSizeLimit, "too big", K::SizeLimit, false);
        row("not a database", 26, "file is not a database", K::NotOurs, false);
        row("missing", 14, "The database file /x/M1.sdb does not exist.", K::Missing, false);
        row("disk I/O", 10, "disk I/O error", K::DiskError, false);
        row("disk I/O, extended (short read)", 10 | (2 << 8), "disk I/O error", K::DiskError, false);
        row("the program's own words", 0, "User Name already exist", K::OwnWords, false);
        row("no such table", 1, "no such table: T", K::Other, false);
    }
    void oneReadingOfEachError() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, busy);
        const DbError e(number, text);
        QCOMPARE(int(db::kindOf(e)), kind);
        QCOMPARE(db::IsBusy(e), busy);
    }

    // An exception that is no database error carries the program's own words.
    void otherErrorsKeepTheirWords() {
        QCOMPARE(db::ClerkText(std::runtime_error("The folder holds no company 7."), Undone::Read),
                 QStringLiteral("The folder holds no company 7."));
        QVERIFY(!db::IsProgramFault(std::runtime_error("x")));
    }

    // The scan finds a message built from an error's own words, in each of
    // the shapes the program's boxes have used, and passes the clerk's words.
    void scanFindsDatabaseWords_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("offends");
        QTest::newRow("number and text")
            << R"(ui::MsgBox(QStringLiteral("%1 %2").arg(e.number()).arg(e.description()));)" << true;
        QTest::newRow("text after a heading")
            << R"(ui::MsgBox(QStringLiteral("Cannot read.\n\n%1").arg(e.description()));)" << true;
        QTest::newRow("what() of any error") << R"(r.message = QString::fromUtf8(e.what());)" << true;
        QTest::newRow("what() through a pointer")
            << R"(failure = QString::fromLocal8Bit(ex->what());)" << true;
        QTest::newRow("number alone")
            << R"(ui::MsgBox(QString::number(d->number()), ui::mb::Critical);)" << true;
        QTest::newRow("a tool's line") << R"(err << "tool: " << e.description() << "\n";)" << true;
        QTest::newRow("support box fields") << "const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);\n"
                                               "ui::MsgBox(i.description);"
                                            << true;
        QTest::newRow("clerk's words") << R"(ui::MsgBox(db::ClerkText(e, db::Undone::Read));)" << false;
        QTest::newRow("guarded support box") << "if (LibFun01::ShowIfDataError(e)) return;\n"
                                                "const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);"
                                             << false;
        QTest::newRow("a log line") << R"(qWarning("check failed: %s", ex.what());)" << false;
        QTest::newRow("a kind read from the number")
            << R"(if (e.number() == kNotADatabase) return;)" << false;
        QTest::newRow("a comment") << R"(// shows e.description() no more)" << false;
    }
    void scanFindsDatabaseWords() {
        QFETCH(QString, source);
        QFETCH(bool, offends);
        QCOMPARE(!scanSource(QStringLiteral("planted.cpp"), source).isEmpty(), offends);
    }

    // No message of the program or its tools is built from a database
    // error's own words: every one goes through the clerk's words.
    void noMessageTakesDatabaseWords() {
        const QDir root(QStringLiteral(BREVIX_SOURCE_DIR));
        QStringList found;
        int files = 0;
        for (const char* top : {"src", "tools"}) {
            QDirIterator it(root.filePath(QString::fromLatin1(top)),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString relative = root.relativeFilePath(path);
                QFile f(path);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                ++files;
                for (const Offence& o : scanSource(relative, QString::fromUtf8(f.readAll())))
                    if (!allowed(relative, o)) found << o.where + QStringLiteral(": ") + o.line;
            }
        }
        QVERIFY2(files > 100, "the sources were not found");
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestErrorWords)
#include "tst_errorwords.moc"
