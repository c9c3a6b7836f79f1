#pragma once
// The guards every connection runs under: the authorizer (the SQL functions
// and table modules a statement may use), the step limit, the library's own
// settings, and the check of what a file's schema holds. Only for the files
// of platform/db.

#include "platform/db/ConnState.h"
#include "platform/db/SchemaText.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace db {

class Connection;

int authorize(void* data, int action, const char*, const char* arg2, const char*, const char*);

// The progress handler is called every so many steps.
constexpr int kStepsPerCall = 1000;
int countSteps(void* data);

// Names of schema objects a test plants in a file (a trigger that makes a
// write fail), taken as the program's own (TestSwitches.h).
bool isPlantedObject(const QString& name);

// True for what the program makes in a schema: a table or an index as the
// program makes it, a streamed table of this run (see Guards.cpp).
bool isOwnObject(const char* sql, qint64 rootPage);

// What the CREATE text makes, with the object's name and why it is not the
// program's: "a view PrdMst, which this program never makes", "a table SPDet
// made otherwise than this program makes it".
QString objectNamed(const QString& name, const QString& sql);

// An index of a table of a file's schema, with its key columns as SQLite
// keeps them (a null name for an expression), their collations and orders.
struct IndexColumns {
    QString table, name;
    QStringList columns, collations;
    QList<bool> descending;
};

// The tables and indexes of `schema` on `cn` as its schema table lists them.
struct SchemaObjects {
    struct Object {
        bool index = false;
        QString name;
        qint64 root = 0;
    };
    QList<Object> objects;
    qint64 pageCount = 0;
    QByteArray texts;  // every row's type, name, table and CREATE text
    QByteArray layout; // those with every root page and the file's page count
};
SchemaObjects schemaObjects(Connection& cn, const QString& schema);

// What the file holds that its CREATE texts do not show, read from its schema
// alone once those texts passed: a table or an index stored in the same pages
// as another object of the file (the schema table's own first page among
// them), or in pages beyond the file's ("a table TermMst stored in the same
// pages as a table PrdMst"). Empty when each keeps pages of its own.
QString misplacedRoot(const SchemaObjects& schema);

// The indexes whose entries the open reads (those under no condition, of
// tables with rowids), as `schema` on `cn` declares them. Kept per schema
// text: the same CREATE texts declare the same indexes.
QList<IndexColumns> indexesToRead(Connection& cn, const QString& schema, const SchemaObjects& objects);

// One statement that reads the first and the last entries of `index` of
// `schema` and the rows they name: a row (the index's name, bound) unless its
// entries are its table's rows as far as those reads show (its entries name
// rows that hold their values, and it holds none only when its table holds
// none). Another index's or table's pages in its place give other values.
QString indexProbe(const QString& schema, const IndexColumns& index);

// Whether the file at `path`, as it stands now (its identity, size and
// times) and with `objects` as its schema, has been read whole by the index
// check of this process and found fitting; noteFitting() notes it so. Any
// write to the file, by any program, changes what is compared.
QByteArray fileStamp(const QString& path, const SchemaObjects& objects);
bool foundFitting(const QByteArray& stamp);
void noteFitting(const QByteArray& stamp);

// "an index PrdMst_Code whose entries are not the rows of the table PrdMst"
QString misfitIndexText(const IndexColumns& index);

// Whether `sql` begins with `word` (after blanks).
bool beginsWith(const QString& sql, QLatin1String word);

// A CREATE statement run on a file this connection made is the program's
// own; an ALTER TABLE is prepared (or prepared again while it runs, when the
// schema changed meanwhile) with SQLite's own functions for it.
class Preparing {
public:
    Preparing(ConnState* state, const QString& sql, bool noteCreated = true) : m_state(state) {
        if (!m_state) return;
        if (noteCreated && m_state->made && sql.contains(QLatin1String("CREATE"), Qt::CaseInsensitive))
            noteOwnSchemaText(sql);
        m_state->altering = beginsWith(sql, QLatin1String("ALTER"));
    }
    ~Preparing() {
        if (m_state) m_state->altering = false;
    }
    Preparing(const Preparing&) = delete;
    Preparing& operator=(const Preparing&) = delete;

private:
    ConnState* m_state;
};

// The library's guards for files made elsewhere, on every connection (see Guards.cpp).
bool guardConnection(sqlite3* h);

// The cipher library writes nothing of its own to stderr.
void quietCipherOnce(sqlite3* h);

} // namespace db
