/*
 * Checks the lowest layer the preview tests stand on: first a hand-made offscreen context that
 * clears a 4 x 4 target and reads it back, then a real window whose first frame is grabbed. Both
 * tests call PreviewApplication() before they create a surface or widget, because Qt needs its
 * application object first.
 */
#include "FirstFrame.h"
#include "PreviewApplication.h"
#include "VNPreviewWindow.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

// The whole GL stack the preview relies on (context, framebuffer object, read-back)
// works on this machine's driver, sanitizers included.
TEST(GLSmokeTest, OffscreenContextClearsAFramebufferObject)
{
    PreviewApplication();
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    {
        // The inner scope destroys the framebuffer object while its context is still current,
        // before doneCurrent().
        QOpenGLFramebufferObject target(4, 4);
        ASSERT_TRUE(target.bind());
        QOpenGLFunctions* gl = context.functions();
        gl->glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        const QColor pixel = target.toImage().pixelColor(2, 1);
        // 0.25 * 255 is 63.75, so a tolerance of one covers rounding either way.
        EXPECT_NEAR(pixel.red(), 64, 1);
        EXPECT_NEAR(pixel.green(), 128, 1);
        EXPECT_NEAR(pixel.blue(), 191, 1);
        EXPECT_EQ(pixel.alpha(), 255);
    }
    context.doneCurrent();
}

TEST(GLSmokeTest, PreviewWidgetShowsItsBackground)
{
    PreviewApplication();
    VNPreviewWindow preview;
    preview.resize(32, 24);
    ASSERT_TRUE(ShowAndWaitForFirstFrame(&preview, &preview));
    const QImage frame = preview.grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.pixelColor(16, 12), QColor(255, 0, 0));
}
