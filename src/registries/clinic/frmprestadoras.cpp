#include "registries/clinic/frmprestadoras.h"

#include "foundation/principal.h"
#include "platform/messagebox.h"

#include <QVBoxLayout>

namespace talvora {

frmPrestadoras::frmPrestadoras(QWidget *parent) : FormularioEmpresa(QStringLiteral("Cadastro_Prestadoras"), parent)
{
    setObjectName(QStringLiteral("frmPrestadoras"));
    setWindowTitle(QStringLiteral("Cadastro Prestadoras..."));
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dadosGerais());
    setFixedSize(sizeHint());
}

bool frmPrestadoras::deleteGuard()
{
    // Whether one exam exists is all that matters, so no count can overflow. Without a current row the
    // code cannot be read, and that failure is what the operator sees.
    const QVariant code = recordset()->value(QStringLiteral("Emp_Codigo"));
    if (Principal::RetornaInteiroSQL(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM Cadastro_Exames "
                                                    "WHERE Prestadora = ?) THEN 1 ELSE 0 END"),
                                     {code})
        >= 1) {
        msgBox(QStringLiteral("Não é possível excluir esta prestadora pois já existem exames cadastrados para ela!"),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return false;
    }
    return true;
}

} // namespace talvora
