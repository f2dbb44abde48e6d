/*
 * Builds a SpineAnimation from the JSON object of one animation. Names are looked up in the
 * skeleton data, and each list of keys becomes a timeline. A layout describes the fields of a key,
 * which lets one filling routine and one curve reader serve the numeric bone and slot kinds. A
 * path is passed down beside each object, because the order of its members is asked for by path.
 * The major version decides how rotations and curve handles are understood; unknown bones or slots
 * and keys out of time order throw SpineFormatError.
 */
#include "SpineAnimationReader.h"

#include "SpineJsonValues.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <cmath>

using V = SpineJsonValues;

// Returns the member's keys in the order to be followed and hands back the object itself for
// looking them up. QJsonObject iterates in sorted order, so it cannot supply the order. An absent
// or null member is treated as an empty object, not as an error.
std::vector<QString> SpineAnimationReader::Keys(const QJsonObject& map, const char* member,
                                                const std::string& path, QJsonObject& object) const
{
    const QJsonValue value = map.value(QLatin1String(member));
    object = value.isUndefined() || value.isNull() ? QJsonObject() : V::Object(value, member);
    return order.Keys(object, SpineJsonKeyOrder::Child(path, member));
}

SpineAnimation SpineAnimationReader::Read(const std::string& name, const QJsonObject& map,
                                          const std::string& path) const
{
    using K = SpineJsonKeyOrder;
    SpineAnimation animation;
    animation.name = name;
    // Measured on the raw JSON, before any timeline is built.
    animation.duration = LastKeyTime(map, 0);
    // In the order the editor's runtime applies them: slots, bones, constraints,
    // attachments, draw order.
    QJsonObject slotList, bones;
    const std::string slotsPath = K::Child(path, "slots");
    for (const QString& key : Keys(map, "slots", path, slotList))
    {
        const std::string slot = key.toStdString();
        ReadSlot(slot, V::Object(slotList.value(key), slot), K::Child(slotsPath, slot), animation);
    }
    const std::string bonesPath = K::Child(path, "bones");
    for (const QString& key : Keys(map, "bones", path, bones))
    {
        const std::string bone = key.toStdString();
        ReadBone(bone, V::Object(bones.value(key), bone), K::Child(bonesPath, bone), animation);
    }
    ReadIk(map, path, animation);
    ReadTransform(map, path, animation);
    ReadPaths(map, path, animation);
    ReadPhysics(map, path, animation);
    ReadAttachmentKeys(map, path, animation);
    // Either spelling is accepted. Should both be present, both are read, in this order.
    for (const char* member : {"drawOrder", "draworder"})
    {
        const QJsonValue keys = map.value(QLatin1String(member));
        if (!keys.isUndefined() && !keys.isNull())
            ReadDrawOrder(V::Array(keys, member), animation);
    }
    // Has to come last: the index is collected from the ids of the timelines, and one added
    // afterwards would not be found by HasProperty.
    animation.IndexProperties();
    return animation;
}

// Searches arrays and objects alike for members called "time" and returns the largest number
// found, so keys at 0.5 and 2 give 2. The search starts from 0, which covers keys without a time
// and means that the result is never negative.
float SpineAnimationReader::LastKeyTime(const QJsonValue& value, int depth)
{
    // Limits the recursion on deeply nested input; whatever lies deeper adds nothing to the
    // length.
    if (depth > maxDepth)
        return 0.0f;
    float last = 0.0f;
    if (value.isArray())
    {
        for (const QJsonValue& v : value.toArray())
            if (v.isObject() || v.isArray())
                last = std::max(last, LastKeyTime(v, depth + 1));
        return last;
    }
    if (!value.isObject())
        return 0.0f;
    const QJsonObject o = value.toObject();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
    {
        if (it.key() == QLatin1String("time") && it.value().isDouble())
            last = std::max(last, V::Number(it.value(), "time"));
        else if (it.value().isObject() || it.value().isArray())
            last = std::max(last, LastKeyTime(it.value(), depth + 1));
    }
    return last;
}

