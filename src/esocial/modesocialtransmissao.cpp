#include "esocial/modesocialtransmissao.h"

#include "esocial/modesocial.h"
#include "foundation/certificatepassword.h"
#include "platform/apperror.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/esocialtransmissor.h"
#include "platform/esocialtransmissorhttps.h"
#include "platform/sqldialect.h"
#include "platform/values.h"
#include "registries/clinic/clinicrecord.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>

namespace talvora::modESocialTransmissao {

namespace {

// The tables that hold events. A table name goes into the SQL text, so only these ever do.
const QStringList TabelasDeEvento{QStringLiteral("ASO"), QStringLiteral("Exame_Toxicologico"),
                                  QStringLiteral("Acidente_Trabalho"), QStringLiteral("Registro_Preliminar"),
                                  QStringLiteral("Registro_InfoEmpregador")};

bool tabelaDeEvento(const QString &tabela)
{
    return TabelasDeEvento.contains(tabela);
}

AppError tabelaDesconhecida(const QString &tabela)
{
    // "Invalid procedure call or argument", as the old run time numbered it.
    return AppError(5, QStringLiteral("Tabela de eventos do eSocial desconhecida: %1").arg(tabela));
}

const QString ComponenteAusente = QStringLiteral(
    "Componente de assinatura/transmissao (ESocialTransmissor.Transmissor) nao esta instalado/registrado nesta "
    "maquina. Veja \\ComponenteAssinatura\\LEIA-ME.txt.");

const QString Status = QStringLiteral("status_esocial");
const QString Protocolo = QStringLiteral("protocolo_esocial");
const QString Retorno = QStringLiteral("xml_retorno");

QString texto(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

// Overwrites the characters before the memory is given back, so that the plain password does not linger.
void apagar(QString &s)
{
    if (!s.isEmpty())
        std::fill(s.begin(), s.end(), QChar(u'\0'));
    s.clear();
}

const QString ChaveAusente = QStringLiteral(
    "A chave que protege a senha do certificado (Data/certificado.key) não está nesta estação. Copie-a da estação "
    "em que a senha foi cadastrada.");
const QString ChaveDeOutraEstacao = QStringLiteral(
    "A senha do certificado foi gravada com a chave de outra estação (Data/certificado.key). Copie a chave da "
    "estação em que a senha foi cadastrada, ou informe a senha novamente nesta estação.");
const QString Enviando = QStringLiteral("Enviando");
const QString DataEnvio = QStringLiteral("data_envio_esocial");

const QString Transmitido = QStringLiteral("Transmitido");
const QString Processado = QStringLiteral("Processado");

void exigeTabelaDeEvento(const QString &tabela)
{
    if (!tabelaDeEvento(tabela))
        throw tabelaDesconhecida(tabela);
}

// Runs an action statement and gives the number of rows it changed.
int altera(const QString &sql, const QVariantList &valores)
{
    QSqlQuery q = Database::run(sql, valores);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

// The condition that `coluna` still holds `lido`, its value bound into `valores` when it has one.
QString comoLido(const QString &coluna, const QVariant &lido, QVariantList &valores)
{
    if (!Values::isNull(lido))
        valores << lido;
    return SqlDialect(Database::engine()).sameAsRead(coluna, lido);
}

// A send's start is written and judged by the database's clock alone, in UTC: the workstations' clocks may be
// minutes apart and their time zones hours apart, and a start one of them wrote in its own time would look
// old (or new) to another. To the second, it also names the send on its row: nobody can take the row again
// within the time limit after it.
QString inicioDoEnvio()
{
    return SqlDialect(Database::engine()).utcNow();
}

QString segundosDoInicio()
{
    return SqlDialect(Database::engine()).utcSeconds(DataEnvio);
}

// Seconds (rounded up) that a send may last before it may be taken for interrupted.
qint64 prazoEmSegundos()
{
    return (PrazoDoEnvioMs() + 999) / 1000;
}

// The condition that the send of a row "Enviando" began more than the time limit ago by the database's clock
// (one "?" for the limit, bound by the caller).
QString passouDoPrazo()
{
    return segundosDoInicio() + QStringLiteral(" < ") + SqlDialect(Database::engine()).utcNowSeconds()
           + QStringLiteral(" - ?");
}

QString descricao(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

qint16 ObterAmbiente()
{
    try {
        if (const auto clinic = firstClinicRecord())
            return qint16(clinic->certificadoAmbiente);
    } catch (const AppError &) {
    }
    return 2;
}

namespace {

enum class Certificado { Lido, NaoCadastrado, ChaveAusente, ChaveDeOutraEstacao };

struct LeituraDoCertificado
{
    Certificado situacao = Certificado::NaoCadastrado;
    QString arquivo;
    QString senha;
    bool reversivel = false;  // the password is stored in the older reversible form
    int clinica = 0;          // Emp_Codigo of the clinic row
    QString guardada;         // certificado_senha as stored
    ~LeituraDoCertificado() { apagar(senha); }
};

void lerCertificado(LeituraDoCertificado &l)
{
    try {
        const auto clinic = firstClinicRecord();
        if (!clinic)
            return;
        l.arquivo = clinic->certificadoArquivo;
        l.clinica = clinic->codigo;
        l.guardada = clinic->certificadoSenha;
        if (!clinic->certificadoSenha.trimmed().isEmpty()) {
            CertificatePassword::ForTransmission lida =
                CertificatePassword::passwordForTransmission(clinic->certificadoSenha);
            if (lida.ok()) {
                l.senha = std::move(lida.password);
                l.reversivel = lida.reversible;
            } else if (lida.status == CertificatePassword::ForTransmission::Status::MissingKey) {
                l.situacao = Certificado::ChaveAusente;
                return;
            } else if (lida.status == CertificatePassword::ForTransmission::Status::ForeignKey) {
                l.situacao = Certificado::ChaveDeOutraEstacao;
                return;
            }
            apagar(lida.password);
        }
    } catch (const AppError &) {
        return;
    }
    if (!l.arquivo.trimmed().isEmpty() && !l.senha.trimmed().isEmpty())
        l.situacao = Certificado::Lido;
}

} // namespace

bool ObterCertificado(QString &arquivo, QString &senha)
{
    arquivo = QStringLiteral("");
    apagar(senha);
    senha = QStringLiteral("");
    LeituraDoCertificado l;
    lerCertificado(l);
    arquivo = l.arquivo;
    senha = l.senha;
    return l.situacao == Certificado::Lido;
}

QString CNPJEmpresaDoEvento(qint32 id, const QString &tabela)
{
    if (!tabelaDeEvento(tabela))
        return QString();
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT c.CGC_CPF FROM %1 e INNER JOIN Cadastro c "
                                                   "ON c.Codigo = e.empresa_codigo WHERE e.id = ?")
                                        .arg(tabela),
                                    {id});
        if (!Database::next(q))
            return QString();
        const QString numero = texto(Database::readValue(q, 0));
        q.finish();
        return modESocial::DigitosESocial(numero);
    } catch (const AppError &) {
        return QString();
    }
}

QString CNPJClinica()
{
    try {
        if (const auto clinic = firstClinicRecord())
            return modESocial::DigitosESocial(clinic->cgcCpf);
    } catch (const AppError &) {
    }
    return QString();
}

// ---- one command's certificate and signer

struct Sessao::Dados
{
    bool lido = false;
    LeituraDoCertificado certificado;
    bool transmissorCriado = false;
    std::unique_ptr<ESocialTransmissor> transmissor;
    bool validadeVista = false;
    QString recusa;  // of a certificate outside its validity dates
    bool senhaRegravada = false;

