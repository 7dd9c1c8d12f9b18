#pragma once

#include "registries/clinic/formularioempresa.h"

namespace talvora {

// "Cadastro Prestadoras...": the outside providers and laboratories (Cadastro_Prestadoras) to which the
// clinic sends employees for complementary exams. A provider whose exams the catalogue keeps cannot be
// deleted, since the catalogue and every window that lists providers know it by its code.
class frmPrestadoras : public FormularioEmpresa
{
    Q_OBJECT

public:
    explicit frmPrestadoras(QWidget *parent = nullptr);

protected:
    bool deleteGuard() override;
};

} // namespace talvora
