#include "common/formulariocadastro.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"
#include "shell/toolbarpadrao.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace talvora;
using namespace talvora::test;

namespace {

const QString Caption = QStringLiteral("Cadastro de Teste");

// A small register over Pessoa_Teste, declared the way the program's register windows are.
class frmTeste : public FormularioCadastro
{
public:
    QLineEdit *txtFields[3];

    frmTeste()
    {
        setObjectName(QStringLiteral("frmTeste"));
        setWindowTitle(Caption);
        auto *grid = new QGridLayout(body());
        for (int i = 0; i < 3; ++i) {
            txtFields[i] = new QLineEdit(body());
            txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
            grid->addWidget(txtFields[i], i, 0);
        }
        setRecordSource({QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento FROM Pessoa_Teste ORDER BY Codigo"), {},
                         QStringLiteral("Pessoa_Teste"), {QStringLiteral("Codigo")}});
        setKeyField(txtFields[0], nullptr, QStringLiteral("Codigo"), 5);
        addField(txtFields[1], nullptr, QStringLiteral("Nome"));
        addField(txtFields[2], nullptr, QStringLiteral("Idade"), FieldKind::Integer);
    }
};

// Rows whose names hold the characters that a pattern would read as wildcards or quotes: a search that
// treated them as a pattern would stop on the row before the one that holds them.
const QStringList Names{QStringLiteral("ANA MARIA"), QStringLiteral("BIA O'HARA"), QStringLiteral("CAIO 100%"),
                        QStringLiteral("DORAYX"),    QStringLiteral("DORA_X"),     QStringLiteral("Éder Souza"),
                        QStringLiteral("ÍRIS 50 PCT")};

void createPeople(int rows = int(Names.size()))
{
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Pessoa_Teste (Codigo INTEGER PRIMARY KEY, Nome %1, Idade INTEGER, Nascimento %2)")
                      .arg(d.typeName(ColumnType::Text, 40), d.typeName(ColumnType::Date)));
    for (int i = 0; i < rows; ++i)
        Database::run(QStringLiteral("INSERT INTO Pessoa_Teste (Codigo, Nome, Idade, Nascimento) VALUES (?, ?, ?, ?)"),
                      {i + 1, Names.at(i), 20 + i, QDate(1990, 1, i + 1)});
}

