/*
 * Turns the JSON object of one attachment into a filled SpineAttachment that the caller owns. Read
 * settles the name, path and type first, then the colour and any sequence, and hands the rest to
 * the reader for that type. Lengths and positions are multiplied by scale on the way in, while
 * angles, scale factors, texture coordinates and weights stay as written. Bone and slot references
 * are checked against data, so the bones and slots must already be loaded into it.
 */
#include "SpineAttachmentReader.h"

#include "SpineJsonValues.h"
#include "SpineSkeletonData.h"

using V = SpineJsonValues;

namespace
{
// Both flags are set on each call, before any return. They keep what the enum loses: the two old
// weighted names come back as plain Mesh, and legacyWeighted is what tells ReadMesh to expect bone
// weights.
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
    // The order matters because each default builds on the line before. With the key "head" and
    // neither member present, name and path are both "head"; with only a name of "hat", the path
    // is "hat".
    a->name = V::String(map, "name", key);
    a->path = V::String(map, "path", a->name);
    a->type = TypeOf(V::String(map, "type", "region"), a->linked, a->legacyWeighted);
    V::Colour(map, "color", a->colour);
    ReadSequence(map, *a);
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
    case SpineAttachmentType::Path:
        ReadPath(map, *a);
        break;
    case SpineAttachmentType::Clipping:
    {
        ReadVertices(map, *a);
        // The end slot is optional: without a name endSlot keeps its initial value, while a name
        // that matches no slot is an error.
        const std::string end = V::String(map, "end", "");
        if (!end.empty())
        {
            a->endSlot = data.FindSlot(end);
            if (a->endSlot < 0)
                throw SpineFormatError("Clipping end slot not found: " + end);
        }
        break;
    }
    case SpineAttachmentType::BoundingBox:
        ReadVertices(map, *a);
        break;
    }
    return a;
}

void SpineAttachmentReader::ReadSequence(const QJsonObject& map, SpineAttachment& a)
{
    const auto it = map.constFind(QLatin1String("sequence"));
    // A null member counts as no sequence, just like an absent one.
    if (it == map.constEnd() || it->isNull())
        return;
    const QJsonObject sequence = V::Object(*it, "sequence");
    a.hasSequence = true;
    a.sequence.count = V::Int(sequence, "count", 1, 1, maxFrames);
    a.sequence.start = V::Int(sequence, "start", 1, 0, 1 << 24);
    a.sequence.digits = V::Int(sequence, "digits", 0, 0, 16);
    // Read after count because its upper bound is the last frame: a count of 4 allows 0 to 3.
    a.sequence.setupIndex = V::Int(sequence, "setup", 0, 0, a.sequence.count - 1);
}

void SpineAttachmentReader::ReadVertices(const QJsonObject& map, SpineAttachment& a) const
{
    const int count = V::Int(map, "vertexCount", 0, 0, maxVertices);
    const QJsonArray vertices = V::Array(map.value("vertices"), "vertices");
    a.vertexCount = count;
    // A plain list has two numbers per vertex, a weighted one at least five (bone count, bone, x,
    // y, weight), so the length tells them apart. Four vertices take 8 numbers plain and 20 or
    // more weighted. A list that is too short also goes the weighted way and is rejected there,
    // because it cannot hold vertexCount vertices.
    a.weighted = vertices.size() != 2 * count;
    if (a.weighted)
        ReadWeightedVertices(vertices, a);
    else
        for (const QJsonValue& v : vertices)
            a.vertices.push_back(V::Number(v, "vertices") * scale);
}

void SpineAttachmentReader::ReadPath(const QJsonObject& map, SpineAttachment& a) const
{
    ReadVertices(map, a);
    a.closed = V::Bool(map, "closed", false);
    a.constantSpeed = V::Bool(map, "constantSpeed", true);
    // Each point has two handles; an open path needs two points, a closed one one.
    if (a.vertexCount % 3 != 0 || a.vertexCount < (a.closed ? 3 : 6))
        throw SpineFormatError("path '" + a.name + "' needs " +
                               (a.closed ? "one point" : "two points") + " with their handles");
    const QJsonArray lengths = V::Array(map.value("lengths"), "lengths");
    // Each point has three vertices and one length, so 9 vertices need 3 lengths. Extra lengths
    // are accepted but not stored.
    if (lengths.size() < a.vertexCount / 3)
        throw SpineFormatError("path '" + a.name + "' has fewer lengths than curves");
    for (int i = 0; i < a.vertexCount / 3; ++i)
        a.lengths.push_back(V::Number(lengths[i], "lengths") * scale);
}

