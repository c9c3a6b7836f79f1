/*
 * Moves the invoice with document-level charges between its model and the database. Saving turns
 * the model into a request for the shared SaveInvoice. Loading reads the SP header first, then the
 * master names and the SPDet lines, and last the footer sums, which need both the stored charges
 * and the finished line list. The header, line and own-table rows are added to one mark as they
 * are read, so the mark describes the same rows the model was built from. The entry class at the
 * end joins the window's model to the save.
 */
#include "invoices/ChargesStore.h"

#include "core/LineFigures.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Values.h"

namespace invoices {

namespace {

Currency cur(const QVariant& v) {
    return db::readMoney(v, QStringLiteral("invoice"));
}
Currency R2(const Currency& v) {
    return v.round(2);
}
QDate date(const QVariant& v) {
    return db::readDate(v, QStringLiteral("invoice"));
}

// The leading whole number of a text ("30 days" 30); 0 when none.
int leadingNumber(const QString& text) {
    // Only ASCII digits at the very start count: "30 days" gives 30, while "days 30", "-5" and an
    // empty text give 0. The test against 128 is needed because isDigit also accepts digits of
    // other scripts, which toInt cannot convert. A number too large for int also gives 0.
    const QString t = text.trimmed();
    int i = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    return t.left(i).toInt();
}

QString masterText(db::Connection& cnMaster, const QString& sql, qint32 id) {
    return cnMaster.scalar(sql, {id}).toString();
}

// Codes 1 to 4 are the BillTax values themselves. Any other code, such as 0, keeps the fallback,
// so the cast never makes a value outside the enum.
BillTax taxOf(int code, BillTax fallback) {
    return code >= 1 && code <= 4 ? BillTax(code) : fallback;
}

} // namespace

SaveResult SaveChargesInvoice(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                              const InvoiceContext& ctx, const ChargesInvoice& inv, bool isNew,
                              qint32 agQDefId, const std::optional<docservices::DocNumber>& shown,
                              const QHash<qint32, docservices::DocNumber>& picked) {
    SaveRequest req;
    req.doc = inv.toDoc();
    req.isNew = isNew;
    req.shown = shown;
    req.picked = picked;
    req.agQDefId = agQDefId;
    // No TDS is posted in this layout; the excise entry sets the same flag to true.
    req.postTds = false;
    req.layout = InvoiceLayout::Charges;
    return SaveInvoice(cnYear, cnMaster, cnFormDef, ctx, req);
}

std::optional<ChargesStored> LoadChargesInvoice(db::Connection& cnYear, db::Connection& cnMaster,
                                                const InvoiceContext& ctx, qint32 spId) {
    db::Recordset sp =
        cnYear.query(QStringLiteral("SELECT * FROM SP WHERE SPId = ? AND NewId = ? AND OldId = ? "
                                    "AND DocId = ?"),
                     {spId, ctx.newId, ctx.oldId, kPurchaseInvoice});
    // An id that exists under another company, year or document type also ends here, because the
    // query tests all of them together.
    if (sp.eof()) return std::nullopt;
    // The mark of the rows, worked out as they are read.
    const docservices::DocTable& bill = docservices::kBillTable;
    docservices::MarkSum mark;
    mark.addHeader(bill, sp);

    ChargesStored out;
    ChargesInvoice& inv = out.inv;
    InvoiceHeader& h = inv.header;
    h.spId = spId;
    h.docPref = sp["DocPref"].toString();
    h.docNo = db::readId(sp, QStringLiteral("DocNo"));
    h.docDate = date(sp["DocDate"]);
    h.dueDays = sp["DueDays"].toString();
    // The due date is derived from the document date: 1 April with "30 days" gives 1 May. A text
    // without a leading number makes it the document date itself.
    inv.dueDate = h.docDate.addDays(leadingNumber(h.dueDays));
    h.actId = sp["Act1Id"].toInt();
    h.purActId = sp["Act2Id"].toInt();
    h.exGoodId = sp["NatRmvId"].toInt();
    h.jobName = sp["IdMark1"].toString();
    h.color = sp["IdMark2"].toString();
    h.chapterHead = sp["TermsDelevary"].toString();
    h.transport = sp["TPTName"].toString();
    h.destination = sp["Destination"].toString();
    h.grnTag = sp["DCGRN"].toInt();
    h.grnNo = sp["DCNo"].toString();
    h.grnDate = date(sp["DCDate"]);
    h.billNo = sp["BillNo"].toString();
    h.billDate = date(sp["BillDate"]);
    h.orderNo = sp["PONo"].toString();
    h.orderDate = date(sp["PODate"]);
    h.lrNo = sp["LRNo"].toString();
    h.lrDate = date(sp["LRDate"]);
    h.vehicleNo = sp["VehNo"].toString();
    h.narration = sp["DocRmk"].toString();
    // Only the value 2 marks the invoice as leaving stock alone; blank or anything else means that
    // stock is updated.
    h.noStock = sp["UpStk"].toString().trimmed() == QLatin1String("2");
    h.sttsId = sp["SttsId"].toString().trimmed();
    h.staxType = sp["STaxType"].toInt();

    ChargesFooter& f = inv.footer;
    // The footer takes a valid tax even when the stored code is not one, while header.staxType
    // keeps the code as read.
    f.tax = taxOf(h.staxType, f.tax);
    auto& b = f.box;
    const struct {
        FooterBox box;
        const char* column;
    } boxes[] = {
        {BDiscRate, "DiscRate"},     {BDiscVal, "DiscVal"},     {BSTaxRate, "STaxRate"},
        {BSTaxVal, "STaxVal"},       {BSurRate, "SurRate"},     {BSurVal, "SurVal"},
        {BPackRate, "PackChrgRate"}, {BPackVal, "PackChrgVal"}, {BTOTRate, "TOTRate"},
        {BTOTVal, "TOTVal"},         {BETRate, "ETRate"},       {BETVal, "ETVal"},
        {BLORate, "LessOthRate"},    {BLOVal, "LessOthVal"},    {BOctrRate, "OctrRate"},
        {BOctrVal, "OctrVal"},       {BAORate, "AddOthRate"},   {BAOVal, "AddOthVal"},
        {BAdd2Rate, "AORate2"},      {BAdd2Val, "AOVal2"},
    };
    // Rates and values are both taken as stored, to two places; neither is worked out from the
    // other, so a pair that does not agree exactly is shown as it was saved.
    for (const auto& x : boxes)
        b[x.box] = R2(cur(sp[x.column]));
    f.dutyRate = R2(cur(sp["ExcRate"]));
    f.excVal = R2(cur(sp["ExcVal"]));
    f.round = R2(cur(sp["RoundUp"]));
    f.transIns = R2(cur(sp["TransIns"]));
    // Lets go of the header row before the other queries; nothing after this point may read sp.
    sp = db::Recordset();

    out.partyCode =
        masterText(cnMaster, QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActId = ?"), h.actId);
    out.partyName =
        masterText(cnMaster, QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), h.actId);
    out.exGoodName =
        masterText(cnMaster, QStringLiteral("SELECT ExGoodName FROM ExGood WHERE ExGoodId = ?"), h.exGoodId);

    // Each master name read once for the bill, however many lines name it.
    QHash<QString, QHash<qint32, QString>> names;
    auto name = [&cnMaster, &names](const QString& sql, qint32 id) {
        // The cache is keyed by the query text first, so PrdCode and PrdName of the same PrdId
        // stay apart. An empty name is kept too, and its id is not queried again.
        QHash<qint32, QString>& of = names[sql];
        auto it = of.constFind(id);
        if (it == of.cend()) it = of.insert(id, masterText(cnMaster, sql, id));
        return *it;
    };
    // SPDetId settles the order of lines sharing a SrNo, so the places counted into storedSrNo
    // come out the same on each load.
    db::Recordset d =
        cnYear.query(QStringLiteral("SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo, SPDetId"), {spId});
    // Each column looked up once, not on every line.
    const auto at = [&d](const char* column) { return d.fieldAt(QString::fromLatin1(column)); };
    const int srNo = at("SrNo"), prdId = at("PrdId"), packId = at("PackId"), artNo = at("ArtNo"),
              unitId = at("UnitId"), qty = at("Qty"), rate = at("Rate"), disc1Rate = at("Disc1Rate"),
              disc1Val = at("Disc1Val"), edRate = at("EDRate"), edVal = at("EDVal"),
              stax1Rate = at("STax1Rate"), stax1Val = at("STax1Val"), prdExt3 = at("PrdExt3"),
              dRemark = at("DRemark"), prdExt4 = at("PrdExt4");
    for (; !d.eof(); d.next()) {
        mark.addRow(bill.lines, d);
        ChargesLine l;
        l.srNo = d[srNo].toInt();
        l.prdId = d[prdId].toInt();
        // -1 is no product of the master, so the fixed text stands in for the name and the code
        // stays empty.
        if (l.prdId == -1) {
            l.prdName = QStringLiteral("As per DC detail");
        } else {
            l.prdCode = name(QStringLiteral("SELECT PrdCode FROM PrdMst WHERE PrdId = ?"), l.prdId);
            l.prdName = name(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), l.prdId);
        }
        l.packId = d[packId].toInt();
        l.nos = cur(d[artNo]);
        l.packName = name(QStringLiteral("SELECT PackType FROM PackMst WHERE TypeId = ?"), l.packId);
        l.unitId = d[unitId].toInt();
        l.unitName = name(QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), l.unitId);
        l.qty = cur(d[qty]);
        l.rate = R2(cur(d[rate]));
        l.rateTaken = l.rate;
        l.discRate = R2(cur(d[disc1Rate]));
        l.discVal = R2(cur(d[disc1Val]));
        l.edRate = R2(cur(d[edRate]));
        l.edVal = R2(cur(d[edVal]));
        l.staxRate = R2(cur(d[stax1Rate]));
        l.staxVal = R2(cur(d[stax1Val]));
        // Amount, subtotal and total are worked out here, from the rate already rounded and from
        // the stored discount and tax values rather than their rates.
        const LineFigures::ChargesAmounts a = LineFigures::Charges(l.qty, l.rate, l.discVal, l.staxVal);
        l.amount = a.amount;
        l.subTotal = a.subTotal;
        l.total = a.total;
        const QString ext3 = d[prdExt3].toString();
        const QChar code = ext3.isEmpty() ? QChar() : ext3.at(0);
        // These digits are not the BillTax numbers: here 2 is LST and 3 is CST, the other way
        // round from that enum, so they must not be cast to it. "2ab" gives LST and leaves "ab" in
        // ext3Rest.
        l.taxType = code == u'2' ? QStringLiteral("LST") : code == u'3' ? QStringLiteral("CST") : QString();
        l.ext3Rest = ext3.mid(1);
        l.remark = d[dRemark].toString();
        l.srcSrNo = d[prdExt4].toString();
        // Counts the place in the read order, not the SrNo: lines numbered 1, 3 and 4 get 1, 2 and
        // 3. It must be taken before the line is appended.
        l.storedSrNo = int(inv.lines.size()) + 1;
        inv.lines << l;
    }
    ChargesStoredFooter(inv.lines, f);
    inv.chain.reset();
    out.ids = ReadPostingIds(cnYear, ctx, spId);
    // The bill's remaining tables join the mark before result() is taken; a table left out would
    // let its changes go unnoticed in the mark.
    for (const docservices::LineTable& own : bill.own)
        docservices::AddRows(mark, cnYear, bill, own, spId);
    out.mark = mark.result();
    return out;
}

docservices::DocOutcome ChargesInvoiceEntry::save(bool isNew, qint32 id) {
    // Works on a copy so that the window's model keeps its own spId whatever the save answers. A
    // new invoice goes out with 0, even if the model was loaded from a stored one.
    ChargesInvoice toSave = inv;
    toSave.header.spId = isNew ? 0 : id;
    const InvoiceContext ctx = m_context();
    m_lastSave = SaveChargesInvoice(m_cnYear, m_cnMaster, m_cnFormDef, ctx, toSave, isNew, agQDefId, shown(),
                                    picked());
    return outcome(m_lastSave);
}

} // namespace invoices
