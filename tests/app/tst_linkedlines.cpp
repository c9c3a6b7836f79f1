// Every window that takes picked lines, filled from a source that holds one
// product on two or three lines at their own rates: each line comes over with
// what it still holds at its own rate, whole, after earlier takes of whichever
// lines in whichever order, or after one of them was deleted, so the lines are
// worth what the source still offers.

#include "Keys.h"
#include "Modal.h"
#include "Prompts.h"
#include "RealBoxes.h"
#include "Session.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "docservices/LinkTarget.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/ReportList.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"
#include "invoices/ChargesInvoice.h"
#include "invoices/InvoiceCalc.h"
#include "orders/ChargeChain.h"
#include "orders/LineTaxCalc.h"
#include "platform/db/Db.h"
#include "platform/ui/FlexGrid.h"
#include "sales/ChallanEntry.h"
#include "sales/frmSales165.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The same account runs through the whole file: linkDoc puts it on sources and takes, newDocument
// types its code into the window, and the picker and PendingLines are asked for it. Changing it in
// one of these places would hide the offers from the others.
constexpr qint32 kParty = 31;
constexpr qint32 kProduct = 9; // BR-6205
// Sources are dated 10 April and offerAfter dates its takes 12 April, so both fall before the 30
// April given to the picker and the 4 May of the session.
const QDate kSourceDate(2026, 4, 10);

// A kind of source: its family and kind, and the quantity of its first line
// (at 1.00; the second is 5000 @ 1.01, a third 2500 @ 1.02).
struct Source {
    const char* name;
    // "1" sends writeSource to SP and SPDet, while "2" sends it to SPOrd and SPOrdDet. Together
    // with the row id it is also the key offerOf searches by.
    const char* docType;
    int docId;
    int firstQty;
};
const Source kChallan{"challan", "1", 164, 4999};       // 10,049.00
const Source kOrder{"order", "2", 2, 5000};             // 10,050.00
const Source kRequisition{"requisition", "2", 5, 5000}; // 10,050.00
const Source kSalesOrder{"sales order", "2", 1, 5000};  // 10,050.00

// A window, where its item grid shows a line's quantity, rate and offered
// line, and a source it takes by a step.
struct Taker {
    const char* window;
    const char* grid;
    // Column numbers in the grid named above. The cell in lnkNew2Id holds the id of the offered
    // line, which positionsOf turns back into a line number of the source.
    int qty, rate, lnkNew2Id;
    const Source* source;
    // The link step from that source to this window. It is stored as AgQDefId on the offer, and
    // the chooser shows it in column 2, where armLink looks for it.
    int step;
};

// Order matters in two ways. The index of an entry seeds its random take row, so inserting one in
// the middle changes the draws of those after it, and loadAgainAsksFirst uses the first entry of
// each window, so frmPur170EX and frmSales165 are tried there with the challan.
const Taker kTakers[] = {
    {"frmPur170EX", "Fg", invoices::excise::ColQty, invoices::excise::ColRate, invoices::excise::ColLnkNew2Id,
     &kChallan, 3},
    {"frmPur170EX", "Fg", invoices::excise::ColQty, invoices::excise::ColRate, invoices::excise::ColLnkNew2Id,
     &kOrder, 2},
    {"frmPur170KMV", "Fg", invoices::KColQty, invoices::KColRate, invoices::KColLnkNew2Id, &kChallan, 3},
    {"frmPur170KMV", "Fg", invoices::KColQty, invoices::KColRate, invoices::KColLnkNew2Id, &kOrder, 2},
    {"frmPO", "fg", orders::linetax::ColQty, orders::linetax::ColRate, orders::linetax::ColLnkNew2Id,
     &kRequisition, 1},
    {"frmPOKMV", "fg", orders::ColQty, orders::ColRate, orders::ColLnkNew2Id, &kRequisition, 1},
    {"frmBR", "fg", orders::ColQty, orders::ColRate, orders::ColLnkNew2Id, &kSalesOrder, 7},
    {"frmDC164", "Fg", sales::ChColQty, sales::ChColRate, sales::ChColSrcLnkNew2Id, &kSalesOrder, 4},
    {"frmSales165", "Fg", frmSales165::ColQty, frmSales165::ColRate, frmSales165::ColLnkNew2Id, &kChallan, 6},
    {"frmSales165", "Fg", frmSales165::ColQty, frmSales165::ColRate, frmSales165::ColLnkNew2Id, &kSalesOrder,
     5},
};

// Highest key plus one, or 1 for an empty table. Nothing is reserved, so the row has to be
// inserted before the next call for the same table, or both calls return the same key.
qint32 nextKey(const char* table, const char* key) {
    return Globals::cnYear
        .scalar(QStringLiteral("SELECT ifnull(max(%1), 0) + 1 FROM %2")
                    .arg(QLatin1String(key), QLatin1String(table)))
        .toInt();
}