    const LeituraDoCertificado &ler()
    {
        if (!lido) {
            lido = true;
            lerCertificado(certificado);
        }
        return certificado;
    }

    ESocialTransmissor *signatario()
    {
        if (!transmissorCriado) {
            transmissorCriado = true;
            transmissor = ESocialTransmissor::create();
        }
        return transmissor.get();
    }

    // "" when the certificate may be used (or cannot be opened: the exchange then says why).
    const QString &recusaDoCertificado()
    {
        if (!validadeVista && signatario()) {
            validadeVista = true;
            recusa = transmissor->recusaDoCertificado(certificado.arquivo, certificado.senha);
        }
        return recusa;
    }

    // A password still in the older reversible form is stored encrypted once it has opened the way to the
    // service; a row changed meanwhile keeps its change. A failure leaves it for the next use.
    void regravaSenhaReversivel()
    {
        if (senhaRegravada || !certificado.reversivel)
            return;
        senhaRegravada = true;
        try {
            const QString selada = CertificatePassword::storeForm(certificado.senha);
            if (!selada.isNull())
                Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_senha = ? "
                                             "WHERE Emp_Codigo = ? AND certificado_senha = ?"),
                              {selada, certificado.clinica, certificado.guardada});
        } catch (const AppError &) {
        }
    }
};

