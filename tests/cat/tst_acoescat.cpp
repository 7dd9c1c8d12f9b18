// "Gerar XML eSocial" of the work-accident window, driven as the window calls it: the pending items of an
// incomplete CAT, the event stored in a complete one, the refusal while an edit is open, the cases where
// nothing happens, and a store the database refuses.

#include "cat/acoescat.h"
#include "cat/registrocat.h"
#include "common/recordset.h"
#include "cat/catevento.h"
#include "esocial/esocialfixture.h"
#include "esocial/s2210.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

using namespace talvora;
using namespace talvora::AcidenteTrabalho;
using namespace talvora::test;
using namespace esocialtest;
using cattest::catCompletaGravada;

using Modo = FormularioCadastro::Modo;
Q_DECLARE_METATYPE(FormularioCadastro::Modo)

namespace {

constexpr int Completa = 21;
constexpr int Incompleta = 22;

// A client company fit for the event, its employee, a complete CAT as its window saved it ("Pendente") and
// an incomplete one of the same employee.
void seed()
{
    seedCompany(QStringLiteral("METALÚRGICA BOA VISTA LTDA"));
    insertEmployee();
    insertRow(QStringLiteral("Acidente_Trabalho"), catCompletaGravada(Completa));
    // Saved by the window, but without the street, its number and the care: the event asks for them.
    insertRow(QStringLiteral("Acidente_Trabalho"),
              {{QStringLiteral("id"), Incompleta},
               {QStringLiteral("empresa_codigo"), CompanyCode},
               {QStringLiteral("funcionario_codigo"), EmployeeCode},
               {QStringLiteral("dt_acid"), QDate(2026, 12, 11)},
               {QStringLiteral("hr_acid"), QStringLiteral("10:00")},
               {QStringLiteral("tp_acid"), 1},
               {QStringLiteral("tp_cat"), 1},
               {QStringLiteral("ind_retif"), 1},
               {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}});
}

QVariantList evento(int id)
{
    return storedEvent(QStringLiteral("Acidente_Trabalho"), id);
}

QVariantList semEvento()
{
    return {QVariant(), QVariant(), QStringLiteral("Pendente"), QVariant(), QVariant(), QVariant(), QVariant(),
            QVariant(), QVariant()};
}

// Refuses to store any event, as a database constraint would.
void recusaEventos()
{
    if (Database::engine() == Engine::PostgreSQL) {
        Database::run(QStringLiteral("CREATE FUNCTION recusa_evento() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.status_esocial = 'Gerado' THEN RAISE EXCEPTION 'evento recusado'; END IF; "
                                     "RETURN NEW; END $$"));
        Database::run(QStringLiteral("CREATE TRIGGER recusa_evento BEFORE UPDATE ON Acidente_Trabalho "
                                     "FOR EACH ROW EXECUTE FUNCTION recusa_evento()"));
    } else {
        Database::run(QStringLiteral("CREATE TRIGGER recusa_evento BEFORE UPDATE ON Acidente_Trabalho "
                                     "WHEN NEW.status_esocial = 'Gerado' BEGIN SELECT RAISE(ABORT, 'evento recusado'); END"));
    }
}

const QString Sucesso =
    QStringLiteral("XML do S-2210 gerado com sucesso! Use o Gerenciador de XML e-Social para transmitir.");

} // namespace

