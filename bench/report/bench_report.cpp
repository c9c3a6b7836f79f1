// Report engine speed over a register of 100,000 lines in two keyed files:
// the whole run to a PDF file, the data step (one query, group breaks and
// totals) and the bare query returning the same rows.

#include "platform/db/Db.h"
#include "platform/report/Data.h"
#include "platform/report/Definition.h"
#include "platform/report/Engine.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kPassword = QStringLiteral("bench-pw");
constexpr int kDocs = 20000, kLinesPerDoc = 5, kParties = 200, kProducts = 1000;

void makeData(const QString& year, const QString& master) {
    const db::Key key = db::Key::fromPassword(kPassword);
    db::Connection m;
    m.create(master, key);
    m.executeScript(QStringLiteral("CREATE TABLE ActMst (ActId INTEGER PRIMARY KEY, NewId INTEGER, ActName TEXT);"
                                   "CREATE TABLE PrdMst (PrdId INTEGER PRIMARY KEY, PrdName TEXT);"));
    {
        db::Transaction t(m);
        for (int i = 1; i <= kParties; ++i)
            m.execute(QStringLiteral("INSERT INTO ActMst VALUES (?, 1, ?)"), {i, QStringLiteral("Vendor %1 Engineering Pvt. Ltd.").arg(i)});
        for (int i = 1; i <= kProducts; ++i)
            m.execute(QStringLiteral("INSERT INTO PrdMst VALUES (?, ?)"), {i, QStringLiteral("Product item %1 size %2 mm").arg(i).arg(i % 40)});
        t.commit();
    }
    db::Connection y;
    y.create(year, key);
    y.executeScript(QStringLiteral(
        "CREATE TABLE SP (SPId INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, DocId INTEGER, DocNo INTEGER, DocDate TEXT,"
        " ActId INTEGER, TermsDelevary TEXT);"
        "CREATE TABLE SPDet (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, PrdId INTEGER, Qty REAL, Rate REAL, Amt REAL);"
        "CREATE INDEX SPDetSP ON SPDet (SPId);"));
    db::Transaction t(y);
    const QDate start(2026, 4, 1);
    int line = 0;
    for (int d = 1; d <= kDocs; ++d) {
        y.execute(QStringLiteral("INSERT INTO SP VALUES (?, 1, 1, 170, ?, ?, ?, '1')"),
                  {d, 1000 + d, start.addDays(d % 365), 1 + (d * 7) % kParties});
        for (int k = 0; k < kLinesPerDoc; ++k) {
            ++line;
            const double qty = 1 + (line % 17), rate = 10.5 + (line % 97) * 1.25;
            y.execute(QStringLiteral("INSERT INTO SPDet VALUES (?, ?, ?, ?, ?, ?)"),
                      {line, d, 1 + (line * 13) % kProducts, qty, rate, qty * rate});
        }
    }
    t.commit();
}

class NullSink : public report::RowSink {
public:
    void rowWithHeaders(int, const report::Row&) override { ++rows; }
    void groupFooter(int, const report::Row&, const std::vector<report::Accumulator>&) override { ++footers; }
    void finish(const report::Row*, const std::vector<report::Accumulator>&) override {}
    qint64 rows = 0, footers = 0;
};

const QString kSelection = QStringLiteral("{Sp.docdate} >= date( 2026,04,01) and {Sp.docdate} <= date( 2027,03, 31)  and "
                                          "{SP.NewId} = 1 and {SP.OldId} = 1 and {SP.DocId} = 170 and {SP.SPId} = {SPDet.SPId}");

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString year = dir.filePath(QStringLiteral("Year.sdb")), master = dir.filePath(QStringLiteral("M1.sdb"));
    const QString definition = QStringLiteral(BENCH_REPORT_DIR "/register.json");
    makeData(year, master);
    const int runs = 3;

    // Whole run to a PDF file.
    qint64 pdfMs = -1;
    int pages = 0;
    qint64 pdfBytes = 0;
    for (int r = 0; r < runs; ++r) {
        report::Engine cr;
        cr.setReportFileName(definition);
        cr.setSelectionFormula(kSelection);
        cr.setPassword(QStringLiteral("\n") + kPassword);
        cr.setFormulas(1, QStringLiteral("CompName= 'Shree Ganesh's Engineering Works'"));
        cr.setFormulas(7, QStringLiteral("RptTitle= 'Purchase Register - from 01-04-2026 to 31-03-2027'"));
        cr.setDataFiles(0, year);
        cr.setDataFiles(1, year);
        cr.setDataFiles(2, master);
        cr.setDataFiles(3, master);
        cr.setDestination(report::Engine::ToFile);
        const QString out = dir.filePath(QStringLiteral("register.pdf"));
        cr.setPrintFileName(out);
        QElapsedTimer t;
        t.start();
        if (cr.run() != report::err::None) {
            std::fprintf(stderr, "report failed: %s\n", qPrintable(cr.lastError()));
            return 1;
        }
        const qint64 ms = t.elapsed();
        if (pdfMs < 0 || ms < pdfMs) pdfMs = ms;
        pages = cr.lastRenderer()->pageCount();
        pdfBytes = QFileInfo(out).size();
        // bench_report FILE keeps a copy of the PDF to look at.
        if (r == 0 && argc > 1) {
            QFile::remove(QString::fromLocal8Bit(argv[1]));
            QFile::copy(out, QString::fromLocal8Bit(argv[1]));
        }
    }

    // The data step alone, and the bare query it runs.
    QString error;
    auto def = report::Definition::load(definition, &error);
    if (!def) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    report::BodySettings settings;
    settings.selection = kSelection;
    settings.dataFiles = {{0, year}, {1, year}, {2, master}, {3, master}};
    qint64 dataMs = -1, bareMs = -1, rows = 0, bareRows = 0;
    for (int r = 0; r < runs; ++r) {
        report::ReportData data;
        if (!data.prepare(*def, settings, {}, db::Key::fromPassword(kPassword), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        NullSink sink;
        QElapsedTimer t;
        t.start();
        if (!data.runMain(sink, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const qint64 ms = t.elapsed();
        if (dataMs < 0 || ms < dataMs) dataMs = ms;
        rows = sink.rows;

        const report::BuiltQuery& q = data.query(-1);
        t.restart();
        db::Recordset rs = data.connection().query(q.sql, q.params);
        const int n = rs.fieldCount();
        qint64 count = 0;
        QVariant sinkValue;
        while (!rs.eof()) {
            for (int i = 0; i < n; ++i) sinkValue = rs.value(i);
            ++count;
            rs.next();
        }
        const qint64 bare = t.elapsed();
        if (bareMs < 0 || bare < bareMs) bareMs = bare;
        bareRows = count;
    }
    if (rows != bareRows || rows != qint64(kDocs) * kLinesPerDoc) {
        std::fprintf(stderr, "row counts differ: data step %lld, bare query %lld\n", rows, bareRows);
        return 1;
    }
    std::printf("report_pdf_100k: %lld ms\n", pdfMs);
    std::printf("report_pdf_100k pages: %d\n", pages);
    std::printf("report_pdf_100k size: %lld KB\n", pdfBytes / 1024);
    std::printf("report_data_step: %lld ms\n", dataMs);
    std::printf("report_bare_sql: %lld ms\n", bareMs);
    std::printf("report_data_step ratio: %.2f\n", bareMs > 0 ? double(dataMs) / double(bareMs) : 0.0);
    return 0;
}
