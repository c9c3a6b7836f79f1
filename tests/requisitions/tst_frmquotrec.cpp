// The quotation-received window, driven as a user does.

#include "../orders/LineCellRows.h"
#include "../orders/OrderWindowTest.h"
#include "PrintCatch.h"
#include "Prompts.h"
#include "RealBoxes.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "requisitions/QuotStore.h"
#include "requisitions/frmQuotRec.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

using namespace requisitions;
using namespace ordertest;

namespace {

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

const QuotContext kCtx{1, 2, 1, 0, QStringLiteral("1")};

// TQ/7 of party 32: 10 x 145 less 5 %, 3 x 310.50; one term. Net 2309.00.
qint32 storedQuotation(qint64 no = 7, const QDate& date = QDate(2026, 4, 20)) {
    QuotDoc d;
    d.header.docPref = QStringLiteral("TQ/");
    d.header.docNo = no;
    d.header.docDate = date;
    d.header.billDate = date;
    d.header.actId = 32;
    d.header.narration = QStringLiteral("Stored");
    for (auto [sr, prd, qty, rate, disc] :
         {std::tuple{1, 9, "10", "145", "5"}, {2, 10, "3", "310.50", "0"}}) {
        QuotLine l;
        l.srNo = sr;
        FillFromProduct(l, prd, {}, {}, 1, {}, C(rate));
        ValidColQty(l, C(qty));
        ValidColDiscRate(l, C(disc));
        d.lines << l;
    }
    d.terms << QuotTerm{1, {}, QStringLiteral("Advance")};
    const QuotSaveResult r = SaveQuotation(Globals::cnYear, Globals::cnMaster, kCtx, d, true,
                                           QDate(2026, 4, 1), QDate(2027, 3, 31));
    if (!r.ok) qFatal("%s", qPrintable(r.message));
    return r.spId;
}

} // namespace

class TestFrmQuotRec : public QObject, public WindowSession<frmQuotRec> {
    Q_OBJECT
private Q_SLOTS:
    void init() { start(); }
    void cleanup() {
        WindowRegistry::clear();
        finish();
    }
    void entersAQuotationWithTheKeyboard();
    void refusalsKeepTheEntry();
    void unknownNumberAnsweredNoKeepsTheTypedNumber();
    void browsedQuotationIsReadOnlyAndNeverSaved();
    void editAsksThePasswordAndRewrites();
    void storedQuantityShownAndKeptAsStored();
    void typedFiguresAreTheStoredOnes_data();
    void typedFiguresAreTheStoredOnes();
    void deleteRemovesTheRowsAndLeavesTheWindowIdle();
    void printHandsOverTheQuotation();
    void otherYearsQuotationIsNotShown();
    void partyNameTypedInPart_data();
    void partyNameTypedInPart();
    void employeeOfTheListAccepted();
    void lineCodeCommitted_data() { addLineCodeRows(); }
    void lineCodeCommitted();
    void enterAfterEscapeKeepsTheQuotation_data();
    void enterAfterEscapeKeepsTheQuotation();
    void deleteOnTheTermRows_data();
    void deleteOnTheTermRows();

private:
    ui::FlexGrid* fg() { return child<ui::FlexGrid>("Fg"); }
    int quotations() { return count(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 198")); }
};

void TestFrmQuotRec::entersAQuotationWithTheKeyboard() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());

