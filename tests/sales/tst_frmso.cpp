// The sales order window opened by name and driven from the keyboard.

#include "LabelFit.h"
#include "Modal.h"
#include "OrderWindowTest.h"
#include "PrintCatch.h"
#include "Prompts.h"
#include "QuickCreate.h"
#include "platform/ui/Tag.h"
#include "tst_sofixture.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "docservices/mdlTextPrint.h"
#include "platform/ui/FlexGrid.h"
#include "sales/Register.h"
#include "sales/SalesOrderEntry.h"
#include "sales/frmSO.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ordertest;
using namespace sales;

namespace {

// Reads a single value from the year database, where orders and their links are kept. Master data
// such as accounts and goods names is in cnMaster, so the tests query that directly.
QVariant one(const QString& sql, const QVariantList& params = {}) {
    return Globals::cnYear.scalar(sql, params);
}

// Runs `action` on the next modal window once it is up: a button pressed by
// its access key opens it only after its short press animation.
void whenModal(std::function<void(QWidget*)> action) {
    // The timer belongs to qApp and holds its own copy of the action, so both outlive the caller.
    // Call this with no modal window up, just before the key that opens one: the poll takes
    // whichever modal window it sees first.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, action] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        // The stop comes before the action because the action may open a further modal window with
        // its own event loop, in which a running timer would fire again on that window. The
        // deletion is deferred since the timer is still in the middle of its own signal.
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

} // namespace

// QObject has to be the first base for moc. QtTest runs the private slots as tests in the order
// they are declared, with init and cleanup around each one, while the two helpers sit under plain
// private so that they are not taken for tests. The tests share the window through m_w, which
// openByName fills, and each test that drives the window opens it anew.
class TestFrmSO : public QObject, public ordertest::WindowSession<frmSO> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typesAnOrderWithTheKeyboard();
    void accountAndCustomerLookups();
    void quickCreationFillsTheBox_data();
    void quickCreationFillsTheBox();
    void showsCopiesAndRefusesEdit();
    void loadFromLinkTakesTheChallansCustomer();
    void deleteStartsTheSeriesOver();
    void labelsReadable();

private:
    // Opens the window through the registry, as a caller naming it does.
    bool openByName();
    // Types SO/1 for GBH01 and DST01 with one line of BR-6205, and saves it.
    void typeAndSaveOrder(testsupport::Prompts& prompts);
};

// Runs before every test function and again before every data row, so no test may count on orders
// saved by another.
void TestFrmSO::init() {
    start();
}

// Runs after a failed test too. The registry is shared by the whole process, so it is emptied here
// rather than left to the next test.
void TestFrmSO::cleanup() {
    finish();
    WindowRegistry::clear();
}

// Reports failure as a bool, because a QVERIFY in here would only leave this helper and needs a
// void function. The callers wrap the call in QVERIFY so that the test itself stops. Orders and
// accounts a test inserts itself go in before this call.
bool TestFrmSO::openByName() {
    // Clearing first means that the name can only be found if registerWindows adds it.
    WindowRegistry::clear();
    sales::registerWindows();
    if (!WindowRegistry::has(QStringLiteral("frmSO")) ||
        WindowRegistry::kindOf(QStringLiteral("frmSO")) != WindowRegistry::Kind::Child)
        return false;
    // The cast gives null when the name creates some other window type, which the next line turns
    // into a failure.
    m_w = qobject_cast<frmSO*>(WindowRegistry::create(QStringLiteral("frmSO")));
    if (!m_w) return false;
    m_w->show();
    QApplication::setActiveWindow(m_w);
    m_w->activateWindow();
    // Focus checks and key presses depend on the active window, so nothing is typed until the
    // activation has arrived.
    if (!QTest::qWaitForWindowActive(m_w)) return false;
    settle();
    return true;
}

