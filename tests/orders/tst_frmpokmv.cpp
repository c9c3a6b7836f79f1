// The order window with document-level charges, driven as a user does.

#include "HeldFile.h"
#include "Modal.h"
#include "OrderWindowTest.h"
#include "PrintCatch.h"
#include "Prompts.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "core/mdlDate.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "orders/frmPOKMV.h"
#include "platform/ui/FigureFit.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Tag.h"
#include "reports/Register.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <optional>

using namespace orders;
using namespace ordertest;
using testsupport::onNextModal;

class TestFrmPOKMV : public QObject, public ordertest::WindowSession<frmPOKMV> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typesAWholeOrderWithTheKeyboard();
    void showsASavedOrderAndTakesAPicture();
    void idleAndNewModes();
    void refusedSaveKeepsTheEntry();
    void gridKeysIgnoredWhileShowing();
    void deleteAndCancelFromTheWindow();
    void cancelAsksAfterAnotherWindowRan();
    void cancelWaitsForAStoredOrder();
    void cancelInEditSaysWhatItDrops_data();
    void cancelInEditSaysWhatItDrops();
    void editChargesAndLinesThenSave();
    void deletedLineHandsTheRatesToTheLineLeft_data();
    void deletedLineHandsTheRatesToTheLineLeft();
    void editOfATakenOrderKeepsEachTakeOnItsLine();
    void valueBoxesTakeNoKeysWithoutABase();
    void printHandsTheOrderToItsPrintWindow();
    void loadFromLinkAndSave();
    void productNameTypedInPart_data();
    void productNameTypedInPart();
    void enterInTheRemarksMovesOn();
    void documentVatIsTheProductsSalesTax();
    void bigFiguresReadWhole();
    void grossTotalReadsInANearNormalFace();
    void onlyTheFocusedGridShowsItsCell();
    void tabPassesThroughTheDroppedVendorList();
    void escInAGridEditorKeepsTheOrder();
    void roundingReadOfAHeldFile_data();
    void roundingReadOfAHeldFile();
    void partyGroupReadOfAHeldFile_data();
    void partyGroupReadOfAHeldFile();

private:
    void startNewOrder(testsupport::Prompts& prompts);
    // From a new order's date: the type "BO", the vendor GBH01 and the extra
    // fields, all a save asks for.
    void headerForASave();
    // Product BR-6205 in the first line with its quantity and rate typed.
    ui::FlexGrid* typeFirstLine(const QString& qty, const QString& rate);
};

void TestFrmPOKMV::init() {
    start();
}

void TestFrmPOKMV::cleanup() {
    finish();
}

// A new order, with the focus on its number.
void TestFrmPOKMV::startNewOrder(testsupport::Prompts& prompts) {
    QVERIFY(open());
    enter();
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    QVERIFY(m_w->bAddNew());
}

void TestFrmPOKMV::headerForASave() {
    enter();                   // order date as it is
    type(QStringLiteral("B")); // type: chosen in the dropped list
    enter();
    partyThenToTheLines(QStringLiteral("gbh01"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgExtra"));
    child<ui::FlexGrid>("fgExtra")->moveTo(1, 2);
    for (const char* value : {"IND/26/099", "GB-150", "21", "0"}) {
        type(QString::fromLatin1(value));
        enter();
    }
}

// Part of a product name typed on the name cell narrows the list to the
// names holding it; Enter takes the highlighted name, or with none shown
// keeps the text and says the product is not found.
void TestFrmPOKMV::productNameTypedInPart_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // empty: not found
    QTest::newRow("inside a name") << "6205"
                                   << "BALL BEARING 6205 ZZ";
    QTest::newRow("small letters") << "roller"
                                   << "SPHERICAL ROLLER BEARING 22210 EK";
    QTest::newRow("no such product") << "ZZQ" << QString();
}

void TestFrmPOKMV::productNameTypedInPart() {
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, ColName);
    settle();
    type(typed);
    auto* list = child<QComboBox>("CboPrd");
    QTRY_VERIFY(list->view()->isVisible());
    QCOMPARE(list->currentText(), typed);
    int shown = 0;
    for (int i = 0; i < list->count(); ++i) {
        if (qobject_cast<QListView*>(list->view())->isRowHidden(i)) continue;
        ++shown;
        QVERIFY2(list->itemText(i).contains(typed, Qt::CaseInsensitive), qPrintable(list->itemText(i)));
    }
    QCOMPARE(shown > 0, !taken.isEmpty());
    if (taken.isEmpty()) prompts.expect(QStringLiteral("The following product not found in master."));
    enter();
    QVERIFY(prompts.allConsumed());
    if (taken.isEmpty()) {
        QVERIFY(fg->isEditing());
        QCOMPARE(list->currentText(), typed);
        QCOMPARE(list->findText(typed), -1);
        return;
    }
    QCOMPARE(fg->TextMatrix(1, ColName), taken);
    QVERIFY(!fg->TextMatrix(1, ColCode).isEmpty());
}

// Enter in the remarks moves on like Tab and adds no line break.
void TestFrmPOKMV::enterInTheRemarksMovesOn() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    auto* remarks = child<QPlainTextEdit>("txtRemarks");
    remarks->setFocus();
    settle();
    type(QStringLiteral("Deliver by road"));
    enter();
    QCOMPARE(remarks->toPlainText(), QStringLiteral("Deliver by road"));
    QCOMPARE(focusName(), QStringLiteral("fgExtra"));
}

// RM-EN8-32 carries excise 12.5 % and sales tax 5 %: the document's "VAT"
// takes the sales tax, as the line's "LST" and the invoice made from the
// order do; the excise goes to the duty rate only.
void TestFrmPOKMV::documentVatIsTheProductsSalesTax() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    partyThenToTheLines(QStringLiteral("gbh01"));
    auto* fg = child<ui::FlexGrid>("fg");
    type(QStringLiteral("RM-EN8-32"));
    enter();
    QCOMPARE(fg->TextMatrix(1, ColTaxType), QStringLiteral("LST"));
    QCOMPARE(fg->TextMatrix(1, ColSTaxRate), QStringLiteral("5.00"));
    QCOMPARE(child<QComboBox>("CboTax")->currentText(), QStringLiteral("VAT"));
    QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), QStringLiteral("12.50"));
    QCOMPARE(child<QLineEdit>("TxtSTaxRate")->text(), QStringLiteral("5.00"));
    enter();
    enter();
    QCOMPARE(fg->Col(), int(ColQty));
    type(QStringLiteral("100"));
    enter();
    type(QStringLiteral("67"));
    enter();
    const Currency subTot2 = Num(child<QLabel>("lblSubTot2")->text());
    QCOMPARE(child<QLineEdit>("TxtSTaxVal")->text(), Fmt(PercentOf(subTot2, Currency(5))));

    // Chosen again from the list, "VAT" looks the sales tax up once more.
    auto* tax = child<QComboBox>("CboTax");
    tax->setFocus();
    settle();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    press(Qt::Key_Down); // CST: tax id 3, 2 %
    press(Qt::Key_Tab);
    QCOMPARE(child<QLineEdit>("TxtSTaxRate")->text(), QStringLiteral("2.00"));
    tax->setFocus();
    settle();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    press(Qt::Key_Up);
    press(Qt::Key_Tab);
    QCOMPARE(tax->currentText(), QStringLiteral("VAT"));
    QCOMPARE(child<QLineEdit>("TxtSTaxRate")->text(), QStringLiteral("5.00"));
}

