#pragma once

#include <cstdint>
#include <vector>

// Cuts attachments' triangles against a clipping polygon, which may be concave: the
// polygon is split into triangles and each triangle drawn is cut against those it
// overlaps, so what remains covers exactly the inside.
class SpineClipper
{
public:
    // polygon: vertexCount world points, either winding.
    void Begin(const float* polygon, int vertexCount, int endSlot);
    void End() { active = false; }
    bool Active() const { return active; }
    int EndSlot() const { return endSlot; }

    // Appends the clipped geometry of a triangle list to the out lists, its indices
    // counting from the first vertex it appends. False when every triangle lies wholly inside and
    // nothing was cut; the out lists then hold nothing new.
    bool Clip(const float* positions, const float* uvs, const uint32_t* triangles, int indexCount,
              std::vector<float>& outPositions, std::vector<float>& outUVs,
              std::vector<uint32_t>& outTriangles);

private:
    bool active = false;
    int endSlot = -1;
    std::vector<float> outline; // the polygon, counter-clockwise
    std::vector<float> pieces;  // its triangles, six floats each, counter-clockwise
    std::vector<float> scratch, cut;

    bool Inside(const float* a, const float* b, const float* c) const;
    bool PointInside(float x, float y) const;
};
