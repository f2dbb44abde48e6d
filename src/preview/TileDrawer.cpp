/*
 * Draws 25 quads edge to edge, filling x from -5a to 5a and y from -5 to 5.
 */
#include "TileDrawer.h"

#include <QOpenGLFunctions_2_1>

void TileDrawer::Draw(const DrawContext& context)
{
    QOpenGLFunctions_2_1* gl = context.gl;
    const float a = context.aspect;
    for (int i = -2; i <= 2; ++i)
    {
        for (int j = -2; j <= 2; ++j)
        {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            gl->glBegin(GL_TRIANGLE_STRIP);
            // Coordinates run on across seams: tile j = 1 ends at y = 1 with t = 0, just where
            // tile j = 0 begins.
            gl->glTexCoord2f(fi, -fj);
            gl->glVertex2f((2 * fi - 1) * a, 2 * fj + 1);
            gl->glTexCoord2f(fi + 1, -fj);
            gl->glVertex2f((2 * fi + 1) * a, 2 * fj + 1);
            gl->glTexCoord2f(fi, 1 - fj);
            gl->glVertex2f((2 * fi - 1) * a, 2 * fj - 1);
            gl->glTexCoord2f(fi + 1, 1 - fj);
            gl->glVertex2f((2 * fi + 1) * a, 2 * fj - 1);
            gl->glEnd();
        }
    }
}