namespace {

// The text of a cell is drawn whole in its column (not cut with "…").
bool cellWhole(ui::FlexGrid* g, int row, int col) {
    const QRect cell = g->visualRect(g->model()->index(row - g->FixedRows(), col - g->FixedCols()));
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    const QString text = g->TextMatrix(row, col);
    return g->fontMetrics().horizontalAdvance(text) <= cell.width() - 2 * margin - 1;
}

// Every figure label of the window draws its whole text.
QStringList cutLabels(QWidget* w) {
    w->grab(); // labels take their fitting face as they paint
    QStringList cut;
    for (QLabel* l : w->findChildren<QLabel*>()) {
        if (!ui::hasTag(l, ui::TagVal) || l->isHidden() || l->text().isEmpty()) continue;
        QFont f = l->font();
        int room = l->contentsRect().width() - 2 * l->margin() - 2;
        if (auto* fl = qobject_cast<ui::FigureLabel*>(l)) {
            room = fl->textRoom().width();
            f.setPointSizeF(ui::fittingPointSize(f, l->text(), room));
        }
        if (QFontMetrics(f).horizontalAdvance(l->text()) > room)
            cut << l->objectName() + QLatin1Char('=') + l->text();
    }
    return cut;
}

} // namespace

ui::FlexGrid* TestFrmPOKMV::typeFirstLine(const QString& qty, const QString& rate) {
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, ColCode);
    settle();
    type(QStringLiteral("BR-6205"));
    enter();
    while (fg->Col() != int(ColQty))
        enter();
    type(qty);
    enter();
    type(rate);
    enter();
    return fg;
}

// A line of big figures: every cell and every total reads whole at the
// window's opening size and in the grown window.
void TestFrmPOKMV::bigFiguresReadWhole() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    auto* fg = typeFirstLine(QStringLiteral("133183"), QStringLiteral("100000"));
    while (fg->Col() != int(ColEDRate))
        enter();
    type(QStringLiteral("16"));
    enter();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(fg->TextMatrix(1, ColAmount), QStringLiteral("13318300000.00"));
    QVERIFY(!fg->TextMatrix(1, ColEDVal).isEmpty());
    const auto checkAll = [&] {
        for (int c = 1; c < fg->Cols(); ++c)
            if (fg->ColWidth(c) > 0 && !fg->TextMatrix(1, c).isEmpty())
                QVERIFY2(cellWhole(fg, 1, c),
                         qPrintable(fg->TextMatrix(0, c) + QLatin1Char('=') + fg->TextMatrix(1, c)));
        const QStringList cut = cutLabels(m_w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
    };
    checkAll();
    QVERIFY(child<QLabel>("LblRndNet")->text().startsWith(QStringLiteral("1")));
    const int edWidth = fg->ColWidth(ColEDVal);

    m_w->resize(m_w->width() + 500, m_w->height() + 200);
    settle();
    checkAll();
    QVERIFY(fg->ColWidth(ColEDVal) >= edWidth);
    const QString file = QDir::temp().filePath(QStringLiteral("frmPOKMV-big.png"));
    QVERIFY(m_w->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

// A gross total near the top of the money range reads in a face close to
// the window's own, in a box that overlaps no other control.
void TestFrmPOKMV::grossTotalReadsInANearNormalFace() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    typeFirstLine(QStringLiteral("9999999"), QStringLiteral("999999.99"));
    QVERIFY(prompts.allConsumed());
    auto* gross = qobject_cast<ui::FigureLabel*>(child<QLabel>("LblGross"));
    QVERIFY(gross);
    QCOMPARE(gross->text(), QStringLiteral("11249998762500.01"));
    QVERIFY(cutLabels(m_w).isEmpty());
    const QFont face = gross->font();
    const qreal shown = ui::fittingPointSize(face, gross->text(), gross->textRoom().width());
    QVERIFY2(shown >= 0.85 * face.pointSizeF(),
             qPrintable(QStringLiteral("%1 pt of %2").arg(shown).arg(face.pointSizeF())));

    // The box and its caption, right-aligned above it, stay clear of every other control.
    auto* caption = child<QLabel>("lblCapLblGross");
    QCOMPARE(caption->geometry().right(), gross->geometry().right());
    QVERIFY(m_w->rect().contains(gross->geometry()));
    for (QWidget* w : m_w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == gross || w == caption || w->isHidden()) continue;
        for (QWidget* mine : {static_cast<QWidget*>(gross), static_cast<QWidget*>(caption)})
            QVERIFY2(!w->geometry().intersects(mine->geometry()),
                     qPrintable(mine->objectName() + QStringLiteral(" over ") + w->objectName()));
    }
    const QString file = QDir::temp().filePath(QStringLiteral("frmPOKMV-gross.png"));
    QVERIFY(m_w->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

// Only the grid with the focus shows a current cell; Tab out of the item
// grid shows where the focus went, and a digit typed there is taken.
void TestFrmPOKMV::onlyTheFocusedGridShowsItsCell() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    auto* fg = child<ui::FlexGrid>("fg");
    auto* fgTerm = child<ui::FlexGrid>("fgTerm");
    auto* fgExtra = child<ui::FlexGrid>("fgExtra");
    const QColor cyan = ui::FlexGrid::currentCellColor();
    const auto showing = [&] {
        QStringList names;
        for (ui::FlexGrid* g : {fg, fgTerm, fgExtra})
            if (g->CellBackColor(g->Row(), g->Col()) == cyan) names << g->objectName();
        return names.join(QLatin1Char(','));
    };
    QCOMPARE(showing(), QString());
    fg->setFocus();
    settle();
    QCOMPARE(showing(), QStringLiteral("fg"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgTerm"));
    QCOMPARE(showing(), QStringLiteral("fgTerm"));
    type(QStringLiteral("PAY"));
    enter();
    QCOMPARE(fgTerm->Col(), 2);
    type(QStringLiteral("3"));
    QVERIFY(fgTerm->isEditing());
    QCOMPARE(showing(), QStringLiteral("fgTerm"));
    enter();
    QCOMPARE(fgTerm->TextMatrix(1, 2), QStringLiteral("3"));
    QCOMPARE(showing(), QStringLiteral("fgTerm"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("txtRemarks"));
    QCOMPARE(showing(), QString());
    press(Qt::Key_Tab);
    QCOMPARE(showing(), QStringLiteral("fgExtra"));
}

// Tab and Shift+Tab go through the vendor list that drops on focus, and
// take nothing from it.
void TestFrmPOKMV::tabPassesThroughTheDroppedVendorList() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    auto* party = child<QComboBox>("CboParty");
    child<QLineEdit>("TxtParty")->setFocus();
    settle();
    press(Qt::Key_Tab);
    QTRY_VERIFY(party->view()->isVisible());
    press(Qt::Key_Tab);
    QTRY_COMPARE(focusName(), QStringLiteral("TxtJW")); // the link button is reached by Alt+K
    QVERIFY(!party->view()->isVisible());
    QCOMPARE(party->currentIndex(), -1);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(party->view()->isVisible());
    QCOMPARE(party->currentIndex(), -1);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(focusName(), QStringLiteral("TxtParty"));
    QVERIFY(!party->view()->isVisible());
    QCOMPARE(party->currentIndex(), -1);
    QVERIFY(prompts.unexpected().isEmpty());
}

// Esc in a cell being typed asks the Quit question with No the default; No
// keeps the window, the order and the cell with what was typed in it.
void TestFrmPOKMV::escInAGridEditorKeepsTheOrder() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, ColCode);
    settle();
    type(QStringLiteral("BR-6205"));
    enter();
    while (fg->Col() != int(ColQty))
        enter();
    type(QStringLiteral("25"));
    enter();
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("25"));
    fg->moveTo(1, ColQty);
    type(QStringLiteral("9"));
    QVERIFY(fg->isEditing());

    prompts.expect(QStringLiteral("Are you sure to Quit?"), ui::mb::No);
    press(Qt::Key_Escape);
    QVERIFY(prompts.allConsumed());
    QVERIFY(prompts.shown().last().flags & ui::mb::DefaultButton2);
    QVERIFY(m_w->isVisible());
    QVERIFY(m_w->bAddNew());
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("25"));
    QVERIFY(fg->isEditing());
    QCOMPARE(fg->textEditor()->text(), QStringLiteral("9"));
    QCOMPARE(QApplication::focusWidget(), fg->textEditor());
    // The cell goes on as typed.
    type(QStringLiteral("0"));
    enter();
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("90"));
    QVERIFY(prompts.unexpected().isEmpty());
}

