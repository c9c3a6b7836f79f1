// Every date box of every window, driven by the keys a clerk presses: a
// part of the date selected and retyped changes that part, a part selected
// again and retyped holds the second figure, Backspace takes away the last
// key and a separator moves on to the next part, a whole date is that date
// from any part, anything else (a day the month retyped cannot hold too) is
// refused and the box keeps both its date and the focus, and a calendar
// closed by Esc on a box without a date leaves the document without one.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"
#include "StoredBills.h"
#include "WindowSteps.h"

#include "company/Register.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/Register.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "docservices/Register.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/db/Db.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Validation.h"
#include "reports/Register.h"
#include "requisitions/Register.h"
#include "sales/Register.h"
#include "utilities/Register.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace testsupport;

namespace {

bool inDateBox(const ui::DatePicker* d) {
    return within(QApplication::focusWidget(), d);
}

// The date boxes a clerk can type into now; a grid's date editor belongs to its grid.
QList<ui::DatePicker*> dateBoxes(QWidget* w) {
    QList<ui::DatePicker*> boxes;
    for (ui::DatePicker* d : w->findChildren<ui::DatePicker*>()) {
        const QWidget* p = d->parentWidget();
        if (p && qobject_cast<const QAbstractItemView*>(p->parentWidget())) continue;
        if (d->isVisible() && d->isEnabled() && !d->isReadOnly()) boxes << d;
    }
    return boxes;
}

// Where part `k` of the box's text starts.
int partStart(const ui::DatePicker* d, int k) {
    const QString shown = d->findChild<QLineEdit*>()->text();
    int at = 0;
    for (int i = 0; i < d->sectionCount(); ++i) {
        const QString t = d->sectionText(d->sectionAt(i));
        at = int(shown.indexOf(t, at));
        if (i == k) return at;
        at += int(t.size());
    }
    return at;
}

// Part `k` of a box that has the focus selected as a clerk does: "click"
// (one character in), "first character" (a click on it), "double-click",
// "Right" (pressed k times from the first part, where Tab leaves it), "End
// Left" (Left pressed from the last part), or "Home" / "End" (k is then the
// first or the last part).
void putCaret(ui::DatePicker* d, const QString& how, int k) {
    QLineEdit* e = d->findChild<QLineEdit*>();
    if (how == QLatin1String("Home")) {
        press(Qt::Key_Home);
    } else if (how == QLatin1String("End")) {
        press(Qt::Key_End);
    } else if (how == QLatin1String("Right")) {
        for (int i = 0; i < k; ++i)
            press(Qt::Key_Right);
    } else if (how == QLatin1String("End Left")) {
        press(Qt::Key_End);
        for (int i = d->sectionCount() - 1; i > k; --i)
            press(Qt::Key_Left);
    } else {
        const int at = partStart(d, k) + (how == QLatin1String("click") ? 1 : 0);
        int x = 0;
        while (x < e->width() && e->cursorPositionAt(QPoint(x, e->height() / 2)) < at)
            ++x;
        if (how == QLatin1String("double-click"))
            QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(x, e->height() / 2));
        else
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(x, e->height() / 2));
    }
    settle();
}

// Part `k` selected again as a clerk does it from wherever the box stands:
// a click or a double-click on it, Left from the last part, Right from the first.
void selectAgain(ui::DatePicker* d, const QString& how, int k) {
    if (how == QLatin1String("Left")) {
        putCaret(d, QStringLiteral("End Left"), k);
    } else if (how == QLatin1String("Right")) {
        press(Qt::Key_Home);
        putCaret(d, how, k);
    } else {
        putCaret(d, how, k);
    }
}

// What the box shows.
QString shownText(const ui::DatePicker* d) {
    return d->findChild<QLineEdit*>()->text();
}

// The selected characters of the box.
QString selectedText(const ui::DatePicker* d) {
    return d->findChild<QLineEdit*>()->selectedText();
}

// A figure that gives part `k` of a box `value` (a month, or a year), as
// the box shows it: the month's number or name, the year's four digits.
QString figureFor(const ui::DatePicker* d, int k, int value) {
    const QString format = d->format();
    const int part = format.startsWith(QLatin1String("dd")) ? k : k + 1; // 0 day, 1 month, 2 year
    if (part == 1)
        return format.contains(QLatin1String("MMM"))
                   ? QLocale::c().monthName(value, QLocale::ShortFormat)
                   : QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    return QString::number(value);
}

// The box entered as Tab enters it, its first part selected, even when it
// holds the focus already.
void tabInto(ui::DatePicker* d) {
    if (inDateBox(d)) {
        d->clearFocus();
        settle();
    }
    d->setFocus(Qt::TabFocusReason);
}

QString separatorOf(const QString& format) {
    for (QChar c : format)
        if (!c.isLetter()) return QString(c);
    return QStringLiteral("-");
}

// A figure that fits part `k` of `format`, and the date it makes of 15-06-2026.
std::pair<QString, QDate> partFigure(const QString& format, int k) {
    const int part = format.startsWith(QLatin1String("dd")) ? k : k + 1; // 0 day, 1 month, 2 year
    if (part == 0) return {QStringLiteral("07"), QDate(2026, 6, 7)};
    if (part == 1)
        return {format.contains(QLatin1String("MMM")) ? QStringLiteral("Jul") : QStringLiteral("07"),
                QDate(2026, 7, 15)};
    // Another year would leave the financial year, which a window's own check refuses.
    return {QStringLiteral("26"), QDate(2026, 6, 15)};
}

// A figure that part `k` cannot take, and the reason given for it.
std::pair<QString, QString> wrongFigure(const QString& format, int k) {
    const bool hasDay = format.startsWith(QLatin1String("dd"));
    const int part = hasDay ? k : k + 1;
    if (part == 0) return {QStringLiteral("32"), QStringLiteral("has 3")};
    if (part == 1) return {QStringLiteral("13"), QStringLiteral("there is no month 13")};
    return {QStringLiteral("202"), QStringLiteral("two or four digits")};
}

