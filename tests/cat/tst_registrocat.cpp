/*
 * Tests the check and the save of an accident record against a real database, once for each
 * engine. A screen structure is first checked for pending items, then written through a recordset,
 * and the row is read back straight from the table to see what was really stored. Most save cases
 * change the table behind an open recordset, because the save has to follow the row as stored and
 * not the copy the recordset read earlier. Each test starts from a fresh database with the same
 * two companies and four employees.
 */
#include "catfixture.h"
#include "common/recordset.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "platform/values.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace talvora;
using namespace talvora::AcidenteTrabalho;
using namespace talvora::test;
using namespace cattest;

namespace {

const QString Pendente = QStringLiteral("Pendente");
// Compared as one string, so both the wording and the order of the items are fixed. The state and
// CID format messages are absent because they need a filled but wrong value, while this text
// belongs to a screen whose fields are mostly empty.
const QString TodasAsPendencias = QStringLiteral(
    "Hora do acidente;Tipo do acidente;Tipo da CAT;Data do obito (obrigatoria quando houve obito);"
    "Situacao geradora;Iniciativa da comunicacao;Tipo do local do acidente;Parte do corpo atingida;"
    "Lateralidade;Agente causador;"
    "Tipo de evento marcado como Retificacao, mas este acidente ainda nao tem um recibo anterior "
    "(nunca foi transmitido com sucesso);"
    "Municipio do acidente deve ser o codigo do IBGE (7 numeros), nao o nome da cidade;"
    "Hora do atendimento;Codigo CID;Nome de quem emitiu o atestado;Natureza da lesao;"
    "CPF do funcionario (preencha no cadastro de funcionarios);");

// Employee codes count within each company: employee 1 of company 1 has a CPF, employee 1 of company 2
// has none. Employee 2 of company 1 has a Null CPF, employee 3 one of blanks.
void seedEmployees()
{
    // The tables must exist before the inserts below. Acidente_Trabalho stays empty, so tests that
    // count its rows start from zero.
    for (const char *name : {"Cadastro", "Cadastro_Funcionario", "Acidente_Trabalho"})
        Schema::createTable(*Schema::table(QString::fromLatin1(name)));
    Fixture::addCompany(1, QStringLiteral("ALFA"));
    Fixture::addCompany(2, QStringLiteral("BETA"));
    Fixture::addEmployee(1, 1, QStringLiteral("ANA SOUZA"), {{QStringLiteral("CPF"), QStringLiteral("111.444.777-35")}});
    Fixture::addEmployee(2, 1, QStringLiteral("BRUNO LIMA"), {{QStringLiteral("CPF"), QVariant()}});
    // Blanks are stored as they are, which makes this a different case from the Null above: a
    // check for Null alone would accept this employee.
    Fixture::addEmployee(3, 1, QStringLiteral("CARLA DIAS"), {{QStringLiteral("CPF"), QStringLiteral("   ")}});
    Fixture::addEmployee(1, 2, QStringLiteral("DANIEL ROCHA"));
}

RecordSource todas()
{
    // Ordered by id so that the row order is the same on both engines. The table name and the key
    // column go along with the query, and findKey(7) further down searches by that key.
    return {QStringLiteral("Select * From Acidente_Trabalho Order by id"), {}, QStringLiteral("Acidente_Trabalho"),
            {QStringLiteral("id")}};
}

QVariantMap stored(const QVariant &id)
{
    // Reads the table itself and not the open recordset, so a value that a recordset holds but did
    // not write cannot pass for a stored one.
    return Fixture::storedRow(QStringLiteral("Acidente_Trabalho"), {{QStringLiteral("id"), id}});
}

int rowCount()
{
    return TestDb::integers(QStringLiteral("SELECT COUNT(*) FROM Acidente_Trabalho")).value(0);
}

// Refuses any accident whose remarks read "RECUSADO", as a database constraint would.
void refuseRemarks()
{
    // PostgreSQL needs a function for its trigger and accepts both events in one trigger. The
    // other branch creates one trigger for each event, and the single arg call fills %1 in the
    // trigger's name as well as in its event. Either way the statement fails and the row stays as
    // it was.
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION recusa_cat() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.observacao = 'RECUSADO' THEN RAISE EXCEPTION 'observacao recusada'; END IF; "
                                     "RETURN NEW; END $$"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_cat BEFORE INSERT OR UPDATE ON Acidente_Trabalho "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_cat()"));
    } else {
        for (const char *event : {"INSERT", "UPDATE"})
            Database::run(QStringLiteral("CREATE TRIGGER recusa_cat_%1 BEFORE %1 ON Acidente_Trabalho "
                                         "WHEN NEW.observacao = 'RECUSADO' BEGIN SELECT RAISE(ABORT, 'observacao recusada'); END")
                              .arg(QString::fromLatin1(event)));
    }
}

