// The excise purchase-invoice window driven from the keyboard: an invoice
// made from a pending order of the sample company, saved and read back,
// then edited and deleted behind the edit/delete password.

#include "CompanySwitches.h"
#include "Keys.h"
#include "Links.h"
#include "Prompts.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "company/Passwords.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/ReportList.h"
#include "docservices/mdlTextPrint.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/InvoiceChecks.h"
#include "invoices/Register.h"
#include "invoices/frmPur170EX.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Validation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <tuple>

using namespace invoices::excise;
using namespace testsupport;

// Drives the excise purchase-invoice window by keystrokes and direct calls of its handlers, then
// compares what the grid, boxes and labels show with what SQL reads back. Each test starts on a
// sample session of its own, which init makes; open() then creates the window, and makeInvoice or
// shownBehindPassword brings it to a document for the test to change, save or delete. A message
// the window is expected to raise is queued on Prompts ahead of the action that raises it,
// together with the answer where one is needed. cleanup takes the window down before the session
// it worked on.
class TestFrmPur170EX : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init and cleanup around every test function, and around each data row of a
    // function that has a _data slot, so a test can rewrite company settings or order lines
    // without putting them back.
    void init();
    void cleanup();
    void invoiceFromPendingOrder();
    void orderPackingValueComesOver();
    // QTest pairs this slot with the function of the same name without _data and runs that
    // function once for each row added here.
    void headerFromTheFirstLinesOwnOffer_data();
    void headerFromTheFirstLinesOwnOffer();
    void listCellsOfALine();
    void newExciseGoodsName();
    void companySettings();
    void editAndDeleteBehindThePassword();
    void passMarkWrittenWhileInEditIsKept();
    void ownSavesPassAnotherUsersLineChangeStops();
    void browseStepsOneInvoiceAtATime();
    void manyLinesShowAsStored();

private:
    // Searches all descendants of the window by object name and by type, so a right name with the
    // wrong T is not found either. qFatal ends the whole test program rather than one test. m_w
    // has to be set, so open() comes first.
    template <typename T> T* child(const char* name) {
        T* c = m_w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    // Creates the window and shows it active; false when the registry gives no window of this
    // class or it does not become active. The tests and helpers that use child() or m_w depend on
    // it.
    bool open();
    // Needs an opened window. Leaves a new Input bill of party 31 on screen with two order lines
    // taken over, not yet saved: the bill number, the purchase account and the save are left to
    // the caller.
    qint32 makeInvoice(testsupport::Prompts& prompts);
    // PI/40 of party 31, one line, saved through the store behind the
    // edit/delete password "secret", which the prompt then answers, and shown
    // in the window; its key, 0 when it could not be shown.
    qint32 shownBehindPassword();
    // PI/<no> of party 31 on 6 May 2026, bought into account 3 against the party's `billNo`.
    static bills::InvoiceHeader partyBill(qint64 no, const QString& billNo) {
        bills::InvoiceHeader h;
        h.docPref = QStringLiteral("PI/");
        h.docNo = no;
        h.docDate = QDate(2026, 5, 6);
        h.actId = 31;
        h.purActId = 3;
        h.billNo = billNo;
        // Both dates are the day on which init opens the session.
        h.billDate = h.docDate;
        h.billType = bills::BillType::Input;
        return h;
    }

    // m_session owns the sample company. m_w does not own the window: as a QPointer it turns null
    // by itself when the window is destroyed, and cleanup does the deleting.
    std::unique_ptr<testsupport::SampleSession> m_session;
    QPointer<frmPur170EX> m_w;
};

void TestFrmPur170EX::init() {
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
}

void TestFrmPur170EX::cleanup() {
    // The window goes while the session still stands, because it was opened on that session's
    // data. Deleting is harmless when no window was made or it is already gone, as the QPointer is
    // then null.
    delete m_w.data();
    m_session.reset();
}

bool TestFrmPur170EX::open() {
    invoices::registerWindows();
    // The window is created by its registered name, so registerWindows() has to run first. The
    // cast gives null for an object of another class, and the test of m_w below then keeps
    // showActive from being called with null.
    m_w = qobject_cast<frmPur170EX*>(WindowRegistry::create(QStringLiteral("frmPur170EX")));
    return m_w && showActive(m_w);
}

