// Routines the entry windows share through their base: the button row's
// places and the read of a stored document that shows a data error.

#include "Prompts.h"
#include "TestMain.h"
#include "docservices/DocWindow.h"
#include "docservices/ToneIcon.h"
#include "platform/ui/MsgBox.h"

#include <QTest>

namespace {

// Reaches the base's protected routines; never made.
struct Parts : docservices::DocWindow {
    using DocWindow::readOrShow;
    using DocWindow::rowLefts;
};

} // namespace

class TestDocWindowParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The icon each tone of a store's message is shown with.
    void toneIcon_data() {
        QTest::addColumn<docservices::Tone>("tone");
        QTest::addColumn<int>("icon");
        QTest::newRow("plain") << docservices::Tone::Plain << 0;
        QTest::newRow("error") << docservices::Tone::Error << ui::mb::Critical;
        QTest::newRow("warning") << docservices::Tone::Warning << ui::mb::Exclamation;
        QTest::newRow("information") << docservices::Tone::Information << ui::mb::Information;
    }
    void toneIcon() {
        QFETCH(docservices::Tone, tone);
        QFETCH(int, icon);
        QCOMPARE(docservices::ToneIcon(tone), icon);
    }

    void rowLefts_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QList<int>>("lefts");
        QTest::newRow("even row") << 300 << QList<int>(9, 1155) << 90
                                  << QList<int>{300, 1545, 2790, 4035, 5280, 6525, 7770, 9015, 10260};
        QTest::newRow("wider save & print")
            << 90 << QList<int>{1150, 1150, 1150, 1150, 1150, 1150, 1500, 1150, 1150} << 120
            << QList<int>{90, 1360, 2630, 3900, 5170, 6440, 7710, 9330, 10600};
        QTest::newRow("no gap") << 0 << QList<int>(9, 100) << 0
                                << QList<int>{0, 100, 200, 300, 400, 500, 600, 700, 800};
    }
    void rowLefts() {
        QFETCH(int, left);
        QFETCH(QList<int>, widths);
        QFETCH(int, gap);
        QFETCH(QList<int>, lefts);
        std::array<int, 9> w{};
        std::copy(widths.begin(), widths.end(), w.begin());
        const std::array<int, 9> got = Parts::rowLefts(left, w, gap);
        QCOMPARE(QList<int>(got.begin(), got.end()), lefts);
    }

    // A failed read is said in the clerk's words and gives no document.
    void readOrShowShowsADataError() {
        testsupport::Prompts prompts;
        prompts.expect(
            QStringLiteral("The disk of the company's files could not be read or written, so nothing "
                           "could be read."));
        const std::optional<int> r = Parts::readOrShow(
            3, []() -> std::optional<int> { throw db::DbError(10, QStringLiteral("disk I/O error")); });
        QVERIFY(!r);
        QVERIFY(prompts.allConsumed());
    }
};

DOCSERVICES_TEST(TestDocWindowParts)
#include "tst_docwindowparts.moc"
