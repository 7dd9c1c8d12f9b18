#pragma once

#include "common/formulariodocumento.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QResizeEvent;
class QTabWidget;
class QTableWidget;

namespace talvora {

class BoundChooser;

// "Atestado de saúde ocupacional - ASO": the occupational health certificates (table ASO), browsed with the
// main window's toolbar, shown exactly as saved, opened by id from the exam history and the cash book,
// started, cancelled and deleted. The controls keep the indices of the certificate's field arrays:
// txtFields 0 to 34 (25 and 27 are the two multi-line boxes), MaskEdBox1 0 to 9 (0 to 7 the hidden dates of
// the eight complementary-exam slots, 8 the birth date, 9 the exam date).
class frmASO : public FormularioDocumento
{
    Q_OBJECT

public:
    static constexpr int WidthTwips = 11280;
    static constexpr int HeightTwips = 8600;
    static constexpr int TextCount = 35;
    static constexpr int DateCount = 10;
    static inline const QString EmptyDate = QStringLiteral("  /  /    ");
    // What the choosers leave in the hidden name boxes when a code finds no company or employee.
    static inline const QString EmpresaNaoCadastrada = QStringLiteral("Emprsa não cadastrada!");
    static inline const QString FuncionarioNaoEncontrado = QStringLiteral("Funcionário não encontrado!");

    explicit frmASO(QWidget *parent = nullptr);
    ~frmASO() override;

    // The text boxes; nullptr for the multi-line boxes 25 and 27, which txtMemo() gives.
    QLineEdit *txtFields(int index) const;
    QPlainTextEdit *txtMemo(int index) const;
    // The text of any box of the array, and setting it.
    QString fieldText(int index) const;
    void setFieldText(int index, const QString &text);
    QLineEdit *MaskEdBox1(int index) const;
    QCheckBox *chkRiscos(int index) const;  // 0 to 7
    QCheckBox *chkExame(int index) const;   // 0 to 6
    QRadioButton *optExames(int index) const;  // 0 to 5
    QRadioButton *optApto(int index) const;    // 0 to 2
    QCheckBox *chkTrabalhoAltura() const { return m_chkTrabalhoAltura; }
    QCheckBox *chkTrabalhoConfinado() const { return m_chkTrabalhoConfinado; }
    QCheckBox *chkPago() const { return m_chkPago; }
    BoundChooser *listMedicos() const { return m_listMedicos; }
    QTabWidget *SSTab1() const { return m_tab; }
    QTableWidget *grdExamesComplementares() const { return m_grid; }
    QPushButton *cmdGerarXMLESocial() const { return m_cmdGerarXMLESocial; }
    QPushButton *cmdFicha_Clinica() const { return m_cmdFichaClinica; }
    QPushButton *btImprimirASO() const { return m_btImprimirASO; }
    QPushButton *cmdAdicionarExame() const { return m_cmdAdicionarExame; }
    QPushButton *cmdExcluirExame() const { return m_cmdExcluirExame; }

    bool PreenchendoRiscos = false;

    void LockedFields(bool editable) override;
    void ClearFields() override;
    void WriteFields() override;
    bool UpdateData() override;
    void Form_Activate() override;

    // Called by the client-company window when it closes, with the company it shows (0: none). While a
    // certificate is added or edited the company is chosen and its data, risks and employees loaded; while
    // the window browses only the lists are read again, and the stored certificate stays as saved.
    Q_INVOKABLE void AtualizaComboEmpresaASO(qint32 codigo);
    // The same from the employee window, with the employee it shows.
    Q_INVOKABLE void AtualizaComboFuncionarioASO(qint16 codigo);
    // Whole years from the birth date to today (the clock's), a birth on 29 February counting as reached on
    // 28 February of a common year; negative for a date after today.
    static qint16 CalculaIdade(const QDate &nascimento);
    static qint16 idadeEm(const QDate &nascimento, const QDate &hoje);
    void CarregaGridExamesComplementares();
    // The slot number (1 to 8) a grid row carries; 0 for none.
    int slotOfRow(int row) const;
    // The first slot (1 to 8) without a description; 0 when all eight hold one.
    int ProximoExameLivre() const;

