/*
 * Turns the four constraint lists of a skeleton's JSON into records appended to the skeleton data.
 * Read walks the lists and hands each object to the method for its kind, which takes the shared
 * fields, resolves bone and slot names to indices, checks them and then fills in the numbers.
 * Names are resolved on the spot, so the bones and slots must already be loaded. A record is
 * pushed only as its method's last step, so a rejected constraint is not stored, though those read
 * before it stay in the data.
 */
#include "SpineConstraintReader.h"

#include "SpineJsonValues.h"
#include "SpineSkeletonData.h"

#include <QJsonArray>

using V = SpineJsonValues;

namespace
{
struct Common
{
    std::string name;
    int order;
    bool skinRequired;
};

// The kind is used only in the error text, where the name that would identify the constraint is
// missing.
Common ReadCommon(const QJsonObject& map, const char* kind)
{
    // The braces match values to fields by position, so this list has to follow the order in which
    // Common declares them.
    Common c{V::String(map, "name", ""), V::Int(map, "order", 0, 0, 1 << 30),
             V::Bool(map, "skin", false)};
    // Animations refer to constraints by name, and physics keys under an empty name address no
    // single constraint, so a nameless one could not be keyed.
    if (c.name.empty())
        throw SpineFormatError(std::string("a ") + kind + " constraint has no name");
    return c;
}

// Looks the text up in a small table whose length N is deduced from the array. The comparison is
// exact, including case. Empty text gives the fallback, while a word not in the table throws
// rather than passing silently as the default.
template <typename Mode, size_t N>
Mode Named(const QJsonObject& map, const char* key, const std::pair<const char*, Mode> (&names)[N],
           Mode fallback)
{
    const std::string text = V::String(map, key, "");
    if (text.empty())
        return fallback;
    for (const auto& [name, mode] : names)
        if (text == name)
            return mode;
    throw SpineFormatError("Unknown " + std::string(key) + ": " + text);
}
} // namespace

void SpineConstraintReader::Read(const QJsonObject& root)
{
    // The member pointer lets one loop serve the four kinds, with the same handling of absent
    // lists and the same limit.
    auto each = [&](const char* key, void (SpineConstraintReader::*read)(const QJsonObject&))
    {
        const QJsonValue list = root.value(QLatin1String(key));
        if (list.isUndefined() || list.isNull())
            return;
        const QJsonArray items = V::Array(list, key);
        // The limit holds for each list separately: 100000 entries pass, 100001 throw before the
        // first is read.
        if (items.size() > maxConstraints)
            throw SpineFormatError(std::string("too many ") + key + " constraints");
        // Records are appended in list order, so a constraint's index is its place in the list of
        // its kind. Its 'order' value is only stored; nothing is sorted by it here.
        for (const QJsonValue& item : items)
            (this->*read)(V::Object(item, key));
    };
    each("ik", &SpineConstraintReader::ReadIk);
    each("transform", &SpineConstraintReader::ReadTransform);
    each("path", &SpineConstraintReader::ReadPath);
    each("physics", &SpineConstraintReader::ReadPhysics);
}

// 'what' begins the error text: "IK target" gives "IK target bone not found: hip".
int SpineConstraintReader::Bone(const QJsonObject& map, const char* key,
                                const std::string& what) const
{
    const std::string name = V::String(map, key, "");
    const int index = data.FindBone(name);
    if (index < 0)
        throw SpineFormatError(what + " bone not found: " + name);
    return index;
}

// Keeps the order and any duplicates of the list. A missing or null list gives an empty vector,
// which ReadIk rejects but ReadTransform and ReadPath accept.
std::vector<int> SpineConstraintReader::Bones(const QJsonObject& map, const std::string& what) const
{
    std::vector<int> bones;
    const QJsonValue list = map.value(QLatin1String("bones"));
    if (list.isUndefined() || list.isNull())
        return bones;
    for (const QJsonValue& value : V::Array(list, "bones"))
    {
        // Qt's toString gives an empty string for a value that is not a string, so without this
        // check a number would be reported as a bone with a blank name.
        if (!value.isString())
            throw SpineFormatError("'bones' must list bone names");
        const std::string name = value.toString().toStdString();
        const int index = data.FindBone(name);
        if (index < 0)
            throw SpineFormatError(what + " bone not found: " + name);
        bones.push_back(index);
    }
    return bones;
}

void SpineConstraintReader::CheckNotMovedByItself(const std::vector<int>& bones, int targetBone,
                                                  const std::string& what) const
{
    // Climbs from the target bone to the root, the target itself included. With hand a child of
    // arm and arm a child of root, moving arm with target hand throws at the second step; moving
    // hand with target arm passes. The climb ends at the root's negative parent.
    for (int b = targetBone; b >= 0; b = data.bones[static_cast<size_t>(b)].parent)
        for (int moved : bones)
            if (b == moved)
                throw SpineFormatError(what + " moves the bone its target follows: " +
                                       data.bones[static_cast<size_t>(moved)].name);
}

