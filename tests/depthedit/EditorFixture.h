#pragma once

#include "DepthEditor.h"
#include "DepthPyramid.h"
#include "Image.h"
#include "Vector2D.h"

#include <cstring>
#include <memory>
#include <vector>

// An editor on a flat depth map of its own size.
struct EditorFixture
{
    DepthPyramid depth;
    std::unique_ptr<DepthEditor> editor;
    int depthRebuilds = 0;

    EditorFixture(int width, int height)
    {
        depth.Allocate(width, height, 1);
        std::fill(depth.Level(0).begin(), depth.Level(0).end(), 0.0f);
        editor = std::make_unique<DepthEditor>(width, height, &depth);
        editor->SetDepthChangedCallback([this] { ++depthRebuilds; });
    }

    // World position of a point given in pixel units (fx, fy), as the preview passes it.
    Vector2D At(float fx, float fy) const
    {
        const float w = static_cast<float>(editor->Width()),
                    h = static_cast<float>(editor->Height());
        const float a = w / h;
        return Vector2D(fx / w * 2 * a - a, 1 - 2 * fy / h);
    }
    Vector2D Centre(int x, int y) const { return At(x + 0.5f, y + 0.5f); }

    void Click(float fx, float fy)
    {
        editor->LeftMouseClick(At(fx, fy));
        editor->LeftMouseRelease();
    }

    float Selected(int x, int y) const
    {
        return editor->GetSelection()[static_cast<std::size_t>(y) * editor->Width() + x];
    }
    float& DepthAt(int x, int y) { return depth.Row(0, y)[x]; }

    // Sets a right (lower false) or lower edge as a command would.
    void SetEdge(int x, int y, bool lower, bool on = true)
    {
        const std::uint8_t r = editor->GetEdges().Right(x, y), l = editor->GetEdges().Lower(x, y);
        const std::uint8_t right = lower ? r : on, below = lower ? on : l;
        editor->CopyEdgeBlock(x, y, 1, 1, &right, &below);
    }

    // Everything the history must give back, byte for byte.
    std::vector<unsigned char> StateBytes() const
    {
        std::vector<unsigned char> bytes;
        auto append = [&bytes](const void* p, std::size_t n)
        {
            const auto* b = static_cast<const unsigned char*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        const std::size_t n = static_cast<std::size_t>(editor->Width()) * editor->Height();
        append(editor->GetSelection().data(), n * sizeof(float));
        append(editor->GetEdges().RightFlags(), n);
        append(editor->GetEdges().LowerFlags(), n);
        append(depth.Level(0).data(), n * sizeof(float));
        return bytes;
    }
};

// An image filled with one colour.
inline Image Filled(int width, int height, const Colour& c)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, c);
    return image;
}
