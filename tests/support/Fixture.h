#pragma once
// A fresh program folder holding the sample company, for tests that need real
// files, keys and rows.

#ifdef BREVIX_HAVE_MKDATA

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The edit/delete password both sample companies ship with.
inline const QString kSampleEdtDelPass = QStringLiteral("edit123");

// Copies the sample program folder (built once per test process) into a new
// temporary folder, makes it the program folder (Paths::setProgramFolder) and
// sets the password and path fields of Globals from it.
class ProgramFolder {
public:
    enum Contents {
        Sample,       // the whole sample folder
        TemplatesOnly // brevix.ini, Settings.mdb and the templates: a folder never started
    };
    explicit ProgramFolder(Contents contents = Sample);
    ~ProgramFolder(); // closes what openCompany opened and forgets the folder
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const; // the folder's file of that bare name

    // Opens the Globals connections the way choosing a company and year does
    // (system, data settings, masters, year, margins, form definitions, security,
    // work), sets the company paths, intNewId, intOldId, the year's first and last
    // day and the company letterhead. The sample company is 1; its years are
    // 1 (2025-26) and 2 (2026-27).
    void openCompany(int newId = 1, int oldId = 2);
    void closeCompany();

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport

#endif
