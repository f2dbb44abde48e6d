#include "SpineAnimationReader.h"

#include "SpineJsonValues.h"
#include "SpineSkeletonData.h"

#include <algorithm>
#include <cmath>

using V = SpineJsonValues;

SpineAnimation SpineAnimationReader::Read(const std::string& name, const QJsonObject& map,
                                          const std::string& path) const
{
    using K = SpineJsonKeyOrder;
    SpineAnimation animation;
    animation.name = name;
    animation.duration = LastKeyTime(map, 0);
    const QJsonObject bones =
        V::Object(map.value("bones").isUndefined() ? QJsonObject() : map.value("bones"), "bones");
    const std::string bonesPath = K::Child(path, "bones");
    for (const QString& key : order.Keys(bones, bonesPath))
    {
        const std::string bone = key.toStdString();
        ReadBone(bone, V::Object(bones.value(key), bone), K::Child(bonesPath, bone), animation);
    }
    const QJsonObject slotList =
        V::Object(map.value("slots").isUndefined() ? QJsonObject() : map.value("slots"), "slots");
    const std::string slotsPath = K::Child(path, "slots");
    for (const QString& key : order.Keys(slotList, slotsPath))
    {
        const std::string slot = key.toStdString();
        ReadSlot(slot, V::Object(slotList.value(key), slot), K::Child(slotsPath, slot), animation);
    }
    return animation;
}

float SpineAnimationReader::LastKeyTime(const QJsonValue& value, int depth)
{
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

bool SpineAnimationReader::BoneLayout(const std::string& kind, KeyLayout& l) const
{
    using C = SpineChannel;
    const bool newer = majorVersion >= 4;
    if (kind == "rotate")
        l = {{C::Rotate}, {newer ? "value" : "angle"}, 0.0f, 1.0f, nullptr, true, !newer};
    else if (kind == "translate")
        l = {{C::TranslateX, C::TranslateY}, {"x", "y"}, 0.0f, scale, nullptr, true, false};
    else if (kind == "scale")
        l = {{C::ScaleX, C::ScaleY}, {"x", "y"}, 1.0f, 1.0f, nullptr, true, false};
    else if (kind == "shear")
        l = {{C::ShearX, C::ShearY}, {"x", "y"}, 0.0f, 1.0f, nullptr, true, false};
    else if (kind == "translatex" || kind == "translatey")
        l = {{kind == "translatex" ? C::TranslateX : C::TranslateY},
             {"value"},
             0.0f,
             scale,
             nullptr,
             true,
             false};
    else if (kind == "scalex" || kind == "scaley")
        l = {{kind == "scalex" ? C::ScaleX : C::ScaleY},
             {"value"},
             1.0f,
             1.0f,
             nullptr,
             true,
             false};
    else if (kind == "shearx" || kind == "sheary")
        l = {{kind == "shearx" ? C::ShearX : C::ShearY},
             {"value"},
             0.0f,
             1.0f,
             nullptr,
             true,
             false};
    else
        return false;
    return true;
}

bool SpineAnimationReader::SlotLayout(const std::string& kind, KeyLayout& l)
{
    using C = SpineChannel;
    if (kind == "color" || kind == "rgba")
        l = {{C::Red, C::Green, C::Blue, C::Alpha}, {}, 1.0f, 1.0f, "color", true, false};
    else if (kind == "rgb")
        l = {{C::Red, C::Green, C::Blue}, {}, 1.0f, 1.0f, "color", false, false};
    else if (kind == "rgba2" || kind == "twoColor")
        l = {{C::Red, C::Green, C::Blue, C::Alpha}, {}, 1.0f, 1.0f, "light", true, false};
    else if (kind == "rgb2")
        l = {{C::Red, C::Green, C::Blue}, {}, 1.0f, 1.0f, "light", false, false};
    else if (kind == "alpha")
        l = {{C::Alpha}, {"value"}, 0.0f, 1.0f, nullptr, true, false};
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
        KeyLayout layout;
        if (!BoneLayout(kind, layout))
            continue; // timelines of later versions: read past
        const QJsonArray keys = V::Array(map.value(key), kind);
        if (!keys.isEmpty())
            out.curveTimelines.push_back(ReadCurveTimeline(keys, index, layout));
    }
}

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
                out.attachmentTimelines.push_back(ReadAttachmentTimeline(keys, index));
        }
        else if (SlotLayout(kind, layout))
        {
            const QJsonArray keys = V::Array(map.value(key), kind);
            if (!keys.isEmpty())
                out.curveTimelines.push_back(ReadCurveTimeline(keys, index, layout));
        }
    }
}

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

