// The sales bill window opened through the window registry and typed from
// the keyboard: a bill entered line by line with a typed footer value, saved
// and read back; a delivery challan loaded as the bill's one line, and the
// same challan refused to a second bill.

#include "CompanySwitches.h"
#include "CoreSwitches.h"
#include "Fixture.h"
#include "GridRoom.h"
#include "Keys.h"
#include "LabelFit.h"
#include "Modal.h"
#include "Prompts.h"
#include "QuickCreate.h"
#include "platform/ui/Tag.h"

#include "ReportTestKit.h"
#include "bills/InvoiceStore.h"
#include "company/Passwords.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LineFigures.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/LnkMdl.h"
#include "docservices/ReportList.h"
#include "docservices/YearFiles.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Validation.h"
#include "reports/PrintFigures.h"
#include "reports/RptWIPFill.h"
#include "reports/RptWIPRead.h"
#include "reports/RptWIPSales.h"
#include "sales/Register.h"
#include "sales/SalesBillCalc.h"
#include "sales/frmSales165.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>
#include <tuple>

namespace {

using testsupport::keyTarget;
using testsupport::press;
using testsupport::settle;
using testsupport::type;

// Runs `action` on the modal window a delayed click (an access key) opens.
void whenModal(std::function<void(QWidget*)> action, int triesLeft = 100) {
    QTimer::singleShot(20, qApp, [action = std::move(action), triesLeft]() mutable {
        if (QWidget* w = QApplication::activeModalWidget()) {
            action(w);
            return;
        }
        if (triesLeft <= 0) QFAIL("no modal window came up");
        whenModal(std::move(action), triesLeft - 1);
    });
}
QVariant one(const QString& sql, const QVariantList& params = {}) {
    return Globals::cnYear.scalar(sql, params);
}

// DC/1 sent 300 of product 1 at 60 and 200 of product 2 at 80 to party 31
// (or the given quantities and rates).
qint32 saveChallan(const QString& prefix = QStringLiteral("DC/"), qint64 no = 1,
                   const QList<std::pair<const char*, const char*>>& lines = {{"300", "60"}, {"200", "80"}}) {
    bills::InvoiceDoc dc;
    dc.header.docPref = prefix;
    dc.header.docNo = no;
    dc.header.docDate = QDate(2026, 5, 2);
    dc.header.actId = 31;
    dc.header.lrNo = QStringLiteral("LR-4");
    for (const auto& [qty, rate] : lines) {
        bills::InvoiceLine l;
        l.srNo = int(dc.lines.size()) + 1;
        l.prdId = l.srNo;
        l.qty = *Currency::fromString(QString::fromLatin1(qty));
        l.rate = *Currency::fromString(QString::fromLatin1(rate));
        l.unitId = 2;
        dc.lines.append(l);
    }
    bills::SaveRequest req;
    req.doc = dc;
    req.layout = bills::InvoiceLayout::Challan;
    const bills::InvoiceContext ctx{1, 2, 1, 0, QString(), QStringLiteral("1")};
    return bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req).spId;
}

// Sales bill SB/`no` of party 31: 10 of product 1 at 60.
qint32 saveBill(int no) {
    bills::InvoiceDoc d;
    d.header.docPref = QStringLiteral("SB/");
    d.header.docNo = no;
    d.header.docDate = QDate(2026, 5, 4);
    d.header.actId = 31;
    bills::InvoiceLine l;
    l.srNo = 1;
    l.prdId = 1;
    l.qty = Currency(10);
    l.rate = Currency(60);
    l.unitId = 2;
    d.lines.append(l);
    d.footer.net = Currency(600);
    bills::SaveRequest req;
    req.doc = d;
    req.layout = bills::InvoiceLayout::SalesBill;
    const bills::InvoiceContext ctx{1, 2, 1, 0, QString(), QStringLiteral("1")};
    return bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req).spId;
}

using Col = frmSales165::Col;

} // namespace

class TestFrmSales165 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void billTypedAndSaved();
    void challanLoadedOnce();
    void challanBillOneNet();
    void challanNumberNamingTwoIsChosen_data();
    void challanNumberNamingTwoIsChosen();
    void billFromChallanLinkThenDeleted();
    void quickCreationFillsTheBox_data();
    void quickCreationFillsTheBox();
    void accountGroupsPerBox_data();
    void accountGroupsPerBox();
    void labelsReadable();
    void maximizedBillKeepsItsFooterOffTheGrid_data();
    void maximizedBillKeepsItsFooterOffTheGrid();
    void packAndUnitTyped_data();
    void packAndUnitTyped();
    void newExciseGoodsSelected();
    void arrowStepsOneBill();
    void typedValueFollowsTheRateItGives();
    void typedValueTooSmallIsRefusedWithAMessage();
    void saveTakesTheBillNotTheGridText();
    void footerBoxLeftWithFourDecimals();
    void boxCheckedBeforeSave_data();
    void boxCheckedBeforeSave();
    void figuresBeyondTheMoneyRangeAreRefused_data();
    void figuresBeyondTheMoneyRangeAreRefused();
    void tabGoesThroughTheAccounts();
    void heldCustomerShown_data();
    void heldCustomerShown();
    void heldCustomerLeftThroughTheHeader_data();
    void heldCustomerLeftThroughTheHeader();
    void heldCustomerKeptByEnterOnDroppedLists();
    void challanRateGivesItsAmount_data();
    void challanRateGivesItsAmount();
    void challanBeyondItsRateIsRefused();
    void challanQuantitiesAddedUpKeepTheLimit_data();
    void challanRateRetypedNeedsARemark_data();
    void challanRateRetypedNeedsARemark();
    void challanQuantitiesAddedUpKeepTheLimit();

private:
    template <typename T> T* child(const char* name) {
        T* c = m_w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    bool open();
    // Tab until `w` has the focus.
    bool tabTo(QWidget* w);
    // Prefix, number and the Yes to a new bill; the parties by code.
    void startBill(testsupport::Prompts& prompts, const QString& prefix);
    void typeParties(bool party);
    // Load from Link: every line of the challan the chooser offers.
    void linkChallanLines();
    // A new bill opened for DST01 to GBH01 (or the consignee given), with the challan's lines loaded from the
    // link.
    void startLinkedBill(testsupport::Prompts& prompts, const QString& consignee = QStringLiteral("GBH01"));
    // A new bill opened with the challan numbered `challanNo` typed in its box.
    void startBillFromChallan(testsupport::Prompts& prompts, const QString& challanNo);
    // In the grid's current row: a product by code, its quantity and rate.
    void typeLine(const QString& code, const QString& qty, const QString& rate);
    // A new bill of the three parties with one line of product 1.
    void typeBill(testsupport::Prompts& prompts, const QString& qty, const QString& rate);
    // Every figure the grid and the footer show, and the footer the window holds.
    QString figures();
    // The net the bill posted, and the net it shows once shown again.
    void postedAndShownAgree(qint32 spId, const QString& net);
    // The text of bill `spId` printed to PDF with the print option `option`.
    QString printed(qint32 spId, const char* option);

    std::unique_ptr<testsupport::ProgramFolder> m_folder;
    QPointer<frmSales165> m_w;
};

void TestFrmSales165::init() {
    testsupport::coreSwitches().fixToday(QDate(2026, 5, 6));
    m_folder = std::make_unique<testsupport::ProgramFolder>();
    m_folder->openCompany(1, 2);
    Globals::intUserId = 1;
    // GBH01 and SGF01, the consignee and customer of these bills, are debtors
    // of the new-company template's SUNDRY DEBTORS group (CUST).
    Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 5 WHERE ActId IN (32, 33)"));
}

void TestFrmSales165::cleanup() {
    delete m_w.data();
    docservices::YearFiles::reset();
    m_folder.reset();
    testsupport::coreSwitches().releaseToday();
}

bool TestFrmSales165::open() {
    sales::registerWindows();
    m_w = qobject_cast<frmSales165*>(WindowRegistry::create(QStringLiteral("frmSales165")));
    if (!m_w) return false;
    m_w->show();
    QApplication::setActiveWindow(m_w);
    m_w->activateWindow();
    if (!QTest::qWaitForWindowActive(m_w)) return false;
    settle();
    return true;
}

bool TestFrmSales165::tabTo(QWidget* w) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != w; ++i) {
        // A list drops down when it takes the focus; Esc folds it up again.
        if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
        press(Qt::Key_Tab);
    }
    return QApplication::focusWidget() == w;
}

void TestFrmSales165::startBill(testsupport::Prompts& prompts, const QString& prefix) {
    QVERIFY(tabTo(child<QLineEdit>("TxtDocPrefix")));
    type(prefix);
    press(Qt::Key_Tab);
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("1"));
    prompts.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::Yes);
    press(Qt::Key_Tab);
    QVERIFY(m_w->bAddNew());
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("DTPDate"));
}

