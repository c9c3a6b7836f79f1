// The excise purchase invoice entered from the keyboard only, as a user
// does: opened from the main window's "Purchase Bill" item, every box typed
// or chosen with keys, lines taken from a pending order through the link
// chooser and the picker, saved with Alt+S, and the stored rows read back.

#include "Figures.h"
#include "GridRoom.h"
#include "Keys.h"
#include "Modal.h"
#include "Prompts.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/LnkMdl.h"
#include "docservices/ReportList.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/Register.h"
#include "invoices/frmPur170EX.h"
#include "platform/ui/FigureFit.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Tag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace invoices::excise;
using testsupport::C;
using testsupport::enter;
using testsupport::keyTarget;
using testsupport::one;
using testsupport::press;
using testsupport::settle;
using testsupport::type;

namespace {

// The control with the focus; while a list or calendar dropped from a
// control is open, that control.
QString focusName() {
    if (const QWidget* popup = QApplication::activePopupWidget(); popup && popup->parentWidget())
        return popup->parentWidget()->objectName();
    return testsupport::focusName();
}

bool listOpen() {
    return QApplication::activePopupWidget() != nullptr;
}

} // namespace

class TestFrmPur170EXKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typedInvoiceWithTdsSavedByAltS();
    void invoiceFromPendingOrderByKeys();
    void typedLineCarriesTheDutyOfItsRate_data();
    void typedLineCarriesTheDutyOfItsRate();
    void figuresReadWholeAtOpeningAndGrown();

private:
    template <typename T> T* child(const char* name) {
        T* c = m_w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    // The main window with the invoice window opened from its menu.
    bool openFromMenu();
    // A new invoice begun with Alt+N; the focus goes to the party code.
    void beginNew();
    // Enter pressed until the focus is on `name`, at most `limit` times; a
    // list that drops open on the way is closed with Escape.
    bool enterTo(const char* name, int limit = 12);
    // Shift+Tab until the focus is on `name`; a list that drops open on the
    // way is closed with Escape.
    bool backTo(const char* name, int limit = 12);
    // In the list dropped open: Down until `text` is current, then Enter.
    bool pick(const QString& text);

    std::unique_ptr<testsupport::SampleSession> m_session;
    std::unique_ptr<MDIPur> m_main;
    QPointer<frmPur170EX> m_w;
};

void TestFrmPur170EXKeys::init() {
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
    VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
}

void TestFrmPur170EXKeys::cleanup() {
    m_main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VLChkRgt::setEdtDelPassPrompt({});
    WindowRegistry::clear();
    m_session.reset();
}

bool TestFrmPur170EXKeys::openFromMenu() {
    WindowRegistry::clear();
    invoices::registerWindows();
    m_main = std::make_unique<MDIPur>();
    m_main->show();
    QApplication::setActiveWindow(m_main.get());
    if (!QTest::qWaitForWindowActive(m_main.get())) return false;
    QAction* item = m_main->menuAction(QStringLiteral("mnuPur1"));
    if (!item || !item->isEnabled()) return false;
    item->trigger();
    settle();
    m_w = qobject_cast<frmPur170EX*>(m_main->findWindow(QStringLiteral("frmPur170EX")));
    if (!m_w) return false;
    return true;
}

void TestFrmPur170EXKeys::beginNew() {
    // Opened, the window has no invoice: the number boxes, New, Search,
    // Cancel and Close are on.
    for (const char* name : {"CmdNew", "CmdSearch", "CmdClose", "TxtDocPrefix"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    {
        testsupport::Prompts yes;
        yes.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::Yes);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_w.data(), Qt::Key_N,
                        Qt::AltModifier);
        QTRY_VERIFY(m_w->bAddNew()); // the access key clicks New after its animation
        QVERIFY(yes.allConsumed());
    }
    settle();
    // Yes puts the focus on the due days; the party comes next as the user goes there.
    QCOMPARE(focusName(), QStringLiteral("TxtDueDays"));
    child<QWidget>("TxtParty")->setFocus();
    settle();
}

