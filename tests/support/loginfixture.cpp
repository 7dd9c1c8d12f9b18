/*
 * Writes the settings, operators and companies that login tests need straight into the database,
 * one SQL statement per call.
 */
#include "support/loginfixture.h"

#include "foundation/operatorpassword.h"
#include "platform/database.h"

#include <QDateTime>

namespace talvora::test::LoginFixture {

// Writes all four columns each time: setSettings(date) also sets the other three to Null instead
// of leaving them as they were.
void setSettings(const QVariant &aceite, const QVariant &configInicial, const QVariant &ferramentas,
                 const QVariant &logomarca)
{
    // Turns an invalid QVariant into a null that still carries the column's type for the binding.
    const auto nullable = [](const QVariant &v, QMetaType type) { return v.isValid() ? v : QVariant(type); };
    Database::run(QStringLiteral("UPDATE Utilitarios SET data_aceite_termos = ?, config_inicial_concluida = ?, "
                                 "ferramentas = ?, logomarca = ?"),
                  {nullable(aceite, QMetaType::fromType<QDateTime>()), nullable(configInicial, QMetaType::fromType<int>()),
                   nullable(ferramentas, QMetaType::fromType<int>()), nullable(logomarca, QMetaType::fromType<QString>())});
}

// limited is stored as 1 in InAtivo, otherwise 0. Only the password's hash reaches the table.
void addOperator(int code, const QString &name, const QString &password, bool limited)
{
    Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, Nome, Senha, InAtivo) VALUES (?, ?, ?, ?)"),
                  {code, name, OperatorPassword::hash(password), limited ? 1 : 0});
}

void addCompany(int code, const QString &name)
{
    Database::run(QStringLiteral("INSERT INTO Cadastro_Empresas (Emp_Codigo, Nome_Fantasia) VALUES (?, ?)"), {code, name});
}

} // namespace talvora::test::LoginFixture
