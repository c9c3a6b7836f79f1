// Test functions that misuse the prompt queue on purpose; tst_support runs
// them one at a time and reads how each ends.
#include "Prompts.h"

#include <QTest>

using testsupport::Prompts;
namespace mb = ui::mb;

// Most slots are meant to fail; only nestedQueues should pass.
class PromptProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With no Prompts alive, the failing handler answers a Yes/No box with No, and the test
    // function goes on to print it.
    void noAnswerQueued() {
        const int answer =
            ui::MsgBox(QStringLiteral("Delete this order?"), mb::YesNo, QStringLiteral("Delete"));
        qInfo("answered %d", answer);
    }
    void answerLeftOver() {
        Prompts p;
        // The failure comes from the destructor of `p`, which still holds this entry.
        p.expect(QStringLiteral("Record Saved"));
    }
    void wrongBox() {
        Prompts p;
        p.expect(QStringLiteral("Record Saved"));
        ui::MsgBox(QStringLiteral("Enter a vendor"), mb::OKCancel);
        // Empties the queue so that the destructor adds no second failure to the one for the wrong
        // box.
        p.clear();
    }
    // The inner block ends the queue, so the second box meets the failing handler again.
    void boxAfterTheQueueEnded() {
        {
            Prompts p;
            p.expect(QStringLiteral("first"));
            ui::MsgBox(QStringLiteral("first"));
        }
        ui::MsgBox(QStringLiteral("second"));
    }
    void nestedQueues() {
        Prompts outer;
        outer.expect(QStringLiteral("outer one")).expect(QStringLiteral("outer two"), mb::No);
        QCOMPARE(ui::MsgBox(QStringLiteral("outer one")), mb::OK);
        {
            // Takes over while "outer two" is still queued; that entry must survive until the
            // inner object ends.
            Prompts inner;
            inner.expect(QStringLiteral("inner"), mb::Yes);
            QCOMPARE(ui::MsgBox(QStringLiteral("inner"), mb::YesNo), mb::Yes);
        }
        QCOMPARE(ui::MsgBox(QStringLiteral("outer two"), mb::YesNo), mb::No);
    }
};

QTEST_MAIN(PromptProbe)
#include "prompt_probe.moc"