namespace {

bool saidBusy(const testsupport::Prompts& p) {
    if (p.count() == 0) return false;
    for (const ui::Prompt& shown : p.shown())
        if (!shown.text.startsWith(QStringLiteral("The company's files stayed busy for 0."))) return false;
    return true;
}

// The wait of a connection's reads for a held file, from now on.
void waitFor(db::Connection& cn, int ms) {
    cn.scalar(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
}

} // namespace

// A line's rate typed while another program holds the company list, where
// the rounding of the net is read. Held through the wait: the busy box, the
// rate stays in the cell's editor, the net as it was, and Save stops with
// nothing written; once the file is free, Save takes the rate and writes the
// order with its net rounded. Given back during the wait: the rate is taken
// and the net rounded, without a box.
void TestFrmPOKMV::roundingReadOfAHeldFile_data() {
    QTest::addColumn<bool>("givenBack");
    QTest::newRow("held through the wait") << false;
    QTest::newRow("given back during the wait") << true;
}

void TestFrmPOKMV::roundingReadOfAHeldFile() {
    QFETCH(bool, givenBack);
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    headerForASave();
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, ColCode);
    settle();
    type(QStringLiteral("BR-6205"));
    enter();
    while (fg->Col() != int(ColQty))
        enter();
    type(QStringLiteral("3"));
    enter();
    QCOMPARE(fg->Col(), int(ColRate));
    const QString rate = fg->TextMatrix(1, ColRate);
    auto* net = child<QLabel>("LblRndNet");
    const QString netBefore = net->text();
    const int orders = count(QStringLiteral("SELECT count(*) FROM SPOrd"));

    waitFor(Globals::cnSysDb, givenBack ? 20000 : 300);
    testsupport::HeldFile held(Globals::cnSysDb.path(), Globals::dbKey());
    if (givenBack) held.releaseAfter(300);
    type(QStringLiteral("10.33"));
    if (!givenBack) prompts.expect(QStringLiteral("The company's files stayed busy for 0."));
    enter();
    QVERIFY(prompts.allConsumed());
    if (givenBack) {
        QCOMPARE(prompts.count(), 1); // the add-new question only
        QCOMPARE(fg->TextMatrix(1, ColRate), QStringLiteral("10.33"));
        QVERIFY2(net->text().endsWith(QStringLiteral(".00")) && net->text() != netBefore,
                 qPrintable(net->text()));
        return;
    }
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("10.33"));
    QCOMPARE(fg->TextMatrix(1, ColRate), rate);
    QCOMPARE(net->text(), netBefore);
    {
        testsupport::Prompts onSave;
        onSave.answerAll(ui::mb::OK);
        press(Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY2(saidBusy(onSave), qPrintable(onSave.lastText()));
        settle();
        QVERIFY(saidBusy(onSave));
    }
    QVERIFY(m_w->bAddNew());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), orders);
    QCOMPARE(editor->text(), QStringLiteral("10.33"));

    held.release();
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(!m_w->bAddNew());
    QCOMPARE(prompts.count(), 2);
    const qint32 id =
        count(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocPref = 'PO/' AND DocNo = 3 AND DocId = 2"));
    QVERIFY(id > 0);
    QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT Rate FROM SPOrdDet WHERE SPOrdId = ?"), {id})
                 .toDouble(),
             10.33);
    // The net as saved was rounded to the rupee.
    const double roundUp =
        Globals::cnYear.scalar(QStringLiteral("SELECT RoundUp FROM SPOrd WHERE SPOrdId = ?"), {id})
            .toDouble();
    QVERIFY2(roundUp != 0.0 && std::abs(roundUp) <= 0.5, qPrintable(QString::number(roundUp)));
}

// A vendor name typed that the master does not hold, and Yes to adding it,
// while another program holds the masters file, where the parties' group is
// read. Held through the wait: the busy box, no account master opens, and the
// name stays typed in the list; once the file is free the same Enter opens
// it. Given back during the wait: the account master opens with the name and
// the group chosen.
void TestFrmPOKMV::partyGroupReadOfAHeldFile_data() {
    QTest::addColumn<bool>("givenBack");
    QTest::newRow("held through the wait") << false;
    QTest::newRow("given back during the wait") << true;
}

