/*
 * Drives the exam catalogue window through its real widgets and compares what it shows with what
 * the database then holds. Before a test, init clears the shared seams and builds a new database.
 * The test then usually inserts its rows, calls openForm to put the window inside the main MDI
 * window, and works it by clicks, key strokes or direct field changes. Rows have to be in place
 * before openForm if the window is to show them from the start. Message boxes are answered in
 * advance and counted afterwards, so an unexpected box shows up as a wrong count. The helpers
 * expectBrowsing and expectAltering describe the two states between which the window's buttons
 * move it.
 */
#include "common/datacontrol.h"
#include "common/formulariocadastro.h"
#include "common/navigation.h"
#include "common/recordset.h"
#include "common/searchhandoff.h"
#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/operatorpassword.h"
#include "foundation/principal.h"
#include "foundation/schemadefinition.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/units.h"
#include "registries/clinic/cataloguewindows.h"
#include "registries/clinic/frmexames.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTableView>

using namespace talvora;
using namespace talvora::test;

namespace {

const QString Advice = QStringLiteral("Se o erro persistir contate o desenvolvedor do software...");
// Positions in txtFields and lblLabels. The first three also match the grid's columns, but the
// later ones drift apart: ESocial is 4 here, while the grid has the type in column 4, the hidden
// provider in 5 and the eSocial code in 6. Tests therefore give grid columns as plain numbers.
enum { Codigo, Descricao, VlrExame, VlrCusto, ESocial };

// Uses the one text for both the legal and the trade name, so a test can look a provider up in the
// combo box whichever of the two the window lists.
void insertProvider(int code, const QString &razao)
{
    Database::run(QStringLiteral("INSERT INTO Cadastro_Prestadoras (Emp_Codigo, Razao_Social, Nome_Fantasia) VALUES (?, ?, ?)"),
                  {code, razao, razao});
}

// Leaving out eSocial passes an invalid QVariant, which stands for a Null code rather than an
// empty text.
int insertExam(const QString &descricao, double valor, double custo, const QVariant &tipo, int prestadora,
               const QVariant &eSocial = QVariant())
{
    Database::run(QStringLiteral("INSERT INTO Cadastro_Exames (Descricao, VlrExame, VlrCusto, TipoExame, Prestadora, "
                                 "Codigo_eSocial) VALUES (?, ?, ?, ?, ?, ?)"),
                  {descricao, valor, custo, tipo, prestadora, eSocial});
    // The highest code is the row just inserted only while codes rise with each insertion and
    // nobody else writes to the table, as in a test's own database.
    return Principal::RetornaInteiroSQL(QStringLiteral("SELECT MAX(CodExame) FROM Cadastro_Exames"));
}

// Providers 2 "Alfa Clínica" (two exams), 3 "Meio Imagem" (none) and 1 "Zeta Laboratório" (two exams);
// exams 1 to 4, "Audiometria" under two providers.
void insertCatalogue()
{
    // The providers go in with codes in the reverse of a name order at both ends: Zeta has 1 and
    // Alfa has 2. A window that listed them by code would start with Zeta and fail the opening
    // test.
    insertProvider(1, QStringLiteral("Zeta Laboratório"));
    insertProvider(2, QStringLiteral("Alfa Clínica"));
    insertProvider(3, QStringLiteral("Meio Imagem"));
    // The insertion order fixes the codes that the tests rely on: Hemograma 1, Audiometria 2, Raio
    // X 3 and the second Audiometria 4. Adding an exam in between would shift the expected codes
    // across the tests.
    insertExam(QStringLiteral("Hemograma"), 12.5, 4.25, QStringLiteral("LABO"), 2, QStringLiteral("0693"));
    insertExam(QStringLiteral("Audiometria"), 1234.5, 300, QStringLiteral("AVALIACAO"), 2);
    // The cost has three decimals on purpose of the edit tests: it has to come up as "35,125" and
    // be saved as 35.125, which a field cut to cents would lose.
    insertExam(QStringLiteral("Raio X"), 80, 35.125, QStringLiteral("IMAGEM"), 1, QStringLiteral("0583"));
    // XYZ is none of the four types the window offers, which gives editsTheGridRow a stored value
    // that the list cannot select.
    insertExam(QStringLiteral("Audiometria"), 40, 20, QStringLiteral("XYZ"), 1);
}

// The values stay QVariants so that a test can tell a Null column from an empty text, a difference
// that toString would hide.
struct Exam
{
    QVariant descricao, vlrExame, vlrCusto, tipo, prestadora, eSocial;
};

// Reads the row straight from the table, past the window and its recordsets, so the tests compare
// with what was really stored. A code without a row gives nullopt.
std::optional<Exam> storedExam(int code)
{
    QSqlQuery q = Database::run(QStringLiteral("SELECT Descricao, VlrExame, VlrCusto, TipoExame, Prestadora, Codigo_eSocial "
                                               "FROM Cadastro_Exames WHERE CodExame = ?"),
                                {code});
    if (!q.next())
        return std::nullopt;
    // The column numbers follow the SELECT list, and the values fill Exam by position. A change to
    // the order in one of the three places needs the same change in the others.
    return Exam{Database::readValue(q, 0), Database::readValue(q, 1), Database::readValue(q, 2),
                Database::readValue(q, 3), Database::readValue(q, 4), Database::readValue(q, 5)};
}

// The codes come in ascending order, so one comparison with a list shows a missing row, an extra
// row and an unchanged table alike.
QList<int> storedCodes()
{
    return TestDb::integers(QStringLiteral("SELECT CodExame FROM Cadastro_Exames ORDER BY CodExame"));
}

// Builds the full text of a data error box. With 3021 and "Não há registro atual." it gives the
// line "Código do Erro: 3021", the line "Descrição: Não há registro atual." and then the advice.
QString dataError(int number, const QString &description)
{
    return QStringLiteral("Código do Erro: %1\nDescrição: %2\n").arg(number).arg(description) + Advice;
}

} // namespace

