/*
 * Runs a window that browses and edits the rows of one recordset: it loads a row into the declared
 * fields, saves or cancels changes, deletes rows and numbers new ones. The source and the fields
 * must be declared before Form_Load() runs, which creates the set and fills the window once. The
 * mode lives in the captions of cmdAdd and cmdUpdate, and the handlers branch on them. A row
 * reaches the fields through WriteFields(), which also keeps a snapshot of what they show;
 * fieldsToRow() compares with that snapshot on the way back.
 */
#include "common/formulariocadastro.h"

#include "platform/values.h"
#include "common/activation.h"
#include "common/placement.h"
#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace talvora {

namespace {

// Pads to at least `digits` places: 7 with 4 digits gives "0007", while 12345 keeps its five
// digits. A negative number, or a width of 0, is written without padding.
QString zeroPadded(qlonglong n, int digits)
{
    if (digits <= 0 || n < 0)
        return QString::number(n);
    return QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Inside a dialog, an auto-default button could be pressed by an Enter typed in a field.
    button->setAutoDefault(false);
    return button;
}

} // namespace

FormularioCadastro::FormularioCadastro(QWidget *parent) : QWidget(parent)
{
    m_activation = new ActivationWatcher(this, [this] { Form_Activate(); });
    m_data = new DataControl(this);
    m_data->setObjectName(QStringLiteral("datPrimaryRS"));
    connect(m_data, &DataControl::moveComplete, this, [this] { datPrimaryRS_MoveComplete(); });
    connect(m_data, &DataControl::error, this,
            [this](int number, const QString &description) { datPrimaryRS_Error(number, description); });

    auto *layout = new QVBoxLayout(this);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    layout->addWidget(m_body, 1);

    m_picButtons = new QWidget(this);
    m_picButtons->setObjectName(QStringLiteral("picButtons"));
    auto *buttons = new QHBoxLayout(m_picButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cmdAdd = makeButton(m_picButtons, "cmdAdd", CaptionNovo);
    m_cmdUpdate = makeButton(m_picButtons, "cmdUpdate", CaptionEditar);
    m_cmdDelete = makeButton(m_picButtons, "cmdDelete", CaptionApagar);
    m_cmdQuit = makeButton(m_picButtons, "cmdQuit", CaptionSair);
    buttons->addWidget(m_cmdAdd);
    buttons->addWidget(m_cmdUpdate);
    buttons->addWidget(m_cmdDelete);
    buttons->addWidget(m_cmdQuit);
    layout->addWidget(m_picButtons);

    connect(m_cmdAdd, &QPushButton::clicked, this, &FormularioCadastro::cmdAdd_Click);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &FormularioCadastro::cmdUpdate_Click);
    connect(m_cmdDelete, &QPushButton::clicked, this, &FormularioCadastro::cmdDelete_Click);
    connect(m_cmdQuit, &QPushButton::clicked, this, &FormularioCadastro::cmdQuit_Click);
}

FormularioCadastro::~FormularioCadastro() = default;

// ---- mode ----

FormularioCadastro::Modo FormularioCadastro::modo() const
{
    if (m_cmdUpdate->text() == CaptionEditar)
        return Modo::ModoConsulta;
    // An addition has two forms: a row already open in the set (Add), or just the flag m_incluindo
    // while the set has no new row yet. Both count as an inclusion; a save caption without either
    // is an edit.
    const auto rs = recordset();
    if (m_incluindo || (rs && rs->editMode() == Recordset::EditMode::Add))
        return Modo::ModoInclusao;
    return Modo::ModoEdicao;
}

// Works on a window of any class, as it looks for a button by its object name. A window without a
// cmdAdd button counts as not editing.
bool FormularioCadastro::incluindoOuEditando(const QWidget *window)
{
    if (!window)
        return false;
    const auto *button = window->findChild<QPushButton *>(QStringLiteral("cmdAdd"));
    return button && button->text() == CaptionCancelar;
}

void FormularioCadastro::setModoConsulta()
{
    m_cmdAdd->setText(CaptionNovo);
    m_cmdUpdate->setText(CaptionEditar);
    m_cmdDelete->setEnabled(true);
}

// Additions and edits get the same captions, so modo() needs the flag and the set's edit mode to
// tell them apart.
void FormularioCadastro::setModoAlteracao()
{
    m_cmdUpdate->setText(CaptionSalvar);
    m_cmdAdd->setText(CaptionCancelar);
    m_cmdDelete->setEnabled(false);
}

// ---- declarations of the concrete window ----

