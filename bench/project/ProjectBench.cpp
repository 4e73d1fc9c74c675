// The project text: the streaming XML reader over a generated project of about 10 MB
// (thousands of nodes with property groups and keyframes, shaped like a saved project)
// beside pugixml parsing the same buffer in place; and the whole project load of that
// text (documents, nodes, properties) in MB/s and ms.
//
// Both parsers work in place, so each iteration parses a fresh copy of the text; the copy
// is made with the timer paused.
#include "bench/common/BenchSupport.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/FastXml.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Property/Property.h"
#include "fwdfx/FwdFactory.h"

#include <pugixml.hpp>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orvane;

namespace {

constexpr int kNodes = 1500;
constexpr int kKeys = 10;
// A node type still made by the stand-in node, which keeps every stored property.
const char* const kNull = "960B2100-3FF2-417F-B0C4-F2AE197D9AE2";

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out.append(line, static_cast<size_t>(length < static_cast<int>(sizeof(line)) ? length : sizeof(line) - 1));
}

// A project of kNodes nodes on one layer, each with a transform group whose position,
// rotation and scale are keyed (kKeys keys, mixed interpolations) and a second group of
// plain values; CR-LF line ends and a closing NUL byte, as the writers store it.
std::string MakeProjectText()
{
    Bench::Random random(20260101);
    std::string text;
    text.reserve(11u << 20);
    text += "<Orvane version=\"1\" isCompiledProject=\"0\" build=\"\" timeBase=\"100\" >\r\n";
    text += "\t<Settings>\r\n\t\t<Title value=\"Benchmark\"/>\r\n\t\t<OutputWidth value=\"1920\"/>\r\n"
            "\t\t<OutputHeight value=\"1080\"/>\r\n\t</Settings>\r\n";
    text += "\t<Scene name=\"Main\" progress=\"0\" id=\"1\">\r\n";
    text += "\t\t<Layer name=\"Stage\" expanded=\"1\" visible=\"1\" solo=\"0\" "
            "guid=\"6f1c2a1e-3b7d-4c55-9a0e-000000000001\" colour=\"8881538\">\r\n";
    text += "\t<Time>\r\n\t<Segment start=\"0\" end=\"100000\" anchors=\"0\" uid=\"1\" name=\"All\"/>\r\n\t</Time>\r\n";
    static const char* const kTransform[] = {"Position", "Rotation", "Scale"};
    for (int n = 0; n < kNodes; ++n) {
        Append(text,
               "<Effect classId=\"%s\" expanded=\"0\" thumbExpanded=\"0\" visible=\"1\" name=\"Null %d\" "
               "guid=\"6f1c2a1e-3b7d-4c55-9a0e-%012x\" displayGroupKey=\"0\" rect=\"%d %d %d %d\" colour=\"13413017\" "
               "keyframeColour=\"13413017\" barMinimised=\"0\" >\r\n",
               kNull, n, 0x100000 + n, n % 40 * 150, n / 40 * 30, n % 40 * 150 + 130, n / 40 * 30 + 22);
        text += "\t<Time>\r\n\t<Segment start=\"0\" end=\"100000\" anchors=\"0\" uid=\"1\" />\r\n\t</Time>\r\n";
        text += "\t<PropertyManager>\r\n\t\t<GRP name=\"Transform\" expand=\"1\">\r\n";
        for (const char* property : kTransform) {
            Append(text,
                   "\t\t\t<PRP name=\"%s\" propertyType=\"1\" numChannels=\"3\" locked=\"0\" groupVisible=\"1\" "
                   "value=\"%f,%f,%f\">\r\n\t\t\t\t\t<Keyframe pre=\"0\" post=\"0\">\r\n",
                   property, random.Unit(), random.Unit(), random.Unit());
            int time = 0;
            for (int k = 0; k < kKeys; ++k) {
                time += 50 + static_cast<int>(random.Below(400));
                Append(text,
                       "\t\t\t\t\t\t<Key time=\"%d\" value=\"%f,%f,%f\" interp=\"%u\" tangents=\"0.000000,0.000000\" "
                       "tcb=\"%f,0.000000,0.000000\" bez2d=\"0.000000,0.000000,0.000000,0.000000\"/>\r\n",
                       time, random.Unit() * 100 - 50, random.Unit() * 100 - 50, random.Unit() * 100 - 50,
                       random.Below(4), random.Unit() - 0.5);
            }
            text += "\t\t\t\t\t</Keyframe>\r\n\t\t\t</PRP>\r\n";
        }
        text += "\t\t</GRP>\r\n\t\t<GRP name=\"Attributes\" expand=\"0\">\r\n";
        for (int p = 0; p < 4; ++p)
            Append(text,
                   "\t\t\t<PRP name=\"Value %d\" propertyType=\"1\" numChannels=\"1\" locked=\"0\" groupVisible=\"1\" "
                   "value=\"%f\">\r\n\t\t\t</PRP>\r\n",
                   p, random.Unit());
        text += "\t\t</GRP>\r\n\t</PropertyManager>\r\n</Effect>\r\n";
    }
    text += "\t\t</Layer>\r\n\t</Scene>\r\n</Orvane>\r\n";
    text.push_back('\0');
    return text;
}

