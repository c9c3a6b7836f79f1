// The excise purchase invoice's entry rules driven from the keyboard: the
// keys the grid refuses and why, a line begun by its product, the header
// "Duty Rate", the footer boxes, the deductions, and the window's lists and
// lifecycle, on the sample company.

#include "CompanySwitches.h"
#include "Figures.h"
#include "Keys.h"
#include "Links.h"
#include "Prompts.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "company/Passwords.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/Register.h"
#include "invoices/frmPur170EX.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace invoices::excise;
using namespace testsupport;

namespace {

// The states a line of a new invoice is put in before a key is typed on it.
enum class LineState { NoProduct, NoQuantity, NoAmount, NoRate, Stored, LinkOnly, Linked };

const QString kTooLarge = QStringLiteral("The number is too large.");

// The voucher posted for an invoice of 2025-26.
Currency voucherAmount(qint32 spId, bool tdsJournal = false) {
    bills::InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 1;
    const bills::PostingIds ids = bills::ReadPostingIds(Globals::cnYear, ctx, spId);
    return cur(one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"),
                   {tdsJournal ? ids.tdsFile1Id : ids.file1Id}));
}

} // namespace

Q_DECLARE_METATYPE(LineState)

class TestFrmPur170EXRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void gridKeyRules_data();
    void gridKeyRules();
    void productEntryRefusals_data();
    void productEntryRefusals();
    void productByNameIsThatProduct_data();
    void productByNameIsThatProduct();
    void typedLineTakesDutyRateOfFirstProduct();
    void leavingDutyRateKeepsTheLines();
    void footerRefusesOverflow_data();
    void footerRefusesOverflow();
    void gridRefusesOverflow_data();
    void gridRefusesOverflow();
    void deleteBeyondTheMoneyRangeIsRefused();
    void deleteAloneKeepsOtherCharges_data();
    void deleteAloneKeepsOtherCharges();
    void deductionsFollowTheNet();
    void goodsBillDropsTheDeductions_data();
    void goodsBillDropsTheDeductions();
    void saveTakesTheInvoiceNotTheBoxText_data();
    void saveTakesTheInvoiceNotTheBoxText();
    void lifecycle();
    void listsAndDisplay();
    void resavedLineKeepsItsStoredText();
    void databaseErrorStopsTheSave_data();
    void databaseErrorStopsTheSave();

private:
    template <typename T> T* child(const char* name) {
        T* c = m_w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    ui::FlexGrid* grid() { return child<ui::FlexGrid>("Fg"); }
    QString text(const char* name) {
        if (auto* l = m_w->findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
        return child<QLineEdit>(name)->text();
    }
    bool open();
    // Alt+N, then the party by its code.
    void beginNew(const QString& partyCode);
    // The invoice of the number shown from the number box, as a user types it.
    void showNumber(const QString& no);
    // Alt and a button's access key.
    void accessKey(Qt::Key key);
    // Alt+E on the invoice shown.
    void beginEdit();
    // Tab (Shift+Tab backwards) until `name` has the focus; lists dropped on the way close unchanged.
    bool tabTo(const char* name, bool backwards = false);
    // The grid cursor on `col` of `row`, moved with the arrow keys.
    bool toCell(int row, int col);
    // A product typed into the code cell of `row`.
    void typeCode(int row, const QString& code);

    std::unique_ptr<SampleSession> m_session;
    QPointer<frmPur170EX> m_w;
};

void TestFrmPur170EXRules::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6));
    // The sample company has no edit/delete password.
    VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
}

void TestFrmPur170EXRules::cleanup() {
    delete m_w.data();
    VLChkRgt::setEdtDelPassPrompt({});
    Globals::dtLastDocDate = QDate();
    m_session.reset();
}

bool TestFrmPur170EXRules::open() {
    invoices::registerWindows();
    m_w = qobject_cast<frmPur170EX*>(WindowRegistry::create(QStringLiteral("frmPur170EX")));
    return m_w && showActive(m_w);
}

