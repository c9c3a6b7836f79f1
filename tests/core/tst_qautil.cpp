// The utility module: combo selection, default dates, window
// customisation, master lookups and writers, and the rate history.

#include "CoreFixture.h"
#include "CoreSwitches.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/QAUtil01Forms.h"

#include "Prompts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using corefix::TempDb;

namespace {

// The rate table's schema with no rows in it; the rate tests pass it to TempDb, some with INSERT
// statements appended. No column has a constraint or default, so an INSERT that names a few
// columns leaves the others NULL, and row ids are whatever the writer stores.
const char* const kRates = R"(
CREATE TABLE PrtyWRate (PrtyWRateId INTEGER, NewID INTEGER, PrdId INTEGER, DefType TEXT, RateType INTEGER,
  RateDate TEXT, ActId INTEGER, SalRate REAL, PurRate REAL, MRP REAL, TaxType INTEGER, TaxRate REAL,
  DiscRate REAL, MarkRate REAL, WSMethod TEXT, WSRate REAL, WSQty REAL);
)";

// One PrtyWRate row as the tests compare it. NewID, PrdId, DefType, WSRate and WSQty are not
// carried over, so a check on any of those needs its own query.
struct RateRow {
    qint64 id;
    int rateType;
    QDate date;
    int actId;
    // taxType is a double although the column is declared INTEGER, because the grid tests write
    // fractions such as 30.5 and expect them back unchanged.
    double salRate, purRate, mrp, taxType, taxRate, discRate, markRate;
    QString wsMethod;
};

// Copies the whole table into a list, so no recordset stays open while a test goes on writing.
// Ordering by id makes rows.last() the row with the highest id, which the tests take to be the
// newest. A date stored in any form other than yyyy-MM-dd comes back as an invalid QDate and fails
// the comparison.
QList<RateRow> rateRows(db::Connection& cn) {
    QList<RateRow> rows;
    for (db::Recordset rs =
             cn.query(QStringLiteral("SELECT PrtyWRateId, RateType, RateDate, ActId, SalRate, PurRate, "
                                     "MRP, TaxType, TaxRate, DiscRate, MarkRate, WSMethod FROM PrtyWRate "
                                     "ORDER BY PrtyWRateId"));
         !rs.eof(); rs.next())
        rows << RateRow{rs.value(0).toLongLong(),
                        rs.value(1).toInt(),
                        QDate::fromString(rs.value(2).toString(), QStringLiteral("yyyy-MM-dd")),
                        rs.value(3).toInt(),
                        rs.value(4).toDouble(),
                        rs.value(5).toDouble(),
                        rs.value(6).toDouble(),
                        rs.value(7).toDouble(),
                        rs.value(8).toDouble(),
                        rs.value(9).toDouble(),
                        rs.value(10).toDouble(),
                        rs.value(11).toString()};
    return rows;
}

// A grid row whose cells hold their column number plus 0.5.
QString gridCell(int, int col) {
    // The row is ignored and the value tells the column: a stored 30.5 can only have been read
    // from column 30, so the tests can check which grid column feeds which field.
    return QString::number(col) + QStringLiteral(".5");
}

