// The order window with taxes per line, driven as a user does.

#include "Modal.h"
#include "OrderWindowTest.h"
#include "PrintCatch.h"
#include "Prompts.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "core/mdlDate.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "docservices/mdlTextPrint.h"
#include "orders/LineTaxEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "orders/Register.h"
#include "orders/frmPO.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orders;
using namespace ordertest;
using testsupport::onNextModal;

namespace {

// Reads one value from the open year's database. The tests use it to check what a save really
// stored, apart from what the window shows.
QVariant one(const QString& sql, const QVariantList& params = {}) {
    return Globals::cnYear.scalar(sql, params);
}

} // namespace

// Qt Test calls init, one test slot and cleanup in turn, and does so again for every data row, so
// no test may count on an order left by another. The window, its child lookup and the key helpers
// come from WindowSession. QObject stands first among the bases because moc requires it.
class TestFrmPO : public QObject, public ordertest::WindowSession<frmPO> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registeredAsAChildWindow();
    void typesAnOrderWithTheKeyboard();
    void showsASavedOrderAndTakesAPicture();
    void cancelledOrderIsNotShown();
    void openQuantityAndGridKeys();
    void loadFromLinkAndSave();
    void editThenDelete();
    void productNameTakesItsRateByTheKey_data();
    void productNameTakesItsRateByTheKey();
    void newOrderIsDatedInsideItsYear();
    void enterOnTheEmptyNameLeavesTheLines();
    void deletedLineLeavesTheFooterAndNet_data();
    void deletedLineLeavesTheFooterAndNet();

private:
    // Saves without the window and returns the SPOrdId, so the tests that show, cancel, edit or
    // delete an order don't depend on the typing tests.
    qint32 saveSampleOrder();
    // A new order for GBH01, walked by Enter to its lines.
    void newOrderToTheLines(testsupport::Prompts& prompts);
};

// A failed QVERIFY in here returns from this helper alone. The caller therefore has to ask
// QTest::currentTestFailed() before it goes on to the grid.
void TestFrmPO::newOrderToTheLines(testsupport::Prompts& prompts) {
    QVERIFY(open());
    enter();
    // The answer is queued before the Enter that raises the question, because the prompt comes up
    // while that key is being handled.
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    partyThenToTheLines(QStringLiteral("gbh01"));
}

void TestFrmPO::init() {
    start();
}

void TestFrmPO::cleanup() {
    finish();
}

// PO/3 with two lines: duty, cess, packing and sales tax on each.
qint32 TestFrmPO::saveSampleOrder() {
    // The order is built through the same entry and save code that the tests check in the window,
    // so its computed values don't have to be written out here.
    DbOrderLookups masters(Globals::cnMaster, 1);
    LineTaxEntry e(masters);
    e.docDate = QDate(2026, 5, 4);
    e.actId = 32;
    e.dutyFollows = true;
    // Must come before the extras loop below, which fills the entries these definitions provide
    // and is bounded by their number.
    e.setExtraDefinitions(ExtraDefinitions(Globals::cnMaster, 1));
    // Rows count from 0 here, while the grid shows the same lines from row 1. A refused cell ends
    // the run with qFatal: QVERIFY can't be used in a function that returns a value, and a
    // half-filled order would make later checks misleading.
    auto set = [&](int row, int col, const char* text) {
        if (!e.commitText(row, col, QString::fromLatin1(text)).accepted) qFatal("cell %d refused", col);
    };
    set(0, linetax::ColCode, "BR-6205");
    set(0, linetax::ColQty, "100");
    set(0, linetax::ColRate, "145");
    set(0, linetax::ColEDRate, "16");
    set(0, linetax::ColCessRate, "2");
    set(0, linetax::ColSTaxRate, "4");
    set(1, linetax::ColCode, "BR-6308");
    set(1, linetax::ColQty, "10");
    set(1, linetax::ColRate, "410");
    set(1, linetax::ColEDRate, "0");
    set(1, linetax::ColPack, "50");
    // Just the second line is switched to CST, so showsASavedOrderAndTakesAPicture can tell that
    // the tax type is read back line by line. Index 1 here is grid row 2 there.
    e.commitTaxType(1, QStringLiteral("CST"));
    set(1, linetax::ColSTaxRate, "2");
    set(1, linetax::ColRemark, "Packed in crates");
    // Term row 0 comes back as row 1 of fgTerm, with "30 days" in column 2.
    e.commitTerm(0, QStringLiteral("PAYMENT"), true);
    e.commitTermValue(0, QStringLiteral("30 days"));
    const QStringList values{QStringLiteral("IND/3"), QStringLiteral("GB-1"), QStringLiteral("7"),
                             QStringLiteral("0")};
    // Bounded by both lists, so a differing number of defined extra fields can't run past either
    // one.
    for (int i = 0; i < e.extras.size() && i < values.size(); ++i)
        e.extras[i].value = values[i];
    // PO/3 takes the number a new order would be offered, as typesAnOrderWithTheKeyboard shows.
    // Typing 3 in the window therefore finds this order instead of starting a new one.
    OrderHeader h;
    h.docPref = QStringLiteral("PO/");
    h.docNo = 3;
    h.docDate = e.docDate;
    h.effDate = e.docDate;
    h.actId = 32;
    h.ordType = QStringLiteral("BO");
    h.jobWork = QStringLiteral("JW-3");
    h.remarks = QStringLiteral("Per-line taxes");
    SaveRequest req;
    req.doc = e.document(h);
    req.perLineTax = true;
    const SaveResult r = SaveOrder(Globals::cnYear, Globals::cnMaster, {1, 2, 1, 0}, req);
    // Stops the run with the save's own message, since the tests that follow would have no order
    // to work on.
    if (!r.ok) qFatal("%s", qPrintable(r.message));
    return r.spOrdId;
}

