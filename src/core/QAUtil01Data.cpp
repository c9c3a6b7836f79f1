// Utility routines without widgets: texts, master lookups and writers, and
// the default settings of a company.

#include "core/QAUtil01.h"

#include "core/Currency.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/Paths.h"
#include "core/mdlDate.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

#include <stdexcept>

namespace QAUtil01 {

namespace {

void infoBox(const QString& tag, const std::exception& e) {
    LibFun01::ShowTaggedError(tag, e, QStringLiteral("Informative message"), ui::mb::Information);
}

// Finds the earlier year by its last day: for a year starting 1 April 2024 it looks for the row of
// that company whose OldToDt is 31 March 2024. When several rows match, the lowest OldId wins. No
// row gives nullopt, which both callers below treat as "no such year" and not as an error.
std::optional<QString> lastYearFile(const QDate& yearFirstDay, int newId, db::Connection& cnSys) {
    db::Recordset rs = cnSys.query(
        QStringLiteral(
            "SELECT DbName FROM OldMst WHERE NewId = ? AND substr(OldToDt, 1, 10) = ? ORDER BY OldId"),
        {newId, yearFirstDay.addDays(-1)});
    if (rs.eof()) return std::nullopt;
    return rs.value(0).toString().trimmed();
}

} // namespace

// The names are compared as they stand, so "january" or " May" falls through to 0. The year
// matters for February only: 2024 gives 29 and 2023 gives 28.
qint16 MonthNameDays(const QString& monthName, int year) {
    static const QStringList long31 = {QStringLiteral("January"), QStringLiteral("March"),
                                       QStringLiteral("May"),     QStringLiteral("July"),
                                       QStringLiteral("August"),  QStringLiteral("October"),
                                       QStringLiteral("December")};
    static const QStringList long30 = {QStringLiteral("April"), QStringLiteral("June"),
                                       QStringLiteral("September"), QStringLiteral("November")};
    if (long31.contains(monthName)) return 31;
    if (long30.contains(monthName)) return 30;
    if (monthName == QLatin1String("February")) return QDate::isLeapYear(year) ? 29 : 28;
    return 0;
}

QDate DateFromText(const QString& text) {
    // Empty text is an allowed "no date" and returns without a box, unlike text that fails to
    // parse.
    if (text.isEmpty()) return {};
    try {
        static const QStringList formats = {QStringLiteral("d/M/yyyy"),    QStringLiteral("d-M-yyyy"),
                                            QStringLiteral("d.M.yyyy"),    QStringLiteral("d-MMM-yyyy"),
                                            QStringLiteral("d/MMM/yyyy"),  QStringLiteral("d MMM yyyy"),
                                            QStringLiteral("d MMMM yyyy"), QStringLiteral("d-MMMM-yyyy")};
        const QString t = text.trimmed();
        QDate read;
        // The formats are tried in turn and the first that gives a valid date ends the search.
        // This pass settles the month and the year; the day is read again below from the text
        // itself.
        for (const QString& f : formats) {
            read = QDate::fromString(t, f);
            if (read.isValid()) break;
        }
        if (!read.isValid()) throw std::invalid_argument("Type mismatch");
        // The day is what the first two characters say.
        const QDate day(read.year(), read.month(), int(LibFun01::Val(text.left(2))));
        // The date was put together anew with a separately read day, so it has to be checked
        // again. Both failures throw the same error, so the user sees one kind of box for either.
        if (!day.isValid()) throw std::invalid_argument("Type mismatch");
        return day;
    } catch (const std::exception& e) {
        infoBox(QStringLiteral("(Util-01/02) "), e);
        return {};
    }
}

QString StripQuotes(const QString& text) {
    QString s = text.trimmed();
    s.remove(QLatin1Char('\''));
    // The second trim is needed because removing an apostrophe can expose a space: "' Bolt'"
    // becomes " Bolt" and only then "Bolt".
    return s.trimmed();
}

QString ReplaceChar(const QString& text, const QString& search, const QString& replacement) {
    // An empty search text would be found at position 0 and the first character would be lost, so
    // the text is returned unchanged.
    if (search.isEmpty()) return text;
    const qsizetype at = text.indexOf(search);
    if (at < 0) return text;
    // Exactly one character is skipped at the place found, and later occurrences stay: "a-b-c"
    // with "-" and "/" gives "a/b-c".
    return text.left(at) + replacement + text.mid(at + 1);
}

// Builds the code in three steps: initials, padding, coded digits. For "Ram Lal", 125, width 4 and
// the code word "ABCDEFGHIJ", the initials "RL" are padded to "RL00", then 1, 2 and 5 pick B, C
// and F, giving "RL00BCF".
QString GetPurCode(const QString& name, double amount, int width, const QString& codeWord) {
    try {
        // Rounding happens in Currency, where a tie goes to the even neighbour: 12.5 gives 12 and
        // 13.5 gives 14. Dividing the raw value by the scale then leaves the plain whole number.
        const qint64 rounded = Currency::fromDouble(amount).roundHalfEven(0).raw() / Currency::Scale;
        QString code;
        for (const QString& piece : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            code += piece.at(0);
        // The width is a minimum for the initials and not a limit on the whole code. A name with
        // more initials than the width keeps them all, and the coded digits always come on top.
        if (code.size() < width) code += QString(width - code.size(), QLatin1Char('0'));
        for (QChar c : QString::number(rounded)) {
            const int digit = (c >= u'0' && c <= u'9') ? c.unicode() - '0' : 0;
            // The digit is a zero-based position in the code word, so 0 picks its first character.
            // A code word too short for a digit adds nothing for it, because mid returns an empty
            // string past the end.
            code += codeWord.mid(digit, 1);
        }
        return code;
    } catch (const std::exception& e) {
        if (dynamic_cast<const db::DbError*>(&e)) {
            ui::MsgBox(db::ClerkText(e), ui::mb::Information, QStringLiteral("Information Message"));
            return {};
        }
        const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
        ui::MsgBox(QStringLiteral("(GetPurCode) ") + QString::number(i.number) + QLatin1Char(' ') +
                       i.description,
                   ui::mb::Information, QStringLiteral("Information Message"));
        return {};
    }
}

qint16 GetPrdExtFlag(qint32 prdId, db::Connection& cn) {
    try {
        const QString ext =
            cn.scalar(QStringLiteral("SELECT PrdExt1 FROM PrdMst WHERE PrdId = ?"), {prdId}).toString();
        // A text shorter than three characters gives an empty piece here, and so the flag 0; "AB3"
        // gives 3.
        const QString third = ext.mid(2, 1);
        return third.size() == 1 && third[0] >= u'0' && third[0] <= u'9' ? qint16(third[0].unicode() - '0')
                                                                         : 0;
    } catch (const std::exception&) {
        // Errors are swallowed without a box, so a caller cannot tell a failed lookup from a
        // product whose flag is 0.
        return 0;
    }
}

QVariant GetBomQty(db::Connection& cn, qint32 billId, qint32 inputPrdId, int kind, int newId) {
    db::Recordset rs;
    if (kind == 1) {
        // For this kind the bill id alone picks the row; inputPrdId and newId play no part in the
        // query.
        rs = cn.query(QStringLiteral("SELECT OpQty FROM BOM1 WHERE BOM1.BOM1Id = ?"), {billId});
    } else if (kind == 2) {
        rs = cn.query(QStringLiteral("SELECT BOM2.IPQty FROM BOM1, BOM2 WHERE BOM1.BOM1Id = BOM2.BOM1Id "
                                     "AND BOM1.BOM1Id = ? AND BOM2.IPPrdId = ? AND BOM2.NewId = ?"),
                      {billId, inputPrdId, newId});
    } else {
        // The invalid value keeps an unknown kind apart from a missing row, which gives the number
        // 0 below.
        return {};
    }
    return rs.eof() ? 0.0 : LibFun01::Val(rs.value(0));
}

double GetSalesValue(qint32 partyId, const QDate& from, const QDate& to, db::Connection& cn, int newId,
                     int oldId) {
    QString sql = QStringLiteral("SELECT SPDet.Qty, SPDet.Rate FROM SP, SPDet WHERE SP.SPId = SPDet.SPId");
    QVariantList params;
    if (partyId > 0) {
        sql += QStringLiteral(" AND SP.Act1Id = ?");
        params << partyId;
    }
    // Cutting DocDate to its first ten characters drops a time of day, so a bill entered during
    // the last day of the range still counts.
    sql += QStringLiteral(" AND SP.NewId = ? AND SP.OldId = ? AND SP.DocId = ? "
                          "AND substr(SP.DocDate, 1, 10) >= ? AND substr(SP.DocDate, 1, 10) <= ?");
    // The values must follow the order of the question marks. The party id, when there is one, was
    // added first because its condition comes first in the text.
    params << newId << oldId << 165 << from << to;
    Currency total;
    // Each line is multiplied and added as Currency, and only the finished total becomes a double,
    // so binary rounding does not build up over many bills. Lines of 3 at 10.25 and 2 at 5 give
    // 40.75.
    for (db::Recordset rs = cn.query(sql, params); !rs.eof(); rs.next())
        total += db::readMoney(rs, 0) * db::readMoney(rs, 1);
    return total.toDouble();
}

// Rows with a tax rate of 0 are left out of the search, so an older row that has a rate is found
// behind a newer one without. Among rows of the same RateDate the highest PrtyWRateId wins.
std::optional<TaxSetting> TaxFromRate(db::Connection& cn, int newId, qint32 prdId, const QDate& date) {
    db::Recordset rs =
        cn.query(QStringLiteral("SELECT TaxType, TaxRate FROM PrtyWRate WHERE NewId = ? AND PrdId = ? "
                                "AND RateType = ? AND substr(RateDate, 1, 10) <= ? AND TaxRate > 0 "
                                "ORDER BY RateDate DESC, PrtyWRateId DESC"),
                 {newId, prdId, 1, date});
    if (rs.eof()) return std::nullopt;
    return TaxSetting{LibFun01::Val(rs.value(0)), LibFun01::Val(rs.value(1))};
}

// Searches from the narrowest level to the widest and stops at the first level that has a row. The
// three searches share one query and differ in the id and in DefType: "1" with the product id, "2"
// with its group, "3" with the main group.
double GetTaxByLevel(qint32 prdId, const QDate& date, int newId, db::Connection& cn, int what) {
    try {
        const auto level = [&](const QVariant& id, const QString& defType) -> std::optional<double> {
            db::Recordset rs = cn.query(
                QStringLiteral("SELECT TaxType, TaxRate FROM PrtyWRate WHERE NewId = ? AND PrdId = ? "
                               "AND trim(DefType) = ? AND substr(RateDate, 1, 10) <= ? AND TaxType > 0 "
                               "ORDER BY RateDate DESC, PrtyWRateId DESC"),
                {newId, id, defType, date});
            if (rs.eof()) return std::nullopt;
            // The row was chosen by TaxType > 0, not by the value asked for. A product row with
            // type 2 and rate 0 therefore answers a request for the rate with 0, and the group is
            // not consulted.
            return LibFun01::Val(rs.value(what == 1 ? 0 : 1));
        };
        // Any other selector ends here, before a query is run.
        if (what != 1 && what != 2) return 0;
        if (auto v = level(prdId, QStringLiteral("1"))) return *v;
        const QVariant group =
            cn.scalar(QStringLiteral("SELECT PrdGrpId FROM PrdMst WHERE PrdId = ?"), {prdId});
        // Without a group id the wider levels cannot be reached, so the search ends with 0. The
        // same happens when the product itself is not found.
        if (group.isNull()) return 0;
        if (auto v = level(group, QStringLiteral("2"))) return *v;
        const QVariant main =
            cn.scalar(QStringLiteral("SELECT PrdGrpMnId FROM PrdGrpMst WHERE PrdGrpId = ?"), {group});
        if (main.isNull()) return 0;
        if (auto v = level(main, QStringLiteral("3"))) return *v;
        return 0;
    } catch (const std::exception& e) {
        infoBox(QStringLiteral("(Util-01/10) "), e);
        return 0;
    }
}

// Looks only at the year list and does not open the file, so true does not promise that
// OpenLastYear will succeed. The unnamed parameter, oldId in the header, has no effect on the
// result.
bool ChkLastYear(const QDate& yearFirstDay, int newId, int, db::Connection& cnSys) {
    return lastYearFile(yearFirstDay, newId, cnSys).has_value();
}

// There are two different outcomes to handle: nullopt when no earlier year is listed, and an
// exception when the year is listed but its file cannot be used.
std::optional<db::Connection> OpenLastYear(const QDate& yearFirstDay, int newId, int, db::Connection& cnSys) {
    const auto name = lastYearFile(yearFirstDay, newId, cnSys);
    if (!name) return std::nullopt;
    const QString path = Paths::programFile(*name);
    // The name comes from a table, and programFile returns an empty path when it is not a bare
    // file name. Stopping here gives the caller the offending name instead of an attempt to open
    // an empty path.
    if (path.isEmpty())
        throw db::DbError(-1,
                          QStringLiteral("The year file name \"%1\" is not a plain file name.").arg(*name),
                          QStringLiteral("QAUtil01.OpenLastYear"));
    db::Connection cn;
    cn.open(path, Globals::dbKey());
    return cn;
}

void RenumAgDoc(db::Connection& cn, const QString& oldPref, qint32 oldNo, const QString& newPref,
                qint32 newNo, int docId, int newId, int oldId) {
    // The table name is put into the text because SQL cannot bind identifiers; it comes from this
    // fixed pair, while all values are bound. The two updates open no transaction here, so a
    // caller that needs both or neither must hold one around the call.
    for (const QString& table : {QStringLiteral("AgA1"), QStringLiteral("AgA2")})
        cn.execute(
            QStringLiteral("UPDATE %1 SET DocPref = ?, DocNo = ? WHERE NewId = ? AND OldId = ? AND DocId = ? "
                           "AND DocPref = ? AND DocNo = ?")
                .arg(table),
            {newPref, newNo, newId, oldId, docId, oldPref, oldNo});
}

qint16 AddUnit(db::Connection& cn, const QString& unitName) {
    try {
        // The next key is read and used inside one transaction, so the number and the row that
        // takes it belong to the same unit of work.
        db::Transaction t(cn);
        const qint64 id = db::nextKey(cn, QStringLiteral("UnitMst"), QStringLiteral("UnitId"));
        const QDate today = mdlDate::today();
        cn.execute(
            QStringLiteral(
                "INSERT INTO UnitMst (UnitId, UnitName, UnitSName, Unit2Id, UnitConv, MOut, WID, EDT, "
                "MDT, LocIdD, LocIdS, LocId, UnitIdOL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, unitName, QString(), 0, 0, QStringLiteral("0"), 0, today, today, 0, 0, 0, 0});
        t.commit();
        // The key is narrowed to qint16, so unit ids have to stay within 32767 for the returned id
        // to match the stored one.
        return qint16(id);
    } catch (const std::exception& e) {
        LibFun01::ShowTaggedError(QStringLiteral("(Adding unit in master) "), e,
                                  QStringLiteral("Informaiton message"), ui::mb::Information);
        return 0;
    }
}

namespace {

// A PrdMst row with the values both product writers give.
void insertProduct(db::Connection& cn, qint64 prdId, int newId, const QString& name, const QVariant& groupId,
                   const QString& noCtrl, const QList<qint64>& partIds, const QVariant& userId) {
    // The 23 values are matched to the columns by position, so a column added to the list needs
    // its mark and its value at the same place. A part list shorter than five is filled with 0 by
    // value(). No transaction is opened here; both callers hold one.
    cn.execute(QStringLiteral(
                   "INSERT INTO PrdMst (PrdId, NewID, PrdName, PrdSpec, PrdCode, Prdtype, PrdGrpId, "
                   "PrdUnit1Id, PrdMinLevel, PrdMaxLevel, PrdReOrd, PrdTerifCls, PrdIdMark, PrdChaptHead, "
                   "PrdNoCtrl, PrdExt1, PrdExt2, PrdId1, PrdId2, PrdId3, PrdId4, PrdId5, UserId) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {prdId,
                newId,
                name,
                QString(),
                QString(),
                QStringLiteral("3"),
                groupId,
                1,
                0,
                0,
                0,
                QString(),
                QString(),
                QString(),
                noCtrl,
                QString(),
                QString(),
                partIds.value(0),
                partIds.value(1),
                partIds.value(2),
                partIds.value(3),
                partIds.value(4),
                userId});
}

// The id of a name part in PrdMst<k>, added when no part of that name exists.
qint64 namePart(db::Connection& cn, int k, int newId, const QString& part) {
    // The names follow from k: for k = 2 they are PrdMst2, PrdId2 and PrdName2. Both callers pass
    // only 1 to 5, so no outside text reaches the statement.
    const QString table = QStringLiteral("PrdMst%1").arg(k);
    const QString idCol = QStringLiteral("PrdId%1").arg(k);
    const QString nameCol = QStringLiteral("PrdName%1").arg(k);
    // Both sides are trimmed and folded, so " bolt" finds "Bolt". The company is not part of the
    // condition: a part first stored under one company is reused by the others, and newId matters
    // only when a part is added. Of several matches the lowest id is taken.
    const QVariant found = cn.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE fold(trim(%3)) = ? ORDER BY %1").arg(idCol, table, nameCol),
        {db::fold(part.trimmed())});
    if (!found.isNull()) return db::readId(found, table + QLatin1Char('.') + idCol);
    const qint64 id = db::nextKey(cn, table, idCol);
    // The part is stored as given, untrimmed, so a space at the cut between two parts is not lost.
    cn.execute(QStringLiteral("INSERT INTO %1 (%2, NewID, %3) VALUES (?, ?, ?)").arg(table, idCol, nameCol),
               {id, newId, part});
    return id;
}

} // namespace

qint32 AddProduct(const QString& name, int newId, const QVariant&, db::Connection& cn) {
    try {
        db::Transaction t(cn);
        // The whole name goes into PrdMst1 as a single part, without being cut, and the other four
        // part ids are 0. The part and the product share the transaction, so a failure on the
        // product does not leave a new part behind.
        const qint64 part = namePart(cn, 1, newId, name);
        const qint64 prdId = db::nextKey(cn, QStringLiteral("PrdMst"), QStringLiteral("PrdId"));
        // The product joins the company's group with the lowest id, or group 0 when the company
        // has none yet.
        const QVariant group = cn.scalar(
            QStringLiteral("SELECT PrdGrpId FROM PrdGrpMst WHERE NewId = ? ORDER BY PrdGrpId"), {newId});
        insertProduct(cn, prdId, newId, name, group.isNull() ? QVariant(0) : group, QStringLiteral("0"),
                      {part, 0, 0, 0, 0}, 0);
        t.commit();
        return qint32(prdId);
    } catch (const std::exception& e) {
        infoBox(QStringLiteral("(Util-01/05) "), e);
        return 0;
    }
}

qint32 AddProductParts(const QString& name, int newId, const QVariant&, db::Connection& cn,
                       const GroupChooser& chooseGroup) {
    try {
        const QString base = name.trimmed();
        // The second character of NewRes1 becomes the product's PrdNoCtrl: a text starting "012"
        // gives "1". A missing row or a text of one character gives an empty string, which turns
        // into "0" below.
        QString noCtrl = LibFun01::GetFieldVal(Globals::cnSysDb2,
                                               QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = ?"),
                                               {Globals::intNewId})
                             .toString()
                             .mid(1, 1);
        if (noCtrl.isEmpty()) noCtrl = QStringLiteral("0");
        // Asked before anything is written, so no transaction waits on a dialog.
        const qint32 group = chooseGroup ? chooseGroup(cn, newId) : 0;

        db::Transaction t(cn);
        QList<qint64> parts;
        for (int k = 1; k <= 5; ++k) {
            const int start = 40 * (k - 1);
            // A part is stored when the name has at least one character at its start. A name of 95
            // characters fills parts from 0, 40 and 80, the last with 15 characters, and leaves
            // the last two ids 0; one of exactly 40 fills only the first. Part 1 is looked up even
            // for an empty name, so its id is always set.
            if (k > 1 && base.size() < start + 1) {
                parts << 0;
                continue;
            }
            parts << namePart(cn, k, newId, base.mid(start, 40));
        }
        const qint64 prdId = db::nextKey(cn, QStringLiteral("PrdMst"), QStringLiteral("PrdId"));
        // The limit of 200 equals five parts of 40, so PrdName and the parts hold the same
        // characters. UserId is left null here, whereas AddProduct writes 0.
        insertProduct(cn, prdId, newId, base.left(200), group, noCtrl, parts, QVariant());
        t.commit();
        return qint32(prdId);
    } catch (const std::exception& e) {
        if (dynamic_cast<const db::DbError*>(&e)) {
            ui::MsgBox(db::ClerkText(e, db::Undone::Save), ui::mb::Exclamation,
                       QStringLiteral("Informtive message"));
            return 0;
        }
        const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
        ui::MsgBox(QStringLiteral("Adding product in master: ") + i.description + QLatin1Char(' ') +
                       QString::number(i.number) + QLatin1Char(' ') + i.source,
                   ui::mb::Exclamation, QStringLiteral("Informtive message"));
        return 0;
    }
}

namespace {

// Finds the row by its key condition or adds it with the next key, then
// writes the values into it.
void upsertRow(db::Connection& cn, const QString& table, const QString& keyColumn,
               const QList<QPair<QString, QVariant>>& keys, const QList<QPair<QString, QVariant>>& newRowOnly,
               const QList<QPair<QString, QVariant>>& values) {
    QStringList where;
    QVariantList params;
    for (const auto& [col, v] : keys) {
        where << col + QStringLiteral(" = ?");
        params << v;
    }
    // Several rows may match the keys; only the one with the lowest id is rewritten and the others
    // stay as they are.
    QVariant id = cn.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1")
                                .arg(keyColumn, table, where.join(QStringLiteral(" AND "))),
                            params);
    // A new row starts with just its key and the newRowOnly columns; the update below fills in the
    // rest for new and found rows alike. Every column in keys must therefore also be in newRowOnly
    // or values, or the next run would not find the row and would add another.
    if (id.isNull()) {
        id = db::nextKey(cn, table, keyColumn);
        QStringList cols{keyColumn}, marks{QStringLiteral("?")};
        QVariantList p{id};
        for (const auto& [col, v] : newRowOnly) {
            cols << col;
            marks << QStringLiteral("?");
            p << v;
        }
        cn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   p);
    }
    QStringList sets;
    QVariantList p;
    for (const auto& [col, v] : values) {
        sets << col + QStringLiteral(" = ?");
        p << v;
    }
    // The id goes last because the WHERE mark follows all the SET marks. The values list must not
    // be empty, or the SET clause would have no column.
    p << id;
    cn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                   .arg(table, sets.join(QStringLiteral(", ")), keyColumn),
               p);
}

} // namespace

