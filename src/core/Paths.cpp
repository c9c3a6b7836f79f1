/*
 * Resolves the program folder and builds paths to files in it. The folder set by setProgramFolder
 * wins, then the environment variable, then the executable's folder; inFolder builds a path only
 * for names that isBareName accepts.
 */
#include "core/Paths.h"

#include "platform/datafiles/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Paths {

namespace {
QString g_folder;
}

QString programFolder() {
    if (!g_folder.isEmpty()) return g_folder;
    const QString env = qEnvironmentVariable("BREVIX_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) {
    // An empty folder clears the override, so programFolder reads the environment again.
    g_folder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

bool isBareName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    if (name.contains(QLatin1String(".."))) return false;
    return !name.contains(QChar(0));
}

QString inFolder(const QString& folder, const QString& name) {
    QString bare = name;
    // Leading separators are dropped before the check, so "\A.MDB" passes while "X\A.MDB" is
    // refused.
    while (bare.startsWith(QLatin1Char('\\')) || bare.startsWith(QLatin1Char('/')))
        bare.remove(0, 1);
    if (!isBareName(bare)) return {};
    QDir dir(folder);
    const QString exact = dir.filePath(bare);
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(bare, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    // No file matches, so the path keeps the spelling given.
    return exact;
}

QString configuredPassword(const QString& folder) {
    return datafiles::readFolderIni(folder).password;
}

} // namespace Paths
