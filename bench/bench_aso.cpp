// The certificate window over 100,000 certificates and 100,000 employees, against the bare queries of the
// same rows on the same SQLite database. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_aso && build-release/bench/bench_aso [runs]
//
// It times (median of the runs) the window opened until its first certificate is shown, a certificate of the
// company with 20,000 employees shown after a toolbar move, and that company chosen in the list of a new
// certificate until its employee list is filled, and prints the ratio of each to the bare queries: the
// browse query, that certificate's row and its company's employees; the company's row and its employees.

#include "aso/frmaso.h"
#include "benchsupport.h"
#include "common/boundchooser.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "program/program.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <cstdio>
#include <vector>

using namespace talvora;
using namespace talvora::bench;

namespace {

constexpr int Companies = 1000;
constexpr int Employees = 100000;
constexpr int Certificates = 100000;
constexpr int BigCompany = 500;
constexpr int BigCompanyEmployees = 20000;

void fill()
{
    Schema::ensureSchema();
    Database::run(QStringLiteral("BEGIN"));
    insertCompanies(Companies);
    QSqlQuery employee(Database::connection());
    employee.prepare(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa, nome, CPF, data_nasc) "
                                    "VALUES (?, ?, ?, ?, ?)"));
    QList<int> nextCode(Companies + 1, 1);
    for (int i = 0; i < Employees; ++i) {
        const int empresa = employerOf(i, Companies, BigCompany, BigCompanyEmployees);
        employee.addBindValue(nextCode[empresa]++);
        employee.addBindValue(empresa);
        employee.addBindValue(QStringLiteral("FUNCIONARIO %1").arg((i * 7919) % 99991, 5, 10, QLatin1Char('0')));
        employee.addBindValue(QStringLiteral("%1.456.789-00").arg(i % 1000, 3, 10, QLatin1Char('0')));
        employee.addBindValue(QDate(1960, 1, 1).addDays(i % 15000).toString(Qt::ISODate));
        exec(employee);
    }
    // Certificate 1 is the earliest and belongs to the big company; the others spread over every company
    // and three years of dates, with the risk texts and exams a real one holds.
    QSqlQuery aso(Database::connection());
    aso.prepare(QStringLiteral(
        "INSERT INTO ASO (codigo_medico, empresa_codigo, empresa_nome, empresa_cnpj, funcionario_codigo, funcionario_nome, "
        "documento, nascimento, setor, funcao, tipo_exame, data_exame, local, agentes_fisicos, desc_fisicos, "
        "agentes_quimicos, desc_quimicos, historia_ocupacional, conclusao, apto, Resultado_Branco, exame1_descricao, "
        "exame1_data, exame2_descricao, valor_exame, exame_branco, xml_enviado) "
        "VALUES (1, ?, ?, '01.222.333/0001-44', ?, ?, '123.456.789-00', '1980-01-01', 'PRODUCAO', 'OPERADOR', 4, ?, "
        "'CAMPINAS', 1, 'RUIDO CONTINUO ACIMA DE 85 DB', 1, 'SOLVENTES', 'SEM HISTORICO RELEVANTE', 'APTO', 1, 0, "
        "'AUDIOMETRIA', ?, 'HEMOGRAMA', 80, '1', ?)"));
    const QString xml = QStringLiteral("<eSocial>%1</eSocial>").arg(QString(4000, QLatin1Char('x')));
    for (int i = 0; i < Certificates; ++i) {
        const int empresa = i % 5 == 0 ? BigCompany : 1 + (i % Companies);
        const QDate date = i == 0 ? QDate(2020, 1, 1) : QDate(2021, 1, 1).addDays(i % 1095);
        aso.addBindValue(empresa);
        aso.addBindValue(QStringLiteral("EMPRESA %1 LTDA").arg(empresa));
        aso.addBindValue(1 + i % 20);
        aso.addBindValue(QStringLiteral("FUNCIONARIO %1").arg(i));
        aso.addBindValue(date.toString(Qt::ISODate));
        aso.addBindValue(date.toString(Qt::ISODate));
        aso.addBindValue(i % 10 == 0 ? QVariant(xml) : QVariant());
        exec(aso);
    }
    Database::run(QStringLiteral("COMMIT"));
}

// The rows the window needs to show one certificate: its row and its company's employees.
int bareCertificate(int id)
{
    const Schema::TableDef *table = Schema::table(QStringLiteral("ASO"));
    QStringList columns;
    for (const QString &c : table->columnNames())
        if (c.compare(QStringLiteral("xml_enviado"), Qt::CaseInsensitive) != 0
            && c.compare(QStringLiteral("xml_retorno"), Qt::CaseInsensitive) != 0)
            columns << c;
    QSqlQuery row = Database::run(QStringLiteral("SELECT %1 FROM ASO WHERE id = ?").arg(columns.join(QStringLiteral(", "))), {id});
    readRows(row, int(columns.size()));
    QSqlQuery employees = Database::run(
        QStringLiteral("SELECT Cod_Func, Nome FROM Cadastro_Funcionario WHERE Empresa = ? ORDER BY Nome"), {BigCompany});
    return readRows(employees, 2);
}

