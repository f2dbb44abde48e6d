/*
 * Turns the text of a skeleton file into one SpineSkeletonData, or into a null pointer and an
 * error string. Read checks and parses the text, then Parse walks the Qt objects in an order that
 * matters: bones before the slots that name them, constraints before the skins that list them, and
 * finished skins before linked meshes, atlas regions and animations. Bad values are reported by
 * throwing SpineFormatError, which Read turns into the error string. The key order, major version,
 * error and missing regions are members these steps share, so a reader handles one file at a time.
 */
#include "SpineJsonReader.h"

#include "SpineAnimationReader.h"
#include "SpineAtlas.h"
#include "SpineAttachmentReader.h"
#include "SpineConstraintReader.h"
#include "SpineJsonKeyOrder.h"
#include "SpineJsonSyntax.h"
#include "SpineJsonValues.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cstdlib>
#include <new>

using V = SpineJsonValues;

namespace
{
// An absent or null key counts as an empty object, so callers can loop over the result without a
// check. A value of another type still fails in V::Object, under the key's name.
QJsonObject OptionalObject(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QJsonObject() : V::Object(v, key);
}

QJsonArray OptionalArray(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QJsonArray() : V::Array(v, key);
}

int MajorVersion(const std::string& version, bool skinsAsArray)
{
    // atoi stops at the first character that is not a digit, so "3.8.99" gives 3 and "4.1" gives
    // 4. Text that starts with anything else is treated like a missing version.
    if (!version.empty() && version[0] >= '0' && version[0] <= '9')
        return std::atoi(version.c_str());
    return skinsAsArray ? 4 : 3; // unversioned: guess from the skin layout
}
} // namespace

std::unique_ptr<SpineSkeletonData> SpineJsonReader::ReadFile(const std::string& path,
                                                             const SpineHost& host)
{
    std::string reason;
    const std::optional<std::string> bytes = host.ReadFile(path, reason);
    if (!bytes)
    {
        // The host's reason is appended only when it gave one, so the message does not end in a
        // bare colon.
        error = "Unable to read skeleton file: " + path + (reason.empty() ? "" : ": " + reason);
        return nullptr;
    }
    return Read(*bytes);
}