void TestFrmPur170EXRules::beginNew(const QString& partyCode) {
    {
        Prompts yes;
        yes.expect(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::Yes);
        press(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(m_w->bAddNew());
        QVERIFY(yes.allConsumed());
    }
    settle();
    QCOMPARE(focusName(), QStringLiteral("TxtDueDays"));
    child<QLineEdit>("TxtParty")->setFocus();
    settle();
    type(partyCode);
    enter();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QVERIFY(child<QComboBox>("CboParty")->currentIndex() >= 0);
}

void TestFrmPur170EXRules::showNumber(const QString& no) {
    child<QLineEdit>("TxtDocPrefix")->setFocus();
    settle();
    enter(); // the prefix proposes the next number, selected
    QCOMPARE(focusName(), QStringLiteral("TxtDocNo"));
    type(no);
    enter();
    QVERIFY(m_w->lngTrnId > 0);
}

void TestFrmPur170EXRules::accessKey(Qt::Key key) {
    // A stored invoice shown from the number box leaves no control focused:
    // the key then goes to the window.
    if (keyTarget()) {
        press(key, Qt::AltModifier);
    } else {
        QTest::keyClick(m_w, key, Qt::AltModifier);
        settle();
    }
}

void TestFrmPur170EXRules::beginEdit() {
    accessKey(Qt::Key_E);
    QTRY_VERIFY(m_w->mode() == docservices::DocMode::Edit);
    settle();
}

bool TestFrmPur170EXRules::tabTo(const char* name, bool backwards) {
    for (int i = 0; i < 60 && focusName() != QLatin1String(name); ++i) {
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        else
            press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    if (focusName() == QLatin1String(name)) return true;
    qWarning("focus on %s, not %s", qPrintable(focusName()), name);
    return false;
}

bool TestFrmPur170EXRules::toCell(int row, int col) {
    ui::FlexGrid* fg = grid();
    if (focusName() != QLatin1String("Fg") && !tabTo("Fg")) return false;
    for (int i = 0; i < 40 && fg->Row() < row; ++i)
        press(Qt::Key_Down);
    for (int i = 0; i < 40 && fg->Row() > row; ++i)
        press(Qt::Key_Up);
    for (int i = 0; i < 40 && fg->Col() < col; ++i)
        press(Qt::Key_Right);
    for (int i = 0; i < 40 && fg->Col() > col; ++i)
        press(Qt::Key_Left);
    return fg->Row() == row && fg->Col() == col;
}

void TestFrmPur170EXRules::typeCode(int row, const QString& code) {
    QVERIFY(toCell(row, ColCode));
    type(code);
    enter();
    QVERIFY(!grid()->isEditing());
}

void TestFrmPur170EXRules::gridKeyRules_data() {
    QTest::addColumn<LineState>("state");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message"); // empty: nothing said
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("opens"); // the editor opens

    const QString upper = QStringLiteral("Validation Message");
    const QString lower = QStringLiteral("Validation message");
    const QString noProduct = QStringLiteral("Please select the product first.");
    QTest::newRow("no product: Nos.")
        << LineState::NoProduct << int(ColNos) << "5" << noProduct << lower << false;
    QTest::newRow("no product: Remark")
        << LineState::NoProduct << int(ColRemark) << "x" << noProduct << lower << false;
    QTest::newRow("no product: code opens")
        << LineState::NoProduct << int(ColCode) << "B" << QString() << QString() << true;
    const QString noQty = QStringLiteral("Quantity can not be zero.");
    QTest::newRow("no quantity: Rate")
        << LineState::NoQuantity << int(ColRate) << "5" << noQty << upper << false;
    QTest::newRow("no quantity: Remark")
        << LineState::NoQuantity << int(ColRemark) << "x" << noQty << upper << false;
    QTest::newRow("no quantity: Qty opens")
        << LineState::NoQuantity << int(ColQty) << "5" << QString() << QString() << true;
    QTest::newRow("no amount: Remark") << LineState::NoAmount << int(ColRemark) << "x"
                                       << QStringLiteral("Amount can not be zero.") << upper << false;
    const QString noRate = QStringLiteral("Rate can not be zero.");
    QTest::newRow("no rate: Disc %") << LineState::NoRate << int(ColDiscRate) << "5" << noRate << upper
                                     << false;
    QTest::newRow("no rate: Tax%") << LineState::NoRate << int(ColTaxRate) << "5" << noRate << upper << false;
    QTest::newRow("no rate: Rate opens")
        << LineState::NoRate << int(ColRate) << "5" << QString() << QString() << true;
    // The amount is what the line's figures make, on every line.
    QTest::newRow("stored line: Amount")
        << LineState::Stored << int(ColAmount) << "5" << QString() << QString() << false;
    QTest::newRow("stored line: Amount by Backspace")
        << LineState::Stored << int(ColAmount) << "Backspace" << QString() << QString() << false;
    QTest::newRow("link only: code")
        << LineState::LinkOnly << int(ColCode) << "B"
        << QStringLiteral("As per BOM settings this document should be made from link only.")
        << QStringLiteral("Control message") << false;
    QTest::newRow("linked: rate behind a wrong password")
        << LineState::Linked << int(ColRate) << "5"
        << QStringLiteral("Sorry your passward for Edit / Delete is not correct!") << QString() << false;
    QTest::newRow("linked: rate behind the password")
        << LineState::Linked << int(ColRate) << "6" << QString() << QString() << true;
    // A linked line's code, name and amount are its source's.
    QTest::newRow("linked: Amount") << LineState::Linked << int(ColAmount) << "5" << QString() << QString()
                                    << false;
    QTest::newRow("linked: Amount by Space")
        << LineState::Linked << int(ColAmount) << " " << QString() << QString() << false;
    QTest::newRow("linked: code") << LineState::Linked << int(ColCode) << "B" << QString() << QString()
                                  << false;
}

// A key typed on a cell: refused with the rule's message and no editor, or the editor opens.
void TestFrmPur170EXRules::gridKeyRules() {
    QFETCH(LineState, state);
    QFETCH(int, col);
    QFETCH(QString, key);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, opens);
    Prompts prompts;
    int asked = 0;
    if (state == LineState::Linked) {
        testsupport::companySwitches().useMinimalPasswordWork(true);
        Globals::cnSysDb2.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"),
                                  {company::Passwords::hash(QStringLiteral("secret")), Globals::intNewId});
        const QString typed = message.isEmpty() ? QStringLiteral("secret") : QStringLiteral("guess");
        VLChkRgt::setEdtDelPassPrompt([&asked, typed] {
            ++asked;
            return typed;
        });
    }
    if (state == LineState::LinkOnly)
        Globals::cnMaster.execute(
            QStringLiteral("UPDATE AgQDef SET AgQDefExt1 = '2' WHERE NewId = ? AND DocId2 = 170"),
            {Globals::intNewId});
    const bool zeroed =
        state == LineState::NoQuantity || state == LineState::NoAmount || state == LineState::NoRate;
    if (zeroed) {
        // The figures a line can be left with: none typed, or taken over as 0;
        // here the first line of PI/1 of 2025-26 stored so.
        m_session->folder().openCompany(1, 1);
        Globals::cnYear.execute(
            state == LineState::NoQuantity
                ? QStringLiteral("UPDATE SPDet SET Qty = 0 WHERE SrNo = 1 AND SPId = "
                                 "(SELECT SPId FROM SP WHERE DocId = 170 AND DocNo = 1 AND OldId = 1)")
                : QStringLiteral("UPDATE SPDet SET Rate = 0, Disc1Val = 0, PackChrgVal = 0, EDVal = 0, "
                                 "EcessVal = 0, HECessVal = 0, STax1Val = 0 WHERE SrNo = 1 AND SPId = "
                                 "(SELECT SPId FROM SP WHERE DocId = 170 AND DocNo = 1 AND OldId = 1)"));
    }
    if (state == LineState::Stored) m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    ui::FlexGrid* fg = grid();
    if (zeroed || state == LineState::Stored) {
        showNumber(QStringLiteral("1"));
        beginEdit();
    } else if (state == LineState::Linked) {
        beginNew(QStringLiteral("dst01"));
        takeLinkedLines(QStringLiteral("Purchase Order"), {0, 1});
        m_w->CmdLink_Click();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Invoice  (Linked)"));
        QApplication::setActiveWindow(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        settle();
    } else {
        beginNew(QStringLiteral("sgf01"));
    }
    const QStringList before = [&] {
        QStringList cells;
        for (int c = 0; c < ColCount; ++c)
            cells << fg->TextMatrix(1, c);
        return cells;
    }();
    QVERIFY(toCell(1, col));
    if (!message.isEmpty()) prompts.expect(message);
    if (key == QLatin1String("Backspace"))
        press(Qt::Key_Backspace);
    else
        type(key);
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QVERIFY(prompts.allConsumed());
    QCOMPARE(fg->isEditing(), opens);
    if (message.isEmpty()) {
        QCOMPARE(prompts.count(), 0);
    } else {
        QCOMPARE(prompts.shown().last().title.isEmpty() || title.isEmpty() ? title
                                                                           : prompts.shown().last().title,
                 title);
    }
    if (!opens) QCOMPARE(focusName(), QStringLiteral("Fg"));
    // Only a linked line's rate asks the edit/delete password.
    if (state == LineState::Linked) QCOMPARE(asked, col == ColRate ? 1 : 0);
    for (int c = 0; c < ColCount; ++c)
        QCOMPARE(fg->TextMatrix(1, c), before.at(c));
}

void TestFrmPur170EXRules::productEntryRefusals_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("code") << int(ColCode) << "NO-SUCH"
                          << QStringLiteral("There is no product with this code!")
                          << QStringLiteral("Validation message");
    QTest::newRow("name") << int(ColName) << "NO SUCH THING"
                          << QStringLiteral("The following product not found in master.\r\nNO SUCH THING")
                          << QStringLiteral("Informative message");
    QTest::newRow("unit") << int(ColUnit) << "ZZZ"
                          << QStringLiteral("The following Unit not found in master.\r\nZZZ")
                          << QStringLiteral("Informative message");
    QTest::newRow("packing") << int(ColPack) << "ZZZ"
                             << QStringLiteral("Packing Method does not found in Packing Master")
                             << QStringLiteral("Validation Message");
}

