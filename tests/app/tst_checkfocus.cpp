// A save check that refuses puts the focus on the field its message names,
// in both order windows and both purchase-invoice windows.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Focus.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testsupport;

// Drives order and purchase-invoice windows through keys, clicks and direct settings, then presses
// Save and examines the first box shown and the control left active. The data function describes
// each case as a string of blank-separated steps, which run() carries out one at a time on the
// window held in m_w. init() opens a fresh sample session and registers the windows before a row
// creates one; cleanup() takes them down in reverse. New has to be clicked before the steps, and
// the recorded prompts are cleared before Save, so that only the save check is judged.
class TestCheckFocus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void focusOnTheNamedField_data();
    void focusOnTheNamedField();

private:
    bool run(const QString& step);
    // Matches the object name exactly, case included, unlike button() and lineGrid(); null when
    // there is no window or no such child.
    template <typename T> T* child(const QString& name) { return m_w ? m_w->findChild<T*>(name) : nullptr; }

    std::unique_ptr<SampleSession> m_session;
    // Becomes null by itself if the window is destroyed during a row, so cleanup() cannot delete
    // it twice.
    QPointer<QWidget> m_w;
};

void TestCheckFocus::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6));
    invoices::registerWindows();
    orders::registerWindows();
}

void TestCheckFocus::cleanup() {
    // The window goes while its session still exists. Deleting null does nothing, so a row that
    // failed before creating a window passes through here too.
    delete m_w.data();
    m_session.reset();
}

namespace {

QPushButton* button(QWidget* w, const char* name) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

ui::FlexGrid* lineGrid(QWidget* w) {
    for (ui::FlexGrid* g : w->findChildren<ui::FlexGrid*>())
        if (g->objectName().compare(QLatin1String("fg"), Qt::CaseInsensitive) == 0) return g;
    return nullptr;
}

} // namespace

// One step of the set-up: "party" (the sample vendor by its code),
// "line:<qty column>" (BR-6205 on row 1, with a quantity where the column is
// above 0), "unset:<list>", "pick:<list>" (its first item),
// "date:<picker>:<yyyy-MM-dd>",
// "focus:<control>".
bool TestCheckFocus::run(const QString& step) {
    // Blanks already separate the steps, so no argument may contain one.
    // "date:DTPDueDate:2026-05-01" gives three parts; a part left out reads as an empty string
    // through value().
    const QStringList p = step.split(QLatin1Char(':'));
    const QString& what = p.first();
    if (what == QLatin1String("party")) {
        // The code is read from the sample's master data, so the step follows the data if the
        // vendor's code changes.
        const QString code =
            Globals::cnMaster.scalar(QStringLiteral("SELECT ActUsrCode1 FROM ActMst WHERE ActId = 31"))
                .toString();
        auto* box = child<QLineEdit>(QStringLiteral("TxtParty"));
        if (!box) return false;
        box->setFocus();
        settle();
        type(code);
        press(Qt::Key_Tab);
        settle();
        // The party list drops open when it takes the focus.
        if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
        // Success is judged by the party list, not the text box: the typed code must have selected
        // an entry there.
        return child<QComboBox>(QStringLiteral("CboParty"))->currentIndex() >= 0;
    }
    if (what == QLatin1String("line")) {
        ui::FlexGrid* fg = lineGrid(m_w);
        if (!fg) return false;
        fg->setFocus();
        settle();
        fg->moveTo(1, 1);
        type(QStringLiteral("BR-6205"));
        enter();
        // A missing or non-numeric column becomes 0, which skips the quantity; "line:0" in the
        // order windows relies on this.
        const int qtyCol = p.value(1).toInt();
        if (qtyCol > 0) {
            fg->moveTo(1, qtyCol);
            type(QStringLiteral("4"));
            enter();
        }
        // Row 1 was just filled, so three rows, counted from 0, mean another one stands below it.
        // An editor still open would mean the entry was not finished.
        return !fg->isEditing() && fg->Rows() >= 3;
    }
    if (what == QLatin1String("unset")) {
        auto* list = child<QComboBox>(p.value(1));
        if (list) list->setCurrentIndex(-1);
        return list;
    }
    if (what == QLatin1String("pick")) {
        auto* list = child<QComboBox>(p.value(1));
        if (list) list->setCurrentIndex(0);
        // An empty list stays at -1 after setCurrentIndex(0), so the index is read back to make
        // the step fail there.
        return list && list->currentIndex() == 0;
    }
    if (what == QLatin1String("date")) {
        auto* d = child<ui::DatePicker>(p.value(1));
        if (d) d->setDate(QDate::fromString(p.value(2), Qt::ISODate));
        return d;
    }
    if (what == QLatin1String("focus")) {
        QWidget* w = child<QWidget>(p.value(1));
        if (!w) return false;
        w->setFocus();
        settle();
        // Fails if the control did not take the focus, since the row would then start Save from an
        // unknown place.
        return QApplication::focusWidget() == w;
    }
    // A misspelt step fails its row instead of being passed over.
    return false;
}

