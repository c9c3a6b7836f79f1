// Two users saving purchase invoices into one year file at the same moment,
// each in a process of their own (this program started again with
// --user): both take the same pending order lines, and both save new
// invoices under the number each was offered. One more pair of users works
// through two connections of this process, one step after the other.

#include "CoreSwitches.h"
#include "Figures.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "invoices/BillPass.h"
#include "invoices/ExciseInvoiceEntry.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace invoices;
using namespace testsupport;

namespace {

const InvoiceContext kCtx{1, 2, 1, 0, QStringLiteral("FY042003.MDB"), QStringLiteral("1")};
constexpr qint32 kOrderStep = 2;
const QString kRefused = QStringLiteral("Can't Save. Some problem occured while saving.");
// Below it, what the store found short: PO/1 offers 500 of product 1, 400
// are taken by the first save.
const QString kShort =
    QStringLiteral("Another user took from the same pending lines meanwhile: only 100 of "
                   "EN8 BRIGHT BAR 32 MM DIA (RM-EN8-32) is still pending on line 1 of PO/1.");

// PO/1 of the sample offers 500 of product 1 (offered line 4) to invoices.
const LnkMdl::OfferKey kOrder1{kOrderStep,         1, 2, QStringLiteral("2"), 2, QStringLiteral("PO/"), 1,
                               QDate(2026, 4, 10), 31};

InvoiceLine line(int sr, qint32 prd, const char* qty, const char* rate) {
    InvoiceLine l;
    l.srNo = sr;
    l.prdId = prd;
    l.unitId = 1;
    l.qty = C(qty);
    l.rate = C(rate);
    l.amount = l.qty * l.rate;
    l.taxTypeCode = 2;
    return l;
}

// A bill of party 31 typed by hand, under the number the window proposes now.
InvoiceDoc typedInvoice(db::Connection& cnYear, const QString& billNo) {
    InvoiceDoc d;
    d.header.docPref = QStringLiteral("PI/");
    d.header.docNo = ProposeDocNo(cnYear, kCtx, d.header.docPref);
    d.header.docDate = QDate(2026, 5, 6);
    d.header.actId = 31;
    d.header.purActId = 3;
    d.header.billNo = billNo;
    d.header.billDate = d.header.docDate;
    d.header.billType = BillType::Input;
    d.lines = {line(1, 1, "10", "68.5"), line(2, 2, "4", "69")};
    d.footer.net = C("961");
    return d;
}

// 400 of the 500 pending of product 1 on PO/1, as the picker offered them.
InvoiceDoc linkedInvoice(db::Connection& cnYear, const QString& billNo) {
    InvoiceDoc d = typedInvoice(cnYear, billNo);
    d.header.sttsId = kFromLinks;
    d.lines = {line(1, 1, "400", "68.5")};
    d.lines[0].lnkNew1Id = 2;
    d.lines[0].lnkNew2Id = 4;
    d.lines[0].srcSrNo = QStringLiteral("1");
    d.footer.net = C("27400");
    return d;
}

// ---- the other user's process

// --user <folder> <what> <count> <name>: opens the sample company of the
// folder, says "ready", waits for "go" on its input, then saves `count`
// invoices ("typed" or "linked") and prints one line per save:
// "saved <number> <renumbered>" or "refused <message> | <detail>".
int runUser(const QStringList& args) {
    if (args.size() < 6) return 2;
    const QString folder = args.at(2);
    const QString what = args.at(3);
    const int saves = args.at(4).toInt();
    const QString name = args.at(5);
    const int u = name.right(1).toInt();
    QTextStream out(stdout);
    try {
        using namespace Globals;
        Paths::setProgramFolder(folder);
        strDbPass = strDbPass2 = strDbPass3 = Paths::configuredPassword(folder);
        strSysDbPath = Paths::programFile(QStringLiteral("VLSYSDB.MDB"));
        const db::Key key = dbKey();
        cnSysDb.open(strSysDbPath, key);
        cnSysDb2.open(strSysDbPath, key);
        cnMaster.open(Paths::programFile(QStringLiteral("M1.sdb")), key);
        cnFormDef.open(Paths::programFile(QStringLiteral("X1.sdb")), key);
        cnYear.open(Paths::programFile(QStringLiteral("Y1_2026.mdb")), key);
        intNewId = 1;
        intOldId = 2;
        intUserId = 1;
        testsupport::coreSwitches().fixToday(QDate(2026, 5, 6));
        out << "ready" << Qt::endl;
        char go[16] = {};
        if (!std::fgets(go, sizeof go, stdin)) return 3;
        for (int i = 0; i < saves; ++i) {
            SaveRequest req;
            const QString bill = QStringLiteral("%1-%2").arg(name).arg(i);
            req.doc =
                what == QLatin1String("linked") ? linkedInvoice(cnYear, bill) : typedInvoice(cnYear, bill);
            req.agQDefId = what == QLatin1String("linked") ? kOrderStep : 0;
            // The user looks at the proposed number for a moment before saving.
            QThread::msleep(static_cast<unsigned long>(5 + (i * 7 + u) % 20));
            const SaveResult r = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
            if (r.ok)
                out << "saved " << r.docNo << ' ' << int(r.renumbered) << Qt::endl;
            else
                out << "refused " << QString(r.message).replace(QLatin1Char('\n'), QLatin1Char(' ')) << " | "
                    << r.detail << Qt::endl;
        }
    } catch (const db::DbError& e) {
        out << "error " << e.description() << Qt::endl;
        return 4;
    }
    docservices::YearFiles::reset();
    return 0;
}

// Two users of their own processes, released at the same moment; the lines
// each printed.
QList<QStringList> runTogether(const QString& folder, const QString& what, int saves) {
    std::unique_ptr<QProcess> users[2];
    for (int u = 0; u < 2; ++u) {
        users[u] = std::make_unique<QProcess>();
        users[u]->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--user"), folder, what, QString::number(saves),
                         QStringLiteral("U%1").arg(u + 1)});
    }
    for (auto& p : users) {
        if (!p->waitForStarted(10000)) return {};
        while (!p->canReadLine())
            if (!p->waitForReadyRead(30000)) return {};
        if (p->readLine().trimmed() != "ready") return {};
    }
    for (auto& p : users)
        p->write("go\n");
    for (auto& p : users)
        p->waitForBytesWritten(10000);
    QList<QStringList> lines;
    for (auto& p : users) {
        p->closeWriteChannel();
        if (!p->waitForFinished(120000) || p->exitCode() != 0) {
            qWarning("user failed: %s %s", p->readAllStandardOutput().constData(),
                     p->readAllStandardError().constData());
            return {};
        }
        lines.append(
            QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    return lines;
}

} // namespace

