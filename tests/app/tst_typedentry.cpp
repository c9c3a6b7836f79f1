// What a clerk types is what the window keeps: a date typed with the
// separators of its box is that date, in every date box of every window, and
// a figure still open in a cell's editor is saved by Save and by Save & Print.

#include "Keys.h"
#include "Links.h"
#include "Prompts.h"
#include "Session.h"
#include "StoredBills.h"
#include "WindowSteps.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/db/Db.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusNote.h"
#include "reports/Register.h"
#include "requisitions/Register.h"
#include "sales/Register.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <tuple>
#include <utility>

using namespace testsupport;

namespace {

// What a box of `format` holding `held` makes of `typed`: the date, or an
// invalid one when the figure is refused and the box keeps its date. Every
// box takes "-", "/" and "." apart from its own, and leaves out a key no
// date has (a letter where no month's name goes) as it is typed.
QDate expected(const QString& format, const QString& typed, const QDate& held) {
    const bool names = format.contains(QLatin1String("MMM"));
    if (!format.startsWith(QLatin1String("dd"))) {
        // A month box: the first figure is the month.
        if (typed == QLatin1String("Jul-2026")) return QDate(2026, 7, 1);
        if (typed.endsWith(QLatin1String("Jul/2026")) || typed.endsWith(QLatin1String("Jul-2026")))
            return QDate(2026, 12, 1);
        // March lies before the financial year, which the window's own check makes its first month.
        if (typed == QLatin1String("x3")) return QDate(held.year(), 4, 1);
        if (typed == QLatin1String("Q12")) return QDate(held.year(), 12, 1);
        return {};
    }
    if (typed == QLatin1String("2/6/2026") || typed == QLatin1String("02-06-2026") ||
        typed == QLatin1String("2-6-26"))
        return QDate(2026, 6, 2);
    if (typed == QLatin1String("12-Jul-2026") || typed == QLatin1String("12/Jul/2026"))
        return names ? QDate(2026, 7, 12) : QDate(2026, held.month(), 12);
    if (typed == QLatin1String("x3")) return QDate(held.year(), held.month(), 3);
    if (typed == QLatin1String("Q12/7")) return QDate(held.year(), 7, 12);
    if (typed == QLatin1String("Q12")) return QDate(held.year(), held.month(), 12);
    return {};
}

// Each figure finished with Enter, and the refused ones also by leaving the box with Tab.
const std::pair<const char*, Qt::Key> kTypedForms[] = {
    {"2/6/2026", Qt::Key_Return},
    {"02-06-2026", Qt::Key_Return},
    {"2-6-26", Qt::Key_Return},
    {"12-Jul-2026", Qt::Key_Return},
    {"12/Jul/2026", Qt::Key_Return},
    {"Jul-2026", Qt::Key_Return},
    {"x3", Qt::Key_Return},
    {"Q12/7", Qt::Key_Return},
    {"x3", Qt::Key_Tab},
    {"Q12", Qt::Key_Tab},
};

} // namespace

class TestTypedEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void datesTypedAsWritten_data();
    void datesTypedAsWritten();
    void wholeDateFromAnyCaret_data();
    void wholeDateFromAnyCaret();
    void calendarByKeys_data();
    void calendarByKeys();
    void refusedDateRunsNoReport_data();
    void refusedDateRunsNoReport();
    void emptyDatesStayEmpty_data();
    void emptyDatesStayEmpty();
    void mendedKeyIsNotPutBack_data();
    void mendedKeyIsNotPutBack();
    void openCellIsSaved_data();
    void openCellIsSaved();
    void refusedOpenCellStopsSave_data();
    void refusedOpenCellStopsSave();
    void extraFieldsTakeWhatIsTyped_data();
    void extraFieldsTakeWhatIsTyped();
    void extraFieldWithoutValueSaysSo();
    void refusalPutsCursorOnItsLine_data();
    void refusalPutsCursorOnItsLine();
    void refusalFollowsItsLine_data();
    void refusalFollowsItsLine();
    void amountTheRateChangesIsSaid_data();
    void amountTheRateChangesIsSaid();

private:
    bool open(const QString& window);
    bool run(const QString& step);
    // Opens the window and runs the steps (separated by blanks); the step that failed, or empty.
    QString setUp(const QString& window, const QString& steps);
    QList<ui::DatePicker*> dateBoxes() const;

    std::unique_ptr<SampleSession> m_session;
    QPointer<QWidget> m_w;
    QList<QPointer<QWidget>> m_printed;
};

void TestTypedEntry::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6));
    registerEntryAndReportWindows();
}

void TestTypedEntry::cleanup() {
    delete m_w.data();
    for (const QPointer<QWidget>& w : std::as_const(m_printed))
        delete w.data();
    m_printed.clear();
    WindowRegistry::clear();
    VLChkRgt::setEdtDelPassPrompt({});
    m_session.reset();
}

bool TestTypedEntry::open(const QString& window) {
    m_w = WindowRegistry::create(window);
    return m_w && showActive(m_w);
}

QString TestTypedEntry::setUp(const QString& window, const QString& steps) {
    if (!open(window)) return window;
    for (const QString& s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!run(s)) return s;
    return {};
}

QList<ui::DatePicker*> TestTypedEntry::dateBoxes() const {
    QList<ui::DatePicker*> boxes;
    for (ui::DatePicker* d : m_w->findChildren<ui::DatePicker*>())
        if (d->isVisible() && d->isEnabled()) boxes << d;
    return boxes;
}

// One step of a set-up: a step of runWindowStep or "prints" (the print
// windows stand in by plain windows).
bool TestTypedEntry::run(const QString& step) {
    if (const std::optional<bool> done = runWindowStep(m_w, step)) return *done;
    if (step == QLatin1String("prints")) {
        for (const char* name : {"RptSO", "RptSOSch", "RptWIPSales", "RptWIPBill", "RptQuotBill"})
            WindowRegistry::add(QString::fromLatin1(name), WindowRegistry::Kind::Separate,
                                [this](const DocHandOver&) {
                                    auto* w = new QWidget;
                                    m_printed << w;
                                    return w;
                                });
        return true;
    }
    return false;
}

// A row for every report window with a date box, with what makes its boxes usable.
static void addReportWindowRows() {
    for (const auto& [window, steps] : windowsWithDateBoxes())
        if (window.startsWith(QLatin1String("Rpt")))
            QTest::addRow("%s", qPrintable(window)) << window << steps;
}

