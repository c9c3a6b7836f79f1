// Quotations received in the sample company's year 2026-27: numbering, the
// save of a new and an edited quotation with its rows, the display, the
// delete, the restriction to the company, year and kind, and failures that
// must leave nothing behind.

#include "CoreSwitches.h"
#include "Fixture.h"

#include "core/Globals.h"
#include "docservices/YearFiles.h"
#include "orders/OrderLookups.h"
#include "platform/ui/MsgBox.h"
#include "requisitions/QuotStore.h"

#include <QTest>

#include <memory>

using namespace requisitions;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

// The result of the parse is dereferenced unchecked, so pass only literals that are valid amounts.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// The first three values come back in the saved header as NewId 1, OldId 2 and UserId 7. The 1 and
// 2 are the same pair that init() opens, and the tests plant rows with other values to stand
// outside this context.
const QuotContext kCtx{1, 2, 7, 0, QStringLiteral("1")};
// First and last day of the year, handed to each save as the range for the document date. A date
// past kTo is pulled back to it: 2027-05-01 is stored as 2027-03-31.
const QDate kFrom(2026, 4, 1);
const QDate kTo(2027, 3, 31);

// Goes through toInt(), so a NULL or a text that is no number reads as 0, and a value beyond 32
// bits does not fit. Keys that large have to be read with toLongLong() instead.
int count(const QString& sql, const QVariantList& params = {}) {
    return cnYear.scalar(sql, params).toInt();
}
// Adds the header, line and term rows stored under one SPId. The quotation built by
// handQuotation() gives 1 + 2 + 2 = 5, and 0 means that nothing of it is left.
int rowsOf(qint32 spId) {
    return count(
        QStringLiteral("SELECT (SELECT count(*) FROM SP WHERE SPId = ?) + (SELECT count(*) FROM SPDet "
                       "WHERE SPId = ?) + (SELECT count(*) FROM SPTerm WHERE SPId = ?)"),
        {spId, spId, spId});
}
// Counts without any restriction, so rows written under an unexpected SPId show up too. It can't
// tell a row from its replacement: a check for unchanged content has to read the document as well.
int allRows() {
    return count(QStringLiteral("SELECT (SELECT count(*) FROM SP) + (SELECT count(*) FROM SPDet) + "
                                "(SELECT count(*) FROM SPTerm)"));
}

// Runs a line through the same column functions the entry relies on, so amount, discount and total
// are worked out and not typed in. The quantity comes before the percentage: for 100 at 1.45 the
// amount 145.00 is there when 5 % has to become 7.25. Product code, names and unit name are passed
// empty.
QuotLine line(int sr, qint32 prdId, qint32 unitId, const char* qty, const char* rate, const char* discRate) {
    QuotLine l;
    l.srNo = sr;
    FillFromProduct(l, prdId, {}, {}, unitId, {}, C(rate));
    ValidColQty(l, C(qty));
    ValidColDiscRate(l, C(discRate));
    return l;
}

