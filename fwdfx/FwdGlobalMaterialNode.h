#pragma once
// The "Global Material List" node type: the framework's global material node with the
// resource classes its material properties accept.

#include "FXBase/Effect/GlobalMaterialNode.h"

namespace Orvane::FwdFX {

class FwdGlobalMaterialNode : public FXBase::GlobalMaterialNode {
public:
    // The resource classes the shared material properties take.
    static constexpr const char* kUberShaderResourceClassId = "E7D95F1F-F293-4266-B369-EC3C5865317C";
    static constexpr const char* kImageResourceClassId = "D0A4CD06-9DB6-4a28-BF94-810233742698";

    FwdGlobalMaterialNode();

    // "Shader" and "Line Shader" take the uber-shader resource class, "Colour Texture"
    // the image class; everything else as the global material node answers.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdGlobalMaterialNode() override;
};

} // namespace Orvane::FwdFX
