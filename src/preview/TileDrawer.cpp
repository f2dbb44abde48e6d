/*
 * Sends a grid of quads centred on the origin, one triangle strip per tile, with texture
 * coordinates that either run on from tile to tile or restart in each.
 */
#include "TileDrawer.h"

#include <QOpenGLFunctions_2_1>

void TileDrawer::Draw(const DrawContext& context)
{
    QOpenGLFunctions_2_1* gl = context.gl;
    const float a = context.aspect;
    // The whole maps repeat by wrapping; a frame of a sheet is repeated tile by tile.
    const TextureWindow& w = context.window;
    const bool whole = w.IsWhole();
    for (int i = -2; i <= 2; ++i)
    {
        for (int j = -2; j <= 2; ++j)
        {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            const float s0 = whole ? fi : w.u0, s1 = whole ? fi + 1 : w.u1;
            // t falls as y rises, so whole maps join without a seam: tile j = 1 has t = 0 at its
            // bottom edge, y = 1, just as tile 0 has at its top.
            const float t0 = whole ? -fj : w.v0, t1 = whole ? 1 - fj : w.v1;
            gl->glBegin(GL_TRIANGLE_STRIP);
            gl->glTexCoord2f(s0, t0);
            gl->glVertex2f((2 * fi - 1) * a, 2 * fj + 1);
            gl->glTexCoord2f(s1, t0);
            gl->glVertex2f((2 * fi + 1) * a, 2 * fj + 1);
            gl->glTexCoord2f(s0, t1);
            gl->glVertex2f((2 * fi - 1) * a, 2 * fj - 1);
            gl->glTexCoord2f(s1, t1);
            gl->glVertex2f((2 * fi + 1) * a, 2 * fj - 1);
            gl->glEnd();
        }
    }
}
