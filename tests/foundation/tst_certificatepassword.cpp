/*
 * Checks how a certificate password is turned into the text kept in the database and read back for
 * a transmission. storeForm seals the password under a key kept in a file, which it makes when
 * there is none; passwordForTransmission opens the value again or returns a status that says why
 * it could not. Values scrambled by modEncript are still read, through a key kept in the
 * installation settings. The tests share that key file and that setting, so init resets both, and
 * the failure tests store a value first and then damage the file, the setting or the value.
 */
#include "foundation/certificatepassword.h"
#include "foundation/modencript.h"
#include "platform/apperror.h"
#include "platform/installationsettings.h"
#include "platform/secretbox.h"
#include "support/testmain.h"

#include <QFile>

#include <sys/stat.h>

using namespace talvora;
using Status = CertificatePassword::ForTransmission::Status;

namespace {

// The limit in characters for the sealed text, not for the password typed.
constexpr int ColumnWidth = 250;

// Sets the key that Encripta and the reading of scrambled values depend on. An empty one makes
// such values unreadable.
void setScramblerKey(const QString &k)
{
    InstallationSettings::setValue(QString::fromLatin1(modEncript::ChaveSetting), k);
}

// The result is ignored, because having no file to remove is the usual case at the start of a
// test.
void removeKeyFile()
{
    QFile::remove(CertificatePassword::keyFilePath());
}

// Puts bytes of the caller's choice in place of the key, of any length. The file closes when the
// function returns, so the bytes are on disk before the next store or read.
void writeKeyFile(const QByteArray &bytes)
{
    removeKeyFile();
    QFile file(CertificatePassword::keyFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestCertificatePassword : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each data row too, so the first storeForm in a test is the one that makes
        // the key file.
        removeKeyFile();
        setScramblerKey(QStringLiteral("A"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "Senha@2024" << "Senha@2024";
        QTest::newRow("accents") << "Clínica São José" << "Clínica São José";
        // These characters are in Windows-1252 but not in Latin-1, so a conversion through Latin-1
        // would lose them.
        QTest::newRow("Windows-1252 signs") << "€œŸ…" << "€œŸ…";
        QTest::newRow("outside Windows-1252") << "密码 ação" << "密码 ação";
        QTest::newRow("blanks at the ends dropped") << "  abc def  " << "abc def";
        QTest::newRow("eighty") << QString(80, u'ç') << QString(80, u'ç');
        // 83 characters go in and the 80 letters a come back; the "bcd" at the end is cut without
        // an error.
        QTest::newRow("only eighty kept") << (QString(80, u'a') + u"bcd"_qs) << QString(80, u'a');
    }
    void roundTrip()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const QString stored = CertificatePassword::storeForm(typed);
        QVERIFY(SecretBox::isSealed(stored));
        // A value could carry the seal's mark and still show the password, so the plain text is
        // looked for as well.
        QVERIFY(!stored.contains(kept));
        const CertificatePassword::ForTransmission back = CertificatePassword::passwordForTransmission(stored);
        QCOMPARE(back.status, Status::Ok);
        QCOMPARE(back.password, kept);
    }

    // Eighty characters of the widest kinds still fit the column.
    void storedFormFitsTheColumn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("ASCII") << QString(80, u'~');
        QTest::newRow("accented") << QString(80, u'ã');
        // The sign takes three bytes in UTF-8, so 80 of them would be 240 bytes before sealing
        // adds anything, which leaves almost nothing of the 250.
        QTest::newRow("Windows-1252 upper range") << QString(80, u'€');
        QTest::newRow("longer than eighty") << QString(300, u'é');
    }
    void storedFormFitsTheColumn()
    {
        QFETCH(QString, typed);
        QVERIFY(CertificatePassword::storeForm(typed).size() <= ColumnWidth);
    }

    void tooLongOutsideTheCodePageIsRefused()
    {
        // This character is outside Windows-1252 and takes three bytes in UTF-8, 240 for the
        // eighty. The password is refused instead of being cut, while the short one in roundTrip
        // is accepted.
        QVERIFY_THROWS_EXCEPTION(AppError, CertificatePassword::storeForm(QString(80, u'密')));
    }

    void blankPasswordStoresNull_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "    ";
    }
    void blankPasswordStoresNull()
    {
        QFETCH(QString, typed);
        // isNull is stricter than isEmpty: the column is to receive NULL, not an empty text.
        // Nothing is sealed, so no key file may appear either.
        QVERIFY(CertificatePassword::storeForm(typed).isNull());
        QVERIFY(!QFile::exists(CertificatePassword::keyFilePath()));
    }