    type(QStringLiteral("tq/"));
    enter();
    QCOMPARE(focusName(), QStringLiteral("TxtDocNo"));
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("1"));
    prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    QCOMPARE(focusName(), QStringLiteral("DTPDate"));
    QVERIFY(!child<QLineEdit>("TxtDocNo")->isEnabled());

    enter(); // the date as it is
    type(QStringLiteral("GBH/Q/9'1"));
    enter();
    enter(); // the reference date
    QCOMPARE(focusName(), QStringLiteral("TxtParty"));
    enter(); // no code: on to the name
    auto* party = child<QComboBox>("CmbParty");
    QCOMPARE(QApplication::focusWidget(), party->view()); // its list dropped
    type(QStringLiteral("godavari"));
    enter(); // takes the highlighted name and moves on: the name is looked up
    QCOMPARE(child<QLineEdit>("TxtParty")->text(), QStringLiteral("GBH01"));
    QCOMPARE(focusName(), QStringLiteral("Fg"));
    auto* g = fg();
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), 1);

    // Line 1 by code: 10 at the party's rate, then 5 % discount.
    type(QStringLiteral("br-6205"));
    enter();
    QCOMPARE(g->TextMatrix(1, QColName), QStringLiteral("BALL BEARING 6205 ZZ"));
    QCOMPARE(g->TextMatrix(1, QColQty), QStringLiteral("1.00"));
    QCOMPARE(g->Rows(), 3); // a new entry row
    enter();                // name
    QCOMPARE(g->Col(), int(QColQty));
    type(QStringLiteral("10"));
    enter();
    QCOMPARE(g->TextMatrix(1, QColQty), QStringLiteral(" 10"));
    enter(); // unit
    type(QStringLiteral("145"));
    enter();
    QCOMPARE(g->TextMatrix(1, QColAmount), QStringLiteral("1450.00"));
    enter(); // amount
    type(QStringLiteral("5"));
    enter();
    QCOMPARE(g->TextMatrix(1, QColDiscVal), QStringLiteral("72.50"));
    QCOMPARE(g->TextMatrix(1, QColTotal), QStringLiteral("1377.50"));
    enter(); // discount value: on to the total of the same row
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), int(QColTotal));
    enter(); // the total: back to the code of the row
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), int(QColCode));
    press(Qt::Key_Down);
    QCOMPARE(g->Row(), 2);
    QCOMPARE(g->Col(), int(QColCode));

    // Line 2 by name in the product list, with an amount that fixes the rate.
    press(Qt::Key_Right);
    type(QStringLiteral("ball bearing 6308"));
    enter();
    QCOMPARE(g->TextMatrix(2, QColCode), QStringLiteral("BR-6308"));
    QCOMPARE(g->Col(), int(QColQty));
    type(QStringLiteral("3"));
    enter();
    enter(); // unit
    enter(); // rate
    type(QStringLiteral("100"));
    enter();
    // No two-place rate gives 100.00 back over 3: the line keeps 3 x 33.33.
    QCOMPARE(g->TextMatrix(2, QColRate), QStringLiteral("33.33"));
    QCOMPARE(g->TextMatrix(2, QColAmount), QStringLiteral("99.99"));
    QCOMPARE(g->TextMatrix(2, QColTotal), QStringLiteral("99.99"));
    QCOMPARE(ui::lastStatusNote(),
             QStringLiteral("An amount of 100.00 over quantity 3 gives Rate 33.33: the amount is 99.99."));
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("1477.49"));

    // A term with an apostrophe in its value.
    child<ui::FlexGrid>("fgTerm")->setFocus();
    settle();
    type(QStringLiteral("payment"));
    enter();
    type(QStringLiteral("30 days' credit"));
    enter();
    QCOMPARE(child<ui::FlexGrid>("fgTerm")->TextMatrix(1, TColTermId), QStringLiteral("1"));

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    QCOMPARE(m_w->statusText(), QStringLiteral("Quotation No. tq/1 saved."));
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    QVERIFY(child<QLineEdit>("TxtDocNo")->text().isEmpty());
    QCOMPARE(g->Rows(), 2);

    // Read back through the store.
    const qint32 id = m_w->savedId();
    const std::optional<QuotDoc> d = LoadQuotation(Globals::cnYear, Globals::cnMaster, kCtx, id);
    QVERIFY(d);
    QCOMPARE(d->header.docPref, QStringLiteral("tq/"));
    QCOMPARE(d->header.docNo, 1);
    QCOMPARE(d->header.actId, 32);
    QCOMPARE(d->header.billNo, QStringLiteral("GBH/Q/9'1"));
    QCOMPARE(d->header.docDate, QDate(2026, 5, 4));
    QCOMPARE(d->lines.size(), 2);
    QCOMPARE(d->lines[0].discVal, C("72.50"));
    QCOMPARE(d->lines[1].rate, C("33.33"));
    QCOMPARE(d->terms.size(), 1);
    QCOMPARE(d->terms[0].value, QStringLiteral("30 days' credit"));

    // Save again with the window idle writes nothing.
    child<QPushButton>("CmdSave")->setEnabled(true);
    m_w->cmdSave_Click();
    QVERIFY(!m_w->bSaved());
    QCOMPARE(quotations(), 1);
}

