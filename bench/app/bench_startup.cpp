// Start-up of the program on the sample folder:
//  - the whole process, from starting the executable to the first paint of
//    its main window (with BREVIX_EXIT_AFTER_PAINT set it prints when that
//    was and ends), against a bare Qt main window program doing the same
//    (and, for reference, the bare window with menus and a status message).
//    The programs run in turn, one of each per round, and each ratio is the
//    median of the rounds' own ratios: a round's runs meet the same load of
//    the machine. The CPU time of each process (user and system, from the
//    kernel's account of the ended child) is the steadier figure on a
//    shared machine;
//  - the file key's derivation alone, part of every start, each in a fresh
//    process, by the default path against the other;
//  - in this process, the steps up to an idle main window, the company
//    selection, and a second load of the main window.
#include "company/Register.h"
#include "company/Selection.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Paths.h"
#include "core/Register.h"
#include "core/Startup.h"
#include "platform/db/FileKey.h"
#include "platform/ui/MsgBox.h"

#include "MkData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

struct ProcessRun {
    double ms = 0;  // start to first paint
    double cpu = 0; // CPU milliseconds of the whole process (it ends after the paint)
};

double childCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Milliseconds from starting a program that prints "painted <CLOCK_MONOTONIC
// ns>" at its first paint to that paint, and the CPU time it took.
ProcessRun runToFirstPaint(const QString& program, const QString& home, const QStringList& args = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVIX_HOME"), home);
    env.insert(QStringLiteral("BREVIX_EXIT_AFTER_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    const double cpuBefore = childCpuMs();
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fprintf(stderr, "%s did not end cleanly after its first paint\n", qPrintable(program));
        std::exit(1);
    }
    const QByteArray outText = p.readAllStandardOutput();
    const int at = outText.indexOf("painted ");
    if (at < 0) {
        fprintf(stderr, "%s did not say when it painted\n", qPrintable(program));
        std::exit(1);
    }
    const qint64 painted = outText.mid(at + 8).trimmed().split('\n').first().toLongLong();
    return {(painted - (qint64(start.tv_sec) * 1000000000LL + start.tv_nsec)) / 1e6,
            childCpuMs() - cpuBefore};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void benchProcesses(const QString& home) {
    const QString exe = QStringLiteral(BREVIX_EXE), bare = QStringLiteral(BREVIX_BARE_WINDOW);
    runToFirstPaint(exe, home); // the files and libraries into the page cache
    runToFirstPaint(bare, home);
    std::vector<double> program, window, withText, programCpu, windowCpu, withTextCpu;
    std::vector<double> ratio, ratioText, ratioCpu, ratioTextCpu; // per round
    for (int i = 0; i < 15; ++i) {
        const ProcessRun a = runToFirstPaint(exe, home);
        const ProcessRun b = runToFirstPaint(bare, home);
        const ProcessRun c = runToFirstPaint(bare, home, {QStringLiteral("--text")});
        program.push_back(a.ms);
        window.push_back(b.ms);
        withText.push_back(c.ms);
        programCpu.push_back(a.cpu);
        windowCpu.push_back(b.cpu);
        withTextCpu.push_back(c.cpu);
        if (b.ms > 0) ratio.push_back(a.ms / b.ms);
        if (c.ms > 0) ratioText.push_back(a.ms / c.ms);
        if (b.cpu > 0) ratioCpu.push_back(a.cpu / b.cpu);
        if (c.cpu > 0) ratioTextCpu.push_back(a.cpu / c.cpu);
    }
    auto med = [](const std::vector<double>& v) { return v.empty() ? 0.0 : median(v); };
    printf("process_to_painted_main_window: %.1f ms (cpu %.1f ms)\n", med(program), med(programCpu));
    printf("process_to_painted_bare_window: %.1f ms (cpu %.1f ms)\n", med(window), med(windowCpu));
    printf("process_to_painted_main_window ratio: %.2f (cpu %.2f; medians of the rounds' ratios)\n",
           med(ratio), med(ratioCpu));
    // Reference: the bare window with a menu bar and a status message.
    printf("process_to_painted_bare_window_with_text: %.1f ms (cpu %.1f ms)\n", med(withText),
           med(withTextCpu));
    // The goal: the program painted at most 1.5 times as late as the bare
    // window with text, on the wall clock and on CPU time (the steadier one).
    constexpr double kGoal = 1.5;
    printf("process_to_painted_main_window_vs_bare_with_text ratio: %.2f (cpu %.2f; goal %.1f: %s)\n",
           med(ratioText), med(ratioTextCpu), kGoal, med(ratioTextCpu) <= kGoal ? "met" : "not met");
    fflush(stdout);
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

db::KeyMemory keyMemoryNamed(const QByteArray& name) {
    return name == "large"   ? db::KeyMemory::LargePages
           : name == "small" ? db::KeyMemory::SmallPages
                             : db::KeyMemory::Any;
}

// One derivation in this fresh process, as a start meets it: its work area
// never touched before. Prints the CPU milliseconds it took.
int deriveOnce(const QByteArray& memory) {
    const double before = threadCpuMs();
    if (db::deriveFileKey(QByteArrayLiteral("bench-startup"), keyMemoryNamed(memory)).isEmpty()) return 1;
    printf("%.3f\n", threadCpuMs() - before);
    return 0;
}

double deriveInFreshProcess(const QString& self, const char* memory) {
    QProcess p;
    p.start(self, {QStringLiteral("--key-once"), QString::fromLatin1(memory)});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fprintf(stderr, "the key derivation (%s) did not end cleanly\n", memory);
        std::exit(1);
    }
    return p.readAllStandardOutput().trimmed().toDouble();
}

// The file key's derivation, which every start does before the company list
// can be read, each in a fresh process (cold, as the clerk's start meets it):
// CPU milliseconds of the program's default against the other path, in turn,
// one of each per round.
void benchKeyDerivation(const QString& self) {
    const bool large = db::largePagesOffered();
    const char* other = large ? "small" : "large";
    std::vector<double> byDefault, byOther, ratio;
    for (int i = 0; i < 15; ++i) {
        const double a = deriveInFreshProcess(self, "any");
        const double b = deriveInFreshProcess(self, other);
        byDefault.push_back(a);
        byOther.push_back(b);
        if (b > 0) ratio.push_back(a / b);
    }
    // The goal: the default no slower than the other path.
    const double r = ratio.empty() ? 0.0 : median(ratio);
    printf("file_key_derivation_cold: cpu %.1f ms by default (%s; %s %.1f ms; ratio %.2f, goal 1.0: %s)\n",
           median(byDefault), large ? "libargon2 on 2 MiB pages" : "libsodium, no large pages offered",
           large ? "libsodium" : "libargon2", median(byOther), r, r <= 1.0 ? "met" : "not met");
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--key-once") == 0) return deriveOnce(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    QTemporaryDir dir;
    mkdata::buildSample(dir.path());
    benchProcesses(dir.path());
    benchKeyDerivation(QCoreApplication::applicationFilePath());
    Paths::setProgramFolder(dir.path());
    ui::setPromptHandler([](const ui::Prompt&) { return ui::mb::OK; });

    QElapsedTimer t;
    t.start();
    if (!Startup::LoadConfiguredPassword()) return 1;
    Startup::InitGlobals();
    core::registerWindows();
    company::registerWindows();
    auto* w = new MDIPur;
    if (!w->load()) return 1;
    w->show();
    QApplication::processEvents();
    printf("startup_to_idle_main_window: %.1f ms\n", t.nsecsElapsed() / 1e6);
    QElapsedTimer sel;
    sel.start();
    const company::SelectOutcome r = company::SelectCompany(Globals::cnSysDb, 1, 2);
    if (!r.ok) return 1;
    QApplication::processEvents();
    printf("company_selection_in_startup: %.1f ms\n", sel.nsecsElapsed() / 1e6);
    printf("startup_with_company_selected: %.1f ms\n", t.nsecsElapsed() / 1e6);
    for (QWidget* open : w->openWindows())
        open->close();

    // The same load again in this process: the key is already derived.
    delete w;
    Globals::cnSysDb.close();
    Globals::cnSysDb2.close();
    Globals::cnDatSet.close();
    t.restart();
    w = new MDIPur;
    if (!w->load()) return 1;
    w->show();
    QApplication::processEvents();
    printf("main_window_load_warm: %.1f ms\n", t.nsecsElapsed() / 1e6);
    delete w;
    return 0;
}