// A figure in the box's own form that names no day.
QString refusedFigure(const QString& format) {
    const QString sep = separatorOf(format);
    if (!format.startsWith(QLatin1String("dd"))) return QStringLiteral("13") + sep + QStringLiteral("2026");
    return QStringLiteral("31") + sep + QStringLiteral("06") + sep + QStringLiteral("2026");
}

// The first command of the window that checks what is typed and has an
// access key: what a click or Alt and its letter would run.
QPushButton* checkedCommand(QWidget* w) {
    static const QStringList skipped = {QStringLiteral("close"), QStringLiteral("cancel"),
                                        QStringLiteral("exit"), QStringLiteral("clear")};
    QList<QPushButton*> buttons = w->findChildren<QPushButton*>();
    // Save or Ok first: what the clerk went for.
    std::stable_sort(buttons.begin(), buttons.end(), [](const QPushButton* a, const QPushButton* b) {
        const auto rank = [](const QPushButton* x) {
            const QString n = x->objectName().toLower();
            return n.endsWith(QLatin1String("save")) || n.endsWith(QLatin1String("ok")) ? 0 : 1;
        };
        return rank(a) < rank(b);
    });
    for (QPushButton* b : std::as_const(buttons)) {
        if (!b->isVisible() || !b->isEnabled() || !ui::causesValidation(b)) continue;
        const qsizetype amp = b->text().indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= b->text().size()) continue;
        const QString plain = b->text().toLower().remove(QLatin1Char('&'));
        if (std::any_of(skipped.cbegin(), skipped.cend(),
                        [&](const QString& s) { return plain.contains(s); }))
            continue;
        return b;
    }
    return nullptr;
}

// Another box of the window a clerk might click on: another date box first.
QWidget* otherBox(QWidget* w, const ui::DatePicker* d) {
    for (ui::DatePicker* other : dateBoxes(w))
        if (other != d) return other->findChild<QLineEdit*>();
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
        if (within(e, d) || !e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
        if (qobject_cast<ui::DatePicker*>(e->parentWidget())) continue;
        if (!ui::causesValidation(e) || !(e->focusPolicy() & Qt::ClickFocus)) continue;
        return e;
    }
    return nullptr;
}

// The entry windows with a new document that saves, as the typing tests build them.
struct SavedDocument {
    const char* window;
    QString steps;
};

QList<SavedDocument> savedDocuments() {
    const QString orderLines = QStringLiteral(" cell:fg:1:1:BR-6205 cell:fg:1:4:4 cell:fg:1:5:10");
    const QString extras =
        QStringLiteral(" cell:fgExtra:1:2:5 cell:fgExtra:2:2:5 cell:fgExtra:3:2:5 cell:fgExtra:4:2:5");
    const QString term = QStringLiteral(" cell:fgTerm:1:1:PAYMENT cell:fgTerm:1:2:30");
    const QString purchaseOrder =
        QStringLiteral("new box:TxtParty:DST01 pick:CboType:0") + orderLines + extras + term;
    return {
        {"frmPO", purchaseOrder},
        {"frmPOKMV", purchaseOrder},
        {"frmBR", QStringLiteral("new box:TxtParty:DST01") + orderLines +
                      extras.left(extras.indexOf(QLatin1String(" cell:fgExtra:4"))) + term},
        {"frmSO",
         QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:DST01 cell:fg:1:1:BR-6205 cell:fg:1:4:4 "
                        "cell:fg:1:5:10 cell:fgExtra:1:2:5 cell:fgExtra:2:2:5")},
        {"frmQuotRec",
         QStringLiteral("new box:TxtParty:DST01 cell:Fg:1:1:BR-6205 cell:Fg:1:3:4 cell:Fg:1:5:10")},
        {"frmPur170EX", QStringLiteral("new box:TxtParty:DST01 pick:cmbPurAct:0 pick:cmbBillType:0 "
                                       "cell:Fg:1:1:BR-6205 cell:Fg:1:5:4 cell:Fg:1:7:10")},
        {"frmPur170KMV",
         QStringLiteral("new box:TxtParty:DST01 cell:Fg:1:1:BR-6205 cell:Fg:1:6:4 cell:Fg:1:7:10")},
        {"frmDC164", QStringLiteral("new box:TxtParty:GBH01 box:TxtCustomer:SGF01 cell:Fg:1:1:BR-6205 "
                                    "cell:Fg:1:5:4 cell:Fg:1:7:10")},
    };
}

// One date box of a window: the window, its set-up (one that lets it save,
// where it saves), the box's name.
struct BoxRow {
    QString window;
    QString steps;
    QString box;
    bool saves = false;
    bool hasDay = false;
};

// Every date box of every window, each window opened and set up once to find them.
QList<BoxRow> everyDateBox() {
    QList<BoxRow> rows;
    const SampleSession session(QDate(2026, 5, 6));
    orders::registerWindows();
    invoices::registerWindows();
    requisitions::registerWindows();
    sales::registerWindows();
    reports::registerWindows();
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QList<SavedDocument> saving = savedDocuments();
    for (const auto& [window, steps] : windowsWithDateBoxes()) {
        const auto saved = std::find_if(saving.cbegin(), saving.cend(), [&](const SavedDocument& s) {
            return window == QLatin1String(s.window);
        });
        QPointer<QWidget> w = WindowRegistry::create(window);
        if (!w || !showActive(w)) {
            rows.append({window, steps, QString(), false});
            delete w.data();
            continue;
        }
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            runWindowStep(w, step);
        const QList<ui::DatePicker*> boxes = dateBoxes(w);
        if (boxes.isEmpty()) rows.append({window, steps, QString(), false});
        for (const ui::DatePicker* d : boxes)
            rows.append({window, saved != saving.cend() ? saved->steps : steps, d->objectName(),
                         saved != saving.cend(), d->format().startsWith(QLatin1String("dd"))});
        delete w.data();
    }
    WindowRegistry::clear();
    return rows;
}

