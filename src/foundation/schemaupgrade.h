#pragma once

#include <QList>
#include <QString>

// Brings an older database to the current schema version, step by step from the version its settings row
// holds. Each step runs in one transaction, so a step that the database refuses leaves the database as it was
// before that step and runs whole at the next start.
namespace talvora::SchemaUpgrade {

struct Report
{
    int startVersion = -1;  // -1: the version could not be read
    int version = -1;       // the version the database holds afterwards
    QList<int> steps;       // the steps completed, in order
    int statements = 0;     // changing statements run by the completed steps
    int ensureStatements = 0;
    bool failed = false;
    QString error;          // what the database said; also written to the program's error output
};

// Runs the upgrade on the connection of the run and reports what it did. Never throws and shows nothing.
Report executa();

// The login window's upgrade: executa(), reporting nothing to the operator.
void verificaAtualizacoes();

} // namespace talvora::SchemaUpgrade
