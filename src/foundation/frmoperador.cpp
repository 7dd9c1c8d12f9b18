/*
 * Edits the operators' records on top of FormularioCadastro, which is given the query, the key and
 * the bound fields in the constructor. The overrides add what a plain form lacks: checks on the
 * typed values, the hashing of a new password, and protection for the administrator. The password
 * boxes live outside the column binding, so validateFields, fieldsToRow, UpdateData and
 * datPrimaryRS_MoveComplete each handle a part of their life. The log button opens a separate
 * viewer for the current record.
 */
#include "foundation/frmoperador.h"

#include "common/windowregistry.h"
#include "foundation/frmlog.h"
#include "foundation/operatorpassword.h"
#include "platform/apperror.h"
#include "platform/messagebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

void refuse(const QString &text)
{
    msgBox(text, MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
}

} // namespace

frmOperador::frmOperador(QWidget *parent) : FormularioCadastro(parent)
{
    setObjectName(QStringLiteral("frmOperador"));
    setWindowTitle(QStringLiteral("Cadastro de usuários do sistema..."));

    const QStringList captions{QStringLiteral("Código:"), QStringLiteral("Nome:"), QStringLiteral("Senha:"),
                               QStringLiteral("Confirmar Senha:")};
    for (int i = 0; i < 4; ++i) {
        lblLabels[i] = new QLabel(captions.at(i), body());
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        txtFields[i] = new QLineEdit(body());
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        lblLabels[i]->setBuddy(txtFields[i]);
    }
    txtFields[0]->setMaxLength(5);
    txtFields[1]->setMaxLength(40);
    for (int i = 2; i < 4; ++i) {
        // The login window limits its password box to the same length, so a password accepted here
        // can also be typed there.
        txtFields[i]->setMaxLength(OperatorPassword::MaxLength);
        txtFields[i]->setEchoMode(QLineEdit::Password);
        txtFields[i]->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }

    fraOperador = new QGroupBox(QStringLiteral("Dados do Operador"), body());
    fraOperador->setObjectName(QStringLiteral("fraOperador"));
    auto *operador = new QGridLayout(fraOperador);
    operador->addWidget(lblLabels[0], 0, 0);
    operador->addWidget(txtFields[0], 0, 1);
    operador->addWidget(lblLabels[1], 1, 0);
    operador->addWidget(txtFields[1], 1, 1);

    fraSenha = new QGroupBox(QStringLiteral("Senha:"), body());
    fraSenha->setObjectName(QStringLiteral("fraSenha"));
    auto *senha = new QGridLayout(fraSenha);
    senha->addWidget(lblLabels[2], 0, 0);
    senha->addWidget(txtFields[2], 0, 1);
    senha->addWidget(lblLabels[3], 1, 0);
    senha->addWidget(txtFields[3], 1, 1);

    ChkDesativado = new QCheckBox(QStringLiteral("Acesso Limitado"), body());
    ChkDesativado->setObjectName(QStringLiteral("ChkDesativado"));
    ChkDesativado->setToolTip(QStringLiteral("Desabilita acesso relatório financeiro e cadastro de usuários..."));

    Command2 = new QPushButton(QStringLiteral("Visualizar Arquivo de Log."), body());
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command2, &QPushButton::clicked, this, &frmOperador::Command2_Click);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ChkDesativado);
    bottom->addStretch();
    bottom->addWidget(Command2);
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraOperador);
    layout->addWidget(fraSenha);
    layout->addLayout(bottom);

    // Senha is selected although no box is bound to it, because fieldsToRow writes that column by
    // name.
    setRecordSource({QStringLiteral("SELECT CodOperador, nome, Senha, InAtivo FROM Operador ORDER BY CodOperador"), {},
                     QStringLiteral("Operador"), {QStringLiteral("CodOperador")}});
    setKeyField(txtFields[0], lblLabels[0], QStringLiteral("CodOperador"));
    addField(txtFields[1], lblLabels[1], QStringLiteral("nome"));
    // The password boxes belong to no column: what is stored is a hash, written by fieldsToRow.
    addField(txtFields[2], lblLabels[2], QString());
    addField(txtFields[3], lblLabels[3], QString());
    // The login reads any nonzero InAtivo as limited access; it does not keep the operator out.
    addField(ChkDesativado, QStringLiteral("InAtivo"));
    setFirstField(txtFields[1]);
    setConfirmaSaida(false);
}

