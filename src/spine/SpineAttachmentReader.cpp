/*
 * Builds a SpineAttachment from one JSON object, bringing lengths to the loader's scale on the
 * way. Read settles the name, path and type first, and the type picks the method that reads the
 * rest. Meshes read their uvs, then plain or weighted vertices, then triangles, since each step is
 * checked against the vertex count set before it. Those checks matter later, when posing and
 * drawing index the arrays directly. The region pointer and the page coordinates are left unset
 * here, and a linked mesh leaves with only its parent's names and no geometry.
 */
#include "SpineAttachmentReader.h"

#include "SpineJsonValues.h"
#include "SpineSkeletonData.h"

using V = SpineJsonValues;

namespace
{
// Folds older type names into the current kinds, with the two flags keeping what the kind alone
// would lose: "skinnedmesh" becomes Mesh with legacyWeighted set. Both flags are written on each
// call, so old values do not linger.
SpineAttachmentType TypeOf(const std::string& type, bool& linked, bool& legacyWeighted)
{
    linked = type == "linkedmesh" || type == "weightedlinkedmesh";
    legacyWeighted = type == "skinnedmesh" || type == "weightedmesh";
    if (type == "region" || type == "regionsequence")
        return SpineAttachmentType::Region;
    if (type == "mesh" || legacyWeighted)
        return SpineAttachmentType::Mesh;
    if (linked)
        return SpineAttachmentType::LinkedMesh;
    if (type == "boundingbox")
        return SpineAttachmentType::BoundingBox;
    if (type == "path")
        return SpineAttachmentType::Path;
    if (type == "clipping")
        return SpineAttachmentType::Clipping;
    if (type == "point")
        return SpineAttachmentType::Point;
    throw SpineFormatError("Unknown attachment type: " + type);
}
} // namespace

std::unique_ptr<SpineAttachment> SpineAttachmentReader::Read(const QJsonObject& map,
                                                             const std::string& key) const
{
    auto a = std::make_unique<SpineAttachment>();
    a->name = V::String(map, "name", key);
    // The name must be settled first because it is the fallback for the path: with key "hand" and
    // neither field present, both become "hand".
    a->path = SequencePath(map, V::String(map, "path", a->name));
    a->type = TypeOf(V::String(map, "type", "region"), a->linked, a->legacyWeighted);
    V::Colour(map, "color", a->colour);
    switch (a->type)
    {
    case SpineAttachmentType::Region:
        ReadRegion(map, *a);
        break;
    case SpineAttachmentType::Mesh:
        ReadMesh(map, *a, a->legacyWeighted);
        break;
    case SpineAttachmentType::LinkedMesh:
        ReadLinkedMesh(map, *a);
        break;
    case SpineAttachmentType::Point:
        a->x = V::Float(map, "x", 0) * scale;
        a->y = V::Float(map, "y", 0) * scale;
        a->rotation = V::Float(map, "rotation", 0);
        break;
    default:
        break; // bounding boxes, paths and clipping are never drawn
    }
    return a;
}

// For a sequence the path is a prefix, and the number of the setup frame is added to find its
// image. Path "walk" with start 1, setup 2 and digits 3 gives "walk003"; a number already longer
// than digits is not cut.
std::string SpineAttachmentReader::SequencePath(const QJsonObject& map, const std::string& path)
{
    const auto it = map.constFind(QLatin1String("sequence"));
    if (it == map.constEnd() || it->isNull())
        return path;
    const QJsonObject sequence = V::Object(*it, "sequence");
    // The limits on start and setup keep their sum at no more than 2^25, well inside an int.
    const int start = V::Int(sequence, "start", 1, 0, 1 << 24);
    const int setup = V::Int(sequence, "setup", 0, 0, 1 << 24);
    const int digits = V::Int(sequence, "digits", 0, 0, 16);
    std::string number = std::to_string(start + setup);
    while (static_cast<int>(number.size()) < digits)
        number.insert(number.begin(), '0');
    return path + number;
}

// Positions and sizes are lengths and take the loader's scale, including the default size of 32.
// The scale factors and the rotation do not: scaling them too would apply it twice or turn the
// image.
void SpineAttachmentReader::ReadRegion(const QJsonObject& map, SpineAttachment& a) const
{
    a.x = V::Float(map, "x", 0) * scale;
    a.y = V::Float(map, "y", 0) * scale;
    a.scaleX = V::Float(map, "scaleX", 1);
    a.scaleY = V::Float(map, "scaleY", 1);
    a.rotation = V::Float(map, "rotation", 0);
    a.width = V::Float(map, "width", 32) * scale;
    a.height = V::Float(map, "height", 32) * scale;
}

