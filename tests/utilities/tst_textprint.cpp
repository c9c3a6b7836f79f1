// The text printers over the sample company: what is written, where, and
// what is handed to lp; refusals write and send nothing.

#include "Fixture.h"
#include "Prompts.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/print/RawPrint.h"
#include "utilities/TextPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <tuple>

using TextLayouts::Printer;
using TextPrint::Outcome;

namespace {

// Key of the document that init() inserts and selects. billAsStored() adds its own bill under
// 9002, and deletedDocument() asks for 424242, so neither may be reused here.
constexpr qint32 kDocId = 9001;

// The header carries NewID 1 and OldId 2 to match openCompany(1, 2); otherYearDocument() changes
// OldId to make the same row unprintable. It is stored with DocId 198, yet the tests print it as
// kind 77, 171, 9 or 10, because the printers take the kind from Globals::intDocId.
void addDocument() {
    Globals::cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, NewID, OldId, DocId, DocPref, DocNo, "
                                           "DocDate, Act1Id, CNTId, DiscVal, STaxVal, "
                                           "Destination, DispThrough) VALUES (?, 1, 2, 198, 'Q/', 5, "
                                           "'2026-05-04', 31, 32, 0, 0, 'Nashik', 'Road')"),
                            {kDocId});
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, Disc1Val) "
                       "VALUES (90001, ?, 1, 1, 2, 2, 68.5, 0)"),
        {kDocId});
    // The second line has a fractional quantity and a line discount, the first has neither, so one
    // document covers both cases.
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, Disc1Val) "
                       "VALUES (90002, ?, 2, 4, 1.5, 2, 58, 1)"),
        {kDocId});
}

// A file that cannot be opened reads as empty, the same as an empty file. Tests that must tell the
// two apart ask QFileInfo::exists() instead.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The three entry points take no arguments; kind and document come from Globals and must be set
// first. The switch has no default, so a compiler can warn about a new Printer value. A value
// outside the enum ends as Failed, which no caller expects.
Outcome runPrinter(Printer p) {
    switch (p) {
    case Printer::Standard:
        return TextPrint::PrintBillText();
    case Printer::P8X6:
        return TextPrint::PrintBill8X6();
    case Printer::P6X6:
        return TextPrint::PrintBill6X6();
    }
    return Outcome::Failed;
}

// These names must stay equal to those the printers write, since the tests look for their output
// by them. Whatever is neither Standard nor P8X6 falls through to the 6 X 6 name.
QString fileName(Printer p) {
    return p == Printer::Standard ? QStringLiteral("pur.txt")
           : p == Printer::P8X6   ? QStringLiteral("Bill8X6.txt")
                                  : QStringLiteral("Bill6X6.txt");
}

} // namespace

// Runs the three text printers against a fresh company folder for each test, with the print runner
// replaced so that no job reaches a real queue. A test sets the globals, calls a printer, then
// compares the outcome, the file on disk and the recorded lp commands. The cases cover both a
// finished print and each early stop, where the file and the job list must show that nothing went
// further.
class TestTextPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
    // Commands the printers handed over, in order, recorded instead of run.
    QList<print::Command> m_jobs;
    // What the replaced runner returns. It is read when a job arrives, so a test can change it
    // after init().
    print::Result m_answer;

