// How the pass mark is read from and written into the bill's terms text.

#include "invoices/BillPass.h"

#include <QTest>

using namespace invoices::billpass;

// Qt Test calls each _data slot before the slot it is named for, then runs that slot once per row.
// Reading goes from stored terms to pass word and remark. Marking goes the other way and reads its
// result back.
class TestBillPassRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reading_data();
    void reading();
    void marking_data();
    void marking();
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
    // Terms that were not written as a mark are read by the same positions: C is not 1, so the
    // word is NO, and the remark starts at the third character, which drops "Ch".
    QTest::newRow("chapter head") << "Chapter 84"
                                  << "NO"
                                  << "apter 84";
    // The first character alone decides, so the ordinary text "10" reads as passed. The 0 sits in
    // position 2 and belongs to neither result.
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
    // Writing back what was read still alters the text: the 2 for NO replaces the C, the h in
    // position 2 stays, and the remark follows.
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
    // With an unknown word the old first character Z stays, while the remark is still replaced.
    QTest::newRow("neither word keeps the flag") << "Zq"
                                                 << "maybe"
                                                 << "r"
                                                 << "Zqr";
    // The stored text is 2 + 47 = 49 characters at most, however long the remark is.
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
    // With no old text and no pass word, positions 1 and 2 are both filled with blanks, so the
    // remark still starts at position 3.
    QTest::newRow("empty terms, no flag") << ""
                                          << ""
                                          << "r"
                                          << "  r";
    QTest::newRow("remark emptied") << "1xlong remark"
                                    << "PASSED"
                                    << ""
                                    << "1x";
}

// Cutting the expected remark to kRemarkLength lets the 60-character row go through the same
// read-back as the short ones.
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

// The rules work on strings alone, so no application object is made. The .moc include below is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestBillPassRules)
#include "tst_billpassrules.moc"
