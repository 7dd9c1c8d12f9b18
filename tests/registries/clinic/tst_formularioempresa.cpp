// What the clinic record and the provider register do alike, run for both windows on both engines.

#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/operatorpassword.h"
#include "registries/clinic/clinicrecordwindows.h"
#include "registries/clinic/frmempresas.h"
#include "registries/clinic/frmprestadoras.h"
#include "shell/mdiprincipal.h"
#include "support/faults.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include "companyfixture.h"

#include <QAction>
#include <QMenuBar>

using namespace talvora;
using namespace talvora::test;
using namespace companytest;

namespace {

// Drives the clinic and provider windows through one set of tests, with the window's class name as
// test data and its table derived from it here. Many tests call openWindow, which fills the table,
// creates the window by name and puts it into m_host; tests that need special rows or the real
// main window prepare these themselves. The tests then press keys and buttons and read the table
// back with storedRow or storedCodes. Novo doubles as Cancelar and Editar as Salvar, so what a
// click does depends on the current mode. Answers to message boxes are queued before the click
// that raises the box.
QString tableOf(const QString &window)
{
    return window == QLatin1String("frmEmpresas") ? QStringLiteral("Cadastro_Empresas") : QStringLiteral("Cadastro_Prestadoras");
}

} // namespace

// QtTest uses one object for the whole run, so these members outlive a single test. Each test sets
// m_form and m_table again before using them, and cleanup destroys the area in m_host.
class TestFormularioEmpresa : public QObject
{
    Q_OBJECT

    Host m_host;
    // Becomes null when the window is deleted, which is how the Esc and quit tests see that it has
    // closed.
    QPointer<FormularioEmpresa> m_form;
    QString m_table;

    // Opens the window of that class, through the registry as the main window does, over `codes`.
    FormularioEmpresa *openWindow(const QString &window, const QList<int> &codes)
    {
        m_table = tableOf(window);
        // Rows of the starting database go first, so the window finds exactly `codes`; an empty
        // list gives an empty table.
        Database::run(QStringLiteral("DELETE FROM %1").arg(m_table));
        for (const int code : codes)
            insertNamed(m_table, code, QStringLiteral("EMPRESA %1").arg(code));
        // Created after the rows are written, so whatever the window reads on opening already
        // includes them. The cast gives null if the window is of another class, and the caller's
        // QVERIFY then reports it.
        m_form = qobject_cast<FormularioEmpresa *>(WindowRegistry::create(window));
        if (!m_form)
            return nullptr;
        // From here the window belongs to a subwindow of the area, so resetting m_host deletes it
        // and the tests must not delete it themselves.
        m_host.open(m_form.data());
        return m_form;
    }

    // Not for Anotacoes: the notes are a QPlainTextEdit with an accessor of their own, so loops
    // over the indexes treat that one apart.
    QLineEdit *txt(int index) const { return m_form->txtFields(index); }

