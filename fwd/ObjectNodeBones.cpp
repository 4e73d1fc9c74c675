// The object node's bone buffers: one falloff record per bone of the node's bone list and a
// transform and a position record per skin binding, written from the CPU each draw for the
// skin pass of the mesh update.
#include "fwd/ObjectNode.h"

#include "Core/Math/Matrix.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/ObjectLayer.h"
#include "scenegraph/Bone.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Orvane::Fwd {

namespace {

constexpr double kBoneDegreesToRadians = 0.017453292519943295;

float BoneRadians(float degrees) { return static_cast<float>(degrees * kBoneDegreesToRadians); }

// The bone's rest pose: its rest rotation (heading, pitch, bank, stored in degrees as the
// framework writes them), then its rest position.
Core::Matrix4 BoneRestMatrix(const Scenegraph::Bone& bone)
{
    Core::Matrix4 rest = Core::Matrix4::RotationHPB(BoneRadians(bone.m_restRotation[1]), BoneRadians(bone.m_restRotation[0]),
                                                    BoneRadians(bone.m_restRotation[2]));
    Core::Matrix4 translation;
    translation.SetTranslation(bone.m_restPosition[0], bone.m_restPosition[1], bone.m_restPosition[2]);
    return rest * translation;
}

// Columns of m, one after the other.
void WriteBoneColumns(const Core::Matrix4& m, float* out)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[column * 4 + row] = m.m[row][column];
}

// The index of the bone's weight map among the layer's names, the last equal name winning;
// -1 without a name or a match.
float BoneWeightMapIndex(const Scenegraph::Bone& bone, const ObjectLayer& layer)
{
    if (bone.m_weightMapName.empty())
        return -1.0f;
    int32_t found = -1;
    const std::vector<std::string>& names = layer.GetWeightMapNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == bone.m_weightMapName)
            found = static_cast<int32_t>(i);
    return static_cast<float>(found);
}

// Keeps the buffer only while it holds `count` records; makes a CPU-writable one when the
// list is not empty. False when there is no buffer afterwards.
bool FitBoneBuffer(D3D11::StructuredBuffer*& buffer, size_t count, uint32_t stride)
{
    if (buffer && buffer->GetElementCount() != count) {
        buffer->Release();
        buffer = nullptr;
    }
    if (!buffer && count > 0) {
        buffer = new D3D11::StructuredBuffer();
        if (!buffer->Create(static_cast<uint32_t>(count), stride, true, false, nullptr)) {
            buffer->Release();
            buffer = nullptr;
        }
    }
    return buffer != nullptr;
}

template <typename Record>
void UploadBoneRecords(D3D11::StructuredBuffer* buffer, const std::vector<Record>& records)
{
    if (void* data = buffer->Lock(true)) {
        std::memcpy(data, records.data(), records.size() * sizeof(Record));
        buffer->Unlock();
    }
}

} // namespace

void ObjectNode::UpdateBoneBuffers()
{
    const ObjectLayer* layer = GetCurrentLayer();
    if (!layer || (m_bones.empty() && m_skinBindings.size() < 2))
        return;
    const bool skin = FitBoneBuffer(m_skinTransformBuffer, m_skinBindings.size(), sizeof(SkinTransformRecord)) &
                      FitBoneBuffer(m_skinPositionBuffer, m_skinBindings.size(), sizeof(SkinPositionRecord));
    const bool falloff = FitBoneBuffer(m_falloffBoneBuffer, m_bones.size(), sizeof(FalloffBoneRecord));

    if (skin) {
        const Core::Matrix4 inverseWorld = Core::Matrix4::Inverse(m_world);
        std::vector<SkinTransformRecord> transforms(m_skinBindings.size());
        std::vector<SkinPositionRecord> positions(m_skinBindings.size());
        for (size_t i = 0; i < m_skinBindings.size(); ++i) {
            const SkinBinding& binding = m_skinBindings[i];
            // The layer's binding record of a skin binding is the layer's bone record.
            const auto* record = static_cast<const OrvaneResource::BoneRecord*>(binding.m_layerBinding);
            SkinPositionRecord& position = positions[i];
            SkinTransformRecord& transform = transforms[i];
            if (!record) {
                WriteBoneColumns(Core::Matrix4(), transform.m_matrix);
                transform.m_matrix[15] = 0.0f;
                std::memset(position.m_position, 0, sizeof(position.m_position));
                continue;
            }
            const Scenegraph::Bone* bone = binding.m_bone;
            const Core::Matrix4 boneWorld = bone ? bone->m_world : Core::Matrix4();
            WriteBoneColumns(binding.m_bindMatrix * boneWorld * inverseWorld, transform.m_matrix);
            if (!bone || bone->m_active == 0 || bone->m_weightMapOnly == 0)
                transform.m_matrix[15] = 0.0f;
            std::memcpy(position.m_position, record->m_extra, sizeof(record->m_extra));
            position.m_position[3] = 1.0f;
        }
        UploadBoneRecords(m_skinTransformBuffer, transforms);
        UploadBoneRecords(m_skinPositionBuffer, positions);
    }

    if (falloff) {
        std::vector<FalloffBoneRecord> records(m_bones.size());
        for (size_t i = 0; i < m_bones.size(); ++i) {
            FalloffBoneRecord& r = records[i];
            std::memset(&r, 0, sizeof(r));
            const Scenegraph::Bone* bone = m_bones[i];
            if (!bone)
                continue;
            const Core::Matrix4 rest = BoneRestMatrix(*bone);
            const Core::Matrix4 inverseRest = Core::Matrix4::Inverse(rest);
            WriteBoneColumns(inverseRest * bone->m_world, r.m_restToWorld);
            WriteBoneColumns(inverseRest, r.m_inverseRest);
            for (int k = 0; k < 3; ++k) {
                r.m_restPosition[k] = rest.m[3][k];
                r.m_restAxis[k] = rest.m[2][k];
            }
            r.m_restPosition[3] = 1.0f;
            r.m_restAxis[3] = 0.0f;
            r.m_falloffPower = bone->m_falloffType < 2 ? 1.0f : std::exp2(static_cast<float>(bone->m_falloffType - 1));
            r.m_restLength = bone->m_restLength;
            r.m_strength = bone->m_boneStrength * (bone->m_scaleBoneStrength ? bone->m_restLength : 1.0f);
            r.m_restLengthAgain = bone->m_restLength;
            r.m_weightMapIndex = BoneWeightMapIndex(*bone, *layer);
        }
        UploadBoneRecords(m_falloffBoneBuffer, records);
    }
}

} // namespace Orvane::Fwd
