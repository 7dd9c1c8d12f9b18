/*
 * Drives the clinic set-up wizard through its own widgets, with real clicks and key presses, and
 * then reads the database to see what was stored. Helper functions read and change the clinic,
 * settings and doctor rows directly, so the expectations do not depend on the form's own data
 * access. A fresh database and session are made before every test; a test seeds its rows, opens
 * the form, acts on it and compares. Seeding comes before opening where the form is to show the
 * values, because it loads them as it opens. Answers for message boxes and file dialogs are queued
 * before the click that brings them up.
 */
#include "common/datacontrol.h"
#include "common/windowregistry.h"
#include "foundation/frmsenha.h"
#include "foundation/frmtermossoftware.h"
#include "foundation/operatorpassword.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/units.h"
#include "registries/clinic/frmcadastro_inicial.h"
#include "shell/mdiprincipal.h"
#include "support/loginfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace talvora;
using namespace talvora::test;

namespace {

const QString Atencao = QStringLiteral("Atenção!");
// What an empty masked box displays. Comparisons are exact, so the blanks count: the phone has
// four before the hyphen, the mobile five.
const QString BlankPhone = QStringLiteral("(  )    -    ");
const QString BlankMobile = QStringLiteral("(  )     -    ");

// A null that still carries the text type, so that a parameter bound with it is a typed SQL NULL
// rather than an invalid value.
QVariant null() { return QVariant(QMetaType::fromType<QString>()); }

// These names serve both as the SELECT list and as the keys of the map made from it, so position
// and name must stay in step. A column added here is also compared in concluirWritesWhatItShows(),
// where one without an expected value has to be null.
const QStringList ClinicColumns{"Emp_Codigo", "Atividade", "Nome_Fantasia", "Razao_Social", "Endereco", "Bairro", "UF",
                                "cidade", "Cep", "Pais", "Tipo", "CGC_CPF", "Inscrição", "Telefone", "Celular", "fax",
                                "Email", "Anotacoes", "Ativo", "certificado_arquivo", "certificado_senha",
                                "certificado_ambiente"};

// The stored clinic row, Null as an invalid QVariant, numbers as int.
QVariantMap clinicRow(int code = 1)
{
    // Column names cannot be bound as parameters, so they are put into the text; the code is
    // bound.
    QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM Cadastro_Empresas WHERE Emp_Codigo = ?")
                                    .arg(ClinicColumns.join(QStringLiteral(", "))),
                                {code});
    QVariantMap row;
    // No such row gives an empty map, while a row of nulls still has a key for each column.
    if (!q.next())
        return row;
    for (int i = 0; i < ClinicColumns.size(); ++i) {
        QVariant v = Database::readValue(q, i);
        // Numbers are brought to int, so that a row compares alike whichever integer type a
        // database driver returns: a 64-bit 1 and an int 1 both end up as int 1.
        if (v.isValid() && !v.isNull() && v.typeId() != QMetaType::QString)
            v = v.toInt();
        // A null string read from the database becomes an invalid QVariant, which is what the
        // expected values written as QVariant() hold.
        row.insert(ClinicColumns.at(i), v.isNull() ? QVariant() : v);
    }
    return row;
}

void updateClinic(const QVariantMap &values, int code = 1)
{
    // The assignments and their parameters are built in one pass, so placeholder and value stay
    // paired, and the code comes last for the WHERE clause. {{"Telefone", QVariant()}} gives "SET
    // Telefone = ?" with the parameters null and 1. The map must hold at least one column, or the
    // statement has nothing to set.
    QStringList sets;
    QVariantList params;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        // An invalid QVariant stands for NULL and gets the type of its column: int for Tipo and
        // Ativo, text for the rest. Another integer column that a test wants to empty has to be
        // added to this condition.
        params << (it.value().isValid() ? it.value() : (it.key() == QLatin1String("Tipo") || it.key() == QLatin1String("Ativo")
                                                            ? QVariant(QMetaType::fromType<int>())
                                                            : null()));
    }
    params << code;
    Database::run(QStringLiteral("UPDATE Cadastro_Empresas SET %1 WHERE Emp_Codigo = ?").arg(sets.join(QStringLiteral(", "))),
                  params);
}

// Reads one column of the settings table, without a WHERE clause, from the first row returned. The
// marker text keeps a missing row apart from a NULL, which comes back as an invalid QVariant.
QVariant setting(const QString &column)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT %1 FROM Utilitarios").arg(column));
    if (!q.next())
        return QStringLiteral("<no row>");
    const QVariant v = Database::readValue(q, 0);
    return v.isNull() ? QVariant() : v;
}

// CRM and CPF are derived from the code, so doctors with different codes differ in these too: code
// 2 gets CRM2 and CPF2.
void insertDoctor(int code, const QString &nome)
{
    Database::run(QStringLiteral("INSERT INTO Cadastro_Medicos (CodMedico, nome, CRM, cpf_medico, coordenador) VALUES (?, ?, ?, ?, ?)"),
                  {code, nome, QStringLiteral("CRM%1").arg(code), QStringLiteral("CPF%1").arg(code), 0});
}

// Every value is converted to a fixed type and the rows are ordered by code, so the whole list can
// be compared with a literal one. A null UF_CRM becomes an invalid QVariant.
QList<QVariantList> doctors()
{
    QList<QVariantList> rows;
    QSqlQuery q = Database::run(
        QStringLiteral("SELECT CodMedico, nome, CRM, cpf_medico, UF_CRM, coordenador FROM Cadastro_Medicos ORDER BY CodMedico"));
    while (q.next())
        rows << QVariantList{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).isNull() ? QVariant() : q.value(4), q.value(5).toInt()};
    return rows;
}

QList<int> doctorCodes()
{
    QList<int> codes;
    for (const QVariantList &row : doctors())
        codes << row.at(0).toInt();
    return codes;
}

