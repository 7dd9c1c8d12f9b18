/*
 * Asks for a provider and a date range and turns the entry into a PeriodoFaturamento. The
 * constructor creates and connects the widgets, then Form_Load() fills the chooser and proposes
 * the dates. A derived dialog must supply cmdImprimir_Click(), and confere() gives it either a
 * complete period or nothing, once the user has been told why.
 */
#include "finance/frmfaturamento_periodo.h"

#include "common/boundchooser.h"
#include "common/formulariocadastro.h"
#include "common/maskedbox.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/values.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace talvora {

frmFaturamento_Periodo::frmFaturamento_Periodo(const QString &className, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(className);
    setWindowTitle(caption);
    cmbPrestadoras = new BoundChooser(this);
    cmbPrestadoras->setObjectName(QStringLiteral("cmbPrestadoras"));
    cmbPrestadoras->setMinimumWidth(cmbPrestadoras->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 30);
    // The sample text has eleven characters against the ten of a full date, which leaves some
    // slack, and measuring it lets the width follow the font.
    const auto dateBox = [this](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        MaskedBox::setInputMask(box, QStringLiteral("99/99/9999; "));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14);
        return box;
    };
    mebDataInicial = dateBox("mebDataInicial");
    mebDataFinal = dateBox("mebDataFinal");
    cmdImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    cmdImprimir->setDefault(true);
    cmdQuit = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdQuit->setObjectName(QStringLiteral("cmdQuit"));
    // Inside a QDialog a focused auto-default button takes over Enter; switching that off keeps
    // cmdImprimir the default even while this button has the focus.
    cmdQuit->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    auto *prestadora = new QLabel(QStringLiteral("Prestadora:"), this);
    prestadora->setBuddy(cmbPrestadoras);
    grid->addWidget(prestadora, 0, 0);
    grid->addWidget(cmbPrestadoras, 0, 1, 1, 3);
    auto *periodo = new QLabel(QStringLiteral("Período de:"), this);
    periodo->setBuddy(mebDataInicial);
    grid->addWidget(periodo, 1, 0);
    grid->addWidget(mebDataInicial, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("até"), this), 1, 2);
    grid->addWidget(mebDataFinal, 1, 3, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdQuit);
    grid->addLayout(buttons, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    // The lambda makes a virtual call at click time, so the derived class's override runs although
    // the connection is made while only the base part exists.
    connect(cmdImprimir, &QPushButton::clicked, this, [this] { cmdImprimir_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, &frmFaturamento_Periodo::cmdQuit_Click);
    // Must stay last, since it writes to widgets created above.
    Form_Load();
}

void frmFaturamento_Periodo::Form_Load()
{
    // A failed query is reported and goes no further, so the dialog still opens with its dates
    // proposed.
    try {
        cmbPrestadoras->fill(QStringLiteral("SELECT Emp_Codigo, Razao_Social FROM Cadastro_Prestadoras ORDER BY Razao_Social"));
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
    }
    const QDate today = Clock::today();
    mebDataInicial->setText(BrFormat::date(QDate(today.year(), today.month(), 1)));
    mebDataFinal->setText(BrFormat::date(today));
}

void frmFaturamento_Periodo::cmdQuit_Click()
{
    reject();
}

std::optional<PeriodoFaturamento> frmFaturamento_Periodo::confere()
{
    const QVariant code = cmbPrestadoras->boundValue();
    bool ok = false;
    // A null choice leaves `ok` false and so fails the same test as text that is no whole number.
    // Parsing in 64 bits before the range check keeps the cast below from wrapping: 2147483648 is
    // refused, not turned negative.
    const qlonglong n = Values::isNull(code) ? 0 : code.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) {
        msgBox(QStringLiteral("Você precisa selecionar a prestadora!"), MsgButtons::Ok, MsgIcon::Information,
               QStringLiteral("Atenção!"));
        return std::nullopt;
    }
    PeriodoFaturamento periodo;
    periodo.prestadora = qint32(n);
    periodo.nomePrestadora = cmbPrestadoras->currentText();
    // The start is checked before the end, and the first bad box ends the check, so one message
    // appears at a time.
    for (QLineEdit *box : {mebDataInicial, mebDataFinal}) {
        const auto date = BrFormat::parseDate(box->text());
        if (!date) {
            msgBox(QStringLiteral("Data inválida!"));
            box->setFocus();
            return std::nullopt;
        }
        (box == mebDataInicial ? periodo.inicio : periodo.fim) = *date;
    }
    periodo.textoInicio = mebDataInicial->displayText();
    periodo.textoFim = mebDataFinal->displayText();
    return periodo;
}

} // namespace talvora
