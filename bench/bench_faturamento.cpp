// The invoice window over 100,000 invoices of three items each: opened and moved to the last invoice by the
// toolbar's "Ultimo" (its items and total shown), against the bare queries of the same invoices and of that
// invoice's items, read through Database::readValue on the same SQLite database. Then the billing report of
// one provider with 100,000 items in the period, from the dialog's "&Imprimir" to the laid-out document (its
// page count known, no page painted), against the bare billing query, and written as a PDF against the floor of
// a plain QPdfWriter writing the same texts at the same places on the same pages. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_faturamento && build-release/bench/bench_faturamento [invoices] [runs]
//
// It prints the median time of each and its ratio to the bare queries.

#include "benchsupport.h"
#include "finance/financewindows.h"
#include "finance/frmfaturamento.h"
#include "finance/frmfaturamento_imprimir.h"
#include "foundation/schemadefinition.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/pageddocument.h"
#include "shell/mdiprincipal.h"
#include "shell/preview_crystal.h"
#include "shell/shell.h"
#include "shell/toolbarpadrao.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>
#include <vector>

using namespace talvora;
using namespace talvora::bench;

namespace {

const QDate Start(2026, 12, 1);
const QDate End(2026, 12, 31);
constexpr int Clients = 100;
constexpr int EmployeesPerClient = 50;
constexpr int Exams = 20;

void createRegisters()
{
    Database::run(QStringLiteral("BEGIN"));
    insertCompanies(Clients);
    QSqlQuery provider(Database::connection());
    provider.prepare(QStringLiteral("INSERT INTO Cadastro_Prestadoras (Emp_Codigo, Razao_Social, Nome_Fantasia, CGC_CPF) "
                                    "VALUES (?, ?, ?, ?)"));
    for (int p = 1; p <= 2; ++p) {
        provider.addBindValue(p);
        provider.addBindValue(QStringLiteral("PRESTADORA %1 LTDA").arg(p));
        provider.addBindValue(QStringLiteral("PRESTADORA %1").arg(p));
        provider.addBindValue(QStringLiteral("%1.000.000/0001-00").arg(p));
        exec(provider);
    }
    QSqlQuery employee(Database::connection());
    employee.prepare(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, Nome) VALUES (?, ?, ?)"));
    for (int c = 1; c <= Clients; ++c)
        for (int e = 1; e <= EmployeesPerClient; ++e) {
            employee.addBindValue(e);
            employee.addBindValue(c);
            employee.addBindValue(QStringLiteral("FUNCIONARIO %1 DA EMPRESA %2").arg(e).arg(c));
            exec(employee);
        }
    QSqlQuery exam(Database::connection());
    exam.prepare(QStringLiteral("INSERT INTO Cadastro_Exames (CodExame, Descricao, VlrExame, VlrCusto, TipoExame, Prestadora) "
                                "VALUES (?, ?, ?, ?, ?, ?)"));
    const char *const types[] = {"ASO", "LABO", "IMAGEM", "AVALIACAO"};
    for (int x = 1; x <= Exams; ++x) {
        exam.addBindValue(x);
        exam.addBindValue(QStringLiteral("EXAME %1").arg(x, 2, 10, QLatin1Char('0')));
        exam.addBindValue(10.0 + x / 10.0);
        exam.addBindValue(5.0 + x / 10.0);
        exam.addBindValue(QString::fromLatin1(types[x % 4]));
        exam.addBindValue(1);
        exec(exam);
    }
    Database::run(QStringLiteral("COMMIT"));
}

// `invoices` invoices of provider 1 in December, each with `itemsEach` items.
void createInvoices(int invoices, int itemsEach)
{
    Database::run(QStringLiteral("BEGIN"));
    QSqlQuery invoice(Database::connection());
    invoice.prepare(QStringLiteral("INSERT INTO Faturamento (CodFatura, CodPrestadora, CodCliente, DataFatura, Empresa, Condicao) "
                                   "VALUES (?, 1, ?, ?, 1, 'Faturado')"));
    QSqlQuery item(Database::connection());
    item.prepare(QStringLiteral("INSERT INTO Faturamento_Itens (CodFatura, CodColaborador, EmpresaColaborador, CodExame, "
                                "ValorExame, AVALIACAO) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= invoices; ++i) {
        const int client = 1 + i % Clients;
        invoice.addBindValue(i);
        invoice.addBindValue(client);
        invoice.addBindValue(Start.addDays(i % 31).toString(Qt::ISODate));
        exec(invoice);
        for (int k = 0; k < itemsEach; ++k) {
            const double value = 10.0 + ((i + k) % 100) / 10.0;
            item.addBindValue(i);
            item.addBindValue(1 + (i + k) % EmployeesPerClient);
            item.addBindValue(client);
            item.addBindValue(1 + (i + k) % Exams);
            item.addBindValue(value);
            item.addBindValue(value);
            exec(item);
        }
    }
    Database::run(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int invoices = intArgument(argc, argv, 1, 100000);
    const int runs = intArgument(argc, argv, 2, 5);

    {
        const TemporaryProgram program;
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        Shell::registerWindows();
        registerFinanceWindows();
        TemporaryProgram::startSession();
        Schema::ensureSchema();
        createRegisters();
        createInvoices(invoices, 3);
        auto *main = TemporaryProgram::showMainWindow();
        ToolbarPadrao *toolbar = main->toolbarPadrao();

        const QString invoicesSql = QStringLiteral("SELECT * FROM Faturamento ORDER BY CodFatura");
        std::vector<double> bareTimes, windowTimes;
        for (int run = 0; run < runs; ++run) {
            int n = 0;
            bareTimes.push_back(timeIt([&] {
                n = readAll(invoicesSql, {}, 6);
                readAll(frmFaturamento::itensSql(), {invoices}, 11);
                readAll(QStringLiteral("SELECT ValorExame FROM Faturamento_Itens WHERE CodFatura = ?"), {invoices}, 1);
            }));
            if (n != invoices)
                qFatal("the bare query did not read every invoice");
            frmFaturamento *form = nullptr;
            windowTimes.push_back(timeIt([&] {
                form = qobject_cast<frmFaturamento *>(main->showChild(QStringLiteral("frmFaturamento")));
                settle();
                // The button's click, whatever state an earlier window left the button in.
                toolbar->ToolbarPadrao_ButtonClick(QStringLiteral("Ultimo"));
                settle();
            }));
            if (!form || form->txtFatura->text().toInt() != invoices || form->gridExames->model()->rowCount() != 3)
                qFatal("the window did not show the last invoice with its items (%s, %d)",
                       form ? qPrintable(form->txtFatura->text()) : "no window", form ? form->gridExames->model()->rowCount() : -1);
            if (run == runs - 1)
                std::printf("last invoice %s, total %s\n", qPrintable(form->txtFatura->text()),
                            qPrintable(form->txtTotalFatura->text()));
            qobject_cast<QMdiSubWindow *>(form->parentWidget())->close();
            settle();
        }
        const double b = median(bareTimes);
        std::printf("invoices: %d of 3 items, runs: %d (median ms)\n", invoices, runs);
        printTime("bare queries, invoices and items:  ", b);
        printRatio("window opened, moved to the last:  ", median(windowTimes), b);
        TemporaryProgram::close();
    }

    // The billing report: one provider with 100,000 items in the period.
    {
        const TemporaryProgram program;
        TemporaryProgram::startSession();
        Schema::ensureSchema();
        createRegisters();
        const int items = 100000;
        createInvoices(items / 5, 5);
        PeriodoFaturamento periodo;
        periodo.prestadora = 1;
        periodo.nomePrestadora = QStringLiteral("PRESTADORA 1 LTDA");
        periodo.inicio = Start;
        periodo.fim = End;
        std::vector<double> bareTimes, reportTimes;
        std::shared_ptr<const PagedDocument> document;
        int pages = 0;
        for (int run = 0; run < runs; ++run) {
            int n = 0;
            // Every column the report reads.
            bareTimes.push_back(timeIt([&] { n = readAll(rptFatura::consultaFaturamento(), rptFatura::parametros(periodo), 15); }));
            if (n != items)
                qFatal("the bare billing query did not read every item");
            reportTimes.push_back(timeIt([&] {
                document = rptFatura::documento(periodo);
                pages = document->pageCount();
            }));
            if (pages < 2)
                qFatal("the billing report was not laid out");
        }
        const double b = median(bareTimes);
        std::printf("billing report: %d items, %d pages\n", items, pages);
        printTime("bare billing query, every item:    ", b);
        printRatio("report laid out, no page painted:  ", median(reportTimes), b);
        comparePdfToFloor(*document, runs, "billing report");
        TemporaryProgram::close();
    }
    return 0;
}
