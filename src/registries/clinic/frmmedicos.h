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

    // The delete guard of the register, for every window that deletes doctors: refuses, with its message, a
    // doctor whom a stored document names. True when the doctor may be deleted; throws AppError.
    static bool ExclusaoPermitida(const QVariant &codMedico);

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
