// Start-up of the program on the sample folder:
//  - the whole process, from starting the executable to the first paint of
//    its main window (with BREVIX_EXIT_AFTER_PAINT set it prints when that
//    was and ends), against a bare Qt main window program doing the same
//    (and the bare window with menus and a status message, the goal's
//    baseline), the program both as the machine grants it large pages and
//    with large pages refused to it (PR_SET_THP_DISABLE, as a service manager
//    or a container may set), each against the baseline run the same way.
//    Each program is started by fork, then exec; a refusal is set in the
//    child between the two, so this benchmark keeps its own large pages (it
//    checks that it does, and the bare window and the key derivation say how
//    they ran). The programs run in turn, one of each per round,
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
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ProcessRun {
    double ms = 0;  // start to first paint
    double cpu = 0; // CPU milliseconds of the whole process (it ends after the paint)
};

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

bool largePagesRefusedHere() {
    return prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1;
}

// The "granted" rounds start their programs as this process runs: it must
// not run with large pages refused itself (a refusal set for a child in a
// vfork-style start lands here, and every later child inherits it).
void requireLargePagesHere(const char* when) {
    if (!largePagesRefusedHere()) return;
    fprintf(stderr, "bench_startup runs with large pages refused (%s): its figures as granted would not be\n",
            when);
    std::exit(1);
}

// Exit status of a child that could not refuse itself large pages.
constexpr int kRefusalFailed = 125;

// What a started program printed and what it cost.
struct Started {
    QByteArray out;
    double startedMs = 0; // CLOCK_MONOTONIC when it was started
    double cpu = 0;       // user and system CPU milliseconds of the ended process
};

// Runs `program` to its end in a child of its own, stdout read, stderr
// discarded. The child is forked, not vforked, and with `noLargePages` it
// refuses itself large pages (PR_SET_THP_DISABLE, kept across exec) before
// it execs: the setting reaches the started program only. Ends this
// benchmark when the program does not end cleanly within 30 s.
Started runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   bool noLargePages) {
    // Everything the child needs is made before the fork.
    std::vector<QByteArray> argStore{QFile::encodeName(program)}, envStore;
    for (const QString& a : args)
        argStore.push_back(a.toLocal8Bit());
    for (const QString& e : env.toStringList())
        envStore.push_back(e.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0 || pipe2(out, O_CLOEXEC) != 0) {
        perror("bench_startup: pipe");
        std::exit(1);
    }
    Started s;
    s.startedMs = monotonicMs();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("bench_startup: fork");
        std::exit(1);
    }
    if (pid == 0) {
        if (noLargePages &&
            (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0 || prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) != 1))
            _exit(kRefusalFailed);
        if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(devNull, STDERR_FILENO) < 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(devNull);
    const double deadline = s.startedMs + 30000;
    bool timedOut = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        const int wait = int(std::max(0.0, deadline - monotonicMs()));
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        char buf[4096];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        s.out.append(buf, n);
    }
    close(out[0]);
    int status = 0;
    rusage u{};
    while (wait4(pid, &status, 0, &u) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s did not end cleanly%s\n", qPrintable(program),
                WIFEXITED(status) && WEXITSTATUS(status) == kRefusalFailed
                    ? ": large pages could not be refused to it"
                    : "");
        std::exit(1);
    }
    s.cpu =
        (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    return s;
}

// The value after `key ` on a line of `out`; empty when no line has it.
QByteArray printed(const QByteArray& out, const QByteArray& key) {
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith(key + ' ')) return line.mid(key.size() + 1).trimmed();
    return {};
}

