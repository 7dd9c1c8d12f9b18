// The document windows that take nothing from the search hand-off (work accident, toxicology, referral), as
// a receptionist meets them: opened as the first window after the login, or brought back to the front after
// a window that switched the toolbar off, the toolbar's moves and its search reach every stored record.

#include "common/formulariocadastro.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "platform/clock.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"
#include "shell/menucommands.h"
#include "shell/toolbarpadrao.h"
#include "support/registryfixture.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

using namespace talvora;
using namespace talvora::test;
using World = Fixture::World;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Three stored documents of one window, ids 1 to 3, of ANA SOUZA, BRUNO LIMA and CARLA DIAS of ALFA; each
// row's `marker` column reads "REGISTRO <id>".
QList<QVariantMap> rowsOf(const QString &table, const QString &marker)
{
    static const QStringList names{QStringLiteral("ANA SOUZA"), QStringLiteral("BRUNO LIMA"), QStringLiteral("CARLA DIAS")};
    QList<QVariantMap> rows;
    for (int id = 1; id <= 3; ++id) {
        QVariantMap row{{QStringLiteral("id"), id},
                        {QStringLiteral("empresa_codigo"), World::Alfa},
                        {QStringLiteral("funcionario_codigo"), id}};
        if (table == QLatin1String("Acidente_Trabalho")) {
            row.insert({{QStringLiteral("dt_acid"), QDate(2026, 11, 10 + id)},
                        {QStringLiteral("hr_acid"), QStringLiteral("08:30")},
                        {QStringLiteral("tp_acid"), 1},
                        {QStringLiteral("tp_cat"), 1},
                        {QStringLiteral("ind_retif"), 1},
                        {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}});
        } else if (table == QLatin1String("Exame_Toxicologico")) {
            row.insert({{QStringLiteral("data_coleta"), QDate(2026, 12, id)},
                        {QStringLiteral("data_resultado"), QDate(2026, 12, 5 + id)},
                        {QStringLiteral("prestadora_codigo"), 4},
                        {QStringLiteral("apto"), 1},
                        {QStringLiteral("status_esocial"), QStringLiteral("Pendente")}});
        } else {
            row.insert({{QStringLiteral("codigo_medico"), World::DrAntonio},
                        {QStringLiteral("empresa_nome"), QStringLiteral("ALFA LTDA")},
                        {QStringLiteral("funcionario_nome"), names.at(id - 1)},
                        {QStringLiteral("data_exame"), QDate(2026, 11, 20 + id)},
                        {QStringLiteral("fin_admissional"), 1}});
        }
        row.insert(marker, QStringLiteral("REGISTRO %1").arg(id));
        rows << row;
    }
    return rows;
}

} // namespace

class TestDocumentoNavegacao : public QObject
{
    Q_OBJECT

    MDIPrincipal *m_main = nullptr;
    QPointer<FormularioCadastro> m_form;

    QAction *button(const QString &key) const { return m_main->toolbarPadrao()->button(key); }

    // A click as the operator makes it: a disabled button does nothing.
    void click(const QString &key)
    {
        QAction *action = button(key);
        QVERIFY2(action, qPrintable(key));
        action->trigger();
        settle();
    }

    bool navigationOn() const
    {
        for (const QString &key : ToolbarPadrao::navigationKeys())
            if (!button(key)->isEnabled())
                return false;
        return true;
    }

    int shownId() const { return m_form->recordset()->value(QStringLiteral("id")).toInt(); }