qint32 TestFrmPur170EX::makeInvoice(testsupport::Prompts& prompts) {
    Q_UNUSED(prompts);
    // The party is entered by its user code, as at the keyboard. Reading the code from ActMst ties
    // the typed text to account 31 and not to a spelling fixed here.
    const QString code =
        Globals::cnMaster.scalar(QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActId = 31"))
            .toString();
    m_w->cmdNew_Click();
    settle();
    // QVERIFY and QCOMPARE leave a function by a plain return, which does not fit one that returns
    // a value. This helper therefore only warns, and the checks in the calling test decide whether
    // it fails.
    if (QApplication::focusWidget() != child<QLineEdit>("TxtParty")) qWarning("focus not on the party");
    type(code);
    // Leaving the box by Tab is what looks the typed code up; a combo box index of -1 after it
    // means that no party was found.
    press(Qt::Key_Tab);
    if (child<QComboBox>("CboParty")->currentIndex() < 0) qWarning("party not chosen");
    child<QComboBox>("cmbBillType")->setCurrentIndex(0); // Input

    // The order step, not the challan step.
    takeLinkedLines(QStringLiteral("Purchase Order"), {0, 1});
    // The rows to take, 0 and 1 of the purchase order, are laid down before this click, since the
    // click starts the linking that uses them.
    m_w->CmdLink_Click();
    // The callers go on typing into this window, and key focus needs an active window, so it is
    // activated again after the link step and waited for.
    QApplication::setActiveWindow(m_w);
    if (!QTest::qWaitForWindowActive(m_w)) qWarning("window not active");
    settle();
    return 0;
}

void TestFrmPur170EX::invoiceFromPendingOrder() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    makeInvoice(prompts);
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Invoice  (Linked)"));
    auto* fg = child<ui::FlexGrid>("Fg");
    // One heading row, two order lines and the empty row for the next entry.
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("500"));
    QCOMPARE(fg->TextMatrix(1, ColRate), QStringLiteral("68.50"));
    // The order gives the duty rate of its first line's product.
    QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), QStringLiteral("12.50"));
    // 500 x 68.50 = 34250.00, and 12.50 percent of that is 4281.25. The second line is 500 x 69.00
    // = 34500.00 with a duty of 4312.50, which makes 38812.50.
    QCOMPARE(fg->TextMatrix(1, ColDuty), QStringLiteral("4281.25"));
    QCOMPARE(fg->TextMatrix(2, ColAmount), QStringLiteral("38812.50"));
    QCOMPARE(child<QLineEdit>("TxtOrderNo")->text(), QStringLiteral("PO/1"));
    QVERIFY(!child<QCheckBox>("ChkUpStk")->isChecked());
    QVERIFY(child<QCheckBox>("ChkUpStk")->isEnabled());

    // A quantity above the balance is refused; a lower one runs the line's chain.
    fg->setFocus();
    fg->moveTo(1, ColQty);
    settle();
    prompts.expect(QStringLiteral("Quantity can not more than balance quantity."));
    // 900 is above the 500 that the order line brought over, so Return is refused with the message
    // queued just before.
    type(QStringLiteral("900"));
    press(Qt::Key_Return);
    QVERIFY(fg->isEditing());
    // The refused entry leaves the cell editor open with its text, so the three digits of 900 are
    // removed before 100 is typed. Without this the new digits would join the old ones.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Backspace);
    type(QStringLiteral("100"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("100"));
    // The party is of MType 3: a duty nobody typed follows the quantity and
    // an excise rate, a typed duty stands.
    QCOMPARE(fg->TextMatrix(1, ColDuty), QStringLiteral("856.25"));
    // 100 x 68.50 = 6850.00, which gave 856.25 at the bill's 12.50 percent. A rate of 10 typed
    // into the line replaces that with 685.00.
    fg->moveTo(1, ColExRate);
    settle();
    type(QStringLiteral("10"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, ColDuty), QStringLiteral("685.00"));
    fg->moveTo(1, ColDuty);
    settle();
    type(QStringLiteral("700"));
    press(Qt::Key_Return);
    // Grid row 1 is lines.at(0), as the grid counts its heading row. The typed 700 stands although
    // 10 percent would give 685, so the amount is 6850 + 700 = 7550, and the gross is 7550.00 +
    // 38812.50 = 46362.50.
    const ExciseLine first = m_w->invoice().lines.at(0);
    QCOMPARE(first.assValue, Currency(6850));
    QCOMPARE(first.exRate, Currency(10));
    QCOMPARE(first.duty, Currency(700));
    QCOMPARE(first.amount, Currency(7550));
    QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("46362.50"));

    auto* purAct = child<QComboBox>("cmbPurAct");
    QVERIFY(purAct->count() > 0);
    QTest::keyClick(purAct, Qt::Key_Down);
    settle();
    QVERIFY(purAct->currentIndex() >= 0);
    child<QLineEdit>("TxtBillNo")->setFocus();
    settle();
    type(QStringLiteral("B-77"));
    press(Qt::Key_Tab);

    // Read before the save, so that the voucher amount and the label shown after the save can both
    // be held against what the user saw when saving.
    const QString net = child<QLabel>("LblNet")->text();
    m_w->cmdSave_Click();
    settle();
    settle();
    // The window holds the key of the stored invoice after a good save. When it has none, the last
    // message raised is printed as the reason for the failure.
    QVERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    const qint32 spId = m_w->lngTrnId;

    // Read back: the invoice, its lines, stock, excise register and voucher.
    QCOMPARE(one(QStringLiteral("SELECT Act1Id FROM SP WHERE SPId = ?"), {spId}).toInt(), 31);
    // A bill made from links is stored with status 2, one typed by hand with status 1, as
    // editAndDeleteBehindThePassword checks. The column is trimmed before the compare so that
    // padding does not matter.
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {spId}).toString().trimmed(),
             QStringLiteral("2"));
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {spId}).toInt(), 2);
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toDouble(),
             100.0);
    QCOMPARE(
        one(QStringLiteral("SELECT count(*) FROM EX1 WHERE ExTrnId = ? AND ExDocId = 170"), {spId}).toInt() >
            0,
        true);
    // MdlsDefM leads from the invoice key to the records posted for it: EngnId 1 gives the key of
    // the voucher in File1, EngnId 2 that of the stock header in SF1.
    const qint32 file1 =
        one(QStringLiteral("SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND EngnId = 1 "
                           "AND MdlFrTrnId = ?"),
            {spId})
            .toInt();
    QVERIFY(file1 > 0);
    QCOMPARE(Currency::fromDouble(
                 one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1}).toDouble()),
             orders::Num(net));
    const qint32 sf1 = one(QStringLiteral("SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND EngnId = 2 "
                                          "AND MdlFrTrnId = ?"),
                           {spId})
                           .toInt();
    // The first line alone accounts for 100, so a larger sum shows that the second line reached
    // the stock as well.
    QCOMPARE(one(QStringLiteral("SELECT sum(Qty) FROM SF2 WHERE SF1Id = ?"), {sf1}).toDouble() > 100.0, true);
    // The stock header and the voucher carry the fixed status, not the bill's "2".
    QCOMPARE(one(QStringLiteral("SELECT trim(SttsId) FROM SF1 WHERE SF1Id = ?"), {sf1}).toString(),
             QStringLiteral("1"));
    QCOMPARE(one(QStringLiteral("SELECT trim(SttsId) FROM File1 WHERE File1Id = ?"), {file1}).toString(),
             QStringLiteral("1"));

    QCOMPARE(one(QStringLiteral("SELECT BillNo FROM SP WHERE SPId = ?"), {spId}).toString(),
             QStringLiteral("B-77"));

    // The party's bill number is taken: found trimmed and in any case, not for
    // another party, not for the invoice itself.
    const QString number =
        one(QStringLiteral("SELECT ifnull(DocPref, '') || DocNo FROM SP WHERE SPId = ?"), {spId}).toString();
    QCOMPARE(
        FindBillNoUse(Globals::cnYear, Globals::intNewId, Globals::intOldId, 31, QStringLiteral(" b-77 "), 0),
        number);
    QCOMPARE(
        FindBillNoUse(Globals::cnYear, Globals::intNewId, Globals::intOldId, 32, QStringLiteral("B-77"), 0),
        QString());
    // The last argument names an invoice to leave out of the search, and 0 leaves out none. With
    // its own key given, an invoice does not collide with the number it already carries.
    QCOMPARE(FindBillNoUse(Globals::cnYear, Globals::intNewId, Globals::intOldId, 31, QStringLiteral("B-77"),
                           spId),
             QString());

    // Shown again after the save: the same net and the duty rate it was saved with.
    QCOMPARE(child<QLabel>("LblNet")->text(), net);
    QCOMPARE(one(QStringLiteral("SELECT ExcRate FROM SP WHERE SPId = ?"), {spId}).toDouble(), 12.5);
    QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), QStringLiteral("12.50"));
    // The sales-tax form: "15 EC Form" for a new bill, the stored form on display.
    QCOMPARE(one(QStringLiteral("SELECT STaxType FROM SP WHERE SPId = ?"), {spId}).toInt(), 8);
    // The form is changed in the table behind the window's back, so "Form C" can appear only if
    // ShowDocument reads the stored code 5 and does not fall back on the 8 given to a new bill.
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET STaxType = 5 WHERE SPId = ?"), {spId});
    QVERIFY(m_w->ShowDocument(spId));
    QCOMPARE(child<QComboBox>("CmbSTaxType")->currentText(), QStringLiteral("Form C"));
    m_w->grab().save(QDir::temp().filePath(QStringLiteral("frmPur170EX.png")));

    // A bill made from links is deleted and entered again, never edited.
    prompts.expect(QStringLiteral("Hence can't Edit."));
    m_w->cmdEdit_Click();
    settle();
    // Save staying disabled is the sign that the window did not go into Edit; the password tests
    // read the button in the same way.
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());

    // Print hands the invoice, its kind and the net in words to the print window.
    qint32 handedId = 0;
    int handedKind = 0;
    QString words;
    QPointer<QWidget> printWindow;
    // Registers a factory under the name that Print opens. It copies the hand-over into the locals
    // above and returns a bare widget, so the values can be checked without a real print window.
    WindowRegistry::add(QStringLiteral("RptWIPSales"), WindowRegistry::Kind::Child,
                        [&](const DocHandOver& h) {
                            handedId = h.trnId;
                            handedKind = h.docId;
                            words = h.amtWords;
                            printWindow = new QWidget;
                            return printWindow.data();
                        });
    m_w->cmdPrint_Click();
    settle();
    QCOMPARE(handedId, spId);
    QCOMPARE(handedKind, 170);
    // The QPointer is null if the widget has already been destroyed, in which case this delete
    // does nothing.
    delete printWindow.data();
    QCOMPARE(words, mdlTextPrint::GetAmtInWords(orders::Num(net)));
    QVERIFY(!words.isEmpty());
}

