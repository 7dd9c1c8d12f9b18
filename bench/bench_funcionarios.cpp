// The employee browser and the exam history against the database's own read of the same rows. Run by hand
// in a Release build:
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-rel --target bench_funcionarios
//   build-rel/bench/bench_funcionarios [runs] [employees]
//
// 100,000 employees (or `employees`) in 1,000 companies and 100,000 certificates; one employee holds 100
// documents of the seven kinds. On SQLite by default; TALVORA_BENCH_PG="Provider=PostgreSQL;Host=…;Port=…;
// Database=postgres;User ID=…" runs it on a database of its own made on that server. It prints the median time
// of each step and its ratio to the floor: the sqlite3 library (or libpq) reading the same SELECT in the same
// run, never the program's own read path. The goals: the first screen within 0.2 of the floor, the whole list
// scrolled to its end within 1.5, the return from an employee record near the top, in the middle, in the last
// slice and at the very end each within 0.2, 150 bytes per employee.

#include "benchsupport.h"
#include "common/boundchooser.h"
#include "common/gradelista.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "program/program.h"
#include "registries/companies/examhistory.h"
#include "registries/companies/frmfuncionarios.h"
#include "registries/companies/frmfuncionarios_pesquisar.h"
#include "shell/menucommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QFile>
#include <QSqlQuery>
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
// The list's own order.
const QString InOrder = QStringLiteral(" ORDER BY f.nome, f.Empresa, f.Cod_Func");

