/*
 * Drives the register window base class FormularioCadastro through small windows over tables made
 * for the tests, on each engine. A typical test inserts rows, opens frmTeste as an MDI child
 * beside a second window, clicks its buttons, and then compares the fields, the record set, the
 * message boxes and the stored rows. Two buttons change meaning with the mode: cmdAdd is Novo or
 * Cancelar and cmdUpdate is Editar or Salvar, so the order of clicks matters. Answers to message
 * boxes are queued before the click that raises them, and cleanup fails if one is left over.
 */
#include "common/formulariocadastro.h"
#include "common/navigation.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "foundation/principal.h"
#include "platform/apperror.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "platform/units.h"
#include "platform/values.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace talvora;
using namespace talvora::test;

namespace {

// Last line of the error boxes. dataError appends it, and failedSaveKeepsTheMode escapes it into a
// pattern when the description comes from the database.
const QString Advice = QStringLiteral("Se o erro persistir contate o desenvolvedor do software...");

// Idade is NOT NULL so that a save with an empty age is refused by the database and not by the
// window. Consulta_Teste holds the rows that make deleteGuard refuse. Text and date types come
// from SqlDialect because they are named per engine.
void createTables()
{
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Pessoa_Teste (Codigo INTEGER PRIMARY KEY, Nome %1, Idade INTEGER NOT NULL, "
                                 "Nascimento %2, Ativo INTEGER)")
                      .arg(d.typeName(ColumnType::Text, 40), d.typeName(ColumnType::Date)));
    Database::run(QStringLiteral("CREATE TABLE Consulta_Teste (id INTEGER PRIMARY KEY, pessoa INTEGER)"));
}

// The birth date and the active flag follow from the code, so tests can predict them: code 2 gives
// 03/01/1990 and inactive, code 7 gives 08/01/1990 and active. The remainder by 28 keeps the day
// between 1 and 28 for large codes such as 32767.
void insertPerson(int codigo, const QString &nome, int idade = 30)
{
    Database::run(QStringLiteral("INSERT INTO Pessoa_Teste (Codigo, Nome, Idade, Nascimento, Ativo) VALUES (?, ?, ?, ?, ?)"),
                  {codigo, nome, idade, QDate(1990, 1, codigo % 28 + 1), codigo % 2});
}

// Asks the database and not the window's record set, so a row that is only pending in memory does
// not appear.
QList<int> storedCodes()
{
    return TestDb::integers(QStringLiteral("SELECT Codigo FROM Pessoa_Teste ORDER BY Codigo"));
}

QString storedName(int codigo)
{
    return Principal::RetornaTextoSQL(QStringLiteral("SELECT Nome FROM Pessoa_Teste WHERE Codigo = ?"), {codigo});
}

// Builds the whole text of an error box from its number and description, so that tests can compare
// it exactly. Both parts end in a line break, with Advice after them.
QString dataError(int number, const QString &description)
{
    return QStringLiteral("Código do Erro: %1\nDescrição: %2\n").arg(number).arg(description) + Advice;
}

// A small register over Pessoa_Teste, declared the way the program's register windows are.
class frmTeste : public FormularioCadastro
{
public:
    // Fields and labels share their index: 0 code, 1 name, 2 age, 3 birth date. The tests address
    // the boxes by these numbers.
    QLineEdit *txtFields[4];
    QLabel *lblLabels[4];
    QCheckBox *chkAtivo;

    // confirmaSaida decides whether closing during an add or edit asks first. opensPendingRow
    // decides whether Novo opens a row in the record set at once or leaves that to the save.
    frmTeste(bool confirmaSaida, bool opensPendingRow)
    {
        setObjectName(QStringLiteral("frmTeste"));
        setWindowTitle(QStringLiteral("Cadastro de Teste"));
        auto *grid = new QGridLayout(body());
        const QStringList captions{QStringLiteral("Código:"), QStringLiteral("Nome:"), QStringLiteral("Idade:"),
                                   QStringLiteral("Nascimento:")};
        for (int i = 0; i < 4; ++i) {
            lblLabels[i] = new QLabel(captions.at(i), body());
            lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
            txtFields[i] = new QLineEdit(body());
            txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
            grid->addWidget(lblLabels[i], i, 0);
            grid->addWidget(txtFields[i], i, 1);
        }
        // The mask supplies the slashes, so tests type digits only: "17051990" becomes 17/05/1990.
        txtFields[3]->setInputMask(QStringLiteral("99/99/9999"));
        chkAtivo = new QCheckBox(QStringLiteral("Ativo"), body());
        chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
        grid->addWidget(chkAtivo, 4, 1);

        // The order by Codigo matters beyond display: Novo moves to the last row and adds one to
        // its code, so the last row must hold the highest code.
        setRecordSource({QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento, Ativo FROM Pessoa_Teste ORDER BY Codigo"),
                         {}, QStringLiteral("Pessoa_Teste"), {QStringLiteral("Codigo")}});
        // The 5 is the width the code is padded to: 2 is shown as "00002".
        setKeyField(txtFields[0], lblLabels[0], QStringLiteral("Codigo"), 5);
        addField(txtFields[1], lblLabels[1], QStringLiteral("Nome"));
        addField(txtFields[2], lblLabels[2], QStringLiteral("Idade"), FieldKind::Integer);
        addField(txtFields[3], lblLabels[3], QStringLiteral("Nascimento"), FieldKind::Date);
        addField(chkAtivo, QStringLiteral("Ativo"));
        setConfirmaSaida(confirmaSaida);
        setOpensPendingRow(opensPendingRow);
    }

    using FormularioCadastro::placeWindow;

protected:
    // Returning false stops the save before anything is written and leaves the window in its mode.
    // Only the name is checked here. An empty age passes on purpose, so that
    // failedSaveKeepsTheMode can reach the database's own refusal.
    bool validateFields() override
    {
        if (txtFields[1]->text().isEmpty()) {
            msgBox(QStringLiteral("Informe o nome!"), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Atenção!"));
            txtFields[1]->setFocus();
            return false;
        }
        return true;
    }

    // Runs before the confirmation question, so a refusal shows this box alone. It counts the
    // Consulta_Teste rows that point at the current person, and one is enough to refuse.
    bool deleteGuard() override
    {
        if (Principal::RetornaInteiroSQL(QStringLiteral("SELECT COUNT(*) FROM Consulta_Teste WHERE pessoa = ?"),
                                         {recordset()->value(QStringLiteral("Codigo"))})
            > 0) {
            msgBox(QStringLiteral("Esta pessoa tem consultas!"), MsgButtons::Ok, MsgIcon::Exclamation,
                   QStringLiteral("Atenção!"));
            return false;
        }
        return true;
    }
};

// A register whose key the database numbers.
class frmNota : public FormularioCadastro
{
public:
    // The base class is fully constructed before these initialisers run, which is why body() can
    // be called here.
    QLineEdit *txtId = new QLineEdit(body());
    QLineEdit *txtTexto = new QLineEdit(body());