class TestTwoUsers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void samePendingLinesOnlyOneSaves();
    void newInvoicesNeverShareANumber();
    void twoConnectionsOneAfterTheOther();
    void passMarkAndInvoiceEditKeepEachOther_data();
    void passMarkAndInvoiceEditKeepEachOther();
    void listingForPassingHoldsUpNoSave();

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
};

void TestTwoUsers::init() {
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
}

void TestTwoUsers::cleanup() {
    m_session.reset();
}

// Both picked 400 of the 500 pending and press Save together: one invoice is
// saved, the other user is told and nothing of theirs is written.
void TestTwoUsers::samePendingLinesOnlyOneSaves() {
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("500"));
    const int before = invoiceRows();
    const QList<QStringList> out = runTogether(m_session->folder().path(), QStringLiteral("linked"), 1);
    QCOMPARE(out.size(), 2);
    QStringList all = out[0] + out[1];
    all.sort();
    QCOMPARE(all.size(), 2);
    QVERIFY2(all[0] == QStringLiteral("refused ") + kRefused + QStringLiteral(" | ") + kShort,
             qPrintable(all[0]));
    QVERIFY2(all[1].startsWith(QLatin1String("saved ")), qPrintable(all[1]));

    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("100"));
    QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT count(*) FROM SP WHERE BillNo LIKE 'U%'")).toInt(),
             1);
    QCOMPARE(Globals::cnYear
                 .scalar(QStringLiteral("SELECT sum(Qty) FROM LnkTrn3 WHERE PrdId = 1 AND LnkTrn1Id IN "
                                        "(SELECT LnkTrn1Id FROM LnkTrn1 WHERE DocType = '1')"))
                 .toDouble(),
             400.0);
    // Exactly the winner's rows: header, line, TDS figures, stock header and line,
    // register row, voucher and its line, two posting links, link use with one
    // source and one taken line.
    QCOMPARE(invoiceRows(), before + 13);
}