// EN8 bright bar 32 mm: purchase rate 67, sale rate 80.4 (no rate of the
// vendor's own). A name left with Tab takes the purchase rate; Enter on the
// name, like a code, the sale rate.
void TestFrmPO::productNameTakesItsRateByTheKey_data() {
    // One body serves both keys. The rate is held as text because it is compared with the grid
    // cell, two decimals included.
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<QString>("rate");
    QTest::newRow("name left with Tab") << true << "67.00";
    QTest::newRow("name taken with Enter") << false << "80.40";
}

// Types the full product name into the empty entry row and leaves it by the key under test. The
// code must be found from the name either way; the rate is what differs.
void TestFrmPO::productNameTakesItsRateByTheKey() {
    QFETCH(bool, byTab);
    QFETCH(QString, rate);
    testsupport::Prompts prompts;
    newOrderToTheLines(prompts);
    // The helper's checks can't end this function, so without this line a failed opening would go
    // on to work with a grid that isn't ready.
    if (QTest::currentTestFailed()) return;
    auto* fg = child<ui::FlexGrid>("fg");
    fg->moveTo(1, linetax::ColName);
    settle();
    type(QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    // Waits for the editor to open before the next key. Tab or Return sent too early would act on
    // the grid and not on the typed name.
    QTRY_VERIFY(fg->isEditing());
    if (byTab) {
        // The list narrowed to the name folds up first; Tab then leaves it.
        if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
        press(Qt::Key_Tab);
    } else {
        press(Qt::Key_Return);
    }
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QCOMPARE(fg->TextMatrix(1, linetax::ColCode), QStringLiteral("RM-EN8-32"));
    QCOMPARE(fg->TextMatrix(1, linetax::ColRate), rate);
    // No quantity was typed, so an amount equal to the rate shows that the line was taken with
    // quantity 1.
    QCOMPARE(fg->TextMatrix(1, linetax::ColAmount), rate);
    // The sales tax rate comes with the product and is the same for both keys; the key decides the
    // purchase or sale rate alone.
    QCOMPARE(fg->TextMatrix(1, linetax::ColSTaxRate), QStringLiteral("5.00"));
}

// Enter on the grid walks right; on the name of the empty entry row it also
// leaves the lines for the terms.
void TestFrmPO::enterOnTheEmptyNameLeavesTheLines() {
    testsupport::Prompts prompts;
    newOrderToTheLines(prompts);
    if (QTest::currentTestFailed()) return;
    auto* fg = child<ui::FlexGrid>("fg");
    fg->moveTo(1, linetax::ColCode);
    settle();
    // Return on the empty code neither opens an editor nor asks for a product. It moves one column
    // on, to the name.
    press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("fg"));
    QCOMPARE(fg->Col(), linetax::ColName);
    press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("fgTerm"));
    QVERIFY(!fg->isEditing());

    // On the name of a line with its product Enter stays in the lines.
    fg->setFocus();
    // Row 1 is still the empty entry row, since the walk above entered nothing, so it can now be
    // given its product.
    fg->moveTo(1, linetax::ColCode);
    settle();
    type(QStringLiteral("RM-EN8-32"));
    enter();
    QCOMPARE(fg->TextMatrix(1, linetax::ColName), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    QCOMPARE(fg->Col(), linetax::ColName);
    press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("fg"));
    // With a product on the line, the same key on the same column goes on to the unit. What
    // decides is whether the row has a product, not the column by itself.
    QCOMPARE(fg->Col(), linetax::ColUnit);
    // The new empty row's name leaves them again.
    fg->moveTo(2, linetax::ColName);
    settle();
    // Row 2 was added when row 1 got its product, so it is now the entry row and behaves as row 1
    // did at the start.
    press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("fgTerm"));
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
}

