// The purchase-invoice window with document-level charges driven from the
// keyboard: an invoice typed and saved in the sample's second company and
// read back table by table, a stored invoice shown from its stored figures,
// the number box, lines and charge rates taken from a pending order, and
// the checks before save.

#include "CompanySwitches.h"
#include "Keys.h"
#include "Links.h"
#include "Prompts.h"
#include "Session.h"

#include "bills/InvoiceDoc.h"
#include "company/Passwords.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/ReportList.h"
#include "invoices/ChargesInvoice.h"
#include "invoices/Register.h"
#include "invoices/frmPur170KMV.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace invoices;
using testsupport::one;
using testsupport::settle;
using testsupport::showActive;
using testsupport::takeLinkedLines;
using testsupport::type;

namespace {

constexpr int kChargesCompany = 6;
constexpr int kChargesYear = 6;

// A key pressed as the shared helper does; an access key clicks its button
// after the click animation, which is waited for.
void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    testsupport::press(key, mods);
    if (mods & Qt::AltModifier) {
        QVERIFY(testsupport::waitForAnimatedClicks());
        settle();
    }
}
Currency money(const QString& sql, const QVariantList& params) {
    return Currency::fromDouble(one(sql, params).toDouble()).round(2);
}
QString fmt(const Currency& c) {
    return c.toString(2);
}

} // namespace

class TestFrmPur170KMV : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void purchaseBillOpensThisWindow();
    void keyboardOnlyInvoiceSavedAndReadBack();
    void displayRebuildsFooterFromStoredValues();
    void numberBoxShowsOrOffersNew();
    void newAsksFirst();
    void linesAndChargeRatesFromPendingOrder();
    void everyChargeRateOfTheOrderReachesItsBox();
    void checksBeforeSaveMoveOnlyTheReceiptDate();
    void cstClearsAndLocksSurchargeAndTurnoverTax();
    void editAndDeleteTheStoredInvoice();
    void removingLinesRecomputesTheFooter();
    void productNameTypedOnTheCell_data();
    void productNameTypedOnTheCell();
    void packAndUnitTypedOnTheCell_data();
    void packAndUnitTypedOnTheCell();
    void packingOfMixedCaseNameTaken();
    void typedAmountFollowsTheRateItGives();
    void typedAmountTooSmallIsRefusedWithAMessage();
    void chargeBoxLeftWithFourDecimals();
    void figuresBeyondTheMoneyRangeAreRefused_data();
    void figuresBeyondTheMoneyRangeAreRefused();

private:
    template <typename T> T* child(const char* name) {
        T* c = m_w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    // "&New" answered Yes, then on to the party as the user goes there.
    void newBill() {
        testsupport::Prompts yes;
        yes.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::Yes);
        press(Qt::Key_N, Qt::AltModifier);
        QVERIFY(yes.allConsumed());
        QCOMPARE(QApplication::focusWidget(), box("TxtDueDays"));
        box("TxtParty")->setFocus();
        settle();
    }
    QString label(const char* name) { return child<QLabel>(name)->text(); }
    // The session on company `newId` and year `oldId` of the sample.
    void start(int newId, int oldId);
    bool open(int newId, int oldId);
    // Tab (or Shift+Tab) until the focus reaches `target`; false when it never does.
    bool tabTo(QWidget* target, bool back = false);
    // A new invoice of party 33 with one line typed by code: 10 at 100.
    void typeInvoice();
    // Every figure the window shows and its model holds.
    QString figures();

    std::unique_ptr<testsupport::SampleSession> m_session;
    QPointer<frmPur170KMV> m_w;
};

void TestFrmPur170KMV::cleanup() {
    delete m_w.data();
    m_session.reset();
}

void TestFrmPur170KMV::start(int newId, int oldId) {
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6), newId, oldId);
}

bool TestFrmPur170KMV::open(int newId, int oldId) {
    start(newId, oldId);
    invoices::registerWindows();
    m_w = qobject_cast<frmPur170KMV*>(WindowRegistry::create(QStringLiteral("frmPur170KMV")));
    return m_w && showActive(m_w);
}

bool TestFrmPur170KMV::tabTo(QWidget* target, bool back) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i) {
        press(back ? Qt::Key_Backtab : Qt::Key_Tab);
        // A list drops open as it takes the focus.
        if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    }
    return QApplication::focusWidget() == target;
}

