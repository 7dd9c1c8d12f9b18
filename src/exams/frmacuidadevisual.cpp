/*
 * Edits, stores and prints visual-acuity exams, one row of Atestado_Acuidade_Visual at a time. The
 * constructor makes the boxes, hands them to the base class, names the table and loads the lists,
 * and ends with an empty form. WriteFields carries a row into the boxes and fieldsToRow carries
 * the boxes back. The three tests are handled by loops over an index t from 0 to 2, which picks
 * their lists, their date box and their columns. Before an edit, a deletion or a print, an
 * unchosen doctor is taken as a sign that no exam is shown.
 */
#include "exams/frmacuidadevisual.h"

#include "common/boundchooser.h"
#include "common/maskedbox.h"
#include "exams/rptacuidadevisual.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/values.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

// WriteFields wraps each value separately, so a column that cannot be read leaves its own box as
// it was and the others still get filled.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

// Both a list item and the default of a new exam. The text itself goes into the column, so
// changing the wording changes what new rows store.
const QString Aprovado = QStringLiteral("Aprovado");
const QString Nao = QStringLiteral("Não");
const QString Atencao = QStringLiteral("Atenção!");

// The three tests, near, far and colour: their columns after "acuidade_".
const char *const Testes[] = {"ler", "long", "crom"};

// For example, column(1, "resultado") gives "acuidade_long_resultado". The index must be 0 to 2,
// as it is used on the array without a test.
QString column(int test, const char *what)
{
    return QStringLiteral("acuidade_%1_%2").arg(QString::fromLatin1(Testes[test]), QString::fromLatin1(what));
}

