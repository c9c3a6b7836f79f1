// The company-information window of the current company, typed into box by
// box and saved: each box's text lands in its own column of NewMst.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "company/frmCompInfo.h"
#include "core/Globals.h"
#include "platform/db/Db.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// Every box of the window and the column it is stored in.
const std::pair<const char*, const char*> kBoxes[] = {
    {"txtname", "NewName"},      {"txtsname", "NewSName"},    {"txtaddr", "NewAdd1"},
    {"txtAddr2", "NewAdd2"},     {"txtcity", "NewCity"},      {"txtpin", "NewZip"},
    {"txtstate", "NewState"},    {"txtphone", "NewPhone"},    {"txtfax", "NewFax"},
    {"txtemail", "NewEmail"},    {"txturl", "NewURL"},        {"txtregadd", "NewROAdd1"},
    {"txtRegAdd2", "NewROAdd2"}, {"txtregcity", "NewROCity"}, {"txtregpin", "NewROZip"},
    {"txtcstno", "CSTNo"},       {"txtmstno", "SSTNo"},       {"txtexrgno", "ExRegNo"},
    {"txteccno", "EccNo"},       {"txtexrange", "ExRange"},   {"txtexdiv", "ExDiv"},
    {"txtexcomm", "ExComm"},
};

// What the test types into a box: its own, unlike any other box's.
QString typedInto(const char* box) {
    return QStringLiteral("T-") + QLatin1String(box);
}

} // namespace

class TestCompInfo : public QObject {
    Q_OBJECT

    std::unique_ptr<SampleSession> m_session;

private Q_SLOTS:
    void init() { m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6)); }
    void cleanup() { m_session.reset(); }

    void eachBoxIsStoredInItsColumn_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        for (const auto& [box, column] : kBoxes)
            QTest::newRow(box) << QString::fromLatin1(box) << QString::fromLatin1(column);
    }
    void eachBoxIsStoredInItsColumn() {
        QFETCH(QString, box);
        QFETCH(QString, column);
        frmCompInfo w;
        QVERIFY(showActive(&w));
        for (const auto& [name, col] : kBoxes) {
            QWidget* b = w.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(b && (qobject_cast<QLineEdit*>(b) || qobject_cast<QPlainTextEdit*>(b)), name);
            b->setFocus(Qt::TabFocusReason);
            settle();
            press(Qt::Key_A, Qt::ControlModifier);
            press(Qt::Key_Delete);
            type(typedInto(name));
            QCOMPARE(w.boxText(QString::fromLatin1(name)), typedInto(name));
        }
        {
            Prompts p;
            p.expect(QStringLiteral("Record Saved"));
            press(Qt::Key_S, Qt::AltModifier);
            QVERIFY(waitForAnimatedClicks());
            settle();
        }
        db::Connection sys;
        sys.open(Globals::cnSysDb2.path(), Globals::dbKey());
        QCOMPARE(
            sys.scalar(QStringLiteral("SELECT %1 FROM NewMst WHERE NewId = ?").arg(column), {1}).toString(),
            typedInto(box.toLatin1().constData()));
        // Shown again, the box reads what it was given.
        frmCompInfo again;
        QCOMPARE(again.boxText(box), typedInto(box.toLatin1().constData()));
    }
};

QTEST_MAIN(TestCompInfo)
#include "tst_compinfo.moc"