void TestTypedEntry::datesTypedAsWritten_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps"); // what makes its date boxes usable
    for (const auto& [window, steps] : windowsWithDateBoxes())
        QTest::addRow("%s", qPrintable(window)) << window << steps;
}

// Every date box, each figure typed as a clerk writes it and finished with
// Enter (or Tab): the focus stays in the box while the figure is typed; a figure in
// any of the separators is that date; a key the box cannot take (a letter)
// is left out; a figure that names no date keeps the box's date, with one
// message naming the figure.
void TestTypedEntry::datesTypedAsWritten() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QList<ui::DatePicker*> boxes = dateBoxes();
    QVERIFY(!boxes.isEmpty());
    for (ui::DatePicker* d : boxes) {
        for (const auto& [form, finish] : kTypedForms) {
            const QString typed = QString::fromLatin1(form);
            const QString where =
                d->objectName() + QStringLiteral(" (") + d->format() + QStringLiteral("), ") + typed;
            d->setFocus(Qt::TabFocusReason);
            settle();
            closePopup();
            QVERIFY2(within(QApplication::focusWidget(), d),
                     qPrintable(where + QStringLiteral(": ") + focusName()));
            const QDate before = d->date();
            prompts.clear();
            type(typed);
            QVERIFY2(within(QApplication::focusWidget(), d),
                     qPrintable(where + QStringLiteral(": left for ") + focusName()));
            press(finish);
            settle();
            closePopup();
            int refusals = 0;
            for (const ui::Prompt& p : prompts.shown())
                if (p.text.contains(QStringLiteral(" is not a date: "))) ++refusals;
            const QDate want = expected(d->format(), typed, before);
            if (!want.isValid()) {
                QVERIFY2(d->date() == before,
                         qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
                QVERIFY2(refusals == 1, qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
                // The refused figure stays in the box until the window shows a
                // date; the next figure enters the box afresh.
                d->showDate(before);
                d->clearFocus();
                settle();
            } else if (!d->format().contains(QLatin1String("dd"))) {
                // A month box: the month and year typed.
                QVERIFY2(d->date().year() == want.year() && d->date().month() == want.month(),
                         qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
                QVERIFY2(refusals == 0, qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
            } else {
                QVERIFY2(d->date() == want,
                         qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
                QVERIFY2(refusals == 0, qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
            }
        }
    }
}

void TestTypedEntry::wholeDateFromAnyCaret_data() {
    datesTypedAsWritten_data();
}

// Every date box: a whole date typed in the box's own form is that date
// wherever the caret stood when the first key came: after Home, after End,
// after a click on the year, after a refused figure was given back.
void TestTypedEntry::wholeDateFromAnyCaret() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QList<ui::DatePicker*> boxes = dateBoxes();
    QVERIFY(!boxes.isEmpty());
    const QDate want(2026, 6, 2);
    for (ui::DatePicker* d : boxes) {
        for (const char* caret : {"Home", "End", "click", "refused"}) {
            d->setFocus(Qt::TabFocusReason);
            settle();
            closePopup();
            d->setDate(QDate(2026, 5, 6));
            const QString typed = QLocale::c().toString(want, d->format());
            const QString where = d->objectName() + QStringLiteral(" (") + d->format() +
                                  QStringLiteral("), ") + QLatin1String(caret) + QStringLiteral(", ") + typed;
            const QString c = QLatin1String(caret);
            if (c == QLatin1String("Home")) {
                press(Qt::Key_Home);
            } else if (c == QLatin1String("End")) {
                press(Qt::Key_End);
            } else if (c == QLatin1String("click")) {
                QLineEdit* e = d->findChild<QLineEdit*>();
                QVERIFY(e);
                QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 30, e->height() / 2));
                settle();
            } else {
                type(QStringLiteral("x3"));
                press(Qt::Key_Return);
                settle();
                closePopup();
                if (!within(QApplication::focusWidget(), d)) d->setFocus(Qt::OtherFocusReason);
                settle();
            }
            QVERIFY2(within(QApplication::focusWidget(), d),
                     qPrintable(where + QStringLiteral(": ") + focusName()));
            prompts.clear();
            type(typed);
            press(Qt::Key_Return);
            settle();
            closePopup();
            QVERIFY2(prompts.shown().isEmpty(),
                     qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
            const bool month = !d->format().contains(QLatin1String("dd"));
            QVERIFY2(month ? (d->date().year() == 2026 && d->date().month() == 6) : d->date() == want,
                     qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
        }
    }
}

void TestTypedEntry::calendarByKeys_data() {
    datesTypedAsWritten_data();
}

// Every date box: F4 and Alt+Down open its calendar, the arrows move the
// day, Enter takes it and Esc closes the calendar leaving the date as it was.
void TestTypedEntry::calendarByKeys() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QList<ui::DatePicker*> boxes = dateBoxes();
    QVERIFY(!boxes.isEmpty());
    for (ui::DatePicker* d : boxes) {
        for (const auto& [name, key, mods] : {std::tuple{"F4", Qt::Key_F4, Qt::NoModifier},
                                              std::tuple{"Alt+Down", Qt::Key_Down, Qt::AltModifier}}) {
            const QString where = d->objectName() + QStringLiteral(", ") + QLatin1String(name);
            d->setFocus(Qt::TabFocusReason);
            settle();
            closePopup();
            d->setDate(QDate(2026, 5, 6));
            const bool month = !d->format().contains(QLatin1String("dd"));
            const QDate held = d->date();
            // Esc: the calendar closes, the date as it was.
            press(key, mods);
            QVERIFY2(QApplication::activePopupWidget(), qPrintable(where + QStringLiteral(": no calendar")));
            press(Qt::Key_Down);
            press(Qt::Key_Escape);
            QVERIFY2(!QApplication::activePopupWidget(), qPrintable(where));
            QVERIFY2(d->date() == held, qPrintable(where + QStringLiteral(", Esc: ") + d->date().toString()));
            // Enter: the day the arrows moved to.
            if (!within(QApplication::focusWidget(), d)) d->setFocus(Qt::OtherFocusReason);
            settle();
            press(key, mods);
            QVERIFY2(QApplication::activePopupWidget(), qPrintable(where + QStringLiteral(": no calendar")));
            press(Qt::Key_Down); // a week on
            press(Qt::Key_Right);
            press(Qt::Key_Return);
            settle();
            closePopup();
            const QDate want = held.addDays(8);
            QVERIFY2(month ? d->date().month() == want.month() : d->date() == want,
                     qPrintable(where + QStringLiteral(", Enter: ") + d->date().toString()));
        }
    }
}

void TestTypedEntry::refusedDateRunsNoReport_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    addReportWindowRows();
}

// A figure its box refuses is no date to run a report from: month 13 in the
// From date and Alt+O at once: one message, the box keeps its date and the
// focus, and Ok does nothing more.
void TestTypedEntry::refusedDateRunsNoReport() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    Prompts prompts;
    prompts.answerAll(ui::mb::OK);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    auto previews = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<report::PreviewWindow*>(w) && w->isVisible()) ++n;
        return n;
    };
    const int before = previews();
    auto* d = childOf<ui::DatePicker>(m_w, QStringLiteral("DTPFrDt"));
    QVERIFY(d);
    const QDate held = d->date();
    d->setFocus(Qt::TabFocusReason);
    settle();
    prompts.clear();
    type(QStringLiteral("13-13"));
    press(Qt::Key_O, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    // The refusal is all that is said: a run would check the rest of the
    // selection, or look for its report file, and say so.
    QStringList said;
    for (const ui::Prompt& p : prompts.shown())
        said << p.text;
    QVERIFY2(said.size() == 1 &&
                 said.first().contains(QStringLiteral(" is not a date: there is no month 13")),
             qPrintable(said.join(QLatin1Char('|'))));
    QCOMPARE(previews(), before);
    QCOMPARE(d->date(), held);
    QVERIFY2(within(QApplication::focusWidget(), d), qPrintable(focusName()));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<report::PreviewWindow*>(w)) delete w;
}