// A free text as stored: a blank one is no value, any other exactly as typed.
QVariant textOrNull(const QString &text)
{
    // Three spaces become no value, while " ok " keeps its spaces, because the trimmed copy serves
    // the test alone.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// In the same order as Testes. One index picks both the description and the columns, so reordering
// one list alone would store results under the wrong test.
const QString frmAcuidadeVisual::Descricoes[3] = {
    QStringLiteral("Acuidade visual comprovada pela capacidade de ler as letras J-1 do padrão JAEGER para visão "
                   "próxima a 40 cm de distância."),
    QStringLiteral("Acuidade visual para visão longínqua, igual ou superior a 20/20 da escala SNELLEN."),
    QStringLiteral("Visão cromática normal,\tcomprovada através do teste YSHIHARA."),
};

frmAcuidadeVisual::frmAcuidadeVisual(QWidget *parent) : DocumentoExame(parent)
{
    setObjectName(QStringLiteral("frmAcuidadeVisual"));
    setWindowTitle(QStringLiteral("Ficha de Acuidade Visual"));
    // The fixed size is also what the base class's sizeHint answers with.
    setFixedSize(twipsToPixels(WidthTwips, logicalDpiX()), twipsToPixels(HeightTwips, logicalDpiY()));

    QWidget *area = body();
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *frame = new QGroupBox(QStringLiteral("Identificação:"), area);
    frame->setObjectName(QStringLiteral("fraIdentificacao"));
    // The choosers are created here because the lines below already place them in the grid.
    criaChoosers(frame);
    auto *g = new QGridLayout(frame);
    g->setContentsMargins(6, 2, 6, 4);
    g->setVerticalSpacing(3);
    const auto caption = [frame](const char *name, const QString &text) {
        auto *l = new QLabel(text, frame);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // The number in the name is the size of the list before the label joins it, so the first one
    // is lblLabels_0. The order of creation sets the index, and the place in the grid does not
    // matter.
    const auto label = [this, frame](const QString &text) {
        auto *l = new QLabel(text, frame);
        l->setObjectName(QStringLiteral("lblLabels_%1").arg(m_labels.size()));
        m_labels << l;
        return l;
    };
    // Read-only stops typing, but not setText, so the look-ups can still write the code.
    const auto codeBox = [this, frame](int index) {
        QLineEdit *e = makeText(index, 11, frame);
        e->setReadOnly(true);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
        return e;
    };

    g->addWidget(caption("lblMedico", QStringLiteral("Médico:")), 0, 0);
    g->addWidget(listMedicos(), 0, 1, 1, 7);

    g->addWidget(caption("lblEmpresa", QStringLiteral("Empresa:")), 1, 0);
    auto *empresa = new QHBoxLayout;
    empresa->addWidget(codeBox(1));
    empresa->addWidget(cmdNovaEmpresa());
    empresa->addWidget(cboEmpresaSel(), 1);
    g->addLayout(empresa, 1, 1, 1, 7);
    // Hidden but needed: CarregaEmpresa writes the company's name here and fieldsToRow stores it
    // from here, while the user sees the name in the list.
    makeText(2, 150, frame)->setVisible(false);

    g->addWidget(caption("lblFuncionario", QStringLiteral("Funcionário:")), 2, 0);
    auto *funcionario = new QHBoxLayout;
    funcionario->addWidget(codeBox(3));
    funcionario->addWidget(cmdNovoFuncionario());
    funcionario->addWidget(cboFuncionarioSel(), 1);
    g->addLayout(funcionario, 2, 1, 1, 7);
    // The employee's name, hidden for the same reason as the company's.
    makeText(4, 100, frame)->setVisible(false);

    // The captions keep their indices: Setor, Função, Nascimento, CPF.
    QLabel *setor = label(QStringLiteral("Setor:"));
    QLabel *funcao = label(QStringLiteral("Função:"));
    QLabel *nascimento = label(QStringLiteral("Nascimento:"));
    QLabel *cpf = label(QStringLiteral("CPF:"));
    g->addWidget(cpf, 3, 0);
    QLineEdit *cpfBox = makeText(5, 20, frame);
    cpfBox->setFixedWidth(cpfBox->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000-000")) + 12);
    g->addWidget(cpfBox, 3, 1);
    g->addWidget(nascimento, 3, 2);
    g->addWidget(makeDate(0, frame), 3, 3);
    g->addWidget(setor, 3, 4);
    g->addWidget(makeText(6, 50, frame), 3, 5);
    g->addWidget(funcao, 3, 6);
    g->addWidget(makeText(7, 50, frame), 3, 7);
    g->setColumnStretch(5, 1);
    g->setColumnStretch(7, 1);
    layout->addWidget(frame);

    for (int t = 0; t < 3; ++t)
        layout->addWidget(buildExame(t, area), 1);

    m_btImprimirASO = new QPushButton(QStringLiteral("&Imprimir"), picButtons());
    m_btImprimirASO->setObjectName(QStringLiteral("btImprimirASO"));
    m_btImprimirASO->setAutoDefault(false);
    // The strip's layout is made by the base class, so its type is tested before use. The stretch
    // goes in first and pushes the buttons to the right; the position of cmdQuit is asked for
    // after that, because the stretch has moved it along by one.
    if (auto *strip = qobject_cast<QHBoxLayout *>(picButtons()->layout())) {
        strip->insertStretch(0, 1);
        strip->insertWidget(strip->indexOf(cmdQuit()), m_btImprimirASO);
    }
    connect(m_btImprimirASO, &QPushButton::clicked, this, &frmAcuidadeVisual::imprimir);

    // The CNPJ box stays null, which the base class allows, as this window has none.
    Identificacao boxes;
    boxes.codigoEmpresa = m_txt[1];
    boxes.nomeEmpresa = m_txt[2];
    boxes.codigoFuncionario = m_txt[3];
    boxes.nomeFuncionario = m_txt[4];
    boxes.cpf = m_txt[5];
    boxes.nascimento = m_mask[0];
    // A chosen employee brings its own data: the sector and function typed for another one go.
    boxes.limpaAoEscolherFuncionario = {m_txt[6], m_txt[7]};
    setIdentificacao(boxes);

    // The text boxes are numbered 1 to 7, and no box is made for index 0. The loops over m_txt
    // therefore start at 1.
    for (int i = 1; i < 8; ++i)
        addTextBox(m_txt[i]);
    for (QLineEdit *date : m_mask)
        addDateBox(date, true);

    // Hidden boxes may stay in the list, since Tab passes over them. The pairs below must be set
    // from first to last, as each call places one widget right after the one before it.
    QList<QWidget *> order{listMedicos(), m_txt[1], m_txt[2], m_txt[3], m_txt[4], m_txt[5], m_mask[0], m_txt[6], m_txt[7]};
    for (int t = 0; t < 3; ++t)
        order << m_combo1[t] << m_combo2[t] << m_mask[1 + t];
    order << cmdAdd() << cmdUpdate() << cmdDelete() << m_btImprimirASO << cmdQuit() << cboEmpresaSel()
          << cboFuncionarioSel() << cmdNovaEmpresa() << cmdNovoFuncionario();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    QStringList columns;
    // The columns come from the schema definition, so a column added there is read without a
    // change here. For a table the schema does not know, the list stays empty.
    if (const Schema::TableDef *table = Schema::table(QStringLiteral("Atestado_Acuidade_Visual")))
        columns = table->columnNames();
    // Ordered by the exam's date as a date, the undated first and equal dates by id, on either engine.
    setDocumentSource(QStringLiteral("Atestado_Acuidade_Visual"), columns, QStringLiteral("id"),
                      {QStringLiteral("id"), QStringLiteral("funcionario_nome"), QStringLiteral("empresa_nome"),
                       QStringLiteral("documento"), QStringLiteral("acuidade_long_resultado"), QStringLiteral("data_exame")},
                      QStringLiteral("data_exame NULLS FIRST, id"));

    // The lists are loaded first, and ClearFields then leaves the form with nothing chosen and the
    // defaults of a new exam.
    carregaListas();
    ClearFields();
}

frmAcuidadeVisual::~frmAcuidadeVisual() = default;

// ---- building ----

QLineEdit *frmAcuidadeVisual::makeText(int index, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    e->setMaxLength(maxLength);
    m_txt[index] = e;
    return e;
}

// Box 0 is the birth date, and boxes 1 to 3 are the dates of the tests.
QLineEdit *frmAcuidadeVisual::makeDate(int index, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(index));
    // The mask's blank is a space, so an empty box shows just the slashes and dataDaCaixa finds no
    // digit in it.
    MaskedBox::setInputMask(e, QStringLiteral("99/99/9999; "));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    m_mask[index] = e;
    return e;
}

// Makes the controls of one test and files them under its index, so it must have run for all three
// before anything loops over the lists and dates.
QWidget *frmAcuidadeVisual::buildExame(int t, QWidget *parent)
{
    auto *frame = new QGroupBox(QStringLiteral("Exame"), parent);
    frame->setObjectName(QStringLiteral("fraExame_%1").arg(t));
    auto *g = new QGridLayout(frame);
    g->setContentsMargins(6, 2, 6, 4);
    g->setVerticalSpacing(1);
    auto *descricao = new QLabel(Descricoes[t], frame);
    descricao->setObjectName(QStringLiteral("Label4_%1").arg(t));
    descricao->setWordWrap(true);
    g->addWidget(descricao, 0, 0, 2, 1);

    const auto caption = [frame, t](const char *name, const QString &text) {
        auto *l = new QLabel(text, frame);
        l->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(t));
        return l;
    };
    const auto list = [frame](const char *name, int index, const QStringList &items) {
        auto *c = new QComboBox(frame);
        c->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(index));
        // Editable, so that a stored text outside the two items can still be shown, and one can be
        // typed.
        c->setEditable(true);
        // A text typed and confirmed with Enter is kept as the value but is not added to the list.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("Reprovado")) + 40);
        return c;
    };
    m_combo1[t] = list("Combo1", t, {Aprovado, QStringLiteral("Reprovado")});
    m_combo2[t] = list("Combo2", t, {QStringLiteral("Sim"), Nao});
    g->addWidget(caption("lblResultado", QStringLiteral("Resultado:")), 0, 1);
    g->addWidget(m_combo1[t], 1, 1);
    // The third test asks another question, but its answer uses the same list and goes to the same
    // kind of column, acuidade_crom_lente.
    g->addWidget(caption("lblLente", t == 2 ? QStringLiteral("Normal:") : QStringLiteral("Lente Corretiva:")), 0, 2);
    g->addWidget(m_combo2[t], 1, 2);
    g->addWidget(caption("lblDataExame", QStringLiteral("Data do Exame:")), 0, 3);
    // The shift by one leaves index 0 to the birth date: the test with t = 2 gets date box 3.
    g->addWidget(makeDate(1 + t, frame), 1, 3);
    g->setColumnStretch(0, 1);
    return frame;
}