// Needs a year without sales orders, since the number offered must be 1. It leaves the order
// saved, add mode ended and the focus back in the prefix box, which is where the callers carry on.
void TestFrmSO::typeAndSaveOrder(testsupport::Prompts& prompts) {
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Sales Order"));
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    type(QStringLiteral("so/"));
    // Enter on the prefix moves to the number box and fills in the next free number of the series.
    // Enter on that number then asks whether to add an order, because the number is not in use
    // yet.
    enter();
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("1"));
    // The answer is lined up before the key press, since the question comes up while Enter is
    // being handled.
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    QVERIFY(m_w->bAddNew());
    QCOMPARE(focusName(), QStringLiteral("DTPOrder"));
    QCOMPARE(child<QComboBox>("CboType")->currentText(), QStringLiteral("BO"));
    // Presses Enter until the account code has the focus instead of counting the fields. The loop
    // ends only when that box is reached.
    while (focusName() != QLatin1String("TxtParty"))
        enter(); // date, type, open quantity, old order

    // The blanks and the small letters are deliberate: the code look-up has to find GBH01 in spite
    // of both.
    type(QStringLiteral(" gbh01 "));
    enter();
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    enter(); // past the link button, which stays on Alt+K
    QCOMPARE(focusName(), QStringLiteral("TxtJW"));
    type(QStringLiteral("JW-7"));
    enter();
    QCOMPARE(focusName(), QStringLiteral("TxtCustomer"));
    type(QStringLiteral("dst01"));
    enter();
    QCOMPARE(child<QComboBox>("CboCustomer")->currentText(), QStringLiteral("DECCAN STEEL TRADERS"));
    while (focusName() != QLatin1String("cmbChptNo"))
        enter();
    type(QStringLiteral("8482"));
    enter();
    // The goods list has dropped by itself, so the focus is in the list view of the popup. That
    // view sits in a container whose parent is the combo box, hence the two steps up. The text
    // typed next picks the entry by its beginning, BALL AND ROLLER BEARINGS.
    QCOMPARE(QApplication::focusWidget()->parentWidget()->parentWidget(), child<QWidget>("CboExGood"));
    type(QStringLiteral("ball and roller"));
    enter();
    while (focusName() != QLatin1String("fg"))
        enter();

    // One line by code: quantity and rate; duty and tax come from the product.
    auto* fg = child<ui::FlexGrid>("fg");
    // Enter on a known code fills in the name, duty rate and tax type, and adds row 2 with its
    // serial number for the next line.
    type(QStringLiteral("BR-6205"));
    enter();
    QCOMPARE(fg->TextMatrix(1, SoName), QStringLiteral("BALL BEARING 6205 ZZ"));
    QCOMPARE(fg->TextMatrix(1, SoEDRate), QStringLiteral("12.50"));
    QCOMPARE(fg->TextMatrix(1, SoTaxType), QStringLiteral("LST"));
    QCOMPARE(fg->TextMatrix(2, SoSrNo), QStringLiteral("2"));
    while (fg->Col() != int(SoQty))
        enter();
    type(QStringLiteral("10"));
    enter();
    type(QStringLiteral("100"));
    enter();
    // Worked through: 10 x 100 = 1000.00. Duty at 12.5 % is 125.00. Tax at 12.5 % is taken on
    // amount plus duty, 1125.00, which gives 140.625 and is rounded to 140.63. The line total is
    // 1000.00 + 125.00 + 140.63 = 1265.63.
    QCOMPARE(fg->TextMatrix(1, SoAmount), QStringLiteral("1000.00"));
    QCOMPARE(fg->TextMatrix(1, SoEDVal), QStringLiteral("125.00"));
    QCOMPARE(fg->TextMatrix(1, SoTaxVal), QStringLiteral("140.63"));
    QCOMPARE(fg->TextMatrix(1, SoTotal), QStringLiteral("1265.63"));
    QCOMPARE(child<QLabel>("lblTotED")->text(), QStringLiteral("125.00"));
    // This 2 % is charged on the total duty and not on the goods: 2 % of 125.00 is 2.50. The net
    // is then 1265.63 + 2.50 = 1268.13.
    QCOMPARE(child<QLineEdit>("TxtETRate")->text(), QStringLiteral("2.00"));
    QCOMPARE(child<QLineEdit>("TxtETVal")->text(), QStringLiteral("2.50"));
    QCOMPARE(child<QLabel>("LblNetAmt1")->text(), QStringLiteral("1268.13"));

    // The required extra field "Customer PO Ref".
    press(Qt::Key_Tab);
    // Tab leaves the line grid, whereas Enter moves on from cell to cell inside it.
    QCOMPARE(focusName(), QStringLiteral("fgTerm"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgExtra"));
    // The text belongs in a cell to the right of where Tab lands. The challan test goes to the
    // cell for this field directly, with moveTo(1, 2).
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    type(QStringLiteral("CPO-55"));
    enter();

    press(Qt::Key_S, Qt::AltModifier);
    // Alt+S works through the button's short press animation, so the save has not happened yet
    // when press returns. The end of add mode is waited for.
    QTRY_VERIFY(!m_w->bAddNew());
    // Catches a warning or question that came up without being lined up, and prints its text in
    // the failure message.
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
}

void TestFrmSO::typesAnOrderWithTheKeyboard() {
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    typeAndSaveOrder(prompts);

    // The prefix is stored as it was typed, in small letters. DocId = 1 goes into each query that
    // looks for a sales order without knowing its id.
    const qint32 id =
        one(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocPref = 'so/' AND DocNo = 1 AND DocId = 1"))
            .toInt();
    QVERIFY(id > 0);
    // Joining the columns checks the whole header in one comparison. A NULL in one of them makes
    // the joined value NULL, so a missing field fails as well. The ids are those behind the typed
    // codes, 32 for GBH01 and 31 for DST01, and the chapter number is stored with a trailing
    // blank.
    QCOMPARE(one(QStringLiteral("SELECT ActId || '|' || CNTId || '|' || IdMark1 || '|' || OrdType || '|' || "
                                "OrdIsOpen || '|' || Ext1 || '|' || ChptNo || '|' || ExGoodsId || '|' || "
                                "ETRate || '|' || ETVal || '|' || DocAmt || '|' || SttsId FROM SPOrd "
                                "WHERE SPOrdId = ?"),
                 {id})
                 .toString(),
             QStringLiteral("32|31|JW-7|1|2|8482|8482 |2|2.0|2.5|1268.13|1"));
    // The tax is stored already rounded, 140.63 and not 140.625, so that the stored lines add up
    // to the stored net.
    QCOMPARE(
        one(QStringLiteral("SELECT Qty || '|' || Rate || '|' || EDRate || '|' || EDVal || '|' || STax1Rate "
                           "|| '|' || STax1Val || '|' || substr(PrdExt3, 1, 1) FROM SPOrdDet "
                           "WHERE SPOrdId = ?"),
            {id})
            .toString(),
        QStringLiteral("10.0|100.0|12.5|125.0|12.5|140.63|2"));
    QCOMPARE(
        one(QStringLiteral("SELECT SpFldVal FROM SpFldDet WHERE SPId = ? AND SPFldId = 8"), {id}).toString(),
        QStringLiteral("CPO-55"));
    // One offer per link step from the sales order, each with the line.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"), {id}),
             3);
    // Three again: each of the three offers carries the one line with its full quantity of 10.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew2 n2 JOIN LnkNew1 n1 ON n1.LnkNew1Id = n2.LnkNew1Id "
                             "WHERE n1.DocType = '2' AND n1.TrnId = ? AND n2.Qty = 10"),
              {id}),
        3);
    QCOMPARE(m_w->savedId(), id);
    // Printed, the saved order goes over with the words of its net.
    testsupport::PrintCatch print(QStringLiteral("RptSO"));
    // The order is loaded again by its id before printing, and the catch is in place before the
    // click so that it sees the report being opened.
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdPrint_Click();
    QVERIFY(print.window);
    QCOMPARE(print.handed.trnId, id);
    QCOMPARE(print.handed.amtWords,
             mdlTextPrint::GetAmtInWords(*Currency::fromString(u"1268.13"), mdlTextPrint::ModeIndian));
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Sales Order"));
}

