#include "resource/OBJSequenceFile.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/FileSignature.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/PointLevelAnimation.h"
#include "resource/WavefrontObjLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Orvane::OrvaneResource {

namespace ObjSequence {

constexpr const char* kModule = "OBJSequenceFile";

// One frame as the animation needs it: positions, and per polygon its corners' points and
// texture coordinates.
struct Frame {
    std::vector<float> m_positions; // three floats a position
    std::vector<int32_t> m_cornerPoints;
    std::vector<float> m_cornerCoords; // two floats a corner
    std::vector<uint32_t> m_polygonSizes;
};

void TakeFrame(const WavefrontObjData& data, Frame& frame)
{
    frame.m_positions.resize(static_cast<size_t>(data.m_positions.GetCount()) * 3);
    for (uint32_t p = 0; p < data.m_positions.GetCount(); ++p)
        std::copy_n(data.m_positions.At(p)->m_v, 3, &frame.m_positions[static_cast<size_t>(p) * 3]);
    for (uint32_t f = 0; f < data.m_faces.GetCount(); ++f) {
        const WavefrontObjFace& face = *data.m_faces.At(f);
        frame.m_polygonSizes.push_back(face.m_cornerCount);
        for (uint32_t k = 0; k < face.m_cornerCount; ++k) {
            const WavefrontObjCorner& corner = *data.m_corners.At(face.m_firstCorner + k);
            frame.m_cornerPoints.push_back(static_cast<int32_t>(corner.m_position));
            const int32_t t = corner.m_textureIndex;
            const bool known = t > 0 && static_cast<uint32_t>(t) < data.m_textureCoordinates.GetCount();
            const float* uv = known ? data.m_textureCoordinates.At(static_cast<uint32_t>(t))->m_v : nullptr;
            frame.m_cornerCoords.push_back(uv ? uv[0] : 0.0f);
            frame.m_cornerCoords.push_back(uv ? uv[1] : 0.0f);
        }
    }
}

bool FileOpens(const std::string& path)
{
    Core::FileStream file;
    return file.Open(path);
}

} // namespace ObjSequence

OBJSequenceFile::~OBJSequenceFile()
{
    if (m_handler) {
        if (m_objectEntry)
            m_handler->ReleaseObject(m_objectEntry);
        m_handler->Release();
    }
}

bool OBJSequenceFile::SplitNumberedName(const std::string& path, std::string& prefix, uint32_t& number,
                                        uint32_t& digits, std::string& extension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    size_t first = dot;
    while (first > nameStart && std::isdigit(static_cast<unsigned char>(path[first - 1])))
        --first;
    // Nine digits at most, so the number fits.
    if (first == dot || dot - first > 9)
        return false;
    prefix = path.substr(0, first);
    digits = static_cast<uint32_t>(dot - first);
    number = static_cast<uint32_t>(std::stoul(path.substr(first, digits)));
    extension = path.substr(dot);
    return true;
}