void TestFrmPur170KMV::typeInvoice() {
    newBill();
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("TxtParty"));
    type(QStringLiteral("SGF01"));
    press(Qt::Key_Tab);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("SHREE GANESH FASTENERS"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QVERIFY(tabTo(fg));
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(fg->Col(), int(KColCode));
    type(QStringLiteral("rm-en8-32"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, KColName), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    QCOMPARE(fg->TextMatrix(1, KColQty), QStringLiteral("1"));
    QCOMPARE(fg->TextMatrix(1, KColTaxType), QStringLiteral("LST"));
    QCOMPARE(fg->TextMatrix(1, KColSTaxRate), QStringLiteral("5.00"));
    QCOMPARE(fg->Rows(), 3);
    QCOMPARE(fg->TextMatrix(2, KColSrNo), QStringLiteral("2"));
    // The duty rate and the document rates follow the product.
    QCOMPARE(box("txtDutyRate")->text(), QStringLiteral("12.50"));
    QCOMPARE(box("TxtETRate")->text(), QStringLiteral("2.00"));
    QCOMPARE(fg->Col(), int(KColName));
    for (int i = KColName; i < KColQty; ++i)
        press(Qt::Key_Right);
    type(QStringLiteral("10"));
    press(Qt::Key_Return);
    QCOMPARE(fg->Col(), int(KColRate));
    type(QStringLiteral("100"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, KColAmount), QStringLiteral("1000.00"));
    QCOMPARE(fg->TextMatrix(1, KColEDVal), QStringLiteral("125.00"));
    QCOMPARE(fg->TextMatrix(1, KColTotal), QStringLiteral("1050.00"));
}

void TestFrmPur170KMV::purchaseBillOpensThisWindow() {
    start(kChargesCompany, kChargesYear);
    QCOMPARE(
        Globals::cnFormDef
            .scalar(QStringLiteral("SELECT FormName FROM FormDef WHERE NewId = ? AND MenuName = 'mnuPur1'"),
                    {kChargesCompany})
            .toString(),
        QStringLiteral("frmPur170KMV"));
    invoices::registerWindows();
    std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("frmPur170KMV")));
    QVERIFY(qobject_cast<frmPur170KMV*>(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Invoice"));

    // A taller window gives the grid the height; the footer and buttons move down with it.
    w->show();
    auto* fg = w->findChild<QWidget*>(QStringLiteral("Fg"));
    auto* net = w->findChild<QWidget*>(QStringLiteral("LblNet"));
    auto* save = w->findChild<QWidget*>(QStringLiteral("CmdSave"));
    const QRect grid = fg->geometry(), netAt = net->geometry(), saveAt = save->geometry();
    w->resize(w->width() + 40, w->height() + 90);
    QCOMPARE(fg->height(), grid.height() + 90);
    QCOMPARE(fg->width(), grid.width() + 40);
    QCOMPARE(net->geometry(), netAt.translated(0, 90));
    QCOMPARE(save->geometry(), saveAt.translated(0, 90));
}

void TestFrmPur170KMV::keyboardOnlyInvoiceSavedAndReadBack() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    // Print and Save & Print are not shown; Enter in the narration moves on without a line break.
    for (const char* name : {"CmdPrint", "CmdsavePrint"})
        QVERIFY2(child<QWidget>(name)->isHidden(), name);
    auto* narration = child<QPlainTextEdit>("txtRmk");
    QVERIFY(tabTo(narration));
    type(QStringLiteral("By keys"));
    press(Qt::Key_Return);
    QVERIFY(!narration->hasFocus());
    QCOMPARE(narration->toPlainText(), QStringLiteral("By keys"));

    // Packing on the amount, typed as a rate: the footer follows from it.
    QVERIFY(tabTo(box("txtPackRate")));
    type(QStringLiteral("2"));
    press(Qt::Key_Tab);
    QCOMPARE(box("txtPackVal")->text(), QStringLiteral("20.00"));
    QCOMPARE(box("txtPackRate")->text(), QStringLiteral("2.00"));
    // 1070.00 + excise 133.75 + cess 2.68; VAT at the bar's own 5 %, not its excise rate.
    QCOMPARE(box("TxtSTaxRate")->text(), QStringLiteral("5.00"));
    QCOMPARE(label("lblSubTot2"), QStringLiteral("1206.43"));
    QCOMPARE(box("TxtSTaxVal")->text(), QStringLiteral("60.32"));
    QCOMPARE(label("LblNet"), QStringLiteral("1267.00"));
    QCOMPARE(box("TxtRound")->text(), QStringLiteral("0.25"));
    const QString shownNet = label("LblNet");

    press(Qt::Key_S, Qt::AltModifier);
    const qint32 spId = m_w->lngTrnId;
    QVERIFY2(spId > 0, qPrintable(prompts.lastText()));
    QVERIFY(prompts.unexpected().isEmpty());

    // SP: the charges as shown, the fixed purchase account.
    db::Recordset sp = Globals::cnYear.query(
        QStringLiteral("SELECT Act1Id, Act2Id, STaxType, PackChrgRate, PackChrgVal, ExcRate, ExcVal, ETRate, "
                       "ETVal, STaxRate, STaxVal, RoundUp, SttsId, DocNo FROM SP WHERE SPId = ?"),
        {spId});
    QVERIFY(!sp.eof());
    QCOMPARE(sp.value(0).toInt(), 33);
    QCOMPARE(sp.value(1).toInt(), kChargesPurActId);
    QCOMPARE(sp.value(2).toInt(), 1);
    QCOMPARE(sp.value(3).toDouble(), 2.0);
    QCOMPARE(sp.value(4).toDouble(), 20.0);
    QCOMPARE(sp.value(5).toDouble(), 12.5);
    QCOMPARE(sp.value(6).toDouble(), 133.75);
    QCOMPARE(sp.value(7).toDouble(), 2.0);
    QCOMPARE(sp.value(8).toDouble(), 2.68);
    QCOMPARE(sp.value(10).toDouble(), 60.32);
    QCOMPARE(sp.value(11).toDouble(), 0.25);
    QCOMPARE(sp.value(12).toString().trimmed(), QStringLiteral("1"));
    QCOMPARE(sp.value(13).toInt(), 2);
    sp = db::Recordset();
    // SPDet: the line as typed, its tax type in PrdExt3.
    db::Recordset d = Globals::cnYear.query(
        QStringLiteral(
            "SELECT count(*), max(Qty), max(Rate), max(EDVal), max(STax1Val), max(PrdExt3) FROM SPDet "
            "WHERE SPId = ?"),
        {spId});
    QCOMPARE(d.value(0).toInt(), 1);
    QCOMPARE(d.value(1).toDouble(), 10.0);
    QCOMPARE(d.value(2).toDouble(), 100.0);
    QCOMPARE(d.value(3).toDouble(), 125.0);
    QCOMPARE(d.value(4).toDouble(), 50.0);
    QVERIFY(d.value(5).toString().startsWith(QLatin1Char('2')));
    d = db::Recordset();
    // No TDS figures and no TDS journal in this layout.
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP1 WHERE SPId = ?"), {spId}).toInt(), 0);
    // The voucher: the party credited with the net, the fixed purchase account debited.
    const qint32 file1Id =
        one(QStringLiteral(
                "SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND EngnId = 1 AND MdlFrTrnId = ?"),
            {spId})
            .toInt();
    QVERIFY(file1Id > 0);
    QCOMPARE(one(QStringLiteral("SELECT ActId FROM File1 WHERE File1Id = ?"), {file1Id}).toInt(), 33);
    QCOMPARE(money(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1Id}), Currency(1267));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM File2 WHERE File1Id = ?"), {file1Id}).toInt(), 1);
    QCOMPARE(one(QStringLiteral("SELECT ActId FROM File2 WHERE File1Id = ?"), {file1Id}).toInt(),
             kChargesPurActId);
    QCOMPARE(one(QStringLiteral("SELECT ActEffect FROM File2 WHERE File1Id = ?"), {file1Id}).toString(),
             QStringLiteral("1"));
    QCOMPARE(money(QStringLiteral("SELECT Amt FROM File2 WHERE File1Id = ?"), {file1Id}), Currency(1267));

    // After the save the window shows the stored invoice, figures as they were.
    QCOMPARE(label("LblNet"), shownNet);
    QVERIFY(child<QPushButton>("CmdEdit")->isEnabled());
    QVERIFY(child<ui::FlexGrid>("Fg")->readOnlyView());
}

