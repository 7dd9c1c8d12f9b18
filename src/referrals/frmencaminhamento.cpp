/*
 * Shows and edits one referral at a time, moving it between the current row of the recordset and
 * the controls. The building functions file the controls in lists by index, and tela() and
 * mostraTela() copy those lists to and from a TelaEncaminhamento, the plain value that the
 * functions in namespace Encaminhamento check, convert and save. A move to another row runs
 * WriteFields(), which clears the window and fills it again; a save runs UpdateData(), which locks
 * the window and rereads the row once the write succeeded. Picking a company, employee or
 * laboratory copies its details into boxes, some of them hidden, and the save takes those copies.
 */
#include "referrals/frmencaminhamento.h"

#include "common/boundchooser.h"
#include "common/maskedbox.h"
#include "common/recordset.h"
#include "common/windowregistry.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/values.h"
#include "referrals/rptencaminhamento.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace talvora {

using namespace Encaminhamento;

namespace {

const QString Tabela = QStringLiteral("Encaminhamento");

// Runs fn and drops an AppError, so that a failed lookup leaves the window usable. What fn did
// before the error stays done, and exceptions of other types pass through.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// A code box's text or a bound value as a whole number of 32 bits; nullopt for anything else, so that no
// typed text reaches a query.
using Values::codigo;

} // namespace

frmEncaminhamento::frmEncaminhamento(QWidget *parent) : FormularioDocumento(parent)
{
    setObjectName(QStringLiteral("frmEncaminhamento"));
    setWindowTitle(QStringLiteral("Encaminhamento Externo"));
    // With no row the deletion asks first and then reports the missing row.
    setPerguntaAntesDeFalharExclusao(true);

    // The boxes are built before anything is connected or filled: the connections and loops below
    // use the pointers and lists that the build functions set, without testing for null.
    auto *columns = new QHBoxLayout(body());
    columns->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(buildIdentificacao(body()));
    left->addWidget(buildJustificativa(body()), 1);
    auto *right = new QVBoxLayout;
    right->addWidget(buildFinalidade(body()));
    right->addWidget(buildExames(body()));
    right->addWidget(buildLaboratorio(body()));
    right->addWidget(buildPrazo(body()));
    right->addStretch(1);
    columns->addLayout(left, 5);
    columns->addLayout(right, 6);

    m_btGerarGuia = new QPushButton(QStringLiteral("&Gerar Guia"), picButtons());
    m_btGerarGuia->setObjectName(QStringLiteral("btGerarGuia"));
    // Keeps Enter, which moves between the boxes, from pressing this button where the window is a
    // dialog.
    m_btGerarGuia->setAutoDefault(false);
    // Taking the quit button's own index puts the new button just before it. If the strip does not
    // hold the quit button, indexOf() gives -1 and the new one goes to the end.
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout()))
        strip->insertWidget(strip->indexOf(cmdQuit()), m_btGerarGuia);
    connect(m_btGerarGuia, &QPushButton::clicked, this, [this] { btGerarGuia_Click(); });

    // QComboBox emits activated on a user's pick and editTextChanged whenever the text changes.
    // Typed names therefore reach the saved box too, while the address is looked up on a pick
    // alone.
    connect(m_cboLaboratorio, &QComboBox::activated, this, [this] { cboLaboratorio_Click(); });
    connect(m_cboLaboratorio, &QComboBox::editTextChanged, this, [this](const QString &t) { cboLaboratorio_Change(t); });
    connect(m_justificativa, &QPlainTextEdit::textChanged, this, [this] { limitaJustificativa(); });

    // The text boxes and date boxes: select-all on entering, Up/Down/Enter move (the justification keeps
    // them), and Esc cancels what is open and then closes the window.
    for (int i = 0; i < m_txt.size(); ++i) {
        installTextKeys(m_txt.at(i));
        addEscClosingBox(m_txt.at(i));
    }
    addEscClosingBox(m_justificativa);
    m_justificativa->installEventFilter(this);
    for (QLineEdit *d : std::as_const(m_datas)) {
        installTextKeys(d);
        addEscClosingBox(d);
    }

    QStringList all;
    // A table the schema does not know leaves the column list empty.
    if (const Schema::TableDef *table = Schema::table(Tabela))
        all = table->columnNames();
    // What the toolbar moves through for every referral; the rest for the one shown.
    setDocumentSource(Tabela, all, QStringLiteral("id"),
                      {QStringLiteral("id"), QStringLiteral("empresa_codigo"), QStringLiteral("empresa_nome"),
                       QStringLiteral("funcionario_codigo"), QStringLiteral("funcionario_nome"), QStringLiteral("data_exame")},
                      QStringLiteral("id"));
    setFirstField(m_listMedicos);

    // Comes last because it fills choosers that the build functions created.
    carregaListas();
}

