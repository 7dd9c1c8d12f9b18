/*
 * Extends the record form for documents that belong to a company and an employee, each picked in a
 * chooser that may be paired with a code box. A choice runs down one path: the company is
 * remembered, its data is loaded, the employee is emptied and the employee list is filled for that
 * company. Steps that set the choosers from code raise CarregandoRegistro, and the choosers'
 * handlers return at once while it is up. A derived window declares its table with
 * setDocumentSource and builds the choosers with criaEscolhas before anything fills or reads them.
 * Windows that register companies or employees can refresh the lists afterwards without losing an
 * open edit.
 */
#include "common/formulariodocumento.h"

#include "common/boundchooser.h"
#include "common/esocialevents.h"
#include "common/navigation.h"
#include "common/recordset.h"
#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>

namespace talvora {

namespace {

QPushButton *plusButton(const char *name, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("+"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("+")) + 20);
    return b;
}

// The child window of that class shown (opened when it is not) and brought to the front with the focus;
// nullptr when the program has no such window or no main window.
QWidget *showWithFocus(const QString &className)
{
    MainWindow *main = WindowRegistry::existingMainWindow();
    QWidget *window = main ? main->showChild(className) : nullptr;
    if (window)
        WindowCalls::giveFocus(window);
    return window;
}

// Only AppError is swallowed; other exceptions pass through. Steps done before the throw stay done
// and the rest of the lambda is skipped, so what is grouped in one call decides how much a failure
// drops. A return inside the lambda leaves only the lambda, not the method around it.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// Raises the window's loading flag for its lifetime and puts back what it was, so that the steps that choose
// in the lists can nest.
class SemReacoes
{
public:
    // The old value is kept rather than assuming false. With the flag down, an outer guard saves
    // false and an inner one saves true; the inner one's end leaves the flag up and only the outer
    // one's end lowers it.
    explicit SemReacoes(bool &flag) : m_flag(flag), m_antes(flag) { m_flag = true; }
    ~SemReacoes() { m_flag = m_antes; }
    // A copy would put the flag back a second time, at the wrong moment, so copying is barred.
    SemReacoes(const SemReacoes &) = delete;
    SemReacoes &operator=(const SemReacoes &) = delete;

private:
    bool &m_flag;
    bool m_antes;
};

} // namespace

FormularioDocumento::FormularioDocumento(QWidget *parent) : FormularioCadastro(parent)
{
    m_cmdNovaEmpresa = plusButton("cmdNovaEmpresa", QStringLiteral("Cadastrar Empresa"), body());
    m_cmdNovoFuncionario = plusButton("cmdNovoFuncionario", QStringLiteral("Cadastrar Funcionário"), body());
    connect(m_cmdNovaEmpresa, &QPushButton::clicked, this, [this] { cmdNovaEmpresa_Click(); });
    connect(m_cmdNovoFuncionario, &QPushButton::clicked, this, [this] { cmdNovoFuncionario_Click(); });
}

FormularioDocumento::~FormularioDocumento() = default;

// Splits the columns in two: those in listColumns are read by the SELECT, and the rest become
// detail columns unless neverRead names them. With columns A, B, C, list "a" and neverRead "C",
// only B is detail, since names are compared without regard to case.
void FormularioDocumento::setDocumentSource(const QString &table, const QStringList &columns, const QString &key,
                                            const QStringList &listColumns, const QString &orderBy,
                                            const QStringList &neverRead)
{
    m_table = table;
    m_key = key;
    m_listColumns = listColumns;
    m_detailColumns.clear();
    for (const QString &column : columns) {
        const auto named = [&column](const QString &c) { return c.compare(column, Qt::CaseInsensitive) == 0; };
        if (std::none_of(listColumns.cbegin(), listColumns.cend(), named)
            && std::none_of(neverRead.cbegin(), neverRead.cend(), named))
            m_detailColumns << column;
    }
    // Comes last because listSelect() builds its text from m_table and m_listColumns, set above.
    // The key is the table's autonumber, so no number is worked out for a new record.
    setRecordSource({listSelect() + QStringLiteral(" ORDER BY ") + orderBy, {}, table, {key}}, KeyRule::AutoNumber);
}

// Ends before any WHERE or ORDER BY, so that the full set and the single-record set of
// AbreRegistro can each append their own clause to the same column list.
QString FormularioDocumento::listSelect() const
{
    return QStringLiteral("SELECT %1 FROM %2").arg(m_listColumns.join(QStringLiteral(", ")), m_table);
}