    void everyStoreTakesANewNonce()
    {
        const QString a = CertificatePassword::storeForm(QStringLiteral("mesma"));
        const QString b = CertificatePassword::storeForm(QStringLiteral("mesma"));
        // Equal passwords must not give equal stored values, yet both have to open under the same
        // key.
        QVERIFY(a != b);
        QCOMPARE(CertificatePassword::passwordForTransmission(a).password, QStringLiteral("mesma"));
        QCOMPARE(CertificatePassword::passwordForTransmission(b).password, QStringLiteral("mesma"));
    }

    void keyFileIsPrivateAndKeptOutOfTheStoredForm()
    {
        const QString stored = CertificatePassword::storeForm(QStringLiteral("segredo"));
        const QString path = CertificatePassword::keyFilePath();
        QVERIFY(path.endsWith(QLatin1String("/Data/certificado.key")));
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type from st_mode and keeps the permission and special bits, so
        // the file must be readable and writable by its owner and have nothing else set.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray key = file.readAll();
        QCOMPARE(key.size(), SecretBox::KeyBytes);
        QVERIFY(!stored.contains(QString::fromLatin1(key.toBase64())));
        // A second password reuses the key.
        CertificatePassword::storeForm(QStringLiteral("outro"));
        // The first readAll left the position at the end, so without the seek the second would
        // return nothing.
        file.seek(0);
        QCOMPARE(file.readAll(), key);
    }

