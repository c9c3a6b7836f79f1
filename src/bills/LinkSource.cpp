/*
 * Traces a link offer back to the document it came from and decides which header values a new bill
 * copies from that document. The readers turn one database row into a struct and return an empty
 * optional when the row does not exist, so a caller has to test before using it. ReadPickedSource
 * runs offer, kind and then bill or order in one pass, while SourceOf resolves only the key and
 * can go back several steps. InvoiceHeaderFrom touches no database: it applies a small rule table
 * to values already read.
 */
#include "bills/LinkSource.h"

#include "docservices/mdlLinkQry.h"
#include "platform/db/Values.h"

namespace bills {

std::optional<LinkOffer> ReadOffer(db::Connection& cnYear, qint32 id) {
    // DocType is trimmed on reading because it is compared exactly with "1", "2" and "3" further
    // down; a padded value would match no branch.
    db::Recordset o = cnYear.query(
        QStringLiteral(
            "SELECT DocType, TrnId, DocId, DocPref, DocNo, DocDate FROM LnkNew1 WHERE LnkNew1Id = ?"),
        {id});
    if (o.eof()) return std::nullopt;
    return LinkOffer{o.value(0).toString().trimmed(), qint32(db::readId(o, 1)), int(db::readId(o, 2)),
                     o.value(3).toString(),           o.value(4).toString(),    db::readDate(o, 5)};
}

// Blanks around the word and letter case are ignored. An empty or unknown word gives Other, for
// which no bill is read and no header rule exists.
SourceKind KindOfWord(const QString& word) {
    const QString w = word.trimmed().toUpper();
    if (w == QLatin1String("SALE")) return SourceKind::Sale;
    if (w == QLatin1String("DLCH")) return SourceKind::Challan;
    if (w == QLatin1String("MRNS") || w == QLatin1String("PURC") || w == QLatin1String("SLRT") ||
        w == QLatin1String("PRRT"))
        return SourceKind::Receipt;
    return SourceKind::Other;
}

QString KindWord(db::Connection& cnDatSet, int docId) {
    return cnDatSet.scalar(QStringLiteral("SELECT DocType FROM DocIdDef WHERE DocId = ? LIMIT 1"), {docId})
        .toString()
        .trimmed()
        .toUpper();
}

SourceKind KindOf(db::Connection& cnDatSet, int docId) {
    return KindOfWord(KindWord(cnDatSet, docId));
}

qint32 ScheduleOrder(db::Connection& cnYear, qint32 spOrdSchId) {
    return cnYear.scalar(QStringLiteral("SELECT SPOrdId FROM SPOrdSch WHERE SPOrdSchId = ?"), {spOrdSchId})
        .toInt();
}

// Schedules are resolved to their order, so the result never has kind "3". For example, an offer
// of type "3" with key 40, whose schedule row names order 7, comes back as type "2" with key 7.
SourceDocument SourceOf(db::Connection& cnYear, int steps, const LinkOffer& offer) {
    SourceDocument s{offer.docType, offer.trnId};
    if (steps > 1) {
        const qint32 back = mdlLinkQry::GetLinkNewId(cnYear, steps, s.trnId, s.kind);
        // When the walk back finds no offer, the source stays the document of the offer passed in.
        if (const std::optional<LinkOffer> b = ReadOffer(cnYear, back)) {
            s.kind = b->docType;
            s.trnId = b->trnId;
        }
    }
    // This comes after the walk back so that a schedule reached through earlier steps is also
    // turned into its order.
    if (s.kind == QLatin1String("3")) {
        s.trnId = ScheduleOrder(cnYear, s.trnId);
        s.kind = QStringLiteral("2");
    }
    return s;
}

std::optional<SourceBill> ReadSourceBill(db::Connection& cnYear, qint32 spId) {
    // Fields are read by position below, so a change to the column list must be matched in the
    // indexes.
    db::Recordset b = cnYear.query(
        QStringLiteral("SELECT DCNo, DCDate, PONo, PODate, LRNo, LRDate, VehNo, IdMark1, IdMark2, BillNo, "
                       "BillDate, TPTName, CustId, DocDate FROM SP WHERE SPId = ?"),
        {spId});
    if (b.eof()) return std::nullopt;
    SourceBill s;
    s.dcNo = b.value(0).toString();
    s.dcDate = db::readDate(b, 1);
    s.poNo = b.value(2).toString();
    s.poDate = db::readDate(b, 3);
    s.lrNo = b.value(4).toString();
    s.lrDate = db::readDate(b, 5);
    s.vehNo = b.value(6).toString();
    s.idMark1 = b.value(7).toString();
    s.idMark2 = b.value(8).toString();
    s.billNo = b.value(9).toString();
    s.billDate = db::readDate(b, 10);
    s.transport = b.value(11).toString();
    s.custId = qint32(db::readId(b, 12));
    s.docDate = db::readDate(b, 13);
    return s;
}

std::optional<SourceOrder> ReadSourceOrder(db::Connection& cnYear, qint32 spOrdId) {
    db::Recordset h = cnYear.query(
        QStringLiteral(
            "SELECT DocPref, DocNo, DocDate, CNTId, IdMark1, IdMark2 FROM SPOrd WHERE SPOrdId = ?"),
        {spOrdId});
    if (h.eof()) return std::nullopt;
    SourceOrder o;
    o.docPref = h.value(0).toString();
    o.docNo = h.value(1).toString();
    o.docDate = db::readDate(h, 2);
    o.custId = qint32(db::readId(h, 3));
    o.idMark1 = h.value(4).toString();
    o.idMark2 = h.value(5).toString();
    return o;
}

// `from` is set from the offer's type before the row is looked up, so it does not prove that
// `order` or `bill` was filled; test those themselves.
PickedSource ReadPickedSource(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id) {
    PickedSource s;
    const std::optional<LinkOffer> o = ReadOffer(cnYear, lnkNew1Id);
    if (!o) return s;
    s.offer = *o;
    if (o->docType == QLatin1String("3")) {
        s.from = PickedSource::From::Schedule;
        s.order = ReadSourceOrder(cnYear, ScheduleOrder(cnYear, o->trnId));
    } else if (o->docType == QLatin1String("2")) {
        s.from = PickedSource::From::Order;
        s.order = ReadSourceOrder(cnYear, o->trnId);
    } else if (o->docType == QLatin1String("1")) {
        s.from = PickedSource::From::Bill;
        s.kind = KindOf(cnDatSet, o->docId);
        if (s.kind != SourceKind::Other) s.bill = ReadSourceBill(cnYear, o->trnId);
    }
    return s;
}

namespace {

// The two layouts differ only for a receipt, purchase or return source.
struct KindRules {
    SourceKind kind;
    GrnLrRule excise, charges;
};
// Each rule names the GRN source, then the LR source; the final true lets the GRN be filled
// without a bill. For a receipt with DC number D5 and LR number L9, the excise layout gives the
// offer's number as GRN and D5 as LR, while the charges layout gives D5 and L9.
constexpr KindRules kGrnLr[] = {
    {SourceKind::Sale, {Take::BillDc, Take::BillLr}, {Take::BillDc, Take::BillLr}},
    {SourceKind::Challan, {Take::OfferNumber, Take::BillLr, true}, {Take::OfferNumber, Take::BillLr, true}},
    {SourceKind::Receipt, {Take::OfferNumberTrimmed, Take::BillDc}, {Take::BillDc, Take::BillLr}},
};

// A bill source without a bill leaves `no` and `date` as they were.
void take(Take from, const OfferNumber& offer, const SourceBill* bill, QString& no, QDate& date) {
    switch (from) {
    case Take::OfferNumber:
        no = offer.docPref + offer.docNo;
        date = offer.docDate;
        break;
    // Prefix "AB " and number "12" give "AB12" here, but "AB 12" in the untrimmed case.
    case Take::OfferNumberTrimmed:
        no = offer.docPref.trimmed() + offer.docNo.trimmed();
        date = offer.docDate;
        break;
    case Take::BillDc:
        if (!bill) return;
        no = bill->dcNo;
        date = bill->dcDate;
        break;
    case Take::BillLr:
        if (!bill) return;
        no = bill->lrNo;
        date = bill->lrDate;
        break;
    }
}

} // namespace

std::optional<GrnLrRule> InvoiceGrnLr(InvoiceLayout layout, SourceKind kind) {
    if (layout != InvoiceLayout::Excise && layout != InvoiceLayout::Charges) return std::nullopt;
    for (const KindRules& r : kGrnLr)
        if (r.kind == kind) return layout == InvoiceLayout::Excise ? r.excise : r.charges;
    return std::nullopt;
}

HeaderCopy InvoiceHeaderFrom(InvoiceLayout layout, SourceKind kind, const OfferNumber& offer,
                             const SourceBill* bill) {
    HeaderCopy c;
    const std::optional<GrnLrRule> rule = InvoiceGrnLr(layout, kind);
    if (!rule) return c;
    // A challan's GRN comes from the offer alone, so it is filled even when the bill row could not
    // be read.
    if (rule->grnWithoutBill) {
        c.grn = true;
        take(rule->grn, offer, bill, c.grnNo, c.grnDate);
    }
    if (!bill) return c;
    c.fromBill = true;
    c.grn = true;
    take(rule->grn, offer, bill, c.grnNo, c.grnDate);
    take(rule->lr, offer, bill, c.lrNo, c.lrDate);
    c.orderNo = bill->poNo;
    c.orderDate = bill->poDate;
    c.vehicleNo = bill->vehNo;
    c.jobName = bill->idMark1;
    c.color = bill->idMark2;
    return c;
}

} // namespace bills
