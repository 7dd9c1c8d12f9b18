#pragma once

#include "common/formulariocadastro.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvora {

// The operators of the system, who log in by name and password. Operator 1 is the administrator: it can be
// neither limited nor deleted.
//
// The stored password is a hash and is never turned back: both password boxes start empty, and an edit
// saved with both of them empty keeps the operator's current password.
class frmOperador : public FormularioCadastro
{
    Q_OBJECT

public:
    explicit frmOperador(QWidget *parent = nullptr);

    bool UpdateData() override;
    void Form_Activate() override;

    // "Visualizar Arquivo de Log.": the session log of the operator under the cursor, as a child window.
    void Command2_Click();

    QLineEdit *txtFields[4] = {};  // code, name, password, confirmation
    QLabel *lblLabels[4] = {};
    QCheckBox *ChkDesativado = nullptr;
    QPushButton *Command2 = nullptr;
    QGroupBox *fraOperador = nullptr;
    QGroupBox *fraSenha = nullptr;

protected:
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    bool deleteGuard() override;
    void datPrimaryRS_MoveComplete() override;

private:
    bool isAdministrator() const;
};

} // namespace talvora
