/*
 * Runs the window in which a work-accident record is chosen, edited, saved, turned into its
 * eSocial event and printed. Three tables pair control names with members of TelaCAT, and a whole
 * record travels through them: mostraTela() puts a TelaCAT on the controls and tela() reads one
 * back. WriteFields() fills it from the current row, ClearFields() from the defaults of a new
 * record, and UpdateData() hands it to the check and then to the save. The constructor builds the
 * controls before it looks them up by name, and fills the lists before a row is shown, because
 * selections are found among the items. Errors met while loading wait in m_erroCarga until
 * afterLoad() reports them.
 */
#include "cat/frmacidentetrabalho.h"

#include "cat/acoescat.h"
#include "cat/listascat.h"
#include "cat/rptcat.h"
#include "common/boundchooser.h"
#include "common/maskedbox.h"
#include "common/windowregistry.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace talvora {

using AcidenteTrabalho::TelaCAT;

namespace {

// Names both the table given to setDocumentSource and the schema entry that supplies the column
// names and the box widths.
const QString Tabela = QStringLiteral("Acidente_Trabalho");
const QString Atencao = QStringLiteral("Atencao!");

// Runs `fn` and drops an AppError, so a variable assigned inside keeps its earlier value when the
// read fails. Exceptions of other types still pass through. WriteFields wraps each column by
// itself, so one unreadable column does not stop the next.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// Each control by its field of the screen's value record.
struct Texto
{
    // Object name given by makeBox, makeMasked or makeList. A name that matches no control is
    // skipped without a message in both directions, so a renamed control must be renamed here too.
    const char *nome;
    QString TelaCAT::*campo;
};
// Text boxes, plain and masked, copied as text. The read-only receipt is listed so that its value
// survives the trip through tela() and mostraTela(); the status box is not, and both methods
// handle it separately.
const Texto Caixas[] = {
    {"mebDtAcid", &TelaCAT::dtAcid},
    {"mebHrAcid", &TelaCAT::hrAcid},
    {"mebHrsTrabAntes", &TelaCAT::hrsTrabAntes},
    {"txtNrReciboRef", &TelaCAT::nrRecibo},
    {"mebDtObito", &TelaCAT::dtObito},
    {"txtObservacao", &TelaCAT::observacao},
    {"txtDscLocal", &TelaCAT::dscLocal},
    {"txtDscLograd", &TelaCAT::dscLograd},
    {"txtNrLograd", &TelaCAT::nrLograd},
    {"txtCodMunic", &TelaCAT::codMunic},
    {"txtUfLocal", &TelaCAT::ufLocal},
    {"txtCnpjLocal", &TelaCAT::cnpjLocal},
    {"txtPaisLocal", &TelaCAT::paisLocal},
    {"txtCepLocal", &TelaCAT::cepLocal},
    {"txtCodCnes", &TelaCAT::codCnes},
    {"mebDtAtendimento", &TelaCAT::dtAtendimento},
    {"mebHrAtendimento", &TelaCAT::hrAtendimento},
    {"txtDurTrat", &TelaCAT::durTrat},
    {"txtDscLesao", &TelaCAT::dscLesao},
    {"txtDscCompLesao", &TelaCAT::dscCompLesao},
    {"txtDiagProvavel", &TelaCAT::diagProvavel},
    {"txtCodCid", &TelaCAT::codCid},
    {"txtObsAtestado", &TelaCAT::obsAtestado},
    {"txtNmEmit", &TelaCAT::nmEmit},
    {"txtNrOc", &TelaCAT::nrOc},
    {"txtUfOc", &TelaCAT::ufOc},
    {"mebDtCatOrig", &TelaCAT::dtCatOrig},
    {"txtNrCatOrig", &TelaCAT::nrCatOrig},
};
// These members hold the code of the chosen item, not its text: tela() extracts it with
// CodigoDoCombo and mostraTela() finds the item again with SelecionaComboPorCodigo.
const Texto Listas[] = {
    {"cboTpAcid", &TelaCAT::tpAcid},         {"cboTpCat", &TelaCAT::tpCat},
    {"cboIndRetif", &TelaCAT::indRetif},     {"cboSitGeradora", &TelaCAT::sitGeradora},
    {"cboIniciativa", &TelaCAT::iniciativa}, {"cboTpLocal", &TelaCAT::tpLocal},
    {"cboParteAting", &TelaCAT::parteAting}, {"cboLateralidade", &TelaCAT::lateralidade},
    {"cboAgenteCausador", &TelaCAT::agenteCausador}, {"cboNaturezaLesao", &TelaCAT::naturezaLesao},
    {"cboIdeOC", &TelaCAT::ideOC},
};
// Same pairing for check boxes, separate from Texto because the member is a bool.
struct Marca
{
    const char *nome;
    bool TelaCAT::*campo;
};
const Marca Marcas[] = {
    {"chkObito", &TelaCAT::obito},
    {"chkPolicia", &TelaCAT::policia},
    {"chkInternacao", &TelaCAT::internacao},
    {"chkAfast", &TelaCAT::afast},
};

// What LockedFields switches, in its order; the read-only receipt and status are not among them.
const char *const Travados[] = {
    "cboEmpresaSel",   "cmdNovaEmpresa",    "cboFuncionarioSel", "cmdNovoFuncionario", "mebDtAcid",
    "mebHrAcid",       "mebHrsTrabAntes",
    "cboTpAcid",       "cboTpCat",          "chkObito",        "cboIndRetif",       "mebDtObito",
    "chkPolicia",      "cboSitGeradora",    "cboIniciativa",   "txtObservacao",     "cboTpLocal",
    "txtDscLocal",     "txtDscLograd",      "txtNrLograd",     "txtCodMunic",       "txtUfLocal",
    "txtCepLocal",     "txtCnpjLocal",      "txtPaisLocal",    "cboParteAting",     "cboLateralidade",
    "cboAgenteCausador", "txtCodCnes",      "mebDtAtendimento", "mebHrAtendimento", "chkInternacao",
    "txtDurTrat",      "chkAfast",          "txtDscLesao",     "cboNaturezaLesao",  "txtDscCompLesao",
    "txtDiagProvavel", "txtCodCid",         "txtObsAtestado",  "txtNmEmit",         "cboIdeOC",
    "txtNrOc",         "txtUfOc",           "mebDtCatOrig",    "txtNrCatOrig",
};

// Label and control pairs laid out in `columns` pairs a row; a control without a label (a check box)
// takes its label's cell too.
void arrange(QGridLayout *grid, const QList<std::pair<QString, QWidget *>> &pairs, int columns)
{
    // Each pair takes two grid columns, the label at col * 2 and the control at col * 2 + 1. With
    // two pairs a row, the third pair starts row 1 at grid column 0 and the fourth stands at
    // columns 2 and 3.
    int row = 0;
    int col = 0;
    for (const auto &[caption, widget] : pairs) {
        if (caption.isEmpty()) {
            grid->addWidget(widget, row, col * 2, 1, 2);
        } else {
            // The label gets the control's own parent, the group box, so both are owned and shown
            // together.
            grid->addWidget(new QLabel(caption, widget->parentWidget()), row, col * 2);
            grid->addWidget(widget, row, col * 2 + 1);
        }
        if (++col == columns) {
            col = 0;
            ++row;
        }
    }
    // Only the control columns grow with the window, grid columns 1 and 3 for two pairs a row;
    // labels keep their natural width.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
    // An empty row below the last pair takes the spare height and keeps the pairs at the top.
    // Thirteen pairs in twos end with row at 6, so row 7 stretches; sixteen end with row already
    // moved on to 8, so row 9 does.
    grid->setRowStretch(row + 1, 1);
}

} // namespace

