#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpineAtlasRegion;
struct SpineBone;
class SpineSkeleton;

enum class SpineAttachmentType
{
    Region,
    Mesh, // weighted or not; a linked mesh becomes one once its parent is found
    LinkedMesh,
    BoundingBox,
    Path,
    Clipping,
    Point
};

// One attachment of a skin. Regions and meshes carry geometry and texture coordinates;
// the other kinds are kept for counting and are never drawn.
class SpineAttachment
{
public:
    SpineAttachmentType type = SpineAttachmentType::Region;
    bool linked = false;         // read as a linked mesh
    bool legacyWeighted = false; // read from an older weighted-mesh type
    std::string name;
    std::string path; // the atlas region's name
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const SpineAtlasRegion* region = nullptr;

    // Region attachments, in skeleton units.
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    float width = 32.0f, height = 32.0f;

    // Meshes. Weighted: bones holds, per vertex, its bone count and then that many bone
    // indices, and vertices holds x, y, weight per bone; otherwise vertices holds x, y
    // per vertex in the slot's bone's space.
    bool weighted = false;
    int vertexCount = 0;
    std::vector<int> bones;
    std::vector<float> vertices;
    std::vector<float> regionUVs; // 0..1 over the original image, v down
    std::vector<uint32_t> triangles;
    std::string parentMesh, parentSkin; // linked meshes

    // Page texture coordinates: four for a region (bottom left, top left, top right,
    // bottom right), one per vertex for a mesh.
    std::vector<float> uvs;

    bool IsDrawn() const;
    // Two floats per vertex: four for a region, vertexCount for a mesh.
    int WorldVertexCount() const;
    void ComputeWorldVertices(const SpineSkeleton& skeleton, const SpineBone& bone,
                              float* out) const;
    // Texture coordinates from the region (none: a unit square), page size in pixels.
    void UpdateUVs(int pageWidth, int pageHeight);
    // Takes the geometry of the mesh this linked mesh follows.
    void CopyGeometryFrom(const SpineAttachment& parent);

private:
    float quad[8] = {}; // region corners in the bone's space
    void UpdateRegionQuad();
    void RegionVertices(const SpineBone& bone, float* out) const;
    void MeshVertices(const SpineSkeleton& skeleton, const SpineBone& bone, float* out) const;
};