void TestTypedEntry::emptyDatesStayEmpty_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("layout");    // the stored document: -1 the sample's first purchase invoice
    QTest::addColumn<QString>("dates"); // the columns its optional date boxes write
    QTest::addColumn<QString>("how");   // "Enter", "Tab" (through the header), "Save" (at once)
    const struct {
        const char* window;
        int layout;
        const char* dates;
    } windows[] = {
        {"frmPur170EX", -1, "PODate DCDate LRDate"},
        {"frmPur170KMV", -1, "PODate BillDate DCDate LRDate"},
        {"frmDC164", int(bills::InvoiceLayout::Challan), "PODate BillDate LRDate"},
        {"frmSales165", int(bills::InvoiceLayout::SalesBill), "PODate DCDate LRDate"},
    };
    for (const auto& w : windows)
        for (const char* how : {"Enter", "Tab", "Save"})
            QTest::addRow("%s, %s", w.window, how)
                << QString::fromLatin1(w.window) << w.layout << QString::fromLatin1(w.dates)
                << QString::fromLatin1(how);
}

// A stored document whose optional dates are empty, edited: Enter or Tab
// through its header, or Alt+S at once, and the save keeps them empty.
void TestTypedEntry::emptyDatesStayEmpty() {
    QFETCH(QString, window);
    QFETCH(int, layout);
    QFETCH(QString, dates);
    QFETCH(QString, how);
    const bool kmv = window == QLatin1String("frmPur170KMV");
    // The sample's purchase invoices are of 2025-26 (the charges layout's in company 6).
    m_session.reset();
    m_session = layout < 0 ? std::make_unique<SampleSession>(QDate(2026, 3, 20), kmv ? 6 : 1, kmv ? 6 : 1)
                           : std::make_unique<SampleSession>(QDate(2026, 5, 6));
    Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
    const qint32 key = layout < 0
                           ? Globals::cnYear
                                 .scalar(QStringLiteral("SELECT min(SPId) FROM SP WHERE DocId = 170 AND "
                                                        "trim(SttsId) = '1'"))
                                 .toInt()
                           : testsupport::saveBill(bills::InvoiceLayout(layout));
    QVERIFY(key > 0);
    const QStringList columns = dates.split(QLatin1Char(' '));
    for (const QString& c : columns)
        Globals::cnYear.execute(QStringLiteral("UPDATE SP SET %1 = NULL WHERE SPId = ?").arg(c), {key});

    Prompts prompts;
    prompts.answerAll(ui::mb::OK);
    QVERIFY(open(window));
    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(doc && doc->ShowDocument(key));
    settle();
    doc->cmdEdit_Click();
    settle();
    QVERIFY2(doc->mode() == docservices::DocMode::Edit, qPrintable(prompts.lastText()));
    auto inGrid = [] {
        for (const QWidget* w = keyTarget(); w; w = w->parentWidget())
            if (qobject_cast<const ui::FlexGrid*>(w)) return true;
        return false;
    };
    if (how == QLatin1String("Enter")) {
        QVERIFY2(enterToGrid(), qPrintable(focusName()));
    } else if (how == QLatin1String("Tab")) {
        for (int i = 0; i < 60 && !inGrid(); ++i) {
            press(Qt::Key_Tab);
            closePopup();
        }
        QVERIFY2(inGrid(), qPrintable(focusName()));
    }
    prompts.clear();
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    for (const QString& c : columns) {
        const QVariant v =
            Globals::cnYear.scalar(QStringLiteral("SELECT %1 FROM SP WHERE SPId = ?").arg(c), {key});
        QVERIFY2(v.isNull() || v.toString().isEmpty(), qPrintable(c + QStringLiteral(": ") + v.toString()));
    }
}

void TestTypedEntry::mendedKeyIsNotPutBack_data() {
    QTest::addColumn<int>("mend");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    QTest::newRow("Delete") << int(Qt::Key_Delete);
}

// A refused key mended with Backspace or Delete is no part of the figure:
// the date typed after it is taken, with no message; a "," (no separator of
// any box) is mended the same way.
void TestTypedEntry::mendedKeyIsNotPutBack() {
    QFETCH(int, mend);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    QVERIFY(open(QStringLiteral("frmPur170KMV")));
    QVERIFY(run(QStringLiteral("new")));
    auto* d = childOf<ui::DatePicker>(m_w, QStringLiteral("DTPDate"));
    QVERIFY(d && d->format() == QLatin1String("dd/MM/yyyy"));
    for (const char* slip : {"x", ","}) {
        d->setFocus(Qt::TabFocusReason);
        settle();
        prompts.clear();
        type(QString::fromLatin1(slip));
        press(mend);
        type(QStringLiteral("3/6/2026"));
        QVERIFY(within(QApplication::focusWidget(), d));
        press(Qt::Key_Return);
        settle();
        QCOMPARE(d->date(), QDate(2026, 6, 3));
        for (const ui::Prompt& p : prompts.shown())
            QVERIFY2(!p.text.contains(QStringLiteral("is not a date")), qPrintable(p.text));
        d->setDate(QDate(2026, 5, 6));
    }
}

