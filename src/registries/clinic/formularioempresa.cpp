#include "registries/clinic/formularioempresa.h"

#include "common/datacontrol.h"
#include "common/maskedbox.h"
#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/messagebox.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

namespace talvora {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "Only blanks" is spaces: a box that holds nothing else is stored as Null.
bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

} // namespace

// ---- phone boxes ----

namespace CompanyPhone {

bool fitsShape(const QString &text, const QString &shape)
{
    if (text.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QChar c = text.at(i);
        if (shape.at(i) == QLatin1Char('#')) {
            if (!isDigit(c) && c != QLatin1Char(' '))
                return false;
        } else if (c != shape.at(i)) {
            return false;
        }
    }
    return true;
}

QString telefoneDisplay(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    const QString s = stored.toString();
    if (fitsShape(s, TelefoneShape))
        return s;
    if (s.size() == 10 && std::all_of(s.cbegin(), s.cend(), isDigit))
        return QLatin1Char('(') + s.left(2) + QLatin1Char(')') + s.mid(2, 4) + QLatin1Char('-') + s.mid(6, 4);
    return QString();
}

QString celularDisplay(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    const QString s = stored.toString();
    if (s.size() >= CelularShape.size())
        return fitsShape(s, CelularShape) ? s : QString();
    // A blank number of the older form would otherwise come back as a lone 9, and be saved so.
    if (Principal::SomenteNumeros(s).isEmpty())
        return QString();
    const QString widened = s.left(4) + QLatin1Char('9') + s.right(9);
    return fitsShape(widened, CelularShape) ? widened : QString();
}

QString storedForm(const QString &displayText, const QString &blank)
{
    return Principal::SomenteNumeros(displayText).isEmpty() ? blank : displayText;
}

} // namespace CompanyPhone

// ---- the window ----

