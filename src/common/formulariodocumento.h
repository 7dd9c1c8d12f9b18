#pragma once

#include "common/formulariocadastro.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QPushButton;

namespace talvora {

// The document window: a record form over one of the wide document tables (certificates, audiometries,
// referrals ...), as many rows as the clinic has issued. Its set holds, for every row, only the columns that
// the toolbar's navigation and search need, and reads the rest of the current row by its key when the
// window shows or edits it. Other windows open it on one stored document by its id (`AbreRegistro`).
//
// Every document names a client company and one of its employees, and both can be added without leaving
// the document: the two "+" buttons open the client-company and employee windows in add mode. The window
// places the buttons beside its choosers and says which company is chosen (empresaEscolhida).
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

    // "+" beside the company ("Cadastrar Empresa") and beside the employee ("Cadastrar Funcionário").
    QPushButton *cmdNovaEmpresa() const { return m_cmdNovaEmpresa; }
    QPushButton *cmdNovoFuncionario() const { return m_cmdNovoFuncionario; }
    // The client-company window shown and given the focus, and a new company started in it. When that window
    // closes it hands its company to this window's company refresher.
    void cmdNovaEmpresa_Click();
    // Refused while no company is chosen; otherwise the employee window shown and given the focus, set to the
    // chosen company, and a new employee started in it.
    // Either window, when it already has an addition or edit open, is only brought to the front.
    void cmdNovoFuncionario_Click();

protected:
    // The table with all its columns, its autonumber key, the columns every row holds (the key first), the
    // order of the set, and the columns this window never reads (long texts of other subsystems). Every
    // other column of the table is read on demand.
    void setDocumentSource(const QString &table, const QStringList &columns, const QString &key,
                           const QStringList &listColumns, const QString &orderBy, const QStringList &neverRead = {});

    std::shared_ptr<Recordset> createRecordset(const RecordSource &source) const override;

    // The company chosen in the window's company list, as the list yields it (its code); an invalid or
    // blank value when none is chosen. Without one the employee "+" is refused.
    virtual QVariant empresaEscolhida() const { return QVariant(); }
    // The refusal of the employee "+" while no company is chosen, shown with the exclamation icon.
    virtual QString mensagemSemEmpresa() const;
    virtual QString tituloSemEmpresa() const;

private:
    QString m_table;
    QString m_key;
    QStringList m_listColumns;
    QStringList m_detailColumns;
    QPushButton *m_cmdNovaEmpresa = nullptr;
    QPushButton *m_cmdNovoFuncionario = nullptr;
};

} // namespace talvora
