// Every entry window notes the mark of the rows it shows: another clerk's save
// that comes while the window reads a stored document either lands before the
// whole read or after it, never between the rows and their mark, so the
// window's next Save over it is refused and the other clerk's change stays.

#include "CoreSwitches.h"
#include "Prompts.h"
#include "Session.h"
#include "StoredBills.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Db.h"

#include <QPointer>
#include <QTest>

#include <memory>

using testsupport::Prompts;

namespace {

// A window, the company and year of the sample that hold a stored document it
// shows, that document, and a column its save writes from what it shows.
// How the document comes to be stored: the sample holds no sales documents.
using testsupport::Make;

struct ShownKind {
    const char* window;
    int newId, oldId;   // the sample's purchase invoices, quotations and schedule are of 2025-26
    const char* stored; // the document's key
    const char* table;
    const char* key;
    const char* column;
    Make make = Make::Sample;
};

const ShownKind kKinds[] = {
    {"frmPO", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND trim(SttsId) = '1'", "SPOrd",
     "SPOrdId", "DocRmk"},
    {"frmPOKMV", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND trim(SttsId) = '1'", "SPOrd",
     "SPOrdId", "DocRmk"},
    {"frmBR", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 5 AND trim(SttsId) = '1'", "SPOrd",
     "SPOrdId", "DocRmk"},
    {"frmPOSch", 1, 1, "SELECT min(SPOrdSchId) FROM SPOrdSch", "SPOrdSch", "SPOrdSchId", "SchRmk"},
    {"frmQuotRec", 1, 1, "SELECT min(SPId) FROM SP WHERE DocId = 198", "SP", "SPId", "DocRmk"},
    {"frmPur170EX", 1, 1, "SELECT min(SPId) FROM SP WHERE DocId = 170 AND trim(SttsId) = '1'", "SP", "SPId",
     "DocRmk"},
    {"frmPur170KMV", 6, 6, "SELECT min(SPId) FROM SP WHERE DocId = 170 AND trim(SttsId) = '1'", "SP", "SPId",
     "DocRmk"},
};

// Documents saved unchanged, each in the window of its own layout; the
// columns stay unused.
const ShownKind kUnchanged[] = {
    {"frmPO", 1, 1, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND STaxType = ''", "SPOrd", "SPOrdId",
     ""},
    {"frmPOKMV", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND trim(SttsId) = '1'", "SPOrd",
     "SPOrdId", ""},
    {"frmPOSch", 1, 1, "SELECT min(SPOrdSchId) FROM SPOrdSch", "SPOrdSch", "SPOrdSchId", ""},
    {"frmBR", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 5 AND trim(SttsId) = '1'", "SPOrd",
     "SPOrdId", ""},
    {"frmSO", 1, 2, "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 1", "SPOrd", "SPOrdId", "",
     Make::SalesOrder},
    {"frmQuotRec", 1, 1, "SELECT min(SPId) FROM SP WHERE DocId = 198", "SP", "SPId", ""},
    {"frmPur170EX", 1, 1, "SELECT min(SPId) FROM SP WHERE DocId = 170 AND trim(SttsId) = '1'", "SP", "SPId",
     ""},
    {"frmPur170KMV", 6, 6, "SELECT min(SPId) FROM SP WHERE DocId = 170 AND trim(SttsId) = '1'", "SP", "SPId",
     ""},
    {"frmDC164", 1, 2, "SELECT min(SPId) FROM SP WHERE DocId = 164", "SP", "SPId", "", Make::Challan},
    {"frmSales165", 1, 2, "SELECT min(SPId) FROM SP WHERE DocId = 165", "SP", "SPId", "", Make::SalesBill},
};

QDate todayIn(int oldId) {
    return oldId == 1 ? QDate(2026, 3, 20) : QDate(2026, 5, 4);
}

const QString kOther = QStringLiteral("changed by the other clerk");

} // namespace

class TestShownMark : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::SampleSession> m_session;