    // Whether a box of the window shows this text: the row was written into the controls, not only moved to.
    bool shows(const QString &text) const
    {
        const auto boxes = m_form->findChildren<QLineEdit *>();
        return std::any_of(boxes.cbegin(), boxes.cend(), [&](const QLineEdit *box) { return box->text() == text; });
    }

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        SearchHandoff::reset();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 5)));
        Session::instance().start(1, QStringLiteral("ADMINISTRADOR"), false, 1, QStringLiteral("CLÍNICA DE TESTE"));
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        Fixture::buildWorld();
    }

    void cleanup()
    {
        closeSession();
        m_main = nullptr;
        Session::instance().clear();
    }

    void firstWindowAfterTheLogin_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("marker");        // a column the window shows in a box
        QTest::addColumn<QString>("searchColumn");  // a text column of its set that the search looks through
        QTest::addColumn<QString>("searchText");    // found in the second record only
        QTest::newRow("work accident") << "frmAcidenteTrabalho" << "Acidente_Trabalho" << "observacao"
                                       << "observacao" << "REGISTRO 2";
        QTest::newRow("toxicology") << "frmExameToxicologico" << "Exame_Toxicologico" << "cod_exame_toxicologico"
                                    << "cod_exame_toxicologico" << "REGISTRO 2";
        QTest::newRow("referral") << "frmEncaminhamento" << "Encaminhamento" << "setor" << "funcionario_nome"
                                  << "BRUNO LIMA";
    }

    // Opened as the first window of the session, the toolbar comes on: "Ultimo" shows the last record and
    // "Procurar" finds another. After a window that switches the toolbar off, the next activation of the
    // document window switches it on again.
    void firstWindowAfterTheLogin()
    {
        QFETCH(QString, className);
        QFETCH(QString, table);
        QFETCH(QString, marker);
        QFETCH(QString, searchColumn);
        QFETCH(QString, searchText);
        for (const QVariantMap &row : rowsOf(table, marker))
            Fixture::insertRow(table, row);
        const QString prefix = QStringLiteral("REGISTRO ");

        QVERIFY(openSession(m_main));
        settle();
        QVERIFY(!navigationOn());  // the toolbar starts off
        m_form = qobject_cast<FormularioCadastro *>(MenuCommands::openWindow(className, MenuCommands::Show::Focus));
        QVERIFY(m_form);
        settle();
        QVERIFY(navigationOn());
        QCOMPARE(shownId(), 1);
        QVERIFY(shows(prefix + "1"));

        click(QStringLiteral("Ultimo"));
        QCOMPARE(shownId(), 3);
        QVERIFY(shows(prefix + "3"));

        click(QStringLiteral("Procurar"));
        auto *search = qobject_cast<frmPesquisa *>(m_main->childWindow(QStringLiteral("frmPesquisa")));
        QVERIFY(search);
        const int field = search->cmbCampos->findText(searchColumn, Qt::MatchFixedString);
        QVERIFY2(field >= 0, qPrintable(searchColumn));
        search->cmbCampos->setCurrentIndex(field);
        search->txtFind->setText(searchText);
        // From the last record the search reaches the end first and offers to start again from the first.
        MessageBoxes::answer(MsgResult::Ok);
        MessageBoxes::answer(MsgResult::Yes);
        search->Proximo->click();
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 2);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Deseja pesquisar do início do banco de dados?"));
        QCOMPARE(shownId(), 2);
        QVERIFY(shows(prefix + "2"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(search->parentWidget())->close());
        settle();
        QCOMPARE(m_main->mdiArea()->activeSubWindow(), m_form->parentWidget());
        QCOMPARE(shownId(), 2);  // nothing taken from what the search handed back
        QVERIFY(navigationOn());
        click(QStringLiteral("Primeiro"));
        QCOMPARE(shownId(), 1);

        // A window that switches the toolbar off takes the front (the backup, which offers to close the
        // others first: No); the document window, brought back, moves.
        MessageBoxes::answer(MsgResult::No);
        QVERIFY(m_main->showChild(QStringLiteral("frmBackup")));
        settle();
        QCOMPARE(MessageBoxes::shown().size(), 3);
        QVERIFY(!navigationOn());
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_form->parentWidget()));
        settle();
        QVERIFY(navigationOn());
        click(QStringLiteral("Avançar"));
        QCOMPARE(shownId(), 2);
        QVERIFY(shows(prefix + "2"));
    }
};

TALVORA_TEST_MAIN(TestDocumentoNavegacao)
#include "tst_documentonavegacao.moc"
