#pragma once

#include <QJsonObject>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

// The keys of a skeleton file's objects in the order the file writes them. Qt's parsed
// objects sort their keys, but the names in a rig (animations, skins, slots, bones,
// timelines) are listed, and timelines applied, in file order.
//
// An object is named by its path from the top: "/animations/walk/bones", with array
// elements by index ("/skins/0/attachments") and "~" and "/" inside names written "~0"
// and "~1". Objects that are elements of arrays (bones, keys) are not indexed: their
// keys are fields, not names.
class SpineJsonKeyOrder
{
public:
    // Indexes text that has already passed SpineJsonSyntax::Check.
    static SpineJsonKeyOrder Of(const std::string& json);
    // An index that knows no object: Keys then gives Qt's order.
    static const SpineJsonKeyOrder& None();

    static std::string Child(const std::string& path, const std::string& key);
    static std::string Child(const std::string& path, int index);

    // The keys of o, the object at path, in file order; any the file was not seen to
    // hold come last, in Qt's order.
    std::vector<QString> Keys(const QJsonObject& o, const std::string& path) const;
    // The recorded keys at path (empty for an object not indexed).
    const std::vector<std::string>& FileKeys(const std::string& path) const;

private:
    std::unordered_map<std::string, std::vector<std::string>> keysAt;
};
