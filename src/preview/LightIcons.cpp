#include "LightIcons.h"

#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace LightIcons
{
Colour ColourOf(const Light& light, bool selected)
{
    if (selected)
        return Colour(1.0f, 0.85f, 0.3f);
    // The hue at full brightness: a dim light's icon still shows on a dark background.
    const Colour& c = light.colour;
    const float brightest = std::max({c.r, c.g, c.b});
    Colour shown = brightest > 0.05f ? c * (1 / brightest) : Colour(0.5f, 0.5f, 0.5f);
    if (!light.on)
        shown = shown * 0.35f;
    shown.a = 1;
    return shown;
}

void Draw(QOpenGLFunctions_2_1& gl, QOpenGLShaderProgram* program, int colourLocation,
          const LightList& lights, int selected)
{
    if (program)
        program->bind();
    else
        gl.glUseProgram(0);
    auto diamond = [&](const Vector3D& p, double d, const Colour& c, bool warm)
    {
        if (program)
        {
            if (colourLocation >= 0)
                program->setUniformValue(colourLocation, QVector3D(c.r, c.g, c.b));
        }
        else if (warm)
            gl.glColor3f(1, 1, 0.6f);
        else
            gl.glColor3f(c.r, c.g, c.b);
        const double x = p.x, y = p.y, z = p.z;
        gl.glBegin(GL_LINE_LOOP);
        gl.glVertex3d(x - d, y, z);
        gl.glVertex3d(x, y + d, z);
        gl.glVertex3d(x + d, y, z);
        gl.glVertex3d(x, y - d, z);
        gl.glEnd();
    };
    auto draw = [&](int index)
    {
        const Light& light = lights[index];
        const bool isSelected = index == selected;
        const double d = HalfSize(light.position.z);
        diamond(light.position, d, ColourOf(light, isSelected), isSelected);
        // Among several, the selected light shows its own colour inside the highlight.
        if (isSelected && lights.Count() > 1)
            diamond(light.position, d * 0.5, ColourOf(light, false), false);
    };
    // The selected icon last, over any it overlaps.
    for (int i = 0; i < lights.Count(); ++i)
        if (i != selected)
            draw(i);
    if (lights.Has(selected))
        draw(selected);
}

int At(const LightList& lights, Vector2D point)
{
    // A little beyond the outline, which is a thin line to aim at.
    const double reach = 1.25;
    int found = -1;
    double nearest = reach;
    for (int i = 0; i < lights.Count(); ++i)
    {
        const Vector3D& p = lights[i].position;
        const double distance =
            (std::fabs(point.x - p.x) + std::fabs(point.y - p.y)) / HalfSize(p.z);
        if (distance <= nearest)
        {
            nearest = distance;
            found = i;
        }
    }
    return found;
}
} // namespace LightIcons