void TestFrmQuotRec::lineCodeCommitted() {
    {
        testsupport::Prompts prompts;
        QVERIFY(open());
        child<QLineEdit>("TxtDocPrefix")->setText(QStringLiteral("TQ/"));
        prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::Yes);
        child<QPushButton>("CmdNew")->click();
        settle();
    }
    typeLineCode(*fg(), QColName);
}

void TestFrmQuotRec::enterAfterEscapeKeepsTheQuotation_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("editor"); // the keys open a cell's editor there
    QTest::addColumn<bool>("quick");  // Esc and Enter typed before either is handled
    for (const bool quick : {false, true}) {
        const char* how = quick ? "typed quickly" : "one by one";
        QTest::addRow("on the line grid, %s", how) << QStringLiteral("grid") << false << quick;
        QTest::addRow("in the quantity cell, %s", how) << QStringLiteral("qty") << true << quick;
        QTest::addRow("in the product list, %s", how) << QStringLiteral("product") << true << quick;
        QTest::addRow("in the reference box, %s", how) << QStringLiteral("reference") << false << quick;
    }
}

// A new quotation typed in part, its header by Enter and one line: Esc asks
// to close only where no cell editor is open (Esc in one closes the editor,
// the cell as it was), and the Enter that follows, typed after it or with
// it, never closes the window: the question has No as the button the keys
// go to. The quotation stays with its line, still being typed, and nothing
// is written.
void TestFrmQuotRec::enterAfterEscapeKeepsTheQuotation() {
    QFETCH(QString, where);
    QFETCH(bool, editor);
    QFETCH(bool, quick);
    // In the main window's frame, as the program shows it.
    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    main.resize(1600, 900);
    m_w = new frmQuotRec;
    QMdiSubWindow* sw = mdi->addSubWindow(m_w);
    // The window stays the test's to delete, whatever ends the test.
    const auto keep = qScopeGuard([this] { m_w->setParent(nullptr); });
    QVERIFY(testsupport::showActive(&main));
    sw->show();
    mdi->setActiveSubWindow(sw);
    settle();
    {
        testsupport::Prompts prompts;
        QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
        type(QStringLiteral("tq/"));
        enter();
        prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::Yes);
        enter();
        QVERIFY(prompts.allConsumed());
        enter(); // the date as it is
        type(QStringLiteral("R-11"));
        enter();
        enter(); // the reference date
        type(QStringLiteral("GBH01"));
        QVERIFY(testsupport::enterToGrid());
        type(QStringLiteral("br-6205"));
        enter();
        enter(); // name
        type(QStringLiteral("10"));
        enter();
        enter(); // unit
        type(QStringLiteral("145"));
        enter();
    }
    auto* g = fg();
    QCOMPARE(g->Col(), int(QColAmount));
    QCOMPARE(g->TextMatrix(1, QColTotal), QStringLiteral("1450.00"));
    if (where == QLatin1String("qty") || where == QLatin1String("product")) {
        while (g->Col() > (where == QLatin1String("qty") ? int(QColQty) : int(QColName)))
            press(Qt::Key_Left);
        type(where == QLatin1String("qty") ? QStringLiteral("7") : QStringLiteral("b"));
    } else if (where == QLatin1String("reference")) {
        child<QLineEdit>("TxtBillNo")->setFocus();
        settle();
        QCOMPARE(focusName(), QStringLiteral("TxtBillNo"));
    }
    QCOMPARE(g->isEditing(), editor);

    testsupport::RealBoxes boxes;
    if (quick) {
        // Queued as the window system queues keys typed faster than they are handled.
        QWindow* keysTo = main.windowHandle();
        for (const auto& [key, text] : {std::pair{Qt::Key_Escape, "\x1b"}, std::pair{Qt::Key_Return, "\r"}})
            for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(keysTo,
                                            new QKeyEvent(t, key, Qt::NoModifier, QString::fromLatin1(text)));
        settle();
        QCOMPARE(boxes.asked().size(), editor ? 0 : 1);
        QCOMPARE(g->isEditing(), false);
    } else {
        press(Qt::Key_Escape);
        QCOMPARE(boxes.asked().size(), editor ? 0 : 1);
        QCOMPARE(g->isEditing(), false);
        enter();
    }
    press(Qt::Key_Escape);
    QStringList quit;
    for (int i = editor ? 1 : 2; i > 0; --i)
        quit << QStringLiteral("Are you sure to Quit?");
    QCOMPARE(boxes.asked(), quit);
    QCOMPARE(boxes.focused(), QStringList(quit.size(), QStringLiteral("No")));

    QVERIFY(m_w->isVisible());
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    QCOMPARE(g->TextMatrix(1, QColName), QStringLiteral("BALL BEARING 6205 ZZ"));
    QCOMPARE(g->TextMatrix(1, QColQty), QStringLiteral(" 10"));
    QCOMPARE(g->TextMatrix(1, QColTotal), QStringLiteral("1450.00"));
    QCOMPARE(child<QLineEdit>("TxtParty")->text(), QStringLiteral("GBH01"));
    QCOMPARE(child<QLineEdit>("TxtBillNo")->text(), QStringLiteral("R-11"));
    QCOMPARE(quotations(), 0);
}