bool TestFrmPur170EXKeys::enterTo(const char* name, int limit) {
    for (int i = 0; i < limit && focusName() != QLatin1String(name); ++i) {
        if (listOpen())
            press(Qt::Key_Escape); // passing a list leaves its choice as it was
        else
            enter();
    }
    if (focusName() == QLatin1String(name)) return true;
    qWarning("focus on %s, not %s", qPrintable(focusName()), name);
    return false;
}

bool TestFrmPur170EXKeys::backTo(const char* name, int limit) {
    for (int i = 0; i < limit && focusName() != QLatin1String(name); ++i) {
        if (listOpen())
            press(Qt::Key_Escape);
        else
            press(Qt::Key_Tab, Qt::ShiftModifier);
    }
    if (listOpen()) press(Qt::Key_Escape);
    if (focusName() == QLatin1String(name)) return true;
    qWarning("focus on %s, not %s", qPrintable(focusName()), name);
    return false;
}

bool TestFrmPur170EXKeys::pick(const QString& text) {
    auto* view = qobject_cast<QAbstractItemView*>(keyTarget());
    if (!view) {
        qWarning("no list open: focus on %s", qPrintable(focusName()));
        return false;
    }
    for (int i = 0; i < 40 && view->currentIndex().data().toString() != text; ++i)
        press(Qt::Key_Down);
    for (int i = 0; i < 40 && view->currentIndex().data().toString() != text; ++i)
        press(Qt::Key_Up);
    if (view->currentIndex().data().toString() != text) return false;
    enter();
    return true;
}