// Two lines typed, one deleted with the Delete key: the footer, the net and
// the education tax stored with the order are those of the line left; the
// education tax is the cess of the product now on line 1 (BR-6205 3 %,
// BR-6308 5 %) on the excise left.
//   BR-6205: 10 x 100.00, excise 10 % 100.00, sales tax 4 % 44.00, total 1144.00
//   BR-6308:  2 x 250.00, excise 10 %  50.00, sales tax 5 % 27.50, total  577.50
void TestFrmPO::deletedLineLeavesTheFooterAndNet_data() {
    // Grid rows count from 1 because row 0 is the heading.
    QTest::addColumn<int>("deleted"); // grid row
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("stax");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("etRate");
    QTest::addColumn<QString>("etVal");
    // What is left is 500.00 + 50.00 excise + 27.50 sales tax = 577.50. The education tax, 5 % of
    // the 50.00 excise = 2.50, is not part of that net.
    QTest::newRow("first line deleted") << 1 << "BR-6308"
                                        << "2"
                                        << "500.00"
                                        << "27.50"
                                        << "577.50"
                                        << "5.00"
                                        << "2.50";
    QTest::newRow("second line deleted") << 2 << "BR-6205"
                                         << "10"
                                         << "1000.00"
                                         << "44.00"
                                         << "1144.00"
                                         << "3.00"
                                         << "3.00";
}