    frmNota()
    {
        auto *layout = new QVBoxLayout(body());
        layout->addWidget(txtId);
        layout->addWidget(txtTexto);
        // With AutoNumber the window proposes no code: the key box stays empty after Novo and
        // receives its number once the row is saved.
        setRecordSource({QStringLiteral("SELECT id, Texto FROM Nota_Teste ORDER BY id"), {}, QStringLiteral("Nota_Teste"),
                         {QStringLiteral("id")}},
                        KeyRule::AutoNumber);
        // No label and no width are given, so the number is shown without leading zeros, as "2".
        setKeyField(txtId, nullptr, QStringLiteral("id"));
        addField(txtTexto, nullptr, QStringLiteral("Texto"));
    }
};

// A register whose fields show their columns shortened: an amount with two decimals, a date without its time.
class frmValor : public FormularioCadastro
{
public:
    QLineEdit *txtCodigo = new QLineEdit(body());
    QLineEdit *txtValor = new QLineEdit(body());
    QLineEdit *txtMomento = new QLineEdit(body());
    QLineEdit *txtNota = new QLineEdit(body());

    frmValor()
    {
        auto *layout = new QVBoxLayout(body());
        for (QLineEdit *edit : {txtCodigo, txtValor, txtMomento, txtNota})
            layout->addWidget(edit);
        setRecordSource({QStringLiteral("SELECT Codigo, Valor, Momento, Nota FROM Valor_Teste ORDER BY Codigo"), {},
                         QStringLiteral("Valor_Teste"), {QStringLiteral("Codigo")}});
        setKeyField(txtCodigo, nullptr, QStringLiteral("Codigo"));
        // The box shows less than the column holds: 1234.5678 appears as "1.234,57". Writing that
        // text back would lose the last decimals.
        addField(txtValor, nullptr, QStringLiteral("Valor"), FieldKind::Amount);
        // A date field over a column that also holds a time. The box shows 17/12/2026 while the
        // row keeps 10:30:05 as well.
        addField(txtMomento, nullptr, QStringLiteral("Momento"), FieldKind::Date);
        addField(txtNota, nullptr, QStringLiteral("Nota"));
    }
};

// A register of measures whose number and date fields give their columns' types: an emptied field is a null
// of that type (a whole number, a large whole number, a fraction, a date), as a window that reads its boxes by
// type gives it. `filter` narrows the record source, so that a saved row can leave it.
class frmMedida : public FormularioCadastro
{
public:
    QLineEdit *txtCodigo = new QLineEdit(body());
    QLineEdit *txtQuantidade = new QLineEdit(body());
    QLineEdit *txtLote = new QLineEdit(body());
    QLineEdit *txtValor = new QLineEdit(body());
    QLineEdit *txtValidade = new QLineEdit(body());
    QLineEdit *txtNota = new QLineEdit(body());
    QCheckBox *chkEncerrada = new QCheckBox(QStringLiteral("Encerrada"), body());

    // The filter is pasted straight after the table name, so it must be empty or begin with a
    // blank, as in " WHERE Encerrada = 0".
    explicit frmMedida(const QString &filter)
    {
        auto *layout = new QVBoxLayout(body());
        for (QLineEdit *edit : {txtCodigo, txtQuantidade, txtLote, txtValor, txtValidade, txtNota})
            layout->addWidget(edit);
        layout->addWidget(chkEncerrada);
        txtValidade->setInputMask(QStringLiteral("99/99/9999"));
        setRecordSource({QStringLiteral("SELECT Codigo, Quantidade, Lote, Valor, Validade, Nota, Encerrada FROM Medida_Teste%1 "
                                        "ORDER BY Codigo")
                             .arg(filter),
                         {}, QStringLiteral("Medida_Teste"), {QStringLiteral("Codigo")}});
        setKeyField(txtCodigo, nullptr, QStringLiteral("Codigo"));
        addField(txtQuantidade, nullptr, QStringLiteral("Quantidade"), FieldKind::Integer);
        addField(txtLote, nullptr, QStringLiteral("Lote"), FieldKind::Integer);
        addField(txtValor, nullptr, QStringLiteral("Valor"), FieldKind::Amount);
        addField(txtValidade, nullptr, QStringLiteral("Validade"), FieldKind::Date);
        addField(txtNota, nullptr, QStringLiteral("Nota"));
        addField(chkEncerrada, QStringLiteral("Encerrada"));
    }

    // Column types that both fieldsToRow and the test's check in memory go by. Lote is a qlonglong
    // because its test value, 9000000000, does not fit in 32 bits.
    static inline const QList<std::pair<QString, QMetaType>> Typed{
        {QStringLiteral("Quantidade"), QMetaType::fromType<int>()},
        {QStringLiteral("Lote"), QMetaType::fromType<qlonglong>()},
        {QStringLiteral("Valor"), QMetaType::fromType<double>()},
        {QStringLiteral("Validade"), QMetaType::fromType<QDate>()},
    };

protected:
    // The base class moves the boxes into the row first, and only then are the values it left
    // invalid replaced by a null of the column's type. Such a variant is valid but null, and read
    // as a number it gives 0, so code that tests isValid() alone would take an emptied field for a
    // zero.
    void fieldsToRow(Recordset &rs) override
    {
        FormularioCadastro::fieldsToRow(rs);
        for (const auto &[column, type] : Typed)
            if (!rs.value(column).isValid())
                rs.setValue(column, QVariant(type));
    }
};

} // namespace

// Each test gets its own MDI area and windows, and cleanup destroys them. The expect helpers use
// QVERIFY and QCOMPARE, which on failure return from the helper only, so the calling test runs on
// unless it asks QTest::currentTestFailed().
class TestFormularioCadastro : public QObject
{
    Q_OBJECT

    std::unique_ptr<QMdiArea> m_area;
    // QPointer turns null when the window is deleted, which is how escape and closing tell a
    // closed window from one that stayed.
    QPointer<frmTeste> m_form;
    QPointer<QMdiSubWindow> m_sub;
    // A second child window, there so that activateAgain can take the front away from the form and
    // give it back.
    QPointer<QMdiSubWindow> m_other;
    // Counts how often the toolbar's navigation was switched on. Switching it off adds nothing,
    // and init sets it back to 0.
    int m_navigationOn = 0;