void TestFrmPur170EXKeys::typedInvoiceWithTdsSavedByAltS() {
    testsupport::Prompts prompts;
    QVERIFY(openFromMenu());
    // Print and Save & Print are not shown in this window.
    for (const char* name : {"CmdPrint", "CmdsavePrint"})
        QVERIFY2(child<QWidget>(name)->isHidden(), name);
    beginNew();
    const QString number = child<QLineEdit>("TxtDocNo")->text();
    QVERIFY(!number.isEmpty());

    // Back to the receipt date: a whole date typed there takes; one before the
    // year becomes its first day, with a word.
    QVERIFY(backTo("DTPDate"));
    prompts.expect(QStringLiteral("Date is ealier than the selected financial year."));
    type(QStringLiteral("15032026"));
    enter();
    QCOMPARE(child<QDateEdit>("DTPDate")->date(), QDate(2026, 4, 1));
    QVERIFY(backTo("DTPDate"));
    type(QStringLiteral("06/05/2026"));
    enter();
    QCOMPARE(child<QDateEdit>("DTPDate")->date(), QDate(2026, 5, 6));
    QCOMPARE(focusName(), QStringLiteral("TxtDueDays"));

    // The due days: the due date follows them.
    QVERIFY(backTo("TxtDueDays"));
    type(QStringLiteral("30"));
    enter();
    QCOMPARE(child<QDateEdit>("DTPDueDate")->date(), QDate(2026, 6, 5));
    enter();
    QCOMPARE(focusName(), QStringLiteral("cmbBillType"));
    QVERIFY(pick(QStringLiteral("Service")));
    QCOMPARE(focusName(), QStringLiteral("TxtParty"));
    type(QStringLiteral("gbh01"));
    enter();
    if (listOpen()) press(Qt::Key_Escape);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    enter();
    QCOMPARE(focusName(), QStringLiteral("TxtGRNNo"));
    QVERIFY(enterTo("cmbPurAct"));
    QVERIFY(listOpen());
    press(Qt::Key_Down);
    enter();
    QVERIFY(child<QComboBox>("cmbPurAct")->currentIndex() >= 0);
    QCOMPARE(focusName(), QStringLiteral("txtLRNo"));
    type(QStringLiteral("DC-77"));
    enter();
    type(QStringLiteral("02052026")); // DC date, reached forwards: the day is the current part
    enter();
    QCOMPARE(child<QDateEdit>("DTPLRDate")->date(), QDate(2026, 5, 2));
    QVERIFY(enterTo("TxtBillNo"));
    type(QStringLiteral("GBH/77"));
    enter();
    type(QStringLiteral("03052026"));
    enter();
    QCOMPARE(child<QDateEdit>("DTPBillDate")->date(), QDate(2026, 5, 3));
    QCOMPARE(focusName(), QStringLiteral("txtDutyRate"));
    // Reached backwards a date box takes a whole date too.
    QVERIFY(backTo("DTPBillDate"));
    type(QStringLiteral("04052026"));
    enter();
    QCOMPARE(child<QDateEdit>("DTPBillDate")->date(), QDate(2026, 5, 4));
    QCOMPARE(focusName(), QStringLiteral("txtDutyRate"));
    type(QStringLiteral("12.5"));
    enter();
    QVERIFY(enterTo("cmbChptNo"));
    type(QStringLiteral("8482"));
    enter();
    if (listOpen()) press(Qt::Key_Escape);
    QVERIFY(enterTo("Fg"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(fg->Col(), int(ColCode));

    // Line 1 by name, then quantity, rate, discount, packing, cesses, tax type and tax.
    press(Qt::Key_Right);
    const QString name = QStringLiteral("BALL BEARING 6205 ZZ");
    type(name);
    // The typed text stays and the list shows the names containing it.
    QVERIFY(listOpen());
    QCOMPARE(child<QComboBox>("CboPrd")->currentText(), name);
    enter();
    QCOMPARE(fg->TextMatrix(1, ColCode), QStringLiteral("BR-6205"));
    QCOMPARE(fg->TextMatrix(1, ColName), name);
    // Enter walks right along the line; a figure is typed where it is due.
    auto cell = [fg](int col) {
        for (int i = 0; i < 30 && fg->Col() != col; ++i)
            enter();
        return fg->Col() == col;
    };
    const std::pair<int, const char*> first[] = {
        {ColQty, "12"},      {ColRate, "80"},     {ColDiscRate, "10"}, {ColPackRate, "2"},
        {ColDuty, "110.16"}, {ColECessRate, "2"}, {ColHECessRate, "1"}};
    for (const auto& [col, text] : first) {
        QVERIFY2(cell(col), qPrintable(QString::number(col)));
        type(QString::fromLatin1(text));
        enter();
        QVERIFY2(!fg->isEditing(), text);
    }
    QVERIFY(cell(ColTaxType));
    type(QStringLiteral("V"));
    QVERIFY(listOpen());
    QVERIFY(pick(QStringLiteral("VAT")));
    QVERIFY(cell(ColTaxRate));
    type(QStringLiteral("5"));
    enter();
    QVERIFY(cell(ColRemark));
    type(QStringLiteral("mill cert"));
    enter();
    // The party keeps a typed duty (MType 3): 960 less 10 % is 864, packing 2 %
    // 17.28, value 881.28; duty 110.16, cesses 2.20 and 1.10; VAT 5 % of 994.74.
    const ExciseLine l1 = m_w->invoice().lines.value(0);
    QCOMPARE(l1.assValue, C("881.28"));
    QCOMPARE(l1.duty, C("110.16"));
    QCOMPARE(l1.ecessVal, C("2.2"));
    QCOMPARE(l1.hecessVal, C("1.1"));
    QCOMPARE(l1.taxTypeCode, 2);
    QCOMPARE(l1.taxVal, C("49.74"));
    QCOMPARE(l1.amount, C("1044.48"));
    QCOMPARE(l1.remark, QStringLiteral("mill cert"));
    // Enter in the remark goes back to the code of the same line; Down reaches the next.
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(fg->Col(), int(ColCode));
    press(Qt::Key_Down);
    QCOMPARE(fg->Row(), 2);
    QCOMPARE(fg->Col(), int(ColCode));

    // Line 2 by code: 10 x 50, duty 62.50, tax 12.5 % of 562.50.
    type(QStringLiteral("RM-EN8-32"));
    enter();
    QCOMPARE(fg->TextMatrix(2, ColName), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    for (const auto& [col, text] : {std::pair{int(ColQty), "10"},
                                    {int(ColRate), "50"},
                                    {int(ColDuty), "62.5"},
                                    {int(ColTaxRate), "12.5"}}) {
        QVERIFY2(cell(col), text);
        type(QString::fromLatin1(text));
        enter();
    }
    QCOMPARE(m_w->invoice().lines.value(1).amount, C("632.81"));
    press(Qt::Key_Down);
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    // Enter on the name of the empty entry line leaves the grid.
    enter();
    QCOMPARE(focusName(), QStringLiteral("TxtDestination"));

    // The footer: despatch, narration, TDS rates, other charges and insurance.
    type(QStringLiteral("Nashik"));
    enter();
    type(QStringLiteral("VRL"));
    enter();
    type(QStringLiteral("MH15 AB 1234"));
    enter();
    QCOMPARE(focusName(), QStringLiteral("ChkUpStk"));
    enter();
    type(QStringLiteral("Typed by keys"));
    // Enter in the narration moves on and adds no line break.
    enter();
    QCOMPARE(focusName(), QStringLiteral("txtTDSRate"));
    QCOMPARE(child<QPlainTextEdit>("txtRmk")->toPlainText(), QStringLiteral("Typed by keys"));
    for (const auto& [box, text] : {std::pair{"txtTDSRate", "2"},
                                    {"txtTDSSurRate", "10"},
                                    {"txtECessRate", "2"},
                                    {"txtHECessRate", "1"},
                                    {"txtAddOthVal", "20"},
                                    {"txtLessOthVal", "10"},
                                    {"txtTransIns", "5.25"}}) {
        QVERIFY(enterTo(box));
        type(QString::fromLatin1(text));
        enter();
    }
    // 1,044.48 and 632.81; 20 added, 10 taken off, 5.25 insurance: 1,692.54 to the rupee.
    QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("1677.29"));
    QCOMPARE(child<QLineEdit>("TxtRound")->text(), QStringLiteral("0.46"));
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("1693.00"));
    // The deductions followed the net as the charges changed it: 2 % of 1,693.00,
    // 10 % of that, and the cesses on both.
    QCOMPARE(child<QLineEdit>("txtTDSVal")->text(), QStringLiteral("33.86"));
    QCOMPARE(child<QLineEdit>("txtTDSSurVal")->text(), QStringLiteral("3.39"));
    QCOMPARE(child<QLineEdit>("txtEcessVal")->text(), QStringLiteral("0.75"));
    QCOMPARE(child<QLineEdit>("txtHECessVal")->text(), QStringLiteral("0.37"));

    // Saved with its access key from where the typing ended.
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    const qint32 spId = m_w->lngTrnId;
    QVERIFY(spId > 0);
    db::Recordset sp = Globals::cnYear.query(QStringLiteral("SELECT * FROM SP WHERE SPId = ?"), {spId});
    QVERIFY(!sp.eof());
    QCOMPARE(sp[QStringLiteral("DocNo")].toString(), number);
    QCOMPARE(sp[QStringLiteral("Act1Id")].toInt(), 32);
    QCOMPARE(sp[QStringLiteral("Act2Id")].toInt(), child<QComboBox>("cmbPurAct")->currentData().toInt());
    QCOMPARE(sp[QStringLiteral("DueDays")].toString(), QStringLiteral("30"));
    QCOMPARE(sp[QStringLiteral("DCNo")].toString(), QStringLiteral("DC-77"));
    QCOMPARE(sp[QStringLiteral("DCDate")].toString(), QStringLiteral("2026-05-02"));
    QCOMPARE(sp[QStringLiteral("BillNo")].toString(), QStringLiteral("GBH/77"));
    QCOMPARE(sp[QStringLiteral("BillDate")].toString(), QStringLiteral("2026-05-04"));
    QCOMPARE(sp[QStringLiteral("TermsDelevary")].toString(), QStringLiteral("8482"));
    QCOMPARE(sp[QStringLiteral("Destination")].toString(), QStringLiteral("Nashik"));
    QCOMPARE(sp[QStringLiteral("VehNo")].toString(), QStringLiteral("MH15 AB 1234"));
    QCOMPARE(sp[QStringLiteral("DocRmk")].toString(), QStringLiteral("Typed by keys"));
    QCOMPARE(sp[QStringLiteral("Ext1")].toString().left(1), QStringLiteral("2")); // Service
    QCOMPARE(sp[QStringLiteral("ExcRate")].toDouble(), 12.5);
    QCOMPARE(sp[QStringLiteral("SurVal")].toDouble(), 20.0);
    QCOMPARE(sp[QStringLiteral("LessOthVal")].toDouble(), 10.0);
    QCOMPARE(sp[QStringLiteral("TransIns")].toDouble(), 5.25);
    QCOMPARE(sp[QStringLiteral("RoundUp")].toDouble(), 0.46);
    QCOMPARE(
        one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty || ':' || Rate || ':' || EDVal || ':' || "
                           "EcessVal || ':' || HECessVal || ':' || STax1Val || ':' || PrdExt3, ' ') FROM "
                           "(SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo)"),
            {spId})
            .toString(),
        QStringLiteral("9:12.0:80.0:110.16:2.2:1.1:49.74:mill cert 1:10.0:50.0:62.5:0.0:0.0:70.31:"));
    QCOMPARE(one(QStringLiteral(
                     "SELECT F1Val || ' ' || F4Val || ' ' || F2Val || ' ' || F3Val FROM SP1 WHERE SPId = ?"),
                 {spId})
                 .toString(),
             QStringLiteral("33.86 3.39 0.75 0.37"));
    bills::InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    const bills::PostingIds ids = bills::ReadPostingIds(Globals::cnYear, ctx, spId);
    QCOMPARE(one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {ids.file1Id}).toDouble(),
             1693.0);
    QCOMPARE(one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {ids.tdsFile1Id}).toDouble(),
             38.37);
    QCOMPARE(one(QStringLiteral("SELECT sum(Qty) FROM SF2 WHERE SF1Id = ?"), {ids.sf1Id}).toDouble(), 22.0);
    // Shown again as saved.
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("1693.00"));
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());
}

