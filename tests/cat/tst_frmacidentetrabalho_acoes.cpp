// The two buttons of the work-accident window that act on a saved CAT, pressed in the window: the event stored
// and the window back on its first row showing the new status, the print in its preview, and both refused
// while an edit is open.

#include "cat/catevento.h"
#include "cat/frmacidentetrabalho.h"
#include "common/recordset.h"
#include "common/session.h"
#include "esocial/esocialfixture.h"
#include "foundation/operatorpassword.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"
#include "support/envioemcurso.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QLineEdit>
#include <QPushButton>

using namespace talvora;
using namespace talvora::test;
using namespace esocialtest;
using cattest::catCompletaGravada;

namespace {

constexpr int Completa = 21;
constexpr int Outra = 22;

// A CAT fit for the event, as its window saved it, and a later one of the same employee.
void seed()
{
    seedCompany(QStringLiteral("METALÚRGICA BOA VISTA LTDA"));
    insertEmployee();
    QVariantMap cat = catCompletaGravada(Completa);
    insertRow(QStringLiteral("Acidente_Trabalho"), cat);
    cat.insert(QStringLiteral("id"), Outra);
    cat.insert(QStringLiteral("dt_acid"), QDate(2026, 12, 12));
    insertRow(QStringLiteral("Acidente_Trabalho"), cat);
}

} // namespace

class TestFrmAcidenteTrabalhoAcoes : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<frmAcidenteTrabalho> m_form;

    frmAcidenteTrabalho *openWindow()
    {
        if (!openSession(m_main))
            return nullptr;
        m_form = qobject_cast<frmAcidenteTrabalho *>(
            MenuCommands::openWindow(QStringLiteral("frmAcidenteTrabalho"), MenuCommands::Show::Focus));
        return m_form;
    }

    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }
    QString status() const { return m_form->box(QStringLiteral("txtStatusEsocial"))->text(); }
    QList<Preview_Crystal *> previews() const { return m_main->findChildren<Preview_Crystal *>(); }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        resetSeams();
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        seed();
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // Opened on one CAT from elsewhere, the event is stored in it and the window, reading its set again,
    // stands on that CAT with its new status; the other CAT stays without an event.
    void gerarXmlOnAnOpenedCat()
    {
        QVERIFY(openWindow());
        m_form->AbreRegistro(Outra);
        QCOMPARE(shownId(), Outra);
        QCOMPARE(status(), QStringLiteral("Pendente"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atencao!"),
                  QStringLiteral("XML do S-2210 gerado com sucesso! Use o Gerenciador de XML e-Social para transmitir."));
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Outra).value(2).toString(), QStringLiteral("Gerado"));
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Completa).value(2).toString(), QStringLiteral("Pendente"));
        QCOMPARE(shownId(), Outra);
        QCOMPARE(status(), QStringLiteral("Gerado"));
        QCOMPARE(m_form->recordset()->recordCount(), 1);
    }

    // Values an older window let through, stored in the row: the button lists each as a pending item naming
    // its field, and no event is stored.
    void gerarXmlRefusesStoredValuesTheEventCannotCarry()
    {
        updateRow(QStringLiteral("Acidente_Trabalho"), QStringLiteral("id"), Outra,
                  {{QStringLiteral("uf_local"), QStringLiteral("xx")},
                   {QStringLiteral("cod_munic"), QStringLiteral("SAO PAULO")},
                   {QStringLiteral("pais_local"), QStringLiteral("Argentina")},
                   {QStringLiteral("cod_cid"), QStringLiteral("S5")},
                   {QStringLiteral("uf_oc"), QStringLiteral("sp")}});
        QVERIFY(openWindow());
        m_form->AbreRegistro(Outra);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Exclamation, QStringLiteral("Pendencias"),
                  QStringLiteral("Existem pendencias antes de gerar o XML:\n\n"
                                 "Município do local do acidente inválido: SAO PAULO\n"
                                 "UF do local do acidente inválida: XX\n"
                                 "País do local do acidente inválido: Argentina\n"
                                 "Código CID inválido: S5\n"));
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Outra).value(2).toString(), QStringLiteral("Pendente"));
        QCOMPARE(status(), QStringLiteral("Pendente"));
    }

    // Over the whole set, the window goes back to its first row after the event is stored.
    void gerarXmlBackToTheFirstRow()
    {
        QVERIFY(openWindow());
        m_form->recordset()->moveLast();
        QCOMPARE(shownId(), Outra);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdGerarXML()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(shownId(), Completa);
        QCOMPARE(status(), QStringLiteral("Pendente"));
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Outra).value(2).toString(), QStringLiteral("Gerado"));
    }

    // While the CAT's S-2210 is being sent, "Gerar XML eSocial" and "Apagar" change nothing and say why; the
    // protocol of the batch then accepted is stored.
    void eventBeingSent_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::newRow("Gerar XML eSocial") << "cmdGerarXML";
        QTest::newRow("Apagar") << "cmdDelete";
    }
    void eventBeingSent()
    {
        QFETCH(QString, botao);
        Database::run(QStringLiteral("UPDATE Acidente_Trabalho SET status_esocial = 'Gerado', xml_enviado = '<evt>guardado</evt>' "
                                     "WHERE id = ?"),
                      {Outra});
        EnvioEmCurso envio(QStringLiteral("Acidente_Trabalho"), Outra);
        QVERIFY2(envio.iniciado(), qPrintable(envio.mensagem()));
        QVERIFY(openWindow());
        m_form->AbreRegistro(Outra);
        QCOMPARE(status(), QStringLiteral("Enviando"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->findChild<QPushButton *>(botao)->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("O evento está sendo transmitido ou consultado; aguarde a resposta do eSocial."));
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Outra).value(2).toString(), QStringLiteral("Enviando"));
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Outra).value(0).toString(), QStringLiteral("<evt>guardado</evt>"));

        QVERIFY(envio.conclui(QStringLiteral("1.2.CAT")));
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Outra).value(2).toString(), QStringLiteral("Transmitido"));
    }

    void printShowsThePreview()
    {
        QVERIFY(openWindow());
        m_form->cmdImprimirCAT()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(previews().size(), 1);
        QCOMPARE(previews().first()->windowTitle(), QStringLiteral("COMUNICACAO DE ACIDENTE DE TRABALHO (CAT)"));
    }

    // While an edit is open both buttons refuse, and nothing is stored or shown.
    void refusedWhileEditing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("event") << QStringLiteral("cmdGerarXML") << QStringLiteral("Salve o acidente antes de gerar o XML!");
        QTest::newRow("print") << QStringLiteral("cmdImprimirCAT") << QStringLiteral("Salve o acidente antes de imprimir!");
    }

    void refusedWhileEditing()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QVERIFY(openWindow());
        m_form->cmdUpdate()->click();
        QCOMPARE(m_form->cmdUpdate()->text(), QStringLiteral("&Salvar"));
        MessageBoxes::reset();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->findChild<QPushButton *>(button)->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, text);
        QCOMPARE(previews().size(), 0);
        QCOMPARE(storedEvent(QStringLiteral("Acidente_Trabalho"), Completa).value(2).toString(), QStringLiteral("Pendente"));
        QCOMPARE(m_form->cmdUpdate()->text(), QStringLiteral("&Salvar"));
        m_form->cmdAdd()->click();  // "&Cancelar"
    }
};

TALVORA_TEST_MAIN(TestFrmAcidenteTrabalhoAcoes)
#include "tst_frmacidentetrabalho_acoes.moc"
