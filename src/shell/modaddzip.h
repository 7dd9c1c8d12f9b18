#pragma once

#include "platform/ziparchive.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The program's access to zip archives, used by the backup window. Progress arrives as messages
// ("|"-separated fields, see platform/ziparchive.h) that replace the text of the text box given to
// InicializaZip, one message at a time, each a different text, so that the box's textChanged fires for
// every one; the box's handler reads them with ZipAcao, ZipArquivo and ZipPercentual. Nothing here
// processes window events: the handler of the box yields to the window system after each message.
namespace talvora::modAddZip {

// Remembers the text box (a QLineEdit, QTextEdit or QPlainTextEdit) that is to receive the messages.
// Anything else, or no box, is reported as "Erro inicializando bibliotecas ZIP" and the caller goes on.
void InicializaZip(QWidget *window, QWidget *textBox);

// Writes the archive of what the include pattern matches ("<folder>/<wildcard>": the folder's own files,
// no subfolders), compression level 3. The old archive at the path stays until the new one is complete.
// `excluded` names files never archived; each substitute is archived under its name from its own source (a
// consistent copy of a database, for instance); the own files of each of `subfolders` go in under
// "<subfolder>/<name>". True only when the archive was written; on failure the last message is an "Erro"
// whose fifth field says why.
bool CompactaArquivos(const QString &archivePath, const QString &includePattern,
                      const QStringList &excluded = {}, const QList<ZipArchive::Substitute> &substitutes = {},
                      const QStringList &subfolders = {});

// Extracts the archive's files that match the pattern into the target folder, replacing what is there.
// Structure flag 0: the archive must hold files only; any other value recreates its subfolders.
// True only when every matching file was extracted; a hostile or damaged archive changes nothing.
// `only`, when given, names the entries to extract (none at all when it is empty); the others are checked
// but never written.
bool DescompactaArquivos(const QString &archivePath, const QString &extractPattern, const QString &targetFolder,
                         qint16 structureFlag, const std::optional<QStringList> &only = std::nullopt);

// Field `field` (from 1) of a message whose fields are separated by `separator`; "" beyond the last field.
QString CampoZip(const QString &message, const QString &separator, qint16 field);
qint16 ZipAcao(const QString &message);        // field 2 as a number; throws AppError 6 beyond 16 bits
QString ZipArquivo(const QString &message);    // field 4
qint16 ZipPercentual(const QString &message);  // field 7 as a number; throws AppError 6 beyond 16 bits
QString DescricaoAcaoZip(qint32 code);

// The number at the start of a text: blanks skipped, read up to the first character that cannot continue
// it, 0 when there is none; rounded half to even. Throws AppError 6 beyond 16 bits.
qint16 numberAtStart(const QString &text);

} // namespace talvora::modAddZip
