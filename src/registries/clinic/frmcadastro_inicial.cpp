#include "registries/clinic/frmcadastro_inicial.h"

#include "common/datacontrol.h"
#include "common/formulariocadastro.h"
#include "common/placement.h"
#include "common/maskedbox.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/filedialogs.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "registries/clinic/frmmedicos.h"
#include "shell/mdiprincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace talvora {

namespace {

const QString Atencao = QStringLiteral("Atenção!");
// The stored forms of the clinic record's phone boxes when no digit was typed.
const QString TelefoneVazio = QStringLiteral("(  )    -    ");
const QString CelularVazio = QStringLiteral("(  )     -    ");

const char *const ColunasMedicos[] = {"CodMedico", "nome", "CRM", "cpf_medico", "UF_CRM", "coordenador"};
constexpr int ColunasOcultas[] = {0, 4, 5};

enum Pagina { PaginaEmpresa, PaginaEndereco, PaginaMedicos, PaginaOutras, Paginas };

void refuse(const QString &text)
{
    msgBox(text, MsgButtons::Ok, MsgIcon::Information, Atencao);
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A stored value that counts as nothing: Null, or a text of blanks.
bool storedEmpty(const QVariant &v)
{
    return isNullValue(v) || blank(v.toString());
}

bool hasDigit(const QString &text)
{
    return !Principal::SomenteNumeros(text).isEmpty();
}

// The text of a stored value, "" for Null.
QString textOf(const QVariant &v)
{
    return isNullValue(v) ? QString() : v.toString();
}

QLabel *wrappedText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The width of a column of the clinic row, which its box holds at most.
int clinicWidth(const char *column)
{
    return Schema::textWidth(QStringLiteral("Cadastro_Empresas"), QString::fromLatin1(column));
}

QLineEdit *textBox(int index, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    return reader.read();
}

void showPicture(QLabel *preview, const QImage &picture)
{
    if (picture.isNull())
        preview->clear();
    else
        preview->setPixmap(QPixmap::fromImage(picture));
}

// The program folder becomes the current folder again when the scope ends, whatever happened in it.
struct BackToProgramFolder
{
    ~BackToProgramFolder() { QDir::setCurrent(ProgramFolder::path()); }
};

} // namespace

frmCadastro_Inicial::frmCadastro_Inicial(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCadastro_Inicial"));
    setWindowTitle(QStringLiteral("Configuração do Sistema"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    datPrimaryRS = new DataControl(this);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    datPrimaryRS->setRecordset(Recordset::create(
        {QStringLiteral("SELECT * FROM Cadastro_Empresas ORDER BY Emp_Codigo"), {}, QStringLiteral("Cadastro_Empresas"),
         {QStringLiteral("Emp_Codigo")}}));
    adoMedicos = new DataControl(this);
    adoMedicos->setObjectName(QStringLiteral("adoMedicos"));
    adoMedicos->setRecordset(Recordset::create(
        {QStringLiteral("SELECT CodMedico, nome, CRM, cpf_medico, UF_CRM, coordenador FROM Cadastro_Medicos "
                        "ORDER BY CodMedico"),
         {}, QStringLiteral("Cadastro_Medicos"), {QStringLiteral("CodMedico")}}));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildPage1(), QStringLiteral("Identificação da Empresa"));
    SSTab1->addTab(buildPage2(), QStringLiteral("Endereço/ Contatos"));
    SSTab1->addTab(buildPage3(), QStringLiteral("Médicos/ Examinadores"));
    SSTab1->addTab(buildPage4(), QStringLiteral("Outras Informações"));

    chkDadosTeste = new QCheckBox(
        QStringLiteral("Vou deixar para cadastrar depois. Quero ver o sistema apenas com os dados de teste. "), this);
    chkDadosTeste->setObjectName(QStringLiteral("chkDadosTeste"));

    const auto button = [this](const QString &name, const QString &caption, QStyle::StandardPixmap picture) {
        auto *b = new QPushButton(style()->standardIcon(picture), caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    cmdAnterior = button(QStringLiteral("cmdAnterior"), QStringLiteral("Anterior"), QStyle::SP_ArrowBack);
    cmdProximo = button(QStringLiteral("cmdProximo"), QStringLiteral("Próximo"), QStyle::SP_ArrowForward);
    cmdConcluir = button(QStringLiteral("cmdConcluir"), QStringLiteral("Concluir"), QStyle::SP_DialogApplyButton);
    cmdConcluir->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkDadosTeste, 1);
    buttons->addWidget(cmdAnterior);
    buttons->addWidget(cmdProximo);
    buttons->addWidget(cmdConcluir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);

    setTabOrder(txtFields[2], txtFields[1]);
    setTabOrder(txtFields[13], txtFields[11]);
    setTabOrder(txtFields[11], txtFields[14]);
    setTabOrder(txtFields[14], txtFields[12]);
    setTabOrder(txtFields[12], txtFields[0]);
    setTabOrder(txtFields[0], MaskEdBox1[1]);
    setTabOrder(MaskEdBox1[1], txtFields[10]);
    setTabOrder(txtFields[4], chkCoordenador);
    setTabOrder(chkCoordenador, txtFields[6]);
    setTabOrder(txtFields[6], txtFields[5]);
    setTabOrder(txtFields[5], cmdIncluirMedico);
    setTabOrder(cmdIncluirMedico, gridMedicos);
    setTabOrder(gridMedicos, cmdExcluirMedico);

    connect(cmdAnterior, &QPushButton::clicked, this, &frmCadastro_Inicial::cmdAnterior_Click);
    connect(cmdProximo, &QPushButton::clicked, this, &frmCadastro_Inicial::cmdProximo_Click);
    connect(cmdConcluir, &QPushButton::clicked, this, &frmCadastro_Inicial::cmdConcluir_Click);
    // A tab clicked again, the current one included, counts as a click; a page reached any other way too.
    connect(SSTab1, &QTabWidget::tabBarClicked, this, &frmCadastro_Inicial::SSTab1_Click);
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmCadastro_Inicial::SSTab1_Click);
    connect(chkDadosTeste, &QCheckBox::toggled, this, &frmCadastro_Inicial::chkDadosTeste_Click);
    connect(cmdIncluirMedico, &QPushButton::clicked, this, &frmCadastro_Inicial::cmdIncluirMedico_Click);
    connect(cmdExcluirMedico, &QPushButton::clicked, this, &frmCadastro_Inicial::cmdExcluirMedico_Click);
    connect(cmdLogomarca, &QPushButton::clicked, this, &frmCadastro_Inicial::cmdLogomarca_Click);
    connect(cmdPapelParede, &QPushButton::clicked, this, &frmCadastro_Inicial::cmdPapelParede_Click);
    connect(gridMedicos, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { gridMedicos_RowChanged(row); });

    setFixedSize(sizeHint().expandedTo(QSize(680, 470)));
}

QWidget *frmCadastro_Inicial::buildPage1()
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(QStringLiteral("Qual o nome da sua empresa?"), page);
    frame->setObjectName(QStringLiteral("fraEmpresa"));

    auto *heading = new QLabel(QStringLiteral("Seja bem-vindo!"), frame);
    heading->setObjectName(QStringLiteral("lblBemVindo"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    heading->setFont(big);

    txtFields[2] = textBox(2, 150, frame);
    txtFields[1] = textBox(1, clinicWidth("CGC_CPF"), frame);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Nome da Empresa:"), frame), 0, 0);
    fields->addWidget(txtFields[2], 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("CNPJ:"), frame), 1, 0);
    fields->addWidget(txtFields[1], 1, 1);

    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(heading);
    layout->addWidget(wrappedText(QStringLiteral("Precisamos destes dados iniciais para poder configurar o uso do sistema. "), frame));
    layout->addLayout(fields);
    layout->addWidget(wrappedText(
        QStringLiteral("* Estes dados irão ser exibidos na impressão do ASO e outros relatórios do sistema."), frame));
    layout->addWidget(wrappedText(QStringLiteral("Caso não deseje cadastrar sua empresa agora, basta fechar esta janela "
                                                 "para utilizar o sistema com os dados de teste já existentes. "),
                                  frame));
    layout->addStretch(1);

    auto *outer = new QVBoxLayout(page);
    outer->addWidget(frame);
    return page;
}

QWidget *frmCadastro_Inicial::buildPage2()
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(QStringLiteral("Qual é o endereço da sua empresa?"), page);
    frame->setObjectName(QStringLiteral("fraEndereco"));

    txtFields[13] = textBox(13, clinicWidth("Cep"), frame);
    txtFields[13]->installEventFilter(this);
    txtFields[11] = textBox(11, clinicWidth("Endereco"), frame);
    txtFields[14] = textBox(14, clinicWidth("Bairro"), frame);
    txtFields[12] = textBox(12, clinicWidth("cidade"), frame);
    txtFields[0] = textBox(0, 2, frame);
    txtFields[0]->setMaximumWidth(60);
    MaskEdBox1[1] = new QLineEdit(frame);
    MaskEdBox1[1]->setObjectName(QStringLiteral("MaskEdBox1_1"));
    MaskedBox::setInputMask(MaskEdBox1[1], QStringLiteral("(00)0000-0000; "));
    txtFields[10] = textBox(10, clinicWidth("Email"), frame);

    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("CEP:"), frame), 0, 0);
    grid->addWidget(txtFields[13], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Endereco:"), frame), 1, 0);
    grid->addWidget(txtFields[11], 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Bairro:"), frame), 2, 0);
    grid->addWidget(txtFields[14], 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cidade:"), frame), 3, 0);
    grid->addWidget(txtFields[12], 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("UF:"), frame), 3, 2);
    grid->addWidget(txtFields[0], 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Telefone:"), frame), 4, 0);
    grid->addWidget(MaskEdBox1[1], 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("E-mail:"), frame), 5, 0);
    grid->addWidget(txtFields[10], 5, 1, 1, 3);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);

    auto *outer = new QVBoxLayout(page);
    outer->addWidget(frame);
    return page;
}