void TestFrmSales165::typeParties(bool party) {
    const std::pair<const char*, const char*> codes[] = {
        {"TxtParty", "dst01"}, {"TxtCnge", "GBH01"}, {"TxtCustCode", " sgf01 "}};
    for (const auto& [box, code] : codes) {
        if (!party && QLatin1String(box) == QLatin1String("TxtParty")) continue;
        QVERIFY(tabTo(child<QLineEdit>(box)));
        type(QString::fromLatin1(code));
        press(Qt::Key_Tab);
    }
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
}

void TestFrmSales165::typeLine(const QString& code, const QString& qty, const QString& rate) {
    auto* fg = child<ui::FlexGrid>("Fg");
    while (fg->Col() > Col::ColCode)
        press(Qt::Key_Left);
    type(code);
    press(Qt::Key_Return); // code taken, on to the name
    while (fg->Col() < Col::ColQty)
        press(Qt::Key_Right);
    type(qty);
    press(Qt::Key_Return); // on to the unit
    press(Qt::Key_Return); // on to the rate
    QCOMPARE(fg->Col(), int(Col::ColRate));
    type(rate);
    press(Qt::Key_Return);
}

void TestFrmSales165::billTypedAndSaved() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    typeParties(true);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("DECCAN STEEL TRADERS"));
    QCOMPARE(child<QComboBox>("CboCustName")->currentText(), QStringLiteral("SHREE GANESH FASTENERS"));
    // The vehicle number takes 20 characters.
    auto* veh = child<QLineEdit>("txtVehNo");
    veh->setFocus();
    settle();
    type(QStringLiteral("MH15 AB 1234 TRAILER 77"));
    QCOMPARE(veh->text(), QStringLiteral("MH15 AB 1234 TRAILER"));
    veh->clear();

    auto* fg = child<ui::FlexGrid>("Fg");
    QVERIFY(tabTo(fg));
    typeLine(QStringLiteral("RM-EN8-32"), QStringLiteral("100"), QStringLiteral("60"));
    QCOMPARE(fg->TextMatrix(1, Col::ColName), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    QCOMPARE(fg->TextMatrix(1, Col::ColUnit), QStringLiteral("Kgs"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("6000.00"));
    QCOMPARE(fg->Rows(), 3); // an empty row numbered 2 follows
    QCOMPARE(fg->TextMatrix(2, Col::ColSrNo), QStringLiteral("2"));
    press(Qt::Key_Down);
    typeLine(QStringLiteral("RM-EN8-50"), QStringLiteral("50"), QStringLiteral("80"));
    // The first product's excise rate, 12.5 %, on every line.
    QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), QStringLiteral("12.50"));
    QCOMPARE(fg->TextMatrix(2, Col::ColDuty), QStringLiteral("500.00"));
    // Gross 10,000.00, excise 1,250.00, sales tax 1,462.50, surcharge 146.25, TOT 112.50.
    QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("10000.00"));
    QCOMPARE(child<QLabel>("lblExcVal")->text(), QStringLiteral("1250.00"));
    QCOMPARE(child<QLineEdit>("TxtSTaxVal")->text(), QStringLiteral("1462.50"));
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("12971.25"));

    // A remark typed on the first line.
    const QString remark = QStringLiteral("CUT TO 3 M LENGTHS");
    while (fg->Row() > 1)
        press(Qt::Key_Up);
    while (fg->Col() < Col::ColRemark)
        press(Qt::Key_Right);
    QCOMPARE(fg->Col(), int(Col::ColRemark));
    type(remark);
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, Col::ColRemark), remark);

    // A TOT value typed works its rate out of subtotal II.
    auto* tot = child<QLineEdit>("txtTOTVal");
    QVERIFY(tabTo(tot));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("225"));
    QCOMPARE(child<QLineEdit>("txtTOTRate")->text(), QStringLiteral("2.00"));
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("13083.75"));
    press(Qt::Key_Tab);
    QCOMPARE(tot->text(), QStringLiteral("225.00"));

    press(Qt::Key_S, Qt::AltModifier); // the button clicks a moment later
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Sales Invoice"));
    db::Recordset sp = Globals::cnYear.query(
        QStringLiteral(
            "SELECT DocPref, DocNo, DocId, Act1Id, CNTId, CustId, ExcRate, ExcVal, TOTRate, TOTVal, "
            "UpStk FROM SP WHERE SPId = ?"),
        {spId});
    QVERIFY(!sp.eof());
    QCOMPARE(sp.value(0).toString(), QStringLiteral("SB/"));
    QCOMPARE(sp.value(1).toInt(), 1);
    QCOMPARE(sp.value(2).toInt(), 165);
    QCOMPARE(sp.value(3).toInt(), 31);
    QCOMPARE(sp.value(4).toInt(), 32);
    QCOMPARE(sp.value(5).toInt(), 33);
    QCOMPARE(sp.value(6).toDouble(), 12.5);
    QCOMPARE(sp.value(7).toDouble(), 1250.0);
    QCOMPARE(sp.value(8).toDouble(), 2.0);
    QCOMPARE(sp.value(9).toDouble(), 225.0);
    QCOMPARE(sp.value(10).toString(), QStringLiteral("1"));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ? AND UnitId = 2"), {spId}).toInt(),
             2);
    QCOMPARE(
        one(QStringLiteral("SELECT DocAmt FROM File1 WHERE DocId = '165' AND ActEffect = '1'")).toDouble(),
        13083.75);
    QCOMPARE(
        one(QStringLiteral("SELECT count(*) FROM SF2 s JOIN SF1 h ON h.SF1Id = s.SF1Id WHERE h.DocId = 165"))
            .toInt(),
        2);
    QCOMPARE(one(QStringLiteral("SELECT PrdExt3 FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toString(),
             remark);
    // Shown again as stored, locked.
    QCOMPARE(fg->TextMatrix(1, Col::ColRemark), remark);
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("13083.75"));
    QCOMPARE(fg->Rows(), 4);
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());
    QVERIFY(child<QPushButton>("CmdEdit")->isEnabled());

    // Edited behind the password: a line changed, the footer worked again
    // from its rates, the voucher reposted in place.
    testsupport::companySwitches().useMinimalPasswordWork(true);
    Globals::cnSysDb2.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"),
                              {company::Passwords::hash(QStringLiteral("secret")), Globals::intNewId});
    VLChkRgt::setEdtDelPassPrompt([] { return QStringLiteral("secret"); });
    const qint32 file1 = one(QStringLiteral("SELECT File1Id FROM File1 WHERE DocId = '165'")).toInt();
    press(Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(child<QPushButton>("CmdSave")->isEnabled());
    QVERIFY(!child<QLineEdit>("TxtDocNo")->isEnabled());
    QVERIFY(tabTo(fg));
    press(Qt::Key_Home);
    press(Qt::Key_Up);
    while (fg->Col() < Col::ColQty)
        press(Qt::Key_Right);
    QCOMPARE(fg->Row(), 1);
    type(QStringLiteral("90"));
    press(Qt::Key_Return);
    // Gross 9,400.00: excise 1,175.00, sales tax 1,374.75, surcharge 137.48, TOT 2 % 211.50.
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("12298.73"));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!child<QPushButton>("CmdSave")->isEnabled());
    QCOMPARE(m_w->lngTrnId, spId);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 165")).toInt(), 1);
    QCOMPARE(one(QStringLiteral("SELECT Amt FROM File2 WHERE File1Id = ?"), {file1}).toDouble(), 12298.73);
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toDouble(),
             90.0);
    // The remark came back with the line and is saved with it again.
    QCOMPARE(fg->TextMatrix(1, Col::ColRemark), remark);
    QCOMPARE(one(QStringLiteral("SELECT PrdExt3 FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toString(),
             remark);
}

void TestFrmSales165::challanLoadedOnce() {
    QVERIFY(saveChallan() > 0);

    testsupport::Prompts prompts;
    startBillFromChallan(prompts, QStringLiteral("dc/1"));
    if (QTest::currentTestFailed()) return;
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(1, Col::ColName), QStringLiteral("As per DC details"));
    QCOMPARE(fg->TextMatrix(1, Col::ColQty), QStringLiteral("500"));
    QCOMPARE(fg->TextMatrix(1, Col::ColRate), QStringLiteral("68.00"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("34000.00"));
    QCOMPARE(child<QLineEdit>("TxtParty")->text(), QStringLiteral("DST01"));
    QCOMPARE(child<QLineEdit>("txtLRNo")->text(), QStringLiteral("LR-4"));
    QVERIFY(child<QCheckBox>("ChkUpStk")->isChecked());
    QVERIFY(!child<QCheckBox>("ChkUpStk")->isEnabled());
    QVERIFY(!child<QPushButton>("CmdLink")->isEnabled());
    typeParties(false);
    press(Qt::Key_S, Qt::AltModifier); // the button clicks a moment later
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT DCGRN FROM SP WHERE SPId = ?"), {m_w->lngTrnId}).toInt(),
             one(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 164")).toInt());
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SF1 WHERE DocId = 165")).toInt(), 0);

    // A second bill may not take the same challan.
    press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(m_w->lngTrnId == 0);
    QVERIFY(tabTo(child<QLineEdit>("TxtDocPrefix")));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("SB2/"));
    press(Qt::Key_Tab);
    prompts.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::Yes);
    press(Qt::Key_Tab);
    QVERIFY(tabTo(child<QLineEdit>("TxtDcNo")));
    prompts.expect(QStringLiteral("For this DC, Sales invoice is already prepared."));
    type(QStringLiteral("DC/1"));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("TxtDcNo"));
    QCOMPARE(fg->TextMatrix(1, Col::ColPrdId), QString());
}

