/*
 * Checks that text sealed with a key comes back unchanged under that key, and that the key file is
 * made once and then kept. Sealed text is a marker followed by base64 whose first bytes are the
 * nonce; decrypt() tells text without the marker, NotSealed, from marked text it cannot open,
 * Refused. The key file tests call the loading functions in turn on real files in a temporary
 * folder, where plain loading reports a missing file and load-or-create makes one. The tests share
 * no state.
 */
#include "platform/secretbox.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace talvora;
using Opened = SecretBox::Opened;
using Key = SecretBox::Key;

namespace {

QByteArray keyOf(char fill)
{
    return QByteArray(SecretBox::KeyBytes, fill);
}

// The marked text with one character of its body changed to another valid base64 character.
QString altered(const QString &sealed, qsizetype fromEnd)
{
    QString s = sealed;
    // fromEnd counts from 1 for the last character. A becomes B and any other character becomes A,
    // so the text does change; a distance of 3 keeps clear of the last two places, where base64
    // may have padding.
    const qsizetype i = s.size() - fromEnd;
    s[i] = s.at(i) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    return s;
}

// Gives the setuid, setgid and sticky bits as well as the access bits. 0 stands for a path that
// stat() cannot read and matches none of the modes expected here.
mode_t permissions(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class TestSecretBox : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("senha do certificado");
        QTest::newRow("every byte value") << [] {
            QByteArray a;
            for (int i = 0; i < 256; ++i)
                a.append(char(i));
            return a;
        }();
    }
    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        const QString sealed = SecretBox::encrypt(keyOf('k'), plain);
        QVERIFY(SecretBox::isSealed(sealed));
        QCOMPARE(sealed.size(), SecretBox::sealedLength(int(plain.size())));
        const Opened opened = SecretBox::decrypt(keyOf('k'), sealed);
        QVERIFY(opened.ok());
        QCOMPARE(opened.plaintext, plain);
    }

    void everyEncryptionTakesANewNonce()
    {
        const QString a = SecretBox::encrypt(keyOf('k'), "mesma");
        const QString b = SecretBox::encrypt(keyOf('k'), "mesma");
        QVERIFY(a != b);
        // The marker is cut off before decoding, since fromBase64() skips characters foreign to
        // base64 but would take the marker's letters as data and shift the nonce.
        const QByteArray prefix = QByteArray(SecretBox::Prefix);
        const QByteArray nonceA = QByteArray::fromBase64(a.mid(prefix.size()).toLatin1()).left(SecretBox::NonceBytes);
        const QByteArray nonceB = QByteArray::fromBase64(b.mid(prefix.size()).toLatin1()).left(SecretBox::NonceBytes);
        QVERIFY(nonceA != nonceB);
    }

    void refusals_data()
    {
        const QString sealed = SecretBox::encrypt(keyOf('k'), "senha do certificado");
        const QString prefix = QString::fromLatin1(SecretBox::Prefix);
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Opened::Status>("status");
        QTest::newRow("wrong key") << keyOf('x') << sealed << Opened::Status::Refused;
        QTest::newRow("key of the wrong size") << QByteArray(16, 'k') << sealed << Opened::Status::Refused;
        QTest::newRow("altered tag") << keyOf('k') << altered(sealed, 3) << Opened::Status::Refused;
        QTest::newRow("altered cipher text") << keyOf('k') << altered(sealed, 30) << Opened::Status::Refused;
        // Counted from the end, this is the third character after the marker, among the first
        // base64 characters, which hold the nonce.
        QTest::newRow("altered nonce") << keyOf('k') << altered(sealed, sealed.size() - prefix.size() - 2) << Opened::Status::Refused;
        // Four characters are one base64 group, so what remains still decodes and only its content
        // can give it away.
        QTest::newRow("cut short") << keyOf('k') << sealed.left(sealed.size() - 4) << Opened::Status::Refused;
        QTest::newRow("not base64") << keyOf('k') << QString(prefix + "***") << Opened::Status::Refused;
        QTest::newRow("marker only") << keyOf('k') << prefix << Opened::Status::Refused;
        // An unknown version is Refused and not NotSealed, or sealed text could be taken for plain
        // text. The row relies on the marker containing $v1$.
        QTest::newRow("other version") << keyOf('k') << QString(sealed).replace("$v1$", "$v2$") << Opened::Status::Refused;
        QTest::newRow("no marker") << keyOf('k') << "áááááá" << Opened::Status::NotSealed;
        QTest::newRow("null") << keyOf('k') << QString() << Opened::Status::NotSealed;
    }
    void refusals()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, stored);
        QFETCH(Opened::Status, status);
        const Opened opened = SecretBox::decrypt(key, stored);
        QCOMPARE(opened.status, status);
        QVERIFY(opened.plaintext.isEmpty());
    }

    void encryptRefusesAKeyOfTheWrongSize()
    {
        QVERIFY(SecretBox::encrypt(QByteArray(16, 'k'), "x").isNull());
    }

    void keyFileIsCreatedPrivatelyOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data/certificado.key"));  // its folder does not exist yet
        // Loading alone must not create the file: loadKeyFile() reports Missing and leaves the
        // disk as it was.
        QCOMPARE(SecretBox::loadKeyFile(path).status, Key::Status::Missing);
        QVERIFY(!QFile::exists(path));

        const Key created = SecretBox::loadOrCreateKeyFile(path);
        QVERIFY(created.ok());
        QCOMPARE(created.bytes.size(), SecretBox::KeyBytes);
        QCOMPARE(QFileInfo(path).size(), qint64(SecretBox::KeyBytes));
        QCOMPARE(permissions(path), mode_t(0600));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Data"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("certificado.key")});  // no temporary file left behind

        // A second call must give back the first key; a new one could not open what was sealed
        // with the old.
        QCOMPARE(SecretBox::loadOrCreateKeyFile(path).bytes, created.bytes);
        QCOMPARE(SecretBox::loadKeyFile(path).bytes, created.bytes);
    }

    void permissionsDoNotFollowTheUmask()
    {
        // With a umask of 0 no mode bits are taken away, so 0600 has to come from the code that
        // creates the file. The umask belongs to the whole process and is put back before the
        // checks, because a failing QVERIFY returns at once.
        const mode_t previous = ::umask(0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chave"));
        const Key created = SecretBox::loadOrCreateKeyFile(path);
        ::umask(previous);
        QVERIFY(created.ok());
        QCOMPARE(permissions(path), mode_t(0600));
    }

    void aDamagedKeyFileIsNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // This length and the slightly greater one below are both refused, so the size must match
        // exactly.
        QTest::newRow("short") << QByteArray(31, 'k');
        QTest::newRow("long") << QByteArray(33, 'k');
    }
    void aDamagedKeyFileIsNeverReplaced()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chave"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QCOMPARE(SecretBox::loadKeyFile(path).status, Key::Status::Invalid);
        // Invalid is not treated as Missing: a file with the wrong content is reported and not
        // written over.
        QCOMPARE(SecretBox::loadOrCreateKeyFile(path).status, Key::Status::Invalid);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void aFolderThatCannotBeMadeIsReported()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("Data")));  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Key key = SecretBox::loadOrCreateKeyFile(dir.filePath(QStringLiteral("Data/chave")));
        // Unreadable and not Missing, because here the file could not be made either.
        QCOMPARE(key.status, Key::Status::Unreadable);
        QVERIFY(key.bytes.isEmpty());
    }
};

TALVORA_TEST_MAIN(TestSecretBox)
#include "tst_secretbox.moc"
