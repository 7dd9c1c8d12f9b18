#include "common/formulariodocumento.h"

#include "platform/apperror.h"

#include <QPushButton>
#include <algorithm>

namespace talvora {

FormularioDocumento::FormularioDocumento(QWidget *parent) : FormularioCadastro(parent) {}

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