void TestFrmQuotRec::refusalsKeepTheEntry() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    // No to the add question: the focus stays in the number box, nothing is typed.
    child<QLineEdit>("TxtDocPrefix")->setText(QStringLiteral("TQ/"));
    prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::No);
    child<QPushButton>("CmdNew")->click();
    settle();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());

    // A quotation without a party is refused with the focus on the party code.
    prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::Yes);
    child<QPushButton>("CmdNew")->click();
    settle();
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    prompts.expect(QStringLiteral("Please select the party."));
    child<QPushButton>("CmdSave")->click();
    settle();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(focusName(), QStringLiteral("TxtParty"));

    // A date after the year is moved to its last day; a party without lines is refused next.
    child<QLineEdit>("TxtParty")->setText(QStringLiteral("gbh01"));
    enter();
    child<ui::DatePicker>("DTPDate")->setDate(QDate(2027, 5, 1));
    prompts.expect(QStringLiteral("Date is after the selected financial year"));
    prompts.expect(QStringLiteral("Please select at least one product."));
    child<QPushButton>("CmdSave")->click();
    settle();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(child<ui::DatePicker>("DTPDate")->date(), QDate(2027, 3, 31));
    QCOMPARE(focusName(), QStringLiteral("Fg"));
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    QVERIFY(!m_w->bSaved());
    QCOMPARE(quotations(), 0);
}

void TestFrmQuotRec::unknownNumberAnsweredNoKeepsTheTypedNumber() {
    testsupport::Prompts prompts;
    const qint32 id = storedQuotation(7);
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    auto* no = child<QLineEdit>("TxtDocNo");
    no->setFocus();
    no->setText(QStringLiteral("9"));
    prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::No);
    enter();
    QVERIFY(prompts.allConsumed());
    // Unlike the other windows, the shown quotation's number does not come back.
    QCOMPARE(no->text(), QStringLiteral("9"));
    QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("TQ/"));
    QCOMPARE(focusName(), QStringLiteral("TxtDocNo"));
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    QVERIFY(!m_w->bAddNew());

    // The stored number shows its quotation again.
    no->setText(QStringLiteral("7"));
    enter();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->lngTrnId, id);
    for (const char* name : {"CmdEdit", "CmdDelete", "CmdSearch"})
        QVERIFY2(child<QPushButton>(name)->isEnabled(), name);
}