Sessao::Sessao() : d(std::make_unique<Dados>()) {}
Sessao::~Sessao() = default;

// ---- the three steps

void Operacao::prepara(Sessao &sessao)
{
    Sessao::Dados &s = sessao.dados();
    concluida = true;
    resultado = false;
    falhaGeral = false;
    mensagem = QStringLiteral("");
    const bool envio = tipo == Tipo::Transmissao;
    const LeituraDoCertificado &cert = s.ler();
    if (cert.situacao != Certificado::Lido) {
        falhaGeral = true;
        mensagem = cert.situacao == Certificado::ChaveAusente          ? ChaveAusente
                   : cert.situacao == Certificado::ChaveDeOutraEstacao ? ChaveDeOutraEstacao
                   : envio ? QStringLiteral("Certificado digital da clinica nao cadastrado (Cadastro > Clinica > aba "
                                            "Certificado Digital).")
                           : QStringLiteral("Certificado digital da clinica nao cadastrado.");
        return;
    }

    if (!envio) {
        try {
            exigeTabelaDeEvento(tabela);
            QSqlQuery q = Database::run(QStringLiteral("SELECT protocolo_esocial FROM %1 WHERE id = ?").arg(tabela), {id});
            if (!Database::next(q)) {
                mensagem = QStringLiteral("ASO nao encontrado.");
                return;
            }
            protocolo = texto(Database::readValue(q, 0));
            q.finish();
            if (protocolo.trimmed().isEmpty()) {
                mensagem = QStringLiteral("Sem protocolo para consultar.");
                return;
            }
            tpAmb = ObterAmbiente();
            if (!s.signatario()) {
                falhaGeral = true;
                mensagem = QStringLiteral("Componente de transmissao nao instalado.");
                return;
            }
            if (!s.recusaDoCertificado().isEmpty()) {
                falhaGeral = true;
                mensagem = s.recusa;
                return;
            }
        } catch (const std::exception &e) {
            mensagem = QStringLiteral("Erro ao consultar: ") + descricao(e);
            return;
        }
        concluida = false;
        return;
    }

    const QString &arquivo = cert.arquivo;
    try {
        // An ordinary file that a listing shows: a hidden one counts as missing.
        const QFileInfo info(arquivo);
        if (!info.isFile() || info.isHidden()) {
            falhaGeral = true;
            mensagem = QStringLiteral("Arquivo do certificado nao encontrado: ") + arquivo;
            return;
        }

        // A certificate that cannot serve (unreadable, a wrong password, outside its dates) is refused before
        // the row is touched: nothing was sent.
        if (s.signatario() && !s.recusaDoCertificado().isEmpty()) {
            falhaGeral = true;
            mensagem = s.recusa;
            return;
        }
        if (!tomaLinha())
            return;

        tpAmb = ObterAmbiente();
        const auto falha = [&](const QString &texto) {
            mensagem = texto;
            gravaErro(texto);
        };
        if (!s.signatario()) {
            falhaGeral = true;
            return falha(ComponenteAusente);
        }

        // The batch must name the employer exactly as its event does (a CNPJ by its root): the event's own
        // identification of the company goes to the sender.
        empregador = modESocial::IdentificaEmpregador(CNPJEmpresaDoEvento(id, tabela)).nrInsc;
        clinica = CNPJClinica();
        if (empregador.trimmed().isEmpty())
            return falha(
                QStringLiteral("Nao foi possivel localizar o CNPJ/CPF da empresa deste ASO (Cadastro > Empresas)."));
        if (clinica.trimmed().isEmpty())
            return falha(QStringLiteral("Nao foi possivel localizar o CNPJ/CPF da clinica (Cadastro > Clinica)."));
        concluida = false;
    } catch (const std::exception &e) {
        mensagem = QStringLiteral("Erro ao transmitir: ") + descricao(e);
        marcaErro();
    }
}

