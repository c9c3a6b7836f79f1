/*
 * Turns exceptions into a number, text and source, shows them to the user, and reads single values
 * from queries on top of that. The query helpers share one failure path: ShowIfDataError gets the
 * exception first, and what it declines goes through errorInfo to the support box. Both ways end
 * in db::ReadFailed, so the caller gets a value or an exception the user has already been told
 * about. Val is the lenient number reader behind GetNextId.
 */
#include "core/LibFun01.h"

#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/ReadFailed.h"
#include "platform/ui/MsgBox.h"

#include <cmath>
#include <stdexcept>

namespace LibFun01 {

// The dynamic type of e picks the number, so e must arrive by reference and not as a sliced copy.
// A database error keeps its own number and source; a type that matches none of the casts gets -1.
ErrorInfo errorInfo(const std::exception& e) {
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return {d->number(), d->description(), d->source()};
    const QString what = QString::fromUtf8(e.what());
    if (dynamic_cast<const std::overflow_error*>(&e)) return {6, what, QStringLiteral("Velmora")};
    if (dynamic_cast<const std::domain_error*>(&e)) return {11, what, QStringLiteral("Velmora")};
    if (dynamic_cast<const std::invalid_argument*>(&e)) return {5, what, QStringLiteral("Velmora")};
    return {-1, what, QStringLiteral("Velmora")};
}

QString BusyWaitText(qint64 waitedMs) {
    return db::BusyWaitText(waitedMs);
}

QString BusyReadText(qint64 waitedMs) {
    return db::BusyText(waitedMs, db::Undone::Read);
}

QString BusyListText(qint64 waitedMs) {
    // The added text starts with a comma because it carries on the sentence begun by
    // db::BusyWaitText.
    return db::BusyWaitText(waitedMs) +
           QStringLiteral(
               ", so the list could not be filled.\nGo into the list again and it will be filled.");
}

// Narrower than ShowIfDataError: a database error that is not a busy one returns false without a
// box, so the caller still has to deal with it.
bool ShowIfBusy(const std::exception& e) {
    if (!db::IsBusy(e)) return false;
    return ShowIfDataError(e);
}

// True means the user has been told; false means nothing was shown. The heading appears only when
// the error is not a busy one, and the stand-by title only when it is.
bool ShowIfDataError(const std::exception& e, db::Undone what, const QString& title, const QString& heading) {
    if (!dynamic_cast<const db::DbError*>(&e)) return false;
    if (db::IsBusy(e))
        ui::MsgBox(db::ClerkText(e, what), ui::mb::Information | ui::mb::OKOnly,
                   title.isEmpty() ? QStringLiteral("Information message") : title);
    else
        ui::MsgBox(heading.isEmpty() ? db::ClerkText(e, what)
                                     : heading + QStringLiteral("\n\n") + db::ClerkText(e, what),
                   ui::mb::Critical | ui::mb::OKOnly, title);
    return true;
}

// The closing lines speak of "the above error number and message", so secondPart has to carry
// both.
void ShowSupportBox(const QString& heading, const QString& secondPart, const QString& title) {
    const QString text =
        heading + QStringLiteral("\n\n") + secondPart + QStringLiteral("\n\n") +
        QStringLiteral("Please write down the above error number and message, and contact ") +
        QStringLiteral("Velmora support department. It is recommended that you capture ") +
        QStringLiteral("the screen by 'Print Screen' key and save it.");
    ui::MsgBox(text, ui::mb::Critical | ui::mb::OKOnly, title);
}

void ShowTaggedError(const QString& tag, const std::exception& e, const QString& title, int icon) {
    // An error of the files in the clerk's words, in the routine's own box;
    // a busy file as every window says it.
    if (dynamic_cast<const db::DbError*>(&e)) {
        // The busy box leaves out the tag and ignores the icon passed in.
        if (db::IsBusy(e))
            ui::MsgBox(db::ClerkText(e, db::Undone::Read), ui::mb::Information | ui::mb::OKOnly, title);
        else
            ui::MsgBox(tag + db::ClerkText(e, db::Undone::Read), icon | ui::mb::OKOnly, title);
        return;
    }
    const ErrorInfo i = errorInfo(e);
    ui::MsgBox(tag + i.description + QLatin1Char(' ') + QString::number(i.number) + QLatin1Char(' ') +
                   i.source,
               icon | ui::mb::OKOnly, title);
}

void ShowInfoError(int routineNo, const std::exception& e) {
    ShowTaggedError(QStringLiteral("(01/%1) ").arg(routineNo), e, QStringLiteral("Information message"),
                    ui::mb::Information);
}

// No row, no column and a null value all come back as an empty text, so a caller cannot tell a
// missing record from an empty field.
QVariant GetFieldVal(db::Connection& cn, const QString& sql, const QVariantList& params) {
    try {
        db::Recordset rs = cn.query(sql, params);
        if (rs.eof() || rs.fieldCount() == 0) return QString();
        const QVariant v = rs.value(0);
        if (v.isNull()) return QString();
        return v;
    } catch (const std::exception& e) {
        if (ShowIfDataError(e)) throw db::ReadFailed();
        const ErrorInfo i = errorInfo(e);
        ShowSupportBox(QStringLiteral("Velmora library detected following error."),
                       QString::number(i.number) + QLatin1Char(' ') + i.description + QLatin1Char(' ') +
                           i.source,
                       QStringLiteral("Velmora internal error (LibFun01/01)"));
        // Thrown from inside the handler, so it leaves the function and is not caught here again.
        throw db::ReadFailed();
    }
}

// The query should put the highest id in use in its first column; the result is one more. A stored
// 41 or "41" gives 42, while no row, null or blank text starts the count at 1.
qint64 GetNextId(db::Connection& cn, const QString& sql, const QVariantList& params, const QString& tag) {
    try {
        db::Recordset rs = cn.query(sql, params);
        if (rs.eof() || rs.fieldCount() == 0) return 1;
        const QVariant v = rs.value(0);
        if (v.isNull()) return 1;
        // Whole numbers skip the double used below, which cannot hold every integer above 2^53
        // exactly.
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong() + 1;
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) return 1;
        // The fraction is dropped before adding: "12.7" gives 12 and then 13. Text without a
        // leading number reads as 0 and gives 1.
        return qint64(std::floor(Val(v))) + 1;
    } catch (const std::exception& e) {
        if (ShowIfDataError(e)) throw db::ReadFailed();
        const ErrorInfo i = errorInfo(e);
        ShowSupportBox(QStringLiteral("Velmora library detected following error (01/03)."),
                       QString::number(i.number) + QLatin1Char(' ') + i.description,
                       QStringLiteral("Velmora internal error(LibFun01/03) [") + tag + QLatin1Char(']'));
        throw db::ReadFailed();
    }
}