QWidget *frmCadastro_Inicial::buildPage3()
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(QStringLiteral("Dados do Médico/ Examinador"), page);
    frame->setObjectName(QStringLiteral("fraMedico"));

    txtFields[4] = textBox(4, 150, frame);
    chkCoordenador = new QCheckBox(QStringLiteral("Médico Coordenador?"), frame);
    chkCoordenador->setObjectName(QStringLiteral("chkCoordenador"));
    txtFields[6] = textBox(6, 10, frame);
    txtFields[5] = textBox(5, 14, frame);

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    cmdIncluirMedico = new QPushButton(QStringLiteral("+"), frame);
    cmdIncluirMedico->setObjectName(QStringLiteral("cmdIncluirMedico"));
    cmdIncluirMedico->setFont(bold);
    cmdIncluirMedico->setAutoDefault(false);
    cmdIncluirMedico->setFixedWidth(40);
    cmdExcluirMedico = new QPushButton(QStringLiteral("-"), frame);
    cmdExcluirMedico->setObjectName(QStringLiteral("cmdExcluirMedico"));
    cmdExcluirMedico->setFont(bold);
    cmdExcluirMedico->setAutoDefault(false);
    cmdExcluirMedico->setFixedWidth(40);

    gridMedicos = new QTableWidget(frame);
    gridMedicos->setObjectName(QStringLiteral("gridMedicos"));
    gridMedicos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridMedicos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridMedicos->setSelectionMode(QAbstractItemView::SingleSelection);
    gridMedicos->verticalHeader()->setVisible(false);
    gridMedicos->horizontalHeader()->setStretchLastSection(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Nome:"), frame), 0, 0);
    fields->addWidget(txtFields[4], 0, 1, 1, 3);
    fields->addWidget(chkCoordenador, 1, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("CRM:"), frame), 2, 0);
    fields->addWidget(txtFields[6], 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("CPF:"), frame), 2, 2);
    fields->addWidget(txtFields[5], 2, 3);

    auto *texts = new QVBoxLayout;
    texts->addWidget(wrappedText(QStringLiteral("Informe o nome dos médicos examinadores que irão assinar os ASOs e "
                                                "outros documentos do sistema. "),
                                 frame));
    texts->addWidget(wrappedText(QStringLiteral("Clique no botão \"+\" para adicionar e no botão \"-\" para excluir se "
                                                "houver necessidade. "),
                                 frame));
    texts->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 3);
    top->addLayout(texts, 2);

    auto *side = new QVBoxLayout;
    side->addWidget(cmdIncluirMedico);
    side->addWidget(cmdExcluirMedico);
    side->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(gridMedicos, 1);
    bottom->addLayout(side);

    auto *layout = new QVBoxLayout(frame);
    layout->addLayout(top);
    layout->addLayout(bottom, 1);

    auto *outer = new QVBoxLayout(page);
    outer->addWidget(frame);
    return page;
}

