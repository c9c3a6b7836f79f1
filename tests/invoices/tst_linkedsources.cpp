// A purchase invoice of either layout made through Load from Link from lines
// of several source documents, ticked in the picker in any order: every line
// shows, stores and prints the figures of its own source line, and the
// invoice's duty rate is that of its first line's source line.
//
// Set REPORTS_PDF_DIR to a folder to keep the printed PDFs.

#include "../reports/ReportTestKit.h"
#include "Figures.h"
#include "Keys.h"
#include "Modal.h"
#include "Prompts.h"
#include "Session.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/ReportList.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "invoices/ChargesInvoice.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/Register.h"
#include "invoices/frmPur170EX.h"
#include "invoices/frmPur170KMV.h"
#include "orders/OrderStore.h"
#include "orders/SchStore.h"
#include "platform/ui/FlexGrid.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RptWIPSales.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace invoices;
using reports::moneyText;
using testsupport::C;
using testsupport::one;
using testsupport::settle;
using testsupport::type;

namespace {

constexpr qint32 kParty = 33; // SHREE GANESH FASTENERS, MType 1
// These are the AgQDefId values under which a document's lines are offered on: step 1 from a
// requisition to an order, step 2 from an order or schedule to the invoice.
constexpr int kRequisitionStep = 1;
constexpr int kInvoiceStep = 2;

// A source line: what an order, schedule or requisition line holds, and the
// line it was itself taken from (a requisition line), if any.
struct Src {
    // The figures are kept as text and turned into Currency where they are used, so they stay
    // exact decimals, and the quantity can hold the word "open".
    const char* key;
    qint32 prdId;
    const char* qty; // "open" on an open-quantity order
    const char* rate;
    const char* disc;
    const char* cess;
    const char* pack; // packing kept as a value
    const char* taxType;
    const char* remark;
    const char* duty;
    // Empty for a line taken from nothing. The code tests the first character, so this must not
    // become a null pointer.
    const char* from = "";
};

// Every source line of the table, by key.
const Src kSources[] = {
    // orders of two products
    {"A1", 9, "5000", "1.00", "0", "2", "0", "LST", "", "12.5"},
    {"A2", 10, "100", "3.00", "10", "1", "25", "CST", "A2 approved make", "10"},
    {"B1", 10, "40", "4.00", "5", "3", "0", "LST", "B1 with test report", "11"},
    {"B2", 9, "4000", "2.02", "2.5", "0", "40", "CST", "B2 in two lots", "12"},
    // an open-quantity order, scheduled
    {"O1", 9, "open", "1.50", "4", "2", "0", "LST", "O1 as scheduled", "12"},
    {"O2", 10, "open", "5.00", "0", "1", "0", "CST", "O2 monthly", "10"},
    // an open-quantity order of two products at one rate
    {"G1", 9, "open", "3.00", "4", "2", "0", "LST", "G1 as scheduled", "12"},
    {"G2", 10, "open", "3.00", "7", "1", "10", "CST", "G2 as scheduled", "10"},
    // orders of one product on two lines
    {"C1", 9, "5000", "1.00", "0", "0", "0", "LST", "C1 first lot", "12.5"},
    {"C2", 9, "5000", "1.01", "10", "1", "30", "CST", "C2 second lot", "10"},
    {"D1", 9, "4000", "2.00", "0", "3", "0", "LST", "D1 first lot", "11"},
    {"D2", 9, "4000", "2.02", "5", "2", "20", "CST", "D2 second lot", "12"},
    // requisitions, and orders taken from them line by line
    {"R1", 9, "5000", "0.90", "3", "1", "15", "LST", "R1 for stores", "10"},
    {"R2", 9, "5000", "0.95", "6", "2", "0", "CST", "R2 for assembly", "11"},
    {"S1", 9, "4000", "1.90", "1", "3", "0", "CST", "S1 for stores", "12"},
    {"S2", 9, "4000", "1.95", "8", "0", "35", "LST", "S2 for assembly", "12.5"},
    {"E1", 9, "5000", "1.00", "0", "0", "0", "LST", "", "12.5", "R1"},
    {"E2", 9, "5000", "1.01", "0", "0", "0", "LST", "", "12.5", "R2"},
    {"F1", 9, "4000", "2.00", "0", "0", "0", "LST", "", "12.5", "S1"},
    {"F2", 9, "4000", "2.02", "0", "0", "0", "LST", "", "12.5", "S2"},
};

QStringList keys(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* k : list)
        out << QString::fromLatin1(k);
    return out;
}