// A name that no master row has is refused with its message; the editor stays open and the line as it was.
void TestFrmPur170EXRules::productEntryRefusals() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    Prompts prompts;
    QVERIFY(open());
    beginNew(QStringLiteral("sgf01"));
    typeCode(1, QStringLiteral("BR-6205"));
    ui::FlexGrid* fg = grid();
    const QString before = fg->TextMatrix(1, col);
    QVERIFY(toCell(1, col));
    type(typed);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    prompts.expect(message);
    enter();
    QVERIFY2(prompts.allConsumed(), qPrintable(prompts.lastText()));
    QCOMPARE(prompts.shown().last().text, message);
    QCOMPARE(prompts.shown().last().title, title);
    QVERIFY(fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, col), before);
    QCOMPARE(fg->TextMatrix(1, ColPrdId), QStringLiteral("9"));
}

void TestFrmPur170EXRules::productByNameIsThatProduct_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("prdId");
    QTest::newRow("code shared with another product") << "BALL BEARING 6308 2RS" << 10;
    QTest::newRow("no code, as another product") << "TAPER ROLLER BEARING 32210" << 12;
}

// A product chosen by name is that product, whatever its code.
void TestFrmPur170EXRules::productByNameIsThatProduct() {
    QFETCH(QString, name);
    QFETCH(int, prdId);
    Prompts prompts;
    Globals::cnMaster.execute(QStringLiteral("UPDATE PrdMst SET PrdCode = 'BR-6205' WHERE PrdId = 10"));
    Globals::cnMaster.execute(QStringLiteral("UPDATE PrdMst SET PrdCode = '' WHERE PrdId IN (11, 12)"));
    QVERIFY(open());
    beginNew(QStringLiteral("sgf01"));
    QVERIFY(toCell(1, ColName));
    type(name);
    enter();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    ui::FlexGrid* fg = grid();
    QCOMPARE(fg->TextMatrix(1, ColPrdId), QString::number(prdId));
    QCOMPARE(fg->TextMatrix(1, ColName), name);
    QCOMPARE(m_w->invoice().lines.value(0).prdId, prdId);
}