void TestTypedEntry::openCellIsSaved_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");  // a document that saves, steps separated by blanks
    QTest::addColumn<QString>("cell");   // grid:row:col of the figure left open
    QTest::addColumn<QString>("figure"); // typed into it, no Enter
    QTest::addColumn<QString>("stored"); // the value stored for it (? is the document's key)
    QTest::addColumn<int>("key");        // the access key: Save or Save & Print

    const QString orderLines = QStringLiteral(" cell:fg:1:1:BR-6205 cell:fg:1:4:4 cell:fg:1:5:10");
    const QString order = QStringLiteral("new box:TxtParty:DST01") + orderLines;
    // A purchase order is saved with its type chosen.
    const QString purchaseOrder = QStringLiteral("new box:TxtParty:DST01 pick:CboType:0") + orderLines;
    const QString extras =
        QStringLiteral(" cell:fgExtra:1:2:5 cell:fgExtra:2:2:5 cell:fgExtra:3:2:5 cell:fgExtra:4:2:5");
    const QString term = QStringLiteral(" cell:fgTerm:1:1:PAYMENT cell:fgTerm:1:2:30");
    const QString orderQty = QStringLiteral("SELECT Qty FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 1");
    const QString termValue = QStringLiteral("SELECT TermVal FROM SPOrdTerm WHERE SPOrdId = ?");
    const QString extraValue = QStringLiteral("SELECT SpFldVal FROM SpFldDet WHERE SPId = ? AND SPFldId = 2");
    const QString billQty = QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1");
    const struct {
        const char* window;
        QString steps;
        const char* cell;
        const char* figure;
        QString stored;
    } rows[] = {
        {"frmPO", purchaseOrder + extras + term, "fg:1:4", "7", orderQty},
        {"frmPO", purchaseOrder + extras + term, "fgTerm:1:2", "45 days", termValue},
        {"frmPO", purchaseOrder + extras + term, "fgExtra:2:2", "GB-7", extraValue},
        {"frmPOKMV", purchaseOrder + extras + term, "fg:1:4", "7", orderQty},
        {"frmPOKMV", purchaseOrder + extras + term, "fgTerm:1:2", "45 days", termValue},
        {"frmPOKMV", purchaseOrder + extras + term, "fgExtra:2:2", "GB-7", extraValue},
        {"frmBR", order + extras.left(extras.indexOf(QLatin1String(" cell:fgExtra:4"))) + term, "fg:1:4", "7",
         orderQty},
        {"frmSO",
         QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:DST01 cell:fg:1:1:BR-6205 cell:fg:1:4:4 "
                        "cell:fg:1:5:10 cell:fgExtra:1:2:5 cell:fgExtra:2:2:5"),
         "fg:1:4", "7", orderQty},
        {"frmQuotRec",
         QStringLiteral("new box:TxtParty:DST01 cell:Fg:1:1:BR-6205 cell:Fg:1:3:4 cell:Fg:1:5:10"), "Fg:1:3",
         "7", billQty},
        {"frmPur170EX",
         QStringLiteral(
             "new box:TxtParty:DST01 pick:cmbPurAct:0 pick:cmbBillType:0 cell:Fg:1:1:BR-6205 cell:Fg:1:5:4 "
             "cell:Fg:1:7:10"),
         "Fg:1:5", "7", billQty},
        {"frmPur170KMV",
         QStringLiteral("new box:TxtParty:DST01 cell:Fg:1:1:BR-6205 cell:Fg:1:6:4 cell:Fg:1:7:10"), "Fg:1:6",
         "7", billQty},
        {"frmDC164",
         QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:SGF01 cell:Fg:1:1:BR-6205 cell:Fg:1:5:4 "
                        "cell:Fg:1:7:10"),
         "Fg:1:5", "7", billQty},
    };
    for (const auto& r : rows)
        for (const auto& [name, key] : {std::pair{"Save", Qt::Key_S}, std::pair{"Save & Print", Qt::Key_A}}) {
            // The invoice windows show no Save & Print.
            if (key == Qt::Key_A && QByteArray(r.window).startsWith("frmPur170")) continue;
            QTest::addRow("%s %s: %s", r.window, r.cell, name)
                << QString::fromLatin1(r.window) << QStringLiteral("prints ") + r.steps
                << QString::fromLatin1(r.cell) << QString::fromLatin1(r.figure) << r.stored << int(key);
        }
}

// A figure typed into a cell and not yet committed when Save's or Save &
// Print's access key is pressed (the focus still in the editor) goes through
// the cell's own check and is saved.
void TestTypedEntry::openCellIsSaved() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, cell);
    QFETCH(QString, figure);
    QFETCH(QString, stored);
    QFETCH(int, key);

    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QStringList at = cell.split(QLatin1Char(':'));
    auto* g = childOf<ui::FlexGrid>(m_w, at.value(0));
    QVERIFY(g);
    g->setFocus();
    settle();
    g->moveTo(at.value(1).toInt(), at.value(2).toInt());
    press(Qt::Key_Backspace); // the cell's text less its last character
    for (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()); e && !e->text().isEmpty();)
        press(Qt::Key_Backspace);
    type(figure);
    QVERIFY2(g->isEditing(), qPrintable(focusName()));
    prompts.clear();

    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(doc);
    press(key, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    QVERIFY(doc->savedId() > 0);
    const QVariant value = one(stored, {doc->savedId()});
    if (figure.toDouble() > 0)
        QCOMPARE(value.toDouble(), figure.toDouble());
    else
        QCOMPARE(value.toString(), figure);
}

