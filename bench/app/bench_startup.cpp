// Start-up of the program on the sample folder:
//  - the whole process, from starting the executable to the first paint of
//    its main window (with BREVIX_EXIT_AFTER_PAINT set it prints when that
//    was and ends), against a bare Qt main window program doing the same
//    (and, for reference, the bare window with menus and a status message),
//    the program both as the machine grants it large pages and with large
//    pages refused to it (PR_SET_THP_DISABLE, as a service manager or a
//    container may set). The programs run in turn, one of each per round,
//    and each ratio is the median of the rounds' own ratios: a round's runs
//    meet the same load of the machine. The CPU time of each process (user
//    and system, from the kernel's account of the ended child) is the
//    steadier figure on a shared machine; the goal is held against both;
//  - the file key's derivation alone, part of every start, each in a fresh
//    process, by the default path against each library forced, again as
//    granted and with large pages refused;
//  - in this process, the steps up to an idle main window, the company
//    selection, and a second load of the main window.
// BENCH_SMALLEST=1: one round of each.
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
#include "Smallest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <vector>

#include <sys/prctl.h>
#include <sys/resource.h>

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

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The child runs with large pages refused to it, whatever the machine offers.
void refuseLargePages(QProcess& p) {
    p.setChildProcessModifier([] { prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); });
}

