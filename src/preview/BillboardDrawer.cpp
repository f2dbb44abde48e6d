/*
 * Draws the sprite as a two-triangle strip, x from -aspect to aspect and y from 1 down to -1, with
 * v0 along the top edge.
 */
#include "BillboardDrawer.h"

#include <QOpenGLFunctions_2_1>

void BillboardDrawer::Draw(const DrawContext& context)
{
    QOpenGLFunctions_2_1* gl = context.gl;
    const float a = context.aspect;
    const TextureWindow& w = context.window;
    gl->glBegin(GL_TRIANGLE_STRIP);
    gl->glTexCoord2f(w.u0, w.v0);
    gl->glVertex2f(-a, 1);
    gl->glTexCoord2f(w.u1, w.v0);
    gl->glVertex2f(a, 1);
    gl->glTexCoord2f(w.u0, w.v1);
    gl->glVertex2f(-a, -1);
    gl->glTexCoord2f(w.u1, w.v1);
    gl->glVertex2f(a, -1);
    gl->glEnd();
}