frmEncaminhamento::~frmEncaminhamento() = default;

// ---- building ----

QLineEdit *frmEncaminhamento::makeBox(int index, QWidget *parent)
{
    // Makes a text box and files it under its index in m_txt. Indexes 0 to 14 must be filled by
    // the end of the constructor, since later loops use the entries without a null test.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    // Zero means that no limit is known, and the box keeps Qt's own default.
    if (const int max = TamanhoMaximo(index); max > 0)
        e->setMaxLength(max);
    // Nine digits give at most 999999999, below the 2147483647 that a 32-bit code can hold. The
    // validator belongs to the box and goes with it.
    if (index == EmpresaCodigo || index == FuncionarioCodigo)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    // The number is never typed. Tab passes it by, but a click still lets the user select and copy
    // it.
    if (index == Numero) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    // Boxes are made in layout order, not index order, so gaps are filled with null until their
    // turn comes. With 4 entries and index 6, three nulls are added and the last one is replaced.
    while (m_txt.size() <= index)
        m_txt << nullptr;
    m_txt[index] = e;
    return e;
}

QLineEdit *frmEncaminhamento::makeDate(int index, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(index));
    // In Qt's mask notation the closing semicolon and space make the space the filler for
    // positions not typed yet.
    MaskedBox::setInputMask(e, QStringLiteral("99/99/9999; "));
    // Measures eleven characters for a ten-character date and adds 14 pixels, which leaves room
    // for the frame and the cursor.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14);
    while (m_datas.size() <= index)
        m_datas << nullptr;
    m_datas[index] = e;
    return e;
}

QLabel *frmEncaminhamento::makeLabel(int index, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
    while (m_labels.size() <= index)
        m_labels << nullptr;
    // Kept by index so that LockedFields() can grey the captions together with their boxes.
    m_labels[index] = l;
    return l;
}

QWidget *frmEncaminhamento::buildIdentificacao(QWidget *parent)
{
    auto *f = new QGroupBox(QStringLiteral("Identificação:"), parent);
    f->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(f);

    m_listMedicos = new BoundChooser(f);
    m_listMedicos->setObjectName(QStringLiteral("listMedicos"));
    // Has to run before the rows below are laid out, because they place the company and employee
    // choosers and their "new" buttons.
    criaEscolhas(f);

    QLineEdit *numero = makeBox(Numero, f);
    numero->setFixedWidth(numero->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 14);
    QLineEdit *empresa = makeBox(EmpresaCodigo, f);
    QLineEdit *funcionario = makeBox(FuncionarioCodigo, f);
    setCaixasDeCodigo(empresa, funcionario);
    for (QLineEdit *code : {empresa, funcionario})
        code->setFixedWidth(code->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 14);
    // The names that are saved lie hidden beneath their lists.
    for (int hidden : {int(EmpresaNome), int(FuncionarioNome)})
        makeBox(hidden, f)->setVisible(false);

    // Puts a code box, its list and its "new" button in one row, where the list takes the spare
    // width. The row widget becomes the parent of the three, since a layout reparents what is
    // added to it.
    auto pair = [f](QWidget *a, QWidget *b, QWidget *mais) {
        auto *w = new QWidget(f);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(b, 1);
        mais->setParent(w);
        h->addWidget(mais);
        return w;
    };

    g->addWidget(makeLabel(14, QStringLiteral("Nº:"), f), 0, 0);
    g->addWidget(numero, 0, 1, Qt::AlignLeft);
    g->addWidget(makeLabel(13, QStringLiteral("Data Exame:"), f), 0, 2);
    g->addWidget(makeDate(DataExame, f), 0, 3, Qt::AlignLeft);
    g->addWidget(makeLabel(0, QStringLiteral("Médico:"), f), 1, 0);
    g->addWidget(m_listMedicos, 1, 1, 1, 3);
    g->addWidget(makeLabel(1, QStringLiteral("Empresa:"), f), 2, 0);
    g->addWidget(pair(empresa, cboEmpresaSel(), cmdNovaEmpresa()), 2, 1, 1, 3);
    g->addWidget(makeLabel(2, QStringLiteral("Funcionário:"), f), 3, 0);
    g->addWidget(pair(funcionario, cboFuncionarioSel(), cmdNovoFuncionario()), 3, 1, 1, 3);
    // Puts each "new" button right after its list in the Tab order, whatever order they were
    // created in.
    QWidget::setTabOrder(cboEmpresaSel(), cmdNovaEmpresa());
    QWidget::setTabOrder(cboFuncionarioSel(), cmdNovoFuncionario());
    g->addWidget(makeLabel(3, QStringLiteral("CPF:"), f), 4, 0);
    g->addWidget(makeBox(Cpf, f), 4, 1);
    g->addWidget(makeLabel(4, QStringLiteral("RG:"), f), 4, 2);
    g->addWidget(makeBox(Rg, f), 4, 3);
    g->addWidget(makeLabel(5, QStringLiteral("Nascimento:"), f), 5, 0);
    g->addWidget(makeDate(Nascimento, f), 5, 1, Qt::AlignLeft);
    // Sector and job are typed in full: each has the whole width.
    g->addWidget(makeLabel(6, QStringLiteral("Setor:"), f), 6, 0);
    g->addWidget(makeBox(Setor, f), 6, 1, 1, 3);
    g->addWidget(makeLabel(7, QStringLiteral("Função:"), f), 7, 0);
    g->addWidget(makeBox(Funcao, f), 7, 1, 1, 3);
    // The two box columns share the spare width, and the caption columns stay as narrow as their
    // text.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return f;
}

