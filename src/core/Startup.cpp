#include "core/Startup.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>

namespace Startup {

namespace {
QString g_password;

void criticalFile(const QString& name, const QString& detail) {
    ui::MsgBox(QStringLiteral("The database file \"%1\" is missing or cannot be opened.").arg(name) +
                   (detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail) +
                   QStringLiteral("\n\nThe program will now end."),
               ui::mb::Critical, QStringLiteral("Critical message"));
}
} // namespace

bool LoadConfiguredPassword() {
    g_password = Paths::configuredPassword(Paths::programFolder());
    if (g_password.isEmpty()) {
        ui::MsgBox(
            QStringLiteral("The database password is not configured.\n\n"
                           "Set Password= in the [Database] section of brevix.ini in the program folder:\n") +
                Paths::programFolder(),
            ui::mb::Critical, QStringLiteral("Critical message"));
        return false;
    }
    return true;
}

std::thread DeriveKeyInBackground(const QString& folder) {
    const QString password = Paths::configuredPassword(folder.isEmpty() ? Paths::programFolder() : folder);
    if (password.isEmpty()) return {};
    return std::thread([password] {
        try {
            db::Key::fromPassword(password); // kept in the key cache
        } catch (const db::DbError&) {
            // The first file opened derives it again and reports the error.
        }
    });
}

void InitGlobals() {
    using namespace Globals;
    strSysDbPath = Paths::programFile(QStringLiteral("VLSYSDB.MDB"));
    strWorkDbPath = Paths::programFile(QStringLiteral("DataWork.mdb"));
    strDatSetDbPath = Paths::programFile(QStringLiteral("VLDATSet1.mdb"));
    strSettingsDbPath = Paths::programFile(QStringLiteral("Settings.mdb"));
    strEngnDat = QStringLiteral("FY042003.MDB");
    strSttsId = QStringLiteral("1");
    if (g_password.isEmpty()) g_password = Paths::configuredPassword(Paths::programFolder());
    strDbPass = strDbPass2 = strDbPass3 = g_password;
}

bool OpenProgramDb(db::Connection& cn, const QString& fileName) {
    const QString path = Paths::programFile(fileName);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        criticalFile(fileName, {});
        return false;
    }
    try {
        cn.open(path, Globals::dbKey());
        return true;
    } catch (const db::DbError& e) {
        criticalFile(fileName, e.description());
        return false;
    }
}

bool ChkSettings() {
    db::Connection cn;
    if (!OpenProgramDb(cn, QStringLiteral("Settings.mdb"))) return false;
    struct Row {
        QString ext1, frFile, toFile;
    };
    QList<Row> rows;
    try {
        for (db::Recordset rs = cn.query(QStringLiteral("select * from Files where MdlId=? and FileType = ?"),
                                         {16, QStringLiteral("1")});
             !rs.eof(); rs.next())
            rows.append({rs["Ext1"].toString(), rs["FrFile"].toString(), rs["ToFile"].toString()});
    } catch (const db::DbError& e) {
        criticalFile(QStringLiteral("Settings.mdb"), e.description());
        return false;
    }
    cn.close();
    if (rows.isEmpty()) {
        ui::MsgBox(
            QStringLiteral("Software has encountered a sever error of settings!\r\n"
                           "Either you install the software once more or contact the vendor of software."),
            ui::mb::Critical, QStringLiteral("Critical message"));
        return false;
    }
    const QString folder = Paths::programFolder();
    for (const Row& r : rows) {
        if (r.ext1 != QLatin1String("0")) continue;
        const QString to = Paths::inFolder(folder, r.toFile);
        const QString from = Paths::inFolder(folder, r.frFile);
        if (to.isEmpty() || from.isEmpty()) {
            ui::MsgBox(QStringLiteral(
                           "The template list names a file outside the program folder (\"%1\" from \"%2\"). "
                           "Only bare file names are allowed.\n\nThe program will now end.")
                           .arg(r.toFile, r.frFile),
                       ui::mb::Critical, QStringLiteral("Critical message"));
            return false;
        }
        if (QFileInfo::exists(to)) continue;
        if (!QFileInfo::exists(from)) {
            criticalFile(r.frFile, QStringLiteral("It is the template of \"%1\".").arg(r.toFile));
            return false;
        }
        if (!QFile::copy(from, to)) {
            ui::MsgBox(QStringLiteral("The file \"%1\" could not be created from its template \"%2\".\n\n"
                                      "The program will now end.")
                           .arg(r.toFile, r.frFile),
                       ui::mb::Critical, QStringLiteral("Critical message"));
            return false;
        }
        QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
    }
    return true;
}

namespace {
unsigned long long selectionSerial = 0;
}

unsigned long long SelectionSerial() {
    return selectionSerial;
}

void LoadCompInfo(int newId, db::Connection& cnSys) {
    using namespace Globals;
    ++selectionSerial;
    db::Recordset rs = cnSys.query(QStringLiteral("Select * from NewMst where NewId = ?"), {newId});
    if (rs.eof()) {
        ui::MsgBox(QStringLiteral(
                       "Not found any company defined till now, Please create the firm and then proceed."),
                   ui::mb::Critical, QStringLiteral("First message"));
        return;
    }
    strCompName = rs["NewName"].toString();
    strCompAdd1 = rs["NewAdd1"].toString();
    strCompAdd2 = rs["NewAdd2"].toString();
    strCompCity = rs["NewCity"].toString();
    strCompPin = rs["NewZip"].toString();
    strCompState = rs["NewState"].toString();
    strCompExtra.clear();
    strCompPhone = rs["NewPhone"].toString();
    strCompPhone2.clear();
    strCompEccNo = rs["EccNo"].toString();
    strCompCstNo = rs["CSTNo"].toString();
    strCompSstNo = rs["SSTNo"].toString();
}

void ToggleStatusFlag(QWidget* window, int code) {
    static QMap<int, int> flags{{1, 0}, {2, 0}, {5, 0}, {6, 0}, {26, 0}, {27, 0}};
    if (!flags.contains(code)) return;
    int& f = flags[code];
    f = (f == 1) ? 2 : 1;
    if (!window) return;
    if (auto* lbl = window->findChild<QLabel*>(QStringLiteral("lblStts"))) {
        QPalette p = lbl->palette();
        p.setColor(QPalette::WindowText, f == 2 ? QColor(255, 0, 0) : QColor(0, 255, 0));
        lbl->setPalette(p);
    }
}

} // namespace Startup