class TestAcoesCAT : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        seed();
    }

    void pendencias_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("itens");  // the box's lines after its heading; empty: the validator's items
        QTest::newRow("incomplete CAT") << Incompleta << QStringList();
        // A CAT deleted at another workstation: the validator's sentence stands as it is, with no break added.
        QTest::newRow("row gone") << 99 << QStringList{QStringLiteral("Acidente não encontrado (id=99).")};
    }

    void pendencias()
    {
        QFETCH(int, id);
        QFETCH(QStringList, itens);
        if (itens.isEmpty()) {
            // Each item ends in ";" and becomes a line of its own, so the text ends with a break.
            const QString pendentes = modESocial::ValidaS2210(id);
            QVERIFY(pendentes.endsWith(QLatin1Char(';')));
            itens = pendentes.split(QLatin1Char(';'));
            QVERIFY(itens.size() > 2);
        }
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(cmdGerarXML_Click(Modo::ModoConsulta, true, id), false);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Exclamation);
        QCOMPARE(box.title, QStringLiteral("Pendencias"));
        QCOMPARE(box.buttons, MsgButtons::Ok);
        const QString heading = QStringLiteral("Existem pendencias antes de gerar o XML:\n\n");
        QVERIFY2(box.text.startsWith(heading), qPrintable(box.text));
        QCOMPARE(box.text.mid(heading.size()).split(QLatin1Char('\n')), itens);
        QCOMPARE(evento(Incompleta), semEvento());
        QCOMPARE(evento(Completa), semEvento());
    }

    void geraEGuardaOEvento()
    {
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(cmdGerarXML_Click(Modo::ModoConsulta, true, Completa), true);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atencao!"), Sucesso);

        const QVariantList ev = evento(Completa);
        QVERIFY(ev.value(0).toString().contains(QStringLiteral("<evtCAT")));
        QCOMPARE(ev.value(1).toString(), QStringLiteral("CAT_21_") + seamsMoment().toString(QStringLiteral("yyyyMMddHHmmss")));
        QCOMPARE(ev.value(2).toString(), QStringLiteral("Gerado"));
        QCOMPARE(evento(Incompleta), semEvento());

        // The window, narrowed to this CAT by AbreRegistro, reads its set again and shows its first row.
        auto rs = Recordset::open({QStringLiteral("Select * From Acidente_Trabalho Where id = ?"), {Completa},
                                   QStringLiteral("Acidente_Trabalho"), {QStringLiteral("id")}});
        TelaCAT tela;
        QVERIFY(RegistroParaTela(*rs, tela));
        QCOMPARE(tela.status, QStringLiteral("Gerado"));

        // Pressed again, the event is built and stored again.
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(cmdGerarXML_Click(Modo::ModoConsulta, true, Completa), true);
        QCOMPARE(evento(Completa).value(2).toString(), QStringLiteral("Gerado"));
    }

    void nadaAcontece_data()
    {
        QTest::addColumn<Modo>("modo");
        QTest::addColumn<bool>("temLinha");
        QTest::addColumn<QVariant>("id");
        QTest::newRow("empty set") << Modo::ModoConsulta << false << QVariant();
        QTest::newRow("new CAT not saved") << Modo::ModoInclusao << true << QVariant();
        QTest::newRow("empty set while adding") << Modo::ModoInclusao << false << QVariant();
        QTest::newRow("adding, the previous row's id given") << Modo::ModoInclusao << true << QVariant(Completa);
    }

    void nadaAcontece()
    {
        QFETCH(Modo, modo);
        QFETCH(bool, temLinha);
        QFETCH(QVariant, id);
        QCOMPARE(cmdGerarXML_Click(modo, temLinha, id), false);
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(evento(Completa), semEvento());
    }

    void edicaoAbertaRecusada()
    {
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(cmdGerarXML_Click(Modo::ModoEdicao, true, Completa), false);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atencao!"), QStringLiteral("Salve o acidente antes de gerar o XML!"));
        QCOMPARE(evento(Completa), semEvento());
    }

    void gravacaoRecusada()
    {
        recusaEventos();
        MessageBoxes::answer(MsgResult::Ok);
        QCOMPARE(cmdGerarXML_Click(Modo::ModoConsulta, true, Completa), false);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Critical, QStringLiteral("Erro"),
                  QStringLiteral("Nao foi possivel gerar o XML. Verifique os dados e tente novamente."));
        QCOMPARE(evento(Completa), semEvento());
    }
};

TALVORA_TEST_MAIN(TestAcoesCAT)
#include "tst_acoescat.moc"