// The text of a date shown in `format` with part `k` written as `figure`.
QString withPart(const QDate& date, const QString& format, int k, const QString& figure) {
    const QString sep = separatorOf(format);
    QStringList parts = QLocale::c().toString(date, format).split(sep);
    parts[k] = figure;
    return parts.join(sep);
}

} // namespace

class TestDateBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void partRetypedWhereTheCaretIs_data();
    void partRetypedWhereTheCaretIs();
    void monthRetypedPastTheDayIsRefused_data();
    void monthRetypedPastTheDayIsRefused();
    void retypedPartIsSaved_data();
    void retypedPartIsSaved();
    void refusedDateKeepsItsBox_data();
    void refusedDateKeepsItsBox();
    void calendarEscOnEmptyBoxSavesNoDate_data();
    void calendarEscOnEmptyBoxSavesNoDate();
    void partTypedAgainTakesTheSecondFigure_data();
    void partTypedAgainTakesTheSecondFigure();
    void editedDocumentKeepsTheDatesTyped_data();
    void editedDocumentKeepsTheDatesTyped();
    void refusedPartTypedAgainIsStored_data();
    void refusedPartTypedAgainIsStored();
    void everyWindowWithADateBoxIsGoneThrough();

private:
    bool open(const QString& window);
    bool run(const QString& step);
    QString setUp(const QString& window, const QString& steps);

    std::unique_ptr<SampleSession> m_session;
    QPointer<QWidget> m_w;
};

void TestDateBoxes::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6));
    registerEntryAndReportWindows();
}

void TestDateBoxes::cleanup() {
    delete m_w.data();
    WindowRegistry::clear();
    VLChkRgt::setEdtDelPassPrompt({});
    m_session.reset();
}

bool TestDateBoxes::open(const QString& window) {
    m_w = WindowRegistry::create(window);
    return m_w && showActive(m_w);
}

QString TestDateBoxes::setUp(const QString& window, const QString& steps) {
    if (!open(window)) return window;
    for (const QString& s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!run(s)) return s;
    return {};
}

// One step of a set-up, as runWindowStep does it.
bool TestDateBoxes::run(const QString& step) {
    return runWindowStep(m_w, step).value_or(false);
}

void TestDateBoxes::partRetypedWhereTheCaretIs_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    for (const auto& [w, steps] : windowsWithDateBoxes())
        QTest::addRow("%s", qPrintable(w)) << w << steps;
}

