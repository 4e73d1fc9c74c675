#pragma once
// Fixtures of the scene, layer and event tests: a node that logs every pass and event it
// receives (with the time it sees) into a log shared by several nodes, and scenes built
// from layers of such nodes.

#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/Effect.h"

#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {

// "U:<name>@<time>" for Update, "P:<name>" for Process, "Q:<name>" for PostProcess and
// "E<type>:<name>@<time>" for each event (times as integers, "L" appended for live events).
class StepNode : public Effect {
public:
    explicit StepNode(const std::string& name, std::vector<std::string>* log) : m_log(log) { SetName(name); }

    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }

    void Update(const UpdateContext& context) override
    {
        Log("U:" + GetName() + "@" + std::to_string(static_cast<long long>(context.m_time)));
        Effect::Update(context);
    }
    void Process(ProcessContext& context) override
    {
        Log("P:" + GetName());
        Effect::Process(context);
    }
    void PostProcess(ProcessContext& context) override
    {
        Log("Q:" + GetName());
        Effect::PostProcess(context);
    }
    void OnEvent(Event* event) override
    {
        Log("E" + std::to_string(event->GetType()) + ":" + GetName() + "@" +
            std::to_string(static_cast<long long>(event->GetTime())) + (event->m_live ? "L" : ""));
        Effect::OnEvent(event);
    }

protected:
    ~StepNode() override = default;

private:
    void Log(const std::string& text)
    {
        if (m_log)
            m_log->push_back(text);
    }
    std::vector<std::string>* m_log;
};

// A node of the name with the segments [start, end), added to the parent (layer or node);
// the parent holds the only reference.
inline StepNode* AddStepNode(Layer* layer, const std::string& name, std::vector<std::string>* log,
                             std::initializer_list<std::pair<int32_t, int32_t>> segments = {{0, 500}})
{
    auto* node = new StepNode(name, log);
    node->SetGuid(name);
    for (const auto& [start, end] : segments)
        node->GetTime().AddSegment(new TimeSegment(start, end));
    layer->AddNode(node);
    node->Release();
    return node;
}

inline StepNode* AddStepSubNode(Node* parent, const std::string& name, std::vector<std::string>* log,
                                std::initializer_list<std::pair<int32_t, int32_t>> segments = {{0, 500}})
{
    auto* node = new StepNode(name, log);
    node->SetGuid(name);
    for (const auto& [start, end] : segments)
        node->GetTime().AddSegment(new TimeSegment(start, end));
    parent->AddSubNode(node);
    node->Release();
    return node;
}

// A new layer with the GUID and the segments, appended to the scene (which takes it over).
inline Layer* AddLayer(Scene* scene, const std::string& guid,
                       std::initializer_list<std::pair<int32_t, int32_t>> segments = {{0, 1000}})
{
    auto* layer = new Layer();
    layer->SetGuid(guid);
    layer->SetName(guid);
    for (const auto& [start, end] : segments)
        layer->GetTime().AddSegment(new TimeSegment(start, end));
    scene->AddLayer(layer);
    return layer;
}

// The entries of the log that start with the prefix.
inline std::vector<std::string> Filter(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        if (entry.rfind(prefix, 0) == 0)
            out.push_back(entry);
    }
    return out;
}

} // namespace Orvane::FXBase::Testing
