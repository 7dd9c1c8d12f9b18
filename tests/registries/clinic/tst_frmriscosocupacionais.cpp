/*
 * Tests the window that edits the six standard risk texts, one box for each key of
 * Cadastro_RiscosOcupacionais. Before each test, init builds a database whose starting data
 * already holds the six rows and opens a session; a test then changes rows by SQL, opens the
 * window, edits and saves, and compares the boxes with the table. As the boxes keep what was typed
 * after a save, closeForm and a second openForm are used to see what was really stored. Message
 * box answers are queued before the click or opening that needs them.
 */
#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/operatorpassword.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "registries/clinic/doctorwindows.h"
#include "registries/clinic/frmriscosocupacionais.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace talvora;
using namespace talvora::test;

namespace {

// In the order of the boxes, which count from 1: box i shows the key at i - 1, so box 5 is
// Acidentes.
const QStringList Keys{"Fisicos", "Quimicos", "Biologicos", "Ergonomicos", "Acidentes", "Psicossociais"};
const QString Atencao = QStringLiteral("Atenção!");
const QString Saved = QStringLiteral("Riscos padrão salvos com sucesso!");

// Changes an existing row only; for a key without a row the UPDATE does nothing.
void setStored(const QString &risco, const QString &descricao)
{
    Database::run(QStringLiteral("UPDATE Cadastro_RiscosOcupacionais SET descricao = ? WHERE risco = ?"), {descricao, risco});
}

// Every row as risco → descricao (Null as "<null>").
QMap<QString, QString> storedRisks()
{
    // A map compares without regard to row order, and its keys keep their letter case, so
    // "Fisicos" and "fisicos" stay two entries.
    QMap<QString, QString> rows;
    QSqlQuery q = Database::run(QStringLiteral("SELECT risco, descricao FROM Cadastro_RiscosOcupacionais"));
    while (q.next())
        rows.insert(q.value(0).toString(), q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString());
    return rows;
}

// Accepts any error number and description, since these differ between the database engines. The
// dot has to match line breaks too, as a driver's description can run over several lines.
bool isDataError(const MessageBoxCall &box)
{
    return box.icon == MsgIcon::Critical && box.title.isEmpty()
           && QRegularExpression(QStringLiteral("^Código do Erro: -?\\d+\nDescrição: .+\nSe o erro persistir contate o "
                                                "desenvolvedor do software...$"),
                                 QRegularExpression::DotMatchesEverythingOption)
                  .match(box.text)
                  .hasMatch();
}

} // namespace