QWidget *frmCadastro_Inicial::buildPage4()
{
    auto *page = new QWidget;
    const QSize previewSize(twipsToPixels(3495, logicalDpiX()), twipsToPixels(1575, logicalDpiY()));

    const auto pictureFrame = [&](const QString &title, const QString &frameName, const QString &label, QLineEdit *&path,
                                  const QString &pathName, QPushButton *&choose, const QString &chooseName,
                                  QLabel *&preview, const QString &previewName, const QString &note) {
        auto *frame = new QGroupBox(title, page);
        frame->setObjectName(frameName);
        path = new QLineEdit(frame);
        path->setObjectName(pathName);
        choose = new QPushButton(QStringLiteral("..."), frame);
        choose->setObjectName(chooseName);
        choose->setAutoDefault(false);
        choose->setFixedWidth(32);
        preview = new QLabel(frame);
        preview->setObjectName(previewName);
        preview->setFixedSize(previewSize);
        preview->setScaledContents(true);  // the picture stretched to fill the preview
        preview->setFrameShape(QFrame::Box);
        auto *grid = new QGridLayout(frame);
        grid->addWidget(new QLabel(label, frame), 0, 0, 1, 2);
        grid->addWidget(path, 1, 0);
        grid->addWidget(choose, 1, 1);
        grid->addWidget(preview, 2, 0, 1, 2, Qt::AlignLeft);
        grid->addWidget(wrappedText(note, frame), 0, 2, 3, 1);
        grid->setColumnStretch(2, 1);
        return frame;
    };

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(pictureFrame(
        QStringLiteral("Logomarca"), QStringLiteral("fraLogomarca"), QStringLiteral("Logomarca da empresa:"), txtLogomarca,
        QStringLiteral("txtLogomarca"), cmdLogomarca, QStringLiteral("cmdLogomarca"), imgLogo, QStringLiteral("imgLogo"),
        QStringLiteral("Informe o caminho da logomarca da sua empresa. A logomarca será usada na impressão dos "
                       "documentos. O formato do arquivo deverá ser \".JPG\". O tamanho máximo recomendado é 240x100 px.")));
    layout->addWidget(pictureFrame(
        QStringLiteral("Papel de Parede"), QStringLiteral("fraPapelParede"), QStringLiteral("Papel de parede:"),
        txtPapelParede, QStringLiteral("txtPapelParede"), cmdPapelParede, QStringLiteral("cmdPapelParede"), imgPapelParede,
        QStringLiteral("imgPapelParede"),
        QStringLiteral("Informe o caminho da imagem que ficará no plano de fundo do sistema. O formato do arquivo "
                       "deverá ser \".JPG\". O tamanho máximo recomendado é 500 kb.")));
    return page;
}

