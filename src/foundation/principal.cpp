/*
 * Fixes the database connection of the run and offers helpers for queries, digits, amounts in
 * words and the navigation buttons. Main() takes the connection string from the file by way of
 * readConnectionFile() and firstField(), and hands it to Database, so it has to run before the
 * helpers that query. The three Retorna functions share firstValue(), which tells a missing row
 * from a Null field, and they throw on failure, while ExecutaSQL() shows a refused statement and
 * answers false.
 */
#include "foundation/principal.h"

#include "platform/values.h"
#include "common/formulariocadastro.h"
#include "common/navigation.h"
#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/database.h"
#include "platform/extenso.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/workfolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <cmath>

namespace talvora::Principal {

namespace {

QString connectionFilePath(const QString &programFolder)
{
    // Nothing is put between the two parts, so the folder must end in a separator.
    return programFolder + QStringLiteral("Data/config_db.txt");
}

// The first value of a query, or an invalid QVariant with `found` false when there is no row.
QVariant firstValue(const QString &sql, const QVariantList &params, bool &found)
{
    QSqlQuery q = Database::run(sql, params);
    found = Database::next(q);
    if (!found)
        return QVariant();
    const QVariant v = Database::readValue(q, 0);
    // There was a row, so an invalid value is replaced by a null-pointer variant; an invalid
    // QVariant is left to mean "no row".
    if (!v.isValid())
        return QVariant(QMetaType(QMetaType::Nullptr));
    return v;
}

// Text is tried first with a decimal point, then as a Brazilian amount. The order matters: "1.234"
// is read as 1.234 and never reaches the second reading, while "1,5" does. A value that fits
// neither is a type mismatch.
double toDouble(const QVariant &v)
{
    if (Values::isNumber(v))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True counts as -1, as in Visual Basic, not as 1.
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
        if (const auto br = BrFormat::parseAmount(text))
            return *br;
        break;
    }
    default: break;
    }
    throw AppError::typeMismatch();
}

} // namespace

QString StringConexao()
{
    return Database::connectionString();
}

QString firstField(const QString &line)
{
    QString text = line;
    // A byte order mark is not white space, so trimmed() would leave it and the quote test below
    // would miss.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const int close = text.indexOf(QLatin1Char('"'), 1);
        // Commas inside the quotes belong to the field: "a,b",c gives a,b. Without a closing quote
        // the rest of the line is taken, and quoted text keeps its inner blanks.
        return close < 0 ? text.mid(1) : text.mid(1, close - 1);
    }
    const int comma = text.indexOf(QLatin1Char(','));
    return (comma < 0 ? text : text.left(comma)).trimmed();
}

ConnectionFile readConnectionFile(const QString &programFolder)
{
    ConnectionFile result;
    const QString path = connectionFilePath(programFolder);
    if (!QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ConnectionFile::Unreadable;
        return result;
    }
    QByteArray bytes = file.readLine();
    // An empty result alone is not a read failure: an empty file also gives one, and it goes on to
    // be reported as EmptyFirstField.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
        result.status = ConnectionFile::Unreadable;
        return result;
    }
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString line = utf8.decode(bytes);
    if (utf8.hasError())
        line = QString::fromLatin1(bytes);  // files written by older Windows tools
    const QString field = firstField(line);
    if (field.isEmpty()) {
        result.status = ConnectionFile::EmptyFirstField;
        return result;
    }
    result.status = ConnectionFile::Read;
    // The folder brings its own separator: with C:/Talvora/ as the folder, [path]Dados.db becomes
    // C:/Talvora/Dados.db. The copy is needed because replace() changes the string it is called
    // on.
    result.connectionString = QString(field).replace(QStringLiteral("[path]"), programFolder);
    return result;
}

