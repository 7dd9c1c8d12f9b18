#pragma once

#include "esocial/gerenciadorxml_consulta.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QGroupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace talvora {

namespace modESocialTransmissao {
class Lote;
struct Operacao;
}

class ActivationWatcher;
class BoundChooser;
class GradeLista;
class GradeListaModel;

// "Gerenciador de XML": every stored eSocial event of the five event tables in one list, narrowed by
// company, employee, period of generation and status, from which the operator views, exports, sends,
// queries and clears them. While it is open a timer asks every 30 seconds for the result of each event
// that was sent and awaits one.
class frmGerenciadorXML : public QWidget
{
    Q_OBJECT

public:
    static inline const QString ExibirTodas = QStringLiteral("-- Exibir Todas --");
    static inline const QString ExibirTodos = QStringLiteral("-- Exibir Todos --");
    static inline const QString StatusTodos = QStringLiteral("-- Todos --");
    static inline const QString AguardandoRetorno = QStringLiteral("Aguardando retorno...");
    // What a filter or the list shows when it could not be read; a filter's text is short enough to be read
    // whole in its box, and the list's row says what to do.
    static inline const QString EmpresasNaoLidas = QStringLiteral("Empresas não lidas");
    static inline const QString FuncionariosNaoLidos = QStringLiteral("Funcionários não lidos");
    static inline const QString XMLsNaoLidos =
        QStringLiteral("Não foi possível ler os XMLs; clique em \"Atualizar\" para tentar novamente.");
    static constexpr int IntervaloStatusMs = 30000;

    // The filters outlive the window: the company chosen when it was closed is chosen at its next opening.
    static inline qint32 CodEmpresaFiltro = 0;
    static inline qint32 CodFuncionarioFiltro = 0;
    // The company of the chosen employee: employee codes restart in every company.
    static inline qint32 EmpresaFuncionarioFiltro = 0;

    explicit frmGerenciadorXML(QWidget *parent = nullptr);
    ~frmGerenciadorXML() override;

    void CarregaEmpresasFiltro();
    void CarregaFuncionariosFiltro();
    void CarregaXMLs();
    // Clears the filters, loads the whole list and selects the first row of record `id`.
    Q_INVOKABLE void AbreComFiltroASO(qint32 id);

    void Form_Activate();
    void cboEmpresa_Click();
    void cboFuncionario_Click();
    void grdXML_Click();
    void grdXML_DblClick();
    void cmdPesquisar_Click();
    void cmdAtualizar_Click();
    void cmdTransmitir_Click();
    void cmdTransmitirTodos_Click();
    void cmdConsultarRecibo_Click();
    void cmdVisualizar_Click();
    void cmdRetornoXML_Click();
    void cmdExportarXML_Click();
    void cmdExcluir_Click();
    void tmrStatus_Timer();

    // The table of an event code ("S-2221" → Exame_Toxicologico); any other code, "" included, is ASO.
    static QString TabelaDoEvento(const QString &codigo);
    // The event code of a table ("Exame_Toxicologico" → "S-2221"); any other table is S-2220.
    static QString CodigoDaTabela(const QString &tabela);
    qint32 IdSelecionado() const;
    QString LinhaSelecionada() const;
    // "company / employee" of a record for the viewer's caption; "" when it is not found.
    static QString DescricaoRegistro(const QString &tabela, qint32 id);
    // The name the save dialog proposes for an event: eSocial_S2220_57.xml.
    static QString NomeExportacao(const QString &codigoEvento, qint32 id);
    // The filters as the boxes hold them now.
    FiltroEventosXML filtroAtual() const;

    bool listaCarregada() const { return m_listaCarregada; }
    // A transmission or a query (of a command or of the poll) is under way in the background.
    bool ocupado() const { return !m_lote.isNull(); }

