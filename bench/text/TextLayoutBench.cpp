// The text layout (counting and layout pass) of a 10,000-character line of letters and
// single spaces, beside a plain loop that sums the same characters' glyph advances. With
// letter spacing 1, no gap, no kerning and word spacing 1 the layout's pen ends where the
// sum of advances ends, which is what both sides are checked on.
#include "bench/common/BenchSupport.h"

#include "Core/Renderer/Font.h"
#include "fwd/TextLayout.h"
#include "scenegraph/TextNode.h"

#include <string>
#include <vector>

namespace {

using namespace Orvane;
using Bench::Check;

constexpr uint32_t kLength = 10000;

struct Setup {
    Setup()
    {
        // Point size 16: every pen position stays an exact float over the whole line.
        node.m_pointSize = 16;
        Bench::Random random(42);
        for (uint32_t i = 0; i < kLength; ++i) {
            const bool space = i > 0 && i + 1 < kLength && text.back() != L' ' && random.Below(6) == 0;
            text.push_back(space ? L' ' : static_cast<wchar_t>(L'a' + random.Below(26)));
        }
        counts = Fwd::CountText(node, font, text, L' ');
        characters.resize(counts.m_glyphCharacters);
        words.resize(counts.m_glyphCharacters);
        Check(Ours() == Reference(), "the layout's pen ends at the sum of the glyph advances");
    }

    float Ours()
    {
        counts = Fwd::CountText(node, font, text, L' ');
        const Fwd::TextLayoutResult result =
            Fwd::LayOutText(node, font, text, inputs, counts, characters.data(),
                            static_cast<uint32_t>(characters.size()), words.data(),
                            static_cast<uint32_t>(words.size()));
        const Fwd::TextCharacterRecord& last = characters[result.m_characters - 1];
        return last.m_x + font.GetGlyphAt(last.m_glyphIndex).m_advance;
    }

    float Reference() const
    {
        float pen = 0.0f;
        for (wchar_t c : text)
            pen += font.GetGlyph(static_cast<uint32_t>(c))->m_advance;
        return pen;
    }

    Core::Font font{16, 1.0f};
    Scenegraph::TextNode node;
    Fwd::TextLayoutInputs inputs;
    Fwd::TextLayoutCounts counts;
    std::wstring text;
    std::vector<Fwd::TextCharacterRecord> characters;
    std::vector<Fwd::TextWordRecord> words;
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

void BM_Layout_Ours(benchmark::State& state)
{
    Setup& setup = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.Ours());
    state.SetLabel("goal: time<=5");
}

void BM_Layout_Reference(benchmark::State& state)
{
    Setup& setup = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.Reference());
}

} // namespace

BENCHMARK(BM_Layout_Ours)->Name("text/layout10k/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Layout_Reference)->Name("text/layout10k/ref")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