// ---- controls by index ----

QLineEdit *frmAcuidadeVisual::txtFields(int index) const
{
    // Index 0 gives null like any other number outside 1 to 7, so callers have to test the result.
    return index >= 1 && index <= 7 ? m_txt[index] : nullptr;
}

QLineEdit *frmAcuidadeVisual::MaskEdBox1(int index) const
{
    return index >= 0 && index < 4 ? m_mask[index] : nullptr;
}

QComboBox *frmAcuidadeVisual::Combo1(int index) const
{
    return index >= 0 && index < 3 ? m_combo1[index] : nullptr;
}

QComboBox *frmAcuidadeVisual::Combo2(int index) const
{
    return index >= 0 && index < 3 ? m_combo2[index] : nullptr;
}

// ---- the record form's members ----

void frmAcuidadeVisual::LockedFields(bool editable)
{
    // Despite the method's name, true opens the boxes for editing and false closes them. The
    // buttons for saving, deleting and printing are not touched here.
    for (int i = 1; i < 8; ++i)
        m_txt[i]->setEnabled(editable);
    for (QLabel *l : std::as_const(m_labels))
        l->setEnabled(editable);
    for (QLineEdit *e : m_mask)
        e->setEnabled(editable);
    for (int t = 0; t < 3; ++t) {
        m_combo1[t]->setEnabled(editable);
        m_combo2[t]->setEnabled(editable);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{listMedicos(), cboEmpresaSel(), cboFuncionarioSel(),
                                                       cmdNovaEmpresa(), cmdNovoFuncionario()})
        w->setEnabled(editable);
}

