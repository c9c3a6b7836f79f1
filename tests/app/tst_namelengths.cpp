// A name typed into its window as long as its box allows is saved whole,
// and a key more is not taken: the box keeps the first characters, and the
// row read back from the file holds exactly those.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"
#include "WindowSteps.h"

#include "company/frmChangePwd.h"
#include "company/frmUserMaster.h"
#include "core/Globals.h"
#include "docservices/frmActMst.h"
#include "platform/db/Db.h"
#include "platform/ui/FocusBehaviour.h"
#include "utilities/frmPrnFrmt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// A name of `length` characters that ends in a letter, so that nothing on the
// way may take its last character for padding.
QString nameOf(int length) {
    const QString words = QStringLiteral("SHREE GANESH STEEL TRADERS NASHIK ROAD ");
    QString s;
    while (s.size() < length)
        s += words;
    s.truncate(length);
    if (s.endsWith(QLatin1Char(' '))) s[length - 1] = QLatin1Char('K');
    return s;
}

// Focus on the box as Tab puts it there, its text replaced by `text` typed key by key.
void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus(Qt::TabFocusReason);
    settle();
    box->selectAll();
    type(text);
}

void saveByKey() {
    press(Qt::Key_S, Qt::AltModifier);
    waitForAnimatedClicks();
    settle();
}

// The first value of `sql` read through a connection of its own to `path`.
QVariant stored(const QString& path, const QString& sql, const QVariant& key) {
    db::Connection cn;
    cn.open(path, Globals::dbKey());
    return cn.scalar(sql, {key});
}

} // namespace

class TestNameLengths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6)); }
    void cleanup() { m_session.reset(); }
    void nameAsLongAsItsBoxIsSavedWhole_data();
    void nameAsLongAsItsBoxIsSavedWhole();
    void userNameShownWholeForPasswordChange();

private:
    // Each types `typed` into the box named by the row among what else its
    // save asks for, checks the box kept `kept`, saves by its access key and
    // returns the key of the row written (null when it could not).
    QVariant saveAccount(const QString& box, const QString& typed, const QString& kept);
    QVariant saveUser(const QString& box, const QString& typed, const QString& kept);
    QVariant saveMarginFormat(const QString& typed, const QString& kept);

    std::unique_ptr<SampleSession> m_session;
};

void TestNameLengths::nameAsLongAsItsBoxIsSavedWhole_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("length"); // what the box allows
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("read"); // the stored name, by the key of the row saved

    const QString account = QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?");
    QTest::newRow("account name") << "frmActMst"
                                  << "txtActName" << 50 << "master" << account;
    QTest::newRow("account's city") << "frmActMst"
                                    << "TxtCity" << 30 << "master"
                                    << "SELECT MCity FROM ActDet WHERE ActId = ?";
    QTest::newRow("account's state") << "frmActMst"
                                     << "TXtState" << 50 << "master"
                                     << "SELECT MState FROM ActDet WHERE ActId = ?";
    QTest::newRow("user name") << "frmUserEntry"
                               << "txtName" << 50 << "security"
                               << "SELECT UserName FROM UserMst WHERE UserId = ?";
    QTest::newRow("user short name") << "frmUserEntry"
                                     << "txtSName" << 50 << "security"
                                     << "SELECT UserSName FROM UserMst WHERE UserId = ?";
    QTest::newRow("margin format name") << "frmPrnFrmt"
                                        << "txtFrmtName" << 10 << "format"
                                        << "SELECT FrmtName FROM Frmt1 WHERE DocId = ?";
}

void TestNameLengths::nameAsLongAsItsBoxIsSavedWhole() {
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(int, length);
    QFETCH(QString, file);
    QFETCH(QString, read);
    const QString name = nameOf(length);
    // One key more than the box takes.
    const QString typed = name + QLatin1Char('Q');

    QVariant key;
    if (window == QLatin1String("frmActMst"))
        key = saveAccount(box, typed, name);
    else if (window == QLatin1String("frmUserEntry"))
        key = saveUser(box, typed, name);
    else
        key = saveMarginFormat(typed, name);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(!key.isNull(), "nothing saved");

    const QString path = file == QLatin1String("master")     ? Globals::strMasterDbPath
                         : file == QLatin1String("security") ? Globals::strSecDbPath
                                                             : Globals::strFmtDbPath;
    QCOMPARE(stored(path, read, key).toString(), name);
}

