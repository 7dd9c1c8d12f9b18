#include "aso/frmfcosections.h"

#include "aso/frmfcocontrols.h"
#include "common/maskedbox.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace talvora::FcoSections {

namespace {

QStringList texts(std::initializer_list<const char *> captions)
{
    QStringList list;
    for (const char *c : captions)
        list << QString::fromUtf8(c);
    return list;
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const QStringList SimNao = {QStringLiteral("Sim"), QString::fromUtf8("Não")};

// Width of a short box, in average characters of the questionnaire's face.
QWidget *narrow(QWidget *w, int characters)
{
    w->setMaximumWidth(w->fontMetrics().averageCharWidth() * characters + 12);
    return w;
}

QGridLayout *grid(QWidget *parent)
{
    auto *g = new QGridLayout(parent);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    return g;
}

QVBoxLayout *column(QWidget *parent)
{
    auto *c = new QVBoxLayout(parent);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(4);
    return c;
}

// Options that exclude each other, and only each other: none is chosen when they are built.
QWidget *options(QWidget *parent, const QStringList &captions, Qt::Orientation orientation = Qt::Horizontal)
{
    auto *box = new QWidget(parent);
    QBoxLayout *layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                                                       : static_cast<QBoxLayout *>(new QVBoxLayout(box));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(orientation == Qt::Horizontal ? 8 : 2);
    auto *group = new QButtonGroup(box);
    group->setExclusive(true);
    for (const QString &caption : captions) {
        auto *option = new QRadioButton(caption, box);
        group->addButton(option);
        layout->addWidget(option);
    }
    layout->addStretch(1);
    return box;
}

// A frame holding nothing but options.
QGroupBox *optionFrame(QWidget *parent, const QString &title, const QStringList &captions)
{
    QGroupBox *frame = QuestionnaireFields::frame(parent, title);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(options(frame, captions, Qt::Vertical));
    layout->addStretch(1);
    return frame;
}

QCheckBox *check(QWidget *parent, const QString &caption)
{
    return new WrapCheckBox(caption, parent);
}

// Independent check boxes side by side.
QWidget *checks(QWidget *parent, const QStringList &captions)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const QString &caption : captions)
        layout->addWidget(check(box, caption));
    layout->addStretch(1);
    return box;
}

// Widgets side by side; `packLeft` keeps them at their own widths, at the left.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets, bool packLeft = false)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget *w : widgets) {
        w->setParent(box);
        layout->addWidget(w);
    }
    if (packLeft)
        layout->addStretch(1);
    return box;
}

// A frame of risks: its check boxes in two rows in their order, "Especificar:" at the right.
QGroupBox *riskFrame(QWidget *parent, const QString &title, const QStringList &captions, int index)
{
    QGroupBox *frame = QuestionnaireFields::frame(parent, title);
    QGridLayout *g = grid(frame);
    const int perRow = int((captions.size() + 1) / 2);
    for (int i = 0; i < captions.size(); ++i)
        g->addWidget(check(frame, captions.at(i)), i / perRow, i % perRow);
    QWidget *especificar = QuestionnaireFields::text(frame, index);
    g->addWidget(QuestionnaireFields::label(frame, QStringLiteral("Especificar:"), especificar), 0, perRow);
    g->addWidget(especificar, 1, perRow);
    g->setColumnStretch(perRow, 1);
    return frame;
}

QWidget *page(QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setFont(questionnaireFont());
    return w;
}

} // namespace

// ---- the pieces ----

namespace QuestionnaireFields {

QWidget *text(QWidget *parent, int index, const QString &initial, int lines)
{
    QWidget *box = lines > 1 ? static_cast<QWidget *>(QuestionnaireFields::lines(parent, lines)) : plainText(parent);
    box->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        edit->setText(initial);
    else
        static_cast<QPlainTextEdit *>(box)->setPlainText(initial);
    return box;
}

QLineEdit *plainText(QWidget *parent)
{
    return new QLineEdit(parent);
}

QPlainTextEdit *lines(QWidget *parent, int count)
{
    auto *box = new QPlainTextEdit(parent);
    box->setTabChangesFocus(true);
    box->setFont(parent->font());
    const int margins = int(box->document()->documentMargin()) * 2 + box->frameWidth() * 2;
    box->setFixedHeight(box->fontMetrics().lineSpacing() * count + margins);
    return box;
}

QLineEdit *date(QWidget *parent, int index)
{
    auto *box = new QLineEdit(parent);
    if (index >= 0)
        box->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(index));
    MaskedBox::setInputMask(box, QStringLiteral("99/99/9999; "));
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    return box;
}

