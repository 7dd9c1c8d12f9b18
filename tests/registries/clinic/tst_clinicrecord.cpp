// The clinic row that printed headers and the eSocial transmission read.

#include "foundation/operatorpassword.h"
#include "platform/apperror.h"
#include "registries/clinic/clinicrecord.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "companyfixture.h"

using namespace talvora;
using namespace talvora::test;
using namespace companytest;

// Checks how firstClinicRecord picks a row of Cadastro_Empresas and turns its columns into a
// record. Before a test runs, init builds a new starting database and empties the clinic table;
// the test then writes its own rows with insertCompany and compares the record's members with what
// was written. The result converts to false for an empty table, so it is checked before it is
// dereferenced. The rows made by initTestCase_data are global test data, so QtTest repeats the
// tests for each of them.
class TestClinicRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    // Runs before the first init, so the setting is already in force when createStartingDatabase
    // is called.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // A clinic row brought by the starting database could have a lower code than the test's
        // own rows, and would make noRow fail.
        Database::run(QStringLiteral("DELETE FROM Cadastro_Empresas"));
    }

    // The lowest code, whatever order the rows were written in and whichever is active.
    void lowestCode()
    {
        // Written first, so reading in the order of writing would give 9 and not 3.
        insertCompany(QStringLiteral("Cadastro_Empresas"), 9, {{QStringLiteral("Nome_Fantasia"), QStringLiteral("NOVE")}});
        // The texts all differ, so a member filled from the wrong column shows up below.
        insertCompany(QStringLiteral("Cadastro_Empresas"), 3,
                      {{QStringLiteral("Nome_Fantasia"), QStringLiteral("TRÊS")},
                       {QStringLiteral("Razao_Social"), QStringLiteral("TRÊS SERVIÇOS MÉDICOS LTDA")},
                       {QStringLiteral("CGC_CPF"), QStringLiteral("11.222.333/0001-81")},
                       {QStringLiteral("Inscrição"), QStringLiteral("ISENTO")},
                       {QStringLiteral("Endereco"), QStringLiteral("RUA A, 1")},
                       {QStringLiteral("Bairro"), QStringLiteral("CENTRO")},
                       {QStringLiteral("cidade"), QStringLiteral("SÃO PAULO")},
                       {QStringLiteral("UF"), QStringLiteral("SP")},
                       {QStringLiteral("Telefone"), QStringLiteral("(11)3333-4444")},
                       {QStringLiteral("Celular"), QStringLiteral("(11)98765-4321")},
                       {QStringLiteral("Email"), QStringLiteral("contato@tres.com.br")},
                       {QStringLiteral("certificado_arquivo"), QStringLiteral("/srv/tres.pfx")},
                       {QStringLiteral("certificado_senha"), QStringLiteral("$aes256gcm$v1$xyz")},
                       {QStringLiteral("certificado_ambiente"), 1},
                       {QStringLiteral("Ativo"), 0}});
        const auto r = firstClinicRecord();
        // QVERIFY leaves the test on failure, so the lines below do not dereference an empty
        // result.
        QVERIFY(r);
        QCOMPARE(r->codigo, 3);
        QCOMPARE(r->nomeFantasia, QStringLiteral("TRÊS"));
        QCOMPARE(r->razaoSocial, QStringLiteral("TRÊS SERVIÇOS MÉDICOS LTDA"));
        QCOMPARE(r->cgcCpf, QStringLiteral("11.222.333/0001-81"));
        // Of the 18 characters stored, the 14 digits remain; cgcCpf itself keeps its punctuation.
        QCOMPARE(r->cnpjDigits(), QStringLiteral("11222333000181"));
        QCOMPARE(r->inscricao, QStringLiteral("ISENTO"));
        QCOMPARE(r->endereco, QStringLiteral("RUA A, 1"));
        QCOMPARE(r->bairro, QStringLiteral("CENTRO"));
        QCOMPARE(r->cidade, QStringLiteral("SÃO PAULO"));
        QCOMPARE(r->uf, QStringLiteral("SP"));
        QCOMPARE(r->telefone, QStringLiteral("(11)3333-4444"));
        QCOMPARE(r->celular, QStringLiteral("(11)98765-4321"));
        QCOMPARE(r->email, QStringLiteral("contato@tres.com.br"));
        QCOMPARE(r->certificadoArquivo, QStringLiteral("/srv/tres.pfx"));
        QCOMPARE(r->certificadoSenha, QStringLiteral("$aes256gcm$v1$xyz"));
        // Stored as 1 because 2 is what a Null gives, so the value must have come from the row.
        QCOMPARE(r->certificadoAmbiente, 1);
    }

    // Null texts read as "", a Null environment as 2 (restricted production).
    void nullColumns()
    {
        // Writes Emp_Codigo alone and leaves the other columns unset.
        insertCompany(QStringLiteral("Cadastro_Empresas"), 1);
        const auto r = firstClinicRecord();
        QVERIFY(r);
        QCOMPARE(r->codigo, 1);
        QCOMPARE(r->razaoSocial, QString());
        QCOMPARE(r->certificadoSenha, QString());
        QCOMPARE(r->cnpjDigits(), QString());
        QCOMPARE(r->certificadoAmbiente, 2);
    }

    void noRow()
    {
        QVERIFY(!firstClinicRecord());
    }
};

TALVORA_TEST_MAIN(TestClinicRecord)
#include "tst_clinicrecord.moc"