// A line begun by its code takes the duty rate of the first line's product
// (tax 1 of the rate master on the invoice date); naming another product on a
// filled line starts it again with that product's figures.
void TestFrmPur170EXRules::typedLineTakesDutyRateOfFirstProduct() {
    Prompts prompts;
    // EN8 bar pays 10 % from April 2026; the bearings 12.5 %.
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) "
                       "VALUES (1, 1, 1, '2026-04-01', 10, 0)"));
    QVERIFY(open());
    beginNew(QStringLiteral("sgf01"));
    QCOMPARE(text("txtDutyRate"), QStringLiteral("0.00"));
    typeCode(1, QStringLiteral("BR-6205"));
    ui::FlexGrid* fg = grid();
    QCOMPARE(text("txtDutyRate"), QStringLiteral("12.50"));
    ExciseLine l1 = m_w->invoice().lines.value(0);
    QCOMPARE(l1.qty, C("1"));
    QCOMPARE(l1.exRate, C("12.5"));
    QVERIFY(l1.rate > Currency());
    QCOMPARE(l1.duty, Currency::mulDiv(l1.assValue, C("12.5"), Currency(100), 2));
    QCOMPARE(text("lblExcVal"), l1.duty.toString(2));

    // A second product keeps the first one's rate.
    typeCode(2, QStringLiteral("RM-EN8-32"));
    QCOMPARE(text("txtDutyRate"), QStringLiteral("12.50"));
    QCOMPARE(fg->TextMatrix(2, ColExRate), QStringLiteral("12.50"));

    // Line 1 typed on, then named again as the EN8 bar: its own figures, and
    // its rate for every line.
    QVERIFY(toCell(1, ColQty));
    type(QStringLiteral("10"));
    enter();
    QVERIFY(toCell(1, ColRate));
    type(QStringLiteral("150"));
    enter();
    QCOMPARE(fg->TextMatrix(1, ColAmount), QStringLiteral("1687.50"));
    typeCode(1, QStringLiteral("RM-EN8-32"));
    l1 = m_w->invoice().lines.value(0);
    QCOMPARE(l1.prdId, 1);
    QCOMPARE(l1.qty, C("1"));
    QCOMPARE(l1.rate, m_w->invoice().lines.value(1).rate);
    QCOMPARE(fg->TextMatrix(1, ColUnit), QStringLiteral("Kgs"));
    QCOMPARE(text("txtDutyRate"), QStringLiteral("10.00"));
    for (const ExciseLine& l : m_w->invoice().lines) {
        QCOMPARE(l.exRate, C("10"));
        QCOMPARE(l.duty, Currency::mulDiv(l.assValue, C("10"), Currency(100), 2));
    }
    QCOMPARE(fg->Rows(), 4);
}

// A figure that takes a line beyond the money range is refused with the other
// grids' message; the editor keeps the text and every cell and total stays.
void TestFrmPur170EXRules::gridRefusesOverflow_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Qty") << int(ColQty) << "900000000000000";
    QTest::newRow("Rate") << int(ColRate) << "900000000000000";
}

void TestFrmPur170EXRules::gridRefusesOverflow() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    Prompts prompts;
    QVERIFY(open());
    beginNew(QStringLiteral("sgf01"));
    typeCode(1, QStringLiteral("RM-EN8-32"));
    ui::FlexGrid* fg = grid();
    QStringList before;
    for (int c = 0; c < ColCount; ++c)
        before << fg->TextMatrix(1, c);
    const QString gross = text("LblGross");
    const QString net = text("LblNet");
    const ExciseLine line = m_w->invoice().lines.value(0);
    QVERIFY(toCell(1, col));
    // A quantity goes to a REAL column: its cell refuses it before the line could overflow.
    const bool qty = col == ColQty;
    prompts.expect(qty ? QStringLiteral("must not be greater than 549755813888") : kTooLarge);
    type(typed);
    enter();
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QVERIFY(prompts.allConsumed());
    QCOMPARE(prompts.shown().last().title,
             qty ? QStringLiteral("Invalid Number") : QStringLiteral("Validation Message"));
    QVERIFY(qty || fg->isEditing());
    for (int c = 0; c < ColCount; ++c)
        QCOMPARE(fg->TextMatrix(1, c), before.at(c));
    QCOMPARE(text("LblGross"), gross);
    QCOMPARE(text("LblNet"), net);
    QCOMPARE(m_w->invoice().lines.value(0).amount, line.amount);
    QCOMPARE(m_w->invoice().lines.value(0).qty, line.qty);
}

