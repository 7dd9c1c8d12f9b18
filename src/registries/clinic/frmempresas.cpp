/*
 * Builds the clinic registration window: the general data page plus a page for the A1 digital
 * certificate, with its file path, password and environment. The general work is left to
 * FormularioEmpresa; LockedFields, ClearFields, WriteFields, UpdateData and fieldsToRow each run
 * the base version first and then handle the certificate controls. WriteFields takes path and
 * environment from the recordset to the controls, and fieldsToRow takes them back. The password
 * goes one way only, from box to row, so an empty box means "unchanged". validateMore and
 * deleteGuard keep at least one clinic row in use.
 */
#include "registries/clinic/frmempresas.h"

#include "common/session.h"
#include "foundation/certificatepassword.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/filedialogs.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace talvora {

namespace {

// True for an empty text too, since all_of over nothing holds. Only the plain space counts as
// blank, so a lone tab is taken as typed text.
bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

// Swallows AppError only; any other exception passes through. The rest of fn is skipped after a
// throw, so steps that must not hinder one another need a call each.
template <typename Fn>
void ignoringErrors(Fn fn)
{
    try {
        fn();
    } catch (const AppError &) {
    }
}

} // namespace

// Controls are created first, then laid out, chained for Tab and connected; the environment list
// and the fixed size come last, when everything they depend on exists.
frmEmpresas::frmEmpresas(QWidget *parent) : FormularioEmpresa(QStringLiteral("Cadastro_Empresas"), parent)
{
    setObjectName(QStringLiteral("frmEmpresas"));
    setWindowTitle(QStringLiteral("Cadastro da Clínica..."));

    m_tab = new QTabWidget(body());
    m_tab->setObjectName(QStringLiteral("SSTab1"));
    m_tab->addTab(dadosGerais(), QStringLiteral("Dados Gerais"));

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("certificadoDigital"));
    auto *pageLayout = new QVBoxLayout(page);
    m_fraCertificado = new QGroupBox(QStringLiteral("Certificado Digital A1"), page);
    m_fraCertificado->setObjectName(QStringLiteral("fraCertificado"));
    pageLayout->addWidget(m_fraCertificado);
    pageLayout->addStretch();
    auto *grid = new QGridLayout(m_fraCertificado);

    auto *lblArquivo = new QLabel(QStringLiteral("Arquivo:"), m_fraCertificado);
    addLabel(LabelArquivo, lblArquivo);
    m_txtCertificadoArquivo = new QLineEdit(m_fraCertificado);
    m_txtCertificadoArquivo->setObjectName(QStringLiteral("txtCertificadoArquivo"));
    // Filled only by the file dialog.
    m_txtCertificadoArquivo->setReadOnly(true);
    m_cmdSelecionarCertificado = new QPushButton(QStringLiteral("Selecionar..."), m_fraCertificado);
    m_cmdSelecionarCertificado->setObjectName(QStringLiteral("cmdSelecionarCertificado"));
    // An auto-default button inside a QDialog would answer Enter pressed in a text box, and so
    // open the file dialog unasked.
    m_cmdSelecionarCertificado->setAutoDefault(false);
    grid->addWidget(lblArquivo, 0, 0);
    grid->addWidget(m_txtCertificadoArquivo, 0, 1);
    grid->addWidget(m_cmdSelecionarCertificado, 0, 2);

    auto *lblSenha = new QLabel(QStringLiteral("Senha:"), m_fraCertificado);
    addLabel(LabelSenha, lblSenha);
    m_txtCertificadoSenha = new QLineEdit(m_fraCertificado);
    m_txtCertificadoSenha->setObjectName(QStringLiteral("txtCertificadoSenha"));
    m_txtCertificadoSenha->setEchoMode(QLineEdit::Password);
    // The style sheet takes the mask character as its code: 42 is the asterisk.
    m_txtCertificadoSenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_chkMostrarSenha = new QCheckBox(QStringLiteral("Mostrar senha"), m_fraCertificado);
    m_chkMostrarSenha->setObjectName(QStringLiteral("chkMostrarSenha"));
    grid->addWidget(lblSenha, 1, 0);
    grid->addWidget(m_txtCertificadoSenha, 1, 1);
    grid->addWidget(m_chkMostrarSenha, 1, 2);

    auto *lblAmbiente = new QLabel(QStringLiteral("Ambiente:"), m_fraCertificado);
    addLabel(LabelAmbiente, lblAmbiente);
    m_cboAmbiente = new QComboBox(m_fraCertificado);
    m_cboAmbiente->setObjectName(QStringLiteral("cboAmbiente"));
    grid->addWidget(lblAmbiente, 2, 0);
    grid->addWidget(m_cboAmbiente, 2, 1);

    m_lblCertificadoInfo = new QLabel(
        QStringLiteral("Selecione o arquivo do certificado (.pfx ou .p12) e informe a senha de importacao. "
                       "A senha fica gravada de forma protegida no banco de dados."),
        m_fraCertificado);
    m_lblCertificadoInfo->setObjectName(QStringLiteral("lblCertificadoInfo"));
    m_lblCertificadoInfo->setWordWrap(true);
    grid->addWidget(m_lblCertificadoInfo, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    m_tab->addTab(page, QStringLiteral("&Certificado Digital"));
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tab);

    // Each call places its second widget right after its first, so the chain has to be built in
    // this order, starting from the last control already in the Tab order.
    QWidget::setTabOrder(lastInTabOrder(), m_txtCertificadoArquivo);
    QWidget::setTabOrder(m_txtCertificadoArquivo, m_cmdSelecionarCertificado);
    QWidget::setTabOrder(m_cmdSelecionarCertificado, m_txtCertificadoSenha);
    QWidget::setTabOrder(m_txtCertificadoSenha, m_chkMostrarSenha);
    QWidget::setTabOrder(m_chkMostrarSenha, m_cboAmbiente);
    // The code is the window's to make: Tab passes it by.
    txtFields(Codigo)->setFocusPolicy(Qt::ClickFocus);

    connect(m_cmdSelecionarCertificado, &QPushButton::clicked, this, &frmEmpresas::cmdSelecionarCertificado_Click);
    // toggled, not clicked: unchecking it from the code masks the box again too.
    connect(m_chkMostrarSenha, &QCheckBox::toggled, this, &frmEmpresas::chkMostrarSenha_Click);

    CarregaAmbientes();
    // The size hint is read only now, with both pages and their layouts complete; taken earlier it
    // would fix the window too small.
    setFixedSize(sizeHint());
}