void TestFrmSO::accountAndCustomerLookups() {
    testsupport::Prompts prompts;
    // An employee group spelt "EMPLY" is a party group like "EMPY".
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, NewId, OldId, ActGrpName, ActGrpType, "
                       "ActGrpCode) VALUES (40, 1, 1, 'STAFF', 'EMPLY', 'STF')"));
    // Group 40 is what makes this account a party: its type is the "EMPLY" spelling inserted just
    // above. Both rows are in place before the window opens and reads its lists.
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActGrpId, ActUsrCode1, "
                       "ActUsrCode2, MStts) VALUES (60, 1, 1, 'RAVI KULKARNI', 40, 'EMP01', 0, 0)"));
    // One sample debtor (41) sits in the customer group (CUST), which no look-up takes.
    QVERIFY(openByName());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    auto* txtCustomer = child<QLineEdit>("TxtCustomer");
    auto* cboCustomer = child<QComboBox>("CboCustomer");
    // The lists offer only what the typed look-ups accept: no customer-group account.
    QVERIFY(cboCustomer->findText(QStringLiteral("MAHALAXMI AGRO EQUIPMENTS")) < 0);
    QVERIFY(cboCustomer->findText(QStringLiteral("DECCAN STEEL TRADERS")) >= 0);

    txtCustomer->setFocus();
    settle();
    type(QStringLiteral("mae01"));
    prompts.expect(QStringLiteral("There is no customer with this code."));
    enter();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(focusName(), QStringLiteral("TxtCustomer"));
    // A refused code leaves the focus in the code box and the order without a customer. Selecting
    // the whole text before the next attempt makes the new code replace the refused one.
    QCOMPARE(m_w->entry().customerId, 0);

    txtCustomer->selectAll();
    type(QStringLiteral("nobody"));
    prompts.expect(QStringLiteral("There is no customer with this code."));
    enter();
    QVERIFY(prompts.allConsumed());

    txtCustomer->selectAll();
    type(QStringLiteral("emp01"));
    enter();
    QCOMPARE(m_w->entry().customerId, 60);
    QVERIFY(cboCustomer->findText(QStringLiteral("RAVI KULKARNI")) >= 0);
    // A code that is found moves on to the name list, which may drop open. An open popup takes the
    // keys, so it is closed before the focus goes elsewhere. Escape is sent only if there is a
    // popup, as otherwise the window itself would get it.
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    txtCustomer->setFocus();
    settle();
    txtCustomer->selectAll();
    type(QStringLiteral("kpv01")); // a sample debtor
    enter();
    QCOMPARE(m_w->entry().customerId, 42);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    txtCustomer->setFocus();
    settle();
    txtCustomer->selectAll();
    type(QStringLiteral("sgf01"));
    enter();
    QCOMPARE(m_w->entry().customerId, 33);
    QCOMPARE(cboCustomer->currentText(), QStringLiteral("SHREE GANESH FASTENERS"));

    // An unknown name offers a new account; No keeps the focus in the list.
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QCOMPARE(focusName(), QStringLiteral("CboCustomer"));
    // Setting the text does not start the check of the name. That happens when Tab tries to leave
    // the box.
    cboCustomer->setEditText(QStringLiteral("NEW BUYER LTD"));
    prompts.expect(QStringLiteral("There is no customer with this name.\n Do you want to add new one?"),
                   ui::mb::No);
    press(Qt::Key_Tab);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(focusName(), QStringLiteral("CboCustomer"));

    // Leaving the name empty forgets the customer.
    cboCustomer->setEditText(QString());
    press(Qt::Key_Tab);
    // Clearing the name resets the id and the code box together, so that no code is left standing
    // beside an empty name.
    QCOMPARE(m_w->entry().customerId, 0);
    QVERIFY(txtCustomer->text().isEmpty());

    // A new excisable-goods name is added under the next id, once asked.
    auto* goods = child<QComboBox>("CboExGood");
    goods->setFocus();
    settle();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    goods->setEditText(QStringLiteral("Gear Shafts"));
    // After No the focus stays in the box with the unknown name still in it, so the next Tab asks
    // the same question again. This time Yes adds the name.
    prompts.expect(QStringLiteral("Excisable Goods Name not found.\nDo you want add new one? "), ui::mb::No);
    press(Qt::Key_Tab);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(focusName(), QStringLiteral("CboExGood"));
    prompts.expect(QStringLiteral("Excisable Goods Name not found."), ui::mb::Yes);
    press(Qt::Key_Tab);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(Globals::cnMaster
                 .scalar(QStringLiteral("SELECT ExGoodId FROM ExGood WHERE ExGoodName = 'Gear Shafts'"))
                 .toInt(),
             5);
    QVERIFY(goods->findText(QStringLiteral("Gear Shafts")) >= 0);
}