void TestFrmQuotRec::browsedQuotationIsReadOnlyAndNeverSaved() {
    testsupport::Prompts prompts;
    const qint32 a = storedQuotation(7, QDate(2026, 4, 20));
    const qint32 b = storedQuotation(8, QDate(2026, 4, 25));
    QVERIFY(open());
    QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("TQ/"));

    press(Qt::Key_PageUp); // the first of the series
    QCOMPARE(m_w->lngTrnId, a);
    press(Qt::Key_PageUp);
    QCOMPARE(m_w->lngTrnId, b);
    prompts.expect(QStringLiteral("Last Bill of the series"));
    press(Qt::Key_PageUp);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->lngTrnId, b);

    auto* g = fg();
    QCOMPARE(g->TextMatrix(1, QColTotal), QStringLiteral("1377.50"));
    QCOMPARE(g->TextMatrix(2, QColUnit), QStringLiteral("Nos"));
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("2309.00"));
    QCOMPARE(child<QComboBox>("CmbParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    for (const char* name : {"CmdEdit", "CmdDelete", "CmdPrint"})
        QVERIFY2(child<QPushButton>(name)->isEnabled(), name);
    for (const char* name : {"CmdSave", "CmdsavePrint"})
        QVERIFY2(!child<QPushButton>(name)->isEnabled(), name);
    QVERIFY(!child<QLineEdit>("TxtParty")->isEnabled());

    // Keys on the grid change nothing while a quotation is on view.
    g->setFocus();
    g->moveTo(1, QColQty);
    settle();
    type(QStringLiteral("99"));
    enter();
    QCOMPARE(g->TextMatrix(1, QColQty), QStringLiteral("10"));

    // Save and Save&Print, even reached directly, write nothing and print nothing.
    bool printed = false;
    WindowRegistry::add(QStringLiteral("RptQuotBill"), WindowRegistry::Kind::Separate, [&printed] {
        printed = true;
        return new QWidget;
    });
    const QString before = m_w->statusText();
    m_w->cmdSave_Click();
    m_w->cmdSavePrint_Click();
    QVERIFY(!m_w->bSaved());
    QVERIFY(!printed);
    QCOMPARE(m_w->statusText(), before);
    QCOMPARE(quotations(), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {b}), 2);

    const QString file = QDir::temp().filePath(QStringLiteral("frmQuotRec.png"));
    QVERIFY(m_w->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

void TestFrmQuotRec::editAsksThePasswordAndRewrites() {
    testsupport::Prompts prompts;
    const qint32 id = storedQuotation();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));

    // A wrong password: no edit.
    VLChkRgt::setEdtDelPassPrompt([] { return QStringLiteral("wrong"); });
    prompts.expect(QStringLiteral("Sorry your passward for Edit / Delete is not correct!"));
    m_w->cmdEdit_Click();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);

    int asked = 0;
    VLChkRgt::setEdtDelPassPrompt([&asked] {
        ++asked;
        return testsupport::kSampleEdtDelPass;
    });
    m_w->cmdEdit_Click();
    QCOMPARE(asked, 1);
    QCOMPARE(m_w->mode(), docservices::DocMode::Edit);
    QCOMPARE(focusName(), QStringLiteral("DTPDate"));
    QVERIFY(!child<QLineEdit>("TxtDocNo")->isEnabled());

    // Remove the second line by emptying its code; change the narration.
    auto* g = fg();
    g->setFocus();
    g->moveTo(2, QColCode);
    settle();
    press(Qt::Key_Backspace); // opens the editor with the code less its last character
    auto* editor = g->textEditor();
    editor->clear();
    enter();
    QCOMPARE(g->Rows(), 3);
    child<QPlainTextEdit>("txtRmk")->setPlainText(QStringLiteral("Revised"));
    child<QPushButton>("CmdSave")->click();
    settle();
    QVERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(quotations(), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {id}), 1);
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ? AND DocRmk = 'Revised' AND DocNo = 7"),
              {id}),
        1);
}

