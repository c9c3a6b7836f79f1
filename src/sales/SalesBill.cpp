/*
 * Loads, checks and saves sales bills on top of the shared invoice code. LoadSalesBill rebuilds a
 * stored bill from its SP header and SPDet rows, works the line amounts and totals out again and
 * builds a mark of the rows on the way. FindChallanToBill, ReadChallanToBill and ReadSourceHeader
 * fetch what a bill takes over from an earlier document. CheckBill returns the first refusal for a
 * filled-in bill. SalesBillEntry::save packs the entry into a SaveRequest for SaveInvoice and does
 * not call CheckBill itself.
 */
#include "sales/SalesBill.h"

#include "bills/LinkSource.h"
#include "core/LineFigures.h"
#include "docservices/StoreChecks.h"
#include "orders/ChargeChain.h"
#include "platform/db/Values.h"
#include "sales/ChallanMatch.h"

#include <algorithm>

namespace sales {

using namespace bills;

namespace {

// The two titles differ only in the case of the second word. CheckBill picks one refusal by
// refusal, so merging them changes what the user sees.
const QString kValidationLower = QStringLiteral("Validation message");
const QString kValidation = QStringLiteral("Validation Message");

} // namespace

// The source rate, its text, the given rate and assVal are not carried over, so RateChanged has to
// be asked of the SalesLine, not of the result.
InvoiceLine ToInvoiceLine(const SalesLine& s) {
    InvoiceLine l;
    l.srNo = s.srNo;
    l.prdId = s.prdId;
    l.qty = s.qty;
    l.unitId = s.unitId;
    l.rate = s.rate;
    l.nos = s.nos;
    l.packId = s.packId;
    l.exRate = s.exRate;
    l.duty = s.duty;
    l.amount = s.amount;
    l.remark = s.remark;
    l.srcSrNo = s.srcSrNo;
    l.lnkNew1Id = s.lnkNew1Id;
    l.lnkNew2Id = s.lnkNew2Id;
    l.storedSrNo = s.storedSrNo;
    return l;
}

// Without a given rate the line's rate is compared with the source rate. With one, the given rate
// is compared with the source's full text where there is one, since srcRate may be a rounded form
// of it.
bool RateChanged(const SalesLine& l) {
    if (!l.givenRate) return l.rate != l.srcRate;
    if (l.srcRateText.isEmpty()) return *l.givenRate != l.srcRate;
    // A rate of more places than a typed one keeps differs from any typed.
    const qsizetype point = l.srcRateText.indexOf(QLatin1Char('.'));
    // Places are what follows the point: "12.345" has size 6 and its point at 2, so 6 - 2 - 1 = 3.
    if (point >= 0 && l.srcRateText.size() - point - 1 > Currency::Places) return true;
    const std::optional<Currency> original = Currency::fromString(l.srcRateText);
    // A source text that can't be read as a Currency counts as changed.
    return !original || *original != *l.givenRate;
}

namespace {

// The decimal number a text begins with, as text: digits with at most one point.
QString leadingNumber(const QString& text) {
    // "12.50 per kg" gives "12.50" and "1.2.3" gives "1.2". A sign stops the scan at once, so "-5"
    // gives an empty text.
    QString n;
    bool point = false;
    for (const QChar c : text.trimmed()) {
        // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            n += c;
        } else if (c == u'.' && !point) {
            point = true;
            n += c;
        } else {
            break;
        }
    }
    return n;
}

// "12.50" has 2 places; "12" and "12." have 0.
int placesOf(const QString& number) {
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(number.size() - point - 1);
}

} // namespace

// Typed "12.5 net" equals shown "12.50": both are written to 2 places as "12.50". Only the typed
// text is cut to its leading number; the shown one is just trimmed and must be a number as a
// whole. If either is not a number, the answer is false.
bool SameRateText(const QString& shown, const QString& typed) {
    const QString t = leadingNumber(typed);
    const QString s = shown.trimmed();
    if (!decimal::isNumber(t) || !decimal::isNumber(s)) return false;
    // Written out to the places of the longer one, equal values give one text.
    const int places = std::max(placesOf(t), placesOf(s));
    return decimal::fixed(t, places) == decimal::fixed(s, places);
}

