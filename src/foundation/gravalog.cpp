/*
 * Appends the start or end of a session to the operator's own log file. GravaLog() builds the
 * whole text first, asks LogSessao() for the path and turns a failed write into an AppError.
 */
#include "foundation/gravalog.h"

#include "platform/apperror.h"
#include "platform/brformat.h"
#include "platform/clock.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>

namespace talvora::Principal {

namespace {

// The old program's "Path/File access error".
constexpr int FileAccessError = 75;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString LogSessao(qint16 codOperador)
{
    // The name is joined without a separator, so the folder path must already end in one.
    return ProgramFolder::path() + QStringLiteral("%1.log").arg(int(codOperador), 5, 10, QLatin1Char('0'));
}

// A mode other than the two known ones adds no text, but the file is still created when missing.
void GravaLog(qint16 modo, qint16 codOperador)
{
    const QDateTime now = Clock::now();
    const QString stamp = BrFormat::date(now.date()) + QStringLiteral(" às ") + BrFormat::time(now.time());
    QString lines;
    if (modo == LogSessionStart)
        lines = QStringLiteral("\r\n") + quoted(stamp + QStringLiteral("- Sessão iniciada")) + QStringLiteral("\r\n");
    else if (modo == LogSessionEnd)
        lines = quoted(stamp + QStringLiteral("- Finalizada Sessão")) + QStringLiteral("\r\n");

    const QString path = LogSessao(codOperador);
    QFile file(path);
    const QByteArray bytes = lines.toUtf8();
    // The flush belongs to the test because QFile buffers its output: a full disk may show only
    // there. The count is in UTF-8 bytes, not characters.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw AppError(FileAccessError, QStringLiteral("Não foi possível gravar o arquivo de log %1: %2")
                                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    file.close();
}

} // namespace talvora::Principal
