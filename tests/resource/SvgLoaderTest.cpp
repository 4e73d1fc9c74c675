// The SVG shape loader (fills, strokes, inherited paint, the tessellator's errors) and the
// object's SVG load.

#include "CpuLoaderHandler.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/SvgLoader.h"
#include "resource/SvgShapeSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

std::string Svg(const std::string& body, const std::string& rootAttributes = "")
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\"" +
           rootAttributes + ">\n" + body + "\n</svg>\n";
}

struct Shapes {
    bool Load(const std::string& text)
    {
        Orvane::Test::WriteBytes(folder.Native("drawing.svg"), text);
        return Res::LoadSvgShapes(set, folder.Path("drawing.svg"));
    }
    uint32_t Points() const { return set.m_points.GetCount(); }
    uint32_t Triangles() const { return set.m_triangles.GetCount(); }
    uint32_t Records() const { return set.m_shapeRecords.GetCount(); }
    const Res::SvgShapeRecord& Record(uint32_t r) const { return *set.m_shapeRecords.At(r); }
    const Res::SvgPoint& Point(uint32_t p) const { return *set.m_points.At(p); }

    float Cross(const Res::SvgTriangle& t) const
    {
        const Res::SvgPoint& a = Point(t.m_indices[0]);
        const Res::SvgPoint& b = Point(t.m_indices[1]);
        const Res::SvgPoint& c = Point(t.m_indices[2]);
        return (b.m_x - a.m_x) * (c.m_y - a.m_y) - (b.m_y - a.m_y) * (c.m_x - a.m_x);
    }
    // The area a record's triangles cover (they do not overlap in a fill).
    float Area(uint32_t r) const
    {
        float area = 0.0f;
        for (uint32_t t = Record(r).m_firstTriangle; t < Record(r).m_firstTriangle + Record(r).m_triangleCount; ++t)
            area += 0.5f * std::fabs(Cross(*set.m_triangles.At(t)));
        return area;
    }
    bool Covers(uint32_t r, float x, float y) const
    {
        for (uint32_t t = Record(r).m_firstTriangle; t < Record(r).m_firstTriangle + Record(r).m_triangleCount; ++t) {
            const Res::SvgTriangle& tri = *set.m_triangles.At(t);
            bool inside = true;
            for (int e = 0; e < 3; ++e) {
                const Res::SvgPoint& a = Point(tri.m_indices[e]);
                const Res::SvgPoint& b = Point(tri.m_indices[(e + 1) % 3]);
                inside = inside && (b.m_x - a.m_x) * (y - a.m_y) - (b.m_y - a.m_y) * (x - a.m_x) >= 0.0f;
            }
            if (inside)
                return true;
        }
        return false;
    }
    std::vector<float> Colour(uint32_t r) const
    {
        return {Record(r).m_colour, Record(r).m_colour + 4};
    }

    TempFolder folder;
    Res::SvgShapeSet set;
};