// The new, old and location ids 1, 2, 1 match the columns writeSource inserts, and the first two
// are the 1 and 2 later passed to PopListView and PendingLines::load. The document number is
// simply the row id.
LnkMdl::LinkDoc linkDoc(const QString& docType, int docId, qint32 trnId, const QDate& date) {
    LnkMdl::LinkDoc d;
    d.docType = docType;
    d.docId = docId;
    d.trnId = trnId;
    d.newId = 1;
    d.oldId = 2;
    d.locId = 1;
    d.docPref = QStringLiteral("T/");
    d.docNo = trnId;
    d.docDate = date;
    d.actId = kParty;
    d.userId = 1;
    return d;
}

// A source's own lines leave the last two arguments at 0, as they take from nothing. A take passes
// the offer, and also the offered line unless it stands for one that names no line.
LnkMdl::LinkLine linkLine(int srNo, const Currency& qty, const Currency& rate, qint32 offer = 0,
                          qint32 offered = 0) {
    LnkMdl::LinkLine l;
    l.srNo = srNo;
    l.prdId = kProduct;
    l.qty = qty;
    l.rate = rate;
    l.lnkNew1Id = offer;
    l.lnkNew2Id = offered;
    return l;
}

// Text that does not parse counts as zero, so a blank or broken rate cell shows up as a differing
// rate in a comparison and does not stop the test at this point.
Currency C(const QString& text) {
    return Currency::fromString(text).value_or(Currency());
}

// "qty@rate" texts of a source's lines.
QList<QPair<Currency, Currency>> sourceLines(const QStringList& texts) {
    QList<QPair<Currency, Currency>> out;
    for (const QString& t : texts)
        out.append({C(t.section(QLatin1Char('@'), 0, 0)), C(t.section(QLatin1Char('@'), 1, 1))});
    return out;
}

// What earlier documents did with the source, one text each: "take 2:5000
// 1:3000" takes 5000 of line 2 and 3000 of line 1 (line 0: a take that names
// no line, as files made before takes named theirs hold); "delete 1" deletes
// the first take.
// What each line still holds after them, as "qty@rate#line" in line order,
// lines holding nothing left out: a line's own quantity less what takes of it
// took; a take naming no line used up the first lines first.
QStringList stillHeld(const QStringList& lines, const QStringList& steps) {
    const QList<QPair<Currency, Currency>> offered = sourceLines(lines);
    QList<QStringList> takes;
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        // A deleted take is emptied but stays in the list, so the numbers in later delete steps
        // still point at the right take. The take must come before its delete, as the index is not
        // checked.
        if (words.first() == QLatin1String("delete"))
            takes[words.at(1).toInt() - 1].clear();
        else
            takes.append(words.mid(1));
    }
    QList<Currency> held;
    for (const auto& l : offered)
        held << l.first;
    // Quantities naming no line are summed over all takes and spread only after the named ones are
    // off, so the result does not depend on the order in which the two kinds were made.
    Currency unnamed;
    for (const QStringList& take : takes)
        for (const QString& t : take) {
            const int line = t.section(QLatin1Char(':'), 0, 0).toInt();
            const Currency q = C(t.section(QLatin1Char(':'), 1, 1));
            if (line > 0)
                held[line - 1] -= q;
            else
                unnamed += q;
        }
    QStringList out;
    for (int i = 0; i < held.size(); ++i) {
        // Each line gives up at most what it has left and the rest passes to the next. With 6000
        // unnamed against two lines of 5000, the first gives 5000 and drops out, and the second
        // gives 1000 and keeps 4000.
        const Currency used = qMin(unnamed, held[i]);
        held[i] -= used;
        unnamed -= used;
        if (held[i] > Currency())
            out << QStringLiteral("%1@%2#%3")
                       .arg(held[i].toString(), offered[i].second.toString(2))
                       .arg(i + 1);
    }
    return out;
}

// Step 0, the default, is used for a source that takes from nothing, while offerAfter passes the
// taker's step. The links are written in one transaction and stand only once it is committed.
void saveLinks(const LnkMdl::LinkDoc& d, const QList<LnkMdl::LinkLine>& lines, qint32 step = 0) {
    db::Transaction tx(Globals::cnYear);
    LnkMdl::SaveLinks(Globals::cnYear, Globals::cnMaster, d, lines, {true, step, {}});
    tx.commit();
}

