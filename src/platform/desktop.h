#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace talvora {

// Opening a document or a web address with the desktop's own program, and starting an outside program.
// Both report success; neither waits for the other program.
bool openDocument(const QString &fileOrUrl);
bool startProgram(const QString &program, const QStringList &arguments = {});

struct DesktopCall
{
    enum Kind { OpenDocument, StartProgram } kind = OpenDocument;
    QString target;
    QStringList arguments;
};
using DesktopHandler = std::function<bool(const DesktopCall &)>;
void setDesktopHandler(DesktopHandler handler);

} // namespace talvora
