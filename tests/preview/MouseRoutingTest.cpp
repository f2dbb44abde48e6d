// Mouse input through the light tool and the core into the preview, and the light's own
// movement. No GL: the core, its preview and the tools must work without a display.
#include "LightIcons.h"
#include "LightTool.h"
#include "LightingPreview.h"
#include "MoveLightTool.h"
#include "ProcessorFixture.h"
#include "VantorCore.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
// Test fixture that joins a real core to its preview, without a GL context. Tests feed input
// through the core or a tool and read the result from the preview's light and camera. In the fresh
// 800 x 400 view a world unit is 200 px, the origin lies at pixel (400, 200) and world y points
// up.
struct Routed : ::testing::Test
{
    VantorCore core{TestResourcePath()};
    // Declared after the core because members are initialised in declaration order and this
    // reference comes out of the core.
    LightingPreview& preview = *core.GetLightingPreviewPointer();

    // The table tests also call this by hand before each case. It restores the view's size and
    // camera only, so a test that moves the light or sets a switch has to put that back itself.
    void SetUp() override
    {
        preview.Resize(800, 400);
        core.ResetCamera();
    }
    // Uses the camera as it is at the time of the call, so the same pixel gives another point
    // after a pan. In the fresh view pixel (200, 150) is (-1, 0.25).
    Vector2D World(int x, int y) const
    {
        return preview.camera.GetPositionFromPixel(x, y, preview.display.rotation);
    }
};
} // namespace

TEST_F(Routed, LeftDragMovesTheLight)
{
    core.SetLightZPosition(0.4f);
    // Button 0 is the left one, 1 the right and 2 the middle; the last argument is false for a
    // press and true for a release.
    core.ReceiveMouseButton(100, 100, 0, false);
    core.ReceiveMousePosition(200, 150);
    const Vector2D expected = World(200, 150);
    EXPECT_FLOAT_EQ(preview.lighting.firstLight().position.x, expected.x);
    EXPECT_FLOAT_EQ(preview.lighting.firstLight().position.y, expected.y);
    EXPECT_FLOAT_EQ(preview.lighting.firstLight().position.z, 0.4f);
    // The left drag must not pan as well.
    EXPECT_FLOAT_EQ(preview.camera.centre.x, 0);
    // Released: the light stays where the drag ended.
    core.ReceiveMouseButton(200, 150, 0, true);
    core.ReceiveMousePosition(700, 300);
    EXPECT_FLOAT_EQ(preview.lighting.firstLight().position.x, expected.x);
}

TEST_F(Routed, RightDragPansByTheCursorsWorldMotion)
{
    // Mouse tracking delivers the move onto the press point first.
    core.ReceiveMousePosition(400, 200);
    core.ReceiveMouseButton(400, 200, 1, false);
    // Taken before the pan, since the same call afterwards would already see the moved camera.
    const Vector2D before = World(400, 200);
    core.ReceiveMousePosition(500, 260);
    // 100 px right and 60 px down at 200 px per unit: the picture follows the cursor.
    EXPECT_NEAR(preview.camera.centre.x, -0.5f, 1e-5f);
    // World y points up while pixel y points down, so dragging the picture 60 px down raises the
    // centre by 60 / 200 = 0.3.
    EXPECT_NEAR(preview.camera.centre.y, 0.3f, 1e-5f);
    EXPECT_NEAR(World(500, 260).x, before.x, 1e-5f);
    EXPECT_NEAR(World(500, 260).y, before.y, 1e-5f);
    const Vector3D light = preview.lighting.firstLight().position;
    // The light's starting x: panning leaves the light where it was.
    EXPECT_FLOAT_EQ(light.x, -0.7f);
}