QLabel *label(QWidget *parent, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, parent);
    l->setTextFormat(Qt::PlainText);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QComboBox *fixedList(QWidget *parent, const QStringList &items)
{
    auto *list = new QComboBox(parent);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

QComboBox *editableList(QWidget *parent, const QStringList &items, const QString &initial)
{
    auto *list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    list->setCurrentIndex(int(items.indexOf(initial)));
    list->setEditText(initial);
    return list;
}

QGroupBox *frame(QWidget *parent, const QString &title)
{
    return new QGroupBox(title, parent);
}

} // namespace QuestionnaireFields

using namespace QuestionnaireFields;

// ---- the identification across the top ----

QGroupBox *identificacao(QWidget *parent)
{
    QGroupBox *frame = QuestionnaireFields::frame(parent, u("Identificação Funcionário:"));
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFont(questionnaireFont());
    QGridLayout *g = grid(frame);
    const auto search = [frame](const char *name) {
        auto *button = new QPushButton(QStringLiteral("..."), frame);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        button->setEnabled(false);
        return button;
    };

    QWidget *empresa = narrow(text(frame, 14), 8);
    g->addWidget(label(frame, QStringLiteral("Empresa:"), empresa), 0, 0);
    g->addWidget(empresa, 0, 1);
    g->addWidget(text(frame, 12), 0, 2, 1, 3);
    g->addWidget(search("cmdPesquisarEmpresa"), 0, 5);

    QWidget *funcionario = narrow(text(frame, 2), 8);
    g->addWidget(label(frame, u("Funcionário:"), funcionario), 1, 0);
    g->addWidget(funcionario, 1, 1);
    g->addWidget(text(frame, 3), 1, 2);
    QWidget *cpf = narrow(text(frame, 5), 16);
    g->addWidget(label(frame, QStringLiteral("CPF:"), cpf), 1, 3);
    g->addWidget(cpf, 1, 4);
    g->addWidget(search("cmdPesquisarFuncionario"), 1, 5);
    g->setColumnStretch(2, 1);
    return frame;
}

// ---- tab 0 ----

QWidget *dadosPessoais(QWidget *parent)
{
    QWidget *w = page(parent);
    QVBoxLayout *c = column(w);

    QGroupBox *trabalhador = frame(w, u("Identificação do Trabalhador:"));
    QGridLayout *g = grid(trabalhador);
    QWidget *endereco = text(trabalhador, 0);
    g->addWidget(label(trabalhador, u("Endereço:"), endereco), 0, 0);
    g->addWidget(endereco, 0, 1, 1, 6);
    QWidget *rg = narrow(text(trabalhador, 4), 18);
    g->addWidget(label(trabalhador, QStringLiteral("RG:"), rg), 1, 0);
    g->addWidget(rg, 1, 1);
    QWidget *telefone = narrow(text(trabalhador, 7), 18);
    g->addWidget(label(trabalhador, QStringLiteral("Telefone:"), telefone), 2, 0);
    g->addWidget(telefone, 2, 1);
    QWidget *naturalidade = text(trabalhador, 8);
    g->addWidget(label(trabalhador, QStringLiteral("Naturalidade:"), naturalidade), 2, 2);
    g->addWidget(naturalidade, 2, 3);
    QWidget *uf = narrow(text(trabalhador, 10), 3);
    g->addWidget(label(trabalhador, QStringLiteral("UF:"), uf), 2, 4);
    g->addWidget(uf, 2, 5);
    QLineEdit *admissao = date(trabalhador, 1);
    g->addWidget(label(trabalhador, u("Admissão:"), admissao), 3, 0);
    g->addWidget(admissao, 3, 1);
    QLineEdit *nascimento = date(trabalhador, 0);
    g->addWidget(label(trabalhador, QStringLiteral("Nascimento:"), nascimento), 4, 0);
    g->addWidget(nascimento, 4, 1);
    QWidget *idade = narrow(text(trabalhador, 6), 5);
    g->addWidget(label(trabalhador, QStringLiteral("Idade:"), idade), 4, 2);
    g->addWidget(idade, 4, 3, Qt::AlignLeft);
    g->addWidget(label(trabalhador, QStringLiteral("Sexo:")), 4, 4);
    g->addWidget(options(trabalhador, texts({"Masculino", "Feminino"})), 4, 5, 1, 2);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(6, 1);
    c->addWidget(trabalhador);

    auto *frames = new QHBoxLayout;
    frames->setSpacing(6);
    frames->addWidget(optionFrame(w, QStringLiteral("Renda Individual (SM):"),
                                  texts({"1 até 3", "3 até 5", "5 até 10", ">10"})));
    frames->addWidget(optionFrame(w, QStringLiteral("Escolaridade:"),
                                  texts({"Analfabeto", "Fund. Incomp.", "Fund. Comp.", "Médio Incomp.", "Médio Completo",
                                         "Superior Incomp", "Superior Completo"})));
    frames->addWidget(optionFrame(w, QStringLiteral("Estado Civil:"),
                                  texts({"Solteiro(a)", "Casado(a)", "Viúvo(a)", "Divorciado(a)", "União estável", "Outro"})));
    c->addLayout(frames, 1);
    return w;
}