// Milliseconds from starting a program that prints "painted <CLOCK_MONOTONIC
// ns>" at its first paint to that paint, and the CPU time it took.
ProcessRun runToFirstPaint(const QString& program, const QString& home, const QStringList& args = {},
                           bool noLargePages = false) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVIX_HOME"), home);
    env.insert(QStringLiteral("BREVIX_EXIT_AFTER_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    if (noLargePages) refuseLargePages(p);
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

double med(const std::vector<double>& v) {
    return v.empty() ? 0.0 : median(v);
}

// "met", or on which clock it was not.
const char* verdict(double wallRatio, double cpuRatio, double goal) {
    const bool wall = wallRatio > 0 && wallRatio <= goal, cpu = cpuRatio > 0 && cpuRatio <= goal;
    return wall && cpu ? "met" : wall ? "not met on cpu" : cpu ? "not met on wall" : "not met";
}

// The runs of one program, and the rounds' ratios against the bare window
// with text, on the wall clock and on CPU time.
struct Side {
    std::vector<double> ms, cpu, ratio, ratioCpu;
    void add(const ProcessRun& r, const ProcessRun& against) {
        ms.push_back(r.ms);
        cpu.push_back(r.cpu);
        if (against.ms > 0) ratio.push_back(r.ms / against.ms);
        if (against.cpu > 0) ratioCpu.push_back(r.cpu / against.cpu);
    }
};

void benchProcesses(const QString& home) {
    const QString exe = QStringLiteral(BREVIX_EXE), bare = QStringLiteral(BREVIX_BARE_WINDOW);
    runToFirstPaint(exe, home); // the files and libraries into the page cache
    runToFirstPaint(bare, home);
    Side program, refused, window, withText;
    std::vector<double> ratio, ratioCpu; // the program against the bare window, per round
    for (int i = 0; i < bench::rounds(15); ++i) {
        const ProcessRun a = runToFirstPaint(exe, home);
        const ProcessRun n = runToFirstPaint(exe, home, {}, true);
        const ProcessRun b = runToFirstPaint(bare, home);
        const ProcessRun c = runToFirstPaint(bare, home, {QStringLiteral("--text")});
        program.add(a, c);
        refused.add(n, c);
        window.add(b, c);
        withText.add(c, c);
        if (b.ms > 0) ratio.push_back(a.ms / b.ms);
        if (b.cpu > 0) ratioCpu.push_back(a.cpu / b.cpu);
    }
    printf("process_to_painted_main_window: %.1f ms (cpu %.1f ms)\n", med(program.ms), med(program.cpu));
    printf("process_to_painted_main_window_no_large_pages: %.1f ms (cpu %.1f ms)\n", med(refused.ms),
           med(refused.cpu));
    printf("process_to_painted_bare_window: %.1f ms (cpu %.1f ms)\n", med(window.ms), med(window.cpu));
    printf("process_to_painted_main_window ratio: %.2f (cpu %.2f; medians of the rounds' ratios)\n",
           med(ratio), med(ratioCpu));
    // Reference: the bare window with a menu bar and a status message.
    printf("process_to_painted_bare_window_with_text: %.1f ms (cpu %.1f ms)\n", med(withText.ms),
           med(withText.cpu));
    // The goal: the program painted at most 1.5 times as late as the bare
    // window with text, on the wall clock and on CPU time, whether or not
    // large pages are granted.
    constexpr double kGoal = 1.5;
    for (const auto& [name, side] : {std::pair{"", &program}, std::pair{"_no_large_pages", &refused}})
        printf("process_to_painted_main_window%s_vs_bare_with_text ratio: %.2f (cpu %.2f; goal %.1f: %s)\n",
               name, med(side->ratio), med(side->ratioCpu), kGoal,
               verdict(med(side->ratio), med(side->ratioCpu), kGoal));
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
// never touched before. Prints the CPU and wall milliseconds it took, and 1
// when libargon2 derived the key (its work area was given back), else 0.
int deriveOnce(const QByteArray& memory) {
    bool argon2 = false;
    db::watchKeyWorkArea([&argon2](const unsigned char*, size_t) { argon2 = true; });
    const double cpu = threadCpuMs(), wall = monotonicMs();
    if (db::deriveFileKey(QByteArrayLiteral("bench-startup"), keyMemoryNamed(memory)).isEmpty()) return 1;
    printf("%.3f %.3f %d\n", threadCpuMs() - cpu, monotonicMs() - wall, argon2 ? 1 : 0);
    return 0;
}

struct KeyRun {
    double cpu = 0, wall = 0;
    bool argon2 = false;
};

KeyRun deriveInFreshProcess(const QString& self, const char* memory, bool noLargePages) {
    QProcess p;
    if (noLargePages) refuseLargePages(p);
    p.start(self, {QStringLiteral("--key-once"), QString::fromLatin1(memory)});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fprintf(stderr, "the key derivation (%s) did not end cleanly\n", memory);
        std::exit(1);
    }
    const QList<QByteArray> f = p.readAllStandardOutput().simplified().split(' ');
    if (f.size() != 3) {
        fprintf(stderr, "the key derivation (%s) printed no figures\n", memory);
        std::exit(1);
    }
    return {f[0].toDouble(), f[1].toDouble(), f[2] == "1"};
}

// The file key's derivation, which every start does before the company list
// can be read, each in a fresh process (cold, as the clerk's start meets it):
// the program's default path, libsodium and libargon2 on large pages where
// granted, in turn, one of each per round; as the machine grants large pages
// and with them refused. The goal: the default within 10% of the quicker
// library, on CPU time and on the wall clock (the default first checks what
// it was granted).
void benchKeyDerivation(const QString& self) {
    constexpr double kGoal = 1.1;
    const bool offered = db::largePagesOffered();
    for (const bool noLargePages : {false, true}) {
        std::vector<double> cpu[3], wall[3], ratioCpu, ratioWall;
        int byArgon2 = 0;
        const char* const paths[3] = {"any", "small", "large"};
        const int rounds = bench::rounds(15);
        for (int i = 0; i < rounds; ++i)
            for (int k = 0; k < 3; ++k) {
                const KeyRun run = deriveInFreshProcess(self, paths[k], noLargePages);
                cpu[k].push_back(run.cpu);
                wall[k].push_back(run.wall);
                if (k == 0 && run.argon2) ++byArgon2;
            }
        // The quicker library by its median CPU time; each round's default against it.
        const int quicker = med(cpu[1]) <= med(cpu[2]) ? 1 : 2;
        for (int i = 0; i < rounds; ++i) {
            if (cpu[quicker][i] > 0) ratioCpu.push_back(cpu[0][i] / cpu[quicker][i]);
            if (wall[quicker][i] > 0) ratioWall.push_back(wall[0][i] / wall[quicker][i]);
        }
        const double rc = med(ratioCpu), rw = med(ratioWall);
        printf("file_key_derivation_cold%s: cpu %.1f ms, wall %.1f ms by default (libargon2 in %d of %d "
               "rounds; large pages %s); libsodium cpu %.1f ms, wall %.1f ms; libargon2 cpu %.1f ms, wall "
               "%.1f ms; default against %s ratio %.2f (wall %.2f; goal %.1f: %s)\n",
               noLargePages ? "_no_large_pages" : "", med(cpu[0]), med(wall[0]), byArgon2, rounds,
               noLargePages ? "refused"
               : offered    ? "offered"
                            : "not offered",
               med(cpu[1]), med(wall[1]), med(cpu[2]), med(wall[2]), quicker == 1 ? "libsodium" : "libargon2",
               rc, rw, kGoal, verdict(rw, rc, kGoal));
    }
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
