#pragma once

namespace talvora {

// Makes the doctor register and the standard-risks window known to the window registry.
void registerDoctorAndRiskWindows();

} // namespace talvora
