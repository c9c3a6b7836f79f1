// The order and requisition registers: captions, report files, titles and
// selection formulas by window and kind; the windows' run checks; and the
// registers of the sample year run through the report engine and read back
// from the PDF with pdftotext (documents, groups, line values, nets and
// totals worked out from the stored lines and charges).
//
// Set REPORTS_PDF_DIR to a folder to keep a copy of each PDF made here.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Planted.h"
#include "Prompts.h"
#include "ReportTestKit.h"
#include "RunToPdf.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "platform/report/Data.h"
#include "platform/report/Definition.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Validation.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RegisterBooks.h"
#include "reports/RptQuotPrdWse.h"
#include "reports/RptQuotPrtyWse.h"
#include "reports/RptSODatewise.h"
#include "reports/RptSOPrdWse.h"
#include "reports/RptSOPrtyWse.h"
#include "reports/RptWIPPrdWse.h"
#include "reports/RptWIPPrtyWse.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>

using testsupport::ProgramFolder;
using testsupport::Prompts;
using namespace reports;
using namespace reportstest;

namespace {

// A stored order line: quantity (-1 for "Open"), rate and discount.
OrderLineInput line(qint64 id, const QString& name, const Currency& qty, const Currency& rate,
                    const Currency& disc = {}) {
    // Fields not set here keep the defaults of OrderLineInput, so a figure built from this line
    // depends on the quantity, rate and discount alone. The discount is an amount for the whole
    // line, not a rate per piece.
    OrderLineInput l;
    l.spOrdDetId = id;
    l.productName = name;
    l.qty = qty;
    l.rate = rate;
    l.disc1Val = disc;
    return l;
}

// A document "BR/<no>" of the open year (year 2) and a line of it, stored as a test's fixture.
void storeDocument(int id, int newId, int docId, int no, const QDate& date, int actId = 32,
                   const QString& remark = {}) {
    // OldId is always 2 and the prefix always BR/, even where docId is 2 or 1, so a document of
    // another year needs its own INSERT. RoundUp is 0, which makes a document's net the plain sum
    // of its lines. The argument id is the key SPOrdId that lines point at; docId is the kind of
    // document (1 sales, 2 purchase, 5 requisition).
    Globals::cnYear.execute(
        QStringLiteral(
            "INSERT INTO SPOrd (SPOrdId, NewId, OldId, DocId, DocPref, DocNo, DocDate, ActId, DocRmk, "
            "RoundUp) VALUES (?, ?, 2, ?, 'BR/', ?, ?, ?, ?, 0)"),
        {id, newId, docId, no, date, actId, remark});
}
// Here docId is the key given to storeDocument as id, not the kind of document. Both tax and
// second discount amounts are stored as 0, so a line is worth quantity x rate - disc: quantity 5
// at 100 with a discount of 2 gives 498. With the defaults it is product 9 at a rate of 10.
void storeLine(int id, int docId, int srNo, double qty, int prdId = 9, double rate = 10, double disc = 0) {
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, "
                       "Rate, Disc1Val, Disc2Val, STax1Val) VALUES (?, ?, ?, ?, ?, 1, ?, ?, 0, 0)"),
        {id, docId, srNo, prdId, qty, rate, disc});
}

// Hands out the window as the base class, so one test body can serve all three registers from an
// int in its data row.
std::unique_ptr<SORegister> makeWindow(OrderRegister kind, int docId) {
    switch (kind) {
    case OrderRegister::Datewise:
        return std::make_unique<RptSODatewise>(docId);
    case OrderRegister::PartyWise:
        return std::make_unique<RptSOPrtyWse>(docId);
    case OrderRegister::ProductWise:
        return std::make_unique<RptSOPrdWse>(docId);
    }
    // Reached when the int cast to OrderRegister is none of the three enumerators; the callers use
    // the result without a check, so a new kind needs a case above.
    return nullptr;
}

// Accepts a name in the chooser as the user does.
void choose(SORegister& w, const QString& name) {
    // The option has to be clicked first: windowPieces shows that the chooser starts disabled. The
    // text is then set directly and its validation run by hand, since no focus change happens here
    // to start it. A failing QVERIFY leaves only this helper, and the calling test runs on.
    w.OptSelected->click();
    w.CmbSelected->setEditText(name);
    QVERIFY(ui::Validation::of(&w)->validate(w.CmbSelected));
}

// The lines a register's detail prints, in print order: the values of
// `fields` (as its definition names them; of a text its first line) joined
// by " | ", read through the settings of the window's last run.
QStringList printedLines(const ProgramFolder& folder, SORegister& w, OrderRegister kind, int docId,
                         const QStringList& fields) {
    // Each failure comes back as a list holding just the message, so a caller that compares lists
    // shows the cause in its own failure text. The window must have run before: the selection and
    // data files are taken from its report control, and the rows are read a second time without
    // printing.
    QString error;
    const auto def = report::Definition::load(folder.file(registerFile(kind, docId)), &error);
    if (!def) return {error};
    std::vector<size_t> columns;
    for (const QString& f : fields) {
        // A field such as "PrnLine.QtyText" is cut at its first dot into the table PrnLine and the
        // column QtyText. The column is matched without letter case, but only within that table,
        // since several tables carry columns of the same name.
        const int table = def->tableIndex(f.section(QLatin1Char('.'), 0, 0));
        const QString column = f.section(QLatin1Char('.'), 1);
        size_t i = 0;
        while (i < def->columns.size() && (def->columns[i].table != table ||
                                           def->columns[i].column.compare(column, Qt::CaseInsensitive) != 0))
            ++i;
        // The index has run off the end, so the definition does not read this field. Returning
        // here keeps a bad index out of the sink, which uses the collected ones unchecked.
        if (i == def->columns.size()) return {QStringLiteral("no field ") + f};
        columns.push_back(i);
    }
    // The body gets the selection and the files the run left behind, so these rows are the ones
    // that run selected and not a fresh query of the test's own.
    report::BodySettings main;
    main.selection = w.Cr.selectionFormula();
    for (int i = 0; i <= 5; ++i)
        main.dataFiles.insert(i, w.Cr.dataFiles(i));
    report::ReportData data;
    // No subreport settings are passed, as only rows of the main report are collected here.
    if (!data.prepare(*def, main, {}, Globals::dbKey(), &error)) return {error};
    // Collects one text per detail row. The report engine calls it in print order, so the order of
    // the list is itself part of what the tests compare.
    struct Lines : report::RowSink {
        const std::vector<size_t>* columns = nullptr;
        QStringList lines;
        // The group level is ignored because the tests that use this look at the lines, not at the
        // headings between them.
        void rowWithHeaders(int, const report::Row& row) override {
            QStringList values;
            for (size_t c : *columns)
                values << row[c].toString().section(QLatin1Char('\n'), 0, 0);
            // The joined text is later taken apart again by its position between the separators,
            // so the order of the fields given by the caller fixes each index.
            lines << values.join(QStringLiteral(" | "));
        }
        void groupFooter(int, const report::Row&, const std::vector<report::Accumulator>&) override {}
        void finish(const report::Row*, const std::vector<report::Accumulator>&) override {}
    } sink;
    // The sink only points at the vector, which therefore has to outlive runMain below.
    sink.columns = &columns;
    // When a run breaks off, the rows gathered so far are dropped and the error stands alone in
    // the list, so a partial result cannot pass for a complete one.
    if (!data.runMain(sink, &error)) return {error};
    return sink.lines;
}

// A row passes when one printed line holds its parts, wherever that line stands; order is not
// checked, so callers compare positions themselves. The absent texts are searched as plain
// substrings in the whole text, so BR/1 would also be found in BR/10. The first miss leaves this
// helper only.
void expectRows(const QString& text, const QList<QStringList>& rows, const QStringList& absent) {
    for (const QStringList& row : rows)
        QVERIFY2(!lineWith(text, row).isEmpty(),
                 qPrintable(row.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral("\n") + text));
}

