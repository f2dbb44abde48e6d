// The preview camera: pixel-to-world mapping, zoom limits, resize and the collapsed widget.
#include "Camera.h"

#include <gtest/gtest.h>

#include <cmath>

// Reset shows 4 x 2 world units, so a pixel of the 800 x 400 widget spans 0.005 and its centre
// lies 0.0025 inside: the left edge gives -2 + 0.0025 = -1.9975. Pixel y runs down, world y up. At
// 90 degrees (x, y) becomes (y, -x), so (0.9975, 0.0025) turns into (0.0025, -0.9975).
TEST(CameraTest, PixelToWorld)
{
    struct
    {
        int px, py;
        float rotation;
        float x, y;
    } cases[] = {
        {0, 0, 0, -1.9975f, 0.9975f},
        {799, 399, 0, 1.9975f, -0.9975f},
        // The pixel under world (1, 0) at rotation 0 turns into the sprite's frame.
        {599, 199, 90, 0.0025f, -0.9975f},
    };
    for (const auto& c : cases)
    {
        Camera camera(800, 400);
        camera.Reset();
        const Vector2D p = camera.GetPositionFromPixel(c.px, c.py, c.rotation);
        EXPECT_NEAR(p.x, c.x, 1e-3f) << c.px << "," << c.py << " at " << c.rotation;
        EXPECT_NEAR(p.y, c.y, 1e-3f) << c.px << "," << c.py << " at " << c.rotation;
    }
}

// A step beyond a limit leaves the height as it was instead of clamping it. Width must follow at
// the widget's 2:1 ratio.
TEST(CameraTest, ZoomBounds)
{
    struct
    {
        float startHeight;
        float dh;
        float height;
    } cases[] = {
        {2, -1.5f, 0.5f}, // four wheel notches in
        {2, -1.95f, 2},   // would reach 0.05: refused whole
        {2, 349, 2},      // 351 exceeds the limit
        {2, 348, 350},    // the bound itself is accepted
        {0.6f, -0.5f, 0.1f},
    };
    for (const auto& c : cases)
    {
        Camera camera(800, 400);
        camera.SetHeight(c.startHeight);
        camera.Zoom(c.dh);
        EXPECT_NEAR(camera.height, c.height, 1e-4f) << c.startHeight << " + " << c.dh;
        EXPECT_NEAR(camera.width, 2 * camera.height, 1e-4f);
    }
}

TEST(CameraTest, ResizeKeepsHeightAndCentre)
{
    // A new camera has height 2, so zooming by 1 gives 3, and the 300 x 600 widget makes the width
    // 3 * 0.5 = 1.5. The left edge is 0.5 - 0.75 and the top -0.25 + 1.5.
    Camera camera(800, 400);
    camera.Pan(Vector2D(0.5f, -0.25f));
    camera.Zoom(1);
    camera.Resize(300, 600);
    EXPECT_FLOAT_EQ(camera.height, 3);
    EXPECT_FLOAT_EQ(camera.width, 1.5f);
    EXPECT_FLOAT_EQ(camera.centre.x, 0.5f);
    EXPECT_FLOAT_EQ(camera.centre.y, -0.25f);
    EXPECT_FLOAT_EQ(camera.GetLeftExtreme(), -0.25f);
    EXPECT_FLOAT_EQ(camera.GetTopExtreme(), 1.25f);
    camera.Reset();
    EXPECT_FLOAT_EQ(camera.width, 1);
    EXPECT_FLOAT_EQ(camera.centre.x, 0);
}

TEST(CameraTest, CollapsedWidgetKeepsAspect)
{
    Camera camera(800, 400);
    // A zero height gives no usable ratio, so the earlier 2:1 stays in force until the next real
    // size. Reset brings the height back to 2, hence 2 * 600 / 200 = 6 at the end.
    camera.Resize(800, 0);
    EXPECT_FLOAT_EQ(camera.GetAspectRatio(), 2);
    EXPECT_FLOAT_EQ(camera.width, 4);
    camera.Zoom(1);
    camera.Reset();
    EXPECT_FLOAT_EQ(camera.width, 4);
    const Vector2D p = camera.GetPositionFromPixel(0, 0, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    camera.Resize(600, 200);
    EXPECT_FLOAT_EQ(camera.width, 6);
}