void Operacao::troca(Sessao &sessao)
{
    if (concluida)
        return;
    ESocialTransmissor *t = sessao.dados().transmissor.get();
    const LeituraDoCertificado &cert = sessao.dados().certificado;
    resposta1 = QStringLiteral("");
    resposta2 = QStringLiteral("");
    resposta3 = QStringLiteral("");
    if (tipo == Tipo::Transmissao)
        respostaOk = t->EnviarLoteEventos(xml, cert.arquivo, cert.senha, tpAmb, empregador, clinica, resposta1,
                                          resposta2);
    else
        respostaOk = t->ConsultarLoteEventos(protocolo, cert.arquivo, cert.senha, tpAmb, resposta1, resposta2,
                                             resposta3);
    falhaGeral = !respostaOk && t->falhaGeral();
}

bool Operacao::tomaLinha()
{
    exigeTabelaDeEvento(tabela);
    // Read, judged and taken by one write conditioned on what was read: when another workstation (or
    // window) changed the row in between, the write changes nothing and the row is read again.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        QSqlQuery q = Database::run(QStringLiteral("SELECT xml_enviado, status_esocial, protocolo_esocial, xml_retorno, "
                                                   "data_envio_esocial, id_evento_esocial FROM %1 WHERE id = ?")
                                        .arg(tabela),
                                    {id});
        if (!Database::next(q)) {
            mensagem = QStringLiteral("ASO nao encontrado (id=%1).").arg(id);
            return false;
        }
        xml = texto(Database::readValue(q, 0));
        const QVariant status = Database::readValue(q, 1);
        const QVariant protocoloGuardado = Database::readValue(q, 2);
        const QString retorno = texto(Database::readValue(q, 3));
        const QVariant dataEnvio = Database::readValue(q, 4);
        const QVariant chave = Database::readValue(q, 5);
        q.finish();
        if (xml.trimmed().isEmpty()) {
            mensagem = QStringLiteral("Este ASO ainda nao tem XML gerado.");
            return false;
        }
        const QString situacao = texto(status).trimmed();
        const QString protocoloAtual = texto(protocoloGuardado).trimmed();
        if (situacao == Enviando) {
            if (!EventoEmTroca(tabela, id)) {
                // Left by a run that ended mid-exchange: recorded as interrupted, then judged as such.
                EncerraEnviosInterrompidos();
                continue;
            }
            recusa = Recusa::EmEnvio;
            mensagem = TextoEventoEmEnvio();
            return false;
        }
        if (situacao == QLatin1String("Erro") && retorno == TransmissaoInterrompida && !reenviarInterrompida) {
            recusa = Recusa::Interrompida;
            mensagem = TransmissaoInterrompida;
            return false;
        }
        // Sending again a row already sent is the operator's decision only when that is how she saw it.
        const QString visto = conferirLido ? statusLido.trimmed() : situacao;
        const QString protocoloVisto = conferirLido ? protocoloLido.trimmed() : protocoloAtual;
        if ((situacao == Transmitido || situacao == Processado) && (situacao != visto || protocoloAtual != protocoloVisto)) {
            recusa = Recusa::JaTransmitido;
            mensagem = TextoEventoJaTransmitido(protocoloAtual);
            return false;
        }

        QVariantList valores{Enviando, id};
        QStringList condicoes{QStringLiteral("id = ?")};
        condicoes << comoLido(Status, status, valores) << comoLido(Protocolo, protocoloGuardado, valores)
                  << comoLido(DataEnvio, dataEnvio, valores)
                  << comoLido(QStringLiteral("id_evento_esocial"), chave, valores);
        // The start is the one the statement wrote, given back by it.
        QSqlQuery tomada = Database::run(QStringLiteral("UPDATE %1 SET status_esocial = ?, data_envio_esocial = %2 WHERE %3 "
                                                        "RETURNING %4")
                                             .arg(tabela, inicioDoEnvio(), condicoes.join(QStringLiteral(" AND ")),
                                                  segundosDoInicio()),
                                         valores);
        const bool tomou = Database::next(tomada);
        const qint64 inicio = tomou ? Database::readValue(tomada, 0).toLongLong() : 0;
        tomada.finish();
        if (tomou) {
            envioAnterior = dataEnvio;
            inicioEnvio = QDateTime::fromSecsSinceEpoch(inicio, Qt::UTC);
            marcouEnviando = true;
            return true;
        }
    }
    // Changed under every attempt: some other hand is at work on it.
    recusa = Recusa::EmEnvio;
    mensagem = TextoEventoEmEnvio();
    return false;
}

