/*
 * Walks the text once with its own stack of open brackets instead of recursion, so deep nesting
 * cannot exhaust the call stack. Check keeps a state that says what may come next, and hands
 * strings, numbers and words to helpers that move the shared position past what they accept. When
 * a helper refuses, Check reports the offset where the position then stands. Object keys are
 * decoded before they are compared, so two spellings of one key count as a repeat.
 */
#include "SpineJsonSyntax.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// JSON allows just these four as white space; std::isspace would also let vertical tab and form
// feed through.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What may come next.
enum class Expect
{
    Value,        // a value (after ':' or ',' in an array)
    ValueOrClose, // just after '['
    KeyOrClose,   // just after '{'
    Key,          // after ',' in an object
    Colon,
    CommaOrClose,
    // The outermost value is closed, and only white space may follow.
    End
};
} // namespace

// Moves at past one character, or returns false and leaves it in place. The caller must make sure
// that at is inside the text. For E2 82 AC the lead gives 2 and two more bytes, and the code grows
// to 0x82 and then 0x20AC.
bool SpineJsonSyntax::Utf8(const std::string& text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    unsigned int code = 0;
    if (lead < 0x80)
        return ++at, true;
    // C0 and C1 could only start overlong forms, and leads above F4 only codes past 0x10FFFF, so
    // both are refused here.
    if (lead >= 0xC2 && lead <= 0xDF)
        extra = 1, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        extra = 2, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        extra = 3, code = lead & 0x07u;
    else
        return false;
    // The remaining size includes the lead byte, so it must be greater than extra.
    if (text.size() - at <= static_cast<size_t>(extra))
        return false;
    for (int i = 1; i <= extra; ++i)
    {
        const unsigned char c = byte(at + static_cast<size_t>(i));
        if ((c & 0xC0u) != 0x80u)
            return false;
        code = (code << 6) | (c & 0x3Fu);
    }
    // The smallest code that needs each length, indexed by extra. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    const unsigned int least[4] = {0, 0x80, 0x800, 0x10000};
    if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    at += static_cast<size_t>(extra) + 1;
    return true;
}

// The code must not exceed 0x10FFFF, as nothing is checked here. 0xE9 takes the two-byte branch
// and becomes C3 A9.
void SpineJsonSyntax::AppendUtf8(unsigned int code, std::string& out)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Expects at on the opening quote and leaves it just past the closing one. Check passes decoded
// only for keys; for values the text is checked but not built. After a failure decoded may hold
// part of the string.
bool SpineJsonSyntax::String(const std::string& text, size_t& at, std::string* decoded)
{
    ++at;                  // the opening quote
    unsigned int high = 0; // a leading surrogate waiting for its pair
    while (at < text.size())
    {
        const char c = text[at];
        if (c == '"')
            return ++at, true;
        // Control characters must be written as escapes. The cast keeps bytes from 0x80 up from
        // looking negative where char is signed.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c != '\\')
        {
            const size_t from = at;
            if (!Utf8(text, at))
                return false;
            if (decoded)
                decoded->append(text, from, at - from);
            continue;
        }
        if (++at >= text.size())
            return false;
        const char e = text[at++];
        if (e != 'u')
        {
            // strchr also matches the terminating zero, so a NUL after the backslash has to be
            // ruled out separately.
            if (e == '\0' || !std::strchr("\"\\/bfnrt", e))
                return false;
            // The two strings run in step: 'n' is at index 2 in letters, and codes[2] is a
            // newline. A quote, backslash or slash is not in letters and stands for itself.
            static const char letters[] = "bfnrt", codes[] = "\b\f\n\r\t";
            const char* letter = std::strchr(letters, e);
            if (decoded)
                *decoded += letter ? codes[letter - letters] : e;
            continue;
        }
        if (text.size() - at < 4)
            return false;
        unsigned int unit = 0;
        for (int i = 0; i < 4; ++i, ++at)
        {
            if (!IsHex(text[at]))
                return false;
            unit = unit * 16 + static_cast<unsigned int>(
                                   std::strtol(std::string(1, text[at]).c_str(), nullptr, 16));
        }
        if (!decoded)
            continue;
        // A code above 0xFFFF is written as two escapes. D83D is held in high, then DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF)
            high = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF && high)
            AppendUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), *decoded), high = 0;
        else
            AppendUtf8(unit, *decoded);
    }
    return false;
}