void TestFrmPOKMV::partyGroupReadOfAHeldFile() {
    QFETCH(bool, givenBack);
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    while (focusName() != QLatin1String("TxtParty"))
        enter();
    enter(); // no code: on to the names, dropped
    auto* party = child<QComboBox>("CboParty");
    QTRY_VERIFY(party->view()->isVisible());
    type(QStringLiteral("Nirmal Tools"));
    const QString group =
        Globals::cnMaster.scalar(QStringLiteral("SELECT ActGrpName FROM ActGrpMst WHERE ActGrpId = 4"))
            .toString();
    QVERIFY(!group.isEmpty());
    auto masterShown = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("frmActMst") && t->isVisible())
                return qobject_cast<QWidget*>(t);
        return static_cast<QWidget*>(nullptr);
    };

    waitFor(Globals::cnMaster, givenBack ? 20000 : 300);
    std::optional<testsupport::HeldFile> held;
    // The other program takes the file while the question is up.
    prompts.expect(QStringLiteral("There is no vendor with this name."), ui::mb::Yes, [&] {
        held.emplace(Globals::cnMaster.path(), Globals::dbKey());
        if (givenBack) held->releaseAfter(300);
    });
    // The other program lets go while the busy box is up: nothing read
    // after it may go on as if the group had been read.
    if (!givenBack)
        prompts.expect(QStringLiteral("The company's files stayed busy for 0."), ui::mb::OK,
                       [&] { held->release(); });
    enter();
    QVERIFY(prompts.allConsumed());
    if (!givenBack) {
        QVERIFY(!masterShown());
        QCOMPARE(focusName(), QStringLiteral("CboParty"));
        QCOMPARE(party->currentText(), QStringLiteral("Nirmal Tools"));
        prompts.expect(QStringLiteral("There is no vendor with this name."), ui::mb::Yes);
        enter();
        QVERIFY(prompts.allConsumed());
    }
    QTRY_VERIFY(masterShown());
    QWidget* master = masterShown();
    QCOMPARE(master->findChild<QLineEdit*>(QStringLiteral("txtActName"))->text(),
             QStringLiteral("NIRMAL TOOLS"));
    QCOMPARE(master->findChild<QComboBox*>(QStringLiteral("cmbGrp"))->currentText(), group);
    delete master;
}

void TestFrmPOKMV::typesAWholeOrderWithTheKeyboard() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("PO/"));

    // Prefix, then the proposed number and the add-new question.
    enter();
    QCOMPARE(focusName(), QStringLiteral("TxtDocNo"));
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("3"));
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    QVERIFY(m_w->bAddNew());
    QCOMPARE(focusName(), QStringLiteral("DTPOrder"));

    enter();                   // order date as it is
    type(QStringLiteral("B")); // type: chosen in the dropped list
    enter();
    QCOMPARE(child<QComboBox>("CboType")->currentText(), QStringLiteral("BO"));
    while (focusName() != QLatin1String("TxtParty"))
        enter(); // effective date, open quantity, duty rate

    type(QStringLiteral("gbh01"));
    enter();
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    enter(); // the vendor's name, as found; the link button stays on Alt+K
    QCOMPARE(focusName(), QStringLiteral("TxtJW"));
    QVERIFY(!QApplication::activeModalWidget());
    type(QStringLiteral("JW-12"));
    enter();
    type(QStringLiteral("Grey"));
    enter();
    QCOMPARE(focusName(), QStringLiteral("fg"));
    auto* fg = child<ui::FlexGrid>("fg");
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(fg->Col(), 1);

    // Line 1: code, then Enter across to the quantity and the rate.
    type(QStringLiteral("BR-6205"));
    enter();
    QCOMPARE(fg->TextMatrix(1, ColName), QStringLiteral("BALL BEARING 6205 ZZ"));
    QCOMPARE(fg->Col(), int(ColName));
    enter();
    enter();
    QCOMPARE(fg->Col(), int(ColQty));
    type(QStringLiteral("100"));
    enter();
    type(QStringLiteral("145"));
    enter();
    QCOMPARE(fg->TextMatrix(1, ColAmount), QStringLiteral("14500.00"));
    enter(); // amount
    type(QStringLiteral("2"));
    enter(); // discount 2 %
    QCOMPARE(fg->TextMatrix(1, ColDiscVal), QStringLiteral("290.00"));
    while (fg->Col() != int(ColRemark))
        enter();
    type(QStringLiteral("Sealed"));
    enter();
    QCOMPARE(fg->Col(), int(ColRemark)); // the remark stays
    enter();                             // and Enter goes back to the code
    QCOMPARE(fg->Col(), int(ColCode));
    press(Qt::Key_Down);
    QCOMPARE(fg->Row(), 2);

    // Line 2.
    type(QStringLiteral("br-6308"));
    enter();
    enter();
    enter();
    type(QStringLiteral("10"));
    enter();
    type(QStringLiteral("410"));
    enter();
    QCOMPARE(fg->TextMatrix(2, ColTotal), QStringLiteral("4612.50"));
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("20598.75"));

    // Terms: a term typed into its list, then its value.
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgTerm"));
    type(QStringLiteral("PAY"));
    enter();
    auto* fgTerm = child<ui::FlexGrid>("fgTerm");
    QCOMPARE(fgTerm->TextMatrix(1, 1), QStringLiteral("PAYMENT"));
    QCOMPARE(fgTerm->Col(), 2);
    type(QStringLiteral("30 days"));
    enter();
    QCOMPARE(fgTerm->TextMatrix(1, 2), QStringLiteral("30 days"));
    QCOMPARE(fgTerm->Rows(), 3);

    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("txtRemarks"));
    type(QStringLiteral("Typed at the keyboard"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgExtra"));
    auto* fgExtra = child<ui::FlexGrid>("fgExtra");
    fgExtra->moveTo(1, 2);
    for (const char* value : {"IND/26/099", "GB-150", "21", "0"}) {
        type(QString::fromLatin1(value));
        enter();
    }
    QCOMPARE(fgExtra->TextMatrix(3, 2), QStringLiteral("21"));

    // Charges: packing 1 %, then the document tax list keeps "VAT".
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("txtPackRate"));
    type(QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>("txtPackVal")->text(), QStringLiteral("186.00"));
    press(Qt::Key_Tab);

    const QString rounded = child<QLabel>("LblRndNet")->text();
    QVERIFY(!rounded.isEmpty());
    press(Qt::Key_S, Qt::AltModifier); // "&Save"; the access key clicks after a short animation
    QTRY_VERIFY(!m_w->bAddNew());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));

    // Back to idle, and the order is in the year file.
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    const qint32 id =
        count(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocPref = 'PO/' AND DocNo = 3 AND DocId = 2"));
    QVERIFY(id > 0);
    QCOMPARE(count(QStringLiteral("SELECT ActId FROM SPOrd WHERE SPOrdId = ?"), {id}), 32);
    QCOMPARE(Globals::cnYear
                 .scalar(QStringLiteral("SELECT IdMark1 || '|' || IdMark2 || '|' || OrdType || '|' || DocRmk "
                                        "FROM SPOrd WHERE SPOrdId = ?"),
                         {id})
                 .toString(),
             QStringLiteral("JW-12|Grey|1|Typed at the keyboard"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = ?"), {id}), 2);
    QCOMPARE(Globals::cnYear
                 .scalar(QStringLiteral("SELECT DRemark FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 1"), {id})
                 .toString(),
             QStringLiteral("Sealed"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdTerm WHERE SPOrdId = ? AND TermVal = '30 days'"),
                   {id}),
             1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SpFldDet WHERE SPId = ? AND SpFldVal <> ''"), {id}),
             4);
    QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT PackChrgVal FROM SPOrd WHERE SPOrdId = ?"), {id})
                 .toDouble(),
             186.0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {id}),
             1);
    QCOMPARE(m_w->savedId(), id);
}

