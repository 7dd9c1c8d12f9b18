#include "exams/examwindows.h"

#include "common/windowregistry.h"
#include "exams/frmaudiometria.h"

namespace talvora {

void registerExamWindows()
{
    WindowRegistry::registerWindow(QStringLiteral("frmAudiometria"), []() -> QWidget * { return new frmAudiometria; });
}

} // namespace talvora