// The order with taxes per line keeps a packing typed as a value with a
// percent of 0; Load from Link brings the value over with the line.
// PO/1 was made from the requisition BR/1 (06/04/2026). Walking two link
// steps back reaches the requisition for the figures, while the order number
// and date stay those of the offer the lines were picked from.
void TestFrmPur170EX::headerFromTheFirstLinesOwnOffer_data() {
    QTest::addColumn<int>("steps");
    QTest::newRow("one step") << 1;
    QTest::newRow("two steps") << 2;
}

void TestFrmPur170EX::headerFromTheFirstLinesOwnOffer() {
    QFETCH(int, steps);
    // Sets how many link steps back this kind of document walks, before the window is opened and
    // linked. With 1 and with 2 the header has to name PO/1 and its own date, even though two
    // steps reach the requisition behind it.
    Globals::cnFormDef.execute(
        QStringLiteral("UPDATE LinkStepSN SET Steps = ? WHERE NewId = 1 AND DocId = 170 AND DocType = '1'"),
        {steps});
    testsupport::Prompts prompts;
    QVERIFY(open());
    makeInvoice(prompts);
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Invoice  (Linked)"));
    QCOMPARE(child<QLineEdit>("TxtOrderNo")->text(), QStringLiteral("PO/1"));
    QCOMPARE(child<ui::DatePicker>("DTPOrderDate")->date(), QDate(2026, 4, 10));
}

// The order line is changed before the window exists. With a percent of 0 a packing worked out
// from the rate would be 0.00, so the 50.00 seen in the grid can only be the value carried over
// from the order.
void TestFrmPur170EX::orderPackingValueComesOver() {
    // PO/1's second line (500 of product 2 at 69.00) packed for 50.00.
    Globals::cnYear.execute(QStringLiteral(
        "UPDATE SPOrdDet SET PackChrgRate = 0, PackChrgVal = 50 WHERE SPOrdId = 2 AND SrNo = 2"));
    testsupport::Prompts prompts;
    QVERIFY(open());
    makeInvoice(prompts);
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(1, ColPackVal), QStringLiteral("0.00"));
    QCOMPARE(fg->TextMatrix(2, ColPackVal), QStringLiteral("50.00"));
    // Packing is part of the value that bears duty: 34500.00 + 50.00 = 34550.00, 12.50 percent of
    // it is 4318.75, and together they make 38868.75. The first line keeps a packing of 0.00.
    QCOMPARE(fg->TextMatrix(2, ColAssValue), QStringLiteral("34550.00"));
    QCOMPARE(fg->TextMatrix(2, ColDuty), QStringLiteral("4318.75"));
    QCOMPARE(fg->TextMatrix(2, ColAmount), QStringLiteral("38868.75"));
    QCOMPARE(child<QLabel>("lblPackCh")->text().toDouble(), 50.0);

    child<QLineEdit>("TxtBillNo")->setFocus();
    settle();
    type(QStringLiteral("B-78"));
    press(Qt::Key_Tab);
    auto* purAct = child<QComboBox>("cmbPurAct");
    QTest::keyClick(purAct, Qt::Key_Down);
    settle();
    const QString net = child<QLabel>("LblNet")->text();
    m_w->cmdSave_Click();
    settle();
    QVERIFY2(m_w->lngTrnId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT PackChrgVal FROM SPDet WHERE SPId = ? AND SrNo = 2"), {m_w->lngTrnId})
                 .toDouble(),
             50.0);
    // The same net after the save shows that the typed packing value survived storing, and was not
    // worked out again from its percent of 0.
    QCOMPARE(child<QLabel>("LblNet")->text(), net);
}