// Each row gives the object names of a list and its code box, and the noun handed on to the
// creation helper. The test body runs once per row, each time with a window of its own.
void TestFrmSO::quickCreationFillsTheBox_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("noun");
    QTest::newRow("account") << QStringLiteral("CboParty") << QStringLiteral("TxtParty")
                             << QStringLiteral("account");
    QTest::newRow("customer") << QStringLiteral("CboCustomer") << QStringLiteral("TxtCustomer")
                              << QStringLiteral("customer");
}

// A name created from the order's own box comes back into that box once the
// account form saves it.
void TestFrmSO::quickCreationFillsTheBox() {
    QFETCH(QString, names);
    QFETCH(QString, codes);
    QFETCH(QString, noun);
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    auto* list = m_w->findChild<QComboBox*>(names);
    auto* code = m_w->findChild<QLineEdit*>(codes);
    QVERIFY(list && code);
    // The name is typed in small letters and has to come back in capitals, so the box must show
    // the stored name and not the typed text.
    const qint32 id = testsupport::createFromList(list, prompts, noun, QStringLiteral("new buyer ltd"),
                                                  QStringLiteral("NEW BUYER LTD"));
    QVERIFY(id > 0);
    QCOMPARE(list->currentText(), QStringLiteral("NEW BUYER LTD"));
    // The code box carries the account's id in its tag. For the customer row the id must have
    // reached the order entry as well.
    QCOMPARE(ui::tag(code).toInt(), id);
    if (noun == QLatin1String("customer")) QCOMPARE(m_w->entry().customerId, id);
}

