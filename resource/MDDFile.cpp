#include "resource/MDDFile.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "resource/MDDChunkAnimation.h"
#include "resource/ObjectLayer.h"

#include "Core/Math/Half.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Orvane::OrvaneResource {

namespace {

uint32_t MddBigEndian(uint32_t value)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&value);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

uint32_t MddLittleEndian(const uint8_t* b)
{
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

// Frames x points x bytes per point, or false when it cannot be a real file's size.
bool PositionBytes(uint64_t frames, uint64_t points, uint64_t bytesPerPoint, uint64_t& out)
{
    uint64_t count = 0;
    if (__builtin_mul_overflow(frames, points, &count) || __builtin_mul_overflow(count, bytesPerPoint, &out))
        return false;
    return true;
}

// Whether the header, the frame times and the positions fit the file (no sum wraps).
bool FitsFile(uint64_t fileSize, uint64_t frames, uint64_t positionBytes)
{
    const uint64_t head = 8 + 4 * frames; // frames below 2^32
    return fileSize >= head && fileSize - head >= positionBytes;
}

void MddPutLittleEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void WarnDamagedMdd(const std::string& path)
{
    ORV_LOG_AT(1, "MDDFile", __LINE__, "") << "MDD file shorter than its counts or damaged: " << path;
}

} // namespace

bool FindMDDFramePair(const float* frameTimes, int32_t frameCount, float position, bool looping, float loopStart,
                      MDDFramePair& out)
{
    out = MDDFramePair();
    if (frameCount <= 0 || !frameTimes)
        return false;
    if (frameCount == 1)
        return true;
    const int32_t n = looping ? frameCount : frameCount - 1;
    float t = position;
    if (looping) {
        const float last = frameTimes[n - 1];
        if (last > 0.0f && t >= last)
            t = last > loopStart ? std::fmod(t - loopStart, last - loopStart) + loopStart : last;
    } else if (t < 0.0f) {
        return false;
    }
    for (int32_t i = n; i >= 1; --i) {
        const float a = frameTimes[i - 1];
        if (t < a)
            continue;
        float b = frameTimes[i % frameCount];
        // The wrap from the last frame back to the first takes one frame at 25 per second.
        if (looping && a > b)
            b = a + 0.04f;
        out.m_frame0 = (i - 1) % frameCount;
        out.m_frame1 = i % frameCount;
        // Two frames of one time: the first one shows, rather than a division by zero.
        out.m_fraction = b != a ? std::min((t - a) / (b - a), 1.0f) : 0.0f;
        return true;
    }
    out.m_frame0 = frameCount - 1;
    out.m_frame1 = frameCount - 1;
    return true;
}

MDDFile::~MDDFile() = default;

bool MDDFile::OnLoaded() { return true; }

void MDDFile::Clear()
{
    m_name.clear();
    m_frameCount = 0;
    m_pointCount = 0;
    m_frameTimes.clear();
    m_positions.clear();
}

const float* MDDFile::GetFramePositions(int32_t frame) const
{
    if (frame < 0 || frame >= m_frameCount)
        return nullptr;
    return m_positions.data() + static_cast<size_t>(frame) * static_cast<size_t>(m_pointCount) * 3;
}

bool MDDFile::Load(const std::string& path)
{
    if (Core::StrICmp(Core::GetExtension(path), ".mddopt") == 0)
        return LoadOptimised(path);
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    int32_t counts[2] = {0, 0};
    if (file.Read(counts, sizeof(counts)) != sizeof(counts)) {
        WarnDamagedMdd(path);
        return false;
    }
    const auto frames = static_cast<int32_t>(MddBigEndian(static_cast<uint32_t>(counts[0])));
    const auto points = static_cast<int32_t>(MddBigEndian(static_cast<uint32_t>(counts[1])));
    if (frames <= 0 || points <= 0)
        return false;
    // The counts must fit the file before anything is allocated from them.
    uint64_t positionBytes = 0;
    if (!PositionBytes(static_cast<uint64_t>(frames), static_cast<uint64_t>(points), 12, positionBytes) ||
        !FitsFile(file.GetSize(), static_cast<uint64_t>(frames), positionBytes)) {
        WarnDamagedMdd(path);
        return false;
    }
    std::vector<uint32_t> times(static_cast<size_t>(frames));
    std::vector<uint32_t> words(static_cast<size_t>(positionBytes / 4));
    if (file.Read(times.data(), times.size() * 4) != times.size() * 4 ||
        file.Read(words.data(), positionBytes) != positionBytes) {
        WarnDamagedMdd(path);
        return false;
    }
    file.Close();
    Clear();
    m_frameTimes.resize(times.size());
    m_positions.resize(words.size());
    for (size_t i = 0; i < times.size(); ++i) {
        const uint32_t bits = MddBigEndian(times[i]);
        std::memcpy(&m_frameTimes[i], &bits, 4);
    }
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t bits = MddBigEndian(words[i]);
        std::memcpy(&m_positions[i], &bits, 4);
    }
    m_frameCount = frames;
    m_pointCount = points;
    m_name = path;
    return OnLoaded();
}

