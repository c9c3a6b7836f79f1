#pragma once
// The CREATE texts of the tables and indexes the program makes, against
// which the data layer checks what a file's schema holds.

#include <QString>
#include <QStringList>

namespace db {

// A CREATE statement as it is compared: its words, names, numbers, quoted
// texts and signs one blank apart, its comments left out and the case of its
// ASCII letters folded (blanks and letter case as SQLite reads them); "IF NOT EXISTS" and a schema named
// before the object are left out, as SQLite leaves them out of the text it keeps in sqlite_master.
QString schemaForm(const QString& sql);

// The CREATE TABLE and CREATE INDEX statements of a script, in schemaForm.
QStringList createForms(const QString& script);

// True when `sql`, as sqlite_master keeps it, makes a table or an index as
// the program makes it: as the schema of data/schema has it (columns added
// since at the end, as the upgrade adds them), as the files of earlier
// releases have it (data/schema/earlier), or as this process wrote it into a
// file it made (noteOwnSchemaText).
bool isOwnSchemaText(const QString& sql);

// Takes the CREATE TABLE and CREATE INDEX statements of `script`, run on a
// connection to a file this process made, as the program's own.
void noteOwnSchemaText(const QString& script);

} // namespace db
