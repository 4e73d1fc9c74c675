#pragma once
// The image resource of the framework. It holds the thumbnail that editors show; the
// renderer's image resource fills it from the image (64 by 64 pixels).

#include "FXBase/Resource/ImageThumbnail.h"
#include "FXBase/Resource/Resource.h"

namespace Orvane::FXBase {

class Image : public Resource {
public:
    // The thumbnail starts empty.
    Image();

    ImageThumbnail& GetThumbnail() { return m_thumbnail; }
    const ImageThumbnail& GetThumbnail() const { return m_thumbnail; }

protected:
    // Frees the thumbnail's pixels (its bitmap goes with it).
    ~Image() override;

private:
    ImageThumbnail m_thumbnail;
};

} // namespace Orvane::FXBase