bool MDDFile::LoadOptimised(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    uint8_t header[8];
    if (file.Read(header, sizeof(header)) != sizeof(header)) {
        WarnDamagedMdd(path);
        return false;
    }
    const uint32_t frames = MddLittleEndian(header);
    const uint32_t points = MddLittleEndian(header + 4);
    if (frames == 0 || points == 0 || frames > INT32_MAX || points > INT32_MAX)
        return false;
    uint64_t halfBytes = 0;
    if (!PositionBytes(frames, points, 6, halfBytes) || !FitsFile(file.GetSize(), frames, halfBytes)) {
        WarnDamagedMdd(path);
        return false;
    }
    std::vector<uint8_t> times(size_t{frames} * 4);
    std::vector<uint8_t> halves(static_cast<size_t>(halfBytes));
    if (file.Read(times.data(), times.size()) != times.size() || file.Read(halves.data(), halfBytes) != halfBytes) {
        WarnDamagedMdd(path);
        return false;
    }
    file.Close();
    Clear();
    m_frameTimes.resize(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t bits = MddLittleEndian(times.data() + 4 * i);
        std::memcpy(&m_frameTimes[i], &bits, 4);
    }
    m_positions.resize(halves.size() / 2);
    for (size_t i = 0; i < m_positions.size(); ++i)
        m_positions[i] = Core::HalfToFloat(static_cast<uint16_t>(halves[2 * i] | (halves[2 * i + 1] << 8)));
    m_frameCount = static_cast<int32_t>(frames);
    m_pointCount = static_cast<int32_t>(points);
    m_name = path;
    return OnLoaded();
}

// ---------------------------------------------------------------------------------------
// Optimised file
// ---------------------------------------------------------------------------------------

bool MDDFile::SaveOptimised(const std::string& path) const
{
    if (m_frameCount <= 0 || m_pointCount <= 0)
        return false;
    const size_t frames = static_cast<size_t>(m_frameCount);
    const size_t values = frames * static_cast<size_t>(m_pointCount) * 3;
    if (m_frameTimes.size() < frames || m_positions.size() < values)
        return false;
    std::vector<uint8_t> head;
    head.reserve(8 + 4 * frames);
    MddPutLittleEndian(head, static_cast<uint32_t>(m_frameCount));
    MddPutLittleEndian(head, static_cast<uint32_t>(m_pointCount));
    for (size_t i = 0; i < frames; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &m_frameTimes[i], 4);
        MddPutLittleEndian(head, bits);
    }
    std::vector<uint8_t> halves(values * 2);
    for (size_t i = 0; i < values; ++i) {
        const uint16_t half = Core::FloatToHalf(m_positions[i]);
        halves[2 * i] = static_cast<uint8_t>(half & 0xFF);
        halves[2 * i + 1] = static_cast<uint8_t>(half >> 8);
    }
    Core::FileStream file;
    if (!file.Create(path, true))
        return false;
    // A full disk or a failing device must not pass for a saved cache.
    const bool written = file.Write(head.data(), head.size()) == head.size() &&
                         file.Write(halves.data(), halves.size()) == halves.size();
    file.Close();
    return written;
}

// ---------------------------------------------------------------------------------------
// Frame reduction
// ---------------------------------------------------------------------------------------