void SpineAttachmentReader::ReadMesh(const QJsonObject& map, SpineAttachment& a,
                                     bool forceWeighted) const
{
    const QJsonArray uvs = V::Array(map.value("uvs"), "uvs");
    const QJsonArray vertices = V::Array(map.value("vertices"), "vertices");
    if (uvs.size() % 2 != 0)
        throw SpineFormatError("mesh '" + a.name + "' has an odd number of uvs");
    if (uvs.size() / 2 > maxVertices)
        throw SpineFormatError("mesh '" + a.name + "' has too many vertices");
    a.vertexCount = uvs.size() / 2;
    a.regionUVs.reserve(static_cast<size_t>(uvs.size()));
    for (const QJsonValue& v : uvs)
        a.regionUVs.push_back(V::Number(v, "uvs"));
    // A plain vertex takes two numbers, as many as its uvs, while a weighted one takes at least
    // five: count, bone, x, y, weight. Four vertices have 8 uv numbers, so 8 vertex numbers mean
    // plain and 20 or more weighted. The older weighted types skip this test.
    a.weighted = forceWeighted || vertices.size() > uvs.size();
    if (a.weighted)
        ReadWeightedVertices(vertices, a);
    else
    {
        if (vertices.size() != uvs.size())
            throw SpineFormatError("mesh '" + a.name + "' has fewer vertices than uvs");
        a.vertices.reserve(static_cast<size_t>(vertices.size()));
        for (const QJsonValue& v : vertices)
            a.vertices.push_back(V::Number(v, "vertices") * scale);
    }
    ReadTriangles(map, a);
    a.width = V::Float(map, "width", 0) * scale;
    a.height = V::Float(map, "height", 0) * scale;
}

void SpineAttachmentReader::ReadWeightedVertices(const QJsonArray& values, SpineAttachment& a) const
{
    // Bone indices are checked against this count, so the skeleton's bones must be in data before
    // its skins are read.
    const int boneCount = static_cast<int>(data.bones.size());
    const int n = values.size();
    int i = 0, read = 0;
    while (i < n)
    {
        if (read == a.vertexCount)
            throw SpineFormatError("mesh '" + a.name + "' has more vertices than uvs");
        const int count = V::IntValue(values[i++], "vertex bone count", 1, boneCount);
        // Each influence takes four numbers. With 7 left and a count of 2, 7 / 4 is 1 and the
        // vertex is refused before reading past the end; dividing also avoids overflow in count *
        // 4.
        if (count > (n - i) / 4)
            throw SpineFormatError("mesh '" + a.name + "' ends inside a vertex");
        a.bones.push_back(count);
        for (int k = 0; k < count; ++k, i += 4)
        {
            a.bones.push_back(V::IntValue(values[i], "vertex bone", 0, boneCount - 1));
            a.vertices.push_back(V::Number(values[i + 1], "vertices") * scale);
            a.vertices.push_back(V::Number(values[i + 2], "vertices") * scale);
            // A weight is a share, not a length, so it stays unscaled.
            a.vertices.push_back(V::Number(values[i + 3], "vertex weight"));
        }
        ++read;
    }
    // Posing loops over vertexCount, so the bone and vertex lists must hold exactly that many
    // entries.
    if (read != a.vertexCount)
        throw SpineFormatError("mesh '" + a.name + "' has fewer vertices than uvs");
}

void SpineAttachmentReader::ReadTriangles(const QJsonObject& map, SpineAttachment& a) const
{
    const QJsonArray triangles = V::Array(map.value("triangles"), "triangles");
    if (triangles.size() % 3 != 0)
        throw SpineFormatError("mesh '" + a.name + "' has a triangle list not in threes");
    // Without vertices the index range below would be 0 to -1, so this case gets its own message.
    // An empty triangle list is accepted.
    if (!triangles.isEmpty() && a.vertexCount == 0)
        throw SpineFormatError("mesh '" + a.name + "' has triangles but no vertices");
    a.triangles.reserve(static_cast<size_t>(triangles.size()));
    for (const QJsonValue& v : triangles)
        a.triangles.push_back(
            static_cast<uint32_t>(V::IntValue(v, "triangle index", 0, a.vertexCount - 1)));
}

// The geometry arrives later through CopyGeometryFrom, which needs the parent found first; an
// empty parentSkin is allowed, an empty parent is not.
void SpineAttachmentReader::ReadLinkedMesh(const QJsonObject& map, SpineAttachment& a) const
{
    a.parentMesh = V::String(map, "parent", "");
    if (a.parentMesh.empty())
        throw SpineFormatError("linked mesh '" + a.name + "' names no parent");
    a.parentSkin = V::String(map, "skin", "");
    a.width = V::Float(map, "width", 0) * scale;
    a.height = V::Float(map, "height", 0) * scale;
}