// Every date box × each part selected (a click one character in or on its
// first character, a double-click, Right from the first part, Left from the
// last), Home and End × a figure that fits the part, a whole date in the
// box's form and a figure the part cannot take, each typed and finished with
// Enter: the part changes alone, the whole date is taken, the wrong figure
// is refused with its reason and the box keeps its date; the focus stays in
// the box.
void TestDateBoxes::partRetypedWhereTheCaretIs() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QList<ui::DatePicker*> boxes = dateBoxes(m_w);
    QVERIFY(!boxes.isEmpty());
    const QDate held(2026, 6, 15);
    const QDate whole(2026, 8, 2);
    for (ui::DatePicker* d : boxes) {
        const QString format = d->format();
        const int parts = d->sectionCount();
        QList<std::pair<QString, int>> carets = {{QStringLiteral("Home"), 0},
                                                 {QStringLiteral("End"), parts - 1}};
        for (int k = 0; k < parts; ++k)
            for (const char* how : {"click", "first character", "double-click", "Right", "End Left"})
                carets << std::pair{QString::fromLatin1(how), k};
        for (const auto& [how, k] : carets) {
            const auto [fits, fitsDate] = partFigure(format, k);
            const auto [wrong, why] = wrongFigure(format, k);
            const QDate wholeDate = format.startsWith(QLatin1String("dd")) ? whole : QDate(2026, 8, 15);
            const struct {
                QString typed;
                QDate date; // invalid: refused
                QString why;
            } figures[] = {
                {fits, fitsDate, QString()},
                {QLocale::c().toString(whole, format), wholeDate, QString()},
                {wrong, QDate(), why},
            };
            for (const auto& f : figures) {
                const QString where = QStringLiteral("%1 (%2), %3 %4, \"%5\"")
                                          .arg(d->objectName(), format, how)
                                          .arg(k)
                                          .arg(f.typed);
                tabInto(d);
                settle();
                closePopup();
                d->setDate(held);
                settle();
                putCaret(d, how, k);
                QVERIFY2(inDateBox(d), qPrintable(where + QStringLiteral(": ") + focusName()));
                prompts.clear();
                type(f.typed);
                press(Qt::Key_Return);
                settle();
                closePopup();
                QVERIFY2(inDateBox(d) || f.date.isValid(),
                         qPrintable(where + QStringLiteral(": left for ") + focusName()));
                const bool month = !format.contains(QLatin1String("dd"));
                if (f.date.isValid()) {
                    QVERIFY2(prompts.shown().isEmpty(),
                             qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
                    QVERIFY2(month ? d->date().year() == f.date.year() && d->date().month() == f.date.month()
                                   : d->date() == f.date,
                             qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
                } else {
                    QVERIFY2(prompts.count() == 1 && prompts.lastText().contains(f.why),
                             qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
                    QVERIFY2(d->date() == held,
                             qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
                    // The figure stays, the part at fault selected, until the window shows a date.
                    QVERIFY2(selectedText(d) == f.typed || f.typed == QLatin1String("202"),
                             qPrintable(where + QStringLiteral(": selects ") + selectedText(d)));
                    d->showDate(held);
                }
            }
        }
    }
}

void TestDateBoxes::monthRetypedPastTheDayIsRefused_data() {
    partRetypedWhereTheCaretIs_data();
}

// Every date box holding the 31st of May, its month selected (a click,
// Right from the day, Left from the year) and June typed: refused as the
// whole date would be ("June has 30 days"), never cut to the 30th; the box
// keeps its date and the focus.
void TestDateBoxes::monthRetypedPastTheDayIsRefused() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QDate held(2026, 5, 31);
    for (ui::DatePicker* d : dateBoxes(m_w)) {
        const QString format = d->format();
        // A box that shows no day takes June, the day kept out of view within it.
        const bool hasDay = format.startsWith(QLatin1String("dd"));
        const QString june =
            format.contains(QLatin1String("MMM")) ? QStringLiteral("Jun") : QStringLiteral("06");
        for (const char* how : {"click", "Right", "End Left"}) {
            const QString where =
                QStringLiteral("%1 (%2), %3").arg(d->objectName(), format, QLatin1String(how));
            tabInto(d);
            settle();
            closePopup();
            d->setDate(held);
            settle();
            putCaret(d, QLatin1String(how), hasDay ? 1 : 0);
            prompts.clear();
            type(june);
            press(Qt::Key_Return);
            settle();
            closePopup();
            if (!hasDay) {
                QVERIFY2(prompts.shown().isEmpty(),
                         qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
                QVERIFY2(d->date().month() == 6 && d->date().year() == 2026,
                         qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
                continue;
            }
            QVERIFY2(prompts.count() == 1 && prompts.lastText().contains(QLatin1String("June has 30 days")),
                     qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
            QVERIFY2(d->date() == held,
                     qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
            QVERIFY2(inDateBox(d), qPrintable(where + QStringLiteral(": left for ") + focusName()));
            // The month typed last is at fault: it stays, selected, until the window shows a date.
            QVERIFY2(selectedText(d) == june,
                     qPrintable(where + QStringLiteral(": selects ") + selectedText(d)));
            d->showDate(held);
        }
    }
}

void TestDateBoxes::retypedPartIsSaved_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("caret"); // "click" or "Right" into the month, "End" (the year)
    for (const SavedDocument& s : savedDocuments())
        for (const char* caret : {"click", "Right", "End"})
            QTest::addRow("%s, %s", s.window, caret)
                << QString::fromLatin1(s.window) << s.steps << QString::fromLatin1(caret);
}

// A new document, every date box of it retyped in one part selected (its
// month, or its year after End) with that part's own figure in another form
// ("5" for "05", "26" for "2026"), the last one left open and
// Alt+S pressed at once: the document shown again from the store has in
// each box the date it showed, not one with the figure in its first part.
void TestDateBoxes::retypedPartIsSaved() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, caret);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(doc);
    QHash<QString, QDate> shown;
    for (ui::DatePicker* d : dateBoxes(m_w)) {
        d->setFocus(Qt::TabFocusReason);
        settle();
        closePopup();
        const QDate held = d->date();
        const bool hasDay = d->format().startsWith(QLatin1String("dd"));
        const int month = hasDay ? 1 : 0;
        QString figure;
        if (caret == QLatin1String("End")) {
            putCaret(d, caret, d->sectionCount() - 1);
            figure = QString::number(held.year() % 100);
        } else {
            putCaret(d, caret, month);
            figure = d->format().contains(QLatin1String("MMM"))
                         ? QLocale::c().monthName(held.month(), QLocale::ShortFormat)
                         : QString::number(held.month());
        }
        QVERIFY2(inDateBox(d), qPrintable(d->objectName() + QStringLiteral(": ") + focusName()));
        type(figure);
        QVERIFY2(inDateBox(d), qPrintable(d->objectName() + QStringLiteral(": left for ") + focusName()));
        // The last box keeps its figure open: Alt+S finishes it.
        if (d != dateBoxes(m_w).constLast()) press(Qt::Key_Tab);
        settle();
        closePopup();
        // The part's own figure: the date the box showed, whichever way it was typed.
        shown.insert(d->objectName(), held);
    }
    prompts.clear();
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    QVERIFY(doc->savedId() > 0);
    QVERIFY(doc->ShowDocument(doc->savedId()));
    settle();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        auto* d = childOf<ui::DatePicker>(m_w, it.key());
        QVERIFY(d);
        const bool month = !d->format().contains(QLatin1String("dd"));
        QVERIFY2(month ? d->date().month() == it.value().month() && d->date().year() == it.value().year()
                       : d->date() == it.value(),
                 qPrintable(it.key() + QStringLiteral(": ") + d->date().toString(Qt::ISODate) +
                            QStringLiteral(" for ") + it.value().toString(Qt::ISODate)));
    }
}

void TestDateBoxes::refusedDateKeepsItsBox_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("leave");
    for (const auto& [w, steps] : windowsWithDateBoxes())
        for (const char* leave : {"Enter", "Tab", "click on a box", "click on a command", "access key"})
            QTest::addRow("%s, %s", qPrintable(w), leave) << w << steps << QString::fromLatin1(leave);
}

// Every date box of every window: a figure that names no day, then the box
// left by Enter, Tab, a click on another box or on a command, or the
// command's access key: one message names the figure, the box keeps its
// date and the figure with the part at fault selected, has the focus back,
// and the command does not run. Tab on the figure still refused says so
// again; the part typed again, Tab leaves the box with that date.
void TestDateBoxes::refusedDateKeepsItsBox() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, leave);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QList<ui::DatePicker*> boxes = dateBoxes(m_w);
    QVERIFY(!boxes.isEmpty());
    for (ui::DatePicker* d : boxes) {
        const QString typed = refusedFigure(d->format());
        const QString where = d->objectName() + QStringLiteral(", ") + typed;
        d->setFocus(Qt::TabFocusReason);
        settle();
        closePopup();
        const QDate held = d->date();
        QPushButton* command = checkedCommand(m_w);
        QWidget* box = otherBox(m_w, d);
        prompts.clear();
        type(typed);
        if (leave == QLatin1String("Enter")) {
            press(Qt::Key_Return);
        } else if (leave == QLatin1String("Tab")) {
            press(Qt::Key_Tab);
        } else if (leave == QLatin1String("click on a box")) {
            QVERIFY2(box, qPrintable(where + QStringLiteral(": no other box")));
            QTest::mouseClick(box, Qt::LeftButton);
        } else {
            QVERIFY2(command, qPrintable(where + QStringLiteral(": no command")));
            if (leave == QLatin1String("click on a command")) {
                QTest::mouseClick(command, Qt::LeftButton);
            } else {
                const QString text = command->text();
                const QChar letter = text.at(text.indexOf(QLatin1Char('&')) + 1).toUpper();
                press(Qt::Key_A + (letter.unicode() - 'A'), Qt::AltModifier);
                QVERIFY(waitForAnimatedClicks());
            }
        }
        settle();
        closePopup();
        QStringList said;
        for (const ui::Prompt& p : prompts.shown())
            said << p.text;
        QVERIFY2(said.size() == 1 && said.first().contains(QStringLiteral("\"%1\" is not a date").arg(typed)),
                 qPrintable(where + QStringLiteral(": ") + said.join(QLatin1Char('|'))));
        QVERIFY2(ui::activeControl() == d, qPrintable(where + QStringLiteral(": focus in ") + focusName()));
        QVERIFY2(d->date() == held,
                 qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
        // The figure stays, its month (the part typed last) selected.
        const QString fault =
            d->format().startsWith(QLatin1String("dd")) ? QStringLiteral("06") : QStringLiteral("13");
        QVERIFY2(shownText(d) == typed && selectedText(d) == fault,
                 qPrintable(where + QStringLiteral(": shows ") + shownText(d) + QStringLiteral(", selects ") +
                            selectedText(d)));
        auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
        if (doc && steps.startsWith(QLatin1String("new")))
            QVERIFY2(doc->mode() == docservices::DocMode::New && !doc->bSaved(), qPrintable(where));
        // Still refused, Tab says so again and stays.
        prompts.clear();
        press(Qt::Key_Tab);
        settle();
        closePopup();
        QVERIFY2(prompts.count() == 1 && prompts.lastText() == said.first(),
                 qPrintable(where + QStringLiteral(", Tab: ") + prompts.lastText()));
        QVERIFY2(inDateBox(d) && shownText(d) == typed,
                 qPrintable(where + QStringLiteral(", Tab: focus in ") + focusName()));
        // The month typed again, Tab leaves the box with that date.
        prompts.clear();
        type(QStringLiteral("07"));
        press(Qt::Key_Tab);
        settle();
        closePopup();
        QVERIFY2(prompts.shown().isEmpty(),
                 qPrintable(where + QStringLiteral(", 07 Tab: ") + prompts.lastText()));
        QVERIFY2(!inDateBox(d), qPrintable(where + QStringLiteral(", 07 Tab: focus in ") + focusName()));
        QVERIFY2(d->date().year() == 2026 && d->date().month() == 7 &&
                     (d->date().day() == 31 || !d->format().startsWith(QLatin1String("dd"))),
                 qPrintable(where + QStringLiteral(", 07 Tab: ") + d->date().toString(Qt::ISODate)));
    }
}

