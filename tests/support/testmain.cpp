/*
 * Constructing a TestRun prepares the process-wide state a test executable relies on, and
 * destroying it takes that state down again, ending with the temporary folder.
 */
#include "support/testmain.h"

#include "common/windowregistry.h"
#include "esocial/esocial.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/translation.h"
#include "program/program.h"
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
    // Dereferences the application instance, so an application object has to exist before a
    // TestRun does.
    installPortuguese(*QCoreApplication::instance());
    installSeams();
    Program::registerAllWindows();
    ESocial::installEvents();
    // Ending the run is recorded (Run::endRequests) instead of done: the test goes on.
    Run::setEndAction([]() {});
}

TestRun::~TestRun()
{
    WindowRegistry::discardMainWindow();
    TestDb::dropPostgresDatabase();
    Database::close();
    // QTemporaryDir deletes its folder here, so this stays after the database is closed.
    delete d;
}

QString TestRun::programFolder() const
{
    return ProgramFolder::path();
}

} // namespace talvora::test