// A saved order shown by number; an old order copied into a new one; the
// edit refused once the order was amended.
void TestFrmSO::showsCopiesAndRefusesEdit() {
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    typeAndSaveOrder(prompts);
    const qint32 id = one(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocId = 1")).toInt();

    auto* no = child<QLineEdit>("TxtDocNo");
    no->setFocus();
    no->setText(QStringLiteral("1"));
    // Enter on a number that exists shows the order without asking anything, unlike the unused
    // number in typeAndSaveOrder.
    enter();
    QCOMPARE(m_w->lngTrnId, id);
    QCOMPARE(child<QLineEdit>("TxtCustomer")->text(), QStringLiteral("DST01"));
    QCOMPARE(child<QComboBox>("cmbChptNo")->currentText(), QStringLiteral("8482"));
    QCOMPARE(child<QComboBox>("CboExGood")->currentText(), QStringLiteral("BALL AND ROLLER BEARINGS"));
    QCOMPARE(child<QLineEdit>("TxtETVal")->text(), QStringLiteral("2.50"));
    QCOMPARE(child<QLabel>("LblNetAmt1")->text(), QStringLiteral("1268.13"));
    QVERIFY(child<QPushButton>("cmdEdit")->isEnabled());

    // Purchase orders are not in the sales orders' numbers or series.
    auto* prefix = child<QLineEdit>("TxtDocPrefix");
    prefix->setFocus();
    // PO/1 is not found among the sales orders, so the window offers to add it. Answering No must
    // leave the order shown before as the current one.
    prefix->setText(QStringLiteral("PO/"));
    enter();
    no->setText(QStringLiteral("1"));
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::No);
    enter();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->lngTrnId, id);
    prefix->setFocus();
    prefix->clear();
    no->clear();
    // With prefix and number empty, Page Up opens the first order of the series. There is only one
    // sales order, so the second Page Up already meets the end and the number stays at 1.
    press(Qt::Key_PageUp);
    QCOMPARE(m_w->lngTrnId, id);
    prompts.expect(QStringLiteral("Last Order of the series"));
    press(Qt::Key_PageUp);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(no->text(), QStringLiteral("1"));
    // The picture is for looking at by eye: the test checks only that it could be written. It goes
    // to the temporary folder under a fixed name, so each run replaces the one before.
    const QString file = QDir::temp().filePath(QStringLiteral("frmSO.png"));
    QVERIFY(m_w->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // Copy into SO/2: the lines and fields come, the new number and date stay.
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    QCOMPARE(no->text(), QStringLiteral("2"));
    auto* old = child<QLineEdit>("TxtOldSoNo");
    old->setFocus();
    type(QStringLiteral("SO/9"));
    prompts.expect(QStringLiteral("Order not found."));
    enter();
    QVERIFY(prompts.allConsumed());
    old->selectAll();
    type(QStringLiteral(" so/1 "));
    enter();
    auto* fg = child<ui::FlexGrid>("fg");
    QCOMPARE(fg->TextMatrix(1, SoCode), QStringLiteral("BR-6205"));
    QCOMPARE(fg->TextMatrix(1, SoTotal), QStringLiteral("1265.63"));
    QCOMPARE(child<QLineEdit>("TxtCustomer")->text(), QStringLiteral("DST01"));
    QCOMPARE(no->text(), QStringLiteral("2"));
    QVERIFY(m_w->bAddNew());
    // The copy is not saved yet, so there is nothing to print.
    QVERIFY(!child<QPushButton>("cmdPrint")->isEnabled());
    // The required extra field is not typed this time. The save goes through only because the copy
    // brought its value along.
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!m_w->bAddNew());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE DocId = 1 AND DocNo = 2 AND CNTId = 31")),
             1);

    // Edit of SO/1: another customer, the rest as stored.
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    // In edit mode the old order box and the link button are locked, so lines can be copied or
    // linked only into a new order.
    QCOMPARE(m_w->mode(), docservices::DocMode::Edit);
    QVERIFY(!child<QLineEdit>("TxtOldSoNo")->isEnabled());
    QVERIFY(!child<QPushButton>("CmdLink")->isEnabled());
    auto* customer = child<QLineEdit>("TxtCustomer");
    customer->setFocus();
    settle();
    customer->selectAll();
    type(QStringLiteral("pcl01"));
    enter();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape); // the customer list dropped
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(m_w->mode(), docservices::DocMode::Idle);
    // Only the customer has changed, to id 34. The number, the 2.50 and the net must come back
    // exactly as they were first saved.
    QCOMPARE(one(QStringLiteral("SELECT CNTId || '|' || DocNo || '|' || ETVal || '|' || DocAmt FROM SPOrd "
                                "WHERE SPOrdId = ?"),
                 {id})
                 .toString(),
             QStringLiteral("34|1|2.5|1268.13"));

    // Delete of SO/2 after its question.
    const qint32 second =
        one(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocId = 1 AND DocNo = 2")).toInt();
    QVERIFY(m_w->ShowDocument(second));
    prompts.expect(QStringLiteral("Are you sure to delete the Sales Order?"), ui::mb::Yes);
    m_w->cmdDelete_Click();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = ?"), {second}), 0);
    // The link offers made when the order was saved have to go with it, or later documents could
    // still pick a deleted order.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"), {second}), 0);

    // An amendment forbids the edit.
    Globals::cnYear.execute(QStringLiteral("INSERT INTO SPOA (SPOAId, SPOrdId) VALUES (1, ?)"), {id});
    QVERIFY(m_w->ShowDocument(id));
    prompts.expect(QStringLiteral("Can't Edit. Amendment found for this order."));
    m_w->cmdEdit_Click();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    // And the delete, with the information icon as the edit refusal has.
    prompts.expect(QStringLiteral("Can't Delete. Amendment found for this order."));
    m_w->cmdDelete_Click();
    QVERIFY(prompts.allConsumed());
    // The last two prompts are the two refusals. The mask keeps only the icon bits of the flags,
    // so the button bits do not affect the comparison.
    for (const ui::Prompt& shown : prompts.shown().mid(prompts.count() - 2))
        QCOMPARE(shown.flags & 0x70, ui::mb::Information);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = ?"), {id}), 1);
}