namespace {

// Tick boxes three to a row; the last ("Outro:") with its description beside it.
QGroupBox *ticks(QWidget *parent, const char *frame, const QString &caption, const char *prefix,
                 const QStringList &texts, QLineEdit *outro, QList<QCheckBox *> &boxes)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(QString::fromLatin1(frame));
    auto *g = new QGridLayout(f);
    for (int i = 0; i < texts.size(); ++i) {
        auto *c = new QCheckBox(texts.at(i), f);
        c->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(prefix)).arg(i));
        // A tick's place in this list is also its index in the screen's values and in the table of
        // saved columns, so the order of the texts must not change alone.
        boxes << c;
        // Fills row by row: tick 4 goes to row 1, column 1.
        g->addWidget(c, i / 3, i % 3);
    }
    // Finds room for the description after the last tick. With eleven exams the last is 10, in row
    // 3, column 1, and the box takes the one column left. With six purposes the last is 5, at the
    // end of row 1, so the box gets row 2 across three columns.
    const int last = int(texts.size()) - 1;
    outro->setParent(f);
    if (last % 3 < 2)
        g->addWidget(outro, last / 3, last % 3 + 1, 1, 2 - last % 3);
    else
        g->addWidget(outro, last / 3 + 1, 0, 1, 3);
    // Needs at least one tick, since last() on an empty list is not allowed.
    QWidget::setTabOrder(boxes.last(), outro);
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);
    return f;
}

QStringList lista(const auto &array)
{
    // Accepts arrays of different lengths, which are different types: the purposes and the exams
    // each have their own size.
    QStringList out;
    for (const QString &s : array)
        out << s;
    return out;
}

} // namespace

QWidget *frmEncaminhamento::buildFinalidade(QWidget *parent)
{
    // Made through makeBox() for its index and length limit; ticks() then moves it into the new
    // frame.
    QLineEdit *outro = makeBox(FinOutroDesc, parent);
    return ticks(parent, "Frame2", QStringLiteral("2. Finalidade do Exame Ocupacional"), "chkFinalidade",
                 lista(TextosFinalidade()), outro, m_finalidade);
}

QWidget *frmEncaminhamento::buildExames(QWidget *parent)
{
    QLineEdit *outro = makeBox(ExmOutroDesc, parent);
    return ticks(parent, "Frame3", QStringLiteral("3. Exames Complementares Solicitados"), "chkComplementar",
                 lista(TextosExames()), outro, m_complementar);
}

