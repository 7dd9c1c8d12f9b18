#pragma once

#include <QString>
#include <QVariantList>

// The start-up module: the connection string of the run and the data helpers that every window calls.
namespace talvora::Principal {

// The connection string fixed at start-up for the whole run.
QString StringConexao();

constexpr const char *DefaultConnectionString = "Provider=SQLite;Data Source=Dados.db";

// What start-up found in Data/config_db.txt.
struct ConnectionFile
{
    enum Status { Missing, Read, Unreadable, EmptyFirstField } status = Missing;
    QString connectionString;  // with every "[path]" replaced; empty unless Read
};

// Reads the first field of the first line of `programFolder` + "Data/config_db.txt".
ConnectionFile readConnectionFile(const QString &programFolder);

// The first field of one line: up to the first comma, or between the double quotes the line begins with.
QString firstField(const QString &line);

// Start-up: makes the program folder the current folder and fixes the connection string of the run.
// A connection file that cannot be used is reported, and the run goes on with the default string.
void Main();

// Runs an action statement. A statement the database refuses is shown (its message, OK only) and gives
// false; a connection that cannot be opened throws AppError.
bool ExecutaSQL(const QString &sql, const QVariantList &params = {});

// The first field of the first row; 0, "" or 0 when there is no row. Every failure throws AppError:
// the database's, a Null field (integer and double), a value beyond -32768..32767 (integer).
qint16 RetornaInteiroSQL(const QString &sql, const QVariantList &params = {});
QString RetornaTextoSQL(const QString &sql, const QVariantList &params = {});
double RetornaValorSQL(const QString &sql, const QVariantList &params = {});

QString SomenteNumeros(const QString &text);

// The amount in words; a text that is not an amount is reported (OK only) and gives "".
QString ValorPorExtenso(const QString &amount);

// The main window's toolbar, as the helpers see it.
class NavigationToolbar
{
public:
    virtual ~NavigationToolbar() = default;
    // The buttons "Primeiro", "Voltar", "Avançar", "Ultimo" and "Procurar", in that order.
    virtual void setNavigationEnabled(bool enabled) = 0;
};
void setNavigationToolbar(NavigationToolbar *toolbar);  // nullptr when the main window goes
void HabilitaNavegacao(bool enabled);

} // namespace talvora::Principal