    GradeLista *grdXML() const { return m_grid; }
    BoundChooser *cboEmpresa() const { return m_cboEmpresa; }
    BoundChooser *cboFuncionario() const { return m_cboFuncionario; }
    QComboBox *cboStatus() const { return m_cboStatus; }
    QLineEdit *mebDataDe() const { return m_mebDataDe; }
    QLineEdit *mebDataAte() const { return m_mebDataAte; }
    QGroupBox *Frame1() const { return m_frame1; }
    QGroupBox *Frame2() const { return m_frame2; }
    QPushButton *cmdPesquisar() const { return m_cmdPesquisar; }
    QPushButton *cmdAtualizar() const { return m_cmdAtualizar; }
    QPushButton *cmdTransmitir() const { return m_cmdTransmitir; }
    QPushButton *cmdTransmitirTodos() const { return m_cmdTransmitirTodos; }
    QPushButton *cmdConsultarRecibo() const { return m_cmdConsultarRecibo; }
    QPushButton *cmdVisualizar() const { return m_cmdVisualizar; }
    QPushButton *cmdRetornoXML() const { return m_cmdRetornoXML; }
    QPushButton *cmdExportarXML() const { return m_cmdExportarXML; }
    QPushButton *cmdExcluir() const { return m_cmdExcluir; }
    QTimer *tmrStatus() const { return m_tmrStatus; }
    QLabel *lblProgresso() const { return m_lblProgresso; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Comando;
    friend class Comando;

    void CarregaIconesBotoes();
    void CarregaComboStatus();
    void ConfiguraGridXML();
    void AjustaColunasGridXML();
    void Form_Resize();
    void fechaJanela();
    void ligaTimer();
    // Runs the operations one after another, their exchanges with the service in the background, and then
    // `conclusao` on this thread once no command of the window is showing anything. `comando`: started by
    // the operator (the hourglass; a poll tick due meanwhile runs after it), else by the poll. `verbo` leads
    // the progress text ("Transmitindo 3 de 20…").
    void iniciaLote(QList<modESocialTransmissao::Operacao> operacoes, bool paraNaFalhaGeral, bool comando,
                    const QString &verbo, std::function<void(const QList<modESocialTransmissao::Operacao> &)> conclusao);
    void depoisDosComandos();
    // The transmission of the event of list row `linha`, judged against the status and protocol listed.
    modESocialTransmissao::Operacao envioDaLinha(int linha) const;
    void selecionaLinhaNoTopo(int linha);
    // The filters that could not be read at their last reading, read again.
    void leFiltrosNaoLidos();
    // Reads one text column of record `id` of `tabela`; false when the row is not there. A failed read
    // counts as a row with an empty text.
    static bool leTextoDoRegistro(const QString &tabela, const QString &coluna, qint32 id, QString &texto);
    void place(QWidget *w, int left, int top, int width, int height) const;
    int twips(int pixels) const;
    int pixels(int twips) const;

    ActivationWatcher *m_activation = nullptr;
    bool m_listaCarregada = false;
    bool m_empresasLidas = true;       // the company filter was read at its last reading
    bool m_funcionariosLidos = true;   // the employee filter, likewise
    bool m_maximizado = false;
    int m_comandos = 0;           // commands under way; a poll tick waits for them to end
    bool m_tickAdiado = false;    // a tick fell due during a command
    QPointer<modESocialTransmissao::Lote> m_lote;  // the transmissions or queries under way
    bool m_loteDeComando = false;
    std::function<void()> m_conclusaoAdiada;  // of a batch that ended while a command showed something
    int m_frame1Height = 0;       // twips, grown by the caption where this font needs it
    int m_commandWidth = 1500;    // twips, grown by the longest command caption where this font needs it

    QGroupBox *m_frame1 = nullptr;
    QGroupBox *m_frame2 = nullptr;
    BoundChooser *m_cboEmpresa = nullptr;
    BoundChooser *m_cboFuncionario = nullptr;
    QLineEdit *m_mebDataDe = nullptr;
    QLineEdit *m_mebDataAte = nullptr;
    QComboBox *m_cboStatus = nullptr;
    QPushButton *m_cmdAtualizar = nullptr;
    QPushButton *m_cmdPesquisar = nullptr;
    GradeLista *m_grid = nullptr;
    QPushButton *m_cmdTransmitir = nullptr;
    QPushButton *m_cmdTransmitirTodos = nullptr;
    QPushButton *m_cmdConsultarRecibo = nullptr;
    QPushButton *m_cmdVisualizar = nullptr;
    QPushButton *m_cmdRetornoXML = nullptr;
    QPushButton *m_cmdExportarXML = nullptr;
    QPushButton *m_cmdExcluir = nullptr;
    QTimer *m_tmrStatus = nullptr;
    QLabel *m_lblProgresso = nullptr;
};

void registerGerenciadorXMLWindow();

} // namespace talvora
