/*
 * Checks the query behind the list of eSocial events against a small database that is rebuilt and
 * seeded before each test, for each engine that TestDb supplies. The seed spreads events over five
 * tables, and the tests read them back through consultaEventosXML() as one merged list. filters()
 * compares that list, order included, with "type:id" keys, while the other tests look at the
 * column values, the binding of the status text and the indexes on the filtered columns. Changing
 * a seeded row can alter many expected lists at once.
 */
#include "esocial/gerenciadorxml_consulta.h"
#include "esocialfixture.h"
#include "platform/sqldialect.h"
#include "support/testdb.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::test;
using namespace esocialtest;

namespace {

// The time defaults to midnight, so at(2026, 12, 1) is the very first second of that day, which
// the date edge cases rely on.
QVariant at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// These are null but keep a type, so an empty moment or status is still bound as a date-time or a
// text.
const QVariant Null = QVariant(QMetaType(QMetaType::QDateTime));
const QVariant NullText = QVariant(QMetaType(QMetaType::QString));

// Inserts one event row. A negative funcionario leaves the employee column out altogether, as the
// S-1000 rows need. The extra columns are merged last, so a key repeated in them would replace the
// common value.
void event(const QString &table, int id, int empresa, int funcionario, const QVariant &status, const QVariant &moment,
           const QVariantMap &more = {})
{
    QVariantMap row{{QStringLiteral("id"), id},
                    {QStringLiteral("empresa_codigo"), empresa},
                    {QStringLiteral("status_esocial"), status},
                    {QStringLiteral("data_geracao_esocial"), moment}};
    if (funcionario >= 0)
        row.insert(QStringLiteral("funcionario_codigo"), funcionario);
    row.insert(more);
    insertRow(table, row);
}

// Two companies whose employees share code 3, a third employee, and events of the five kinds: some dated at
// the edges of December 2026, several at one same moment, some without a moment, some whose company or
// employee is gone from the registries (code 99, employees 7 to 9), one never generated (no status).
void seedEvents()
{
    // Of the 16 events seeded below, 11 can be listed. ASO 4 drops out because it has no status;
    // Exame_Toxicologico 3, Acidente_Trabalho 3, Registro_Preliminar 2 and Registro_InfoEmpregador
    // 2 drop out because their company or employee is not registered.
    createEventTables();
    insertRow(QStringLiteral("Cadastro"), {{QStringLiteral("Codigo"), 5}, {QStringLiteral("Razao_Social"), QStringLiteral("ALFA LTDA")}});
    insertRow(QStringLiteral("Cadastro"), {{QStringLiteral("Codigo"), 6}, {QStringLiteral("Razao_Social"), QStringLiteral("BETA SA")}});
    insertRow(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 3}, {QStringLiteral("Empresa"), 5}, {QStringLiteral("nome"), QStringLiteral("ANA")}});
    insertRow(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 3}, {QStringLiteral("Empresa"), 6}, {QStringLiteral("nome"), QStringLiteral("BRUNO")}});
    insertRow(QStringLiteral("Cadastro_Funcionario"), {{QStringLiteral("Cod_Func"), 4}, {QStringLiteral("Empresa"), 5}, {QStringLiteral("nome"), QStringLiteral("CARLOS")}});

    const QString aso = QStringLiteral("ASO");
    auto names = [](const char *empresa, const char *funcionario) {
        return QVariantMap{{QStringLiteral("empresa_nome"), QString::fromUtf8(empresa)},
                           {QStringLiteral("funcionario_nome"), QString::fromUtf8(funcionario)}};
    };
    // The stored names differ on purpose from the registered ALFA LTDA and ANA, as ASO rows carry
    // their own copies.
    event(aso, 1, 5, 3, QStringLiteral("Gerado"), at(2026, 12, 10, 8), names("ALFA NO ASO", "ANA NO ASO"));
    event(aso, 2, 6, 3, QStringLiteral("Transmitido"), at(2026, 12, 1), names("BETA", "BRUNO"));
    // Company 99 and employee 7 are in no registry, yet this row must be listed, since an ASO does
    // not depend on them for its names. Its moment is the last second of December.
    event(aso, 3, 99, 7, QStringLiteral("Processado"), at(2026, 12, 31, 23, 59, 59), names("EXTINTA", "ZÉ"));
    event(aso, 4, 5, 3, NullText, at(2026, 12, 5), names("ALFA", "ANA"));
    // One second before December starts, so a filter on that month must leave it out.
    event(aso, 5, 5, 3, QStringLiteral("Erro"), at(2026, 11, 30, 23, 59, 59), names("ALFA", "ANA"));

    const QString tox = QStringLiteral("Exame_Toxicologico");
    event(tox, 1, 5, 4, QStringLiteral("Gerado"), at(2026, 12, 10, 8));
    event(tox, 2, 6, 3, QStringLiteral("Pendente"), Null,
          {{QStringLiteral("id_evento_esocial"), QStringLiteral("TOX_6_3_2_20261215103000")}});
    event(tox, 3, 5, 9, QStringLiteral("Gerado"), at(2026, 12, 12));

    const QString cat = QStringLiteral("Acidente_Trabalho");
    event(cat, 1, 5, 3, QStringLiteral("Transmitido"), at(2026, 12, 10, 8));
    event(cat, 2, 5, 3, QStringLiteral("Transmitido"), at(2026, 12, 10, 8),
          {{QStringLiteral("protocolo_esocial"), QStringLiteral("1.2.3")}});
    event(cat, 3, 99, 3, QStringLiteral("Gerado"), at(2026, 12, 11));

    const QString pre = QStringLiteral("Registro_Preliminar");
    event(pre, 1, 6, 3, QStringLiteral("Processado"), at(2026, 12, 20), {{QStringLiteral("nr_recibo"), QStringLiteral("1.9.0001")}});
    event(pre, 2, 5, 8, QStringLiteral("Gerado"), at(2026, 12, 20));

    const QString emp = QStringLiteral("Registro_InfoEmpregador");
    event(emp, 1, 5, -1, QStringLiteral("Gerado"), at(2026, 12, 15));
    event(emp, 2, 99, -1, QStringLiteral("Gerado"), at(2026, 12, 16));
    event(emp, 3, 6, -1, QStringLiteral("Pendente"), Null);
}

