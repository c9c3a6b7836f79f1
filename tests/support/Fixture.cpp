/*
 * Gives a test its own copy of a sample program folder and points the program's global paths,
 * passwords and connections at it. The sample is built on first use and copied by each
 * ProgramFolder; the constructor sets the paths that hold for the whole folder, openCompany then
 * opens the connections and fills in the company's fields, and closeCompany, which the destructor
 * also runs, closes them. As the Globals are shared by the whole process, two folders alive at
 * once would overwrite each other's values. A setup step that fails ends the test program through
 * qFatal.
 */
#ifdef BREVIX_HAVE_MKDATA

#include "Fixture.h"

#include "MkData.h"
#include "core/Globals.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace testsupport {

namespace {

// The sample is built once per test process; each ProgramFolder copies it.
const QString& sampleFolder() {
    // Static, so that the folder outlives each copy made from it and is removed as the program
    // ends.
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) qFatal("No temporary folder for the sample program folder.");
        try {
            mkdata::buildSample(dir->path());
        } catch (const db::DbError& e) {
            qFatal("The sample program folder could not be built: %s", qPrintable(e.description()));
        }
        path = dir->path();
    }
    return path;
}

// Leaves the paths and ids in Globals alone; closeCompany clears those of the company itself.
void closeAll() {
    using namespace Globals;
    for (db::Connection* cn :
         {&cnSysDb, &cnSysDb2, &cnDatSet, &cnMaster, &cnYear, &cnFmt, &cnFormDef, &cnSecurity, &cnWork})
        cn->close();
}

QString text(const db::Recordset& rs, const char* column) {
    return rs.value(QString::fromLatin1(column)).toString();
}

} // namespace

ProgramFolder::ProgramFolder(Contents contents) {
    if (!m_dir.isValid()) qFatal("No temporary folder for a program folder.");
    const QDir from(sampleFolder());
    QStringList names = from.entryList(QDir::Files);
    if (contents == TemplatesOnly) {
        QStringList keep{QStringLiteral("brevix.ini"),
                         datafiles::installedName(datafiles::FileKind::TemplateList)};
        for (datafiles::FileKind k : datafiles::allKinds())
            keep << datafiles::templateName(k);
        // Drops any empty name a kind gave: it names no file, and a copy that fails below ends the
        // program.
        keep.removeAll(QString());
        names = keep;
    }
    for (const QString& name : std::as_const(names)) {
        if (!QFile::copy(from.filePath(name), m_dir.filePath(name)))
            qFatal("Could not copy %s into the test folder.", qPrintable(name));
    }
    Paths::setProgramFolder(m_dir.path());

    using namespace Globals;
    // Taken from the new folder, so this has to follow the copying.
    strDbPass = strDbPass2 = strDbPass3 = Paths::configuredPassword(m_dir.path());
    strSysDbPath = file(QStringLiteral("VLSYSDB.MDB"));
    strWorkDbPath = file(QStringLiteral("DataWork.mdb"));
    strDatSetDbPath = file(QStringLiteral("VLDATSet1.mdb"));
    strSettingsDbPath = file(QStringLiteral("Settings.mdb"));
}

// The body runs before m_dir is destroyed, so the connections are closed by the time the folder is
// deleted; Windows, for one, can refuse to delete a file still open.
ProgramFolder::~ProgramFolder() {
    closeCompany();
    Paths::setProgramFolder(QString());
}

QString ProgramFolder::file(const QString& name) const {
    return Paths::inFolder(m_dir.path(), name);
}

void ProgramFolder::openCompany(int newId, int oldId) {
    using namespace Globals;
    // Lets a test change company or year without calling closeCompany in between.
    closeAll();
    const db::Key key = dbKey();
    cnSysDb.open(strSysDbPath, key);
    cnSysDb2.open(strSysDbPath, key);
    cnDatSet.open(strDatSetDbPath, key);

    // The year's row names its database file, so the system database has to be open before the
    // year's path can be set.
    db::Recordset year = cnSysDb2.query(
        QStringLiteral("SELECT OldFrDt, OldToDt, DbName FROM OldMst WHERE NewId = ? AND OldId = ?"),
        {newId, oldId});
    if (year.eof()) qFatal("The sample holds no year %d of company %d.", oldId, newId);

    const QString id = QString::number(newId);
    // Company 1 gets M1.sdb, S1.sdb, X1.sdb and F1.sdb.
    strMasterDbPath = file(QStringLiteral("M") + id + QStringLiteral(".sdb"));
    strSecDbPath = file(QStringLiteral("S") + id + QStringLiteral(".sdb"));
    strFormDbPath = file(QStringLiteral("X") + id + QStringLiteral(".sdb"));
    strFmtDbPath = file(QStringLiteral("F") + id + QStringLiteral(".sdb"));
    strYearDbPath = file(text(year, "DbName"));
    cnMaster.open(strMasterDbPath, key);
    cnYear.open(strYearDbPath, key);
    cnFmt.open(strFmtDbPath, key);
    cnFormDef.open(strFormDbPath, key);
    cnSecurity.open(strSecDbPath, key);
    cnWork.open(strWorkDbPath, key);

    intNewId = newId;
    intOldId = oldId;
    // Stored as ISO text; anything else would give an invalid date.
    dtYearFrDt = QDate::fromString(text(year, "OldFrDt"), Qt::ISODate);
    dtYearToDt = QDate::fromString(text(year, "OldToDt"), Qt::ISODate);

    db::Recordset c = cnSysDb2.query(QStringLiteral("SELECT * FROM NewMst WHERE NewId = ?"), {newId});
    if (!c.eof()) {
        strCompName = text(c, "NewName");
        strCompAdd1 = text(c, "NewAdd1");
        strCompAdd2 = text(c, "NewAdd2");
        strCompCity = text(c, "NewCity");
        strCompPin = text(c, "NewZip");
        strCompState = text(c, "NewState");
        strCompPhone = text(c, "NewPhone");
        strCompEccNo = text(c, "EccNo");
        strCompCstNo = text(c, "CSTNo");
        strCompSstNo = text(c, "SSTNo");
        strCompExtra.clear();
        strCompPhone2.clear();
    }
}

// The paths set by the constructor, the passwords and the letterhead stay, so openCompany can be
// called again on the same folder.
void ProgramFolder::closeCompany() {
    using namespace Globals;
    closeAll();
    intNewId = 0;
    intOldId = 0;
    dtYearFrDt = dtYearToDt = QDate();
    strMasterDbPath.clear();
    strYearDbPath.clear();
    strFmtDbPath.clear();
    strFormDbPath.clear();
    strSecDbPath.clear();
}

} // namespace testsupport

#endif
