// The copy of the database that a backup archives, taken two ways, against `zip -3` of the same file:
// VACUUM INTO (the database rebuilt into the copy) and SQLite's online-backup API (its pages copied under
// one read transaction). Then the whole archive as the backup writes it (a copy of the clinic's database
// and of the finance program's, and zip at level 3 of the folder's own files and of its eSocial folder)
// against `zip -r -3` of the same folder. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_backup && build-release/bench/bench_backup [megabytes] [runs] [events]
//
// Needs the `zip` program. It prints the median time of each step and its ratio to `zip -3`.

#include "benchsupport.h"
#include "platform/sqlitecopy.h"
#include "platform/ziparchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace talvora;
using talvora::bench::intArgument;
using talvora::bench::median;

namespace {

// A clinic's database grown to about `megabytes`: people with names, documents and notes, dates and
// amounts, and the indexes a register keeps.
bool buildDatabase(const QString &path, int megabytes)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    // Both indexes exist before the first row, so their entries arrive in random order and split
    // pages as in a register in use. VACUUM INTO packs such pages again, while the online backup
    // copies them as they are.
    sqlite3_exec(db,
                 "CREATE TABLE ASO (id INTEGER PRIMARY KEY AUTOINCREMENT, Cod_Func INTEGER, empresa_codigo INTEGER, "
                 "nome TEXT, cpf TEXT, data_exame TEXT, resultado TEXT, observacoes TEXT, valor REAL);"
                 "CREATE INDEX ASO_nome ON ASO (nome); CREATE INDEX ASO_data ON ASO (data_exame);",
                 nullptr, nullptr, nullptr);
    static const char *const first[] = {"MARIA", "JOSÉ", "ANA", "JOÃO", "FRANCISCA", "ANTÔNIO", "ADRIANA", "CARLOS"};
    static const char *const last[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES", "LIMA"};
    static const char *const words[] = {"apto", "sem", "restrições", "audiometria", "normal", "acuidade", "visual",
                                        "retorno", "ao", "trabalho", "exame", "periódico", "admissional", "ruído"};
    // The fixed seed gives the same sequence of rows on every run, so timings of different runs
    // compare the same data. The smaller finance database starts with the same rows as the
    // clinic's.
    QRandomGenerator random(17);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ASO (Cod_Func, empresa_codigo, nome, cpf, data_exame, resultado, observacoes, valor) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    // Widened to 64 bits before the shift, since 2048 MB would already overflow an int. 200 MB
    // gives 209,715,200 bytes.
    const qint64 target = qint64(megabytes) << 20;
    for (int row = 0;; ++row) {
        // The file's size is looked at only here, once per 20,000 rows and just after a commit, so
        // the database ends somewhat above the target. At row 0 this closes the empty transaction
        // opened above. Leaving the loop keeps a new transaction open, which the final COMMIT
        // ends.
        if (row % 20000 == 0) {
            sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
            if (QFileInfo(path).size() >= target)
                break;
        }
        const QByteArray name = QByteArray(first[random.bounded(8)]) + ' ' + last[random.bounded(8)] + ' ' + last[random.bounded(8)];
        const QByteArray cpf = QByteArray::number(random.bounded(100000000, 999999999)) + "-" + QByteArray::number(random.bounded(10, 99));
        // The upper bound of bounded() is excluded: years run from 2010 to 2026, months from 01 to
        // 12 and days from 01 to 28, so each date exists in its month.
        const QByteArray date = QStringLiteral("20%1-%2-%3").arg(random.bounded(10, 27)).arg(random.bounded(1, 13), 2, 10, QLatin1Char('0'))
                                    .arg(random.bounded(1, 29), 2, 10, QLatin1Char('0')).toUtf8();
        QByteArray notes;
        for (int w = random.bounded(10, 30); w > 0; --w)
            notes += QByteArray(words[random.bounded(14)]) + ' ';
        sqlite3_bind_int(insert, 1, row);
        sqlite3_bind_int(insert, 2, random.bounded(1, 500));
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
        sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, cpf.constData(), int(cpf.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        // Zero comes up about once in ten draws and gives "Inapto". The literals live as long as
        // the program, so SQLITE_STATIC spares the copy.
        sqlite3_bind_text(insert, 6, random.bounded(10) ? "Apto" : "Inapto", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 7, notes.constData(), int(notes.size()), SQLITE_TRANSIENT);
        // Drawn in hundredths: 4000 to 24999 gives 40.00 to 249.99.
        sqlite3_bind_double(insert, 8, random.bounded(4000, 25000) / 100.0);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it for
        // the next row.
        sqlite3_reset(insert);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(insert);
    // The checkpoint moves what is left in the log into the main file, and leaving WAL mode
    // removes the log. Dados.db alone then holds every committed row, which matters because the
    // first measure zips only that file.
    sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

// Runs reset before each step, outside the clock, and returns the median in milliseconds. The
// first step that fails ends the series with -1, whatever the earlier runs measured.
double timed(int runs, const std::function<bool()> &step, const std::function<void()> &reset)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        reset();
        QElapsedTimer clock;
        clock.start();
        if (!step()) {
            std::fprintf(stderr, "step failed\n");
            return -1;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Works from inside the folder, so the archive's entry names are relative to it. The wait has no
// limit, as a large database can take longer than QProcess's default of 30 seconds.
bool zip(const QString &folder, const QStringList &arguments)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("zip"), arguments);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = intArgument(argc, argv, 1, 200);
    const int runs = intArgument(argc, argv, 2, 3);
    const int events = intArgument(argc, argv, 3, 5000);
    QTemporaryDir dir;
    const QString program = dir.filePath("programa");
    // Kept beside the program folder, not inside it, so that zip -r of that folder does not take
    // in the copies or the archive being written.
    const QString work = dir.filePath("trabalho");
    // SQLite creates a missing database file but not its directory, so the folders have to exist
    // first.
    QDir().mkpath(program);
    QDir().mkpath(work);
    const QString database = program + "/Dados.db";
    std::printf("building a database of about %d MB...\n", megabytes);
    if (!buildDatabase(database, megabytes))
        return 1;
    for (int i = 1; i <= 3; ++i) {
        QFile log(program + QStringLiteral("/0000%1.log").arg(i));
        log.open(QIODevice::WriteOnly);
        log.write(QByteArray("\"17/12/2026 às 08:00:00- Sessão iniciada\"\r\n").repeated(2000));
    }
    // The finance program's database, a tenth of the clinic's, and the eSocial copies of a few years' events.
    const QString finance = program + "/Financeiro/Dados.db";
    QDir().mkpath(program + "/Financeiro");
    // At 200 MB this asks for 20. Below 10 the division gives 0, a target met before the first
    // row, hence the minimum of 1.
    if (!buildDatabase(finance, qMax(1, megabytes / 10)))
        return 1;
    QDir().mkpath(program + "/eSocial");
    QRandomGenerator random(23);
    qint64 eventBytes = 0;
    for (int i = 1; i <= events; ++i) {
        QFile event(program + QStringLiteral("/eSocial/S2220_ASO_%1.xml").arg(i));
        event.open(QIODevice::WriteOnly);
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial><evtMonit Id=\"ID1"
                         + QByteArray::number(random.bounded(10000000, 99999999)) + "\">";
        // Each event holds 8 to 19 exams. The month is a digit from 1 to 9 after "0" and the day a
        // digit from 0 to 9 after "1", for example 2026-03-17.
        for (int e = random.bounded(8, 20); e > 0; --e)
            xml += "<exame><dtExm>2026-0" + QByteArray::number(random.bounded(1, 10)) + "-1" + QByteArray::number(random.bounded(0, 10))
                   + "</dtExm><procRealizado>" + QByteArray::number(random.bounded(100, 9999)) + "</procRealizado></exame>";
        xml += "</evtMonit></eSocial>\r\n";
        event.write(xml);
        eventBytes += xml.size();
    }
    // The sizes are read back from the files, since the databases overshoot what was asked for.
    std::printf("database: %.1f MB, finance database: %.1f MB, %d eSocial files (%.1f MB), median of %d runs\n",
                double(QFileInfo(database).size()) / (1 << 20), double(QFileInfo(finance).size()) / (1 << 20), events,
                double(eventBytes) / (1 << 20), runs);

    const QString copy = work + "/Dados.db";
    const QString financeCopy = work + "/Financeiro-Dados.db";
    const QString archive = work + "/Backup.zip";
    // Each run has to start without its outputs: zip would update an existing archive instead of
    // writing a new one, and VACUUM INTO refuses a target that already has content.
    const auto clear = [&] {
        QFile::remove(copy);
        QFile::remove(financeCopy);
        QFile::remove(archive);
    };
    const double zipFile = timed(runs, [&] { return zip(program, {"-q", "-3", archive, "Dados.db"}); }, clear);
    const double zipFolder = timed(runs, [&] { return zip(program, {"-q", "-r", "-3", archive, "."}); }, clear);
    // An empty result from the copy counts as success, here and in the whole backup.
    const double vacuum = timed(runs, [&] { return SqliteCopy::copy(database, copy, SqliteCopy::Method::VacuumInto).isEmpty(); }, clear);
    const double online = timed(runs, [&] { return SqliteCopy::copy(database, copy, SqliteCopy::Method::OnlineBackup).isEmpty(); }, clear);
    // Both copies are made inside the timed step, so the figure covers copying and archiving
    // together, as against zip -r reading the live files directly.
    const auto wholeBackup = [&](SqliteCopy::Method method) {
        return timed(runs, [&] {
            if (!SqliteCopy::copy(database, copy, method).isEmpty() || !SqliteCopy::copy(finance, financeCopy, method).isEmpty())
                return false;
            ZipArchive::CreateOptions options;
            // The pattern and the eSocial subfolder do not cover Financeiro, so its database is
            // named among the substitutes, which pair a path in the archive with the copy to read.
            options.includePattern = program + "/*.*";
            options.subfolders = {"eSocial"};
            options.substitutes = {{"Dados.db", copy}, {"Financeiro/Dados.db", financeCopy}};
            return ZipArchive::create(archive, options).ok;
        }, clear);
    };
    const double backupVacuum = wholeBackup(SqliteCopy::Method::VacuumInto);
    const double backupOnline = wholeBackup(SqliteCopy::Method::OnlineBackup);

    // The two zip rows are the baselines at 1.00. The single-copy rows divide by the zip of the
    // file and the backup rows by the zip of the folder, so 1500 ms against 1000 prints 1.50.
    std::printf("%-44s %10s %8s\n", "step", "ms", "ratio");
    std::printf("%-44s %10.0f %8.2f\n", "zip -3 of the database file", zipFile, 1.0);
    std::printf("%-44s %10.0f %8.2f\n", "VACUUM INTO", vacuum, vacuum / zipFile);
    std::printf("%-44s %10.0f %8.2f\n", "online-backup API", online, online / zipFile);
    std::printf("%-44s %10.0f %8.2f\n", "zip -r -3 of the folder", zipFolder, 1.0);
    std::printf("%-44s %10.0f %8.2f\n", "backup with VACUUM INTO (vs zip -r -3)", backupVacuum, backupVacuum / zipFolder);
    std::printf("%-44s %10.0f %8.2f\n", "backup with online-backup API (vs zip -r -3)", backupOnline, backupOnline / zipFolder);
    return 0;
}
