#pragma once

#include "EdgeFlags.h"
#include "Image.h"

#include <cstdint>
#include <memory>
#include <vector>

class DepthEditorEdgeSelect;

// Edges drawn between neighbouring pixels of a W x H map: each pixel owns the boundary
// to its right neighbour and the one to the neighbour below (in the last column and row:
// the boundary that wraps around to column or row 0). Also keeps an image of the edges
// for the preview: red for a right edge, green for a lower one.
class EdgeArray
{
public:
    EdgeArray();
    // withImage false: a scratch array for a detector, with no edge image to keep.
    EdgeArray(int width, int height, bool withImage = true);
    ~EdgeArray();
    EdgeArray(const EdgeArray&) = delete;
    EdgeArray& operator=(const EdgeArray&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }

    // Discards every edge.
    void Resize(int newWidth, int newHeight);
    void ClearEdges();

    bool Right(int x, int y) const { return right[Index(x, y)] != 0; }
    bool Lower(int x, int y) const { return lower[Index(x, y)] != 0; }
    void SetRight(int x, int y, bool on) { right[Index(x, y)] = on ? 1 : 0; }
    void SetLower(int x, int y, bool on) { lower[Index(x, y)] = on ? 1 : 0; }
    std::uint8_t* RightFlags() { return right.data(); }
    std::uint8_t* LowerFlags() { return lower.data(); }
    const std::uint8_t* RightFlags() const { return right.data(); }
    const std::uint8_t* LowerFlags() const { return lower.data(); }
    // The view depth refinement reads; valid until the array is resized or destroyed.
    EdgeFlags Flags() const;

    // The detectors only add edges. They work at this array's size: the image is sampled
    // with its own clamped addressing, so an image of another size never reads or writes
    // outside either buffer. A mask, when given, holds W x H values; only pixels whose
    // value exceeds 0.01 are examined.
    void CreateFromNormalMap(const Image& image, float threshold, const float* mask);
    void CreateFromDiffuseMap(const Image& image, float threshold, const float* mask);
    void CreateFromDiffuseMapAlpha(const Image& image, const float* mask);
    void CreateFromSilhouette(const Image& image, float threshold, const float* mask);

    // ORs the other array's edges into this one. Refused (false, nothing changed) when
    // the sizes differ.
    bool AddOtherEdgeArray(const EdgeArray& other);
    // Clears every edge segment that touches no other segment, reporting each change to
    // the recorder first when one is given.
    void RemoveSpecks(DepthEditorEdgeSelect* recorder);

    const Image& GetImage() const { return *image; }
    void UpdateImage();
    void UpdateImageBlock(int x0, int y0, int blockWidth, int blockHeight);
    void UpdateImagePixel(int x, int y);

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
    template <typename Fires> void Detect(const Image& image, const float* mask, Fires fires);
    bool IsRightSpeck(int x, int y) const;
    bool IsLowerSpeck(int x, int y) const;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> right;
    std::vector<std::uint8_t> lower;
    bool keepImage = true;
    std::unique_ptr<Image> image;
};
