#pragma once
// The renderer's mapping node: the engine mapping node with its editor guide (effect
// "EditorVisualiseMappingShader" over a grid plane, a box or a sphere, all shared by every
// renderer mapping node) and the perspective mapping through a render-to-texture child.
// Its type id is the engine mapping node's.

#include "scenegraph/MappingNode.h"

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;

class MappingNode : public Scenegraph::MappingNode {
public:
    // Takes a reference on the shared effect and the three guide geometries.
    MappingNode();
    // Releases them; the release that destroys one clears it, so a later node makes it
    // again.
    ~MappingNode() override;

    // The translucent guide of the projection shape; nothing when guides are off, for
    // "Original UVs" and "Perspective", or without the effect.
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // The engine answer; for "Perspective" a render-to-texture child's view x projection of
    // its last render replaces it (the last such child wins).
    Core::Matrix4 GetMappingMatrix(Scenegraph::RenderContext* context) override;

    // The guide of a mapping type: its technique name and shared geometry, or null (and
    // no technique) for the types that draw none.
    BaseGeometry* SelectGuide(int32_t mappingType, const char*& technique) const;

    BaseShader* GetEffect() const { return m_effect; }
    BaseGeometry* GetGridPlane() const { return m_gridPlane; }
    BaseGeometry* GetBox() const { return m_box; }
    BaseGeometry* GetSphere() const { return m_sphere; }
    // Whether the shared effect and geometries exist now (0 to 4 of them).
    static uint32_t GetSharedObjectCount();

private:
    BaseShader* m_effect = nullptr;
    BaseGeometry* m_gridPlane = nullptr;
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_sphere = nullptr;
};

} // namespace Orvane::Fwd
