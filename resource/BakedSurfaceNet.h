#pragma once
// The baked surface net (".mba"): for every frame of a baked procedural-meshing
// sequence, the voxel cells the surface passes through, each packed in 32 bits as
// x (bits 0-7), y (8-15), z (16-23) and the inside/outside mask of its eight corners
// (24-31; corner k at offset (k & 1, (k >> 1) & 1, (k >> 2) & 1)), with an optional
// grey shade per cell. Little-endian:
//
//   0   version 2            20  grid size Z
//   4   frame count F        24  largest cell count of any frame
//   8   frames per second    28  total cell count N
//   12  grid size X          32  shade count (N when shades follow, else 0)
//   16  grid size Y          36  F frame entries {first cell, cell count}, then N cells,
//                                then N shade bytes when present

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class BakedSurfaceNet {
public:
    struct Frame {
        uint32_t m_firstCell = 0;
        uint32_t m_cellCount = 0;
    };

    static constexpr int32_t kVersion = 2;
    // Cell coordinates are 8 bits: a grid has at most this many cells a side.
    static constexpr uint32_t kMaxGridSize = 256;

    static uint32_t CellX(uint32_t cell) { return cell & 0xFF; }
    static uint32_t CellY(uint32_t cell) { return (cell >> 8) & 0xFF; }
    static uint32_t CellZ(uint32_t cell) { return (cell >> 16) & 0xFF; }
    static uint32_t CellMask(uint32_t cell) { return cell >> 24; }
    static uint32_t PackCell(uint32_t x, uint32_t y, uint32_t z, uint32_t mask)
    {
        return (x & 0xFF) | ((y & 0xFF) << 8) | ((z & 0xFF) << 16) | (mask << 24);
    }

    // Reads a whole file from the stream's position. False (with a warning) for another
    // version, a file shorter than its counts, a frame reaching past the cells, or a grid
    // or cell outside 256 cells a side; the record is then left empty.
    bool Read(Core::Stream& stream);
    // Writes the record as a file: the largest and total cell counts come from the frame
    // table. False when the cells (or shades) are fewer than the frames name, or a write
    // falls short.
    bool Write(Core::Stream& stream) const;
    void Clear();

    std::string m_name;
    std::vector<Frame> m_frames;
    std::vector<uint32_t> m_cells;
    uint32_t m_frameCount = 0;
    uint32_t m_largestCellCount = 0;
    uint32_t m_framesPerSecond = 0;
    uint32_t m_gridSizeX = 0;
    uint32_t m_gridSizeY = 0;
    uint32_t m_gridSizeZ = 0;
    // One grey level per cell; empty when the record has none.
    std::vector<uint8_t> m_shades;
};

} // namespace Orvane::OrvaneResource