bool MDDFile::RemoveRedundantFrames(float tolerance)
{
    const int32_t before = m_frameCount;
    const size_t stride = static_cast<size_t>(std::max(m_pointCount, 0)) * 3;
    if (m_frameCount < 3 || m_frameTimes.size() < static_cast<size_t>(m_frameCount) ||
        m_positions.size() < stride * static_cast<size_t>(m_frameCount))
        return false;
    // The frames left form a list; removing frame i changes only the neighbours of the
    // frame before it, and every frame before that was kept with the same neighbours as
    // now, so the scan goes on from the frame before i rather than from the first inner
    // frame again: the result is that of rescanning, at one check per frame and removal.
    const auto count = static_cast<size_t>(m_frameCount);
    std::vector<int32_t> previous(count), next(count);
    for (size_t f = 0; f < count; ++f) {
        previous[f] = static_cast<int32_t>(f) - 1;
        next[f] = f + 1 < count ? static_cast<int32_t>(f + 1) : -1;
    }
    int32_t left = m_frameCount;
    int32_t frame = 1;
    while (left >= 3 && frame != -1 && next[frame] != -1) {
        const int32_t a = previous[frame];
        const int32_t b = next[frame];
        const float t0 = m_frameTimes[a];
        const float span = m_frameTimes[b] - t0;
        bool keep = true;
        // Neighbours of one time give no line to lie on: such a frame always stays.
        if (span != 0.0f) {
            const float t = (m_frameTimes[frame] - t0) / span;
            const float* p0 = m_positions.data() + stride * static_cast<size_t>(a);
            const float* p1 = m_positions.data() + stride * static_cast<size_t>(frame);
            const float* p2 = m_positions.data() + stride * static_cast<size_t>(b);
            keep = false;
            for (size_t k = 0; k < stride && !keep; ++k)
                keep = std::fabs((1.0f - t) * p0[k] + t * p2[k] - p1[k]) > tolerance;
        }
        if (keep) {
            frame = b;
            continue;
        }
        next[a] = b;
        previous[b] = a;
        --left;
        frame = previous[a] != -1 ? a : b;
    }
    if (left == m_frameCount)
        return false;
    // Move the frames left down, in order.
    size_t to = 0;
    for (int32_t f = 0; f != -1; f = next[f], ++to) {
        if (static_cast<size_t>(f) != to) {
            m_frameTimes[to] = m_frameTimes[f];
            std::memmove(m_positions.data() + stride * to, m_positions.data() + stride * static_cast<size_t>(f),
                         stride * sizeof(float));
        }
    }
    m_frameCount = left;
    m_frameTimes.resize(static_cast<size_t>(left));
    m_positions.resize(stride * static_cast<size_t>(left));
    return m_frameCount != before;
}

// ---------------------------------------------------------------------------------------
// Chunk animation
// ---------------------------------------------------------------------------------------

void MDDFile::BuildChunkAnimation(MDDChunkAnimation& animation, const ObjectLayer& layer) const
{
    std::vector<float> rest(static_cast<size_t>(layer.GetPointCount()) * 3);
    for (size_t p = 0; p < layer.GetPointCount() && p < layer.m_vertices.size(); ++p)
        std::memcpy(&rest[3 * p], layer.m_vertices[p].m_position, 12);
    std::vector<std::vector<uint32_t>> polygons(layer.m_polygons.GetPolygonCount());
    for (uint32_t i = 0; i < layer.m_polygons.GetPolygonCount(); ++i) {
        const uint32_t* corners = layer.m_polygons.GetIndices(i);
        polygons[i].assign(corners, corners + layer.m_polygons.GetPolygon(i).m_numVertices);
    }
    BuildChunkAnimation(animation, rest, polygons);
}

