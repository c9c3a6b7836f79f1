/*
 * Tests the report engine piece by piece and as a whole: selection formulas turned into SQL,
 * formula settings, formats, definitions, and pages sent to PDF, printer and preview. Whole runs
 * build a Fixture of two keyed database files, load an Engine with settings, choose a destination,
 * call run() or setAction(1), and mostly read the result back with pdftotext. A slot ending in
 * _data fills the rows its namesake runs through. Expected totals are sums over the Fixture's
 * lines plus those a test adds, so a changed line there shifts figures far below. The print
 * handler is static, so cleanup() clears it after each test.
 */
#include "DbSwitches.h"
#include "platform/db/Db.h"
#include "platform/report/Data.h"
#include "platform/report/Definition.h"
#include "platform/report/Engine.h"
#include "platform/report/Format.h"
#include "platform/report/Formula.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using report::Engine;

namespace {

// Both Fixture files are created with the key made from this text. Most tests hand it to the
// engine with a line feed in front, while db::Key::fromPassword gets it bare, so the two spellings
// must lead to the same key.
const QString kPassword = QStringLiteral("rpt-test-pw");
// The apostrophe matters: tests put this name between single quotes in a formula setting without
// doubling it, so a setting parser that stopped at the first inner quote would break the
// letterhead checks.
const QString kCompany = QStringLiteral("Shree Ganesh's Engineering Works");

// A Cyrillic letter with its acute accent, and a face beyond the basic plane.
const QString kMarked = QStringLiteral("\u0436\u0301");
// One code point that takes two UTF-16 units, a surrogate pair. size() is therefore 2, and a cut
// counted in units can land between the halves, which is what splitsACharacter looks for.
const QString kFace = QString::fromUcs4(U"\U0001F600", 1);

// Whether a text holds half a surrogate pair, or the letter of kMarked without its mark.
bool splitsACharacter(const QString& text) {
    // Walks UTF-16 units, not characters, and judges each unit by its direct neighbours. Only the
    // base letter of kMarked is checked for its accent; other letters with marks pass through
    // unnoticed, so new test texts with marks need their own rule here.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Past the end the neighbour is a null QChar, which is neither a low surrogate nor the
        // accent. A text that ends on a high surrogate or on the bare letter therefore counts as
        // split.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c.isHighSurrogate() && !next.isLowSurrogate()) return true;
        // The other half of the pair: a low surrogate at the very start, or one without a high
        // surrogate before it, means the cut removed the first half.
        if (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return true;
        if (c == kMarked[0] && next != kMarked[1]) return true;
    }
    return false;
}

// REPORT_TEST_DIR is a string literal given by the build, joined to the slash at compile time, so
// the definitions are found whatever directory the test is started from.
QString defPath(const char* name) {
    return QStringLiteral(REPORT_TEST_DIR "/") + QLatin1String(name);
}

// The -layout switch keeps columns of one printed row on one text line, which lineWith depends on.
// A failure comes back as a text rather than an empty string, so it shows up in the message of the
// next failing check. Checks that something is absent hold on that text too, so pair them with one
// that expects a text to be present.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a machine without
    // pdftotext ends here as well as one where it runs beyond 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word of a PDF with its box, in points from the page's top-left corner.
struct PdfWord {
    // Tests compare these with element positions from a definition after adding the page margin:
    // an element at x 32 on a page with margins of 36 starts at 68.
    double x0, y0, x1, y1;
    QString text;
};

// Every word of a PDF in reading order; empty when pdftotext fails.
QList<PdfWord> pdfWords(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Built once and kept, since the same pattern serves each call. The coordinates must be plain
    // decimals without a sign, and the word is taken as it stands in the markup, with no entities
    // turned back into characters, so compare only words free of such characters.
    static const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

// pdffonts' table of the fonts a PDF uses.
QString pdfFonts(const QString& path) {
    // Same convention as pdfText: a failure is returned as text. Each font is one line of the
    // table, so lineWith can pick a font and the test can read its columns from that line.
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdffonts failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The line of the extracted text that holds every part, or an empty string.
QString lineWith(const QString& text, const QStringList& parts) {
    // Parts are plain substrings, in no particular order: "2" is also found inside "102", so a
    // short part proves something only beside a distinctive one. The first matching line wins, and
    // an empty list of parts matches the first line.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        bool all = true;
        for (const QString& p : parts)
            all = all && line.contains(p);
        if (all) return line;
    }
    return {};
}

// Year file: SP, SPDet, SPTerm. Masters file: ActMst, PrdMst.
struct Fixture {
    // Declared before the paths because they are made from it. The directory and its files go when
    // the Fixture does, so tests declare the Fixture before their Engine: locals are destroyed in
    // reverse order, and the engine then lets go of the files first.
    QTemporaryDir dir;
    QString year, master;

    // Creates both files and fills them through connections local to this constructor, so they are
    // closed before a test opens the files with its own. Within kRange lie documents 1, 2 and 3
    // with four lines: 750.00 for party 2 and 600.00 + 53.50 = 653.50 for party 1, together
    // 1,403.50.
    Fixture() {
        year = dir.filePath(QStringLiteral("Year2026.sdb"));
        master = dir.filePath(QStringLiteral("M1.sdb"));
        const db::Key key = db::Key::fromPassword(kPassword);
        db::Connection y;
        y.create(year, key);
        y.executeScript(QStringLiteral("CREATE TABLE SP (SPId INTEGER, NewId INTEGER, OldId INTEGER, DocId "
                                       "INTEGER, DocNo INTEGER, DocDate TEXT,"
                                       " ActId INTEGER, TermsDelevary TEXT);"
                                       "CREATE TABLE SPDet (SPDetId INTEGER, SPId INTEGER, PrdId INTEGER, "
                                       "Qty REAL, Rate REAL, Amt REAL);"
                                       "CREATE TABLE SPTerm (SPId INTEGER, TermNo INTEGER, TermText TEXT);"));
        db::Connection m;
        m.create(master, key);
        m.executeScript(QStringLiteral("CREATE TABLE ActMst (ActId INTEGER, NewId INTEGER, ActName TEXT);"
                                       "CREATE TABLE PrdMst (PrdId INTEGER, PrdName TEXT);"));
        m.execute(QStringLiteral("INSERT INTO ActMst VALUES (1, 1, ?), (2, 1, ?)"),
                  {QStringLiteral("D'Souza & Sons"), QStringLiteral("Ashok Traders")});
        m.execute(QStringLiteral("INSERT INTO PrdMst VALUES (1, ?), (2, ?)"),
                  {QStringLiteral("M.S. Plate 6mm"), QStringLiteral("Bolt M12")});
        // The company goes into NewId, while OldId is fixed at 1 and DocId at 170, the values
        // kRange asks for. The last argument lands in TermsDelevary, which some tests later
        // overwrite with a text of their own to print.
        auto doc = [&](int id, int company, int no, const char* date, int party, const char* passed) {
            y.execute(QStringLiteral("INSERT INTO SP VALUES (?, ?, 1, 170, ?, ?, ?, ?)"),
                      {id, company, no, QString::fromLatin1(date), party, QString::fromLatin1(passed)});
        };
        // The amount is computed here and stored, not left to the report, so Amt is the unrounded
        // product: 20 at 2.675 gives 53.5 although the rate itself prints as 2.68.
        auto line = [&](int lineId, int docId, int product, double qty, double rate) {
            y.execute(QStringLiteral("INSERT INTO SPDet VALUES (?, ?, ?, ?, ?, ?)"),
                      {lineId, docId, product, qty, rate, qty * rate});
        };
        // Document 1 belongs to party 2, so it comes first by date but its party prints second,
        // which lets registerToPdf tell grouping by party from plain date order. Its lines give 10
        // x 50 = 500 and 100 x 2.5 = 250.
        doc(1, 1, 101, "2026-04-05", 2, "1");
        line(1, 1, 1, 10, 50);
        line(2, 1, 2, 100, 2.5);
        doc(2, 1, 102, "2026-04-10", 1, "0");
        line(3, 2, 1, 4, 150);
        // The rate 2.675 has no exact binary form and lies slightly below the decimal, so the
        // printed 2.68 shows that rounding works on the decimal value.
        doc(3, 1, 103, "2026-05-02", 1, "1");
        line(4, 3, 2, 20, 2.675);
        doc(4, 1, 104, "2026-03-20", 2, "1"); // before the range
        line(5, 4, 1, 1, 999);
        doc(5, 2, 105, "2026-04-12", 1, "1"); // another company
        line(6, 5, 1, 1, 777);
        // Three terms hang on document 1 and one on document 2. The subreport test needs both:
        // term 2 is removed by a replaced selection, and the other document's term must stay away
        // through the link.
        y.execute(QStringLiteral("INSERT INTO SPTerm VALUES (1, 1, ?), (1, 2, ?), (1, 3, ?), (2, 1, ?)"),
                  {QStringLiteral("Payment within 30 days"), QStringLiteral("Delivery ex works"),
                   QStringLiteral("Prices firm till 31-05-2026"), QStringLiteral("Other quotation's term")});
    }

    // The settings a register window makes.
    void registerSettings(Engine& cr, const QString& selection) const {
        // 2 asks for a maximised preview; previewOpensMaximisedAndExports checks this and then
        // sets 0 for a normal window. It has no bearing on runs to a file or a printer.
        cr.setWindowState(2);
        cr.setSelectionFormula(selection);
        cr.setReportFileName(defPath("register.json"));
        // The password goes in with a line feed before it, and the run must still open both files.
        // Tests that build their own Engine in faultsLeaveNoFile pass it bare, so both forms have
        // to keep working.
        cr.setPassword(QStringLiteral("\n") + kPassword);
        // Each setting is a slot number with a text of the form Name= 'value'. Setting a slot
        // again replaces its text, which later tests use: slot 1 holds the company name and slot 3
        // the second address line.
        cr.setFormulas(1, QStringLiteral("CompName= '") + kCompany + QLatin1Char('\''));
        cr.setFormulas(2, QStringLiteral("CompAdd1= 'Plot 12, MIDC'"));
        cr.setFormulas(3, QStringLiteral("CompAdd2= 'Bhosari'"));
        cr.setFormulas(4, QStringLiteral("CompCity= 'Pune'"));
        cr.setFormulas(5, QStringLiteral("CompPin= '411026'"));
        cr.setFormulas(6, QStringLiteral("CompPhone1= '020-2712 3456'"));
        cr.setFormulas(7, QStringLiteral("RptTitle= 'Purchase Register - from 01-04-2026 to 31-05-2026'"));
        // The slot numbers follow the table order of register.json, one file per table even where
        // two tables share a file. Slots 0 and 1 serve SP and SPDet, slot 3 serves PrdMst: leaving
        // it out gives the missing file error that faultsLeaveNoFile expects.
        cr.setDataFiles(0, year);
        cr.setDataFiles(1, year);
        cr.setDataFiles(2, master);
        cr.setDataFiles(3, master);
        // A fixed moment instead of the clock, so that the page footer prints 01-06-2026 on
        // whatever day the test runs.
        cr.setPrintDateTime(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    }
};

// Uneven blanks and letter case (Sp, SP, docdate) are part of the test and should stay. The
// formula binds five values, two dates and three numbers; the join at its end binds none.
// longSelectionsRun counts on this: 40,000 values of its own and these five make 40005.
const QString kRange =
    QStringLiteral("{Sp.docdate} >= date( 2026,04,01) and {Sp.docdate} <= date( 2026,05, 31)  and "
                   "{SP.NewId} = 1 and {SP.OldId} = 1 and {SP.DocId} = 170 and {SP.SPId} = {SPDet.SPId}");

} // namespace

// Each private slot is a test of its own and shares no members with the others, so they can run
// singly and in any order. What outlives a slot is static: the print handler and the busy timeout,
// and both are put back.
class TestReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when one failed. The
    // handlers capture locals of their test by reference, so a handler left in place would write
    // into variables that no longer exist when a later test prints.
    void cleanup() { Engine::clearPrintHandler(); }

    // Each row gives a formula, the exact SQL it must become and the values bound to its question
    // marks, in order. The aliases t0 to t5 come from the table in selectionToSql below. The SQL
    // is compared letter for letter, brackets included, so a change in how the translator writes
    // brackets touches many rows.
    void selectionToSql_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("empty") << QString() << QString() << QVariantList{};
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString() << QVariantList{};
        QTest::newRow("date literal with blanks")
            << QStringLiteral("{SPOrd.DocDate} >= date( 2003,04,01)") << QStringLiteral("t0.\"DocDate\" >= ?")
            << QVariantList{QDate(2003, 4, 1)};
        QTest::newRow("date with blank after name")
            << QStringLiteral("{SPOrd.DocDate} <= Date (2026,04,01)") << QStringLiteral("t0.\"DocDate\" <= ?")
            << QVariantList{QDate(2026, 4, 1)};
        QTest::newRow("two-digit parts with blanks")
            << QStringLiteral("{SPOrd.DocDate} <= date( 2004, 10, 15) ")
            << QStringLiteral("t0.\"DocDate\" <= ?") << QVariantList{QDate(2004, 10, 15)};
        QTest::newRow("no blank before and")
            << QStringLiteral("{Sp.DocDate} >= date( 2003,04,01)and {Sp.DocDate} <= date( 2004,03, 31)")
            << QStringLiteral("(t1.\"DocDate\" >= ? AND t1.\"DocDate\" <= ?)")
            << QVariantList{QDate(2003, 4, 1), QDate(2004, 3, 31)};
        // With only three parts the result must be a QDate, as for date(). The next row adds hour,
        // minute and second and expects a QDateTime of 13:05 instead.
        QTest::newRow("DateTime at midnight is a date")
            << QStringLiteral("{TmpDStock.DocDate} >= DateTime(2026,4,1) and {TmpDStock.DocDate} <= "
                              "DateTime(2027,3,31) ")
            << QStringLiteral("(t3.\"DocDate\" >= ? AND t3.\"DocDate\" <= ?)")
            << QVariantList{QDate(2026, 4, 1), QDate(2027, 3, 31)};
        QTest::newRow("DateTime with a time")
            << QStringLiteral("{TmpDStock.DocDate} < DateTime(2026, 4, 1, 13, 5, 0)")
            << QStringLiteral("t3.\"DocDate\" < ?")
            << QVariantList{QDateTime(QDate(2026, 4, 1), QTime(13, 5))};
        // A chain of "and" is written with one pair of brackets per joined pair, and a comparison
        // of two columns binds nothing: only 1 and 2 end up among the values.
        QTest::newRow("keywords in any case, field = field")
            << QStringLiteral(
                   "{SPOrd.NewId} = 1 And {SPOrd.OldId} = 2 AND {SPOrd.SPOrdId} = {SPOrdDet.SPOrdId}")
            << QStringLiteral("((t0.\"NewId\" = ? AND t0.\"OldId\" = ?) AND t0.\"SPOrdId\" = t2.\"SPOrdId\")")
            << QVariantList{1, 2};
        QTest::newRow("or in parentheses")
            << QStringLiteral("({SP.DocId} = 161 or {SP.DocId} = 165) and {SP.NewId} = 1")
            << QStringLiteral("((t1.\"DocId\" = ? OR t1.\"DocId\" = ?) AND t1.\"NewId\" = ?)")
            << QVariantList{161, 165, 1};
        QTest::newRow("not") << QStringLiteral("not ({SP.DocId} = 5)")
                             << QStringLiteral("(NOT (t1.\"DocId\" = ?))") << QVariantList{5};
        // Without the inner brackets the meaning would hang on SQL's own precedence; the expected
        // text spells out A = 1 or (B = 2 and C = 3).
        QTest::newRow("and binds before or")
            << QStringLiteral("{SP.A} = 1 or {SP.B} = 2 and {SP.C} = 3")
            << QStringLiteral("(t1.\"A\" = ? OR (t1.\"B\" = ? AND t1.\"C\" = ?))") << QVariantList{1, 2, 3};
        // mid(5) drops the five characters of " And ", so the formula starts at Left. The coalesce
        // in the SQL matters for empty columns: NULL <> '1' is not true in SQL and would lose the
        // row, while '' <> '1' keeps it.
        QTest::newRow("Left of a field")
            << QStringLiteral(" And Left({Sp.TermsDelevary},1) <> '1'").mid(5)
            << QStringLiteral("substr(coalesce(t1.\"TermsDelevary\", ''), 1, ?) <> ?")
            << QVariantList{1, QStringLiteral("1")};
        QTest::newRow("in list") << QStringLiteral("{SP.DocId} in [161, 165]")
                                 << QStringLiteral("t1.\"DocId\" IN (?, ?)") << QVariantList{161, 165};
        // Inside single quotes two quotes in a row stand for one, so the value holds a single
        // apostrophe. Formula settings follow another rule and take apostrophes undoubled.
        QTest::newRow("doubled quote in single quotes")
            << QStringLiteral("{ActMst.ActName} = 'O''Brien'") << QStringLiteral("t4.\"ActName\" = ?")
            << QVariantList{QStringLiteral("O'Brien")};
        QTest::newRow("apostrophe in double quotes")
            << QStringLiteral("{ActMst.ActName} = \"D'Souza & Sons\"") << QStringLiteral("t4.\"ActName\" = ?")
            << QVariantList{QStringLiteral("D'Souza & Sons")};
        // The doubled quote does not end the text, so everything up to the last quote is one
        // value, and the SQL holds a single question mark whatever that value says.
        QTest::newRow("injection stays a value")
            << QStringLiteral("{ActMst.ActName} = 'x'' or 1=1 --'") << QStringLiteral("t4.\"ActName\" = ?")
            << QVariantList{QStringLiteral("x' or 1=1 --")};
        QTest::newRow("negative decimal")
            << QStringLiteral("{SP.Amt} >= -2.5") << QStringLiteral("t1.\"Amt\" >= ?") << QVariantList{-2.5};
        // Forty brackets plus the "not" and two functions stay well under the limit of 200. The
        // redundant outer brackets leave no trace in the SQL, and each function wraps its argument
        // in coalesce so that an empty column acts as an empty text.
        QTest::newRow("reasonable nesting")
            << QString(QString(40, QLatin1Char('(')) + QStringLiteral("not UCase(Trim({SP.Name})) = 'A'") +
                       QString(40, QLatin1Char(')')))
            << QStringLiteral("(NOT upper(coalesce(trim(coalesce(t1.\"Name\", '')), '')) = ?)")
            << QVariantList{QStringLiteral("A")};
        // Dates are kept as text in the form yyyy-MM-dd: the year is the four characters from
        // position 1 and the month the two from position 6. The cast makes them numbers, so that
        // '04' compares with 4.
        QTest::newRow("year and month")
            << QStringLiteral("Year({EX1.EXDocDate}) = 2026 and Month({EX1.EXDocDate}) >= 4")
            << QStringLiteral("(CAST(substr(t5.\"EXDocDate\", 1, 4) AS INTEGER) = ? AND "
                              "CAST(substr(t5.\"EXDocDate\", 6, 2) AS INTEGER) >= ?)")
            << QVariantList{2026, 4};
    }
    void selectionToSql() {
        QFETCH(QString, formula);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        // Keys are in lower case because the lookup below lowers the table name first, so Sp and
        // SP reach the same alias. For a name not listed, value() gives an empty string, which the
        // translator takes as an unknown table.
        const QHash<QString, QString> aliases{{QStringLiteral("spord"), QStringLiteral("t0")},
                                              {QStringLiteral("sp"), QStringLiteral("t1")},
                                              {QStringLiteral("sporddet"), QStringLiteral("t2")},
                                              {QStringLiteral("tmpdstock"), QStringLiteral("t3")},
                                              {QStringLiteral("actmst"), QStringLiteral("t4")},
                                              {QStringLiteral("ex1"), QStringLiteral("t5")}};
        report::SqlCondition cond;
        QString error;
        QVERIFY2(report::selectionToSql(
                     formula, [&](const QString& t) { return aliases.value(t.toLower()); }, &cond, &error),
                 qPrintable(error));
        QCOMPARE(cond.sql, sql);
        // Compared as a list, so the order of values counts as much as the values: it must match
        // the order of the question marks in the SQL.
        QCOMPARE(cond.params, params);
    }

