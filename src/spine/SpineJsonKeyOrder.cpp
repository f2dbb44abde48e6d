/*
 * Recovers the order in which a JSON text lists its object keys, which QJsonObject loses by
 * keeping them sorted. Of walks the text once with a stack of open objects and arrays and records
 * keys under a slash-separated path, with the root at the empty path. Keys then lists a parsed
 * object's members in that recorded order.
 */
#include "SpineJsonKeyOrder.h"

#include "SpineJsonSyntax.h"

#include <QSet>

namespace
{
// One open object or array while the text is walked.
struct Open
{
    std::string path;
    bool object = false;
    bool indexed = false; // the object's keys are recorded
    int element = 0;      // arrays: the element being read
    // Tells a key from a string value: set on opening an object and after each of its commas,
    // cleared once the key is read.
    bool expectKey = false;
    std::string key; // objects: the member being read
};
} // namespace

const SpineJsonKeyOrder& SpineJsonKeyOrder::None()
{
    static const SpineJsonKeyOrder none;
    return none;
}

std::string SpineJsonKeyOrder::Child(const std::string& path, const std::string& key)
{
    std::string child = path + "/";
    // Escaping keeps paths unambiguous: key "a/b" under "/skins" gives "/skins/a~1b", not the path
    // of a "b" inside "a".
    for (const char c : key)
    {
        if (c == '~')
            child += "~0";
        else if (c == '/')
            child += "~1";
        else
            child += c;
    }
    return child;
}

std::string SpineJsonKeyOrder::Child(const std::string& path, int index)
{
    return path + "/" + std::to_string(index);
}

SpineJsonKeyOrder SpineJsonKeyOrder::Of(const std::string& json)
{
    SpineJsonKeyOrder order;
    std::vector<Open> stack;
    // Skips a UTF-8 byte order mark.
    size_t at = json.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < json.size())
    {
        const char c = json[at];
        // Strings are consumed whole, so brackets and commas inside them are not taken for
        // structure.
        if (c == '"')
        {
            Open* top = stack.empty() ? nullptr : &stack.back();
            if (top && top->object && top->expectKey)
            {
                top->key.clear();
                SpineJsonSyntax::ReadString(json, at, &top->key);
                top->expectKey = false;
                if (top->indexed)
                    order.keysAt[top->path].push_back(top->key);
            }
            else
                SpineJsonSyntax::ReadString(json, at, nullptr);
            continue;
        }
        if (c == '{' || c == '[')
        {
            Open next;
            next.object = c == '{';
            next.expectKey = next.object;
            if (!stack.empty())
            {
                // The parent reference is used up before the push below, which may move the
                // stack's storage.
                const Open& parent = stack.back();
                next.path = parent.object ? Child(parent.path, parent.key)
                                          : Child(parent.path, parent.element);
                // An object directly inside an array is not recorded, but objects held as its
                // members are.
                next.indexed = next.object && parent.object;
            }
            else
                next.indexed = next.object;
            if (next.indexed)
                order.keysAt[next.path]; // an empty object is still known
            stack.push_back(std::move(next));
        }
        else if ((c == '}' || c == ']') && !stack.empty())
            stack.pop_back();
        else if (c == ',' && !stack.empty())
        {
            Open& top = stack.back();
            if (top.object)
                top.expectKey = true;
            else
                ++top.element;
        }
        ++at;
    }
    return order;
}

const std::vector<std::string>& SpineJsonKeyOrder::FileKeys(const std::string& path) const
{
    static const std::vector<std::string> none;
    // Uses find so that asking for an unknown path adds no entry.
    const auto found = keysAt.find(path);
    return found == keysAt.end() ? none : found->second;
}

std::vector<QString> SpineJsonKeyOrder::Keys(const QJsonObject& o, const std::string& path) const
{
    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(o.size()));
    QSet<QString> taken;
    for (const std::string& k : FileKeys(path))
    {
        const QString key = QString::fromStdString(k);
        // Keys no longer in the object are passed over, and a key repeated in the file keeps its
        // first place.
        if (o.contains(key) && !taken.contains(key))
        {
            taken.insert(key);
            keys.push_back(key);
        }
    }
    if (keys.size() == static_cast<size_t>(o.size()))
        return keys;
    // Members the file did not have follow in the object's own order: file order z, a and an
    // object with a, m, z give z, a, m.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (!taken.contains(it.key()))
            keys.push_back(it.key());
    return keys;
}
