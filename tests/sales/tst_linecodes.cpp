// The code cell of every item grid: the code of the product a line already
// holds, typed again, leaves the line as it is; another product's code fills
// the line anew.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "core/WindowRegistry.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/db/Currency.h"
#include "platform/ui/FlexGrid.h"
#include "requisitions/Register.h"
#include "sales/Register.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

using testsupport::enter;
using testsupport::settle;
using testsupport::type;

namespace {

// The first column whose heading holds `part` (any case), -1 when none.
int column(const ui::FlexGrid& g, QStringView part, bool whole = false) {
    for (int c = 0; c < g.Cols(); ++c) {
        const QString h = g.TextMatrix(0, c).trimmed();
        if (whole ? h.compare(part, Qt::CaseInsensitive) == 0 : h.contains(part, Qt::CaseInsensitive))
            return c;
    }
    return -1;
}

QStringList rowTexts(const ui::FlexGrid& g, int row) {
    QStringList cells;
    for (int c = 0; c < g.Cols(); ++c)
        cells << g.TextMatrix(row, c);
    return cells;
}

} // namespace

class TestLineCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
        WindowRegistry::clear();
        orders::registerWindows();
        requisitions::registerWindows();
        invoices::registerWindows();
        sales::registerWindows();
    }
    void cleanup() {
        delete m_w.data();
        WindowRegistry::clear();
        m_session.reset();
    }

    void codeTypedAgainKeepsTheLine_data();
    void codeTypedAgainKeepsTheLine();

private:
    // Types `text` into the cell and commits it with Enter.
    void typeCell(int col, const QString& text);

    std::unique_ptr<testsupport::SampleSession> m_session;
    QPointer<QWidget> m_w;
    QPointer<ui::FlexGrid> m_grid;
};

void TestLineCodes::typeCell(int col, const QString& text) {
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->moveTo(1, col);
    settle();
    type(text);
    enter();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestLineCodes::codeTypedAgainKeepsTheLine_data() {
    QTest::addColumn<QString>("window");
    for (const char* w : {"frmPOKMV", "frmPO", "frmBR", "frmQuotRec", "frmSO", "frmSales165", "frmDC164",
                          "frmPur170EX", "frmPur170KMV"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

// A line of 200 of BR-6205: its code typed again with Enter leaves every
// cell of the line as it was; the code of BR-6308 then fills the line for
// that product, at quantity 1.
void TestLineCodes::codeTypedAgainKeepsTheLine() {
    QFETCH(QString, window);
    m_w = WindowRegistry::create(window);
    QVERIFY(m_w);
    QVERIFY(testsupport::showActive(m_w));
    {
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::Yes); // "add new ...?"
        QVERIFY(testsupport::clickNew(m_w));
    }
    for (ui::FlexGrid* g : m_w->findChildren<ui::FlexGrid*>())
        if (!m_grid && column(*g, u"Code") >= 0) m_grid = g;
    QVERIFY(m_grid);
    const int code = column(*m_grid, u"Code");
    const int qty = column(*m_grid, u"Qty", true);
    QVERIFY2(qty > 0, qPrintable(rowTexts(*m_grid, 0).join(QLatin1Char('|'))));

    testsupport::Prompts prompts;
    typeCell(code, QStringLiteral("BR-6205"));
    typeCell(qty, QStringLiteral("200"));
    const QStringList line = rowTexts(*m_grid, 1);
    QCOMPARE(Currency::fromString(line.at(qty)), std::optional<Currency>(Currency(200)));

    typeCell(code, QStringLiteral("BR-6205"));
    QCOMPARE(rowTexts(*m_grid, 1), line);

    typeCell(code, QStringLiteral("BR-6308"));
    QCOMPARE(m_grid->TextMatrix(1, code), QStringLiteral("BR-6308"));
    QCOMPARE(Currency::fromString(m_grid->TextMatrix(1, qty)), std::optional<Currency>(Currency(1)));
    QCOMPARE(prompts.count(), 0);
}

QTEST_MAIN(TestLineCodes)
#include "tst_linecodes.moc"