void FormularioCadastro::setRecordSource(const RecordSource &source, KeyRule rule)
{
    // Just stored here: Form_Load() or rs() builds the set from it. A call made after that changes
    // the table and rule used for numbering, but not the set already made.
    m_source = source;
    m_keyRule = rule;
}

void FormularioCadastro::setKeyField(QLineEdit *edit, QLabel *label, const QString &column, int digits)
{
    // The key is the window's to make: enabling the field never makes it typeable.
    edit->setReadOnly(true);
    m_fields << Field{edit, label, column, FieldKind::Integer, digits, true};
    installTextKeys(edit);
}

void FormularioCadastro::addField(QLineEdit *edit, QLabel *label, const QString &column, FieldKind kind, int digits)
{
    m_fields << Field{edit, label, column, kind, digits, false};
    installTextKeys(edit);
}

void FormularioCadastro::addField(QPlainTextEdit *edit, QLabel *label, const QString &column)
{
    // Left out of the text keys, so Up, Down and Enter keep their usual work inside a text of
    // several lines.
    m_fields << Field{edit, label, column, FieldKind::Text, 0, false};
}

void FormularioCadastro::addField(QCheckBox *box, const QString &column)
{
    // The kind plays no part for a check box: reading and writing treat it by its widget, as 1 or
    // 0, before they look at the kind.
    m_fields << Field{box, nullptr, column, FieldKind::Integer, 0, false};
}

void FormularioCadastro::addInput(QWidget *input)
{
    // These widgets follow the locking of the fields but have no column: they are neither cleared,
    // filled nor saved here.
    m_inputs << input;
}

void FormularioCadastro::setFirstField(QWidget *field)
{
    m_firstField = field;
}

void FormularioCadastro::setConfirmaSaida(bool asks)
{
    m_confirmaSaida = asks;
}

void FormularioCadastro::setOpensPendingRow(bool opens)
{
    // When on, Novo opens the new row in the set at once. When off, Novo just raises m_incluindo,
    // and UpdateData() adds the row after validateFields() has passed.
    m_opensPendingRow = opens;
}

void FormularioCadastro::addEscClosingBox(QWidget *box)
{
    if (!box || m_escClosing.contains(box))
        return;
    // Esc pressed in such a box cancels an open edit and closes the window in one go; elsewhere
    // the first Esc stops at the cancel.
    m_escClosing << box;
    box->installEventFilter(this);
}

void FormularioCadastro::setKeyboardRules(bool on)
{
    m_keyboardRules = on;
}

void FormularioCadastro::setMensagemErroSemAcentos(bool on)
{
    m_erroSemAcentos = on;
}

void FormularioCadastro::setTextosExclusao(const QString &tituloPergunta, const QString &sucesso,
                                           const QString &tituloSucesso)
{
    m_tituloPerguntaExclusao = tituloPergunta;
    m_sucessoExclusao = sucesso;
    m_tituloSucessoExclusao = tituloSucesso;
}

void FormularioCadastro::setPerguntaAntesDeFalharExclusao(bool on)
{
    m_perguntaAntesDeFalhar = on;
}

void FormularioCadastro::setPlacedOnLoad(bool on)
{
    m_placedOnLoad = on;
}

void FormularioCadastro::installTextKeys(QLineEdit *edit)
{
    if (!edit || m_textKeys.contains(edit))
        return;
    // Membership in this list is what gives a box the arrow, Enter and select-on-focus rules. The
    // event filter alone does not, since installKeyPreview() puts it on the other children too.
    m_textKeys << edit;
    edit->installEventFilter(this);
}

// ---- the public members ----

void FormularioCadastro::LockedFields(bool value)
{
    // True makes the fields usable and false locks them, the reverse of what the method's name
    // suggests: the value goes straight to setEnabled().
    for (const Field &f : std::as_const(m_fields)) {
        if (f.widget)
            f.widget->setEnabled(value);
        if (f.label)
            f.label->setEnabled(value);
    }
    for (const auto &input : std::as_const(m_inputs)) {
        if (input)
            input->setEnabled(value);
    }
}

void FormularioCadastro::ClearFields()
{
    for (const Field &f : std::as_const(m_fields)) {
        if (auto *edit = qobject_cast<QLineEdit *>(f.widget))
            edit->clear();
        else if (auto *text = qobject_cast<QPlainTextEdit *>(f.widget))
            text->clear();
        else if (auto *box = qobject_cast<QCheckBox *>(f.widget))
            box->setChecked(false);
    }
}

