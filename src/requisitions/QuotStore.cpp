/*
 * Reads and writes quotations in the year's database, where one SP row holds the header and SPDet
 * and SPTerm hold its lines and terms under the same SPId. The master database is only read, for
 * names and the party's group. A save runs the entry checks first, then settles the number or
 * compares the stored quotation with what was shown, and writes header, lines and terms in one
 * transaction. Save and delete turn refusals and database errors into a result with a message; the
 * loading and numbering functions have no catch of their own.
 */
#include "requisitions/QuotStore.h"

#include "bills/SpNumbers.h"
#include "core/mdlDate.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Values.h"

#include <QStringList>

namespace requisitions {

namespace {

// The DocId condition keeps other kinds of document in SP out of reach. Its three marks are filled
// by ours(), so the values must stay in this order and be joined to the others where the condition
// stands in the statement.
const QString kOurs = QStringLiteral("NewId = ? AND OldId = ? AND DocId = ?");

QVariantList ours(const QuotContext& ctx) {
    return {ctx.newId, ctx.oldId, kQuotation};
}

bills::SpNumbers numbers(db::Connection& cnYear, const QuotContext& ctx) {
    return bills::SpNumbers(cnYear, ctx.newId, ctx.oldId, kQuotation, QStringLiteral("quotation"));
}

// A refusal found inside the transaction: rolled back and shown as given.
struct Refused {
    QuotResult result;
};

// The word in doing serves twice: it goes into the message, as in "Can't save the quotation", and
// "delete" selects the delete wording, while any other word counts as a save.
QuotResult failure(const std::exception& e, const QString& doing) {
    QuotResult r;
    r.title = QStringLiteral("Save Error");
    r.tone = docservices::Tone::Error;
    // Files kept busy, a full disk, an unwritable folder, a number in use or no key left: said as what
    // happened.
    const docservices::Write write =
        doing == QLatin1String("delete") ? docservices::Write::Delete : docservices::Write::Save;
    // An empty text means there is no plain wording for this error, and the general message below
    // is used.
    if (const QString plain = docservices::FailureText(e, write); !plain.isEmpty()) {
        r.message = plain;
        return r;
    }
    const QString detail = db::ClerkText(e, docservices::Undone(write));
    r.message = QStringLiteral("Can't %1 the quotation; nothing was changed.\n%2").arg(doing, detail);
    r.title = QStringLiteral("Save Error");
    r.tone = docservices::Tone::Error;
    return r;
}

// What became of the quotation `shown` under the key since it was shown.
docservices::Shown compareOurs(db::Connection& cnYear, const QuotContext& ctx, qint32 spId,
                               const std::optional<docservices::DocNumber>& shown) {
    // CompareShown is given only the table and the id, so this test first makes sure that the row
    // belongs to this context and is a quotation. An id of 0 or less counts as gone without a
    // query.
    if (spId <= 0 || !cnYear.exists(QStringLiteral("SELECT 1 FROM SP WHERE SPId = ? AND ") + kOurs,
                                    QVariantList{spId} + ours(ctx)))
        return docservices::Shown::Gone;
    return docservices::CompareShown(cnYear, docservices::kBillTable, spId, shown);
}

// Header columns every save writes, new or edited.
struct Columns {
    // Names and values grow together through add, so each value stands at the position of its
    // column. The names become part of the SQL text and must be fixed names from the code; the
    // values are bound.
    QStringList names;
    QVariantList values;
    void add(const char* name, const QVariant& value) {
        names << QString::fromLatin1(name);
        values << value;
    }
};

// SPId, DocPref and DocNo are left out on purpose: the insert adds them itself, and an update must
// not change the stored number.
Columns headerColumns(const QuotContext& ctx, const QuotHeader& h, qint32 grp1Id, const QDate& today) {
    Columns c;
    c.add("NewId", ctx.newId);
    c.add("OldId", ctx.oldId);
    c.add("SttsId", ctx.sttsId);
    c.add("LocId", ctx.locId);
    c.add("GdnId", 1);
    // The fixed values here and below are written on an edit as well, so whatever stood in these
    // columns is overwritten.
    for (const char* zero : {"SManId", "CNTId", "CustId", "NatRmvId", "CatId"})
        c.add(zero, 0);
    c.add("IdMark1", QString());
    c.add("IdMark2", QString());
    c.add("DocId", kQuotation);
    c.add("DocDate", h.docDate);
    c.add("Grp1Id", grp1Id);
    c.add("Act1Id", h.actId);
    c.add("Grp2Id", 6);
    c.add("Act2Id", 2);
    for (const char* empty : {"DueDays", "DCNo", "PONo", "DispThrough", "DispDocNo", "Destination",
                              "TermsDelevary", "VehNo", "LRNo", "TPTName", "UpStk"})
        c.add(empty, QString());
    // These days take the date of the save, on an edit too, so they do not tell when the quotation
    // was first stored.
    for (const char* day : {"DCDate", "PODate", "DispDocDate", "IssDate", "RemvDate", "LRDate"})
        c.add(day, today);
    c.add("IssTime", QStringLiteral("00:00"));
    c.add("RemvTime", QStringLiteral("00:00"));
    c.add("BillNo", h.billNo);
    c.add("BillDate", h.billDate);
    for (const char* zero :
         {"DiscRate",     "DiscVal",     "STaxRate",  "STaxVal",     "SurRate",    "SurVal",  "TOTRate",
          "TOTVal",       "AddOthRate",  "AddOthVal", "LessOthRate", "LessOthVal", "RoundUp", "AmtRct",
          "PackChrgRate", "PackChrgVal", "ExcRate",   "ExcVal",      "ETRate",     "ETVal",   "TransIns",
          "OctrRate",     "OctrVal",     "AORate2",   "AOVal2",      "LORate2",    "LOVal2",  "File1Id",
          "FreightType",  "FreightVal",  "LinkId",    "DCGRN",       "CostId"})
        c.add(zero, 0);
    c.add("DocRmk", h.narration);
    c.add("UserId", ctx.userId);
    c.add("Ext1", QStringLiteral(" "));
    c.add("Ext2", 0);
    c.add("Ext3", QStringLiteral(" "));
    return c;
}

void writeLine(db::Connection& cnYear, qint32 spId, const QuotLine& l) {
    Columns c;
    // An edit deletes the old lines and writes them again, so every line gets a new key with each
    // save. Nothing should hold on to an SPDetId across a save.
    c.add("SPDetId", db::nextKey(cnYear, QStringLiteral("SPDet"), QStringLiteral("SPDetId")));
    c.add("SPId", spId);
    c.add("SrNo", l.srNo);
    c.add("PrdId", l.prdId);
    // Amount and total are not stored; DisplayLine works them out on loading. Quantity 3, rate
    // 12.50 and discount 2.50 come back as amount 37.50 and total 35.00.
    c.add("Qty", l.qty.toDouble());
    c.add("UnitId", l.unitId);
    c.add("Rate", l.rate.toDouble());
    c.add("Disc1Rate", l.discRate.toDouble());
    c.add("Disc1Val", l.discVal.toDouble());
    for (const char* zero : {"MRPRate", "Disc2Rate", "Disc2Val", "ExRate", "ExPUnit", "Qty1", "Qty2", "Qty3",
                             "Qty4", "PackId", "ArtNo", "STax1Rate", "STax1Val", "EDRate", "EDVal"})
        c.add(zero, 0);
    for (const char* empty : {"RetlCode", "RgEntNo", "RgPgNo", "PrdExt3", "PrdExt4", "PrdExt5"})
        c.add(empty, QString());
    c.add("DRemark", QStringLiteral(" "));
    // One mark per column, so three names would give "?, ?, ?".
    const QStringList marks(c.names.size(), QStringLiteral("?"));
    cnYear.execute(QStringLiteral("INSERT INTO SPDet (%1) VALUES (%2)")
                       .arg(c.names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   c.values);
}

// Only the term's id is stored; its name is read from the master on loading. The terms are loaded
// in the order of SPTermId, so they keep the grid's order as long as the keys rise from one insert
// to the next.
void writeTerm(db::Connection& cnYear, qint32 spId, const QuotTerm& t) {
    cnYear.execute(
        QStringLiteral("INSERT INTO SPTerm (SPTermId, SPId, TermId, TermVal) VALUES (?, ?, ?, ?)"),
        {db::nextKey(cnYear, QStringLiteral("SPTerm"), QStringLiteral("SPTermId")), spId, t.termId, t.value});
}

} // namespace

QString ProposePrefix(db::Connection& cnYear, const QuotContext& ctx) {
    return numbers(cnYear, ctx).latestPrefix();
}

qint64 ProposeDocNo(db::Connection& cnYear, const QuotContext& ctx, const QString& prefix) {
    return numbers(cnYear, ctx).next(prefix);
}

qint32 FindQuotation(db::Connection& cnYear, const QuotContext& ctx, const QString& prefix, qint64 docNo) {
    return numbers(cnYear, ctx).find(prefix, docNo);
}

QList<BrowseRow> BrowseList(db::Connection& cnYear, const QuotContext& ctx, const QString& prefix) {
    QList<BrowseRow> rows;
    for (const bills::SeriesRow& r :
         numbers(cnYear, ctx).series(prefix, bills::SeriesOrder::Date, bills::BlankPrefix::Every))
        rows.append({r.spId, r.prefix, r.no});
    return rows;
}

std::optional<QuotDoc> LoadQuotation(db::Connection& cnYear, db::Connection& cnMaster, const QuotContext& ctx,
                                     qint32 spId) {
    db::Recordset h =
        cnYear.query(QStringLiteral("SELECT DocPref, DocNo, DocDate, BillNo, BillDate, Act1Id, DocRmk "
                                    "FROM SP WHERE SPId = ? AND ") +
                         kOurs,
                     QVariantList{spId} + ours(ctx));
    // Also the answer for an id that exists under another context or as another kind of document.
    if (h.eof()) return std::nullopt;
    QuotDoc doc;
    QuotHeader& hd = doc.header;
    hd.spId = spId;
    hd.docPref = h.value(0).toString();
    hd.docNo = db::readId(h, 1);
    // The first ten characters are the date, so a time behind it does no harm: "2024-04-15
    // 00:00:00" is read as 2024-04-15. A text that is no ISO date gives an invalid QDate.
    hd.docDate = QDate::fromString(h.value(2).toString().left(10), Qt::ISODate);
    hd.billNo = h.value(3).toString();
    hd.billDate = QDate::fromString(h.value(4).toString().left(10), Qt::ISODate);
    hd.actId = h.value(5).toInt();
    hd.narration = h.value(6).toString();
    db::Recordset party =
        cnMaster.query(QStringLiteral("SELECT ActUsrCode1, ActName FROM ActMst WHERE ActId = ?"), {hd.actId});
    // A party missing from the master leaves code and name empty, and the quotation still loads;
    // the same goes for a product below.
    if (!party.eof()) {
        hd.partyCode = party.value(0).toString();
        hd.partyName = party.value(1).toString();
    }

    // SPDetId settles the order of lines that share a serial number.
    for (db::Recordset rs =
             cnYear.query(QStringLiteral("SELECT SrNo, PrdId, Qty, UnitId, Rate, Disc1Rate, Disc1Val, "
                                         "SPDetId FROM SPDet WHERE SPId = ? ORDER BY SrNo, SPDetId"),
                          {spId});
         !rs.eof(); rs.next()) {
        QuotLine l;
        l.srNo = rs.value(0).toInt();
        l.prdId = rs.value(1).toInt();
        l.qty = Currency::fromVariant(rs.value(2));
        l.unitId = rs.value(3).toInt();
        l.rate = Currency::fromVariant(rs.value(4));
        l.discRate = Currency::fromVariant(rs.value(5));
        l.discVal = Currency::fromVariant(rs.value(6));
        l.spDetId = rs.value(7).toInt();
        // Products are in the master database, reached over its own connection, so they are looked
        // up line by line and not joined.
        db::Recordset p =
            cnMaster.query(QStringLiteral("SELECT PrdCode, PrdName FROM PrdMst WHERE PrdId = ?"), {l.prdId});
        if (!p.eof()) {
            l.prdCode = p.value(0).toString();
            l.prdName = p.value(1).toString();
        }
        if (l.unitId > 0)
            l.unitName =
                cnMaster.scalar(QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), {l.unitId})
                    .toString();
        // Must follow the reading of quantity, rate and discount value, from which it works out
        // amount and total.
        DisplayLine(l);
        doc.lines.append(l);
    }