// Milliseconds from starting a program that prints "painted <CLOCK_MONOTONIC
// ns>" at its first paint to that paint, and the CPU time it took. A program
// that also says whether it ran with large pages refused ("large_pages_refused
// 0|1", the bare window) must have run as asked.
ProcessRun runToFirstPaint(const QString& program, const QString& home, const QStringList& args = {},
                           bool noLargePages = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BREVIX_HOME"), home);
    env.insert(QStringLiteral("BREVIX_EXIT_AFTER_PAINT"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Started s = runProgram(program, args, env, noLargePages);
    const QByteArray painted = printed(s.out, "painted");
    if (painted.isEmpty()) {
        fprintf(stderr, "%s did not say when it painted\n", qPrintable(program));
        std::exit(1);
    }
    if (const QByteArray refused = printed(s.out, "large_pages_refused");
        !refused.isEmpty() && refused != (noLargePages ? "1" : "0")) {
        fprintf(stderr, "%s ran with large pages %s, where they were to be %s\n", qPrintable(program),
                refused == "1" ? "refused" : "granted", noLargePages ? "refused" : "granted");
        std::exit(1);
    }
    return {painted.toLongLong() / 1e6 - s.startedMs, s.cpu};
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

// The runs of one program, and the rounds' ratios against a baseline run
// of the same round, on the wall clock and on CPU time.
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
    const QStringList text{QStringLiteral("--text")};
    requireLargePagesHere("before the start-up rounds");
    runToFirstPaint(exe, home); // the files and libraries into the page cache
    runToFirstPaint(bare, home);
    // Each against the bare window with text run as it was: large pages
    // granted to both, or refused to both.
    Side program, refused, window, withText, withTextRefused;
    std::vector<double> ratio, ratioCpu; // the program against the bare window, per round
    for (int i = 0; i < bench::rounds(15); ++i) {
        const ProcessRun a = runToFirstPaint(exe, home);
        const ProcessRun n = runToFirstPaint(exe, home, {}, true);
        const ProcessRun b = runToFirstPaint(bare, home);
        const ProcessRun c = runToFirstPaint(bare, home, text);
        const ProcessRun d = runToFirstPaint(bare, home, text, true);
        requireLargePagesHere("after a round");
        program.add(a, c);
        refused.add(n, d);
        window.add(b, c);
        withText.add(c, c);
        withTextRefused.add(d, d);
        if (b.ms > 0) ratio.push_back(a.ms / b.ms);
        if (b.cpu > 0) ratioCpu.push_back(a.cpu / b.cpu);
    }
    printf("process_to_painted_main_window: %.1f ms (cpu %.1f ms)\n", med(program.ms), med(program.cpu));
    printf("process_to_painted_main_window_no_large_pages: %.1f ms (cpu %.1f ms)\n", med(refused.ms),
           med(refused.cpu));
    printf("process_to_painted_bare_window: %.1f ms (cpu %.1f ms)\n", med(window.ms), med(window.cpu));
    printf("process_to_painted_main_window ratio: %.2f (cpu %.2f; medians of the rounds' ratios)\n",
           med(ratio), med(ratioCpu));
    // The baselines: the bare window with a menu bar and a status message.
    printf("process_to_painted_bare_window_with_text: %.1f ms (cpu %.1f ms)\n", med(withText.ms),
           med(withText.cpu));
    printf("process_to_painted_bare_window_with_text_no_large_pages: %.1f ms (cpu %.1f ms)\n",
           med(withTextRefused.ms), med(withTextRefused.cpu));
    // The goal: the program painted at most 1.5 times as late as the bare
    // window with text, on the wall clock and on CPU time, whether or not
    // large pages are granted (to both).
    constexpr double kGoal = 1.5;
    for (const auto& [name, side] : {std::pair{"", &program}, std::pair{"_no_large_pages", &refused}})
        printf("process_to_painted_main_window%s_vs_bare_with_text%s ratio: %.2f (cpu %.2f; goal %.1f: %s)\n",
               name, name, med(side->ratio), med(side->ratioCpu), kGoal,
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
// never touched before. Prints the CPU and wall milliseconds it took, 1
// when libargon2 derived the key (its work area was given back), else 0,
// and 1 when this process ran with large pages refused, else 0.
int deriveOnce(const QByteArray& memory) {
    bool argon2 = false;
    db::watchKeyWorkArea([&argon2](const unsigned char*, size_t) { argon2 = true; });
    const double cpu = threadCpuMs(), wall = monotonicMs();
    if (db::deriveFileKey(QByteArrayLiteral("bench-startup"), keyMemoryNamed(memory)).isEmpty()) return 1;
    printf("%.3f %.3f %d %d\n", threadCpuMs() - cpu, monotonicMs() - wall, argon2 ? 1 : 0,
           largePagesRefusedHere() ? 1 : 0);
    return 0;
}

struct KeyRun {
    double cpu = 0, wall = 0;
    bool argon2 = false;
};

KeyRun deriveInFreshProcess(const QString& self, const char* memory, bool noLargePages) {
    const Started s = runProgram(self, {QStringLiteral("--key-once"), QString::fromLatin1(memory)},
                                 QProcessEnvironment::systemEnvironment(), noLargePages);
    const QList<QByteArray> f = s.out.simplified().split(' ');
    if (f.size() != 4) {
        fprintf(stderr, "the key derivation (%s) printed no figures\n", memory);
        std::exit(1);
    }
    if (f[3] != (noLargePages ? "1" : "0")) {
        fprintf(stderr, "the key derivation (%s) ran with large pages %s, where they were to be %s\n", memory,
                f[3] == "1" ? "refused" : "granted", noLargePages ? "refused" : "granted");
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
        requireLargePagesHere("before the key derivation rounds");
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