void TestFrmPOKMV::showsASavedOrderAndTakesAPicture() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    child<QLineEdit>("TxtDocNo")->setFocus();
    child<QLineEdit>("TxtDocNo")->setText(QStringLiteral("2"));
    press(Qt::Key_Return);
    QCOMPARE(m_w->lngTrnId, 3);
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Order"));
    QCOMPARE(child<QLineEdit>("TxtParty")->text(), QStringLiteral("GBH01"));
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    auto* fg = child<ui::FlexGrid>("fg");
    QCOMPARE(fg->Rows(), 5);
    QCOMPARE(fg->TextMatrix(3, ColName), QStringLiteral("SPHERICAL ROLLER BEARING 22210 EK"));
    QCOMPARE(child<QLineEdit>("txtPackVal")->text(), QStringLiteral("1230.00"));
    QVERIFY(child<QPushButton>("cmdEdit")->isEnabled());
    QVERIFY(child<QPushButton>("cmdPrint")->isEnabled());
    QVERIFY(!child<QPushButton>("cmdSave")->isEnabled());
    const QString file = QDir::temp().filePath(QStringLiteral("frmPOKMV.png"));
    QVERIFY(m_w->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

void TestFrmPOKMV::idleAndNewModes() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    for (const char* name :
         {"cmdNew", "cmdUp", "cmdDown", "cmdSearch", "cmdCancel", "cmdClose", "TxtDocNo", "TxtDocPrefix"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    for (const char* name :
         {"cmdEdit", "cmdDelete", "cmdSave", "cmdPrint", "CboParty", "fg", "cmdCanPO", "txtPackRate"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QCOMPARE(child<QLineEdit>("txtPackRate")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QComboBox>("CboTax")->currentText(), QStringLiteral("VAT"));
    QCOMPARE(child<ui::FlexGrid>("fgExtra")->TextMatrix(1, 1), QStringLiteral("Indent Ref No."));

    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    QVERIFY(m_w->bAddNew());
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("3"));
    for (const char* name : {"cmdSave", "cmdSavePrint", "fg", "CboParty", "CmdLink"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    for (const char* name :
         {"cmdNew", "cmdUp", "cmdEdit", "cmdSearch", "cmdPrint", "TxtDocNo", "TxtDocPrefix", "cmdCanPO"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);

    // A link without a vendor.
    prompts.expect(QStringLiteral("Select name of customer."));
    m_w->CmdLink_Click();
    settle();
    QCOMPARE(focusName(), QStringLiteral("TxtParty"));

    // No to the add-new question on an empty window empties both boxes.
    m_w->cmdCancel_Click();
    settle();
    child<QLineEdit>("TxtDocNo")->setFocus();
    child<QLineEdit>("TxtDocNo")->setText(QStringLiteral("55"));
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::No);
    press(Qt::Key_Return);
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QString());
    QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QString());
    QCOMPARE(focusName(), QStringLiteral("TxtDocNo"));
}

void TestFrmPOKMV::refusedSaveKeepsTheEntry() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    child<QLineEdit>("TxtJW")->setText(QStringLiteral("kept"));
    prompts.expect(QStringLiteral("Select Vendor name."));
    m_w->cmdSave_Click();
    settle();
    QVERIFY(!m_w->bSaved());
    QVERIFY(m_w->bAddNew());
    QCOMPARE(child<QLineEdit>("TxtJW")->text(), QStringLiteral("kept"));
    QCOMPARE(focusName(), QStringLiteral("TxtParty"));
    child<QLineEdit>("TxtParty")->setText(QStringLiteral("DST01"));
    press(Qt::Key_Tab);
    // The type list left blank is asked for, as the vendor is.
    prompts.expect(QStringLiteral("Select Order Type."));
    m_w->cmdSavePrint_Click();
    settle();
    QVERIFY(!m_w->bSaved());
    QCOMPARE(focusName(), QStringLiteral("CboType"));
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    child<QComboBox>("CboType")->setCurrentIndex(0);
    prompts.expect(QStringLiteral("Enter atleast one product."));
    m_w->cmdSavePrint_Click();
    settle();
    QVERIFY(!m_w->bSaved());
    QCOMPARE(child<QLineEdit>("TxtJW")->text(), QStringLiteral("kept"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), 3);
}

void TestFrmPOKMV::gridKeysIgnoredWhileShowing() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(3));
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, ColQty);
    settle();
    type(QStringLiteral("7"));
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("200"));
    press(Qt::Key_Down);
    QCOMPARE(fg->Row(), 2);
}

void TestFrmPOKMV::deleteAndCancelFromTheWindow() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    // Cancel PO/2 from edit mode, then uncancel it.
    QVERIFY(m_w->ShowDocument(3));
    m_w->cmdEdit_Click(); // the prompt answers with the sample password
    settle();
    QVERIFY(child<QPushButton>("cmdCanPO")->isEnabled());
    prompts.expect(QStringLiteral("Are you sure you want to CANCEL this PO?"), ui::mb::Yes);
    prompts.expect(QStringLiteral("This document has been canceled successfully."));
    m_w->cmdCanPO_Click();
    settle();
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), kCancelledOrder);
    QVERIFY(m_w->ShowDocument(3));
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Order - CANCELED *** "));
    QCOMPARE(child<QPushButton>("cmdCanPO")->text(), QStringLiteral("&Uncancel PO"));
    m_w->cmdEdit_Click();
    settle();
    prompts.expect(QStringLiteral("UN-CANCEL"), ui::mb::Yes);
    prompts.expect(QStringLiteral("canceled successfully"));
    m_w->cmdCanPO_Click();
    settle();
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), kPurchaseOrder);

    // Delete PO/1, made from the requisition: edit is refused, delete goes through.
    QVERIFY(m_w->ShowDocument(2));
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Order  (Linked)"));
    prompts.expect(QStringLiteral("This document has  adjusted against some other document."));
    m_w->cmdEdit_Click();
    prompts.expect(QStringLiteral("Are you sure to delete the Sales Order?"), ui::mb::Yes);
    m_w->cmdDelete_Click();
    settle();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = 2")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn1")), 0);
    QCOMPARE(m_w->lngTrnId, 0);
}

// The question follows the order on screen, whatever kind a register opened
// from the menu meanwhile handed its window.
void TestFrmPOKMV::cancelAsksAfterAnotherWindowRan() {
    testsupport::Prompts prompts;
    reports::registerWindows();
    auto main = std::make_unique<MDIPur>();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(3));
    main->menuAction(QStringLiteral("mnuBRDt2"))->trigger();
    QVERIFY(main->findWindow(QStringLiteral("RptSODatewise")));
    m_w->cmdEdit_Click();
    settle();
    prompts.expect(QStringLiteral("Are you sure you want to CANCEL this PO?"), ui::mb::No);
    m_w->cmdCanPO_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), kPurchaseOrder);

    prompts.expect(QStringLiteral("Are you sure you want to CANCEL this PO?"), ui::mb::Yes);
    prompts.expect(QStringLiteral("This document has been canceled successfully."));
    m_w->cmdCanPO_Click();
    settle();
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), kCancelledOrder);

    // The cancelled order asks the uncancel question after the order register ran.
    QVERIFY(m_w->ShowDocument(3));
    main->menuAction(QStringLiteral("mnuPODT2"))->trigger();
    m_w->cmdEdit_Click();
    settle();
    prompts.expect(QStringLiteral("Are you sure you want to UN-CANCEL this PO?"), ui::mb::Yes);
    prompts.expect(QStringLiteral("canceled successfully"));
    m_w->cmdCanPO_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), kPurchaseOrder);
    main.reset();
    WindowRegistry::clear();
}