    for (db::Recordset rs = cnYear.query(QStringLiteral("SELECT TermId, TermVal FROM SPTerm WHERE SPId = ? "
                                                        "ORDER BY SPTermId"),
                                         {spId});
         !rs.eof(); rs.next()) {
        QuotTerm t;
        t.termId = rs.value(0).toInt();
        t.value = rs.value(1).toString();
        t.termName =
            cnMaster.scalar(QStringLiteral("SELECT TermName FROM TermMst WHERE TermId = ?"), {t.termId})
                .toString();
        doc.terms.append(t);
    }
    return doc;
}

QList<QuotDoc> LoadQuotations(db::Connection& cnYear, db::Connection& cnMaster, const QuotContext& ctx,
                              const QDate& from, const QDate& to) {
    // The ids are collected first, so this query is finished before LoadQuotation runs its own on
    // the same connection.
    QList<qint32> ids;
    for (db::Recordset rs =
             cnYear.query(QStringLiteral("SELECT SPId FROM SP WHERE ") + kOurs +
                              QStringLiteral(" AND substr(DocDate, 1, 10) BETWEEN ? AND ? "
                                             "ORDER BY DocDate, DocNo, SPId"),
                          ours(ctx) + QVariantList{from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
         !rs.eof(); rs.next())
        ids.append(rs.value(0).toInt());
    QList<QuotDoc> docs;
    // A quotation that can no longer be found when its turn comes is skipped.
    for (qint32 id : std::as_const(ids))
        if (std::optional<QuotDoc> d = LoadQuotation(cnYear, cnMaster, ctx, id)) docs.append(std::move(*d));
    return docs;
}

// The document is changed as well as read: its date may be moved into the year even when the save
// is refused, while id, prefix and number are set only after the commit.
QuotSaveResult SaveQuotation(db::Connection& cnYear, db::Connection& cnMaster, const QuotContext& ctx,
                             QuotDoc& doc, bool isNew, const QDate& yearFrom, const QDate& yearTo,
                             const std::optional<docservices::DocNumber>& shown) {
    QuotSaveResult r;
    r.check = ChkBeforeSave(doc, yearFrom, yearTo);
    if (!r.check.ok) {
        r.message = r.check.message;
        r.title = kQuotCheckTitle;
        r.tone = docservices::Tone::Information;
        return r;
    }
    const QuotHeader& h = doc.header;
    const QDate today = mdlDate::today();
    qint32 spId = 0;
    QString pref;
    qint64 no = 0;
    bool renumbered = false;
    try {
        db::Transaction tx(cnYear);
        if (isNew) {
            spId = db::nextKey32(cnYear, QStringLiteral("SP"), QStringLiteral("SPId"));
            pref = h.docPref;
            no = h.docNo;
            const QString validation = QStringLiteral("Validation Message");
            // The number again, inside the transaction: another user may have taken it.
            const bills::NewNumber n = numbers(cnYear, ctx).forNew(pref, no);
            if (!n.refusal.isEmpty())
                throw Refused{{false, n.refusal, validation, docservices::Tone::Warning}};
            // The number may differ from the one typed, for example 13 in place of 12; renumbered
            // carries that to the caller.
            no = n.no;
            renumbered = n.renumbered;
        } else {
            spId = h.spId;
            // Compared inside the transaction that also does the writing, so that the check and
            // the update belong together.
            if (const docservices::Shown was = compareOurs(cnYear, ctx, spId, shown);
                was != docservices::Shown::Same)
                throw Refused{
                    {false, docservices::SaveRefusalText(was), QString(), docservices::Tone::Warning}};
            db::Recordset stored =
                cnYear.query(QStringLiteral("SELECT DocPref, DocNo FROM SP WHERE SPId = ?"), {spId});
            // An edit keeps the stored prefix and number, whatever the header says. The row is
            // there, since the comparison above has just found it.
            pref = stored.value(0).toString();
            no = db::readId(stored, 1);
        }

        // The join gives a group only if it also exists in ActGrpMst.
        const qint32 grp1Id =
            cnMaster
                .scalar(QStringLiteral("SELECT ActMst.ActGrpId FROM ActMst, ActGrpMst "
                                       "WHERE ActMst.ActGrpId = ActGrpMst.ActGrpId AND ActMst.ActId = ?"),
                        {h.actId})
                .toInt();
        const Columns c = headerColumns(ctx, h, grp1Id, today);
        if (isNew) {
            // The three extra marks are for SPId, DocPref and DocNo, whose values must come first
            // and in that order.
            const QStringList marks(c.names.size() + 3, QStringLiteral("?"));
            cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, %1) VALUES (%2)")
                               .arg(c.names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           QVariantList{spId, pref, no} + c.values);
        } else {
            // The join puts " = ?, " between the names and the pattern closes the last one: NewId
            // and OldId become "NewId = ?, OldId = ?". The id is bound last, for the WHERE.
            cnYear.execute(QStringLiteral("UPDATE SP SET %1 = ? WHERE SPId = ?")
                               .arg(c.names.join(QStringLiteral(" = ?, "))),
                           c.values + QVariantList{spId});
            // Lines are replaced as a whole, not matched one by one, so a row removed in the grid
            // disappears here too. The terms are treated the same way below.
            cnYear.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = ?"), {spId});
        }
        for (const QuotLine& l : doc.lines)
            writeLine(cnYear, spId, l);
        if (!isNew) cnYear.execute(QStringLiteral("DELETE FROM SPTerm WHERE SPId = ?"), {spId});
        for (const QuotTerm& t : doc.terms)
            writeTerm(cnYear, spId, t);
        // Nothing counts before this point; an exception thrown earlier leaves the stored
        // quotation as it was.
        tx.commit();
    } catch (const Refused& refused) {
        // Only the base part is replaced, so r.check keeps its note about a moved date. Refused is
        // not a std::exception and needs this catch of its own.
        static_cast<QuotResult&>(r) = refused.result;
        return r;
    } catch (const std::exception& e) {
        static_cast<QuotResult&>(r) = failure(e, QStringLiteral("save"));
        return r;
    }
    r.ok = true;
    r.spId = spId;
    r.docPref = pref;
    r.docNo = no;
    r.renumbered = renumbered;
    // Done only after the commit, so a failed save leaves the number as typed and the document can
    // be saved again.
    doc.header.spId = spId;
    doc.header.docPref = pref;
    doc.header.docNo = no;
    return r;
}

QuotResult DeleteQuotation(db::Connection& cnYear, const QuotContext& ctx, qint32 spId,
                           const std::optional<docservices::DocNumber>& shown) {
    QuotResult r;
    try {
        db::Transaction tx(cnYear);
        if (const docservices::Shown was = compareOurs(cnYear, ctx, spId, shown);
            was != docservices::Shown::Same) {
            r.message = docservices::DeleteRefusalText(was);
            r.tone = docservices::Tone::Warning;
            // Leaves the transaction without a commit, and nothing has been written yet.
            return r;
        }
        // Lines and terms are found by SPId alone, so they must go together with the header or
        // they would be left without an owner.
        cnYear.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = ?"), {spId});
        cnYear.execute(QStringLiteral("DELETE FROM SP WHERE SPId = ?"), {spId});
        cnYear.execute(QStringLiteral("DELETE FROM SPTerm WHERE SPId = ?"), {spId});
        tx.commit();
        // Set after the commit, so a commit that throws is not reported as a delete.
        r.ok = true;
    } catch (const std::exception& e) {
        r = failure(e, QStringLiteral("delete"));
    }
    return r;
}

} // namespace requisitions
