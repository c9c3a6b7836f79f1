#pragma once
// What a document window asks of its document type, without widgets: the
// stored documents of its series, whether one may be edited or deleted, the
// delete, the checks before save and the save itself. Each document type
// implements it over its own store; the window keeps only its layout.

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "platform/db/ClerkText.h"

#include <exception>
#include <optional>

namespace db {
class Connection;
}

namespace docservices {

// How a message reads; the window shows it with the matching icon
// (ToneIcon). Plain: no icon.
enum class Tone { Plain, Error, Warning, Information };

// A stored document of the series, for the browse arrows.
struct DocRef {
    qint32 id = 0;
    qint64 docNo = 0;
};

// A stored document's number and, as read with it, what tells it from a
// later document given the same key after it was deleted: its kind, party
// and date (kind 0 when only the number was read), and the mark of its rows
// as read (DocMark; empty when they were not read).
struct DocNumber {
    QString prefix;
    qint64 no = 0;
    int kind = 0;
    qint32 partyId = 0;
    QDate date;
    QByteArray mark{};
};

// How a stored document is used by later ones.
struct DocUse {
    bool used = false;                    // a later document took from it
    bool scheduled = false;               // a schedule hangs on it
    QString editRefusal;                  // not empty: it may not be edited, and why
    QString deleteRefusal;                // not empty: it may not be deleted, and why
    Tone deleteRefusalTone = Tone::Error; // how the refusal reads
};

// The outcome of a check, a save or a delete. A failed save or delete rolled
// its transaction back; `message` (with title and tone) says why.
struct DocOutcome {
    bool ok = false;
    QString message;
    QString title;
    Tone tone = Tone::Plain;
    bool busy = false; // another user held the file past the wait
    qint32 id = 0;     // the document written
    QString number;    // its number as the user reads it ("PO/12")
    int line = 0;      // the line a refusal names, from 1 (the window's cursor goes there); 0 for none
    QString notice;    // shown after a save that went through (renumbered ...)
    QString noticeTitle;
    Tone noticeTone = Tone::Plain;
};

class DocEntry {
public:
    virtual ~DocEntry() = default;

    // "Purchase Order": what the status bar calls a saved document.
    virtual QString docName() const = 0;
    // The next free number of the prefix's series. Throws db::DbError.
    virtual qint64 proposeNumber(const QString& prefix) {
        Q_UNUSED(prefix);
        return 1;
    }
    // The number of a stored document; none when it is gone. Throws db::DbError.
    virtual std::optional<DocNumber> storedNumber(qint32 id) {
        Q_UNUSED(id);
        return std::nullopt;
    }
    // The mark of a stored document's rows (DocMark); empty when it is gone.
    // Throws db::DbError.
    virtual QByteArray storedMark(qint32 id) {
        Q_UNUSED(id);
        return {};
    }
    // Stored documents of the prefix's series in number order. Throws db::DbError.
    virtual QList<DocRef> browseList(const QString& prefix) {
        Q_UNUSED(prefix);
        return {};
    }
    // Throws db::DbError.
    virtual DocUse use(qint32 id) {
        Q_UNUSED(id);
        return {};
    }
    virtual DocOutcome remove(qint32 id) {
        Q_UNUSED(id);
        return {};
    }
    // The checks before save on the entry's state; ok when it may be written.
    virtual DocOutcome check() {
        DocOutcome ok;
        ok.ok = true;
        return ok;
    }
    // Writes the entry's state: new when isNew, else the document `id`.
    virtual DocOutcome save(bool isNew, qint32 id) = 0;

    // The stored document's number with the mark of its rows, as the window
    // notes it when it shows the document; none when it is gone. Throws
    // db::DbError.
    std::optional<DocNumber> readShown(qint32 id);

    // The stored document as it was when the window showed it, with its
    // mark; an edit or a delete is refused when its key now holds another
    // document, or the document's rows changed since.
    void setShown(std::optional<DocNumber> shown) { m_shown = std::move(shown); }
    const std::optional<DocNumber>& shown() const { return m_shown; }
    // The offers the lines were last picked from (by LnkNew1Id), each as the
    // picker listed it; a first save is refused when an offer key now holds
    // another document's offer, or the offer's rows changed since.
    void setPicked(QHash<qint32, DocNumber> picked) { m_picked = std::move(picked); }
    const QHash<qint32, DocNumber>& picked() const { return m_picked; }

private:
    std::optional<DocNumber> m_shown;
    QHash<qint32, DocNumber> m_picked;
};

// A document number as the user reads it: "PO/12", "PO/" + 12 as "PO/12",
// no prefix as "12".
QString DocNumberText(const QString& prefix, qint64 no);

// A store's result with ok, message, title and tone as the window reads it;
// a refusal's detail (why: which line, which product), when the result has
// one, comes first and its message on the line below.
template <typename Result> DocOutcome StoreOutcome(const Result& r) {
    DocOutcome o;
    o.ok = r.ok;
    if (!r.ok) {
        o.message = r.message;
        if constexpr (requires { r.detail; })
            if (!r.detail.isEmpty()) o.message = r.detail + QLatin1Char('\n') + r.message;
        o.title = r.title;
        o.tone = r.tone;
        if constexpr (requires { r.line; }) o.line = r.line;
    }
    return o;
}

// The prefix, number, party and date of document `spId` of kind `docId` in
// the company's year; none when it is not there. Throws db::DbError.
std::optional<DocNumber> ReadSpNumber(db::Connection& cnYear, qint32 spId, int newId, int oldId, int docId);

// A document date outside the financial year from..to moved to its nearer
// end; returns what the user is told then, empty when the date was inside.
QString MoveIntoYear(QDate& date, const QDate& from, const QDate& to);

// True for the error of a file that another user kept locked past the wait.
bool IsBusyError(const std::exception& e);

// What a write that failed was.
enum class Write { Save, Delete, Change };
// The same as the data layer's error words take it.
db::Undone Undone(Write what);

// What the user reads when the company's files stayed busy with other users'
// work for `waitedMs` milliseconds (-1: not measured) and nothing was written:
// that the window keeps its entry and that doing it again will go through.
QString BusyText(qint64 waitedMs, Write what = Write::Save);
// The same for a busy error, with the wait it measured.
QString BusyText(const std::exception& e, Write what = Write::Save);
// Whether a message is one of BusyText's.
bool IsBusyText(const QString& text);

} // namespace docservices
