/*
 * Hands documents, web addresses and programs to the desktop, unless a handler is set: then
 * openDocument() and startProgram() pass the call to it and return its answer, and nothing is
 * opened or started here.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace talvora {

namespace {
DesktopHandler &handler()
{
    static DesktopHandler h;
    return h;
}

QUrl toUrl(const QString &fileOrUrl)
{
    const QUrl url(fileOrUrl);
    // A one-letter scheme is a drive: "C:/a.pdf" parses with the scheme "c", of size 1, so it goes
    // on as a local path.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath());
}
} // namespace

bool openDocument(const QString &fileOrUrl)
{
    if (handler())
        return handler()({DesktopCall::OpenDocument, fileOrUrl, {}});
    return QDesktopServices::openUrl(toUrl(fileOrUrl));
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (handler())
        return handler()({DesktopCall::StartProgram, program, arguments});
    // The argument list goes to the program as it is: nothing passes through a shell.
    return QProcess::startDetached(program, arguments);
}

void setDesktopHandler(DesktopHandler h)
{
    handler() = std::move(h);
}

} // namespace talvora
