#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QThread;

namespace talvora {
class ESocialTransmissor;
}

// Sending a stored eSocial event and asking for its result, through the signer and sender (ESocialTransmissor),
// and what both need from the clinic's record. None of these shows anything or throws.
namespace talvora::modESocialTransmissao {

// The eSocial environment (tpAmb) of every event and of every call to the service: certificado_ambiente of
// the first clinic row (1 production, 2 restricted production). No row, a Null value or a failed read: 2.
qint16 ObterAmbiente();

// The clinic's certificate file and its plain password. Both are set to "" first; true when both, trimmed,
// are non-empty. A stored password that cannot be read on this workstation (no key file, another key)
// counts as none.
bool ObterCertificado(QString &arquivo, QString &senha);

// The digits of CGC_CPF of the client company of row `id` of the event table `tabela`; "" when the row or the
// company is missing, the read fails, or `tabela` is not one of the five event tables.
QString CNPJEmpresaDoEvento(qint32 id, const QString &tabela);

// The digits of CGC_CPF of the first clinic row; "" when there is none or the read fails.
QString CNPJClinica();

// Sends the stored event of row `id` of `tabela` (ASO, Exame_Toxicologico, Acidente_Trabalho,
// Registro_Preliminar, Registro_InfoEmpregador) and records the protocol or the failure in the row. True only
// when the batch was accepted with a protocol; `mensagem` always receives the text to show. Waits for the
// service on the calling thread: windows use Lote.
bool TransmitirEvento(qint32 id, QString &mensagem, const QString &tabela);

// Asks for the result of the transmitted event of row `id` of `tabela` and records the receipt or the
// rejection. True only when a definitive result was recorded; `mensagem` receives the text to show, "" when
// the result is still pending. Waits for the service on the calling thread: windows use Lote.
bool ConsultarRecibo(qint32 id, QString &mensagem, const QString &tabela);

// The return text of a row whose exchange with the service was cut short (the program ended, or was ended,
// before the answer): the batch may have reached the service.
inline const QString TransmissaoInterrompida = QStringLiteral(
    "Transmissão interrompida antes da resposta do eSocial. Consulte o evento no portal do eSocial antes de "
    "transmiti-lo de novo.");

// What "Transmitir" says of a row it does not take: another send of it is under way, or it was sent (with
// `protocolo`) since the operator saw it.
QString TextoEventoEmEnvio();
QString TextoEventoJaTransmitido(const QString &protocolo);
// The question "Transmitir" asks before sending again an event whose earlier send was interrupted.
inline const QString PerguntaInterrompida = QStringLiteral(
    "A transmissão anterior deste evento foi interrompida e ele pode já ter sido recebido pelo eSocial. Consulte o "
    "portal antes de continuar. Transmitir mesmo assim?");

// How long a row stays "Enviando" after its exchange began before it may be taken for interrupted: the
// transmitter's overall timeout. The start is written, and the time since it counted, by the database's clock
// only (the PostgreSQL server's; on SQLite the machine's that holds the file), in UTC, so that no
// workstation's clock or time zone can make a send under way look older than it is.
qint64 PrazoDoEnvioMs();

// Rows "Enviando" whose send began longer ago than PrazoDoEnvioMs, or that never said when, and whose
// exchange does not run in this program become "Erro" with TransmissaoInterrompida, so that the commands see
// them as interrupted; the start stays on the row. A row another workstation is sending now is left alone.
// Failures are passed over.
void EncerraEnviosInterrompidos();

// True while an exchange for row `id` of `tabela` runs: in this program, or (a row "Enviando" whose send
// began within PrazoDoEnvioMs) on another workstation. Its row must not be changed meanwhile.
bool EventoEmTroca(const QString &tabela, qint32 id);

// Where the row of an event stands for a new send, read now (a row left "Enviando" past the time limit is
// first recorded as interrupted).
enum class SituacaoEnvio { Livre, EmEnvio, Interrompida, Ausente };
SituacaoEnvio SituacaoParaEnvio(const QString &tabela, qint32 id);

// Commands and poll ticks under way in this program (each has at most one exchange running).
int LotesEmCurso();
// The program is ending: every batch starts nothing more; the exchanges under way end and are recorded.
void EncerraLotesNaSaida();
// The program is ending and will not wait: the exchanges under way are recorded as interrupted and cut short.
void AbandonaLotesNaSaida();

// What one command (or one poll tick) shares between its events: the clinic's certificate and its password,
// read at the first event, and one signer and sender, which opens the certificate file once and keeps its key
// in memory until the command ends. The password is wiped when this ends.
class Sessao
{
public:
    Sessao();
    ~Sessao();
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