// ---- the certificate page ----

void frmEmpresas::CarregaAmbientes()
{
    ignoringErrors([this] {
        // Emptying the list first lets this run again without doubling the entries. Each entry
        // carries its code as item data, which is what is searched for and stored, so the texts
        // can change freely.
        m_cboAmbiente->clear();
        m_cboAmbiente->addItem(TextoProducaoRestrita, AmbienteProducaoRestrita);
        m_cboAmbiente->addItem(TextoProducao, AmbienteProducao);
        m_cboAmbiente->setCurrentIndex(0);
    });
}

// Shows the entry for a stored code and falls back to AmbienteProducaoRestrita for whatever cannot
// be read as one: null, text that is no number, a number out of range or a code not in the list. A
// doubtful value therefore never selects production.
void frmEmpresas::SelecionaAmbienteCertificado(const QVariant &value)
{
    int code = AmbienteProducaoRestrita;
    if (value.isValid() && !value.isNull()) {
        std::optional<double> number;
        // Text goes through parseAmount because QVariant's own conversion does not accept a
        // decimal comma.
        if (value.typeId() == QMetaType::QString) {
            number = BrFormat::parseAmount(value.toString().trimmed());
        } else {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok)
                number = d;
        }
        // The limits are those of a 32-bit int, checked before the cast because casting a larger
        // double is undefined. A stored 3000000000 fails here and code keeps its default.
        if (number && *number >= -2147483648.0 && *number <= 2147483647.0)
            code = int(BrFormat::roundHalfEven(*number));
    }
    // findData gives -1 for an unknown code, and setting that would leave the combo with nothing
    // selected. As fieldsToRow stores whatever is selected, saving such a row replaces the unknown
    // code with the fallback.
    int index = m_cboAmbiente->findData(code);
    if (index < 0)
        index = m_cboAmbiente->findData(AmbienteProducaoRestrita);
    m_cboAmbiente->setCurrentIndex(index);
}

