#pragma once

#include "common/datacontrol.h"
#include "common/recordset.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;

namespace talvora {

class ActivationWatcher;

class AppError;

// The record form: a child window over one table that shows one row at a time and adds, edits, saves,
// cancels and deletes rows with four buttons whose captions are the window's mode. A register window
// derives from it and gives its record source and key rule, its fields, its validations and its delete
// guard; the behaviour of the buttons, keys, placement, search pick-up and closing lives here.
//
// There is no mode variable: the captions of `cmdAdd` and `cmdUpdate` are the mode, so that the toolbar
// and other windows read it the same way from any window that follows the naming contract.
class FormularioCadastro : public QWidget
{
    Q_OBJECT

public:
    enum class Modo { ModoConsulta, ModoInclusao, ModoEdicao };
    // How Novo makes a key: the highest key + 1 in 16-bit arithmetic, or the table's autonumber.
    enum class KeyRule { LastPlusOne, AutoNumber };
    // How a text box's text becomes a column value and back.
    enum class FieldKind {
        Text,     // as typed ("" stays ""); a masked box gives its text with the mask's blanks
        Integer,  // "" is Null; anything but a whole number is a type mismatch
        Date,     // dd/MM/yyyy; a box without digits is Null
        Amount,   // "1.234,56"; "" is Null
    };

    static inline const QString CaptionNovo = QStringLiteral("&Novo");
    static inline const QString CaptionEditar = QStringLiteral("&Editar");
    static inline const QString CaptionCancelar = QStringLiteral("&Cancelar");
    static inline const QString CaptionSalvar = QStringLiteral("&Salvar");
    static inline const QString CaptionApagar = QStringLiteral("&Apagar");
    static inline const QString CaptionSair = QStringLiteral("&Sair");

    explicit FormularioCadastro(QWidget *parent = nullptr);
    ~FormularioCadastro() override;

    // The mode as the captions show it; adding and editing differ by whether a new row is open.
    Modo modo() const;
    // For any window of the contract: its `cmdAdd` shows "&Cancelar" (an addition or edit is open).
    static bool incluindoOuEditando(const QWidget *window);

    // The public members of every record form.
    virtual void LockedFields(bool value);
    virtual void ClearFields();
    virtual void WriteFields();
    // Validates and saves; false when a validation refused or the database failed (the mode stays).
    virtual bool UpdateData();

    // The buttons' handlers; cmdAdd_Click also opens the window in ModoInclusao for other windows.
    // Virtual, so that a window's own rules hold on every path: the buttons, the keys and calls by name.
    Q_INVOKABLE virtual void cmdAdd_Click();
    virtual void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdQuit_Click();

    // Opening: runs once, at the first show or at the first handler called before it.
    void Form_Load();
    // Activation: the window came to the front of the main window's child windows.
    virtual void Form_Activate();

    DataControl *datPrimaryRS() const { return m_data; }
    std::shared_ptr<Recordset> recordset() const;

    QWidget *picButtons() const { return m_picButtons; }
    QPushButton *cmdAdd() const { return m_cmdAdd; }
    QPushButton *cmdUpdate() const { return m_cmdUpdate; }
    QPushButton *cmdDelete() const { return m_cmdDelete; }
    QPushButton *cmdQuit() const { return m_cmdQuit; }

    // The data-error message: number, description and the advice, one per line, critical icon, no title.
    static void MensagemErroDados(const AppError &error);
    static void MensagemErroDados(int number, const QString &description);
    // The same without accents: "Codigo do Erro: ", "Descricao: ".
    static void MensagemErroDadosSemAcentos(int number, const QString &description);
    // "Sr(a). " and the operator, then "Deseja sair do formulário atual?"; true for Yes.
    static bool ConfirmaSaidaFormulario();

    // The key after `lastKey` in 16-bit arithmetic; throws NumeracaoEsgotada (the overflow error, 6) beyond
    // 32767.
    static qint16 lastPlusOne(const QVariant &lastKey);
    // A save refused because every code of `table` is taken: which record could not be numbered, that the
    // highest code is used, and that what was typed stays. Information icon, title "Atenção!".
    static void MensagemNumeracaoEsgotada(const QString &table);

protected:
    // What the concrete window declares in its constructor.
    void setRecordSource(const RecordSource &source, KeyRule rule = KeyRule::LastPlusOne);
    QWidget *body() const { return m_body; }  // the area above the buttons, for the window's own layout
    void setKeyField(QLineEdit *edit, QLabel *label, const QString &column, int digits = 0);
    void addField(QLineEdit *edit, QLabel *label, const QString &column, FieldKind kind = FieldKind::Text,
                  int digits = 0);
    void addField(QPlainTextEdit *edit, QLabel *label, const QString &column);
    void addField(QCheckBox *box, const QString &column);
    void addInput(QWidget *input);        // another input that LockedFields switches; the window copies it
    void setFirstField(QWidget *field);   // where Novo and Editar put the focus
    void setConfirmaSaida(bool asks);     // false: the window closes without asking, dropping what is open
    void setOpensPendingRow(bool opens);  // false: Novo opens no row; UpdateData adds it at the save
    // Esc inside this box cancels an open addition or edit and then closes the window, unasked since nothing
    // is open any more; elsewhere Esc only cancels, and closes the window when nothing is open.
    void addEscClosingBox(QWidget *box);
    // false: none of the record form's keys work in this window (no select-all on entry, no moving by Enter,
    // Up or Down, no Esc); true by default.
    void setKeyboardRules(bool on);
    // true: the data-error message is worded without accents ("Codigo do Erro: ", "Descricao: ").
    void setMensagemErroSemAcentos(bool on);
    // The deletion's texts: the question's title, the success message and its title.
    void setTextosExclusao(const QString &tituloPergunta, const QString &sucesso, const QString &tituloSucesso);
    // true: on a set without a current row the deletion asks first, and Yes reports the missing row.
    void setPerguntaAntesDeFalharExclusao(bool on);
    // false: the opening leaves the window where the child area puts it.
    void setPlacedOnLoad(bool on);
    // Select-all on focus; Up, Down and Enter move like Shift+Tab and Tab; Enter is swallowed.
    void installTextKeys(QLineEdit *edit);

