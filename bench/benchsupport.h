// What the benchmarks share: the clock and the median of the runs, a throwaway program folder with its SQLite
// database, reading rows as a window would, the bulk-insert plumbing and the printed lines. Header only, so
// that it is no executable of its own (every bench_*.cpp is one).
#pragma once

#include "common/session.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "shell/mdiprincipal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace talvora::bench {

// The command line's `index`th argument as a number, or `fallback` when it is missing.
inline int intArgument(int argc, char **argv, int index, int fallback)
{
    return argc > index ? QString::fromLocal8Bit(argv[index]).toInt() : fallback;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds taken by `f`.
inline double timeIt(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Lets posted events and deferred deletes run, so that what was timed has also been laid out and drawn.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A bulk insert that fails leaves the figures meaningless: stop there.
inline void exec(QSqlQuery &q, const char *failure = "insert failed")
{
    if (!q.exec())
        qFatal("%s", failure);
}

// Reads every value of the first `columns` columns of every row, as a window would have to; the row count.
inline int readRows(QSqlQuery &q, int columns)
{
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            Database::readValue(q, c);
        ++n;
    }
    return n;
}

inline int readAll(const QString &sql, const QVariantList &params, int columns)
{
    QSqlQuery q = Database::run(sql, params);
    return readRows(q, columns);
}

// A program folder in a temporary directory with its SQLite database `bench.db`, removed when it goes out of
// scope; the windows are registered by the caller, each bench needing its own set.
class TemporaryProgram
{
public:
    TemporaryProgram()
    {
        ProgramFolder::set(m_folder.path());
        Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                      + m_folder.filePath(QStringLiteral("bench.db")));
    }
    TemporaryProgram(const TemporaryProgram &) = delete;
    TemporaryProgram &operator=(const TemporaryProgram &) = delete;

    static void startSession() { Session::instance().start(1, QStringLiteral("BENCH"), false, 1, QStringLiteral("Clínica")); }

    // The main window showing the session, settled.
    static MDIPrincipal *showMainWindow()
    {
        auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
        main->showSession();
        settle();
        return main;
    }

    static void close()
    {
        WindowRegistry::discardMainWindow();
        Database::close();
    }

private:
    QTemporaryDir m_folder;
};

// `count` client companies, codes 1 to `count`; inside the caller's transaction.
inline void insertCompanies(int count)
{
    QSqlQuery company(Database::connection());
    company.prepare(QStringLiteral("INSERT INTO Cadastro (Codigo, Nome_Fantasia, Razao_Social, Endereco, CGC_CPF, Categoria, "
                                   "Ativo) VALUES (?, ?, ?, ?, ?, 'FOR', 1)"));
    for (int c = 1; c <= count; ++c) {
        company.addBindValue(c);
        company.addBindValue(QStringLiteral("EMPRESA %1").arg(c));
        company.addBindValue(QStringLiteral("EMPRESA %1 LTDA").arg(c));
        company.addBindValue(QStringLiteral("RUA %1").arg(c));
        company.addBindValue(QStringLiteral("%1.222.333/0001-44").arg(c % 100, 2, 10, QLatin1Char('0')));
        exec(company);
    }
}

// The company of the `i`th employee: the first `bigEmployees` work for `big`, the others are spread over the
// remaining companies of 1 to `companies`.
inline int employerOf(int i, int companies, int big, int bigEmployees)
{
    if (i < bigEmployees)
        return big;
    int empresa = 1 + (i % (companies - 1));
    if (empresa >= big)
        ++empresa;
    return empresa;
}

// One line of figures: `label` (padded by the caller to align the column), the median in ms and, after a bare
// query, its ratio to it.
inline void printTime(const char *label, double ms)
{
    std::printf("%s%9.1f\n", label, ms);
}

inline void printRatio(const char *label, double ms, double bare)
{
    std::printf("%s%9.1f  ratio %.2f\n", label, ms, ms / bare);
}

} // namespace talvora::bench
