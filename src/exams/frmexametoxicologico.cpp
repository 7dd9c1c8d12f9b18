/*
 * Edits the toxicology exams of drivers held in the table Exame_Toxicologico and turns a saved
 * exam into the XML of the eSocial event S-2221. The base form owns the recordset and the record
 * buttons; this class supplies the controls, copies the current row to them in WriteFields, and
 * copies them back, checks first, in UpdateData. The laboratory's CNPJ and the doctor's CRM and
 * state are looked up in their registers only when the operator picks an entry, and are then saved
 * with the exam, so a stored exam shows what was true when it was saved. The doctor is kept by
 * name rather than by code, which is why the doctor list can carry one extra row for a name the
 * register no longer has. The event is built from the stored row by its id, never from the boxes,
 * so an exam has to be saved before its XML can be made.
 */
#include "exams/frmexametoxicologico.h"

#include "common/boundchooser.h"
#include "common/esocialevents.h"
#include "common/maskedbox.h"
#include "common/windowregistry.h"
#include "esocial/s2221.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace talvora {

namespace {

const QString Tabela = QStringLiteral("Exame_Toxicologico");
const QString Atencao = QStringLiteral("Atencao!");

// Runs one step and drops an AppError it throws; other exceptions still pass through. Whatever
// follows the failing statement inside the same lambda is skipped, so steps that must not stop one
// another each need a call of their own.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// A code given as text or number, as a 32-bit whole number when it reads as one.
using Values::codigo;

// A date box holds a date when all eight digits are typed and they make a real day.
std::optional<QDate> dataDaCaixa(const QLineEdit *box)
{
    // displayText keeps the blanks of the input mask, so the text is the box as seen.
    const QString text = box->displayText();
    int digits = 0;
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    // The count comes before the parser so that a partly typed date is never interpreted:
    // "05/03/2024" has eight digits and goes on, "05/03/24" has six and counts as no date.
    if (digits != 8)
        return std::nullopt;
    return BrFormat::parseDate(text.trimmed());
}

// Gives an empty string for null or for a value that is neither a date nor a date and time;
// WriteFields then shows the empty mask in its place.
QString dataDoValor(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return BrFormat::date(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return BrFormat::date(v.toDateTime().date());
    return QString();
}

// Trimming only decides whether there is anything to store: a text of blanks becomes null, while "
// AB1 " is stored with its spaces.
QVariant textoOuNulo(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

// The status and the moment of the first save follow the row as stored now, not the copy the window read:
// a status the XML manager or its poll wrote since stays. Written for every save of a stored row, so that a
// row deleted meanwhile refuses the save.
const QString StatusECadastro = QStringLiteral(
    "UPDATE Exame_Toxicologico SET "
    "status_esocial = CASE WHEN status_esocial IS NULL OR TRIM(status_esocial) = '' THEN 'Pendente' ELSE status_esocial END, "
    "data_cadastro = COALESCE(data_cadastro, ?) "
    "WHERE id = ?");

} // namespace

frmExameToxicologico::frmExameToxicologico(QWidget *parent) : FormularioDocumento(parent)
{
    setObjectName(QStringLiteral("frmExameToxicologico"));
    setWindowTitle(QStringLiteral("Exame Toxicologico do Motorista - S-2221"));
    setKeyboardRules(false);
    setConfirmaSaida(false);
    setTextosSemAcentos(true);
    setValidaEmpresaAoSair(true);
    setPlacedOnLoad(false);
    setPerguntaAntesDeFalharExclusao(true);
    setTextosExclusao(QStringLiteral("Confirmacao de exclusao..."), QStringLiteral("Registro excluido com sucesso!"), Atencao);
    cmdDelete()->setText(QStringLiteral("A&pagar"));

    // Labels made through this helper are collected in m_labels, and LockedFields greys them
    // together with the entry controls. The laboratory and result groups create their labels
    // directly, so those stay enabled in every mode.
    const auto label = [this](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        m_labels << l;
        return l;
    };
    const auto chooser = [](const char *name, QWidget *parent) {
        auto *c = new BoundChooser(parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto box = [](const char *name, QWidget *parent) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Click focus leaves these boxes out of the Tab sequence but still lets the operator click
    // into one and copy its text.
    const auto readOnly = [&box](const char *name, QWidget *parent) {
        QLineEdit *e = box(name, parent);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);

    auto *fraEmpresa = new QGroupBox(QStringLiteral("Empresa / Funcionario"), body());
    fraEmpresa->setObjectName(QStringLiteral("fraEmpresa"));
    auto *ge = new QGridLayout(fraEmpresa);
    criaEscolhas(fraEmpresa);
    ge->addWidget(label(QStringLiteral("Empresa:"), fraEmpresa), 0, 0);
    ge->addWidget(cboEmpresaSel(), 0, 1);
    ge->addWidget(cmdNovaEmpresa(), 0, 2);
    ge->addWidget(label(QStringLiteral("Funcionario:"), fraEmpresa), 1, 0);
    ge->addWidget(cboFuncionarioSel(), 1, 1);
    ge->addWidget(cmdNovoFuncionario(), 1, 2);
    ge->setColumnStretch(1, 1);
    layout->addWidget(fraEmpresa);

    auto *fraExame = new QGroupBox(QStringLiteral("Dados do Exame"), body());
    fraExame->setObjectName(QStringLiteral("fraExame"));
    auto *gx = new QGridLayout(fraExame);
    // Index 0 is the collection date and index 1 the result date; WriteFields and UpdateData rely
    // on the same order. The width is measured on a sample one character longer than a full date.
    for (int i = 0; i < 2; ++i) {
        QLineEdit *d = box(i == 0 ? "mebDatas_0" : "mebDatas_1", fraExame);
        MaskedBox::setInputMask(d, QStringLiteral("99/99/9999; "));
        d->setFixedWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14);
        m_mebDatas[i] = d;
    }
    m_txtCodExame = box("txtCodExame", fraExame);
    m_txtCodExame->setMaxLength(11);
    m_txtCodExame->setFixedWidth(m_txtCodExame->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")) + 14);
    gx->addWidget(label(QStringLiteral("Data do exame (coleta):"), fraExame), 0, 0);
    gx->addWidget(m_mebDatas[0], 0, 1);
    gx->addWidget(label(QStringLiteral("Data do resultado:"), fraExame), 0, 2);
    gx->addWidget(m_mebDatas[1], 0, 3);
    gx->addWidget(label(QStringLiteral("Codigo do exame (11 caract.):"), fraExame), 1, 0);
    gx->addWidget(m_txtCodExame, 1, 1, 1, 3, Qt::AlignLeft);
    gx->setColumnStretch(4, 1);
    layout->addWidget(fraExame);

    auto *fraLab = new QGroupBox(QStringLiteral("Laboratorio / Medico Responsavel"), body());
    fraLab->setObjectName(QStringLiteral("fraLaboratorio"));
    auto *gl = new QGridLayout(fraLab);
    m_cboPrestadora = chooser("cboPrestadora", fraLab);
    m_txtCnpjLab = readOnly("txtCnpjLab", fraLab);
    // The limit also cuts text set from code, not just typed text. A punctuated CNPJ takes 18
    // characters and fits. The same holds for the CRM and state limits below, and the text left in
    // the box is what a save writes.
    m_txtCnpjLab->setMaxLength(20);
    m_cboMedico = chooser("cboMedico", fraLab);
    m_txtCrmMedico = readOnly("txtCrmMedico", fraLab);
    m_txtCrmMedico->setMaxLength(15);
    m_txtUfCrm = readOnly("txtUfCrm", fraLab);
    m_txtUfCrm->setMaxLength(2);
    m_txtUfCrm->setFixedWidth(m_txtUfCrm->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 14);
    gl->addWidget(new QLabel(QStringLiteral("Prestadora (laboratorio):"), fraLab), 0, 0);
    gl->addWidget(m_cboPrestadora, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("CNPJ do laboratorio:"), fraLab), 0, 2);
    gl->addWidget(m_txtCnpjLab, 0, 3, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("Medico responsavel:"), fraLab), 1, 0);
    gl->addWidget(m_cboMedico, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("CRM:"), fraLab), 1, 2);
    gl->addWidget(m_txtCrmMedico, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("UF:"), fraLab), 1, 4);
    gl->addWidget(m_txtUfCrm, 1, 5);
    gl->setColumnStretch(1, 1);
    layout->addWidget(fraLab);

