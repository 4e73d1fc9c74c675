#include "fwd/EditorGizmoRenderer.h"

namespace Orvane::Fwd {

namespace EditorGizmo {
Scenegraph::EditorObjectRenderer* g_renderer = nullptr;
} // namespace EditorGizmo

Scenegraph::EditorObjectRenderer* GetEditorGizmoRenderer() { return EditorGizmo::g_renderer; }

void SetEditorGizmoRenderer(Scenegraph::EditorObjectRenderer* renderer) { EditorGizmo::g_renderer = renderer; }

} // namespace Orvane::Fwd