// AbreRegistro builds its set through here too, so a record opened by id has the same detail
// columns as one reached by browsing.
std::shared_ptr<Recordset> FormularioDocumento::createRecordset(const RecordSource &source) const
{
    return Recordset::createWithDetail(source, m_detailColumns);
}

bool FormularioDocumento::deleteGuard()
{
    // Without a current row the deletion itself fails, and says so.
    const std::shared_ptr<Recordset> r = recordset();
    if (!r || !r->hasCurrent())
        return true;
    // A row whose key is still Null has no id to ask about and passes. Otherwise the answer is
    // inverted: recusaEmTroca gives true to refuse, while this guard gives true to allow.
    const QVariant id = r->value(m_key);
    return Values::isNull(id) || !ESocialEvents::recusaEmTroca(m_table, id.toInt());
}

// Reads the current row and asks again instead of reusing the first answer, because the
// confirmation question leaves time for the state to change.
bool FormularioDocumento::deleteGuardConfirmed()
{
    return deleteGuard();
}

QString FormularioDocumento::mensagemSemEmpresa() const
{
    return m_semAcentos ? QStringLiteral("Selecione uma empresa antes de cadastrar um funcionario!")
                        : QStringLiteral("Selecione uma empresa antes de cadastrar um funcionário!");
}

QString FormularioDocumento::tituloSemEmpresa() const
{
    return m_semAcentos ? QStringLiteral("Atencao!") : QStringLiteral("Atenção!");
}

// Both flags must move together: m_semAcentos words this class's own messages, and the base's flag
// words the data-error message.
void FormularioDocumento::setTextosSemAcentos(bool on)
{
    m_semAcentos = on;
    setMensagemErroSemAcentos(on);
}

// Gives an invalid QVariant while criaEscolhas has not run, so callers need no check of their own
// for the chooser.
QVariant FormularioDocumento::empresaEscolhida() const
{
    return m_cboEmpresaSel ? m_cboEmpresaSel->boundValue() : QVariant();
}

void FormularioDocumento::cmdNovaEmpresa_Click()
{
    QWidget *clientes = showWithFocus(QStringLiteral("frmClientes"));
    // A window already adding or editing comes to the front as it is: its Novo would be Cancelar there and
    // drop what the operator has typed.
    if (clientes && !incluindoOuEditando(clientes))
        WindowCalls::call(clientes, "cmdAdd_Click");
}

// The company is checked before any window opens, so a refusal leaves the screen as it was. The
// text must be a whole number once trimmed: " 12 " gives 12, while an empty text or "12a" brings
// the message.
void FormularioDocumento::cmdNovoFuncionario_Click()
{
    const QVariant chosen = empresaEscolhida();
    const QString text = Values::isNull(chosen) ? QString() : chosen.toString().trimmed();
    bool ok = false;
    const qint32 empresa = text.toInt(&ok);
    if (!ok) {
        msgBox(mensagemSemEmpresa(), MsgButtons::Ok, MsgIcon::Exclamation, tituloSemEmpresa());
        return;
    }
    QWidget *funcionarios = showWithFocus(QStringLiteral("frmFuncionarios"));
    if (!funcionarios || incluindoOuEditando(funcionarios))
        return;
    // The company list is refreshed with the chosen code before Novo opens the new record, so the
    // addition starts from a list already read again.
    WindowCalls::call(funcionarios, "AtualizaComboEmpresa", {empresa});
    WindowCalls::call(funcionarios, "cmdAdd_Click");
}

// Form_Load does its work once, so calling it at each activation costs nothing later and covers an
// activation that comes before the first show.
void FormularioDocumento::Form_Activate()
{
    Form_Load();
    Navigation::enable(true);
}

void FormularioDocumento::AbreRegistro(qint32 id)
{
    // Loading first matters: otherwise the window's first load would come later and put its full
    // set over the record opened here.
    Form_Load();
    if (incluindoOuEditando(this)) {
        if (!ConfirmaSaidaFormulario())
            return;
        // The caption is the mode, so this click cancels. The mode is then tested again, and if
        // the cancel did not go through, the open record stays and the new one is not opened.
        cmdAdd_Click();  // "&Cancelar"
        if (incluindoOuEditando(this))
            return;
    }
    try {
        // The id is bound to the ? placeholder, and the set is narrowed to that key instead of
        // searching the full set.
        const RecordSource one{listSelect() + QStringLiteral(" WHERE %1 = ?").arg(m_key), {id}, m_table, {m_key}};
        auto rs = createRecordset(one);
        // Read before it is handed over: the row is shown once, below.
        rs->requery();
        // Reached only when the query succeeded, which is why a failed read leaves the previous
        // set in place.
        datPrimaryRS()->setRecordset(rs);
    } catch (const AppError &) {
        // The window keeps the set it had.
    }
    // Runs after a failure too, showing the row of whichever set is in place. The captions have to
    // be put back because modo() and other windows read the mode from them.
    WriteFields();
    LockedFields(false);
    cmdUpdate()->setText(CaptionEditar);
    cmdAdd()->setText(CaptionNovo);
    cmdDelete()->setEnabled(true);
}

