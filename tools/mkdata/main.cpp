// mkdata --templates <folder>          the template files, Settings.mdb and brevix.ini
// mkdata --sample <folder> [--force]   the sample companies, into a folder without
//                                      companies (--force: replacing its installation files)
#include "MkData.h"
#include "ToolText.h"

#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

int usage() {
    QTextStream(stderr) << "usage: mkdata --templates <folder>\n"
                           "       mkdata --sample <folder> [--force]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    if (args.size() != 2) return usage();
    const QString mode = args[0];
    const QString folder = QDir(args[1]).absolutePath();
    QTextStream err(stderr);

    try {
        QElapsedTimer timer;
        timer.start();
        if (mode == QLatin1String("--templates")) {
            mkdata::buildTemplates(folder);
        } else if (mode == QLatin1String("--sample")) {
            for (const QString& note : mkdata::buildSample(folder, force))
                err << "mkdata: " << note << "\n";
        } else {
            return usage();
        }
        QTextStream(stdout) << "mkdata: " << mode.mid(2) << " written to " << folder << " in "
                            << timer.elapsed() << " ms\n";
    } catch (const db::DbError& e) {
        // Files held by others stop a run before it changes anything.
        err << "mkdata: " << (db::IsBusy(e) ? tools::unchangedText(e) : db::ClerkText(e, db::Undone::Step))
            << "\n";
        return 1;
    }
    return 0;
}