private Q_SLOTS:
    void initTestCase() { app::prepare(); }
    void cleanupTestCase() { WindowRegistry::clear(); }
    void init() {
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    }
    void cleanup() {
        docservices::DocWindow::setAfterLoadHook({});
        VLChkRgt::setEdtDelPassPrompt({});
        m_session.reset();
    }

    void saveWhileShowingIsNotLost_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("meanwhile"); // false: nobody else saves, and the save goes through
        for (int i = 0; i < int(std::size(kKinds)); ++i)
            for (const bool meanwhile : {true, false})
                QTest::addRow("%s, %s", kKinds[i].window, meanwhile ? "saved meanwhile" : "alone")
                    << i << meanwhile;
    }

    // The other clerk saves right after the window read the rows and before
    // it read their mark; the save waits for the window's read when it must.
    void saveWhileShowingIsNotLost() {
        QFETCH(int, kind);
        QFETCH(bool, meanwhile);
        const ShownKind& k = kKinds[kind];
        m_session = std::make_unique<testsupport::SampleSession>(todayIn(k.oldId), k.newId, k.oldId);
        // Link steps that let a used document be edited: the edit here is about its rows.
        Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
        const qint32 key = Globals::cnYear.scalar(QString::fromLatin1(k.stored)).toInt();
        QVERIFY2(key > 0, k.stored);
        const QString update =
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(QLatin1String(k.table), QLatin1String(k.column), QLatin1String(k.key));

        db::Connection other;
        other.open(Globals::cnYear.path(), Globals::dbKey());
        other.execute(QStringLiteral("PRAGMA busy_timeout = 100"));
        int calls = 0;
        bool landed = false;
        docservices::DocWindow::setAfterLoadHook([&](qint32 id) {
            if (id != key || calls++ > 0 || !meanwhile) return;
            try {
                landed = other.execute(update, {kOther, key}) == 1;
            } catch (const db::DbError& e) {
                QVERIFY2(docservices::IsBusyError(e), qPrintable(e.description()));
            }
        });

        MDIPur frame;
        frame.resize(1600, 1000);
        QPointer<docservices::DocWindow> w =
            qobject_cast<docservices::DocWindow*>(frame.openWindow(QString::fromLatin1(k.window)));
        QVERIFY(w);
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            QVERIFY(w->ShowDocument(key));
        }
        QCOMPARE(calls, 1);
        docservices::DocWindow::setAfterLoadHook({});
        // Kept waiting by the window's read, the save lands once it is over.
        if (meanwhile && !landed) QCOMPARE(other.execute(update, {kOther, key}), 1);

        Prompts p;
        p.answerAll(ui::mb::OK);
        w->cmdEdit_Click();
        QCOMPARE(w->mode(), docservices::DocMode::Edit);
        w->cmdSave_Click();
        QStringList texts;
        for (const ui::Prompt& shown : p.shown())
            texts << shown.text;
        if (!meanwhile) {
            QVERIFY2(w->bSaved(), qPrintable(texts.join(QLatin1Char('|'))));
            return;
        }
        QVERIFY2(texts.contains(docservices::ChangedMeanwhileText()),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(Globals::cnYear
                     .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                 .arg(QLatin1String(k.column), QLatin1String(k.table), QLatin1String(k.key)),
                             {key})
                     .toString(),
                 kOther);
    }

    void unchangedSaveRefusesNoOne_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bareExtras"); // the document has no extra-field rows
        for (int i = 0; i < int(std::size(kUnchanged)); ++i) {
            QTest::addRow("%s", kUnchanged[i].window) << i << false;
            if (QLatin1String(kUnchanged[i].table) == QLatin1String("SPOrd"))
                QTest::addRow("%s without extra-field rows", kUnchanged[i].window) << i << true;
        }
    }

    // A clerk who shows a document and saves it as it is, as another user
    // and on a later day, changes nothing another clerk, who showed it
    // before, can see: that clerk's save of it goes through.
    void unchangedSaveRefusesNoOne() {
        QFETCH(int, kind);
        QFETCH(bool, bareExtras);
        const ShownKind& k = kUnchanged[kind];
        m_session = std::make_unique<testsupport::SampleSession>(todayIn(k.oldId), k.newId, k.oldId);
        Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
        testsupport::makeStored(k.make);
        const qint32 key = Globals::cnYear.scalar(QString::fromLatin1(k.stored)).toInt();
        QVERIFY2(key > 0, k.stored);
        if (k.make == Make::SalesOrder) {
            // The purchase order made a sales order holds what only a purchase
            // order holds: its own window's save leaves what a sales order keeps.
            MDIPur setUp;
            setUp.resize(1600, 1000);
            QPointer<docservices::DocWindow> so =
                qobject_cast<docservices::DocWindow*>(setUp.openWindow(QString::fromLatin1(k.window)));
            Prompts p;
            p.answerAll(ui::mb::OK);
            QVERIFY(so && so->ShowDocument(key));
            so->cmdEdit_Click();
            so->cmdSave_Click();
            QVERIFY(so->bSaved());
        }
        if (bareExtras) {
            // Saved before its extra fields were defined: none is stored, and none must be filled.
            QVERIFY(Globals::cnYear.execute(QStringLiteral("DELETE FROM SpFldDet WHERE SPId = ?"), {key}) >
                    0);
            Globals::cnMaster.execute(QStringLiteral("UPDATE SpFldMst SET SpFldValid = '0'"));
        }

        // Each clerk in a frame of their own; the other one shows it first.
        MDIPur mine, theirs;
        mine.resize(1600, 1000);
        theirs.resize(1600, 1000);
        QPointer<docservices::DocWindow> other =
            qobject_cast<docservices::DocWindow*>(theirs.openWindow(QString::fromLatin1(k.window)));
        QPointer<docservices::DocWindow> w =
            qobject_cast<docservices::DocWindow*>(mine.openWindow(QString::fromLatin1(k.window)));
        QVERIFY(other && w && other != w);
        Prompts p;
        p.answerAll(ui::mb::OK);
        QVERIFY(other->ShowDocument(key));
        QVERIFY(w->ShowDocument(key));
        auto said = [&p] {
            QStringList texts;
            for (const ui::Prompt& shown : p.shown())
                texts << shown.text;
            return texts.join(QLatin1Char('|'));
        };
        testsupport::coreSwitches().fixToday(todayIn(k.oldId).addDays(1));
        Globals::intUserId = 2;
        w->cmdEdit_Click();
        QVERIFY2(w->mode() == docservices::DocMode::Edit, qPrintable(said()));
        w->cmdSave_Click();
        QVERIFY2(w->bSaved(), qPrintable(said()));
        Globals::intUserId = 1;
        p.clear();
        p.answerAll(ui::mb::OK);
        other->cmdEdit_Click();
        QCOMPARE(other->mode(), docservices::DocMode::Edit);
        other->cmdSave_Click();
        QVERIFY2(other->bSaved(), qPrintable(said()));
    }
};

QTEST_MAIN(TestShownMark)
#include "tst_shownmark.moc"