// Load from Link with keys only: Alt+K, the order step chosen in the link
// chooser, the order's lines ticked in the picker, Alt+D; then a quantity
// lowered, Alt+S, and the order's pending quantities read back.
void TestFrmPur170EXKeys::invoiceFromPendingOrderByKeys() {
    testsupport::Prompts prompts;
    const LnkMdl::OfferKey order1{
        2, 1, 2, QStringLiteral("2"), 2, QStringLiteral("PO/"), 1, QDate(2026, 4, 10), 31};
    QCOMPARE(LnkMdl::PendQty(order1, 1), C("500"));
    QVERIFY(openFromMenu());
    beginNew();
    child<QComboBox>("cmbBillType")->setCurrentIndex(0); // Input
    type(QStringLiteral("dst01"));
    enter();
    if (listOpen()) press(Qt::Key_Escape);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("DECCAN STEEL TRADERS"));
    QVERIFY(enterTo("cmbPurAct"));
    QVERIFY(listOpen());
    press(Qt::Key_Down);
    enter();
    QCOMPARE(focusName(), QStringLiteral("txtLRNo"));

    bool chooserSeen = false, pickerSeen = false;
    testsupport::whenModalUp([&](QWidget* w) {
        auto* chooser = qobject_cast<frmSearchLink*>(w);
        QVERIFY(chooser);
        chooserSeen = true;
        testsupport::whenModalUp(
            [&](QWidget* w2) {
                auto* picker = qobject_cast<frmPrdOrdSel*>(w2);
                QVERIFY(picker);
                pickerSeen = true;
                // The party's orders: Enter lists the lines of the one chosen.
                QCOMPARE(focusName(), QStringLiteral("LvwLnkNew1"));
                QCOMPARE(picker->LvwLnkNew1()->text(0, 2), QStringLiteral("PO/1"));
                enter();
                QCOMPARE(picker->LvwLnkNew2()->rowCount(), 2);
                QCOMPARE(focusName(), QStringLiteral("LvwLnkNew2"));
                press(Qt::Key_Space);
                press(Qt::Key_Down);
                press(Qt::Key_Space);
                QVERIFY(picker->lineTicked(0));
                QVERIFY(picker->lineTicked(1));
                press(Qt::Key_D, Qt::AltModifier);
            },
            chooser);
        // The steps by name: the challan step first, the order step next.
        QCOMPARE(focusName(), QStringLiteral("lvwDoc"));
        press(Qt::Key_Down);
        QVERIFY(chooser->lvwDoc()
                    ->text(chooser->lvwDoc()->currentRow(), 0)
                    .contains(QStringLiteral("Purchase Order")));
        enter();
    });
    press(Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(pickerSeen);
    QVERIFY(chooserSeen);
    QApplication::setActiveWindow(m_main.get());
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    settle();
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Invoice  (Linked)"));
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("500"));
    QCOMPARE(focusName(), QStringLiteral("TxtBillNo"));
    type(QStringLiteral("DST/9"));
    QVERIFY(enterTo("Fg", 20));
    for (int i = 0; i < 30 && fg->Col() != ColQty; ++i)
        enter();
    QCOMPARE(fg->Row(), 1);
    type(QStringLiteral("100"));
    enter();
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("100"));

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(
        one(QStringLiteral("SELECT trim(SttsId) || ' ' || BillNo || ' ' || Act1Id FROM SP WHERE SPId = ?"),
            {spId})
            .toString(),
        QStringLiteral("2 DST/9 31"));
    QCOMPARE(one(QStringLiteral(
                     "SELECT group_concat(PrdId || ':' || Qty, ' ') FROM (SELECT * FROM SPDet WHERE SPId = ? "
                     "ORDER BY SrNo)"),
                 {spId})
                 .toString(),
             QStringLiteral("1:100.0 2:500.0"));
    QCOMPARE(LnkMdl::PendQty(order1, 1), C("400"));
    QCOMPARE(LnkMdl::PendQty(order1, 2), C("0"));
}

