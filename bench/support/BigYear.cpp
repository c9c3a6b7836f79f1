/*
 * Fills a year file with a chosen number of bill and order lines, and a master file with extra
 * products, by means of INSERT ... SELECT statements over a recursive count. The count gives i =
 * 1, 2, 3 and so on, and keys, dates, parties, products and amounts are all worked out from i, so
 * the same mix on the same file gives the same rows. New keys are the highest existing key plus i,
 * which lets a line compute its header's key without looking it up. growYear writes challans
 * first, then purchases, sales bills and receipts through addBills, and last the orders. The date
 * and round functions used in the SQL are among those BenchSqlFunctions.cpp allows.
 */
#include "BigYear.h"

namespace bench {

namespace {

// The numbers 1 .. ?2 of a recursive count, as n(i).
const QString kCount =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");

// An empty table gives 0, so its first new key is 1. Names cannot be bound as parameters and are
// put into the text, so pass only fixed ones.
qint64 maxOf(db::Connection& cn, const char* table, const char* key) {
    return cn
        .scalar(
            QStringLiteral("SELECT ifnull(max(%1), 0) FROM %2").arg(QLatin1String(key), QLatin1String(table)))
        .toLongLong();
}

// A day of 2026-27 for document `d` of `docs`, so that numbers run with dates.
QString dayOf(const QString& d, qint64 docs) {
    // The division is a whole-number one and spreads the documents over days 0 to 364. With 1000
    // documents, number 1 falls on 1 April 2026 and number 1000 on 999 * 365 / 1000 = 364 days
    // later, 31 March 2027. The argument d is an SQL expression, not a value.
    return QStringLiteral("date('2026-04-01', '+' || ((%1 - 1) * 365 / %2) || ' days')").arg(d).arg(docs);
}

// The highest keys in the file before a kind of bill is written; its rows take these plus their
// number. exSrNo is no key but the running serial number of EX1, carried on in the same way.
struct Keys {
    qint64 sp, spDet, ex1, exSrNo, sf1, sf2, file1, file2, mdl, lnk1, lnk2, trn1, trn2, trn3;
};

// Has to be read afresh for each kind, because the kind before it has moved the maxima within the
// same transaction.
Keys keysOf(db::Connection& cn) {
    Keys k;
    k.sp = maxOf(cn, "SP", "SPId");
    k.spDet = maxOf(cn, "SPDet", "SPDetId");
    k.ex1 = maxOf(cn, "EX1", "EX1Id");
    k.exSrNo = maxOf(cn, "EX1", "ExSrNo");
    k.sf1 = maxOf(cn, "SF1", "SF1Id");
    k.sf2 = maxOf(cn, "SF2", "SF2Id");
    k.file1 = maxOf(cn, "File1", "File1Id");
    k.file2 = maxOf(cn, "File2", "File2Id");
    k.mdl = maxOf(cn, "MdlsDefM", "MdlDefMId");
    k.lnk1 = maxOf(cn, "LnkNew1", "LnkNew1Id");
    k.lnk2 = maxOf(cn, "LnkNew2", "LnkNew2Id");
    k.trn1 = maxOf(cn, "LnkTrn1", "LnkTrn1Id");
    k.trn2 = maxOf(cn, "LnkTrn2", "LnkTrn2Id");
    k.trn3 = maxOf(cn, "LnkTrn3", "LnkTrn3Id");
    return k;
}

// What sets one kind of bill apart from another. addBills also tests docId itself for 165 and 170
// to choose accounts and flags, so a new number takes the other branch of those tests.
struct BillKind {
    int docId;
    const char* pref;
    bool excise;   // writes the excise register
    bool voucher;  // writes a voucher
    int offerStep; // the link step its offer goes to
};

// Bills of one kind: headers, lines, excise register, stock, voucher,
// posting links and the offer to the next step. `challans` (not 0): each
// bill is made from the challan of the same position among them.
void addBills(db::Connection& cn, const BillKind& kind, qint64 lines, const YearMix& mix,
              qint64 challanFirstSp, qint64 challans) {
    const qint64 docs = lines / mix.linesPerDoc;
    // The recursive count yields i = 1 even for a limit of 0, so a kind without documents must
    // stop here or it would still write a row.
    if (docs <= 0) return;
    const int per = mix.linesPerDoc;
    // Taken once, before the first insert. The statements below rely on these values staying the
    // old maxima while the tables grow.
    const Keys k = keysOf(cn);
    const QString pref = QString::fromLatin1(kind.pref);
    const QString day = dayOf(QStringLiteral("i"), docs);
    // Line i of the kind: document (i - 1) / per + 1, place (i - 1) % per.
    const QString prd = QStringLiteral("(%1 + (((i - 1) / %2 + 1) * 7 + (i - 1) % %2) % %3)")
                            .arg(mix.firstProduct)
                            .arg(per)
                            .arg(mix.products);
    // Runs from 1 to 17. The blank after the SQL remainder sign matters in these texts:
    // QString::arg would take a percent sign with a digit right behind it for a place to fill.
    const QString qty = QStringLiteral("(1 + i % 17)");
    // Runs from 10.5 to 10.5 + 96 * 1.25 = 130.5.
    const QString rate = QStringLiteral("(10.5 + (i % 97) * 1.25)");
    const QString amt = QStringLiteral("round(%1 * %2, 2)").arg(qty, rate);
    const QString party = QStringLiteral("(%1 + i % %2)").arg(mix.firstParty).arg(mix.parties);

    // The bound values follow the question marks in the order of the text, so the limit of the
    // count comes first and the old highest key second. With challans, column DCGRN holds the SPId
    // of the bill's challan, and the numbers wrap round when there are more bills than challans:
    // with a first key of 100 and 40 challans, bill 41 gets 100 + 40 % 40 + 1 = 101. Without them
    // it is 0, and SttsId is 1 instead of 2.
    cn.execute(kCount +
                   QStringLiteral(
                       "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, LocId, SttsId, GdnId, SManId, "
                       "DocId, DocDate, Grp1Id, Act1Id, Grp2Id, Act2Id, CNTId, CustId, DCGRN, UserId, "
                       "DCNo, DCDate, LRNo, LRDate, BillNo, BillDate, TermsDelevary, UpStk, Ext1, "
                       "STaxType, DiscRate, DiscVal, PackChrgRate, PackChrgVal, ExcRate, ExcVal, ETRate, "
                       "ETVal, STaxRate, STaxVal, SurRate, SurVal, TOTRate, TOTVal, AddOthRate, "
                       "AddOthVal, LessOthRate, LessOthVal, OctrRate, OctrVal, AORate2, AOVal2, TransIns, "
                       "RoundUp) "
                       "SELECT ? + i, ?, i, 1, 2, 0, ?, 0, 0, ?, %1, 4, %2, 5, ?, %2, %2, %3, 1, "
                       "'DC' || i, %1, 'LR' || i, %1, 'B' || i, %1, CASE WHEN i % 3 THEN '1 Passed' ELSE "
                       "'' END, '1', ?, 1, 0, 0, 0, 0, 12, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, (i % 5) * 10, 0, "
                       "0, 0, 0, 0, 0, (i % 3) * 2, round((i % 99) / 100.0 - 0.49, 2) FROM n")
                       .arg(day, party,
                            challans > 0
                                ? QStringLiteral("%1 + (i - 1) % %2 + 1").arg(challanFirstSp).arg(challans)
                                : QStringLiteral("0")),
               {docs, k.sp, pref, challans > 0 ? QStringLiteral("2") : QStringLiteral("1"), kind.docId,
                kind.docId == 165 ? 2 : 3, kind.docId == 170 ? QStringLiteral("1") : QString()});

    const QString doc = QStringLiteral("((i - 1) / %1 + 1)").arg(per);
    // The old SPId maximum plus the document number is the key the header insert gave that
    // document, so each line finds its header. The duties are shares of the amount: an amount of
    // 100 gives 12 in EDVal, then 2 and 1 percent of that, 0.24 and 0.12. The first two arg calls
    // fill %1 and %2, and the last fills the remaining four in one pass, so that text already put
    // in is not searched again.
    cn.execute(
        kCount + QStringLiteral(
                     "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, Disc1Rate, Disc1Val, "
                     "Disc2Rate, Disc2Val, ExRate, ExPUnit, EDRate, EDVal, ECessRate, EcessVal, HECessRate, "
                     "HECessVal, STax1Rate, STax1Val, PackChrgRate, PackChrgVal, PrdExt3, PrdExt4, DRemark, "
                     "Qty1, Qty2) "
                     "SELECT ? + i, ? + %1, (i - 1) % %2 + 1, %3, %4, 2, %5, 0, 0, 0, 0, 12, 0, 12, "
                     "round(%6 * 0.12, 2), 2, round(%6 * 0.0024, 2), 1, round(%6 * 0.0012, 2), 4, "
                     "round(%6 * 0.0418, 2), 0, 0, '2', (i - 1) % %2 + 1, '', %4, 0 FROM n")
                     .arg(doc)
                     .arg(per)
                     .arg(prd, qty, rate, amt),
        {lines, k.spDet, k.sp});

    // One row per bill line, tied to the header by ExTrnId. Here i is a line, so the date is
    // worked out from the document expression to agree with the header's. For document kind 165,
    // IsPay changes with the document number: 1 gives '2', 2 gives an empty text and 3 gives '1'.
    if (kind.excise)
        cn.execute(kCount +
                       QStringLiteral(
                           "INSERT INTO EX1 (EX1Id, NewId, OldId, LocId, CostId, DocType, ExSrNo, ExDocId, "
                           "ExTrnId, ExDocPref, ExDocNo, ExPrdId, ExDocDate, EXActId, ExQty, ExUnitId, Rate, "
                           "AssVal, ExRate, ExAmt, ETRate, ETAmt, HERate, HEAmt, IsPay, ExExt) "
                           "SELECT ? + i, 1, 2, 0, 0, '1', ? + i, ?, ? + %1, ?, %1, %2, %3, %4, %5, 2, %6, "
                           "%7, 12, round(%7 * 0.12, 2), 2, round(%7 * 0.0024, 2), 1, round(%7 * 0.0012, 2), "
                           "%8, '' FROM n")
                           .arg(doc, prd, dayOf(doc, docs), party, qty, rate, amt,
                                kind.docId == 165 ? QStringLiteral("CASE %1 % 3 WHEN 0 THEN '1' WHEN 1 THEN "
                                                                   "'2' ELSE '' END")
                                                        .arg(doc)
                                                  : QStringLiteral("''")),
                   {lines, k.ex1, k.exSrNo, kind.docId, k.sp, pref});

    // Stock: one movement per bill.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO SF1 (SF1Id, DocPrefix, DocNo, NewId, OldId, LocId, SManId, "
                                  "GdnId, SttsId, DocId, DocDate, PartyId, LinkId, UserId) "
                                  "SELECT ? + i, ?, i, 1, 2, 0, 0, 0, 1, ?, %1, %2, 0, 1 FROM n")
                       .arg(day, party),
               {docs, k.sf1, pref, kind.docId});
    // Uses the same product, quantity and rate expressions as SPDet, so the stock lines agree with
    // the bill lines one for one. A change to one insert belongs in the other too.
    cn.execute(kCount + QStringLiteral("INSERT INTO SF2 (SF2Id, SF1Id, SrNo, PrdId, Qty, UnitId, Rate) "
                                       "SELECT ? + i, ? + %1, (i - 1) % %2 + 1, %3, %4, 2, %5 FROM n")
                            .arg(doc)
                            .arg(per)
                            .arg(prd, qty, rate),
               {lines, k.sf2, k.sf1});
    // Ties a bill to its stock movement. The from and to columns hold the same key, so a row
    // covers exactly one SP row and one SF1 row.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO MdlsDefM (MdlDefMId, MdlId, MdlEntType, MdlFrDate, "
                                  "MdlToDate, MdlFrTrnId, MdlToTrnId, EngnId, EngnDat, EngnEntType, "
                                  "EngnFrTrnId, EngnToTrnId) "
                                  "SELECT ? + i, 19, '1', %1, %1, ? + i, ? + i, 2, '', '1', ? + i, ? + i "
                                  "FROM n")
                       .arg(day),
               {docs, k.mdl, k.sp, k.sp, k.sf1, k.sf1});

    if (kind.voucher) {
        const QString partySide = kind.docId == 165 ? QStringLiteral("'1'") : QStringLiteral("'2'");
        // The amount is made up from the document number, 1000 to 5999, and is not the sum of the
        // bill's lines.
        cn.execute(kCount +
                       QStringLiteral("INSERT INTO File1 (File1Id, DocPref, DocNo, NewId, OldId, SttsId, "
                                      "SManId, LocId, DocDate, DocTime, DocId, GrpId, ActId, ActEffect, "
                                      "DocAmt, DocRmk, ChqNo, ChqDate, DrawnBank, LnId, LinkId, UserId) "
                                      "SELECT ? + i, ?, i, 1, 2, '1', 0, 0, %1, '00:00', ?, 4, %2, %3, "
                                      "1000 + i % 5000, '', '', %1, 0, 0, 0, 1 FROM n")
                           .arg(day, party, partySide),
                   {docs, k.file1, pref, QString::number(kind.docId)});
        // One counter row per voucher. It repeats the amount expression of File1 with the same i,
        // so the two amounts are equal.
        cn.execute(kCount +
                       QStringLiteral("INSERT INTO File2 (File2Id, File1Id, GrpId, ActId, ActEffect, Amt, "
                                      "ChqNo, ChqDate, DrawnBank, DocRmk) "
                                      "SELECT ? + i, ? + i, 5, 3, '1', 1000 + i % 5000, '', %1, 0, '' "
                                      "FROM n")
                           .arg(day),
                   {docs, k.file2, k.file1});
        // The stock links above already took docs keys from this table, so these start behind
        // them: with an old maximum of 50 and 20 bills, the first set has 51 to 70 and this one 71
        // to 90. Here EngnId is 1 and the keys on that side are those of File1.
        cn.execute(kCount + QStringLiteral("INSERT INTO MdlsDefM (MdlDefMId, MdlId, MdlEntType, MdlFrDate, "
                                           "MdlToDate, MdlFrTrnId, MdlToTrnId, EngnId, EngnDat, EngnEntType, "
                                           "EngnFrTrnId, EngnToTrnId) "
                                           "SELECT ? + i, 19, '1', %1, %1, ? + i, ? + i, 1, '', '1', ? + i, "
                                           "? + i FROM n")
                                .arg(day),
                   {docs, k.mdl + docs, k.sp, k.sp, k.file1, k.file1});
    }

    // Its offer to the next step, one offered line per line.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, "
                                  "TrnId, SF1Id, DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, "
                                  "LnkNew1Ext, Carried, UserId, LnkNew1FrDt, LnkNew1ToDt) "
                                  "SELECT ? + i, 1, 2, ?, 0, '1', ? + i, ? + i, ?, ?, i, %1, 4, %2, "
                                  "1000 + i % 5000, '', 0, 1, %1, %1 FROM n")
                       .arg(day, party),
               {docs, k.lnk1, kind.offerStep, k.sp, k.sf1, kind.docId, pref});
    // The offered lines hang on the LnkNew1 row of their document and repeat the bill line's
    // product, quantity, rate and amount.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, "
                                  "LnkNew2Ext) SELECT ? + i, ? + %1, (i - 1) % %2 + 1, %3, %4, %5, %6, '' "
                                  "FROM n")
                       .arg(doc)
                       .arg(per)
                       .arg(prd, qty, rate, amt),
               {lines, k.lnk2, k.lnk1});

    // Kinds that are not made from challans end here, with their offers written but no use of an
    // earlier document.
    if (challans <= 0) return;
    // The use of the challan each bill was made from: all of its lines.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, "
                                  "TrnId, DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkTrn1Ext, "
                                  "Carried, UserId) SELECT ? + i, 1, 2, 4, 0, '1', ? + i, ?, ?, i, %1, 4, "
                                  "%2, 0, '', 0, 1 FROM n")
                       .arg(day, party),
               {docs, k.trn1, k.sp, kind.docId, pref});
    // TrnId repeats the wrapping expression that gave the header its DCGRN, so both name the same
    // challan. The literals 164, 'DC/' and step 4 are those growYear gives the challans; they have
    // to change together.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, LocId, "
                                  "DocType, TrnId, SF1Id, DocId, DocPref, DocNo, DocDate, GrpId, ActId, "
                                  "DocAmt, UserId, LnkTrn2Ext) SELECT ? + i, ? + i, 1, 2, 4, 0, '1', "
                                  "? + (i - 1) % ? + 1, 0, 164, 'DC/', i, %1, 4, %2, 0, 1, '' FROM n")
                       .arg(day, party),
               {docs, k.trn2, k.trn1, challanFirstSp, challans});
    // Each line hangs on both LnkTrn2 and LnkTrn1 of its bill. Products, quantities and rates
    // depend only on the line number and the mix, so they equal the challan's own lines as long as
    // the bill and its challan have the same position.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, "
                                  "Rate, Amt, LnkTrn3Ext) SELECT ? + i, ? + %1, ? + %1, (i - 1) % %2 + 1, "
                                  "%3, %4, %5, %6, '' FROM n")
                       .arg(doc)
                       .arg(per)
                       .arg(prd, qty, rate, amt),
               {lines, k.trn3, k.trn2, k.trn1});
}