void TestFrmPur170KMV::displayRebuildsFooterFromStoredValues() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    // Hand figures the chain would not give: the display shows them as stored.
    Globals::cnYear.execute(QStringLiteral(
        "UPDATE SP SET OctrVal = 10, PackChrgVal = 7, AOVal2 = 1.5, RoundUp = 0.25 WHERE SPId = 1"));
    auto* no = box("TxtDocNo");
    QCOMPARE(box("TxtDocPrefix")->text(), QStringLiteral("PK/"));
    // Leaving the prefix proposes the next number; the user types over it.
    no->setFocus();
    QCOMPARE(no->text(), QStringLiteral("2"));
    no->selectAll();
    type(QStringLiteral("1"));
    press(Qt::Key_Tab);
    QCOMPARE(m_w->lngTrnId, 1);

    Currency gross, amount;
    for (db::Recordset d = Globals::cnYear.query(
             QStringLiteral("SELECT Qty, Rate, STax1Val, Disc1Val FROM SPDet WHERE SPId = 1 ORDER BY SrNo"));
         !d.eof(); d.next()) {
        const Currency a = Currency::mulDiv(Currency::fromDouble(d.value(0).toDouble()),
                                            Currency::fromDouble(d.value(1).toDouble()), Currency(1), 2);
        amount = amount + a;
        gross = gross + a + Currency::fromDouble(d.value(2).toDouble()) -
                Currency::fromDouble(d.value(3).toDouble());
    }
    auto stored = [](const char* col) {
        return money(QStringLiteral("SELECT %1 FROM SP WHERE SPId = 1").arg(QLatin1String(col)), {});
    };
    const Currency sub1 = gross - stored("DiscVal") + stored("PackChrgVal");
    const Currency sub2 = sub1 + stored("ExcVal") + stored("ETVal") - stored("LessOthVal");
    const Currency net = sub2 + stored("STaxVal") + stored("SurVal") + stored("AddOthVal") +
                         stored("OctrVal") + stored("AOVal2") + stored("TOTVal") + stored("RoundUp");
    QCOMPARE(label("lblTotAmt"), fmt(amount));
    QCOMPARE(label("LblGross"), fmt(gross));
    QCOMPARE(label("lblSubTot1"), fmt(sub1));
    QCOMPARE(label("lblSubTot2"), fmt(sub2));
    QCOMPARE(label("LblNet"), fmt(net));
    QCOMPARE(box("txtPackVal")->text(), QStringLiteral("7.00"));
    QCOMPARE(box("TxtOctrVal")->text(), QStringLiteral("10.00"));
    QCOMPARE(box("TxtRound")->text(), QStringLiteral("0.25"));
    QCOMPARE(box("txtDutyRate")->text(), QStringLiteral("12.50"));
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, KColTaxType), QStringLiteral("LST"));
    // Viewing takes no keys in the grid.
    fg->setFocus();
    fg->moveTo(1, KColQty);
    type(QStringLiteral("5"));
    QVERIFY(!fg->isEditing());
    QCOMPARE(prompts.count(), 0);
}

// "&New" proposes the next number and asks; No leaves the window as it was,
// Yes begins the bill under that number with the focus on the due days.
void TestFrmPur170KMV::newAsksFirst() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    QVERIFY(m_w->ShowDocument(1));
    const QString shown = box("TxtDocNo")->text();
    box("TxtDocPrefix")->setFocus();
    settle();
    prompts.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::No);
    press(Qt::Key_N, Qt::AltModifier);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Question"));
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    QCOMPARE(m_w->lngTrnId, 1);
    QCOMPARE(box("TxtDocNo")->text(), shown);

    prompts.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::Yes);
    press(Qt::Key_N, Qt::AltModifier);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    QCOMPARE(m_w->lngTrnId, 0);
    QCOMPARE(box("TxtDocNo")->text(), QString::number(shown.toInt() + 1));
    QCOMPARE(QApplication::focusWidget(), box("TxtDueDays"));
}

void TestFrmPur170KMV::numberBoxShowsOrOffersNew() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    auto* no = box("TxtDocNo");
    no->setFocus();
    no->selectAll();
    type(QStringLiteral("1"));
    press(Qt::Key_Tab);
    QCOMPARE(m_w->lngTrnId, 1);

    // An unused number asks; No puts the shown invoice's number back and keeps the focus.
    no->setFocus();
    no->selectAll();
    type(QStringLiteral("7"));
    prompts.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::No);
    press(Qt::Key_Tab);
    QCOMPARE(no->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), no);
    QCOMPARE(m_w->lngTrnId, 1);
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);

    // Yes begins a new invoice under that number.
    no->selectAll();
    type(QStringLiteral("7"));
    prompts.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::Yes);
    press(Qt::Key_Tab);
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    QCOMPARE(no->text(), QStringLiteral("7"));
    QCOMPARE(box("TxtDocPrefix")->text(), QStringLiteral("PK/"));
    QVERIFY(!no->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box("TxtDueDays"));
    QCOMPARE(m_w->lngTrnId, 0);
    // Due days and due date follow each other.
    type(QStringLiteral("15"));
    auto* due = child<ui::DatePicker>("DTPDueDate");
    QCOMPARE(due->date(), child<ui::DatePicker>("DTPDate")->date().addDays(15));
    due->setFocus();
    due->setDate(child<ui::DatePicker>("DTPDate")->date().addDays(-2));
    QCOMPARE(box("TxtDueDays")->text(), QStringLiteral("-2"));
    QCOMPARE(child<ui::FlexGrid>("Fg")->Rows(), 2);
    QVERIFY(prompts.allConsumed());
}