    // Adds the column but no rows. It comes first in a _data function, so the window name must be
    // the first value of each row.
    static void addWindows()
    {
        QTest::addColumn<QString>("window");
    }

private slots:
    // These rows are global test data: QtTest runs every test function, with every row of its own,
    // once for each of them.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        // Must come before the first WindowRegistry::create, which finds the two windows by their
        // class names.
        registerClinicRecordWindows();
        Navigation::setEnabler({});
    }

    void init()
    {
        resetSeams();
        // The hand-off is static, so a code left by one test would otherwise reach the window
        // opened by the next.
        SearchHandoff::reset();
        // The operator's name matters to the tests: the exit question addresses ADMINISTRADOR by
        // it.
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
    }

    void cleanup()
    {
        // The windows go before the next init replaces the database they read from.
        m_host.reset();
        // An answer left in the queue means that a box the test expected did not appear; it would
        // also answer the wrong box in a later test.
        QCOMPARE(MessageBoxes::pendingAnswers(), 0);
    }

    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("clinic") << "frmEmpresas" << "Cadastro da Clínica...";
        QTest::newRow("providers") << "frmPrestadoras" << "Cadastro Prestadoras...";
    }
    // An empty table: cleared, disabled fields, and Editar does nothing.
    void windows()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QVERIFY(openWindow(window, {}));
        QCOMPARE(m_form->objectName(), window);
        QCOMPARE(m_form->windowTitle(), title);
        // The control must also be found by its object name, since codeTakenByAnotherWorkstation
        // reaches another data control that way.
        QCOMPARE(m_form->findChild<DataControl *>(QStringLiteral("datPrimaryRS")), m_form->datPrimaryRS());
        QVERIFY(m_form->findChild<QPushButton *>(QStringLiteral("cmdAdd")));
        // The indexes start at 1. Pais is passed over because it holds BRASIL even without a row,
        // as checked after the loop.
        for (int i = 1; i <= FormularioEmpresa::TextCount; ++i) {
            if (i == FormularioEmpresa::Anotacoes)
                QCOMPARE(m_form->txtAnotacoes()->toPlainText(), QString());
            else if (i != FormularioEmpresa::Pais)
                QCOMPARE(txt(i)->text(), QString());
        }
        QCOMPARE(txt(FormularioEmpresa::Pais)->text(), QStringLiteral("BRASIL"));
        // Without a row the choice is Ativo, whereas a stored row whose Ativo is Null shows
        // Inativo; see shownValues.
        QVERIFY(m_form->Optionbt(1)->isChecked());
        QVERIFY(!m_form->Optionbt(2)->isChecked());
        QCOMPARE(m_form->Combo(1)->currentIndex(), -1);
        // displayText includes the mask's fixed characters and blanks, so it shows the difference
        // between the mobile box, with five places before the dash, and the other two with four.
        QCOMPARE(m_form->MaskEdBox1(1)->displayText(), QStringLiteral("(  )    -    "));
        QCOMPARE(m_form->MaskEdBox1(2)->displayText(), QStringLiteral("(  )     -    "));
        QCOMPARE(m_form->MaskEdBox1(3)->displayText(), QStringLiteral("(  )    -    "));
        QVERIFY(!txt(FormularioEmpresa::Fantasia)->isEnabled());
        QVERIFY(!m_form->lblLabels(FormularioEmpresa::LabelTelefone)->isEnabled());

        // There is no row to edit, so the click must leave the captions and the disabled fields as
        // they were.
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QVERIFY(!txt(FormularioEmpresa::Fantasia)->isEnabled());
    }

    void lockedFields_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    void lockedFields()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window, {1}));
        // QApplication::focusWidget is null while no window of the program is active, so tests
        // that check the focus or use leaveField need the area active first.
        QVERIFY(m_host.focusWindow());
        // Gathers the text boxes, notes, labels, phone boxes, type list and both options, so that
        // the same set is checked before and after Editar.
        const auto inputs = [this] {
            QList<QWidget *> w;
            for (int i = 1; i <= FormularioEmpresa::TextCount; ++i)
                w << (i == FormularioEmpresa::Anotacoes ? static_cast<QWidget *>(m_form->txtAnotacoes()) : txt(i));
            for (int i = 1; i <= FormularioEmpresa::LabelCount; ++i)
                w << m_form->lblLabels(i);
            w << m_form->MaskEdBox1(1) << m_form->MaskEdBox1(2) << m_form->MaskEdBox1(3) << m_form->Combo(1)
              << m_form->Optionbt(1) << m_form->Optionbt(2);
            return w;
        };
        // The pointer is tested first, so a control that was not created is reported as missing
        // and not dereferenced.
        for (QWidget *w : inputs())
            QVERIFY2(w && !w->isEnabled(), w ? qPrintable(w->objectName()) : "missing");

        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        for (QWidget *w : inputs())
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // The code box is enabled with the others but cannot be typed in, because the code is made
        // at the save.
        QVERIFY(txt(FormularioEmpresa::Codigo)->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Atividade));
    }

    void newCode_data()
    {
        addWindows();
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("before");  // what happens between Novo and Salvar
        QTest::addColumn<int>("expected");
        for (const char *window : {"frmEmpresas", "frmPrestadoras"}) {
            const QString w = QString::fromLatin1(window);
            // The clinic table is never empty when a clinic is added.
            if (w == QLatin1String("frmPrestadoras"))
                QTest::addRow("%s: empty table", window) << w << QList<int>{} << "" << 1;
            // The new code is the highest plus one, 7 + 1 = 8; the gap from 3 to 6 is not filled.
            QTest::addRow("%s: 1, 2, 7", window) << w << QList<int>{1, 2, 7} << "" << 8;
            // With 7 gone the highest stored code is 2, so the new one is 3. Deleted codes are not
            // remembered.
            QTest::addRow("%s: 7 deleted first", window) << w << QList<int>{1, 2, 7} << "delete last" << 3;
            // Code 8 appears after Novo and before Salvar. A code chosen at Novo would clash with
            // it; one chosen at the save is 9.
            QTest::addRow("%s: another station saved 8", window) << w << QList<int>{1, 2, 7} << "other station" << 9;
            // 32766 + 1 = 32767 is the last code that can be given; codeOverflow covers the step
            // beyond.
            QTest::addRow("%s: highest possible", window) << w << QList<int>{32766} << "" << 32767;
        }
    }
    // The code is made at the save, from the highest code stored at that moment.
    void newCode()
    {
        QFETCH(QString, window);
        QFETCH(QList<int>, codes);
        QFETCH(QString, before);
        QFETCH(int, expected);
        QVERIFY(openWindow(window, codes));
        QVERIFY(m_host.focusWindow());
        if (before == QLatin1String("delete last")) {
            // The delete button works on the current row, so the window is first moved to code 7.
            m_form->recordset()->moveLast();
            // Deleting raises two boxes, a question and then a notice. Their answers are queued in
            // that order before the click.
            MessageBoxes::answer(MsgResult::Yes);
            MessageBoxes::answer(MsgResult::Ok);
            m_form->cmdDelete()->click();
            QCOMPARE(storedCodes(m_table), (QList<int>{1, 2}));
        }
        m_form->cmdAdd()->click();
        QVERIFY(isAltering(m_form));
        QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoInclusao);
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QString());
        // Novo has not started a row in the recordset; what is typed stays in the boxes until
        // Salvar.
        QVERIFY(!m_form->recordset()->isPending());
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Atividade));
        fillRequired(m_form, QStringLiteral("NOVA"));
        // Written straight to the table behind the window's back, so the save has to read the
        // codes again to see it.
        if (before == QLatin1String("other station"))
            insertNamed(m_table, 8, QStringLiteral("OUTRA ESTAÇÃO"));

        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        // Plain right after the save, with five digits once the row is shown again.
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QString::number(expected));
        QCOMPARE(storedRow(m_table, expected).value(QStringLiteral("nome_fantasia")).toString(), QStringLiteral("NOVA"));
        // Going to the first row and back to the last makes the window show the stored row again:
        // 8 reads "8" after the save and "00008" now.
        m_form->recordset()->moveFirst();
        m_form->recordset()->moveLast();
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("%1").arg(expected, 5, 10, QLatin1Char('0')));
        QCOMPARE(txt(FormularioEmpresa::Fantasia)->text(), QStringLiteral("NOVA"));
    }

    void codeOverflow_data()
    {
        addWindows();
        QTest::addColumn<QString>("registro");
        QTest::newRow("clinic") << "frmEmpresas" << "a empresa da clínica";
        QTest::newRow("providers") << "frmPrestadoras" << "a prestadora";
    }
    // With the highest 16-bit code stored no code can be made: the save says so, keeps what was typed and
    // can be cancelled.
    void codeOverflow()
    {
        QFETCH(QString, window);
        QFETCH(QString, registro);
        // The codes from 2 to 32766 are free, yet they do not help: the next code comes from the
        // highest one, and 32767 + 1 does not fit in 16 bits.
        QVERIFY(openWindow(window, {1, 32767}));
        m_form->cmdAdd()->click();
        fillRequired(m_form, QStringLiteral("NOVA"));
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"),
                  QStringLiteral("Não há mais códigos livres para %1 (o maior código possível, 32.767, já foi usado). "
                                 "Os dados digitados foram mantidos.")
                      .arg(registro));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(FormularioEmpresa::Fantasia)->text(), QStringLiteral("NOVA"));
        // While altering, this button is Cancelar, so the click drops the typed record and stores
        // nothing.
        m_form->cmdAdd()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(storedCodes(m_table), (QList<int>{1, 32767}));
    }

    void requiredFields_data()
    {
        addWindows();
        QTest::addColumn<QStringList>("filled");  // boxes given a value: F, R, E, C
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("message");
        for (const char *window : {"frmEmpresas", "frmPrestadoras"}) {
            const QString w = QString::fromLatin1(window);
            // Blanks count as empty. The other three boxes are empty too, so this row also shows
            // that Fantasia is the first to be reported.
            QTest::addRow("%s: only blanks in Fantasia, nothing else", window)
                << w << QStringList{"F blanks"} << int(FormularioEmpresa::Fantasia)
                << "O campo 'Nome Fantasia' não pode ficar vazio!";
            QTest::addRow("%s: Razão Social missing", window)
                << w << QStringList{"F", "E", "C"} << int(FormularioEmpresa::RazaoSocial)
                << "O campo 'Razão Social' não pode ficar vazio!";
            QTest::addRow("%s: Endereço missing", window)
                << w << QStringList{"F", "R", "C"} << int(FormularioEmpresa::Endereco) << "O campo 'Endereço' não pode ficar vazio!";
            QTest::addRow("%s: CNPJ/CPF missing", window)
                << w << QStringList{"F", "R", "E"} << int(FormularioEmpresa::CgcCpf) << "O campo 'CNPJ/CPF'não pode ficar vazio!";
        }
    }
    void requiredFields()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, filled);
        QFETCH(int, failing);
        QFETCH(QString, message);
        QVERIFY(openWindow(window, {1}));
        QVERIFY(m_host.focusWindow());
        m_form->cmdAdd()->click();
        const QList<std::pair<QString, int>> boxes{{"F", FormularioEmpresa::Fantasia},
                                                   {"R", FormularioEmpresa::RazaoSocial},
                                                   {"E", FormularioEmpresa::Endereco},
                                                   {"C", FormularioEmpresa::CgcCpf}};
        // The list is searched for whole entries, so "F blanks" does not count as "F" and Fantasia
        // is left for the step after the loop.
        for (const auto &[tag, index] : boxes) {
            if (filled.contains(tag))
                typeInto(txt(index), QStringLiteral("X"));
        }
        if (filled.contains(QStringLiteral("F blanks")))
            typeInto(txt(FormularioEmpresa::Fantasia), QStringLiteral("   "));
        // Bairro is not a required box. It is filled so that the test can see that a refused save
        // keeps the other typed values.
        typeInto(txt(FormularioEmpresa::Bairro), QStringLiteral("CENTRO"));

        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        // One box appears even when several required fields are empty: the save stops at the
        // first.
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::None, QString(), message);
        QCOMPARE(QApplication::focusWidget(), txt(failing));
        QVERIFY(isAltering(m_form));
        QCOMPARE(txt(FormularioEmpresa::Bairro)->text(), QStringLiteral("CENTRO"));
        QCOMPARE(storedCodes(m_table), (QList<int>{1}));
    }

    void savedValues_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    // What reaches the table: texts as the boxes hold them after leaving (upper case, e-mail lower case,
    // not trimmed), Null for an empty box, the masked phone texts, the type's position, the option.
    void savedValues()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window, {1}));
        QVERIFY(m_host.focusWindow());
        // Code 1 is the highest stored, so this record is saved as code 2, the row read back
        // below.
        m_form->cmdAdd()->click();

        // Typed in lower case on purpose: the change to upper case is made when the box is left,
        // so leaveField must come before the comparison.
        typeInto(txt(FormularioEmpresa::Atividade), QStringLiteral("medicina do trabalho"));
        leaveField();
        QCOMPARE(txt(FormularioEmpresa::Atividade)->text(), QStringLiteral("MEDICINA DO TRABALHO"));
        typeInto(txt(FormularioEmpresa::Fantasia), QStringLiteral("clínica são joão"));
        leaveField();
        typeInto(txt(FormularioEmpresa::RazaoSocial), QStringLiteral("Razão Ltda"));
        leaveField();
        typeInto(txt(FormularioEmpresa::Endereco), QStringLiteral("  rua das flores, 10 "));
        leaveField();
        // The third character is refused while typing, so SP is left, not SPX.
        typeInto(txt(FormularioEmpresa::UF), QStringLiteral("spx"));  // two characters at most
        leaveField();
        typeInto(txt(FormularioEmpresa::CgcCpf), QStringLiteral("12.345.678/0001-90"));
        leaveField();
        typeInto(txt(FormularioEmpresa::Email), QStringLiteral("Contato@Clinica.COM.br"));
        leaveField();
        QCOMPARE(txt(FormularioEmpresa::Email)->text(), QStringLiteral("contato@clinica.com.br"));
        typeInto(m_form->txtAnotacoes(), QStringLiteral("atende aos sábados"));
        leaveField();
        // The mask supplies the punctuation: ten digits typed become (11)3333-4444. The two typed
        // into the mobile box give the area code and leave the other places blank.
        typeInto(m_form->MaskEdBox1(1), QStringLiteral("1133334444"));
        typeInto(m_form->MaskEdBox1(2), QStringLiteral("11"));
        // Three blanks are typed to show that a box holding nothing else is stored as Null, like
        // an empty one.
        typeInto(txt(FormularioEmpresa::Bairro), QStringLiteral("   "));
        leaveField();
        m_form->Combo(1)->setCurrentIndex(2);
        QTest::mouseClick(m_form->cmdUpdate(), Qt::LeftButton);
        QVERIFY(isBrowsing(m_form));

        const QVariantMap row = storedRow(m_table, 2);
        QCOMPARE(row.value("atividade"), QVariant(QStringLiteral("MEDICINA DO TRABALHO")));
        QCOMPARE(row.value("nome_fantasia"), QVariant(QStringLiteral("CLÍNICA SÃO JOÃO")));
        QCOMPARE(row.value("razao_social"), QVariant(QStringLiteral("RAZÃO LTDA")));
        // The blanks at both ends are stored; a value that has other characters is not trimmed.
        QCOMPARE(row.value("endereco"), QVariant(QStringLiteral("  RUA DAS FLORES, 10 ")));
        QCOMPARE(row.value("uf"), QVariant(QStringLiteral("SP")));
        QCOMPARE(row.value("cgc_cpf"), QVariant(QStringLiteral("12.345.678/0001-90")));
        QCOMPARE(row.value("email"), QVariant(QStringLiteral("contato@clinica.com.br")));
        QCOMPARE(row.value("anotacoes"), QVariant(QStringLiteral("ATENDE AOS SÁBADOS")));
        QCOMPARE(row.value("telefone"), QVariant(QStringLiteral("(11)3333-4444")));
        QCOMPARE(row.value("celular"), QVariant(QStringLiteral("(11)     -    ")));
        // The fax box was not touched, and its blank mask is stored as text. Phone columns
        // therefore do not become Null the way other empty boxes do.
        QCOMPARE(row.value("fax"), QVariant(QStringLiteral("(  )    -    ")));
        QCOMPARE(row.value("pais"), QVariant(QStringLiteral("BRASIL")));
        QCOMPARE(row.value("tipo").toInt(), 2);
        QCOMPARE(row.value("ativo").toInt(), 1);
        // storedRow gives Null as an invalid QVariant, under lower-case column names. fromUtf8 is
        // needed for the accents in the last name.
        for (const char *column : {"bairro", "cidade", "cep", "inscrição"})
            QVERIFY2(!row.value(QString::fromUtf8(column)).isValid(), column);

        // Saved without a type: -1, shown with none.
        m_form->cmdUpdate()->click();
        m_form->Combo(1)->setCurrentIndex(-1);
        m_form->cmdUpdate()->click();
        QCOMPARE(storedRow(m_table, 2).value("tipo").toInt(), -1);
        // Moving away and back makes the window show the stored row again, so the checks below see
        // what was read and not what was left in the controls.
        m_form->recordset()->moveFirst();
        m_form->recordset()->moveLast();
        QCOMPARE(m_form->Combo(1)->currentIndex(), -1);
        QCOMPARE(m_form->MaskEdBox1(3)->displayText(), QStringLiteral("(  )    -    "));
        QCOMPARE(m_form->MaskEdBox1(2)->displayText(), QStringLiteral("(11)     -    "));
    }

    void shownValues_data()
    {
        addWindows();
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");  // the box's display text, or the selection
        QTest::addColumn<QVariant>("resaved");  // after Editar and Salvar
        const QVariant null;
        for (const char *window : {"frmEmpresas", "frmPrestadoras"}) {
            const QString w = QString::fromLatin1(window);
            // The extra 9 is written too: (11)9876-5432 is shown as (11)99876-5432 and stored so
            // at the next save, although nobody typed it.
            QTest::addRow("%s: mobile in the older form", window)
                << w << "Celular" << QVariant("(11)9876-5432") << "(11)99876-5432" << QVariant("(11)99876-5432");
            QTest::addRow("%s: phone as ten bare digits", window)
                << w << "Telefone" << QVariant("1133334444") << "(11)3333-4444" << QVariant("(11)3333-4444");
            QTest::addRow("%s: fax blank", window) << w << "fax" << QVariant("(  )    -    ") << "(  )    -    "
                                                  << QVariant("(  )    -    ");
            // Null is shown as the blank mask, and saving then stores that mask, so the column
            // does not go back to Null.
            QTest::addRow("%s: mobile Null", window) << w << "Celular" << null << "(  )     -    " << QVariant("(  )     -    ");
            // Null shows as Inativo and is saved as 0, so a save turns the unknown state into a
            // definite one.
            QTest::addRow("%s: Ativo Null", window) << w << "Ativo" << null << "Inativo" << QVariant(0);
            QTest::addRow("%s: Ativo 0", window) << w << "Ativo" << QVariant(0) << "Inativo" << QVariant(0);
            QTest::addRow("%s: type 1", window) << w << "Tipo" << QVariant(1) << "Serviços" << QVariant(1);
            // Position 5 is not in the list, so nothing is selected, and the save replaces the 5
            // by -1, the value for no type.
            QTest::addRow("%s: type outside the list", window) << w << "Tipo" << QVariant(5) << "" << QVariant(-1);
            QTest::addRow("%s: type Null", window) << w << "Tipo" << null << "" << QVariant(-1);
        }
    }
    void shownValues()
    {
        QFETCH(QString, window);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QVariant, resaved);
        // Done by hand and not through openWindow, because the column must be changed after the
        // rows are written and before the window opens.
        m_table = tableOf(window);
        Database::run(QStringLiteral("DELETE FROM %1").arg(m_table));
        insertNamed(m_table, 1, QStringLiteral("PRIMEIRA"));
        insertNamed(m_table, 2, QStringLiteral("SEGUNDA"));
        Database::run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Emp_Codigo = 2").arg(m_table, column), {stored});
        m_form = qobject_cast<FormularioEmpresa *>(WindowRegistry::create(window));
        m_host.open(m_form.data());
        // The value under test is in row 2; row 1 is an ordinary row that the window passes on the
        // way.
        m_form->recordset()->moveLast();

        QString actual;
        if (column == QLatin1String("Telefone"))
            actual = m_form->MaskEdBox1(1)->displayText();
        else if (column == QLatin1String("Celular"))
            actual = m_form->MaskEdBox1(2)->displayText();
        else if (column == QLatin1String("fax"))
            actual = m_form->MaskEdBox1(3)->displayText();
        else if (column == QLatin1String("Ativo"))
            actual = m_form->Optionbt(1)->isChecked() ? QStringLiteral("Ativo") : QStringLiteral("Inativo");
        else
            actual = m_form->Combo(1)->currentText();
        QCOMPARE(actual, shown);

        // Editar and then Salvar, with nothing typed in between, so any change in the column comes
        // from showing and saving the value.
        m_form->cmdUpdate()->click();
        m_form->cmdUpdate()->click();
        QVERIFY(isBrowsing(m_form));
        QCOMPARE(storedRow(m_table, 2).value(column.toLower()), resaved);
    }

    void escape_data()
    {
        addWindows();
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("closes");
        for (const char *window : {"frmEmpresas", "frmPrestadoras"}) {
            const QString w = QString::fromLatin1(window);
            // The controls are found by object name, made of the control's name and its index:
            // txtFields_5 is Bairro and txtFields_11 the notes.
            QTest::addRow("%s: Bairro, editing", window) << w << "txtFields_5" << "editing" << true;
            QTest::addRow("%s: Bairro, adding", window) << w << "txtFields_5" << "adding" << true;
            QTest::addRow("%s: notes, editing", window) << w << "txtFields_11" << "editing" << true;
            QTest::addRow("%s: phone, editing", window) << w << "MaskEdBox1_1" << "editing" << true;
            // The type list and the option buttons are neither text nor phone boxes, so there Esc
            // cancels and the window stays open.
            QTest::addRow("%s: type list, editing", window) << w << "Combo_1" << "editing" << false;
            QTest::addRow("%s: Inativo, adding", window) << w << "Optionbt_2" << "adding" << false;
        }
    }
    // Inside a text or phone box Esc cancels and then closes, without the exit confirmation; elsewhere it
    // only cancels.
    void escape()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, mode);
        QFETCH(bool, closes);
        QVERIFY(openWindow(window, {1, 2}));
        QVERIFY(m_host.focusWindow());
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else
            m_form->cmdUpdate()->click();
        // Gives the cancel something to undo, so that EMPRESA 1 in the box or the table afterwards
        // shows that the typing was dropped.
        typeInto(txt(FormularioEmpresa::Fantasia), QStringLiteral("DIGITADO"));
        auto *target = m_form->findChild<QWidget *>(control);
        QVERIFY(target);
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, Qt::Key_Escape);
        // A closed window is deleted through a deferred event that waits for the event loop.
        // Sending these events here lets m_form turn null before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(MessageBoxes::shown().size(), 0);
        QCOMPARE(m_form.isNull(), closes);
        if (!closes) {
            QVERIFY(isBrowsing(m_form));
            QCOMPARE(txt(FormularioEmpresa::Fantasia)->text(), QStringLiteral("EMPRESA 1"));
        }
        // No row 3 may appear: a record being added is dropped, not saved, whether or not the
        // window closes.
        QCOMPARE(storedCodes(m_table), (QList<int>{1, 2}));
        QCOMPARE(storedRow(m_table, 1).value("nome_fantasia").toString(), QStringLiteral("EMPRESA 1"));
    }

    void escapeWhileBrowsing_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    void escapeWhileBrowsing()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window, {1}));
        QVERIFY(m_host.focusWindow());
        // With no edit open there is nothing to cancel, so a single Esc closes the window, even
        // from a button.
        QTest::keyClick(m_form->cmdQuit(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_form.isNull());
    }

    void closingAsks_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    void closingAsks()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window, {1}));
        m_form->cmdUpdate()->click();
        MessageBoxes::answer(MsgResult::No);
        // Sair is clicked with an edit open; the answer No must leave both the window and the edit
        // as they were.
        m_form->cmdQuit()->click();
        expectBox(MessageBoxes::last(), MsgIcon::Question, QStringLiteral("Confirmação"),
                  QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?"), MsgButtons::YesNo);
        QVERIFY(isAltering(m_form));
    }

    // "&Sair..." of the main window over an open edit: the window's own question; No keeps the run and the
    // edit, Yes ends the run.
    void quitAsksAnOpenEdit_data()
    {
        addWindows();
        QTest::addColumn<int>("answer");
        for (const char *window : {"frmEmpresas", "frmPrestadoras"}) {
            QTest::addRow("%s: No", window) << QString::fromLatin1(window) << int(MsgResult::No);
            QTest::addRow("%s: Yes", window) << QString::fromLatin1(window) << int(MsgResult::Yes);
        }
    }
    void quitAsksAnOpenEdit()
    {
        QFETCH(QString, window);
        QFETCH(int, answer);
        // The requests are counted across tests, so the count is set back to zero before the
        // expected 0 or 1 is compared.
        Run::resetEndRequests();
        m_table = tableOf(window);
        // The table is not emptied here, so rows of the starting database may stand beside this
        // one. The test needs just one row that Editar can open.
        insertNamed(m_table, 5, QStringLiteral("EMPRESA 5"));
        MDIPrincipal *main = nullptr;
        QVERIFY(openSession(main));
        // Opened through the main window and not in m_host, because the main window's exit has to
        // reach it as one of its own children.
        m_form = qobject_cast<FormularioEmpresa *>(main->showChild(window));
        QVERIFY(m_form);
        m_form->cmdUpdate()->click();
        QVERIFY(isAltering(m_form));
        // One answer for one question: if the main window asked one of its own as well, this queue
        // would not cover it.
        MessageBoxes::answer(MsgResult(answer));
        main->menuBar()->findChild<QAction *>(QStringLiteral("mnSair"))->trigger();
        expectBox(MessageBoxes::last(), MsgIcon::Question, QStringLiteral("Confirmação"),
                  QStringLiteral("Sr(a). ADMINISTRADOR\nDeseja sair do formulário atual?"), MsgButtons::YesNo);
        if (answer == int(MsgResult::No)) {
            QCOMPARE(Run::endRequests(), 0);
            QVERIFY(m_form && isAltering(m_form));
        } else {
            QCOMPARE(Run::endRequests(), 1);
            // The window goes away through the event loop, so the check is repeated for a while
            // and not made once.
            QTRY_VERIFY(!m_form);
        }
        closeSession();
    }

    void fieldKeys_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    // Enter and Down move on, Up back, in text and phone boxes; the notes box keeps Enter for its lines.
    void fieldKeys()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window, {1}));
        QVERIFY(m_host.focusWindow());
        m_form->cmdUpdate()->click();
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Atividade));
        QTest::keyClick(txt(FormularioEmpresa::Atividade), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Fantasia));
        // The text is selected a moment after the box gets the focus, so the comparison waits for
        // it.
        QTRY_COMPARE(txt(FormularioEmpresa::Fantasia)->selectedText(), QStringLiteral("EMPRESA 1"));
        QTest::keyClick(txt(FormularioEmpresa::Fantasia), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::RazaoSocial));
        QTest::keyClick(txt(FormularioEmpresa::RazaoSocial), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Fantasia));

        // Follows the chain through the phone boxes: telephone, mobile, fax, then e-mail and the
        // notes. Enter and Down are mixed because both move on.
        m_form->MaskEdBox1(1)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(m_form->MaskEdBox1(1), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_form->MaskEdBox1(2));
        QTest::keyClick(m_form->MaskEdBox1(2), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), m_form->MaskEdBox1(3));
        QTest::keyClick(m_form->MaskEdBox1(3), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Email));
        QTest::keyClick(txt(FormularioEmpresa::Email), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), m_form->txtAnotacoes());
        QCoreApplication::processEvents();  // the deferred select-all of the empty box
        QTest::keyClicks(m_form->txtAnotacoes(), QStringLiteral("a"));
        // Enter starts a new line here and the focus stays, so Tab is the key that leaves the
        // notes, further down.
        QTest::keyClick(m_form->txtAnotacoes(), Qt::Key_Return);
        QTest::keyClicks(m_form->txtAnotacoes(), QStringLiteral("b"));
        QCOMPARE(QApplication::focusWidget(), m_form->txtAnotacoes());
        QCOMPARE(m_form->txtAnotacoes()->toPlainText(), QStringLiteral("a\nb"));
        QTest::keyClick(m_form->txtAnotacoes(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), txt(FormularioEmpresa::Pais));
        // Leaving the notes changes them to upper case and keeps the line break.
        QCOMPARE(m_form->txtAnotacoes()->toPlainText(), QStringLiteral("A\nB"));
    }

    void longValuesShowFromTheirStart_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    // A value longer than its box shows its beginning: when a row is shown, and when a box is left after
    // typing; while the operator types, the cursor stays where the typing is.
    void longValuesShowFromTheirStart()
    {
        QFETCH(QString, window);
        m_table = tableOf(window);
        Database::run(QStringLiteral("DELETE FROM %1").arg(m_table));
        insertCompany(m_table, 1,
                      {{QStringLiteral("Atividade"), QStringLiteral("SEGURANÇA DO TRABALHO E MEDICINA OCUPACIONAL DE EMPRESAS")},
                       {QStringLiteral("Nome_Fantasia"), QStringLiteral("CLÍNICA DE SAÚDE OCUPACIONAL E SEGURANÇA DO TRABALHO LTDA")},
                       {QStringLiteral("Razao_Social"), QStringLiteral("EMPRESA")},
                       {QStringLiteral("Endereco"), QStringLiteral("RUA A")},
                       {QStringLiteral("Email"), QStringLiteral("atendimento.seguranca.trabalho@clinicasaudeocupacional.com.br")},
                       {QStringLiteral("CGC_CPF"), QStringLiteral("12.345.678/0001-90")}});
        m_form = qobject_cast<FormularioEmpresa *>(WindowRegistry::create(window));
        m_host.open(m_form.data());
        // The boxes have their final width once the window is on screen, and the width check below
        // depends on it.
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        for (const int index : {int(FormularioEmpresa::Atividade), int(FormularioEmpresa::Fantasia),
                                int(FormularioEmpresa::Email)}) {
            QLineEdit *edit = txt(index);
            // Checks the premise first: if the text fitted its box, its beginning would be visible
            // wherever the cursor stood.
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->contentsRect().width(), qPrintable(edit->text()));
            QCOMPARE(edit->cursorPosition(), 0);
        }
        QCOMPARE(txt(FormularioEmpresa::CgcCpf)->cursorPosition(), 0);

        QVERIFY(m_host.focusWindow());
        m_form->cmdUpdate()->click();
        QLineEdit *atividade = txt(FormularioEmpresa::Atividade);
        typeInto(atividade, QStringLiteral("medicina do trabalho e segurança ocupacional"));
        // While typing goes on the cursor is after the last character; moving it to the start then
        // would scramble the text.
        QCOMPARE(atividade->cursorPosition(), atividade->text().size());
        leaveField();
        QCOMPARE(atividade->text(), QStringLiteral("MEDICINA DO TRABALHO E SEGURANÇA OCUPACIONAL"));
        // Position 0 makes the line edit scroll back to the beginning, and must still hold after
        // the change to upper case has set the text anew.
        QCOMPARE(atividade->cursorPosition(), 0);
    }

    void codeTakenByAnotherWorkstation_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    // Another station saved the same new code first, between the save's reading of the codes and its row:
    // the record is stored under the next free code with what was typed. The box showed no code before the
    // save, so nothing is said.
    void codeTakenByAnotherWorkstation()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window, {1}));
        m_form->cmdAdd()->click();
        fillRequired(m_form, QStringLiteral("NOVA"));
        // The signal of this recordset comes during the save, after the codes are read and before
        // the new row is written. That is the moment in which another station can take the same
        // code.
        QObject::connect(m_form->findChild<DataControl *>(QStringLiteral("AdoEmpr"))->recordset().get(),
                         &Recordset::rowsChanged, m_form, [this] {
                             // True while the table holds just the first row, so the other
                             // station's row is written once, however often the signal comes. The
                             // save's next attempt then meets no new clash.
                             if (storedCodes(m_table).size() == 1) {
                                 OtherWorkstation other;
                                 other.exec(QStringLiteral("INSERT INTO %1 (Emp_Codigo, Nome_Fantasia) VALUES (2, ?)").arg(m_table),
                                            {QStringLiteral("OUTRA ESTAÇÃO")});
                             }
                         });
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        QVERIFY(isBrowsing(m_form));
        // Code 2 was taken, so the save went on to 3. The box shows five digits at once here,
        // unlike after the ordinary save in newCode, where the plain number comes first.
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("00003"));
        QCOMPARE(storedRow(m_table, 2).value("nome_fantasia").toString(), QStringLiteral("OUTRA ESTAÇÃO"));
        QCOMPARE(storedRow(m_table, 3).value("nome_fantasia").toString(), QStringLiteral("NOVA"));
    }

    void searchPick_data()
    {
        addWindows();
        QTest::newRow("clinic") << "frmEmpresas";
        QTest::newRow("providers") << "frmPrestadoras";
    }
    void searchPick()
    {
        QFETCH(QString, window);
        QVERIFY(openWindow(window, {1, 2, 7}));
        // The picked code is handed over as five-digit text, the way the code box shows it.
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("00007");
        // The window is already active after openWindow, so it must first lose the activation;
        // coming back is what makes it look for a picked code.
        m_host.area->setActiveSubWindow(m_host.other);
        m_host.area->setActiveSubWindow(m_host.sub);
        QCOMPARE(txt(FormularioEmpresa::Codigo)->text(), QStringLiteral("00007"));
        QCOMPARE(txt(FormularioEmpresa::Fantasia)->text(), QStringLiteral("EMPRESA 7"));
        // The window empties the hand-off once it has used it, so a later activation does not move
        // it to the same row again.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
    }
};

// The .moc file included below holds the meta-object code of the class; it is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
TALVORA_TEST_MAIN(TestFormularioEmpresa)
#include "tst_formularioempresa.moc"
