#pragma once
// The "Region 2D" node type: a polygon of up to 32 points in the output's normalised
// coordinates (-1..1, y upward), kept as the animatable properties "Point <i>" of the group
// "Points" and handed to its engine region node. While it is the first node of the
// document's selection, mouse events edit the polygon (Alt held leaves it alone): dragging
// moves a point, Ctrl-click removes one and Shift-click inserts one after the selected
// point. Every edit records the property's previous value on the event, once per drag.

#include "fwdfx/FwdBaseModifier.h"
#include "scenegraph/Region2DNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class MouseEvent;
}

namespace Orvane::FwdFX {

class FwdRegion2DNode : public FwdBaseModifier {
public:
    static constexpr uint32_t kMaxPoints = Scenegraph::Region2DNode::kMaxPoints;
    // A click selects a point nearer than this (in -1..1 units).
    static constexpr float kPickDistance = 0.02f;

    FwdRegion2DNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "2D Region"; }
    // The base sync; the own engine node also gets its points again.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // "Num Points" keeps the group "Points" holding "Point 0" up to the point count (at
    // least 1, at most 32); every change hands the points to the engine node.
    void OnPropertyChanged(FXBase::Property* property) override;
    // Edits the polygon with the mouse (see above), then the base handling.
    void OnEvent(FXBase::Event* event) override;

    // The point count in use: "Num Points" held to 0..32.
    uint32_t GetPointCount() const;
    const float* GetPoint(uint32_t i) const { return i < kMaxPoints ? m_points[i] : nullptr; }
    int32_t GetSelectedPoint() const { return m_selected; }
    bool IsDragging() const { return m_dragging; }

protected:
    ~FwdRegion2DNode() override;

private:
    // The engine node's points, their envelopes bound to the "Point <i>" properties, and
    // the selected index.
    void UpdateEngineRegion();
    // The mouse edit of a qualifying event with Alt up.
    void EditWithMouse(FXBase::MouseEvent& event);
    // Ctrl-click on point `index`: the points after it move down one place.
    void DeletePoint(FXBase::MouseEvent& event, uint32_t index);
    // Shift-click: the mouse position goes in after the selected point.
    void InsertPoint(FXBase::MouseEvent& event);
    // "Num Points" set to `count` (recorded on the event first) and the group "Points"
    // rebuilt from the stored points.
    void SetPointCount(FXBase::MouseEvent& event, uint32_t count);

    int32_t m_numPoints = 0;
    float m_points[kMaxPoints][2] = {};
    Scenegraph::Region2DNode m_engineNode;
    bool m_dragging = false;
    int32_t m_selected = -1;
    bool m_editRecorded = false;
};

} // namespace Orvane::FwdFX