// A picture of 40 × 30 pixels in a file of exactly `bytes` bytes (readers ignore what follows the picture).
QString makePicture(const QString &relative, qint64 bytes)
{
    // The file goes below the program folder, and missing folders on the way are created, as for
    // "Fotos/Logo Clínica.JPG".
    const QString path = ProgramFolder::file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // JPEG support in Qt is a plugin that may be absent; PNG data is then written under the same
    // file name.
    const bool jpeg = QImageWriter::supportedImageFormats().contains("jpg");
    picture.save(&buffer, jpeg ? "JPG" : "PNG");
    // Zeros fill the file up to the wanted size. A picture already larger is not cut, so `bytes`
    // must be at least the size of the encoded picture for the size to be exact.
    if (data.size() < bytes)
        data.append(QByteArray(bytes - data.size(), '\0'));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(data);
    return path;
}

// Fills in the administrator's login for the first clinic in the list and confirms it with a mouse
// click. It works on the first login window as well as on the one shown over a running session.
void logIn(FrmSenha *login)
{
    login->txtSenha[0]->setText(QStringLiteral("ADMINISTRADOR"));
    login->txtSenha[1]->setText(QStringLiteral("adm123"));
    login->ComboEmpresas->setCurrentIndex(0);
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
}

} // namespace

