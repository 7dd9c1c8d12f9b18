#include "esocial/modesocialtransmissao.h"

#include "common/recordset.h"
#include "esocial/modesocial.h"
#include "foundation/certificatepassword.h"
#include "platform/apperror.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/esocialtransmissor.h"
#include "platform/esocialtransmissorhttps.h"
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

// The event row `id` of `tabela`, updatable by its key: a write fails when the row has gone meanwhile.
std::shared_ptr<Recordset> linhaDoEvento(const QString &tabela, qint32 id, const QString &colunas)
{
    if (!tabelaDeEvento(tabela))
        throw tabelaDesconhecida(tabela);
    return Recordset::open(RecordSource{QStringLiteral("SELECT id, %1 FROM %2 WHERE id = ?").arg(colunas, tabela),
                                        {id},
                                        tabela,
                                        {QStringLiteral("id")}});
}

const QString ChaveAusente = QStringLiteral(
    "A chave que protege a senha do certificado (Data/certificado.key) não está nesta estação. Copie-a da estação "
    "em que a senha foi cadastrada.");
const QString ChaveDeOutraEstacao = QStringLiteral(
    "A senha do certificado foi gravada com a chave de outra estação (Data/certificado.key). Copie a chave da "
    "estação em que a senha foi cadastrada, ou informe a senha novamente nesta estação.");
const QString Enviando = QStringLiteral("Enviando");
const QString DataEnvio = QStringLiteral("data_envio_esocial");