void TestFrmPO::deletedLineLeavesTheFooterAndNet() {
    QFETCH(int, deleted);
    QFETCH(QString, left);
    QFETCH(QString, qty);
    QFETCH(QString, amount);
    QFETCH(QString, stax);
    QFETCH(QString, net);
    QFETCH(QString, etRate);
    QFETCH(QString, etVal);
    // Gives the two products different rates, 3 for PrdId 9 and 5 for PrdId 10. With equal rates
    // the test couldn't tell which product's rate was used after the delete. The rows go in before
    // the lines are typed.
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) "
                       "VALUES (1, 9, 7, '2026-04-01', 3, 0), (1, 10, 7, '2026-04-01', 5, 0)"));
    testsupport::Prompts prompts;
    newOrderToTheLines(prompts);
    child<QComboBox>("CboType")->setCurrentIndex(0); // BO, which the save asks for
    auto* fg = child<ui::FlexGrid>("fg");
    // Goes to the cell explicitly for every value, so the test doesn't depend on where Enter moves
    // next. An editor still open after Enter means that the value was refused, and the value is
    // then the failure message.
    const auto cell = [&](int row, int col, const char* text) {
        fg->setFocus();
        fg->moveTo(row, col);
        settle();
        type(QString::fromLatin1(text));
        enter();
        QVERIFY2(!fg->isEditing(), text);
    };
    const struct {
        const char *code, *qty, *rate, *excise, *stax;
    } lines[] = {{"BR-6205", "10", "100", "10", "4"}, {"BR-6308", "2", "250", "10", "5"}};
    // The code goes in first because the other cells take no typing until the row has a product,
    // as openQuantityAndGridKeys shows for the rate.
    for (int i = 0; i < 2; ++i) {
        cell(i + 1, linetax::ColCode, lines[i].code);
        cell(i + 1, linetax::ColQty, lines[i].qty);
        cell(i + 1, linetax::ColRate, lines[i].rate);
        cell(i + 1, linetax::ColEDRate, lines[i].excise);
        cell(i + 1, linetax::ColSTaxRate, lines[i].stax);
    }
    // Both lines together: 1144.00 + 577.50 = 1721.50.
    QCOMPARE(child<QLabel>("LblNetAmt")->text(), QStringLiteral("1721.50"));
    QCOMPARE(child<QLineEdit>("TxtETRate")->text(), QStringLiteral("3.00"));
    QCOMPARE(child<QLineEdit>("TxtETVal")->text(), QStringLiteral("4.50"));

    fg->setFocus();
    // The Delete key acts on the row of the current cell, so the cursor has to be on the line to
    // be removed, with no editor open.
    fg->moveTo(deleted, linetax::ColCode);
    settle();
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    settle();
    QVERIFY(prompts.allConsumed());
    // After the delete the remaining line must stand in row 1, whichever of the two was removed,
    // with the empty entry row right below it.
    QCOMPARE(fg->TextMatrix(1, linetax::ColCode), left);
    QCOMPARE(fg->TextMatrix(2, linetax::ColCode), QString()); // the entry row
    QCOMPARE(child<QLabel>("lblTotQty")->text(), qty);
    QCOMPARE(child<QLabel>("lblTotAmt")->text(), amount);
    QCOMPARE(child<QLabel>("lblTotStax")->text(), stax);
    QCOMPARE(child<QLabel>("LblNetAmt")->text(), net);
    QCOMPARE(child<QLabel>("LblNetAmt1")->text(), net);
    QCOMPARE(child<QLineEdit>("TxtETRate")->text(), etRate);
    QCOMPARE(child<QLineEdit>("TxtETVal")->text(), etVal);

    // The extra fields, one value a row.
    auto* fgExtra = child<ui::FlexGrid>("fgExtra");
    fgExtra->setFocus();
    // Column 2 holds the values. Enter commits one and moves down a row, which is why the loop
    // types four values without moving the cursor itself.
    fgExtra->moveTo(1, 2);
    settle();
    for (const char* value : {"IND/26/099", "GB-150", "21", "0"}) {
        type(QString::fromLatin1(value));
        enter();
    }
    press(Qt::Key_S, Qt::AltModifier);
    // The save runs from a shortcut and may finish after the key press returns, so the test waits
    // for add mode to end before it reads the database.
    QTRY_VERIFY(!m_w->bAddNew());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    const qint32 id =
        one(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocPref = 'PO/' AND DocNo = 3 AND DocId = 2"))
            .toInt();
    QVERIFY(id > 0);
    QCOMPARE(
        one(QStringLiteral("SELECT group_concat(Qty || '@' || Rate) FROM SPOrdDet WHERE SPOrdId = ?"), {id})
            .toString(),
        QStringLiteral("%1.0@%2.0")
            .arg(qty, left == QLatin1String("BR-6205") ? QStringLiteral("100") : QStringLiteral("250")));
    // Formatted to two decimals in SQL, so that 2.5 in the database compares equal to the "2.50"
    // shown in the window.
    QCOMPARE(
        one(QStringLiteral("SELECT printf('%.2f|%.2f', ETRate, ETVal) FROM SPOrd WHERE SPOrdId = ?"), {id})
            .toString(),
        etRate + QLatin1Char('|') + etVal);
    // The offer carries the net of the line left.
    QCOMPARE(
        one(QStringLiteral("SELECT DocAmt FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {id}).toDouble(),
        net.toDouble());
}

void TestFrmPO::registeredAsAChildWindow() {
    // Emptied first, so that what has() finds can only come from registerWindows, and emptied
    // again at the end so that nothing carries over to the next test.
    WindowRegistry::clear();
    orders::registerWindows();
    QVERIFY(WindowRegistry::has(QStringLiteral("frmPO")));
    QVERIFY(WindowRegistry::has(QStringLiteral("frmPOKMV")));
    // The caller owns the created window; the unique_ptr deletes it when the test ends.
    std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("frmPO")));
    QVERIFY(qobject_cast<frmPO*>(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Order"));
    WindowRegistry::clear();
}

// Follows one order from the empty window to the printout by keys, checking the figures after each
// tax. The later values build on the earlier ones: duty on the amount, cess on the duty, then
// sales tax.
void TestFrmPO::typesAnOrderWithTheKeyboard() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("PO/"));
    enter();
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("3"));
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    QVERIFY(m_w->bAddNew());
    QCOMPARE(focusName(), QStringLiteral("DTPOrder"));
    // Goes on until the party has the focus and doesn't count the Enters, so an added or skipped
    // header field leaves the rest of the test valid.
    while (focusName() != QLatin1String("TxtParty"))
        enter();                                     // date, type, effective date, open quantity
    child<QComboBox>("CboType")->setCurrentIndex(0); // BO, which the save asks for

    // Typed in small letters on purpose: the party must be found whatever the case of the code.
    type(QStringLiteral("gbh01"));
    enter();
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    enter(); // past the link button, which stays on Alt+K
    QCOMPARE(focusName(), QStringLiteral("TxtJW"));
    // Passing over the link button must not press it, or its chooser would now be open and take
    // the following keys.
    QVERIFY(!QApplication::activeModalWidget());
    type(QStringLiteral("JW-12"));
    enter();
    enter(); // no colour
    QCOMPARE(focusName(), QStringLiteral("fg"));
    auto* fg = child<ui::FlexGrid>("fg");

    // Line 1 by code; then quantity, rate, duty, cess and sales-tax percents.
    type(QStringLiteral("BR-6205"));
    enter();
    QCOMPARE(fg->TextMatrix(1, linetax::ColName), QStringLiteral("BALL BEARING 6205 ZZ"));
    QCOMPARE(fg->TextMatrix(1, linetax::ColTaxType), QStringLiteral("LST"));
    // The heading, the line just typed and the new entry row.
    QCOMPARE(fg->Rows(), 3); // a new numbered entry row
    QCOMPARE(fg->TextMatrix(2, 0), QStringLiteral("2"));
    // From the name, one Enter goes to the unit and the next to the quantity.
    enter();
    enter();
    QCOMPARE(fg->Col(), int(linetax::ColQty));
    type(QStringLiteral("100"));
    enter();
    type(QStringLiteral("145"));
    enter();
    QCOMPARE(fg->TextMatrix(1, linetax::ColAmount), QStringLiteral("14500.00"));
    while (fg->Col() != int(linetax::ColEDRate))
        enter();
    type(QStringLiteral("16"));
    enter();
    // 16 % of 14500.00.
    QCOMPARE(fg->TextMatrix(1, linetax::ColEDVal), QStringLiteral("2320.00"));
    while (fg->Col() != int(linetax::ColCessRate))
        enter();
    type(QStringLiteral("2"));
    enter();
    // Cess is charged on the duty and not on the goods: 2 % of 2320.00 = 46.40.
    QCOMPARE(fg->TextMatrix(1, linetax::ColCessVal), QStringLiteral("46.40"));
    while (fg->Col() != int(linetax::ColSTaxRate))
        enter();
    type(QStringLiteral("4"));
    enter();
    // At this point the percent is taken on amount, duty and cess: 4 % of 16866.40 = 674.656,
    // rounded to 674.66.
    QCOMPARE(fg->TextMatrix(1, linetax::ColSTaxVal), QStringLiteral("674.66"));
    // 14500.00 + 2320.00 + 674.66. The cess isn't in the line total; it is added once, in the net.
    QCOMPARE(fg->TextMatrix(1, linetax::ColTotal), QStringLiteral("17494.66"));
    while (fg->Col() != int(linetax::ColRemark))
        enter();
    type(QStringLiteral("Sealed"));
    enter();
    QCOMPARE(child<QLabel>("lblECess")->text(), QStringLiteral("46.40"));
    QCOMPARE(child<QLabel>("LblNetAmt")->text(), QStringLiteral("17541.06")); // total and cess

    // A quantity of 0 is refused: the editor stays open with the text.
    fg->moveTo(1, linetax::ColQty);
    type(QStringLiteral("0"));
    enter();
    QVERIFY(fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, linetax::ColQty), QStringLiteral("100"));
    // One Backspace clears the single refused "0" from the open editor before the quantity is
    // typed anew.
    press(Qt::Key_Backspace);
    type(QStringLiteral("100"));
    enter();
    QVERIFY(!fg->isEditing());
    // The quantity commits by the chain's own rule: sales tax on SubTotal + packing.
    QCOMPARE(fg->TextMatrix(1, linetax::ColSTaxVal), QStringLiteral("672.80"));

    // The extra fields, one value a row.
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgTerm"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgExtra"));
    auto* fgExtra = child<ui::FlexGrid>("fgExtra");
    fgExtra->moveTo(1, 2);
    for (const char* value : {"IND/26/099", "GB-150", "21", "0"}) {
        type(QString::fromLatin1(value));
        enter();
    }

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!m_w->bAddNew());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));

    const qint32 id =
        one(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocPref = 'PO/' AND DocNo = 3 AND DocId = 2"))
            .toInt();
    QVERIFY(id > 0);
    // Joining with || gives NULL as soon as one column is NULL, so this also checks that the empty
    // sales tax type is stored as empty text. The type stands on the lines, not in the header.
    QCOMPARE(
        one(QStringLiteral("SELECT ActId || '|' || IdMark1 || '|' || STaxType || '|' || OrdIsOpen FROM SPOrd "
                           "WHERE SPOrdId = ?"),
            {id})
            .toString(),
        QStringLiteral("32|JW-12||2"));
    // The line's cess goes into ExRate and ExPUnit, and the remark into both RgPgNo and DRemark.
    // The sales tax is the recomputed 672.8, not the first 674.66.
    QCOMPARE(one(QStringLiteral(
                     "SELECT EDRate || '|' || EDVal || '|' || ExRate || '|' || ExPUnit || '|' || STax1Val "
                     "|| '|' || PrdExt3 || '|' || RgPgNo || '|' || DRemark FROM SPOrdDet WHERE SPOrdId = ?"),
                 {id})
                 .toString(),
             QStringLiteral("16.0|2320.0|2.0|46.4|672.8|2|Sealed|Sealed"));
    QCOMPARE(m_w->savedId(), id);
    // Printed, the saved order goes over with the words of its net.
    testsupport::PrintCatch print(QStringLiteral("RptSO"));
    // The save has left the window ready for the next number, so the order must be shown again
    // before it can be printed.
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdPrint_Click();
    QVERIFY(print.window);
    QCOMPARE(print.handed.trnId, id);
    // The words of the net: 17492.80 and the cess 46.40.
    QCOMPARE(print.handed.amtWords,
             mdlTextPrint::GetAmtInWords(*Currency::fromString(u"17539.20"), mdlTextPrint::ModeIndian));
}

