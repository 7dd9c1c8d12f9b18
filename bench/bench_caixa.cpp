// The cash book's fill over 100,000 certificates of one period, against the bare query of the same rows and
// columns read through Database::readValue, on the same SQLite database. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_caixa && build-release/bench/bench_caixa [rows] [runs]
//
// It prints the median time of each and the ratio of the fill to the bare query.

#include "common/session.h"
#include "common/windowregistry.h"
#include "finance/cashbook.h"
#include "finance/financewindows.h"
#include "finance/frmcaixa.h"
#include "foundation/schemadefinition.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "shell/mdiprincipal.h"
#include "shell/shell.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace talvora;

namespace {

const QDate Start(2026, 12, 1);
const QDate End(2026, 12, 31);

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void createCertificates(int rows)
{
    Schema::ensureSchema();
    Database::run(QStringLiteral("BEGIN"));
    QSqlQuery insert(Database::connection());
    insert.prepare(QStringLiteral("INSERT INTO ASO (id, data_exame, data_pagamento, empresa_codigo, empresa_nome, "
                                  "funcionario_nome, valor_exame, tipo_exame, empresa_cnpj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        const QDate exam = Start.addDays(i % 31);
        insert.addBindValue(i);
        insert.addBindValue(exam.toString(Qt::ISODate));
        insert.addBindValue(i % 3 == 0 ? QVariant(exam.addDays(1).toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>()));
        insert.addBindValue(1 + i % 50);
        insert.addBindValue(QStringLiteral("EMPRESA CLIENTE %1 LTDA").arg(1 + i % 50));
        insert.addBindValue(QStringLiteral("FUNCIONARIO %1 DA SILVA").arg(i));
        insert.addBindValue(80.0 + (i % 1000) / 100.0);
        insert.addBindValue(i % 6);
        insert.addBindValue(QStringLiteral("%1.111.111/0001-%2").arg(10 + i % 50).arg(i % 90 + 10));
        if (!insert.exec())
            qFatal("insert failed");
    }
    Database::run(QStringLiteral("COMMIT"));
}

int readAll(const CashBook::Query &q)
{
    QSqlQuery rows = Database::run(q.sql, q.params);
    int n = 0;
    while (rows.next()) {
        for (int c = 0; c < 8; ++c)
            Database::readValue(rows, c);
        ++n;
    }
    return n;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;

    QTemporaryDir folder;
    ProgramFolder::set(folder.path());
    Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + folder.filePath(QStringLiteral("bench.db")));
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    Shell::registerWindows();
    registerFinanceWindows();
    Session::instance().start(1, QStringLiteral("BENCH"), false, 1, QStringLiteral("Clínica"));
    createCertificates(rows);

    auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
    main->showSession();
    settle();
    auto *form = qobject_cast<frmCaixa *>(main->showChild(QStringLiteral("frmCaixa")));
    if (!form)
        qFatal("the cash book did not open");
    settle();

    // The window opened ordered by payment date, every situation and company.
    const qint16 order = qint16(form->cmbOrdem()->currentIndex() + 1);
    const CashBook::Query bare = CashBook::query(Database::engine(), order, Start, End, CashBook::Todos, QVariant());

    std::vector<double> bareTimes, fillTimes;
    for (int run = 0; run < runs; ++run) {
        int n = 0;
        bareTimes.push_back(timeIt([&] { n = readAll(bare); }));
        if (n != rows)
            qFatal("the bare query did not read every row");
        fillTimes.push_back(timeIt([&] {
            form->Preenche_Grid(order, Start, End);
            settle();
        }));
        if (form->Rows() != rows + 2)
            qFatal("the fill did not list every row");
    }

    const double b = median(bareTimes);
    const double f = median(fillTimes);
    std::printf("rows: %d, runs: %d (median ms)\n", rows, runs);
    std::printf("bare query, every row and column:  %9.1f\n", b);
    std::printf("cash book fill, grid shown:        %9.1f  ratio %.2f\n", f, f / b);
    std::printf("total line: %s\n", qPrintable(form->TextMatrix(rows + 1, 7)));
    WindowRegistry::discardMainWindow();
    Database::close();
    return 0;
}
