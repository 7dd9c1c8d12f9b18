#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvora {

// "Recibo": a receipt typed by hand and tied to no record. The amount in words follows the amount as it is
// typed; "&Recibo" prints what was typed, "&Em Branco" the same receipt empty, to be filled in by hand.
// Nothing is stored.
class frm_Recibo : public QWidget
{
    Q_OBJECT

public:
    explicit frm_Recibo(QWidget *parent = nullptr);

    QGroupBox *Frame1 = nullptr;
    QLabel *lblTitulo = nullptr;
    QLineEdit *total = nullptr;
    QLineEdit *nome = nullptr;
    QLineEdit *valor = nullptr;
    QLineEdit *referencia = nullptr;
    QLineEdit *referencia2 = nullptr;
    QLineEdit *cidade = nullptr;
    QLineEdit *mebData = nullptr;
    QLineEdit *assinatura = nullptr;
    QPushButton *cmdPreview = nullptr;      // "&Recibo"
    QPushButton *LaVolpeButton2 = nullptr;  // "&Em Branco"
    QPushButton *LaVolpeButton1 = nullptr;  // "&Cancelar"

    void cmdPreview_Click();
    void LaVolpeButton2_Click();
    void LaVolpeButton1_Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void total_KeyUp();

    bool m_loaded = false;
};

// Makes "frm_Recibo" known to the window registry, for the menu entry "Criar Recibo".
void registerFreeReceiptWindow();

} // namespace talvora
