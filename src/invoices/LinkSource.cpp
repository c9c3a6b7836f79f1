/*
 * Resolves a link offer to the bill or order behind it and reads the header rows of those
 * documents. SourceOf takes an offer already read, steps back when the invoice kind has more than
 * one link step, and swaps a schedule for its order. The readers return nothing when their row is
 * gone.
 */
#include "invoices/LinkSource.h"

#include "docservices/mdlLinkQry.h"
#include "platform/db/Values.h"

namespace invoices {

std::optional<LinkOffer> ReadOffer(db::Connection& cnYear, qint32 id) {
    db::Recordset o = cnYear.query(
        QStringLiteral(
            "SELECT DocType, TrnId, DocId, DocPref, DocNo, DocDate FROM LnkNew1 WHERE LnkNew1Id = ?"),
        {id});
    if (o.eof()) return std::nullopt;
    return LinkOffer{o.value(0).toString().trimmed(), qint32(db::readId(o, 1)), int(db::readId(o, 2)),
                     o.value(3).toString(),           o.value(4).toString(),    db::readDate(o, 5)};
}

SourceDocument SourceOf(db::Connection& cnYear, int steps, const LinkOffer& offer) {
    SourceDocument s{offer.docType, offer.trnId};
    if (steps > 1) {
        const qint32 back = mdlLinkQry::GetLinkNewId(cnYear, steps, s.trnId, s.kind);
        // If the earlier offer cannot be found, the source stays the document named by the offer
        // passed in.
        if (const std::optional<LinkOffer> b = ReadOffer(cnYear, back)) {
            s.kind = b->docType;
            s.trnId = b->trnId;
        }
    }
    // Done last, because the step back may itself end on a schedule.
    if (s.kind == QLatin1String("3")) {
        s.trnId = ScheduleOrder(cnYear, s.trnId);
        s.kind = QStringLiteral("2");
    }
    return s;
}

std::optional<excise::SourceBill> ReadSourceBill(db::Connection& cnYear, qint32 spId) {
    db::Recordset b = cnYear.query(
        QStringLiteral("SELECT DCNo, DCDate, PONo, PODate, LRNo, LRDate, VehNo, IdMark1, IdMark2 FROM SP "
                       "WHERE SPId = ?"),
        {spId});
    if (b.eof()) return std::nullopt;
    // Filled by position, the texts first and then the dates, so the column numbers do not run in
    // SELECT order.
    return excise::SourceBill{b.value(0).toString(), b.value(2).toString(), b.value(4).toString(),
                              b.value(6).toString(), b.value(7).toString(), b.value(8).toString(),
                              db::readDate(b, 1),    db::readDate(b, 3),    db::readDate(b, 5)};
}

std::optional<OrderHeader> ReadOrderHeader(db::Connection& cnYear, qint32 spOrdId, const LinkOffer* offer) {
    db::Recordset h = cnYear.query(
        QStringLiteral("SELECT DocPref, DocNo, DocDate, IdMark1, IdMark2 FROM SPOrd WHERE SPOrdId = ?"),
        {spOrdId});
    if (h.eof()) return std::nullopt;
    OrderHeader o;
    o.orderNo = offer ? offer->docPref + offer->docNo : h.value(0).toString() + h.value(1).toString();
    o.orderDate = offer ? offer->docDate : db::readDate(h, 2);
    o.jobName = h.value(3).toString();
    o.color = h.value(4).toString();
    return o;
}

} // namespace invoices