// 3 at 10.00 and 4 at 12.50 (80.00) load as 7 at 11.43: the line's amount is
// the challan's 80.00, and the posted net, the bill shown again and its
// print are one figure.
void TestFrmSales165::challanBillOneNet() {
    QVERIFY(saveChallan(QStringLiteral("DC/"), 1, {{"3", "10"}, {"4", "12.50"}}) > 0);
    testsupport::Prompts prompts;
    startBillFromChallan(prompts, QStringLiteral("DC/1"));
    if (QTest::currentTestFailed()) return;
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(1, Col::ColQty), QStringLiteral("7"));
    QCOMPARE(fg->TextMatrix(1, Col::ColRate), QStringLiteral("11.429"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("80.00"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAssVal), QStringLiteral("80.00"));
    // Excise 12.80 made whole 13.00; sales tax 13 % of 93.00, surcharge, TOT.
    const QString net = child<QLabel>("LblNet")->text();
    QCOMPARE(net, QStringLiteral("107.23"));
    typeParties(false);
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    postedAndShownAgree(spId, net);
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("80.00"));

    reports::PurRegSelection sel;
    sel.newId = 1;
    sel.oldId = 2;
    sel.docId = 165;
    sel.spId = spId;
    const QList<reports::PurBill> printed = reports::readPurBills(Globals::cnYear, sel);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().net.toString(2), net);
    QCOMPARE(printed.first().lines.first().figures.amount.toString(2), QStringLiteral("80.00"));
}

void TestFrmSales165::challanNumberNamingTwoIsChosen_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("the user chooses one") << true;
    QTest::newRow("the user cancels") << false;
}

// "Q/1" number 1 and "Q/" number 11 both read "Q/11": the user is shown both
// and the one chosen is loaded.
void TestFrmSales165::challanNumberNamingTwoIsChosen() {
    QFETCH(bool, choose);
    const qint32 q1 = saveChallan(QStringLiteral("Q/1"), 1);
    const qint32 q11 = saveChallan(QStringLiteral("Q/"), 11);
    QVERIFY(q1 > 0 && q11 > 0);

    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    QVERIFY(tabTo(child<QLineEdit>("TxtDcNo")));
    type(QStringLiteral("q/11"));
    QStringList shown;
    whenModal([&shown, choose](QWidget* w) {
        auto* list = w->findChild<docservices::ReportList*>(QStringLiteral("lvwDoc"));
        for (int r = 0; list && r < list->rowCount(); ++r)
            shown << list->text(r, 0) + QLatin1Char('|') + list->text(r, 1);
        if (!choose) {
            w->findChild<QPushButton*>(QStringLiteral("cmdDoc_1"))->click();
            return;
        }
        list->setCurrentRow(0);
        w->findChild<QPushButton*>(QStringLiteral("cmdDoc_0"))->click();
    });
    press(Qt::Key_Tab);
    QTRY_COMPARE(shown, (QStringList{QStringLiteral("Q/|11"), QStringLiteral("Q/1|1")}));
    auto* fg = child<ui::FlexGrid>("Fg");
    if (!choose) {
        // The box keeps the focus for another number.
        QTRY_COMPARE(m_w->focusWidget(), child<QWidget>("TxtDcNo"));
        QVERIFY(ui::tag(child<QLineEdit>("TxtDcNo")).isEmpty());
        QCOMPARE(fg->TextMatrix(1, Col::ColPrdId), QString());
        return;
    }
    QCOMPARE(ui::tag(child<QLineEdit>("TxtDcNo")).toInt(), q11);
    QCOMPARE(fg->TextMatrix(1, Col::ColName), QStringLiteral("As per DC details"));
    QCOMPARE(fg->TextMatrix(1, Col::ColQty), QStringLiteral("500"));
}

void TestFrmSales165::billFromChallanLinkThenDeleted() {
    const qint32 dcId = saveChallan();
    QVERIFY(dcId > 0);
    const qint32 offer =
        one(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND AgQDefId = 6"), {dcId}).toInt();
    auto pending = [offer](qint32 prdId) {
        return LnkMdl::PendingForOffer(1, 2, offer).value(prdId).pending();
    };
    testsupport::Prompts prompts;
    testsupport::companySwitches().useMinimalPasswordWork(true);
    Globals::cnSysDb2.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"),
                              {company::Passwords::hash(QStringLiteral("secret")), Globals::intNewId});
    VLChkRgt::setEdtDelPassPrompt([] { return QStringLiteral("secret"); });

    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    typeParties(true);
    linkChallanLines();
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, Col::ColQty), QStringLiteral("300"));
    QCOMPARE(fg->TextMatrix(2, Col::ColRate), QStringLiteral("80.00"));
    QCOMPARE(child<QLineEdit>("TxtDcNo")->text(), QStringLiteral("DC/1"));
    QVERIFY(child<QCheckBox>("ChkUpStk")->isChecked());
    QVERIFY(!child<QCheckBox>("ChkUpStk")->isEnabled());
    QVERIFY(!child<QLineEdit>("TxtParty")->isEnabled());
    // The challan number the link filled in is passed over, not loaded.
    QVERIFY(testsupport::waitForKeysTo(child<QWidget>("TxtCnge")));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("TxtCnge"));
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("TxtDcNo"));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("DTPDCDate"));

    // No more than the challan still offers.
    fg->setFocus();
    QVERIFY(testsupport::waitForKeysTo(fg));
    press(Qt::Key_Home);
    press(Qt::Key_Up);
    while (fg->Col() < Col::ColQty)
        press(Qt::Key_Right);
    QCOMPARE(fg->Row(), 1);
    prompts.expect(QStringLiteral("Quantity can not more than balance quantity."));
    type(QStringLiteral("301"));
    press(Qt::Key_Return);
    QVERIFY(fg->isEditing());
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Backspace);
    type(QStringLiteral("100"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("6000.00"));

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(pending(1), Currency(200));
    QCOMPARE(pending(2), Currency(0));
    QCOMPARE(one(QStringLiteral("SELECT DCGRN FROM SP WHERE SPId = ?"), {spId}).toInt(), 0);
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Sales Invoice   (Linked)"));

    // A linked bill is not edited; it is deleted with its postings.
    prompts.expect(QStringLiteral("This document has  adjusted against some other document."));
    press(Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());
    prompts.expect(QStringLiteral("Are you sure to delete the bill?"), ui::mb::Yes);
    press(Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    QTRY_COMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ?"), {spId}).toInt(), 0);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {spId}).toInt(), 0);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM File1 WHERE DocId = '165'")).toInt(), 0);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM MdlsDefM WHERE MdlFrTrnId = ?"), {spId}).toInt(), 0);
    QCOMPARE(pending(1), Currency(300));
    QCOMPARE(pending(2), Currency(200));
}

void TestFrmSales165::quickCreationFillsTheBox_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("noun");
    QTest::addColumn<QString>("group"); // chosen in the account form; empty: as it opens
    QTest::newRow("party") << QStringLiteral("CboParty") << QStringLiteral("TxtParty")
                           << QStringLiteral("party") << QString();
    QTest::newRow("consignee") << QStringLiteral("CboCnge") << QStringLiteral("TxtCnge")
                               << QStringLiteral("consignee") << QStringLiteral("SUNDRY DEBTORS");
    QTest::newRow("customer") << QStringLiteral("CboCustName") << QStringLiteral("TxtCustCode")
                              << QStringLiteral("customer") << QStringLiteral("SUNDRY DEBTORS");
}