    // The hidden search buttons: the search window over every company or every employee, for a pick that
    // the activation takes.
    void cmdPesquisaEmpresa_Click();
    void cmdPesquisaFuncionario_Click();
    void MaskEdBox1_LostFocus(int index);
    void cmdAdicionarExame_Click();
    void cmdExcluirExame_Click();

    // Field rules.
    void txtFields_LostFocus(int index);
    void chkRiscos_Click(int index);
    void chkExame_Click(int index);
    void optApto_Click(int index);
    void grdExamesComplementares_Click();

    // "&Imprimir ASO": the saved certificate in its report viewer.
    void btImprimirASO_Click();
    // "&Ficha Clínica": the saved certificate's clinical record in its report viewer.
    void cmdFicha_Clinica_Click();
    // "Gerar XML eSocial": the saved certificate's S-2220 event, stored, copied into the "eSocial" folder and
    // shown in the XML manager.
    void cmdGerarXMLESocial_Click();

protected:
    void novoDefaults() override;
    bool validateFields() override;
    void fieldsToRow(Recordset &rs) override;
    // A company chosen brings its name, CNPJ and risks; an employee its name, CPF, birth date and age.
    void carregaDadosDaEmpresa(const QVariant &empresa) override;
    void carregaDadosDoFuncionario(qint32 codigo) override;
    void esvaziaFuncionario() override;
    void focusFirstField(bool adding) override;
    void datPrimaryRS_MoveComplete() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildIdentificacao();
    QWidget *buildTabs();
    QWidget *buildResultado();
    QWidget *buildRodape();
    QLineEdit *makeText(int index, int maxLength, QWidget *parent);
    QLineEdit *makeDate(int index, QWidget *parent);
    void CarregaEmpresaASO();
    void CarregaRiscosEmpresa(const QVariant &codigo);
    void CarregaFuncionarioASO(qint32 codigo);
    // The employee's own facts shown: CPF, birth date and the age counted from it.
    void limpaDadosDoFuncionario();
    void abrePesquisa(qint16 tipo, const QString &sql, const QString &caption);
    // A focus-out that moves the focus to another control of this window (not a message box or another
    // window coming to the front).
    bool focoFicaNaJanela(QObject *watched, QEvent *event) const;
    void Form_Resize();
    void selectExamRow(int row);
    // The company's coordinating doctor as the certificate stores it: name and CRM (at most 10 characters).
    QPair<QString, QString> medicoCoordenador() const;

    QLineEdit *m_txt[TextCount] = {};
    QPlainTextEdit *m_memo25 = nullptr;
    QPlainTextEdit *m_memo27 = nullptr;
    QLineEdit *m_mask[DateCount] = {};
    QCheckBox *m_chkRiscos[8] = {};
    QCheckBox *m_chkExame[7] = {};
    QRadioButton *m_optExames[6] = {};
    QRadioButton *m_optApto[3] = {};
    QButtonGroup *m_grpExames = nullptr;
    QButtonGroup *m_grpApto = nullptr;
    QCheckBox *m_chkTrabalhoAltura = nullptr;
    QCheckBox *m_chkTrabalhoConfinado = nullptr;
    QCheckBox *m_chkPago = nullptr;
    BoundChooser *m_listMedicos = nullptr;
    QPushButton *m_cmdPesquisaEmpresa = nullptr;
    QPushButton *m_cmdPesquisaFuncionario = nullptr;
    QTabWidget *m_tab = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_cmdAdicionarExame = nullptr;
    QPushButton *m_cmdExcluirExame = nullptr;
    QPushButton *m_cmdGerarXMLESocial = nullptr;
    QPushButton *m_cmdFichaClinica = nullptr;
    QPushButton *m_btImprimirASO = nullptr;
    QList<QWidget *> m_labels;  // the captions LockedFields switches with their boxes
};

// The certificate window, made known to the window registry.
void registerAsoWindows();

} // namespace talvora