// The reference points into the static table, so it can be held for as long as needed. An unknown
// key stops the whole program in qFatal, which is also why no return follows the loop.
const Src& src(const QString& key) {
    for (const Src& s : kSources)
        if (key == QLatin1String(s.key)) return s;
    qFatal("no source line %s", qPrintable(key));
}

// A document of the fixture: its prefix ("R" a requisition, "SCH" a
// schedule of the order before it, "SCH-" one of that order's lines but its
// first, so that its line numbers are not the order's) and its lines.
struct SourceDoc {
    // The prefix both names the document and steers saveSources(), so an ordinary order must not
    // have one that begins with "R" or "SCH".
    QString prefix;
    // Left empty for a schedule, whose lines come from the order saved just before it.
    QStringList lines;
};

// A tick in the picker: the document's offer, and its rows ticked.
struct Tick {
    // The number is a position in the list saveSources() returns, which skips requisitions and
    // open-quantity orders. In the row with orders LO/ and LA/ and a schedule, 0 is the schedule
    // and 1 is LA/.
    int doc; // index into the row's documents
    // Zero-based rows of the picker's line list. One document may appear in several ticks, which
    // is how a row goes back to it later.
    QList<int> rows;
};

// The two contexts differ in their kinds. saveOrder() reads docId from there and takes 5 as a
// requisition, which decides the step its offer is looked up under.
const orders::OrderContext kOrders{1, 2, 1, 0, {}};
const orders::OrderContext kRequisitions{1, 2, 1, 0, {5, 0, "requisition"}};

} // namespace

// Needed for addColumn and QFETCH to carry these lists through QVariant. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<SourceDoc>)
Q_DECLARE_METATYPE(QList<Tick>)

class TestLinkedSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row, so a row starts with a fresh session and
    // finds no documents of the row before.
    void init();
    void cleanup();
    void everyLineTakesItsOwnSourceLine_data();
    void everyLineTakesItsOwnSourceLine();

private:
    // Saves the documents of a row; the key of each document's offer to
    // the invoice, in their order.
    QList<qint32> saveSources(const QList<SourceDoc>& docs);
    // Used for orders and requisitions alike. It returns the order's key, which a schedule needs,
    // and records the offered lines in m_offerLines as it goes.
    qint32 saveOrder(const QString& prefix, const QStringList& lines, const orders::OrderContext& ctx);
    // With butFirst the first line is left out and the others are numbered from 1 again.
    qint32 saveSchedule(qint32 spOrdId, bool butFirst = false);
    // The offer of a document (family "2" order, "3" schedule) under a step.
    static qint32 offerOf(qint32 trnId, const QString& docType, int step);

    std::unique_ptr<testsupport::SampleSession> m_session;
    // Filled by saveOrder() and read by it again for lines with a "from", so a requisition must be
    // saved before the order taken from it. Saving the same key in a later row overwrites the
    // entry.
    QHash<QString, qint32> m_offerLines; // source line key -> LnkNew2Id of its line offered onwards
};

void TestLinkedSources::init() {
    // The session comes first because the report definitions are copied into its folder, and the
    // windows registered below work on its data.
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
    reportstest::copyDefinitions(m_session->folder());
    // Clearing first means the registrations below do not add to those of an earlier row.
    WindowRegistry::clear();
    invoices::registerWindows();
    reports::registerWindows();
}

void TestLinkedSources::cleanup() {
    // These globals outlive the session, so a document or print key left by one row would
    // otherwise be seen by the next.
    Globals::intDocId = 0;
    Globals::lngPrnTrnId = 0;
    Globals::strAmtWords.clear();
    WindowRegistry::clear();
    // Objects given to deleteLater are destroyed now, while the session still exists. Left for
    // later, their destructors could run after m_session is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_session.reset();
}

