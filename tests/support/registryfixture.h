#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Rows of the registries that the company, employee and document windows read: client companies, their
// employees (codes counted within each company, so the same code names different people in different
// companies), doctors with and without the coordinator mark, and catalogue exams. A test writes the few rows
// that show its fault; World gives a small ready set.
namespace talvora::test::Fixture {

// One row of `table`; the map names its columns (the test's own names, never outside input). An invalid
// QVariant stores Null, typed by the schema definition so that PostgreSQL takes it.
void insertRow(const QString &table, const QVariantMap &values);

// The first row that matches every column of `where`, by lower-case column name, Null as an invalid
// QVariant and dates as QDate/QDateTime on both engines; empty when there is none.
QVariantMap storedRow(const QString &table, const QVariantMap &where);
bool rowExists(const QString &table, const QVariantMap &where);

// A client company of category "FOR", active, its required fields filled from the name and code
// ("<name> LTDA", "RUA <code>", a CNPJ text with the code); `more` adds columns or replaces those.
void addCompany(int codigo, const QString &fantasia, const QVariantMap &more = {});
QString companyCnpj(int codigo);  // the registration text addCompany gives

// An employee of company `empresa`; `more` adds columns (CPF, Celular, data_nasc, ...).
void addEmployee(int codFunc, int empresa, const QString &nome, const QVariantMap &more = {});
// `count` employees of one company in one transaction, codes from `firstCode`, named "FUNCIONARIO <code>".
void addEmployees(int empresa, int count, int firstCode = 1);

void addDoctor(int codMedico, const QString &nome, bool coordenador, const QVariantMap &more = {});

// A catalogue exam; returns its CodExame (an autonumber).
int addExam(const QString &descricao, const QVariantMap &more = {});

// The small world many tests start from, written by buildWorld():
//   companies 1 ALFA (coordinating doctor 2), 2 BETA (no coordinating doctor), 3 GAMA (no employees);
//   employees 1 ANA SOUZA, 2 BRUNO LIMA, 3 CARLA DIAS of ALFA and 1 DANIEL ROCHA, 2 ELISA MOURA of BETA;
//   doctors 1 DR. ANTONIO and 2 DRA. BEATRIZ (coordinators), 3 DR. CARLOS (not a coordinator);
//   exams AUDIOMETRIA, ACUIDADE VISUAL, HEMOGRAMA.
struct World
{
    static constexpr int Alfa = 1;
    static constexpr int Beta = 2;
    static constexpr int Gama = 3;
    static constexpr int DrAntonio = 1;
    static constexpr int DraBeatriz = 2;
    static constexpr int DrCarlos = 3;
    QList<int> exams;  // CodExame of the three exams, in the order above
};
World buildWorld();

} // namespace talvora::test::Fixture
