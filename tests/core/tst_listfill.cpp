// A list that a failed read left empty, read again when the clerk goes into
// it; once filled it is not read again, and what the clerk chose or typed in
// it stays when the box is left and entered again.

#include "Keys.h"

#include "core/ListFill.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QStringList kParties{QStringLiteral("ALPHA TRADERS"), QStringLiteral("BETA STEELS"),
                           QStringLiteral("GAMMA TOOLS")};

struct Form : QWidget {
    QLineEdit* before = new QLineEdit(this);
    QComboBox* list = new QComboBox(this);
    QLineEdit* after = new QLineEdit(this);
    int reads = 0;
    int said = 0;
    bool failing = true;

    Form() {
        auto* v = new QVBoxLayout(this);
        v->addWidget(before);
        list->setEditable(true);
        list->setObjectName(QStringLiteral("cboParty"));
        v->addWidget(list);
        v->addWidget(after);
    }
    void fill() {
        ListFill::fill(
            list,
            [this] {
                ++reads;
                if (failing) throw db::DbError(11, QStringLiteral("database disk image is malformed"));
                list->clear();
                list->addItems(kParties);
                list->setCurrentIndex(-1);
            },
            [this](const std::exception&) { ++said; });
    }
};

void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
}

// An editable box's line edit hands its focus to the box.
bool inList(const Form& f) {
    const QWidget* w = QApplication::focusWidget();
    return w && (w == f.list || w == f.list->lineEdit());
}

void typeText(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace

class TestListFill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAgainOnceAndKeepsTheClerksEntry_data() {
        QTest::addColumn<bool>("fromAfter"); // gone into with Shift+Tab from the box after it
        QTest::addColumn<QString>("typed");  // else an entry is chosen with Down
        QTest::addColumn<int>("whileEmpty"); // 1 typed, 2 pasted into the empty list before going into it
        QTest::newRow("Tab in, chosen") << false << QString() << 0;
        QTest::newRow("Shift+Tab in, chosen") << true << QString() << 0;
        QTest::newRow("Tab in, typed") << false << QStringLiteral("Zeta Forge") << 0;
        QTest::newRow("typed into the empty list") << false << QStringLiteral("Zeta Forge") << 1;
        QTest::newRow("pasted into the empty list, Tab in") << false << QStringLiteral("Zeta Forge") << 2;
        QTest::newRow("pasted into the empty list, Shift+Tab in")
            << true << QStringLiteral("Zeta Forge") << 2;
    }
    void readAgainOnceAndKeepsTheClerksEntry() {
        QFETCH(bool, fromAfter);
        QFETCH(QString, typed);
        QFETCH(int, whileEmpty);
        Form f;
        QVERIFY(testsupport::showActive(&f));
        f.fill();
        QCOMPARE(f.reads, 1);
        QCOMPARE(f.said, 1);
        QCOMPARE(f.list->count(), 0);
        f.failing = false;

        if (whileEmpty) {
            // The box gets the focus without the clerk going into it.
            f.list->setFocus(Qt::OtherFocusReason);
            testsupport::settle();
            QCOMPARE(f.reads, 1);
        }
        if (whileEmpty == 1) {
            typeText(typed); // the first key reads the list
        } else if (whileEmpty == 2) {
            // A paste reads nothing; going into the list does, and the text stays.
            QApplication::clipboard()->setText(typed);
            key(Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(f.list->currentText(), typed);
            QCOMPARE(f.reads, 1);
            key(fromAfter ? Qt::Key_Backtab : Qt::Key_Tab, fromAfter ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY(!inList(f));
            QCOMPARE(f.reads, 1);
            key(fromAfter ? Qt::Key_Tab : Qt::Key_Backtab, fromAfter ? Qt::NoModifier : Qt::ShiftModifier);
            QVERIFY(inList(f));
        } else {
            QWidget* from = fromAfter ? f.after : f.before;
            from->setFocus();
            testsupport::settle();
            key(fromAfter ? Qt::Key_Backtab : Qt::Key_Tab, fromAfter ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY(inList(f));
            if (typed.isEmpty()) {
                key(Qt::Key_Down);
                key(Qt::Key_Down);
            } else {
                typeText(typed);
            }
        }
        QCOMPARE(f.reads, 2);
        QCOMPARE(f.list->count(), kParties.size());
        const QString shown = f.list->currentText();
        const int chosen = f.list->currentIndex();
        if (typed.isEmpty()) {
            QVERIFY(chosen >= 0);
            QCOMPARE(shown, kParties.value(chosen));
        } else {
            QCOMPARE(shown, typed);
        }

        // Left and entered again, twice each way: nothing read, nothing lost.
        for (int visit = 0; visit < 2; ++visit) {
            key(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), f.after);
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(inList(f));
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), f.before);
            key(Qt::Key_Tab);
            QVERIFY(inList(f));
        }
        QCOMPARE(f.reads, 2);
        QCOMPARE(f.said, 1);
        QCOMPARE(f.list->count(), kParties.size());
        QCOMPARE(f.list->currentText(), shown);
        QCOMPARE(f.list->currentIndex(), chosen);
    }

    // A read that fails again when the clerk goes into the list says so again
    // and leaves the list empty; the next visit tries once more.
    void failingAgainTriesOnTheNextVisit() {
        Form f;
        QVERIFY(testsupport::showActive(&f));
        f.fill();
        f.before->setFocus();
        testsupport::settle();
        key(Qt::Key_Tab);
        QCOMPARE(f.reads, 2);
        QCOMPARE(f.said, 2);
        QCOMPARE(f.list->count(), 0);
        f.failing = false;
        key(Qt::Key_Tab);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.reads, 3);
        QCOMPARE(f.said, 2);
        QCOMPARE(f.list->count(), kParties.size());
    }
};

QTEST_MAIN(TestListFill)
#include "tst_listfill.moc"