// The password window's name box takes fewer characters than the user box:
// the logged-in user's name is still shown whole.
void TestNameLengths::userNameShownWholeForPasswordChange() {
    const QString name = nameOf(50);
    Globals::cnSecurity.execute(QStringLiteral("UPDATE UserMst SET UserName = ? WHERE UserId = ?"),
                                {name, Globals::intUserId});
    std::unique_ptr<frmChangePwd> w(frmChangePwd::create());
    QVERIFY(w);
    auto* box = childOf<QLineEdit>(w.get(), QStringLiteral("txtUsrName"));
    QCOMPARE(box->text(), name);
    QVERIFY(box->isReadOnly());
}

QVariant TestNameLengths::saveAccount(const QString& box, const QString& typed, const QString& kept) {
    Prompts prompts;
    auto w = std::make_unique<frmActMst>();
    if (!showActive(w.get())) return {};
    press(Qt::Key_N, Qt::AltModifier);
    waitForAnimatedClicks();
    settle();
    const QVariant id = w->lblId()->text().toInt();
    auto* name = childOf<QLineEdit>(w.get(), QStringLiteral("txtActName"));
    typeInto(name, box == name->objectName() ? typed : QStringLiteral("LONG DETAILS PARTY"));
    w->selectGroupByName(QStringLiteral("CURRENT ASSETS")); // a group with details
    auto* e = childOf<QLineEdit>(w.get(), box);
    if (e != name) typeInto(e, typed);
    if (e->text() != kept) {
        QTest::qFail(qPrintable(QStringLiteral("the box kept \"%1\"").arg(e->text())), __FILE__, __LINE__);
        return {};
    }
    saveByKey();
    if (!prompts.shown().isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("save said \"%1\"").arg(prompts.lastText())), __FILE__,
                     __LINE__);
        return {};
    }
    return id;
}

QVariant TestNameLengths::saveUser(const QString& box, const QString& typed, const QString& kept) {
    Prompts prompts;
    frmUserEntry dlg(Globals::cnSecurity, 0);
    if (!showActive(&dlg)) return {};
    typeInto(childOf<QLineEdit>(&dlg, QStringLiteral("txtCode")), QStringLiteral("LN1"));
    for (const char* other : {"txtName", "txtSName"})
        typeInto(childOf<QLineEdit>(&dlg, QString::fromLatin1(other)),
                 box == QLatin1String(other) ? typed : QStringLiteral("long ") + QLatin1String(other));
    typeInto(childOf<QLineEdit>(&dlg, QStringLiteral("txtPass")), QStringLiteral("pw"));
    typeInto(childOf<QLineEdit>(&dlg, QStringLiteral("txtConfirmPass")), QStringLiteral("pw"));
    auto* e = childOf<QLineEdit>(&dlg, box);
    if (e->text() != kept) {
        QTest::qFail(qPrintable(QStringLiteral("the box kept \"%1\"").arg(e->text())), __FILE__, __LINE__);
        return {};
    }
    prompts.expect(QStringLiteral("User Entry Saved."));
    saveByKey();
    if (!prompts.allConsumed()) return {};
    return childOf<QLabel>(&dlg, QStringLiteral("lblTerm1Id"))->text().toInt();
}

QVariant TestNameLengths::saveMarginFormat(const QString& typed, const QString& kept) {
    Prompts prompts;
    auto w = std::make_unique<frmPrnFrmt>();
    if (!showActive(w.get())) return {};
    auto* cmb = childOf<QComboBox>(w.get(), QStringLiteral("cmbDocName"));
    {
        ui::DropSuspender quiet(cmb);
        cmb->setFocus();
        cmb->setCurrentIndex(cmb->findText(QStringLiteral("Sales Invoice (Appliances)")));
        settle();
    }
    const QVariant docId = cmb->currentData();
    press(Qt::Key_Return);
    if (focusName() != QLatin1String("txtFrmtName")) return {};
    type(typed);
    auto* e = childOf<QLineEdit>(w.get(), QStringLiteral("txtFrmtName"));
    if (e->text() != kept) {
        QTest::qFail(qPrintable(QStringLiteral("the box kept \"%1\"").arg(e->text())), __FILE__, __LINE__);
        return {};
    }
    press(Qt::Key_Return);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    type(QStringLiteral("2"));
    prompts.expect(QStringLiteral("Print Format Setting for selected doument saved."));
    saveByKey();
    if (!prompts.allConsumed()) return {};
    return docId;
}

QTEST_MAIN(TestNameLengths)
#include "tst_namelengths.moc"
