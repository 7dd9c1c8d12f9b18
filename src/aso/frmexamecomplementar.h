#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvora {

// "Adicionar Exame Complementar": picks an exam of the catalogue, or takes a typed description, and its date,
// for one complementary-exam slot of a certificate. The caller sets DataPadrao, runs exec(), reads Confirmado
// and, when it is true, DescricaoExame and DataExame, and then deletes the dialog; the dialog never writes
// to the caller.
class frmExameComplementar : public QDialog
{
    Q_OBJECT

public:
    explicit frmExameComplementar(QWidget *parent = nullptr);

    QString DescricaoExame;  // the description, without blanks at its ends; set by OK
    QString DataExame;       // the date box's text as shown, "dd/MM/yyyy"; set by OK
    QString DataPadrao;      // the date proposed when the dialog opens; today's when it is no date
    bool Confirmado = false; // closed by OK

    // The slot holds at most this many characters.
    static constexpr int MaxDescricao = 100;

    QComboBox *cboExame = nullptr;
    QLineEdit *mebDataExame = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancelar = nullptr;

    void cmdOK_Click();
    void cmdCancelar_Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    bool m_loaded = false;
};

} // namespace talvora