// The source document with its lines and its offers; returns its row id.
qint32 writeSource(const Source& s, const QList<QPair<Currency, Currency>>& lines) {
    db::Connection& y = Globals::cnYear;
    // Decides the header table, the line table and which sequence the key comes from. The three
    // have to agree, since the id is also stored as the transaction id of the links.
    const bool bill = QLatin1String(s.docType) == QLatin1String("1");
    const qint32 id = bill ? nextKey("SP", "SPId") : nextKey("SPOrd", "SPOrdId");
    if (bill)
        y.execute(QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, LocId, SttsId, DocId, "
                                 "DocDate, Act1Id, DCNo, DCDate, ExcRate) "
                                 "VALUES (?, 'T/', ?, 1, 2, 1, '1', ?, ?, ?, 'DC-T', ?, 0)"),
                  {id, id, s.docId, kSourceDate, kParty, kSourceDate});
    else
        y.execute(
            QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, NewId, OldId, LocId, DocId, DocDate, "
                           "ActId, SttsId, OrdIsOpen) VALUES (?, 'T/', ?, 1, 2, 1, ?, ?, ?, '1', '2')"),
            {id, id, s.docId, kSourceDate, kParty});
    QList<LnkMdl::LinkLine> offered;
    // The position i + 1 goes both into the line table and into the link line. The tests compare
    // it as the number after "#", so the two must stay equal.
    for (int i = 0; i < lines.size(); ++i) {
        const double qty = lines[i].first.toDouble(), rate = lines[i].second.toDouble();
        if (bill)
            y.execute(QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate) "
                                     "VALUES (?, ?, ?, ?, ?, 1, ?)"),
                      {nextKey("SPDet", "SPDetId"), id, i + 1, kProduct, qty, rate});
        else
            y.execute(
                QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate, "
                               "PrdExt3) VALUES (?, ?, ?, ?, ?, 1, ?, '2')"),
                {nextKey("SPOrdDet", "SPOrdDetId"), id, i + 1, kProduct, qty, rate});
        offered << linkLine(i + 1, lines[i].first, lines[i].second);
    }
    // Comes after the rows are in, and has to run before offerOf, which reads LnkNew1 by this
    // document type and id.
    saveLinks(linkDoc(QString::fromLatin1(s.docType), s.docId, id, kSourceDate), offered);
    return id;
}

// One source can be offered to several steps, so the step is part of the search. A result of 0 is
// what offerAfter takes to mean that there is no offer.
qint32 offerOf(qint32 step, const char* docType, qint32 trnId) {
    return Globals::cnYear
        .scalar(
            QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = ? AND DocType = ? AND TrnId = ?"),
            {step, QString::fromLatin1(docType), trnId})
        .toInt();
}

// Arms "Load from Link": the chooser takes `step`, the picker the document of
// `offer` with every line ticked.
void armLink(qint32 step, qint32 offer) {
    // Must be called before the click that opens the chooser, since that click does not come back
    // while the dialog is up. A QVERIFY that fails in here leaves just this lambda; the test
    // itself runs on with the failure recorded.
    testsupport::onNextModal([step, offer](QWidget* w) {
        auto* chooser = qobject_cast<frmSearchLink*>(w);
        QVERIFY(chooser);
        // Armed from within the chooser's handler, ahead of the cmdDoc(0) click at its end,
        // because that click is what brings up the picker.
        testsupport::onNextModal([offer](QWidget* w2) {
            auto* picker = qobject_cast<frmPrdOrdSel*>(w2);
            QVERIFY(picker);
            docservices::ReportList* docs = picker->LvwLnkNew1();
            // Column 3 holds the offer id. With no match the current row stays as it was, so
            // another document could be chosen; the later comparison of the lines then shows it.
            for (int r = 0; r < docs->rowCount(); ++r)
                if (docs->text(r, 3) == QString::number(offer)) docs->setCurrentRow(r);
            picker->ChooseDocument();
            // setChecked does not emit clicked, so the click handler is called by hand on the next
            // line. Without that call the box would be ticked but its handler would not have run.
            picker->ChSelAll()->setChecked(true);
            picker->ChSelAll_Click();
            picker->CmdDone_Click();
        });
        for (int r = 0; r < chooser->lvwDoc()->rowCount(); ++r)
            if (chooser->lvwDoc()->text(r, 2) == QString::number(step)) chooser->lvwDoc()->setCurrentRow(r);
        chooser->cmdDoc(0)->click();
    });
}

