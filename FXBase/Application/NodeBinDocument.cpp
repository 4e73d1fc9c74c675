#include "FXBase/Application/NodeBinDocument.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Guid.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/NodeBin.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/ResourceManager.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\NodeBin";
constexpr int32_t kFileVersion = 1;
} // namespace

NodeBinDocument::NodeBinDocument()
    : m_resourceManager(std::make_unique<ResourceManager>(nullptr))
    , m_factoryManager(FactoryManager::Acquire())
{
}

NodeBinDocument::~NodeBinDocument()
{
    DeleteBins();
    m_resourceManager.reset();
    if (m_factoryManager)
        m_factoryManager->Release();
}

void NodeBinDocument::AddBin(NodeBin* bin)
{
    if (bin)
        m_bins.emplace_back(bin);
}

void NodeBinDocument::RemoveBin(NodeBin* bin)
{
    auto it = std::find_if(m_bins.begin(), m_bins.end(), [bin](const auto& listed) { return listed.get() == bin; });
    if (it != m_bins.end())
        m_bins.erase(it);
}

void NodeBinDocument::DeleteBins()
{
    m_bins.clear();
}

NodeBin* NodeBinDocument::GetBin(uint32_t index) const
{
    return index < m_bins.size() ? m_bins[index].get() : nullptr;
}

void NodeBinDocument::MakeFileName(const std::string& name, const std::string& folder)
{
    m_path = folder + "\\" + name + "_" + NewGuidText() + ".ofxbin";
}

bool NodeBinDocument::Save(SaveContext* context) const
{
    if (!context) {
        ORV_LOG_AT(2, kModule, 261, "false") << "invalid saveCtx";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_LOG_AT(2, kModule, 268, "false") << "invalid scriptStream";
        return false;
    }
    stream->Printf("<Orvane version=\"%d\" isCompiledProject=\"%d\" build=\"", kFileVersion,
                   context->IsCompiledProject() ? 1 : 0);
    WriteAttributeText(*stream, context->GetBuild());
    stream->Printf("\" timeBase=\"%d\" >\n", m_timeBase);
    stream->Printf("\t\t<NodeBinDocument>\n");
    m_resourceManager->Save(context);
    // A bin without a layer writes nothing; the others are written all the same.
    for (const auto& bin : m_bins)
        bin->Save(context);
    stream->Printf("\t\t</NodeBinDocument>\n");
    stream->Printf("</Orvane>\n");
    return true;
}

bool NodeBinDocument::Load(LoadContext* context)
{
    if (!context) {
        ORV_LOG_AT(2, kModule, 295, "false") << "invalid loadContext";
        return false;
    }
    Core::XmlDocument* tree = context->GetXmlTree();
    if (!tree) {
        ORV_LOG_AT(2, kModule, 302, "false") << "invalid xmlDocument";
        return false;
    }
    Core::XmlNode* root = tree->GetNumChildren() > 0 ? tree->GetChild(0) : nullptr;
    if (!root) {
        ORV_LOG_AT(2, kModule, 309, "false") << "unable to get root node";
        return false;
    }
    if (root->GetName() != "Orvane") {
        ORV_LOG_AT(2, kModule, 315, "false") << "not a valid Orvane document";
        return false;
    }
    if (root->GetNumChildren() == 0) {
        ORV_LOG_AT(2, kModule, 321, "false") << "not a valid Orvane document";
        return false;
    }
    Core::XmlNode* binDocument = root->GetChild(0);
    if (!binDocument || binDocument->GetName() != "NodeBinDocument") {
        ORV_LOG_AT(2, kModule, 328, "false") << "not a valid Orvane Node Bin document";
        return false;
    }

    for (uint32_t i = 0; i < binDocument->GetNumChildren(); ++i) {
        Core::XmlNode* child = binDocument->GetChild(i);
        context->SetXmlNode(child);
        if (!child) {
            ORV_LOG_AT(2, kModule, 340, "false") << "invalid childNode";
            return false;
        }
        const std::string& name = child->GetName();
        if (name == "NodeBin") {
            auto bin = std::make_unique<NodeBin>(this);
            if (!bin->Load(context)) {
                ORV_LOG_AT(2, kModule, 349, "false") << "unable to load node bin";
                return false;
            }
            m_bins.push_back(std::move(bin));
        } else if (name == "ResourceManager") {
            m_resourceManager->Load(context);
        }
    }
    return true;
}

} // namespace Orvane::FXBase