// The order matters: header and tabs first, then the button strip, the list of lockable controls
// and the tab order, which all need existing widgets. The document source follows, and the lists
// are filled last.
frmAcidenteTrabalho::frmAcidenteTrabalho(QWidget *parent) : FormularioDocumento(parent)
{
    setObjectName(QStringLiteral("frmAcidenteTrabalho"));
    setWindowTitle(QStringLiteral("Comunicacao de Acidente de Trabalho (CAT) - S-2210"));
    setKeyboardRules(false);
    setConfirmaSaida(false);
    setTextosSemAcentos(true);
    setValidaEmpresaAoSair(true);
    setPerguntaAntesDeFalharExclusao(true);
    setTextosExclusao(QStringLiteral("Confirmacao de exclusao..."), QStringLiteral("Registro excluido com sucesso!"), Atencao);
    cmdDelete()->setText(QStringLiteral("A&pagar"));
    // Room for the five tab captions and the long labels of the eSocial code lists.
    setMinimumSize(1000, 560);

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildTabs(), 1);

    // Made as children of the button strip. With autoDefault off, Enter pressed in a field of a
    // dialog does not trigger one of these buttons.
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, picButtons());
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_cmdGerarXML = button("cmdGerarXML", QStringLiteral("Gerar XML eSocial"));
    m_cmdImprimirCAT = button("cmdImprimirCAT", QStringLiteral("Imprimir CAT"));
    connect(m_cmdGerarXML, &QPushButton::clicked, this, &frmAcidenteTrabalho::cmdGerarXML_Click);
    connect(m_cmdImprimirCAT, &QPushButton::clicked, this, &frmAcidenteTrabalho::cmdImprimirCAT_Click);
    // The position of the quit button is read once. If it is 4, the first insertion puts the XML
    // button at 4 and moves quit to 5; the second, at 5, puts the print button between them, so
    // quit stays after both.
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout())) {
        const int quit = strip->indexOf(cmdQuit());
        strip->insertWidget(quit, m_cmdGerarXML);
        strip->insertWidget(quit + 1, m_cmdImprimirCAT);
    }
    // Resolved once, after the tabs and the choosers exist. LockedFields later walks these
    // pointers, so a control created after this loop would not be switched.
    for (const char *name : Travados) {
        const QString n = QString::fromLatin1(name);
        if (QWidget *w = findChild<QWidget *>(n))
            m_locked << w;
    }

    // Each "+" right after its chooser; the rest keeps the order the controls were made in.
    setTabOrder(cboEmpresaSel(), cmdNovaEmpresa());
    setTabOrder(cboFuncionarioSel(), cmdNovoFuncionario());

    // Stays empty when the schema does not know the table; the source is then set with no columns.
    QStringList columns;
    if (const Schema::TableDef *table = Schema::table(Tabela))
        columns = table->columnNames();
    // Every column but the stored event texts, which only the eSocial windows read; the save writes the row
    // in one statement of its own transaction.
    const QStringList neverRead{QStringLiteral("xml_enviado"), QStringLiteral("xml_retorno")};
    QStringList listColumns;
    for (const QString &c : std::as_const(columns)) {
        if (!neverRead.contains(c, Qt::CaseInsensitive))
            listColumns << c;
    }
    // The full column list and the reduced reading list are passed separately, the excluded names
    // last; "id" serves twice.
    setDocumentSource(Tabela, columns, QStringLiteral("id"), listColumns, QStringLiteral("id"), neverRead);
    setFirstField(cboEmpresaSel());

    CarregaCombosCAT();
    CarregaTabelasESocialCAT();
    // A failure to read the companies must not keep the window from being built, so only its
    // number and description are kept for afterLoad().
    try {
        cboEmpresaSel()->fill(EmpresasSql);
    } catch (const AppError &e) {
        // Reported once the window has opened with what it could read.
        m_erroCarga = std::make_pair(e.number(), e.description());
    }
    CarregaFuncionariosPorEmpresa(QString());
}

