// The clinical record print and the S-2220 event of the certificate window.

#include "aso/frmaso.h"
#include "aso/rptficha.h"

#include "common/boundchooser.h"
#include "common/esocialevents.h"
#include "common/recordset.h"
#include "common/windowcalls.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/systemerror.h"
#include "registries/clinic/clinicrecord.h"
#include "shell/menucommands.h"
#include "shell/preview_crystal.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <array>
#include <cerrno>
#include <optional>

namespace talvora {

namespace {

// The certificate's row as stored, every column, for the report's bound fields; nullptr when the row is gone.
std::shared_ptr<ReportRows> storedCertificate(const QVariant &id)
{
    QSqlQuery query = Database::run(QStringLiteral("SELECT * FROM ASO WHERE id = ?"), {id});
    QStringList columns;
    for (int c = 0; c < query.record().count(); ++c)
        columns << query.record().fieldName(c);
    if (!Database::next(query))
        return nullptr;
    QVariantList values;
    for (int c = 0; c < columns.size(); ++c)
        values << Database::readValue(query, c);
    auto rows = std::make_shared<ReportRows>(columns);
    rows->addRow(values);
    return rows;
}

// Writes the event's copy whole or not at all: UTF-8 without a byte-order mark, the text and CR LF. The
// folder is made on first use (one level: the program folder exists). "" when written; otherwise why not, as
// a Portuguese phrase read from the system's own error number at once (Qt's texts would come in English).
QString writeEventFile(const QString &folder, const QString &path, const QString &event)
{
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return systemErrorText(ENOTDIR);
    if (!folderInfo.exists()) {
        errno = 0;
        if (!QDir().mkdir(folder))
            return systemErrorText(errno);
    }
    if (QFileInfo(path).isDir())
        return systemErrorText(EISDIR);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return systemErrorText(errno);
    const QByteArray bytes = event.toUtf8() + "\r\n";
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const int code = errno;
        file.cancelWriting();
        return systemErrorText(code);
    }
    return QString();
}

} // namespace

void frmASO::cmdFicha_Clinica_Click()
{
    const QString atencao = QStringLiteral("Atenção");
    // The mode first: an addition or edit on screen is not what the stored row would print.
    if (cmdUpdate()->text() == CaptionSalvar) {
        msgBox(QStringLiteral("Você precisa salvar antes de imprimir!"), MsgButtons::Ok, MsgIcon::Information, atencao);
        return;
    }
    try {
        const QString logo = Principal::RetornaTextoSQL(QStringLiteral("SELECT logomarca FROM Utilitarios"));
        if (!logo.isEmpty() && !QFileInfo::exists(logo)) {
            msgBox(QStringLiteral("O arquivo da logomarca não foi encontrado!\r Verifique no menu Utilitários - "
                                  "Configuração se o local da logomarca está correto."),
                   MsgButtons::Ok, MsgIcon::Information, atencao);
            return;
        }

        const auto rs = recordset();
        if (!rs || !rs->hasCurrent()) {
            msgBox(QStringLiteral("Você precisa cadastrar os dados para imprimir!"), MsgButtons::Ok, MsgIcon::None, QString());
            return;
        }
        // The certificate as saved, read again by its id: the report's fields print the stored row.
        const std::shared_ptr<ReportRows> row = storedCertificate(rs->value(QStringLiteral("id")));
        if (!row) {
            MensagemErroDados(RecordsetError::noCurrentRecord());
            return;
        }
        // Read before the report is touched, so that a failure leaves the viewer as it was.
        const QVariant medico = m_listMedicos->boundValue();
        const QString crm = medico.isValid() && !medico.isNull()
                                ? Principal::RetornaTextoSQL(QStringLiteral("SELECT CRM FROM Cadastro_Medicos WHERE CodMedico = ?"),
                                                             {medico})
                                : QString();
        const ClinicRecord clinic = firstClinicRecord().value_or(ClinicRecord{});

        rptFicha *report = rptFicha::forPrint(logo);
        if (!report) {
            msgBox(QStringLiteral("Não foi possível carregar a logomarca:\n") + logo, MsgButtons::Ok, MsgIcon::Critical,
                   QStringLiteral("Erro"));
            return;
        }
        report->setDataSource(row);

        report->setLetterhead(clinic);

        report->setText(QStringLiteral("Label6"), fieldText(0));

        int kind = -1;
        for (int i = 0; i < 6; ++i)
            if (m_optExames[i]->isChecked())
                kind = i;
        report->markExamKind(kind);

        report->setText(QStringLiteral("lblMedico"), m_listMedicos->currentText());
        report->setText(QStringLiteral("lblCRM"), QStringLiteral("CRM - ") + crm);

        // The place is always the clinic's city, whatever the certificate's own place says. An exam date that
        // is not a date leaves the line's date for the pen, as the certificate print does.
        const std::optional<QDate> exame = BrFormat::parseDate(m_mask[9]->text());
        report->setText(QStringLiteral("lblLocal"), clinic.cidade + QStringLiteral(", ") + (exame ? BrFormat::date(*exame) : QString()));

        std::array<bool, 7> marcados{};
        for (int i = 0; i < 7; ++i)
            marcados[size_t(i)] = m_chkExame[i]->isChecked();
        report->setExameFisico(marcados);

        Preview_Crystal::showReport(*report);
    } catch (const AppError &error) {
        MensagemErroDados(error);
    }
}