namespace {

// The condition that the row still holds the send that took it.
QString aindaNoEnvio(const Operacao &o, QVariantList &valores)
{
    valores << o.id << Enviando << o.inicioEnvio.toSecsSinceEpoch();
    return QStringLiteral("id = ? AND status_esocial = ? AND %1 = ?").arg(segundosDoInicio());
}

// The same, or the row was marked interrupted for this very send and nobody has taken it since: the mark is
// a guess made from the time, while an answer is a fact. A send that took it again wrote its own start.
QString aindaDoEnvio(const Operacao &o, QVariantList &valores)
{
    valores << o.id << o.inicioEnvio.toSecsSinceEpoch() << Enviando << QStringLiteral("Erro") << TransmissaoInterrompida;
    return QStringLiteral("id = ? AND %1 = ? AND (status_esocial = ? OR (status_esocial = ? AND xml_retorno = ?))")
        .arg(segundosDoInicio());
}

// The condition that the row still holds the protocol that was queried and no new send is under way.
QString aindaComProtocolo(const Operacao &o, QVariantList &valores)
{
    valores << o.id << o.protocolo << Enviando;
    return QStringLiteral("id = ? AND protocolo_esocial = ? AND (status_esocial IS NULL OR status_esocial <> ?)");
}

} // namespace