namespace {

Core::Vector3 MddPointAt(const float* positions, int32_t point)
{
    const float* p = positions + 3 * static_cast<size_t>(point);
    return Core::Vector3(p[0], p[1], p[2]);
}

Core::Vector3 MddNormalised(Core::Vector3 v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

void MddAddNeighbour(std::vector<int32_t>& list, int32_t point)
{
    if (std::find(list.begin(), list.end(), point) == list.end())
        list.push_back(point);
}

} // namespace

void MDDFile::BuildChunkAnimation(MDDChunkAnimation& animation, const std::vector<float>& restPositions,
                                  const std::vector<std::vector<uint32_t>>& polygons) const
{
    const auto pointCount = static_cast<int32_t>(restPositions.size() / 3);

    // Neighbours along every polygon edge, each once, in order of first appearance.
    std::vector<std::vector<int32_t>> neighbours(static_cast<size_t>(pointCount));
    for (const std::vector<uint32_t>& polygon : polygons) {
        const size_t corners = polygon.size();
        for (size_t c = 0; c < corners; ++c) {
            const uint32_t a = polygon[c];
            const uint32_t b = polygon[(c + 1) % corners];
            if (a >= static_cast<uint32_t>(pointCount) || b >= static_cast<uint32_t>(pointCount))
                continue; // a corner past the points joins nothing
            MddAddNeighbour(neighbours[a], static_cast<int32_t>(b));
            MddAddNeighbour(neighbours[b], static_cast<int32_t>(a));
        }
    }

    // Chunks: connected pieces, breadth first; each chunk's points are contiguous in
    // `sequence`, starting at chunkStart[c].
    std::vector<int32_t> chunkOf(static_cast<size_t>(pointCount), -1);
    std::vector<int32_t> sequence;
    sequence.reserve(static_cast<size_t>(pointCount));
    std::vector<size_t> chunkStart;
    for (int32_t p = 0; p < pointCount; ++p) {
        if (chunkOf[p] != -1)
            continue;
        const auto chunk = static_cast<int32_t>(chunkStart.size());
        chunkStart.push_back(sequence.size());
        chunkOf[p] = chunk;
        sequence.push_back(p);
        for (size_t v = chunkStart.back(); v < sequence.size(); ++v) {
            for (const int32_t n : neighbours[sequence[v]]) {
                if (chunkOf[n] == -1) {
                    chunkOf[n] = chunk;
                    sequence.push_back(n);
                } else if (chunkOf[n] != chunk) {
                    ORV_LOG_AT(1, "MDDFile", 444, "") << "Warning: chunks overlap!";
                }
            }
        }
    }
    const auto chunkCount = static_cast<int32_t>(chunkStart.size());
    chunkStart.push_back(sequence.size());

    std::vector<float> local = restPositions;
    std::vector<int32_t> references(static_cast<size_t>(chunkCount) * 3, -1);
    const float* rest = restPositions.data();
    for (int32_t c = 0; c < chunkCount; ++c) {
        const int32_t* points = sequence.data() + chunkStart[c];
        const size_t size = chunkStart[c + 1] - chunkStart[c];
        int32_t* ref = &references[3 * static_cast<size_t>(c)];
        ref[0] = points[0];
        if (size < 3) {
            ORV_LOG_AT(1, "MDDFile", 556, "") << "Warning: chunk too small!";
            continue;
        }
        const Core::Vector3 p0 = MddPointAt(rest, points[0]);
        // Second reference: the farthest point from the first (the earliest on a tie).
        float farthest = -1.0f;
        for (size_t k = 1; k < size; ++k) {
            const float distance = (MddPointAt(rest, points[k]) - p0).Length();
            if (distance > farthest) {
                farthest = distance;
                ref[1] = points[k];
            }
        }
        // Third reference: the point most nearly at right angles to the first axis, among
        // those farther than a tenth of its length; else the third point visited.
        ref[2] = points[2];
        const Core::Vector3 axis = MddNormalised(MddPointAt(rest, ref[1]) - p0);
        float bestDistance = 0.1f * farthest;
        float bestCosine = 1.0f;
        for (size_t k = 1; k < size; ++k) {
            if (points[k] == ref[1])
                continue;
            const Core::Vector3 offset = MddPointAt(rest, points[k]) - p0;
            const float distance = offset.Length();
            const float cosine = std::fabs(Core::Dot(MddNormalised(offset), axis));
            if (distance > bestDistance && cosine < bestCosine) {
                ref[2] = points[k];
                bestDistance = distance;
                bestCosine = cosine;
            }
        }
        const Core::Matrix4 inverse =
            Core::Matrix4::Inverse(ChunkFrame(p0, MddPointAt(rest, ref[1]), MddPointAt(rest, ref[2])));
        for (size_t k = 0; k < size; ++k) {
            const Core::Vector3 l = Core::TransformPoint(MddPointAt(rest, points[k]), inverse);
            float* out = &local[3 * static_cast<size_t>(points[k])];
            out[0] = l.x;
            out[1] = l.y;
            out[2] = l.z;
        }
    }

    // Per frame and chunk the three reference positions (the first three times for a chunk
    // too small to have the others).
    const size_t frames = static_cast<size_t>(std::max(m_frameCount, 0));
    const bool sameCount = m_pointCount == pointCount;
    std::vector<float> referencePositions(frames * static_cast<size_t>(chunkCount) * 9, 0.0f);
    for (size_t f = 0; f < frames && sameCount; ++f) {
        const float* positions = GetFramePositions(static_cast<int32_t>(f));
        for (int32_t c = 0; c < chunkCount; ++c) {
            const int32_t* ref = &references[3 * static_cast<size_t>(c)];
            float* out = &referencePositions[(f * static_cast<size_t>(chunkCount) + static_cast<size_t>(c)) * 9];
            for (int r = 0; r < 3; ++r) {
                const int32_t point = ref[1] == -1 ? ref[0] : ref[r];
                std::memcpy(out + 3 * r, positions + 3 * static_cast<size_t>(point), 12);
            }
        }
    }

    animation.m_frameCount = static_cast<int32_t>(frames);
    animation.m_chunkCount = chunkCount;
    animation.m_pointCount = pointCount;
    animation.m_localPositions = std::move(local);
    animation.m_pointChunks = std::move(chunkOf);
    animation.m_referencePositions = std::move(referencePositions);
    animation.m_frameTimes.assign(m_frameTimes.begin(), m_frameTimes.begin() + static_cast<std::ptrdiff_t>(frames));
}

} // namespace Orvane::OrvaneResource