    auto *fraResultado = new QGroupBox(QStringLiteral("Resultado"), body());
    fraResultado->setObjectName(QStringLiteral("fraResultado"));
    auto *gr = new QHBoxLayout(fraResultado);
    gr->addWidget(new QLabel(QStringLiteral("Resultado (uso interno - nao vai no XML):"), fraResultado));
    auto *grupo = new QButtonGroup(this);
    // The button index is the reverse of the stored value: button 0 is Apto and is saved as 1,
    // button 1 is Inapto and is saved as 0. The group makes the two exclusive across clicks and
    // code.
    for (int i = 0; i < 2; ++i) {
        m_optApto[i] = new QRadioButton(i == 0 ? QStringLiteral("Apto") : QStringLiteral("Inapto"), fraResultado);
        m_optApto[i]->setObjectName(QStringLiteral("optApto_%1").arg(i));
        grupo->addButton(m_optApto[i], i);
        gr->addWidget(m_optApto[i]);
    }
    gr->addSpacing(20);
    gr->addWidget(new QLabel(QStringLiteral("Status eSocial:"), fraResultado));
    m_txtStatusEsocial = readOnly("txtStatusEsocial", fraResultado);
    // On the menu background, as a value the operator reads and never types.
    QPalette menu = m_txtStatusEsocial->palette();
    // The base colour is taken from the form's own window colour, so the box blends in under any
    // palette.
    menu.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_txtStatusEsocial->setPalette(menu);
    gr->addWidget(m_txtStatusEsocial, 1);
    layout->addWidget(fraResultado);
    layout->addStretch(1);

