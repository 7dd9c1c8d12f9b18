/*
 * Runs the home page window inside a real main window and a database filled for each case, then
 * reads what it shows: four count cards, the grid of the latest certificates, the side menu, its
 * place and its stretching. init() opens a session on a fresh database and sets main; a test
 * inserts its rows first and then calls openForm(), because the window reads the tables when it is
 * created and not when it is brought forward. The helpers turn labels and grid cells into string
 * lists, so that expected texts can be compared as a whole. The last test takes the longer way,
 * through the login window.
 */
#include "common/windowregistry.h"
#include "foundation/frmsenha.h"
#include "foundation/operatorpassword.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/units.h"
#include "shell/frmacessorapido.h"
#include "shell/mdiprincipal.h"
#include "support/loginfixture.h"
#include "support/faults.h"
#include "support/seams.h"
#include "support/sessionfixture.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

using namespace talvora;
using namespace talvora::test;

namespace {

const QDate Today(2026, 12, 17);  // the tests' fixed clock

// Adds one certificate. A default QVariant stands for NULL, so the shortest call gives a fit
// employee without a status.
void insertASO(const QString &nome, const QVariant &data, const QVariant &apto = 1, const QVariant &status = QVariant())
{
    // An invalid QVariant carries no type. It is replaced by a null of the column's type, so that
    // the driver knows what kind of NULL it binds.
    const auto nullable = [](const QVariant &v, QMetaType type) { return v.isValid() ? v : QVariant(type); };
    Database::run(QStringLiteral("INSERT INTO ASO (funcionario_nome, data_exame, apto, status_esocial) VALUES (?, ?, ?, ?)"),
                  {nome, nullable(data, QMetaType::fromType<QDate>()), nullable(apto, QMetaType::fromType<int>()),
                   nullable(status, QMetaType::fromType<QString>())});
}

// `count` rows in one statement, numbered 1 to count in `column`.
void insertRows(const QString &table, const QString &column, int count)
{
    // Names cannot be bound as parameters, so they go into the text; the count is bound. The
    // recursion starts at 1 and adds a row while i < count: a count of 3 gives 1, 2 and 3. The
    // first row does not depend on the count, so 0 would still insert one.
    Database::run(QStringLiteral("INSERT INTO %1 (%2) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < ?) SELECT i FROM n")
                      .arg(table, column),
                  {count});
}

// The numbers in card order: employees, certificates issued, falling due, pending exams. They stay
// text, so the thousands separator is compared too.
QStringList cards(const frmAcessoRapido *window)
{
    QStringList numbers;
    for (const QLabel *label : window->lblCardNum)
        numbers << label->text();
    return numbers;
}

// A cell without an item reads as an empty string, the same as an item with empty text.
QStringList gridRow(const QTableWidget *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

} // namespace

class TestFrmAcessoRapido : public QObject
{
    Q_OBJECT

    MDIPrincipal *main = nullptr;
    // Becomes null by itself when the window is destroyed, which the reopening test relies on.
    QPointer<frmAcessoRapido> form;

    // Rows that a test expects to see must be inserted before the first call; a later call returns
    // the window already open with its old numbers. A window of another type, or none, gives null.
    frmAcessoRapido *openForm()
    {
        form = qobject_cast<frmAcessoRapido *>(main->showChild(QStringLiteral("frmAcessoRapido")));
        return form;
    }

    // The frame that the MDI area puts around the form; it has the position and size on the area.
    // Needs an open form.
    QMdiSubWindow *sub() const { return qobject_cast<QMdiSubWindow *>(form->parentWidget()); }

    // Converts at the form's own resolution: at 96 dpi a pixel is 15 twips, so 3000 twips are 200
    // pixels. Needs an open form.
    int twips(int value) const { return twipsToPixels(value, form->logicalDpiX()); }

private slots:
    // Global data: the whole set of tests runs once for each engine row, and a test can ask for
    // the current one.
    void initTestCase_data() { TestDb::addEngines(); }

    void initTestCase() { OperatorPassword::setHashIterations(1000); }

    // Runs before each data row. The state kept outside the database is reset first and the
    // session is opened last, since it needs the starting database. A failure here keeps the test
    // itself from running.
    void init()
    {
        resetSeams();
        Run::resetEndRequests();
        FrmSenha::resetRun();
        TALVORA_FRESH_DATABASE();
        createStartingDatabase();
        QVERIFY(openSession(main));
    }

    // Runs after a failed test too, so a check that returned early leaves no session open for the
    // next row.
    void cleanup()
    {
        closeSession();
    }