TEST_F(Routed, ButtonsAndDepthEditing)
{
    struct
    {
        const char* name;
        std::vector<int> pressed;
        bool depthEditing;
        bool lightMoves;
        bool heightChanges;
    } cases[] = {
        {"both buttons zoom", {0, 1}, false, false, true},
        {"middle button reaches nothing", {2}, false, false, false},
        {"left drag while depth editing", {0}, true, false, false},
    };
    for (const auto& c : cases)
    {
        // All cases share one core, and the zoom case changes the camera's height, so each case
        // starts again from the fresh view.
        SetUp();
        preview.display.depthEditing = c.depthEditing;
        core.ReceiveMousePosition(400, 200);
        for (int button : c.pressed)
            core.ReceiveMouseButton(400, 200, button, false);
        // Read after the presses, so that only the effect of the following move is judged. That
        // move is purely vertical, which is why comparing the light's y is enough.
        const Vector3D light = preview.lighting.firstLight().position;
        const float height = preview.camera.height;
        core.ReceiveMousePosition(400, 100);
        EXPECT_EQ(preview.lighting.firstLight().position.y != light.y, c.lightMoves) << c.name;
        EXPECT_EQ(preview.camera.height != height, c.heightChanges) << c.name;
        for (int button : c.pressed)
            core.ReceiveMouseButton(400, 100, button, true);
    }
}

