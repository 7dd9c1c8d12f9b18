#pragma once

#include "foundation/dlgadministrador.h"

#include <QString>
#include <functional>
#include <optional>

// Creating the starting database when the database that the connection string names has no tables yet.
namespace talvora::DatabaseCreation {

enum class Outcome {
    Existing,   // the database already had tables: nothing was done
    Created,    // every table was created with its first rows
    CreatedElsewhere,  // another workstation created it while this one asked for the administrator or waited
    Refused,    // the operator declined to create a database file outside the program folder
    Cancelled,  // the administrator was not given
    Failed,     // the database could not be opened or created; `detail` says why
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    QString detail;  // the database's message, or the file that was not created
};

// Asks for operator 1 of the new database; nothing means cancelled.
using AdministratorAsker = std::function<std::optional<Administrator>()>;

// Creates the database named by the connection string when it has no tables. A missing SQLite file is created
// unasked only when it is the default "Dados.db" of the program folder; elsewhere the operator is asked first.
// The administrator is asked first; then the tables and first rows are written in one transaction, under a
// lock that makes a second workstation starting at the same moment wait (saying so on the screen) and then
// find the tables. A SQLite file is removed after a failure only when this run made it.
Result prepare(const AdministratorAsker &askAdministrator);
Result prepare();  // asks through DlgAdministrador

// Start-up: prepare(), and a critical message when the run cannot go on. False: the program must end.
// A database that another workstation created meanwhile is announced, and the run goes on to the login.
bool preparaBancoDeDados();

// Creates every table and writes the first rows on the open connection (the caller holds the transaction).
void createStartingDatabase(const Administrator &administrator);

} // namespace talvora::DatabaseCreation
