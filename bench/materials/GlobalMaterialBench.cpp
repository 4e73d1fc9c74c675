// The global material node gathering 2,000 material sub-groups (500 nodes of four
// materials each, one node in five holding them as "Shared Materials" with a scene
// prefix) that carry 200 names, ten sources per name. Gathering drops the previous shared
// groups, finds each name's entry, clones the first source of each name and sorts the
// new groups. The reference walks the same nodes and groups the same names in a plain
// hash map; the goal keeps gathering within three times that, so the name look-up stays
// free of any search over the entries.
#include "bench/common/BenchSupport.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Effect/GlobalMaterialNode.h"
#include "FXBase/Property/PropertyGroup.h"

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

namespace FXBase = Orvane::FXBase;
namespace Bench = Orvane::Bench;

constexpr int kNodes = 500;
constexpr int kMaterialsPerNode = 4;
constexpr int kNames = 200;

// A material-bearing node: sub-groups of a few properties under "Materials" or "Shared
// Materials".
class MaterialBearer : public FXBase::Effect {
public:
    Orvane::Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }

    void AddMaterial(const char* parentName, const std::string& name)
    {
        FXBase::PropertyGroup* parent = FindGroup(parentName);
        if (!parent) {
            parent = new FXBase::PropertyGroup(parentName);
            AddGroup(parent);
            parent->Release();
        }
        auto* group = new FXBase::PropertyGroup(name);
        group->AddPropertyFloat("Colour", "1,1,1,1", m_members.emplace_back().data());
        group->AddPropertyFloat("Roughness", "0.5", m_members.emplace_back().data());
        group->AddPropertyFloat("Metallicness", "0", m_members.emplace_back().data());
        group->AddPropertyFloat("Object Dissolve", "0", m_members.emplace_back().data());
        parent->AddGroup(group);
        group->Release();
    }

protected:
    ~MaterialBearer() override = default;

private:
    std::deque<std::array<float, 4>> m_members;
};

struct Fixture {
    Fixture()
    {
        Bench::Random random(96);
        for (int n = 0; n < kNodes; ++n) {
            auto* node = new MaterialBearer();
            const bool scene = n % 5 == 4;
            for (int m = 0; m < kMaterialsPerNode; ++m) {
                const std::string name = "Material " + std::to_string(random.Below(kNames));
                node->AddMaterial(scene ? "Shared Materials" : "Materials", scene ? "Scene." + name : name);
            }
            layer->AddNode(node);
            node->Release();
        }
        layer->AddNode(global);
    }
    ~Fixture()
    {
        global->Release();
        layer->Release();
    }

    FXBase::Layer* layer = new FXBase::Layer();
    FXBase::GlobalMaterialNode* global = new FXBase::GlobalMaterialNode();
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

using Grouping = std::unordered_map<std::string, std::vector<FXBase::PropertyGroup*>>;

// The plain reference: the same walk over the layer's nodes, names grouped in a hash map.
size_t Reference(const Fixture& fixture, Grouping& groups)
{
    groups.clear();
    std::vector<FXBase::Node*> nodes;
    fixture.layer->CollectAllNodes(nodes);
    for (FXBase::Node* node : nodes) {
        if (node == fixture.global)
            continue;
        FXBase::PropertyGroup* materials = node->FindGroup("Materials");
        if (!materials)
            materials = node->FindGroup("Shared Materials");
        if (!materials)
            continue;
        for (uint32_t i = 0; i < materials->GetNumGroups(); ++i) {
            FXBase::PropertyGroup* source = materials->GetGroup(i);
            std::string_view name = source->GetName();
            if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
                name = name.substr(dot + 1);
            groups[std::string(name)].push_back(source);
        }
    }
    return groups.size();
}

size_t Ours(Fixture& fixture)
{
    fixture.global->Gather();
    return fixture.global->GetNumGroups();
}

void CheckPair()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    Fixture& fixture = Shared();
    Grouping groups;
    const size_t ours = Ours(fixture);
    Bench::Check(ours == Reference(fixture, groups), "one shared group per name");
    size_t sources = 0;
    for (const auto& entry : fixture.global->GetSharedMaterials()) {
        const auto found = groups.find(entry.m_name);
        Bench::Check(found != groups.end() && found->second == entry.m_sourceGroups,
                     "each name gathers the reference's sources in order");
        sources += entry.m_sourceGroups.size();
    }
    Bench::Check(sources == static_cast<size_t>(kNodes * kMaterialsPerNode), "every source group is gathered");
}

void BM_GatherOurs(benchmark::State& state)
{
    CheckPair();
    Fixture& fixture = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(fixture));
    state.SetLabel("goal: time<=3");
}

void BM_GatherRef(benchmark::State& state)
{
    CheckPair();
    Fixture& fixture = Shared();
    Grouping groups;
    for (auto _ : state)
        benchmark::DoNotOptimize(Reference(fixture, groups));
}

} // namespace

BENCHMARK(BM_GatherOurs)->Name("materials/gather2000/ours");
BENCHMARK(BM_GatherRef)->Name("materials/gather2000/ref");

BENCHMARK_MAIN();