void frmEmpresas::cmdSelecionarCertificado_Click()
{
    // The file is neither opened nor checked here: its path is what the transmission will use.
    const QString path = chooseFileToOpen(this, QString(), QString(), FiltroCertificado);
    // An empty path leaves the earlier choice in the box.
    if (!path.isEmpty())
        m_txtCertificadoArquivo->setText(path);
    // Done whether or not a file was chosen: a file dialog can change the process's current
    // folder, and relative paths would then resolve elsewhere.
    QDir::setCurrent(ProgramFolder::path());
}

void frmEmpresas::chkMostrarSenha_Click(bool checked)
{
    m_txtCertificadoSenha->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
}

// Unchecking the box fires toggled if it was checked, which runs chkMostrarSenha_Click, so the
// next password typed starts out masked.
void frmEmpresas::clearPassword()
{
    m_txtCertificadoSenha->clear();
    m_chkMostrarSenha->setChecked(false);
}

// ---- the public members ----

void frmEmpresas::LockedFields(bool value)
{
    // Despite the name, true makes the controls usable and false locks them.
    FormularioEmpresa::LockedFields(value);
    m_txtCertificadoArquivo->setEnabled(value);
    m_cmdSelecionarCertificado->setEnabled(value);
    m_txtCertificadoSenha->setEnabled(value);
    m_chkMostrarSenha->setEnabled(value);
    m_cboAmbiente->setEnabled(value);
}

void frmEmpresas::ClearFields()
{
    FormularioEmpresa::ClearFields();
    m_txtCertificadoArquivo->clear();
    clearPassword();
    // An emptied form starts from the restricted environment, the same choice CarregaAmbientes
    // makes.
    SelecionaAmbienteCertificado(AmbienteProducaoRestrita);
}

void frmEmpresas::WriteFields()
{
    FormularioEmpresa::WriteFields();
    const auto rsp = recordset();
    // Without a row there is nothing to read, and the certificate controls stay as they are.
    if (!rsp || rsp->recordCount() == 0)
        return;
    const Recordset &r = *rsp;
    // Path and environment are read under separate guards, so a failure on one column still lets
    // the other be shown.
    ignoringErrors([&] { m_txtCertificadoArquivo->setText(columnText(r, QStringLiteral("certificado_arquivo"))); });
    // The stored password is never turned back for a window: the box stays empty.
    ignoringErrors([&] { SelecionaAmbienteCertificado(r.value(QStringLiteral("certificado_ambiente"))); });
}

bool frmEmpresas::UpdateData()
{
    // The password box may be cleared only after this succeeds: fieldsToRow reads it, and an empty
    // box would keep the old password. On a refusal what was typed stays there for another try.
    if (!FormularioEmpresa::UpdateData())
        return false;
    // What was typed is now the stored password, which is not shown.
    clearPassword();
    try {
        Session::instance().followClinicRecord();
    } catch (const AppError &error) {
        // By now the base update has succeeded, so a failure to refresh the session is reported
        // but the result is still true.
        MensagemErroDados(error);
    }
    return true;
}

// ---- the window's rules ----

