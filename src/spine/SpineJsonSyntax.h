#pragma once

#include <string>

// Checks that text is one well-formed JSON object or array (UTF-8, nesting at most
// maxDepth, no key twice in one object) before Qt's parser sees it: Qt 5's parser leaks
// what it has built when it stops at an error part way or replaces a repeated key's
// value, and a rig file can be anything.
class SpineJsonSyntax
{
public:
    static bool Check(const std::string& text, std::string& error);
    static constexpr int maxDepth = 256;
    // Reads the string whose opening quote is at `at`, to just past its closing quote,
    // decoding it into `decoded` when given. False for a malformed string.
    static bool ReadString(const std::string& text, size_t& at, std::string* decoded)
    {
        return String(text, at, decoded);
    }

private:
    static bool String(const std::string& text, size_t& at, std::string* decoded = nullptr);
    static void AppendUtf8(unsigned int code, std::string& out);
    static bool Number(const std::string& text, size_t& at);
    static bool Utf8(const std::string& text, size_t& at);
    static bool Literal(const std::string& text, size_t& at, const char* word);
};