// A line typed by code, then its quantity and rate: the duty rate the header
// and the line show is the one the duty is worked at, on screen, in the
// footer and in the store, for a party that keeps a typed duty (MType 3) as
// for any other; a product without an excise rate carries none.
void TestFrmPur170EXKeys::typedLineCarriesTheDutyOfItsRate_data() {
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("dutyRateKnown");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("duty");
    QTest::newRow("MType 3, with a duty rate") << "DST01"
                                               << "RM-EN8-32" << true << "12.50"
                                               << "856.25";
    QTest::newRow("MType 3, without a duty rate") << "DST01"
                                                  << "RM-EN8-32" << false << "0.00"
                                                  << "0.00";
    QTest::newRow("MType 1, with a duty rate") << "SGF01"
                                               << "RM-EN8-32" << true << "12.50"
                                               << "856.25";
    QTest::newRow("MType 1, without a duty rate") << "SGF01"
                                                  << "RM-EN8-32" << false << "0.00"
                                                  << "0.00";
}

void TestFrmPur170EXKeys::typedLineCarriesTheDutyOfItsRate() {
    QFETCH(QString, party);
    QFETCH(QString, code);
    QFETCH(bool, dutyRateKnown);
    QFETCH(QString, rate);
    QFETCH(QString, duty);
    if (!dutyRateKnown)
        Globals::cnMaster.execute(
            QStringLiteral("DELETE FROM PrdTax WHERE TaxId = 1 AND PrdId = (SELECT PrdId FROM PrdMst "
                           "WHERE PrdCode = ?)"),
            {code});
    testsupport::Prompts prompts;
    QVERIFY(openFromMenu());
    beginNew();
    QVERIFY(backTo("DTPDueDate"));
    enter();
    QCOMPARE(focusName(), QStringLiteral("cmbBillType"));
    QVERIFY(pick(QStringLiteral("Input")));
    QCOMPARE(focusName(), QStringLiteral("TxtParty"));
    type(party);
    enter();
    if (listOpen()) press(Qt::Key_Escape);
    QVERIFY(enterTo("cmbPurAct"));
    QVERIFY(listOpen());
    press(Qt::Key_Down);
    enter();
    QVERIFY(enterTo("TxtBillNo"));
    type(party + QStringLiteral("/5"));
    QVERIFY(enterTo("Fg", 30));
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Row(), 1);
    type(code);
    enter();
    auto cell = [fg](int col) {
        for (int i = 0; i < 30 && fg->Col() != col; ++i)
            enter();
        return fg->Col() == col;
    };
    for (const auto& [col, text] : {std::pair{int(ColQty), "100"}, {int(ColRate), "68.50"}}) {
        QVERIFY2(cell(col), text);
        type(QString::fromLatin1(text));
        enter();
    }
    QCOMPARE(fg->TextMatrix(1, ColAssValue), QStringLiteral("6850.00"));
    QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), rate);
    QCOMPARE(fg->TextMatrix(1, ColExRate), rate);
    QCOMPARE(fg->TextMatrix(1, ColDuty), duty);
    QCOMPARE(child<QLabel>("lblExcVal")->text(), duty);

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(one(QStringLiteral("SELECT printf('%.2f %.2f %.2f', s.ExcRate, d.EDRate, d.EDVal) FROM SP s "
                                "JOIN SPDet d ON d.SPId = s.SPId WHERE s.SPId = ?"),
                 {spId})
                 .toString(),
             QStringLiteral("%1 %1 %2").arg(rate, duty));
    // Shown again as stored.
    QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), rate);
    QCOMPARE(fg->TextMatrix(1, ColDuty), duty);
    QCOMPARE(child<QLabel>("lblExcVal")->text(), duty);
}

