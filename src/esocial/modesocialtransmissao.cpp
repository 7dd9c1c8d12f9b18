#include "esocial/modesocialtransmissao.h"

#include "common/recordset.h"
#include "esocial/modesocial.h"
#include "foundation/certificatepassword.h"
#include "platform/apperror.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/esocialtransmissor.h"
#include "registries/clinic/clinicrecord.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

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

// The plain certificate password for one call of the procedures below.
struct SenhaDaChamada
{
    QString valor;
    SenhaDaChamada() = default;
    SenhaDaChamada(const SenhaDaChamada &) = delete;
    SenhaDaChamada &operator=(const SenhaDaChamada &) = delete;
    ~SenhaDaChamada() { apagar(valor); }
};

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

bool ObterCertificado(QString &arquivo, QString &senha)
{
    arquivo = QStringLiteral("");
    apagar(senha);
    senha = QStringLiteral("");
    try {
        const auto clinic = firstClinicRecord();
        if (!clinic)
            return false;
        arquivo = clinic->certificadoArquivo;
        if (!clinic->certificadoSenha.trimmed().isEmpty()) {
            CertificatePassword::ForTransmission lida =
                CertificatePassword::passwordForTransmission(clinic->certificadoSenha);
            if (lida.ok())
                senha = std::move(lida.password);
            apagar(lida.password);
        }
    } catch (const AppError &) {
        return false;
    }
    return !arquivo.trimmed().isEmpty() && !senha.trimmed().isEmpty();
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

bool TransmitirEvento(qint32 id, QString &mensagem, const QString &tabela)
{
    mensagem = QStringLiteral("");
    QString arquivo;
    SenhaDaChamada senha;
    if (!ObterCertificado(arquivo, senha.valor)) {
        mensagem = QStringLiteral(
            "Certificado digital da clinica nao cadastrado (Cadastro > Clinica > aba Certificado Digital).");
        return false;
    }

    try {
        // An ordinary file that a listing shows: a hidden one counts as missing.
        const QFileInfo info(arquivo);
        if (!info.isFile() || info.isHidden()) {
            mensagem = QStringLiteral("Arquivo do certificado nao encontrado: ") + arquivo;
            return false;
        }

        const auto linha = linhaDoEvento(tabela, id, QStringLiteral("xml_enviado, status_esocial, protocolo_esocial, "
                                                                    "xml_retorno, data_envio_esocial"));
        if (!linha->hasCurrent()) {
            mensagem = QStringLiteral("ASO nao encontrado (id=%1).").arg(id);
            return false;
        }
        const QString xml = texto(linha->value(QStringLiteral("xml_enviado")));
        if (xml.trimmed().isEmpty()) {
            mensagem = QStringLiteral("Este ASO ainda nao tem XML gerado.");
            return false;
        }

        linha->setValue(Status, QStringLiteral("Enviando"));
        linha->update();

        const qint16 tpAmb = ObterAmbiente();
        const auto falha = [&](const QString &texto) {
            mensagem = texto;
            linha->setValue(Status, QStringLiteral("Erro"));
            linha->setValue(Retorno, texto);
            linha->update();
            return false;
        };

        const std::unique_ptr<ESocialTransmissor> transmissor = ESocialTransmissor::create();
        if (!transmissor)
            return falha(ComponenteAusente);

        // The batch must name the employer exactly as its event does (a CNPJ by its root): the event's own
        // identification of the company goes to the sender.
        const QString empregador = modESocial::IdentificaEmpregador(CNPJEmpresaDoEvento(id, tabela)).nrInsc;
        const QString clinica = CNPJClinica();
        if (empregador.trimmed().isEmpty())
            return falha(
                QStringLiteral("Nao foi possivel localizar o CNPJ/CPF da empresa deste ASO (Cadastro > Empresas)."));
        if (clinica.trimmed().isEmpty())
            return falha(QStringLiteral("Nao foi possivel localizar o CNPJ/CPF da clinica (Cadastro > Clinica)."));

        QString protocolo = QStringLiteral("");
        QString retorno = QStringLiteral("");
        const bool resultado = transmissor->EnviarLoteEventos(xml, arquivo, senha.valor, tpAmb, empregador, clinica,
                                                              protocolo, retorno);
        apagar(senha.valor);

        if (resultado && !protocolo.trimmed().isEmpty()) {
            linha->setValue(Protocolo, protocolo);
            linha->setValue(Status, QStringLiteral("Transmitido"));
            linha->setValue(QStringLiteral("data_envio_esocial"), Clock::now());
            linha->setValue(Retorno, retorno);
            linha->update();
            mensagem = QStringLiteral("Enviado. Protocolo: ") + protocolo;
            return true;
        }
        linha->setValue(Status, QStringLiteral("Erro"));
        linha->setValue(Retorno, retorno);
        linha->update();
        mensagem = QStringLiteral("Falha ao transmitir: ") + retorno;
        return false;
    } catch (const std::exception &e) {
        mensagem = QStringLiteral("Erro ao transmitir: ") + descricao(e);
    }

    // Whatever failed, the row says so when it can still be written; a further failure is passed over.
    if (tabelaDeEvento(tabela)) {
        try {
            const auto linha = linhaDoEvento(tabela, id, QStringLiteral("status_esocial, xml_retorno"));
            if (linha->hasCurrent()) {
                linha->setValue(Status, QStringLiteral("Erro"));
                linha->setValue(Retorno, mensagem);
                linha->update();
            }
        } catch (const std::exception &) {
        }
    }
    return false;
}

bool ConsultarRecibo(qint32 id, QString &mensagem, const QString &tabela)
{
    mensagem = QStringLiteral("");
    QString arquivo;
    SenhaDaChamada senha;
    if (!ObterCertificado(arquivo, senha.valor)) {
        mensagem = QStringLiteral("Certificado digital da clinica nao cadastrado.");
        return false;
    }

    try {
        const auto linha = linhaDoEvento(tabela, id, QStringLiteral("protocolo_esocial, status_esocial, nr_recibo, "
                                                                    "xml_retorno, data_processamento_esocial"));
        if (!linha->hasCurrent()) {
            mensagem = QStringLiteral("ASO nao encontrado.");
            return false;
        }
        const QString protocolo = texto(linha->value(Protocolo));
        if (protocolo.trimmed().isEmpty()) {
            mensagem = QStringLiteral("Sem protocolo para consultar.");
            return false;
        }
        const qint16 tpAmb = ObterAmbiente();

        const std::unique_ptr<ESocialTransmissor> transmissor = ESocialTransmissor::create();
        if (!transmissor) {
            mensagem = QStringLiteral("Componente de transmissao nao instalado.");
            return false;
        }

        QString resposta = QStringLiteral("");
        QString recibo = QStringLiteral("");
        QString xmlRetorno = QStringLiteral("");
        const bool definitivo =
            transmissor->ConsultarLoteEventos(protocolo, arquivo, senha.valor, tpAmb, resposta, recibo, xmlRetorno);
        apagar(senha.valor);

        if (definitivo) {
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
            return true;
        }
        // A reply document is kept; a plain failure text is only shown.
        if (xmlRetorno.trimmed().startsWith(QLatin1Char('<'))) {
            linha->setValue(Retorno, xmlRetorno);
            linha->update();
            mensagem = resposta;
        } else {
            mensagem = xmlRetorno;
        }
        return false;
    } catch (const std::exception &e) {
        mensagem = QStringLiteral("Erro ao consultar: ") + descricao(e);
        return false;
    }
}

} // namespace talvora::modESocialTransmissao
