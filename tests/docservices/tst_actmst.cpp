// The account master: new ids, the checks, saves with details, the delete
// refusals, quick party creation and the account search.

#include "Fixture.h"
#include "LinkTestKit.h"
#include "Prompts.h"
#include "SampleCompany.h"
#include "TestMain.h"
#include "docservices/ActMaster.h"
#include "docservices/Parties.h"
#include "docservices/ReportList.h"
#include "docservices/frmActMst.h"
#include "docservices/frmSrchAct.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The lookup searches child widgets at every depth by object name. It returns null when nothing
// matches, and the callers use the result unchecked, so renaming a button in the window makes
// these tests crash rather than fail.
QPushButton* button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The count compares names exactly and looks at the accounts of every company. A name stored as
// "Café Müller" is therefore not counted under "CAFÉ MÜLLER", and the letter case tests rely on
// that.
int accounts(const QString& name) {
    return Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM ActMst WHERE ActName = ?"), {name})
        .toInt();
}

} // namespace

// The tests drive the account window through its buttons and then read the master and year files
// directly to see what was stored. Each test starts from a fresh copy of the sample company, so
// the fixed numbers hold: the highest account id is 42, a first new account gets 43, and year 2 is
// the open one. A change to the sample data shifts these expectations.
class TestAccountMaster : public QObject {
    Q_OBJECT

    docservicestest::SampleCompany m_company;

    // A new account through the window; returns its id.
    qint32 addAccount(frmActMst& w, const QString& name, const QString& group, const QString& code = {}) {
        // New must come first, because it puts the proposed id into the label. The id is read
        // before Save, since a successful save clears the label. The returned id is only the
        // proposal: a refused save returns it too, and a save that finds it taken stores the
        // account under another.
        button(&w, "cmdNew")->click();
        w.txtActName()->setText(name);
        w.txtActCode()->setText(code);
        w.selectGroupByName(group);
        const qint32 id = w.lblId()->text().toInt();
        button(&w, "cmdSave")->click();
        return id;
    }

private Q_SLOTS:
    // Qt Test runs this before every data row as well as before every plain test function, so rows
    // inserted by one row of a table never reach the next.
    void init() { m_company.open(); }
    void cleanup() { m_company.close(); }

    // The proposal is the highest id in use plus one, but not below 31, because ids up to 30 are
    // reserved.
    void proposedIds() {
        db::Connection& m = Globals::cnMaster;
        QCOMPARE(ActMaster::ProposeId(m), 43); // the sample's highest is 42
        // The new row belongs to company 7 and still counts, as ids are shared by all companies:
        // 45 gives 46.
        m.execute(QStringLiteral(
            "INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId) VALUES (45, 7, 'ELSEWHERE', 4)"));
        QCOMPARE(ActMaster::ProposeId(m), 46);
        // Account 29 is now the highest, so plain counting would give the reserved id 30; the
        // lower limit lifts it to 31. The empty table below must give 31 as well.
        m.execute(QStringLiteral("DELETE FROM ActMst WHERE ActId > 29"));
        QCOMPARE(ActMaster::ProposeId(m), 31);
        m.execute(QStringLiteral("DELETE FROM ActMst"));
        QCOMPARE(ActMaster::ProposeId(m), 31);
    }