// A full turn takes 1200 units of dt on a circle of radius 1.5. The vertical orbit keeps the Z
// setting as the light's z, while the horizontal one turns it into y with its sign reversed: a
// setting of 0.5 gives y = -0.5.
TEST(LightAnimation, OrbitsAndHeldButton)
{
    struct
    {
        const char* name;
        AnimationType type;
        float dt;
        bool leftHeld;
        Vector3D expected;
    } cases[] = {
        {"vertical orbit, a quarter turn", VerticalOrbit, 300, false, {1.5f, 0, 0.5f}},
        {"horizontal orbit, half a turn", HorizontalOrbit, 600, false, {0, -0.5f, -1.5f}},
        {"held left button overrides the orbit", VerticalOrbit, 300, true, {0.25f, -0.5f, 0.5f}},
        {"no animation stays put", NoAnimation, 300, false, {-0.7f, 0.7f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        // A new preview for each case, so that no orbit time carries over.
        LightingPreview preview(nullptr);
        preview.SetLightZPosition(0.5f);
        preview.SetLightAnimation(c.type);
        // In world units, not pixels: the held-button case expects the light at exactly these
        // values, with z from the setting.
        preview.input.cursorPosition = Vector2D(0.25f, -0.5f);
        preview.input.leftButtonDown = c.leftHeld;
        preview.StepFrame(c.dt);
        EXPECT_NEAR(preview.lighting.firstLight().position.x, c.expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(preview.lighting.firstLight().position.y, c.expected.y, 1e-3f) << c.name;
        EXPECT_NEAR(preview.lighting.firstLight().position.z, c.expected.z, 1e-3f) << c.name;
    }
}

TEST(LightAnimation, LightZWhileOrbitingOnlyChangesTheSetting)
{
    LightingPreview preview(nullptr);
    preview.SetLightAnimation(HorizontalOrbit);
    const float z = preview.lighting.firstLight().position.z;
    preview.SetLightZPosition(-0.6f);
    EXPECT_FLOAT_EQ(preview.lighting.firstLight().position.z, z);
    // The next frame brings the new setting in: y becomes -(-0.6) = 0.6 whatever the angle, so a
    // short step will do.
    preview.StepFrame(16);
    EXPECT_FLOAT_EQ(preview.lighting.firstLight().position.y, 0.6f);
    // A higher light has a larger icon: 1/8 at z = 1 against 1/12 at z = -1.
    EXPECT_NEAR(LightIcons::HalfSize(1), 0.125, 1e-12);
    EXPECT_NEAR(LightIcons::HalfSize(-1), 1.0 / 12, 1e-12);
}

TEST(CorePreview, FollowsTheSelectedSet)
{
    VantorCore core(TestResourcePath());
    core.LoadDefaultSet();
    EXPECT_EQ(core.GetLightingPreviewPointer()->processor, core.GetCurrentProcessor());
    // The core's flag is the reverse of the preview's: locked there means not unlocked here.
    core.SetAmbientColourLock(true);
    EXPECT_FALSE(core.GetLightingPreviewPointer()->lighting.ambientColoursUnlocked());
    core.SetNormalsFlippedYStatus(true);
    EXPECT_TRUE(core.GetLightingPreviewPointer()->display.normalsFlippedY);
}

namespace
{
PreviewPointerEvent At(int x, int y, PreviewPointerEvent::Button button)
{
    PreviewPointerEvent e;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}
} // namespace

TEST_F(Routed, LightToolEventsTakeTheCoresPath)
{
    LightTool tool(&core);
    struct
    {
        const char* name;
        PreviewPointerEvent::Button button;
        bool lightMoves;
        float centreX; // after dragging 100 px to the right
    } cases[] = {
        {"left drag moves the light", PreviewPointerEvent::Left, true, 0},
        {"right drag pans", PreviewPointerEvent::Right, false, -0.5f},
        {"other buttons reach nothing", PreviewPointerEvent::NoButton, false, 0},
    };
    for (const auto& c : cases)
    {
        SetUp();
        // SetUp() leaves the light alone. After the left drag it stands at x = 0.5, just where
        // pixel (500, 200) lies in the last case, which would then wrongly count as moved.
        preview.lighting.firstLight().position = Vector3D(-0.7f, 0.7f, 1);
        tool.Move(At(400, 200, PreviewPointerEvent::NoButton));
        tool.Press(At(400, 200, c.button));
        // The move carries no button, so what it does has to follow from the earlier press.
        tool.Move(At(500, 200, PreviewPointerEvent::NoButton));
        EXPECT_EQ(preview.lighting.firstLight().position.x == World(500, 200).x, c.lightMoves)
            << c.name;
        EXPECT_NEAR(preview.camera.centre.x, c.centreX, 1e-5f) << c.name;
        tool.Release(At(500, 200, c.button));
        EXPECT_FALSE(preview.input.leftButtonDown || preview.input.rightButtonDown) << c.name;
    }
}

// A notch is 120 units of delta and changes the height by 0.75, so 240 takes 2 to 0.5. Part
// notches are cut towards zero: -119 gives none, not one.
TEST(LightToolWheel, ZoomsInWholeNotchesWithinTheCamerasBounds)
{
    struct
    {
        float startHeight;
        int delta;
        float height;
    } cases[] = {
        {2, 240, 0.5f},
        {2, -240, 3.5f},
        {2, 60, 2},
        {2, -119, 2},
        {2, 0, 2},
        // A zoom past either bound is refused whole.
        {0.5f, 120, 0.5f},
        {349.5f, -120, 349.5f},
    };
    for (const auto& c : cases)
    {
        Camera camera(800, 400);
        camera.SetHeight(c.startHeight);
        LightTool::WheelZoom(camera, c.delta);
        EXPECT_FLOAT_EQ(camera.height, c.height) << c.startHeight << " by " << c.delta;
        // The width keeps the view's 2:1 shape, also when the zoom was refused.
        EXPECT_FLOAT_EQ(camera.width, 2 * camera.height) << c.startHeight << " by " << c.delta;
    }
}

TEST_F(Routed, MoveToolSelectsByIconAndDragsTheSelectedLight)
{
    PreviewLighting& lighting = preview.lighting;
    Light second = lighting.firstLight();
    second.position = Vector3D(1, 0, 1);
    lighting.lights().Add(second);
    // Indices start at 0, so -1 stands for a callback that has not come.
    int told = -1;
    preview.lightSelected = [&told](int index) { told = index; };
    MoveLightTool tool(&core);
    const Vector3D first = lighting.firstLight().position;
    // The reverse of World() for the unmoved camera; it stays valid because nothing in this test
    // pans or zooms. The second light at (1, 0) gives (600, 200).
    auto pixelOf = [](const Vector3D& p)
    {
        // 200 px per unit, the origin at the centre of the 800 x 400 view.
        return std::make_pair(static_cast<int>(400 + p.x * 200), static_cast<int>(200 - p.y * 200));
    };

    // A press on the second light's icon, a little off its centre, selects it.
    auto [x, y] = pixelOf(second.position);
    tool.Move(At(x + 5, y + 3, PreviewPointerEvent::NoButton));
    tool.Press(At(x + 5, y + 3, PreviewPointerEvent::Left));
    EXPECT_EQ(lighting.SelectedIndex(), 1);
    EXPECT_EQ(told, 1);
    // Dragged, it moves with the cursor, keeping its offset and height; light 1 stays,
    // also through the frames while the button is held.
    tool.Move(At(x + 45, y - 37, PreviewPointerEvent::NoButton));
    // A frame with the left button held can pull light 1 to the cursor, as the orbit test's
    // held-button case shows; here it must not.
    preview.StepFrame(16);
    // The cursor went 40 px right and 40 px up, which is 0.2 units each way. A light that jumped
    // to the cursor would be at x = 1.225 instead.
    EXPECT_NEAR(lighting.lights()[1].position.x, 1.2f, 1e-5f);
    EXPECT_NEAR(lighting.lights()[1].position.y, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(lighting.lights()[1].position.z, 1);
    EXPECT_FLOAT_EQ(lighting.firstLight().position.x, first.x);
    EXPECT_FLOAT_EQ(lighting.firstLight().position.y, first.y);
    tool.Release(At(x + 45, y - 37, PreviewPointerEvent::Left));

    // A press away from every icon keeps the selection, and the drag still moves it.
    told = -1;
    tool.Move(At(100, 350, PreviewPointerEvent::NoButton));
    tool.Press(At(100, 350, PreviewPointerEvent::Left));
    tool.Move(At(120, 350, PreviewPointerEvent::NoButton));
    tool.Release(At(120, 350, PreviewPointerEvent::Left));
    EXPECT_EQ(told, -1);
    EXPECT_EQ(lighting.SelectedIndex(), 1);
    // The drag is relative: 20 px add 0.1 to 1.2, though the cursor is far from the light.
    EXPECT_NEAR(lighting.lights()[1].position.x, 1.3f, 1e-5f);

    // Hidden icons cannot be clicked.
    lighting.settings.showLight = false;
    std::tie(x, y) = pixelOf(first);
    tool.Move(At(x, y, PreviewPointerEvent::NoButton));
    tool.Press(At(x, y, PreviewPointerEvent::Left));
    tool.Release(At(x, y, PreviewPointerEvent::Left));
    // Light 1's icon would be at this pixel, so a working click would have selected index 0.
    EXPECT_EQ(lighting.SelectedIndex(), 1);

    // The light tool again: its drags move light 1, whichever light is selected.
    LightTool light(&core);
    light.Move(At(300, 100, PreviewPointerEvent::NoButton));
    light.Press(At(300, 100, PreviewPointerEvent::Left));
    light.Move(At(320, 120, PreviewPointerEvent::NoButton));
    light.Release(At(320, 120, PreviewPointerEvent::Left));
    // Unlike the move tool, this one puts the light right at the cursor.
    EXPECT_FLOAT_EQ(lighting.firstLight().position.x, World(320, 120).x);
    EXPECT_NEAR(lighting.lights()[1].position.x, 1.3f, 1e-5f);
}

TEST(LightAnimation, OnlyLightOneOrbits)
{
    LightingPreview preview(nullptr);
    Light still;
    still.position = Vector3D(0.3f, -0.4f, 0.9f);
    preview.lighting.lights().Add(still);
    // The selection is on the second light, yet the orbit below must take light 1.
    preview.lighting.selectedLight = 1;
    preview.SetLightAnimation(VerticalOrbit);
    preview.StepFrame(300);
    EXPECT_NEAR(preview.lighting.firstLight().position.x, 1.5f, 1e-3f);
    EXPECT_EQ(preview.lighting.lights()[1], still);
    // The Z slider works on the selected light; light 1's height stays the orbit's.
    preview.SetSelectedLightZ(-0.5f);
    EXPECT_FLOAT_EQ(preview.lighting.lights()[1].position.z, -0.5f);
    // Still the starting value: the selected light's height and the orbit's setting are kept
    // apart.
    EXPECT_FLOAT_EQ(preview.lighting.lightZSetting, 1);
}
