/*
 * Builds the doctors' register on FormularioCadastro, which gets its query, key and bound boxes
 * from the constructor. The overrides add the rules peculiar to doctors: validateFields refuses a
 * missing name or a malformed CRM or state, and fieldsToRow stores the state in its normalised
 * form. Deletion goes through deleteGuard to the static ExclusaoPermitida, which asks the database
 * whether a document table still names the doctor and needs no open window.
 */
#include "registries/clinic/frmmedicos.h"

#include "foundation/principal.h"
#include "foundation/unidadesfederativas.h"
#include "platform/messagebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace talvora {

namespace {

// Only shows the message; the caller still has to set the focus and return false.
void refuse(const QString &text)
{
    msgBox(text, MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
}

// The document tables that name a doctor, each with its doctor column.
struct DoctorReference
{
    // Both names are pasted into the SQL text, since an identifier cannot be a bound parameter.
    // They must therefore stay fixed names from the table below, never input.
    const char *table;
    const char *column;
};
// A new table that stores a doctor's code needs its entry here, or ExclusaoPermitida will let a
// doctor it names be deleted. The column has to be given each time because it varies:
// Atestado_Audiometria uses medico_codigo.
constexpr DoctorReference DoctorReferences[] = {
    {"ASO", "codigo_medico"},
    {"Encaminhamento", "codigo_medico"},
    {"Atestado_Clinico_Ocupacional", "codigo_medico"},
    {"Atestado_Audiometria", "medico_codigo"},
    {"Atestado_Acuidade_Visual", "codigo_medico"},
};

} // namespace

frmMedicos::frmMedicos(QWidget *parent) : FormularioCadastro(parent)
{
    setObjectName(QStringLiteral("frmMedicos"));
    setWindowTitle(QStringLiteral("Cadastro Médicos"));

    const QStringList captions{QStringLiteral("Código:"), QStringLiteral("Nome:"), QStringLiteral("CRM:"),
                               QStringLiteral("CPF:"), QStringLiteral("UF:")};
    // The index ties caption, width, label and box together: index 2 is "CRM:", 10 characters,
    // lblLabels[2] and txtFields[2]. The limit counts punctuation and letters too, so "CRM 123456"
    // fills the box.
    const int widths[] = {5, 150, 10, 14, 2};
    for (int i = 0; i < 5; ++i) {
        lblLabels[i] = new QLabel(captions.at(i), body());
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        txtFields[i] = new QLineEdit(body());
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        txtFields[i]->setMaxLength(widths[i]);
    }
    chkCoordenador = new QCheckBox(QStringLiteral("Médico Coordenador?"), body());
    chkCoordenador->setObjectName(QStringLiteral("chkCoordenador"));

    fraMedico = new QGroupBox(QStringLiteral("Dados do Médico"), body());
    fraMedico->setObjectName(QStringLiteral("fraMedico"));
    auto *medico = new QGridLayout(fraMedico);
    medico->addWidget(lblLabels[0], 0, 0);
    medico->addWidget(txtFields[0], 0, 1);
    medico->addWidget(lblLabels[1], 1, 0);
    medico->addWidget(txtFields[1], 1, 1);

    fraDocumentos = new QGroupBox(QStringLiteral("Documentos"), body());
    fraDocumentos->setObjectName(QStringLiteral("fraDocumentos"));
    auto *documentos = new QGridLayout(fraDocumentos);
    documentos->addWidget(lblLabels[2], 0, 0);
    documentos->addWidget(txtFields[2], 0, 1);
    documentos->addWidget(chkCoordenador, 0, 2);
    documentos->addWidget(lblLabels[3], 1, 0);
    documentos->addWidget(txtFields[3], 1, 1);
    documentos->addWidget(lblLabels[4], 1, 2);
    documentos->addWidget(txtFields[4], 1, 3);

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraMedico);
    layout->addWidget(fraDocumentos);

    // Nome, Código, CRM, "Médico Coordenador?", CPF, UF: the order Up, Down and Enter follow.
    setTabOrder(txtFields[1], txtFields[0]);
    // Each call starts from the widget that the previous one placed, so the calls form a single
    // chain and their order matters. Without them the focus would follow creation order, with the
    // code first and the check box last.
    setTabOrder(txtFields[0], txtFields[2]);
    setTabOrder(txtFields[2], chkCoordenador);
    setTabOrder(chkCoordenador, txtFields[3]);
    setTabOrder(txtFields[3], txtFields[4]);

