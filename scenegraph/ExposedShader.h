#pragma once
// Exposed resources: named, shareable resource slots of a node whose value is refreshed
// every frame through the node's animated objects. The exposed shader holds a shader: the
// source it falls back to, the value in use, and the parameter groups the shader system
// fills, each parameter with an envelope the node lists among its own. Main thread only.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class BaseUberShader;
}

namespace Orvane::Scenegraph {

class ExposedResource : public AnimatedObject {
public:
    // Resource kinds GetType answers.
    static constexpr int32_t kTypeTexture = 1;
    static constexpr int32_t kTypeShader = 2;

    ~ExposedResource() override;

    // Refreshes the value for the time.
    virtual void Apply(float time) = 0;
    virtual int32_t GetType() const = 0;

    // The node's per-frame update hands its time here.
    void SetAnimationTime(float time) final { Apply(time); }
};

class ExposedShader : public ExposedResource {
public:
    // One parameter of the shader, animatable through its envelope.
    struct Parameter {
        Parameter(const char* name, float defaultValue);
        Parameter(const Parameter&) = delete;
        Parameter& operator=(const Parameter&) = delete;
        std::string m_name;
        Envelope m_envelope;
    };
    struct ParameterGroup {
        std::string m_name;
        std::vector<std::unique_ptr<Parameter>> m_parameters;
    };

    explicit ExposedShader(const char* name = "");
    ~ExposedShader() override;
    ExposedShader(const ExposedShader&) = delete;
    ExposedShader& operator=(const ExposedShader&) = delete;

    // Sets the value from the source.
    void Apply(float time) override;
    int32_t GetType() const override { return kTypeShader; }
    // Stores the shader; null is ignored.
    virtual void SetValue(Core::BaseUberShader* shader);
    virtual void SetSource(Core::BaseUberShader* shader);

    Core::BaseUberShader* GetValue() const { return m_value; }
    Core::BaseUberShader* GetSource() const { return m_source; }
    const std::string& GetName() const { return m_name; }

    // Appends a group (owned by the exposed shader) and answers it.
    ParameterGroup& AddParameterGroup(const char* name);
    // Drops every group and its parameters.
    void ClearParameterGroups() { m_groups.clear(); }
    uint32_t GetParameterGroupCount() const { return static_cast<uint32_t>(m_groups.size()); }
    // Appends every parameter's envelope, group by group; answers the list's count.
    uint32_t GetEnvelopes(EnvelopeList& out);

protected:
    std::string m_name;
    // Neither is owned: the shader's resource keeps it.
    Core::BaseUberShader* m_source = nullptr;
    Core::BaseUberShader* m_value = nullptr;
    std::vector<std::unique_ptr<ParameterGroup>> m_groups;
};

} // namespace Orvane::Scenegraph
