#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace talvora {

class ActivationWatcher;
class BoundChooser;
class GradeLista;
class GradeListaModel;

// "Funcionários": the employees of every client company or of one, narrowed to the names that hold a typed
// text, from which the operator opens an employee in the employee window, starts a new employee or a new
// company, and deletes an employee. It has no record of its own and closes without asking.
class frmFuncionarios_Pesquisar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString ExibirTodas = QStringLiteral("-- Exibir Todas --");
    static inline const QString MensagemSelecioneEmpresa = QStringLiteral("Favor selecionar a empresa!");
    // What the company filter and the list show when they could not be read; the filter's text is short
    // enough to be read whole in its box, and the list's row says what to do.
    static inline const QString EmpresasNaoLidas = QStringLiteral("Empresas não lidas");
    static inline const QString FuncionariosNaoLidos =
        QStringLiteral("Não foi possível ler os funcionários; clique em \"Atualizar\" para tentar novamente.");

    explicit frmFuncionarios_Pesquisar(QWidget *parent = nullptr);
    ~frmFuncionarios_Pesquisar() override;

    // Rebuilds the company list and keeps the company filter.
    Q_INVOKABLE void CarregaEmpresas();
    // Rebuilds the company list; a code above 0 becomes the filter and its employees are listed.
    Q_INVOKABLE void AtualizaComboEmpresa(qint32 codEmpresa);
    // Reloads the grid with the company filter and the name text.
    Q_INVOKABLE void CarregaFuncionarios();

    void Form_Activate();
    void cboEmpresa_Click();
    void cmdTodasEmpresas_Click();
    void cmdNovaEmpresa_Click();
    void cmdPesquisarFuncionario_Click();
    void cmdAtualizar_Click();
    void grdFuncionarios_Click();
    void grdFuncionarios_DblClick();
    void cmdCadastrarFuncionario_Click();
    void cmdEditar_Click();
    void cmdExcluir_Click();

    qint32 filtro() const { return m_filtro; }

    BoundChooser *cboEmpresa() const { return m_cboEmpresa; }
    QLineEdit *txtPesquisaNome() const { return m_txtPesquisaNome; }
    GradeLista *grdFuncionarios() const { return m_grid; }
    QGroupBox *Frame1() const { return m_frame1; }
    QGroupBox *Frame2() const { return m_frame2; }
    QPushButton *cmdTodasEmpresas() const { return m_cmdTodasEmpresas; }
    QPushButton *cmdNovaEmpresa() const { return m_cmdNovaEmpresa; }
    QPushButton *cmdAtualizar() const { return m_cmdAtualizar; }
    QPushButton *cmdPesquisarFuncionario() const { return m_cmdPesquisarFuncionario; }
    QPushButton *cmdCadastrarFuncionario() const { return m_cmdCadastrarFuncionario; }
    QPushButton *cmdEditar() const { return m_cmdEditar; }
    QPushButton *cmdExcluir() const { return m_cmdExcluir; }

    // The list's order: the employees without a name first, then by name; within a name by company and code.
    enum class Trecho { SemNome, ComNome };
    // One slice of the employee query in the list's order, for a company filter and a name condition, each
    // bound when present; `depois`: the slice starts after a row whose place is bound next (the name, twice,
    // for the named rows; the company, twice, and the code); the slice's size is bound last. `acima`: the
    // slice goes the other way, nearest first, and starts before that row.
    static QString consulta(bool porEmpresa, bool porNome, Trecho trecho, bool depois, bool acima = false);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CarregaImagensBotoes();
    void ConfiguraGridFuncionarios();
    void AjustaColunasGridFuncionarios();
    void Form_Resize();
    // Places a control by its twips within its parent.
    void place(QWidget *w, int left, int top, int width, int height) const;
    void placeInFrame1(QWidget *w, int left, int top, int width, int height) const;
    int twips(int pixels) const;
    int pixels(int twips) const;
    // The employee code and company of the current grid row; false when there is none to act on.
    bool funcionarioAtual(qint32 *codFunc, qint32 *codEmpresa) const;

    struct Leitura;
    // Adds up to `count` rows after the last one read; false when none remain or the read failed.
    bool leFatia(Leitura &leitura, GradeListaModel &model, int count);
    // The employee opened from the list.
    struct Aberto
    {
        qint32 codFunc = 0;
        qint32 codEmpresa = 0;
    };
    // Fills the grid from that employee's place as saved, its row current; false, with nothing read, when
    // it is no longer in the list.
    bool posicionaEm(const Aberto &aberto, const Leitura &base);

    ActivationWatcher *m_activation = nullptr;
    qint32 m_filtro = 0;
    QHash<qint32, QString> m_razaoSocial;  // the companies' names, by code, as the list read them
    Aberto m_aberto;
    bool m_lidoAgora = false;  // the list was read in this turn of events
    bool m_empresasLidas = true;  // the company filter was read at its last reading
    int m_titleShift = 0;    // pixels that the top frame's controls stand lower, below its caption
    int m_captionShift = 0;  // twips that the new-company button is wider, and the controls to its right move
    QGroupBox *m_frame1 = nullptr;
    QGroupBox *m_frame2 = nullptr;
    BoundChooser *m_cboEmpresa = nullptr;
    QPushButton *m_cmdTodasEmpresas = nullptr;
    QPushButton *m_cmdNovaEmpresa = nullptr;
    QPushButton *m_cmdAtualizar = nullptr;
    QLineEdit *m_txtPesquisaNome = nullptr;
    QPushButton *m_cmdPesquisarFuncionario = nullptr;
    GradeLista *m_grid = nullptr;
    QPushButton *m_cmdCadastrarFuncionario = nullptr;
    QPushButton *m_cmdEditar = nullptr;
    QPushButton *m_cmdExcluir = nullptr;
};

} // namespace talvora