// `listed`: the window's list read and in its grid; `drawn`: the same and then painted. The painting of a
// screenful of rows is a fixed cost of a few milliseconds, so the ratio of a small list is taken on `listed`.
void report(const char *what, const std::vector<double> &floor, const std::vector<double> &listed,
            const std::vector<double> &drawn, int rows)
{
    const double b = median(floor);
    const double l = median(listed);
    const double d = median(drawn);
    std::printf("%-34s rows %6d  floor %8.2f  listed %8.2f (ratio %.2f)  drawn %8.2f (ratio %.2f)\n", what, rows, b, l,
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

// Ctrl+End (or Ctrl+Home) in the grid, as the operator scrolls to the end of the list, and the grid drawn there.
void toTheEnd(GradeLista *grid, Qt::Key key = Qt::Key_End)
{
    grid->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(grid, &press);
    settle();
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

    DatabaseFloor floor;
    std::printf("companies: %d, employees: %d, certificates: %d, runs: %d, on %s (median ms; ratios: the median of each "
                "run's against the floor, %s, in the same run); filled in %.0f ms\n",
                Companies, employees, Certificates, runs, Database::engine() == Engine::SQLite ? "SQLite" : "PostgreSQL",
                floor.name(), filled);

    const QString everyone = BareJoin + InOrder;
    const auto openList = [] {
        auto *form = qobject_cast<frmFuncionarios_Pesquisar *>(
            MenuCommands::openWindow(QStringLiteral("frmFuncionarios_Pesquisar"), MenuCommands::Show::Focus));
        settle();
        if (!form)
            qFatal("the browser did not open");
        return form;
    };

    // The list opened from the menu, as the receptionist opens it: its first screen drawn, then scrolled to its
    // end by Ctrl+End; the memory it holds then, per employee.
    {
        std::vector<double> bare, first, end, whole;
        int rows = 0;
        double bytesPerEmployee = 0;
        int firstRows = 0;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { rows = floor.read(everyone, {}); }));
            malloc_trim(0);
            const std::size_t before = residentBytes();
            frmFuncionarios_Pesquisar *form = nullptr;
            first.push_back(timeIt([&] { form = openList(); }));
            GradeLista *grid = form->grdFuncionarios();
            firstRows = grid->linhas() - 1;
            if (firstRows >= rows)
                qFatal("the first screen read the whole list");
            end.push_back(timeIt([&] { toTheEnd(grid); }));
            whole.push_back(first.back() + end.back());
            if (rows != employees || grid->linhas() - 1 != rows || grid->linhaAtual() != rows)
                qFatal("the list scrolled to its end does not hold every employee");
            bytesPerEmployee = (double(residentBytes()) - double(before)) / rows;
            form->parentWidget()->close();
            settle();
        }
        std::printf("the list of every employee, %d rows:\n", rows);
        printTime("  floor, every row:                     ", median(bare));
        printPairedRatio("  opened from the menu, first screen:   ", first, bare);
        std::printf("    (%d rows read for it)\n", firstRows);
        printPairedRatio("  Ctrl+End, the rest read:              ", end, bare);
        printPairedRatio("  opened and scrolled to its end:       ", whole, bare);
        std::printf("  memory held with every row read: %.0f bytes per employee\n", bytesPerEmployee);
    }

    // The shared read path against Qt's own driver, both against the floor, on the same rows.
    {
        std::vector<double> bare, driver, program;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { floor.read(everyone, {}); }));
            driver.push_back(timeIt([&] { qtDriverRead(everyone, {}); }));
            program.push_back(timeIt([&] { programRead(everyone, {}); }));
        }
        printPairedRatio("  Qt's driver alone, every row:         ", driver, bare);
        printPairedRatio("  the program's read path, every row:   ", program, bare);
        printPairedRatio("    the same against Qt's driver:       ", program, driver);
    }

    frmFuncionarios_Pesquisar *form = openList();
    GradeLista *grid = form->grdFuncionarios();

    // Back from an employee record opened by "Editar": the employee window closed, the list answering with
    // the row that was open current again. The row is reached first as the operator would reach it, the
    // whole list read; the return then reads only around it.
    const auto returnFrom = [&](const char *label, int row) {
        std::vector<double> bare, back;
        int read = 0;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { floor.read(everyone, {}); }));
            toTheEnd(grid, Qt::Key_Home);
            toTheEnd(grid);
            grid->selecionaLinha(row);
            const QString name = grid->texto(row, 2);
            const QString company = grid->texto(row, 3);
            const QString code = grid->texto(row, 1);
            form->cmdEditar_Click();
            settle();
            QWidget *employee = main->childWindow(QStringLiteral("frmFuncionarios"));
            if (!employee)
                qFatal("the employee window did not open");
            back.push_back(timeIt([&] {
                employee->parentWidget()->close();
                settle();
            }));
            const int r = grid->linhaAtual();
            if (main->mdiArea()->activeSubWindow()->widget() != form || r < 1 || grid->texto(r, 2) != name
                || grid->texto(r, 3) != company || grid->texto(r, 1) != code)
                qFatal("the list did not come back to the employee that was open");
            read = grid->linhas() - 1;
        }
        std::printf("return from an employee record %s (row %d):\n", label, row);
        printPairedRatio("  the list answering again:             ", back, bare);
        std::printf("    (%d rows read)\n", read);
    };
    toTheEnd(grid);
    const int listed = grid->linhas() - 1;
    returnFrom("near the top", std::min(5, listed));
    returnFrom("in the middle", std::max(1, listed / 2));
    returnFrom("in the last slice", std::max(1, listed - 200));
    returnFrom("at the very end", listed);

    // One company's employees, and a name search over every company: the first screen, and the whole.
    const auto filtered = [&](const char *what, const QString &bareSql, const QVariantList &params,
                              const std::function<void()> &choose) {
        std::vector<double> bare, first, whole;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { rows = floor.read(bareSql, params); }));
            first.push_back(timeIt([&] {
                choose();
                settle();
            }));
            whole.push_back(first.back() + timeIt([&] { toTheEnd(grid); }));
            if (grid->linhas() - 1 != rows || rows == 0)
                qFatal("the list did not hold the rows of the floor's read");
        }
        std::printf("%s, %d rows:\n", what, rows);
        printTime("  floor:                                ", median(bare));
        printPairedRatio("  first screen:                         ", first, bare);
        printPairedRatio("  scrolled to its end:                  ", whole, bare);
    };
    filtered("one company's employees", BareJoin + QStringLiteral(" WHERE f.Empresa = ?") + InOrder, {ChosenCompany}, [&] {
        form->cboEmpresa()->setBoundValue(ChosenCompany);
        form->cboEmpresa_Click();
    });
    form->cmdTodasEmpresas_Click();
    settle();
    // The floor's own connection has none of the program's functions: the library's LIKE finds the same rows.
    const bool sqlite = Database::engine() == Engine::SQLite;
    filtered("name search \"silva\"",
             BareJoin + QStringLiteral(" WHERE ")
                 + (sqlite ? QStringLiteral("f.nome LIKE ?") : SqlDialect(Engine::PostgreSQL).containsIgnoringCase(QStringLiteral("f.nome")))
                 + InOrder,
             {sqlite ? QStringLiteral("%silva%") : QStringLiteral("silva")}, [&] {
                 form->txtPesquisaNome()->setText(QStringLiteral("silva"));
                 form->cmdPesquisarFuncionario_Click();
             });

    // The history of an employee with 100 documents.
    {
        GradeLista history;
        history.resize(800, 300);
        history.show();
        settle();
        std::vector<double> bare, listed, shown;
        int rows = 0;
        QVariantList params;
        for (int i = 0; i < 7; ++i)
            params << HistoryEmployee << HistoryCompany;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(timeIt([&] { rows = floor.read(ExamHistory::query(), params); }));
            timeLoad([&] { ExamHistory::CarregaGridExames(&history, HistoryEmployee, HistoryCompany); }, listed, shown);
            if (history.linhas() != rows + 1 || rows != 100)
                qFatal("the history did not list the employee's 100 documents");
        }
        report("history of 100 documents", bare, listed, shown, rows);
    }

    std::printf("peak memory of the process: %ld MB\n", peakMegabytes());
    TemporaryProgram::close();
    return 0;
}