void TestFrmPO::showsASavedOrderAndTakesAPicture() {
    testsupport::Prompts prompts;
    // Saved before the window opens, so the number typed below already exists and no question
    // about a new order may come up.
    const qint32 id = saveSampleOrder();
    QVERIFY(open());
    child<QLineEdit>("TxtDocNo")->setFocus();
    child<QLineEdit>("TxtDocNo")->setText(QStringLiteral("3"));
    press(Qt::Key_Return);
    QCOMPARE(m_w->lngTrnId, id);
    QCOMPARE(child<QLineEdit>("TxtParty")->text(), QStringLiteral("GBH01"));
    QCOMPARE(child<QComboBox>("CboType")->currentText(), QStringLiteral("BO"));
    auto* fg = child<ui::FlexGrid>("fg");
    // The heading, the two saved lines and the entry row.
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, linetax::ColCessVal), QStringLiteral("46.40"));
    QCOMPARE(fg->TextMatrix(2, linetax::ColPack), QStringLiteral("50.00"));
    QCOMPARE(fg->TextMatrix(2, linetax::ColTaxType), QStringLiteral("CST"));
    QCOMPARE(fg->TextMatrix(2, linetax::ColRemark), QStringLiteral("Packed in crates"));
    // Packing is on the second line alone, so the footer equals that line's 50.00.
    QCOMPARE(child<QLabel>("lblPack")->text(), QStringLiteral("50.00"));
    QCOMPARE(child<QLabel>("LblNetAmt")->text(), child<QLabel>("LblNetAmt1")->text());
    QCOMPARE(child<ui::FlexGrid>("fgTerm")->TextMatrix(1, 2), QStringLiteral("30 days"));
    // A shown order can be edited or printed, but not saved until Edit has been pressed.
    QVERIFY(child<QPushButton>("cmdEdit")->isEnabled());
    QVERIFY(child<QPushButton>("cmdPrint")->isEnabled());
    QVERIFY(!child<QPushButton>("cmdSave")->isEnabled());

    // Viewing: the grid takes no keys.
    fg->setFocus();
    fg->moveTo(1, linetax::ColQty);
    settle();
    type(QStringLiteral("7"));
    QVERIFY(!fg->isEditing());

    // The picture goes to a fixed name in the temp folder, so each run replaces the last one.
    const QString file = QDir::temp().filePath(QStringLiteral("frmPO.png"));
    QVERIFY(m_w->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

void TestFrmPO::cancelledOrderIsNotShown() {
    testsupport::Prompts prompts;
    const qint32 id = saveSampleOrder();
    // DocId 6 marks the order as cancelled; the live orders looked up in these tests have 2.
    Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 6 WHERE SPOrdId = ?"), {id});
    QVERIFY(open());
    QVERIFY(!m_w->ShowDocument(id));
    child<QLineEdit>("TxtDocNo")->setFocus();
    child<QLineEdit>("TxtDocNo")->setText(QStringLiteral("3"));
    // To the window the cancelled number counts as not found, so it offers a new order. With No,
    // nothing may be loaded and the id stays 0.
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::No);
    press(Qt::Key_Return);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->lngTrnId, 0);
}

