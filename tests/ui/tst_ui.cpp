/*
 * Drives the ui layer's widgets and helpers with simulated keys, clicks, pastes and drops, and
 * checks the focus, text, dates and messages that result. A typical test builds a fresh form,
 * installs the behaviour it is after, shows the form active, sends input and calls settle() before
 * it compares. Messages go to a Prompts object, told what to expect before the input that raises
 * them; two tests open the real box and work it from a timer. A slot ending in _data supplies the
 * rows of the slot it is named after. The prompt handler and clipboard are process-wide, so
 * cleanup() resets both.
 */
#include "Keys.h"
#include "Prompts.h"
#include "UiTestForm.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FigureFit.h"
#include "platform/ui/Focus.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ListFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/MsgBoxWindow.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <memory>

using uitest::focusName;
using uitest::Form;
using uitest::settle;
using uitest::showActive;

namespace {

// A window whose first box refuses the value "bad" with a message.
struct ValidationFixture {
    // The form is declared before the prompts and so outlives them. The check added in the
    // constructor captures `this`, so a fixture has to stay where it was built: a copy's form
    // would still run the check against the first one.
    Form f;
    testsupport::Prompts prompts;
    // Counts the times the focus reaches txtB. A refused move has to leave it at 0, which shows
    // that the focus was held back and not merely returned after a visit.
    uitest::FocusCounter* bIn = nullptr;
    // Runs of txtA's check, refused and passed alike, since it is counted before the text is
    // looked at. One refused Tab followed by one that goes through makes 2.
    int checks = 0;
    ValidationFixture() {
        auto* v = ui::Validation::of(&f);
        // The check's answer decides the move: true lets the focus go, false keeps it on txtA. The
        // check raises its own message before it refuses, so each refusal costs the test one
        // expected prompt.
        v->add(f.txtA, [this] {
            ++checks;
            if (f.txtA->text() != QLatin1String("bad")) return true;
            ui::MsgBox(QStringLiteral("Bad value"), ui::mb::Exclamation,
                       QStringLiteral("Validation Message"));
            return false;
        });
        // Cancel is the one button here that may be pressed while txtA holds "bad"; the tests of
        // skipped and postponed checks rest on it.
        ui::setCausesValidation(f.cmdCancel, false);
        bIn = new uitest::FocusCounter(f.txtB);
    }
    // Shows the form with the given text in txtA and the focus there. It reports failure as a bool
    // because QVERIFY returns without a value and can't be used in a function that returns one;
    // callers wrap the call in QVERIFY.
    bool start(const QString& text) {
        if (!showActive(&f)) return false;
        f.txtA->setText(text);
        f.txtA->setFocus();
        settle();
        // Cleared last, after the events of showing and focusing have been handled, so that only
        // what the test itself does is counted.
        checks = 0;
        bIn->in = 0;
        return f.txtA->hasFocus();
    }
};

// A party list that narrows as it is typed in, between two boxes; leaving it
// with a name that is not on the list says so.
struct ListFixture {
    // The window owns the boxes below: its layout makes each widget added to it a child. The
    // pointers are therefore only for access, and nothing here is deleted by hand.
    QWidget w;
    QLineEdit* txtCode = nullptr;
    QComboBox* list = nullptr;
    QLineEdit* txtNext = nullptr;
    testsupport::Prompts prompts;
    explicit ListFixture(const QStringList& names) {
        auto* lay = new QVBoxLayout(&w);
        txtCode = new QLineEdit;
        txtCode->setObjectName(QStringLiteral("txtCode"));
        lay->addWidget(txtCode);
        // This is the library's ui::Form, not the uitest::Form that the using line above makes
        // available as plain Form. The list it returns has an edit box, which the tests reach
        // through lineEdit().
        list = ui::Form::list(&w, "cboParty", {});
        list->addItems(names);
        // A combo box takes its first item as current when items are added to an empty one.
        // Setting -1 starts the fixture with nothing chosen and an empty text, which the check
        // below lets pass.
        list->setCurrentIndex(-1);
        lay->addWidget(list);
        txtNext = new QLineEdit;
        txtNext->setObjectName(QStringLiteral("txtNext"));
        lay->addWidget(txtNext);
        ui::EnterTab::install(&w);
        ui::ListFilter::install(list);
        // An empty box passes, and so does a text that findText() finds. That search compares
        // whole names and letter case by default, so "acme" left in the box is refused although
        // "ACME" is listed; the name has to be taken from the list.
        ui::Validation::of(&w)->add(list, [this] {
            if (list->currentText().isEmpty() || list->findText(list->currentText()) >= 0) return true;
            ui::MsgBox(QStringLiteral("Party not found."), ui::mb::Information);
            return false;
        });
    }
    // Opens the list by program and gives its window time to become active, so that keys sent next
    // are handled as a user's would be. False means that the window or the list did not come up.
    bool drop() {
        if (!showActive(&w)) return false;
        list->setFocus();
        list->showPopup();
        if (!QTest::qWaitFor([this] { return list->view()->isVisible(); })) return false;
        QTest::qWait(20); // the list's window becomes active, as after a user's pause
        return true;
    }
    // Reads what the user can see: the names whose rows the view doesn't hide, in list order.
    // Narrowing hides rows and removes none, so count() stays at 5 while "works" leaves just
    // "Bharat Acme Works" here.
    QStringList shown() const {
        auto* view = qobject_cast<QListView*>(list->view());
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (!view->isRowHidden(i)) names << list->itemText(i);
        return names;
    }
    // The top-level window around the list. Its height is what the tests compare when names are
    // hidden and shown again.
    QWidget* popup() const { return list->view()->window(); }
};

// A click on part `k` of a date box, on its first character; a double-click when asked.
void clickPart(ui::DatePicker* p, int k, bool twice = false) {
    // The date box's inner line edit. The click is sent to it because the pixel positions below
    // are measured in its coordinates.
    QLineEdit* e = p->findChild<QLineEdit*>();
    int at = 0;
    // Finds where part k begins by stepping over the parts before it. In "15-06-2026" with k = 1,
    // "15" is found at 0 and the search goes on from 2, so "06" is found at 3. Searching from the
    // end of the previous part matters for a date such as 06-06-2026, where a search from the
    // start would find the day twice.
    for (int i = 0; i <= k; ++i) {
        const QString t = p->sectionText(p->sectionAt(i));
        at = int(e->text().indexOf(t, at)) + (i < k ? int(t.size()) : 0);
    }
    // Tries each pixel from the left until the caret would land at `at` or beyond. For the first
    // part `at` is 0, so x stays 0. The width bounds the search if no pixel qualifies.
    int x = 0;
    while (x < e->width() && e->cursorPositionAt(QPoint(x, e->height() / 2)) < at)
        ++x;
    if (twice)
        QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(x, e->height() / 2));
    else
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(x, e->height() / 2));
}

} // namespace

