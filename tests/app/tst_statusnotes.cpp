// The main window's status panel on an ordinary screen: the longest note a
// line grid gives (a typed amount the two-place rate changes) reads whole
// beside the company, the year and the user, none of them cut.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"
#include "WindowSteps.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusNote.h"
#include "reports/Register.h"
#include "requisitions/Register.h"
#include "sales/Register.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// The longest figures a line takes without its totals leaving the money
// range: fifteen whole places typed over a quantity of eleven figures.
const char* const kQty = "1234567.8901";
const char* const kTyped = "123456789012345";
const char* const kNote =
    "An amount of 123456789012345.00 over quantity 1234567.8901 gives Rate 100000000.00: "
    "the amount is 123456789010000.00.";

// The text laid out in `label`'s contents, wrapped between words: whole
// when every line fits its width and all the lines its height.
bool readsWhole(const QLabel* label, const QString& text, QString* why) {
    const QRect box = label->contentsRect();
    const QRect need = label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000),
                                                         Qt::TextWordWrap | Qt::AlignLeft, text);
    *why = QStringLiteral("%1: needs %2x%3, has %4x%5")
               .arg(label->objectName())
               .arg(need.width())
               .arg(need.height())
               .arg(box.width())
               .arg(box.height());
    return label->isVisible() && need.width() <= box.width() && need.height() <= box.height();
}

// The lines of `text` wrapped between words at `width` pixels.
int linesAt(const QFontMetrics& fm, const QString& text, int width) {
    const auto height = [&fm, width](const QString& t) {
        return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, t).height();
    };
    return height(text) / height(QStringLiteral("X"));
}

// The panel takes no line more than `text` needs at its width.
bool noSpareLine(const QLabel* label, const QString& text, QString* why) {
    const QRect box = label->contentsRect();
    const int lines = linesAt(label->fontMetrics(), text, box.width());
    *why = QStringLiteral("%1: %2 lines at %3 px in %4 px of height")
               .arg(label->objectName())
               .arg(lines)
               .arg(box.width())
               .arg(box.height());
    return box.height() < (lines + 1) * label->fontMetrics().height();
}

// The longest note, repeated, cut after the first character with which,
// wrapped at `width`, it takes `lines` + 1 lines and at 8 px more only
// `lines`: its last word runs just past the edge. Empty when none does.
QString notePastTheEdge(const QFontMetrics& fm, int width, int lines) {
    const QString words = QString::fromLatin1(kNote).repeated(4);
    for (qsizetype n = 1; n <= words.size(); ++n) {
        if (words.at(n - 1) == QLatin1Char(' ')) continue;
        const QString note = words.left(n);
        if (linesAt(fm, note, width) == lines + 1 && linesAt(fm, note, width + 8) == lines) return note;
        if (linesAt(fm, note, width) > lines + 1) break;
    }
    return {};
}

// `w` lies inside `outer`'s own rectangle.
bool inside(const QWidget* w, const QWidget* outer) {
    return outer->rect().contains(QRect(w->mapTo(outer, QPoint(0, 0)), w->size()));
}

} // namespace

class TestStatusNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void longestNoteReadsWhole_data();
    void longestNoteReadsWhole();
    void noteJustPastTheEdgeReadsWhole_data();
    void noteJustPastTheEdgeReadsWhole();
    void panelFollowsTheWindowWidth();

private:
    std::unique_ptr<SampleSession> m_session;
    std::unique_ptr<MDIPur> m_frame;
    QList<QPointer<QWidget>> m_printed;
};

void TestStatusNotes::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6));
    registerEntryAndReportWindows();
    m_frame = std::make_unique<MDIPur>();
    m_frame->setPanelText(1, Globals::strCompName);
    m_frame->setPanelText(2, QStringLiteral("01-Apr-2026 - 31-Mar-2027"));
    m_frame->setPanelText(3, QStringLiteral("User: SUPERVISOR"));
}

void TestStatusNotes::cleanup() {
    m_frame.reset();
    for (const QPointer<QWidget>& w : std::as_const(m_printed))
        delete w.data();
    m_printed.clear();
    WindowRegistry::clear();
    VLChkRgt::setEdtDelPassPrompt({});
    m_session.reset();
}

void TestStatusNotes::longestNoteReadsWhole_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps"); // the header, and the product on line 1
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("qtyCol");
    QTest::addColumn<int>("amountCol");
    QTest::addColumn<QSize>("screen");

    for (const QSize screen : {QSize(1024, 768), QSize(1366, 768)})
        for (const AmountWindow& w : kAmountWindows)
            QTest::addRow("%s at %dx%d", w.window, screen.width(), screen.height())
                << QString::fromLatin1(w.window)
                << QStringLiteral("%1 cell:%2:1:1:RM-EN8-32 cell:%2:1:%3:%4")
                       .arg(QLatin1String(w.header), QLatin1String(w.grid), QString::number(w.qtyCol),
                            QLatin1String(kQty))
                << QString::fromLatin1(w.grid) << w.qtyCol << w.amountCol << screen;
}

