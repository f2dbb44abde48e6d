/*
 * Draws the sprite as a relief in immediate mode OpenGL, one textured triangle strip for each
 * column of the grid. Draw asks Heights for the grid, and Heights returns the kept one unless
 * something it was worked out from has changed, in which case Relief averages the depth map again.
 * Grid point (c, r) lies at index c + r * 101 in both Relief and Draw, so the two must agree on
 * that layout.
 */
#include "MeshDrawer.h"

#include "ImageProcessor.h"

#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>

namespace
{
// The factors 0.01f, 0.02f, 50 and 100 further down assume this value and must change with it.
constexpr int meshCells = 100;
}

const std::vector<float>& MeshDrawer::Heights(const DrawContext& context)
{
    const ImageProcessor* p = context.processor;
    const Image* depth = p->GetImage(ImageType::Depth);
    const std::uint64_t depthRevision = depth ? depth->GetRevision() : 0;
    // The revision catches edits made inside the same image, which the pointers alone would miss.
    // An empty grid means nothing has been worked out yet.
    if (processor == p && depthImage == depth && revision == depthRevision &&
        depthMultiplier == context.depthMultiplier && window == context.window && !heights.empty())
        return heights;
    // Without a depth map the sprite is a flat sheet, all heights 0. The returned reference shows
    // new values once a later call refills the grid.
    heights =
        depth ? Relief(*depth, context.window, context.depthMultiplier)
              : std::vector<float>(static_cast<std::size_t>(meshCells + 1) * (meshCells + 1), 0);
    processor = p;
    depthImage = depth;
    revision = depthRevision;
    depthMultiplier = context.depthMultiplier;
    window = context.window;
    return heights;
}

std::vector<float> MeshDrawer::Relief(const Image& depth, const TextureWindow& window,
                                      float multiplier)
{
    const int points = meshCells + 1;
    std::vector<float> grid(static_cast<std::size_t>(points) * points, 0);
    // The depth slot holds the relief on one 0 to 1 scale whether it was generated,
    // loaded or painted; the working pyramid's units differ between those.
    const int w = depth.Width(), h = depth.Height();
    if (w <= 0 || h <= 0)
        return grid;
    const std::vector<float> red = depth.ReadFineRed();
    const float scale = ReliefScale * multiplier;
    // The cell of pixels a grid point stands for, half a step of the grid to either side.
    const float stepX = (w - 1) * std::fabs(window.u1 - window.u0) / meshCells;
    const float stepY = (h - 1) * std::fabs(window.v1 - window.v0) / meshCells;
    const int halfX = static_cast<int>(stepX / 2), halfY = static_cast<int>(stepY / 2);
    std::vector<double> columns(static_cast<std::size_t>(w) + 1);
    for (int r = 0; r < points; ++r)
    {
        // Adding 0.5 before the cast rounds to the nearest pixel row.
        const int y = static_cast<int>((h - 1) * window.V(r * 0.01f) + 0.5f);
        const int y0 = std::max(0, y - halfY), y1 = std::min(h - 1, y + halfY);
        // Running sums along the row of the cell's column totals.
        columns[0] = 0;
        // With these sums each of the row's 101 means costs one subtraction, however wide the
        // cells are: columns[x] holds the total of all pixel columns left of x.
        for (int x = 0; x < w; ++x)
        {
            double sum = 0;
            for (int yy = y0; yy <= y1; ++yy)
                sum += red[static_cast<std::size_t>(x) + static_cast<std::size_t>(yy) * w];
            columns[static_cast<std::size_t>(x) + 1] = columns[static_cast<std::size_t>(x)] + sum;
        }
        for (int col = 0; col < points; ++col)
        {
            const int x = static_cast<int>((w - 1) * window.U(col * 0.01f) + 0.5f);
            const int x0 = std::max(0, x - halfX), x1 = std::min(w - 1, x + halfX);
            // Cells are cut off at the edges of the map, so the divisor is the number of pixels
            // really summed. With w = 201, column 25 averages x = 49 to 51, while column 0 has
            // only x = 0 and 1.
            const double mean = (columns[static_cast<std::size_t>(x1) + 1] -
                                 columns[static_cast<std::size_t>(x0)]) /
                                (static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1));
            grid[static_cast<std::size_t>(col + r * points)] = static_cast<float>(mean) * scale;
        }
    }
    return grid;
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
        // x runs from -a at c = 0 to a at c = 100; y runs from 1 at r = 0 down to -1, because v
        // grows downwards.
        gl->glVertex3f((c - 50) * 2 * a / 100, -(r - 50) * 0.02f,
                       z[static_cast<std::size_t>(c + r * points)]);
    };
    // Each strip repeats the two points shared by neighbouring rows; the triangles this adds have
    // no area and draw nothing.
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
