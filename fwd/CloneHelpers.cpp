#include "fwd/CloneHelpers.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"

namespace Orvane::Fwd {

CloneHelpers::~CloneHelpers()
{
    if (m_arguments)
        m_arguments->Release();
    if (m_generator)
        m_generator->Release();
}

D3D11::DrawIndirectArgumentBuffer* CloneHelpers::GetCloneDrawArguments(D3D11::StructuredBuffer* cloneCount)
{
    if (!cloneCount)
        return nullptr;
    if (!m_arguments) {
        auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, nullptr)) {
            arguments->Release();
            return nullptr;
        }
        m_arguments = arguments;
    }
    if (!m_generator)
        m_generator = new D3D11::GenerateDrawCall();
    m_generator->GenerateDraw(m_arguments, cloneCount, 0, 1, kMaxCloneInstances);
    return m_arguments;
}

} // namespace Orvane::Fwd
