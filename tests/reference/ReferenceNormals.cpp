/*
 * Rebuilds a surface normal for each pixel from the red channel of images lit from different
 * sides. A first pass stores the raw x and y slopes in normal level 0 and finds the steepest one;
 * a second pass needs that maximum to correct the slopes, then adds z, tilts and normalises in
 * place. The coarser levels and the stored Normal and NormalOpacity images are both derived from
 * the finished level 0, so they have to come last.
 */
#include "ReferenceNormals.h"

#include "MathFunctions.h"
#include "TransformMatrix.h"

#include <cmath>

namespace
{
// Each coarse normal is the normalised sum of a 2 x 2 block one level finer. Levels must be built
// in ascending order because each reads the one before it, and the finer level must be at least 2w
// by 2h.
void ReferenceCalculateNormalMips(ImageProcessor& p)
{
    for (int level = 1; level < p.GetMipCount(); ++level)
    {
        const int w = p.LevelWidth(level), h = p.LevelHeight(level);
        const int fw = p.LevelWidth(level - 1);
        std::vector<Vector3D>& fine = p.NormalLevel(level - 1);
        std::vector<Vector3D>& coarse = p.NormalLevel(level);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
            {
                Vector3D sum = fine[(2 * x) + (2 * y) * fw];
                sum += fine[(2 * x + 1) + (2 * y) * fw];
                sum += fine[(2 * x) + (2 * y + 1) * fw];
                sum += fine[(2 * x + 1) + (2 * y + 1) * fw];
                // Opposing normals can cancel: two of (1, 0, 0) and two of (-1, 0, 0) sum to zero,
                // which has no direction to normalise. Such blocks face straight out instead.
                if (sum.GetMagnitude() < 0.04f)
                    sum = Vector3D(0, 0, 1);
                else
                    sum.Normalise();
                coarse[x + y * w] = sum;
            }
    }
}

// Flipping changes only the stored images, turning a green of 0.25 into 0.75; the normal levels
// keep their original y.
void ReferencePopulateNormalMap(ImageProcessor& p, bool flipY)
{
    const int w = p.GetWidth(), h = p.GetHeight();
    auto normal = std::make_unique<Image>(w, h);
    auto opacity = std::make_unique<Image>(w, h);
    const bool diffuseLoaded = p.IsLoaded(ImageType::Diffuse);
    const Image* diffuse = p.GetImage(ImageType::Diffuse);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            Colour c;
            c.SetFromNormal(p.NormalLevel(0)[x + y * w]);
            if (flipY)
                c.g = 1 - c.g;
            normal->SetPixel(x, y, c);
            // The alpha is replaced only after the Normal image has taken its pixel, so the
            // diffuse alpha reaches NormalOpacity alone.
            c.a = diffuseLoaded ? diffuse->GetPixel(x, y).a : 1;
            opacity->SetPixel(x, y, c);
        }
    p.StoreImage(ImageType::Normal, std::move(normal));
    p.StoreImage(ImageType::NormalOpacity, std::move(opacity));
}
} // namespace