// The row changed since it was read (a window saved it, or the manager cleared it): that change stands.
bool linhaAlterada(const std::exception &e)
{
    const auto *app = dynamic_cast<const AppError *>(&e);
    return app && app->number() == RecordsetError::rowNotLocated().number();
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
        if (!q.next())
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
            linha = linhaDoEvento(tabela, id, QStringLiteral("protocolo_esocial, status_esocial, nr_recibo, "
                                                             "xml_retorno, data_processamento_esocial"));
            if (!linha->hasCurrent()) {
                mensagem = QStringLiteral("ASO nao encontrado.");
                return;
            }
            protocolo = texto(linha->value(Protocolo));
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

        linha = linhaDoEvento(tabela, id, QStringLiteral("xml_enviado, status_esocial, protocolo_esocial, "
                                                         "xml_retorno, data_envio_esocial"));
        if (!linha->hasCurrent()) {
            mensagem = QStringLiteral("ASO nao encontrado (id=%1).").arg(id);
            return;
        }
        xml = texto(linha->value(QStringLiteral("xml_enviado")));
        if (xml.trimmed().isEmpty()) {
            mensagem = QStringLiteral("Este ASO ainda nao tem XML gerado.");
            return;
        }
        // A certificate that cannot serve (unreadable, a wrong password, outside its dates) is refused before
        // the row is touched: nothing was sent.
        if (s.signatario() && !s.recusaDoCertificado().isEmpty()) {
            falhaGeral = true;
            mensagem = s.recusa;
            return;
        }

        // When the send began, so that a row left "Enviando" by a run that ended can be told from one that
        // another workstation is sending now.
        envioAnterior = linha->value(DataEnvio);
        linha->setValue(Status, Enviando);
        linha->setValue(DataEnvio, Clock::now());
        linha->update();
        marcouEnviando = true;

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

void Operacao::registra(Sessao &sessao)
{
    if (concluida)
        return;
    concluida = true;
    resultado = false;
    if (tipo == Tipo::Transmissao) {
        const QString &protocoloRecebido = resposta1;
        const QString &retorno = resposta2;
        try {
            if (respostaOk && !protocoloRecebido.trimmed().isEmpty()) {
                linha->setValue(Protocolo, protocoloRecebido);
                linha->setValue(Status, QStringLiteral("Transmitido"));
                linha->setValue(QStringLiteral("data_envio_esocial"), Clock::now());
                linha->setValue(Retorno, retorno);
                linha->update();
                mensagem = QStringLiteral("Enviado. Protocolo: ") + protocoloRecebido;
                resultado = true;
                sessao.dados().regravaSenhaReversivel();
                return;
            }
            if (interrompida) {
                gravaErro(TransmissaoInterrompida);
                mensagem = TransmissaoInterrompida;
                return;
            }
            gravaErro(retorno);
            mensagem = QStringLiteral("Falha ao transmitir: ") + retorno;
        } catch (const std::exception &e) {
            mensagem = QStringLiteral("Erro ao transmitir: ") + descricao(e);
            if (!linhaAlterada(e))
                marcaErro();
        }
        return;
    }

    const QString &resposta = resposta1;
    const QString &recibo = resposta2;
    const QString &xmlRetorno = resposta3;
    if (interrompida && !respostaOk)
        return;  // a query cut short says nothing; the row awaits the next one
    try {
        if (respostaOk) {
            linha->setValue(Status, QStringLiteral("Processado"));
            if (!recibo.trimmed().isEmpty())
                linha->setValue(QStringLiteral("nr_recibo"), recibo);
            else if (!resposta.trimmed().isEmpty())
                linha->setValue(QStringLiteral("nr_recibo"), (QStringLiteral("Rejeitado: ") + resposta).left(50));
            else
                linha->setValue(QStringLiteral("nr_recibo"), QStringLiteral("Rejeitado (ver XML de retorno)"));
            linha->setValue(Retorno, xmlRetorno);
            linha->setValue(QStringLiteral("data_processamento_esocial"), Clock::now());
            linha->update();
            mensagem = resposta;
            resultado = true;
            sessao.dados().regravaSenhaReversivel();
            return;
        }
        // A reply document is kept; a plain failure text is only shown.
        if (xmlRetorno.trimmed().startsWith(QLatin1Char('<'))) {
            linha->setValue(Retorno, xmlRetorno);
            linha->update();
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
    linha->setValue(Status, QStringLiteral("Erro"));
    linha->setValue(Retorno, texto);
    if (!interrompida)
        linha->setValue(DataEnvio, envioAnterior);
    linha->update();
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
    } catch (const std::exception &e) {
        if (!linhaAlterada(e))
            marcaErro();
    }
}

void Operacao::marcaErro()
{
    // Whatever failed, the row says so when it can still be written; a further failure is passed over.
    if (!tabelaDeEvento(tabela))
        return;
    try {
        const auto releitura = linhaDoEvento(tabela, id, QStringLiteral("status_esocial, xml_retorno, data_envio_esocial"));
        if (releitura->hasCurrent()) {
            releitura->setValue(Status, QStringLiteral("Erro"));
            releitura->setValue(Retorno, mensagem);
            if (marcouEnviando && !interrompida)
                releitura->setValue(DataEnvio, envioAnterior);
            releitura->update();
        }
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

QDateTime limiteDoEnvio()
{
    // How long an exchange may last in all: a send that began longer ago is not running anywhere.
    return Clock::now().addMSecs(-qint64(PrazosESocial().totalMs));
}

} // namespace

void EncerraEnviosInterrompidos()
{
    const QDateTime limite = limiteDoEnvio();
    for (const QString &tabela : TabelasDeEvento) {
        try {
            QList<qint32> ids;
            QSqlQuery q = Database::run(QStringLiteral("SELECT id FROM %1 WHERE status_esocial = ? AND "
                                                       "(data_envio_esocial IS NULL OR data_envio_esocial < ?)")
                                            .arg(tabela),
                                        {Enviando, limite});
            while (Database::next(q))
                ids.append(qint32(Database::readValue(q, 0).toInt()));
            q.finish();
            for (const qint32 id : ids) {
                if (emTrocaAqui(tabela, id))
                    continue;
                // Only while it still says "Enviando": an answer recorded meanwhile stands.
                Database::run(QStringLiteral("UPDATE %1 SET status_esocial = ?, xml_retorno = ? "
                                             "WHERE id = ? AND status_esocial = ?")
                                  .arg(tabela),
                              {QStringLiteral("Erro"), TransmissaoInterrompida, id, Enviando});
            }
        } catch (const AppError &) {
            continue;  // that table waits for the next time
        }
    }
}

bool EventoEmTroca(const QString &tabela, qint32 id)
{
    if (emTrocaAqui(tabela, id))
        return true;
    if (!tabelaDeEvento(tabela))
        return false;
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ? AND status_esocial = ? "
                                                   "AND data_envio_esocial >= ?")
                                        .arg(tabela),
                                    {id, Enviando, limiteDoEnvio()});
        return Database::next(q) && Database::readValue(q, 0).toLongLong() > 0;
    } catch (const AppError &) {
        return false;
    }
}

} // namespace talvora::modESocialTransmissao