QWidget *frmEncaminhamento::buildJustificativa(QWidget *parent)
{
    auto *f = new QGroupBox(QStringLiteral("4. Justificativa Clínica / Observações"), parent);
    f->setObjectName(QStringLiteral("Frame4"));
    auto *v = new QVBoxLayout(f);
    // Not part of m_txt, although its object name continues that numbering, so code that walks the
    // text boxes has to handle it separately.
    m_justificativa = new QPlainTextEdit(f);
    m_justificativa->setObjectName(QStringLiteral("txtFields_15"));
    // Tab leaves the box instead of writing a tab character into the text.
    m_justificativa->setTabChangesFocus(true);
    v->addWidget(m_justificativa);
    return f;
}

QWidget *frmEncaminhamento::buildLaboratorio(QWidget *parent)
{
    auto *f = new QGroupBox(QStringLiteral("5. Serviço Externo de Destino (Laboratório / Clínica Credenciada)"), parent);
    f->setObjectName(QStringLiteral("Frame5"));
    auto *g = new QGridLayout(f);
    m_cboLaboratorio = new BoundChooser(f);
    m_cboLaboratorio->setObjectName(QStringLiteral("cboLaboratorio"));
    // A laboratory outside the list may be typed. Its name is saved from the hidden LabNome box,
    // so the chooser's own line gets the same length limit.
    m_cboLaboratorio->setAcceptsTypedText(true);
    if (const int max = TamanhoMaximo(LabNome); max > 0)
        m_cboLaboratorio->lineEdit()->setMaxLength(max);
    makeBox(LabNome, f)->setVisible(false);
    g->addWidget(makeLabel(8, QStringLiteral("Laboratório/Clínica:"), f), 0, 0);
    g->addWidget(m_cboLaboratorio, 0, 1, 1, 3);
    g->addWidget(makeLabel(9, QStringLiteral("Endereço:"), f), 1, 0);
    g->addWidget(makeBox(LabEndereco, f), 1, 1, 1, 3);
    g->addWidget(makeLabel(10, QStringLiteral("Telefone:"), f), 2, 0);
    g->addWidget(makeBox(LabTelefone, f), 2, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return f;
}

QWidget *frmEncaminhamento::buildPrazo(QWidget *parent)
{
    auto *f = new QGroupBox(QStringLiteral("6. Prazo para Realização e Devolução do Resultado"), parent);
    f->setObjectName(QStringLiteral("Frame6"));
    auto *g = new QGridLayout(f);
    // The days are saved as text, so this box has no digits-only validator as the code boxes do.
    QLineEdit *dias = makeBox(PrazoDias, f);
    dias->setFixedWidth(dias->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 14);
    g->addWidget(makeLabel(11, QStringLiteral("Comparecer ao serviço até:"), f), 0, 0);
    g->addWidget(makeDate(PrazoData, f), 0, 1, Qt::AlignLeft);
    g->addWidget(makeLabel(12, QStringLiteral("Devolver resultado em (dias úteis):"), f), 1, 0);
    g->addWidget(dias, 1, 1, Qt::AlignLeft);
    g->setColumnStretch(2, 1);
    return f;
}

// ---- lists ----

void frmEncaminhamento::carregaListas()
{
    carregaEmpresas();
    // No company is chosen yet, hence the empty code.
    CarregaFuncionariosPorEmpresa(QString());
    // The guide reads the CRM from the doctors' set.
    carregaMedicos(m_listMedicos);
    // If the laboratories cannot be read, the window still opens and a name can be typed. The
    // first column is the code that cboLaboratorio_Click() reads back, the second the text shown.
    ignoringErrors([this] {
        m_cboLaboratorio->fill(QStringLiteral("SELECT Emp_Codigo, Razao_Social FROM Cadastro_Prestadoras ORDER BY Razao_Social"));
    });
}

void frmEncaminhamento::CarregaEmpresaEncaminhamento(qint32 code)
{
    // Cleared before the read, so that an unknown code or a failed read leaves no earlier
    // company's name behind. The check before saving then refuses the empty name.
    m_txt[EmpresaNome]->clear();
    ignoringErrors([&] {
        const auto empresa = leEmpresa(code);
        if (empresa && !Values::isNull(empresa->nome))
            m_txt[EmpresaNome]->setText(Values::text(empresa->nome));
    });
}

void frmEncaminhamento::CarregaFuncionarioEncaminhamento(qint32 code)
{
    for (int i : {int(FuncionarioNome), int(Cpf), int(Rg)})
        m_txt[i]->clear();
    m_datas[Nascimento]->clear();
    // Starts as true so that a failed read is not reported as a missing employee; only a lookup
    // that ran and found nobody clears it.
    bool encontrado = true;
    ignoringErrors([&] {
        // The search takes the chosen company along with the employee's code.
        const auto funcionario = leFuncionario(code, cboEmpresaSel()->boundValue());
        if (!funcionario) {
            encontrado = false;
            return;
        }
        const auto put = [](QLineEdit *box, const QVariant &v) {
            if (!Values::isNull(v))
                box->setText(Values::text(v));
        };
        put(m_txt[FuncionarioNome], funcionario->nome);
        put(m_txt[Cpf], funcionario->cpf);
        put(m_txt[Rg], funcionario->rg);
        const QVariant nasc = funcionario->nascimento;
        // The birth date may arrive as a date or as a date with time. A value of another type
        // leaves the box empty.
        if (nasc.typeId() == QMetaType::QDate)
            m_datas[Nascimento]->setText(BrFormat::date(nasc.toDate()));
        else if (nasc.typeId() == QMetaType::QDateTime)
            m_datas[Nascimento]->setText(BrFormat::date(nasc.toDateTime().date()));
    });
    if (!encontrado)
        msgBox(QStringLiteral("Funcionário não cadastrado!"), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
}

void frmEncaminhamento::CarregaLaboratorio(qint32 code)
{
    ignoringErrors([&] {
        // Fills the address and telephone only; the name comes from the chooser itself.
        QSqlQuery q = Database::run(
            QStringLiteral("SELECT Emp_Codigo, Razao_Social, Endereco, Telefone FROM Cadastro_Prestadoras WHERE Emp_Codigo = ?"),
            {code});
        // A code without a row leaves both boxes as they were.
        if (!Database::next(q))
            return;
        // A Null value leaves what its box held.
        const QVariant endereco = Database::readValue(q, 2);
        const QVariant telefone = Database::readValue(q, 3);
        if (!Values::isNull(endereco))
            m_txt[LabEndereco]->setText(Values::text(endereco));
        if (!Values::isNull(telefone))
            m_txt[LabTelefone]->setText(Values::text(telefone));
    });
}

QVariant frmEncaminhamento::PesquisaMedico(qint32 code)
{
    // What counts is the move of the doctors' set; the value returned is always empty.
    moveMedico(code);
    return QVariant();
}

// ---- choosers ----

void frmEncaminhamento::carregaDadosDaEmpresa(const QVariant &empresa)
{
    // A value that is no 32-bit whole number is looked up as code 0, so the name is still cleared
    // first.
    CarregaEmpresaEncaminhamento(codigo(empresa).value_or(0));
}

void frmEncaminhamento::carregaDadosDoFuncionario(qint32 code)
{
    CarregaFuncionarioEncaminhamento(code);
}

void frmEncaminhamento::esvaziaFuncionario()
{
    FormularioDocumento::esvaziaFuncionario();
    // The sector and the job keep their text.
    for (int i : {int(FuncionarioNome), int(Cpf), int(Rg)})
        m_txt[i]->clear();
    m_datas[Nascimento]->clear();
}

void frmEncaminhamento::cboLaboratorio_Click()
{
    ignoringErrors([this] {
        // The name goes in before the lookup, so it is kept when the entry has no usable code or
        // the read fails.
        m_txt[LabNome]->setText(m_cboLaboratorio->currentText());
        if (const auto code = codigo(m_cboLaboratorio->boundValue()))
            CarregaLaboratorio(*code);
    });
}

void frmEncaminhamento::cboLaboratorio_Change(const QString &text)
{
    // tela() reads the laboratory's name from this hidden box and not from the chooser, so the two
    // have to agree after every keystroke.
    m_txt[LabNome]->setText(text);
}

void frmEncaminhamento::limitaJustificativa()
{
    // The column's width in the schema sets the limit, or 500 when the schema gives none.
    const int max = TamanhoMaximo(Justificativa) > 0 ? TamanhoMaximo(Justificativa) : 500;
    const QString text = m_justificativa->toPlainText();
    if (text.size() <= max)
        return;
    QTextCursor cursor = m_justificativa->textCursor();
    // With a limit of 500, pasting up to 503 characters at the end leaves the cursor at 503, and
    // it is put back at 500. A cursor further forward keeps its place.
    const int position = std::min(cursor.position(), max);
    // setPlainText() moves the cursor to the start and emits textChanged, so this function runs
    // again inside the call. That second pass finds the text within the limit and returns at once.
    m_justificativa->setPlainText(text.left(max));
    cursor = m_justificativa->textCursor();
    cursor.setPosition(position);
    m_justificativa->setTextCursor(cursor);
}

// ---- the screen's values ----

TelaEncaminhamento frmEncaminhamento::tela() const
{
    TelaEncaminhamento t;
    for (int i = 0; i < m_txt.size(); ++i)
        t.campos.at(i) = m_txt.at(i)->text();
    t.campos[Justificativa] = m_justificativa->toPlainText();
    // displayText() keeps the mask's separators and blanks, where text() would drop the blanks.
    // mostraTela() relies on this form when it compares a date with DataEmBranco.
    for (int i = 0; i < m_datas.size(); ++i)
        t.datas.at(i) = m_datas.at(i)->displayText();
    for (int i = 0; i < m_finalidade.size(); ++i)
        t.finalidade.at(i) = m_finalidade.at(i)->isChecked();
    for (int i = 0; i < m_complementar.size(); ++i)
        t.complementar.at(i) = m_complementar.at(i)->isChecked();
    // Both are needed: the check before saving looks at the text, and the column receives the
    // code.
    t.medicoTexto = m_listMedicos->currentText();
    t.medicoCodigo = m_listMedicos->boundValue();
    return t;
}

void frmEncaminhamento::mostraTela(const TelaEncaminhamento &t)
{
    for (int i = 0; i < m_txt.size(); ++i)
        m_txt.at(i)->setText(t.campos.at(i));
    m_justificativa->setPlainText(t.campos[Justificativa]);
    // A blank date is shown by emptying the box, so that the mask supplies its own blanks.
    for (int i = 0; i < m_datas.size(); ++i)
        m_datas.at(i)->setText(t.datas.at(i) == DataEmBranco ? QString() : t.datas.at(i));
    for (int i = 0; i < m_finalidade.size(); ++i)
        m_finalidade.at(i)->setChecked(t.finalidade.at(i));
    for (int i = 0; i < m_complementar.size(); ++i)
        m_complementar.at(i)->setChecked(t.complementar.at(i));
    m_listMedicos->setBoundValue(t.medicoCodigo);
    // Moves the doctors' set along with the choice, so that the guide finds the CRM of the doctor
    // shown.
    if (const auto code = codigo(t.medicoCodigo))
        PesquisaMedico(*code);
    // Shows the stored name without a user's pick. The laboratory's register is therefore not
    // read, and the address and telephone stay as saved with this referral.
    m_cboLaboratorio->setDisplayedText(t.campos[LabNome]);
}

// ---- the record form's members ----

void frmEncaminhamento::WriteFields()
{
    // Clearing comes first, so that without a recordset or a current row the window is empty
    // instead of showing the earlier referral.
    ClearFields();
    const auto rs = recordset();
    if (!rs)
        return;
    // Starts from the screen to carry the number box along; the number survives if the row's id
    // cannot be read.
    TelaEncaminhamento t = tela();
    if (!RegistroParaTela(*rs, t))
        return;
    mostraTela(t);
    // Runs after mostraTela() because it takes the codes from the boxes that were just filled.
    mostraEscolhidos(m_txt[EmpresaCodigo]->text(), m_txt[FuncionarioCodigo]->text());
}

void frmEncaminhamento::ClearFields()
{
    // Starts at 1: box 0 holds the number, which stays until another row replaces it.
    for (int i = 1; i < m_txt.size(); ++i)
        m_txt.at(i)->clear();
    m_justificativa->clear();
    for (QLineEdit *d : std::as_const(m_datas))
        d->clear();
    for (QCheckBox *c : std::as_const(m_finalidade))
        c->setChecked(false);
    for (QCheckBox *c : std::as_const(m_complementar))
        c->setChecked(false);
    m_listMedicos->setCurrentIndex(-1);
    m_cboLaboratorio->setDisplayedText(QString());
    esvaziaEscolhas();
}

void frmEncaminhamento::novoDefaults()
{
    // A new referral starts with today as its exam date, which the check before saving requires.
    m_datas[DataExame]->setText(BrFormat::date(Clock::now().date()));
}

void frmEncaminhamento::LockedFields(bool editable)
{
    // Box 0 is left out, since the number is read-only in any state.
    for (int i = 1; i < m_txt.size(); ++i)
        m_txt.at(i)->setEnabled(editable);
    m_justificativa->setEnabled(editable);
    for (QLabel *l : std::as_const(m_labels))
        l->setEnabled(editable);
    for (QLineEdit *d : std::as_const(m_datas))
        d->setEnabled(editable);
    for (QCheckBox *c : std::as_const(m_finalidade))
        c->setEnabled(editable);
    for (QCheckBox *c : std::as_const(m_complementar))
        c->setEnabled(editable);
    for (BoundChooser *b : {m_listMedicos, cboEmpresaSel(), cboFuncionarioSel(), m_cboLaboratorio})
        b->setEnabled(editable);
    cmdNovaEmpresa()->setEnabled(editable);
    cmdNovoFuncionario()->setEnabled(editable);
}

bool frmEncaminhamento::UpdateData()
{
    Form_Load();
    const auto rs = recordset();
    if (!rs) {
        mostraErroDados(RecordsetError::noCurrentRecord());
        return false;
    }
    // The namespace is written out because this member has the same name and would hide the
    // function.
    const Gravacao g = Encaminhamento::UpdateData(*rs, tela());
    if (!g.gravado) {
        // The refusal names a control by its object name, so renaming that control would lose the
        // focus move. A failed write names none.
        if (!g.foco.isEmpty()) {
            if (QWidget *w = findChild<QWidget *>(g.foco))
                w->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    // Back to viewing: the controls are locked, the captions reset and the row read again, which
    // shows the values as stored and a new referral's number.
    LockedFields(false);
    cmdUpdate()->setText(CaptionEditar);
    cmdAdd()->setText(CaptionNovo);
    cmdDelete()->setEnabled(true);
    WriteFields();
    return true;
}

void frmEncaminhamento::datPrimaryRS_MoveComplete()
{
    // The opening shows its first row itself; a new or edited row keeps what is being typed.
    if (isLoading())
        return;
    const auto rs = recordset();
    // The add button's caption doubles as the form's state. Anything but CaptionNovo means that an
    // edit is under way, and filling the controls now would overwrite it.
    if (!rs || rs->isPending() || cmdAdd()->text() != CaptionNovo)
        return;
    WriteFields();
}

// ---- refreshers ----

void frmEncaminhamento::AtualizaComboEmpresaEncaminhamento(qint32 code)
{
    // Q_INVOKABLE lets callers reach this by name at run time, where the compiler cannot notice a
    // rename.
    atualizaComboEmpresa(code);
}

void frmEncaminhamento::AtualizaComboFuncionarioEncaminhamento(qint32 code)
{
    atualizaComboFuncionario(code);
}

// ---- the guide ----

Preview_Crystal *frmEncaminhamento::btGerarGuia_Click()
{
    Form_Load();
    const auto rs = recordset();
    const bool temLinha = rs && rs->recordCount() > 0;
    QVariant id;
    if (rs && rs->hasCurrent()) {
        // If the id cannot be read it stays empty, and the guide function still runs with it.
        ignoringErrors([&] { id = rs->value(QStringLiteral("id")); });
    }
    // The guide gets what the controls hold now, so text typed but not yet saved is passed on as
    // well.
    return Encaminhamento::btGerarGuia_Click(temLinha, id, tela());
}

// ---- keys ----

bool frmEncaminhamento::eventFilter(QObject *watched, QEvent *event)
{
    // The justification selects its text on entering, as the other boxes do, and keeps its own keys.
    if (watched == m_justificativa && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_justificativa, &QPlainTextEdit::selectAll);
    // The selection above waits for the event loop, because a click that brings the focus places
    // the cursor after this event and would undo it. The event goes on to the base form in either
    // case.
    return FormularioDocumento::eventFilter(watched, event);
}

void registerReferralWindows()
{
    // Registers a way to make the window, not a window: it is built, without a parent, when the
    // lambda runs.
    WindowRegistry::registerWindow(QStringLiteral("frmEncaminhamento"), []() -> QWidget * { return new frmEncaminhamento; });
}

} // namespace talvora