void TestFrmPO::openQuantityAndGridKeys() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    QVERIFY(m_w->bAddNew());
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, linetax::ColRate);
    settle();
    // The message comes with the first key typed and not at commit, so no editor may be left open
    // afterwards.
    prompts.expect(QStringLiteral("Please select the product first."));
    type(QStringLiteral("5"));
    QVERIFY(prompts.allConsumed());
    QVERIFY(!fg->isEditing());

    fg->moveTo(1, linetax::ColCode);
    type(QStringLiteral("BR-6205"));
    enter();
    fg->moveTo(1, linetax::ColQty);
    type(QStringLiteral("2.5"));
    enter();
    QCOMPARE(fg->TextMatrix(1, linetax::ColQty), QStringLiteral("2.5"));
    QCOMPARE(child<QLabel>("lblTotQty")->text(), QStringLiteral("2.5"));

    // Ticking Open Quantity turns the line open; clearing it gives quantity 1.
    child<QCheckBox>("ChOpen")->click();
    settle();
    QCOMPARE(fg->TextMatrix(1, linetax::ColQty), QStringLiteral("Open"));
    // An open line has no quantity to multiply, so its amount is zero although the rate stays.
    QCOMPARE(fg->TextMatrix(1, linetax::ColAmount), QStringLiteral("0.00"));
    fg->setFocus();
    fg->moveTo(1, linetax::ColQty);
    type(QStringLiteral("3"));
    // While Open Quantity is ticked the quantity cell takes no typing, so "Open" can't be replaced
    // by a number.
    QVERIFY(!fg->isEditing());
    child<QCheckBox>("ChOpen")->click();
    settle();
    // The earlier 2.5 isn't brought back: the line restarts at 1, which makes its amount equal to
    // its rate.
    QCOMPARE(fg->TextMatrix(1, linetax::ColQty), QStringLiteral("1"));
    QCOMPARE(fg->TextMatrix(1, linetax::ColAmount), fg->TextMatrix(1, linetax::ColRate));
}