void TestFrmPur170EX::listCellsOfALine() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    makeInvoice(prompts);
    auto* fg = child<ui::FlexGrid>("Fg");
    QVERIFY(fg->Rows() >= 3);
    // The window is itself the handler of its grid. The test calls commitCell on it directly, so a
    // chosen list item can be handed over without opening an editor in the cell.
    auto* handler = static_cast<ui::FlexGridHandler*>(m_w.data());
    // Builds the commit for a choice in a list cell of row 2, which is lines.at(1). An index of -1
    // stands for nothing chosen and carries no data and no text. A failed QCOMPARE in here leaves
    // only the lambda, so the test goes on to its own checks.
    auto commit = [&](int col, QComboBox* list, int index) {
        ui::GridCommit c;
        c.row = 2;
        c.col = col;
        c.kind = ui::GridEditor::List;
        c.listIndex = index;
        c.itemData = index >= 0 ? list->itemData(index) : QVariant();
        c.text = index >= 0 ? list->itemText(index) : QString();
        c.editor = list;
        QCOMPARE(handler->commitCell(*fg, c), ui::GridCommitResult::Accept);
        // The visible text is written here once the handler has been called, and an index of -1
        // clears the cell. The id column is not touched here, so what the checks below find in it
        // comes from commitCell.
        if (!c.text.isEmpty() || index < 0) fg->setTextMatrix(2, col, c.text);
    };

    // A tax type changes no figure of the line: only its code is kept.
    auto* taxList = child<QComboBox>("cmbPrdTax");
    const ExciseLine before = m_w->invoice().lines.at(1);
    // Each code is compared with the line as it stood before the first choice, so a small change
    // in the figures cannot build up unseen from one code to the next.
    for (const int code : {3, 2, 11}) {
        commit(ColTaxType, taxList, taxList->findData(code));
        const ExciseLine l = m_w->invoice().lines.at(1);
        QCOMPARE(l.taxTypeCode, code);
        QCOMPARE(l.taxRate, before.taxRate);
        QCOMPARE(l.taxVal, before.taxVal);
        QCOMPARE(l.amount, before.amount);
    }
    commit(ColTaxType, taxList, -1);
    QCOMPARE(m_w->invoice().lines.at(1).taxTypeCode, 0);

    // Unit and packing keep the id of the item chosen; none empties both cells.
    auto* units = child<QComboBox>("CboUnit");
    auto* packs = child<QComboBox>("CboPack");
    for (auto [col, idCol, list] :
         {std::tuple{int(ColUnit), int(ColUnitId), units}, std::tuple{int(ColPack), int(ColPackId), packs}}) {
        // An empty list has no item to choose, and its last index would be -1, the same as
        // choosing none.
        if (list->count() == 0) continue;
        const int last = list->count() - 1;
        commit(col, list, last);
        QCOMPARE(fg->TextMatrix(2, idCol), list->itemData(last).toString());
        QCOMPARE(fg->TextMatrix(2, col), list->itemText(last));
        commit(col, list, -1);
        QCOMPARE(fg->TextMatrix(2, idCol), QString());
        QCOMPARE(fg->TextMatrix(2, col), QString());
    }
}

void TestFrmPur170EX::newExciseGoodsName() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    m_w->cmdNew_Click();
    settle();
    auto* goods = child<QComboBox>("CboExGood");
    auto count = [] {
        return Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM ExGood")).toInt();
    };
    const int before = count();
    // The key expected for the new name is taken before anything is added: one above the highest
    // in use, or 1 for an empty table, where max() is null and ifnull turns it into 0.
    const qint32 next =
        Globals::cnMaster.scalar(QStringLiteral("SELECT ifnull(max(ExGoodId), 0) + 1 FROM ExGood")).toInt();
    ui::Validation* v = ui::Validation::of(m_w);

    // No: nothing is added and the box is not left.
    goods->setEditText(QStringLiteral("Brass Rods"));
    prompts.expect(QStringLiteral("Excisable Goods Name not found."), ui::mb::No);
    // A false result keeps the user in the box, and the unchanged count shows that nothing was
    // written on the way.
    QVERIFY(!v->validate(goods));
    QCOMPARE(count(), before);

    // Yes: stored under the next key and selected.
    prompts.expect(QStringLiteral("Do you want add new one?"), ui::mb::Yes);
    // The refused name is still in the box, so this validates the same text again, now with Yes as
    // the answer.
    QVERIFY(v->validate(goods));
    QCOMPARE(count(), before + 1);
    QCOMPARE(
        Globals::cnMaster.scalar(QStringLiteral("SELECT ExGoodName FROM ExGood WHERE ExGoodId = ?"), {next})
            .toString(),
        QStringLiteral("Brass Rods"));
    QCOMPARE(goods->currentData().toInt(), next);

    // The name again, spaced and in another case, is found and not added twice.
    goods->setCurrentIndex(-1);
    // The selection is cleared first because setting index -1 also empties the edit text. With
    // nothing selected, the right key afterwards can only come from matching the typed name.
    goods->setEditText(QStringLiteral("  brass RODS "));
    QVERIFY(v->validate(goods));
    QCOMPARE(count(), before + 1);
    QCOMPARE(goods->currentData().toInt(), next);
    // Two questions in all, one answered No and one Yes: the third validation found the name and
    // did not ask.
    QCOMPARE(prompts.count(), 2);
}

