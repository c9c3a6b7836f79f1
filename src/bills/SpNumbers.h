#pragma once
// Numbering of the documents kept in SP (purchase invoices, sales bills,
// challans, quotations): the prefix proposed, the next number, finding a
// document by its number, the series the browse arrows step through, and the
// number a new document is saved under. A series is the company, year, kind
// and prefix; prefixes that differ only in surrounding blanks or in letter
// case (folded as db::fold, beyond ASCII too) are one series. Stored numbers
// are read strictly: a malformed one is a db::DbError, never 0. The limit and
// its messages are docservices::DocNumbers'.

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace bills {

// The same-prefix rule over SP.DocPref and one bound prefix; the left side is
// the expression of the year file's SP_Prefix index.
inline constexpr char kSamePrefixSql[] = "fold(trim(ifnull(DocPref, ''))) = fold(trim(?))";

// How the series list is ordered.
enum class SeriesOrder {
    Number, // by number (every prefix: by prefix, then number), then key
    Key,    // by key
    Date,   // by date, then number, then key
};

// What a blank prefix browses.
enum class BlankPrefix {
    OwnSeries, // the documents without a prefix
    Every,     // every document of the kind
};

struct SeriesRow {
    qint32 spId = 0;
    QString prefix;
    qint64 no = 0;
};

// The number a new document is saved under.
struct NewNumber {
    qint64 no = 0;
    bool renumbered = false; // the typed number was taken: the next free one
    QString refusal;         // not empty: it can not be saved, and why
};

class SpNumbers {
public:
    // `noun` names the kind in the number messages ("invoice", "sales bill").
    SpNumbers(db::Connection& cnYear, int newId, int oldId, int docId, QString noun);

    // The prefix of the latest-dated document; "" when none.
    QString latestPrefix() const;
    // The highest number of the prefix's series; 0 when none.
    qint64 highest(const QString& prefix) const;
    // highest + 1; a db::DbError (NoNumberLeftText) when the series is full.
    qint64 next(const QString& prefix) const;
    // The first document (by key) of the prefix's series with that number; 0 when none.
    qint32 find(const QString& prefix, qint64 no) const;
    QList<SeriesRow> series(const QString& prefix, SeriesOrder order, BlankPrefix blank) const;
    // The typed number when it is free and within the limit; else the next
    // free one, or a refusal (NumberTooLargeText, NoNumberLeftText). Meant
    // to run inside the saving transaction.
    NewNumber forNew(const QString& prefix, qint64 typed) const;

    // The statements, for checking their plans.
    static QString highestSql();
    static QString findSql();

private:
    db::Connection& m_cn;
    int m_newId;
    int m_oldId;
    int m_docId;
    QString m_noun;
};

} // namespace bills