void frmCadastro_Inicial::showEvent(QShowEvent *event)
{
    Form_Load();
    QWidget::showEvent(event);
}

void frmCadastro_Inicial::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QDir::setCurrent(ProgramFolder::path());
    placeWindow();
    SSTab1->setCurrentIndex(PaginaEmpresa);
    WriteFields();
    carregaMedicos();

    QString logomarca;
    QString background;
    try {
        logomarca = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios"));
        background = Principal::RetornaTextoSQL(QStringLiteral("SELECT background FROM Utilitarios"));
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    carregaImagem(logomarca, txtLogomarca, imgLogo);
    carregaImagem(background, txtPapelParede, imgPapelParede);
}

void frmCadastro_Inicial::placeWindow()
{
    // 1000 twips from the left and from the top of the main window's child area, kept whole within it.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || !sub->parentWidget())
        return;
    moveWithinArea(sub, QPoint(twipsToPixels(1000, logicalDpiX()), twipsToPixels(1000, logicalDpiY())));
}

QString frmCadastro_Inicial::telefoneParaMascara(const QVariant &stored)
{
    QString text = textOf(stored);
    if (!text.isEmpty() && Principal::SomenteNumeros(text) == text) {
        // Bare digits are laid out by "(###)####-####" from the right; only ten of them fill the phone's mask.
        if (text.size() != 10)
            return QString();
        text = QLatin1Char('(') + text.left(2) + QLatin1Char(')') + text.mid(2, 4) + QLatin1Char('-') + text.mid(6);
    }
    if (text.size() != 13 || text.at(0) != QLatin1Char('(') || text.at(3) != QLatin1Char(')')
        || text.at(8) != QLatin1Char('-'))
        return QString();
    for (int i = 0; i < text.size(); ++i) {
        if (i == 0 || i == 3 || i == 8)
            continue;
        const QChar c = text.at(i);
        if (c != QLatin1Char(' ') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return QString();
    }
    return text;
}

void frmCadastro_Inicial::WriteFields()
{
    Recordset &rs = *datPrimaryRS->recordset();
    try {
        rs.requery();
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
        return;
    }
    if (rs.recordCount() == 0)
        return;
    rs.moveFirst();

    // Each field by itself: a value that cannot be read leaves its field empty and the others are filled.
    const auto fill = [&rs](QLineEdit *edit, const char *column) {
        try {
            edit->setText(textOf(rs.value(QString::fromLatin1(column))));
        } catch (const AppError &) {
            edit->clear();
        }
    };
    fill(txtFields[2], "Razao_Social");
    fill(txtFields[1], "CGC_CPF");
    fill(txtFields[13], "Cep");
    fill(txtFields[11], "Endereco");
    fill(txtFields[14], "Bairro");
    fill(txtFields[12], "cidade");
    fill(txtFields[0], "UF");
    fill(txtFields[10], "Email");

    QVariant telefone;
    try {
        telefone = rs.value(QStringLiteral("Telefone"));
    } catch (const AppError &) {
    }
    const QString shown = telefoneParaMascara(telefone);
    MaskEdBox1[1]->setText(shown);
    m_telefoneOculto = shown.isEmpty() && hasDigit(textOf(telefone));
}

void frmCadastro_Inicial::carregaMedicos()
{
    Recordset &rs = *adoMedicos->recordset();
    try {
        rs.requery();
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    preencheGrid();
}

void frmCadastro_Inicial::preencheGrid()
{
    const Recordset &rs = *adoMedicos->recordset();
    m_fillingGrid = true;
    gridMedicos->clearContents();
    const int columns = int(std::size(ColunasMedicos));
    gridMedicos->setColumnCount(columns);
    QStringList headers;
    for (const char *name : ColunasMedicos)
        headers << QString::fromLatin1(name);
    gridMedicos->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < columns; ++c)
        gridMedicos->setColumnHidden(c, false);
    gridMedicos->setRowCount(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const int field = rs.fieldIndex(headers.at(c));
            const QVariant v = field >= 0 ? rs.valueAt(r, field) : QVariant();
            gridMedicos->setItem(r, c, new QTableWidgetItem(textOf(v)));
        }
    }
    FormataGrid();
    if (rs.hasCurrent())
        gridMedicos->setCurrentCell(rs.position(), 1);
    m_fillingGrid = false;
}

