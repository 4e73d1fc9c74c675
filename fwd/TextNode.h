#pragma once
// The renderer's text node: the 3D text object with the settings of how it is drawn
// (shader, geometry type, depth-only and shadow-only drawing, words to clones, deformer
// chunks, the text generator effect) and the write-on/off fade envelope. Its geometry is
// generated on the GPU from the text's layout.

#include "scenegraph/Envelope.h"
#include "scenegraph/TextNode.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class Shader;

class TextNode : public Scenegraph::TextNode {
public:
    TextNode();
    ~TextNode() override;

    // The text object's envelopes, then "Write On/Off Fade Time".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope& GetWriteOnOffFadeTimeEnvelope() { return m_writeOnOffFadeTime; }

    // Generates the glyph geometry for the context's evaluation time and hands its
    // buffers on in the context's deform context (positions and indices).
    virtual void GenerateGeometry(RenderContext& context);

    // The glyph geometry last generated: its positions and the glyph mesh with its vertex
    // and primitive counts (null until generated; owned by the generation).
    D3D11::StructuredBuffer* m_glyphPositionBuffer = nullptr;
    D3D11::StructuredBuffer* m_glyphIndexBuffer = nullptr;
    BaseGeometry* m_glyphMesh = nullptr;

    // 1: child deformers move whole words.
    int32_t m_deformerChunksMode = 0;
    // 0 extruded polygons, 1 textured glyph quads.
    int32_t m_geometryType = 0;
    int32_t m_renderZOnly = 0;
    int32_t m_renderToShadowsOnly = 0;
    int32_t m_wordsToClones = 0;
    // The project's shader for the text's faces; null draws with the default shader. Not
    // owned: the shader's resource keeps it.
    Shader* m_uberShader = nullptr;
    // The project's effect that generates the geometry; null uses the built-in one. Not
    // owned.
    BaseShader* m_generatorShader = nullptr;

protected:
    Scenegraph::Envelope m_writeOnOffFadeTime{"Write On/Off Fade Time", 0.0f};
};

} // namespace Orvane::Fwd
