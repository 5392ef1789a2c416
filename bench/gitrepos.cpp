// Times the background analysis on a home folder of many small git repositories (3 commits,
// 20 sources, a small ignored node_modules and one modified file each): the model scans the home
// headless, then runs its whole analysis (project facts, project sizes, inspections). Each run
// follows one run of the floor: the same project facts read one repository after another, so the
// same git programs with nothing beside them. Prints the analysis's wall time and CPU time per
// repository (this process and every program below it) as ratios to the floor's, and the
// programs started per repository, counted by a small library preloaded into each of them
// (libbench_execcount.so, built beside this program).
//
//   bench_gitrepos [--repos N] [--runs N] [--home DIR]
//
// The home is generated once into DIR (default: gitrepos-home beside this program) and reused
// while its stamp matches the generator's version and the repository count.
#include "app/AppModel.h"
#include "app/BackgroundTask.h"
#include "inspectors/Inspector.h"
#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr int generatorVersion = 1;

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One repository: sources committed in three commits, node_modules ignored, one file changed.
const char* repoScript = R"(set -e
mkdir -p "$1/src" && cd "$1"
git init -q -b main .
printf 'node_modules/\n' > .gitignore
printf '{ "name": "app", "version": "1.0.0" }\n' > package.json
i=1
while [ $i -le 20 ]; do
    n=0
    while [ $n -lt 40 ]; do echo "export const value$n = $i * $n; // source line of the benchmark"; n=$((n + 1)); done > src/file$i.js
    i=$((i + 1))
done
git add -A && git commit -q -m "First version"
echo "// second" >> src/file1.js && git commit -q -am "Second version"
echo "// third" >> src/file2.js && git commit -q -am "Third version

A body line that says nothing about agents."
for p in left-pad is-odd tiny; do
    mkdir -p node_modules/$p/lib
    f=1
    while [ $f -le 8 ]; do echo "module.exports = $f; // $p" > node_modules/$p/lib/part$f.js; f=$((f + 1)); done
    printf '{ "name": "%s" }\n' $p > node_modules/$p/package.json
done
echo "// work in progress" >> src/file3.js
)";

bool generate(const QString& home, int repos) {
    const QString stampPath = home + QStringLiteral("/.bench-stamp");
    const QString stamp = QStringLiteral("gitrepos v%1 x%2").arg(generatorVersion).arg(repos);
    QFile stampFile(stampPath);
    if (stampFile.open(QIODevice::ReadOnly) && QString::fromUtf8(stampFile.readAll()) == stamp) return true;
    stampFile.close();
    std::printf("bench_gitrepos: generating %d repositories in %s\n", repos, qPrintable(home));
    std::fflush(stdout);
    QDir(home).removeRecursively();
    QDir().mkpath(home + QStringLiteral("/code"));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
    qputenv("GIT_AUTHOR_NAME", "Bench");
    qputenv("GIT_AUTHOR_EMAIL", "bench@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Bench");
    qputenv("GIT_COMMITTER_EMAIL", "bench@example.invalid");
    for (int i = 0; i < repos; ++i) {
        const QString dir = home + QStringLiteral("/code/app%1").arg(i, 3, 10, QLatin1Char('0'));
        const auto run = ProcessRunner::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QString::fromUtf8(repoScript), QStringLiteral("sh"), dir}, 120);
        if (!run.exitedWithZero) {
            std::fprintf(stderr, "bench_gitrepos: could not make %s\n", qPrintable(dir));
            return false;
        }
    }
    for (const char* name : {"GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_GLOBAL", "GIT_AUTHOR_NAME",
                             "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL"})
        qunsetenv(name);
    if (!stampFile.open(QIODevice::WriteOnly)) return false;
    stampFile.write(stamp.toUtf8());
    return true;
}

struct Run {
    double wall = 0; // from the published result to the last inspection's outcome
    double cpu = 0;  // the analysis's CPU time, this process and its children
    int projects = 0;
    QMap<QString, int> programs; // programs started during the analysis, by name
    int gitProjects = 0;
};

int count(const QMap<QString, int>& programs) {
    int started = 0;
    for (const int n : programs)
        started += n;
    return started;
}

QMap<QString, int> programsIn(const QString& execLog) {
    QMap<QString, int> programs;
    QFile log(execLog);
    if (log.open(QIODevice::ReadOnly))
        for (const QByteArray& name : log.readAll().split('\n'))
            if (!name.isEmpty()) ++programs[QString::fromUtf8(name)];
    return programs;
}

struct Floor {
    double wall = 0;
    double cpu = 0; // this process and its children
    int programs = 0;
};

// The facts of every repository, one after another.
Floor factsOneAtATime(const QStringList& roots, const QString& execLog) {
    QFile::remove(execLog);
    Floor floor;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    for (const QString& root : roots)
        Inspector::projectInfo(root);
    floor.wall = clock.nsecsElapsed() / 1e9;
    floor.cpu = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    floor.programs = count(programsIn(execLog));
    return floor;
}

bool everyProject(const AppModel& model, bool (*has)(const CleanupItem&)) {
    for (const auto& item : model.result()->items)
        if (item.isProject && item.projectRoot && !has(item)) return false;
    return true;
}