    // Each row is one account as it would be entered, followed by the first complaint expected
    // from the check. Id 50 stands for a new account, while 31 is an account already in the
    // sample.
    void checks_data() {
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("check");
        using C = ActMaster::Check;
        QTest::newRow("no name") << 50 << ""
                                 << "" << 4 << int(C::NoName);
        QTest::newRow("no group") << 50 << "X"
                                  << "" << 0 << int(C::NoGroup);
        QTest::newRow("name in other case") << 50 << "deccan steel traders"
                                            << "" << 4 << int(C::NameTaken);
        // Account 31 already holds this name and code, so an account must not be compared with
        // itself; otherwise no edit that keeps the name could be saved.
        QTest::newRow("own name on edit") << 31 << "DECCAN STEEL TRADERS"
                                          << "DST01" << 4 << int(C::Ok);
        QTest::newRow("name of another company") << 50 << "ELSEWHERE LTD"
                                                 << "" << 4 << int(C::Ok);
        // The trailing space makes this a different name to the check, whereas the lookup in
        // Parties::ByName finds a name despite surrounding spaces.
        QTest::newRow("name not trimmed") << 50 << "DECCAN STEEL TRADERS "
                                          << "" << 4 << int(C::Ok);
        // Codes are compared without regard to letter case, like names: "dst01" clashes with the
        // stored "DST01".
        QTest::newRow("code taken") << 50 << "NEW"
                                    << "dst01" << 4 << int(C::CodeTaken);
        QTest::newRow("empty code again") << 50 << "NEW"
                                          << "" << 4 << int(C::Ok);
        // The check accepts an apostrophe in both name and code, although the window's name box
        // drops one when it is typed.
        QTest::newRow("apostrophe") << 50 << "D'COSTA"
                                    << "D'1" << 4 << int(C::Ok);
    }
    void checks() {
        QFETCH(qint32, id);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(int, group);
        QFETCH(int, check);
        // This account belongs to company 2 while the check runs for company 1. It gives the "name
        // of another company" row something to match, and shows that names need to be unique only
        // within a company.
        Globals::cnMaster.execute(
            QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId) VALUES (90, 2, "
                           "'ELSEWHERE LTD', 4)"));
        ActMaster::Account a;
        a.actId = id;
        a.name = name;
        a.code = code;
        a.grpId = group;
        // The enum is compared as an int because the data table carries the expected result in an
        // int column.
        QCOMPARE(int(ActMaster::Validate(Globals::cnMaster, 1, a)), check);
    }

    void addEditWithDetails() {
        frmActMst w;
        w.show();
        button(&w, "cmdNew")->click();
        QCOMPARE(w.lblId()->text(), QStringLiteral("43"));
        QVERIFY(w.txtActName()->isEnabled());
        w.txtActName()->setText(QStringLiteral("NASHIK TOOLS"));
        w.selectGroupByName(QStringLiteral("CURRENT ASSETS")); // ASST: details open
        QVERIFY(w.FrameActMst()->isEnabled());
        // Boxes are addressed by position. The query further down ties box 0 to MAdd1, box 11 to
        // CSTNo and box 12 to BSTNo, so reordering the boxes breaks the test.
        w.detailBox(0)->setText(QStringLiteral("Plot 7"));
        w.detailBox(11)->setText(QStringLiteral("CST-1"));
        w.detailBox(12)->setText(QStringLiteral("BST-2"));
        QTest::keyClicks(w.CboMType(), QStringLiteral("S")); // typing chooses nothing
        QCOMPARE(w.CboMType()->currentIndex(), -1);
        w.CboMType()->setCurrentText(QStringLiteral("Importer"));
        button(&w, "cmdSave")->click();
        QCOMPARE(w.lblId()->text(), QString()); // cleared
        QVERIFY(!button(&w, "cmdSave")->isEnabled());
        {
            // The inner join yields a row only if both the account and its details were written.
            // The account must carry group 2 for CURRENT ASSETS and year 2, the open one, and
            // "Importer" is stored as the number 2.
            db::Recordset d = Globals::cnMaster.query(
                QStringLiteral("SELECT a.ActName, a.ActGrpId, a.OldId, d.MAdd1, d.CSTNo, "
                               "d.BSTNo, d.MType FROM ActMst a JOIN ActDet d "
                               "ON d.ActId = a.ActId WHERE a.ActId = 43"));
            QVERIFY(!d.eof());
            QCOMPARE(d.value(0).toString(), QStringLiteral("NASHIK TOOLS"));
            QCOMPARE(d.value(1).toInt(), 2);
            QCOMPARE(d.value(2).toInt(), 2);
            QCOMPARE(d.value(3).toString(), QStringLiteral("Plot 7"));
            QCOMPARE(d.value(4).toString(), QStringLiteral("CST-1"));
            QCOMPARE(d.value(5).toString(), QStringLiteral("BST-2"));
            QCOMPARE(d.value(6).toInt(), 2);
        }

        // Shown again, edited, saved.
        w.runSearch = [](frmActMst* m) { m->lblId()->setText(QStringLiteral("43")); };
        // The runSearch hook takes the place of the search window: it only puts an id into the
        // label, and the button's handler then loads that account into the boxes.
        button(&w, "cmdSearch")->click();
        QCOMPARE(w.txtActName()->text(), QStringLiteral("NASHIK TOOLS"));
        QCOMPARE(w.detailBox(11)->text(), QStringLiteral("CST-1"));
        QCOMPARE(w.CboMType()->currentText(), QStringLiteral("Importer"));
        QVERIFY(button(&w, "cmdEdit")->isEnabled());
        button(&w, "cmdEdit")->click();
        w.txtActCode()->setText(QStringLiteral("NT01"));
        button(&w, "cmdSave")->click();
        QCOMPARE(Globals::cnMaster.scalar(QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActId = 43"))
                     .toString(),
                 QStringLiteral("NT01"));
        // Still one row, so saving an edit updates the account instead of adding a second one.
        QCOMPARE(accounts(QStringLiteral("NASHIK TOOLS")), 1);
    }

    void hasDetails_data() {
        QTest::addColumn<int>("box"); // the detail box given text; -1 none
        QTest::newRow("none") << -1;
        QTest::newRow("first") << 0;
        QTest::newRow("last") << 17;
    }

    // Any one of the eighteen detail boxes holding text counts.
    void hasDetails() {
        QFETCH(int, box);
        frmActMst w;
        // Valid positions are 0 to 17; asking for 18 gives null. This ties the "last" row of the
        // table to the real last box.
        QVERIFY(w.detailBox(17) && !w.detailBox(18));
        QVERIFY(!w.HasDetails());
        if (box >= 0) w.detailBox(box)->setText(QStringLiteral("x"));
        QCOMPARE(w.HasDetails(), box >= 0);
    }

    void refusedSaveWritesNothing() {
        frmActMst w;
        testsupport::Prompts prompts;
        // The expectation is set before the click because the message comes up while the click is
        // still being handled.
        prompts.expect(QStringLiteral("This account name already exists."));
        addAccount(w, QStringLiteral("Deccan Steel Traders"), QStringLiteral("SUNDRY CREDITORS"));
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Validation message"));
        // Id 43 was the one proposed, so a row under it would mean that the refused entry had been
        // stored.
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM ActMst WHERE ActId = 43")).toInt(),
            0);
        QVERIFY(button(&w, "cmdSave")->isEnabled()); // the entry stays
    }

    void namesMatchInAnyLetterCaseBeyondAscii() {
        frmActMst w;
        const qint32 id = addAccount(w, QStringLiteral("Café Müller"), QStringLiteral("SUNDRY CREDITORS"),
                                     QStringLiteral("Cmü1"));
        QCOMPARE(accounts(QStringLiteral("Café Müller")), 1);
        {
            testsupport::Prompts prompts;
            prompts.expect(QStringLiteral("This account name already exists."));
            addAccount(w, QStringLiteral("CAFÉ MÜLLER"), QStringLiteral("SUNDRY CREDITORS"));
            QCOMPARE(prompts.shown().size(), 1);
        }
        // The exact count finds nothing under the capital spelling, so the second save neither
        // added a row nor respelled the first.
        QCOMPARE(accounts(QStringLiteral("CAFÉ MÜLLER")), 0);
        for (const QString& spelling : {QStringLiteral("Café Müller"), QStringLiteral("CAFÉ MÜLLER"),
                                        QStringLiteral(" café müller ")}) {
            const auto byName = Parties::ByName(Globals::cnMaster, 1, spelling);
            QVERIFY2(byName, qPrintable(spelling));
            QCOMPARE(byName->actId, id);
        }
        const auto byCode = Parties::ByCode(Globals::cnMaster, 1, QStringLiteral("CMÜ1"));
        QVERIFY(byCode);
        QCOMPARE(byCode->actId, id);
        // Only letter case is folded, not accents: "Cafe Muller" is a different name.
        QVERIFY(!Parties::ByName(Globals::cnMaster, 1, QStringLiteral("Cafe Muller")));

        // A save that skipped the window's check (another user saved the name meanwhile) is refused too.
        ActMaster::Account late;
        late.actId = id + 1;
        late.name = QStringLiteral("café müller");
        late.grpId = 4;
        ActMaster::Check refusal = ActMaster::Check::Ok;
        // Save repeats the check itself and hands the reason back through the last argument. The
        // variable starts as Ok, so NameTaken can only have come from Save.
        QCOMPARE(int(ActMaster::Save(Globals::cnMaster, 1, 1, late, true, &refusal)),
                 int(ActMaster::SaveResult::Refused));
        QCOMPARE(int(refusal), int(ActMaster::Check::NameTaken));
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM ActMst WHERE ActId = ?"), {id + 1})
                .toInt(),
            0);
    }

    void idTakenMeanwhileGetsTheNextOne() {
        frmActMst w;
        button(&w, "cmdNew")->click();
        QCOMPARE(w.lblId()->text(), QStringLiteral("43"));
        // Another user takes id 43 after the window has proposed it. The save must move on to 44
        // rather than fail or overwrite that row, so the id on the label is not final until the
        // save.
        Globals::cnMaster.execute(QStringLiteral(
            "INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId) VALUES (43, 1, 'OTHER USER', 4)"));
        w.txtActName()->setText(QStringLiteral("MINE"));
        w.selectGroupByName(QStringLiteral("SUNDRY CREDITORS"));
        button(&w, "cmdSave")->click();
        QCOMPARE(Globals::cnMaster.scalar(QStringLiteral("SELECT ActId FROM ActMst WHERE ActName = 'MINE'"))
                     .toInt(),
                 44);
    }

    void reservedAccounts() {
        frmActMst w;
        w.runSearch = [](frmActMst* m) { m->lblId()->setText(QStringLiteral("29")); };
        button(&w, "cmdSearch")->click();
        QCOMPARE(w.txtActName()->text(), QStringLiteral("TDS"));
        testsupport::Prompts prompts;
        // Two messages are expected, one for Edit and one for Delete. Account 29 falls within the
        // reserved range, and the name box staying disabled shows that editing never began.
        prompts.expect(QStringLiteral("Upto 30 are reserved accounts"))
            .expect(QStringLiteral("Upto 30 are reserved accounts"));
        button(&w, "cmdEdit")->click();
        button(&w, "cmdDel")->click();
        QVERIFY(!w.txtActName()->isEnabled());
        QCOMPARE(accounts(QStringLiteral("TDS")), 1);
    }

    // Each text reads table, column, year. "SP:Act1Id:1" puts account 36 into column Act1Id of
    // table SP in the file of year 1. A new column that refers to an account needs a row here.
    void deleteRefusedWhileAnyYearUsesTheAccount_data() {
        QTest::addColumn<QString>("use");
        QTest::newRow("bill of the first year") << "SP:Act1Id:1";
        QTest::newRow("order") << "SPOrd:ActId:2";
        QTest::newRow("voucher line") << "File2:ActId:2";
        QTest::newRow("stock movement") << "SF1:PartyId:1";
        QTest::newRow("link offer") << "LnkNew1:ActId:1";
        QTest::newRow("bill's customer") << "SP:CustId:2";
        QTest::newRow("bill's customer in the first year") << "SP:CustId:1";
        QTest::newRow("bill's purchase account") << "SP:Act2Id:2";
        QTest::newRow("bill's contact") << "SP:CNTId:2";
        QTest::newRow("order's contact") << "SPOrd:CNTId:2";
        QTest::newRow("link use") << "LnkTrn1:ActId:2";
        QTest::newRow("link source") << "LnkTrn2:ActId:1";
        QTest::newRow("voucher") << "File1:ActId:2";
        QTest::newRow("opening balance") << "OPBal:ActId:2";
        QTest::newRow("excise register") << "EX1:EXActId:2";
    }
    void deleteRefusedWhileAnyYearUsesTheAccount() {
        QFETCH(QString, use);
        const QStringList u = use.split(QLatin1Char(':'));
        db::Connection y1;
        linktest::openYear(y1, 1);
        // Year 2 is already open as the current year, so only year 1 needs a connection of its
        // own. The first-year rows show that the delete looks beyond the current year.
        db::Connection& cn = u[2] == QLatin1String("1") ? y1 : Globals::cnYear;
        // Table and column names cannot be bound as SQL parameters, so they are put into the text.
        // Only the account column is given a value, which is enough to count as a use.
        cn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (36)").arg(u[0], u[1]));

        frmActMst w;
        w.runSearch = [](frmActMst* m) { m->lblId()->setText(QStringLiteral("36")); };
        button(&w, "cmdSearch")->click();
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral(
            " There are some transactions posted to this account, therefore it can't be delete"));
        button(&w, "cmdDel")->click();
        QCOMPARE(accounts(QStringLiteral("PRECITOOL CUTTING SYSTEMS")), 1);
    }

    void deleteAccountAndDetails() {
        frmActMst w;
        w.runSearch = [](frmActMst* m) { m->lblId()->setText(QStringLiteral("36")); };
        button(&w, "cmdSearch")->click();
        {
            testsupport::Prompts prompts;
            prompts.expect(QStringLiteral("Are you sure you want to delete?"), ui::mb::No);
            button(&w, "cmdDel")->click();
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Warning"));
            // The mask picks out the bits that choose the default button, which must be the second
            // one.
            QCOMPARE(prompts.shown().first().flags & 0xF00, ui::mb::DefaultButton2);
        }
        QCOMPARE(accounts(QStringLiteral("PRECITOOL CUTTING SYSTEMS")), 1);
        {
            testsupport::Prompts prompts; // a good delete says nothing more
            prompts.expect(QStringLiteral("Are you sure you want to delete?"), ui::mb::Yes);
            button(&w, "cmdDel")->click();
        }
        QCOMPARE(accounts(QStringLiteral("PRECITOOL CUTTING SYSTEMS")), 0);
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM ActDet WHERE ActId = 36")).toInt(),
            0);
        QCOMPARE(w.lblId()->text(), QString());
    }

    void deletedByAnotherUser() {
        frmActMst w;
        w.runSearch = [](frmActMst* m) { m->lblId()->setText(QStringLiteral("37")); };
        button(&w, "cmdSearch")->click();
        // The row goes while the window still shows it, so the loss is noticed only after the user
        // has answered Yes.
        Globals::cnMaster.execute(QStringLiteral("DELETE FROM ActMst WHERE ActId = 37"));
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Are you sure you want to delete?"), ui::mb::Yes)
            .expect(QStringLiteral("Some body else has deleted this record."));
        button(&w, "cmdDel")->click();
        // Shown again after it went: the search message.
        prompts.expect(QStringLiteral("Some body else might have deleted this record."));
        button(&w, "cmdSearch")->click();
        QVERIFY(button(&w, "cmdNew")->isEnabled());
    }

    void quickCreation() {
        // The window comes back already in new-account mode, with the name in capitals and locked,
        // the creditors group chosen and an id proposed, so Save alone completes the party.
        frmActMst* w = docservices::QuickCreateParty(QStringLiteral("new vendor"));
        QVERIFY(w);
        QCOMPARE(w->txtActName()->text(), QStringLiteral("NEW VENDOR"));
        QVERIFY(w->txtActName()->isReadOnly());
        QCOMPARE(w->cmbGrp()->currentText(), QStringLiteral("SUNDRY CREDITORS"));
        QVERIFY(w->isNewAccount());
        QCOMPARE(w->lblId()->text(), QStringLiteral("43"));
        button(w, "cmdSave")->click();
        QCOMPARE(accounts(QStringLiteral("NEW VENDOR")), 1);
        // The lock goes with the saved party: the next account gets its own name.
        QVERIFY(!w->txtActName()->isReadOnly());
        button(w, "cmdNew")->click();
        // Real key presses are needed here, because capitals and the dropped apostrophe come from
        // typing; text set by code keeps its letter case, as the "Café Müller" test shows.
        QTest::keyClicks(w->txtActName(), QStringLiteral("next'one"));
        QCOMPARE(w->txtActName()->text(), QStringLiteral("NEXTONE"));
        w->close();
    }

    void searchWindow() {
        frmActMst w;
        w.txtActName()->setText(QStringLiteral("KEEP"));
        Globals::cnMaster.execute(
            QStringLiteral("UPDATE ActMst SET ActName = '  SPACED NAME  ' WHERE ActId = 38"));
        // Account 37 loses its group, and an account with group 0 is left out of the list. Account
        // 38 above stays in it, with its name shown trimmed.
        Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 0 WHERE ActId = 37"));
        frmSrchAct s(&w);
        QStringList names;
        for (int i = 0; i < s.lvS()->rowCount(); ++i)
            names << s.lvS()->text(i, 0);
        QVERIFY(names.contains(QStringLiteral("SPACED NAME")));
        QVERIFY(!names.contains(QStringLiteral("SAI ENGINEERING STORES")));
        // "Code" sorts by its text.
        s.lvS()->sortByColumn(1);
        s.lvS()->setCurrentRow(s.lvS()->rowCount() - 1);
        // Column 2 holds the account id. It is read after the sort, so it belongs to the row just
        // selected, and Select must write that same id to the account window's label.
        const QString lastId = s.lvS()->text(s.lvS()->rowCount() - 1, 2);
        s.cmdSelect_Click();
        QCOMPARE(w.lblId()->text(), lastId);

        frmSrchAct c(&w);
        // The Close button clears the id and the name in the account window, unlike the window's
        // close box, which leaves them as they were.
        c.cmdClose_Click();
        QCOMPARE(w.lblId()->text(), QString());
        QCOMPARE(w.txtActName()->text(), QString());

        w.lblId()->setText(QStringLiteral("31"));
        frmSrchAct x(&w);
        x.show();
        x.close(); // the close box writes nothing
        QCOMPARE(w.lblId()->text(), QStringLiteral("31"));
    }

    void emptySearchList() {
        // Every account of company 1 loses its group, which empties the list; with nothing to
        // choose, both the list and Select must be disabled.
        Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 0 WHERE NewId = 1"));
        frmActMst w;
        frmSrchAct s(&w);
        QCOMPARE(s.lvS()->rowCount(), 0);
        QVERIFY(!s.cmdSelect()->isEnabled());
        QVERIFY(!s.lvS()->isEnabled());
    }
};

// This adds the class to the registry during static initialisation, before main walks through it.
// The class name is also the text that "-class" is matched against.
DOCSERVICES_TEST(TestAccountMaster)
#include "tst_actmst.moc"