void TestFrmPur170KMV::linesAndChargeRatesFromPendingOrder() {
    testsupport::Prompts prompts;
    QVERIFY(open(1, 2));
    newBill();
    type(QStringLiteral("GBH01"));
    press(Qt::Key_Tab);
    // The party list drops open as it takes the focus.
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    takeLinkedLines(QStringLiteral("Purchase Order"), {0, 2});
    m_w->CmdLink_Click();
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    settle();

    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Invoice  (Linked)"));
    QCOMPARE(m_w->strDocStts(), QString(kFromLinks));
    for (const char* locked : {"DTPDate", "TxtParty", "CboParty"})
        QVERIFY2(!child<QWidget>(locked)->isEnabled(), locked);
    QCOMPARE(QApplication::focusWidget(), box("TxtBillNo"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, KColQty), QStringLiteral("200"));
    QCOMPARE(fg->TextMatrix(1, KColRate), QStringLiteral("145.00"));
    QCOMPARE(fg->TextMatrix(2, KColQty), QStringLiteral("20"));
    // Each line takes the discount and remark of its own order line.
    QCOMPARE(fg->TextMatrix(1, KColDiscRate), QStringLiteral("0.00"));
    QCOMPARE(fg->TextMatrix(2, KColDiscRate), QStringLiteral("5.00"));
    QCOMPARE(fg->TextMatrix(2, KColDiscVal), QStringLiteral("2650.00"));
    QCOMPARE(fg->TextMatrix(2, KColSubTotal), QStringLiteral("50350.00"));
    QCOMPARE(fg->TextMatrix(2, KColEDVal), QStringLiteral("6293.75"));
    QCOMPARE(fg->TextMatrix(2, KColRemark), QStringLiteral("Make as per approved list"));
    // The order's rates: packing, cess and sales tax; surcharge and TOT nil.
    QCOMPARE(box("txtDutyRate")->text(), QStringLiteral("12.50"));
    QCOMPARE(box("txtPackRate")->text(), QStringLiteral("1.00"));
    QCOMPARE(box("TxtETRate")->text(), QStringLiteral("2.00"));
    QCOMPARE(box("TxtSTaxRate")->text(), QStringLiteral("12.50"));
    QCOMPARE(box("txtSurRate")->text(), QStringLiteral("0.00"));
    QCOMPARE(box("txtTOTRate")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QComboBox>("CboTax")->currentText(), QStringLiteral("VAT"));
    // Every value follows from the copied rates.
    const ChargesFooter& f = m_w->invoice().footer;
    QCOMPARE(box("txtPackVal")->text(), fmt(Currency::mulDiv(f.amount, Currency(1), Currency(100), 2)));
    QCOMPARE(label("LblNet"), fmt(f.net));
    QVERIFY(!f.net.isZero());
    QCOMPARE(box("TxtOrderNo")->text(), QStringLiteral("PO/2"));
    QVERIFY(child<QCheckBox>("ChkUpStk")->isEnabled());

    // The code, name and amount of a linked line take no keys.
    fg->setFocus();
    fg->moveTo(1, KColCode);
    type(QStringLiteral("X"));
    QVERIFY(!fg->isEditing());

    // Saved as taken from links: the order's lines are used.
    box("TxtBillNo")->setFocus();
    type(QStringLiteral("GB/778"));
    press(Qt::Key_S, Qt::AltModifier);
    const qint32 spId = m_w->lngTrnId;
    QVERIFY2(spId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {spId}).toString().trimmed(),
             QString(kFromLinks));
    // The stock header and the voucher carry the fixed status, not the bill's.
    for (const char* table : {"SF1", "File1"})
        QCOMPARE(one(QStringLiteral("SELECT trim(%1.SttsId) FROM MdlsDefM JOIN %1 ON %1.%1Id = "
                                    "MdlsDefM.EngnFrTrnId WHERE MdlId = 19 AND MdlFrTrnId = ? AND EngnId = ?")
                         .arg(QLatin1String(table)),
                     {spId, QLatin1String(table) == QLatin1String("SF1") ? 2 : 1})
                     .toString(),
                 QStringLiteral("1"));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ? AND DRemark = ?"),
                 {spId, QStringLiteral("Make as per approved list")})
                 .toInt(),
             1);
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Invoice   (Linked)"));
}