// ---- tab 1 ----

QWidget *anamneseOcupacional(QWidget *parent)
{
    QWidget *w = page(parent);
    QVBoxLayout *c = column(w);
    QGroupBox *pregressa = frame(w, u("História Ocupacional Pregressa:"));
    QGridLayout *g = grid(pregressa);

    // One row of captions over one row of fields; the empty grid below has the same columns.
    const QStringList captions = texts({"Empresa:", "Setor:", "Cargo/ Função:", "Período:", "Riscos Ocupacionais:"});
    const int indices[] = {9, 11, 13, 15, 16};
    for (int i = 0; i < captions.size(); ++i) {
        QWidget *field = text(pregressa, indices[i]);
        g->addWidget(label(pregressa, captions.at(i), field), 0, i);
        g->addWidget(field, 1, i);
    }
    const int epi = int(captions.size());
    g->addWidget(label(pregressa, QStringLiteral("EPI/EPC:")), 0, epi);
    g->addWidget(options(pregressa, SimNao), 1, epi);
    QWidget *especificar = text(pregressa, 17);
    g->addWidget(row(pregressa, {label(pregressa, QStringLiteral("Especificar:"), especificar), especificar}), 2, epi);

    auto *historico = new QTableWidget(0, 6, pregressa);
    historico->setObjectName(QStringLiteral("grdHistoricoOcupacional"));
    QStringList headers;
    for (const QString &caption : captions)
        headers << caption.chopped(1);
    headers << QStringLiteral("EPI/EPC");
    historico->setHorizontalHeaderLabels(headers);
    historico->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    historico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->addWidget(historico, 3, 0, 1, epi + 1);
    g->setRowStretch(3, 1);
    for (int i = 0; i <= epi; ++i)
        g->setColumnStretch(i, 1);
    c->addWidget(pregressa);
    return w;
}

// ---- tab 2 ----

