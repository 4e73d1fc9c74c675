#include "resource/ObjectImportWeights.h"

#include "Core/Math/Colour.h"
#include "Core/System/Log.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ImportRecords.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"

#include <algorithm>
#include <cstring>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "ObjectLoadHelpers";
constexpr size_t kMaxBones = 256;

int32_t EntryCount(const WeightBlock* block)
{
    return block ? std::clamp(block->m_count, 0, WeightBlock::kMaxEntries) : 0;
}

} // namespace

void BuildBoneTable(uint32_t pointCount, const ImportPoint* points, std::vector<std::string>& boneNames,
                    bool allowAdditions)
{
    static const std::string kNoName;
    for (uint32_t i = 0; i < pointCount; ++i) {
        const WeightBlock* block = points[i].m_weights;
        for (int32_t e = 0; e < EntryCount(block); ++e) {
            const ImportMapRecord* record = block->m_entries[e].m_record;
            const std::string& name = record ? record->m_name : kNoName;
            size_t position = std::find(boneNames.begin(), boneNames.end(), name) - boneNames.begin();
            if (position == boneNames.size()) {
                if (!allowAdditions) {
                    ORV_LOG_AT(2, kModule, __LINE__, "0") << "Missing Bone";
                    continue;
                }
                boneNames.push_back(name);
            }
            if (position >= kMaxBones)
                ORV_LOG_AT(2, kModule, __LINE__, "0") << "Error: max bones allowed per object exceeded";
        }
    }
}

void BuildRetainedVertexData(ObjectLayer& layer, uint32_t pointCount, const ImportPoint* points,
                             const BaseObjectLoaderHandler& handler)
{
    const bool retain = handler.m_importSettings && handler.m_importSettings->m_retainVertexData != 0;
    if (!retain || !layer.m_vertices.empty())
        return;
    ObjectVertex fresh;
    fresh.m_normal[2] = 1.0f;
    fresh.m_boneWeights[0] = 1.0f;
    std::fill(fresh.m_boneIndices, fresh.m_boneIndices + 4, int16_t(0));
    std::vector<ObjectVertex> vertices(pointCount, fresh);
    for (uint32_t i = 0; i < pointCount; ++i) {
        const ImportPoint& point = points[i];
        ObjectVertex& vertex = vertices[i];
        std::copy(point.m_position, point.m_position + 3, vertex.m_position);
        std::copy(point.m_pointNormal, point.m_pointNormal + 3, vertex.m_normal);
        if (const MeshVertex* instance = point.m_vertexInstances)
            vertex.m_colour = Core::Colour::ToPackedARGB(instance->m_colour[0], instance->m_colour[1],
                                                         instance->m_colour[2], instance->m_colour[3]);
        vertex.m_scalar = point.m_growthTime;
        std::memcpy(&vertex.m_subpatchWeight, &point.m_discontinuousWeight, sizeof(float));
        const int32_t count = EntryCount(point.m_weights);
        if (count == 0)
            continue;
        float sum = 0.0f;
        for (int32_t j = 0; j < 4; ++j) {
            float weight = 0.0f;
            if (j < count) {
                const WeightEntry& entry = point.m_weights->m_entries[j];
                const int32_t bone = layer.FindBoneByWeightMap(entry.m_record ? entry.m_record->m_name : std::string());
                if (bone < 0)
                    ORV_WARNING(kModule) << "Missing Bone";
                vertex.m_boneIndices[j] = static_cast<int16_t>(bone);
                weight = std::clamp(entry.m_weight, 0.0f, 1.0f);
            }
            vertex.m_boneWeights[j] = weight;
            sum += weight;
        }
        if (!(sum > 0.0f)) {
            vertex.m_boneWeights[0] = 1.0f;
            vertex.m_boneWeights[1] = vertex.m_boneWeights[2] = vertex.m_boneWeights[3] = 0.0f;
        }
    }
    layer.m_vertices = std::move(vertices);
    layer.m_numVertices = pointCount;
    layer.BuildWeightMapData(pointCount, points);
}

void ObjectLayer::BuildWeightMapData(uint32_t pointCount, const ImportPoint* points)
{
    if (!m_weightMapLists.empty()) {
        ORV_WARNING(kModule) << "Weightmap data already inited?";
        return;
    }
    uint32_t total = 0;
    for (uint32_t i = 0; i < pointCount; ++i) {
        const WeightBlock* block = points[i].m_weights;
        for (int32_t e = 0; e < EntryCount(block); ++e)
            if (block->m_entries[e].m_record)
                ++total;
    }
    if (total == 0)
        return;
    // The distinct records in order of first appearance; the list grows as needed.
    std::vector<const ImportMapRecord*> distinct;
    std::vector<WeightMapList> lists(pointCount);
    std::vector<WeightMapEntry> entries;
    entries.reserve(total);
    for (uint32_t i = 0; i < pointCount; ++i) {
        lists[i].m_offset = static_cast<uint32_t>(entries.size());
        const WeightBlock* block = points[i].m_weights;
        for (int32_t e = 0; e < EntryCount(block); ++e) {
            const WeightEntry& entry = block->m_entries[e];
            if (!entry.m_record)
                continue;
            auto found = std::find(distinct.begin(), distinct.end(), entry.m_record);
            if (found == distinct.end())
                found = distinct.insert(distinct.end(), entry.m_record);
            entries.push_back({static_cast<uint32_t>(found - distinct.begin()), entry.m_weight});
            ++lists[i].m_count;
        }
    }
    m_weightMapNames.clear();
    for (const ImportMapRecord* record : distinct)
        m_weightMapNames.push_back(record->m_name);
    m_weightMapLists = std::move(lists);
    m_weightMapEntries = std::move(entries);
}

int32_t ObjectLayer::FindBoneByWeightMap(const std::string& name) const
{
    if (name.empty())
        return -1;
    for (size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].m_weightMapName == name)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace Orvane::OrvaneResource