    // Opens the form last and activates it, so tests start with it in front. The area owns both
    // windows: resetting m_area deletes them, and m_form and m_sub then read as null.
    frmTeste *openForm(bool confirmaSaida = true, bool opensPendingRow = true)
    {
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(800, 600);
        m_area->show();
        auto *other = new QWidget;
        other->setWindowTitle(QStringLiteral("Outra"));
        m_other = m_area->addSubWindow(other);
        m_other->show();
        m_form = new frmTeste(confirmaSaida, opensPendingRow);
        m_sub = m_area->addSubWindow(m_form);
        m_sub->show();
        m_area->setActiveSubWindow(m_sub);
        return m_form;
    }

    // Takes the front away and gives it back, because a pick left in SearchHandoff is collected
    // when the form is activated.
    void activateAgain()
    {
        m_area->setActiveSubWindow(m_other);
        m_area->setActiveSubWindow(m_sub);
    }

    // Needed before any check of QApplication::focusWidget(), which reports a widget only while
    // its window is the active one.
    void focusWindow()
    {
        m_area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
    }

    // Code, name and age only. The birth date and the check box are compared apart where a test
    // needs them.
    QStringList fieldTexts() const
    {
        return {m_form->txtFields[0]->text(), m_form->txtFields[1]->text(), m_form->txtFields[2]->text()};
    }

    // The state between changes: Novo and Editar on the buttons, fields and labels off, and no row
    // open in the set. cmdDelete is left out because it may be off here, as after the only row was
    // deleted.
    void expectBrowsing()
    {
        QCOMPARE(m_form->cmdAdd()->text(), QStringLiteral("&Novo"));
        QCOMPARE(m_form->cmdUpdate()->text(), QStringLiteral("&Editar"));
        QCOMPARE(m_form->modo(), FormularioCadastro::Modo::ModoConsulta);
        QVERIFY(!FormularioCadastro::incluindoOuEditando(m_form));
        QVERIFY(!m_form->txtFields[1]->isEnabled());
        QVERIFY(!m_form->lblLabels[1]->isEnabled());
        QVERIFY(!m_form->chkAtivo->isEnabled());
        QVERIFY(!m_form->recordset()->isPending());
    }

    // The state during an add or edit. The code box is read-only in both modes, so the operator
    // cannot change a key. isPending() is not checked, since a window opened without a pending row
    // has none while adding.
    void expectAltering(FormularioCadastro::Modo modo)
    {
        QCOMPARE(m_form->cmdAdd()->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(m_form->cmdUpdate()->text(), QStringLiteral("&Salvar"));
        QCOMPARE(m_form->modo(), modo);
        QVERIFY(FormularioCadastro::incluindoOuEditando(m_form));
        QVERIFY(!m_form->cmdDelete()->isEnabled());
        QVERIFY(m_form->txtFields[1]->isEnabled());
        QVERIFY(m_form->txtFields[0]->isReadOnly());
    }

    // Clears the box and then sends real key presses, so an input mask applies as it does for the
    // operator; an empty text just clears. The box must be enabled, because Qt drops keys sent to
    // a disabled widget.
    void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        // Installed once for the whole run. The handler captures this test object and only adds to
        // its counter.
        Navigation::setEnabler([this](bool on) { m_navigationOn += on ? 1 : 0; });
    }