ScrollingPanel *historiaOcupacional(QWidget *parent, const QString &scrollBarName)
{
    auto *scrolling = new ScrollingPanel(scrollBarName, HistoriaViewportTwips, HistoriaPanelTwips, parent);
    scrolling->setFont(questionnaireFont());
    scrolling->viewport()->setObjectName(QStringLiteral("Frame15"));
    QFrame *p = scrolling->panel();
    p->setObjectName(QStringLiteral("Frame16"));
    auto *c = new QVBoxLayout(p);
    c->setContentsMargins(4, 4, 4, 4);
    c->setSpacing(4);

    QGroupBox *atual = frame(p, u("História Ocupacional Atual:"));
    QGridLayout *g = grid(atual);
    QWidget *setor = text(atual, 20);
    g->addWidget(label(atual, QStringLiteral("Setor:"), setor), 0, 0);
    g->addWidget(setor, 0, 1);
    QWidget *cargo = text(atual, 19);
    g->addWidget(label(atual, QStringLiteral("Cargo:"), cargo), 0, 2);
    g->addWidget(cargo, 0, 3);
    QWidget *funcao = text(atual, 18);
    g->addWidget(label(atual, u("Função:"), funcao), 0, 4);
    g->addWidget(funcao, 0, 5);
    QWidget *tempo = text(atual, 21, QStringLiteral("    anos      meses"));
    g->addWidget(label(atual, u("Tempo na função:"), tempo), 1, 0);
    g->addWidget(tempo, 1, 1);
    g->addWidget(label(atual, u("Mudou de função desde o último exame?")), 1, 2, 1, 3);
    g->addWidget(options(atual, SimNao), 1, 5);
    g->addWidget(label(atual, QStringLiteral("Regime de trabalho:")), 2, 0);
    g->addWidget(checks(atual, texts({"Turno", "Diurno", "Noturno", "Variável"})), 2, 1, 1, 5);
    QWidget *descricao = text(atual, 22, QString(), 2);
    g->addWidget(label(atual, u("Descrição das atividades desenvolvidas:"), descricao), 3, 0, 1, 6);
    g->addWidget(descricao, 4, 0, 1, 6);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    c->addWidget(atual);

    c->addWidget(label(p, u("Risco ocupacional presente no ambiente de trabalho:")));
    c->addWidget(riskFrame(p, QStringLiteral("Quimicos:"),
                           texts({"Gases", "Poeiras", "Névoas", "Vapores", "Fumos", "Solventes", "Cimento", "Ácidos",
                                  "Álcalis", "Hidrocarbonetos"}),
                           23));
    const QStringList fisicos = texts({"Ruídos", "Radiações Ionizantes", "Radiações não Ionizantes", "Vibração", "Frio",
                                       "Calor", "Umidade"});
    c->addWidget(riskFrame(p, u("Físicos:"), fisicos, 24));
    c->addWidget(riskFrame(p, u("Biológicos:"), fisicos, 25));
    c->addWidget(riskFrame(p, u("Ergonômicos:"),
                           texts({"Posturas Inadequadas", "Movimento Repetitivo", "Movimento Inadequado",
                                  "Esforço Físico", "Iluminação Inadequada"}),
                           26));

    QWidget *mecanicos = text(p, 27, QString(), 2);
    c->addWidget(label(p, u("Acidentes Mecânicos"), mecanicos));
    c->addWidget(mecanicos);
    QWidget *epi = text(p, 28, QString(), 2);
    c->addWidget(label(p, QStringLiteral("EPI/ EPC: Quais?"), epi));
    c->addWidget(epi);

    QGroupBox *acidente = frame(p, QString());
    acidente->setObjectName(QStringLiteral("fraAcidente"));
    QGridLayout *a = grid(acidente);
    QComboBox *houve = fixedList(acidente, SimNao);
    a->addWidget(label(acidente, u("Acidente de Trabalho/  Doença Ocupacional?:"), houve), 0, 0);
    a->addWidget(houve, 0, 1);
    a->addWidget(checks(acidente, texts({"Acidente Típico", "Acidente de Trajeto", "Doença"})), 0, 2, 1, 2);
    QWidget *periodo = text(acidente, 29, u("     Mês/      Ano"));
    a->addWidget(label(acidente, u("Período Ocorrido (Provável):"), periodo), 1, 0);
    a->addWidget(periodo, 1, 1);
    QComboBox *afastou = fixedList(acidente, SimNao);
    a->addWidget(label(acidente, u("Acidente de Trabalho/  Doença Ocupacional?"), afastou), 1, 2);
    a->addWidget(afastou, 1, 3);
    QWidget *afastamento = text(acidente, 30, QStringLiteral("     dias"));
    a->addWidget(label(acidente, QStringLiteral("Tempo de Afastamento:"), afastamento), 2, 0);
    a->addWidget(afastamento, 2, 1);
    QComboBox *cat = fixedList(acidente, SimNao);
    a->addWidget(label(acidente, u("Houve emissão de CAT?"), cat), 2, 2);
    a->addWidget(cat, 2, 3);
    QComboBox *inss = fixedList(acidente, SimNao);
    a->addWidget(label(acidente, QStringLiteral("Houve encaminhamento ao INSS?"), inss), 3, 0);
    a->addWidget(inss, 3, 1);
    QWidget *descricaoAcidente = text(acidente, 31, QString(), 2);
    a->addWidget(label(acidente, u("Descrição:"), descricaoAcidente), 4, 0);
    a->addWidget(descricaoAcidente, 4, 1, 1, 3);
    a->setColumnStretch(1, 1);
    a->setColumnStretch(3, 1);
    c->addWidget(acidente);

    scrolling->reset(HistoriaScrollMax);
    return scrolling;
}

