/*
 * Builds the S-1000 event text for one client company and, when asked, stores it. A single moment
 * supplies the event header, the starting month of validity and the stored row. A refusal travels
 * as an ordinary string that begins with "ERRO:", so the saver tests the text with FalhaDeMontagem
 * before it writes anything.
 */
#include "esocial/s1000.h"

#include "common/recordset.h"
#include "esocial/leitura.h"
#include "esocial/limitesesocial.h"
#include "esocial/modesocial.h"
#include "platform/clock.h"

namespace talvora::modESocial {

using leitura::le;
using leitura::texto;

namespace {

const QString EventElement = QStringLiteral("evtInfoEmpregador");

// Year and month only: 15 March 2026 gives "2026-03".
QString mesDe(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("yyyy-MM"));
}

// The event as built at `momento`: its Id and the month its validity starts in both come from it, so that
// the saver stores the same month as the event carries. Throws AppError when a read fails.
QString build(qint32 codEmpresa, const QDateTime &momento)
{
    const auto company = le(QStringLiteral("SELECT CGC_CPF, classTrib FROM Cadastro WHERE Codigo = ?"), {codEmpresa});
    if (!company->hasCurrent())
        return QStringLiteral("ERRO: Empresa nao encontrada.");
    const QString cgcCpf = texto(company->value(QStringLiteral("CGC_CPF")));
    if (cgcCpf.trimmed().isEmpty())
        return QStringLiteral("ERRO: CNPJ/CPF da empresa nao preenchido.");
    // The only text of this event that can outgrow its element; the service would refuse the event.
    const QString verProc = VersaoProcesso();
    const QString longVersion = ItemSeExcede(EventElement, QStringLiteral("ideEvento/verProc"), verProc,
                                             QStringLiteral("ERRO: Versao do processo (verProc) da configuracao do "
                                                            "eSocial com mais de %1 caracteres."));
    if (!longVersion.isEmpty())
        return longVersion;

    // The default is applied after the conversion, so a stored value that converts to nothing also
    // becomes "01" and the element is not written empty.
    QString classTrib = TextoESocial(texto(company->value(QStringLiteral("classTrib"))), TipoTexto::Codigo);
    if (classTrib.isEmpty())
        classTrib = QStringLiteral("01");

    const Empregador empregador = IdentificaEmpregador(cgcCpf);
    CabecalhoEvento header = CabecalhoDoEvento(EventElement, empregador, momento, codEmpresa);
    // The S-1000 layout has no indRetif, so the value from the common header is emptied before
    // AbreEvento receives it.
    header.indRetif.clear();
    // Registration type 1 is a CNPJ; the cooperative and construction indicators below are written
    // for such companies and left out for a CPF.
    const bool cnpj = empregador.tpInsc == QLatin1String("1");

    TextoEvento x;
    AbreEvento(x, header);
    x.abre(2, QStringLiteral("infoEmpregador"));
    x.abre(3, QStringLiteral("inclusao"));
    x.abre(4, QStringLiteral("idePeriodo"));
    x.folha(5, QStringLiteral("iniValid"), mesDe(momento));
    x.fecha(4, QStringLiteral("idePeriodo"));
    x.abre(4, QStringLiteral("infoCadastro"));
    x.folhaTexto(5, QStringLiteral("classTrib"), classTrib, TipoTexto::Codigo);
    if (cnpj) {
        x.folha(5, QStringLiteral("indCoop"), QStringLiteral("0"));
        x.folha(5, QStringLiteral("indConstr"), QStringLiteral("0"));
    }
    x.folha(5, QStringLiteral("indDesFolha"), QStringLiteral("0"));
    x.folha(5, QStringLiteral("indOptRegEletron"), QStringLiteral("0"));
    x.fecha(4, QStringLiteral("infoCadastro"));
    x.fecha(3, QStringLiteral("inclusao"));
    x.fecha(2, QStringLiteral("infoEmpregador"));
    FechaEvento(x, EventElement);
    return x.texto();
}

// build() reports what it foresees as text and throws when a read fails; TextoOuFalha turns the
// second into the first, so callers have one kind of failure to test.
QString monta(qint32 codEmpresa, const QDateTime &momento)
{
    return ConfereEvento(TextoOuFalha([&] { return build(codEmpresa, momento); },
                                      QStringLiteral("ERRO: Erro ao montar XML: ")));
}

} // namespace

QString MontaXMLS1000(qint32 codEmpresa)
{
    return monta(codEmpresa, Clock::now());
}

bool SalvaXMLS1000(qint32 codEmpresa, QString *recusa)
{
    // Read once for both uses. With two readings, a save at midnight on 31 January could put
    // 2026-01 in the event and 2026-02 in ini_valid.
    const QDateTime moment = Clock::now();
    const QString xml = monta(codEmpresa, moment);
    if (FalhaDeMontagem(xml)) {
        if (recusa)
            *recusa = TextoDaFalha(xml);
        return false;
    }
    return GravaEventoRegistro(QStringLiteral("Registro_InfoEmpregador"), {{QStringLiteral("empresa_codigo"), codEmpresa}},
                               xml, ChaveEvento(QStringLiteral("INFOEMPR_"), {codEmpresa}, moment), moment,
                               {{QStringLiteral("ini_valid"), mesDe(moment)}});
}

} // namespace talvora::modESocial
