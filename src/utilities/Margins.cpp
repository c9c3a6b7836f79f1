/*
 * Reads and writes the top and bottom print margins kept per document kind in Frmt1, and supplies
 * the fixed list of kinds to choose from. An entry's docId is what links the list to the table:
 * load fetches the margins for it and save stores them. Both settle on the row with the lowest
 * FrmtId for that kind, so what save writes is what the next load returns. No state is kept
 * between calls apart from the list, and the connection is passed in each time.
 */
#include "utilities/Margins.h"

#include "platform/db/Values.h"

namespace Margins {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Entries that share a docId also share one stored row.
const QList<Entry>& documents() {
    static const QList<Entry> list{
        {QStringLiteral("Zelt - Sales Invoice - Cash(Retail)"), 135},
        {QStringLiteral("Zelt - Sales Invoice - Credit(Retail)"), 141},
        {QStringLiteral("Zelt - Sales Return (Retail)"), 142},
        {QStringLiteral("Cash Deposit"), 62},
        {QStringLiteral("Cash Withdrawal"), 63},
        {QStringLiteral("Rceipt Voucher"), 67},
        {QStringLiteral("Payment Voucher"), 68},
        {QStringLiteral("JV"), 69},
        {QStringLiteral("Debit Note"), 70},
        {QStringLiteral("Credit Note"), 71},
        {QStringLiteral("Sales Invoice (Appliances)"), 87},
        {QStringLiteral("JV - Mfg Buy Down"), 138},
        {QStringLiteral("JV - Dealer Buy Down"), 139},
        {QStringLiteral("Sales Invoice (Manufacturing)"), 146},
        {QStringLiteral("Sales Invoice (Cash/Card/Credit)"), 148},
        {QStringLiteral("Sales Invoice - Standard"), 7},
        {QStringLiteral("Goods Received Note Standard (6x6 Text)"), 9},
        {QStringLiteral("Delivery Challan Standard "), 10},
        {QStringLiteral("Sales Return (6x6 Text)"), 11},
        {QStringLiteral("Sales Invoice Excise(Ostrana/BREVIX) "), 165},
        {QStringLiteral("Sales Invoice Excise(Plenhart) 2"), 161},
        {QStringLiteral("Quotation 6X6 Text mode"), 77},
        {QStringLiteral("Delivery Challan Prd Disc "), 171},
        {QStringLiteral("Sales Invoice excise(Dealers)"), 2},
        {QStringLiteral("Sales Invoice Pharma"), 93},
        {QStringLiteral("Delivery challan Pharma"), 95},
        {QStringLiteral("Sales Invoice (PrdNos)"), 87},
        {QStringLiteral("Restaurant Bill (KOT)"), 104},
        {QStringLiteral("GDN For process"), 130},
        {QStringLiteral("KOT Entry"), 256},
    };
    return list;
}

// An empty result means that no margins are stored for this kind, which is different from a row
// holding zeros.
std::optional<Row> load(db::Connection& cnFmt, int docId) {
    db::Recordset rs = cnFmt.query(QStringLiteral("SELECT FrmtId, FrmtName, TopMargin, BotMargin FROM Frmt1 "
                                                  "WHERE DocId = ? ORDER BY FrmtId LIMIT 1"),
                                   {docId});
    if (rs.eof()) return std::nullopt;
    Row r;
    r.frmtId = db::readId(rs, 0);
    // A Null name is returned as an empty one.
    r.name = rs[1].isNull() ? QString() : rs[1].toString();
    r.top = int(db::readId(rs, 2));
    r.bottom = int(db::readId(rs, 3));
    return r;
}

// The look-up is inside the transaction together with the write that depends on it. If anything
// throws before the commit, the stored row stays as it was.
qint64 save(db::Connection& cnFmt, int docId, const QString& name, int top, int bottom) {
    db::Transaction tx(cnFmt);
    const QVariant existing = cnFmt.scalar(
        QStringLiteral("SELECT FrmtId FROM Frmt1 WHERE DocId = ? ORDER BY FrmtId LIMIT 1"), {docId});
    qint64 key;
    // No row for this kind yet, so one is added under the next free key.
    if (existing.isNull()) {
        key = db::nextKey(cnFmt, QStringLiteral("Frmt1"), QStringLiteral("FrmtId"));
        cnFmt.execute(QStringLiteral("INSERT INTO Frmt1 (FrmtId, DocId, FrmtName, TopMargin, BotMargin) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {key, docId, name, top, bottom});
    } else {
        key = db::readId(existing, QStringLiteral("Frmt1.FrmtId"));
        // Addressed by FrmtId and not by DocId, so any further rows of the same kind are left
        // alone.
        cnFmt.execute(QStringLiteral("UPDATE Frmt1 SET DocId = ?, FrmtName = ?, TopMargin = ?, BotMargin = ? "
                                     "WHERE FrmtId = ?"),
                      {docId, name, top, bottom, key});
    }
    tx.commit();
    return key;
}

} // namespace Margins
