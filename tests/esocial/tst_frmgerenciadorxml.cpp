// The XML manager as the operator meets it: opened from the menu over a database holding events of the five
// kinds (orphans, rows without a moment and rows whose moment is only in their key among them), its filters,
// the list's columns, every command through its boxes with the scripted transmitter, the status poll and its
// guard, AbreComFiltroASO and the client-company window's buttons that end in it.

#include "common/boundchooser.h"
#include "common/gradelista.h"
#include "common/session.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "esocial/frmgerenciadorxml.h"
#include "esocial/frmvisualizarxml.h"
#include "esocial/modesocialtransmissao.h"
#include "foundation/certificatepassword.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "platform/units.h"
#include "registries/companies/frmclientes.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "support/registryfixture.h"
#include "platform/esocialtransmissorhttps.h"
#include "support/envioemcurso.h"
#include "support/esocialreplies.h"
#include "support/faults.h"
#include "support/localhttpsserver.h"
#include "support/scriptedtransmissor.h"
#include "support/testcertificates.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/tcprelay.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

using namespace talvora;
using namespace talvora::test;

namespace {

QByteArray respostaAceita()
{
    return test::ESocialReplies::respostaEnvio(201, "Lote Recebido com Sucesso.",
                                               QStringLiteral("1.2.202612.0000000000000000042"));
}

const QString Atencao = QStringLiteral("Atenção!");
const QString ESocial = QStringLiteral("eSocial");
const QString SelecioneLinha = QStringLiteral("Selecione uma linha do grid.");
const QString ConfirmaTransmissao = QStringLiteral("Confirma a transmissão deste XML ao eSocial?");
const QString ConfirmaTodos =
    QStringLiteral("Confirma a transmissão de TODOS os XMLs listados (status 'Gerado' ou 'Erro') ao eSocial?");
const QString NadaAEnviar = QStringLiteral("Nenhum XML com status 'Gerado' ou 'Erro' encontrado na lista atual.");
const QString ConfirmaExclusao = QStringLiteral("Deseja realmente excluir o XML selecionado?\nO exame (ASO) não será "
                                                "apagado - só os dados do eSocial gerados para ele.");
const QString SemRetorno =
    QStringLiteral("Ainda não há nenhum retorno do eSocial para este registro (nem de envio, nem de consulta).");
const QString Pendente = QStringLiteral("Ainda sem retorno definitivo do eSocial - continua pendente. Tente novamente "
                                        "em alguns instantes.");
const QString Blank = QStringLiteral("  /  /    ");
const QString EmTroca = QStringLiteral("O evento está sendo transmitido ou consultado; aguarde a resposta do eSocial.");
const QString Interrompida = QStringLiteral("Transmissão interrompida antes da resposta do eSocial. Consulte o evento no "
                                            "portal do eSocial antes de transmiti-lo de novo.");
const QString ProtocoloAceito = QStringLiteral("1.2.202612.0000000000000000042");

constexpr int Alfa = 5;
constexpr int Beta = 6;

QVariant at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

QString tableOf(const QString &kind)
{
    return frmGerenciadorXML::TabelaDoEvento(kind);
}

// The stored XML of each event names the event, so that what was sent, shown or written tells which.
QString xmlOf(const QString &key)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial><evento>%1 ção</evento></eSocial>").arg(key);
}

void storeEvent(const QString &kind, int id, int empresa, int funcionario, const QVariant &status, const QVariant &moment,
           const QVariantMap &more = {})
{
    const QString key = QStringLiteral("%1:%2").arg(kind).arg(id);
    QVariantMap row{{QStringLiteral("id"), id},
                    {QStringLiteral("empresa_codigo"), empresa},
                    {QStringLiteral("status_esocial"), status},
                    {QStringLiteral("data_geracao_esocial"), moment},
                    {QStringLiteral("xml_enviado"), xmlOf(key)}};
    if (funcionario >= 0)
        row.insert(QStringLiteral("funcionario_codigo"), funcionario);
    row.insert(more);
    Fixture::insertRow(tableOf(kind), row);
}

QVariantMap names(const char *empresa, const char *funcionario)
{
    return {{QStringLiteral("empresa_nome"), QString::fromUtf8(empresa)},
            {QStringLiteral("funcionario_nome"), QString::fromUtf8(funcionario)}};
}

// Rows written with their own ids: the autonumbers move past them, as the program's own inserts need.
void resetAutoNumbers()
{
    const SqlDialect dialect(Database::engine());
    for (const QString &table : {QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"), QStringLiteral("Acidente_Trabalho"),
                                 QStringLiteral("Registro_Preliminar"), QStringLiteral("Registro_InfoEmpregador")}) {
        const QString sql = dialect.resetAutoNumber(table, QStringLiteral("id"));
        if (!sql.isEmpty())
            Database::run(sql);
    }
}

// Two companies whose employees share code 3, a third employee, and events of the five kinds: several at one
// same moment, some at the edges of December 2026, some without a moment (one carrying it in its key only),
// orphans of every kind (company 99, employees 7 to 9), one never generated (no status).
void seedEvents()
{
    Fixture::addCompany(Alfa, QStringLiteral("ALFA"));
    Fixture::addCompany(Beta, QStringLiteral("BETA"));
    Fixture::addEmployee(3, Alfa, QStringLiteral("ANA"));
    Fixture::addEmployee(3, Beta, QStringLiteral("BRUNO"));
    Fixture::addEmployee(4, Alfa, QStringLiteral("CARLOS"));
    const QVariant noMoment;  // Null

    storeEvent(QStringLiteral("S-2220"), 1, Alfa, 3, QStringLiteral("Gerado"), at(2026, 12, 10, 8), names("ALFA NO ASO", "ANA NO ASO"));
    storeEvent(QStringLiteral("S-2220"), 2, Beta, 3, QStringLiteral("Transmitido"), at(2026, 12, 1), [] {
        QVariantMap m = names("BETA", "BRUNO");
        m.insert(QStringLiteral("protocolo_esocial"), QStringLiteral("P-ASO-2"));
        m.insert(QStringLiteral("nr_recibo"), QStringLiteral("   "));
        return m;
    }());
    storeEvent(QStringLiteral("S-2220"), 3, 99, 7, QStringLiteral("Processado"), at(2026, 12, 31, 23, 59, 59), [] {
        QVariantMap m = names("EXTINTA", "ZÉ");
        m.insert(QStringLiteral("nr_recibo"), QStringLiteral("1.1.555"));
        m.insert(QStringLiteral("xml_retorno"), QStringLiteral("<retorno>ok</retorno>"));
        return m;
    }());
    storeEvent(QStringLiteral("S-2220"), 4, Alfa, 3, QVariant(), at(2026, 12, 5), names("ALFA", "ANA"));
    storeEvent(QStringLiteral("S-2220"), 5, Alfa, 3, QStringLiteral("Erro"), at(2026, 11, 30, 23, 59, 59), names("ALFA", "ANA"));

    storeEvent(QStringLiteral("S-2221"), 1, Alfa, 4, QStringLiteral("Gerado"), at(2026, 12, 10, 8),
          {{QStringLiteral("xml_retorno"), QStringLiteral("<retorno>tox</retorno>")}});
    storeEvent(QStringLiteral("S-2221"), 2, Beta, 3, QStringLiteral("Pendente"), noMoment,
          {{QStringLiteral("id_evento_esocial"), QStringLiteral("TOX_6_3_2_20261215103000")}});
    storeEvent(QStringLiteral("S-2221"), 3, Alfa, 9, QStringLiteral("Gerado"), at(2026, 12, 12));

    storeEvent(QStringLiteral("S-2210"), 1, Alfa, 3, QStringLiteral("Transmitido"), at(2026, 12, 10, 8),
          {{QStringLiteral("protocolo_esocial"), QStringLiteral("P-CAT-1")}});
    storeEvent(QStringLiteral("S-2210"), 3, 99, 3, QStringLiteral("Gerado"), at(2026, 12, 11));
    // Another workstation is sending it right now: it began 20 s ago by the database's clock.
    storeEvent(QStringLiteral("S-2210"), 4, Alfa, 3, QStringLiteral("Enviando"), at(2026, 12, 2));
    ComecaEnvioHa(tableOf(QStringLiteral("S-2210")), 4, 20);

    storeEvent(QStringLiteral("S-2190"), 1, Beta, 3, QStringLiteral("Erro"), at(2026, 12, 20),
          {{QStringLiteral("nr_recibo"), QStringLiteral("1.9.0001")}});
    storeEvent(QStringLiteral("S-2190"), 2, Alfa, 8, QStringLiteral("Gerado"), at(2026, 12, 20));

    storeEvent(QStringLiteral("S-1000"), 1, Alfa, -1, QStringLiteral("Gerado"), at(2026, 12, 15));
    storeEvent(QStringLiteral("S-1000"), 2, 99, -1, QStringLiteral("Gerado"), at(2026, 12, 16));
    storeEvent(QStringLiteral("S-1000"), 3, Beta, -1, QStringLiteral("Pendente"), noMoment);
    resetAutoNumbers();
}

// Every listed event, filters cleared: newest first, equal moments in the order of the kinds, those without a
// moment last.
const QStringList Everything{"S-2220:3", "S-2190:1", "S-1000:1", "S-2220:1", "S-2221:1", "S-2210:1",
                             "S-2210:4", "S-2220:2", "S-2220:5", "S-2221:2", "S-1000:3"};
const QStringList December{"S-2220:3", "S-2190:1", "S-1000:1", "S-2220:1", "S-2221:1", "S-2210:1", "S-2210:4", "S-2220:2"};

const QString CertificatePassword_ = QStringLiteral("senha do certificado");

// The clinic's certificate, so that the transmission reaches the scripted transmitter.
void seedCertificate()
{
    const QString path = QDir(ProgramFolder::path()).filePath(QStringLiteral("clinica.pfx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not read by the scripted transmitter");
    f.close();
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_arquivo = ?, certificado_senha = ?"),
                  {path, CertificatePassword::storeForm(CertificatePassword_)});
}