FormularioEmpresa::FormularioEmpresa(const QString &table, QWidget *parent) : FormularioCadastro(parent), m_table(table)
{
    m_adoEmpr = new DataControl(this);
    m_adoEmpr->setObjectName(QStringLiteral("AdoEmpr"));
    m_adoEmpr->setRecordset(Recordset::create(
        {QStringLiteral("SELECT Emp_Codigo FROM %1 ORDER BY Emp_Codigo").arg(table), {}, QString(), {QStringLiteral("Emp_Codigo")}}));

    m_dadosGerais = new QWidget(body());
    m_dadosGerais->setObjectName(QStringLiteral("dadosGerais"));
    auto *grid = new QGridLayout(m_dadosGerais);

    const auto label = [this](int index, const QString &caption) {
        auto *l = new QLabel(caption, m_dadosGerais);
        l->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
        m_lblLabels.insert(index, l);
        return l;
    };
    const auto text = [this](int index) {
        auto *e = new QLineEdit(m_dadosGerais);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        m_txtFields[index] = e;
        return e;
    };
    const auto mask = [this](int index, const QString &inputMask) {
        auto *e = new QLineEdit(m_dadosGerais);
        e->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(index));
        MaskedBox::setInputMask(e, inputMask);
        m_maskEdBox1[index] = e;
        return e;
    };
    const auto row = [&](int r, int col, QLabel *l, QWidget *w, int span = 1) {
        grid->addWidget(l, r, col);
        grid->addWidget(w, r, col + 1, 1, span);
        l->setBuddy(w);
    };

    row(0, 0, label(Codigo, QStringLiteral("Código:")), text(Codigo));
    row(0, 2, label(Atividade, QStringLiteral("Ramo Atividade:")), text(Atividade));
    row(1, 0, label(Fantasia, QStringLiteral("Fantasia:")), text(Fantasia), 3);
    row(2, 0, label(RazaoSocial, QStringLiteral("Razao Social:")), text(RazaoSocial), 3);
    row(3, 0, label(Endereco, QStringLiteral("Endereco:")), text(Endereco), 3);
    row(4, 0, label(Bairro, QStringLiteral("Bairro:")), text(Bairro));
    row(4, 2, label(UF, QStringLiteral("UF:")), text(UF));
    row(5, 0, label(Cidade, QStringLiteral("Cidade:")), text(Cidade));
    row(5, 2, label(Cep, QStringLiteral("Cep:")), text(Cep));

    m_combo1 = new QComboBox(m_dadosGerais);
    m_combo1->setObjectName(QStringLiteral("Combo_1"));
    m_combo1->addItems({QStringLiteral("Comércio"), QStringLiteral("Serviços"), QStringLiteral("Pessoa Física")});
    row(6, 0, label(LabelTipo, QStringLiteral("Tipo:")), m_combo1);
    row(6, 2, label(CgcCpf, QStringLiteral("CNPJ/CPF:")), text(CgcCpf));
    row(7, 0, label(Inscricao, QStringLiteral("Inscrição:")), text(Inscricao));

    auto *situacao = new QWidget(m_dadosGerais);
    auto *options = new QHBoxLayout(situacao);
    options->setContentsMargins(0, 0, 0, 0);
    m_optionbt[1] = new QRadioButton(QStringLiteral("Ativo"), situacao);
    m_optionbt[1]->setObjectName(QStringLiteral("Optionbt_1"));
    m_optionbt[2] = new QRadioButton(QStringLiteral("Inativo"), situacao);
    m_optionbt[2]->setObjectName(QStringLiteral("Optionbt_2"));
    options->addWidget(m_optionbt[1]);
    options->addWidget(m_optionbt[2]);
    options->addStretch();
    grid->addWidget(situacao, 7, 3);

    row(8, 0, label(LabelTelefone, QStringLiteral("Telefone:")), mask(1, CompanyPhone::TelefoneMask));
    row(8, 2, label(LabelCelular, QStringLiteral("Celular:")), mask(2, CompanyPhone::CelularMask));
    row(9, 0, label(LabelFax, QStringLiteral("Fax:")), mask(3, CompanyPhone::TelefoneMask));
    row(9, 2, label(Email, QStringLiteral("E-mail:")), text(Email));

    m_txtAnotacoes = new QPlainTextEdit(m_dadosGerais);
    m_txtAnotacoes->setObjectName(QStringLiteral("txtFields_%1").arg(int(Anotacoes)));
    m_txtAnotacoes->setTabChangesFocus(true);
    m_txtAnotacoes->setFixedHeight(m_txtAnotacoes->fontMetrics().lineSpacing() * 4 + 12);
    row(10, 0, label(Anotacoes, QStringLiteral("Anotações:")), m_txtAnotacoes, 3);
    m_lblLabels.value(Anotacoes)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row(11, 0, label(Pais, QStringLiteral("País:")), text(Pais));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_txtFields[Fantasia]->setMaxLength(150);
    m_txtFields[RazaoSocial]->setMaxLength(150);
    m_txtFields[UF]->setMaxLength(2);
    // What the column holds, so that a longer number is treated alike on both engines.
    m_txtFields[CgcCpf]->setMaxLength(Schema::textWidth(QStringLiteral("Cadastro_Empresas"), QStringLiteral("CGC_CPF")));

    setRecordSource({QStringLiteral("SELECT * FROM %1 ORDER BY Emp_Codigo").arg(table), {}, table, {QStringLiteral("Emp_Codigo")}},
                    KeyRule::LastPlusOne);
    setKeyField(m_txtFields[Codigo], m_lblLabels.value(Codigo), QStringLiteral("Emp_Codigo"), 5);
    for (int i = 2; i <= TextCount; ++i) {
        if (m_txtFields[i])
            installTextKeys(m_txtFields[i]);
    }
    for (int i = 1; i <= 3; ++i)
        installTextKeys(m_maskEdBox1[i]);
    // Esc inside a text or phone box: an open addition or edit is cancelled, and the window closes all the same.
    for (int i = 1; i <= TextCount; ++i)
        addEscClosingBox(textWidget(i));
    for (int i = 1; i <= 3; ++i)
        addEscClosingBox(m_maskEdBox1[i]);
    setFirstField(m_txtFields[Atividade]);
    setOpensPendingRow(false);

    // The order in which Tab visits the page.
    const QList<QWidget *> order{m_txtFields[Codigo], m_txtFields[Atividade], m_txtFields[Fantasia], m_txtFields[RazaoSocial],
                                 m_txtFields[Endereco], m_txtFields[Bairro], m_txtFields[UF], m_txtFields[Cidade],
                                 m_txtFields[Cep], m_combo1, m_txtFields[CgcCpf], m_txtFields[Inscricao], m_optionbt[1],
                                 m_optionbt[2], m_maskEdBox1[1], m_maskEdBox1[2], m_maskEdBox1[3], m_txtFields[Email],
                                 m_txtAnotacoes, m_txtFields[Pais]};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

QLineEdit *FormularioEmpresa::txtFields(int index) const
{
    return index >= 1 && index <= TextCount ? m_txtFields[index] : nullptr;
}

QLabel *FormularioEmpresa::lblLabels(int index) const
{
    return m_lblLabels.value(index);
}

