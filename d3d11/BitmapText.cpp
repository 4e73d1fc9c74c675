#include "d3d11/BitmapText.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "d3d11/BitmapTextShader.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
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
#include <cstring>
#include <vector>

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\BitmapText";
constexpr const char* kBitmapTextEffect = "BitmapTextShader";

// One element of the character buffer, as the vertex shader reads it.
struct BitmapCharacterRecord {
    float uv[2];
    float position[2];
    float colour[4];
    float size[4];
};
static_assert(sizeof(BitmapCharacterRecord) == BitmapText::kRecordSize);

// The render device's output size; 0 x 0 without a device.
void DeviceSize(float& width, float& height)
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    width = device ? static_cast<float>(device->GetSettings().width) : 0.0f;
    height = device ? static_cast<float>(device->GetSettings().height) : 0.0f;
}

} // namespace

BitmapText::BitmapText()
{
    RenderDevice::Register(this);
}

BitmapText::~BitmapText()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_atlas);
    Gpu::SafeRelease(m_characterBuffer);
    Gpu::SafeRelease(m_shader);
}

uint32_t BitmapText::CellSize(int32_t characterHeight)
{
    const uint32_t cell = std::bit_ceil(static_cast<uint32_t>(std::max<int32_t>(characterHeight, 1)));
    return cell < kMaxCellSize ? cell : kMaxCellSize;
}

bool BitmapText::Create(const char* fontName, int32_t characterHeight)
{
    Gpu::SafeRelease(m_atlas);
    Gpu::SafeRelease(m_characterBuffer);
    Gpu::SafeRelease(m_shader);
    m_font.reset();

    const uint32_t cell = CellSize(characterHeight);
    m_cellSize = cell;
    m_fontName = fontName ? fontName : "";
    m_characterHeight = characterHeight;

    // Each character is drawn white on black into a cell-sized bitmap; the atlas keeps the
    // bitmap's rows bottom first with the coverage in all four channels. The font stays
    // with the object, as the drawing surface of the platform would.
    m_font = std::make_unique<Platform::GlyphRasterizer>();
    m_font->Create(m_fontName.c_str(), characterHeight);
    const uint32_t atlasWidth = cell * 256;
    std::vector<uint8_t> cellImage(static_cast<size_t>(cell) * cell);
    std::vector<uint32_t> atlas(static_cast<size_t>(atlasWidth) * cell);
    for (uint32_t code = 0; code < 256; ++code) {
        m_font->DrawCharacter(static_cast<uint8_t>(code), cellImage.data(), cell, cell, cell);
        for (uint32_t row = 0; row < cell; ++row) {
            const uint8_t* source = cellImage.data() + static_cast<size_t>(cell - 1 - row) * cell;
            uint32_t* target = atlas.data() + static_cast<size_t>(row) * atlasWidth + code * cell;
            for (uint32_t x = 0; x < cell; ++x)
                target[x] = source[x] * 0x01010101u;
        }
    }
    m_atlas = new Texture();
    if (!m_atlas->Create(atlasWidth, cell, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, atlas.data(), atlasWidth * 4, 0,
                         false, 0))
        ORV_LOG(1, kModule) << "BitmapText: atlas of " << atlasWidth << " x " << cell << " not created";

    m_characterBuffer = new StructuredBuffer();
    m_characterBuffer->Create(kMaxCharacters, kRecordSize, true, false, nullptr);

    auto* shader = new Shader();
    if (shader->Preprocess(kBitmapTextEffect, kBitmapTextShaderSource, kBitmapTextShaderSourceSize, nullptr, nullptr)) {
        const std::string& text = shader->GetPreprocessed();
        shader->CompileAndCreate(kBitmapTextEffect, text.c_str(), text.size(), 0);
    }
    m_shader = shader;
    return true;
}

BitmapText::TextItem& BitmapText::NextItem()
{
    // Items beyond the live count keep their strings, so a steady frame allocates nothing.
    if (m_queueCount >= m_queue.GetCount())
        m_queue.PushBack(TextItem());
    return *m_queue.At(m_queueCount++);
}