    m_cmdGerarXML = new QPushButton(QStringLiteral("Gerar XML eSocial"), picButtons());
    m_cmdGerarXML->setObjectName(QStringLiteral("cmdGerarXML"));
    // In a dialog a push button may otherwise become the one that Enter presses, and this one
    // writes to the database.
    m_cmdGerarXML->setAutoDefault(false);
    // Places the button just before cmdQuit. Should cmdQuit not be in the strip, indexOf gives -1
    // and insertWidget appends at the end.
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout()))
        strip->insertWidget(strip->indexOf(cmdQuit()), m_cmdGerarXML);

    // The activated signal comes only from a choice by the operator, not from a change of index in
    // code. WriteFields can therefore set both choosers without these handlers replacing the
    // stored CNPJ, CRM and state with the registers' present values.
    connect(m_cboPrestadora, qOverload<int>(&QComboBox::activated), this, [this] { cboPrestadora_Click(); });
    connect(m_cboMedico, qOverload<int>(&QComboBox::activated), this, [this] { cboMedico_Click(); });
    connect(m_cmdGerarXML, &QPushButton::clicked, this, &frmExameToxicologico::cmdGerarXML_Click);
    // Each "+" right after its chooser; the rest keeps the order the controls were made in.
    setTabOrder(cboEmpresaSel(), cmdNovaEmpresa());
    setTabOrder(cboFuncionarioSel(), cmdNovoFuncionario());

    QStringList columns;
    if (const Schema::TableDef *table = Schema::table(Tabela))
        columns = table->columnNames();
    // Every column but the stored event texts, which only the eSocial windows read.
    const QStringList neverRead{QStringLiteral("xml_enviado"), QStringLiteral("xml_retorno")};
    QStringList listColumns;
    // The comparison ignores case, so the two event texts are left out however the schema spells
    // them. They remain in the full column list, which is passed on separately.
    for (const QString &c : std::as_const(columns)) {
        if (!neverRead.contains(c, Qt::CaseInsensitive))
            listColumns << c;
    }
    setDocumentSource(Tabela, columns, QStringLiteral("id"), listColumns, QStringLiteral("id"), neverRead);
    setFirstField(cboEmpresaSel());

    carregaEmpresas();
    CarregaFuncionariosPorEmpresa(QString());
    // A register that cannot be read must not keep the window from opening. The doctors are loaded
    // apart, under a guard of their own, so a failure here does not cost that list too.
    ignoringErrors([this] {
        m_cboPrestadora->fill(QStringLiteral("SELECT Emp_Codigo, Nome_Fantasia FROM Cadastro_Prestadoras ORDER BY Nome_Fantasia"));
    });
    CarregaMedicos();
}

frmExameToxicologico::~frmExameToxicologico() = default;

// ---- lists ----

void frmExameToxicologico::CarregaMedicos()
{
    // The flag says that the first row of the doctor list is an added name. It is lowered along
    // with the reload, because if it stayed up SelecionaMedicoTox would remove a real doctor from
    // the top of the fresh list.
    m_medicoAvulso = false;
    ignoringErrors([this] { m_cboMedico->fill(QStringLiteral("SELECT CodMedico, Nome FROM Cadastro_Medicos ORDER BY Nome")); });
}