TEST(SvgShapeLoader, AFilledSquareIsFivePointsCoveredByTrianglesInBlueGreenRedOrder)
{
    Shapes shapes;
    ASSERT_TRUE(shapes.Load(Svg("<path d=\"M0 0 H10 V10 H0 Z\" fill=\"#ff0000\"/>")));
    EXPECT_EQ(shapes.set.m_name, shapes.folder.Path("drawing.svg"));
    // The first corner again at the end.
    ASSERT_EQ(shapes.Points(), 5u);
    EXPECT_FLOAT_EQ(shapes.Point(4).m_x, 0.0f);
    EXPECT_FLOAT_EQ(shapes.Point(4).m_y, 0.0f);
    ASSERT_EQ(shapes.Records(), 1u);
    EXPECT_EQ(shapes.Record(0).m_firstPoint, 0u);
    EXPECT_EQ(shapes.Record(0).m_pointCount, 5u);
    EXPECT_EQ(shapes.Record(0).m_triangleCount, shapes.Triangles());
    EXPECT_GE(shapes.Triangles(), 2u);
    EXPECT_NEAR(shapes.Area(0), 100.0f, 1e-3f);
    EXPECT_EQ(shapes.Colour(0), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));

    // Its stroke comes second, in a record of its own: 8 more points and 8 triangles.
    Shapes both;
    ASSERT_TRUE(
        both.Load(Svg("<path d=\"M0 0 H10 V10 H0 Z\" fill=\"#ff0000\" stroke=\"#0000ff\" stroke-width=\"2\"/>")));
    ASSERT_EQ(both.Records(), 2u);
    EXPECT_EQ(both.Colour(0), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(both.Colour(1), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(both.Record(1).m_firstPoint, 5u);
    EXPECT_EQ(both.Record(1).m_pointCount, 8u);
    EXPECT_EQ(both.Record(1).m_firstTriangle, both.Record(0).m_triangleCount);
    EXPECT_EQ(both.Record(1).m_triangleCount, 8u);
}

TEST(SvgShapeLoader, StrokesAddAPairPerOutlinePointAndTwoTrianglesPerSegment)
{
    struct Case {
        const char* name;
        const char* path;
        uint32_t points;
        uint32_t triangles;
    };
    const Case cases[] = {
        {"closed square", "M0 0 H10 V10 H0 Z", 8, 8},
        {"open square: three segments and the end pair", "M0 0 H10 V10 H0", 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shapes shapes;
        ASSERT_TRUE(shapes.Load(Svg(std::string("<path d=\"") + c.path +
                                    "\" fill=\"none\" stroke=\"#00ff00\" stroke-width=\"2\"/>")));
        ASSERT_EQ(shapes.Records(), 1u);
        EXPECT_EQ(shapes.Points(), c.points);
        EXPECT_EQ(shapes.Triangles(), c.triangles);
        EXPECT_EQ(shapes.Colour(0), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
        // The corner (10, 0) of the square gets the pair across its outgoing segment.
        EXPECT_FLOAT_EQ(shapes.Point(2).m_x, 8.0f);
        EXPECT_FLOAT_EQ(shapes.Point(3).m_x, 12.0f);
    }

    // Across a 45-degree segment the pair lies 2w apart, perpendicular to it.
    Shapes shapes;
    ASSERT_TRUE(shapes.Load(Svg("<polyline points=\"0,0 10,10 20,0\" fill=\"none\" stroke=\"red\" "
                                "stroke-width=\"1.5\"/>")));
    ASSERT_EQ(shapes.Points(), 6u);
    const float dx = shapes.Point(1).m_x - shapes.Point(0).m_x;
    const float dy = shapes.Point(1).m_y - shapes.Point(0).m_y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 3.0f, 1e-5f);
    EXPECT_NEAR(dx + dy, 0.0f, 1e-5f);

    // A lone segment, strokes up to 0.01 wide and shapes painting nothing add nothing.
    Shapes nothing;
    ASSERT_TRUE(nothing.Load(Svg("<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" fill=\"none\" stroke=\"red\"/>"
                                 "<path d=\"M0 0 H10 V10 Z\" fill=\"none\" stroke=\"red\" stroke-width=\"0.01\"/>"
                                 "<path d=\"M0 0 H10 V10 Z\" fill=\"none\"/>")));
    EXPECT_EQ(nothing.Points(), 0u);
    EXPECT_EQ(nothing.Triangles(), 0u);
    // The stroke record is still made, with no triangles.
    EXPECT_EQ(nothing.Records(), 1u);
}

TEST(SvgShapeLoader, FillsAreNonZeroAndEveryTriangleFacesOneWay)
{
    Shapes shapes;
    // A self-crossing star (its centre is wound twice), a circle drawn from arcs, and a
    // stroked curve; fill before stroke for the last shape.
    ASSERT_TRUE(shapes.Load(Svg("<polygon points=\"50,0 79,90 2,35 98,35 21,90\" fill=\"blue\" "
                                "fill-rule=\"evenodd\"/>"
                                "<circle cx=\"200\" cy=\"50\" r=\"40\" fill=\"#00ff00\"/>"
                                "<path d=\"M300 0 Q350 100 400 0 T500 0 A20 30 0 0 1 520 40\" fill=\"#808080\" "
                                "stroke=\"black\" stroke-width=\"3\"/>")));
    ASSERT_EQ(shapes.Records(), 4u);
    EXPECT_TRUE(shapes.Covers(0, 50.0f, 50.0f));
    EXPECT_FALSE(shapes.Covers(0, 5.0f, 5.0f));
    // The circle's outline is flattened finely enough to cover nearly all of its area.
    EXPECT_NEAR(shapes.Area(1), 3.14159265f * 1600.0f, 30.0f);
    EXPECT_TRUE(shapes.Covers(1, 200.0f, 50.0f));
    EXPECT_GT(shapes.Record(2).m_triangleCount, 0u);
    EXPECT_GT(shapes.Record(3).m_triangleCount, 0u);
    EXPECT_EQ(shapes.Colour(3), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(shapes.Record(3).m_firstPoint, shapes.Record(2).m_firstPoint + shapes.Record(2).m_pointCount);
    for (uint32_t t = 0; t < shapes.Triangles(); ++t)
        EXPECT_GE(shapes.Cross(*shapes.set.m_triangles.At(t)), 0.0f) << "triangle " << t;
}

TEST(SvgShapeLoader, ShapesInheritPaintOpacityVisibilityAndTransformsFromTheirGroups)
{
    Shapes shapes;
    ASSERT_TRUE(shapes.Load(Svg(
        "<defs><linearGradient id=\"base\"><stop offset=\"0\" style=\"stop-color:#0000ff;stop-opacity:0.5\"/>"
        "<stop offset=\"1\" stop-color=\"red\"/></linearGradient>"
        "<linearGradient id=\"linked\" xlink:href=\"#base\"/></defs>"
        "<g fill=\"#ff0000\" stroke-width=\"4\" opacity=\"0.5\" transform=\"translate(100 0) scale(2)\">"
        "  <rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
        "  <g style=\"fill:url(#linked)\"><rect x=\"0\" y=\"20\" width=\"10\" height=\"10\" fill-opacity=\"0.5\"/></g>"
        "  <rect x=\"0\" y=\"40\" width=\"10\" height=\"10\" visibility=\"hidden\"/>"
        "  <g display=\"none\"><rect x=\"0\" y=\"60\" width=\"10\" height=\"10\"/></g>"
        "  <g color=\"#00ff00\"><rect x=\"0\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" "
        "stroke=\"currentColor\"/></g>"
        "</g>"
        "<rect width=\"25.4mm\" height=\"1in\" y=\"300\" fill=\"url(#missing) #ffffff\"/>")));
    ASSERT_EQ(shapes.Records(), 4u);
    // Inherited red at half opacity, moved and scaled.
    EXPECT_EQ(shapes.Colour(0), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.5f}));
    EXPECT_FLOAT_EQ(shapes.Point(0).m_x, 100.0f);
    EXPECT_NEAR(shapes.Area(0), 400.0f, 1e-2f);
    // The gradient takes its first stop through the reference: blue, stop opacity 0.5 times
    // fill opacity 0.5 (in bytes), times the group's 0.5.
    const std::vector<float> gradient = shapes.Colour(1);
    EXPECT_FLOAT_EQ(gradient[0], 1.0f);
    EXPECT_FLOAT_EQ(gradient[2], 0.0f);
    EXPECT_NEAR(gradient[3], 0.125f, 0.005f);
    // The hidden and the undisplayed rectangles are skipped; the stroke takes the inherited
    // colour property and the width 4 scaled by 2.
    EXPECT_EQ(shapes.Colour(2), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f}));
    const Res::SvgPoint& a = shapes.Point(shapes.Record(2).m_firstPoint);
    const Res::SvgPoint& b = shapes.Point(shapes.Record(2).m_firstPoint + 1);
    EXPECT_NEAR(std::hypot(a.m_x - b.m_x, a.m_y - b.m_y), 16.0f, 1e-4f);
    // Absolute units at 96 dpi; a reference to nothing takes its fallback colour.
    EXPECT_NEAR(shapes.Area(3), 96.0f * 96.0f, 0.5f);
    EXPECT_EQ(shapes.Colour(3), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(SvgShapeLoader, ViewBoxFitsTheViewport)
{
    Shapes shapes;
    // Links group their shapes like <g>.
    ASSERT_TRUE(shapes.Load(Svg("<a href=\"#x\"><rect x=\"10\" y=\"10\" width=\"10\" height=\"10\"/></a>",
                                " width=\"200\" height=\"100\" viewBox=\"10 10 10 10\"")));
    ASSERT_EQ(shapes.Records(), 1u);
    // Scaled by 10 and centred across the wider viewport.
    EXPECT_FLOAT_EQ(shapes.Point(0).m_x, 50.0f);
    EXPECT_FLOAT_EQ(shapes.Point(0).m_y, 0.0f);
    EXPECT_NEAR(shapes.Area(0), 10000.0f, 0.5f);
}

TEST(SvgShapeLoader, FilesThatDrawNothing)
{
    Shapes missing;
    EXPECT_FALSE(Res::LoadSvgShapes(missing.set, missing.folder.Path("absent.svg")));
    EXPECT_EQ(missing.set.m_name, missing.folder.Path("absent.svg"));

    const std::string texts[] = {"", "not xml at all", "<html><body/></html>", "<svg><rect width=\"10\"",
                                 Svg("<path d=\"M0 0\" fill=\"red\"/><rect width=\"bad\" height=\"1\"/>")};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Shapes shapes;
        EXPECT_TRUE(shapes.Load(text));
        EXPECT_EQ(shapes.Points(), 0u);
        EXPECT_EQ(shapes.Triangles(), 0u);
    }
}

