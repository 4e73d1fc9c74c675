#include "Core/Renderer/BaseIndexBuffer.h"

namespace Orvane::Core {

BaseIndexBuffer::~BaseIndexBuffer()
{
    delete[] m_data;
}

void BaseIndexBuffer::SetData(uint8_t* data)
{
    if (m_data != data)
        delete[] m_data;
    m_data = data;
}

} // namespace Orvane::Core