// Goes by the code in the box, not by the recordset, so it answers for the operator on display.
// "1" and " 01 " both count as the administrator, while an empty or non-numeric code does not.
bool frmOperador::isAdministrator() const
{
    bool ok = false;
    return txtFields[0]->text().trimmed().toInt(&ok) == 1 && ok;
}

bool frmOperador::validateFields()
{
    // This case does not stop the save: the box is unticked and the checks go on, so the
    // administrator is stored with full access.
    if (isAdministrator() && ChkDesativado->isChecked()) {
        refuse(QStringLiteral("Você não pode limitar o acesso do administrador do sistema!"));
        ChkDesativado->setChecked(false);
    }
    if (txtFields[1]->text().isEmpty()) {
        refuse(QStringLiteral("Você deve preencher o campo nome do operador!"));
        txtFields[1]->setFocus();
        return false;
    }
    const QString senha = txtFields[2]->text();
    // An edit with both boxes left empty keeps the password the operator has.
    const bool keepsPassword = modo() == Modo::ModoEdicao && senha.isEmpty() && txtFields[3]->text().isEmpty();
    if (keepsPassword)
        return true;
    // Reached for a new operator, or when either box has text. A password of spaces alone is
    // refused here because the login refuses one too. An edit with only the confirmation filled in
    // also ends here.
    if (senha.trimmed().isEmpty()) {
        refuse(QStringLiteral("Para sua maior seguramça você deverá informar uma senha..."));
        txtFields[2]->setFocus();
        return false;
    }
    // Compared untrimmed, since the hash is made from the text exactly as typed: "abc" and "abc "
    // do not match.
    if (senha != txtFields[3]->text()) {
        refuse(QStringLiteral("Senha não confere com a confirmação, digite novamente!"));
        txtFields[2]->setFocus();
        return false;
    }
    return true;
}

// Leaves Senha untouched when the box is empty, which is how an edit keeps the current password.
// The confirmation is not looked at here, so validateFields must have compared the two boxes
// first.
void frmOperador::fieldsToRow(Recordset &rs)
{
    FormularioCadastro::fieldsToRow(rs);
    if (!txtFields[2]->text().isEmpty())
        rs.setValue(QStringLiteral("Senha"), OperatorPassword::hash(txtFields[2]->text()));
}

// The boxes are cleared only after the base reports success. Text left in them would be hashed and
// written again by the next save.
bool frmOperador::UpdateData()
{
    if (!FormularioCadastro::UpdateData())
        return false;
    // A typed password does not linger in the boxes once it is stored.
    txtFields[2]->clear();
    txtFields[3]->clear();
    return true;
}

bool frmOperador::deleteGuard()
{
    if (isAdministrator()) {
        refuse(QStringLiteral("Você não pode excluir o administrador do sistema!"));
        return false;
    }
    return true;
}

// The password boxes have no column to be refilled from, so clearing comes first; otherwise text
// typed for one operator could be saved as the next one's password.
void frmOperador::datPrimaryRS_MoveComplete()
{
    // Every move shows the new current row, whatever the mode.
    ClearFields();
    WriteFields();
}

void frmOperador::Form_Activate()
{
    Form_Load();
    placeWindow(1100, 1000);
    FormularioCadastro::Form_Activate();
}

void frmOperador::Command2_Click()
{
    Form_Load();
    qint16 codOperador = 0;
    QString nome;
    try {
        // The code and name come from the current record, not from the boxes, so unsaved typing
        // does not change which log is opened. A missing recordset is thrown as an error to share
        // the message and early return below.
        const auto rs = recordset();
        if (!rs)
            throw RecordsetError::noCurrentRecord();
        codOperador = qint16(rs->value(QStringLiteral("CodOperador")).toInt());
        nome = rs->value(QStringLiteral("nome")).toString();
    } catch (const AppError &e) {
        MensagemErroDados(e);
        return;
    }
    // Created without a parent. The main window takes it as a child when there is one; otherwise
    // it stands alone, and WA_DeleteOnClose frees it when it is closed.
    auto *viewer = new frmLog(codOperador, nome);
    if (MainWindow *main = WindowRegistry::mainWindow()) {
        main->addChild(viewer);
        return;
    }
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
}

} // namespace talvora