// The rows the window needs when the company is chosen: its name, CNPJ and risk texts, and its employees.
int bareCompany(int codigo)
{
    QSqlQuery row = Database::run(QStringLiteral("SELECT Codigo, Razao_Social, CGC_CPF, riscos_fisicos, riscos_quimicos, "
                                                 "riscos_biologicos, riscos_ergonomicos, riscos_acidentes, riscos_psicossociais "
                                                 "FROM Cadastro WHERE Codigo = ?"),
                                  {codigo});
    readRows(row, 9);
    QSqlQuery employees = Database::run(
        QStringLiteral("SELECT Cod_Func, Nome FROM Cadastro_Funcionario WHERE Empresa = ? ORDER BY Nome"), {codigo});
    return readRows(employees, 2);
}

// The operator's pick in the company list.
void chooseCompany(frmASO *form, int codigo)
{
    BoundChooser *list = form->cboEmpresaSel();
    const int row = list->rowsModel()->find(codigo);
    if (row < 0)
        qFatal("the company is not listed");
    list->setCurrentIndex(row);
    emit list->activated(row);
}

int bareBrowse()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT id, funcionario_nome, empresa_nome, documento, data_exame FROM ASO "
                                               "ORDER BY data_exame NULLS FIRST, id"));
    return readRows(q, 5);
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

    auto *main = TemporaryProgram::showMainWindow();

    std::vector<double> bareOpen, opened, bareMove, moved, bareChoose, chosen;
    for (int run = 0; run < runs; ++run) {
        int rows = 0;
        int employees = 0;
        bareOpen.push_back(timeIt([&] {
            rows = bareBrowse();
            employees = bareCertificate(1);
        }));
        if (rows != Certificates || employees != BigCompanyEmployees)
            qFatal("the bare queries did not read the rows");

        frmASO *form = nullptr;
        opened.push_back(timeIt([&] {
            form = qobject_cast<frmASO *>(MenuCommands::openWindow(QStringLiteral("frmASO"), MenuCommands::Show::Focus));
            settle();  // drawn
        }));
        if (!form || form->txtFields(13)->text() != QStringLiteral("FUNCIONARIO 0")
            || form->cboFuncionarioSel()->rowCount() != BigCompanyEmployees)
            qFatal("the window did not show its first certificate");

        // From a certificate of a small company to the next one of the big company, by the toolbar.
        const auto rs = form->recordset();
        const int big = rs->indexOf(QStringLiteral("id"), 6);  // certificate 6 (i = 5) belongs to the big company
        rs->moveTo(big - 1);
        settle();
        bareMove.push_back(timeIt([&] { employees = bareCertificate(6); }));
        moved.push_back(timeIt([&] {
            main->toolbarPadrao()->ToolbarPadrao_ButtonClick(QStringLiteral("Avançar"));
            settle();
        }));
        if (rs->value(QStringLiteral("id")).toInt() != 6 || form->cboFuncionarioSel()->rowCount() != BigCompanyEmployees)
            qFatal("the move did not show the big company's certificate");

        // A new certificate: from a small company to the big one, by the list.
        form->cmdAdd()->click();
        chooseCompany(form, 1);
        settle();
        bareChoose.push_back(timeIt([&] { employees = bareCompany(BigCompany); }));
        if (employees != BigCompanyEmployees)
            qFatal("the bare queries did not read the company's employees");
        chosen.push_back(timeIt([&] {
            chooseCompany(form, BigCompany);
            settle();
        }));
        if (form->txtFields(14)->text() != QString::number(BigCompany)
            || form->cboFuncionarioSel()->rowCount() != BigCompanyEmployees)
            qFatal("choosing the company did not fill its employee list");
        form->cmdAdd()->click();  // "&Cancelar"
        settle();

        if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
            sub->close();
        settle();
    }

    const double bo = median(bareOpen);
    const double o = median(opened);
    const double bm = median(bareMove);
    const double m = median(moved);
    std::printf("certificates: %d, employees: %d, the company shown: %d employees, runs: %d (median ms)\n", Certificates,
                Employees, BigCompanyEmployees, runs);
    printTime("bare: browse query, the certificate's row, its company's employees: ", bo);
    printRatio("window opened until its first certificate is shown:                ", o, bo);
    printTime("bare: the certificate's row and its company's employees:            ", bm);
    printRatio("certificate of that company shown after a toolbar move:             ", m, bm);
    const double bc = median(bareChoose);
    const double c = median(chosen);
    printTime("bare: that company's row and its employees:                         ", bc);
    printRatio("that company chosen for a new certificate, its employees listed:    ", c, bc);
    TemporaryProgram::close();
    return 0;
}