bool RecExists(db::Connection& cn, const QString& sql, const QVariantList& params) {
    try {
        // Only the presence of a row counts, not its content, so a query such as SELECT COUNT(*)
        // would be true even for a count of 0.
        return !cn.query(sql, params).eof();
    } catch (const std::exception& e) {
        if (ShowIfDataError(e)) throw db::ReadFailed();
        const ErrorInfo i = errorInfo(e);
        ShowSupportBox(QStringLiteral("Velmora library detected following error (01/04)."),
                       QString::number(i.number) + QLatin1Char(' ') + i.description,
                       QStringLiteral("Velmora internal error(LibFun01/04)"));
        throw db::ReadFailed();
    }
}

// Reads the number at the start of a text and ignores what follows: "12 kg" gives 12, "1 234"
// gives 1234 and "abc" gives 0.
double Val(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return 0;
    if (decimal::isFloatType(value.typeId()) || decimal::isWholeType(value.typeId())) return value.toDouble();
    if (value.typeId() == qMetaTypeId<Currency>()) return value.value<Currency>().toDouble();
    // Blanks, tabs and line feeds are skipped wherever they stand.
    QString s;
    for (QChar c : value.toString())
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s += c;
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) num += s[i++];
    auto digit = [&](qsizetype k) { return k < s.size() && s[k] >= u'0' && s[k] <= u'9'; };
    bool any = false;
    while (digit(i))
        num += s[i++], any = true;
    if (i < s.size() && s[i] == u'.') {
        num += s[i++];
        while (digit(i))
            num += s[i++], any = true;
    }
    // A digit is needed on at least one side of the point: ".5" is 0.5, but "-." is 0.
    if (!any) return 0;
    // D marks an exponent just as E does, so "3d2" is 300. The marker joins the number only when a
    // digit follows; "5 eggs" therefore stays 5.
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        qsizetype k = i + 1;
        QString exp = QStringLiteral("e");
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) exp += s[k++];
        if (digit(k)) {
            while (digit(k) && exp.size() < 6)
                exp += s[k++];
            num += exp;
        }
    }
    bool ok = false;
    const double d = num.toDouble(&ok);
    // A value too large for a double, such as "1e999", ends as 0 and not as infinity.
    return ok && std::isfinite(d) ? d : 0;
}

} // namespace LibFun01
