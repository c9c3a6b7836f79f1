// The four document searches over the sample company's year file.

#include "Fixture.h"
#include "Prompts.h"
#include "SampleCompany.h"
#include "TestMain.h"
#include "core/Globals.h"
#include "docservices/ReportList.h"
#include "docservices/SearchDialogs.h"
#include "docservices/YearFiles.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

using docservices::ReportList;
using docservicestest::column;

namespace {

// Runs the document search dialogs against the sample company opened before a test and closed
// after it. A test inserts rows straight into the current year file, fills a dialog and compares
// whole list columns, so an additional or misplaced row fails it as surely as a missing one. Rows
// of another company, year or kind are planted beside the wanted ones to prove the filters. What
// the clerk picked is read from chosenId(), expected to be 0 after the close box or
// cmdDoc_Click(1).
void order(qint32 id, int newId, int oldId, int docId, const char* pref, int no, const char* date, qint32 act,
           const char* open = "2") {
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SPOrd (SPOrdId, NewId, OldId, DocId, DocPref, DocNo, DocDate, ActId, "
                       "OrdIsOpen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, newId, oldId, docId, QString::fromLatin1(pref), no, QString::fromLatin1(date), act,
         QString::fromLatin1(open)});
}

} // namespace

class TestSearches : public QObject {
    Q_OBJECT

    docservicestest::SampleCompany m_company;

private Q_SLOTS:
    void init() { m_company.open(); }
    void cleanup() { m_company.close(); }

    void ordersOfTheKindCompanyAndYear() {
        // Order 3 is PO/2. With its kind turned to 6 it must still be listed under kind 2, marked
        // "Canceled" in the third column.
        Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 6 WHERE SPOrdId = 3"));
        order(20, 2, 2, 2, "PO/", 7, "2026-05-01", 31); // another company
        order(21, 1, 1, 2, "PO/", 8, "2026-03-01", 31); // another year
        Globals::intDocId = 5;                          // another window's kind: the dialog lists its own
        frmSearchSO dlg(2);
        dlg.Fill();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Search for Order"));
        QCOMPARE(column(dlg.lvwDoc(), 0), (QStringList{QStringLiteral("PO/1"), QStringLiteral("PO/2")}));
        QCOMPARE(column(dlg.lvwDoc(), 1),
                 (QStringList{QStringLiteral("10/Apr/2026"), QStringLiteral("15/Apr/2026")}));
        QCOMPARE(column(dlg.lvwDoc(), 2), (QStringList{QString(), QStringLiteral("Canceled")}));
        // Ok without touching the list gives the first row.
        dlg.cmdDoc_Click(0);
        QCOMPARE(dlg.chosenId(), 2);

        Globals::intDocId = 2;
        frmSearchSO req(5);
        req.Fill();
        QCOMPARE(column(req.lvwDoc(), 0), (QStringList{QStringLiteral("BR/1")}));
    }

    void headerClicksSort() {
        order(30, 1, 2, 2, "PO/", 9, "2027-01-05", 31);
        order(31, 1, 2, 2, "PO/", 10, "2027-02-01", 31);
        frmSearchSO dlg(2);
        // Fill is not called here: showing the window has to load the list by itself.
        dlg.show();
        QCOMPARE(column(dlg.lvwDoc(), 0), (QStringList{QStringLiteral("PO/1"), QStringLiteral("PO/2"),
                                                       QStringLiteral("PO/9"), QStringLiteral("PO/10")}));
        // "Doc Date" sorts by calendar day, "Doc No" by its text.
        dlg.lvwDoc()->sortByColumn(1);
        // mid(2) skips the two sample orders. As plain text 01/Feb/2027 would come before
        // 05/Jan/2027, so this pair tells a date sort from a text sort.
        QCOMPARE(column(dlg.lvwDoc(), 1).mid(2),
                 (QStringList{QStringLiteral("05/Jan/2027"), QStringLiteral("01/Feb/2027")}));
        dlg.lvwDoc()->sortByColumn(0);
        QCOMPARE(column(dlg.lvwDoc(), 0), (QStringList{QStringLiteral("PO/1"), QStringLiteral("PO/10"),
                                                       QStringLiteral("PO/2"), QStringLiteral("PO/9")}));
        // A chosen row then the close box: nothing chosen.
        dlg.lvwDoc()->setCurrentRow(3);
        // Row 3 counts in the sorted view, where the fourth row is PO/9, stored as id 30.
        QCOMPARE(dlg.lngSelId(), 30);
        dlg.close();
        QCOMPARE(dlg.chosenId(), 0);
    }