const std::string& ProjectText()
{
    static const std::string text = MakeProjectText();
    return text;
}

// What both parsers are checked on: element and attribute counts and a checksum over
// every element name, attribute name and value, in document order.
struct Summary {
    uint64_t elements = 0;
    uint64_t attributes = 0;
    uint64_t hash = 1469598103934665603ull;

    void Add(const char* s) { hash = Bench::Checksum(s, std::strlen(s) + 1, hash); }
    bool operator==(const Summary& other) const
    {
        return elements == other.elements && attributes == other.attributes && hash == other.hash;
    }
};

// The streaming reader's callback in the benchmark: counts only, as a reader that
// dispatches on names does no less.
class Counter : public Core::FastXmlInterface {
public:
    bool OnElementStart(const char*, int argc, const char**, const char*, int) override
    {
        ++m_elements;
        m_attributes += static_cast<uint64_t>(argc / 2);
        return true;
    }
    bool OnElementEnd() override { return true; }
    uint64_t m_elements = 0;
    uint64_t m_attributes = 0;
};

class Summariser : public Core::FastXmlInterface {
public:
    bool OnElementStart(const char* name, int argc, const char** argv, const char*, int) override
    {
        ++m_summary.elements;
        m_summary.attributes += static_cast<uint64_t>(argc / 2);
        m_summary.Add(name);
        for (int i = 0; i < argc; ++i)
            m_summary.Add(argv[i]);
        return true;
    }
    bool OnElementEnd() override { return true; }
    Summary m_summary;
};

void Summarise(const pugi::xml_node& node, Summary& summary)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        ++summary.elements;
        summary.Add(child.name());
        for (pugi::xml_attribute attribute = child.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            ++summary.attributes;
            summary.Add(attribute.name());
            summary.Add(attribute.value());
        }
        Summarise(child, summary);
    }
}

const unsigned kPugiFlags[] = {pugi::parse_default, pugi::parse_minimal};

void VerifyParsers()
{
    const std::string& text = ProjectText();
    std::vector<char> buffer(text.begin(), text.end());
    Summariser ours;
    Core::FastXml* reader = Core::CreateFastXml();
    Bench::Check(reader->Parse(buffer.data(), static_cast<int>(text.size() - 1), &ours), "streaming reader parse");
    Core::ReleaseFastXml(reader);
    for (unsigned flags : kPugiFlags) {
        buffer.assign(text.begin(), text.end());
        pugi::xml_document document;
        Bench::Check(document.load_buffer_inplace(buffer.data(), text.size() - 1, flags, pugi::encoding_utf8),
                     "pugixml parse");
        Summary theirs;
        Summarise(document, theirs);
        Bench::Check(ours.m_summary == theirs,
                     "the streaming reader and pugixml differ: " + std::to_string(ours.m_summary.elements) + " / " +
                         std::to_string(theirs.elements) + " elements, " + std::to_string(ours.m_summary.attributes) +
                         " / " + std::to_string(theirs.attributes) + " attributes");
    }
}

