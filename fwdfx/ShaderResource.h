#pragma once
// An effect compiled from an ".fx" file as a project resource ("Shader"): the
// "Custom Shader Post Effect" node and the nodes that take a custom effect draw with it.
// It exists only with an effect; the importer makes it after the effect compiled.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Fwd {
class BaseShader;
}

namespace Orvane::FwdFX {

class ShaderResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "758CADC4-212C-43dc-BC58-25A46F00C252";
    // The "Custom Shader Post Effect" node.
    static constexpr const char* kNodeClassId = "8F0E7840-CA88-49FB-A83D-20A586FFBA6C";

    explicit ShaderResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "Shader"; }
    // The effect's file path without its drive; without an effect "invalid shader" is
    // logged and the name is empty.
    std::string GetName() const override;
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Sets the resource id into the node's "Attributes" / "Shader", whatever the node's
    // class; instances are left alone.
    void ApplyToNode(FXBase::Node* node) override;
    int32_t GetResourceKind() const override { return FXBase::kResourceKindShader; }
    bool IsLoaded() const override { return m_effect != nullptr; }

    // Holds a reference to the effect (null for none), releasing the previous one. True
    // when an effect is held.
    bool SetShader(Fwd::BaseShader* effect);
    Fwd::BaseShader* GetEffect() const { return m_effect; }

protected:
    ~ShaderResource() override;

private:
    Fwd::BaseShader* m_effect = nullptr;
};

} // namespace Orvane::FwdFX