// One document can be offered under several steps, so the step is part of the search along with
// the key and the family. The test takes a result of 0 as no offer.
qint32 TestLinkedSources::offerOf(qint32 trnId, const QString& docType, int step) {
    return one(QStringLiteral(
                   "SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = ? AND AgQDefId = ?"),
               {trnId, docType, step})
        .toInt();
}

qint32 TestLinkedSources::saveOrder(const QString& prefix, const QStringList& keys,
                                    const orders::OrderContext& ctx) {
    // Failures in these helpers only raise a warning, because QVERIFY returns without a value and
    // cannot be used here. A failed save then shows up in the test as an offer of 0.
    orders::SaveRequest r;
    orders::OrderHeader& h = r.doc.header;
    h.docId = ctx.kinds.docId;
    h.docPref = prefix;
    h.docNo = orders::ProposeDocNo(Globals::cnYear, ctx, prefix);
    h.docDate = QDate(2026, 5, 4);
    h.effDate = h.docDate;
    h.actId = kParty;
    h.ordType = QStringLiteral("BO");
    // Line numbers start at 1 and follow the order of the keys. The lookup at the end of this
    // method relies on that when it searches for SrNo i + 1.
    int sr = 0;
    for (const QString& key : keys) {
        const Src& s = src(key);
        orders::OrderLine l;
        l.srNo = ++sr;
        l.prdId = s.prdId;
        l.unitId = 1;
        // An open line has no quantity and so no amount either. The header flag is overwritten by
        // each line, so the lines of one document should be all open or all fixed.
        l.open = QLatin1String(s.qty) == QLatin1String("open");
        h.openQty = l.open;
        l.qty = l.open ? Currency() : C(s.qty);
        l.rate = C(s.rate);
        l.amount = l.open ? Currency() : l.qty * l.rate;
        l.discRate = C(s.disc);
        // Rounded to two places. For A2 it is 100 x 3.00 = 300, of which 10 % is 30.00, leaving a
        // subtotal of 270.
        l.discVal = Currency::mulDiv(l.amount, l.discRate, Currency(100), 2);
        l.cessRate = C(s.cess);
        l.packVal = C(s.pack);
        l.taxType = QString::fromLatin1(s.taxType);
        l.remark = QString::fromLatin1(s.remark);
        l.edRate = C(s.duty);
        // Only the discount is taken off. Cess, packing and duty are stored as terms on the line
        // and are not added to the total.
        l.subTotal = l.total = l.amount - l.discVal;
        // A line taken from a requisition carries two keys: the offered line itself, remembered
        // when the requisition was saved, and that line's document, looked up from it. The two
        // then always belong together.
        if (*s.from) {
            l.lnkNew2Id = m_offerLines.value(QString::fromLatin1(s.from));
            l.lnkNew1Id =
                one(QStringLiteral("SELECT LnkNew1Id FROM LnkNew2 WHERE LnkNew2Id = ?"), {l.lnkNew2Id})
                    .toInt();
            // The whole quantity counts as taken from the source line, and the request names the
            // step it was taken under. Lines with no source leave both at their defaults.
            l.pendQty = l.qty;
            r.agQDefId = kRequisitionStep;
            h.sttsId = QStringLiteral("2");
        }
        r.doc.lines.append(l);
    }
    const orders::SaveResult saved = orders::SaveOrder(Globals::cnYear, Globals::cnMaster, ctx, r);
    if (!saved.ok) qWarning("%s not saved: %s", qPrintable(prefix), qPrintable(saved.message));
    // The offered lines, by key, for the documents taken from this one.
    const qint32 offer =
        offerOf(saved.spOrdId, QStringLiteral("2"), ctx.kinds.docId == 5 ? kRequisitionStep : kInvoiceStep);
    // Stored by source key, so a later document finds the line it came from without knowing its
    // number or document.
    for (int i = 0; i < keys.size(); ++i)
        m_offerLines.insert(
            keys[i], one(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = ?"),
                         {offer, i + 1})
                         .toInt());
    return saved.spOrdId;
}

