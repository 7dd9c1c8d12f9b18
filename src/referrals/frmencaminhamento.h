#pragma once

#include "common/formulariodocumento.h"
#include "referrals/registroencaminhamento.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace talvora {

class BoundChooser;
class Preview_Crystal;
class Recordset;

// "Encaminhamento Externo": the referrals of employees to outside laboratories and clinics (table
// Encaminhamento), one at a time, with the doctor, company, employee and laboratory choosers and the copies
// they make, and the printed guide. Its number box keeps the shown referral's number until a new one is saved.
class frmEncaminhamento : public FormularioDocumento
{
    Q_OBJECT

public:
    explicit frmEncaminhamento(QWidget *parent = nullptr);
    ~frmEncaminhamento() override;

    Q_INVOKABLE void AtualizaComboEmpresaEncaminhamento(qint32 codigo);
    Q_INVOKABLE void AtualizaComboFuncionarioEncaminhamento(qint32 codigo);
    // Moves the doctors' set to that doctor, past its last row when none has the code.
    QVariant PesquisaMedico(qint32 codigo);

    void LockedFields(bool editable) override;
    void ClearFields() override;
    void WriteFields() override;
    bool UpdateData() override;

    // What the controls hold, as the record's rules read them.
    Encaminhamento::TelaEncaminhamento tela() const;

    // The control arrays by index: txtFields 0 to 14 (15 is the multi-line justificativa()), MaskEdBox1 0 to
    // 2, chkFinalidade 0 to 5, chkComplementar 0 to 10, lblLabels 0 to 14.
    QLineEdit *txtFields(int index) const { return m_txt.value(index); }
    QPlainTextEdit *justificativa() const { return m_justificativa; }
    QLineEdit *MaskEdBox1(int index) const { return m_datas.value(index); }
    QCheckBox *chkFinalidade(int index) const { return m_finalidade.value(index); }
    QCheckBox *chkComplementar(int index) const { return m_complementar.value(index); }
    QLabel *lblLabels(int index) const { return m_labels.value(index); }
    BoundChooser *listMedicos() const { return m_listMedicos; }
    BoundChooser *cboLaboratorio() const { return m_cboLaboratorio; }
    QPushButton *btGerarGuia() const { return m_btGerarGuia; }

    // The laboratory chooser's handlers, as a pick runs them; its change as typing runs it.
    void cboLaboratorio_Click();
    void cboLaboratorio_Change(const QString &text);
    // "&Gerar Guia": the preview it showed, nullptr when it refused or failed.
    Preview_Crystal *btGerarGuia_Click();

protected:
    void novoDefaults() override;
    void carregaDadosDaEmpresa(const QVariant &empresa) override;
    void carregaDadosDoFuncionario(qint32 codigo) override;
    void esvaziaFuncionario() override;
    void datPrimaryRS_MoveComplete() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildIdentificacao(QWidget *parent);
    QWidget *buildFinalidade(QWidget *parent);
    QWidget *buildExames(QWidget *parent);
    QWidget *buildJustificativa(QWidget *parent);
    QWidget *buildLaboratorio(QWidget *parent);
    QWidget *buildPrazo(QWidget *parent);
    QLineEdit *makeBox(int index, QWidget *parent);
    QLineEdit *makeDate(int index, QWidget *parent);
    QLabel *makeLabel(int index, const QString &caption, QWidget *parent);
    void carregaListas();
    void CarregaEmpresaEncaminhamento(qint32 codigo);
    void CarregaFuncionarioEncaminhamento(qint32 codigo);
    void CarregaLaboratorio(qint32 codigo);
    void mostraTela(const Encaminhamento::TelaEncaminhamento &t);
    void limitaJustificativa();

    QList<QLineEdit *> m_txt;  // 0 to 14
    QPlainTextEdit *m_justificativa = nullptr;
    QList<QLineEdit *> m_datas;
    QList<QCheckBox *> m_finalidade;
    QList<QCheckBox *> m_complementar;
    QList<QLabel *> m_labels;
    BoundChooser *m_listMedicos = nullptr;
    BoundChooser *m_cboLaboratorio = nullptr;
    QPushButton *m_btGerarGuia = nullptr;
};

// The referral window, made known to the window registry.
void registerReferralWindows();

} // namespace talvora
