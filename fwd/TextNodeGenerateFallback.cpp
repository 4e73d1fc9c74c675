// Stand-in for the text geometry generation while its GPU half is not part of the tree:
// it lays the text out, sizes the meshes and borrows the positions, so that the node's
// submission, static geometry and drawcall completion work; no compute pass runs. It
// compiles to nothing once fwd/TextNodeGenerate.cpp exists.
#if !__has_include("fwd/TextNodeGenerate.cpp")

#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/BaseGeometry.h"
#include "fwd/RenderContext.h"
#include "fwd/TextNode.h"

namespace Orvane::Fwd {

void TextNode::GenerateTextGeometry(RenderContext& context, RenderManager& renderManager)
{
    if (m_staticGeometry && m_positionBuffer)
        return;
    ReleaseGeneratedBuffers();
    Core::Font* font = m_font ? m_font->GetFont(m_pointSize, m_face, m_sizeFactor) : nullptr;
    if (!font)
        return;
    font->EnsureCharacters(m_text);
    m_lastGeneratedText = m_text;
    const uint32_t separator = L' ';
    const TextLayoutCounts counts = CountText(*this, *font, m_text, separator);
    m_extrudedIndexStart = static_cast<int32_t>(3 * counts.m_frontTotal);
    if (counts.m_triangleTotal == 0 || counts.m_vertexTotal == 0)
        return;
    const TextLayoutResult layout =
        RunLayoutPass(*font, EvaluateLayoutInputs(context.m_time, separator, false), counts);
    if (layout.m_characters == 0) {
        m_geometry->m_vertexCount = 0;
        m_geometry->m_primitiveCount = 0;
    } else {
        if (D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache())
            m_positionBuffer = cache->LockStructuredBuffer((layout.m_vertices + 1023) / 1024 * 1024, 16, false, false);
        m_geometry->m_vertexCount = 3 * layout.m_triangles;
        m_geometry->m_primitiveCount = layout.m_triangles;
        m_frontGeometry->m_vertexCount = 3 * layout.m_frontTriangles;
        m_frontGeometry->m_primitiveCount = layout.m_frontTriangles;
        m_extrudedGeometry->m_vertexCount = 3 * layout.m_backTriangles;
        m_extrudedGeometry->m_primitiveCount = layout.m_backTriangles;
        m_lineGeometry->m_vertexCount = 2 * layout.m_edges;
        m_lineGeometry->m_primitiveCount = layout.m_edges;
    }
    context.m_objectDeformContext.Init();
    BindGeneratedGeometry(context, renderManager, false);
}

void TextNode::GenerateNormals(D3D11::StructuredBuffer*, RenderContext&, D3D11::StructuredBuffer*, uint32_t, uint32_t)
{
}

bool TextNode::ApplyDeformers(RenderContext&, RenderManager&) { return false; }

} // namespace Orvane::Fwd

#endif