void TestFrmPur170EX::companySettings() {
    testsupport::Prompts prompts;
    // The old row is removed first, so the one inserted next is the only setting for this
    // document. Both settings are in place before open(), as the note and the hidden boxes are
    // checked right after it.
    Globals::cnMaster.execute(QStringLiteral("DELETE FROM DocValid WHERE NewId = ? AND DocId = 170"),
                              {Globals::intNewId});
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO DocValid (NewId, DocType, DocId, DocValid, DocNote) VALUES (?, '1', 170, "
                       "'1', ?)"),
        {Globals::intNewId, QStringLiteral("Every field is needed.")});
    Globals::cnFormDef.execute(QStringLiteral("DELETE FROM DocSet WHERE NewId = ? AND DocId = 170"),
                               {Globals::intNewId});
    // Positions 12 (GRN) and 15 (job and colour) hide; 16 holds a letter, 18 is missing.
    Globals::cnFormDef.execute(
        QStringLiteral(
            "INSERT INTO DocSet (NewId, DocId, ERPDocType, LocId, Set1) VALUES (?, 170, '1', ?, ?)"),
        {Globals::intNewId, Globals::intLocId, QStringLiteral("111111111110110x1")});
    QVERIFY(open());
    QCOMPARE(child<QLabel>("lblNote")->text(), QStringLiteral("Note : Every field is needed."));
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false for a
    // box whose parent is not showing, which would blur the two lists. Counted from 1, the zeros
    // of Set1 are at 12 and 15, and each of them hides two boxes.
    for (const char* hidden : {"TxtGRNNo", "DTPGRNDate", "TxtJW", "TxtColor"})
        QVERIFY2(child<QWidget>(hidden)->isHidden(), hidden);
    for (const char* shown : {"txtLRNo", "TxtOrderNo", "TxtDestination", "txtVehNo", "TxtTnpt"})
        QVERIFY2(!child<QWidget>(shown)->isHidden(), shown);

    // Strict: a bill without the despatch details is not saved.
    makeInvoice(prompts);
    // The count is compared with itself and not with zero, so invoices already in the company do
    // not matter.
    const int before = one(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 170")).toInt();
    prompts.expect(QStringLiteral("Enter DC No."));
    m_w->cmdSave_Click();
    settle();
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 170")).toInt(), before);
    // Save stays enabled after the refusal, so the bill is still open for the missing details to
    // be filled in.
    QVERIFY(child<QPushButton>("CmdSave")->isEnabled());
}

