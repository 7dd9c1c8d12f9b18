// The record window and the search over a large table, each against the bare query of the same rows on
// the same SQLite database. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_pesquisa && build-release/bench/bench_pesquisa [rows] [runs]
//
// It prints the median time of each step and its ratio to the bare query.

#include "benchsupport.h"
#include "common/formulariocadastro.h"
#include "common/searchhandoff.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"
#include "shell/shell.h"
#include "shell/toolbarpadrao.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <cstdio>

using namespace talvora;
using namespace talvora::bench;

namespace {

// The row every search must land on. Its apostrophe also falls inside the typed text, so a quote
// in the search value is exercised, and no generated name contains that text.
const QString Target = QStringLiteral("MARIA DAS DORES D'ÁVILA");

// A record window with four plain fields, so its cost is mostly that of the shared form code.
class frmBench : public FormularioCadastro
{
public:
    frmBench()
    {
        setObjectName(QStringLiteral("frmBench"));
        setWindowTitle(QStringLiteral("Cadastro de Pessoas"));
        auto *layout = new QVBoxLayout(body());
        QLineEdit *fields[4];
        for (auto *&f : fields) {
            f = new QLineEdit(body());
            layout->addWidget(f);
        }
        // The same SELECT is timed bare in main. The two must stay alike, or the ratio would
        // compare different work.
        setRecordSource({QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento FROM Pessoa_Bench ORDER BY Codigo"), {},
                         QStringLiteral("Pessoa_Bench"), {QStringLiteral("Codigo")}});
        setKeyField(fields[0], nullptr, QStringLiteral("Codigo"), 5);
        addField(fields[1], nullptr, QStringLiteral("Nome"));
        addField(fields[2], nullptr, QStringLiteral("Idade"), FieldKind::Integer);
        addField(fields[3], nullptr, QStringLiteral("Nascimento"), FieldKind::Date);
    }
};

// Fills the table in one transaction, since on SQLite a commit for each insert would dominate the
// set-up.
void createTable(int rows)
{
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Pessoa_Bench (Codigo INTEGER PRIMARY KEY, Nome %1, Idade INTEGER, Nascimento %2)")
                      .arg(d.typeName(ColumnType::Text, 60), d.typeName(ColumnType::Date)));
    Database::run(QStringLiteral("BEGIN"));
    QSqlQuery insert(Database::connection());
    insert.prepare(QStringLiteral("INSERT INTO Pessoa_Bench (Codigo, Nome, Idade, Nascimento) VALUES (?, ?, ?, ?)"));
    // With 100,000 rows this is row 99,000. Below 100 rows the division gives 0 and the target is
    // the last row.
    const int targetRow = rows - rows / 100;  // near the end: the search looks through almost every row
    for (int i = 1; i <= rows; ++i) {
        insert.addBindValue(i);
        insert.addBindValue(i == targetRow ? Target : QStringLiteral("PESSOA %1 SOBRENOME %2").arg(i).arg(i % 97));
        // Ages cycle from 18 to 77: row 59 gets 77 and row 60 gets 18 again.
        insert.addBindValue(18 + i % 60);
        insert.addBindValue(QDate(1950, 1, 1).addDays(i % 20000).toString(Qt::ISODate));
        exec(insert);
    }
    Database::run(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this while the application object is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = intArgument(argc, argv, 1, 100000);
    const int runs = intArgument(argc, argv, 2, 5);

    // Points the database at a temporary folder, so it must come before any query and outlive them
    // all.
    const TemporaryProgram program;
    Shell::registerWindows();
    TemporaryProgram::startSession();
    createTable(rows);

    auto *main = TemporaryProgram::showMainWindow();
    ToolbarPadrao *toolbar = main->toolbarPadrao();

    std::vector<double> bareAll, windowLast, bareFind, searchOpen, searchFind;
    const QString typed = QStringLiteral("DORES D'");
    for (int run = 0; run < runs; ++run) {
        bareAll.push_back(timeIt([] { readAll(QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento FROM Pessoa_Bench ORDER BY Codigo"), {}, 4); }));
        // The leading wildcard keeps an index from narrowing the search, so the table is scanned
        // although one row comes back.
        bareFind.push_back(timeIt([&typed] {
            readAll(QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento FROM Pessoa_Bench WHERE Nome LIKE ? ORDER BY Codigo"),
                    {QLatin1Char('%') + typed + QLatin1Char('%')}, 4);
        }));

        // A guarded pointer, because the window is closed at the end of the round and may be
        // deleted by Qt.
        QPointer<frmBench> form;
        windowLast.push_back(timeIt([&] {
            form = new frmBench;
            main->addChild(form);
            settle();
            toolbar->button(QStringLiteral("Primeiro"))->trigger();
            toolbar->button(QStringLiteral("Ultimo"))->trigger();
        }));
        // Positions count from zero: 100,000 rows end at 99,999. A window that stopped early would
        // give a flattering time.
        if (form->recordset()->position() != rows - 1)
            qFatal("the window did not reach its last row");
        // Done outside the timing. From the last row, the target would lie behind the current
        // record instead of far ahead of it.
        form->recordset()->moveFirst();

        QPointer<frmPesquisa> search;
        searchOpen.push_back(timeIt([&] {
            toolbar->button(QStringLiteral("Procurar"))->trigger();
            settle();
            search = qobject_cast<frmPesquisa *>(main->childWindow(QStringLiteral("frmPesquisa")));
        }));
        if (!search)
            qFatal("the search did not open");
        // Text and option are set before the clock starts, so the figure covers the click alone.
        search->txtFind->setText(typed);
        search->Option2->setChecked(true);
        searchFind.push_back(timeIt([&] { search->Proximo->click(); }));
        // Read from the record window, not the search window: the search must have moved the
        // form's own record by the time the click returns.
        if (form->recordset()->value(QStringLiteral("Nome")).toString() != Target)
            qFatal("the search did not find the row");

        // Closes this round's windows, lets deferred deletes run and clears the search's shared
        // state, so the next round starts afresh.
        main->mnFechatudo_Click();
        settle();
        SearchHandoff::reset();
    }

    const double all = median(bareAll);
    const double find = median(bareFind);
    std::printf("rows: %d, runs: %d (median ms)\n", rows, runs);
    printTime("bare query, every row:            ", all);
    printRatio("record window opened, last row:   ", median(windowLast), all);
    printTime("bare query, rows with the name:   ", find);
    // No bare query matches opening a window, so this line has no ratio.
    printTime("search window opened:             ", median(searchOpen));
    printRatio("search for the typed name:        ", median(searchFind), find);
    // A sum of two medians, which may come from different rounds, set against the bare search.
    printRatio("search opened and found:          ", median(searchOpen) + median(searchFind), find);
    // Discards the main window and closes the database while the application and the temporary
    // folder still exist; both go when main returns.
    TemporaryProgram::close();
    return 0;
}
