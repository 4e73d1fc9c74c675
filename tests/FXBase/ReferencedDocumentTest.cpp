// Referenced documents: project archives loaded from an XRefDocument element.
#include "Core/System/ZipUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "LogCapture.h"
#include "ProjectTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Orvane::FXBase {
namespace {

using Testing::CrLf;
using Testing::PlayerFactories;

constexpr const char* kPlaceholderImporter = "7B2AA553-8DAC-470E-98AB-F97C9801D1C8";

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-xref-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A project archive holding the text as its script.
void WriteArchive(const std::string& path, const std::string& script)
{
    ASSERT_TRUE(Core::ZipUtils::CreateZipFile(path));
    Core::ZipUtils::ZipFile* handle = nullptr;
    ASSERT_TRUE(Core::ZipUtils::OpenZipFileForWriting(path, &handle, true));
    ASSERT_TRUE(Core::ZipUtils::AddDataToZip(handle, script.data(), script.size() + 1, "Orvane.script"));
    delete handle; // writes the directory
}

// Resources of the given stored ids, a node whose "Image" refers to `reference`, and the
// extra elements before the scene.
std::string Project(const std::vector<int>& ids, int reference, const std::string& extra = "")
{
    std::string text = "<Orvane version=\"1\" timeBase=\"6000\" >\n" + extra;
    text += "\t<ResourceManager numResources=\"" + std::to_string(ids.size()) + "\">\n";
    for (int id : ids)
        text += "\t\t<Resource id=\"" + std::to_string(id) + "\" classId=\"" + kPlaceholderImporter +
                "\" reflectChanges=\"0\" >\n\t\t</Resource>\n";
    text += "\t</ResourceManager>\n\t<Scene name=\"S\">\n\t\t<Layer name=\"L\">\n"
            "<Effect classId=\"960B2100-3FF2-417F-B0C4-F2AE197D9AE2\" name=\"N\">\n"
            "\t<PropertyManager>\n\t\t<GRP name=\"A\">\n"
            "\t\t\t<PRP name=\"Image\" propertyType=\"2\" value=\"" +
            std::to_string(reference) +
            "\">\n\t\t\t</PRP>\n\t\t</GRP>\n\t</PropertyManager>\n</Effect>\n"
            "\t\t</Layer>\n\t</Scene>\n</Orvane>\n";
    return CrLf(text);
}

std::string ImageOf(const Document& document)
{
    return document.GetScene(0)->GetLayer(0)->GetNode(0)->FindProperty("A", "Image")->GetValueString();
}

TEST(ReferencedDocument, IdsAreOffsetAndRenumberedInItsOwnManager)
{
    PlayerFactories factories;
    TempFolder temp;
    const std::string archive = temp.Path("xref.zip");
    // The referenced project holds resource 1 and refers to it, and to an id it lacks.
    WriteArchive(archive, Project({1}, 1));
    WriteArchive(temp.Path("dangling.zip"), Project({1}, 9));

    const std::string main = Project({4, 5, 6}, 6,
                                     "\t<XRefDocuments>\n\t\t<XRefDocument filename=\"" + archive +
                                         "\"/>\n\t\t<XRefDocument filename=\"" + temp.Path("dangling.zip") +
                                         "\"/>\n\t</XRefDocuments>\n");
    Document document;
    ASSERT_TRUE(document.Initialise());
    Orvane::Test::LogCapture capture;
    ASSERT_TRUE(LoadProject(&document, main.data(), main.size())) << capture.DebugOutput();
    EXPECT_EQ(document.GetResourceManager()->GetNumResources(), 3u);
    EXPECT_EQ(ImageOf(document), "3");

    // Both were read before the main document's own resources: offset 0 each.
    ASSERT_EQ(document.GetNumReferencedDocuments(), 2u);
    Document& first = *document.GetReferencedDocument(0);
    EXPECT_EQ(first.GetFileName(), archive);
    ASSERT_EQ(first.GetResourceManager()->GetNumResources(), 1u);
    EXPECT_EQ(first.GetResourceManager()->GetResource(0)->GetId(), 1u);
    EXPECT_EQ(ImageOf(first), "1");

    // Loaded into a document whose largest id is 3 (its own) or 1 (the first reference):
    // stored ids move past 3, and the resource is numbered from 1 in its own manager.
    ASSERT_TRUE(document.LoadReferencedDocument(archive + "")) << capture.DebugOutput();
    ASSERT_TRUE(document.LoadReferencedDocument(temp.Path("dangling.zip")));
    ASSERT_EQ(document.GetNumReferencedDocuments(), 4u);
    Document& offset = *document.GetReferencedDocument(2);
    EXPECT_EQ(offset.GetResourceManager()->GetResource(0)->GetId(), 1u);
    EXPECT_EQ(ImageOf(offset), "1");
    // An id without a resource keeps the offset: 9 + 3.
    EXPECT_EQ(ImageOf(*document.GetReferencedDocument(3)), "12");

    // The main document writes its referenced documents again.
    const std::string saved = Testing::SaveText(document);
    EXPECT_NE(saved.find("\t\t<XRefDocument filename=\"" + archive + "\"/>\r\n"), std::string::npos) << saved;
}

TEST(ReferencedDocument, SelfReferenceAndBrokenArchivesAreRefused)
{
    PlayerFactories factories;
    TempFolder temp;
    const std::string self = temp.Path("self.zip");
    const std::string selfScript =
        Project({1}, 1, "\t<XRefDocuments>\n\t\t<XRefDocument filename=\"" + self + "\"/>\n\t</XRefDocuments>\n");
    WriteArchive(self, selfScript);
    WriteArchive(temp.Path("broken.zip"), "<Orvane>\r\n\t<Scene name=\"S\">\r\n");

    Document document;
    ASSERT_TRUE(document.Initialise());
    Orvane::Test::LogCapture capture;
    // The referenced document's own reference to itself is refused; it loads without it.
    ASSERT_TRUE(document.LoadReferencedDocument(self)) << capture.DebugOutput();
    EXPECT_TRUE(capture.Contains("Loading XRef document " + self + " failed"));
    ASSERT_EQ(document.GetNumReferencedDocuments(), 1u);
    EXPECT_EQ(document.GetReferencedDocument(0)->GetNumReferencedDocuments(), 0u);
    // Another spelling of the same file is the same file.
    const std::string spelled = temp.Path("spelled.zip");
    WriteArchive(spelled, Project({1}, 1, "\t<XRefDocuments>\n\t\t<XRefDocument filename=\"" + temp.Path("./spelled.zip") +
                                              "\"/>\n\t</XRefDocuments>\n"));
    ASSERT_TRUE(document.LoadReferencedDocument(spelled)) << capture.DebugOutput();
    ASSERT_EQ(document.GetNumReferencedDocuments(), 2u);
    EXPECT_EQ(document.GetReferencedDocument(1)->GetNumReferencedDocuments(), 0u);

    // The main project loaded from that path refuses it too.
    {
        capture.Clear();
        Document project;
        ASSERT_TRUE(project.Initialise());
        ASSERT_TRUE(LoadProject(&project, selfScript.data(), selfScript.size(), self));
        EXPECT_TRUE(capture.Contains("Loading XRef document " + self + " failed"));
        EXPECT_EQ(project.GetNumReferencedDocuments(), 0u);
        EXPECT_EQ(project.GetFileName(), self);
    }
    Document::SetCurrent(&document);
    capture.Clear();
    EXPECT_FALSE(document.LoadReferencedDocument(temp.Path("missing.zip")));
    EXPECT_TRUE(capture.Contains("Unable to open project file."));
    capture.Clear();
    EXPECT_FALSE(document.LoadReferencedDocument(temp.Path("broken.zip")));
    EXPECT_TRUE(capture.Contains("Invalid script in project file."));
    EXPECT_EQ(document.GetNumReferencedDocuments(), 2u);
    EXPECT_EQ(Document::GetCurrent(), &document);

    // A failed load leaves no document behind in the document list, and the referenced
    // documents go with their owner.
    const uint32_t before = Document::GetNumDocuments();
    {
        Document owner;
        ASSERT_TRUE(owner.Initialise());
        ASSERT_TRUE(owner.LoadReferencedDocument(self));
        EXPECT_EQ(Document::GetNumDocuments(), before + 2);
        EXPECT_FALSE(owner.LoadReferencedDocument(temp.Path("broken.zip")));
        EXPECT_EQ(Document::GetNumDocuments(), before + 2);
    }
    EXPECT_EQ(Document::GetNumDocuments(), before);
}

} // namespace
} // namespace Orvane::FXBase
