// Every entry window's New, Show, Edit, Search and Print, and the company
// selection, while another program holds the year file: the clerk reads that
// the files are busy and for how long (never the database's own text), what
// was typed stays, and the same key works once the file is free.

#include "DbSwitches.h"
#include "HeldFile.h"
#include "Keys.h"
#include "Modal.h"
#include "Prompts.h"
#include "Session.h"
#include "StoredBills.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "company/frmSelAccPur.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/DocEntry.h"
#include "docservices/DocWindow.h"
#include "platform/db/Db.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using testsupport::Prompts;

namespace {

// How a window's stored document comes to be: the sample holds no sales documents.
using testsupport::Make;

struct EntryWindow {
    const char* name;
    int newId, oldId; // a company and year of the sample whose year file holds `stored`
    const char* stored;
    bool typedNumber; // a stored number typed into the number box shows its document
    Make make = Make::Sample;
};

const EntryWindow kWindows[] = {
    {"frmPO", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND trim(SttsId) = '1'", true},
    {"frmPOKMV", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND trim(SttsId) = '1'", true},
    {"frmPOSch", 1, 1, "SELECT min(SPOrdSchId) FROM SPOrdSch", false},
    {"frmBR", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 5", true},
    {"frmQuotRec", 1, 1, "SELECT min(SPId) FROM SP WHERE DocId = 198", true},
    {"frmPur170EX", 1, 1, "SELECT min(SPId) FROM SP WHERE DocId = 170", true},
    {"frmPur170KMV", 6, 6, "SELECT min(SPId) FROM SP WHERE DocId = 170", true},
    {"frmSO", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 1", true, Make::SalesOrder},
    {"frmDC164", 1, 2, "SELECT min(SPId) FROM SP WHERE DocId = 164", true, Make::Challan},
    {"frmSales165", 1, 2, "SELECT min(SPId) FROM SP WHERE DocId = 165", true, Make::SalesBill},
};

enum class Action { New, Show, Edit, Search, Print };

QDate todayIn(int oldId) {
    return oldId == 1 ? QDate(2026, 3, 20) : QDate(2026, 5, 4);
}

// A short wait for a held file, so that each busy read fails soon.
constexpr int kWaitMs = 300;

QPushButton* button(QWidget* w, const char* name) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

// Presses a button's access key (Alt and its underlined letter), as the clerk does.
void pressAccessKey(QPushButton* b) {
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    const QKeySequence key = QKeySequence::mnemonic(b->text());
    QVERIFY2(!key.isEmpty(), qPrintable(b->text()));
    testsupport::press(key[0].key(), Qt::AltModifier);
    QVERIFY(testsupport::waitForAnimatedClicks());
    testsupport::settle();
}

QString texts(const Prompts& p) {
    QStringList all;
    for (const ui::Prompt& shown : p.shown())
        all << shown.title + QStringLiteral(": ") + shown.text;
    return all.join(QLatin1Char('|'));
}

// One box, saying the files were busy and for how long, without the
// database's words (its messages, the statement, the routine's number).
void saidBusyOnce(const Prompts& p, const QString& ending) {
    QVERIFY2(p.count() == 1, qPrintable(texts(p)));
    const QString said = p.lastText();
    QVERIFY2(said.startsWith(QStringLiteral("The company's files stayed busy for 0.")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral(" seconds while other users were working on them")),
             qPrintable(said));
    QVERIFY2(said.endsWith(ending), qPrintable(said));
    // The same words as a save that met a busy file.
    QVERIFY(docservices::IsBusyText(said));
    for (const char* raw : {"locked", "database", "SELECT", "FROM", "(01/", "sqlite", "Velmora"})
        QVERIFY2(!said.contains(QLatin1String(raw), Qt::CaseInsensitive), qPrintable(said));
}

// The frame's windows and the program's separate windows shown.
int openWindows(QWidget& frame) {
    int n = int(frame.findChildren<QMdiSubWindow*>().size());
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t != &frame) ++n;
    return n;
}

} // namespace

class TestBusyReads : public QObject {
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

    void everyReadSaysBusy_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("action");
        for (int i = 0; i < int(std::size(kWindows)); ++i) {
            const char* name = kWindows[i].name;
            QTest::addRow("%s New", name) << i << int(Action::New);
            // The schedule window has no number to type: it is shown through Search.
            if (kWindows[i].typedNumber) QTest::addRow("%s Show", name) << i << int(Action::Show);
            QTest::addRow("%s Edit", name) << i << int(Action::Edit);
            QTest::addRow("%s Search", name) << i << int(Action::Search);
            QTest::addRow("%s Print", name) << i << int(Action::Print);
        }
    }

    void everyReadSaysBusy() {
        QFETCH(int, window);
        QFETCH(int, action);
        const EntryWindow& k = kWindows[window];
        const auto act = Action(action);
        m_session = std::make_unique<testsupport::SampleSession>(todayIn(k.oldId), k.newId, k.oldId);
        testsupport::makeStored(k.make);
        const qint32 key = Globals::cnYear.scalar(QString::fromLatin1(k.stored)).toInt();
        QVERIFY2(key > 0, k.stored);
        // Link steps that let a used document be edited: the sample's are used.
        Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));

        MDIPur frame;
        frame.resize(1600, 1000);
        frame.show();
        QPointer<docservices::DocWindow> w =
            qobject_cast<docservices::DocWindow*>(frame.openWindow(QString::fromLatin1(k.name)));
        QVERIFY(w);
        QVERIFY(testsupport::showActive(w));
        auto* number = w->findChild<QLineEdit*>(k.typedNumber ? QStringLiteral("TxtDocNo")
                                                              : QStringLiteral("txtShedule"));
        QVERIFY(number);

        // What the clerk has on screen before the key: the number of a stored
        // document typed, and for Edit and Print that document shown.
        QString typed;
        if (act != Action::New && act != Action::Search) {
            Prompts p;
            p.answerAll(ui::mb::OK);
            QVERIFY2(w->ShowDocument(key), qPrintable(texts(p)));
            typed = number->text();
            QVERIFY(!typed.isEmpty());
            if (k.typedNumber) {
                auto* prefix = w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"));
                QVERIFY(prefix);
                const QString typedPrefix = prefix->text();
                w->cmdCancel_Click();
                prefix->setText(typedPrefix);
                number->setFocus();
                QVERIFY(testsupport::waitForKeysTo(number));
                number->selectAll();
                testsupport::type(typed);
                QCOMPARE(number->text(), typed);
                QCOMPARE(w->lngTrnId, 0);
                if (act != Action::Show) {
                    testsupport::press(Qt::Key_Return);
                    QVERIFY2(w->lngTrnId == key, qPrintable(texts(p)));
                }
            }
        }
        const qint32 shown = w->lngTrnId;
        const docservices::DocMode mode = w->mode();
        const int windowsBefore = openWindows(frame);

        const char* buttonName = act == Action::New      ? "cmdNew"
                                 : act == Action::Edit   ? "cmdEdit"
                                 : act == Action::Search ? "cmdSearch"
                                 : act == Action::Print  ? "cmdPrint"
                                                         : nullptr;
        auto pressKey = [&] {
            if (buttonName)
                pressAccessKey(button(w, buttonName));
            else
                testsupport::press(Qt::Key_Return);
        };

        testsupport::HeldFile held(Globals::cnYear.path(), Globals::dbKey());
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            pressKey();
            // A print window that reads nothing before its own keys opens:
            // nothing was read, so nothing is said.
            if (act == Action::Print && p.count() == 0) return;
            saidBusyOnce(p, QStringLiteral(", so nothing could be read.\nThe window keeps what you typed: "
                                           "try again and it will go through."));
        }
        QVERIFY(w);
        // Nothing on screen changed, and nothing opened.
        QCOMPARE(w->lngTrnId, shown);
        QCOMPARE(w->mode(), mode);
        QCOMPARE(number->text(), typed);
        QCOMPARE(openWindows(frame), windowsBefore);

