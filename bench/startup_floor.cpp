// The floor of bench_inicio: a Qt program that opens the program's SQLite database, reads one row and shows
// one empty window, then ends as soon as that window has been drawn (as the program does for the bench).
// Argument: the database file.

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

struct ExitWhenDrawn : QObject
{
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            QTimer::singleShot(0, [] { std::_Exit(0); });
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.installEventFilter(new ExitWhenDrawn);
    if (argc < 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open())
        return 3;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT VersaoDB FROM Utilitarios")) || !q.next())
        return 4;
    QWidget window;
    window.resize(400, 300);
    window.show();
    return app.exec();
}