void FormularioCadastro::WriteFields()
{
    // Needed before the fill, because writeField() returns on a Null without touching its widget,
    // and the previous row's text would stay on screen.
    ClearFields();
    if (!recordset())
        return;
    // Each field by itself: a Null column, or no current row, leaves that field empty.
    for (const Field &f : std::as_const(m_fields)) {
        try {
            writeField(f);
        } catch (const AppError &) {
        }
    }
    // What the row looked like in the fields: a save writes only the fields the operator changed from it.
    m_shown.clear();
    for (const Field &f : std::as_const(m_fields)) {
        if (f.widget)
            m_shown.insert(f.widget, shownContent(f));
    }
}

// The field's content as text, compared instead of the typed value. A stored 7 shown as "0007"
// gives "0007" here, so a box left alone matches its snapshot without any parsing. Retyping it as
// 7 also matches after the box loses the focus, since the padding is put back then.
QString FormularioCadastro::shownContent(const Field &f) const
{
    if (auto *box = qobject_cast<QCheckBox *>(f.widget))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *plain = qobject_cast<QPlainTextEdit *>(f.widget))
        return plain->toPlainText();
    if (auto *edit = qobject_cast<QLineEdit *>(f.widget))
        return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    return QString();
}

void FormularioCadastro::writeField(const Field &f)
{
    // A field declared without a column is cleared and locked with the others, but takes nothing
    // from the row.
    if (!f.widget || f.column.isEmpty())
        return;
    const QVariant v = rs().value(f.column);
    if (auto *box = qobject_cast<QCheckBox *>(f.widget)) {
        box->setChecked(isTrue(v));
        return;
    }
    if (Values::isNull(v))
        return;
    QString text;
    switch (f.kind) {
    case FieldKind::Text: text = Values::text(v); break;
    case FieldKind::Integer: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // A code that is not a whole number is shown as it is stored, without padding.
        text = ok ? zeroPadded(n, f.digits) : v.toString();
        break;
    }
    case FieldKind::Date:
        text = v.typeId() == QMetaType::QDateTime ? BrFormat::date(v.toDateTime().date())
               : v.typeId() == QMetaType::QDate  ? BrFormat::date(v.toDate())
                                                 : v.toString();
        break;
    case FieldKind::Amount: text = BrFormat::amount(v.toDouble()); break;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(f.widget))
        edit->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(f.widget))
        plain->setPlainText(text);
}

// The way back from writeField(). An empty integer, date or amount gives an invalid QVariant,
// while an empty text stays an empty string. Content that cannot be parsed throws a type mismatch,
// which UpdateData() reports with the typed values still in place.
QVariant FormularioCadastro::readField(const Field &f) const
{
    if (auto *box = qobject_cast<QCheckBox *>(f.widget))
        return box->isChecked() ? 1 : 0;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(f.widget))
        return plain->toPlainText();
    auto *edit = qobject_cast<QLineEdit *>(f.widget);
    if (!edit)
        return QVariant();
    // A masked box's text() drops the mask's blanks; what the box shows is what the column keeps.
    const QString text = edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    switch (f.kind) {
    case FieldKind::Text: return text;
    case FieldKind::Integer: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            throw AppError::typeMismatch();
        return n;
    }
    case FieldKind::Date: {
        // An empty masked date still shows its separators, as in "  /  /    ", so a box without a
        // single digit is what counts as no date.
        if (!text.contains(QRegularExpression(QStringLiteral("\\d"))))
            return QVariant();
        const auto d = BrFormat::parseDate(text.trimmed());
        if (!d)
            throw AppError::typeMismatch();
        return *d;
    }
    case FieldKind::Amount: {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        const auto a = BrFormat::parseAmount(t);
        if (!a)
            throw AppError::typeMismatch();
        return *a;
    }
    }
    return text;
}

void FormularioCadastro::fieldsToRow(Recordset &rs)
{
    // The snapshot matters for an edit alone. A new row has no stored values to protect, so an
    // addition writes each field that has a column, empty ones included, except an autonumber key.
    const bool editing = rs.editMode() == Recordset::EditMode::InProgress;
    for (const Field &f : std::as_const(m_fields)) {
        if (!f.widget || f.column.isEmpty())
            continue;
        // The database numbers an autonumber key itself.
        if (f.key && m_keyRule == KeyRule::AutoNumber)
            continue;
        // A field left as the row showed it keeps the stored value, even where the field shows it rounded
        // or without its time: another workstation's change to that column stays.
        if (editing && m_shown.contains(f.widget) && m_shown.value(f.widget) == shownContent(f))
            continue;
        rs.setValue(f.column, readField(f));
    }
}

