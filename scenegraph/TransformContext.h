#pragma once
// The traversal context at the head of every render context: the matrices of the node
// being processed and the times of the traversal. Nodes that only need transforms build
// one on the stack.

#include "Core/Math/Matrix.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class TransformContext {
public:
    // Five identity matrices, every time and the traversal word 0.
    TransformContext() = default;

    // The five matrices back to identity; the times are left alone.
    void Reset();

    Core::Matrix4 m_world;         // world matrix of the node being processed ("world")
    Core::Matrix4 m_local;         // its local matrix ("local")
    Core::Matrix4 m_parentWorld;   // world matrix of its parent ("parentWorld")
    Core::Matrix4 m_previousWorld; // its world matrix of the previous frame ("previousworld")
    Core::Matrix4 m_extraMatrix;   // reset with the others
    double m_time = 0.0;           // time at which the node is evaluated ("time")
    uint32_t m_traversalState = 0;
    double m_secondTime = 0.0;     // handed down and restored with the time ("previoustime")
    double m_deltaTime = 0.0;      // the frame's time step, per temporal sub-sample
    double m_globalTime = 0.0;     // the view's absolute time; every activity test uses it
    double m_timeSourceTime = 0.0; // the time a time-source node publishes
};

} // namespace Orvane::Scenegraph
