#include "common/formulariodocumento.h"

#include "common/windowcalls.h"
#include "common/windowregistry.h"
#include "platform/apperror.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <QPushButton>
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

} // namespace

FormularioDocumento::FormularioDocumento(QWidget *parent) : FormularioCadastro(parent)
{
    m_cmdNovaEmpresa = plusButton("cmdNovaEmpresa", QStringLiteral("Cadastrar Empresa"), body());
    m_cmdNovoFuncionario = plusButton("cmdNovoFuncionario", QStringLiteral("Cadastrar Funcionário"), body());
    connect(m_cmdNovaEmpresa, &QPushButton::clicked, this, [this] { cmdNovaEmpresa_Click(); });
    connect(m_cmdNovoFuncionario, &QPushButton::clicked, this, [this] { cmdNovoFuncionario_Click(); });
}

FormularioDocumento::~FormularioDocumento() = default;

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
    setRecordSource({listSelect() + QStringLiteral(" ORDER BY ") + orderBy, {}, table, {key}}, KeyRule::AutoNumber);
}

QString FormularioDocumento::listSelect() const
{
    return QStringLiteral("SELECT %1 FROM %2").arg(m_listColumns.join(QStringLiteral(", ")), m_table);
}

std::shared_ptr<Recordset> FormularioDocumento::createRecordset(const RecordSource &source) const
{
    return Recordset::createWithDetail(source, m_detailColumns);
}

QString FormularioDocumento::mensagemSemEmpresa() const
{
    return QStringLiteral("Selecione uma empresa antes de cadastrar um funcionário!");
}

QString FormularioDocumento::tituloSemEmpresa() const
{
    return QStringLiteral("Atenção!");
}

void FormularioDocumento::cmdNovaEmpresa_Click()
{
    QWidget *clientes = showWithFocus(QStringLiteral("frmClientes"));
    // A window already adding or editing comes to the front as it is: its Novo would be Cancelar there and
    // drop what the operator has typed.
    if (clientes && !incluindoOuEditando(clientes))
        WindowCalls::call(clientes, "cmdAdd_Click");
}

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
    WindowCalls::call(funcionarios, "AtualizaComboEmpresa", {empresa});
    WindowCalls::call(funcionarios, "cmdAdd_Click");
}

void FormularioDocumento::AbreRegistro(qint32 id)
{
    Form_Load();
    if (incluindoOuEditando(this)) {
        if (!ConfirmaSaidaFormulario())
            return;
        cmdAdd_Click();  // "&Cancelar"
        if (incluindoOuEditando(this))
            return;
    }
    try {
        const RecordSource one{listSelect() + QStringLiteral(" WHERE %1 = ?").arg(m_key), {id}, m_table, {m_key}};
        auto rs = createRecordset(one);
        // Read before it is handed over: the row is shown once, below.
        rs->requery();
        datPrimaryRS()->setRecordset(rs);
    } catch (const AppError &) {
        // The window keeps the set it had.
    }
    WriteFields();
    LockedFields(false);
    cmdUpdate()->setText(CaptionEditar);
    cmdAdd()->setText(CaptionNovo);
    cmdDelete()->setEnabled(true);
}

} // namespace talvora