// ---- tab 3 ----

QWidget *anamneseClinica(QWidget *parent)
{
    QWidget *w = page(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);

    QGroupBox *anamnese = frame(w, u("Anamnese Clínica:"));
    QGridLayout *g = grid(anamnese);
    const QStringList columns[] = {
        texts({"Viroses da Infância", "Hipertensão", "Diabetes ou glicemia elevada", "Dislipidemia", "Obesidade",
               "Patologias da Tireóide", "Alergias", "Internamentos clínicos", "Cirurgias", "Hemotransfusões"}),
        texts({"Traumas", "Patologias do Sist. Hematológico", "Patologias do Sist. Osteomuscular", "Asma", "Rinite",
               "Outras Patologias do Ap. Respiratório", "Patologias do Ap. Gastrointestinal",
               "Varizes de membros inferiores", "Doenças do Ap. Cárdio-Vascular"}),
        texts({"Patologias do Ap. Genito-urinário", "Patologias do Sistema Nervoso", "Patologias Psíquicas", "Hepatite",
               "Hérnia", "DST", "Neoplasia", "Hanseníase", "Outros"}),
    };
    for (int col = 0; col < 3; ++col)
        for (int r = 0; r < columns[col].size(); ++r)
            g->addWidget(check(anamnese, columns[col].at(r)), r, col);
    g->setRowStretch(10, 1);
    h->addWidget(anamnese, 3);

    QVBoxLayout *right = column(nullptr);
    QGroupBox *medicacao = frame(w, u("Uso de medicação:"));
    QGridLayout *m = grid(medicacao);
    const QStringList remedios = texts({"Não", "para Diabetes", "para HÁS", "Colesterol Alto", "Obesidade", "Outra medicação?"});
    for (int i = 0; i < remedios.size(); ++i)
        m->addWidget(check(medicacao, remedios.at(i)), i / 2, i % 2);
    QWidget *especificar = text(medicacao, 32);
    m->addWidget(row(medicacao, {label(medicacao, QStringLiteral("Especificar:"), especificar), especificar}), 3, 0, 1, 2);
    right->addWidget(medicacao);

    QGroupBox *vacinal = frame(w, u("Situação Vacinal:"));
    QVBoxLayout *v = column(vacinal);
    v->setContentsMargins(6, 2, 6, 4);
    v->setSpacing(2);
    const QStringList esquema = texts({"Esquema Vacinal Completo   ", "Esquema Vacinal Incompleto    ",
                                       "Necessidade de Dose de Reforço "});
    v->addWidget(label(vacinal, u("Anti-Tetânica: ")));
    for (const QString &caption : esquema)
        v->addWidget(check(vacinal, caption));
    QWidget *outras = text(vacinal, 33);
    QLabel *outrasLabel = label(vacinal, u("Outras de interesse ocupacional ou de saúde pública (Especificar):  "), outras);
    outrasLabel->setWordWrap(true);
    v->addWidget(outrasLabel);
    v->addWidget(outras);
    for (const QString &caption : esquema)
        v->addWidget(check(vacinal, caption));
    v->addStretch(1);
    right->addWidget(vacinal, 1);
    h->addLayout(right, 2);
    return w;
}

// ---- tab 4 ----