bool OBJSequenceFile::Load(BaseObjectLoaderHandler* handler, const std::string& path, bool retainVertexData,
                           bool rebuild)
{
    if (!Object::HasImportProperties(handler))
        return false;
    std::string prefix;
    std::string extension;
    uint32_t start = 0;
    uint32_t digits = 0;
    if (!SplitNumberedName(path, prefix, start, digits, extension)) {
        ORV_WARNING(ObjSequence::kModule) << "OBJ sequence file name has no frame number: " << path;
        return false;
    }
    ObjectLoadOptions options = *handler->m_importSettings;
    options.m_retainVertexData = retainVertexData ? 1 : 0;
    const ObjectLoadOptions* previousOptions = handler->m_importSettings;
    handler->m_importSettings = &options;

    Object* object = handler->CreateObject();
    if (!object)
        object = new Object();
    bool fromCache = false;
    if (!rebuild) {
        FileSignatureRecord signature;
        if (ComputeFileSignature(handler, path, signature))
            fromCache = handler->LoadObjectCache(path, object, signature);
    }

    // The frames: number after number until more than kMaxGap numbers in a row give nothing.
    m_frameFiles.clear();
    std::vector<ObjSequence::Frame> frames;
    uint32_t missed = 0;
    for (uint64_t n = start; missed <= kMaxGap && n <= UINT32_MAX; ++n) {
        char number[32];
        std::snprintf(number, sizeof number, "%0*u", static_cast<int>(digits), static_cast<unsigned>(n));
        const std::string framePath = prefix + number + extension;
        if (fromCache) {
            if (!ObjSequence::FileOpens(framePath)) {
                ++missed;
                continue;
            }
        } else {
            WavefrontObjData data;
            if (!WavefrontObjLoader::Load(data, framePath)) {
                ++missed;
                continue;
            }
            ObjSequence::TakeFrame(data, frames.emplace_back());
        }
        missed = 0;
        m_frameFiles.push_back(framePath);
    }

    bool built = fromCache;
    if (!fromCache && !frames.empty()) {
        built = object->LoadOBJ(m_frameFiles[0], handler, nullptr, -1) && !object->GetLayers().empty();
        if (built && frames.size() > 1) {
            ObjectLayer& layer = *object->GetLayers()[0];
            PointLevelAnimation* animation = handler->CreatePointLevelAnimation();
            if (animation) {
                const uint32_t pointCount = layer.m_pointCount;
                const auto frameCount = static_cast<uint32_t>(frames.size());
                const float zSign = options.m_flipZAxis != 0 ? -1.0f : 1.0f;
                animation->m_pointCount = pointCount;
                animation->m_frameCount = frameCount;
                animation->m_positions.assign(static_cast<size_t>(frameCount) * pointCount * 3, 0.0f);
                animation->m_frameTimes.resize(frameCount);
                std::vector<const int32_t*> cornerPoints(frameCount);
                std::vector<const float*> cornerCoords(frameCount);
                std::vector<const uint32_t*> polygonSizes(frameCount);
                std::vector<uint32_t> polygonCounts(frameCount);
                for (uint32_t f = 0; f < frameCount; ++f) {
                    const ObjSequence::Frame& frame = frames[f];
                    const size_t count = std::min<size_t>(pointCount, frame.m_positions.size() / 3);
                    float* out = &animation->m_positions[static_cast<size_t>(f) * pointCount * 3];
                    for (size_t p = 0; p < count; ++p) {
                        out[p * 3] = frame.m_positions[p * 3] * options.m_sceneScale;
                        out[p * 3 + 1] = frame.m_positions[p * 3 + 1] * options.m_sceneScale;
                        out[p * 3 + 2] = frame.m_positions[p * 3 + 2] * options.m_sceneScale * zSign;
                    }
                    animation->m_frameTimes[f] = static_cast<float>(f / m_frameRate);
                    cornerPoints[f] = frame.m_cornerPoints.data();
                    cornerCoords[f] = frame.m_cornerCoords.data();
                    polygonSizes[f] = frame.m_polygonSizes.data();
                    polygonCounts[f] = static_cast<uint32_t>(frame.m_polygonSizes.size());
                }
                animation->BuildTopology(cornerPoints.data(), cornerCoords.data(), nullptr, polygonSizes.data(),
                                         polygonCounts.data(), frameCount, options.m_flipUVs != 0);
                delete layer.m_pointLevelAnimation;
                layer.m_pointLevelAnimation = animation;
                animation->Prepare();
            }
        }
    }
    handler->m_importSettings = previousOptions;
    if (!built) {
        if (m_frameFiles.empty())
            ORV_WARNING(ObjSequence::kModule) << "no frame of the OBJ sequence could be read: " << path;
        m_frameFiles.clear();
        object->Release();
        return false;
    }

    m_endTime = static_cast<double>(m_frameFiles.size()) / m_frameRate;
    SetObject(object);
    if (Object** slot = handler->AddLoadedObject(object, path)) {
        // The handler's entry keeps the reference the object was made with.
        handler->AddRef();
        m_handler = handler;
        m_objectEntry = slot;
    } else {
        object->Release();
    }
    m_path = path;
    m_success = true;
    return true;
}

void OBJSequenceFile::GetFiles(std::vector<std::string>& list, const std::string& basePath) const
{
    GetTextureFiles(list, basePath);
    list.insert(list.end(), m_frameFiles.begin(), m_frameFiles.end());
}

} // namespace Orvane::OrvaneResource