void frmCadastro_Inicial::FormataGrid()
{
    for (int column : ColunasOcultas)
        gridMedicos->setColumnHidden(column, true);
}

void frmCadastro_Inicial::gridMedicos_RowChanged(int row)
{
    if (m_fillingGrid || row < 0)
        return;
    Recordset &rs = *adoMedicos->recordset();
    if (row != rs.position() && row < rs.recordCount())
        rs.moveTo(row);
}

void frmCadastro_Inicial::carregaImagem(const QString &setting, QLineEdit *path, QLabel *preview)
{
    if (setting.isEmpty())
        return;
    path->setText(setting);
    if (QFileInfo(setting).isFile())
        showPicture(preview, readPicture(setting));
}

void frmCadastro_Inicial::cmdAnterior_Click()
{
    if (SSTab1->currentIndex() > PaginaEmpresa)
        SSTab1->setCurrentIndex(SSTab1->currentIndex() - 1);
}

void frmCadastro_Inicial::cmdProximo_Click()
{
    if (SSTab1->currentIndex() < Paginas - 1)
        SSTab1->setCurrentIndex(SSTab1->currentIndex() + 1);
    if (SSTab1->currentIndex() == PaginaOutras)
        cmdConcluir->setEnabled(true);
}

void frmCadastro_Inicial::SSTab1_Click(int page)
{
    if (page == PaginaOutras)
        cmdConcluir->setEnabled(true);
}

