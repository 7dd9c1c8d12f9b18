// The employee record window, the employee browser and the exam history against the bare queries of the same
// rows on one SQLite database. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_funcionarios
//   build-release/bench/bench_funcionarios [runs] [employees]
//
// 100,000 employees (or `employees`) in 1,000 companies and 100,000 certificates; one employee holds 100
// documents of the seven kinds. It prints the median time of each step and its ratio to the bare query, and
// the memory the record window's rows take.

#include "benchsupport.h"
#include "common/boundchooser.h"
#include "common/datacontrol.h"
#include "common/gradelista.h"
#include "common/recordset.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "program/program.h"
#include "registries/companies/examhistory.h"
#include "registries/companies/frmfuncionarios.h"
#include "registries/companies/frmfuncionarios_pesquisar.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <functional>
#include <iterator>
#include <vector>

using namespace talvora;
using namespace talvora::bench;

namespace {

constexpr int Companies = 1000;
constexpr int Certificates = 100000;
constexpr int ChosenCompany = 500;
constexpr int HistoryCompany = 7;
constexpr int HistoryEmployee = 3;

const char *const Surnames[] = {"SILVA", "SOUZA", "CONCEIÇÃO", "ARAÚJO", "OLIVEIRA", "PEREIRA", "SILVEIRA",
                                "LIMA", "GONÇALVES", "COSTA", "RIBEIRO", "MARTINS", "ALMEIDA", "LOPES"};

// Bytes of memory the process holds now: the heap and the blocks mapped apart from it.
std::size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return std::size_t(statm.readAll().split(' ').value(1).toLongLong()) * std::size_t(sysconf(_SC_PAGESIZE));
}

// The most memory the process has held, in MB.
long peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

void fill(int employees)
{
    Schema::ensureSchema();
    Database::run(QStringLiteral("BEGIN"));
    insertCompanies(Companies);
    QSqlQuery employee(Database::connection());
    employee.prepare(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, nome, CPF, Celular, data_nasc) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"));
    const int surnames = int(std::size(Surnames));
    for (int i = 0; i < employees; ++i) {
        const int empresa = 1 + i % Companies;
        employee.addBindValue(1 + i / Companies);
        employee.addBindValue(empresa);
        employee.addBindValue(QStringLiteral("FUNCIONARIO %1 %2").arg((qint64(i) * 7919) % 99991, 5, 10, QLatin1Char('0'))
                                  .arg(QString::fromUtf8(Surnames[(i / 7) % surnames])));
        employee.addBindValue(QStringLiteral("%1.456.789-00").arg(i % 1000, 3, 10, QLatin1Char('0')));
        employee.addBindValue(QStringLiteral("(11)9%1-0000").arg(i % 10000, 4, 10, QLatin1Char('0')));
        employee.addBindValue(QDate(1960, 1, 1).addDays(i % 15000).toString(Qt::ISODate));
        exec(employee);
    }
    QSqlQuery aso(Database::connection());
    aso.prepare(QStringLiteral("INSERT INTO ASO (empresa_codigo, funcionario_codigo, data_exame, tipo_exame, apto, status_esocial) "
                               "VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < Certificates; ++i) {
        aso.addBindValue(1 + i % Companies);
        aso.addBindValue(1 + (i / Companies) % 100);
        aso.addBindValue(QDate(2020, 1, 1).addDays(i % 2000).toString(Qt::ISODate));
        aso.addBindValue(i % 6);
        aso.addBindValue(i % 3 == 0 ? 0 : 1);
        aso.addBindValue(i % 5 == 0 ? QVariant(QStringLiteral("Gerado")) : QVariant(QMetaType::fromType<QString>()));
        exec(aso);
    }
    // The history's employee: a hundred documents in all, those certificates included.
    const char *const others[][2] = {{"Encaminhamento", "data_exame"},       {"Atestado_Clinico_Ocupacional", "data_exame"},
                                     {"Atestado_Audiometria", "data_exame"}, {"Atestado_Acuidade_Visual", "data_exame"},
                                     {"Exame_Toxicologico", "data_coleta"},  {"Acidente_Trabalho", "dt_acid"}};
    QSqlQuery count(Database::connection());
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM ASO WHERE empresa_codigo = ? AND funcionario_codigo = ?"));
    count.addBindValue(HistoryCompany);
    count.addBindValue(HistoryEmployee);
    exec(count);
    count.next();
    int documents = count.value(0).toInt();
    count.finish();
    for (int i = 0; documents < 100; ++i, ++documents) {
        const auto &t = others[i % 6];
        QSqlQuery doc(Database::connection());
        doc.prepare(QStringLiteral("INSERT INTO %1 (empresa_codigo, funcionario_codigo, %2) VALUES (?, ?, ?)")
                        .arg(QString::fromLatin1(t[0]), QString::fromLatin1(t[1])));
        doc.addBindValue(HistoryCompany);
        doc.addBindValue(HistoryEmployee);
        doc.addBindValue(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate));
        exec(doc);
    }
    Database::run(QStringLiteral("COMMIT"));
}