bool SpineJsonSyntax::Number(const std::string& text, size_t& at)
{
    const size_t start = at;
    // Takes a run of digits and tells whether there was at least one, so "-", "1." and "1e" all
    // fail.
    auto digits = [&]()
    {
        const size_t from = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        return at > from;
    };
    if (at < text.size() && text[at] == '-')
        ++at;
    // A leading zero stands alone. In "[012]" the number ends after the 0, and Check then refuses
    // the 1 because it expects a comma or bracket.
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (!digits())
        return false;
    if (at < text.size() && text[at] == '.')
    {
        ++at;
        if (!digits())
            return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digits())
            return false;
    }
    // Qt refuses a number too large for a double.
    const std::string number = text.substr(start, at - start);
    // "1e999" becomes infinity and is refused.
    return std::isfinite(std::strtod(number.c_str(), nullptr));
}

bool SpineJsonSyntax::Literal(const std::string& text, size_t& at, const char* word)
{
    const size_t n = std::strlen(word);
    // compare looks at no more than what is left of the text, so a word cut off by the end fails.
    // Extra letters, as in "truex", are caught by Check's next step.
    if (text.compare(at, n, word) != 0)
        return false;
    at += n;
    return true;
}

// For {"a":[1]} the state runs KeyOrClose, Key, Colon, Value, ValueOrClose, Value, CommaOrClose,
// CommaOrClose, End. Empty text fails, as a value is still expected.
bool SpineJsonSyntax::Check(const std::string& text, std::string& error)
{
    std::vector<char> open;
    std::vector<std::set<std::string>> keys; // one per open object
    Expect expect = Expect::Value;
    // A leading UTF-8 byte order mark is skipped, but still counts in reported offsets.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    auto fail = [&](const char* what)
    {
        error = std::string(what) + " at offset " + std::to_string(at);
        return false;
    };
    auto afterValue = [&]() { expect = open.empty() ? Expect::End : Expect::CommaOrClose; };
    while (true)
    {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at >= text.size())
            return expect == Expect::End ? true : fail("unexpected end of file");
        const char c = text[at];
        if (expect == Expect::End)
            return fail("text after the end of the document");
        if (expect == Expect::Colon)
        {
            if (c != ':')
                return fail("missing ':'");
            ++at, expect = Expect::Value;
            continue;
        }
        if (expect == Expect::CommaOrClose || expect == Expect::ValueOrClose ||
            expect == Expect::KeyOrClose)
        {
            // These three states are set only while a bracket is open, so back() has an element to
            // return.
            const char close = open.back() == '{' ? '}' : ']';
            if (c == close)
            {
                if (open.back() == '{')
                    keys.pop_back();
                open.pop_back(), ++at;
                afterValue();
                continue;
            }
            if (expect == Expect::CommaOrClose)
            {
                if (c != ',')
                    return fail("missing ',' or closing bracket");
                // After a comma the state no longer allows a close, which is how "[1,]" is
                // refused.
                ++at, expect = open.back() == '{' ? Expect::Key : Expect::Value;
                continue;
            }
            // Not a close, so the same character is now read as the first key or value.
            expect = expect == Expect::KeyOrClose ? Expect::Key : Expect::Value;
        }
        if (expect == Expect::Key)
        {
            std::string key;
            if (c != '"' || !String(text, at, &key))
                return fail("bad object key");
            // keys.back() belongs to the innermost open object, so nested objects may reuse a
            // name.
            if (!keys.back().insert(key).second)
                return fail("a key repeated in one object");
            expect = Expect::Colon;
            continue;
        }
        // A value.
        if (open.empty() && c != '{' && c != '[')
            return fail("the document is not an object or an array");
        if (c == '{' || c == '[')
        {
            // Tested before the push: maxDepth levels are accepted and the next one is refused.
            if (static_cast<int>(open.size()) >= maxDepth)
                return fail("nested too deeply");
            open.push_back(c), ++at;
            if (c == '{')
                keys.emplace_back();
            expect = c == '{' ? Expect::KeyOrClose : Expect::ValueOrClose;
            continue;
        }
        bool ok = false;
        if (c == '"')
            ok = String(text, at);
        else if (c == '-' || IsDigit(c))
            ok = Number(text, at);
        else if (c == 't')
            ok = Literal(text, at, "true");
        else if (c == 'f')
            ok = Literal(text, at, "false");
        else if (c == 'n')
            ok = Literal(text, at, "null");
        if (!ok)
            return fail("bad value");
        afterValue();
    }
}