// A name created from the bill's own box comes back into that box once the
// account form saves it.
void TestFrmSales165::quickCreationFillsTheBox() {
    QFETCH(QString, names);
    QFETCH(QString, codes);
    QFETCH(QString, noun);
    QFETCH(QString, group);
    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    auto* list = m_w->findChild<QComboBox*>(names);
    auto* code = m_w->findChild<QLineEdit*>(codes);
    QVERIFY(list && code);
    QVERIFY(tabTo(code));
    const qint32 id = testsupport::createFromList(list, prompts, noun, QStringLiteral("new buyer ltd"),
                                                  QStringLiteral("NEW BUYER LTD"), group);
    QVERIFY(id > 0);
    QCOMPARE(list->currentText(), QStringLiteral("NEW BUYER LTD"));
    QCOMPARE(code->property(ui::TagProperty).toString(), QString::number(id));
}

// The account takes the party groups; the consignee and the customer the
// groups of assets, liabilities, suppliers, customers, employees and cash.
// Each list offers exactly what its look-ups accept.
void TestFrmSales165::accountGroupsPerBox_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("noun");
    QTest::addColumn<QString>("accepted"); // a code the box takes, with its name
    QTest::addColumn<QString>("acceptedName");
    QTest::addColumn<QString>("refused"); // a code of an account the box does not take, with its name
    QTest::addColumn<QString>("refusedName");
    QTest::newRow("party") << QStringLiteral("CboParty") << QStringLiteral("TxtParty")
                           << QStringLiteral("party") << QStringLiteral("zs1") << QStringLiteral("ZZ STAFF")
                           << QStringLiteral("gbh01") << QStringLiteral("GODAVARI BEARING HOUSE");
    // The cash account: a cash sale's party.
    QTest::newRow("party, cash") << QStringLiteral("CboParty") << QStringLiteral("TxtParty")
                                 << QStringLiteral("party") << QStringLiteral("cash")
                                 << QStringLiteral("CASH") << QStringLiteral("sgf01")
                                 << QStringLiteral("SHREE GANESH FASTENERS");
    QTest::newRow("consignee") << QStringLiteral("CboCnge") << QStringLiteral("TxtCnge")
                               << QStringLiteral("consignee") << QStringLiteral("ZS1")
                               << QStringLiteral("ZZ STAFF") << QStringLiteral("DST01")
                               << QStringLiteral("DECCAN STEEL TRADERS");
    QTest::newRow("customer") << QStringLiteral("CboCustName") << QStringLiteral("TxtCustCode")
                              << QStringLiteral("customer") << QStringLiteral("sgf01")
                              << QStringLiteral("SHREE GANESH FASTENERS") << QStringLiteral("dst01")
                              << QStringLiteral("DECCAN STEEL TRADERS");
}

void TestFrmSales165::accountGroupsPerBox() {
    QFETCH(QString, names);
    QFETCH(QString, codes);
    QFETCH(QString, noun);
    QFETCH(QString, accepted);
    QFETCH(QString, acceptedName);
    QFETCH(QString, refused);
    QFETCH(QString, refusedName);
    // An employee of a group typed "EMPLY", which every box takes.
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, NewId, ActGrpName, ActGrpType) "
                       "VALUES (40, 1, 'STAFF', 'EMPLY')"));
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId, ActUsrCode1) "
                       "VALUES (60, 1, 'ZZ STAFF', 40, 'ZS1')"));
    testsupport::Prompts prompts;
    QVERIFY(open());
    auto* list = m_w->findChild<QComboBox*>(names);
    auto* code = m_w->findChild<QLineEdit*>(codes);
    QVERIFY(list && code);
    QVERIFY(list->findText(acceptedName) >= 0);
    QCOMPARE(list->findText(refusedName), -1);

    startBill(prompts, QStringLiteral("SB/"));
    QVERIFY(tabTo(code));
    prompts.expect(QStringLiteral("There is no %1 with this code.").arg(noun));
    type(refused);
    press(Qt::Key_Tab);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(code));
    code->clear();
    type(accepted);
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    const QString actId =
        Globals::cnMaster.scalar(QStringLiteral("SELECT ActId FROM ActMst WHERE ActName = ?"), {acceptedName})
            .toString();
    QCOMPARE(list->currentText(), acceptedName);
    QCOMPARE(code->property(ui::TagProperty).toString(), actId);

    // The name chosen in the list is taken as well.
    QVERIFY(tabTo(code));
    code->selectAll();
    press(Qt::Key_Backspace);
    press(Qt::Key_Tab);
    QVERIFY(code->property(ui::TagProperty).toString().isEmpty());
    QCOMPARE(QApplication::focusWidget(), list->view());
    type(acceptedName.toLower());
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(list->currentText(), acceptedName);
    QCOMPARE(code->text().toUpper(), accepted.trimmed().toUpper());
    QCOMPARE(code->property(ui::TagProperty).toString(), actId);
}

// Every caption reads whole and clear of the boxes beside it.
void TestFrmSales165::labelsReadable() {
    QVERIFY(open());
    QCOMPARE(testsupport::crampedLabels(m_w).join(QStringLiteral("; ")), QString());
    // The time boxes carry their captions on their left.
    for (const auto& [caption, box] :
         {std::pair{"Time of Invoice", "DTPIssTime"}, std::pair{"Time of removal", "DTPRemTime"}}) {
        const QLabel* label = nullptr;
        for (const QLabel* l : m_w->findChildren<QLabel*>())
            if (l->text() == QLatin1String(caption)) label = l;
        QVERIFY2(label && label->isVisible(), caption);
        const QRect b = child<QWidget>(box)->geometry(), l = label->geometry();
        QVERIFY2(l.right() < b.left() && b.left() - l.right() < 30, caption);
        QVERIFY2(l.center().y() > b.top() && l.center().y() < b.bottom(), caption);
    }
}

// The bill maximized, or made as large by hand, in the main window on an
// ordinary screen: the grid takes the room, and the footer, the boxes and the
// buttons under it move down with it, none drawn over the lines nor past the
// window's edge.
void TestFrmSales165::maximizedBillKeepsItsFooterOffTheGrid_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("maximized at 1024x768") << QSize(1024, 768) << true;
    QTest::newRow("maximized at 1366x768") << QSize(1366, 768) << true;
    QTest::newRow("made large at 1366x768") << QSize(1366, 768) << false;
}

void TestFrmSales165::maximizedBillKeepsItsFooterOffTheGrid() {
    QFETCH(QSize, screen);
    QFETCH(bool, maximized);
    sales::registerWindows();
    MDIPur frame;
    frame.resize(screen);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    m_w = qobject_cast<frmSales165*>(frame.openWindow(QStringLiteral("frmSales165")));
    QVERIFY(m_w);
    settle();
    auto* fg = child<ui::FlexGrid>("Fg");
    const QSize opening = fg->size();
    auto* sub = qobject_cast<QMdiSubWindow*>(m_w->parentWidget());
    QVERIFY(sub);
    if (maximized)
        sub->showMaximized();
    else
        sub->setGeometry(QRect(QPoint(0, 0), frame.mdiArea()->viewport()->size()));
    settle();
    QVERIFY(fg->width() > opening.width());
    QVERIFY(fg->height() > opening.height());
    QCOMPARE(testsupport::controlsOverGrid(fg).join(QStringLiteral("; ")), QString());
    QCOMPARE(testsupport::controlsOutside(m_w).join(QStringLiteral("; ")), QString());
    QCOMPARE(testsupport::crampedLabels(m_w).join(QStringLiteral("; ")), QString());
}

// Typing in the packing and unit cells narrows their lists to the names that
// hold the text, in any letter case; Enter takes the highlighted name, and a
// text no name holds is refused with a message, the cell left as it was.
void TestFrmSales165::packAndUnitTyped_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // empty: refused
    QTest::newRow("packing, part of a name") << int(Col::ColPack) << "box"
                                             << "CARTON BOX";
    QTest::newRow("packing, no such name") << int(Col::ColPack) << "zz" << QString();
    QTest::newRow("unit, part of a name") << int(Col::ColUnit) << "GS"
                                          << "Kgs";
    QTest::newRow("unit, no such name") << int(Col::ColUnit) << "zz" << QString();
}