// ---- the company and employee choosers ----

void FormularioDocumento::criaEscolhas(QWidget *parent)
{
    m_cboEmpresaSel = new BoundChooser(parent);
    m_cboEmpresaSel->setObjectName(QStringLiteral("cboEmpresaSel"));
    m_cboFuncionarioSel = new BoundChooser(parent);
    m_cboFuncionarioSel->setObjectName(QStringLiteral("cboFuncionarioSel"));
    // The operator's choice, by mouse or keys; the program's own selections raise nothing.
    connect(m_cboEmpresaSel, &QComboBox::activated, this, [this] { cboEmpresaSel_Click(); });
    connect(m_cboFuncionarioSel, &QComboBox::activated, this, [this] { cboFuncionarioSel_Click(); });
    // Lets eventFilter see the company chooser lose the focus, which `activated` does not report.
    m_cboEmpresaSel->installEventFilter(this);
}

// Either box may be null. A company box becomes the place where the remembered company code is
// kept; without it m_empresaLembrada holds the code.
void FormularioDocumento::setCaixasDeCodigo(QLineEdit *empresa, QLineEdit *funcionario)
{
    m_caixaEmpresa = empresa;
    m_caixaFuncionario = funcionario;
}

// Reads from the same place setEmpresaLembrada writes to, so the code never lives in two copies
// that could differ.
QString FormularioDocumento::empresaLembrada() const
{
    return m_caixaEmpresa ? m_caixaEmpresa->text() : m_empresaLembrada;
}

void FormularioDocumento::setEmpresaLembrada(const QString &codigo)
{
    if (m_caixaEmpresa)
        m_caixaEmpresa->setText(codigo);
    else
        m_empresaLembrada = codigo;
}

// Null gives an empty text. A value that reads as a code is written back from its number, so two
// spellings of the same code compare equal; anything else keeps its own text.
QString FormularioDocumento::textoDoCodigo(const QVariant &value)
{
    if (Values::isNull(value))
        return QString();
    if (const auto code = Values::codigo(value))
        return QString::number(*code);
    return value.toString();
}

void FormularioDocumento::carregaEmpresas()
{
    ignoringErrors([this] { m_cboEmpresaSel->fill(EmpresasSql); });
}

// The set stays in m_adoMedicos after the list is filled, because moveMedico searches it later.
// The list is replaced only once all rows have been gathered, so an error midway leaves it as it
// was.
void FormularioDocumento::carregaMedicos(BoundChooser *lista)
{
    ignoringErrors([&] {
        m_adoMedicos = Recordset::open(
            {QStringLiteral("SELECT * FROM Cadastro_Medicos ORDER BY CodMedico"), {}, QString(), {QStringLiteral("CodMedico")}});
        QList<BoundRowsModel::Row> rows;
        const int code = m_adoMedicos->fieldIndex(QStringLiteral("CodMedico"));
        const int name = m_adoMedicos->fieldIndex(QStringLiteral("Nome"));
        for (int r = 0; r < m_adoMedicos->recordCount(); ++r) {
            // A doctor without a name still gets a row, with an empty text, so that the code can
            // be selected.
            const QVariant shown = m_adoMedicos->valueAt(r, name);
            rows.append({m_adoMedicos->valueAt(r, code), Values::isNull(shown) ? QString() : Values::text(shown)});
        }
        lista->setRows(rows);
    });
}

void FormularioDocumento::moveMedico(qint32 codigo)
{
    ignoringErrors([&] {
        if (!m_adoMedicos)
            return;
        const int row = m_adoMedicos->indexOf(QStringLiteral("CodMedico"), codigo);
        // An unknown code moves to one past the last row instead of staying on the previous
        // doctor: with 5 rows, numbered 0 to 4, it moves to 5.
        m_adoMedicos->moveTo(row >= 0 ? row : m_adoMedicos->recordCount());
    });
}

