// The cash book's fill over 100,000 certificates of one period, against the bare query of the same rows and
// columns read through Database::readValue, on the same SQLite database. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_caixa && build-release/bench/bench_caixa [rows] [runs]
//
// It prints the median time of each and the ratio of the fill to the bare query; then the listing of the same
// fill, from the press to the laid-out document (its page count known, no page painted), against the bare
// query of every column the listing reads; and the time to write that listing as a PDF against the floor of
// a plain QPdfWriter writing the same texts at the same places on the same pages.

#include "benchsupport.h"
#include "finance/caixa_listagem.h"
#include "finance/cashbook.h"
#include "finance/financewindows.h"
#include "finance/frmcaixa.h"
#include "foundation/schemadefinition.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/pageddocument.h"
#include "shell/mdiprincipal.h"
#include "shell/shell.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlRecord>
#include <QSqlQuery>
#include <cstdio>
#include <vector>

using namespace talvora;
using namespace talvora::bench;

namespace {

const QDate Start(2026, 12, 1);
const QDate End(2026, 12, 31);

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
        exec(insert);
    }
    Database::run(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = intArgument(argc, argv, 1, 100000);
    const int runs = intArgument(argc, argv, 2, 5);

    const TemporaryProgram program;
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    Shell::registerWindows();
    registerFinanceWindows();
    TemporaryProgram::startSession();
    createCertificates(rows);

    auto *main = TemporaryProgram::showMainWindow();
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
        bareTimes.push_back(timeIt([&] { n = readAll(bare.sql, bare.params, 8); }));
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
    printTime("bare query, every row and column:  ", b);
    printRatio("cash book fill, grid shown:        ", f, b);
    std::printf("total line: %s\n", qPrintable(form->TextMatrix(rows + 1, 7)));

    // The listing reads every column of the fill's statement, so the bare query here does too.
    const int columns = Database::run(bare.sql, bare.params).record().count();
    const QString situation = form->cmbSit()->itemText(CashBook::Todos);
    std::vector<double> bareListTimes, listTimes;
    std::shared_ptr<const PagedDocument> document;
    for (int run = 0; run < runs; ++run) {
        int n = 0;
        bareListTimes.push_back(timeIt([&] { n = readAll(bare.sql, bare.params, columns); }));
        if (n != rows)
            qFatal("the bare query did not read every row");
        int pages = 0;
        listTimes.push_back(timeIt([&] {
            document = Caixa_Listagem::ofFill(bare, situation).document();
            pages = document->pageCount();
        }));
        if (pages < 2)
            qFatal("the listing was not laid out");
    }
    const double bl = median(bareListTimes);
    std::printf("listing: %d pages, %d columns read\n", document->pageCount(), columns);
    printTime("bare query, the listing's columns: ", bl);
    printRatio("listing laid out, no page painted: ", median(listTimes), bl);
    comparePdfToFloor(*document, runs, "listing");
    TemporaryProgram::close();
    return 0;
}
