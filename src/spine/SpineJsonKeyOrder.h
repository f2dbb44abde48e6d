#pragma once

#include <string>
#include <vector>

// The keys of one member object of a JSON document's top-level object, in the order the
// file writes them (a parsed object sorts its keys; animations and older skins are listed
// in file order). Only for text that has already parsed as JSON.
class SpineJsonKeyOrder
{
public:
    static std::vector<std::string> KeysOf(const std::string& json, const std::string& member);

private:
    static size_t SkipString(const std::string& json, size_t at);
    static std::string Decode(const std::string& quoted);
};