QWidget *antecedentesFamiliares(QWidget *parent)
{
    QWidget *w = page(parent);
    QVBoxLayout *c = column(w);
    QGroupBox *antecedentes = frame(w, u("Antecedentes Familiares:"));
    QGridLayout *g = grid(antecedentes);
    const QStringList columns[] = {
        texts({"Hipertensão", "Diabetes", "Cardiopatia", "Infarto", "Acidente Vascular Cerebral (derrame)",
               "Patologias da Tireóide", "Patologia do Sist. Nervoso"}),
        texts({"Patologias Psiquiátricas", "Patologias do Sist.Respiratório", "História de Atopia", "Tuberculose",
               "Neoplasias", "Outros"}),
    };
    const QStringList graus = texts({"1", "2", "3", "4"});
    for (int col = 0; col < 2; ++col) {
        g->addWidget(label(antecedentes, QStringLiteral("Grau de Parentesco")), 0, col * 2 + 1);
        for (int r = 0; r < columns[col].size(); ++r) {
            g->addWidget(check(antecedentes, columns[col].at(r)), r + 1, col * 2);
            g->addWidget(narrow(fixedList(antecedentes, graus), 10), r + 1, col * 2 + 1);
        }
    }
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
    c->addWidget(antecedentes);

    QGroupBox *observacoes = frame(w, QStringLiteral("Observações"));
    QVBoxLayout *o = column(observacoes);
    o->setContentsMargins(6, 2, 6, 4);
    auto *box = new QPlainTextEdit(observacoes);
    box->setObjectName(QStringLiteral("txtObservacoes"));
    box->setTabChangesFocus(true);
    o->addWidget(box);
    c->addWidget(observacoes, 1);
    return w;
}

// ---- tab 5 ----

QWidget *habitosVida(QWidget *parent)
{
    QWidget *w = page(parent);
    QVBoxLayout *c = column(w);
    const QString blank = QStringLiteral(" ");

    // A habit's check box, its caption, a small box and its unit.
    const auto habit = [&blank](QGridLayout *g, QWidget *frame, int r, const char *box, const char *caption, int index,
                                const char *unit) {
        g->addWidget(check(frame, u(box)), r, 0);
        QWidget *field = narrow(text(frame, index, blank), 6);
        g->addWidget(label(frame, u(caption), field), r, 1);
        g->addWidget(field, r, 2);
        g->addWidget(label(frame, u(unit)), r, 3);
    };

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    QGroupBox *tabagismo = frame(w, QStringLiteral("Tabagismo"));
    QGridLayout *t = grid(tabagismo);
    habit(t, tabagismo, 0, "Não Fumante", "Fumou durante", 36, "anos");
    habit(t, tabagismo, 1, "Fumante", "Abstênio há", 37, "semanas/ meses/ dias");
    habit(t, tabagismo, 2, "Ex-fumante", "Quantidade", 38, "unidades/ dia");
    t->setColumnStretch(3, 1);
    top->addWidget(tabagismo);

    QGroupBox *bebidas = frame(w, QStringLiteral("Uso de bebidas alcoolicas:"));
    QGridLayout *b = grid(bebidas);
    habit(b, bebidas, 0, "Nunca", "Bebeu durante", 41, "anos");
    habit(b, bebidas, 1, "Sim", "Abstênio há", 40, "semanas/ meses/ dias");
    b->addWidget(check(bebidas, u("Atualmente Não")), 2, 0);
    b->addWidget(label(bebidas, QStringLiteral("Consumo/ Semana")), 2, 1, 1, 3);
    QWidget *tipo = narrow(text(bebidas, 39, blank), 6);
    b->addWidget(label(bebidas, QStringLiteral("Tipo bebida:"), tipo), 3, 1);
    b->addWidget(tipo, 3, 2);
    b->setColumnStretch(3, 1);
    top->addWidget(bebidas);
    c->addLayout(top);

    QGroupBox *outros = frame(w, QString());
    outros->setObjectName(QStringLiteral("fraHabitos"));
    QGridLayout *g = grid(outros);
    const auto specify = [&](int r, const QString &caption, int index) {
        QWidget *field = narrow(text(outros, index), 24);
        g->addWidget(label(outros, caption, field), r, 2);
        g->addWidget(field, r, 3);
    };
    QComboBox *drogas = editableList(outros, SimNao, u("Não"));
    g->addWidget(label(outros, QStringLiteral("Uso de outras drogas?"), drogas), 0, 0);
    g->addWidget(row(outros, {narrow(drogas, 8)}, true), 0, 1);
    {
        QWidget *field = narrow(text(outros, 44, blank), 24);
        g->addWidget(label(outros, QStringLiteral("Qual(is):"), field), 0, 2);
        g->addWidget(field, 0, 3);
    }
    g->addWidget(label(outros, u("Atividade Física:")), 1, 0);
    g->addWidget(checks(outros, texts({"Nenhuma ou esporádico ( sedentário)", "Ativo ( 30 minutos/ 5 vezes semana)"})), 1, 1);
    specify(1, QStringLiteral("Especificar:"), 34);
    QComboBox *dieta = editableList(outros, SimNao, u("Não"));
    g->addWidget(label(outros, u("Alimentação:")), 2, 0);
    g->addWidget(row(outros, {label(outros, QStringLiteral("Dieta especial?"), dieta), narrow(dieta, 8)}, true), 2, 1);
    specify(2, QStringLiteral("Especificar:"), 35);
    g->addWidget(label(outros, QStringLiteral("Dieta Rica em Gordura?")), 3, 0);
    g->addWidget(checks(outros, texts({"Não", "Sim (>= 5 vezes/semana)"})), 3, 1);
    g->addWidget(label(outros, QStringLiteral("Dieta Pobre em Fibra?")), 4, 0);
    g->addWidget(checks(outros, texts({"Não (ingere diariamente) ", "Sim ( ingere   1 vez/dia)"})), 4, 1);
    g->addWidget(label(outros, QStringLiteral("Sal (Extra) Adicional?")), 5, 0);
    g->addWidget(checks(outros, texts({"Não", "Quase sempre", "Sempre"})), 5, 1);
    g->addWidget(label(outros, QStringLiteral("Ritmo de sono:")), 6, 0);
    g->addWidget(checks(outros, texts({"Normal", "Alterado"})), 6, 1);
    specify(6, QStringLiteral("Especificar:"), 42);
    g->addWidget(label(outros, QStringLiteral("Lazer?")), 7, 0);
    g->addWidget(checks(outros, texts({"Nunca", "Esporadicamente", "Freqüentemente"})), 7, 1);
    specify(7, QStringLiteral("Especificar:"), 43);
    g->setRowStretch(8, 1);
    g->setColumnStretch(1, 1);
    c->addWidget(outros, 1);
    return w;
}