void TestFrmPur170EX::editAndDeleteBehindThePassword() {
    testsupport::Prompts prompts;
    testsupport::companySwitches().useMinimalPasswordWork(true);
    // NewRes2 of the company's row holds the hash of the edit/delete password, while the prompt
    // set below answers with plain text.
    Globals::cnSysDb2.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"),
                              {company::Passwords::hash(QStringLiteral("secret")), Globals::intNewId});
    QString typed;
    // The prompt reads typed at the moment it is called, so assigning typed before a click decides
    // which password that click gets.
    VLChkRgt::setEdtDelPassPrompt([&typed] { return typed; });

    // An invoice typed by hand: product by code, quantity and rate.
    QVERIFY(open());
    m_w->cmdNew_Click();
    settle();
    child<QComboBox>("cmbBillType")->setCurrentIndex(0); // Input
    // After New the focus is on the party box, which makeInvoice checks, and setting a combo box
    // index in code does not move it. The code therefore lands in the party box without a
    // setFocus.
    type(Globals::cnMaster.scalar(QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActId = 33"))
             .toString());
    press(Qt::Key_Tab);
    // The party list drops open as it takes the focus.
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    auto* fg = child<ui::FlexGrid>("Fg");
    fg->setFocus();
    fg->moveTo(1, ColCode);
    settle();
    type(QStringLiteral("RM-EN8-32"));
    press(Qt::Key_Return);
    QCOMPARE(fg->TextMatrix(1, ColName), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"));
    // The heading, the line just entered and the empty row that follows it.
    QCOMPARE(fg->Rows(), 3);
    for (const auto& [col, text] :
         {std::pair{int(ColQty), "10"}, {int(ColRate), "50"}, {int(ColExRate), "10"}}) {
        fg->moveTo(1, col);
        settle();
        type(QString::fromLatin1(text));
        press(Qt::Key_Return);
    }
    // 10 x 50 = 500.00, 10 percent duty is 50.00, and the amount is 550.00.
    QCOMPARE(fg->TextMatrix(1, ColDuty), QStringLiteral("50.00"));
    QCOMPARE(fg->TextMatrix(1, ColAmount), QStringLiteral("550.00"));
    QTest::keyClick(child<QComboBox>("cmbPurAct"), Qt::Key_Down);
    settle();
    m_w->cmdSave_Click();
    settle();
    const qint32 spId = m_w->lngTrnId;
    QVERIFY2(spId > 0, qPrintable(prompts.lastText()));
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {spId}).toString().trimmed(),
             QStringLiteral("1"));

    // A wrong password leaves the invoice as it is.
    typed = QStringLiteral("guess");
    prompts.expect(QStringLiteral("Sorry your passward for Edit / Delete is not correct!"));
    m_w->cmdEdit_Click();
    settle();
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());

    typed = QStringLiteral("secret");
    m_w->cmdEdit_Click();
    settle();
    QVERIFY(child<QPushButton>("CmdSave")->isEnabled());
    fg->setFocus();
    fg->moveTo(1, ColQty);
    settle();
    type(QStringLiteral("12"));
    press(Qt::Key_Return);
    // The duty was never typed, so it still follows the quantity after the invoice was stored and
    // opened again: 12 x 50 = 600.00, duty 60.00, amount 660.00.
    QCOMPARE(fg->TextMatrix(1, ColAmount), QStringLiteral("660.00"));
    m_w->cmdSave_Click();
    settle();
    QVERIFY(m_w->bSaved());
    // The edit is written back under the key the invoice already had.
    QCOMPARE(m_w->lngTrnId, spId);
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toDouble(),
             12.0);
    QCOMPARE(one(QStringLiteral("SELECT EDVal FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toDouble(),
             60.0);
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 170 AND SPId = ?"), {spId}).toInt(),
             1);

    typed = QStringLiteral("guess");
    prompts.expect(QStringLiteral("Sorry your passward for Edit / Delete is not correct!"));
    m_w->cmdDelete_Click();
    settle();
    QCOMPARE(one(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ?"), {spId}).toInt(), 1);

    typed = QStringLiteral("secret");
    // The right password alone does not delete: the window still asks for a confirmation, which is
    // answered Yes here.
    prompts.expect(QStringLiteral("Are you sure"), ui::mb::Yes);
    m_w->cmdDelete_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    // The delete has to take the dependent rows along with the header. EX1 is checked apart from
    // these tables because it finds its document by ExTrnId together with ExDocId.
    for (const char* table : {"SP", "SPDet", "SP1"})
        QCOMPARE(
            one(QStringLiteral("SELECT count(*) FROM %1 WHERE SPId = ?").arg(QLatin1String(table)), {spId})
                .toInt(),
            0);
    QCOMPARE(
        one(QStringLiteral("SELECT count(*) FROM EX1 WHERE ExTrnId = ? AND ExDocId = 170"), {spId}).toInt(),
        0);
    // With its invoice deleted the window no longer refers to a document, and 0 stands for none.
    QCOMPARE(m_w->lngTrnId, 0);
    // The lambda holds a reference to the local typed, which ends with this function.
    VLChkRgt::setEdtDelPassPrompt({});
}

qint32 TestFrmPur170EX::shownBehindPassword() {
    testsupport::companySwitches().useMinimalPasswordWork(true);
    Globals::cnSysDb2.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = ? WHERE NewId = ?"),
                              {company::Passwords::hash(QStringLiteral("secret")), Globals::intNewId});
    VLChkRgt::setEdtDelPassPrompt([] { return QStringLiteral("secret"); });

    bills::SaveRequest req;
    // A reference into the request, so filling h fills what SaveInvoice is given.
    bills::InvoiceHeader& h = req.doc.header;
    h = partyBill(40, QStringLiteral("TP-40"));
    h.chapterHead = QStringLiteral("8483");
    bills::InvoiceLine l;
    l.srNo = 1;
    l.prdId = 1;
    l.unitId = 2;
    l.qty = Currency(10);
    l.rate = Currency(50);
    // The store is handed finished figures, so 10 x 50 = 500 is entered for the line and again as
    // the net in the footer.
    l.amount = Currency(500);
    req.doc.lines = {l};
    req.doc.footer.net = Currency(500);
    const bills::InvoiceContext ctx{1, 2, 1, 0, QString(), QStringLiteral("1")};
    const bills::SaveResult saved =
        bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
    if (!saved.ok) qWarning("%s", qPrintable(saved.message));
    // Evaluated from left to right: the window is opened only after a good save, and ShowDocument
    // is called only on an opened window. A failure at any of the three steps gives 0.
    if (!saved.ok || !open() || !m_w->ShowDocument(saved.spId)) return 0;
    settle();
    return saved.spId;
}

// The invoice is open in Edit when bill passing, on a connection of its own,
// marks it: the window's save is refused and the mark stays.
void TestFrmPur170EX::passMarkWrittenWhileInEditIsKept() {
    testsupport::Prompts prompts;
    const qint32 spId = shownBehindPassword();
    QVERIFY(spId > 0);
    m_w->cmdEdit_Click();
    settle();
    QVERIFY(child<QPushButton>("CmdSave")->isEnabled());
    // An edit of the window's own. The empty DocRmk checked at the end shows that the refused save
    // stored none of it.
    child<QPlainTextEdit>("txtRmk")->setPlainText(QStringLiteral("edited"));

    // A second connection to the same year file stands in for another program, so the window gets
    // no notice of the change and has to find it when saving. Here the change comes after Edit was
    // clicked.
    db::Connection other;
    other.open(Globals::cnYear.path(), Globals::dbKey());
    other.execute(QStringLiteral("UPDATE SP SET TermsDelevary = '24HOLD: rate dispute' WHERE SPId = ?"),
                  {spId});
    prompts.expect(QStringLiteral("This bill's pass mark or chapter head was changed meanwhile."));
    m_w->cmdSave_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    QVERIFY(!m_w->bSaved());
    QCOMPARE(one(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {spId}).toString(),
             QStringLiteral("24HOLD: rate dispute"));
    QCOMPARE(one(QStringLiteral("SELECT DocRmk FROM SP WHERE SPId = ?"), {spId}).toString(), QString());
    VLChkRgt::setEdtDelPassPrompt({});
}

void TestFrmPur170EX::browseStepsOneInvoiceAtATime() {
    testsupport::Prompts prompts;
    m_session->folder().openCompany(1, 1);
    QVERIFY(open());
    auto* no = child<QLineEdit>("TxtDocNo");
    QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("PI/"));
    auto* up = child<QPushButton>("cmdUp");
    auto* down = child<QPushButton>("cmdDown");
    // With no invoice shown yet, the first Up goes to number 1 and the second to 2. A third finds
    // nothing further, gives the message and stays on 2; Down goes back to 1 and stops there in
    // the same way.
    up->click();
    settle();
    QCOMPARE(no->text(), QStringLiteral("1"));
    up->click();
    settle();
    QCOMPARE(no->text(), QStringLiteral("2"));
    prompts.expect(QStringLiteral("Last Bill of the series"));
    up->click();
    settle();
    QCOMPARE(no->text(), QStringLiteral("2"));
    down->click();
    settle();
    QCOMPARE(no->text(), QStringLiteral("1"));
    prompts.expect(QStringLiteral("First Bill of the series"));
    down->click();
    settle();
    QCOMPARE(no->text(), QStringLiteral("1"));
    // Page Up and Page Down in the prefix box act as the two buttons.
    auto* prefix = child<QLineEdit>("TxtDocPrefix");
    QTest::keyClick(prefix, Qt::Key_PageUp);
    settle();
    QCOMPARE(no->text(), QStringLiteral("2"));
    QTest::keyClick(prefix, Qt::Key_PageDown);
    settle();
    QCOMPARE(no->text(), QStringLiteral("1"));
    QVERIFY(prompts.allConsumed());
}