void TestFrmPO::loadFromLinkAndSave() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    auto* party = child<QLineEdit>("TxtParty");
    party->setFocus();
    settle();
    type(QStringLiteral("dst01"));
    press(Qt::Key_Tab);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("DECCAN STEEL TRADERS"));

    // Both dialogs are modal and block the code that opens them, so each handler must be in place
    // before the click that opens its dialog. The inner one is therefore set from within the outer
    // one, just before cmdDoc(0) is clicked.
    onNextModal([](QWidget* w) {
        auto* chooser = qobject_cast<frmSearchLink*>(w);
        QVERIFY(chooser);
        onNextModal([](QWidget* w2) {
            auto* picker = qobject_cast<frmPrdOrdSel*>(w2);
            QVERIFY(picker);
            picker->ChooseDocument();
            picker->setLineTicked(0, true);
            picker->setLineTicked(1, true);
            picker->CmdDone_Click();
        });
        chooser->cmdDoc(0)->click();
    });
    m_w->CmdLink_Click();
    settle();
    QCOMPARE(m_w->lngAgQDefId(), 1);
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Order  (Linked)"));
    QCOMPARE(m_w->entry().sttsId, kFromLinks);
    // The linked lines belong to the chosen party, so the party, the date and the open quantity
    // can't be changed once they are loaded.
    for (const char* name : {"ChOpen", "DTPOrder", "TxtParty", "CboParty"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    // The closed dialogs had taken the activation. Keys typed below need this window to be active
    // again.
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    auto* fg = child<ui::FlexGrid>("fg");
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, linetax::ColQty), QStringLiteral("250"));
    QCOMPARE(fg->TextMatrix(1, linetax::ColTaxType), QStringLiteral("LST"));
    // Nothing is added to the amount on loading: the subtotal is the same until a duty is entered.
    QCOMPARE(fg->TextMatrix(1, linetax::ColSubTotal), fg->TextMatrix(1, linetax::ColAmount));

    // Linked lines: no code typed, no more than is pending.
    fg->setFocus();
    fg->moveTo(1, linetax::ColCode);
    settle();
    type(QStringLiteral("x"));
    QVERIFY(!fg->isEditing());
    fg->moveTo(1, linetax::ColQty);
    settle();
    // 250 is pending on this line, so 300 is refused at commit and the editor stays open with the
    // text.
    prompts.expect(QStringLiteral("Quantity can not more than balance quantity."));
    type(QStringLiteral("300"));
    enter();
    QVERIFY(fg->isEditing());
    // One Backspace for each digit of the refused 300.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Backspace);
    type(QStringLiteral("200"));
    enter();
    QCOMPARE(fg->TextMatrix(1, linetax::ColQty), QStringLiteral("200"));

    auto* fgExtra = child<ui::FlexGrid>("fgExtra");
    fgExtra->setFocus();
    // Fills just two of the extra fields, by row, and the save must still go through.
    for (const auto& [row, value] : {std::pair{1, "IND/7"}, std::pair{3, "7"}}) {
        fgExtra->moveTo(row, 2);
        settle();
        type(QString::fromLatin1(value));
        enter();
    }
    child<QComboBox>("CboType")->setCurrentIndex(1); // SC
    m_w->cmdSave_Click();
    settle();
    QVERIFY(m_w->bSaved());
    const qint32 id = one(QStringLiteral("SELECT max(SPOrdId) FROM SPOrd")).toInt();
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SPOrd WHERE SPOrdId = ?"), {id}).toString(),
             QStringLiteral("2"));
    const LnkMdl::OfferKey requisition{
        1, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 1, QDate(2026, 4, 6), 31};
    // Taking 200 of the 250 leaves 50 pending. The second ticked line was left at its full
    // quantity, so nothing of it remains.
    QCOMPARE(LnkMdl::PendQty(requisition, 2), Currency(50));
    QCOMPARE(LnkMdl::PendQty(requisition, 4), Currency(0));
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Order"));
}