private Q_SLOTS:
    // The company must be open before addDocument(), which writes through Globals::cnYear. The job
    // list and the answer are set anew because one test object serves all the tests.
    void init() {
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
        addDocument();
        Globals::lngPrnTrnId = kDocId;
        m_jobs.clear();
        m_answer = print::Result{print::Result::Sent, 0, {}};
        // The lambda holds this and replaces a runner shared by the whole process, so cleanup()
        // has to put the original back.
        print::setRunner([this](const print::Command& c) {
            m_jobs << c;
            return m_answer;
        });
    }
    void cleanup() {
        print::resetRunner();
        m_folder.reset();
    }

    // Each printer writes its file and sends it raw to the default queue for LPT1.
    void writesAndSends_data() {
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("marker");
        // The heading is matched together with the control bytes around it. The hex escape ends at
        // Q, which is no hex digit; a heading starting with A to F would be swallowed into it.
        QTest::newRow("6x6 quotation") << int(Printer::P6X6) << 77 << QByteArray("\x0eQUOTATION\x12");
        QTest::newRow("8x6 challan with discount")
            << int(Printer::P8X6) << 171 << QByteArray("DELIVERY CHALLAN");
        QTest::newRow("standard GRN") << int(Printer::Standard) << 9 << QByteArray("GOODS RECEIVED NOTE");
    }
    void writesAndSends() {
        QFETCH(int, printer);
        QFETCH(int, kind);
        QFETCH(QByteArray, marker);
        const Printer p = Printer(printer);
        Globals::intDocId = kind;
        testsupport::Prompts prompts;
        QCOMPARE(int(runPrinter(p)), int(Outcome::Sent));
        const QString path = QDir(m_folder->path()).filePath(fileName(p));
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.contains(marker));
        // The document lines store only a product key, so this text shows that product 1 was
        // looked up.
        QVERIFY(bytes.contains("EN8 BRIGHT BAR 32 MM DIA"));
        QVERIFY(bytes.contains("DECCAN STEEL TRADERS"));
        // the stored bytes are those of the layout over the loaded document
        auto doc = TextPrint::LoadDoc(Globals::cnYear, Globals::cnMaster, kind, kDocId);
        QVERIFY(doc);
        // The expected document comes from LoadDoc() and gets its margins here, before layout()
        // runs. Kind 77 has 3 rows on top, kind 171 has 2. The standard printer is compared
        // without any margin set.
        if (p != Printer::Standard) {
            doc->topMargin = kind == 77 ? 3 : 2; // the sample margin rows
            doc->botMargin = 2;
        }
        QCOMPARE(bytes, TextLayouts::layout(p, *doc));
        // The size is checked first because QCOMPARE leaves the test on failure, so m_jobs[0] is
        // not reached on an empty list.
        QCOMPARE(m_jobs.size(), 1);
        QCOMPARE(m_jobs[0].program, QStringLiteral("lp"));
        // No -d option is given, so lp uses its default queue; raw keeps the control bytes from
        // being filtered.
        QCOMPARE(m_jobs[0].arguments, (QStringList{QStringLiteral("-o"), QStringLiteral("raw"), path}));
    }

    // A bill whose lines were entered out of product order, dated after the
    // challan it names: every printer prints the lines as the bill holds
    // them and the bill's own date, the challan's beside its number.
    void billAsStored_data() {
        QTest::addColumn<int>("printer");
        QTest::addColumn<int>("kind");
        QTest::newRow("standard sales invoice") << int(Printer::Standard) << 7;
        QTest::newRow("8x6 challan") << int(Printer::P8X6) << 10;
        QTest::newRow("6x6 sales invoice") << int(Printer::P6X6) << 7;
    }
    void billAsStored() {
        QFETCH(int, printer);
        QFETCH(int, kind);
        constexpr qint32 bill = 9002;
        // The challan date lies before the bill date and differs in day and month, so printing one
        // in place of the other would show.
        Globals::cnYear.execute(
            QStringLiteral(
                "INSERT INTO SP (SPId, NewID, OldId, DocId, DocPref, DocNo, DocDate, Act1Id, DCNo, "
                "DCDate, DiscVal, STaxVal) VALUES (?, 1, 2, 165, 'SB/', 8, '2026-05-04', 31, "
                "'DC/7', '2026-04-28', 0, 0)"),
            {bill});
        // Line 1 is product 4, line 2 product 1.
        for (const auto& [detId, srNo, prdId] : {std::tuple{90011, 1, 4}, {90012, 2, 1}})
            Globals::cnYear.execute(
                QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, Disc1Val) "
                               "VALUES (?, ?, ?, ?, 1, 2, 10, 0)"),
                {detId, bill, srNo, prdId});
        Globals::intDocId = kind;
        Globals::lngPrnTrnId = bill;
        const Printer p = Printer(printer);
        testsupport::Prompts prompts;
        QCOMPARE(int(runPrinter(p)), int(Outcome::Sent));
        const QByteArray bytes = readAll(QDir(m_folder->path()).filePath(fileName(p)));
        const qsizetype first = bytes.indexOf("MS PLATE 10 MM");
        const qsizetype second = bytes.indexOf("EN8 BRIGHT BAR 32 MM");
        // indexOf() gives -1 for missing text. Without this check a missing first line would still
        // pass the order test below, as -1 is less than any position.
        QVERIFY(first > 0 && second > 0);
        QVERIFY2(first < second, "the lines are printed in the bill's order");
        // The stored 2026-05-04 must come out day first; month first would give 05/04/2026.
        QVERIFY(bytes.contains("04/05/2026"));
        if (p == Printer::Standard) {
            QVERIFY(bytes.contains("Dated             : 04/05/2026"));
            QVERIFY(bytes.contains("DC/7 28/04/2026"));
        }
    }

    // The quotation received has no text layout: the user is told, nothing is written or sent.
    void quotationReceivedIsRefused_data() {
        QTest::addColumn<int>("printer");
        QTest::newRow("standard") << int(Printer::Standard);
        QTest::newRow("8x6") << int(Printer::P8X6);
        QTest::newRow("6x6") << int(Printer::P6X6);
    }
    void quotationReceivedIsRefused() {
        QFETCH(int, printer);
        const Printer p = Printer(printer);
        Globals::intDocId = 198;
        // a margin row for 198 changes nothing
        Globals::cnFmt.execute(
            QStringLiteral("INSERT INTO Frmt1 (FrmtId, DocId, FrmtName, TopMargin, BotMargin) "
                           "VALUES (99, 198, 'QR', 1, 1)"));
        const QString path = QDir(m_folder->path()).filePath(fileName(p));
        // Removed beforehand so that a file found afterwards can only come from this run.
        QFile::remove(path);
        {
            testsupport::Prompts prompts;
            prompts.expect(QStringLiteral("no text print layout"));
            QCOMPARE(int(runPrinter(p)), int(Outcome::NoLayout));
        }
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(m_jobs.isEmpty());
    }

    // Without a margin row the 6 X 6 and 8 X 6 printers stop before touching the file.
    void missingMargins() {
        Globals::intDocId = 9;
        Globals::cnFmt.execute(QStringLiteral("DELETE FROM Frmt1 WHERE DocId = 9"));
        const QString path = QDir(m_folder->path()).filePath(QStringLiteral("Bill6X6.txt"));
        // The file gets known content first; opening it for writing would empty it even if the
        // printer then stopped, and the comparison below would fail.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous run");
        // Closing flushes the text to disk before the printer runs and before readAll() opens the
        // file again.
        old.close();
        {
            testsupport::Prompts prompts;
            prompts.expect(QStringLiteral("Printing format margin is not defined."));
            QCOMPARE(int(TextPrint::PrintBill6X6()), int(Outcome::NoMargins));
        }
        QCOMPARE(readAll(path), QByteArray("previous run"));
        QVERIFY(m_jobs.isEmpty());
    }

    // The company's print folder and printer: a folder inside the program folder;
    // a printer that is not installed goes to the default queue.
    void companyFolderAndPrinter() {
        Globals::intDocId = 10;
        Globals::cnFormDef.execute(QStringLiteral(
            "UPDATE PrintSet SET LocFldr = 'TextPrints', PrintName = 'NoSuchQueue' WHERE NewId = 1"));
        testsupport::Prompts prompts;
        QCOMPARE(int(TextPrint::PrintBill8X6()), int(Outcome::Sent));
        const QString path = QDir(m_folder->path()).filePath(QStringLiteral("TextPrints/Bill8X6.txt"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(m_jobs.size(), 1);
        QCOMPARE(m_jobs[0].arguments, (QStringList{QStringLiteral("-o"), QStringLiteral("raw"), path}));
        // The unknown printer name must not end up as the name of an output file either.
        QVERIFY(!QFileInfo::exists(QDir(m_folder->path()).filePath(QStringLiteral("NoSuchQueue"))));
    }

    // A stored print folder that is not a bare name is refused: the file goes to the program folder.
    void printFolderOutsideRefused() {
        Globals::intDocId = 9;
        Globals::cnFormDef.execute(
            QStringLiteral("UPDATE PrintSet SET LocFldr = '../outside' WHERE NewId = 1"));
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("is not a folder name"));
        // Refusing the folder does not stop the print: the user is told, and the job still goes
        // out from the program folder.
        QCOMPARE(int(TextPrint::PrintBill6X6()), int(Outcome::Sent));
        QVERIFY(QFileInfo::exists(QDir(m_folder->path()).filePath(QStringLiteral("Bill6X6.txt"))));
        QVERIFY(!QFileInfo::exists(QDir(m_folder->path()).filePath(QStringLiteral("../outside"))));
    }

    // A refused job is told with lp's message, never reported as printed; the file stays.
    void queueFailureIsReported() {
        Globals::intDocId = 77;
        // Exit code 1 with lp's own text; the prompt expected below must repeat that text.
        m_answer = print::Result{print::Result::Failed, 1,
                                 QStringLiteral("lp: The printer or class does not exist.")};
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The printer or class does not exist."));
        QCOMPARE(int(TextPrint::PrintBill6X6()), int(Outcome::NotSent));
        // The file is written before the job is handed over, so a failed queue leaves it in place.
        QVERIFY(QFileInfo::exists(QDir(m_folder->path()).filePath(QStringLiteral("Bill6X6.txt"))));
    }

    // No row has this key, so the printer must stop at loading, before it opens the file or builds
    // a job.
    void deletedDocument() {
        Globals::intDocId = 77;
        Globals::lngPrnTrnId = 424242;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Bill is deleted by somebody."));
        QCOMPARE(int(TextPrint::PrintBill8X6()), int(Outcome::NoDocument));
        QVERIFY(m_jobs.isEmpty());
        QVERIFY(!QFileInfo::exists(QDir(m_folder->path()).filePath(QStringLiteral("Bill8X6.txt"))));
    }

    // A document of another company or year is not printed.
    void otherYearDocument() {
        // The row still exists under the same key, but OldId 1 no longer matches the open year 2.
        // The printer must filter on it and report the document just as if it were deleted.
        Globals::cnYear.execute(QStringLiteral("UPDATE SP SET OldId = 1 WHERE SPId = ?"), {kDocId});
        Globals::intDocId = 9;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Bill is deleted by somebody."));
        QCOMPARE(int(TextPrint::PrintBillText()), int(Outcome::NoDocument));
        QVERIFY(m_jobs.isEmpty());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below,
// after the class; otherwise the meta-object is missing at link time.
QTEST_MAIN(TestTextPrint)
#include "tst_textprint.moc"