// A new order is not stored yet: Cancel PO cannot be pressed, and its click
// asks nothing and leaves the order being typed as it is.
void TestFrmPOKMV::cancelWaitsForAStoredOrder() {
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    partyThenToTheLines(QStringLiteral("gbh01"));
    auto* fg = child<ui::FlexGrid>("fg");
    type(QStringLiteral("RM-EN8-32"));
    enter();
    QVERIFY(!fg->TextMatrix(1, ColName).isEmpty());
    QVERIFY(!child<QPushButton>("cmdCanPO")->isEnabled());

    m_w->cmdCanPO_Click();
    settle();
    QCOMPARE(prompts.count(), 1); // the add-new question only
    QVERIFY(m_w->bAddNew());
    QVERIFY(!fg->TextMatrix(1, ColName).isEmpty());
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), 3);
}

// Cancel PO from edit cancels the stored order: when the window holds
// changes not saved, the question says they will be lost, and No keeps them.
void TestFrmPOKMV::cancelInEditSaysWhatItDrops_data() {
    QTest::addColumn<QString>("change"); // "qty", "remarks", "back" (changed and changed back) or none
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("warned");
    QTest::newRow("nothing changed") << QString() << true << false;
    QTest::newRow("line quantity changed, No") << "qty" << false << true;
    QTest::newRow("line quantity changed, Yes") << "qty" << true << true;
    QTest::newRow("remarks changed, No") << "remarks" << false << true;
    QTest::newRow("changed and changed back") << "back" << false << false;
}

void TestFrmPOKMV::cancelInEditSaysWhatItDrops() {
    QFETCH(QString, change);
    QFETCH(bool, yes);
    QFETCH(bool, warned);
    const QString question = QStringLiteral("Are you sure you want to CANCEL this PO?");
    testsupport::Prompts prompts;
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(3)); // PO/2: 200 bearings 6205 on line 1
    m_w->cmdEdit_Click();
    settle();
    auto* fg = child<ui::FlexGrid>("fg");
    auto typeQty = [&](const char* qty) {
        fg->setFocus();
        fg->moveTo(1, ColQty);
        settle();
        type(QString::fromLatin1(qty));
        enter();
        QCOMPARE(fg->TextMatrix(1, ColQty), QString::fromLatin1(qty));
    };
    if (change == QLatin1String("qty") || change == QLatin1String("back")) typeQty("150");
    if (change == QLatin1String("back")) typeQty("200");
    if (change == QLatin1String("remarks")) {
        child<QPlainTextEdit>("txtRemarks")->setFocus();
        type(QStringLiteral(" Urgent."));
    }
    prompts.expect(question, yes ? ui::mb::Yes : ui::mb::No);
    if (yes) prompts.expect(QStringLiteral("This document has been canceled successfully."));
    m_w->cmdCanPO_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    const ui::Prompt& asked = prompts.shown().first();
    QCOMPARE(asked.text.startsWith(question), true);
    QCOMPARE(asked.text.contains(QStringLiteral("will be lost")), warned);
    QCOMPARE(asked.text == question, !warned);
    QVERIFY(asked.flags & ui::mb::DefaultButton2);
    // The stored lines are not touched either way.
    QCOMPARE(count(QStringLiteral("SELECT Qty FROM SPOrdDet WHERE SPOrdId = 3 AND SrNo = 1")), 200);
    if (yes) {
        QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), kCancelledOrder);
        QCOMPARE(m_w->lngTrnId, 0);
        return;
    }
    // No: the order stays in edit with what was typed.
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), kPurchaseOrder);
    QCOMPARE(m_w->lngTrnId, 3);
    QVERIFY(!m_w->bAddNew());
    QVERIFY(child<QPushButton>("cmdSave")->isEnabled());
    if (change == QLatin1String("qty")) QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("150"));
    if (change == QLatin1String("remarks"))
        QVERIFY(child<QPlainTextEdit>("txtRemarks")->toPlainText().contains(QStringLiteral(" Urgent.")));
}

void TestFrmPOKMV::editChargesAndLinesThenSave() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(3)); // PO/2: amounts 29000 + 41000 + 53000
    m_w->cmdEdit_Click();
    settle();
    QVERIFY(!m_w->bAddNew());
    QCOMPARE(focusName(), QStringLiteral("DTPOrder"));

    // Packing 2 % on the amount total, keystroke by keystroke.
    auto* packRate = child<QLineEdit>("txtPackRate");
    packRate->setFocus();
    settle();
    type(QStringLiteral("2"));
    QCOMPARE(child<QLineEdit>("txtPackVal")->text(), QStringLiteral("2460.00"));
    press(Qt::Key_Tab);
    QCOMPARE(packRate->text(), QStringLiteral("2.00"));

    // Delete the first line with the Delete key: the rows below move up.
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, ColCode);
    settle();
    const QString grossBefore = child<QLabel>("LblGross")->text();
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, ColCode), QStringLiteral("BR-6308"));
    QCOMPARE(fg->TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(fg->TextMatrix(2, 0), QStringLiteral("2"));
    QVERIFY(child<QLabel>("LblGross")->text() != grossBefore);
    QCOMPARE(child<QLineEdit>("txtPackVal")->text(), QStringLiteral("1880.00")); // (41000 + 53000) x 2 %

    // Open Quantity turns every line into "Open".
    child<QCheckBox>("ChOpen")->click();
    settle();
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("Open"));
    QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("0.00"));
    child<QCheckBox>("ChOpen")->click();
    settle();
    QCOMPARE(fg->TextMatrix(2, ColQty), QStringLiteral("1"));
    QCOMPARE(fg->TextMatrix(2, ColAmount), QStringLiteral("2650.00"));

    m_w->cmdSave_Click();
    settle();
    QVERIFY(m_w->bSaved());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = 3")), 2);
    QCOMPARE(count(QStringLiteral("SELECT DocNo FROM SPOrd WHERE SPOrdId = 3")), 2);
    QCOMPARE(
        Globals::cnYear.scalar(QStringLiteral("SELECT PackChrgRate FROM SPOrd WHERE SPOrdId = 3")).toDouble(),
        2.0);
    QCOMPARE(m_w->lngTrnId, 0); // idle again
}

