/*
 * Runs a modal dialog for a name and a password typed twice, and hands them back as an
 * Administrator. The OK button leads to accept(), which closes the dialog only when its checks
 * pass, so pergunta() can read the fields afterwards without checking them again. Nothing is
 * written to the database here.
 */
#include "foundation/dlgadministrador.h"

#include "foundation/operatorpassword.h"
#include "platform/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

// Selecting the whole text lets the operator's next keystroke replace it.
void refuse(const QString &text, QLineEdit *focus)
{
    msgBox(text, MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
    focus->setFocus();
    focus->selectAll();
}

} // namespace

DlgAdministrador::DlgAdministrador(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgAdministrador"));
    setWindowTitle(QStringLiteral("Administrador do sistema"));
    setModal(true);

    auto *intro = new QLabel(QStringLiteral("Este é um banco de dados novo. Informe o nome e a senha do "
                                            "administrador do sistema, o usuário que cadastra os demais."),
                             this);
    intro->setObjectName(QStringLiteral("lblInformacao"));
    intro->setWordWrap(true);

    m_nome = new QLineEdit(QStringLiteral("ADMINISTRADOR"), this);
    m_nome->setObjectName(QStringLiteral("txtNome"));
    m_nome->setMaxLength(40);

    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("txtSenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->setMaxLength(OperatorPassword::MaxLength);

    m_confirmacao = new QLineEdit(this);
    m_confirmacao->setObjectName(QStringLiteral("txtConfirmarSenha"));
    m_confirmacao->setEchoMode(QLineEdit::Password);
    // Both password fields need the same limit: with a shorter one here, a long password would be
    // cut and could not match.
    m_confirmacao->setMaxLength(OperatorPassword::MaxLength);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nome:"), m_nome);
    form->addRow(QStringLiteral("Senha:"), m_senha);
    form->addRow(QStringLiteral("Confirmar Senha:"), m_confirmacao);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    // Enter in a text field presses this button and so runs the checks of accept().
    m_ok->setDefault(true);
    m_cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    connect(m_ok, &QPushButton::clicked, this, &DlgAdministrador::accept);
    connect(m_cancelar, &QPushButton::clicked, this, &DlgAdministrador::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);

    setTabOrder(m_nome, m_senha);
    setTabOrder(m_senha, m_confirmacao);
    setTabOrder(m_confirmacao, m_ok);
    setTabOrder(m_ok, m_cancelar);
    // The name is already filled in, so typing starts at the password.
    m_senha->setFocus();
}

Administrator DlgAdministrador::administrador() const
{
    // The login looks the name up without blanks at its ends: a name stored with them could never log in.
    return Administrator{m_nome->text().trimmed(), m_senha->text()};
}

// Checks the name, then the password, then the confirmation, and stops at the first failure.
// Returning without QDialog::accept() keeps exec() running and the typed text in place.
void DlgAdministrador::accept()
{
    if (m_nome->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("Você deve preencher o campo nome do operador!"), m_nome);
        return;
    }
    // Trimmed only for this test: a password of blanks alone is refused, but " ab " passes and
    // keeps its blanks.
    if (m_senha->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("Para sua maior seguramça você deverá informar uma senha..."), m_senha);
        return;
    }
    // Compared exactly, blanks and case included, so "ab" and "ab " do not match.
    if (m_senha->text() != m_confirmacao->text()) {
        msgBox(QStringLiteral("Senha não confere com a confirmação, digite novamente!"), MsgButtons::Ok,
               MsgIcon::Information, QStringLiteral("Atenção!"));
        m_senha->setFocus();
        return;
    }
    QDialog::accept();
}

// Escape and the Cancelar button both end in a rejected dialog and give nullopt. The values are
// copied out before the dialog, a local object, is destroyed.
std::optional<Administrator> DlgAdministrador::pergunta(QWidget *parent)
{
    DlgAdministrador dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.administrador();
}

} // namespace talvora