// A stored quantity of four places shows with them, and a clerk who passes
// its cell in Edit with Enter saves it as it was.
void TestFrmQuotRec::storedQuantityShownAndKeptAsStored() {
    testsupport::Prompts prompts;
    const qint32 id = storedQuotation();
    Globals::cnYear.execute(QStringLiteral("UPDATE SPDet SET Qty = 7777.7777 WHERE SPId = ? AND SrNo = 2"),
                            {id});
    auto storedQty = [&] {
        return Globals::cnYear
            .scalar(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 2"), {id})
            .toString();
    };
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    auto* g = fg();
    QCOMPARE(g->TextMatrix(2, QColQty).trimmed(), QStringLiteral("7777.7777"));
    QCOMPARE(g->TextMatrix(2, QColAmount), QuotFmt(C("2414999.98"))); // 7777.7777 x 310.50

    VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    m_w->cmdEdit_Click();
    QCOMPARE(m_w->mode(), docservices::DocMode::Edit);
    g->setFocus();
    g->moveTo(2, QColQty);
    settle();
    press(Qt::Key_F2);
    QVERIFY(g->isEditing());
    enter();
    QCOMPARE(g->TextMatrix(2, QColQty).trimmed(), QStringLiteral("7777.7777"));
    child<QPushButton>("CmdSave")->click();
    settle();
    QVERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(storedQty(), QStringLiteral("7777.7777"));
}

// A line typed by keys, its quantity and then a rate or an amount (and a
// discount percentage): the figures the window shows at once are those the
// store keeps and gives back when the quotation is shown again. An amount no
// two-place rate gives back is told in the status panel; one too small for
// any rate is refused with the reason, the line as it was.
void TestFrmQuotRec::typedFiguresAreTheStoredOnes_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<int>("col"); // the rate or the amount typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("disc");    // the discount percentage typed after it, or empty
    QTest::addColumn<QString>("figures"); // rate amount discVal total, as shown
    QTest::addColumn<QString>("note");    // the status note of an amount not kept
    QTest::newRow("amount over three")
        << "3" << int(QColAmount) << "100" << QString() << "33.33 99.99 0.00 99.99"
        << "An amount of 100.00 over quantity 3 gives Rate 33.33: the amount is 99.99.";
    QTest::newRow("amount over three, 5 %")
        << "3" << int(QColAmount) << "100"
        << "5"
        << "33.33 99.99 5.00 94.99"
        << "An amount of 100.00 over quantity 3 gives Rate 33.33: the amount is 99.99.";
    QTest::newRow("amount a two-place rate keeps")
        << "4" << int(QColAmount) << "250" << QString() << "62.50 250.00 0.00 250.00" << QString();
    QTest::newRow("amount over a four-place quantity")
        << "7777.7777" << int(QColAmount) << "100000" << QString() << "12.86 100022.22 0.00 100022.22"
        << "An amount of 100000.00 over quantity 7777.7777 gives Rate 12.86: the amount is 100022.22.";
    QTest::newRow("three-place rate on a thousand")
        << "1000" << int(QColRate) << "1.005" << QString() << "1.01 1010.00 0.00 1010.00" << QString();
    QTest::newRow("three-place rate on millions")
        << "5778652" << int(QColRate) << "311.988"
        << "2.5"
        << "311.99 1802881637.48 45072040.94 1757809596.54" << QString();
    QTest::newRow("amount too small for a rate")
        << "261" << int(QColAmount) << "1.25" << QString() << QString() << QString();
}

void TestFrmQuotRec::typedFiguresAreTheStoredOnes() {
    QFETCH(QString, qty);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, disc);
    QFETCH(QString, figures);
    QFETCH(QString, note);
    testsupport::Prompts prompts;
    QVERIFY(open());
    type(QStringLiteral("tq/"));
    enter();
    prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    enter(); // the date as it is
    type(QStringLiteral("R-12"));
    enter();
    enter(); // the reference date
    type(QStringLiteral("GBH01"));
    QVERIFY(testsupport::enterToGrid());
    auto* g = fg();
    type(QStringLiteral("br-6205"));
    enter();
    enter(); // name
    type(qty);
    enter();
    enter();                             // unit
    if (col == int(QColAmount)) enter(); // the rate as it is
    QCOMPARE(g->Col(), col);
    auto shown = [g] {
        QStringList f;
        for (const int c : {int(QColRate), int(QColAmount), int(QColDiscVal), int(QColTotal)})
            f << g->TextMatrix(1, c);
        return f.join(QLatin1Char(' '));
    };
    const QString before = shown();
    ui::statusNote(m_w, QString());
    const bool refused = figures.isEmpty();
    if (refused)
        prompts.expect(QStringLiteral("The amount is too small for this quantity: the rate would be 0.00."));
    type(typed);
    enter();
    QVERIFY(prompts.allConsumed());
    if (refused) {
        // The editor keeps the amount typed; the line stays at its default rate.
        QVERIFY(g->isEditing());
        QCOMPARE(g->textEditor()->text(), typed);
        press(Qt::Key_Escape);
        QVERIFY(!g->isEditing());
        QCOMPARE(shown(), before);
        QVERIFY(ui::lastStatusNote().isEmpty());
        return;
    }
    QCOMPARE(ui::lastStatusNote(), note);
    if (!disc.isEmpty()) {
        while (g->Col() != int(QColDiscRate))
            enter();
        type(disc);
        enter();
    }
    QCOMPARE(shown(), figures);
    const QString net = child<QLabel>("LblNet")->text();
    QCOMPARE(net, figures.section(QLatin1Char(' '), 3));

    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    const qint32 id = m_w->savedId();
    const std::optional<QuotDoc> d = LoadQuotation(Globals::cnYear, Globals::cnMaster, kCtx, id);
    QVERIFY(d);
    QCOMPARE(d->lines.size(), 1);
    const QuotLine& l = d->lines.first();
    QCOMPARE(QStringList({QuotFmt(l.rate), QuotFmt(l.amount), QuotFmt(l.discVal), QuotFmt(l.total)})
                 .join(QLatin1Char(' ')),
             figures);
    QCOMPARE(QuotFmt(QuotNet(d->lines)), net);

    // Shown again, the same figures.
    QVERIFY(m_w->ShowDocument(id));
    QCOMPARE(shown(), figures);
    QCOMPARE(child<QLabel>("LblNet")->text(), net);
}