qint32 TestLinkedSources::saveSchedule(qint32 spOrdId, bool butFirst) {
    using namespace orders::sch;
    // The header and the lines of the schedule come from the saved order, which is why a schedule
    // needs no keys of its own in the table.
    const OrderPick p = PickOrder(Globals::cnYear, Globals::cnMaster, kOrders, spOrdId);
    if (!p.ok) qWarning("order not scheduled: %s", qPrintable(p.message));
    SchDoc d;
    d.header = p.header;
    d.header.schNo = QString::number(ProposeSchNo(Globals::cnYear));
    d.header.schDate = QDate(2026, 5, 4);
    d.header.frDt = QDate(2026, 5, 1);
    d.header.toDt = QDate(2026, 5, 31);
    d.lines = p.lines;
    if (butFirst) {
        d.lines.removeFirst();
        for (int i = 0; i < d.lines.size(); ++i)
            d.lines[i].srNo = i + 1;
    }
    // Different quantities for the first and second line, 300 and 200, make a mix-up of the two
    // visible. With more lines they would alternate.
    const char* quantities[] = {"300", "200"};
    for (int i = 0; i < d.lines.size(); ++i) {
        d.lines[i].schType = QStringLiteral("Monthly");
        d.entries.store(SchRowText{QStringLiteral("May"), QStringLiteral("01/May/2026"),
                                   QStringLiteral("31/May/2026"), QString::fromLatin1(quantities[i % 2]), 5,
                                   0},
                        d.lines[i].srNo);
        // The line's quantity is read back from its entries rather than set apart, so the two
        // agree. With one entry for May it is simply that entry's quantity.
        d.lines[i].qty = d.entries.total(d.lines[i].srNo);
    }
    const SchResult r = SaveSchedule(Globals::cnYear, Globals::cnMaster, kOrders, d, true);
    if (!r.ok) qWarning("schedule not saved: %s", qPrintable(r.message));
    return r.spOrdSchId;
}

QList<qint32> TestLinkedSources::saveSources(const QList<SourceDoc>& docs) {
    QList<qint32> offers;
    // The key of the latest order or requisition. A schedule is made from it, so it must directly
    // follow its order in the list.
    qint32 last = 0;
    for (const SourceDoc& d : docs) {
        // This comes first because a schedule has an empty list of keys, and the test further down
        // reads the first of them.
        if (d.prefix.startsWith(QLatin1String("SCH"))) {
            offers.append(offerOf(saveSchedule(last, d.prefix.endsWith(QLatin1Char('-'))),
                                  QStringLiteral("3"), kInvoiceStep));
            continue;
        }
        // Requisitions and open-quantity orders offer nothing to the invoice.
        const bool requisition = d.prefix.startsWith(QLatin1Char('R'));
        last = saveOrder(d.prefix, d.lines, requisition ? kRequisitions : kOrders);
        // The first line stands for the whole document, which works because an order here is
        // either open on all its lines or on none.
        if (!requisition && QLatin1String(src(d.lines.first()).qty) != QLatin1String("open"))
            offers.append(offerOf(last, QStringLiteral("2"), kInvoiceStep));
    }
    // Shorter than the list of documents when some of them offer nothing, so positions in it are
    // not positions in docs.
    return offers;
}

