// The animation reader's attachment timelines (deform and sequence keys) and draw order.
#include "SpineAnimationReader.h"

#include "SpineJsonValues.h"
#include "SpineSkeletonData.h"

using V = SpineJsonValues;
using K = SpineJsonKeyOrder;

// Walks down skin, slot and attachment names to the key lists and adds a timeline to out for each
// nonempty deform or sequence list. All three members are visited, so a file with more than one of
// them gets timelines from each. A skin, slot or attachment name that data does not know is an
// error.
void SpineAnimationReader::ReadAttachmentKeys(const QJsonObject& map, const std::string& path,
                                              SpineAnimation& out) const
{
    // From 4.1 "attachments" holds deform and sequence keys per attachment; before, "deform"
    // (or "ffd") holds the deform keys themselves.
    for (const char* member : {"attachments", "deform", "ffd"})
    {
        // The std::string makes this compare the text; two char pointers would be compared by
        // address.
        const bool newer = member == std::string("attachments");
        QJsonObject skins;
        // Keys also fills skins, which the loop body needs to get at each skin's value.
        for (const QString& skinKey : Keys(map, member, path, skins))
        {
            const std::string skinName = skinKey.toStdString();
            const SpineSkin* skin = data.FindSkin(skinName);
            if (!skin)
                throw SpineFormatError("Skin not found: " + skinName);
            const QJsonObject slotMap = V::Object(skins.value(skinKey), skinName);
            // The path grows with the nesting because order.Keys takes it along with the object,
            // so each level must pass the path of the very object it lists.
            const std::string skinPath = K::Child(K::Child(path, member), skinName);
            for (const QString& slotKey : order.Keys(slotMap, skinPath))
            {
                const std::string slotName = slotKey.toStdString();
                const int slot = data.FindSlot(slotName);
                if (slot < 0)
                    throw SpineFormatError("Slot not found: " + slotName);
                const QJsonObject attachments = V::Object(slotMap.value(slotKey), slotName);
                const std::string slotPath = K::Child(skinPath, slotName);
                for (const QString& attachmentKey : order.Keys(attachments, slotPath))
                {
                    const std::string name = attachmentKey.toStdString();
                    const SpineAttachment* attachment = skin->Find(slot, name);
                    if (!attachment)
                        throw SpineFormatError("Deform attachment not found: " + name);
                    if (!newer)
                    {
                        ReadDeform(V::Array(attachments.value(attachmentKey), name), slot,
                                   *attachment, out);
                        continue;
                    }
                    const QJsonObject timelines = V::Object(attachments.value(attachmentKey), name);
                    for (const QString& kindKey : order.Keys(timelines, K::Child(slotPath, name)))
                    {
                        const std::string kind = kindKey.toStdString();
                        // Kinds other than these two are passed over without an error.
                        if (kind == "deform")
                            ReadDeform(V::Array(timelines.value(kindKey), kind), slot, *attachment,
                                       out);
                        else if (kind == "sequence")
                            ReadSequence(V::Array(timelines.value(kindKey), kind), slot,
                                         *attachment, out);
                    }
                }
            }
        }
    }
}

// Stores a full set of values per key, not just the changed ones. For an unweighted attachment
// they are positions, setup plus offset; for a weighted one they are the offsets alone. Code that
// reads the timeline has to tell the two apart by the weighted flag. The timeline keeps a pointer
// to the attachment, so the attachment must outlive it.
void SpineAnimationReader::ReadDeform(const QJsonArray& keys, int slot,
                                      const SpineAttachment& attachment, SpineAnimation& out) const
{
    if (keys.isEmpty())
        return;
    if (!attachment.IsVertexAttachment())
        throw SpineFormatError("Deform attachment '" + attachment.name + "' has no vertices");
    const int length = attachment.DeformLength();
    auto t = std::make_unique<SpineDeformTimeline>();
    t->slot = slot;
    t->attachment = &attachment;
    t->times = ReadTimes(keys);
    for (const QJsonValue& value : keys)
    {
        const QJsonObject key = value.toObject();
        std::vector<float> deform(static_cast<size_t>(length), 0.0f);
        const QJsonValue vertices = key.value(QLatin1String("vertices"));
        if (vertices.isUndefined() || vertices.isNull())
        {
            // A key without vertices means the setup shape: the setup positions when unweighted,
            // the zeros already in place when weighted.
            if (!attachment.weighted)
                deform = attachment.vertices;
        }
        else
        {
            const QJsonArray list = V::Array(vertices, "vertices");
            const int offset = V::Int(key, "offset", 0, 0, length);
            // offset is at most length, so the subtraction cannot go negative. With a length of 8
            // and an offset of 2, up to 6 values fit.
            if (list.size() > length - offset)
                throw SpineFormatError("deform key of '" + attachment.name +
                                       "' has more vertices than the attachment");
            // The list covers one run of values and the rest stay zero: length 8, offset 2 and the
            // values 1, 2, 3 at scale 1 give 0, 0, 1, 2, 3, 0, 0, 0.
            for (int i = 0; i < list.size(); ++i)
                deform[static_cast<size_t>(offset + i)] = V::Number(list[i], "vertices") * scale;
            // The setup vertices were already scaled when the attachment was read, so they are
            // added after the offsets have been scaled.
            if (!attachment.weighted)
                for (int i = 0; i < length; ++i)
                    deform[static_cast<size_t>(i)] += attachment.vertices[static_cast<size_t>(i)];
        }
        t->vertices.push_back(std::move(deform));
    }
    // Curve k shapes the span from key k to the next. Three keys thus give two curves from the
    // file and a stepped one for the last key, which has no successor.
    for (size_t k = 0; k < t->times.size(); ++k)
        t->curves.push_back(k + 1 < t->times.size()
                                ? ReadPercentCurve(keys[static_cast<int>(k)].toObject(),
                                                   t->times[k], t->times[k + 1])
                                : SpineCurve::MakeStepped());
    // The slot goes above the low 16 bits and the attachment id into them, which keeps the two
    // apart as long as the id stays below 65536. Slot 3 and id 5 give 3 * 65536 + 5 = 196613.
    t->propertyIds = {
        SpinePropertyId(SpineProperty::Deform,
                        static_cast<uint32_t>(slot) << 16 | static_cast<uint32_t>(attachment.id))};
    out.timelines.push_back(std::move(t));
}