void TestDateBoxes::calendarEscOnEmptyBoxSavesNoDate_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("layout");    // the stored document: -1 the sample's first purchase invoice
    QTest::addColumn<QString>("dates"); // the columns its optional date boxes write
    QTest::addColumn<QString>("keys");  // what opens the calendar and what moves in it before Esc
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
        for (const char* keys : {"F4", "F4 Down", "Alt+Down Right"})
            QTest::addRow("%s, %s Esc", w.window, keys)
                << QString::fromLatin1(w.window) << w.layout << QString::fromLatin1(w.dates)
                << QString::fromLatin1(keys);
}

// A stored document whose optional dates are empty, edited: the calendar of
// each empty box opened and closed by Esc (after its arrows moved the day,
// or at once) leaves the box empty, and Alt+S stores no date for it.
void TestDateBoxes::calendarEscOnEmptyBoxSavesNoDate() {
    QFETCH(QString, window);
    QFETCH(int, layout);
    QFETCH(QString, dates);
    QFETCH(QString, keys);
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
                           : saveBill(bills::InvoiceLayout(layout));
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
    int empty = 0;
    for (ui::DatePicker* d : dateBoxes(m_w)) {
        if (d->shownDate().isValid()) continue;
        ++empty;
        d->setFocus(Qt::TabFocusReason);
        settle();
        const QStringList k = keys.split(QLatin1Char(' '));
        if (k.first() == QLatin1String("F4"))
            press(Qt::Key_F4);
        else
            press(Qt::Key_Down, Qt::AltModifier);
        QVERIFY2(QApplication::activePopupWidget(),
                 qPrintable(d->objectName() + QStringLiteral(": no calendar")));
        for (const QString& move : k.mid(1))
            press(move == QLatin1String("Down") ? Qt::Key_Down : Qt::Key_Right);
        press(Qt::Key_Escape);
        settle();
        QVERIFY2(!QApplication::activePopupWidget(), qPrintable(d->objectName()));
        QVERIFY2(!d->shownDate().isValid(),
                 qPrintable(d->objectName() + QStringLiteral(": ") + d->shownDate().toString(Qt::ISODate)));
    }
    QCOMPARE(empty, int(columns.size()));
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

void TestDateBoxes::partTypedAgainTakesTheSecondFigure_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    for (const auto& [w, steps] : windowsWithDateBoxes())
        QTest::addRow("%s", qPrintable(w)) << w << steps;
}