QLineEdit *FormularioEmpresa::MaskEdBox1(int index) const
{
    return index >= 1 && index <= 3 ? m_maskEdBox1[index] : nullptr;
}

QComboBox *FormularioEmpresa::Combo(int index) const
{
    return index == 1 ? m_combo1 : nullptr;
}

QRadioButton *FormularioEmpresa::Optionbt(int index) const
{
    return index == 1 || index == 2 ? m_optionbt[index] : nullptr;
}

void FormularioEmpresa::addLabel(int index, QLabel *label)
{
    label->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
    m_lblLabels.insert(index, label);
}

QWidget *FormularioEmpresa::lastInTabOrder() const
{
    return m_txtFields[Pais];
}

QWidget *FormularioEmpresa::textWidget(int index) const
{
    if (index == Anotacoes)
        return m_txtAnotacoes;
    return txtFields(index);
}

int FormularioEmpresa::textIndexOf(const QObject *widget) const
{
    if (!widget)
        return 0;
    for (int i = 1; i <= TextCount; ++i) {
        if (textWidget(i) == widget)
            return i;
    }
    return 0;
}

// ---- the public members ----

void FormularioEmpresa::LockedFields(bool value)
{
    FormularioCadastro::LockedFields(value);
    for (int i = 1; i <= TextCount; ++i) {
        if (QWidget *w = textWidget(i))
            w->setEnabled(value);
    }
    for (QLabel *l : std::as_const(m_lblLabels))
        l->setEnabled(value);
    for (int i = 1; i <= 3; ++i)
        m_maskEdBox1[i]->setEnabled(value);
    m_combo1->setEnabled(value);
    m_optionbt[1]->setEnabled(value);
    m_optionbt[2]->setEnabled(value);
}

void FormularioEmpresa::ClearFields()
{
    for (int i = 1; i <= TextCount; ++i) {
        if (m_txtFields[i])
            m_txtFields[i]->clear();
    }
    m_txtAnotacoes->clear();
    // A cleared masked box shows its blank mask text.
    for (int i = 1; i <= 3; ++i)
        m_maskEdBox1[i]->clear();
    m_combo1->setCurrentIndex(-1);
    m_txtFields[Pais]->setText(QStringLiteral("BRASIL"));
    m_optionbt[1]->setChecked(true);
}

void FormularioEmpresa::WriteFields()
{
    ClearFields();
    const auto rsp = recordset();
    if (!rsp || rsp->recordCount() == 0)
        return;
    const Recordset &r = *rsp;
    // Each control by itself: a Null or unsuitable value leaves it as ClearFields set it.
    ignoringErrors([&] {
        const QVariant code = r.value(QStringLiteral("Emp_Codigo"));
        if (!code.isNull())
            m_txtFields[Codigo]->setText(keyText(code));
    });
    const QList<std::pair<int, const char *>> texts{
        {Atividade, "Atividade"}, {Fantasia, "Nome_Fantasia"}, {RazaoSocial, "Razao_Social"}, {Endereco, "Endereco"},
        {Bairro, "Bairro"},       {UF, "UF"},                  {Cidade, "cidade"},             {Cep, "Cep"},
        {Pais, "Pais"},           {CgcCpf, "CGC_CPF"},         {Inscricao, "Inscrição"},       {Email, "Email"},
    };
    for (const auto &[index, column] : texts)
        ignoringErrors([&] { m_txtFields[index]->setText(columnText(r, QString::fromUtf8(column))); });
    ignoringErrors([&] { m_txtAnotacoes->setPlainText(columnText(r, QStringLiteral("Anotacoes"))); });
    ignoringErrors([&] {
        bool ok = false;
        const int tipo = r.value(QStringLiteral("Tipo")).toInt(&ok);
        if (ok && tipo >= 0 && tipo < m_combo1->count())
            m_combo1->setCurrentIndex(tipo);
    });
    ignoringErrors([&] { m_maskEdBox1[1]->setText(CompanyPhone::telefoneDisplay(r.value(QStringLiteral("Telefone")))); });
    ignoringErrors([&] { m_maskEdBox1[2]->setText(CompanyPhone::celularDisplay(r.value(QStringLiteral("Celular")))); });
    ignoringErrors([&] { m_maskEdBox1[3]->setText(CompanyPhone::telefoneDisplay(r.value(QStringLiteral("fax")))); });
    ignoringErrors([&] {
        if (isTrue(r.value(QStringLiteral("Ativo"))))
            m_optionbt[1]->setChecked(true);
        else
            m_optionbt[2]->setChecked(true);
    });
}

// ---- saving ----

QVariant FormularioEmpresa::newKey()
{
    return QVariant();
}