void TestFrmQuotRec::deleteRemovesTheRowsAndLeavesTheWindowIdle() {
    testsupport::Prompts prompts;
    const qint32 id = storedQuotation();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    prompts.expect(QStringLiteral("Are you sure to delete the bill?"), ui::mb::No);
    m_w->cmdDelete_Click();
    QCOMPARE(quotations(), 1);

    prompts.expect(QStringLiteral("Are you sure to delete the bill?"), ui::mb::Yes);
    m_w->cmdDelete_Click();
    QVERIFY(prompts.allConsumed());
    for (const char* table : {"SP", "SPDet", "SPTerm"})
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM %1 WHERE SPId = ?").arg(QLatin1String(table)), {id}),
            0);
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    for (const char* name : {"CmdEdit", "CmdDelete", "CmdPrint", "CmdSave"})
        QVERIFY2(!child<QPushButton>(name)->isEnabled(), name);
    QCOMPARE(fg()->Rows(), 2);
}

void TestFrmQuotRec::printHandsOverTheQuotation() {
    testsupport::Prompts prompts;
    const qint32 id = storedQuotation();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    testsupport::PrintCatch print(QStringLiteral("RptQuotBill"));
    child<QPushButton>("CmdPrint")->click();
    QVERIFY(print.window);
    QVERIFY(print.window->isModal());
    QCOMPARE(print.handed.trnId, id);
    QCOMPARE(print.handed.docId, int(kQuotation));
    // The print window is told what it prints; nothing is sent before it runs.
    QCOMPARE(print.handed.subject, QStringLiteral("Quotation No. TQ/7"));
    QVERIFY(!m_w->statusText().contains(QStringLiteral("sent to print")));
    print.window->close();
}

void TestFrmQuotRec::otherYearsQuotationIsNotShown() {
    testsupport::Prompts prompts;
    const qint32 id = storedQuotation();
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET OldId = 1 WHERE SPId = ?"), {id});
    QVERIFY(open());
    QVERIFY(!m_w->ShowDocument(id));
    prompts.expect(QStringLiteral("No records"));
    press(Qt::Key_PageUp);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->lngTrnId, 0);
}

// Part of a party name typed on the dropped list narrows it to the names
// holding it; Enter takes the highlighted name, or with none shown keeps
// the text and says there is no such account.
void TestFrmQuotRec::partyNameTypedInPart_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code"); // empty: not found
    QTest::newRow("inside a name") << "bearing house"
                                   << "GBH01";
    QTest::newRow("no such party") << "ZZQ" << QString();
}

void TestFrmQuotRec::partyNameTypedInPart() {
    QFETCH(QString, typed);
    QFETCH(QString, code);
    testsupport::Prompts prompts;
    QVERIFY(open());
    enter();
    prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    while (focusName() != QLatin1String("TxtParty"))
        enter();
    enter();
    auto* party = child<QComboBox>("CmbParty");
    QCOMPARE(QApplication::focusWidget(), party->view());
    type(typed);
    QCOMPARE(party->currentText(), typed);
    auto* view = qobject_cast<QListView*>(party->view());
    int shown = 0;
    for (int i = 0; i < party->count(); ++i) {
        if (view->isRowHidden(i)) continue;
        ++shown;
        QVERIFY2(party->itemText(i).contains(typed, Qt::CaseInsensitive), qPrintable(party->itemText(i)));
    }
    QCOMPARE(shown > 0, !code.isEmpty());
    if (code.isEmpty()) prompts.expect(QStringLiteral("There is no account with this name!"));
    enter();
    QTRY_VERIFY(!party->view()->isVisible());
    QTRY_VERIFY(prompts.allConsumed());
    if (code.isEmpty()) {
        QCOMPARE(party->currentText(), typed);
        QCOMPARE(party->findText(typed), -1);
        QCOMPARE(focusName(), QStringLiteral("CmbParty"));
        return;
    }
    QCOMPARE(child<QLineEdit>("TxtParty")->text(), code);
    QCOMPARE(focusName(), QStringLiteral("Fg"));
}