// Gives nullopt when the header is not found or the bill has no lines. Amounts, duty and totals
// are not taken from the line rows but computed from quantity and rates.
std::optional<StoredSalesBill> LoadSalesBill(db::Connection& cnYear, const InvoiceContext& ctx, qint32 spId) {
    StoredSalesBill s;
    InvoiceHeader& hd = s.header;
    const std::optional<db::Recordset> row = bills::ReadStoredHeader(cnYear, ctx, kSalesBill, spId, hd);
    if (!row) return std::nullopt;
    const db::Recordset& h = *row;
    // The mark of the rows, worked out as they are read.
    const docservices::DocTable& bill = docservices::kBillTable;
    docservices::MarkSum mark;
    mark.addHeader(bill, h);
    auto text = [&h](const char* f) { return h.value(QString::fromLatin1(f)).toString(); };
    auto date = [&h](const char* f) { return db::readDate(h, QString::fromLatin1(f)); };
    auto money = [&h](const char* f) { return db::readMoney(h, QString::fromLatin1(f)); };
    auto id = [&h](const char* f) { return qint32(db::readId(h, QString::fromLatin1(f))); };
    hd.consigneeId = id("CNTId");
    hd.customerId = id("CustId");
    hd.lrNo = text("LRNo");
    hd.lrDate = date("LRDate");
    hd.issDate = date("IssDate");
    hd.issTime = text("IssTime");
    hd.remvDate = date("RemvDate");
    hd.remvTime = text("RemvTime");
    SalesFooter& f = s.footer;
    f.discRate = money("DiscRate");
    f.discVal = money("DiscVal");
    f.staxRate = money("STaxRate");
    f.staxVal = money("STaxVal");
    // Field and column names part here: the cst figures sit in the AddOth columns, and dutyRate
    // and excise further down in the Exc columns.
    f.cstRate = money("AddOthRate");
    f.cstVal = money("AddOthVal");
    f.surRate = money("SurRate");
    f.surVal = money("SurVal");
    f.packRate = money("PackChrgRate");
    f.packVal = money("PackChrgVal");
    f.totRate = money("TOTRate");
    f.totVal = money("TOTVal");
    f.dutyRate = money("ExcRate");
    f.excise = money("ExcVal");
    f.etRate = money("ETRate");
    f.etVal = money("ETVal");
    f.transIns = money("TransIns");
    // Derived, not stored: any bill whose staxRate is not above zero loads as cst, even when
    // cstRate is zero too.
    f.cst = !(f.staxRate > Currency());

    Currency gross;
    db::Recordset d =
        cnYear.query(QStringLiteral("SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo"), {spId});
    // Each column looked up once, not on every line.
    const auto at = [&d](const char* column) { return d.eof() ? 0 : d.fieldAt(QString::fromLatin1(column)); };
    // With no rows each position is 0, which does no harm because the loop below then never runs.
    const int srNo = at("SrNo"), prdId = at("PrdId"), artNo = at("ArtNo"), packId = at("PackId"),
              qty = at("Qty"), unitId = at("UnitId"), rate = at("Rate"), exRate = at("ExRate"),
              prdExt3 = at("PrdExt3"), prdExt4 = at("PrdExt4");
    for (; !d.eof(); d.next()) {
        mark.addRow(bill.lines, d);
        SalesLine l;
        l.srNo = int(db::readId(d, srNo));
        l.prdId = qint32(db::readId(d, prdId));
        l.nos = db::readMoney(d, artNo);
        l.packId = qint32(db::readId(d, packId));
        l.qty = db::readMoney(d, qty);
        l.unitId = qint32(db::readId(d, unitId));
        l.rate = orders::R2(db::readMoney(d, rate));
        // Starting equal to the rate makes RateChanged false for a line just loaded, until its
        // rate is altered or a given rate is set.
        l.srcRate = l.rate;
        l.exRate = orders::R2(db::readMoney(d, exRate));
        LineFigures fig = LineFromRate(l.qty, l.rate, l.exRate);
        if (l.prdId == -1) {
            // A challan's line keeps the rate that gives the challan's value;
            // to two places it is read from that rate's own places, as at the load.
            const double stored = d.value(rate).toDouble();
            // If no Currency can be read from the text, the rate and srcRate set above stay.
            if (const std::optional<Currency> r = Currency::fromString(
                    decimal::fixed(::LineFigures::StoredRateText(stored), 2).value_or(QString()))) {
                l.rate = *r;
                l.srcRate = *r;
            }
            // The amount comes from the stored rate with all its places, not from the two-place
            // rate: 3 at 33.33 makes 99.99, so a challan worth 100 needs the further places.
            l.srcRateText = ::LineFigures::StoredRateText(stored);
            fig.amount = ::LineFigures::AmountAtStoredRate(l.qty, stored);
            fig.assVal = fig.amount;
            // The duty from LineFromRate was based on the rounded rate, so it is worked out again
            // from the corrected amount.
            fig.duty = DutyOf(fig.amount, l.exRate);
        }
        l.assVal = fig.assVal;
        l.amount = fig.amount;
        l.duty = fig.duty;
        l.remark = d.value(prdExt3).toString();
        l.srcSrNo = d.value(prdExt4).toString();
        // The position among the lines read, from 1, not the SrNo column: serials 1, 2 and 5 give
        // 1, 2 and 3. It must be set before the append, which changes the size.
        l.storedSrNo = int(s.lines.size()) + 1;
        gross += l.amount;
        s.lines.append(l);
    }
    if (s.lines.isEmpty()) return std::nullopt;
    // Needs the gross of all lines and the footer rates, so it comes after both are read.
    ShownTotals(f, gross);
    s.ids = ReadPostingIds(cnYear, ctx, spId);
    // The rows of the bill's own further tables join the mark after the header and lines; the
    // result is taken only when all are in.
    for (const docservices::LineTable& own : bill.own)
        docservices::AddRows(mark, cnYear, bill, own, spId);
    s.mark = mark.result();
    // A grnTag above zero is used as the SPId of the challan billed. Its number and mark are read
    // along with the bill, for a later save to pass on.
    if (hd.grnTag > 0) s.challan = docservices::ReadShown(cnYear, docservices::kBillTable, hd.grnTag);
    return s;
}