void frmASO::cmdGerarXMLESocial_Click()
{
    try {
        // The stored row, never what the boxes show: a certificate being added has no id yet.
        const auto rs = recordset();
        const QVariant id = rs && rs->hasCurrent() ? rs->value(QStringLiteral("id")) : QVariant();
        if (!id.isValid() || id.isNull()) {
            msgBox(QStringLiteral("Selecione um ASO já salvo antes de gerar o XML do eSocial."), MsgButtons::Ok,
                   MsgIcon::Exclamation, QStringLiteral("Atenção!"));
            return;
        }
        const ESocialEvents::Operations &events = ESocialEvents::operations();
        if (!events.ValidaS2220 || !events.SalvaXMLS2220 || !events.MontaXMLS2220) {
            MenuCommands::notYetAvailable();
            return;
        }
        const qint32 asoId = id.toInt();
        // An event being sent keeps its row until the answer is in it.
        if (ESocialEvents::recusaEmTroca(QStringLiteral("ASO"), asoId))
            return;

        const QString pending = events.ValidaS2220(asoId);
        if (!pending.isEmpty()) {
            msgBox(QStringLiteral("Não é possível gerar o XML. Pendências encontradas:\r\n\r\n")
                       + QString(pending).replace(QLatin1Char(';'), QStringLiteral("\r\n")),
                   MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Dados incompletos"));
            return;
        }
        if (!events.SalvaXMLS2220(asoId)) {
            // A send that took the row since the check above is what refused the store.
            if (ESocialEvents::recusaEmTroca(QStringLiteral("ASO"), asoId))
                return;
            msgBox(QStringLiteral("Erro ao gerar o XML do eSocial. Verifique os dados do ASO."), MsgButtons::Ok,
                   MsgIcon::Critical, QStringLiteral("Erro"));
            return;
        }

        // The copy is a new build: it may differ from the stored event in the build time its id carries. A
        // build that fails is not written as if it were the event.
        const QString folder = ProgramFolder::file(QStringLiteral("eSocial"));
        const QString path = folder + QStringLiteral("/S2220_ASO_") + QString::number(asoId) + QStringLiteral(".xml");
        const QString event = events.MontaXMLS2220(asoId);
        QString notWritten;
        if (event.startsWith(QLatin1String("ERRO:"))) {
            notWritten = event.mid(5).trimmed();
            if (notWritten.isEmpty())
                notWritten = QStringLiteral("a montagem do XML falhou");
        } else {
            notWritten = writeEventFile(folder, path, event);
        }
        const QString notSigned = QStringLiteral("Este XML ainda NÃO foi assinado nem enviado ao eSocial ");
        if (notWritten.isEmpty()) {
            msgBox(QStringLiteral("XML do S-2220 gerado com sucesso!\r\n\r\nArquivo: ") + path + QStringLiteral("\r\n\r\n")
                       + notSigned,
                   MsgButtons::Ok, MsgIcon::Information, QStringLiteral("eSocial - S-2220"));
        } else {
            // The event is stored and the manager opens on it: only the copy in the folder is missing.
            msgBox(QStringLiteral("XML do S-2220 gerado e salvo no sistema, mas o arquivo não foi gravado.\r\n\r\n"
                                  "Arquivo: ")
                       + path + QStringLiteral("\r\nMotivo: ") + notWritten
                       + QStringLiteral("\r\n\r\nO evento está no Gerenciador de XML, de onde também pode ser "
                                        "exportado.\r\n")
                       + notSigned,
                   MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("eSocial - S-2220"));
        }

        QWidget *manager = MenuCommands::openWindow(QStringLiteral("frmGerenciadorXML"), MenuCommands::Show::NoFocus);
        if (!manager)
            return;
        WindowCalls::call(manager, "AbreComFiltroASO", {asoId});
        WindowCalls::giveFocus(manager);
    } catch (const AppError &error) {
        MensagemErroDados(error);
    }
}

} // namespace talvora
