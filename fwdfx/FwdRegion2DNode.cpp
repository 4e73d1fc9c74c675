#include "fwdfx/FwdRegion2DNode.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "platform/window/Input.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kPointsGroup = "Points";

std::string PointName(uint32_t i) { return "Point " + std::to_string(i); }

std::string PointText(const float* point)
{
    char text[96];
    std::snprintf(text, sizeof text, "%f,%f", point[0], point[1]);
    return text;
}

bool KeyHeld(uint32_t virtualKey) { return Platform::GetAsyncKeyState(static_cast<int32_t>(virtualKey)) < 0; }

} // namespace

FwdRegion2DNode::FwdRegion2DNode()
{
    AddPropertyInt("Attributes", "Num Points", "0", &m_numPoints);
    SetName("2D Region");
}

FwdRegion2DNode::~FwdRegion2DNode() = default;

uint32_t FwdRegion2DNode::GetPointCount() const
{
    return static_cast<uint32_t>(std::clamp<int32_t>(m_numPoints, 0, static_cast<int32_t>(kMaxPoints)));
}

void FwdRegion2DNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    if (!target || target == &m_engineNode)
        UpdateEngineRegion();
}

void FwdRegion2DNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property && property->GetName() == "Num Points" && property == FindProperty("Attributes", "Num Points")) {
        property->Evaluate(0.0f, true);
        const uint32_t count = static_cast<uint32_t>(std::clamp<int32_t>(m_numPoints, 1, kMaxPoints));
        FXBase::PropertyGroup* group = FindGroup(kPointsGroup);
        if (!group) {
            group = new FXBase::PropertyGroup(kPointsGroup);
            AddGroup(group);
            group->Release();
        }
        for (uint32_t i = 0; i < kMaxPoints; ++i) {
            const std::string name = PointName(i);
            FXBase::Property* point = group->FindProperty(name);
            if (i < count && !point) {
                if (FXBase::PropertyNumber* added = group->AddPropertyFloat(name, PointText(m_points[i]), m_points[i])) {
                    added->SetDefaultRangeMin(-1.0f);
                    added->SetDefaultRangeMax(1.0f);
                }
            } else if (i >= count && point) {
                group->RemoveProperty(point);
            }
        }
    }
    UpdateEngineRegion();
    FwdBaseModifier::OnPropertyChanged(property);
}

void FwdRegion2DNode::UpdateEngineRegion()
{
    m_engineNode.ClearPoints();
    const uint32_t count = GetPointCount();
    for (uint32_t i = 0; i < count; ++i) {
        m_engineNode.AddPoint(m_points[i][0], m_points[i][1]);
        const std::string name = PointName(i);
        BindEnvelopeStr(kPointsGroup, name, 0, m_engineNode.GetPointEnvelope(i, 0));
        BindEnvelopeStr(kPointsGroup, name, 1, m_engineNode.GetPointEnvelope(i, 1));
    }
    m_engineNode.SetMarkedPoint(m_selected);
}

void FwdRegion2DNode::OnEvent(FXBase::Event* event)
{
    if (event && event->GetType() == FXBase::kEventMouse) {
        auto* mouse = static_cast<FXBase::MouseEvent*>(event);
        FXBase::Document* document = FXBase::Document::GetCurrent();
        const bool selected = document && !document->GetSelection().empty() &&
                              document->GetSelection().front().first == this;
        if (!mouse->m_used && selected) {
            if (!KeyHeld(Platform::VK_MENU))
                EditWithMouse(*mouse);
            UpdateEngineRegion();
        }
    }
    FwdBaseModifier::OnEvent(event);
}

void FwdRegion2DNode::EditWithMouse(FXBase::MouseEvent& event)
{
    const uint32_t count = GetPointCount();
    const float mouse[2] = {event.m_x, event.m_y};
    if (!event.m_buttons[0]) {
        m_dragging = false;
        return;
    }
    if (m_dragging) {
        if (m_selected < 0 || static_cast<uint32_t>(m_selected) >= count)
            return;
        float* point = m_points[m_selected];
        point[0] = std::clamp(mouse[0], -1.0f, 1.0f);
        point[1] = std::clamp(mouse[1], -1.0f, 1.0f);
        if (FXBase::Property* property = FindProperty(kPointsGroup, PointName(static_cast<uint32_t>(m_selected)))) {
            if (!m_editRecorded) {
                event.AddPropertyChange(this, property);
                m_editRecorded = true;
            }
            property->SetValueString(PointText(point));
        }
        UpdateEngineRegion();
        return;
    }

    m_editRecorded = false;
    if (count > 0) {
        uint32_t nearest = 0;
        float nearestDistance = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            const float distance = std::hypot(m_points[i][0] - mouse[0], m_points[i][1] - mouse[1]);
            if (i == 0 || distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
        }
        if (nearestDistance < kPickDistance) {
            if (KeyHeld(Platform::VK_CONTROL)) {
                DeletePoint(event, nearest);
            } else {
                m_selected = static_cast<int32_t>(nearest);
                m_dragging = true;
            }
            UpdateEngineRegion();
            return;
        }
    }
    if (KeyHeld(Platform::VK_SHIFT) && count < kMaxPoints && FindProperty("Attributes", "Num Points"))
        InsertPoint(event);
}

void FwdRegion2DNode::DeletePoint(FXBase::MouseEvent& event, uint32_t index)
{
    const uint32_t count = GetPointCount();
    for (uint32_t i = index; i + 1 < count; ++i) {
        m_points[i][0] = m_points[i + 1][0];
        m_points[i][1] = m_points[i + 1][1];
    }
    m_selected = -1;
    SetPointCount(event, count - 1);
}

void FwdRegion2DNode::InsertPoint(FXBase::MouseEvent& event)
{
    const uint32_t count = GetPointCount();
    const float mouse[2] = {event.m_x, event.m_y};
    if (count > 0) {
        if (m_selected < 0 || static_cast<uint32_t>(m_selected) >= count)
            m_selected = static_cast<int32_t>(count) - 1;
        const uint32_t at = static_cast<uint32_t>(m_selected) + 1;
        for (uint32_t i = count; i > at; --i) {
            m_points[i][0] = m_points[i - 1][0];
            m_points[i][1] = m_points[i - 1][1];
        }
        m_points[at][0] = mouse[0];
        m_points[at][1] = mouse[1];
        m_selected = static_cast<int32_t>(at);
    } else {
        m_points[0][0] = mouse[0];
        m_points[0][1] = mouse[1];
        m_selected = 0;
    }
    SetPointCount(event, count + 1);
    m_dragging = true;
    m_editRecorded = false;
    UpdateEngineRegion();
}

void FwdRegion2DNode::SetPointCount(FXBase::MouseEvent& event, uint32_t count)
{
    FXBase::Property* numPoints = FindProperty("Attributes", "Num Points");
    if (!numPoints)
        return;
    event.AddPropertyChange(this, numPoints);
    numPoints->SetValueString(std::to_string(count));
    // The group is rebuilt from the stored points, which have moved.
    if (FXBase::PropertyGroup* group = FindGroup(kPointsGroup))
        RemoveGroup(group);
    OnPropertyChanged(numPoints);
}

} // namespace Orvane::FwdFX