TEST(SvgShapeLoader, DocumentsNestedBeyondAnyDrawingAreRefusedBeforeTheParserRecursesThroughThem)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    Shapes shapes;
    LogCapture log;
    EXPECT_TRUE(shapes.Load(Svg("<path d=\"M0 0 H10 V10 Z\" fill=\"red\"/>" + deep)));
    EXPECT_EQ(shapes.Points(), 0u);
    EXPECT_TRUE(log.Contains("not an SVG drawing: "));

    // Drawings nested as deep as editors make them still load.
    std::string groups;
    for (int i = 0; i < 100; ++i)
        groups += "<g transform=\"translate(1 0)\">";
    groups += "<path d=\"M0 0 H10 V10 Z\" fill=\"red\"/>";
    for (int i = 0; i < 100; ++i)
        groups += "</g>";
    Shapes nested;
    ASSERT_TRUE(nested.Load(Svg(groups)));
    ASSERT_EQ(nested.Records(), 1u);
    EXPECT_FLOAT_EQ(nested.Point(0).m_x, 100.0f);
}

TEST(SvgShapeLoader, AShapeTheTessellatorRefusesIsDroppedWithOneLogLine)
{
    Shapes shapes;
    LogCapture log;
    // Coordinates beyond what the tessellator takes.
    ASSERT_TRUE(shapes.Load(Svg("<path d=\"M1e39 0 H10 V10 Z\" fill=\"red\" stroke=\"red\"/>"
                                "<path d=\"M0 0 H10 V10 H0 Z\" fill=\"#0000ff\"/>"
                                "<path d=\"M1e39 0 H10 V10 Z\" fill=\"none\" stroke=\"red\"/>"
                                "<path d=\"M0 0 H10 V10 Z\" fill=\"none\" stroke=\"red\" stroke-width=\"1e308in\"/>")));
    // Strokes alone out of range (outline or width) add records without geometry.
    ASSERT_EQ(shapes.Records(), 3u);
    EXPECT_EQ(shapes.Record(2).m_pointCount, 0u);
    EXPECT_EQ(shapes.Record(0).m_firstPoint, 0u);
    EXPECT_EQ(shapes.Record(0).m_firstTriangle, 0u);
    EXPECT_EQ(shapes.Record(1).m_pointCount, 0u);
    EXPECT_EQ(shapes.Points(), 5u);
    EXPECT_EQ(shapes.Colour(0), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    int lines = 0;
    for (const auto& record : log.Records())
        if (record.file == "SVGLoader")
            ++lines;
    EXPECT_EQ(lines, 1);
}

// ---- the object's SVG load ---------------------------------------------------------------

struct SvgLoad {
    SvgLoad() : handler(new Orvane::Test::CpuLoaderHandler()), object(new Res::Object())
    {
        handler->m_importSettings = &options;
    }
    ~SvgLoad()
    {
        object->Release();
        handler->Release();
    }
    bool Load(const std::string& text)
    {
        Orvane::Test::WriteBytes(folder.Native("drawing.svg"), text);
        return object->LoadSVG(folder.Path("drawing.svg"), handler, nullptr);
    }

    TempFolder folder;
    Res::ObjectLoadOptions options;
    Orvane::Test::CpuLoaderHandler* handler;
    Res::Object* object;
};

TEST(ObjectSvgLoad, OneCentredLayerWithShapesStackedInDepth)
{
    const std::string drawing = Svg("<path d=\"M0 0 H10 V10 H0 Z\" fill=\"red\"/>"
                                    "<path d=\"M20 0 H30 V10 H20 Z\" fill=\"blue\"/>");
    for (const bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flip Z" : "as drawn");
        SvgLoad load;
        load.options.m_sceneScale = 2.0f;
        load.options.m_flipZAxis = flip ? 1 : 0;
        ASSERT_TRUE(load.Load(drawing));
        EXPECT_EQ(load.object->GetName(), load.folder.Path("drawing.svg"));
        ASSERT_EQ(load.object->GetSurfaces().size(), 1u);
        EXPECT_EQ(load.object->GetSurfaces()[0].m_name, "Default");
        ASSERT_EQ(load.object->GetLayers().size(), 1u);
        const Res::ObjectLayer& layer = *load.object->GetLayers()[0];
        EXPECT_EQ(layer.m_name, "Layer1");
        EXPECT_EQ(layer.m_number, 0);
        EXPECT_EQ(layer.m_pointCount, 10u);
        ASSERT_EQ(layer.m_meshes.size(), 1u);
        EXPECT_EQ(layer.m_meshes[0]->m_material, &load.object->GetSurfaces()[0]);
        ASSERT_EQ(layer.m_vertices.size(), 10u);
        // Mean of the ten points: (14, 4). Point 0 is (0, 0); point 5 starts the second shape.
        EXPECT_FLOAT_EQ(layer.m_vertices[0].m_position[0], -14.0f * 0.01f * 2.0f);
        EXPECT_FLOAT_EQ(layer.m_vertices[0].m_position[1], 4.0f * 0.01f * 2.0f);
        EXPECT_FLOAT_EQ(layer.m_vertices[0].m_position[2], 0.0f);
        EXPECT_FLOAT_EQ(layer.m_vertices[5].m_position[2], (flip ? 0.001f : -0.001f) * 2.0f);
    }
}

TEST(ObjectSvgLoad, FailsWithoutShapesOrImportProperties)
{
    {
        SvgLoad load;
        EXPECT_FALSE(load.Load(Svg("<g/>")));
        EXPECT_TRUE(load.object->GetLayers().empty());
    }
    {
        SvgLoad load;
        EXPECT_FALSE(load.object->LoadSVG(load.folder.Path("absent.svg"), load.handler, nullptr));
    }
    {
        SvgLoad load;
        load.handler->m_importSettings = nullptr;
        LogCapture log;
        EXPECT_FALSE(load.Load(Svg("<path d=\"M0 0 H10 V10 H0 Z\" fill=\"red\"/>")));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].expression, "importProperties");
        EXPECT_EQ(log.Records()[0].text, "Error: import properties must be supplied.");
        EXPECT_TRUE(load.object->GetSurfaces().empty());
    }
}

} // namespace
