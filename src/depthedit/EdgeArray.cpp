/*
 * Holds two planes of edge flags and mirrors them in a preview image. The detectors share Detect,
 * which walks the pixel pairs and leaves each caller only the test for an edge. Flags and image
 * are updated separately: Resize, ClearEdges, AddOtherEdgeArray and RemoveSpecks refresh the image
 * themselves, while the detectors, the setters and writes through the flag pointers leave that to
 * the caller, through one of the UpdateImage methods.
 */
#include "EdgeArray.h"

#include "DepthEditorEdgeSelect.h"

#include <cmath>

namespace
{
constexpr float MaskFloor = 0.01f;

// Maps each channel from 0..1 to -1..1, so the colour (0.5, 0.5, 1) becomes the vector (0, 0, 1).
Vector3D DecodedNormal(const Colour& c)
{
    Vector3D n(2 * c.r - 1, 2 * c.g - 1, 2 * c.b - 1);
    // A zero vector stays zero: dividing it by its length gives NaNs.
    if (n.GetMagnitude() > 0)
        n.Normalise();
    return n;
}

// Takes the colour by value because AlphaMult changes it in place, and the detectors pass const
// references.
Colour Premultiplied(Colour c)
{
    c.AlphaMult();
    return c;
}

// Wraps a neighbour coordinate one step past either end.
int Around(int v, int n)
{
    if (v < 0)
        return n - 1;
    if (v >= n)
        return 0;
    return v;
}
} // namespace

EdgeArray::EdgeArray() : image(std::make_unique<Image>(0, 0)) {}

EdgeArray::EdgeArray(int width, int height, bool withImage) : keepImage(withImage)
{
    Resize(width, height);
}

EdgeArray::~EdgeArray() = default;

void EdgeArray::Resize(int newWidth, int newHeight)
{
    // If either side is zero or less, both become 0: a request for 5 x -1 gives an empty 0 x 0
    // array.
    width = newWidth > 0 && newHeight > 0 ? newWidth : 0;
    height = width > 0 ? newHeight : 0;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // This may reallocate, so pointers taken earlier from RightFlags, LowerFlags or Flags must be
    // fetched again.
    right.assign(n, 0);
    lower.assign(n, 0);
    // An array that keeps no image still gets a 0 x 0 one, so GetImage has an object to return.
    image = std::make_unique<Image>(keepImage ? width : 0, keepImage ? height : 0);
    UpdateImage();
}

void EdgeArray::ClearEdges()
{
    std::fill(right.begin(), right.end(), 0);
    std::fill(lower.begin(), lower.end(), 0);
    UpdateImage();
}

EdgeFlags EdgeArray::Flags() const
{
    EdgeFlags flags;
    flags.width = width;
    flags.height = height;
    flags.right = right.data();
    flags.lower = lower.data();
    return flags;
}

template <typename Fires>
void EdgeArray::Detect(const Image& source, const float* mask, Fires fires)
{
    // Column by column, as the pairs are defined; GetPixel clamps, so the last column and
    // row of a clamped image compare a pixel with itself.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            // Only the first pixel of a pair is tested, so an edge can still be set toward a
            // neighbour that the mask leaves out.
            if (mask && !(mask[Index(x, y)] > MaskFloor))
                continue;
            const Colour p = source.GetPixel(x, y);
            if (fires(p, source.GetPixel(x + 1, y)))
                right[Index(x, y)] = 1;
            if (fires(p, source.GetPixel(x, y + 1)))
                lower[Index(x, y)] = 1;
        }
}

void EdgeArray::CreateFromNormalMap(const Image& source, float threshold, const float* mask)
{
    // A smaller dot product means a wider angle: with threshold 0.5, normals more than 60 degrees
    // apart make an edge. A zero normal gives 0 against anything, which fires for every positive
    // threshold.
    Detect(source, mask,
           [threshold](const Colour& p, const Colour& q)
           { return threshold > Vector3D::DotProduct(DecodedNormal(p), DecodedNormal(q)); });
}

void EdgeArray::CreateFromDiffuseMap(const Image& source, float threshold, const float* mask)
{
    Detect(source, mask,
           [threshold](const Colour& p, const Colour& q)
           {
               // The three channel differences are summed, so opaque greys of 0.2 and 0.4 differ
               // by about 0.6, not 0.2.
               const Colour a = Premultiplied(p), b = Premultiplied(q);
               return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) >
                      threshold;
           });
}