// Each private slot is run by Qt Test as one test, once per row where a _data slot exists. The
// object is shared by all of them and has no fields, so what a test needs is built inside it and
// gone when it returns.
class TestUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, also after a failed one. Without it, a handler or
    // a pasted text left by one row could decide the result of the next.
    void cleanup() {
        ui::clearPromptHandler();
        QApplication::clipboard()->clear();
    }

    // The real box the program shows: its title, text (lines joined by a
    // bare carriage return), icon and buttons as asked, Enter on the default
    // button and Escape on Cancel or No where the box has one.
    void realBoxShowsWhatItIsAsked_data() {
        // Column names and types have to match the QFETCH lines of the test below, which looks
        // them up by name at run time. Flags, icon, key and answer travel as int so that no enum
        // has to be registered with Qt's type system.
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        using namespace ui::mb;
        // The full set of labels for each kind of box, without the access-key marks that the test
        // strips before it compares.
        const QStringList ok{QStringLiteral("OK")}, okCancel{QStringLiteral("OK"), QStringLiteral("Cancel")},
            yesNo{QStringLiteral("Yes"), QStringLiteral("No")},
            yesNoCancel{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")},
            retryCancel{QStringLiteral("Retry"), QStringLiteral("Cancel")},
            abortRetryIgnore{QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore")};
        const int enter = Qt::Key_Return, esc = Qt::Key_Escape;
        QTest::newRow("information, Enter")
            << (OKOnly | Information) << int(QMessageBox::Information) << ok << enter << OK;
        // A box with OK alone has neither Cancel nor No, so Escape gives the only answer there is.
        QTest::newRow("information, Escape")
            << (OKOnly | Information) << int(QMessageBox::Information) << ok << esc << OK;
        // No icon flag is set here, and the box has to show none rather than fall back to some
        // usual one.
        QTest::newRow("no icon") << OKOnly << int(QMessageBox::NoIcon) << ok << enter << OK;
        QTest::newRow("critical OK/Cancel, Enter")
            << (OKCancel | Critical) << int(QMessageBox::Critical) << okCancel << enter << OK;
        QTest::newRow("critical OK/Cancel, Escape")
            << (OKCancel | Critical) << int(QMessageBox::Critical) << okCancel << esc << Cancel;
        QTest::newRow("question, Yes first")
            << (YesNo | Question) << int(QMessageBox::Question) << yesNo << enter << Yes;
        // DefaultButton2 moves Enter from Yes to No, the second button. The row above has the same
        // box without that flag and expects Yes.
        QTest::newRow("question, No by default")
            << (YesNo | Question | DefaultButton2) << int(QMessageBox::Question) << yesNo << enter << No;
        QTest::newRow("question, Escape")
            << (YesNo | Question) << int(QMessageBox::Question) << yesNo << esc << No;
        QTest::newRow("warning, Cancel by default")
            << (YesNoCancel | Exclamation | DefaultButton3) << int(QMessageBox::Warning) << yesNoCancel
            << enter << Cancel;
        // With both No and Cancel on the box, Escape means Cancel. In the Yes/No box above, which
        // has no Cancel, it means No.
        QTest::newRow("warning, Escape")
            << (YesNoCancel | Exclamation) << int(QMessageBox::Warning) << yesNoCancel << esc << Cancel;
        QTest::newRow("retry, Escape")
            << RetryCancel << int(QMessageBox::NoIcon) << retryCancel << esc << Cancel;
        // Only Enter is tried on this box in this table; what Escape does there is covered by the
        // rows of the next test, which take the answer from ui::escapeAnswer().
        QTest::newRow("abort/retry/ignore, Retry by default")
            << (AbortRetryIgnore | DefaultButton2) << int(QMessageBox::NoIcon) << abortRetryIgnore << enter
            << Retry;
    }
    // MsgBox doesn't return until the box is closed, so the box can only be looked at from inside
    // its event loop. A timer started beforehand does that: it notes what is shown, presses the
    // key and so lets the call return.
    void realBoxShowsWhatItIsAsked() {
        QFETCH(int, flags);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(int, key);
        QFETCH(int, answer);
        ui::clearPromptHandler();
        ui::useMessageBoxes();
        // What the timer saw, kept for comparison after the call. A QCOMPARE that failed inside
        // the timer's lambda would leave only the lambda, with the box still open and the call
        // still waiting.
        struct Seen {
            bool shown = false;
            QString title, text;
            int icon = -1;
            QStringList buttons;
        } seen;
        // Polls until the box is up, notes what it shows and presses the key.
        QTimer poll;
        // An interval of 0 fires each time the event loop has nothing else to do, so the box is
        // noticed as soon as it is up.
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            // Stopped before the key is sent, since the key may run further events, and a second
            // tick would then read the box or press the key again.
            poll.stop();
            seen.shown = true;
            // Title, text and icon are read while the box still exists; after the key has closed
            // it there would be nothing left to ask.
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = int(box->icon());
            for (QAbstractButton* b : box->buttons())
                seen.buttons << box->button(box->standardButton(b))->text().remove(QLatin1Char('&'));
            // The key goes to the box itself rather than to a button, so the box has to find its
            // own default or escape button.
            QTest::keyClick(box, Qt::Key(key));
        });
        poll.start();
        // The bare carriage return has to come out as a line feed: the text read back is compared
        // with "First line\nSecond line".
        const int got =
            ui::MsgBox(QStringLiteral("First line\rSecond line"), flags, QStringLiteral("Box Title"));
        // Stops the timer in case the box never came up. The switch to real boxes is then undone
        // before the first comparison, because a failing comparison returns at once and would
        // leave it on for later tests.
        poll.stop();
        ui::setMessageBoxes(nullptr);
        testsupport::failUnansweredPrompts();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("Box Title"));
        QCOMPARE(seen.text, QStringLiteral("First line\nSecond line"));
        QCOMPARE(seen.icon, icon);
        // Both lists are sorted first, so the box is held to its set of buttons and not to their
        // order, which a platform's style may choose.
        QStringList shownButtons = seen.buttons, askedButtons = buttons;
        shownButtons.sort();
        askedButtons.sort();
        QCOMPARE(shownButtons, askedButtons);
        QCOMPARE(got, answer);
    }

    // Every button set with each default button, the real box: the default
    // button has the focus and Enter answers it; Esc and the close box give
    // the escape answer. A default beyond the buttons falls back to the first.
    void everyBoxOpensOnItsDefaultAndCanBeLeft_data() {
        // Six button sets, three default flags and three ways to leave make 54 rows. The focused
        // button is expected by its label and the result by its answer code.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("leave"); // "Enter", "Esc" or "close box"
        QTest::addColumn<int>("answer");
        using namespace ui::mb;
        // One kind of box with its buttons in the order in which the default flags count them: the
        // label first, then the answer that button gives.
        struct Set {
            const char* name;
            int flags;
            QList<QPair<QString, int>> buttons;
        };
        const Set sets[] = {
            {"OKOnly", OKOnly, {{QStringLiteral("OK"), OK}}},
            {"OKCancel", OKCancel, {{QStringLiteral("OK"), OK}, {QStringLiteral("Cancel"), Cancel}}},
            {"AbortRetryIgnore",
             AbortRetryIgnore,
             {{QStringLiteral("Abort"), Abort},
              {QStringLiteral("Retry"), Retry},
              {QStringLiteral("Ignore"), Ignore}}},
            {"YesNoCancel",
             YesNoCancel,
             {{QStringLiteral("Yes"), Yes}, {QStringLiteral("No"), No}, {QStringLiteral("Cancel"), Cancel}}},
            {"YesNo", YesNo, {{QStringLiteral("Yes"), Yes}, {QStringLiteral("No"), No}}},
            {"RetryCancel",
             RetryCancel,
             {{QStringLiteral("Retry"), Retry}, {QStringLiteral("Cancel"), Cancel}}},
        };
        // The position in this array is also the position of the expected button in a set's list.
        const int defaults[] = {DefaultButton1, DefaultButton2, DefaultButton3};
        for (const Set& set : sets)
            for (int d = 0; d < 3; ++d) {
                const int flags = set.flags | Question | defaults[d];
                // For OKCancel with the third default, d is 2 and the set has two buttons, so
                // position 0 is taken and OK is expected. value() returns a copy, which the
                // reference keeps alive to the end of the loop body.
                const auto& def = set.buttons.value(d < set.buttons.size() ? d : 0);
                QTest::addRow("%s, default %d, Enter", set.name, d + 1)
                    << flags << def.first << "Enter" << def.second;
                // The expected answer comes from ui::escapeAnswer() itself, so the Esc and
                // close-box rows check that the real box agrees with that function; they don't
                // state the answer on their own. The previous test does that for some of the
                // boxes.
                QTest::addRow("%s, default %d, Esc", set.name, d + 1)
                    << flags << def.first << "Esc" << ui::escapeAnswer(flags);
                QTest::addRow("%s, default %d, close box", set.name, d + 1)
                    << flags << def.first << "close box" << ui::escapeAnswer(flags);
            }
    }

    // Works the real box from a timer inside the blocking call, as the test above does, but first
    // notes which widget would receive the user's keys and then leaves the box in the way the row
    // asks.
    void everyBoxOpensOnItsDefaultAndCanBeLeft() {
        QFETCH(int, flags);
        QFETCH(QString, focused);
        QFETCH(QString, leave);
        QFETCH(int, answer);
        ui::clearPromptHandler();
        ui::useMessageBoxes();
        // An active window with a focused box stands behind the message. If the message box opened
        // without taking the keys, they would still go to txtOwner, and the noted text would say
        // so by name.
        QWidget owner;
        owner.setObjectName(QStringLiteral("owner"));
        auto* box0 = new QLineEdit(&owner);
        box0->setObjectName(QStringLiteral("txtOwner"));
        owner.show();
        QApplication::setActiveWindow(&owner);
        box0->setFocus();
        // Stays as it is if the timer never meets a visible box, so the failure then tells that
        // apart from a wrong focus.
        QString seenFocus = QStringLiteral("<box never up>");
        bool closed = false;
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            // The wait below runs the event loop, so a timer still going would enter this handler
            // again before it had finished.
            poll.stop();
            // The box takes the keys once it is the active window.
            (void)QTest::qWaitFor(
                [box] {
                    // Both conditions count: some widget must have the focus, and it must lie
                    // inside the box. The wait gives up after 3 seconds, and the lines below then
                    // record where the keys go.
                    return QApplication::focusWidget() && box->isAncestorOf(QApplication::focusWidget());
                },
                3000);
            // Read once, so that the name noted and the widget that gets the key are the same even
            // if the focus moves in between.
            QWidget* f = QApplication::focusWidget();
            auto* b = qobject_cast<QAbstractButton*>(f);
            seenFocus =
                b && box->isAncestorOf(b)
                    ? b->text().remove(QLatin1Char('&'))
                    : QStringLiteral("<keys go to %1>").arg(f ? f->objectName() : QStringLiteral("none"));
            // The close box is worked through close(), the other two ways by a key. That key goes
            // to the focused widget if it is inside the box, else to the box, so the test still
            // ends when the focus is wrong.
            if (leave == QLatin1String("close box"))
                box->close();
            else
                QTest::keyClick(f && box->isAncestorOf(f) ? f : box,
                                leave == QLatin1String("Esc") ? Qt::Key_Escape : Qt::Key_Return);
            // Noted at once, because the next line closes the box by force if the key did not.
            // Without that line a box that ignored Esc would keep MsgBox waiting and hang the
            // whole run.
            closed = !box->isVisible();
            if (!closed) box->done(0); // a box that stays up ends anyway
        });
        poll.start();
        const int got = ui::MsgBox(QStringLiteral("Go on?"), flags, QStringLiteral("Box Title"));
        poll.stop();
        // Undone before the comparisons, each of which may return early.
        ui::setMessageBoxes(nullptr);
        testsupport::failUnansweredPrompts();
        QCOMPARE(seenFocus, focused);
        QVERIFY(closed);
        QCOMPARE(got, answer);
    }

    // Without a window layer (a console tool) a box shows nothing and is taken
    // as closed: Cancel or No where it has one.
    void boxWithoutWindowsIsTakenAsClosed() {
        // With neither a prompt handler nor message boxes there is nobody to ask, and each call
        // has to return at once with its closed answer. All three calls are made before any
        // comparison so that the prompt handling can be put back first.
        ui::clearPromptHandler();
        ui::setMessageBoxes(nullptr);
        const int yesNo = ui::MsgBox(QStringLiteral("Replace it?"), ui::mb::YesNo | ui::mb::Question);
        const int okCancel = ui::MsgBox(QStringLiteral("Go on?"), ui::mb::OKCancel);
        const int ok = ui::MsgBox(QStringLiteral("Done."));
        testsupport::failUnansweredPrompts();
        QCOMPARE(yesNo, ui::mb::No);
        QCOMPARE(okCancel, ui::mb::Cancel);
        QCOMPARE(ok, ui::mb::OK);
    }

    // A pixel is 15 twips, and the result is rounded to the nearest pixel: 2670 / 15 is 178 and
    // 9375 / 15 is 625.
    void twipsToPixels_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("px");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one pixel") << 15 << 1;
        // Half a pixel is 7.5 twips, so a whole number of twips is never a tie: 7 goes down to 0
        // and 8 goes up to 1.
        QTest::newRow("just under half") << 7 << 0;
        QTest::newRow("just over half") << 8 << 1;
        QTest::newRow("box left") << 2670 << 178;
        QTest::newRow("window width") << 9375 << 625;
        QTest::newRow("not a multiple") << 6885 << 459;
        // Negative values mirror the positive ones: -8 gives -1 and -7 gives 0. Adding a half and
        // cutting off the fraction would give 0 for -8, which is what this row guards against.
        QTest::newRow("negative rounds away from zero") << -8 << -1;
        QTest::newRow("small negative") << -7 << 0;
    }
    void twipsToPixels() {
        QFETCH(int, twips);
        QFETCH(int, px);
        QCOMPARE(ui::Twips::toPx(twips), px);
    }

    void twipsPlaceWidget() {
        QWidget w;
        // The four values are converted one by one: 1000 / 15 is 66.7 and gives 67, 50 / 15 is 3.3
        // and gives 3, 8580 gives 572 and 6885 gives 459. Width and height are converted as such,
        // not as the difference of rounded edges.
        ui::Twips::place(&w, 1000, 50, 8580, 6885);
        QCOMPARE(w.geometry(), QRect(67, 3, 572, 459));
        QCOMPARE(ui::Twips::fromPx(178), 2670);
    }

    void enterMovesOnce_data() {
        // The rows follow the form's tab order: txtA, txtB, DTPDate, txtGrid, then cboType and
        // txtE. Each expects exactly the next control, so a key that moved twice would show as the
        // one after it.
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text box, Return") << "txtA" << int(Qt::Key_Return) << "txtB";
        QTest::newRow("text box, keypad Enter") << "txtB" << int(Qt::Key_Enter) << "DTPDate";
        QTest::newRow("date picker") << "DTPDate" << int(Qt::Key_Return) << "txtGrid";
        // txtGrid is the form's box tagged to keep Enter, so start and end are the same.
        QTest::newRow("NOENTER stays") << "txtGrid" << int(Qt::Key_Return) << "txtGrid";
        QTest::newRow("combo box") << "cboType" << int(Qt::Key_Return) << "txtE";
    }
    void enterMovesOnce() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, expected);
        Form f;
        ui::EnterTab::install(&f);
        QVERIFY(showActive(&f));
        // The control is looked up by object name, so the names in the rows must be those the form
        // gives its widgets. The comparison below makes sure that the starting point was reached
        // before the key is sent.
        f.findChild<QWidget*>(start)->setFocus(Qt::OtherFocusReason);
        settle();
        QCOMPARE(focusName(), start);
        // The keypad's Enter is a key of its own and arrives with the keypad modifier; sending it
        // without would test a key press that no keyboard makes.
        const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
        settle();
        QCOMPARE(focusName(), expected);
    }

    // Moving the focus must not swallow the key: the line edit still emits returnPressed, once,
    // and the focus goes on after that. Handlers connected to that signal depend on it.
    void enterStillReachesTheControl() {
        Form f;
        ui::EnterTab::install(&f);
        int returns = 0;
        connect(f.txtA, &QLineEdit::returnPressed, this, [&] { ++returns; });
        QVERIFY(showActive(&f));
        f.txtA->setFocus();
        QTest::keyClick(f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(returns, 1);
        QCOMPARE(focusName(), QStringLiteral("txtB"));
    }

    void enterAfterControlMovedFocusItself() {
        // The control's own Enter handler moved the focus: no second move on top.
        Form f;
        ui::EnterTab::install(&f);
        // The handler jumps to txtE, well past the next control. An extra move by EnterTab would
        // take the focus from there, or to txtB, and either would fail the comparison.
        connect(f.txtA, &QLineEdit::returnPressed, this, [&] { f.txtE->setFocus(); });
        QVERIFY(showActive(&f));
        f.txtA->setFocus();
        QTest::keyClick(f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtE"));
    }

    // The next two stops after txtA are made unusable in two ways, one disabled and one hidden.
    // The move has to pass both and end on txtGrid.
    void enterSkipsDisabledAndHidden() {
        Form f;
        ui::EnterTab::install(&f);
        f.txtB->setEnabled(false);
        f.DTPDate->hide();
        QVERIFY(showActive(&f));
        f.txtA->setFocus();
        QTest::keyClick(f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtGrid"));
    }

    // On a button Enter means press, not move on: one save is counted and the focus stays on the
    // button.
    void enterOnButtonPressesIt() {
        Form f;
        ui::EnterTab::install(&f);
        QVERIFY(showActive(&f));
        f.cmdSave->setFocus();
        QTest::keyClick(f.cmdSave, Qt::Key_Return);
        settle();
        QCOMPARE(f.saves, 1);
        QCOMPARE(focusName(), QStringLiteral("cmdSave"));
    }

    void enterInDroppedListChoosesAndMoves() {
        Form f;
        ui::EnterTab::install(&f);
        QVERIFY(showActive(&f));
        f.cboType->setFocus();
        // Starts from the first entry, so that one Down key leads to the second, "SC".
        f.cboType->setCurrentIndex(0);
        f.cboType->showPopup();
        QTRY_VERIFY(f.cboType->view()->isVisible());
        QTest::qWait(20); // lets the offscreen platform activate the list's window, as a user's pause would
        // While the list is open the keys belong to its window, so they are sent to whatever has
        // the focus then and not to the combo box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!f.cboType->view()->isVisible());
        QCOMPARE(f.cboType->currentText(), QStringLiteral("SC"));
        // The focus comes back to the combo (asynchronously here), then moves on once.
        QTRY_COMPARE(focusName(), QStringLiteral("txtE"));
        // The focus has reached txtE, but a second move could still be on its way; the pause lets
        // it happen before the focus is compared again.
        QTest::qWait(30);
        QCOMPARE(focusName(), QStringLiteral("txtE"));
    }

    // Enter in a multi-line box moves on like Tab and adds no line break,
    // unless the box is tagged to keep Enter.
    void enterInMultiLineBox_data() {
        // In the first two rows the text stays "ab" and the focus goes to txtA: txtRmk is added
        // last to the form, so the next control after it is the first one. The tagged box gets the
        // line break and keeps the focus.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("noEnter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("plain text box") << "plain" << false << "ab"
                                        << "txtA";
        QTest::newRow("rich text box") << "rich" << false << "ab"
                                       << "txtA";
        QTest::newRow("tagged NOENTER: new line") << "plain" << true << "ab\n"
                                                  << "txtRmk";
    }
    void enterInMultiLineBox() {
        QFETCH(QString, kind);
        QFETCH(bool, noEnter);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        Form f;
        // Both kinds are handled through QWidget from here on; the kind is asked again below,
        // where the text is read, because the two classes share no base with toPlainText() in it.
        QWidget* box = kind == QLatin1String("plain") ? static_cast<QWidget*>(new QPlainTextEdit)
                                                      : static_cast<QWidget*>(new QTextEdit);
        f.add(box, "txtRmk");
        // Tagged and added to the form before EnterTab is installed, which is the order a window
        // is built in.
        if (noEnter) ui::setTag(box, ui::TagNoEnter);
        ui::EnterTab::install(&f);
        QVERIFY(showActive(&f));
        box->setFocus();
        settle();
        QTest::keyClicks(box, QStringLiteral("ab"));
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        const QString typed = kind == QLatin1String("plain")
                                  ? static_cast<QPlainTextEdit*>(box)->toPlainText()
                                  : static_cast<QTextEdit*>(box)->toPlainText();
        QCOMPARE(typed, text);
        QCOMPARE(focusName(), focus);
    }

    void defaultAndCancelButtons() {
        Form f;
        auto* et = ui::EnterTab::install(&f);
        // Installing again on the same window returns the object already there. Were it a second
        // one, one Enter would be handled twice.
        QCOMPARE(ui::EnterTab::install(&f), et);
        et->setCancelButton(f.cmdCancel);
        QVERIFY(showActive(&f));
        f.txtA->setFocus();
        QTest::keyClick(f.txtA, Qt::Key_Escape);
        QCOMPARE(f.cancels, 1);
        // With a default button set, Enter presses it from any box and the focus stays on txtA.
        // Escape was tried first, so its count is not mixed up with the save.
        et->setDefaultButton(f.cmdSave);
        QTest::keyClick(f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(f.saves, 1);
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        // A disabled default button leaves Enter to move the focus.
        f.cmdSave->setEnabled(false);
        QTest::keyClick(f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(f.saves, 1);
        QCOMPARE(focusName(), QStringLiteral("txtB"));
    }

    // The preview is called with the active control and the key before the control gets it.
    // Returning true drops the key: of "axb" only "ab" arrives, yet the preview has seen all
    // three.
    void keyPreviewSeesKeysFirst() {
        Form f;
        auto* et = ui::EnterTab::install(&f);
        QStringList seen;
        et->setKeyPreview([&](QWidget* active, QKeyEvent* e) {
            seen << active->objectName();
            return e->key() == Qt::Key_X; // the window drops X
        });
        QVERIFY(showActive(&f));
        f.txtA->setFocus();
        QTest::keyClicks(f.txtA, QStringLiteral("axb"));
        QCOMPARE(f.txtA->text(), QStringLiteral("ab"));
        QCOMPARE(seen, QStringList({QStringLiteral("txtA"), QStringLiteral("txtA"), QStringLiteral("txtA")}));
    }

    void routinesMoveOnceForOneKey_data() {
        // The rows cover the three answers: two kinds of control that are left for the next one,
        // and the tagged box, which isn't left at all.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text box") << "txtA"
                                  << "txtB";
        QTest::newRow("date picker") << "DTPDate"
                                     << "txtGrid";
        QTest::newRow("NOENTER") << "txtGrid"
                                 << "txtGrid";
    }
    void routinesMoveOnceForOneKey() {
        // A window that calls both routines from its own handler for one key.
        QFETCH(QString, start);
        QFETCH(QString, expected);
        Form f;
        QVERIFY(showActive(&f));
        auto* w = f.findChild<QWidget*>(start);
        w->setFocus();
        settle();
        // activeControl() has to give the control as the window knows it, since the two routines
        // below decide by it. For the date picker this means the picker as a whole.
        QWidget* active = ui::activeControl();
        QCOMPARE(active, w);
        const bool press = ui::enterTabPress(active, 13);
        const bool down = ui::enterTabDown(active, 13);
        // One key may be handled by one of the two routines at most. If both said yes, the focus
        // would have moved twice for a window that calls both from its own handlers.
        QVERIFY(!(press && down));
        settle();
        QCOMPARE(focusName(), expected);
    }

    void selectAllOnFocus_data() {
        // The way the focus arrives matters: a key, a mouse press or a call from the program each
        // give the line edit a different focus reason.
        QTest::addColumn<QString>("how");
        QTest::newRow("tab") << "tab";
        QTest::newRow("click") << "click";
        QTest::newRow("program") << "program";
    }
    // The click row is the hard one. A line edit sets its caret on the mouse press and so drops a
    // selection made when the focus came in; the whole text has to be selected after the click is
    // over, too.
    void selectAllOnFocus() {
        QFETCH(QString, how);
        Form f;
        ui::selectAllOnFocus(static_cast<QWidget*>(&f));
        f.txtB->setText(QStringLiteral("hello"));
        QVERIFY(showActive(&f));
        f.txtA->setFocus();
        settle();
        if (how == QLatin1String("tab"))
            QTest::keyClick(f.txtA, Qt::Key_Tab);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(f.txtB, Qt::LeftButton, {}, QPoint(3, f.txtB->height() / 2));
        else
            f.txtB->setFocus();
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtB"));
        QCOMPARE(f.txtB->selectedText(), QStringLiteral("hello"));
    }

    void comboDropsOnKeyboardFocus() {
        Form f;
        ui::dropListsOnFocus(&f);
        QVERIFY(showActive(&f));
        // txtGrid stands just before cboType in the tab order, so one Tab key brings the focus to
        // the combo box by keyboard.
        f.txtGrid->setFocus();
        QTest::keyClick(f.txtGrid, Qt::Key_Tab);
        QTRY_VERIFY(f.cboType->view()->isVisible());
        // Closing the list gives the focus back to the combo without dropping it again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        // A pause after Escape, long enough for a list that wrongly opens again on the returning
        // focus to be seen.
        QTest::qWait(20);
        QVERIFY(!f.cboType->view()->isVisible());
        QCOMPARE(focusName(), QStringLiteral("cboType"));
    }

    // Enter through a list dropped on focus with nothing chosen takes no entry
    // and moves on; an entry the user moves to is taken, and one chosen before
    // stays.
    void enterThroughADroppedListTakesNothingUnasked_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("chosen");   // the combo's entry before
        QTest::addColumn<int>("downKeys"); // Down keys in the dropped list
        QTest::addColumn<int>("taken");
        // With nothing chosen before, the index starts at -1 and each Down key adds one: none
        // leaves -1, one gives 0, two give 1. In the last row entry 1 was chosen before and no key
        // changes it.
        QTest::newRow("list, nothing chosen, Enter") << false << -1 << 0 << -1;
        QTest::newRow("editable, nothing chosen, Enter") << true << -1 << 0 << -1;
        QTest::newRow("list, Down, Enter") << false << -1 << 1 << 0;
        QTest::newRow("editable, Down twice, Enter") << true << -1 << 2 << 1;
        QTest::newRow("list, chosen before, Enter") << false << 1 << 0 << 1;
    }
    // Opening a list may mark its first row, and Enter would then choose an entry that the user
    // never asked for. The test arrives by Tab, lets the list open and presses Enter after the
    // given number of Down keys.
    void enterThroughADroppedListTakesNothingUnasked() {
        QFETCH(bool, editable);
        QFETCH(int, chosen);
        QFETCH(int, downKeys);
        QFETCH(int, taken);
        Form f;
        // Made editable before the helpers are installed, since the change gives the combo box an
        // inner line edit.
        f.cboType->setEditable(editable);
        ui::EnterTab::install(&f);
        ui::dropListsOnFocus(&f);
        f.cboType->setCurrentIndex(chosen);
        QVERIFY(showActive(&f));
        f.txtGrid->setFocus();
        QTest::keyClick(f.txtGrid, Qt::Key_Tab);
        QTRY_VERIFY(f.cboType->view()->isVisible());
        QTest::qWait(20); // lets the offscreen platform activate the list's window
        for (int i = 0; i < downKeys; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!f.cboType->view()->isVisible());
        // Compared by index rather than by text, because -1 tells "nothing chosen" apart from an
        // entry.
        QCOMPARE(f.cboType->currentIndex(), taken);
        QTRY_COMPARE(focusName(), QStringLiteral("txtE"));
    }

    // A figure wider than its box is shown whole in a smaller face (never its
    // end only); while the box has the focus it keeps its face for typing.
    void figureBoxShowsTheWholeFigure() {
        // Text and focus are changed in turn, and the font is compared after each change. The
        // second box exists only to hold the focus, as a focused box keeps its own face.
        QWidget w;
        auto* box = new QLineEdit(&w);
        box->setObjectName(QStringLiteral("txtNet"));
        box->setAlignment(Qt::AlignRight);
        box->setGeometry(10, 10, 70, 22);
        auto* other = new QLineEdit(&w);
        other->setGeometry(10, 40, 70, 22);
        ui::fitFigures(&w);
        QVERIFY(showActive(&w));
        other->setFocus();
        // The box's own face, taken before any text is set, is the measure for all that follows.
        const QFont base = box->font();
        box->setText(QStringLiteral("12.50"));
        QCOMPARE(box->font().pointSizeF(), base.pointSizeF());
        const QString big = QStringLiteral("100000089249.00");
        box->setText(big);
        QVERIFY(box->font().pointSizeF() < base.pointSizeF());
        // Smaller is not enough: the whole figure has to fit the box's inner width. The caret is
        // expected at 0 below, so that the box shows the figure from its beginning.
        QVERIFY(QFontMetrics(box->font()).horizontalAdvance(big) <= box->contentsRect().width());
        QCOMPARE(box->cursorPosition(), 0);
        box->setFocus();
        settle();
        QCOMPARE(box->font().pointSizeF(), base.pointSizeF());
        other->setFocus();
        settle();
        QVERIFY(box->font().pointSizeF() < base.pointSizeF());
        // A short figure set while the box is without focus gets the full size back at once; the
        // size is worked out from the new text and not stepped on from the last one.
        box->setText(QStringLiteral("89.00"));
        QCOMPARE(box->font().pointSizeF(), base.pointSizeF());

        // A figure label does the same when it paints.
        ui::FigureLabel label;
        label.resize(70, 22);
        // The calculation behind the label, tried directly with a room of 60 pixels: a figure that
        // fits gives back the font's own size, a longer one gives a smaller size at which its
        // width is 60 or less.
        QCOMPARE(ui::fittingPointSize(label.font(), QStringLiteral("1.00"), 60), label.font().pointSizeF());
        const qreal fitted = ui::fittingPointSize(label.font(), big, 60);
        QVERIFY(fitted < label.font().pointSizeF());
        QFont f = label.font();
        f.setPointSizeF(fitted);
        QVERIFY(QFontMetrics(f).horizontalAdvance(big) <= 60);
    }

    // Up to the money range a figure is drawn whole, however narrow its box:
    // no face floor after which its end is cut.
    void figuresFitWhole_data() {
        // The rooms are 60 and 40 pixels, and the longest figures are those at the edge of the
        // money range, once with a sign.
        QTest::addColumn<QString>("figure");
        QTest::addColumn<int>("width");
        QTest::newRow("rounded net") << "13318327379.00" << 60;
        QTest::newRow("money range, negative") << "-922337203685477.58" << 60;
        QTest::newRow("money range, narrow") << "922337203685477.58" << 40;
    }
    // One figure is put into three widgets that fit it in different ways: a FigureLabel, a plain
    // label tagged "val" and a line edit. The focus is parked in a fourth box, since a focused
    // line edit would keep its face.
    void figuresFitWhole() {
        QFETCH(QString, figure);
        QFETCH(int, width);
        QWidget w;
        auto* label = new ui::FigureLabel(&w);
        label->setGeometry(0, 0, width, 22);
        auto* plain = new QLabel(&w);
        plain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        plain->setGeometry(0, 30, width, 22);
        ui::setTag(plain, ui::TagVal);
        auto* box = new QLineEdit(&w);
        box->setAlignment(Qt::AlignRight);
        box->setGeometry(0, 60, width + 10, 22);
        auto* other = new QLineEdit(&w);
        other->setGeometry(0, 90, 60, 22);
        ui::fitFigures(&w);
        QVERIFY(showActive(&w));
        other->setFocus();
        settle();
        // The texts are set after fitFigures() and after the window is up, as a program fills its
        // figures in.
        label->setText(figure);
        plain->setText(figure);
        box->setText(figure);
        const QFont base = label->font();
        // The size is worked out for textRoom(), the label's own idea of the width left for text,
        // and then checked by measuring the figure in that size.
        const qreal fitted = ui::fittingPointSize(base, figure, label->textRoom().width());
        QFont f = base;
        f.setPointSizeF(fitted);
        QVERIFY2(QFontMetrics(f).horizontalAdvance(figure) <= label->textRoom().width(),
                 qPrintable(QString::number(fitted)));
        // A plain label tagged "val" takes the fitting face when it paints.
        plain->grab();
        // grab() painted the label just before, and painting is what sets its font; without it the
        // font read here would still be the old one.
        QVERIFY(QFontMetrics(plain->font()).horizontalAdvance(figure) <= plain->contentsRect().width());
        QVERIFY(QFontMetrics(box->font()).horizontalAdvance(figure) <= box->contentsRect().width());
        // A small figure gets its own face back.
        plain->setText(QStringLiteral("1.00"));
        // Painted again, because the label's font only follows its text when it is painted.
        plain->grab();
        QCOMPARE(plain->font().pointSizeF(), base.pointSizeF());
    }

    // A figure exactly as wide as its room is drawn in its own face, not a
    // step smaller; one pixel less and it takes a smaller face that fits.
    void figureThatJustFitsKeepsItsFace_data() {
        // Three places and five amounts of slack make 15 rows. The two rows without a shortage
        // expect the own face, the other three a smaller one.
        QTest::addColumn<int>("where"); // 0 the fitting size, 1 a label tagged "val", 2 a figure box
        QTest::addColumn<int>("slack"); // room beyond the figure's width, in pixels
        const char* names[] = {"size", "label", "box"};
        for (int where = 0; where < 3; ++where) {
            QTest::addRow("%s, just fits", names[where]) << where << 0;
            QTest::addRow("%s, a pixel to spare", names[where]) << where << 1;
            QTest::addRow("%s, a pixel short", names[where]) << where << -1;
            QTest::addRow("%s, 5 pixels short", names[where]) << where << -5;
            QTest::addRow("%s, 30 pixels short", names[where]) << where << -30;
        }
    }
    void figureThatJustFitsKeepsItsFace() {
        QFETCH(int, where);
        QFETCH(int, slack);
        const QString figure = QStringLiteral("1234567.89");
        QWidget w;
        auto* label = new QLabel(&w);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::setTag(label, ui::TagVal);
        auto* box = new QLineEdit(&w);
        box->setAlignment(Qt::AlignRight);
        box->setGeometry(0, 30, 200, 22);
        auto* other = new QLineEdit(&w);
        other->setGeometry(0, 60, 60, 22);
        ui::fitFigures(&w);
        QVERIFY(showActive(&w));
        other->setFocus();
        settle();
        // The face each place starts from. It is taken before any text is set, while it can't have
        // been reduced.
        const QFont base = where == 2 ? box->font() : label->font();
        // The figure's width in its own face. Each case builds a room of exactly this width plus
        // the slack, so the test doesn't depend on the font of the machine.
        const int needed = QFontMetrics(base).horizontalAdvance(figure);
        qreal size = 0;
        int room = 0;
        switch (where) {
        case 0:
            room = needed + slack;
            size = ui::fittingPointSize(base, figure, room);
            break;
        case 1: {
            // The label keeps a pixel clear on each side of its text.
            room = needed + slack;
            // For a figure 60 pixels wide and a slack of -5 the room is 55 and the label is made
            // 57 wide, one pixel more on each side.
            label->setGeometry(0, 0, room + 2, 22);
            label->setText(figure);
            label->grab();
            size = label->font().pointSizeF();
            break;
        }
        case 2: {
            // The room a line edit draws its text in: its contents less the
            // text margins and its own margin of 2 pixels each side.
            const auto roomOf = [box] {
                // Asks the style for the line edit's contents the way the widget does when it
                // paints, since frame widths differ between styles.
                QStyleOptionFrame opt;
                opt.initFrom(box);
                opt.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box);
                const QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
                return r.width() - box->textMargins().left() - box->textMargins().right() - 4;
            };
            // What the box uses up around its text, the same at any width. If 200 pixels leave a
            // room of 190, it is 10; a room of 55 then needs a box 65 wide.
            const int frame = box->width() - roomOf();
            box->resize(needed + slack + frame, box->height());
            room = roomOf();
            // Checks the arithmetic above before the figure is set. If a style shared out the
            // width in some other way, the test would fail here and not with a puzzling font size.
            QCOMPARE(room, needed + slack);
            box->setText(figure);
            settle();
            size = box->font().pointSizeF();
            break;
        }
        }
        // A figure that fits exactly, with slack 0, belongs to the side that keeps its face.
        if (slack >= 0) {
            QCOMPARE(size, base.pointSizeF());
        } else {
            // The face must be smaller and the figure must fit, and the size must not be smaller
            // than needed. The last point is tested in two ways below, as the proportional size
            // may be the one chosen.
            QVERIFY(size < base.pointSizeF());
            QFont f = base;
            f.setPointSizeF(size);
            QVERIFY(QFontMetrics(f).horizontalAdvance(figure) <= room);
            // The largest face tried that fits: the first, in proportion to
            // the room, or one a step larger does not fit.
            f.setPointSizeF(size + 0.25);
            // For a base of 9 points, a room of 55 and a width of 60 the proportional size is 9 *
            // 55 / 60 = 8.25. The product starts with a floating-point value, so no whole-number
            // division cuts it. Any other size has to fail to fit when it is 0.25 points larger.
            QVERIFY2(qFuzzyCompare(size, base.pointSizeF() * room / needed) ||
                         QFontMetrics(f).horizontalAdvance(figure) > room,
                     qPrintable(QString::number(size)));
        }
    }

    // Tab and Shift+Tab go through a list dropped on focus: the list closes,
    // nothing is taken unless the user moved in it, and the focus goes on
    // (back with Shift+Tab, sent as Backtab or as Tab with Shift held).
    void tabPassesThroughADroppedList_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("key"); // 0 Tab, 1 Shift+Backtab, 2 Shift+Tab
        QTest::addColumn<int>("downKeys");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<int>("taken");
        // The rows pair the way out with what is expected: Tab ends on txtE, both forms of
        // Shift+Tab on txtGrid, the box before the list. Two Down keys from nothing chosen lead
        // from -1 over 0 to 1.
        QTest::newRow("list, Tab") << false << 0 << 0 << "txtE" << -1;
        QTest::newRow("list, Shift+Tab") << false << 1 << 0 << "txtGrid" << -1;
        QTest::newRow("list, Tab with Shift held") << false << 2 << 0 << "txtGrid" << -1;
        QTest::newRow("editable, Tab") << true << 0 << 0 << "txtE" << -1;
        QTest::newRow("editable, Shift+Tab") << true << 1 << 0 << "txtGrid" << -1;
        QTest::newRow("list, Down twice, Tab") << false << 0 << 2 << "txtE" << 1;
        QTest::newRow("list, Down twice, Shift+Tab") << false << 1 << 2 << "txtGrid" << 1;
        QTest::newRow("list, Down twice, Tab with Shift held") << false << 2 << 2 << "txtGrid" << 1;
    }
    void tabPassesThroughADroppedList() {
        QFETCH(bool, editable);
        QFETCH(int, key);
        QFETCH(int, downKeys);
        QFETCH(QString, reached);
        QFETCH(int, taken);
        Form f;
        f.cboType->setEditable(editable);
        // Sets the window's keyboard behaviour in one call. The test needs two parts of it: lists
        // that drop on focus and keys that pass through a dropped list.
        ui::applyKeyboardConvention(&f);
        // Cleared after the convention is applied, so that the run starts with nothing chosen
        // whatever the form set up.
        f.cboType->setCurrentIndex(-1);
        QVERIFY(showActive(&f));
        f.txtGrid->setFocus();
        QTest::keyClick(f.txtGrid, Qt::Key_Tab);
        QTRY_VERIFY(f.cboType->view()->isVisible());
        QTest::qWait(20);
        for (int i = 0; i < downKeys; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Shift+Tab comes as Backtab on some platforms and as Tab with Shift held on others. Both
        // go to the list's window, which has the focus while it is open.
        if (key == 1)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            key == 2 ? Qt::ShiftModifier : Qt::NoModifier);
        // The focus may come back to the combo box first and move on after that, so the test waits
        // for the final control instead of comparing at once.
        QTRY_COMPARE(focusName(), reached);
        QVERIFY(!f.cboType->view()->isVisible());
        QCOMPARE(f.cboType->currentIndex(), taken);
    }

    void comboDropsNotWhenSuspendedOrEmpty() {
        Form f;
        ui::dropListsOnFocus(&f);
        QVERIFY(showActive(&f));
        {
            // Holds back one list for as long as the object lives. The focus arrives and is
            // settled inside the block.
            ui::DropSuspender filling(f.cboType);
            f.cboType->setFocus();
            settle();
        }
        // Settled again after the suspender is gone: a drop that was only postponed would open the
        // list now.
        settle();
        QVERIFY(!f.cboType->view()->isVisible());
        // The focus has to leave first, as setFocus() on a box that already has it causes no focus
        // event and would prove nothing.
        f.txtA->setFocus();
        {
            // Without an argument the suspender holds back every list.
            ui::DropSuspender all;
            f.cboType->setFocus();
            settle();
        }
        settle();
        QVERIFY(!f.cboType->view()->isVisible());
        f.txtA->setFocus();
        // An empty list has nothing to offer and has to stay closed, with no suspender involved.
        f.cboType->clear();
        f.cboType->setFocus();
        settle();
        QVERIFY(!f.cboType->view()->isVisible());
    }

    void comboListDropsFromProgramFocus() {
        // Grid editors are shown and focused by the program and must drop.
        Form f;
        ui::dropListOnFocus(f.cboType);
        QVERIFY(showActive(&f));
        // Focus given by a call, not by the keyboard, has to open the list as well when it was
        // installed for this one box.
        f.cboType->setFocus();
        QTRY_VERIFY(f.cboType->view()->isVisible());
        // Closed again so that the popup doesn't outlive the test and catch the keys of the next
        // one.
        f.cboType->hidePopup();
    }

    // Keys typed on a dropped list stay in its box; the list shows the names
    // holding the text in any letter case and highlights the name itself, else
    // the first beginning with it, else the first holding it. Enter takes the
    // highlighted name; with none, the list closes on the typed text and the
    // window's check says it is not found.
    void listNarrowsToTypedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("taken"); // empty: none highlighted
        const QString acme = QStringLiteral("Acme Steel");
        const QString bharat = QStringLiteral("Bharat Acme Works");
        const QString upper = QStringLiteral("ACME");
        // "Acme Steel" comes first in the list and begins with the text, but "ACME" is the name
        // itself in another letter case and is preferred.
        QTest::newRow("whole name, other case") << "acme" << QStringList{acme, bharat, upper} << upper;
        // No name is "ac", so the first one that begins with it is highlighted, "Acme Steel".
        // "Bharat Acme Works" is shown too, for it holds the text further in.
        QTest::newRow("beginning of names") << "ac" << QStringList{acme, bharat, upper} << acme;
        QTest::newRow("only inside a name") << "works" << QStringList{bharat} << bharat;
        QTest::newRow("part of a name, capitals")
            << "TRAD" << QStringList{QStringLiteral("Deccan Traders")} << "Deccan Traders";
        // Letter case has to be ignored for accented letters as well: the capital U with two dots
        // finds the small one.
        QTest::newRow("accented capitals")
            << "MÜLLER" << QStringList{QStringLiteral("Café Müller")} << "Café Müller";
        QTest::newRow("no name holds it") << "zzq" << QStringList{} << QString();
    }
    // Types into the open list, checks the text, the rows shown and the highlight, then presses
    // Enter and follows the text and the focus to the end.
    void listNarrowsToTypedText() {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, taken);
        ListFixture x({QStringLiteral("Acme Steel"), QStringLiteral("Bharat Acme Works"),
                       QStringLiteral("ACME"), QStringLiteral("Café Müller"),
                       QStringLiteral("Deccan Traders")});
        QVERIFY(x.drop());
        // The keys are sent to the list's view, which has them while the list is open. They still
        // have to end up in the box's line edit, as the next line checks.
        QTest::keyClicks(x.list->view(), typed);
        QCOMPARE(x.list->lineEdit()->text(), typed);
        QVERIFY(x.list->view()->isVisible());
        QCOMPARE(x.shown(), shown);
        // With no match there must be no current row at all. An index left on a hidden row would
        // let Enter take a name that isn't shown.
        const QModelIndex current = x.list->view()->currentIndex();
        QCOMPARE(current.isValid() ? x.list->itemText(current.row()) : QString(), taken);

        // Announced before Enter is pressed, since the window's check raises its message when the
        // focus tries to leave, within the handling of that key.
        if (taken.isEmpty()) x.prompts.expect(QStringLiteral("Party not found."));
        QTest::keyClick(x.list->view(), Qt::Key_Return);
        QTRY_VERIFY(!x.list->view()->isVisible());
        settle();
        QTest::qWait(20);
        settle();
        if (taken.isEmpty()) {
            QVERIFY(x.prompts.allConsumed());
            QCOMPARE(x.list->currentText(), typed);
            QCOMPARE(x.list->count(), 5); // not added to the list
            // The refused check keeps the focus in the list with the typed text still there to be
            // put right.
            QCOMPARE(focusName(), QStringLiteral("cboParty"));
        } else {
            QCOMPARE(x.list->currentText(), taken);
            QCOMPARE(focusName(), QStringLiteral("txtNext"));
        }
        // Dropped again, the list offers every name.
        x.list->showPopup();
        QTRY_VERIFY(x.list->view()->isVisible());
        QCOMPARE(x.shown().size(), 5);
        x.list->hidePopup();
    }

    // A list dropped with F4 while it holds one of its names offers every
    // name, the longer names that hold it too.
    void droppedListHoldingANameOffersEveryName_data() {
        QTest::addColumn<QString>("held"); // the list's name before it drops
        QTest::newRow("a name longer names hold") << "ACME";
        QTest::newRow("a name inside a longer one") << "Acme Steel";
        QTest::newRow("a name holding none other") << "Café Müller";
        // The empty name stands for a box with nothing chosen, where the list keeps its index of
        // -1.
        QTest::newRow("no name") << "";
    }
    void droppedListHoldingANameOffersEveryName() {
        QFETCH(QString, held);
        const QStringList all{QStringLiteral("Acme Steel"), QStringLiteral("Bharat Acme Works"),
                              QStringLiteral("ACME"), QStringLiteral("Café Müller"),
                              QStringLiteral("Deccan Traders")};
        ListFixture x(all);
        if (!held.isEmpty()) x.list->setCurrentIndex(x.list->findText(held));
        // Confirms the starting text before the list is opened, so that a name missing from the
        // list is noticed here.
        QCOMPARE(x.list->currentText(), held);
        QVERIFY(showActive(&x.w));
        x.list->setFocus();
        settle();
        QTest::keyClick(x.list, Qt::Key_F4);
        QVERIFY(QTest::qWaitFor([&x] { return x.list->view()->isVisible(); }));
        QTest::qWait(20);
        settle();
        // The text in the box was put there by a choice and is not a search, so it narrows
        // nothing. The whole list is compared, names and order.
        QCOMPARE(x.shown(), all);
        x.list->hidePopup();
    }

    // The dropped list is as tall as the names it shows, and no taller than
    // when it opened.
    void droppedListFitsItsNames() {
        // Two bolts and "Washer 01" to "Washer 14" make 16 names, more than the 10 rows the list
        // may show. The unfiltered list is thus at its full height and scrolls.
        QStringList names{QStringLiteral("Bolt M6"), QStringLiteral("Bolt M8")};
        for (int i = 1; i <= 14; ++i)
            names << QStringLiteral("Washer %1").arg(i, 2, 10, QLatin1Char('0'));
        ListFixture x(names);
        x.list->setMaxVisibleItems(10);
        QVERIFY(x.drop());
        // Taken while all names are offered; the heights below are compared with it.
        const int full = x.popup()->height();
        const int row = x.list->view()->sizeHintForRow(0);
        QVERIFY(row > 0);

        QTest::keyClicks(x.list->view(), QStringLiteral("bolt"));
        QCOMPARE(x.shown().size(), 2);
        const int viewport = x.list->view()->viewport()->height();
        // Two names are left, so the view has to have room for two rows and for less than three. A
        // range is used because frames and spacing may add a few pixels.
        QVERIFY2(viewport >= 2 * row && viewport < 3 * row, qPrintable(QString::number(viewport)));
        QVERIFY(x.popup()->height() < full);

        QTest::keyClicks(x.list->view(), QStringLiteral("zz"));
        QVERIFY(x.shown().isEmpty());
        // With no name left the window shrinks but keeps some height. A window of height 0 could
        // lose the keys that have yet to be typed.
        QVERIFY(x.popup()->height() > 0 && x.popup()->height() < full);

        // "bolt" and "zz" are six characters; six Backspaces empty the box and bring back every
        // name and the first height.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(x.list->view(), Qt::Key_Backspace);
        QCOMPARE(x.list->lineEdit()->text(), QString());
        QCOMPARE(x.shown().size(), names.size());
        QCOMPARE(x.popup()->height(), full);
        x.list->hidePopup();
    }

    // A party list drops as soon as a key is typed in its closed box, already
    // narrowed, and grows back when the text is taken out.
    void typingInAClosedListDropsItNarrowed() {
        QStringList names{QStringLiteral("Bolt M6"), QStringLiteral("Bolt M8")};
        for (int i = 1; i <= 14; ++i)
            names << QStringLiteral("Washer %1").arg(i, 2, 10, QLatin1Char('0'));
        ListFixture x(names);
        x.list->setMaxVisibleItems(10);
        // The fixture has already installed the filter without this option; installing it again on
        // the same list adds the dropping on the first key.
        ui::ListFilter::install(x.list, ui::ListFilter::DropOnTyping);
        QVERIFY(showActive(&x.w));
        x.list->setFocus();
        settle();
        // This one key goes to the line edit, as the list is still closed. Those after it go to
        // the open list, and together they have to make "bolt", so the key that opened the list
        // must not be lost or typed twice.
        QTest::keyClick(x.list->lineEdit(), Qt::Key_B);
        QTRY_VERIFY(x.list->view()->isVisible());
        QTest::keyClicks(x.list->view(), QStringLiteral("olt"));
        settle();
        QCOMPARE(x.list->lineEdit()->text(), QStringLiteral("bolt"));
        QCOMPARE(x.shown().size(), 2);
        const int narrowed = x.popup()->height();
        // Four Backspaces take out "bolt" and every name is shown again, in a window taller than
        // the narrowed one.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(x.list->view(), Qt::Key_Backspace);
        QCOMPARE(x.shown().size(), names.size());
        QVERIFY2(x.popup()->height() > narrowed, qPrintable(QString::number(x.popup()->height())));
        x.list->hidePopup();
    }

    // A name typed in an editable list and entered is looked up, never made
    // an item of the list.
    void typedNameIsNotAddedToTheList() {
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        // An editable combo box in Qt adds an unknown text as a new item when Enter is pressed,
        // unless its insert policy says otherwise. The count of 2 below guards the setting that
        // prevents it.
        QComboBox* list = ui::Form::list(&w, "cboCustomer", {});
        list->addItems({QStringLiteral("Acme Steel"), QStringLiteral("Deccan Traders")});
        lay->addWidget(list);
        // Gives Enter a next control to move on to.
        lay->addWidget(new QLineEdit);
        ui::EnterTab::install(&w);
        QVERIFY(showActive(&w));
        list->setFocus();
        list->clearEditText();
        QTest::keyClicks(list->lineEdit(), QStringLiteral("Bogus Party"));
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        settle();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->findText(QStringLiteral("Bogus Party")), -1);
        // The name is not thrown away either: it stays in the box, where a check of the window can
        // look it up and refuse it.
        QCOMPARE(list->currentText(), QStringLiteral("Bogus Party"));
    }

    void keyFilterTyped_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        using K = ui::KeyFilter;
        // An apostrophe is dropped wherever it stands, twice in this text, and the keys around it
        // are kept.
        QTest::newRow("free text drops apostrophe") << int(K::NoApostrophe) << false << "O'Brien's"
                                                    << "OBriens";
        QTest::newRow("free text keeps the rest") << int(K::NoApostrophe) << false << "A-1, \"x\" & y"
                                                  << "A-1, \"x\" & y";
        QTest::newRow("blocked") << int(K::Blocked) << false << "abc"
                                 << "";
        QTest::newRow("any") << int(K::Any) << false << "it's"
                             << "it's";
        // Capitals and dropping work together: the apostrophe goes, the letters are raised and the
        // blank and the digit pass.
        QTest::newRow("capitals") << int(K::NoApostrophe) << true << "abc'd 1z"
                                  << "ABCD 1Z";
    }
    void keyFilterTyped() {
        QFETCH(int, kind);
        QFETCH(bool, upper);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit e;
        // The filter works on a box that is neither shown nor in a window; the keys are sent to it
        // directly.
        ui::KeyFilter::install(&e, ui::KeyFilter::Kind(kind), upper);
        QTest::keyClicks(&e, typed);
        QCOMPARE(e.text(), expected);
    }

    void keyFilterPasted_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        using K = ui::KeyFilter;
        // The pasted text loses its apostrophes and goes in at the caret, after "Mr ". A free-text
        // box cleans a paste, while a number box refuses it.
        QTest::newRow("apostrophes left out") << int(K::NoApostrophe) << "Mr "
                                              << "O'Brien's"
                                              << "Mr OBriens";
        QTest::newRow("blocked") << int(K::Blocked) << "x"
                                 << "y"
                                 << "x";
        // Number boxes take a pasted number whole or refuse it whole, with a message.
        QTest::newRow("digits refused whole") << int(K::DigitsOnly) << "12"
                                              << "3a-4"
                                              << "12";
        // Each half is a valid number, but "2" and "147483648" together make 2147483648, one more
        // than the largest number allowed. The result is judged, not the pasted part.
        QTest::newRow("document number beyond range") << int(K::DigitsOnly) << "2"
                                                      << "147483648"
                                                      << "2";
        QTest::newRow("amount as is") << int(K::Amount) << ""
                                      << "12.50"
                                      << "12.50";
        // The text begins with a digit, and still nothing of it is taken: a number box doesn't
        // pick the usable characters out of a paste.
        QTest::newRow("amount injection") << int(K::Amount) << ""
                                          << "1'; drop table x; --"
                                          << "";
    }
    // Every way a user pastes or drops text into a box.
    void keyFilterPasted() {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        testsupport::Prompts prompts;
        // A refused number: one message for each way in.
        const bool refusedNumber = ui::KeyFilter::isNumber(ui::KeyFilter::Kind(kind)) && expected == before;
        const auto expectRefusal = [&] {
            // The wording is shared by the refusals of the number kinds, so one part of the text
            // serves all refused rows. A message is announced just before each way in.
            if (refusedNumber) prompts.expect(QStringLiteral("is not"));
        };
        // Builds a new box for each way in, so that no way starts from the result of another. The
        // text is set after the filter is installed, and leaves the caret at its end. The box has
        // no parent, so the caller owns it.
        const auto box = [&] {
            auto* e = new QLineEdit;
            ui::KeyFilter::install(e, ui::KeyFilter::Kind(kind));
            e->setText(before);
            return e;
        };
        QApplication::clipboard()->setText(pasted);
        // Proves that the clipboard holds the text. On a platform without a working one the rows
        // that expect no change would pass for the wrong reason.
        QCOMPARE(QApplication::clipboard()->text(), pasted);

        std::unique_ptr<QLineEdit> byKey(box());
        expectRefusal();
        QTest::keyClick(byKey.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(byKey->text(), expected);

        std::unique_ptr<QLineEdit> byShiftInsert(box());
        expectRefusal();
        QTest::keyClick(byShiftInsert.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(byShiftInsert->text(), expected);

        std::unique_ptr<QLineEdit> byMenu(box());
        expectRefusal();
        // Set up before the menu is asked for, because Paste has to be chosen while the menu is
        // open. The timer finds the menu as the active popup and does nothing if none is there.
        QTimer::singleShot(0, this, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            // The entry is found by the start of its text, as a shortcut may follow the word.
            for (QAction* a : menu->actions())
                if (a->text().startsWith(QLatin1String("&Paste"))) a->trigger();
            menu->close(); // a read-only box offers no paste
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    byMenu->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(byMenu.get(), &menuEvent);
        // A blocked box keeps its text. For the other kinds the menu has to give the same result
        // as the keys.
        QCOMPARE(byMenu->text(), kind == ui::KeyFilter::Blocked ? before : expected);

        std::unique_ptr<QLineEdit> byDrop(box());
        expectRefusal();
        // Given a size so that the drop point below lies at the right end of the box. The text is
        // then dropped behind the text already there, as in the other three ways.
        byDrop->resize(200, 30);
        QMimeData mime;
        mime.setText(pasted);
        const QPoint end(199, 15);
        // A drop is only valid after the drag has entered the widget, so both events are sent, in
        // this order and with the same data.
        QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(byDrop.get(), &enter);
        QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(byDrop.get(), &drop);
        QCOMPARE(byDrop->text(), kind == ui::KeyFilter::Blocked ? before : expected);
        // A refused number has announced four messages, one for each way in, and all have to have
        // come by now.
        QVERIFY(prompts.allConsumed());
    }

    // Typed and pasted texts in the number boxes: taken unchanged, or refused
    // while the box keeps what it had. A refused key is dropped with a note in
    // the status panel, never a box; a figure typed with any refused key (a
    // letter, a digit too many, a point or a sign) is given up when the box
    // is left (or its cell committed), the digits typed with it too: the box
    // goes back to what it had, with one message. A refused paste gets its
    // message at once.
    void numberBoxTakesOnlyNumbers_data() {
        QTest::addColumn<int>("kind");
        // A value of 0 or more replaces the kind's own limit of decimal places; -1 leaves that
        // limit in force.
        QTest::addColumn<int>("decimals"); // -1: the kind's own rule
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message"); // empty: accepted
        // "9" is what the box holds before each row, so this value also marks a refused input. No
        // accepted row may therefore expect "9".
        QTest::addColumn<QString>("kept");    // typed: the box once left ("9": as it was, with the message)
        using K = ui::KeyFilter;
        const QString notNumber = QStringLiteral("is not a number");
        const QString tooLarge = QStringLiteral("must not be greater than 2147483647");
        QTest::newRow("amount") << int(K::Amount) << -1 << "12.50"
                                << ""
                                << "12.50";
        // The amounts refuse anything but digits and one point. A text typed key by key is refused
        // through its bad key, here the slash, although "125" would be left.
        QTest::newRow("amount slash") << int(K::Amount) << -1 << "12/5" << notNumber << "9";
        QTest::newRow("amount two points") << int(K::Amount) << -1 << "1.2.3" << notNumber << "9";
        QTest::newRow("rate minus") << int(K::Amount) << -1 << "-45"
                                    << "negative number is not allowed"
                                    << "9";
        // This kind allows a minus, but only in front: "-45" is taken and "4-5" in the next row is
        // not.
        QTest::newRow("signed minus") << int(K::ExtraFieldNumeric) << -1 << "-45"
                                      << ""
                                      << "-45";
        QTest::newRow("signed minus inside") << int(K::ExtraFieldNumeric) << -1 << "4-5" << notNumber << "9";
        QTest::newRow("signed plus and comma")
            << int(K::ExtraFieldNumeric) << -1 << "+1,234" << notNumber << "9";
        // The quantity rule allows three places, so 1.234 passes and the fourth decimal of 1.23456
        // is refused. Without a rule of its own an amount allows four, as two rows further down.
        QTest::newRow("quantity of 3 places") << int(K::Amount) << 3 << "1.234"
                                              << ""
                                              << "1.234";
        QTest::newRow("quantity beyond 3 places") << int(K::Amount) << 3 << "1.23456"
                                                  << "at most 3 decimal places"
                                                  << "9";
        QTest::newRow("amount of 4 places") << int(K::Amount) << -1 << "0.12345"
                                            << "at most 4 decimal places"
                                            << "9";
        QTest::newRow("empty") << int(K::Amount) << -1 << ""
                               << ""
                               << "";
        QTest::newRow("blanks around") << int(K::Amount) << -1 << "  7 " << notNumber << "9";
        QTest::newRow("letters") << int(K::Amount) << -1 << "7kg" << notNumber << "9";
        QTest::newRow("code") << int(K::Amount) << -1 << "MSK01" << notNumber << "9";
        QTest::newRow("doc no with letters") << int(K::DigitsOnly) << -1 << "DST01"
                                             << "Only digits"
                                             << "9";
        QTest::newRow("money range") << int(K::Amount) << -1 << "922337203685477.5807"
                                     << ""
                                     << "922337203685477.5807";
        // The largest amount plus one in its fourth decimal place. The row before has the largest
        // amount itself, so the two mark the limit from both sides.
        QTest::newRow("beyond money range") << int(K::Amount) << -1 << "922337203685477.5808"
                                            << "must not be greater than 922337203685477.5807"
                                            << "9";
        QTest::newRow("doc no") << int(K::DigitsOnly) << -1 << "0042"
                                << ""
                                << "0042";
        QTest::newRow("doc no point") << int(K::DigitsOnly) << -1 << "12.5"
                                      << "only whole numbers"
                                      << "9";
        QTest::newRow("doc no minus") << int(K::DigitsOnly) << -1 << "-3"
                                      << "negative"
                                      << "9";
        QTest::newRow("doc no at range") << int(K::DigitsOnly) << -1 << "2147483647"
                                         << ""
                                         << "2147483647";
        QTest::newRow("doc no one beyond") << int(K::DigitsOnly) << -1 << "2147483648" << tooLarge << "9";
        // Twenty digits are more than a 64-bit integer holds. The number has to be reported as too
        // large, and not be wrapped round or taken for something that isn't a number.
        QTest::newRow("doc no of 20 digits")
            << int(K::DigitsOnly) << -1 << "12345678901234567890" << tooLarge << "9";
        QTest::newRow("doc no of 64-bit max")
            << int(K::DigitsOnly) << -1 << "9223372036854775807" << tooLarge << "9";
        // Leading zeros count for nothing in the value, which is 12, and the text is kept as typed
        // with all its zeros. The limit is thus on the value and not on the number of digits.
        QTest::newRow("doc no of many zeros") << int(K::DigitsOnly) << -1 << "000000000000000000000012"
                                              << ""
                                              << "000000000000000000000012";
    }
    // Puts the same input in twice, first key by key and then as a paste, because refusal works
    // differently: keys are noted in the status panel and settled on leaving, a paste is answered
    // at once.
    void numberBoxTakesOnlyNumbers() {
        QFETCH(int, kind);
        QFETCH(int, decimals);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(QString, kept);
        const QString before = QStringLiteral("9");
        QLineEdit e;
        auto* f = ui::KeyFilter::install(&e, ui::KeyFilter::Kind(kind));
        if (decimals >= 0) f->setNumberRule(ui::NumberRule::decimal(decimals));
        QStringList changes;
        connect(&e, &QLineEdit::textChanged, this, [&](const QString& t) { changes << t; });
        testsupport::Prompts prompts;
        // Any number of messages is answered with OK, and the test counts them itself. That way a
        // message too many is reported as a wrong count.
        prompts.answerAll(ui::mb::OK);

        // Typed over the selected text, key by key: no box while typing.
        e.setText(before);
        // Tells the filter which text to go back to. The box isn't focused in this test, so the
        // value that the arriving focus would record is given here by hand.
        f->setEntryText(before);
        e.selectAll();
        // Setting the text has been recorded as a change too; it is dropped, so that only the
        // effects of the typed keys remain.
        changes.clear();
        const QString noteBefore = QStringLiteral("(none)");
        // A known note is put in the panel first. An accepted input must leave it there, which
        // shows that no note was written at all.
        ui::statusNote(nullptr, noteBefore);
        // An empty input can't be typed, so the selected "9" is deleted instead.
        if (input.isEmpty()) QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClicks(&e, input);
        QCOMPARE(prompts.count(), 0);
        if (message.isEmpty()) {
            QCOMPARE(ui::lastStatusNote(), noteBefore);
            QCOMPARE(e.text(), input);
        } else {
            QVERIFY2(ui::lastStatusNote().contains(message), qPrintable(ui::lastStatusNote()));
        }
        // Leaving the box: a figure refused as typed goes, with its one message.
        const bool given = f->settleRefused();
        // settleRefused() has just done what leaving the box does. A figure with a refused key
        // goes as a whole: "12/5" had left "125" in the box, and the box is back at "9".
        QCOMPARE(e.text(), kept);
        // The return value says whether a figure was given up, and exactly then there is one
        // message.
        QCOMPARE(given, kept == before);
        QCOMPARE(prompts.count(), given ? 1 : 0);
        if (given) {
            QVERIFY2(prompts.lastText().contains(message), qPrintable(prompts.lastText()));
            // The message quotes the input as the user typed it, refused keys included, and not
            // what was left of it in the box.
            QVERIFY2(prompts.lastText().contains(QLatin1Char('"') + input + QLatin1Char('"')),
                     qPrintable(prompts.lastText()));
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Invalid Number"));
        }
        // Listeners only ever saw numbers.
        for (const QString& t : changes)
            QVERIFY2(ui::checkNumber(t, f->numberRule(), true) == ui::NumberFault::None, qPrintable(t));

        // Pasted over the selected text: whole or not at all.
        prompts.clear();
        // The paste starts from a clean count. The messages are again answered with OK and
        // counted.
        prompts.answerAll(ui::mb::OK);
        e.setText(before);
        e.selectAll();
        changes.clear();
        QApplication::clipboard()->setText(input);
        // Pasting an empty clipboard changes nothing, so the empty input is again made by deleting
        // the selection.
        if (input.isEmpty())
            QTest::keyClick(&e, Qt::Key_Delete);
        else
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        if (message.isEmpty()) {
            QCOMPARE(prompts.count(), 0);
            QCOMPARE(e.text(), input);
        } else {
            QCOMPARE(prompts.count(), 1);
            QVERIFY2(prompts.lastText().contains(message), qPrintable(prompts.lastText()));
            QVERIFY(prompts.lastText().contains(QLatin1Char('"') + input + QLatin1Char('"')));
            QCOMPARE(e.text(), before);
            // No change was signalled in between, so code that listens to the box doesn't see a
            // refused text even for a moment.
            QVERIFY(changes.isEmpty());
        }
    }

    // The focus leaving a box whose figure was refused as typed: the box is
    // as it was when the focus came, and one message follows; Backspace
    // mends the figure instead.
    void refusedFigureGoesWhenTheBoxIsLeft() {
        QWidget form;
        auto* a = new QLineEdit(&form);
        auto* b = new QLineEdit(&form);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(a);
        layout->addWidget(b);
        // A limit of 32767 is used so that it is reached within five digits.
        ui::KeyFilter::install(a, ui::KeyFilter::DigitsOnly)
            ->setNumberRule(ui::NumberRule::wholeNumber(32767));
        a->setText(QStringLiteral("12"));
        QVERIFY(testsupport::showActive(&form));
        a->setFocus(Qt::TabFocusReason);
        a->selectAll();
        testsupport::Prompts prompts;
        QTest::keyClicks(a, QStringLiteral("99999999999999"));
        // Four nines are within 32767, a fifth would make 99999. The ten keys after the fourth are
        // dropped, but the filter remembers them for its message, which quotes all fourteen.
        QCOMPARE(a->text(), QStringLiteral("9999"));
        QCOMPARE(prompts.count(), 0);
        prompts.expect(
            QStringLiteral("\"99999999999999\" is not accepted: the number must not be greater than 32767"));
        testsupport::press(Qt::Key_Tab);
        // The box returns to "12", the text it had when the focus came, and not to the "9999" it
        // accepted on the way.
        QCOMPARE(a->text(), QStringLiteral("12"));
        QTRY_VERIFY(prompts.allConsumed());
        QCOMPARE(prompts.count(), 1);

        // Mended with Backspace before leaving: kept, no box.
        a->setFocus(Qt::TabFocusReason);
        // Starts behind the "12". Typing 3, 9, 9 gives 12399; the last 9 would make 123999 and is
        // refused.
        a->end(false);
        QTest::keyClicks(a, QStringLiteral("3999"));
        QCOMPARE(a->text(), QStringLiteral("12399"));
        // Backspace marks the figure as mended: it takes off a digit to leave 1239, and the 4
        // makes 12394. Leaving is then allowed, and the count of messages stays at the one from
        // before.
        QTest::keyClick(a, Qt::Key_Backspace);
        QTest::keyClicks(a, QStringLiteral("4"));
        testsupport::press(Qt::Key_Tab);
        testsupport::settle();
        QCOMPARE(a->text(), QStringLiteral("12394"));
        QCOMPARE(prompts.count(), 1);
    }

    // A number as long as its box is taken, typed or pasted; a longer one is
    // refused: a paste whole, with its message, a key with a note.
    void numberLengthAgainstTheBox_data() {
        QTest::addColumn<int>("boxLength");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("kept");
        // The value is 12 and well within the range; only the number of characters is too great
        // for the box.
        QTest::newRow("pasted, longer") << 20 << "000000000000000000000012" << true << "";
        QTest::newRow("pasted, as long") << 8 << "12345678" << true << "12345678";
        QTest::newRow("typed, as long") << 8 << "12345678" << false << "12345678";
        // The ninth digit is dropped and the eight before it stay, whereas the paste in the first
        // row is refused as a whole.
        QTest::newRow("typed, one longer") << 8 << "123456789" << false << "12345678";
    }
    void numberLengthAgainstTheBox() {
        QFETCH(int, boxLength);
        QFETCH(QString, number);
        QFETCH(bool, pasted);
        QFETCH(QString, kept);
        QLineEdit e;
        // The filter has to respect the box's own limit. Left to itself, a line edit would cut a
        // paste to its length, and a number cut short is a different number.
        e.setMaxLength(boxLength);
        ui::KeyFilter::install(&e, ui::KeyFilter::DigitsOnly);
        testsupport::Prompts prompts;
        const QString refusal = QStringLiteral("at most %1 characters").arg(boxLength);
        const bool refused = number.size() > boxLength;
        ui::statusNote(nullptr, QString());
        if (pasted) {
            if (refused) prompts.expect(refusal);
            QApplication::clipboard()->setText(number);
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(&e, number);
            // Holds in both directions: the note is there when the number was too long and absent
            // when it was not.
            QCOMPARE(ui::lastStatusNote().contains(refusal), refused);
        }
        QCOMPARE(e.text(), kept);
        QCOMPARE(prompts.count(), pasted && refused ? 1 : 0);
    }

    // Taking out the point can leave a number beyond the limit; every way of
    // deleting it is refused and the box keeps its number.
    void deletingThePointBeyondTheRangeIsRefused() {
        // Takes out the point in three ways, by Backspace, by Delete and by cutting it, and checks
        // after each that the number is whole again.
        QLineEdit e;
        ui::KeyFilter::install(&e, ui::KeyFilter::Amount);
        // Within the money range as it stands. Without its point it would read 922337203685477581,
        // far beyond the limit of 922337203685477.5807.
        const QString big = QStringLiteral("92233720368547.7581");
        const int point = int(big.indexOf(QLatin1Char('.')));
        testsupport::Prompts prompts;

        // Each refusal is a note in the status panel; no box.
        e.setText(big);
        // One place behind the point, so that Backspace removes it. For Delete further down the
        // caret is set in front of it.
        e.setCursorPosition(point + 1);
        ui::statusNote(nullptr, QString());
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), big);
        QVERIFY(ui::lastStatusNote().contains(QStringLiteral("must not be greater than")));

        e.setCursorPosition(point);
        ui::statusNote(nullptr, QString());
        QTest::keyClick(&e, Qt::Key_Delete);
        QCOMPARE(e.text(), big);
        QVERIFY(ui::lastStatusNote().contains(QStringLiteral("must not be greater than")));

        // Cut goes through the line edit itself: it is put back at once after.
        e.setSelection(point, 1);
        // The last note is cleared before each try; otherwise the text left by the one before
        // would satisfy the check.
        ui::statusNote(nullptr, QString());
        QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier);
        QTRY_COMPARE(e.text(), big);
        QVERIFY(ui::lastStatusNote().contains(QStringLiteral("must not be greater than")));
        QCOMPARE(prompts.count(), 0);

        // A smaller number may lose its point.
        e.setText(QStringLiteral("12.5"));
        // With the caret behind the point, "12.5" may become "125", as that is within the range.
        // The refusal above is thus about the value and not about the point.
        e.setCursorPosition(3);
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), QStringLiteral("125"));
    }

    void refusedKeyKeepsSelection() {
        QLineEdit e;
        ui::KeyFilter::install(&e, ui::KeyFilter::DigitsOnly);
        e.setText(QStringLiteral("123"));
        e.selectAll();
        testsupport::Prompts prompts;
        // The letter is refused while the whole text is selected. The selection must survive it,
        // or the next digit would be added to the old number and not replace it, as the 7 does
        // below.
        QTest::keyClick(&e, Qt::Key_A);
        QCOMPARE(ui::lastStatusNote(), QStringLiteral("\"a\" is not a number. Only digits are allowed."));
        QCOMPARE(prompts.count(), 0);
        QVERIFY(e.hasSelectedText());
        QCOMPARE(e.text(), QStringLiteral("123"));
        QTest::keyClick(&e, Qt::Key_7);
        QCOMPARE(e.text(), QStringLiteral("7"));
    }

    void programTextIsNotFiltered() {
        QLineEdit e;
        // The filter judges what the user enters. Text set by the program, such as a word in a
        // number box, is shown as it is.
        auto* f = ui::KeyFilter::install(&e, ui::KeyFilter::Amount);
        e.setText(QStringLiteral("OPEN"));
        QCOMPARE(e.text(), QStringLiteral("OPEN"));
        // Keys typed after program text still have to leave a number.
        testsupport::Prompts prompts;
        // The caret goes to the end, so the typed 5 would make "OPEN5". The result isn't a number,
        // so the key is refused although it is a digit.
        e.end(false);
        QTest::keyClick(&e, Qt::Key_5);
        QVERIFY(ui::lastStatusNote().contains(QStringLiteral("\"OPEN5\" is not a number")));
        QCOMPARE(e.text(), QStringLiteral("OPEN"));
        // Program text may still be deleted.
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), QStringLiteral("OPE"));
        // With the whole word selected the 5 replaces it, and the result is a number.
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_5);
        QCOMPARE(e.text(), QStringLiteral("5"));
        // A grid editor switches kinds with its column.
        f->setKind(ui::KeyFilter::NoApostrophe);
        // Changing the kind keeps the same filter object on the box, so a pointer to it stays
        // valid when a grid moves from column to column.
        QCOMPARE(ui::KeyFilter::of(&e), f);
        QTest::keyClicks(&e, QStringLiteral("x'"));
        QCOMPARE(e.text(), QStringLiteral("5x"));
        QVERIFY(prompts.allConsumed());
    }

    void pasteOverSelectionAndSignals() {
        QLineEdit e;
        ui::KeyFilter::install(&e, ui::KeyFilter::DigitsOnly);
        QStringList changes;
        connect(&e, &QLineEdit::textChanged, this, [&](const QString& t) { changes << t; });
        e.setText(QStringLiteral("1289"));
        // Only the middle of "1289" is selected. What is judged is the text that the paste would
        // leave, "1" and "9" included: "13a4b59" is the figure in the message.
        e.setSelection(1, 2); // "28"
        {
            // Handlers never see a refused paste.
            testsupport::Prompts prompts;
            prompts.expect(QStringLiteral("\"13a4b59\" is not a number"));
            QApplication::clipboard()->setText(QStringLiteral("3a4b5"));
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(e.text(), QStringLiteral("1289"));
            // The refused paste also leaves the selection, so the user can paste again without
            // selecting anew.
            QCOMPARE(e.selectedText(), QStringLiteral("28"));
        }
        QApplication::clipboard()->setText(QStringLiteral("345"));
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        // "1", the pasted "345" and "9" give 13459, with the caret behind the pasted part at 4.
        QCOMPARE(e.text(), QStringLiteral("13459"));
        QCOMPARE(e.cursorPosition(), 4);
        // Two changes in all, the program's text and the accepted paste. A paste done as delete
        // and insert would have signalled a third text in between.
        QCOMPARE(changes, QStringList({QStringLiteral("1289"), QStringLiteral("13459")}));
        QVERIFY(e.isUndoAvailable());
        // The paste is a single step for undo as well, and leads straight back to "1289".
        e.undo();
        QCOMPARE(e.text(), QStringLiteral("1289"));
    }

    void blockedBoxIsReadOnlyUntilKindChanges() {
        QLineEdit e(QStringLiteral("Supplier"));
        auto* f = ui::KeyFilter::install(&e, ui::KeyFilter::Blocked);
        // Blocking is done by making the box read-only, which is also why Backspace has no effect
        // on it.
        QVERIFY(e.isReadOnly());
        QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClicks(&e, QStringLiteral("x"));
        QCOMPARE(e.text(), QStringLiteral("Supplier"));
        f->setKind(ui::KeyFilter::NoApostrophe);
        // The read-only state belongs to the kind and has to go with it; a grid's editor would
        // otherwise stay locked after passing a blocked column.
        QVERIFY(!e.isReadOnly());
        e.end(false);
        QTest::keyClicks(&e, QStringLiteral("s'"));
        QCOMPARE(e.text(), QStringLiteral("Suppliers"));
    }

    void keyFilterOnEditableCombo() {
        QComboBox c;
        c.setEditable(true);
        c.addItem(QStringLiteral("D'Souza & Co")); // items come from the program unfiltered
        // The filter is given the combo box and has to reach the line edit inside it, where the
        // keys are typed.
        ui::KeyFilter::install(&c, ui::KeyFilter::NoApostrophe);
        QCOMPARE(c.currentText(), QStringLiteral("D'Souza & Co"));
        c.clearEditText();
        QTest::keyClicks(c.lineEdit(), QStringLiteral("D'Souza"));
        QCOMPARE(c.currentText(), QStringLiteral("DSouza"));
    }

    void keyFilterOnMultiLineBox() {
        QPlainTextEdit e;
        ui::KeyFilter::install(&e, ui::KeyFilter::NoApostrophe);
        e.setPlainText(QStringLiteral("it's kept"));
        QCOMPARE(e.toPlainText(), QStringLiteral("it's kept"));
        e.clear();
        QTest::keyClicks(&e, QStringLiteral("O'Brien"));
        // The line break is a key like any other here, as no EnterTab is installed. It is kept,
        // and so is the one in the pasted text below.
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.toPlainText(), QStringLiteral("OBrien\n"));
        QApplication::clipboard()->setText(QStringLiteral("a'b\nc'd"));
        e.paste();
        QCOMPARE(e.toPlainText(), QStringLiteral("OBrien\nab\ncd"));
        // A refused key does not replace the selection.
        e.selectAll();
        // The refused apostrophe comes with the whole text selected. An editor would clear a
        // selection before it inserts a key, so the key has to be stopped before that.
        QTest::keyClick(&e, Qt::Key_Apostrophe);
        QCOMPARE(e.toPlainText(), QStringLiteral("OBrien\nab\ncd"));
    }

    void validationOnTab() {
        ValidationFixture x;
        QVERIFY(x.start(QStringLiteral("bad")));
        // The expected text has to be in place before the key, as the check runs and raises its
        // message while the key is being handled.
        x.prompts.expect(QStringLiteral("Bad value"));
        QTest::keyClick(x.f.txtA, Qt::Key_Tab);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(x.prompts.count(), 1);
        QCOMPARE(x.bIn->in, 0); // the refused control never saw the focus
        // Put right, the same key moves on.
        x.f.txtA->setText(QStringLiteral("good"));
        QTest::keyClick(x.f.txtA, Qt::Key_Tab);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtB"));
        QCOMPARE(x.bIn->in, 1);
        // One run per attempt to leave: the refused Tab and the one that went through.
        QCOMPARE(x.checks, 2);
        QVERIFY(x.prompts.unexpected().isEmpty());
    }

    void validationOnClick_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("throughWindow");
        // Three targets in two ways give six rows. Sent to the widget, the click skips the
        // window's own search for the widget under the mouse; sent to the window, it takes the
        // path of a real click.
        for (bool viaWindow : {false, true}) {
            const char* how = viaWindow ? "window" : "widget";
            QTest::newRow(qPrintable(QStringLiteral("text box, %1").arg(QLatin1String(how))))
                << "txtB" << viaWindow;
            QTest::newRow(qPrintable(QStringLiteral("button, %1").arg(QLatin1String(how))))
                << "cmdSave" << viaWindow;
            QTest::newRow(qPrintable(QStringLiteral("combo, %1").arg(QLatin1String(how))))
                << "cboType" << viaWindow;
        }
    }
    void validationOnClick() {
        QFETCH(QString, target);
        QFETCH(bool, throughWindow);
        ValidationFixture x;
        QVERIFY(x.start(QStringLiteral("bad")));
        x.prompts.expect(QStringLiteral("Bad value"));
        auto* w = x.f.findChild<QWidget*>(target);
        // The window expects the click in its own coordinates, so the centre of the target is
        // mapped to the form.
        if (throughWindow)
            QTest::mouseClick(x.f.windowHandle(), Qt::LeftButton, {}, w->mapTo(&x.f, w->rect().center()));
        else
            QTest::mouseClick(w, Qt::LeftButton);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(x.prompts.count(), 1);
        // The button must not act and the list must not open: the click is refused as a whole, not
        // just the focus change that comes with it.
        QCOMPARE(x.f.saves, 0);
        QVERIFY(!x.f.cboType->view()->isVisible());
        // The next click, once the value is right, goes through.
        x.f.txtA->setText(QStringLiteral("good"));
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
        QCOMPARE(ui::activeControl()->objectName(), target); // the combo's own list may be open
        QCOMPARE(x.f.saves, target == QLatin1String("cmdSave") ? 1 : 0);
        // A list that was opened by the second click is closed, so that its popup is gone before
        // the form is.
        if (x.f.cboType->view()->isVisible()) x.f.cboType->hidePopup();
    }

    void validationSkippedForCancelUntilLaterMove() {
        ValidationFixture x;
        QVERIFY(x.start(QStringLiteral("bad")));
        // Cancel doesn't cause validation, so it is pressed at once. The check of txtA isn't
        // dropped but waits, as pending() shows below.
        QTest::mouseClick(x.f.cmdCancel, Qt::LeftButton);
        settle();
        QCOMPARE(x.f.cancels, 1);
        QCOMPARE(x.prompts.count(), 0);
        QCOMPARE(focusName(), QStringLiteral("cmdCancel"));
        QCOMPARE(ui::Validation::of(&x.f)->pending(), x.f.txtA);
        // Leaving Cancel for a control that validates runs the waiting check.
        x.prompts.expect(QStringLiteral("Bad value"));
        QTest::mouseClick(x.f.txtB, Qt::LeftButton);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        // The check ran when txtB was clicked, although the focus came from Cancel, and the
        // refusal took the focus back to txtA, the control it was waiting for.
        QCOMPARE(x.prompts.count(), 1);
        // Going back to the waiting control itself needs no check.
        QTest::mouseClick(x.f.cmdCancel, Qt::LeftButton);
        QTest::mouseClick(x.f.txtA, Qt::LeftButton);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(x.prompts.count(), 1);
        // The second press on Cancel counted, and the return to txtA raised no message.
        QCOMPARE(x.f.cancels, 2);
    }

    void refusedComboDoesNotDropAgain() {
        // The focus put back on a refusing combo box must not open its list.
        Form f;
        testsupport::Prompts prompts;
        ui::dropListsOnFocus(&f);
        ui::setCausesValidation(f.cmdCancel, false);
        // The check refuses whatever is chosen, so each attempt to leave for a validating control
        // brings the focus back.
        ui::Validation::of(&f)->add(f.cboType, [&] {
            ui::MsgBox(QStringLiteral("Please select the type"));
            return false;
        });
        QVERIFY(showActive(&f));
        {
            // Lets the combo box take the focus for the first time without opening its list, so
            // that a list seen later can only come from the refusal.
            ui::DropSuspender quiet;
            f.cboType->setFocus();
            settle();
        }
        // Going by way of Cancel leaves the combo box's check waiting. The click on txtB then runs
        // it, and the focus returns from outside, which is where a list that drops on focus could
        // open.
        QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
        prompts.expect(QStringLiteral("select the type"));
        QTest::mouseClick(f.txtB, Qt::LeftButton);
        settle();
        QTest::qWait(20);
        QCOMPARE(ui::activeControl(), f.cboType);
        QVERIFY(!f.cboType->view()->isVisible());
        QCOMPARE(prompts.count(), 1);
    }

    void validationOnEnterAsTab() {
        ValidationFixture x;
        // Enter moves the focus by EnterTab here and not by Qt's own Tab handling, and the check
        // has to stop that move too.
        ui::EnterTab::install(&x.f);
        QVERIFY(x.start(QStringLiteral("bad")));
        x.prompts.expect(QStringLiteral("Bad value"));
        QTest::keyClick(x.f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(x.prompts.count(), 1);
        x.f.txtA->setText(QStringLiteral("fine"));
        QTest::keyClick(x.f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtB"));
    }

    void validationBeforeDefaultButton() {
        ValidationFixture x;
        // Enter on txtA presses the default button without moving the focus there, so no focus
        // change would start the check; it has to be run before the press.
        ui::EnterTab::install(&x.f)->setDefaultButton(x.f.cmdSave);
        QVERIFY(x.start(QStringLiteral("bad")));
        x.prompts.expect(QStringLiteral("Bad value"));
        QTest::keyClick(x.f.txtA, Qt::Key_Return);
        settle();
        QCOMPARE(x.f.saves, 0);
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        x.f.txtA->setText(QStringLiteral("fine"));
        QTest::keyClick(x.f.txtA, Qt::Key_Return);
        settle();
        // With the text put right the same key saves, once, and raises no further message.
        QCOMPARE(x.f.saves, 1);
        QCOMPARE(x.prompts.count(), 1);
    }

    void validationOnAccessKey() {
        ValidationFixture x;
        QVERIFY(x.start(QStringLiteral("bad")));
        x.prompts.expect(QStringLiteral("Bad value"));
        QTest::keyClick(x.f.txtA, Qt::Key_S, Qt::AltModifier);
        // An access key presses its button with a short animation. The wait makes sure that a
        // click still to come would have been counted before the save count is compared with 0.
        QVERIFY(testsupport::waitForAnimatedClicks());
        QCOMPARE(x.f.saves, 0);
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(x.prompts.count(), 1);
        // Cancel's access key runs no check.
        QTest::keyClick(x.f.txtA, Qt::Key_C, Qt::AltModifier);
        // Waited for, since the button acts after its animation.
        QTRY_COMPARE(x.f.cancels, 1);
        QCOMPARE(x.prompts.count(), 1);
    }

    void validationOnProgramFocus() {
        ValidationFixture x;
        QVERIFY(x.start(QStringLiteral("bad")));
        x.prompts.expect(QStringLiteral("Bad value"));
        x.f.txtB->setFocus();
        // Compared before settle() as well: the focus is back when setFocus() returns, so code
        // that runs straight after it never finds the focus on txtB.
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(x.prompts.count(), 1);
    }

    void validationDoesNotLoopBetweenBadControls() {
        ValidationFixture x;
        int bChecks = 0;
        // A second control that refuses. If the focus touched it while being put back, its check
        // would run, refuse and send the focus round again.
        ui::Validation::of(&x.f)->add(x.f.txtB, [&] {
            ++bChecks;
            ui::MsgBox(QStringLiteral("B is bad too"));
            return false;
        });
        QVERIFY(x.start(QStringLiteral("bad")));
        x.prompts.expect(QStringLiteral("Bad value"));
        QTest::keyClick(x.f.txtA, Qt::Key_Tab);
        settle();
        QTest::qWait(20);
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(x.checks, 1);
        // The check of txtB has not run, as the focus never arrived there.
        QCOMPARE(bChecks, 0);
        QCOMPARE(x.prompts.count(), 1);
    }

    void validationCheckThatRefocusesItself() {
        // A check that puts the focus back itself, as window handlers often do.
        Form f;
        testsupport::Prompts prompts;
        int checks = 0;
        ui::Validation::of(&f)->add(f.txtA, [&] {
            ++checks;
            ui::MsgBox(QStringLiteral("Enter a number"));
            // The check moves the focus to the control that is being checked, in the middle of the
            // check. That must neither start a second run nor count as a new move.
            f.txtA->setFocus();
            f.txtA->selectAll();
            return false;
        });
        QVERIFY(showActive(&f));
        f.txtA->setText(QStringLiteral("x"));
        f.txtA->setFocus();
        prompts.expect(QStringLiteral("Enter a number"));
        QTest::keyClick(f.txtA, Qt::Key_Tab);
        settle();
        QTest::qWait(20);
        QCOMPARE(focusName(), QStringLiteral("txtA"));
        QCOMPARE(checks, 1);
        // The selection made by the check is still there, so putting the focus back afterwards
        // doesn't undo it.
        QCOMPARE(f.txtA->selectedText(), QStringLiteral("x"));
    }

    void validationNotForDisabledOrClosingWindow() {
        // A child window inside a frame window, whose close handler moves the
        // focus inside it (as a window's clean-up does).
        struct ClosingForm : Form {
            // Moves the focus from txtA to txtB while the window closes. Outside a close this
            // would run txtA's check, which refuses every time.
            void closeEvent(QCloseEvent* e) override {
                txtB->setFocus();
                Form::closeEvent(e);
            }
        };
        QWidget frame;
        auto* lay = new QVBoxLayout(&frame);
        auto* f = new ClosingForm;
        lay->addWidget(f);
        auto* outside = new QLineEdit;
        outside->setObjectName(QStringLiteral("outside"));
        lay->addWidget(outside);
        testsupport::Prompts prompts;
        // The check can't be satisfied, so any run of it shows up in the count of prompts at the
        // end.
        ui::Validation::of(f)->add(f->txtA, [&] {
            ui::MsgBox(QStringLiteral("Bad value"));
            return false;
        });
        QVERIFY(showActive(&frame));
        f->txtA->setFocus();
        settle();
        // Disabling the control lets the focus go without a check.
        f->txtA->setEnabled(false);
        settle();
        QVERIFY(!f->txtA->hasFocus());
        // Leaving the child window for the frame runs none either.
        f->txtA->setEnabled(true);
        // The control is enabled and focused again, so that leaving it for the frame is an attempt
        // of its own.
        f->txtA->setFocus();
        outside->setFocus();
        QCOMPARE(focusName(), QStringLiteral("outside"));
        // Nor does closing it.
        f->txtA->setFocus();
        // The window really has to close: a check that ran now could keep it open or put up its
        // message over it.
        QVERIFY(f->close());
        settle();
        QCOMPARE(prompts.count(), 0);
        QVERIFY(!f->isVisible());
    }

    void validationOfDatePickerAndExplicitCall() {
        Form f;
        testsupport::Prompts prompts;
        const QDate limit(2026, 3, 31);
        auto* v = ui::Validation::of(&f);
        // Dates up to and including 31 March 2026 pass. The test uses that day and the one after
        // it, 1 April, to try both sides of the limit.
        v->add(f.DTPDate, [&] {
            if (f.DTPDate->date() <= limit) return true;
            ui::MsgBox(QStringLiteral("Date out of the financial year"));
            return false;
        });
        QVERIFY(showActive(&f));
        f.DTPDate->setDate(QDate(2026, 4, 1));
        f.DTPDate->setFocus();
        settle();
        prompts.expect(QStringLiteral("out of the financial year"));
        // The key goes to the widget that has the focus, while the check is registered for the
        // date picker as a whole.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(ui::activeControl(), f.DTPDate);
        prompts.expect(QStringLiteral("out of the financial year"));
        // A window may run a check itself, for example before it saves. The result is the same as
        // on leaving, with its message, and the focus plays no part.
        QVERIFY(!v->validate(f.DTPDate));
        QVERIFY(v->validate(f.txtB)); // no check: passes
        f.DTPDate->setDate(QDate(2026, 3, 31));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(focusName(), QStringLiteral("txtGrid"));
        QCOMPARE(prompts.count(), 2);
    }

    void datePickerFormats_data() {
        // One date, 5 June 2025, in each format. Day and month differ, so a swap would show, and
        // the leading zeros are part of the text.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dd-MM-yyyy") << "dd-MM-yyyy"
                                    << "05-06-2025";
        QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy"
                                    << "05/06/2025";
        QTest::newRow("dd-MMM-yyyy") << "dd-MMM-yyyy"
                                     << "05-Jun-2025";
        QTest::newRow("dd/MMM/yyyy") << "dd/MMM/yyyy"
                                     << "05/Jun/2025";
        QTest::newRow("MMM-yyyy") << "MMM-yyyy"
                                  << "Jun-2025";
    }
    void datePickerFormats() {
        QFETCH(QString, format);
        QFETCH(QString, shown);
        ui::DatePicker p(format);
        p.setDate(QDate(2025, 6, 5));
        QCOMPARE(p.text(), shown);
        QCOMPARE(p.format(), format);
        QVERIFY(p.calendarPopup());
        // The key is year, month and day as eight digits, whatever the format displays.
        QCOMPARE(p.dayKey(), QStringLiteral("20250605"));
    }

    // A whole date typed into the box takes, whichever way the box was reached.
    void datePickerTakesTypedDate_data() {
        // The typed date is 15 January 2026 in every row. Digits alone are split by the format
        // into 15, 01 and 2026; with separators a month of one digit will do.
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Tab, digits") << false << "dd/MM/yyyy"
                                     << "15012026";
        QTest::newRow("Tab, separators") << false << "dd/MM/yyyy"
                                         << "15/01/2026";
        QTest::newRow("Shift+Tab, digits") << true << "dd/MM/yyyy"
                                           << "15012026";
        QTest::newRow("Shift+Tab, separators") << true << "dd-MM-yyyy"
                                               << "15-01-2026";
        QTest::newRow("Shift+Tab, one-digit month") << true << "dd/MM/yyyy"
                                                    << "15/1/2026";
    }
    // Reaching the box by Shift+Tab could leave its last part selected. The date typed next begins
    // with the day all the same and has to be read from there.
    void datePickerTakesTypedDate() {
        QFETCH(bool, backwards);
        QFETCH(QString, format);
        QFETCH(QString, typed);
        Form f;
        f.DTPDate->setFormat(format);
        // A date that differs from the typed one in day and month, so that a part which wasn't
        // taken is noticed.
        f.DTPDate->setDate(QDate(2026, 5, 6));
        QVERIFY(showActive(&f));
        (backwards ? f.txtGrid : f.txtB)->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
        QCOMPARE(ui::activeControl(), f.DTPDate);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        settle();
        // Read while the box still has the focus: a complete date is taken as it is typed and
        // doesn't wait for the box to be left.
        QCOMPARE(f.DTPDate->date(), QDate(2026, 1, 15));
    }

    // A month typed by name is the one month its letters begin; letters that
    // begin two months ("Ma", "Ju") are none, and the box keeps its date.
    void datePickerMonthByName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        // The same day that the test sets before it types, and so the expected result wherever the
        // month is not clear.
        const QDate kept(2026, 5, 6);
        QTest::newRow("Mar") << "12-Mar-2026" << QDate(2026, 3, 12);
        QTest::newRow("May") << "12-May-2026" << QDate(2026, 5, 12);
        QTest::newRow("Jun") << "12-Jun-2026" << QDate(2026, 6, 12);
        QTest::newRow("Jul") << "12-Jul-2026" << QDate(2026, 7, 12);
        // Two letters are enough when only one month begins with them.
        QTest::newRow("Au, one month") << "12-Au-2026" << QDate(2026, 8, 12);
        QTest::newRow("Ma, two months") << "12-Ma-2026" << kept;
        QTest::newRow("Ju, two months") << "12-Ju-2026" << kept;
        QTest::newRow("ma, two months, small letters") << "12-ma-2026" << kept;
    }
    void datePickerMonthByName() {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        Form f;
        f.DTPDate->setFormat(QStringLiteral("dd-MMM-yyyy"));
        f.DTPDate->setDate(QDate(2026, 5, 6));
        testsupport::Prompts prompts;
        // The rows with two possible months raise a message when the box is left. It is answered
        // here, and only the date is compared.
        prompts.answerAll(ui::mb::OK);
        QVERIFY(showActive(&f));
        f.txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(ui::activeControl(), f.DTPDate);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(f.DTPDate->date(), date);
    }

    // Opening the calendar in the middle of a figure settles nothing: closed
    // again, the figure typed on is the date taken, without a refusal.
    void datePickerCalendarLeavesAHalfTypedDate_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("before"); // typed before the calendar opens
        QTest::addColumn<QString>("after");  // typed after it closes
        QTest::addColumn<bool>("byKey");     // F4 opens it; else a click on its button
        // Five places to stop in the middle of a date, each with both ways of opening the
        // calendar, make ten rows. In every row the two pieces together give 15 April 2026.
        for (const bool byKey : {false, true}) {
            const auto row = [byKey](const char* name, const char* format, const char* before,
                                     const char* after) {
                QTest::addRow("%s, %s", name, byKey ? "F4" : "click")
                    << QString::fromLatin1(format) << QString::fromLatin1(before)
                    << QString::fromLatin1(after) << byKey;
            };
            row("day and month", "dd-MM-yyyy", "15-04", "-2026");
            row("day, month by name", "dd-MMM-yyyy", "15-Apr", "-2026");
            row("year split", "dd-MM-yyyy", "15-04-20", "26");
            row("year split, month by name", "dd-MMM-yyyy", "15-Apr-20", "26");
            // Stops after the first digit of the day, which is a valid day by itself. It must not
            // be settled as the 1st when the calendar opens.
            row("day split", "dd-MM-yyyy", "1", "5-04-2026");
        }
    }

    void datePickerCalendarLeavesAHalfTypedDate() {
        QFETCH(QString, format);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setFormat(format);
        // Neither day nor month agrees with the typed date, so the result can't come from the old
        // one.
        p->setDate(QDate(2026, 3, 20));
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        QVERIFY(showActive(&f));
        f.txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(ui::activeControl(), p);
        QFETCH(bool, byKey);
        QTest::keyClicks(p, before);
        if (byKey)
            QTest::keyClick(p, Qt::Key_F4);
        else // the calendar's button, at the box's right end
            QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(p->width() - 4, p->height() / 2));
        QVERIFY(QTest::qWaitFor([p] { return p->calendarWidget() && p->calendarWidget()->isVisible(); }));
        settle();
        // Escape is sent to the popup that holds the calendar, or to the calendar itself if no
        // popup is registered as active.
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                          : static_cast<QWidget*>(p->calendarWidget()),
                        Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([p] { return !p->calendarWidget()->isVisible(); }));
        settle();
        QCOMPARE(ui::activeControl(), p);
        // Typing goes on where it stopped, with no key in between, so the place in the figure has
        // to survive the opening and closing.
        QTest::keyClicks(p, after);
        QTest::keyClick(p, Qt::Key_Tab);
        settle();
        QCOMPARE(p->date(), QDate(2026, 4, 15));
        QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
    }

    void datePickerRefusalSaysWhy_data() {
        QTest::addColumn<QString>("typed");
        // The reason depends on which part is wrong: a day too large for its month names the
        // month, one too large for any month doesn't, and February is named with its year.
        QTest::addColumn<QString>("why");    // what the one message says besides the figure
        QTest::addColumn<QString>("format"); // empty: the box's own "dd-MM-yyyy"
        QTest::newRow("31st of a month of 30") << "31-06-2026"
                                               << "June has 30 days" << QString();
        QTest::newRow("29th of February, no leap year") << "29-02-2026"
                                                        << "February 2026 has 28 days" << QString();
        QTest::newRow("thirteenth month") << "12-13-2026"
                                          << "there is no month 13" << QString();
        QTest::newRow("day 32") << "32-01-2026"
                                << "no month has 32 days" << QString();
        QTest::newRow("day 0") << "00-01-2026"
                               << "there is no day 0" << QString();
        // A month of one digit 0 and one of two are refused with the same words.
        QTest::newRow("month 0") << "15-0-2026"
                                 << "there is no month 0" << QString();
        QTest::newRow("month 00") << "15-00-2026"
                                  << "there is no month 0" << QString();
        QTest::newRow("month 0, month by name") << "15-0-2026"
                                                << "there is no month 0"
                                                << "dd-MMM-yyyy";
        QTest::newRow("dots in a box that writes \"-\"") << "15.13.2026"
                                                         << "there is no month 13" << QString();
        // A box showing month names takes the month as a number too.
        QTest::newRow("thirteenth month, month by name") << "12-13-2026"
                                                         << "there is no month 13"
                                                         << "dd-MMM-yyyy";
        QTest::newRow("31st of a month of 30, month by name") << "31-06-2026"
                                                              << "June has 30 days"
                                                              << "dd-MMM-yyyy";
    }

    // A figure that names no day is refused with one message naming it and
    // saying why; the box keeps its date.
    void datePickerRefusalSaysWhy() {
        QFETCH(QString, typed);
        QFETCH(QString, why);
        QFETCH(QString, format);
        Form f;
        if (!format.isEmpty()) f.DTPDate->setFormat(format);
        // A valid date, kept through the refusal and compared at the end.
        f.DTPDate->setDate(QDate(2026, 5, 6));
        QVERIFY(showActive(&f));
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        f.txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        // Moves to the first part, so that the typed figure is read from the day on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(prompts.count(), 1);
        const QString text = prompts.lastText();
        // The refusal quotes the figure as the box shows it, which it keeps.
        const QString shown = f.DTPDate->findChild<QLineEdit*>()->text();
        QVERIFY2(text.startsWith(QStringLiteral("\"%1\" is not a date").arg(shown)) && text.contains(why),
                 qPrintable(text));
        // The box may go on showing the refused figure, but its date is still the one set above.
        QCOMPARE(f.DTPDate->date(), QDate(2026, 5, 6));
    }

    // A part of the date retyped where the clerk selected it: a click in the
    // part (one character in, or on its first character), a double-click,
    // Right once per part from the first, Left once per part from End, Home
    // (the first part) or End (the last). One part's figure changes that
    // part; a whole date is that date from any part; anything else is
    // refused with its reason and the box keeps its date.
    void datePickerOnePartRetyped_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("caret"); // "Home", "End", or how part N is selected:
        // "click N", "first character N", "double-click N", "Right N", "End Left N"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date"); // invalid: refused, the box keeps 15-06-2026
        QTest::addColumn<QString>("why");
        // The date the test function sets too; a changed part is combined with the other two of
        // this day.
        const QDate held(2026, 6, 15);
        // Serves as input for the rows of one part: a figure that must work with the date held,
        // and one that must be refused with its reason.
        struct Part {
            QString figure; // one part's figure
            QDate date;
            QString wrong; // a figure the part cannot take
            QString why;
        };
        // The wrong day is 31, which exists in other months but not in June, the month held.
        const Part day{QStringLiteral("07"), QDate(2026, 6, 7), QStringLiteral("31"),
                       QStringLiteral("June has 30 days")};
        const Part month{QStringLiteral("07"), QDate(2026, 7, 15), QStringLiteral("13"),
                         QStringLiteral("there is no month 13")};
        const Part monthName{QStringLiteral("Jul"), QDate(2026, 7, 15), QStringLiteral("13"),
                             QStringLiteral("there is no month 13")};
        // Three digits are no year, whichever century is meant. The box with two-digit years is
        // tried with a single digit instead.
        const Part year{QStringLiteral("2027"), QDate(2027, 6, 15), QStringLiteral("202"),
                        QStringLiteral("two or four digits")};
        // For the format with month names and slashes the year is typed with two digits, and 27
        // has to give 2027.
        const Part year2{QStringLiteral("27"), QDate(2027, 6, 15), QStringLiteral("2"),
                         QStringLiteral("two or four digits")};
        const struct {
            const char* format;
            QList<Part> parts;
        } formats[] = {
            {"dd-MM-yyyy", {day, month, year}},
            {"dd/MMM/yyyy", {day, monthName, year2}},
            {"MMM-yyyy", {monthName, year}},
        };
        // Differs from the date held in all three parts, and its day and month have one digit, so
        // the formatted text needs its zeros.
        const QDate whole(2027, 8, 2);
        for (const auto& f : formats) {
            const QString format = QString::fromLatin1(f.format);
            const bool hasDay = format.startsWith(QLatin1String("dd"));
            // The number of the last part, where the End key leads. The format without a day has
            // two parts, so it is 1 there and 2 in the others.
            const int last = int(f.parts.size()) - 1;
            QList<std::pair<QString, int>> carets = {{QStringLiteral("Home"), 0},
                                                     {QStringLiteral("End"), last}};
            // Five further ways for each part. With Home and End this makes 17 starting points for
            // a format of three parts and 12 for the one of two.
            for (int k = 0; k <= last; ++k)
                for (const char* how : {"click", "first character", "double-click", "Right", "End Left"})
                    carets << std::pair{QStringLiteral("%1 %2").arg(QLatin1String(how)).arg(k), k};
            for (const auto& [caret, k] : carets) {
                const Part& part = f.parts.at(k);
                const auto row = [&](const char* what, const QString& typed, const QDate& date,
                                     const QString& why) {
                    QTest::addRow("%s, %s, %s %s", f.format, qPrintable(caret), what, qPrintable(typed))
                        << format << caret << typed << date << why;
                };
                // Three rows for each starting point: the part alone, a wrong part, and a whole
                // date that replaces everything. An invalid QDate stands for a refusal.
                row("part", part.figure, part.date, QString());
                row("wrong part", part.wrong, QDate(), part.why);
                // A format without a day can't give one, so the day held is kept: August 2027
                // typed over 15 June 2026 gives 15 August 2027.
                row("whole date", QLocale::c().toString(whole, format), hasDay ? whole : QDate(2027, 8, 15),
                    QString());
                // Digits without separators and a whole date that doesn't exist are tried with
                // this format only.
                if (format == QLatin1String("dd-MM-yyyy")) {
                    row("whole date's digits", QStringLiteral("02082027"), whole, QString());
                    row("wrong whole date", QStringLiteral("31-09-2027"), QDate(),
                        QStringLiteral("September has 30 days"));
                }
            }
        }
        (void)held;
    }
    // Selects a part in the way the row names, types the figure, and settles it with Enter. No
    // EnterTab is installed on this form, so the focus stays on the box whether the date is taken
    // or refused.
    void datePickerOnePartRetyped() {
        QFETCH(QString, format);
        QFETCH(QString, caret);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, why);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setFormat(format);
        const QDate held(2026, 6, 15);
        p->setDate(held);
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        QVERIFY(showActive(&f));
        f.txtB->setFocus();
        settle();
        QLineEdit* e = p->findChild<QLineEdit*>();
        QVERIFY(e);
        // Where part k starts in the text shown.
        const auto partStart = [p, e](int k) {
            // Goes from part to part as clickPart() does. In "15-06-2026" the day is found at 0
            // and ends at 2, the month is found at 3 and ends at 5, and the year is found at 6.
            int at = 0;
            for (int i = 0;; ++i) {
                const QString t = p->sectionText(p->sectionAt(i));
                at = int(e->text().indexOf(t, at));
                if (i == k) return at;
                at += int(t.size());
            }
        };
        // The part's number is the last word of the row's text: "End Left 1" gives 1. "Home" and
        // "End" have no number and give 0, which the branches for them don't use.
        const int k = caret.section(QLatin1Char(' '), -1).toInt();
        if (caret.startsWith(QLatin1String("click")) || caret.startsWith(QLatin1String("first character")) ||
            caret.startsWith(QLatin1String("double-click"))) {
            // A plain click goes one character into the part, the other two to its beginning.
            // "double-click" doesn't start with "click", so it isn't caught by the test here.
            const int at = partStart(k) + (caret.startsWith(QLatin1String("click")) ? 1 : 0);
            int x = 0;
            while (x < e->width() && e->cursorPositionAt(QPoint(x, e->height() / 2)) < at)
                ++x;
            if (caret.startsWith(QLatin1String("double-click")))
                QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(x, e->height() / 2));
            else
                QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(x, e->height() / 2));
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            QCOMPARE(ui::activeControl(), p);
            if (caret == QLatin1String("Home")) {
                QTest::keyClick(p, Qt::Key_Home);
            } else if (caret.startsWith(QLatin1String("End"))) {
                // End selects the last part, and Left goes back one part at a time: in a date of
                // three parts, one Left leads to part 1 and two to part 0.
                QTest::keyClick(p, Qt::Key_End);
                if (caret.startsWith(QLatin1String("End Left")))
                    for (int i = p->sectionCount() - 1; i > k; --i)
                        QTest::keyClick(p, Qt::Key_Left);
            } else {
                for (int i = 0; i < k; ++i)
                    QTest::keyClick(p, Qt::Key_Right);
            }
        }
        settle();
        QCOMPARE(ui::activeControl(), p);
        QTest::keyClicks(p, typed);
        QTest::keyClick(p, Qt::Key_Return);
        settle();
        QCOMPARE(ui::activeControl(), p);
        if (date.isValid()) {
            // An accepted date raises no message at all, which tells it apart from one that was
            // refused and happened to match.
            QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
            QCOMPARE(p->date(), date);
        } else {
            QCOMPARE(prompts.count(), 1);
            // The figure is read from the box after the refusal, since the message quotes what the
            // box shows.
            const QString shown = p->findChild<QLineEdit*>()->text();
            QVERIFY2(prompts.lastText().startsWith(QStringLiteral("\"%1\" is not a date").arg(shown)) &&
                         prompts.lastText().contains(why),
                     qPrintable(prompts.lastText()));
            QCOMPARE(p->date(), held);
        }
    }

    // Parts retyped one after the other, each selected by a click or the
    // keys, all hold; a part selected again and retyped holds its second
    // figure; Backspace takes away the last key typed; a separator moves on
    // to the next part. A part retyped so that the date names no day (the
    // 31st in a month of 30) is refused as the whole date would be, never
    // cut to the month's last day, and the box keeps its date and the focus.
    void datePickerPartsRetypedInTurn_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("held");
        // After Tab: "click:N" or "dclick:N" selects part N, arrow names, "BS" for Backspace, or a figure.
        QTest::addColumn<QString>("keys");
        // Each row is run with two endings: Enter, which settles the figure in place, and the
        // access key of the Save button, which settles it on the way to another control.
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QDate>("date"); // invalid: refused, the box keeps `held`
        QTest::addColumn<QString>("why");
        const QString dmy = QStringLiteral("dd-MM-yyyy");
        const QDate may31(2026, 5, 31), june15(2026, 6, 15);
        for (const char* finish : {"Enter", "Alt+S"}) {
            const auto row = [finish](const char* name, const QString& format, const QDate& held,
                                      const char* keys, const QDate& date, const char* why) {
                QTest::addRow("%s, %s", name, finish)
                    << format << held << QString::fromLatin1(keys) << QString::fromLatin1(finish) << date
                    << QString::fromLatin1(why);
            };
            // Only the month is typed, but the date is judged as a whole: 31 May with month 06
            // would be 31 June.
            row("31st, month clicked and 06", dmy, may31, "click:1 06", QDate(), "June has 30 days");
            row("31st, month by Right and 06", dmy, may31, "Right 06", QDate(), "June has 30 days");
            row("31st, month by End Left and 6", dmy, may31, "End Left 6", QDate(), "June has 30 days");
            row("31st, month by name", QStringLiteral("dd-MMM-yyyy"), may31, "click:1 Jun", QDate(),
                "June has 30 days");
            row("31st of January, month 02", dmy, QDate(2027, 1, 31), "click:1 02", QDate(),
                "February 2027 has 28 days");
            // 2028 is a leap year and 2027 is not, so a change of the year alone can make the day
            // disappear.
            row("29th of February, year 2027", dmy, QDate(2028, 2, 29), "click:2 2027", QDate(),
                "February 2027 has 28 days");
            row("29th of February, year 27 after End", QStringLiteral("dd/MMM/yyyy"), QDate(2028, 2, 29),
                "End 27", QDate(), "February 2027 has 28 days");
            // The parts are changed in both orders here and in the next row, and the result must
            // be the same: 15 July 2027.
            row("month then year", dmy, june15, "click:1 07 click:2 2027", QDate(2027, 7, 15), "");
            row("year then month", dmy, june15, "click:2 2027 click:1 07", QDate(2027, 7, 15), "");
            row("month then day", dmy, june15, "click:1 07 dclick:0 20", QDate(2026, 7, 20), "");
            row("month then day, by the keys", dmy, june15, "Right 07 Home 20", QDate(2026, 7, 20), "");
            row("year then month, by the keys", dmy, june15, "End 2027 Left 7", QDate(2027, 7, 15), "");
            row("month then year, month by name", QStringLiteral("dd/MMM/yyyy"), june15,
                "click:1 Jul click:2 27", QDate(2027, 7, 15), "");
            // The date passes through 31 June on its way. Nothing is said in between, because the
            // day is put right before the figure is settled.
            row("31st, month 06, then day 30", dmy, may31, "click:1 06 click:0 30", QDate(2026, 6, 30), "");
            // No day shown: the month's last day is the day kept.
            row("no day shown, a shorter month", QStringLiteral("MMM-yyyy"), may31, "click:0 Jun",
                QDate(2026, 6, 30), "");
            // A part selected again, however, starts afresh: the second figure holds.
            row("month typed again after a click", dmy, june15, "click:1 07 click:1 08", QDate(2026, 8, 15),
                "");
            row("month typed again after a double-click", dmy, june15, "dclick:1 07 dclick:1 08",
                QDate(2026, 8, 15), "");
            // Left has to come back from the year, where the caret went after the two digits of
            // the month. The 09 then replaces the 08 and isn't added to it.
            row("month typed again after Left", dmy, QDate(2026, 12, 10), "Right 08 Left 09",
                QDate(2026, 9, 10), "");
            row("month typed again after End and Left", dmy, QDate(2026, 4, 1), "End Left 05 Left 06",
                QDate(2026, 6, 1), "");
            row("month typed again after Right", dmy, june15, "click:0 Right 07 Home Right 08",
                QDate(2026, 8, 15), "");
            row("month, year, month again", dmy, june15, "click:1 07 click:2 2027 click:1 08",
                QDate(2027, 8, 15), "");
            // Backspace takes away the last key typed.
            row("Backspace in the year", dmy, june15, "16-07-2026 BS 7", QDate(2027, 7, 16), "");
            row("Backspace in the year clicked", dmy, june15, "click:2 2026 BS 7", QDate(2027, 6, 15), "");
            // After "08" the year is selected, so the first Backspace goes back into the month and
            // the second empties it. The 07 then fills it again.
            row("Backspace back into the month", dmy, june15, "click:1 08 BS BS 07", QDate(2026, 7, 15), "");
            // Typing 18 and taking off the 8 leaves 1, and the 7 makes 17.
            row("Backspace back into the day", dmy, june15, "click:0 18 BS 7", QDate(2026, 6, 17), "");
            // A separator ends the part and selects the next.
            row("month and a separator", dmy, june15, "click:1 7-", QDate(2026, 7, 15), "");
            // A 1 could still become 10, 11 or 12, so the box waits for a second digit. The
            // separator ends the month as January and what follows goes into the year.
            row("month that could take a second digit and a separator", dmy, june15, "click:1 1-2027",
                QDate(2027, 1, 15), "");
            row("month and year from the month", dmy, june15, "click:1 07-2027", QDate(2027, 7, 15), "");
            row("month and year from the month, slashes", QStringLiteral("dd/MM/yyyy"), june15,
                "click:1 07/2027", QDate(2027, 7, 15), "");
            row("a month of 30 under the 31st", dmy, QDate(2026, 8, 31), "click:1 09", QDate(),
                "September has 30 days");
        }
    }
    // Plays the keys of the row one after the other with no pause or check in between, then ends
    // with Enter or the access key and looks at the date, the messages and the saves.
    void datePickerPartsRetypedInTurn() {
        QFETCH(QString, format);
        QFETCH(QDate, held);
        QFETCH(QString, keys);
        QFETCH(QString, finish);
        QFETCH(QDate, date);
        QFETCH(QString, why);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setFormat(format);
        p->setDate(held);
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        QVERIFY(showActive(&f));
        f.txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(ui::activeControl(), p);
        // The steps are separated by blanks and tried from the special words down to plain text,
        // so a figure such as "1-2027" is typed as it is.
        for (const QString& k : keys.split(QLatin1Char(' '))) {
            if (k.startsWith(QLatin1String("click:")) || k.startsWith(QLatin1String("dclick:")))
                clickPart(p, k.section(QLatin1Char(':'), 1).toInt(), k.startsWith(QLatin1Char('d')));
            else if (k == QLatin1String("Right") || k == QLatin1String("Left") ||
                     k == QLatin1String("Home") || k == QLatin1String("End"))
                QTest::keyClick(p, k == QLatin1String("Right")  ? Qt::Key_Right
                                   : k == QLatin1String("Left") ? Qt::Key_Left
                                   : k == QLatin1String("Home") ? Qt::Key_Home
                                                                : Qt::Key_End);
            else if (k == QLatin1String("BS"))
                QTest::keyClick(p, Qt::Key_Backspace);
            else
                QTest::keyClicks(p, k);
        }
        if (finish == QLatin1String("Enter"))
            QTest::keyClick(p, Qt::Key_Return);
        else
            QTest::keyClick(p, Qt::Key_S, Qt::AltModifier);
        QTest::qWait(200); // an access key clicks after a short animation
        settle();
        // The access key presses the button without giving it the focus, so the picker is expected
        // to have the focus after both endings.
        QCOMPARE(ui::activeControl(), p);
        if (date.isValid()) {
            QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
            QCOMPARE(p->date(), date);
            // The access key saves once when the date is good, and Enter doesn't save, as this
            // form has no default button set. After a refusal neither saves.
            QCOMPARE(f.saves, finish == QLatin1String("Enter") ? 0 : 1);
        } else {
            QCOMPARE(prompts.count(), 1);
            QVERIFY2(prompts.lastText().contains(why), qPrintable(prompts.lastText()));
            QCOMPARE(p->date(), held);
            QCOMPARE(f.saves, 0);
        }
    }

    // While a figure is typed the box shows it as typed, the part being
    // typed selected; its date is the one the figure names, or the one it
    // held while the figure names none.
    void datePickerShowsWhatItTakes_data() {
        QTest::addColumn<QDate>("held");
        QTest::addColumn<QString>("keys"); // after Tab, as datePickerPartsRetypedInTurn's
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QDate>("date");
        // The month of 30 days needs a date on the 31st to begin with; the other rows start from
        // the 15th.
        const QDate june15(2026, 6, 15), august31(2026, 8, 31);
        // With two digits the month is complete and the year is selected next. The box shows
        // "31-09-2026", which names no day, and so its date is still 31 August.
        QTest::newRow("a month of 30 under the 31st") << august31 << "click:1 09"
                                                      << "31-09-2026"
                                                      << "2026" << august31;
        // The month may still get a second digit, so it stays selected and is shown as the single
        // digit typed. Meanwhile the date is already 15 January.
        QTest::newRow("a month begun") << june15 << "click:1 1"
                                       << "15-1-2026"
                                       << "1" << QDate(2026, 1, 15);
        // The separator completes the month: the 7 is shown as 07 and the year is selected.
        QTest::newRow("a month and a separator") << june15 << "click:1 7-"
                                                 << "15-07-2026"
                                                 << "2026" << QDate(2026, 7, 15);
        // Three digits are no year, so the figure names no date. The date falls back to the one
        // held at the start, 15 June, and not to the 16 July that was complete a key earlier.
        QTest::newRow("Backspace in the year") << june15 << "16-07-2026 BS"
                                               << "16-07-202"
                                               << "202" << june15;
        QTest::newRow("Backspace into the day") << june15 << "18 BS"
                                                << "1-06-2026"
                                                << "1" << QDate(2026, 6, 1);
        // The letter is left out, and the month stays selected as if no key had been pressed.
        QTest::newRow("a key refused") << june15 << "click:1 x"
                                       << "15-06-2026"
                                       << "06" << june15;
    }
    // Looks at the box in the middle of typing: nothing is pressed to settle the figure before the
    // text, the selection and the date are compared.
    void datePickerShowsWhatItTakes() {
        QFETCH(QDate, held);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, selected);
        QFETCH(QDate, date);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setDate(held);
        QVERIFY(showActive(&f));
        f.txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        // Understands the same words as the test above, as far as the rows use them: clicks,
        // Backspace and plain keys.
        for (const QString& k : keys.split(QLatin1Char(' '))) {
            if (k.startsWith(QLatin1String("click:")))
                clickPart(p, k.section(QLatin1Char(':'), 1).toInt());
            else if (k == QLatin1String("BS"))
                QTest::keyClick(p, Qt::Key_Backspace);
            else
                QTest::keyClicks(p, k);
        }
        QLineEdit* e = p->findChild<QLineEdit*>();
        QCOMPARE(e->text(), shown);
        QCOMPARE(e->selectedText(), selected);
        QCOMPARE(p->date(), date);
    }

    // A click on any character of a part, on its left half or its right
    // half, selects that part whole (the right half of a part's last digit
    // is no click on the next part).
    void datePickerClickOnEveryCharacter_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("dd-MM-yyyy") << "dd-MM-yyyy";
        QTest::newRow("dd/MMM/yyyy") << "dd/MMM/yyyy";
        QTest::newRow("MMM-yyyy") << "MMM-yyyy";
    }
    void datePickerClickOnEveryCharacter() {
        QFETCH(QString, format);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setFormat(format);
        // Two digits in the day and the month, and no two parts alike, so the selected text says
        // which part was hit.
        p->setDate(QDate(2026, 11, 28));
        QVERIFY(showActive(&f));
        p->setFocus(Qt::TabFocusReason);
        settle();
        QLineEdit* e = p->findChild<QLineEdit*>();
        const QString text = e->text();
        const int y = e->height() / 2;
        // Where the text begins: the caret moves past the first character at its middle.
        const QFontMetrics fm = e->fontMetrics();
        // The caret goes behind the first character once the mouse is past its middle, so this
        // pixel is the middle of that character.
        int middle = 0;
        while (middle < e->width() && e->cursorPositionAt(QPoint(middle, y)) < 1)
            ++middle;
        // Half a character back is where the text begins. With a first character 6 pixels wide and
        // its middle at 8, the text begins at 5.
        const int left = middle - fm.horizontalAdvance(text.left(1)) / 2;
        // Split at either separator, so the same code serves all the formats.
        QStringList parts = text.split(QRegularExpression(QStringLiteral("[-/]")));
        int start = 0;
        for (const QString& part : std::as_const(parts)) {
            for (int c = start; c < start + part.size(); ++c) {
                // The character's left and right edges, found by measuring the text before it and
                // the text up to its end.
                const int from = left + fm.horizontalAdvance(text.left(c));
                const int to = left + fm.horizontalAdvance(text.left(c + 1));
                // One pixel inside each edge. The second is the one that matters: there the caret
                // position belongs to the following character, which may be the separator.
                for (const int x : {from + 1, to - 1}) {
                    p->setFocus(Qt::TabFocusReason); // another part first
                    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(x, y));
                    QVERIFY2(e->selectedText() == part,
                             qPrintable(QStringLiteral("%1, character %2 at x %3: %4")
                                            .arg(text)
                                            .arg(c)
                                            .arg(x)
                                            .arg(e->selectedText())));
                }
            }
            // Over the part and its separator: in "28-11-2026" the parts begin at 0, 3 and 6.
            start += int(part.size()) + 1;
        }
    }

    // The focus coming back from another window selects a whole part: the
    // one selected before, or the first when the window gave the box the
    // focus while it was away (a document shown and its edit begun after a
    // password prompt). A figure typed then replaces that part.
    void datePickerFocusBackSelectsAPart_data() {
        QTest::addColumn<bool>("hadFocus");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QDate>("date"); // after "Right 10" and Enter
        // Right leads on from the part that was selected. From the month it goes to the year, and
        // 10 gives 2010; from the day it goes to the month, and 10 gives October.
        QTest::newRow("back to the box") << true << "06" << QDate(2010, 6, 15);
        QTest::newRow("given the focus meanwhile") << false << "31" << QDate(2026, 10, 31);
    }
    // Takes the active state away by showing a second window, optionally changes the document
    // while it is up, and comes back. The keys typed afterwards show which part was really
    // selected.
    void datePickerFocusBackSelectsAPart() {
        QFETCH(bool, hadFocus);
        QFETCH(QString, selected);
        QFETCH(QDate, date);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setDate(QDate(2026, 6, 15));
        testsupport::Prompts prompts;
        QVERIFY(showActive(&f));
        p->setFocus(Qt::TabFocusReason);
        settle();
        // In the second case the year is selected before the focus leaves. The first part has to
        // be selected on return, so the old selection must not be used there.
        clickPart(p, hadFocus ? 1 : 2);
        if (!hadFocus) f.txtGrid->setFocus(Qt::TabFocusReason);
        settle();
        QWidget other;
        other.setWindowTitle(QStringLiteral("Password"));
        QVERIFY(showActive(&other));
        if (!hadFocus) {
            // The window's command while the prompt is up: another document, its date box focused.
            p->setDate(QDate(2026, 8, 31));
            // The focus is given while the form isn't the active window, so the box only gets it
            // in fact when the form is active again.
            p->setFocus();
        }
        other.hide();
        QVERIFY(showActive(&f));
        settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p));
        QLineEdit* e = p->findChild<QLineEdit*>();
        QCOMPARE(e->selectedText(), selected);
        QTest::keyClick(p, Qt::Key_Right);
        QTest::keyClicks(p, QStringLiteral("10"));
        QTest::keyClick(p, Qt::Key_Return);
        settle();
        QCOMPARE(p->date(), date);
        QCOMPARE(prompts.count(), 0);
    }

    // After a refused date has been said, Tab on the figure still refused
    // says so again and stays; a shortcut of the frame (its menu's, or its
    // own command's access key) opens another window, and nothing is said again.
    // Such a shortcut while the figure is still typed acts too: the figure
    // goes back with its one message.
    void datePickerAfterRefusal_data() {
        // Five rows: Tab after a refusal, and each of the two shortcuts both after a refusal and
        // with the figure still being typed.
        QTest::addColumn<bool>("said"); // Enter pressed first
        QTest::addColumn<QString>("then");
        QTest::newRow("said, Tab") << true << "Tab";
        for (const char* then : {"shortcut", "access key"}) {
            QTest::addRow("said, another window's %s", then) << true << QString::fromLatin1(then);
            QTest::addRow("still typed, another window's %s", then) << false << QString::fromLatin1(then);
        }
    }
    void datePickerAfterRefusal() {
        QFETCH(bool, said);
        QFETCH(QString, then);
        QMainWindow frame;
        auto* central = new QWidget;
        auto* area = new QMdiArea;
        // The frame's own command beside its child windows, with an access key.
        auto* cmdOpen = new QPushButton(QStringLiteral("&Open"));
        // The button doesn't take the focus when it is pressed, so any change of focus is made by
        // the command itself.
        cmdOpen->setFocusPolicy(Qt::NoFocus);
        auto* centralLayout = new QVBoxLayout(central);
        centralLayout->addWidget(cmdOpen);
        centralLayout->addWidget(area);
        frame.setCentralWidget(central);
        auto* form = new Form;
        QMdiSubWindow* formWindow = area->addSubWindow(form);
        auto* other = new QLineEdit;
        other->setObjectName(QStringLiteral("txtOther"));
        QMdiSubWindow* otherWindow = area->addSubWindow(other);
        int opened = 0;
        // The command of the frame: it counts its calls, makes the other child window active and
        // puts the focus there. Both the shortcut and the button lead here.
        const auto openOther = [&] {
            ++opened;
            area->setActiveSubWindow(otherWindow);
            other->setFocus(Qt::OtherFocusReason);
        };
        auto* open = new QAction(QStringLiteral("Other"), &frame);
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        // A shortcut works once its action has been added to a widget of the window, without any
        // menu.
        frame.addAction(open);
        connect(open, &QAction::triggered, &frame, openOther);
        connect(cmdOpen, &QPushButton::clicked, &frame, openOther);
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        ui::DatePicker* p = form->DTPDate;
        const QDate held(2026, 5, 6);
        p->setDate(held);
        QVERIFY(showActive(&frame));
        area->setActiveSubWindow(formWindow);
        form->txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(ui::activeControl(), p);
        QTest::keyClicks(p, QStringLiteral("31-06-2026"));
        // Enter settles the figure and raises the first message; the box keeps the focus. In the
        // other rows the figure is still being typed when the shortcut comes.
        if (said) {
            QTest::keyClick(p, Qt::Key_Return);
            settle();
            QCOMPARE(prompts.count(), 1);
            QCOMPARE(ui::activeControl(), p);
        }
        if (then == QLatin1String("Tab"))
            QTest::keyClick(p, Qt::Key_Tab);
        else if (then == QLatin1String("shortcut"))
            QTest::keyClick(p, Qt::Key_K, Qt::ControlModifier);
        else
            QTest::keyClick(p, Qt::Key_O, Qt::AltModifier);
        QTest::qWait(200); // an access key clicks after a short animation
        settle();
        // Tab adds a second message to the one from Enter. The shortcuts end with one in both
        // cases: it came with Enter before, or the shortcut itself has brought it.
        const int times = then == QLatin1String("Tab") ? 2 : 1;
        QVERIFY2(prompts.count() == times && prompts.lastText().contains(QLatin1String("June has 30 days")),
                 qPrintable(prompts.lastText()));
        QCOMPARE(p->date(), held);
        if (then == QLatin1String("Tab")) {
            QCOMPARE(ui::activeControl(), p);
        } else {
            // The command has run once and its window has the focus, although the figure was
            // refused. The check on leaving thus holds the focus only within the form's own
            // window.
            QCOMPARE(opened, 1);
            QCOMPARE(focusName(), QStringLiteral("txtOther"));
        }
        QCOMPARE(form->saves, 0);
    }

    // A refused figure keeps its box whatever leaves it: the message comes
    // at once, the box holds its date again and keeps the focus, the control
    // the clerk went for neither takes the focus nor acts, and no check of
    // another box runs. The date typed next is taken. Cancel, which skips
    // checks, still acts.
    void datePickerRefusalKeepsTheFocus_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");
        // Three figures and seven ways to leave give 21 rows. The figures are a day that doesn't
        // exist, the same with a stray letter and dots in it, and a month 00.
        for (const char* typed : {"31-06-2026", "3x1.06.2026", "15-00-2026"})
            for (const char* leave : {"Enter", "Tab", "Shift+Tab", "click on a box", "click on Save", "Alt+S",
                                      "Enter on the default button"})
                QTest::addRow("%s, %s", typed, leave)
                    << QString::fromLatin1(typed) << QString::fromLatin1(leave);
    }
    void datePickerRefusalKeepsTheFocus() {
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        const QDate held(2026, 5, 6);
        p->setDate(held);
        ui::EnterTab* enter = ui::EnterTab::install(&f);
        // Only the row that asks for it sets a default button; in the plain Enter row EnterTab
        // would move the focus on.
        if (leave == QLatin1String("Enter on the default button")) enter->setDefaultButton(f.cmdSave);
        int checks = 0;
        auto* v = ui::Validation::of(&f);
        // The boxes around the date get checks that pass and only count. A run would mean that the
        // focus had reached one of them and left it again.
        for (QLineEdit* box : {f.txtB, f.txtGrid, f.txtE})
            v->add(box, [&checks] {
                ++checks;
                return true;
            });
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        QVERIFY(showActive(&f));
        f.txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QCOMPARE(ui::activeControl(), p);
        // Arriving by Tab from txtB has run that box's check, so the count starts again here.
        checks = 0;
        QTest::keyClicks(p, typed);
        if (leave == QLatin1String("Enter") || leave == QLatin1String("Enter on the default button"))
            QTest::keyClick(p, Qt::Key_Return);
        else if (leave == QLatin1String("Tab"))
            QTest::keyClick(p, Qt::Key_Tab);
        else if (leave == QLatin1String("Shift+Tab"))
            QTest::keyClick(p, Qt::Key_Tab, Qt::ShiftModifier);
        else if (leave == QLatin1String("click on a box"))
            QTest::mouseClick(f.txtE, Qt::LeftButton);
        else if (leave == QLatin1String("click on Save"))
            QTest::mouseClick(f.cmdSave, Qt::LeftButton);
        else
            QTest::keyClick(p, Qt::Key_S, Qt::AltModifier);
        QTest::qWait(200); // an access key clicks after a short animation
        settle();
        QVERIFY2(ui::activeControl() == p, qPrintable(focusName()));
        QCOMPARE(prompts.count(), 1);
        // A key no date has is left out as it is typed: the figure quoted is the one shown.
        QVERIFY2(prompts.lastText().startsWith(
                     QStringLiteral("\"%1\" is not a date").arg(p->findChild<QLineEdit*>()->text())),
                 qPrintable(prompts.lastText()));
        QCOMPARE(p->date(), held);
        // The refused figure has neither saved anything nor let the focus touch another box.
        QCOMPARE(f.saves, 0);
        QCOMPARE(checks, 0);
        // Typed again, the date is taken and the box is left as usual.
        QTest::keyClick(p, Qt::Key_Home);
        QTest::keyClicks(p, QStringLiteral("01-07-2026"));
        QTest::keyClick(p, Qt::Key_Tab);
        settle();
        QCOMPARE(p->date(), QDate(2026, 7, 1));
        // The mended date leaves by Tab as usual, and the count of messages is still the one from
        // the refusal.
        QCOMPARE(focusName(), QStringLiteral("txtGrid"));
        QCOMPARE(prompts.count(), 1);
        // Cancel skips the checks: it acts on a refused figure, which goes back.
        p->setFocus();
        settle();
        // Cancel is only now taken out of validation, for the last part of the test.
        ui::setCausesValidation(f.cmdCancel, false);
        QTest::keyClicks(p, typed);
        QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
        settle();
        QCOMPARE(f.cancels, 1);
        // The date kept is the one accepted a moment ago, 1 July, and not the one the form started
        // with.
        QCOMPARE(p->date(), QDate(2026, 7, 1));
    }

    // The status panel's note that a figure names no date goes once the
    // figure is mended or given up; a note on a key left out, and a note
    // another control wrote since, stay their time.
    void datePickerNoteGoesWithTheFault_data() {
        QTest::addColumn<QString>("steps"); // keys typed; Enter, Up; "said": a note is shown now;
                                            // "other": another control's note; "show": the window's date
        QTest::addColumn<QString>("note");  // what the panel then shows (a part of it), empty for none
        QTest::addColumn<QString>("shown"); // what the box then shows
        // The day and month are typed, the note is there, and Enter raises the message and leaves
        // the month selected again. Typing 12 over it gives a real date, and the note goes.
        QTest::newRow("month 13, the month again") << "15 13 said Enter 12"
                                                   << ""
                                                   << "15-12-2026";
        QTest::newRow("month 13, another month refused") << "15 13 said Enter 14"
                                                         << "there is no month 14"
                                                         << "15-14-2026";
        QTest::newRow("Up on the 31st of June, the month again") << "31-06-2026 Up said Enter 07"
                                                                 << ""
                                                                 << "31-07-2026";
        QTest::newRow("month 13, the window shows another date") << "15 13 said Enter show"
                                                                 << ""
                                                                 << "01-07-2026";
        QTest::newRow("a letter left out, then a date") << "x said 03-06-2026"
                                                        << "cannot be part of a date"
                                                        << "03-06-2026";
        // The other control has written its own note after the fault. Mending the date must not
        // wipe that note, although it removes its own.
        QTest::newRow("month 13, another control's note since") << "15 13 said Enter other 12"
                                                                << "A note of another control."
                                                                << "15-12-2026";
        // A figure retyped and still refused: the note quotes it as it now stands.
        QTest::newRow("day 32, the month typed on") << "32 said 03"
                                                    << "\"32-03-2026\" is not a date: no month has 32 days."
                                                    << "32-03-2026";
        QTest::newRow("day 32, the month and year typed on")
            << "32 said 03-2027"
            << "\"32-03-2027\" is not a date: no month has 32 days."
            << "32-03-2027";
        // Two parts are wrong here. Once the day is put right the note has to give the reason that
        // is left, the month 14.
        QTest::newRow("day 32 and month 14, the day typed again")
            << "32 said 14 Enter 30"
            << "\"30-14-2026\" is not a date: there is no month 14."
            << "30-14-2026";
        QTest::newRow("day 32, the month typed on, the day typed again") << "32 said 03 Enter 30"
                                                                         << ""
                                                                         << "30-03-2026";
    }
    // Uses a main window because the notes are read from its status bar. The second line edit is
    // there to be the other control that writes one.
    void datePickerNoteGoesWithTheFault() {
        QFETCH(QString, steps);
        QFETCH(QString, note);
        QFETCH(QString, shown);
        QMainWindow frame;
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        auto* p = new ui::DatePicker(QStringLiteral("dd-MM-yyyy"));
        auto* after = new QLineEdit;
        layout->addWidget(p);
        layout->addWidget(after);
        frame.setCentralWidget(central);
        QStatusBar* bar = frame.statusBar();
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        // The parts that a row doesn't type come from this date, such as the year 2026 and, in
        // some rows, the month 12.
        p->setDate(QDate(2026, 12, 18));
        QVERIFY(showActive(&frame));
        p->setFocus(Qt::TabFocusReason);
        settle();
        for (const QString& k : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (k == QLatin1String("said")) {
                // Makes sure that there is a note to remove; without it the rows that expect an
                // empty panel would pass even if none had ever been shown.
                QVERIFY2(!bar->currentMessage().isEmpty(), qPrintable(steps));
            } else if (k == QLatin1String("Enter")) {
                QTest::keyClick(p, Qt::Key_Return);
                settle();
                // Enter is used at most once in a row, and it has to raise exactly one message.
                QVERIFY2(prompts.count() == 1, qPrintable(prompts.lastText()));
            } else if (k == QLatin1String("Up")) {
                QTest::keyClick(p, Qt::Key_Up);
            } else if (k == QLatin1String("other")) {
                ui::statusNote(after, QStringLiteral("A note of another control."));
            } else if (k == QLatin1String("show")) {
                // The window puts a date into the box as it does for a stored document, which ends
                // the refused figure.
                p->showDate(QDate(2026, 7, 1));
            } else {
                QTest::keyClicks(p, k);
            }
        }
        settle();
        QCOMPARE(p->findChild<QLineEdit*>()->text(), shown);
        if (note.isEmpty())
            QCOMPARE(bar->currentMessage(), QString());
        else
            QVERIFY2(bar->currentMessage().contains(note), qPrintable(bar->currentMessage()));
    }

    // Esc from the calendar of a box that shows no stored date: the box
    // still holds none, even after the calendar's arrows moved its day.
    void datePickerCalendarEscKeepsNoDate_data() {
        // The calendar needs some day to start from, even for a box without a date. Moving that
        // day without choosing it must not count as an entry.
        QTest::addColumn<int>("moves"); // Down keys in the calendar before Esc
        QTest::newRow("Esc at once") << 0;
        QTest::newRow("Esc after a move") << 1;
    }
    void datePickerCalendarEscKeepsNoDate() {
        QFETCH(int, moves);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setDate(QDate(2026, 3, 20));
        // The box first gets a date and is then told that the document has none. date() still has
        // the day set before, while shownDate() gives none.
        p->showDate(QDate());
        testsupport::Prompts prompts;
        QVERIFY(showActive(&f));
        f.txtB->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QTest::keyClick(p, Qt::Key_F4);
        QVERIFY(QTest::qWaitFor([p] { return p->calendarWidget() && p->calendarWidget()->isVisible(); }));
        settle();
        QWidget* popup = QApplication::activePopupWidget();
        // Required before any key is sent, as the keys go straight to this window.
        QVERIFY(popup);
        for (int i = 0; i < moves; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([p] { return !p->calendarWidget()->isVisible(); }));
        settle();
        QCOMPARE(ui::activeControl(), p);
        QCOMPARE(p->shownDate(), QDate());
        // Leaving the box afterwards must not turn the day it displays into an entered date
        // either.
        QTest::keyClick(p, Qt::Key_Tab);
        settle();
        QCOMPARE(p->shownDate(), QDate());
        QCOMPARE(prompts.count(), 0);
    }

    void datePickerStartsToday() {
        const QDate before = QDate::currentDate(); // the day may turn meanwhile
        ui::DatePicker p;
        // Today's date is read before and after the picker is made. If midnight falls between the
        // two, either day is accepted.
        QVERIFY2(p.date() >= before && p.date() <= QDate::currentDate(), qPrintable(p.date().toString()));
    }

    void storedNoDateStaysNone_data() {
        QTest::addColumn<QString>("typed"); // then Tab; empty: nothing typed
        QTest::addColumn<QDate>("set");     // the window sets it after; null: not set
        QTest::addColumn<QDate>("shown");   // what shownDate() then gives
        // The day the box goes on displaying while it holds no date; the rows use it to see
        // whether the same day counts once it is entered.
        const QDate held(2026, 3, 20);
        QTest::newRow("left as it shows") << QString() << QDate() << QDate();
        // The day displayed and the day typed are equal, so a comparison of dates would see no
        // change. Typing it still has to count as entering it.
        QTest::newRow("the date it shows typed again") << QStringLiteral("20-03-2026") << QDate() << held;
        QTest::newRow("another date typed") << QStringLiteral("2-4-2026") << QDate() << QDate(2026, 4, 2);
        // A refused figure is no entry: the box goes back to holding none, and not to the day that
        // it displays.
        QTest::newRow("a refused figure") << QStringLiteral("31-02-2026") << QDate() << QDate();
        QTest::newRow("set by the window") << QString() << QDate(2026, 5, 1) << QDate(2026, 5, 1);
        QTest::newRow("the date it shows set again") << QString() << held << held;
    }

    // A document's date left empty stays empty when the box that shows it is
    // left alone; any date given to the box is taken.
    void storedNoDateStaysNone() {
        QFETCH(QString, typed);
        QFETCH(QDate, set);
        QFETCH(QDate, shown);
        Form f;
        ui::DatePicker* p = f.DTPDate;
        p->setFormat(QStringLiteral("dd-MM-yyyy"));
        p->setDate(QDate(2026, 3, 20));
        p->showDate(QDate());
        QCOMPARE(p->date(), QDate(2026, 3, 20));
        // The two calls differ on purpose: date() always has a day to work with, and shownDate()
        // tells a window whether there is one to store.
        QCOMPARE(p->shownDate(), QDate());
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        // The rows without typed text skip the window altogether, as nothing but calls is tried
        // there.
        if (!typed.isEmpty()) {
            QVERIFY(showActive(&f));
            f.txtB->setFocus();
            settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            QCOMPARE(ui::activeControl(), p);
            QTest::keyClicks(p, typed);
            QTest::keyClick(p, Qt::Key_Tab);
            settle();
        }
        // A window shows a stored date again, or sets another.
        if (set.isValid()) set == p->date() ? p->showDate(set) : p->setDate(set);
        // By now the date may have been set by the program too: as a stored date shown again when
        // it is the day displayed, otherwise as a new one.
        QCOMPARE(p->shownDate(), shown);
        // The state without a date isn't permanent: showing a stored date gives the box one again.
        p->showDate(QDate(2026, 6, 1));
        QCOMPARE(p->shownDate(), QDate(2026, 6, 1));
    }

    // Builds a window with a control inside each kind of holder, a tab page, a scroll area and a
    // group box, next to an editable combo box and a date picker. The list returned has to go into
    // the holders, but not into the controls.
    void controlsOfSkipsPartsButFindsNestedControls() {
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* combo = new QComboBox;
        combo->setEditable(true);
        lay->addWidget(combo);
        auto* tabs = new QTabWidget;
        auto* page = new QWidget;
        auto* onTab = new QLineEdit(page);
        tabs->addTab(page, QStringLiteral("Page"));
        lay->addWidget(tabs);
        auto* scroll = new QScrollArea;
        auto* inner = new QWidget;
        auto* inScroll = new QLineEdit(inner);
        scroll->setWidget(inner);
        lay->addWidget(scroll);
        auto* group = new QGroupBox(QStringLiteral("Details"));
        auto* inGroup = new QLineEdit(group);
        lay->addWidget(group);
        auto* date = new ui::DatePicker;
        lay->addWidget(date);

        // Combo box and picker each have to appear as one control. The line edit inside the combo
        // box is a part of it and must be left out.
        const QList<QWidget*> found = ui::controlsOf(&w);
        QVERIFY(found.contains(combo));
        QVERIFY(found.contains(onTab));
        QVERIFY(found.contains(inScroll));
        QVERIFY(found.contains(inGroup));
        QVERIFY(found.contains(date));
        QVERIFY(!found.contains(combo->lineEdit()));
        for (QWidget* c : found) {
            // Qt names its own helper widgets with this prefix. They come with tab widgets and
            // scroll areas, and would otherwise be treated as controls of the window.
            QVERIFY2(!c->objectName().startsWith(QLatin1String("qt_")), qPrintable(c->objectName()));
            QVERIFY2(!qobject_cast<QScrollBar*>(c), "scroll bar listed");
            QVERIFY2(!qobject_cast<QTabBar*>(c), "tab bar listed");
        }
        // A group box counts as a frame and a tab page as a mere container, although both hold
        // controls; code that acts on a control's kind can tell them apart.
        QCOMPARE(ui::controlKind(group), ui::ControlKind::Frame);
        QCOMPARE(ui::controlKind(page), ui::ControlKind::Container);
        QCOMPARE(ui::controlKind(date), ui::ControlKind::DatePicker);
    }
};

// Supplies main(): it creates the application object and runs the slots of TestUi. The moc file
// included after it is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestUi)
#include "tst_ui.moc"
