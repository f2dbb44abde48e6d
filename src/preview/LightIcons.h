#pragma once

#include "Colour.h"
#include "LightList.h"
#include "Vector2D.h"

#include <algorithm>

class QOpenGLFunctions_2_1;
class QOpenGLShaderProgram;

// The lights' icons: a diamond around each light, drawn with the sprite's rotation and
// depth test, in its light's colour (dim while off). The selected light's is in the colour
// the one light's icon always had, with a small diamond of its own colour inside once
// there are several.
namespace LightIcons
{
// Half the diamond's diagonal at height z; lights far in front no longer grow.
inline double HalfSize(float z)
{
    return 0.5 / (5.0 - std::min(z, 4.0f));
}
Colour ColourOf(const Light& light, bool selected);
// The icon program (null: fixed-function colour) and its colour uniform (-1: none).
void Draw(QOpenGLFunctions_2_1& gl, QOpenGLShaderProgram* program, int colourLocation,
          const LightList& lights, int selected);
// The light whose icon is under `point` (sprite space), the nearest when icons overlap;
// -1 for none.
int At(const LightList& lights, Vector2D point);
} // namespace LightIcons