void frmAcuidadeVisual::ClearFields()
{
    // Puts the form in the state of a new exam, which is not wholly empty: each test gets today's
    // date, a result and a lens answer.
    for (int i = 1; i < 8; ++i)
        m_txt[i]->clear();
    m_mask[0]->clear();
    for (int t = 0; t < 3; ++t) {
        m_mask[1 + t]->setText(BrFormat::date(Clock::today()));
        m_combo1[t]->setEditText(Aprovado);
        m_combo2[t]->setEditText(Nao);
    }
    // The texts are cleared above, and this empties the choices in the lists as well.
    esvaziaEscolhas();
}

void frmAcuidadeVisual::WriteFields()
{
    // Clearing first keeps values of the previous row from staying where this row has none.
    // Without a current row, the defaults of a new exam are what remains on screen.
    ClearFields();
    const auto rs = recordset();
    if (!rs || !rs->hasCurrent())
        return;
    const Recordset &r = *rs;
    const auto value = [&r](const QString &name) { return r.value(name); };

    ignoringErrors([&] {
        const QVariant medico = value(QStringLiteral("codigo_medico"));
        // Leaves just this lambda; the rest of the row is still filled in.
        if (Values::isNull(medico))
            return;
        listMedicos()->setBoundValue(medico);
        // Choosing in the list moves the doctors' set through the index signal, but no signal
        // comes when the index does not change. This call moves the set in that case too.
        if (const auto code = codigo(medico))
            PesquisaMedico(*code);
    });
    // Pairs each box with its column. The flag marks the codes, which are shown as plain numbers
    // through plainCode, and not as text.
    const struct
    {
        int index;
        const char *name;
        bool code;
    } texts[] = {{1, "empresa_codigo", true},      {2, "empresa_nome", false}, {3, "funcionario_codigo", true},
                 {4, "funcionario_nome", false},   {5, "documento", false},    {6, "setor", false},
                 {7, "funcao", false}};
    // One guarded step for each pair, so a failure in one does not end the loop.
    for (const auto &t : texts) {
        ignoringErrors([&] {
            const QVariant v = value(QString::fromLatin1(t.name));
            if (!Values::isNull(v))
                m_txt[t.index]->setText(t.code ? plainCode(v) : Values::text(v));
        });
    }
    ignoringErrors([&] {
        const QString d = dateText(value(QStringLiteral("nascimento")));
        if (!d.isEmpty())
            m_mask[0]->setText(d);
    });
    // A stored exam shows what it stored: a test never recorded shows no result and no date, rather than
    // the defaults of a new exam, which an edit and save would then store as if the test had been done.
    for (int t = 0; t < 3; ++t) {
        ignoringErrors([&] {
            const QVariant v = value(column(t, "resultado"));
            m_combo1[t]->setEditText(Values::isNull(v) ? QString() : Values::text(v));
        });
        ignoringErrors([&] {
            const QVariant v = value(column(t, "lente"));
            m_combo2[t]->setEditText(Values::isNull(v) ? QString() : Values::text(v));
        });
        ignoringErrors([&] {
            const QString d = dateText(value(column(t, "data")));
            // ClearFields has put today's date in this box, so leaving it alone would show an
            // undated test as done today.
            if (d.isEmpty())
                m_mask[1 + t]->clear();
            else
                m_mask[1 + t]->setText(d);
        });
    }
    // Comes last because it reads the company and employee codes from boxes 1 and 3, which were
    // filled above.
    mostraEscolhidos();
}