// Notes whose employees the list holds before filling it; recarregaFuncionarios relies on that
// note. A value that is no code leaves the note empty. Errors are not caught here, so they reach
// the caller.
void FormularioDocumento::CarregaFuncionariosPorEmpresa(const QVariant &empresa)
{
    const auto code = Values::codigo(empresa);
    m_funcionariosDe = code ? QString::number(*code) : QString();
    fillEmployees(m_cboFuncionarioSel, empresa);
}

void FormularioDocumento::recarregaFuncionarios(const QVariant &empresa)
{
    const QString antes = m_funcionariosDe;
    // Read before the refill, which may drop the selection. The code box, when there is one, takes
    // precedence over the chooser.
    const QVariant escolhido = m_caixaFuncionario ? QVariant(m_caixaFuncionario->text()) : m_cboFuncionarioSel->boundValue();
    CarregaFuncionariosPorEmpresa(empresa);
    // The employee is selected again only if the list is for the same company as before. Going
    // from "7" to "7" restores it; from "7" to "9", or from no company, it does not, since the
    // employee belongs to the earlier company.
    if (!antes.isEmpty() && antes == m_funcionariosDe && !Values::isNull(escolhido)) {
        SemReacoes quieto(CarregandoRegistro);
        m_cboFuncionarioSel->setBoundValue(escolhido);
    }
}

// Shows a stored record's pair without running the choice handlers, so the company's and
// employee's data are not loaded over what the record holds. A company code box is left untouched.
void FormularioDocumento::mostraEscolhidos(const QVariant &empresa, const QVariant &funcionario)
{
    SemReacoes quieto(CarregandoRegistro);
    ignoringErrors([&] {
        m_cboEmpresaSel->setBoundValue(empresa);
        if (!m_caixaEmpresa)
            m_empresaLembrada = textoDoCodigo(empresa);
        CarregaFuncionariosPorEmpresa(empresa);
    });
    // Kept apart from the company's steps so that an error there does not stop the employee from
    // being selected.
    ignoringErrors([&] { m_cboFuncionarioSel->setBoundValue(funcionario); });
}

void FormularioDocumento::esvaziaEscolhas()
{
    SemReacoes quieto(CarregandoRegistro);
    m_cboEmpresaSel->setCurrentIndex(-1);
    m_cboFuncionarioSel->setCurrentIndex(-1);
    if (!m_caixaEmpresa)
        m_empresaLembrada.clear();
    CarregaFuncionariosPorEmpresa(QString());
}

// Does nothing by default: a choice then changes only the codes and the lists. It runs on a
// company choice and on a refresh that selects a company.
void FormularioDocumento::carregaDadosDaEmpresa(const QVariant & /*empresa*/) {}

void FormularioDocumento::carregaDadosDoFuncionario(qint32 /*codigo*/) {}

void FormularioDocumento::esvaziaFuncionario()
{
    m_cboFuncionarioSel->setCurrentIndex(-1);
    if (m_caixaFuncionario)
        m_caixaFuncionario->clear();
}

// The order counts: the company is remembered first, and the old employee is cleared before the
// list is filled for the new company, so no employee of the previous one stays chosen. An error in
// one step skips those after it.
void FormularioDocumento::cboEmpresaSel_Click()
{
    if (CarregandoRegistro)
        return;
    ignoringErrors([this] {
        const QVariant empresa = m_cboEmpresaSel->boundValue();
        setEmpresaLembrada(textoDoCodigo(empresa));
        carregaDadosDaEmpresa(empresa);
        esvaziaFuncionario();
        CarregaFuncionariosPorEmpresa(empresa);
    });
}

// Catches a company changed without `activated`. If "7" is remembered and the chooser holds 9, the
// full choice runs; if both are 7 nothing happens, so an employee already chosen is not cleared
// just by leaving the field.
void FormularioDocumento::cboEmpresaSel_Validate()
{
    if (CarregandoRegistro)
        return;
    if (textoDoCodigo(m_cboEmpresaSel->boundValue()).trimmed() != empresaLembrada().trimmed())
        cboEmpresaSel_Click();
}

void FormularioDocumento::cboFuncionarioSel_Click()
{
    if (CarregandoRegistro)
        return;
    ignoringErrors([this] {
        const QVariant funcionario = m_cboFuncionarioSel->boundValue();
        if (m_caixaFuncionario)
            m_caixaFuncionario->setText(textoDoCodigo(funcionario));
        // The box takes the text even when it is no code, but the employee's data is looked up
        // only for a real code.
        if (const auto code = Values::codigo(funcionario))
            carregaDadosDoFuncionario(*code);
    });
}

