/*
 * Prepares texts for messages about reports, keeping them short and readable. When reading data
 * fails, faults that db::IsProgramFault() does not claim get their wording from db::ClerkText();
 * for the rest the error's own description is used, either whole or with table names put in and
 * its length limited.
 */
#include "platform/report/MessageText.h"

#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace report {

namespace {

const QChar kEllipsis(0x2026);
constexpr int kNameChars = 40;
constexpr int kDataErrorChars = 300;

} // namespace

QString CutText(const QString& text, int most) {
    if (text.size() <= most) return text;
    // The cut falls between characters as a reader sees them: a surrogate
    // pair, a letter with its marks or a joined emoji stays whole.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // One place is left for the ellipsis: 50 plain characters with most 40 keep 39. A position
    // inside a character moves back to its start.
    characters.setPosition(std::max(0, most - 1));
    const qsizetype keep =
        characters.isAtBoundary() ? characters.position() : characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, keep)) + kEllipsis;
}

QString CutWords(const QString& text, int most) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString out;
    qsizetype from = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += CutText(m.captured(), most);
        from = m.capturedEnd();
    }
    // The text between words is copied unchanged, so spacing and line breaks stay.
    out += text.mid(from);
    return out;
}

QString FewNames(const QStringList& names, int shown) {
    QStringList quoted;
    for (qsizetype i = 0; i < names.size() && i < shown; ++i)
        quoted << CutText(names[i], kNameChars);
    QString text = quoted.join(QStringLiteral(", "));
    // Five names with shown 3 end in "and 2 more".
    if (names.size() > shown) text += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return text;
}

QString DataErrorText(const QString& description, const QStringList& tables) {
    static const QRegularExpression alias(QStringLiteral("\\bt(\\d+)\\."));
    QString out;
    qsizetype from = 0;
    for (auto it = alias.globalMatch(description); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool ok = false;
        const int t = m.captured(1).toInt(&ok);
        // Skipping leaves from where it was, so an unknown alias is copied as it stands. With the
        // tables Orders and Items, "t1.Price" becomes "Items.Price" and "t7.Price" stays.
        if (!ok || t >= tables.size()) continue;
        out += description.mid(from, m.capturedStart() - from);
        out += CutText(tables[t], kNameChars) + QLatin1Char('.');
        from = m.capturedEnd();
    }
    out += description.mid(from);
    // Long words are cut first, so that one of them cannot use up the whole limit.
    return CutText(CutWords(out, kNameChars * 2), kDataErrorChars);
}

QString ReadFaultText(const db::DbError& e, const QStringList& tables) {
    if (!db::IsProgramFault(e)) return db::ClerkText(e, db::Undone::Report);
    return DataErrorText(e.description(), tables);
}

QString ReadFaultDescription(const db::DbError& e) {
    if (!db::IsProgramFault(e)) return db::ClerkText(e, db::Undone::Report);
    return e.description();
}

} // namespace report
