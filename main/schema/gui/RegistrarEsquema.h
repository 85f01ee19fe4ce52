#pragma once

namespace telvar::schema {

// Registers the schema and definition windows by name (start-up): the long-text editors, the
// central definition window and the configuration pull.
void RegistrarVentanasEsquema();

}  // namespace telvar::schema
