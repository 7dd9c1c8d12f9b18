#include "registries/companies/employeeguard.h"

#include "common/formulariocadastro.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/messagebox.h"

#include <QStringList>
#include <QVariantList>

namespace talvora::EmployeeGuard {

const QStringList &tabelasDependentes()
{
    // The seven documents of the history and the S-2190 admission event: a deleted employee's rows would
    // otherwise pass to the next employee given that code in that company.
    static const QStringList tables{
        QStringLiteral("ASO"),
        QStringLiteral("Encaminhamento"),
        QStringLiteral("Atestado_Clinico_Ocupacional"),
        QStringLiteral("Atestado_Audiometria"),
        QStringLiteral("Atestado_Acuidade_Visual"),
        QStringLiteral("Exame_Toxicologico"),
        QStringLiteral("Acidente_Trabalho"),
        QStringLiteral("Registro_Preliminar"),
    };
    return tables;
}

bool funcionarioTemDocumentos(qint32 codFunc, qint32 codEmpresa)
{
    QStringList exists;
    QVariantList params;
    for (const QString &table : tabelasDependentes()) {
        exists << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE funcionario_codigo = ? AND empresa_codigo = ?)").arg(table);
        params << codFunc << codEmpresa;
    }
    // Whether one row exists is all that matters, so no count can overflow.
    const QString sql = QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(exists.join(QStringLiteral(" OR ")));
    return Principal::RetornaInteiroSQL(sql, params) != 0;
}

bool podeExcluirFuncionario(qint32 codFunc, qint32 codEmpresa)
{
    try {
        if (funcionarioTemDocumentos(codFunc, codEmpresa)) {
            msgBox(MensagemExclusaoRecusada, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
            return false;
        }
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
        return false;
    }
    return true;
}

} // namespace talvora::EmployeeGuard
