#include "d3d11/SDFText.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/SDFTextShader.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "platform/font/GlyphRasterizer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Object.h"
#include "platform/gpu/PipelineTypes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\SDFText";
constexpr const char* kSDFTextEffect = "SDFTextShader";
// Coverage above this counts as ink.
constexpr uint8_t kInkThreshold = 64;
// Distance of pixels no pass reaches.
constexpr float kFar = 1000.0f;

struct SDFCharacterRecord {
    float uv[2];
    float position[2];
    float colour[4];
    float size[4];
};
static_assert(sizeof(SDFCharacterRecord) == SDFText::kRecordSize);

// Spreads the distances of one cell (rows in the bitmap's memory order): each pass visits
// the interior pixels in memory order and lowers each of the eight neighbours to the
// visited value plus the step to it, at once. A pass so carries a distance across the whole
// cell towards larger rows and columns but one pixel only towards smaller ones.
void SpreadDistances(std::vector<float>& field, uint32_t cell)
{
    const float edge = 1.0f / static_cast<float>(cell);
    const float diagonal = std::sqrt(2.0f) / static_cast<float>(cell);
    const uint32_t passes = cell / 3;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 1; y + 1 < cell; ++y) {
            for (uint32_t x = 1; x + 1 < cell; ++x) {
                const float d = field[y * cell + x];
                // An unreached pixel cannot lower any neighbour (none is above kFar).
                if (d >= kFar)
                    continue;
                float* above = &field[(y - 1) * cell + x];
                float* here = &field[y * cell + x];
                float* below = &field[(y + 1) * cell + x];
                const float e = d + edge;
                const float g = d + diagonal;
                above[0] = std::min(above[0], e);
                below[0] = std::min(below[0], e);
                here[-1] = std::min(here[-1], e);
                here[1] = std::min(here[1], e);
                above[-1] = std::min(above[-1], g);
                above[1] = std::min(above[1], g);
                below[-1] = std::min(below[-1], g);
                below[1] = std::min(below[1], g);
            }
        }
    }
}

} // namespace

SDFText::SDFText()
{
    RenderDevice::Register(this);
}

SDFText::~SDFText()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_atlas);
    Gpu::SafeRelease(m_characterBuffer);
    Gpu::SafeRelease(m_shader);
}

uint32_t SDFText::CellSize(int32_t characterHeight)
{
    const uint32_t cell = std::bit_ceil(static_cast<uint32_t>(std::max<int32_t>(characterHeight, 1)));
    return cell < kMaxCellSize ? cell : kMaxCellSize;
}

bool SDFText::Create(const char* fontName, int32_t characterHeight)
{
    Gpu::SafeRelease(m_atlas);
    Gpu::SafeRelease(m_characterBuffer);
    Gpu::SafeRelease(m_shader);

    const uint32_t cell = CellSize(characterHeight);
    m_cellSize = cell;
    m_fontName = fontName ? fontName : "";
    m_characterHeight = characterHeight;

    // The font exists only while the atlas is built.
    Platform::GlyphRasterizer font;
    font.Create(m_fontName.c_str(), characterHeight);
    const uint32_t atlasWidth = cell * 256;
    std::vector<uint16_t> atlas(static_cast<size_t>(atlasWidth) * cell);
    std::vector<uint8_t> cellImage(static_cast<size_t>(cell) * cell);
    std::vector<float> field(static_cast<size_t>(cell) * cell);
    for (uint32_t code = 0; code < 256; ++code) {
        font.DrawCharacter(static_cast<uint8_t>(code), cellImage.data(), cell, cell, cell);
        // Work-area row r is bitmap row cell - 1 - r: the bottom row first, as a bottom-up
        // bitmap lies in memory.
        int32_t firstColumn = -1;
        int32_t lastColumn = -1;
        for (uint32_t r = 0; r < cell; ++r) {
            const uint8_t* source = cellImage.data() + static_cast<size_t>(cell - 1 - r) * cell;
            for (uint32_t x = 0; x < cell; ++x) {
                const bool ink = source[x] > kInkThreshold;
                field[r * cell + x] = ink ? 0.0f : kFar;
                if (ink) {
                    const auto column = static_cast<int32_t>(x);
                    firstColumn = firstColumn < 0 ? column : std::min(firstColumn, column);
                    lastColumn = std::max(lastColumn, column);
                }
            }
        }
        // Without ink nothing spreads.
        if (firstColumn >= 0)
            SpreadDistances(field, cell);
        for (uint32_t r = 0; r < cell; ++r) {
            uint16_t* target = atlas.data() + static_cast<size_t>(r) * atlasWidth + code * cell;
            for (uint32_t x = 0; x < cell; ++x)
                target[x] = Core::FloatToHalf(field[r * cell + x]);
        }
        InkExtent& extent = m_inkExtents[code];
        if (firstColumn >= 0) {
            extent.first = static_cast<float>(firstColumn) / static_cast<float>(cell);
            extent.last = static_cast<float>(lastColumn) / static_cast<float>(cell);
        } else {
            extent.first = 1.0f;
            extent.last = 0.0f;
        }
    }
    m_atlas = new Texture();
    if (!m_atlas->Create(atlasWidth, cell, 1, Gpu::FORMAT_R16_FLOAT, false, atlas.data(), atlasWidth * 2, 0, false,
                         0))
        ORV_LOG(1, kModule) << "SDFText: atlas of " << atlasWidth << " x " << cell << " not created";

    m_characterBuffer = new StructuredBuffer();
    m_characterBuffer->Create(kMaxCharacters, kRecordSize, true, false, nullptr);

    auto* shader = new Shader();
    if (shader->Preprocess(kSDFTextEffect, kSDFTextShaderSource, kSDFTextShaderSourceSize, nullptr, nullptr)) {
        const std::string& text = shader->GetPreprocessed();
        shader->CompileAndCreate(kSDFTextEffect, text.c_str(), text.size(), 0);
    }
    m_shader = shader;
    return true;
}

