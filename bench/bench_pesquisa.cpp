// The record window and the search over a large table, each against the bare query of the same rows on
// the same SQLite database. Run by hand in a Release build:
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALVORA_BUILD_BENCH=ON
//   cmake --build build-release --target bench_pesquisa && build-release/bench/bench_pesquisa [rows] [runs]
//
// It prints the median time of each step and its ratio to the bare query.

#include "common/formulariocadastro.h"
#include "common/searchhandoff.h"
#include "common/session.h"
#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/sqldialect.h"
#include "shell/frmpesquisa.h"
#include "shell/mdiprincipal.h"
#include "shell/shell.h"
#include "shell/toolbarpadrao.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace talvora;

namespace {

const QString Target = QStringLiteral("MARIA DAS DORES D'ÁVILA");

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
        setRecordSource({QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento FROM Pessoa_Bench ORDER BY Codigo"), {},
                         QStringLiteral("Pessoa_Bench"), {QStringLiteral("Codigo")}});
        setKeyField(fields[0], nullptr, QStringLiteral("Codigo"), 5);
        addField(fields[1], nullptr, QStringLiteral("Nome"));
        addField(fields[2], nullptr, QStringLiteral("Idade"), FieldKind::Integer);
        addField(fields[3], nullptr, QStringLiteral("Nascimento"), FieldKind::Date);
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void createTable(int rows)
{
    const SqlDialect d(Database::engine());
    Database::run(QStringLiteral("CREATE TABLE Pessoa_Bench (Codigo INTEGER PRIMARY KEY, Nome %1, Idade INTEGER, Nascimento %2)")
                      .arg(d.typeName(ColumnType::Text, 60), d.typeName(ColumnType::Date)));
    Database::run(QStringLiteral("BEGIN"));
    QSqlQuery insert(Database::connection());
    insert.prepare(QStringLiteral("INSERT INTO Pessoa_Bench (Codigo, Nome, Idade, Nascimento) VALUES (?, ?, ?, ?)"));
    const int targetRow = rows - rows / 100;  // near the end: the search looks through almost every row
    for (int i = 1; i <= rows; ++i) {
        insert.addBindValue(i);
        insert.addBindValue(i == targetRow ? Target : QStringLiteral("PESSOA %1 SOBRENOME %2").arg(i).arg(i % 97));
        insert.addBindValue(18 + i % 60);
        insert.addBindValue(QDate(1950, 1, 1).addDays(i % 20000).toString(Qt::ISODate));
        if (!insert.exec())
            qFatal("insert failed");
    }
    Database::run(QStringLiteral("COMMIT"));
}

// Reads every row of a query, as a window would have to.
int readAll(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = Database::run(sql, params);
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < 4; ++c)
            Database::readValue(q, c);
        ++n;
    }
    return n;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;

    QTemporaryDir folder;
    ProgramFolder::set(folder.path());
    Database::setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + folder.filePath(QStringLiteral("bench.db")));
    Shell::registerWindows();
    Session::instance().start(1, QStringLiteral("BENCH"), false, 1, QStringLiteral("Clínica"));
    createTable(rows);

    auto *main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
    main->showSession();
    settle();
    ToolbarPadrao *toolbar = main->toolbarPadrao();

    std::vector<double> bareAll, windowLast, bareFind, searchOpen, searchFind;
    const QString typed = QStringLiteral("DORES D'");
    for (int run = 0; run < runs; ++run) {
        bareAll.push_back(timeIt([] { readAll(QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento FROM Pessoa_Bench ORDER BY Codigo")); }));
        bareFind.push_back(timeIt([&typed] {
            readAll(QStringLiteral("SELECT Codigo, Nome, Idade, Nascimento FROM Pessoa_Bench WHERE Nome LIKE ? ORDER BY Codigo"),
                    {QLatin1Char('%') + typed + QLatin1Char('%')});
        }));

        QPointer<frmBench> form;
        windowLast.push_back(timeIt([&] {
            form = new frmBench;
            main->addChild(form);
            settle();
            toolbar->button(QStringLiteral("Primeiro"))->trigger();
            toolbar->button(QStringLiteral("Ultimo"))->trigger();
        }));
        if (form->recordset()->position() != rows - 1)
            qFatal("the window did not reach its last row");
        form->recordset()->moveFirst();

        QPointer<frmPesquisa> search;
        searchOpen.push_back(timeIt([&] {
            toolbar->button(QStringLiteral("Procurar"))->trigger();
            settle();
            search = qobject_cast<frmPesquisa *>(main->childWindow(QStringLiteral("frmPesquisa")));
        }));
        if (!search)
            qFatal("the search did not open");
        search->txtFind->setText(typed);
        search->Option2->setChecked(true);
        searchFind.push_back(timeIt([&] { search->Proximo->click(); }));
        if (form->recordset()->value(QStringLiteral("Nome")).toString() != Target)
            qFatal("the search did not find the row");

        main->mnFechatudo_Click();
        settle();
        SearchHandoff::reset();
    }

    const double all = median(bareAll);
    const double find = median(bareFind);
    std::printf("rows: %d, runs: %d (median ms)\n", rows, runs);
    std::printf("bare query, every row:            %9.1f\n", all);
    std::printf("record window opened, last row:   %9.1f  ratio %.2f\n", median(windowLast), median(windowLast) / all);
    std::printf("bare query, rows with the name:   %9.1f\n", find);
    std::printf("search window opened:             %9.1f\n", median(searchOpen));
    std::printf("search for the typed name:        %9.1f  ratio %.2f\n", median(searchFind), median(searchFind) / find);
    std::printf("search opened and found:          %9.1f  ratio %.2f\n", median(searchOpen) + median(searchFind),
                (median(searchOpen) + median(searchFind)) / find);
    WindowRegistry::discardMainWindow();
    Database::close();
    return 0;
}