// Types text as key presses, letters beyond ASCII included (QTest's own typing takes ASCII only).
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class TestFrmPesquisa : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<frmTeste> m_form;
    QPointer<frmPesquisa> m_search;

    MDIPrincipal *openMain()
    {
        if (!openSession(m_main))
            qWarning("main window not exposed");
        return m_main;
    }

    frmTeste *openForm()
    {
        openMain();
        m_form = new frmTeste;
        m_main->addChild(m_form);
        settle();
        return m_form;
    }

    QMdiSubWindow *subOf(QWidget *w) const { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }

    void activate(QWidget *w)
    {
        m_main->mdiArea()->setActiveSubWindow(subOf(w));
        settle();
    }

    // The toolbar's "Procurar" over the active window.
    frmPesquisa *procurar()
    {
        QAction *button = m_main->toolbarPadrao()->button(QStringLiteral("Procurar"));
        if (!button || !button->isEnabled())
            return nullptr;
        button->trigger();
        settle();
        m_search = qobject_cast<frmPesquisa *>(m_main->childWindow(QStringLiteral("frmPesquisa")));
        return m_search;
    }

    // A search opened as the pickers open it: shown, handed a set of rows of their own, captioned.
    bool openPicker(const QString &sql, const QString &title)
    {
        openMain();
        SearchHandoff::PesquisaAtiva = true;
        m_search = qobject_cast<frmPesquisa *>(m_main->showChild(QStringLiteral("frmPesquisa")));
        if (!m_search)
            return false;
        m_search->datPrimaryRS()->setRecordset(Recordset::open({sql, {}, QString(), {}}));
        m_search->setWindowTitle(frmPesquisa::CaptionPrefix + title);
        settle();
        return true;
    }

    int currentCode() const
    {
        const auto rs = m_form->recordset();
        return rs->hasCurrent() ? rs->value(QStringLiteral("Codigo")).toInt() : -1;
    }

    void find(const QString &typed, bool startOnly)
    {
        m_search->txtFind->clear();
        typeKeys(m_search->txtFind, typed);
        (startOnly ? m_search->Option1 : m_search->Option2)->setChecked(true);
        m_search->Proximo->click();
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        Session::instance().start(3, QStringLiteral("Maria"), false, 1, QStringLiteral("Clínica"));
        TALVORA_FRESH_DATABASE();
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
    }

    // The toolbar hands the search the window's own set, on the window's current row; the fields are those
    // of the record source, spelled as it spells them on both engines.
    void opensOverTheCallersRows()
    {
        createPeople();
        openForm();
        m_form->recordset()->moveTo(2);
        QVERIFY(procurar());
        QCOMPARE(m_search->windowTitle(), QStringLiteral("Pesquisa banco de dados: Cadastro de Teste"));
        QCOMPARE(m_search->datPrimaryRS()->recordset(), m_form->recordset());
        QVERIFY(SearchHandoff::PesquisaAtiva);
        const QStringList fields{"Codigo", "Nome", "Idade", "Nascimento"};
        QCOMPARE(m_search->fieldNames(), fields);
        QCOMPARE(m_search->cmbCampos->count(), 4);
        QCOMPARE(m_search->cmbCampos->itemText(0), QStringLiteral("Codigo"));
        QCOMPARE(m_search->cmbCampos->currentText(), QStringLiteral("Nome"));  // the second field
        QCOMPARE(m_search->DataGridPesquisa->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(m_search->DataGridPesquisa->model()->rowCount(), int(Names.size()));
        QCOMPARE(m_search->DataGridPesquisa->currentIndex().row(), 2);
        QCOMPARE(m_search->DataGridPesquisa->model()->index(0, 3).data().toString(), QStringLiteral("01/01/1990"));
        QVERIFY(m_search->Option1->isChecked());
        QVERIFY(!m_search->cmdNovo->isEnabled() && !m_search->cmdEditar->isEnabled() && !m_search->cmdExcluir->isEnabled());
        QCOMPARE(QApplication::focusWidget(), m_search->txtFind);

        // Moving in the grid moves the caller, which shows each row while it browses.
        QTest::keyClick(m_search->DataGridPesquisa, Qt::Key_Down);
        QCOMPARE(currentCode(), 4);
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("DORAYX"));
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // A table of the program's schema: PostgreSQL gives its columns back in lower case; the list shows the
    // names the definition gives them.
    void fieldNamesOfAProgramTable()
    {
        Schema::createTable(*Schema::table(QStringLiteral("Cadastro_Exames")));
        Database::run(QStringLiteral("INSERT INTO Cadastro_Exames (Descricao, TipoExame) VALUES ('AUDIOMETRIA', 'C')"));
        QVERIFY(openPicker(QStringLiteral("SELECT * FROM Cadastro_Exames"), QStringLiteral("Exames")));
        QCOMPARE(m_search->fieldNames().mid(0, 3), (QStringList{"CodExame", "Descricao", "VlrExame"}));
        QCOMPARE(m_search->cmbCampos->currentText(), QStringLiteral("Descricao"));
    }

    void defaultField_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("chosen");
        QTest::newRow("CodFunc first") << "SELECT Codigo AS CodFunc, Nome FROM Pessoa_Teste" << 0;
        QTest::newRow("any other set") << "SELECT Codigo, Nome, Idade FROM Pessoa_Teste" << 1;
        QTest::newRow("a single field") << "SELECT Nome FROM Pessoa_Teste" << -1;
    }
    void defaultField()
    {
        QFETCH(QString, sql);
        QFETCH(int, chosen);
        createPeople(3);
        QVERIFY(openPicker(sql, QStringLiteral("Pessoas")));
        QCOMPARE(m_search->windowTitle(), QStringLiteral("Pesquisa banco de dados: Pessoas"));
        QCOMPARE(m_search->cmbCampos->currentIndex(), chosen);
        if (chosen == 0)
            QCOMPARE(m_search->cmbCampos->currentText(), QStringLiteral("CodFunc"));
        if (chosen < 0) {
            MessageBoxes::answer(MsgResult::Ok);
            find(QStringLiteral("ana"), true);
            expectBox(0, MsgIcon::Information, QString(), QStringLiteral("Você precisa selecionar um campo para pesquisar!"));
            QCOMPARE(QApplication::focusWidget(), m_search->cmbCampos);
        }
    }

    // The typed text is matched as it stands: quotes, "%" and "_" are characters; letter case is ignored,
    // accents are not; the current row itself is not looked at.
    void literalMatch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("startOnly");
        QTest::addColumn<int>("found");  // the code found; 0: nothing after the current row
        QTest::newRow("quote anywhere") << "o'h" << false << 2;
        QTest::newRow("quote at the start") << "bia o'" << true << 2;
        QTest::newRow("percent") << "%" << false << 3;
        QTest::newRow("percent at the start") << "%" << true << 0;
        QTest::newRow("underscore") << "dora_" << true << 5;
        QTest::newRow("underscore anywhere") << "_" << false << 5;
        QTest::newRow("star") << "dora*" << true << 0;
        QTest::newRow("accented capital") << "éder" << true << 6;
        QTest::newRow("accent counts") << "eder" << false << 0;
        QTest::newRow("start only") << "ia" << true << 0;
        QTest::newRow("anywhere, current row skipped") << "ia" << false << 2;
        QTest::newRow("blanks kept") << " o'h" << false << 2;
        QTest::newRow("blanks kept, no match") << "bia  " << true << 0;
    }
    void literalMatch()
    {
        QFETCH(QString, typed);
        QFETCH(bool, startOnly);
        QFETCH(int, found);
        createPeople();
        openForm();
        QVERIFY(procurar());
        if (found == 0) {
            MessageBoxes::answer(MsgResult::Ok);
            MessageBoxes::answer(MsgResult::No);
        }
        find(typed, startOnly);
        QCOMPARE(m_search->txtFind->text(), typed.toUpper());  // every letter typed is a capital
        if (found > 0) {
            QCOMPARE(MessageBoxes::shown().size(), 0);
            QCOMPARE(currentCode(), found);
            QCOMPARE(m_form->txtFields[1]->text(), Names.at(found - 1));
            QCOMPARE(m_search->DataGridPesquisa->currentIndex().row(), found - 1);
        } else {
            expectBox(0, MsgIcon::Information, QString(),
                      QStringLiteral("Não foi encontrado nenhum registro com o texto '%1'!").arg(typed.toUpper()));
            expectBox(1, MsgIcon::Question, QStringLiteral("Confirmação..."),
                      QStringLiteral("Deseja pesquisar do início do banco de dados?"), MsgButtons::YesNo);
            // Left past the last row: the caller shows no row.
            QVERIFY(m_form->recordset()->isEOF());
            QCOMPARE(m_form->txtFields[1]->text(), QString());
        }
    }

    // Repeated presses step through the matches; past the last one the search offers to start again from
    // the first row, which it then includes.
    void stepsAndStartsAgain()
    {
        createPeople();
        openForm();
        QVERIFY(procurar());
        m_search->cmbCampos->setCurrentIndex(1);
        find(QStringLiteral("a"), false);  // the current row 1 holds an A too, but is skipped
        QCOMPARE(currentCode(), 2);
        m_search->Proximo->click();
        QCOMPARE(currentCode(), 3);

        // Only the first row begins with "ANA": from row 3 nothing follows; Yes finds row 1.
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Yes);
        find(QStringLiteral("ana"), true);
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(currentCode(), 1);
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("ANA MARIA"));

        // From row 1 the only match is row 1 itself: not found, Yes, found again from the start.
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Yes);
        m_search->Proximo->click();
        QCOMPARE(MessageBoxes::shown().size(), 4);
        QCOMPARE(currentCode(), 1);
    }

    void refusals()
    {
        createPeople();
        openForm();
        m_form->recordset()->moveTo(1);
        QVERIFY(procurar());

        MessageBoxes::answer(MsgResult::Ok);
        find(QStringLiteral("   "), true);
        expectBox(0, MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Você precisa informar um parâmetro para pesquisar!"));
        QCOMPARE(QApplication::focusWidget(), m_search->txtFind);

        // A field that holds no text: the set refuses the criterion, and the row stays.
        MessageBoxes::answer(MsgResult::Ok);
        m_search->cmbCampos->setCurrentIndex(2);
        find(QStringLiteral("2"), true);
        expectBox(1, MsgIcon::Information, QString(), QStringLiteral("Registro não encontrado! Tente pesquisar por textos"));
        MessageBoxes::answer(MsgResult::Ok);
        m_search->cmbCampos->setCurrentIndex(3);
        m_search->Proximo->click();
        QCOMPARE(MessageBoxes::shown().size(), 3);
        QCOMPARE(currentCode(), 2);
    }

    void emptySet()
    {
        createPeople(0);
        SearchHandoff::RetornoPesquisa1 = QStringLiteral(" 9");
        MessageBoxes::answer(MsgResult::Ok);
        QVERIFY(openPicker(QStringLiteral("SELECT Codigo, Nome FROM Pessoa_Teste"), QStringLiteral("Pessoas")));
        settle();
        expectBox(0, MsgIcon::None, QString(), QStringLiteral("Não há registros para exibir!"));
        QVERIFY(!m_main->childWindow(QStringLiteral("frmPesquisa")));
        QVERIFY(!SearchHandoff::PesquisaAtiva);
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
    }

    // Every way of closing hands back the row under the cursor; the asking window, activated next while it
    // browses, takes the code and clears it.
    void handsBackOnClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
        QTest::newRow("double-click") << "double";
        QTest::newRow("Enter in the grid") << "enter";
        QTest::newRow("main window closes its children") << "all";
    }
    void handsBackOnClosing()
    {
        QFETCH(QString, how);
        createPeople();
        openForm();
        QVERIFY(procurar());
        QTest::keyClick(m_search->DataGridPesquisa, Qt::Key_Down);
        QTest::keyClick(m_search->DataGridPesquisa, Qt::Key_Down);
        QCOMPARE(currentCode(), 3);
        // The caller moves away while the search is open: the search shares its row, so that row goes back.
        m_form->recordset()->moveNext();
        QCOMPARE(m_search->DataGridPesquisa->currentIndex().row(), 3);

        if (how == QLatin1String("esc")) {
            QTest::keyClick(m_search->txtFind, Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            subOf(m_search)->close();
        } else if (how == QLatin1String("double")) {
            QTableView *grid = m_search->DataGridPesquisa;
            const QRect cell = grid->visualRect(grid->model()->index(3, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(m_search->DataGridPesquisa, Qt::Key_Return);
        } else {
            // The search closes first; the caller, active again for a moment, takes the code before it closes.
            QVERIFY(m_main->mnFechatudo_Click());
            settle();
            QVERIFY(!m_form);
            QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
            QCOMPARE(SearchHandoff::RetornoPesquisa2, QStringLiteral("DORAYX"));
            QVERIFY(!SearchHandoff::PesquisaAtiva);
            return;
        }
        settle();
        QVERIFY(!m_search);
        QVERIFY(!SearchHandoff::PesquisaAtiva);
        QCOMPARE(SearchHandoff::RetornoPesquisa2, QStringLiteral("DORAYX"));
        // The caller came to the front and took the code.
        QCOMPARE(m_main->mdiArea()->currentSubWindow(), subOf(m_form));
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
        QCOMPARE(currentCode(), 4);
        QCOMPARE(m_form->txtFields[0]->text(), QStringLiteral("00004"));
    }

    // While the asking window edits, the search cannot move the shared row; the code handed back waits until
    // the window browses again, and a code with blanks or leading zeros still finds its row.
    void pickWaitsWhileEditing()
    {
        createPeople();
        openForm();
        QVERIFY(procurar());
        find(QStringLiteral("cai"), true);
        QCOMPARE(currentCode(), 3);

        activate(m_form);
        m_form->cmdUpdate()->click();
        QCOMPARE(m_form->cmdAdd()->text(), QStringLiteral("&Cancelar"));
        activate(m_search);

        MessageBoxes::answer(MsgResult::Ok);
        find(QStringLiteral("dora"), true);
        expectBox(0, MsgIcon::Critical, QString(),
                  QStringLiteral("Código do Erro: 3219\nDescrição: A operação não é permitida neste contexto.\n"
                                 "Se o erro persistir contate o desenvolvedor do software..."));
        MessageBoxes::answer(MsgResult::Ok);
        QTest::keyClick(m_search->DataGridPesquisa, Qt::Key_Down);
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(currentCode(), 3);
        QCOMPARE(m_search->DataGridPesquisa->currentIndex().row(), 2);
        QVERIFY(m_form->recordset()->isPending());

        QTest::keyClick(m_search->DataGridPesquisa, Qt::Key_Escape);
        settle();
        QCOMPARE(m_main->mdiArea()->currentSubWindow(), subOf(m_form));
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QStringLiteral(" 3"));  // kept while editing

        m_form->cmdAdd()->click();  // Cancelar
        m_form->recordset()->moveFirst();
        SearchHandoff::RetornoPesquisa1 = QStringLiteral(" 0005");
        auto *other = new QWidget;
        other->setWindowTitle(QStringLiteral("Outra"));
        m_main->addChild(other);
        activate(m_form);
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
        QCOMPARE(currentCode(), 5);
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("DORA_X"));
    }

    // Nothing found and No: the set stays past its last row and closing hands nothing back.
    void nothingFoundHandsNothingBack()
    {
        createPeople();
        openForm();
        QVERIFY(procurar());
        SearchHandoff::RetornoPesquisa1 = QStringLiteral("anterior1");
        SearchHandoff::RetornoPesquisa2 = QStringLiteral("anterior2");
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::No);
        find(QStringLiteral("zz"), false);
        subOf(m_search)->close();
        settle();
        QVERIFY(!SearchHandoff::PesquisaAtiva);
        QCOMPARE(SearchHandoff::RetornoPesquisa2, QStringLiteral("anterior2"));
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());  // kept by the search, then taken (and not found) by the caller
    }

    void handedBackTextForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("first");   // "<null>": left as it was
        QTest::addColumn<QString>("second");
        QTest::newRow("integer") << QVariant(12) << " 12" << "12";
        QTest::newRow("zero") << QVariant(qlonglong(0)) << " 0" << "0";
        QTest::newRow("negative") << QVariant(-7) << "-7" << "-7";
        QTest::newRow("digits with leading zeros") << QVariant(QStringLiteral("00012")) << " 12" << "00012";
        QTest::newRow("digits with blanks") << QVariant(QStringLiteral(" 12 ")) << " 12" << " 12 ";
        QTest::newRow("decimal") << QVariant(2.5) << " 2.5" << "2,5";
        QTest::newRow("text") << QVariant(QStringLiteral("12A")) << "12A" << "12A";
        QTest::newRow("date") << QVariant(QDate(2026, 12, 17)) << "17/12/2026" << "17/12/2026";
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << "<null>" << "<null>";
    }
    void handedBackTextForms()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCOMPARE(frmPesquisa::firstFieldText(value).value_or(QStringLiteral("<null>")), first);
        QCOMPARE(frmPesquisa::secondFieldText(value).value_or(QStringLiteral("<null>")), second);
    }
};

TALVORA_TEST_MAIN(TestFrmPesquisa)
#include "tst_frmpesquisa.moc"