// ---- the record form's members ----

void frmExameToxicologico::WriteFields()
{
    const auto rs = recordset();
    // The blank row of "&Novo" is shown too, in a set that held no row before it.
    if (!rs || (rs->recordCount() == 0 && rs->editMode() != Recordset::EditMode::Add) || !rs->hasCurrent())
        return;
    const Recordset &r = *rs;
    const auto value = [&r](const char *column) { return r.value(QString::fromLatin1(column)); };
    const auto text = [&value](const char *column) {
        const QVariant v = value(column);
        return Values::isNull(v) ? QString() : Values::text(v);
    };

    QVariant empresa;
    QVariant funcionario;
    // Each column is read under its own guard here and below, so one unreadable value does not
    // keep the others from being shown. The two codes are read apart but shown in one call, and a
    // failed read leaves its code as an invalid QVariant.
    ignoringErrors([&] { empresa = value("empresa_codigo"); });
    ignoringErrors([&] { funcionario = value("funcionario_codigo"); });
    mostraEscolhidos(empresa, funcionario);
    for (int i = 0; i < 2; ++i) {
        ignoringErrors([&] {
            const QString d = dataDoValor(value(i == 0 ? "data_coleta" : "data_resultado"));
            // The empty mask is written explicitly so that the date of the row shown before does
            // not linger.
            m_mebDatas[i]->setText(d.isEmpty() ? EmptyDate : d);
        });
    }
    ignoringErrors([&] { m_txtCodExame->setText(text("cod_exame_toxicologico")); });
    ignoringErrors([&] { m_cboPrestadora->setBoundValue(value("prestadora_codigo")); });
    ignoringErrors([&] { m_txtCnpjLab->setText(text("cnpj_lab")); });
    // Selecting the doctor does not touch the CRM and state boxes; the next two steps fill them
    // from the exam's own columns.
    ignoringErrors([&] { SelecionaMedicoTox(text("nome_medico")); });
    ignoringErrors([&] { m_txtCrmMedico->setText(text("crm_medico")); });
    ignoringErrors([&] { m_txtUfCrm->setText(text("uf_crm_medico")); });
    ignoringErrors([&] {
        // The inner guard makes a value that cannot be read as true or false select Inapto.
        // Without it the outer guard would leave the previous row's option checked.
        bool apto = false;
        try {
            apto = isTrue(value("apto"));
        } catch (const AppError &) {
        }
        m_optApto[apto ? 0 : 1]->setChecked(true);
    });
    ignoringErrors([&] { m_txtStatusEsocial->setText(text("status_esocial")); });
}

void frmExameToxicologico::ClearFields()
{
    esvaziaEscolhas();
    m_cboPrestadora->setCurrentIndex(-1);
    // Besides clearing the choice, this takes out a name added for the exam shown before, so a new
    // exam chooses from the register's doctors alone.
    SelecionaMedicoTox(QString());
    for (QLineEdit *d : m_mebDatas)
        d->setText(EmptyDate);
    for (QLineEdit *e : {m_txtCodExame, m_txtCnpjLab, m_txtCrmMedico, m_txtUfCrm, m_txtStatusEsocial})
        e->clear();
    // With an exclusive group one button is always left checked, so a blank exam starts as Apto.
    m_optApto[0]->setChecked(true);
}

void frmExameToxicologico::LockedFields(bool editable)
{
    // The CNPJ, CRM, state and status boxes are absent because they are read-only in every mode.
    // The XML button is absent too: cmdGerarXML_Click decides by itself whether the row qualifies.
    // The list type is spelled out because the pointers are of different widget classes.
    for (QWidget *w : std::initializer_list<QWidget *>{cboEmpresaSel(), cmdNovaEmpresa(), cboFuncionarioSel(),
                                                       cmdNovoFuncionario(), m_mebDatas[0], m_mebDatas[1], m_txtCodExame,
                                                       m_cboPrestadora, m_cboMedico, m_optApto[0], m_optApto[1]})
        w->setEnabled(editable);
    for (QWidget *w : std::as_const(m_labels))
        w->setEnabled(editable);
}