void frmCadastro_Inicial::chkDadosTeste_Click()
{
    for (QPushButton *b : {cmdAnterior, cmdProximo, cmdConcluir})
        b->setEnabled(!b->isEnabled());
}

void frmCadastro_Inicial::cmdIncluirMedico_Click()
{
    const struct
    {
        QLineEdit *field;
        const char *message;
    } required[] = {
        {txtFields[4], "Você precisa informar o nome!"},
        {txtFields[5], "Você precisa informar o CPF!"},
        {txtFields[6], "Você precisa informar o CRM!"},
    };
    for (const auto &r : required) {
        if (blank(r.field->text())) {
            refuse(QString::fromUtf8(r.message));
            r.field->setFocus();
            return;
        }
    }

    Recordset &rs = *adoMedicos->recordset();
    try {
        rs.requery();
        const qint16 code =
            rs.recordCount() == 0 ? 1 : FormularioCadastro::lastPlusOne(rs.valueAt(rs.recordCount() - 1, 0));
        rs.addNew();
        // A code another workstation took meanwhile gives way to the next free one.
        rs.setNumberedColumn(QStringLiteral("CodMedico"));
        rs.setValue(QStringLiteral("CodMedico"), code);
        rs.setValue(QStringLiteral("nome"), txtFields[4]->text().toUpper());
        rs.setValue(QStringLiteral("CRM"), txtFields[6]->text());
        rs.setValue(QStringLiteral("cpf_medico"), txtFields[5]->text());
        rs.setValue(QStringLiteral("coordenador"), chkCoordenador->isChecked() ? 1 : 0);
        rs.update();
    } catch (const AppError &e) {
        // Nothing was added: the typed doctor stays in the fields to be added again.
        if (rs.isPending())
            rs.cancelUpdate();
        if (dynamic_cast<const NumeracaoEsgotada *>(&e))
            FormularioCadastro::MensagemNumeracaoEsgotada(QStringLiteral("Cadastro_Medicos"));
        else
            FormularioCadastro::MensagemErroDados(e);
        preencheGrid();
        return;
    }

    txtFields[4]->clear();
    txtFields[5]->clear();
    txtFields[6]->clear();
    chkCoordenador->setChecked(false);
    carregaMedicos();
}

