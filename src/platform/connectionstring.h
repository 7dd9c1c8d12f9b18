#pragma once

#include <QString>

namespace talvora {

enum class Engine { SQLite, PostgreSQL };

// A connection string of the form "key=value;key=value". Keys are read without regard to case;
// a value may be written between double or single quotes to hold a ";".
struct ConnectionSpec
{
    Engine engine = Engine::SQLite;
    QString dataSource;  // SQLite: the file, made absolute against the program folder
    QString host;        // PostgreSQL: a host name, or a folder for a Unix socket
    int port = 0;        // 0: the client's default
    QString database;
    QString user;
    QString password;    // empty: the PostgreSQL client takes it from its password file
    int connectTimeout = 0;  // seconds to wait for the server to answer; 0: not named

    // Throws AppError when the provider is missing or not one this program speaks.
    static ConnectionSpec parse(const QString &connectionString);
};

// The connection string with its password blanked, for messages.
QString redactedConnectionString(const QString &connectionString);

} // namespace talvora
