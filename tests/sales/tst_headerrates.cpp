// The header rates of every order-family window when the clerk deletes a
// line with the Delete key: a rate typed, stored or looked up stays as it is
// unless the product on line 1 changed; then the rates are those of the
// product now first, and the status line says which rate went from what to
// what.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"
#include "WindowSteps.h"

#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusNote.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

using testsupport::press;
using testsupport::settle;

namespace {

const char* const kRateBoxes[] = {"txtDutyRate", "TxtETRate", "TxtSTaxRate"};
const QString kBefore = QStringLiteral("(no note)");
const QString kNewRates = QStringLiteral("The product now on line 1 sets the rates: ");

const testsupport::AmountWindow* amountWindow(const QString& name) {
    for (const testsupport::AmountWindow& w : testsupport::kAmountWindows)
        if (name == QLatin1String(w.window)) return &w;
    return nullptr;
}

} // namespace

class TestHeaderRates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
        WindowRegistry::clear();
        testsupport::registerEntryAndReportWindows();
        // From May BR-6308 has its own rates: duty 8 %, cess 3 %, sales tax 5 %.
        Globals::cnMaster.execute(QStringLiteral(
            "INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) VALUES "
            "(1, 10, 1, '2026-05-01', 8, 0), (1, 10, 7, '2026-05-01', 3, 0), "
            "(1, 10, 2, '2026-05-01', 5, 0)"));
    }
    void cleanup() {
        delete m_w.data();
        WindowRegistry::clear();
        m_session.reset();
    }

    void deleteKeepsTheHeaderRates_data();
    void deleteKeepsTheHeaderRates();

private:
    // The rate boxes the window has, as they read ("-" for one it lacks).
    QString shownRates() const;

    std::unique_ptr<testsupport::SampleSession> m_session;
    QPointer<QWidget> m_w;
};

QString TestHeaderRates::shownRates() const {
    QStringList shown;
    for (const char* name : kRateBoxes) {
        auto* box = testsupport::childOf<QLineEdit>(m_w, QString::fromLatin1(name));
        shown << (box ? box->text() : QStringLiteral("-"));
    }
    return shown.join(QLatin1Char('|'));
}

// New documents: lines BR-6205 (duty 12.5 %, cess 2 %, sales tax 12.5 %),
// BR-6308 and BR-22210 (as BR-6205), 2 at 100 each, and the rates typed into
// the boxes the clerk sees (duty 10, cess 1, sales tax 12.5); the order with
// taxes per line shows no rate box, its education tax is looked up.
// Stored: PO/2 (lines BR-6205, BR-6308, BR-22210 of 15 April, when every
// bearing had the rates of BR-6205, duty 15375.00 on its lines) stored with
// duty 10, cess 1, sales tax 12.5, in Edit; Save stores what the window then
// shows.
void TestHeaderRates::deleteKeepsTheHeaderRates_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("deleted");   // grid row
    QTest::addColumn<QString>("how");   // the Delete key, or its code emptied
    QTest::addColumn<QString>("rates"); // duty|cess|sales tax as the boxes read after the delete
    QTest::addColumn<QString>("note");
    const struct {
        const char *window, *typed, *second;
        QString changes;
    } windows[] = {
        {"frmPOKMV", "10.00|1.00|12.50", "8.00|3.00|5.00",
         QStringLiteral("duty 10.00 to 8.00, education cess 1.00 to 3.00, sales tax 12.50 to 5.00.")},
        {"frmBR", "10.00|1.00|12.50", "8.00|3.00|5.00",
         QStringLiteral("duty 10.00 to 8.00, education cess 1.00 to 3.00, sales tax 12.50 to 5.00.")},
        {"frmSO", "-|1.00|-", "-|3.00|-", QStringLiteral("education cess 1.00 to 3.00.")},
        {"frmPO", "-|2.00|-", "-|3.00|-", QStringLiteral("education cess 2.00 to 3.00.")},
    };
    for (const auto& w : windows) {
        for (int row : {2, 3})
            QTest::newRow(
                qPrintable(QStringLiteral("%1, line %2 deleted").arg(QLatin1String(w.window)).arg(row)))
                << QString::fromLatin1(w.window) << false << row << "delete" << QString::fromLatin1(w.typed)
                << kBefore;
        QTest::newRow(qPrintable(QStringLiteral("%1, line 1 deleted").arg(QLatin1String(w.window))))
            << QString::fromLatin1(w.window) << false << 1 << "delete" << QString::fromLatin1(w.second)
            << kNewRates + w.changes;
        QTest::newRow(qPrintable(QStringLiteral("%1, line 2's code emptied").arg(QLatin1String(w.window))))
            << QString::fromLatin1(w.window) << false << 2 << "code" << QString::fromLatin1(w.typed)
            << kBefore;
        QTest::newRow(qPrintable(QStringLiteral("%1, line 1's code emptied").arg(QLatin1String(w.window))))
            << QString::fromLatin1(w.window) << false << 1 << "code" << QString::fromLatin1(w.second)
            << kNewRates + w.changes;
    }
    for (const char* w : {"frmPOKMV", "frmPO"}) {
        const bool charges = QLatin1String(w) == QLatin1String("frmPOKMV");
        const QString stored = charges ? QStringLiteral("10.00|1.00|12.50") : QStringLiteral("-|1.00|-");
        for (int row : {2, 3})
            QTest::newRow(
                qPrintable(QStringLiteral("%1 stored, line %2 deleted").arg(QLatin1String(w)).arg(row)))
                << QString::fromLatin1(w) << true << row << "delete" << stored << kBefore;
        // BR-6308 on 15 April: duty 12.5 %, cess 2 %, sales tax 12.5 %.
        QTest::newRow(qPrintable(QStringLiteral("%1 stored, line 1 deleted").arg(QLatin1String(w))))
            << QString::fromLatin1(w) << true << 1 << "delete"
            << (charges ? QStringLiteral("12.50|2.00|12.50") : QStringLiteral("-|2.00|-"))
            << kNewRates + (charges ? QStringLiteral("duty 10.00 to 12.50, education cess 1.00 to 2.00.")
                                    : QStringLiteral("education cess 1.00 to 2.00."));
    }
}