// Describes how a key of this kind is read: its channels and, for each, the field with its
// fallback and scale. Scale keys fall back on 1 because they multiply the setup value, the others
// on 0 because they are added to it. Only translations are multiplied by the skeleton's scale.
// Rotation also accepts "angle", and before version 4 its steps are unwrapped.
bool SpineAnimationReader::BoneLayout(const std::string& kind, KeyLayout& l) const
{
    using C = SpineChannel;
    const bool newer = majorVersion >= 4;
    if (kind == "rotate")
        l = {{C::Rotate}, {{"value", 0, 1, "angle"}}, nullptr, true, nullptr, !newer};
    else if (kind == "translate")
        l = {{C::TranslateX, C::TranslateY}, {{"x", 0, scale}, {"y", 0, scale}}};
    else if (kind == "scale")
        l = {{C::ScaleX, C::ScaleY}, {{"x", 1}, {"y", 1}}};
    else if (kind == "shear")
        l = {{C::ShearX, C::ShearY}, {{"x", 0}, {"y", 0}}};
    else if (kind == "translatex" || kind == "translatey")
        l = {{kind == "translatex" ? C::TranslateX : C::TranslateY}, {{"value", 0, scale}}};
    else if (kind == "scalex" || kind == "scaley")
        l = {{kind == "scalex" ? C::ScaleX : C::ScaleY}, {{"value", 1}}};
    else if (kind == "shearx" || kind == "sheary")
        l = {{kind == "shearx" ? C::ShearX : C::ShearY}, {{"value", 0}}};
    else
        return false;
    return true;
}