void TestFrmSales165::packAndUnitTyped() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    typeParties(true);
    auto* fg = child<ui::FlexGrid>("Fg");
    QVERIFY(tabTo(fg));
    type(QStringLiteral("RM-EN8-32"));
    press(Qt::Key_Return);
    while (fg->Col() < col)
        press(Qt::Key_Right);
    QCOMPARE(fg->Col(), col);
    const int idCol = col == Col::ColPack ? Col::ColPackId : Col::ColUnitId;
    const QString before = fg->TextMatrix(1, col), beforeId = fg->TextMatrix(1, idCol);
    type(typed);
    QVERIFY(fg->isEditing());
    QVERIFY(QApplication::activePopupWidget());
    if (taken.isEmpty()) prompts.expect(QStringLiteral("not found"));
    press(Qt::Key_Return);
    if (taken.isEmpty()) {
        QVERIFY(prompts.allConsumed());
        QVERIFY(fg->isEditing());
        QCOMPARE(fg->TextMatrix(1, col), before);
        QCOMPARE(fg->TextMatrix(1, idCol), beforeId);
        return;
    }
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, col), taken);
    auto* list = child<QComboBox>(col == Col::ColPack ? "CboPack" : "CboUnit");
    QCOMPARE(fg->TextMatrix(1, idCol), list->itemData(list->findText(taken)).toString());
}

// A name added to the excisable goods on the user's word is the one chosen.
void TestFrmSales165::newExciseGoodsSelected() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    auto* goods = child<QComboBox>("CboExGood");
    const qint32 next =
        Globals::cnMaster.scalar(QStringLiteral("SELECT ifnull(max(ExGoodId), 0) + 1 FROM ExGood")).toInt();
    goods->setEditText(QStringLiteral("Brass Rods"));
    prompts.expect(QStringLiteral("Do you want add new one?"), ui::mb::Yes);
    QVERIFY(ui::Validation::of(m_w)->validate(goods));
    QCOMPARE(goods->currentData().toInt(), next);
    QCOMPARE(goods->currentText(), QStringLiteral("Brass Rods"));
}

// A click on an arrow shows the next or the previous bill, not one further.
void TestFrmSales165::arrowStepsOneBill() {
    for (int no = 1; no <= 3; ++no)
        QVERIFY(saveBill(no) > 0);
    testsupport::Prompts prompts;
    QVERIFY(open());
    auto* number = child<QLineEdit>("TxtDocNo");
    QVERIFY(tabTo(child<QLineEdit>("TxtDocPrefix")));
    type(QStringLiteral("SB/"));
    press(Qt::Key_Tab);
    number->setText(QStringLiteral("1"));
    press(Qt::Key_Tab);
    QCOMPARE(number->text(), QStringLiteral("1"));
    QTest::mouseClick(child<QPushButton>("cmdUp"), Qt::LeftButton);
    settle();
    QCOMPARE(number->text(), QStringLiteral("2"));
    QTest::mouseClick(child<QPushButton>("cmdDown"), Qt::LeftButton);
    settle();
    QCOMPARE(number->text(), QStringLiteral("1"));
}

void TestFrmSales165::startLinkedBill(testsupport::Prompts& prompts, const QString& consignee) {
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    QVERIFY(tabTo(child<QLineEdit>("TxtParty")));
    type(QStringLiteral("DST01"));
    press(Qt::Key_Tab);
    QVERIFY(tabTo(child<QLineEdit>("TxtCnge")));
    type(consignee);
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    linkChallanLines();
}

void TestFrmSales165::startBillFromChallan(testsupport::Prompts& prompts, const QString& challanNo) {
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    QVERIFY(tabTo(child<QLineEdit>("TxtDcNo")));
    type(challanNo);
    press(Qt::Key_Tab);
}