std::optional<ChallanToBill> FindChallanToBill(db::Connection& cnYear, const InvoiceContext& ctx,
                                               const QString& prefixAndNo) {
    // Only a single match is accepted. No match and several matches both give nullopt, so the
    // caller can't tell them apart from this result.
    const QList<ChallanMatch> m = MatchChallans(cnYear, nullptr, ctx.newId, ctx.oldId, prefixAndNo);
    if (m.size() != 1) return std::nullopt;
    return ReadChallanToBill(cnYear, ctx, m.first().spId);
}

std::optional<ChallanToBill> ReadChallanToBill(db::Connection& cnYear, const InvoiceContext& ctx,
                                               qint32 spId) {
    // The columns are read by position below, so the SELECT list and the indexes 0 to 9 must
    // change together. Company, year and kind are tested only here; the line query relies on that
    // and goes by SPId alone.
    db::Recordset h = cnYear.query(
        QStringLiteral(
            "SELECT SPId, Act1Id, DocDate, LRNo, LRDate, PONo, PODate, VehNo, ifnull(DocPref, ''), DocNo "
            "FROM SP WHERE SPId = ? AND NewId = ? AND OldId = ? AND DocId = ?"),
        {spId, ctx.newId, ctx.oldId, kDeliveryChallan});
    if (h.eof()) return std::nullopt;
    ChallanToBill c;
    c.spId = qint32(db::readId(h, 0));
    c.actId = qint32(db::readId(h, 1));
    c.docDate = db::readDate(h, 2);
    c.lrNo = h.value(3).toString();
    c.lrDate = db::readDate(h, 4);
    c.orderNo = h.value(5).toString();
    c.orderDate = db::readDate(h, 6);
    c.vehicleNo = h.value(7).toString();
    c.stamp = docservices::DocNumber{h.value(8).toString(),
                                     db::readId(h, 9),
                                     kDeliveryChallan,
                                     c.actId,
                                     c.docDate,
                                     docservices::DocMark(cnYear, docservices::kBillTable, c.spId)};
    // The rows come in no set order, and a challan without lines is still returned, with an empty
    // list.
    db::Recordset d = cnYear.query(QStringLiteral("SELECT Qty, Rate FROM SPDet WHERE SPId = ?"), {c.spId});
    for (; !d.eof(); d.next())
        c.lines.append({db::readMoney(d, 0), db::readMoney(d, 1)});
    return c;
}