// Each user saves 15 invoices under the number proposed to them a moment
// before: every invoice is saved, no number twice, none skipped.
void TestTwoUsers::newInvoicesNeverShareANumber() {
    const qint64 first = ProposeDocNo(Globals::cnYear, kCtx, QStringLiteral("PI/"));
    constexpr int kSaves = 15;
    const QList<QStringList> out = runTogether(m_session->folder().path(), QStringLiteral("typed"), kSaves);
    QCOMPARE(out.size(), 2);
    QSet<qint64> numbers;
    for (const QStringList& user : out) {
        QCOMPARE(user.size(), kSaves);
        for (const QString& l : user) {
            QVERIFY2(l.startsWith(QLatin1String("saved ")), qPrintable(l));
            numbers.insert(l.section(QLatin1Char(' '), 1, 1).toLongLong());
        }
    }
    QCOMPARE(numbers.size(), 2 * kSaves);
    for (qint64 n = first; n < first + 2 * kSaves; ++n)
        QVERIFY2(numbers.contains(n), qPrintable(QString::number(n)));
    QCOMPARE(Globals::cnYear
                 .scalar(QStringLiteral(
                     "SELECT count(DISTINCT DocNo) || '/' || count(*) FROM SP WHERE DocId = 170 "
                     "AND OldId = 2 AND DocPref = 'PI/'"))
                 .toString(),
             QStringLiteral("%1/%1").arg(first - 1 + 2 * kSaves));
}

// The same through two connections of one process, step by step: both read
// the pending quantity and the next number, then save in turn.
void TestTwoUsers::twoConnectionsOneAfterTheOther() {
    db::Connection year2, master2, formDef2;
    year2.open(Globals::cnYear.path(), Globals::dbKey());
    master2.open(Globals::cnMaster.path(), Globals::dbKey());
    formDef2.open(Globals::cnFormDef.path(), Globals::dbKey());

    SaveRequest a, b;
    a.doc = linkedInvoice(Globals::cnYear, QStringLiteral("A-1"));
    b.doc = linkedInvoice(year2, QStringLiteral("B-1"));
    a.agQDefId = b.agQDefId = kOrderStep;
    QCOMPARE(a.doc.header.docNo, b.doc.header.docNo);

    const SaveResult first = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, a);
    QVERIFY2(first.ok, qPrintable(first.message));
    const int before = invoiceRows(year2);
    const SaveResult second = SaveInvoice(year2, master2, formDef2, kCtx, b);
    QVERIFY(!second.ok);
    QCOMPARE(second.message, kRefused);
    QCOMPARE(second.detail, kShort);
    QCOMPARE(second.title, QStringLiteral("Save Error"));
    QCOMPARE(invoiceRows(year2), before);
    // The window shows the store's finding first, the refusal below it.
    excise::ExciseInvoiceEntry window(year2, master2, formDef2, [] { return kCtx; });
    window.doc = b.doc;
    window.agQDefId = kOrderStep;
    for (const InvoiceLine& l : b.doc.lines) {
        excise::ExciseLine e;
        static_cast<InvoiceLine&>(e) = l;
        window.lines << e;
    }
    const docservices::DocOutcome shown = window.save(true, 0);
    QVERIFY(!shown.ok);
    QCOMPARE(shown.message, kShort + QLatin1Char('\n') + kRefused);
    QCOMPARE(shown.title, QStringLiteral("Save Error"));
    QCOMPARE(invoiceRows(year2), before);

    // Typed by hand instead, it takes the next free number.
    SaveRequest typed;
    typed.doc = typedInvoice(year2, QStringLiteral("B-2"));
    typed.doc.header.docNo = b.doc.header.docNo;
    const SaveResult third = SaveInvoice(year2, master2, formDef2, kCtx, typed);
    QVERIFY2(third.ok, qPrintable(third.message));
    QVERIFY(third.renumbered);
    QCOMPARE(third.docNo, first.docNo + 1);
}

void TestTwoUsers::passMarkAndInvoiceEditKeepEachOther_data() {
    QTest::addColumn<bool>("passFirst");
    QTest::newRow("bill passed while the invoice is open in Edit") << true;
    QTest::newRow("invoice saved while the bill is listed for passing") << false;
}

