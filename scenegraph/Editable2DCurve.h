#pragma once
// The engine-side model of a closed 2D contour that the user draws and animates: control
// points in contour order, each with a position and a tangent held in four animatable
// envelopes. The curve between two consecutive points is a cubic Hermite segment whose
// ends use each point's tangent as both incoming and outgoing tangent; the last point
// joins the first, so the contour is always closed.
//
// The owning node rebuilds the points when its point properties change, binds each
// envelope to its property and lists the envelopes among its own, so the scene graph
// evaluates them every frame. The editor picks points and segments with the finders.

#include "Core/System/DynamicArray.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>
#include <string>

namespace Orvane::Scenegraph {

class Editable2DCurve {
public:
    // Picking distance of FindNearestPoint.
    static constexpr float kPickDistance = 0.025f;
    // Samples per segment of FindNearestSegment.
    static constexpr uint32_t kSegmentSamples = 50;

    class Point {
    public:
        enum Channel : uint32_t { kX, kY, kTangentX, kTangentY, kNumChannels };

        Point();
        Point(const Point&) = delete;
        Point& operator=(const Point&) = delete;

        // Names the envelopes (each envelope's name points at its own copy of the text).
        void SetNames(const std::string& x, const std::string& y, const std::string& tangentX,
                      const std::string& tangentY);
        Envelope& GetEnvelope(uint32_t channel) { return m_envelopes[channel]; }
        const Envelope& GetEnvelope(uint32_t channel) const { return m_envelopes[channel]; }

        // Position and tangent as last evaluated.
        float GetX() const { return m_envelopes[kX].GetValue(); }
        float GetY() const { return m_envelopes[kY].GetValue(); }
        float GetTangentX() const { return m_envelopes[kTangentX].GetValue(); }
        float GetTangentY() const { return m_envelopes[kTangentY].GetValue(); }

    private:
        std::string m_names[kNumChannels];
        Envelope m_envelopes[kNumChannels];
    };

    Editable2DCurve();
    // Deletes every point; frees the point array unless it is marked as not owned.
    virtual ~Editable2DCurve();

    Editable2DCurve(const Editable2DCurve&) = delete;
    Editable2DCurve& operator=(const Editable2DCurve&) = delete;

    // A new point with four unnamed envelopes kept out of the node's input list, appended;
    // sets the changed flag.
    Point* AddPoint();
    // Deletes every point; sets the changed flag.
    void Clear();
    uint32_t GetNumPoints() const { return m_points.GetCount(); }
    Point* GetPoint(uint32_t index) const { return index < m_points.GetCount() ? *m_points.At(index) : nullptr; }

    // Lists four envelopes per point in point order (x, y, tangent x, tangent y); answers
    // 4 x the point count.
    uint32_t GetEnvelopes(EnvelopeList& out);

    // The index of the point nearest to (x, y) when it lies within kPickDistance (the
    // first of equally near points), else -1.
    int32_t FindNearestPoint(float x, float y) const;
    // The index of the segment (from point i to the next, the last closing the contour)
    // nearest to (x, y), measured against 50 straight pieces per segment; `distance`
    // receives the distance. -1 and the largest float without points.
    int32_t FindNearestSegment(float x, float y, float& distance) const;

    // --- data ------------------------------------------------------------------------
    // Settings copied from the owning node on each rebuild.
    float m_settingA = 0.0f;
    float m_settingB = 0.0f;
    int32_t m_settingC = 0;
    float m_settingD = 0.0f;
    // Set by every add or clear; the owner clears it once it has rebuilt what depends on
    // the points.
    uint32_t m_changed = 0;

protected:
    Core::DynamicArray<Point*> m_points;

public:
    // The point chosen in the editor, -1 for none.
    int32_t m_selectedPoint = -1;
    // Set on rebuild when any point property has a keyframe track.
    bool m_animated = false;
    bool m_closed = false;
    int32_t m_rendererWords[2] = {1, 1};
};

} // namespace Orvane::Scenegraph