void TestTypedEntry::refusedOpenCellStopsSave_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");  // a document that saves, steps separated by blanks
    QTest::addColumn<QString>("cell");   // grid:row:col of the figure left open
    QTest::addColumn<QString>("figure"); // refused by the cell, typed into it, no Enter
    QTest::addColumn<QString>("stored"); // the value stored for the cell (? is the document's key)

    const QString orderLines = QStringLiteral(" cell:fg:1:1:BR-6205 cell:fg:1:4:4 cell:fg:1:5:10");
    const QString purchaseOrder = QStringLiteral("new box:TxtParty:DST01 pick:CboType:0") + orderLines;
    const QString extras =
        QStringLiteral(" cell:fgExtra:1:2:5 cell:fgExtra:2:2:5 cell:fgExtra:3:2:5 cell:fgExtra:4:2:5");
    const QString term = QStringLiteral(" cell:fgTerm:1:1:PAYMENT cell:fgTerm:1:2:30");
    const QString orderQty = QStringLiteral("SELECT Qty FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 1");
    const QString billQty = QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1");
    QTest::newRow("frmPO quantity 0") << QStringLiteral("frmPO") << purchaseOrder + extras + term
                                      << QStringLiteral("fg:1:4") << QStringLiteral("0") << orderQty;
    QTest::newRow("frmPOKMV quantity 0") << QStringLiteral("frmPOKMV") << purchaseOrder + extras + term
                                         << QStringLiteral("fg:1:4") << QStringLiteral("0") << orderQty;
    QTest::newRow("frmPO rate 0") << QStringLiteral("frmPO") << purchaseOrder + extras + term
                                  << QStringLiteral("fg:1:5") << QStringLiteral("0")
                                  << QStringLiteral(
                                         "SELECT Rate FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 1");
    QTest::newRow("frmQuotRec quantity 0")
        << QStringLiteral("frmQuotRec")
        << QStringLiteral("new box:TxtParty:DST01 cell:Fg:1:1:BR-6205 cell:Fg:1:3:4 cell:Fg:1:5:10")
        << QStringLiteral("Fg:1:3") << QStringLiteral("0") << billQty;
    QTest::newRow("frmPur170KMV quantity 0")
        << QStringLiteral("frmPur170KMV")
        << QStringLiteral("new box:TxtParty:DST01 cell:Fg:1:1:BR-6205 cell:Fg:1:6:4 cell:Fg:1:7:10")
        << QStringLiteral("Fg:1:6") << QStringLiteral("0") << billQty;
    QTest::newRow("frmDC164 quantity 0")
        << QStringLiteral("frmDC164")
        << QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:SGF01 cell:Fg:1:1:BR-6205 cell:Fg:1:5:4 "
                          "cell:Fg:1:7:10")
        << QStringLiteral("Fg:1:5") << QStringLiteral("0") << billQty;
}

// A figure its cell refuses, still open in the editor when Save's access key
// is pressed: nothing is saved, the editor stays open with the figure and the
// focus. Mended there, Save saves the mended figure.
void TestTypedEntry::refusedOpenCellStopsSave() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, cell);
    QFETCH(QString, figure);
    QFETCH(QString, stored);

    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, QStringLiteral("prints ") + steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QStringList at = cell.split(QLatin1Char(':'));
    auto* g = childOf<ui::FlexGrid>(m_w, at.value(0));
    QVERIFY(g);
    auto retype = [&](const QString& text) {
        g->setFocus();
        settle();
        g->moveTo(at.value(1).toInt(), at.value(2).toInt());
        press(Qt::Key_Backspace);
        for (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()); e && !e->text().isEmpty();)
            press(Qt::Key_Backspace);
        type(text);
    };
    retype(figure);
    QVERIFY2(g->isEditing(), qPrintable(focusName()));
    prompts.clear();

    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(doc);
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY(!doc->bSaved());
    QVERIFY(doc->savedId() <= 0);
    QCOMPARE(doc->mode(), docservices::DocMode::New);
    QVERIFY2(g->isEditing(), qPrintable(focusName()));
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(e && within(e, g), qPrintable(focusName()));
    QCOMPARE(e->text(), figure);

    for (auto* open = qobject_cast<QLineEdit*>(QApplication::focusWidget()); open && !open->text().isEmpty();)
        press(Qt::Key_Backspace);
    type(QStringLiteral("7"));
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(one(stored, {doc->savedId()}).toDouble(), 7.0);
}

void TestTypedEntry::extraFieldsTakeWhatIsTyped_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");  // a document that saves once its extra fields are typed
    QTest::addColumn<QString>("values"); // typed into the extra fields, each finished with Enter
    QTest::addColumn<int>("firstField"); // SPFldId of the first extra field
    // How the cursor reaches the first field: 0 Tab into the grid, 1 then
    // Left onto its name, 2 Left onto its name, out with Shift+Tab and in again with Tab.
    QTest::addColumn<int>("approach");

    const QString lines = QStringLiteral(" cell:fg:1:1:BR-6205 cell:fg:1:4:4 cell:fg:1:5:10");
    const QString term = QStringLiteral(" cell:fgTerm:1:1:PAYMENT cell:fgTerm:1:2:30");
    const QString purchaseOrder = QStringLiteral("new box:TxtParty:DST01 pick:CboType:0") + lines + term;
    const struct {
        const char* window;
        QString steps;
        const char* values;
        int firstField;
    } rows[] = {
        {"frmPO", purchaseOrder, "IND/25/9|GB-150|21|0", 1},
        {"frmPOKMV", purchaseOrder, "IND/25/9|GB-150|21|0", 1},
        {"frmBR", QStringLiteral("new box:TxtParty:DST01") + lines + term, "STORES|15|CC-4", 5},
        {"frmSO", QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:DST01") + lines + term,
         "IND/25/9|GB-150", 8},
    };
    const char* approaches[] = {"", ", typed on the name", ", entered again from the name"};
    for (const auto& r : rows)
        for (int approach = 0; approach < 3; ++approach)
            QTest::addRow("%s%s", r.window, approaches[approach])
                << QString::fromLatin1(r.window) << QStringLiteral("prints ") + r.steps
                << QString::fromLatin1(r.values) << r.firstField << approach;
}

// Tab into the extra-field grid puts the cursor on the first field's value,
// and so does Tab back into it after the cursor was left on a name: the
// values typed there, each with Enter, go to the fields one after the other,
// and so does a value typed on a field's name; all are saved.
void TestTypedEntry::extraFieldsTakeWhatIsTyped() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, values);
    QFETCH(int, firstField);
    QFETCH(int, approach);

    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    QCOMPARE(focusName(), QStringLiteral("fgTerm"));
    // On with Tab (the charges layout has the remarks box between the grids).
    for (int i = 0; i < 2 && focusName() != QLatin1String("fgExtra"); ++i)
        press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fgExtra"));
    auto* g = childOf<ui::FlexGrid>(m_w, QStringLiteral("fgExtra"));
    QVERIFY(g);
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), 2);
    if (approach > 0) {
        press(Qt::Key_Left);
        QCOMPARE(g->Col(), 1);
    }
    if (approach == 2) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(focusName() != QLatin1String("fgExtra"));
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("fgExtra"));
        QCOMPARE(g->Row(), 1);
        QCOMPARE(g->Col(), 2);
    }
    prompts.clear();
    const QStringList typed = values.split(QLatin1Char('|'));
    for (const QString& v : typed) {
        type(v);
        enter();
    }
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
    for (int i = 0; i < typed.size(); ++i)
        QCOMPARE(g->TextMatrix(i + 1, 2), typed[i]);

    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(doc);
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    for (int i = 0; i < typed.size(); ++i)
        QCOMPARE(one(QStringLiteral("SELECT SpFldVal FROM SpFldDet WHERE SPId = ? AND SPFldId = ?"),
                     {doc->savedId(), firstField + i})
                     .toString(),
                 typed[i]);
}