frmAcidenteTrabalho::~frmAcidenteTrabalho() = default;

// ---- building ----

QLineEdit *frmAcidenteTrabalho::makeBox(const char *name, const char *column, QWidget *parent)
{
    // The box is registered under its object name, which is how box() and the Caixas table reach
    // it. A second control with the same name would replace the first in the map.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (const Schema::TableDef *table = Schema::table(Tabela)) {
        // Typing is limited to the column's width, so an entry cannot be longer than the column
        // declares. An unknown column or a width of zero leaves Qt's own limit.
        if (const Schema::ColumnDef *c = table->column(QString::fromLatin1(column)); c && c->width > 0)
            e->setMaxLength(c->width);
    }
    m_boxes.insert(e->objectName(), e);
    return e;
}

// The mask is also what tells the kinds apart later: mostraTela() takes a mask starting with "99/"
// for a date and any other for a time. Changing the masks here means changing that test. The
// character after the semicolon makes a space the blank.
QLineEdit *frmAcidenteTrabalho::makeMasked(const char *name, bool date, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    MaskedBox::setInputMask(e, date ? QStringLiteral("99/99/9999; ") : QStringLiteral("99:99; "));
    // The samples are one digit longer than a full value, 11 characters for a 10-character date
    // and 6 for a 5-character time, and 14 pixels are added on top.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(date ? QStringLiteral("00/00/00000") : QStringLiteral("00:000")) + 14);
    m_boxes.insert(e->objectName(), e);
    return e;
}

