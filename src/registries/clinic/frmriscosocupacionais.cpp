#include "registries/clinic/frmriscosocupacionais.h"

#include "common/placement.h"
#include "common/formulariocadastro.h"
#include "foundation/schemadefinition.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/units.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>

namespace talvora {

namespace {

const char *const Keys[] = {"Fisicos", "Quimicos", "Biologicos", "Ergonomicos", "Acidentes", "Psicossociais"};
const char *const Captions[] = {"Agentes Físicos:",    "Agentes Químicos:",
                                "Agentes Biológicos:", "Riscos Ergonômicos:",
                                "Riscos de Acidentes (Mecânicos):", "Riscos Psicossociais:"};

const QString CaptionEditar = QStringLiteral("&Editar");
const QString CaptionSalvar = QStringLiteral("&Salvar");

} // namespace

frmRiscosOcupacionais::frmRiscosOcupacionais(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRiscosOcupacionais"));
    setWindowTitle(QStringLiteral("Cadastro de Riscos Padrão"));

    auto *grid = new QGridLayout(this);
    for (int i = 1; i <= RiskCount; ++i) {
        lblRisco[i] = new QLabel(QString::fromUtf8(Captions[i - 1]), this);
        lblRisco[i]->setObjectName(QStringLiteral("lblRisco_%1").arg(i));
        txtRisco[i] = new QPlainTextEdit(this);
        txtRisco[i]->setObjectName(QStringLiteral("txtRisco_%1").arg(i));
        txtRisco[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txtRisco[i]->setTabChangesFocus(true);
        lblRisco[i]->setBuddy(txtRisco[i]);
        const int row = (i - 1) / 2 * 2;
        const int column = (i - 1) % 2;
        grid->addWidget(lblRisco[i], row, column);
        grid->addWidget(txtRisco[i], row + 1, column);
    }
    cmdEditar = new QPushButton(CaptionEditar, this);
    cmdEditar->setObjectName(QStringLiteral("cmdEditar"));
    cmdEditar->setAutoDefault(false);
    grid->addWidget(cmdEditar, RiskCount + 1, 1, Qt::AlignRight);
    connect(cmdEditar, &QPushButton::clicked, this, &frmRiscosOcupacionais::cmdEditar_Click);
    resize(640, 520);
}

void frmRiscosOcupacionais::LockedFields(bool value)
{
    for (int i = 1; i <= RiskCount; ++i)
        txtRisco[i]->setEnabled(value);
}

void frmRiscosOcupacionais::showEvent(QShowEvent *event)
{
    Form_Load();
    QWidget::showEvent(event);
}

void frmRiscosOcupacionais::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    placeWindow();
    m_riscos.clear();
    for (const char *key : Keys)
        m_riscos << QString::fromLatin1(key);
    LockedFields(false);
    // Boxes left empty by a table that could not be read must not be saved over the stored texts.
    cmdEditar->setEnabled(CarregaRiscos());
}

bool frmRiscosOcupacionais::CarregaRiscos()
{
    try {
        QSqlQuery q = Database::run(QStringLiteral("SELECT risco, descricao FROM Cadastro_RiscosOcupacionais"));
        while (Database::next(q)) {
            // Row by row: a value that cannot be read leaves its box as it was.
            try {
                const QString risco = Database::readValue(q, 0).toString();
                const int position = int(m_riscos.indexOf(risco)) + 1;  // exact, letter case included
                if (position < 1)
                    continue;
                txtRisco[position]->setPlainText(Database::readValue(q, 1).toString());
            } catch (const AppError &) {
            }
        }
    } catch (const AppError &e) {
        // Texts read before the failure are not shown as if they were all of them.
        for (int i = 1; i <= RiskCount; ++i)
            txtRisco[i]->clear();
        FormularioCadastro::MensagemErroDados(e);
        return false;
    }
    return true;
}

void frmRiscosOcupacionais::cmdEditar_Click()
{
    Form_Load();
    if (cmdEditar->text() == CaptionEditar) {
        LockedFields(true);
        cmdEditar->setText(CaptionSalvar);
        txtRisco[1]->setFocus();
        return;
    }
    if (!saveRisks())
        return;
    LockedFields(false);
    cmdEditar->setText(CaptionEditar);
    msgBox(QStringLiteral("Riscos padrão salvos com sucesso!"), MsgButtons::Ok, MsgIcon::Information,
           QStringLiteral("Atenção!"));
}

bool frmRiscosOcupacionais::saveRisks()
{
    // All six or none: a failure leaves the stored texts as they were and the window editing, so that the
    // operator can save again.
    try {
        Schema::Transaction transaction;
        for (int i = 1; i <= RiskCount; ++i) {
            const QString risco = m_riscos.at(i - 1);
            const QString descricao = txtRisco[i]->toPlainText().remove(QLatin1Char('"'));
            QSqlQuery q = Database::run(
                QStringLiteral("UPDATE Cadastro_RiscosOcupacionais SET descricao = ? WHERE risco = ?"), {descricao, risco});
            const int affected = q.numRowsAffected();
            q.finish();
            // A key whose row is missing gets it, or the typed text would be lost without a word.
            if (affected == 0)
                Database::run(QStringLiteral("INSERT INTO Cadastro_RiscosOcupacionais (risco, descricao) VALUES (?, ?)"),
                              {risco, descricao});
        }
        transaction.commit();
    } catch (const AppError &e) {
        FormularioCadastro::MensagemErroDados(e);
        return false;
    }
    return true;
}

void frmRiscosOcupacionais::placeWindow()
{
    // 1000 twips above and 1000 twips left of the screen's centre.
    placeWindowOnScreen(this, 1000, 1000);
}

} // namespace talvora
