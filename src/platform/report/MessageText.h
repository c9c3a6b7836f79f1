#pragma once
// What the engine's messages quote of a definition, a formula or a database
// error: a few names and short texts, so that a message fits its box.

#include <QString>
#include <QStringList>

namespace db {
class DbError;
}

namespace report {

// `text` as a message quotes it: at most `most` UTF-16 units, a longer text
// cut between two characters (never inside a surrogate pair or between a
// letter and its marks) and ended with "…".
QString CutText(const QString& text, int most);
// The same for every word (a run without blanks) of `text` longer than
// `most`: a long name or number inside a sentence.
QString CutWords(const QString& text, int most = 40);
// At most `shown` of `names`, each cut as CutText does, then "and N more".
QString FewNames(const QStringList& names, int shown = 5);
// A database error's description as a report message gives it: the query's
// table aliases ("t0.") read as the names of `tables` (t0 the first), long
// words cut, the whole kept short.
QString DataErrorText(const QString& description, const QStringList& tables);
// A failed read as a report message gives it: a cause a clerk can act on (a
// busy file, a damaged or missing one ...) in the clerk's words, as
// db::ClerkText says it; a fault of the definition's query (a table or
// column it names that the file lacks) as DataErrorText, since whoever
// writes definitions needs it.
QString ReadFaultText(const db::DbError& e, const QStringList& tables);
// The same before the query's table names are known: a fault of the
// definition's query as its raw description, for DataErrorText later.
QString ReadFaultDescription(const db::DbError& e);

} // namespace report