// A table name cannot be bound as a parameter, so it is spliced into the SQL; pass only fixed
// names from the tests.
qint64 count(db::Connection& cn, const QString& table) {
    return cn.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot it is named after. Databases are built per test, but the fixed day,
// Globals::dtLastDocDate, the program folder and Globals::cnSysDb2 outlive a test, so whoever sets
// one must put it back.
class TestQAUtil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The results in setDefDates_data assume a working year from
    // 1 April 2023 to 31 March 2024, and no test sets that year itself.
    void initTestCase() { corefix::useSampleYear(); }
    // Runs after every test and every data row, also after a failed one, so a day fixed by one
    // test cannot reach the next.
    void cleanup() { testsupport::coreSwitches().releaseToday(); }

    // With a text given, the search goes by text; with an empty text it goes by id. The passed
    // column pins how the combo gets there: a text search steps the selection through the items,
    // while an id search jumps straight to its target.
    void selCombo_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("passed"); // selection changes, in order
        // Case and outer blanks are ignored on both sides, so " BANANA" meets "  Banana ". The
        // selection passes item 0 before it stops at 1, and the item keeps its own blanks when
        // shown.
        QTest::newRow("text in other case and blanks")
            << true << false << -1 << 0 << " BANANA" << 1 << "  Banana " << QList<int>{0, 1};
        // "Apple" at 0 wins over "apple" at 3: an exact match in case gets no preference, only the
        // position counts.
        QTest::newRow("same text twice: the first")
            << true << false << -1 << 0 << "apple" << 0 << "Apple" << QList<int>{0};
        // The search visits all five items, ends at -1, and then leaves the wanted text in the
        // edit line.
        QTest::newRow("no match, editable")
            << true << false << -1 << 0 << "Fig" << -1 << "Fig" << QList<int>{0, 1, 2, 3, 4, -1};
        // The same walk as in the editable case, but without an edit line there is nowhere to put
        // the text, so the combo shows nothing.
        QTest::newRow("no match, list only")
            << false << false << -1 << 0 << "Fig" << -1 << "" << QList<int>{0, 1, 2, 3, 4, -1};
        // Three blanks must not be treated as an empty text. If they were, the lookup would go by
        // id 0, find item 2, which is already current, and report no change at all.
        QTest::newRow("blanks are a text")
            << true << false << 2 << 0 << "   " << -1 << "   " << QList<int>{0, 1, 2, 3, 4, -1};
        // With no items the index stays at -1 from start to end, so no change is signalled, yet
        // the text still reaches the edit line.
        QTest::newRow("text, empty list") << true << true << -1 << 0 << "Fig" << -1 << "Fig" << QList<int>{};
        // One direct change from 2 to -1, without a walk through the items.
        QTest::newRow("id -1 clears") << false << false << 2 << -1 << "" << -1 << "" << QList<int>{-1};
        // Unlike a text without a match, an id without a match leaves the selection alone and
        // signals nothing.
        QTest::newRow("unknown id keeps the selection")
            << false << false << 2 << 42 << "" << 2 << "Cherry" << QList<int>{};
        // Item 2 has no data, and missing data reads as 0, so id 0 selects it. The single change
        // from 4 to 2 shows there is no walk.
        QTest::newRow("id 0 finds an item without id")
            << false << false << 4 << 0 << "" << 2 << "Cherry" << QList<int>{2};
        // Items 1 and 4 both carry id 5, and the lower index is taken.
        QTest::newRow("same id twice: the first")
            << false << false << -1 << 5 << "" << 1 << "  Banana " << QList<int>{1};
    }
    void selCombo() {
        QFETCH(bool, editable);
        QFETCH(bool, emptyList);
        QFETCH(int, start);
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, shown);
        QFETCH(QList<int>, passed);
        QComboBox box;
        box.setEditable(editable);
        if (!emptyList) {
            QAUtil01::AddComboItem(&box, QStringLiteral("Apple"), 3);
            QAUtil01::AddComboItem(&box, QStringLiteral("  Banana "), 5);
            // Added past AddComboItem on purpose, so that its item data is an invalid QVariant and
            // not a stored number.
            box.addItem(QStringLiteral("Cherry")); // no item data at all
            QAUtil01::AddComboItem(&box, QStringLiteral("apple"), 9);
            QAUtil01::AddComboItem(&box, QStringLiteral("Date"), 5);
        }
        // Qt makes the first item current when an empty combo is filled, so a start of -1 has to
        // be set explicitly. It is done before the connection below, which keeps this change out
        // of the recorded list.
        box.setCurrentIndex(start);
        QList<int> seen;
        connect(&box, &QComboBox::currentIndexChanged, &box, [&](int i) { seen << i; });
        // Records the messages shown from here on; the count of 0 at the end proves that no case,
        // found or not, bothers the user.
        testsupport::Prompts prompts;
        QAUtil01::SelCombo(&box, id, text);
        QCOMPARE(box.currentIndex(), index);
        QCOMPARE(box.currentText(), shown);
        QCOMPARE(seen, passed);
        QCOMPARE(prompts.count(), 0);
    }

    // Ids of zero or less read back as 0, the same as an item without data, so such items cannot
    // be told apart by id.
    void addComboItemKeepsIdsAboveZero() {
        QComboBox box;
        QAUtil01::AddComboItem(&box, QStringLiteral("A"), 7);
        QAUtil01::AddComboItem(&box, QStringLiteral("B"), 0);
        QAUtil01::AddComboItem(&box, QStringLiteral("C"), -3);
        QCOMPARE(box.itemData(0).toInt(), 7);
        QCOMPARE(box.itemData(1).toInt(), 0);
        QCOMPARE(box.itemData(2).toInt(), 0);
        // Both B and C read as id 0 and the first of them wins. A was made current when it was
        // added, so index 1 is a real move and not the starting state.
        QAUtil01::SelCombo(&box, 0, {});
        QCOMPARE(box.currentIndex(), 1);
    }

    // Two windows without a parent, neither of them ever shown: being a top-level widget is enough
    // to be reached. Object names are matched without regard to case, as cboPrd and cmbPrd, and
    // both combos and list widgets receive the item.
    void addPrdToCombosReachesEveryOpenWindow() {
        auto w1 = std::make_unique<QWidget>();
        auto* a = new QComboBox(w1.get());
        a->setObjectName(QStringLiteral("cboPrd"));
        auto* b = new QComboBox(w1.get());
        b->setObjectName(QStringLiteral("CMBPRD"));
        auto* other = new QComboBox(w1.get());
        other->setObjectName(QStringLiteral("cboParty"));
        auto w2 = std::make_unique<QWidget>();
        // The list sits inside a frame, so the search has to go below the window's direct
        // children.
        auto* frame = new QFrame(w2.get());
        auto* list = new QListWidget(frame);
        list->setObjectName(QStringLiteral("CboPrd"));
        // The name fits but the type does not: a line edit has no list to add to, and its text
        // must stay empty.
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QStringLiteral("cmbprd"));
        QAUtil01::AddPrdToCombos(12, QStringLiteral("Steel Rod"));
        QCOMPARE(a->count(), 1);
        QCOMPARE(a->itemText(0), QStringLiteral("Steel Rod"));
        QCOMPARE(a->itemData(0).toInt(), 12);
        QCOMPARE(b->count(), 1);
        QCOMPARE(other->count(), 0);
        QCOMPARE(list->count(), 1);
        // Qt::UserRole is also the role QComboBox::itemData uses by default, so id lookups work
        // the same way for both kinds of list.
        QCOMPARE(list->item(0)->data(Qt::UserRole).toInt(), 12);
        QCOMPARE(edit->text(), QString());
    }

    // The date offered is that of the last document, or today when none is set, moved to the
    // nearest end of the working year if it falls outside.
    void setDefDates_data() {
        QTest::addColumn<QDate>("lastDoc");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        // An invalid QDate stands for "no document yet", so today is used, and 15 September 2023
        // lies inside the year.
        QTest::newRow("unset, today inside") << QDate() << QDate(2023, 9, 15) << QDate(2023, 9, 15);
        // The last document's date goes before today, and the year's last day still counts as
        // inside, so it is kept as it is.
        QTest::newRow("last document on the last day")
            << QDate(2024, 3, 31) << QDate(2023, 9, 15) << QDate(2024, 3, 31);
        // 2 April 2024 lies past the end of the year and is pulled back to 31 March 2024. Here the
        // working year is the earlier one, not the document.
        QTest::newRow("earlier year") << QDate(2024, 4, 2) << QDate(2025, 1, 1) << QDate(2024, 3, 31);
        // 2 April 2022 lies before the year and is moved forward to its first day.
        QTest::newRow("later year") << QDate(2022, 4, 2) << QDate(2023, 1, 1) << QDate(2023, 4, 1);
    }
    void setDefDates() {
        QFETCH(QDate, lastDoc);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        // SetDefDates takes only the window; the document date and the current day reach it
        // through shared state, so both must be in place before the call.
        Globals::dtLastDocDate = lastDoc;
        testsupport::coreSwitches().fixToday(today);
        QWidget window;
        // 1 January 2000 is outside the working year and equals no expected result, so a picker
        // that was passed over is noticed.
        auto* top = new QDateEdit(QDate(2000, 1, 1), &window);
        auto* frame = new QFrame(&window);
        // The picker inside a frame shows that nested date edits are set as well as direct
        // children.
        auto* nested = new QDateEdit(QDate(2000, 1, 1), frame);
        auto* text = new QLineEdit(QStringLiteral("keep"), &window);
        QAUtil01::SetDefDates(&window);
        QCOMPARE(top->date(), expected);
        QCOMPARE(nested->date(), expected);
        QCOMPARE(text->text(), QStringLiteral("keep"));
        // Back to the unset state, because this global would otherwise carry the date into later
        // tests.
        Globals::dtLastDocDate = QDate();
    }

    // A window without date edits and a null window are both accepted: nothing changes and no
    // message appears.
    void setDefDatesWithoutPickers() {
        QWidget window;
        auto* text = new QLineEdit(QStringLiteral("keep"), &window);
        testsupport::Prompts prompts;
        QAUtil01::SetDefDates(&window);
        QAUtil01::SetDefDates(nullptr);
        QCOMPARE(text->text(), QStringLiteral("keep"));
        QCOMPARE(prompts.count(), 0);
    }

    // FormDef1 ties a company and document kind to lines in FormDef2. Only its row 1 (NewId 1,
    // DocId 170) fits this call; row 2 has another kind and row 3 another company, and both would
    // hide txtLRNo. Required 0 hides a control and 1 shows it. The company is not an argument of
    // the call, so the match on NewId 1 rests on state set outside this slot.
    void applyFormCustom() {
        TempDb db(QStringLiteral(
            "CREATE TABLE FormDef1 (FormDef1Id INTEGER, NewId INTEGER, DocId INTEGER);"
            "CREATE TABLE FormDef2 (FormDef2Id INTEGER, FormDef1Id INTEGER, CtrlType TEXT, CtrlName TEXT, "
            "  CtrlLblName TEXT, Ctrlname2 TEXT, Required INTEGER);"
            "INSERT INTO FormDef1 VALUES (1, 1, 170); INSERT INTO FormDef1 VALUES (2, 1, 2);"
            "INSERT INTO FormDef1 VALUES (3, 2, 170);"
            "INSERT INTO FormDef2 VALUES (1, 1, 'FG', '', '', '2', 0);"
            "INSERT INTO FormDef2 VALUES (2, 1, 'FG', '', '', '3', 1);"
            "INSERT INTO FormDef2 VALUES (3, 1, 'TXT', 'TXTREMARKS', 'lblRemarks', '', 0);"
            "INSERT INTO FormDef2 VALUES (4, 1, 'TXT', 'txtVehNo', '', '', 1);"
            "INSERT INTO FormDef2 VALUES (5, 2, 'TXT', 'txtLRNo', '', '', 0);"
            "INSERT INTO FormDef2 VALUES (6, 3, 'TXT', 'txtLRNo', '', '', 0);"));
        QWidget window;
        auto* fg = new QTableWidget(2, 5, &window);
        fg->setObjectName(QStringLiteral("Fg"));
        // A known width for every column, so that a hidden column (0) and an untouched one (50)
        // can be told apart exactly.
        for (int c = 0; c < 5; ++c)
            fg->setColumnWidth(c, 50);
        // Sets the object name and hands the widget back as QWidget*, so edits and labels can be
        // created, named and kept in one expression.
        const auto named = [&](QWidget* w, const char* name) {
            w->setObjectName(QString::fromLatin1(name));
            return w;
        };
        QWidget* remarks = named(new QLineEdit(&window), "txtRemarks");
        QWidget* label = named(new QLabel(&window), "lblRemarks");
        QWidget* vehicle = named(new QLineEdit(&window), "txtVehNo");
        QWidget* lr = named(new QLineEdit(&window), "txtLRNo");
        // Its object name is empty, and so are CtrlName and CtrlLblName in the first grid line,
        // which has Required 0. An empty name in the table must match no control, or this edit
        // would be hidden.
        QWidget* unnamed = new QLineEdit(&window);
        // Hidden beforehand so that the later check proves Required 1 brings a control back, and
        // does not merely leave it alone.
        vehicle->hide();
        testsupport::Prompts prompts;
        QAUtil01::ApplyFormCustom(db.cn(), &window, 170);
        // For a grid line the column number comes from Ctrlname2: "2" with Required 0 sets that
        // column's width to 0, while "3" with Required 1 keeps its 50.
        QCOMPARE(fg->columnWidth(2), 0);
        QCOMPARE(fg->columnWidth(3), 50);
        QCOMPARE(fg->columnWidth(1), 50);
        // isHidden() is used and not isVisible(), because the window is never shown and all its
        // children would count as invisible. The stored name TXTREMARKS matches txtRemarks in
        // spite of its case, and the label named in CtrlLblName goes with it.
        QVERIFY(remarks->isHidden());
        QVERIFY(label->isHidden());
        QVERIFY(!vehicle->isHidden());
        QVERIFY(!lr->isHidden()); // rows of another kind or company
        QVERIFY(!unnamed->isHidden());
        QCOMPARE(prompts.count(), 0);
    }

    // The database has neither of the two definition tables. The call must not throw but show one
    // message to the user.
    void applyFormCustomWithoutItsTables() {
        TempDb db;
        QWidget window;
        testsupport::Prompts prompts;
        // The expectation has to be registered before the call that brings the message up.
        prompts.expect(
            QStringLiteral("This is new release of 'Quorvane'. Please make X1, X2 files for this company. "
                           "For assistance please contact\n\n"));
        QAUtil01::ApplyFormCustom(db.cn(), &window, 170);
        QVERIFY(prompts.allConsumed());
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Important message"));
        QCOMPARE(prompts.shown().first().flags, ui::mb::Exclamation);
    }

    // Takes the tax from the product's latest rate row on or before the date and writes it into
    // the grid's current row. Row 3 has rate type 2 and row 4 a tax rate of 0, and neither may be
    // picked.
    void taxFromRateFillsTheCurrentRow() {
        TempDb db(
            QString::fromLatin1(kRates) +
            QStringLiteral(
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, RateType, RateDate, TaxType, TaxRate) "
                "  VALUES (1, 1, 5, 1, '2023-05-01', 2, 4);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, RateType, RateDate, TaxType, TaxRate) "
                "  VALUES (2, 1, 5, 1, '2023-08-01', 3, 12.5);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, RateType, RateDate, TaxType, TaxRate) "
                "  VALUES (3, 1, 5, 2, '2023-06-01', 9, 9);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, RateType, RateDate, TaxType, TaxRate) "
                "  VALUES (4, 1, 5, 1, '2023-07-01', 6, 0);"));
        QTableWidget grid(3, 40);
        // The target row is not passed to the call; it is the grid's current row, so it has to be
        // chosen first.
        grid.setCurrentCell(1, 0);
        // On 15 July, row 4 (1 July) is the nearest but has tax rate 0, and row 3 (1 June) has the
        // other rate type, so row 1 of 1 May gives type 2 to column 30 and rate 4 to column 21.
        QAUtil01::FillTaxFromRate(&grid, {}, 5, QDate(2023, 7, 15), db.cn(), 30, 21);
        QCOMPARE(grid.item(1, 30)->text(), QStringLiteral("2"));
        QCOMPARE(grid.item(1, 21)->text(), QStringLiteral("4"));
        // The date equals that of row 2, which shows that a rate holds from its own day on.
        QAUtil01::FillTaxFromRate(&grid, {}, 5, QDate(2023, 8, 1), db.cn(), 30, 21);
        QCOMPARE(grid.item(1, 21)->text(), QStringLiteral("12.5"));
        // No item was ever created in row 0, so only the current row is written.
        QVERIFY(!grid.item(0, 21));
        QAUtil01::FillTaxFromRate(&grid, {}, 5, QDate(2023, 4, 30), db.cn(), 30, 21); // nothing that early
        // When nothing is found the cell keeps its former value; it is not cleared.
        QCOMPARE(grid.item(1, 21)->text(), QStringLiteral("12.5"));
    }

    // A what of 1 asks for the tax type and 2 for the tax rate. The search goes from the product
    // to its group and then to the main group, and stops at the first level with a usable row.
    void taxByLevel_data() {
        QTest::addColumn<int>("prdId");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("what");
        QTest::addColumn<double>("result");
        // Row 1, of 1 May, is the product's latest before 1 August. Its DefType is stored as '1 ',
        // so the trailing blank must not prevent the match.
        QTest::newRow("product type") << 1 << QDate(2023, 8, 1) << 1 << 2.0;
        // By 1 October row 2 of 1 September has taken over, with rate 5.
        QTest::newRow("product, latest rate") << 1 << QDate(2023, 10, 1) << 2 << 5.0;
        // Row 3, of 10 April, does lie before this date, but its tax type is 0, so it does not
        // count as a find and the search moves on to group 10, which has type 1.
        QTest::newRow("product rows only later: group") << 1 << QDate(2023, 4, 15) << 1 << 1.0;
        // Product 2 has no rows of its own, so the rate 12.5 comes from its group 10.
        QTest::newRow("group rate") << 2 << QDate(2023, 8, 1) << 2 << 12.5;
        // Neither product 3 nor group 20 has a row; main group 100 supplies type 4.
        QTest::newRow("main group") << 3 << QDate(2023, 8, 1) << 1 << 4.0;
        // The only row for product 4 belongs to company 2 and must not be used, and group 30 and
        // main group 300 have none.
        QTest::newRow("nothing at any level") << 4 << QDate(2023, 8, 1) << 1 << 0.0;
        QTest::newRow("before every row") << 3 << QDate(2020, 1, 1) << 1 << 0.0;
        // Any tax asked for by a number other than these two cases must not fall into one of them;
        // here 3 gives 0 although the product has a valid row.
        QTest::newRow("unknown what") << 1 << QDate(2023, 8, 1) << 3 << 0.0;
    }
    // In PrtyWRate the PrdId column holds the id of the level that DefType names: a product for 1,
    // a group for 2 and a main group for 3. So 10 and 100 in the rate rows are group ids taken
    // from PrdGrpMst, not products.
    void taxByLevel() {
        QFETCH(int, prdId);
        QFETCH(QDate, date);
        QFETCH(int, what);
        QFETCH(double, result);
        TempDb db(
            QString::fromLatin1(kRates) +
            QStringLiteral(
                "CREATE TABLE PrdMst (PrdId INTEGER, PrdGrpId INTEGER);"
                "CREATE TABLE PrdGrpMst (PrdGrpId INTEGER, NewId INTEGER, PrdGrpMnId INTEGER);"
                "INSERT INTO PrdMst VALUES (1, 10); INSERT INTO PrdMst VALUES (2, 10);"
                "INSERT INTO PrdMst VALUES (3, 20); INSERT INTO PrdMst VALUES (4, 30);"
                "INSERT INTO PrdGrpMst VALUES (10, 1, 100); INSERT INTO PrdGrpMst VALUES (20, 1, 100);"
                "INSERT INTO PrdGrpMst VALUES (30, 1, 300);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, DefType, RateDate, TaxType, TaxRate) "
                "  VALUES (1, 1, 1, '1 ', '2023-05-01', 2, 4);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, DefType, RateDate, TaxType, TaxRate) "
                "  VALUES (2, 1, 1, '1', '2023-09-01', 3, 5);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, DefType, RateDate, TaxType, TaxRate) "
                "  VALUES (3, 1, 1, '1', '2023-04-10', 0, 7);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, DefType, RateDate, TaxType, TaxRate) "
                "  VALUES (4, 1, 10, '2', '2023-04-01', 1, 12.5);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, DefType, RateDate, TaxType, TaxRate) "
                "  VALUES (5, 1, 100, '3', '2023-04-01', 4, 2);"
                "INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, DefType, RateDate, TaxType, TaxRate) "
                "  VALUES (6, 2, 4, '1', '2023-04-01', 8, 8);"));
        testsupport::Prompts prompts;
        QCOMPARE(QAUtil01::GetTaxByLevel(prdId, date, 1, db.cn(), what), result);
        QCOMPARE(prompts.count(), 0);
    }

    // The value is the sum of Qty times Rate over the document lines. Documents 1 and 2 lie on the
    // first and last day of the range, so both ends must count. The others are each off in one
    // point: 3 in its document kind, 4 in its company, 5 in its date.
    void salesValue() {
        TempDb db(QStringLiteral(
            "CREATE TABLE SP (SPId INTEGER, NewId INTEGER, OldId INTEGER, DocId INTEGER, DocDate TEXT, "
            "Act1Id INTEGER);"
            "CREATE TABLE SPDet (SPId INTEGER, Qty REAL, Rate REAL);"
            "INSERT INTO SP VALUES (1, 1, 1, 165, '2023-05-01', 40); INSERT INTO SPDet VALUES (1, 3, 10.1);"
            "INSERT INTO SPDet VALUES (1, 1, 0.2);"
            "INSERT INTO SP VALUES (2, 1, 1, 165, '2023-05-31', 41); INSERT INTO SPDet VALUES (2, 2, 5);"
            "INSERT INTO SP VALUES (3, 1, 1, 170, '2023-05-10', 40); INSERT INTO SPDet VALUES (3, 1, 100);"
            "INSERT INTO SP VALUES (4, 2, 1, 165, '2023-05-10', 40); INSERT INTO SPDet VALUES (4, 1, 100);"
            "INSERT INTO SP VALUES (5, 1, 1, 165, '2023-06-01', 40); INSERT INTO SPDet VALUES (5, 1, 100);"));
        const QDate from(2023, 5, 1), to(2023, 5, 31);
        // 3 × 10.1 + 1 × 0.2 = 30.5, both lines of document 1.
        QCOMPARE(QAUtil01::GetSalesValue(40, from, to, db.cn(), 1, 1), 30.5);
        // Account 0 means all accounts, so the 2 × 5 of document 2 is added.
        QCOMPARE(QAUtil01::GetSalesValue(0, from, to, db.cn(), 1, 1), 40.5);
        // Account 41 has a document on 31 May only, so a range of the single day 1 May gives 0 and
        // not an error.
        QCOMPARE(QAUtil01::GetSalesValue(41, from, from, db.cn(), 1, 1), 0.0);
        QCOMPARE(QAUtil01::GetSalesValue(99, from, to, db.cn(), 1, 1), 0.0);
    }

    // The fourth argument chooses the figure: 1 gives the output quantity from BOM1, 2 the input
    // quantity of the given product from BOM2. The last argument is the company.
    void bomQuantities() {
        TempDb db(QStringLiteral(
            "CREATE TABLE BOM1 (BOM1Id INTEGER, OpQty REAL);"
            "CREATE TABLE BOM2 (BOM2Id INTEGER, BOM1Id INTEGER, IPPrdId INTEGER, IPQty REAL, NewId INTEGER);"
            "INSERT INTO BOM1 VALUES (1, 25); INSERT INTO BOM2 VALUES (1, 1, 7, 2.5, 1);"
            "INSERT INTO BOM2 VALUES (2, 1, 8, 9, 2);"));
        QCOMPARE(QAUtil01::GetBomQty(db.cn(), 1, 0, 1, 1).toDouble(), 25.0);
        QCOMPARE(QAUtil01::GetBomQty(db.cn(), 1, 7, 2, 1).toDouble(), 2.5);
        QCOMPARE(QAUtil01::GetBomQty(db.cn(), 1, 8, 2, 1).toDouble(), 0.0); // another company's input
        QCOMPARE(QAUtil01::GetBomQty(db.cn(), 1, 8, 2, 2).toDouble(), 9.0); // ... asked for by that company
        // An unknown BOM reads as 0, which a caller cannot tell from a stored 0.
        QCOMPARE(QAUtil01::GetBomQty(db.cn(), 2, 0, 1, 1).toDouble(), 0.0);
        // An unknown choice gives an invalid QVariant, so here, unlike for a row that is not
        // found, isValid() tells the difference.
        QVERIFY(!QAUtil01::GetBomQty(db.cn(), 1, 7, 3, 1).isValid());
        TempDb empty; // errors reach the caller
        QVERIFY_THROWS_EXCEPTION(db::DbError, QAUtil01::GetBomQty(empty.cn(), 1, 7, 2, 1));
    }

    // The flag is kept as text and read as a whole number: '007' gives 7, while '00x' is no number
    // as a whole and gives 0, as do NULL and a product that does not exist.
    void productExtFlag() {
        TempDb db(
            QStringLiteral("CREATE TABLE PrdMst (PrdId INTEGER, PrdExt1 TEXT);"
                           "INSERT INTO PrdMst VALUES (1, '007'); INSERT INTO PrdMst VALUES (2, '00');"
                           "INSERT INTO PrdMst VALUES (3, '00x'); INSERT INTO PrdMst VALUES (4, NULL);"));
        QCOMPARE(int(QAUtil01::GetPrdExtFlag(1, db.cn())), 7);
        QCOMPARE(int(QAUtil01::GetPrdExtFlag(2, db.cn())), 0);
        QCOMPARE(int(QAUtil01::GetPrdExtFlag(3, db.cn())), 0);
        QCOMPARE(int(QAUtil01::GetPrdExtFlag(4, db.cn())), 0);
        QCOMPARE(int(QAUtil01::GetPrdExtFlag(9, db.cn())), 0);
        TempDb empty;
        testsupport::Prompts prompts; // errors are passed over in silence
        QCOMPARE(int(QAUtil01::GetPrdExtFlag(1, empty.cn())), 0);
        QCOMPARE(prompts.count(), 0);
    }

    // The previous year is the company's entry in OldMst that ends the day before the given first
    // day. ChkLastYear tells whether there is one; OpenLastYear also opens the database named in
    // DbName.
    void previousYear() {
        TempDb db(QStringLiteral(
            "CREATE TABLE OldMst (NewId INTEGER, OldId INTEGER, OldFrDt TEXT, OldToDt TEXT, DbName TEXT);"
            "INSERT INTO OldMst VALUES (1, 1, '2022-04-01', '2023-03-31', 'Y22.sdb');"
            "INSERT INTO OldMst VALUES (1, 2, '2023-04-01', '2024-03-31', 'Y23.sdb');"
            "INSERT INTO OldMst VALUES (2, 3, '2022-04-01', '2023-03-31', '../Y22.sdb');"
            "INSERT INTO OldMst VALUES (3, 4, '2022-04-01', '2023-03-31 00:00:00', 'Gone.sdb');"));
        // The earlier year's database holds one known row, which later proves that this very file
        // was opened.
        db.create(QStringLiteral("Y22.sdb"),
                  QStringLiteral("CREATE TABLE SP (OldId INTEGER); INSERT INTO SP VALUES (1);"));
        // DbName is looked up in the program folder, so that folder is pointed at the temporary
        // one, where Y22.sdb was just made.
        Paths::setProgramFolder(db.folder());
        const QDate first(2023, 4, 1);
        // A year starting on 1 April 2023 needs one that ends on 31 March 2023, which row 1
        // supplies.
        QVERIFY(QAUtil01::ChkLastYear(first, 1, 2, db.cn()));
        // No entry of company 1 ends on 31 March 2022, so its first year has no predecessor.
        QVERIFY(!QAUtil01::ChkLastYear(QDate(2022, 4, 1), 1, 1, db.cn()));
        QVERIFY(!QAUtil01::ChkLastYear(first, 9, 2, db.cn()));
        // Gone.sdb does not exist and the answer is still true: this check goes by the table alone
        // and does not look for the file.
        QVERIFY(QAUtil01::ChkLastYear(first, 3, 4, db.cn())); // a stored time of day does not matter
        auto prev = QAUtil01::OpenLastYear(first, 1, 2, db.cn());
        QVERIFY(prev.has_value());
        QCOMPARE(prev->scalar(QStringLiteral("SELECT OldId FROM SP")).toInt(), 1);
        // Having no earlier year is a normal outcome and gives an empty optional, in contrast to
        // the two errors below.
        QVERIFY(!QAUtil01::OpenLastYear(QDate(2022, 4, 1), 1, 1, db.cn()).has_value());
        // a stored name that leaves the program folder, or a missing file, is an error for the caller
        QVERIFY_THROWS_EXCEPTION(db::DbError, QAUtil01::OpenLastYear(first, 2, 3, db.cn()));
        QVERIFY_THROWS_EXCEPTION(db::DbError, QAUtil01::OpenLastYear(first, 3, 4, db.cn()));
        // The folder setting outlives this test, so it is cleared again.
        Paths::setProgramFolder({});
    }

    // The prefix P'O contains a quote, so it has to reach the SQL as a value and not break the
    // statement. Only rows that agree in company, year, document kind, prefix and number may be
    // renumbered.
    void renumAgDoc() {
        TempDb db(QStringLiteral(
            "CREATE TABLE AgA1 (NewId INTEGER, OldId INTEGER, DocId INTEGER, DocPref TEXT, DocNo INTEGER);"
            "CREATE TABLE AgA2 (NewId INTEGER, OldId INTEGER, DocId INTEGER, DocPref TEXT, DocNo INTEGER);"
            "INSERT INTO AgA1 VALUES (1, 1, 2, 'P''O', 5); INSERT INTO AgA1 VALUES (1, 1, 2, 'P''O', 6);"
            "INSERT INTO AgA1 VALUES (1, 2, 2, 'P''O', 5);"
            "INSERT INTO AgA2 VALUES (1, 1, 2, 'P''O', 5); INSERT INTO AgA2 VALUES (1, 1, 2, 'P''O', 5);"));
        // Old prefix and number come first, then the new ones, then document kind 2, company 1 and
        // year 1.
        QAUtil01::RenumAgDoc(db.cn(), QStringLiteral("P'O"), 5, QStringLiteral("NEW"), 9, 2, 1, 1);
        QCOMPARE(db.cn()
                     .scalar(QStringLiteral("SELECT count(*) FROM AgA1 WHERE DocPref = 'NEW' AND DocNo = 9"))
                     .toInt(),
                 1);
        // Both tables are updated, and in AgA2 every matching row is, not just one.
        QCOMPARE(db.cn()
                     .scalar(QStringLiteral("SELECT count(*) FROM AgA2 WHERE DocPref = 'NEW' AND DocNo = 9"))
                     .toInt(),
                 2);
        // Left as they were: the row with number 6 and the one of year 2.
        QCOMPARE(db.cn().scalar(QStringLiteral("SELECT count(*) FROM AgA1 WHERE DocPref = 'P''O'")).toInt(),
                 2);
    }

    // Ids are given out as 1 in an empty table and then counted upward. The current day is fixed
    // because it is written to both EDT and MDT.
    void addUnit() {
        testsupport::coreSwitches().fixToday(QDate(2023, 9, 15));
        TempDb db(QStringLiteral("CREATE TABLE UnitMst (UnitId INTEGER, UnitName TEXT, UnitSName TEXT, "
                                 "Unit2Id INTEGER, UnitConv REAL, "
                                 "  MOut TEXT, WID INTEGER, EDT TEXT, MDT TEXT, LocIdD INTEGER, LocIdS "
                                 "INTEGER, LocId INTEGER, UnitIdOL INTEGER);"));
        QCOMPARE(int(QAUtil01::AddUnit(db.cn(), QStringLiteral("Kg"))), 1);
        QCOMPARE(int(QAUtil01::AddUnit(db.cn(), QStringLiteral("Kg"))), 2); // no test for an existing name
        db::Recordset rs = db.cn().query(QStringLiteral("SELECT * FROM UnitMst WHERE UnitId = 2"));
        QCOMPARE(rs["UnitName"].toString(), QStringLiteral("Kg"));
        // toString() makes an empty string of NULL too, so this holds for either.
        QCOMPARE(rs["UnitSName"].toString(), QString());
        QCOMPARE(rs["MOut"].toString(), QStringLiteral("0"));
        QCOMPARE(rs["EDT"].toString(), QStringLiteral("2023-09-15"));
        QCOMPARE(rs["MDT"].toString(), QStringLiteral("2023-09-15"));
        QCOMPARE(rs["Unit2Id"].toInt(), 0);

        TempDb empty;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        // The database error is caught inside: the user sees one message and the caller gets 0,
        // which is no valid unit id, in place of an exception.
        QCOMPARE(int(QAUtil01::AddUnit(empty.cn(), QStringLiteral("Kg"))), 0);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Informaiton message"));
        QVERIFY(prompts.allConsumed());
    }

    // Products, their first name parts and groups; product 30 exists.
    static QString productTables() {
        // Group 9 belongs to company 2. Of company 1's two groups, number 4 is inserted last, so a
        // test that expects 4 shows that insertion order does not decide.
        return QStringLiteral(
            "CREATE TABLE PrdMst1 (PrdId1 INTEGER, NewID INTEGER, PrdName1 TEXT);"
            "CREATE TABLE PrdGrpMst (PrdGrpId INTEGER, NewId INTEGER, PrdGrpName TEXT, PrdGrpMnId INTEGER);"
            "INSERT INTO PrdGrpMst VALUES (9, 2, 'Other', 0); INSERT INTO PrdGrpMst VALUES (6, 1, 'Raw', 0);"
            "INSERT INTO PrdGrpMst VALUES (4, 1, 'Bought', 0);"
            "CREATE TABLE PrdMst (PrdId INTEGER, NewID INTEGER, PrdName TEXT, PrdSpec TEXT, PrdCode TEXT, "
            "Prdtype TEXT, "
            "  PrdGrpId INTEGER, PrdUnit1Id INTEGER, PrdMinLevel REAL, PrdMaxLevel REAL, PrdReOrd REAL, "
            "PrdTerifCls TEXT, "
            "  PrdIdMark TEXT, PrdChaptHead TEXT, PrdNoCtrl TEXT, PrdExt1 TEXT, PrdExt2 TEXT, PrdId1 "
            "INTEGER, "
            "  PrdId2 INTEGER, PrdId3 INTEGER, PrdId4 INTEGER, PrdId5 INTEGER, UserId INTEGER);"
            "INSERT INTO PrdMst (PrdId, NewID, PrdName) VALUES (30, 1, 'Old');");
    }

    // Each call makes a new product, even for a name that differs only in case and blanks, but the
    // two share one row in the table of first name parts.
    void addProduct() {
        TempDb db(productTables());
        testsupport::Prompts prompts;
        // One above the highest existing id, 30.
        QCOMPARE(QAUtil01::AddProduct(QStringLiteral("Steel Rod"), 1, {}, db.cn()), 31);
        // The name matches the first product's after folding, and yet a new product comes out;
        // only the name part is looked up and reused.
        QCOMPARE(QAUtil01::AddProduct(QStringLiteral("  STEEL rod "), 1, {}, db.cn()), 32);
        QCOMPARE(count(db.cn(), QStringLiteral("PrdMst1")), 1);
        QCOMPARE(count(db.cn(), QStringLiteral("PrdMst")), 3);
        {
            // The inner scope closes this recordset before the table it reads is dropped further
            // down.
            db::Recordset rs = db.cn().query(QStringLiteral("SELECT * FROM PrdMst WHERE PrdId = 32"));
            // The name is stored as typed; blanks and case are only evened out for the comparison
            // of name parts.
            QCOMPARE(rs["PrdName"].toString(), QStringLiteral("  STEEL rod "));
            QCOMPARE(rs["Prdtype"].toString(), QStringLiteral("3"));
            QCOMPARE(rs["PrdGrpId"].toInt(), 4);
            QCOMPARE(rs["PrdUnit1Id"].toInt(), 1);
            QCOMPARE(rs["PrdNoCtrl"].toString(), QStringLiteral("0"));
            QCOMPARE(rs["PrdId1"].toInt(), 1);
            QCOMPARE(rs["PrdId2"].toInt(), 0);
            QCOMPARE(rs["UserId"].toInt(), 0);
            QCOMPARE(prompts.count(), 0);
        }

        // A failed product leaves no name part behind.
        db.cn().execute(QStringLiteral("DROP TABLE PrdMst"));
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QCOMPARE(QAUtil01::AddProduct(QStringLiteral("Copper"), 1, {}, db.cn()), 0);
        QVERIFY(prompts.allConsumed());
        // Still the single row for Steel Rod: nothing of Copper remains, although its name part
        // was not yet in the table.
        QCOMPARE(count(db.cn(), QStringLiteral("PrdMst1")), 1);
    }

    // É against é and Ü against ü have to match as well. A comparison that folds ASCII letters
    // only would make a second name part here.
    void productNamePartsMatchBeyondAscii() {
        TempDb db(productTables());
        testsupport::Prompts prompts;
        QCOMPARE(QAUtil01::AddProduct(QStringLiteral("Café Müller"), 1, {}, db.cn()), 31);
        QCOMPARE(QAUtil01::AddProduct(QStringLiteral(" CAFÉ MÜLLER"), 1, {}, db.cn()), 32);
        QCOMPARE(count(db.cn(), QStringLiteral("PrdMst1")), 1);
        // Both new products point to the same part, so there is one distinct id.
        QCOMPARE(db.cn()
                     .scalar(QStringLiteral("SELECT count(DISTINCT PrdId1) FROM PrdMst WHERE PrdId > 30"))
                     .toInt(),
                 1);
        QCOMPARE(prompts.count(), 0);
    }

    // A name is cut into pieces of 40 characters, one for each of the tables PrdMst1 to PrdMst5,
    // so at most 200 characters are kept.
    void addProductParts_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("partLengths"); // 0: part not handled
        QTest::newRow("40 characters") << 40 << QList<int>{40, 0, 0, 0, 0};
        QTest::newRow("41 characters") << 41 << QList<int>{40, 1, 0, 0, 0};
        // 4 × 40 + 1 = 161, the shortest name that needs the fifth table.
        QTest::newRow("161 characters") << 161 << QList<int>{40, 40, 40, 40, 1};
        // 230 characters are cut to 200, which fills all five parts; the last 30 are dropped.
        QTest::newRow("longer than 200") << 230 << QList<int>{40, 40, 40, 40, 40};
    }
    void addProductParts() {
        QFETCH(int, length);
        QFETCH(QList<int>, partLengths);
        // There is no group table here, so the product's group can only come from the chooser.
        QString script = QStringLiteral(
            "CREATE TABLE PrdMst (PrdId INTEGER, NewID INTEGER, PrdName TEXT, PrdSpec TEXT, PrdCode TEXT, "
            "Prdtype TEXT, "
            "  PrdGrpId INTEGER, PrdUnit1Id INTEGER, PrdMinLevel REAL, PrdMaxLevel REAL, PrdReOrd REAL, "
            "PrdTerifCls TEXT, "
            "  PrdIdMark TEXT, PrdChaptHead TEXT, PrdNoCtrl TEXT, PrdExt1 TEXT, PrdExt2 TEXT, PrdId1 "
            "INTEGER, "
            "  PrdId2 INTEGER, PrdId3 INTEGER, PrdId4 INTEGER, PrdId5 INTEGER, UserId INTEGER);");
        for (int k = 1; k <= 5; ++k)
            script +=
                QStringLiteral("CREATE TABLE PrdMst%1 (PrdId%1 INTEGER, NewID INTEGER, PrdName%1 TEXT);")
                    .arg(k);
        // Forty small letters a, the first part of the test name in another case, already stored
        // under id 4. The other part tables start empty, so their first id is 1.
        script +=
            QStringLiteral("INSERT INTO PrdMst1 VALUES (4, 1, '%1');").arg(QString(40, QLatin1Char('a')));
        TempDb db(script);
        const QString sys = db.create(QStringLiteral("VLSYSDB.MDB"),
                                      QStringLiteral("CREATE TABLE NewMst (NewId INTEGER, NewRes1 TEXT);"
                                                     "INSERT INTO NewMst VALUES (1, '05');"));
        // The company's settings are read through this global connection and not through an
        // argument, so it must be open before the call. Its NewRes1 of '05' is the source of the 5
        // expected in PrdNoCtrl.
        Globals::cnSysDb2.open(sys, corefix::key());
        QString name;
        // The letter changes every 40 characters: positions 0 to 39 are A, 40 to 79 are B, and so
        // on up to F for the longest name. Each part therefore has its own letter.
        for (int i = 0; i < length; ++i)
            name += QChar(u'A' + (i / 40));
        int asked = 0;
        // Stands in for asking the user. It counts the calls and gives group 7 for company 1 only,
        // so a wrong company id would show up in the stored group.
        const auto chooser = [&](db::Connection&, int newId) {
            ++asked;
            return newId == 1 ? 7 : 0;
        };
        testsupport::Prompts prompts;
        // The blanks around the name must go before it is cut; otherwise every piece would shift
        // by one character and the first would not match the stored part 4.
        QCOMPARE(QAUtil01::AddProductParts(QStringLiteral(" ") + name + QStringLiteral(" "), 1, {}, db.cn(),
                                           chooser),
                 1);
        QCOMPARE(asked, 1);
        QCOMPARE(prompts.count(), 0);
        db::Recordset rs = db.cn().query(QStringLiteral("SELECT * FROM PrdMst WHERE PrdId = 1"));
        QCOMPARE(rs["PrdName"].toString(), name.left(200));
        QCOMPARE(rs["PrdGrpId"].toInt(), 7);
        QCOMPARE(rs["PrdNoCtrl"].toString(), QStringLiteral("5"));
        // Left NULL here, whereas AddProduct stores 0.
        QVERIFY(rs["UserId"].isNull());
        for (int k = 1; k <= 5; ++k) {
            const qint64 partId = rs[QStringLiteral("PrdId%1").arg(k)].toLongLong();
            // A part the name does not reach has no row to look up. Its id reads as 0 either way,
            // whether 0 or NULL is stored.
            if (partLengths[k - 1] == 0) {
                QCOMPARE(partId, qint64(0));
                continue;
            }
            // the first part already exists in another case: it is reused
            QCOMPARE(partId, k == 1 ? qint64(4) : qint64(1));
            // Reads the part back through the id kept in the product, which checks the link and
            // the piece's length together.
            const QString part =
                db.cn()
                    .scalar(QStringLiteral("SELECT PrdName%1 FROM PrdMst%1 WHERE PrdId%1 = ?").arg(k),
                            {partId})
                    .toString();
            QCOMPARE(part.size(), partLengths[k - 1]);
        }
        // Without a chooser the product gets no group, and nothing is asked.
        QCOMPARE(
            QAUtil01::AddProductParts(QStringLiteral("NO GROUP"), 1, {}, db.cn(), QAUtil01::GroupChooser()),
            2);
        QCOMPARE(db.cn().scalar(QStringLiteral("SELECT PrdGrpId FROM PrdMst WHERE PrdId = 2")).toInt(), 0);
        QCOMPARE(prompts.count(), 0);
        // This connection is global and would stay open on a temporary file after the test.
        Globals::cnSysDb2.close();
    }

    // Writes a company's default form, entry and print settings, twice over, to show that a second
    // run rewrites the same rows and adds none. A last run with a table missing shows that nothing
    // is left half done.
    void writeDefSettings() {
        // Builds the three tables from lists of column names, since the caption columns are all
        // TEXT and the switches all INTEGER. The function runs at once and leaves only the
        // finished script.
        const QString formDefScript = [] {
            QString s = QStringLiteral(
                "CREATE TABLE FormDef (FormDefId INTEGER, NewID INTEGER, OldId INTEGER, MenuListId INTEGER, "
                "MenuName TEXT, FormListId INTEGER, FormName TEXT, Ext1 TEXT, Ext2 INTEGER");
            for (const char* c :
                 {"CapQty1",   "CapQty2",  "CapQty3",      "CapQty4",     "CapQty5",      "CapUnit",
                  "CapRate",   "CapAmt",   "CapDisc1Rate", "CapDisc1Val", "CapDisc2Rate", "CapDisc2Val",
                  "CapEXRate", "CapEXVal", "CapECRate",    "CapECVal",    "CapTaxType",   "CapTaxRate",
                  "CapTaxVal", "CapCol1",  "CapCol2",      "CapCol3",     "CapRmk1",      "CapRmk2"})
                s += QStringLiteral(", %1 TEXT").arg(QString::fromLatin1(c));
            s +=
                QStringLiteral(");CREATE TABLE EntFrmDef (EntFrmDefId INTEGER, NewID INTEGER, DocId INTEGER");
            for (const char* c :
                 {"DueDate",   "DocAct",      "DCNo",        "GRNNo",         "PONo",    "BillNo",
                  "DispDocNo", "DispThrough", "Destination", "TermsDelevary", "DiscVal", "STaxVal",
                  "SurVal",    "TOTVal",      "AddOthVal",   "LessOthVal",    "IssDate", "RemvDate",
                  "DocRmk",    "VehNo",       "LRNo",        "FreightVal",    "TPTName", "SMan"})
                s += QStringLiteral(", %1 INTEGER").arg(QString::fromLatin1(c));
            s += QStringLiteral(
                ");CREATE TABLE PrnFrmt (PrnFrmtId INTEGER, NewID INTEGER, OldId INTEGER, DocId INTEGER, "
                "FrmtName TEXT, FrmtListId INTEGER, FormListId INTEGER, RptHdng TEXT);");
            return s;
        }();
        // One form row for company 1 that should be updated in place, and one print row for
        // company 2 that must survive.
        TempDb form(
            formDefScript +
            QStringLiteral("INSERT INTO FormDef (FormDefId, NewID, OldId, MenuListId, MenuName, FormListId, "
                           "FormName, Ext1) "
                           "VALUES (5, 1, 1, 6, 'mnuDC1', 1, 'frmDC', 'old');"
                           "INSERT INTO PrnFrmt (PrnFrmtId, NewID, OldId, DocId) VALUES (3, 2, 1, 7);"));
        const QString sys = form.create(
            QStringLiteral("VLSYSDB.MDB"),
            QStringLiteral("CREATE TABLE NewMst (NewId INTEGER, NewRes1 TEXT);"
                           "INSERT INTO NewMst VALUES (1, '00'); INSERT INTO NewMst VALUES (2, '11');"));
        db::Connection cnSys;
        cnSys.open(sys, corefix::key());
        // The expected counts are the same in both rounds, so a writer that only inserted would
        // fail in the second.
        for (int run = 0; run < 2; ++run) {
            testsupport::Prompts prompts;
            prompts.expect(QStringLiteral("Default setting has been performed."));
            QAUtil01::WriteDefSettings(1, 1, cnSys, form.cn());
            QVERIFY(prompts.allConsumed());
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Informtive message"));
            // The existing row 5 is taken over and two more are added, hence three and not four.
            QCOMPARE(count(form.cn(), QStringLiteral("FormDef")), 3);
            QCOMPARE(count(form.cn(), QStringLiteral("EntFrmDef")), 3);
            // Fourteen rows for company 1 and the one that belongs to company 2.
            QCOMPARE(count(form.cn(), QStringLiteral("PrnFrmt")), 15);
        }
        QCOMPARE(cnSys.scalar(QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = 1")).toString(),
                 QStringLiteral("001626122111012105101201111112200020000000010101"));
        // The settings text of the other company must not change when company 1 is reset.
        QCOMPARE(cnSys.scalar(QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = 2")).toString(),
                 QStringLiteral("11"));
        {
            // The row keeps its id 5 while its old Ext1 is replaced. The scope closes the
            // recordset before the tables are changed again below.
            db::Recordset dc = form.cn().query(QStringLiteral("SELECT * FROM FormDef WHERE FormDefId = 5"));
            QCOMPARE(dc["Ext1"].toString(), QStringLiteral("112221222221000020020"));
            // A single blank, not an empty text, in contrast to CapQty1 in the next check.
            QCOMPARE(dc["CapRmk1"].toString(), QStringLiteral(" "));
            QCOMPARE(dc["CapQty1"].toString(), QString());
        }
        // The new rows got 6 and 7, and the second run used up no further ids.
        QCOMPARE(form.cn().scalar(QStringLiteral("SELECT max(FormDefId) FROM FormDef")).toInt(), 7);
        // The column name is spliced in because it cannot be bound; the document kind is bound. A
        // missing row also reads as 0, so the count of three rows above is what gives the checks
        // for 0 their meaning.
        const auto flag = [&](int docId, const char* column) {
            return form.cn()
                .scalar(QStringLiteral("SELECT %1 FROM EntFrmDef WHERE NewID = 1 AND DocId = ?")
                            .arg(QString::fromLatin1(column)),
                        {docId})
                .toInt();
        };
        QCOMPARE(flag(7, "DCNo"), 1);
        QCOMPARE(flag(8, "DCNo"), 0);
        QCOMPARE(flag(8, "GRNNo"), 1);
        QCOMPARE(flag(8, "BillNo"), 1);
        QCOMPARE(flag(10, "TermsDelevary"), 1);
        QCOMPARE(flag(7, "TermsDelevary"), 0);
        QCOMPARE(flag(10, "TPTName"), 1);
        QCOMPARE(flag(10, "SMan"), 0);
        QCOMPARE(form.cn()
                     .scalar(QStringLiteral("SELECT FrmtName FROM PrnFrmt WHERE NewID = 1 AND DocId = 5"))
                     .toString(),
                 QStringLiteral("RptSLStdVatPrd8X6.rpt"));
        QCOMPARE(form.cn()
                     .scalar(QStringLiteral("SELECT FrmtListId FROM PrnFrmt WHERE NewID = 1 AND DocId = 8"))
                     .toInt(),
                 136);
        QCOMPARE(form.cn().scalar(QStringLiteral("SELECT count(*) FROM PrnFrmt WHERE NewID = 2")).toInt(), 1);

        // A failure part way leaves the form definitions as they were.
        form.cn().execute(QStringLiteral("DROP TABLE PrnFrmt"));
        // The table is emptied first, so any form row written before the failure and not undone
        // would show in the count.
        form.cn().execute(QStringLiteral("DELETE FROM FormDef"));
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QAUtil01::WriteDefSettings(1, 1, cnSys, form.cn());
        QVERIFY(prompts.allConsumed());
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Informative message"));
        QCOMPARE(prompts.shown().first().flags, ui::mb::Exclamation);
        QCOMPARE(count(form.cn(), QStringLiteral("FormDef")), 0);
        // A transaction left open would swallow whatever is written next on this connection.
        QVERIFY(!form.cn().inTransaction());
    }

    // The general rate history of a product. The new rate is compared with the latest row on or
    // before the date: an equal rate on a new day adds nothing, a different one adds a row, and
    // the same day rewrites its row. The last two arguments switch the general and the party row
    // on or off.
    void upRatePrdGeneral() {
        TempDb db(QString::fromLatin1(kRates));
        db::Connection& cn = db.cn();
        const QDate may(2023, 5, 1), june(2023, 6, 1);
        testsupport::Prompts prompts;

        // The sale rate comes from the argument, the other values from the grid row: MRP from
        // column 12, tax type from 30 and tax rate from 21.
        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, may, 0, 1, 100, 1, 1, 0); // first rate: a row
        auto rows = rateRows(cn);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].rateType, 1);
        QCOMPARE(rows[0].actId, 0);
        QCOMPARE(rows[0].date, may);
        QCOMPARE(rows[0].salRate, 100.0);
        QCOMPARE(rows[0].mrp, 12.5);
        QCOMPARE(rows[0].taxType, 30.5);
        QCOMPARE(rows[0].taxRate, 21.5);

        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, may, 0, 1, 110, 1, 1, 0); // same day: rewritten
        // The day counts before the value: the row is rewritten again and no second one appears
        // for that day.
        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, may, 0, 1, 110, 1, 1, 0); // same day and value: rewritten
        rows = rateRows(cn);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].salRate, 110.0);

        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, june, 0, 1, 110, 1, 1, 0); // same rate, new day: nothing
        QCOMPARE(rateRows(cn).size(), 1);
        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, june, 0, 1, 120, 1, 1, 0); // new rate, new day: a row
        rows = rateRows(cn);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].date, june);
        QCOMPARE(rows[1].salRate, 120.0);

        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, june, 0, 3, 999, 1, 1, 0); // kinds 3 and 6 write nothing
        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, june, 0, 6, 999, 1, 1, 0);
        QCOMPARE(rateRows(cn).size(), 2);

        // Only rows on or before the date count: an earlier date starts its own history.
        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, QDate(2023, 4, 10), 0, 1, 120, 1, 1, 0);
        QCOMPARE(rateRows(cn).size(), 3);

        // Purchase rate takes its other values from other columns.
        QAUtil01::UpRatePrd(gridCell, 0, cn, 6, may, 0, 2, 80, 1, 1, 0);
        rows = rateRows(cn);
        QCOMPARE(rows.last().purRate, 80.0);
        QCOMPARE(rows.last().salRate, 29.5);
        QCOMPARE(rows.last().taxType, 34.5);
        QCOMPARE(rows.last().taxRate, 23.5);
        QCOMPARE(prompts.count(), 0);
    }

    // With a party given and both switches on, one call writes two rows: the party's own with rate
    // type 2 and its account, then the general one with type 1 and account 0.
    void upRatePrdParty() {
        TempDb db(QString::fromLatin1(kRates));
        db::Connection& cn = db.cn();
        const QDate may(2023, 5, 1);
        QAUtil01::UpRatePrd(gridCell, 0, cn, 5, may, 40, 1, 100, 1, 1, 1); // party and general
        auto rows = rateRows(cn);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].rateType, 2);
        QCOMPARE(rows[0].actId, 40);
        QCOMPARE(rows[1].rateType, 1);
        QCOMPARE(rows[1].actId, 0);
        QAUtil01::UpRatePrd(gridCell, 0, cn, 6, may, 40, 1, 100, 1, 1, 0); // party flag 0: general only
        rows = rateRows(cn);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].rateType, 1);
        // The party switch is on, but account 0 names no party, and the general switch is off, so
        // neither row is due.
        QAUtil01::UpRatePrd(gridCell, 0, cn, 7, may, 0, 1, 100, 1, 0, 1); // no party, no general: nothing
        QCOMPARE(rateRows(cn).size(), 3);
    }

    // Database failures end in one message per call, with no exception and no open transaction.
    // The two low-level writers, called directly, behave like the updater that stands above them.
    void rateHistoryErrors() {
        TempDb empty;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QAUtil01::UpRatePrd(gridCell, 0, empty.cn(), 5, QDate(2023, 5, 1), 0, 1, 100, 1, 1, 0);
        // The user gets the general text only; the database's own wording stays out of it.
        QVERIFY(!prompts.lastText().contains(QStringLiteral("no such table")));
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QAUtil01::WriteRateHist(gridCell, 0, empty.cn(), std::nullopt, 1, 5, 0, 100, 1, 1, QDate(2023, 5, 1));
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QAUtil01::WritePrtyWRate(empty.cn(), std::nullopt, 1, 5, 0, QDate(2023, 5, 1), 1, {});
        QVERIFY(prompts.allConsumed());
        QVERIFY(!empty.cn().inTransaction());
        // A closed connection is passed over in silence by the updaters.
        db::Connection closed;
        QAUtil01::UpRatePrd(gridCell, 0, closed, 5, QDate(2023, 5, 1), 0, 1, 100, 1, 1, 0);
        QAUtil01::UpPrtyWRate(closed, 5, QDate(2023, 5, 1), 0, 1, {});
        // Three messages for the three failing calls on the empty database, and none added by the
        // two calls on the closed connection.
        QCOMPARE(prompts.count(), 3);
    }

    // Covers the history writer that takes its values as a RateValues and not from a grid. The
    // selector decides both where markOrDiscRate goes and whether a new row is due.
    void upPrtyWRate() {
        TempDb db(QString::fromLatin1(kRates));
        db::Connection& cn = db.cn();
        const QDate may(2023, 5, 1), june(2023, 6, 1);
        QAUtil01::RateValues v;
        v.salRate = 100;
        v.selector = 1;
        v.wsMethod = 2;
        v.markOrDiscRate = 5;
        v.purRate = 80;
        v.taxType = 3;
        v.taxRate = 4;
        v.mrp = 150;
        v.wsQty = 10;
        testsupport::Prompts prompts;
        QAUtil01::UpPrtyWRate(cn, 5, may, 0, 1, v); // first row
        auto rows = rateRows(cn);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].rateType, 1);
        // Selector 1 sends markOrDiscRate to MarkRate and leaves DiscRate at 0.
        QCOMPARE(rows[0].markRate, 5.0);
        QCOMPARE(rows[0].discRate, 0.0);
        // The number is stored as text with a blank after it, so anything that compares this
        // column has to allow for the blank.
        QCOMPARE(rows[0].wsMethod, QStringLiteral("2 "));
        QCOMPARE(rows[0].mrp, 150.0);

        // selector 0 against a row whose DiscRate is 0: no new row, and a new day rewrites nothing
        QAUtil01::RateValues zero = v;
        zero.selector = 0;
        zero.salRate = 120;
        db.cn().execute(QStringLiteral("UPDATE PrtyWRate SET MarkRate = 0"));
        // The sale rate differs, 120 against 100, and still nothing is added: with selector 0 a
        // changed rate on a new day is not enough.
        QAUtil01::UpPrtyWRate(cn, 5, june, 0, 1, zero);
        rows = rateRows(cn);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].salRate, 100.0);

        // the same day rewrites the row
        QAUtil01::UpPrtyWRate(cn, 5, may, 0, 1, zero);
        rows = rateRows(cn);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].salRate, 120.0);
        QCOMPARE(rows[0].discRate, 5.0); // selector other than 1 fills DiscRate
        QCOMPARE(rows[0].markRate, 0.0);

        // another selector, day and sale rate: a row
        QAUtil01::RateValues two = v;
        two.selector = 2;
        two.salRate = 130;
        // Selector 2 with rate 130 against the stored 120 on a new day is recorded as a second
        // row.
        QAUtil01::UpPrtyWRate(cn, 5, june, 0, 1, two);
        QCOMPARE(rateRows(cn).size(), 2);

        // a party's row keeps rate type 1; the variant also asks for tax 11 at 6 %
        QAUtil01::UpPrtyWRate(cn, 6, may, 40, 1, two);
        rows = rateRows(cn);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].rateType, 1);
        QCOMPARE(rows[2].actId, 40);
        QAUtil01::UpPrtyWRate(cn, 6, june, 40, 1, two); // same sale rate: nothing
        QCOMPARE(rateRows(cn).size(), 3);
        // The rate is unchanged, but the tax here is type 3 at 4 %, so the variant's extra
        // condition fails and a row is added where UpPrtyWRate added none.
        QAUtil01::UpPrtyWRate2(cn, 6, june, 40, 1, two); // tax is not 11 at 6 %: a row
        QCOMPARE(rateRows(cn).size(), 4);
        QCOMPARE(prompts.count(), 0);
    }

    // A party's sale rate on 2023-05-01 against a product that already has
    // rows of other dates: the party's own at 90 and then 100, one of its
    // own after that date at 90, and another party's and the general one at
    // 90 in between. Only the party's latest row counts (for UpRatePrd the
    // latest on or before the date): 90 is a change and is recorded, 100 is not.
    void partyRateOverOlderRows_data() {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("recorded");
        // Two routines with two rates each make four cases; the routine's name goes into the row
        // name to keep the names distinct.
        for (const char* routine : {"UpRatePrd", "UpPrtyWRate"}) {
            QTest::addRow("%s, back to an older rate", routine)
                << QString::fromLatin1(routine) << 90.0 << true;
            QTest::addRow("%s, the latest rate again", routine)
                << QString::fromLatin1(routine) << 100.0 << false;
        }
    }
    void partyRateOverOlderRows() {
        QFETCH(QString, routine);
        QFETCH(double, rate);
        QFETCH(bool, recorded);
        TempDb db(QString::fromLatin1(kRates));
        db::Connection& cn = db.cn();
        const QDate may(2023, 5, 1);
        // id, rate type, party, date, sale rate
        const struct {
            // Rows 1 to 5 are meant for UpRatePrd, which keeps party rates under type 2, and rows
            // 6 to 8 for UpPrtyWRate, which uses type 1. The rows to compare with are 2 and 7,
            // both at 100 on 20 April. Rows 4, 5 and 8 are later and at 90, so taking one of them
            // by mistake would make 90 look unchanged.
            int id, rateType, actId;
            QDate date;
            double salRate;
        } older[] = {
            {1, 2, 40, QDate(2023, 4, 1), 90},   {2, 2, 40, QDate(2023, 4, 20), 100},
            {3, 2, 40, QDate(2023, 6, 1), 90},   {4, 2, 41, QDate(2023, 4, 25), 90},
            {5, 1, 0, QDate(2023, 4, 28), 90},   {6, 1, 40, QDate(2023, 4, 1), 90},
            {7, 1, 40, QDate(2023, 4, 20), 100}, {8, 1, 41, QDate(2023, 4, 25), 90},
        };
        for (const auto& r : older)
            cn.execute(
                QStringLiteral("INSERT INTO PrtyWRate (PrtyWRateId, NewID, PrdId, RateType, RateDate, "
                               "ActId, SalRate, DiscRate, MarkRate) VALUES (?, 1, 5, ?, ?, ?, ?, 0, 0)"),
                {r.id, r.rateType, r.date, r.actId, r.salRate});
        testsupport::Prompts prompts;
        int rateType = 1;
        if (routine == QLatin1String("UpRatePrd")) {
            // Only the party switch is on, so at most one row is added and the count below stays
            // simple.
            QAUtil01::UpRatePrd(gridCell, 0, cn, 5, may, 40, 1, rate, 1, 0, 1);
            rateType = 2;
        } else {
            QAUtil01::RateValues v;
            v.salRate = rate;
            // The selector must not be 0 here: against the stored DiscRate of 0 that would
            // suppress the new row even for a changed rate.
            v.selector = 2;
            QAUtil01::UpPrtyWRate(cn, 5, may, 40, 1, v);
        }
        QCOMPARE(prompts.count(), 0);
        const QList<RateRow> rows = rateRows(cn);
        // Eight rows before the call, and nine when the rate is a change.
        QCOMPARE(rows.size(), int(std::size(older)) + (recorded ? 1 : 0));
        // The older rows stay as they were.
        for (qsizetype i = 0; i < qsizetype(std::size(older)); ++i) {
            // The ids 1 to 8 follow the order of the array and rateRows sorts by id, so both can
            // be walked with one index.
            QCOMPARE(rows[i].date, older[i].date);
            QCOMPARE(rows[i].salRate, older[i].salRate);
        }
        // Without a new row the last one is an older row, and the checks below would not apply to
        // it.
        if (!recorded) return;
        const RateRow& added = rows.last();
        QCOMPARE(added.rateType, rateType);
        QCOMPARE(added.actId, 40);
        QCOMPARE(added.date, may);
        QCOMPARE(added.salRate, rate);
    }
};

// Supplies main() with the application object that the widgets in these tests need. The moc file
// has to be included below because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestQAUtil)
#include "tst_qautil.moc"