namespace {

// A bill-family source: a challan gives its own number, any source its row's fields.
SourceHeader fromBill(const PickedSource& p) {
    SourceHeader s;
    const bool challan = p.kind == SourceKind::Challan;
    const bool other = p.kind == SourceKind::Receipt;
    // A source of kind Other fills nothing, even when its row was found.
    if (p.kind == SourceKind::Other) return s;
    // Taken from the offer and before the test for the row, so a challan gives its number and date
    // even if p.bill is empty. Prefix and number are simply joined: "A/" and "12" make "A/12".
    if (challan) {
        s.dcNo = p.offer.docPref + p.offer.docNo;
        s.dcDate = p.offer.docDate;
    }
    if (!p.bill) return s;
    const SourceBill& b = *p.bill;
    if (!challan) {
        s.dcNo = b.dcNo;
        s.dcDate = b.dcDate;
    }
    s.orderNo = b.poNo;
    s.orderDate = b.poDate;
    s.lrDate = b.lrDate;
    s.lrNo = b.lrNo;
    s.vehicleNo = b.vehNo;
    // A receipt's customer is left out; the other kinds pass theirs on when it is above zero.
    if (!other && b.custId > 0) s.customerId = b.custId;
    s.jobName = b.idMark1;
    s.color = b.idMark2;
    return s;
}

} // namespace

SourceHeader ReadSourceHeader(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id) {
    SourceHeader s;
    const PickedSource p = ReadPickedSource(cnYear, cnDatSet, lnkNew1Id);
    switch (p.from) {
    case PickedSource::From::Schedule:
        // A schedule gives the number and date of the order behind it, not its own, and nothing
        // when that order was not found.
        if (p.order) {
            s.orderNo = p.order->docPref + p.order->docNo;
            s.orderDate = p.order->docDate;
            s.jobName = p.order->idMark1;
            s.color = p.order->idMark2;
        }
        break;
    case PickedSource::From::Order:
        // The offer itself carries the order's number and date, so these are set even without
        // p.order. Job name and colour are not filled on this path.
        s.orderNo = p.offer.docPref + p.offer.docNo;
        s.orderDate = p.offer.docDate;
        break;
    case PickedSource::From::Bill:
        // Returns at once, because the customer step after the switch reads p.order and serves
        // only schedules and orders.
        return fromBill(p);
    case PickedSource::From::Nothing:
        return s;
    }
    if (p.order && p.order->custId > 0) s.customerId = p.order->custId;
    return s;
}

// An offer that can't be found counts as not a challan.
bool OfferIsChallan(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id) {
    const std::optional<LinkOffer> o = ReadOffer(cnYear, lnkNew1Id);
    return o && KindOf(cnDatSet, o->docId) == SourceKind::Challan;
}