// Edits and deletes the same order, checking that an edit replaces it under its id and that a
// delete clears its lines and its link row too.
void TestFrmPO::editThenDelete() {
    testsupport::Prompts prompts;
    const qint32 id = saveSampleOrder();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    QVERIFY(!m_w->bAddNew());
    QVERIFY(child<QPushButton>("cmdSave")->isEnabled());
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(2, linetax::ColPack);
    settle();
    type(QStringLiteral("80"));
    enter();
    QCOMPARE(fg->TextMatrix(2, linetax::ColPack), QStringLiteral("80.00"));
    m_w->cmdSave_Click();
    settle();
    QVERIFY(m_w->bSaved());
    // An edit saved as a new order would leave two under the same number.
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SPOrd WHERE DocPref = 'PO/' AND DocNo = 3")).toInt(),
             1);
    QCOMPARE(one(QStringLiteral("SELECT PackChrgVal FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 2"), {id})
                 .toDouble(),
             80.0);

    // Shown again after the save, because the delete acts on the order on display.
    QVERIFY(m_w->ShowDocument(id));
    prompts.expect(QStringLiteral("Are you sure to delete the Sales Order?"), ui::mb::Yes);
    m_w->cmdDelete_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = ?"), {id}).toInt(), 0);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = ?"), {id}).toInt(), 0);
    // The offer row that the save wrote for this order must go with it, or later documents could
    // still link to an order that no longer exists.
    QCOMPARE(
        one(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {id}).toInt(),
        0);
    QCOMPARE(m_w->lngTrnId, 0);
}

// In 2025-26, with today (4 May 2026) after its last day, a new order is
// dated on that last day with the year's message; a date typed inside the
// year is taken as typed, one typed after it is moved back with the message.
void TestFrmPO::newOrderIsDatedInsideItsYear() {
    // init has already opened a company year, so the year files are reset and that company closed
    // before 2025-26 is opened in its place.
    docservices::YearFiles::reset();
    m_folder->closeCompany();
    m_folder->openCompany(1, 1);
    const QString after =
        QStringLiteral("Date is after the selected financial year. 31-03-2026 will be assigned.");
    testsupport::Prompts prompts;
    QVERIFY(open());
    // Two prompts come from one click and are expected in this order: first the question, then the
    // message about the date.
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    prompts.expect(after);
    m_w->cmdNew_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    QVERIFY(m_w->bAddNew());
    auto* date = child<ui::DatePicker>("DTPOrder");
    QCOMPARE(date->date(), QDate(2026, 3, 31));
    QCOMPARE(focusName(), QStringLiteral("DTPOrder"));

    // Eight digits, day, month and year without separators; the picker shows the new date before
    // the field is left.
    type(QStringLiteral("01032026"));
    QCOMPARE(date->date(), QDate(2026, 3, 1));
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QCOMPARE(date->date(), QDate(2026, 3, 1));
    // Still the two prompts from starting the order, so a date inside the year brings no message.
    QCOMPARE(prompts.count(), 2);

    date->setFocus(Qt::TabFocusReason);
    settle();
    type(QStringLiteral("15042026"));
    // The date outside the year stands while it is being typed. The check comes when the field is
    // left, which is why the message is expected just before Tab.
    QCOMPARE(date->date(), QDate(2026, 4, 15));
    prompts.expect(after);
    press(Qt::Key_Tab);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(date->date(), QDate(2026, 3, 31));
}

QTEST_MAIN(TestFrmPO)
#include "tst_frmpo.moc"