class TestFrmExames : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    // These pointers turn null by themselves when their widget is destroyed. The closing tests
    // depend on that to see that the window is really gone.
    QPointer<frmEXAMES> m_form;
    QPointer<QMdiSubWindow> m_sub;
    QPointer<QMdiSubWindow> m_other;
    // Counts calls to the enabler that openForm installs. It has to be zeroed before a test, since
    // one object runs all the tests.
    int m_navigation = 0;

    // Starts from a new main window, adds a neutral child window and then opens the exam window,
    // which ends up as the active one. Returns null if the main window never appears or if the
    // child shown is not a frmEXAMES, so callers wrap the call in QVERIFY.
    frmEXAMES *openForm()
    {
        WindowRegistry::discardMainWindow();
        m_main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
        // Installed before the exam window is opened, so that a call made during its opening would
        // be counted too.
        Navigation::setEnabler([this](bool) { ++m_navigation; });
        m_main->showSession();
        if (!QTest::qWaitForWindowExposed(m_main))
            return nullptr;
        // The second child exists only to take the activation away from the exam window. Without
        // it activateAgain would have nothing to switch to.
        auto *other = new QWidget;
        other->setWindowTitle(QStringLiteral("Outra"));
        other->setObjectName(QStringLiteral("Outra"));
        m_main->addChild(other);
        // addChild puts the widget inside a QMdiSubWindow, which becomes its parent. The MDI area
        // activates these frames, not the widgets within them.
        m_other = qobject_cast<QMdiSubWindow *>(other->parentWidget());
        m_form = qobject_cast<frmEXAMES *>(m_main->showChild(QStringLiteral("frmEXAMES")));
        m_sub = m_form ? qobject_cast<QMdiSubWindow *>(m_form->parentWidget()) : nullptr;
        return m_form;
    }

    // Leaves the exam window and comes back, as a user does after a search. Setting the active
    // window to the one already active would bring no new activation, so the detour through the
    // other window is needed.
    void activateAgain()
    {
        m_main->mdiArea()->setActiveSubWindow(m_other);
        m_main->mdiArea()->setActiveSubWindow(m_sub);
    }

    // Needed before a test that looks at QApplication::focusWidget, which stays null while no
    // window of the application is active. A failed check here marks the test as failed but
    // returns only from this helper.
    void focusWindow()
    {
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
    }

    void chooseProvider(const QString &name)
    {
        const int i = m_form->cmbPrestadoras->findText(name);
        QVERIFY(i >= 0);
        m_form->cmbPrestadoras->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex. Emitting
        // it by hand makes the change look like a user's choice.
        emit m_form->cmbPrestadoras->activated(i);
    }

    QString cell(int row, int column) const
    {
        // Reads the display text, so comparisons see the amount as the grid formats it, for
        // example "12,50" and not 12.5.
        return m_form->gridExames->model()->index(row, column).data().toString();
    }
    QStringList gridColumn(int column) const
    {
        QStringList values;
        for (int row = 0; row < m_form->gridExames->model()->rowCount(); ++row)
            values << cell(row, column);
        return values;
    }
    // Gives -1 when the grid has no current row, because an invalid index reports that row. The
    // description helper below turns this into an empty string.
    int gridRow() const { return m_form->gridExames->currentIndex().row(); }
    QString gridDescricao() const { return gridRow() < 0 ? QString() : cell(gridRow(), 1); }

    void clickRow(int row)
    {
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the table view itself, whose headers would shift the position.
        const QRect rect = m_form->gridExames->visualRect(m_form->gridExames->model()->index(row, 1));
        QTest::mouseClick(m_form->gridExames->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Lists the texts in the order code, description, price, cost and eSocial code, which is how
    // the expected lists in the tests are written.
    QStringList fields() const
    {
        QStringList texts;
        for (QLineEdit *edit : m_form->txtFields)
            texts << edit->text();
        return texts;
    }

    // Sends real key events after emptying the field, so the text passes through the same path as
    // a user's typing. An empty text just leaves the field cleared.
    void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }

    // Sets the texts directly, without key strokes or focus changes. Amounts therefore stay as
    // given, such as "10", and are not reshaped as they are when the user leaves the field. A tipo
    // of -1 leaves the type list without a choice.
    void fill(const QString &descricao, const QString &valor, const QString &custo, const QString &eSocial, int tipo)
    {
        m_form->txtFields[Descricao]->setText(descricao);
        m_form->txtFields[VlrExame]->setText(valor);
        m_form->txtFields[VlrCusto]->setText(custo);
        m_form->txtFields[ESocial]->setText(eSocial);
        m_form->cmbTipoExame->setCurrentIndex(tipo);
    }

    // Checks the resting state: the captions Novo and Editar, locked fields and a free provider
    // list. The delete button is left out because its state depends on what happened before, as
    // deletingTheOnlyExam shows.
    void expectBrowsing()
    {
        QCOMPARE(m_form->cmdAdd->text(), QStringLiteral("&Novo"));
        QCOMPARE(m_form->cmdUpdate->text(), QStringLiteral("&Editar"));
        QVERIFY(!FormularioCadastro::incluindoOuEditando(m_form));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!m_form->txtFields[i]->isEnabled());
            QVERIFY(!m_form->lblLabels[i]->isEnabled());
        }
        QVERIFY(!m_form->cmbTipoExame->isEnabled());
        QVERIFY(m_form->cmbPrestadoras->isEnabled());
        // The recordset is allowed to be missing, since a window without providers may have opened
        // none. If there is one, it must hold no unsaved row.
        QVERIFY(!m_form->adoExames->recordset() || !m_form->adoExames->recordset()->isPending());
    }

    // Checks the state shared by adding and editing, in which the same two buttons read Cancelar
    // and Salvar. A click on cmdAdd therefore cancels here, and a click on cmdUpdate saves.
    void expectAltering()
    {
        QCOMPARE(m_form->cmdAdd->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(m_form->cmdUpdate->text(), QStringLiteral("&Salvar"));
        QVERIFY(FormularioCadastro::incluindoOuEditando(m_form));
        QVERIFY(!m_form->cmdDelete->isEnabled());
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_form->txtFields[i]->isEnabled());
        QVERIFY(m_form->cmbTipoExame->isEnabled());
        // The code field is enabled like the others but takes no typing, since the code is not the
        // user's to choose.
        QVERIFY(m_form->txtFields[Codigo]->isReadOnly());
    }