// Every date box of every window, 15-06-2026 in it, each figure finished
// with Enter: a part typed, selected again (a click, a double-click, Left,
// Right) and typed again holds the second figure; Backspace takes away the
// last key typed, inside a part and back into the part that moved on; a
// separator after a part moves on to the next one, whose figure follows.
// The box shows the figure as typed and takes that date, with no message.
void TestDateBoxes::partTypedAgainTakesTheSecondFigure() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    const QList<ui::DatePicker*> boxes = dateBoxes(m_w);
    QVERIFY(!boxes.isEmpty());
    const QDate held(2026, 6, 15);
    for (ui::DatePicker* d : boxes) {
        const QString format = d->format();
        const bool hasDay = format.startsWith(QLatin1String("dd"));
        const int last = d->sectionCount() - 1;
        const QString sep = separatorOf(format);
        struct Try {
            QString name;
            std::function<void()> keys;
            QDate date; // for a box without a day, its month and year
        };
        QList<Try> tries;
        for (const char* how : {"click", "double-click", "Left", "Right"}) {
            const QString h = QLatin1String(how);
            // The month, or the year of a box without a day when Right reaches it.
            const int k = hasDay || h == QLatin1String("Right") ? 1 : 0;
            const bool year = k == last;
            const int first = year ? 2027 : 7, second = year ? 2026 : 8;
            tries << Try{QStringLiteral("part typed again after %1").arg(h),
                         [d, h, k, first, second] {
                             selectAgain(d, h, k);
                             type(figureFor(d, k, first));
                             selectAgain(d, h, k);
                             type(figureFor(d, k, second));
                         },
                         year ? held : QDate(2026, 8, 15)};
        }
        // The dates stay in the financial year, which the windows' own checks keep.
        tries << Try{QStringLiteral("Backspace in the year"),
                     [] {
                         press(Qt::Key_End);
                         type(QStringLiteral("2027"));
                         press(Qt::Key_Backspace);
                         type(QStringLiteral("6"));
                     },
                     held};
        tries << Try{QStringLiteral("Backspace back into the month"),
                     [d, hasDay] {
                         putCaret(d, QStringLiteral("click"), hasDay ? 1 : 0);
                         type(QStringLiteral("08"));
                         press(Qt::Key_Backspace);
                         press(Qt::Key_Backspace);
                         type(QStringLiteral("07"));
                     },
                     QDate(2026, 7, 15)};
        if (hasDay)
            tries << Try{QStringLiteral("Backspace back into the day"),
                         [d] {
                             putCaret(d, QStringLiteral("click"), 0);
                             type(QStringLiteral("18"));
                             press(Qt::Key_Backspace);
                             type(QStringLiteral("7"));
                         },
                         QDate(2026, 6, 17)};
        tries << Try{QStringLiteral("a separator after the month"),
                     [d, hasDay, sep] {
                         putCaret(d, QStringLiteral("click"), hasDay ? 1 : 0);
                         type(QStringLiteral("7") + sep);
                     },
                     QDate(2026, 7, 15)};
        tries << Try{QStringLiteral("a separator after a month that could take a second digit"),
                     [d, hasDay, sep] {
                         putCaret(d, QStringLiteral("click"), hasDay ? 1 : 0);
                         type(QStringLiteral("1") + sep + QStringLiteral("2027"));
                     },
                     QDate(2027, 1, 15)};
        tries << Try{QStringLiteral("month and year from the month"),
                     [d, hasDay, sep] {
                         putCaret(d, QStringLiteral("click"), hasDay ? 1 : 0);
                         type(QStringLiteral("01") + sep + QStringLiteral("2027"));
                     },
                     QDate(2027, 1, 15)};
        for (const Try& t : std::as_const(tries)) {
            const QString where = QStringLiteral("%1 (%2), %3").arg(d->objectName(), format, t.name);
            tabInto(d);
            settle();
            closePopup();
            d->setDate(held);
            settle();
            prompts.clear();
            t.keys();
            QVERIFY2(inDateBox(d), qPrintable(where + QStringLiteral(": left for ") + focusName()));
            // What the box shows is the date it takes.
            const QString shown = shownText(d);
            QVERIFY2(shown == QLocale::c().toString(t.date, format),
                     qPrintable(where + QStringLiteral(": shows ") + shown));
            press(Qt::Key_Return);
            settle();
            closePopup();
            QVERIFY2(prompts.shown().isEmpty(),
                     qPrintable(where + QStringLiteral(": ") + prompts.lastText()));
            QVERIFY2(hasDay ? d->date() == t.date
                            : d->date().month() == t.date.month() && d->date().year() == t.date.year(),
                     qPrintable(where + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
        }
    }
}

void TestDateBoxes::editedDocumentKeepsTheDatesTyped_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("how"); // how a part is selected again
    for (const SavedDocument& s : savedDocuments())
        for (const char* how : {"click", "double-click", "Left", "Right"})
            QTest::addRow("%s, %s", s.window, how)
                << QString::fromLatin1(s.window) << s.steps << QString::fromLatin1(how);
}