// What a window needs besides its party and lines to save: a code typed into
// a box, or the first entry of a list.
void fillBoxes(QWidget* w, const char* window) {
    // A null text marks a list whose first entry is picked. Windows not named here, frmPur170KMV
    // and frmBR, get an empty list from value() and nothing is filled. The order within an entry
    // is the order of filling.
    const QHash<QString, QList<QPair<const char*, const char*>>> boxes{
        {QStringLiteral("frmPur170EX"), {{"cmbPurAct", nullptr}, {"cmbBillType", nullptr}}},
        {QStringLiteral("frmPO"), {{"CboType", nullptr}}},
        {QStringLiteral("frmPOKMV"), {{"CboType", nullptr}}},
        {QStringLiteral("frmDC164"), {{"TxtCustomer", "GBH01"}}},
        {QStringLiteral("frmSales165"), {{"TxtCnge", "GBH01"}, {"TxtCustCode", "SGF01"}}},
    };
    for (const auto& [name, text] : boxes.value(QString::fromLatin1(window))) {
        QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(c, name);
        c->setFocus();
        if (auto* list = qobject_cast<QComboBox*>(c)) {
            // Focus may have opened a popup, which is closed before the index is set so that it
            // does not take the keys sent later.
            if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
            list->setCurrentIndex(0);
            continue;
        }
        // Typing is added to what the box already holds, so a value filled in by New has to go
        // first.
        if (auto* box = qobject_cast<QLineEdit*>(c)) box->clear();
        QTest::keyClicks(c, QString::fromLatin1(text));
        // Leaving the box with Tab is how a user would commit the code. A lookup list still open
        // afterwards is closed with Esc, or it would swallow the keys meant for the next box.
        testsupport::press(Qt::Key_Tab);
        if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
    }
}

// The offer of `source` in the taker's step, after the earlier documents'
// steps (stillHeld); 0 when the source made no offer.
qint32 offerAfter(const Taker& t, qint32 source, const QStringList& steps) {
    const qint32 offer = offerOf(t.step, t.source->docType, source);
    if (offer <= 0) return 0;
    // Holds each take in order, deleted ones included, so "delete 1" finds the first take just as
    // stillHeld counts it. Keeping them also means that an id is not used twice.
    QList<LnkMdl::LinkDoc> takers;
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("delete")) {
            db::Transaction tx(Globals::cnYear);
            LnkMdl::DeleteLinks(Globals::cnYear, takers.at(words.at(1).toInt() - 1));
            tx.commit();
            continue;
        }
        // The id comes from the size before the append: 990 for the first take, 991 for the
        // second. Only links are written for these takes, with no row in SP behind them.
        takers.append(linkDoc(QStringLiteral("1"), 170, 990 + qint32(takers.size()), kSourceDate.addDays(2)));
        QList<LnkMdl::LinkLine> lines;
        for (const QString& w : words.mid(1)) {
            const int line = w.section(QLatin1Char(':'), 0, 0).toInt();
            const QVariant offered = Globals::cnYear.scalar(
                QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = ?"),
                {offer, line});
            // Each take is saved at rate 1, even against a line offered at 1.01, and for the same
            // product. So the offered line's id is the one thing that tells which line it used,
            // and 0 leaves that open.
            lines << linkLine(int(lines.size()) + 1, C(w.section(QLatin1Char(':'), 1, 1)), Currency(1), offer,
                              line > 0 ? offered.toInt() : 0);
        }
        saveLinks(takers.last(), lines, t.step);
    }
    return offer;
}