void TestCheckFocus::focusOnTheNamedField_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps"); // set-up before Save, separated by blanks
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("icon"); // the box's icon flag

    // Each set-up ends on another control, so that a check that moves
    // nothing leaves the focus away from the field it names.
    const struct {
        const char* window;
        const char* away;
        const char* qtyCol;
    } windows[] = {{"frmPur170EX", "txtDutyRate", "5"},
                   {"frmPur170KMV", "txtDutyRate", "6"},
                   {"frmPO", "TxtJW", "0"},
                   {"frmPOKMV", "TxtJW", "0"}};
    for (const auto& w : windows) {
        const QString away = QStringLiteral(" focus:") + QLatin1String(w.away);
        const QString line = QStringLiteral(" line:") + QLatin1String(w.qtyCol);
        const bool invoice = QByteArray(w.window).startsWith("frmPur");
        // The list a document needs before its lines: the excise invoice's bill type, an order's type.
        const QString needed = QByteArray(w.window) == "frmPur170EX" ? QStringLiteral(" pick:cmbBillType")
                               : invoice                             ? QString()
                                                                     : QStringLiteral(" pick:CboType");
        // Gives "party pick:cmbBillType" for frmPur170EX, plain "party" for frmPur170KMV and
        // "party pick:CboType" for the orders.
        const QString party = QStringLiteral("party") + needed;
        auto row = [&](const char* name, const QString& steps, const char* message, const char* focus,
                       int icon) {
            // With no steps, the text " focus:TxtJW" is trimmed to "focus:TxtJW".
            QTest::addRow("%s: %s", w.window, name)
                << QString::fromLatin1(w.window) << QString(steps + away).trimmed()
                << QString::fromLatin1(message) << QString::fromLatin1(focus) << icon;
        };
        if (invoice) {
            row("no party", QString(), "Please select the Account.", "TxtParty", ui::mb::Information);
            row("no line", party, "Please select at least one product.", "Fg", ui::mb::Information);
            // 1 May lies before the session's 6 May.
            row("due date", party + line + QStringLiteral(" date:DTPDueDate:2026-05-01"),
                "The due date should be greather than or equal to document date", "DTPDueDate",
                ui::mb::Information);
        } else {
            row("no vendor", QString(), "Select Vendor name.", "TxtParty", ui::mb::Information);
            // Built from "party" without the type that the variable party adds, while a line is
            // present, so the type is what remains to be refused.
            row("no type", QStringLiteral("party") + line, "Select Order Type.", "CboType",
                ui::mb::Information);
            row("no line", party, "Enter atleast one product.", "fg", ui::mb::Information);
        }
    }
    QTest::newRow("frmPur170EX: no bill type") << "frmPur170EX"
                                               << "party line:5 focus:txtDutyRate"
                                               << "Please select the Bill type."
                                               << "cmbBillType" << ui::mb::Information;
    // The bill date of 20 May falls after the session's 6 May. The focus is expected in DTPDate,
    // not in the box the step changed, and 0 means a box without an icon flag.
    QTest::newRow("frmPur170EX: bill received before the bill date")
        << "frmPur170EX"
        << "party pick:cmbBillType line:5 date:DTPBillDate:2026-05-20 focus:txtDutyRate"
        << "The bill recieved date should not be earlier than bill date."
        << "DTPDate" << 0;
    // The account is cleared after the party, bill type and line are entered, so none of those
    // steps can fill it again before Save.
    QTest::newRow("frmPur170EX: no purchase account")
        << "frmPur170EX"
        << "party pick:cmbBillType line:5 unset:cmbPurAct focus:txtDutyRate"
        << "Please select purchase accout."
        << "cmbPurAct" << ui::mb::Information;
}

void TestCheckFocus::focusOnTheNamedField() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(int, icon);

    Prompts prompts;
    // Set before the window is created, so questions raised while it opens or is being filled are
    // answered as well.
    prompts.answerAll(ui::mb::Yes);
    m_w = WindowRegistry::create(window);
    QVERIFY(m_w && showActive(m_w));
    QPushButton* n = button(m_w, "cmdNew");
    QVERIFY(n && n->isEnabled());
    n->click();
    settle();
    for (const QString& s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(run(s), qPrintable(s + QStringLiteral(": ") + prompts.lastText()));
    // Drops boxes from the set-up, so first() below is the first one Save raised.
    prompts.clear();

    QPushButton* save = button(m_w, "cmdSave");
    QVERIFY(save && save->isEnabled());
    save->click();
    settle();
    QVERIFY2(prompts.count() >= 1, "no box");
    QCOMPARE(prompts.shown().first().text, message);
    // The mask keeps only the icon bits; other flags in the box do not affect the comparison.
    QCOMPARE(prompts.shown().first().flags & 0x70, icon);
    // A list that takes the focus drops open: the control is the one that owns it.
    QWidget* active = ui::activeControl();
    // Case counts here: the invoice rows expect "Fg" and the order rows "fg". With no active
    // control the empty name fails the row.
    QCOMPARE(active ? active->objectName() : QString(), focus);
}

QTEST_MAIN(TestCheckFocus)
#include "tst_checkfocus.moc"