// A saved document edited: the edit/delete password asked in a window of
// its own, and the date box the window then gives the focus shows its first
// part selected whole. In every date box a part is typed, selected again and typed
// again, the year is typed with a slip mended by Backspace, and a separator
// typed on the month moves on to the year, typed again, each time so that
// the box shows the date it held; the last box is left open and Alt+S
// pressed. The document shown again has every date as the box showed it.
void TestDateBoxes::editedDocumentKeepsTheDatesTyped() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, how);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(doc);
    auto* prefix = childOf<QLineEdit>(m_w, QStringLiteral("TxtDocPrefix"));
    auto* number = childOf<QLineEdit>(m_w, QStringLiteral("TxtDocNo"));
    QVERIFY(prefix && number);
    const QString savedPrefix = prefix->text(), savedNumber = number->text();
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    const qint32 saved = doc->savedId();
    // Called up again by its number.
    prefix->setText(savedPrefix);
    number->setFocus(Qt::TabFocusReason);
    settle();
    number->selectAll();
    type(savedNumber);
    press(Qt::Key_Tab);
    settle();
    closePopup();
    QCOMPARE(doc->lngTrnId, saved);

    // The password is asked in a window that takes the focus from this one.
    VLChkRgt::setEdtDelPassPrompt([] {
        QWidget prompt;
        prompt.setObjectName(QStringLiteral("frmEdtDelPass"));
        showActive(&prompt);
        return std::optional<QString>(kSampleEdtDelPass);
    });
    prompts.clear();
    press(Qt::Key_E, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY(showActive(m_w));
    settle();
    QVERIFY2(doc->mode() == docservices::DocMode::Edit, qPrintable(prompts.lastText()));
    auto* first = qobject_cast<ui::DatePicker*>(ui::activeControl());
    // The purchase invoices begin an edit in their due days.
    QCOMPARE(bool(first), !window.startsWith(QLatin1String("frmPur170")));
    if (first) {
        const QString selected = selectedText(first);
        QVERIFY2(!selected.isEmpty() && selected == first->sectionText(first->sectionAt(0)),
                 qPrintable(first->objectName() + QStringLiteral(": \"") + selected +
                            QStringLiteral("\" of ") + shownText(first)));
    }

    QHash<QString, QDate> held;
    const QList<ui::DatePicker*> boxes = dateBoxes(m_w);
    QVERIFY(!boxes.isEmpty());
    for (ui::DatePicker* d : boxes) {
        d->setFocus(Qt::TabFocusReason);
        settle();
        closePopup();
        const QDate date = d->date();
        const QString shown = shownText(d);
        const QString format = d->format();
        const bool hasDay = format.startsWith(QLatin1String("dd"));
        const int last = d->sectionCount() - 1;
        const int month = hasDay ? 1 : 0;
        const auto showsItsDate = [&](const char* after) {
            return QStringLiteral("%1, %2: shows %3 for %4")
                .arg(d->objectName(), QLatin1String(after), shownText(d), shown);
        };
        // A part typed, selected again and typed again.
        const int k = how == QLatin1String("Right") && !hasDay ? last : month;
        const int value = k == last ? date.year() : date.month();
        const int other = k == last ? date.year() + 1 : date.month() % 12 + 1;
        selectAgain(d, how, k);
        type(figureFor(d, k, other));
        selectAgain(d, how, k);
        type(figureFor(d, k, value));
        QVERIFY2(shownText(d) == shown, qPrintable(showsItsDate("part typed again")));
        // Backspace in the year.
        const QString year = QString::number(date.year());
        press(Qt::Key_End);
        type(year.left(3) + QString::number((date.year() + 1) % 10));
        press(Qt::Key_Backspace);
        type(year.right(1));
        QVERIFY2(shownText(d) == shown, qPrintable(showsItsDate("Backspace")));
        // A separator after the month as it stands moves on to the year.
        putCaret(d, QStringLiteral("click"), month);
        type(separatorOf(format) + QString::number(date.year()));
        QVERIFY2(shownText(d) == shown, qPrintable(showsItsDate("separator")));
        QVERIFY2(inDateBox(d), qPrintable(d->objectName() + QStringLiteral(": left for ") + focusName()));
        // The last box keeps its figure open: Alt+S finishes it.
        if (d != boxes.constLast()) press(Qt::Key_Tab);
        settle();
        closePopup();
        held.insert(d->objectName(), date);
    }
    prompts.clear();
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    QVERIFY(doc->ShowDocument(saved));
    settle();
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        auto* d = childOf<ui::DatePicker>(m_w, it.key());
        QVERIFY(d);
        const bool month = !d->format().contains(QLatin1String("dd"));
        QVERIFY2(month ? d->date().month() == it.value().month() && d->date().year() == it.value().year()
                       : d->date() == it.value(),
                 qPrintable(it.key() + QStringLiteral(": ") + d->date().toString(Qt::ISODate) +
                            QStringLiteral(" for ") + it.value().toString(Qt::ISODate)));
    }
}

void TestDateBoxes::refusedPartTypedAgainIsStored_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("day"); // a day no month has typed whole, else month 13 typed in the month
    for (const BoxRow& r : everyDateBox()) {
        QTest::addRow("%s, %s, month 13", qPrintable(r.window), qPrintable(r.box))
            << r.window << r.steps << r.box << r.saves << false;
        if (r.hasDay)
            QTest::addRow("%s, %s, day 32", qPrintable(r.window), qPrintable(r.box))
                << r.window << r.steps << r.box << r.saves << true;
    }
}