bool frmEmpresas::validateMore()
{
    // Active or not, at least one clinic row must stay usable: the only row cannot be made inactive.
    const int rows = recordset()->recordCount() + (modo() == Modo::ModoInclusao ? 1 : 0);
    // A row being added is not in the recordset yet, hence the 1 added above. Editing the only row
    // gives 1 and is refused, as is adding a first row as inactive (0 + 1); adding a second gives
    // 2 and passes.
    if (Optionbt(2)->isChecked() && rows <= 1) {
        msgBox(QStringLiteral("Não é possível marcar como Inativo - deve haver sempre pelo menos uma clínica cadastrada."),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return false;
    }
    return true;
}

void frmEmpresas::fieldsToRow(Recordset &rs)
{
    FormularioEmpresa::fieldsToRow(rs);
    rs.setValue(QStringLiteral("certificado_arquivo"), textValue(m_txtCertificadoArquivo->text()));
    // An empty box keeps the stored password (a new row has none); a typed one is stored encrypted.
    const QString typed = m_txtCertificadoSenha->text();
    // A box holding only spaces counts as empty, and the password column is then not touched at
    // all.
    if (!isBlank(typed)) {
        // A password kept under a key this workstation lacks is replaced under a new key made here, which
        // every other workstation of the database must then have.
        const bool otherKey = rs.hasCurrent() && rs.editMode() != Recordset::EditMode::Add
                              && CertificatePassword::sealedUnderMissingKey(
                                  rs.value(QStringLiteral("certificado_senha")).toString());
        // otherKey had to be worked out before this point, because it examines the old stored text
        // that the new one is about to replace.
        bool keyCreated = false;
        const QString sealed = CertificatePassword::storeForm(typed, &keyCreated);
        // A null result leaves the stored password as it was.
        if (!sealed.isNull())
            rs.setValue(QStringLiteral("certificado_senha"), sealed);
        // Both conditions are needed: a key made for a clinic's first password, or a password
        // replaced under a key already present, brings no message.
        if (otherKey && keyCreated)
            msgBox(QStringLiteral("Foi criada nesta estação uma nova chave para a senha do certificado (%1). As "
                                  "outras estações que usam este banco de dados precisam deste novo arquivo: "
                                  "copie-o para a pasta Data de cada uma.")
                       .arg(QString::fromLatin1(CertificatePassword::KeyFile)),
                   MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
    }
    // The index is negative when nothing is selected, for example if filling the list failed; the
    // restricted environment is stored then.
    const int index = m_cboAmbiente->currentIndex();
    rs.setValue(QStringLiteral("certificado_ambiente"),
                index < 0 ? AmbienteProducaoRestrita : m_cboAmbiente->itemData(index).toInt());
}

bool frmEmpresas::deleteGuard()
{
    const auto r = recordset();
    // Comes before the query both to spare it and because the code below reads the current row
    // through r.
    if (!r || r->recordCount() <= 1) {
        msgBox(QStringLiteral("Não é possível excluir: deve haver pelo menos uma clínica cadastrada no sistema!"),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return false;
    }
    // Any certificate of the clinic's client companies refuses; whether one exists is all that matters,
    // so no count can overflow.
    const QVariant code = r->value(QStringLiteral("Emp_Codigo"));
    // Certificates are tied to a clinic through their company: ASO gives the company code, and
    // that company's Cadastro row names the clinic in Empresa. The clinic code is bound as a
    // parameter, and the answer is 1 or 0 however many rows match.
    if (Principal::RetornaInteiroSQL(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM ASO INNER JOIN Cadastro "
                                                    "ON ASO.empresa_codigo = Cadastro.Codigo WHERE Cadastro.Empresa = ?) "
                                                    "THEN 1 ELSE 0 END"),
                                     {code})
        >= 1) {
        msgBox(QStringLiteral("Não é possível excluir esta clínica pois já existem ASOs cadastrados para empresas vinculadas a ela!"),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("Atenção!"));
        return false;
    }
    return true;
}

} // namespace talvora