// The saved invoice stays on screen and the window notes it again after its
// own save, so the same user's next Edit and Save go through; a line another
// user changed meanwhile stops the one after, until it is shown again.
// A bill of a few hundred lines of every product, unit, packing, tax type and
// Excise/ST choice shows each stored line in its cells and the footer that the
// save posted.
void TestFrmPur170EX::manyLinesShowAsStored() {
    // What the master tables say about a product, kept to serve both when the lines are made and
    // when the cells are checked.
    struct Product {
        qint32 id, unitId;
        QString code, name, unit;
    };
    QList<Product> products;
    // The fixed order matters: line i takes product i modulo the list size, and the check below
    // works the product out again from the row number. The left join keeps a product without a
    // unit, with an empty unit name.
    for (db::Recordset rs = Globals::cnMaster.query(QStringLiteral(
             "SELECT p.PrdId, p.PrdUnit1Id, p.PrdCode, p.PrdName, u.UnitSName FROM PrdMst p "
             "LEFT JOIN UnitMst u ON u.UnitId = p.PrdUnit1Id WHERE p.NewId = 1 ORDER BY p.PrdId"));
         !rs.eof(); rs.next())
        products.append({rs.value(0).toInt(), rs.value(1).toInt(), rs.value(2).toString(),
                         rs.value(3).toString(), rs.value(4).toString()});
    QVERIFY(products.size() > 2);
    // min() over an empty table is null and toInt() makes it 0, which the check below catches.
    const qint32 packId = Globals::cnMaster.scalar(QStringLiteral("SELECT min(TypeId) FROM PackMst")).toInt();
    QVERIFY(packId > 0);
    const QString packType =
        Globals::cnMaster.scalar(QStringLiteral("SELECT PackType FROM PackMst WHERE TypeId = ?"), {packId})
            .toString();

    constexpr int kLines = 300;
    bills::SaveRequest req;
    req.doc.header = partyBill(41, QStringLiteral("MANY-1"));
    req.doc.charges.excRate = Currency(12);
    req.doc.footer.addOthRate = Currency(2);
    req.doc.footer.transIns = *Currency::fromString(QStringLiteral("35.40"));
    QList<ExciseLine> lines;
    for (int i = 0; i < kLines; ++i) {
        const Product& p = products.at(i % products.size());
        ExciseLine l;
        l.srNo = i + 1;
        l.prdId = p.id;
        l.unitId = p.unitId;
        l.packId = i % 4 == 0 ? packId : 0;
        l.nos = Currency(i % 3);
        l.qty = *Currency::fromString(QStringLiteral("%1.%2").arg(3 + i % 7).arg(i % 10));
        l.rate = *Currency::fromString(QStringLiteral("%1.25").arg(10 + i % 50));
        l.discRate = Currency(i % 5);
        l.packRate = Currency(i % 2);
        l.exRate = Currency(12);
        l.ecessRate = Currency(2);
        l.hecessRate = Currency(1);
        l.taxRate = Currency(4 + i % 2);
        l.taxTypeCode = i % 3 == 0 ? 0 : 2;
        l.exciseSt = i % 5 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        l.remark = QStringLiteral("line %1").arg(i + 1);
        // Works out the line's values from its quantity and rates, so it has to come after those
        // are set and before the line is added to the list.
        RunChain(l, 1, {});
        lines.append(l);
    }
    FooterInput charges;
    charges.addOthRate = req.doc.footer.addOthRate;
    charges.transIns = req.doc.footer.transIns;
    // The rate of 2 is named as the edited field and the value that belongs to it is read from the
    // totals. Value, rounding and net are then copied into the footer, because the store is handed
    // finished figures.
    charges.edited = EditedField::AddRate;
    const Totals t = CalcTotals(lines, charges);
    req.doc.footer.addOthVal = t.addOthVal;
    req.doc.footer.round = t.round;
    req.doc.footer.net = t.net;
    for (const ExciseLine& l : lines)
        req.doc.lines.append(l);
    const bills::InvoiceContext ctx{1, 2, 1, 0, QString(), QStringLiteral("1")};
    const bills::SaveResult saved =
        bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    QVERIFY(open());
    // Another bill first, so that the grid is filled anew.
    const qint32 other =
        one(QStringLiteral("SELECT min(SPId) FROM SP WHERE DocId = 170 AND SPId <> ?"), {saved.spId}).toInt();
    // min() is null when there is no other invoice, which toInt() turns into 0, and the detour is
    // then skipped.
    if (other > 0) QVERIFY(m_w->ShowDocument(other));
    QVERIFY(m_w->ShowDocument(saved.spId));
    settle();

    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), kLines + 2);
    // Row 301 already carries the next serial number but has no product: it is the empty row for
    // further entry.
    QCOMPARE(fg->TextMatrix(kLines + 1, ColSrNo), QString::number(kLines + 1));
    QCOMPARE(fg->TextMatrix(kLines + 1, ColPrdId), QString());
    // Rates and values are shown with two decimals, while number and quantity go without padding,
    // like the 68.50 and 500 of the order's first line.
    auto two = [](const QVariant& v) { return Currency::fromDouble(v.toDouble()).toString(2); };
    Currency gross, duty;
    int row = 0;
    for (db::Recordset rs = Globals::cnYear.query(
             QStringLiteral(
                 "SELECT SrNo, PrdId, Qty, Rate, Disc1Val, PackChrgVal, EDVal, EcessVal, HECessVal, "
                 "STax1Rate, STax1Val, PrdExt3, PrdExt5, ArtNo, Disc1Rate FROM SPDet WHERE SPId = ? ORDER BY "
                 "SrNo"),
             {saved.spId});
         !rs.eof(); rs.next()) {
        ++row;
        // The index counts the columns of the SELECT above from 0: 2 is the quantity, 6 the duty,
        // 13 the number, 14 the discount rate. A column put into the middle of that list shifts
        // the indexes used below.
        const auto m = [&rs](int i) { return Currency::fromDouble(rs.value(i).toDouble()); };
        // Rows count from 1 and the lines were made from 0, so row - 1 leads back to the product
        // the line was given.
        const Product& p = products.at((row - 1) % products.size());
        QCOMPARE(rs.value(1).toInt(), p.id);
        const QString ext5 = rs.value(12).toString();
        // A number of 0 is shown as an empty cell, which is the case for every third line, and
        // only every fourth line has a packing.
        const QStringList want{
            rs.value(0).toString(),
            p.code,
            p.name,
            m(13).isZero() ? QString() : m(13).toString(),
            (row - 1) % 4 == 0 ? packType : QString(),
            m(2).toString(),
            p.unit,
            two(rs.value(3)),
            two(rs.value(14)),
        };
        const QStringList got{
            fg->TextMatrix(row, ColSrNo), fg->TextMatrix(row, ColCode), fg->TextMatrix(row, ColName),
            fg->TextMatrix(row, ColNos),  fg->TextMatrix(row, ColPack), fg->TextMatrix(row, ColQty),
            fg->TextMatrix(row, ColUnit), fg->TextMatrix(row, ColRate), fg->TextMatrix(row, ColDiscRate)};
        QCOMPARE(got, want);
        const Currency ass = (m(2) * m(3)).round(2) - m(4) + m(5);
        const Currency amount = (ass + m(6) + m(7) + m(8) + m(10)).round(2);
        const QStringList wantFigures{two(rs.value(4)),       two(rs.value(5)),  ass.toString(2),
                                      two(rs.value(6)),       two(rs.value(7)),  two(rs.value(8)),
                                      two(rs.value(9)),       two(rs.value(10)), amount.toString(2),
                                      rs.value(11).toString()};
        const QStringList gotFigures{fg->TextMatrix(row, ColDiscVal),  fg->TextMatrix(row, ColPackVal),
                                     fg->TextMatrix(row, ColAssValue), fg->TextMatrix(row, ColDuty),
                                     fg->TextMatrix(row, ColECessVal), fg->TextMatrix(row, ColHECessVal),
                                     fg->TextMatrix(row, ColTaxRate),  fg->TextMatrix(row, ColTaxVal),
                                     fg->TextMatrix(row, ColAmount),   fg->TextMatrix(row, ColRemark)};
        QCOMPARE(gotFigures, wantFigures);
        QCOMPARE(fg->TextMatrix(row, ColExcSt),
                 ext5.mid(1, 1) == QLatin1String("1") ? QStringLiteral("ST") : QStringLiteral("Excise"));
        QCOMPARE(fg->TextMatrix(row, ColTaxType).isEmpty(), ext5.left(1).toInt() < 1);
        QCOMPARE(fg->TextMatrix(row, ColPrdId), QString::number(p.id));
        gross += amount;
        duty += m(6);
    }
    // Without this count, a query that returned no rows or too few would pass the loop unnoticed.
    QCOMPARE(row, kLines);
    QCOMPARE(child<QLabel>("LblGross")->text(), gross.toString(2));
    QCOMPARE(child<QLabel>("lblExcVal")->text(), duty.toString(2));
    const QVariantList spRow{saved.spId};
    QCOMPARE(child<QLineEdit>("txtAddOthVal")->text(),
             two(one(QStringLiteral("SELECT SurVal FROM SP WHERE SPId = ?"), spRow)));
    QCOMPARE(child<QLineEdit>("txtTransIns")->text(), QStringLiteral("35.40"));
    QCOMPARE(child<QLineEdit>("TxtRound")->text(),
             two(one(QStringLiteral("SELECT RoundUp FROM SP WHERE SPId = ?"), spRow)));
    // The net is checked against the voucher posted for the invoice, found through MdlsDefM as in
    // invoiceFromPendingOrder.
    const qint32 file1 =
        one(QStringLiteral("SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND EngnId = 1 "
                           "AND MdlFrTrnId = ?"),
            spRow)
            .toInt();
    QCOMPARE(child<QLabel>("LblNet")->text(),
             two(one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1})));
    QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), QStringLiteral("12.00"));
}