bool FormularioDocumento::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed: it goes on to the base, whose own keyboard and focus rules still
    // need it.
    if (m_validaEmpresaAoSair && watched == m_cboEmpresaSel && event->type() == QEvent::FocusOut)
        cboEmpresaSel_Validate();
    return FormularioCadastro::eventFilter(watched, event);
}

// ---- the refreshers ----

void FormularioDocumento::atualizaComboEmpresa(qint32 codigo)
{
    Form_Load();
    ignoringErrors([&] {
        // Taken before the list is read again, since refilling may lose the selection.
        const QVariant antes = m_cboEmpresaSel->boundValue();
        carregaEmpresas();
        SemReacoes quieto(CarregandoRegistro);
        // The list read again shows what it showed.
        m_cboEmpresaSel->setBoundValue(antes);
        // With no edit open the stored row is shown again and codigo is ignored, so a refresh
        // never changes which company a saved record shows.
        if (modo() == Modo::ModoConsulta) {
            WriteFields();
            return;
        }
        // Zero or a negative code means refresh only: the list is new and the earlier choice
        // stands.
        if (codigo <= 0)
            return;
        m_cboEmpresaSel->setBoundValue(codigo);
        // Read back from the chooser instead of using codigo, so what is remembered and loaded is
        // what the list really holds.
        const QVariant empresa = m_cboEmpresaSel->boundValue();
        setEmpresaLembrada(textoDoCodigo(empresa));
        carregaDadosDaEmpresa(empresa);
        // The employee boxes keep what they hold.
        recarregaFuncionarios(empresa);
    });
}

void FormularioDocumento::atualizaComboFuncionario(qint32 codigo)
{
    Form_Load();
    ignoringErrors([&] {
        if (modo() == Modo::ModoConsulta) {
            WriteFields();
            return;
        }
        // The list is refilled before codigo is looked for, so an employee registered a moment ago
        // can be found.
        recarregaFuncionarios(m_cboEmpresaSel->boundValue());
        if (codigo <= 0)
            return;
        {
            // The inner block ends the guard before the employee's data is loaded, so only the
            // selections run with the flag raised.
            SemReacoes quieto(CarregandoRegistro);
            const QVariant antes = m_cboFuncionarioSel->boundValue();
            // A code missing from this company's list, such as an employee of another company,
            // puts the earlier selection back and leaves the box and the loaded data alone.
            if (!m_cboFuncionarioSel->setBoundValue(codigo)) {
                m_cboFuncionarioSel->setBoundValue(antes);
                return;
            }
        }
        if (m_caixaFuncionario)
            m_caixaFuncionario->setText(textoDoCodigo(m_cboFuncionarioSel->boundValue()));
        carregaDadosDoFuncionario(codigo);
    });
}

// ---- look-ups ----

std::optional<FormularioDocumento::EmpresaLida> FormularioDocumento::leEmpresa(qint32 codigo)
{
    // An empty result means no company has that code; errors are not caught here and go to the
    // caller. The positions 0 and 1 follow the order of the SELECT, so the two must change
    // together.
    QSqlQuery q = Database::run(QStringLiteral("SELECT Razao_Social, CGC_CPF FROM Cadastro WHERE Codigo = ?"), {codigo});
    if (!Database::next(q))
        return std::nullopt;
    return EmpresaLida{Database::readValue(q, 0), Database::readValue(q, 1)};
}

std::optional<FormularioDocumento::FuncionarioLido> FormularioDocumento::leFuncionario(qint32 codigo, const QVariant &empresa)
{
    // Without a company code no query runs. The employee must also belong to that company, so a
    // valid employee code paired with another company gives an empty result.
    const auto company = Values::codigo(empresa);
    if (!company)
        return std::nullopt;
    QSqlQuery q = Database::run(QStringLiteral("SELECT Cod_Func, Nome, CPF, rg, Data_Nasc FROM Cadastro_Funcionario "
                                               "WHERE Cod_Func = ? AND Empresa = ?"),
                                {codigo, *company});
    if (!Database::next(q))
        return std::nullopt;
    // The values fill the struct by position, so the SELECT's columns, these indexes and the
    // struct's members must keep one order.
    return FuncionarioLido{Database::readValue(q, 0), Database::readValue(q, 1), Database::readValue(q, 2),
                           Database::readValue(q, 3), Database::readValue(q, 4)};
}

} // namespace talvora
