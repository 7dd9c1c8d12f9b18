/*
 * Modal dialog that collects one exam, as a description picked from Cadastro_Exames or typed, and
 * a date. The constructor builds and places the controls, and the first show fills them through
 * Form_Load, so DataPadrao must be set before then. The OK handler checks both entries before it
 * writes DescricaoExame and DataExame and sets Confirmado; cancelling clears that flag. The caller
 * should therefore test Confirmado before using the other two.
 */
#include "aso/frmexamecomplementar.h"

#include "common/maskedbox.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/values.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

namespace talvora {

namespace {

// Sizes are in twips, 1440 to the inch: at 96 dpi the width of 5310 becomes 354 pixels. The height
// is a minimum, which the constructor raises when the controls need more.
constexpr int ClientWidthTwips = 5310;
constexpr int ClientHeightTwips = 1875;
constexpr int ButtonWidthTwips = 1215;
constexpr int ButtonHeightTwips = 375;

} // namespace

frmExameComplementar::frmExameComplementar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExameComplementar"));
    setWindowTitle(QStringLiteral("Adicionar Exame Complementar"));
    setModal(true);
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));

    const qreal dx = logicalDpiX();
    const qreal dy = logicalDpiY();
    auto px = [dx](int twips) { return twipsToPixels(twips, dx); };
    auto py = [dy](int twips) { return twipsToPixels(twips, dy); };

    m_label1 = new QLabel(QStringLiteral("Exame (escolha do cadastro ou digite a descrição):"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->move(px(240), py(240));
    m_label1->adjustSize();

    // The catalogue's descriptions to choose from, or any text typed: what is typed is what is kept.
    cboExame = new QComboBox(this);
    cboExame->setObjectName(QStringLiteral("cboExame"));
    cboExame->setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the list, and removing the completer
    // keeps Qt from finishing it with a catalogue entry.
    cboExame->setInsertPolicy(QComboBox::NoInsert);
    cboExame->setCompleter(nullptr);
    cboExame->lineEdit()->setMaxLength(MaxDescricao);
    m_label1->setBuddy(cboExame);

    m_label2 = new QLabel(QStringLiteral("Data do Exame:"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->adjustSize();

    mebDataExame = new QLineEdit(this);
    mebDataExame->setObjectName(QStringLiteral("mebDataExame"));
    MaskedBox::setInputMask(mebDataExame, QStringLiteral("99/99/9999; "));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    // Cancelar must not become the default button on taking the focus; OK keeps that role.
    cmdCancelar->setAutoDefault(false);

    // The design's positions; each row as tall as its control needs, so that no font cuts a caption.
    const int comboTop = qMax(py(480), m_label1->geometry().bottom() + 2);
    cboExame->setGeometry(px(240), comboTop, px(4830), cboExame->sizeHint().height());
    // Each top is the design's or just under the control above, whichever is lower. At 96 dpi the
    // design gives 56 here, but a combo at 32 that is 27 pixels tall ends at 58, so the label
    // moves to 62.
    const int label2Top = qMax(py(840), cboExame->geometry().bottom() + 4);
    m_label2->move(px(240), label2Top);
    const int dateTop = qMax(py(1080), m_label2->geometry().bottom() + 2);
    mebDataExame->setGeometry(px(240), dateTop,
                              qMax(px(1275), mebDataExame->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14),
                              mebDataExame->sizeHint().height());
    const int buttonTop = qMax(py(1440), mebDataExame->geometry().bottom() + 6);
    const int buttonHeight = qMax(py(ButtonHeightTwips), cmdOK->sizeHint().height());
    cmdOK->setGeometry(px(2280), buttonTop, px(ButtonWidthTwips), buttonHeight);
    cmdCancelar->setGeometry(px(3720), buttonTop, px(ButtonWidthTwips), buttonHeight);
    setFixedSize(px(ClientWidthTwips), qMax(py(ClientHeightTwips), cmdOK->geometry().bottom() + py(240)));

    setTabOrder(cboExame, mebDataExame);
    setTabOrder(mebDataExame, cmdOK);
    setTabOrder(cmdOK, cmdCancelar);

    connect(cmdOK, &QPushButton::clicked, this, &frmExameComplementar::cmdOK_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmExameComplementar::cmdCancelar_Click);
    // Enter in the exam's text or the date presses OK and Esc cancels, as everywhere else in the dialog.
    cboExame->lineEdit()->installEventFilter(this);
    mebDataExame->installEventFilter(this);
}

// Loads once per dialog, before it appears. Without the flag, a later show event would wipe what
// the user has entered.
void frmExameComplementar::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void frmExameComplementar::Form_Load()
{
    try {
        // One row per catalogue entry, as the catalogue holds them (a description may repeat, one per provider).
        QSqlQuery q = Database::run(QStringLiteral("SELECT CodExame, Descricao FROM Cadastro_Exames ORDER BY Descricao"));
        while (Database::next(q)) {
            const QVariant descricao = Database::readValue(q, 1);
            // A null description becomes an empty entry, which cmdOK_Click refuses if it is
            // chosen. The exam's code travels as the item's data.
            cboExame->addItem(Values::isNull(descricao) ? QString() : Values::text(descricao), Database::readValue(q, 0));
        }
    } catch (const AppError &) {
        // An unreadable catalogue leaves the list empty; a typed description is still taken.
    }
    // Adding to an empty combo selects its first entry, so the choice is cleared or that exam
    // would look already picked.
    cboExame->setCurrentIndex(-1);
    cboExame->setEditText(QString());
    // Starts as not confirmed, so closing from the title bar, which bypasses cmdCancelar_Click,
    // does not count as an OK.
    Confirmado = false;
    const auto padrao = BrFormat::parseDate(DataPadrao);
    // A DataPadrao that does not parse as a date gives way to the clock's today.
    mebDataExame->setText(BrFormat::date(padrao ? *padrao : Clock::today()));
    cboExame->setFocus(Qt::OtherFocusReason);
}

// A refusal shows its message, puts the focus on the faulty field and leaves the dialog open with
// the results untouched. A description of blanks alone counts as empty.
void frmExameComplementar::cmdOK_Click()
{
    const auto refuse = [](const QString &text, QWidget *field) {
        msgBox(text, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        field->setFocus(Qt::OtherFocusReason);
    };
    const QString descricao = cboExame->currentText().trimmed();
    if (descricao.isEmpty()) {
        refuse(QStringLiteral("Informe a descrição do exame!"), cboExame);
        return;
    }
    if (!BrFormat::parseDate(mebDataExame->text())) {
        refuse(QStringLiteral("A data do exame está inválida!"), mebDataExame);
        return;
    }
    DescricaoExame = descricao;
    // The date is handed back as the box shows it, separators included.
    DataExame = mebDataExame->displayText();
    Confirmado = true;
    accept();
}

void frmExameComplementar::cmdCancelar_Click()
{
    Confirmado = false;
    reject();
}

// Watches the exam's line edit and the date box. Returning true consumes the key; otherwise
// QDialog would also act on Enter or Esc and the handler could run twice.
bool frmExameComplementar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cmdCancelar_Click();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == mebDataExame) {
        // The whole date selected, after the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, mebDataExame, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace talvora