void TestFrmPur170EX::ownSavesPassAnotherUsersLineChangeStops() {
    testsupport::Prompts prompts;
    const qint32 spId = shownBehindPassword();
    QVERIFY(spId > 0);
    // One round of Edit, a new remark and Save. False when Edit did not open, when the save was
    // refused, or when the window came out of it on another key.
    auto editAndSave = [&](const QString& remark) {
        m_w->cmdEdit_Click();
        settle();
        if (!child<QPushButton>("CmdSave")->isEnabled()) return false;
        child<QPlainTextEdit>("txtRmk")->setPlainText(remark);
        m_w->cmdSave_Click();
        settle();
        return m_w->bSaved() && m_w->lngTrnId == spId;
    };
    auto stored = [&] {
        return one(QStringLiteral("SELECT DocRmk FROM SP WHERE SPId = ?"), {spId}).toString();
    };
    QVERIFY(editAndSave(QStringLiteral("first")));
    // The invoice is not shown again between the two rounds, so this one passes only if the window
    // took its own first save as the new state to compare with.
    QVERIFY(editAndSave(QStringLiteral("second")));
    QCOMPARE(stored(), QStringLiteral("second"));

    db::Connection other;
    other.open(Globals::cnYear.path(), Globals::dbKey());
    // The line changes after the window's last save but before the next Edit click. The refusal
    // shows that the comparison goes back to when the invoice was last shown or saved, and not
    // just to the click on Edit.
    other.execute(QStringLiteral("UPDATE SPDet SET Qty = 11 WHERE SPId = ? AND SrNo = 1"), {spId});
    prompts.expect(QStringLiteral("Can't save. Somebody else has changed this record meanwhile. Show it "
                                  "again to see the changes."));
    QVERIFY(!editAndSave(QStringLiteral("third")));
    QVERIFY(prompts.allConsumed());
    QCOMPARE(stored(), QStringLiteral("second"));
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toDouble(),
             11.0);

    // Showing the invoice again loads the quantity 11, so the following save goes through and
    // writes 11 back, not the 10 that the window held before.
    QVERIFY(m_w->ShowDocument(spId));
    settle();
    QVERIFY(editAndSave(QStringLiteral("third")));
    QCOMPARE(stored(), QStringLiteral("third"));
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1"), {spId}).toDouble(),
             11.0);
    VLChkRgt::setEdtDelPassPrompt({});
}

// Supplies main() with the application object and runs the slots. The moc file is included below
// because a Q_OBJECT class declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestFrmPur170EX)
#include "tst_frmpur170ex.moc"
