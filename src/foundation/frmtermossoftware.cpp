/*
 * Shows the terms of use and records their acceptance as one date in Utilitarios, which
 * dataAceite() reads back. SomenteVisualizar chooses between accepting and only reading, and takes
 * effect in Form_Load() at the first show. While accepting, reject() and closeEvent() hold the
 * window open until one of its own buttons has set m_closingByButton. The Aceitar button stores
 * the date before it closes the window, and the Sair button ends the run.
 */
#include "foundation/frmtermossoftware.h"

#include "common/formulariocadastro.h"
#include "common/windowregistry.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/clock.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The terms are compiled into this static library; the linker keeps them only when something refers to
// their initialiser.
static void initTermsResource()
{
    // The macro declares an external function, so it must be expanded outside any namespace;
    // inside talvora it would refer to a function that the linker cannot find.
    Q_INIT_RESOURCE(termos);
}

namespace talvora {

namespace {

// The column may arrive as a date-time, a bare date or text. A bare date counts from the start of
// its day, so 10/05/2024 becomes 10/05/2024 00:00. Other types, and text that no form fits, give
// an invalid QDateTime, which means "not accepted".
QDateTime asDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDate::fromString(text, Qt::ISODate).startOfDay();
        return dt;
    }
    default: return QDateTime();
    }
}

} // namespace

frmTermosSoftware::frmTermosSoftware(QWidget *parent) : QDialog(parent)
{
    initTermsResource();
    setObjectName(QStringLiteral("frmTermosSoftware"));
    setWindowTitle(QStringLiteral("Termos de Uso do Software"));
    setModal(true);

    lblIntro = new QLabel(QStringLiteral("Leia atentamente o contrato abaixo antes de continuar:"), this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblTermo = new QLabel(QStringLiteral("Talvora ASO ") + Run::programVersion(), this);
    lblTermo->setObjectName(QStringLiteral("lblTermo"));
    QFont bold = lblTermo->font();
    bold.setBold(true);
    lblTermo->setFont(bold);
    rtfContrato = new QTextBrowser(this);
    rtfContrato->setObjectName(QStringLiteral("rtfContrato"));
    chkAceite = new QCheckBox(QStringLiteral("Aceito"), this);
    chkAceite->setObjectName(QStringLiteral("chkAceite"));
    lblDataAceite = new QLabel(this);
    lblDataAceite->setObjectName(QStringLiteral("lblDataAceite"));
    cmdAceitar = new QPushButton(QStringLiteral("&Aceitar e Continuar"), this);
    cmdAceitar->setObjectName(QStringLiteral("cmdAceitar"));
    cmdSair = new QPushButton(QStringLiteral("&Sair do Sistema"), this);
    cmdSair->setObjectName(QStringLiteral("cmdSair"));
    // Enter must not press a button of its own accord: one of them ends the program.
    cmdAceitar->setAutoDefault(false);
    cmdSair->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkAceite);
    buttons->addWidget(lblDataAceite, 1);
    buttons->addWidget(cmdAceitar);
    buttons->addWidget(cmdSair);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblIntro);
    layout->addWidget(lblTermo);
    layout->addWidget(rtfContrato, 1);
    layout->addLayout(buttons);
    resize(680, 560);

    // toggled also fires when code changes the tick, so the setChecked() calls in Form_Load() can
    // reach chkAceite_Click().
    connect(chkAceite, &QCheckBox::toggled, this, &frmTermosSoftware::chkAceite_Click);
    connect(cmdAceitar, &QPushButton::clicked, this, &frmTermosSoftware::cmdAceitar_Click);
    connect(cmdSair, &QPushButton::clicked, this, &frmTermosSoftware::cmdSair_Click);
}