// ---- tab 6 ----

QWidget *examesClinicos(QWidget *parent)
{
    QWidget *w = page(parent);
    QGridLayout *c = new QGridLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);

    QGroupBox *historia = frame(w, u("História Clínica Atual:"));
    QVBoxLayout *hl = column(historia);
    hl->setContentsMargins(6, 2, 6, 4);
    auto *historiaBox = new QPlainTextEdit(historia);
    historiaBox->setObjectName(QStringLiteral("txtHistoriaClinica"));
    historiaBox->setTabChangesFocus(true);
    hl->addWidget(historiaBox);
    c->addWidget(historia, 0, 0, 1, 2);

    QGroupBox *vitais = frame(w, QStringLiteral("Dados Vitais:"));
    QGridLayout *v = grid(vitais);
    struct Vital
    {
        const char *caption;
        int index;
        const char *unit;
    };
    const Vital columns[3][3] = {
        {{"FC:", 46, "bat/min"}, {"PA1:", 47, "mmHg"}, {"Auscultação:", 48, "Cardíaca"}},
        {{"Peso :", 49, "Kg"}, {"Altura:", 50, "cm"}, {"IMC:", 51, "Kg/cm2"}},
        {{"FR:", 52, "inc. resp./min"}, {"Temp:", 53, "ºC"}, {"Auscultação", 54, "Pulmonar"}},
    };
    for (int col = 0; col < 3; ++col)
        for (int r = 0; r < 3; ++r) {
            const Vital &vital = columns[col][r];
            QWidget *field = narrow(text(vitais, vital.index), 6);
            v->addWidget(label(vitais, u(vital.caption), field), r, col * 3);
            v->addWidget(field, r, col * 3 + 1);
            v->addWidget(label(vitais, u(vital.unit)), r, col * 3 + 2);
        }
    v->setColumnStretch(9, 1);
    c->addWidget(vitais, 1, 0, 1, 2);

    QGroupBox *interrogatorio = frame(w, u("Interrogatório Sistemático:"));
    QGridLayout *g = grid(interrogatorio);
    const QStringList normal = texts({"Normal", "Alterado"});
    const QStringList sistemas[] = {
        texts({"Sistema respiratório:", "Sistema Cardio-Vascular:", "Sistema Genito Urinário:", "Sistema Digestivo:"}),
        texts({"Sistema Osteoarticular:", "Sistema Nervoso:", "Outros:"}),
    };
    for (int col = 0; col < 2; ++col)
        for (int r = 0; r < sistemas[col].size(); ++r) {
            QComboBox *list = fixedList(interrogatorio, normal);
            narrow(list, 12);
            g->addWidget(label(interrogatorio, sistemas[col].at(r), list), r, col * 2);
            g->addWidget(list, r, col * 2 + 1);
        }
    QWidget *observacoes = text(interrogatorio, 45, QString(), 4);
    observacoes->setMaximumHeight(QWIDGETSIZE_MAX);
    observacoes->setMinimumHeight(0);
    g->addWidget(label(interrogatorio, QStringLiteral("Observações:"), observacoes), 0, 4);
    g->addWidget(observacoes, 1, 4, 3, 1);
    g->setColumnStretch(4, 1);
    c->addWidget(interrogatorio, 2, 0, 1, 2);
    c->setRowStretch(0, 1);
    return w;
}

