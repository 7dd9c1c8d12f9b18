#pragma once

#include "exams/documentoexame.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace talvora {

// "Exame Audiometria": the occupational audiometry exams (table Atestado_Audiometria), one row per exam of
// one employee, with both ears' air and bone thresholds, otoscopy findings, the opinion and the interval to
// the next exam. The controls keep the indices of the exam's field arrays: txtFields 0 to 33 and 35 (32 the
// opinion, a multi-line box), chkMedicao 0 to 7, cmbMedicao 0 to 5, Option1 0 and 1.
class frmAudiometria : public DocumentoExame
{
    Q_OBJECT

public:
    static constexpr int WidthTwips = 11430;
    static constexpr int HeightTwips = 7830;
    static inline const QString EmptyDate = QStringLiteral("  /  /    ");

    // One column and the box that shows it, with the caption the threshold refusal names.
    struct Limiar
    {
        const char *column;
        int index;
        const char *orelha;     // "Orelha Esquerda" or "Orelha Direita"
        const char *via;        // "Via Aérea" or "Via Óssea"
        const char *frequencia; // the heading above the box
    };
    // The 26 threshold boxes in the order they are written: the left ear's air then bone row, the same for
    // the right ear.
    static const QList<Limiar> &limiares();

    explicit frmAudiometria(QWidget *parent = nullptr);
    ~frmAudiometria() override;

    QLineEdit *txtFields(int index) const;      // nullptr for 32 (txtMemo) and 34
    QPlainTextEdit *txtMemo() const { return m_parecer; }
    QString fieldText(int index) const;
    void setFieldText(int index, const QString &text);
    QLineEdit *mebDataNasc() const { return m_mebDataNasc; }
    QCheckBox *chkMedicao(int index) const;
    QComboBox *cmbMedicao(int index) const;
    QRadioButton *Option1(int index) const;
    QComboBox *listTipoExame() const { return m_listTipoExame; }
    QPushButton *cmdImprimir() const { return m_cmdImprimir; }
    void cmdImprimir_Click();

    void LockedFields(bool editable) override;
    void ClearFields() override;
    void WriteFields() override;

    Q_INVOKABLE void AtualizaComboEmpresaAudiometria(qint32 codigo);
    Q_INVOKABLE void AtualizaComboFuncionarioAudiometria(qint32 codigo);

protected:
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    void focusFirstField(bool adding) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *makeText(int index, int maxLength, QWidget *parent);
    QLabel *makeLabel(const QString &text, QWidget *parent);
    QWidget *buildOrelha(bool esquerda, QWidget *parent);
    void txtFields_KeyPress_Enter(int index);

    QLineEdit *m_txt[36] = {};
    QPlainTextEdit *m_parecer = nullptr;
    QLineEdit *m_mebDataNasc = nullptr;
    QCheckBox *m_chk[8] = {};
    QComboBox *m_cmb[6] = {};
    QRadioButton *m_opt[2] = {};
    QButtonGroup *m_grpProximo = nullptr;
    QComboBox *m_listTipoExame = nullptr;
    QPushButton *m_cmdImprimir = nullptr;
    QWidget *m_picAudiograma = nullptr;
    QList<QLabel *> m_labels;
};

} // namespace talvora
