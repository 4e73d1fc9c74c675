#include "d3d11/NCAMHandler.h"

namespace Orvane::D3D11 {

NCAMHandler::~NCAMHandler() = default;

} // namespace Orvane::D3D11
