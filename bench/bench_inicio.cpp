// Start-up: from launching the program to its first window (the login) drawn, against a floor that opens the
// same database and shows one empty window (startup_floor). Whole processes, alternated, both ending as soon
// as their first window has been drawn. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_inicio && build-release/bench/bench_inicio [runs]
//
// Without a display it runs on the offscreen platform; under X (xvfb-run) it draws for real. It prints the
// median time of each and their ratio; the program should take at most twice the floor.

#include "benchsupport.h"
#include "foundation/databasecreation.h"
#include "platform/database.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace talvora::bench;

namespace {

// Milliseconds from starting `program` to its end; negative when it failed or hung.
double launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display everything runs on the offscreen platform, this process and the ones it starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = intArgument(argc, argv, 1, 40);

    // The program in a folder of its own, so that its database is made there and nowhere else.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("talvora"));
    if (!QFile::copy(QStringLiteral(TALVORA_PROGRAM), program)) {
        std::fprintf(stderr, "cannot copy %s\n", TALVORA_PROGRAM);
        return 1;
    }
    const QString floor = QStringLiteral(TALVORA_STARTUP_FLOOR);
    const QString database = folder.filePath(QStringLiteral("Dados.db"));

    // The starting database, made here: a first run of the program would ask for its administrator.
    talvora::ProgramFolder::set(folder.path());
    talvora::Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + database);
    const auto made = talvora::DatabaseCreation::prepare(
        [] { return std::optional<talvora::Administrator>({QStringLiteral("ADMINISTRADOR"), QStringLiteral("bench123")}); });
    talvora::Database::close();
    if (made.outcome != talvora::DatabaseCreation::Outcome::Created) {
        std::fprintf(stderr, "the starting database was not made: %s\n", qPrintable(made.detail));
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALVORA_BENCH_EXIT_WHEN_DRAWN"), QStringLiteral("1"));

    // Two runs of each warm the disk cache.
    for (int i = 0; i < 2; ++i) {
        if (launch(program, {}, environment) < 0 || launch(floor, {database}, environment) < 0) {
            std::fprintf(stderr, "a start-up failed (platform %s)\n",
                         qPrintable(QGuiApplication::platformName()));
            return 1;
        }
    }

    std::vector<double> programTimes, floorTimes;
    for (int i = 0; i < runs; ++i) {
        // Alternated, each going first every other round, so that neither always meets a warmer machine.
        const bool programFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isProgram = (k == 0) == programFirst;
            const double ms = isProgram ? launch(program, {}, environment) : launch(floor, {database}, environment);
            if (ms < 0) {
                std::fprintf(stderr, "a start-up failed\n");
                return 1;
            }
            (isProgram ? programTimes : floorTimes).push_back(ms);
        }
    }

    const double p = median(programTimes);
    const double f = median(floorTimes);
    std::printf("start-up to the first window drawn, median of %d alternated runs (platform %s)\n", runs,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  floor (database and one empty window)  %8.1f ms\n", f);
    std::printf("  program (login window)                 %8.1f ms\n", p);
    std::printf("  ratio                                  %8.2f x   (target: at most 2)\n", p / f);
    return 0;
}
