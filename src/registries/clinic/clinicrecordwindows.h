#pragma once

namespace talvora {

// Makes the clinic record (frmEmpresas) and the provider register (frmPrestadoras) known to the window
// registry, under their class names. Start-up calls it once, before the main window opens any of them.
void registerClinicRecordWindows();

} // namespace talvora
