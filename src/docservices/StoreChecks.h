#pragma once
// What every document store checks inside its save, delete or take, and
// what it tells the user when a write fails. Keys and numbers are both
// "highest + 1", so a deleted document's key, and even its number, go to the
// next new one: only the document's rows as they were read say that what is
// stored is still what the user was shown.

#include "docservices/DocEntry.h"

#include <QString>

#include <exception>
#include <optional>

namespace db {
class Connection;
}

namespace docservices {

// Rows of a document below its header: they name the header's key in a
// column of the same name, and are read in the order of their own key.
struct LineTable {
    const char* table = nullptr;
    const char* key = nullptr;
};

// Where a table keeps what tells one of its documents from another, and the
// tables of the document's lines.
struct DocTable {
    const char* table;
    const char* key;
    const char* prefix;
    const char* number;
    const char* kind;
    const char* party; // the party, or what the document hangs on
    const char* date;
    LineTable lines;
    LineTable entries{}; // rows below the lines, when the document has them
};
inline constexpr DocTable kBillTable{"SP",    "SPId",   "DocPref", "DocNo",
                                     "DocId", "Act1Id", "DocDate", {"SPDet", "SPDetId"}};
inline constexpr DocTable kOrderTable{"SPOrd", "SPOrdId", "DocPref", "DocNo",
                                      "DocId", "ActId",   "DocDate", {"SPOrdDet", "SPOrdDetId"}};
inline constexpr DocTable kScheduleTable{"SPOrdSch",
                                         "SPOrdSchId",
                                         "SchPref",
                                         "SchNo",
                                         "DocId",
                                         "SPOrdId",
                                         "SchDate",
                                         {"SPOrdSchD", "SPOrdSchDId"},
                                         {"PrdSch", "PrdSchId"}};
inline constexpr DocTable kOfferTable{"LnkNew1", "LnkNew1Id", "DocPref", "DocNo",
                                      "DocId",   "ActId",     "DocDate", {"LnkNew2", "LnkNew2Id"}};

// The row under `key` as DocNumber, without its mark; none when there is
// none. Throws db::DbError.
std::optional<DocNumber> ReadStamp(db::Connection& cn, const DocTable& t, qint64 key);

// A digest of the document under `key` as stored: its header row and its line
// rows, every column, lines in key order. The same rows give the same mark
// through any connection; empty when there is no header row. Throws db::DbError.
QByteArray DocMark(db::Connection& cn, const DocTable& t, qint64 key);

// ReadStamp with the document's mark. Throws db::DbError.
std::optional<DocNumber> ReadShown(db::Connection& cn, const DocTable& t, qint64 key);

// The same document: prefix (trimmed, letter case folded) and number, and
// when `shown` was read with them, kind, party and date too.
bool SameDocument(const DocNumber& stored, const DocNumber& shown);

// What became of a document since it was shown.
enum class Shown {
    Same,    // stored as it was read
    Gone,    // no row under its key, or the key holds another document
    Changed, // the same document, but its rows differ from those read
};

// What became of the document `shown` under `key`. Without `shown` any row
// under the key is Same; without a mark in `shown` its rows are not compared.
// A document deleted and saved again with the same kind, number, party and
// date differs only in its rows, and is Changed. Throws db::DbError.
Shown CompareShown(db::Connection& cn, const DocTable& t, qint64 key, const std::optional<DocNumber>& shown);
inline bool StillShown(db::Connection& cn, const DocTable& t, qint64 key,
                       const std::optional<DocNumber>& shown) {
    return CompareShown(cn, t, key, shown) == Shown::Same;
}

// "Can't save. Somebody else has deleted this record." and the delete's own.
QString DeletedMeanwhileText();
QString DeletedBeforeDeleteText();
// The same when another user changed the document since it was shown.
QString ChangedMeanwhileText();
QString ChangedBeforeDeleteText();
// What a save, or a delete, that found `s` tells the user; empty for Same.
QString SaveRefusalText(Shown s);
QString DeleteRefusalText(Shown s);

// What happened, in words a user can act on, when a write failed on a
// database error of a known kind (disk full, file at its size limit, folder
// or file not writable, number already used, no key left, a bad stored
// value); empty for any other error, whose own text the caller shows. Never
// SQL text.
QString FailureText(const std::exception& e);

} // namespace docservices