    // Each column bound below, and the CodMedico that deleteGuard reads, comes from this query; a
    // new field has to be added to the SELECT as well as to the addField calls.
    setRecordSource({QStringLiteral("SELECT CodMedico, nome, CRM, cpf_medico, UF_CRM, coordenador FROM Cadastro_Medicos "
                                    "ORDER BY CodMedico"),
                     {}, QStringLiteral("Cadastro_Medicos"), {QStringLiteral("CodMedico")}});
    setKeyField(txtFields[0], lblLabels[0], QStringLiteral("CodMedico"));
    addField(txtFields[1], lblLabels[1], QStringLiteral("nome"));
    addField(txtFields[2], lblLabels[2], QStringLiteral("CRM"));
    addField(txtFields[3], lblLabels[3], QStringLiteral("cpf_medico"));
    addField(txtFields[4], lblLabels[4], QStringLiteral("UF_CRM"));
    addField(chkCoordenador, QStringLiteral("coordenador"));
    setFirstField(txtFields[1]);
    setConfirmaSaida(false);
}

// Stops at the first refusal, so the operator gets one message and the focus lands on the box it
// speaks of. Only the name is required; a blank CRM or state passes.
bool frmMedicos::validateFields()
{
    if (txtFields[1]->text().isEmpty()) {
        refuse(QStringLiteral("Você deve preencher o campo nome do médico!"));
        txtFields[1]->setFocus();
        return false;
    }
    // The eSocial events carry the CRM as its digits, 1 to 10 of them, and its state among the 27.
    const QString crm = txtFields[2]->text();
    // Counts digits only, so "12.345" has 5 and passes while "CRM" has 0 and is refused. A blank
    // box also has 0, hence the separate test for it.
    const qsizetype digits = Principal::SomenteNumeros(crm).size();
    if (!crm.trimmed().isEmpty() && (digits < 1 || digits > 10)) {
        refuse(QStringLiteral("O CRM deve conter o número do registro (de 1 a 10 dígitos, ex: 123456)."));
        txtFields[2]->setFocus();
        return false;
    }
    // Trimmed first, so that a box holding only spaces counts as not given.
    const QString uf = txtFields[4]->text().trimmed();
    if (!uf.isEmpty() && !UnidadesFederativas::Valida(uf)) {
        refuse(QStringLiteral("A UF do CRM deve ser a sigla de um dos 27 estados (ex: SP, RJ)."));
        txtFields[4]->setFocus();
        return false;
    }
    return true;
}

// The base class runs first so that the value set here is the last one written to UF_CRM; the
// other way round, the text as typed could replace it.
void frmMedicos::fieldsToRow(Recordset &rs)
{
    FormularioCadastro::fieldsToRow(rs);
    rs.setValue(QStringLiteral("UF_CRM"), UnidadesFederativas::Sigla(txtFields[4]->text()));
}

// The code comes from the recordset's current row and not from the code box, so text typed there
// cannot turn the check to another doctor.
bool frmMedicos::deleteGuard()
{
    return ExclusaoPermitida(recordset()->value(QStringLiteral("CodMedico")));
}

bool frmMedicos::ExclusaoPermitida(const QVariant &codMedico)
{
    bool named = false;
    for (const DoctorReference &ref : DoctorReferences) {
        // Whether any row names the doctor, not how many: a count would overflow the helper's 16 bits for a
        // doctor with many certificates.
        const QString sql = QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 = ?) THEN 1 ELSE 0 END")
                                .arg(QLatin1String(ref.table), QLatin1String(ref.column));
        // The loop goes on after a hit, so each table is queried every time and the message
        // appears once, however many of them name the doctor. With rows in ASO alone, the first
        // query gives 1, the others 0, and the deletion is refused.
        if (Principal::RetornaInteiroSQL(sql, {codMedico}) > 0)
            named = true;
    }
    if (named) {
        msgBox(QStringLiteral("Não é possível excluir este médico pois já existem ASOs ou Exames cadastrados para ele!"),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return false;
    }
    return true;
}

void frmMedicos::datPrimaryRS_MoveComplete()
{
    // Every move shows the new current row, whatever the mode.
    ClearFields();
    // Follows the clearing, so a box that is not written for this row cannot keep the previous
    // doctor's text.
    WriteFields();
}

void frmMedicos::Form_Activate()
{
    Form_Load();
    placeWindow(1100, 1000);
    FormularioCadastro::Form_Activate();
}

} // namespace talvora
