/*
 * Describes a rig as one compact JSON object: the atlas is loaded first, then the skeleton is read
 * against it, and the loaded data becomes counts, lists and a computed setup pose. The helpers
 * build their parts as Qt JSON values, except for the setup pose, which is built as text to keep
 * the bones in order and is spliced in last. A failed load gives empty text and a reason, which
 * the printing call turns into an error line and status 1.
 */
#include "SpineInfo.h"

#include "SpineAtlas.h"
#include "SpineData.h"
#include "SpineJsonReader.h"
#include "SpineSkeleton.h"
#include "SpineSkeletonData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

namespace
{

// The bracket stripping in SetupPoseText and the placeholder search in Describe both depend on
// this form, which puts no spaces or line breaks around values.
constexpr QJsonDocument::JsonFormat Compact = QJsonDocument::Compact;

// Counts skin by skin, so an attachment entered in two skins adds 2. A type without a branch below
// is left out of the counts.
QJsonObject AttachmentCounts(const SpineSkeletonData& data)
{
    int counts[8] = {};
    // These index counts, so a ninth kind needs a larger array as well as its own branch and key.
    enum
    {
        Region,
        Mesh,
        Weighted,
        Linked,
        Box,
        Path,
        Clipping,
        Point
    };
    for (const auto& skin : data.skins)
        for (const auto& entry : skin->attachments)
        {
            const SpineAttachment& a = *entry.second;
            // Tested before the type, so a linked attachment counts only as linkedMesh, whatever
            // its type or weighted flag.
            if (a.linked)
                ++counts[Linked];
            else if (a.type == SpineAttachmentType::Region)
                ++counts[Region];
            else if (a.type == SpineAttachmentType::Mesh)
                ++counts[a.weighted ? Weighted : Mesh];
            else if (a.type == SpineAttachmentType::BoundingBox)
                ++counts[Box];
            else if (a.type == SpineAttachmentType::Path)
                ++counts[Path];
            else if (a.type == SpineAttachmentType::Clipping)
                ++counts[Clipping];
            else if (a.type == SpineAttachmentType::Point)
                ++counts[Point];
        }
    return {{"region", counts[Region]},         {"mesh", counts[Mesh]},
            {"weightedMesh", counts[Weighted]}, {"linkedMesh", counts[Linked]},
            {"boundingBox", counts[Box]},       {"path", counts[Path]},
            {"clipping", counts[Clipping]},     {"point", counts[Point]}};
}

QJsonObject AtlasInfo(const SpineAtlas& atlas)
{
    QJsonArray pages;
    for (const SpineAtlasPage& p : atlas.Pages())
        pages.append(QJsonObject{
            {"name", QString::fromStdString(p.name)}, {"width", p.width}, {"height", p.height}});
    // A size_t converts equally well to several QJsonValue types, so the cast is needed to pick
    // one.
    return {{"pages", pages}, {"regions", static_cast<int>(atlas.Regions().size())}};
}

// Each bone's setup pose, in the skeleton's bone order (a QJsonObject would sort them).
std::string SetupPoseText(const SpineSkeletonData& data)
{
    // At 0, 0, in skeleton units, with nothing but the bones' own setup values.
    SpineSkeleton skeleton(data);
    // The setup pose must be in place before the world transforms are worked out; the loop then
    // reads those results.
    skeleton.SetToSetupPose();
    skeleton.UpdateWorldTransform();
    std::string text = "{";
    for (const SpineBone& b : skeleton.Bones())
    {
        // A one-string array gives the name JSON's quoting and escapes.
        const QByteArray name =
            QJsonDocument(QJsonArray{QString::fromStdString(b.data->name)}).toJson(Compact);
        const QJsonObject pose{{"a", b.a}, {"b", b.b},           {"c", b.c},
                               {"d", b.d}, {"worldX", b.worldX}, {"worldY", b.worldY}};
        // Only the opening brace is there before the first bone, so it gets no comma; a rig
        // without bones gives {}.
        if (text.size() > 1)
            text += ',';
        // For a bone named root the array text is ["root"], 8 bytes, and mid(1, 6) drops the
        // brackets but keeps the quotes.
        text += name.mid(1, name.size() - 2).toStdString() + ':' +
                QJsonDocument(pose).toJson(Compact).toStdString();
    }
    return text + "}";
}

QJsonArray Names(const SpineSkeletonData& data)
{
    QJsonArray skins;
    for (const auto& skin : data.skins)
        skins.append(QString::fromStdString(skin->name));
    return skins;
}

QJsonArray Animations(const SpineSkeletonData& data)
{
    QJsonArray list;
    for (const SpineAnimation& a : data.animations)
        list.append(QJsonObject{{"name", QString::fromStdString(a.name)},
                                {"duration", static_cast<double>(a.duration)}});
    return list;
}

QJsonArray Missing(const std::vector<SpineMissingRegion>& missing)
{
    QJsonArray list;
    for (const SpineMissingRegion& m : missing)
        list.append(QJsonObject{{"skin", QString::fromStdString(m.skin)},
                                {"slot", QString::fromStdString(m.slot)},
                                {"attachment", QString::fromStdString(m.attachment)},
                                {"region", QString::fromStdString(m.region)}});
    return list;
}

} // namespace

std::string SpineInfo::Describe(const std::string& jsonPath, std::string& error)
{
    const SpineHost host; // plain file reading, no textures
    const std::unique_ptr<SpineAtlas> atlas =
        SpineAtlas::FromFile(SpineData::AtlasPathFor(jsonPath), host, error, false);
    if (!atlas)
        return {};
    // The reader is given a bare pointer, so the atlas has to outlive it.
    SpineJsonReader reader(atlas.get());
    reader.SetLenientRegions(true);
    const std::unique_ptr<SpineSkeletonData> data = reader.ReadFile(jsonPath, host);
    if (!data)
    {
        error = reader.Error();
        return {};
    }
    // QJsonObject writes its keys sorted, not in this order. The "@" only marks where the pose
    // text goes.
    const QJsonObject info{{"version", QString::fromStdString(data->version)},
                           {"bones", static_cast<int>(data->bones.size())},
                           {"slots", static_cast<int>(data->slotList.size())},
                           {"skins", Names(*data)},
                           {"attachments", AttachmentCounts(*data)},
                           {"animations", Animations(*data)},
                           {"atlas", AtlasInfo(*atlas)},
                           {"missingRegions", Missing(reader.MissingRegions())},
                           {"setupPose", "@"}};
    std::string text = QJsonDocument(info).toJson(Compact).toStdString();
    // Only the top-level key can be followed by this value: every name is written as a value.
    const std::string placeholder = R"("setupPose":"@")";
    // A quote inside a name is escaped as \" in the output, so no name can imitate this pattern.
    const size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), R"("setupPose":)" + SetupPoseText(*data));
    return text;
}

int SpineInfo::Print(const std::string& jsonPath, std::ostream& out, std::ostream& err)
{
    std::string error;
    const std::string text = Describe(jsonPath, error);
    // A successful description starts with a brace, so empty text can only mean failure.
    if (text.empty())
    {
        err << "VantorCLI: " << jsonPath << ": " << error << std::endl;
        return 1;
    }
    out << text << std::endl;
    return 0;
}
