#pragma once

#include "common/formulariodocumento.h"

#include <QList>
#include <QString>
#include <QVariant>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace talvora {

class BoundChooser;

// "Exame Toxicologico do Motorista - S-2221": the toxicology exams of professional drivers (table
// Exame_Toxicologico), with the laboratory and the responsible doctor copied into the exam, and the S-2221
// event built from a stored exam. Its texts carry no accents, and it has none of the record form's keys,
// no activation handler and no exit question; its move handler shows every row it lands on, in any mode.
class frmExameToxicologico : public FormularioDocumento
{
    Q_OBJECT

public:
    static inline const QString EmptyDate = QStringLiteral("  /  /    ");

    explicit frmExameToxicologico(QWidget *parent = nullptr);
    ~frmExameToxicologico() override;

    void WriteFields() override;
    void ClearFields() override;
    void LockedFields(bool editable) override;
    Q_INVOKABLE void AtualizaComboEmpresaTox(qint32 codigo);
    Q_INVOKABLE void AtualizaComboFuncionarioTox(qint32 codigo);
    bool UpdateData() override;

    BoundChooser *cboPrestadora() const { return m_cboPrestadora; }
    BoundChooser *cboMedico() const { return m_cboMedico; }
    QLineEdit *mebDatas(int index) const { return index == 0 || index == 1 ? m_mebDatas[index] : nullptr; }
    QLineEdit *txtCodExame() const { return m_txtCodExame; }
    QLineEdit *txtCnpjLab() const { return m_txtCnpjLab; }
    QLineEdit *txtCrmMedico() const { return m_txtCrmMedico; }
    QLineEdit *txtUfCrm() const { return m_txtUfCrm; }
    QLineEdit *txtStatusEsocial() const { return m_txtStatusEsocial; }
    QRadioButton *optApto(int index) const { return index == 0 || index == 1 ? m_optApto[index] : nullptr; }
    QPushButton *cmdGerarXML() const { return m_cmdGerarXML; }

    // The handlers, as the choosers and buttons call them.
    void cboPrestadora_Click();
    void cboMedico_Click();
    void cmdGerarXML_Click();

protected:
    void datPrimaryRS_MoveComplete() override;
    void datPrimaryRS_Error(int number, const QString &description) override;
    void afterLoad() override;

private:
    void SelecionaMedicoTox(const QString &nome);
    void CarregaMedicos();
    bool refuse(const QString &text, QWidget *field);

    BoundChooser *m_cboPrestadora = nullptr;
    BoundChooser *m_cboMedico = nullptr;
    QLineEdit *m_mebDatas[2] = {};
    QLineEdit *m_txtCodExame = nullptr;
    QLineEdit *m_txtCnpjLab = nullptr;
    QLineEdit *m_txtCrmMedico = nullptr;
    QLineEdit *m_txtUfCrm = nullptr;
    QLineEdit *m_txtStatusEsocial = nullptr;
    QRadioButton *m_optApto[2] = {};
    QPushButton *m_cmdGerarXML = nullptr;
    QList<QWidget *> m_labels;
    bool m_medicoAvulso = false;  // the doctor list starts with a stored name no doctor of the register has
};

// The toxicology window, made known to the window registry.
void registerToxicologyWindows();

} // namespace talvora
