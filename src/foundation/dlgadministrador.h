#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

namespace talvora {

// Operator 1 of a new database, as typed.
struct Administrator
{
    QString nome;
    QString senha;  // the password as typed; stored only as OperatorPassword::hash
};

// Asks for the administrator of a new database: the name (offered as "ADMINISTRADOR") and the password
// typed twice, under the rules of the operator register.
class DlgAdministrador : public QDialog
{
    Q_OBJECT

public:
    explicit DlgAdministrador(QWidget *parent = nullptr);

    // Shows the dialog and waits; nothing when it is cancelled.
    static std::optional<Administrator> pergunta(QWidget *parent = nullptr);

    Administrator administrador() const;

public slots:
    void accept() override;

private:
    QLineEdit *m_nome;
    QLineEdit *m_senha;
    QLineEdit *m_confirmacao;
    QPushButton *m_ok;
    QPushButton *m_cancelar;
};

} // namespace talvora