void BM_Reader(benchmark::State& state, int variant)
{
    const std::string& text = ProjectText();
    std::vector<char> buffer(text.size());
    Core::FastXml* reader = Core::CreateFastXml();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), text.data(), text.size());
        Counter counter;
        state.ResumeTiming();
        if (!reader->Parse(buffer.data(), static_cast<int>(text.size() - 1), &counter))
            Bench::Fail("streaming reader parse");
        benchmark::DoNotOptimize(counter.m_elements);
    }
    Core::ReleaseFastXml(reader);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (text.size() - 1)));
    if (variant == 0)
        state.SetLabel("goal: speed>=1.0");
}

void BM_Pugixml(benchmark::State& state, int variant)
{
    const std::string& text = ProjectText();
    std::vector<char> buffer(text.size());
    const unsigned flags = kPugiFlags[variant];
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.data(), text.data(), text.size());
        auto document = std::make_unique<pugi::xml_document>();
        state.ResumeTiming();
        if (!document->load_buffer_inplace(buffer.data(), text.size() - 1, flags, pugi::encoding_utf8))
            Bench::Fail("pugixml parse");
        benchmark::DoNotOptimize(document->first_child());
        state.PauseTiming();
        document.reset(); // freeing the tree is not parsing
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (text.size() - 1)));
}

// ---- The whole project load ----------------------------------------------------------------

class PlayerFactories {
public:
    PlayerFactories()
    {
        m_manager = new FXBase::FactoryManager();
        m_manager->Initialise();
        auto* framework = new FXBase::Factory();
        FXBase::InitFxBaseFactory(*framework);
        m_manager->AddFactory(framework);
        auto* effects = new FXBase::Factory();
        FwdFX::InitFwdFactory(*effects);
        m_manager->AddFactory(effects);
    }
    ~PlayerFactories() { m_manager->Release(); }
    PlayerFactories(const PlayerFactories&) = delete;
    PlayerFactories& operator=(const PlayerFactories&) = delete;

private:
    FXBase::FactoryManager* m_manager;
};

std::unique_ptr<FXBase::Document> LoadDocument()
{
    const std::string& text = ProjectText();
    auto document = std::make_unique<FXBase::Document>();
    if (!document->Initialise() || !FXBase::LoadProject(document.get(), text.data(), text.size()))
        Bench::Fail("project load");
    return document;
}

void VerifyLoad()
{
    const std::unique_ptr<FXBase::Document> document = LoadDocument();
    Bench::Check(document->GetNumScenes() == 1 && document->GetScene(0)->GetNumLayers() == 1, "scenes and layers");
    FXBase::Layer* layer = document->GetScene(0)->GetLayer(0);
    Bench::Check(layer->GetNumNodes() == kNodes,
                 "node count " + std::to_string(layer->GetNumNodes()) + ", expected " + std::to_string(kNodes));
    for (uint32_t n = 0; n < layer->GetNumNodes(); n += 97) {
        for (const char* name : {"Position", "Rotation", "Scale"}) {
            FXBase::Property* property = layer->GetNode(n)->FindProperty("Transform", name);
            Bench::Check(property != nullptr && property->GetKeyframe() != nullptr &&
                             property->GetKeyframe()->GetNumKeys() == kKeys,
                         std::string("keys of ") + name + " on node " + std::to_string(n));
        }
    }
}

void BM_ProjectLoad(benchmark::State& state)
{
    const std::string& text = ProjectText();
    for (auto _ : state) {
        std::unique_ptr<FXBase::Document> document = LoadDocument();
        state.PauseTiming();
        document.reset(); // tearing the document down is not loading it
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (text.size() - 1)));
    state.SetLabel(std::to_string(kNodes) + " nodes, " + std::to_string((text.size() + 512) >> 10) + " KiB");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PlayerFactories factories;
    VerifyParsers();
    VerifyLoad();

    // Against pugixml's default parse (the one the goal names) and its minimal one.
    benchmark::RegisterBenchmark("project/xml-default/ours", BM_Reader, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("project/xml-default/ref", BM_Pugixml, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("project/xml-minimal/ours", BM_Reader, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("project/xml-minimal/ref", BM_Pugixml, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("project/load", BM_ProjectLoad)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