// The clerk types the amount over the quantity in the window inside the main
// window on a screen of that size: the panel shows the note as it was given,
// whole, and on hover; the company, year and user panels stay whole too.
void TestStatusNotes::longestNoteReadsWhole() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, grid);
    QFETCH(int, qtyCol);
    QFETCH(int, amountCol);
    QFETCH(QSize, screen);

    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    MDIPur& frame = *m_frame;
    frame.resize(screen);
    QVERIFY(showActive(&frame));
    QPointer<QWidget> w = frame.openWindow(window);
    QVERIFY(w);
    settle();
    for (const QString& s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(runWindowStep(w, s).value_or(false),
                 qPrintable(s + QStringLiteral(": ") + prompts.lastText()));
    auto* g = childOf<ui::FlexGrid>(w, grid);
    QVERIFY(g);
    QCOMPARE(g->TextMatrix(1, qtyCol).trimmed(), QString::fromLatin1(kQty));
    QCOMPARE(g->Row(), 1);
    for (int i = 0; i < 4 && g->Col() < amountCol; ++i)
        press(Qt::Key_Right);
    QCOMPARE(g->Col(), amountCol);
    prompts.clear();
    type(QString::fromLatin1(kTyped));
    enter();
    closePopup();
    QVERIFY2(!g->isEditing(), qPrintable(prompts.lastText()));
    QCOMPARE(prompts.count(), 0);
    settle();

    const QString note = QString::fromLatin1(kNote);
    QCOMPARE(ui::lastStatusNote(), note);
    auto* panel = frame.findChild<QLabel*>(QStringLiteral("StatusMessage"));
    QVERIFY(panel);
    QCOMPARE(panel->text(), note);
    QCOMPARE(panel->toolTip(), note);
    QString why;
    QVERIFY2(readsWhole(panel, note, &why), qPrintable(why));
    QVERIFY(inside(panel, &frame));
    for (int i = 1; i <= MDIPur::kPanels; ++i) {
        auto* p = frame.findChild<QLabel*>(QStringLiteral("Panel%1").arg(i));
        QVERIFY(p);
        QVERIFY2(readsWhole(p, p->text(), &why), qPrintable(why));
        QVERIFY(inside(p, &frame));
    }
}

void TestStatusNotes::noteJustPastTheEdgeReadsWhole_data() {
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("lines"); // the lines the note fills before its last word
    for (const int screen : {1024, 1366})
        for (const int lines : {1, 2})
            QTest::addRow("%d px, a word past line %d", screen, lines) << screen << lines;
}

// A note whose last word runs a few pixels past the panel's edge takes the
// line that word goes to: the panel reads it whole.
void TestStatusNotes::noteJustPastTheEdgeReadsWhole() {
    QFETCH(int, screenWidth);
    QFETCH(int, lines);
    MDIPur& frame = *m_frame;
    frame.resize(screenWidth, 768);
    QVERIFY(showActive(&frame));
    auto* panel = frame.findChild<QLabel*>(QStringLiteral("StatusMessage"));
    QVERIFY(panel);
    const int width = panel->contentsRect().width();
    const QString note = notePastTheEdge(panel->fontMetrics(), width, lines);
    QVERIFY2(!note.isEmpty(), qPrintable(QStringLiteral("no note runs just past %1 px").arg(width)));
    ui::statusNote(&frame, note);
    settle();
    QCOMPARE(panel->text(), note);
    QCOMPARE(panel->contentsRect().width(), width);
    QString why;
    QVERIFY2(readsWhole(panel, note, &why), qPrintable(why));
    QVERIFY2(noSpareLine(panel, note, &why), qPrintable(why));
    QVERIFY(inside(panel, &frame));
}

// The note wraps to the panel's width as the window is made narrower and
// wider, whole and with no line to spare, and the status bar takes back its
// one line when the note is gone.
void TestStatusNotes::panelFollowsTheWindowWidth() {
    MDIPur& frame = *m_frame;
    frame.resize(1366, 768);
    QVERIFY(showActive(&frame));
    auto* panel = frame.findChild<QLabel*>(QStringLiteral("StatusMessage"));
    QVERIFY(panel);
    const int oneLine = frame.statusBar()->height();
    const QString note = QString::fromLatin1(kNote);
    // The note comes while the window is narrow.
    frame.resize(800, 768);
    settle();
    ui::statusNote(&frame, note);
    QString why;
    for (const int width : {800, 1366, 1024, 1600, 1024, 800, 1366}) {
        frame.resize(width, 768);
        settle();
        const QString at = QString::number(width) + QLatin1Char(' ');
        QVERIFY2(readsWhole(panel, note, &why), qPrintable(at + why));
        QVERIFY2(noSpareLine(panel, note, &why), qPrintable(at + why));
        QVERIFY(inside(panel, &frame));
    }
    QVERIFY(frame.statusBar()->height() > oneLine);
    frame.statusBar()->clearMessage();
    settle();
    QCOMPARE(panel->text(), QString());
    QCOMPARE(frame.statusBar()->height(), oneLine);
}

QTEST_MAIN(TestStatusNotes)
#include "tst_statusnotes.moc"
