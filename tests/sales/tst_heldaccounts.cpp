// Accounts a window holds though its own name list does not offer them (a
// stored document's party whose group has changed since, a customer of a
// group the customer list leaves out): shown, gone through with Enter as a
// clerk does, and saved again, the document keeps them.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"
#include "StoredBills.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/ui/Tag.h"
#include "sales/Register.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

using testsupport::one;
using testsupport::press;
using testsupport::settle;

namespace {

// The sample purchase order PO/2, entered directly.
constexpr qint32 kOrder = 3;
// GBH01, moved to a debtors group: outside every party list.
constexpr qint32 kDebtor = 32;
// SGF01, of a party group: outside the consignee and customer lists of the sales bill.
constexpr qint32 kParty = 33;

enum class Doc { SalesBill, Challan, SalesOrder, Order, ExciseInvoice, ChargesInvoice };

// The document of the row, stored with the held account in `column`.
qint32 storeDocument(Doc doc, const QString& column, qint32 held) {
    const bool order = doc == Doc::SalesOrder || doc == Doc::Order;
    qint32 id = kOrder;
    switch (doc) {
    case Doc::SalesBill:
        id = testsupport::saveBill(bills::InvoiceLayout::SalesBill);
        break;
    case Doc::Challan:
        id = testsupport::saveBill(bills::InvoiceLayout::Challan);
        break;
    case Doc::ExciseInvoice:
        id = testsupport::saveBill(bills::InvoiceLayout::Excise);
        break;
    case Doc::ChargesInvoice:
        id = testsupport::saveBill(bills::InvoiceLayout::Charges);
        break;
    case Doc::SalesOrder:
        testsupport::makeSalesOrder(kOrder);
        break;
    case Doc::Order:
        break;
    }
    // Column names are fixed by the rows of the table below, never typed.
    const QString table = order ? QStringLiteral("SPOrd") : QStringLiteral("SP");
    const QString key = order ? QStringLiteral("SPOrdId") : QStringLiteral("SPId");
    Globals::cnYear.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, key),
                            {held, id});
    return id;
}

} // namespace

class TestHeldAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
        Globals::intUserId = 1;
        Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 5 WHERE ActId = ?"),
                                  {kDebtor});
        WindowRegistry::clear();
        orders::registerWindows();
        invoices::registerWindows();
        sales::registerWindows();
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    }
    void cleanup() {
        VLChkRgt::setEdtDelPassPrompt({});
        delete m_w.data();
        WindowRegistry::clear();
        m_session.reset();
    }

    void keptThroughTheHeaderAndSaved_data();
    void keptThroughTheHeaderAndSaved();

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
    QPointer<docservices::DocWindow> m_w;
};

void TestHeldAccounts::keptThroughTheHeaderAndSaved_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("doc");
    QTest::addColumn<QString>("codeBox");
    QTest::addColumn<QString>("nameBox");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("held");
    auto row = [](const char* name, const char* window, Doc doc, const char* code, const char* list,
                  const char* column, qint32 held) {
        QTest::newRow(name) << QString::fromLatin1(window) << int(doc) << QString::fromLatin1(code)
                            << QString::fromLatin1(list) << QString::fromLatin1(column) << held;
    };
    row("sales bill account", "frmSales165", Doc::SalesBill, "TxtParty", "CboParty", "Act1Id", kDebtor);
    row("sales bill consignee", "frmSales165", Doc::SalesBill, "TxtCnge", "CboCnge", "CNTId", kParty);
    row("sales bill customer", "frmSales165", Doc::SalesBill, "TxtCustCode", "CboCustName", "CustId", kParty);
    row("challan account", "frmDC164", Doc::Challan, "TxtParty", "CboParty", "Act1Id", kDebtor);
    row("challan customer", "frmDC164", Doc::Challan, "TxtCustomer", "CboCustomer", "CustId", kDebtor);
    row("sales order account", "frmSO", Doc::SalesOrder, "TxtParty", "CboParty", "ActId", kDebtor);
    row("sales order customer", "frmSO", Doc::SalesOrder, "TxtCustomer", "CboCustomer", "CNTId", kDebtor);
    row("order with taxes per line", "frmPO", Doc::Order, "TxtParty", "CboParty", "ActId", kDebtor);
    row("order with charges", "frmPOKMV", Doc::Order, "TxtParty", "CboParty", "ActId", kDebtor);
    row("excise invoice", "frmPur170EX", Doc::ExciseInvoice, "TxtParty", "CboParty", "Act1Id", kDebtor);
    row("charges invoice", "frmPur170KMV", Doc::ChargesInvoice, "TxtParty", "CboParty", "Act1Id", kDebtor);
}

// Shown, opened for editing, Enter through the whole header with each list
// dropping as it takes the focus, and saved: the name list never offers
// another account in place of the one held, the box left as it was keeps it,
// and the document saved and shown again holds it.
void TestHeldAccounts::keptThroughTheHeaderAndSaved() {
    QFETCH(QString, window);
    QFETCH(int, doc);
    QFETCH(QString, codeBox);
    QFETCH(QString, nameBox);
    QFETCH(QString, column);
    QFETCH(int, held);
    const qint32 id = storeDocument(Doc(doc), column, held);
    QVERIFY(id > 0);
    const QString heldName =
        Globals::cnMaster.scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {held})
            .toString();

    m_w = qobject_cast<docservices::DocWindow*>(WindowRegistry::create(window));
    QVERIFY(m_w);
    QVERIFY(testsupport::showActive(m_w));
    auto* code = m_w->findChild<QLineEdit*>(codeBox);
    auto* names = m_w->findChild<QComboBox*>(nameBox);
    QVERIFY(code && names);
    QVERIFY(m_w->ShowDocument(id));
    QCOMPARE(names->currentText(), heldName);
    QCOMPARE(names->currentIndex(), names->findData(held));

    testsupport::Prompts prompts;
    m_w->cmdEdit_Click();
    settle();
    if (!testsupport::enterToGrid()) {
        QString where;
        for (QWidget* w = testsupport::keyTarget(); w; w = w->parentWidget())
            where += w->objectName() + QLatin1Char('<') + QString::fromLatin1(w->metaObject()->className()) +
                     QLatin1Char(' ');
        QFAIL(qPrintable(where + prompts.lastText()));
    }
    QCOMPARE(names->currentText(), heldName);
    QCOMPARE(ui::tag(code), QString::number(held));

    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(testsupport::waitForAnimatedClicks());
    QTRY_VERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    const bool order = Doc(doc) == Doc::SalesOrder || Doc(doc) == Doc::Order;
    const QString read = order ? QStringLiteral("SELECT %1 FROM SPOrd WHERE SPOrdId = ?")
                               : QStringLiteral("SELECT %1 FROM SP WHERE SPId = ?");
    QCOMPARE(one(read.arg(column), {id}).toInt(), held);
    QVERIFY(m_w->ShowDocument(id));
    QCOMPARE(names->currentText(), heldName);
    QCOMPARE(ui::tag(code), QString::number(held));
}

QTEST_MAIN(TestHeldAccounts)
#include "tst_heldaccounts.moc"
