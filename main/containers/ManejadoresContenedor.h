#pragma once
// The container buttons of the master-detail window (the container frames of its option band),
// registered at start-up for the definitions whose main table is `contenedores`.
namespace telvar::containers {

void RegistrarManejadoresContenedor();

}  // namespace telvar::containers