    void emptyDatabase()
    {
        QVERIFY(openForm());
        QCOMPARE(form->windowTitle(), QStringLiteral("Acesso Rápido"));
        QCOMPARE(cards(form), (QStringList{"0", "0", "0", "0"}));
        QStringList captions;
        for (const QLabel *label : form->lblCardCaption)
            captions << label->text();
        QCOMPARE(captions, (QStringList{"Funcionários", "ASOs Emitidos", "Vencimentos", "Exames Pendentes"}));
        QStringList menu;
        for (const QLabel *label : form->lblMenu)
            menu << label->text();
        // The three leading spaces are part of the label texts. The positions in this list are the
        // indexes that the side menu tests click.
        QCOMPARE(menu, (QStringList{"   Início", "   Funcionários", "   ASO", "   Exames", "   Riscos Ocupacionais",
                                    "   Relatórios", "   Configurações"}));
        // The first entry, the home page itself, is highlighted in green; the others have the dark
        // background.
        QCOMPARE(form->lblMenu[0]->palette().color(QPalette::Window), QColor(76, 175, 80));
        QCOMPARE(form->lblMenu[1]->palette().color(QPalette::Window), QColor(26, 26, 46));
        QCOMPARE(form->lblTabela->text(), QStringLiteral("Ultimos ASOs Emitidos"));

        QTableWidget *grid = form->grdUltimosASO;
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(grid->columnCount(), 4);
        const QStringList headers{"Colaborador", "Data", "Resultado", "Status"};
        const int widths[] = {3500, 1400, 1400, 1800};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(grid->horizontalHeaderItem(c)->text(), headers.at(c));
            // The expected width goes through the same conversion, so the check holds at other
            // resolutions.
            QCOMPARE(grid->columnWidth(c), twips(widths[c]));
        }
    }

    void placesItselfAndStretchesTheGrid()
    {
        openForm();
        const QSize screen = main->screen()->geometry().size();
        const QSize area = main->mdiArea()->viewport()->size();
        const QSize size = sub()->size();
        // Centred on the screen, moved 1000 twips left and up, then held inside the child area.
        // With a screen 1920 wide, a window of 720 and an area of 1900 at 96 dpi, x is 600 less
        // about 67, well under the limit of 1180. The inner qMax keeps that limit from going
        // negative when the window is larger than the area; the window then starts at 0.
        const QPoint expected(qBound(0, (screen.width() - size.width()) / 2 - twips(1000), qMax(0, area.width() - size.width())),
                              qBound(0, (screen.height() - size.height()) / 2 - twips(1000), qMax(0, area.height() - size.height())));
        QCOMPARE(sub()->pos(), expected);

        // A larger window: the side bar takes the full height, the grid stops 250 twips from the edges.
        form->resize(twips(11000), twips(7000));
        QCOMPARE(form->picSidebar->height(), twips(7000));
        // The grid begins 2520 twips from the left and 2820 from the top. Each term is converted
        // on its own: converting the difference of 8230 twips in one go can round to a pixel more
        // or less.
        QCOMPARE(form->grdUltimosASO->width(), twips(11000) - twips(2520) - twips(250));
        QCOMPARE(form->grdUltimosASO->height(), twips(7000) - twips(2820) - twips(250));
        // Below 4000 × 3000 twips the layout stays as it was.
        const QSize grid = form->grdUltimosASO->size();
        // One side under its minimum is enough: the width of 3900 is too small although the height
        // of 6000 is not. The side bar therefore keeps the 7000 of the size before.
        form->resize(twips(3900), twips(6000));
        QCOMPARE(form->grdUltimosASO->size(), grid);
        QCOMPARE(form->picSidebar->height(), twips(7000));
    }

