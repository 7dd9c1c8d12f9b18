#pragma once

#include "common/formulariocadastro.h"

#include <QString>
#include <QStringList>

namespace talvora {

// The document window: a record form over one of the wide document tables (certificates, audiometries,
// referrals ...), as many rows as the clinic has issued. Its set holds, for every row, only the columns that
// the toolbar's navigation and search need, and reads the rest of the current row by its key when the
// window shows or edits it. Other windows open it on one stored document by its id (`AbreRegistro`).
class FormularioDocumento : public FormularioCadastro
{
    Q_OBJECT

public:
    explicit FormularioDocumento(QWidget *parent = nullptr);
    ~FormularioDocumento() override;

    // Narrows the set to the stored row with that id, until the window closes, and shows it browsing. While
    // an addition or edit is open the operator is asked first (ConfirmaSaidaFormulario): No leaves the
    // window as it was, Yes cancels it and opens the document.
    Q_INVOKABLE void AbreRegistro(qint32 id);

    // The SELECT of the list columns, without its order.
    QString listSelect() const;

protected:
    // The table with all its columns, its autonumber key, the columns every row holds (the key first), the
    // order of the set, and the columns this window never reads (long texts of other subsystems). Every
    // other column of the table is read on demand.
    void setDocumentSource(const QString &table, const QStringList &columns, const QString &key,
                           const QStringList &listColumns, const QString &orderBy, const QStringList &neverRead = {});

    std::shared_ptr<Recordset> createRecordset(const RecordSource &source) const override;

private:
    QString m_table;
    QString m_key;
    QStringList m_listColumns;
    QStringList m_detailColumns;
};

} // namespace talvora
