#include "fwd/TiffWriter.h"

#include <tiffio.h>

namespace Orvane::Fwd {

bool WriteTiff(const std::string& nativePath, const uint8_t* rgba, uint32_t width, uint32_t height)
{
    if (nativePath.empty())
        return false;
    TIFF* tiff = TIFFOpen(nativePath.c_str(), "w");
    if (!tiff)
        return false;
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, width * 4));
    bool written = true;
    for (uint32_t y = 0; y < height && written; ++y)
        written = TIFFWriteScanline(tiff, const_cast<uint8_t*>(rgba + static_cast<size_t>(y) * width * 4), y, 0) == 1;
    TIFFClose(tiff);
    return written;
}

} // namespace Orvane::Fwd