    // The certificates that fall due within 30 days of today, both ends included.
    void vencimentos_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("exam");
        QTest::addColumn<bool>("counted");
        // A certificate falls due one calendar year after the exam. From 17 December 2026 the 30
        // days reach 16 January 2027, so exams from 17 December 2025 to 16 January 2026 count.
        QTest::newRow("due today") << Today << QDate(2025, 12, 17) << true;
        QTest::newRow("due in 30 days") << Today << QDate(2026, 1, 16) << true;
        QTest::newRow("due yesterday") << Today << QDate(2025, 12, 16) << false;
        QTest::newRow("due in 31 days") << Today << QDate(2026, 1, 17) << false;
        // 2025 has no 29 February, so the year ends on the 28th. The next two rows place that due
        // date one day before the period and, 30 days after 29 January, on its last day.
        QTest::newRow("29 February falls due on 28 February") << QDate(2025, 2, 28) << QDate(2024, 2, 29) << true;
        QTest::newRow("29 February, a day after") << QDate(2025, 3, 1) << QDate(2024, 2, 29) << false;
        QTest::newRow("29 February at the far end") << QDate(2025, 1, 29) << QDate(2024, 2, 29) << true;
        // 366 days lie between these dates. Adding 365 days instead of a year would give 29
        // February 2024, yesterday, and the row would not be counted.
        QTest::newRow("a year across 29 February") << QDate(2024, 3, 1) << QDate(2023, 3, 1) << true;
        QTest::newRow("exam today") << Today << Today << false;
    }
    void vencimentos()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, exam);
        QFETCH(bool, counted);
        // The clock must be set before the form opens, since the due period is worked out from it
        // while the cards are filled.
        Clock::setFixed(QDateTime(today, QTime(8, 0)));
        insertASO(QStringLiteral("A"), exam);
        // The undated certificate raises the number issued to 2 in every row but never counts as
        // falling due.
        insertASO(QStringLiteral("SEM DATA"), QVariant());
        openForm();
        QCOMPARE(cards(form), (QStringList{"0", "2", counted ? "1" : "0", "0"}));
    }

    void countsOverTheTables()
    {
        insertRows(QStringLiteral("Encaminhamento"), QStringLiteral("codigo_medico"), 1234);
        // Odd numbers go to company 2 and even ones to company 1, four and three employees. The
        // card must show all 7, not those of one company.
        for (int i = 1; i <= 7; ++i)
            Database::run(QStringLiteral("INSERT INTO Cadastro_Funcionario (Cod_Func, Empresa) VALUES (?, ?)"), {i, 1 + i % 2});
        insertASO(QStringLiteral("A"), Today.addYears(-1));
        openForm();
        QCOMPARE(cards(form), (QStringList{"7", "1", "1", "1.234"}));
    }

    // A table that cannot be read to its end: no card shows a number short of it and no list a part of it;
    // the home page shows no message, as for any failure. On SQLite a damaged page; on PostgreSQL a row
    // the server fails to give.
    void unreadableTableShowsNoPartialNumbers()
    {
        QFETCH_GLOBAL(QString, engine);
        // One transaction around the 3000 inserts spares a commit for each row.
        Database::run(QStringLiteral("BEGIN"));
        for (int i = 1; i <= 3000; ++i)
            insertASO(QStringLiteral("FUNCIONÁRIO %1 ").arg(i) + QString(60, QLatin1Char('x')), Today.addYears(-1));
        Database::run(QStringLiteral("COMMIT"));
        if (engine == QLatin1String("sqlite")) {
            // The table's own pages must be read: an index holding the columns asked for would answer
            // from its intact pages instead.
            QStringList indexes;
            // The names are collected before anything is dropped. Indexes named sqlite_ belong to
            // SQLite itself and cannot be dropped.
            QSqlQuery q = Database::run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                       "tbl_name = 'ASO' AND name NOT LIKE 'sqlite_%'"));
            while (q.next())
                indexes << q.value(0).toString();
            // Ends the read, because SQLite refuses to drop an index while a statement is still
            // reading.
            q.finish();
            for (const QString &index : indexes)
                Database::run(QStringLiteral("DROP INDEX %1").arg(index));
            damageTablePage(QStringLiteral("ASO"));
        } else {
            Database::run(QStringLiteral("ALTER TABLE ASO RENAME TO ASO_Guardado"));
            // The view takes the table's name, so the form's queries run against it unchanged.
            // Reading data_exame of row 1530 divides by zero, about halfway through the 3000 rows;
            // the CASE leaves the other dates as they are.
            Database::run(QStringLiteral("CREATE VIEW ASO AS SELECT id, funcionario_nome, CASE WHEN id = 1530 THEN "
                                         "data_exame + (1 / (id - 1530)) ELSE data_exame END AS data_exame, apto, "
                                         "status_esocial FROM ASO_Guardado"));
        }
        QVERIFY(openForm());
        QCOMPARE(cards(form).at(2), QStringLiteral("0"));  // "Vencimentos" keeps its number
        QCOMPARE(form->grdUltimosASO->rowCount(), 0);
        QVERIFY(MessageBoxes::shown().isEmpty());
    }

    void formataContagem_data()
    {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << "0";
        QTest::newRow("hundreds") << 999LL << "999";
        QTest::newRow("thousand") << 1000LL << "1.000";
        QTest::newRow("millions") << 1234567LL << "1.234.567";
    }
    void formataContagem()
    {
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        QCOMPARE(frmAcessoRapido::formataContagem(value), text);
    }

    void lastCertificates()
    {
        // Seventeen certificates: two without a date, two on one date (the later one first), fifteen shown.
        insertASO(QStringLiteral("SEM DATA 1"), QVariant());
        // Numbers are padded to two digits, "FUNC 01" to "FUNC 13", each dated on the January day
        // of its number.
        for (int i = 1; i <= 13; ++i)
            insertASO(QStringLiteral("FUNC %1").arg(i, 2, 10, QLatin1Char('0')), QDate(2026, 1, i), 1, QStringLiteral("Gerado"));
        insertASO(QStringLiteral("PRIMEIRO DO DIA"), QDate(2026, 6, 1), 0, QStringLiteral("Transmitido"));
        // Covers two cases at once: a NULL result is shown as "Inapto", and the status is
        // recognised in spite of the spaces around it.
        insertASO(QStringLiteral("SEGUNDO DO DIA"), QDate(2026, 6, 1), QVariant(), QStringLiteral(" Erro "));
        insertASO(QString(), QDate(2026, 3, 1), 1, QStringLiteral("Processado"));
        insertASO(QStringLiteral("SEM DATA 2"), QVariant());
        openForm();

        QTableWidget *grid = form->grdUltimosASO;
        QCOMPARE(grid->rowCount(), 15);
        // Newest date first and, on the same date, the later insert first. Sixteen dated rows
        // compete for fifteen places, so "FUNC 01" drops out along with the undated ones and "FUNC
        // 02" is last.
        QCOMPARE(gridRow(grid, 0), (QStringList{"SEGUNDO DO DIA", "01/06/2026", "Inapto", "Erro e-Social"}));
        QCOMPARE(gridRow(grid, 1), (QStringList{"PRIMEIRO DO DIA", "01/06/2026", "Inapto", "Liberado"}));
        QCOMPARE(gridRow(grid, 2), (QStringList{"", "01/03/2026", "Apto", "Liberado"}));
        QCOMPARE(gridRow(grid, 3), (QStringList{"FUNC 13", "13/01/2026", "Apto", "Pendente"}));
        QCOMPARE(gridRow(grid, 14), (QStringList{"FUNC 02", "02/01/2026", "Apto", "Pendente"}));
        // The colour follows the status shown: red for an error, green for released, amber for
        // pending.
        QCOMPARE(grid->item(0, 3)->foreground().color(), QColor(198, 40, 40));
        QCOMPARE(grid->item(1, 3)->foreground().color(), QColor(46, 125, 50));
        QCOMPARE(grid->item(3, 3)->foreground().color(), QColor(230, 145, 0));
    }

    // In descending order PostgreSQL puts NULL first and SQLite puts it last, unless the query
    // says otherwise; this expects the same order from both.
    void undatedCertificatesComeLast()
    {
        insertASO(QStringLiteral("SEM DATA"), QVariant(), 1, QVariant());
        insertASO(QStringLiteral("COM DATA"), QDate(2020, 5, 4), 1, QStringLiteral("transmitido"));
        openForm();
        QTableWidget *grid = form->grdUltimosASO;
        QCOMPARE(grid->rowCount(), 2);
        // The comparison of the status is exact: a status in small letters is still pending.
        QCOMPARE(gridRow(grid, 0), (QStringList{"COM DATA", "04/05/2020", "Apto", "Pendente"}));
        QCOMPARE(gridRow(grid, 1), (QStringList{"SEM DATA", "", "Apto", "Pendente"}));
    }

    void readsOnceAndComesToFront()
    {
        openForm();
        QPointer<frmAcessoRapido> first = form;
        insertASO(QStringLiteral("A"), Today);
        // Puts another window in front, so that the next openForm() has something to bring the
        // home page forward from.
        auto *other = new QWidget;
        main->addChild(other);
        QCOMPARE(openForm(), first.data());
        QCOMPARE(main->mdiArea()->activeSubWindow(), sub());
        QCOMPARE(cards(form)[1], QStringLiteral("0"));  // not read again

        sub()->close();
        // Closing only schedules the deletion. The posted event has to be delivered here, or the
        // old window would still exist and no new one would read the table again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        openForm();
        QCOMPARE(cards(form)[1], QStringLiteral("1"));
    }

    // The side menu opens each window as the main window's menus do; a window that the program does not have
    // yet gets the notice.
    void sideMenu_data()
    {
        // Entries 0 and 5 are missing because they open no window; sideMenuWithoutWindows() covers
        // them.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("window");
        QTest::newRow("Funcionários") << 1 << "frmFuncionarios_Pesquisar";
        QTest::newRow("ASO") << 2 << "frmASO";
        QTest::newRow("Exames") << 3 << "frmEXAMES";
        QTest::newRow("Riscos Ocupacionais") << 4 << "frmRiscosOcupacionais";
        QTest::newRow("Configurações") << 6 << "frmConfig";
    }
    void sideMenu()
    {
        QFETCH(int, index);
        QFETCH(QString, window);
        openForm();
        // The registry decides which outcome is expected, so a row moves from the notice to the
        // opened window once that window is registered, with no change here.
        const bool available = WindowRegistry::isRegistered(window);
        const auto before = main->openSubWindows().size();
        // The answer has to be ready before the click, which shows the notice.
        if (!available)
            MessageBoxes::answer(MsgResult::Ok);
        QTest::mouseClick(form->lblMenu[index], Qt::LeftButton);
        if (available) {
            QVERIFY(MessageBoxes::shown().isEmpty());
            QWidget *opened = main->childWindow(window);
            QVERIFY(opened);
            QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), opened);
            return;
        }
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Esta função ainda não está disponível!"));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        QCOMPARE(MessageBoxes::last().title, QStringLiteral("Atenção!"));
        QCOMPARE(main->openSubWindows().size(), before);
    }

    void sideMenuWithoutWindows()
    {
        openForm();
        const auto before = main->openSubWindows().size();
        // The home entry must stay silent; the answer for the reports entry is given only after
        // that is checked.
        QTest::mouseClick(form->lblMenu[0], Qt::LeftButton);
        QVERIFY(MessageBoxes::shown().isEmpty());
        MessageBoxes::answer(MsgResult::Ok);
        QTest::mouseClick(form->lblMenu[5], Qt::LeftButton);
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::last().text, QStringLiteral("Selecione o relatório desejado no menu Relatórios da barra superior."));
        QCOMPARE(MessageBoxes::last().icon, MsgIcon::Information);
        QCOMPARE(MessageBoxes::last().title, QStringLiteral("Relatórios"));
        QCOMPARE(main->openSubWindows().size(), before);
    }

    // Every correct login opens the home page, or brings it to the front, under the support panel.
    void homePageAfterEveryLogin()
    {
        LoginFixture::setSettings(QDateTime(QDate(2026, 1, 2), QTime(9, 0)), 1);
        // Drops the main window that init() opened, so that the login has to bring up its own. The
        // member main must not be used until it is set again after the click.
        WindowRegistry::discardMainWindow();
        FrmSenha *login = FrmSenha::showFirstLogin();
        login->txtSenha[0]->setText(QStringLiteral("ADMINISTRADOR"));
        login->txtSenha[1]->setText(QStringLiteral("adm123"));
        login->ComboEmpresas->setCurrentIndex(0);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        main = dynamic_cast<MDIPrincipal *>(WindowRegistry::existingMainWindow());
        QVERIFY(main && main->isVisible());

        // StackingOrder lists the windows from back to front, so the last name is the one on top.
        const auto stacking = [this]() {
            QStringList names;
            for (QMdiSubWindow *s : main->mdiArea()->subWindowList(QMdiArea::StackingOrder))
                names << s->widget()->objectName();
            return names;
        };
        QCOMPARE(stacking(), (QStringList{"frmAcessoRapido", "frmSuporte"}));

        // Over the running session, with another window in front: the home page comes forward, not doubled.
        auto *other = new QWidget;
        other->setObjectName(QStringLiteral("outra"));
        main->addChild(other);
        // Has to be set up before showOverSession(), which does not return until the modal login
        // is closed. The QVERIFY inside leaves only this function, not the test.
        whenModal([](QWidget *modal) {
            auto *again = qobject_cast<FrmSenha *>(modal);
            QVERIFY(again);
            again->txtSenha[0]->setText(QStringLiteral("ADMINISTRADOR"));
            again->txtSenha[1]->setText(QStringLiteral("adm123"));
            again->ComboEmpresas->setCurrentIndex(0);
            QTest::mouseClick(again->cmdOK, Qt::LeftButton);
        });
        QVERIFY(FrmSenha::showOverSession());
        // The other window has gone to the back, the home page appears once, and the support panel
        // is still on top.
        QCOMPARE(stacking(), (QStringList{"outra", "frmAcessoRapido", "frmSuporte"}));
    }
};

TALVORA_TEST_MAIN(TestFrmAcessoRapido)
#include "tst_frmacessorapido.moc"
