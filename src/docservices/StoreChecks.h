#pragma once
// What every document store checks inside its save, delete or take, and
// what it tells the user when a write fails. Keys are "highest + 1", so a
// deleted document's key goes to the next new one: a key alone does not say
// that the row is still the document the user was shown.

#include "docservices/DocEntry.h"

#include <QString>

#include <exception>
#include <optional>

namespace db {
class Connection;
}

namespace docservices {

// Where a table keeps what tells one of its documents from another.
struct DocTable {
    const char* table;
    const char* key;
    const char* prefix;
    const char* number;
    const char* kind;
    const char* party; // the party, or what the document hangs on
    const char* date;
};
inline constexpr DocTable kBillTable{"SP", "SPId", "DocPref", "DocNo", "DocId", "Act1Id", "DocDate"};
inline constexpr DocTable kOrderTable{"SPOrd", "SPOrdId", "DocPref", "DocNo", "DocId", "ActId", "DocDate"};
inline constexpr DocTable kScheduleTable{"SPOrdSch", "SPOrdSchId", "SchPref", "SchNo",
                                         "DocId",    "SPOrdId",    "SchDate"};
inline constexpr DocTable kOfferTable{"LnkNew1", "LnkNew1Id", "DocPref", "DocNo",
                                      "DocId",   "ActId",     "DocDate"};

// The row under `key` as DocNumber; none when there is none. Throws db::DbError.
std::optional<DocNumber> ReadStamp(db::Connection& cn, const DocTable& t, qint64 key);

// The same document: prefix (trimmed, letter case folded) and number, and
// when `shown` was read with them, kind, party and date too.
bool SameDocument(const DocNumber& stored, const DocNumber& shown);

// The row under `key` is still the document `shown` was read from. Without
// `shown` any row under the key passes. Throws db::DbError.
bool StillShown(db::Connection& cn, const DocTable& t, qint64 key, const std::optional<DocNumber>& shown);

// "Can't save. Somebody else has deleted this record." and the delete's own.
QString DeletedMeanwhileText();
QString DeletedBeforeDeleteText();

// What happened, in words a user can act on, when a write failed on a
// database error of a known kind (disk full, file at its size limit, folder
// or file not writable, number already used, no key left, a bad stored
// value); empty for any other error, whose own text the caller shows. Never
// SQL text.
QString FailureText(const std::exception& e);

} // namespace docservices