// A line whose removal would take the Add Other rate, worked back from its
// value, beyond the money range stays: the delete is refused whole with the
// money-range message, and the grid and the footer are as they were. A line
// that can go still goes, and the footer follows.
void TestFrmPur170EXRules::deleteBeyondTheMoneyRangeIsRefused() {
    Prompts prompts;
    QVERIFY(open());
    beginNew(QStringLiteral("sgf01"));
    typeCode(1, QStringLiteral("RM-EN8-32"));
    typeCode(2, QStringLiteral("RM-EN8-50"));
    const std::pair<int, const char*> rates[] = {{1, "100000"}, {2, "0.01"}};
    for (const auto& [row, rate] : rates) {
        QVERIFY(toCell(row, ColRate));
        type(QString::fromLatin1(rate));
        enter();
        QVERIFY(!grid()->isEditing());
    }
    QVERIFY(tabTo("txtAddOthVal"));
    type(QStringLiteral("90000000000000"));
    press(Qt::Key_Tab);
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));

    const char* figures[] = {"LblGross", "LblNet", "TxtRound", "lblExcVal", "txtAddOthRate", "txtAddOthVal"};
    QStringList before;
    for (const char* f : figures)
        before << text(f);
    ui::FlexGrid* fg = grid();
    QStringList cells;
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < ColCount; ++c)
            cells << fg->TextMatrix(r, c);
    QVERIFY(toCell(1, ColCode));
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    prompts.expect(kTooLarge);
    press(Qt::Key_Delete);
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->invoice().lines.size(), 2);
    QStringList after;
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < ColCount; ++c)
            after << fg->TextMatrix(r, c);
    QCOMPARE(after, cells);
    for (int i = 0; i < int(std::size(figures)); ++i)
        QCOMPARE(text(figures[i]), before.at(i));

    // The small line goes: the rate is worked back on the line left.
    QVERIFY(toCell(2, ColCode));
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QCOMPARE(m_w->invoice().lines.size(), 1);
    QCOMPARE(text("LblGross"), m_w->invoice().totals.gross.toString(2));
    QCOMPARE(text("LblNet"), m_w->invoice().totals.net.toString(2));
    QVERIFY(text("LblGross") != before.at(0));
}

// PI/1 of 2025-26 (GODAVARI BEARING HOUSE, MType 3) stored with "Duty Rate"
// 0: passing through the box leaves every line and the voucher as they were.
void TestFrmPur170EXRules::leavingDutyRateKeepsTheLines() {
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    showNumber(QStringLiteral("1"));
    QCOMPARE(text("LblNet"), QStringLiteral("24119.00"));
    QCOMPARE(text("txtDutyRate"), QStringLiteral("0.00"));
    const QList<ExciseLine> shown = m_w->invoice().lines;
    QCOMPARE(shown.value(0).duty, C("1950"));
    beginEdit();
    QCOMPARE(focusName(), QStringLiteral("TxtDueDays"));

    // A duty typed on a line of this party stands.
    QVERIFY(toCell(1, ColDuty));
    type(QStringLiteral("2000"));
    enter();
    QCOMPARE(grid()->TextMatrix(1, ColDuty), QStringLiteral("2000.00"));
    const QList<ExciseLine> typed = m_w->invoice().lines;
    const QString net = text("LblNet");
    QVERIFY(net != QStringLiteral("24119.00"));

    QVERIFY(tabTo("txtDutyRate", true));
    press(Qt::Key_Tab);
    QVERIFY(focusName() != QLatin1String("txtDutyRate"));
    QCOMPARE(text("txtDutyRate"), QStringLiteral("0.00"));
    const QList<ExciseLine> after = m_w->invoice().lines;
    QCOMPARE(after.size(), typed.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].exRate, typed[i].exRate);
        QCOMPARE(after[i].duty, typed[i].duty);
        QCOMPARE(after[i].amount, typed[i].amount);
    }
    QCOMPARE(text("LblNet"), net);
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QCOMPARE(voucherAmount(m_w->lngTrnId), C(qPrintable(net)));
    QCOMPARE(cur(one(QStringLiteral("SELECT EDVal FROM SPDet WHERE SPId = ? AND SrNo = 1"), {m_w->lngTrnId})),
             C("2000"));

    // A rate typed and left goes to every line, and shows with two decimals.
    beginEdit();
    QVERIFY(tabTo("txtDutyRate"));
    type(QStringLiteral("10.5"));
    press(Qt::Key_Tab);
    QCOMPARE(text("txtDutyRate"), QStringLiteral("10.50"));
    Currency duty;
    for (const ExciseLine& l : m_w->invoice().lines) {
        QCOMPARE(l.exRate, C("10.5"));
        QCOMPARE(l.duty, Currency::mulDiv(l.assValue, C("10.5"), Currency(100), 2));
        duty += l.duty;
    }
    QCOMPARE(text("lblExcVal"), duty.toString(2));
    QVERIFY(prompts.unexpected().isEmpty());
}

void TestFrmPur170EXRules::footerRefusesOverflow_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leave"); // the figure is worked out on leaving the box, else per key
    QTest::addColumn<bool>("saved"); // what stands is saved (a net below zero is not)
    QTest::newRow("Add Other rate") << "txtAddOthRate"
                                    << "9999999999999" << false << true;
    QTest::newRow("Add Other value") << "txtAddOthVal"
                                     << "922337203685477" << false << true;
    QTest::newRow("Less Other rate") << "txtLessOthRate"
                                     << "9999999999999" << false << false;
    QTest::newRow("Insurance") << "txtTransIns"
                               << "922337203685477" << true << true;
    QTest::newRow("Duty Rate") << "txtDutyRate"
                               << "9999999999999" << true << true;
    QTest::newRow("TDS rate") << "txtTDSRate"
                              << "9999999999999" << true << true;
}