    // Puts back the state that lives outside the windows: seams, search hand-off, session, counter
    // and database. Without it a pick or a user left by one test would reach the next.
    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        Session::instance().start(3, QStringLiteral("Maria"), false, 1, QStringLiteral("Clínica"));
        m_navigationOn = 0;
        TALVORA_FRESH_DATABASE();
        createTables();
    }

    void cleanup()
    {
        m_area.reset();
        // An answer still waiting means that a box the test expected never opened.
        QCOMPARE(MessageBoxes::pendingAnswers(), 0);
    }

    void opensOnTheFirstRow()
    {
        // Code 7 is stored before code 2, so opening on 2 shows that the window follows the record
        // source's order and not the order of insertion.
        insertPerson(7, QStringLiteral("Ana"), 41);
        insertPerson(2, QStringLiteral("Bia"), 25);
        openForm();
        QCOMPARE(m_form->objectName(), QStringLiteral("frmTeste"));
        QCOMPARE(m_form->findChild<DataControl *>(QStringLiteral("datPrimaryRS")), m_form->datPrimaryRS());
        QCOMPARE(fieldTexts(), (QStringList{"00002", "Bia", "25"}));
        // insertPerson gives code 2 the day 2 % 28 + 1 = 3, and the even code leaves the person
        // inactive.
        QCOMPARE(m_form->txtFields[3]->text(), QStringLiteral("03/01/1990"));
        QVERIFY(!m_form->chkAtivo->isChecked());
        QVERIFY(m_form->cmdDelete()->isEnabled());
        expectBrowsing();
        QVERIFY(m_navigationOn > 0);

        // Moves made from outside (the toolbar, the search) show the new row while browsing.
        m_form->recordset()->moveNext();
        QCOMPARE(fieldTexts(), (QStringList{"00007", "Ana", "41"}));
        QVERIFY(m_form->chkAtivo->isChecked());
    }

    void emptyTable()
    {
        openForm();
        QCOMPARE(fieldTexts(), (QStringList{"", "", ""}));
        expectBrowsing();

        m_form->cmdUpdate()->click();  // Editar does nothing
        expectBrowsing();

        MessageBoxes::answer(MsgResult::Ok);
        // With no current row the delete ends in error 3021. One box in all means that no
        // confirmation was asked first.
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Critical, QString(), dataError(3021, QStringLiteral("Não há registro atual.")));
        expectBrowsing();

        focusWindow();
        m_form->cmdAdd()->click();
        expectAltering(FormularioCadastro::Modo::ModoInclusao);
        // With no last row to count from, the numbering starts at 1.
        QCOMPARE(m_form->txtFields[0]->text(), QStringLiteral("00001"));
        // The focus skips the read-only code and lands on the first field that can be typed in.
        QCOMPARE(QApplication::focusWidget(), m_form->txtFields[1]);
    }

    void addAndSave()
    {
        for (int i = 1; i <= 3; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        openForm();
        m_form->cmdAdd()->click();
        expectAltering(FormularioCadastro::Modo::ModoInclusao);
        // The last row holds code 3, so the new one is 3 + 1, padded to five digits. It is shown
        // before anything is saved.
        QCOMPARE(m_form->txtFields[0]->text(), QStringLiteral("00004"));
        QCOMPARE(m_form->txtFields[1]->text(), QString());

        // A refused validation writes nothing and keeps the mode.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        expectBox(MessageBoxes::last(), MsgIcon::Information, QStringLiteral("Atenção!"), QStringLiteral("Informe o nome!"));
        expectAltering(FormularioCadastro::Modo::ModoInclusao);

        // The apostrophe and the accent must come back unchanged. The apostrophe would end the
        // text early in a statement that pasted the value in.
        typeInto(m_form->txtFields[1], QStringLiteral("Dora d'Ávila"));
        typeInto(m_form->txtFields[2], QStringLiteral("52"));
        typeInto(m_form->txtFields[3], QStringLiteral("17051990"));
        m_form->chkAtivo->setChecked(true);
        m_form->cmdUpdate()->click();
        expectBrowsing();
        QVERIFY(m_form->cmdDelete()->isEnabled());
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4}));
        QSqlQuery q = Database::run(QStringLiteral("SELECT Nome, Idade, Nascimento, Ativo FROM Pessoa_Teste WHERE Codigo = 4"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Dora d'Ávila"));
        QCOMPARE(q.value(1).toInt(), 52);
        // Read through Database::readValue so that the birth date compares as a QDate on either
        // engine.
        QCOMPARE(Database::readValue(q, 2), QVariant(QDate(1990, 5, 17)));
        QCOMPARE(q.value(3).toInt(), 1);
        q.finish();
        // The saved row stays current.
        QCOMPARE(m_form->recordset()->value(QStringLiteral("Codigo")).toInt(), 4);
        QCOMPARE(fieldTexts(), (QStringList{"00004", "Dora d'Ávila", "52"}));
        // The only box is the refused validation: a save that succeeds says nothing.
        QVERIFY(MessageBoxes::shown().size() == 1);
    }

    void editAndSave()
    {
        for (int i = 1; i <= 2; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        openForm();
        m_form->cmdUpdate()->click();
        expectAltering(FormularioCadastro::Modo::ModoEdicao);
        typeInto(m_form->txtFields[1], QStringLiteral("Primeira"));
        m_form->cmdUpdate()->click();
        expectBrowsing();
        QCOMPARE(storedName(1), QStringLiteral("Primeira"));
        // The neighbouring row must stay as it was, and the count below shows that the edit added
        // no row.
        QCOMPARE(storedName(2), QStringLiteral("P2"));
        QCOMPARE(m_form->recordset()->recordCount(), 2);
    }

    // A window that opens no row at Novo: the save adds it, a cancel has nothing to drop.
    void addWithoutPendingRow()
    {
        for (int i = 1; i <= 3; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        openForm(true, false);
        m_form->cmdAdd()->click();
        expectAltering(FormularioCadastro::Modo::ModoInclusao);
        // The window is already adding, yet the set has no open row. This is what sets it apart
        // from the default window in addAndSave.
        QVERIFY(!m_form->recordset()->isPending());
        QCOMPARE(m_form->txtFields[0]->text(), QStringLiteral("00004"));
        m_form->cmdAdd()->click();
        expectBrowsing();
        // Cancelar shows P3 and not P1, because Novo had moved to the last row to work out the
        // code.
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("P3"));

        // The cancelled code was not used up, so the second Novo ends in a row with code 4 again.
        m_form->cmdAdd()->click();
        typeInto(m_form->txtFields[1], QStringLiteral("Dora"));
        typeInto(m_form->txtFields[2], QStringLiteral("33"));
        m_form->cmdUpdate()->click();
        expectBrowsing();
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(storedName(4), QStringLiteral("Dora"));
        QCOMPARE(m_form->recordset()->value(QStringLiteral("Codigo")).toInt(), 4);
    }

    void autoNumberKey()
    {
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Nota_Teste (id %1, Texto %2)").arg(d.autoNumberKey(), d.typeName(ColumnType::Text, 40)));
        // Uses up number 1 and deletes its row. The table is empty but the next number is 2, so a
        // window that worked out the key by itself would show 1 and fail.
        Database::run(QStringLiteral("INSERT INTO Nota_Teste (Texto) VALUES ('antes')"));
        Database::run(QStringLiteral("DELETE FROM Nota_Teste"));
        m_area = std::make_unique<QMdiArea>();
        m_area->show();
        QPointer<frmNota> form = new frmNota;
        m_area->addSubWindow(form)->show();
        for (const int expected : {2, 3}) {
            form->cmdAdd()->click();
            // The number is not known until the database has stored the row, so the box is empty
            // while adding.
            QCOMPARE(form->txtId->text(), QString());
            typeInto(form->txtTexto, QStringLiteral("nota %1").arg(expected));
            form->cmdUpdate()->click();
            QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Editar"));
            QCOMPARE(form->txtId->text(), QString::number(expected));  // the number the database gave
            QCOMPARE(Principal::RetornaTextoSQL(QStringLiteral("SELECT Texto FROM Nota_Teste WHERE id = ?"), {expected}),
                     QStringLiteral("nota %1").arg(expected));
        }
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Fields left as the row showed them are not written: an amount shown with two decimals and a date
    // shown without its time keep what is stored, while the field the operator changed is saved.
    void untouchedFieldsKeepTheStoredValue()
    {
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Valor_Teste (Codigo INTEGER PRIMARY KEY, Valor %1, Momento %2, Nota %3)")
                          .arg(d.typeName(ColumnType::Currency), d.typeName(ColumnType::DateTime), d.typeName(ColumnType::Text, 40)));
        const QDateTime momento(QDate(2026, 12, 17), QTime(10, 30, 5));
        // Both values carry detail that the boxes cannot show: two more decimals in the amount and
        // a time in the date.
        Database::run(QStringLiteral("INSERT INTO Valor_Teste (Codigo, Valor, Momento, Nota) VALUES (1, ?, ?, 'antes')"),
                      {1234.5678, momento});
        m_area = std::make_unique<QMdiArea>();
        m_area->show();
        QPointer<frmValor> form = new frmValor;
        m_area->addSubWindow(form)->show();
        QCOMPARE(form->txtValor->text(), QStringLiteral("1.234,57"));
        QCOMPARE(form->txtMomento->text(), QStringLiteral("17/12/2026"));

        // Only the note is typed in. The amount and date boxes keep the shortened texts they were
        // given when the row was shown.
        form->cmdUpdate()->click();
        typeInto(form->txtNota, QStringLiteral("depois"));
        form->cmdUpdate()->click();
        QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Editar"));
        QSqlQuery q = Database::run(QStringLiteral("SELECT Valor, Momento, Nota FROM Valor_Teste WHERE Codigo = 1"));
        QVERIFY(q.next());
        // Had the shown text been written back, this would read 1234.57, and the moment below
        // would have lost its time.
        QCOMPARE(Database::readValue(q, 0).toDouble(), 1234.5678);
        QCOMPARE(Database::readValue(q, 1), QVariant(momento));
        QCOMPARE(Database::readValue(q, 2).toString(), QStringLiteral("depois"));
        q.finish();
        QCOMPARE(MessageBoxes::shown().size(), 0);
    }

    // Number and date fields emptied and saved are Null in the database and in the window's set alike (not
    // a 0 or an invalid date in memory), whether the saved row is read again or, having left the record
    // source's filter, kept as written; the next save then finds the row as the set holds it.
    void emptiedFieldsStayNull_data()
    {
        QTest::addColumn<bool>("leavesFilter");
        QTest::newRow("row read again") << false;
        QTest::newRow("row kept as written") << true;
    }
    void emptiedFieldsStayNull()
    {
        QFETCH(bool, leavesFilter);
        const SqlDialect d(Database::engine());
        Database::run(QStringLiteral("CREATE TABLE Medida_Teste (Codigo INTEGER PRIMARY KEY, Quantidade INTEGER, Lote BIGINT, "
                                     "Valor %1, Validade %2, Nota %3, Encerrada INTEGER)")
                          .arg(d.typeName(ColumnType::Double), d.typeName(ColumnType::Date), d.typeName(ColumnType::Text, 40)));
        // Every column starts with a value, so a null found later can only come from the save.
        Database::run(QStringLiteral("INSERT INTO Medida_Teste VALUES (1, 5, 9000000000, 12.5, ?, 'antes', 0)"),
                      {QDate(2026, 1, 31)});
        m_area = std::make_unique<QMdiArea>();
        m_area->show();
        // With the filter, ticking Encerrada before the save takes the row out of the record
        // source, so it cannot be read again through it. Without the filter the row stays in the
        // set and is read back.
        QPointer<frmMedida> form = new frmMedida(leavesFilter ? QStringLiteral(" WHERE Encerrada = 0") : QString());
        m_area->addSubWindow(form)->show();
        QCOMPARE(form->txtQuantidade->text(), QStringLiteral("5"));
        QCOMPARE(form->txtValidade->text(), QStringLiteral("31/01/2026"));

        // Reads the four columns straight from the database. If the row is missing the list comes
        // back empty, which also fails the comparison with allNull.
        const auto storedNulls = [] {
            QSqlQuery q = Database::run(QStringLiteral("SELECT Quantidade, Lote, Valor, Validade FROM Medida_Teste WHERE Codigo = 1"));
            QStringList nulls;
            if (q.next())
                for (int i = 0; i < 4; ++i)
                    nulls << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
            return nulls;
        };
        const QStringList allNull{"null", "null", "null", "null"};
        // Checks the window's own set, where a wrong conversion would show as 0 or as an invalid
        // date although the database holds Null.
        const auto expectNullInMemory = [&form] {
            const auto rs = form->recordset();
            for (const auto &[column, type] : frmMedida::Typed) {
                const QVariant held = rs->value(column);
                QVERIFY2(Values::isNull(held), qPrintable(column + QStringLiteral(": ") + held.toString()));
                // A variant with no type at all passes too. One that has a type must have that of
                // its column.
                QVERIFY2(!held.isValid() || held.metaType() == type, qPrintable(column));
                QCOMPARE(Values::text(held), QString());
            }
            for (QLineEdit *box : {form->txtQuantidade, form->txtLote, form->txtValor})
                QCOMPARE(box->text(), QString());
            // Compared by displayText() because a masked box never gives an empty text(): the
            // slashes remain.
            QCOMPARE(form->txtValidade->displayText(), QStringLiteral("  /  /    "));
        };

        // Saved with no message and back to browsing, the emptied columns Null in the database and in memory.
        const auto saveKeepingNulls = [&] {
            // The window must already be editing when this helper runs, so that this click is
            // Salvar. Called while browsing, it would only open an edit.
            form->cmdUpdate()->click();
            QCOMPARE(form->cmdUpdate()->text(), QStringLiteral("&Editar"));
            QCOMPARE(MessageBoxes::shown().size(), 0);
            QCOMPARE(storedNulls(), allNull);
            expectNullInMemory();
        };

        form->cmdUpdate()->click();
        // Typing an empty text just clears each box.
        for (QLineEdit *box : {form->txtQuantidade, form->txtLote, form->txtValor, form->txtValidade})
            typeInto(box, QString());
        form->chkEncerrada->setChecked(leavesFilter);
        saveKeepingNulls();
        // A failed check inside the lambda leaves only the lambda, so the test has to stop here by
        // itself.
        if (QTest::currentTestFailed())
            return;

        // Saved again, another field changed: no conflict, and the emptied columns stay Null.
        form->cmdUpdate()->click();
        typeInto(form->txtNota, QStringLiteral("depois"));
        saveKeepingNulls();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Principal::RetornaTextoSQL(QStringLiteral("SELECT Nota FROM Medida_Teste WHERE Codigo = 1")),
                 QStringLiteral("depois"));

        // And an emptied field filled again is written over the Null it held.
        form->cmdUpdate()->click();
        typeInto(form->txtQuantidade, QStringLiteral("7"));
        typeInto(form->txtValidade, QStringLiteral("28022027"));
        form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 0);
        // Only the two boxes filled again have values. Lote and Valor stay Null through this third
        // save as well.
        QCOMPARE(storedNulls(), (QStringList{"7", "null", "null", QStringLiteral("2027-02-28")}));
        QCOMPARE(form->recordset()->value(QStringLiteral("Quantidade")).toInt(), 7);
        QCOMPARE(form->recordset()->value(QStringLiteral("Validade")).toDate(), QDate(2027, 2, 28));
    }

    // rows is how many people are stored, with codes from 1 up, and at is the zero-based position
    // deleted: at 1 of 3 rows is code 2. After a delete the next row is shown, or the previous one
    // when the last row went, so deleting code 3 of 3 shows "00002".
    void deleteRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("shown");  // the code shown afterwards
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("the only row") << 1 << 0 << true << "" << QList<int>{};
        QTest::newRow("the last row") << 3 << 2 << true << "00002" << QList<int>{1, 2};
        QTest::newRow("a middle row") << 3 << 1 << true << "00003" << QList<int>{1, 3};
        QTest::newRow("the first row") << 3 << 0 << true << "00002" << QList<int>{2, 3};
        QTest::newRow("answered No") << 3 << 1 << false << "00002" << QList<int>{1, 2, 3};
    }
    void deleteRows()
    {
        QFETCH(int, rows);
        QFETCH(int, at);
        QFETCH(bool, yes);
        QFETCH(QString, shown);
        QFETCH(QList<int>, left);
        for (int i = 1; i <= rows; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        openForm();
        m_form->recordset()->moveTo(at);
        // Answers are used in the order of the boxes: Yes for the question, then Ok for the
        // success message. After No there is no second box, so no second answer may be queued.
        MessageBoxes::answer(yes ? MsgResult::Yes : MsgResult::No);
        if (yes)
            MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();

        const auto boxes = MessageBoxes::shown();
        QCOMPARE(boxes.size(), yes ? 2 : 1);
        expectBox(boxes.at(0), MsgIcon::Question, QStringLiteral("Confirmação de exclusão..."),
                  QStringLiteral("Deseja apagar o registro selecionado?"), MsgButtons::YesNo);
        if (yes)
            expectBox(boxes.at(1), MsgIcon::Information, QStringLiteral("Atenção!"),
                      QStringLiteral("Registro excluído com sucesso!"));
        QCOMPARE(storedCodes(), left);
        QCOMPARE(m_form->txtFields[0]->text(), shown);
        expectBrowsing();
        // Apagar stays on as long as a row is left, and goes off with the last one.
        QCOMPARE(m_form->cmdDelete()->isEnabled(), !left.isEmpty());

        if (left.isEmpty()) {
            // Apagar stays off until the next Novo is saved or cancelled.
            m_form->cmdAdd()->click();
            QVERIFY(!m_form->cmdDelete()->isEnabled());
            m_form->cmdAdd()->click();
            QVERIFY(m_form->cmdDelete()->isEnabled());
            // Cancelar has no row to go back to here, so the boxes end up empty.
            QCOMPARE(fieldTexts(), (QStringList{"", "", ""}));
        }
    }

    void deleteGuardRefuses()
    {
        insertPerson(1, QStringLiteral("Ana"));
        insertPerson(2, QStringLiteral("Bia"));
        Database::run(QStringLiteral("INSERT INTO Consulta_Teste (id, pessoa) VALUES (1, 1)"));
        openForm();
        // A single answer, for the refusal itself. If the question were asked after it, a second
        // box would show up in the count below.
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdDelete()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);  // no confirmation asked
        expectBox(MessageBoxes::last(), MsgIcon::Exclamation, QStringLiteral("Atenção!"),
                  QStringLiteral("Esta pessoa tem consultas!"));
        QCOMPARE(storedCodes(), (QList<int>{1, 2}));
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("Ana"));
    }

    // Escape does what the second button would do in each mode: it cancels an add or an edit, and
    // closes the window when nothing is open. The column shown is the name left on screen, empty
    // where the window is gone.
    void escape_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("closed");
        // The row current when the new row opened is the last one: Novo moved there for the key.
        QTest::newRow("adding") << "adding" << "P3" << false;
        QTest::newRow("editing") << "editing" << "P1" << false;
        QTest::newRow("browsing") << "browsing" << "" << true;
    }
    void escape()
    {
        QFETCH(QString, mode);
        QFETCH(QString, shown);
        QFETCH(bool, closed);
        for (int i = 1; i <= 3; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        openForm();
        focusWindow();
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        if (mode != QLatin1String("browsing"))
            typeInto(m_form->txtFields[1], QStringLiteral("digitado"));
        // While browsing the fields are disabled and take no keys, so the key goes to the Sair
        // button instead.
        QTest::keyClick(mode == QLatin1String("browsing") ? static_cast<QWidget *>(m_form->cmdQuit())
                                                           : m_form->txtFields[1],
                        Qt::Key_Escape);
        // A closed window is only scheduled for deletion. Until this event is delivered m_form
        // would not be null and the check below would be wrong.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_form.isNull(), closed);
        QCOMPARE(MessageBoxes::shown().size(), 0);
        if (!closed) {
            expectBrowsing();
            QCOMPARE(m_form->txtFields[1]->text(), shown);
            // A count of 3 shows that the row opened by Novo was dropped from the set, not only
            // hidden.
            QCOMPARE(m_form->recordset()->recordCount(), 3);
        }
        QCOMPARE(storedCodes(), (QList<int>{1, 2, 3}));
        QCOMPARE(storedName(1), QStringLiteral("P1"));
    }

    // Covers three ways out: the Sair button, the close box of the subwindow, and the main area
    // closing all its children. The question is expected only when confirmaSaida is on and an add
    // or edit is open.
    void closing_data()
    {
        QTest::addColumn<bool>("confirmaSaida");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");  // 0 no question expected, 1 Yes, 2 No
        QTest::newRow("adding, Sair, Yes") << true << "adding" << "cmdQuit" << 1;
        QTest::newRow("adding, Sair, No") << true << "adding" << "cmdQuit" << 2;
        QTest::newRow("editing, close box, No") << true << "editing" << "closeBox" << 2;
        QTest::newRow("editing, close box, Yes") << true << "editing" << "closeBox" << 1;
        QTest::newRow("browsing, Sair") << true << "browsing" << "cmdQuit" << 0;
        QTest::newRow("main window closes its children") << true << "editing" << "closeAll" << 1;
        QTest::newRow("closes without asking") << false << "adding" << "cmdQuit" << 0;
        QTest::newRow("closes without asking, close box") << false << "editing" << "closeBox" << 0;
    }
    void closing()
    {
        QFETCH(bool, confirmaSaida);
        QFETCH(QString, mode);
        QFETCH(QString, how);
        QFETCH(int, answer);
        // Started again with true as the third argument, where init passes false, because the
        // question below is expected to name the user as "Maria(Limitado)".
        Session::instance().start(3, QStringLiteral("Maria"), true, 1, QStringLiteral("Clínica"));
        insertPerson(1, QStringLiteral("Ana"));
        openForm(confirmaSaida);
        const std::weak_ptr<Recordset> rs = m_form->recordset();
        // This second owner keeps the set alive after the window is gone, so the test can still
        // check that its open row was dropped.
        const auto search = m_form->recordset();  // the search window still holds the set
        if (mode == QLatin1String("adding"))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        if (mode != QLatin1String("browsing"))
            typeInto(m_form->txtFields[1], QStringLiteral("digitado"));
        // Nothing is queued for 0, since cleanup would fail on an answer that no box used.
        if (answer)
            MessageBoxes::answer(answer == 1 ? MsgResult::Yes : MsgResult::No);

        if (how == QLatin1String("cmdQuit"))
            m_form->cmdQuit()->click();
        else if (how == QLatin1String("closeBox"))
            m_sub->close();
        else
            m_area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(MessageBoxes::shown().size(), answer ? 1 : 0);
        if (answer)
            expectBox(MessageBoxes::last(), MsgIcon::Question, QStringLiteral("Confirmação"),
                      QStringLiteral("Sr(a). Maria(Limitado)\nDeseja sair do formulário atual?"), MsgButtons::YesNo);
        // Only the answer No keeps the window, and then with the typed text and the mode as they
        // were.
        const bool stays = answer == 2;
        QCOMPARE(m_form.isNull(), !stays);
        QCOMPARE(m_sub.isNull(), !stays);
        if (stays) {
            QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("digitado"));
            expectAltering(mode == QLatin1String("adding") ? FormularioCadastro::Modo::ModoInclusao
                                                           : FormularioCadastro::Modo::ModoEdicao);
        } else {
            // Nothing open was saved, and the set that lives on in the search has nothing open either.
            QVERIFY(!rs.expired());
            QVERIFY(!search->isPending());
            // The count is 1 in every case: an abandoned new row does not remain in the shared
            // set.
            QCOMPARE(search->recordCount(), 1);
        }
        QCOMPARE(storedCodes(), (QList<int>{1}));
        QCOMPARE(storedName(1), QStringLiteral("Ana"));
    }

    void keyOverflow()
    {
        insertPerson(1, QStringLiteral("Ana"));
        // 32767 is the highest code the window can give, so the next Novo must fail instead of
        // wrapping round.
        insertPerson(32767, QStringLiteral("Última"));
        openForm();
        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdAdd()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        expectBox(MessageBoxes::last(), MsgIcon::Critical, QString(), dataError(6, QStringLiteral("Estouro")));
        expectBrowsing();
        // The failed Novo had already moved to the last row to read its code, so that row stays on
        // screen, with no row opened.
        QCOMPARE(fieldTexts(), (QStringList{"32767", "Última", "30"}));
        QCOMPARE(m_form->recordset()->recordCount(), 2);
    }

    // lastPlusOne accepts a number or a text and gives results up to 32767. So 32766 is the
    // highest input that works, 70000 is refused although it would fit in 32 bits, and "00009"
    // counts as 9 and gives 10.
    void lastPlusOne_data()
    {
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<int>("next");  // 0: overflow
        QTest::newRow("plain") << QVariant(41) << 42;
        QTest::newRow("highest") << QVariant(32766) << 32767;
        QTest::newRow("past the highest") << QVariant(32767) << 0;
        QTest::newRow("32-bit key") << QVariant(70000) << 0;
        QTest::newRow("from a text") << QVariant(QStringLiteral("00009")) << 10;
    }
    void lastPlusOne()
    {
        QFETCH(QVariant, last);
        QFETCH(int, next);
        try {
            // If no error is raised where one is due, the result is compared with 0 and the test
            // fails here.
            QCOMPARE(int(FormularioCadastro::lastPlusOne(last)), next);
        } catch (const AppError &e) {
            QCOMPARE(next, 0);
            QCOMPARE(e.number(), 6);
        }
    }

    // Four ways for a save to fail after validateFields has passed: a repeated name, an empty age
    // on a new row, an age that is not a number, and an empty age on an existing row. In each the
    // window must stay in its mode with the typed data.
    void failedSaveKeepsTheMode_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("repeated value of another column") << "duplicate";
        QTest::newRow("missing required value") << "notnull";
        QTest::newRow("not a number") << "mismatch";
        QTest::newRow("edit breaks a constraint") << "edit";
    }
    void failedSaveKeepsTheMode()
    {
        QFETCH(QString, fault);
        insertPerson(1, QStringLiteral("Ana"));
        openForm();
        const bool editing = fault == QLatin1String("edit");
        const auto modo = editing ? FormularioCadastro::Modo::ModoEdicao : FormularioCadastro::Modo::ModoInclusao;
        if (editing)
            m_form->cmdUpdate()->click();
        else
            m_form->cmdAdd()->click();
        typeInto(m_form->txtFields[1], QStringLiteral("Bia"));
        // Only the duplicate case gets a valid age, so that the name is the one thing wrong with
        // it. The empty age of the others breaks NOT NULL, except where the text set next replaces
        // it.
        typeInto(m_form->txtFields[2], fault == QLatin1String("duplicate") ? QStringLiteral("20") : QString());
        if (fault == QLatin1String("mismatch"))
            m_form->txtFields[2]->setText(QStringLiteral("vinte"));
        // The name must be unique, and another row already has it.
        if (fault == QLatin1String("duplicate")) {
            // Done after Novo, so the new row already has code 2 and the set does not know of code
            // 9. The codes differ, which leaves the name as the only clash.
            Database::run(QStringLiteral("CREATE UNIQUE INDEX pessoa_nome_unico ON Pessoa_Teste (Nome)"));
            insertPerson(9, QStringLiteral("Bia"));
        }

        MessageBoxes::answer(MsgResult::Ok);
        m_form->cmdUpdate()->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const MessageBoxCall box = MessageBoxes::last();
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.title, QString());
        // This text is fixed because the window refuses the value itself, with error 13. For the
        // constraint cases the description is the engine's own, so only its shape is checked.
        if (fault == QLatin1String("mismatch")) {
            QCOMPARE(box.text, dataError(13, QStringLiteral("Tipos incompatíveis")));
        } else if (fault == QLatin1String("duplicate")) {
            // Not the code: the value repeated is named, in Portuguese, and nothing is renumbered.
            QVERIFY2(box.text.contains(QStringLiteral("\nDescrição: Já existe outro registro em Pessoa_Teste com Nome "
                                                      "\"Bia\". O registro não foi gravado; os dados digitados foram "
                                                      "mantidos.\n")),
                     qPrintable(box.text));
        } else {
            // The database's own description may run over several lines.
            const auto m = QRegularExpression(QStringLiteral("^Código do Erro: (-?\\d+)\nDescrição: .+\n") + QRegularExpression::escape(Advice) + QLatin1Char('$'),
                                              QRegularExpression::DotMatchesEverythingOption)
                               .match(box.text);
            QVERIFY2(m.hasMatch(), qPrintable(box.text));
            QVERIFY(m.captured(1).toInt() != 0);
        }
        expectAltering(modo);
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("Bia"));
        // The code given at Novo is kept after the failure and not worked out again, even though
        // code 9 now exists.
        QCOMPARE(m_form->txtFields[0]->text(), editing ? QStringLiteral("00001") : QStringLiteral("00002"));

        if (editing) {
            m_form->cmdAdd()->click();  // Cancelar gives the stored row back
            expectBrowsing();
            QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("Ana"));
            QCOMPARE(storedName(1), QStringLiteral("Ana"));
            return;
        }
        // Corrected, the same pending row saves.
        if (fault == QLatin1String("duplicate"))
            Database::run(QStringLiteral("DELETE FROM Pessoa_Teste WHERE Codigo = 9"));
        else
            typeInto(m_form->txtFields[2], QStringLiteral("20"));
        // The cause is gone, either the other row or the wrong age, so this second Salvar writes
        // the row that stayed open since Novo.
        m_form->cmdUpdate()->click();
        expectBrowsing();
        QCOMPARE(storedCodes(), (QList<int>{1, 2}));
        QCOMPARE(storedName(2), QStringLiteral("Bia"));
        QCOMPARE(m_form->recordset()->recordCount(), 2);
    }

    // A code picked in the search window is taken when the form is next activated, but only while
    // it is browsing. The last case adds without a row open in the set, so waiting must depend on
    // the window's mode and not on a pending row.
    void searchPick_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("browsing") << "browsing";
        QTest::newRow("adding") << "adding";
        QTest::newRow("editing") << "editing";
        QTest::newRow("adding without a pending row") << "adding, no row";
    }
    void searchPick()
    {
        QFETCH(QString, mode);
        for (int i = 1; i <= 3; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        openForm(true, mode != QLatin1String("adding, no row"));
        if (mode.startsWith(QLatin1String("adding")))
            m_form->cmdAdd()->click();
        else if (mode == QLatin1String("editing"))
            m_form->cmdUpdate()->click();
        const QString typed = mode == QLatin1String("browsing") ? QStringLiteral("P1") : QStringLiteral("digitado");
        if (mode != QLatin1String("browsing"))
            typeInto(m_form->txtFields[1], typed);

        // The leading blank is part of the test: " 2" must still find code 2.
        SearchHandoff::RetornoPesquisa1 = QStringLiteral(" 2");
        activateAgain();
        if (mode == QLatin1String("browsing")) {
            QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("P2"));
            QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
            return;
        }
        // While adding or editing the pick waits.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QStringLiteral(" 2"));
        QCOMPARE(m_form->txtFields[1]->text(), typed);
        // Cancelling does not take the pick by itself. It is still there afterwards, and the next
        // activation moves to it.
        m_form->cmdAdd()->click();  // Cancelar
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QStringLiteral(" 2"));
        activateAgain();
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("P2"));
        QCOMPARE(m_form->recordset()->value(QStringLiteral("Codigo")).toInt(), 2);
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
    }

    void absentPickIsDropped()
    {
        insertPerson(1, QStringLiteral("P1"));
        insertPerson(2, QStringLiteral("P2"));
        openForm();
        // Starts from the last row, so that a wrong jump to the first one would show.
        m_form->recordset()->moveLast();
        SearchHandoff::RetornoPesquisa1 = QStringLiteral(" 99");
        activateAgain();
        // The pick is cleared although no row has code 99. Left in place, it would be tried again
        // at each activation.
        QCOMPARE(SearchHandoff::RetornoPesquisa1, QString());
        QCOMPARE(m_form->txtFields[1]->text(), QStringLiteral("P2"));
    }

    void sharedSetHoldsAnOpenEdit()
    {
        for (int i = 1; i <= 3; ++i)
            insertPerson(i, QStringLiteral("P%1").arg(i));
        openForm();
        m_form->cmdUpdate()->click();
        typeInto(m_form->txtFields[1], QStringLiteral("Primeira"));
        // The search window moving the shared set is refused while the edit is open.
        try {
            // An open edit belongs to the current row, so the set refuses to move with error 3219
            // and the edit stays open.
            m_form->recordset()->moveNext();
            QFAIL("the set moved under an open edit");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 3219);
        }
        // The refused move did no harm: the typed name is saved, and to the row it was typed for.
        m_form->cmdUpdate()->click();
        QCOMPARE(storedName(1), QStringLiteral("Primeira"));
        QCOMPARE(storedName(2), QStringLiteral("P2"));
    }

    void fieldKeys()
    {
        insertPerson(1, QStringLiteral("Ana"), 41);
        openForm();
        focusWindow();
        m_form->cmdUpdate()->click();
        QLineEdit *nome = m_form->txtFields[1];
        QLineEdit *idade = m_form->txtFields[2];
        QCOMPARE(QApplication::focusWidget(), nome);
        // Watches whether the box itself sees Enter. A count of 0 shows that the form took the key
        // first and used it to move on.
        QSignalSpy returns(nome, &QLineEdit::returnPressed);

        QTest::keyClick(nome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), idade);
        QCOMPARE(returns.count(), 0);  // Enter was swallowed
        QCOMPARE(nome->text(), QStringLiteral("Ana"));
        // The text may be selected a little after the focus arrives, so the check retries instead
        // of comparing once.
        QTRY_COMPARE(idade->selectedText(), QStringLiteral("41"));  // select-all on focus

        // Down and Up walk the fields in the order they were added: from the age down to the birth
        // date, then back up to the name.
        QTest::keyClick(idade, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), m_form->txtFields[3]);
        QTest::keyClick(m_form->txtFields[3], Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), idade);
        QTest::keyClick(idade, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), nome);
        QTRY_COMPARE(nome->selectedText(), QStringLiteral("Ana"));
    }

    // The area is 800 by 600. A height of 700 leaves no room, so the top must be 0, and a width of
    // 790 leaves at most 10 pixels for the left edge.
    void placement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("fits") << QSize(400, 300);
        QTest::newRow("taller than the area") << QSize(500, 700);
        QTest::newRow("wider than the screen allows") << QSize(790, 200);
    }
    void placement()
    {
        QFETCH(QSize, size);
        openForm();
        const QSize screen = m_area->screen()->geometry().size();
        // A twip is 1/1440 of an inch, so 1000 twips are about 67 pixels at 96 dpi. The same value
        // serves both directions.
        const int twips1000 = twipsToPixels(1000, m_form->logicalDpiY());
        const QSize area = m_area->viewport()->size();
        // Centres the window on the screen, moves it up and left by the offset, then keeps it
        // inside the area. On a screen 1920 wide a window of 400 gives 760 - 67 = 693, cut to 800
        // - 400 = 400 in a viewport 800 wide. The inner qMax keeps the upper limit from falling
        // below 0 when the window is larger than the area.
        const auto expected = [&](QSize s) {
            return QPoint(qBound(0, (screen.width() - s.width()) / 2 - twips1000, qMax(0, area.width() - s.width())),
                          qBound(0, (screen.height() - s.height()) / 2 - twips1000, qMax(0, area.height() - s.height())));
        };
        // Opening placed the window by the size it opened with.
        QCOMPARE(m_sub->pos(), expected(m_sub->size()));

        m_sub->resize(size);
        // Called directly after the resize, with the offsets in twips. The using declaration in
        // frmTeste makes the method reachable from here.
        m_form->placeWindow(1000, 1000);
        QCOMPARE(m_sub->pos(), expected(size));
        QVERIFY(m_sub->x() >= 0 && m_sub->y() >= 0);
    }
};

TALVORA_TEST_MAIN(TestFormularioCadastro)
#include "tst_formulariocadastro.moc"