bool frmExameToxicologico::refuse(const QString &text, QWidget *field)
{
    // The focus moves after the message has closed, so it ends on the field to correct. The result
    // is always false, which lets UpdateData refuse and return in one statement.
    msgBox(text);
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

// Saves in three stages: checks that touch nothing, copying the boxes into the current row, and
// writing inside one transaction. It returns true only after the commit; a refused check or a
// failed write returns false with the captions and the locking unchanged.
bool frmExameToxicologico::UpdateData()
{
    Form_Load();
    const QVariant empresa = cboEmpresaSel()->boundValue();
    const QVariant funcionario = cboFuncionarioSel()->boundValue();
    if (textoDoCodigo(empresa).trimmed().isEmpty())
        return refuse(QStringLiteral("O campo 'Empresa' nao pode ficar vazio!"), cboEmpresaSel());
    if (textoDoCodigo(funcionario).trimmed().isEmpty())
        return refuse(QStringLiteral("O campo 'Funcionario' nao pode ficar vazio!"), cboFuncionarioSel());
    // The collection date is the one date a save demands; it has to be complete and a real day.
    const auto coleta = dataDaCaixa(m_mebDatas[0]);
    if (!coleta)
        return refuse(QStringLiteral("A 'Data do exame' esta vazia ou invalida!"), m_mebDatas[0]);

    const auto rs = recordset();
    try {
        // Thrown inside the try so that a missing recordset is reported by the same handler as a
        // database failure.
        if (!rs)
            throw RecordsetError::noCurrentRecord();
        Recordset &r = *rs;
        const auto set = [&r](const char *column, const QVariant &v) { r.setValue(QString::fromLatin1(column), v); };
        // A chosen code that is not empty but does not read as a 32-bit whole number passes the
        // checks above and is stopped here, before any column of the row is set.
        const auto empresaCodigo = codigo(empresa);
        const auto funcionarioCodigo = codigo(funcionario);
        if (!empresaCodigo || !funcionarioCodigo)
            throw AppError::typeMismatch();
        set("empresa_codigo", *empresaCodigo);
        set("funcionario_codigo", *funcionarioCodigo);
        set("data_coleta", *coleta);
        // The result date is optional: anything short of eight digits making a real day is stored
        // as null, and so is an empty box.
        const auto resultado = dataDaCaixa(m_mebDatas[1]);
        set("data_resultado", resultado ? QVariant(*resultado) : QVariant());
        set("cod_exame_toxicologico", textoOuNulo(m_txtCodExame->text()));
        // The laboratory is optional too, and no code is stored as null. For the doctor, the text
        // shown in the chooser is stored and not the code, which is what lets SelecionaMedicoTox
        // find the doctor again by name.
        const auto prestadora = codigo(m_cboPrestadora->boundValue());
        set("prestadora_codigo", prestadora ? QVariant(*prestadora) : QVariant());
        set("cnpj_lab", textoOuNulo(m_txtCnpjLab->text()));
        set("nome_medico", textoOuNulo(m_cboMedico->currentText()));
        set("crm_medico", textoOuNulo(m_txtCrmMedico->text()));
        set("uf_crm_medico", textoOuNulo(m_txtUfCrm->text()));
        set("apto", m_optApto[0]->isChecked() ? 1 : 0);

        // The two cases get their status and creation time differently: a new row carries them in
        // its own values, while a stored row gets them from the StatusECadastro statement, which
        // fills only what is missing.
        const bool incluindo = r.editMode() == Recordset::EditMode::Add;
        const QDateTime agora = Clock::now();
        if (incluindo) {
            set("status_esocial", QStringLiteral("Pendente"));
            set("data_cadastro", agora);
        }
        // Opened before the first statement so that the status update and the row's own update are
        // committed together or not at all.
        Schema::Transaction transacao(Schema::Transaction::Exclusive);
        if (!incluindo) {
            // For example, a null or blank status becomes Pendente and any other text stays; a
            // creation time already stored stays, and the present time is used only where there is
            // none.
            QSqlQuery q = Database::run(StatusECadastro, {agora, r.value(QStringLiteral("id"))});
            // The count has to be read before finish, since an inactive query reports -1.
            // Finishing the query then releases it before the row update and the commit.
            const int linhas = q.numRowsAffected();
            q.finish();
            if (linhas == 0)
                throw RecordsetError::rowNotLocated();
        }
        r.update();
        try {
            transacao.commit();
        } catch (const AppError &) {
            // The set already holds what the database dropped: read the rows as they are stored.
            ignoringErrors([&r] { r.requery(); });
            // Thrown on so that the outer handler shows the message and the save returns false,
            // even when the reading above failed as well.
            throw;
        }
    } catch (const AppError &e) {
        // The mode and the entries stay, to be corrected and saved again, or cancelled.
        mostraErroDados(e);
        return false;
    }
    // Reached only after the commit: the form goes back to viewing mode before the message
    // appears. Deleting is enabled without a count because a row has just been stored.
    LockedFields(false);
    cmdUpdate()->setText(CaptionEditar);
    cmdAdd()->setText(CaptionNovo);
    cmdDelete()->setEnabled(true);
    msgBox(QStringLiteral("Registro salvo com sucesso!"), MsgButtons::Ok, MsgIcon::Information, Atencao);
    return true;
}

void frmExameToxicologico::afterLoad()
{
    const auto rs = recordset();
    // With no recordset or an empty one there is nothing to delete, so the button starts disabled.
    cmdDelete()->setEnabled(rs && rs->recordCount() > 0);
}

void frmExameToxicologico::datPrimaryRS_MoveComplete()
{
    // Every move shows its row, in every mode: the blank row of "&Novo" too.
    if (isLoading())
        return;
    // A move can also end where there is no row; WriteFields then returns at once and leaves the
    // controls as they are.
    WriteFields();
}

void frmExameToxicologico::datPrimaryRS_Error(int /*number*/, const QString & /*description*/)
{
    // No message is tied to the data control: a set that cannot be read stays empty.
}

// ---- the laboratory and the doctor ----

void frmExameToxicologico::SelecionaMedicoTox(const QString &nome)
{
    // The list as the register holds it, without a stored name added for an earlier exam.
    if (m_medicoAvulso) {
        // Taken as a copy, because the list is changed and then handed back to the model that owns
        // the original.
        QList<BoundRowsModel::Row> rows = m_cboMedico->rowsModel()->rows();
        // The added name is always the first row, so removing that one restores the register's
        // list.
        if (!rows.isEmpty())
            rows.removeFirst();
        m_cboMedico->setRows(rows);
        m_medicoAvulso = false;
    }
    m_cboMedico->setCurrentIndex(-1);
    const QString procurado = nome.trimmed();
    if (procurado.isEmpty())
        return;
    const QList<BoundRowsModel::Row> &rows = m_cboMedico->rowsModel()->rows();
    for (int i = 0; i < rows.size(); ++i) {
        // The match ignores surrounding blanks but not case. If two doctors share a name the first
        // in the list is chosen; the CRM and state shown still come from the exam, as this method
        // does not set them.
        if (rows.at(i).shown.trimmed() == procurado) {
            m_cboMedico->setCurrentIndex(i);
            return;
        }
    }
    // A doctor renamed or removed since the exam was saved: the stored name stays on show, without a code,
    // so that saving the exam again keeps its doctor.
    QList<BoundRowsModel::Row> avulso{{QVariant(), nome}};
    // The present rows are copied behind the new one before setRows replaces them, since rows
    // refers to the model's own list. With doctors A and B and a stored name C, the list becomes
    // C, A, B with C chosen; the next call drops C again.
    avulso += rows;
    m_cboMedico->setRows(avulso);
    m_cboMedico->setCurrentIndex(0);
    m_medicoAvulso = true;
}

void frmExameToxicologico::cboPrestadora_Click()
{
    ignoringErrors([this] {
        // Cleared before the lookup so that a choice without a code, a laboratory not found or a
        // failed query leaves the box empty, not with the CNPJ of the laboratory chosen before.
        m_txtCnpjLab->clear();
        const auto code = codigo(m_cboPrestadora->boundValue());
        if (!code)
            return;
        QSqlQuery q = Database::run(QStringLiteral("SELECT CGC_CPF FROM Cadastro_Prestadoras WHERE Emp_Codigo = ?"), {*code});
        if (Database::next(q)) {
            const QVariant v = Database::readValue(q, 0);
            m_txtCnpjLab->setText(Values::isNull(v) ? QString() : Values::text(v));
        }
    });
}

void frmExameToxicologico::cboMedico_Click()
{
    // The stored name without a code stands for the doctor the exam already has: its CRM and state stay.
    if (!m_cboMedico->boundValue().isValid())
        return;
    ignoringErrors([this] {
        // Both boxes are emptied first for the same reason: the CRM of one doctor must not remain
        // beside the name of another. Both values are read from the row before either is shown, so
        // a failed read leaves the pair blank.
        m_txtCrmMedico->clear();
        m_txtUfCrm->clear();
        const auto code = codigo(m_cboMedico->boundValue());
        if (!code)
            return;
        QSqlQuery q = Database::run(QStringLiteral("SELECT CRM, UF_CRM FROM Cadastro_Medicos WHERE CodMedico = ?"), {*code});
        if (Database::next(q)) {
            const QVariant crm = Database::readValue(q, 0);
            const QVariant uf = Database::readValue(q, 1);
            m_txtCrmMedico->setText(Values::isNull(crm) ? QString() : Values::text(crm));
            m_txtUfCrm->setText(Values::isNull(uf) ? QString() : Values::text(uf));
        }
    });
}

// ---- refreshers ----

void frmExameToxicologico::AtualizaComboEmpresaTox(qint32 codigoEmpresa)
{
    atualizaComboEmpresa(codigoEmpresa);
}

void frmExameToxicologico::AtualizaComboFuncionarioTox(qint32 codigoFuncionario)
{
    atualizaComboFuncionario(codigoFuncionario);
}

// ---- the S-2221 event ----

void frmExameToxicologico::cmdGerarXML_Click()
{
    Form_Load();
    try {
        const auto rs = recordset();
        // Without a current row there is no exam to build the event from, and the click ends
        // without a message.
        if (!rs || rs->recordCount() == 0 || !rs->hasCurrent())
            return;
        // A new row not yet saved has no id; an edit counts as what is stored.
        if (rs->editMode() == Recordset::EditMode::Add)
            return;
        // The id is the only thing handed on; validation and XML generation both work from it, not
        // from the entries on screen.
        const QVariant id = rs->value(QStringLiteral("id"));
        const auto exame = codigo(id);
        if (!exame)
            return;
        // An event being sent keeps its row until the answer is in it.
        const QString tabela = QStringLiteral("Exame_Toxicologico");
        if (ESocialEvents::recusaEmTroca(tabela, *exame))
            return;
        // An empty text means the exam is ready. Otherwise it holds the open items separated by
        // semicolons, and each goes on its own line: "a;b" is shown as two lines. Nothing is
        // stored in that case.
        const QString pendencias = modESocial::ValidaS2221(*exame);
        if (!pendencias.isEmpty()) {
            QString itens = pendencias;
            itens.replace(QLatin1Char(';'), QLatin1Char('\r'));
            msgBox(QStringLiteral("Existem pendencias antes de gerar o XML:\r\r") + itens, MsgButtons::Ok,
                   MsgIcon::Exclamation, QStringLiteral("Pendencias"));
            return;
        }
        // The check for an event in transit is repeated after a failure because the state can
        // change between the first check and the store; the general error appears only when that
        // second check does not refuse.
        if (!modESocial::SalvaXMLS2221(*exame)) {
            // A send that took the row since the check above is what refused the store.
            if (ESocialEvents::recusaEmTroca(tabela, *exame))
                return;
            msgBox(QStringLiteral("Nao foi possivel gerar o XML. Verifique os dados e tente novamente."), MsgButtons::Ok,
                   MsgIcon::Critical, QStringLiteral("Erro"));
            return;
        }
        msgBox(QStringLiteral("XML do S-2221 gerado com sucesso! Use o Gerenciador de XML e-Social para transmitir."),
               MsgButtons::Ok, MsgIcon::Information, Atencao);
        // Read again, on the first row, so that the status box shows the new status. An edit still open
        // keeps the operator's entries on screen; the new status shows at the next reading.
        if (rs->isPending())
            return;
        // Guarded apart from the rest, as the XML is already stored and announced by now: a failed
        // reading must not undo that, and WriteFields still runs afterwards on whatever row is
        // current.
        ignoringErrors([&rs] {
            rs->requery();
            rs->moveFirst();
        });
        WriteFields();
    } catch (const AppError &) {
        // Passed over, as every failure outside the record buttons.
    }
}

void registerToxicologyWindows()
{
    // The window is built when the registry calls the function, not at registration, and it is
    // created without a parent.
    WindowRegistry::registerWindow(QStringLiteral("frmExameToxicologico"), []() -> QWidget * { return new frmExameToxicologico; });
}

} // namespace talvora