    struct Dados;
    Dados &dados() { return *d; }

private:
    std::unique_ptr<Dados> d;
};

// One transmission or one receipt query, in three steps: prepara() reads the row and the clinic and may end
// it at once (a refusal, nothing sent); troca() talks to the service and touches no database, so it may run
// in a worker thread; registra() writes the outcome to the row.
// Several workstations share the rows: a transmission takes its row with one conditional write (from the
// state read to "Enviando", with the send's start by the database's clock) and sends only when that write
// changed the row; its outcome is written to the row while it still holds that send, whatever else was
// changed meanwhile. An accepted batch is also stored over the interruption's mark that a workstation put on
// that same send: nobody took the row since.
struct Operacao
{
    enum class Tipo { Transmissao, Consulta };
    Tipo tipo = Tipo::Transmissao;
    qint32 id = 0;
    QString tabela;

    // The outcome: set by prepara() when it ends the operation, else by registra().
    bool concluida = false;
    bool resultado = false;
    QString mensagem;
    // The failure is not the event's own (no connection, timeout, secure channel, an HTTP error, a reply that
    // is not the service's, the certificate): the next event would meet it alike.
    bool falhaGeral = false;
    // The program ended while the exchange ran: unless the answer came all the same, the row says so.
    bool interrompida = false;

    // The row as the operator saw it when the command began (the list's status and protocol). A row found
    // "Transmitido" or "Processado" since then by another hand is not sent again. Unset: as prepara() reads it.
    bool conferirLido = false;
    QString statusLido;
    QString protocoloLido;
    // The operator was told that the earlier send of this event was interrupted and chose to send it again.
    bool reenviarInterrompida = false;

    // Why a transmission did not take its row (nothing was sent, the row is as it was).
    enum class Recusa { Nenhuma, EmEnvio, JaTransmitido, Interrompida };
    Recusa recusa = Recusa::Nenhuma;
    // Accepted, but the protocol could not be stored in the row: it is in `mensagem` only.
    bool protocoloNaoGravado = false;

    // Read by prepara() for troca().
    QVariant envioAnterior;  // data_envio_esocial before this send, given back when it fails
    // The start of the send that took the row, as the database wrote it with "Enviando": a UTC time, shown in
    // the workstation's zone through toLocalTime(). The row keeps it in UTC while the send is under way and
    // after an interruption's mark, so that it names the send whoever reads it.
    QDateTime inicioEnvio;
    bool marcouEnviando = false;
    QString xml;
    QString protocolo;
    qint16 tpAmb = 2;
    QString empregador;
    QString clinica;

    // Given by troca().
    bool respostaOk = false;
    QString resposta1;  // transmission: the protocol; query: the message
    QString resposta2;  // transmission: the return text; query: the receipt number
    QString resposta3;  // query: the return XML

    void prepara(Sessao &sessao);
    void troca(Sessao &sessao);
    void registra(Sessao &sessao);
    // Records the interruption while troca() may still run on its thread (it touches no field read here).
    void registraInterrupcao();

private:
    // Takes the row for this send; false (with `recusa` and `mensagem`) when it may not be sent now.
    bool tomaLinha();
    // The best-effort "Erro" of an unexpected failure, while the row still holds this send.
    void marcaErro();
    // "Erro" with `texto` in xml_retorno, while the row still holds this send; the send date back to what it
    // was unless the send was interrupted.
    void gravaErro(const QString &texto);
};

// Events sent or queried one after another for one command or one poll tick. Each is read and written on
// the interface thread, its exchange with the service runs in a worker thread, so that the windows keep
// answering. It records every outcome even when the window that started it has closed, and then deletes
// itself.
class Lote : public QObject
{
public:
    // `paraNaFalhaGeral`: stop at the first failure that is not the event's own, leaving the rest.
    Lote(QList<Operacao> operacoes, bool paraNaFalhaGeral);
    ~Lote() override;

    // Before each event: how many are done, and of how many.
    std::function<void(int feitas, int total)> aoAvancar;
    // Once every event is done (or the batch stopped): the operations with their outcomes; those not
    // attempted are left out.
    std::function<void(const QList<Operacao> &)> aoTerminar;

    void iniciar();

    // The program is ending: nothing more is started; the exchange under way ends and is recorded.
    void encerrarNaSaida();
    // The program is ending at once: the exchange under way is recorded as interrupted and cut short.
    void abandonar();
    // Stopped by the program's end: aoTerminar then has nothing to show.
    bool naSaida() const { return m_naSaida; }
    bool terminado() const { return m_terminado; }
    // The operation whose exchange runs now; null between them.
    const Operacao *emTroca() const;

private:
    void proxima();
    void trocada();

    Sessao m_sessao;
    QList<Operacao> m_operacoes;
    bool m_paraNaFalhaGeral;
    bool m_naSaida = false;
    bool m_terminado = false;
    int m_atual = 0;
    QThread *m_trabalhador = nullptr;
};

} // namespace talvora::modESocialTransmissao