// ---- tab 7 ----

QWidget *conclusao(QWidget *parent)
{
    QWidget *w = page(parent);
    QVBoxLayout *c = column(w);

    QGroupBox *hipoteses = frame(w, u("Hipóteses Diagnósticas:"));
    QGridLayout *h = grid(hipoteses);
    h->addWidget(label(hipoteses, u("Condição Clínica:")), 0, 0);
    h->addWidget(label(hipoteses, QStringLiteral("CID 10 (tabela)")), 0, 1);
    const int pairs[3][2] = {{59, 58}, {57, 56}, {55, 1}};
    for (int r = 0; r < 3; ++r) {
        h->addWidget(text(hipoteses, pairs[r][0]), r + 1, 0);
        h->addWidget(narrow(text(hipoteses, pairs[r][1]), 14), r + 1, 1);
    }
    h->setColumnStretch(0, 1);
    c->addWidget(hipoteses);

    QGroupBox *conclusaoFrame = frame(w, u("Conclusão:"));
    QGridLayout *g = grid(conclusaoFrame);
    const QStringList aptidao = texts({"Apto", "Apto co restrições:", "Inapto Temporário", "Inapto Definitivo",
                                       "Exame não concluído"});
    for (int r = 0; r < aptidao.size(); ++r)
        g->addWidget(check(conclusaoFrame, aptidao.at(r)), r, 0);
    g->addWidget(text(conclusaoFrame, 61), 1, 1);
    QWidget *observacoes = text(conclusaoFrame, 60, QString(), 3);
    g->addWidget(label(conclusaoFrame, QStringLiteral("Observações:"), observacoes), 2, 1);
    g->addWidget(observacoes, 3, 1, 2, 1);
    g->setColumnStretch(1, 1);
    c->addWidget(conclusaoFrame);

    QGroupBox *conduta = frame(w, QStringLiteral("Conduta:"));
    QGridLayout *d = grid(conduta);
    const QStringList left = texts({"Emissão do ASO", "Deverá retornar para atendimento após", "Emissão de CAT"});
    const QStringList right = texts({"Encaminhamento para especialista ", "Investigação de nexo causal", "Outra. Especificar: "});
    for (int r = 0; r < 3; ++r) {
        d->addWidget(check(conduta, left.at(r)), r, 0);
        d->addWidget(check(conduta, right.at(r)), r, 1);
    }
    d->addWidget(text(conduta, 62), 3, 1);
    d->setColumnStretch(0, 1);
    d->setColumnStretch(1, 1);
    c->addWidget(conduta);
    c->addStretch(1);
    return w;
}

// ---- tab 8 ----

QWidget *recomendacoes(QWidget *parent)
{
    QWidget *w = page(parent);
    QVBoxLayout *c = column(w);
    QWidget *box = text(w, 63, QString(), 2);
    box->setMinimumHeight(0);
    box->setMaximumHeight(QWIDGETSIZE_MAX);
    c->addWidget(box);
    return w;
}

} // namespace talvora::FcoSections