void frmCadastro_Inicial::cmdExcluirMedico_Click()
{
    Recordset &rs = *adoMedicos->recordset();
    if (rs.recordCount() == 0) {
        refuse(QStringLiteral("Não há médicos para excluir!"));
        return;
    }
    try {
        if (!rs.hasCurrent())
            rs.moveFirst();
        // The register's own guard: a doctor whom a stored document names stays.
        if (!frmMedicos::ExclusaoPermitida(rs.value(QStringLiteral("CodMedico"))))
            return;
        if (msgBox(QStringLiteral("Deseja apagar o médico selecionado?"), MsgButtons::YesNo, MsgIcon::Question,
                   QStringLiteral("Confirmação de exclusão..."))
            != MsgResult::Yes)
            return;
        rs.deleteCurrent();
        rs.moveNext();
        if (rs.isEOF())
            rs.moveLast();
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    preencheGrid();
}

void frmCadastro_Inicial::cmdLogomarca_Click()
{
    escolheImagem(QStringLiteral("Localizar logomarca da empresa..."), txtLogomarca, imgLogo, false);
}

void frmCadastro_Inicial::cmdPapelParede_Click()
{
    escolheImagem(QStringLiteral("Localizar papel de parede..."), txtPapelParede, imgPapelParede, true);
}

void frmCadastro_Inicial::escolheImagem(const QString &caption, QLineEdit *path, QLabel *preview, bool wallpaper)
{
    BackToProgramFolder back;
    // File names differ by letter case here: the filter offers both spellings of the extension.
    const QString chosen =
        chooseFileToOpen(this, caption, ProgramFolder::path(), QStringLiteral("Jpg (*.jpg *.JPG)"));
    if (chosen.isEmpty())
        return;
    QFileInfo file(chosen);
    if (!file.exists() && file.suffix().isEmpty())
        file = QFileInfo(chosen + QStringLiteral(".jpg"));  // the default extension of a name typed without one
    // A name that names no file changes nothing, as a cancelled choice.
    if (!file.isFile())
        return;
    if (file.size() > TamanhoMaximoImagem) {
        refuse(QStringLiteral("O tamanho máximo da imagem deve ser 500 kb!"));
        return;
    }
    // Stored exactly as chosen: the letter case is part of the name.
    path->setText(file.absoluteFilePath());
    const QImage picture = readPicture(file.absoluteFilePath());
    showPicture(preview, picture);
    if (!wallpaper || picture.isNull())
        return;
    // The main window shows it at once, for the rest of the run, whether or not it is stored.
    if (auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::existingMainWindow())) {
        if (auto *area = qobject_cast<WallpaperArea *>(main->mdiArea()))
            area->setWallpaper(picture);
    }
}

void frmCadastro_Inicial::cmdConcluir_Click()
{
    SalvarDados();
}

