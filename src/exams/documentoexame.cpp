#include "exams/documentoexame.h"

#include "common/boundchooser.h"
#include "common/navigation.h"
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

template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

} // namespace

DocumentoExame::DocumentoExame(QWidget *parent) : FormularioDocumento(parent) {}

DocumentoExame::~DocumentoExame() = default;

// ---- conversions ----

std::optional<qint32> DocumentoExame::codigo(const QVariant &value)
{
    return Values::codigo(value);
}

std::optional<double> DocumentoExame::numero(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return BrFormat::parseAmount(text);
}

std::optional<QDate> DocumentoExame::dataDaCaixa(const QLineEdit *box)
{
    const QString shown = box->inputMask().isEmpty() ? box->text() : box->displayText();
    if (!shown.contains(QRegularExpression(QStringLiteral("\\d"))))
        return std::nullopt;
    const auto d = BrFormat::parseDate(shown.trimmed());
    return d ? *d : QDate();
}

QString DocumentoExame::dateText(const QVariant &v)
{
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
    return ok ? QString::number(n) : v.toString();
}

// ---- building ----

void DocumentoExame::criaChoosers(QWidget *parent)
{
    m_cboEmpresaSel = new BoundChooser(parent);
    m_cboEmpresaSel->setObjectName(QStringLiteral("cboEmpresaSel"));
    m_cboFuncionarioSel = new BoundChooser(parent);
    m_cboFuncionarioSel->setObjectName(QStringLiteral("cboFuncionarioSel"));
    m_listMedicos = new BoundChooser(parent);
    m_listMedicos->setObjectName(QStringLiteral("listMedicos"));

    // Every click on the company list runs the choice again, its drop-down button included: a press opens
    // the list (and runs it with the company shown), picking an item runs it with the one picked.
    m_cboEmpresaSel->installEventFilter(this);
    connect(m_cboEmpresaSel, &QComboBox::activated, this, [this] { cboEmpresaSel_Click(); });
    connect(m_cboFuncionarioSel, &QComboBox::activated, this, [this] { cboFuncionarioSel_Click(); });
    // The doctors' set follows the list however its choice changes: a pick, a row shown, a new exam.
    connect(m_listMedicos, &QComboBox::currentIndexChanged, this, [this] { listMedicos_Click(); });
}