SpineCurveTimeline SpineAnimationReader::ReadCurveTimeline(const QJsonArray& keys, int target,
                                                           const KeyLayout& layout) const
{
    SpineCurveTimeline t;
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
            float rgba[4] = {1, 1, 1, 1};
            const QJsonValue colour = key.value(QLatin1String(layout.colourField));
            if (!colour.isUndefined() && !colour.isNull())
                V::ColourText(colour, layout.colourField, rgba, layout.colourAlpha);
            t.values.insert(t.values.end(), rgba, rgba + n);
            continue;
        }
        for (size_t c = 0; c < n; ++c)
        {
            // Rotate keys say "angle" before 4.0 and "value" from then on; take either.
            const float v = layout.channels[c] == SpineChannel::Rotate
                                ? V::Float(key, "value", V::Float(key, "angle", 0.0f))
                                : V::Float(key, layout.fields[c], layout.fallback);
            t.values.push_back(v * layout.valueScale);
        }
    }
    if (layout.unwrapAngles)
    {
        // Older files turn each step the short way round: make that explicit in the values.
        for (size_t k = 1; k < t.times.size(); ++k)
        {
            const float step = t.values[k] - t.values[k - 1];
            t.values[k] -= 360.0f * std::round(step / 360.0f);
        }
    }
    t.curves.assign(t.values.size(), SpineCurve::MakeLinear());
    for (size_t k = 0; k + 1 < t.times.size(); ++k)
        ReadCurve(keys[static_cast<int>(k)].toObject(), layout, t, k);
    return t;
}

void SpineAnimationReader::ReadCurve(const QJsonObject& key, const KeyLayout& layout,
                                     SpineCurveTimeline& t, size_t k) const
{
    const QJsonValue curve = key.value(QLatin1String("curve"));
    const size_t n = layout.channels.size();
    const float t1 = t.times[k], t2 = t.times[k + 1];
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
        for (size_t c = 0; c < n; ++c)
            t.curves[k * n + c] = SpineCurve::MakeNormalisedBezier(
                cx1, cy1, cx2, cy2, t1, value(k, c), t2, value(k + 1, c));
        return;
    }
    const QJsonArray handles = V::Array(curve, "curve");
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
        const int i = static_cast<int>(4 * c);
        t.curves[k * n + c] = SpineCurve::MakeBezier(
            V::Number(handles[i], "curve"), V::Number(handles[i + 1], "curve") * layout.valueScale,
            V::Number(handles[i + 2], "curve"),
            V::Number(handles[i + 3], "curve") * layout.valueScale);
    }
}

SpineAttachmentTimeline SpineAnimationReader::ReadAttachmentTimeline(const QJsonArray& keys,
                                                                     int slot)
{
    SpineAttachmentTimeline t;
    t.slot = slot;
    t.times = ReadTimes(keys);
    for (const QJsonValue& value : keys)
    {
        const QJsonObject key = value.toObject();
        const QJsonValue name = key.value(QLatin1String("name"));
        if (name.isString())
            t.names.push_back(name.toString().toStdString());
        else if (name.isUndefined() || name.isNull())
            t.names.push_back(std::nullopt);
        else
            throw SpineFormatError("'name' must be a string");
    }
    return t;
}
