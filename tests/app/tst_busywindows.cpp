// Every window and report of the menus, and the prints of the entry windows,
// while another program holds every file of the program folder: what the
// clerk reads says the files were busy and for how long, in the same words
// as the entry windows, and never the database's own message or a number.

#include "DbSwitches.h"
#include "Keys.h"
#include "Prompts.h"
#include "Session.h"
#include "StoredBills.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <list>
#include <memory>

using testsupport::Prompts;

namespace {

// A short wait for a held file, so that each busy read fails soon.
constexpr int kWaitMs = 300;

// How a row opens its window: a menu item, a window by name (one the frame
// opens itself), or the print of a document shown in an entry window.
enum class Open { Menu, Window, Print };

struct Row {
    const char* name;
    Open open;
    const char* target;           // the menu item, the window, or the entry window
    int key;                      // the access key pressed (with Alt) in the window it opens; 0 none
    int oldId = 2;                // the sample's year the session opens
    const char* stored = nullptr; // for a print: the stored document shown
};

constexpr int kOk = Qt::Key_O;
constexpr int kNew = Qt::Key_N;

const Row kRows[] = {
    // Main
    {"Change Password", Open::Menu, "mnuChPWD1", 0},
    {"User Master", Open::Menu, "mnuUsrMst1", 0},
    {"User Rights", Open::Menu, "mnuUsrRights1", 0},
    {"Company Information", Open::Window, "frmCompInfo", 0},
    // Entries
    {"Quotation Received", Open::Menu, "mnuQTNRec1", kNew},
    {"Purchase Order", Open::Menu, "mnuPurOrd1", 0}, // the pick reads which window to open
    {"Purchase Order Schedule", Open::Menu, "mnuPOSch1", kNew},
    {"Buying Requisition", Open::Menu, "mnuBuyReq1", kNew},
    {"Purchase Bill Passing Entry", Open::Menu, "mnuPurBillPass1", 0},
    {"Purchase Bill", Open::Menu, "mnuPur1", 0},
    // Reports
    {"Quotation Party Wise", Open::Menu, "mnuQTNPrty2", kOk},
    {"Quotation Product Wise", Open::Menu, "mnuQTNPrd2", kOk},
    {"Purchase Order Date Wise", Open::Menu, "mnuPODT2", kOk},
    {"Purchase Order Party Wise", Open::Menu, "mnuPOPrt2", kOk},
    {"Purchase Order Product Wise", Open::Menu, "mnuPOPrd2", kOk},
    {"Buying Requisition Date Wise", Open::Menu, "mnuBRDt2", kOk},
    {"Buying Requisition Party Wise", Open::Menu, "mnuBRPrty2", kOk},
    {"Buying Requisition Product Wise", Open::Menu, "mnuBRPrd2", kOk},
    {"Pending Reports", Open::Menu, "mnuPendRpt2", kOk},
    {"Pending Report Single document", Open::Menu, "mnuPendSing1", kOk},
    {"Executed Reports", Open::Menu, "mnuExRpts2", kOk},
    {"Executed Report Single doc", Open::Menu, "mnuExecSing2", kOk},
    {"CENVAT Register", Open::Menu, "mnuCENVAT2", kOk},
    {"ER-1 Report", Open::Menu, "mnuER12", kOk},
    {"RG-1 Report (Daily Stock)", Open::Menu, "mnuRG2", 0},
    {"Purchase Report Date Wise", Open::Menu, "mnuSalRptDt2", kOk},
    {"Purchase Report Party Wise", Open::Menu, "mnuSalRptPrt2", kOk},
    {"Purchase Report Product Wise", Open::Menu, "mnuSalRptPrd2", kOk},
    {"Purchase Report Summary", Open::Menu, "mnuSalRptSum2", kOk},
    // Utilities
    {"Print Format Definition", Open::Menu, "mnuDocPrnFrmtDef1", 0},
    {"Print Margin Setting", Open::Menu, "mnuMrgSet1", 0},
    {"Import", Open::Menu, "mnuImpDat1", Qt::Key_T}, // the companies of the folder shown (this one)
    // The prints of the entry windows
    {"Purchase order print", Open::Print, "frmPO", kOk, 2,
     "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND trim(SttsId) = '1'"},
    {"Schedule print", Open::Print, "frmPOSch", kOk, 1, "SELECT min(SPOrdSchId) FROM SPOrdSch"},
    {"Requisition print", Open::Print, "frmBR", kOk, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 5"},
    {"Quotation print", Open::Print, "frmQuotRec", kOk, 1, "SELECT min(SPId) FROM SP WHERE DocId = 198"},
    {"Challan print", Open::Print, "frmDC164", kOk, 2, "SELECT min(SPId) FROM SP WHERE DocId = 164"},
};

QDate todayIn(int oldId) {
    return oldId == 1 ? QDate(2026, 3, 20) : QDate(2026, 5, 4);
}

// Words of the database's own messages and of the program's support boxes
// that a clerk must never read, in any letter case; and of statements, in
// capitals.
const char* const kDatabaseWords[] = {
    "database is locked",
    "locked by another user",
    "sqlite",
    "readonly database",
    "(01/",
    "Velmora internal",
    "no such",
};
const char* const kStatementWords[] = {"SELECT ", " FROM ", " WHERE "};

QString texts(const Prompts& p) {
    QStringList all;
    for (const ui::Prompt& shown : p.shown())
        all << shown.title + QStringLiteral(": ") + shown.text;
    return all.join(QLatin1Char('|'));
}

// Another program holding every database file of the folder alone.
class HeldFolder {
public:
    explicit HeldFolder(const QString& folder) {
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            const QString s = f.suffix().toLower();
            if (s != QLatin1String("mdb") && s != QLatin1String("sdb")) continue;
            db::Connection& cn = m_held.emplace_back();
            cn.open(f.filePath(), Globals::dbKey());
            cn.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        }
    }
    void release() {
        for (db::Connection& cn : m_held)
            if (cn.inTransaction()) cn.rollback();
    }
    ~HeldFolder() { release(); }
    int files() const { return int(m_held.size()); }

private:
    std::list<db::Connection> m_held;
};

void copyDefinitions(const QString& folder) {
    const QDir defs(QStringLiteral(BREVIX_REPORTS_DIR));
    for (const QString& name : defs.entryList({QStringLiteral("*.rpt")}, QDir::Files)) {
        QFile::remove(QDir(folder).filePath(name));
        QFile::copy(defs.filePath(name), QDir(folder).filePath(name));
    }
}

} // namespace

class TestBusyWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::SampleSession> m_session;

private Q_SLOTS:
    void initTestCase() {
        app::prepare();
        testsupport::dbSwitches().setBusyTimeoutMs(kWaitMs);
    }
    void cleanupTestCase() { WindowRegistry::clear(); }
    void init() {
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    }
    void cleanup() {
        VLChkRgt::setEdtDelPassPrompt({});
        m_session.reset();
    }

    void everyWindowSaysBusy_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kRows)); ++i)
            QTest::addRow("%s", kRows[i].name) << i;
    }

    void everyWindowSaysBusy() {
        QFETCH(int, row);
        const Row& r = kRows[row];
        m_session = std::make_unique<testsupport::SampleSession>(todayIn(r.oldId), 1, r.oldId);
        copyDefinitions(m_session->folder().path());

        MDIPur frame;
        frame.resize(1600, 1000);
        frame.show();
        if (r.open == Open::Print) {
            // The sample holds no challan.
            if (QLatin1String(r.target) == QLatin1String("frmDC164"))
                QVERIFY(testsupport::saveBill(bills::InvoiceLayout::Challan) > 0);
            const qint32 key = Globals::cnYear.scalar(QString::fromLatin1(r.stored)).toInt();
            QVERIFY2(key > 0, r.stored);
            auto* w = qobject_cast<docservices::DocWindow*>(frame.openWindow(QString::fromLatin1(r.target)));
            QVERIFY(w);
            QVERIFY(testsupport::showActive(w));
            Prompts p;
            p.answerAll(ui::mb::OK);
            QVERIFY2(w->ShowDocument(key), qPrintable(texts(p)));
            // The print window comes up with the document; its Ok reads it.
            testsupport::press(Qt::Key_P, Qt::AltModifier);
            QVERIFY(testsupport::waitForAnimatedClicks());
            QWidget* print = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t != &frame && t->isVisible() && t->findChild<QWidget*>(QStringLiteral("cmdOk")))
                    print = t;
            QVERIFY2(print, qPrintable(texts(p)));
            QVERIFY(testsupport::showActive(print));
            QVERIFY(testsupport::waitForKeysTo(print));
        }

        HeldFolder held(m_session->folder().path());
        QVERIFY(held.files() > 3);
        Prompts p;
        p.answerAll(ui::mb::OK);
        switch (r.open) {
        case Open::Menu: {
            auto* a = frame.findChild<QAction*>(QString::fromLatin1(r.target));
            QVERIFY2(a, r.target);
            a->trigger();
            break;
        }
        case Open::Window:
            frame.openWindow(QString::fromLatin1(r.target));
            break;
        case Open::Print:
            break;
        }
        testsupport::settle();
        if (r.key) {
            // The window that came up has the keys, as the clerk sees it.
            testsupport::press(r.key, Qt::AltModifier);
            QVERIFY(testsupport::waitForAnimatedClicks());
            testsupport::settle();
        }
        held.release();

        QVERIFY2(p.count() > 0, "nothing was said");
        bool busy = false;
        static const QRegularExpression seconds(
            QStringLiteral("The company's files stayed busy for \\d+\\.\\d seconds"));
        static const QRegularExpression number(QStringLiteral("^-?\\d+ "));
        for (const ui::Prompt& shown : p.shown()) {
            busy = busy || shown.text.contains(seconds);
            for (const char* raw : kDatabaseWords)
                QVERIFY2(!shown.text.contains(QLatin1String(raw), Qt::CaseInsensitive), qPrintable(texts(p)));
            for (const char* raw : kStatementWords)
                QVERIFY2(!shown.text.contains(QLatin1String(raw)), qPrintable(texts(p)));
            QVERIFY2(!shown.text.contains(number), qPrintable(texts(p)));
        }
        QVERIFY2(busy, qPrintable(texts(p)));

        // Whatever opened goes, before the session's files do.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &frame && w->isVisible()) w->close();
        frame.closeAllWindows();
        testsupport::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestBusyWindows)
#include "tst_busywindows.moc"