// Lines of a challan: the challan's customer, the account and Open Quantity
// locked, no more than the balance, and the link use written with the order.
void TestFrmSO::loadFromLinkTakesTheChallansCustomer() {
    testsupport::Prompts prompts;
    // The offers are put into the database before the window opens, so they are there when the
    // link is asked for.
    sotest::challanOffers();
    QVERIFY(openByName());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    // Without an account the link button only asks for one and sends the keys to the account code.
    // No chooser opens.
    prompts.expect(QStringLiteral("Select name of customer."));
    press(Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    auto* party = child<QLineEdit>("TxtParty");
    QVERIFY(testsupport::waitForKeysTo(party));
    type(QStringLiteral("gbh01"));
    press(Qt::Key_Tab);
    QTRY_COMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape); // the account list dropped
    QVERIFY(testsupport::waitForKeysTo(m_w));

    // Two windows open one inside the other. The handler for the chooser is set before Alt+K, and
    // the one for the picker before the chooser's button is clicked, because that click does not
    // return until the picker has closed.
    whenModal([](QWidget* w) {
        auto* chooser = qobject_cast<frmSearchLink*>(w);
        QVERIFY(chooser);
        testsupport::onNextModal([](QWidget* w2) {
            auto* picker = qobject_cast<frmPrdOrdSel*>(w2);
            QVERIFY(picker);
            picker->ChooseDocument();
            picker->setLineTicked(0, true);
            picker->setLineTicked(1, true);
            picker->CmdDone_Click();
        });
        chooser->cmdDoc(0)->click();
    });
    press(Qt::Key_K, Qt::AltModifier);
    // The chooser, the picker and the loading of the lines all run inside this wait, hence the
    // long limit. The link definition 8 seen here is checked again in the saved link use.
    QTRY_COMPARE_WITH_TIMEOUT(m_w->lngAgQDefId(), 8, 30000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Once the modal windows are gone the order window is made active again, since the focus
    // checks and keys that follow need it.
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    QVERIFY(testsupport::waitForKeysTo(child<QLineEdit>("TxtCustomer")));
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Sales Order  (Linked)"));
    for (const char* name : {"ChOpen", "DTPOrder", "TxtParty", "CboParty"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QCOMPARE(child<QLineEdit>("TxtCustomer")->text(), QStringLiteral("SGF01"));
    QCOMPARE(m_w->entry().customerId, 33);
    auto* fg = child<ui::FlexGrid>("fg");
    // Row 0 holds the headings, rows 1 and 2 the two ticked lines, and one more row follows them.
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, SoQty), QStringLiteral("5"));
    QCOMPARE(fg->TextMatrix(1, SoEDRate), QStringLiteral("12.50"));
    // A challan line without a rate is loaded at 1.00, so its quantity of 3 gives an amount of
    // 3.00.
    QCOMPARE(fg->TextMatrix(2, SoRate), QStringLiteral("1.00")); // no source rate
    QCOMPARE(fg->TextMatrix(2, SoAmount), QStringLiteral("3.00"));
    QCOMPARE(fg->TextMatrix(1, SoBalance), QStringLiteral("5"));

    fg->setFocus();
    fg->moveTo(1, SoQty);
    QVERIFY(testsupport::waitForKeysTo(fg));
    prompts.expect(QStringLiteral("Quantity can not more than balance quantity."));
    // The balance is 5, so 6 is refused and the cell stays open with the digit in it. One
    // Backspace removes it, and 4 is within the balance.
    type(QStringLiteral("6"));
    enter();
    QTRY_VERIFY(prompts.allConsumed());
    QVERIFY(testsupport::waitForKeysTo(fg));
    press(Qt::Key_Backspace);
    type(QStringLiteral("4"));
    enter();
    QTRY_COMPARE(fg->TextMatrix(1, SoQty), QStringLiteral("4"));

    auto* fgExtra = child<ui::FlexGrid>("fgExtra");
    fgExtra->setFocus();
    fgExtra->moveTo(1, 2);
    QVERIFY(testsupport::waitForKeysTo(fgExtra));
    type(QStringLiteral("CPO-9"));
    enter();
    QVERIFY(testsupport::waitForKeysTo(m_w));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!m_w->bAddNew());
    const qint32 id = one(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocId = 1")).toInt();
    // A linked order is saved with status 2, where the order typed by hand has 1. Customer 33 is
    // SGF01, taken from the challan and not from the account that was typed.
    QCOMPARE(
        one(QStringLiteral("SELECT SttsId || '|' || CNTId FROM SPOrd WHERE SPOrdId = ?"), {id}).toString(),
        QStringLiteral("2|33"));
    QCOMPARE(
        one(QStringLiteral("SELECT AgQDefId FROM LnkTrn1 WHERE DocType = '2' AND TrnId = ?"), {id}).toInt(),
        8);
    // One row of link use for each of the two ticked lines.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkTrn3 t JOIN LnkTrn1 u ON u.LnkTrn1Id = t.LnkTrn1Id "
                             "WHERE u.TrnId = ? AND u.DocType = '2'"),
              {id}),
        2);
}

