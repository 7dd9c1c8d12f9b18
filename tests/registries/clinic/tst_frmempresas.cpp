// The clinic record's own rules: the last clinic, the delete guard over the certificates of its client
// companies, and the certificate page with its password kept encrypted.

#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "foundation/certificatepassword.h"
#include "foundation/operatorpassword.h"
#include "foundation/principal.h"
#include "platform/programfolder.h"
#include "platform/secretbox.h"
#include "registries/clinic/clinicrecord.h"
#include "registries/clinic/frmempresas.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "companyfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QTabWidget>

using namespace talvora;
using namespace talvora::test;
using namespace companytest;

namespace {

// Passed to the fixture helpers that insert and read rows. The SQL in the tests spells the same
// table name out, so a rename has to reach both.
const QString Table = QStringLiteral("Cadastro_Empresas");
// The two refusals as the user must read them. Delete and save each have their own wording, and
// the tests give these texts to expectBox, so a reworded message in the window must be changed
// here too.
const QString LastClinicDelete = QStringLiteral("Não é possível excluir: deve haver pelo menos uma clínica cadastrada no sistema!");
const QString LastClinicInactive =
    QStringLiteral("Não é possível marcar como Inativo - deve haver sempre pelo menos uma clínica cadastrada.");

// Adds a client company and ties it to a clinic through the Empresa column. The clinic row need
// not exist yet: deleteGuard() calls this for clinic 2 before openWindow() inserts that clinic.
// The code also goes into the name, so 10 becomes "CLIENTE 10".
void insertClientCompany(int codigo, int clinica)
{
    Database::run(QStringLiteral("INSERT INTO Cadastro (Codigo, Nome_Fantasia, Empresa) VALUES (?, ?, ?)"),
                  {codigo, QStringLiteral("CLIENTE %1").arg(codigo), clinica});
}

// The argument is the code of a client company, not of a clinic. An ASO therefore reaches its
// clinic only through the company's Empresa column, which is the path the delete guard has to
// follow.
void insertAso(int empresa)
{
    Database::run(QStringLiteral("INSERT INTO ASO (empresa_codigo, empresa_nome) VALUES (?, ?)"), {empresa, QStringLiteral("CLIENTE")});
}

} // namespace

// Each test prepares rows, opens the real window, works its buttons and then reads the table back.
// cmdUpdate has two roles: the first click starts editing, the next one saves. Likewise cmdAdd
// starts a new row while browsing and cancels while editing. Message boxes and file dialogs take
// their answers from a queue, so an answer must be queued before the click that brings up the box.
class TestFrmEmpresas : public QObject
{
    Q_OBJECT

    Host m_host;
    // A QPointer turns null when the window is destroyed, so a window closed in cleanup() leaves
    // no dangling pointer for the next test.
    QPointer<frmEmpresas> m_form;

    // The clinic window over clinic 1 of the starting database and the further clinics given.
    frmEmpresas *openWindow(const QList<int> &more = {})
    {
        // The extra clinics go in before the window is built, so they are among the rows it
        // browses. With {2, 3} the table holds clinics 1, 2 and 3.
        for (const int code : more)
            insertNamed(Table, code, QStringLiteral("CLÍNICA %1").arg(code));
        m_form = new frmEmpresas;
        m_host.open(m_form.data());
        return m_form;
    }

    // Reads through m_form, so openWindow() must have run first.
    QLineEdit *txt(int index) const { return m_form->txtFields(index); }