void Operacao::registra(Sessao &sessao)
{
    if (concluida)
        return;
    concluida = true;
    resultado = false;
    if (tipo == Tipo::Transmissao) {
        const QString &protocoloRecebido = resposta1;
        const QString &retorno = resposta2;
        if (respostaOk && !protocoloRecebido.trimmed().isEmpty()) {
            // Accepted: the protocol belongs to the row whatever else was changed meanwhile, and when it
            // cannot be stored the operator is given it to note.
            mensagem = QStringLiteral("Enviado. Protocolo: ") + protocoloRecebido;
            resultado = true;
            QString naoGravado;
            try {
                QVariantList valores{protocoloRecebido, Transmitido, Clock::now(), retorno};
                const QString onde = aindaDoEnvio(*this, valores);
                if (altera(QStringLiteral("UPDATE %1 SET protocolo_esocial = ?, status_esocial = ?, data_envio_esocial = ?, "
                                          "xml_retorno = ? WHERE %2")
                               .arg(tabela, onde),
                           valores)
                    != 1)
                    naoGravado = QStringLiteral("o registro do evento foi alterado ou excluído durante a transmissão");
            } catch (const std::exception &e) {
                naoGravado = descricao(e);
            }
            if (!naoGravado.isEmpty()) {
                protocoloNaoGravado = true;
                mensagem += QStringLiteral("\nATENÇÃO: o protocolo não foi gravado (%1). Anote-o para consultar o "
                                           "evento no portal do eSocial: %2")
                                .arg(naoGravado, protocoloRecebido);
            }
            sessao.dados().regravaSenhaReversivel();
            return;
        }
        try {
            if (interrompida) {
                gravaErro(TransmissaoInterrompida);
                mensagem = TransmissaoInterrompida;
                return;
            }
            gravaErro(retorno);
            mensagem = QStringLiteral("Falha ao transmitir: ") + retorno;
        } catch (const std::exception &e) {
            mensagem = QStringLiteral("Erro ao transmitir: ") + descricao(e);
            marcaErro();
        }
        return;
    }

    const QString &resposta = resposta1;
    const QString &recibo = resposta2;
    const QString &xmlRetorno = resposta3;
    if (interrompida && !respostaOk)
        return;  // a query cut short says nothing; the row awaits the next one
    // Another query of the same row at the same time writes the same kind of outcome: the later one stands.
    // A row that no longer holds the protocol queried, or that is being sent again, keeps what it holds.
    try {
        if (respostaOk) {
            QString numero;
            if (!recibo.trimmed().isEmpty())
                numero = recibo;
            else if (!resposta.trimmed().isEmpty())
                numero = (QStringLiteral("Rejeitado: ") + resposta).left(50);
            else
                numero = QStringLiteral("Rejeitado (ver XML de retorno)");
            QVariantList valores{Processado, numero, xmlRetorno, Clock::now()};
            const QString onde = aindaComProtocolo(*this, valores);
            altera(QStringLiteral("UPDATE %1 SET status_esocial = ?, nr_recibo = ?, xml_retorno = ?, "
                                  "data_processamento_esocial = ? WHERE %2")
                       .arg(tabela, onde),
                   valores);
            mensagem = resposta;
            resultado = true;
            sessao.dados().regravaSenhaReversivel();
            return;
        }
        // A reply document is kept, but not over the definitive result another query stored meanwhile; a plain
        // failure text is only shown.
        if (xmlRetorno.trimmed().startsWith(QLatin1Char('<'))) {
            QVariantList valores{xmlRetorno};
            const QString onde = aindaComProtocolo(*this, valores);
            valores << Processado;
            altera(QStringLiteral("UPDATE %1 SET xml_retorno = ? WHERE %2 AND status_esocial <> ?").arg(tabela, onde),
                   valores);
            mensagem = resposta;
        } else {
            mensagem = xmlRetorno;
        }
    } catch (const std::exception &e) {
        mensagem = QStringLiteral("Erro ao consultar: ") + descricao(e);
    }
}

void Operacao::gravaErro(const QString &texto)
{
    QVariantList valores{QStringLiteral("Erro"), texto};
    QString sets = QStringLiteral("status_esocial = ?, xml_retorno = ?");
    if (!interrompida) {
        sets += QStringLiteral(", data_envio_esocial = ?");
        valores << envioAnterior;
    }
    const QString onde = aindaNoEnvio(*this, valores);
    altera(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabela, sets, onde), valores);
}

void Operacao::registraInterrupcao()
{
    if (concluida)
        return;
    concluida = true;
    resultado = false;
    interrompida = true;
    if (tipo != Tipo::Transmissao)
        return;
    mensagem = TransmissaoInterrompida;
    try {
        gravaErro(TransmissaoInterrompida);
    } catch (const std::exception &) {
        marcaErro();
    }
}

void Operacao::marcaErro()
{
    // Whatever failed, the row says so when it still holds this send; a row this send never took is not
    // touched, and a further failure is passed over.
    if (!marcouEnviando || !tabelaDeEvento(tabela))
        return;
    try {
        gravaErro(mensagem);
    } catch (const std::exception &) {
    }
}

namespace {

bool executa(Operacao::Tipo tipo, qint32 id, QString &mensagem, const QString &tabela)
{
    Sessao sessao;
    Operacao o;
    o.tipo = tipo;
    o.id = id;
    o.tabela = tabela;
    o.prepara(sessao);
    o.troca(sessao);
    o.registra(sessao);
    mensagem = o.mensagem;
    return o.resultado;
}

} // namespace