        held.release();
        // The keys go to the window again (a dialog that closed took them away).
        QVERIFY(testsupport::showActive(w));
        Prompts p;
        p.answerAll(ui::mb::Yes);
        if (act == Action::Search)
            testsupport::onNextModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
        pressKey();
        for (const ui::Prompt& shownBox : p.shown())
            QVERIFY2(!docservices::IsBusyText(shownBox.text), qPrintable(texts(p)));
        switch (act) {
        case Action::New:
            QVERIFY2(w->mode() == docservices::DocMode::New, qPrintable(texts(p)));
            break;
        case Action::Show:
            QVERIFY2(w->lngTrnId == key, qPrintable(texts(p)));
            QCOMPARE(number->text(), typed);
            break;
        case Action::Edit:
            QVERIFY2(w->mode() == docservices::DocMode::Edit, qPrintable(texts(p)));
            break;
        case Action::Search:
            // The list came up (and was closed unchosen).
            QVERIFY2(p.count() == 0 || !texts(p).contains(QLatin1String("busy")), qPrintable(texts(p)));
            break;
        case Action::Print:
            // Said nothing of a busy file (above).
            break;
        }
    }

    // Company selection while another program holds the chosen year's file.
    // Held through the wait: the busy text, nothing made current, the window
    // stays; once the file is free the same choice opens the company. Given
    // back during the wait: the company opens, without a box.
    void companySelectionSaysBusy_data() {
        QTest::addColumn<bool>("givenBack");
        QTest::newRow("held through the wait") << false;
        QTest::newRow("given back during the wait") << true;
    }
    void companySelectionSaysBusy() {
        QFETCH(bool, givenBack);
        Globals::intNewId = 0;
        testsupport::ProgramFolder folder;
        MDIPur main;
        main.show();
        QVERIFY(main.load());
        auto* sel = qobject_cast<frmSelAccPur*>(main.findWindow(QStringLiteral("frmSelAccPur")));
        QVERIFY(sel);
        auto* tree = sel->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        const auto years = tree->findItems(QStringLiteral("From   01/Apr/2026  To  31/Mar/2027"),
                                           Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!years.isEmpty());
        tree->setCurrentItem(years.first());
        auto* ok = sel->findChild<QPushButton*>(QStringLiteral("cmdOk"));
        QVERIFY(ok);

        testsupport::HeldFile held(folder.file(QStringLiteral("Y1_2026.mdb")), Globals::dbKey());
        if (givenBack) {
            // The year file is opened by the choice, with this wait.
            testsupport::dbSwitches().setBusyTimeoutMs(20000);
            held.releaseAfter(300);
            Prompts p;
            QTest::mouseClick(ok, Qt::LeftButton);
            testsupport::settle();
            testsupport::dbSwitches().setBusyTimeoutMs(kWaitMs);
            QCOMPARE(p.count(), 0);
            QCOMPARE(Globals::intNewId, 1);
            QCOMPARE(Globals::intOldId, 2);
            QVERIFY(main.findWindow(QStringLiteral("frmLoginPur")));
            return;
        }
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            QTest::mouseClick(ok, Qt::LeftButton);
            testsupport::settle();
            saidBusyOnce(
                p, QStringLiteral(", so the company was not opened.\nChoose it again and it will open."));
        }
        QCOMPARE(Globals::intNewId, 0);
        QVERIFY(main.findWindow(QStringLiteral("frmSelAccPur")));
        QCOMPARE(tree->currentItem(), years.first());

        held.release();
        Prompts p;
        QTest::mouseClick(ok, Qt::LeftButton);
        testsupport::settle();
        QCOMPARE(Globals::intNewId, 1);
        QCOMPARE(Globals::intOldId, 2);
        QVERIFY(main.findWindow(QStringLiteral("frmLoginPur")));
    }
};

QTEST_MAIN(TestBusyReads)
#include "tst_busyreads.moc"