// The charges company's PO/1 sets every document charge rate: each reaches
// its box, surcharge and turnover tax stay nil, and each value follows.
void TestFrmPur170KMV::everyChargeRateOfTheOrderReachesItsBox() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    newBill();
    type(QStringLiteral("GBH01"));
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    takeLinkedLines(QStringLiteral("Purchase Order"), {0, 1});
    m_w->CmdLink_Click();
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    settle();

    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(2, KColDiscRate), QStringLiteral("2.00"));
    QCOMPARE(box("TxtOrderNo")->text(), QStringLiteral("PO/1"));
    const struct {
        const char* box;
        FooterBox rate;
        const char* value;
    } rates[] = {
        {"txtPackRate", BPackRate, "0.50"}, {"TxtDiscRate", BDiscRate, "1.00"},
        {"TxtETRate", BETRate, "2.00"},     {"TxtLORate", BLORate, "1.50"},
        {"TxtSTaxRate", BSTaxRate, "5.00"}, {"TxtOctrRate", BOctrRate, "2.00"},
        {"TxtAORate", BAORate, "0.75"},     {"TxtAdd2Rate", BAdd2Rate, "0.25"},
        {"txtSurRate", BSurRate, "0.00"},   {"txtTOTRate", BTOTRate, "0.00"},
    };
    const ChargesFooter& f = m_w->invoice().footer;
    for (const auto& r : rates) {
        QVERIFY2(box(r.box)->text() == QLatin1String(r.value), r.box);
        QVERIFY2(f.box[r.rate] == *Currency::fromString(QString::fromLatin1(r.value)), r.box);
    }
    QCOMPARE(box("txtDutyRate")->text(), QStringLiteral("12.50"));
    QCOMPARE(child<QComboBox>("CboTax")->currentText(), QStringLiteral("VAT"));
    for (const char* value : {"txtPackVal", "TxtDiscVal", "TxtETVal", "TxtLOVal", "TxtSTaxVal", "TxtOctrVal",
                              "TxtAOVal", "TxtAdd2Val"})
        QVERIFY2(Currency::fromString(box(value)->text()).value_or(Currency()) > Currency(), value);
    QCOMPARE(box("TxtLOVal")->text(), fmt(f.box[BLOVal]));
    QCOMPARE(label("LblNet"), fmt(f.net));
}

void TestFrmPur170KMV::checksBeforeSaveMoveOnlyTheReceiptDate() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    auto* date = child<ui::DatePicker>("DTPDate");
    auto* bill = child<ui::DatePicker>("DTPBillDate");
    date->setDate(QDate(2027, 4, 10));
    bill->setDate(QDate(2027, 4, 5));
    box("TxtDueDays")->setText(QStringLiteral("0"));
    child<ui::DatePicker>("DTPDueDate")->setDate(QDate(2027, 4, 10));

    // Leaving the receipt date puts it back into the year, with a word.
    date->setFocus();
    prompts.expect(QStringLiteral("31-03-2027"));
    press(Qt::Key_Tab);
    QCOMPARE(date->date(), QDate(2027, 3, 31));
    QCOMPARE(bill->date(), QDate(2027, 4, 5));
    date->setDate(QDate(2027, 4, 10));

    // A later check fails: nothing moves.
    box("TxtDocNo")->setEnabled(true);
    const QString number = box("TxtDocNo")->text();
    box("TxtDocNo")->clear();
    prompts.expect(QStringLiteral("Please enter the document number."));
    m_w->cmdSave_Click();
    settle();
    QCOMPARE(date->date(), QDate(2027, 4, 10));
    QCOMPARE(bill->date(), QDate(2027, 4, 5));
    QCOMPARE(QApplication::focusWidget(), box("TxtDocNo"));
    QCOMPARE(m_w->lngTrnId, 0);

    // Saved: the receipt date is the year's last day, the party's bill date its own.
    box("TxtDocNo")->setText(number);
    prompts.expect(QStringLiteral("Date is after the selected financial year. 31-03-2027 will be assigned."));
    m_w->cmdSave_Click();
    settle();
    const qint32 spId = m_w->lngTrnId;
    QVERIFY2(spId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT DocDate FROM SP WHERE SPId = ?"), {spId}).toString(),
             QStringLiteral("2027-03-31"));
    QCOMPARE(one(QStringLiteral("SELECT BillDate FROM SP WHERE SPId = ?"), {spId}).toString(),
             QStringLiteral("2027-04-05"));
}

void TestFrmPur170KMV::cstClearsAndLocksSurchargeAndTurnoverTax() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    QVERIFY(tabTo(box("txtSurRate")));
    type(QStringLiteral("10"));
    press(Qt::Key_Tab);
    QCOMPARE(box("txtSurVal")->text(),
             fmt(Currency::mulDiv(Currency::fromDouble(59.19), Currency(10), Currency(100), 2)));

    auto* tax = child<QComboBox>("CboTax");
    QVERIFY(tabTo(tax, true));
    press(Qt::Key_Down);
    QCOMPARE(tax->currentText(), QStringLiteral("CST"));
    prompts.expect(QStringLiteral("By Selecting this option will make TOT & SurCharge zero."));
    press(Qt::Key_Tab);
    QVERIFY(prompts.allConsumed());
    // CST is looked up under its own tax id: 2 % for this product.
    QCOMPARE(box("TxtSTaxRate")->text(), QStringLiteral("2.00"));
    for (const char* cleared : {"txtSurRate", "txtSurVal", "txtTOTRate", "txtTOTVal"})
        QCOMPARE(box(cleared)->text(), QStringLiteral("0.00"));
    const QString net = label("LblNet");
    QCOMPARE(net, fmt(m_w->invoice().footer.net));

    // While CST stands the surcharge boxes take no keys.
    QVERIFY(tabTo(box("txtSurRate")));
    QCOMPARE(m_w->invoice().footer.tax, BillTax::CST);
    type(QStringLiteral("5"));
    press(Qt::Key_Tab);
    QCOMPARE(box("txtSurRate")->text(), QStringLiteral("0.00"));
    QCOMPARE(label("LblNet"), net);
}

