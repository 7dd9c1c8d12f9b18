#include "common/windowregistry.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "shell/mdiprincipal.h"
#include "support/seams.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QFile>

using namespace talvora;
using namespace talvora::test;

namespace {

// A red picture of 40 × 30 pixels in the program folder.
QString redPicture()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = ProgramFolder::file(QStringLiteral("parede.png"));
    return picture.save(path, "PNG") ? path : QString();
}

// The settings row with `background` only, as far as the main window reads it.
void storeWallpaperSetting(const QVariant &value)
{
    Database::run(QStringLiteral("CREATE TABLE Utilitarios (VersaoDB INTEGER, background VARCHAR(250))"));
    Database::run(QStringLiteral("INSERT INTO Utilitarios (VersaoDB, background) VALUES (170, ?)"), {value});
}

// A main window built afresh, hidden, as before the first login.
MDIPrincipal *freshMainWindow()
{
    WindowRegistry::discardMainWindow();
    return dynamic_cast<MDIPrincipal *>(WindowRegistry::mainWindow());
}

} // namespace

class TestMDIWallpaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngines(); }

    void init()
    {
        resetSeams();
        TALVORA_FRESH_DATABASE();
    }

    void cleanup() { WindowRegistry::discardMainWindow(); }

    void wallpaper_data()
    {
        QTest::addColumn<QString>("setting");  // "<picture>" and "<text>": files made in the program folder
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("a picture file") << "<picture>" << true << true;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("null") << "<null>" << true << false;
        QTest::newRow("missing file") << "nao-existe.png" << true << false;
        QTest::newRow("not a picture") << "<text>" << true << false;
        QTest::newRow("no settings table") << "" << false << false;
    }
    void wallpaper()
    {
        QFETCH(QString, setting);
        QFETCH(bool, table);
        QFETCH(bool, replaced);

        QVariant value = setting;
        if (setting == QLatin1String("<picture>")) {
            value = redPicture();
            QVERIFY(!value.toString().isEmpty());
        } else if (setting == QLatin1String("<text>")) {
            value = ProgramFolder::file(QStringLiteral("parede.txt"));
            QFile f(value.toString());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("isto não é uma figura");
        } else if (setting == QLatin1String("<null>")) {
            value = QVariant(QMetaType::fromType<QString>());
        }
        if (table)
            storeWallpaperSetting(value);

        MDIPrincipal *main = freshMainWindow();
        QVERIFY(main);
        auto *area = qobject_cast<WallpaperArea *>(main->mdiArea());
        QVERIFY(area);
        // Built hidden before the login, the window has not read the picture yet.
        QVERIFY(!area->wallpaperDecoded());
        if (replaced) {
            QCOMPARE(main->wallpaperSource(), value.toString());
            QCOMPARE(area->wallpaper().size(), QSize(40, 30));
        } else {
            QCOMPARE(main->wallpaperSource(), QString());
            QCOMPARE(area->wallpaper().size(), QSize(1600, 1120));  // the built-in picture
        }

        // The setting is read once, at load: changing it during the run changes nothing.
        if (table) {
            Database::run(QStringLiteral("UPDATE Utilitarios SET background = ?"), {QStringLiteral("outra.png")});
            main->showSession();
            QCOMPARE(area->wallpaper().size(), replaced ? QSize(40, 30) : QSize(1600, 1120));
        }
    }

    // The picture is read when the window is first drawn; a file that turns out unreadable then gives the
    // built-in picture.
    void readWhenFirstShown_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("a picture file") << true;
        QTest::newRow("a damaged picture file") << false;
    }
    void readWhenFirstShown()
    {
        QFETCH(bool, readable);
        const QString path = redPicture();
        QVERIFY(!path.isEmpty());
        if (!readable) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.resize(40);  // the header stays, the picture is cut off
        }
        storeWallpaperSetting(path);

        MDIPrincipal *main = freshMainWindow();
        QVERIFY(main);
        auto *area = qobject_cast<WallpaperArea *>(main->mdiArea());
        QVERIFY(!area->wallpaperDecoded());
        main->showSession();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY(area->wallpaperDecoded());
        QCOMPARE(area->wallpaper().size(), readable ? QSize(40, 30) : QSize(1600, 1120));
    }
};

TALVORA_TEST_MAIN(TestMDIWallpaper)
#include "tst_mdiwallpaper.moc"