// Two lines and two terms, one of them with an apostrophe:
//   1: 100 x 1.45 = 145.00, 5 % 7.25, total 137.75
//   2:   3 x 33.33 = 99.99, no discount
// Net 237.74.
QuotDoc handQuotation(const QString& prefix = QStringLiteral("TQ/"), qint64 no = 1) {
    // spId is left at its default, as for a quotation not yet stored; a successful new save fills
    // it in the caller's document, and later edits and deletes in the tests depend on that.
    QuotDoc d;
    QuotHeader& h = d.header;
    h.docPref = prefix;
    h.docNo = no;
    h.docDate = QDate(2026, 6, 10);
    h.billNo = QStringLiteral("GBH/Q/55");
    h.billDate = QDate(2026, 6, 8);
    h.actId = 32;
    h.narration = QStringLiteral("Bearings for the gear box line");
    d.lines << line(1, 9, 1, "100", "1.45", "5") << line(2, 10, 1, "3", "33.33", "0");
    // The names are left empty, so a name seen after loading must have been looked up by term id.
    // The second term has an empty value and must still be kept as a row.
    d.terms << QuotTerm{1, {}, QStringLiteral("30 days' credit")} << QuotTerm{12, {}, QStringLiteral("")};
    return d;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each data row of the
// data-driven ones. Every run therefore starts from a newly opened company, and no quotation,
// number or trigger carries over to the next.
class TestQuotStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // Five days after the document date 2026-06-10, so a column filled with today's date can
        // be told from one filled with the document's date.
        testsupport::coreSwitches().fixToday(QDate(2026, 6, 15));
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
    }
    // Runs after a failed test as well, so neither the open company nor the fixed date leaks into
    // the next one.
    void cleanup() {
        m_folder.reset();
        docservices::YearFiles::reset();
        testsupport::coreSwitches().releaseToday();
    }

    // Checks the save twice: first against the raw columns by SQL, then through LoadQuotation(). A
    // mistake made alike in writing and reading would pass the second check but not the first.
    void saveWritesTheRows() {
        QuotDoc d = handQuotation();
        // 137.75 + 99.99, checked before saving so that a wrong total is not blamed on the store.
        QCOMPARE(QuotNet(d.lines), C("237.74"));
        const QuotSaveResult r = SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo);
        QVERIFY2(r.ok, qPrintable(r.message));
        QVERIFY(!r.renumbered);

        db::Recordset h =
            cnYear.query(QStringLiteral("SELECT DocPref, DocNo, NewId, OldId, DocId, DocDate, Grp1Id, "
                                        "Act1Id, Grp2Id, Act2Id, BillNo, BillDate, DCDate, LRDate, "
                                        "IssTime, DocRmk, UserId, SttsId, GdnId, Ext1, DiscVal, UpStk "
                                        "FROM SP WHERE SPId = ?"),
                         {r.spId});
        QVERIFY(!h.eof());
        const QVariantList expected{QStringLiteral("TQ/"),
                                    1,
                                    1,
                                    2,
                                    198,
                                    QStringLiteral("2026-06-10"),
                                    4,
                                    32,
                                    6,
                                    2,
                                    QStringLiteral("GBH/Q/55"),
                                    QStringLiteral("2026-06-08"),
                                    QStringLiteral("2026-06-15"),
                                    QStringLiteral("2026-06-15"),
                                    QStringLiteral("00:00"),
                                    QStringLiteral("Bearings for the gear box line"),
                                    7,
                                    QStringLiteral("1"),
                                    1,
                                    QStringLiteral(" "),
                                    0,
                                    QString()};
        // Both sides are compared as text, so the column's storage type does not matter, and a
        // NULL passes where an empty string is expected, as for UpStk.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(h.value(i).toString() == expected[i].toString(),
                     qPrintable(h.fieldName(i) + QLatin1String(": ") + h.value(i).toString()));

        // Sorted by key and not by SrNo, so the check also shows that the lines were written in
        // document order.
        db::Recordset l =
            cnYear.query(QStringLiteral("SELECT SrNo, PrdId, Qty, UnitId, Rate, Disc1Rate, Disc1Val, "
                                        "DRemark FROM SPDet WHERE SPId = ? ORDER BY SPDetId"),
                         {r.spId});
        QCOMPARE(l.value(0).toInt(), 1);
        QCOMPARE(l.value(2).toDouble(), 100.0);
        QCOMPARE(l.value(4).toDouble(), 1.45);
        QCOMPARE(l.value(5).toDouble(), 5.0);
        QCOMPARE(l.value(6).toDouble(), 7.25);
        // A line without a remark is stored with one space, not an empty string.
        QCOMPARE(l.value(7).toString(), QStringLiteral(" "));
        l.next();
        QCOMPARE(l.value(0).toInt(), 2);
        QCOMPARE(l.value(1).toInt(), 10);
        QCOMPARE(l.value(4).toDouble(), 33.33);
        l.next();
        // The second next() must run off the end: two lines in, exactly two rows out.
        QVERIFY(l.eof());

        // Shown again: the same figures, terms in the order saved, the party by code and name.
        const std::optional<QuotDoc> shown = LoadQuotation(cnYear, cnMaster, kCtx, r.spId);
        // A failed QVERIFY returns from the function, which keeps the dereferences below from
        // touching an empty optional.
        QVERIFY(shown);
        QCOMPARE(shown->header.partyCode, QStringLiteral("GBH01"));
        QCOMPARE(shown->header.partyName, QStringLiteral("GODAVARI BEARING HOUSE"));
        QCOMPARE(shown->header.billDate, QDate(2026, 6, 8));
        QCOMPARE(shown->lines.size(), 2);
        // The document was saved from a line without product code or unit name, so both must come
        // from the look-ups made while loading.
        QCOMPARE(shown->lines[0].prdCode, QStringLiteral("BR-6205"));
        QCOMPARE(shown->lines[0].unitName, QStringLiteral("Nos"));
        QCOMPARE(shown->lines[0].total, C("137.75"));
        QCOMPARE(shown->lines[1].amount, C("99.99"));
        QCOMPARE(QuotNet(shown->lines), C("237.74"));
        QCOMPARE(shown->terms.size(), 2);
        QCOMPARE(shown->terms[0].termName, QStringLiteral("PAYMENT"));
        QCOMPARE(shown->terms[0].value, QStringLiteral("30 days' credit"));
        QCOMPARE(shown->terms[1].termName, QStringLiteral("VALIDITY"));
    }

    // Numbering is per company, year, kind and prefix, the prefix compared trimmed and without case.
    void numbering() {
        // With no quotation stored, the series starts at 1 and there is no prefix to suggest.
        QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("TQ/")), 1);
        QCOMPARE(ProposePrefix(cnYear, kCtx), QString());
        // Later counts are taken relative to this figure, so only the quotations added by this
        // test matter to them.
        const int sample = BrowseList(cnYear, kCtx, QString()).size();
        QCOMPARE(sample, 0);
        QuotDoc a = handQuotation();
        QVERIFY(SaveQuotation(cnYear, cnMaster, kCtx, a, true, kFrom, kTo).ok);
        // " tq/ " is trimmed and folded to the series of "TQ/", whose highest number is 1, so 2 is
        // next. The empty prefix below is a series of its own and still starts at 1.
        QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral(" tq/ ")), 2);
        QCOMPARE(ProposeDocNo(cnYear, kCtx, QString()), 1);
        QCOMPARE(FindQuotation(cnYear, kCtx, QStringLiteral("tq/"), 1), a.header.spId);
        QCOMPARE(ProposePrefix(cnYear, kCtx), QStringLiteral("TQ/"));

        // The same prefix and number again: stored silently under the next number, prefix as typed.
        QuotDoc b = handQuotation(QStringLiteral(" tq/"), 1);
        // Later than the 10 June of the first quotation, which makes this one the source of the
        // proposed prefix further down.
        b.header.docDate = QDate(2026, 7, 1);
        const QuotSaveResult rb = SaveQuotation(cnYear, cnMaster, kCtx, b, true, kFrom, kTo);
        QVERIFY(rb.ok);
        QVERIFY(rb.renumbered);
        QCOMPARE(rb.docNo, 2);
        QCOMPARE(
            cnYear.scalar(QStringLiteral("SELECT DocPref || '|' || DocNo FROM SP WHERE SPId = ?"), {rb.spId})
                .toString(),
            QStringLiteral(" tq/|2"));
        // The latest-dated quotation gives the prefix.
        QCOMPARE(ProposePrefix(cnYear, kCtx), QStringLiteral(" tq/"));
        QCOMPARE(BrowseList(cnYear, kCtx, QString()).size(), sample + 2);
        // Asking for "TQ/" also brings the row stored as " tq/". The first entry is number 1 of 10
        // June, ahead of number 2 of 1 July.
        const QList<BrowseRow> series = BrowseList(cnYear, kCtx, QStringLiteral("TQ/"));
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0].spId, a.header.spId);
        QCOMPARE(BrowseList(cnYear, kCtx, QStringLiteral("X")).size(), 0);

        // Another kind, company or year with the same prefix takes no number from this series.
        cnYear.execute(
            QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate) VALUES "
                           "(9001, 'TQ/', 50, 1, 2, 170, '2026-06-01'), "
                           "(9002, 'TQ/', 60, 2, 2, 198, '2026-06-01'), "
                           "(9003, 'TQ/', 70, 1, 1, 198, '2026-06-01')"));
        // Highest of this series is 2, hence 3. Row 9001 differs from the context in DocId, 9002
        // in NewId and 9003 in OldId; if one of these restrictions were dropped, the answer would
        // be 51, 61 or 71.
        QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("TQ/")), 3);
        QCOMPARE(BrowseList(cnYear, kCtx, QString()).size(), sample + 2);
    }

    // Prefixes that differ only in the letter case of a letter beyond ASCII
    // are one series; a stored number that is no whole number is a data
    // error on display, browse and edit, never number 0.
    void foldedPrefixesAndStrictStoredNumbers() {
        // SQLite's built-in case folding covers ASCII letters only, so "é/" and "É/" would be two
        // series if the comparison were left to it.
        QuotDoc a = handQuotation(QStringLiteral("é/"), 1);
        const QuotSaveResult first = SaveQuotation(cnYear, cnMaster, kCtx, a, true, kFrom, kTo);
        QVERIFY2(first.ok, qPrintable(first.message));
        QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("É/")), 2);
        QCOMPARE(FindQuotation(cnYear, kCtx, QStringLiteral(" É/"), 1), first.spId);
        QCOMPARE(BrowseList(cnYear, kCtx, QStringLiteral("É/")).size(), 1);
        QuotDoc b = handQuotation(QStringLiteral("É/"), 1);
        const QuotSaveResult second = SaveQuotation(cnYear, cnMaster, kCtx, b, true, kFrom, kTo);
        QVERIFY2(second.ok, qPrintable(second.message));
        // Number 1 typed under "É/" is already taken by "é/", so this save moves on to 2.
        QVERIFY(second.renumbered);
        QCOMPARE(second.docNo, 2);

        // SQLite accepts a text in a numeric column when it can't be converted, so such a row can
        // exist. Read with a plain toInt() it would turn into number 0.
        cnYear.execute(QStringLiteral("UPDATE SP SET DocNo = 'x1' WHERE SPId = ?"), {first.spId});
        QVERIFY_THROWS_EXCEPTION(db::DbError, LoadQuotation(cnYear, cnMaster, kCtx, first.spId));
        QVERIFY_THROWS_EXCEPTION(db::DbError, BrowseList(cnYear, kCtx, QString()));
        // The series also holds a sound number 2, yet the one unreadable number is enough to stop
        // the proposal.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ProposeDocNo(cnYear, kCtx, QStringLiteral("é/")));
        QuotDoc edit = handQuotation(QStringLiteral("é/"), 1);
        edit.header.spId = first.spId;
        // Unlike the three calls above, the save does not let the error out as an exception: it
        // reports through its result, and the stored number stays as it was.
        const QuotSaveResult edited = SaveQuotation(cnYear, cnMaster, kCtx, edit, false, kFrom, kTo);
        QVERIFY(!edited.ok);
        QCOMPARE(
            cnYear.scalar(QStringLiteral("SELECT DocNo FROM SP WHERE SPId = ?"), {first.spId}).toString(),
            QStringLiteral("x1"));
    }

    // The largest number the box takes is saved once; the next save of it
    // finds no number left instead of going past it, and a stored number
    // beyond it stops the proposal instead of overflowing.
    void numberLimit() {
        // 2147483647 is the largest signed 32-bit value. The document's field is 64 bits wide, so
        // the limit must be checked and does not follow from the type.
        QuotDoc a = handQuotation(QStringLiteral("TQ/"), 2147483647);
        const QuotSaveResult first = SaveQuotation(cnYear, cnMaster, kCtx, a, true, kFrom, kTo);
        QVERIFY2(first.ok, qPrintable(first.message));
        const int before = allRows();
        // The number is taken, so the save would have to renumber to 2147483648, which is past the
        // limit.
        QuotDoc b = handQuotation(QStringLiteral("TQ/"), 2147483647);
        const QuotSaveResult again = SaveQuotation(cnYear, cnMaster, kCtx, b, true, kFrom, kTo);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, QStringLiteral("No quotation number is left after TQ/2147483647: a quotation "
                                               "number can not be larger than 2147483647."));
        // Typed beyond the limit from the start: this is refused with its own message naming the
        // typed number, not with the one about a used-up series.
        QuotDoc c = handQuotation(QStringLiteral("TQ/"), 2147483648LL);
        const QuotSaveResult beyond = SaveQuotation(cnYear, cnMaster, kCtx, c, true, kFrom, kTo);
        QVERIFY(!beyond.ok);
        QCOMPARE(beyond.message, QStringLiteral("Quotation No. TQ/2147483648 can not be saved: a quotation "
                                                "number can not be larger than 2147483647."));
        QCOMPARE(allRows(), before);
        QVERIFY_THROWS_EXCEPTION(db::DbError, ProposeDocNo(cnYear, kCtx, QStringLiteral("tq/")));
        // The largest signed 64-bit value: adding 1 to find the next number would overflow even in
        // 64 bits, so the limit has to be tested before the addition.
        cnYear.execute(QStringLiteral("UPDATE SP SET DocNo = 9223372036854775807 WHERE SPId = ?"),
                       {first.spId});
        QVERIFY_THROWS_EXCEPTION(db::DbError, ProposeDocNo(cnYear, kCtx, QStringLiteral("tq/")));
    }

    // An edit keeps prefix and number and replaces every line and term.
    void editReplacesLinesAndTerms() {
        // The same document object is saved twice. The first save puts the key into its header,
        // and the second, with isNew false, finds the stored row by it.
        QuotDoc d = handQuotation();
        const QuotSaveResult first = SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo);
        QVERIFY(first.ok);
        const int linesBefore = count(QStringLiteral("SELECT count(*) FROM SPDet"));
        const int quotations = count(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 198"));

        // Both changes must be ignored: the result and the reloaded header still say "TQ/" and 1.
        d.header.docPref = QStringLiteral("OTHER");
        d.header.docNo = 99;
        d.header.actId = 41; // a group of another type: Grp1Id follows
        d.header.billNo = QStringLiteral("MAE-7");
        // Leaves only the line for product 10, which moves up to serial number 1. If old lines
        // were kept beside the new ones, the line count below would not fall by one.
        d.lines.removeFirst();
        d.lines[0].srNo = 1;
        d.terms.removeLast();
        d.terms[0].value = QStringLiteral("Advance");
        const QuotSaveResult r = SaveQuotation(cnYear, cnMaster, kCtx, d, false, kFrom, kTo);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.spId, first.spId);
        QCOMPARE(r.docPref, QStringLiteral("TQ/"));
        QCOMPARE(r.docNo, 1);
        // An edit must update the header row in place; an extra row here would mean it was saved
        // as a new quotation.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 198")), quotations);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet")), linesBefore - 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPTerm WHERE SPId = ?"), {r.spId}), 1);
        const std::optional<QuotDoc> shown = LoadQuotation(cnYear, cnMaster, kCtx, r.spId);
        QVERIFY(shown);
        QCOMPARE(shown->header.docPref, QStringLiteral("TQ/"));
        QCOMPARE(shown->header.actId, 41);
        // The sample's customer group (CUST).
        QCOMPARE(cnYear.scalar(QStringLiteral("SELECT Grp1Id FROM SP WHERE SPId = ?"), {r.spId}).toInt(), 5);
        QCOMPARE(shown->lines.size(), 1);
        QCOMPARE(shown->lines[0].srNo, 1);
        QCOMPARE(shown->lines[0].prdId, 10);
        QCOMPARE(shown->terms.size(), 1);
        QCOMPARE(shown->terms[0].value, QStringLiteral("Advance"));
    }

    // Only quotations of the company and year are shown, edited or deleted.
    void otherDocumentsAreNotReached_data() {
        // Each row differs from the context's 1, 2 and 198 in exactly one value, so a failing row
        // names the restriction that is not applied.
        QTest::addColumn<int>("newId");
        QTest::addColumn<int>("oldId");
        QTest::addColumn<int>("docId");
        QTest::newRow("purchase invoice") << 1 << 2 << 170;
        QTest::newRow("other company") << 2 << 2 << 198;
        QTest::newRow("other year") << 1 << 1 << 198;
    }
    void otherDocumentsAreNotReached() {
        QFETCH(int, newId);
        QFETCH(int, oldId);
        QFETCH(int, docId);
        // Inserted by plain SQL, since SaveQuotation() writes under the context it is given and
        // these rows must lie outside it.
        cnYear.execute(
            QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id) "
                           "VALUES (9100, 'Q', 1, ?, ?, ?, '2026-06-01', 32)"),
            {newId, oldId, docId});
        cnYear.execute(QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, Rate) VALUES "
                                      "(9100, 9100, 1, 9, 1, 10)"));
        // A document outside the context gives an empty result, and the search below gives key 0;
        // neither is treated as an error.
        QVERIFY(!LoadQuotation(cnYear, cnMaster, kCtx, 9100));
        QCOMPARE(FindQuotation(cnYear, kCtx, QStringLiteral("Q"), 1), 0);

        QuotDoc d = handQuotation();
        d.header.spId = 9100;
        const QuotSaveResult s = SaveQuotation(cnYear, cnMaster, kCtx, d, false, kFrom, kTo);
        QVERIFY(!s.ok);
        // A key that exists but belongs elsewhere is answered just like a deleted one.
        QCOMPARE(s.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(s.tone, docservices::Tone::Warning);
        const QuotResult del = DeleteQuotation(cnYear, kCtx, 9100);
        QVERIFY(!del.ok);
        // One header and one line, no terms: the refused edit and delete touched neither. The
        // DocId check then shows that the header was not turned into a quotation.
        QCOMPARE(rowsOf(9100), 2);
        QCOMPARE(cnYear.scalar(QStringLiteral("SELECT DocId FROM SP WHERE SPId = 9100")).toInt(), docId);
    }

    void deleteRemovesEverything() {
        // A second quotation under another prefix, there to show that the delete is limited to one
        // SPId.
        QuotDoc keep = handQuotation(QStringLiteral("K"));
        QVERIFY(SaveQuotation(cnYear, cnMaster, kCtx, keep, true, kFrom, kTo).ok);
        QuotDoc d = handQuotation();
        const QuotSaveResult r = SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo);
        QVERIFY(r.ok);
        QCOMPARE(rowsOf(r.spId), 5);
        QVERIFY(DeleteQuotation(cnYear, kCtx, r.spId).ok);
        QCOMPARE(rowsOf(r.spId), 0);
        QCOMPARE(rowsOf(keep.header.spId), 5);
        // Deleted meanwhile: the edit is refused and writes nothing.
        const int before = allRows();
        // The document still carries the key of the deleted rows. The save must not quietly insert
        // it again as a new quotation.
        const QuotSaveResult again = SaveQuotation(cnYear, cnMaster, kCtx, d, false, kFrom, kTo);
        QVERIFY(!again.ok);
        QCOMPARE(again.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(allRows(), before);
    }

    // A refused check writes nothing; a date outside the year is moved and saved.
    void checksBeforeWriting() {
        const int before = allRows();
        QuotDoc d = handQuotation();
        // Set directly, past the column functions, and the total is then worked out by hand: 99.99
        // - 150 = -50.01. The message speaks of zero but is given for a negative total too.
        d.lines[1].discVal = C("150"); // above the amount 99.99
        d.lines[1].total = d.lines[1].amount - d.lines[1].discVal;
        QuotSaveResult r = SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("Total Amount should not be zero."));
        // A zero-based index into the lines: 1 is the second line, whose srNo is 2.
        QCOMPARE(r.check.line, 1);
        QCOMPARE(r.title, QStringLiteral("Validation message"));
        QCOMPARE(allRows(), before);

        d = handQuotation();
        // After the last day of the year. The save goes through with the date moved to 31 March
        // 2027, and the caller learns of it only from check.dateNote.
        d.header.docDate = QDate(2027, 5, 1);
        r = SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo);
        QVERIFY(r.ok);
        QVERIFY(r.check.dateNote.contains(QLatin1String("31-03-2027")));
        QCOMPARE(cnYear.scalar(QStringLiteral("SELECT DocDate FROM SP WHERE SPId = ?"), {r.spId}).toString(),
                 QStringLiteral("2027-03-31"));
    }

    // A failure at any write rolls the whole save or delete back and is reported.
    void failureLeavesNothing_data() {
        // The text is pasted into CREATE TRIGGER and picks the table, the operation and, with
        // WHEN, the row at which the write fails.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new, header") << "BEFORE INSERT ON main.SP" << true;
        // Lets the first line in and fails on the second, so a header and a line already written
        // must be taken back.
        QTest::newRow("new, second line") << "BEFORE INSERT ON main.SPDet WHEN NEW.SrNo = 2" << true;
        QTest::newRow("new, terms") << "BEFORE INSERT ON main.SPTerm" << true;
        QTest::newRow("edit, header") << "BEFORE UPDATE ON main.SP" << false;
        QTest::newRow("edit, lines") << "BEFORE INSERT ON main.SPDet" << false;
        QTest::newRow("edit, terms") << "BEFORE INSERT ON main.SPTerm" << false;
    }
    void failureLeavesNothing() {
        QFETCH(QString, trigger);
        QFETCH(bool, isNew);
        QuotDoc d = handQuotation();
        // Stored before the trigger exists. It is the document under edit in the edit rows, and
        // the one that must stay untouched in the new ones.
        QVERIFY(SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo).ok);
        const std::optional<QuotDoc> stored = LoadQuotation(cnYear, cnMaster, kCtx, d.header.spId);
        const int before = allRows();

        // In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the transaction
        // open. The earlier writes of the save vanish only if the store itself rolls back, which
        // is what is tested here.
        cnYear.execute(
            QStringLiteral(
                "CREATE TEMP TRIGGER injected %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                .arg(trigger));
        // A new quotation takes the free number 2 and no key; an edit keeps number 1 and the
        // stored key. A later count for number 2 must therefore be 0 in both cases.
        QuotDoc e = handQuotation(QStringLiteral("TQ/"), isNew ? 2 : 1);
        e.header.spId = isNew ? 0 : d.header.spId;
        e.lines.removeFirst();
        e.lines[0].srNo = 2;
        // The lines are now products 11 and 10 against the stored 9 and 10, so the first product
        // tells whether the old or the new lines are in the table.
        e.lines.prepend(line(1, 11, 1, "2", "500", "0"));
        const QuotSaveResult r = SaveQuotation(cnYear, cnMaster, kCtx, e, isNew, kFrom, kTo);
        // Dropped before the first check, because a failed QVERIFY leaves the function at once and
        // would skip it.
        cnYear.execute(QStringLiteral("DROP TRIGGER injected"));
        QVERIFY(!r.ok);
        // Said in the clerk's words, never the database's.
        QVERIFY2(r.message.contains(QLatin1String("nothing was")) &&
                     !r.message.contains(QLatin1String("injected")),
                 qPrintable(r.message));
        QCOMPARE(r.tone, docservices::Tone::Error);
        // A transaction left open would take in whatever is written next on this connection.
        QVERIFY(!cnYear.inTransaction());
        QCOMPARE(allRows(), before);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP WHERE DocPref = 'TQ/' AND DocNo = 2")), 0);
        const std::optional<QuotDoc> after = LoadQuotation(cnYear, cnMaster, kCtx, d.header.spId);
        QVERIFY(after);
        QCOMPARE(after->lines.size(), stored->lines.size());
        // Needed besides the row count: the edit replaces two lines and two terms with as many, so
        // a half-done or finished edit could leave the same number of rows.
        QCOMPARE(after->lines[0].prdId, stored->lines[0].prdId);
        QCOMPARE(after->terms.size(), stored->terms.size());
    }

    // A document key the program's 32-bit ids cannot hold is refused, not
    // wrapped round: nothing is written. Line keys go on past 32 bits.
    void keysBeyond32Bits() {
        // 4294967296 is 2 to the power 32. The next line key is one more, 4294967297; cut to 32
        // bits it would come out as 1.
        cnYear.execute(QStringLiteral("INSERT INTO SPDet (SPDetId, SPId) VALUES (4294967296, 0)"));
        QuotDoc d = handQuotation();
        QuotSaveResult r = SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(
            cnYear.scalar(QStringLiteral("SELECT min(SPDetId) FROM SPDet WHERE SPId = ?"), {d.header.spId})
                .toLongLong(),
            4294967297LL);

        // Uses up the last 32-bit document key, so the next would be 2147483648. DocId 0 keeps the
        // row out of the quotation series, and the count is taken after it so that it does not
        // disturb the comparison.
        cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, DocId) VALUES (2147483647, 0)"));
        const int before = allRows();
        // TQ/2 is still free, so the refusal can come only from the missing key and not from the
        // number.
        QuotDoc e = handQuotation(QStringLiteral("TQ/"), 2);
        r = SaveQuotation(cnYear, cnMaster, kCtx, e, true, kFrom, kTo);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QLatin1String("No key is left in SP.SPId")), qPrintable(r.message));
        QVERIFY(!cnYear.inTransaction());
        QCOMPARE(allRows(), before);
    }

    // The delete counterpart of the failing saves: the error comes back in the result, in words
    // that do not show the database's text, and all five rows are still there.
    void failedDeleteLeavesTheQuotation() {
        QuotDoc d = handQuotation();
        QVERIFY(SaveQuotation(cnYear, cnMaster, kCtx, d, true, kFrom, kTo).ok);
        // The terms go last: the lines and header deleted before them come back.
        cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE DELETE ON main.SPTerm "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
        const QuotResult r = DeleteQuotation(cnYear, kCtx, d.header.spId);
        cnYear.execute(QStringLiteral("DROP TRIGGER injected"));
        QVERIFY(!r.ok);
        QVERIFY2(!r.message.isEmpty() && !r.message.contains(QLatin1String("injected")),
                 qPrintable(r.message));
        QCOMPARE(rowsOf(d.header.spId), 5);
        QVERIFY(!cnYear.inTransaction());
    }

    // The entry's look-ups bind what is typed: a term with an apostrophe is found.
    void lookupsBindTheirValues() {
        // The doubled apostrophe is SQL's way of writing one inside a literal; the stored name is
        // BUYER'S RISK.
        cnMaster.execute(
            QStringLiteral("INSERT INTO TermMst (TermId, TermName) VALUES (40, 'BUYER''S RISK')"));
        orders::DbOrderLookups masters{cnMaster, 1};
        // Typed with outer spaces and in small letters, the name is still found, so the look-up
        // trims and ignores case as well.
        const auto term = masters.termByName(QStringLiteral(" buyer's risk "));
        QVERIFY(term);
        QCOMPARE(term->id, 40);
        // Pasted into the statement, this text would make the condition true for every term and
        // return one. Bound as a value it is just a name that no term has.
        QVERIFY(!masters.termByName(QStringLiteral("x' OR '1'='1")));
    }

private:
    // Owns the program folder of the running test: created in init() and destroyed in cleanup(),
    // so it is empty between tests.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

// Supplies main() for this test program. The class with Q_OBJECT is defined in a .cpp file, so the
// generated moc code has to be included after it.
QTEST_MAIN(TestQuotStore)
#include "tst_quotstore.moc"