// The id alone would be ambiguous, as each of the five tables has a row 1; the type in front makes
// the key unique.
QStringList keys(const QList<EventoXML> &events)
{
    QStringList out;
    for (const EventoXML &e : events)
        out << QStringLiteral("%1:%2").arg(e.tipoEvento).arg(e.id);
    return out;
}

// Newest first, with events that have no moment at the end. Four events share 10 December at
// 08:00, and their tie is settled by type in the order S-2220, S-2221, S-2210, then by higher id,
// which puts S-2210:2 before S-2210:1. The order must be fully fixed like this, or the list
// comparisons would pass or fail by chance.
const QStringList Everything{"S-2220:3", "S-2190:1", "S-1000:1", "S-2220:1", "S-2221:1", "S-2210:2",
                             "S-2210:1", "S-2220:2", "S-2220:5", "S-2221:2", "S-1000:3"};

} // namespace

class TestGerenciadorXmlConsulta : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test repeats every test function for each row of this global data, so each filter case
    // runs once per engine.
    void initTestCase_data() { TestDb::addEngines(); }

    // Runs before every data row too, so no case sees what another left behind.
    void init()
    {
        TALVORA_FRESH_DATABASE();
        seedEvents();
    }

    void filters_data()
    {
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("funcionario");
        QTest::addColumn<int>("empresaDoFuncionario");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("expected");
        // The text of a date box with its slashes but no digits; it has to act like an empty
        // string and set no bound.
        const QString blank = QStringLiteral("  /  /    ");

        QTest::newRow("nothing chosen, every period") << 0 << 0 << 0 << blank << blank << "" << Everything;
        QTest::newRow("empty boxes") << 0 << 0 << 0 << "" << "" << "" << Everything;
        // Both dates must be ignored, not repaired. If 31/02/2026 rolled over into March 2026, it
        // would become an end date earlier than every dated event and empty the list of them.
        QTest::newRow("half-typed and impossible dates set no bound")
            << 0 << 0 << 0 << "10/12/    " << "31/02/2026" << "" << Everything;
        // S-2220:2 at midnight on the 1st and S-2220:3 at 23:59:59 on the 31st are both in.
        // S-2220:5, one second too early, is out, and so are the two events without a moment: any
        // bound excludes those.
        QTest::newRow("the month, both edges in")
            << 0 << 0 << 0 << "01/12/2026" << "31/12/2026" << ""
            << QStringList{"S-2220:3", "S-2190:1", "S-1000:1", "S-2220:1", "S-2221:1", "S-2210:2", "S-2210:1", "S-2220:2"};
        QTest::newRow("start date alone")
            << 0 << 0 << 0 << "10/12/2026" << blank << ""
            << QStringList{"S-2220:3", "S-2190:1", "S-1000:1", "S-2220:1", "S-2221:1", "S-2210:2", "S-2210:1"};
        QTest::newRow("end date alone takes its whole day")
            << 0 << 0 << 0 << blank << "01/12/2026" << "" << QStringList{"S-2220:2", "S-2220:5"};
        // Comparing with midnight at the start of 30/11 would lose S-2220:5, which happened at
        // 23:59:59 that day, while S-2220:2, one second later, must stay out.
        QTest::newRow("end date up to its last second")
            << 0 << 0 << 0 << blank << "30/11/2026" << "" << QStringList{"S-2220:5"};
        QTest::newRow("one day") << 0 << 0 << 0 << "10/12/2026" << "10/12/2026" << ""
                                 << QStringList{"S-2220:1", "S-2221:1", "S-2210:2", "S-2210:1"};
        // Reversed dates are not swapped; they give an empty list.
        QTest::newRow("start after end") << 0 << 0 << 0 << "20/12/2026" << "10/12/2026" << "" << QStringList{};
        QTest::newRow("one company, its S-1000 included")
            << 5 << 0 << 0 << blank << blank << ""
            << QStringList{"S-1000:1", "S-2220:1", "S-2221:1", "S-2210:2", "S-2210:1", "S-2220:5"};
        // S-1000 events belong to a company and have no employee, so choosing one removes them.
        // S-2221:1 goes as well, being of employee 4.
        QTest::newRow("employee of a company, no S-1000")
            << 5 << 3 << 5 << blank << blank << "" << QStringList{"S-2220:1", "S-2210:2", "S-2210:1", "S-2220:5"};
        // Code 3 is ANA in company 5 and BRUNO in company 6. With no company chosen,
        // empresaDoFuncionario is what tells them apart; the code alone would also bring in ANA's
        // events.
        QTest::newRow("employee chosen among all companies keeps to its own")
            << 0 << 3 << 6 << blank << blank << "" << QStringList{"S-2190:1", "S-2220:2", "S-2221:2"};
        QTest::newRow("status Transmitido")
            << 0 << 0 << 0 << blank << blank << "Transmitido" << QStringList{"S-2210:2", "S-2210:1", "S-2220:2"};
        QTest::newRow("status Pendente, without moments")
            << 0 << 0 << 0 << blank << blank << "Pendente" << QStringList{"S-2221:2", "S-1000:3"};
        // Both Pendente events lack a moment, so adding a period to the previous case leaves
        // nothing.
        QTest::newRow("status Pendente in the month")
            << 0 << 0 << 0 << "01/12/2026" << "31/12/2026" << "Pendente" << QStringList{};
        QTest::newRow("company and status") << 6 << 0 << 0 << blank << blank << "Processado" << QStringList{"S-2190:1"};
        QTest::newRow("everything at once")
            << 5 << 3 << 5 << "10/12/2026" << "10/12/2026" << "Transmitido" << QStringList{"S-2210:2", "S-2210:1"};
    }

    void filters()
    {
        QFETCH(int, empresa);
        QFETCH(int, funcionario);
        QFETCH(int, empresaDoFuncionario);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, status);
        QFETCH(QStringList, expected);
        FiltroEventosXML filtro;
        filtro.codEmpresa = empresa;
        filtro.codFuncionario = funcionario;
        filtro.empresaDoFuncionario = empresaDoFuncionario;
        filtro.dataDe = de;
        filtro.dataAte = ate;
        filtro.status = status;
        // The lists are compared item by item, so a wrong order fails just as a missing event
        // does.
        QCOMPARE(keys(consultaEventosXML(filtro)), expected);
    }

    void columnsOfTheRows()
    {
        // Left at its defaults, the filter must set no condition. If an event were missing,
        // value() below would return a blank EventoXML and the comparisons on it would fail.
        FiltroEventosXML filtro;
        QHash<QString, EventoXML> byKey;
        for (const EventoXML &e : consultaEventosXML(filtro))
            byKey.insert(QStringLiteral("%1:%2").arg(e.tipoEvento).arg(e.id), e);

        // A certificate keeps the names it was stored with, whatever the registries hold.
        const EventoXML aso = byKey.value(QStringLiteral("S-2220:3"));
        QCOMPARE(aso.empresaNome, QStringLiteral("EXTINTA"));
        QCOMPARE(aso.funcionarioNome, QStringLiteral("ZÉ"));
        QCOMPARE(aso.status, QStringLiteral("Processado"));
        QCOMPARE(aso.dataGeracao, at(2026, 12, 31, 23, 59, 59).toDateTime());

        const EventoXML cat = byKey.value(QStringLiteral("S-2210:2"));
        QCOMPARE(cat.empresaNome, QStringLiteral("ALFA LTDA"));
        QCOMPARE(cat.funcionarioNome, QStringLiteral("ANA"));
        QCOMPARE(cat.protocolo, QStringLiteral("1.2.3"));
        // A null and an empty QString compare equal, so this holds whether the column came back as
        // NULL or as empty text.
        QCOMPARE(cat.recibo, QString());

        const EventoXML pre = byKey.value(QStringLiteral("S-2190:1"));
        QCOMPARE(pre.funcionarioNome, QStringLiteral("BRUNO"));
        QCOMPARE(pre.recibo, QStringLiteral("1.9.0001"));

        const EventoXML emp = byKey.value(QStringLiteral("S-1000:1"));
        QCOMPARE(emp.empresaNome, QStringLiteral("ALFA LTDA"));
        QCOMPARE(emp.funcionarioNome, QString());

        // No moment of its own: the key still carries one, for the list to show.
        const EventoXML tox = byKey.value(QStringLiteral("S-2221:2"));
        QVERIFY(!tox.dataGeracao.isValid());
        QCOMPARE(tox.idEvento, QStringLiteral("TOX_6_3_2_20261215103000"));
    }

    void outsideTextIsOnlyBound()
    {
        FiltroEventosXML filtro;
        filtro.status = QStringLiteral("Gerado' OR '1'='1");
        QVariantList params;
        // The status must reach the database through params, never as part of the SQL. Bound as a
        // whole it equals no stored status, so the query finds nothing; pasted into the text, its
        // quote would end the literal and the OR would change the condition.
        const QString sql = sqlEventosXML(filtro, params);
        QVERIFY(!sql.contains(QStringLiteral("OR '1'")));
        QCOMPARE(consultaEventosXML(filtro).size(), 0);
    }

    void theIndexesExist()
    {
        QSqlDatabase db = Database::connection();
        QStringList made;
        // Names are lowered on both sides because engines may report them in a different case from
        // the schema.
        for (const QString &name : SqlDialect(Database::engine()).indexes(db))
            made << name.toLower();
        QStringList wanted;
        // Only indexes on exactly one of the two columns match, since the whole column list is
        // compared; a wider index that merely includes one is passed over. Each match must exist
        // in the database under its schema name.
        for (const Schema::IndexDef &index : Schema::indexes())
            if (index.columns == QStringList{QStringLiteral("data_geracao_esocial")}
                || index.columns == QStringList{QStringLiteral("status_esocial")}) {
                wanted << index.table + QLatin1Char('.') + index.columns.first();
                QVERIFY2(made.contains(index.name.toLower()), qPrintable(index.name));
            }
        // The sort is case-sensitive, which puts "ASO" before "Acidente_Trabalho" because "S"
        // comes before "c". The list below follows that order, and as it is compared whole, adding
        // or dropping such an index in the schema means changing it here. The two Registro tables
        // have an index on the moment only.
        wanted.sort();
        QCOMPARE(wanted, (QStringList{"ASO.data_geracao_esocial", "ASO.status_esocial",
                                      "Acidente_Trabalho.data_geracao_esocial", "Acidente_Trabalho.status_esocial",
                                      "Exame_Toxicologico.data_geracao_esocial", "Exame_Toxicologico.status_esocial",
                                      "Registro_InfoEmpregador.data_geracao_esocial",
                                      "Registro_Preliminar.data_geracao_esocial"}));
    }
};

TALVORA_TEST_MAIN(TestGerenciadorXmlConsulta)
#include "tst_gerenciadorxml_consulta.moc"