// A figure that would overflow is refused with "The number is too large.":
// the box takes back what it held and every other figure stays.
void TestFrmPur170EXRules::footerRefusesOverflow() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, leave);
    QFETCH(bool, saved);
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    showNumber(QStringLiteral("1"));
    beginEdit();
    const QByteArray name = box.toLatin1();
    QVERIFY(tabTo(name.constData()));
    auto* edit = child<QLineEdit>(name.constData());
    // Worked out per key, the box holds what its last accepted key left; on leaving, what it held before.
    const QString held = leave ? edit->text() : typed.left(typed.size() - 1);
    type(typed.left(typed.size() - 1));
    QVERIFY(prompts.shown().isEmpty());
    const char* figures[] = {"LblGross",      "LblNet",       "TxtRound",       "lblExcVal",
                             "txtAddOthRate", "txtAddOthVal", "txtLessOthRate", "txtLessOthVal",
                             "txtTransIns",   "txtDutyRate",  "txtTDSVal"};
    QStringList before;
    for (const char* f : figures)
        before << text(f);
    const QList<ExciseLine> lines = m_w->invoice().lines;

    prompts.expect(kTooLarge);
    type(typed.right(1));
    if (leave) press(Qt::Key_Tab);
    settle();
    QVERIFY2(prompts.allConsumed(), qPrintable(prompts.lastText()));
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(edit->text(), held);
    for (int i = 0; i < int(std::size(figures)); ++i)
        if (QByteArray(figures[i]) != name) QCOMPARE(text(figures[i]), before.at(i));
    const QList<ExciseLine> now = m_w->invoice().lines;
    QCOMPARE(now.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(now[i].duty, lines[i].duty);
        QCOMPARE(now[i].amount, lines[i].amount);
    }
    if (leave) QCOMPARE(focusName(), box);
    if (!saved) return;
    // What stands adds up: the voucher posts the net shown.
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QVERIFY(prompts.unexpected().isEmpty());
    QCOMPARE(voucherAmount(m_w->lngTrnId), C(qPrintable(text("LblNet"))));
}

void TestFrmPur170EXRules::deleteAloneKeepsOtherCharges_data() {
    QTest::addColumn<QString>("typedFirst"); // the box typed in first, and its figure
    QTest::addColumn<QString>("figure");
    QTest::addColumn<int>("key"); // then pressed on the whole text of "Add Other" value
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("net");
    QTest::newRow("Delete, the rate's code in force") << "txtAddOthRate"
                                                      << "2" << int(Qt::Key_Delete) << "2"
                                                      << "24601.00";
    QTest::newRow("Backspace, the rate's code in force") << "txtAddOthRate"
                                                         << "2" << int(Qt::Key_Backspace) << "0.00"
                                                         << "24119.00";
    QTest::newRow("Delete, the value's own code in force") << "txtAddOthVal"
                                                           << "100" << int(Qt::Key_Delete) << "0.00"
                                                           << "24119.00";
}

// Clearing an other-charge box with Delete alone works nothing out unless
// that box is the one typed in last; Backspace is typing.
void TestFrmPur170EXRules::deleteAloneKeepsOtherCharges() {
    QFETCH(QString, typedFirst);
    QFETCH(QString, figure);
    QFETCH(int, key);
    QFETCH(QString, rate);
    QFETCH(QString, net);
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    showNumber(QStringLiteral("1"));
    beginEdit();
    QVERIFY(tabTo(typedFirst.toLatin1().constData()));
    type(figure);
    press(Qt::Key_Tab);
    QVERIFY(tabTo("txtAddOthVal", true));
    QVERIFY(!text("txtAddOthVal").isEmpty());
    press(key); // the box took the focus with its whole text selected
    QCOMPARE(text("txtAddOthVal"), QString());
    QCOMPARE(text("txtAddOthRate"), rate);
    QCOMPARE(text("LblNet"), net);
    QVERIFY(prompts.shown().isEmpty());
    // Saved, the figures add up to the net posted.
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QCOMPARE(voucherAmount(m_w->lngTrnId), C(qPrintable(net)));
    QCOMPARE(cur(one(QStringLiteral("SELECT SurVal + RoundUp - LessOthVal + TransIns FROM SP WHERE SPId = ?"),
                     {m_w->lngTrnId})) +
                 C("24118.58"),
             C(qPrintable(net)));
}

// The deductions of a labour bill are worked out again whenever the net
// changes, and the journal posts them: PI/2 of 2025-26, TDS 2 %, cesses 2 and 1 %.
void TestFrmPur170EXRules::deductionsFollowTheNet() {
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    showNumber(QStringLiteral("2"));
    QCOMPARE(text("LblNet"), QStringLiteral("11000.00"));
    QCOMPARE(text("txtTDSVal"), QStringLiteral("220.00"));
    beginEdit();
    QVERIFY(toCell(1, ColQty));
    type(QStringLiteral("60"));
    enter();
    QCOMPARE(text("LblNet"), QStringLiteral("13200.00"));
    QCOMPARE(text("txtTDSVal"), QStringLiteral("264.00"));
    QCOMPARE(text("txtEcessVal"), QStringLiteral("5.28"));
    QCOMPARE(text("txtHECessVal"), QStringLiteral("2.64"));
    // Insurance moves the net again.
    QVERIFY(tabTo("txtTransIns"));
    type(QStringLiteral("100"));
    press(Qt::Key_Tab);
    QCOMPARE(text("LblNet"), QStringLiteral("13300.00"));
    QCOMPARE(text("txtTDSVal"), QStringLiteral("266.00"));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    const qint32 spId = m_w->lngTrnId;
    QCOMPARE(
        one(QStringLiteral("SELECT F1Val || ' ' || F2Val || ' ' || F3Val FROM SP1 WHERE SPId = ?"), {spId})
            .toString(),
        QStringLiteral("266.0 5.32 2.66"));
    QCOMPARE(voucherAmount(spId, true), C("273.98"));
    // The next invoice starts on this one's date.
    QCOMPARE(Globals::dtLastDocDate, QDate(2025, 12, 12));
    QVERIFY(prompts.unexpected().isEmpty());
}

