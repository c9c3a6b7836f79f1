// The commit of a line grid's cell shared by the quotation and challan grids,
// on a grid that records what it is asked and answers as told.

#include "orders/OrderEntry.h"

#include <QTest>

using namespace orders;

namespace {

// Checks how CommitLineCell turns one cell entry into a call on the grid and a decision on what
// happens to the cell next. Each data row gives a column, a text, whether Enter was pressed and
// the grid's canned answer; the test function feeds them to a fresh RecordingGrid, then compares
// the logged call with the returned step and flags. Routing goes by column number: 1 and 5 reach
// commitText, 2 reaches commitProductName and 4 reaches commitUnit.
const LineColumns kCols{.code = 1, .name = 2, .unit = 4};
// Matches none of the columns in kCols, so it stands for a plain figure; among the columns tried
// here, only this one sets takeShown when accepted.
constexpr int kNumber = 5;

enum class Answer { Accept, RefuseSaying, RefuseSilently };

// Has no base class: CommitLineCell finds the three commit routines by name and arguments, so
// their signatures here must keep fitting its calls.
struct RecordingGrid {
    Answer answer = Answer::Accept;
    QStringList calls; // "routine(row,col):text"

    CellResult answered() const {
        switch (answer) {
        case Answer::Accept:
            return CellResult::accept();
        case Answer::RefuseSaying:
            return CellResult::refuse(QStringLiteral("No such entry."), QStringLiteral("Check"));
        case Answer::RefuseSilently:
            return CellResult::refuse();
        }
        return CellResult::accept();
    }
    CellResult commitText(int row, int col, const QString& text) {
        calls << QStringLiteral("text(%1,%2):%3").arg(row).arg(col).arg(text);
        return answered();
    }
    CellResult commitProductName(int row, const QString& name) {
        calls << QStringLiteral("name(%1):%2").arg(row).arg(name);
        return answered();
    }
    CellResult commitUnit(int row, const QString& name) {
        calls << QStringLiteral("unit(%1):%2").arg(row).arg(name);
        return answered();
    }
};

} // namespace

class TestLineCommit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsByColumnTextAndAnswer_data();
    void stepsByColumnTextAndAnswer();
};

void TestLineCommit::stepsByColumnTextAndAnswer_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("call");
    QTest::addColumn<CellStep>("step");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("takeShown");
    QTest::addColumn<bool>("says"); // the verdict carries a message to show

    using S = CellStep;
    using A = Answer;
    // Values must be streamed in the order of the addColumn calls; two swapped bools would still
    // have matching types and go unnoticed.
    const auto row = [](const char* tag, int col, const char* text, bool byEnter, Answer answer,
                        const char* call, CellStep step, bool changed, bool takeShown, bool says) {
        QTest::newRow(tag) << col << QString::fromLatin1(text) << byEnter << answer
                           << QString::fromLatin1(call) << step << changed << takeShown << says;
    };
    // clang-format off
    row("code by Enter", 1, "A1", true, A::Accept, "text(2,1):A1", S::Accept, true, false, false);
    row("code left", 1, "A1", false, A::Accept, "text(2,1):A1", S::AcceptStay, true, false, false);
    // The grid still gets the blanks untrimmed, but its acceptance ends in Close where a filled
    // code gives Accept.
    row("code emptied", 1, "  ", true, A::Accept, "text(2,1):  ", S::Close, true, false, false);
    row("code unknown", 1, "ZZ", true, A::RefuseSaying, "text(2,1):ZZ", S::Refuse, false, false, true);
    row("code unknown, left", 1, "ZZ", false, A::RefuseSaying, "text(2,1):ZZ", S::Refuse, false, false, true);
    row("name by Enter", 2, "Alpha", true, A::Accept, "name(2):Alpha", S::Accept, true, false, false);
    row("name left", 2, "Alpha", false, A::Accept, "name(2):Alpha", S::AcceptStay, true, false, false);
    // An emptied name clears the product whatever the grid answers.
    row("name emptied", 2, " ", true, A::RefuseSaying, "name(2):", S::Close, true, false, false);
    row("name unknown", 2, "Zeta", true, A::RefuseSaying, "name(2):Zeta", S::Refuse, false, false, true);
    // Leaving an unknown name closes the cell with the message still shown, whereas an unknown
    // code stays at Refuse either way.
    row("name unknown, left", 2, "Zeta", false, A::RefuseSaying, "name(2):Zeta", S::Close, false, false, true);
    row("unit by Enter", 4, "KG", true, A::Accept, "unit(2):KG", S::Accept, true, false, false);
    row("unit left", 4, "KG", false, A::Accept, "unit(2):KG", S::AcceptStay, true, false, false);
    // Even with Enter, an emptied unit gives AcceptStay, not Accept.
    row("unit emptied", 4, " ", true, A::Accept, "unit(2): ", S::AcceptStay, true, false, false);
    row("unit unknown", 4, "BAG", true, A::RefuseSaying, "unit(2):BAG", S::Refuse, false, false, true);
    row("number", kNumber, "12", true, A::Accept, "text(2,5):12", S::Accept, true, true, false);
    row("number refused", kNumber, "-1", true, A::RefuseSaying, "text(2,5):-1", S::Refuse, false, false, true);
    row("number refused silently", kNumber, "x", true, A::RefuseSilently, "text(2,5):x", S::Refuse, false, false, false);
    // After a silent refusal a blank number closes while "x" is held; a refusal with a message
    // holds even empty text, as the next row shows.
    row("empty number refused silently", kNumber, " ", true, A::RefuseSilently, "text(2,5): ", S::Close, false, false, false);
    row("empty number refused", kNumber, "", true, A::RefuseSaying, "text(2,5):", S::Refuse, false, false, true);
    // clang-format on
}

void TestLineCommit::stepsByColumnTextAndAnswer() {
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, byEnter);
    QFETCH(Answer, answer);
    QFETCH(QString, call);
    QFETCH(CellStep, step);
    QFETCH(bool, changed);
    QFETCH(bool, takeShown);
    QFETCH(bool, says);

    RecordingGrid grid;
    grid.answer = answer;
    const LineCellCommit r = CommitLineCell(grid, kCols, 2, col, text, byEnter);
    // Comparing the whole list also proves that exactly one routine was called, once.
    QCOMPARE(grid.calls, QStringList{call});
    QCOMPARE(r.step, step);
    QCOMPARE(r.changed, changed);
    QCOMPARE(r.takeShown, takeShown);
    QCOMPARE(!r.verdict.accepted && !r.verdict.message.isEmpty(), says);
    // Needs no column of its own: the verdict is accepted exactly when the line changed, even for
    // the emptied name, where the grid itself refused.
    QCOMPARE(r.verdict.accepted, changed);
}

QTEST_GUILESS_MAIN(TestLineCommit)
#include "tst_linecommit.moc"
