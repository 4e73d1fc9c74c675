#pragma once
// The "Image File Loader" node type: a still image file ("Filename") at the root of a
// video-processing chain, reloaded when "Force Reload" rises through 0.5. Its engine node
// loads and delivers the image.

#include "fwd/ImageFileLoaderNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <string>

namespace Orvane::FwdFX {

class FwdImageFileLoaderNode : public FwdBaseModifier {
public:
    static constexpr uint32_t kClassColour = 0xE6DC8A;

    FwdImageFileLoaderNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into a given image file loader, else the own engine node:
    // "Force Reload" bound to its envelope and the file name copied.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // False while the engine node holds an image; otherwise true with
    // "The image - <file name> - could not be loaded.".
    bool GetErrorText(std::string& out) override;
    const char* GetTypeName() const override { return "Image File Loader"; }

    Fwd::ImageFileLoaderNode& GetLoader() { return m_engineNode; }

protected:
    ~FwdImageFileLoaderNode() override;

private:
    std::string m_fileName;
    float m_forceReload = 0.0f;
    Fwd::ImageFileLoaderNode m_engineNode;
};

} // namespace Orvane::FwdFX
