// The print-format and margin windows, driven by keyboard and buttons over
// the sample company; the rows they write are read back.

#include "DbSwitches.h"
#include "Fixture.h"
#include "Keys.h"
#include "Prompts.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/StatusNote.h"
#include "utilities/PrintFormats.h"
#include "utilities/Register.h"
#include "utilities/frmPrnFrmt.h"
#include "utilities/frmPrntFrmt.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// Searches all descendants by object name and type, so a control of another class under the same
// name counts as missing. It aborts the whole run instead of returning null, which is why callers
// use the pointer unchecked.
template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// The status panel the windows write to.
struct MainFrame : QMainWindow {
    // QMainWindow creates its status bar on the first call of statusBar(), so calling it here
    // makes sure the panel exists before any note is written.
    MainFrame() { statusBar(); }
};

// Takes ownership of the window, so it is destroyed when the caller's pointer goes out of scope.
// The window is activated and events are settled first, because focus and key presses only work as
// for a user in an active window.
std::unique_ptr<QWidget> showWindow(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    settle();
    return std::unique_ptr<QWidget>(w);
}

// Replaces the sample's forms and formats with a small known set. Forms 1, 2 and 3 are documents
// 2, 198 and 164, and the tests rely on this being the row order 0, 1, 2 of the window's list.
void addFormats() {
    db::Connection& cn = Globals::cnDatSet;
    cn.execute(QStringLiteral("DELETE FROM FormList"));
    cn.execute(QStringLiteral("DELETE FROM FrmtList"));
    for (const QVariantList& r :
         {QVariantList{1, QStringLiteral("Purchase Order"), 2, QStringLiteral("2")},
          QVariantList{2, QStringLiteral("Quotation Received"), 198, QStringLiteral("1")},
          QVariantList{3, QStringLiteral("Delivery Challan"), 164, QStringLiteral("1")}})
        cn.execute(
            QStringLiteral(
                "INSERT INTO FormList (FormListId, FormUsrName, DocId, ERPDocType) VALUES (?, ?, ?, ?)"),
            r);
    // W rows fill the graphics box and T rows the text box. The order has two graphics formats and
    // no text format, the quotation one and two. Formats 1 and 7 share a name under different
    // documents, and format 6 has a separator in its file name for the refusal test.
    const QList<QVariantList> formats{
        {1, 2, QStringLiteral("W"), QStringLiteral("PO Standard"), QStringLiteral("rptPO.rpt"),
         QStringLiteral("Standard purchase order"), QStringLiteral("PURCHASE ORDER")},
        {2, 2, QStringLiteral("W"), QStringLiteral("PO Compact"), QStringLiteral("rptPOc.rpt"),
         QStringLiteral("Compact purchase order"), QStringLiteral("PURCHASE ORDER (C)")},
        {3, 198, QStringLiteral("W"), QStringLiteral("Quotation"), QStringLiteral("rptQuotRec.rpt"),
         QStringLiteral("Quotation received"), QStringLiteral("QUOTATION RECEIVED")},
        {4, 198, QStringLiteral("T"), QStringLiteral("Quot 6x6"), QStringLiteral("Bill6X6.txt"),
         QStringLiteral("Text 6 X 6"), QStringLiteral("")},
        {5, 198, QStringLiteral("T"), QStringLiteral("Quot 8x6"), QStringLiteral("Bill8X6.txt"),
         QStringLiteral("Text 8 X 6"), QStringLiteral("")},
        {6, 164, QStringLiteral("W"), QStringLiteral("Bad Path"), QStringLiteral("../evil.rpt"),
         QStringLiteral("A name with a separator"), QStringLiteral("DC")},
        {7, 164, QStringLiteral("W"), QStringLiteral("PO Standard"), QStringLiteral("dup.rpt"),
         QStringLiteral("Same name as format 1"), QStringLiteral("DUP")},
    };
    for (const QVariantList& r : formats)
        cn.execute(QStringLiteral(
                       "INSERT INTO FrmtList (FrmtListId, DocId, WinText, FrmtUsrName, FrmtName, FrmtDesc, "
                       "DocName) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   r);
}

// The columns stay QVariant so that a NULL family or heading can be told from an empty string or
// zero.
struct PrnRow {
    qint64 id = 0;
    QVariant docId, erp, name, frmtListId, formListId, heading;
};

// Reads the stored choices of company 1 for one document. rowKind is compared with OldId: 1 is the
// graphics row, 2 the text row. There is no ORDER BY, so the result is only good for cases that
// expect one row at most.
QList<PrnRow> prnRows(int docId, int rowKind) {
    QList<PrnRow> out;
    for (db::Recordset rs =
             Globals::cnFormDef.query(QStringLiteral("SELECT PrnFrmtId, DocId, ERPDocType, FrmtName, "
                                                     "FrmtListId, FormListId, RptHdng FROM PrnFrmt "
                                                     "WHERE NewId = 1 AND DocId = ? AND OldId = ?"),
                                      {docId, rowKind});
         !rs.eof(); rs.next())
        out << PrnRow{rs[0].toLongLong(), rs[1], rs[2], rs[3], rs[4], rs[5], rs[6]};
    return out;
}

} // namespace

// Opens the two windows over a fresh company for each test and drives them by key presses, mouse
// clicks or direct calls of their handlers. The format window lets a document in a list choose
// what two boxes offer, and saving stores one graphics row and one text row in PrnFrmt. The margin
// window maps a document kind to its row in Frmt1. Results are read back from the tables, not from
// the window alone. A message box must be announced with expect() before the action that raises
// it.
class TestUtilitiesGui : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ProgramFolder> m_folder;

private Q_SLOTS:
    // addFormats() needs the open company because it writes through Globals::cnDatSet.
    void init() {
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
        addFormats();
    }
    void cleanup() { m_folder.reset(); }

    // The menu items open the windows by these names.
    void registeredByName() {
        // The registry is shared by the process. Clearing it first means the windows found below
        // come from registerWindows() and not from an earlier registration.
        WindowRegistry::clear();
        utilities::registerWindows();
        testsupport::Prompts prompts;
        std::unique_ptr<QWidget> a(WindowRegistry::create(QStringLiteral("frmPrntFrmt")));
        std::unique_ptr<QWidget> b(WindowRegistry::create(QStringLiteral("frmPrnFrmt")));
        // qobject_cast gives null both for a wrong class and for a window that was not created, so
        // one check covers either case.
        QVERIFY(qobject_cast<frmPrntFrmt*>(a.get()));
        QVERIFY(qobject_cast<frmPrnFrmt*>(b.get()));
        QCOMPARE(WindowRegistry::kindOf(QStringLiteral("frmPrnFrmt")), WindowRegistry::Kind::Child);
        QCOMPARE(a->windowTitle(), QStringLiteral("Document Print Format Definition"));
        QCOMPARE(b->windowTitle(), QStringLiteral("Document Print Margin Setting"));
        WindowRegistry::clear();
    }

    // The first document is chosen without any action by the user. It is the purchase order, so
    // the graphics box holds formats 1 and 2 and the text box stays empty.
    void formatsShownAtLoad() {
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrntFrmt);
        auto* lst = child<QListWidget>(w.get(), "lstPrnt");
        QCOMPARE(lst->count(), 3);
        QCOMPARE(lst->currentRow(), 0);
        auto* cbo = child<QComboBox>(w.get(), "cboPrnt");
        QCOMPARE(cbo->count(), 2);
        QCOMPARE(cbo->currentText(), QStringLiteral("PO Standard")); // the sample's stored row
        QCOMPARE(child<QLabel>(w.get(), "Label4")->text(), QStringLiteral("rptPO.rpt"));
        QCOMPARE(child<QComboBox>(w.get(), "cboText")->count(), 0);
        QVERIFY(child<QPlainTextEdit>(w.get(), "txtPrnt")->isReadOnly());
        // The key press goes to the control with the focus, so Escape is tried from the list.
        lst->setFocus();
        settle();
        press(Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // Keyboard choice of a graphics format, save, and the same choice after reopening.
    void chooseSaveReload() {
        testsupport::Prompts prompts;
        {
            // The inner scope destroys this window after saving, so the second one below has to
            // build its state from the stored rows.
            auto w = showWindow(new frmPrntFrmt);
            auto* cbo = child<QComboBox>(w.get(), "cboPrnt");
            cbo->setFocus();
            settle();
            // On a closed combo box Down moves to the next item, here from the first format to the
            // second; description and file label must follow.
            press(Qt::Key_Down);
            QCOMPARE(cbo->currentText(), QStringLiteral("PO Compact"));
            QCOMPARE(child<QPlainTextEdit>(w.get(), "txtPrnt")->toPlainText(),
                     QStringLiteral("Compact purchase order"));
            QCOMPARE(child<QLabel>(w.get(), "Label4")->text(), QStringLiteral("rptPOc.rpt"));
            // Return acts as a step to the next control instead of pressing a button.
            press(Qt::Key_Return);
            QCOMPARE(focusName(), QStringLiteral("cboText"));
            prompts.expect(QStringLiteral("Record saved"));
            QTest::mouseClick(child<QPushButton>(w.get(), "cmdsave"), Qt::LeftButton);
            settle();
        }
        const QList<PrnRow> g = prnRows(2, 1);
        // Still one row after the save, so the sample's row was updated and no second one was
        // added.
        QCOMPARE(g.size(), 1);
        QCOMPARE(g[0].id, 1); // kept its key
        QCOMPARE(g[0].name.toString(), QStringLiteral("rptPOc.rpt"));
        // The row joins both lists: format 2 gives name and heading, form 1 gives its key and the
        // family "2".
        QCOMPARE(g[0].frmtListId.toInt(), 2);
        QCOMPARE(g[0].formListId.toInt(), 1);
        QCOMPARE(g[0].erp.toString(), QStringLiteral("2"));
        QCOMPARE(g[0].heading.toString(), QStringLiteral("PURCHASE ORDER (C)"));
        // The order has no text format to choose, so saving must not create a text row.
        QVERIFY(prnRows(2, 2).isEmpty());

        auto w = showWindow(new frmPrntFrmt);
        QCOMPARE(child<QComboBox>(w.get(), "cboPrnt")->currentText(), QStringLiteral("PO Compact"));
        QCOMPARE(child<QLabel>(w.get(), "Label4")->text(), QStringLiteral("rptPOc.rpt"));
    }

    // Graphics and text rows of a document with rows already stored: updated in place,
    // the text row without family or heading; saving again changes no key.
    void textFormatRow() {
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrntFrmt);
        auto* lst = child<QListWidget>(w.get(), "lstPrnt");
        // Row 1 is the quotation received, the only document here with both graphics and text
        // formats.
        lst->setCurrentRow(1);
        settle();
        auto* cbo = child<QComboBox>(w.get(), "cboPrnt");
        auto* txt = child<QComboBox>(w.get(), "cboText");
        QCOMPARE(txt->count(), 2);
        QCOMPARE(txt->currentText(), QString()); // the sample's stored format is not in this list
        cbo->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the click
        // handler is called by hand in its place.
        static_cast<frmPrntFrmt*>(w.get())->cboPrnt_Click();
        // Index 1 is "Quot 8x6", format 5, which is what the text row must hold below.
        txt->setCurrentIndex(1);
        // The second round saves an unchanged window. If it inserted instead of updating, the
        // sizes checked below would be 2.
        for (int round = 0; round < 2; ++round) {
            prompts.expect(QStringLiteral("Record saved"));
            QVERIFY(static_cast<frmPrntFrmt*>(w.get())->cmdsave_Click());
        }
        const QList<PrnRow> g = prnRows(198, 1), t = prnRows(198, 2);
        QCOMPARE(g.size(), 1);
        QCOMPARE(t.size(), 1);
        QCOMPARE(g[0].id, 7);
        QCOMPARE(t[0].id, 8);
        QCOMPARE(g[0].name.toString(), QStringLiteral("rptQuotRec.rpt"));
        QCOMPARE(t[0].name.toString(), QStringLiteral("Bill8X6.txt"));
        QCOMPARE(t[0].frmtListId.toInt(), 5);
        QCOMPARE(t[0].formListId.toInt(), 2);
        // Checked as NULL, not as empty text: the text row must leave these columns unset.
        QVERIFY(t[0].erp.isNull());
        QVERIFY(t[0].heading.isNull());

        // typed text that is no item removes the text row; an empty graphics box keeps its row
        txt->setEditText(QStringLiteral("Quot 9x9"));
        cbo->setEditText(QString());
        prompts.expect(QStringLiteral("Record saved"));
        QVERIFY(static_cast<frmPrntFrmt*>(w.get())->cmdsave_Click());
        QVERIFY(prnRows(198, 2).isEmpty());
        QCOMPARE(prnRows(198, 1).size(), 1);
        QCOMPARE(prnRows(198, 1)[0].name.toString(), QStringLiteral("rptQuotRec.rpt"));
    }

    // New rows of one save take consecutive keys, graphics first; a typed name
    // takes the first format of that name among the document's own formats.
    void newRowsAndTypedName() {
        // With the challan's rows gone, the save has to insert, which is what brings key numbering
        // into play.
        Globals::cnFormDef.execute(QStringLiteral("DELETE FROM PrnFrmt WHERE DocId = 164"));
        // Read after the deletion, because a removed row might have held the highest key, and the
        // next key is counted from what remains.
        const qint64 max =
            Globals::cnFormDef.scalar(QStringLiteral("SELECT max(PrnFrmtId) FROM PrnFrmt")).toLongLong();
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrntFrmt);
        child<QListWidget>(w.get(), "lstPrnt")->setCurrentRow(2);
        settle();
        auto* cbo = child<QComboBox>(w.get(), "cboPrnt");
        QCOMPARE(cbo->currentText(), QString());
        // The leading blank and the small letters must not matter: the text is to match "PO
        // Standard".
        cbo->setEditText(QStringLiteral(" po standard"));
        prompts.expect(QStringLiteral("Record saved"));
        QVERIFY(static_cast<frmPrntFrmt*>(w.get())->cmdsave_Click());
        const QList<PrnRow> g = prnRows(164, 1);
        QCOMPARE(g.size(), 1);
        QCOMPARE(g[0].id, max + 1);
        QCOMPARE(g[0].frmtListId.toInt(), 7); // the challan's own "PO Standard", not the order's
        QCOMPARE(g[0].name.toString(), QStringLiteral("dup.rpt"));

        // both rows new in one save
        Globals::cnFormDef.execute(QStringLiteral("DELETE FROM PrnFrmt WHERE DocId = 198"));
        // Calls save() directly with a filled Choice, leaving the window out, to see both inserts
        // of one save.
        PrintFormats::Choice c;
        c.newId = 1;
        // Dereferenced at once, which relies on addFormats() having inserted this form. The small
        // letters also show that the lookup ignores case.
        c.form = *PrintFormats::findForm(Globals::cnDatSet, QStringLiteral("quotation received"));
        c.graphics = PrintFormats::findFormat(Globals::cnDatSet, 198, QStringLiteral("Quotation"));
        // Format 4 is the quotation's "Quot 6x6", a text format.
        c.textFormatId = 4;
        PrintFormats::save(Globals::cnFormDef, Globals::cnDatSet, c);
        // Read after the save, so it is the key of the last row written. If the highest key was 6
        // before, graphics gets 7 and text gets 8.
        const qint64 top =
            Globals::cnFormDef.scalar(QStringLiteral("SELECT max(PrnFrmtId) FROM PrnFrmt")).toLongLong();
        QCOMPARE(prnRows(198, 1)[0].id, top - 1);
        QCOMPARE(prnRows(198, 2)[0].id, top);
    }

    // A typed graphics format is looked for among the chosen document's own
    // graphics formats only: another document's format, or a text format, is
    // refused, and nothing is written.
    void typedFormatPerDocument_data() {
        QTest::addColumn<int>("document"); // row of the document list
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("frmtListId"); // 0: refused
        QTest::addColumn<QString>("heading");
        // A trailing blank and small letters are accepted; the row must still point to format 2.
        QTest::newRow("order, its own")
            << 0 << 2 << QStringLiteral("po compact ") << 2 << QStringLiteral("PURCHASE ORDER (C)");
        QTest::newRow("order, a quotation's") << 0 << 2 << QStringLiteral("Quotation") << 0 << QString();
        QTest::newRow("quotation, its own")
            << 1 << 198 << QStringLiteral("QUOTATION") << 3 << QStringLiteral("QUOTATION RECEIVED");
        // The name exists under this very document but as a text format, so the graphics box must
        // not take it.
        QTest::newRow("quotation, its text format")
            << 1 << 198 << QStringLiteral("Quot 6x6") << 0 << QString();
        QTest::newRow("quotation, an order's") << 1 << 198 << QStringLiteral("PO Compact") << 0 << QString();
        // The name is found under formats 1 and 7. Only the heading "DUP" and key 7 belong to the
        // challan, so picking the order's format would show.
        QTest::newRow("challan, same name as an order's")
            << 2 << 164 << QStringLiteral("PO Standard") << 7 << QStringLiteral("DUP");
        QTest::newRow("challan, an order's") << 2 << 164 << QStringLiteral("PO Compact") << 0 << QString();
    }
    void typedFormatPerDocument() {
        QFETCH(int, document);
        QFETCH(int, docId);
        QFETCH(QString, typed);
        QFETCH(int, frmtListId);
        QFETCH(QString, heading);
        // Taken before the window opens, so a refused save can be compared with what was stored.
        const QList<PrnRow> before = prnRows(docId, 1);
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrntFrmt);
        child<QListWidget>(w.get(), "lstPrnt")->setCurrentRow(document);
        settle();
        child<QComboBox>(w.get(), "cboPrnt")->setEditText(typed);
        prompts.expect(frmtListId ? QStringLiteral("Record saved") : QStringLiteral("is not in the list"));
        // The return value has to agree with the message: true for a saved row, false when the
        // expected key is 0.
        QCOMPARE(static_cast<frmPrntFrmt*>(w.get())->cmdsave_Click(), frmtListId != 0);
        const QList<PrnRow> g = prnRows(docId, 1);
        if (!frmtListId) {
            QCOMPARE(g.size(), before.size());
            // The document may have no row at all. Since the sizes were just found equal,
            // before[0] exists whenever g[0] does.
            if (!g.isEmpty()) QCOMPARE(g[0].frmtListId, before[0].frmtListId);
            return;
        }
        QCOMPARE(g.size(), 1);
        QCOMPARE(g[0].frmtListId.toInt(), frmtListId);
        QCOMPARE(g[0].docId.toInt(), docId);
        QCOMPARE(g[0].heading.toString(), heading);
    }

    // Refused saves write nothing: a file name with a separator, a name that is no format.
    void refusedSaves_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // This name is a real format of the challan, so it passes the lookup and is stopped by its
        // file name "../evil.rpt". The next case already fails at the lookup.
        QTest::newRow("path in file name")
            << QStringLiteral("Bad Path") << QStringLiteral("not a plain file name");
        QTest::newRow("unknown format")
            << QStringLiteral("No Such Format") << QStringLiteral("is not in the list");
    }
    void refusedSaves() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Counts the whole table, so a row written under another document would be noticed too.
        const qint64 before =
            Globals::cnFormDef.scalar(QStringLiteral("SELECT count(*) FROM PrnFrmt")).toLongLong();
        const QList<PrnRow> g0 = prnRows(164, 1);
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrntFrmt);
        child<QListWidget>(w.get(), "lstPrnt")->setCurrentRow(2);
        settle();
        child<QComboBox>(w.get(), "cboPrnt")->setEditText(typed);
        prompts.expect(message);
        QVERIFY(!static_cast<frmPrntFrmt*>(w.get())->cmdsave_Click());
        QCOMPARE(Globals::cnFormDef.scalar(QStringLiteral("SELECT count(*) FROM PrnFrmt")).toLongLong(),
                 before);
        QCOMPARE(prnRows(164, 1).size(), g0.size());
    }

    // A failure after the graphics row was written undoes it and is reported.
    void failedSaveRollsBack() {
        testsupport::dbSwitches().allowSchemaObjects({QStringLiteral("fail_text")});
        // The trigger below fires on INSERT only. If old rows were left, the save would update
        // them and never fail.
        Globals::cnFormDef.execute(QStringLiteral("DELETE FROM PrnFrmt WHERE DocId = 198"));
        // The trigger stops just the text row, OldId 2, which is written after the graphics row.
        // In SQLite, RAISE(ABORT) undoes the failing statement but keeps earlier ones of the same
        // transaction. The graphics row therefore disappears only if save() itself rolls back.
        Globals::cnFormDef.execute(
            QStringLiteral("CREATE TRIGGER fail_text BEFORE INSERT ON PrnFrmt WHEN NEW.OldId = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrntFrmt);
        child<QListWidget>(w.get(), "lstPrnt")->setCurrentRow(1);
        settle();
        // The first items are formats 3 and 4, so the save has both a graphics and a text row to
        // write.
        child<QComboBox>(w.get(), "cboPrnt")->setCurrentIndex(0);
        child<QComboBox>(w.get(), "cboText")->setCurrentIndex(0);
        prompts.expect(QStringLiteral("so nothing was saved."));
        QVERIFY(!static_cast<frmPrntFrmt*>(w.get())->cmdsave_Click());
        // The graphics insert had succeeded before the failure, so this is the check that proves
        // the rollback.
        QVERIFY(prnRows(198, 1).isEmpty());
        QVERIFY(prnRows(198, 2).isEmpty());
    }

    // The empty form list is reported while the window opens, so its message is expected before
    // showWindow(). Saving then has no document to work on and must return false.
    void noDocuments() {
        Globals::cnDatSet.execute(QStringLiteral("DELETE FROM FormList"));
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Sorry no records"));
        auto w = showWindow(new frmPrntFrmt);
        QCOMPARE(child<QListWidget>(w.get(), "lstPrnt")->count(), 0);
        prompts.expect(QStringLiteral("Select one item form list "));
        QVERIFY(!static_cast<frmPrntFrmt*>(w.get())->cmdsave_Click());
    }

    // The window opens with nothing chosen, and Save stays off until a kind is validated.
    void marginListSorted() {
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrnFrmt);
        auto* cmb = child<QComboBox>(w.get(), "cmbDocName");
        QCOMPARE(cmb->count(), 30);
        QCOMPARE(cmb->currentIndex(), -1);
        // Compares each entry with the one before it, ignoring case as the list's order does;
        // equal names are allowed.
        for (int i = 1; i < cmb->count(); ++i)
            QVERIFY2(QString::compare(cmb->itemText(i - 1), cmb->itemText(i), Qt::CaseInsensitive) <= 0,
                     qPrintable(cmb->itemText(i)));
        QVERIFY(!child<QPushButton>(w.get(), "cmdSave")->isEnabled());
        // The trailing blank is part of the entry. findText() matches exactly by default, so
        // without it the index would be -1 and the kind would read as 0 instead of 10.
        QCOMPARE(cmb->itemData(cmb->findText(QStringLiteral("Delivery Challan Standard "))).toInt(), 10);
        child<QLineEdit>(w.get(), "txtTop")->setFocus();
        settle();
        press(Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // Keyboard entry of a new kind's margins, filtered keys, save, and the shared row of kind 87.
    void marginsKeyboardSaveReload() {
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrnFrmt);
        auto* cmb = child<QComboBox>(w.get(), "cmbDocName");
        {
            ui::DropSuspender quiet(cmb);
            cmb->setFocus();
            cmb->setCurrentIndex(cmb->findText(QStringLiteral("Sales Invoice (Appliances)")));
            settle();
        }
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("txtFrmtName"));
        // Leaving the box with Return validates the choice, which is what switches Save on.
        QVERIFY(child<QPushButton>(w.get(), "cmdSave")->isEnabled());
        // The name box holds ten characters, so the typed text is cut after "APPLIANCES".
        type(QStringLiteral("APPLIANCES-LONG"));
        QCOMPARE(child<QLineEdit>(w.get(), "txtFrmtName")->text(), QStringLiteral("APPLIANCES"));
        press(Qt::Key_Return);
        // Keys that are no part of a number are dropped, each with a note in
        // the status panel and no box; the figure typed with them is not
        // taken: the box is left as it was, with one message.
        const int boxes = prompts.count();
        // The 3 is taken, then a is dropped, then + is judged against what the box shows, giving
        // the note "3+". The message on leaving the box names the keys as typed, "3a+".
        type(QStringLiteral("3a+"));
        QCOMPARE(prompts.count(), boxes);
        QCOMPARE(ui::lastStatusNote(), QStringLiteral("\"3+\" is not a number. Only digits are allowed."));
        prompts.expect(QStringLiteral("\"3a+\" is not a number"));
        press(Qt::Key_Return);
        settle();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(child<QLineEdit>(w.get(), "txtTop")->text(), QString());
        // The focus moved on in spite of the refusal, so Shift+Tab is needed to come back to the
        // top margin.
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("txtTop"));
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
        // A refused digit belongs to the figure typed, as the refused sign
        // and letter do: the box is left as it was, with one message naming
        // all it was typed with as the focus leaves it.
        type(QStringLiteral("+2e99999"));
        // The one extra box is the message for "3a+"; typing the new figure has raised none so
        // far.
        QCOMPARE(prompts.count(), boxes + 1);
        // The + and e are dropped, leaving 2 and five nines. After four of them the box shows
        // 29999; the fifth would make 299999, above the limit of 32767, and is dropped as well.
        QVERIFY(ui::lastStatusNote().contains(QStringLiteral("\"299999\" is not accepted")));
        prompts.expect(QStringLiteral("\"+2e99999\" is not a number"));
        press(Qt::Key_Return);
        settle();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(child<QLineEdit>(w.get(), "txtBottom")->text(), QString());
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("txtBottom"));
        // Five digits that stay under the limit, so the whole figure is taken and stored.
        type(QStringLiteral("29999"));
        QCOMPARE(child<QLineEdit>(w.get(), "txtTop")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(w.get(), "txtBottom")->text(), QStringLiteral("29999"));
        prompts.expect(QStringLiteral("Print Format Setting for selected doument saved."));
        QTest::mouseClick(child<QPushButton>(w.get(), "cmdSave"), Qt::LeftButton);
        settle();
        QCOMPARE(w->focusWidget(), cmb);
        // The list may have opened when the focus came back, and an open popup would take the
        // input meant for other controls.
        cmb->hidePopup();

        auto rows = [] {
            return Globals::cnFmt.query(
                QStringLiteral("SELECT FrmtId, FrmtName, TopMargin, BotMargin FROM Frmt1 "
                               "WHERE DocId = 87"));
        };
        db::Recordset rs = rows();
        QVERIFY(!rs.eof());
        QCOMPARE(rs[0].toInt(), 7); // six sample rows before
        QCOMPARE(rs[1].toString(), QStringLiteral("APPLIANCES"));
        QCOMPARE(rs[2].toInt(), 3);
        QCOMPARE(rs[3].toInt(), 29999);
        // Replaces the finished query with an empty one, so that no read of Frmt1 is held while
        // the second window writes to it.
        rs = db::Recordset();

        // the other entry of kind 87, in a new window, shows and edits the same row
        w.reset();
        auto w2 = showWindow(new frmPrnFrmt);
        auto* frm = static_cast<frmPrnFrmt*>(w2.get());
        auto* cmb2 = child<QComboBox>(w2.get(), "cmbDocName");
        cmb2->setCurrentIndex(cmb2->findText(QStringLiteral("Sales Invoice (PrdNos)")));
        // The index was set from code and the focus never left the box, so the validation that
        // loads the stored row is called by hand.
        frm->cmbDocName_Validate();
        QCOMPARE(child<QLineEdit>(w2.get(), "txtFrmtName")->text(), QStringLiteral("APPLIANCES"));
        QCOMPARE(child<QLineEdit>(w2.get(), "txtTop")->text(), QStringLiteral("3"));
        child<QLineEdit>(w2.get(), "txtFrmtName")->setText(QStringLiteral("PRDNOS"));
        // An emptied margin box is no refusal; it is stored as 0, as checked at the end.
        child<QLineEdit>(w2.get(), "txtBottom")->clear();
        prompts.expect(QStringLiteral("saved"));
        QVERIFY(frm->cmdSave_Click());
        // Two entries of the list share kind 87. The second save must find the row by kind and
        // update it: one row, still with key 7.
        QCOMPARE(Globals::cnFmt.scalar(QStringLiteral("SELECT count(*) FROM Frmt1 WHERE DocId = 87")).toInt(),
                 1);
        rs = rows();
        QCOMPARE(rs[0].toInt(), 7);
        QCOMPARE(rs[1].toString(), QStringLiteral("PRDNOS"));
        QCOMPARE(rs[3].toInt(), 0);
    }

    // A margin that is no whole number of lines, or too large for the
    // printers, is refused and never turned into another number: a refused
    // key is dropped with a note in the status panel and no box; a figure
    // typed with refused keys leaves the box as it was, with one message when
    // the focus leaves it; a refused paste gets its one message at once.
    void marginsRefuseOtherNumbers_data() {
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message"); // empty: no box at all
        QTest::addColumn<QString>("note");    // the status panel's, while typing
        // The minus is dropped but the 4 is taken. On leaving, the figure counts as refused as a
        // whole, so the box returns to 3 and does not keep the 4.
        QTest::newRow("typed -4") << false << QStringLiteral("-4")
                                  << QStringLiteral(
                                         "\"-4\" is not accepted: a negative number is not allowed")
                                  << QStringLiteral("a negative number is not allowed");
        QTest::newRow("pasted -4") << true << QStringLiteral("-4")
                                   << QStringLiteral("a negative number is not allowed") << QString();
        // Four nines fit; the fifth would make 99999, above 32767, and is dropped. Each later nine
        // is judged against the same four digits, so the note keeps naming 99999 while the message
        // names the whole input.
        QTest::newRow("typed 99999999999999")
            << false << QStringLiteral("99999999999999")
            << QStringLiteral("\"99999999999999\" is not accepted: the number must not be greater than 32767")
            << QStringLiteral("\"99999\" is not accepted: the number must not be greater than 32767");
        QTest::newRow("pasted 99999999999999")
            << true << QStringLiteral("99999999999999") << QStringLiteral("must not be greater than 32767")
            << QString();
        // Dropping only the point would leave 45, a quite different margin. The 5 raises no note
        // of its own, so the one about the point is still shown.
        QTest::newRow("typed 4.5") << false << QStringLiteral("4.5")
                                   << QStringLiteral("\"4.5\" is not accepted: only whole numbers")
                                   << QStringLiteral("only whole numbers");
        // Neither key enters the box, and each is judged as replacing the selected 3. The note
        // therefore names "Y" alone, not "3Y" or "XY".
        QTest::newRow("typed XY") << false << QStringLiteral("XY")
                                  << QStringLiteral("\"XY\" is not a number. Only digits are allowed.")
                                  << QStringLiteral("\"Y\" is not a number. Only digits are allowed.");
    }
    void marginsRefuseOtherNumbers() {
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(QString, note);
        testsupport::Prompts prompts;
        // Must exist before the typing, as it holds the panel for the notes. Being declared before
        // the window, it is also destroyed after it.
        MainFrame main;
        auto w = showWindow(new frmPrnFrmt);
        auto* frm = static_cast<frmPrnFrmt*>(w.get());
        auto* cmb = child<QComboBox>(w.get(), "cmbDocName");
        cmb->setCurrentIndex(cmb->findText(QStringLiteral("Quotation 6X6 Text mode")));
        frm->cmbDocName_Validate();
        child<QLineEdit>(w.get(), "txtFrmtName")->setText(QStringLiteral("Q6X6"));
        auto* top = child<QLineEdit>(w.get(), "txtTop");
        top->setText(QStringLiteral("3"));
        top->setFocus();
        settle();
        // With the old 3 selected, the input replaces it. Otherwise typing 4.5 would start from 34
        // and the expected texts would not fit.
        QVERIFY(top->hasSelectedText());
        if (paste) {
            // A refused paste raises its box during the key press, so the message is announced
            // first. In the typed case it is announced only before Tab, which proves that typing
            // alone raised none.
            prompts.expect(message);
            QApplication::clipboard()->setText(input);
            press(Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(prompts.count(), 1);
        } else {
            type(input);
            // Each refused key is dropped with a note, never a box.
            QCOMPARE(prompts.count(), 0);
            QVERIFY2(ui::lastStatusNote().contains(note), qPrintable(ui::lastStatusNote()));
            // The same note must have reached the main window's status bar, not just the stored
            // copy.
            QCOMPARE(main.statusBar()->currentMessage(), ui::lastStatusNote());
            if (!message.isEmpty()) prompts.expect(message);
            press(Qt::Key_Tab);
            settle();
            QVERIFY(prompts.allConsumed());
            QCOMPARE(prompts.count(), message.isEmpty() ? 0 : 1);
        }
        // The box is as it was, and so is what Save writes.
        QCOMPARE(top->text(), QStringLiteral("3"));
        prompts.expect(QStringLiteral("saved"));
        // The save has to succeed after the refusal, which shows that the refused figure does not
        // linger and block the window.
        QVERIFY(frm->cmdSave_Click());
        QCOMPARE(
            Globals::cnFmt.scalar(QStringLiteral("SELECT TopMargin FROM Frmt1 WHERE DocId = 77")).toInt(), 3);
    }

    // Starts with no margin rows at all, so the first save must both insert and find a starting
    // key without an existing one to count from.
    void marginsRefusalsAndEmptyTable() {
        Globals::cnFmt.execute(QStringLiteral("DELETE FROM Frmt1"));
        testsupport::Prompts prompts;
        auto w = showWindow(new frmPrnFrmt);
        auto* frm = static_cast<frmPrnFrmt*>(w.get());
        auto* cmb = child<QComboBox>(w.get(), "cmbDocName");

        // nothing chosen: boxes emptied, Save off
        child<QLineEdit>(w.get(), "txtTop")->setText(QStringLiteral("4"));
        // The index is still -1 here, so validating must clear the figure just set instead of
        // keeping it for whichever kind is chosen next.
        frm->cmbDocName_Validate();
        QVERIFY(child<QLineEdit>(w.get(), "txtTop")->text().isEmpty());
        QVERIFY(!child<QPushButton>(w.get(), "cmdSave")->isEnabled());

        cmb->setCurrentIndex(cmb->findText(QStringLiteral("KOT Entry")));
        frm->cmbDocName_Validate();
        prompts.expect(QStringLiteral("Enter format name."));
        // Only the name is required. The refusal puts the focus on the name box and must leave the
        // table empty.
        QVERIFY(!frm->cmdSave_Click());
        QCOMPARE(focusName(), QStringLiteral("txtFrmtName"));
        QCOMPARE(Globals::cnFmt.scalar(QStringLiteral("SELECT count(*) FROM Frmt1")).toInt(), 0);

        child<QLineEdit>(w.get(), "txtFrmtName")->setText(QStringLiteral("KOT"));
        prompts.expect(QStringLiteral("saved"));
        QVERIFY(frm->cmdSave_Click());
        db::Recordset rs =
            Globals::cnFmt.query(QStringLiteral("SELECT FrmtId, DocId, TopMargin, BotMargin FROM Frmt1"));
        // In an empty table the keys start at 1. The margin boxes were never filled in, so both
        // margins are stored as 0.
        QCOMPARE(rs[0].toInt(), 1);
        QCOMPARE(rs[1].toInt(), 256);
        QCOMPARE(rs[2].toInt(), 0);
        QCOMPARE(rs[3].toInt(), 0);
    }
};

// The test builds real widgets, which need the application object that QTEST_MAIN creates. The moc
// output follows because the class is defined in this source file.
QTEST_MAIN(TestUtilitiesGui)
#include "tst_utilities_gui.moc"