private slots:
    // Rows added here are global test data: Qt Test repeats the test functions for each of them.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        // openForm asks for the window by its name only, so the registration has to come before
        // the first test.
        registerCatalogueWindows();
    }

    void init()
    {
        resetSeams();
        // The handoff is static and outlives a window. A pick left over from one test would
        // otherwise be taken by the window of the next one at its first activation.
        SearchHandoff::reset();
        m_navigation = 0;
        TALVORA_FRESH_DATABASE();
        // Needs the fresh database of the step before. It holds no providers or exams yet, which
        // noProvider relies on when it opens the window without inserting anything.
        createStartingDatabase();
    }

    void cleanup()
    {
        closeSession();
        // m_main is a plain pointer and would keep its old address after the session is closed,
        // unlike the QPointer members.
        m_main = nullptr;
    }

    // Covers the first sight of the window: lists, grid, fields, buttons and the separate
    // recordset behind the toolbar.
    void opensOnTheFirstProvider()
    {
        insertCatalogue();
        QVERIFY(openForm());
        QCOMPARE(m_form->objectName(), QStringLiteral("frmEXAMES"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Cadastro de Exames"));
        QCOMPARE(m_form->findChild<DataControl *>(QStringLiteral("datPrimaryRS")), m_form->datPrimaryRS);
        QStringList providers;
        for (int i = 0; i < m_form->cmbPrestadoras->count(); ++i)
            providers << m_form->cmbPrestadoras->itemText(i);
        // The order is by name, although the codes behind these names run 2, 3, 1.
        QCOMPARE(providers, (QStringList{"Alfa Clínica", "Meio Imagem", "Zeta Laboratório"}));
        QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("Alfa Clínica"));
        QStringList types;
        for (int i = 0; i < m_form->cmbTipoExame->count(); ++i)
            types << m_form->cmbTipoExame->itemText(i);
        // The positions matter elsewhere: tests pass 0 for ASO, 1 for LABO, 2 for IMAGEM and 3 for
        // AVALIACAO to the type list.
        QCOMPARE(types, (QStringList{"ASO", "LABO", "IMAGEM", "AVALIACAO"}));

        // The provider's exams by description, prices and costs as amounts, the provider's column hidden.
        QCOMPARE(gridColumn(0), (QStringList{"2", "1"}));
        QCOMPARE(gridColumn(1), (QStringList{"Audiometria", "Hemograma"}));
        // The grid shows group marks and two decimals, so 1234.5 reads "1.234,50". The edit fields
        // leave the group marks out, as amountFieldOnLeaving shows.
        QCOMPARE(gridColumn(2), (QStringList{"1.234,50", "12,50"}));
        QCOMPARE(gridColumn(3), (QStringList{"300,00", "4,25"}));
        QCOMPARE(gridColumn(4), (QStringList{"AVALIACAO", "LABO"}));
        QCOMPARE(gridColumn(6), (QStringList{"", "0693"}));
        QVERIFY(m_form->gridExames->isColumnHidden(5));
        const qreal dpi = m_form->logicalDpiX();
        // Widths are given in twips, 1440 to the inch, so the pixel count depends on the screen.
        // At 96 dpi, 3000 twips make 200 pixels and 1200 make 80.
        QCOMPARE(m_form->gridExames->columnWidth(1), twipsToPixels(3000, dpi));
        QCOMPARE(m_form->gridExames->columnWidth(2), twipsToPixels(1200, dpi));
        QCOMPARE(m_form->gridExames->columnWidth(3), twipsToPixels(1200, dpi));
        QCOMPARE(m_form->gridExames->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Codigo_eSocial"));
        QCOMPARE(gridRow(), 0);

        // The fields do not follow the grid's current row on opening. Row 0 is selected, yet the
        // code reads "Auto" and the rest is empty until an exam is opened, picked or returned to
        // by a cancel.
        QCOMPARE(fields(), (QStringList{"Auto", "", "", "", ""}));
        QCOMPARE(m_form->lblLabels[ESocial]->text(), QStringLiteral("Código eSocial:"));
        expectBrowsing();
        QVERIFY(m_form->cmdDelete->isEnabled());

        // Every exam for the toolbar and the search, by code; its moves change nothing on screen, and the
        // window does not switch the navigation buttons.
        const auto rs = m_form->datPrimaryRS->recordset();
        QCOMPARE(rs->recordCount(), 4);
        QCOMPARE(rs->value(QStringLiteral("CodExame")).toInt(), 1);
        rs->moveLast();
        QCOMPARE(fields(), (QStringList{"Auto", "", "", "", ""}));
        QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("Alfa Clínica"));
        // The count has to stay zero over both the opening and a second activation, since the
        // enabler was in place for both.
        activateAgain();
        QCOMPARE(m_navigation, 0);
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Opens the window on a database without providers and tries the three buttons in turn. Each
    // gives its own message and leaves the window browsing.
    void noProvider_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("Novo") << "cmdAdd" << "Você precisa selecionar a prestadora!";
        QTest::newRow("Editar") << "cmdUpdate" << "É preciso selecionar um exame para editar!";
        QTest::newRow("Apagar") << "cmdDelete" << "Você precisa selecionar um exame para excluir!";
    }
    void noProvider()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        QVERIFY(openForm());
        QCOMPARE(m_form->cmbPrestadoras->count(), 0);
        QCOMPARE(m_form->gridExames->model()->rowCount(), 0);
        // The answer is set up before the click because the box is raised, and answered, while
        // click is still running.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->findChild<QPushButton *>(button)->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"), message);
        expectBrowsing();
        QCOMPARE(storedCodes(), QList<int>{});
    }

    // Follows a provider from an empty grid to its first exam. Editar stays silent here, although
    // it gives a message when there is no provider at all.
    void providerWithoutExams()
    {
        insertCatalogue();
        QVERIFY(openForm());
        focusWindow();
        chooseProvider(QStringLiteral("Meio Imagem"));
        QCOMPARE(m_form->gridExames->model()->rowCount(), 0);
        m_form->cmdUpdate->click();  // Editar does nothing
        expectBrowsing();
        // Apagar has no exam to name: the data error of a missing current row.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete->click();
        expectBox(MessageBoxes::last(), MsgIcon::Critical, QString(), dataError(3021, QStringLiteral("Não há registro atual.")));

        m_form->cmdAdd->click();
        expectAltering();
        QCOMPARE(fields(), (QStringList{"Auto", "", "", "", ""}));
        // Typing can start at once because Novo moves the focus to the description, past the
        // read-only code.
        QCOMPARE(QApplication::focusWidget(), m_form->txtFields[Descricao]);
        typeInto(m_form->txtFields[Descricao], QStringLiteral("Tomografia"));
        typeInto(m_form->txtFields[VlrExame], QStringLiteral("450"));
        typeInto(m_form->txtFields[VlrCusto], QStringLiteral("210,5"));
        m_form->cmbTipoExame->setCurrentIndex(2);
        m_form->cmdUpdate->click();
        expectBrowsing();
        QVERIFY(m_form->cmdDelete->isEnabled());
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4, 5}));
        // The catalogue ends with code 4, so the new exam gets 5.
        const auto exam = storedExam(5);
        QCOMPARE(exam->descricao.toString(), QStringLiteral("Tomografia"));
        QCOMPARE(exam->vlrExame.toDouble(), 450.0);
        QCOMPARE(exam->vlrCusto.toDouble(), 210.5);
        QCOMPARE(exam->tipo.toString(), QStringLiteral("IMAGEM"));
        QCOMPARE(exam->prestadora.toInt(), 3);
        // An eSocial field left empty is stored as Null, not as an empty text.
        QVERIFY(exam->eSocial.isNull());
        QCOMPARE(gridColumn(1), QStringList{"Tomografia"});
        QCOMPARE(gridRow(), 0);
        QCOMPARE(m_form->txtFields[Codigo]->text(), QStringLiteral("5"));
        // The single box is the data error from Apagar; adding and saving brought up none.
        QCOMPARE(MessageBoxes::shown().size(), 1);
    }

    // Apart from the last row, each row has one fault among otherwise good values, so the message
    // and the focus can be traced to that fault alone.
    void validations_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("eSocial");
        QTest::addColumn<QString>("change");  // "code": the code field emptied, "provider": none chosen
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no code") << "Glicemia" << "10" << "5" << "" << "code"
                                 << "O campo 'Codigo' não pode ficar vazio!" << "txtFields_0";
        QTest::newRow("blank description") << "   " << "10" << "5" << "" << ""
                                           << "O campo 'Descrição' não pode ficar vazio!" << "txtFields_1";
        QTest::newRow("no price") << "Glicemia" << "" << "5" << "" << ""
                                  << "O campo 'Valor do Exame' não pode ficar vazio!" << "txtFields_2";
        QTest::newRow("price not a number") << "Glicemia" << "dez" << "5" << "" << ""
                                            << "O campo 'Valor do Exame' deve conter um número!" << "txtFields_2";
        QTest::newRow("blank cost") << "Glicemia" << "10" << "  " << "" << ""
                                    << "O campo 'Custo do Exame' não pode ficar vazio!" << "txtFields_3";
        // Two decimal commas make the text unreadable as a number, although it consists of digits
        // and commas only.
        QTest::newRow("cost not a number") << "Glicemia" << "10" << "5,0,1" << "" << ""
                                           << "O campo 'Custo do Exame' deve conter um número!" << "txtFields_3";
        QTest::newRow("eSocial code of three") << "Glicemia" << "10" << "5" << "069" << ""
                                               << "O campo 'Código eSocial' deve ter 4 dígitos (Tabela 27 do eSocial) ou ficar vazio!"
                                               << "txtFields_4";
        // The text is four characters long but only "12" is left once the blanks around it are
        // taken off, so the length is judged after trimming.
        QTest::newRow("eSocial code with blanks around") << "Glicemia" << "10" << "5" << " 12 " << ""
                                               << "O campo 'Código eSocial' deve ter 4 dígitos (Tabela 27 do eSocial) ou ficar vazio!"
                                               << "txtFields_4";
        QTest::newRow("no provider") << "Glicemia" << "10" << "5" << "" << "provider"
                                     << "O campo 'Prestadora' não pode ficar vazio!" << "cmbPrestadoras";
        // Description, price, cost, eSocial code and provider are all wrong at once. Only the
        // description is reported, which pins it as the first of these to be checked and shows
        // that checking stops there.
        QTest::newRow("the first fault in order") << "" << "x" << "" << "1" << "provider"
                                                  << "O campo 'Descrição' não pode ficar vazio!" << "txtFields_1";
    }
    void validations()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, valor);
        QFETCH(QString, custo);
        QFETCH(QString, eSocial);
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        insertCatalogue();
        QVERIFY(openForm());
        focusWindow();
        m_form->cmdAdd->click();
        fill(descricao, valor, custo, eSocial, 1);
        // These changes come after fill because they undo something that fill does not touch: the
        // code set by Novo and the provider chosen on opening.
        if (change == QLatin1String("code"))
            m_form->txtFields[Codigo]->clear();
        else if (change == QLatin1String("provider"))
            m_form->cmbPrestadoras->setCurrentIndex(-1);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate->click();

        // A rejected save gives exactly one box, puts the focus on the field at fault and keeps
        // the new row open, so that the user can correct it and save again.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::None, QString(), message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        expectAltering();
        QCOMPARE(m_form->adoExames->recordset()->editMode(), Recordset::EditMode::Add);
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4}));
    }

    // Pairs what is entered with what must be stored. The stored columns differ from the input in
    // the amounts, in a blank eSocial code and in the type, which is entered as a list position.
    void savesTheFields_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("eSocial");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<double>("storedValor");
        QTest::addColumn<double>("storedCusto");
        QTest::addColumn<QVariant>("storedESocial");
        QTest::addColumn<QString>("storedTipo");
        QTest::newRow("amounts in the regional form") << "Acuidade Visual" << "1.234,56" << "0,5" << "0296" << 3 << 1234.56
                                                      << 0.5 << QVariant(QStringLiteral("0296")) << "AVALIACAO";
        // Four blanks have the right length as typed but are empty after trimming, so they count
        // as no code and pass, unlike " 12 " in the validations.
        QTest::newRow("eSocial code of blanks is Null") << "Glicemia" << "10" << "5" << "    " << 1 << 10.0 << 5.0
                                                        << QVariant() << "LABO";
        // Length is what decides here: AB1C is accepted and stored unchanged.
        QTest::newRow("four characters that are not digits") << "Glicemia" << "10" << "5" << "AB1C" << 1 << 10.0 << 5.0
                                                             << QVariant(QStringLiteral("AB1C")) << "LABO";
        // A missing type is stored as an empty text, while a missing eSocial code is stored as
        // Null. The checks in the test keep the two apart.
        QTest::newRow("no type stores an empty text") << "Glicemia" << "10" << "5" << "" << -1 << 10.0 << 5.0 << QVariant()
                                                      << "";
        // The blanks around the description are kept, so trimming serves only to detect an empty
        // one. The row also shows that a negative price and a cost of zero are accepted.
        QTest::newRow("description as typed") << "  Glicemia de jejum " << "-3" << "0" << "" << 0 << -3.0 << 0.0
                                              << QVariant() << "ASO";
        QTest::newRow("description of another provider's exam") << "Raio X" << "80" << "35" << "0583" << 2 << 80.0
                                                                << 35.0 << QVariant(QStringLiteral("0583")) << "IMAGEM";
    }
    void savesTheFields()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, valor);
        QFETCH(QString, custo);
        QFETCH(QString, eSocial);
        QFETCH(int, tipo);
        QFETCH(double, storedValor);
        QFETCH(double, storedCusto);
        QFETCH(QVariant, storedESocial);
        QFETCH(QString, storedTipo);
        insertCatalogue();
        QVERIFY(openForm());
        m_form->cmdAdd->click();
        fill(descricao, valor, custo, eSocial, tipo);
        m_form->cmdUpdate->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        expectBrowsing();

        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4, 5}));
        const auto exam = storedExam(5);
        QCOMPARE(exam->descricao.toString(), descricao);
        QCOMPARE(exam->vlrExame.toDouble(), storedValor);
        QCOMPARE(exam->vlrCusto.toDouble(), storedCusto);
        // Both checks are needed: a Null and an empty text give the same toString, and only isNull
        // separates them.
        QCOMPARE(exam->eSocial.isNull(), storedESocial.isNull());
        QCOMPARE(exam->eSocial.toString(), storedESocial.toString());
        QVERIFY(!exam->tipo.isNull());
        QCOMPARE(exam->tipo.toString(), storedTipo);
        // The window opens on Alfa Clínica, whose code is 2, and the test never changes that.
        QCOMPARE(exam->prestadora.toInt(), 2);
        // The grid holds the new exam as its current row.
        QCOMPARE(m_form->gridExames->model()->rowCount(), 3);
        // The new exam is looked up by its code and not by a fixed row, because the grid sorts by
        // description: "Acuidade Visual" lands first, while "Raio X" lands last.
        QCOMPARE(cell(gridRow(), 0), QStringLiteral("5"));
        QCOMPARE(m_form->txtFields[Codigo]->text(), QStringLiteral("5"));
        // The search sees it.
        QVERIFY(m_form->datPrimaryRS->recordset()->indexOf(QStringLiteral("CodExame"), 5) >= 0);

        // Editing it later shows what was stored, the type list without a choice when none was stored.
        m_form->cmdUpdate->click();
        QCOMPARE(m_form->cmbTipoExame->currentIndex(), tipo);
        QCOMPARE(m_form->txtFields[ESocial]->text(), storedESocial.toString());
        QCOMPARE(m_form->txtFields[Descricao]->text(), descricao);
    }

    // Edits two exams of one provider in a row, first with changed values and then with a stored
    // type that the list does not know.
    void editsTheGridRow()
    {
        insertCatalogue();
        QVERIFY(openForm());
        focusWindow();
        chooseProvider(QStringLiteral("Zeta Laboratório"));
        QCOMPARE(gridColumn(1), (QStringList{"Audiometria", "Raio X"}));
        clickRow(1);
        QCOMPARE(gridRow(), 1);
        m_form->cmdUpdate->click();
        expectAltering();
        // The fields show at least two decimals and more when the value has them: 80 becomes
        // "80,00", while 35.125 keeps all three.
        QCOMPARE(fields(), (QStringList{"3", "Raio X", "80,00", "35,125", "0583"}));
        QCOMPARE(m_form->cmbTipoExame->currentText(), QStringLiteral("IMAGEM"));
        QCOMPARE(QApplication::focusWidget(), m_form->txtFields[Descricao]);
        // The selection may arrive a little after the focus, so the comparison is retried while
        // events are processed instead of being made once.
        QTRY_COMPARE(m_form->txtFields[Descricao]->selectedText(), QStringLiteral("Raio X"));

        // The grid keeps the row being edited.
        clickRow(0);
        QCOMPARE(gridRow(), 1);

        // The new description still sorts after Audiometria, so the edited exam stays in row 1 and
        // the later click on row 0 reaches exam 4.
        m_form->txtFields[Descricao]->setText(QStringLiteral("Raio X tórax"));
        typeInto(m_form->txtFields[VlrExame], QStringLiteral("95,9"));
        m_form->cmdUpdate->click();
        expectBrowsing();
        const auto exam = storedExam(3);
        QCOMPARE(exam->descricao.toString(), QStringLiteral("Raio X tórax"));
        QCOMPARE(exam->vlrExame.toDouble(), 95.9);
        QCOMPARE(exam->vlrCusto.toDouble(), 35.125);  // read back from "35,125" as the same number
        QCOMPARE(exam->eSocial.toString(), QStringLiteral("0583"));
        QCOMPARE(exam->prestadora.toInt(), 1);
        QCOMPARE(storedExam(4)->descricao.toString(), QStringLiteral("Audiometria"));
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(gridDescricao(), QStringLiteral("Raio X tórax"));
        QCOMPARE(cell(gridRow(), 2), QStringLiteral("95,90"));

        // A stored type that is not one of the four leaves the list without a choice; saving stores none.
        clickRow(0);
        m_form->cmdUpdate->click();
        QCOMPARE(m_form->txtFields[Descricao]->text(), QStringLiteral("Audiometria"));
        QCOMPARE(m_form->cmbTipoExame->currentIndex(), -1);
        m_form->cmdUpdate->click();
        // Saving without touching the list replaces XYZ by an empty text, since the list had
        // nothing selected to store.
        QCOMPARE(storedExam(4)->tipo.toString(), QString());
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void amountFieldOnLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one decimal") << "12,5" << "12,50";
        // Leaving the field drops the group mark and fills up to two decimals, so "1.234,5"
        // becomes "1234,50".
        QTest::newRow("group marks") << "1.234,5" << "1234,50";
        QTest::newRow("whole") << "7" << "7,00";
        // Further decimals are not rounded away on leaving the field.
        QTest::newRow("three decimals") << "0,125" << "0,125";
        // A text that is no number stays as typed when the field is left. It is refused later,
        // when the exam is saved, as the validations show.
        QTest::newRow("not a number") << "doze" << "doze";
        QTest::newRow("empty") << "" << "";
    }
    void amountFieldOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        insertCatalogue();
        QVERIFY(openForm());
        focusWindow();
        m_form->cmdAdd->click();
        // Price and cost are put through the same steps, since both must reshape their text in the
        // same way.
        for (const int f : {int(VlrExame), int(VlrCusto)}) {
            QLineEdit *edit = m_form->txtFields[f];
            edit->setFocus();
            QCOMPARE(QApplication::focusWidget(), edit);
            typeInto(edit, typed);
            // Tab moves the focus on, and the loss of focus is what reshapes the text. Setting the
            // text alone would leave it as typed.
            QTest::keyClick(edit, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != edit);
            QCOMPARE(edit->text(), shown);
        }
        // Enter and Down are no moves here: the field keeps the focus.
        m_form->txtFields[Descricao]->setFocus();
        QTest::keyClick(m_form->txtFields[Descricao], Qt::Key_Return);
        QTest::keyClick(m_form->txtFields[Descricao], Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), m_form->txtFields[Descricao]);
    }

    // Works on the formatter alone, without a window. The text must have at least two decimals and
    // otherwise just as many as it takes to get the number back.
    void amountTextReadsBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1234.0 << "1234,00";
        QTest::newRow("cents") << 0.1 << "0,10";
        // A third has no exact decimal form. Sixteen digits are enough here to read the same
        // number back, where two would change it to 0.33.
        QTest::newRow("many decimals") << 1.0 / 3 << "0,3333333333333333";
        QTest::newRow("negative") << -2.5 << "-2,50";
        QTest::newRow("large") << 1234567.89 << "1234567,89";
    }
    void amountTextReadsBack()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(BrFormat::amountShortest(value), text);
        // None of the rows uses -99, so a text that cannot be parsed shows up as a wrong value.
        QCOMPARE(BrFormat::parseAmount(text).value_or(-99), value);
    }

    // Covers a refusal and the two ends of the grid. After deleting the first row the next exam
    // becomes current, and after deleting the last row the one before it does.
    void deletes_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");  // the grid's current row afterwards
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("answered No") << "Alfa Clínica" << 1 << false << "Hemograma" << "Hemograma" << QList<int>{1, 2, 3, 4};
        // Row 0 of Alfa Clínica is the Audiometria with code 2. Zeta's exam of the same name, code
        // 4, must survive, which shows that the deletion goes by code and not by description.
        QTest::newRow("the first row") << "Alfa Clínica" << 0 << true << "Audiometria" << "Hemograma" << QList<int>{1, 3, 4};
        QTest::newRow("the last row") << "Zeta Laboratório" << 1 << true << "Raio X" << "Audiometria" << QList<int>{1, 2, 4};
    }
    void deletes()
    {
        QFETCH(QString, provider);
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QList<int>, left);
        insertCatalogue();
        // Documents that name the exam do not stop it.
        Database::run(QStringLiteral("INSERT INTO Faturamento_Itens (CodExame) VALUES (?)"), {1});
        QVERIFY(openForm());
        chooseProvider(provider);
        clickRow(row);
        MessageBoxes::answer(yes ? MsgResult::Yes : MsgResult::No);
        // A second answer is set up only for Yes, because a refusal ends with the question and no
        // further box comes to use it.
        if (yes)
            MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete->click();

        const auto boxes = MessageBoxes::shown();
        QCOMPARE(boxes.size(), yes ? 2 : 1);
        expectBox(boxes.at(0), MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o exame ") + name, MsgButtons::YesNo);
        if (yes)
            expectBox(boxes.at(1), MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(storedCodes(), left);
        QCOMPARE(gridDescricao(), shown);
        // Both providers used here have two exams, so one is left after a deletion and two after a
        // refusal.
        QCOMPARE(m_form->gridExames->model()->rowCount(), yes ? 1 : 2);
        QVERIFY(m_form->cmdDelete->isEnabled());
        // The recordset behind the toolbar and the search has to lose the exam as well, or a later
        // move could land on a deleted row.
        QCOMPARE(m_form->datPrimaryRS->recordset()->recordCount(), left.size());
        expectBrowsing();
    }

    // The grid selects its first row on opening, so the exam can be deleted without clicking it
    // first.
    void deletingTheOnlyExam()
    {
        insertProvider(1, QStringLiteral("Única"));
        insertExam(QStringLiteral("Hemograma"), 10, 5, QStringLiteral("LABO"), 1);
        QVERIFY(openForm());
        MessageBoxes::answer(MsgResult::Yes);
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete->click();
        QCOMPARE(storedCodes(), QList<int>{});
        QCOMPARE(m_form->gridExames->model()->rowCount(), 0);
        QVERIFY(!m_form->cmdDelete->isEnabled());
        // Apagar stays off until the next Novo is saved or cancelled.
        m_form->cmdAdd->click();
        m_form->cmdAdd->click();
        QVERIFY(m_form->cmdDelete->isEnabled());
        // The two boxes are the question and the confirmation of the deletion; adding and
        // cancelling asked nothing.
        QCOMPARE(MessageBoxes::shown().size(), 2);
    }

    // After a cancel the window shows the exam on which datPrimaryRS stands, not the one that was
    // selected in the grid. Untouched since opening, that is the lowest code, 1, which is
    // Hemograma.
    void cancel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("picked");  // the exam the search left datPrimaryRS on; 0 none
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("adding") << "adding" << 0 << "Alfa Clínica" << QStringList{"1", "Hemograma", "12,50", "4,25", "0693"};
        QTest::newRow("editing") << "editing" << 0 << "Alfa Clínica" << QStringList{"1", "Hemograma", "12,50", "4,25", "0693"};
        // The search moves datPrimaryRS to exam 3 under Zeta Laboratório. The test then goes to
        // other providers, but a cancel must still return to exam 3 and to its provider.
        QTest::newRow("after a search pick") << "adding" << 3 << "Zeta Laboratório"
                                             << QStringList{"3", "Raio X", "80,00", "35,125", "0583"};
    }
    void cancel()
    {
        QFETCH(QString, mode);
        QFETCH(int, picked);
        QFETCH(QString, provider);
        QFETCH(QStringList, shown);
        insertCatalogue();
        QVERIFY(openForm());
        if (picked) {
            SearchHandoff::RetornoPesquisa1 = QString::number(picked);
            activateAgain();
        }
        // Changing the provider moves the grid but not datPrimaryRS. Passing through another
        // provider and ending on Alfa makes a wrong return visible in the search case.
        chooseProvider(QStringLiteral("Meio Imagem"));
        chooseProvider(QStringLiteral("Alfa Clínica"));
        if (mode == QLatin1String("adding")) {
            m_form->cmdAdd->click();
        } else {
            // Row 0 of Alfa Clínica is exam 2, different from the exam 1 expected after the
            // cancel, so the two cannot be confused.
            clickRow(0);
            m_form->cmdUpdate->click();
        }
        fill(QStringLiteral("digitado"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9999"), 0);
        m_form->cmdAdd->click();

        expectBrowsing();
        QVERIFY(m_form->cmdDelete->isEnabled());
        QCOMPARE(fields(), shown);
        QCOMPARE(m_form->cmbPrestadoras->currentText(), provider);
        // The description is the second entry of the expected fields, and the grid's current row
        // has to name the same exam.
        QCOMPARE(gridDescricao(), shown.at(1));
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4}));
        // Exam 2 is the one that was open in the editing case. Its old description proves that the
        // typed text was not written.
        QCOMPARE(storedExam(2)->descricao.toString(), QStringLiteral("Audiometria"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    void cancelOnAnEmptyCatalogue()
    {
        insertProvider(1, QStringLiteral("Única"));
        QVERIFY(openForm());
        m_form->cmdAdd->click();
        fill(QStringLiteral("digitado"), QStringLiteral("1"), QStringLiteral("2"), QString(), 0);
        m_form->cmdAdd->click();
        expectBrowsing();
        // With no exam to return to, the fields end up empty, the code included: "Auto" belongs to
        // the opening and to a new row.
        QCOMPARE(fields(), (QStringList{"", "", "", "", ""}));
        QCOMPARE(storedCodes(), QList<int>{});
    }

    // Tries the pick in the three states the window can be in when the user comes back from the
    // search.
    void searchPick_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("browsing") << "browsing";
        QTest::newRow("adding") << "adding";
        QTest::newRow("editing") << "editing";
    }
    void searchPick()
    {
        QFETCH(QString, mode);
        insertCatalogue();
        QVERIFY(openForm());
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate->click();
        // The pick arrives as text and may carry a leading blank; it still has to be read as code
        // 3.
        SearchHandoff::RetornoPesquisa1 = QStringLiteral(" 3");
        activateAgain();
        // An open row must not be replaced by the picked exam. The pick stays in the handoff until
        // cmdAdd, now reading Cancelar, closes the row and the window is activated once more.
        if (mode != QLatin1String("browsing")) {
            // The pick waits for the window to browse again.
            QCOMPARE(SearchHandoff::RetornoPesquisa1, QStringLiteral(" 3"));
            QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("Alfa Clínica"));
            m_form->cmdAdd->click();
            activateAgain();
        }
        // The handoff is emptied once the pick is used. Otherwise each later activation would jump
        // back to the same exam.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
        QCOMPARE(fields(), (QStringList{"3", "Raio X", "80,00", "35,125", "0583"}));
        QCOMPARE(m_form->cmbTipoExame->currentText(), QStringLiteral("IMAGEM"));
        QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("Zeta Laboratório"));
        QCOMPARE(gridColumn(1), (QStringList{"Audiometria", "Raio X"}));
        // Editar and Apagar act on the exam picked.
        QCOMPARE(gridDescricao(), QStringLiteral("Raio X"));
        expectBrowsing();

        // A pick that is not in the catalogue is dropped.
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("99");
        activateAgain();
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
        // A dropped pick leaves the exam shown before in place, so neither the fields nor the
        // user's position is lost.
        QCOMPARE(fields().at(1), QStringLiteral("Raio X"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Another provider chosen while an exam is open leaves the open row alone; the exam is saved under it.
    void providerChosenWhileOpen_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("adding") << "adding";
        QTest::newRow("editing") << "editing";
    }
    void providerChosenWhileOpen()
    {
        QFETCH(QString, mode);
        insertCatalogue();
        QVERIFY(openForm());
        const bool adding = mode == QLatin1String("adding");
        if (adding) {
            m_form->cmdAdd->click();
            fill(QStringLiteral("Glicemia"), QStringLiteral("10"), QStringLiteral("5"), QString(), 1);
        } else {
            clickRow(1);  // Hemograma
            m_form->cmdUpdate->click();
        }
        chooseProvider(QStringLiteral("Zeta Laboratório"));
        expectAltering();
        // The grid still lists Alfa's exams although the combo box already names Zeta, because the
        // grid follows the choice only once the row is saved.
        QCOMPARE(gridColumn(1), (QStringList{"Audiometria", "Hemograma"}));
        m_form->cmdUpdate->click();
        expectBrowsing();

        // A new exam gets code 5, while editing concerns Hemograma, code 1. In both cases the exam
        // must end up under provider 1, Zeta.
        const int code = adding ? 5 : 1;
        QCOMPARE(storedExam(code)->prestadora.toInt(), 1);
        // Exam 2 is the other exam of Alfa Clínica. It must keep its provider, which shows that
        // only the open row was moved.
        QCOMPARE(storedExam(2)->prestadora.toInt(), 2);
        QCOMPARE(storedExam(2)->descricao.toString(), QStringLiteral("Audiometria"));
        QCOMPARE(m_form->cmbPrestadoras->currentText(), QStringLiteral("Zeta Laboratório"));
        // After the save the grid is that of the new provider, sorted by description, with the
        // saved exam between the two that were there before.
        QCOMPARE(gridColumn(1), (QStringList{"Audiometria", adding ? "Glicemia" : "Hemograma", "Raio X"}));
        QCOMPARE(cell(gridRow(), 0), QString::number(code));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A provider added while the catalogue is open is offered when the catalogue is activated again; the
    // chosen provider stays chosen, with its exams, also in the middle of an addition.
    void providersReadAgainOnActivation_data()
    {
        QTest::addColumn<bool>("catalogue");  // the catalogue's providers and exams, or none at all
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("chosen");  // after activation
        QTest::addColumn<QStringList>("exams");
        QTest::newRow("the choice kept") << true << false << "Zeta Laboratório" << QStringList{"Audiometria", "Raio X"};
        QTest::newRow("the choice kept while adding") << true << true << "Zeta Laboratório"
                                                      << QStringList{"Audiometria", "Raio X"};
        QTest::newRow("the first provider of an empty list") << false << false << "Beta Exames" << QStringList{};
    }
    void providersReadAgainOnActivation()
    {
        QFETCH(bool, catalogue);
        QFETCH(bool, adding);
        QFETCH(QString, chosen);
        QFETCH(QStringList, exams);
        // Without the catalogue the window opens with an empty provider list, which is the
        // starting point of the last data row.
        if (catalogue)
            insertCatalogue();
        QVERIFY(openForm());
        if (catalogue) {
            chooseProvider(QStringLiteral("Zeta Laboratório"));
        } else {
            QCOMPARE(m_form->cmbPrestadoras->count(), 0);
        }
        if (adding)
            m_form->cmdAdd->click();

        // The provider goes straight into the table while the window is open, so only reading the
        // list again can bring it up. By name it sorts in second place and pushes Zeta from
        // position 2 to 3, so keeping the old position would select Meio Imagem instead.
        insertProvider(4, QStringLiteral("Beta Exames"));
        activateAgain();

        QVERIFY(m_form->cmbPrestadoras->findText(QStringLiteral("Beta Exames")) >= 0);
        QCOMPARE(m_form->cmbPrestadoras->count(), catalogue ? 4 : 1);
        // With an earlier choice the same provider has to stay selected. Without one the first
        // entry is taken, here the provider just added.
        QCOMPARE(m_form->cmbPrestadoras->currentText(), chosen);
        QCOMPARE(gridColumn(1), exams);
        if (adding) {
            expectAltering();
            fill(QStringLiteral("Glicemia"), QStringLiteral("10"), QStringLiteral("5"), QString(), 1);
            m_form->cmdUpdate->click();
            expectBrowsing();
            // The exam is stored under provider 1, Zeta, so reading the list again in the middle
            // of an addition did not change where the exam goes.
            QCOMPARE(storedExam(5)->prestadora.toInt(), 1);
        } else {
            expectBrowsing();
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A double click does what cmdUpdate does at that moment: the first one opens the exam under
    // the mouse and the second one saves it.
    void doubleClick()
    {
        insertCatalogue();
        QVERIFY(openForm());
        // Row 1 is Hemograma. The rectangle is taken once and used for both double clicks, since
        // the row does not move between them.
        const QRect rect = m_form->gridExames->visualRect(m_form->gridExames->model()->index(1, 1));
        // As the system delivers a double click: a click, then the double click in place of the second press.
        const auto doubleClick = [this, rect] {
            QTest::mouseClick(m_form->gridExames->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(m_form->gridExames->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseRelease(m_form->gridExames->viewport(), Qt::LeftButton, {}, rect.center());
        };
        doubleClick();
        expectAltering();
        QCOMPARE(fields().at(1), QStringLiteral("Hemograma"));
        m_form->txtFields[VlrCusto]->setText(QStringLiteral("4,5"));
        doubleClick();
        expectBrowsing();
        QCOMPARE(storedExam(1)->vlrCusto.toDouble(), 4.5);
    }

    // Leaving the window with typed data discards it without a question. The escape case is the
    // exception, where the window has to stay open with its text.
    void closesWithoutAsking_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("how");
        QTest::newRow("browsing, Sair") << "browsing" << "cmdQuit";
        QTest::newRow("adding, Sair") << "adding" << "cmdQuit";
        QTest::newRow("editing, close box") << "editing" << "closeBox";
        QTest::newRow("adding, Esc") << "adding" << "escape";
    }
    void closesWithoutAsking()
    {
        QFETCH(QString, mode);
        QFETCH(QString, how);
        insertCatalogue();
        QVERIFY(openForm());
        focusWindow();
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate->click();
        if (mode != QLatin1String("browsing"))
            fill(QStringLiteral("digitado"), QStringLiteral("1"), QStringLiteral("2"), QString(), 0);
        if (how == QLatin1String("escape")) {
            // Esc is no key of this window: nothing is cancelled or closed.
            QTest::keyClick(m_form->txtFields[Descricao], Qt::Key_Escape);
            QVERIFY(!m_form.isNull());
            expectAltering();
            QCOMPARE(m_form->txtFields[Descricao]->text(), QStringLiteral("digitado"));
            // The remaining checks are for a closed window, so this case ends here and leaves the
            // closing to cleanup.
            return;
        }
        if (how == QLatin1String("cmdQuit"))
            m_form->cmdQuit->click();
        else
            m_sub->close();
        // The window is destroyed by a deferred deletion, which waits for an event loop. Sending
        // these events here makes it happen now; otherwise m_form would still point to a window
        // that is only hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_form.isNull());
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4}));
        // In the editing case the open exam was row 0, code 2, so its old description shows that
        // closing saved nothing.
        QCOMPARE(storedExam(2)->descricao.toString(), QStringLiteral("Audiometria"));
    }

    void failedSaveKeepsTheMode()
    {
        insertCatalogue();
        QVERIFY(openForm());
        m_form->cmdAdd->click();
        fill(QStringLiteral("Glicemia"), QStringLiteral("10"), QStringLiteral("5"), QString(), 1);
        // The table is dropped only after the row is open and filled, so the failure comes from
        // the save itself. The next test is not affected because init builds a new database.
        Database::run(QStringLiteral("DROP TABLE Cadastro_Exames"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.title, QString());
        // Number and description come from the database engine and differ between engines, so only
        // the frame of the text is checked. The number may be negative and the description may run
        // over several lines, hence the option that lets the dot match line breaks.
        QVERIFY2(QRegularExpression(QStringLiteral("^Código do Erro: -?\\d+\nDescrição: .+\n") + QRegularExpression::escape(Advice)
                                        + QLatin1Char('$'),
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(box.text)
                     .hasMatch(),
                 qPrintable(box.text));
        // After the failure the row stays open with the text as typed, so the user loses nothing.
        expectAltering();
        QCOMPARE(m_form->adoExames->recordset()->editMode(), Recordset::EditMode::Add);
        QCOMPARE(fields(), (QStringList{"Auto", "Glicemia", "10", "5", ""}));
    }

    // Codes of the published table 27 keep their leading zeros from the field to the database.
    void eSocialTable27Codes()
    {
        QFile file(QStringLiteral(TALVORA_SHARED_DIR "/esocial/tabelas/tabela27_procedimentos_diagnosticos.csv"));
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("the eSocial reference tables are not beside the checkout");
        // The decoder also takes off a byte order mark at the start of the file, which would
        // otherwise stick to the first code.
        const QString content = QStringDecoder(QStringDecoder::Utf8).decode(file.readAll());
        const QStringList lines = content.split(QLatin1Char('\n'));
        QList<QStringList> audiometrias;
        for (const QString &line : lines) {
            // Trimming removes the carriage return that stays at the end of a line when the file
            // has Windows line ends, since the split is at the line feed only.
            const QStringList parts = line.trimmed().split(QLatin1Char(';'));
            if (parts.size() >= 2 && parts.at(1).startsWith(QLatin1String("Audiometria")))
                audiometrias << parts;
        }
        // Guards against a test that passes without testing anything because no line matched.
        QVERIFY(audiometrias.size() >= 2);
        insertProvider(1, QStringLiteral("Única"));
        QVERIFY(openForm());
        for (const QStringList &entry : std::as_const(audiometrias)) {
            m_form->cmdAdd->click();
            // The code is passed on as text, just as the file has it. The description is cut to 50
            // characters, and the comparison further down makes the same cut.
            fill(entry.at(1).left(50), QStringLiteral("60"), QStringLiteral("20"), entry.at(0), 3);
            m_form->cmdUpdate->click();
            QCOMPARE(MessageBoxes::shown().size(), 0);
        }
        // Codes rise in the order in which the exams were added, so sorting by them lines the rows
        // up with the list read from the file.
        QSqlQuery q = Database::run(QStringLiteral("SELECT Codigo_eSocial, Descricao FROM Cadastro_Exames ORDER BY CodExame"));
        int i = 0;
        while (q.next()) {
            QCOMPARE(q.value(0).toString(), audiometrias.at(i).at(0));
            QCOMPARE(q.value(1).toString(), audiometrias.at(i).at(1).left(50));
            ++i;
        }
        // The loop compares only the rows it finds, so the count is what shows that none is
        // missing.
        QCOMPARE(i, audiometrias.size());
        QCOMPARE(gridColumn(6).size(), audiometrias.size());
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so the output of moc has
// to be included after it; without that include the program does not link.
TALVORA_TEST_MAIN(TestFrmExames)
#include "tst_frmexames.moc"
