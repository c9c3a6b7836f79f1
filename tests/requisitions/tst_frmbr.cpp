// The buying-requisition window, driven as a user does.

#include "OrderWindowTest.h"
#include "PrintCatch.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/LnkMdl.h"
#include "docservices/ReportList.h"
#include "docservices/SearchDialogs.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "orders/ChargeChain.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "reports/PrintFigures.h"
#include "reports/RptSO.h"
#include "requisitions/RequisitionStore.h"
#include "requisitions/frmBR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace orders;
using namespace ordertest;

namespace {

// A sales order of DECCAN STEEL TRADERS offering 300 x RM-EN8-32 at 70 and
// 80 x RM-MSPL-10 at 55 to the steps from sales orders, "Sales Order to
// Requisition" among them. Returns its SPOrdId.
qint32 saveSalesOrder() {
    OrderContext ctx{1, 2, 1, 0};
    ctx.kinds = OrderKinds{1, 0, "order"};
    SaveRequest req;
    req.isNew = true;
    OrderHeader& h = req.doc.header;
    h.docPref = QStringLiteral("SO/");
    h.docNo = 1;
    h.docDate = h.effDate = QDate(2026, 4, 20);
    h.actId = 31;
    for (const auto& [prdId, qty, rate] : {std::tuple{1, 300, 70}, std::tuple{4, 80, 55}}) {
        OrderLine l;
        l.prdId = prdId;
        l.unitId = 2;
        l.qty = Currency(qty);
        l.rate = Currency(rate);
        req.doc.lines << l;
    }
    const SaveResult r = SaveOrder(Globals::cnYear, Globals::cnMaster, ctx, req);
    if (!r.ok) qFatal("sales order not saved: %s", qPrintable(r.message));
    return r.spOrdId;
}

// Runs `action` once a modal dialog of type T is up: access keys click their
// button a moment after the key, so the dialog opens later than the key press.
template <typename T> void whenModal(std::function<void(T*)> action) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, action = std::move(action)] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        // Keys go to the dialog once it is the active window.
        QApplication::setActiveWindow(dialog);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        settle();
        action(dialog);
    });
    poll->start(10);
}

} // namespace

class TestFrmBR : public QObject, public ordertest::WindowSession<frmBR> {
    Q_OBJECT
    // A new requisition with one line of 40 x 145 for GODAVARI BEARING HOUSE.
    void enterOneLine(const QString& rate = QStringLiteral("145"),
                      const QString& amount = QStringLiteral("5800.00")) {
        enter();
        enter(); // "add new" is answered by the caller's prompts
        while (focusName() != QLatin1String("TxtParty"))
            enter();
        type(QStringLiteral("gbh01"));
        enter();
        enter();
        enter();
        enter();
        QCOMPARE(focusName(), QStringLiteral("fg"));
        type(QStringLiteral("BR-6205"));
        enter();
        enter();
        enter();
        type(QStringLiteral("40"));
        enter();
        type(rate);
        enter();
        QCOMPARE(child<ui::FlexGrid>("fg")->TextMatrix(1, ColAmount), amount);
    }

    // Tabs on to the named control as a user does.
    void tabTo(const char* name) {
        for (int i = 0; i < 80 && focusName() != QLatin1String(name); ++i)
            // A list dropped on the way is closed unchanged.
            press(QApplication::activePopupWidget() ? Qt::Key_Escape : Qt::Key_Tab);
        QCOMPARE(focusName(), QString::fromLatin1(name));
    }

    // Replaces a charge box's text (a box selects its text when it takes the
    // focus), then leaves it.
    void typeInBox(const char* name, const QString& text) {
        tabTo(name);
        type(text);
        press(Qt::Key_Tab);
    }

    // Moves the current cell of the focused grid along its row.
    void toColumn(ui::FlexGrid* grid, int col) {
        for (int i = 0; i < 40 && grid->Col() < col; ++i)
            press(Qt::Key_Right);
        for (int i = 0; i < 40 && grid->Col() > col; ++i)
            press(Qt::Key_Left);
        QCOMPARE(grid->Col(), col);
    }

