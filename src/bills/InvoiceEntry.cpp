/*
 * Connects the document window's generic operations, such as numbering, browsing, usage checks and
 * deletion, to the bills stored in SP. Each operation asks m_context for the current context and
 * passes m_docId along, so one class serves several document kinds. Results of the store routines
 * are turned into docservices types on the way back, with refusals and messages carried as text
 * for the window to show.
 */
#include "bills/InvoiceEntry.h"

#include "bills/SpNumbers.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Values.h"

namespace bills {

std::optional<db::Recordset> ReadStoredHeader(db::Connection& cnYear, const InvoiceContext& ctx, int docId,
                                              qint32 spId, InvoiceHeader& hd) {
    // The id alone is not enough: a bill of another NewId, OldId or document kind is treated as
    // not found.
    db::Recordset h = cnYear.query(
        QStringLiteral("SELECT * FROM SP WHERE SPId = ? AND NewId = ? AND OldId = ? AND DocId = ?"),
        {spId, ctx.newId, ctx.oldId, docId});
    // hd is still untouched at this point, so a caller keeps its header as it was when the bill is
    // missing.
    if (h.eof()) return std::nullopt;
    auto text = [&h](const char* f) { return h.value(QString::fromLatin1(f)).toString(); };
    auto date = [&h](const char* f) { return db::readDate(h, QString::fromLatin1(f)); };
    auto id = [&h](const char* f) { return qint32(db::readId(h, QString::fromLatin1(f))); };
    hd.spId = spId;
    hd.docPref = text("DocPref");
    hd.docNo = db::readId(h, QStringLiteral("DocNo"));
    hd.docDate = date("DocDate");
    hd.dueDays = text("DueDays");
    hd.actId = id("Act1Id");
    hd.exGoodId = id("NatRmvId");
    hd.jobName = text("IdMark1");
    hd.color = text("IdMark2");
    hd.chapterHead = text("TermsDelevary");
    hd.grnTag = id("DCGRN");
    hd.dcNo = text("DCNo");
    hd.dcDate = date("DCDate");
    hd.orderNo = text("PONo");
    hd.orderDate = date("PODate");
    hd.vehicleNo = text("VehNo");
    hd.narration = text("DocRmk");
    // Only the stored value "2" means the bill leaves stock alone; an empty or other value counts
    // as updating it.
    hd.noStock = text("UpStk").trimmed() == QLatin1String("2");
    hd.sttsId = text("SttsId").trimmed();
    // The open row goes back to the caller, which can read further columns of SP without a second
    // query.
    return h;
}

namespace {

docservices::DocOutcome plainOutcome(const StoreResult& r) {
    docservices::DocOutcome o = docservices::StoreOutcome(r);
    // Only a success takes over message, title and tone here; a failure keeps what StoreOutcome
    // made of it.
    if (r.ok) {
        o.message = r.message;
        o.title = r.title;
        o.tone = r.tone;
    }
    return o;
}

} // namespace

InvoiceEntry::InvoiceEntry(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                           ContextFn context, int docId)
    : m_cnYear(cnYear), m_cnMaster(cnMaster), m_cnFormDef(cnFormDef), m_context(std::move(context)),
      m_docId(docId) {}

qint64 InvoiceEntry::proposeNumber(const QString& prefix) {
    return ProposeDocNo(m_cnYear, m_context(), prefix, m_docId);
}

std::optional<docservices::DocNumber> InvoiceEntry::storedNumber(qint32 id) {
    const InvoiceContext ctx = m_context();
    return docservices::ReadSpNumber(m_cnYear, id, ctx.newId, ctx.oldId, m_docId);
}

QByteArray InvoiceEntry::storedMark(qint32 id) {
    return docservices::DocMark(m_cnYear, docservices::kBillTable, id);
}

QList<docservices::DocRef> InvoiceEntry::browseList(const QString& prefix) {
    QList<docservices::DocRef> list;
    // Rows come in number order, which sets the sequence in which the window steps through the
    // series.
    for (const bills::SeriesRow& r :
         Numbers(m_cnYear, m_context(), m_docId)
             .series(prefix, bills::SeriesOrder::Number, bills::BlankPrefix::OwnSeries))
        list.append({r.spId, r.no});
    return list;
}

qint32 InvoiceEntry::find(const QString& prefix, qint64 docNo) {
    return Numbers(m_cnYear, m_context(), m_docId).find(prefix, docNo);
}

QString InvoiceEntry::latestPrefix() {
    return Numbers(m_cnYear, m_context(), m_docId).latestPrefix();
}

docservices::DocUse InvoiceEntry::use(qint32 id) {
    const InvoiceContext ctx = m_context();
    const InvoiceUse u = ReadUse(m_cnYear, m_cnMaster, ctx, id, m_docId);
    docservices::DocUse d;
    d.used = u.used;
    // The status is read fresh from the table because CheckEdit needs it together with the usage,
    // while CheckDelete decides from the usage alone. A refusal text is filled only when its check
    // fails, so an unused bill can still be closed to editing by its status.
    const QString stts =
        m_cnYear
            .scalar(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ? AND NewId = ? AND OldId = ? "
                                   "AND DocId = ?"),
                    {id, ctx.newId, ctx.oldId, m_docId})
            .toString()
            .trimmed();
    const StoreResult edit = CheckEdit(stts, u);
    if (!edit.ok) d.editRefusal = edit.message;
    const StoreResult del = CheckDelete(u);
    if (!del.ok) d.deleteRefusal = del.message;
    return d;
}

docservices::DocOutcome InvoiceEntry::remove(qint32 id) {
    // shown() goes along so the delete can take into account the state in which the bill was
    // displayed.
    return plainOutcome(DeleteInvoice(m_cnYear, m_cnMaster, m_context(), id, m_docId, shown()));
}

docservices::DocOutcome InvoiceEntry::outcome(const SaveResult& r) const {
    docservices::DocOutcome o = plainOutcome(r);
    o.id = r.spId;
    // Prefix and number are joined without a separator: "AB" and 12 give "AB12".
    o.number = r.docPref + QString::number(r.docNo);
    // The notice needs both flags, so a failed save never claims that the bill was stored under
    // another number.
    if (r.ok && r.renumbered) {
        o.notice =
            QStringLiteral("The number was taken meanwhile; the invoice was saved as %1.").arg(o.number);
        o.noticeTone = docservices::Tone::Information;
    }
    return o;
}

} // namespace bills