// One user has the invoice open in Edit while another lists it for bill
// passing (on a connection of their own); whichever saves second is refused
// for that bill, and what the first wrote stays.
void TestTwoUsers::passMarkAndInvoiceEditKeepEachOther() {
    QFETCH(bool, passFirst);
    SaveRequest typed;
    typed.doc = typedInvoice(Globals::cnYear, QStringLiteral("T-1"));
    typed.doc.header.chapterHead = QStringLiteral("8483");
    const SaveResult saved = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, typed);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    auto terms = [&] {
        return Globals::cnYear
            .scalar(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {saved.spId})
            .toString();
    };

    // The invoice window shows the bill and goes into Edit.
    const std::optional<excise::StoredExciseInvoice> shown =
        excise::LoadInvoice(Globals::cnYear, kCtx, saved.spId);
    QVERIFY(shown);
    SaveRequest edit;
    edit.doc = typedInvoice(Globals::cnYear, QStringLiteral("T-1"));
    edit.doc.header = shown->header;
    edit.doc.header.shownTerms = shown->header.chapterHead;
    edit.doc.header.narration = QStringLiteral("edited");
    edit.isNew = false;

    // The bill-passing window lists it on its own connection.
    db::Connection year2;
    year2.open(Globals::cnYear.path(), Globals::dbKey());
    const QList<billpass::BillRow> listed =
        billpass::ListBills(year2, billpass::BillFilter{1, 2, QDate(2026, 5, 6), QDate(2026, 5, 6), 31});
    const auto row = std::find_if(listed.cbegin(), listed.cend(),
                                  [&](const billpass::BillRow& b) { return b.spId == saved.spId; });
    QVERIFY(row != listed.cend());
    const billpass::PassMark hold{saved.spId, billpass::kNotPassed, QStringLiteral("HOLD: rate dispute"),
                                  row->terms, row->listed};

    if (passFirst) {
        const billpass::PassSaveResult p = billpass::SavePassFlags(year2, {hold});
        QCOMPARE(p.written, 1);
        const QString marked = terms();
        QCOMPARE(marked, QStringLiteral("24HOLD: rate dispute"));
        const int before = invoiceRows();
        const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, edit);
        QVERIFY(!r.ok);
        // The passer may be this user, in another window: no other user is named.
        QCOMPARE(r.message, QStringLiteral("Can't save. This bill's pass mark or chapter head was changed "
                                           "meanwhile.\nShow the bill again and repeat the changes."));
        QCOMPARE(terms(), marked);
        QCOMPARE(invoiceRows(), before);
        QCOMPARE(one(QStringLiteral("SELECT DocRmk FROM SP WHERE SPId = ?"), {saved.spId}).toString(),
                 typed.doc.header.narration);
        // Shown again, the edit goes through and keeps the mark.
        edit.doc.header.chapterHead = marked;
        edit.doc.header.shownTerms = marked;
        QVERIFY(SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, edit).ok);
        QCOMPARE(terms(), marked);
    } else {
        edit.doc.header.chapterHead = QStringLiteral("8484");
        const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, edit);
        QVERIFY2(r.ok, qPrintable(r.message));
        const billpass::PassSaveResult p = billpass::SavePassFlags(year2, {hold});
        QCOMPARE(p.written, 0);
        QCOMPARE(p.changed, QList<qint32>{saved.spId});
        QVERIFY(!p.error);
        QCOMPARE(terms(), QStringLiteral("8484"));
        QVERIFY(!year2.inTransaction());
    }
}

// Another clerk saves while the bills are listed for passing, between the
// reads of two bills, and is not kept waiting. A bill changed after its own
// read is held back at the pass; one changed before it is listed as changed
// and passed.
void TestTwoUsers::listingForPassingHoldsUpNoSave() {
    QList<qint32> bills;
    for (const char* billNo : {"L-1", "L-2", "L-3"}) {
        SaveRequest typed;
        typed.doc = typedInvoice(Globals::cnYear, QString::fromLatin1(billNo));
        const SaveResult saved =
            SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, typed);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        bills << saved.spId;
    }
    db::Connection passer, other;
    passer.open(Globals::cnYear.path(), Globals::dbKey());
    other.open(Globals::cnYear.path(), Globals::dbKey());
    other.execute(QStringLiteral("PRAGMA busy_timeout = 200"));
    const QString change = QStringLiteral("UPDATE SP SET DocRmk = ? WHERE SPId = ?");

    QStringList refused;
    const QList<billpass::BillRow> listed =
        billpass::ListBills(passer, billpass::BillFilter{1, 2, QDate(2026, 5, 6), QDate(2026, 5, 6), 31},
                            [&](qsizetype done, qsizetype total) {
                                QCOMPARE(total, qsizetype(3));
                                if (done != 1) return;
                                // The first bill is read, the last one not yet.
                                try {
                                    db::Transaction t(other);
                                    other.execute(change, {QStringLiteral("after its read"), bills[0]});
                                    other.execute(change, {QStringLiteral("before its read"), bills[2]});
                                    t.commit();
                                } catch (const db::DbError& e) {
                                    refused << e.description();
                                }
                            });
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'|')));
    QCOMPARE(listed.size(), 3);
    QList<billpass::PassMark> marks;
    for (const billpass::BillRow& r : listed)
        marks << billpass::PassMark{r.spId, billpass::kPassed, QString(), r.terms, r.listed};
    const billpass::PassSaveResult p = billpass::SavePassFlags(passer, marks);
    QVERIFY(!p.error);
    QCOMPARE(p.changed, QList<qint32>{bills[0]});
    QCOMPARE(p.written, 2);
    QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {bills[0]})
                 .toString()
                 .left(1),
             QString());
    QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {bills[2]})
                 .toString()
                 .left(1),
             QStringLiteral("1"));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--user")) return runUser(args);
    TestTwoUsers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_twousers.moc"