    // Shows a stored requisition by typing its number.
    void showNumber(const QString& no) {
        enter(); // prefix BR/: the next number is proposed, and selected
        QCOMPARE(focusName(), QStringLiteral("TxtDocNo"));
        type(no);
        enter();
    }

private Q_SLOTS:
    void init() { start(); }
    void cleanup() { finish(); }

    // What the vendor list offers, its look-ups take, by code and by name.
    void employeeOfTheListAccepted() {
        ordertest::addEmployeeAccount();
        testsupport::Prompts prompts;
        QVERIFY(open());
        auto* list = child<QComboBox>("CboParty");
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

    void typesARequisitionWithTheKeyboard() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Buying Requisition"));
        QCOMPARE(child<QPushButton>("cmdCancel")->text(), QStringLiteral("&Cancel"));
        QVERIFY(!child<QWidget>("ChOpen")->isVisible());
        QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
        QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("BR/"));

        enter();
        QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("2"));
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        enter();
        QVERIFY(prompts.allConsumed());
        QVERIFY(m_w->bAddNew());
        QCOMPARE(focusName(), QStringLiteral("DTPOrder"));
        while (focusName() != QLatin1String("TxtParty"))
            enter(); // date, duty rate

        type(QStringLiteral("gbh01"));
        enter();
        QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
        enter();
        QCOMPARE(focusName(), QStringLiteral("TxtJW")); // Load from Link keeps to its Alt key
        type(QStringLiteral("JW-3"));
        enter();
        enter(); // no colour
        QCOMPARE(focusName(), QStringLiteral("fg"));
        auto* fg = child<ui::FlexGrid>("fg");

        type(QStringLiteral("BR-6205"));
        enter();
        QCOMPARE(fg->TextMatrix(1, ColName), QStringLiteral("BALL BEARING 6205 ZZ"));
        enter();
        enter();
        QCOMPARE(fg->Col(), int(ColQty));
        type(QStringLiteral("40"));
        enter();
        type(QStringLiteral("145"));
        enter();
        QCOMPARE(fg->TextMatrix(1, ColAmount), QStringLiteral("5800.00"));

        // The extra fields "Department" (not blank) and "Required Within (Days)" (above zero).
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("fgExtra"));
        auto* fgExtra = child<ui::FlexGrid>("fgExtra");
        QCOMPARE(fgExtra->Row(), 1);
        toColumn(fgExtra, 2);
        for (const char* value : {"STORES", "15"}) {
            type(QString::fromLatin1(value));
            enter();
        }

        press(Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!m_w->bAddNew());
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));

        const qint32 id =
            count(QStringLiteral("SELECT SPOrdId FROM SPOrd WHERE DocPref = 'BR/' AND DocNo = 2"));
        QVERIFY(id > 0);
        QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = ?"), {id}), 5);
        QCOMPARE(count(QStringLiteral("SELECT ActId FROM SPOrd WHERE SPOrdId = ?"), {id}), 32);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = ?"), {id}), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SpFldDet WHERE SPId = ? AND SpFldVal = 'STORES'"),
                       {id}),
                 1);
        // Offered to purchase orders.
        QCOMPARE(count(QStringLiteral(
                           "SELECT AgQDefId FROM LnkNew1 WHERE TrnId = ? AND DocType = '2' AND DocId = 5"),
                       {id}),
                 1);
        QCOMPARE(m_w->savedId(), id);
        QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    }

    // Lines taken from a sales order through the chooser and the picker, saved,
    // and read back with the record of what they took.
    void madeFromASalesOrder() {
        const qint32 so = saveSalesOrder();
        testsupport::Prompts prompts;
        QVERIFY(open());
        enter();
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        enter();
        while (focusName() != QLatin1String("TxtParty"))
            enter();
        type(QStringLiteral("dst01"));
        enter();
        QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("DECCAN STEEL TRADERS"));
        enter();
        QCOMPARE(focusName(), QStringLiteral("TxtJW"));

        QStringList steps;
        bool picked = false;
        whenModal<frmSearchLink>([&](frmSearchLink* chooser) {
            for (int r = 0; r < chooser->lvwDoc()->rowCount(); ++r)
                steps << chooser->lvwDoc()->text(r, 0);
            whenModal<frmPrdOrdSel>([&](frmPrdOrdSel* picker) {
                QCOMPARE(picker->LvwLnkNew1()->rowCount(), 1); // SO/1
                settle();
                press(Qt::Key_Return); // lists its lines
                QCOMPARE(picker->LvwLnkNew2()->rowCount(), 2);
                tabTo("ChSelAll");
                press(Qt::Key_Space);
                QVERIFY(picker->lineTicked(0) && picker->lineTicked(1));
                picked = true;
                press(Qt::Key_D, Qt::AltModifier);
            });
            enter(); // Ok, the default button
        });
        press(Qt::Key_K, Qt::AltModifier);
        QTRY_VERIFY(picked);
        settle();
        QCOMPARE(steps, QStringList{QStringLiteral("Sales Order to Requisition")});
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Buying Requisition  (Linked)"));
        QCOMPARE(m_w->lngAgQDefId(), 7);
        for (const char* name : {"DTPOrder", "TxtParty", "CboParty"})
            QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
        QApplication::setActiveWindow(m_w); // back from the dialogs
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QCOMPARE(focusName(), QStringLiteral("TxtJW"));
        auto* fg = child<ui::FlexGrid>("fg");
        QCOMPARE(fg->Rows(), 4);
        QCOMPARE(fg->TextMatrix(1, ColCode), QStringLiteral("RM-EN8-32"));
        QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("300"));
        QCOMPARE(fg->TextMatrix(2, ColAmount), QStringLiteral("4400.00"));

        // Take 120 of the first line only, then fill the extra fields the company demands.
        enter();
        enter();
        QCOMPARE(focusName(), QStringLiteral("fg"));
        QCOMPARE(fg->Row(), 1);
        while (fg->Col() != int(ColQty))
            press(Qt::Key_Right);
        type(QStringLiteral("120"));
        enter();
        QCOMPARE(fg->TextMatrix(1, ColQty), QStringLiteral("120"));
        QCOMPARE(fg->TextMatrix(1, ColAmount), QStringLiteral("8400.00"));
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("fgExtra"));
        auto* fgExtra = child<ui::FlexGrid>("fgExtra");
        while (fgExtra->Col() != 2)
            press(Qt::Key_Right);
        for (const char* value : {"STORES", "15"}) {
            type(QString::fromLatin1(value));
            enter();
        }
        press(Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!m_w->bAddNew());
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));

        const qint32 id = m_w->savedId();
        const OrderContext ctx{1, 2, 1, 0};
        const std::optional<OrderDoc> back =
            requisitions::br::LoadRequisition(Globals::cnYear, Globals::cnMaster, ctx, id);
        QVERIFY(back);
        QCOMPARE(back->header.sttsId, kFromLinks);
        QCOMPARE(back->header.actId, 31);
        QCOMPARE(back->lines.size(), 2);
        QCOMPARE(back->lines[0].qty, Currency(120));
        QCOMPARE(back->lines[1].qty, Currency(80));
        QVERIFY(back->header.lnkTrn1Id > 0);
        // The use: one header through step 7, one source (the sales order), a row per line.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn1 WHERE LnkTrn1Id = ? AND AgQDefId = 7 "
                                      "AND DocType = '2' AND TrnId = ? AND DocId = 5"),
                       {back->header.lnkTrn1Id, id}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn2 WHERE LnkTrn1Id = ? AND TrnId = ? "
                                      "AND DocId = 1 AND DocPref = 'SO/'"),
                       {back->header.lnkTrn1Id, so}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ? AND SrNo = 1"),
                       {back->header.lnkTrn1Id}),
                 2);
        QCOMPARE(count(QStringLiteral("SELECT sum(Qty) FROM LnkTrn3 WHERE LnkTrn1Id = ?"),
                       {back->header.lnkTrn1Id}),
                 200);
        // What the sales order still offers to requisitions, and to its other steps untouched.
        const LnkMdl::OfferKey toRequisitions{
            7, 1, 2, QStringLiteral("2"), 1, QStringLiteral("SO/"), 1, QDate(2026, 4, 20), 31};
        QCOMPARE(LnkMdl::PendQty(toRequisitions, 1), Currency(180));
        QCOMPARE(LnkMdl::PendQty(toRequisitions, 4), Currency(0));
        const LnkMdl::OfferKey toChallans{
            4, 1, 2, QStringLiteral("2"), 1, QStringLiteral("SO/"), 1, QDate(2026, 4, 20), 31};
        QCOMPARE(LnkMdl::PendQty(toChallans, 1), Currency(300));
    }

    // The sample requisition BR/1 is taken by PO/1 through a step that forbids edit and delete.
    void showsATakenRequisition() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        showNumber(QStringLiteral("1"));
        QVERIFY(prompts.allConsumed());
        QCOMPARE(m_w->lngTrnId, 1);
        QCOMPARE(child<ui::FlexGrid>("fg")->TextMatrix(3, ColQty), QStringLiteral("1200"));
        QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("155600.00"));

        prompts.expect(QStringLiteral("In Link defination it is defined that it can not be Edited."));
        press(Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(prompts.allConsumed());
        QVERIFY(!m_w->bAddNew());
        prompts.expect(QStringLiteral("In Link defination it is defined that it can not be Deleted."));
        press(Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(prompts.allConsumed());
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = 1")), 1);
    }

    // A tax value over a line discounted to nothing is refused, and the line stays.
    void taxValueOverZeroSubTotalRefused() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        enter();
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        enter();
        while (focusName() != QLatin1String("TxtParty"))
            enter();
        type(QStringLiteral("gbh01"));
        enter();
        enter();
        enter();
        enter();
        QCOMPARE(focusName(), QStringLiteral("fg"));
        auto* fg = child<ui::FlexGrid>("fg");
        type(QStringLiteral("BR-6205"));
        enter();
        enter();
        enter();
        type(QStringLiteral("10"));
        enter();
        type(QStringLiteral("145"));
        enter();
        enter(); // amount
        type(QStringLiteral("100"));
        enter(); // discount 100 %
        QCOMPARE(fg->TextMatrix(1, ColSubTotal), QStringLiteral("0.00"));
        const QString rate = fg->TextMatrix(1, ColSTaxRate);
        QCOMPARE(fg->Row(), 1);
        toColumn(fg, ColSTaxVal);
        type(QStringLiteral("5"));
        prompts.expect(QStringLiteral("Sub total is negative or zero"));
        enter();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(fg->TextMatrix(1, ColSTaxRate), rate);
        QCOMPARE(fg->TextMatrix(1, ColTotal), QStringLiteral("0.00"));
    }

    // A stored requisition is only looked at: New waits until Cancel.
    void newWaitsWhileARequisitionIsShown() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        auto* cmdNew = child<QPushButton>("cmdNew");
        QVERIFY(cmdNew->isEnabled());
        showNumber(QStringLiteral("1"));
        QCOMPARE(m_w->lngTrnId, 1);
        QVERIFY(!cmdNew->isEnabled());
        // Browsing shows one again, still only looked at.
        child<QLineEdit>("TxtDocPrefix")->setFocus();
        settle();
        press(Qt::Key_PageUp);
        QCOMPARE(m_w->lngTrnId, 1);
        QVERIFY(!cmdNew->isEnabled());
        press(Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(cmdNew->isEnabled());
        QCOMPARE(m_w->lngTrnId, 0);
    }

    void captionsFitAtOpeningSize_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("the desktop's font") << QString();
        QTest::newRow("a wide font") << QStringLiteral("DejaVu Sans Mono");
    }

    // At the opening size every caption shows whole and clear of the others,
    // whatever the desktop's font.
    void captionsFitAtOpeningSize() {
        QFETCH(QString, family);
        const QFont appFont = QApplication::font();
        if (!family.isEmpty()) QApplication::setFont(QFont(family, appFont.pointSize()));
        const bool opened = open();
        QApplication::setFont(appFont);
        QVERIFY(opened);
        auto* link = child<QPushButton>("CmdLink");
        QVERIFY2(link->width() >= link->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(link->width()).arg(link->sizeHint().width())));
        QLabel* rounded = nullptr;
        for (QLabel* l : m_w->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Rounded Net :")) rounded = l;
        QVERIFY(rounded);
        QVERIFY(rounded->isVisible());
        QVERIFY(rounded->width() >= rounded->sizeHint().width());
        const QRect net = child<QLabel>("LblRndNet")->geometry();
        QVERIFY(rounded->geometry().right() < net.left());
        QVERIFY(rounded->geometry().bottom() >= net.top() && rounded->geometry().top() <= net.bottom());
        for (QWidget* w : m_w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w == rounded || !w->isVisible() || qobject_cast<QLabel*>(w)) continue;
            QVERIFY2(!w->geometry().intersects(rounded->geometry()), qPrintable(w->objectName()));
            if (w != link) QVERIFY2(!w->geometry().intersects(link->geometry()), qPrintable(w->objectName()));
        }
        // The window can grow, never shrink below that.
        QCOMPARE(m_w->minimumSize(), m_w->size());
    }

    void printHandsTheRequisitionOver() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        showNumber(QStringLiteral("1"));
        QCOMPARE(m_w->lngTrnId, 1);
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Buying Requisition"));
        testsupport::PrintCatch print(QStringLiteral("RptSO"));
        press(Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(print.window);
        QVERIFY(print.window->isModal());
        QCOMPARE(print.handed.docId, 5);
        QCOMPARE(print.handed.trnId, 1);
        QVERIFY(print.handed.amtWords.contains(QStringLiteral("Rupees")));
        print.window->close();
    }

    // Save & Print of a requisition with duty, packing and discount: the
    // printed lines, charges and net are the window's, each figure whole and
    // apart from its neighbours, also when they run to thousands of crores.
    void printedFiguresEqualTheWindow_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("discount"); // 4% of the line with its tax
        QTest::newRow("ordinary figures")
            << QStringLiteral("145") << QStringLiteral("5800.00") << QStringLiteral("261");
        QTest::newRow("large figures")
            << QStringLiteral("14500000000.25") << QStringLiteral("580000000010.00")
            << QStringLiteral("26100000000.45");
    }
    void printedFiguresEqualTheWindow() {
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, discount);
        reportstest::copyDefinitions(*m_folder);
        WindowRegistry::add(QStringLiteral("RptSO"), WindowRegistry::Kind::Separate,
                            [](const DocHandOver& doc) { return new RptSO(doc); });
        testsupport::Prompts prompts;
        QVERIFY(open());
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        enterOneLine(rate, amount);
        typeInBox("txtPackRate", QStringLiteral("10"));
        typeInBox("TxtDiscVal", discount);
        tabTo("fgExtra");
        auto* fgExtra = child<ui::FlexGrid>("fgExtra");
        toColumn(fgExtra, 2);
        for (const char* value : {"STORES", "15"}) {
            type(QString::fromLatin1(value));
            enter();
        }
        auto* fg = child<ui::FlexGrid>("fg");
        const QString lineTotal = fg->TextMatrix(1, ColTotal);
        auto shown = [this](const char* name) {
            return *Currency::fromString(child<QWidget>(name)->property("text").toString());
        };
        const Currency pack = shown("txtPackVal"), disc = shown("TxtDiscVal"), net = shown("LblRndNet");
        QCOMPARE(disc, *Currency::fromString(discount));
        QVERIFY(net > Currency(6000));

        const QString out = QDir(m_folder->path()).filePath(QStringLiteral("br.pdf"));
        bool printed = false;
        whenModal<RptSO>([&](RptSO* rpt) {
            QCOMPARE(rpt->handOver().docId, 5);
            press(Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY(rpt->optFile->isChecked());
            tabTo("txtFileName");
            type(out);
            press(Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(QFile::exists(out));
            printed = true;
            rpt->close();
        });
        press(Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(printed);
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));

        const QString text = reportstest::pdfText(out);
        auto money = [](const QString& figure) { return reports::moneyText(*Currency::fromString(figure)); };
        QVERIFY2(!reportstest::lineWithWhole(text, {QStringLiteral("BALL BEARING 6205 ZZ"),
                                                    QStringLiteral("40"), money(amount), money(lineTotal)})
                      .isEmpty(),
                 qPrintable(text));
        QVERIFY2(!reportstest::lineWithWhole(text, {reports::moneyText(pack)}).isEmpty(), qPrintable(text));
        QVERIFY2(!reportstest::lineWithWhole(text, {reports::moneyText(-disc)}).isEmpty(), qPrintable(text));
        const QString netLine = reportstest::lineWith(text, {QStringLiteral("NET AMOUNT")});
        QVERIFY2(netLine.endsWith(reports::moneyText(net)), qPrintable(netLine + QLatin1Char('\n') + text));
        WindowRegistry::clear();
    }

    // "&New" proposes the requisition's next number and its own extra fields.
    void newButton() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        press(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(m_w->bAddNew());
        QVERIFY(prompts.allConsumed());
        QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("2"));
        QCOMPARE(child<ui::FlexGrid>("fgExtra")->TextMatrix(1, 1), QStringLiteral("Department"));
        QCOMPARE(focusName(), QStringLiteral("DTPOrder"));
    }

    // A purchase order's number is no requisition: it offers a new one.
    void purchaseOrderNumberIsNotShown() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
        type(QStringLiteral("PO/")); // over the selected "BR/"
        enter();
        QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("1"));
        type(QStringLiteral("1"));
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::No);
        enter();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(m_w->lngTrnId, 0);
        QCOMPARE(child<ui::FlexGrid>("fg")->TextMatrix(1, ColCode), QString());
    }

    // The search lists requisitions alone, and the one chosen is shown here.
    void searchOffersRequisitionsOnly() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        // The close box is Cancel, though the list has a current row: nothing is shown.
        bool closed = false;
        whenModal<docservices::DocSearchDialog>([&closed](docservices::DocSearchDialog* dlg) {
            QVERIFY(dlg->lvwDoc()->currentItem());
            dlg->close();
            closed = true;
        });
        press(Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(closed);
        settle();
        QCOMPARE(m_w->lngTrnId, 0);
        QCOMPARE(child<ui::FlexGrid>("fg")->TextMatrix(1, ColCode), QString());
        QApplication::setActiveWindow(m_w); // back from the dialog
        QVERIFY(QTest::qWaitForWindowActive(m_w));

        QStringList listed;
        whenModal<docservices::DocSearchDialog>([&listed](docservices::DocSearchDialog* dlg) {
            for (int r = 0; r < dlg->lvwDoc()->rowCount(); ++r)
                listed << dlg->lvwDoc()->text(r, 0);
            enter(); // Ok, the default button
        });
        press(Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(listed, QStringList{QStringLiteral("BR/1")});
        QTRY_COMPARE(m_w->lngTrnId, 1);
        QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("1"));
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Buying Requisition"));
    }

    // A discount value typed under a packing charge works its rate back over
    // the gross alone: 261 over 6525 is 4 %, not 261 over 6525 - 580 (4.39 %).
    void discountValueRateOverGross() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        enterOneLine();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("6525.00"));
        typeInBox("txtPackRate", QStringLiteral("10"));
        QCOMPARE(child<QLineEdit>("txtPackVal")->text(), QStringLiteral("580.00"));
        typeInBox("TxtDiscVal", QStringLiteral("261"));
        QCOMPARE(child<QLineEdit>("TxtDiscRate")->text(), QStringLiteral("4.00"));
        QCOMPARE(child<QLineEdit>("TxtDiscVal")->text(), QStringLiteral("261.00"));
        QCOMPARE(child<QLabel>("lblSubTot1")->text(), QStringLiteral("6844.00")); // 6525 + 580 - 261
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    }

    // A charge box or the duty rate left with more than two decimals is shown
    // with two, and the figures are worked out on what is shown.
    void boxesLeftWithFourDecimals() {
        testsupport::Prompts prompts;
        QVERIFY(open());
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        enterOneLine();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(child<QLabel>("LblGross")->text(), QStringLiteral("6525.00"));
        // Typed, 261.3262 over 6525 is 4.005 %, shown 4.00; shown as 261.33 it is 4.01 %.
        typeInBox("TxtDiscVal", QStringLiteral("261.3262"));
        QCOMPARE(child<QLineEdit>("TxtDiscVal")->text(), QStringLiteral("261.33"));
        QCOMPARE(child<QLineEdit>("TxtDiscRate")->text(), QStringLiteral("4.01"));
        QCOMPARE(m_w->entry().footer.box[DiscVal], Currency::fromDouble(261.33));
        QCOMPARE(child<QLabel>("lblSubTot1")->text(), QStringLiteral("6263.67"));

        // The duty rate 12.345 is 12.35 on every line and on SubTotal I.
        const Footer& f = m_w->entry().footer;
        typeInBox("txtDutyRate", QStringLiteral("12.345"));
        QCOMPARE(child<QLineEdit>("txtDutyRate")->text(), QStringLiteral("12.35"));
        QCOMPARE(f.dutyRate, Currency::fromDouble(12.35));
        QCOMPARE(child<ui::FlexGrid>("fg")->TextMatrix(1, ColEDRate), QStringLiteral("12.35"));
        QCOMPARE(f.dutyVal, PercentOf(f.subTot1, Currency::fromDouble(12.35)));
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    }

    // The net is rounded by the method stored in the company's row (its 5th
    // character, after the step), shown and saved so. Each net is one that
    // rounding up to the step would take elsewhere; half a step is passed once
    // each way, so that half is neither up nor dropped.
    void netRoundedByTheCompanysMethod_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("rounded");
        auto row = [](const char* name, const char* step, const char* method, const char* rate,
                      const char* amount, const char* net, const char* rounded) {
            QTest::newRow(name) << QString::fromLatin1(step) << QString::fromLatin1(method)
                                << QString::fromLatin1(rate) << QString::fromLatin1(amount)
                                << QString::fromLatin1(net) << QString::fromLatin1(rounded);
        };
        row("half, down to the rupee", "6", "2", "145.01", "5800.40", "8277.12", "8277.00");
        row("half, up to the rupee", "6", "2", "145.04", "5801.60", "8278.84", "8279.00");
        row("dropped, to 0.50", "5", "3", "145.05", "5802.00", "8279.42", "8279.00");
        row("dropped by another digit, to the rupee", "6", "9", "145.04", "5801.60", "8278.84", "8278.00");
    }
    void netRoundedByTheCompanysMethod() {
        QFETCH(QString, step);
        QFETCH(QString, method);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, net);
        QFETCH(QString, rounded);
        Globals::cnSysDb.execute(
            QStringLiteral(
                "UPDATE NewMst SET NewRes1 = substr(NewRes1, 1, 3) || ? || ? || substr(NewRes1, 6) "
                "WHERE NewId = ?"),
            {step, method, Globals::intNewId});
        testsupport::Prompts prompts;
        QVERIFY(open());
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        enterOneLine(rate, amount);
        QCOMPARE(child<QLabel>("LblNetAmt")->text(), net);
        QCOMPARE(child<QLabel>("LblRndNet")->text(), rounded);

        tabTo("fgExtra");
        auto* fgExtra = child<ui::FlexGrid>("fgExtra");
        toColumn(fgExtra, 2);
        for (const char* value : {"STORES", "15"}) {
            type(QString::fromLatin1(value));
            enter();
        }
        press(Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!m_w->bAddNew());
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
        const qint32 id = m_w->savedId();
        QVERIFY(id > 0);
        // Saved as the rounding beside the net.
        const double roundUp =
            Globals::cnYear.scalar(QStringLiteral("SELECT RoundUp FROM SPOrd WHERE SPOrdId = ?"), {id})
                .toDouble();
        QCOMPARE(*Currency::fromString(net) + Currency::fromDouble(roundUp), *Currency::fromString(rounded));
    }

    // A wrong rounding setting is reported once for the window, however often
    // the figures are worked out again; the net stays unrounded.
    void badRoundingSettingReportedOnce() {
        Globals::cnSysDb.execute(
            QStringLiteral("UPDATE NewMst SET NewRes1 = '0019' || substr(NewRes1, 5) WHERE NewId = ?"),
            {Globals::intNewId});
        testsupport::Prompts prompts;
        QVERIFY(open());
        prompts.expect(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::Yes);
        prompts.expect(QStringLiteral("Rounding value is not given properly"));
        enterOneLine();
        typeInBox("txtPackRate", QStringLiteral("10"));
        typeInBox("TxtDiscRate", QStringLiteral("2.5"));
        typeInBox("TxtAORate", QStringLiteral("1"));
        QVERIFY(prompts.allConsumed());
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
        QCOMPARE(child<QLabel>("LblNetAmt")->text(), child<QLabel>("LblRndNet")->text());
    }
};

QTEST_MAIN(TestFrmBR)
#include "tst_frmbr.moc"