    // The second column is only a piece of the expected message, chosen to tell one reason from
    // another. A reworded message needs a change here, but added context around the piece does
    // not.
    void selectionRefused_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("why");
        QTest::newRow("impossible date")
            << QStringLiteral("{SP.DocDate} >= date(2026,02,30)") << QStringLiteral("not a valid date");
        QTest::newRow("month 13") << QStringLiteral("{SP.DocDate} >= date( 2026,13,01)")
                                  << QStringLiteral("not a valid date");
        QTest::newRow("date not closed")
            << QStringLiteral("{SP.DocDate} >= date(2026,04") << QStringLiteral("\")\" expected");
        // date() takes exactly three parts, so after the third one the parser looks for the
        // closing bracket and trips over the comma.
        QTest::newRow("date with four parts")
            << QStringLiteral("{SP.DocDate} >= date(2026,4,1,5)") << QStringLiteral("\")\" expected");
        QTest::newRow("missing value")
            << QStringLiteral("{SP.DocId} = ") << QStringLiteral("a value expected");
        QTest::newRow("dangling and")
            << QStringLiteral("{SP.DocId} = 1 and") << QStringLiteral("a value expected");
        QTest::newRow("unknown table")
            << QStringLiteral("{Nope.X} = 1") << QStringLiteral("not one of the report's tables");
        // The first sign is read as the comparison and the second stands where a value should
        // begin, which is why the message asks for a value and not for an operator.
        QTest::newRow("double equals")
            << QStringLiteral("{SP.DocId} == 1") << QStringLiteral("a value expected");
        QTest::newRow("text not closed")
            << QStringLiteral("{SP.Name} = 'abc") << QStringLiteral("not closed");
        QTest::newRow("formula field")
            << QStringLiteral("{@CompName} = 'x'") << QStringLiteral("only database fields");
        QTest::newRow("statement separator")
            << QStringLiteral("{SP.DocId} = 1; DROP TABLE SP") << QStringLiteral("not understood");
        QTest::newRow("unknown function")
            << QStringLiteral("Sum({SP.Amt}) > 5") << QStringLiteral("function \"Sum\" is not known");
        // The kinds of both sides are checked while the formula is read. SQLite itself would
        // compare a number with a text without complaint and quietly select nothing.
        QTest::newRow("number against text")
            << QStringLiteral("1 = 'a'") << QStringLiteral("cannot be compared");
        // A single number is a value, not a condition. SQL would accept it as true and select
        // everything, so it has to be refused here.
        QTest::newRow("not a condition") << QStringLiteral("5") << QStringLiteral("a condition expected");
        QTest::newRow("field without table")
            << QStringLiteral("{DocId} = 5") << QStringLiteral("{Table.Column}");
        QTest::newRow("trailing value")
            << QStringLiteral("{SP.DocId} = 5 6") << QStringLiteral("the end of the formula expected");
        // Nesting is bounded before it can exhaust the stack.
        QTest::newRow("brackets thousands deep")
            << QString(QString(5000, QLatin1Char('(')) + QStringLiteral("{SP.DocId} = 1") +
                       QString(5000, QLatin1Char(')')))
            << QStringLiteral("nest more than 200 deep");
        // Each "not" opens a level just as a bracket does; without counting it, a long row of them
        // would recurse once per word.
        QTest::newRow("not thousands deep")
            << QString(QStringLiteral("not ").repeated(5000) + QStringLiteral("{SP.DocId} = 1"))
            << QStringLiteral("nest more than 200 deep");
        // Function calls are the third way to nest, so they have to count towards the same limit
        // as brackets and "not".
        QTest::newRow("functions thousands deep")
            << QString(QStringLiteral("UCase(").repeated(3000) + QStringLiteral("{SP.Name}") +
                       QString(3000, QLatin1Char(')')) + QStringLiteral(" = 'A'"))
            << QStringLiteral("nest more than 200 deep");
        // The brackets are missing their ends as well, but the depth is reported, since the limit
        // is met at level 200, long before the end of the text where the missing bracket would
        // show.
        QTest::newRow("unclosed brackets thousands deep")
            << QString(QString(100000, QLatin1Char('('))) << QStringLiteral("nest more than 200 deep");
    }
    void selectionRefused() {
        QFETCH(QString, formula);
        QFETCH(QString, why);
        report::SqlCondition cond;
        QString error;
        QVERIFY(!report::selectionToSql(
            formula,
            [](const QString& t) {
                // Knows only SP, in any letter case. The empty string for other names is what
                // makes {Nope.X} an unknown table.
                return t.compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0 ? QStringLiteral("t0")
                                                                                : QString();
            },
            &cond, &error));
        QVERIFY2(error.contains(why), qPrintable(error));
        // The message quotes the formula, a long one cut short.
        QVERIFY2(error.contains(formula.left(150)), qPrintable(error));
        // With up to 100,000 characters of formula in some rows, this holds the message to a size
        // a person can read, while the check above makes sure that at least the first 150
        // characters are quoted.
        QVERIFY2(error.size() < 800, qPrintable(error));
    }

    // A selection of tens of thousands of terms is read in time linear in its
    // length and runs: its SQL nests only a few brackets deep, where SQLite's
    // parser and its limit on an expression's depth allow it. One of more
    // values than SQLite binds in a query is refused with an engine error.
    void longSelectionsRun_data() {
        // The first two rows bind no values of their own and must run; the third is refused for
        // its number of values. "why" is empty for a row that must succeed, and the test takes its
        // branch from that.
        QTest::addColumn<QString>("chain");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QString>("why");
        // In the Fixture no line has equal Qty and Rate (10 and 50, 100 and 2.5, 4 and 150, 20 and
        // 2.675), so the first is false for each row. The second compares a column with itself and
        // is true as long as DocNo is not NULL.
        const QString never = QStringLiteral("{SPDet.Qty} = {SPDet.Rate}"),
                      always = QStringLiteral("{SP.DocNo} = {SP.DocNo}");
        // Only the very last of the 30,000 terms is true, so the four rows appear only if the
        // whole chain was kept. Dropping the tail would select nothing.
        QTest::newRow("30,000 or terms")
            << QString((never + QStringLiteral(" or ")).repeated(29999) + always) << qint64(4) << QString();
        // Each term is true here, so the chain leaves the four rows of kRange as they are.
        QTest::newRow("30,000 and terms")
            << QString((always + QStringLiteral(" and ")).repeated(29999) + always) << qint64(4) << QString();
        // More values than SQLite takes in one statement (32,766).
        QStringList values;
        // Each comparison binds its own number, 40,000 in all, and the five of kRange come on top:
        // that is the 40005 in the expected message.
        for (int k = 1; k <= 40000; ++k)
            values << QStringLiteral("{SP.DocNo} = %1").arg(k);
        QTest::newRow("40,000 values")
            << values.join(QStringLiteral(" or ")) << qint64(0)
            << QStringLiteral("holds 40005 values (numbers, texts and dates); at most");
    }
    void longSelectionsRun() {
        QFETCH(QString, chain);
        QFETCH(qint64, rows);
        QFETCH(QString, why);
        report::SqlCondition cond;
        QString error;
        // Each table resolves to the same alias because only the shape of the SQL matters here.
        // The translation must succeed for all three rows, the 40,000 values too; those are
        // refused later, when the engine runs.
        QVERIFY2(report::selectionToSql(
                     chain, [](const QString&) { return QStringLiteral("t0"); }, &cond, &error),
                 qPrintable(error.left(300)));
        // Counts how deep the brackets go. Joined one after another, 30,000 terms would nest about
        // that deep; joined in pairs they need 15 levels, as 2^15 is 32,768, and 40,000 terms need
        // 16. The bound of 16 below therefore leaves next to no room for extra brackets.
        int depth = 0, deepest = 0;
        for (QChar c : std::as_const(cond.sql)) {
            if (c == QLatin1Char('(')) deepest = std::max(deepest, ++depth);
            if (c == QLatin1Char(')')) --depth;
        }
        QVERIFY2(deepest <= 16, qPrintable(QString::number(deepest)));

        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("long.pdf"));
        Engine cr;
        // The brackets around the chain are needed: "and" binds before "or", so without them
        // kRange would apply to the first term only.
        fx.registerSettings(cr, kRange + QStringLiteral(" and (") + chain + QLatin1Char(')'));
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        // setAction(1) starts a run just as run() does and returns the same error codes; the tests
        // use both.
        const int rc = cr.setAction(1);
        if (why.isEmpty()) {
            QVERIFY2(rc == report::err::None && cr.lastError().isEmpty(),
                     qPrintable(cr.lastError().left(300)));
            QCOMPARE(cr.lastRunRows(), rows);
        } else {
            QCOMPARE(rc, report::err::Selection);
            QVERIFY2(cr.lastError().contains(why), qPrintable(cr.lastError().left(300)));
            // The refusal has to come before the output file is created, or a failed run would
            // leave a file that looks like a report.
            QVERIFY(!QFile::exists(out));
        }
    }

    // A definition of tens of thousands of fields and formula fields is read
    // and printed in time linear in its size.
    void manyFieldsPrint() {
        // Builds a definition with 20,000 formula elements in the page header and 20,000 field
        // elements in the detail. There is no clock in the test: a lookup that searched the whole
        // list for each element would show as a run that drags on, up to 400 million steps.
        Fixture fx;
        constexpr int kFields = 20000;
        QJsonArray formulas, header, detail;
        const char* columns[] = {"SP.DocNo", "SPDet.Qty", "SPDet.Rate", "SPDet.Amt"};
        // Formulas are declared as F0, F1 and so on but used as f0, f1, so each lookup must ignore
        // letter case. Positions stay on the page: 50 places across, 40 rows down at 10 points
        // each, then starting over on top of the first ones.
        for (int i = 0; i < kFields; ++i) {
            formulas.append(QStringLiteral("F%1").arg(i));
            header.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("formula")},
                                      {QStringLiteral("name"), QStringLiteral("f%1").arg(i)},
                                      {QStringLiteral("x"), (i % 50) * 10},
                                      {QStringLiteral("y"), (i / 50) % 40 * 10},
                                      {QStringLiteral("w"), 10}});
            // A few fields, each printed by many elements, named in either letter case.
            const QString column = QString::fromLatin1(columns[i % 4]);
            // Over eight elements each of the four columns is named once as written and once in
            // lower case. Only a list that ignores case comes out at four columns, as checked
            // after loading.
            detail.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("field")},
                                      {QStringLiteral("field"), i % 8 < 4 ? column : column.toLower()},
                                      {QStringLiteral("x"), (i % 50) * 10},
                                      {QStringLiteral("y"), 0},
                                      {QStringLiteral("w"), 10}});
        }
        const QJsonObject def{
            {QStringLiteral("tables"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("SP")}},
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("SPDet")}}}},
            {QStringLiteral("joins"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("table"), QStringLiteral("SPDet")},
                 {QStringLiteral("on"),
                  QJsonArray{QJsonArray{QStringLiteral("SPDet.SPId"), QStringLiteral("SP.SPId")}}}}}},
            {QStringLiteral("formulas"), formulas},
            {QStringLiteral("pageHeader"), QJsonObject{{QStringLiteral("elements"), header}}},
            {QStringLiteral("detail"),
             QJsonObject{{QStringLiteral("height"), 12}, {QStringLiteral("elements"), detail}}}};
        const QString path = fx.dir.filePath(QStringLiteral("many.rpt"));
        {
            // The inner block closes the file and so writes it out before Definition::load reads
            // it by name.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(def).toJson(QJsonDocument::Compact));
        }
        QString error;
        const auto compiled = report::Definition::load(path, &error);
        QVERIFY2(compiled, qPrintable(error));
        QCOMPARE(compiled->columns.size(), size_t(4));
        // The last formula must be found under its lower-case name, and its index is its place in
        // the "formulas" list, 19,999.
        QCOMPARE(compiled->formulaIndex(QStringLiteral("f%1").arg(kFields - 1)), kFields - 1);

        const QString out = fx.dir.filePath(QStringLiteral("many.pdf"));
        Engine cr;
        cr.setReportFileName(path);
        cr.setSelectionFormula(QStringLiteral("{SP.NewId} = 1"));
        cr.setPassword(QStringLiteral("\n") + kPassword);
        cr.setDataFiles(0, fx.year);
        cr.setDataFiles(1, fx.year);
        // Sets every 97th formula, 207 of them, with both places of the text filled by the same
        // number, such as F97= 'v97'. The rest stay unset, which must not stop the run.
        for (int i = 0; i < kFields; i += 97)
            cr.setFormulas(i, QStringLiteral("F%1= 'v%1'").arg(i));
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.setAction(1), report::err::None);
        QVERIFY2(cr.lastError().isEmpty(), qPrintable(cr.lastError()));
        // The selection asks only for company 1, with no dates, so the document of March counts
        // too: two lines of document 1 and one each of documents 2, 3 and 4.
        QCOMPARE(cr.lastRunRows(), qint64(5));
    }

    // A setting is a name, an equals sign and a value. Quoted values become texts, bare figures
    // become numbers, and the type is part of what is expected.
    void formulaSettings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // The value runs from the first quote to the last one in the text, so the apostrophes
        // between them need no doubling. Cutting at the next quote would give just the letter O.
        QTest::newRow("apostrophes inside")
            << QStringLiteral("CompName= 'O'Brien's Traders'") << QStringLiteral("CompName")
            << QVariant(QStringLiteral("O'Brien's Traders"));
        QTest::newRow("blanks around =")
            << QStringLiteral("CompPhone = '020-2712 / 98220'") << QStringLiteral("CompPhone")
            << QVariant(QStringLiteral("020-2712 / 98220"));
        QTest::newRow("no blanks") << QStringLiteral("CompPhone='1'") << QStringLiteral("CompPhone")
                                   << QVariant(QStringLiteral("1"));
        QTest::newRow("value ends with bracket")
            << QStringLiteral("SalNo = '12, 13)'") << QStringLiteral("SalNo")
            << QVariant(QStringLiteral("12, 13)"));
        // The result is an empty text rather than no value: the setting was made, and it says to
        // print nothing.
        QTest::newRow("empty quoted")
            << QStringLiteral("CompAdd2= ''") << QStringLiteral("CompAdd2") << QVariant(QString());
        QTest::newRow("double quotes") << QStringLiteral("RIW = \"Rupees Ten only\"") << QStringLiteral("RIW")
                                       << QVariant(QStringLiteral("Rupees Ten only"));
        // Figures without a decimal point become whole numbers of 64 bits, and those with one
        // become doubles, as the next rows show.
        QTest::newRow("whole number")
            << QStringLiteral("SumPend = 12") << QStringLiteral("SumPend") << QVariant(qlonglong(12));
        QTest::newRow("decimal") << QStringLiteral("SumPass = 1234.5") << QStringLiteral("SumPass")
                                 << QVariant(1234.5);
        // Commas are dropped wherever they stand, so Indian grouping works as well as groups of
        // three: 1,23,456.50 is read as 123456.5.
        QTest::newRow("grouped") << QStringLiteral("SumPass = 1,23,456.50") << QStringLiteral("SumPass")
                                 << QVariant(123456.5);
        QTest::newRow("negative") << QStringLiteral("OpBal=-7.25") << QStringLiteral("OpBal")
                                  << QVariant(-7.25);
    }
    void formulaSettings() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        report::FormulaSetting s;
        QString error;
        QVERIFY2(report::parseFormulaSetting(text, &s, &error), qPrintable(error));
        QCOMPARE(s.name, name);
        QCOMPARE(s.value, value);
    }

    // What the parser must not guess at. The row with text after the quote sets the limit of the
    // last-quote rule: once the closing quote is found, nothing but blanks may follow.
    void formulaSettingsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("no equals") << QStringLiteral("CompName 'x'");
        QTest::newRow("quote not closed") << QStringLiteral("CompName= 'x");
        QTest::newRow("bare word") << QStringLiteral("CompName= abc");
        QTest::newRow("text after the quote") << QStringLiteral("CompName= 'a' b");
        QTest::newRow("bad name") << QStringLiteral("1Comp= 'a'");
    }
    void formulaSettingsRefused() {
        QFETCH(QString, text);
        report::FormulaSetting s;
        QString error;
        QVERIFY(!report::parseFormulaSetting(text, &s, &error));
        // The settings here are short, so the message must hold them whole. How a long one is cut
        // is tested in messageFitsItsBox.
        QVERIFY2(error.contains(text), qPrintable(error));
    }

    // Covers both ways of showing a value: with a pattern, and with an empty pattern, where the
    // plain figure appears with as many places as it needs.
    void formatting_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("blankWhenZero");
        QTest::addColumn<QString>("shown");
        // As a double, 2.675 is really 2.67499..., so rounding the binary value would give 2.67.
        // The expected 2.68 needs rounding of the shortest decimal form; 1.005 in the next row
        // behaves the same way.
        QTest::newRow("half up on the decimal value")
            << QVariant(2.675) << QStringLiteral("0.00") << false << QStringLiteral("2.68");
        QTest::newRow("1.005") << QVariant(1.005) << QStringLiteral("0.00") << false
                               << QStringLiteral("1.01");
        QTest::newRow("negative half away from zero")
            << QVariant(-2.675) << QStringLiteral("0.00") << false << QStringLiteral("-2.68");
        // Rounded to two places only zero is left, and the minus sign has to go with the digits
        // that carried it.
        QTest::newRow("no negative zero")
            << QVariant(-0.001) << QStringLiteral("0.00") << false << QStringLiteral("0.00");
        QTest::newRow("thousands") << QVariant(1234567.5) << QStringLiteral("#,##0.00") << false
                                   << QStringLiteral("1,234,567.50");
        // The pattern with two commas groups the Indian way, the last three digits and then pairs:
        // 1234567.5 becomes 12,34,567.50, where #,##0.00 gives 1,234,567.50.
        QTest::newRow("lakhs") << QVariant(1234567.5) << QStringLiteral("#,##,##0.00") << false
                               << QStringLiteral("12,34,567.50");
        QTest::newRow("crore") << QVariant(123456789.0) << QStringLiteral("#,##,##0") << false
                               << QStringLiteral("12,34,56,789");
        QTest::newRow("small lakh number")
            << QVariant(999.0) << QStringLiteral("#,##,##0.00") << false << QStringLiteral("999.00");
        QTest::newRow("three decimals")
            << QVariant(qlonglong(5)) << QStringLiteral("0.000") << false << QStringLiteral("5.000");
        // A text that reads as a number takes the number format. The last row shows the other
        // side: a text that is no number comes out unchanged under the same pattern.
        QTest::newRow("figure kept as text")
            << QVariant(QStringLiteral("12.5")) << QStringLiteral("0.00") << false << QStringLiteral("12.50");
        // The dot in the prefix must not be taken for the decimal point; the pattern proper begins
        // at the first digit sign.
        QTest::newRow("prefix") << QVariant(50.0) << QStringLiteral("Rs. 0.00") << false
                                << QStringLiteral("Rs. 50.00");
        QTest::newRow("blank when zero") << QVariant(0.0) << QStringLiteral("0.00") << true << QString();
        QTest::newRow("zero shown") << QVariant(0.0) << QStringLiteral("0.00") << false
                                    << QStringLiteral("0.00");
        // The sum is stored as 0.30000000000000004. Printing all of its digits would show the
        // tail, so the plain form has to cut such noise.
        QTest::newRow("plain double without artefacts")
            << QVariant(0.1 + 0.2) << QString() << false << QStringLiteral("0.3");
        QTest::newRow("plain whole double")
            << QVariant(1500.0) << QString() << false << QStringLiteral("1500");
        QTest::newRow("plain whole negative double")
            << QVariant(-1500.0) << QString() << false << QStringLiteral("-1500");
        QTest::newRow("plain negative zero") << QVariant(-0.0) << QString() << false << QStringLiteral("0");
        QTest::newRow("plain whole double of fifteen digits")
            << QVariant(123456789012345.0) << QString() << false << QStringLiteral("123456789012345");
        // Sixteen digits with no exponent: general number printing at fifteen digits would give
        // 2e+15 here. The three rows after it guard the opposite risk, that cutting noise also
        // cuts real decimals.
        QTest::newRow("plain whole double beyond fifteen digits")
            << QVariant(2e15) << QString() << false << QStringLiteral("2000000000000000");
        QTest::newRow("plain quantity of sixteen digits")
            << QVariant(123456789012.3456) << QString() << false << QStringLiteral("123456789012.3456");
        QTest::newRow("plain negative figure of four places")
            << QVariant(-98765432109.0001) << QString() << false << QStringLiteral("-98765432109.0001");
        QTest::newRow("plain fraction beyond four places")
            << QVariant(0.123456789) << QString() << false << QStringLiteral("0.123456789");
        QTest::newRow("plain negative fraction")
            << QVariant(-12.125) << QString() << false << QStringLiteral("-12.125");
        // Dates reach the formatter as the text the database holds. It is the date pattern that
        // makes them dates, and a time of day after the date is ignored when the pattern has none.
        QTest::newRow("stored date") << QVariant(QStringLiteral("2026-04-01")) << QStringLiteral("dd-MM-yyyy")
                                     << false << QStringLiteral("01-04-2026");
        QTest::newRow("stored date and time")
            << QVariant(QStringLiteral("2026-04-01 13:05:00")) << QStringLiteral("dd/MM/yyyy") << false
            << QStringLiteral("01/04/2026");
        QTest::newRow("month name") << QVariant(QStringLiteral("2026-10-15")) << QStringLiteral("dd-MMM-yyyy")
                                    << false << QStringLiteral("15-Oct-2026");
        // A missing value prints as nothing even under a number pattern, unlike zero, which prints
        // as 0.00 unless blankWhenZero is set.
        QTest::newRow("null") << QVariant() << QStringLiteral("0.00") << false << QString();
        QTest::newRow("text untouched")
            << QVariant(QStringLiteral("D'Souza & Sons")) << QStringLiteral("0.00") << false
            << QStringLiteral("D'Souza & Sons");
    }
    void formatting() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(bool, blankWhenZero);
        QFETCH(QString, shown);
        QCOMPARE(report::formatValue(value, format, blankWhenZero), shown);
    }

    // Each row is a small definition with one fault and a piece of the message. Where the piece
    // holds a path such as detail.elements[0].x2, the path is part of the promise: it tells the
    // writer of a definition which entry to mend.
    void definitionFaults_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("why");
        QTest::newRow("not json") << QByteArray("{ tables: ") << QStringLiteral("cannot be read");
        QTest::newRow("no tables") << QByteArray(R"({"detail": {}})") << QStringLiteral("at least one table");
        QTest::newRow("unknown element")
            << QByteArray(R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"chart"}]}})")
            << QStringLiteral("unknown element type");
        QTest::newRow("field of an unlisted table")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"field","field":"U.X"}]}})")
            << QStringLiteral("not listed in tables");
        // A total sums the rows of a group or of the report, so it has no meaning within a single
        // detail row.
        QTest::newRow("total in the detail")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"total","field":"T.X"}]}})")
            << QStringLiteral("a total may only stand");
        // B is joined by a column of C, which is listed after B. Joins are written in table order,
        // so at that point the query would not know C yet.
        QTest::newRow("join to a later table")
            << QByteArray(
                   R"({"tables":[{"name":"A"},{"name":"B"},{"name":"C"}],"joins":[{"table":"B","on":[["B.X","C.X"]]}]})")
            << QStringLiteral("listed before");
        QTest::newRow("unknown join type")
            << QByteArray(
                   R"({"tables":[{"name":"A"},{"name":"B"}],"joins":[{"table":"B","type":"outer","on":[["B.X","A.X"]]}]})")
            << QStringLiteral("inner, left or cross is expected");
        QTest::newRow("unknown subreport")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"subreport","name":"S"}]}})")
            << QStringLiteral("not listed in subreports");
        QTest::newRow("bad identifier")
            << QByteArray(R"({"tables":[{"name":"T; drop"}]})") << QStringLiteral("a table name is expected");
        QTest::newRow("unknown page size") << QByteArray(R"({"page":{"size":"B9"},"tables":[{"name":"T"}]})")
                                           << QStringLiteral("unknown page size");
        // Figures beyond the page's own range are refused, naming the element.
        QTest::newRow("line running off the page")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"line","x":0,"y":0,"x2":1e300,"y2":0}]}})")
            << QStringLiteral("detail.elements[0].x2: 1e+300 lies outside the page");
        QTest::newRow("huge line width")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"pageFooter":{"elements":[{"type":"box","x":0,"y":0,"w":10,"h":10},{"type":"line","x":0,"y":0,"x2":10,"y2":0,"lineWidth":1e300}]}})")
            << QStringLiteral("pageFooter.elements[1].lineWidth: 1e+300 lies outside the page");
        QTest::newRow("text far above its section")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"groups":[{"field":"T.X","header":{"elements":[{"type":"text","text":"a","y":-1e300}]}}]})")
            << QStringLiteral("groups[0].header.elements[0].y: -1e+300 lies outside the page");
        // A width may go as far as the page is wide, in either direction. With A4 at 595.28 points
        // that gives the range named in the message, and the unit is told with it.
        QTest::newRow("box wider than the page")
            << QByteArray(
                   R"({"page":{"size":"A4"},"tables":[{"name":"T"}],"reportHeader":{"elements":[{"type":"box","x":0,"y":0,"w":5000,"h":10}]}})")
            << QStringLiteral(
                   "reportHeader.elements[0].w: 5000 lies outside the page (from -595.28 to 595.28 points)");
        QTest::newRow("section taller than the page")
            << QByteArray(R"({"tables":[{"name":"T"}],"detail":{"height":1e300,"elements":[]}})")
            << QStringLiteral("detail.height: 1e+300 lies outside the page");
        QTest::newRow("page of a huge width")
            << QByteArray(R"({"page":{"width":1e300,"height":800},"tables":[{"name":"T"}]})")
            << QStringLiteral("page.width: 1e+300 lies outside the page");
        QTest::newRow("undeclared formula")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"formula","name":"X"}]}})")
            << QStringLiteral("not listed in formulas");
        // A figure past its limit is named with its own digits and the limit.
        for (const char* size : {"0.5", "1e-300", "0", "200.5"})
            QTest::addRow("font size %s", size)
                << QByteArray(
                       R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"text","text":"a","size":SIZE}]}})")
                       .replace("SIZE", size)
                << QStringLiteral(
                       "detail.elements[0].size: %1 lies outside the font sizes (from 1 to 200 points)")
                       .arg(QString::fromLatin1(size));
        // The row another name refers to must belong to a table already listed, as with joins.
        QTest::newRow("second name of a table listed after it")
            << QByteArray(R"({"tables":[{"name":"A"},{"alias":"B","rowOf":"C"},{"name":"C"}]})")
            << QStringLiteral("tables[1].rowOf: a table listed before");
        // B is itself only another name for A. Chains are refused, so a second name is resolved in
        // one step to a real table.
        QTest::newRow("second name of a second name")
            << QByteArray(R"({"tables":[{"name":"A"},{"alias":"B","rowOf":"A"},{"alias":"C","rowOf":"B"}]})")
            << QStringLiteral("tables[2].rowOf: a table listed before");
        QTest::newRow("second name taken twice")
            << QByteArray(R"({"tables":[{"name":"A"},{"alias":"A","rowOf":"A"}]})")
            << QStringLiteral("used twice");
        // The figure is shown with enough digits to tell it from the limit; rounded to 14400 the
        // message would contradict itself.
        QTest::newRow("page a hair past its limit")
            << QByteArray(R"({"page":{"width":14400.001,"height":800},"tables":[{"name":"T"}]})")
            << QStringLiteral("page.width: 14400.001 lies outside the page (from 1 to 14400 points)");
    }

    // What a definition wrote is echoed at a length a message box can show.
    void longEntriesAreShownShort_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("why");
        // About 61,000 letters put in place of LONG. The expected pieces show only its first few,
        // and the size check in the test makes sure the rest is left out.
        const QByteArray longText(60 * 1024, 'x');
        QTest::newRow("element type")
            << QByteArray(R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"LONG"}]}})")
                   .replace("LONG", longText)
            << QStringLiteral("detail.elements[0].type: unknown element type \"xxxx");
        QTest::newRow("field reference")
            << QByteArray(
                   R"({"tables":[{"name":"T"}],"detail":{"elements":[{"type":"field","field":"LONG.X"}]}})")
                   .replace("LONG", longText)
            << QStringLiteral("detail.elements[0].field: the table \"xxxx");
        QTest::newRow("page size")
            << QByteArray(R"({"page":{"size":"LONG"},"tables":[{"name":"T"}]})").replace("LONG", longText)
            << QStringLiteral("page.size: unknown page size \"xxx");
    }
    void longEntriesAreShownShort() {
        QFETCH(QByteArray, json);
        QFETCH(QString, why);
        QString error;
        QVERIFY(!report::Definition::parse(json, QStringLiteral("t.rpt"), &error));
        QVERIFY2(error.contains(why), qPrintable(error.left(300)));
        // Tighter than the 800 allowed for selection messages, because nothing but a name, a path
        // and a reason has to fit.
        QVERIFY2(error.size() < 300, qPrintable(QString::number(error.size())));
    }
    void definitionFaults() {
        QFETCH(QByteArray, json);
        QFETCH(QString, why);
        QString error;
        // parse takes the JSON itself; the name beside it serves only the messages. The last check
        // makes sure that it appears there, so a user with many definitions knows which one is at
        // fault.
        QVERIFY(!report::Definition::parse(json, QStringLiteral("t.rpt"), &error));
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("t.rpt")), qPrintable(error));
    }

    // A second name of a table's row reads that row: it adds no table to the query.
    void secondNameReadsTheSameRow() {
        // U is a second name for the row of T and has no file of its own. It keeps its place in
        // the list of tables, which is why V has index 2, but it resolves to T: index 0, and the
        // file number 3 is taken over from T.
        QString error;
        auto def = report::Definition::parse(
            R"({"tables":[{"name":"T","file":3},{"alias":"U","rowOf":"T"},{"name":"V","file":1}],
                "detail":{"elements":[{"type":"field","field":"U.X"},{"type":"field","field":"T.Y"}]}})",
            QStringLiteral("t.rpt"), &error);
        QVERIFY2(def, qPrintable(error));
        QCOMPARE(def->tableIndex(QStringLiteral("U")), 0);
        QCOMPARE(def->tableIndex(QStringLiteral("V")), 2);
        QCOMPARE(def->tables[1].file, 3);
        for (const report::ColumnRef& c : def->columns)
            QCOMPARE(c.table, 0);
    }

    // One query per report: joins, selection as parameters, group fields first in the order.
    void dataStepIsOneBoundQuery() {
        // Stops after the data step, without an Engine, to look at the query itself. The settings
        // and the key that the Engine would otherwise pass on are given to prepare directly.
        Fixture fx;
        QString error;
        auto def = report::Definition::load(defPath("register.json"), &error);
        QVERIFY2(def, qPrintable(error));
        report::BodySettings main;
        main.selection = kRange;
        main.dataFiles = {{0, fx.year}, {1, fx.year}, {2, fx.master}, {3, fx.master}};
        report::ReportData data;
        // The empty list in the middle is for the settings of subreports, of which this run sets
        // none.
        QVERIFY2(data.prepare(*def, main, {}, db::Key::fromPassword(kPassword), &error), qPrintable(error));
        // -1 stands for the main report; subreports have queries of their own.
        const report::BuiltQuery& q = data.query(-1);
        // The year and the document type appear in kRange, so finding either in the SQL would mean
        // that a value was written into the text instead of being bound. The two checks after
        // these make sure the values did arrive among the parameters.
        QVERIFY(!q.sql.contains(QLatin1String("2026")));
        QVERIFY(!q.sql.contains(QLatin1String("170")));
        QVERIFY(q.params.contains(QVariant(QDate(2026, 4, 1))));
        QVERIFY(q.params.contains(QVariant(170)));
        QVERIFY2(q.sql.contains(QLatin1String("INNER JOIN")) && q.sql.contains(QLatin1String("LEFT JOIN")),
                 qPrintable(q.sql));
        // The group field has to lead. The pages are built in one pass over the rows, and a party
        // whose rows came apart would be headed and totalled more than once.
        QVERIFY2(q.sql.contains(QLatin1String("ORDER BY t0.\"ActId\", t0.\"DocDate\"")), qPrintable(q.sql));
        // The two files are one connection: the year file is main, the masters file attached.
        QVERIFY2(q.sql.contains(QLatin1String("main.\"SP\"")) &&
                     q.sql.contains(QLatin1String("f1.\"ActMst\"")),
                 qPrintable(q.sql));
    }

    void registerToPdf() {
        // The main check of a whole run: letterhead, joined rows, groups, totals and footer, all
        // read from the text of the PDF. The figures follow from the documents the Fixture makes.
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("register.pdf"));
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.setAction(1), report::err::None);
        QVERIFY2(cr.lastError().isEmpty(), qPrintable(cr.lastError()));
        // The run's cost is told with the lines it printed.
        QCOMPARE(cr.lastRunRows(), qint64(4));
        QVERIFY(cr.lastRunMs() >= 0);
        const QString text = pdfText(out);

        // Letterhead from the formula fields, the apostrophe as typed.
        QVERIFY2(text.contains(kCompany), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Plot 12, MIDC, Bhosari")));
        QVERIFY(!lineWith(text, {QStringLiteral("Pune - 411026"), QStringLiteral("Phone: 020-2712 3456")})
                     .isEmpty());
        QVERIFY(text.contains(QLatin1String("Purchase Register - from 01-04-2026 to 31-05-2026")));
        // Rows from both files, joined; formatted and aligned.
        QVERIFY2(!lineWith(text, {QStringLiteral("05-04-2026"), QStringLiteral("101"),
                                  QStringLiteral("M.S. Plate 6mm"), QStringLiteral("10.000"),
                                  QStringLiteral("50.00"), QStringLiteral("500.00")})
                      .isEmpty(),
                 qPrintable(text));
        QVERIFY(!lineWith(text, {QStringLiteral("02-05-2026"), QStringLiteral("103"),
                                 QStringLiteral("Bolt M12"), QStringLiteral("2.68"), QStringLiteral("53.50")})
                     .isEmpty());
        // Groups by party with their totals, in party-id order.
        const int dsouza = int(text.indexOf(QLatin1String("D'Souza & Sons")));
        const int ashok = int(text.indexOf(QLatin1String("Ashok Traders")));
        // indexOf gives -1 for a missing name, so the first half also proves that the name is
        // there. Party 1 comes before party 2 although the earliest document belongs to party 2.
        QVERIFY(dsouza > 0 && ashok > dsouza);
        QVERIFY2(
            !lineWith(text, {QStringLiteral("Party Total"), QStringLiteral("2"), QStringLiteral("653.50")})
                 .isEmpty(),
            qPrintable(text));
        QVERIFY(
            !lineWith(text, {QStringLiteral("Party Total"), QStringLiteral("2"), QStringLiteral("750.00")})
                 .isEmpty());
        // 653.50 of the first party and 750.00 of the second. The same sum must show in the page
        // footer, since this report has one page.
        QVERIFY(!lineWith(text, {QStringLiteral("Grand Total"), QStringLiteral("1,403.50")}).isEmpty());
        // Outside the date range, or another company's: not printed.
        QVERIFY(!text.contains(QLatin1String("999")));
        // 999 and 777 are the rates of the documents outside the selection, chosen so that they
        // cannot turn up as part of another figure in this report.
        QVERIFY(!text.contains(QLatin1String("777")));
        QVERIFY(!text.contains(QLatin1String("104")));
        // Page footer: print date, page total, page number.
        QVERIFY(!lineWith(text, {QStringLiteral("01-06-2026"), QStringLiteral("1,403.50"),
                                 QStringLiteral("Page 1 of 1")})
                     .isEmpty());
    }

    void pagesBreakWithHeadersAndFootersRepeated() {
        Fixture fx;
        {
            // Adds lines through a connection of its own; the block ends it before the engine
            // opens the file. One transaction for all inserts spares a disk write per line.
            db::Connection y;
            y.open(fx.year, db::Key::fromPassword(kPassword));
            db::Transaction t(y);
            // All 140 lines go to document 2 at 10.00 each, so the grand total becomes 1,403.50 +
            // 1,400.00 = 2,803.50 and the long group is that of party 1, the first to print.
            for (int i = 0; i < 140; ++i)
                y.execute(QStringLiteral("INSERT INTO SPDet VALUES (?, 2, 1, 1, 10, 10)"), {100 + i});
            t.commit();
        }
        const QString out = fx.dir.filePath(QStringLiteral("long.pdf"));
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);
        // pdftotext ends each page with a form feed, so splitting there gives the pages.
        const QStringList pages = pdfText(out).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 3);
        // Leaves out a last part made of nothing but blanks, so that count is the number of real
        // pages. The loop then expects the same number in "Page 1 of ..." on each of them.
        const int count = int(pages.size()) - (pages.last().trimmed().isEmpty() ? 1 : 0);
        for (int p = 0; p < count; ++p) {
            const QString& page = pages[p];
            QVERIFY2(
                !lineWith(page, {QStringLiteral("Date"), QStringLiteral("Bill No"), QStringLiteral("Amount")})
                     .isEmpty(),
                qPrintable(QStringLiteral("page %1 has no column headings").arg(p + 1)));
            QVERIFY2(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(count)), qPrintable(page));
            QCOMPARE(page.contains(kCompany), p == 0); // the letterhead heads the report only
        }
        // The party whose lines run over the page break is named again on the next page.
        QVERIFY(pages[1].contains(QLatin1String("D'Souza & Sons")));
        QVERIFY(pages[count - 1].contains(QLatin1String("Grand Total")));
        QVERIFY(!lineWith(pages[count - 1], {QStringLiteral("Grand Total"), QStringLiteral("2,803.50")})
                     .isEmpty());
    }

    void printerGetsTheSamePages() {
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("printed.pdf"));
        QString askedFor = QStringLiteral("<none>");
        int pages = 0;
        // The handler takes the place of the printer dialog and device: it gets the laid-out
        // report, the printer's name and a place for an error text, and its result decides whether
        // the run succeeds. Here a QPrinter writes a PDF, so that what was printed can be read
        // back.
        Engine::setPrintHandler([&](const report::Renderer& doc, const QString& printerName, QString* error) {
            askedFor = printerName;
            pages = doc.pageCount();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            // Goes before print, as the paper has to be set on the printer before painting on it
            // begins.
            doc.setUpPrinter(printer);
            return doc.print(printer, error);
        });
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setDestination(Engine::ToPrinter);
        cr.setPrinterName(QStringLiteral("Accounts Laser"));
        QCOMPARE(cr.run(), report::err::None);
        // The engine hands the name on as it was set and does not look for such a printer itself,
        // so no printer needs to be installed for the test.
        QCOMPARE(askedFor, QStringLiteral("Accounts Laser"));
        QCOMPARE(pages, 1);
        const QString text = pdfText(out);
        QVERIFY2(text.contains(kCompany), qPrintable(text));
        QVERIFY(!lineWith(text, {QStringLiteral("Grand Total"), QStringLiteral("1,403.50")}).isEmpty());

        // A printer that refuses the job is an engine error with its reason.
        Engine::setPrintHandler([](const report::Renderer&, const QString&, QString* error) {
            *error = QStringLiteral("The printer is out of paper.");
            return false;
        });
        // Same engine, same settings: a run does not use them up. Only the handler has changed,
        // and its text must come back unaltered as the engine's last error.
        QCOMPARE(cr.run(), report::err::Output);
        QCOMPARE(cr.lastError(), QStringLiteral("The printer is out of paper."));
    }

    void subreportWithReplacedSelection() {
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("quot.pdf"));
        Engine cr;
        // Order counts in here. setReportFileName comes first because it turns the settings that
        // follow back to the main report after a subreport was being set.
        auto settings = [&](const QString& main) {
            cr.setReportFileName(defPath("quotation.json"));
            cr.setSelectionFormula(main);
            cr.setDestination(Engine::ToFile);
            cr.setPrintFileName(out);
            cr.setPassword(QStringLiteral("\n") + kPassword);
            cr.setFormulas(1, QStringLiteral("CompName= '") + kCompany + QLatin1Char('\''));
            cr.setDataFiles(0, fx.year);
            cr.setDataFiles(1, fx.year);
            cr.setDataFiles(2, fx.master);
        };
        settings(QStringLiteral("{Sp.SPId} = 1 and {SP.SPId} = {SPDet.SPId}"));
        // From here on the password, data files and selection go to the subreport, which has slots
        // of its own: its file 0 is set separately from the main report's file 0.
        cr.setSubreportToChange(QStringLiteral("subRptTerm")); // names ignore letter case
        cr.setPassword(QStringLiteral("\n") + kPassword);
        cr.setDataFiles(0, fx.year);
        // Takes the place of the subreport's own selection, yet the link to the main row must
        // survive: the terms of document 1 except number 2, and none of document 2.
        cr.replaceSelection(QStringLiteral("{SPTerm.TermNo} <> 2"));
        QCOMPARE(cr.run(), report::err::None);
        QString text = pdfText(out);
        QVERIFY2(text.contains(QLatin1String("Terms and Conditions")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Payment within 30 days")));
        QVERIFY(text.contains(QLatin1String("Prices firm till 31-05-2026")));
        QVERIFY(!text.contains(QLatin1String("Delivery ex works")));      // the replaced selection holds
        QVERIFY(!text.contains(QLatin1String("Other quotation's term"))); // linked to its own quotation only

        // Next run: the window sets the report file again, so the main
        // selection that follows goes to the main report, not the subreport.
        QCOMPARE(cr.subreportToChange(), QStringLiteral("subRptTerm"));
        // If the engine still pointed at the subreport, this selection would go there and the main
        // report would print document 1 again. The checks for 102 and against 101 tell the two
        // cases apart.
        settings(QStringLiteral("{Sp.SPId} = 2 and {SP.SPId} = {SPDet.SPId}"));
        QCOMPARE(cr.run(), report::err::None);
        text = pdfText(out);
        QVERIFY2(text.contains(QLatin1String("102")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("101")));
        QVERIFY(text.contains(QLatin1String("Other quotation's term")));
        QVERIFY(!text.contains(QLatin1String("Payment within 30 days")));

        // An unknown subreport name is accepted when it is set and refused when the report runs,
        // since only then is the definition there to compare it with.
        cr.setSubreportToChange(QStringLiteral("NoSuchSub"));
        cr.setDataFiles(0, fx.year);
        QCOMPARE(cr.run(), report::err::Settings);
        QVERIFY(cr.lastError().contains(QLatin1String("NoSuchSub")));
    }

    // The number picks the case in the switch below, so the two have to be changed together. Each
    // row names the error code and a piece of the message that points at the cause.
    void faultsLeaveNoFile_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("why");
        QTest::newRow("unreadable selection")
            << 0 << report::err::Selection << QStringLiteral("date( 2026,13,01)");
        QTest::newRow("formula field the report lacks")
            << 1 << report::err::FormulaField << QStringLiteral("RptHdng");
        QTest::newRow("formula setting without quote end")
            << 2 << report::err::FormulaField << QStringLiteral("CompName= 'Open");
        QTest::newRow("missing data file") << 3 << report::err::DataFile << QStringLiteral("nothere.sdb");
        QTest::newRow("wrong password") << 4 << report::err::DataFile << QStringLiteral("key is wrong");
        QTest::newRow("data file not set")
            << 5 << report::err::DataFile << QStringLiteral("No data file is set for the table PrdMst");
        QTest::newRow("missing report file") << 6 << report::err::ReportFile << QStringLiteral("nothere.rpt");
        QTest::newRow("unknown column") << 7 << report::err::Data << QStringLiteral("NoSuchColumn");
        QTest::newRow("file destination without a name")
            << 8 << report::err::Settings << QStringLiteral("No file name");
        QTest::newRow("selection nested too deep")
            << 9 << report::err::Selection << QStringLiteral("nest more than 200 deep");
        QTest::newRow("definition using no field")
            << 10 << report::err::Definition
            << QStringLiteral("The report definition uses no field of its tables (SP), so it has no rows to "
                              "print. Name a field of one of them");
        // Said as busy with its wait, never the database's own words.
        QTest::newRow("year file held by another user")
            << 11 << report::err::DataFile << QStringLiteral("The company's files stayed busy for");
    }
    void faultsLeaveNoFile() {
        QFETCH(int, fault);
        QFETCH(int, code);
        QFETCH(QString, why);
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("never.pdf"));
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        // Another definition run to the file, its data files from index 0.
        auto runOther = [&](const QString& definition, const QStringList& files, const QString& selection) {
            // A fresh engine, so nothing of the register's settings can hide the fault:
            // registerSettings fills all four data files and the formula fields. The faults with
            // another definition or fewer files go this way.
            Engine other;
            other.setReportFileName(definition);
            other.setPassword(kPassword);
            other.setSelectionFormula(selection);
            for (int i = 0; i < files.size(); ++i)
                other.setDataFiles(i, files[i]);
            other.setDestination(Engine::ToFile);
            other.setPrintFileName(out);
            QCOMPARE(other.run(), code);
            QVERIFY2(other.lastError().contains(why), qPrintable(other.lastError()));
            // Checked for each fault: the file must not exist at all, since an empty or
            // half-written one could be taken for the report.
            QVERIFY(!QFile::exists(out));
        };
        switch (fault) {
        case 0:
            cr.setSelectionFormula(QStringLiteral("{SP.DocDate} >= date( 2026,13,01)"));
            break;
        case 1:
            cr.setFormulas(8, QStringLiteral("RptHdng = 'x'"));
            break;
        case 2:
            cr.setFormulas(1, QStringLiteral("CompName= 'Open"));
            break;
        case 3:
            cr.setDataFiles(2, fx.dir.filePath(QStringLiteral("nothere.sdb")));
            break;
        case 4:
            cr.setPassword(QStringLiteral("\nnot-the-password"));
            break;
        case 5:
            // Three files for four tables. The one left without a file is the last, PrdMst, and
            // the message must name the table rather than the slot.
            runOther(defPath("register.json"), {fx.year, fx.year, fx.master}, kRange);
            return;
        case 6:
            cr.setReportFileName(fx.dir.filePath(QStringLiteral("nothere.rpt")));
            break;
        case 7:
            cr.setSelectionFormula(QStringLiteral("{SP.NoSuchColumn} = 1"));
            break;
        case 8:
            // A run to a file needs a name, and the engine has to say so itself instead of passing
            // an empty name on to the file system.
            cr.setPrintFileName(QString());
            break;
        case 9:
            cr.setSelectionFormula(QString(4000, QLatin1Char('(')) + kRange +
                                   QString(4000, QLatin1Char(')')));
            break;
        case 10: {
            const QString def = fx.dir.filePath(QStringLiteral("nofield.rpt"));
            QFile f(def);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                R"({"tables":[{"name":"SP","file":0}],"reportHeader":{"height":20,"elements":[{"type":"text","text":"Only a heading","x":0,"y":0,"w":200,"h":14}]}})");
            // Closed here so that the definition is on disk in full before runOther loads it.
            f.close();
            runOther(def, {fx.year}, QString());
            return;
        }
        case 11: {
            db::Connection holder;
            holder.open(fx.year, db::Key::fromPassword(kPassword));
            // An exclusive transaction keeps other connections from even reading the file until it
            // ends, which is how a colleague's long write looks to this run.
            holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
            testsupport::dbSwitches().setBusyTimeoutMs(200);
            const int rc = cr.run();
            // The timeout is global, so it is put back, and the lock is released, before the first
            // check. A failed check leaves the function at once and would otherwise leave 200 ms
            // in force for the tests that follow.
            testsupport::dbSwitches().setBusyTimeoutMs(db::kBusyTimeoutMs);
            holder.execute(QStringLiteral("ROLLBACK"));
            QCOMPARE(rc, code);
            QVERIFY2(cr.lastError().contains(why), qPrintable(cr.lastError()));
            // SQLite's own text for this state is "database is locked", which must not reach the
            // user.
            QVERIFY2(!cr.lastError().contains(QLatin1String("locked")), qPrintable(cr.lastError()));
            QVERIFY(!QFile::exists(out));
            // Once the lock is gone the same engine prints without any new settings, so a busy
            // file spoils nothing for the next attempt.
            QCOMPARE(cr.run(), report::err::None);
            return;
        }
        }
        QCOMPARE(cr.run(), code);
        // The result of run() and the number kept in the engine have to agree, as callers may look
        // at either.
        QCOMPARE(cr.lastErrorNumber(), code);
        QVERIFY2(cr.lastError().contains(why), qPrintable(cr.lastError()));
        QVERIFY(!QFile::exists(out));
    }

    // A message quotes a few names and short texts, whatever the definition,
    // the selection or the data hold, and names tables, not the query's aliases.
    void messageFitsItsBox_data() {
        // Again the number picks the case in the switch. The rows feed in very long names, lists
        // and texts from each source a message can quote: definition, selection and formula
        // settings.
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // Five names are shown and the rest counted: 2000 - 5 = 1995.
        QTest::newRow("2,000 tables, no field used")
            << 0 << report::err::Definition
            << QStringLiteral(
                   "uses no field of its tables (T0001, T0002, T0003, T0004, T0005 and 1995 more)");
        QTest::newRow("selection nested 100,000 deep")
            << 1 << report::err::Selection << QStringLiteral("nest more than 200 deep.\nFormula: (((");
        QTest::newRow("unknown column")
            << 2 << report::err::Data << QStringLiteral("no such column: SP.NoSuchColumn");
        QTest::newRow("unknown column of a long name")
            << 3 << report::err::Data << QStringLiteral("no such column: SP.XXXXXXXX");
        QTest::newRow("unknown long table name in the selection")
            << 4 << report::err::Selection << QStringLiteral("the table \"YYYYYYYY");
        QTest::newRow("formula setting without its quote end")
            << 5 << report::err::FormulaField << QStringLiteral("Formula field setting \"CompName= 'ZZZZ");
        // Characters of two UTF-16 units, the second row one unit further on:
        // the cut falls inside one of them in one of the two rows.
        const QString said = QStringLiteral("Formula field setting \"CompName= '");
        QTest::newRow("letters with a mark, cut") << 6 << report::err::FormulaField << said;
        QTest::newRow("letters with a mark, cut one further") << 7 << report::err::FormulaField << said;
        QTest::newRow("faces beyond the basic plane, cut") << 8 << report::err::FormulaField << said;
        QTest::newRow("faces beyond the basic plane, cut one further")
            << 9 << report::err::FormulaField << said;
    }
    void messageFitsItsBox() {
        QFETCH(int, fault);
        QFETCH(int, code);
        QFETCH(QString, says);
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("never.pdf"));
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        switch (fault) {
        case 0: {
            // Numbers are padded to four digits, T0001 to T2000, so the names in the message are
            // known exactly. None of these tables exists in the file, which does not matter,
            // because the definition is refused before a query is made.
            QStringList tables;
            for (int i = 1; i <= 2000; ++i)
                tables << QStringLiteral(R"({"name":"T%1","file":0})").arg(i, 4, 10, QLatin1Char('0'));
            const QString def = fx.dir.filePath(QStringLiteral("manytables.rpt"));
            QFile f(def);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral(R"({"tables":[%1],"reportHeader":{"height":20,"elements":[{"type":"text",)"
                                   R"("text":"Only a heading","x":0,"y":0,"w":200,"h":14}]}})")
                        .arg(tables.join(QLatin1Char(',')))
                        .toUtf8());
            f.close();
            // Clears what registerSettings put in: its formula fields are unknown to this
            // definition and would raise an error of their own first.
            cr.reset();
            cr.setReportFileName(def);
            cr.setPassword(kPassword);
            cr.setDataFiles(0, fx.year);
            cr.setDestination(Engine::ToFile);
            cr.setPrintFileName(out);
            break;
        }
        case 1:
            cr.setSelectionFormula(QString(100000, QLatin1Char('(')) + kRange +
                                   QString(100000, QLatin1Char(')')));
            break;
        case 2:
            // SQLite complains about the alias in the query. The expected text names SP instead,
            // so the engine has to turn aliases back into the tables the user knows.
            cr.setSelectionFormula(kRange + QStringLiteral(" and {SP.NoSuchColumn} = 1"));
            break;
        case 3:
            cr.setSelectionFormula(kRange +
                                   QStringLiteral(" and {SP.%1} = 1").arg(QString(5000, QLatin1Char('X'))));
            break;
        case 4:
            cr.setSelectionFormula(
                kRange + QStringLiteral(" and {%1.DocNo} = 1").arg(QString(5000, QLatin1Char('Y'))));
            break;
        case 5:
            cr.setFormulas(1, QStringLiteral("CompName= '") + QString(5000, QLatin1Char('Z')));
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            // fault % 2 puts no letter or one letter in front, and each repeated character is two
            // units long. A cut at a fixed place thus falls between two characters in one row of
            // each pair and inside one in the other. The missing end quote is what makes the
            // setting fail.
            cr.setFormulas(1, QStringLiteral("CompName= '") + QString(fault % 2, QLatin1Char('Z')) +
                                  (fault < 8 ? kMarked : kFace).repeated(3000));
            break;
        }
        QCOMPARE(cr.run(), code);
        const QString message = cr.lastError();
        QVERIFY2(message.contains(says), qPrintable(message.left(2000)));
        if (fault >= 6) {
            // The ellipsis proves that the text really was cut. Without this check
            // splitsACharacter could pass on a message that quoted all 6,000 units.
            QVERIFY2(message.contains(QChar(0x2026)), qPrintable(message));
            QVERIFY2(!splitsACharacter(message), qPrintable(message));
        }
        QVERIFY2(message.size() < 800, qPrintable(QString::number(message.size())));
        // t0 is the alias of the first table in the query and means nothing to a user.
        QVERIFY2(!message.contains(QLatin1String("t0.")), qPrintable(message));
        QVERIFY(!QFile::exists(out));
    }

    void partyNameWithApostropheSelects() {
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("one.pdf"));
        Engine cr;
        // In a selection the apostrophe has to be doubled, unlike in a formula setting. The total
        // of party 1 alone, 653.50, shows that the value matched its stored name.
        fx.registerSettings(cr, kRange + QStringLiteral(" and {ActMst.ActName} = 'D''Souza & Sons'"));
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);
        const QString text = pdfText(out);
        QVERIFY(text.contains(QLatin1String("D'Souza & Sons")));
        QVERIFY(!text.contains(QLatin1String("Ashok Traders")));
        QVERIFY(!lineWith(text, {QStringLiteral("Grand Total"), QStringLiteral("653.50")}).isEmpty());
    }

    // Latin-1, the rupee sign (fast path) and Greek (shaped path) come out as text.
    void textBeyondAscii() {
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("intl.pdf"));
        Engine cr;
        fx.registerSettings(cr, kRange);
        // Replaces the address line set in slot 3 a moment earlier. One text mixes both drawing
        // paths, so they also have to meet on the same line.
        cr.setFormulas(3, QStringLiteral("CompAdd2= 'Café Lane ₹ Ωmega Wires'"));
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);
        const QString text = pdfText(out);
        QVERIFY2(text.contains(QStringLiteral("Café Lane ₹")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Ωmega Wires")), qPrintable(text));
    }

    // Names in Indian scripts print in a font that has them, embedded, and
    // read back as text; characters no installed font has print as the
    // missing-glyph box and still read back. No text stops a print.
    void indianScriptsPrint_data() {
        // The slot decides the weight: slot 1 is the bold company heading and slot 3 the regular
        // address line. The rows name the font files expected in the PDF, so they need those fonts
        // installed.
        QTest::addColumn<int>("formula");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font"); // embedded font expected, empty for none
        QTest::newRow("Devanagari, bold heading")
            << 1 << QStringLiteral("CompName") << QStringLiteral("श्री गणेश इंजीनियरिंग वर्क्स")
            << QStringLiteral("NotoSansDevanagari-Bold");
        QTest::newRow("Devanagari remark, regular")
            << 3 << QStringLiteral("CompAdd2") << QStringLiteral("नमस्ते")
            << QStringLiteral("NotoSansDevanagari-Regular");
        QTest::newRow("Tamil, regular") << 3 << QStringLiteral("CompAdd2") << QStringLiteral("வணக்கம் சென்னை")
                                        << QStringLiteral("NotoSansTamil-Regular");
        QTest::newRow("Latin and Devanagari in one text")
            << 3 << QStringLiteral("CompAdd2") << QStringLiteral("Ward 4 नमस्ते Lane")
            << QStringLiteral("NotoSansDevanagari-Regular");
        // No font is named because none is embedded for these characters; the test then skips the
        // font check but still wants the text read back.
        QTest::newRow("no installed font has the characters")
            << 3 << QStringLiteral("CompAdd2") << QStringLiteral("Unit 中文 Works") << QString();
    }
    void indianScriptsPrint() {
        QFETCH(int, formula);
        QFETCH(QString, setting);
        QFETCH(QString, text);
        QFETCH(QString, font);
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("scripts.pdf"));
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setFormulas(formula, setting + QStringLiteral("= '") + text + QLatin1Char('\''));
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);
        const QString extracted = pdfText(out);
        // Shaping reorders and joins the signs of these scripts, so the glyphs do not follow the
        // letters one to one. Reading the same text back needs the PDF's own map from glyphs to
        // characters.
        QVERIFY2(extracted.contains(text), qPrintable(extracted));
        QVERIFY2(extracted.contains(QStringLiteral("1,403.50")), qPrintable(extracted));
        const QString fonts = pdfFonts(out);
        if (!font.isEmpty()) {
            // A font embedded in part carries a tag of six letters and a plus sign before its
            // name, so looking for "+" and the name also shows that it is a subset.
            const QString line = lineWith(fonts, {QStringLiteral("+") + font});
            QVERIFY2(!line.isEmpty(), qPrintable(fonts));
            // Embedded, as a subset, with a map back to the text.
            QVERIFY2(line.simplified().contains(QStringLiteral("CID TrueType Identity-H yes yes yes")),
                     qPrintable(line));
        }

        // The preview draws the same text.
        cr.setDestination(Engine::ToWindow);
        // The destination is the only thing changed, so the preview lays out the very same report
        // again and has to cope with the same text on screen.
        QCOMPARE(cr.run(), report::err::None);
        // A QPointer, because the window may be gone after close(); it turns null then instead of
        // dangling.
        QPointer<report::PreviewWindow> w = cr.previewWindow();
        QVERIFY(w);
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("pageView"))->grab().isNull());
        w->close();
    }

    void emptySelectionGivesOnePage() {
        Fixture fx;
        const QString out = fx.dir.filePath(QStringLiteral("empty.pdf"));
        Engine cr;
        // No document has this number. An empty result is no error: letterhead and totals still
        // print, on one page and with a total of 0.00.
        fx.registerSettings(cr, kRange + QStringLiteral(" and {SP.DocNo} = 9999"));
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);
        QCOMPARE(cr.lastRenderer()->pageCount(), 1);
        QCOMPARE(cr.lastRunRows(), qint64(0));
        const QString text = pdfText(out);
        QVERIFY(text.contains(kCompany));
        QVERIFY(!lineWith(text, {QStringLiteral("Grand Total"), QStringLiteral("0.00")}).isEmpty());
    }

    void previewOpensMaximisedAndExports() {
        Fixture fx;
        {
            // The same 140 extra lines as in the page break test, so that the preview has at least
            // three pages to leaf through.
            db::Connection y;
            y.open(fx.year, db::Key::fromPassword(kPassword));
            db::Transaction t(y);
            for (int i = 0; i < 140; ++i)
                y.execute(QStringLiteral("INSERT INTO SPDet VALUES (?, 2, 1, 1, 10, 10)"), {100 + i});
            t.commit();
        }
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setDestination(Engine::ToWindow);
        QCOMPARE(cr.run(), report::err::None);
        QPointer<report::PreviewWindow> w = cr.previewWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        const int count = w->pageCount();
        QVERIFY(count >= 3);
        auto* label = w->findChild<QLabel*>(QStringLiteral("lblPage"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Page 1 of %1").arg(count));
        // On the first page there is nothing to go back to, and on the last, checked further down,
        // nothing to go on to.
        QVERIFY(!w->findChild<QToolButton*>(QStringLiteral("cmdPrevious"))->isEnabled());
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
        QCOMPARE(w->currentPage(), 2);
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmdLast")), Qt::LeftButton);
        // arg fills both places with the same number, so this reads "Page 3 of 3" for three pages.
        QCOMPARE(label->text(), QStringLiteral("Page %1 of %1").arg(count));
        QVERIFY(!w->findChild<QToolButton*>(QStringLiteral("cmdNext"))->isEnabled());
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmdFirst")), Qt::LeftButton);
        QCOMPARE(w->currentPage(), 1);

        // Zoom changes the page's drawn size.
        auto* view = w->findChild<QWidget*>(QStringLiteral("pageView"));
        w->setZoomText(QStringLiteral("100%"));
        const int at100 = view->width();
        w->setZoomText(QStringLiteral("200%"));
        // At twice the zoom the width should about double. Asking for more than one and a half
        // times leaves room for a fixed border around the page.
        QVERIFY(view->width() > at100 * 3 / 2);
        // The page renders, from its first line on: the letterhead at the
        // top of the paper is drawn before any rule or box sets a pen.
        const QImage shot = view->grab().toImage();
        // Looks for one dark pixel, grey below 60 out of 255, in the rows from fromY up to but not
        // including toY. The bounds are in pixels of the grabbed picture.
        auto inkIn = [&](int fromY, int toY) {
            for (int y = fromY; y < toY; ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 60) return true;
            return false;
        };
        const double px = view->width() / 595.28;   // points to pixels, near enough
        QVERIFY(inkIn(int(40 * px), int(60 * px))); // company name
        QVERIFY(!inkIn(int(2 * px), int(30 * px))); // the margin above it stays blank

        const QString exported = fx.dir.filePath(QStringLiteral("export.pdf"));
        QString error;
        QVERIFY2(w->exportPdf(exported, &error), qPrintable(error));
        QVERIFY(pdfText(exported).contains(kCompany));
        w->close();
        // The window is deleted some time after close(), when the event loop runs, so the check
        // has to keep trying instead of looking once.
        QTRY_VERIFY(!w);

        // A window state other than 2 opens a normal window.
        cr.setWindowState(0);
        QCOMPARE(cr.run(), report::err::None);
        QVERIFY(!(cr.previewWindow()->windowState() & Qt::WindowMaximized));
        cr.previewWindow()->close();
    }

    // The file and the printer lay each page out as they draw it; the preview
    // keeps every page. Both give the same pages: texts, page numbers, group,
    // page and report totals, a subreport and grown fields across page breaks.
    void streamedPagesEqualHeldPages_data() {
        // The first column names a definition, of which register-pages.json is not a file beside
        // the others: the test writes it from register.json. The second asks for a few lines with
        // a product name that needs shaping.
        QTest::addColumn<QString>("definition");
        QTest::addColumn<bool>("shapedMiddlePage");
        QTest::newRow("register: groups, page numbers, page and report totals")
            << QStringLiteral("register.json") << false;
        // Pages of fast-path text and a page whose text needs the shaper, in turn.
        QTest::newRow("register: a shaped product name on a middle page only")
            << QStringLiteral("register.json") << true;
        QTest::newRow("quotation: a subreport with grown lines over pages")
            << QStringLiteral("quotation.json") << false;
        // The last page's page count is drawn in two places, the others' in one.
        QTest::newRow("register: the page count in the report footer too")
            << QStringLiteral("register-pages.json") << false;
    }
    void streamedPagesEqualHeldPages() {
        QFETCH(QString, definition);
        QFETCH(bool, shapedMiddlePage);
        Fixture fx;
        if (shapedMiddlePage) {
            db::Connection m;
            m.open(fx.master, db::Key::fromPassword(kPassword));
            // The name starts with a Greek letter, which takes the shaped path, while the other
            // product names take the fast one.
            m.execute(QStringLiteral("INSERT INTO PrdMst VALUES (3, ?)"), {QStringLiteral("Ωmega Bolt M12")});
        }
        {
            db::Connection y;
            y.open(fx.year, db::Key::fromPassword(kPassword));
            db::Transaction t(y);
            for (int i = 0; i < 140; ++i)
                y.execute(QStringLiteral("INSERT INTO SPDet VALUES (?, 2, ?, 1, 10, ?)"),
                          {100 + i, shapedMiddlePage && i >= 70 && i < 74 ? 3 : 1, 10 + i});
            // Fifty long terms for document 1, numbered from 10 so they do not clash with the
            // Fixture's 1 to 3. The texts count from 0, so the last one reads "Term 49".
            for (int i = 0; i < 50; ++i)
                y.execute(
                    QStringLiteral("INSERT INTO SPTerm VALUES (1, ?, ?)"),
                    {10 + i,
                     QStringLiteral("Term %1: the goods are inspected at our works and rejected material is "
                                    "returned at the supplier's cost within fifteen days of receipt")
                         .arg(i)});
            t.commit();
        }
        const bool isRegister = definition.startsWith(QLatin1String("register"));
        const QString pagesDef = fx.dir.filePath(QStringLiteral("register-pages.json"));
        if (definition == QLatin1String("register-pages.json")) {
            QFile in(defPath("register.json"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            // Takes the register as it is and adds one element to the report footer, so the
            // variant follows later changes to register.json by itself.
            QJsonObject def = QJsonDocument::fromJson(in.readAll()).object();
            QJsonObject footer = def.value(QLatin1String("reportFooter")).toObject();
            QJsonArray elements = footer.value(QLatin1String("elements")).toArray();
            elements.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("pageNumber")},
                                        {QStringLiteral("text"), QStringLiteral("{pages} pages in all")},
                                        {QStringLiteral("x"), 0},
                                        {QStringLiteral("y"), 6},
                                        {QStringLiteral("w"), 200}});
            footer.insert(QStringLiteral("elements"), elements);
            def.insert(QStringLiteral("reportFooter"), footer);
            QFile out(pagesDef);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QJsonDocument(def).toJson());
        }
        Engine cr;
        // Called before each of the three runs, so that each starts from the same settings and
        // only the destination differs.
        auto settings = [&] {
            if (isRegister) {
                fx.registerSettings(cr, kRange);
                if (definition == QLatin1String("register-pages.json")) cr.setReportFileName(pagesDef);
                return;
            }
            cr.setReportFileName(defPath("quotation.json"));
            cr.setSelectionFormula(QStringLiteral("{SP.SPId} = {SPDet.SPId} and {SP.NewId} = 1"));
            cr.setPassword(QStringLiteral("\n") + kPassword);
            cr.setFormulas(1, QStringLiteral("CompName= '") + kCompany + QLatin1Char('\''));
            cr.setDataFiles(0, fx.year);
            cr.setDataFiles(1, fx.year);
            cr.setDataFiles(2, fx.master);
            // Has to come after the main report's settings: the password and file 0 below belong
            // to the subreport and would otherwise overwrite the main ones.
            cr.setSubreportToChange(QStringLiteral("SubRptTerm"));
            cr.setPassword(QStringLiteral("\n") + kPassword);
            cr.setDataFiles(0, fx.year);
        };
        auto printTo = [](const report::Renderer& doc, const QString& path, QString* error) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            doc.setUpPrinter(printer);
            return doc.print(printer, error);
        };

        // The first run goes to the window, where all pages are kept, and gives the measure for
        // the other two. Its pages are written out twice, once through the export and once through
        // a printer.
        settings();
        cr.setDestination(Engine::ToWindow);
        QCOMPARE(cr.run(), report::err::None);
        QPointer<report::PreviewWindow> w = cr.previewWindow();
        QVERIFY(w);
        const int heldPages = w->pageCount();
        QVERIFY2(heldPages >= 3, qPrintable(QString::number(heldPages)));
        const QString heldPdf = fx.dir.filePath(QStringLiteral("held.pdf")),
                      heldPrint = fx.dir.filePath(QStringLiteral("held-print.pdf"));
        QString error;
        QVERIFY2(w->exportPdf(heldPdf, &error), qPrintable(error));
        QVERIFY2(printTo(w->pages(), heldPrint, &error), qPrintable(error));
        w->close();

        const QString streamPdf = fx.dir.filePath(QStringLiteral("streamed.pdf"));
        settings();
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(streamPdf);
        QCOMPARE(cr.run(), report::err::None);
        // The page count must be right although this run draws its pages as it goes and keeps none
        // of them for later.
        QCOMPARE(cr.lastRenderer()->pageCount(), heldPages);

        const QString streamPrint = fx.dir.filePath(QStringLiteral("streamed-print.pdf"));
        int pagesInHandler = 0;
        Engine::setPrintHandler([&](const report::Renderer& doc, const QString&, QString* why) {
            pagesInHandler = doc.pageCount();
            return printTo(doc, streamPrint, why);
        });
        settings();
        cr.setDestination(Engine::ToPrinter);
        QCOMPARE(cr.run(), report::err::None);
        QCOMPARE(pagesInHandler, heldPages);

        const QString held = pdfText(heldPdf);
        QCOMPARE(held.count(QLatin1Char('\f')), heldPages);
        // Each streamed result is compared with the held one that went the same way, export with
        // export and print with print. The two ways place text with different code, so comparing
        // across them could show differences that have nothing to do with streaming.
        QCOMPARE(pdfText(streamPdf), held);
        QCOMPARE(pdfText(streamPrint), pdfText(heldPrint));
        if (shapedMiddlePage) {
            const QStringList pages = held.split(QLatin1Char('\f'));
            QVERIFY(!pages.first().contains(QStringLiteral("Ωmega Bolt M12")));
            QVERIFY(!pages[heldPages - 1].contains(QStringLiteral("Ωmega Bolt M12")));
            QVERIFY2(held.count(QStringLiteral("Ωmega Bolt M12")) == 4, qPrintable(held));
        }
        if (isRegister) {
            QVERIFY2(held.contains(QStringLiteral("Page %1 of %1").arg(heldPages)), qPrintable(held));
            QVERIFY(!lineWith(held, {QStringLiteral("Grand Total"), QStringLiteral("12,533.50")}).isEmpty());
            const QStringList pages = held.split(QLatin1Char('\f'));
            const QString inAll = QStringLiteral("%1 pages in all").arg(heldPages);
            // The added element stands in the report footer, so its text belongs on the last page
            // of that definition and on no other page of either one.
            for (int p = 0; p < heldPages; ++p)
                QCOMPARE(pages[p].contains(inAll),
                         definition == QLatin1String("register-pages.json") && p == heldPages - 1);
        } else {
            QVERIFY2(held.contains(QLatin1String("Term 49: the goods")), qPrintable(held));
            QVERIFY(held.contains(QLatin1String("within fifteen days of receipt")));
        }
    }

    // A grown field prints a text that fits on one line, breaks a longer one
    // between words, keeps its own line breaks and takes any script.
    void grownTextsBreakBetweenWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines"); // 0: more than one
        QTest::newRow("fits") << QStringLiteral("Delivery ex works, Bhosari") << 1;
        QTest::newRow("longer than the field")
            << QStringLiteral("Rejected material is returned at the supplier's cost within fifteen days of "
                              "receipt, with the freight and the insurance both ways charged to the supplier")
            << 0;
        QTest::newRow("own line break") << QStringLiteral("Packing extra\nOctroi extra") << 2;
        QTest::newRow("Devanagari") << QStringLiteral("भुगतान तीस दिनों में") << 1;
        QTest::newRow("Devanagari, longer than the field")
            << QStringLiteral("माल की जाँच हमारे कारखाने में होगी और अस्वीकृत माल आपूर्तिकर्ता के खर्च पर पंद्रह "
                              "दिनों में लौटाया जाएगा तथा भाड़ा और बीमा दोनों ओर का आपूर्तिकर्ता देगा")
            << 0;
    }
    void grownTextsBreakBetweenWords() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        Fixture fx;
        {
            db::Connection y;
            y.open(fx.year, db::Key::fromPassword(kPassword));
            // The text under test becomes the only term in the file, so each line after the
            // subreport's heading belongs to it.
            y.execute(QStringLiteral("DELETE FROM SPTerm"));
            y.execute(QStringLiteral("INSERT INTO SPTerm VALUES (1, 1, ?)"), {text});
        }
        const QString out = fx.dir.filePath(QStringLiteral("terms.pdf"));
        Engine cr;
        cr.setReportFileName(defPath("quotation.json"));
        cr.setSelectionFormula(QStringLiteral("{SP.SPId} = {SPDet.SPId} and {SP.SPId} = 1"));
        cr.setPassword(QStringLiteral("\n") + kPassword);
        cr.setDataFiles(0, fx.year);
        cr.setDataFiles(1, fx.year);
        cr.setDataFiles(2, fx.master);
        cr.setSubreportToChange(QStringLiteral("SubRptTerm"));
        cr.setPassword(QStringLiteral("\n") + kPassword);
        cr.setDataFiles(0, fx.year);
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);

        // The lines after the subreport's heading, without the term's number.
        const QString extracted = pdfText(out);
        QStringList printed;
        bool inTerms = false;
        // Collects the lines below the heading and drops blank ones. The first one starts with the
        // term's number, so "1 " is taken off there and only there: a later line may begin with a
        // figure of its own.
        for (const QString& line : extracted.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.contains(QLatin1String("Terms and Conditions"))) {
                inTerms = true;
                continue;
            }
            if (!inTerms || t.isEmpty() || t.startsWith(QLatin1Char('\f'))) continue;
            printed << (printed.isEmpty() && t.startsWith(QLatin1String("1 ")) ? t.mid(2).trimmed() : t);
        }
        // 0 stands for "more than one", since the number of lines of a long text depends on font
        // measures that a test should not pin down.
        if (lines > 0)
            QCOMPARE(printed.size(), lines);
        else
            QVERIFY2(printed.size() > 1, qPrintable(extracted));
        // Every word prints once, in order, none cut.
        QCOMPARE(printed.join(QLatin1Char(' ')).simplified(),
                 QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
    }

    // A figure wider than its element prints whole inside it, apart from its
    // neighbours and at a readable size: smaller, and condensed beyond that.
    // A quantity kept as text is a figure too. Neighbours stand 2 points
    // apart, as the document prints place them.
    void figuresFitTheirElements_data() {
        // The printed texts are rate, amount and the total of two equal lines: 568.75 twice makes
        // 1,137.50. From row to row the figures grow while the elements keep their width, so each
        // row needs stronger means to fit.
        QTest::addColumn<QString>("qty"); // a text
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QStringList>("printed"); // rate, amount, total of two lines
        QTest::newRow("fits") << "12.5" << 45.5 << 568.75
                              << QStringList{QStringLiteral("45.50"), QStringLiteral("568.75"),
                                             QStringLiteral("1,137.50")};
        QTest::newRow("smaller") << "1250.75" << 1234567.25 << 98765432.5
                                 << QStringList{QStringLiteral("12,34,567.25"),
                                                QStringLiteral("9,87,65,432.50"),
                                                QStringLiteral("19,75,30,865.00")};
        QTest::newRow("condensed") << "4000.1234" << 9876543210.25 << 98765432109876.0
                                   << QStringList{QStringLiteral("9,87,65,43,210.25"),
                                                  QStringLiteral("9,87,65,43,21,09,876.00"),
                                                  QStringLiteral("19,75,30,86,42,19,752.00")};
    }
    void figuresFitTheirElements() {
        QFETCH(QString, qty);
        QFETCH(double, rate);
        QFETCH(double, amount);
        QFETCH(QStringList, printed);
        Fixture fx;
        {
            db::Connection y;
            y.open(fx.year, db::Key::fromPassword(kPassword));
            y.execute(QStringLiteral("DELETE FROM SPDet"));
            // Both lines are the same, so each figure must be found twice. The quantity under test
            // does not go into Qty, a number column, but as text into TermsDelevary of the
            // document.
            y.execute(QStringLiteral("INSERT INTO SPDet VALUES (1, 1, 1, 1, ?, ?), (2, 1, 2, 1, ?, ?)"),
                      {rate, amount, rate, amount});
            y.execute(QStringLiteral("UPDATE SP SET TermsDelevary = ? WHERE SPId = 1"), {qty});
        }
        const QString def = fx.dir.filePath(QStringLiteral("figures.json"));
        QFile f(def);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Elements stand at x 0 to 30, 32 to 82, 84 to 140 and 142 to 182, two points apart. The
        // limits checked below are these plus the margin of 36, so the two have to be changed
        // together.
        f.write("{\"title\": \"Figures\", \"page\": {\"size\": \"A4\", \"margins\": 36}, \"font\": "
                "{\"size\": 8.5},\n"
                "  \"tables\": [{\"name\": \"SP\", \"file\": 0}, {\"name\": \"SPDet\", \"file\": 1}],\n"
                "  \"sort\": [{\"field\": \"SPDet.SPDetId\"}],\n"
                "  \"detail\": {\"height\": 12, \"elements\": [\n"
                "    {\"type\": \"field\", \"field\": \"SP.TermsDelevary\", \"x\": 0, \"w\": 30, \"align\": "
                "\"right\"},\n"
                "    {\"type\": \"field\", \"field\": \"SPDet.Rate\", \"format\": \"#,##,##0.00\", \"x\": "
                "32, \"w\": 50, \"align\": \"right\"},\n"
                "    {\"type\": \"field\", \"field\": \"SPDet.Amt\", \"format\": \"#,##,##0.00\", \"x\": 84, "
                "\"w\": 56, \"align\": \"right\"},\n"
                "    {\"type\": \"text\", \"text\": \"after\", \"x\": 142, \"w\": 40}]},\n"
                "  \"reportFooter\": {\"height\": 14, \"elements\": [\n"
                "    {\"type\": \"total\", \"fn\": \"sum\", \"field\": \"SPDet.Amt\", \"format\": "
                "\"#,##,##0.00\", \"x\": 84, \"w\": 56,\n"
                "     \"bold\": true, \"align\": \"right\"},\n"
                "    {\"type\": \"text\", \"text\": \"after\", \"x\": 142, \"w\": 40}]}}");
        f.close();
        const QString out = fx.dir.filePath(QStringLiteral("figures.pdf"));
        Engine cr;
        cr.setReportFileName(def);
        cr.setSelectionFormula(QStringLiteral("{SP.SPId} = {SPDet.SPId} and {SP.SPId} = 1"));
        cr.setPassword(QStringLiteral("\n") + kPassword);
        cr.setDataFiles(0, fx.year);
        cr.setDataFiles(1, fx.year);
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);

        const QList<PdfWord> words = pdfWords(out);
        QVERIFY(!words.isEmpty());
        // Each figure is one word inside its element (the left margin is 36),
        // at least 6 points high, and the word after each line stands alone.
        struct Element {
            QString text;
            double left, right;
            int count;
        };
        // Two detail lines give each figure twice, the total comes once in the report footer, and
        // "after" stands behind both lines and the total, three times.
        const QList<Element> elements{{qty, 36, 66, 2},
                                      {printed[0], 68, 118, 2},
                                      {printed[1], 120, 176, 2},
                                      {printed[2], 120, 176, 1},
                                      {QStringLiteral("after"), 178, 218, 3}};
        for (const Element& e : elements) {
            int found = 0;
            for (const PdfWord& w : words) {
                // The whole word has to match. A figure that ran into its neighbour or was cut
                // would be read as another word, be passed over here, and then be missed in the
                // count below.
                if (w.text != e.text) continue;
                ++found;
                // Half a point of slack on either side takes up rounding in the reported boxes;
                // the gap between elements is two points, so touching a neighbour would still
                // fail.
                QVERIFY2(w.x0 >= e.left - 0.5 && w.x1 <= e.right + 0.5,
                         qPrintable(QStringLiteral("%1 at %2..%3").arg(w.text).arg(w.x0).arg(w.x1)));
                QVERIFY2(w.y1 - w.y0 >= 6,
                         qPrintable(QStringLiteral("%1 is %2 high").arg(w.text).arg(w.y1 - w.y0)));
            }
            QVERIFY2(found == e.count, qPrintable(e.text + QLatin1Char('\n') + pdfText(out)));
        }
    }

    // A name longer than its element that must print whole (shrink to fit)
    // prints inside the element in a smaller size, in any script, and its
    // neighbour stands alone.
    void namesShrinkToFitTheirElements_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Latin") << QStringLiteral("MAHARASHTRA MACHINE TOOLS AND WELDING WORKS");
        QTest::newRow("Devanagari") << QStringLiteral("श्री गणेश इंजीनियरिंग वर्क्स नाशिक");
        QTest::newRow("Latin and Devanagari") << QStringLiteral("Ward 4 श्री गणेश इंजीनियरिंग वर्क्स");
    }
    void namesShrinkToFitTheirElements() {
        QFETCH(QString, name);
        Fixture fx;
        {
            db::Connection y;
            y.open(fx.year, db::Key::fromPassword(kPassword));
            // Leaves document 1 with a single line, so the detail prints once and each word of the
            // name is expected exactly once.
            y.execute(
                QStringLiteral("DELETE FROM SPDet WHERE SPId = 1 AND SPDetId <> (SELECT min(SPDetId) FROM "
                               "SPDet WHERE SPId = 1)"));
            y.execute(QStringLiteral("UPDATE SP SET TermsDelevary = ? WHERE SPId = 1"), {name});
        }
        const QString def = fx.dir.filePath(QStringLiteral("names.json"));
        QFile f(def);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name gets 90 points and "after" starts two points behind it. With the margin of 36
        // that is 36 to 126 for the name and 128 for its neighbour, the limits used below.
        f.write("{\"title\": \"Names\", \"page\": {\"size\": \"A4\", \"margins\": 36}, \"font\": "
                "{\"size\": 10},\n"
                "  \"tables\": [{\"name\": \"SP\", \"file\": 0}, {\"name\": \"SPDet\", \"file\": 1}],\n"
                "  \"detail\": {\"height\": 14, \"elements\": [\n"
                "    {\"type\": \"field\", \"field\": \"SP.TermsDelevary\", \"x\": 0, \"w\": 90, "
                "\"shrinkToFit\": true},\n"
                "    {\"type\": \"text\", \"text\": \"after\", \"x\": 92, \"w\": 40}]}}");
        f.close();
        const QString out = fx.dir.filePath(QStringLiteral("names.pdf"));
        Engine cr;
        cr.setReportFileName(def);
        cr.setSelectionFormula(QStringLiteral("{SP.SPId} = {SPDet.SPId} and {SP.SPId} = 1"));
        cr.setPassword(QStringLiteral("\n") + kPassword);
        cr.setDataFiles(0, fx.year);
        cr.setDataFiles(1, fx.year);
        cr.setDestination(Engine::ToFile);
        cr.setPrintFileName(out);
        QCOMPARE(cr.run(), report::err::None);

        const QList<PdfWord> words = pdfWords(out);
        QVERIFY(!words.isEmpty());
        QStringList nameWords;
        int after = 0;
        // Everything on the page is either "after" or part of the name, so the words left over,
        // joined in reading order, must give back the name in full.
        for (const PdfWord& w : words) {
            const double x0 = w.x0, x1 = w.x1;
            const QString& word = w.text;
            if (word == QLatin1String("after")) {
                ++after;
                QVERIFY2(x0 >= 128 - 0.5, qPrintable(QStringLiteral("after at %1").arg(x0)));
                continue;
            }
            nameWords << word;
            QVERIFY2(x0 >= 36 - 0.5 && x1 <= 126 + 0.5,
                     qPrintable(QStringLiteral("%1 at %2..%3").arg(word).arg(x0).arg(x1)));
        }
        QCOMPARE(after, 1);
        QCOMPARE(nameWords.join(QLatin1Char(' ')), name);
    }

    // A page range on the printer from a run that lays pages out as it prints.
    void printerPageRange() {
        Fixture fx;
        {
            db::Connection y;
            y.open(fx.year, db::Key::fromPassword(kPassword));
            db::Transaction t(y);
            for (int i = 0; i < 140; ++i)
                y.execute(QStringLiteral("INSERT INTO SPDet VALUES (?, 2, 1, 1, 10, 10)"), {100 + i});
            t.commit();
        }
        const QString out = fx.dir.filePath(QStringLiteral("range.pdf"));
        int pages = 0;
        // The count is asked for before a page is printed, and it must be the count of the whole
        // report: the page that comes out says "Page 2 of" that number, although it is the only
        // one printed.
        Engine::setPrintHandler([&](const report::Renderer& doc, const QString&, QString* error) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            doc.setUpPrinter(printer);
            pages = doc.pageCount();
            // First and last page of the range, counted from 1 and both included, so 2, 2 prints a
            // single page.
            return doc.print(printer, error, 2, 2);
        });
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setDestination(Engine::ToPrinter);
        QCOMPARE(cr.run(), report::err::None);
        QVERIFY(pages >= 3);
        const QString text = pdfText(out);
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        QVERIFY2(text.contains(QStringLiteral("Page 2 of %1").arg(pages)), qPrintable(text));
        QVERIFY(!text.contains(kCompany)); // the letterhead is on page 1 only
    }

    // A window may use one engine for several reports, and a setting left over from the last one
    // would change the next. Afterwards a run fails for want of settings instead of repeating the
    // old report, and the destination is back at the window.
    void resetClearsEverySetting() {
        Fixture fx;
        Engine cr;
        fx.registerSettings(cr, kRange);
        cr.setSubreportToChange(QStringLiteral("X"));
        cr.setDestination(Engine::ToFile);
        cr.reset();
        QVERIFY(cr.reportFileName().isEmpty());
        QVERIFY(cr.selectionFormula().isEmpty());
        QVERIFY(cr.formulas(1).isEmpty());
        QVERIFY(cr.dataFiles(0).isEmpty());
        QVERIFY(cr.subreportToChange().isEmpty());
        QCOMPARE(cr.destination(), int(Engine::ToWindow));
        QCOMPARE(cr.run(), report::err::Settings);
    }

    // However many pages a file has, every cross reference points at its
    // object and the page tree lists every page, in order, and nothing else.
    void crossReferencesPointAtTheirObjects() {
        // Reads the finished file byte by byte instead of trusting a viewer, since PDF readers
        // often repair a wrong table silently.
        constexpr int kPages = 6000; // page tree and cross references of several 64 KB pieces
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.pdf"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The writer works on the open file, and both live in this block, so the file is
            // written out and closed before it is read back below.
            report::PdfWriter pdf(&out, QStringLiteral("Pages"));
            std::vector<int> late;
            for (int i = 0; i < kPages; ++i) {
                pdf.beginPage(595, 842);
                pdf.line(10, 10 + i % 800, 200, 10 + i % 800, 0.5);
                // Every seventh page, 858 in all, gets an object number for content that will be
                // written after all pages. Zero means that the page has no such part. Object
                // numbers and places in the file thus stop running in step, which is the hard case
                // for the table.
                const int object = i % 7 == 0 ? pdf.reserveObject() : 0;
                pdf.endPage(object);
                if (object) late.push_back(object);
            }
            // Fills the reserved objects after the last page has ended. Each number handed out has
            // to be written before finish, or its entry in the table would point at nothing.
            for (int object : late) {
                pdf.beginLate(595, 842);
                pdf.box(20, 20, 100, 50, 1, 0.9);
                pdf.writeLate(object);
            }
            QString error;
            QVERIFY2(pdf.finish(&error), qPrintable(error));
        }
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray file = in.readAll();

        // The last one counts, as a PDF is read from its end. The word and its line feed take ten
        // characters, hence the 10 below.
        const qsizetype startxref = file.lastIndexOf("startxref\n");
        QVERIFY(startxref > 0);
        const qint64 xrefAt = file.mid(startxref + 10).split('\n').value(0).toLongLong();
        QVERIFY(file.mid(xrefAt).startsWith("xref\n0 "));
        // "xref" and its line feed take five bytes; the next line holds the first number and the
        // count, and the entries begin after it. The count itself starts at byte 7, behind "0 ".
        const qsizetype firstEntry = file.indexOf('\n', xrefAt + 5) + 1;
        const int count = file.mid(xrefAt + 7, firstEntry - 1 - (xrefAt + 7)).toInt();
        // Each page needs at least a page object and its content, so fewer than 12,000 entries
        // would mean that some are missing.
        QVERIFY2(count > 2 * kPages, qPrintable(QString::number(count)));
        // Entry 0 is the head of the list of free objects and has this fixed form. Entries are
        // exactly 20 bytes long, blank and line feed included, so that a reader can jump to entry
        // i.
        QVERIFY(file.mid(firstEntry, 20) == "0000000000 65535 f \n");
        std::vector<qint64> offset(size_t(count), -1);
        // Entry i gives the byte where object i begins, in ten digits. Each is followed to its
        // place, where the object's own number must stand; one wrong byte in the count of written
        // data shifts all that follow.
        for (int i = 1; i < count; ++i) {
            const QByteArray entry = file.mid(firstEntry + 20 * qsizetype(i), 20);
            QVERIFY2(entry.size() == 20 && entry.endsWith(" 00000 n \n"), entry.constData());
            offset[size_t(i)] = entry.left(10).toLongLong();
            QVERIFY2(file.mid(offset[size_t(i)]).startsWith(QByteArray::number(i) + " 0 obj\n"),
                     qPrintable(QStringLiteral("object %1").arg(i)));
        }
        // Directly behind the last entry the trailer begins, and its size is the number of entries
        // with the free one included.
        QVERIFY(file.mid(firstEntry + 20 * qsizetype(count))
                    .startsWith("trailer\n<< /Size " + QByteArray::number(count) + " "));

        const qsizetype kids = file.indexOf("<< /Type /Pages /Kids [");
        QVERIFY(kids > 0);
        const qsizetype kidsEnd = file.indexOf(']', kids);
        QVERIFY(file.mid(kidsEnd).startsWith("] /Count " + QByteArray::number(kPages) + " >>"));
        // The 23 skipped characters are the text searched for above. Each reference is three
        // words, such as "12 0 R", so 6,000 pages make 18,000 words; simplified() evens out line
        // breaks in the list.
        const QList<QByteArray> refs = file.mid(kids + 23, kidsEnd - kids - 23).simplified().split(' ');
        QCOMPARE(refs.size(), 3 * kPages);
        qint64 previous = 0;
        for (qsizetype i = 0; i < refs.size(); i += 3) {
            QCOMPARE(refs[i + 1] + refs[i + 2], QByteArray("0R"));
            const int object = refs[i].toInt();
            QVERIFY(object > 0 && object < count);
            // Strictly rising places in the file prove the order, and also that no page is listed
            // twice.
            QVERIFY(offset[size_t(object)] > previous); // pages in the order they were drawn
            previous = offset[size_t(object)];
            QVERIFY2(file.mid(offset[size_t(object)])
                         .startsWith(QByteArray::number(object) + " 0 obj\n<< /Type /Page /"),
                     qPrintable(QStringLiteral("kid %1").arg(i / 3)));
        }

        // A second opinion from a program that reads the file by its own rules; it must count the
        // same pages and report no error on either output.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished(60000));
        const QString said = QString::fromUtf8(info.readAllStandardOutput() + info.readAllStandardError());
        QVERIFY2(info.exitCode() == 0 &&
                     said.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(kPages))) &&
                     !said.contains(QLatin1String("Error")),
                 qPrintable(said));
    }
};

// Makes a QApplication, which the preview window needs for its widgets and the printing and text
// layout for their fonts.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
