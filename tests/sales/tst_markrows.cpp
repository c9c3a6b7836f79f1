// The rows a clerk edits with a document (its terms, extra fields and TDS
// figures) belong to what tells the document as shown from the document as
// stored: a save over another clerk's change of them is refused and keeps the
// other clerk's rows, whether both clerks log in as one user or as two. Rows
// later documents write (a take, a pass mark) leave the document's own next
// edit alone.

#include "Figures.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "docservices/StoreChecks.h"
#include "invoices/BillPass.h"
#include "orders/OrderStore.h"
#include "requisitions/QuotStore.h"

#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

const QDate kToday(2026, 5, 6);
constexpr qint32 kParty = 31;
constexpr qint32 kOrderStep = 2; // purchase order to purchase invoice

// The rows one clerk edits, and which user each clerk logs in as.
enum class Own { OrderTerms, OrderExtras, QuotTerms, InvoiceTds };

struct Clerk {
    db::Connection& year;
    db::Connection& master;
    db::Connection& formDef;
    int userId;
};

orders::OrderContext orderCtx(const Clerk& c) {
    return {1, 2, c.userId, 0};
}

bills::InvoiceContext invoiceCtx(const Clerk& c) {
    return {1, 2, c.userId, 0, QStringLiteral("FY042003.MDB"), QStringLiteral("1")};
}

requisitions::QuotContext quotCtx(const Clerk& c) {
    return {1, 2, c.userId, 0, QStringLiteral("1")};
}

orders::SaveRequest order(const Clerk& c, Own own, const QString& value, qint32 spOrdId) {
    orders::SaveRequest r;
    orders::OrderHeader& h = r.doc.header;
    h.spOrdId = spOrdId;
    h.docPref = QStringLiteral("MO/");
    h.docNo = spOrdId ? 0 : orders::ProposeDocNo(c.year, orderCtx(c), h.docPref);
    h.docDate = kToday;
    h.effDate = kToday;
    h.actId = kParty;
    h.ordType = QStringLiteral("BO");
    h.remarks = QStringLiteral("the same remark");
    for (const auto& [prd, qty] : {std::pair{1, "900"}, std::pair{2, "50"}}) {
        orders::OrderLine l;
        l.srNo = int(r.doc.lines.size()) + 1;
        l.prdId = prd;
        l.unitId = 1;
        l.qty = C(qty);
        l.rate = C("68.5");
        l.amount = l.subTotal = l.total = l.qty * l.rate;
        r.doc.lines.append(l);
    }
    r.doc.terms = {{1, {}, own == Own::OrderTerms ? value : QStringLiteral("ex works")}};
    r.doc.extras = {{1, {}, own == Own::OrderExtras ? value : QStringLiteral("blue"), {}}};
    r.isNew = spOrdId == 0;
    return r;
}

bills::SaveRequest invoice(const Clerk& c, const QString& tdsRate, qint32 spId) {
    const QByteArray rate = tdsRate.toLatin1();
    bills::SaveRequest req;
    bills::InvoiceDoc& d = req.doc;
    d.header.spId = spId;
    d.header.docPref = QStringLiteral("MI/");
    d.header.docNo = spId ? 0 : bills::ProposeDocNo(c.year, invoiceCtx(c), d.header.docPref);
    d.header.docDate = kToday;
    d.header.actId = kParty;
    d.header.purActId = 3;
    d.header.billNo = QStringLiteral("B-1");
    d.header.billDate = kToday;
    d.header.billType = bills::BillType::Service;
    bills::InvoiceLine l;
    l.srNo = 1;
    l.prdId = 1;
    l.unitId = 1;
    l.qty = C("10");
    l.rate = C("100");
    l.amount = l.qty * l.rate;
    l.taxTypeCode = 2;
    d.lines = {l};
    d.footer.net = l.amount;
    d.tds.tdsRate = C(rate.constData());
    d.tds.tdsVal = d.footer.net * d.tds.tdsRate / C("100");
    req.isNew = spId == 0;
    req.postTds = true;
    return req;
}

requisitions::QuotDoc quotation(const QString& term, qint32 spId) {
    requisitions::QuotDoc d;
    d.header.spId = spId;
    d.header.docPref = QStringLiteral("MQ/");
    d.header.docNo = 1;
    d.header.docDate = kToday;
    d.header.actId = 32;
    d.header.billNo = QStringLiteral("Q/1");
    d.header.billDate = kToday;
    requisitions::QuotLine l;
    l.srNo = 1;
    requisitions::FillFromProduct(l, 1, {}, {}, 1, {}, C("10"));
    requisitions::ValidColQty(l, C("3"));
    d.lines = {l};
    d.terms = {{1, {}, term}};
    return d;
}

