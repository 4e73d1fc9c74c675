// String, resource and divider properties, the wide-text coding and option lists.
#include "FXBaseTestUtil.h"

#include "FXBase/Property/PropertyDivider.h"
#include "FXBase/Property/PropertyOption.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"
#include "FXBase/Property/StringCoding.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Application/ResourceManager.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::CurrentDocument;
using Testing::Ref;

TEST(PropertyString, CarriageReturnPairsCollapse)
{
    std::string member = "old";
    Ref<PropertyString> p(new PropertyString());
    EXPECT_TRUE(p->Create("Text", "Hello", &member));
    EXPECT_EQ(p->GetValueString(), "Hello");

    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\r\r\nb", "a\r\nb"},
        {"\r\r\r", "\r\r"},
        {"a\rb\n\n", "a\rb\n\n"},
        {"end\r", "end\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        p->SetValueText(c.in);
        EXPECT_EQ(p->GetText(), c.out);
    }

    p->Evaluate(0.0f, false);
    EXPECT_EQ(member, "old");
    p->Evaluate(0.0f, true);
    EXPECT_EQ(member, "end\r");
    std::string out;
    EXPECT_EQ(p->GetValue(out), "end\r");

    char small[4];
    p->GetValueText(small, sizeof(small));
    EXPECT_STREQ(small, "");
    char big[8];
    p->GetValueText(big, sizeof(big));
    EXPECT_STREQ(big, "end\r");
}

TEST(StringCoding, EncodeMarksTextOutsideAscii)
{
    std::string out;
    EncodeWideString(out, L"Abc");
    EXPECT_EQ(out, "Abc");
    EncodeWideString(out, std::wstring{L'A', wchar_t(0x00E9)});
    EXPECT_EQ(out, "\xFE" "004100e9");
    EncodeWideString(out, L"");
    EXPECT_EQ(out, "");
    // A character beyond U+FFFF travels as its two UTF-16 units.
    EncodeWideString(out, std::wstring{wchar_t(0x1F600)});
    EXPECT_EQ(out, "\xFE" "d83dde00");
}

TEST(StringCoding, DecodeMarkedAndPlainText)
{
    std::wstring out;
    DecodeStringToWide(out, "\xFE" "004100e9");
    EXPECT_EQ(out, (std::wstring{L'A', wchar_t(0x00E9), L'\0'}));
    DecodeStringToWide(out, "\xFE" "00410");
    EXPECT_EQ(out, (std::wstring{L'A', L'\0'}));
    DecodeStringToWide(out, "\xFE" "00");
    EXPECT_EQ(out, (std::wstring{L'\0'}));
    DecodeStringToWide(out, "\xFE" "00G1" "00E9");
    EXPECT_EQ(out, (std::wstring{wchar_t(0x0001), wchar_t(0x00E9), L'\0'}));
    DecodeStringToWide(out, "\xFE" "d83dde00");
    EXPECT_EQ(out, (std::wstring{wchar_t(0x1F600), L'\0'}));

    // Plain strings are Windows-1252, up to the first zero byte.
    DecodeStringToWide(out, std::string("Caf\xE9 \x80\x99\x81", 8));
    EXPECT_EQ(out, (std::wstring{L'C', L'a', L'f', wchar_t(0xE9), L' ', wchar_t(0x20AC), wchar_t(0x2122),
                                 wchar_t(0x81)}));
    DecodeStringToWide(out, std::string("ab\0cd", 5));
    EXPECT_EQ(out, L"ab");
    DecodeStringToWide(out, "");
    EXPECT_EQ(out, L"");
}

TEST(StringCoding, RoundTrip)
{
    const std::wstring text{L'x', wchar_t(0x4E2D), wchar_t(0x1F600), L'y'};
    std::string stored;
    EncodeWideString(stored, text);
    std::wstring back;
    DecodeStringToWide(back, stored);
    EXPECT_EQ(back, text + L'\0');
}

