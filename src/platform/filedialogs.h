#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace talvora {

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogCall
{
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString folder;  // where the dialog starts
    QString filter;  // Qt's form: "Imagens (*.jpg *.jpeg)"
    QString defaultSuffix;  // added to a typed name that has none ("jpg"); empty for none
};

// Every file and folder dialog goes through here. An empty result means the operator cancelled.
QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                         const QString &defaultSuffix = QString());
QString chooseFileToSave(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder);

using FileDialogHandler = std::function<QString(const FileDialogCall &)>;
void setFileDialogHandler(FileDialogHandler handler);

} // namespace talvora