// The top groups a register's last run prints, one "code | name | total"
// each in print order: the code and name its header shows (of its first
// row) and its footer's sum of `valueField`, read through the settings of
// that run.
QStringList printedGroups(RptFrame& w, const QString& codeField, const QString& nameField,
                          const QString& valueField) {
    // Works like printedLines, but takes group headings and footers instead of rows and loads the
    // definition by the file name the run used. Errors come back as a one-entry list, which the
    // caller tells apart by its size.
    QString error;
    w.Cr.setSubreportToChange(QString()); // the main report's settings
    const auto def = report::Definition::load(w.Cr.reportFileName(), &error);
    if (!def) return {error};
    // Turns "Table.Column" into an index into the definition's columns, or -1 when the table or
    // the column is not there. The three results are checked together before any row is read.
    auto columnOf = [&](const QString& f) {
        const int table = def->tableIndex(f.section(QLatin1Char('.'), 0, 0));
        const QString column = f.section(QLatin1Char('.'), 1);
        for (size_t i = 0; i < def->columns.size(); ++i)
            if (def->columns[i].table == table &&
                def->columns[i].column.compare(column, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const int code = columnOf(codeField), name = columnOf(nameField), value = columnOf(valueField);
    if (code < 0 || name < 0 || value < 0) return {QStringLiteral("a field is not in the definition")};
    report::BodySettings main;
    main.selection = w.Cr.selectionFormula();
    // Files the run left unset are skipped, so the engine sees an index only where the run gave it
    // a path.
    for (int i = 0; i <= 13; ++i)
        if (!w.Cr.dataFiles(i).isEmpty()) main.dataFiles.insert(i, w.Cr.dataFiles(i));
    // Its subreports' files as the run set them (their rows are not read here).
    QHash<int, report::BodySettings> subs;
    // The report control shows the data files of one report at a time, so each subreport is
    // selected by name before its files are read. The settings are keyed by the subreport's place
    // in the definition, and the selection is taken from the definition and not from the window.
    for (size_t k = 0; k < def->subreports.size(); ++k) {
        w.Cr.setSubreportToChange(def->subreports[k]->name);
        report::BodySettings sub;
        sub.selection = def->subreports[k]->selection;
        for (int i = 0; i <= 13; ++i)
            if (!w.Cr.dataFiles(i).isEmpty()) sub.dataFiles.insert(i, w.Cr.dataFiles(i));
        subs.insert(int(k), sub);
    }
    // Back to the main report, so whatever reads the control after this loop sees the main
    // report's settings again and not those of the last subreport.
    w.Cr.setSubreportToChange(QString());
    report::ReportData data;
    if (!data.prepare(*def, main, subs, Globals::dbKey(), &error)) return {error};
    // Pairs each top group's heading with its footer: the heading is remembered when the group
    // opens and written out with the total when it closes.
    struct Groups : report::RowSink {
        int code = -1, name = -1, value = -1;
        QStringList groups;
        QString head;
        // Only a row that opens the outermost group (level 0) replaces the heading. Rows that open
        // an inner group or none leave it, so the heading stays that of the group's first row.
        void rowWithHeaders(int first, const report::Row& row) override {
            if (first == 0)
                head = row[size_t(code)].toString() + QStringLiteral(" | ") + row[size_t(name)].toString();
        }
        void groupFooter(int level, const report::Row&,
                         const std::vector<report::Accumulator>& totals) override {
            // Footers of inner groups carry subtotals and would add entries between the top
            // groups.
            if (level != 0) return;
            // Stays in the result when the footer has no sum over the wanted column, so the
            // comparison fails with a text that tells why.
            QString total = QStringLiteral("no total");
            // A footer may hold several accumulators, such as counts or sums of other columns;
            // both the column and the function have to match. The sum is kept in raw currency
            // units and turned into text with two decimals, such as 12.00.
            for (const report::Accumulator& a : totals)
                if (a.column == value && a.fn == report::TotalFn::Sum)
                    total = Currency::fromRaw(a.sum).toString(2);
            // Added as the footer arrives, so the list follows the order in which groups close,
            // which for top groups is the print order.
            groups << head + QStringLiteral(" | ") + total;
        }
        void finish(const report::Row*, const std::vector<report::Accumulator>&) override {}
    } sink;
    // The indexes found above are handed over before the run; left at -1 they would go into the
    // row as a huge index on the first heading.
    sink.code = code;
    sink.name = name;
    sink.value = value;
    if (!data.runMain(sink, &error)) return {error};
    return sink.groups;
}

// The body of streamedLinesOfAnotherFileAreRefused: a file of this run's
// figures copied into a planted masters file and read through the data layer.
void plantedStreamedLines() {
    QFETCH(bool, ownMark);
    QFETCH(int, spoil);
    // The figures are made for April 2026 and kind 2, product wise, because that register streams
    // its lines from the sorted runs this test spoils. The sample year has two purchase orders in
    // that month, so there are lines to work with.
    Folder f;
    FigureFile figures;
    db::Connection& cn = figures.create(Globals::dbKey());
    writeRegisterFigures(cn, Globals::cnYear, Globals::cnMaster, 1, 2, 2, QDate(2026, 4, 1),
                         QDate(2026, 4, 30), OrderRegister::ProductWise);
    // Without lines there would be no run to copy, and the checks further down would prove
    // nothing.
    QVERIFY(cn.scalar(QStringLiteral("SELECT count(*) FROM PrnLine")).toInt() > 0);
    // PrnLine is a virtual table, so its stored CREATE statement names the module and carries the
    // mark of this run. The text is used again below to declare the planted table.
    const QString declared =
        cn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'PrnLine'")).toString();
    QVERIFY2(declared.contains(QStringLiteral("order_print_lines")), qPrintable(declared));
    // The first piece begins at the start of an item, which the offsets below rely on: it opens
    // with the length of a key.
    QByteArray piece =
        cn.scalar(QStringLiteral("SELECT Piece FROM SortRun ORDER BY rowid LIMIT 1")).toByteArray();
    // The spoiling below reads and writes at offsets near the start, so the piece must be longer
    // than the first few length fields.
    QVERIFY(piece.size() > 16);
    // Cuts the piece in the middle of whatever item lies there. The case without a mark uses it as
    // well, but there the refusal does not depend on the bytes.
    if (spoil == 0) piece.chop(piece.size() / 2);
    // Read low byte first these four bytes are 0x7fffffff, or 2,147,483,647, put in place of the
    // first key's length and far beyond the piece.
    if (spoil == 1) piece.replace(0, 4, QByteArray("\xff\xff\xff\x7f", 4));
    if (spoil >= 3) {
        // The stored length of a later line's row (its third, or the last
        // whole one of the piece): huge, one past the piece, one short (its
        // last value cut), taking in the next item's first bytes, or taking
        // in bytes put after its values.
        // A stored length, as the machine lays out a 32-bit number.
        auto lengthAt = [&piece](qsizetype at) {
            // Goes from the highest byte to the lowest, so the first byte is the least significant
            // one: 05 01 00 00 gives 0x105, or 261. Reading byte by byte also spares any rule of
            // alignment.
            quint32 n = 0;
            for (int i = 3; i >= 0; --i)
                n = n << 8 | uchar(piece.at(at + i));
            return n;
        };
        // A piece is a row of items, each made of a key length, the key, a row length and the row.
        // The loop steps over the key and then the row, and notes where each row length stands, so
        // a later one can be spoilt without touching the items before it.
        QList<qsizetype> rowLengths; // where each row's length is stored
        for (qsizetype at = 0; at + 4 <= piece.size();) {
            at += 4 + qsizetype(lengthAt(at));
            // The piece may end after a key whose row length is not whole; such an item is not
            // noted.
            if (at + 4 > piece.size()) break;
            rowLengths << at;
            at += 4 + qsizetype(lengthAt(at));
        }
        // With at least five rows, the third and the last but one both exist and are different
        // rows, and items follow each of them.
        QVERIFY(rowLengths.size() > 4);
        // Case 6 lengthens a row by four bytes, so it needs a row with another item behind it; the
        // last but one has that. The other cases take the third row, so two whole items are read
        // before the spoilt one.
        const qsizetype at = spoil == 6 ? rowLengths[rowLengths.size() - 2] : rowLengths[2];
        const quint32 n = lengthAt(at);
        // For a piece of 300 bytes with the length stored at 100, 196 bytes follow the length
        // field, so case 4 writes 197, one too many. Case 5 takes one byte off the true length,
        // and cases 6 and 7 add four to it.
        const quint32 spoilt = spoil == 3   ? 0xfffffff0u
                               : spoil == 4 ? quint32(piece.size() - at - 4 + 1)
                               : spoil == 5 ? n - 1
                                            : n + 4; // 6, 7
        // Writes the low byte first, the same layout lengthAt reads. The piece keeps its size
        // here; only case 7 then adds four bytes behind the row's own values, so the longer length
        // stays within the row's bytes and the next item still starts where the length says.
        for (int i = 0; i < 4; ++i)
            piece[at + i] = char(spoilt >> (8 * i));
        // Bytes after the row's values that its length takes in, the items after it whole.
        if (spoil == 7) piece.insert(at + 4 + qsizetype(n), QByteArray(4, '\x01'));
    }
    // The lengths of the key and the row stay true here, so the error has to be found while the
    // values inside the row are decoded.
    if (spoil == 2) {
        // The row's length stays, its first value claims more than the row holds.
        quint32 keyLength = 0;
        // Copies the first key's length in the machine's own layout, as it was stored.
        std::memcpy(&keyLength, piece.constData(), 4);
        // The first value starts after the key length (4 bytes), the key itself and the row length
        // (4 bytes): with a key of 20 bytes that is offset 28.
        const qsizetype row = 4 + qsizetype(keyLength) + 4;
        piece[row] = char(3); // a text of 2^28 - 1 bytes
        // The length of the text is stored seven bits to a byte, the top bit saying that more
        // follows: ff ff ff 7f gives 28 one bits, or 268,435,455.
        piece.replace(row + 1, 4, QByteArray("\xff\xff\xff\x7f", 4));
    }
    // A company's masters file as another program could write it.
    const QString path = f.out(QStringLiteral("source-M1.sdb"));
    {
        // The connection lives only in this block, so it is closed before the file is changed from
        // outside below.
        db::Connection planted;
        planted.create(path, Globals::dbKey());
        // The two tables a streamed table reads: the pieces by rowid, and a list with the first
        // and last piece of each run. One run made of piece 1 alone is enough.
        planted.execute(QStringLiteral("CREATE TABLE SortRun (Piece BLOB NOT NULL)"));
        planted.execute(
            QStringLiteral("CREATE TABLE SortRunList (First INTEGER NOT NULL, Last INTEGER NOT NULL)"));
        planted.execute(QStringLiteral("INSERT INTO SortRun (rowid, Piece) VALUES (1, ?)"),
                        {QVariant(piece)});
        planted.execute(QStringLiteral("INSERT INTO SortRunList VALUES (1, 1)"));
    }
    // Takes over the declaration of this run's own table and renames it to PrdMst, a table that a
    // masters file is expected to hold.
    QString sql = declared;
    sql.replace(QStringLiteral("PrnLine"), QStringLiteral("PrdMst"));
    // The mark is the letter m with 32 hexadecimal digits and a comma. Taking it out turns the
    // text into a declaration that does not come from this run.
    if (!ownMark) sql.remove(QRegularExpression(QStringLiteral("\\bm[0-9a-f]{32},")));
    QString failure;
    // The declaration is written straight into sqlite_master, so no module is called when the
    // table is made. The root page is 0, as SQLite keeps it for virtual tables, and single quotes
    // are doubled because the text goes into a quoted literal.
    QVERIFY2(testsupport::changeAsAnotherProgram(
                 path, Globals::dbKey(),
                 {QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                                 "VALUES ('table', 'PrdMst', 'PrdMst', 0, '%1')")
                      .arg(sql.replace(QLatin1Char('\''), QStringLiteral("''")))},
                 &failure),
             qPrintable(failure));
    // Opening and reading share one try block because the two refusals come at different moments:
    // without the mark when the file opens, with it when the spoilt bytes are reached.
    try {
        db::Connection source;
        source.open(path, Globals::dbKey());
        // Every column of every row is fetched, since the damage may lie in a later row and two
        // good rows come before it.
        for (db::Recordset rs = source.query(QStringLiteral("SELECT * FROM PrdMst")); !rs.eof(); rs.next())
            for (int i = 0; i < rs.fieldCount(); ++i)
                rs.value(i);
        QFAIL("the planted table was read");
    } catch (const db::DbError& e) {
        // The wording tells the two refusals apart, so a marked table turned away at opening,
        // before its bytes were read, would fail here.
        QVERIFY2(e.description().contains(ownMark ? QStringLiteral("damaged")
                                                  : QStringLiteral("holds a virtual table PrdMst")),
                 qPrintable(e.description()));
    }
}

} // namespace

// Each test that needs the databases builds its own Folder first and works through Globals, so
// rows it adds do not reach the next test. The tests come in pairs: a _data slot gives the rows
// and the slot of the same name runs once for each. Most print through a real window to a PDF and
// compare the text with amounts worked out by hand.
class TestRegisters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row, not only before each test. Clearing the registry keeps windows
    // registered by one test from being found in another.
    void init() {
        WindowRegistry::clear();
        // The windows take today as their default To date, which is why so many expected titles
        // and formulas end on 15-06-2026.
        testsupport::coreSwitches().fixToday(QDate(2026, 6, 15));
    }
    // Qt Test calls this after a failed row too, so the shared state is put back even when a test
    // returns early from a QVERIFY.
    void cleanup() {
        report::Engine::clearPrintHandler();
        testsupport::coreSwitches().releaseToday();
        // The shared kind is a global that several tests set; left as it was, it could reach a
        // window made by the next test.
        Globals::intDocId = 0;
        // Windows let go with deleteLater are deleted only when this event is delivered, and no
        // event loop runs between tests. Sending it here ends them before the next test sets up
        // its folder.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The kinds 1, 2 and 5 have registers. Another kind still has a caption, the general one of
    // its window, but an empty file and an empty title, and refusedRuns shows that such a window
    // does not run.
    void namesByKind_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        const int d = int(OrderRegister::Datewise), pa = int(OrderRegister::PartyWise),
                  pr = int(OrderRegister::ProductWise);
        QTest::newRow("date, sales") << d << 1 << "Sales Order Report General"
                                     << "rptSOReport.rpt"
                                     << "Date Wise Sales Order report - from ";
        // Purchase orders and requisitions share one report file; title and caption tell them
        // apart. Changing the layout for one therefore changes it for the other as well.
        QTest::newRow("date, purchase") << d << 2 << "Purchase Order Report General"
                                        << "RptPOReportKMV.rpt"
                                        << "Date Wise Purchase Order report - from ";
        QTest::newRow("date, requisition") << d << 5 << "Buying Requisition Report General"
                                           << "RptPOReportKMV.rpt"
                                           << "Date Wise Buying Requisition report - from ";
        QTest::newRow("date, other kind") << d << 3 << "Date Wise Sales Order Report"
                                          << ""
                                          << "";
        QTest::newRow("party, sales") << pa << 1 << "Sales Order Party Wise"
                                      << "rptPrtyWseSO.rpt"
                                      << "Party Wise Sales Order report - from ";
        QTest::newRow("party, purchase") << pa << 2 << "Purchase Order Party Wise"
                                         << "RptPoPrtyKMV.rpt"
                                         << "Party Wise Purchase Order report - from ";
        QTest::newRow("party, requisition") << pa << 5 << "Buying Requisition Party wise"
                                            << "RptPoPrtyKMV.rpt"
                                            << "Party Wise Buying Requisition report - from ";
        QTest::newRow("party, no kind") << pa << 0 << "Party wise Sales Order Report"
                                        << ""
                                        << "";
        // By product the purchase side has a file of its own too, again shared by kinds 2 and 5.
        QTest::newRow("product, sales") << pr << 1 << "Sales Order Product Wise"
                                        << "rptPrdWseSO.rpt"
                                        << "Product Wise Sales Order report - from ";
        QTest::newRow("product, purchase") << pr << 2 << "Purchse Order Product wise"
                                           << "rptPrdWsePO.rpt"
                                           << "Product Wise Purchase Order report - from ";
        QTest::newRow("product, requisition") << pr << 5 << "Buying Requisition Product wise"
                                              << "rptPrdWsePO.rpt"
                                              << "Product Wise Buying Requisition report - from ";
        QTest::newRow("product, quotation") << pr << 198 << "Product Wise Sales Order Report"
                                            << ""
                                            << "";
    }
    void namesByKind() {
        QFETCH(int, window);
        QFETCH(int, docId);
        QFETCH(QString, caption);
        QFETCH(QString, file);
        QFETCH(QString, title);
        // The rows carry the enumerator as an int, so the cast back has to come before any call.
        const auto w = OrderRegister(window);
        QCOMPARE(registerCaption(w, docId), caption);
        QCOMPARE(registerFile(w, docId), file);
        QCOMPARE(registerTitle(w, docId), title);
        // Every register file named is one the build installs.
        if (!file.isEmpty())
            QVERIFY2(QFile::exists(QDir(QStringLiteral(BREVIX_REPORTS_DIR)).filePath(file)),
                     qPrintable(file));

        // The window takes the caption of the kind at load, and keeps it.
        Folder f;
        // The Folder above must exist first, as the window works on the databases it opens.
        const auto win = makeWindow(w, docId);
        QCOMPARE(win->windowTitle(), caption);
        // Set between making and showing the window: a caption read from the shared kind on show
        // would turn into that of the requisitions.
        Globals::intDocId = 5;
        win->show();
        QCOMPARE(win->windowTitle(), caption);
    }

    // The texts are compared character by character, uneven blanks included, because
    // selectionByOption and other tests build their expected formulas with the same functions. If
    // those functions changed their output, only this test would notice.
    void formulaTexts() {
        QCOMPARE(
            registerTitleFormula(OrderRegister::Datewise, 2, QDate(2003, 4, 1), QDate(2004, 3, 31)),
            QStringLiteral("RptTitle= 'Date Wise Purchase Order report - from 01-04-2003 to 31-03-2004'"));
        // Month and day are written with two digits, year first. The last condition joins the
        // lines to their document; without it each line would pair with every document in the
        // range.
        QCOMPARE(registerBaseFormula(QDate(2003, 4, 1), QDate(2004, 3, 31), 1, 2, 2),
                 QStringLiteral(
                     "{SPOrd.DocDate} >= date( 2003,04,01) And {SPOrd.DocDate} <= date( 2004,03, 31)  And "
                     "{SPOrd.NewId} = 1 And {SPOrd.OldId} = 2 And {SPOrd.DocId} = 2 And "
                     "{SPOrd.SPOrdId} = {SPOrdDet.SPOrdId}"));
    }

    // Many documents in one figures file: the net and the count ride on each
    // document's first line only, so sums over lines add documents; an open
    // quantity adds nothing to the quantity.
    void figuresOfManyDocuments() {
        OrderInput a;
        a.spOrdId = 7;
        a.docPref = QStringLiteral("PO/");
        a.docNo = 3;
        a.excVal = Currency(10);
        a.roundUp = *Currency::fromString(QStringLiteral("0.5"));
        a.lines = {line(70, QStringLiteral("BAR"), Currency(4), Currency(25)),
                   line(71, QStringLiteral("PLATE"), Currency(-1), Currency(30))};
        // No prefix and no charges: 2 x 5 less the discount of 1 gives 9 for both the line and the
        // net.
        OrderInput b;
        b.spOrdId = 8;
        b.docNo = 4;
        b.lines = {line(80, QStringLiteral("BOLT"), Currency(2), Currency(5), Currency(1))};
        // The folder is declared before the connection, so the connection is closed first when the
        // test ends and the file can be removed with the folder.
        QTemporaryDir dir;
        db::Connection cn;
        cn.create(dir.filePath(QStringLiteral("fig.sdb")), db::Key::fromPassword(QStringLiteral("x")));
        writeOrderFigures(cn, QList<OrderFigures>{orderFigures(a), orderFigures(b)});
        // The columns are line, document, quantity text, line value, quantity, net and count.
        // Adding the net column gives 110.5 + 0 + 9 = 119.5 and the count column gives 2, which
        // are the totals of two documents and not of three lines.
        const QList<QList<QVariant>> expected{{70, 7, QStringLiteral("4"), 100.0, 4.0, 110.5, 1},
                                              {71, 7, QStringLiteral("Open"), 0.0, 0.0, 0.0, 0},
                                              {80, 8, QStringLiteral("2"), 9.0, 2.0, 9.0, 1}};
        db::Recordset rs =
            cn.query(QStringLiteral("SELECT SPOrdDetId, SPOrdId, QtyText, LineVal, QtyVal, DocNet, DocCount "
                                    "FROM PrnLine ORDER BY SPOrdDetId"));
        // The values are compared as text, so a 100 stored as a whole number equals the 100.0
        // expected here, and the failure message can name the line and the column.
        for (const QList<QVariant>& row : expected) {
            QVERIFY(!rs.eof());
            for (int i = 0; i < row.size(); ++i)
                QVERIFY2(rs.value(i).toString() == row[i].toString(),
                         qPrintable(QStringLiteral("line %1 column %2: %3")
                                        .arg(row[0].toInt())
                                        .arg(i)
                                        .arg(rs.value(i).toString())));
            rs.next();
        }
        // After the expected rows nothing may be left; otherwise an extra line would go unnoticed.
        QVERIFY(rs.eof());
        QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM PrnDoc")).toInt(), 2);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT DocNoText FROM PrnDoc WHERE SPOrdId = 7")).toString(),
                 QStringLiteral("PO/3"));
    }

    // A register's figures are written in one pass over the range: each
    // document's net and count ride on its first line by serial (not by
    // key), whatever the order of its key and its date; a document without
    // lines keeps its row; other kinds, companies and days are not read.
    void registerFiguresInOnePass() {
        Folder f;
        db::Connection& y = Globals::cnYear;
        // Document 40 is dated after 41 though its key is lower, so a pass that goes by date meets
        // the keys out of order.
        storeDocument(40, 1, 5, 9, QDate(2026, 5, 3));
        storeLine(401, 40, 2, 1);
        storeLine(402, 40, 1, 2);
        storeDocument(41, 1, 5, 10, QDate(2026, 5, 2));
        storeLine(411, 41, 1, -1); // open quantity
        // A document with no lines at all: it must show up among the documents and add nothing to
        // the line count.
        storeDocument(42, 1, 5, 11, QDate(2026, 5, 2));
        // From here on each document differs from a wanted one in one respect only: its kind, its
        // company, then its day.
        storeDocument(43, 1, 2, 12, QDate(2026, 5, 2)); // a purchase order
        storeLine(431, 43, 1, 4);
        storeDocument(44, 2, 5, 13, QDate(2026, 5, 2)); // another company
        storeLine(441, 44, 1, 4);
        storeDocument(45, 1, 5, 14, QDate(2026, 6, 1)); // after the range
        storeLine(451, 45, 1, 4);

        FigureFile figures;
        db::Connection& cn = figures.create(Globals::dbKey());
        // The result is the number of lines written, not of documents: 401, 402 and 411.
        QCOMPARE(
            writeRegisterFigures(cn, y, Globals::cnMaster, 1, 2, 5, QDate(2026, 5, 1), QDate(2026, 5, 31)),
            qint64(3));
        const QList<QList<QVariant>> expected{{401, 40, QStringLiteral("1"), 10.0, 0.0, 0},
                                              {402, 40, QStringLiteral("2"), 20.0, 30.0, 1},
                                              {411, 41, QStringLiteral("Open"), 0.0, 0.0, 1}};
        db::Recordset rs = cn.query(QStringLiteral("SELECT SPOrdDetId, SPOrdId, QtyText, LineVal, DocNet, "
                                                   "DocCount FROM PrnLine ORDER BY SPOrdDetId"));
        for (const QList<QVariant>& row : expected) {
            QVERIFY(!rs.eof());
            for (int i = 0; i < row.size(); ++i)
                QVERIFY2(rs.value(i).toString() == row[i].toString(),
                         qPrintable(QStringLiteral("line %1 column %2: %3")
                                        .arg(row[0].toInt())
                                        .arg(i)
                                        .arg(rs.value(i).toString())));
            rs.next();
        }
        QVERIFY(rs.eof());
        rs = db::Recordset();
        // SQLite writes a real number with its decimal when it is joined to text, hence 30.0 and
        // 0.0. Document 42 appears here although it has no line.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT group_concat(SPOrdId || ':' || DocNoText || ':' || RndNet) "
                                          "FROM (SELECT * FROM PrnDoc ORDER BY SPOrdId)"))
                     .toString(),
                 QStringLiteral("40:BR/9:30.0,41:BR/10:0.0,42:BR/11:0.0"));
    }

    // The registers by name write their lines in print order, each with its
    // place as its id, through sorted runs merged: read by id or through the
    // index, the lines come in the order the query over the year gives
    // (name, code and id of the party or product, date, the document's id or
    // number, serial, line id), lines of
    // one name, day and number in the order of their serial and id.
    void namedRegistersWriteLinesInPrintOrder_data() {
        // The last argument of writeRegisterFigures bounds how many bytes of lines are sorted in
        // memory at a time. With 1 each line becomes a run of its own and all the order comes from
        // the merge; with 1,048,576 everything fits one batch; 600 lies between the two.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("batchBytes");
        const int pa = int(OrderRegister::PartyWise), pr = int(OrderRegister::ProductWise);
        QTest::newRow("product, a run a line") << pr << 1;
        QTest::newRow("product, runs of a few lines") << pr << 600;
        QTest::newRow("product, one batch") << pr << (1 << 20);
        QTest::newRow("party, a run a line") << pa << 1;
        QTest::newRow("party, one batch") << pa << (1 << 20);
    }
    void namedRegistersWriteLinesInPrintOrder() {
        QFETCH(int, window);
        QFETCH(int, batchBytes);
        const OrderRegister kind = OrderRegister(window);
        Folder f;
        db::Connection& y = Globals::cnYear;
        // Each line's quantity names it. Two documents of one day and number,
        // one serial twice in a document, a product and a party the masters
        // do not have.
        storeDocument(70, 1, 5, 30, QDate(2026, 5, 3), 32);
        storeLine(701, 70, 2, 1, 13);
        // This line and the next share a serial as well as a document, so only the line id can
        // decide between them.
        storeLine(702, 70, 1, 2);
        storeLine(703, 70, 1, 3);
        // Same day and number as document 70. By product only serial and line id are left to order
        // their lines; by party the two differ in their party.
        storeDocument(71, 1, 5, 30, QDate(2026, 5, 3), 31);
        storeLine(711, 71, 1, 4);
        storeLine(712, 71, 2, 5, 999999);
        // A lower number under a higher key on the same day: it comes before document 70 by
        // product, where the number counts, and after it by party, where the key counts.
        storeDocument(72, 1, 5, 29, QDate(2026, 5, 3), 32);
        storeLine(721, 72, 1, 6);
        storeDocument(73, 1, 5, 31, QDate(2026, 5, 1), 31);
        storeLine(731, 73, 1, 7, 13);
        storeLine(732, 73, 2, 8);
        storeDocument(74, 1, 5, 1, QDate(2026, 5, 2), 999999);
        storeLine(741, 74, 1, 9);

        const bool byProduct = kind == OrderRegister::ProductWise;
        // Attaching the masters lets one SQLite query join both databases and sort by its own
        // rules. That query is the reference, so the order is not worked out in the test. The left
        // joins keep lines whose product or party has no master, and SQLite puts their empty names
        // first.
        y.attach(Globals::strMasterDbPath, QStringLiteral("m"), Globals::dbKey());
        // By product the lines of product 9 come as 8, 9, 6, 2, 3, 4: 1 May, 2 May, then 3 May
        // with number 29 before the two documents numbered 30. By party the lines of party 32 come
        // as 2, 3, 1, 6: document 70 by serial, then 72.
        QList<int> expected;
        for (db::Recordset rs = y.query(
                 QStringLiteral(
                     "SELECT d.Qty FROM SPOrd o JOIN SPOrdDet d ON d.SPOrdId = o.SPOrdId LEFT JOIN "
                     "m.PrdMst p ON p.PrdId = d.PrdId LEFT JOIN m.ActMst a ON a.ActId = o.ActId "
                     "WHERE o.NewId = 1 AND o.OldId = 2 AND o.DocId = 5 AND o.DocDate BETWEEN "
                     "'2026-05-01' AND '2026-05-31' ORDER BY ") +
                 (byProduct ? QStringLiteral("p.PrdName COLLATE NOCASE, p.PrdCode COLLATE NOCASE, "
                                             "d.PrdId, o.DocDate, o.DocNo")
                            : QStringLiteral("a.ActName COLLATE NOCASE, a.ActUsrCode1 COLLATE NOCASE, "
                                             "o.ActId, o.DocDate, o.SPOrdId")) +
                 QStringLiteral(", d.SrNo, d.SPOrdDetId"));
             !rs.eof(); rs.next())
            expected << rs.value(0).toInt();
        // The masters are attached only for the reference query; the writer below gets them as a
        // connection of its own.
        y.detach(QStringLiteral("m"));
        QCOMPARE(expected.size(), 9);
        // If the expected order were the stored order, a writer that sorted nothing would pass as
        // well.
        QVERIFY(expected != QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9})); // not the lines' own order

        FigureFile figures;
        db::Connection& cn = figures.create(Globals::dbKey());
        QCOMPARE(writeRegisterFigures(cn, y, Globals::cnMaster, 1, 2, 5, QDate(2026, 5, 1),
                                      QDate(2026, 5, 31), kind, 0, std::size_t(batchBytes)),
                 qint64(9));
        // Reads the quantities, which name the lines, in whatever order the caller asks for.
        auto quantities = [&cn](const QString& order) {
            QList<int> q;
            for (db::Recordset rs = cn.query(QStringLiteral("SELECT QtyVal FROM PrnLine ORDER BY ") + order);
                 !rs.eof(); rs.next())
                q << rs.value(0).toInt();
            return q;
        };
        // The id a line gets is its place in print order, so sorting by id alone must give the
        // reference order.
        QCOMPARE(quantities(QStringLiteral("SPOrdDetId")), expected);
        // The second path uses the columns of the figures' index. GrpNo stands for the name, code
        // and id of the party or product; after it come the date and then the number by product or
        // the document's key by party.
        QCOMPARE(quantities(byProduct ? QStringLiteral("GrpNo, DocDate, DocNo, SrNo, SPOrdDetId")
                                      : QStringLiteral("GrpNo, DocDate, SPOrdId, SrNo, SPOrdDetId")),
                 expected);
        // With no ORDER BY the rows still come as 1 to 9, so they lie in print order in the table
        // itself.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT group_concat(SPOrdDetId) FROM PrnLine")).toString(),
                 QStringLiteral("1,2,3,4,5,6,7,8,9"));
    }

    // Names in mixed case, after "Z", beyond ASCII and in several scripts,
    // and documents numbered 29 and 100 on one day under one name: a register
    // by name lists them in the order SQLite gives (names without ASCII case,
    // numbers as numbers), read through runs of any size.
    void namedRegistersOrderNamesAndNumbersAsSqlite_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("batchBytes");
        const int pa = int(OrderRegister::PartyWise), pr = int(OrderRegister::ProductWise);
        QTest::newRow("product, a run a line") << pr << 1;
        QTest::newRow("product, one batch") << pr << (1 << 20);
        QTest::newRow("party, a run a line") << pa << 1;
        QTest::newRow("party, one batch") << pa << (1 << 20);
    }
    void namedRegistersOrderNamesAndNumbersAsSqlite() {
        QFETCH(int, window);
        QFETCH(int, batchBytes);
        const OrderRegister kind = OrderRegister(window);
        const bool byProduct = kind == OrderRegister::ProductWise;
        Folder f;
        db::Connection& y = Globals::cnYear;
        // SQLite's NOCASE folds only the letters A to Z, and to small ones. So [bracket and _under
        // come before both alphas, zeta before ZULU, and ~tilde after every plain letter; then
        // follow the names beyond ASCII by their bytes, capital É before small é, and Devanagari
        // last. Equal spellings such as beta and BETA are decided by code and then id.
        const QStringList names{QStringLiteral("beta"),           QStringLiteral("Alpha"),
                                QStringLiteral("ZULU"),           QStringLiteral("_under"),
                                QStringLiteral("[bracket"),       QString::fromUtf8("\u00c9mile"),
                                QString::fromUtf8("\u00e9clair"), QStringLiteral("zeta"),
                                QStringLiteral("BETA"),           QString::fromUtf8("\u0915\u092e\u0932"),
                                QStringLiteral("~tilde"),         QStringLiteral("alpha")};
        // One document (or line) a name; the party's or product's id names it.
        const QList<int> parties{31, 32, 33, 34, 35, 36, 37, 38, 39, 41, 42};
        int id = 80, line = 800;
        for (int i = 0; i < names.size(); ++i) {
            // There are eleven parties for twelve names, so the last document falls back to party
            // 31 and its name is used by product only.
            const int party = byProduct ? 31 : parties.value(i, 31);
            // By product the ids 1 to 12 each take a name; by party all lines share product 9, so
            // the product plays no part.
            const int product = byProduct ? i + 1 : 9;
            if (byProduct)
                Globals::cnMaster.execute(QStringLiteral("UPDATE PrdMst SET PrdName = ? WHERE PrdId = ?"),
                                          {names[i], product});
            else if (i < parties.size())
                Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActName = ? WHERE ActId = ?"),
                                          {names[i], party});
            // The numbers fall from 200 while the keys rise, so an order by number cannot be
            // mistaken for an order by key.
            storeDocument(id, 1, 5, 200 - i, QDate(2026, 5, 3), party);
            // The document's id moves on only here, after storeDocument above has used it, so that
            // the line points at its own document.
            storeLine(line++, id++, 1, i + 1, product);
        }
        // Numbers 100 and 29 (stored in that order) on one day under the first name.
        const int first = byProduct ? 1 : 31;
        // As text "100" comes before "29", as numbers it comes after, so a sort key that holds the
        // number as text would show up by product. By party the document's key decides, and the
        // one numbered 100 comes first.
        storeDocument(id, 1, 5, 100, QDate(2026, 5, 4), byProduct ? 31 : first);
        storeLine(line++, id++, 1, 101, byProduct ? first : 9);
        storeDocument(id, 1, 5, 29, QDate(2026, 5, 4), byProduct ? 31 : first);
        storeLine(line++, id++, 1, 102, byProduct ? first : 9);

        y.attach(Globals::strMasterDbPath, QStringLiteral("m"), Globals::dbKey());
        QList<int> expected;
        for (db::Recordset rs = y.query(
                 QStringLiteral(
                     "SELECT d.Qty FROM SPOrd o JOIN SPOrdDet d ON d.SPOrdId = o.SPOrdId LEFT JOIN "
                     "m.PrdMst p ON p.PrdId = d.PrdId LEFT JOIN m.ActMst a ON a.ActId = o.ActId "
                     "WHERE o.NewId = 1 AND o.OldId = 2 AND o.DocId = 5 AND o.DocDate BETWEEN "
                     "'2026-05-01' AND '2026-05-31' ORDER BY ") +
                 (byProduct ? QStringLiteral("p.PrdName COLLATE NOCASE, p.PrdCode COLLATE NOCASE, "
                                             "d.PrdId, o.DocDate, o.DocNo")
                            : QStringLiteral("a.ActName COLLATE NOCASE, a.ActUsrCode1 COLLATE NOCASE, "
                                             "o.ActId, o.DocDate, o.SPOrdId")) +
                 QStringLiteral(", d.SrNo, d.SPOrdDetId"));
             !rs.eof(); rs.next())
            expected << rs.value(0).toInt();
        y.detach(QStringLiteral("m"));
        // Twelve names plus the two numbered documents make 14 lines; fewer would mean that a
        // document fell outside the range.
        QCOMPARE(expected.size(), int(names.size()) + 2);
        if (byProduct) QVERIFY(expected.indexOf(102) < expected.indexOf(101)); // 29 before 100

        // The writer sorts with keys of its own and merges the runs, so this compares its order
        // with the one SQLite gave above.
        FigureFile figures;
        db::Connection& cn = figures.create(Globals::dbKey());
        QCOMPARE(writeRegisterFigures(cn, y, Globals::cnMaster, 1, 2, 5, QDate(2026, 5, 1),
                                      QDate(2026, 5, 31), kind, 0, std::size_t(batchBytes)),
                 qint64(expected.size()));
        QList<int> printed;
        for (db::Recordset rs = cn.query(QStringLiteral("SELECT QtyVal FROM PrnLine ORDER BY SPOrdDetId"));
             !rs.eof(); rs.next())
            printed << rs.value(0).toInt();
        QCOMPARE(printed, expected);
    }

    // Every register by party or product prints one group per master, each
    // with its own total, whatever the letter case of the names: four
    // spellings of one name, "a" and "A", "Écrou" and "ÉCROU"
    // (one letter beyond ASCII) and two masters of the very same name, their
    // lines on days that interleave them. Groups come in name order (letter
    // case aside), masters of one name by code, each printed with its code.
    void everyNamedRegisterGroupsByMaster_data() {
        // The ten rows cover four families of registers with different windows, figures and
        // fields, held to one and the same expected list.
        QTest::addColumn<int>("kind"); // 0 order by product, 1 order by party, 2 purchase, 3 quotation
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("byParty");
        QTest::newRow("purchase orders by product") << 0 << 2 << false;
        QTest::newRow("requisitions by product") << 0 << 5 << false;
        QTest::newRow("sales orders by product") << 0 << 1 << false;
        QTest::newRow("purchase orders by party") << 1 << 2 << true;
        QTest::newRow("requisitions by party") << 1 << 5 << true;
        QTest::newRow("sales orders by party") << 1 << 1 << true;
        QTest::newRow("purchases by product") << 2 << 170 << false;
        QTest::newRow("purchases by party") << 2 << 170 << true;
        QTest::newRow("quotations by product") << 3 << 198 << false;
        QTest::newRow("quotations by party") << 3 << 198 << true;
    }
    void everyNamedRegisterGroupsByMaster() {
        QFETCH(int, kind);
        QFETCH(int, docId);
        QFETCH(bool, byParty);
        Folder f;
        db::Connection& y = Globals::cnYear;
        db::Connection& m = Globals::cnMaster;
        // The masters, listed as they are stored (not in print order).
        const QList<std::pair<QString, QString>> masters{
            {QStringLiteral("Hex Bolt M12"), QStringLiteral("HB-3")},
            {QStringLiteral("HEX BOLT M12"), QStringLiteral("HB-1")},
            {QStringLiteral("hex bolt m12"), QStringLiteral("HB-4")},
            {QStringLiteral("Hex BOLT m12"), QStringLiteral("HB-2")},
            {QStringLiteral("a"), QStringLiteral("A-2")},
            {QStringLiteral("A"), QStringLiteral("A-1")},
            {QString::fromUtf8("\u00c9crou"), QStringLiteral("EC-1")},
            {QString::fromUtf8("\u00c9CROU"), QStringLiteral("EC-2")},
            {QStringLiteral("Twin Nut"), QStringLiteral("TN-2")},
            {QStringLiteral("Twin Nut"), QStringLiteral("TN-1")}};
        {
            // One commit for all the inserts, made before the report runs, since other connections
            // to the file see only what is committed.
            db::Transaction t(m);
            // Products and parties get the same ids, names and codes (9001 to 9010), so the same
            // expected groups serve a register by product and one by party.
            for (int i = 0; i < masters.size(); ++i) {
                m.execute(QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdCode, PrdUnit1Id) "
                                         "VALUES (?, 1, ?, ?, 1)"),
                          {9001 + i, masters[i].first, masters[i].second});
                m.execute(QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActType, ActUsrCode1) "
                                         "VALUES (?, 1, ?, 'S', ?)"),
                          {9001 + i, masters[i].first, masters[i].second});
            }
            t.commit();
        }
        // Three rounds on 2, 3 and 4 May, each a document a master (its
        // party, one line of its product): the line of master i in round k
        // is worth (i + 1) x (k + 1), so master i's total is 6 x (i + 1).
        {
            // Thirty documents, numbered 9100 to 9129. Their dates go round all masters three
            // times, so in date order no master's lines stand together and grouping has to come
            // from the sort.
            db::Transaction t(y);
            int id = 9100;
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < masters.size(); ++i, ++id) {
                    const QDate date(2026, 5, 2 + k);
                    if (kind < 2) {
                        // The quantity is i + 1 and the rate k + 1. For the first master that is 1
                        // + 2 + 3 = 6, for the tenth 10 + 20 + 30 = 60.
                        storeDocument(id, 1, docId, id, date, 9001 + i);
                        storeLine(id, id, 1, i + 1, 9001 + i, k + 1);
                    } else {
                        // Purchases and quotations are kept in SP and SPDet, told apart by DocId,
                        // so the order tables stay out of these rows.
                        y.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, "
                                                 "DocDate, Act1Id) VALUES (?, 1, 2, ?, 'X/', ?, ?, ?)"),
                                  {id, docId, id, date, 9001 + i});
                        y.execute(
                            QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, "
                                           "Rate) VALUES (?, ?, 1, ?, ?, 1, ?)"),
                            {id, id, 9001 + i, i + 1, k + 1});
                    }
                }
            t.commit();
        }
        std::unique_ptr<RptFrame> w;
        if (kind == 0) w = std::make_unique<RptSOPrdWse>(docId);
        if (kind == 1) w = std::make_unique<RptSOPrtyWse>(docId);
        if (kind == 2 && byParty) w = std::make_unique<RptWIPPrtyWse>(docId);
        if (kind == 2 && !byParty) w = std::make_unique<RptWIPPrdWse>(docId);
        // The quotation windows take no kind in their constructor, so the shared kind is set
        // before either of them is made.
        Globals::intDocId = docId;
        if (kind == 3 && byParty) w = std::make_unique<RptQuotPrtyWse>();
        if (kind == 3 && !byParty) w = std::make_unique<RptQuotPrdWse>();
        w->show();
        w->DTPFrDt->setDate(QDate(2026, 5, 1));
        w->DTPToDt->setDate(QDate(2026, 5, 31));
        {
            Prompts prompts; // no box
            QVERIFY2(!runToPdf(*w, f.out(QStringLiteral("masters.pdf"))).isEmpty(),
                     qPrintable(w->Cr.lastError()));
        }
        // The code is printed from the master in all ten registers, and it tells apart groups
        // whose names are the same.
        const QString code =
            byParty ? QStringLiteral("ActMst.ActUsrCode1") : QStringLiteral("PrdMst.PrdCode");
        // Order registers group by the name copied into their figures; the other two families take
        // it straight from the master.
        const QString name = kind < 2  ? QStringLiteral("PrnLine.GrpName")
                             : byParty ? QStringLiteral("ActMst.ActName")
                                       : QStringLiteral("PrdMst.PrdName");
        // The field each register sums in its group footer; printedGroups finds the total by it
        // and would give "no total" for any other.
        const QString value = kind < 2    ? QStringLiteral("PrnLine.LineVal")
                              : kind == 3 ? QStringLiteral("QuotLine.LineTot")
                              : byParty   ? QStringLiteral("PurRegTmp.AssVal")
                                          : QStringLiteral("PurRegTmp.LineAmt");
        QStringList expected;
        // The order to be printed: letter case aside, a comes before hex bolt and twin nut, and
        // the names with É follow because that letter lies beyond ASCII. Within one name the code
        // decides.
        for (const char* c : {"A-1", "A-2", "HB-1", "HB-2", "HB-3", "HB-4", "TN-1", "TN-2", "EC-1", "EC-2"}) {
            // The master is looked up by its code, as the names are not unique. HB-1 is the second
            // one stored, so its entry reads "HB-1 | HEX BOLT M12 | 12.00".
            const int i = int(std::find_if(masters.cbegin(), masters.cend(),
                                           [c](const auto& mm) { return mm.second == QLatin1String(c); }) -
                              masters.cbegin());
            expected
                << QStringLiteral("%1 | %2 | %3.00").arg(QLatin1String(c), masters[i].first).arg(6 * (i + 1));
        }
        const QStringList printed = printedGroups(*w, code, name, value);
        // A list of one entry is an error text from printedGroups; showing it here says more than
        // a comparison of two lists would.
        QVERIFY2(printed.size() != 1, qPrintable(printed.value(0)));
        QCOMPARE(printed, expected);
    }

    // By product a product is one group however its lines' texts differ:
    // two lines of one product with different taxes (so different tax texts
    // under their item text) between lines of another product print under
    // one heading with one total of both.
    void byProductOneGroupAcrossTaxTexts() {
        Folder f;
        db::Connection& y = Globals::cnYear;
        storeDocument(9300, 1, 2, 301, QDate(2026, 5, 6), 32);
        // The first and third line are of product 9 with another product between them, so in
        // document order the product would be broken into two groups.
        storeLine(9301, 9300, 1, 10, 9, 100); // 1,000.00
        storeLine(9302, 9300, 2, 5, 13, 20);  // another product: 100.00
        storeLine(9303, 9300, 3, 4, 9, 50);   // 200.00
        // storeLine writes no tax, so rate and amount are put in afterwards: 12.5 % of 1,000 is
        // 125, and 4 % of 200 is 8.
        y.execute(
            QStringLiteral("UPDATE SPOrdDet SET STax1Rate = 12.5, STax1Val = 125 WHERE SPOrdDetId = 9301"));
        y.execute(QStringLiteral("UPDATE SPOrdDet SET STax1Rate = 4, STax1Val = 8 WHERE SPOrdDetId = 9303"));
        storeDocument(9310, 1, 2, 302, QDate(2026, 5, 7), 31);
        storeLine(9311, 9310, 1, 1, 9, 7); // 7.00, no tax
        // Name and code are read from the masters, so the expected heading follows the sample
        // data.
        const QString product =
            Globals::cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = 9")).toString();
        const QString code =
            Globals::cnMaster.scalar(QStringLiteral("SELECT PrdCode FROM PrdMst WHERE PrdId = 9")).toString();
        RptSOPrdWse w(2);
        w.show();
        w.DTPFrDt->setDate(QDate(2026, 5, 1));
        w.DTPToDt->setDate(QDate(2026, 5, 31));
        Prompts prompts; // no box
        const QString text = runToPdf(w, f.out(QStringLiteral("tax-texts.pdf")));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        // The lines' tax texts differ (their Taxes column shows each).
        FigureFile figures;
        // The printed text cannot show for certain which tax text belongs to which line, so the
        // figures are written once more for the same range and read directly.
        db::Connection& cn = figures.create(Globals::dbKey());
        writeRegisterFigures(cn, y, Globals::cnMaster, 1, 2, 2, QDate(2026, 5, 1), QDate(2026, 5, 31),
                             OrderRegister::ProductWise);
        // The line without tax has an empty text and is left out, which leaves two of the
        // product's three lines. Their difference is what could split the group.
        const QStringList taxTexts =
            cn.scalar(QStringLiteral("SELECT group_concat(TaxText, '|') FROM (SELECT TaxText FROM PrnLine "
                                     "WHERE PrdId = 9 AND TaxText <> '' ORDER BY SPOrdDetId)"))
                .toString()
                .split(QLatin1Char('|'));
        QCOMPARE(taxTexts.size(), 2);
        QVERIFY(taxTexts[0] != taxTexts[1]);
        // One heading of the product, with its code, and one total of its
        // three lines: 1,000 + 125 + 200 + 8 + 7.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("Product:\\s+") +
                                               QRegularExpression::escape(product))),
                 1);
        QVERIFY2(!lineWith(text, {QStringLiteral("Product:"), product, code}).isEmpty(), qPrintable(text));
        // Two products were stored, so there are two headings in all. The pattern is tied to the
        // start of a line, so the word elsewhere does not count.
        QCOMPARE(text.count(
                     QRegularExpression(QStringLiteral("^ *Product:"), QRegularExpression::MultilineOption)),
                 2);
        // Tied to the start of the line as well, which keeps the Grand Total line out of the
        // count.
        QCOMPARE(
            text.count(QRegularExpression(QStringLiteral("^ *Total "), QRegularExpression::MultilineOption)),
            2);
        // The quantity is 10 + 4 + 1 = 15 over 3 lines, and the total of 1,340.00 takes in the
        // taxes.
        QVERIFY2(!lineWith(text, {QStringLiteral("Total"), QStringLiteral("15"), QStringLiteral("Lines:"),
                                  QStringLiteral("3"), QStringLiteral("1,340.00")})
                      .isEmpty(),
                 qPrintable(text));
    }

    // After a register by product has run in this process (its lines' source
    // registered), a file from elsewhere that declares a streamed table over
    // runs of its own making is refused when the file opens, and a table of
    // this run over spoiled runs (its mark copied, its runs cut, the length
    // of its first key or of a later line's row spoilt) fails with a clear
    // error: neither is read past its bytes.
    void streamedLinesOfAnotherFileAreRefused_data() {
        // The number in spoil picks the damage that plantedStreamedLines does to the copied run; 0
        // cuts it short. Without the mark the kind of damage does not matter, so one row is
        // enough.
        QTest::addColumn<bool>("ownMark");
        QTest::addColumn<int>("spoil");
        QTest::newRow("no mark") << false << 0;
        QTest::newRow("own mark, run cut short") << true << 0;
        QTest::newRow("own mark, huge length") << true << 1;
        QTest::newRow("own mark, value past its row") << true << 2;
        QTest::newRow("own mark, a later row's length huge") << true << 3;
        QTest::newRow("own mark, a later row's length past the piece") << true << 4;
        QTest::newRow("own mark, a later row's length one short") << true << 5;
        QTest::newRow("own mark, a later row's length taking in the next item") << true << 6;
        QTest::newRow("own mark, a later row's length beyond its values") << true << 7;
    }
    void streamedLinesOfAnotherFileAreRefused() {
        // A database error in the preparation lies outside the inner try block of the body. Caught
        // here, it fails the test with its description instead of leaving the slot as an
        // exception.
        try {
            plantedStreamedLines();
        } catch (const db::DbError& e) {
            QFAIL(qPrintable(e.description()));
        }
    }

    // The window's pieces: the date format, the destinations, the chooser.
    // The pickers show dates as the printed title writes them.
    void windowPieces_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("shown"); // the pickers' format
        QTest::newRow("date") << int(OrderRegister::Datewise) << true << ""
                              << "dd-MM-yyyy";
        QTest::newRow("party") << int(OrderRegister::PartyWise) << true << "Parties"
                               << "dd/MM/yyyy";
        QTest::newRow("product") << int(OrderRegister::ProductWise) << true << "Products"
                                 << "dd/MM/yyyy";
    }
    void windowPieces() {
        QFETCH(int, window);
        QFETCH(bool, file);
        QFETCH(QString, chooser);
        QFETCH(QString, shown);
        Folder f;
        const auto w = makeWindow(OrderRegister(window), 2);
        // From starts on the first day of the open year and To on the day fixed in init.
        QCOMPARE(w->DTPFrDt->date(), QDate(2026, 4, 1));
        QCOMPARE(w->DTPToDt->date(), QDate(2026, 6, 15));
        QCOMPARE(w->DTPFrDt->displayFormat(), shown);
        QCOMPARE(w->DTPToDt->displayFormat(), shown);
        // The 9th of April reads differently with day and month exchanged, so the title check
        // below would catch a wrong order.
        w->DTPFrDt->setDate(QDate(2026, 4, 9));
        // The heading writes "dd-MM-yyyy" whatever the pickers show.
        const QString title =
            registerTitleFormula(OrderRegister(window), 2, w->DTPFrDt->date(), w->DTPToDt->date());
        QVERIFY2(title.contains(QStringLiteral("09-04-2026 to 15-06-2026")), qPrintable(title));
        // The pointers for a destination or a chooser are null in a window that does not have it,
        // so each is tested before use.
        QCOMPARE(w->optFile != nullptr, file);
        QCOMPARE(w->fraChooser ? w->fraChooser->title() : QString(), chooser);
        // The list is filled from the start but locked until the user picks "selected", which is
        // why the helper choose clicks that option first.
        if (w->CmbSelected) {
            QVERIFY(!w->CmbSelected->isEnabled());
            QVERIFY(w->CmbSelected->count() > 0);
        }
    }

    void selectionByOption_data() {
        // The tail is what the choice adds to the base formula. An empty tail means all parties or
        // products, even if a name had been accepted before.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("name"); // accepted in the chooser; empty: left alone
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("tail"); // after the base formula
        const int d = int(OrderRegister::Datewise), pa = int(OrderRegister::PartyWise),
                  pr = int(OrderRegister::ProductWise);
        QTest::newRow("date") << d << 2 << QString() << false << QString();
        QTest::newRow("party, all") << pa << 2 << QString() << false << QString();
        // Typed in small letters while the master has capitals: the chooser has to find the id
        // behind the name, since the formula goes by id.
        QTest::newRow("party, selected")
            << pa << 5 << "godavari bearing house" << true << " and {ActMst.ActId} = 32";
        QTest::newRow("party accepted, then all") << pa << 2 << "DECCAN STEEL TRADERS" << false << QString();
        QTest::newRow("product, all") << pr << 2 << QString() << false << QString();
        QTest::newRow("product, selected")
            << pr << 2 << "BALL BEARING 6205 ZZ" << true << " and {PrdMst.PrdId} = 9";
        // A leading blank and small letters are still accepted as the product's name.
        QTest::newRow("product accepted, then all")
            << pr << 5 << " ball bearing 6205 zz" << false << QString();
    }
    void selectionByOption() {
        QFETCH(int, window);
        QFETCH(int, docId);
        QFETCH(QString, name);
        QFETCH(bool, selected);
        QFETCH(QString, tail);
        Folder f;
        const auto w = makeWindow(OrderRegister(window), docId);
        w->show();
        w->DTPFrDt->setDate(QDate(2026, 4, 6));
        w->DTPToDt->setDate(QDate(2026, 4, 15));
        if (!name.isEmpty()) {
            choose(*w, name);
            // Going back to "all" after a name was accepted must drop the name from the formula,
            // though it may still stand in the chooser.
            if (!selected) w->OptAll->click();
        }
        {
            Prompts prompts; // no box
            QVERIFY(!runToPdf(*w, f.out(QStringLiteral("sel.pdf"))).isEmpty());
        }
        // The formula is read after the run, so it is the one the report was really printed with.
        QCOMPARE(w->Cr.selectionFormula(),
                 registerBaseFormula(QDate(2026, 4, 6), QDate(2026, 4, 15), 1, 2, docId) + tail);
        QCOMPARE(w->Cr.windowState(), 2);
        QCOMPARE(w->Cr.reportFileName(),
                 QDir(f.folder.path()).filePath(registerFile(OrderRegister(window), docId)));
        QCOMPARE(w->Cr.formulas(1), QStringLiteral("CompName= '") + Globals::strCompName + QLatin1Char('\''));
        QCOMPARE(w->Cr.formulas(6),
                 QStringLiteral("CompPhone1= '") + Globals::strCompPhone + QLatin1Char('\''));
        QCOMPARE(w->Cr.formulas(7),
                 registerTitleFormula(OrderRegister(window), docId, QDate(2026, 4, 6), QDate(2026, 4, 15)));
        // Tables 0 and 1 are read from the year's file and 2 to 4 from the masters. The order
        // follows the tables in the report definitions, so a table put in between moves these
        // indexes.
        for (int i = 0; i <= 1; ++i)
            QCOMPARE(w->Cr.dataFiles(i), Globals::strYearDbPath);
        for (int i = 2; i <= 4; ++i)
            QCOMPARE(w->Cr.dataFiles(i), Globals::strMasterDbPath);
    }

    // Purchase orders by date: each order with its lines, its line total and
    // its net with the charges; the grand totals count and add the orders.
    // The requisition of the same year is not a purchase order.
    void purchaseOrdersByDate() {
        // Checks the amounts against the stored sample: 500 x 68.50 + 500 x 69.00 = 68,750, and 20
        // x 2,650 less a discount of 2,650 = 50,350. Amounts print with Indian grouping, so
        // 1,20,350.00 is 120,350.
        Folder f;
        RptSODatewise w(2);
        w.show();
        const QString text = runToPdf(w, f.out(QStringLiteral("po-date.pdf")));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        // The grand totals add up both orders: 68,750 + 1,20,350 = 1,89,100 for the lines and
        // 81,391 + 1,54,217 = 2,35,608 for the nets. A net added once for each line would be far
        // higher.
        expectRows(
            text,
            {{Globals::strCompName},
             {QStringLiteral("Date Wise Purchase Order report - from 01-04-2026 to 15-06-2026")},
             {QStringLiteral("Date"), QStringLiteral("Doc. No."), QStringLiteral("Party")},
             {QStringLiteral("Sr."), QStringLiteral("Product"), QStringLiteral("Quantity"),
              QStringLiteral("Unit"), QStringLiteral("Rate"), QStringLiteral("Discount"),
              QStringLiteral("Value")},
             {QStringLiteral("10-04-2026"), QStringLiteral("PO/1"), QStringLiteral("DECCAN STEEL TRADERS")},
             {QStringLiteral("1"), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"), QStringLiteral("500"),
              QStringLiteral("Kgs"), QStringLiteral("68.50"), QStringLiteral("34,250.00")},
             {QStringLiteral("2"), QStringLiteral("EN8 BRIGHT BAR 50 MM DIA"), QStringLiteral("500"),
              QStringLiteral("Kgs"), QStringLiteral("69.00"), QStringLiteral("34,500.00")},
             {QStringLiteral("Line Total"), QStringLiteral("68,750.00")},
             {QStringLiteral("Net Amount"), QStringLiteral("81,391.00")},
             {QStringLiteral("15-04-2026"), QStringLiteral("PO/2"), QStringLiteral("GODAVARI BEARING HOUSE")},
             {QStringLiteral("3"), QStringLiteral("SPHERICAL ROLLER BEARING 22210 EK"), QStringLiteral("20"),
              QStringLiteral("Nos"), QStringLiteral("2,650.00"), QStringLiteral("2,650.00"),
              QStringLiteral("50,350.00")},
             {QStringLiteral("Make as per approved list")},
             {QStringLiteral("Line Total"), QStringLiteral("1,20,350.00")},
             {QStringLiteral("Net Amount"), QStringLiteral("1,54,217.00")},
             {QStringLiteral("Grand Total"), QStringLiteral("Documents:"), QStringLiteral("2"),
              QStringLiteral("Line Total:"), QStringLiteral("1,89,100.00"), QStringLiteral("Net:"),
              QStringLiteral("2,35,608.00")},
             {QStringLiteral("Page 1 of 1")}},
            {QStringLiteral("BR/1"), QStringLiteral("MS PLATE")});
        // expectRows does not look at the order, so the order of the dates is checked here.
        QVERIFY(text.indexOf(QLatin1String("PO/1")) < text.indexOf(QLatin1String("PO/2")));
    }

    // Documents on the From and the To day are in; the day before and after,
    // another company, another year and another kind are out. The dates sort
    // the documents, whatever their numbers.
    void requisitionsInTheRange() {
        Folder f;
        db::Connection& y = Globals::cnYear;
        // Written out here because storeDocument always uses the open year, and one of these
        // documents must belong to another.
        const QString ins =
            QStringLiteral("INSERT INTO SPOrd (SPOrdId, NewId, OldId, DocId, DocPref, DocNo, DocDate, ActId, "
                           "RoundUp) VALUES (?, ?, ?, ?, 'BR/', ?, ?, 32, 0)");
        const QString line = QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, "
                                            "UnitId, Rate, Disc1Val, Disc2Val, STax1Val) "
                                            "VALUES (?, ?, 1, 9, ?, 1, 100, 0, 0, 0)");
        // The quantities are powers of two, so the total shows exactly which documents were taken.
        // At a rate of 100 the expected 13,100 is 131 x 100, and 131 is 1 + 2 + 128: only the From
        // day, the To day and the late one.
        struct Doc {
            int id, newId, oldId, docId, no;
            QDate date;
            int qty;
        };
        const QList<Doc> docs{{20, 1, 2, 5, 2, QDate(2026, 5, 1), 1},     // the From day
                              {21, 1, 2, 5, 3, QDate(2026, 5, 31), 2},    // the To day
                              {22, 1, 2, 5, 4, QDate(2026, 4, 30), 4},    // the day before
                              {23, 1, 2, 5, 5, QDate(2026, 6, 1), 8},     // the day after
                              {24, 2, 2, 5, 6, QDate(2026, 5, 10), 16},   // another company
                              {25, 1, 1, 5, 7, QDate(2026, 5, 10), 32},   // another year
                              {26, 1, 2, 2, 8, QDate(2026, 5, 10), 64},   // a purchase order
                              {27, 1, 2, 5, 1, QDate(2026, 5, 20), 128}}; // a lower number, dated later
        for (const Doc& d : docs) {
            // Each document gets one line with the key 100 + id, so the number of lines equals the
            // number of documents.
            y.execute(ins, {d.id, d.newId, d.oldId, d.docId, d.no, d.date});
            y.execute(line, {100 + d.id, d.id, d.qty});
        }
        RptSOPrtyWse w(5);
        w.show();
        w.DTPFrDt->setDate(QDate(2026, 5, 1));
        w.DTPToDt->setDate(QDate(2026, 5, 31));
        const QString text = runToPdf(w, f.out(QStringLiteral("br-range.pdf")));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        // The sample's own requisition is dated 6 April and so lies before the range; its party
        // and products are among the texts that must not appear.
        expectRows(text,
                   {{QStringLiteral("Party Wise Buying Requisition report - from 01-05-2026 to 31-05-2026")},
                    {QStringLiteral("Party:"), QStringLiteral("GODAVARI BEARING HOUSE")},
                    {QStringLiteral("01-05-2026"), QStringLiteral("BR/2")},
                    {QStringLiteral("1"), QStringLiteral("BALL BEARING 6205 ZZ"), QStringLiteral("1"),
                     QStringLiteral("Nos"), QStringLiteral("100.00"), QStringLiteral("100.00")},
                    {QStringLiteral("20-05-2026"), QStringLiteral("BR/1")},
                    {QStringLiteral("31-05-2026"), QStringLiteral("BR/3")},
                    {QStringLiteral("Total"), QStringLiteral("Documents:"), QStringLiteral("3"),
                     QStringLiteral("Line Total:"), QStringLiteral("13,100.00"), QStringLiteral("Net:"),
                     QStringLiteral("13,100.00")},
                    {QStringLiteral("Grand Total"), QStringLiteral("Documents:"), QStringLiteral("3"),
                     QStringLiteral("Line Total:"), QStringLiteral("13,100.00"), QStringLiteral("Net:"),
                     QStringLiteral("13,100.00")}},
                   {QStringLiteral("BR/4"), QStringLiteral("BR/5"), QStringLiteral("BR/6"),
                    QStringLiteral("BR/7"), QStringLiteral("BR/8"), QStringLiteral("DECCAN"),
                    QStringLiteral("EN8")});
        // The 20th of May has number 1 and the 1st has number 2, so an order by number would turn
        // these two round.
        QVERIFY(text.indexOf(QLatin1String("BR/2")) < text.indexOf(QLatin1String("BR/1")));
        QVERIFY(text.indexOf(QLatin1String("BR/1")) < text.indexOf(QLatin1String("BR/3")));
    }

    // By party: a group per party in name order with its totals; with one
    // party chosen only its documents.
    void purchaseOrdersByParty_data() {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("absent");
        // The absent texts are the date and a product of the sample's requisition, which shares
        // its party with PO/1 and would print in the same group if the kind were not checked.
        QTest::newRow("all")
            << QString()
            << QList<QStringList>{{QStringLiteral("Party:"), QStringLiteral("DECCAN STEEL TRADERS")},
                                  {QStringLiteral("10-04-2026"), QStringLiteral("PO/1")},
                                  {QStringLiteral("Total"), QStringLiteral("Documents:"), QStringLiteral("1"),
                                   QStringLiteral("Line Total:"), QStringLiteral("68,750.00"),
                                   QStringLiteral("Net:"), QStringLiteral("81,391.00")},
                                  {QStringLiteral("Party:"), QStringLiteral("GODAVARI BEARING HOUSE")},
                                  {QStringLiteral("15-04-2026"), QStringLiteral("PO/2"),
                                   QStringLiteral("Bearings for the GB-150 gear box line")},
                                  {QStringLiteral("Total"), QStringLiteral("Documents:"), QStringLiteral("1"),
                                   QStringLiteral("Line Total:"), QStringLiteral("1,20,350.00"),
                                   QStringLiteral("Net:"), QStringLiteral("1,54,217.00")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Documents:"),
                                   QStringLiteral("2"), QStringLiteral("Line Total:"),
                                   QStringLiteral("1,89,100.00"), QStringLiteral("Net:"),
                                   QStringLiteral("2,35,608.00")}}
            << QStringList{QStringLiteral("06-04-2026"), QStringLiteral("MS PLATE")};
        // The name is typed in another letter case than stored. The grand total then equals the
        // chosen party's total, which shows that the filter works on the report's rows and not
        // only on its headings.
        QTest::newRow("one party")
            << QStringLiteral("Godavari Bearing House")
            << QList<QStringList>{{QStringLiteral("Party:"), QStringLiteral("GODAVARI BEARING HOUSE")},
                                  {QStringLiteral("2"), QStringLiteral("BALL BEARING 6308 2RS"),
                                   QStringLiteral("100"), QStringLiteral("Nos"), QStringLiteral("410.00"),
                                   QStringLiteral("41,000.00")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Documents:"),
                                   QStringLiteral("1"), QStringLiteral("Line Total:"),
                                   QStringLiteral("1,20,350.00"), QStringLiteral("Net:"),
                                   QStringLiteral("1,54,217.00")}}
            << QStringList{QStringLiteral("DECCAN"), QStringLiteral("PO/1"), QStringLiteral("EN8")};
    }
    void purchaseOrdersByParty() {
        QFETCH(QString, party);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, absent);
        Folder f;
        RptSOPrtyWse w(2);
        w.show();
        // The choice is made after show, as a user would make it, and only for the row that names
        // a party.
        if (!party.isEmpty()) choose(w, party);
        const QString text = runToPdf(w, f.out(QStringLiteral("po-party.pdf")));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        expectRows(text, rows, absent);
        QVERIFY(
            text.contains(QLatin1String("Party Wise Purchase Order report - from 01-04-2026 to 15-06-2026")));
    }

    // By product: a group per product in name order with its quantity and
    // value; with one product chosen only its lines.
    void byProduct_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("absent");
        // The three requisition lines add up to 1,55,600: 34,250 and 69,600 are listed here, which
        // leaves 51,750 for the third.
        QTest::newRow("requisitions, all")
            << 5 << QString()
            << QList<QStringList>{{QStringLiteral("Product Wise Buying Requisition report - from 01-04-2026 "
                                                  "to 15-06-2026")},
                                  {QStringLiteral("Date"), QStringLiteral("Doc. No."),
                                   QStringLiteral("Party"), QStringLiteral("Quantity"),
                                   QStringLiteral("Unit"), QStringLiteral("Rate"), QStringLiteral("Value")},
                                  {QStringLiteral("Product:"), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA")},
                                  {QStringLiteral("06-04-2026"), QStringLiteral("BR/1"),
                                   QStringLiteral("DECCAN STEEL TRADERS"), QStringLiteral("500"),
                                   QStringLiteral("Kgs"), QStringLiteral("68.50"),
                                   QStringLiteral("34,250.00")},
                                  {QStringLiteral("Product:"), QStringLiteral("MS PLATE 10 MM IS 2062")},
                                  {QStringLiteral("06-04-2026"), QStringLiteral("BR/1"),
                                   QStringLiteral("DECCAN STEEL TRADERS"), QStringLiteral("1200"),
                                   QStringLiteral("Kgs"), QStringLiteral("58.00"),
                                   QStringLiteral("69,600.00")},
                                  {QStringLiteral("Total"), QStringLiteral("1200"), QStringLiteral("Kgs"),
                                   QStringLiteral("Lines:"), QStringLiteral("1"),
                                   QStringLiteral("69,600.00")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Lines:"),
                                   QStringLiteral("3"), QStringLiteral("1,55,600.00")}}
            << QStringList{QStringLiteral("PO/1"), QStringLiteral("PO/2"), QStringLiteral("BALL BEARING")};
        // 200 x 145 = 29,000. The other bearings of PO/2 must be gone although their document is
        // in the range, so the choice works line by line here.
        QTest::newRow("orders, one product")
            << 2 << QStringLiteral("ball bearing 6205 zz")
            << QList<QStringList>{{QStringLiteral("Product:"), QStringLiteral("BALL BEARING 6205 ZZ")},
                                  {QStringLiteral("15-04-2026"), QStringLiteral("PO/2"),
                                   QStringLiteral("GODAVARI BEARING HOUSE"), QStringLiteral("200"),
                                   QStringLiteral("Nos"), QStringLiteral("145.00"),
                                   QStringLiteral("29,000.00")},
                                  {QStringLiteral("Total"), QStringLiteral("200"), QStringLiteral("Nos"),
                                   QStringLiteral("Lines:"), QStringLiteral("1"),
                                   QStringLiteral("29,000.00")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Lines:"),
                                   QStringLiteral("1"), QStringLiteral("29,000.00")}}
            << QStringList{QStringLiteral("PO/1"), QStringLiteral("EN8"), QStringLiteral("6308"),
                           QStringLiteral("SPHERICAL"), QStringLiteral("BR/1")};
    }
    void byProduct() {
        QFETCH(int, docId);
        QFETCH(QString, product);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, absent);
        Folder f;
        RptSOPrdWse w(docId);
        w.show();
        if (!product.isEmpty()) choose(w, product);
        const QString text = runToPdf(w, f.out(QStringLiteral("by-product-%1.pdf").arg(docId)));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        // The order of the products is checked separately below, and only for the row without a
        // choice, since one product has no order.
        expectRows(text, rows, absent);
        // Products in name order.
        if (product.isEmpty())
            QVERIFY(text.indexOf(QLatin1String("EN8 BRIGHT BAR 50")) <
                    text.indexOf(QLatin1String("MS PLATE")));
    }

    // A register by name prints the date-wise register's lines, each with the
    // same values, in its own order: by name (letter case aside, a name the
    // masters lack first), then date, then (by product) the document's
    // number, else as the date-wise register has them.
    void namedRegistersPrintTheDatewiseLines_data() {
        // The date-wise register serves as the reference: its lines are read, sorted by the rule
        // of the named register and compared with what that one prints.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("docId");
        const int pa = int(OrderRegister::PartyWise), pr = int(OrderRegister::ProductWise);
        QTest::newRow("product, requisitions") << pr << 5;
        QTest::newRow("product, orders") << pr << 2;
        QTest::newRow("party, orders") << pa << 2;
        QTest::newRow("party, requisitions") << pa << 5;
    }
    void namedRegistersPrintTheDatewiseLines() {
        QFETCH(int, window);
        QFETCH(int, docId);
        const OrderRegister kind = OrderRegister(window);
        Folder f;
        db::Connection& y = Globals::cnYear;
        // Two documents of one day numbered against their keys; one product
        // twice in a document; an open quantity; a party and a product the
        // masters do not have.
        storeDocument(60, 1, docId, 21, QDate(2026, 5, 2), 32, QStringLiteral("urgent"));
        // Worth 5 x 100 - 2 = 498. The third line has the same product at another rate, so the two
        // can be told apart in the list.
        storeLine(601, 60, 1, 5, 9, 100, 2);
        storeLine(602, 60, 2, -1, 13, 7.5);
        storeLine(603, 60, 3, 7, 9, 101);
        // Number 20 under a higher key than number 21 on the same day: by product the number
        // decides, by party the two belong to different parties.
        storeDocument(61, 1, docId, 20, QDate(2026, 5, 2), 31);
        storeLine(611, 61, 1, 3, 9, 99);
        storeLine(612, 61, 2, 4, 999999);
        // The earliest day under the highest key, with a party the masters lack; its name is empty
        // and has to sort first.
        storeDocument(62, 1, docId, 22, QDate(2026, 5, 1), 999999);
        storeLine(621, 62, 1, 2, 13, 8, 1);

        const QStringList values{QStringLiteral("PrnLine.QtyText"), QStringLiteral("UnitMst.UnitSName"),
                                 QStringLiteral("SPOrdDet.Rate"),   QStringLiteral("PrnLine.Disc"),
                                 QStringLiteral("PrnLine.Tax"),     QStringLiteral("PrnLine.LineVal")};
        // Date, number, party, product, then the values.
        QStringList dateFields{QStringLiteral("SPOrd.DocDate"), QStringLiteral("PrnDoc.DocNoText"),
                               QStringLiteral("ActMst.ActName"), QStringLiteral("PrnLine.ItemText")};
        // The two lists name the same things in the same places although they come from different
        // tables. GrpName holds the product in one register and the party in the other, and it
        // stands where the date-wise list has that name.
        QStringList namedFields =
            kind == OrderRegister::ProductWise
                ? QStringList{QStringLiteral("SPOrd.DocDate"), QStringLiteral("PrnLine.DocNoText"),
                              QStringLiteral("ActMst.ActName"), QStringLiteral("PrnLine.GrpName")}
                : QStringList{QStringLiteral("SPOrd.DocDate"), QStringLiteral("PrnDoc.DocNoText"),
                              QStringLiteral("PrnLine.GrpName"), QStringLiteral("PrnLine.ItemText")};
        dateFields += values;
        namedFields += values;
        // The party-wise register also prints each document's remark.
        if (kind == OrderRegister::PartyWise) namedFields << QStringLiteral("SPOrd.DocRmk");

        // Stays in force for both runs below.
        Prompts prompts; // no box
        RptSODatewise date(docId);
        date.show();
        QVERIFY(!runToPdf(date, f.out(QStringLiteral("date.pdf"))).isEmpty());
        QStringList expected = printedLines(f.folder, date, OrderRegister::Datewise, docId, dateFields);
        // Six lines were stored above, so fewer would mean that the reference itself had lost
        // some.
        QVERIFY2(expected.size() >= 6, qPrintable(expected.join(QLatin1Char('\n'))));
        // The date-wise fields hold no remark, so it is looked up by the printed number, such as
        // BR/21, and put at the end, where the party-wise list has it.
        if (kind == OrderRegister::PartyWise)
            for (QString& l : expected)
                l += QStringLiteral(" | ") +
                     y.scalar(QStringLiteral("SELECT DocRmk FROM SPOrd WHERE NewId = 1 AND OldId = 2 AND "
                                             "DocId = ? AND DocPref || DocNo = ?"),
                              {docId, l.section(QStringLiteral(" | "), 1, 1)})
                         .toString();
        const auto named = makeWindow(kind, docId);
        named->show();
        QVERIFY(!runToPdf(*named, f.out(QStringLiteral("named.pdf"))).isEmpty());
        const QStringList printed = printedLines(f.folder, *named, kind, docId, namedFields);

        // The place of the sorting name in the joined text: field 3 is the product, field 2 the
        // party, counted from 0.
        const int name = kind == OrderRegister::ProductWise ? 3 : 2;
        auto field = [](const QString& l, int i) { return l.section(QStringLiteral(" | "), i, i); };
        // A stable sort, so lines that tie keep the order of the date-wise register. That carries
        // the rest of the rule: documents by party on one day, and the serials within a document.
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            if (const int c = field(a, name).compare(field(b, name), Qt::CaseInsensitive)) return c < 0;
            // The dates are compared as text, which follows the calendar only while the text has
            // the year first.
            if (field(a, 0) != field(b, 0)) return field(a, 0) < field(b, 0);
            if (kind != OrderRegister::ProductWise) return false;
            // Takes what follows the last slash as a number, so BR/9 would come before BR/20.
            return field(a, 1).section(QLatin1Char('/'), -1).toInt() <
                   field(b, 1).section(QLatin1Char('/'), -1).toInt();
        });
        QCOMPARE(printed, expected);
    }

    // The registers by name read their lines in print order, by party
    // through the figures' index, by product as their sorted runs merge: the
    // report's query starts from them and sorts nothing.
    void namedRegistersWalkTheirIndex_data() {
        // Sales and purchase sides are both listed because they run over different report files,
        // and each has a query of its own.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("docId");
        QTest::newRow("party, orders") << int(OrderRegister::PartyWise) << 2;
        QTest::newRow("party, sales orders") << int(OrderRegister::PartyWise) << 1;
        QTest::newRow("product, requisitions") << int(OrderRegister::ProductWise) << 5;
        QTest::newRow("product, sales orders") << int(OrderRegister::ProductWise) << 1;
    }
    void namedRegistersWalkTheirIndex() {
        QFETCH(int, window);
        QFETCH(int, docId);
        Folder f;
        const auto w = makeWindow(OrderRegister(window), docId);
        w->show();
        {
            Prompts prompts; // no box
            QVERIFY(!runToPdf(*w, f.out(QStringLiteral("plan.pdf"))).isEmpty());
        }
        // The definition is loaded again and given the settings of the run, so the plan belongs to
        // the query the report really sent.
        QString error;
        auto def = report::Definition::load(
            QDir(f.folder.path()).filePath(registerFile(OrderRegister(window), docId)), &error);
        QVERIFY2(def, qPrintable(error));
        report::BodySettings main;
        main.selection = w->Cr.selectionFormula();
        for (int i = 0; i <= 5; ++i)
            main.dataFiles.insert(i, w->Cr.dataFiles(i));
        const QStringList plan = reportstest::queryPlan(*def, main, Globals::dbKey(), &error);
        QVERIFY2(!plan.isEmpty(), qPrintable(error));
        const QString text = plan.join(QLatin1Char('\n'));
        // Both texts are SQLite's own wording in a query plan. The streamed table of the product
        // register announces its sorted reading as index 1, while the party register reads an
        // ordinary table through an ordinary index.
        const QString inPrintOrder = OrderRegister(window) == OrderRegister::ProductWise
                                         ? QStringLiteral("VIRTUAL TABLE INDEX 1")
                                         : QStringLiteral("USING INDEX");
        // The outermost table decides the order of the rows, so it is not enough for PrnLine to
        // appear somewhere later in the plan.
        const QString first = reportstest::firstRead(plan);
        QVERIFY2(first.contains(QStringLiteral("PrnLine")) && first.contains(inPrintOrder), qPrintable(text));
        // SQLite reports a sorting step as a temporary B-tree. None may appear, or the report
        // would gather all lines again before printing the first.
        QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
        // Both print from their figures and the masters alone: their lines,
        // in another order than the year's, cost no look-up there.
        QVERIFY2(!text.contains(QStringLiteral("SPOrd")), qPrintable(text));
    }

    // Names print in the order the masters' names sort (letter case aside),
    // a name the masters do not have first.
    void namedRegistersOrderNames_data() {
        // The statement starts with y: or m: for the database it changes, and inOrder lists texts
        // that have to follow one another on the paper.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("inOrder");
        const int pa = int(OrderRegister::PartyWise), pr = int(OrderRegister::ProductWise);
        QTest::newRow("party not in the masters")
            << pa << QStringLiteral("y:UPDATE SPOrd SET ActId = 999999 WHERE DocId = 2 AND DocNo = 2")
            << QStringList{QStringLiteral("PO/2"), QStringLiteral("DECCAN STEEL TRADERS"),
                           QStringLiteral("PO/1")};
        // By bytes a small a comes after a capital D, so this row fails if the sort respects
        // letter case.
        QTest::newRow("party in small letters")
            << pa << QStringLiteral("m:UPDATE ActMst SET ActName = 'abc bearings' WHERE ActId = 32")
            << QStringList{QStringLiteral("abc bearings"), QStringLiteral("PO/2"),
                           QStringLiteral("DECCAN STEEL TRADERS"), QStringLiteral("PO/1")};
        // With no master there is no name to search for, so the line is recognised by its value of
        // 50,350.00, which has to stand before the first named product.
        QTest::newRow("product not in the masters")
            << pr
            << QStringLiteral("y:UPDATE SPOrdDet SET PrdId = 999999 WHERE SrNo = 3 AND SPOrdId = "
                              "(SELECT SPOrdId FROM SPOrd WHERE DocId = 2 AND DocNo = 2)")
            << QStringList{QStringLiteral("50,350.00"), QStringLiteral("BALL BEARING 6205 ZZ")};
        QTest::newRow("product in small letters")
            << pr << QStringLiteral("m:UPDATE PrdMst SET PrdName = 'ball bearing 6205 zz' WHERE PrdId = 9")
            << QStringList{QStringLiteral("ball bearing 6205 zz"), QStringLiteral("BALL BEARING 6308 2RS")};
    }
    void namedRegistersOrderNames() {
        QFETCH(int, window);
        QFETCH(QString, sql);
        QFETCH(QStringList, inOrder);
        Folder f;
        // Any statement not marked y: goes to the masters.
        db::Connection& cn = sql.startsWith(QLatin1String("y:")) ? Globals::cnYear : Globals::cnMaster;
        // Exactly one row must change. If the sample data no longer fits the statement, the test
        // stops here and not at a puzzling order.
        QCOMPARE(cn.execute(sql.mid(2)), 1);
        const auto w = makeWindow(OrderRegister(window), 2);
        w->show();
        Prompts prompts; // no box
        const QString text = runToPdf(*w, f.out(QStringLiteral("names.pdf")));
        QVERIFY(!text.isEmpty());
        // Each search starts behind the previous hit, so the texts must occur one after the other.
        // A text that stands only before that point counts as not found.
        qsizetype at = 0;
        for (const QString& s : inOrder) {
            const qsizetype next = text.indexOf(s, at);
            QVERIFY2(next >= 0, qPrintable(s + QStringLiteral(" not in its place\n") + text));
            at = next + s.size();
        }
    }

    // A register over many documents runs onto pages: headings on each page,
    // the letterhead on the first, the grand total once on the last.
    void manyDocumentsRunOverPages() {
        Folder f;
        db::Connection& y = Globals::cnYear;
        // All 120 inserts go into one transaction, committed before the window runs so that the
        // report's own connection can see them.
        db::Transaction t(y);
        for (int i = 0; i < 60; ++i) {
            y.execute(QStringLiteral("INSERT INTO SPOrd (SPOrdId, NewId, OldId, DocId, DocPref, DocNo, "
                                     "DocDate, ActId, RoundUp) "
                                     "VALUES (?, 1, 2, 2, 'PO/', ?, '2026-05-02', 31, 0)"),
                      {100 + i, 100 + i});
            y.execute(
                QStringLiteral(
                    "INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate, Disc1Val, "
                    "Disc2Val, STax1Val) VALUES (?, ?, 1, 13, 10, 1, 9.9, 0, 0, 0)"),
                {1000 + i, 100 + i});
        }
        t.commit();
        RptSODatewise w(2);
        w.show();
        const QString out = f.out(QStringLiteral("many.pdf"));
        QVERIFY(!runToPdf(w, out).isEmpty());
        // The renderer gives the number of pages it laid out; the pages read back from the PDF are
        // counted separately and have to agree.
        const int count = w.Cr.lastRenderer()->pageCount();
        QVERIFY(count >= 2);
        // pdftotext ends each page with a form feed, so splitting there gives the pages, and the
        // empty piece after the last one is dropped.
        const QStringList pages = pdfText(out).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), count);
        for (int p = 0; p < count; ++p) {
            QVERIFY(!lineWith(pages[p],
                              {QStringLiteral("Sr."), QStringLiteral("Product"), QStringLiteral("Value")})
                         .isEmpty());
            QVERIFY(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(count)));
            // Compared with the page number and not merely required: the title must be on the
            // first page and must not be on any other.
            QCOMPARE(pages[p].contains(QLatin1String("Date Wise Purchase Order report")), p == 0);
            // Likewise the grand total may stand on the last page only.
            QCOMPARE(pages[p].contains(QLatin1String("Grand Total")), p == count - 1);
        }
        // 1,89,100 + 60 x 99; the nets: 2,35,608 + 5,940.
        QVERIFY(!lineWith(pages.last(), {QStringLiteral("Grand Total"), QStringLiteral("62"),
                                         QStringLiteral("1,95,040.00"), QStringLiteral("2,41,548.00")})
                     .isEmpty());
    }

    void refusedRuns_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const int d = int(OrderRegister::Datewise), pa = int(OrderRegister::PartyWise),
                  pr = int(OrderRegister::ProductWise);
        const QDate yearStart(2026, 4, 1), today(2026, 6, 15);
        // From is one day after To. The focus is left empty, which means that it is not checked
        // for this row.
        QTest::newRow("From after To") << d << 2 << QDate(2026, 6, 16) << today << false
                                       << "From Date Should not be Greater than To Date"
                                       << "";
        // 1 April 2027 is the first day after the open year; the focus then has to go to the To
        // picker.
        QTest::newRow("To after the year")
            << pa << 2 << yearStart << QDate(2027, 4, 1) << false << "Out of financial year."
            << "DTPToDt";
        // "Selected" is switched on but no name was accepted, and the run must stop rather than
        // report all parties.
        QTest::newRow("party not chosen")
            << pa << 5 << yearStart << today << true << "Please Select the Party."
            << "CmbSelected";
        QTest::newRow("product not chosen")
            << pr << 2 << yearStart << today << true << "Please Select the product."
            << "CmbSelected";
        // 198 is a kind for which registerFile gives no file, so there would be nothing to open.
        QTest::newRow("kind without a register")
            << pr << 198 << yearStart << today << false << "There is no register of this document type."
            << "";
    }
    void refusedRuns() {
        QFETCH(int, window);
        QFETCH(int, docId);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, selected);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Folder f;
        const auto w = makeWindow(OrderRegister(window), docId);
        w->show();
        w->activateWindow();
        // Qt names a focus widget only for an active window, so the check at the end would be
        // meaningless without this wait.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->DTPFrDt->setDate(from);
        w->DTPToDt->setDate(to);
        if (selected) w->OptSelected->click();
        const QString out = f.out(QStringLiteral("refused.pdf"));
        {
            // The message must come up and be answered during the run; the prompts are in force
            // only within this block.
            Prompts prompts;
            prompts.expect(message);
            QVERIFY(runToPdf(*w, out).isEmpty());
        }
        // No renderer and an empty selection show that the checks come before anything is handed
        // to the report, so a refused run leaves nothing of itself behind.
        QVERIFY(!w->Cr.lastRenderer());
        QVERIFY(w->Cr.selectionFormula().isEmpty());
        if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // A window keeps the kind it was made for: opened for requisitions, it
    // keeps its caption and reports requisitions after another window sets
    // the shared kind to purchase orders.
    void kindKeptAfterAnotherWindowSetsOne() {
        Folder f;
        // The kind is passed in and kept by the window; the shared one is changed only after show,
        // as another menu item would do it.
        RptSODatewise w(5);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Buying Requisition Report General"));
        Globals::intDocId = 2;
        const QString text = runToPdf(w, f.out(QStringLiteral("kind.pdf")));
        QCOMPARE(w.windowTitle(), QStringLiteral("Buying Requisition Report General"));
        expectRows(
            text,
            {{QStringLiteral("Date Wise Buying Requisition report - from 01-04-2026 to 15-06-2026")},
             {QStringLiteral("06-04-2026"), QStringLiteral("BR/1"), QStringLiteral("DECCAN STEEL TRADERS")},
             {QStringLiteral("3"), QStringLiteral("MS PLATE 10 MM IS 2062"), QStringLiteral("1200"),
              QStringLiteral("Kgs"), QStringLiteral("58.00"), QStringLiteral("69,600.00")},
             {QStringLiteral("Grand Total"), QStringLiteral("Documents:"), QStringLiteral("1"),
              QStringLiteral("Line Total:"), QStringLiteral("1,55,600.00"), QStringLiteral("Net:"),
              QStringLiteral("1,55,600.00")}},
            {QStringLiteral("PO/1"), QStringLiteral("PO/2")});
        // The selection still asks for kind 5, so the data follows the window's kind as well as
        // the title.
        QCOMPARE(w.Cr.selectionFormula(),
                 registerBaseFormula(QDate(2026, 4, 1), QDate(2026, 6, 15), 1, 2, 5));
    }

    // A sales order register runs over its own definitions.
    void salesOrders() {
        Folder f;
        // Document 3 of the sample is PO/2. Only kind and prefix change, so its lines, its party
        // and its net of 1,54,217.00 stay as they were and can be expected again.
        Globals::cnYear.execute(
            QStringLiteral("UPDATE SPOrd SET DocId = 1, DocPref = 'SO/' WHERE SPOrdId = 3"));
        RptSOPrtyWse w(1);
        w.show();
        const QString text = runToPdf(w, f.out(QStringLiteral("so.pdf")));
        QVERIFY2(!text.isEmpty(), qPrintable(w.Cr.lastError()));
        // The sales layout heads its groups with Customer where the purchase layout has Party,
        // which shows that the other definition was used.
        expectRows(text,
                   {{QStringLiteral("Party Wise Sales Order report - from 01-04-2026 to 15-06-2026")},
                    {QStringLiteral("Customer:"), QStringLiteral("GODAVARI BEARING HOUSE")},
                    {QStringLiteral("15-04-2026"), QStringLiteral("SO/2")},
                    {QStringLiteral("Grand Total"), QStringLiteral("Documents:"), QStringLiteral("1"),
                     QStringLiteral("Line Total:"), QStringLiteral("1,20,350.00"), QStringLiteral("Net:"),
                     QStringLiteral("1,54,217.00")}},
                   {QStringLiteral("PO/1"), QStringLiteral("BR/1")});
    }

    void registeredAsChildWindows() {
        // init has emptied the registry, so the entries found below come from this call.
        registerWindows();
        // A child window opens inside the main window and a separate one on its own;
        // openedFromTheMenu relies on the former for the registers.
        for (const char* name : {"RptSODatewise", "RptSOPrtyWse", "RptSOPrdWse", "RptUnitMst"})
            QCOMPARE(WindowRegistry::kindOf(QString::fromLatin1(name)), WindowRegistry::Kind::Child);
        for (const char* name : {"RptTermMst", "RptSO", "RptSOSch"})
            QCOMPARE(WindowRegistry::kindOf(QString::fromLatin1(name)), WindowRegistry::Kind::Separate);
    }

    // The menu gives the window its kind and opens it once: brought forward
    // by the other kind's item it takes that kind and its caption, so its
    // next run reports what its caption says. Either order of the items.
    void openedFromTheMenu_data() {
        // The caption, the prefix and the kind expected after the second item belong to that item;
        // otherPrefix is that of the first and must no longer be printed.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("otherPrefix");
        QTest::newRow("requisitions, then orders, product wise")
            << "mnuBRPrd2"
            << "mnuPOPrd2"
            << "RptSOPrdWse" << 5 << 2 << "Purchse Order Product wise"
            << "PO/"
            << "BR/";
        QTest::newRow("orders, then requisitions, product wise")
            << "mnuPOPrd2"
            << "mnuBRPrd2"
            << "RptSOPrdWse" << 2 << 5 << "Buying Requisition Product wise"
            << "BR/"
            << "PO/";
        QTest::newRow("orders, then requisitions, date wise")
            << "mnuPODT2"
            << "mnuBRDt2"
            << "RptSODatewise" << 2 << 5 << "Buying Requisition Report General"
            << "BR/"
            << "PO/";
        QTest::newRow("requisitions, then orders, date wise")
            << "mnuBRDt2"
            << "mnuPODT2"
            << "RptSODatewise" << 5 << 2 << "Purchase Order Report General"
            << "PO/"
            << "BR/";
        QTest::newRow("orders, then requisitions, party wise")
            << "mnuPOPrt2"
            << "mnuBRPrty2"
            << "RptSOPrtyWse" << 2 << 5 << "Buying Requisition Party wise"
            << "BR/"
            << "PO/";
    }

    void openedFromTheMenu() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, window);
        QFETCH(int, firstKind);
        QFETCH(int, secondKind);
        QFETCH(QString, caption);
        QFETCH(QString, prefix);
        QFETCH(QString, otherPrefix);
        Folder f;
        // Needed before the menu is used, because the main window finds a window by its registered
        // name.
        registerWindows();
        auto main = std::make_unique<MDIPur>();
        main->show();
        main->menuAction(first)->trigger();
        // A guarded pointer: it turns null when the window is deleted, which the last check of
        // this test depends on.
        QPointer<QWidget> w = main->findWindow(window);
        QVERIFY(w);
        // A child window sits in a sub-window of the main window's area; a separate one would have
        // no such parent.
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        auto* reg = qobject_cast<SORegister*>(w.data());
        QVERIFY(reg);
        QCOMPARE(reg->docId(), firstKind);
        QCOMPARE(w->windowTitle(), registerCaption(reg->registerKind(), firstKind));

        main->menuAction(second)->trigger();
        // The same object must come back. A second window of that name would also show the right
        // caption, but the first would be left open with the old kind.
        QCOMPARE(main->findWindow(window), w.data());
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(reg->docId(), secondKind);
        // The sample has documents of both kinds in the range, so a run with the old kind would
        // print the other prefix and fail.
        const QString text = runToPdf(*reg, f.out(QStringLiteral("menu.pdf")));
        QVERIFY2(text.contains(prefix), qPrintable(text));
        QVERIFY2(!text.contains(otherPrefix), qPrintable(text));
        QCOMPARE(reg->Cr.selectionFormula(),
                 registerBaseFormula(QDate(2026, 4, 1), QDate(2026, 6, 15), 1, 2, secondKind));
        // The main window goes first; child windows marked for later deletion are then ended by
        // sending the event, since no event loop runs here. After that the guarded pointer must be
        // null.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

// Makes the QApplication the windows need and runs the slots in their order. The moc output is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestRegisters)
#include "tst_registers.moc"