// Each early return leaves its reason in error. On success error is empty, and missing holds the
// regions that lenient binding could not find.
std::unique_ptr<SpineSkeletonData> SpineJsonReader::Read(const std::string& json)
{
    // A reader can be used again, so the results of the previous file are dropped first.
    error.clear();
    missing.clear();
    std::string syntax;
    if (json.size() > static_cast<size_t>(SpineHost::maxFileBytes))
    {
        error = "Invalid skeleton JSON: the file is too large";
        return nullptr;
    }
    // Has to pass before both Qt's parser and SpineJsonKeyOrder::Of see the text, as the index
    // takes only checked text.
    if (!SpineJsonSyntax::Check(json, syntax))
    {
        error = "Invalid skeleton JSON: " + syntax;
        return nullptr;
    }
    QJsonParseError parseError;
    // The byte array borrows json's memory instead of copying it. That holds because the array
    // lasts only for this statement and json outlives it.
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(json.data(), static_cast<int>(json.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
    {
        error = "Invalid skeleton JSON: " + parseError.errorString().toStdString() + " at offset " +
                std::to_string(parseError.offset);
        return nullptr;
    }
    // The syntax check also accepts a top-level array, so that case is turned away here.
    if (!doc.isObject())
    {
        error = "Invalid skeleton JSON: the file is not one object";
        return nullptr;
    }
    try
    {
        // Built from the raw text because doc has already lost the file's order. It must be in
        // place before Parse, where the skin and animation steps ask it for their keys.
        keyOrder = SpineJsonKeyOrder::Of(json);
        std::unique_ptr<SpineSkeletonData> data = Parse(doc.object());
        keyOrder = {};
        return data;
    }
    catch (const SpineFormatError& e)
    {
        error = std::string("Invalid skeleton JSON: ") + e.what();
    }
    catch (const std::bad_alloc&)
    {
        error = "Invalid skeleton JSON: too large to hold in memory";
    }
    // Both catches arrive here with the half-built skeleton already destroyed by unwinding.
    // Regions listed before the failure are dropped too, so a failed read reports its error alone.
    keyOrder = {};
    missing.clear();
    return nullptr;
}

std::unique_ptr<SpineSkeletonData> SpineJsonReader::Parse(const QJsonObject& root)
{
    auto data = std::make_unique<SpineSkeletonData>();
    ReadHeader(root, *data);
    ReadBones(root, *data);
    ReadSlots(root, *data);
    // Comes once every bone and slot is stored, and before the skins, which look both up by name.
    data->IndexNames();
    // Needs the majorVersion that ReadHeader set, and must run before ReadSkins, which turns
    // constraint names into indices.
    SpineConstraintReader(*data, scale, majorVersion).Read(root);
    ReadSkins(root, *data);
    // Points each attachment's timelineAttachment at itself. ResolveLinkedMeshes may then redirect
    // it to a parent, which the opposite order would undo.
    NumberAttachments(*data);
    // Linked meshes take their geometry from a parent here, before BindRegions updates their UVs.
    ResolveLinkedMeshes(*data);
    BindRegions(*data);
    ReadAnimations(root, *data);
    return data;
}

void SpineJsonReader::ReadHeader(const QJsonObject& root, SpineSkeletonData& data)
{
    const QJsonObject skeleton = OptionalObject(root, "skeleton");
    data.version = V::String(skeleton, "spine", "");
    data.hash = V::String(skeleton, "hash", "");
    data.x = V::Float(skeleton, "x", 0);
    data.y = V::Float(skeleton, "y", 0);
    data.width = V::Float(skeleton, "width", 0);
    data.height = V::Float(skeleton, "height", 0);
    // Kept in scaled units, while the bounds above stay as the file has them: with a scale of 0.5
    // the default 100 becomes 50.
    data.referenceScale = V::Float(skeleton, "referenceScale", 100) * scale;
    majorVersion = MajorVersion(data.version, root.value("skins").isArray());
}

void SpineJsonReader::ReadBones(const QJsonObject& root, SpineSkeletonData& data) const
{
    const QJsonArray bones = OptionalArray(root, "bones");
    // Refused before any bone is built. The cap also keeps the casts of bone indices to int within
    // range.
    if (bones.size() > maxBones)
        throw SpineFormatError("too many bones");
    std::unordered_map<std::string, int> seen;
    for (const QJsonValue& value : bones)
    {
        const QJsonObject map = V::Object(value, "bone");
        SpineBoneData b;
        // A missing name reads as an empty one, so the same test rejects both.
        b.name = V::String(map, "name", "");
        if (b.name.empty())
            throw SpineFormatError("a bone has no name");
        const std::string parent = V::String(map, "parent", "");
        if (!parent.empty())
        {
            // Only an earlier bone can be a parent, so a cycle of parents cannot be read.
            const auto it = seen.find(parent);
            if (it == seen.end())
                throw SpineFormatError("Parent bone not found: " + parent);
            // An index into data.bones, lower than the one this bone will get. With "root" read
            // first and "hip" naming it as parent, hip gets parent 0. Code that walks the list in
            // order therefore meets parents before children.
            b.parent = it->second;
        }
        // The scale applies to lengths and offsets. The angles and scale factors below have no
        // length unit and are stored as read.
        b.length = V::Float(map, "length", 0) * scale;
        b.x = V::Float(map, "x", 0) * scale;
        b.y = V::Float(map, "y", 0) * scale;
        b.rotation = V::Float(map, "rotation", 0);
        b.scaleX = V::Float(map, "scaleX", 1);
        b.scaleY = V::Float(map, "scaleY", 1);
        b.shearX = V::Float(map, "shearX", 0);
        b.shearY = V::Float(map, "shearY", 0);
        b.inherit = ReadInherit(map);
        b.skinRequired = V::Bool(map, "skin", false);
        // Recorded after the parent lookup, so a bone cannot find itself. When a name repeats,
        // emplace keeps the first entry, and later children attach to that first bone.
        seen.emplace(b.name, static_cast<int>(data.bones.size()));
        data.bones.push_back(std::move(b));
    }
}

void SpineJsonReader::ReadSlots(const QJsonObject& root, SpineSkeletonData& data) const
{
    const QJsonArray slotList = OptionalArray(root, "slots");
    if (slotList.size() > maxSlots)
        throw SpineFormatError("too many slots");
    // A local map, because Parse calls IndexNames only after the slots are read. The first bone
    // wins when a name repeats, as in ReadBones.
    std::unordered_map<std::string, int> bones;
    for (size_t i = 0; i < data.bones.size(); ++i)
        bones.emplace(data.bones[i].name, static_cast<int>(i));
    for (const QJsonValue& value : slotList)
    {
        const QJsonObject map = V::Object(value, "slot");
        SpineSlotData s;
        s.name = V::String(map, "name", "");
        if (s.name.empty())
            throw SpineFormatError("a slot has no name");
        const std::string bone = V::String(map, "bone", "");
        // A slot without a bone looks up the empty name, which ReadBones does not allow, so it
        // fails here as well.
        const auto it = bones.find(bone);
        if (it == bones.end())
            throw SpineFormatError("Slot bone not found: " + bone);
        s.bone = it->second;
        V::Colour(map, "color", s.colour);
        const QJsonValue dark = map.value("dark");
        s.hasDark = !dark.isUndefined() && !dark.isNull();
        if (s.hasDark)
        {
            // The colour is read through four floats, but only red, green and blue are copied to
            // the slot.
            float rgb[4] = {0, 0, 0, 1};
            V::ColourText(dark, "dark", rgb, false);
            std::copy(rgb, rgb + 3, s.dark);
        }
        const QJsonValue attachment = map.value("attachment");
        // An empty string still counts as an attachment name. Missing or null means none, and any
        // other type is an error.
        s.hasAttachment = attachment.isString();
        if (s.hasAttachment)
            s.attachment = attachment.toString().toStdString();
        else if (!attachment.isUndefined() && !attachment.isNull())
            throw SpineFormatError("'attachment' must be a string");
        s.blend = V::String(map, "blend", "normal");
        data.slotList.push_back(std::move(s));
    }
}

void SpineJsonReader::ReadSkins(const QJsonObject& root, SpineSkeletonData& data) const
{
    const QJsonValue skins = root.value("skins");
    // Both file layouts are reduced to this form so that one loop builds the skins. path must name
    // the same object as slotList, or keyOrder would not find its keys: "/skins/0/attachments" in
    // a list, "/skins/default" in an object.
    struct Entry
    {
        std::string name;
        QJsonObject slotList;
        std::string path;
        QJsonObject skin; // 3.8 on: the skin's own object, with what it switches on
    };
    std::vector<Entry> entries;
    const std::string skinsPath = SpineJsonKeyOrder::Child("", "skins");
    if (skins.isArray())
    {
        // 3.8 on: a list of skins, each with its own name and attachments.
        const QJsonArray list = skins.toArray();
        for (int i = 0; i < list.size(); ++i)
        {
            const QJsonObject skin = V::Object(list.at(i), "skin");
            entries.push_back(
                {V::String(skin, "name", ""), OptionalObject(skin, "attachments"),
                 SpineJsonKeyOrder::Child(SpineJsonKeyOrder::Child(skinsPath, i), "attachments"),
                 skin});
        }
    }
    else if (skins.isObject())
    {
        // Before 3.8: skin name -> slot name -> attachments.
        const QJsonObject map = skins.toObject();
        // Skins get their indices in this order, so it has to be the file's order and not Qt's
        // sorted one.
        for (const QString& key : keyOrder.Keys(map, skinsPath))
        {
            const std::string name = key.toStdString();
            // This layout has no object for the skin itself. The empty one passed on makes
            // ReadSkinParts add nothing.
            entries.push_back({name, V::Object(map.value(key), name),
                               SpineJsonKeyOrder::Child(skinsPath, name), QJsonObject()});
        }
    }
    else if (!skins.isUndefined() && !skins.isNull())
        throw SpineFormatError("'skins' must be a list or an object");
    for (const auto& [name, slotList, path, object] : entries)
    {
        if (name.empty())
            throw SpineFormatError("a skin has no name");
        auto skin = std::make_unique<SpineSkin>();
        skin->name = name;
        ReadSkinParts(object, data, *skin);
        ReadSkinAttachments(slotList, path, data, *skin);
        // Tested before the push, when size() is the index this skin is about to get. A second
        // skin named "default" does not replace the first.
        if (name == "default" && data.defaultSkin < 0)
            data.defaultSkin = static_cast<int>(data.skins.size());
        data.skins.push_back(std::move(skin));
    }
}

void SpineJsonReader::ReadSkinAttachments(const QJsonObject& slotList, const std::string& path,
                                          SpineSkeletonData& data, SpineSkin& skin) const
{
    const SpineAttachmentReader reader(data, scale);
    for (const QString& slotKey : keyOrder.Keys(slotList, path))
    {
        const std::string slotName = slotKey.toStdString();
        const int slot = data.FindSlot(slotName);
        if (slot < 0)
            throw SpineFormatError("Skin slot not found: " + slotName);
        const QJsonObject attachments = V::Object(slotList.value(slotKey), slotName);
        for (const QString& attachmentKey :
             keyOrder.Keys(attachments, SpineJsonKeyOrder::Child(path, slotName)))
        {
            const std::string key = attachmentKey.toStdString();
            // Keyed by slot index and by the name used in the skin, so two slots can use the same
            // name. The syntax check refuses repeated keys, so no entry overwrites another.
            skin.attachments[{slot, key}] =
                reader.Read(V::Object(attachments.value(attachmentKey), key), key);
        }
    }
}

void SpineJsonReader::ResolveLinkedMeshes(SpineSkeletonData& data) const
{
    // A parent may itself be linked: settle them in rounds until none is left.
    bool pending = true;
    // Say A links to B and B to a plain mesh. If A is visited first it waits, B copies the mesh,
    // and A copies B in the next round. A later round sees a mesh as settled only if
    // CopyGeometryFrom moves its type off LinkedMesh.
    for (size_t round = 0; pending; ++round)
    {
        pending = false;
        bool progress = false;
        for (auto& skin : data.skins)
            for (auto& [key, attachment] : skin->attachments)
            {
                if (attachment->type != SpineAttachmentType::LinkedMesh)
                    continue;
                // An empty parentSkin means the default skin. With no such skin the source is
                // null, and the mesh fails below as not found.
                const SpineSkin* source =
                    attachment->parentSkin.empty()
                        ? (data.defaultSkin >= 0 ? data.skins[data.defaultSkin].get() : nullptr)
                        : data.FindSkin(attachment->parentSkin);
                // The parent is looked up in the same slot as the linked mesh, even when it comes
                // from another skin.
                const SpineAttachment* parent =
                    source ? source->Find(key.first, attachment->parentMesh) : nullptr;
                if (!parent || (parent->type != SpineAttachmentType::Mesh &&
                                parent->type != SpineAttachmentType::LinkedMesh))
                    throw SpineFormatError("Parent mesh not found: " + attachment->parentMesh);
                if (parent->type == SpineAttachmentType::LinkedMesh)
                {
                    pending = true;
                    continue;
                }
                attachment->CopyGeometryFrom(*parent);
                // Points at the direct parent in place of the attachment itself. The parent is
                // held by pointer in its skin, so its address does not change.
                if (attachment->parentTimelines)
                    attachment->timelineAttachment = parent;
                progress = true;
            }
        // A round that leaves meshes waiting must settle at least one. A and B linked to each
        // other settle none, and without this test the loop would not end.
        if (pending && !progress)
            throw SpineFormatError("linked meshes follow each other in a circle");
    }
}

void SpineJsonReader::BindRegions(SpineSkeletonData& data)
{
    auto bind = [&](const SpineSkin& skin, int slot, const std::string& key,
                    const std::string& path) -> const SpineAtlasRegion*
    {
        // Having no atlas at all is treated like an atlas that lacks the region.
        const SpineAtlasRegion* region = atlas ? atlas->FindRegion(path) : nullptr;
        if (!region)
        {
            if (!lenientRegions)
                throw SpineFormatError("Region not found in atlas: " + path + " (attachment " +
                                       key + ")");
            missing.push_back(
                {skin.name, data.slotList[static_cast<size_t>(slot)].name, key, path});
        }
        return region;
    };
    auto pageSize = [&](const SpineAtlasRegion* region, int& w, int& h)
    {
        // A missing region gives a page size of 0 by 0. A region can only have come from the
        // atlas, so past the check below atlas is not null.
        w = h = 0;
        if (!region)
            return;
        const SpineAtlasPage& page = atlas->Pages()[static_cast<size_t>(region->page)];
        w = page.width, h = page.height;
    };
    for (auto& skin : data.skins)
        for (auto& [key, attachment] : skin->attachments)
        {
            if (!attachment->IsDrawn())
                continue;
            int w = 0, h = 0;
            if (attachment->hasSequence)
            {
                // Every frame's region; the setup frame's also stands for the attachment.
                const std::vector<std::string> frames = attachment->FramePaths();
                for (size_t i = 0; i < frames.size(); ++i)
                {
                    const SpineAtlasRegion* region = bind(*skin, key.first, key.second, frames[i]);
                    // Asked for again with each frame, since frames may lie on pages of different
                    // sizes.
                    pageSize(region, w, h);
                    attachment->SetFrameRegion(static_cast<int>(i), region, w, h);
                }
                attachment->region = attachment->FrameRegion(-1);
            }
            else
                attachment->region = bind(*skin, key.first, key.second, attachment->path);
            // After a sequence w and h still hold the last frame's page, so they are read again
            // for the region that was chosen.
            pageSize(attachment->region, w, h);
            attachment->UpdateUVs(w, h);
        }
}

void SpineJsonReader::ReadAnimations(const QJsonObject& root, SpineSkeletonData& data) const
{
    const QJsonObject animations = OptionalObject(root, "animations");
    // Takes the finished skeleton, which is why animations are read last, and keyOrder, so that it
    // can follow file order below the paths passed to it.
    const SpineAnimationReader reader(data, scale, majorVersion, keyOrder);
    const std::string path = SpineJsonKeyOrder::Child("", "animations");
    for (const QString& key : keyOrder.Keys(animations, path))
    {
        const std::string name = key.toStdString();
        data.animations.push_back(reader.Read(name, V::Object(animations.value(key), name),
                                              SpineJsonKeyOrder::Child(path, name)));
    }
}

// Ids start at 1 and run on across skins: after a first skin with two attachments, the second
// skin's ids begin at 3.
void SpineJsonReader::NumberAttachments(SpineSkeletonData& data)
{
    int id = 0;
    for (auto& skin : data.skins)
        for (auto& entry : skin->attachments)
        {
            entry.second->id = ++id;
            entry.second->timelineAttachment = entry.second.get();
        }
}

// When a bone has both keys "inherit" wins, as "transform" is only its fallback. The two old
// switches count only when neither gives a name.
SpineInherit SpineJsonReader::ReadInherit(const QJsonObject& bone) const
{
    // 4.2 says "inherit", 3.5 to 4.1 "transform"; 3.4 had two switches instead.
    const std::string mode = V::String(bone, "inherit", V::String(bone, "transform", ""));
    SpineInherit inherit = SpineInherit::Normal;
    if (!mode.empty())
    {
        if (!SpineInheritFromName(mode, inherit))
            throw SpineFormatError("Unknown inherit mode: " + mode);
        return inherit;
    }
    const bool rotation = V::Bool(bone, "inheritRotation", true);
    const bool scaling = V::Bool(bone, "inheritScale", true);
    // Both switches off leaves translation alone, rotation off gives NoRotationOrReflection, scale
    // off gives NoScale, and the default of both on is Normal.
    if (!rotation && !scaling)
        return SpineInherit::OnlyTranslation;
    if (!rotation)
        return SpineInherit::NoRotationOrReflection;
    return scaling ? SpineInherit::Normal : SpineInherit::NoScale;
}

void SpineJsonReader::ReadSkinParts(const QJsonObject& skinObject, const SpineSkeletonData& data,
                                    SpineSkin& skin) const
{
    // Calls add for each name listed under key. A missing or null list adds nothing, and an entry
    // that is not a string fails the read.
    auto names = [&](const char* key, auto&& add)
    {
        const QJsonValue list = skinObject.value(QLatin1String(key));
        if (list.isUndefined() || list.isNull())
            return;
        for (const QJsonValue& value : V::Array(list, key))
        {
            if (!value.isString())
                throw SpineFormatError(std::string("'") + key + "' must list names");
            add(value.toString().toStdString());
        }
    };
    names("bones",
          [&](const std::string& name)
          {
              const int bone = data.FindBone(name);
              if (bone < 0)
                  throw SpineFormatError("Skin bone not found: " + name);
              skin.bones.push_back(bone);
          });
    // Names are looked up within one kind, so an ik and a path constraint can share a name without
    // being confused.
    const std::pair<const char*, SpineConstraintKind> kinds[] = {
        {"ik", SpineConstraintKind::Ik},
        {"transform", SpineConstraintKind::Transform},
        {"path", SpineConstraintKind::Path},
        {"physics", SpineConstraintKind::Physics}};
    // A lambda cannot capture a structured binding before C++20, so kind is copied into a capture
    // of its own.
    for (const auto& [key, kind] : kinds)
        names(key,
              [&, kind = kind](const std::string& name)
              {
                  const int index = data.FindConstraint(kind, name);
                  if (index < 0)
                      throw SpineFormatError("Skin constraint not found: " + name);
                  skin.constraints.emplace_back(kind, index);
              });
}