// In each row the source lines differ in discount, duty or other terms even where product or rate
// is the same. A line that took its neighbour's figures would therefore be noticed.
void TestLinkedSources::everyLineTakesItsOwnSourceLine_data() {
    QTest::addColumn<bool>("excise");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QList<SourceDoc>>("docs");
    QTest::addColumn<QList<Tick>>("ticks");
    QTest::addColumn<QStringList>("lines"); // the source line of each invoice line, in order

    // The expected lines follow the ticks, not the order of saving. In the last row the first tick
    // is document 1, so F1 and F2 come before E1 and E2.
    const struct {
        const char* name;
        int steps;
        QList<SourceDoc> docs;
        QList<Tick> ticks;
        QStringList lines;
    } cases[] = {
        // B's second line, all of A, then B's first line.
        {"two orders",
         1,
         {{QStringLiteral("LA/"), keys({"A1", "A2"})}, {QStringLiteral("LB/"), keys({"B1", "B2"})}},
         {{1, {1}}, {0, {0, 1}}, {1, {0}}},
         keys({"B2", "A1", "A2", "B1"})},
        {"an order and a schedule",
         1,
         {{QStringLiteral("LO/"), keys({"O1", "O2"})},
          {QStringLiteral("SCH"), keys({})},
          {QStringLiteral("LA/"), keys({"A1", "A2"})}},
         {{0, {0, 1}}, {1, {0, 1}}},
         keys({"O1", "O2", "A1", "A2"})},
        // The schedule's line 1 is the order's line 2; the order's line 1
        // is another product at the same rate.
        {"a schedule of one of two products at one rate",
         1,
         {{QStringLiteral("LG/"), keys({"G1", "G2"})}, {QStringLiteral("SCH-"), keys({})}},
         {{0, {0}}},
         keys({"G2"})},
        {"two orders each of one product on two lines",
         1,
         {{QStringLiteral("LC/"), keys({"C1", "C2"})}, {QStringLiteral("LD/"), keys({"D1", "D2"})}},
         {{0, {0, 1}}, {1, {0, 1}}},
         keys({"C1", "C2", "D1", "D2"})},
        {"two link steps",
         2,
         {{QStringLiteral("RA/"), keys({"R1", "R2"})},
          {QStringLiteral("RB/"), keys({"S1", "S2"})},
          {QStringLiteral("LE/"), keys({"E1", "E2"})},
          {QStringLiteral("LF/"), keys({"F1", "F2"})}},
         {{1, {0, 1}}, {0, {0, 1}}},
         keys({"F1", "F2", "E1", "E2"})},
    };
    // Each of the five cases runs in both layouts, ten rows in all, from the same documents and
    // ticks.
    for (const bool excise : {true, false})
        for (const auto& c : cases)
            QTest::addRow("%s, %s", excise ? "excise layout" : "charges layout", c.name)
                << excise << c.steps << c.docs << c.ticks << c.lines;
}

