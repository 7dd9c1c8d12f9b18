/*
 * Registers a creating function for two exam windows under their names, so neither window is built
 * until its function is called.
 */
#include "exams/examwindows.h"

#include "common/windowregistry.h"
#include "exams/frmacuidadevisual.h"
#include "exams/frmaudiometria.h"

namespace talvora {

void registerExamWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmAudiometria"), []() -> QWidget * { return new frmAudiometria; });
    WindowRegistry::registerWindow(QStringLiteral("frmAcuidadeVisual"), []() -> QWidget * { return new frmAcuidadeVisual; });
}

} // namespace talvora
