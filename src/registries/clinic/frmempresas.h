#pragma once

#include "registries/clinic/formularioempresa.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace talvora {

// "Cadastro da Clínica...": the clinic's own company rows (Cadastro_Empresas), with the eSocial digital
// certificate on a second page. The certificate's password is stored encrypted and never shown back: the
// password box holds only what is being typed now, and a save with the box empty keeps the stored one.
class frmEmpresas : public FormularioEmpresa
{
    Q_OBJECT

public:
    // Labels of the certificate page in `lblLabels`.
    enum CertificateLabel { LabelArquivo = 19, LabelSenha = 20, LabelAmbiente = 21 };

    static inline const QString TextoProducaoRestrita = QStringLiteral("Produção Restrita (Homologação)");
    static inline const QString TextoProducao = QStringLiteral("Produção");
    static constexpr int AmbienteProducao = 1;
    static constexpr int AmbienteProducaoRestrita = 2;
    static inline const QString FiltroCertificado =
        QStringLiteral("Certificado Digital (*.pfx *.p12);;Todos os arquivos (*.*)");

    explicit frmEmpresas(QWidget *parent = nullptr);

    void LockedFields(bool value) override;
    void ClearFields() override;
    void WriteFields() override;
    bool UpdateData() override;
    // Selects the environment whose code is `value` as a whole number; anything else selects code 2.
    void SelecionaAmbienteCertificado(const QVariant &value);

    QTabWidget *SSTab1() const { return m_tab; }
    QLineEdit *txtCertificadoArquivo() const { return m_txtCertificadoArquivo; }
    QPushButton *cmdSelecionarCertificado() const { return m_cmdSelecionarCertificado; }
    QLineEdit *txtCertificadoSenha() const { return m_txtCertificadoSenha; }
    QCheckBox *chkMostrarSenha() const { return m_chkMostrarSenha; }
    QComboBox *cboAmbiente() const { return m_cboAmbiente; }

    void cmdSelecionarCertificado_Click();

protected:
    bool validateMore() override;
    void fieldsToRow(Recordset &rs) override;
    bool deleteGuard() override;

private:
    void CarregaAmbientes();
    void chkMostrarSenha_Click(bool checked);
    void clearPassword();

    QTabWidget *m_tab = nullptr;
    QGroupBox *m_fraCertificado = nullptr;
    QLineEdit *m_txtCertificadoArquivo = nullptr;
    QPushButton *m_cmdSelecionarCertificado = nullptr;
    QLineEdit *m_txtCertificadoSenha = nullptr;
    QCheckBox *m_chkMostrarSenha = nullptr;
    QComboBox *m_cboAmbiente = nullptr;
    QLabel *m_lblCertificadoInfo = nullptr;
};

} // namespace talvora
