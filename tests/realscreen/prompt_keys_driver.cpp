// One entry window of the sample company in a main window, on whatever
// screen DISPLAY names, for tst_realscreen: a stored document is shown and
// "ready <try>" printed; the keys then come from outside (Edit's access key,
// the edit/delete password, Enter), and one line says what came of them:
//   edit                      the password was taken, the document is in Edit
//   refused: ...              a box was shown (what the prompt took is said)
//   stuck: ...                the prompt was still up after a while (closed then)
// with ", prompt shown N times" when it was not shown exactly once.
//   prompt_keys_driver <window> <document kind> <tries>

#include "Session.h"

#include "App.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "platform/db/Db.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Counts the prompt's shows and notes what it held when it was hidden.
class PromptWatch : public QObject {
public:
    int shows = 0;
    QString taken;
    bool hidden = false;

    void reset() {
        shows = 0;
        taken.clear();
        hidden = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w->objectName() != QLatin1String("frmEdtDelPass")) return false;
        if (event->type() == QEvent::Show) ++shows;
        if (event->type() == QEvent::Hide) {
            hidden = true;
            if (auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"))) taken = box->text();
        }
        return false;
    }
};

bool waitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    if (argc != 4) {
        say(QStringLiteral("usage: prompt_keys_driver <window> <document kind> <tries>"));
        return 2;
    }
    const QString windowName = QString::fromLocal8Bit(argv[1]);
    const int docId = QByteArray(argv[2]).toInt();
    const int tries = QByteArray(argv[3]).toInt();

    const testsupport::SampleSession session(QDate(2026, 5, 4));
    app::prepare();
    QList<ui::Prompt> boxes;
    ui::setPromptHandler([&boxes](const ui::Prompt& p) {
        boxes << p;
        return ui::mb::OK;
    });
    PromptWatch watch;
    qapp.installEventFilter(&watch);

    // The link steps let a document that later ones took from be edited.
    Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0' WHERE DocId1 = ?"), {docId});
    db::Recordset rs = Globals::cnYear.query(
        QStringLiteral("SELECT DocPref, DocNo FROM SPOrd WHERE DocId = ? AND NewId = ? AND OldId = ? "
                       "AND trim(SttsId) = '1' ORDER BY SPOrdId LIMIT 1"),
        {docId, Globals::intNewId, Globals::intOldId});
    if (rs.eof()) {
        say(QStringLiteral("no stored document of kind %1").arg(docId));
        return 1;
    }
    const QPair<QString, QString> shown{rs.value(0).toString(), rs.value(1).toString()};

    int result = 0;
    {
        MDIPur frame;
        frame.resize(1280, 900);
        frame.show();
        QPointer<docservices::DocWindow> w =
            qobject_cast<docservices::DocWindow*>(frame.openWindow(windowName));
        if (!w) {
            say(QStringLiteral("no window %1").arg(windowName));
            return 1;
        }
        auto* prefix = w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"));
        auto* number = w->findChild<QLineEdit*>(QStringLiteral("TxtDocNo"));
        auto* edit = w->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
        if (!prefix || !number || !edit) {
            say(QStringLiteral("%1 has no number box or no Edit").arg(windowName));
            return 1;
        }
        for (int t = 1; t <= tries && result == 0; ++t) {
            if (w->mode() != docservices::DocMode::Idle) w->cmdCancel_Click();
            // The document shown by its number, as a clerk finds it.
            frame.activateWindow();
            if (!waitFor([&] { return QApplication::activeWindow() == &frame; }, 10000)) {
                say(QStringLiteral("the main window never got the keys"));
                result = 1;
                break;
            }
            number->setFocus();
            prefix->setText(shown.first);
            number->setText(shown.second);
            QTest::keyClick(number, Qt::Key_Tab);
            if (!edit->isEnabled()) {
                say(QStringLiteral("the stored document %1/%2 does not show").arg(shown.first, shown.second));
                result = 1;
                break;
            }
            boxes.clear();
            watch.reset();
            say(QStringLiteral("ready %1").arg(t));

            // Keys lost leave the prompt waiting for more (or never bring it):
            // it is ended from a timer, which runs inside its own event loop too.
            QString stuck;
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, &giveUp, [&stuck] {
                stuck = QStringLiteral("no prompt");
                QWidget* m = QApplication::activeModalWidget();
                if (!m) return;
                if (auto* box = m->findChild<QLineEdit*>(QStringLiteral("txtPassword")))
                    stuck = QStringLiteral("the prompt holds \"%1\"").arg(box->text());
                if (auto* cancel = m->findChild<QPushButton*>(QStringLiteral("cmdCancel"))) cancel->click();
            });
            giveUp.start(4000);
            const bool ended = waitFor(
                [&] {
                    if (QApplication::activeModalWidget()) return false;
                    return !stuck.isEmpty() || w->mode() == docservices::DocMode::Edit || !boxes.isEmpty();
                },
                15000);
            giveUp.stop();
            QString line;
            if (!ended) {
                line = QStringLiteral("stuck: a window stays modal");
            } else if (!stuck.isEmpty()) {
                line = QStringLiteral("stuck: %1").arg(stuck);
            } else if (!boxes.isEmpty()) {
                line = QStringLiteral("refused: the prompt took \"%1\"; %2")
                           .arg(watch.taken, boxes.first().text);
            } else {
                line = QStringLiteral("edit");
            }
            // Typed ahead in full, the password may be taken before the prompt shows.
            if (watch.shows > 1) line += QStringLiteral(", prompt shown %1 times").arg(watch.shows);
            say(line);
        }
        if (w && w->mode() != docservices::DocMode::Idle) w->cmdCancel_Click();
    }
    WindowRegistry::clear();
    ui::clearPromptHandler();
    say(QStringLiteral("done"));
    return result;
}