// A line deleted with the Delete key: the header's duty rate, education
// cess and sales tax are those of the product now on line 1, as after a
// product is entered, and the order is stored with them; the only line
// deleted leaves them as a new order shows them. While another program holds
// the masters, where the rates are read, the busy box says so and the line
// stays, stored with the rest once the file is free.
//   BR-6205 10 x 100: excise 12.5 %, cess 2 %, sales tax 12.5 % 125.00
//   BR-6308  2 x 250: excise 10 %, cess 3 %, sales tax 5 % 25.00 (from 1 May 2026)
void TestFrmPOKMV::deletedLineHandsTheRatesToTheLineLeft_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("deleted"); // grid row
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("typedRates"); // duty|cess|sales tax typed into the header, none when empty
    QTest::addColumn<QString>("rates");      // duty|cess|sales tax
    QTest::addColumn<QString>("values");
    // 525.00: duty 52.50, cess 1.58, SubTotal II 579.08, sales tax 28.95
    QTest::newRow("line 1 deleted") << 2 << 1 << false << 1 << QString() << "10.00|3.00|5.00"
                                    << "52.50|1.58|28.95";
    // 1125.00: duty 140.63, cess 2.81, SubTotal II 1268.44, sales tax 158.56
    QTest::newRow("line 2 deleted") << 2 << 2 << false << 1 << QString() << "12.50|2.00|12.50"
                                    << "140.63|2.81|158.56";
    QTest::newRow("the only line deleted") << 1 << 1 << false << 0 << QString() << "0.00|0.00|0.00"
                                           << "0.00|0.00|0.00";
    // 1650.00: duty 206.25, cess 4.13, SubTotal II 1860.38, sales tax 232.55
    QTest::newRow("line 1 deleted while the masters are held")
        << 2 << 1 << true << 2 << QString() << "12.50|2.00|12.50"
        << "206.25|4.13|232.55";
    // The clerk's rates stay while line 1 does. 1125.00: duty 11 % 123.75,
    // cess 1 % 1.24, SubTotal II 1249.99, sales tax 7 % 87.50
    QTest::newRow("line 2 deleted, rates typed") << 2 << 2 << false << 1 << "11|1|7"
                                                 << "11.00|1.00|7.00"
                                                 << "123.75|1.24|87.50";
    QTest::newRow("line 1 deleted, rates typed") << 2 << 1 << false << 1 << "11|1|7"
                                                 << "10.00|3.00|5.00"
                                                 << "52.50|1.58|28.95";
}

void TestFrmPOKMV::deletedLineHandsTheRatesToTheLineLeft() {
    QFETCH(int, lines);
    QFETCH(int, deleted);
    QFETCH(bool, held);
    QFETCH(int, left);
    QFETCH(QString, typedRates);
    QFETCH(QString, rates);
    QFETCH(QString, values);
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) VALUES "
                       "(1, 10, 1, '2026-05-01', 10, 0), (1, 10, 7, '2026-05-01', 3, 0), "
                       "(1, 10, 2, '2026-05-01', 5, 0)"));
    testsupport::Prompts prompts;
    startNewOrder(prompts);
    headerForASave();
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    const struct {
        const char *code, *qty, *rate;
    } typed[] = {{"BR-6205", "10", "100"}, {"BR-6308", "2", "250"}};
    for (int i = 0; i < lines; ++i) {
        fg->moveTo(i + 1, ColCode);
        settle();
        type(QString::fromLatin1(typed[i].code));
        enter();
        while (fg->Col() != int(ColQty))
            enter();
        type(QString::fromLatin1(typed[i].qty));
        enter();
        type(QString::fromLatin1(typed[i].rate));
        enter();
    }
    auto shownRates = [&] {
        return QStringList{child<QLineEdit>("txtDutyRate")->text(), child<QLineEdit>("TxtETRate")->text(),
                           child<QLineEdit>("TxtSTaxRate")->text()}
            .join(QLatin1Char('|'));
    };
    QCOMPARE(shownRates(), QStringLiteral("12.50|2.00|12.50"));
    if (!typedRates.isEmpty()) {
        const QStringList rate = typedRates.split(QLatin1Char('|'));
        int i = 0;
        for (const char* name : {"txtDutyRate", "TxtETRate", "TxtSTaxRate"}) {
            auto* box = child<QLineEdit>(name);
            box->setFocus();
            settle();
            type(rate[i++]);
            press(Qt::Key_Tab);
        }
        QCOMPARE(
            shownRates(),
            QStringList({Fmt(Num(rate[0])), Fmt(Num(rate[1])), Fmt(Num(rate[2]))}).join(QLatin1Char('|')));
        fg->setFocus();
    }

    fg->moveTo(deleted, ColCode);
    settle();
    std::optional<testsupport::HeldFile> masters;
    if (held) {
        waitFor(Globals::cnMaster, 300);
        masters.emplace(Globals::cnMaster.path(), Globals::dbKey());
    }
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    if (held) prompts.expect(QStringLiteral("The company's files stayed busy for 0."));
    press(Qt::Key_Delete);
    QVERIFY(prompts.allConsumed());
    masters.reset();
    QCOMPARE(fg->Rows(), left + 2);
    // The line now first: the one below a deleted line 1, none when no line is left.
    const int first = deleted == 1 && !held ? 1 : 0;
    QCOMPARE(fg->TextMatrix(1, ColCode), left ? QString::fromLatin1(typed[first].code) : QString());
    QCOMPARE(shownRates(), rates);
    QCOMPARE(QStringList({child<QLabel>("LblTotED")->text(), child<QLineEdit>("TxtETVal")->text(),
                          child<QLineEdit>("TxtSTaxVal")->text()})
                 .join(QLatin1Char('|')),
             values);
    if (left == 0) return; // nothing to save
    const QString duty = rates.section(QLatin1Char('|'), 0, 0);
    QStringList lineDuty;
    for (int row = 1; row <= left; ++row)
        lineDuty << fg->TextMatrix(row, ColEDRate);
    QCOMPARE(lineDuty, QStringList(left, duty));

    m_w->cmdSave_Click();
    settle();
    QVERIFY(m_w->bSaved());
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    const qint32 id =
        count(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocPref = 'PO/' AND DocNo = 3 AND DocId = 2"));
    QVERIFY(id > 0);
    QCOMPARE(
        Globals::cnYear
            .scalar(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', ExcRate, ETRate, STaxRate) || ' ' || "
                                   "printf('%.2f|%.2f|%.2f', ExcVal, ETVal, STaxVal) FROM SPOrd "
                                   "WHERE SPOrdId = ?"),
                    {id})
            .toString(),
        rates + QLatin1Char(' ') + values);
    QCOMPARE(Globals::cnYear
                 .scalar(QStringLiteral("SELECT group_concat(printf('%.2f', EDRate), '|') FROM "
                                        "(SELECT EDRate FROM SPOrdDet WHERE SPOrdId = ? ORDER BY SrNo)"),
                         {id})
                 .toString(),
             lineDuty.join(QLatin1Char('|')));
}