// Every caption reads whole and clear of the boxes beside it.
void TestFrmSO::labelsReadable() {
    QVERIFY(openByName());
    // Joining the list makes a failure print the captions concerned, where a count would not tell
    // which they are.
    QCOMPARE(testsupport::crampedLabels(m_w).join(QStringLiteral("; ")), QString());
}

// After a delete the series is read again and starts over at its first order.
void TestFrmSO::deleteStartsTheSeriesOver() {
    // Writes SO/1 to SO/4 straight into the tables with the ids 91 to 94 and one line each, so
    // number and id are easy to match: SO/3 is 93.
    for (int no = 1; no <= 4; ++no) {
        Globals::cnYear.execute(
            QStringLiteral(
                "INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, DocId, DocDate, NewId, OldId, GrpId, "
                "ActId, CNTId, SttsId, OrdType, OrdIsOpen) VALUES (?, 'SO/', ?, 1, '2026-04-25', 1, "
                "2, 4, 31, 33, '1', '1', '2')"),
            {90 + no, no});
        Globals::cnYear.execute(QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, "
                                               "UnitId, Rate) VALUES (?, ?, 1, 3, 5, 1, 100)"),
                                {90 + no, 90 + no});
    }
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    auto* prefix = child<QLineEdit>("TxtDocPrefix");
    auto* no = child<QLineEdit>("TxtDocNo");
    prefix->setFocus();
    settle();
    // The window opens with the prefix of the series already filled in. Only the number has to be
    // cleared for Page Up to begin at the first order.
    QCOMPARE(prefix->text(), QStringLiteral("SO/"));
    no->clear();
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_PageUp); // opens on SO/1, then SO/2 and SO/3
    QCOMPARE(no->text(), QStringLiteral("3"));
    prompts.expect(QStringLiteral("Are you sure to delete the Sales Order?"), ui::mb::Yes);
    m_w->cmdDelete_Click();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = 93")), 0);

    // SO/1, SO/2 and SO/4 are left, the first one current.
    prefix->setFocus();
    settle();
    // Page Down goes back through the series. Meeting its start at once shows that SO/1 is current
    // and not a neighbour of the deleted order.
    prompts.expect(QStringLiteral("First order of the series"));
    press(Qt::Key_PageDown);
    QVERIFY(prompts.allConsumed());
    press(Qt::Key_PageUp);
    // Page Up leads to SO/2, id 92. Had the old place in the series been kept, SO/4 would have
    // come next.
    QCOMPARE(no->text(), QStringLiteral("2"));
    QCOMPARE(m_w->lngTrnId, 92);
}

// Supplies main with a QApplication, which widgets need. The moc output is included below it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestFrmSO)
#include "tst_frmso.moc"