// An extra field whose check code opens no editor takes no value: a key
// typed on it says so in the status panel instead of vanishing.
void TestTypedEntry::extraFieldWithoutValueSaysSo() {
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO SpFldMst (SPFldId, SpFldNewId, SpFldDocType, SpFldDocId, SpFldName, "
                       "SpFldValid) VALUES (20, 1, '2', 2, 'Checked By', '9')"));
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(QStringLiteral("frmPO"), QStringLiteral("new"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    auto* g = childOf<ui::FlexGrid>(m_w, QStringLiteral("fgExtra"));
    QVERIFY(g);
    int row = 1;
    while (row < g->Rows() && g->TextMatrix(row, 1) != QLatin1String("Checked By"))
        ++row;
    QVERIFY(row < g->Rows());
    g->setFocus();
    settle();
    g->moveTo(row, 2);
    ui::statusNote(g, QString());
    type(QStringLiteral("x"));
    QVERIFY(!g->isEditing());
    QCOMPARE(g->TextMatrix(row, 2), QString());
    QCOMPARE(ui::lastStatusNote(), QStringLiteral("This field takes no value."));
}

void TestTypedEntry::refusalPutsCursorOnItsLine_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps"); // a document of one line, 4 of BR-6205 @ 10, that saves
    QTest::addColumn<int>("qtyCol");
    QTest::addColumn<int>("rateCol");
    QTest::addColumn<QString>("family"); // of the document's offers
    QTest::addColumn<int>("step");       // the link step a later document takes it by
    QTest::addColumn<int>("takerKind");
    QTest::addColumn<QString>("taker");      // as the refusal names it
    QTest::addColumn<QString>("secondLine"); // the steps that put 4 of RM-EN8-32 @ 10 on line 2

    const QString lines = QStringLiteral(" cell:fg:1:1:BR-6205 cell:fg:1:4:4 cell:fg:1:5:10");
    const QString term = QStringLiteral(" cell:fgTerm:1:1:PAYMENT cell:fgTerm:1:2:30");
    const QString extras =
        QStringLiteral(" cell:fgExtra:1:2:5 cell:fgExtra:2:2:5 cell:fgExtra:3:2:5 cell:fgExtra:4:2:5");
    const QString purchaseOrder =
        QStringLiteral("new box:TxtParty:DST01 pick:CboType:0") + lines + extras + term;
    const QString order = QStringLiteral("new box:TxtParty:DST01") + lines;
    const struct {
        const char* window;
        QString steps;
        int qtyCol, rateCol;
        const char* family;
        int step, takerKind;
        const char* taker;
    } rows[] = {
        {"frmPO", purchaseOrder, 4, 5, "2", 2, 170, "purchase invoice T/5"},
        {"frmPOKMV", purchaseOrder, 4, 5, "2", 2, 170, "purchase invoice T/5"},
        {"frmBR", order + extras.left(extras.indexOf(QLatin1String(" cell:fgExtra:4"))) + term, 4, 5, "2", 1,
         2, "purchase order T/5"},
        {"frmSO",
         QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:DST01") + lines +
             QStringLiteral(" cell:fgExtra:1:2:5 cell:fgExtra:2:2:5"),
         4, 5, "2", 4, 164, "delivery challan T/5"},
        {"frmDC164",
         QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:SGF01 cell:Fg:1:1:BR-6205 cell:Fg:1:5:4 "
                        "cell:Fg:1:7:10"),
         5, 7, "1", 3, 170, "purchase invoice T/5"},
        // The sample has no step that takes from a bill: the test adds 8 and 9.
        {"frmPur170EX",
         QStringLiteral("new box:TxtParty:DST01 pick:cmbPurAct:0 pick:cmbBillType:0 cell:Fg:1:1:BR-6205 "
                        "cell:Fg:1:5:4 cell:Fg:1:7:10"),
         5, 7, "1", 8, 171, "purchase return T/5"},
        {"frmPur170KMV",
         QStringLiteral("new box:TxtParty:DST01 cell:Fg:1:1:BR-6205 cell:Fg:1:6:4 cell:Fg:1:7:10"), 6, 7, "1",
         8, 171, "purchase return T/5"},
        {"frmSales165",
         QStringLiteral("new box:TxtParty:DST01 box:TxtCnge:GBH01 box:TxtCustCode:MAE01 cell:Fg:1:1:BR-6205 "
                        "cell:Fg:1:5:4 cell:Fg:1:7:10"),
         5, 7, "1", 9, 168, "sales return T/5"},
    };
    for (const auto& r : rows) {
        const QString grid =
            QLatin1String(r.family) == QLatin1String("1") ? QStringLiteral("Fg") : QStringLiteral("fg");
        const QString second = QStringLiteral(" cell:%1:2:1:RM-EN8-32 cell:%1:2:%2:4 cell:%1:2:%3:10")
                                   .arg(grid, QString::number(r.qtyCol), QString::number(r.rateCol));
        QTest::addRow("%s", r.window) << QString::fromLatin1(r.window) << QStringLiteral("prints ") + r.steps
                                      << r.qtyCol << r.rateCol << QString::fromLatin1(r.family) << r.step
                                      << r.takerKind << QString::fromLatin1(r.taker) << second;
    }
}

// Alt+`key` to the window: a shown sales bill leaves no control with the
// focus, and the window itself then takes the key.
static void pressAlt(QWidget* window, Qt::Key key) {
    if (keyTarget()) {
        press(key, Qt::AltModifier);
    } else {
        QTest::keyClick(window, key, Qt::AltModifier);
        settle();
    }
}

// The steps that take from a bill; for the sales bill its consignee and
// customer made debtors.
static void addBillSteps(const QString& window) {
    Globals::cnMaster.execute(QStringLiteral(
        "INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, LinkName, "
        "BaseEdit, AgQDefExt1) VALUES (8, 1, '1', 170, '1', 171, "
        "'Purchase Invoice to Purchase Return', '0', '1000000000'), (9, 1, '1', 165, '1', 168, "
        "'Sales Bill to Sales Return', '0', '1000000000')"));
    if (window == QLatin1String("frmSales165"))
        Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 5 WHERE ActId IN (32, 33)"));
}