bool FormularioCadastro::UpdateData()
{
    Form_Load();
    // Checked before the set is touched, so a refusal leaves no half-written row and the window
    // stays in its mode.
    if (!validateFields())
        return false;
    Recordset &r = rs();
    auto *keyEdit = keyField() ? qobject_cast<QLineEdit *>(keyField()->widget) : nullptr;
    // The code the operator saw before the save, if the window showed one.
    const QString codeShown = keyEdit ? keyEdit->text().trimmed() : QString();
    try {
        // Adds the row when Novo only raised the flag. After a failed save the flag is still up
        // but the row is already open, and the test keeps the next attempt from adding a second
        // one.
        if (m_incluindo && r.editMode() != Recordset::EditMode::Add)
            r.addNew();
        // A code numbered as the highest + 1 that another workstation took meanwhile gives way to the next
        // free one at the save, the typed values kept.
        if (m_keyRule == KeyRule::LastPlusOne)
            r.setNumberedColumn(keyColumn());
        fieldsToRow(r);
        r.update();
    } catch (const NumeracaoEsgotada &) {
        MensagemNumeracaoEsgotada(m_source.table);
        return false;
    } catch (const AppError &e) {
        // The typed values and the pending row stay, to be corrected and saved again, or cancelled.
        mostraErroDados(e);
        return false;
    }
    // Reached after a successful update() alone. The mode, the lock and the flag change from here
    // on, so a failed save leaves the window editing.
    m_incluindo = false;
    const QVariant replaced = r.replacedCode();
    // The box needs a new text when the number was made by the save itself, either by the database
    // or because the offered code was taken. A failure to read it back is ignored, as the row is
    // already stored.
    if (keyEdit && (m_keyRule == KeyRule::AutoNumber || !Values::isNull(replaced))) {
        try {
            keyEdit->setText(keyText(r.value(keyField()->column)));
        } catch (const AppError &) {
        }
    }
    LockedFields(false);
    setModoConsulta();
    // Said just when the operator had seen the code that was lost: the box showed "0012", another
    // workstation took 12, and the row went in as 13. The comparison takes "0012" and 12 as equal,
    // since the box holds padded text.
    if (!Values::isNull(replaced) && !codeShown.isEmpty() && Recordset::sameValue(codeShown, replaced)) {
        msgBox(QStringLiteral("O código %1 foi usado por outra estação; o registro foi salvo com o código %2.")
                   .arg(keyText(replaced), keyEdit->text()),
               MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
    }
    return true;
}

// ---- handlers ----

void FormularioCadastro::cmdAdd_Click()
{
    // Form_Load() does its work once, so calling it at the head of each command costs nothing
    // later and covers a click made before the window was shown.
    Form_Load();
    if (m_cmdAdd->text() == CaptionNovo)
        novo();
    else if (m_cmdAdd->text() == CaptionCancelar)
        cancelar();
}

void FormularioCadastro::cmdUpdate_Click()
{
    Form_Load();
    if (m_cmdUpdate->text() == CaptionEditar)
        editar();
    else
        UpdateData();
}

// The code offered for a new row: none for an autonumber key, otherwise the highest plus one. It
// reserves nothing, so two workstations can be offered the same code; UpdateData() settles that at
// the save.
QVariant FormularioCadastro::newKey()
{
    if (m_keyRule == KeyRule::AutoNumber)
        return QVariant();
    Recordset &r = rs();
    if (r.recordCount() > 0)
        r.moveLast();  // the row that a cancel gives back
    // Without a table to ask, the code comes from the row just moved to, which is the highest when
    // the set is sorted by its key. An empty set starts at 1.
    if (m_source.table.isEmpty())
        return r.recordCount() == 0 ? QVariant(1) : QVariant(lastPlusOne(r.value(keyColumn())));
    // The highest code stored now, not the highest this window read: another workstation may have taken
    // codes since, and after a save refused for a taken code the next Novo must offer a free one.
    QSqlQuery q = Database::run(QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyColumn(), m_source.table));
    const QVariant highest = Database::next(q) ? Database::readValue(q, 0) : QVariant();
    q.finish();
    // MAX over an empty table yields one row holding Null, so the first code is 1.
    return Values::isNull(highest) ? QVariant(1) : QVariant(lastPlusOne(highest));
}

