#pragma once

#include "common/formulariodocumento.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QCloseEvent;
class QLineEdit;
class QPlainTextEdit;

namespace talvora {

class BoundChooser;
class Recordset;

// What the audiometry and visual-acuity windows share: one exam of one employee, the company, employee and
// doctor choosers with their look-ups, the two refreshers that the company and employee windows call when
// they close, the keys of their boxes, and browsing with the main window's toolbar (whose search moves this
// window's own set, so the activation takes nothing from the search hand-off).
class DocumentoExame : public FormularioDocumento
{
    Q_OBJECT

public:
    ~DocumentoExame() override;

    BoundChooser *listMedicos() const { return m_listMedicos; }

    // Moves the doctors' set to that doctor (past its last row when none has the code): the print reads it.
    void PesquisaMedico(qint32 codigo);
    // The logo file the settings row names now ("" when none, or when the row cannot be read): a print reads
    // it at that moment, whatever the settings said when the window opened.
    QString logomarca() const;

    // A window of fixed size asks for that size, whatever its layout would like: its frame is made from it.
    QSize sizeHint() const override;

    // The doctor chosen, as a click on the list runs it.
    void listMedicos_Click();

    // A whole number of a code box or a bound value; nullopt when the text is no whole number of 32 bits.
    static std::optional<qint32> codigo(const QVariant &value);
    // A threshold or other number typed in the Brazilian form; nullopt when empty or not a number.
    static std::optional<double> numero(const QString &text);
    // A masked date box: nullopt when it holds no digit (blank), an invalid QDate when it holds a date
    // that is incomplete or impossible.
    static std::optional<QDate> dataDaCaixa(const QLineEdit *box);

protected:
    explicit DocumentoExame(QWidget *parent = nullptr);

    // The boxes the choosers fill. The CNPJ box is optional; `limpaAoEscolherFuncionario` are further boxes
    // that a chosen employee empties before its data comes in.
    struct Identificacao
    {
        QLineEdit *codigoEmpresa = nullptr;
        QLineEdit *nomeEmpresa = nullptr;
        QLineEdit *cnpj = nullptr;
        QLineEdit *codigoFuncionario = nullptr;
        QLineEdit *nomeFuncionario = nullptr;
        QLineEdit *cpf = nullptr;
        QLineEdit *nascimento = nullptr;
        QList<QLineEdit *> limpaAoEscolherFuncionario;
    };
    void setIdentificacao(const Identificacao &boxes);
    const Identificacao &identificacao() const { return m_id; }

    // The company, employee and doctor choosers, made by the window within its layout's parent.
    void criaChoosers(QWidget *parent);
    // The window's own data beside its set, read when it opens: the company and doctor lists, the logo.
    void carregaListas();

    // Keys of the window's boxes. A text box: whole text selected on entering, Up/Down/Enter move, Esc
    // cancels an open addition or edit and closes the window, upper case on leaving. A date box of the
    // visual-acuity kind gets the same keys without the upper case; `escFecha` false leaves Esc to the
    // window (cancels, or closes when nothing is open).
    void addTextBox(QLineEdit *box);
    void addTextBox(QPlainTextEdit *box);
    void addDateBox(QLineEdit *box, bool escFecha);

    // The company's name (and CNPJ) by its code into the identification boxes; a code no company has
    // leaves them empty.
    void CarregaEmpresa(qint32 codigo);
    // The employee of the chosen company by its code: its name, CPF and birth date.
    void CarregaFuncionario(qint32 codigo);
    // Selects the stored company and employee in the lists without running their choice.
    void mostraEscolhidos();

    void carregaDadosDaEmpresa(const QVariant &empresa) override;
    void carregaDadosDoFuncionario(qint32 codigo) override;
    void esvaziaFuncionario() override;

    void datPrimaryRS_MoveComplete() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    static QString dateText(const QVariant &value);  // a stored date as "dd/MM/yyyy"; "" for none
    static QString plainCode(const QVariant &value); // a stored code as a plain number

private:
    void upperCase(QObject *box);

    BoundChooser *m_listMedicos = nullptr;
    Identificacao m_id;
    QList<QObject *> m_upperCase;
    QList<QPointer<QPlainTextEdit>> m_memos;
};

} // namespace talvora