void frmAcuidadeVisual::cmdUpdate_Click()
{
    // Called before the test, so the doctor looked at below is the one chosen after the load and
    // not before it.
    Form_Load();
    if (Values::isNull(listMedicos()->boundValue())) {
        msgBox(QStringLiteral("Não há dados para alterar! Clique no botão 'Novo' para preencher o exame!"), MsgButtons::Ok,
               MsgIcon::Information, Atencao);
        return;
    }
    DocumentoExame::cmdUpdate_Click();
}

bool frmAcuidadeVisual::deleteGuard()
{
    // This window's own test comes first, so with no exam shown the user gets this message and the
    // base class's guard does not run.
    if (Values::isNull(listMedicos()->boundValue())) {
        msgBox(QStringLiteral("Não há dados para apagar! Clique no botão 'Novo' para preencher o exame!"), MsgButtons::Ok,
               MsgIcon::Information, Atencao);
        return false;
    }
    return DocumentoExame::deleteGuard();
}

void frmAcuidadeVisual::imprimir()
{
    Form_Load();
    const auto rs = recordset();
    // A row still being added does not count as stored, so there is nothing to print from it yet.
    // When this is true rs is not null, which the use of rs at the end relies on.
    const bool stored = rs && rs->hasCurrent() && rs->editMode() != Recordset::EditMode::Add;
    if (Values::isNull(listMedicos()->boundValue()) || !stored) {
        msgBox(QStringLiteral("Não há dados para imprimir! Clique no botão 'Novo' para preencher o exame!"), MsgButtons::Ok,
               MsgIcon::Information, Atencao);
        return;
    }
    // The row goes by its id and not by the boxes.
    ImprimeAcuidadeVisual(this, rs->value(QStringLiteral("id")), listMedicos()->boundValue(), logomarca());
}