// Gives the code after `lastKey`: 41 gives 42. A text such as "12.0" is no integer text, so it
// goes through the double and gives 13. Null, and text that is no number, throw.
qint16 FormularioCadastro::lastPlusOne(const QVariant &lastKey)
{
    if (Values::isNull(lastKey))
        throw AppError::invalidNull();
    bool ok = false;
    qlonglong n = lastKey.toLongLong(&ok);
    if (!ok) {
        const double d = lastKey.toDouble(&ok);
        if (!ok)
            throw AppError::typeMismatch();
        n = qlonglong(BrFormat::roundHalfEven(d));
    }
    // Tested in 64 bits, before the narrowing to qint16 at the end, where a number too large would
    // wrap.
    if (n + 1 > NumeracaoEsgotada::MaiorCodigo)
        throw NumeracaoEsgotada();
    // The lowest code accepted is -32768, which gives -32767; -32769 is refused.
    if (n < -32768)
        throw AppError::overflow();
    return qint16(n + 1);
}

void FormularioCadastro::novo()
{
    try {
        // Worked out before the fields are cleared: newKey() can move the set to its last row, and
        // a move reported while the caption is still Novo refills the fields. A failure here also
        // comes before anything is unlocked.
        const QVariant key = newKey();
        LockedFields(true);
        ClearFields();
        novoDefaults();
        if (m_opensPendingRow)
            rs().addNew();
        else
            m_incluindo = true;
        // An autonumber key leaves the box empty until UpdateData() reads the number back from the
        // saved row.
        if (const Field *kf = keyField()) {
            if (auto *edit = qobject_cast<QLineEdit *>(kf->widget))
                edit->setText(Values::isNull(key) ? QString() : keyText(key));
        }
        focusFirstField(true);
        // The pending row gets its code at once. In the other form the code stands just in the key
        // box until fieldsToRow() copies it.
        if (m_opensPendingRow && !Values::isNull(key))
            rs().setValue(keyColumn(), key);
        setModoAlteracao();
    } catch (const AppError &e) {
        // The window stays browsing: no new row is left open behind captions that say otherwise.
        const auto r = recordset();
        if (r && r->editMode() == Recordset::EditMode::Add)
            r->cancelUpdate();
        // Lowered before the row is shown again: a flag left up would make the next save add a
        // row.
        m_incluindo = false;
        LockedFields(false);
        WriteFields();
        mostraErroDados(e);
    }
}

void FormularioCadastro::cancelar()
{
    try {
        // The set drops its open row or edit first, so that WriteFields() then shows stored
        // values. If that throws, the steps below are skipped and the window stays in editing with
        // the typed values.
        if (const auto r = recordset())
            r->cancelUpdate();
        m_incluindo = false;
        setModoConsulta();
        LockedFields(false);
        WriteFields();
    } catch (const AppError &e) {
        mostraErroDados(e);
    }
}

void FormularioCadastro::editar()
{
    Recordset &r = rs();
    if (r.recordCount() == 0)
        return;
    try {
        // The row stays current until the save or the cancel, whoever else shares the set.
        r.beginEdit();
    } catch (const AppError &e) {
        mostraErroDados(e);
        return;
    }
    // The edit starts from the row as the set holds it: after a save that is the row as stored, with what
    // other workstations changed in its other columns, which the fields would otherwise write back.
    WriteFields();
    // The captions turn once beginEdit() has succeeded and the snapshot has been renewed. From
    // here datPrimaryRS_MoveComplete() leaves the fields alone, so a reported move cannot
    // overwrite what is typed.
    setModoAlteracao();
    LockedFields(true);
    // Comes after the unlocking, because firstField() passes over disabled fields and a disabled
    // widget takes no focus.
    focusFirstField(false);
}

void FormularioCadastro::cmdDelete_Click()
{
    Form_Load();
    try {
        Recordset &r = rs();
        // The guard first: a rule on the number of rows refuses an empty set too, and a guard that reads
        // the current row fails there as the deletion would.
        if (!deleteGuard())
            return;
        // With m_perguntaAntesDeFalhar on, the question is asked even without a current row, and
        // the matter is left to deleteCurrent().
        if (!r.hasCurrent() && !m_perguntaAntesDeFalhar)
            throw RecordsetError::noCurrentRecord();
        if (msgBox(QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo, MsgIcon::Question,
                   m_tituloPerguntaExclusao)
            != MsgResult::Yes)
            return;
        // The second guard runs after the operator's Yes and just before the deletion. Returning
        // false ends the command with the row kept and no message from here.
        if (!deleteGuardConfirmed())
            return;
        r.deleteCurrent();
        // With no row left there is nothing to show or delete, so the fields are emptied and the
        // delete button goes off until setModoConsulta() turns it on again.
        if (r.recordCount() == 0) {
            LockedFields(false);
            ClearFields();
            m_cmdDelete->setEnabled(false);
        } else {
            // Steps off the deleted row. Deleting the 2nd of 5 goes on to the former 3rd; deleting
            // the 5th runs past the end and comes back to the 4th.
            r.moveNext();
            if (r.isEOF())
                r.moveLast();
        }
        msgBox(m_sucessoExclusao, MsgButtons::Ok, MsgIcon::Information, m_tituloSucessoExclusao);
    } catch (const AppError &e) {
        mostraErroDados(e);
    }
}

