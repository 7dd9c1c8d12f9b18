// The client-company window showing a company of 20,000 employees, its employee tab filled, against the bare
// queries of that company's row and its employees on the same SQLite database. Run by hand in a Release
// build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_clientes && build-release/bench/bench_clientes [runs]
//
// 100,000 employees in 1,000 companies, one of which holds 20,000. It prints the median time of each step
// and the ratio to the bare queries.

#include "benchsupport.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "program/program.h"
#include "registries/companies/frmclientes.h"
#include "shell/menucommands.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <cstdio>
#include <vector>

using namespace talvora;
using namespace talvora::bench;

namespace {

constexpr int Companies = 1000;
constexpr int Employees = 100000;
constexpr int BigCompany = 500;
constexpr int BigCompanyEmployees = 20000;

void fill()
{
    Schema::ensureSchema();
    Database::run(QStringLiteral("BEGIN"));
    QSqlQuery company(Database::connection());
    company.prepare(QStringLiteral("INSERT INTO Cadastro (Codigo, Nome_Fantasia, Razao_Social, Endereco, CGC_CPF, "
                                   "Categoria, Ativo, Telefone, Celular, fax) VALUES (?, ?, ?, ?, ?, 'FOR', 1, ?, ?, ?)"));
    for (int c = 1; c <= Companies; ++c) {
        company.addBindValue(c);
        company.addBindValue(QStringLiteral("EMPRESA %1").arg(c));
        company.addBindValue(QStringLiteral("EMPRESA %1 LTDA").arg(c));
        company.addBindValue(QStringLiteral("RUA %1, %2").arg(c).arg(c * 7));
        company.addBindValue(QStringLiteral("%1.222.333/0001-44").arg(c % 100, 2, 10, QLatin1Char('0')));
        company.addBindValue(QStringLiteral("(11)3333-4444"));
        company.addBindValue(QStringLiteral("(11)98888-7777"));
        company.addBindValue(QStringLiteral("(  )    -    "));
        exec(company, "company insert failed");
    }
    QSqlQuery employee(Database::connection());
    employee.prepare(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, nome, CPF, Celular, data_nasc) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"));
    // The big company's employees first, then the others spread over the remaining companies; names in an
    // order unrelated to the codes, so that the list is sorted for real.
    QList<int> nextCode(Companies + 1, 1);
    for (int i = 0; i < Employees; ++i) {
        const int empresa = employerOf(i, Companies, BigCompany, BigCompanyEmployees);
        const int code = nextCode[empresa]++;
        employee.addBindValue(code);
        employee.addBindValue(empresa);
        employee.addBindValue(QStringLiteral("FUNCIONARIO %1 SOBRENOME %2").arg((i * 7919) % 99991, 5, 10, QLatin1Char('0')).arg(i % 97));
        employee.addBindValue(QStringLiteral("%1.456.789-00").arg(i % 1000, 3, 10, QLatin1Char('0')));
        employee.addBindValue(QStringLiteral("(11)9%1-0000").arg(i % 10000, 4, 10, QLatin1Char('0')));
        employee.addBindValue(QDate(1960, 1, 1).addDays(i % 15000).toString(Qt::ISODate));
        exec(employee, "employee insert failed");
    }
    Database::run(QStringLiteral("COMMIT"));
}

// The company's row and its employees, every value read, as the window needs them.
int bareQueries()
{
    readAll(QStringLiteral("SELECT * FROM Cadastro WHERE Codigo = ?"), {BigCompany}, 28);
    return readAll(QStringLiteral("SELECT Cod_Func, Nome, CPF, Celular, Data_Nasc FROM Cadastro_Funcionario "
                                  "WHERE Empresa = ? ORDER BY Nome"),
                   {BigCompany}, 5);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = intArgument(argc, argv, 1, 5);

    const TemporaryProgram program;
    Program::registerAllWindows();
    TemporaryProgram::startSession();
    fill();

    TemporaryProgram::showMainWindow();
    auto *form = qobject_cast<frmClientes *>(MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
    if (!form)
        qFatal("the window did not open");
    form->SSTab1()->setCurrentIndex(1);  // the employee tab in front
    settle();

    std::vector<double> bare, shown;
    for (int run = 0; run < runs; ++run) {
        int rows = 0;
        bare.push_back(timeIt([&rows] { rows = bareQueries(); }));
        if (rows != BigCompanyEmployees)
            qFatal("the bare query did not read the company's employees");

        form->recordset()->findKey(1);
        settle();
        shown.push_back(timeIt([&] {
            form->recordset()->findKey(BigCompany);
            settle();  // drawn
        }));
        if (form->grdFuncionarios()->model()->rowCount() != BigCompanyEmployees
            || form->txtFields(1)->text() != QStringLiteral("00500"))
            qFatal("the window did not show the company's employees");
    }

    const double b = median(bare);
    const double s = median(shown);
    std::printf("companies: %d, employees: %d, the company shown: %d employees, runs: %d (median ms)\n", Companies,
                Employees, BigCompanyEmployees, runs);
    printTime("bare queries, the company and its employees: ", b);
    printRatio("window showing the company, employees listed: ", s, b);
    TemporaryProgram::close();
    return 0;
}
