#include "RejillaEspecial.h"

namespace telvar::engine {

RejillaEspecial::~RejillaEspecial() = default;

}  // namespace telvar::engine