void TestFrmPur170EXRules::goodsBillDropsTheDeductions_data() {
    QTest::addColumn<QString>("billType");
    QTest::newRow("Input") << "Input";
    QTest::newRow("Capital goods") << "Capital goods";
}

// PI/2 of 2025-26, a labour bill with its deductions and their journal,
// turned into a bill of goods by keys: leaving the bill type empties the
// eight boxes, and the save stores no deduction and takes the journal, its
// line and its tie row away.
void TestFrmPur170EXRules::goodsBillDropsTheDeductions() {
    QFETCH(QString, billType);
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    showNumber(QStringLiteral("2"));
    const qint32 spId = m_w->lngTrnId;
    bills::InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 1;
    const qint32 journal = bills::ReadPostingIds(Globals::cnYear, ctx, spId).tdsFile1Id;
    QVERIFY(journal > 0);
    QCOMPARE(text("txtTDSVal"), QStringLiteral("220.00"));
    beginEdit();
    QVERIFY(tabTo("cmbBillType"));
    auto* types = child<QComboBox>("cmbBillType");
    QCOMPARE(types->currentText(), QStringLiteral("Labour charges"));
    if (!QApplication::activePopupWidget()) press(Qt::Key_F4);
    auto* list = qobject_cast<QAbstractItemView*>(keyTarget());
    QVERIFY(list);
    for (int i = 0; i < 5 && list->currentIndex().data().toString() != billType; ++i)
        press(Qt::Key_Up);
    for (int i = 0; i < 5 && list->currentIndex().data().toString() != billType; ++i)
        press(Qt::Key_Down);
    enter();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    QCOMPARE(types->currentText(), billType);
    QVERIFY(focusName() != QLatin1String("cmbBillType"));
    for (const char* box : {"txtTDSRate", "txtTDSVal", "txtTDSSurRate", "txtTDSSurVal", "txtECessRate",
                            "txtEcessVal", "txtHECessRate", "txtHECessVal"})
        QVERIFY2(text(box).isEmpty(), box);

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QCOMPARE(m_w->lngTrnId, spId);
    QCOMPARE(
        one(QStringLiteral("SELECT F1Rate || ' ' || F1Val || ' ' || F2Rate || ' ' || F2Val || ' ' || "
                           "F3Rate || ' ' || F3Val || ' ' || F4Rate || ' ' || F4Val FROM SP1 WHERE SPId = ?"),
            {spId})
            .toString(),
        QStringLiteral("0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0"));
    QCOMPARE(bills::ReadPostingIds(Globals::cnYear, ctx, spId).tdsFile1Id, 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File1 WHERE File1Id = ?"), {journal}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File2 WHERE File1Id = ?"), {journal}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM System WHERE ScrId = ? AND DstDocId = 69"), {spId}),
             0);
    // Shown again, the bill is one of goods without deductions.
    QCOMPARE(types->currentText(), billType);
    QCOMPARE(text("txtTDSVal"), QStringLiteral("0.00"));
}

void TestFrmPur170EXRules::saveTakesTheInvoiceNotTheBoxText_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored"); // the figure as stored, by SPId
    QTest::newRow("Insurance") << "txtTransIns"
                               << "SELECT TransIns FROM SP WHERE SPId = ?";
    QTest::newRow("Add Other value") << "txtAddOthVal"
                                     << "SELECT AddOthVal FROM SP WHERE SPId = ?";
    QTest::newRow("TDS value") << "txtTDSVal"
                               << "SELECT F1Val FROM SP1 WHERE SPId = ?";
    QTest::newRow("TDS rate") << "txtTDSRate"
                              << "SELECT F1Rate FROM SP1 WHERE SPId = ?";
    QTest::newRow("Duty Rate") << "txtDutyRate"
                               << "SELECT ExcRate FROM SP WHERE SPId = ?";
}

// A footer box whose text is changed other than by typing in it changes no
// figure of the invoice: the save takes what the window worked out.
void TestFrmPur170EXRules::saveTakesTheInvoiceNotTheBoxText() {
    QFETCH(QString, box);
    QFETCH(QString, stored);
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    showNumber(QStringLiteral("2"));
    const Currency before = cur(one(stored, {m_w->lngTrnId}));
    const QString net = text("LblNet");
    beginEdit();
    child<QLineEdit>(box.toLatin1().constData())->setText(QStringLiteral("777"));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QVERIFY(prompts.unexpected().isEmpty());
    QCOMPARE(cur(one(stored, {m_w->lngTrnId})), before);
    QCOMPARE(voucherAmount(m_w->lngTrnId), C(qPrintable(net)));
}