bool TransmitirEvento(qint32 id, QString &mensagem, const QString &tabela)
{
    return executa(Operacao::Tipo::Transmissao, id, mensagem, tabela);
}

bool ConsultarRecibo(qint32 id, QString &mensagem, const QString &tabela)
{
    return executa(Operacao::Tipo::Consulta, id, mensagem, tabela);
}

// ---- one command's events, one after another

namespace {

// Every batch alive in this program, on the interface thread.
QList<Lote *> &lotes()
{
    static QList<Lote *> l;
    return l;
}

} // namespace

Lote::Lote(QList<Operacao> operacoes, bool paraNaFalhaGeral)
    : m_operacoes(std::move(operacoes)), m_paraNaFalhaGeral(paraNaFalhaGeral)
{
    lotes().append(this);
}

Lote::~Lote()
{
    lotes().removeAll(this);
}

void Lote::iniciar()
{
    QMetaObject::invokeMethod(this, [this] { proxima(); }, Qt::QueuedConnection);
}

const Operacao *Lote::emTroca() const
{
    return m_trabalhador && m_atual < m_operacoes.size() ? &m_operacoes.at(m_atual) : nullptr;
}

void Lote::encerrarNaSaida()
{
    m_naSaida = true;
}

void Lote::abandonar()
{
    m_naSaida = true;
    if (!m_trabalhador)
        return;
    Operacao &o = m_operacoes[m_atual];
    o.interrompida = true;
    if (ESocialTransmissor *t = m_sessao.dados().transmissor.get())
        t->interromper();
    // Cut short, the exchange ends within moments; an answer that arrived meanwhile is recorded as such.
    if (m_trabalhador->wait(QDeadlineTimer(3000))) {
        trocada();
        return;
    }
    o.registraInterrupcao();
}

void Lote::proxima()
{
    while (m_atual < m_operacoes.size() && !m_naSaida) {
        if (aoAvancar)
            aoAvancar(m_atual, int(m_operacoes.size()));
        Operacao &o = m_operacoes[m_atual];
        o.prepara(m_sessao);
        if (o.concluida) {
            ++m_atual;
            if (m_paraNaFalhaGeral && o.falhaGeral)
                break;
            continue;
        }
        // The exchange alone leaves this thread: the row and the clinic stay with their connection here.
        m_trabalhador = QThread::create([this, &o] { o.troca(m_sessao); });
        connect(m_trabalhador, &QThread::finished, this, &Lote::trocada);
        m_trabalhador->start();
        return;
    }
    // Events not started are left as they were.
    m_operacoes.resize(std::min<qsizetype>(m_atual, m_operacoes.size()));
    m_terminado = true;
    if (aoTerminar)
        aoTerminar(m_operacoes);
    deleteLater();
}

void Lote::trocada()
{
    if (!m_trabalhador)
        return;  // already taken in by abandonar()
    m_trabalhador->wait();
    delete m_trabalhador;
    m_trabalhador = nullptr;
    Operacao &o = m_operacoes[m_atual++];
    o.registra(m_sessao);
    if (m_paraNaFalhaGeral && o.falhaGeral)
        m_operacoes.resize(m_atual);
    proxima();
}

int LotesEmCurso()
{
    return int(std::count_if(lotes().cbegin(), lotes().cend(), [](const Lote *l) { return !l->terminado(); }));
}

void EncerraLotesNaSaida()
{
    for (Lote *l : lotes())
        l->encerrarNaSaida();
}

void AbandonaLotesNaSaida()
{
    for (Lote *l : QList<Lote *>(lotes()))
        l->abandonar();
}

// ---- rows left "Enviando"

namespace {

bool emTrocaAqui(const QString &tabela, qint32 id)
{
    for (const Lote *l : lotes()) {
        const Operacao *o = l->emTroca();
        if (o && o->id == id && o->tabela == tabela)
            return true;
    }
    return false;
}

} // namespace

