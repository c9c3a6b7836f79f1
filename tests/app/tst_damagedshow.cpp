// A stored number typed into an entry window whose document sits on a
// damaged page of the year file: the clerk reads of the damage once, is not
// offered to add the document anew, and nothing is written.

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
#include "platform/db/Db.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

using testsupport::Prompts;

namespace {

// How a window's stored document comes to be: the sample holds no sales documents.
using testsupport::Make;

// A window that shows the stored document of a typed number, a company and
// year of the sample holding one, its header table and the table of its lines.
struct NumberedWindow {
    const char* window;
    int newId, oldId;
    const char* header;
    const char* key;
    const char* lines;
    int docId;
    Make make = Make::Sample;
};

const NumberedWindow kWindows[] = {
    {"frmPO", 1, 2, "SPOrd", "SPOrdId", "SPOrdDet", 2},
    {"frmPOKMV", 1, 2, "SPOrd", "SPOrdId", "SPOrdDet", 2},
    {"frmBR", 1, 2, "SPOrd", "SPOrdId", "SPOrdDet", 5},
    {"frmSO", 1, 2, "SPOrd", "SPOrdId", "SPOrdDet", 1, Make::SalesOrder},
    {"frmQuotRec", 1, 1, "SP", "SPId", "SPDet", 198},
    {"frmPur170EX", 1, 1, "SP", "SPId", "SPDet", 170},
    {"frmPur170KMV", 6, 6, "SP", "SPId", "SPDet", 170},
    {"frmDC164", 1, 2, "SP", "SPId", "SPDet", 164, Make::Challan},
    {"frmSales165", 1, 2, "SP", "SPId", "SPDet", 165, Make::SalesBill},
};

QDate todayIn(int oldId) {
    return oldId == 1 ? QDate(2026, 3, 20) : QDate(2026, 5, 4);
}

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

QString texts(const Prompts& p) {
    QStringList all;
    for (const ui::Prompt& shown : p.shown())
        all << shown.title + QStringLiteral(": ") + shown.text;
    return all.join(QLatin1Char('|'));
}

// The first page of `table` in the open year file overwritten, the file
// opened again so that nothing of it is held in memory.
void damageFirstPageOf(const QString& table) {
    const QString path = Globals::cnYear.path();
    const qint64 pageSize = Globals::cnYear.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 root =
        Globals::cnYear.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
            .toLongLong();
    QVERIFY(pageSize > 0 && root > 1);
    Globals::cnYear.close();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() >= root * pageSize);
        QVERIFY(f.seek((root - 1) * pageSize + 100));
        QCOMPARE(f.write(QByteArray(200, '\x5a')), qint64(200));
    }
    Globals::cnYear.open(path, Globals::dbKey());
}

} // namespace

class TestDamagedShow : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::SampleSession> m_session;

private Q_SLOTS:
    void initTestCase() { app::prepare(); }
    void cleanupTestCase() { WindowRegistry::clear(); }
    void init() {
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    }
    void cleanup() {
        VLChkRgt::setEdtDelPassPrompt({});
        m_session.reset();
    }

    void typedNumberOnDamagedPageSaysItOnce_data() {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(kWindows)); ++i)
            QTest::addRow("%s", kWindows[i].window) << i;
    }

    void typedNumberOnDamagedPageSaysItOnce() {
        QFETCH(int, window);
        const NumberedWindow& k = kWindows[window];
        m_session = std::make_unique<testsupport::SampleSession>(todayIn(k.oldId), k.newId, k.oldId);
        testsupport::makeStored(k.make);
        QString prefix, no;
        {
            db::Recordset stored = Globals::cnYear.query(
                QStringLiteral("SELECT DocPref, DocNo FROM %1 WHERE DocId = ? ORDER BY %2 LIMIT 1")
                    .arg(QLatin1String(k.header), QLatin1String(k.key)),
                {k.docId});
            QVERIFY(!stored.eof());
            prefix = stored.value(0).toString();
            no = stored.value(1).toString();
        }
        damageFirstPageOf(QLatin1String(k.lines));
        const QString yearFile = Globals::cnYear.path();

        MDIPur frame;
        frame.resize(1600, 1000);
        frame.show();
        QPointer<docservices::DocWindow> w =
            qobject_cast<docservices::DocWindow*>(frame.openWindow(QString::fromLatin1(k.window)));
        QVERIFY(w);
        QVERIFY(testsupport::showActive(w));
        auto* prefixBox = w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"));
        auto* number = w->findChild<QLineEdit*>(QStringLiteral("TxtDocNo"));
        QVERIFY(prefixBox && number);
        prefixBox->setText(prefix);
        number->setFocus();
        QVERIFY(testsupport::waitForKeysTo(number));
        const QByteArray before = fileHash(yearFile);
        QVERIFY(!before.isEmpty());

        Prompts p;
        // Yes to any question: an offer to add the document would then begin it.
        p.answerAll(ui::mb::Yes);
        number->selectAll();
        testsupport::type(no);
        testsupport::press(Qt::Key_Tab);
        testsupport::settle();
        QVERIFY2(p.count() == 1, qPrintable(texts(p)));
        QVERIFY2(p.lastText().contains(QStringLiteral("is damaged")), qPrintable(texts(p)));
        QVERIFY(w);
        QCOMPARE(w->mode(), docservices::DocMode::Idle);
        QCOMPARE(w->lngTrnId, 0);
        // The clerk's number stays where it was typed.
        QCOMPARE(number->text(), no);
        QCOMPARE(fileHash(yearFile), before);
    }
};

QTEST_MAIN(TestDamagedShow)
#include "tst_damagedshow.moc"
