#include "fwd/ShaderSemantics.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

using namespace Orvane;

TEST(ShaderSemanticsTest, EveryNameMapsToItsRowAndRowsAreDistinct)
{
    uint32_t count = 0;
    const Fwd::ShaderSemanticName* names = Fwd::GetShaderSemanticNames(count);
    ASSERT_EQ(count, 344u);
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(names[i].m_name);
        EXPECT_EQ(Fwd::LookupShaderSemantic(names[i].m_name), names[i].m_id);
        EXPECT_NE(names[i].m_id, 0u);
        EXPECT_LT(names[i].m_id, static_cast<uint32_t>(Fwd::kSemanticCount));
        ids.insert(names[i].m_id);
    }
    EXPECT_EQ(ids.size(), 260u);
}

TEST(ShaderSemanticsTest, LetterCaseIsIgnoredAndAliasesShareOneId)
{
    const uint32_t id = Fwd::LookupShaderSemantic("worldviewproj");
    EXPECT_EQ(id, Fwd::kSemanticWorldViewProjection);
    for (const char* name : {"WorldViewProjection", "WORLDVIEWPROJECTION", "worldViewProj", "WORLDVIEWPROJ"})
        EXPECT_EQ(Fwd::LookupShaderSemantic(name), id) << name;
    EXPECT_EQ(Fwd::LookupShaderSemantic("eyepos"), Fwd::LookupShaderSemantic("CameraPosition"));
    EXPECT_EQ(Fwd::LookupShaderSemantic("OBJECTVERTEXBUFFER"), Fwd::LookupShaderSemantic("deformedvertexbuffer"));
    // Separate semantics with the same value are separate ids.
    EXPECT_NE(Fwd::LookupShaderSemantic("VIEWPORTSIZE"), Fwd::LookupShaderSemantic("screenresolution"));
}

TEST(ShaderSemanticsTest, TextsThatNameNoStandardSemantic)
{
    for (const char* text : {"world ", " world", "worl", "worldx", "", "CLONECOUNTBUFFER", "NUMCLONEINSTANCES",
                             "INPUTTEXTURE"})
        EXPECT_EQ(Fwd::LookupShaderSemantic(text), 0u) << '"' << text << '"';
    EXPECT_EQ(Fwd::LookupShaderSemantic(nullptr), 0u);
}