// The answer is a null QString when the resource cannot be opened, and the window then shows an
// empty text.
QString frmTermosSoftware::termsDocument()
{
    // This function is static and can run before any window exists, so it registers the resource
    // itself; the ":/" path cannot be opened before that.
    initTermsResource();
    QFile file(QStringLiteral(":/termos/termos.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Only the first row is looked at; a table without rows gives an invalid date, like a row without
// an acceptance.
QDateTime frmTermosSoftware::dataAceite()
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT data_aceite_termos FROM Utilitarios"));
    if (!Database::next(q))
        return QDateTime();
    return asDateTime(Database::readValue(q, 0));
}

void frmTermosSoftware::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading waits for the first show because the caller sets SomenteVisualizar after the
    // constructor. The flag keeps a later show from clearing a tick the operator has already made.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmTermosSoftware::Form_Load()
{
    rtfContrato->setReadOnly(true);
    rtfContrato->setHtml(termsDocument());
    if (SomenteVisualizar) {
        setWindowTitle(QStringLiteral("Termos de Uso do Software (já aceito)"));
        chkAceite->setChecked(true);
        chkAceite->setEnabled(false);
        cmdAceitar->setEnabled(false);
        cmdSair->setText(QStringLiteral("&Fechar"));
        // The date is only extra information here: a database failure must not keep the operator
        // from reading the terms.
        try {
            const QDateTime accepted = dataAceite();
            if (accepted.isValid())
                lblDataAceite->setText(QStringLiteral("Aceito em: ") + accepted.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        } catch (const AppError &) {
            // the label stays as it is
        }
    } else {
        // The box starts unticked, so this call emits no toggled signal; the button has to be
        // disabled explicitly on the next line.
        chkAceite->setChecked(false);
        cmdAceitar->setEnabled(false);
    }
}

void frmTermosSoftware::chkAceite_Click(bool ticked)
{
    if (SomenteVisualizar) {
        // Setting the tick again calls this slot once more with true, which falls through to the
        // return, so the recursion ends there.
        if (!ticked)
            chkAceite->setChecked(true);
        return;
    }
    cmdAceitar->setEnabled(ticked);
}

void frmTermosSoftware::cmdAceitar_Click()
{
    if (!chkAceite->isChecked() || SomenteVisualizar)
        return;
    // A failure to record the acceptance is said, and the window stays: closing it would end the program
    // without a word.
    try {
        // The time is taken once, before the database is asked, and is the value that either
        // statement stores.
        const QVariant now = Clock::now();
        // An UPDATE on an empty table would change nothing and report no error, so the rows are
        // counted first. With 0 rows one is inserted; otherwise the UPDATE, having no WHERE, dates
        // whatever rows exist.
        QSqlQuery rows = Database::run(QStringLiteral("SELECT COUNT(*) FROM Utilitarios"));
        const bool empty = Database::next(rows) && Database::readValue(rows, 0).toLongLong() == 0;
        // Ends the read before the write that follows, since a statement still active can keep its
        // read lock on the database.
        rows.finish();
        if (empty)
            Database::run(QStringLiteral("INSERT INTO Utilitarios (data_aceite_termos) VALUES (?)"), {now});
        else
            Database::run(QStringLiteral("UPDATE Utilitarios SET data_aceite_termos = ?"), {now});
    } catch (const AppError &error) {
        FormularioCadastro::MensagemErroDados(error);
        return;
    }
    // Set only once the date is stored, and before accept(): Qt can send a finishing dialog a
    // close event, which closeEvent() would refuse without the flag.
    m_closingByButton = true;
    accept();
}

void frmTermosSoftware::cmdSair_Click()
{
    // While accepting, the flag must be up before the run is ended, or a close event that this
    // causes would bring up the refusal message.
    m_closingByButton = true;
    if (SomenteVisualizar) {
        QDialog::reject();
        return;
    }
    Run::end();
    QDialog::reject();  // leaves exec() also where ending the run does not (tests)
}

void frmTermosSoftware::refuseClose()
{
    msgBox(QStringLiteral("Você precisa aceitar os termos ou sair do sistema para continuar."), MsgButtons::Ok,
           MsgIcon::Information, QStringLiteral("Atenção!"));
}

void frmTermosSoftware::reject()
{
    // Esc, like the close box, cannot leave the acceptance undecided.
    if (!SomenteVisualizar && !m_closingByButton) {
        refuseClose();
        return;
    }
    QDialog::reject();
}

void frmTermosSoftware::closeEvent(QCloseEvent *event)
{
    if (!SomenteVisualizar && !m_closingByButton) {
        refuseClose();
        event->ignore();
        return;
    }
    // The base handler may call reject() in its turn; the same condition lets it through there, so
    // no message appears.
    QDialog::closeEvent(event);
}

} // namespace talvora
