#include "support/testmain.h"

#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/translation.h"
#include "support/seams.h"
#include "support/testdb.h"

#include <QTemporaryDir>

namespace talvora::test {

struct TestRun::Private
{
    QTemporaryDir folder;
};

TestRun::TestRun() : d(new Private)
{
    if (!d->folder.isValid())
        qFatal("cannot create the test's program folder");
    ProgramFolder::set(d->folder.path());
    installPortuguese(*QCoreApplication::instance());
    installSeams();
}

TestRun::~TestRun()
{
    TestDb::dropPostgresDatabase();
    Database::close();
    delete d;
}

QString TestRun::programFolder() const
{
    return ProgramFolder::path();
}

} // namespace talvora::test
