#pragma once

#include "ImageProcessor.h"
#include "LightingPreview.h"
#include "LogOutput.h"
#include "RecordingLog.h"

#include <QImage>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A preview drawing into a 128 x 128 framebuffer object of an offscreen GL context, with
// white light, no ambient and a black background; skipped where there is no display.
class RenderFixture : public ::testing::Test
{
protected:
    static constexpr int size = 128;

    void SetUp() override;
    void TearDown() override;

    // Every slot blank, then a 64 x 64 set of the given maps.
    void UseMaps(const std::function<Colour(int, int)>& normal,
                 const std::function<Colour(int, int)>& depth = nullptr);
    QImage Render();
    // Runs f with no GL context current, as event handlers between frames do.
    void WithoutContext(const std::function<void()>& f);

    // The processor and preview read their shaders and blank textures from a folder of
    // the test's own (`OwnRoot()`), so a test can swap or edit the files.
    void UseOwnResources();
    QString OwnRoot() const { return ownResources.path() + "/"; }

    // Mean of the red channel over a rectangle of framebuffer pixels.
    static double MeanRed(const QImage& image, int x0, int y0, int x1, int y1);

    LogOutput log;
    RecordingLog lines;
    std::unique_ptr<ImageProcessor> processor;
    std::unique_ptr<LightingPreview> preview;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    QTemporaryDir ownResources;
};

// Normals of a hemisphere filling the image, flat outside it.
Colour HemisphereNormal(int x, int y, int size);
