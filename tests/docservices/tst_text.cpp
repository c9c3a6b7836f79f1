// Amount in words, fixed-width alignment and document-kind codes.

#include "Prompts.h"
#include "TestMain.h"
#include "docservices/FurModTemp.h"
#include "docservices/mdlTextPrint.h"

#include <QTest>

using namespace mdlTextPrint;

namespace {
// The parsed amount is dereferenced without a check, so a case must hold a text that Currency can
// read.
Currency money(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}
// Blanks written as '_' so that a case reads blank for blank.
QString blanks(const char* text) {
    // Because of this an expected text cannot contain a real underscore.
    return QString::fromLatin1(text).replace(QLatin1Char('_'), QLatin1Char(' '));
}
} // namespace

// The table-driven tests come in pairs: the slot ending in _data fills columns, and the slot of
// the same name runs once for each row. A QFETCH variable must have the name and type its column
// was added with.
class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Mode 0 groups by thousand, lakh, crore, arab and kharab and names rupees and paise. Mode 1
    // groups by thousand and million and names neither. Any other mode gives a fixed error text.
    void amountInWords_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("words");
        auto row = [](const char* name, const char* amount, int mode, const char* words) {
            QTest::newRow(name) << QString::fromLatin1(amount) << mode << blanks(words);
        };
        // Zero has no number word, so just the unit is left. An amount below one rupee drops the
        // word Rupees and the joining "and" as well.
        row("zero", "0", 0, "Rupees");
        row("five paise", "0.05", 0, "five_Paise");
        row("ten paise", "0.10", 0, "ten_Paise");
        row("fifty paise without a hyphen", "0.50", 0, "fifty_Paise");
        row("forty", "40", 0, "forty_Rupees");
        row("fifty-five joined", "55", 0, "fifty-five_Rupees");
        row("forty thousand five", "40005", 0, "forty_thousand_five_Rupees");
        row("one rupee", "1", 0, "one_Rupees");
        row("twenty-one", "21", 0, "twenty-one_Rupees");
        row("teens after hundred", "115", 0, "one_hundred_fifteen_Rupees");
        // A group that ends in zero must still be followed by its name, hence the cases with 20 in
        // the thousand, lakh, crore and arab places.
        row("twenty thousand keeps thousand", "20000", 0, "twenty_thousand_Rupees");
        row("fifteen thousand", "15000", 0, "fifteen_thousand_Rupees");
        row("one lakh", "100000", 0, "one_lakh_Rupees");
        row("lakh and thousand with paise", "105000.50", 0, "one_lakh_five_thousand_Rupees_and_fifty_Paise");
        row("every group", "1234567.89", 0,
            "twelve_lakh_thirty-four_thousand_five_hundred_sixty-seven_Rupees_and_eighty-nine_Paise");
        row("twenty lakh keeps lakh", "2000000", 0, "twenty_lakh_Rupees");
        row("twenty lakh and five", "2000005", 0, "twenty_lakh_five_Rupees");
        row("one crore", "10000000", 0, "one_crore_Rupees");
        row("twenty crore keeps crore", "200000000", 0, "twenty_crore_Rupees");
        row("forty crore fifty lakh", "405000000", 0, "forty_crore_fifty_lakh_Rupees");
        row("largest crore amount", "999999999.99", 0,
            "ninety-nine_crore_ninety-nine_lakh_ninety-nine_thousand_nine_hundred_ninety-nine_Rupees_and_"
            "ninety-nine_Paise");
        row("one arab", "1000000000", 0, "one_arab_Rupees");
        row("twenty arab", "20000000000", 0, "twenty_arab_Rupees");
        row("kharab", "305000000000", 0, "three_kharab_five_arab_Rupees");
        row("arab with every group and paise", "16013877198.75", 0,
            "sixteen_arab_one_crore_thirty-eight_lakh_seventy-seven_thousand_one_hundred_ninety-eight_Rupees_"
            "and_seventy-five_Paise");
        // Thirteen digits fill each group once: two each for kharab, arab, crore, lakh and
        // thousand, and three for the rest.
        row("thirteen digits", "9999999999999", 0,
            "ninety-nine_kharab_ninety-nine_arab_ninety-nine_crore_ninety-nine_lakh_ninety-nine_thousand_"
            "nine_hundred_ninety-nine_Rupees");
        // Above that the kharab count is itself put into words: 123400000000000 divided by
        // 100000000000 is 1234.
        row("beyond kharab counts kharabs", "123400000000000", 0,
            "one_thousand_two_hundred_thirty-four_kharab_Rupees");
        row("negative", "-250.75", 0, "Negative_two_hundred_fifty_Rupees_and_seventy-five_Paise");
        row("fraction rounding to a rupee is dropped", "99.996", 0, "ninety-nine_Rupees");
        // Half a paisa goes to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
        row("half to even down", "0.125", 0, "twelve_Paise");
        row("half to even up", "0.135", 0, "fourteen_Paise");
        row("international with paise", "105000.50", 1, "one_hundred_five_Thousand_and_fifty");
        row("international millions", "1234567", 1,
            "one_Million_two_hundred_thirty-four_Thousand_five_hundred_sixty-seven");
        // The thousands of 5000007 are zero, so the word Thousand must not appear between the
        // million and the seven.
        row("international zero group skipped", "5000007", 1, "five_Million_seven");
        row("international paise only", "0.07", 1, "seven");
        row("wrong mode", "12", 2, "Conversion Value is incorrect");
        row("wrong mode ignores the sign", "-12", 2, "Conversion Value is incorrect");
    }
    void amountInWords() {
        QFETCH(QString, amount);
        QFETCH(int, mode);
        QFETCH(QString, words);
        // The amount goes through money() as text, so no double can disturb cases such as 0.125.
        QCOMPARE(GetAmtInWords(money(amount.toLatin1().constData()), mode), words);
    }

    // The second argument is the digit's place counted from the right, so 2, 5 and 13 are tens
    // places and 1 is the units. At a tens place the word keeps its hyphen, ready for the unit
    // that follows.
    void tensWords() {
        QCOMPARE(GetTensWords(4, 2), QStringLiteral("forty-"));
        QCOMPARE(GetTensWords(4, 1), QStringLiteral("four"));
        QCOMPARE(GetTensWords(13, 5), QStringLiteral("thirteen"));
        QCOMPARE(GetTensWords(13, 1), QString()); // a teen only at a tens place
        QCOMPARE(GetTensWords(0, 1), QString());
        QCOMPARE(GetTensWords(1, 13), QString()); // a lone 1 at a tens place has no word
    }

    // Text that is longer than the width comes back uncut, whatever the alignment.
    void padText_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("result");
        QTest::newRow("left") << 6 << "abc" << 0 << blanks("abc___");
        QTest::newRow("right") << 6 << "abc" << 1 << blanks("___abc");
        // The gap is 10 - 3 = 7 and each side gets 7 / 2 = 3, so the result has 9 characters and
        // not 10.
        QTest::newRow("centre odd gap is one short") << 10 << "abc" << 2 << blanks("___abc___");
        QTest::newRow("centre even gap") << 7 << "abc" << 2 << blanks("__abc__");
        QTest::newRow("exact width") << 3 << "abc" << 2 << "abc";
        QTest::newRow("longer text left") << 2 << "abcd" << 0 << "abcd";
        QTest::newRow("longer text right") << 2 << "abcd" << 1 << "abcd";
        QTest::newRow("longer text centre") << 2 << "abcd" << 2 << "abcd";
    }
    void padText() {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(QString, result);
        QCOMPARE(PadText(width, text, alignment), result);
    }

    void padTextWrongAlignment() {
        // Must exist before the call, as the message is shown while PadText runs; the result is
        // then an empty string.
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Alignment value is wrong 0=Left , 1=Right , 2=Center"));
        QCOMPARE(PadText(10, QStringLiteral("abc"), 3), QString());
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Error"));
        // Masked so that other bits of the flags, such as the choice of buttons, do not affect the
        // comparison.
        QCOMPARE(prompts.shown().first().flags & 0x70, ui::mb::Critical);
    }

    // The names tell where the text goes: PadLeftFill keeps it on the left and fills after it,
    // PadRightFill fills before it. Unlike PadText, both cut longer text to the width, and both
    // keep its beginning.
    void fills() {
        QCOMPARE(PadLeftFill(6, QStringLiteral("ab"), QStringLiteral("*")), QStringLiteral("ab****"));
        QCOMPARE(PadRightFill(6, QStringLiteral("ab"), QStringLiteral("*")), QStringLiteral("****ab"));
        QCOMPARE(PadLeftFill(2, QStringLiteral("abcd"), QStringLiteral("*")), QStringLiteral("ab"));
        QCOMPARE(PadRightFill(2, QStringLiteral("abcd"), QStringLiteral("*")), QStringLiteral("ab"));
        // a fill of several characters is repeated whole, once per missing column
        QCOMPARE(PadLeftFill(4, QStringLiteral("ab"), QStringLiteral("-=")), QStringLiteral("ab-=-="));
    }

    // The width counts double-width characters, so 4 stands for 8 ordinary columns. The text "abc"
    // gets 8 - 3 = 5 blanks, and "ab" in the centre gets 3 on each side.
    void doubleWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("result");
        QTest::newRow("odd left") << 4 << "abc" << 0 << blanks("abc_____");
        QTest::newRow("odd right") << 4 << "abc" << 1 << blanks("_____abc");
        QTest::newRow("even centre") << 4 << "ab" << 2 << blanks("___ab___");
        QTest::newRow("too long") << 1 << "abcd" << 0 << "abcd";
    }
    void doubleWidth() {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(QString, result);
        QCOMPARE(PadTextDbl(width, text, alignment), result);
    }

    // A carriage return and the one character after it become a single blank, whatever that
    // character is, which is why the X disappears. A return at the very end still leaves its
    // blank.
    void stripCrLf() {
        QCOMPARE(StripCrLf(QStringLiteral("a\r\nb\r\nc")), QStringLiteral("a b c"));
        QCOMPARE(StripCrLf(QStringLiteral("a\rXb")), QStringLiteral("a b"));
        QCOMPARE(StripCrLf(QStringLiteral("end\r")), QStringLiteral("end "));
    }

    // Several numberings lead to the same code, as 165 and 2 both give SALE. A number without a
    // code gives an empty string and not an error.
    void erpDocType_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("code");
        QTest::newRow("purchase invoice") << 170 << "PURC";
        QTest::newRow("sales bill") << 165 << "SALE";
        QTest::newRow("delivery challan") << 164 << "GDN";
        QTest::newRow("journal") << 69 << "JV";
        QTest::newRow("own numbering: 2 is a sale") << 2 << "SALE";
        QTest::newRow("own numbering: 1 is a purchase") << 1 << "PURC";
        QTest::newRow("issue") << 209 << "ISSUE";
        QTest::newRow("production receipt") << 182 << "RPRD";
        QTest::newRow("quotation received has none") << 198 << "";
        QTest::newRow("zero") << 0 << "";
        QTest::newRow("gap in the table") << 74 << "";
    }
    void erpDocType() {
        QFETCH(int, docId);
        QFETCH(QString, code);
        QCOMPARE(FurModTemp::GetERPDocType(docId), code);
    }

    // The names run from 1 to 14; the numbers just outside, 0 and 15, give "Not".
    void metalNames() {
        QCOMPARE(FurModTemp::GetMetalName(1), QStringLiteral("Pure Gold"));
        QCOMPARE(FurModTemp::GetMetalName(12), QStringLiteral("Sil Kolahpuri"));
        QCOMPARE(FurModTemp::GetMetalName(14), QStringLiteral("Fancy Payal"));
        QCOMPARE(FurModTemp::GetMetalName(15), QStringLiteral("Not"));
        QCOMPARE(FurModTemp::GetMetalName(0), QStringLiteral("Not"));
    }
};

DOCSERVICES_TEST(TestText)
#include "tst_text.moc"