// Orders of the three kinds in turn, with terms, an extra field and their
// offers to the next step.
void addOrders(db::Connection& cn, const YearMix& mix) {
    const qint64 docs = mix.orderLines / mix.linesPerDoc;
    // As in addBills, a count with limit 0 would still give one row.
    if (docs <= 0) return;
    const int per = mix.linesPerDoc;
    // Read before the first insert, and after addBills has added its own offers to LnkNew1 and
    // LnkNew2, so the orders' offers carry on behind those.
    const qint64 ord = maxOf(cn, "SPOrd", "SPOrdId"), det = maxOf(cn, "SPOrdDet", "SPOrdDetId"),
                 term = maxOf(cn, "SPOrdTerm", "SPOrdTermId"), fld = maxOf(cn, "SpFldDet", "SpFldDetId"),
                 lnk1 = maxOf(cn, "LnkNew1", "LnkNew1Id"), lnk2 = maxOf(cn, "LnkNew2", "LnkNew2Id");
    const QString day = dayOf(QStringLiteral("i"), docs);
    // Out of five orders one is of kind 1, two are of kind 5 and two of kind 2. The prefix below
    // must test the same remainders, or numbers and kinds would no longer belong together.
    const QString kind = QStringLiteral("CASE i % 5 WHEN 0 THEN 1 WHEN 1 THEN 5 WHEN 2 THEN 5 ELSE 2 END");
    const QString pref =
        QStringLiteral("CASE i % 5 WHEN 0 THEN 'SO/' WHEN 1 THEN 'BR/' WHEN 2 THEN 'BR/' ELSE 'PO/' END");
    const QString party = QStringLiteral("(%1 + i % %2)").arg(mix.firstParty).arg(mix.parties);
    // In this text %1 is the prefix and %2 the kind; the LnkNew1 insert further down takes them
    // the other way round. The effective date is the same as the document date.
    cn.execute(
        kCount + QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, NewId, OldId, LocId, SManId, "
                                "DocId, DocDate, GrpId, ActId, CNTId, IdMark1, IdMark2, OrdType, EffDate, "
                                "STaxType, PackChrgRate, PackChrgVal, DiscRate, DiscVal, ExcRate, ExcVal, "
                                "ETRate, ETVal, STaxRate, STaxVal, AddOthRate, AddOthVal, LessOthRate, "
                                "LessOthVal, TransIns, OctrRate, OctrVal, AORate2, AOVal2, LORate2, LOVal2, "
                                "Ext1, Ext2, Ext3, RoundUp, LinkId, DocAmt, DocRmk, SttsId, UserId, "
                                "OrdIsOpen) SELECT ? + i, %1, i, 1, 2, 0, 0, %2, %3, 4, %4, 0, '', '', "
                                "'1', %3, '1', 0, 0, 0, 0, 12.5, 0, 2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                "0, 0, 0, '', 0, '', 0, 0, 0, '', '1', 1, '2' FROM n")
                     .arg(pref, kind, day, party),
        {docs, ord});
    const QString doc = QStringLiteral("((i - 1) / %1 + 1)").arg(per);
    const QString prd = QStringLiteral("(%1 + (%2 * 7 + (i - 1) % %3) % %4)")
                            .arg(mix.firstProduct)
                            .arg(doc)
                            .arg(per)
                            .arg(mix.products);
    // Quantities run from 100 to 149. The offer lines at the end of this function spell out the
    // same quantity and rate, so both places must be changed together.
    cn.execute(
        kCount + QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate, "
                                "Disc1Rate, Disc1Val, Disc2Rate, Disc2Val, ExRate, ExPUnit, EDRate, EDVal, "
                                "STax1Rate, STax1Val, RgEntNo, RgPgNo, PrdExt3, Qty1, PrdAmt, DRemark, "
                                "PackChrgRate, PackChrgVal) SELECT ? + i, ? + %1, (i - 1) % %2 + 1, %3, "
                                "100 + i % 50, 2, 10.5 + (i % 97) * 1.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                "'', '', '0', 0, 0, '', 0, 0 FROM n")
                     .arg(doc)
                     .arg(per)
                     .arg(prd),
        {mix.orderLines, det, ord});
    // Two terms per order: i = 1 and 2 give order 1, i = 3 and 4 order 2. The odd row has TermId 2
    // and the even one TermId 1.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO SPOrdTerm (SPOrdTermId, SPOrdId, TermId, TermVal) "
                                  "SELECT ? + i, ? + (i + 1) / 2, 1 + i % 2, 'Term of order ' || i FROM n"),
               {docs * 2, term, ord});
    // Column SPId holds the key of an order here, not of a bill; the rows carry document type '2',
    // as the orders' offers do.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO SpFldDet (SpFldDetId, SPId, SpFldDocType, SPFldId, SpFldVal) "
                                  "SELECT ? + i, ? + i, '2', 1, 'REF-' || i FROM n"),
               {docs, fld, ord});
    // Requisitions offer to orders (step 1), orders to invoices (step 2).
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, "
                                  "TrnId, SF1Id, DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, "
                                  "LnkNew1Ext, Carried, UserId, LnkNew1FrDt, LnkNew1ToDt) "
                                  "SELECT ? + i, 1, 2, CASE WHEN %1 = 5 THEN 1 ELSE 2 END, 0, '2', ? + i, "
                                  "0, %1, %2, i, %3, 4, %4, 0, '', 0, 1, %3, %3 FROM n")
                       .arg(kind, pref, day, party),
               {docs, lnk1, ord});
    // The amount stays 0 here, unlike in the bills' offers, while the quantity and rate are those
    // of the order line.
    cn.execute(kCount +
                   QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, "
                                  "LnkNew2Ext) SELECT ? + i, ? + %1, (i - 1) % %2 + 1, %3, 100 + i % 50, "
                                  "10.5 + (i % 97) * 1.25, 0, '' FROM n")
                       .arg(doc)
                       .arg(per)
                       .arg(prd),
               {mix.orderLines, lnk2, lnk1});
}

} // namespace

