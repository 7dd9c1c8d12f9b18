#include "cat/acoescat.h"

#include "common/esocialevents.h"
#include "esocial/s2210.h"
#include "platform/messagebox.h"
#include "platform/values.h"

namespace talvora::AcidenteTrabalho {

bool cmdGerarXML_Click(FormularioCadastro::Modo modo, bool temLinha, const QVariant &id)
{
    // A new CAT has no stored row yet, whatever row the set stood on before "&Novo".
    if (!temLinha || Values::isNull(id) || modo == FormularioCadastro::Modo::ModoInclusao)
        return false;
    if (modo == FormularioCadastro::Modo::ModoEdicao) {
        msgBox(QStringLiteral("Salve o acidente antes de gerar o XML!"), MsgButtons::Ok, MsgIcon::Information,
               QStringLiteral("Atencao!"));
        return false;
    }
    bool numero = false;
    const qint32 idCAT = id.toInt(&numero);
    if (!numero)
        return false;
    // An event being sent keeps its row until the answer is in it.
    const QString tabela = QStringLiteral("Acidente_Trabalho");
    if (ESocialEvents::recusaEmTroca(tabela, idCAT))
        return false;

    const QString pendencias = modESocial::ValidaS2210(idCAT);
    if (!pendencias.isEmpty()) {
        QString itens = pendencias;
        itens.replace(QLatin1Char(';'), QLatin1Char('\r'));
        msgBox(QStringLiteral("Existem pendencias antes de gerar o XML:\r\r") + itens, MsgButtons::Ok,
               MsgIcon::Exclamation, QStringLiteral("Pendencias"));
        return false;
    }
    if (!modESocial::SalvaXMLS2210(idCAT)) {
        // A send that took the row since the check above is what refused the store.
        if (ESocialEvents::recusaEmTroca(tabela, idCAT))
            return false;
        msgBox(QStringLiteral("Nao foi possivel gerar o XML. Verifique os dados e tente novamente."), MsgButtons::Ok,
               MsgIcon::Critical, QStringLiteral("Erro"));
        return false;
    }
    msgBox(QStringLiteral("XML do S-2210 gerado com sucesso! Use o Gerenciador de XML e-Social para transmitir."),
           MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atencao!"));
    return true;
}

} // namespace talvora::AcidenteTrabalho