    // What the transmission cannot read makes it ask for the password again; nothing is created. A missing
    // key file is told apart from one that does not open the value (another workstation's key).
    void unreadableValuesAskAgain_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<Status>("expected");
        QTest::newRow("missing key file") << "missing" << Status::MissingKey;
        QTest::newRow("another key") << "other" << Status::ForeignKey;
        // Ten bytes are not a key of KeyBytes length, but the file exists, so the status is that
        // of a key that does not fit and not of a missing one.
        QTest::newRow("damaged key file") << "short" << Status::ForeignKey;
        QTest::newRow("altered value") << "tampered" << Status::ForeignKey;
        QTest::newRow("value cut short") << "cut" << Status::ForeignKey;
    }
    void unreadableValuesAskAgain()
    {
        QFETCH(QString, damage);
        QFETCH(Status, expected);
        // Stored under a real key first, so each case below spoils one thing in a value that could
        // otherwise be read.
        QString stored = CertificatePassword::storeForm(QStringLiteral("senha do certificado"));
        if (damage == QLatin1String("missing"))
            removeKeyFile();
        else if (damage == QLatin1String("other"))
            writeKeyFile(QByteArray(SecretBox::KeyBytes, 'x'));
        else if (damage == QLatin1String("short"))
            writeKeyFile(QByteArray(10, 'x'));
        else if (damage == QLatin1String("tampered"))
            stored[stored.size() - 10] = stored.at(stored.size() - 10) == QLatin1Char('Q') ? QLatin1Char('R') : QLatin1Char('Q');
        else
            stored.chop(8);

        const CertificatePassword::ForTransmission back = CertificatePassword::passwordForTransmission(stored);
        QCOMPARE(back.status, expected);
        QVERIFY(back.password.isEmpty());
        QCOMPARE(CertificatePassword::sealedUnderMissingKey(stored), damage == QLatin1String("missing"));
        // Reading must not make a key as storing does: a new one could not open this value and
        // would hide that the old one is gone.
        if (damage == QLatin1String("missing"))
            QVERIFY(!QFile::exists(CertificatePassword::keyFilePath()));
    }

    // Storing says whether it made the key file: only the first store on a workstation does.
    void storingTellsWhenTheKeyFileIsMade()
    {
        bool created = false;
        const QString first = CertificatePassword::storeForm(QStringLiteral("primeira"), &created);
        QVERIFY(created);
        QVERIFY(!CertificatePassword::sealedUnderMissingKey(first));
        // created is still true from the first store, so this also checks that storeForm writes
        // false and does not merely leave the flag alone.
        CertificatePassword::storeForm(QStringLiteral("segunda"), &created);
        QVERIFY(!created);
        removeKeyFile();
        QVERIFY(CertificatePassword::sealedUnderMissingKey(first));
        // With the file gone, the next store makes another one and reports it again.
        CertificatePassword::storeForm(QStringLiteral("terceira"), &created);
        QVERIFY(created);
        QVERIFY(!CertificatePassword::sealedUnderMissingKey(modEncript::Encripta(QStringLiteral("antiga"))));
    }

    void aDamagedKeyFileRefusesToStore()
    {
        // A damaged file is treated differently from an absent one: storing fails and the ten
        // bytes stay as they were, instead of being replaced by a new key.
        writeKeyFile(QByteArray(10, 'x'));
        QVERIFY_THROWS_EXCEPTION(AppError, CertificatePassword::storeForm(QStringLiteral("senha")));
        QFile file(CertificatePassword::keyFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(10, 'x'));
    }

    // Values of older databases: the scrambled eighty-character form, trimmed.
    void olderValuesAreStillRead_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Senha@2024" << "Senha@2024";
        QTest::newRow("accents") << "Clínica São José" << "Clínica São José";
        QTest::newRow("eighty") << QString(80, u'x') << QString(80, u'x');
    }
    void olderValuesAreStillRead()
    {
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const QString old = modEncript::Encripta(password);
        // The seal is what tells the two kinds of value apart, so a scrambled one must not look
        // sealed.
        QVERIFY(!SecretBox::isSealed(old));
        const CertificatePassword::ForTransmission back = CertificatePassword::passwordForTransmission(old);
        QCOMPARE(back.status, Status::Ok);
        QCOMPARE(back.password, expected);
        // reversible is true for a scrambled value and false for the same password once storeForm
        // has sealed it.
        QVERIFY(back.reversible);
        QVERIFY(!CertificatePassword::passwordForTransmission(CertificatePassword::storeForm(password)).reversible);
    }

    void olderValuesNeedTheScramblerKey()
    {
        // Scrambled while the key is still "A"; clearing it afterwards leaves a value that cannot
        // be undone. The status is AskAgain, apart from the two that concern the key file.
        const QString old = modEncript::Encripta(QStringLiteral("Senha@2024"));
        setScramblerKey(QString());
        QCOMPARE(CertificatePassword::passwordForTransmission(old).status, Status::AskAgain);
    }

    void noStoredPasswordIsAnEmptyPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("null") << QString();
        QTest::newRow("blank") << "  ";
    }
    void noStoredPasswordIsAnEmptyPassword()
    {
        QFETCH(QString, stored);
        // The counterpart of blankPasswordStoresNull: NULL or blanks in the column are a valid
        // answer, an empty password with status Ok, and do not make the transmission ask.
        const CertificatePassword::ForTransmission back = CertificatePassword::passwordForTransmission(stored);
        QCOMPARE(back.status, Status::Ok);
        QCOMPARE(back.password, QString());
    }
};

TALVORA_TEST_MAIN(TestCertificatePassword)
#include "tst_certificatepassword.moc"