    void openOrdersOnly() {
        // The last argument "1" gets this order listed; PO/1 and PO/2 of the same year must stay
        // out.
        order(40, 1, 2, 2, "PO/", 11, "2026-06-01", 32, "1");
        frmSrchOrder dlg(2);
        dlg.Fill();
        QCOMPARE(column(dlg.lvwDoc(), 0), (QStringList{QStringLiteral("PO/11")}));
        QCOMPARE(column(dlg.lvwDoc(), 2), (QStringList{QStringLiteral("GODAVARI BEARING HOUSE")}));
    }

    void billsWithTheirParty() {
        // Bill 5 has number 2 and bill 6 number 1, so the list can't pass by following key order.
        // Row 7 is of kind 198 and must not appear.
        Globals::cnYear.execute(QStringLiteral(
            "INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate, Act1Id) VALUES "
            "(5, 1, 2, 170, 'PI', 2, '2026-05-02', 32), (6, 1, 2, 170, 'PI', 1, '2026-05-01', 999), "
            "(7, 1, 2, 198, 'Q', 1, '2026-05-01', 31)"));
        frmSearchDoc dlg(170);
        dlg.Fill();
        QCOMPARE(column(dlg.lvwDoc(), 0), (QStringList{QStringLiteral("PI  1"), QStringLiteral("PI  2")}));
        // A party missing from the master leaves the column empty.
        QCOMPARE(column(dlg.lvwDoc(), 2), (QStringList{QString(), QStringLiteral("GODAVARI BEARING HOUSE")}));
        QCOMPARE(column(dlg.lvwDoc(), 3), (QStringList{QStringLiteral("6"), QStringLiteral("5")}));
    }

    void schedulesThroughTheirOrder() {
        order(50, 1, 2, 2, "PO/", 12, "2026-06-01", 32, "1");
        // This order belongs to OldId 1. Its schedule row names no year, so schedule 3 can be left
        // out only by looking at the order it hangs on.
        order(51, 1, 1, 2, "PO/", 13, "2026-01-01", 32, "1");
        Globals::cnYear.execute(QStringLiteral(
            "INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId, SchDate) VALUES "
            "(1, '', 2, 50, 2, '2026-06-05'), (2, '', 1, 50, 2, '2026-06-02'), "
            "(3, '', 3, 51, 2, '2026-01-05')"));
        frmSearchSch dlg(2);
        dlg.Fill();
        // Schedule 2 carries number 1 and schedule 1 number 2, so the expected order differs from
        // the order of insertion.
        QCOMPARE(column(dlg.lvwDoc(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(column(dlg.lvwDoc(), 1),
                 (QStringList{QStringLiteral("02/Jun/2026"), QStringLiteral("05/Jun/2026")}));
    }

    void nothingToList() {
        testsupport::Prompts prompts;
        // The prompt has to be expected before Fill, which raises it when no row is found.
        prompts.expect(QStringLiteral("There is no Document."));
        frmSearchDoc dlg(164);
        dlg.Fill();
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Search for Document"));
        QVERIFY(!dlg.cmdDoc(0)->isEnabled());
        QVERIFY(!dlg.lvwDoc()->isEnabled());
        dlg.cmdDoc_Click(1);
        QCOMPARE(dlg.chosenId(), 0);
    }
};

DOCSERVICES_TEST(TestSearches)
#include "tst_dialogs.moc"