    // top = (screen height − height) / 2 − up, left = (screen width − width) / 2 − left, in twips, within the
    // main window's child area and never outside it.
    void placeWindow(int upTwips, int leftTwips = 1000);

    // The window's own rules.
    // By the key rule: the highest key stored now + 1, or Null for an autonumber.
    virtual QVariant newKey();
    virtual void novoDefaults() {}                // Novo, after ClearFields: the values a new record starts with
    virtual bool validateFields() { return true; }  // shows its own message and focuses the field
    virtual void fieldsToRow(Recordset &rs);      // the declared fields into the row
    // Runs before the current row is checked, so it sees an empty set too; false: refused (the window showed why).
    virtual bool deleteGuard() { return true; }
    // Asked again once the operator has confirmed the deletion: what it guards may have changed meanwhile.
    virtual bool deleteGuardConfirmed() { return true; }
    virtual void datPrimaryRS_MoveComplete();
    virtual void datPrimaryRS_Error(int number, const QString &description);
    // Novo (adding) and Editar put the focus on the first field.
    virtual void focusFirstField(bool adding);
    // The window's set over its record source, before it reads any row.
    virtual std::shared_ptr<Recordset> createRecordset(const RecordSource &source) const;
    // Form_Load is running: the first reading of the set, which Form_Load shows itself afterwards.
    bool isLoading() const { return m_loading; }
    // Form_Load has read the set and shown its first row.
    virtual void afterLoad() {}
    // The data-error message in this window's wording.
    void mostraErroDados(const AppError &error) const;
    void mostraErroDados(int number, const QString &description) const;

    QString keyText(const QVariant &key) const;   // the key as the key field shows it

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Field
    {
        QPointer<QWidget> widget;
        QPointer<QLabel> label;
        QString column;
        FieldKind kind = FieldKind::Text;
        int digits = 0;
        bool key = false;
    };

    void novo();
    void cancelar();
    void editar();
    void Form_KeyDown_Escape();
    void closeForm();
    void setModoConsulta();
    void setModoAlteracao();
    void installKeyPreview();
    void showValuesFromStart();
    QMdiSubWindow *subWindow() const;
    Recordset &rs() const;
    QWidget *firstField() const;
    const Field *keyField() const;
    QString keyColumn() const;
    void writeField(const Field &field);
    QVariant readField(const Field &field) const;
    QString shownContent(const Field &field) const;

    DataControl *m_data = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_picButtons = nullptr;
    QPushButton *m_cmdAdd = nullptr;
    QPushButton *m_cmdUpdate = nullptr;
    QPushButton *m_cmdDelete = nullptr;
    QPushButton *m_cmdQuit = nullptr;

    RecordSource m_source;
    KeyRule m_keyRule = KeyRule::LastPlusOne;
    QList<Field> m_fields;
    QList<QPointer<QWidget>> m_inputs;
    QList<QPointer<QLineEdit>> m_textKeys;
    QList<QPointer<QWidget>> m_escClosing;
    QHash<const QWidget *, QString> m_shown;  // each field's content as WriteFields left it
    QPointer<QWidget> m_firstField;
    bool m_confirmaSaida = true;
    bool m_keyboardRules = true;
    bool m_erroSemAcentos = false;
    bool m_perguntaAntesDeFalhar = false;
    bool m_placedOnLoad = true;
    QString m_tituloPerguntaExclusao = QStringLiteral("Confirmação de exclusão...");
    QString m_sucessoExclusao = QStringLiteral("Registro excluído com sucesso!");
    QString m_tituloSucessoExclusao = QStringLiteral("Atenção!");
    bool m_opensPendingRow = true;
    bool m_incluindo = false;  // Novo without a pending row: the save adds the row
    bool m_loaded = false;
    bool m_loading = false;
    ActivationWatcher *m_activation = nullptr;
};

} // namespace talvora