qint64 PrazoDoEnvioMs()
{
    // How long an exchange may last in all: a send that began longer ago is not running anywhere.
    return qint64(PrazosESocial().totalMs);
}

QString TextoEventoEmEnvio()
{
    const qint64 minutos = (PrazoDoEnvioMs() + 59999) / 60000;
    return QStringLiteral("Este evento já está sendo transmitido por outra estação. Aguarde a resposta do eSocial: "
                          "uma transmissão que não terminar será dada como interrompida %1 após o seu início.")
        .arg(minutos == 1 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minutos").arg(minutos));
}

QString TextoEventoJaTransmitido(const QString &protocolo)
{
    QString texto = QStringLiteral("Este evento já foi transmitido por outra estação");
    if (!protocolo.trimmed().isEmpty())
        texto += QStringLiteral(" (protocolo ") + protocolo.trimmed() + QLatin1Char(')');
    return texto + QStringLiteral(" e não foi enviado de novo. Use \"Consultar Recibo\" para ver o resultado.");
}

void EncerraEnviosInterrompidos()
{
    const QString passou = QStringLiteral("status_esocial = ? AND (data_envio_esocial IS NULL OR %1)").arg(passouDoPrazo());
    for (const QString &tabela : TabelasDeEvento) {
        try {
            QList<qint32> ids;
            QSqlQuery q = Database::run(QStringLiteral("SELECT id FROM %1 WHERE %2").arg(tabela, passou),
                                        {Enviando, prazoEmSegundos()});
            while (Database::next(q))
                ids.append(qint32(Database::readValue(q, 0).toInt()));
            q.finish();
            for (const qint32 id : ids) {
                if (emTrocaAqui(tabela, id))
                    continue;
                // Only while it is still that send past its limit: an answer recorded meanwhile stands, and a
                // send that took the row again since is under way. The start stays, naming the send.
                Database::run(QStringLiteral("UPDATE %1 SET status_esocial = ?, xml_retorno = ? WHERE id = ? AND %2")
                                  .arg(tabela, passou),
                              {QStringLiteral("Erro"), TransmissaoInterrompida, id, Enviando, prazoEmSegundos()});
            }
        } catch (const AppError &) {
            continue;  // that table waits for the next time
        }
    }
}

SituacaoEnvio SituacaoParaEnvio(const QString &tabela, qint32 id)
{
    if (!tabelaDeEvento(tabela))
        return SituacaoEnvio::Ausente;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            QSqlQuery q = Database::run(QStringLiteral("SELECT status_esocial, xml_retorno FROM %1 WHERE id = ?").arg(tabela),
                                        {id});
            if (!Database::next(q))
                return SituacaoEnvio::Ausente;
            const QString status = texto(Database::readValue(q, 0)).trimmed();
            const QString retorno = texto(Database::readValue(q, 1));
            q.finish();
            if (status == Enviando) {
                if (EventoEmTroca(tabela, id))
                    return SituacaoEnvio::EmEnvio;
                EncerraEnviosInterrompidos();
                continue;
            }
            if (status == QLatin1String("Erro") && retorno == TransmissaoInterrompida)
                return SituacaoEnvio::Interrompida;
            return SituacaoEnvio::Livre;
        } catch (const AppError &) {
            break;  // the send itself reads it again and says what fails
        }
    }
    return SituacaoEnvio::Livre;
}

bool EventoEmTroca(const QString &tabela, qint32 id)
{
    if (emTrocaAqui(tabela, id))
        return true;
    if (!tabelaDeEvento(tabela))
        return false;
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ? AND status_esocial = ? "
                                                   "AND data_envio_esocial IS NOT NULL AND NOT (%2)")
                                        .arg(tabela, passouDoPrazo()),
                                    {id, Enviando, prazoEmSegundos()});
        return Database::next(q) && Database::readValue(q, 0).toLongLong() > 0;
    } catch (const AppError &) {
        return false;
    }
}

} // namespace talvora::modESocialTransmissao