void SpineConstraintReader::ReadIk(const QJsonObject& map)
{
    const Common common = ReadCommon(map, "IK");
    const std::string what = "IK constraint '" + common.name + "'";
    SpineIkConstraintData c;
    c.name = common.name, c.order = common.order, c.skinRequired = common.skinRequired;
    c.bones = Bones(map, "IK");
    // Comes before the checks below, which index the first and second entries.
    if (c.bones.empty() || c.bones.size() > 2)
        throw SpineFormatError(what + " needs one bone or a parent and child");
    const std::vector<SpineBoneData>& bones = data.bones;
    if (bones[static_cast<size_t>(c.bones[0])].parent < 0)
        throw SpineFormatError(what + " cannot turn the root bone");
    // The list must run parent first: upper arm then forearm passes, the reverse throws. A
    // grandchild is refused too.
    if (c.bones.size() == 2 && bones[static_cast<size_t>(c.bones[1])].parent != c.bones[0])
        throw SpineFormatError(what + ": its second bone is not a child of the first");
    c.target = Bone(map, "target", "IK target");
    CheckNotMovedByItself(c.bones, c.target, what);
    c.mix = V::Float(map, "mix", 1);
    // Softness is a length, so it takes the skeleton's scale (20 at scale 0.5 becomes 10); mix is
    // a proportion and does not.
    c.softness = V::Float(map, "softness", 0) * scale;
    // Stored as a sign, 1 or -1, the same form the IK timeline uses for its keys.
    c.bendDirection = V::Bool(map, "bendPositive", true) ? 1 : -1;
    c.compress = V::Bool(map, "compress", false);
    c.stretch = V::Bool(map, "stretch", false);
    c.uniform = V::Bool(map, "uniform", false);
    data.ikConstraints.push_back(std::move(c));
}

void SpineConstraintReader::ReadTransform(const QJsonObject& map)
{
    const Common common = ReadCommon(map, "transform");
    const std::string what = "Transform constraint '" + common.name + "'";
    SpineTransformConstraintData c;
    c.name = common.name, c.order = common.order, c.skinRequired = common.skinRequired;
    c.bones = Bones(map, "Transform constraint");
    c.target = Bone(map, "target", "Transform constraint target");
    CheckNotMovedByItself(c.bones, c.target, what);
    c.local = V::Bool(map, "local", false);
    c.relative = V::Bool(map, "relative", false);
    // Of the offsets only x and y are lengths and take the scale; rotation, scale and shear are
    // kept as written.
    c.offsetRotation = V::Float(map, "rotation", 0);
    c.offsetX = V::Float(map, "x", 0) * scale;
    c.offsetY = V::Float(map, "y", 0) * scale;
    c.offsetScaleX = V::Float(map, "scaleX", 0);
    c.offsetScaleY = V::Float(map, "scaleY", 0);
    c.offsetShearY = V::Float(map, "shearY", 0);
    if (majorVersion >= 4)
    {
        c.mixRotate = V::Float(map, "mixRotate", 1);
        c.mixX = V::Float(map, "mixX", 1);
        // The X mix is the default for Y, so it has to be read first: mixX 0.5 without mixY gives
        // 0.5 for both. The scale mixes below work the same way.
        c.mixY = V::Float(map, "mixY", c.mixX);
        c.mixScaleX = V::Float(map, "mixScaleX", 1);
        c.mixScaleY = V::Float(map, "mixScaleY", c.mixScaleX);
        c.mixShearY = V::Float(map, "mixShearY", 1);
    }
    else
    {
        // Files before 4 have one mix for both translations and one for both scales, so each is
        // copied to X and Y.
        c.mixRotate = V::Float(map, "rotateMix", 1);
        c.mixX = c.mixY = V::Float(map, "translateMix", 1);
        c.mixScaleX = c.mixScaleY = V::Float(map, "scaleMix", 1);
        c.mixShearY = V::Float(map, "shearMix", 1);
    }
    data.transformConstraints.push_back(std::move(c));
}

