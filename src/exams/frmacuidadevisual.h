#pragma once

#include "exams/documentoexame.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvora {

// "Ficha de Acuidade Visual": the visual-acuity examinations (table Atestado_Acuidade_Visual), each with its
// near, far and colour-vision tests (a result, a second yes/no value and a date), the examining doctor first.
// The controls keep the indices of the record's arrays: txtFields 1 to 7 (2 and 4 the hidden names),
// MaskEdBox1 0 to 3 (0 the birth date, 1 to 3 the tests' dates), Combo1 and Combo2 0 to 2, lblLabels 0 to 3.
class frmAcuidadeVisual : public DocumentoExame
{
    Q_OBJECT

public:
    static constexpr int WidthTwips = 11000;
    static constexpr int HeightTwips = 6300;
    static inline const QString EmptyDate = QStringLiteral("  /  /    ");
    static const QString Descricoes[3];  // the three tests as the frames describe them

    explicit frmAcuidadeVisual(QWidget *parent = nullptr);
    ~frmAcuidadeVisual() override;

    QLineEdit *txtFields(int index) const;  // 1 to 7
    QLineEdit *MaskEdBox1(int index) const;  // 0 to 3
    QComboBox *Combo1(int index) const;      // results, 0 to 2
    QComboBox *Combo2(int index) const;      // lenses (colour: "Normal:"), 0 to 2
    QPushButton *btImprimirASO() const { return m_btImprimirASO; }

    void LockedFields(bool editable) override;
    void ClearFields() override;
    void WriteFields() override;
    // The doctor decides whether there is a record: without one, Editar and Salvar refuse.
    void cmdUpdate_Click() override;

    Q_INVOKABLE void AtualizaComboEmpresaAAV(qint32 codigo);
    Q_INVOKABLE void AtualizaComboFuncionarioAAV(qint32 codigo);

protected:
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    bool deleteGuard() override;
    void focusFirstField(bool adding) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *makeText(int index, int maxLength, QWidget *parent);
    QLineEdit *makeDate(int index, QWidget *parent);
    QWidget *buildExame(int index, QWidget *parent);
    // "&Imprimir": refused without a doctor or a stored record; the print itself follows the refusal.
    void imprimir();

    QLineEdit *m_txt[8] = {};
    QLineEdit *m_mask[4] = {};
    QComboBox *m_combo1[3] = {};
    QComboBox *m_combo2[3] = {};
    QPushButton *m_btImprimirASO = nullptr;
    QList<QLabel *> m_labels;  // the captions LockedFields switches: lblLabels 0 to 3
};

} // namespace talvora
