// The refusals of an edit of a source that many later documents took from:
// a requisition of the sample company taken by 1,000 and by 50,000 purchase
// orders, one line each. For each size: the refusal of another party, of a
// later date, of a product cut below its takes and of a taken line cut, and
// the message box that shows the refusal laid out (its size hint), with the
// box's height. Prints "name: value unit" lines. BENCH_SMALLEST=1: 1,000
// takers, one round.

#include "BenchSupport.h"
#include "core/Globals.h"
#include "docservices/LnkMdl.h"

#include <QElapsedTimer>
#include <QMessageBox>

using bench::fail;
using bench::median;
using bench::report;

namespace {

// Builds one source document with a given number of later orders that each take one unit from it,
// then times four refused edits of that source. The benchmark saves the source and the first order
// through SaveLinks and multiplies that order's link rows in SQL, so the number of takers can grow
// without running a save for each. Each timed call goes through one helper, which insists on a
// non-empty text and yields the median. The refusal text of the last call is then laid out in a
// message box. A plain query over the takers' rows, timed the same way, serves as the yardstick.
constexpr qint32 kStep = 1; // requisition -> purchase order
constexpr qint32 kVendor = 33;
constexpr int kRounds = 5;

LnkMdl::LinkDoc document(int docId, qint32 trnId, const QString& pref, qint64 no, const QDate& date) {
    LnkMdl::LinkDoc d;
    d.docType = QStringLiteral("2");
    d.docId = docId;
    d.trnId = trnId;
    d.newId = 1;
    d.oldId = 2;
    d.docPref = pref;
    d.docNo = no;
    d.docDate = date;
    d.grpId = 4;
    d.actId = kVendor;
    d.userId = -1;
    return d;
}

// Leaving offer and offered at 0 describes a line that takes from nothing, as on the source. The
// first order passes both keys, which tie its line to the source's offered bolt line.
LnkMdl::LinkLine line(int srNo, qint32 prdId, int qty, qint32 offer = 0, qint32 offered = 0) {
    LnkMdl::LinkLine l;
    l.srNo = srNo;
    l.prdId = prdId;
    l.qty = Currency(qty);
    l.rate = Currency(10);
    l.lnkNew1Id = offer;
    l.lnkNew2Id = offered;
    return l;
}

// The median milliseconds of `work`, which must give a refusal.
template <typename Work> double msOf(const char* what, Work work, QString* text) {
    // The clock starts before the transaction is opened, so opening it is part of each figure. The
    // sample is pushed before the transaction goes out of scope, so closing it is not. Nothing is
    // committed here, and `text` keeps only the last round's result.
    std::vector<double> ms;
    for (int r = 0; r < bench::rounds(kRounds); ++r) {
        QElapsedTimer t;
        t.start();
        db::Transaction tx(Globals::cnYear);
        *text = work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // An empty text means the edit was accepted, so the time would belong to a different path; the
    // run stops instead of reporting it.
    if (text->isEmpty()) fail(QStringLiteral("no refusal: ") + QLatin1String(what));
    return median(ms);
}

// The source takes firstTrnId and the orders take the next `takers` ids: 100000 with 100001 to
// 101000, then 200000 with 200001 to 250000. The ranges of two calls must not overlap. `takers`
// must be at least 2, because the recursive query below yields its first row whatever the limit.
void benchTakers(int takers, qint32 firstTrnId) {
    db::Connection& y = Globals::cnYear;
    const qint32 source = firstTrnId;
    const qint32 bolt = 13, nut = 14;
    {
        db::Transaction tx(y);
        // The bolt quantity of 10,000,000 covers one unit for each of 50,000 orders, so the takes
        // themselves stay within the offer. The nut line is never taken and stays at 40 in both
        // cut edits, which leaves the bolt as the only cause of a refusal.
        LnkMdl::SaveLinks(y, Globals::cnMaster,
                          document(5, source, QStringLiteral("BR/"), source, QDate(2026, 4, 10)),
                          {line(1, bolt, 10000000), line(2, nut, 40)}, {true, 0, {}});
        tx.commit();
    }
    const qint32 offer = y.scalar(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = ? AND "
                                                 "DocType = '2' AND TrnId = ?"),
                                  {kStep, source})
                             .toInt();
    // SrNo 1 is the bolt line, the one that the orders take from.
    const qint32 offered =
        y.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 1"), {offer})
            .toInt();
    // One order saved as a save writes it, then copied: order i + 1 dated
    // (i mod 200) days after the first.
    const qint32 first = source + 1;
    {
        db::Transaction tx(y);
        LnkMdl::SaveLinks(y, Globals::cnMaster,
                          document(2, first, QStringLiteral("PO/"), 1, QDate(2026, 4, 20)),
                          {line(1, bolt, 1, offer, offered)}, {false, kStep, {}});
        const QVariant t1 =
            y.scalar(QStringLiteral("SELECT LnkTrn1Id FROM LnkTrn1 WHERE TrnId = ?"), {first});
        // Counts i from 1 to takers - 1. For 1,000 takers that gives 999 copies, which together
        // with the saved order make 1,000.
        const QString copies =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) ")
                .arg(takers - 1);
        // Keys, transaction id and number all move up by i, so each copy is an order of its own.
        // This needs the saved order to hold the highest LnkTrn1Id, or the shifted keys would meet
        // existing rows.
        y.execute(
            copies + QStringLiteral(
                         "INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, "
                         "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkTrn1Ext, Carried, UserId) "
                         "SELECT LnkTrn1Id + i, NewId, OldId, AgQDefId, LocId, DocType, TrnId + i, DocId, "
                         "DocPref, DocNo + i, date(DocDate, '+' || (i % 200) || ' days'), GrpId, ActId, "
                         "DocAmt, LnkTrn1Ext, Carried, UserId FROM LnkTrn1, n WHERE LnkTrn1Id = ?"),
            {t1});
        // LnkTrn1Id shifts with the copied order, while TrnId stays as it is: it names the source,
        // and each copy must point to the same one.
        y.execute(
            copies +
                QStringLiteral(
                    "INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, "
                    "TrnId, SF1Id, DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, UserId, "
                    "LnkTrn2Ext) SELECT LnkTrn2Id + i, LnkTrn1Id + i, NewId, OldId, AgQDefId, LocId, "
                    "DocType, TrnId, SF1Id, DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, UserId, "
                    "LnkTrn2Ext FROM LnkTrn2, n WHERE LnkTrn1Id = ?"),
            {t1});
        // The three tables shift by the same i, so a copied line still hangs from its own copied
        // parents. Each copy takes one bolt, so the total taken equals `takers`.
        y.execute(
            copies + QStringLiteral(
                         "INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt, "
                         "LnkTrn3Ext, SrcSrNo) SELECT LnkTrn3Id + i, LnkTrn2Id + i, LnkTrn1Id + i, SrNo, "
                         "PrdId, Qty, Rate, Amt, LnkTrn3Ext, SrcSrNo FROM LnkTrn3, n WHERE LnkTrn1Id = ?"),
            {t1});
        tx.commit();
    }
    // Also proves that the saved order had exactly one source row to copy; none or two would give
    // another count.
    if (y.scalar(QStringLiteral("SELECT count(*) FROM LnkTrn2 WHERE TrnId = ? AND DocType = '2'"), {source})
            .toInt() != takers)
        fail(QStringLiteral("the orders were not all written"));
    const QString n = QString::number(takers);
    // Matches the date and party the source was saved with. The two edits below each change one of
    // these fields, so each refusal has a single cause.
    const LnkMdl::SourceStamp stored{QDate(2026, 4, 10), kVendor};
    QString text;
    report(qPrintable(QStringLiteral("refusal_other_party_%1_takers").arg(n)),
           msOf(
               "party",
               [&] {
                   return LnkMdl::KeepTakers(y, QStringLiteral("2"), source, stored,
                                             {stored.date, kVendor + 1})
                       .value_or(QString());
               },
               &text),
           "ms");
    report(qPrintable(QStringLiteral("refusal_later_date_%1_takers").arg(n)),
           msOf(
               "date",
               [&] {
                   // The latest order is dated 199 days after 20 April 2026, which is 5 November
                   // 2026, so 1 March 2027 lies after all the takers.
                   return LnkMdl::KeepTakers(y, QStringLiteral("2"), source, stored,
                                             {QDate(2027, 3, 1), kVendor})
                       .value_or(QString());
               },
               &text),
           "ms");
    report(qPrintable(QStringLiteral("refusal_product_cut_%1_takers").arg(n)),
           msOf(
               "cut",
               [&] {
                   // The bolt falls to 1 while 1,000 or 50,000 are taken.
                   const auto r =
                       LnkMdl::CutBelowTaken(y, Globals::cnMaster, 1, 2, QStringLiteral("2"), source,
                                             {{bolt, Currency(1), {}}, {nut, Currency(40), {}}});
                   return r ? r->text : QString();
               },
               &text),
           "ms");
    report(qPrintable(QStringLiteral("refusal_line_cut_%1_takers").arg(n)),
           msOf(
               "line",
               [&] {
                   return LnkMdl::CarryTakes(y, Globals::cnMaster, 1, 2, QStringLiteral("2"), source,
                                             {{1, 1, bolt, Currency(1), {}}, {2, 2, nut, Currency(40), {}}})
                       .value_or(QString());
               },
               &text),
           "ms");
    // Against reading the rows the date and party refusals read, and nothing more.
    QString read;
    report(
        qPrintable(QStringLiteral("bare_takers_query_%1_takers").arg(n)),
        msOf(
            "bare",
            [&] {
                int rows = 0;
                // Reads the id and the date of each row, so that the values are really fetched,
                // and counts the row only when both are filled.
                for (db::Recordset rs = y.query(
                         QStringLiteral(
                             "SELECT t1.LnkTrn1Id, t1.DocId, t1.DocPref, t1.DocNo, substr(t1.DocDate, 1, 10) "
                             "FROM LnkTrn2 t2 JOIN LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id "
                             "WHERE t2.TrnId = ? AND upper(trim(ifnull(t2.DocType, ''))) = ? "
                             "ORDER BY substr(t1.DocDate, 1, 10), t1.LnkTrn1Id"),
                         {source, QStringLiteral("2")});
                     !rs.eof(); rs.next())
                    rows += rs.value(0).toInt() > 0 && !rs.value(4).toString().isEmpty();
                // A wrong count returns an empty text, which makes msOf stop the run. The result
                // goes into `read`, so that `text` still holds the refusal for the box.
                return rows == takers ? QStringLiteral("read") : QString();
            },
            &read),
        "ms");
    QElapsedTimer t;
    t.start();
    // Building the box is timed along with its layout. The box is never shown; asking for the size
    // hint is what makes it lay out the text, here that of the line cut, the last refusal stored.
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(text);
    const int height = box.sizeHint().height();
    report(qPrintable(QStringLiteral("refusal_box_layout_%1_takers").arg(n)), double(t.nsecsElapsed()) / 1e6,
           "ms");
    report(qPrintable(QStringLiteral("refusal_box_height_%1_takers").arg(n)), height, "px");
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnSample(argc, argv, [] {
        benchTakers(1000, 100000);
        if (!bench::smallest()) benchTakers(50000, 200000);
    });
}