// Colour kinds have no number fields; they name the text that holds the colour. The channels must
// stand in the order in which FillCurveTimeline appends the numbers, light before dark: rgba2
// makes seven channels, rgb2 six.
bool SpineAnimationReader::SlotLayout(const std::string& kind, KeyLayout& l)
{
    using C = SpineChannel;
    const std::vector<SpineChannel> rgba{C::Red, C::Green, C::Blue, C::Alpha};
    const std::vector<SpineChannel> rgb{C::Red, C::Green, C::Blue};
    const std::vector<SpineChannel> dark{C::DarkRed, C::DarkGreen, C::DarkBlue};
    auto join = [](std::vector<SpineChannel> a, const std::vector<SpineChannel>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    if (kind == "color" || kind == "rgba")
        l = {rgba, {}, "color", true};
    else if (kind == "rgb")
        l = {rgb, {}, "color", false};
    else if (kind == "rgba2" || kind == "twoColor")
        l = {join(rgba, dark), {}, "light", true, "dark"};
    else if (kind == "rgb2")
        l = {join(rgb, dark), {}, "light", false, "dark"};
    else if (kind == "alpha")
        l = {{C::Alpha}, {{"value", 0}}};
    else
        return false;
    return true;
}

void SpineAnimationReader::ReadBone(const std::string& bone, const QJsonObject& map,
                                    const std::string& path, SpineAnimation& out) const
{
    const int index = data.FindBone(bone);
    if (index < 0)
        throw SpineFormatError("Bone not found: " + bone);
    for (const QString& key : order.Keys(map, path))
    {
        const std::string kind = key.toStdString();
        if (kind == "inherit")
        {
            const QJsonArray keys = V::Array(map.value(key), kind);
            if (keys.isEmpty())
                continue;
            auto t = std::make_unique<SpineInheritTimeline>();
            t->bone = index;
            t->times = ReadTimes(keys);
            for (const QJsonValue& k : keys)
            {
                // A key that names no mode means "normal"; a name that is not known throws instead
                // of being guessed at.
                const std::string name = V::String(k.toObject(), "inherit", "normal");
                SpineInherit mode;
                if (!SpineInheritFromName(name, mode))
                    throw SpineFormatError("Unknown inherit mode: " + name);
                t->modes.push_back(mode);
            }
            t->propertyIds = {
                SpinePropertyId(SpineProperty::Inherit, static_cast<uint32_t>(index))};
            out.timelines.push_back(std::move(t));
            continue;
        }
        KeyLayout layout;
        if (!BoneLayout(kind, layout))
            continue; // timelines of later versions: read past
        const QJsonArray keys = V::Array(map.value(key), kind);
        // An empty list must not become a timeline, since applying one reads its first time.
        if (keys.isEmpty())
            continue;
        auto t = std::make_unique<SpineCurveTimeline>();
        FillCurveTimeline(keys, index, layout, *t);
        out.timelines.push_back(std::move(t));
    }
}

// An unknown slot throws, but an unknown kind of timeline is passed over in silence. Attachment
// keys are handled apart because they hold names, not numbers.
void SpineAnimationReader::ReadSlot(const std::string& slot, const QJsonObject& map,
                                    const std::string& path, SpineAnimation& out) const
{
    const int index = data.FindSlot(slot);
    if (index < 0)
        throw SpineFormatError("Slot not found: " + slot);
    for (const QString& key : order.Keys(map, path))
    {
        const std::string kind = key.toStdString();
        KeyLayout layout;
        if (kind == "attachment")
        {
            const QJsonArray keys = V::Array(map.value(key), kind);
            if (!keys.isEmpty())
                out.timelines.push_back(ReadAttachmentTimeline(keys, index));
        }
        else if (SlotLayout(kind, layout))
        {
            const QJsonArray keys = V::Array(map.value(key), kind);
            if (keys.isEmpty())
                continue;
            auto t = std::make_unique<SpineCurveTimeline>();
            FillCurveTimeline(keys, index, layout, *t);
            out.timelines.push_back(std::move(t));
        }
    }
}

// Collects the time of each key, 0 where none is given. Equal times are allowed, a step back is
// not: 0, 1, 1 passes and 0, 1, 0.5 throws. KeyBefore relies on this order for its binary search.
std::vector<float> SpineAnimationReader::ReadTimes(const QJsonArray& keys)
{
    std::vector<float> times;
    times.reserve(static_cast<size_t>(keys.size()));
    for (const QJsonValue& key : keys)
    {
        const float t = V::Float(V::Object(key, "key"), "time", 0.0f);
        if (!times.empty() && t < times.back())
            throw SpineFormatError("timeline keys are not in time order");
        times.push_back(t);
    }
    return times;
}

// The steps depend on each other: times first, then the values of all keys, then the unwrapping of
// angles, and only then the curves, which need the finished values at both ends. The ids come from
// the target and channels set at the start.
void SpineAnimationReader::FillCurveTimeline(const QJsonArray& keys, int target,
                                             const KeyLayout& layout, SpineCurveTimeline& t) const
{
    t.target = target;
    t.channels = layout.channels;
    t.times = ReadTimes(keys);
    const size_t n = layout.channels.size();
    t.values.reserve(t.times.size() * n);
    for (const QJsonValue& value : keys)
    {
        const QJsonObject key = value.toObject();
        if (layout.colourField)
        {
            // A key without a colour text keeps these defaults, opaque white for the light colour
            // and black for the dark one.
            float rgba[4] = {1, 1, 1, 1}, dark[4] = {0, 0, 0, 1};
            auto hex = [&](const char* field, float* out, bool alpha)
            {
                const QJsonValue colour = key.value(QLatin1String(field));
                if (!colour.isUndefined() && !colour.isNull())
                    V::ColourText(colour, field, out, alpha);
            };
            hex(layout.colourField, rgba, layout.colourAlpha);
            const size_t light = layout.colourAlpha ? 4 : 3;
            // Each key must add exactly as many numbers as there are channels, here 3 or 4 for
            // light and 3 more for dark. One too few would shift the values of every later key.
            t.values.insert(t.values.end(), rgba, rgba + light);
            if (layout.darkField)
            {
                hex(layout.darkField, dark, false);
                t.values.insert(t.values.end(), dark, dark + 3);
            }
            continue;
        }
        // Where this key's values begin, so that a missing field can copy an earlier channel of
        // the same key.
        const size_t first = t.values.size();
        for (size_t c = 0; c < n; ++c)
        {
            const KeyField& f = layout.fields[c];
            auto present = [&](const char* field)
            {
                const QJsonValue v = field ? key.value(QLatin1String(field)) : QJsonValue();
                return !v.isUndefined() && !v.isNull();
            };
            // The named field goes first, then its alias, then the copied channel, then the
            // constant. A field that holds 0 counts as present. The copied value has been scaled
            // already, so it is not multiplied again.
            float v;
            if (present(f.name))
                v = V::Float(key, f.name, 0) * f.scale;
            else if (present(f.alias))
                v = V::Float(key, f.alias, 0) * f.scale;
            else if (f.fallbackChannel >= 0)
                v = t.values[first + static_cast<size_t>(f.fallbackChannel)];
            else
                v = f.fallback * f.scale;
            t.values.push_back(v);
        }
    }
    if (layout.unwrapAngles)
    {
        // Older files turn each step the short way round: make that explicit in the values.
        for (size_t k = 1; k < t.times.size(); ++k)
        {
            // Keys at 10 and 350 differ by 340, which rounds to one turn, so 350 becomes -10 and
            // the bone turns back by 20 degrees. The key before has already been adjusted, so the
            // steps build on each other. Indexing by k alone works because a rotation has one
            // channel.
            const float step = t.values[k] - t.values[k - 1];
            t.values[k] -= 360.0f * std::round(step / 360.0f);
        }
    }
    // Every curve starts out linear, and the last key's stay so: the loop below stops one short,
    // as a curve needs a key to lead to.
    t.curves.assign(t.values.size(), SpineCurve::MakeLinear());
    for (size_t k = 0; k + 1 < t.times.size(); ++k)
        ReadCurve(keys[static_cast<int>(k)].toObject(), layout, t, k);
    t.FillPropertyIds();
}

// Sets the curves of all channels from key k to the next, which must exist. A missing curve, or a
// text other than "stepped", leaves the linear ones in place.
void SpineAnimationReader::ReadCurve(const QJsonObject& key, const KeyLayout& layout,
                                     SpineCurveTimeline& t, size_t k) const
{
    const QJsonValue curve = key.value(QLatin1String("curve"));
    const size_t n = layout.channels.size();
    const float t1 = t.times[k], t2 = t.times[k + 1];
    // Inside the lambda, key is a key's index and hides the JSON object of that name.
    auto value = [&](size_t key, size_t c) { return t.values[key * n + c]; };
    if (curve.isUndefined() || curve.isNull())
        return;
    if (curve.isString())
    {
        if (curve.toString() == QLatin1String("stepped"))
            for (size_t c = 0; c < n; ++c)
                t.curves[k * n + c] = SpineCurve::MakeStepped();
        return;
    }
    if (curve.isDouble())
    {
        // 3.8: the first handle's time in "curve", the rest in c2 to c4, all fractions.
        const float cx1 = V::Number(curve, "curve"), cy1 = V::Float(key, "c2", 0.0f);
        const float cx2 = V::Float(key, "c3", 1.0f), cy2 = V::Float(key, "c4", 1.0f);
        // One shape serves all channels; being in fractions, it is stretched to each channel's own
        // pair of values.
        for (size_t c = 0; c < n; ++c)
            t.curves[k * n + c] = SpineCurve::MakeNormalisedBezier(
                cx1, cy1, cx2, cy2, t1, value(k, c), t2, value(k + 1, c));
        return;
    }
    const QJsonArray handles = V::Array(curve, "curve");
    // Older arrays hold four fractions for the key as a whole, however many channels it has.
    if (majorVersion < 4)
    {
        if (handles.size() < 4)
            throw SpineFormatError("'curve' needs four numbers");
        float h[4];
        for (int i = 0; i < 4; ++i)
            h[i] = V::Number(handles[i], "curve");
        for (size_t c = 0; c < n; ++c)
            t.curves[k * n + c] = SpineCurve::MakeNormalisedBezier(
                h[0], h[1], h[2], h[3], t1, value(k, c), t2, value(k + 1, c));
        return;
    }
    // 4.0 on: four numbers per value, handles in seconds and in the value's units.
    if (static_cast<size_t>(handles.size()) < 4 * n)
        throw SpineFormatError("'curve' needs four numbers per value");
    for (size_t c = 0; c < n; ++c)
    {
        // Each channel has its own four numbers: channel 2 reads numbers 8 to 11.
        const int i = static_cast<int>(4 * c);
        // The values were scaled when they were stored, so the value handles need the same factor
        // or the curve would miss its shape. The time handles stay in seconds. Colours have no
        // fields and are not scaled.
        const float valueScale = layout.fields.empty() ? 1.0f : layout.fields[c].scale;
        t.curves[k * n + c] = SpineCurve::MakeBezier(
            t1, value(k, c), V::Number(handles[i], "curve"),
            V::Number(handles[i + 1], "curve") * valueScale, V::Number(handles[i + 2], "curve"),
            V::Number(handles[i + 3], "curve") * valueScale, t2, value(k + 1, c));
    }
}

// Takes the same forms of "curve" as ReadCurve, but returns a single curve that rises from 0 to 1
// between the two times. It tells how far to go from one key to the next when the keys hold
// something other than channel values.
SpineCurve SpineAnimationReader::ReadPercentCurve(const QJsonObject& key, float t1, float t2) const
{
    const QJsonValue curve = key.value(QLatin1String("curve"));
    if (curve.isUndefined() || curve.isNull())
        return SpineCurve::MakeLinear();
    if (curve.isString())
        return curve.toString() == QLatin1String("stepped") ? SpineCurve::MakeStepped()
                                                            : SpineCurve::MakeLinear();
    if (curve.isDouble())
        return SpineCurve::MakeNormalisedBezier(V::Number(curve, "curve"), V::Float(key, "c2", 0),
                                                V::Float(key, "c3", 1), V::Float(key, "c4", 1), t1,
                                                0, t2, 1);
    const QJsonArray h = V::Array(curve, "curve");
    if (h.size() < 4)
        throw SpineFormatError("'curve' needs four numbers");
    const float cx1 = V::Number(h[0], "curve"), cy1 = V::Number(h[1], "curve");
    const float cx2 = V::Number(h[2], "curve"), cy2 = V::Number(h[3], "curve");
    // The version changes what the same four numbers mean: fractions of the step before 4, times
    // in seconds from 4 on.
    if (majorVersion < 4)
        return SpineCurve::MakeNormalisedBezier(cx1, cy1, cx2, cy2, t1, 0, t2, 1);
    return SpineCurve::MakeBezier(t1, 0, cx1, cy1, cx2, cy2, t2, 1);
}

std::unique_ptr<SpineAttachmentTimeline>
SpineAnimationReader::ReadAttachmentTimeline(const QJsonArray& keys, int slot)
{
    auto t = std::make_unique<SpineAttachmentTimeline>();
    t->slot = slot;
    t->times = ReadTimes(keys);
    for (const QJsonValue& value : keys)
    {
        const QJsonObject key = value.toObject();
        const QJsonValue name = key.value(QLatin1String("name"));
        // A key without a name is stored as an empty entry and not skipped, because names and
        // times are matched by index. A name of any other type, such as a number, throws.
        if (name.isString())
            t->names.push_back(name.toString().toStdString());
        else if (name.isUndefined() || name.isNull())
            t->names.push_back(std::nullopt);
        else
            throw SpineFormatError("'name' must be a string");
    }
    // The id is made from the slot alone, so any two attachment timelines of one slot overlap,
    // whatever they show.
    t->propertyIds = {SpinePropertyId(SpineProperty::Attachment, static_cast<uint32_t>(slot))};
    return t;
}
