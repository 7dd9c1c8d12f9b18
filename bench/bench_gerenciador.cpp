// The XML manager's list against the database's own read of the same rows. Run by hand in a Release build:
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-rel --target bench_gerenciador && build-rel/bench/bench_gerenciador [runs] [events]
//
// 100,000 stored events (or `events`: 1,000,000 for a large clinic's years) spread over the five event tables,
// for 1,000 companies of 10 employees each. On SQLite by default; TALVORA_BENCH_PG names a PostgreSQL server
// instead (see bench_funcionarios). It prints the median time of the whole list (filters cleared) and of one
// company's, each beside the floor: the sqlite3 library (or libpq) reading the window's own UNION ALL in the
// same run, never the program's read path. The goal: the whole list within 1.5 of the floor.

#include "benchsupport.h"
#include "common/gradelista.h"
#include "esocial/frmgerenciadorxml.h"
#include "esocial/gerenciadorxml_consulta.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "program/program.h"
#include "shell/menucommands.h"

#include <QApplication>
#include <QSqlQuery>
#include <cstdio>
#include <vector>

using namespace talvora;
using namespace talvora::bench;

namespace {

constexpr int Companies = 1000;
constexpr int EmployeesPerCompany = 10;
constexpr int ChosenCompany = 500;

const char *const Statuses[] = {"Gerado", "Transmitido", "Processado", "Erro", "Gerado"};

void fill(int events)
{
    Schema::ensureSchema();
    Database::run(QStringLiteral("BEGIN"));
    insertCompanies(Companies);
    QSqlQuery employee(Database::connection());
    employee.prepare(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, nome) VALUES (?, ?, ?)"));
    for (int c = 1; c <= Companies; ++c) {
        for (int f = 1; f <= EmployeesPerCompany; ++f) {
            employee.addBindValue(f);
            employee.addBindValue(c);
            employee.addBindValue(QStringLiteral("FUNCIONÁRIO %1 DA EMPRESA %2").arg(f).arg(c));
            exec(employee);
        }
    }
    // A fifth of the events in each table; a certificate keeps its own names.
    const QString tables[] = {QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"), QStringLiteral("Acidente_Trabalho"),
                              QStringLiteral("Registro_Preliminar"), QStringLiteral("Registro_InfoEmpregador")};
    for (int t = 0; t < 5; ++t) {
        const bool aso = t == 0;
        const bool employer = t == 4;
        QString columns = QStringLiteral("empresa_codigo, status_esocial, protocolo_esocial, nr_recibo, id_evento_esocial, "
                                         "data_geracao_esocial, xml_enviado");
        QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?");
        if (!employer) {
            columns += QStringLiteral(", funcionario_codigo");
            marks += QStringLiteral(", ?");
        }
        if (aso) {
            columns += QStringLiteral(", empresa_nome, funcionario_nome");
            marks += QStringLiteral(", ?, ?");
        }
        QSqlQuery insert(Database::connection());
        insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tables[t], columns, marks));
        for (int i = t; i < events; i += 5) {
            const int empresa = 1 + (i / 5) % Companies;
            const int funcionario = 1 + (i / 5 / Companies) % EmployeesPerCompany;
            const QString status = QString::fromLatin1(Statuses[i % 5]);
            const QDateTime moment = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 97);
            insert.addBindValue(empresa);
            insert.addBindValue(status);
            insert.addBindValue(status == QLatin1String("Gerado") ? QVariant(QMetaType::fromType<QString>())
                                                                   : QVariant(QStringLiteral("1.2.202501.%1").arg(i)));
            insert.addBindValue(status == QLatin1String("Processado") ? QVariant(QStringLiteral("1.1.%1").arg(i))
                                                                       : QVariant(QMetaType::fromType<QString>()));
            insert.addBindValue(QStringLiteral("ID1%1%2").arg(empresa, 13, 10, QLatin1Char('0')).arg(moment.toString(QStringLiteral("yyyyMMddHHmmss"))));
            insert.addBindValue(i % 50 == 0 ? QVariant(QMetaType::fromType<QDateTime>()) : Database::bindable(moment, Engine::SQLite));
            insert.addBindValue(QStringLiteral("<eSocial><evento n=\"%1\"/></eSocial>").arg(i));
            if (!employer)
                insert.addBindValue(funcionario);
            if (aso) {
                insert.addBindValue(QStringLiteral("EMPRESA %1 LTDA").arg(empresa));
                insert.addBindValue(QStringLiteral("FUNCIONÁRIO %1 DA EMPRESA %2").arg(funcionario).arg(empresa));
            }
            exec(insert);
        }
    }
    Database::run(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = intArgument(argc, argv, 1, 5);
    const int events = intArgument(argc, argv, 2, 100000);

    const TemporaryProgram program;
    Program::registerAllWindows();
    TemporaryProgram::startSession();
    const double filled = timeIt([&] { fill(events); });
    TemporaryProgram::showMainWindow();

    auto *form = qobject_cast<frmGerenciadorXML *>(
        MenuCommands::openWindow(QStringLiteral("frmGerenciadorXML"), MenuCommands::Show::Focus));
    if (!form)
        qFatal("the manager did not open");
    settle();

    DatabaseFloor floor;
    std::printf("events: %d in five tables, companies: %d, runs: %d, on %s (median ms; the floor: %s); filled in %.0f ms\n",
                events, Companies, runs, Database::engine() == Engine::SQLite ? "SQLite" : "PostgreSQL", floor.name(), filled);

    // The same query the window runs, read by the database's own library: every column of every row.
    const auto measure = [&](const char *label, int company) {
        FiltroEventosXML filtro;
        filtro.codEmpresa = company;
        QVariantList params;
        const QString sql = sqlEventosXML(filtro, params);
        std::vector<double> bare;
        std::vector<double> listed;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { rows = floor.read(sql, params); }));
            frmGerenciadorXML::CodEmpresaFiltro = company;
            listed.push_back(timeIt([&] { form->CarregaXMLs(); }));
            settle();
            if (form->grdXML()->linhas() - 1 != rows)
                qFatal("the list does not hold the rows of the floor's read");
        }
        std::printf("%-28s rows %7d  floor %9.2f  listed %9.2f", label, rows, median(bare), median(listed));
        printPairedRatio("  ", listed, bare);
        std::vector<double> driver, program;
        for (int run = 0; run < runs; ++run) {
            driver.push_back(timeIt([&] { qtDriverRead(sql, params); }));
            program.push_back(timeIt([&] { programRead(sql, params); }));
        }
        printPairedRatio("  Qt's driver alone:                 ", driver, bare);
        printPairedRatio("  the program's read path:           ", program, bare);
        printPairedRatio("    against Qt's driver:             ", program, driver);
    };
    // Filters cleared: no company, no employee, no period, every status.
    form->cmdAtualizar_Click();
    settle();
    measure("whole list", 0);
    measure("one company", ChosenCompany);

    TemporaryProgram::close();
    return 0;
}
