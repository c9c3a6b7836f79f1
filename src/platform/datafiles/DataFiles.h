#pragma once
// The database files of an installation: their kinds and names, the template
// files made from the schema and the rows every installation ships (both
// embedded in this library), and a company's own files and year files copied
// from those templates.
//
// Every file is a keyed database opened with the password of the folder's
// brevix.ini. The functions throw db::DbError when a file cannot be made;
// a function that fails leaves no half-made file of its own behind.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Connection;
}

namespace datafiles {

// The kinds of database file an installation holds.
enum class FileKind {
    System,       // VLSYSDB.MDB: companies, years, super-user password
    DataSettings, // VLDATSet1.mdb: document kinds, printable documents, formats
    TemplateList, // Settings.mdb: files copied from their templates at start-up
    Work,         // DataWork.mdb: report work tables
    Masters,      // M<company>.sdb
    Security,     // S<company>.sdb
    FormDefs,     // X<company>.sdb
    Margins,      // F<company>.sdb
    Year,         // the file named in OldMst.DbName
};

const QList<FileKind>& allKinds();

// Bare name of the template a file of this kind is copied from ("Masters.tpl");
// empty for the template list, which has no template.
QString templateName(FileKind kind);

// Bare name of the installation file of a kind that exists once per folder
// ("VLSYSDB.MDB"); empty for the per-company and per-year kinds.
QString installedName(FileKind kind);

// Bare name of a company's own file ("M3.sdb" for Masters of company 3); empty
// for the kinds that are not per company.
QString companyFileName(FileKind kind, int newId);

// Files of companies and years in the folder, bare names in name order:
// M/S/X/F<id>.sdb and every .mdb file that is not one of the installation's own,
// a link to a file that is missing included.
QStringList companyFilesIn(const QString& folder);

// Names joined for a message: the first `shown` of them, then how many more.
QString namesText(const QStringList& names, int shown = 20);

// The CREATE statements of a kind, and the tables they make.
QString schemaSql(FileKind kind);
QStringList tableNames(FileKind kind);

// The kind whose schema makes a table (case-insensitive); false when none does.
bool kindOfTable(const QString& table, FileKind* kind);

// The plain (not unique) CREATE INDEX statements of a kind's schema.
QStringList indexStatements(FileKind kind);

// Makes the plain indexes of the kind's schema that a file made from an
// earlier template lacks (none on a table the file does not have), and makes
// again one it holds under the same name over other columns or expressions,
// in one transaction; returns how many were made (0 without writing when all
// are as the schema says). The program's statements rely on them for their speed.
int ensureIndexes(db::Connection& cn, FileKind kind);

// Adds the columns that the kind's schema gained after its first files were
// made (their default in the rows already there, or what the column's own
// step puts there) to a file that lacks them, in one
// transaction; returns how many were added (0 without writing when none lacks).
int ensureColumns(db::Connection& cn, FileKind kind);
// True for a column that ensureColumns() adds to older files: a file may lack
// it until then, and its readers allow for that.
bool isAddedColumn(FileKind kind, const QString& table, const QString& column);
// True when the table of the schema (`main` or an attached one) has the column.
bool hasColumn(db::Connection& cn, const QString& schema, const QString& table, const QString& column);

// The folder's brevix.ini as read for the database password. The password
// is the value of Password= in its [Database] section (section and key in
// any letter case; of two Password lines the last), up to the end of the line
// without the blanks and tabs at either end (any other blank, such as a
// no-break space, is part of it), every character as written (",", ";", "#",
// "@" and a backslash included), except that "\\" stands for one backslash,
// "\"" for a double quote, and "@@" at the start for "@". A value between
// double quotes is the text between them, the same two escapes applied,
// blanks kept. Lines beginning with ";" or "#" are comments, and so is what
// follows the ] of a section line. The file is UTF-8 (with or without its
// mark) or UTF-16 with its mark, its lines ended by LF, CRLF or CR. A section
// line without its ], or with other text after it, is Malformed.
struct FolderIni {
    enum State { Missing, Unreadable, Malformed, NoPassword, Ok };
    State state = Missing;
    QString path;
    QString password;         // Ok: the password it names
    QString reason;           // Unreadable, Malformed: what is wrong, in plain words
    int line = 0;             // Malformed: the line's number
    bool sectionLine = false; // Malformed: a section line, not the password line
};
FolderIni readFolderIni(const QString& folder);
// The same for a file of that form under another name (a copy of brevix.ini).
FolderIni readIniFile(const QString& path);
// What to tell of an Unreadable or Malformed one: the file, its true reason
// and what to do.
QString iniProblemText(const FolderIni& ini);

// The database password of the folder, from its brevix.ini; a DbError when
// the file is missing, cannot be read or names none.
QString folderPassword(const QString& folder);
// Writes brevix.ini with the password, readable and writable by its owner
// only; the file is replaced whole or not at all. The password is one line
// of text without control characters; it is written so that readFolderIni()
// reads it back as it is.
void writeIni(const QString& folder, const QString& password);

// The tables the program reads from an installation file of `kind` at start
// (every table of its schema), checked on an open connection: a DbError
// naming the file (empty, damaged or another kind of file) when one lacks.
void requireInstalledTables(db::Connection& cn, FileKind kind);

// Gives every database file of the folder (the installation files, the
// templates, every company's files and every year file that VLSYSDB.MDB
// names, and any other *.mdb, *.sdb and *.tpl file) the new password, and
// brevix.ini with it. Each file is held alone for the run (a file open in
// this or another program stops it with a DbError naming the file), re-keyed
// into a copy beside it and checked; only when every copy is good are the
// copies and the new brevix.ini put in place of the old files. Any failure
// leaves every file as it was; a run broken off by a kill is finished or
// undone by recoverPasswordChange(), which a run does first. Returns the
// files re-keyed.
QStringList changePassword(const QString& folder, const QString& newPassword);

// What recoverPasswordChange() found.
enum class Recovery {
    None,     // no password change was broken off
    Finished, // one was broken off after its copies were checked: the folder has the new password
    Undone,   // one was broken off before: its copies were removed, the folder has its old password
    Running,  // a password change of the folder is running now; nothing was done
};

// Finishes or undoes a password change of the folder that was broken off (the
// program killed, the machine stopped), so that every database file and
// brevix.ini have one password again, and removes what the run left (copies
// with the journals SQLite kept beside them, staging folders). A DbError when a file cannot be put in place;
// what the change recorded is kept for the next try. The program runs it at start, and changePassword()
// before its own run.
Recovery recoverPasswordChange(const QString& folder);

// Tests: called in changePassword() with the number of the swap's steps done
// so far: 0 when every copy is checked and nothing is swapped yet, then after
// the plan is recorded, after each rename, after the first and the last
// kept-aside file is removed and after the plan is removed.
void setPasswordSwapHook(std::function<void(int step)> hook);

// A libsodium crypto_pwhash_str hash (interactive limits) of a password,
// exactly as given.
QString hashPassword(const QString& password);

// True when `hash` carries the mark by which the build before the column
// VLCompSettings.usPassAsTyped told a password stored exactly as typed (its
// memory limit one KiB above libsodium's own). Read only for files made
// before that column: ensureColumns() fills the column from it.
bool passwordMarkedAsTyped(const QString& hash);

// The program's name: the main window's caption and the section under which
// the rights rows are stored, whatever the main window shows meanwhile.
inline constexpr char kProgramName[] = "BREVIX-ERP (Purchase) 2.1";
// kProgramName as the section key of the rights rows.
QString rightsSection();

// Writes, with the password of the folder's brevix.ini, Settings.mdb with its Files rows (module 16,
// type '1', Ext1 "0": copy VLSYSDB.MDB, VLDATSet1.mdb and DataWork.mdb from their
// templates when missing) and every template file: the empty schema of its kind,
// and for the data-settings template its shipped rows. Existing template files
// and Settings.mdb are replaced; installation and company files are not touched.
void buildTemplates(const QString& folder);

// A financial year of a company, as OldMst holds it.
struct Year {
    int oldId = 0;
    QDate from;
    QDate to;
    QString dbName; // bare file name of the year database
};

// Creates the company's own files M/S/X/F<newId>.sdb from the templates in the
// folder and writes the rows every company ships with: the fixed account groups
// and accounts (ids up to 30), link steps, mandatory-field switches, document
// settings, entry-form choices, print formats, printer set-up and margins; then
// one year file per year (createYearFile). The templates must exist (buildTemplates)
// and none of the files may exist yet. NewMst and OldMst rows are the caller's.
void createCompanyFiles(const QString& folder, int newId, const QList<Year>& years);

// Creates the empty year database of a company's year from its template and
// writes the company's entry-form choices for that year into X<newId>.sdb.
void createYearFile(const QString& folder, int newId, const Year& year);

} // namespace datafiles
