// How the pass mark is read from and written into the bill's terms text.

#include "invoices/BillPass.h"

#include <QTest>

using namespace invoices::billpass;

class TestBillPassRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reading_data();
    void reading();
    void marking_data();
    void marking();
    void wholeCharacters_data();
    void wholeCharacters();
    void remarkEditorFit_data();
    void remarkEditorFit();
};

void TestBillPassRules::reading_data() {
    QTest::addColumn<QString>("terms");
    QTest::addColumn<QString>("passText");
    QTest::addColumn<QString>("remark");
    QTest::newRow("passed") << "1xchecked"
                            << "PASSED"
                            << "checked";
    QTest::newRow("not passed") << "2 held"
                                << "NO"
                                << "held";
    QTest::newRow("chapter head") << "Chapter 84"
                                  << "NO"
                                  << "apter 84";
    QTest::newRow("chapter head starting 1") << "10"
                                             << "PASSED"
                                             << "";
    QTest::newRow("empty") << ""
                           << "NO"
                           << "";
    QTest::newRow("one character") << "1"
                                   << "PASSED"
                                   << "";
}

void TestBillPassRules::reading() {
    QFETCH(QString, terms);
    QFETCH(QString, passText);
    QFETCH(QString, remark);
    QCOMPARE(PassTextOf(terms), passText);
    QCOMPARE(RemarkOf(terms), remark);
}

void TestBillPassRules::marking_data() {
    QTest::addColumn<QString>("oldTerms");
    QTest::addColumn<QString>("passText");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("stored");
    QTest::newRow("chapter head saved unchanged") << "Chapter 84"
                                                  << "NO"
                                                  << "apter 84"
                                                  << "2hapter 84";
    QTest::newRow("Y keeps character 2") << "2xold"
                                         << "PASSED"
                                         << "new"
                                         << "1xnew";
    QTest::newRow("unpass") << "1xok"
                            << "NO"
                            << "ok"
                            << "2xok";
    QTest::newRow("trimmed, any case") << "Zq"
                                       << " passed "
                                       << "r"
                                       << "1qr";
    QTest::newRow("neither word keeps the flag") << "Zq"
                                                 << "maybe"
                                                 << "r"
                                                 << "Zqr";
    QTest::newRow("remark of 60 cut to 47")
        << "1a"
        << "PASSED" << QString(60, QLatin1Char('m')) << QStringLiteral("1a") + QString(47, QLatin1Char('m'));
    QTest::newRow("empty terms: blank at 2") << ""
                                             << "PASSED"
                                             << "ok"
                                             << "1 ok";
    QTest::newRow("one character: blank at 2") << "7"
                                               << "NO"
                                               << ""
                                               << "2 ";
    QTest::newRow("empty terms, no flag") << ""
                                          << ""
                                          << "r"
                                          << "  r";
    QTest::newRow("remark emptied") << "1xlong remark"
                                    << "PASSED"
                                    << ""
                                    << "1x";
}

void TestBillPassRules::marking() {
    QFETCH(QString, oldTerms);
    QFETCH(QString, passText);
    QFETCH(QString, remark);
    QFETCH(QString, stored);
    const QString got = MarkedTerms(oldTerms, passText, remark);
    QCOMPARE(got, stored);
    // What is stored reads back as the remark written (position 3 onward).
    QCOMPARE(RemarkOf(got), remark.left(kRemarkLength));
}

namespace {

const QString kA46 = QString(46, QLatin1Char('a'));
const QString kEmoji = QStringLiteral("\U0001F600");                                  // two UTF-16 units
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character
const QString kEAcute = QStringLiteral("e\u0301"); // e and a combining acute

bool hasStrayHalf(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

} // namespace

// The 47-character cut and the two leading characters never split a character.
void TestBillPassRules::wholeCharacters_data() {
    QTest::addColumn<QString>("oldTerms");
    QTest::addColumn<QString>("passText");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("stored");
    QTest::newRow("emoji as character 47 kept")
        << "1x"
        << "PASSED" << kA46 + kEmoji + QStringLiteral("b") << QStringLiteral("1x") + kA46 + kEmoji;
    QTest::newRow("emoji as character 48 dropped whole") << "1x"
                                                         << "PASSED" << kA46 + QStringLiteral("b") + kEmoji
                                                         << QStringLiteral("1x") + kA46 + QStringLiteral("b");
    QTest::newRow("combining mark at the cut stays with its letter")
        << "1x"
        << "PASSED" << kA46 + kEAcute + QStringLiteral("b") << QStringLiteral("1x") + kA46 + kEAcute;
    QTest::newRow("joined emoji at the cut")
        << "2x"
        << "NO" << kA46 + kFamily + kFamily << QStringLiteral("2x") + kA46 + kFamily;
    QTest::newRow("stray half in the remark dropped")
        << "1x"
        << "PASSED" << QStringLiteral("ok") + kEmoji.left(1) << QStringLiteral("1xok");
    QTest::newRow("emoji as character 1 replaced whole") << kEmoji + QStringLiteral("x head") << "NO"
                                                         << " head" << QStringLiteral("2x head");
    QTest::newRow("accented character 2 kept whole")
        << QStringLiteral("1") + kEAcute + QStringLiteral("r") << "NO"
        << "new" << QStringLiteral("2") + kEAcute + QStringLiteral("new");
}

void TestBillPassRules::wholeCharacters() {
    QFETCH(QString, oldTerms);
    QFETCH(QString, passText);
    QFETCH(QString, remark);
    QFETCH(QString, stored);
    const QString got = MarkedTerms(oldTerms, passText, remark);
    QCOMPARE(got, stored);
    QVERIFY(!hasStrayHalf(got));
    // Stored as UTF-8 and read back, nothing turns into a replacement mark.
    QCOMPARE(QString::fromUtf8(got.toUtf8()), got);
    QVERIFY(CharCount(RemarkOf(got)) <= kRemarkLength);
}

// The remark editor never holds more than 47 characters: typing or pasting
// beyond them is cut at the cursor, at a whole character.
void TestBillPassRules::remarkEditorFit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<int>("fittedPos");
    QTest::newRow("within the limit") << "abc" << 2 << "abc" << 2;
    QTest::newRow("emoji typed as character 47") << kA46 + kEmoji << 48 << kA46 + kEmoji << 48;
    QTest::newRow("emoji typed as character 48")
        << kA46 + QStringLiteral("b") + kEmoji << 49 << kA46 + QStringLiteral("b") << 47;
    QTest::newRow("combining mark on character 47 is no new character")
        << kA46 + kEAcute << 48 << kA46 + kEAcute << 48;
    QTest::newRow("paste in the middle cut before the cursor")
        << QStringLiteral("aa") + kEmoji + kEmoji + QString(44, QLatin1Char('z')) << 6
        << QStringLiteral("aa") + kEmoji + QString(44, QLatin1Char('z')) << 4;
    QTest::newRow("stray half left by Backspace dropped")
        << QStringLiteral("ok") + kEmoji.left(1) << 3 << "ok" << 2;
}

void TestBillPassRules::remarkEditorFit() {
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QString, fitted);
    QFETCH(int, fittedPos);
    QCOMPARE(FitRemark(text, pos), fitted);
    QCOMPARE(pos, fittedPos);
    QVERIFY(CharCount(fitted) <= kRemarkLength);
}

QTEST_APPLESS_MAIN(TestBillPassRules)
#include "tst_billpassrules.moc"