void EdgeArray::CreateFromDiffuseMapAlpha(const Image& source, const float* mask)
{
    // What counts is whether alpha is above zero, not how much it differs: 0 beside 0.01 makes an
    // edge, 0.01 beside 1 does not.
    Detect(source, mask, [](const Colour& p, const Colour& q) { return (p.a > 0) != (q.a > 0); });
}

void EdgeArray::CreateFromSilhouette(const Image& source, float threshold, const float* mask)
{
    // Only the red channel is compared.
    Detect(source, mask,
           [threshold](const Colour& p, const Colour& q)
           { return std::fabs(p.r - q.r) > threshold; });
}

bool EdgeArray::AddOtherEdgeArray(const EdgeArray& other)
{
    if (other.width != width || other.height != height)
        return false;
    for (std::size_t i = 0; i < right.size(); ++i)
    {
        right[i] = (right[i] | other.right[i]) ? 1 : 0;
        lower[i] = (lower[i] | other.lower[i]) ? 1 : 0;
    }
    UpdateImage();
    return true;
}

// The segment under (x, y) touches these at its two ends.
bool EdgeArray::IsLowerSpeck(int x, int y) const
{
    // Six other segments meet the two ends. The sixth, Right(x, y), is not asked here because
    // RemoveSpecks has already found it off.
    const int xr = Around(x + 1, width), xl = Around(x - 1, width), yd = Around(y + 1, height);
    return !Lower(xr, y) && !Right(x, yd) && !Right(xl, y) && !Lower(xl, y) && !Right(xl, yd);
}

// The segment right of (x, y) touches these at its two ends.
bool EdgeArray::IsRightSpeck(int x, int y) const
{
    // Likewise Lower(x, y) is left out, as the caller knows it is off. Neighbours wrap, so a
    // segment in the top row is checked against the bottom row.
    const int xr = Around(x + 1, width), yu = Around(y - 1, height), yd = Around(y + 1, height);
    return !Right(x, yd) && !Lower(xr, y) && !Lower(x, yu) && !Right(x, yu) && !Lower(xr, yu);
}

void EdgeArray::RemoveSpecks(DepthEditorEdgeSelect* recorder)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            // Clearing during the scan cannot turn a later segment into a speck, since a removed
            // segment touched no other.
            const bool l = Lower(x, y), r = Right(x, y);
            if (l == r)
                continue; // none, or two segments meeting at this pixel's corner
            const bool isLower = l;
            if (isLower ? !IsLowerSpeck(x, y) : !IsRightSpeck(x, y))
                continue;
            // The recorder must be told before the flag is cleared below: it ignores a flag that
            // already has the requested value, so the change would be missing from its undo data.
            if (recorder)
                recorder->SelectPixel(x, y, isLower, false);
            if (isLower)
                SetLower(x, y, false);
            else
                SetRight(x, y, false);
            UpdateImagePixel(x, y);
        }
}

void EdgeArray::UpdateImage()
{
    // Resize sets both sides to 0 together, so testing the width is enough.
    if (!keepImage || width == 0)
        return;
    const std::uint8_t* rights = right.data();
    const std::uint8_t* lowers = lower.data();
    const int w = width;
    image->WriteColourRows(
        [rights, lowers, w](int y, Colour* row)
        {
            const std::size_t at = static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                row[x] = Colour(rights[at + x] ? 1.0f : 0.0f, lowers[at + x] ? 1.0f : 0.0f, 0, 1);
        });
}

void EdgeArray::UpdateImageBlock(int x0, int y0, int blockWidth, int blockHeight)
{
    // UpdateImagePixel drops coordinates outside the array, so the block may overhang it.
    for (int y = y0; y < y0 + blockHeight; ++y)
        for (int x = x0; x < x0 + blockWidth; ++x)
            UpdateImagePixel(x, y);
}

void EdgeArray::UpdateImagePixel(int x, int y)
{
    if (!keepImage || x < 0 || y < 0 || x >= width || y >= height)
        return;
    image->SetPixel(x, y, Colour(Right(x, y) ? 1.0f : 0.0f, Lower(x, y) ? 1.0f : 0.0f, 0, 1));
}