void Main()
{
    const QString folder = ProgramFolder::path();
    // Relative paths must resolve against the program folder, not against the folder the program
    // was started from.
    QDir::setCurrent(folder);
    // Copies of the clinic's data that a killed backup or restore left behind.
    WorkFolder::clearLeftovers();
    const QString path = connectionFilePath(folder);
    const ConnectionFile file = readConnectionFile(folder);
    const QString fallback = QStringLiteral("\nO programa usará o banco de dados padrão (Dados.db na pasta do programa).");
    // The default stands unless the Read case below replaces it, so the other outcomes need only
    // their message.
    QString connection = QString::fromLatin1(DefaultConnectionString);
    switch (file.status) {
    case ConnectionFile::Missing: break;
    case ConnectionFile::Unreadable:
        msgBox(QStringLiteral("Não foi possível ler o arquivo de conexão:\n%1%2").arg(path, fallback), MsgButtons::Ok,
               MsgIcon::Critical, QStringLiteral("Erro"));
        break;
    case ConnectionFile::EmptyFirstField:
        msgBox(QStringLiteral("O arquivo de conexão não informa a cadeia de conexão na primeira linha:\n%1%2").arg(path, fallback),
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Erro"));
        break;
    case ConnectionFile::Read:
        try {
            // Called only for the error it throws. The assignment comes after it, so a string that
            // cannot be parsed leaves the default in place.
            ConnectionSpec::parse(file.connectionString);
            connection = file.connectionString;
        } catch (const AppError &error) {
            msgBox(QStringLiteral("%1\nArquivo de conexão: %2%3").arg(error.description(), path, fallback), MsgButtons::Ok,
                   MsgIcon::Critical, QStringLiteral("Erro"));
        }
        break;
    }
    Database::setConnectionString(connection);
}

bool ExecutaSQL(const QString &sql, const QVariantList &params)
{
    Database::connection();  // a connection that cannot be opened reaches the caller
    try {
        Database::run(sql, params);
    } catch (const AppError &error) {
        // A record in use gets the message shared with the record windows. Other errors are shown
        // only when nobody has shown them yet, but the answer is false in either case.
        if (error.causa() == ErroDados::Causa::RegistroEmUso) {
            FormularioCadastro::MensagemErroDados(error);
        } else if (!error.alreadySaid()) {
            error.markSaid();
            msgBox(error.description(), MsgButtons::Ok, MsgIcon::None, QString());
        }
        return false;
    }
    return true;
}

qint16 RetornaInteiroSQL(const QString &sql, const QVariantList &params)
{
    bool found = false;
    const QVariant v = firstValue(sql, params, found);
    if (!found)
        return 0;
    if (Values::isNull(v))
        throw AppError::invalidNull();
    double d = 0;
    // Integers are range-checked as they are, without a detour through double and rounding.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong) {
        const qlonglong n = v.toLongLong();
        if (n < -32768 || n > 32767)
            throw AppError::overflow();
        return qint16(n);
    }
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding comes before the
    // range check, so 32767.5 becomes 32768 and overflows.
    d = BrFormat::roundHalfEven(toDouble(v), 0);
    // NaN passes both comparisons as false, so it needs the separate test; converting it to an
    // integer would be undefined.
    if (!std::isfinite(d) || d < -32768.0 || d > 32767.0)
        throw AppError::overflow();
    return qint16(d);
}

QString RetornaTextoSQL(const QString &sql, const QVariantList &params)
{
    bool found = false;
    const QVariant v = firstValue(sql, params, found);
    // Here a Null field counts as no text, while the two numeric functions throw for it.
    if (!found || Values::isNull(v))
        return QString();
    return Values::text(v);
}

double RetornaValorSQL(const QString &sql, const QVariantList &params)
{
    bool found = false;
    const QVariant v = firstValue(sql, params, found);
    if (!found)
        return 0.0;
    if (Values::isNull(v))
        throw AppError::invalidNull();
    return toDouble(v);
}

// Only the ASCII digits are kept, in their order: "123.456-78" gives "12345678". A text without
// digits gives an empty result.
QString SomenteNumeros(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString ValorPorExtenso(const QString &amount)
{
    try {
        return amountInWords(amount).trimmed();
    } catch (const AppError &error) {
        // The message is shown here, so the caller receives only the empty text and no exception.
        msgBox(error.description(), MsgButtons::Ok, MsgIcon::None, QString());
        return QString();
    }
}

// The record windows of the common library switch the same buttons through Navigation.
void setNavigationToolbar(NavigationToolbar *t)
{
    // The lambda keeps the bare pointer, so the toolbar must be withdrawn with nullptr before it
    // is destroyed.
    if (t)
        Navigation::setEnabler([t](bool enabled) { t->setNavigationEnabled(enabled); });
    else
        Navigation::setEnabler({});
}

void HabilitaNavegacao(bool enabled)
{
    Navigation::enable(enabled);
}

} // namespace talvora::Principal
