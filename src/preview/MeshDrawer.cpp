#include "MeshDrawer.h"

#include "ImageProcessor.h"

#include <QOpenGLFunctions_2_1>

namespace
{
constexpr int meshCells = 100;
}

const std::vector<float>& MeshDrawer::Heights(const DrawContext& context)
{
    const ImageProcessor* p = context.processor;
    const Image* depth = p->GetImage(ImageType::Depth);
    const std::uint64_t depthRevision = depth ? depth->GetRevision() : 0;
    if (processor == p && depthImage == depth && revision == depthRevision &&
        depthMultiplier == context.depthMultiplier && window == context.window && !heights.empty())
        return heights;
    const int points = meshCells + 1;
    heights.assign(static_cast<std::size_t>(points) * points, 0);
    // The depth slot holds the relief on one 0 to 1 scale whether it was generated,
    // loaded or painted; the working pyramid's units differ between those, which left
    // generated relief too shallow to see.
    const int w = depth ? depth->Width() : 0;
    const int h = depth ? depth->Height() : 0;
    const std::vector<float> red = w > 0 && h > 0 ? depth->ReadFineRed() : std::vector<float>();
    const float scale = 0.03f * context.depthMultiplier;
    for (int r = 0; r < points && !red.empty(); ++r)
        for (int col = 0; col < points; ++col)
        {
            const int x = static_cast<int>((w - 1) * context.window.U(col * 0.01f) + 0.5f);
            const int y = static_cast<int>((h - 1) * context.window.V(r * 0.01f) + 0.5f);
            heights[static_cast<std::size_t>(col + r * points)] =
                red[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w] * scale;
        }
    processor = p;
    depthImage = depth;
    revision = depthRevision;
    depthMultiplier = context.depthMultiplier;
    window = context.window;
    return heights;
}

void MeshDrawer::Draw(const DrawContext& context)
{
    QOpenGLFunctions_2_1* gl = context.gl;
    const float a = context.aspect;
    const std::vector<float>& z = Heights(context);
    const int points = meshCells + 1;
    auto vertex = [&](int c, int r)
    {
        gl->glTexCoord2f(context.window.U(c * 0.01f), context.window.V(r * 0.01f));
        gl->glVertex3f((c - 50) * 2 * a / 100, -(r - 50) * 0.02f,
                       z[static_cast<std::size_t>(c + r * points)]);
    };
    for (int i = 0; i < meshCells; ++i)
    {
        gl->glBegin(GL_TRIANGLE_STRIP);
        for (int r = 0; r < meshCells; ++r)
        {
            vertex(i, r);
            vertex(i + 1, r);
            vertex(i, r + 1);
            vertex(i + 1, r + 1);
        }
        gl->glEnd();
    }
}
