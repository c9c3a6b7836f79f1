// The number boxes of the entry windows, typed into as a clerk mistypes: a
// code typed into the wrong box is not taken as the digits it holds.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "core/WindowRegistry.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/db/Currency.h"
#include "platform/ui/MsgBox.h"
#include "requisitions/Register.h"
#include "sales/Register.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

using testsupport::press;
using testsupport::settle;
using testsupport::type;

namespace {

// What the window shows: every text box, date and figure label, by name;
// a figure by its value (an empty box, "0" and "0.00" are all nothing).
QStringList shown(const QWidget* w) {
    auto value = [](const QString& text) {
        if (text.trimmed().isEmpty()) return QStringLiteral("0");
        const std::optional<Currency> c = Currency::fromString(text);
        return c ? c->toString() : text;
    };
    QStringList out;
    for (const QLineEdit* e : w->findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty()) out << e->objectName() + QLatin1Char('=') + value(e->text());
    for (const QDateEdit* d : w->findChildren<QDateEdit*>())
        out << d->objectName() + QLatin1Char('=') + d->date().toString(Qt::ISODate);
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("lbl"), Qt::CaseInsensitive))
            out << l->objectName() + QLatin1Char('=') + value(l->text());
    return out;
}

} // namespace

class TestNumberBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
        WindowRegistry::clear();
        orders::registerWindows();
        requisitions::registerWindows();
        invoices::registerWindows();
        sales::registerWindows();
    }
    void cleanup() {
        delete m_w.data();
        WindowRegistry::clear();
        m_session.reset();
    }

    // A figure typed with a key the box refuses (the letters of a code, a
    // second point) leaves the box, and every figure that follows it, as the
    // box was left without it, with one message naming what was typed; the
    // digits typed among the refused keys are not taken.
    void refusedKeyLeavesTheBoxAsItWas_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("whileTyping"); // what the box shows before it is left
        QTest::newRow("requisition duty rate") << "frmBR"
                                               << "txtDutyRate"
                                               << "MSK01"
                                               << "01";
        QTest::newRow("requisition discount rate") << "frmBR"
                                                   << "TxtDiscRate"
                                                   << "d5"
                                                   << "5";
        QTest::newRow("order packing rate") << "frmPOKMV"
                                            << "txtPackRate"
                                            << "1.2.5"
                                            << "1.25";
        QTest::newRow("invoice due days") << "frmPur170KMV"
                                          << "TxtDueDays"
                                          << "DST01"
                                          << "01";
        QTest::newRow("invoice discount rate") << "frmPur170KMV"
                                               << "TxtDiscRate"
                                               << "ED2.5"
                                               << "2.5";
        QTest::newRow("excise invoice due days") << "frmPur170EX"
                                                 << "TxtDueDays"
                                                 << "DST01"
                                                 << "01";
        QTest::newRow("sales bill due days") << "frmSales165"
                                             << "TxtDueDays"
                                             << "30 d"
                                             << "30";
    }
    void refusedKeyLeavesTheBoxAsItWas() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, whileTyping);
        m_w = WindowRegistry::create(window);
        QVERIFY(m_w);
        QVERIFY(testsupport::showActive(m_w));
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::Yes); // "add new ...?"
        QVERIFY(testsupport::clickNew(m_w));
        QVERIFY2(prompts.count() > 0, qPrintable(window));
        auto* e = m_w->findChild<QLineEdit*>(box);
        QVERIFY(e);
        QVERIFY(e->isEnabled());

        // Left once, typed over with what it holds: what leaving the box does by itself.
        e->setFocus(Qt::TabFocusReason);
        settle();
        QCOMPARE(QApplication::focusWidget(), e);
        const QString held = e->text();
        e->selectAll();
        if (held.isEmpty()) {
            type(QStringLiteral("5"));
            press(Qt::Key_Backspace);
        } else {
            type(held);
        }
        press(Qt::Key_Tab);
        settle();
        const QStringList before = shown(m_w);
        prompts.clear();
        prompts.answerAll(ui::mb::OK);

        e->setFocus(Qt::TabFocusReason);
        settle();
        QCOMPARE(QApplication::focusWidget(), e);
        e->selectAll();
        type(typed);
        QCOMPARE(e->text(), whileTyping);
        QCOMPARE(prompts.count(), 0);
        press(Qt::Key_Tab);
        settle();
        QVERIFY(e != QApplication::focusWidget());
        QTRY_COMPARE(prompts.count(), 1);
        QVERIFY2(prompts.lastText().contains(QLatin1Char('"') + typed + QLatin1Char('"')),
                 qPrintable(prompts.lastText()));
        const QStringList after = shown(m_w);
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(after.value(i), before[i]);
    }

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
    QPointer<QWidget> m_w;
};

QTEST_MAIN(TestNumberBoxes)
#include "tst_numberboxes.moc"