void TestFrmPur170KMV::editAndDeleteTheStoredInvoice() {
    testsupport::Prompts prompts;
    testsupport::companySwitches().useMinimalPasswordWork(true);
    QVERIFY(open(kChargesCompany, kChargesYear));
    Globals::cnSysDb2.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"),
                              {company::Passwords::hash(QStringLiteral("secret")), Globals::intNewId});
    VLChkRgt::setEdtDelPassPrompt([] { return QStringLiteral("secret"); });
    QVERIFY(m_w->ShowDocument(1));
    const QString before = label("LblNet");
    box("TxtDocNo")->setFocus();

    press(Qt::Key_E, Qt::AltModifier);
    QVERIFY(child<QPushButton>("CmdSave")->isEnabled());
    QVERIFY(!box("TxtDocNo")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box("TxtDueDays"));
    auto* fg = child<ui::FlexGrid>("Fg");
    fg->setFocus();
    fg->moveTo(1, KColQty);
    settle();
    type(QStringLiteral("30"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, KColAmount), QStringLiteral("23400.00"));
    const QString shown = label("LblNet");
    QVERIFY(shown != before);
    press(Qt::Key_S, Qt::AltModifier);
    QCOMPARE(m_w->lngTrnId, 1);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 170")).toInt(), 1);
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = 1 AND SrNo = 1")).toDouble(), 30.0);
    QCOMPARE(label("LblNet"), shown);
    const qint32 file1Id =
        one(QStringLiteral(
                "SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND EngnId = 1 AND MdlFrTrnId = 1"))
            .toInt();
    QCOMPARE(fmt(money(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1Id})), shown);

    prompts.expect(QStringLiteral("Are you sure to delete the bill?"), ui::mb::Yes);
    press(Qt::Key_D, Qt::AltModifier);
    QVERIFY(prompts.allConsumed());
    for (const char* table : {"SP", "SPDet"})
        QCOMPARE(
            one(QStringLiteral("SELECT count(*) FROM %1 WHERE SPId = 1").arg(QLatin1String(table))).toInt(),
            0);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM File1 WHERE File1Id = ?"), {file1Id}).toInt(), 0);
    QCOMPARE(m_w->lngTrnId, 0);
    VLChkRgt::setEdtDelPassPrompt({});
}

void TestFrmPur170KMV::removingLinesRecomputesTheFooter() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    auto* fg = child<ui::FlexGrid>("Fg");
    for (const char* code : {"RM-EN8-50", "RM-EN19-40"}) {
        fg->moveTo(fg->Rows() - 1, KColCode);
        settle();
        type(QString::fromLatin1(code));
        press(Qt::Key_Return);
    }
    QCOMPARE(fg->Rows(), 5);
    QCOMPARE(m_w->invoice().lines.size(), 3);

    // Clearing the code of a middle line removes it; the serials close up.
    fg->moveTo(2, KColCode);
    settle();
    press(Qt::Key_Space);
    QVERIFY(fg->isEditing());
    for (int i = 0; i < 12; ++i)
        press(Qt::Key_Backspace);
    press(Qt::Key_Return);
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(m_w->invoice().lines.size(), 2);
    QCOMPARE(fg->TextMatrix(2, KColName), QStringLiteral("EN19 ALLOY STEEL ROUND 40 MM"));
    QCOMPARE(fg->TextMatrix(2, KColSrNo), QStringLiteral("2"));
    QCOMPARE(fg->TextMatrix(3, KColSrNo), QStringLiteral("3"));

    // The Delete key asks first; Yes takes the line and the footer follows.
    fg->moveTo(1, KColCode);
    settle();
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->invoice().lines.size(), 1);
    QCOMPARE(fg->TextMatrix(1, KColName), QStringLiteral("EN19 ALLOY STEEL ROUND 40 MM"));
    const ChargesLine& left = m_w->invoice().lines.first();
    QCOMPARE(label("LblGross"), fmt(left.total));
    QCOMPARE(label("lblTotAmt"), fmt(left.amount));
    QCOMPARE(label("LblNet"), fmt(m_w->invoice().footer.net));
}

// A name typed on the name cell stays as typed while the list narrows to the
// names containing it; Enter takes the name typed or the match highlighted.
void TestFrmPur170KMV::productNameTypedOnTheCell_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // empty: refused
    QTest::newRow("whole name") << "EN8 BRIGHT BAR 32 MM DIA"
                                << "EN8 BRIGHT BAR 32 MM DIA";
    QTest::newRow("other letter case") << "en8 bright bar 32 mm dia"
                                       << "EN8 BRIGHT BAR 32 MM DIA";
    QTest::newRow("part of a name") << "BRIGHT BAR 32"
                                    << "EN8 BRIGHT BAR 32 MM DIA";
    QTest::newRow("no such name") << "ZZ NONE" << QString();
}

void TestFrmPur170KMV::productNameTypedOnTheCell() {
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    newBill();
    type(QStringLiteral("SGF01"));
    press(Qt::Key_Tab);
    auto* fg = child<ui::FlexGrid>("Fg");
    QVERIFY(tabTo(fg));
    press(Qt::Key_Right);
    QCOMPARE(fg->Col(), int(KColName));
    type(typed);
    auto* list = child<QComboBox>("CboPrd");
    QVERIFY(QApplication::activePopupWidget());
    QCOMPARE(list->currentText(), typed);
    int shown = 0;
    for (int i = 0; i < list->count(); ++i) {
        auto* view = qobject_cast<QListView*>(list->view());
        QVERIFY(view);
        if (view->isRowHidden(i)) continue;
        ++shown;
        QVERIFY2(list->itemText(i).contains(typed, Qt::CaseInsensitive), qPrintable(list->itemText(i)));
    }
    QCOMPARE(shown > 0, !taken.isEmpty());
    if (taken.isEmpty()) prompts.expect(QStringLiteral("not found"));
    press(Qt::Key_Return);
    if (taken.isEmpty()) {
        QCOMPARE(prompts.count(), 1);
        QVERIFY(fg->isEditing());
        QCOMPARE(list->currentText(), typed);
        QVERIFY(fg->TextMatrix(1, KColPrdId).toInt() <= 0);
        return;
    }
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, KColName), taken);
    QCOMPARE(fg->TextMatrix(1, KColCode), QStringLiteral("RM-EN8-32"));
}

// The packing and unit cells narrow their lists as the name cell does: part of
// a name in any letter case takes the highlighted name on Enter, and a text no
// name holds is refused with the window's message.
void TestFrmPur170KMV::packAndUnitTypedOnTheCell_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // empty: refused
    QTest::newRow("packing, part of a name") << int(KColPack) << "box"
                                             << "CARTON BOX";
    QTest::newRow("packing, no such name") << int(KColPack) << "zz" << QString();
    QTest::newRow("unit, part of a name") << int(KColUnit) << "gs"
                                          << "Kgs";
    QTest::newRow("unit, no such name") << int(KColUnit) << "zz" << QString();
}

