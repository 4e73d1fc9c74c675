#pragma once
// The editor gizmo renderer through which nodes draw their gizmos. The renderer's scene
// installs its gizmo renderer here; null (the default, and always in the player) makes
// gizmo drawing a no-op. Render thread only.
namespace Orvane::Scenegraph {
class EditorObjectRenderer;
}

namespace Orvane::Fwd {

Scenegraph::EditorObjectRenderer* GetEditorGizmoRenderer();
void SetEditorGizmoRenderer(Scenegraph::EditorObjectRenderer* renderer);

} // namespace Orvane::Fwd