Run runOnce(const QString& execLog) {
    AppServices services = AppServices::live();
    QTemporaryDir settings;
    services.accessProbe = [] { return true; };
    services.checkRules = [](bool) {
        return QtFuture::makeReadyFuture(std::optional<RulesUpdater::Outcome>());
    };
    services.defaults = UserDefaults(settings.path() + QStringLiteral("/standard.conf"));
    services.secondDefaults = UserDefaults(settings.path() + QStringLiteral("/second.conf"));

    Run run;
    AppModel model(services);
    QElapsedTimer clock;
    QSet<QString> toInspect;
    double cpuAtResult = 0;
    // Right when the scan is published, before the model starts its analysis.
    QObject::connect(&model, &AppModel::isScanningChanged, &model, [&] {
        if (model.isScanning() || !model.result()) return;
        clock.restart();
        QFile::remove(execLog);
        cpuAtResult = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
        for (const auto& item : model.result()->items) {
            if (item.breakdown.kind != Breakdown::none && item.breakdown.kind != Breakdown::docker)
                toInspect.insert(item.id);
            if (item.isProject && item.projectRoot) ++run.projects;
        }
    });
    clock.start();
    model.scan();
    const auto inspected = [&] {
        for (const auto& id : std::as_const(toInspect)) {
            const auto at = model.inspections().constFind(id);
            if (at == model.inspections().constEnd() || at->state.kind == Inspection::State::loading)
                return false;
        }
        return true;
    };
    QElapsedTimer limit;
    limit.start();
    // The loop sleeps until an event comes, as the window's does, so that its CPU time is the
    // analysis's; the timer wakes it now and then in any case.
    QTimer wake;
    wake.start(50);
    while (limit.elapsed() < 900'000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (model.isScanning() || !model.result()) continue;
        if (everyProject(model, [](const CleanupItem& i) { return i.project.has_value(); }) &&
            everyProject(model, [](const CleanupItem& i) { return i.projectSize.has_value(); }) &&
            inspected())
            break;
    }
    BackgroundTask::pool().waitForDone();
    run.wall = clock.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - cpuAtResult;
    for (const auto& item : model.result()->items)
        if (item.isProject && item.project && item.project->isGit) ++run.gitProjects;
    run.programs = programsIn(execLog);
    return run;
}

// The analysis, sizes and inspections included, ends within this share of the floor's wall time
// (reading a few repositories at once must pay), and spends at most this many times the floor's
// CPU time per repository (reading more at once than pays shows as CPU time).
constexpr double wallGoal = 0.75;
constexpr double cpuGoal = 3.0;

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int repos = 300;
    int runs = 5;
    QString home = QCoreApplication::applicationDirPath() + QStringLiteral("/gitrepos-home");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--repos"))
            repos = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--home"))
            home = QDir(args[i + 1]).absolutePath();
    }
    if (!generate(home, repos)) return 1;

    const QString preload = QCoreApplication::applicationDirPath() + QStringLiteral("/libbench_execcount.so");
    QTemporaryDir scratch;
    const QString execLog = scratch.path() + QStringLiteral("/programs");
    if (QFile::exists(preload)) {
        qputenv("LD_PRELOAD", QFile::encodeName(preload));
        qputenv("DUSTREL_BENCH_EXECLOG", QFile::encodeName(execLog));
    } else {
        std::printf("bench_gitrepos: no %s; programs are not counted\n", qPrintable(preload));
    }
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path() + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch.path() + QStringLiteral("/cache")));

    QStringList roots;
    const QDir code(home + QStringLiteral("/code"));
    for (const QString& name : code.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        roots << code.filePath(name);
    factsOneAtATime(roots, execLog); // the caches warm, as for the analysis after its scan

    // In turn, so that a change of load falls on both alike.
    std::vector<double> wall, cpu, programs, floorWall, floorCpu, floorPrograms;
    Run last;
    for (int i = 0; i < runs; ++i) {
        const Floor floor = factsOneAtATime(roots, execLog);
        floorWall.push_back(floor.wall);
        floorCpu.push_back(floor.cpu / std::max<qsizetype>(1, roots.size()));
        floorPrograms.push_back(double(floor.programs) / std::max<qsizetype>(1, roots.size()));
        last = runOnce(execLog);
        const int n = std::max(1, last.projects);
        wall.push_back(last.wall);
        cpu.push_back(last.cpu / n);
        programs.push_back(double(count(last.programs)) / n);
    }
    QStringList byName;
    for (auto it = last.programs.cbegin(); it != last.programs.cend(); ++it)
        byName << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());

    const double w = median(wall), fw = median(floorWall), c = median(cpu), fc = median(floorCpu);
    std::printf("\nBackground analysis: %d projects (%d git) in %s, median of %d runs\n", last.projects,
                last.gitProjects, qPrintable(home), runs);
    std::printf("  floor: the same project facts one repository at a time, run before each analysis\n");
    std::printf("  %-32s %9s %9s %7s\n", "", "analysis", "floor", "ratio");
    std::printf("  %-32s %7.3f s %7.3f s %6.2fx   goal at most %.2fx: %s\n", "wall time", w, fw, w / fw,
                wallGoal, verdict(w <= wallGoal * fw));
    std::printf("  %-32s %7.4f s %7.4f s %6.2fx   goal at most %.2fx: %s\n", "CPU time per repository", c, fc,
                c / fc, cpuGoal, verdict(c <= cpuGoal * fc));
    std::printf("  %-32s %9.1f %9.1f           goal at most 3: %s\n", "programs started per repository",
                median(programs), median(floorPrograms), verdict(median(programs) <= 3));
    std::printf("  %-32s %s\n", "programs started (last analysis)",
                qPrintable(byName.join(QStringLiteral(", "))));
    std::printf("  (the seconds depend on the machine and its load; the ratios and goals do not)\n");
    return 0;
}