void TestFrmPur170KMV::packAndUnitTypedOnTheCell() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    newBill();
    type(QStringLiteral("SGF01"));
    press(Qt::Key_Tab);
    auto* fg = child<ui::FlexGrid>("Fg");
    QVERIFY(tabTo(fg));
    press(Qt::Key_Right);
    type(QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    press(Qt::Key_Return);
    QVERIFY(!fg->isEditing());
    while (fg->Col() < col)
        press(Qt::Key_Right);
    QCOMPARE(fg->Col(), col);
    const QString before = fg->TextMatrix(1, col);
    type(typed);
    QVERIFY(fg->isEditing());
    if (taken.isEmpty()) prompts.expect(QStringLiteral("not found"));
    press(Qt::Key_Return);
    if (taken.isEmpty()) {
        QCOMPARE(prompts.count(), 1);
        QVERIFY(fg->isEditing());
        QCOMPARE(fg->TextMatrix(1, col), before);
        return;
    }
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, col), taken);
    const auto& line = m_w->invoice().lines.at(0);
    QCOMPARE(col == KColPack ? line.packName : line.unitName, taken);
}

// A packing whose master name is not in capitals is found like any other.
void TestFrmPur170KMV::packingOfMixedCaseNameTaken() {
    testsupport::Prompts prompts;
    start(kChargesCompany, kChargesYear);
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO PackMst (TypeId, PackType) VALUES (8, 'Steel Crate')"));
    invoices::registerWindows();
    m_w = qobject_cast<frmPur170KMV*>(WindowRegistry::create(QStringLiteral("frmPur170KMV")));
    QVERIFY(m_w && showActive(m_w));
    newBill();
    type(QStringLiteral("SGF01"));
    press(Qt::Key_Tab);
    auto* fg = child<ui::FlexGrid>("Fg");
    QVERIFY(tabTo(fg));
    press(Qt::Key_Right);
    type(QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    press(Qt::Key_Return);
    while (fg->Col() < KColPack)
        press(Qt::Key_Right);
    type(QStringLiteral("crate"));
    press(Qt::Key_Return);
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, KColPack), QStringLiteral("Steel Crate"));
    QCOMPARE(m_w->invoice().lines.at(0).packId, 8);
}

QString TestFrmPur170KMV::figures() {
    QStringList f;
    auto* fg = child<ui::FlexGrid>("Fg");
    for (int r = 1; r < fg->Rows(); ++r)
        for (int c = 0; c < fg->Cols(); ++c)
            f << fg->TextMatrix(r, c);
    for (const char* b :
         {"txtDutyRate", "TxtRound",  "TxtDiscRate", "TxtDiscVal", "TxtSTaxRate", "TxtSTaxVal",
          "txtSurRate",  "txtSurVal", "txtPackRate", "txtPackVal", "txtTOTRate",  "txtTOTVal",
          "TxtETRate",   "TxtETVal",  "TxtLORate",   "TxtLOVal",   "TxtOctrRate", "TxtOctrVal",
          "TxtAORate",   "TxtAOVal",  "TxtAdd2Rate", "TxtAdd2Val"})
        f << box(b)->text();
    for (const char* l : {"lblTotAmt", "LblGross", "lblSubTot1", "lblExcVal", "lblSubTot2", "LblNet"})
        f << label(l);
    const ChargesInvoice& inv = m_w->invoice();
    for (const ChargesLine& l : inv.lines)
        f << l.qty.toString() << l.rate.toString() << l.amount.toString() << l.edVal.toString()
          << l.total.toString();
    for (const Currency& c : inv.footer.box)
        f << c.toString();
    f << inv.footer.dutyRate.toString() << inv.footer.subTot2.toString() << inv.footer.net.toString();
    return f.join(u'|');
}

// Qty 3, Amount 100 typed: the rate is 33.33 and the amount 99.99, so the
// voucher, the invoice shown again and its lines agree.
// Quantity 261 and an Amount of 1.25 typed: a rate of 0.00, refused with
// the reason; the editor keeps the text and the line and footer stay.
void TestFrmPur170KMV::typedAmountTooSmallIsRefusedWithAMessage() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    auto* fg = child<ui::FlexGrid>("Fg");
    fg->moveTo(1, KColQty);
    settle();
    type(QStringLiteral("261"));
    press(Qt::Key_Return);
    press(Qt::Key_Right);
    QCOMPARE(fg->Col(), int(KColAmount));
    const QString before = figures();
    prompts.expect(QStringLiteral("The amount is too small for this quantity: the rate would be 0.00."));
    type(QStringLiteral("1.25"));
    press(Qt::Key_Return);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Validation Message"));
    QVERIFY(fg->isEditing());
    QCOMPARE(figures(), before);
    QCOMPARE(fg->TextMatrix(1, KColRate), QStringLiteral("100.00"));
    QCOMPARE(fg->TextMatrix(1, KColAmount), QStringLiteral("26100.00"));
}

void TestFrmPur170KMV::typedAmountFollowsTheRateItGives() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    auto* fg = child<ui::FlexGrid>("Fg");
    fg->moveTo(1, KColQty);
    settle();
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    press(Qt::Key_Right);
    QCOMPARE(fg->Col(), int(KColAmount));
    type(QStringLiteral("100"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, KColRate), QStringLiteral("33.33"));
    QCOMPARE(fg->TextMatrix(1, KColAmount), QStringLiteral("99.99"));
    QCOMPARE(label("lblTotAmt"), QStringLiteral("99.99"));
    const QString net = label("LblNet");

    QVERIFY(tabTo(box("TxtBillNo"), true));
    press(Qt::Key_S, Qt::AltModifier);
    const qint32 spId = m_w->lngTrnId;
    QVERIFY2(spId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT Rate FROM SPDet WHERE SPId = ?"), {spId}).toDouble(), 33.33);
    const qint32 file1Id =
        one(QStringLiteral(
                "SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND EngnId = 1 AND MdlFrTrnId = ?"),
            {spId})
            .toInt();
    QCOMPARE(fmt(money(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1Id})), net);
    // Shown again from the store: the same line and the same net.
    QVERIFY(m_w->ShowDocument(spId));
    QCOMPARE(fg->TextMatrix(1, KColAmount), QStringLiteral("99.99"));
    QCOMPARE(label("LblNet"), net);
}