bool BitmapText::AddText(const char* text, const Core::Vector2& position, float size, const Core::Colour& colour)
{
    float width = 0.0f;
    float height = 0.0f;
    DeviceSize(width, height);
    // Without an output size there is no scale to queue with.
    if (width <= 0.0f || height <= 0.0f)
        return false;
    TextItem& item = NextItem();
    item.text.assign(text ? text : "");
    item.x = position.x;
    item.y = position.y;
    item.size = size * 48.0f / (width < height ? width : height);
    item.colour[0] = colour.r;
    item.colour[1] = colour.g;
    item.colour[2] = colour.b;
    item.colour[3] = colour.a;
    return true;
}

bool BitmapText::AddTextLine(const char* text)
{
    if (!text || !*text)
        return false;
    float width = 0.0f;
    float height = 0.0f;
    DeviceSize(width, height);
    if (width <= 0.0f || height <= 0.0f)
        return false;
    const float s = 48.0f / width;
    const auto lines = static_cast<float>(m_queueCount);
    TextItem& item = NextItem();
    item.text.assign(text);
    item.x = s - 1.0f;
    item.y = 1.0f - s - lines * s;
    item.size = s;
    item.colour[0] = 0.8f;
    item.colour[1] = 0.8f;
    item.colour[2] = 0.8f;
    item.colour[3] = 1.0f;
    return true;
}

void BitmapText::Render()
{
    if (!m_shader || !m_shader->GetEffect() || m_queueCount == 0)
        return;
    float width = 0.0f;
    float height = 0.0f;
    DeviceSize(width, height);
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (width <= 0.0f || height <= 0.0f || !context || !m_characterBuffer) {
        m_queueCount = 0;
        return;
    }
    auto* records = static_cast<BitmapCharacterRecord*>(m_characterBuffer->Lock(true));
    if (!records) {
        m_queueCount = 0;
        return;
    }
    // Characters are 1.3 times as wide as high in pixels and advance by half that width.
    const float g = height * 1.3f / width;
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_queueCount && n < kMaxCharacters; ++i) {
        const TextItem& item = *m_queue.At(i);
        const size_t length = item.text.size();
        for (size_t k = 0; k < length && n < kMaxCharacters; ++k) {
            const auto code = static_cast<float>(static_cast<uint8_t>(item.text[k]));
            BitmapCharacterRecord& record = records[n++];
            record.uv[0] = code / 256.0f;
            record.uv[1] = (code + 1.0f) / 256.0f;
            record.position[0] = g * item.size * 0.5f * static_cast<float>(k) + item.x;
            record.position[1] = item.y;
            std::memcpy(record.colour, item.colour, sizeof(record.colour));
            record.size[0] = g * item.size;
            record.size[1] = item.size;
            record.size[2] = 0.0f;
            record.size[3] = 0.0f;
        }
    }
    m_characterBuffer->Unlock();
    m_lastRecordCount = n;

    ShaderTechnique* technique = m_shader->GetTechniqueByName("RenderText");
    if (technique) {
        m_shader->SelectTechnique(technique);
        if (ShaderParam* param = m_shader->GetParameterBySemantic("TEXTMAP"))
            param->SetTexture(m_atlas);
        if (ShaderParam* param = m_shader->GetParameterBySemantic("TEXTBUFFER"))
            param->SetStructuredBuffer(m_characterBuffer);
        if (ShaderParam* param = m_shader->GetParameterBySemantic("UVCHARACTERSCALE"))
            param->SetFloat(static_cast<float>(m_characterHeight) /
                            static_cast<float>(std::bit_ceil(static_cast<uint32_t>(std::max<int32_t>(m_characterHeight, 1)))));
        if (ShaderParam* param = m_shader->GetParameterBySemantic("TEXTSCALE"))
            param->SetFloat(48.0f / width);
        if (ShaderParam* param = m_shader->GetParameterBySemantic("WORLDVIEWPROJECTION"))
            param->SetMatrix(Core::Matrix4());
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
    }
    m_queueCount = 0;
}

} // namespace Orvane::D3D11
