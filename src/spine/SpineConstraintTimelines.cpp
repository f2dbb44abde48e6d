// The animation reader's constraint timelines: IK, transform, path and physics keys.
#include "SpineAnimationReader.h"

#include "SpineJsonValues.h"
#include "SpineSkeletonData.h"

using V = SpineJsonValues;
using C = SpineChannel;
using K = SpineJsonKeyOrder;

namespace
{
// Turns a name used in an animation into the constraint's index within its own kind. A name the
// skeleton does not have stops the load instead of leaving a timeline with nothing to drive.
int Constraint(const SpineSkeletonData& data, SpineConstraintKind kind, const std::string& name,
               const char* what)
{
    const int index = data.FindConstraint(kind, name);
    if (index < 0)
        throw SpineFormatError(std::string(what) + " not found: " + name);
    return index;
}
} // namespace

// Makes one timeline per constraint: mix and softness go through the curve channels, while the
// bend, compress and stretch settings, which are not interpolated, are stored per key beside them.
void SpineAnimationReader::ReadIk(const QJsonObject& map, const std::string& path,
                                  SpineAnimation& out) const
{
    QJsonObject ik;
    // Keys supplies the names in the sequence to follow and fills 'ik', from which the values are
    // then taken. QJsonObject itself sorts its members by name, so looping over it directly would
    // lose the file's sequence.
    for (const QString& key : Keys(map, "ik", path, ik))
    {
        const std::string name = key.toStdString();
        // The lookup comes before the test for an empty list, so an unknown name throws even when
        // it has no keys.
        const int index = Constraint(data, SpineConstraintKind::Ik, name, "IK constraint");
        const QJsonArray keys = V::Array(ik.value(key), name);
        if (keys.isEmpty())
            continue;
        auto t = std::make_unique<SpineIkTimeline>();
        // Channels and fields pair up by position. The defaults and the scale match those of the
        // setup reader, so a key that leaves out softness means 0 and one with 20 at scale 0.5
        // means 10.
        const KeyLayout layout{{C::IkMix, C::IkSoftness}, {{"mix", 1}, {"softness", 0, scale}}};
        FillCurveTimeline(keys, index, layout, *t);
        // Adds one entry to each list for every key, so entry i belongs to key i of the curves
        // filled above. Skipping a key here would shift the settings of all later ones.
        for (const QJsonValue& value : keys)
        {
            const QJsonObject k = value.toObject();
            t->bendDirections.push_back(V::Bool(k, "bendPositive", true) ? 1 : -1);
            t->compress.push_back(V::Bool(k, "compress", false));
            t->stretch.push_back(V::Bool(k, "stretch", false));
        }
        out.timelines.push_back(std::move(t));
    }
}

void SpineAnimationReader::ReadTransform(const QJsonObject& map, const std::string& path,
                                         SpineAnimation& out) const
{
    // The layouts below list their fields in this same order, six to six. In the newer layout the
    // last number of mixY and mixScaleY is a position in that list: 1 is mixX and 3 is mixScaleX,
    // the fields the setup reader also falls back to. The layout depends only on the version, so
    // one serves all constraints.
    const std::vector<SpineChannel> channels{C::TransformRotate, C::TransformX,
                                             C::TransformY,      C::TransformScaleX,
                                             C::TransformScaleY, C::TransformShearY};
    // 3.x keys one mix for both translations and one for both scales.
    const KeyLayout layout = majorVersion >= 4 ? KeyLayout{channels,
                                                           {{"mixRotate", 1},
                                                            {"mixX", 1},
                                                            {"mixY", 1, 1, nullptr, 1},
                                                            {"mixScaleX", 1},
                                                            {"mixScaleY", 1, 1, nullptr, 3},
                                                            {"mixShearY", 1}}}
                                               : KeyLayout{channels,
                                                           {{"rotateMix", 1},
                                                            {"translateMix", 1},
                                                            {"translateMix", 1},
                                                            {"scaleMix", 1},
                                                            {"scaleMix", 1},
                                                            {"shearMix", 1}}};
    QJsonObject transform;
    for (const QString& key : Keys(map, "transform", path, transform))
    {
        const std::string name = key.toStdString();
        const int index =
            Constraint(data, SpineConstraintKind::Transform, name, "Transform constraint");
        const QJsonArray keys = V::Array(transform.value(key), name);
        if (keys.isEmpty())
            continue;
        auto t = std::make_unique<SpineCurveTimeline>();
        FillCurveTimeline(keys, index, layout, *t);
        // Set after the fill so that this single id is what remains. It is built from the
        // constraint's index and covers the six channels together, not one by one.
        t->propertyIds = {SpinePropertyId(SpineProperty::Transform, static_cast<uint32_t>(index))};
        out.timelines.push_back(std::move(t));
    }
}