float SDFText::MeasureText(const char* text) const
{
    if (!text)
        return 0.0f;
    float x = 0.0f;
    float widest = 0.0f;
    for (const char* p = text; *p; ++p) {
        const auto code = static_cast<uint8_t>(*p);
        const InkExtent& extent = m_inkExtents[code];
        if (extent.first < extent.last)
            x += std::max(extent.last - extent.first, 0.05f) + 0.1f;
        else if (code == 10)
            x = 0.0f;
        else
            x += 0.5f;
        widest = std::max(widest, x);
    }
    return widest;
}

bool SDFText::RenderTextTransformed(const char* text, const Core::Vector2& origin, float size,
                                    const Core::Colour& colour, const Core::Matrix4& transform)
{
    if (!text || !*text)
        return false;
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_characterBuffer || !context)
        return true;
    auto* records = static_cast<SDFCharacterRecord*>(m_characterBuffer->Lock(true));
    if (!records)
        return true;
    float x = 0.0f;
    float line = 0.0f;
    uint32_t n = 0;
    for (const char* p = text; *p; ++p) {
        const auto code = static_cast<uint8_t>(*p);
        const InkExtent& extent = m_inkExtents[code];
        if (extent.first < extent.last) {
            // Past the buffer's end inked characters are skipped without advancing.
            if (n >= kMaxCharacters)
                continue;
            SDFCharacterRecord& record = records[n++];
            record.uv[0] = static_cast<float>(code) / 256.0f;
            record.uv[1] = static_cast<float>(code + 1) / 256.0f;
            record.position[0] = size * (x - extent.first) + origin.x;
            record.position[1] = size * line + origin.y;
            record.colour[0] = colour.r;
            record.colour[1] = colour.g;
            record.colour[2] = colour.b;
            record.colour[3] = colour.a;
            record.size[0] = size;
            record.size[1] = size;
            record.size[2] = 0.0f;
            record.size[3] = 0.0f;
            x += std::max(extent.last - extent.first, 0.05f) + 0.1f;
        } else if (code == 10) {
            x = 0.0f;
            line += 1.0f;
        } else {
            x += 0.5f;
        }
    }
    m_characterBuffer->Unlock();
    m_lastRecordCount = n;

    ShaderTechnique* technique = m_shader ? m_shader->GetTechniqueByName("RenderTextTransformed") : nullptr;
    if (!technique)
        return true;
    m_shader->SelectTechnique(technique);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("TEXTMAP"))
        param->SetTexture(m_atlas);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("UVCHARACTERSCALE"))
        param->SetFloat(static_cast<float>(m_characterHeight) /
                        static_cast<float>(std::bit_ceil(static_cast<uint32_t>(std::max<int32_t>(m_characterHeight, 1)))));
    if (ShaderParam* param = m_shader->GetParameterBySemantic("WORLDVIEWPROJECTION"))
        param->SetMatrix(transform);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("TEXTBUFFER"))
        param->SetStructuredBuffer(m_characterBuffer);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("TEXTSCALE"))
        param->SetFloat(1.0f);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("MAXSDFHARDNESS"))
        param->SetFloat(30.0f);
    if (ShaderParam* param = m_shader->GetParameterBySemantic("INVTEXTURESIZE")) {
        const float atlasWidth = static_cast<float>(m_cellSize) * 256.0f;
        const float atlasHeight = static_cast<float>(m_cellSize);
        param->SetVector2(Core::Vector2(1.0f / atlasWidth, 1.0f / atlasHeight));
    }
    context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    const uint32_t passes = m_shader->GetNumPasses();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        const ShaderPassRecord* passRecord = technique->m_passes.At(pass);
        InputLayout* layout =
            m_shader->GetInputLayout(nullptr, 0, passRecord->inputSignature, passRecord->inputSignatureSize);
        if (!layout) {
            ORV_LOG(1, kModule) << "Error: shader pass has NULL input layout.";
            continue;
        }
        context->IASetInputLayout(layout->GetLayout());
        if (m_shader->ApplyPass(pass))
            context->Draw(n * 6, 0);
        m_shader->EndPass();
    }
    m_shader->End();
    return true;
}

} // namespace Orvane::D3D11