void TestFrmSales165::linkChallanLines() {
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
        for (int r = 0; r < chooser->lvwDoc()->rowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                if (chooser->lvwDoc()->text(r, c).contains(QStringLiteral("Challan")))
                    chooser->lvwDoc()->setCurrentRow(r);
        chooser->cmdDoc(0)->click();
    });
    press(Qt::Key_K, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(m_w->windowTitle(), QStringLiteral("Sales Invoice  (Linked)"), 30000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    settle();
}

void TestFrmSales165::heldCustomerShown_data() {
    QTest::addColumn<bool>("fromLink");
    QTest::newRow("bill shown") << false;
    QTest::newRow("bill linked from a challan") << true;
}

// A customer in a party group, which typing in the customer box refuses, is
// still shown where a stored bill or a linked source names it, and the bill
// stores the customer it shows.
void TestFrmSales165::heldCustomerShown() {
    QFETCH(bool, fromLink);
    Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 4 WHERE ActId = 33"));
    testsupport::Prompts prompts;
    auto shows = [this] {
        QCOMPARE(child<QLineEdit>("TxtCustCode")->text(), QStringLiteral("SGF01"));
        QCOMPARE(child<QComboBox>("CboCustName")->currentText(), QStringLiteral("SHREE GANESH FASTENERS"));
        QCOMPARE(ui::tag(child<QLineEdit>("TxtCustCode")), QStringLiteral("33"));
    };
    if (!fromLink) {
        const qint32 spId = saveBill(1);
        Globals::cnYear.execute(QStringLiteral("UPDATE SP SET CustId = 33 WHERE SPId = ?"), {spId});
        QVERIFY(open());
        QVERIFY(m_w->ShowDocument(spId));
        shows();
        return;
    }
    const qint32 dcId = saveChallan();
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET CustId = 33 WHERE SPId = ?"), {dcId});
    startLinkedBill(prompts);
    if (QTest::currentTestFailed()) return;
    shows();
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT CustId FROM SP WHERE SPId = ?"), {m_w->lngTrnId}).toInt(), 33);
    shows();
}

// The challan's customer, in a party group the customer list does not offer,
// stays the bill's customer when Enter goes on through the header and each
// list drops as it takes the focus: the dropped customer list holds no name
// of its own to take in its place.
void TestFrmSales165::heldCustomerKeptByEnterOnDroppedLists() {
    Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 4 WHERE ActId = 33"));
    const qint32 dcId = saveChallan();
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET CustId = 33 WHERE SPId = ?"), {dcId});
    testsupport::Prompts prompts;
    startLinkedBill(prompts, QStringLiteral("MAE01"));
    if (QTest::currentTestFailed()) return;
    auto* code = child<QLineEdit>("TxtCustCode");
    auto* name = child<QComboBox>("CboCustName");
    QCOMPARE(ui::tag(code), QStringLiteral("33"));
    QCOMPARE(name->currentIndex(), -1);

    QVERIFY(testsupport::waitForKeysTo(child<QWidget>("TxtCnge")));
    QVERIFY2(testsupport::enterToGrid(), qPrintable(testsupport::focusName()));
    QCOMPARE(ui::tag(code), QStringLiteral("33"));
    QCOMPARE(name->currentText(), QStringLiteral("SHREE GANESH FASTENERS"));
    QCOMPARE(ui::tag(child<QLineEdit>("TxtCnge")), QStringLiteral("41"));

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(one(QStringLiteral("SELECT CustId FROM SP WHERE SPId = ?"), {spId}).toInt(), 33);
    QCOMPARE(one(QStringLiteral("SELECT CNTId FROM SP WHERE SPId = ?"), {spId}).toInt(), 41);
    QVERIFY(m_w->ShowDocument(spId));
    QCOMPARE(code->text(), QStringLiteral("SGF01"));
    QCOMPARE(name->currentText(), QStringLiteral("SHREE GANESH FASTENERS"));
}

void TestFrmSales165::heldCustomerLeftThroughTheHeader_data() {
    QTest::addColumn<QString>("typed"); // the customer code as left; "-" leaves the one the link put there
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("custId"); // the customer the bill then holds
    QTest::newRow("left as the link put it") << QStringLiteral("-") << QString() << 33;
    QTest::newRow("typed again in another case") << QStringLiteral(" sgf01") << QString() << 33;
    QTest::newRow("emptied") << QString() << QString() << 0;
    QTest::newRow("another customer") << QStringLiteral("GBH01") << QString() << 32;
    QTest::newRow("a code of no customer")
        << QStringLiteral("NOSUCH") << QStringLiteral("There is no customer with this code.") << 33;
}

// A challan's customer in a party group, which typing refuses, comes with the
// link: Enter through the header keeps it; an emptied code lets it go, and
// the save asks for one; a typed code is looked up. The bill saved and shown
// again holds the one customer the window held.
void TestFrmSales165::heldCustomerLeftThroughTheHeader() {
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(int, custId);
    Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 4 WHERE ActId = 33"));
    const qint32 dcId = saveChallan();
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET CustId = 33 WHERE SPId = ?"), {dcId});
    testsupport::Prompts prompts;
    startLinkedBill(prompts);
    if (QTest::currentTestFailed()) return;
    auto* code = child<QLineEdit>("TxtCustCode");
    auto* name = child<QComboBox>("CboCustName");
    QCOMPARE(code->text(), QStringLiteral("SGF01"));
    QCOMPARE(ui::tag(code), QStringLiteral("33"));

    // Enter from the consignee through the customer to the order number.
    QVERIFY(testsupport::waitForKeysTo(child<QWidget>("TxtCnge")));
    // A list drops down when it takes the focus; Esc folds it up again.
    auto focused = [] {
        if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
        return QApplication::focusWidget();
    };
    auto enter = [&focused] {
        focused();
        press(Qt::Key_Return);
    };
    enter();
    QCOMPARE(focused(), child<QWidget>("CboCnge"));
    enter();
    QCOMPARE(focused(), static_cast<QWidget*>(code));
    if (typed != QLatin1String("-")) {
        code->selectAll();
        press(Qt::Key_Backspace);
        type(typed);
    }
    if (!refusal.isEmpty()) prompts.expect(refusal);
    enter();
    QVERIFY(prompts.allConsumed());
    if (!refusal.isEmpty()) {
        // Refused: the focus stays and the customer held stays.
        QCOMPARE(focused(), static_cast<QWidget*>(code));
        QCOMPARE(ui::tag(code), QStringLiteral("33"));
        return;
    }
    QCOMPARE(focused(), static_cast<QWidget*>(name));
    enter();
    focused();
    QCOMPARE(testsupport::focusName(), QStringLiteral("TxtOrderNo"));
    QCOMPARE(ui::tag(code), custId > 0 ? QString::number(custId) : QString());
    const QString shownName = name->currentText();
    QCOMPARE(shownName.isEmpty(), custId == 0);

    if (custId == 0) prompts.expect(QStringLiteral("Please select the Customer."));
    press(Qt::Key_S, Qt::AltModifier);
    if (custId == 0) {
        QTRY_VERIFY(prompts.allConsumed());
        QCOMPARE(m_w->lngTrnId, 0);
        QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 165")).toInt(), 0);
        return;
    }
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(one(QStringLiteral("SELECT CustId FROM SP WHERE SPId = ?"), {spId}).toInt(), custId);
    QVERIFY(m_w->ShowDocument(spId));
    QCOMPARE(ui::tag(code), QString::number(custId));
    QCOMPARE(name->currentText(), shownName);
    QCOMPARE(code->text(), custId == 33 ? QStringLiteral("SGF01") : QStringLiteral("GBH01"));
}

void TestFrmSales165::challanRateGivesItsAmount_data() {
    QTest::addColumn<QStringList>("challan"); // "quantity rate" a line
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("amount");
    QTest::newRow("10,049.00 over 9999")
        << QStringList{QStringLiteral("4999 1.00"), QStringLiteral("5000 1.01")} << QStringLiteral("9999")
        << QStringLiteral("1.005") << QStringLiteral("10049.00");
    QTest::newRow("80.00 over 7") << QStringList{QStringLiteral("3 10"), QStringLiteral("4 12.50")}
                                  << QStringLiteral("7") << QStringLiteral("11.429")
                                  << QStringLiteral("80.00");
    // 218.894995004995...: to two places 218.89, read back to four places
    // and then two 218.90; 218.894995 is the first that gives 219113.89 back.
    QTest::newRow("half a paisa") << QStringList{QStringLiteral("1000 218.89"), QStringLiteral("1 223.89")}
                                  << QStringLiteral("1001") << QStringLiteral("218.894995")
                                  << QStringLiteral("219113.89");
    QTest::newRow("whole rupees") << QStringList{QStringLiteral("300 60"), QStringLiteral("200 80")}
                                  << QStringLiteral("500") << QStringLiteral("68.00")
                                  << QStringLiteral("34000.00");
    QTest::newRow("four-place quantity")
        << QStringList{QStringLiteral("7777.7777 1")} << QStringLiteral("7777.7777") << QStringLiteral("1.00")
        << QStringLiteral("7777.78");
}

// A challan loaded as the bill's one line shows the rate the bill stores,
// the one that gives the challan's value back: quantity x rate is the amount
// in the window, once the bill is shown again, and on each print of it.
void TestFrmSales165::challanRateGivesItsAmount() {
    QFETCH(QStringList, challan);
    QFETCH(QString, qty);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QList<QByteArray> figures;
    for (const QString& l : challan)
        figures << l.section(u' ', 0, 0).toLatin1() << l.section(u' ', 1, 1).toLatin1();
    QList<std::pair<const char*, const char*>> lines;
    for (qsizetype i = 0; i < figures.size(); i += 2)
        lines.append(std::pair{figures[i].constData(), figures[i + 1].constData()});
    QVERIFY(saveChallan(QStringLiteral("DC/"), 1, lines) > 0);
    reportstest::copyDefinitions(*m_folder);
    testsupport::Prompts prompts;
    startBillFromChallan(prompts, QStringLiteral("DC/1"));
    if (QTest::currentTestFailed()) return;
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(1, Col::ColQty), qty);
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), amount);
    const QString shown = fg->TextMatrix(1, Col::ColRate);
    QCOMPARE(shown, rate);
    auto gives = [&](const QString& r) {
        return ::LineFigures::AmountAtStoredRate(*Currency::fromString(qty), r.toDouble()).toString(2) ==
               amount;
    };
    QVERIFY2(gives(shown), qPrintable(shown));

    // Passing through the rate cell keeps it.
    fg->setFocus();
    QVERIFY(testsupport::waitForKeysTo(fg));
    press(Qt::Key_Home);
    press(Qt::Key_Up);
    while (fg->Col() < Col::ColRate)
        press(Qt::Key_Right);
    press(Qt::Key_Return);
    if (fg->isEditing()) press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, Col::ColRate), shown);
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), amount);

    typeParties(false);
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(one(QStringLiteral("SELECT Rate FROM SPDet WHERE SPId = ?"), {spId}).toDouble(),
             shown.toDouble());
    QVERIFY(m_w->ShowDocument(spId));
    QCOMPARE(fg->TextMatrix(1, Col::ColRate), shown);
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), amount);

    const QString grouped = reports::moneyText(*Currency::fromString(amount));
    const QString bill = printed(spId, "optBill");
    QVERIFY2(
        !reportstest::lineWithWhole(bill, {sales::kStoredChallanLineName, qty, shown, grouped}).isEmpty(),
        qPrintable(bill));
}

// A challan whose value no stored rate gives back over its quantity
// (4 x 10^14 + 0.01 over 3: a double holds no third place of 1.3 x 10^14)
// is refused at the load, never billed at a rate that gives another amount.
void TestFrmSales165::challanBeyondItsRateIsRefused() {
    QVERIFY(saveChallan(QStringLiteral("DC/"), 1,
                        {{"2", "133333333333333.34"}, {"1", "133333333333333.33"}}) > 0);
    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    QVERIFY(tabTo(child<QLineEdit>("TxtDcNo")));
    type(QStringLiteral("DC/1"));
    prompts.expect(QStringLiteral("The number is too large."));
    press(Qt::Key_Tab);
    QVERIFY(prompts.allConsumed());
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(1, Col::ColPrdId), QString());
    QCOMPARE(ui::tag(child<QLineEdit>("TxtDcNo")), QString());
}

// Two challan lines each within the quantity limit whose sum is not: the
// bill's one line would hold a quantity no cell takes.
void TestFrmSales165::challanQuantitiesAddedUpKeepTheLimit_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusal"); // empty: the challan loads
    QTest::newRow("beyond by four places")
        << "300000000000.0001"
        << "300000000000.0003"
        << "\"600000000000.0004\" is not accepted: the number must not be greater than 549755813888.";
    QTest::newRow("at the limit") << "300000000000"
                                  << "249755813888"
                                  << "";
}

void TestFrmSales165::challanQuantitiesAddedUpKeepTheLimit() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, refusal);
    const QByteArray q1 = first.toLatin1(), q2 = second.toLatin1();
    QVERIFY(saveChallan(QStringLiteral("DC/"), 1, {{q1.constData(), "1"}, {q2.constData(), "1"}}) > 0);
    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    QVERIFY(tabTo(child<QLineEdit>("TxtDcNo")));
    type(QStringLiteral("DC/1"));
    if (!refusal.isEmpty()) prompts.expect(refusal);
    const int before = prompts.count();
    press(Qt::Key_Tab);
    QVERIFY2(prompts.allConsumed(), qPrintable(prompts.lastText()));
    QCOMPARE(prompts.count() - before, refusal.isEmpty() ? 0 : 1);
    auto* fg = child<ui::FlexGrid>("Fg");
    if (refusal.isEmpty()) {
        QCOMPARE(fg->TextMatrix(1, Col::ColQty), QStringLiteral("549755813888"));
        return;
    }
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Invalid Number"));
    QCOMPARE(fg->TextMatrix(1, Col::ColPrdId), QString());
    QCOMPARE(fg->TextMatrix(1, Col::ColQty), QString());
    QCOMPARE(ui::tag(child<QLineEdit>("TxtDcNo")), QString());
}

