/*
 * Loads a stored excise invoice, reads the window's settings and saves what the window hands over.
 * The load goes from header to lines to TDS rows, adding each row to the mark as it passes, and
 * works out the line amounts that are not read from the row. The save copies the entry's document,
 * replaces its lines with the excise lines and passes the request to the shared SaveInvoice.
 */
#include "invoices/ExciseInvoiceEntry.h"

#include "core/LineFigures.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Values.h"

#include <iterator>

namespace invoices::excise {

namespace {

constexpr int kUrdTaxType = 11;

} // namespace

std::optional<StoredExciseInvoice> LoadInvoice(db::Connection& cnYear, const InvoiceContext& ctx,
                                               qint32 spId) {
    StoredExciseInvoice s;
    InvoiceHeader& hd = s.header;
    // Fills part of the header itself and returns the row; the assignments below add or replace
    // the fields this layout keeps in columns of its own.
    const std::optional<db::Recordset> row = ReadStoredHeader(cnYear, ctx, kPurchaseInvoice, spId, hd);
    if (!row) return std::nullopt;
    const db::Recordset& h = *row;
    // The mark of the rows, worked out as they are read.
    docservices::MarkSum mark;
    mark.addHeader(docservices::kBillTable, h);
    auto text = [&h](const char* f) { return h.value(QString::fromLatin1(f)).toString(); };
    auto date = [&h](const char* f) { return db::readDate(h, QString::fromLatin1(f)); };
    auto money = [&h](const char* f) { return db::readMoney(h, QString::fromLatin1(f)); };
    auto id = [&h](const char* f) { return qint32(db::readId(h, QString::fromLatin1(f))); };
    hd.purActId = id("Act2Id");
    // In this layout the GRN number and date are in the LR columns, whereas the charges layout
    // reads them from DCNo and DCDate.
    hd.grnNo = text("LRNo");
    hd.grnDate = date("LRDate");
    hd.billNo = text("BillNo");
    hd.billDate = date("BillDate");
    hd.destination = text("Destination");
    hd.transport = text("TPTName");
    hd.staxType = text("STaxType").toInt();
    // Only the first character of Ext1 is the bill type; blank or a non-digit gives 0.
    hd.billType = BillType(text("Ext1").left(1).toInt());
    // The other-addition charge is stored in the surcharge columns here, so these are not
    // surcharge figures.
    s.footer.addOthRate = money("SurRate");
    s.footer.addOthVal = money("SurVal");
    s.footer.lessOthRate = money("LessOthRate");
    s.footer.lessOthVal = money("LessOthVal");
    s.footer.transIns = money("TransIns");
    s.round = money("RoundUp");
    s.dutyRate = money("ExcRate");
    s.narration = hd.narration;

    // The list takes every line at once (the count reads the bill's index only).
    s.lines.reserve(
        cnYear.scalar(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {spId}).toLongLong());
    db::Recordset d =
        cnYear.query(QStringLiteral("SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo"), {spId});
    // Each column looked up once, not on every line.
    enum {
        // These names index the array at, which is filled in the order of kLineFields. A column
        // added or moved in one list must have the same place in the other, or every field after
        // it is read from the wrong column.
        SrNo,
        PrdId,
        Qty,
        UnitId,
        Rate,
        ArtNo,
        PackId,
        Disc1Rate,
        Disc1Val,
        PackChrgRate,
        PackChrgVal,
        ExRate,
        EDVal,
        ECessRate,
        EcessVal,
        HECessRate,
        HECessVal,
        STax1Rate,
        STax1Val,
        PrdExt3,
        PrdExt4,
        PrdExt5
    };
    static const char* const kLineFields[] = {
        "SrNo",     "PrdId",     "Qty",      "UnitId",       "Rate",        "ArtNo",
        "PackId",   "Disc1Rate", "Disc1Val", "PackChrgRate", "PackChrgVal", "ExRate",
        "EDVal",    "ECessRate", "EcessVal", "HECessRate",   "HECessVal",   "STax1Rate",
        "STax1Val", "PrdExt3",   "PrdExt4",  "PrdExt5"};
    int at[std::size(kLineFields)] = {};
    // With no lines the lookup is skipped; the zeros left in at do no harm, since the row loop
    // does not run either.
    for (size_t i = 0; i < std::size(kLineFields) && !d.eof(); ++i) {
        const QString name = QString::fromLatin1(kLineFields[i]);
        at[i] = d.fieldIndex(name);
        // Stops the load at a missing column, naming it, before a negative index could be used to
        // read a row.
        if (at[i] < 0)
            throw db::DbError(3265,
                              QStringLiteral("Item cannot be found in the collection (field %1).").arg(name),
                              d.sql());
    }
    for (; !d.eof(); d.next()) {
        mark.addRow(docservices::kBillTable.lines, d);
        auto dm = [&d, &at](int f) { return db::readMoney(d, at[f]); };
        auto did = [&d, &at](int f) { return qint32(db::readId(d, at[f])); };
        ExciseLine l;
        l.srNo = did(SrNo);
        l.prdId = did(PrdId);
        l.qty = dm(Qty);
        l.unitId = did(UnitId);
        l.rate = dm(Rate);
        // The stored rate also becomes the rate the line is compared with as linked.
        l.linkRate = l.rate;
        l.nos = dm(ArtNo);
        l.packId = did(PackId);
        l.discRate = dm(Disc1Rate);
        l.discVal = dm(Disc1Val);
        l.packRate = dm(PackChrgRate);
        l.packVal = dm(PackChrgVal);
        l.exRate = dm(ExRate);
        l.duty = dm(EDVal);
        l.ecessRate = dm(ECessRate);
        l.ecessVal = dm(EcessVal);
        l.hecessRate = dm(HECessRate);
        l.hecessVal = dm(HECessVal);
        l.taxRate = dm(STax1Rate);
        l.taxVal = dm(STax1Val);
        l.remark = d.value(at[PrdExt3]).toString();
        l.srcSrNo = d.value(at[PrdExt4]).toString();
        const QString ext5 = d.value(at[PrdExt5]).toString();
        // The code's first digit is stored: "1" is URD (11).
        l.taxTypeCode = ext5.left(1).toInt();
        if (l.taxTypeCode == 1) l.taxTypeCode = kUrdTaxType;
        // PrdExt5 is read by position: first the tax type, then the excise flag, then the rest
        // kept as it is. "10xy" gives type 11, flag "0" and rest "xy"; a missing second character
        // also gives "0".
        l.exciseSt = ext5.mid(1, 1) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        l.ext5Rest = ext5.mid(2);
        // The assessable value comes from quantity, rate, discount and packing, and the line
        // amount adds duty, both cesses and tax to it: 1000 with 100, 2, 1 and 50 gives 1153.00.
        l.assValue = LineFigures::Assessable(l.qty, l.rate, l.discVal, l.packVal);
        l.amount = orders::R2(l.assValue + l.duty + l.ecessVal + l.hecessVal + l.taxVal);
        // The place in the list, from 1, whatever SrNo the row carries.
        l.storedSrNo = int(s.lines.size()) + 1;
        s.lines.append(l);
    }

    // The figures of the first TDS row.
    qint64 firstTds = 0;
    for (db::Recordset t =
             docservices::ReadRows(cnYear, docservices::kBillTable, docservices::kBillTable.own[0], spId);
         !t.eof(); t.next()) {
        // Must stay ahead of the skip below, so that rows whose figures are not used still count
        // in the mark.
        mark.addRow(docservices::kBillTable.own[0], t);
        const qint64 tdsId = db::readId(t, t.fieldAt(QStringLiteral("SP1Id")));
        // Keeps the row with the lowest SP1Id in whatever order they arrive: with 7, 5 and 9, the
        // 7 is taken, 5 replaces it and 9 is skipped. 0 means that none has been taken yet;
        // without rows the deductions stay at their defaults.
        if (firstTds != 0 && tdsId >= firstTds) continue;
        firstTds = tdsId;
        auto tm = [&t](const char* f) { return db::readMoney(t, QString::fromLatin1(f)); };
        s.tds.tdsRate = tm("F1Rate");
        s.tds.tdsVal = tm("F1Val");
        s.tds.ecessRate = tm("F2Rate");
        s.tds.ecessVal = tm("F2Val");
        s.tds.hecessRate = tm("F3Rate");
        s.tds.hecessVal = tm("F3Val");
        s.tds.surRate = tm("F4Rate");
        s.tds.surVal = tm("F4Val");
    }
    // Only the second own table is added here, since the loop above has already added the rows of
    // the first.
    docservices::AddRows(mark, cnYear, docservices::kBillTable, docservices::kBillTable.own[1], spId);
    s.mark = mark.result();
    s.ids = ReadPostingIds(cnYear, ctx, spId);
    return s;
}

WindowSettings ReadWindowSettings(db::Connection& cnMaster, db::Connection& cnFormDef, int newId, int locId) {
    WindowSettings w;
    db::Recordset v = cnMaster.query(QStringLiteral("SELECT DocValid, DocNote FROM DocValid WHERE NewId = ? "
                                                    "AND trim(DocType) = '1' AND DocId = ?"),
                                     {newId, kPurchaseInvoice});
    // Without a matching row, strict and note keep the defaults of WindowSettings.
    if (!v.eof()) {
        w.strict = v.value(0).toString().startsWith(QLatin1Char('1'));
        w.note = v.value(1).toString().trimmed();
    }
    // Several rows can match; the one with the lowest ERPDocType decides.
    w.set1 = cnFormDef
                 .scalar(QStringLiteral("SELECT Set1 FROM DocSet WHERE NewId = ? AND DocId = ? AND LocId = ? "
                                        "ORDER BY ERPDocType LIMIT 1"),
                         {newId, kPurchaseInvoice, locId})
                 .toString();
    return w;
}

docservices::DocOutcome ExciseInvoiceEntry::save(bool isNew, qint32 id) {
    SaveRequest req;
    req.doc = doc;
    // The lines come from the entry's own list, so any already in doc are dropped from the copy
    // first; otherwise they would be saved as well.
    req.doc.lines.clear();
    for (const ExciseLine& l : lines)
        req.doc.lines.append(l);
    // 0 stands for an invoice not yet stored; an edit carries the id of the one it replaces.
    req.doc.header.spId = isNew ? 0 : id;
    req.isNew = isNew;
    req.agQDefId = agQDefId;
    req.postTds = true;
    req.shown = shown();
    req.picked = picked();
    const InvoiceContext ctx = m_context();
    m_lastSave = SaveInvoice(m_cnYear, m_cnMaster, m_cnFormDef, ctx, req);
    return outcome(m_lastSave);
}

} // namespace invoices::excise