class TestFrmRiscosOcupacionais : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // Becomes null once the window is destroyed, which closeForm checks.
    QPointer<frmRiscosOcupacionais> form;

    frmRiscosOcupacionais *openForm()
    {
        form = qobject_cast<frmRiscosOcupacionais *>(main->showChild(QStringLiteral("frmRiscosOcupacionais")));
        return form;
    }

    // Closes the MDI sub-window around the form and sends the deferred deletion by hand, as no
    // event loop runs here. The old window must be gone before openForm, so that the next one
    // reads the table again.
    void closeForm()
    {
        form->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
    }

    // Texts of boxes 1 to 6 in the order of Keys; position 0 of the result is box 1.
    QStringList boxes() const
    {
        QStringList t;
        for (int i = 1; i <= 6; ++i)
            t << form->txtRisco[i]->toPlainText();
        return t;
    }

    // Outside an edit the button offers Editar and all six boxes are disabled.
    void expectViewing()
    {
        QCOMPARE(form->cmdEditar->text(), QStringLiteral("&Editar"));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(!form->txtRisco[i]->isEnabled());
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase()
    {
        OperatorPassword::setHashIterations(1000);
        registerDoctorAndRiskWindows();
    }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        QVERIFY(openSession(main));
    }

    void cleanup()
    {
        closeSession();
    }

    void savedAndReadBack()
    {
        setStored(QStringLiteral("Quimicos"), QStringLiteral("Tolueno"));
        setStored(QStringLiteral("Psicossociais"), QStringLiteral("Pressão por metas"));
        // A key that differs only in letter case belongs to no box.
        Database::run(QStringLiteral("INSERT INTO Cadastro_RiscosOcupacionais (risco, descricao) VALUES (?, ?)"),
                      {QStringLiteral("fisicos"), QStringLiteral("minúsculo")});
        QVERIFY(openForm());
        QCOMPARE(form->windowTitle(), QStringLiteral("Cadastro de Riscos Padrão"));
        const QStringList labels{"Agentes Físicos:", "Agentes Químicos:", "Agentes Biológicos:", "Riscos Ergonômicos:",
                                 "Riscos de Acidentes (Mecânicos):", "Riscos Psicossociais:"};
        for (int i = 1; i <= 6; ++i) {
            QCOMPARE(form->lblRisco[i]->text(), labels.at(i - 1));
            QCOMPARE(form->txtRisco[i]->objectName(), QStringLiteral("txtRisco_%1").arg(i));
        }
        // Box 1 is empty although a "fisicos" row has a text: keys are matched with their exact
        // letter case.
        QCOMPARE(boxes(), (QStringList{"", "Tolueno", "", "", "", "Pressão por metas"}));
        expectViewing();

        // The focus check after the click needs an active window; without one the focus widget is
        // null.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        form->cmdEditar->click();
        QCOMPARE(form->cmdEditar->text(), QStringLiteral("&Salvar"));
        QVERIFY(form->txtRisco[6]->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form->txtRisco[1]);
        form->txtRisco[1]->setPlainText(QStringLiteral("Ruído contínuo\nCalor"));
        form->txtRisco[3]->setPlainText(QStringLiteral("Contato com \"Produto X\""));
        // Clears a text that was stored before, to check that the save empties the row and does
        // not skip the box.
        form->txtRisco[6]->clear();

        MessageBoxes::answer(MsgResult::Ok);
        form->cmdEditar->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, Saved);
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        QCOMPARE(MessageBoxes::last().title, Atencao);
        expectViewing();
        // The boxes keep what was typed until the window is opened again.
        QCOMPARE(form->txtRisco[3]->toPlainText(), QStringLiteral("Contato com \"Produto X\""));

        // Double quotes are dropped; an empty box is an empty text, not a missing one.
        const QMap<QString, QString> expected{{"Fisicos", "Ruído contínuo\nCalor"}, {"Quimicos", "Tolueno"},
                                              {"Biologicos", "Contato com Produto X"}, {"Ergonomicos", ""},
                                              {"Acidentes", ""}, {"Psicossociais", ""}, {"fisicos", "minúsculo"}};
        // Seven rows: the six keys and the lower-case one, which the save must not touch. Box 2
        // was not edited and keeps Tolueno.
        QCOMPARE(storedRisks(), expected);

        // Saving again without a change rewrites the same texts.
        form->cmdEditar->click();
        // Queued after the first click, which only starts the edit and shows no box; the save that
        // follows takes it.
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdEditar->click();
        QCOMPARE(MessageBoxes::last().text, Saved);
        QCOMPARE(storedRisks(), expected);

        closeForm();
        openForm();
        // Read from the table again, so box 3 now shows the text without its quotes.
        QCOMPARE(boxes(), (QStringList{"Ruído contínuo\nCalor", "Tolueno", "Contato com Produto X", "", "", ""}));
    }

    // A key whose row is missing gets its row at the save, instead of losing the text behind a success message.
    void missingRowIsWritten_data()
    {
        // Number of the box whose row is removed: 5 is Acidentes, 1 is Fisicos.
        QTest::addColumn<int>("position");
        QTest::newRow("accidents") << 5;
        QTest::newRow("physical, a lower-case row present") << 1;
    }
    void missingRowIsWritten()
    {
        QFETCH(int, position);
        const QString key = Keys.at(position - 1);
        Database::run(QStringLiteral("DELETE FROM Cadastro_RiscosOcupacionais WHERE risco = ?"), {key});
        // Added in both cases. A save that ignored letter case would find this row, change it and
        // never create the missing one.
        Database::run(QStringLiteral("INSERT INTO Cadastro_RiscosOcupacionais (risco, descricao) VALUES (?, ?)"),
                      {key.toLower(), QStringLiteral("outra chave")});
        setStored(QStringLiteral("Quimicos"), QStringLiteral("Tolueno"));
        openForm();
        QCOMPARE(form->txtRisco[position]->toPlainText(), QString());

        form->cmdEditar->click();
        form->txtRisco[position]->setPlainText(QStringLiteral("Texto novo"));
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdEditar->click();
        QCOMPARE(MessageBoxes::last().text, Saved);
        const QMap<QString, QString> stored = storedRisks();
        QCOMPARE(stored.value(key), QStringLiteral("Texto novo"));
        QCOMPARE(stored.value(key.toLower()), QStringLiteral("outra chave"));
        QCOMPARE(stored.value(QStringLiteral("Quimicos")), QStringLiteral("Tolueno"));
        // Six starting rows, less the deleted one, plus the lower-case one, plus the one written
        // by the save. A second row for the same key would make it 8.
        QCOMPARE(stored.size(), 7);

        closeForm();
        openForm();
        QCOMPARE(form->txtRisco[position]->toPlainText(), QStringLiteral("Texto novo"));
    }

    // A write the database refuses is reported; nothing of the six is kept and the window stays editing.
    void failedWriteIsReported()
    {
        // The table is rebuilt with a CHECK that refuses a single text, so one write can be made
        // to fail on either engine while the others are valid.
        Database::run(QStringLiteral("DROP TABLE Cadastro_RiscosOcupacionais"));
        Database::run(QStringLiteral("CREATE TABLE Cadastro_RiscosOcupacionais (risco VARCHAR(20) NOT NULL PRIMARY KEY, "
                                     "descricao TEXT CHECK (descricao <> 'recusado'))"));
        for (const QString &key : Keys)
            Database::run(QStringLiteral("INSERT INTO Cadastro_RiscosOcupacionais (risco, descricao) VALUES (?, ?)"),
                          {key, QStringLiteral("antes")});
        const QMap<QString, QString> before = storedRisks();
        openForm();
        form->cmdEditar->click();
        // Five boxes get a text the table accepts and the sixth the refused one. Any row written
        // before the refusal has to be undone, which the comparison with before shows.
        for (int i = 1; i <= 5; ++i)
            form->txtRisco[i]->setPlainText(QStringLiteral("depois"));
        form->txtRisco[6]->setPlainText(QStringLiteral("recusado"));

        MessageBoxes::answer(MsgResult::Ok);
        form->cmdEditar->click();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY2(isDataError(MessageBoxes::last()), qPrintable(MessageBoxes::last().text));
        QCOMPARE(form->cmdEditar->text(), QStringLiteral("&Salvar"));
        QVERIFY(form->txtRisco[6]->isEnabled());
        // The refused text stays in its box, so the operator can correct it without typing the
        // rest again.
        QCOMPARE(form->txtRisco[6]->toPlainText(), QStringLiteral("recusado"));
        QCOMPARE(storedRisks(), before);

        // Corrected, the same click saves all six.
        form->txtRisco[6]->setPlainText(QStringLiteral("aceito"));
        MessageBoxes::answer(MsgResult::Ok);
        form->cmdEditar->click();
        QCOMPARE(MessageBoxes::last().text, Saved);
        expectViewing();
        QCOMPARE(storedRisks().value(QStringLiteral("Fisicos")), QStringLiteral("depois"));
        QCOMPARE(storedRisks().value(QStringLiteral("Psicossociais")), QStringLiteral("aceito"));
    }

    // A table that cannot be read is reported, and the empty boxes cannot be saved over the stored texts.
    void unreadableTableCannotBeSaved()
    {
        Database::run(QStringLiteral("DROP TABLE Cadastro_RiscosOcupacionais"));
        // Queued before opening, because the error is reported while the window loads.
        MessageBoxes::answer(MsgResult::Ok);
        openForm();
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QVERIFY2(isDataError(MessageBoxes::last()), qPrintable(MessageBoxes::last().text));
        QCOMPARE(boxes(), (QStringList{"", "", "", "", "", ""}));
        // With Editar disabled the window cannot enter an edit, and so there is no save that could
        // write the six empty texts.
        QVERIFY(!form->cmdEditar->isEnabled());
    }

    // No answer is queued: closing must neither ask nor save, and the stored text stays as it was.
    void closingWhileEditingDropsTheChanges()
    {
        setStored(QStringLiteral("Fisicos"), QStringLiteral("Ruído"));
        openForm();
        form->cmdEditar->click();
        form->txtRisco[1]->setPlainText(QStringLiteral("não salvo"));
        closeForm();
        QVERIFY(MessageBoxes::shown().isEmpty());
        QCOMPARE(storedRisks().value(QStringLiteral("Fisicos")), QStringLiteral("Ruído"));
    }
};

// The moc output for the Q_OBJECT class above is included right after this line and must stay
// below the class.
TALVORA_TEST_MAIN(TestFrmRiscosOcupacionais)
#include "tst_frmriscosocupacionais.moc"