void WriteDefSettings(int newId, int oldId, db::Connection& cnSys, db::Connection& cnFormDef) {
    using Values = QList<QPair<QString, QVariant>>;
    try {
        {
            // This transaction is on the system connection and is committed before the form rows
            // are begun. An error further down undoes the form rows but leaves NewRes1 already
            // rewritten.
            db::Transaction t(cnSys);
            cnSys.execute(QStringLiteral("UPDATE NewMst SET NewRes1 = ? WHERE NewId = ?"),
                          {QStringLiteral("001626122111012105101201111112200020000000010101"), newId});
            t.commit();
        }

        db::Transaction t(cnFormDef);
        struct Form {
            int menuListId;
            const char* menu;
            int formListId;
            const char* form;
        };
        static const Form forms[] = {{2, "mnuSales1", 22, "frmSalBilNew"},
                                     {6, "mnuDC1", 1, "frmDC"},
                                     {8, "mnuPurch1", 24, "FrmPurNew"}};
        // These captions are written as empty text to found rows too, so running the routine again
        // clears captions that were changed since.
        static const char* const emptyCaptions[] = {
            "CapQty1",   "CapQty2",  "CapQty3",      "CapQty4",     "CapQty5",      "CapUnit",
            "CapRate",   "CapAmt",   "CapDisc1Rate", "CapDisc1Val", "CapDisc2Rate", "CapDisc2Val",
            "CapEXRate", "CapEXVal", "CapECRate",    "CapECVal",    "CapTaxType",   "CapTaxRate",
            "CapTaxVal", "CapCol1",  "CapCol2",      "CapCol3"};
        for (const Form& f : forms) {
            const QString menu = QString::fromLatin1(f.menu), form = QString::fromLatin1(f.form);
            Values values{{QStringLiteral("MenuListId"), f.menuListId},
                          {QStringLiteral("MenuName"), menu},
                          {QStringLiteral("FormListId"), f.formListId},
                          {QStringLiteral("FormName"), form},
                          {QStringLiteral("Ext1"), QStringLiteral("112221222221000020020")},
                          {QStringLiteral("Ext2"), 0}};
            for (const char* c : emptyCaptions)
                values.append({QString::fromLatin1(c), QString()});
            values.append({QStringLiteral("CapRmk1"), QStringLiteral(" ")});
            values.append({QStringLiteral("CapRmk2"), QStringLiteral(" ")});
            // All six columns must match for a row to count as found; the same menu tied to
            // another form gets a row of its own. NewID and OldId are passed as newRowOnly because
            // the values above do not hold them, and without them a new row would belong to no
            // company.
            upsertRow(cnFormDef, QStringLiteral("FormDef"), QStringLiteral("FormDefId"),
                      {{QStringLiteral("NewId"), newId},
                       {QStringLiteral("OldId"), oldId},
                       {QStringLiteral("MenuListId"), f.menuListId},
                       {QStringLiteral("MenuName"), menu},
                       {QStringLiteral("FormListId"), f.formListId},
                       {QStringLiteral("FormName"), form}},
                      {{QStringLiteral("NewID"), newId}, {QStringLiteral("OldId"), oldId}}, values);
        }

        // One 0/1 flag per header field, for the kinds 10, 7 and 8.
        struct Flag {
            const char* column;
            int k10, k7, k8;
        };
        // Each line gives one column and its flag for the kinds 10, 7 and 8, in that order. DCNo
        // with 0, 1, 0 is thus set for kind 7 alone, and TermsDelevary with 1, 0, 1 for 10 and 8.
        static const Flag flags[] = {
            {"DueDate", 1, 1, 1},       {"DocAct", 0, 0, 0},      {"DCNo", 0, 1, 0},
            {"GRNNo", 0, 0, 1},         {"PONo", 0, 0, 0},        {"BillNo", 0, 0, 1},
            {"DispDocNo", 1, 1, 1},     {"DispThrough", 1, 1, 1}, {"Destination", 1, 1, 1},
            {"TermsDelevary", 1, 0, 1}, {"DiscVal", 1, 1, 1},     {"STaxVal", 1, 1, 1},
            {"SurVal", 0, 0, 0},        {"TOTVal", 0, 0, 0},      {"AddOthVal", 1, 1, 1},
            {"LessOthVal", 1, 1, 1},    {"IssDate", 0, 0, 0},     {"RemvDate", 0, 0, 0},
            {"DocRmk", 1, 1, 1},        {"VehNo", 1, 0, 0},       {"LRNo", 1, 0, 0},
            {"FreightVal", 1, 1, 1},    {"TPTName", 1, 0, 0},     {"SMan", 0, 0, 0}};
        for (int docId : {10, 7, 8}) {
            Values values{{QStringLiteral("NewID"), newId}, {QStringLiteral("DocId"), docId}};
            for (const Flag& fl : flags)
                values.append({QString::fromLatin1(fl.column), docId == 10  ? fl.k10
                                                               : docId == 7 ? fl.k7
                                                                            : fl.k8});
            // The values already hold both key columns, so a new row needs nothing extra at
            // insertion.
            upsertRow(cnFormDef, QStringLiteral("EntFrmDef"), QStringLiteral("EntFrmDefId"),
                      {{QStringLiteral("NewId"), newId}, {QStringLiteral("DocId"), docId}}, {}, values);
        }

        struct Format {
            int docId;
            const char* name;
            int frmtListId;
            int formListId;
        };
        // Each docId stands here once, and it has to stay so: a second line with the same docId
        // would overwrite the first. A report name may repeat, as RptQuatationSR.rpt does for 77
        // and 8.
        static const Format formats[] = {
            {7, "RptSALStdVatPrd.rpt", 95, 2},  {10, "RptDCBill.rpt", 1, 1},
            {11, "RptSlsRetBill.rpt", 3, 3},    {77, "RptQuatationSR.rpt", 4, 4},
            {8, "RptQuatationSR.rpt", 136, 24}, {12, "RptPurBill.rpt", 37, 7},
            {67, "RptRctVchrWP.rpt", 71, 8},    {68, "RptPayVchrWP.rpt", 72, 9},
            {62, "RptCashDep.rpt", 76, 10},     {63, "RptCashWi.rpt", 100, 11},
            {70, "RptDrNoteWP.rpt", 74, 13},    {71, "RptCrNoteWP.rpt", 75, 14},
            {69, "RptJVWP.rpt", 73, 12},        {5, "RptSLStdVatPrd8X6.rpt", 101, 23}};
        for (const Format& f : formats) {
            // These rows are kept under OldId 1 whatever oldId the caller passes, so runs for
            // different oldId values rewrite the same set of formats.
            upsertRow(cnFormDef, QStringLiteral("PrnFrmt"), QStringLiteral("PrnFrmtId"),
                      {{QStringLiteral("NewId"), newId},
                       {QStringLiteral("OldId"), 1},
                       {QStringLiteral("DocId"), f.docId}},
                      {},
                      {{QStringLiteral("NewID"), newId},
                       {QStringLiteral("OldId"), 1},
                       {QStringLiteral("DocId"), f.docId},
                       {QStringLiteral("FrmtName"), QString::fromLatin1(f.name)},
                       {QStringLiteral("FrmtListId"), f.frmtListId},
                       {QStringLiteral("FormListId"), f.formListId},
                       {QStringLiteral("RptHdng"), QString()}});
        }
        // The commit comes before the message, so the box appears only once the rows are stored,
        // and no transaction stays open while it waits for the user.
        t.commit();
        ui::MsgBox(QStringLiteral("Default setting has been performed."), ui::mb::Information,
                   QStringLiteral("Informtive message"));
    } catch (const std::exception& e) {
        // Errors end here and are not passed on. The routine returns nothing, so the caller cannot
        // see from the call whether the settings were written.
        if (dynamic_cast<const db::DbError*>(&e)) {
            ui::MsgBox(db::ClerkText(e, db::Undone::Save), ui::mb::Exclamation,
                       QStringLiteral("Informative message"));
            return;
        }
        const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
        ui::MsgBox(i.description + QLatin1Char(' ') + QString::number(i.number) + QLatin1Char(' ') + i.source,
                   ui::mb::Exclamation, QStringLiteral("Informative message"));
    }
}

} // namespace QAUtil01