const QString BareJoin = QStringLiteral("SELECT f.Cod_Func, f.nome, c.Razao_Social, f.CPF, f.Celular, f.data_nasc, f.Empresa "
                                        "FROM Cadastro_Funcionario f INNER JOIN Cadastro c ON c.Codigo = f.Empresa");

// `listed`: the window's list read and in its grid; `drawn`: the same and then painted. The painting of a
// screenful of rows is a fixed cost of a few milliseconds, so the ratio of a small list is taken on `listed`.
void report(const char *what, const std::vector<double> &bare, const std::vector<double> &listed,
            const std::vector<double> &drawn, int rows)
{
    const double b = median(bare);
    const double l = median(listed);
    const double d = median(drawn);
    std::printf("%-34s rows %6d  bare %8.2f  listed %8.2f (ratio %.2f)  drawn %8.2f (ratio %.2f)\n", what, rows, b, l,
                l / b, d, d / b);
}

// Runs `load` and then lets the window draw; adds the time of the load alone and of both.
void timeLoad(const std::function<void()> &load, std::vector<double> &listed, std::vector<double> &drawn)
{
    QElapsedTimer t;
    t.start();
    load();
    listed.push_back(double(t.nsecsElapsed()) / 1e6);
    settle();
    drawn.push_back(double(t.nsecsElapsed()) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each step's line as soon as it is measured: a run over a million rows takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const int runs = intArgument(argc, argv, 1, 5);
    const int employees = intArgument(argc, argv, 2, 100000);

    const TemporaryProgram program;
    Program::registerAllWindows();
    TemporaryProgram::startSession();
    const double filled = timeIt([&] { fill(employees); });

    MDIPrincipal *main = TemporaryProgram::showMainWindow();

    std::printf("companies: %d, employees: %d, certificates: %d, runs: %d (median ms); filled in %.0f ms\n", Companies,
                employees, Certificates, runs, filled);

    // The employee record window moved to its last employee by the toolbar's "Ultimo", against the bare query of
    // the same rows and columns. The program gives the window one employee at a time; here its recordset is given
    // every employee, so that the figures are those of the recordset reading a whole wide table and the window
    // showing its last row, and the heap those rows take is told per row.
    {
        // In key order, which the key's index gives without a sort.
        const QString every = QStringLiteral("SELECT * FROM Cadastro_Funcionario ORDER BY Cod_Func, Empresa");
        ToolbarPadrao *toolbar = main->toolbarPadrao();
        std::vector<double> bare, kept, opened, read, last;
        int rows = 0;
        double bytesPerRow = 0;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] {
                QSqlQuery q = Database::run(every);
                rows = readRows(q, q.record().count());
            }));
            // The floor of any set that holds its rows: the same values kept, one list of values per row. Each
            // holder starts from a heap given back to the system, as a fresh program's is: the first to take the
            // memory pays for it.
            malloc_trim(0);
            kept.push_back(timeIt([&] {
                QSqlQuery q = Database::run(every);
                const int columns = q.record().count();
                QList<QVariantList> held;
                while (q.next()) {
                    QVariantList row;
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        row.append(Database::readValue(q, c));
                    held.append(std::move(row));
                }
            }));
            frmFuncionarios *form = nullptr;
            opened.push_back(timeIt([&] {
                form = qobject_cast<frmFuncionarios *>(main->showChild(QStringLiteral("frmFuncionarios")));
                settle();
            }));
            if (!form)
                qFatal("the employee window did not open");
            malloc_trim(0);
            const std::size_t before = residentBytes();
            read.push_back(timeIt([&] {
                form->datPrimaryRS()->setRecordset(Recordset::create(
                    {every, {}, QStringLiteral("Cadastro_Funcionario"), {QStringLiteral("Cod_Func"), QStringLiteral("Empresa")}}));
                form->datPrimaryRS()->refresh();
            }));
            bytesPerRow = double(residentBytes()) / rows - double(before) / rows;
            last.push_back(timeIt([&] {
                toolbar->ToolbarPadrao_ButtonClick(QStringLiteral("Ultimo"));
                settle();
            }));
            const auto r = form->recordset();
            if (rows != employees || r->recordCount() != rows || r->position() != rows - 1
                || form->txtFields(0)->text().toInt() != r->value(QStringLiteral("Cod_Func")).toInt())
                qFatal("the window did not show its last employee");
            form->parentWidget()->close();
            settle();
        }
        std::vector<double> whole;
        for (std::size_t i = 0; i < opened.size(); ++i)
            whole.push_back(opened[i] + read[i] + last[i]);
        std::printf("record window, %d employees (ratios: the median of each run's against its own bare query):\n", rows);
        printTime("  bare query, every row and column:   ", median(bare));
        printPairedRatio("  the same rows kept as lists:        ", kept, bare);
        printTime("  window opened (empty, as the menu): ", median(opened));
        printPairedRatio("  its recordset reading every row:    ", read, bare);
        printTime("  \"Ultimo\", the last employee shown: ", median(last));
        printPairedRatio("  opened, read and moved to the last: ", whole, bare);
        std::printf("  memory taken by reading the rows: %.0f bytes per row\n", bytesPerRow);
    }

    // The first activation: the window opened, every employee listed and drawn.
    {
        std::vector<double> bare, listed, shown;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { rows = readAll(BareJoin + QStringLiteral(" ORDER BY f.nome"), {}, 7); }));
            frmFuncionarios_Pesquisar *form = nullptr;
            timeLoad(
                [&] {
                    form = qobject_cast<frmFuncionarios_Pesquisar *>(
                        MenuCommands::openWindow(QStringLiteral("frmFuncionarios_Pesquisar"), MenuCommands::Show::Focus));
                },
                listed, shown);
            if (!form || form->grdFuncionarios()->linhas() != employees + 1 || rows != employees)
                qFatal("the browser did not list every employee");
            form->parentWidget()->close();
            settle();
        }
        report("first activation, all employees", bare, listed, shown, rows);
    }

    auto *form = qobject_cast<frmFuncionarios_Pesquisar *>(
        MenuCommands::openWindow(QStringLiteral("frmFuncionarios_Pesquisar"), MenuCommands::Show::Focus));
    settle();

    // One company's employees.
    {
        std::vector<double> bare, listed, shown;
        int rows = 0;
        BoundChooser *cbo = form->cboEmpresa();
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] {
                rows = readAll(BareJoin + QStringLiteral(" WHERE f.Empresa = ? ORDER BY f.nome"), {ChosenCompany}, 7);
            }));
            cbo->setBoundValue(ChosenCompany);
            timeLoad([&] { form->cboEmpresa_Click(); }, listed, shown);
            if (form->grdFuncionarios()->linhas() != rows + 1 || rows == 0)
                qFatal("the browser did not list the company's employees");
        }
        report("one company's employees", bare, listed, shown, rows);
    }

    // A name search over every company.
    {
        std::vector<double> bare, listed, shown;
        int rows = 0;
        form->cmdTodasEmpresas_Click();
        settle();
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] {
                rows = readAll(BareJoin + QStringLiteral(" WHERE f.nome LIKE ? ORDER BY f.nome"), {QStringLiteral("%silva%")}, 7);
            }));
            form->txtPesquisaNome()->setText(QStringLiteral("silva"));
            timeLoad([&] { form->cmdPesquisarFuncionario_Click(); }, listed, shown);
            if (form->grdFuncionarios()->linhas() != rows + 1 || rows == 0)
                qFatal("the search did not list the rows of the bare LIKE");
        }
        report("name search \"silva\"", bare, listed, shown, rows);
    }

    // The history of an employee with 100 documents.
    {
        GradeLista grid;
        grid.resize(800, 300);
        grid.show();
        settle();
        std::vector<double> bare, listed, shown;
        int rows = 0;
        QVariantList params;
        for (int i = 0; i < 7; ++i)
            params << HistoryEmployee << HistoryCompany;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { rows = readAll(ExamHistory::query(), params, 7); }));
            timeLoad([&] { ExamHistory::CarregaGridExames(&grid, HistoryEmployee, HistoryCompany); }, listed, shown);
            if (grid.linhas() != rows + 1 || rows != 100)
                qFatal("the history did not list the employee's 100 documents");
        }
        report("history of 100 documents", bare, listed, shown, rows);
    }

    std::printf("peak memory of the process: %ld MB\n", peakMegabytes());
    TemporaryProgram::close();
    return 0;
}