bool FormularioEmpresa::validateFields()
{
    try {
        m_adoEmpr->recordset()->requery();
    } catch (const AppError &e) {
        MensagemErroDados(e);
        return false;
    }
    const QList<std::pair<int, QString>> required{
        {Fantasia, MensagemFantasia},
        {RazaoSocial, MensagemRazaoSocial},
        {Endereco, MensagemEndereco},
        {CgcCpf, MensagemCgcCpf},
    };
    for (const auto &[index, message] : required) {
        if (isBlank(m_txtFields[index]->text())) {
            msgBox(message, MsgButtons::Ok, MsgIcon::None, QString());
            m_txtFields[index]->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return validateMore();
}

void FormularioEmpresa::fieldsToRow(Recordset &rs)
{
    // An empty code box is a new record: its code is the highest one read at this save, plus one.
    QString code = m_txtFields[Codigo]->text().trimmed();
    if (code.isEmpty()) {
        const Recordset &ado = *m_adoEmpr->recordset();
        const qint16 next = ado.recordCount() == 0 ? qint16(1) : lastPlusOne(ado.valueAt(ado.recordCount() - 1, 0));
        code = QString::number(next);
        m_txtFields[Codigo]->setText(code);
    }
    bool ok = false;
    const int codigo = code.toInt(&ok);
    if (!ok)
        throw AppError::typeMismatch();

    const auto text = [this](int index) { return textValue(m_txtFields[index]->text()); };
    rs.setValue(QStringLiteral("Emp_Codigo"), codigo);
    rs.setValue(QStringLiteral("Atividade"), text(Atividade));
    rs.setValue(QStringLiteral("Nome_Fantasia"), text(Fantasia));
    rs.setValue(QStringLiteral("Razao_Social"), text(RazaoSocial));
    rs.setValue(QStringLiteral("Endereco"), text(Endereco));
    rs.setValue(QStringLiteral("Bairro"), text(Bairro));
    rs.setValue(QStringLiteral("UF"), text(UF));
    rs.setValue(QStringLiteral("cidade"), text(Cidade));
    rs.setValue(QStringLiteral("Cep"), text(Cep));
    rs.setValue(QStringLiteral("Pais"), text(Pais));
    rs.setValue(QStringLiteral("Tipo"), m_combo1->currentIndex());
    rs.setValue(QStringLiteral("CGC_CPF"), text(CgcCpf));
    rs.setValue(QStringLiteral("Inscrição"), text(Inscricao));
    rs.setValue(QStringLiteral("Telefone"),
                CompanyPhone::storedForm(m_maskEdBox1[1]->displayText(), CompanyPhone::TelefoneBlank));
    rs.setValue(QStringLiteral("Celular"),
                CompanyPhone::storedForm(m_maskEdBox1[2]->displayText(), CompanyPhone::CelularBlank));
    rs.setValue(QStringLiteral("fax"), CompanyPhone::storedForm(m_maskEdBox1[3]->displayText(), CompanyPhone::TelefoneBlank));
    rs.setValue(QStringLiteral("Email"), text(Email));
    rs.setValue(QStringLiteral("Anotacoes"), textValue(m_txtAnotacoes->toPlainText()));
    rs.setValue(QStringLiteral("Ativo"), m_optionbt[1]->isChecked() ? 1 : 0);
}

QVariant FormularioEmpresa::textValue(const QString &text)
{
    if (isBlank(text))
        return QVariant();
    return text;
}

QString FormularioEmpresa::columnText(const Recordset &rs, const QString &column)
{
    const QVariant v = rs.value(column);
    return v.isNull() ? QString() : v.toString();
}

// ---- keys and leaving a field ----

void FormularioEmpresa::applyCaseRule(int index)
{
    if (index == Anotacoes) {
        const QString t = m_txtAnotacoes->toPlainText();
        const QString upper = t.toUpper();
        if (upper != t)
            m_txtAnotacoes->setPlainText(upper);
        return;
    }
    QLineEdit *edit = m_txtFields[index];
    const QString t = edit->text();
    const QString changed = index == Email ? t.toLower() : t.toUpper();
    if (changed != t)
        edit->setText(changed);
}

bool FormularioEmpresa::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == m_txtAnotacoes)
            QTimer::singleShot(0, m_txtAnotacoes, &QPlainTextEdit::selectAll);
        break;
    case QEvent::FocusOut:
        if (const int index = textIndexOf(watched))
            applyCaseRule(index);
        break;
    default: break;
    }
    return FormularioCadastro::eventFilter(watched, event);
}

} // namespace talvora