// Clerk `c` saves the document with `value` in its own rows: new when `key`
// is 0 (its key returned), else the stored one as `shown`. The refusal, if any,
// goes to `refusal`.
qint32 save(Own own, const Clerk& c, const QString& value, qint32 key,
            const std::optional<docservices::DocNumber>& shown, QString* refusal = nullptr) {
    QString message;
    qint32 id = 0;
    switch (own) {
    case Own::OrderTerms:
    case Own::OrderExtras: {
        orders::SaveRequest req = order(c, own, value, key);
        req.shown = shown;
        const orders::SaveResult r = orders::SaveOrder(c.year, c.master, orderCtx(c), req);
        message = r.ok ? QString() : r.message;
        id = r.spOrdId;
        break;
    }
    case Own::QuotTerms: {
        requisitions::QuotDoc d = quotation(value, key);
        const requisitions::QuotSaveResult r = requisitions::SaveQuotation(
            c.year, c.master, quotCtx(c), d, key == 0, QDate(2026, 4, 1), QDate(2027, 3, 31), shown);
        message = r.ok ? QString() : r.message;
        id = r.spId;
        break;
    }
    case Own::InvoiceTds: {
        bills::SaveRequest req = invoice(c, value, key);
        req.shown = shown;
        const bills::SaveResult r = bills::SaveInvoice(c.year, c.master, c.formDef, invoiceCtx(c), req);
        message = r.ok ? QString() : r.message;
        id = r.spId;
        break;
    }
    }
    if (refusal) *refusal = message;
    return message.isEmpty() ? id : 0;
}

const docservices::DocTable& tableOf(Own own) {
    return own == Own::OrderTerms || own == Own::OrderExtras ? docservices::kOrderTable
                                                             : docservices::kBillTable;
}

// What the document's own rows hold as stored.
QString stored(Own own, db::Connection& year, qint32 key) {
    switch (own) {
    case Own::OrderTerms:
        return year
            .scalar(QStringLiteral("SELECT group_concat(TermVal) FROM SPOrdTerm WHERE SPOrdId = ?"), {key})
            .toString();
    case Own::OrderExtras:
        return year
            .scalar(QStringLiteral("SELECT group_concat(SpFldVal) FROM SpFldDet WHERE SPId = ? "
                                   "AND SpFldDocType = '2'"),
                    {key})
            .toString();
    case Own::QuotTerms:
        return year.scalar(QStringLiteral("SELECT group_concat(TermVal) FROM SPTerm WHERE SPId = ?"), {key})
            .toString();
    case Own::InvoiceTds:
        return QString::number(
            year.scalar(QStringLiteral("SELECT F1Rate FROM SP1 WHERE SPId = ?"), {key}).toDouble());
    }
    return {};
}

} // namespace

class TestMarkRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ownRowsChangedMeanwhile_data();
    void ownRowsChangedMeanwhile();
    void othersWorkLeavesTheMark();

private:
    std::unique_ptr<SampleSession> m_session;
};

void TestMarkRows::init() {
    m_session = std::make_unique<SampleSession>(kToday);
}

void TestMarkRows::cleanup() {
    m_session.reset();
}

void TestMarkRows::ownRowsChangedMeanwhile_data() {
    QTest::addColumn<Own>("own");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("other"); // what clerk B stores meanwhile
    QTest::addColumn<int>("userB");
    for (int userB : {1, 2}) {
        const char* login = userB == 1 ? "one login" : "two logins";
        QTest::addRow("order terms, %s", login) << Own::OrderTerms << "30 days"
                                                << "90 days" << userB;
        QTest::addRow("order extra fields, %s", login) << Own::OrderExtras << "red"
                                                       << "green" << userB;
        QTest::addRow("quotation terms, %s", login) << Own::QuotTerms << "30 days"
                                                    << "90 days" << userB;
        QTest::addRow("invoice TDS, %s", login) << Own::InvoiceTds << "1"
                                                << "2" << userB;
    }
}