// Fills times, modes, indices and delays in step, so that entry k of each belongs to the same key.
// The attachment is again held by pointer, and the property id is packed as for deform.
void SpineAnimationReader::ReadSequence(const QJsonArray& keys, int slot,
                                        const SpineAttachment& attachment,
                                        SpineAnimation& out) const
{
    if (keys.isEmpty())
        return;
    if (!attachment.hasSequence)
        throw SpineFormatError("Sequence keys for '" + attachment.name + "', which has none");
    using Mode = SpineSequenceTimeline::Mode;
    const std::pair<const char*, Mode> modes[] = {{"hold", Mode::Hold},
                                                  {"once", Mode::Once},
                                                  {"loop", Mode::Loop},
                                                  {"pingpong", Mode::PingPong},
                                                  {"onceReverse", Mode::OnceReverse},
                                                  {"loopReverse", Mode::LoopReverse},
                                                  {"pingpongReverse", Mode::PingPongReverse}};
    auto t = std::make_unique<SpineSequenceTimeline>();
    t->slot = slot;
    t->attachment = &attachment;
    t->times = ReadTimes(keys);
    for (const QJsonValue& value : keys)
    {
        const QJsonObject key = value.toObject();
        const std::string mode = V::String(key, "mode", "hold");
        bool known = false;
        // The loop does not stop at a match, but the names all differ, so a key adds one mode at
        // most and modes stays in step with times.
        for (const auto& [name, m] : modes)
            if (mode == name)
                t->modes.push_back(m), known = true;
        if (!known)
            throw SpineFormatError("Unknown sequence mode: " + mode);
        t->indices.push_back(V::Int(key, "index", 0, 0, 1 << 24));
        t->delays.push_back(V::Float(key, "delay", 0));
    }
    t->propertyIds = {
        SpinePropertyId(SpineProperty::Sequence,
                        static_cast<uint32_t>(slot) << 16 | static_cast<uint32_t>(attachment.id))};
    out.timelines.push_back(std::move(t));
}

// Turns each key's moves into a full order, where entry i is the slot at place i. With four slots
// and slot 0 moved by 2, order[2] becomes 0, slots 1, 2 and 3 are unchanged, and filling the gaps
// gives 1, 2, 0, 3.
void SpineAnimationReader::ReadDrawOrder(const QJsonArray& keys, SpineAnimation& out) const
{
    if (keys.isEmpty())
        return;
    const int slotCount = static_cast<int>(data.slotList.size());
    auto t = std::make_unique<SpineDrawOrderTimeline>();
    t->times = ReadTimes(keys);
    for (const QJsonValue& value : keys)
    {
        const QJsonValue offsets = value.toObject().value(QLatin1String("offsets"));
        if (offsets.isUndefined() || offsets.isNull())
        {
            t->orders.emplace_back(); // back to the setup order
            continue;
        }
        // Each listed slot moves by its offset; the others keep their order around them.
        const QJsonArray moves = V::Array(offsets, "offsets");
        if (moves.size() > slotCount)
            throw SpineFormatError("a draw order key moves more slotMap than there are");
        // -1 marks a free place. Each slot ends up in either order or unchanged, so there are as
        // many free places as unchanged slots.
        std::vector<int> order(static_cast<size_t>(slotCount), -1), unchanged;
        // The next slot not yet dealt with; it only moves upward.
        int original = 0;
        for (const QJsonValue& move : moves)
        {
            const QJsonObject m = V::Object(move, "offset");
            const std::string name = V::String(m, "slot", "");
            const int slot = data.FindSlot(name);
            if (slot < 0)
                throw SpineFormatError("Slot not found: " + name);
            // original is already one past the last moved slot, so this rejects a slot listed
            // twice as well as one out of order.
            if (slot < original)
                throw SpineFormatError("draw order offsets are not in slot order");
            while (original != slot)
                unchanged.push_back(original++);
            // original equals slot here, so the offset counts from the slot's setup place: slot 3
            // with an offset of -2 goes to place 1.
            const int to = original + V::Int(m, "offset", 0, -slotCount, slotCount);
            // A place taken by an earlier move is refused too, since overwriting it would lose
            // that slot.
            if (to < 0 || to >= slotCount || order[static_cast<size_t>(to)] != -1)
                throw SpineFormatError("draw order offset of slot '" + name + "' out of place");
            order[static_cast<size_t>(to)] = original++;
        }
        while (original < slotCount)
            unchanged.push_back(original++);
        // Going from the back suits pop_back: the last free place gets the last unchanged slot, so
        // these slots keep their relative order.
        for (int i = slotCount - 1; i >= 0; --i)
            if (order[static_cast<size_t>(i)] == -1)
            {
                order[static_cast<size_t>(i)] = unchanged.back();
                unchanged.pop_back();
            }
        t->orders.push_back(std::move(order));
    }
    // The order concerns the skeleton as a whole, so the id carries no slot or attachment.
    t->propertyIds = {SpinePropertyId(SpineProperty::DrawOrder, 0)};
    out.timelines.push_back(std::move(t));
}
