#pragma once

namespace telvar::schema {

// Registers the schema and definition windows by name (start-up): the long-text editors, the
// central definition window, the configuration pull and the year-closing command.
void RegistrarVentanasEsquema();

}  // namespace telvar::schema
