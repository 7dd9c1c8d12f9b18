#pragma once

#include "platform/database.h"
#include "support/registryfixture.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

// Providers, invoices and invoice items written straight into their tables, as the invoice window and the
// billing reports read them.
namespace talvora::test::billing {

inline void addProvider(int code, const QString &name, const QVariantMap &more = {})
{
    QVariantMap values{{QStringLiteral("Emp_Codigo"), code},
                       {QStringLiteral("Razao_Social"), name},
                       {QStringLiteral("Nome_Fantasia"), name + QStringLiteral(" FANTASIA")},
                       {QStringLiteral("Endereco"), QStringLiteral("RUA DA PRESTADORA %1").arg(code)},
                       {QStringLiteral("CGC_CPF"), QStringLiteral("%1.000.000/0001-00").arg(code, 2, 10, QLatin1Char('0'))}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    Fixture::insertRow(QStringLiteral("Cadastro_Prestadoras"), values);
}

// A catalogue exam of a provider; returns its code.
inline int addExam(const QString &descricao, int provider, const QVariant &price, const QVariant &tipo,
                   const QVariant &cost = 0.0)
{
    return Fixture::addExam(descricao, {{QStringLiteral("Prestadora"), provider},
                                        {QStringLiteral("VlrExame"), price},
                                        {QStringLiteral("VlrCusto"), cost},
                                        {QStringLiteral("TipoExame"), tipo}});
}

inline int lastKey(const QString &sql)
{
    QSqlQuery q = Database::run(sql);
    return q.next() ? q.value(0).toInt() : 0;
}

// An invoice; returns its number. An invalid `condicao` stores Null.
inline int addInvoice(int provider, int client, const QDate &date, const QVariant &condicao = QVariant(), int empresa = 1)
{
    Fixture::insertRow(QStringLiteral("Faturamento"), {{QStringLiteral("CodPrestadora"), provider},
                                                       {QStringLiteral("CodCliente"), client},
                                                       {QStringLiteral("DataFatura"), date},
                                                       {QStringLiteral("Empresa"), empresa},
                                                       {QStringLiteral("Condicao"), condicao}});
    return lastKey(QStringLiteral("SELECT MAX(CodFatura) FROM Faturamento"));
}

// An item whose value goes to `ValorExame` and to the type column `column`; an invalid `employeeCompany`
// stores Null (an item recorded before items named their employee's company). Returns its code.
inline int addItem(int invoice, int employee, const QVariant &employeeCompany, int exam, double value,
                   const QString &column = QStringLiteral("AVALIACAO"))
{
    Fixture::insertRow(QStringLiteral("Faturamento_Itens"), {{QStringLiteral("CodFatura"), invoice},
                                                             {QStringLiteral("CodColaborador"), employee},
                                                             {QStringLiteral("EmpresaColaborador"), employeeCompany},
                                                             {QStringLiteral("CodExame"), exam},
                                                             {QStringLiteral("ValorExame"), value},
                                                             {column, value}});
    return lastKey(QStringLiteral("SELECT MAX(Codigo) FROM Faturamento_Itens"));
}

inline int count(const QString &table)
{
    return lastKey(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

} // namespace talvora::test::billing