void TestHeaderRates::deleteKeepsTheHeaderRates() {
    QFETCH(QString, window);
    QFETCH(bool, stored);
    QFETCH(int, deleted);
    QFETCH(QString, how);
    QFETCH(QString, rates);
    QFETCH(QString, note);
    const testsupport::AmountWindow* setUp = amountWindow(window);
    QVERIFY(setUp);
    if (stored)
        Globals::cnYear.execute(
            QStringLiteral("UPDATE SPOrd SET ExcRate = 10, ETRate = 1, ETVal = 153.75, STaxRate = 12.5 "
                           "WHERE SPOrdId = 3")); // 1 % of the lines' duty 15375.00
    m_w = WindowRegistry::create(window);
    QVERIFY(m_w);
    QVERIFY(testsupport::showActive(m_w));
    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(doc);
    auto* fg = testsupport::childOf<ui::FlexGrid>(m_w, QString::fromLatin1(setUp->grid));
    QVERIFY(fg);
    testsupport::Prompts prompts;
    if (stored) {
        QVERIFY(doc->ShowDocument(3));
        doc->cmdEdit_Click();
        settle();
        QCOMPARE(doc->mode(), docservices::DocMode::Edit);
    } else {
        {
            testsupport::Prompts added;
            added.answerAll(ui::mb::Yes); // "add new ...?"
            for (const QString& step : QString::fromLatin1(setUp->header).split(QLatin1Char(' ')))
                QVERIFY2(testsupport::runWindowStep(m_w, step).value_or(false), qPrintable(step));
        }
        const char* codes[] = {"BR-6205", "BR-6308", "BR-22210"};
        for (int row = 1; row <= 3; ++row) {
            const QString at = QStringLiteral("cell:fg:%1:").arg(row);
            QVERIFY(testsupport::runWindowStep(m_w, at + QStringLiteral("1:") + QLatin1String(codes[row - 1]))
                        .value_or(false));
            QVERIFY(testsupport::runWindowStep(m_w, at + QStringLiteral("%1:2").arg(setUp->qtyCol))
                        .value_or(false));
            QVERIFY(testsupport::runWindowStep(m_w, at + QStringLiteral("%1:100").arg(setUp->rateCol))
                        .value_or(false));
        }
        // The clerk's rates, in the boxes the window shows.
        const char* typed[] = {"10", "1", "12.5"};
        for (int i = 0; i < 3; ++i) {
            auto* box = testsupport::childOf<QLineEdit>(m_w, QString::fromLatin1(kRateBoxes[i]));
            if (!box || !box->isVisibleTo(m_w)) continue;
            QVERIFY(
                testsupport::runWindowStep(
                    m_w,
                    QStringLiteral("box:%1:%2").arg(QLatin1String(kRateBoxes[i]), QLatin1String(typed[i])))
                    .value_or(false));
        }
    }
    QCOMPARE(fg->TextMatrix(3, 1), QStringLiteral("BR-22210"));
    const QString before = shownRates();
    if (deleted != 1) QCOMPARE(before, rates);

    ui::statusNote(m_w, kBefore);
    fg->setFocus();
    fg->moveTo(deleted, 1);
    settle();
    if (how == QLatin1String("code")) {
        press(Qt::Key_Space); // the code into the editor, selected
        press(Qt::Key_Backspace);
        testsupport::enter();
        QVERIFY(!fg->isEditing());
    } else {
        prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
        press(Qt::Key_Delete);
    }
    QVERIFY(prompts.allConsumed());
    QCOMPARE(fg->TextMatrix(deleted == 3 ? 3 : 2, 1), deleted == 3 ? QString() : QStringLiteral("BR-22210"));
    QCOMPARE(shownRates(), rates);
    QCOMPARE(ui::lastStatusNote(), note);
    if (!stored) return;

    doc->cmdSave_Click();
    settle();
    QVERIFY(doc->bSaved());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    const QString saved =
        Globals::cnYear
            .scalar(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', ExcRate, ETRate, STaxRate) FROM SPOrd "
                                   "WHERE SPOrdId = 3"))
            .toString();
    // The order with taxes per line stores no duty or sales-tax rate of its header.
    QCOMPARE(saved.section(QLatin1Char('|'), 1, 1), rates.section(QLatin1Char('|'), 1, 1));
    if (window == QLatin1String("frmPOKMV")) QCOMPARE(saved, rates);
}

QTEST_MAIN(TestHeaderRates)
#include "tst_headerrates.moc"