bool frmAcuidadeVisual::validateFields()
{
    // Shows the message, moves the focus to the control to correct and gives false, so that each
    // test below can return it directly. The first failing test ends the validation, and the user
    // sees one message at a time.
    const auto refuse = [](const QString &text, QWidget *focus) {
        msgBox(text);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    const auto blank = [this](int index) { return m_txt[index]->text().trimmed().isEmpty(); };
    if (listMedicos()->currentText().isEmpty())
        return refuse(QStringLiteral("O campo 'Médico' não pode ficar vazio!"), listMedicos());
    // The test reads the code box, but the focus goes to the list, because the code box is
    // read-only and the company is chosen in the list.
    if (blank(1))
        return refuse(QStringLiteral("O campo 'Empresa'não pode ficar vazio!"), cboEmpresaSel());
    if (blank(3))
        return refuse(QStringLiteral("O campo 'Nome do funcionário' não pode ficar vazio!"), cboFuncionarioSel());
    if (blank(5))
        return refuse(QStringLiteral("O campo 'CPF' não pode ficar vazio!"), m_txt[5]);
    return true;
}

// Writes the boxes into the row's columns. The column data_exame has no box: it gets today's date
// each time this runs. As the set is ordered by that column, filling an older row again also
// changes its place in the order.
void frmAcuidadeVisual::fieldsToRow(Recordset &rs)
{
    const auto set = [&rs](const QString &name, const QVariant &value) { rs.setValue(name, value); };
    // Both answers of dataDaCaixa that are not a real date, the blank one and the invalid one,
    // become no value.
    const auto date = [](const QLineEdit *box) {
        const auto d = dataDaCaixa(box);
        return d && d->isValid() ? QVariant(*d) : QVariant();
    };
    // A text that is not a whole number of 32 bits becomes no value, not zero.
    const auto code = [this](int index) {
        const auto c = codigo(m_txt[index]->text());
        return c ? QVariant(*c) : QVariant();
    };
    set(QStringLiteral("codigo_medico"), listMedicos()->boundValue());
    set(QStringLiteral("empresa_codigo"), code(1));
    set(QStringLiteral("empresa_nome"), textOrNull(m_txt[2]->text()));
    set(QStringLiteral("funcionario_codigo"), code(3));
    set(QStringLiteral("funcionario_nome"), textOrNull(m_txt[4]->text()));
    set(QStringLiteral("documento"), textOrNull(m_txt[5]->text()));
    set(QStringLiteral("nascimento"), date(m_mask[0]));
    set(QStringLiteral("setor"), textOrNull(m_txt[6]->text()));
    set(QStringLiteral("funcao"), textOrNull(m_txt[7]->text()));
    for (int t = 0; t < 3; ++t)
        set(column(t, "data"), date(m_mask[1 + t]));
    for (int t = 0; t < 3; ++t)
        set(column(t, "resultado"), textOrNull(m_combo1[t]->currentText()));
    for (int t = 0; t < 3; ++t)
        set(column(t, "lente"), textOrNull(m_combo2[t]->currentText()));
    set(QStringLiteral("data_exame"), Clock::today());
}

void frmAcuidadeVisual::focusFirstField(bool /*adding*/)
{
    // The doctor comes first for a new exam and for an edit alike, so the argument is not used.
    listMedicos()->setFocus(Qt::OtherFocusReason);
}

bool frmAcuidadeVisual::eventFilter(QObject *watched, QEvent *event)
{
    // The base class goes first because on leaving a box it turns the text into upper case, and
    // the comparison below should see the final text. Its answer is returned unchanged.
    const bool result = DocumentoExame::eventFilter(watched, event);
    if (watched != m_txt[1] && watched != m_txt[3])
        return result;
    // The test above has left just two of this window's own line boxes, so the cast holds.
    auto *box = static_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::FocusIn) {
        // The text on entering is kept on the box itself, so each of the two boxes has its own.
        // Entering and leaving with 15 looks nothing up; leaving with 20 looks up 20.
        box->setProperty("textoAoEntrar", box->text());
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving a code box looks its company or employee up only when the code changed there: the look-up
        // of an employee empties the sector and function typed for this exam, and passing through the box
        // with Tab must not erase them.
        const auto c = codigo(box->text());
        // An empty box or a text that is no code is not looked up, and the data already shown
        // stays.
        if (c && box->text() != box->property("textoAoEntrar").toString()) {
            if (box == m_txt[1])
                CarregaEmpresa(*c);
            else
                CarregaFuncionario(*c);
        }
    }
    return result;
}

// ---- refreshers ----

void frmAcuidadeVisual::AtualizaComboEmpresaAAV(qint32 codigo)
{
    atualizaComboEmpresa(codigo);
}

void frmAcuidadeVisual::AtualizaComboFuncionarioAAV(qint32 codigo)
{
    atualizaComboFuncionario(codigo);
}

} // namespace talvora