// Makes a separate timeline for each of position, spacing and mix, so one path constraint can add
// several. How position and spacing keys are scaled depends on the constraint's setup modes, so
// the skeleton's constraints must be read before its animations.
void SpineAnimationReader::ReadPaths(const QJsonObject& map, const std::string& path,
                                     SpineAnimation& out) const
{
    // 3.x names the member "paths" and keys each value by its own name.
    const char* member = map.contains(QLatin1String("path")) ? "path" : "paths";
    QJsonObject paths;
    for (const QString& key : Keys(map, member, path, paths))
    {
        const std::string name = key.toStdString();
        const int index = Constraint(data, SpineConstraintKind::Path, name, "Path constraint");
        const SpinePathConstraintData& d = data.pathConstraints[static_cast<size_t>(index)];
        using Mode = SpinePathConstraintData;
        const QJsonObject timelines = V::Object(paths.value(key), name);
        // Must be built with the member name actually found, "path" or "paths", since the key
        // order is looked up by this location.
        const std::string timelinesPath = K::Child(K::Child(path, member), name);
        for (const QString& kindKey : order.Keys(timelines, timelinesPath))
        {
            const std::string kind = kindKey.toStdString();
            // Chosen afresh for each kind. Position keys are scaled only in Fixed mode, spacing
            // keys only in Length or Fixed: at scale 0.5 a key of 100 becomes 50 there and stays
            // 100 in the other modes. The quoted last entry is the older name of the value. A kind
            // not listed is skipped before its keys are looked at.
            KeyLayout layout;
            if (kind == "position")
                layout = {{C::PathPosition},
                          {{"value", 0, d.positionMode == Mode::Position::Fixed ? scale : 1.0f,
                            "position"}}};
            else if (kind == "spacing")
                layout = {{C::PathSpacing},
                          {{"value", 0,
                            d.spacingMode == Mode::Spacing::Length ||
                                    d.spacingMode == Mode::Spacing::Fixed
                                ? scale
                                : 1.0f,
                            "spacing"}}};
            else if (kind == "mix")
                layout =
                    majorVersion >= 4
                        ? KeyLayout{{C::PathRotate, C::PathX, C::PathY},
                                    {{"mixRotate", 1}, {"mixX", 1}, {"mixY", 1, 1, nullptr, 1}}}
                        : KeyLayout{{C::PathRotate, C::PathX, C::PathY},
                                    {{"rotateMix", 1}, {"translateMix", 1}, {"translateMix", 1}}};
            else
                continue;
            const QJsonArray keys = V::Array(timelines.value(kindKey), kind);
            if (keys.isEmpty())
                continue;
            auto t = std::make_unique<SpineCurveTimeline>();
            FillCurveTimeline(keys, index, layout, *t);
            out.timelines.push_back(std::move(t));
        }
    }
}

// Each kind of key under a constraint becomes its own timeline. An index of -1 stands for the
// shared keys, so code that receives these timelines must not use it to index the constraint list
// unchecked.
void SpineAnimationReader::ReadPhysics(const QJsonObject& map, const std::string& path,
                                       SpineAnimation& out) const
{
    // Pairs the names used in the file with their channels. Reset is absent because it has no
    // value to interpolate.
    const std::pair<const char*, SpineChannel> kinds[] = {
        {"inertia", C::PhysicsInertia}, {"strength", C::PhysicsStrength},
        {"damping", C::PhysicsDamping}, {"mass", C::PhysicsMass},
        {"wind", C::PhysicsWind},       {"gravity", C::PhysicsGravity},
        {"mix", C::PhysicsMix}};
    QJsonObject physics;
    for (const QString& key : Keys(map, "physics", path, physics))
    {
        const std::string name = key.toStdString();
        // No name: the keys drive every constraint that takes the shared value.
        const int index = name.empty() ? -1
                                       : Constraint(data, SpineConstraintKind::Physics, name,
                                                    "Physics constraint");
        const QJsonObject timelines = V::Object(physics.value(key), name);
        const std::string timelinesPath = K::Child(K::Child(path, "physics"), name);
        for (const QString& kindKey : order.Keys(timelines, timelinesPath))
        {
            const std::string kind = kindKey.toStdString();
            const QJsonArray keys = V::Array(timelines.value(kindKey), kind);
            if (keys.isEmpty())
                continue;
            // A reset is an event: only the times are stored, without channels or curves.
            if (kind == "reset")
            {
                auto t = std::make_unique<SpinePhysicsResetTimeline>();
                t->constraint = index;
                t->times = ReadTimes(keys);
                // The id holds ~0u instead of the constraint's index, so the resets of all
                // constraints share one property id; the constraint is told apart by its own
                // field.
                t->propertyIds = {SpinePropertyId(SpineProperty::PhysicsReset, ~0u)};
                out.timelines.push_back(std::move(t));
                continue;
            }
            // The names in the table are distinct, so at most one entry matches. An unknown kind
            // matches none and adds no timeline.
            for (const auto& [field, channel] : kinds)
                if (kind == field)
                {
                    auto t = std::make_unique<SpineCurveTimeline>();
                    // All seven kinds share this layout: one channel, read from 'value' with a
                    // default of 0 and no skeleton scale.
                    FillCurveTimeline(keys, index, {{channel}, {{"value", 0}}}, *t);
                    out.timelines.push_back(std::move(t));
                }
        }
    }
}
