#include "Core/Renderer/BaseVertexBuffer.h"

namespace Orvane::Core {

BaseVertexBuffer::~BaseVertexBuffer()
{
    delete[] m_data;
}

void BaseVertexBuffer::SetData(uint8_t* data, bool deleteOld)
{
    if (m_data && deleteOld && m_data != data)
        delete[] m_data;
    m_data = data;
}

} // namespace Orvane::Core