// Needs a diffuse image, at least one of Left and Right, and at least one of Top and Bottom,
// because the final branch of each pair reads its image without testing that it is loaded.
void ReferenceGenerateNormals(ImageProcessor& p, float bend, float rotationDirection,
                              float rotationAmount, bool flatFix, bool flipY)
{
    p.InitialiseArrays();
    const int w = p.GetWidth(), h = p.GetHeight();
    const Image* diffuse = p.GetImage(ImageType::Diffuse);
    const bool masking = diffuse->Width() == w && diffuse->Height() == h;
    const bool hasLeft = p.IsLoaded(ImageType::Left), hasRight = p.IsLoaded(ImageType::Right);
    const bool hasTop = p.IsLoaded(ImageType::Top), hasBottom = p.IsLoaded(ImageType::Bottom);
    const bool hasFront = p.IsLoaded(ImageType::Front);
    auto brightness = [&p](ImageType t, int x, int y) { return p.GetImage(t)->GetPixel(x, y).r; };
    auto transparent = [&](int x, int y) { return masking && diffuse->GetPixel(x, y).a == 0; };
    std::vector<Vector3D>& level0 = p.NormalLevel(0);

    float maxFlat = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            float left, right, top, bottom;
            if (hasLeft && hasRight)
            {
                left = brightness(ImageType::Left, x, y);
                right = brightness(ImageType::Right, x, y);
            }
            else if (hasLeft)
            {
                // A missing side is taken as the complement of the loaded one: left = 0.3 gives
                // right = 0.7 and a slope of 0.4.
                left = brightness(ImageType::Left, x, y);
                right = 1 - left;
            }
            else
            {
                right = brightness(ImageType::Right, x, y);
                left = 1 - right;
            }
            if (hasTop && hasBottom)
            {
                top = brightness(ImageType::Top, x, y);
                bottom = brightness(ImageType::Bottom, x, y);
            }
            else if (hasTop)
            {
                top = brightness(ImageType::Top, x, y);
                bottom = 1 - top;
            }
            else
            {
                bottom = brightness(ImageType::Bottom, x, y);
                top = 1 - bottom;
            }
            // Brighter on the right gives positive x and brighter on top positive y. The zero z is
            // a placeholder until the second pass.
            level0[x + y * w] = Vector3D(right - left, top - bottom, 0);
            // Masked pixels are left out so that the background cannot set the scale for the
            // visible surface.
            if (!transparent(x, y))
            {
                const Vector3D& n = level0[x + y * w];
                float m = std::sqrt(n.x * n.x + n.y * n.y);
                if (m > maxFlat)
                    maxFlat = m;
            }
        }
    // Scales the steepest slope to 0.9, so a maximum of 0.45 gives 2. If no slope was found the
    // division yields infinity, and the finite test below switches the correction off.
    const float multiplier = 0.9f / maxFlat;
    const bool fix = flatFix && !hasFront && std::isfinite(multiplier);

    TransformMatrix tilt;
    // The tilt axis lies in the image plane, a quarter turn behind the requested direction: a
    // direction of 90 degrees gives the x axis. The factor converts degrees to radians.
    const float axisAngle = (rotationDirection - 90) * 0.017453333f;
    tilt.MakeRotationAboutAxis(Vector3D(std::cos(axisAngle), std::sin(axisAngle), 0),
                               rotationAmount * 0.017453333f);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            Vector3D& n = level0[x + y * w];
            if (transparent(x, y))
            {
                n = Vector3D(0, 0, 1);
                continue;
            }
            float nx = n.x, ny = n.y;
            if (fix)
            {
                // Diagonal slopes get nearly the full multiplier and axis-aligned ones about two
                // thirds of it. With multiplier 2 and slope (0.2, 0.1), t = 0.333 * 2.5 = 0.8325
                // and s = 1.8325, giving about (0.366, 0.183). The zero case avoids 0 / 0.
                float a = FAbs(nx), b = FAbs(ny);
                float t;
                if (a == 0 && b == 0)
                    t = 0.999f;
                else if (a < b)
                    t = 0.333f * (2 + a / b);
                else
                    t = 0.333f * (2 + b / a);
                float s = t * multiplier + (1 - t);
                nx *= s;
                ny *= s;
            }
            float z;
            if (hasFront)
            {
                z = brightness(ImageType::Front, x, y);
            }
            else
            {
                // Without a front image z completes a unit vector, so (0.6, 0) gives 0.8. Slopes
                // can be longer than 1, as (1, 1) is, and the upper cut-off keeps the root's
                // argument positive.
                float m = std::sqrt(nx * nx + ny * ny);
                if (m < 0.01f)
                    z = 1;
                else if (m > 0.99f)
                    z = 0;
                else
                    z = std::sqrt(1 - nx * nx - ny * ny);
            }
            // Scaling z before normalising sets the steepness: a smaller z leans the normal
            // further over.
            z *= bend;
            if (!hasFront)
                z *= 0.6f;
            Vector3D v(nx, ny, z);
            v *= tilt;
            // Tested after the tilt, so vectors too short to normalise and non-finite ones both
            // end up facing straight out.
            if (v.GetMagnitude() < 0.01f || !std::isfinite(v.GetMagnitude()))
                v = Vector3D(0, 0, 1);
            else
                v.Normalise();
            n = v;
        }
    ReferenceCalculateNormalMips(p);
    ReferencePopulateNormalMap(p, flipY);
}