// The route is that of a user: save the sources, open the invoice, choose the party, tick lines
// through the two dialogs, then compare the figures on screen, in the tables, after saving and in
// print.
void TestLinkedSources::everyLineTakesItsOwnSourceLine() {
    QFETCH(bool, excise);
    QFETCH(int, steps);
    QFETCH(QList<SourceDoc>, docs);
    QFETCH(QList<Tick>, ticks);
    QFETCH(QStringList, lines);
    Globals::cnFormDef.execute(
        QStringLiteral("UPDATE LinkStepSN SET Steps = ? WHERE NewId = 1 AND DocId = 170 AND DocType = '1'"),
        {steps});
    // The step count above is written before the invoice window is created further down, so the
    // window finds it in place from the start.
    const QList<qint32> offers = saveSources(docs);
    // An offer of 0 means a source was not saved or not offered. Stopping here gives a clearer
    // failure than a missing row in the picker.
    QVERIFY(!offers.contains(0));
    // The figures a line takes come from the line its own source line was
    // taken from when the invoice looks two steps back.
    auto figures = [steps](const QString& key) {
        // With two steps E1 yields the terms of R1: discount 3, cess 1 and duty 10 instead of 0, 0
        // and 12.5. With one step, or for a line with no source, it is the line itself.
        const Src& s = src(key);
        return steps > 1 && *s.from ? src(QString::fromLatin1(s.from)) : s;
    };

    // Created before the window so that message boxes raised during the test are caught. Their
    // texts are read later to explain a failure.
    testsupport::Prompts prompts;
    QPointer<InvoiceWindow> w = qobject_cast<InvoiceWindow*>(
        WindowRegistry::create(QLatin1String(excise ? "frmPur170EX" : "frmPur170KMV")));
    QVERIFY(w && testsupport::showActive(w));
    // QVERIFY and QCOMPARE leave the function at once when they fail, so the window is owned here
    // to be deleted on that path too.
    std::unique_ptr<QWidget> owner(w.data());
    w->cmdNew_Click();
    settle();
    auto* party = w->findChild<QLineEdit*>(QStringLiteral("TxtParty"));
    // The typed keys go to whichever widget has the focus, so the box must have it first. Leaving
    // with Tab makes the window look the code up.
    party->setFocus();
    settle();
    type(QStringLiteral("SGF01"));
    testsupport::press(Qt::Key_Tab);
    // A completion list still open would take the next keys itself, so it is closed before going
    // on.
    if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
    // Makes sure the code was resolved to the right party, whose sources were saved above, before
    // the link dialogs are opened.
    QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("CboParty"))->currentText(),
             QStringLiteral("SHREE GANESH FASTENERS"));

    // The order step; the documents' lines ticked in the row's order.
    testsupport::onNextModal([offers, ticks](QWidget* chooserWindow) {
        // This code runs while CmdLink_Click below is still waiting on the dialog, so it has to be
        // handed over before that call. It is given copies of offers and ticks.
        auto* chooser = qobject_cast<frmSearchLink*>(chooserWindow);
        QVERIFY(chooser);
        // The same again one level down: the picker opens from the click at the end of this block,
        // so its handler is set before the click.
        testsupport::onNextModal([offers, ticks](QWidget* pickerWindow) {
            auto* picker = qobject_cast<frmPrdOrdSel*>(pickerWindow);
            QVERIFY(picker);
            docservices::ReportList* list = picker->LvwLnkNew1();
            for (const Tick& t : ticks) {
                // The row is found by the offer's key in column 3, so the test does not depend on
                // how the picker sorts its documents.
                int row = -1;
                for (int r = 0; r < list->rowCount(); ++r)
                    if (list->text(r, 3).toInt() == offers.value(t.doc)) row = r;
                QVERIFY2(row >= 0, qPrintable(QString::number(offers.value(t.doc))));
                list->setCurrentRow(row);
                // Choosing the document brings up its lines for ticking. RecordTicks then has to
                // run before the next document is chosen, so that the picks are kept; the first
                // case returns to order B and expects its earlier tick still in place.
                picker->ChooseDocument();
                for (int line : t.rows)
                    picker->setLineTicked(line, true);
                picker->RecordTicks();
            }
            picker->CmdDone_Click();
        });
        // The step is found by its text in one of the first three columns, so its position in the
        // list does not matter.
        for (int r = 0; r < chooser->lvwDoc()->rowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                if (chooser->lvwDoc()->text(r, c).contains(QStringLiteral("Purchase Order")))
                    chooser->lvwDoc()->setCurrentRow(r);
        chooser->cmdDoc(0)->click();
    });
    w->CmdLink_Click();
    // After two dialogs have closed, the invoice must be the active window again, or the focus
    // changes and key presses further down would not reach it.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    settle();
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));

    // What each line shows, in a form both layouts share.
    struct Shown {
        // A common form for both layouts, so the checks on screen, in the tables and in print are
        // written once. Fields a layout has no figure for are left empty.
        qint32 prdId;
        Currency qty, rate, discRate, discVal, dutyRate, cessRate, packVal, amount;
        QString taxType, remark;
    };
    auto shownLines = [&w, excise]() {
        // The lines are read from the window on each call, so the same function serves before the
        // save and again after it.
        QList<Shown> out;
        if (excise)
            for (const excise::ExciseLine& l : qobject_cast<frmPur170EX*>(w)->invoice().lines)
                out.append({l.prdId, l.qty, l.rate, l.discRate, l.discVal, l.exRate, l.ecessRate, l.packVal,
                            l.amount, QString(), l.remark});
        else
            for (const ChargesLine& l : qobject_cast<frmPur170KMV*>(w)->invoice().lines)
                out.append({l.prdId, l.qty, l.rate, l.discRate, l.discVal, l.edRate, Currency(), Currency(),
                            l.total, l.taxType, l.remark});
        return out;
    };
    const QList<Shown> shown = shownLines();
    // Checked before the loop, which uses one index for both lists.
    QCOMPARE(shown.size(), lines.size());
    // One duty rate applies to the whole invoice. In the first case the first line is B2, so all
    // four lines get 12, although A1 has 12.5 of its own.
    const Currency duty = C(figures(lines.first()).duty);
    for (int i = 0; i < lines.size(); ++i) {
        // Two views of the source: "own" is the line that was ticked, "f" the line the terms come
        // from. They differ only with two steps; for E1 the excise layout then shows the rate 0.90
        // and the charges layout 1.00.
        const Src& own = src(lines[i]);
        const Src f = figures(lines[i]);
        const Shown& l = shown[i];
        const QString at = QStringLiteral("line %1 (%2)").arg(i + 1).arg(lines[i]);
        QVERIFY2(l.prdId == own.prdId, qPrintable(at));
        // The excise layout takes the source line's rate; the other the rate offered.
        QVERIFY2(l.rate == C(excise ? f.rate : own.rate), qPrintable(at + QStringLiteral(" rate")));
        QVERIFY2(l.discRate == C(f.disc), qPrintable(at + QStringLiteral(" discount")));
        // Worked from the quantity and rate the invoice shows, not copied from the source. At 300
        // pieces and 3.00, the 7 % of G2 would be 63.00.
        QVERIFY2(l.discVal == Currency::mulDiv(l.qty * l.rate, C(f.disc), Currency(100), 2),
                 qPrintable(at + QStringLiteral(" discount value")));
        QVERIFY2(l.dutyRate == duty, qPrintable(at + QStringLiteral(" duty rate")));
        // The two branches follow what shownLines() fills in: cess and packing for the excise
        // layout only, the tax type for the charges layout only.
        if (excise) {
            QVERIFY2(l.cessRate == C(f.cess), qPrintable(at + QStringLiteral(" cess")));
            QVERIFY2(l.packVal == C(f.pack), qPrintable(at + QStringLiteral(" packing")));
        } else {
            QVERIFY2(l.taxType == QLatin1String(f.taxType), qPrintable(at + QStringLiteral(" tax type")));
            QVERIFY2(l.remark == QLatin1String(f.remark), qPrintable(at + QStringLiteral(" remark")));
        }
    }
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtDutyRate"))->text(), duty.toString(2));
    // The grid shows each line's figures.
    auto* fg = w->findChild<ui::FlexGrid*>(QStringLiteral("Fg"));
    for (int i = 0; i < shown.size(); ++i) {
        // Row 0 of the grid is the heading, so line i stands in row i + 1. The columns have
        // different numbers in the two layouts.
        const int row = i + 1;
        QCOMPARE(fg->TextMatrix(row, excise ? int(excise::ColRate) : int(KColRate)),
                 shown[i].rate.toString(2));
        QCOMPARE(fg->TextMatrix(row, excise ? int(excise::ColDiscVal) : int(KColDiscVal)),
                 shown[i].discVal.toString(2));
        QCOMPARE(fg->TextMatrix(row, excise ? int(excise::ColAmount) : int(KColTotal)),
                 shown[i].amount.toString(2));
        if (!excise) QCOMPARE(fg->TextMatrix(row, KColRemark), shown[i].remark);
    }

    // Saved as shown: an input bill.
    if (auto* billType = w->findChild<QComboBox*>(QStringLiteral("cmbBillType")))
        billType->setCurrentIndex(0);
    // The account is chosen only where its box is visible. It is done with a key press because
    // QComboBox signals a user's choice that way, which setCurrentIndex does not do.
    if (auto* purAct = w->findChild<QComboBox*>(QStringLiteral("cmbPurAct")); purAct && purAct->isVisible()) {
        purAct->setFocus();
        QTest::keyClick(purAct, Qt::Key_Down);
        settle();
    }
    auto* billNo = w->findChild<QLineEdit*>(QStringLiteral("TxtBillNo"));
    billNo->setFocus();
    settle();
    type(QStringLiteral("SGF/71"));
    // Tab leaves the box, so the window handles the bill number as it would for a user before the
    // save begins.
    testsupport::press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
    w->cmdSave_Click();
    settle();
    const qint32 spId = w->lngTrnId;
    // If nothing was saved, the text of the last message box is the best clue to the reason, so it
    // is printed with the failure.
    QVERIFY2(spId > 0, qPrintable(prompts.lastText()));
    // Sorted by SrNo, so that record i is line i on screen. The expected values below are the
    // figures shown, not the table of sources, which ties the store to the screen.
    db::Recordset stored = Globals::cnYear.query(
        QStringLiteral("SELECT PrdId, Rate, Disc1Rate, Disc1Val, ECessRate, PackChrgVal, PrdExt3, DRemark "
                       "FROM SPDet WHERE SPId = ? ORDER BY SrNo"),
        {spId});
    for (int i = 0; i < lines.size(); ++i, stored.next()) {
        // Checked in the loop so that too few stored lines fail here and are not read as empty
        // values.
        QVERIFY(!stored.eof());
        const Shown& l = shown[i];
        const QString at = QStringLiteral("stored line %1").arg(i + 1);
        QVERIFY2(stored.value(0).toInt() == l.prdId, qPrintable(at));
        // The database returns doubles. They are turned back into Currency before comparing, so a
        // rate such as 2.02 is not judged by its binary fraction.
        QVERIFY2(Currency::fromDouble(stored.value(1).toDouble()) == l.rate, qPrintable(at));
        QVERIFY2(Currency::fromDouble(stored.value(2).toDouble()) == l.discRate, qPrintable(at));
        QVERIFY2(Currency::fromDouble(stored.value(3).toDouble()) == l.discVal, qPrintable(at));
        if (excise) {
            QVERIFY2(Currency::fromDouble(stored.value(4).toDouble()) == l.cessRate, qPrintable(at));
            QVERIFY2(Currency::fromDouble(stored.value(5).toDouble()) == l.packVal, qPrintable(at));
        } else {
            // Only the first character of this field is compared: 3 for CST and 2 for the other
            // tax type used here, LST.
            QVERIFY2(stored.value(6).toString().left(1) ==
                         QLatin1String(l.taxType == QLatin1String("CST") ? "3" : "2"),
                     qPrintable(at));
            QVERIFY2(stored.value(7).toString() == l.remark, qPrintable(at));
        }
    }
    // Shown again from the store, each line as it was taken.
    const QList<Shown> again = shownLines();
    // The save leaves the window showing the stored invoice, so a figure lost or rounded on the
    // way to the tables and back would differ from the list taken before it.
    QCOMPARE(again.size(), shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(again[i].rate, shown[i].rate);
        QCOMPARE(again[i].discVal, shown[i].discVal);
        QCOMPARE(again[i].amount, shown[i].amount);
    }

    // Printed: every line, in order, with its rate and amount.
    w->cmdPrint_Click();
    // The print window is not returned by the click, so it is looked for among the top-level
    // windows.
    QPointer<RptWIPSales> print;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<RptWIPSales*>(top)) print = r;
    QVERIFY(print);
    // Owned from here on, for the same reason as the invoice window: a check that fails must not
    // leave it open for the next row.
    std::unique_ptr<QWidget> printOwner(print.data());
    print->findChild<QRadioButton*>(QStringLiteral("optBill"))->click();
    // The file name holds the invoice key and lies in the session's folder.
    const QString out = QDir(m_session->folder().path()).filePath(QStringLiteral("linked-%1.pdf").arg(spId));
    // Output to a file and its path are set before OK is clicked, as the click produces the print
    // that is read straight afterwards.
    print->optFile->setChecked(true);
    print->txtFileName->setText(out);
    print->cmdOk->click();
    QVERIFY2(QFile::exists(out), qPrintable(print->Cr.lastError()));
    const QString text = reportstest::pdfText(out);
    // The search for each line begins where the last one ended. This proves the order, and it
    // stops one printed line from serving twice when two lines have the same product, as C1 and C2
    // do.
    qsizetype from = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const Shown& l = shown[i];
        const QString name =
            Globals::cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {l.prdId})
                .toString();
        // All four parts have to stand on one printed line. Finding them anywhere in the text
        // would also pass if rates and amounts had been swapped between lines.
        const QStringList parts{name, l.qty.toString(), moneyText(l.rate), moneyText(l.amount)};
        const QString line = reportstest::lineWithWhole(text.mid(from), parts);
        QVERIFY2(!line.isEmpty(),
                 qPrintable(parts.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
        // Moves past the line just matched, so the next search cannot find it again.
        from = text.indexOf(line, from) + line.size();
    }
}

// Unlike the calculation tests, these open real windows and send keys to them, so the main with a
// full QApplication is needed.
QTEST_MAIN(TestLinkedSources)
#include "tst_linkedsources.moc"