// Every date box of every window, by a clerk's keys in order: the month
// clicked and 13 typed, or a whole date typed from the day with the day 32,
// Enter: one message quotes the box as it shows the figure, the box keeps the
// figure with the part at fault (the month 13, the day 32) selected, its date
// and the focus. Alt+S (Enter where the
// window does not save) on the figure still refused refuses it again. The
// part typed again changes that part only; Alt+S then saves, and the
// document shown again holds the date the box showed (a window that does
// not save takes it by Enter).
void TestDateBoxes::refusedPartTypedAgainIsStored() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, box);
    QFETCH(bool, saves);
    QFETCH(bool, day);
    QVERIFY2(!box.isEmpty(), qPrintable(window + QStringLiteral(": no date box found")));
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    const QString failed = setUp(window, steps);
    QVERIFY2(failed.isEmpty(), qPrintable(failed + QStringLiteral(": ") + prompts.lastText()));
    auto* d = childOf<ui::DatePicker>(m_w, box);
    QVERIFY(d && dateBoxes(m_w).contains(d));
    auto* doc = qobject_cast<docservices::DocWindow*>(m_w.data());
    QVERIFY(!saves || doc);
    tabInto(d);
    settle();
    closePopup();
    const QDate held = d->date();
    const QString format = d->format();
    const bool hasDay = format.startsWith(QLatin1String("dd"));
    const int month = hasDay ? 1 : 0;
    // Another month of the financial year with the same day, which the
    // window's own checks keep: a bill date stays before the date received.
    const bool earlier = window == QLatin1String("frmPur170EX") && box == QLatin1String("DTPBillDate");
    QDate again = held;
    for (const int by : {earlier ? -1 : 1, earlier ? 1 : -1})
        if (const QDate t = held.addMonths(by);
            t.day() == held.day() && t >= Globals::dtYearFrDt && t <= Globals::dtYearToDt) {
            again = t;
            break;
        }
    const int atFault = day ? 0 : month;
    const QString wrong = day ? QStringLiteral("32") : QStringLiteral("13");
    const QString refused = withPart(day ? again : held, format, atFault, wrong);
    const QString why = day ? QStringLiteral("no month has 32 days") : QStringLiteral("there is no month 13");
    const auto refusedAsTyped = [&](const char* after) {
        const QString where = QStringLiteral("%1, %2: ").arg(box, QLatin1String(after));
        QVERIFY2(prompts.count() == 1 &&
                     prompts.lastText() == QStringLiteral("\"%1\" is not a date: %2.").arg(refused, why),
                 qPrintable(where + prompts.lastText()));
        QVERIFY2(inDateBox(d), qPrintable(where + QStringLiteral("focus in ") + focusName()));
        QVERIFY2(shownText(d) == refused, qPrintable(where + QStringLiteral("shows ") + shownText(d)));
        QVERIFY2(selectedText(d) == wrong, qPrintable(where + QStringLiteral("selects ") + selectedText(d)));
        QVERIFY2(d->date() == held, qPrintable(where + d->date().toString(Qt::ISODate)));
        if (saves) QVERIFY2(!doc->bSaved(), qPrintable(where + QStringLiteral("saved")));
    };

    if (day) {
        // The day's two digits, then the month's and the year's in turn.
        prompts.clear();
        type(wrong + QStringLiteral("%1%2").arg(again.month(), 2, 10, QLatin1Char('0')).arg(again.year()));
    } else {
        putCaret(d, QStringLiteral("click"), month);
        prompts.clear();
        type(wrong);
    }
    press(Qt::Key_Return);
    settle();
    closePopup();
    refusedAsTyped("Enter");
    if (QTest::currentTestFailed()) return;

    prompts.clear();
    if (saves) {
        press(Qt::Key_S, Qt::AltModifier);
        QVERIFY(waitForAnimatedClicks());
    } else {
        press(Qt::Key_Return);
    }
    settle();
    closePopup();
    refusedAsTyped(saves ? "Alt+S" : "Enter again");
    if (QTest::currentTestFailed()) return;

    // The part typed again replaces the refused one alone.
    prompts.clear();
    type(day ? QStringLiteral("%1").arg(again.day(), 2, 10, QLatin1Char('0'))
             : figureFor(d, month, again.month()));
    QVERIFY2(shownText(d) == QLocale::c().toString(again, format), qPrintable(shownText(d)));
    QVERIFY2(inDateBox(d), qPrintable(focusName()));
    const auto holds = [&](const QDate& date) {
        return hasDay ? date == again : date.year() == again.year() && date.month() == again.month();
    };
    if (!saves) {
        press(Qt::Key_Return);
        settle();
        closePopup();
        QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
        QVERIFY2(holds(d->date()), qPrintable(d->date().toString(Qt::ISODate)));
        QCOMPARE(shownText(d), QLocale::c().toString(d->date(), format));
        return;
    }
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QVERIFY2(doc->bSaved(), qPrintable(prompts.lastText()));
    QVERIFY(doc->ShowDocument(doc->savedId()));
    settle();
    QVERIFY2(holds(d->date()), qPrintable(d->date().toString(Qt::ISODate)));
    QCOMPARE(shownText(d), QLocale::c().toString(d->date(), format));
}

// The windows the rows above go through are every window of the program
// that shows a date box: each registered window is opened, and one holding
// a date box outside a grid must be among them.
void TestDateBoxes::everyWindowWithADateBoxIsGoneThrough() {
    core::registerWindows();
    company::registerWindows();
    docservices::registerWindows();
    utilities::registerWindows();
    Prompts prompts;
    prompts.answerAll(ui::mb::No);
    // The company window's period box: see windowsWithDateBoxes.
    QStringList listed{QStringLiteral("frmCompInfo")};
    for (const auto& [window, steps] : windowsWithDateBoxes())
        listed << window;
    QStringList opened, missing;
    for (const QString& name : WindowRegistry::names()) {
        QPointer<QWidget> w = WindowRegistry::create(name);
        if (!w) continue;
        showActive(w);
        opened << name;
        const QList<ui::DatePicker*> all = w->findChildren<ui::DatePicker*>();
        const bool hasBox = std::any_of(all.cbegin(), all.cend(), [](const ui::DatePicker* d) {
            const QWidget* p = d->parentWidget();
            return !(p && qobject_cast<const QAbstractItemView*>(p->parentWidget()));
        });
        if (hasBox && !listed.contains(name)) missing << name;
        delete w.data();
        while (QWidget* top = QApplication::activeModalWidget())
            delete top;
    }
    QVERIFY2(opened.size() > listed.size(), qPrintable(opened.join(u' ')));
    for (const QString& name : std::as_const(listed))
        QVERIFY2(opened.contains(name), qPrintable(name + QStringLiteral(" is not registered")));
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("date boxes not gone through: ") + missing.join(u' ')));
}

QTEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