// One transaction spans the whole mix, so an exception on the way skips the commit for all of it.
// The mix needs linesPerDoc above 0, and parties and products above 0 as well, since a remainder
// by 0 is NULL in SQLite.
void growYear(db::Connection& cnYear, const YearMix& mix) {
    db::Transaction t(cnYear);
    // Challans first: the sales bills are made from them.
    const qint64 challanFirst = maxOf(cnYear, "SP", "SPId");
    // The braces give document kind, prefix, excise, voucher and offer step. The challans get the
    // SPIds from challanFirst + 1 on, as nothing is written between reading that maximum and this
    // call.
    addBills(cnYear, {164, "DC/", false, false, 4}, mix.challanLines, mix, 0, 0);
    // Must be the same division addBills makes, since it tells the sales bills how many challans
    // there are to point to. With 0 the sales bills are written without challans.
    const qint64 challans = mix.challanLines / mix.linesPerDoc;
    addBills(cnYear, {170, "PI/", true, true, 5}, mix.purchaseLines, mix, 0, 0);
    // The purchases written in between do not matter, because challanFirst was remembered from
    // before them.
    addBills(cnYear, {165, "SB/", true, true, 6}, mix.salesLines, mix, challanFirst, challans);
    addBills(cnYear, {180, "RP/", false, false, 7}, mix.receiptLines, mix, 0, 0);
    addOrders(cnYear, mix);
    t.commit();
}