    // QFile::remove just returns false when there is no file, and that result is ignored, so this
    // can be called whether or not a test made a key.
    void removeKeyFile() { QFile::remove(CertificatePassword::keyFilePath()); }

private slots:
    // Qt Test treats this as the global data table: every test function, with all its own data
    // rows, is repeated for each row added here.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        Navigation::setEnabler({});
    }

    // Runs before each data row, not just once for each test function, so no row sees what an
    // earlier one saved. The fresh database has to come before the starting rows, and those before
    // the UPDATE that completes clinic 1.
    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        // The last two arguments are the session's clinic, code and name.
        // sessionFollowsSavedClinic() counts on code 1 being the starting row and on this exact
        // name staying when another clinic is saved.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        // The starting clinic as the first-run wizard leaves it: the required fields given.
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Endereco = ?, CGC_CPF = ? WHERE Emp_Codigo = 1"),
                      {QStringLiteral("RUA DA CLÍNICA, 1"), QStringLiteral("11.222.333/0001-81")});
        // The key is a file outside the database, so a fresh database does not clear it. Without
        // this a test could start with the key, or the damaged key, of the one before.
        removeKeyFile();
    }

    void cleanup()
    {
        m_host.reset();
        removeKeyFile();
        // An answer still queued means a box the test expected never appeared, and this fails the
        // test for it. It stands last because a failing QCOMPARE returns at once, which would skip
        // any cleaning placed after it.
        QCOMPARE(MessageBoxes::pendingAnswers(), 0);
    }

    // The starting clinic as the window shows it.
    void opensOnTheStartingClinic()
    {
        openWindow();
        QCOMPARE(m_form->SSTab1()->count(), 2);
        QCOMPARE(m_form->SSTab1()->tabText(0), QStringLiteral("Dados Gerais"));
        QCOMPARE(m_form->SSTab1()->tabText(1), QStringLiteral("&Certificado Digital"));
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("00001"));
        QCOMPARE(txt(FormularioEmpresa::Fantasia)->text(), QStringLiteral("CLÍNICA DE TESTE"));
        QCOMPARE(m_form->Combo(1)->currentText(), QStringLiteral("Serviços"));
        // displayText() includes the mask, with blanks for the digits not yet typed: two for the
        // area code, five and four for the number. The five leave room for a mobile.
        QCOMPARE(m_form->MaskEdBox1(2)->displayText(), QStringLiteral("(  )     -    "));
        // List position and stored code run in opposite directions: position 0 carries code 2 and
        // position 1 carries code 1. Tests that pick an item by position, such as environment(),
        // depend on this order.
        QCOMPARE(m_form->cboAmbiente()->count(), 2);
        QCOMPARE(m_form->cboAmbiente()->itemText(0), QStringLiteral("Produção Restrita (Homologação)"));
        QCOMPARE(m_form->cboAmbiente()->itemData(0).toInt(), 2);
        QCOMPARE(m_form->cboAmbiente()->itemText(1), QStringLiteral("Produção"));
        QCOMPARE(m_form->cboAmbiente()->itemData(1).toInt(), 1);
        QCOMPARE(m_form->cboAmbiente()->currentIndex(), 0);
        QCOMPARE(m_form->lblLabels(frmEmpresas::LabelArquivo)->text(), QStringLiteral("Arquivo:"));
        // Browsing: the page's inputs are disabled with the others, and "Mostrar senha" cannot be ticked.
        for (QWidget *w : QList<QWidget *>{m_form->txtCertificadoArquivo(), m_form->cmdSelecionarCertificado(),
                                            m_form->txtCertificadoSenha(), m_form->chkMostrarSenha(), m_form->cboAmbiente(),
                                            m_form->lblLabels(frmEmpresas::LabelSenha)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // Checked apart from the disabled state above: the path is meant to arrive through the
        // selection button, not by typing.
        QVERIFY(m_form->txtCertificadoArquivo()->isReadOnly());
        // ClickFocus keeps the code box out of the Tab order while still letting a mouse click
        // enter it.
        QCOMPARE(m_form->txtFields(FormularioEmpresa::Codigo)->focusPolicy(), Qt::ClickFocus);
    }

    // A click in the middle of an empty phone box, then the digits: they fill the mask in order and are saved.
    void phoneTypedAfterAClickInItsMiddle_data()
    {
        // The landline has ten digits and the mobile eleven, so the part before the hyphen is four
        // digits in one box and five in the other: 1133334444 gives (11)3333-4444 and 11988887777
        // gives (11)98888-7777.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Telefone") << 1 << "1133334444" << "Telefone" << "(11)3333-4444";
        QTest::newRow("Celular") << 2 << "11988887777" << "Celular" << "(11)98888-7777";
    }
    void phoneTypedAfterAClickInItsMiddle()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        openWindow();
        m_form->cmdUpdate()->click();
        QLineEdit *phone = m_form->MaskEdBox1(box);
        phone->clear();
        // The click lands halfway along the mask, where a line edit would normally leave the
        // cursor. The digits come out right only if the box moves the cursor to the start when
        // nothing is filled in.
        QTest::mouseClick(phone, Qt::LeftButton, {}, phone->rect().center());
        QTest::keyClicks(phone, typed);
        // Looking at the box before saving separates a fault in the typing from a fault in the
        // storing.
        QCOMPARE(phone->displayText(), stored);
        m_form->cmdUpdate()->click();
        QCOMPARE(m_form->cmdUpdate()->text(), QStringLiteral("&Editar"));
        // A column name cannot be a bound parameter, so it is put into the SQL text. It comes only
        // from the data rows above.
        QCOMPARE(Principal::RetornaTextoSQL(QStringLiteral("SELECT %1 FROM Cadastro_Empresas WHERE Emp_Codigo = 1").arg(column)),
                 stored);
    }

    // A mobile copied from an e-mail pasted over the one shown, which the box selects when it is clicked: it
    // is saved as copied; a number with more digits than the box leaves the one shown, and stored, as it was.
    void mobilePastedOverTheShownOne_data()
    {
        // The mask holds eleven digits. The first two texts have exactly eleven once brackets,
        // blanks and hyphen are dropped. "+55 (11) 98765-4321" has thirteen, so the whole paste is
        // refused instead of being cut, and (21)99999-8888 stays.
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("stored");
        QTest::newRow("formatted") << "(11) 98765-4321" << "(11)98765-4321";
        QTest::newRow("blanks") << "11 98765 4321" << "(11)98765-4321";
        QTest::newRow("with the country code") << "+55 (11) 98765-4321" << "(21)99999-8888";
    }
    void mobilePastedOverTheShownOne()
    {
        QFETCH(QString, copied);
        QFETCH(QString, stored);
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET Celular = ? WHERE Emp_Codigo = 1"),
                      {QStringLiteral("(21)99999-8888")});
        openWindow();
        m_form->cmdUpdate()->click();
        QLineEdit *mobile = m_form->MaskEdBox1(2);
        QCOMPARE(mobile->displayText(), QStringLiteral("(21)99999-8888"));
        QTest::mouseClick(mobile, Qt::LeftButton, {}, mobile->rect().center());
        // Waits until the selection is there, letting events run meanwhile, because it may come
        // only after the click has been handled. Pasting earlier would not replace the number
        // shown.
        QTRY_VERIFY(mobile->hasSelectedText());
        QGuiApplication::clipboard()->setText(copied);
        QTest::keyClick(mobile, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(mobile->displayText(), stored);
        m_form->cmdUpdate()->click();
        QCOMPARE(m_form->cmdUpdate()->text(), QStringLiteral("&Editar"));
        QCOMPARE(Principal::RetornaTextoSQL(QStringLiteral("SELECT Celular FROM Cadastro_Empresas WHERE Emp_Codigo = 1")),
                 stored);
    }

    void lastClinicCannotBeDeleted_data()
    {
        QTest::addColumn<int>("rows");
        // The empty table gets the same refusal as the single clinic, so the rule must cover a
        // count below one and the delete button must cope with having no current row.
        QTest::newRow("one clinic") << 1;
        QTest::newRow("no clinic") << 0;
    }
    void lastClinicCannotBeDeleted()
    {
        QFETCH(int, rows);
        if (rows == 0)
            Database::run(QStringLiteral("DELETE FROM Cadastro_Empresas"));
        openWindow();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        // Exactly one box: the refusal comes before the user is asked to confirm anything.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Exclamation, QStringLiteral("Atenção!"), LastClinicDelete);
        QCOMPARE(storedCodes(Table).size(), rows);
    }

    void lastClinicCannotBeInactive()
    {
        openWindow();
        m_form->cmdUpdate()->click();
        // Optionbt(2) marks the clinic inactive and Optionbt(1) active. The rule is checked at the
        // save, so choosing the option brings no message by itself.
        m_form->Optionbt(2)->setChecked(true);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Exclamation, QStringLiteral("Atenção!"), LastClinicInactive);
        // A refused save does not throw the edit away: the window goes on editing with the
        // inactive option still chosen, while the table keeps ativo at 1.
        QVERIFY(isAltering(m_form));
        QVERIFY(m_form->Optionbt(2)->isChecked());
        QCOMPARE(storedRow(Table, 1).value("ativo").toInt(), 1);
    }

    // With a second row being added the count is two: it may be inactive, and then so may the first.
    void secondClinicMayBeInactive()
    {
        openWindow();
        m_form->cmdAdd()->click();
        QVERIFY(m_form->Optionbt(1)->isChecked());
        fillRequired(m_form, QStringLiteral("FILIAL"));
        m_form->Optionbt(2)->setChecked(true);
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(storedRow(Table, 2).value("ativo").toInt(), 0);

        // Clinic 2 is already inactive at this point and clinic 1 may still follow it. The rule
        // counts the registered clinics, not the active ones.
        m_form->recordset()->moveFirst();
        m_form->cmdUpdate()->click();
        m_form->Optionbt(2)->setChecked(true);
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(storedRow(Table, 1).value("ativo").toInt(), 0);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void deleteGuard_data()
    {
        QTest::addColumn<bool>("withAso");
        QTest::addColumn<bool>("confirm");
        // In the ASO row the second value is never used, since the guard refuses before any
        // question is asked.
        QTest::newRow("an ASO of a client company") << true << false;
        QTest::newRow("client companies without ASO, Yes") << false << true;
        QTest::newRow("client companies without ASO, No") << false << false;
    }
    void deleteGuard()
    {
        QFETCH(bool, withAso);
        QFETCH(bool, confirm);
        // Company 10 belongs to clinic 2, the one to be deleted, and company 11 to clinic 1. The
        // ASO of 11 is there in every row, so a guard that looked for just any ASO would wrongly
        // refuse the two rows without one for 10.
        insertClientCompany(10, 2);
        insertClientCompany(11, 1);
        insertAso(11);  // another clinic's client company
        if (withAso)
            insertAso(10);
        openWindow({2, 3});
        // Positions count from 0, so 1 is the second row, clinic 2. The check that follows makes
        // sure the right clinic is about to be deleted.
        m_form->recordset()->moveTo(1);
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("00002"));

        if (withAso) {
            MessageBoxes::answer(MsgResult::Ok);
        } else {
            // The queue matches the boxes one for one: No ends the matter with a single box, while
            // Yes is followed by the success message and needs an Ok as well. One answer too many
            // would fail in cleanup().
            MessageBoxes::answer(confirm ? MsgResult::Yes : MsgResult::No);
            if (confirm)
                MessageBoxes::answer(MsgResult::Ok);
        }
        m_form->cmdDelete()->click();

        if (withAso) {
            QCOMPARE(MessageBoxes::shown().size(), 1);
            expectBox(MessageBoxes::last(), MsgIcon::Exclamation, QStringLiteral("Atenção!"),
                      QStringLiteral("Não é possível excluir esta clínica pois já existem ASOs cadastrados para empresas "
                                     "vinculadas a ela!"));
        } else {
            // The question is looked up as the first box because after a Yes the last one is the
            // success message.
            expectBox(MessageBoxes::shown().at(0), MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                      QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        }
        const bool deleted = !withAso && confirm;
        // The parentheses around the lists are needed: the preprocessor does not treat braces as
        // grouping, so the commas inside {1, 3} would split the arguments of QCOMPARE.
        QCOMPARE(storedCodes(Table), deleted ? (QList<int>{1, 3}) : (QList<int>{1, 2, 3}));
        if (deleted) {
            expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"),
                      QStringLiteral("Registro excluído com sucesso!"));
            // The next row is shown; the client company keeps the deleted clinic's code.
            QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("00003"));
            QCOMPARE(Principal::RetornaInteiroSQL(QStringLiteral("SELECT Empresa FROM Cadastro WHERE Codigo = 10")), 2);
        }
    }

    // A new clinic starts with empty certificate boxes and code 2, whatever the row shown before held.
    void newClinicCertificateDefaults()
    {
        // The starting clinic is given a path and code 1, both different from the defaults of a
        // new row, so a value carried over from it would show.
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_arquivo = ?, certificado_ambiente = 1"),
                      {QStringLiteral("/home/clinica/cert.pfx")});
        openWindow();
        QCOMPARE(m_form->txtCertificadoArquivo()->text(), QStringLiteral("/home/clinica/cert.pfx"));
        QCOMPARE(m_form->cboAmbiente()->currentText(), QStringLiteral("Produção"));
        m_form->cmdAdd()->click();
        QCOMPARE(m_form->txtCertificadoArquivo()->text(), QString());
        QCOMPARE(m_form->txtCertificadoSenha()->text(), QString());
        QCOMPARE(m_form->cboAmbiente()->currentData().toInt(), 2);
        QVERIFY(m_form->txtCertificadoSenha()->isEnabled());
        fillRequired(m_form, QStringLiteral("FILIAL"));
        m_form->cmdUpdate()->click();
        const QVariantMap row = storedRow(Table, 2);
        // Boxes left empty are stored as no value at all, not as an empty string.
        QVERIFY(!row.value("certificado_arquivo").isValid());
        QVERIFY(!row.value("certificado_senha").isValid());
        QCOMPARE(row.value("certificado_ambiente").toInt(), 2);
    }

    void passwordStoredEncrypted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Four characters repeated twenty times give exactly 80, the most the box keeps. The next
        // row adds the seven of "excesso", and only the first 80 of those 87 come back.
        const QString eighty = QStringLiteral("Ab1-").repeated(20);
        QTest::newRow("short") << "s3nh@Forte" << "s3nh@Forte";
        QTest::newRow("eighty characters") << eighty << eighty;
        QTest::newRow("longer than eighty") << eighty + QStringLiteral("excesso") << eighty;
        QTest::newRow("accents") << "Ação#Ç1" << "Ação#Ç1";
    }
    // The typed password reaches the table encrypted, comes back only for the transmission, is never
    // shown again, and stays as it is when the box is left empty at the next save.
    void passwordStoredEncrypted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        openWindow();
        m_form->cmdUpdate()->click();
        typeInto(m_form->txtCertificadoSenha(), typed);
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        // Saving made the key file here, yet no box appeared. The notice about a new key belongs
        // to the case where a password was already stored, as in
        // newKeyFileOnAWorkstationWithoutIt().
        QCOMPARE(MessageBoxes::shown().size(), 0);

        const QString stored = storedRow(Table, 1).value("certificado_senha").toString();
        QVERIFY(SecretBox::isSealed(stored));
        // Not even the first six characters may be readable in the stored text.
        QVERIFY(!stored.contains(kept.left(6)));
        const auto back = CertificatePassword::passwordForTransmission(stored);
        QVERIFY(back.ok());
        QCOMPARE(back.password, kept);
        // The first-row reader hands the transmission the same stored form.
        const auto clinic = firstClinicRecord();
        QVERIFY(clinic);
        QCOMPARE(clinic->certificadoSenha, stored);

        // Never shown back: not after the save, not when the row is shown again, not while editing.
        QCOMPARE(m_form->txtCertificadoSenha()->text(), QString());
        m_form->recordset()->moveFirst();
        QCOMPARE(m_form->txtCertificadoSenha()->text(), QString());
        m_form->cmdUpdate()->click();
        m_form->chkMostrarSenha()->setChecked(true);
        // displayText() is what the user would see. With "Mostrar senha" ticked it would reveal
        // any text in the box, so empty here means the password was never loaded.
        QCOMPARE(m_form->txtCertificadoSenha()->displayText(), QString());

        // Left empty, the stored password stays exactly as it was.
        typeInto(txt(FormularioEmpresa::Bairro), QStringLiteral("CENTRO"));
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        const QVariantMap row = storedRow(Table, 1);
        // The changed district proves that the save really wrote the row, so the unchanged
        // password is not just the result of a save that did nothing.
        QCOMPARE(row.value("bairro").toString(), QStringLiteral("CENTRO"));
        QCOMPARE(row.value("certificado_senha").toString(), stored);

        // Only blanks count as empty as well.
        m_form->cmdUpdate()->click();
        typeInto(m_form->txtCertificadoSenha(), QStringLiteral("   "));
        m_form->cmdUpdate()->click();
        QCOMPARE(storedRow(Table, 1).value("certificado_senha").toString(), stored);
    }

    // The key file cannot be used: the save stops with the reason, nothing is written, the window stays
    // editing with what was typed.
    void passwordKeyFileUnusable()
    {
        // The folder may not exist yet, and opening a file for writing does not create it.
        QDir().mkpath(QFileInfo(CertificatePassword::keyFilePath()).absolutePath());
        QFile key(CertificatePassword::keyFilePath());
        QVERIFY(key.open(QIODevice::WriteOnly));
        // Five bytes make a file that opens and reads normally but is rejected for its content,
        // which leads to the "danificado" message and not to a new key. It is closed before the
        // window needs it.
        key.write("curta");
        key.close();
        openWindow();
        m_form->cmdUpdate()->click();
        typeInto(txt(FormularioEmpresa::Bairro), QStringLiteral("CENTRO"));
        typeInto(m_form->txtCertificadoSenha(), QStringLiteral("segredo"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Critical, QString(),
                  dataError(75, QStringLiteral("O arquivo de chave do certificado está danificado: %1")
                                    .arg(CertificatePassword::keyFilePath())));
        QVERIFY(!MessageBoxes::last().text.contains(QStringLiteral("segredo")));
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->txtCertificadoSenha()->text(), QStringLiteral("segredo"));
        // The district was valid, yet it is not written either: a failure on the password stops
        // the whole row, not just its own column.
        QVERIFY(!storedRow(Table, 1).value("bairro").isValid());
        QVERIFY(!storedRow(Table, 1).value("certificado_senha").isValid());

        // With the key file repaired the same edit saves.
        removeKeyFile();
        // Nothing is typed again: the password still in the box is the one saved. A missing key
        // file, unlike a damaged one, is replaced by a new key.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(CertificatePassword::passwordForTransmission(storedRow(Table, 1).value("certificado_senha").toString()).password,
                 QStringLiteral("segredo"));
    }

    // On a workstation without the key file under which the stored password was encrypted, typing the
    // password again makes a new key: the window says once that the other workstations need that file.
    void newKeyFileOnAWorkstationWithoutIt()
    {
        // storeForm() also creates the key file, since init() left none. Removing that file below
        // leaves a stored password this workstation cannot decrypt.
        const QString elsewhere = CertificatePassword::storeForm(QStringLiteral("de outra estacao"));
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_senha = ? WHERE Emp_Codigo = 1"),
                      {elsewhere});
        removeKeyFile();
        openWindow();
        m_form->cmdUpdate()->click();
        typeInto(m_form->txtCertificadoSenha(), QStringLiteral("digitada aqui"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("Foi criada nesta estação uma nova chave para a senha do certificado "
                                 "(Data/certificado.key). As outras estações que usam este banco de dados precisam "
                                 "deste novo arquivo: copie-o para a pasta Data de cada uma."));
        QVERIFY(QFile::exists(CertificatePassword::keyFilePath()));
        QCOMPARE(CertificatePassword::passwordForTransmission(storedRow(Table, 1).value("certificado_senha").toString()).password,
                 QStringLiteral("digitada aqui"));

        // Once: the next password is kept under the same key without a word.
        m_form->cmdUpdate()->click();
        typeInto(m_form->txtCertificadoSenha(), QStringLiteral("outra vez"));
        m_form->cmdUpdate()->click();
        // The boxes shown add up over the test, so a count still at one means the second save
        // brought no notice.
        QCOMPARE(MessageBoxes::shown().size(), 1);
    }

    void showPassword()
    {
        openWindow();
        QLineEdit *senha = m_form->txtCertificadoSenha();
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        // The hint is asked for with the box itself as the widget, so a style that answers
        // differently for this box is taken into account. styleHint() returns an int, hence the
        // cast of the asterisk.
        QCOMPARE(senha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, senha), int('*'));
        m_form->cmdUpdate()->click();
        typeInto(senha, QStringLiteral("abc"));
        QCOMPARE(senha->displayText(), QStringLiteral("***"));
        m_form->chkMostrarSenha()->click();
        QCOMPARE(senha->echoMode(), QLineEdit::Normal);
        QCOMPARE(senha->displayText(), QStringLiteral("abc"));
        m_form->chkMostrarSenha()->click();
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        // Cancelling clears the box and masks it again.
        m_form->chkMostrarSenha()->click();
        // During an edit this button cancels. The password was put in clear just before, so both
        // the clearing and the return to masking have something to undo.
        m_form->cmdAdd()->click();
        QCOMPARE(senha->text(), QString());
        QVERIFY(!m_form->chkMostrarSenha()->isChecked());
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
    }

    void environment_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("saved");
        // Null, 0 and 3 match no item, so they fall back to code 2, the restricted environment.
        // Only a stored 1 opens as "Produção".
        QTest::newRow("Null") << QVariant() << "Produção Restrita (Homologação)" << 2;
        QTest::newRow("0") << QVariant(0) << "Produção Restrita (Homologação)" << 2;
        QTest::newRow("3") << QVariant(3) << "Produção Restrita (Homologação)" << 2;
        QTest::newRow("1") << QVariant(1) << "Produção" << 1;
        QTest::newRow("2") << QVariant(2) << "Produção Restrita (Homologação)" << 2;
    }
    void environment()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(int, saved);
        Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET certificado_ambiente = ?"), {stored});
        openWindow();
        QCOMPARE(m_form->cboAmbiente()->currentText(), shown);
        m_form->cmdUpdate()->click();
        // Saving without touching the list still writes the code of the item shown, so a stored 0,
        // 3 or Null becomes 2 in the table.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(storedRow(Table, 1).value("certificado_ambiente").toInt(), saved);
        QCOMPARE(firstClinicRecord()->certificadoAmbiente, saved);

        // Chosen in the list, the other code is stored.
        m_form->cmdUpdate()->click();
        // Picks the item not shown: code 2 sits at position 0, so the other is position 1, and the
        // reverse for code 1.
        m_form->cboAmbiente()->setCurrentIndex(saved == 2 ? 1 : 0);
        m_form->cmdUpdate()->click();
        QCOMPARE(storedRow(Table, 1).value("certificado_ambiente").toInt(), saved == 2 ? 1 : 2);
    }

    void selecionaAmbienteCertificado_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("code");
        // The value is read as a number first: blanks around it are dropped, a decimal comma is
        // accepted, and fractions are rounded, so "1,4" gives 1, while 1.5 lies halfway and goes
        // to the even 2. Whatever then matches no item, or is not a number, selects code 2.
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("text 1") << QVariant(QStringLiteral(" 1 ")) << 1;
        QTest::newRow("1,4 rounds to 1") << QVariant(QStringLiteral("1,4")) << 1;
        QTest::newRow("1.5 rounds half to even") << QVariant(1.5) << 2;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("no item carries it") << QVariant(7) << 2;
        QTest::newRow("not numeric") << QVariant(QStringLiteral("produção")) << 2;
        QTest::newRow("empty") << QVariant(QString()) << 2;
        QTest::newRow("Null") << QVariant() << 2;
    }
    void selecionaAmbienteCertificado()
    {
        QFETCH(QVariant, value);
        QFETCH(int, code);
        openWindow();
        // Puts the list on the opposite item first, so the expected code can only come from the
        // call. For code 1 it starts at position 0, which carries 2.
        m_form->cboAmbiente()->setCurrentIndex(code == 2 ? 1 : 0);
        m_form->SelecionaAmbienteCertificado(value);
        QCOMPARE(m_form->cboAmbiente()->currentData().toInt(), code);
    }

    // The file is chosen through the dialog and stored as chosen, neither opened nor checked; a cancel
    // keeps the path that was there.
    void certificateFile()
    {
        openWindow();
        m_form->cmdUpdate()->click();
        // Moves the current folder away so that the later check means something: after the dialog
        // it must be the program folder again.
        QDir::setCurrent(QDir::tempPath());
        // The extension is outside the .pfx and .p12 of the filter, so the path is accepted only
        // if the window takes whatever the dialog returns.
        FileDialogs::answer(QStringLiteral("/srv/certificados/clinica.bin"));
        m_form->cmdSelecionarCertificado()->click();
        QCOMPARE(FileDialogs::shown().size(), 1);
        const FileDialogCall call = FileDialogs::shown().first();
        QCOMPARE(call.kind, FileDialogKind::Open);
        QCOMPARE(call.caption, QString());
        QCOMPARE(call.folder, QString());
        QCOMPARE(call.filter, QStringLiteral("Certificado Digital (*.pfx *.p12);;Todos os arquivos (*.*)"));
        QCOMPARE(m_form->txtCertificadoArquivo()->text(), QStringLiteral("/srv/certificados/clinica.bin"));
        QCOMPARE(QDir::current().absolutePath(), QDir(ProgramFolder::path()).absolutePath());

        // An empty answer stands for a cancelled dialog.
        FileDialogs::answer(QString());
        m_form->cmdSelecionarCertificado()->click();
        QCOMPARE(m_form->txtCertificadoArquivo()->text(), QStringLiteral("/srv/certificados/clinica.bin"));

        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(storedRow(Table, 1).value("certificado_arquivo").toString(), QStringLiteral("/srv/certificados/clinica.bin"));
        QCOMPARE(firstClinicRecord()->certificadoArquivo, QStringLiteral("/srv/certificados/clinica.bin"));
        QCOMPARE(m_form->txtCertificadoArquivo()->text(), QStringLiteral("/srv/certificados/clinica.bin"));
    }

    // Saving the clinic the session chose renames the session (the status bar and every later heading read
    // it); saving another clinic row leaves the session's name as it is.
    void sessionFollowsSavedClinic_data()
    {
        QTest::addColumn<bool>("sessionClinic");
        QTest::addColumn<QString>("named");
        QTest::newRow("the session's clinic") << true << QStringLiteral("SAÚDE LABORAL");
        QTest::newRow("another clinic") << false << QStringLiteral("CLÍNICA DE TESTE");
    }

    void sessionFollowsSavedClinic()
    {
        QFETCH(bool, sessionClinic);
        QFETCH(QString, named);
        // Clinic 1, the session's, is the first row and clinic 2 the last, so the two moves below
        // choose which of them is saved.
        openWindow({2});
        if (sessionClinic)
            m_form->recordset()->moveFirst();
        else
            m_form->recordset()->moveLast();
        m_form->cmdUpdate()->click();
        fillRequired(m_form, QStringLiteral("SAÚDE LABORAL"));
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(Session::instance().companyName(), named);
        // Only the name may follow the save. The session stays on clinic 1 in both rows.
        QCOMPARE(Session::instance().companyCode(), 1);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file,
// so its generated code has to be compiled here.
TALVORA_TEST_MAIN(TestFrmEmpresas)
#include "tst_frmempresas.moc"
