/*
 * Draws a two-triangle strip spanning -aspect to aspect across and -1 to 1 in height, with texture
 * coordinate 0 at the top edge.
 */
#include "BillboardDrawer.h"

#include <QOpenGLFunctions_2_1>

void BillboardDrawer::Draw(const DrawContext& context)
{
    QOpenGLFunctions_2_1* gl = context.gl;
    const float a = context.aspect;
    gl->glBegin(GL_TRIANGLE_STRIP);
    gl->glTexCoord2f(0, 0);
    gl->glVertex2f(-a, 1);
    gl->glTexCoord2f(1, 0);
    gl->glVertex2f(a, 1);
    gl->glTexCoord2f(0, 1);
    gl->glVertex2f(-a, -1);
    gl->glTexCoord2f(1, 1);
    gl->glVertex2f(a, -1);
    gl->glEnd();
}
