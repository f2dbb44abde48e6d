/*
 * Scans raw JSON text for keys inside one top-level member and returns them in written order,
 * which QJsonObject does not keep because it sorts its keys. The scan tracks nesting depth and
 * steps over strings whole, so brackets and commas inside them do not count.
 */
#include "SpineJsonKeyOrder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cctype>
#include <set>

size_t SpineJsonKeyOrder::SkipString(const std::string& json, size_t at)
{
    // at is on the opening quote; returns the index just past the closing one.
    for (size_t i = at + 1; i < json.size(); ++i)
    {
        // The character after a backslash is skipped with it, so an escaped quote does not end the
        // string.
        if (json[i] == '\\')
            ++i;
        else if (json[i] == '"')
            return i + 1;
    }
    return json.size();
}

std::string SpineJsonKeyOrder::Decode(const std::string& quoted)
{
    const QByteArray wrapped = QByteArray("[") + QByteArray::fromStdString(quoted) + "]";
    return QJsonDocument::fromJson(wrapped).array().at(0).toString().toStdString();
}

std::vector<std::string> SpineJsonKeyOrder::KeysOf(const std::string& json,
                                                   const std::string& member)
{
    std::vector<std::string> keys;
    int depth = 0;
    bool inMember = false, expectKey = false;
    for (size_t i = 0; i < json.size();)
    {
        const char c = json[i];
        if (c == '"')
        {
            const size_t end = SkipString(json, i);
            size_t next = end;
            while (next < json.size() && std::isspace(static_cast<unsigned char>(json[next])))
                ++next;
            // A string followed by a colon is a key; otherwise it is a value.
            const bool isKey = next < json.size() && json[next] == ':';
            if (isKey && depth == 1 && !inMember)
                inMember = Decode(json.substr(i, end - i)) == member;
            else if (isKey && depth == 2 && inMember && expectKey)
                keys.push_back(Decode(json.substr(i, end - i)));
            i = end;
            continue;
        }
        if (c == '{' || c == '[')
        {
            ++depth;
            expectKey = c == '{' && depth == 2 && inMember;
        }
        else if (c == '}' || c == ']')
        {
            --depth;
            if (depth == 1 && inMember)
                break;
        }
        else if (c == ',' && depth == 1)
            inMember = false;
        ++i;
    }
    // A repeated key keeps its first place: a, b, a becomes a, b.
    std::vector<std::string> unique;
    std::set<std::string> seen;
    for (const std::string& k : keys)
        if (seen.insert(k).second)
            unique.push_back(k);
    return unique;
}
