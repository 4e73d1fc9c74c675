#include "FXBase/Resource/Image.h"

namespace Orvane::FXBase {

Image::Image()
{
    m_thumbnail.Init();
}

Image::~Image()
{
    m_thumbnail.FreePixels();
}

} // namespace Orvane::FXBase
