#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

namespace talvora {

class BoundChooser;

// What the billing reports print over: one provider's invoices dated from `inicio` to `fim`, both included.
struct PeriodoFaturamento
{
    qint32 prestadora = 0;
    QString nomePrestadora;  // as the chooser shows it
    QDate inicio;
    QDate fim;
    QString textoInicio;     // the period boxes' texts as shown, "dd/MM/yyyy"
    QString textoFim;
};

// The modal dialog the billing print and the exam-cost report share: a provider and a period, proposed as the
// first day of this month to today, "&Imprimir" and "&Cancelar".
class frmFaturamento_Periodo : public QDialog
{
    Q_OBJECT

public:
    BoundChooser *cmbPrestadoras = nullptr;
    QLineEdit *mebDataInicial = nullptr;
    QLineEdit *mebDataFinal = nullptr;
    QPushButton *cmdImprimir = nullptr;
    QPushButton *cmdQuit = nullptr;

    virtual void cmdImprimir_Click() = 0;
    void cmdQuit_Click();

protected:
    frmFaturamento_Periodo(const QString &className, const QString &caption, QWidget *parent);
    void Form_Load();
    // The provider and the period, or nullopt after the message that refused them (the focus on the box).
    std::optional<PeriodoFaturamento> confere();
};

} // namespace talvora
