#include "FXBase/Application/BakeProfile.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/SaveContext.h"

#include <cstdlib>

namespace Orvane::FXBase {

namespace {
constexpr const char* kBakeProfileModule = "Application\\BakeProfile";
} // namespace

void BakeProfile::Reset()
{
    m_exportType = kExportParticleCache;
    m_fps = 30.0;
    m_startTime = 0;
    m_endTime = 0;
    m_simulationRateScale = 1;
    m_maxFrames = kDefaultMaxFrames;
}

bool BakeProfile::Save(SaveContext* context) const
{
    if (!context) {
        ORV_LOG_AT(2, kBakeProfileModule, 45, "false") << "invalid saveCtx";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_LOG_AT(2, kBakeProfileModule, 52, "false") << "invalid scriptStream";
        return false;
    }
    stream->Printf("\t\t<BakeProfile name=\"");
    WriteAttributeText(*stream, m_name);
    stream->Printf("\" maxFrames=\"%d\" fps=\"%f\" exportType=\"%d\" startTime=\"%d\" endTime=\"%d\" "
                   "simulationRateScale=\"%d\" />\n",
                   m_maxFrames, m_fps, m_exportType, m_startTime, m_endTime, m_simulationRateScale);
    return true;
}

bool BakeProfile::Load(Core::XmlNode* node)
{
    if (!node)
        return true;
    if (node->GetNumChildren() > 0 && node->GetChild(0))
        node = node->GetChild(0);
    auto text = [node](const char* name) -> const char* {
        Core::XmlAttribute* attribute = node->GetAttributeValue(name);
        return attribute ? attribute->m_value.c_str() : nullptr;
    };
    auto readInt = [&text](const char* name, int32_t& field) {
        if (const char* value = text(name))
            field = ParseIntAttribute(value);
    };
    if (const char* value = text("name"))
        m_name = value; // the XML reader has decoded "&quot;" already
    if (const char* value = text("fps"))
        m_fps = std::strtod(value, nullptr);
    readInt("exportType", m_exportType);
    readInt("startTime", m_startTime);
    readInt("endTime", m_endTime);
    readInt("simulationRateScale", m_simulationRateScale);
    return true;
}

} // namespace Orvane::FXBase