// The challan's line shows 1.005, the rate that gives its 10,049.00: any
// other rate typed over it, 1.01 too, is a changed rate and needs a remark;
// the same rate typed in another form keeps the line as it came.
void TestFrmSales165::challanRateRetypedNeedsARemark_data() {
    QTest::addColumn<QString>("typed"); // empty: the rate is left as it came
    QTest::addColumn<bool>("remark");
    QTest::newRow("untouched") << "" << false;
    QTest::newRow("1.01 typed") << "1.01" << true;
    QTest::newRow("2 typed") << "2" << true;
    QTest::newRow("1.0051 typed") << "1.0051" << true;
    QTest::newRow("1.0050 typed") << "1.0050" << false;
    QTest::newRow("01.005 typed") << "01.005" << false;
    QTest::newRow("1.005 typed") << "1.005" << false;
}

void TestFrmSales165::challanRateRetypedNeedsARemark() {
    QFETCH(QString, typed);
    QFETCH(bool, remark);
    QVERIFY(saveChallan(QStringLiteral("DC/"), 1, {{"4999", "1.00"}, {"5000", "1.01"}}) > 0);
    testsupport::Prompts prompts;
    startBillFromChallan(prompts, QStringLiteral("DC/1"));
    if (QTest::currentTestFailed()) return;
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(1, Col::ColRate), QStringLiteral("1.005"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("10049.00"));
    typeParties(false);
    if (!typed.isEmpty()) {
        QVERIFY(tabTo(fg));
        while (fg->Col() < Col::ColRate)
            press(Qt::Key_Right);
        while (fg->Col() > Col::ColRate)
            press(Qt::Key_Left);
        type(typed);
        press(Qt::Key_Return);
    }
    const QString net = child<QLabel>("LblNet")->text();
    if (!remark) {
        QCOMPARE(fg->TextMatrix(1, Col::ColRate), QStringLiteral("1.005"));
        QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("10049.00"));
    }
    if (remark) prompts.expect(QStringLiteral("Please enter the remark."));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(prompts.allConsumed(), qPrintable(prompts.lastText()));
    if (remark) {
        QCOMPARE(m_w->lngTrnId, 0);
        QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 165")).toInt(), 0);
        return;
    }
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    for (const ui::Prompt& p : prompts.shown())
        QVERIFY2(p.text != QLatin1String("Please enter the remark."), "asked for a remark");
    // The line as it came, saved and shown again so.
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(Currency::fromDouble(
                 one(QStringLiteral("SELECT Qty * Rate FROM SPDet WHERE SPId = ?"), {spId}).toDouble())
                 .toString(2),
             QStringLiteral("10049.00"));
    QVERIFY(m_w->ShowDocument(spId));
    QCOMPARE(fg->TextMatrix(1, Col::ColRate), QStringLiteral("1.005"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("10049.00"));
    QCOMPARE(child<QLabel>("LblNet")->text(), net);
}

void TestFrmSales165::typeBill(testsupport::Prompts& prompts, const QString& qty, const QString& rate) {
    startBill(prompts, QStringLiteral("SB/"));
    typeParties(true);
    QVERIFY(tabTo(child<ui::FlexGrid>("Fg")));
    typeLine(QStringLiteral("RM-EN8-32"), qty, rate);
}

QString TestFrmSales165::figures() {
    QStringList f;
    auto* fg = child<ui::FlexGrid>("Fg");
    for (int r = 1; r < fg->Rows(); ++r)
        for (int c = 0; c < fg->Cols(); ++c)
            f << fg->TextMatrix(r, c);
    for (const char* b : {"txtDutyRate", "TxtDiscRate", "TxtDiscVal", "TxtSTaxRate", "TxtSTaxVal",
                          "txtSurRate", "txtSurVal", "txtPackRate", "txtPackVal", "txtTOTRate", "txtTOTVal",
                          "TxtAORate", "TxtAOVal", "TxtETRate", "TxtETVal"})
        f << child<QLineEdit>(b)->text();
    for (const char* l : {"LblGross", "lblSubTot1", "lblExcVal", "lblSubTot2", "LblNet"})
        f << child<QLabel>(l)->text();
    const sales::SalesFooter& m = m_w->footer();
    for (const Currency& c : {m.gross, m.packVal, m.packRate, m.excise, m.subTot2, m.staxVal, m.surVal,
                              m.totVal, m.totRate, m.net})
        f << c.toString();
    return f.join(u'|');
}

void TestFrmSales165::postedAndShownAgree(qint32 spId, const QString& net) {
    const qint32 file1 =
        one(QStringLiteral(
                "SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND EngnId = 1 AND MdlFrTrnId = ?"),
            {spId})
            .toInt();
    QCOMPARE(Currency::fromDouble(
                 one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1}).toDouble())
                 .toString(2),
             net);
    QVERIFY(m_w->ShowDocument(spId));
    QCOMPARE(child<QLabel>("LblNet")->text(), net);
}

QString TestFrmSales165::printed(qint32 spId, const char* option) {
    RptWIPSales w(DocHandOver{165, spId, QStringLiteral("Rupees Ten")});
    w.show();
    w.findChild<QRadioButton*>(QString::fromLatin1(option))->click();
    const QString out =
        QDir(m_folder->path()).filePath(QStringLiteral("%1-%2.pdf").arg(spId).arg(QLatin1String(option)));
    w.optFile->setChecked(true);
    w.txtFileName->setText(out);
    w.cmdOk->click();
    if (!QFile::exists(out)) return QStringLiteral("<no PDF: %1>").arg(w.Cr.lastError());
    return reportstest::pdfText(out, true);
}

// Qty 7 at 60 and an assessable value of 100 typed: the rate is 14.29 and the
// value 100.03, so the voucher, the bill shown again and its print agree.
void TestFrmSales165::typedValueFollowsTheRateItGives() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    typeBill(prompts, QStringLiteral("7"), QStringLiteral("60"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Col(), int(Col::ColAssVal));
    ui::statusNote(fg, QString());
    type(QStringLiteral("100"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, Col::ColRate), QStringLiteral("14.29"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAssVal), QStringLiteral("100.03"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("100.03"));
    QCOMPARE(ui::lastStatusNote(),
             QStringLiteral("An amount of 100.00 over quantity 7 gives Rate 14.29: the amount is 100.03."));
    // Excise 12.50 made whole 12.00; sales tax 13 % of 112.03, surcharge, TOT.
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("129.17"));

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(one(QStringLiteral("SELECT Rate FROM SPDet WHERE SPId = ?"), {spId}).toDouble(), 14.29);
    postedAndShownAgree(spId, QStringLiteral("129.17"));
    QCOMPARE(fg->TextMatrix(1, Col::ColAssVal), QStringLiteral("100.03"));
}

// Quantity 261 and an assessable value of 1.25: a rate of 0.00, refused with
// the reason; the line and the footer stay as they were.
void TestFrmSales165::typedValueTooSmallIsRefusedWithAMessage() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    typeBill(prompts, QStringLiteral("261"), QStringLiteral("60"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Col(), int(Col::ColAssVal));
    const QString before = figures();
    prompts.expect(QStringLiteral("The amount is too small for this quantity: the rate would be 0.00."));
    type(QStringLiteral("1.25"));
    press(Qt::Key_Return);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Validation Message"));
    QVERIFY(fg->isEditing());
    QCOMPARE(figures(), before);
    QCOMPARE(fg->TextMatrix(1, Col::ColAssVal), QStringLiteral("15660.00"));
}

// The checks and the save read the bill the window holds: cells and labels
// written over behind its back change nothing that is saved.
void TestFrmSales165::saveTakesTheBillNotTheGridText() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    typeBill(prompts, QStringLiteral("7"), QStringLiteral("60"));
    auto* fg = child<ui::FlexGrid>("Fg");
    const QString net = child<QLabel>("LblNet")->text();
    for (const auto& [col, text] :
         {std::pair{int(Col::ColQty), "1"}, std::pair{int(Col::ColRate), "999.00"},
          std::pair{int(Col::ColAssVal), "999.00"}, std::pair{int(Col::ColExRate), "99.00"},
          std::pair{int(Col::ColAmount), "999.00"}})
        fg->setTextMatrix(1, col, QString::fromLatin1(text));
    child<QLabel>("LblGross")->setText(QStringLiteral("0.00"));
    child<QLabel>("LblNet")->setText(QStringLiteral("0.00"));

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    db::Recordset d = Globals::cnYear.query(
        QStringLiteral("SELECT Qty, Rate, ExRate FROM SPDet WHERE SPId = ? ORDER BY SrNo"), {spId});
    QVERIFY(!d.eof());
    QCOMPARE(d.value(0).toDouble(), 7.0);
    QCOMPARE(d.value(1).toDouble(), 60.0);
    QCOMPARE(d.value(2).toDouble(), 12.5);
    postedAndShownAgree(spId, net);
    QCOMPARE(fg->TextMatrix(1, Col::ColAmount), QStringLiteral("420.00"));
}

