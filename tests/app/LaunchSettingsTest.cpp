// The automatic choice of adapter, display and key display over fake adapter lists.
#include "FakeAdapters.h"
#include "app/LaunchSettings.h"

#include "d3d11/RenderDevice.h"
#include "platform/gpu/Dxgi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXApplication {
namespace {

using Rect = LaunchSettings::DisplayRect;

Rect Display(int index)
{
    return Rect{index * 1920, 0, (index + 1) * 1920, 1080};
}

class SelectOutputsTest : public ::testing::Test {
protected:
    void SetUp() override { Gpu::SetAdapterProvider(&m_fake); }
    void TearDown() override
    {
        m_device.reset();
        Gpu::SetAdapterProvider(nullptr);
    }
    // The device lists the adapters when first asked.
    void MakeDevice() { m_device = std::make_unique<D3D11::RenderDevice>(); }

    Testing::FakeAdapters m_fake;
    std::unique_ptr<D3D11::RenderDevice> m_device;
    LaunchSettings m_settings;
};

TEST_F(SelectOutputsTest, AutomaticChoiceOverTwoOutputsAndOne)
{
    m_fake.Add("Card", 2);
    m_fake.Add("Single", 1);
    MakeDevice();

    m_settings.SelectOutputs(static_cast<uint32_t>(-1), -1, -1);
    EXPECT_TRUE(m_settings.m_adapterName.empty());
    EXPECT_EQ(m_settings.m_displayName, "\\\\.\\DISPLAY1");
    EXPECT_EQ(m_settings.m_displayRect, Display(0));
    EXPECT_EQ(m_settings.m_keyDisplayIndex, 1);
    EXPECT_EQ(m_settings.m_numDisplays, 2);
    EXPECT_EQ(m_settings.m_displayRects, (std::vector<Rect>{Display(0), Display(1)}));

    LaunchSettings single;
    single.SelectOutputs(1, -1, -1);
    EXPECT_EQ(single.m_adapterName, "Single (1)");
    EXPECT_EQ(single.m_keyDisplayIndex, 0);
    EXPECT_EQ(single.m_numDisplays, 1);
}

TEST_F(SelectOutputsTest, NamesChooseAdapterAndDisplay)
{
    m_fake.Add("First", 1);
    m_fake.Add("Second", 3);
    MakeDevice();

    // The named display; the automatic key display then moves on to the next output.
    m_settings.m_adapterName = "Second (1)";
    m_settings.m_displayName = "\\\\.\\DISPLAY3";
    m_settings.SelectOutputs(static_cast<uint32_t>(-1), -1, -1);
    EXPECT_EQ(m_settings.m_adapterName, "Second (1)");
    EXPECT_EQ(m_settings.m_numDisplays, 3);
    EXPECT_EQ(m_settings.m_displayRect, Display(2));
    EXPECT_EQ(m_settings.m_keyDisplayIndex, 0);

    // A "+gpu" name that matches nothing: adapter 0, and the name stays.
    LaunchSettings unmatched;
    unmatched.m_adapterName = "Nonexistent";
    unmatched.SelectOutputs(static_cast<uint32_t>(-1), -1, -1);
    EXPECT_EQ(unmatched.m_adapterName, "Nonexistent");
    EXPECT_EQ(unmatched.m_numDisplays, 1);
    EXPECT_EQ(unmatched.m_displayName, "\\\\.\\DISPLAY1");
}

TEST_F(SelectOutputsTest, GivenIndexes)
{
    m_fake.Add("Card", 2);
    MakeDevice();

    // Chosen in the dialog, the key display stays where it was put, even on the display.
    m_settings.SelectOutputs(0, 1, 1);
    EXPECT_EQ(m_settings.m_adapterName, "Card (0)");
    EXPECT_EQ(m_settings.m_displayName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(m_settings.m_keyDisplayIndex, 1);

    // A second call appends the rectangles again.
    m_settings.SelectOutputs(0, 0, -1);
    EXPECT_EQ(m_settings.m_displayRects, (std::vector<Rect>{Display(0), Display(1), Display(0), Display(1)}));
    EXPECT_EQ(m_settings.m_keyDisplayIndex, 1);
}

TEST_F(SelectOutputsTest, IndexesOutsideTheLists)
{
    m_fake.Add("Card", 2);
    MakeDevice();

    // An adapter past the list: the name empties; displays, rectangles and count stay; the
    // key display is the given index (-1 stays -1).
    for (const int32_t key : {3, -1}) {
        SCOPED_TRACE(key);
        LaunchSettings settings;
        settings.m_adapterName = "Card (0)";
        settings.m_displayName = "kept";
        settings.SelectOutputs(5, -1, key);
        EXPECT_TRUE(settings.m_adapterName.empty());
        EXPECT_EQ(settings.m_displayName, "kept");
        EXPECT_EQ(settings.m_displayRect, Rect{});
        EXPECT_TRUE(settings.m_displayRects.empty());
        EXPECT_EQ(settings.m_numDisplays, 1);
        EXPECT_EQ(settings.m_keyDisplayIndex, key);
    }

    // A display index past the list or below -1 ("+monitor -5") names no display.
    for (const int32_t display : {2, -5}) {
        SCOPED_TRACE(display);
        LaunchSettings settings;
        settings.m_displayName = "kept";
        settings.SelectOutputs(static_cast<uint32_t>(-1), display, -1);
        EXPECT_EQ(settings.m_displayName, "kept");
        EXPECT_EQ(settings.m_displayRect, Rect{});
        EXPECT_EQ(settings.m_numDisplays, 2);
        EXPECT_EQ(settings.m_displayRects.size(), 2u);
        EXPECT_EQ(settings.m_keyDisplayIndex, 0);
    }
}

TEST_F(SelectOutputsTest, NoDeviceOrNoAdapterChangesNothing)
{
    m_fake.Add("Card", 2);
    m_settings.SelectOutputs(static_cast<uint32_t>(-1), -1, -1);
    EXPECT_TRUE(m_settings.m_displayName.empty());
    EXPECT_EQ(m_settings.m_keyDisplayIndex, -1);

    Testing::FakeAdapters none;
    Gpu::SetAdapterProvider(&none);
    MakeDevice();
    m_settings.m_adapterName = "kept";
    m_settings.SelectOutputs(0, 0, 0);
    EXPECT_EQ(m_settings.m_adapterName, "kept");
    EXPECT_TRUE(m_settings.m_displayName.empty());
    EXPECT_TRUE(m_settings.m_displayRects.empty());
    EXPECT_EQ(m_settings.m_keyDisplayIndex, -1);
}

} // namespace
} // namespace Orvane::FXApplication