// The session's main window and the wizard under test are the state the helpers share. init() sets
// the main window, openForm() sets the form, and helpers that use the form need it to be open.
class TestFrmCadastroInicial : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // A QPointer turns null by itself when the form is destroyed, which is how closed() can tell.
    QPointer<frmCadastro_Inicial> form;

    // The form is opened by name through the main window, as a child of its MDI area, which sub()
    // relies on. A failed cast leaves the pointer null.
    frmCadastro_Inicial *openForm()
    {
        form = qobject_cast<frmCadastro_Inicial *>(main->showChild(QStringLiteral("frmCadastro_Inicial")));
        return form;
    }

    QMdiSubWindow *sub() const { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }

    // QApplication::focusWidget() and hasFocus() report a widget only while its window is active,
    // so tests that look at the focus or depend on it call this first.
    void focusWindow()
    {
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

    // Clicks the tab itself instead of setting the index: setting the index already shown signals
    // no change, whereas a click on the current tab still reaches the form.
    void clickTab(int index)
    {
        QTabBar *bar = form->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // Anterior, Próximo, Concluir.
    QList<bool> buttons() const
    {
        return {form->cmdAnterior->isEnabled(), form->cmdProximo->isEnabled(), form->cmdConcluir->isEnabled()};
    }

    // The two fields without which "Concluir" refuses: index 2 is the company's name, index 1 its
    // CNPJ.
    void fillCompany(const QString &name, const QString &cnpj)
    {
        form->txtFields[2]->setText(name);
        form->txtFields[1]->setText(cnpj);
    }

    // More than a query: it first carries out pending deletions. A window closed during a click is
    // only marked for deletion, and that would otherwise wait for the event loop. Once this
    // returns true, the form must not be used again.
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }

private slots:
    // Data added here form Qt Test's global table, so every test function runs once for each of
    // its rows, on top of the function's own data rows.
    void initTestCase_data() { TestDb::addEngines(); }

    // A low count makes each password hash cheap. It is set before the first init(), so it holds
    // for the whole run.
    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    void init()
    {
        // Tests compare absolute counts, such as one box shown or no end requests, so what an
        // earlier test left behind is cleared first. The database then has to be filled before a
        // session can be opened on it.
        resetSeams();
        Run::resetEndRequests();
        FrmSenha::resetRun();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        QVERIFY(openSession(main));
    }

    void cleanup()
    {
        closeSession();
    }

    // The fields show the lowest clinic row; the phone box shows what fits its mask.
    void opens_data()
    {
        QTest::addColumn<QVariant>("telefone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("masked text") << QVariant("(11)3333-4444") << "(11)3333-4444";
        QTest::newRow("ten bare digits") << QVariant("1133334444") << "(11)3333-4444";
        // The mask has room for ten digits, two for the area and eight for the number. Eleven do
        // not fit, and the box stays blank instead of showing the first ten.
        QTest::newRow("eleven bare digits") << QVariant("11988887777") << BlankPhone;
        QTest::newRow("a mobile's mask") << QVariant("(11)98888-7777") << BlankPhone;
        QTest::newRow("blank mask") << QVariant(BlankPhone) << BlankPhone;
        QTest::newRow("null") << QVariant() << BlankPhone;
    }
    void opens()
    {
        QFETCH(QVariant, telefone);
        QFETCH(QString, shown);
        // With a second clinic of code 5 present, the values checked below show that the form
        // picked code 1.
        LoginFixture::addCompany(5, QStringLiteral("OUTRA"));
        // The address is set to NULL to show that it appears as an empty text, checked below in
        // field 11.
        updateClinic({{"Razao_Social", "CLINICA X"}, {"CGC_CPF", "12.345"}, {"Cep", "01000"}, {"Endereco", QVariant()},
                      {"Bairro", "CENTRO"}, {"cidade", "SAO PAULO"}, {"UF", "SP"}, {"Email", "a@b.c"}, {"Telefone", telefone}});
        const QString wallpaper = makePicture(QStringLiteral("Parede.JPG"), 2000);
        // The logo's path names a file that is never created, while the wallpaper's file exists,
        // so both outcomes of loading a stored picture are seen in one opening.
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?, background = ?"),
                      {ProgramFolder::file(QStringLiteral("sumiu.jpg")), wallpaper});

        QVERIFY(openForm());
        QCOMPARE(form->windowTitle(), QStringLiteral("Configuração do Sistema"));
        QCOMPARE(form->SSTab1->currentIndex(), 0);
        QCOMPARE(form->SSTab1->count(), 4);
        QCOMPARE(buttons(), (QList<bool>{true, true, false}));
        QVERIFY(!form->chkDadosTeste->isChecked());
        QCOMPARE(form->txtFields[2]->text(), QStringLiteral("CLINICA X"));
        QCOMPARE(form->txtFields[1]->text(), QStringLiteral("12.345"));
        QCOMPARE(form->txtFields[13]->text(), QStringLiteral("01000"));
        QCOMPARE(form->txtFields[11]->text(), QString());
        QCOMPARE(form->txtFields[14]->text(), QStringLiteral("CENTRO"));
        QCOMPARE(form->txtFields[12]->text(), QStringLiteral("SAO PAULO"));
        QCOMPARE(form->txtFields[0]->text(), QStringLiteral("SP"));
        QCOMPARE(form->txtFields[10]->text(), QStringLiteral("a@b.c"));
        // displayText() includes the blanks of the mask; text() would leave them out, and a blank
        // box could not be compared with BlankPhone.
        QCOMPARE(form->MaskEdBox1[1]->displayText(), shown);

        // A stored logo whose file is gone: its path, no picture; the wallpaper's picture shows.
        QCOMPARE(form->txtLogomarca->text(), ProgramFolder::file(QStringLiteral("sumiu.jpg")));
        QVERIFY(form->imgLogo->pixmap().isNull());
        QCOMPARE(form->txtPapelParede->text(), wallpaper);
        QCOMPARE(form->imgPapelParede->pixmap().size(), QSize(40, 30));

        // A fixed window 1000 twips from the left and the top of the child area.
        const int offset = twipsToPixels(1000, form->logicalDpiX());
        const QSize area = main->mdiArea()->viewport()->size();
        // The expected offset is held inside the child area. A twip is 1/1440 inch, so 1000 twips
        // are about 67 pixels at 96 dpi. In an area 800 wide, a window 760 wide can move only 40,
        // so x is 40; a window wider than the area sits at 0.
        QCOMPARE(sub()->pos(), QPoint(qBound(0, offset, qMax(0, area.width() - sub()->width())),
                                      qBound(0, offset, qMax(0, area.height() - sub()->height()))));
        // Equal minimum and maximum sizes are what makes the window impossible to resize.
        QCOMPARE(form->minimumSize(), form->maximumSize());
    }

    void pagesAndTheTestDataBox()
    {
        openForm();
        // "Anterior" is enabled on the first page too, and a click there must stay on it.
        form->cmdAnterior->click();
        QCOMPARE(form->SSTab1->currentIndex(), 0);

        // The test-data box inverts the three buttons, each on its own.
        form->chkDadosTeste->click();
        QCOMPARE(buttons(), (QList<bool>{false, false, true}));
        form->chkDadosTeste->click();
        QCOMPARE(buttons(), (QList<bool>{true, true, false}));

        for (int page = 1; page <= 3; ++page) {
            // Checked before each step, so it is arriving on the last page, index 3, that enables
            // "Concluir", and none of the pages before it.
            QCOMPARE(form->cmdConcluir->isEnabled(), false);
            form->cmdProximo->click();
            QCOMPARE(form->SSTab1->currentIndex(), page);
        }
        QVERIFY(form->cmdConcluir->isEnabled());
        // On the last page "Próximo" stays enabled but goes no further.
        form->cmdProximo->click();
        QCOMPARE(form->SSTab1->currentIndex(), 3);
        form->cmdAnterior->click();
        QCOMPARE(form->SSTab1->currentIndex(), 2);
        QVERIFY(form->cmdConcluir->isEnabled());  // going back leaves it enabled

        // After page 4, the box disables all three; page 4's tab enables "Concluir" again.
        form->chkDadosTeste->click();
        QCOMPARE(buttons(), (QList<bool>{false, false, false}));
        // Another page's tab changes the page and leaves the buttons alone.
        clickTab(1);
        QCOMPARE(buttons(), (QList<bool>{false, false, false}));
        clickTab(3);
        QCOMPARE(buttons(), (QList<bool>{false, false, true}));
        clickTab(3);  // the page already shown, selected again by its tab
        QCOMPARE(buttons(), (QList<bool>{false, false, true}));
        // The box inverts whatever state it finds, without regard to the page: {false, false,
        // true} becomes {true, true, false} although page 4 is showing, so "Concluir" needs one
        // more click on the tab.
        form->chkDadosTeste->click();
        QCOMPARE(buttons(), (QList<bool>{true, true, false}));
        clickTab(3);
        QCOMPARE(buttons(), (QList<bool>{true, true, true}));
    }

    void cepTakesOnlyDigits()
    {
        openForm();
        focusWindow();
        form->SSTab1->setCurrentIndex(1);
        form->txtFields[13]->setFocus();
        // Real key presses are sent so that they pass the box's key handling. The letter, hyphen,
        // blank and dot are dropped, which leaves 01310.
        QTest::keyClicks(form->txtFields[13], QStringLiteral("01a-3 1.0"));
        QCOMPARE(form->txtFields[13]->text(), QStringLiteral("01310"));
        // Editing keys must get through although they are not digits. Backspace leaves 0131, Left
        // puts the cursor before the last 1, and Delete removes it, leaving 013.
        QTest::keyClick(form->txtFields[13], Qt::Key_Backspace);
        QTest::keyClick(form->txtFields[13], Qt::Key_Left);
        QTest::keyClick(form->txtFields[13], Qt::Key_Delete);
        QCOMPARE(form->txtFields[13]->text(), QStringLiteral("013"));
    }

    void concluirRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // With both fields missing, only the name is reported, since it is checked first. The last
        // column is the index in txtFields of the box that gets the focus.
        QTest::newRow("no name, no CNPJ") << "" << "" << "Você precisa informar o nome da empresa!" << 2;
        // Three blanks count as a name given, so the check goes on to the CNPJ.
        QTest::newRow("a name of blanks") << "   " << "" << "Você precisa informar o CNPJ da empresa!" << 1;
    }
    void concluirRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, cnpj);
        QFETCH(QString, message);
        QFETCH(int, focus);
        openForm();
        focusWindow();
        const QVariantMap before = clinicRow();
        fillCompany(name, cnpj);
        // The last page enables "Concluir", and starting from there lets the return to the first
        // page be seen.
        clickTab(3);
        // Queued beforehand, because the box opens and is answered inside the click.
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdConcluir->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, Atencao, message);
        QCOMPARE(form->SSTab1->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), form->txtFields[focus]);
        QVERIFY(!closed());
        QCOMPARE(clinicRow(), before);
        QCOMPARE(setting(QStringLiteral("config_inicial_concluida")).toInt(), 0);
    }

    // "Concluir" writes what the wizard shows; the columns it does not show keep what the clinic record holds,
    // and take a fixed value only where they are empty.
    void concluirWritesWhatItShows_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("expected");
        // Each value differs from the one written into an empty column. The zeros matter most:
        // Tipo and Ativo would become 1 if a stored 0 were taken for empty.
        const QVariantMap kept{{"Atividade", "MEDICINA"}, {"Nome_Fantasia", "FANTASIA PROPRIA"}, {"Razao_Social", "RAZAO ANTIGA"},
                               {"Pais", "ARGENTINA"}, {"Tipo", 0}, {"Inscrição", "123"}, {"Celular", "(11)98888-7777"},
                               {"fax", "(11)3333-0000"}, {"Anotacoes", "nota"}, {"Ativo", 0}};
        QVariantMap keptExpected = kept;
        keptExpected.insert("Razao_Social", "CLÍNICA NOVA LTDA");
        QTest::newRow("kept by the clinic record") << kept << keptExpected;

        QVariantMap following = kept;
        // A trade name equal to the old legal name is taken to follow it, so it changes along with
        // it. In the row above the two differ, and the trade name stays.
        following.insert("Nome_Fantasia", "RAZAO ANTIGA");
        QVariantMap followingExpected = keptExpected;
        followingExpected.insert("Nome_Fantasia", "CLÍNICA NOVA LTDA");
        QTest::newRow("trade name following the legal name") << following << followingExpected;

        // NULL, an empty text and a text of blanks all count as empty. Inscrição and Anotacoes
        // have no fixed value and stay NULL, while the phone columns receive their blank masks.
        const QVariantMap empty{{"Atividade", QVariant()}, {"Nome_Fantasia", "  "}, {"Razao_Social", QVariant()},
                                {"Pais", ""}, {"Tipo", QVariant()}, {"Inscrição", QVariant()}, {"Celular", QVariant()},
                                {"fax", ""}, {"Anotacoes", QVariant()}, {"Ativo", QVariant()}};
        const QVariantMap emptyExpected{{"Atividade", "Segurança do Trabalho"}, {"Nome_Fantasia", "CLÍNICA NOVA LTDA"},
                                        {"Razao_Social", "CLÍNICA NOVA LTDA"}, {"Pais", "Brasil"}, {"Tipo", 1},
                                        {"Inscrição", QVariant()}, {"Celular", BlankMobile}, {"fax", BlankPhone},
                                        {"Anotacoes", QVariant()}, {"Ativo", 1}};
        QTest::newRow("empty columns") << empty << emptyExpected;
    }
    void concluirWritesWhatItShows()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, expected);
        // A second clinic shows that only the row the wizard loaded is written; it is compared
        // whole at the end.
        LoginFixture::addCompany(7, QStringLiteral("OUTRA"));
        updateClinic(stored);
        updateClinic({{"certificado_arquivo", "/certs/Clinica.pfx"}, {"certificado_senha", "cifrada"}, {"certificado_ambiente", 1}});
        const QVariantMap other = clinicRow(7);

        openForm();
        // The input mixes cases and blanks to show what storing does to it. Names and address turn
        // to capitals, accents included, and the e-mail to small letters. Outer blanks stay in the
        // address, but a field of nothing except blanks, like the district, becomes NULL.
        fillCompany(QStringLiteral("clínica nova ltda"), QStringLiteral("12.345.678/0001-90"));
        form->txtFields[10]->setText(QStringLiteral("Contato@Clinica.COM"));
        form->txtFields[11]->setText(QStringLiteral(" rua a, 10 "));
        form->txtFields[14]->setText(QStringLiteral("   "));
        form->txtFields[12]->setText(QStringLiteral("são paulo"));
        form->txtFields[0]->setText(QStringLiteral("sp"));
        form->txtFields[13]->setText(QString());
        form->MaskEdBox1[1]->setText(QStringLiteral("1133334444"));
        // Paths keep their letter case, and a wallpaper path of blanks is stored as NULL.
        form->txtLogomarca->setText(QStringLiteral("/Imagens/Logo.JPG"));
        form->txtPapelParede->setText(QStringLiteral("  "));
        clickTab(3);
        form->cmdConcluir->click();
        QVERIFY(MessageBoxes::shown().isEmpty());
        QVERIFY(closed());

        // The data row gives the columns the wizard does not show, plus the legal name; what was
        // typed above and the certificate columns are the same for every row and are added here.
        QVariantMap want = expected;
        want.insert("Emp_Codigo", 1);
        want.insert("CGC_CPF", "12.345.678/0001-90");
        want.insert("Email", "contato@clinica.com");
        want.insert("Endereco", " RUA A, 10 ");
        want.insert("Bairro", QVariant());
        want.insert("cidade", "SÃO PAULO");
        want.insert("UF", "SP");
        want.insert("Cep", QVariant());
        want.insert("Telefone", "(11)3333-4444");
        want.insert("certificado_arquivo", "/certs/Clinica.pfx");
        want.insert("certificado_senha", "cifrada");
        want.insert("certificado_ambiente", 1);
        const QVariantMap row = clinicRow();
        // Comparing column by column lets a failure name the column and both values, which a
        // comparison of whole maps would not.
        for (const QString &column : ClinicColumns) {
            const QString values = QStringLiteral("%1: stored \"%2\", expected \"%3\"")
                                       .arg(column, row.value(column).toString(), want.value(column).toString());
            QVERIFY2(row.value(column) == want.value(column), qPrintable(values));
        }
        QCOMPARE(clinicRow(7), other);
        QCOMPARE(setting(QStringLiteral("logomarca")), QVariant(QStringLiteral("/Imagens/Logo.JPG")));
        QCOMPARE(setting(QStringLiteral("background")), QVariant());
        QCOMPARE(setting(QStringLiteral("config_inicial_concluida")).toInt(), 1);
    }

    // What is typed into a box is kept up to what its column holds, so that the same input is stored alike
    // on both engines: PostgreSQL refuses a longer text, which SQLite would store whole.
    void boxesHoldWhatTheirColumnsHold_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("typed");  // one character, typed twelve times more than the column holds
        QTest::addColumn<QString>("stored");  // that character as the column receives it
        // For a width of 20, 32 characters are typed and 20 must remain, both in the box and in
        // the column.
        QTest::newRow("CNPJ") << 0 << 1 << "CGC_CPF" << 20 << "9" << "9";
        QTest::newRow("CEP") << 1 << 13 << "Cep" << 20 << "1" << "1";
        QTest::newRow("district") << 1 << 14 << "Bairro" << 100 << "b" << "B";
        QTest::newRow("e-mail") << 1 << 10 << "Email" << 150 << "E" << "e";
    }
    void boxesHoldWhatTheirColumnsHold()
    {
        QFETCH(int, page);
        QFETCH(int, box);
        QFETCH(QString, column);
        QFETCH(int, width);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        openForm();
        // Fills the mandatory fields first, so that "Concluir" goes through; in the CNPJ row the
        // value is then replaced by the long one.
        fillCompany(QStringLiteral("CLÍNICA NOVA"), QStringLiteral("12.345.678/0001-90"));
        clickTab(page);
        QLineEdit *edit = form->txtFields[box];
        // The box opens with the stored value, which would otherwise take up part of the width.
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, typed.repeated(width + 12));
        // The box still shows the characters as typed; the change of case, such as b to B, appears
        // only in the stored value.
        QCOMPARE(edit->text(), typed.repeated(width));
        clickTab(3);
        form->cmdConcluir->click();
        QVERIFY(MessageBoxes::shown().isEmpty());
        QVERIFY(closed());
        QCOMPARE(clinicRow().value(column).toString(), stored.repeated(width));
    }

    void phoneStored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");  // "<keep>": the box as it opened
        QTest::addColumn<QString>("expected");
        // An emptied phone is stored as the blank mask, not as NULL.
        QTest::newRow("emptied") << QVariant("(11)3333-4444") << "" << BlankPhone;
        QTest::newRow("never given") << QVariant() << "<keep>" << BlankPhone;
        QTest::newRow("some digits") << QVariant() << "11" << "(11)    -    ";
        // The box opens blank because the stored number does not fit its mask. Left untouched, it
        // must not overwrite that number, whereas the box emptied in the first row does. Saving
        // therefore has to tell an untouched box from one that was changed.
        QTest::newRow("a phone the box cannot show stays") << QVariant("(11)98888-7777") << "<keep>" << "(11)98888-7777";
        QTest::newRow("replaced by a typed one") << QVariant("(11)98888-7777") << "2122223333" << "(21)2222-3333";
    }
    void phoneStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        updateClinic({{"Telefone", stored}});
        openForm();
        fillCompany(QStringLiteral("CLINICA"), QStringLiteral("1"));
        // Even setting an empty text counts as a change, so "<keep>" skips the call altogether.
        if (typed != QLatin1String("<keep>"))
            form->MaskEdBox1[1]->setText(typed);
        clickTab(3);
        form->cmdConcluir->click();
        QVERIFY(closed());
        QCOMPARE(clinicRow().value(QStringLiteral("Telefone")).toString(), expected);
    }

    // The phone box as a newcomer uses it: a click in its middle, past the blank mask, then the digits typed,
    // or a phone copied from an e-mail or a spreadsheet pasted; it is stored as given. A pasted one that does
    // not fit leaves the box, and the stored phone, blank.
    void phoneGivenAfterAClickInItsMiddle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        // Each row uses either typing or pasting and leaves the other text empty.
        QTest::newRow("typed") << "1133334444" << "" << "(11)3333-4444";
        QTest::newRow("pasted, formatted") << "" << "(11) 3285-1234" << "(11)3285-1234";
        QTest::newRow("pasted, blanks") << "" << "11 3285 1234" << "(11)3285-1234";
        QTest::newRow("pasted, digits only") << "" << "1132851234" << "(11)3285-1234";
        // The country code makes twelve digits, more than the ten the mask takes. The whole paste
        // is dropped, instead of a wrong number being made from its first ten digits.
        QTest::newRow("pasted with the country code") << "" << "+55 11 3285-1234" << BlankPhone;
    }
    void phoneGivenAfterAClickInItsMiddle()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        updateClinic({{"Telefone", QVariant()}});
        openForm();
        focusWindow();
        fillCompany(QStringLiteral("CLINICA"), QStringLiteral("1"));
        clickTab(1);
        QLineEdit *phone = form->MaskEdBox1[1];
        QCOMPARE(phone->displayText(), BlankPhone);
        // Makes sure the middle of the box lies beyond the end of the mask. In a narrower box the
        // click would land inside it, and the case meant here would not be tested.
        QVERIFY(phone->fontMetrics().horizontalAdvance(BlankPhone) < phone->width() / 2);
        QTest::mouseClick(phone, Qt::LeftButton, {}, phone->rect().center());
        QVERIFY(phone->hasFocus());
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            // Pasting goes through the clipboard and the keyboard shortcut, the way a user does
            // it, and not through setText(). With nothing to type, the key clicks that follow do
            // nothing.
            QTest::keyClick(phone, Qt::Key_V, Qt::ControlModifier);
        }
        QTest::keyClicks(phone, typed);
        QCOMPARE(phone->displayText(), stored);
        clickTab(3);
        form->cmdConcluir->click();
        QVERIFY(closed());
        QCOMPARE(clinicRow().value(QStringLiteral("Telefone")).toString(), stored);
    }

    // With the test-data box checked the fields are written and the set-up stays undone.
    void testDataLeavesTheSetUpUndone()
    {
        openForm();
        // The starting row's test data are complete enough to finish with, CNPJ included.
        QCOMPARE(form->txtFields[1]->text(), QStringLiteral("11.222.333/0001-81"));
        // The box enables "Concluir" on the first page, so the wizard can be finished without
        // visiting the others.
        form->chkDadosTeste->click();
        form->cmdConcluir->click();
        QVERIFY(closed());
        QCOMPARE(clinicRow().value(QStringLiteral("Razao_Social")), QVariant(QStringLiteral("CLÍNICA DE TESTE")));
        QCOMPARE(clinicRow().value(QStringLiteral("CGC_CPF")), QVariant(QStringLiteral("11.222.333/0001-81")));
        QCOMPARE(setting(QStringLiteral("config_inicial_concluida")).toInt(), 0);
    }

    // The clinic row, the pictures and the mark go together: a failure leaves all of them, and the window open.
    void failingConcluirWritesNothing()
    {
        openForm();
        const QVariantMap before = clinicRow();
        fillCompany(QStringLiteral("NOVA"), QStringLiteral("99"));
        // Dropped only after the form has loaded its settings. The clinic's table is intact, so
        // its row can be written, while writing the settings must fail; an unchanged clinic row
        // then shows that both belong to one transaction.
        Database::run(QStringLiteral("DROP TABLE Utilitarios"));
        MessageBoxes::answer(MsgResult::Ok);
        form->chkDadosTeste->click();
        form->cmdConcluir->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        // Only the beginning is compared, since what follows carries the database's own error.
        QVERIFY(MessageBoxes::last().text.startsWith(QStringLiteral("Código do Erro: ")));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Critical);
        QVERIFY(!closed());
        QCOMPARE(form->txtFields[2]->text(), QStringLiteral("NOVA"));
        QCOMPARE(clinicRow(), before);
    }

    void choosePicture_data()
    {
        QTest::addColumn<bool>("wallpaper");
        QTest::addColumn<qint64>("bytes");  // -1: the dialog is cancelled
        QTest::addColumn<bool>("accepted");
        // The limit is inclusive: 500 × 1024 = 512,000 bytes are accepted and 512,001 refused.
        QTest::newRow("logo at the limit") << false << qint64(500 * 1024) << true;
        QTest::newRow("logo one byte over") << false << qint64(500 * 1024 + 1) << false;
        QTest::newRow("logo cancelled") << false << qint64(-1) << false;
        QTest::newRow("wallpaper at the limit") << true << qint64(500 * 1024) << true;
        QTest::newRow("wallpaper one byte over") << true << qint64(500 * 1024 + 1) << false;
    }
    void choosePicture()
    {
        QFETCH(bool, wallpaper);
        QFETCH(qint64, bytes);
        QFETCH(bool, accepted);
        // This file is never created, so the previews start empty, and a picture seen later can
        // only come from the choice made in the dialog.
        const QString stored = ProgramFolder::file(QStringLiteral("antiga.jpg"));
        Database::run(QStringLiteral("UPDATE Utilitarios SET logomarca = ?, background = ?"), {stored, stored});
        const QString file = bytes < 0 ? QString() : makePicture(QStringLiteral("Fotos/Logo Clínica.JPG"), bytes);
        openForm();
        auto *area = qobject_cast<WallpaperArea *>(main->mdiArea());
        // Measured after the form has opened and before anything is chosen, as the size to expect
        // whenever the wallpaper must not change.
        const QSize builtIn = area->wallpaper().size();
        QLineEdit *path = wallpaper ? form->txtPapelParede : form->txtLogomarca;
        QLabel *preview = wallpaper ? form->imgPapelParede : form->imgLogo;

        // The current folder is moved elsewhere first, so that finding it at the program folder
        // afterwards shows that the form put it there.
        QDir::setCurrent(QDir::tempPath());
        FileDialogs::answer(file);
        // An answer is queued only for the row where a box is due; a cancelled dialog brings up
        // none.
        if (bytes > 0 && !accepted)
            MessageBoxes::answer(MsgResult::Ok);
        (wallpaper ? form->cmdPapelParede : form->cmdLogomarca)->click();

        QCOMPARE(FileDialogs::shown().size(), 1);
        const FileDialogCall call = FileDialogs::shown().constFirst();
        QCOMPARE(call.kind, FileDialogKind::Open);
        QCOMPARE(call.caption, wallpaper ? QStringLiteral("Localizar papel de parede...") : QStringLiteral("Localizar logomarca da empresa..."));
        QCOMPARE(call.folder, ProgramFolder::path());
        QCOMPARE(QDir::current(), QDir(ProgramFolder::path()));  // whatever the outcome

        if (accepted) {
            QVERIFY(MessageBoxes::shown().isEmpty());
            QCOMPARE(path->text(), file);  // exactly as chosen, letter case included
            QCOMPARE(preview->pixmap().size(), QSize(40, 30));
        } else {
            if (bytes > 0) {
                QCOMPARE(MessageBoxes::shown().size(), 1);
                expectBox(0, MsgIcon::Information, Atencao, QStringLiteral("O tamanho máximo da imagem deve ser 500 kb!"));
            }
            QCOMPARE(path->text(), stored);
            QVERIFY(preview->pixmap().isNull());
        }
        // A wallpaper shows at once in the main window and stays there after the wizard closes unsaved.
        QCOMPARE(area->wallpaper().size(), wallpaper && accepted ? QSize(40, 30) : builtIn);
        // Closes the window without "Concluir", so both stored paths must still be the old ones,
        // even after a wallpaper was accepted and shown.
        sub()->close();
        QVERIFY(closed());
        QCOMPARE(area->wallpaper().size(), wallpaper && accepted ? QSize(40, 30) : builtIn);
        QCOMPARE(setting(QStringLiteral("background")), QVariant(stored));
        QCOMPARE(setting(QStringLiteral("logomarca")), QVariant(stored));
    }

    void addDoctor_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("crm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // The checks run in the order name, CPF, CRM, so each row fills in the fields before the
        // one it leaves out. Here a text of blanks counts as missing, unlike the company's name.
        QTest::newRow("no name") << " " << "" << "" << "Você precisa informar o nome!" << 4;
        QTest::newRow("no CPF") << "Dr. A" << "  " << "" << "Você precisa informar o CPF!" << 5;
        QTest::newRow("no CRM") << "Dr. A" << "123" << "" << "Você precisa informar o CRM!" << 6;
    }
    void addDoctor()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cpf);
        QFETCH(QString, crm);
        QFETCH(QString, message);
        QFETCH(int, focus);
        openForm();
        focusWindow();
        form->SSTab1->setCurrentIndex(2);
        form->txtFields[4]->setText(nome);
        form->txtFields[5]->setText(cpf);
        form->txtFields[6]->setText(crm);
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdIncluirMedico->click();
        expectBox(0, MsgIcon::Information, Atencao, message);
        QCOMPARE(QApplication::focusWidget(), form->txtFields[focus]);
        QVERIFY(doctors().isEmpty());
    }

    void addDoctors()
    {
        openForm();
        form->SSTab1->setCurrentIndex(2);
        form->txtFields[4]->setText(QStringLiteral("dra. ana"));
        form->txtFields[5]->setText(QStringLiteral("123.456.789-09"));
        form->txtFields[6]->setText(QStringLiteral("12345"));
        form->cmdIncluirMedico->click();
        form->txtFields[4]->setText(QStringLiteral("Dr. Beto"));
        form->txtFields[5]->setText(QStringLiteral("987"));
        form->txtFields[6]->setText(QStringLiteral("crm-2"));
        form->chkCoordenador->setChecked(true);
        form->cmdIncluirMedico->click();
        QVERIFY(MessageBoxes::shown().isEmpty());
        // Codes are given out from 1 upwards. The name is stored in capitals, while the CRM and
        // CPF stay as typed, as "crm-2" shows; UF_CRM stays NULL, and the box for the coordinator
        // becomes 0 or 1.
        QCOMPARE(doctors(), (QList<QVariantList>{{1, "DRA. ANA", "12345", "123.456.789-09", QVariant(), 0},
                                                  {2, "DR. BETO", "crm-2", "987", QVariant(), 1}}));
        for (int i : {4, 5, 6})
            QCOMPARE(form->txtFields[i]->text(), QString());
        QVERIFY(!form->chkCoordenador->isChecked());

        // The grid shows the name, the CRM and the CPF under the column names.
        QTableWidget *grid = form->gridMedicos;
        QCOMPARE(grid->rowCount(), 2);
        // Only the headings of visible columns are collected. The grid also has a hidden column 0,
        // from which deleteDoctor() reads the code, so the name is in column 1.
        QStringList visible;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                visible << grid->horizontalHeaderItem(c)->text();
        QCOMPARE(visible, (QStringList{"nome", "CRM", "cpf_medico"}));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("DR. BETO"));

        // Beyond the largest code the addition is refused, saying so, and what was typed stays.
        Database::run(QStringLiteral("UPDATE Cadastro_Medicos SET CodMedico = 32767 WHERE CodMedico = 2"));
        form->txtFields[4]->setText(QStringLiteral("Dr. Caio"));
        form->txtFields[5]->setText(QStringLiteral("1"));
        form->txtFields[6]->setText(QStringLiteral("2"));
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdIncluirMedico->click();
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("Não há mais códigos livres para o médico (o maior código possível, 32.767, já foi "
                                 "usado). Os dados digitados foram mantidos."));
        QCOMPARE(form->txtFields[4]->text(), QStringLiteral("Dr. Caio"));
        QCOMPARE(doctorCodes(), (QList<int>{1, 32767}));
    }

    void deleteDoctor_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("document");  // a table whose row names the selected doctor
        QTest::addColumn<int>("answer");         // the confirmation: Yes (1), No (0), none asked (-1)
        QTest::addColumn<QList<int>>("remaining");
        QTest::addColumn<int>("selected");       // the code of the doctor selected afterwards
        // Row 2 holds code 3. With the last row gone, the selection falls back to the new last
        // one, code 2.
        QTest::newRow("the last of several") << 2 << "" << 1 << QList<int>{1, 2} << 2;
        // The doctor after the deleted one moves up into its row and becomes the selected one,
        // here code 3 in row 1.
        QTest::newRow("one in the middle") << 1 << "" << 1 << QList<int>{1, 3} << 3;
        QTest::newRow("answered No") << 1 << "" << 0 << QList<int>{1, 2, 3} << 2;
        // A doctor named in a document is refused before any confirmation is asked, so the refusal
        // is the only box.
        QTest::newRow("named by a certificate") << 1 << "ASO" << -1 << QList<int>{1, 2, 3} << 2;
        QTest::newRow("named by a referral") << 0 << "Encaminhamento" << -1 << QList<int>{1, 2, 3} << 1;
    }
    void deleteDoctor()
    {
        QFETCH(int, row);
        QFETCH(QString, document);
        QFETCH(int, answer);
        QFETCH(QList<int>, remaining);
        QFETCH(int, selected);
        for (int code = 1; code <= 3; ++code)
            insertDoctor(code, QStringLiteral("DR %1").arg(code));
        // Codes 1 to 3 are listed in order, so the doctor in grid row 1 has code 2, hence row + 1.
        // The table's name is put into the text because it cannot be bound.
        if (!document.isEmpty())
            Database::run(QStringLiteral("INSERT INTO %1 (codigo_medico) VALUES (?)").arg(document), {row + 1});
        openForm();
        form->SSTab1->setCurrentIndex(2);
        form->gridMedicos->setCurrentCell(row, 1);
        // The box to expect differs by case: a question answered with Yes or No, or a refusal that
        // takes only OK.
        if (answer >= 0)
            MessageBoxes::answer(answer ? MsgResult::Yes : MsgResult::No);
        else
            MessageBoxes::answer(MsgResult::Ok);
        form->cmdExcluirMedico->click();

        QCOMPARE(MessageBoxes::shown().size(), 1);
        if (answer >= 0)
            expectBox(0, MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                      QStringLiteral("Deseja apagar o médico selecionado?"), MsgButtons::YesNo);
        else
            expectBox(0, MsgIcon::Exclamation, Atencao,
                      QStringLiteral("Não é possível excluir este médico pois já existem ASOs ou Exames cadastrados para ele!"));
        QCOMPARE(doctorCodes(), remaining);
        QCOMPARE(form->gridMedicos->rowCount(), remaining.size());
        const int current = form->gridMedicos->currentRow();
        // The grid's current row and the record the data control stands on must name the same
        // doctor, since a further deletion would act on the selected one.
        QCOMPARE(form->gridMedicos->item(current, 0)->text().toInt(), selected);
        QCOMPARE(form->adoMedicos->recordset()->key().toInt(), selected);
    }

    void deleteWithoutDoctors()
    {
        openForm();
        // Without doctors there is nothing to confirm, so a single notice appears and no question.
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdExcluirMedico->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(0, MsgIcon::Information, Atencao, QStringLiteral("Não há médicos para excluir!"));
    }

    // A new installation: the administrator's first login, the terms, the wizard over the home page and the
    // support panel, and a configured clinic that the next login offers without the wizard.
    void newInstallation()
    {
        // init() has already opened a session with its own main window. That one is discarded, so
        // that the first login brings up a new one; `main` must not be used until it is set again
        // below.
        WindowRegistry::discardMainWindow();
        FrmSenha *login = FrmSenha::showFirstLogin();
        QCOMPARE(login->ComboEmpresas->itemText(0), QStringLiteral("CLÍNICA DE TESTE"));
        // Registered before the login, because the terms appear as a modal dialog that holds up
        // logIn() until it is closed.
        whenModal([](QWidget *modal) {
            auto *terms = qobject_cast<frmTermosSoftware *>(modal);
            QVERIFY(terms);
            QTest::mouseClick(terms->chkAceite, Qt::LeftButton);
            QTest::mouseClick(terms->cmdAceitar, Qt::LeftButton);
        });
        logIn(login);
        main = dynamic_cast<MDIPrincipal *>(WindowRegistry::existingMainWindow());
        QVERIFY(main && main->isVisible());
        // Stacking order runs from the bottom to the top, so the last name, the wizard, is the
        // window in front.
        QStringList stacking;
        for (QMdiSubWindow *s : main->mdiArea()->subWindowList(QMdiArea::StackingOrder))
            stacking << s->widget()->objectName();
        QCOMPARE(stacking, (QStringList{"frmAcessoRapido", "frmSuporte", "frmCadastro_Inicial"}));
        // The login itself has opened the wizard here, so the form is looked up instead of being
        // opened by openForm().
        form = qobject_cast<frmCadastro_Inicial *>(main->childWindow(QStringLiteral("frmCadastro_Inicial")));
        QVERIFY(form);

        fillCompany(QStringLiteral("Clínica Vida"), QStringLiteral("11.222.333/0001-44"));
        // Pages are turned with "Próximo" as a user would, and the third step reaches the last
        // page, which enables "Concluir".
        form->cmdProximo->click();
        form->txtFields[11]->setText(QStringLiteral("Av. Central, 1"));
        form->txtFields[12]->setText(QStringLiteral("Campinas"));
        form->txtFields[0]->setText(QStringLiteral("SP"));
        form->cmdProximo->click();
        form->txtFields[4]->setText(QStringLiteral("Dra. Lia"));
        form->txtFields[5]->setText(QStringLiteral("111.222.333-44"));
        form->txtFields[6]->setText(QStringLiteral("5555"));
        form->chkCoordenador->setChecked(true);
        form->cmdIncluirMedico->click();
        form->cmdProximo->click();
        const QString logo = makePicture(QStringLiteral("Logo.jpg"), 3000);
        FileDialogs::answer(logo);
        form->cmdLogomarca->click();
        form->cmdConcluir->click();
        QVERIFY(MessageBoxes::shown().isEmpty());
        QVERIFY(closed());

        const QVariantMap clinic = clinicRow();
        QCOMPARE(clinic.value("Nome_Fantasia"), QVariant(QStringLiteral("CLÍNICA VIDA")));
        QCOMPARE(clinic.value("Razao_Social"), QVariant(QStringLiteral("CLÍNICA VIDA")));
        QCOMPARE(clinic.value("CGC_CPF"), QVariant(QStringLiteral("11.222.333/0001-44")));
        QCOMPARE(clinic.value("Endereco"), QVariant(QStringLiteral("AV. CENTRAL, 1")));
        QCOMPARE(clinic.value("cidade"), QVariant(QStringLiteral("CAMPINAS")));
        QCOMPARE(doctors(), (QList<QVariantList>{{1, "DRA. LIA", "5555", "111.222.333-44", QVariant(), 1}}));
        QCOMPARE(setting(QStringLiteral("logomarca")), QVariant(logo));
        QCOMPARE(setting(QStringLiteral("config_inicial_concluida")).toInt(), 1);

        // The next login offers the clinic by its name and no longer opens the wizard.
        whenModal([](QWidget *modal) {
            auto *again = qobject_cast<FrmSenha *>(modal);
            QVERIFY(again);
            QCOMPARE(again->ComboEmpresas->itemText(0), QStringLiteral("CLÍNICA VIDA"));
            logIn(again);
        });
        QVERIFY(FrmSenha::showOverSession());
        QVERIFY(!main->childWindow(QStringLiteral("frmCadastro_Inicial")));
        // The count was reset in init(), so zero means that neither login asked the program to
        // end.
        QCOMPARE(Run::endRequests(), 0);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the code moc
// generates for it has to be included here, after the class.
TALVORA_TEST_MAIN(TestFrmCadastroInicial)
#include "tst_frmcadastro_inicial.moc"