// A shows the document; B changes only its own rows and saves; A saves what
// A was shown: refused, and B's rows stay.
void TestMarkRows::ownRowsChangedMeanwhile() {
    QFETCH(Own, own);
    QFETCH(QString, first);
    QFETCH(QString, other);
    QFETCH(int, userB);

    db::Connection year2, master2, formDef2;
    year2.open(Globals::cnYear.path(), Globals::dbKey());
    master2.open(Globals::cnMaster.path(), Globals::dbKey());
    formDef2.open(Globals::cnFormDef.path(), Globals::dbKey());
    const Clerk a{Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, 1};
    const Clerk b{year2, master2, formDef2, userB};

    const qint32 key = save(own, a, first, 0, std::nullopt);
    QVERIFY(key > 0);
    const std::optional<docservices::DocNumber> shownA = docservices::ReadShown(a.year, tableOf(own), key);
    QVERIFY(shownA && !shownA->mark.isEmpty());
    // Saving it unchanged right after showing it goes through.
    QCOMPARE(save(own, a, first, key, shownA), key);
    const std::optional<docservices::DocNumber> again = docservices::ReadShown(a.year, tableOf(own), key);

    QString refusal;
    QCOMPARE(save(own, b, other, key, docservices::ReadShown(b.year, tableOf(own), key), &refusal), key);
    QCOMPARE(refusal, QString());
    QCOMPARE(stored(own, a.year, key), other);

    QCOMPARE(save(own, a, first, key, again, &refusal), 0);
    QCOMPARE(refusal, docservices::ChangedMeanwhileText());
    QCOMPARE(stored(own, a.year, key), other);
}

// A take by a later document and passing a bill write rows of their own, not
// the source's: the source's mark is as it was, and the order's next edit
// goes through.
void TestMarkRows::othersWorkLeavesTheMark() {
    // Link steps that let a used document be edited.
    Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
    const Clerk a{Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, 1};
    const qint32 po = save(Own::OrderTerms, a, QStringLiteral("30 days"), 0, std::nullopt);
    QVERIFY(po > 0);
    const std::optional<docservices::DocNumber> shownPo =
        docservices::ReadShown(a.year, docservices::kOrderTable, po);
    QVERIFY(shownPo);

    // An invoice takes 400 of product 1 from the order's offer.
    const qint32 offer =
        a.year
            .scalar(QStringLiteral(
                        "SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = '2' AND AgQDefId = ?"),
                    {po, kOrderStep})
            .toInt();
    QVERIFY(offer > 0);
    bills::SaveRequest take = invoice(a, QStringLiteral("0"), 0);
    take.doc.header.sttsId = bills::kFromLinks;
    take.doc.header.billType = bills::BillType::Input;
    take.doc.lines[0].qty = C("400");
    take.doc.lines[0].amount = take.doc.lines[0].qty * take.doc.lines[0].rate;
    take.doc.lines[0].lnkNew1Id = offer;
    take.doc.lines[0].lnkNew2Id =
        a.year
            .scalar(QStringLiteral("SELECT min(LnkNew2Id) FROM LnkNew2 WHERE LnkNew1Id = ? AND PrdId = 1"),
                    {offer})
            .toInt();
    take.doc.lines[0].srcSrNo = QStringLiteral("1");
    take.doc.footer.net = take.doc.lines[0].amount;
    take.agQDefId = kOrderStep;
    const bills::SaveResult taken = bills::SaveInvoice(a.year, a.master, a.formDef, invoiceCtx(a), take);
    QVERIFY2(taken.ok, qPrintable(taken.message));
    QCOMPARE(docservices::ReadShown(a.year, docservices::kOrderTable, po)->mark, shownPo->mark);

    // The invoice is passed.
    const std::optional<docservices::DocNumber> shownBill =
        docservices::ReadShown(a.year, docservices::kBillTable, taken.spId);
    QVERIFY(shownBill);
    const invoices::billpass::PassSaveResult passed = invoices::billpass::SavePassFlags(
        a.year, {{taken.spId, invoices::billpass::kPassed, QStringLiteral("ok")}});
    QCOMPARE(passed.written, 1);
    QCOMPARE(docservices::ReadShown(a.year, docservices::kBillTable, taken.spId)->mark, shownBill->mark);

    // The order's own edit, from what was shown before the take.
    QString refusal;
    const qint32 saved = save(Own::OrderTerms, a, QStringLiteral("45 days"), po, shownPo, &refusal);
    QCOMPARE(refusal, QString());
    QCOMPARE(saved, po);
    QCOMPARE(stored(Own::OrderTerms, a.year, po), QStringLiteral("45 days"));
}

QTEST_MAIN(TestMarkRows)
#include "tst_markrows.moc"