void frmCadastro_Inicial::gravaEmpresa(Recordset &rs)
{
    const auto textOrNull = [](const QString &text) -> QVariant { return blank(text) ? nullText() : QVariant(text); };
    const QString nome = txtFields[2]->text().toUpper();

    // The trade name follows the name while it has been the legal name (as the starting database and this
    // window leave it); a trade name of its own, kept in the clinic record, stays.
    const QVariant fantasia = rs.value(QStringLiteral("Nome_Fantasia"));
    const QVariant razao = rs.value(QStringLiteral("Razao_Social"));
    const bool fantasiaSegueRazao = storedEmpty(fantasia) || textOf(fantasia) == textOf(razao);

    // The fixed values only fill what the clinic record left empty: the wizard does not show these columns,
    // and what the clinic record keeps in them stays.
    const auto fillEmpty = [&rs](const char *column, const QVariant &value) {
        const QString name = QString::fromLatin1(column);
        if (storedEmpty(rs.value(name)))
            rs.setValue(name, value);
    };

    fillEmpty("Atividade", QStringLiteral("Segurança do Trabalho"));
    if (fantasiaSegueRazao)
        rs.setValue(QStringLiteral("Nome_Fantasia"), nome);
    rs.setValue(QStringLiteral("Razao_Social"), nome);
    rs.setValue(QStringLiteral("CGC_CPF"), txtFields[1]->text());
    rs.setValue(QStringLiteral("Email"), textOrNull(txtFields[10]->text().toLower()));
    rs.setValue(QStringLiteral("Endereco"), textOrNull(txtFields[11]->text().toUpper()));
    rs.setValue(QStringLiteral("Bairro"), textOrNull(txtFields[14]->text().toUpper()));
    rs.setValue(QStringLiteral("UF"), textOrNull(txtFields[0]->text().toUpper()));
    rs.setValue(QStringLiteral("cidade"), textOrNull(txtFields[12]->text().toUpper()));
    rs.setValue(QStringLiteral("Cep"), textOrNull(txtFields[13]->text()));
    fillEmpty("Pais", QStringLiteral("Brasil"));
    fillEmpty("Tipo", 1);
    const QString telefone = MaskEdBox1[1]->displayText();
    if (hasDigit(telefone))
        rs.setValue(QStringLiteral("Telefone"), telefone);
    else if (!m_telefoneOculto)  // a stored phone that the box could not show is not cleared unseen
        rs.setValue(QStringLiteral("Telefone"), TelefoneVazio);
    fillEmpty("Celular", CelularVazio);
    fillEmpty("fax", TelefoneVazio);
    if (isNullValue(rs.value(QStringLiteral("Ativo"))))
        rs.setValue(QStringLiteral("Ativo"), 1);
}

void frmCadastro_Inicial::SalvarDados()
{
    const struct
    {
        QLineEdit *field;
        const char *message;
    } required[] = {
        {txtFields[2], "Você precisa informar o nome da empresa!"},
        {txtFields[1], "Você precisa informar o CNPJ da empresa!"},
    };
    for (const auto &r : required) {
        // A text of blanks is a name here.
        if (r.field->text().isEmpty()) {
            refuse(QString::fromUtf8(r.message));
            SSTab1->setCurrentIndex(PaginaEmpresa);
            r.field->setFocus();
            return;
        }
    }

    const auto pathOrNull = [](const QString &text) -> QVariant { return blank(text) ? nullText() : QVariant(text); };
    Recordset &rs = *datPrimaryRS->recordset();
    // The clinic row, the picture paths and the mark of the set-up go in together, or none of them.
    try {
        Schema::Transaction transaction;
        rs.requery();
        if (rs.recordCount() > 0) {
            rs.moveFirst();
            gravaEmpresa(rs);
            rs.update();
        }
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?, background = ?"),
                      {pathOrNull(txtLogomarca->text()), pathOrNull(txtPapelParede->text())});
        if (!chkDadosTeste->isChecked())
            Database::run(QStringLiteral("UPDATE Utilitarios SET config_inicial_concluida = ?"), {1});
        transaction.commit();
        Session::instance().followClinicRecord();
    } catch (const AppError &e) {
        if (rs.isPending())
            rs.cancelUpdate();
        FormularioCadastro::MensagemErroDados(e);
        return;
    }
    closeWindow();
}

void frmCadastro_Inicial::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool frmCadastro_Inicial::eventFilter(QObject *watched, QEvent *event)
{
    // The CEP box takes only the digits 0 to 9, Backspace and Enter; every other character is discarded.
    if (watched == txtFields[13] && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        if (code == Qt::Key_Tab || code == Qt::Key_Backtab || code == Qt::Key_Delete)
            return false;
        const QString text = key->text();
        if (text.isEmpty())
            return false;  // keys without a character: arrows, Home, End
        const QChar c = text.at(0);
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || code == Qt::Key_Backspace
                             || code == Qt::Key_Return || code == Qt::Key_Enter;
        return !allowed;
    }
    return QWidget::eventFilter(watched, event);
}

void registerFrmCadastroInicial()
{
    WindowRegistry::registerWindow(QStringLiteral("frmCadastro_Inicial"), []() -> QWidget * { return new frmCadastro_Inicial; });
}

} // namespace talvora
