#pragma once

#include "finance/cashbook.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QWidget>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QToolBar;

namespace talvora {

class ActivationWatcher;
class BoundChooser;

// "Movimento...": the cash book. The fees of the certificates of a period, filtered by situation and company
// and ordered by the chosen column, with a running balance and a total; the toolbar (and F1 to F5) opens a
// new certificate, deletes, settles, and prints the receipt and the listing of the entry in the current row.
// While it is the active window the main window's navigation and search buttons are off.
//
// The grid is numbered as the book has always numbered it: row 0 the headers (the view's header), entries
// from row 1, the total line after them; an empty fill has four rows. The entry number of a row is the text
// of its column 1.
class frmCaixa : public QWidget
{
    Q_OBJECT

public:
    static inline const QString MensagemDataInicial = QStringLiteral("Você precisa prencher a data inicial!");
    static inline const QString MensagemDataFinal = QStringLiteral("Você precisa prencher a data final!");
    static inline const QString MensagemDataInvalida = QStringLiteral("Data inválida!");
    static inline const QString MensagemSelecioneLinha = QStringLiteral("Voce precisa selecionar uma linha para excluir!");
    static constexpr int MinimumWidthTwips = 12300;
    static constexpr int MinimumHeightTwips = 7000;
    static constexpr int GridWidthMarginTwips = 550;
    static constexpr int GridHeightMarginTwips = 2500;

    explicit frmCaixa(QWidget *parent = nullptr);
    ~frmCaixa() override;

    // The public members.
    Q_INVOKABLE void Preenche_Grid(qint16 order, const QDate &start, const QDate &end);
    Q_INVOKABLE void Excluir_Lancamento();
    Q_INVOKABLE void Baixa_Lancamento();
    Q_INVOKABLE void Imprimi_Recibo();
    Q_INVOKABLE void Imprimi_Exames();
    // The receipt of the entry `entry` from the grid's current row, in the viewer.
    void MostraReciboCli(qint32 entry);

    // The statement of the last fill with its values, period and situation; empty before the first fill.
    const std::optional<CashBook::Query> &datReceber() const { return m_datReceber; }

    // The grid by the book's numbering.
    int Rows() const;
    int Row() const;          // the current row; 0 when there is none
    void setRow(int row);
    QString TextMatrix(int row, int column) const;
    CashBookModel *gridModel() const { return m_model; }
    QColor gridLineColor() const { return m_gridLineColor; }

    // The controls, by the names the window gives them.
    QToolBar *Toolbar1() const { return m_toolbar; }
    QAction *toolbarButton(int index) const;  // 1 to 5
    QLineEdit *mebInicio() const { return m_mebInicio; }
    QLineEdit *mebFim() const { return m_mebFim; }
    QComboBox *listMeses() const { return m_listMeses; }
    QComboBox *cmbSit() const { return m_cmbSit; }
    QComboBox *cmbOrdem() const { return m_cmbOrdem; }
    BoundChooser *cmbCad() const { return m_cmbCad; }
    QCheckBox *Check2() const { return m_check2; }
    QCheckBox *Check3() const { return m_check3; }
    QWidget *Command1() const { return m_command1; }
    QProgressBar *progresso() const { return m_progresso; }
    QTableView *grid_receita() const { return m_grid; }

    // The month list's items for a day: three months before to three after, "jan/2027" (no dot).
    static QStringList monthItems(const QDate &today);
    static QString monthAbbreviation(int month);

    // The handlers the controls and keys run.
    void Form_Activate();
    void Command1_Click();
    void listMeses_Click(int index);
    void Check2_Click();
    void Check3_Click();
    void cmbCad_Change();
    void grid_receita_DblClick();
    void Toolbar1_ButtonClick(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // What set off a refresh: they differ in their messages and in where the focus goes.
    enum class Trigger { Atualizar, Ativacao, Empresa, Situacao, Ordem, Enter };

    void Form_Load();
    void Form_Deactivate();
    void refresh(Trigger trigger);
    // After a deletion or a settlement: the period of the last fill, whatever the boxes hold.
    void refreshLastPeriod();
    void refreshAfterSaidFailure();
    qint16 orderCode() const;
    bool handleFunctionKey(int key);
    void layoutControls();

    CashBookModel *m_model = nullptr;
    std::optional<CashBook::Query> m_datReceber;
    QColor m_gridLineColor;

    QToolBar *m_toolbar = nullptr;
    QLineEdit *m_mebInicio = nullptr;
    QLineEdit *m_mebFim = nullptr;
    QComboBox *m_listMeses = nullptr;
    QComboBox *m_cmbSit = nullptr;
    QComboBox *m_cmbOrdem = nullptr;
    BoundChooser *m_cmbCad = nullptr;
    QCheckBox *m_check2 = nullptr;
    QCheckBox *m_check3 = nullptr;
    QWidget *m_command1 = nullptr;
    QProgressBar *m_progresso = nullptr;
    QTableView *m_grid = nullptr;
    QWidget *m_top = nullptr;

    ActivationWatcher *m_activation = nullptr;
    bool m_loaded = false;
    bool m_refreshing = false;
    // "Atualizar..." clicked: a fill that fails again is said again.
    bool m_retryAsked = false;
    bool m_failureSaid = false;  // a refresh after a failure already said: its own failure adds no box
    // The activation's date message is shown once until the window is left for another one.
    bool m_activationMessageShown = false;
};

} // namespace talvora