void SpineConstraintReader::ReadPath(const QJsonObject& map)
{
    using Mode = SpinePathConstraintData;
    const Common common = ReadCommon(map, "path");
    const std::string what = "Path constraint '" + common.name + "'";
    SpinePathConstraintData c;
    c.name = common.name, c.order = common.order, c.skinRequired = common.skinRequired;
    c.bones = Bones(map, "Path");
    const std::string target = V::String(map, "target", "");
    // A path constraint targets a slot, not a bone. The index must be checked before it is used to
    // reach the slot's bone for the check that follows.
    c.target = data.FindSlot(target);
    if (c.target < 0)
        throw SpineFormatError("Path target slot not found: " + target);
    CheckNotMovedByItself(c.bones, data.slotList[static_cast<size_t>(c.target)].bone, what);
    static const std::pair<const char*, Mode::Position> positions[] = {
        {"fixed", Mode::Position::Fixed}, {"percent", Mode::Position::Percent}};
    static const std::pair<const char*, Mode::Spacing> spacings[] = {
        {"length", Mode::Spacing::Length},
        {"fixed", Mode::Spacing::Fixed},
        {"percent", Mode::Spacing::Percent},
        {"proportional", Mode::Spacing::Proportional}};
    static const std::pair<const char*, Mode::Rotate> rotations[] = {
        {"tangent", Mode::Rotate::Tangent},
        {"chain", Mode::Rotate::Chain},
        {"chainScale", Mode::Rotate::ChainScale}};
    // The modes are read before position and spacing because they decide whether those numbers are
    // lengths.
    c.positionMode = Named(map, "positionMode", positions, Mode::Position::Percent);
    c.spacingMode = Named(map, "spacingMode", spacings, Mode::Spacing::Length);
    c.rotateMode = Named(map, "rotateMode", rotations, Mode::Rotate::Tangent);
    c.offsetRotation = V::Float(map, "rotation", 0);
    c.position = V::Float(map, "position", 0);
    // A fixed position is a distance along the path and is scaled: 100 at scale 0.5 becomes 50. A
    // percent position of 0.25 stays 0.25 at any scale.
    if (c.positionMode == Mode::Position::Fixed)
        c.position *= scale;
    c.spacing = V::Float(map, "spacing", 0);
    // ReadPaths in the animation reader applies the same rule to spacing keys; the two must agree,
    // or a keyed value would differ in size from the setup value.
    if (c.spacingMode == Mode::Spacing::Length || c.spacingMode == Mode::Spacing::Fixed)
        c.spacing *= scale;
    if (majorVersion >= 4)
    {
        c.mixRotate = V::Float(map, "mixRotate", 1);
        c.mixX = V::Float(map, "mixX", 1);
        c.mixY = V::Float(map, "mixY", c.mixX);
    }
    else
    {
        c.mixRotate = V::Float(map, "rotateMix", 1);
        c.mixX = c.mixY = V::Float(map, "translateMix", 1);
    }
    data.pathConstraints.push_back(std::move(c));
}

// Works on a single bone and has no target, so there is no check for a constraint that moves its
// own target.
void SpineConstraintReader::ReadPhysics(const QJsonObject& map)
{
    const Common common = ReadCommon(map, "physics");
    const std::string what = "Physics constraint '" + common.name + "'";
    SpinePhysicsConstraintData c;
    c.name = common.name, c.order = common.order, c.skinRequired = common.skinRequired;
    c.bone = Bone(map, "bone", "Physics");
    c.x = V::Float(map, "x", 0);
    c.y = V::Float(map, "y", 0);
    c.rotate = V::Float(map, "rotate", 0);
    c.scaleX = V::Float(map, "scaleX", 0);
    c.shearX = V::Float(map, "shearX", 0);
    c.limit = V::Float(map, "limit", 5000) * scale;
    const float fps = V::Float(map, "fps", 60);
    // A step per frame at most a thousand times a second keeps the simulation bounded.
    if (!(fps >= 1 && fps <= 1000))
        throw SpineFormatError(what + ": 'fps' must be from 1 to 1000");
    // 60 fps gives a step of about 0.0167 seconds. The range check keeps the divisor away from
    // zero, and its negated form also turns away NaN, which fails both comparisons.
    c.step = 1.0f / fps;
    c.inertia = V::Float(map, "inertia", 1);
    c.strength = V::Float(map, "strength", 100);
    c.damping = V::Float(map, "damping", 1);
    const float mass = V::Float(map, "mass", 1);
    if (!(mass > 0))
        throw SpineFormatError(what + ": 'mass' must be more than 0");
    // Kept as the inverse, so mass 4 is stored as 0.25. The check above rules out zero, negative
    // and NaN masses before the division.
    c.massInverse = 1.0f / mass;
    c.wind = V::Float(map, "wind", 0);
    c.gravity = V::Float(map, "gravity", 0);
    c.mix = V::Float(map, "mix", 1);
    // One flag for each of the seven values that physics timelines can key, from inertia to mix.
    c.inertiaGlobal = V::Bool(map, "inertiaGlobal", false);
    c.strengthGlobal = V::Bool(map, "strengthGlobal", false);
    c.dampingGlobal = V::Bool(map, "dampingGlobal", false);
    c.massGlobal = V::Bool(map, "massGlobal", false);
    c.windGlobal = V::Bool(map, "windGlobal", false);
    c.gravityGlobal = V::Bool(map, "gravityGlobal", false);
    c.mixGlobal = V::Bool(map, "mixGlobal", false);
    data.physicsConstraints.push_back(std::move(c));
}