// Copies product 1 n times under the ids firstId to firstId + n - 1, which must be free. n has to
// be at least 1, as the count gives one row even for 0; without a product 1 nothing is inserted.
void addProducts(db::Connection& cn, qint32 firstId, int n, int heads) {
    db::Transaction t(cn);
    // The count is joined with the single row of product 1, so columns not computed from i are
    // copied from it. The remainder spreads the copies over heads different values of
    // PrdChaptHead: 20 heads give 84831000 to 84831019.
    cn.execute(kCount + QStringLiteral(
                            "INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdSpec, PrdCode, Prdtype, "
                            "PrdGrpId, PrdUnit1Id, PrdMinLevel, PrdMaxLevel, PrdReOrd, PrdTerifCls, "
                            "PrdChaptHead, UserId) SELECT ? + i - 1, NewId, 'BENCH PART ' || (? + i - 1), "
                            "PrdSpec, 'BP-' || (? + i - 1), Prdtype, PrdGrpId, PrdUnit1Id, PrdMinLevel, "
                            "PrdMaxLevel, PrdReOrd, PrdTerifCls, '8483' || (1000 + i % ?), UserId "
                            "FROM n, PrdMst WHERE PrdId = 1"),
               {n, firstId, firstId, firstId, heads});
    // Gives every copy all the tax rows of product 1: with 3 such rows and 100 copies, 300 rows
    // are added.
    cn.execute(
        kCount + QStringLiteral("INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) "
                                "SELECT NewId, ? + i - 1, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal "
                                "FROM n, PrdTax WHERE PrdId = 1"),
        {n, firstId});
    // Products and their tax rows are committed together, so no copy is stored without its taxes.
    t.commit();
}

} // namespace bench
