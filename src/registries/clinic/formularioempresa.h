#pragma once

#include "common/formulariocadastro.h"

#include <QMap>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace talvora {

class DataControl;

// How the phone boxes of a company record show a stored value and what they store.
namespace CompanyPhone {

// The boxes' masks as the operator sees them, '#' a digit.
inline const QString TelefoneShape = QStringLiteral("(##)####-####");
inline const QString CelularShape = QStringLiteral("(##)#####-####");
// The boxes' input masks: every digit optional, so a partly typed number keeps its positions, and the blanks
// shown as blanks.
inline const QString TelefoneMask = QStringLiteral("(00)0000-0000; ");
inline const QString CelularMask = QStringLiteral("(00)00000-0000; ");
// What a box holds when no digit was typed; also what is stored for it.
inline const QString TelefoneBlank = QStringLiteral("(  )    -    ");
inline const QString CelularBlank = QStringLiteral("(  )     -    ");

// True when `text` has the shape's length, its literals where the shape has them, and a digit or a blank
// in each '#'.
bool fitsShape(const QString &text, const QString &shape);

// The text a phone or fax box shows for a stored value: a masked text as it is, ten bare digits spread over
// the mask (area code of two, two groups of four); anything else, Null included, leaves the box blank ("").
QString telefoneDisplay(const QVariant &stored);

// The text the mobile box shows: a number in the older 13-character form gets a 9 after its area code;
// a 14-character masked text is shown as it is; anything else leaves the box blank (""). A blank old form
// stays blank: the 9 is added only to a number that has digits.
QString celularDisplay(const QVariant &stored);

// What a box's display text stores: the text itself when it holds at least one digit, otherwise `blank`.
QString storedForm(const QString &displayText, const QString &blank);

} // namespace CompanyPhone

// What the clinic record and the provider register share: the same columns over two tables, the same
// control arrays on a "Dados Gerais" page, a code made at the first save (highest + 1 in 16-bit arithmetic,
// read from a second copy of the table), required fields, phone masks, upper case on leaving a field (the
// e-mail box lower case), and Esc inside a text or phone box that closes the window, after cancelling an
// open addition or edit.
class FormularioEmpresa : public FormularioCadastro
{
    Q_OBJECT

public:
    // Indices of `txtFields`, as the windows number them.
    enum TextIndex {
        Codigo = 1, Fantasia = 2, RazaoSocial = 3, Endereco = 4, Bairro = 5, UF = 6, Cidade = 7, Cep = 8,
        Pais = 9, Email = 10, Anotacoes = 11, Atividade = 12, CgcCpf = 13, Inscricao = 14,
    };
    static constexpr int TextCount = 14;
    // Indices of `lblLabels` beyond those of the text boxes, whose labels share their box's index.
    enum LabelIndex { LabelTipo = 15, LabelTelefone = 16, LabelCelular = 17, LabelFax = 18 };
    static constexpr int LabelCount = 18;

    static inline const QString MensagemFantasia = QStringLiteral("O campo 'Nome Fantasia' não pode ficar vazio!");
    static inline const QString MensagemRazaoSocial = QStringLiteral("O campo 'Razão Social' não pode ficar vazio!");
    static inline const QString MensagemEndereco = QStringLiteral("O campo 'Endereço' não pode ficar vazio!");
    static inline const QString MensagemCgcCpf = QStringLiteral("O campo 'CNPJ/CPF'não pode ficar vazio!");

    // The controls, by the index the windows give them (from 1). The notes box (11) is the only
    // multi-line one: txtFields(11) is nullptr and txtAnotacoes() holds it.
    QLineEdit *txtFields(int index) const;
    QPlainTextEdit *txtAnotacoes() const { return m_txtAnotacoes; }
    QLabel *lblLabels(int index) const;
    QLineEdit *MaskEdBox1(int index) const;  // 1 Telefone, 2 Celular, 3 Fax
    QComboBox *Combo(int index) const;       // 1 Tipo
    QRadioButton *Optionbt(int index) const; // 1 Ativo, 2 Inativo

    void LockedFields(bool value) override;
    void ClearFields() override;
    void WriteFields() override;

protected:
    // `table` is the table both copies read; the window places the page from dadosGerais() itself.
    explicit FormularioEmpresa(const QString &table, QWidget *parent = nullptr);

    QWidget *dadosGerais() const { return m_dadosGerais; }
    // Labels beyond the company page (the certificate's) join the array here.
    void addLabel(int index, QLabel *label);
    // The last control of the company page in tab order, for a window that adds controls after it.
    QWidget *lastInTabOrder() const;

    // Novo opens no row and empties the code box: the save makes the code.
    QVariant newKey() override;
    bool validateFields() override;
    // A rule of the window after the required fields (false: it showed why and the save stops).
    virtual bool validateMore() { return true; }
    void fieldsToRow(Recordset &rs) override;

    // A text box's value as stored: Null when it is empty or only blanks, otherwise the text unchanged.
    static QVariant textValue(const QString &text);
    // A column as a text box shows it ("" for Null); throws like Recordset::value.
    static QString columnText(const Recordset &rs, const QString &column);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *textWidget(int index) const;
    int textIndexOf(const QObject *widget) const;
    void applyCaseRule(int index);

    QString m_table;
    DataControl *m_adoEmpr = nullptr;
    QWidget *m_dadosGerais = nullptr;
    QLineEdit *m_txtFields[TextCount + 1] = {};
    QPlainTextEdit *m_txtAnotacoes = nullptr;
    QMap<int, QLabel *> m_lblLabels;
    QLineEdit *m_maskEdBox1[4] = {};
    QComboBox *m_combo1 = nullptr;
    QRadioButton *m_optionbt[3] = {};
};

} // namespace talvora