void FormularioCadastro::cmdQuit_Click()
{
    closeForm();
}

void FormularioCadastro::datPrimaryRS_MoveComplete()
{
    // Follows the set while browsing. During an addition or edit the caption is Cancelar, and the
    // typed values must survive a move made through a shared set.
    if (m_cmdAdd->text() == CaptionNovo) {
        ClearFields();
        WriteFields();
    }
}

void FormularioCadastro::focusFirstField(bool /*adding*/)
{
    if (QWidget *first = firstField())
        first->setFocus(Qt::OtherFocusReason);
}

std::shared_ptr<Recordset> FormularioCadastro::createRecordset(const RecordSource &source) const
{
    return Recordset::create(source);
}

void FormularioCadastro::datPrimaryRS_Error(int number, const QString &description)
{
    mostraErroDados(number, description);
}

// ---- opening, activation, placement ----

void FormularioCadastro::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the work starts, so that a handler which calls Form_Load() again while it is
    // running returns at once.
    m_loaded = true;
    QDir::setCurrent(ProgramFolder::path());
    LockedFields(false);
    if (m_placedOnLoad)
        placeWindow(1000, 1000);
    // Connected before the first fill, so the first row also shows from its beginning.
    showValuesFromStart();
    m_loading = true;
    m_data->setRecordset(createRecordset(m_source));
    if (!m_source.sql.isEmpty()) {
        // A failed read is reported and the loading goes on: the window still opens, with its set
        // in place and its fields empty or partly filled.
        try {
            m_data->recordset()->requery();
        } catch (const AppError &e) {
            datPrimaryRS_Error(e.number(), e.description());
        }
    }
    m_loading = false;
    WriteFields();
    // Reaches the children that exist by now; widgets created in afterLoad() are not covered.
    installKeyPreview();
    afterLoad();
}

void FormularioCadastro::Form_Activate()
{
    Form_Load();
    try {
        // A reference to the shared text, not a copy, so clearing it below also keeps the next
        // activation from applying the pick again. A code that matches no row is dropped as well.
        QString &pick = SearchHandoff::RetornoPesquisa1;
        // A pick waits while an addition or edit is open, for an activation in which the window browses.
        if (!pick.isEmpty() && m_cmdUpdate->text() == CaptionEditar) {
            Recordset &r = rs();
            if (r.recordCount() > 0 && r.findKey(pick))
                WriteFields();
            pick.clear();
        }
    } catch (const AppError &) {
    }
    // Stands outside the try, so navigation is enabled even when the pick could not be looked up.
    Navigation::enable(true);
}

void FormularioCadastro::placeWindow(int upTwips, int leftTwips)
{
    placeWindowOnScreen(this, upTwips, leftTwips);
}

// Null when the window stands outside a child area; closeForm() relies on that to choose what to
// close.
QMdiSubWindow *FormularioCadastro::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

// ---- keys and closing ----

void FormularioCadastro::installKeyPreview()
{
    // The window sees every key before its controls do, as Esc must work from any of them.
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children)
        w->installEventFilter(this);
}

void FormularioCadastro::showValuesFromStart()
{
    // A value the window writes into a box (a row shown, a text turned to upper case on leaving) shows from
    // its first character: a long name, address or e-mail is read from its beginning, not from its end.
    // What the operator types keeps the cursor where the typing left it, and the box being typed in is left
    // alone. textEdited comes just before the textChanged of the same change, and only for typing.
    static const char *const Typed = "talvoraTyped";
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        // Typing "A" sets the mark here and the textChanged that follows takes it off again. A
        // setText("Ana") from the program raises textChanged alone, finds no mark and sends the
        // cursor to the start.
        connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(Typed, true); });
        connect(edit, &QLineEdit::textChanged, edit, [edit] {
            if (edit->property(Typed).toBool()) {
                edit->setProperty(Typed, false);
                return;
            }
            if (!edit->hasFocus())
                edit->setCursorPosition(0);
        });
    }
}

