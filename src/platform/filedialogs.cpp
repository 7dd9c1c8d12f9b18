/*
 * Answers each request for a file or folder path, either through an installed handler or with a Qt
 * dialog. The three choosers only pack their arguments into a FileDialogCall; run() tries the
 * handler first and falls back to QFileDialog. The handler is one value shared by the whole
 * process and has no lock, so it must be set before the calls it is meant to answer.
 */
#include "platform/filedialogs.h"

#include <QFileDialog>

namespace talvora {

namespace {

// Returned by reference so that setFileDialogHandler can assign to it. It starts empty, which
// run() tests as false.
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
    case FileDialogKind::Open: {
        if (call.defaultSuffix.isEmpty())
            return QFileDialog::getOpenFileName(parent, call.caption, call.folder, call.filter);
        // The static function has no default suffix: a name typed without one would not find the file.
        QFileDialog dialog(parent, call.caption, call.folder, call.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // One existing file is accepted, so the selection holds a single path. With the suffix
        // "jpg", a typed "foto" is looked up as "foto.jpg".
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(call.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }
    case FileDialogKind::Save: return QFileDialog::getSaveFileName(parent, call.caption, call.folder, call.filter);
    case FileDialogKind::Folder: return QFileDialog::getExistingDirectory(parent, call.caption, call.folder);
    }
    return QString();
}

} // namespace

QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                         const QString &defaultSuffix)
{
    return run(parent, {FileDialogKind::Open, caption, folder, filter, defaultSuffix});
}

QString chooseFileToSave(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return run(parent, {FileDialogKind::Save, caption, folder, filter, QString()});
}

QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    return run(parent, {FileDialogKind::Folder, caption, folder, QString(), QString()});
}

void setFileDialogHandler(FileDialogHandler h)
{
    handler() = std::move(h);
}

} // namespace talvora