namespace {

// Figures of the window that are not drawn whole: grid cells, figure labels
// and right-aligned boxes.
QStringList cutFigures(QWidget* w) {
    w->grab(); // labels take their fitting face as they paint
    QStringList cut;
    for (ui::FlexGrid* g : w->findChildren<ui::FlexGrid*>()) {
        const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
        for (int r = 1; r < g->Rows(); ++r)
            for (int c = 1; c < g->Cols(); ++c) {
                const QString t = g->TextMatrix(r, c);
                bool number = false;
                t.toDouble(&number);
                if (!number || g->ColWidth(c) == 0) continue;
                const QRect cell = g->visualRect(g->model()->index(r - 1, c - 1));
                if (g->fontMetrics().horizontalAdvance(t) > cell.width() - 2 * margin - 1)
                    cut << g->TextMatrix(0, c) + QLatin1Char('=') + t;
            }
    }
    for (QLabel* l : w->findChildren<QLabel*>()) {
        auto* fl = qobject_cast<ui::FigureLabel*>(l);
        if (!fl || l->isHidden() || l->text().isEmpty()) continue;
        QFont f = l->font();
        f.setPointSizeF(ui::fittingPointSize(f, l->text(), fl->textRoom().width()));
        if (QFontMetrics(f).horizontalAdvance(l->text()) > fl->textRoom().width())
            cut << l->objectName() + QLatin1Char('=') + l->text();
    }
    return cut;
}

} // namespace