// Offered line (LnkNew2Id) -> its position in the source.
QHash<QString, int> positionsOf(qint32 offer) {
    // Keys are text because they are looked up with the text of a grid cell. An id that belongs to
    // another offer is not found and gives position 0, which matches no expected row.
    QHash<QString, int> out;
    for (db::Recordset rs = Globals::cnYear.query(
             QStringLiteral("SELECT LnkNew2Id, SrNo FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer});
         !rs.eof(); rs.next())
        out.insert(rs.value(0).toString(), rs.value(1).toInt());
    return out;
}

// Rounds each line to two decimals before adding. For the whole challan, 4999 at 1.00 and 5000 at
// 1.01 give 4999.00 + 5050.00 = 10049.00. The part from "#" on is cut off the rate first.
Currency valueOf(const QStringList& rows) {
    Currency total;
    for (const QString& r : rows)
        total += (C(r.section(QLatin1Char('@'), 0, 0)) *
                  C(r.section(QLatin1Char('@'), 1, 1).section(QLatin1Char('#'), 0, 0)))
                     .round(2);
    return total;
}

// The quantities and rates on the grid, row by row.
QStringList gridLines(QWidget* w, const Taker& t) {
    // A missing grid comes back as a marker text rather than an empty list, so it cannot pass for
    // a grid without lines.
    auto* grid = w->findChild<ui::FlexGrid*>(QString::fromLatin1(t.grid));
    QStringList out;
    if (!grid) return {QStringLiteral("<no grid>")};
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
        // Rows without a quantity, such as an empty entry row, are not lines and are left out.
        const QString qty = grid->TextMatrix(r, t.qty).trimmed();
        if (!qty.isEmpty())
            out << QStringLiteral("%1@%2").arg(C(qty).toString(), C(grid->TextMatrix(r, t.rate)).toString(2));
    }
    return out;
}

// A new document of the taker's window with its party and boxes filled.
std::unique_ptr<QWidget> newDocument(const Taker& t) {
    // The caller owns the window. Null means that it is no DocWindow, could not be shown or has no
    // party box, and in each case the window is destroyed on the way out.
    std::unique_ptr<QWidget> w(WindowRegistry::create(QString::fromLatin1(t.window)));
    auto* doc = qobject_cast<docservices::DocWindow*>(w.get());
    if (!doc || !testsupport::showActive(w.get())) return nullptr;
    // Answers Yes to what New and the boxes ask, up to the end of this function. The caller then
    // sets up its own answers, so these boxes are not counted among those it checks.
    testsupport::Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    doc->cmdNew_Click();
    testsupport::settle();
    auto* party = w->findChild<QLineEdit*>(QStringLiteral("TxtParty"));
    if (!party) return nullptr;
    party->setFocus();
    QTest::keyClicks(
        party,
        Globals::cnMaster.scalar(QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActId = ?"), {kParty})
            .toString());
    testsupport::press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
    fillBoxes(w.get(), t.window);
    return w;
}

// Arms Load from Link pressed by its access key, as armLink.
void armLinkByKey(qint32 step, qint32 offer) {
    testsupport::whenModalUp([step, offer](QWidget* w) {
        auto* chooser = qobject_cast<frmSearchLink*>(w);
        QVERIFY(chooser);
        // The chooser is still the modal window at the moment this is armed, and it is passed
        // along as the last argument. As in armLink, this comes before the click that opens the
        // picker.
        testsupport::whenModalUp(
            [offer](QWidget* w2) {
                auto* picker = qobject_cast<frmPrdOrdSel*>(w2);
                QVERIFY(picker);
                docservices::ReportList* docs = picker->LvwLnkNew1();
                for (int r = 0; r < docs->rowCount(); ++r)
                    if (docs->text(r, 3) == QString::number(offer)) docs->setCurrentRow(r);
                picker->ChooseDocument();
                picker->ChSelAll()->setChecked(true);
                picker->ChSelAll_Click();
                picker->CmdDone_Click();
            },
            chooser);
        for (int r = 0; r < chooser->lvwDoc()->rowCount(); ++r)
            if (chooser->lvwDoc()->text(r, 2) == QString::number(step)) chooser->lvwDoc()->setCurrentRow(r);
        chooser->cmdDoc(0)->click();
    });
}

// Load from Link by its access key; waits until what it opened has closed.
void pressLoadFromLink(QWidget* w) {
    // Keys go to the focus widget of the active window, so the window is activated first, and an
    // open popup is closed before Alt+K as it would catch the key.
    QApplication::setActiveWindow(w);
    testsupport::settle();
    if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
    testsupport::press(Qt::Key_K, Qt::AltModifier);
    // An access key presses a Qt button with an animated click, whose clicked signal comes from a
    // timer after the key press has returned. Checking for a dialog without this wait could find
    // none because it had not opened yet.
    QVERIFY(testsupport::waitForAnimatedClicks());
    // Polls until the chooser and picker are gone. If one stays up, the failure returns from this
    // helper alone and the calling test continues.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QApplication::setActiveWindow(w);
    testsupport::settle();
}

} // namespace

// The three tests each write a source with writeSource and find its offer by step. The first fills
// a window through the picker itself, the second goes through the link button and saves, and the
// third uses the access key on a grid that already holds lines. The first two share their data and
// compare lines as "qty@rate#line".
class TestLinkedLines : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::SampleSession> m_session;

private Q_SLOTS:
    void initTestCase() { app::prepare(); }
    void cleanupTestCase() { WindowRegistry::clear(); }
    void init() {
        // Made anew for each data row, and before anything touches Globals::cnYear or cnMaster.
        // The helpers above therefore work only while a test runs, not in the _data functions.
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 4));
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    }
    void cleanup() {
        // The handler is taken away before the session it served is closed, so that it does not
        // outlive the row.
        VLChkRgt::setEdtDelPassPrompt({});
        m_session.reset();
    }

    void eachLineAtItsOwnRate_data() {
        QTest::addColumn<int>("taker");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        for (int i = 0; i < int(std::size(kTakers)); ++i) {
            const Taker& t = kTakers[i];
            const QString first = QString::number(t.source->firstQty);
            const QStringList two{first + QStringLiteral("@1.00"), QStringLiteral("5000@1.01")};
            const QStringList three = two + QStringList{QStringLiteral("2500@1.02")};
            auto row = [&](const char* name, const QStringList& lines, const QStringList& steps) {
                QTest::addRow("%s from %s, %s", t.window, t.source->name, name)
                    << i << lines << steps << stillHeld(lines, steps);
            };
            row("whole", two, {});
            row("after 3000 naming no line", two, {QStringLiteral("take 0:3000")});
            row("second line first", two, {QStringLiteral("take 2:5000")});
            row("first line cut", two, {QStringLiteral("take 1:3000 2:5000")});
            // Each line in turn, in an order and by parts drawn for the row.
            QRandomGenerator draw(quint32(61 + i));
            // The generator is seeded from the taker's index, so a failing row draws the same
            // order and parts again when rerun with the same build.
            QList<int> order{1, 2, 3};
            std::shuffle(order.begin(), order.end(), draw);
            const QList<QPair<Currency, Currency>> offered = sourceLines(three);
            QStringList steps;
            // The upper bound of bounded() is not included, so a take is at least 1 and at most
            // one less than the line holds, 1 to 2499 for the third. No line is used up, and three
            // rows are expected whatever the order.
            for (int line : order)
                steps << QStringLiteral("take %1:%2")
                             .arg(line)
                             .arg(draw.bounded(1, int(offered[line - 1].first.toDouble())));
            row("three lines in random order", three, steps);
            row("a delete then a take again", two,
                {QStringLiteral("take 1:") + first, QStringLiteral("take 2:3000"),
                 QStringLiteral("delete 1")});
        }
    }

    void eachLineAtItsOwnRate() {
        QFETCH(int, taker);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        const Taker& t = kTakers[taker];
        const qint32 source = writeSource(*t.source, sourceLines(lines));
        const qint32 offer = offerAfter(t, source, steps);
        QVERIFY(offer > 0);

        std::unique_ptr<QWidget> w(WindowRegistry::create(QString::fromLatin1(t.window)));
        QVERIFY(w);
        // The interface is reached by dynamic_cast since the registry hands out a plain QWidget.
        // The picker delivers its lines to this target.
        auto* target = dynamic_cast<docservices::ILinkTarget*>(w.get());
        QVERIFY(target);
        QVERIFY(testsupport::showActive(w.get()));
        // A window without an enabled button of exactly this name is used as it opened. The
        // Prompts inside answers just what New asks; the one made later is given no answers, so a
        // box shown while loading is reported as unexpected.
        if (auto* add = w->findChild<QPushButton*>(QStringLiteral("CmdNew")); add && add->isEnabled()) {
            testsupport::Prompts p;
            p.answerAll(ui::mb::Yes);
            add->click();
            testsupport::settle();
        }

        // The picker lists each line with its own rate, and hands both over.
        testsupport::Prompts prompts;
        {
            frmPrdOrdSel picker(w.get());
            picker.setPartyId(kParty);
            // The 1 and 2 are the new and old ids the source was written with, and the date lies
            // after the source and its takes.
            picker.PopListView(t.step, 1, 2, QDate(2026, 4, 30), target);
            docservices::ReportList* docs = picker.LvwLnkNew1();
            for (int r = 0; r < docs->rowCount(); ++r)
                if (docs->text(r, 3) == QString::number(offer)) docs->setCurrentRow(r);
            // The loop above changes nothing when no row matches, so this makes sure that the
            // offer is listed and selected before its lines are taken.
            QCOMPARE(docs->text(docs->currentRow(), 3), QString::number(offer));
            picker.ChooseDocument();
            picker.ChSelAll()->setChecked(true);
            picker.ChSelAll_Click();
            picker.CmdDone_Click();
        }
        testsupport::settle();

        // Each row: its quantity and rate, and the offered line it holds.
        auto* grid = w->findChild<ui::FlexGrid*>(QString::fromLatin1(t.grid));
        QVERIFY(grid);
        const QHash<QString, int> positions = positionsOf(offer);
        QStringList got;
        for (int r = 1; r < grid->Rows(); ++r) {
            const QString qty = grid->TextMatrix(r, t.qty).trimmed();
            if (qty.isEmpty()) continue;
            // The line number comes from the id in the grid, not from the row's place, so two
            // lines swapped or both tied to the same offered line are caught even where quantity
            // and rate look right.
            got << QStringLiteral("%1@%2#%3")
                       .arg(C(qty).toString(), C(grid->TextMatrix(r, t.rate)).toString(2))
                       .arg(positions.value(grid->TextMatrix(r, t.lnkNew2Id).trimmed()));
        }
        QCOMPARE(got, rows);
        QCOMPARE(valueOf(got).toString(2), valueOf(rows).toString(2));
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    }

    // Saved through the window, each line keeps its own source line (its
    // position in the source, for a bill), and the link use takes the
    // quantities the save checked again.
    void savedLinesKeepTheirSourceLines_data() { eachLineAtItsOwnRate_data(); }
    void savedLinesKeepTheirSourceLines() {
        QFETCH(int, taker);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        const Taker& t = kTakers[taker];
        const qint32 source = writeSource(*t.source, sourceLines(lines));
        const qint32 offer = offerAfter(t, source, steps);
        QVERIFY(offer > 0);

        // Read after offerAfter, so that links of the earlier takes do not count. A higher number
        // after the save then shows that the window wrote a use of its own.
        const qint32 before =
            Globals::cnYear.scalar(QStringLiteral("SELECT max(LnkTrn1Id) FROM LnkTrn1")).toInt();
        // Extra fields may be left empty.
        Globals::cnMaster.execute(QStringLiteral("UPDATE SpFldMst SET SpFldValid = '0'"));
        // The sales bill's consignee GBH01 and customer SGF01 are debtors.
        if (QLatin1String(t.window) == QLatin1String("frmSales165"))
            Globals::cnMaster.execute(
                QStringLiteral("UPDATE ActMst SET ActGrpId = 5 WHERE ActId IN (32, 33)"));
        std::unique_ptr<QWidget> w(WindowRegistry::create(QString::fromLatin1(t.window)));
        auto* doc = qobject_cast<docservices::DocWindow*>(w.get());
        QVERIFY(doc);
        QVERIFY(testsupport::showActive(w.get()));
        testsupport::Prompts prompts;
        // Stays in force from New to the save, so confirmations on the way are accepted. The texts
        // shown are collected below to explain a save that wrote nothing.
        prompts.answerAll(ui::mb::Yes);
        doc->cmdNew_Click();
        testsupport::settle();
        auto* party = w->findChild<QLineEdit*>(QStringLiteral("TxtParty"));
        QVERIFY(party);
        party->setFocus();
        QTest::keyClicks(
            party, Globals::cnMaster
                       .scalar(QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActId = ?"), {kParty})
                       .toString());
        testsupport::press(Qt::Key_Tab);
        if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
        fillBoxes(w.get(), t.window);
        // Has to come before the click on CmdLink, which opens the chooser as a modal dialog and
        // returns when it has closed.
        armLink(t.step, offer);
        w->findChild<QPushButton*>(QStringLiteral("CmdLink"))->click();
        QApplication::setActiveWindow(w.get());
        testsupport::settle();
        doc->cmdSave_Click();
        testsupport::settle();
        QStringList texts;
        for (const ui::Prompt& p : prompts.shown())
            texts << p.text;
        // The save writes one use, whose id is now the highest. It is the key for reading back the
        // lines below.
        const qint32 use =
            Globals::cnYear.scalar(QStringLiteral("SELECT max(LnkTrn1Id) FROM LnkTrn1")).toInt();
        QVERIFY2(use > before, qPrintable(texts.join(QLatin1Char('|'))));
        // Each taken line names the offered line it took.
        db::Recordset rs = Globals::cnYear.query(
            QStringLiteral(
                "SELECT t1.DocType, t1.TrnId, t2.TrnId, t3.Qty, t3.Rate, t3.SrcSrNo FROM LnkTrn3 t3 "
                "JOIN LnkTrn2 t2 ON t2.LnkTrn2Id = t3.LnkTrn2Id JOIN LnkTrn1 t1 ON "
                "t1.LnkTrn1Id = t3.LnkTrn1Id WHERE t3.LnkTrn1Id = ? ORDER BY t3.LnkTrn3Id"),
            {use});
        QStringList takes;
        QString family;
        qint32 saved = 0;
        for (; !rs.eof(); rs.next()) {
            family = rs.value(0).toString();
            saved = rs.value(1).toInt();
            QCOMPARE(rs.value(2).toInt(), source);
            // Quantity and rate go through Currency so that they get the same text form as the
            // rows from stillHeld. SrcSrNo supplies the number after "#".
            takes << QStringLiteral("%1@%2#%3")
                         .arg(Currency::fromDouble(rs.value(3).toDouble()).toString(),
                              Currency::fromDouble(rs.value(4).toDouble()).toString(2),
                              rs.value(5).toString());
        }
        // Lets go of the finished query before the next ones run on the same connection.
        rs = db::Recordset();
        QCOMPARE(takes, rows);
        if (family == QLatin1String("1")) {
            // A bill keeps each line's position in its source.
            QStringList positions, expected;
            for (db::Recordset d = Globals::cnYear.query(
                     QStringLiteral("SELECT PrdExt4 FROM SPDet WHERE SPId = ? ORDER BY SrNo"), {saved});
                 !d.eof(); d.next())
                positions << d.value(0).toString();
            for (const QString& r : rows)
                expected << r.section(QLatin1Char('#'), 1, 1);
            QCOMPARE(positions, expected);
        }
        docservices::PendingLines after;
        after.load(Globals::cnMaster, 1, 2, t.step, kParty, QDate(2026, 5, 4));
        // The document took all that the earlier takes had left, so nothing of the offer may still
        // be pending for this step and party.
        QVERIFY(after.lines(offer).isEmpty());
    }

    // Load from Link on a grid that holds lines asks first, No being the
    // default: Yes puts the lines of the second pick in place of the first,
    // No, Esc and Enter on the default keep the first pick's lines as they
    // were and open no chooser.
    void loadAgainAsksFirst_data() {
        QTest::addColumn<int>("taker");
        QTest::addColumn<QString>("answer");
        // Windows with two sources appear twice in kTakers but are tried once here, giving seven
        // windows with four answers each, 28 rows.
        QStringList seen;
        for (int i = 0; i < int(std::size(kTakers)); ++i) {
            if (seen.contains(QLatin1String(kTakers[i].window))) continue;
            seen << QLatin1String(kTakers[i].window);
            for (const char* answer : {"Yes", "No", "Esc", "Enter"})
                QTest::addRow("%s, %s", kTakers[i].window, answer) << i << QString::fromLatin1(answer);
        }
    }
    void loadAgainAsksFirst() {
        QFETCH(int, taker);
        QFETCH(QString, answer);
        const Taker& t = kTakers[taker];
        Globals::cnMaster.execute(QStringLiteral("UPDATE SpFldMst SET SpFldValid = '0'"));
        const QString first = QString::number(t.source->firstQty);
        // The first source has one line, the second two with other quantities and rates, so lines
        // that were kept, replaced or added to each give a different list.
        const qint32 a = writeSource(*t.source, sourceLines({first + QStringLiteral("@1.00")}));
        const qint32 b =
            writeSource(*t.source, sourceLines({QStringLiteral("300@1.05"), QStringLiteral("200@1.06")}));
        const qint32 offerA = offerOf(t.step, t.source->docType, a);
        const qint32 offerB = offerOf(t.step, t.source->docType, b);
        QVERIFY(offerA > 0 && offerB > 0);

        std::unique_ptr<QWidget> w = newDocument(t);
        QVERIFY(w);
        // The first pick asks nothing.
        {
            testsupport::Prompts prompts;
            armLinkByKey(t.step, offerA);
            pressLoadFromLink(w.get());
            QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
        }
        const QStringList firstLines = gridLines(w.get(), t);
        // Makes sure that the first pick really arrived. Without it, an empty grid that stays
        // empty would pass as lines kept.
        QCOMPARE(firstLines, QStringList{first + QStringLiteral("@1.00")});

        const QString question = docservices::ReplaceLinesQuestion();
        // A chooser that opens although the lines were kept is noted and closed.
        QObject guard;
        // A child of guard although both are on the stack, so guard must be declared first: the
        // timer is then destroyed first and takes itself off the parent. The other way round,
        // guard would delete an object that is not on the heap.
        QTimer chooserWatch(&guard);
        bool chooserOpened = false;
        // With Yes the chooser is meant to open, so no watch runs. Otherwise the timer also fires
        // inside the chooser's own event loop and closes it, so that pressLoadFromLink does not
        // wait for it in vain.
        if (answer != QLatin1String("Yes")) {
            QObject::connect(&chooserWatch, &QTimer::timeout, &guard, [&chooserOpened] {
                if (auto* c = qobject_cast<frmSearchLink*>(QApplication::activeModalWidget())) {
                    chooserOpened = true;
                    c->close();
                }
            });
            chooserWatch.start(10);
        }
        if (answer == QLatin1String("Enter")) {
            testsupport::RealBoxes boxes;
            pressLoadFromLink(w.get());
            QCOMPARE(boxes.asked(), QStringList{question});
            // Enter presses the focused button, so the focus on No is what makes a hasty Enter
            // keep the lines.
            QCOMPARE(boxes.focused(), QStringList{QStringLiteral("No")});
        } else if (answer == QLatin1String("Esc")) {
            QStringList asked;
            // The handler holds asked by reference, so it must be replaced before this block ends,
            // which failUnansweredPrompts does right after the key press.
            ui::setPromptHandler([&asked](const ui::Prompt& p) {
                asked << p.text;
                return ui::escapeAnswer(p.flags);
            });
            pressLoadFromLink(w.get());
            testsupport::failUnansweredPrompts();
            QCOMPARE(asked, QStringList{question});
        } else {
            testsupport::Prompts prompts;
            const bool yes = answer == QLatin1String("Yes");
            prompts.expect(question, yes ? ui::mb::Yes : ui::mb::No);
            // Armed only for Yes. With No there is no chooser to handle, and a handler left
            // waiting would have nothing to act on.
            if (yes) armLinkByKey(t.step, offerB);
            pressLoadFromLink(w.get());
            QCOMPARE(prompts.count(), 1);
            // The second button of a Yes/No box is No, so this flag is what makes No the default.
            QCOMPARE(prompts.shown().first().flags & ui::mb::DefaultButton2, ui::mb::DefaultButton2);
            if (yes) {
                // The whole grid is compared, so a line of the first pick left above or below the
                // new ones fails here, as does a changed order.
                QCOMPARE(gridLines(w.get(), t),
                         (QStringList{QStringLiteral("300@1.05"), QStringLiteral("200@1.06")}));
                return;
            }
        }
        QVERIFY(!chooserOpened);
        // Reached with No, Esc and Enter, where the grid has to read exactly as it did before the
        // question.
        QCOMPARE(gridLines(w.get(), t), firstLines);
    }
};

QTEST_MAIN(TestLinkedLines)
#include "tst_linkedlines.moc"