// A later document took 3 of the 4 of line 1. The clerk edits the document,
// cuts the line to 2 (Enter takes the cursor on to the next cell) and saves
// with Alt+S: the refusal names the line and the taking document, and the
// cursor is back on the line's quantity, so the figure typed next (5) is the
// quantity, not the rate, and saves.
void TestTypedEntry::refusalPutsCursorOnItsLine() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(int, qtyCol);
    QFETCH(int, rateCol);
    QFETCH(QString, family);
    QFETCH(int, step);
    QFETCH(int, takerKind);
    QFETCH(QString, taker);

    // Every step lets a used source be edited.
    Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
    addBillSteps(window);
    docservices::DocWindow* doc = nullptr;
    {
        Prompts prompts;
        prompts.answerAll(ui::mb::Yes);
        const QString failed = setUp(window, steps);
        QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
        doc = qobject_cast<docservices::DocWindow*>(m_w.data());
        QVERIFY(doc);
        press(Qt::Key_S, Qt::AltModifier);
        QVERIFY(waitForAnimatedClicks());
        settle();
        QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    }
    const qint32 id = doc->savedId();
    const QString stored = family == QLatin1String("1")
                               ? QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND SrNo = 1")
                               : QStringLiteral("SELECT Qty FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 1");
    const qint32 offer =
        one(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = ? AND AgQDefId = ?"),
            {id, family, step})
            .toInt();
    QVERIFY(offer > 0);
    const qint32 party =
        one(QStringLiteral("SELECT ActId FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer}).toInt();
    LnkMdl::LinkDoc later = takingDocument(takerKind, 900, QStringLiteral("T/"), 5, QDate(2026, 5, 6), party);
    if (takerKind <= 5) later.docType = QStringLiteral("2");
    recordTake(Globals::cnYear, Globals::cnMaster, later, offer, 1, 9, Currency(3), Currency(10), step);

    // The clerk calls the document up by its number and presses Edit.
    const QString number =
        one(family == QLatin1String("1") ? QStringLiteral("SELECT DocNo FROM SP WHERE SPId = ?")
                                         : QStringLiteral("SELECT DocNo FROM SPOrd WHERE SPOrdId = ?"),
            {id})
            .toString();
    Prompts prompts;
    QVERIFY(run(QStringLiteral("box:TxtDocNo:") + number));
    settle();
    QCOMPARE(doc->lngTrnId, id);
    pressAlt(m_w, Qt::Key_E);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->mode() == docservices::DocMode::Edit,
             qPrintable(focusName() + QLatin1Char(' ') + prompts.lastText() + QLatin1Char(' ') +
                        QString::number(childOf<QPushButton>(m_w, QStringLiteral("CmdEdit"))->isEnabled())));
    const QString gridName = family == QLatin1String("1") ? QStringLiteral("Fg") : QStringLiteral("fg");
    auto* g = childOf<ui::FlexGrid>(m_w, gridName);
    QVERIFY(g);
    const QString rate = g->TextMatrix(1, rateCol);
    g->setFocus();
    settle();
    g->moveTo(1, qtyCol);
    type(QStringLiteral("2"));
    enter();
    closePopup();
    QVERIFY(g->Col() != qtyCol);

    prompts.expect(QStringLiteral("can not be less than"));
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY(prompts.allConsumed());
    QVERIFY(!doc->bSaved());
    const QString said = prompts.lastText();
    QVERIFY2(said.contains(QStringLiteral("line 1 ")), qPrintable(said));
    QVERIFY2(said.contains(taker), qPrintable(said));
    QCOMPARE(focusName(), gridName);
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), qtyCol);

    type(QStringLiteral("5"));
    enter();
    closePopup();
    QCOMPARE(Currency::fromString(g->TextMatrix(1, qtyCol).trimmed()).value_or(Currency()), Currency(5));
    QCOMPARE(g->TextMatrix(1, rateCol), rate);
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(one(stored, {id}).toDouble(), 5.0);
}

void TestTypedEntry::refusalFollowsItsLine_data() {
    refusalPutsCursorOnItsLine_data();
}

