// Enter in the last column of every entry window's line grid: where a value
// typed there and committed with Enter leaves the cursor, and where Enter on
// the cell itself (no editor open) sends it.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "orders/frmPOSch.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "requisitions/Register.h"
#include "sales/Register.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testsupport;

class TestGridLastColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void enterInTheLastColumn_data();
    void enterInTheLastColumn();

private:
    bool startLine(const QString& window, const QString& code, int fillCol);
    bool startSchedule();

    std::unique_ptr<SampleSession> m_session;
    QPointer<QWidget> m_w;
};

void TestGridLastColumn::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6));
    invoices::registerWindows();
    orders::registerWindows();
    requisitions::registerWindows();
    sales::registerWindows();
    VLChkRgt::setEdtDelPassPrompt([] { return kSampleEdtDelPass; });
}

void TestGridLastColumn::cleanup() {
    delete m_w.data();
    VLChkRgt::setEdtDelPassPrompt({});
    m_session.reset();
}

namespace {

ui::FlexGrid* lineGrid(QWidget* w, const QString& name) {
    return w->findChild<ui::FlexGrid*>(name);
}

QPushButton* newButton(QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->objectName().compare(QLatin1String("cmdNew"), Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

} // namespace

// A new document with one line: the product by its code on row 1, and 4 in
// `fillCol` (the quantity where the product gives none, the sales order's duty).
bool TestGridLastColumn::startLine(const QString& window, const QString& code, int fillCol) {
    m_w = WindowRegistry::create(window);
    if (!m_w || !showActive(m_w)) return false;
    QPushButton* n = newButton(m_w);
    if (!n || !n->isEnabled()) return false;
    n->click();
    settle();
    ui::FlexGrid* fg = lineGrid(m_w, QStringLiteral("Fg"));
    if (!fg) fg = lineGrid(m_w, QStringLiteral("fg"));
    if (!fg) return false;
    fg->setFocus();
    fg->moveTo(1, 1);
    type(code);
    enter();
    if (fg->isEditing() || fg->Rows() < 3) return false;
    if (fillCol > 0) {
        fg->moveTo(1, fillCol);
        type(QStringLiteral("4"));
        enter();
        if (fg->isEditing()) return false;
    }
    return true;
}

// A new schedule of the sample's PO/2 with one schedule row for its first product.
bool TestGridLastColumn::startSchedule() {
    Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET OrdIsOpen = '1' WHERE SPOrdId = 3"));
    auto* w = qobject_cast<frmPOSch*>(WindowRegistry::create(QStringLiteral("frmPOSch")));
    m_w = w;
    if (!w || !showActive(w)) return false;
    w->cmdNew_Click();
    settle();
    if (!w->PickOrder(3)) return false;
    w->findChild<ui::DatePicker*>(QStringLiteral("DTPFrDt"))->setDate(QDate(2026, 5, 1));
    w->findChild<ui::DatePicker*>(QStringLiteral("DTPToDt"))->setDate(QDate(2026, 6, 30));
    auto* sch = lineGrid(w, QStringLiteral("fgSch"));
    sch->setFocus();
    sch->moveTo(1, 1);
    type(QStringLiteral("May"));
    enter();
    type(QStringLiteral(" "));
    sch->dateEditor()->setDate(QDate(2026, 5, 1));
    enter();
    type(QStringLiteral(" "));
    sch->dateEditor()->setDate(QDate(2026, 5, 15));
    enter();
    return sch->Col() == 4 && !sch->isEditing();
}

// Each window's last visible column (and, where that one takes no typing,
// the last that does): the cell a value typed there and committed with Enter
// leaves the cursor on, and the cell Enter on the last column goes to.
void TestGridLastColumn::enterInTheLastColumn_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("fillCol"); // a cell the line needs first (quantity, duty); 0 none
    QTest::addColumn<int>("typedCol");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QPoint>("afterTyped"); // (row, col)
    QTest::addColumn<int>("lastCol");
    QTest::addColumn<QPoint>("afterEnter");

    // Order with taxes per line: the remark stays; Enter on it starts the next line.
    QTest::newRow("per-line-tax order") << "frmPO"
                                        << "fg" << 0 << 26 << "Sealed" << QPoint(1, 26) << 26 << QPoint(2, 1);
    // Order with document-level charges: the remark stays; Enter goes back to the code.
    QTest::newRow("charges-layout order")
        << "frmPOKMV"
        << "fg" << 0 << 23 << "Sealed" << QPoint(1, 23) << 23 << QPoint(1, 1);
    // Excise invoice: a typed remark goes back to the code; Enter on it to the next line.
    QTest::newRow("excise invoice") << "frmPur170EX"
                                    << "Fg" << 5 << 24 << "mill cert" << QPoint(1, 1) << 24 << QPoint(2, 1);
    QTest::newRow("charges-layout invoice")
        << "frmPur170KMV"
        << "Fg" << 6 << 18 << "mill cert" << QPoint(1, 1) << 18 << QPoint(1, 1);
    QTest::newRow("requisition") << "frmBR"
                                 << "fg" << 0 << 23 << "urgent" << QPoint(1, 23) << 23 << QPoint(1, 1);
    // Quotation and sales order end in a locked total: the value typed before it moves onto it.
    QTest::newRow("quotation") << "frmQuotRec"
                               << "Fg" << 3 << 8 << "0" << QPoint(1, 9) << 9 << QPoint(1, 1);
    QTest::newRow("sales order") << "frmSO"
                                 << "fg" << 9 << 14 << "0" << QPoint(1, 15) << 15 << QPoint(1, 1);
    QTest::newRow("delivery challan") << "frmDC164"
                                      << "Fg" << 5 << 9 << "loose" << QPoint(1, 1) << 9 << QPoint(1, 1);
    QTest::newRow("sales bill remark") << "frmSales165"
                                       << "Fg" << 5 << 12 << "loose" << QPoint(1, 1) << 12 << QPoint(1, 1);
    // Schedule rows: the quantity goes back to the month of the same row.
    // Schedule products: the type moves on to the locked total, and Enter there back to the code.
    QTest::newRow("schedule products") << "frmPOSch"
                                       << "fg" << 0 << 3 << "Monthly" << QPoint(1, 4) << 4 << QPoint(1, 1);
    QTest::newRow("schedule rows") << "frmPOSch"
                                   << "fgSch" << 0 << 4 << "60" << QPoint(1, 1) << 4 << QPoint(1, 1);
}

void TestGridLastColumn::enterInTheLastColumn() {
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(int, fillCol);
    QFETCH(int, typedCol);
    QFETCH(QString, typed);
    QFETCH(QPoint, afterTyped);
    QFETCH(int, lastCol);
    QFETCH(QPoint, afterEnter);

    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const bool ready = window == QLatin1String("frmPOSch")
                           ? startSchedule()
                           : startLine(window, QStringLiteral("BR-6205"), fillCol);
    QVERIFY2(ready, qPrintable(prompts.lastText()));
    ui::FlexGrid* g = lineGrid(m_w, grid);
    QVERIFY(g);
    const int boxes = prompts.count();

    g->setFocus();
    g->moveTo(1, typedCol);
    type(typed);
    enter();
    QVERIFY(!g->isEditing());
    QCOMPARE(QPoint(g->Row(), g->Col()), afterTyped);

    g->moveTo(1, lastCol);
    enter();
    QCOMPARE(QPoint(g->Row(), g->Col()), afterEnter);
    QCOMPARE(prompts.count(), boxes);
}

QTEST_MAIN(TestGridLastColumn)
#include "tst_gridlastcolumn.moc"
