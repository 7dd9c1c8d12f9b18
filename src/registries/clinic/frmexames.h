#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QTableView;

namespace talvora {

class ActivationWatcher;

class DataControl;
class Recordset;

// The exam catalogue: each provider's exams with price, cost, type and eSocial code. The operator picks a
// provider, sees its exams in the grid and adds, edits or deletes them with the record buttons, whose
// captions carry the mode as in every register. The grid's current row is the exam that Editar and Apagar
// act on; `datPrimaryRS` holds every exam for the toolbar and the search, and its moves change nothing on
// screen.
class frmEXAMES : public QWidget
{
    Q_OBJECT

public:
    explicit frmEXAMES(QWidget *parent = nullptr);
    ~frmEXAMES() override;

    void ClearFields();
    // Loads the provider's exams into the grid, ordered by description. Throws AppError.
    void PreencheExames(qint16 prestadora);
    void FormataGridExames();
    void LockedFields(bool value);
    // Validates and saves the grid's pending row; false when refused or when the database failed.
    bool UpdateData();
    void WriteFields();

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdQuit_Click();
    void Form_Load();
    void Form_Activate();

    // Controls, by the names the rest of the program and the tests find them.
    std::array<QLineEdit *, 5> txtFields{};  // code, description, price, cost, eSocial code
    std::array<QLabel *, 5> lblLabels{};
    QLabel *lblTipoExame = nullptr;
    QLabel *lblPrestadora = nullptr;
    QComboBox *cmbTipoExame = nullptr;
    QComboBox *cmbPrestadoras = nullptr;
    QTableView *gridExames = nullptr;
    DataControl *datPrimaryRS = nullptr;
    DataControl *adoExames = nullptr;
    DataControl *adoPrestadoras = nullptr;
    QWidget *picButtons = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdQuit = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class GridModel;

    void novo();
    void cancelar();
    void editar();
    void cmbPrestadoras_Click();
    void gridExames_DblClick();
    void setModoConsulta();
    void setModoAlteracao();
    bool alterando() const;
    QVariant chosenProvider() const;  // the list's bound code; invalid when no provider is chosen
    void selectProvider(const QVariant &code);
    void loadProviders();
    void refreshProviders();
    void setGridRecordset(const std::shared_ptr<Recordset> &rs);
    void syncGridToRecordset();
    void gridRowChosen(int row);
    void refreshPrimary();
    Recordset &grid();
    void showRow(const Recordset &rs, bool withProvider);
    bool refuse(const QString &text, QWidget *field);
    void placeWindow();

    GridModel *m_model = nullptr;
    bool m_gridLoaded = false;  // PreencheExames has run since the window opened
    QVariant m_gridProvider;    // the provider whose exams the grid holds
    bool m_syncing = false;
    bool m_loaded = false;
    ActivationWatcher *m_activation = nullptr;
};

} // namespace talvora