void DocumentoExame::carregaListas()
{
    ignoringErrors([this] {
        m_cboEmpresaSel->fill(QStringLiteral("SELECT Codigo, Razao_Social FROM Cadastro ORDER BY Razao_Social"));
    });
    CarregaFuncionariosPorEmpresa(QString());
    // The doctors in stored order, the lowest code first.
    ignoringErrors([this] {
        m_adoMedicos = Recordset::open(
            {QStringLiteral("SELECT * FROM Cadastro_Medicos ORDER BY CodMedico"), {}, QString(), {QStringLiteral("CodMedico")}});
        QList<BoundRowsModel::Row> rows;
        const int code = m_adoMedicos->fieldIndex(QStringLiteral("CodMedico"));
        const int name = m_adoMedicos->fieldIndex(QStringLiteral("Nome"));
        for (int r = 0; r < m_adoMedicos->recordCount(); ++r) {
            const QVariant shown = m_adoMedicos->valueAt(r, name);
            rows.append({m_adoMedicos->valueAt(r, code), Values::isNull(shown) ? QString() : Values::text(shown)});
        }
        m_listMedicos->setRows(rows);
    });
    ignoringErrors([this] { m_logomarca = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios")); });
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

void DocumentoExame::CarregaFuncionariosPorEmpresa(const QVariant &empresa)
{
    fillEmployees(m_cboFuncionarioSel, empresa);
}

void DocumentoExame::CarregaEmpresa(qint32 code)
{
    m_id.nomeEmpresa->clear();
    if (m_id.cnpj)
        m_id.cnpj->clear();
    ignoringErrors([&] {
        QSqlQuery q = Database::run(QStringLiteral("SELECT Codigo, Razao_Social, CGC_CPF FROM Cadastro WHERE Codigo = ?"),
                                    {code});
        if (!Database::next(q))
            return;
        const QVariant nome = Database::readValue(q, 1);
        const QVariant cnpj = Database::readValue(q, 2);
        if (!Values::isNull(nome))
            m_id.nomeEmpresa->setText(Values::text(nome));
        if (m_id.cnpj && !Values::isNull(cnpj))
            m_id.cnpj->setText(Values::text(cnpj));
    });
}

void DocumentoExame::CarregaFuncionario(qint32 code)
{
    for (QLineEdit *box : std::as_const(m_id.limpaAoEscolherFuncionario))
        box->clear();
    m_id.nomeFuncionario->clear();
    m_id.cpf->clear();
    m_id.nascimento->clear();
    const auto empresa = codigo(m_id.codigoEmpresa->text());
    if (!empresa)
        return;
    ignoringErrors([&] {
        QSqlQuery q = Database::run(QStringLiteral("SELECT Cod_Func, Nome, CPF, Data_Nasc FROM Cadastro_Funcionario "
                                                   "WHERE Cod_Func = ? AND Empresa = ?"),
                                    {code, *empresa});
        if (!Database::next(q))
            return;
        const QVariant nome = Database::readValue(q, 1);
        const QVariant cpf = Database::readValue(q, 2);
        const QVariant nascimento = Database::readValue(q, 3);
        m_id.codigoFuncionario->setText(plainCode(Database::readValue(q, 0)));
        if (!Values::isNull(nome))
            m_id.nomeFuncionario->setText(Values::text(nome));
        if (!Values::isNull(cpf))
            m_id.cpf->setText(Values::text(cpf));
        const QString data = dateText(nascimento);
        if (!data.isEmpty())
            m_id.nascimento->setText(data);
    });
}

void DocumentoExame::emptyEmployee()
{
    m_cboFuncionarioSel->setCurrentIndex(-1);
    m_id.codigoFuncionario->clear();
    m_id.nomeFuncionario->clear();
    m_id.cpf->clear();
    m_id.nascimento->clear();
}

QVariant DocumentoExame::empresaEscolhida() const
{
    return m_cboEmpresaSel->boundValue();
}

void DocumentoExame::cboEmpresaSel_Click()
{
    if (CarregandoRegistro)
        return;
    ignoringErrors([this] {
        const QVariant bound = m_cboEmpresaSel->boundValue();
        m_id.codigoEmpresa->setText(Values::isNull(bound) ? QString() : plainCode(bound));
        if (const auto code = codigo(bound))
            CarregaEmpresa(*code);
        else
            CarregaEmpresa(0);
        emptyEmployee();
        CarregaFuncionariosPorEmpresa(bound);
    });
}

void DocumentoExame::cboFuncionarioSel_Click()
{
    if (CarregandoRegistro)
        return;
    ignoringErrors([this] {
        const QVariant bound = m_cboFuncionarioSel->boundValue();
        m_id.codigoFuncionario->setText(Values::isNull(bound) ? QString() : plainCode(bound));
        if (const auto code = codigo(bound))
            CarregaFuncionario(*code);
    });
}

void DocumentoExame::listMedicos_Click()
{
    const auto code = codigo(m_listMedicos->boundValue());
    if (code)
        PesquisaMedico(*code);
}

void DocumentoExame::PesquisaMedico(qint32 code)
{
    ignoringErrors([&] {
        if (!m_adoMedicos)
            return;
        const int row = m_adoMedicos->indexOf(QStringLiteral("CodMedico"), code);
        m_adoMedicos->moveTo(row >= 0 ? row : m_adoMedicos->recordCount());
    });
}

void DocumentoExame::mostraEscolhidos()
{
    CarregandoRegistro = true;
    ignoringErrors([this] {
        m_cboEmpresaSel->setBoundValue(m_id.codigoEmpresa->text());
        CarregaFuncionariosPorEmpresa(m_id.codigoEmpresa->text());
        m_cboFuncionarioSel->setBoundValue(m_id.codigoFuncionario->text());
    });
    CarregandoRegistro = false;
}

// ---- refreshers ----

void DocumentoExame::atualizaComboEmpresa(qint32 code)
{
    const bool alterando = cmdUpdate()->text() == CaptionSalvar;
    ignoringErrors([this] {
        m_cboEmpresaSel->fill(QStringLiteral("SELECT Codigo, Razao_Social FROM Cadastro ORDER BY Razao_Social"));
    });
    if (!alterando) {
        // Browsing: the exam shows what it stored, with the lists read again.
        WriteFields();
        return;
    }
    ignoringErrors([&] {
        if (code <= 0) {
            // Reading the list again keeps the company being entered chosen.
            CarregandoRegistro = true;
            m_cboEmpresaSel->setBoundValue(m_id.codigoEmpresa->text());
            CarregandoRegistro = false;
            return;
        }
        const QString before = m_id.codigoEmpresa->text();
        m_cboEmpresaSel->setBoundValue(code);
        const QVariant bound = m_cboEmpresaSel->boundValue();
        m_id.codigoEmpresa->setText(Values::isNull(bound) ? QString() : plainCode(bound));
        CarregaEmpresa(codigo(bound).value_or(0));
        CarregaFuncionariosPorEmpresa(bound);
        // The employee boxes stay; the list shows that employee only while the company is the same one,
        // since the same code names another person in another company.
        if (m_id.codigoEmpresa->text() == before) {
            CarregandoRegistro = true;
            m_cboFuncionarioSel->setBoundValue(m_id.codigoFuncionario->text());
            CarregandoRegistro = false;
        }
    });
}

void DocumentoExame::atualizaComboFuncionario(qint32 code)
{
    const bool alterando = cmdUpdate()->text() == CaptionSalvar;
    CarregaFuncionariosPorEmpresa(m_cboEmpresaSel->boundValue());
    if (!alterando) {
        WriteFields();
        return;
    }
    ignoringErrors([&] {
        if (code <= 0) {
            CarregandoRegistro = true;
            m_cboFuncionarioSel->setBoundValue(m_id.codigoFuncionario->text());
            CarregandoRegistro = false;
            return;
        }
        m_cboFuncionarioSel->setBoundValue(code);
        const QVariant bound = m_cboFuncionarioSel->boundValue();
        m_id.codigoFuncionario->setText(Values::isNull(bound) ? QString() : plainCode(bound));
        if (!m_id.codigoFuncionario->text().trimmed().isEmpty())
            CarregaFuncionario(code);
    });
}

// ---- browsing, deleting, activation, closing ----

void DocumentoExame::datPrimaryRS_MoveComplete()
{
    // The load shows its first row itself; a new row and a cancelled one are the buttons' to show.
    if (isLoading())
        return;
    ignoringErrors([this] {
        const auto rs = recordset();
        if (!rs || rs->isPending())
            return;
        if (cmdAdd()->text() == CaptionNovo)
            WriteFields();
    });
}

bool DocumentoExame::deleteGuard()
{
    const auto rs = recordset();
    if (rs && rs->hasCurrent())
        return true;
    if (msgBox(QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("Confirmação de exclusão..."))
        == MsgResult::Yes)
        MensagemErroDados(RecordsetError::noCurrentRecord());
    return false;
}

QSize DocumentoExame::sizeHint() const
{
    return minimumSize() == maximumSize() ? minimumSize() : FormularioDocumento::sizeHint();
}

void DocumentoExame::Form_Activate()
{
    Form_Load();
    Navigation::enable(true);
}

void DocumentoExame::closeEvent(QCloseEvent *event)
{
    FormularioDocumento::closeEvent(event);
    // Whatever the answer to the leaving question.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void DocumentoExame::upperCase(QObject *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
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
        if (watched == m_cboEmpresaSel && m_cboEmpresaSel->isEnabled())
            cboEmpresaSel_Click();
        break;
    case QEvent::FocusOut:
        if (m_upperCase.contains(watched))
            upperCase(watched);
        break;
    case QEvent::FocusIn:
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