// Stops at the first refusal, so the order of the tests decides which message the user sees and
// which field gets the focus. A line of -1 means the refusal is not about a line; otherwise it is
// the index from 0. A bill that passes returns a default-built BillCheckFailure.
BillCheckFailure CheckBill(const BillCheckInput& in) {
    auto fail = [](const QString& message, const QString& title, const char* focus, int line = -1) {
        return BillCheckFailure{false, message, title, QString::fromLatin1(focus), line};
    };
    if (in.actId <= 0)
        return fail(QStringLiteral("Please select the Account."), kValidationLower, "TxtParty");
    if (in.consigneeId <= 0)
        return fail(QStringLiteral("Please select the Consignee."), kValidationLower, "TxtCnge");
    if (in.customerId <= 0)
        return fail(QStringLiteral("Please select the Customer."), kValidationLower, "TxtCustCode");
    if (in.docNo.trimmed().isEmpty())
        return fail(QStringLiteral("Please enter the document number."), kValidationLower, "TxtDocNo");
    if (in.strict) {
        // The job name and colour count as given when they hold blanks only.
        const struct {
            bool missing;
            const char* message;
            const char* focus;
        } strict[] = {
            {in.dcNo.trimmed().isEmpty(), "Enter DC No.", "TxtDcNo"},
            {in.orderNo.trimmed().isEmpty(), "Enter Order No.", "TxtOrderNo"},
            {in.jobName.isEmpty(), "Enter jobWork Name.", "TxtJW"},
            {in.color.isEmpty(), "Enter Color Name.", "TxtColor"},
            {in.lrNo.trimmed().isEmpty(), "Enter LR No.", "txtLRNo"},
            {in.chapterHead.trimmed().isEmpty(), "Enter Chapter Head No.", "TxtChptNo"},
            {in.vehicleNo.trimmed().isEmpty(), "Enter Vehicle No.", "txtVehNo"},
            {in.dutyRate.isZero(), "Enter Excise Duty Rate.", "txtDutyRate"},
            {in.exGoodId <= 0, "Select Excisable Goods.", "CboExGood"},
            {in.remark.trimmed().isEmpty(), "Enter document remark.", "txtRmk"},
        };
        // All the conditions are worked out when the table is built; the first missing one in
        // table order is reported.
        for (const auto& s : strict)
            if (s.missing) return fail(QString::fromLatin1(s.message), kValidation, s.focus);
    }
    if (in.lines.isEmpty())
        return fail(QStringLiteral("Please select at least one product."), kValidationLower, "Fg");
    for (int i = 0; i < in.lines.size(); ++i) {
        const SalesLine& l = in.lines[i];
        if (in.strict && l.nos.isZero())
            return fail(QStringLiteral("Enter Packing Nos."), kValidation, "Fg", i);
        if (in.strict && l.packId <= 0)
            return fail(QStringLiteral("Enter Packing Method."), kValidation, "Fg", i);
        if (in.strict && l.duty.isZero())
            return fail(QStringLiteral("Enter Excise Rate."), kValidation, "Fg", i);
        // Tested whether strict or not, and negative amounts are refused along with zero.
        if (!(l.amount > Currency()))
            return fail(QStringLiteral("Total Amount can not be zero."), kValidation, "Fg", i);
    }
    if (!(in.gross > Currency()))
        return fail(QStringLiteral("The gross value of voucher is zero."), kValidationLower, "Fg");
    if (!(in.net > Currency())) return fail(QStringLiteral("The net value is zero."), kValidationLower, "Fg");
    const QString fmt = QStringLiteral("yyyyMMdd");
    // Year, month and day as text sort in date order: "20240401" is before "20240402", and equal
    // days pass. A null date gives an empty text, which sorts first, so an unset due date is
    // refused against a set document date.
    if (in.dueDate.toString(fmt) < in.docDate.toString(fmt))
        return fail(QStringLiteral("The due date should be greather than or equal to document date"),
                    kValidationLower, "DTPDueDate");
    const QString sameDates =
        QStringLiteral("Document Date, Invoice Preparation Date, Date of Removal should be same.");
    if (in.issDate != in.docDate) return fail(sameDates, kValidation, "DTPIssDate");
    if (in.remvDate != in.docDate) return fail(sameDates, kValidation, "DTPRemDate");
    // The dates are known to be equal by now, so the times alone decide. Equal times pass.
    if (in.issTime > in.remvTime)
        return fail(QStringLiteral("Time of invoice can not be greater than time of Removal."), kValidation,
                    "DTPRemTime");
    return {};
}

SalesBillEntry::SalesBillEntry(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                               ContextFn context)
    : InvoiceEntry(cnYear, cnMaster, cnFormDef, std::move(context), kSalesBill) {}

// An empty prefix browses every bill of the company and year.
QList<docservices::DocRef> SalesBillEntry::browseList(const QString& prefix) {
    QList<docservices::DocRef> list;
    for (const bills::SeriesRow& r :
         Numbers(m_cnYear, m_context(), kSalesBill)
             .series(prefix, bills::SeriesOrder::Number, bills::BlankPrefix::Every))
        list.append({r.spId, r.no});
    return list;
}

docservices::DocOutcome SalesBillEntry::save(bool isNew, qint32 id) {
    SaveRequest req;
    req.doc = doc;
    // The id counts only for an edit; for a new bill it is ignored and the header goes out with 0.
    req.doc.header.spId = isNew ? 0 : id;
    req.isNew = isNew;
    req.agQDefId = agQDefId;
    req.postTds = false;
    req.layout = InvoiceLayout::SalesBill;
    // The shown stamps and the picked offers travel with the request, so that SaveInvoice has what
    // the user was looking at when the bill was filled in.
    req.shown = shown();
    req.challanShown = challanShown;
    req.picked = picked();
    // The full result is kept in m_lastSave, since the outcome returned below has its notice
    // emptied.
    m_lastSave = SaveInvoice(m_cnYear, m_cnMaster, m_cnFormDef, m_context(), req);
    // A number taken meanwhile is replaced by the next without a word.
    docservices::DocOutcome o = outcome(m_lastSave);
    // Drops whatever notice outcome() put in; the rest of the outcome goes back unchanged.
    o.notice.clear();
    return o;
}

} // namespace sales