// A document of two lines, 4 of BR-6205 and 4 of RM-EN8-32; a later document
// took 3 of line 2. The clerk edits it, deletes line 1 with the Delete key
// (line 2 moves up to line 1), or leaves it, cuts the taken line to 2 and
// saves: the refusal names the taken line where it now stands and the cursor
// is on that line's quantity, so the 5 typed next saves as its quantity.
void TestTypedEntry::refusalFollowsItsLine() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(int, qtyCol);
    QFETCH(QString, family);
    QFETCH(int, step);
    QFETCH(int, takerKind);
    QFETCH(QString, taker);
    QFETCH(QString, secondLine);

    Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
    addBillSteps(window);
    const bool bill = family == QLatin1String("1");
    const QString lineQty = bill ? QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND PrdId = 1")
                                 : QStringLiteral("SELECT Qty FROM SPOrdDet WHERE SPOrdId = ? AND PrdId = 1");
    for (const bool deleteAbove : {false, true}) {
        const QString where =
            deleteAbove ? QStringLiteral("line above deleted: ") : QStringLiteral("in place: ");
        docservices::DocWindow* doc = nullptr;
        {
            Prompts prompts;
            prompts.answerAll(ui::mb::Yes);
            delete m_w.data();
            const QString failed = setUp(window, steps + secondLine);
            QVERIFY2(failed.isEmpty(),
                     qPrintable(where + failed + QStringLiteral(": ") + prompts.lastText()));
            doc = qobject_cast<docservices::DocWindow*>(m_w.data());
            QVERIFY(doc);
            press(Qt::Key_S, Qt::AltModifier);
            QVERIFY(waitForAnimatedClicks());
            settle();
            QVERIFY2(doc->bSaved(), qPrintable(where + prompts.lastText()));
        }
        const qint32 id = doc->savedId();
        const qint32 offer =
            one(QStringLiteral(
                    "SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = ? AND AgQDefId = ?"),
                {id, family, step})
                .toInt();
        QVERIFY(offer > 0);
        const qint32 party =
            one(QStringLiteral("SELECT ActId FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer}).toInt();
        const qint32 takerId = deleteAbove ? 901 : 900;
        LnkMdl::LinkDoc later = takingDocument(takerKind, takerId, QStringLiteral("T/"), 5 + takerId - 900,
                                               QDate(2026, 5, 6), party);
        if (takerKind <= 5) later.docType = QStringLiteral("2");
        recordTake(Globals::cnYear, Globals::cnMaster, later, offer, 2, 1, Currency(3), Currency(10), step);
        const QString takenBy =
            QString(taker).replace(QStringLiteral("T/5"), QStringLiteral("T/%1").arg(5 + takerId - 900));

        const QString number = one(bill ? QStringLiteral("SELECT DocNo FROM SP WHERE SPId = ?")
                                        : QStringLiteral("SELECT DocNo FROM SPOrd WHERE SPOrdId = ?"),
                                   {id})
                                   .toString();
        Prompts prompts;
        QVERIFY(run(QStringLiteral("box:TxtDocNo:") + number));
        settle();
        QCOMPARE(doc->lngTrnId, id);
        pressAlt(m_w, Qt::Key_E);
        QVERIFY(waitForAnimatedClicks());
        settle();
        QVERIFY2(doc->mode() == docservices::DocMode::Edit, qPrintable(where + prompts.lastText()));
        auto* g = childOf<ui::FlexGrid>(m_w, bill ? QStringLiteral("Fg") : QStringLiteral("fg"));
        QVERIFY(g);
        g->setFocus();
        settle();
        g->moveTo(1, 1);
        if (deleteAbove) {
            prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
            press(Qt::Key_Delete);
            settle();
            QVERIFY2(prompts.allConsumed(), qPrintable(where + prompts.lastText()));
            QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("RM-EN8-32"));
        } else {
            press(Qt::Key_Down);
        }
        const int at = deleteAbove ? 1 : 2;
        QCOMPARE(g->Row(), at);
        for (int i = 0; i < 8 && g->Col() < qtyCol; ++i)
            press(Qt::Key_Right);
        QCOMPARE(g->Col(), qtyCol);
        type(QStringLiteral("2"));
        enter();
        closePopup();
        QVERIFY(g->Col() != qtyCol);

        prompts.expect(QStringLiteral("can not be less than"));
        press(Qt::Key_S, Qt::AltModifier);
        QVERIFY(waitForAnimatedClicks());
        settle();
        QVERIFY2(prompts.allConsumed(), qPrintable(where + prompts.lastText()));
        QVERIFY(!doc->bSaved());
        const QString said = prompts.lastText();
        QVERIFY2(said.startsWith(QStringLiteral("Quantity of line %1 (").arg(at)), qPrintable(where + said));
        QVERIFY2(said.contains(QStringLiteral("3.00, which %1 took").arg(takenBy)), qPrintable(where + said));
        QCOMPARE(focusName(), g->objectName());
        QCOMPARE(g->Row(), at);
        QCOMPARE(g->Col(), qtyCol);

        type(QStringLiteral("5"));
        enter();
        closePopup();
        QCOMPARE(Currency::fromString(g->TextMatrix(at, qtyCol).trimmed()).value_or(Currency()), Currency(5));
        press(Qt::Key_S, Qt::AltModifier);
        QVERIFY(waitForAnimatedClicks());
        settle();
        QVERIFY2(doc->bSaved(), qPrintable(where + prompts.lastText()));
        QCOMPARE(one(lineQty, {id}).toDouble(), 5.0);
    }
}

void TestTypedEntry::amountTheRateChangesIsSaid_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps"); // the header, and the product on line 1
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("qtyCol");
    QTest::addColumn<int>("rateCol");
    QTest::addColumn<int>("amountCol");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("typed");  // the amount typed
    QTest::addColumn<QString>("rate");   // as the line then shows it
    QTest::addColumn<QString>("amount"); // as the line then shows it
    QTest::addColumn<QString>("note");   // in the status panel; empty: nothing said

    const struct {
        const char* name;
        const char *qty, *typed, *rate, *amount, *note;
    } figures[] = {
        {"amount given back", "4", "250", "62.50", "250.00", ""},
        {"amount changed by the rate", "7777.7777", "100000", "12.86", "100022.22",
         "An amount of 100000.00 over quantity 7777.7777 gives Rate 12.86: the amount is 100022.22."},
        {"amount over three", "3", "100", "33.33", "99.99",
         "An amount of 100.00 over quantity 3 gives Rate 33.33: the amount is 99.99."},
        {"amount over a lakh", "100000", "123456", "1.23", "123000.00",
         "An amount of 123456.00 over quantity 100000 gives Rate 1.23: the amount is 123000.00."},
    };
    for (const AmountWindow& w : kAmountWindows)
        for (const auto& f : figures)
            QTest::addRow("%s, %s", w.window, f.name)
                << QString::fromLatin1(w.window)
                << QStringLiteral("%1 cell:%2:1:1:RM-EN8-32 cell:%2:1:%3:%4")
                       .arg(QLatin1String(w.header), QLatin1String(w.grid), QString::number(w.qtyCol),
                            QLatin1String(f.qty))
                << QString::fromLatin1(w.grid) << w.qtyCol << w.rateCol << w.amountCol
                << QString::fromLatin1(f.qty) << QString::fromLatin1(f.typed) << QString::fromLatin1(f.rate)
                << QString::fromLatin1(f.amount) << QString::fromLatin1(f.note);
}

// The clerk types the quantity, moves on to Amount with the arrow keys and
// types an amount: the line keeps the rate to two places and quantity x that
// rate, and when that is not the amount typed the status panel says so.
void TestTypedEntry::amountTheRateChangesIsSaid() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, grid);
    QFETCH(int, qtyCol);
    QFETCH(int, rateCol);
    QFETCH(int, amountCol);
    QFETCH(QString, qty);
    QFETCH(QString, typed);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QFETCH(QString, note);

    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, QStringLiteral("prints ") + steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    auto* g = childOf<ui::FlexGrid>(m_w, grid);
    QVERIFY(g);
    QCOMPARE(g->TextMatrix(1, qtyCol).trimmed(), qty);
    QCOMPARE(focusName(), g->objectName());
    QCOMPARE(g->Row(), 1);
    for (int i = 0; i < 4 && g->Col() < amountCol; ++i)
        press(Qt::Key_Right);
    QCOMPARE(g->Col(), amountCol);
    ui::statusNote(g, QString());
    prompts.clear();
    type(typed);
    enter();
    closePopup();
    QVERIFY2(!g->isEditing(), qPrintable(prompts.lastText()));
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(g->TextMatrix(1, rateCol), rate);
    QCOMPARE(g->TextMatrix(1, amountCol), amount);
    QCOMPARE(ui::lastStatusNote(), note);
}

QTEST_MAIN(TestTypedEntry)
#include "tst_typedentry.moc"