void TestFrmPur170EXRules::lifecycle() {
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    Globals::dtLastDocDate = QDate(2025, 12, 20);
    QVERIFY(open());
    child<QLineEdit>("TxtDocPrefix")->setFocus();
    settle();
    beginNew(QStringLiteral("sgf01"));
    QCOMPARE(child<QDateEdit>("DTPDate")->date(), QDate(2025, 12, 20));
    QCOMPARE(text("txtDutyRate"), QStringLiteral("0.00"));
    typeCode(1, QStringLiteral("BR-6205"));
    QVERIFY(!text("lblExcVal").isEmpty());

    // Cancel drops the typing and every sum with it.
    press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!m_w->bAddNew());
    settle();
    for (const char* sum : {"lblAmt", "lblPrdDisc", "lblPackCh", "lblExcVal", "lblECess", "lblHECess",
                            "lblTax", "LblGross", "LblNet"})
        QVERIFY2(text(sum).isEmpty(), sum);
    QCOMPARE(text("txtDutyRate"), QStringLiteral("0.00"));

    // A stored invoice: the delete question, and Edit starting at the due days.
    showNumber(QStringLiteral("1"));
    prompts.expect(QStringLiteral("Are you sure to delete the bill?"), ui::mb::No);
    accessKey(Qt::Key_D);
    QTRY_VERIFY(prompts.allConsumed());
    QCOMPARE(prompts.shown().last().text, QStringLiteral("Are you sure to delete the bill?"));
    QVERIFY(m_w->lngTrnId > 0);
    beginEdit();
    QCOMPARE(focusName(), QStringLiteral("TxtDueDays"));
}

void TestFrmPur170EXRules::listsAndDisplay() {
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    // PI/1's first line stored with the tax type URD.
    Globals::cnYear.execute(
        QStringLiteral("UPDATE SPDet SET PrdExt5 = '10' WHERE SrNo = 1 AND SPId = "
                       "(SELECT SPId FROM SP WHERE DocId = 170 AND DocNo = 1 AND OldId = 1)"));
    QVERIFY(open());
    // The chapter heads used in the year, once each.
    auto* heads = child<QComboBox>("cmbChptNo");
    QStringList items;
    for (int i = 0; i < heads->count(); ++i)
        items << heads->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("8482"), QStringLiteral("9988")}));
    // The unit list starts with a blank item.
    auto* units = child<QComboBox>("CboUnit");
    QVERIFY(units->count() > 1);
    QCOMPARE(units->itemText(0), QString());
    QCOMPARE(units->itemData(0).toInt(), 0);

    showNumber(QStringLiteral("1"));
    ui::FlexGrid* fg = grid();
    QCOMPARE(fg->TextMatrix(1, ColTaxType), QStringLiteral("URD"));
    QCOMPARE(fg->TextMatrix(1, ColTaxCode), QStringLiteral("11"));
    QCOMPARE(fg->TextMatrix(2, ColTaxType), QStringLiteral("VAT"));
}

// A stored line keeps what PrdExt5 holds beyond its tax type and Excise/ST
// choice when the invoice is edited and saved again.
void TestFrmPur170EXRules::resavedLineKeepsItsStoredText() {
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    Globals::cnYear.execute(
        QStringLiteral("UPDATE SPDet SET PrdExt5 = '20X9' WHERE SrNo = 1 AND SPId = "
                       "(SELECT SPId FROM SP WHERE DocId = 170 AND DocNo = 1 AND OldId = 1)"));
    QVERIFY(open());
    showNumber(QStringLiteral("1"));
    beginEdit();
    QVERIFY(toCell(1, ColQty));
    type(QStringLiteral("60"));
    enter();
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(m_w->bSaved());
    QVERIFY(prompts.unexpected().isEmpty());
    QCOMPARE(one(QStringLiteral("SELECT PrdExt5 FROM SPDet WHERE SPId = ? AND SrNo = 1"), {m_w->lngTrnId})
                 .toString(),
             QStringLiteral("20X9"));
}

void TestFrmPur170EXRules::databaseErrorStopsTheSave_data() {
    QTest::addColumn<bool>("partyType"); // the party's type unread; else the bill number unchecked
    QTest::newRow("party type unread") << true;
    QTest::newRow("bill number unchecked") << false;
}

// A read that fails on the way to a save is said, and the save stops there:
// no second box, nothing written.
void TestFrmPur170EXRules::databaseErrorStopsTheSave() {
    QFETCH(bool, partyType);
    Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    if (partyType) {
        Globals::cnMaster.execute(QStringLiteral("ALTER TABLE ActDet RENAME TO ActDetGone"));
        prompts.expect(QStringLiteral("The party's type could not be read from the masters file."));
    }
    showNumber(QStringLiteral("1"));
    QVERIFY2(prompts.allConsumed(), qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;
    const QString qtyBefore =
        one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toString();
    beginEdit();
    child<QLineEdit>("TxtBillNo")->setText(QStringLiteral("B-7781"));
    QVERIFY(toCell(1, ColQty));
    type(QStringLiteral("61"));
    enter();
    if (!partyType) Globals::cnYear.execute(QStringLiteral("ALTER TABLE SPDet RENAME TO SPDetGone"));
    prompts.expect(partyType
                       ? QStringLiteral("The party's type could not be read, so the bill cannot be saved.")
                       : QStringLiteral("The bill number could not be checked against the saved bills, "
                                        "so the bill cannot be saved."));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Save Error"));
    QVERIFY(!m_w->bSaved());
    QCOMPARE(m_w->mode(), docservices::DocMode::Edit);

    if (partyType)
        Globals::cnMaster.execute(QStringLiteral("ALTER TABLE ActDetGone RENAME TO ActDet"));
    else
        Globals::cnYear.execute(QStringLiteral("ALTER TABLE SPDetGone RENAME TO SPDet"));
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toString(),
             qtyBefore);
    QVERIFY(one(QStringLiteral("SELECT BillNo FROM SP WHERE SPId = ?"), {spId}).toString() !=
            QStringLiteral("B-7781"));
}

QTEST_MAIN(TestFrmPur170EXRules)
#include "tst_frmpur170ex_rules.moc"
