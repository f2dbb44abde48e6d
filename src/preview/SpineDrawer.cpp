#include "SpineDrawer.h"

#include <QOpenGLFunctions_2_1>

namespace
{
void SendItem(QOpenGLFunctions_2_1* gl, const SpineDrawItem& item)
{
    gl->glColor4f(item.colour[0], item.colour[1], item.colour[2], item.colour[3]);
    gl->glBegin(GL_TRIANGLES);
    for (int k = 0; k + 2 < item.triangleIndexCount; k += 3)
    {
        const uint32_t* corner = item.triangles + k;
        if (corner[0] >= static_cast<uint32_t>(item.vertexCount) ||
            corner[1] >= static_cast<uint32_t>(item.vertexCount) ||
            corner[2] >= static_cast<uint32_t>(item.vertexCount))
            continue;
        for (int c = 0; c < 3; ++c)
        {
            const size_t i = 2 * static_cast<size_t>(corner[c]);
            gl->glTexCoord2f(item.uvs[i], item.uvs[i + 1]);
            gl->glVertex2f(item.positions[i], item.positions[i + 1]);
        }
    }
    gl->glEnd();
}
} // namespace

void SpineDrawer::Draw(const DrawContext& context)
{
    if (!skeleton || !context.gl)
        return;
    QOpenGLFunctions_2_1* gl = context.gl;
    skeleton->CollectDrawList(list);
    // The list runs front to back. Every attachment lies at z = 0, so rather than have the
    // depth test keep the first fragment (which needs a depth buffer, and lets the soft
    // edges of a front attachment hide what lies behind), the skeleton is painted back to
    // front over itself. Depth is still written, so the light icon hides behind it as it
    // does behind the sprite.
    GLint depthFunction = GL_LESS;
    gl->glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    gl->glDepthFunc(GL_ALWAYS);
    int boundPage = -1;
    for (auto item = list.items.rbegin(); item != list.items.rend(); ++item)
    {
        // Each attachment is lit by its own page's maps.
        if (context.bindPage && item->page != boundPage)
        {
            context.bindPage(item->page);
            boundPage = item->page;
        }
        SendItem(gl, *item);
    }
    gl->glDepthFunc(static_cast<GLenum>(depthFunction));
    // The other drawers send no colour and rely on white.
    gl->glColor4f(1, 1, 1, 1);
}