void SpineAttachmentReader::ReadRegion(const QJsonObject& map, SpineAttachment& a) const
{
    a.x = V::Float(map, "x", 0) * scale;
    a.y = V::Float(map, "y", 0) * scale;
    a.scaleX = V::Float(map, "scaleX", 1);
    a.scaleY = V::Float(map, "scaleY", 1);
    a.rotation = V::Float(map, "rotation", 0);
    // The default of 32 applies before scaling, so at a scale of 0.5 a region without a width gets
    // 16.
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
    // Set before the vertices and triangles are read, because both are checked against it.
    a.vertexCount = uvs.size() / 2;
    a.regionUVs.reserve(static_cast<size_t>(uvs.size()));
    for (const QJsonValue& v : uvs)
        a.regionUVs.push_back(V::Number(v, "uvs"));
    // The uvs fix the vertex count here, so a longer vertex list must be weighted. The old
    // weighted types skip this guess, and a list too short for them fails in ReadWeightedVertices.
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
    const int boneCount = static_cast<int>(data.bones.size());
    const int n = values.size();
    int i = 0, read = 0;
    while (i < n)
    {
        if (read == a.vertexCount)
            throw SpineFormatError("mesh '" + a.name + "' has more vertices than uvs");
        const int count = V::IntValue(values[i++], "vertex bone count", 1, boneCount);
        // Each bone takes four values, so this keeps the inner loop within the array: a count of 2
        // with 7 values left fails because 7 / 4 is 1.
        if (count > (n - i) / 4)
            throw SpineFormatError("mesh '" + a.name + "' ends inside a vertex");
        a.bones.push_back(count);
        for (int k = 0; k < count; ++k, i += 4)
        {
            a.bones.push_back(V::IntValue(values[i], "vertex bone", 0, boneCount - 1));
            a.vertices.push_back(V::Number(values[i + 1], "vertices") * scale);
            a.vertices.push_back(V::Number(values[i + 2], "vertices") * scale);
            a.vertices.push_back(V::Number(values[i + 3], "vertex weight"));
        }
        ++read;
    }
    if (read != a.vertexCount)
        throw SpineFormatError("mesh '" + a.name + "' has fewer vertices than uvs");
}

void SpineAttachmentReader::ReadTriangles(const QJsonObject& map, SpineAttachment& a) const
{
    const QJsonArray triangles = V::Array(map.value("triangles"), "triangles");
    if (triangles.size() % 3 != 0)
        throw SpineFormatError("mesh '" + a.name + "' has a triangle list not in threes");
    // With no vertices the index range below would run from 0 to -1, so this case gets its own
    // error first. An empty triangle list passes.
    if (!triangles.isEmpty() && a.vertexCount == 0)
        throw SpineFormatError("mesh '" + a.name + "' has triangles but no vertices");
    a.triangles.reserve(static_cast<size_t>(triangles.size()));
    for (const QJsonValue& v : triangles)
        a.triangles.push_back(
            static_cast<uint32_t>(V::IntValue(v, "triangle index", 0, a.vertexCount - 1)));
}

// Keeps the parent by name only. Nothing here looks it up, so the mesh has no vertices, uvs or
// triangles when Read returns it. An absent skin is stored as an empty string.
void SpineAttachmentReader::ReadLinkedMesh(const QJsonObject& map, SpineAttachment& a) const
{
    a.parentMesh = V::String(map, "parent", "");
    if (a.parentMesh.empty())
        throw SpineFormatError("linked mesh '" + a.name + "' names no parent");
    a.parentSkin = V::String(map, "skin", "");
    // 4.1 on say "timelines", before "deform": whether the parent's keys move it too.
    a.parentTimelines = V::Bool(map, "timelines", V::Bool(map, "deform", true));
    a.width = V::Float(map, "width", 0) * scale;
    a.height = V::Float(map, "height", 0) * scale;
}