// A line of big figures reads whole in the grid and the totals, at the
// window's opening size and maximised.
void TestFrmPur170EXKeys::figuresReadWholeAtOpeningAndGrown() {
    testsupport::Prompts prompts;
    prompts.answerAll(ui::mb::OK);
    QVERIFY(openFromMenu());
    beginNew();
    type(QStringLiteral("gbh01"));
    enter();
    if (listOpen()) press(Qt::Key_Escape);
    QVERIFY(enterTo("Fg", 30));
    auto* fg = child<ui::FlexGrid>("Fg");
    type(QStringLiteral("BR-6205"));
    enter();
    auto cell = [fg](int col) {
        for (int i = 0; i < 30 && fg->Col() != col; ++i)
            enter();
        return fg->Col() == col;
    };
    for (const auto& [col, text] : {std::pair{int(ColQty), "120"},
                                    {int(ColRate), "80"},
                                    {int(ColDiscRate), "20"},
                                    {int(ColDuty), "99999999.99"}}) {
        QVERIFY2(cell(col), text);
        type(QString::fromLatin1(text));
        enter();
    }
    QCOMPARE(fg->TextMatrix(1, ColDiscVal), QStringLiteral("1920.00"));
    QStringList cut = cutFigures(m_w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));

    auto* frame = qobject_cast<QMdiSubWindow*>(m_w->parentWidget());
    QVERIFY(frame);
    const int discWidth = fg->ColWidth(ColDiscVal);
    frame->showMaximized();
    settle();
    cut = cutFigures(m_w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
    QVERIFY(fg->ColWidth(ColDiscVal) >= discWidth);
    // The totals and boxes under the grid moved down as it grew.
    QCOMPARE(testsupport::controlsOverGrid(fg).join(QStringLiteral("; ")), QString());
    QCOMPARE(testsupport::controlsOutside(m_w).join(QStringLiteral("; ")), QString());
    const QString file = QDir::temp().filePath(QStringLiteral("frmPur170EX-big.png"));
    QVERIFY(m_w->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

QTEST_MAIN(TestFrmPur170EXKeys)
#include "tst_frmpur170ex_keys.moc"
