#include "registries/companies/employeeguard.h"

#include "common/formulariocadastro.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/messagebox.h"

#include <QStringList>
#include <QVariantList>

namespace talvora::EmployeeGuard {

namespace {

// Every table whose rows name an employee by company and code: the seven documents of the history and the
// S-2190 admission event.
const char *const DependentTables[] = {
    "ASO",
    "Encaminhamento",
    "Atestado_Clinico_Ocupacional",
    "Atestado_Audiometria",
    "Atestado_Acuidade_Visual",
    "Exame_Toxicologico",
    "Acidente_Trabalho",
    "Registro_Preliminar",
};

} // namespace

bool funcionarioTemDocumentos(qint32 codFunc, qint32 codEmpresa)
{
    QStringList exists;
    QVariantList params;
    for (const char *table : DependentTables) {
        exists << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE funcionario_codigo = ? AND empresa_codigo = ?)")
                      .arg(QString::fromLatin1(table));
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