// PO/2 may be edited after an invoice took all of its line 3 (20 roller
// bearings): the take follows its line when the clerk deletes line 1 above
// it, and deleting the taken line is refused by name, with the clerk's rows
// left on screen.
void TestFrmPOKMV::editOfATakenOrderKeepsEachTakeOnItsLine() {
    testsupport::Prompts prompts;
    Globals::cnMaster.execute(
        QStringLiteral("UPDATE AgQDef SET BaseEdit = '1' WHERE NewId = 1 AND DocType1 = '2' AND DocId1 = 2"));
    LnkMdl::LinkDoc invoice;
    invoice.docType = QStringLiteral("1");
    invoice.docId = 170;
    invoice.trnId = 900;
    invoice.newId = 1;
    invoice.oldId = 2;
    invoice.docPref = QStringLiteral("PI/");
    invoice.docNo = 1;
    invoice.docDate = QDate(2026, 5, 5);
    invoice.actId = 32;
    LnkMdl::LinkLine take;
    take.srNo = 1;
    take.prdId = 11;
    take.qty = Currency(20);
    take.rate = Currency(2650);
    take.lnkNew1Id = 3;
    take.lnkNew2Id = count(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = 3 AND SrNo = 3"));
    LnkMdl::SaveOptions opt;
    opt.offer = false;
    opt.useStep = 2;
    {
        db::Transaction tx(Globals::cnYear);
        LnkMdl::SaveLinks(Globals::cnYear, Globals::cnMaster, invoice, {take}, opt);
        tx.commit();
    }
    const QString takenLine = QStringLiteral("SELECT SrcSrNo FROM LnkTrn3 WHERE PrdId = 11");
    QCOMPARE(count(takenLine), 3);

    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(3));
    m_w->cmdEdit_Click();
    settle();
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    fg->moveTo(1, ColCode);
    settle();
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    m_w->cmdSave_Click();
    settle();
    QVERIFY(m_w->bSaved());
    QCOMPARE(count(takenLine), 2);
    QCOMPARE(count(QStringLiteral("SELECT PrdId FROM LnkNew2 WHERE LnkNew1Id = 3 AND SrNo = 2")), 11);

    // Another line of the product, then the taken one deleted.
    QVERIFY(m_w->ShowDocument(3));
    m_w->cmdEdit_Click();
    settle();
    fg->setFocus();
    fg->moveTo(3, ColCode);
    settle();
    type(QStringLiteral("BR-22210"));
    enter();
    fg->moveTo(3, ColQty);
    settle();
    type(QStringLiteral("20"));
    enter();
    QCOMPARE(fg->TextMatrix(3, ColQty), QStringLiteral("20"));
    fg->moveTo(2, ColCode);
    settle();
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    prompts.expect(QStringLiteral("The line of SPHERICAL ROLLER BEARING 22210 EK that was line 2 can not be "
                                  "deleted: purchase invoice PI/1 took 20.00 of it."));
    m_w->cmdSave_Click();
    settle();
    QVERIFY(prompts.allConsumed());
    QVERIFY(!m_w->bSaved());
    QCOMPARE(m_w->lngTrnId, 3);
    QCOMPARE(fg->TextMatrix(1, ColCode), QStringLiteral("BR-6308"));
    QCOMPARE(fg->TextMatrix(2, ColCode), QStringLiteral("BR-22210"));
    QCOMPARE(fg->TextMatrix(2, ColQty), QStringLiteral("20"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = 3")), 2);
    QCOMPARE(count(takenLine), 2);
}

void TestFrmPOKMV::valueBoxesTakeNoKeysWithoutABase() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    auto* discVal = child<QLineEdit>("TxtDiscVal");
    discVal->setFocus();
    settle();
    type(QStringLiteral("50"));
    QCOMPARE(discVal->text(), QString());
    auto* discRate = child<QLineEdit>("TxtDiscRate");
    discRate->setFocus();
    settle();
    type(QStringLiteral("5"));
    QCOMPARE(discRate->text(), QStringLiteral("5"));
    press(Qt::Key_Tab);
    QCOMPARE(discRate->text(), QStringLiteral("5.00"));
    QCOMPARE(m_w->entry().chain.editFld, int(DiscRate));
}

void TestFrmPOKMV::printHandsTheOrderToItsPrintWindow() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(2));
    // Without a print window the user is told so.
    prompts.expect(QStringLiteral("This window is not available yet."));
    m_w->cmdPrint_Click();

    // With one, it opens modally over the order, told whether the order is cancelled.
    testsupport::PrintCatch print(QStringLiteral("RptSO"));
    m_w->cmdPrint_Click();
    QVERIFY(print.window);
    QCOMPARE(print.window->property("intCanceled").toInt(), 0);
    QVERIFY(print.window->isModal());
    QCOMPARE(print.handed.trnId, 2);
    QCOMPARE(print.handed.docId, kPurchaseOrder);
    QVERIFY(print.handed.amtWords.contains(QStringLiteral("Rupees")));
    print.window->close();
}

void TestFrmPOKMV::loadFromLinkAndSave() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
    m_w->cmdNew_Click();
    settle();
    child<QCheckBox>("ChOpen")->click(); // a link clears it without turning lines into open ones
    auto* party = child<QLineEdit>("TxtParty");
    party->setFocus();
    settle();
    type(QStringLiteral("dst01"));
    press(Qt::Key_Tab);
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("DECCAN STEEL TRADERS"));

    // The chooser offers the requisition step; the picker lists BR/1's pending lines.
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
    QVERIFY(!child<QCheckBox>("ChOpen")->isChecked());
    for (const char* name : {"ChOpen", "DTPOrder", "TxtParty", "CboParty"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QCOMPARE(m_w->focusWidget()->objectName(), QStringLiteral("TxtJW"));
    QApplication::setActiveWindow(m_w); // back from the dialogs
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    auto* fg = child<ui::FlexGrid>("fg");
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("250"));
    QCOMPARE(fg->TextMatrix(2, ColQty), QStringLiteral("1200"));

    // Linked lines: the code takes no keys, the quantity no more than is pending.
    fg->setFocus();
    fg->moveTo(1, ColCode);
    settle();
    type(QStringLiteral("x"));
    QVERIFY(!fg->isEditing());
    fg->moveTo(1, ColQty);
    settle();
    prompts.expect(QStringLiteral("Quantity can not more than balance quantity."));
    type(QStringLiteral("300"));
    enter();
    QVERIFY(fg->isEditing());
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Backspace);
    type(QStringLiteral("200"));
    enter();
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("200"));

    // The extra fields the company demands: an indent number, days above zero.
    auto* fgExtra = child<ui::FlexGrid>("fgExtra");
    fgExtra->setFocus();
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
    const qint32 id = count(QStringLiteral("SELECT max(SPOrdId) FROM SPOrd"));
    QCOMPARE(
        Globals::cnYear.scalar(QStringLiteral("SELECT SttsId FROM SPOrd WHERE SPOrdId = ?"), {id}).toString(),
        QStringLiteral("2"));
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkTrn3 t JOIN LnkTrn1 u ON u.LnkTrn1Id = t.LnkTrn1Id "
                             "WHERE u.TrnId = ? AND u.DocType = '2'"),
              {id}),
        2);
    const LnkMdl::OfferKey requisition{
        1, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 1, QDate(2026, 4, 6), 31};
    QCOMPARE(LnkMdl::PendQty(requisition, 2), Currency(50));
    QCOMPARE(LnkMdl::PendQty(requisition, 4), Currency(0));
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Purchase Order")); // idle again
}

QTEST_MAIN(TestFrmPOKMV)
#include "tst_frmpokmv.moc"
