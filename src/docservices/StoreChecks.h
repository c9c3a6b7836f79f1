#pragma once
// What every document store checks inside its save, delete or take, and
// what it tells the user when a write fails. Keys and numbers are both
// "highest + 1", so a deleted document's key, and even its number, go to the
// next new one: only the document's rows as they were read say that what is
// stored is still what the user was shown.

#include "docservices/DocEntry.h"
#include "platform/db/Db.h"

#include <QString>

#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace docservices {

// Rows of a document below its header: they name the header's key in the
// column `by` (the header's key column when none), and, when `where` is
// given, meet that fixed condition too. `key` is their own key, which a save
// gives them anew. A row whose column `blank` is empty reads as no row at all.
struct LineTable {
    const char* table = nullptr;
    const char* key = nullptr;
    const char* by = nullptr;
    const char* where = nullptr;
    const char* blank = nullptr;
};

// Header columns left out of the mark of the documents of one kind: what
// another document's work writes there (bill passing's mark), and the days a
// save stamps with the day it runs, which no window shows or takes.
struct KindColumns {
    int kind;
    const char* columns[6];
};

// Where a table keeps what tells one of its documents from another, and the
// tables of the rows a clerk edits with the document: its lines, rows below
// them, and its own rows beside them (terms, extra fields, TDS figures).
// Rows that later documents write (their takes, the bill's pass mark) are not
// the document's: they stay out of its mark.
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
    LineTable own[2]{};  // the document's rows beside its lines
    const KindColumns* leftOut = nullptr;
    int leftOutCount = 0;
};
inline constexpr KindColumns kBillLeftOut[] = {
    {170, {"TermsDelevary", "DispDocDate", "IssDate", "RemvDate"}},
    {165, {"BillDate", "DispDocDate"}},
    {164, {"DCDate", "DispDocDate", "IssDate", "RemvDate"}},
    {198, {"DCDate", "PODate", "DispDocDate", "IssDate", "RemvDate", "LRDate"}},
};
inline constexpr DocTable kBillTable{"SP",         "SPId",
                                     "DocPref",    "DocNo",
                                     "DocId",      "Act1Id",
                                     "DocDate",    {"SPDet", "SPDetId"},
                                     {},           {{"SP1", "SP1Id"}, {"SPTerm", "SPTermId"}},
                                     kBillLeftOut, int(std::size(kBillLeftOut))};
inline constexpr KindColumns kOrderLeftOut[] = {{5, {"EffDate"}}};
inline constexpr DocTable kOrderTable{
    "SPOrd",
    "SPOrdId",
    "DocPref",
    "DocNo",
    "DocId",
    "ActId",
    "DocDate",
    {"SPOrdDet", "SPOrdDetId"},
    {},
    {{"SPOrdTerm", "SPOrdTermId"},
     {"SpFldDet", "SpFldDetId", "SPId", "trim(ifnull(SpFldDocType, '')) = '2'", "SpFldVal"}},
    kOrderLeftOut,
    int(std::size(kOrderLeftOut))};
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

// A digest of the document under `key` as stored: its header row and the rows
// of its row tables, every column but the rows' own keys (a save that changes
// nothing but numbers them anew changes nothing a clerk sees), the user who
// saved last (so does a save by another user) and the kind's columns left
// out, rows with a `blank` column empty left out. Each row is digested on its own and the
// digests are summed, so the rows may be read in any order. The same rows
// give the same mark through any connection; empty when there is no header
// row. Throws db::DbError.
QByteArray DocMark(db::Connection& cn, const DocTable& t, qint64 key);

// The mark worked out from rows as they are read (every column of each,
// "SELECT *"): the header row, then the rows of the document's row tables in
// any order. DocMark is this over every row of the document.
class MarkSum {
public:
    MarkSum();
    ~MarkSum();
    MarkSum(const MarkSum&) = delete;
    MarkSum& operator=(const MarkSum&) = delete;
    // The current row of `rs`, a header row of `t` or a row of one of its row tables.
    void addHeader(const DocTable& t, const db::Recordset& rs);
    void addRow(const LineTable& l, const db::Recordset& rs);
    bool hasHeader() const { return m_header; }
    // Empty when no header row was added.
    QByteArray result() const;

private:
    // Every column of the row but those at the indexes in m_skip.
    void add(const char* table, const db::Recordset& rs);
    struct Hash;
    Hash* m_hash;
    std::string m_bytes;                     // the row being summed
    std::vector<QVariant> m_row, m_previous; // rows of one table in turn share equal texts
    std::vector<int> m_skip;                 // the row's columns left out
    quint64 m_sum[4]{};
    bool m_header = false;
};

// Every row of row table `l` of the document under `key` ("SELECT *"), in no
// particular order. Throws db::DbError.
db::Recordset ReadRows(db::Connection& cn, const DocTable& t, const LineTable& l, qint64 key);
// Every row of row table `l` of the document under `key` into `sum`, for a
// loader that does not read them itself. Throws db::DbError.
void AddRows(MarkSum& sum, db::Connection& cn, const DocTable& t, const LineTable& l, qint64 key);
// ReadStamp from the header row read with "SELECT *".
DocNumber StampOf(const DocTable& t, const db::Recordset& header);

// Begins a read of the connection that sees one state of the file until it
// ends (when it goes), so that what is read in it belongs together: rows
// another user saves meanwhile are not seen. Inside a transaction it does
// nothing. Throws db::DbError.
class ReadTogether {
public:
    explicit ReadTogether(db::Connection& cn);
    ~ReadTogether();
    ReadTogether(const ReadTogether&) = delete;
    ReadTogether& operator=(const ReadTogether&) = delete;

private:
    db::Connection& m_cn;
    bool m_began = false;
};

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

// What happened, in words a user can act on, when a write (`what`) failed on
// a database error of a known cause (db::ClerkText); empty for any other
// error, which the caller says after its own heading (db::ClerkText too).
QString FailureText(const std::exception& e, Write what = Write::Save);

} // namespace docservices