QString status(const QString &kind, int id)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT status_esocial FROM %1 WHERE id = ?").arg(tableOf(kind)), {id});
    return q.next() ? Database::readValue(q, 0).toString() : QStringLiteral("(no row)");
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestFrmGerenciadorXml : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<frmGerenciadorXML> m_form;
    test::TestCertificates m_certs;
    std::unique_ptr<test::LocalHttpsServer> m_server;

    // The real signer and sender, with the clinic's certificate made for the test, talking to `url` (the local
    // server when empty) within short time limits.
    void useRealService(const QString &url = QString(), ESocialTransmissorHttps::Prazos prazos = {1000, 1500})
    {
        const auto endereco = [this, url](const char *path) {
            return url.isEmpty() ? m_server->url(QString::fromLatin1(path)) : url;
        };
        const ESocialTransmissorHttps::Servicos servicos{endereco("/enviar/producao"), endereco("/consultar/producao"),
                                                         endereco("/enviar/restrita"), endereco("/consultar/restrita")};
        const QString ca = m_certs.file(QStringLiteral("ca.pem"));
        setESocialTransmissorFactory([servicos, ca, prazos]() -> std::unique_ptr<ESocialTransmissor> {
            return std::make_unique<ESocialTransmissorHttps>(servicos, ca, prazos);
        });
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_arquivo = ?, certificado_senha = ?"),
                      {m_certs.file(QStringLiteral("cliente.p12")),
                       CertificatePassword::storeForm(test::TestCertificates::Senha)});
        // Three events await their result, one in each polled table.
        Database::run(QStringLiteral("UPDATE Exame_Toxicologico SET status_esocial = 'Transmitido', "
                                     "protocolo_esocial = 'P-TOX-1' WHERE id = 1"));
    }

    // Every stored event signable by the real signer, and the clinic and companies with their numbers, so that
    // a transmission reaches the local service.
    void signableEvents()
    {
        for (const QString &table : {QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"),
                                     QStringLiteral("Acidente_Trabalho"), QStringLiteral("Registro_Preliminar"),
                                     QStringLiteral("Registro_InfoEmpregador")})
            Database::run(QStringLiteral("UPDATE %1 SET xml_enviado = ? WHERE xml_enviado IS NOT NULL").arg(table),
                          {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\"urn:teste\">"
                                          "<evtTeste Id=\"ID1123456780000002026121710300000001\"><dado>x</dado>"
                                          "</evtTeste></eSocial>")});
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET CGC_CPF = ?"), {QStringLiteral("98.765.432/0001-98")});
    }

    // The tracking columns of an event: status, protocol, return text.
    QStringList tracking(const QString &key) const
    {
        QSqlQuery q = Database::run(QStringLiteral("SELECT status_esocial, protocolo_esocial, xml_retorno FROM %1 WHERE id = ?")
                                        .arg(tableOf(key.section(QLatin1Char(':'), 0, 0))),
                                    {key.section(QLatin1Char(':'), 1).toInt()});
        if (!Database::next(q))
            return {QStringLiteral("(no row)")};
        return {Database::readValue(q, 0).toString(), Database::readValue(q, 1).toString(),
                Database::readValue(q, 2).toString()};
    }

    bool openManager()
    {
        if (!openSession(m_main))
            return false;
        if (!MenuCommands::run(QStringLiteral("mnFinanceiro_24")))
            return false;
        m_form = qobject_cast<frmGerenciadorXML *>(m_main->childWindow(QStringLiteral("frmGerenciadorXML")));
        settle();
        return m_form;
    }

    // The manager, its poll off, over the whole list, sending to the local service within limits that a late
    // answer (1.5 s) keeps.
    bool openManagerToSend()
    {
        if (!openManager())
            return false;
        m_form->tmrStatus()->stop();
        useRealService(QString(), {3000, 8000});
        signableEvents();
        clearFilters();
        return true;
    }

    GradeLista *grid() const { return m_form->grdXML(); }

    // "kind:id" of every listed row; the one empty row of an empty list gives nothing.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 1; r < grid()->linhas(); ++r)
            if (grid()->chave(r) != 0)
                out << QStringLiteral("%1:%2").arg(grid()->texto(r, 4)).arg(grid()->chave(r));
        return out;
    }

    int rowOf(const QString &key) const
    {
        for (int r = 1; r < grid()->linhas(); ++r)
            if (QStringLiteral("%1:%2").arg(grid()->texto(r, 4)).arg(grid()->chave(r)) == key)
                return r;
        return 0;
    }

    // Clicks the row of that event, as the operator picks it.
    void clickRow(const QString &key)
    {
        const int r = rowOf(key);
        QVERIFY2(r > 0, qPrintable(key));
        const QModelIndex cell = grid()->grade()->index(r - 1, 2);
        grid()->scrollTo(cell);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(cell).center());
        QCOMPARE(grid()->linhaAtual(), r);
    }

    void choose(BoundChooser *chooser, const QString &text)
    {
        if (text.isEmpty())
            return;
        const int index = chooser->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        chooser->setCurrentIndex(index);
        emit chooser->activated(index);
    }

    void clearFilters() { m_form->cmdAtualizar()->click(); }

    // The transmissions and queries of the window end in the background; their boxes have then been shown.
    void waitIdle(int ms = 10000) { QTRY_VERIFY_WITH_TIMEOUT(!m_form || !m_form->ocupado(), ms); }

    // "Transmitir Todos", confirmed, the service accepting `accepted` batches; its report box answered.
    void transmitAllAccepting(int accepted)
    {
        for (int i = 0; i < accepted; ++i)
            ScriptedTransmissor::answerEnvio({true, QStringLiteral("1.2.%1").arg(i), QString()});
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdTransmitirTodos()->click();
        waitIdle();
    }

    // The manager of another workstation on the same database, its poll off, over the whole list.
    std::unique_ptr<frmGerenciadorXML> otherManager()
    {
        auto other = std::make_unique<frmGerenciadorXML>();
        other->show();
        other->tmrStatus()->stop();
        other->cmdAtualizar()->click();
        return other;
    }

    // The manager ready to send; "Transmitir" on that event, confirmed, its success box answered ahead, the
    // service accepting it late: back once the batch has reached the service.
    void sendAwaitingALateAnswer(const QString &key)
    {
        QVERIFY(openManagerToSend());
        m_server->queueReply({200, respostaAceita(), 1500});
        clickRow(key);
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdTransmitir()->click();
        QTRY_COMPARE(m_server->requests().size(), 1);
    }

    // Clicks the row of that event in a manager's list.
    static void clickRowIn(frmGerenciadorXML *form, const QString &key)
    {
        GradeLista *g = form->grdXML();
        int r = 0;
        for (int i = 1; i < g->linhas() && !r; ++i)
            if (QStringLiteral("%1:%2").arg(g->texto(i, 4)).arg(g->chave(i)) == key)
                r = i;
        QVERIFY2(r > 0, qPrintable(key));
        const QModelIndex cell = g->grade()->index(r - 1, 2);
        g->scrollTo(cell);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        QCOMPARE(g->linhaAtual(), r);
    }

    // The text of the first box shown whose text begins with `start`.
    static QString boxStarting(const QString &start)
    {
        for (const MessageBoxCall &box : MessageBoxes::shown())
            if (box.text.startsWith(start))
                return box.text;
        return QString();
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }
    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        QVERIFY(ESocialTransmissorHttps::initialiseLibraries());
        QVERIFY(m_certs.make());
        m_server = std::make_unique<test::LocalHttpsServer>(m_certs.file(QStringLiteral("servidor.pem")),
                                                            m_certs.file(QStringLiteral("servidor.key")),
                                                            m_certs.file(QStringLiteral("ca.pem")));
        QVERIFY(m_server->start());
    }
    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        resetSeams();
        frmGerenciadorXML::CodEmpresaFiltro = 0;
        frmGerenciadorXML::CodFuncionarioFiltro = 0;
        frmGerenciadorXML::EmpresaFuncionarioFiltro = 0;
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        QFile::remove(CertificatePassword::keyFilePath());
        seedEvents();
        seedCertificate();
    }

    void cleanup()
    {
        waitIdle();
        ScriptedTransmissor::install();
        m_server->reset();
        closeSession();
        m_main = nullptr;
        QDir::setCurrent(ProgramFolder::path());
    }

    // From the menu: maximized, captioned, the filters at their opening values, the month's events loaded by
    // the first activation with row 1 selected and the list holding the focus, the poll on.
    void opening()
    {
        QVERIFY(openManager());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Gerenciador de XML"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(m_form->parentWidget())->isMaximized());
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("-- Exibir Todas --"));
        QCOMPARE(m_form->cboEmpresa()->itemText(1), QStringLiteral("ALFA"));
        QCOMPARE(m_form->cboFuncionario()->currentText(), QStringLiteral("-- Exibir Todos --"));
        QCOMPARE(m_form->cboFuncionario()->rowCount(), 4);
        QCOMPARE(m_form->cboStatus()->count(), 5);
        QCOMPARE(m_form->cboStatus()->itemText(4), QStringLiteral("Erro"));
        QCOMPARE(m_form->cboStatus()->currentText(), QStringLiteral("-- Todos --"));
        QCOMPARE(m_form->mebDataDe()->displayText(), QStringLiteral("01/12/2026"));
        QCOMPARE(m_form->mebDataAte()->displayText(), QStringLiteral("31/12/2026"));
        QCOMPARE(listed(), December);
        QCOMPARE(grid()->linhaAtual(), 1);
        QVERIFY(grid()->selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(grid()->hasFocus());
        QVERIFY(m_form->listaCarregada());
        QVERIFY(m_form->tmrStatus()->isActive());
        QCOMPARE(m_form->tmrStatus()->interval(), 30000);
        QCOMPARE(m_form->cmdPesquisar()->text(), QStringLiteral("Atualizar"));
        QCOMPARE(m_form->cmdPesquisar()->toolTip(), QStringLiteral("Pesquisar"));
        QCOMPARE(m_form->cmdAtualizar()->text(), QStringLiteral("Limpar"));
        QCOMPARE(m_form->Frame2()->title(), QStringLiteral("XMLs Gerados eSocial"));
        QCOMPARE(ScriptedTransmissor::consultas().size(), 0);

        // Activated again, it keeps what it shows.
        clickRow(QStringLiteral("S-2220:2"));
        auto *other = m_main->mdiArea()->addSubWindow(new QWidget);
        other->show();
        m_main->mdiArea()->setActiveSubWindow(other);
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_form->parentWidget()));
        settle();
        QCOMPARE(grid()->linhaAtual(), rowOf(QStringLiteral("S-2220:2")));
    }

    // Opened on a server gone silent: within the deadline one message says that the server did not answer
    // (its first read waits, the others of the opening are not tried), the two filters and the list say that
    // they could not be read, and "Atualizar" reads them all again once the server answers.
    void openedOnASilentServer()
    {
        if (Database::engine() != Engine::PostgreSQL)
            QSKIP("a server's silence");
        RelayedConnection relayed;
        QVERIFY(openSession(m_main));
        QWidget *opened = nullptr;
        openOnASilentServer(m_main, relayed, QStringLiteral("mnFinanceiro_24"), QStringLiteral("frmGerenciadorXML"), opened);
        m_form = qobject_cast<frmGerenciadorXML *>(opened);
        QVERIFY(m_form && !QTest::currentTestFailed());
        QCOMPARE(m_form->cboEmpresa()->currentText(), frmGerenciadorXML::EmpresasNaoLidas);
        QCOMPARE(m_form->cboFuncionario()->currentText(), frmGerenciadorXML::FuncionariosNaoLidos);
        QCOMPARE(grid()->linhas(), 2);
        QCOMPARE(grid()->texto(1, 1), frmGerenciadorXML::XMLsNaoLidos);
        QCOMPARE(grid()->chave(1), 0);
        QCOMPARE(grid()->columnSpan(0, 1), 7);

        relayed.relay.resume();
        QTest::mouseClick(m_form->cmdPesquisar(), Qt::LeftButton);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(m_form->cboEmpresa()->currentText(), frmGerenciadorXML::ExibirTodas);
        QCOMPARE(m_form->cboEmpresa()->itemText(1), QStringLiteral("ALFA"));
        QCOMPARE(m_form->cboFuncionario()->currentText(), frmGerenciadorXML::ExibirTodos);
        QCOMPARE(m_form->cboFuncionario()->rowCount(), 4);
        QCOMPARE(listed(), December);
        QCOMPARE(grid()->columnSpan(0, 1), 1);
        closeSession();
        m_main = nullptr;
    }

    // The filters as the operator sets them, read only when the list is loaded.
    void filters_data()
    {
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("funcionario");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every period") << "" << "" << "" << "" << "" << Everything;
        QTest::newRow("half-typed and impossible dates set no bound") << "" << "" << "10/12/" << "31/02/2026" << "" << Everything;
        QTest::newRow("start date alone")
            << "" << "" << "10/12/2026" << "" << ""
            << QStringList{"S-2220:3", "S-2190:1", "S-1000:1", "S-2220:1", "S-2221:1", "S-2210:1"};
        QTest::newRow("end date alone takes its whole day") << "" << "" << "" << "01/12/2026" << ""
                                                            << QStringList{"S-2220:2", "S-2220:5"};
        QTest::newRow("one day") << "" << "" << "10/12/2026" << "10/12/2026" << ""
                                 << QStringList{"S-2220:1", "S-2221:1", "S-2210:1"};
        QTest::newRow("start after end") << "" << "" << "20/12/2026" << "10/12/2026" << "" << QStringList{};
        QTest::newRow("one company, its S-1000 with it")
            << "ALFA" << "" << "" << "" << ""
            << QStringList{"S-1000:1", "S-2220:1", "S-2221:1", "S-2210:1", "S-2210:4", "S-2220:5"};
        QTest::newRow("an employee of that company, no S-1000")
            << "ALFA" << "ANA" << "" << "" << "" << QStringList{"S-2220:1", "S-2210:1", "S-2210:4", "S-2220:5"};
        QTest::newRow("an employee among all companies keeps to his own")
            << "" << "BRUNO" << "" << "" << "" << QStringList{"S-2190:1", "S-2220:2", "S-2221:2"};
        QTest::newRow("status Erro") << "" << "" << "" << "" << "Erro" << QStringList{"S-2190:1", "S-2220:5"};
        QTest::newRow("status Transmitido") << "" << "" << "" << "" << "Transmitido" << QStringList{"S-2210:1", "S-2220:2"};
        QTest::newRow("status Gerado in the month")
            << "" << "" << "01/12/2026" << "31/12/2026" << "Gerado" << QStringList{"S-1000:1", "S-2220:1", "S-2221:1"};
        QTest::newRow("status Processado") << "" << "" << "" << "" << "Processado" << QStringList{"S-2220:3"};
        QTest::newRow("company, period and status")
            << "BETA" << "" << "01/12/2026" << "20/12/2026" << "Erro" << QStringList{"S-2190:1"};
    }
    void filters()
    {
        QFETCH(QString, empresa);
        QFETCH(QString, funcionario);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, situacao);
        QFETCH(QStringList, expected);
        QVERIFY(openManager());
        choose(m_form->cboEmpresa(), empresa);
        const QStringList before = listed();
        choose(m_form->cboFuncionario(), funcionario);
        m_form->mebDataDe()->setText(de);
        m_form->mebDataAte()->setText(ate);
        if (!situacao.isEmpty())
            m_form->cboStatus()->setCurrentText(situacao);
        // Choosing does not reload.
        QCOMPARE(listed(), before);
        m_form->cmdPesquisar()->click();
        QCOMPARE(listed(), expected);
        QCOMPARE(grid()->linhaAtual(), 1);
        if (expected.isEmpty()) {
            QCOMPARE(grid()->linhas(), 2);
            QCOMPARE(m_form->IdSelecionado(), 0);
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Choosing a company lists its employees only and drops the employee chosen; the company chosen when the
    // window closes is chosen at its next opening in the run.
    void employeeListFollowsTheCompany()
    {
        QVERIFY(openManager());
        choose(m_form->cboFuncionario(), QStringLiteral("BRUNO"));
        QCOMPARE(frmGerenciadorXML::CodFuncionarioFiltro, 3);
        choose(m_form->cboEmpresa(), QStringLiteral("ALFA"));
        QCOMPARE(frmGerenciadorXML::CodEmpresaFiltro, Alfa);
        QCOMPARE(frmGerenciadorXML::CodFuncionarioFiltro, 0);
        QCOMPARE(m_form->cboFuncionario()->currentText(), QStringLiteral("-- Exibir Todos --"));
        QStringList employees;
        for (int i = 0; i < m_form->cboFuncionario()->count(); ++i)
            employees << m_form->cboFuncionario()->itemText(i);
        QCOMPARE(employees, (QStringList{"-- Exibir Todos --", "ANA", "CARLOS"}));

        m_form->parentWidget()->close();
        settle();
        QVERIFY(!m_form);
        QVERIFY(MenuCommands::run(QStringLiteral("mnFinanceiro_24")));
        m_form = qobject_cast<frmGerenciadorXML *>(m_main->childWindow(QStringLiteral("frmGerenciadorXML")));
        settle();
        QVERIFY(m_form);
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("ALFA"));
        QCOMPARE(m_form->cboFuncionario()->count(), 3);
        QCOMPARE(listed(), (QStringList{"S-1000:1", "S-2220:1", "S-2221:1", "S-2210:1", "S-2210:4"}));
    }

    // The clear button, and Enter in a date box as a search.
    void clearingAndEnter()
    {
        QVERIFY(openManager());
        choose(m_form->cboEmpresa(), QStringLiteral("BETA"));
        m_form->cboStatus()->setCurrentIndex(4);
        clearFilters();
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("-- Exibir Todas --"));
        QCOMPARE(frmGerenciadorXML::CodEmpresaFiltro, 0);
        QCOMPARE(m_form->cboFuncionario()->count(), 4);
        QCOMPARE(m_form->mebDataDe()->displayText(), Blank);
        QCOMPARE(m_form->mebDataAte()->displayText(), Blank);
        QCOMPARE(m_form->cboStatus()->currentText(), QStringLiteral("-- Todos --"));
        QCOMPARE(listed(), Everything);

        m_form->activateWindow();
        m_form->mebDataAte()->setFocus();
        QTest::keyClicks(m_form->mebDataAte(), QStringLiteral("30112026"));
        QCOMPARE(listed(), Everything);
        QTest::keyClick(m_form->mebDataAte(), Qt::Key_Return);
        QCOMPARE(listed(), QStringList{"S-2220:5"});
    }

    // What each column shows, and the light-yellow even rows.
    void columnsOfTheRows()
    {
        QVERIFY(openManager());
        clearFilters();
        const auto texts = [this](const QString &key) {
            QStringList t;
            const int r = rowOf(key);
            for (int c = 1; c <= 7; ++c)
                t << grid()->texto(r, c);
            return t;
        };
        QCOMPARE(texts(QStringLiteral("S-2220:3")),
                 (QStringList{"EXTINTA", "ZÉ", "31/12/2026 23:59", "S-2220", "Processado", "", "1.1.555"}));
        // Sent, its receipt blank: awaiting the result.
        QCOMPARE(texts(QStringLiteral("S-2220:2")),
                 (QStringList{"BETA", "BRUNO", "01/12/2026 00:00", "S-2220", "Transmitido", "P-ASO-2", "Aguardando retorno..."}));
        QCOMPARE(texts(QStringLiteral("S-2210:1")), (QStringList{"ALFA LTDA", "ANA", "10/12/2026 08:00", "S-2210",
                                                                 "Transmitido", "P-CAT-1", "Aguardando retorno..."}));
        // An error keeps the receipt stored before it.
        QCOMPARE(texts(QStringLiteral("S-2190:1")).last(), QStringLiteral("1.9.0001"));
        QCOMPARE(texts(QStringLiteral("S-2220:5")).last(), QString());
        QCOMPARE(texts(QStringLiteral("S-1000:1")), (QStringList{"ALFA LTDA", "", "15/12/2026 00:00", "S-1000", "Gerado", "", ""}));
        // No moment of its own: the one in its key, though it sorts with the rows that have none.
        QCOMPARE(texts(QStringLiteral("S-2221:2")).mid(0, 5),
                 (QStringList{"BETA LTDA", "BRUNO", "15/12/2026 10:30", "S-2221", "Pendente"}));
        QCOMPARE(texts(QStringLiteral("S-1000:3")).at(2), QString());

        QStringList headers;
        for (int c = 0; c < 8; ++c)
            headers << grid()->grade()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"", "Empresa", "Funcionário", "Data Geração", "Evento", "Status", "Protocolo", "Recibo"}));
        const QAbstractItemModel *model = grid()->model();
        for (int c = 1; c <= 7; ++c) {
            QVERIFY(!model->index(0, c).data(Qt::BackgroundRole).isValid());
            QCOMPARE(model->index(1, c).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
            QVERIFY(!model->index(2, c).data(Qt::BackgroundRole).isValid());
            QCOMPARE(model->index(3, c).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
        }
        QCOMPARE(grid()->font().family(), QStringLiteral("DejaVu Sans"));
    }

    // The frames take the window's width, the buttons stand at the right, the list fills the rest and its
    // columns share it; a window below the least inner size keeps its layout.
    void layout()
    {
        QVERIFY(openManager());
        auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        sub->showNormal();
        sub->resize(1000, 600);
        settle();
        const qreal dpi = m_form->logicalDpiX();
        const auto tw = [dpi](int px) { return pixelsToTwips(px, dpi); };
        QCOMPARE(m_form->Frame1()->width(), m_form->width());
        QCOMPARE(m_form->Frame2()->width(), m_form->width());
        QCOMPARE(m_form->Frame2()->y(), m_form->Frame1()->height());
        QCOMPARE(m_form->Frame2()->y() + m_form->Frame2()->height(), m_form->height());
        const int buttonsLeft = m_form->cmdTransmitir()->x();
        QVERIFY(m_form->cmdTransmitir()->width() >= twipsToPixels(1500, dpi));
        QVERIFY(qAbs(tw(buttonsLeft) - (tw(m_form->Frame2()->width()) - tw(m_form->cmdTransmitir()->width()) - 150)) <= 15);
        for (QPushButton *b : {m_form->cmdTransmitirTodos(), m_form->cmdConsultarRecibo(), m_form->cmdVisualizar(),
                               m_form->cmdRetornoXML(), m_form->cmdExportarXML(), m_form->cmdExcluir()}) {
            QCOMPARE(b->x(), buttonsLeft);
            QVERIFY(b->y() > m_form->cmdTransmitir()->y());
        }
        QVERIFY(qAbs(tw(grid()->width()) - (tw(buttonsLeft) - 120 - 150)) <= 15);
        QCOMPARE(grid()->columnWidth(0), twipsToPixels(200, dpi));
        const QList<int> widths = GradeLista::largurasColunas(tw(grid()->width()), {15, 17, 13, 7, 10, 8, 30});
        QCOMPARE(widths.size(), 7);
        for (int c = 1; c <= 7; ++c)
            QVERIFY(qAbs(grid()->largura(c) - widths.at(c - 1)) <= 15);

        const QRect before = grid()->geometry();
        m_form->resize(190, 400);  // narrower than 3000 twips
        QCOMPARE(grid()->geometry(), before);
        m_form->resize(600, 120);  // lower than 2000 twips
        QCOMPARE(grid()->geometry(), before);
    }

    // Esc closes the window wherever the focus is.
    void escape_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("list") << "grdXML";
        QTest::newRow("company filter") << "cboEmpresa";
        QTest::newRow("date box") << "mebDataDe";
        QTest::newRow("button") << "cmdExcluir";
    }
    void escape()
    {
        QFETCH(QString, control);
        QVERIFY(openManager());
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        auto *widget = m_form->findChild<QWidget *>(control);
        QVERIFY(widget);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        settle();
        QVERIFY(!m_form);
        QVERIFY(!m_main->childWindow(QStringLiteral("frmGerenciadorXML")));
    }

    // Transmitting the selected event: the boxes of each path, the hourglass gone before any box, the poll
    // switched on again by a success only, and the list read again.
    void transmit_data()
    {
        QTest::addColumn<QString>("row");        // "" for an empty list
        QTest::addColumn<int>("confirm");        // 0 no confirmation asked, 1 Yes, 2 No
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");       // of the last box
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("stored");     // the row's status afterwards
        QTest::addColumn<bool>("pollOn");
        QTest::newRow("no row") << "" << 0 << false << SelecioneLinha << int(MsgIcon::Exclamation) << "" << false;
        QTest::newRow("refused") << "S-2221:1" << 2 << false << ConfirmaTransmissao << int(MsgIcon::Question) << "Gerado" << false;
        QTest::newRow("accepted") << "S-2221:1" << 1 << true
                                  << "Transmitido com sucesso!\nEnviado. Protocolo: 1.2.202612.000000000000000077"
                                  << int(MsgIcon::Information) << "Transmitido" << true;
        QTest::newRow("an S-1000")
            << "S-1000:1" << 1 << true << "Transmitido com sucesso!\nEnviado. Protocolo: 1.2.202612.000000000000000077"
            << int(MsgIcon::Information) << "Transmitido" << true;
        QTest::newRow("rejected") << "S-2190:1" << 1 << false << "Falha ao transmitir:\nlote rejeitado"
                                  << int(MsgIcon::Critical) << "Erro" << false;
    }
    void transmit()
    {
        QFETCH(QString, row);
        QFETCH(int, confirm);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, stored);
        QFETCH(bool, pollOn);
        QVERIFY(openManager());
        m_form->tmrStatus()->stop();
        if (row.isEmpty()) {
            m_form->mebDataDe()->setText(QStringLiteral("01/01/2030"));
            m_form->cmdPesquisar()->click();
        } else {
            clearFilters();
            clickRow(row);
        }
        bool pointerRestored = true;
        MessageBoxes::whenShown([this, &pointerRestored](const MessageBoxCall &) {
            pointerRestored = pointerRestored && !QApplication::overrideCursor()
                              && m_form->cursor().shape() != Qt::WaitCursor;
        });
        if (confirm)
            MessageBoxes::answer(confirm == 1 ? MsgResult::Yes : MsgResult::No);
        if (confirm == 1) {
            ScriptedTransmissor::answerEnvio({accepted, accepted ? QStringLiteral("1.2.202612.000000000000000077") : QString(),
                                              accepted ? QStringLiteral("<ok/>") : QStringLiteral("lote rejeitado")});
            MessageBoxes::answer(MsgResult::Ok);
        } else if (!confirm) {
            MessageBoxes::answer(MsgResult::Ok);
        }
        m_form->cmdTransmitir()->click();
        waitIdle();

        const QList<MessageBoxCall> boxes = MessageBoxes::shown();
        QCOMPARE(boxes.size(), confirm == 1 ? 2 : 1);
        if (confirm) {
            expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), ConfirmaTransmissao, MsgButtons::YesNo);
        }
        expectBox(boxes.last(), MsgIcon(icon), confirm == 0 ? Atencao : confirm == 2 ? QStringLiteral("Confirmação") : ESocial,
                  text, confirm == 2 ? MsgButtons::YesNo : MsgButtons::Ok);
        QVERIFY(pointerRestored);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(ScriptedTransmissor::envios().size(), confirm == 1 ? 1 : 0);
        if (confirm == 1) {
            const QString key = row;
            QCOMPARE(ScriptedTransmissor::envios().first().xml, xmlOf(key));
            QCOMPARE(ScriptedTransmissor::envios().first().senha, CertificatePassword_);
            // Read again, with row 1 selected.
            QCOMPARE(grid()->linhaAtual(), 1);
            QCOMPARE(grid()->texto(rowOf(row), 5), stored);
        }
        if (!row.isEmpty())
            QCOMPARE(status(row.section(QLatin1Char(':'), 0, 0), row.section(QLatin1Char(':'), 1).toInt()), stored);
        QCOMPARE(m_form->tmrStatus()->isActive(), pollOn);
    }

    // Transmit all: the Gerado and Erro rows of the list as loaded, of every kind, in the order listed;
    // the others skipped; the report's counts.
    void transmitAll_data()
    {
        QTest::addColumn<QString>("situacao");   // the status filter of the load
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("pollOn");
        const QStringList all{"S-2190:1", "S-1000:1", "S-2220:1", "S-2221:1", "S-2220:5"};
        QTest::newRow("refused") << "" << false << QList<bool>{} << QStringList{} << ConfirmaTodos << false;
        QTest::newRow("three of five")
            << "" << true << QList<bool>{true, false, true, false, true} << all
            << "Transmissão concluída:\n3 de 5 transmitido(s) com sucesso.\n2 com falha (veja o campo Status/Protocolo de cada um)."
            << true;
        QTest::newRow("every one") << "Erro" << true << QList<bool>{true, true} << QStringList{"S-2190:1", "S-2220:5"}
                                   << "Transmissão concluída:\n2 de 2 transmitido(s) com sucesso." << true;
        QTest::newRow("none succeeds") << "Erro" << true << QList<bool>{false, false} << QStringList{"S-2190:1", "S-2220:5"}
                                       << "Transmissão concluída:\n0 de 2 transmitido(s) com sucesso.\n2 com falha (veja o "
                                          "campo Status/Protocolo de cada um)."
                                       << false;
        QTest::newRow("nothing to send") << "Transmitido" << true << QList<bool>{} << QStringList{} << NadaAEnviar << false;
        QTest::newRow("empty list") << "Processado|empty" << true << QList<bool>{} << QStringList{} << NadaAEnviar << false;
    }
    void transmitAll()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, confirmed);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, sent);
        QFETCH(QString, report);
        QFETCH(bool, pollOn);
        QVERIFY(openManager());
        m_form->tmrStatus()->stop();
        clearFilters();
        if (situacao.endsWith(QLatin1String("|empty")))
            m_form->mebDataDe()->setText(QStringLiteral("01/01/2030"));
        const QString filtro = situacao.section(QLatin1Char('|'), 0, 0);
        if (!filtro.isEmpty())
            m_form->cboStatus()->setCurrentText(filtro);
        m_form->cmdPesquisar()->click();
        const QStringList before = listed();
        MessageBoxes::answer(confirmed ? MsgResult::Yes : MsgResult::No);
        if (confirmed)
            MessageBoxes::answer(MsgResult::Ok);
        for (bool ok : answers)
            ScriptedTransmissor::answerEnvio({ok, ok ? QStringLiteral("1.2.3") : QString(), ok ? QString() : QStringLiteral("recusado")});
        m_form->cmdTransmitirTodos()->click();
        waitIdle();
        // The certificate is opened once for the whole command: one signer and sender serves every event.
        QCOMPARE(ScriptedTransmissor::instancesCreated(), answers.isEmpty() ? 0 : 1);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), ConfirmaTodos, MsgButtons::YesNo);
        QCOMPARE(MessageBoxes::shown().size(), confirmed ? 2 : 1);
        if (confirmed)
            expectBox(1, MsgIcon::Information, ESocial, report);
        QStringList xmls;
        for (const QString &key : sent)
            xmls << xmlOf(key);
        QStringList got;
        for (const ScriptedTransmissor::Envio &e : ScriptedTransmissor::envios())
            got << e.xml;
        QCOMPARE(got, xmls);
        QCOMPARE(m_form->tmrStatus()->isActive(), pollOn);
        QVERIFY(!QApplication::overrideCursor());
        // Skipped rows keep their status.
        QCOMPARE(status(QStringLiteral("S-2210"), 4), QStringLiteral("Enviando"));
        QCOMPARE(status(QStringLiteral("S-2221"), 2), QStringLiteral("Pendente"));
        if (confirmed && !answers.isEmpty()) {
            QCOMPARE(status(QStringLiteral("S-2190"), 1), answers.first() ? QStringLiteral("Transmitido") : QStringLiteral("Erro"));
            QCOMPARE(grid()->linhaAtual(), 1);
        } else if (!confirmed) {
            QCOMPARE(listed(), before);
        }
    }

    // Asking for the receipt: each of its results.
    void queryReceipt_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("definitive");
        QTest::addColumn<QString>("answer");     // what the component answers, xmlRetorno for a failure
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no row") << "" << false << "" << SelecioneLinha << int(MsgIcon::Exclamation) << "";
        QTest::newRow("definitive") << "S-2210:1" << true << "Sucesso" << "Processamento definitivo recebido:\nSucesso"
                                    << int(MsgIcon::Information) << "Processado";
        QTest::newRow("a sent certificate") << "S-2220:2" << true << "Sucesso"
                                                           << "Processamento definitivo recebido:\nSucesso"
                                                           << int(MsgIcon::Information) << "Processado";
        QTest::newRow("pending") << "S-2210:1" << false << "" << Pendente << int(MsgIcon::Information) << "Transmitido";
        QTest::newRow("failed") << "S-2210:1" << false << "falha de rede" << "Não foi possível consultar:\nfalha de rede"
                                << int(MsgIcon::Exclamation) << "Transmitido";
    }
    void queryReceipt()
    {
        QFETCH(QString, row);
        QFETCH(bool, definitive);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, stored);
        QVERIFY(openManager());
        if (row.isEmpty()) {
            m_form->mebDataDe()->setText(QStringLiteral("01/01/2030"));
            m_form->cmdPesquisar()->click();
        } else {
            clearFilters();
            clickRow(row);
            if (definitive)
                ScriptedTransmissor::answerConsulta({true, answer, QStringLiteral("1.1.777"), QStringLiteral("<retorno/>")});
            else
                ScriptedTransmissor::answerConsulta({false, QString(), QString(), answer});
        }
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdConsultarRecibo()->click();
        waitIdle();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon(icon), row.isEmpty() ? Atencao : ESocial, text);
        QVERIFY(!QApplication::overrideCursor());
        if (row.isEmpty()) {
            QCOMPARE(ScriptedTransmissor::consultas().size(), 0);
            return;
        }
        QCOMPARE(ScriptedTransmissor::consultas().size(), 1);
        QCOMPARE(status(row.section(QLatin1Char(':'), 0, 0), row.section(QLatin1Char(':'), 1).toInt()), stored);
        QCOMPARE(grid()->linhaAtual(), 1);
        if (definitive)
            QCOMPARE(grid()->texto(rowOf(row), 7), QStringLiteral("1.1.777"));
    }

    // Viewing the stored event and the returned text.
    void view_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("row");       // "" for the empty row
        QTest::addColumn<QString>("arrange");   // "gone": the row deleted after the load; "blank": its text blank
        QTest::addColumn<QString>("caption");   // of the viewer; "" when none opens
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty row") << "cmdVisualizar" << "" << "" << "" << "" << "";
        QTest::newRow("a certificate") << "cmdVisualizar" << "S-2220:1" << ""
                                       << "XML (ASO) - ALFA NO ASO / ANA NO ASO" << xmlOf(QStringLiteral("S-2220:1")) << "";
        QTest::newRow("an S-1000") << "cmdVisualizar" << "S-1000:1" << ""
                                   << "XML (Registro_InfoEmpregador) - ALFA LTDA (S-1000 - empregador)"
                                   << xmlOf(QStringLiteral("S-1000:1")) << "";
        QTest::newRow("a work accident") << "cmdVisualizar" << "S-2210:1" << ""
                                         << "XML (Acidente_Trabalho) - ALFA LTDA / ANA" << xmlOf(QStringLiteral("S-2210:1")) << "";
        QTest::newRow("no text: the viewer's notice") << "cmdVisualizar" << "S-2190:1" << "blank"
                                                      << "XML (Registro_Preliminar) - BETA LTDA / BRUNO"
                                                      << "(XML vazio ou não encontrado.)" << "";
        QTest::newRow("row gone") << "cmdVisualizar" << "S-2220:1" << "gone" << "" << "" << "XML não encontrado.";
        QTest::newRow("return of a toxicology exam") << "cmdRetornoXML" << "S-2221:1" << ""
                                                     << "Retorno eSocial (Exame_Toxicologico) - ALFA LTDA / CARLOS"
                                                     << "<retorno>tox</retorno>" << "";
        QTest::newRow("nothing returned yet") << "cmdRetornoXML" << "S-2220:1" << "" << "" << "" << SemRetorno;
        QTest::newRow("return, row gone") << "cmdRetornoXML" << "S-2221:1" << "gone" << "" << "" << "Registro não encontrado.";
        QTest::newRow("return, empty row") << "cmdRetornoXML" << "" << "" << "" << "" << "";
    }
    void view()
    {
        QFETCH(QString, command);
        QFETCH(QString, row);
        QFETCH(QString, arrange);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(QString, box);
        QVERIFY(openManager());
        if (row.isEmpty()) {
            m_form->mebDataDe()->setText(QStringLiteral("01/01/2030"));
            m_form->cmdPesquisar()->click();
        } else {
            clearFilters();
            clickRow(row);
        }
        const QString table = tableOf(row.section(QLatin1Char(':'), 0, 0));
        const int id = row.section(QLatin1Char(':'), 1).toInt();
        if (arrange == QLatin1String("gone"))
            Database::run(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {id});
        else if (arrange == QLatin1String("blank"))
            Database::run(QStringLiteral("UPDATE %1 SET xml_enviado = ? WHERE id = ?").arg(table), {QStringLiteral("  "), id});
        QString seenCaption;
        QString seenText;
        if (!caption.isEmpty()) {
            whenModal([&](QWidget *modal) {
                auto *viewer = qobject_cast<frmVisualizarXML *>(modal);
                QVERIFY(viewer);
                seenCaption = viewer->windowTitle();
                seenText = viewer->txtXML->toPlainText();
                viewer->cmdFechar->click();
            });
        }
        if (!box.isEmpty())
            MessageBoxes::answer(MsgResult::Ok);
        const int current = grid()->linhaAtual();
        m_form->findChild<QPushButton *>(command)->click();
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenText, shown);
        if (box.isEmpty()) {
            QCOMPARE(MessageBoxes::shown().size(), 0);
        } else {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(0, box == SemRetorno ? MsgIcon::Information : MsgIcon::Exclamation, box == SemRetorno ? ESocial : Atencao, box);
        }
        // Nothing is read again afterwards.
        QCOMPARE(grid()->linhaAtual(), current);
    }

    // The list's double-click views the event.
    void doubleClickViews()
    {
        QVERIFY(openManager());
        clearFilters();
        clickRow(QStringLiteral("S-2220:3"));
        QString seen;
        whenModal([&seen](QWidget *modal) {
            seen = modal->windowTitle();
            modal->close();
        });
        const QModelIndex cell = grid()->grade()->index(rowOf(QStringLiteral("S-2220:3")) - 1, 2);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(cell).center());
        QCOMPARE(seen, QStringLiteral("XML (ASO) - EXTINTA / ZÉ"));
    }

    // Exporting: the proposed name, the bytes written, cancelling, a folder that cannot be written, and the
    // program folder current again.
    void exportXml_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("chosen");   // relative to a temporary folder; "" cancels; "-" no dialog
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("box");      // "" none; "done"; "unwritable"; or the text of a refusal
        QTest::newRow("S-2220 written") << "S-2220:1" << "" << "saida/evento.xml" << "eSocial_S2220_1.xml" << "done";
        QTest::newRow("S-1000 replaces a file") << "S-1000:1" << "existing" << "saida/evento.xml" << "eSocial_S1000_1.xml" << "done";
        QTest::newRow("cancelled") << "S-2221:1" << "" << "" << "eSocial_S2221_1.xml" << "";
        QTest::newRow("unwritable folder") << "S-2210:1" << "" << "nao/existe/evento.xml" << "eSocial_S2210_1.xml" << "unwritable";
        QTest::newRow("no XML") << "S-2190:1" << "blank" << "-" << "" << "Este registro ainda não tem XML gerado.";
        QTest::newRow("row gone") << "S-2190:1" << "gone" << "-" << "" << "Registro não encontrado.";
        QTest::newRow("empty row") << "" << "" << "-" << "" << "";
    }
    void exportXml()
    {
        QFETCH(QString, row);
        QFETCH(QString, arrange);
        QFETCH(QString, chosen);
        QFETCH(QString, proposed);
        QFETCH(QString, box);
        QVERIFY(openManager());
        if (row.isEmpty()) {
            m_form->mebDataDe()->setText(QStringLiteral("01/01/2030"));
            m_form->cmdPesquisar()->click();
        } else {
            clearFilters();
            clickRow(row);
        }
        const QString table = tableOf(row.section(QLatin1Char(':'), 0, 0));
        const int id = row.section(QLatin1Char(':'), 1).toInt();
        QTemporaryDir target;
        QVERIFY(QDir(target.path()).mkpath(QStringLiteral("saida")));
        const QString path = chosen.isEmpty() || chosen == QLatin1String("-") ? chosen : QDir(target.path()).filePath(chosen);
        if (arrange == QLatin1String("gone"))
            Database::run(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {id});
        else if (arrange == QLatin1String("blank"))
            Database::run(QStringLiteral("UPDATE %1 SET xml_enviado = ? WHERE id = ?").arg(table), {QStringLiteral(" \r\n"), id});
        else if (arrange == QLatin1String("existing")) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("a longer file that was there before the export and is replaced whole");
        }
        if (chosen != QLatin1String("-"))
            FileDialogs::answer(path);
        if (!box.isEmpty())
            MessageBoxes::answer(MsgResult::Ok);
        // The dialog leaves the current folder where the operator went.
        QDir::setCurrent(target.path());
        m_form->cmdExportarXML()->click();

        if (chosen != QLatin1String("-")) {
            QCOMPARE(FileDialogs::shown().size(), 1);
            const FileDialogCall dialog = FileDialogs::shown().first();
            QCOMPARE(dialog.kind, FileDialogKind::Save);
            QCOMPARE(dialog.folder, proposed);
            QCOMPARE(dialog.filter, QStringLiteral("Arquivo XML (*.xml);;Todos os arquivos (*.*)"));
            QCOMPARE(QDir::current().canonicalPath(), QDir(ProgramFolder::path()).canonicalPath());
        } else {
            QCOMPARE(FileDialogs::shown().size(), 0);
        }
        if (box.isEmpty()) {
            QCOMPARE(MessageBoxes::shown().size(), 0);
        } else if (box == QLatin1String("done")) {
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            QCOMPARE(bytes, (xmlOf(row) + QStringLiteral("\r\n")).toUtf8());
            QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
            expectBox(0, MsgIcon::Information, ESocial, QStringLiteral("XML exportado com sucesso!\n\nArquivo: ") + path);
        } else if (box == QLatin1String("unwritable")) {
            expectBox(0, MsgIcon::Critical, QStringLiteral("Erro"), QStringLiteral("Não foi possível gravar o arquivo:\n") + path);
            QVERIFY(!QFile::exists(path));
        } else {
            expectBox(0, MsgIcon::Exclamation, Atencao, box);
        }
        if (chosen.isEmpty())
            QCOMPARE(QDir(target.path() + QStringLiteral("/saida")).entryList(QDir::Files), QStringList{});
    }

    // Deleting the eSocial data of a record keeps the record itself.
    void deleteData_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("no row") << "" << false;
        QTest::newRow("refused") << "S-2220:1" << false;
        QTest::newRow("a certificate") << "S-2220:1" << true;
        QTest::newRow("an S-1000") << "S-1000:1" << true;
        QTest::newRow("an S-2190") << "S-2190:1" << true;
    }
    void deleteData()
    {
        QFETCH(QString, row);
        QFETCH(bool, confirmed);
        QVERIFY(openManager());
        if (row.isEmpty()) {
            m_form->mebDataDe()->setText(QStringLiteral("01/01/2030"));
            m_form->cmdPesquisar()->click();
        } else {
            clearFilters();
            clickRow(row);
        }
        const QString table = tableOf(row.section(QLatin1Char(':'), 0, 0));
        const int id = row.section(QLatin1Char(':'), 1).toInt();
        MessageBoxes::answer(row.isEmpty() ? MsgResult::Ok : confirmed ? MsgResult::Yes : MsgResult::No);
        m_form->cmdExcluir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        if (row.isEmpty()) {
            expectBox(0, MsgIcon::Exclamation, Atencao, SelecioneLinha);
            return;
        }
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."), ConfirmaExclusao, MsgButtons::YesNo);
        const QVariantMap stored = Fixture::storedRow(table, {{QStringLiteral("id"), id}});
        QVERIFY(!stored.isEmpty());
        QCOMPARE(stored.value(QStringLiteral("empresa_codigo")).toInt(), row == QLatin1String("S-2190:1") ? Beta : Alfa);
        const QStringList tracking{"status_esocial", "xml_enviado", "xml_retorno", "id_evento_esocial", "protocolo_esocial",
                                   "nr_recibo", "data_geracao_esocial", "data_envio_esocial", "data_processamento_esocial"};
        for (const QString &column : tracking)
            QCOMPARE(stored.value(column).isValid(), !confirmed && (column == QLatin1String("status_esocial")
                                                                   || column == QLatin1String("xml_enviado")
                                                                   || column == QLatin1String("data_geracao_esocial")));
        QCOMPARE(rowOf(row) > 0, !confirmed);
        if (table == QLatin1String("ASO"))
            QCOMPARE(stored.value(QStringLiteral("funcionario_nome")).toString(), QStringLiteral("ANA NO ASO"));
        // The same id in the other tables is left alone.
        QCOMPARE(status(QStringLiteral("S-2221"), 1), QStringLiteral("Gerado"));
    }

    // A tick asks about the sent events of the three polled tables only; it reloads when a result was stored,
    // leaves the list alone when none was, and switches the poll off when nothing awaits; a transmission
    // switches it on again.
    void poll()
    {
        QVERIFY(openManager());
        clearFilters();
        // An S-2190 sent too: it is not polled.
        Database::run(QStringLiteral("UPDATE Registro_Preliminar SET status_esocial = 'Transmitido', protocolo_esocial = 'P-PRE' WHERE id = 1"));
        Database::run(QStringLiteral("UPDATE ASO SET protocolo_esocial = 'P-ASO-3' WHERE id = 3"));
        Database::run(QStringLiteral("UPDATE Exame_Toxicologico SET status_esocial = 'Transmitido', protocolo_esocial = 'P-TOX-1' WHERE id = 1"));
        clickRow(QStringLiteral("S-2220:5"));
        const int chosen = grid()->linhaAtual();

        // All pending: nothing stored, nothing read again.
        for (int i = 0; i < 3; ++i)
            ScriptedTransmissor::answerConsulta({false, QString(), QString(), QString()});
        m_form->tmrStatus_Timer();
        waitIdle();
        QStringList asked;
        for (const ScriptedTransmissor::Consulta &c : ScriptedTransmissor::consultas())
            asked << c.protocolo;
        QCOMPARE(asked, (QStringList{"P-ASO-2", "P-TOX-1", "P-CAT-1"}));
        QCOMPARE(grid()->linhaAtual(), chosen);
        QVERIFY(m_form->tmrStatus()->isActive());
        QCOMPARE(MessageBoxes::shown().size(), 0);

        // One result stored: the list is read again.
        ScriptedTransmissor::reset();
        ScriptedTransmissor::answerConsulta({false, QString(), QString(), QString()});
        ScriptedTransmissor::answerConsulta({true, QStringLiteral("ok"), QStringLiteral("1.1.888"), QStringLiteral("<r/>")});
        ScriptedTransmissor::answerConsulta({false, QString(), QString(), QStringLiteral("falha")});
        m_form->tmrStatus_Timer();
        waitIdle();
        QCOMPARE(ScriptedTransmissor::consultas().size(), 3);
        QCOMPARE(grid()->linhaAtual(), 1);
        QCOMPARE(grid()->texto(rowOf(QStringLiteral("S-2221:1")), 7), QStringLiteral("1.1.888"));
        QVERIFY(m_form->tmrStatus()->isActive());

        // Only the S-2190 awaits: the poll stops.
        Database::run(QStringLiteral("UPDATE ASO SET status_esocial = 'Processado' WHERE id = 2"));
        Database::run(QStringLiteral("UPDATE Acidente_Trabalho SET status_esocial = 'Processado' WHERE id = 1"));
        ScriptedTransmissor::reset();
        m_form->tmrStatus_Timer();
        QCOMPARE(ScriptedTransmissor::consultas().size(), 0);
        QVERIFY(!m_form->tmrStatus()->isActive());

        // A successful transmission switches it on again.
        clickRow(QStringLiteral("S-2220:1"));
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        ScriptedTransmissor::answerEnvio({true, QStringLiteral("P-NOVO"), QString()});
        m_form->cmdTransmitir()->click();
        waitIdle();
        QVERIFY(m_form->tmrStatus()->isActive());
        QCOMPARE(m_form->tmrStatus()->interval(), 30000);
    }

    // Ticks that fall due while a command shows its boxes run once, after the command, never inside it.
    void tickDuringACommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("transmit confirmation") << "cmdTransmitir";
        QTest::newRow("delete confirmation") << "cmdExcluir";
    }
    void tickDuringACommand()
    {
        QFETCH(QString, command);
        QVERIFY(openManager());
        clearFilters();
        clickRow(QStringLiteral("S-2220:1"));
        int askedInside = -1;
        QTimer *timer = m_form->tmrStatus();
        MessageBoxes::whenShown([&askedInside, timer](const MessageBoxCall &) {
            // The box's own event loop: the poll falls due several times meanwhile.
            timer->setInterval(10);
            QTest::qWait(300);
            timer->setInterval(30000);
            askedInside = int(ScriptedTransmissor::consultas().size());
        });
        MessageBoxes::answer(MsgResult::No);
        // The two events awaiting a result, asked once.
        ScriptedTransmissor::answerConsulta({false, QString(), QString(), QString()});
        ScriptedTransmissor::answerConsulta({false, QString(), QString(), QString()});
        m_form->findChild<QPushButton *>(command)->click();
        waitIdle();
        QCOMPARE(askedInside, 0);
        QCOMPARE(ScriptedTransmissor::consultas().size(), 2);
        QCOMPARE(status(QStringLiteral("S-2220"), 1), QStringLiteral("Gerado"));
        QCOMPARE(grid()->linhaAtual(), rowOf(QStringLiteral("S-2220:1")));
    }

    // A tick against a service that is silent or refuses: the window's event loop keeps running (a timer of
    // the test fires on time), the tick stops at the first failure, nothing is written, and the next tick
    // tries again.
    void pollAgainstAFailingService_data()
    {
        QTest::addColumn<QString>("servico");
        QTest::newRow("accepts and never answers") << "silent";
        QTest::newRow("refuses at once") << "refusing";
        QTest::newRow("answers 404") << "404";
        QTest::newRow("answers text that is not XML") << "text";
    }
    void pollAgainstAFailingService()
    {
        QFETCH(QString, servico);
        QVERIFY(openManager());
        m_form->tmrStatus()->stop();
        const bool silent = servico == QLatin1String("silent");
        useRealService(servico == QLatin1String("refusing") ? test::LocalHttpsServer::refusingUrl(QStringLiteral("/consultar"))
                                                            : QString());
        clearFilters();
        const QStringList before = listed();

        for (int tick = 1; tick <= 2; ++tick) {
            if (silent)
                m_server->queueReply({200, QByteArray(), test::LocalHttpsServer::Never});
            else if (servico == QLatin1String("404"))
                m_server->queueReply({404, QByteArray("<html><body>Not Found</body></html>")});
            else if (servico == QLatin1String("text"))
                m_server->queueReply({200, QByteArray("Servico em manutencao.")});
            QElapsedTimer clock;
            clock.start();
            qint64 firedAt = -1;
            bool busyWhenFired = false;
            QTimer::singleShot(100, m_form, [&] {
                firedAt = clock.elapsed();
                busyWhenFired = m_form->ocupado();
            });
            m_form->tmrStatus_Timer();
            QVERIFY(m_form->ocupado());
            waitIdle();
            const bool endedFirst = firedAt < 0;
            QTRY_VERIFY(firedAt >= 0);
            if (silent) {
                QVERIFY(!endedFirst);
                // The tick lasted its whole time limit; the timer fired long before it ended.
                QVERIFY(busyWhenFired);
                QVERIFY2(firedAt < 800, qPrintable(QString::number(firedAt)));
                QVERIFY(clock.elapsed() >= 1400);
            }
            // One attempt per tick, not one per event.
            QCOMPARE(m_server->requests().size(), servico == QLatin1String("refusing") ? 0 : tick);
            QVERIFY(clock.elapsed() < 5000);
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(status(QStringLiteral("S-2220"), 2), QStringLiteral("Transmitido"));
        QCOMPARE(status(QStringLiteral("S-2221"), 1), QStringLiteral("Transmitido"));
        QCOMPARE(status(QStringLiteral("S-2210"), 1), QStringLiteral("Transmitido"));
        QCOMPARE(listed(), before);
        QVERIFY(m_form->cmdTransmitir()->isEnabled());
    }

    // A slow service: the row whose query is under way cannot be cleared meanwhile, and its result is
    // recorded; a row whose query has not started yet is cleared and keeps that change; the other events'
    // results are recorded.
    void editDuringATickIsKept()
    {
        QVERIFY(openManager());
        m_form->tmrStatus()->stop();
        useRealService();
        clearFilters();
        using namespace test::ESocialReplies;
        const QByteArray aceito = respostaConsulta(201, "Lote Processado com Sucesso.", {},
                                                   processamento(201, "Sucesso.", {}, QStringLiteral("1.1.999")));
        m_server->queueReply({200, aceito, 700});  // ASO 2
        m_server->queueReply({200, aceito});       // the toxicology exam
        m_server->queueReply({200, respostaConsulta(101, "Lote Aguardando Processamento.", {}, {})});  // the CAT
        m_form->tmrStatus_Timer();
        QTRY_COMPARE(m_server->requests().size(), 1);
        QVERIFY(m_form->ocupado());

        // Meanwhile the operator tries to clear the eSocial data of that ASO: refused, nothing asked.
        clickRow(QStringLiteral("S-2220:2"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdExcluir()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, Atencao, EmTroca);
        QCOMPARE(status(QStringLiteral("S-2220"), 2), QStringLiteral("Transmitido"));
        // The CAT's query has not started: clearing it stands.
        clickRow(QStringLiteral("S-2210:1"));
        MessageBoxes::answer(MsgResult::Yes);
        m_form->cmdExcluir()->click();
        QVERIFY(m_form->ocupado());
        waitIdle();

        QCOMPARE(m_server->requests().size(), 2);  // the cleared CAT had no protocol left to ask about
        QCOMPARE(status(QStringLiteral("S-2220"), 2), QStringLiteral("Processado"));
        QCOMPARE(status(QStringLiteral("S-2210"), 1), QString());
        QSqlQuery recibo = Database::run(QStringLiteral("SELECT nr_recibo FROM Acidente_Trabalho WHERE id = 1"));
        QVERIFY(Database::next(recibo));
        QVERIFY(Database::readValue(recibo, 0).isNull());
        QCOMPARE(status(QStringLiteral("S-2221"), 1), QStringLiteral("Processado"));
        QCOMPARE(MessageBoxes::shown().size(), 2);  // the refusal and the delete's confirmation
        expectBox(1, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."), ConfirmaExclusao, MsgButtons::YesNo);
        QCOMPARE(grid()->texto(rowOf(QStringLiteral("S-2221:1")), 7), QStringLiteral("1.1.999"));
        QCOMPARE(grid()->texto(rowOf(QStringLiteral("S-2220:2")), 7), QStringLiteral("1.1.999"));
    }

    // While a command waits for the service the window says so (the hourglass and the progress text) and
    // keeps answering; its box comes once the answer is in, with the normal pointer.
    void commandShowsItsProgress()
    {
        QVERIFY(openManager());
        m_form->tmrStatus()->stop();
        useRealService();
        clearFilters();
        using namespace test::ESocialReplies;
        m_server->queueReply({200, respostaConsulta(101, "Lote Aguardando Processamento.", {}, {}), 500});
        clickRow(QStringLiteral("S-2210:1"));
        bool normalPointer = false;
        MessageBoxes::whenShown([this, &normalPointer](const MessageBoxCall &) {
            normalPointer = m_form->cursor().shape() != Qt::WaitCursor && !m_form->lblProgresso()->isVisible();
        });
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdConsultarRecibo()->click();
        QVERIFY(m_form->ocupado());
        QTRY_VERIFY(m_form->lblProgresso()->isVisible());
        QCOMPARE(m_form->lblProgresso()->text(), QStringLiteral("Consultando 1 de 1…"));
        QCOMPARE(m_form->cursor().shape(), Qt::WaitCursor);
        QVERIFY(!QApplication::overrideCursor());  // the rest of the program keeps its pointer
        QVERIFY(!m_form->cmdTransmitir()->isEnabled());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        waitIdle();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, ESocial, Pendente);
        QVERIFY(normalPointer);
        QVERIFY(m_form->cmdTransmitir()->isEnabled());
    }

    // AbreComFiltroASO clears every filter, loads the whole list and brings the event's row to the top of
    // the list, selected; an id that is not listed leaves row 1 selected.
    void abreComFiltroASO_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("selected");
        QTest::newRow("deep in a long list") << 3 << "S-2220:3";
        QTest::newRow("another kind with the same id comes first") << 1 << "S-2190:1";
        QTest::newRow("not listed") << 999 << "";
    }
    void abreComFiltroASO()
    {
        QFETCH(int, id);
        QFETCH(QString, selected);
        // A hundred more certificates, half newer and half older, put the others in the middle of a long list.
        for (int i = 0; i < 100; ++i)
            storeEvent(QStringLiteral("S-2220"), 100 + i, Alfa, 3, QStringLiteral("Gerado"),
                  at(i < 50 ? 2027 : 2025, 1, 1 + i % 28, i % 24), names("N", "N"));
        QVERIFY(openManager());
        choose(m_form->cboEmpresa(), QStringLiteral("BETA"));
        choose(m_form->cboFuncionario(), QStringLiteral("BRUNO"));
        m_form->cboStatus()->setCurrentIndex(2);
        QVERIFY(WindowCalls::callOpen(QStringLiteral("frmGerenciadorXML"), "AbreComFiltroASO", {qint64(id)}));
        settle();
        QCOMPARE(m_form->cboEmpresa()->currentText(), QStringLiteral("-- Exibir Todas --"));
        QCOMPARE(frmGerenciadorXML::CodEmpresaFiltro, 0);
        QCOMPARE(frmGerenciadorXML::CodFuncionarioFiltro, 0);
        QCOMPARE(m_form->cboFuncionario()->count(), 4);
        QCOMPARE(m_form->mebDataDe()->displayText(), Blank);
        QCOMPARE(m_form->mebDataAte()->displayText(), Blank);
        QCOMPARE(m_form->cboStatus()->currentIndex(), 0);
        QCOMPARE(listed().size(), Everything.size() + 100);
        if (selected.isEmpty()) {
            QCOMPARE(grid()->linhaAtual(), 1);
            return;
        }
        const int r = rowOf(selected);
        QCOMPARE(grid()->linhaAtual(), r);
        QVERIFY(grid()->selectionModel()->isRowSelected(r - 1, QModelIndex()));
        QCOMPARE(m_form->IdSelecionado(), id);
        QCOMPARE(m_form->LinhaSelecionada(), tableOf(selected.section(QLatin1Char(':'), 0, 0)));
        if (selected == QLatin1String("S-2220:3"))
            QCOMPARE(grid()->rowAt(0), r - 1);
    }

    // The client-company window's S-1000 and S-2190 buttons end in the manager with their new event selected.
    void fromTheCompanyWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::newRow("S-1000") << "cmdGerarS1000" << "S-1000";
        QTest::newRow("S-2190") << "cmdGerarS2190" << "S-2190";
    }
    void fromTheCompanyWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, kind);
        constexpr int Gama = 7;
        Fixture::addCompany(Gama, QStringLiteral("GAMA"));
        Fixture::addEmployee(1, Gama, QStringLiteral("DORA"),
                             {{QStringLiteral("CPF"), QStringLiteral("111.444.777-35")},
                              {QStringLiteral("data_nasc"), QDate(1990, 5, 4)},
                              {QStringLiteral("Adimissao"), QDate(2025, 3, 1)},
                              {QStringLiteral("Matricula_eSocial"), QStringLiteral("MAT-1")},
                              {QStringLiteral("Categoria_eSocial"), 101}});
        // Earlier registers of other companies take the low ids.
        Fixture::insertRow(QStringLiteral("Registro_InfoEmpregador"), {{QStringLiteral("id"), 40}, {QStringLiteral("empresa_codigo"), Beta}});
        Fixture::insertRow(QStringLiteral("Registro_Preliminar"),
                           {{QStringLiteral("id"), 40}, {QStringLiteral("empresa_codigo"), Beta}, {QStringLiteral("funcionario_codigo"), 3}});
        resetAutoNumbers();
        QVERIFY(openSession(m_main));
        auto *clientes = qobject_cast<frmClientes *>(MenuCommands::openWindow(QStringLiteral("frmClientes"), MenuCommands::Show::Focus));
        QVERIFY(clientes);
        QVERIFY(clientes->recordset()->findKey(Gama));
        settle();
        if (kind == QLatin1String("S-2190")) {
            clientes->SSTab1()->setCurrentIndex(1);
            settle();
            QTableView *employees = clientes->grdFuncionarios();
            QVERIFY(employees->model()->rowCount() > 0);
            const QModelIndex cell = employees->model()->index(0, 1);
            QTest::mouseClick(employees->viewport(), Qt::LeftButton, {}, employees->visualRect(cell).center());
        }
        MessageBoxes::answer(MsgResult::Ok);
        clientes->findChild<QPushButton *>(button)->click();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        m_form = qobject_cast<frmGerenciadorXML *>(m_main->childWindow(QStringLiteral("frmGerenciadorXML")));
        QVERIFY(m_form);
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), m_form.data());
        const QString table = tableOf(kind);
        const int id = TestDb::integers(QStringLiteral("SELECT id FROM %1 WHERE empresa_codigo = ?").arg(table), {Gama}).value(0);
        QVERIFY(id > 40);
        QCOMPARE(m_form->IdSelecionado(), id);
        QCOMPARE(m_form->LinhaSelecionada(), table);
        QCOMPARE(grid()->texto(grid()->linhaAtual(), 5), QStringLiteral("Gerado"));
        QCOMPARE(m_form->mebDataDe()->displayText(), Blank);
    }

    // Leaving the program ("Sair..." or the main window's close box) while "Transmitir" or "Transmitir Todos"
    // waits for a late service: the program says what it awaits, with the hourglass, and the event in flight
    // gets its protocol before the end; declining to wait records it as interrupted, never "Enviando". The
    // events of the command not started yet are left as they were.
    void leavingDuringAnExchange_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("waits");
        for (const char *command : {"cmdTransmitir", "cmdTransmitirTodos"})
            for (const char *how : {"Sair", "close box"})
                for (const bool waits : {true, false})
                    QTest::addRow("%s, %s, %s", command, how, waits ? "waits" : "does not wait")
                        << QString::fromLatin1(command) << QString::fromLatin1(how) << waits;
    }
    void leavingDuringAnExchange()
    {
        QFETCH(QString, command);
        QFETCH(QString, how);
        QFETCH(bool, waits);
        QVERIFY(openManagerToSend());
        const bool todos = command == QLatin1String("cmdTransmitirTodos");
        // "Transmitir Todos" takes the "Gerado" and "Erro" rows in list order: the S-2190 first.
        const QString emVoo = todos ? QStringLiteral("S-2190:1") : QStringLiteral("S-2220:1");
        const QStringList resto{QStringLiteral("S-1000:1"), QStringLiteral("S-2220:1"), QStringLiteral("S-2221:1"),
                                QStringLiteral("S-2220:5")};
        QMap<QString, QStringList> antes;
        for (const QString &key : resto)
            antes.insert(key, tracking(key));
        if (!todos)
            clickRow(emVoo);

        m_server->queueReply({200, respostaAceita(), waits ? 1500 : test::LocalHttpsServer::Never});
        MessageBoxes::answer(MsgResult::Yes);
        m_form->findChild<QPushButton *>(command)->click();
        QTRY_COMPARE(m_server->requests().size(), 1);
        QCOMPARE(status(emVoo.section(':', 0, 0), emVoo.section(':', 1).toInt()), QStringLiteral("Enviando"));

        QString texto;
        bool ampulheta = false;
        bool recusouEsc = false;
        test::whenModal([&](QWidget *w) {
            auto *lbl = w->findChild<QLabel *>(QStringLiteral("lblAguarda"));
            texto = lbl ? lbl->text() : QString();
            ampulheta = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // Esc does not give the answer up.
            QTest::keyClick(w, Qt::Key_Escape);
            recusouEsc = w->isVisible();
            if (!waits)
                w->findChild<QPushButton *>(QStringLiteral("cmdSairSemAguardar"))->click();
        });
        const int fins = Run::endRequests();
        if (how == QLatin1String("Sair"))
            m_main->menuBar()->findChild<QAction *>(QStringLiteral("mnSair"))->trigger();
        else
            QVERIFY(m_main->close());
        QCOMPARE(texto, QStringLiteral("Aguardando a resposta do eSocial para 1 evento…"));
        QVERIFY(ampulheta);
        QVERIFY(recusouEsc);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(Run::endRequests(), fins + (how == QLatin1String("Sair") ? 1 : 0));

        // By the time the run may end, the outcome is in the row.
        const QStringList registro = tracking(emVoo);
        if (waits) {
            QCOMPARE(registro.value(0), QStringLiteral("Transmitido"));
            QCOMPARE(registro.value(1), ProtocoloAceito);
        } else {
            QCOMPARE(registro.value(0), QStringLiteral("Erro"));
            QCOMPARE(registro.value(2), Interrompida);
        }
        for (const QString &key : resto)
            if (key != emVoo)
                QCOMPARE(tracking(key), antes.value(key));
        QCOMPARE(m_server->requests().size(), 1);
        // Only the command's confirmation: nobody is left to read a report.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QTRY_VERIFY(!m_form || !m_form->ocupado());
    }

    // Leaving with nothing under way ends at once, without the wait.
    void leavingWithNothingUnderWay()
    {
        QVERIFY(openManager());
        const int fins = Run::endRequests();
        m_main->menuBar()->findChild<QAction *>(QStringLiteral("mnSair"))->trigger();
        QCOMPARE(Run::endRequests(), fins + 1);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A row left "Enviando" by a run that ended mid-exchange becomes "Erro", saying so, when the list loads;
    // one that another workstation is sending now (its send began within the time limit) is left alone.
    void rowsLeftSendingAtLoad_data()
    {
        QTest::addColumn<int>("envioHa");  // seconds since the send began by the database's clock; -1: never said
        QTest::addColumn<bool>("interrompida");
        QTest::newRow("began 61 s ago") << 61 << true;
        QTest::newRow("began long ago") << 40 * 24 * 3600 << true;
        QTest::newRow("never said when") << -1 << true;
        QTest::newRow("began 59 s ago: another workstation is sending") << 59 << false;
    }
    void rowsLeftSendingAtLoad()
    {
        QFETCH(int, envioHa);
        QFETCH(bool, interrompida);
        for (const QString &table : {QStringLiteral("ASO"), QStringLiteral("Registro_InfoEmpregador")}) {
            Database::run(QStringLiteral("UPDATE %1 SET status_esocial = 'Enviando', data_envio_esocial = NULL, "
                                         "xml_retorno = NULL WHERE id = 1").arg(table));
            if (envioHa >= 0)
                ComecaEnvioHa(table, 1, envioHa);
        }
        QVERIFY(openManager());
        clearFilters();
        for (const QString &key : {QStringLiteral("S-2220:1"), QStringLiteral("S-1000:1")}) {
            const QStringList registro = tracking(key);
            QCOMPARE(registro.value(0), interrompida ? QStringLiteral("Erro") : QStringLiteral("Enviando"));
            QCOMPARE(registro.value(2), interrompida ? Interrompida : QString());
            QCOMPARE(grid()->texto(rowOf(key), 5), registro.value(0));
        }
        // The row the fixture's other workstation is sending stays as it is.
        QCOMPARE(status(QStringLiteral("S-2210"), 4), QStringLiteral("Enviando"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // While "Transmitir" waits for the service the row cannot be cleared ("Excluir" refused, before and after
    // its question) nor taken for interrupted, however long it lasts; the protocol that then arrives is
    // recorded.
    void rowUnderWayIsLeftAlone_data()
    {
        QTest::addColumn<bool>("duranteAPergunta");  // the exchange starts while the delete's question is open
        QTest::newRow("already under way") << false;
        QTest::newRow("reached while the question is open") << true;
    }
    void rowUnderWayIsLeftAlone()
    {
        QFETCH(bool, duranteAPergunta);
        QVERIFY(openManagerToSend());
        m_server->queueReply({200, respostaAceita(), 1500});
        clickRow(QStringLiteral("S-2220:1"));
        MessageBoxes::answer(MsgResult::Yes);
        if (duranteAPergunta) {
            // The operator asks to clear the row; before she answers, the transmission has reached it.
            bool enviou = false;
            MessageBoxes::whenShown([this, &enviou](const MessageBoxCall &box) {
                if (box.text == ConfirmaExclusao && !enviou) {
                    enviou = true;
                    m_form->cmdTransmitir()->click();
                    QTRY_COMPARE(m_server->requests().size(), 1);
                }
            });
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdExcluir()->click();
        } else {
            m_form->cmdTransmitir()->click();
            QTRY_COMPARE(m_server->requests().size(), 1);
            // Two minutes later, the list loaded again: the row is still being sent here.
            Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 32, 0)));
            m_form->cmdPesquisar()->click();
            QCOMPARE(status(QStringLiteral("S-2220"), 1), QStringLiteral("Enviando"));
            clickRow(QStringLiteral("S-2220:1"));
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdExcluir()->click();
        }
        expectBox(MessageBoxes::shown().last(), MsgIcon::Information, Atencao, EmTroca);
        QCOMPARE(status(QStringLiteral("S-2220"), 1), QStringLiteral("Enviando"));
        MessageBoxes::answer(MsgResult::Ok);
        waitIdle();
        QCOMPARE(tracking(QStringLiteral("S-2220:1")).mid(0, 2), (QStringList{QStringLiteral("Transmitido"), ProtocoloAceito}));
        expectBox(MessageBoxes::shown().last(), MsgIcon::Information, ESocial,
                  QStringLiteral("Transmitido com sucesso!\nEnviado. Protocolo: ") + ProtocoloAceito);
    }

    // Two workstations press "Transmitir Todos" over the same four events within a moment, against a service
    // that accepts each batch late: every event reaches the service once, every protocol given is stored in
    // its row, and each closing box counts what it sent and, apart, what the other one took.
    void transmitAllFromTwoWorkstations()
    {
        QVERIFY(openManagerToSend());
        const QStringList eventos{"S-2190:1", "S-1000:1", "S-2220:1", "S-2220:5"};
        QStringList protocolos;
        for (int i = 1; i <= eventos.size(); ++i) {
            protocolos << QStringLiteral("1.2.202612.00000000000000000%1").arg(i, 2, 10, QLatin1Char('0'));
            m_server->queueReply({200, ESocialReplies::respostaEnvio(201, "Lote Recebido com Sucesso.", protocolos.last()), 1500});
        }
        std::unique_ptr<frmGerenciadorXML> other = otherManager();
        for (int i = 0; i < 4; ++i)
            MessageBoxes::answer(i < 2 ? MsgResult::Yes : MsgResult::Ok);
        m_form->cmdTransmitirTodos()->click();
        other->cmdTransmitirTodos()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->ocupado() && !other->ocupado(), 30000);

        QCOMPARE(m_server->requests().size(), eventos.size());
        QStringList guardados;
        for (const QString &key : eventos) {
            const QStringList registro = tracking(key);
            QCOMPARE(registro.value(0), QStringLiteral("Transmitido"));
            guardados << registro.value(1);
        }
        guardados.sort();
        QCOMPARE(guardados, protocolos);

        // Two closing boxes: what one sent, the other counts apart, and the other way round.
        QList<int> enviados;
        for (const MessageBoxCall &box : MessageBoxes::shown()) {
            if (!box.text.startsWith(QStringLiteral("Transmissão concluída:")))
                continue;
            QCOMPARE(box.icon, MsgIcon::Information);
            QCOMPARE(box.title, ESocial);
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^Transmissão concluída:\\n(\\d) de \\1 transmitido\\(s\\) com "
                                                  "sucesso\\.\\n(\\d) já transmitido\\(s\\) por outra estação\\.$"))
                    .match(box.text);
            QVERIFY2(m.hasMatch(), qPrintable(box.text));
            QCOMPARE(m.captured(1).toInt() + m.captured(2).toInt(), eventos.size());
            enviados << m.captured(1).toInt();
        }
        QCOMPARE(enviados.size(), 2);
        QCOMPARE(enviados.at(0) + enviados.at(1), eventos.size());
        QVERIFY(enviados.at(0) > 0 && enviados.at(1) > 0);
    }

    // Both workstations press "Transmitir" on the same row: while the first one's batch awaits its answer, and
    // afterwards from a list read before that send. The event is sent once, its protocol stored, and the
    // second workstation is told why it sends nothing.
    void transmitOneRowFromTwoWorkstations_data()
    {
        QTest::addColumn<bool>("duranteOEnvio");
        QTest::newRow("while the first one's batch awaits its answer") << true;
        QTest::newRow("from a list read before the first one sent it") << false;
    }
    void transmitOneRowFromTwoWorkstations()
    {
        QFETCH(bool, duranteOEnvio);
        QVERIFY(openManagerToSend());
        std::unique_ptr<frmGerenciadorXML> other = otherManager();
        m_server->queueReply({200, respostaAceita(), 1500});
        clickRow(QStringLiteral("S-2220:1"));
        clickRowIn(other.get(), QStringLiteral("S-2220:1"));
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdTransmitir()->click();
        if (duranteOEnvio) {
            QTRY_COMPARE(m_server->requests().size(), 1);
            MessageBoxes::answer(MsgResult::Ok);
            other->cmdTransmitir()->click();
            // Refused at once, without the confirmation.
            expectBox(1, MsgIcon::Information, ESocial, modESocialTransmissao::TextoEventoEmEnvio());
            waitIdle();
        } else {
            waitIdle();
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
            other->cmdTransmitir()->click();
            QTRY_VERIFY(!other->ocupado());
            expectBox(MessageBoxes::shown().size() - 2, MsgIcon::Question, QStringLiteral("Confirmação"),
                      ConfirmaTransmissao, MsgButtons::YesNo);
            expectBox(MessageBoxes::shown().last(), MsgIcon::Information, ESocial,
                      modESocialTransmissao::TextoEventoJaTransmitido(ProtocoloAceito));
        }
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(tracking(QStringLiteral("S-2220:1")).mid(0, 2), (QStringList{QStringLiteral("Transmitido"), ProtocoloAceito}));
        QCOMPARE(boxStarting(QStringLiteral("Transmitido com sucesso!")),
                 QStringLiteral("Transmitido com sucesso!\nEnviado. Protocolo: ") + ProtocoloAceito);
        QVERIFY(boxStarting(QStringLiteral("Falha")).isEmpty());
    }

    // Another workstation whose clock runs minutes ahead of (or behind) this one's loads its list, or presses
    // "Transmitir" on the row, while this one's batch awaits a late answer: the send is not taken for
    // interrupted, the event is not sent again, and its protocol is stored.
    void anotherClockDuringASend_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<int>("desvio");  // seconds the other workstation's clock is off this one's
        QTest::newRow("list loaded by a clock 90 s ahead") << "Atualizar" << 90;
        QTest::newRow("list loaded by a clock 5 min behind") << "Atualizar" << -300;
        QTest::newRow("Transmitir from a clock 90 s ahead") << "Transmitir" << 90;
        QTest::newRow("Transmitir from a clock 5 min behind") << "Transmitir" << -300;
    }
    void anotherClockDuringASend()
    {
        QFETCH(QString, acao);
        QFETCH(int, desvio);
        sendAwaitingALateAnswer(QStringLiteral("S-2220:1"));
        if (QTest::currentTestFailed())
            return;

        Clock::setFixed(Clock::now().addSecs(desvio));
        std::unique_ptr<frmGerenciadorXML> other = otherManager();
        QCOMPARE(status(QStringLiteral("S-2220"), 1), QStringLiteral("Enviando"));
        if (acao == QLatin1String("Transmitir")) {
            clickRowIn(other.get(), QStringLiteral("S-2220:1"));
            MessageBoxes::answer(MsgResult::Ok);
            other->cmdTransmitir()->click();
            expectBox(1, MsgIcon::Information, ESocial, modESocialTransmissao::TextoEventoEmEnvio());
        } else {
            other->cmdAtualizar()->click();
        }
        QCOMPARE(status(QStringLiteral("S-2220"), 1), QStringLiteral("Enviando"));
        waitIdle();
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(tracking(QStringLiteral("S-2220:1")).mid(0, 2), (QStringList{QStringLiteral("Transmitido"), ProtocoloAceito}));
        QCOMPARE(boxStarting(QStringLiteral("Transmitido com sucesso!")),
                 QStringLiteral("Transmitido com sucesso!\nEnviado. Protocolo: ") + ProtocoloAceito);
        QCOMPARE(MessageBoxes::shown().size(), acao == QLatin1String("Transmitir") ? 3 : 2);
    }

    // While the batch awaits a late answer, a workstation marks its row interrupted (a guess from the time);
    // the service then accepts it: the protocol is stored and the row says "Transmitido", the operator told
    // of the success alone.
    void acceptedAfterAnInterruptionMark()
    {
        sendAwaitingALateAnswer(QStringLiteral("S-2220:1"));
        if (QTest::currentTestFailed())
            return;
        {
            test::OtherWorkstation outra;
            outra.exec(QStringLiteral("UPDATE ASO SET status_esocial = ?, xml_retorno = ? WHERE id = 1"),
                       {QStringLiteral("Erro"), Interrompida});
        }
        QCOMPARE(tracking(QStringLiteral("S-2220:1")).value(2), Interrompida);
        waitIdle();
        QCOMPARE(m_server->requests().size(), 1);
        const QStringList registro = tracking(QStringLiteral("S-2220:1"));
        QCOMPARE(registro.mid(0, 2), (QStringList{QStringLiteral("Transmitido"), ProtocoloAceito}));
        QVERIFY(registro.value(2) != Interrompida);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        expectBox(1, MsgIcon::Information, ESocial, QStringLiteral("Transmitido com sucesso!\nEnviado. Protocolo: ") + ProtocoloAceito);
    }

    // A list read before another workstation sent one of its events: "Transmitir Todos" sends the others and
    // counts that one apart.
    void transmitAllFromAStaleList()
    {
        QVERIFY(openManager());
        m_form->tmrStatus()->stop();
        clearFilters();
        {
            test::OtherWorkstation outra;
            outra.exec(QStringLiteral("UPDATE ASO SET status_esocial = 'Transmitido', protocolo_esocial = 'P-OUTRA' WHERE id = 1"));
        }
        QCOMPARE(grid()->texto(rowOf(QStringLiteral("S-2220:1")), 5), QStringLiteral("Gerado"));
        transmitAllAccepting(4);
        expectBox(1, MsgIcon::Information, ESocial,
                  QStringLiteral("Transmissão concluída:\n4 de 4 transmitido(s) com sucesso.\n1 já transmitido(s) por outra "
                                 "estação."));
        QCOMPARE(ScriptedTransmissor::envios().size(), 4);
        QCOMPARE(tracking(QStringLiteral("S-2220:1")).mid(0, 2), (QStringList{QStringLiteral("Transmitido"), QStringLiteral("P-OUTRA")}));
    }

    // The program was killed while an accepted batch's answer was on its way, and started again at once: the
    // row still "Enviando" is not sent again. Past the exchange's time limit it is interrupted: "Transmitir"
    // asks first (No by default), "Transmitir Todos" passes over it.
    void sendLeftByAKilledRun_data()
    {
        QTest::addColumn<QString>("depois");  // past the limit: "Não", "Sim" or "Todos"
        QTest::newRow("not sent again: answered No") << "Não";
        QTest::newRow("sent again: answered Yes") << "Sim";
        QTest::newRow("passed over by Transmitir Todos") << "Todos";
    }
    void sendLeftByAKilledRun()
    {
        QFETCH(QString, depois);
        ComecaEnvioHa(QStringLiteral("ASO"), 1, 10);
        QVERIFY(openManager());
        m_form->tmrStatus()->stop();
        clearFilters();
        clickRow(QStringLiteral("S-2220:1"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdTransmitir()->click();
        waitIdle();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, ESocial, modESocialTransmissao::TextoEventoEmEnvio());
        QCOMPARE(status(QStringLiteral("S-2220"), 1), QStringLiteral("Enviando"));

        // A minute and ten seconds of the database's clock after the send began (and after the fixture's
        // S-2210's): the limit has passed, whatever this workstation's clock says.
        ComecaEnvioHa(QStringLiteral("ASO"), 1, 70);
        ComecaEnvioHa(tableOf(QStringLiteral("S-2210")), 4, 80);
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 25, 0)));
        MessageBoxes::reset();
        if (depois == QLatin1String("Todos")) {
            m_form->cmdPesquisar()->click();
            transmitAllAccepting(4);
            // The fixture's S-2210 another workstation was sending has passed the limit too.
            expectBox(1, MsgIcon::Information, ESocial,
                      QStringLiteral("Transmissão concluída:\n4 de 4 transmitido(s) com sucesso.\n2 não reenviado(s): a "
                                     "transmissão anterior foi interrompida (use \"Transmitir\" em cada um)."));
            QCOMPARE(ScriptedTransmissor::envios().size(), 4);
            QCOMPARE(tracking(QStringLiteral("S-2220:1")), (QStringList{QStringLiteral("Erro"), QString(), Interrompida}));
            QCOMPARE(tracking(QStringLiteral("S-2210:4")), (QStringList{QStringLiteral("Erro"), QString(), Interrompida}));
            return;
        }
        const bool sim = depois == QLatin1String("Sim");
        // The list still shows it "Enviando", as it was read.
        clickRow(QStringLiteral("S-2220:1"));
        MessageBoxes::answer(sim ? MsgResult::Yes : MsgResult::No);
        if (sim) {
            ScriptedTransmissor::answerEnvio({true, QStringLiteral("1.2.DE.NOVO"), QStringLiteral("<ok/>")});
            MessageBoxes::answer(MsgResult::Ok);
        }
        m_form->cmdTransmitir()->click();
        waitIdle();
        QCOMPARE(MessageBoxes::shown().size(), sim ? 2 : 1);
        expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação"), modESocialTransmissao::PerguntaInterrompida,
                  MsgButtons::YesNoDefaultNo);
        QCOMPARE(ScriptedTransmissor::envios().size(), sim ? 1 : 0);
        if (sim) {
            expectBox(1, MsgIcon::Information, ESocial, QStringLiteral("Transmitido com sucesso!\nEnviado. Protocolo: 1.2.DE.NOVO"));
            QCOMPARE(tracking(QStringLiteral("S-2220:1")).mid(0, 2), (QStringList{QStringLiteral("Transmitido"), QStringLiteral("1.2.DE.NOVO")}));
        } else {
            QCOMPARE(tracking(QStringLiteral("S-2220:1")), (QStringList{QStringLiteral("Erro"), QString(), Interrompida}));
        }
    }

    // Both workstations ask for the receipt of one sent event at once: each says what the service answered,
    // the row ends "Processado", and nobody is told of a change by another workstation.
    void queryFromTwoWorkstations()
    {
        QVERIFY(openManagerToSend());
        std::unique_ptr<frmGerenciadorXML> other = otherManager();
        using namespace test::ESocialReplies;
        const QByteArray aceito = respostaConsulta(201, "Lote Processado com Sucesso.", {},
                                                   processamento(201, "Sucesso.", {}, QStringLiteral("1.1.999")));
        m_server->queueReply({200, aceito, 1500});
        m_server->queueReply({200, aceito, 1000});
        clickRow(QStringLiteral("S-2220:2"));
        clickRowIn(other.get(), QStringLiteral("S-2220:2"));
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdConsultarRecibo()->click();
        QTRY_COMPARE(m_server->requests().size(), 1);
        other->cmdConsultarRecibo()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->ocupado() && !other->ocupado(), 10000);
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        for (int i = 0; i < 2; ++i)
            expectBox(i, MsgIcon::Information, ESocial,
                      QStringLiteral("Processamento definitivo recebido:\nEvento aceito. Recibo: 1.1.999"));
        QSqlQuery q = Database::run(QStringLiteral("SELECT status_esocial, nr_recibo FROM ASO WHERE id = 2"));
        QVERIFY(Database::next(q));
        QCOMPARE(Database::readValue(q, 0).toString(), QStringLiteral("Processado"));
        QCOMPARE(Database::readValue(q, 1).toString(), QStringLiteral("1.1.999"));
    }
};

TALVORA_TEST_MAIN(TestFrmGerenciadorXml)
#include "tst_frmgerenciadorxml.moc"