// A charge box left with four decimals is shown with two, and the footer is
// worked out on that figure: the value stored is the one shown.
void TestFrmPur170KMV::chargeBoxLeftWithFourDecimals() {
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    QVERIFY(tabTo(box("txtPackVal")));
    type(QStringLiteral("24.9499"));
    // While typed the rate is worked back from the figure typed: 2.49499 %.
    QCOMPARE(box("txtPackRate")->text(), QStringLiteral("2.49"));
    press(Qt::Key_Tab);
    // Shown as 24.95, the rate is 2.495 %.
    QCOMPARE(box("txtPackVal")->text(), QStringLiteral("24.95"));
    QCOMPARE(box("txtPackRate")->text(), QStringLiteral("2.50"));
    QCOMPARE(m_w->invoice().footer.box[BPackVal], Currency::fromDouble(24.95));
    QCOMPARE(label("lblSubTot1"), QStringLiteral("1074.95"));
    // Excise 12.5 % of 1074.95 = 134.36875.
    QCOMPARE(label("lblExcVal"), QStringLiteral("134.37"));

    // A rate of three decimals likewise: 1.005 % is shown and charged as 1.01 %.
    QVERIFY(tabTo(box("TxtOctrRate")));
    type(QStringLiteral("1.005"));
    press(Qt::Key_Tab);
    QCOMPARE(box("TxtOctrRate")->text(), QStringLiteral("1.01"));
    const ChargesFooter& f = m_w->invoice().footer;
    QCOMPARE(f.box[BOctrVal], Currency::mulDiv(f.subTot2, Currency::fromDouble(1.01), Currency(100), 2));
    QCOMPARE(box("TxtOctrVal")->text(), fmt(f.box[BOctrVal]));
    const QString net = label("LblNet");

    QVERIFY(tabTo(box("TxtBillNo"), true));
    press(Qt::Key_S, Qt::AltModifier);
    const qint32 spId = m_w->lngTrnId;
    QVERIFY2(spId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT PackChrgVal FROM SP WHERE SPId = ?"), {spId}).toDouble(), 24.95);
    QCOMPARE(one(QStringLiteral("SELECT PackChrgRate FROM SP WHERE SPId = ?"), {spId}).toDouble(), 2.5);
    QCOMPARE(one(QStringLiteral("SELECT OctrRate FROM SP WHERE SPId = ?"), {spId}).toDouble(), 1.01);
    QCOMPARE(label("LblNet"), net);
}

// A figure that would take the invoice beyond the money range is refused
// with the order windows' message, and every figure stays as it was before
// the refused key.
void TestFrmPur170KMV::figuresBeyondTheMoneyRangeAreRefused_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("accepted"); // typed first, taken
    QTest::addColumn<QString>("refused");  // typed then: the figure goes beyond the range
    // On an amount of 1000.00 a 14-digit packing rate gives a SubTotal I beyond the range.
    QTest::newRow("packing rate") << "txtPackRate"
                                  << "9223372036854"
                                  << "7";
    QTest::newRow("octroi rate") << "TxtOctrRate"
                                 << "9223372036854"
                                 << "7";
    QTest::newRow("duty rate") << "txtDutyRate"
                               << "9223372036854"
                               << "7";
    QTest::newRow("quantity") << "Fg"
                              << ""
                              << "922337203685477";
}

void TestFrmPur170KMV::figuresBeyondTheMoneyRangeAreRefused() {
    QFETCH(QString, control);
    QFETCH(QString, accepted);
    QFETCH(QString, refused);
    testsupport::Prompts prompts;
    QVERIFY(open(kChargesCompany, kChargesYear));
    typeInvoice();
    auto* fg = child<ui::FlexGrid>("Fg");
    QWidget* target = control == QLatin1String("Fg") ? static_cast<QWidget*>(fg) : box(qPrintable(control));
    if (target == fg) {
        fg->moveTo(1, KColQty);
        settle();
    } else {
        QVERIFY(tabTo(target, target == box("txtDutyRate")));
        type(accepted);
    }
    QVERIFY(prompts.unexpected().isEmpty());
    const QString before = figures();
    const QString text = target == fg ? QString() : box(qPrintable(control))->text();

    // A quantity goes to a REAL column: its cell refuses it before the line could overflow.
    prompts.expect(target == fg ? QStringLiteral("must not be greater than 549755813888")
                                : QStringLiteral("The number is too large."));
    type(refused);
    if (target == fg) press(Qt::Key_Return);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(prompts.count(), 1);
    if (target == fg) {
        // The line is as it was, and takes a figure that fits.
        QCOMPARE(fg->TextMatrix(1, KColQty), QStringLiteral("10"));
        QCOMPARE(figures(), before);
        if (!fg->isEditing()) {
            fg->moveTo(1, KColQty);
            settle();
        }
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("10"));
        press(Qt::Key_Return);
        QVERIFY(!fg->isEditing());
    } else {
        QCOMPARE(box(qPrintable(control))->text(), text);
    }
    QCOMPARE(figures(), before);
    // Leaving takes the figure shown, which the footer already holds.
    press(Qt::Key_Tab);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(label("LblNet"), fmt(m_w->invoice().footer.net));
}

QTEST_MAIN(TestFrmPur170KMV)
#include "tst_frmpur170kmv.moc"
