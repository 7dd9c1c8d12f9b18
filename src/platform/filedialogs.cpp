#include "platform/filedialogs.h"

#include <QFileDialog>

namespace talvora {

namespace {

FileDialogHandler &handler()
{
    static FileDialogHandler h;
    return h;
}

QString run(QWidget *parent, const FileDialogCall &call)
{
    if (handler())
        return handler()(call);
    switch (call.kind) {
    case FileDialogKind::Open: return QFileDialog::getOpenFileName(parent, call.caption, call.folder, call.filter);
    case FileDialogKind::Save: return QFileDialog::getSaveFileName(parent, call.caption, call.folder, call.filter);
    case FileDialogKind::Folder: return QFileDialog::getExistingDirectory(parent, call.caption, call.folder);
    }
    return QString();
}

} // namespace

QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return run(parent, {FileDialogKind::Open, caption, folder, filter});
}

QString chooseFileToSave(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return run(parent, {FileDialogKind::Save, caption, folder, filter});
}

QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    return run(parent, {FileDialogKind::Folder, caption, folder, QString()});
}

void setFileDialogHandler(FileDialogHandler h)
{
    handler() = std::move(h);
}

} // namespace talvora
