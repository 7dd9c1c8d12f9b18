#pragma once

#include "common/formulariocadastro.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace talvora {

// The clinic's examining doctors, who sign certificates and reports. A doctor whom any stored document names
// cannot be deleted.
class frmMedicos : public FormularioCadastro
{
    Q_OBJECT

public:
    explicit frmMedicos(QWidget *parent = nullptr);

    void Form_Activate() override;

    QLineEdit *txtFields[5] = {};  // code, name, CRM, CPF, UF
    QLabel *lblLabels[5] = {};
    QCheckBox *chkCoordenador = nullptr;
    QGroupBox *fraMedico = nullptr;
    QGroupBox *fraDocumentos = nullptr;

protected:
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    bool deleteGuard() override;
    void datPrimaryRS_MoveComplete() override;
};

} // namespace talvora