// Two distinct moments, so that a stored date tells which save wrote it.
const QDateTime Primeira(QDate(2026, 12, 17), QTime(9, 30, 15));
const QDateTime Segunda(QDate(2026, 12, 18), QTime(14, 5, 0));

} // namespace

class TestRegistroCAT : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global data: Qt Test runs the test functions again for each engine, with
    // init before each run.
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        // The order matters: the seams are reset first, then the database is replaced, and only
        // then can the employees be inserted into it. Message boxes recorded by an earlier test
        // would otherwise count in the checks that none was shown.
        resetSeams();
        TALVORA_FRESH_DATABASE();
        seedEmployees();
    }

    void validaObrigatorios_data()
    {
        QTest::addColumn<TelaCAT>("tela");
        QTest::addColumn<QString>("pendencias");

        // The base case: completa() has nothing pending, so in the rows below whatever is reported
        // comes from the one change made to it.
        QTest::newRow("complete") << completa() << "";
        QTest::newRow("accident time blank") << com([](TelaCAT &t) { t.hrAcid = QString::fromLatin1(HoraEmBranco); })
                                             << "Hora do acidente;";
        QTest::newRow("accident time empty") << com([](TelaCAT &t) { t.hrAcid = QString(); }) << "Hora do acidente;";
        // A time that was started counts as filled in. The check asks whether something was typed,
        // not whether the time is valid; an untouched mask and an empty text are what it reports.
        QTest::newRow("accident time partly typed") << com([](TelaCAT &t) { t.hrAcid = QStringLiteral("8 :  "); }) << "";
        QTest::newRow("accident type") << com([](TelaCAT &t) { t.tpAcid = QString(); }) << "Tipo do acidente;";
        QTest::newRow("CAT type") << com([](TelaCAT &t) { t.tpCat = QString(); }) << "Tipo da CAT;";
        QTest::newRow("death without date") << com([](TelaCAT &t) { t.obito = true; })
                                            << "Data do obito (obrigatoria quando houve obito);";
        // A date that does not exist is treated as no date. It is asked for because the death box
        // is ticked; the same bad date without the tick, two rows below, is ignored.
        QTest::newRow("death on an impossible date") << com([](TelaCAT &t) {
            t.obito = true;
            t.dtObito = QStringLiteral("31/02/2026");
        }) << "Data do obito (obrigatoria quando houve obito);";
        QTest::newRow("death with date") << com([](TelaCAT &t) {
            t.obito = true;
            t.dtObito = QStringLiteral("11/12/2026");
        }) << "";
        QTest::newRow("no death, bad date") << com([](TelaCAT &t) { t.dtObito = QStringLiteral("31/02/2026"); }) << "";
        QTest::newRow("generating situation") << com([](TelaCAT &t) { t.sitGeradora = QString(); }) << "Situacao geradora;";
        QTest::newRow("initiative") << com([](TelaCAT &t) { t.iniciativa = QString(); }) << "Iniciativa da comunicacao;";
        QTest::newRow("place type") << com([](TelaCAT &t) { t.tpLocal = QString(); }) << "Tipo do local do acidente;";
        QTest::newRow("body part") << com([](TelaCAT &t) { t.parteAting = QString(); }) << "Parte do corpo atingida;";
        QTest::newRow("laterality") << com([](TelaCAT &t) { t.lateralidade = QString(); }) << "Lateralidade;";
        QTest::newRow("causing agent") << com([](TelaCAT &t) { t.agenteCausador = QString(); }) << "Agente causador;";

        const QString retificacao = QStringLiteral(
            "Tipo de evento marcado como Retificacao, mas este acidente ainda nao tem um recibo anterior "
            "(nunca foi transmitido com sucesso);");
        // "2" marks a rectification, which needs an earlier receipt. A receipt made of blanks
        // counts as none.
        QTest::newRow("rectification without receipt") << com([](TelaCAT &t) {
            t.indRetif = QStringLiteral("2");
            t.nrRecibo = QStringLiteral("   ");
        }) << retificacao;
        QTest::newRow("rectification with receipt") << com([](TelaCAT &t) {
            t.indRetif = QStringLiteral("2");
            t.nrRecibo = QStringLiteral("1.2.0000000000000000077");
        }) << "";
        QTest::newRow("original without receipt") << completa() << "";

        const QString municipio = QStringLiteral("Municipio do acidente deve ser o codigo do IBGE (7 numeros), nao o nome da cidade;");
        // The municipality is optional, but once filled it must be seven digits after trimming. "
        // 3550308 " passes, while "355 0308" fails although it has seven digits, because the blank
        // inside is not removed.
        QTest::newRow("municipality among blanks") << com([](TelaCAT &t) { t.codMunic = QStringLiteral("  3550308 "); }) << "";
        QTest::newRow("municipality empty") << com([](TelaCAT &t) { t.codMunic = QString(); }) << "";
        QTest::newRow("municipality blanks") << com([](TelaCAT &t) { t.codMunic = QStringLiteral("   "); }) << "";
        QTest::newRow("city name") << com([](TelaCAT &t) { t.codMunic = QStringLiteral("Sao Paulo"); }) << municipio;
        QTest::newRow("six digits") << com([](TelaCAT &t) { t.codMunic = QStringLiteral("355030"); }) << municipio;
        QTest::newRow("eight digits") << com([](TelaCAT &t) { t.codMunic = QStringLiteral("35503080"); }) << municipio;
        QTest::newRow("seven digits and a hyphen") << com([](TelaCAT &t) { t.codMunic = QStringLiteral("355030-8"); }) << municipio;
        QTest::newRow("seven digits and a blank") << com([](TelaCAT &t) { t.codMunic = QStringLiteral("355 0308"); }) << municipio;

        const QString ufLocal = QStringLiteral("UF do local do acidente deve ser a sigla de um estado (ex.: SP);");
        const QString ufOc = QStringLiteral("UF do orgao de classe do emitente deve ser a sigla de um estado (ex.: SP);");
        const QString cid = QStringLiteral("Codigo CID deve ter 3 ou 4 caracteres (ex.: S52 ou S52.5);");
        // State codes are trimmed and compared without regard to case, and must be in the list of
        // states. An empty one is accepted.
        QTest::newRow("place's state in lower case") << com([](TelaCAT &t) { t.ufLocal = QStringLiteral("to"); }) << "";
        QTest::newRow("place's state empty") << com([](TelaCAT &t) { t.ufLocal = QStringLiteral("  "); }) << "";
        QTest::newRow("place's state unknown") << com([](TelaCAT &t) { t.ufLocal = QStringLiteral("XX"); }) << ufLocal;
        QTest::newRow("council's state unknown") << com([](TelaCAT &t) { t.ufOc = QStringLiteral("x"); }) << ufOc;
        QTest::newRow("council's state among blanks") << com([](TelaCAT &t) { t.ufOc = QStringLiteral(" ap "); }) << "";
        QTest::newRow("CID of three") << com([](TelaCAT &t) { t.codCid = QStringLiteral("s52"); }) << "";
        // The dot does not count towards the length: "S52.5" has four characters and passes,
        // "S52.55" has five and is refused.
        QTest::newRow("CID of four with its dot") << com([](TelaCAT &t) { t.codCid = QStringLiteral("S52.5"); }) << "";
        QTest::newRow("CID of two") << com([](TelaCAT &t) { t.codCid = QStringLiteral("S5"); }) << cid;
        QTest::newRow("CID of five") << com([](TelaCAT &t) { t.codCid = QStringLiteral("S52.55"); }) << cid;
        // The CID message comes between the two state messages, so the order follows the tabs and
        // not the kind of check.
        QTest::newRow("every refusal, in the order of the tabs") << com([](TelaCAT &t) {
            t.ufLocal = QStringLiteral("XX");
            t.codCid = QStringLiteral("S5");
            t.ufOc = QStringLiteral("YY");
        }) << ufLocal + cid + ufOc;

        QTest::newRow("care time") << com([](TelaCAT &t) { t.hrAtendimento = QString::fromLatin1(HoraEmBranco); })
                                   << "Hora do atendimento;";
        // As with the accident time, a partly typed time is not reported as missing.
        QTest::newRow("care time partly typed") << com([](TelaCAT &t) { t.hrAtendimento = QStringLiteral("09:1 "); }) << "";
        QTest::newRow("ICD") << com([](TelaCAT &t) { t.codCid = QStringLiteral("  "); }) << "Codigo CID;";
        QTest::newRow("issuer") << com([](TelaCAT &t) { t.nmEmit = QString(); }) << "Nome de quem emitiu o atestado;";
        QTest::newRow("nature of the lesion") << com([](TelaCAT &t) { t.naturezaLesao = QString(); }) << "Natureza da lesao;";
        // Clears the four certificate fields and leaves the care date alone, since that date
        // decides whether the four are required at all.
        const auto semAtestado = [](TelaCAT &t) {
            t.hrAtendimento = QString::fromLatin1(HoraEmBranco);
            t.codCid = QString();
            t.nmEmit = QString();
            t.naturezaLesao = QString();
        };
        QTest::newRow("care date, certificate blank") << com(semAtestado)
                                                      << "Hora do atendimento;Codigo CID;Nome de quem emitiu o atestado;Natureza da lesao;";
        // Date and time are filled here, so three items are pending instead of four.
        QTest::newRow("new CAT defaults") << com([](TelaCAT &t) {
            t.codCid = QString();
            t.nmEmit = QString();
            t.naturezaLesao = QString();
        }) << "Codigo CID;Nome de quem emitiu o atestado;Natureza da lesao;";
        QTest::newRow("no care date, certificate blank") << com([&](TelaCAT &t) {
            semAtestado(t);
            t.dtAtendimento = QString::fromLatin1(DataEmBranco);
        }) << "";
        // 30/02/2026 is no date, so the certificate fields are not required, just as with a blank
        // date. The bad date itself is not reported.
        QTest::newRow("impossible care date, certificate blank") << com([&](TelaCAT &t) {
            semAtestado(t);
            t.dtAtendimento = QStringLiteral("30/02/2026");
        }) << "";

        // One message covers all the ways a CPF can be unavailable: no employee row, a Null,
        // blanks, a code that is not a number, or an employee of another company.
        const QString cpf = QStringLiteral("CPF do funcionario (preencha no cadastro de funcionarios);");
        QTest::newRow("employee without a row") << com([](TelaCAT &t) { t.funcionario = QStringLiteral("9"); }) << cpf;
        QTest::newRow("Null CPF") << com([](TelaCAT &t) { t.funcionario = QStringLiteral("2"); }) << cpf;
        QTest::newRow("blank CPF") << com([](TelaCAT &t) { t.funcionario = QStringLiteral("3"); }) << cpf;
        // Employee 1 exists in both companies, but the one of company 2 has no CPF. A lookup by
        // employee code alone could find the CPF of company 1 and pass.
        QTest::newRow("same code, another company") << com([](TelaCAT &t) { t.empresa = QStringLiteral("2"); }) << cpf;
        QTest::newRow("employee code not a number") << com([](TelaCAT &t) { t.funcionario = QStringLiteral("X"); }) << cpf;

        // The care date from completa() stays, otherwise the certificate items would drop out of
        // the expected text. Employee 2 exists but has a Null CPF.
        QTest::newRow("everything missing, in order") << com([](TelaCAT &t) {
            t.hrAcid = QString::fromLatin1(HoraEmBranco);
            t.tpAcid = t.tpCat = t.sitGeradora = t.iniciativa = t.tpLocal = QString();
            t.parteAting = t.lateralidade = t.agenteCausador = t.naturezaLesao = QString();
            t.obito = true;
            t.indRetif = QStringLiteral("2");
            t.codMunic = QStringLiteral("Campinas");
            t.hrAtendimento = QString::fromLatin1(HoraEmBranco);
            t.codCid = t.nmEmit = QString();
            t.funcionario = QStringLiteral("2");
        }) << TodasAsPendencias;
    }
    void validaObrigatorios()
    {
        QFETCH(TelaCAT, tela);
        QFETCH(QString, pendencias);
        QCOMPARE(ValidaObrigatoriosCAT(tela), pendencias);
        // The check hands back its text and shows nothing itself; telling the user is left to the
        // caller.
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void lookupThatFailsCountsAsMissing()
    {
        // Without the table the CPF query fails. The failure must end as a pending CPF, neither
        // stopping the check nor opening an error box.
        Database::run(QStringLiteral("DROP TABLE Cadastro_Funcionario"));
        QCOMPARE(ValidaObrigatoriosCAT(completa()), QStringLiteral("CPF do funcionario (preencha no cadastro de funcionarios);"));
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void pendingItemsRefuseTheSave()
    {
        const RecusaCAT recusa = VerificaCAT(com([](TelaCAT &t) {
            t.hrAcid = QString::fromLatin1(HoraEmBranco);
            t.funcionario = QStringLiteral("2");
        }));
        // The enum values are cast to int so that a failing comparison prints the two numbers.
        QCOMPARE(int(recusa.tipo), int(RecusaCAT::Pendencias));
        QCOMPARE(recusa.pendencias,
                 QStringLiteral("Hora do acidente;CPF do funcionario (preencha no cadastro de funcionarios);"));
        // A complete screen gives Nenhuma, so the refusal above comes from the two changed fields.
        QCOMPARE(int(VerificaCAT(completa()).tipo), int(RecusaCAT::Nenhuma));
    }

    // What the save stores shows again as it was entered.
    void savedRowShowsAsEntered()
    {
        auto rs = Recordset::open(todas());
        rs->addNew();
        // The values are picked to show what a save might alter: blanks around a text, a partly
        // typed time, and a field of blanks alone.
        TelaCAT tela = com([](TelaCAT &t) {
            t.tpCat = QStringLiteral("2");
            t.dtCatOrig = QStringLiteral("01/06/2026");
            t.nrCatOrig = QStringLiteral("1.2.0000000000000000011");
            t.obito = true;
            t.dtObito = QStringLiteral("11/12/2026");
            t.hrsTrabAntes = QStringLiteral(" 2:1 ");
            t.observacao = QStringLiteral("  com blancos  ");
            t.cnpjLocal = QStringLiteral("   ");
        });
        QVERIFY(!GravaCAT(*rs, tela, Primeira).has_value());

        // A second recordset is opened so that the values come from the database and not from what
        // the first one still holds.
        auto lido = Recordset::open(todas());
        QCOMPARE(lido->recordCount(), 1);
        TelaCAT mostrado;
        QVERIFY(RegistroParaTela(*lido, mostrado));
        // These two differences from the entered screen are expected: a field of blanks is stored
        // as Null, and the save itself sets the status of the row without changing the screen
        // passed to it.
        tela.cnpjLocal = QString();  // stored as Null
        tela.status = Pendente;
        QCOMPARE(mostrado.empresa, tela.empresa);
        QCOMPARE(mostrado.funcionario, tela.funcionario);
        const Colunas esperado = ValoresDaTela(tela);
        const Colunas obtido = ValoresDaTela(mostrado);
        // Columns are compared in pairs by position, both lists coming from the same function. Two
        // Nulls are accepted by the second condition, and the column's name is printed when a pair
        // differs.
        for (int i = 0; i < esperado.size(); ++i)
            QVERIFY2(Recordset::sameValue(esperado.at(i).second, obtido.at(i).second)
                         || (Values::isNull(esperado.at(i).second) && Values::isNull(obtido.at(i).second)),
                     qPrintable(esperado.at(i).first));
        QCOMPARE(mostrado.dtCatOrig, QStringLiteral("01/06/2026"));
        QCOMPARE(mostrado.hrsTrabAntes, QStringLiteral(" 2:1 "));
        QCOMPARE(mostrado.observacao, QStringLiteral("  com blancos  "));
        QCOMPARE(mostrado.status, Pendente);
        QCOMPARE(mostrado.nrRecibo, QString());

        TelaCAT vazio = completa();
        auto nenhum = Recordset::open({QStringLiteral("Select * From Acidente_Trabalho Where id = -1"), {},
                                       QStringLiteral("Acidente_Trabalho"), {QStringLiteral("id")}});
        // With no row to read the function returns false and leaves the screen as it was, which
        // the accident date below confirms.
        QVERIFY(!RegistroParaTela(*nenhum, vazio));
        QCOMPARE(vazio.dtAcid, completa().dtAcid);
    }

    // The status and the first-save date follow the row as stored at each save.
    void statusAndFirstSaveSurviveLaterSaves()
    {
        auto rs = Recordset::open(todas());
        rs->addNew();
        QVERIFY(!GravaCAT(*rs, completa(), Primeira).has_value());
        // After the insertion the recordset already holds the id given to the new row, and the
        // direct reads and updates below depend on it.
        const QVariant id = rs->value(QStringLiteral("id"));
        QVariantMap row = stored(id);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), Pendente);
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Primeira);
        QCOMPARE(row.value(QStringLiteral("ind_retif")).toInt(), 1);

        // Saved again unchanged: both stay.
        QVERIFY(!GravaCAT(*rs, completa(), Segunda).has_value());
        // The second save passes Segunda, yet the stored date is still Primeira: the date is
        // written when the row has none, not at each save.
        row = stored(id);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), Pendente);
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Primeira);

        // The eSocial side generates the event after the window read the row; an edit keeps its status.
        Database::run(QStringLiteral("UPDATE Acidente_Trabalho SET status_esocial = 'Gerado' WHERE id = ?"), {id});
        // The recordset still holds "Pendente" from its own save while the table says "Gerado". A
        // save that wrote back its own copy would undo the generated status.
        QVERIFY(!GravaCAT(*rs, com([](TelaCAT &t) { t.observacao = QStringLiteral("CORRIGIDA"); }), Segunda).has_value());
        row = stored(id);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Primeira);
        QCOMPARE(row.value(QStringLiteral("observacao")).toString(), QStringLiteral("CORRIGIDA"));
        // The save also brings the newer status into the recordset, so a window showing it does
        // not go on with the old one.
        QCOMPARE(rs->value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));

        // The event deleted in the XML manager clears the tracking columns: the next save makes it pending.
        Database::run(QStringLiteral("UPDATE Acidente_Trabalho SET status_esocial = '  ', data_cadastro = NULL WHERE id = ?"), {id});
        // A status of two blanks counts as no status. With the date Null as well, the row is
        // treated like a first save and gets "Pendente" and Segunda.
        QVERIFY(!GravaCAT(*rs, com([](TelaCAT &t) { t.observacao = QStringLiteral("CORRIGIDA"); }), Segunda).has_value());
        row = stored(id);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), Pendente);
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Segunda);
        QCOMPARE(rowCount(), 1);

        // The window read the row without a status; another workstation generated the event since. The
        // save goes through and the generated status stays.
        Database::run(QStringLiteral("UPDATE Acidente_Trabalho SET status_esocial = NULL, data_cadastro = NULL WHERE id = ?"), {id});
        // The requery has to come between the two updates: the recordset then knows a Null status
        // while the table already has "Gerado". In another order it would hold the same status as
        // the table, and the case would not arise.
        rs->requery();
        Database::run(QStringLiteral("UPDATE Acidente_Trabalho SET status_esocial = 'Gerado', data_cadastro = ? WHERE id = ?"),
                      {Primeira, id});
        QVERIFY(!GravaCAT(*rs, com([](TelaCAT &t) { t.observacao = QStringLiteral("OUTRA"); }), Segunda).has_value());
        row = stored(id);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), QStringLiteral("Gerado"));
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Primeira);
        QCOMPARE(row.value(QStringLiteral("observacao")).toString(), QStringLiteral("OUTRA"));
    }

    void refusedInsertionStaysPending()
    {
        // The trigger is installed before the save so that the insertion fails inside the
        // database, after the screen's values have gone into the recordset.
        refuseRemarks();
        auto rs = Recordset::open(todas());
        rs->addNew();
        const auto erro = GravaCAT(*rs, com([](TelaCAT &t) { t.observacao = QStringLiteral("RECUSADO"); }), Primeira);
        QVERIFY(erro.has_value());
        QVERIFY(!erro->description().isEmpty());
        QCOMPARE(rowCount(), 0);
        // The refused row is still an open addition with the typed values in place, so the user
        // can correct it and need not enter it again. A second save then inserts one row, not two.
        QCOMPARE(rs->editMode(), Recordset::EditMode::Add);
        QCOMPARE(rs->value(QStringLiteral("observacao")).toString(), QStringLiteral("RECUSADO"));

        // Corrected, the same pending row saves.
        QVERIFY(!GravaCAT(*rs, completa(), Primeira).has_value());
        QCOMPARE(rowCount(), 1);
        QCOMPARE(rs->recordCount(), 1);
    }

    // A refused edit leaves the whole row as stored: the status rule does not go through alone.
    void refusedEditLeavesTheRowAsStored()
    {
        // Inserted directly, with status and date Null, so that the rule filling them has work to
        // do in the save that fails.
        Fixture::insertRow(QStringLiteral("Acidente_Trabalho"),
                           {{QStringLiteral("id"), 7},
                            {QStringLiteral("empresa_codigo"), 1},
                            {QStringLiteral("funcionario_codigo"), 1},
                            {QStringLiteral("dt_acid"), QDate(2026, 12, 10)},
                            {QStringLiteral("observacao"), QStringLiteral("ORIGINAL")},
                            {QStringLiteral("status_esocial"), QVariant()},
                            {QStringLiteral("data_cadastro"), QVariant()}});
        refuseRemarks();
        auto rs = Recordset::open(todas());
        QVERIFY(rs->findKey(7));
        const auto erro = GravaCAT(*rs, com([](TelaCAT &t) { t.observacao = QStringLiteral("RECUSADO"); }), Primeira);
        QVERIFY(erro.has_value());
        // An edit that was refused stays an open edit, as a refused insertion stays an addition.
        QCOMPARE(rs->editMode(), Recordset::EditMode::InProgress);
        QVariantMap row = stored(7);
        QCOMPARE(row.value(QStringLiteral("observacao")).toString(), QStringLiteral("ORIGINAL"));
        // Status, date and tp_acid are still Null, so no part of the save went through: neither
        // the rule's own columns nor the other fields of the screen.
        QVERIFY(Values::isNull(row.value(QStringLiteral("status_esocial"))));
        QVERIFY(Values::isNull(row.value(QStringLiteral("data_cadastro"))));
        QVERIFY(Values::isNull(row.value(QStringLiteral("tp_acid"))));

        // Once the remark is acceptable, the same open edit saves, and the status and date are
        // filled together with the rest.
        QVERIFY(!GravaCAT(*rs, completa(), Primeira).has_value());
        row = stored(7);
        QCOMPARE(row.value(QStringLiteral("observacao")).toString(), completa().observacao);
        QCOMPARE(row.value(QStringLiteral("status_esocial")).toString(), Pendente);
        QCOMPARE(row.value(QStringLiteral("data_cadastro")).toDateTime(), Primeira);
    }

    void rowDeletedMeanwhileRefusesTheSave()
    {
        auto rs = Recordset::open(todas());
        rs->addNew();
        // The row is saved first so that the next save has no changed field to write; then the row
        // is removed behind the recordset.
        QVERIFY(!GravaCAT(*rs, completa(), Primeira).has_value());
        Database::run(QStringLiteral("DELETE FROM Acidente_Trabalho"));
        // Unchanged entries write no accident column: the row's absence must still refuse the save.
        const auto erro = GravaCAT(*rs, completa(), Segunda);
        QVERIFY(erro.has_value());
        // Compared by error number, so that any other database error does not pass for a missing
        // row. The count below shows that the save did not insert the row again.
        QCOMPARE(erro->number(), RecordsetError::rowNotLocated().number());
        QCOMPARE(rowCount(), 0);
    }
};

TALVORA_TEST_MAIN(TestRegistroCAT)
#include "tst_registrocat.moc"