// The list is not editable, so its current text is one of its items or, with nothing selected,
// empty; that is what tela() relies on to get a code.
QComboBox *frmAcidenteTrabalho::makeList(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    // Sized for about 20 characters instead of the longest item, so long descriptions do not force
    // the window wider.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(20);
    m_lists.insert(c->objectName(), c);
    return c;
}

QCheckBox *frmAcidenteTrabalho::makeCheck(const char *name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    m_checks.insert(c->objectName(), c);
    return c;
}

QWidget *frmAcidenteTrabalho::buildHeader()
{
    auto *frame = new QGroupBox(QStringLiteral("Empresa / Funcionario"), body());
    frame->setObjectName(QStringLiteral("fraEmpresa"));
    auto *g = new QGridLayout(frame);
    // The choosers and their "+" buttons are made first because the grid below takes them by their
    // accessors.
    criaEscolhas(frame);
    m_txtStatusEsocial = makeBox("txtStatusEsocial", "status_esocial", frame);
    m_txtStatusEsocial->setReadOnly(true);
    // Tab passes over the status, but a click still focuses it so that its text can be selected
    // and copied.
    m_txtStatusEsocial->setFocusPolicy(Qt::ClickFocus);
    g->addWidget(new QLabel(QStringLiteral("Empresa:"), frame), 0, 0);
    g->addWidget(cboEmpresaSel(), 0, 1);
    g->addWidget(cmdNovaEmpresa(), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Status eSocial:"), frame), 0, 3);
    g->addWidget(m_txtStatusEsocial, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Funcionario:"), frame), 1, 0);
    g->addWidget(cboFuncionarioSel(), 1, 1);
    g->addWidget(cmdNovoFuncionario(), 1, 2);
    g->setColumnStretch(1, 1);
    return frame;
}

QWidget *frmAcidenteTrabalho::buildTabs()
{
    m_tab = new QTabWidget(body());
    m_tab->setObjectName(QStringLiteral("SSTab1"));
    // Adds one tab holding a titled group box and returns the box, which becomes the parent of
    // that tab's controls. The holder is created without a parent because addTab gives it to the
    // tab widget.
    const auto page = [this](const QString &tab, const char *frameName, const QString &caption) {
        auto *holder = new QWidget;
        auto *v = new QVBoxLayout(holder);
        auto *frame = new QGroupBox(caption, holder);
        frame->setObjectName(QString::fromLatin1(frameName));
        v->addWidget(frame);
        m_tab->addTab(holder, tab);
        return frame;
    };

    QGroupBox *f = page(QStringLiteral("Dados do Acidente"), "fraAcidente", QStringLiteral("Dados do Acidente"));
    // Made ahead of the list because it needs extra settings before being placed. It is never
    // typed into: the value comes from the row.
    QLineEdit *recibo = makeBox("txtNrReciboRef", "nr_recibo", f);
    recibo->setReadOnly(true);
    recibo->setFocusPolicy(Qt::ClickFocus);
    // A braced list is evaluated from left to right, so the controls in it are created in the
    // order written. Moving a pair therefore changes its place in the tab sequence as well as on
    // the grid.
    arrange(new QGridLayout(f),
            {{QStringLiteral("Data:"), makeMasked("mebDtAcid", true, f)},
             {QStringLiteral("Hora:"), makeMasked("mebHrAcid", false, f)},
             {QStringLiteral("Hs. antes:"), makeMasked("mebHrsTrabAntes", false, f)},
             {QStringLiteral("Tipo evento:"), makeList("cboIndRetif", f)},
             {QStringLiteral("Tipo acidente:"), makeList("cboTpAcid", f)},
             {QStringLiteral("Tipo CAT:"), makeList("cboTpCat", f)},
             {QStringLiteral("Recibo a retificar:"), recibo},
             {QString(), makeCheck("chkObito", QStringLiteral("Houve obito?"), f)},
             {QStringLiteral("Data do obito:"), makeMasked("mebDtObito", true, f)},
             {QString(), makeCheck("chkPolicia", QStringLiteral("Comunicado a autoridade policial?"), f)},
             {QStringLiteral("Situacao geradora:"), makeList("cboSitGeradora", f)},
             {QStringLiteral("Iniciativa da comunicacao:"), makeList("cboIniciativa", f)},
             {QStringLiteral("Observacao:"), makeBox("txtObservacao", "observacao", f)}},
            2);

    f = page(QStringLiteral("Local do Acidente"), "fraLocal", QStringLiteral("Local do Acidente"));
    QLineEdit *ufLocal = makeBox("txtUfLocal", "uf_local", f);
    // Replaces the limit makeBox took from the schema, so it has to come after that call.
    ufLocal->setMaxLength(2);
    arrange(new QGridLayout(f),
            {{QStringLiteral("Tipo do local:"), makeList("cboTpLocal", f)},
             {QStringLiteral("Descricao:"), makeBox("txtDscLocal", "dsc_local", f)},
             {QStringLiteral("Logradouro:"), makeBox("txtDscLograd", "dsc_lograd", f)},
             {QStringLiteral("Nr:"), makeBox("txtNrLograd", "nr_lograd", f)},
             {QStringLiteral("Municipio (cod. IBGE):"), makeBox("txtCodMunic", "cod_munic", f)},
             {QStringLiteral("UF:"), ufLocal},
             {QStringLiteral("CEP:"), makeBox("txtCepLocal", "cod_postal_local", f)},
             {QStringLiteral("Pais:"), makeBox("txtPaisLocal", "pais_local", f)},
             {QStringLiteral("CNPJ local:"), makeBox("txtCnpjLocal", "cnpj_local_acid", f)}},
            2);

    f = page(QStringLiteral("Parte do Corpo / Agente"), "fraParte", QStringLiteral("Parte do Corpo Atingida / Agente Causador"));
    arrange(new QGridLayout(f),
            {{QStringLiteral("Parte atingida:"), makeList("cboParteAting", f)},
             {QStringLiteral("Lateral.:"), makeList("cboLateralidade", f)},
             {QStringLiteral("Agente causador:"), makeList("cboAgenteCausador", f)}},
            1);

    f = page(QStringLiteral("Atestado Medico"), "fraAtestado", QStringLiteral("Atestado Medico (opcional)"));
    QLineEdit *ufOc = makeBox("txtUfOc", "uf_oc", f);
    // Set after makeBox for the same reason as the state box of the accident place.
    ufOc->setMaxLength(2);
    arrange(new QGridLayout(f),
            {{QStringLiteral("CNES:"), makeBox("txtCodCnes", "cod_cnes", f)},
             {QStringLiteral("Data atend.:"), makeMasked("mebDtAtendimento", true, f)},
             {QStringLiteral("Hora:"), makeMasked("mebHrAtendimento", false, f)},
             {QString(), makeCheck("chkInternacao", QStringLiteral("Houve internacao?"), f)},
             {QStringLiteral("Dur.trat.:"), makeBox("txtDurTrat", "dur_trat", f)},
             {QString(), makeCheck("chkAfast", QStringLiteral("Gerou afastamento?"), f)},
             {QStringLiteral("Descricao lesao:"), makeBox("txtDscLesao", "dsc_lesao", f)},
             {QStringLiteral("Natureza lesao:"), makeList("cboNaturezaLesao", f)},
             {QStringLiteral("Descr.compl.:"), makeBox("txtDscCompLesao", "dsc_comp_lesao", f)},
             {QStringLiteral("Diag.provavel:"), makeBox("txtDiagProvavel", "diag_provavel", f)},
             {QStringLiteral("CID:"), makeBox("txtCodCid", "cod_cid", f)},
             {QStringLiteral("Observacao:"), makeBox("txtObsAtestado", "observacao_atestado", f)},
             {QStringLiteral("Emitente:"), makeBox("txtNmEmit", "nm_emit", f)},
             {QStringLiteral("Orgao:"), makeList("cboIdeOC", f)},
             {QStringLiteral("Nr:"), makeBox("txtNrOc", "nr_oc", f)},
             {QStringLiteral("UF:"), ufOc}},
            2);

    f = page(QStringLiteral("CAT de Origem"), "fraOrigem",
             QStringLiteral("CAT de Origem (preencher somente se Tipo da CAT = Reabertura)"));
    // One pair a row, since there are only two fields.
    arrange(new QGridLayout(f),
            {{QStringLiteral("Data da CAT original (ref.):"), makeMasked("mebDtCatOrig", true, f)},
             {QStringLiteral("Recibo da CAT anterior:"), makeBox("txtNrCatOrig", "nr_cat_orig", f)}},
            1);
    return m_tab;
}

// Gives null for a name that was not registered, as list() and check() do; the loops over the
// tables test for it.
QLineEdit *frmAcidenteTrabalho::box(const QString &name) const
{
    return m_boxes.value(name);
}

QComboBox *frmAcidenteTrabalho::list(const QString &name) const
{
    return m_lists.value(name);
}

QCheckBox *frmAcidenteTrabalho::check(const QString &name) const
{
    return m_checks.value(name);
}

// ---- lists ----

void frmAcidenteTrabalho::CarregaCombosCAT()
{
    // Each entry names its control. One without a matching list is passed over, and the items keep
    // their given order.
    for (const AcidenteTrabalho::ListaFixa &fixa : AcidenteTrabalho::ListasFixas()) {
        if (QComboBox *c = list(fixa.controle))
            c->addItems(fixa.itens);
    }
}

void frmAcidenteTrabalho::CarregaTabelasESocialCAT()
{
    // The table is read only when its list exists on the window.
    for (const AcidenteTrabalho::TabelaESocial &tabela : AcidenteTrabalho::TabelasESocial) {
        if (QComboBox *c = list(QString::fromLatin1(tabela.controle)))
            c->addItems(AcidenteTrabalho::LeTabelaESocial(tabela));
    }
}

// ---- the screen's values ----

TelaCAT frmAcidenteTrabalho::tela() const
{
    TelaCAT t;
    t.empresa = AcidenteTrabalho::TextoDoCodigo(cboEmpresaSel()->boundValue());
    t.funcionario = AcidenteTrabalho::TextoDoCodigo(cboFuncionarioSel()->boundValue());
    for (const Texto &c : Caixas) {
        // A masked box is read with displayText() because text() drops the blanks: an hour typed
        // as "1" with minutes "30" gives "1 :30" here but "1:30" from text(). Keeping the
        // positions lets an incomplete entry be told from a complete one.
        if (const QLineEdit *e = box(QString::fromLatin1(c.nome)))
            t.*c.campo = e->inputMask().isEmpty() ? e->text() : e->displayText();
    }
    for (const Texto &c : Listas) {
        // With nothing selected the current text is empty, and that empty text is what
        // CodigoDoCombo receives.
        if (const QComboBox *l = list(QString::fromLatin1(c.nome)))
            t.*c.campo = AcidenteTrabalho::CodigoDoCombo(l->currentText());
    }
    for (const Marca &m : Marcas) {
        if (const QCheckBox *b = check(QString::fromLatin1(m.nome)))
            t.*m.campo = b->isChecked();
    }
    t.status = m_txtStatusEsocial->text();
    return t;
}

// The reverse of tela() for everything except the company and the employee: those two are set
// through mostraEscolhidos or esvaziaEscolhas before this is called.
void frmAcidenteTrabalho::mostraTela(const TelaCAT &t)
{
    for (const Texto &c : Caixas) {
        if (QLineEdit *e = box(QString::fromLatin1(c.nome))) {
            const QString &v = t.*c.campo;
            const bool blank = v.isEmpty() && !e->inputMask().isEmpty();
            // An empty value in a masked box is written as the blank pattern of its kind:
            // mebDtObito, with a mask starting "99/", gets EmptyDate, and mebHrAcid gets
            // EmptyTime. Plain boxes take the empty text itself.
            e->setText(blank ? (e->inputMask().startsWith(QLatin1String("99/")) ? EmptyDate : EmptyTime) : v);
        }
    }
    for (const Texto &c : Listas) {
        if (QComboBox *l = list(QString::fromLatin1(c.nome))) {
            // The texts are collected in item order, so the index found among them is also the
            // index in the list.
            QStringList itens;
            for (int i = 0; i < l->count(); ++i)
                itens << l->itemText(i);
            l->setCurrentIndex(AcidenteTrabalho::SelecionaComboPorCodigo(itens, t.*c.campo));
        }
    }
    for (const Marca &m : Marcas) {
        if (QCheckBox *b = check(QString::fromLatin1(m.nome)))
            b->setChecked(t.*m.campo);
    }
    m_txtStatusEsocial->setText(t.status);
}

// ---- the record form's members ----

void frmAcidenteTrabalho::WriteFields()
{
    // Without a current row the screen is left untouched rather than cleared.
    const auto rs = recordset();
    if (!rs || rs->recordCount() == 0 || !rs->hasCurrent())
        return;
    const Recordset &r = *rs;
    QVariant empresa;
    QVariant funcionario;
    // Company and employee are read separately: if one fails it stays a null value and the other
    // is still shown.
    ignoringErrors([&] { empresa = r.value(QStringLiteral("empresa_codigo")); });
    ignoringErrors([&] { funcionario = r.value(QStringLiteral("funcionario_codigo")); });
    mostraEscolhidos(empresa, funcionario);
    // A column that cannot be read leaves its control as it was.
    TelaCAT t = tela();
    // `t` starts from what is on screen, after the choosers have been set, and is then overwritten
    // column by column. Starting from an empty record would blank the controls whose columns
    // failed.
    AcidenteTrabalho::RegistroParaTela([&r](const QString &c) { return r.value(c); }, t);
    ignoringErrors([&] {
        const QVariant status = r.value(QStringLiteral("status_esocial"));
        // A null status shows as an empty box. If the read itself fails, the text already on
        // screen stays.
        t.status = Values::isNull(status) ? QString() : Values::text(status);
    });
    mostraTela(t);
}

void frmAcidenteTrabalho::ClearFields()
{
    esvaziaEscolhas();

    // The clock is read once, so date and time belong to the same moment; two reads around
    // midnight could pair the old day with the new hour.
    const QDateTime agora = Clock::now();
    const QString hoje = BrFormat::date(agora.date());
    const QString hora = agora.time().toString(QStringLiteral("HH:mm"));
    // A fresh record, so whatever is not set below replaces the previous row's entries with
    // TelaCAT's initial values. indRetif is a code that mostraTela() looks up in its list, while
    // paisLocal goes into its box as plain text.
    TelaCAT t;
    t.dtAcid = hoje;
    t.hrAcid = hora;
    t.indRetif = QStringLiteral("1");
    t.paisLocal = QStringLiteral("105");
    t.dtAtendimento = hoje;
    t.hrAtendimento = hora;
    mostraTela(t);
}

void frmAcidenteTrabalho::LockedFields(bool editable)
{
    for (QWidget *w : std::as_const(m_locked))
        w->setEnabled(editable);
}

// Checks the entries, stores them and only then returns the window to its viewing state. Each
// failure returns false before the locking and the captions change, so the user can correct the
// entries and save again.
bool frmAcidenteTrabalho::UpdateData()
{
    // Called before the screen is read, so that whatever the load shows is in place when tela()
    // takes the values.
    Form_Load();
    const TelaCAT t = tela();
    const AcidenteTrabalho::RecusaCAT recusa = AcidenteTrabalho::VerificaCAT(t);
    if (recusa.tipo != AcidenteTrabalho::RecusaCAT::Nenhuma) {
        AcidenteTrabalho::MostraRecusaCAT(recusa);
        // A refusal that names no control ends with its message alone.
        if (!recusa.controle.isEmpty()) {
            if (QWidget *w = findChild<QWidget *>(recusa.controle)) {
                // The field may stand on another tab: bring it into view first.
                for (int i = 0; i < m_tab->count(); ++i) {
                    // A control in the header belongs to no page, so the current tab then stays as
                    // it is.
                    if (m_tab->widget(i)->isAncestorOf(w))
                        m_tab->setCurrentIndex(i);
                }
                w->setFocus(Qt::OtherFocusReason);
            }
        }
        return false;
    }
    const auto rs = recordset();
    if (!rs) {
        mostraErroDados(RecordsetError::noCurrentRecord());
        return false;
    }
    // The values checked above are the ones stored: the screen is not read a second time. An empty
    // result means success.
    if (const auto erro = AcidenteTrabalho::GravaCAT(*rs, t, Clock::now())) {
        // Nothing was stored: the mode, the entries and the pending row stay.
        mostraErroDados(*erro);
        return false;
    }
    LockedFields(false);
    cmdUpdate()->setText(CaptionEditar);
    cmdAdd()->setText(CaptionNovo);
    // There is at least the row just saved, so deletion becomes available even if the set was
    // empty when the window opened.
    cmdDelete()->setEnabled(true);
    msgBox(QStringLiteral("Registro salvo com sucesso!"), MsgButtons::Ok, MsgIcon::Information, Atencao);
    return true;
}

void frmAcidenteTrabalho::afterLoad()
{
    const auto rs = recordset();
    // A missing set counts as an empty one.
    cmdDelete()->setEnabled(rs && rs->recordCount() > 0);
    if (m_erroCarga) {
        // The pair is copied and cleared before the message is shown, so the same error cannot be
        // reported again if this runs once more.
        const auto [number, description] = *m_erroCarga;
        m_erroCarga.reset();
        mostraErroDados(number, description);
    }
}

void frmAcidenteTrabalho::datPrimaryRS_MoveComplete()
{
    // The load shows its first row itself, and the blank row of "&Novo" keeps the defaults on screen.
    if (isLoading())
        return;
    const auto rs = recordset();
    if (rs && rs->editMode() == Recordset::EditMode::Add)
        return;
    // Reached by moves between stored rows, after the load has finished.
    WriteFields();
}

// The first error is the one kept: if the company list already failed in the constructor, a later
// failure of the set does not replace it.
void frmAcidenteTrabalho::datPrimaryRS_Error(int number, const QString &description)
{
    // Only a set that cannot be read at the opening is reported, once, after the window has shown what it read.
    if (isLoading() && !m_erroCarga)
        m_erroCarga = std::make_pair(number, description);
}

// ---- refreshers ----

void frmAcidenteTrabalho::AtualizaComboEmpresaCAT(qint32 codigoEmpresa)
{
    atualizaComboEmpresa(codigoEmpresa);
}

void frmAcidenteTrabalho::AtualizaComboFuncionarioCAT(qint32 codigoFuncionario)
{
    atualizaComboFuncionario(codigoFuncionario);
}

// Returns an invalid value both without a row and during an addition. `temLinha` tells the two
// apart: it can be true for a row being added, which has no id to act on yet.
QVariant frmAcidenteTrabalho::idAtual(bool &temLinha) const
{
    const auto rs = recordset();
    temLinha = rs && rs->hasCurrent();
    if (!temLinha || rs->editMode() == Recordset::EditMode::Add)
        return {};
    return rs->value(QStringLiteral("id"));
}

void frmAcidenteTrabalho::cmdGerarXML_Click()
{
    Form_Load();
    bool temLinha = false;
    const QVariant id = idAtual(temLinha);
    // The qualified name selects the free function; unqualified, the call would find this member.
    // False means that nothing was stored, and the screen then stays as it is, open edits
    // included.
    if (!AcidenteTrabalho::cmdGerarXML_Click(modo(), temLinha, id))
        return;
    // The set read again, on its first row, so that the status box shows what was stored.
    const auto rs = recordset();
    // The event is already stored at this point, so a failed reading is not reported; WriteFields
    // then shows the current row if there is one.
    try {
        rs->requery();
        rs->moveFirst();
    } catch (const AppError &) {
    }
    WriteFields();
}

void frmAcidenteTrabalho::cmdImprimirCAT_Click()
{
    Form_Load();
    bool temLinha = false;
    const QVariant id = idAtual(temLinha);
    // The screen's values go along with the mode and the id, unlike the XML action, which works
    // from the stored row alone.
    AcidenteTrabalho::cmdImprimirCAT_Click(modo(), temLinha, id, tela());
}

void registerWorkAccidentWindows()
{
    // The factory makes a new window without a parent each time it is called.
    WindowRegistry::registerWindow(QStringLiteral("frmAcidenteTrabalho"), []() -> QWidget * { return new frmAcidenteTrabalho; });
}

} // namespace talvora
