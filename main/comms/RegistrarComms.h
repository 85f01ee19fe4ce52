#pragma once
// The windows and classes of exports and communications, created by name.

namespace telvar::comms {

void RegistrarVentanasComms();

}  // namespace telvar::comms