// What the party list offers, its look-ups take, by code and by name.
void TestFrmQuotRec::employeeOfTheListAccepted() {
    ordertest::addEmployeeAccount();
    testsupport::Prompts prompts;
    QVERIFY(open());
    auto* list = child<QComboBox>("CmbParty");
    auto* code = child<QLineEdit>("TxtParty");
    QVERIFY(list->findText(QStringLiteral("ZZ STAFF")) >= 0);
    ui::Validation* v = ui::Validation::of(m_w);
    code->setText(QStringLiteral(" zs1 "));
    QVERIFY(v->validate(code));
    QCOMPARE(ui::tag(code), QStringLiteral("60"));
    QCOMPARE(list->currentText(), QStringLiteral("ZZ STAFF"));
    code->clear();
    list->setEditText(QStringLiteral("zz staff"));
    QVERIFY(v->validate(list));
    QCOMPARE(code->text(), QStringLiteral("ZS1"));
    QCOMPARE(ui::tag(code), QStringLiteral("60"));
    QCOMPARE(prompts.count(), 0);
}

void TestFrmQuotRec::deleteOnTheTermRows_data() {
    QTest::addColumn<bool>("termFirst"); // a term typed before the Delete
    QTest::addColumn<int>("row");        // where Delete is pressed
    QTest::addColumn<int>("termsLeft");
    QTest::newRow("the empty row of an empty grid") << false << 1 << 0;
    QTest::newRow("the empty row below a term") << true << 2 << 1;
    QTest::newRow("a term") << true << 1 << 0;
}

// Delete takes a term after its question; the empty row below the terms is
// never taken, and a term can still be typed in it.
void TestFrmQuotRec::deleteOnTheTermRows() {
    QFETCH(bool, termFirst);
    QFETCH(int, row);
    QFETCH(int, termsLeft);
    testsupport::Prompts prompts;
    QVERIFY(open());
    type(QStringLiteral("tq/"));
    enter();
    prompts.expect(QStringLiteral("Do you want to add new Quotation?"), ui::mb::Yes);
    enter();
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    auto* terms = child<ui::FlexGrid>("fgTerm");
    terms->setFocus();
    settle();
    const auto typeTerm = [&](const QString& name, const QString& value) {
        type(name);
        enter();
        type(value);
        enter();
    };
    if (termFirst) {
        typeTerm(QStringLiteral("payment"), QStringLiteral("30 days"));
        press(Qt::Key_Down);
        QCOMPARE(terms->Rows(), 3);
    }
    while (terms->Row() > row)
        press(Qt::Key_Up);
    QCOMPARE(terms->Row(), row);
    QCOMPARE(terms->Col(), int(TColTerm));
    const bool isTerm = termFirst && row == 1;
    if (isTerm) prompts.expect(QStringLiteral("Are you sure to delete this entry?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    QVERIFY(prompts.allConsumed());
    QCOMPARE(terms->Rows(), termsLeft + 2);
    QCOMPARE(terms->Row(), termsLeft + 1);
    QVERIFY(terms->TextMatrix(termsLeft + 1, TColTerm).isEmpty());

    typeTerm(QStringLiteral("delivery"), QStringLiteral("ex works"));
    QCOMPARE(terms->TextMatrix(termsLeft + 1, TColTermId), QStringLiteral("2"));
    QCOMPARE(terms->TextMatrix(termsLeft + 1, TColValue), QStringLiteral("ex works"));
    QCOMPARE(terms->Rows(), termsLeft + 3);
    QCOMPARE(prompts.count(), isTerm ? 2 : 1);
}

QTEST_MAIN(TestFrmQuotRec)
#include "tst_frmquotrec.moc"