bool FormularioCadastro::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!m_keyboardRules)
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // The window test leaves Esc to a child that is a top-level window of its own, such as a
        // dialog, and to the widgets inside it.
        if (key->key() == Qt::Key_Escape && widget && widget->window() == window()) {
            if (m_escClosing.contains(widget)) {
                // Cancelling first puts the browsing captions back, so closeEvent() finds nothing
                // open and does not ask for confirmation.
                if (m_cmdAdd->text() == CaptionCancelar)
                    cmdAdd_Click();
                closeForm();
            } else {
                Form_KeyDown_Escape();
            }
            // The key must stop here. Passed on, it could reach keyPressEvent() after the cancel
            // has restored the browsing captions, and a single Esc would then both cancel and
            // close.
            return true;
        }
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && m_textKeys.contains(edit)) {
            switch (key->key()) {
            // Up goes back and Down or Enter goes on, along the same chain of widgets as Shift+Tab
            // and Tab.
            case Qt::Key_Up: focusNextPrevChild(false); return true;
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter: focusNextPrevChild(true); return true;  // Enter never reaches the box
            default: break;
            }
        }
        break;
    }
    case QEvent::FocusIn: {
        auto *edit = m_keyboardRules ? qobject_cast<QLineEdit *>(watched) : nullptr;
        // Deferred: the mouse press that gave the focus would clear an immediate selection.
        if (edit && m_textKeys.contains(edit))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        break;
    }
    case QEvent::FocusOut: {
        for (const Field &f : std::as_const(m_fields)) {
            // Padding on leaving applies whether or not the keyboard rules are on. With 4 digits,
            // 7 becomes "0007"; an empty box or "12a" does not convert and stays as typed.
            if (f.widget != watched || f.kind != FieldKind::Integer || f.digits <= 0)
                continue;
            auto *edit = qobject_cast<QLineEdit *>(f.widget);
            bool ok = false;
            const qlonglong n = edit ? edit->text().trimmed().toLongLong(&ok) : 0;
            if (ok)
                edit->setText(zeroPadded(n, f.digits));
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void FormularioCadastro::keyPressEvent(QKeyEvent *event)
{
    // Takes the Esc that no child's filter has consumed, for instance when the window itself has
    // the focus.
    if (m_keyboardRules && event->key() == Qt::Key_Escape) {
        Form_KeyDown_Escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormularioCadastro::Form_KeyDown_Escape()
{
    // One step for each key: the first Esc cancels an open addition or edit, the next one closes
    // the window.
    if (m_cmdAdd->text() == CaptionCancelar)
        cmdAdd_Click();
    else
        closeForm();
}

void FormularioCadastro::closeForm()
{
    // Closing the frame makes it ask the inner window to close, so closeEvent() still runs and can
    // refuse.
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
}

void FormularioCadastro::showEvent(QShowEvent *event)
{
    // The first showing loads the window beforehand, so it appears with its row already in the
    // fields.
    Form_Load();
    QWidget::showEvent(event);
}

void FormularioCadastro::closeEvent(QCloseEvent *event)
{
    // Asked just while something is being added or edited. A No ignores the event, and the window
    // stays open with the edit untouched.
    if (m_confirmaSaida && m_cmdUpdate->text() == CaptionSalvar && !ConfirmaSaidaFormulario()) {
        event->ignore();
        return;
    }
    // Nothing open is saved, and the set may live on in the search window: drop the open row there too.
    if (const auto r = recordset(); r && r->isPending())
        r->cancelUpdate();
    // Override cursors are stacked and each call takes off one, so the loop runs until the normal
    // cursor is back.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    event->accept();
}

// ---- helpers ----

std::shared_ptr<Recordset> FormularioCadastro::recordset() const
{
    return m_data->recordset();
}

// Builds the set on demand, without reading its rows, for code that needs a reference. recordset()
// may return null instead, and its callers test for that.
Recordset &FormularioCadastro::rs() const
{
    if (!m_data->recordset())
        m_data->setRecordset(createRecordset(m_source));
    return *m_data->recordset();
}

QString FormularioCadastro::keyColumn() const
{
    if (const Field *kf = keyField())
        return kf->column;
    // Without a declared key field the source's first key column serves, or an empty name when it
    // has none.
    return m_source.keyColumns.value(0);
}

// The pointer leads into m_fields, so it must not be kept across a change to that list.
const FormularioCadastro::Field *FormularioCadastro::keyField() const
{
    for (const Field &f : m_fields) {
        if (f.key)
            return &f;
    }
    return nullptr;
}

QString FormularioCadastro::keyText(const QVariant &key) const
{
    const Field *kf = keyField();
    bool ok = false;
    const qlonglong n = key.toLongLong(&ok);
    // Pads the code to the key field's width, so messages write it just as the box does; a key
    // that is no whole number keeps its own text.
    return ok ? zeroPadded(n, kf ? kf->digits : 0) : key.toString();
}

QWidget *FormularioCadastro::firstField() const
{
    if (m_firstField)
        return m_firstField;
    // Without a chosen first field, the order of the declarations decides: the first enabled field
    // that is not the key.
    for (const Field &f : m_fields) {
        if (!f.key && f.widget && f.widget->isEnabled())
            return f.widget;
    }
    return nullptr;
}

// ---- messages ----

void FormularioCadastro::MensagemErroDados(const AppError &error)
{
    // The mark travels with the error, so a handler further out that catches the same one does not
    // show it a second time.
    if (error.alreadySaid())
        return;
    error.markSaid();
    // Rows another workstation holds are no fault: a notice, and the operator tries again.
    if (error.causa() == ErroDados::Causa::RegistroEmUso) {
        msgBox(error.description(), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
        return;
    }
    MensagemErroDados(error.number(), error.description());
}

void FormularioCadastro::MensagemErroDados(int number, const QString &description)
{
    msgBox(QStringLiteral("Código do Erro: ") + QString::number(number) + QLatin1Char('\n')
               + QStringLiteral("Descrição: ") + description + QLatin1Char('\n')
               + QStringLiteral("Se o erro persistir contate o desenvolvedor do software..."),
           MsgButtons::Ok, MsgIcon::Critical);
}

void FormularioCadastro::MensagemNumeracaoEsgotada(const QString &table)
{
    // What a row of each numbered table is, as the sentence names it.
    static const QHash<QString, QString> registros{
        {QStringLiteral("cadastro"), QStringLiteral("a empresa")},
        {QStringLiteral("cadastro_funcionario"), QStringLiteral("o funcionário")},
        {QStringLiteral("cadastro_medicos"), QStringLiteral("o médico")},
        {QStringLiteral("cadastro_empresas"), QStringLiteral("a empresa da clínica")},
        {QStringLiteral("cadastro_prestadoras"), QStringLiteral("a prestadora")},
        {QStringLiteral("operador"), QStringLiteral("o operador")},
    };
    // The names in the table are in lower case, hence the toLower(): "Cadastro_Medicos" finds "o
    // médico". A table not listed is called "o registro".
    const QString registro = registros.value(table.toLower(), QStringLiteral("o registro"));
    msgBox(QStringLiteral("Não há mais códigos livres para %1 (o maior código possível, %2, já foi usado). "
                          "Os dados digitados foram mantidos.")
               .arg(registro, BrFormat::formatNumber(NumeracaoEsgotada::MaiorCodigo, QStringLiteral("#,##0"))),
           MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
}

void FormularioCadastro::MensagemErroDadosSemAcentos(int number, const QString &description)
{
    msgBox(QStringLiteral("Codigo do Erro: ") + QString::number(number) + QLatin1Char('\n') + QStringLiteral("Descricao: ")
               + description + QLatin1Char('\n') + QStringLiteral("Se o erro persistir contate o desenvolvedor do software..."),
           MsgButtons::Ok, MsgIcon::Critical);
}

void FormularioCadastro::mostraErroDados(const AppError &error) const
{
    // Passed on before the mark is set: MensagemErroDados() marks the error itself and would stay
    // silent if it were already marked. This notice is the same whichever spelling the window
    // uses.
    if (error.causa() == ErroDados::Causa::RegistroEmUso) {
        MensagemErroDados(error);
        return;
    }
    if (error.alreadySaid())
        return;
    error.markSaid();
    mostraErroDados(error.number(), error.description());
}

void FormularioCadastro::mostraErroDados(int number, const QString &description) const
{
    // The choice concerns the fixed labels; the description is shown as it came.
    if (m_erroSemAcentos)
        MensagemErroDadosSemAcentos(number, description);
    else
        MensagemErroDados(number, description);
}

bool FormularioCadastro::ConfirmaSaidaFormulario()
{
    // An answer other than Yes counts as staying in the window.
    return msgBox(QStringLiteral("Sr(a). ") + Session::instance().operatorPanelText() + QLatin1Char('\n')
                      + QStringLiteral("Deseja sair do formulário atual?"),
                  MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Confirmação"))
           == MsgResult::Yes;
}

} // namespace talvora
