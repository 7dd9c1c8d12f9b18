/*
 * Carries what the exam windows have in common: choosing company, employee and doctor, filling the
 * identification boxes, and handling keys and focus. A window first calls criaChoosers, then makes
 * its boxes and hands them over with setIdentificacao, and after that loads the lists. A choice
 * comes back through the overridden carregaDados methods, which look the code up and write into
 * the boxes held in m_id. Moving through the record set leads to the window's own WriteFields.
 * Look-up errors are swallowed, so a failed read leaves boxes empty instead of stopping the
 * window.
 */
#include "exams/documentoexame.h"

#include "common/boundchooser.h"
#include "common/recordset.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <cmath>
#include <limits>

namespace talvora {

namespace {

// Swallows AppError and its subclasses; other exceptions pass through. Whatever fn changed before
// it failed stays changed, so callers clear their boxes before the call.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

} // namespace

DocumentoExame::DocumentoExame(QWidget *parent) : FormularioDocumento(parent)
{
    // Without a row the question comes first and the missing row's error after it.
    setPerguntaAntesDeFalharExclusao(true);
}

DocumentoExame::~DocumentoExame() = default;

// ---- conversions ----

std::optional<qint32> DocumentoExame::codigo(const QVariant &value)
{
    return Values::codigo(value);
}

std::optional<double> DocumentoExame::numero(const QString &text)
{
    // Blank text is split off first, so an empty box means no number and is not handed to the
    // parser.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return BrFormat::parseAmount(text);
}

std::optional<QDate> DocumentoExame::dataDaCaixa(const QLineEdit *box)
{
    // With an input mask text() drops the blanks, while displayText() keeps them in place. A box
    // showing "12/  /2024" would otherwise be read as "12//2024".
    const QString shown = box->inputMask().isEmpty() ? box->text() : box->displayText();
    if (!shown.contains(QRegularExpression(QStringLiteral("\\d"))))
        return std::nullopt;
    const auto d = BrFormat::parseDate(shown.trimmed());
    // A date such as "31/02/2024" comes back as an optional that holds an invalid QDate, so
    // callers must test isValid() as well as the optional.
    return d ? *d : QDate();
}

QString DocumentoExame::dateText(const QVariant &v)
{
    // The type decides, not the content: a date held as text gives "" and the box it was meant for
    // stays empty.
    if (v.typeId() == QMetaType::QDate)
        return BrFormat::date(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return BrFormat::date(v.toDateTime().date());
    return QString();
}

QString DocumentoExame::plainCode(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // The text "007" becomes "7". A value that is not a whole number is shown as it is stored.
    return ok ? QString::number(n) : v.toString();
}

// ---- building ----

void DocumentoExame::setIdentificacao(const Identificacao &boxes)
{
    // The pointers are copied, not the boxes, so the boxes must live as long as the window uses
    // them. Call this before anything can be chosen: of these boxes the look-ups test just the
    // CNPJ one for null.
    m_id = boxes;
    setCaixasDeCodigo(boxes.codigoEmpresa, boxes.codigoFuncionario);
}

void DocumentoExame::criaChoosers(QWidget *parent)
{
    // Has to run before the window puts the choosers in its layout, because until then they do not
    // exist.
    criaEscolhas(parent);
    m_listMedicos = new BoundChooser(parent);
    m_listMedicos->setObjectName(QStringLiteral("listMedicos"));
    // The doctors' set follows the list however its choice changes: a pick, a row shown, a new exam.
    connect(m_listMedicos, &QComboBox::currentIndexChanged, this, [this] { listMedicos_Click(); });
}

void DocumentoExame::carregaListas()
{
    carregaEmpresas();
    CarregaFuncionariosPorEmpresa(QString());
    carregaMedicos(m_listMedicos);
}

QString DocumentoExame::logomarca() const
{
    QString logo;
    ignoringErrors([&logo] { logo = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios")); });
    return logo;
}

void DocumentoExame::addTextBox(QLineEdit *box)
{
    installTextKeys(box);
    addEscClosingBox(box);
    box->installEventFilter(this);
    m_upperCase << box;
}

void DocumentoExame::addTextBox(QPlainTextEdit *box)
{
    // A memo does not get installTextKeys as the line boxes do. Its arrow and Enter keys are
    // handled in eventFilter, through the m_memos list.
    addEscClosingBox(box);
    box->installEventFilter(this);
    m_upperCase << box;
    m_memos << box;
}

void DocumentoExame::addDateBox(QLineEdit *box, bool escFecha)
{
    installTextKeys(box);
    if (escFecha)
        addEscClosingBox(box);
}

// ---- choosers ----

void DocumentoExame::CarregaEmpresa(qint32 code)
{
    // Emptied before the look-up, so that an unknown code or a failed read does not leave the
    // previous company's name beside the new code.
    m_id.nomeEmpresa->clear();
    if (m_id.cnpj)
        m_id.cnpj->clear();
    ignoringErrors([&] {
        const auto empresa = leEmpresa(code);
        if (!empresa)
            return;
        if (!Values::isNull(empresa->nome))
            m_id.nomeEmpresa->setText(Values::text(empresa->nome));
        if (m_id.cnpj && !Values::isNull(empresa->cnpj))
            m_id.cnpj->setText(Values::text(empresa->cnpj));
    });
}

void DocumentoExame::CarregaFuncionario(qint32 code)
{
    // The boxes are emptied before the read, except the code box, which is rewritten only when the
    // employee is found.
    for (QLineEdit *box : std::as_const(m_id.limpaAoEscolherFuncionario))
        box->clear();
    m_id.nomeFuncionario->clear();
    m_id.cpf->clear();
    m_id.nascimento->clear();
    ignoringErrors([&] {
        // The search is limited to the company whose code is in its box at this moment, so the
        // company has to be filled in first.
        const auto funcionario = leFuncionario(code, m_id.codigoEmpresa->text());
        if (!funcionario)
            return;
        m_id.codigoFuncionario->setText(plainCode(funcionario->codigo));
        if (!Values::isNull(funcionario->nome))
            m_id.nomeFuncionario->setText(Values::text(funcionario->nome));
        if (!Values::isNull(funcionario->cpf))
            m_id.cpf->setText(Values::text(funcionario->cpf));
        const QString data = dateText(funcionario->nascimento);
        if (!data.isEmpty())
            m_id.nascimento->setText(data);
    });
}

void DocumentoExame::carregaDadosDaEmpresa(const QVariant &empresa)
{
    // A value that is no code goes on as 0, so the boxes are emptied in that case too.
    CarregaEmpresa(codigo(empresa).value_or(0));
}

void DocumentoExame::carregaDadosDoFuncionario(qint32 code)
{
    CarregaFuncionario(code);
}

void DocumentoExame::esvaziaFuncionario()
{
    // The boxes of limpaAoEscolherFuncionario are not touched here; they are emptied when an
    // employee's data is loaded.
    FormularioDocumento::esvaziaFuncionario();
    m_id.nomeFuncionario->clear();
    m_id.cpf->clear();
    m_id.nascimento->clear();
}

void DocumentoExame::listMedicos_Click()
{
    // With nothing chosen the doctors' set stays on the row where it was.
    const auto code = codigo(m_listMedicos->boundValue());
    if (code)
        PesquisaMedico(*code);
}

void DocumentoExame::PesquisaMedico(qint32 code)
{
    moveMedico(code);
}

void DocumentoExame::mostraEscolhidos()
{
    FormularioDocumento::mostraEscolhidos(m_id.codigoEmpresa->text(), m_id.codigoFuncionario->text());
}

// ---- browsing, deleting, activation, closing ----

void DocumentoExame::datPrimaryRS_MoveComplete()
{
    // The load shows its first row itself; a new row and a cancelled one are the buttons' to show.
    if (isLoading())
        return;
    ignoringErrors([this] {
        // The boxes are refilled only while the add button shows its resting caption. With another
        // caption an addition or edit is open, and WriteFields would overwrite what the user has
        // typed.
        const auto rs = recordset();
        if (!rs || rs->isPending())
            return;
        if (cmdAdd()->text() == CaptionNovo)
            WriteFields();
    });
}

QSize DocumentoExame::sizeHint() const
{
    // Equal minimum and maximum sizes are what setFixedSize leaves behind.
    return minimumSize() == maximumSize() ? minimumSize() : FormularioDocumento::sizeHint();
}

void DocumentoExame::closeEvent(QCloseEvent *event)
{
    // Override cursors form a stack, and each restore takes off one, hence the loop until none is
    // left.
    FormularioDocumento::closeEvent(event);
    // Whatever the answer to the leaving question.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void DocumentoExame::upperCase(QObject *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        // The text is set only when it differs, because setting it moves the cursor and discards
        // the undo history.
        const QString upper = edit->text().toUpper();
        if (upper != edit->text())
            edit->setText(upper);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
        const QString upper = memo->toPlainText().toUpper();
        if (upper != memo->toPlainText())
            memo->setPlainText(upper);
    }
}

bool DocumentoExame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Every click on the company list runs the choice again, its drop-down button included: a press
        // opens the list (and runs it with the company shown), picking an item runs it with the one picked.
        if (watched == cboEmpresaSel() && cboEmpresaSel()->isEnabled())
            cboEmpresaSel_Click();
        // Leaves the switch without consuming the event, so the press still reaches the list.
        break;
    case QEvent::FocusOut:
        if (m_upperCase.contains(watched))
            upperCase(watched);
        break;
    case QEvent::FocusIn:
        // Selecting at once would be undone by the mouse press that brought the focus, so it waits
        // for the next turn of the event loop. The memo is the timer's context, and the call is
        // dropped if the memo is gone by then.
        for (const auto &memo : std::as_const(m_memos)) {
            if (memo == watched)
                QTimer::singleShot(0, memo, &QPlainTextEdit::selectAll);
        }
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The multi-line opinion moves like the other boxes: Enter never breaks its line.
        for (const auto &memo : std::as_const(m_memos)) {
            if (memo != watched)
                continue;
            // Returning true ends the event here: the memo does not get the key and the base
            // class's filter does not run for it. Other keys fall through to the base.
            switch (key->key()) {
            case Qt::Key_Up: focusNextPrevChild(false); return true;
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter: focusNextPrevChild(true); return true;
            default: break;
            }
        }
        break;
    }
    default: break;
    }
    return FormularioDocumento::eventFilter(watched, event);
}

} // namespace talvora
