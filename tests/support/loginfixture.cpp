#include "support/loginfixture.h"

#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/sqldialect.h"

namespace talvora::test::LoginFixture {

void createTables()
{
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Utilitarios (logomarca %1, ferramentas %2, mensagem %3, ValorKm %4, navega %2, "
                                 "VersaoDB %2, background %1, config_inicial_concluida %2, data_aceite_termos %5)")
                      .arg(d.typeName(ColumnType::Text, 250), d.typeName(ColumnType::Integer), d.typeName(ColumnType::Memo),
                           d.typeName(ColumnType::Double), d.typeName(ColumnType::DateTime)));
    Database::run(QStringLiteral("CREATE TABLE Operador (CodOperador %1 PRIMARY KEY, Nome %2, Senha %3, InAtivo %1)")
                      .arg(d.typeName(ColumnType::Integer), d.typeName(ColumnType::Text, 50), d.typeName(ColumnType::Text, 128)));
    Database::run(QStringLiteral("CREATE TABLE Cadastro_Empresas (Emp_Codigo %1 PRIMARY KEY, Nome_Fantasia %2)")
                      .arg(d.typeName(ColumnType::Integer), d.typeName(ColumnType::Text, 100)));
}

void addSettingsRow(const QVariant &aceite, const QVariant &configInicial, const QVariant &ferramentas,
                    const QVariant &logomarca)
{
    const auto nullable = [](const QVariant &v, QMetaType type) { return v.isValid() ? v : QVariant(type); };
    Database::run(QStringLiteral("INSERT INTO Utilitarios (VersaoDB, data_aceite_termos, config_inicial_concluida, "
                                 "ferramentas, logomarca) VALUES (170, ?, ?, ?, ?)"),
                  {nullable(aceite, QMetaType::fromType<QDateTime>()), nullable(configInicial, QMetaType::fromType<int>()),
                   nullable(ferramentas, QMetaType::fromType<int>()), nullable(logomarca, QMetaType::fromType<QString>())});
}

void addOperator(int code, const QString &name, const QString &password, bool limited, const QVariant &stored)
{
    const QString senha = stored.isValid() ? stored.toString() : OperatorPassword::hash(password);
    Database::run(QStringLiteral("INSERT INTO Operador (CodOperador, Nome, Senha, InAtivo) VALUES (?, ?, ?, ?)"),
                  {code, name, senha, limited ? 1 : 0});
}

void addCompany(int code, const QString &name)
{
    Database::run(QStringLiteral("INSERT INTO Cadastro_Empresas (Emp_Codigo, Nome_Fantasia) VALUES (?, ?)"), {code, name});
}

} // namespace talvora::test::LoginFixture
