#include "support/sessionfixture.h"

#include "common/windowregistry.h"
#include "foundation/databasecreation.h"
#include "foundation/schemadefinition.h"
#include "platform/database.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"

#include <QTest>

namespace talvora::test {

void createStartingDatabase(const QString &administratorPassword)
{
    Database::connection();
    Schema::Transaction transaction;
    DatabaseCreation::createStartingDatabase(Administrator{QStringLiteral("ADMINISTRADOR"), administratorPassword});
    transaction.commit();
}

bool openSession(MDIPrincipal *&main)
{
    WindowRegistry::discardMainWindow();
    main = dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
    if (!main)
        return false;
    main->showSession();
    return QTest::qWaitForWindowExposed(main);
}

void closeSession()
{
    WindowRegistry::discardMainWindow();
    QCOMPARE(MessageBoxes::pendingAnswers(), 0);
}

} // namespace talvora::test