// Save takes a box's figure through the box's own check, whether the click
// on Save left the box or the box was left earlier for another window.
void TestFrmSales165::boxCheckedBeforeSave_data() {
    QTest::addColumn<bool>("pending");
    QTest::newRow("left by the mouse for Save") << false;
    QTest::newRow("check pending when Save is pressed") << true;
}

void TestFrmSales165::boxCheckedBeforeSave() {
    QFETCH(bool, pending);
    testsupport::Prompts prompts;
    QVERIFY(open());
    typeBill(prompts, QStringLiteral("100"), QStringLiteral("60"));
    auto* tot = child<QLineEdit>("txtTOTVal");
    QVERIFY(tabTo(tot));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("24.6172"));
    QLineEdit other;
    if (pending) {
        // Another window comes forward: the box's check waits for Save.
        other.show();
        QApplication::setActiveWindow(&other);
        other.activateWindow();
        other.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(ui::Validation::of(m_w)->pending(), tot);
        QCOMPARE(tot->text(), QStringLiteral("24.6172"));
    }
    QTest::mouseClick(child<QPushButton>("CmdSave"), Qt::LeftButton);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(tot->text(), QStringLiteral("24.62"));
    QCOMPARE(one(QStringLiteral("SELECT TOTVal FROM SP WHERE SPId = ?"), {m_w->lngTrnId}).toDouble(), 24.62);
}

// A footer value or the duty rate left with more decimals is shown with two,
// and the footer, the stored bill and its voucher take that figure.
void TestFrmSales165::footerBoxLeftWithFourDecimals() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    typeBill(prompts, QStringLiteral("100"), QStringLiteral("60"));
    // Gross 6,000.00, excise 750.00, subtotal II 6,750.00.
    auto* tot = child<QLineEdit>("txtTOTVal");
    QVERIFY(tabTo(tot));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("24.6172"));
    press(Qt::Key_Tab);
    QCOMPARE(tot->text(), QStringLiteral("24.62"));
    QCOMPARE(m_w->footer().totVal, Currency::fromDouble(24.62));
    // 24.62 x 100 / 6750.00 = 0.3647.
    QCOMPARE(child<QLineEdit>("txtTOTRate")->text(), QStringLiteral("0.36"));
    const sales::SalesFooter& f = m_w->footer();
    QCOMPARE(f.net, f.subTot2 + f.staxVal + f.cstVal + f.surVal + Currency::fromDouble(24.62));
    const QString net = child<QLabel>("LblNet")->text();

    // The packing value likewise: 150.005 is 150.01 throughout.
    auto* pack = child<QLineEdit>("txtPackVal");
    QVERIFY(tabTo(pack));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("150.005"));
    press(Qt::Key_Tab);
    QCOMPARE(pack->text(), QStringLiteral("150.01"));
    QCOMPARE(m_w->footer().packVal, Currency::fromDouble(150.01));
    QCOMPARE(child<QLabel>("lblSubTot1")->text(), QStringLiteral("6150.01"));
    QVERIFY(child<QLabel>("LblNet")->text() != net);

    // The duty rate too: 16.125 % is 16.13 % on the lines and on the gross,
    // 967.80 made whole 968.00 (at 16.125 % it would be 967.00).
    auto* duty = child<QLineEdit>("txtDutyRate");
    duty->setFocus();
    settle();
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("16.125"));
    press(Qt::Key_Tab);
    QCOMPARE(duty->text(), QStringLiteral("16.13"));
    QCOMPARE(child<ui::FlexGrid>("Fg")->TextMatrix(1, Col::ColExRate), QStringLiteral("16.13"));
    QCOMPARE(child<QLabel>("lblExcVal")->text(), QStringLiteral("968.00"));
    // The goods list next drops open as it takes the focus.
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    // The packing took the TOT from its rate again; stored, it is the TOT shown.
    QCOMPARE(child<QLineEdit>("txtTOTVal")->text(), m_w->footer().totVal.toString(2));
    QCOMPARE(one(QStringLiteral("SELECT TOTVal FROM SP WHERE SPId = ?"), {spId}).toDouble(),
             m_w->footer().totVal.toDouble());
    QCOMPARE(one(QStringLiteral("SELECT PackChrgVal FROM SP WHERE SPId = ?"), {spId}).toDouble(), 150.01);
    QCOMPARE(one(QStringLiteral("SELECT ExcRate FROM SP WHERE SPId = ?"), {spId}).toDouble(), 16.13);
    QCOMPARE(one(QStringLiteral("SELECT ExcVal FROM SP WHERE SPId = ?"), {spId}).toDouble(), 968.0);
    postedAndShownAgree(spId, child<QLabel>("LblNet")->text());
}

// A figure that would take the bill beyond the money range is refused with the
// order windows' message, and every figure stays as it was before the refused key.
void TestFrmSales165::figuresBeyondTheMoneyRangeAreRefused_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("accepted"); // typed first, taken
    QTest::addColumn<QString>("refused");  // typed then: the figure goes beyond the range
    // On a gross of 6,000.00: a packing value of 9 x 10^14 with its taxes.
    QTest::newRow("packing value") << "txtPackVal"
                                   << "90000000000000"
                                   << "0";
    // TOT of 6.75 x 10^15 on a subtotal II of 6,750.00.
    QTest::newRow("TOT rate") << "txtTOTRate"
                              << "10000000000000"
                              << "0";
    // Excise of 1.2 x 10^15 on 20,000,000,000,000 %.
    QTest::newRow("duty rate") << "txtDutyRate"
                               << "2000000000000"
                               << "0";
    QTest::newRow("quantity") << "Fg"
                              << ""
                              << "922337203685477";
}

void TestFrmSales165::figuresBeyondTheMoneyRangeAreRefused() {
    QFETCH(QString, control);
    QFETCH(QString, accepted);
    QFETCH(QString, refused);
    testsupport::Prompts prompts;
    QVERIFY(open());
    typeBill(prompts, QStringLiteral("100"), QStringLiteral("60"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QLineEdit* box = control == QLatin1String("Fg") ? nullptr : child<QLineEdit>(qPrintable(control));
    if (!box) {
        fg->moveTo(1, Col::ColQty);
        settle();
    } else {
        if (box == child<QLineEdit>("txtDutyRate")) {
            box->setFocus();
            settle();
        } else {
            QVERIFY(tabTo(box));
        }
        press(Qt::Key_A, Qt::ControlModifier);
        type(accepted);
    }
    QVERIFY(prompts.unexpected().isEmpty());
    prompts.clear();
    const QString before = figures();
    const QString text = box ? box->text() : QString();

    // A quantity goes to a REAL column: its cell refuses it before the line could overflow.
    prompts.expect(box ? QStringLiteral("The number is too large.")
                       : QStringLiteral("must not be greater than 549755813888"));
    type(refused);
    if (!box) press(Qt::Key_Return);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(prompts.count(), 1);
    if (!box) {
        // The line is as it was, and takes a figure that fits.
        QCOMPARE(fg->TextMatrix(1, Col::ColQty), QStringLiteral("100"));
        QCOMPARE(figures(), before);
        if (!fg->isEditing()) {
            fg->moveTo(1, Col::ColQty);
            settle();
        }
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("100"));
        press(Qt::Key_Return);
        QVERIFY(!fg->isEditing());
    } else {
        QCOMPARE(box->text(), text);
    }
    QCOMPARE(figures(), before);
    press(Qt::Key_Tab);
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(child<QLabel>("LblNet")->text(), m_w->footer().net.toString(2));
}

// Tab takes the clerk from the consignee to the customer, the next account,
// and only then to the order number.
void TestFrmSales165::tabGoesThroughTheAccounts() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    startBill(prompts, QStringLiteral("SB/"));
    QVERIFY(tabTo(child<QLineEdit>("TxtCnge")));
    type(QStringLiteral("GBH01"));
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("CboCnge"));
    press(Qt::Key_Tab);
    QCOMPARE(testsupport::focusName(), QStringLiteral("TxtCustCode"));
    type(QStringLiteral("SGF01"));
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("CboCustName"));
    press(Qt::Key_Tab);
    QCOMPARE(testsupport::focusName(), QStringLiteral("TxtOrderNo"));
    QVERIFY(prompts.allConsumed());
}

QTEST_MAIN(TestFrmSales165)
#include "tst_frmsales165.moc"