// A document with resource 3 (sub-resource 2) and a placeholder resource 5.
class ResourceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ref<Resource> three(new Resource(3));
        Ref<Resource> sub(new Resource(2));
        three->AddSubResource(sub.get());
        Ref<DummyResource> dummy(new DummyResource(5));
        m_document->GetResourceManager()->AddResource(three.get());
        m_document->GetResourceManager()->AddResource(dummy.get());
        m_three = three.get();
        m_sub = sub.get();
    }

    CurrentDocument m_document;
    Resource* m_three = nullptr;
    Resource* m_sub = nullptr;
};

TEST_F(ResourceFixture, ResolvesResourcesAndSubResources)
{
    Resource* bound = reinterpret_cast<Resource*>(0x1);
    Ref<PropertyResource> p(new PropertyResource());
    p->Create("Image", "0", &bound);
    p->Evaluate(0.0f, true);
    EXPECT_EQ(bound, nullptr);

    const struct {
        const char* text;
        Resource* expected;
    } cases[] = {
        {"3", m_three}, {"131075", m_sub}, {"196611", nullptr}, {"4", nullptr}, {"5", nullptr}, {"abc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        p->SetValueString(c.text);
        bound = reinterpret_cast<Resource*>(0x1);
        p->Evaluate(0.0f, true);
        EXPECT_EQ(bound, c.expected);
        EXPECT_EQ(p->GetResource(), c.expected);
    }
    p->SetValueText("131075");
    EXPECT_EQ(p->GetValueString(), "131075");
    int32_t id = 0;
    p->GetResourceId(&id);
    EXPECT_EQ(id, 131075);

    // Without modifiers applied the member stays.
    bound = nullptr;
    p->Evaluate(0.0f, false);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(m_document->GetResourceManager()->FindResource(0), nullptr);
}

TEST_F(ResourceFixture, ReferencedDocumentsAreSearched)
{
    Document other;
    Ref<Resource> seven(new Resource(7));
    other.GetResourceManager()->AddResource(seven.get());
    m_document->AddReferencedDocument(&other);
    EXPECT_EQ(m_document->GetResourceManager()->FindResource(7), seven.get());
    // A sub-resource part names the sub-resource, never the resource itself.
    EXPECT_EQ(m_document->GetResourceManager()->FindResource(0x10007), nullptr);
    Ref<Resource> one(new Resource(1));
    seven->AddSubResource(one.get());
    EXPECT_EQ(m_document->GetResourceManager()->FindResource(0x10007), one.get());
}

TEST(PropertyDivider, LabelIsTheValue)
{
    Ref<PropertyDivider> p(new PropertyDivider());
    EXPECT_TRUE(p->Create("Advanced"));
    p->SetValueString("ignored");
    p->Evaluate(0.0f, true);
    EXPECT_EQ(p->GetValueString(), "Advanced");
    EXPECT_EQ(p->GetBoundMember(), nullptr);
    EXPECT_EQ(p->GetPropertyType(), kPropertyDivider);
}

TEST(PropertyOptionList, GrowsByDoublingAndKeepsOrder)
{
    PropertyOptionList list;
    for (int32_t i = 0; i < 17; ++i) {
        list.Add(PropertyOption(i, "Option " + std::to_string(i)));
        EXPECT_EQ(list.GetCapacity(), i < 16 ? 16u : 32u);
    }
    ASSERT_EQ(list.GetCount(), 17u);
    for (uint32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(list.Get(i).m_value, static_cast<int32_t>(i));
        EXPECT_EQ(list.Get(i).m_label, "Option " + std::to_string(i));
        EXPECT_TRUE(list.Get(i).m_name.empty());
    }
    list.Reserve(4);
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.Get(3).m_label, "Option 3");
    list.Clear();
    list.Add(PropertyOption(9, "again"));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.Get(0).m_value, 9);
    // Adding an option of the list itself while it grows.
    for (int i = 0; i < 15; ++i)
        list.Add(list.Get(0));
    list.Add(list.Get(0));
    EXPECT_EQ(list.Get(16).m_label, "again");
}

} // namespace
} // namespace Orvane::FXBase
