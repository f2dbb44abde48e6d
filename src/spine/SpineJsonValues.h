#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>
#include <string>

// Why a skeleton file cannot be read; thrown inside the reader, caught at its surface.
class SpineFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Typed reads of skeleton-file values: a value of the wrong type, a number out of range or
// a colour that is not hex fails with a message naming the key, never with garbage.
class SpineJsonValues
{
public:
    static float Float(const QJsonObject& o, const char* key, float fallback);
    static float Number(const QJsonValue& v, const char* what);
    static int Int(const QJsonObject& o, const char* key, int fallback, int low, int high);
    static int IntValue(const QJsonValue& v, const char* what, int low, int high);
    static bool Bool(const QJsonObject& o, const char* key, bool fallback);
    static std::string String(const QJsonObject& o, const char* key, const std::string& fallback);
    static QJsonObject Object(const QJsonValue& v, const std::string& what);
    static QJsonArray Array(const QJsonValue& v, const std::string& what);
    // RRGGBBAA or RRGGBB into four 0..1 values.
    static void Colour(const QJsonObject& o, const char* key, float* rgba);
    static void ColourText(const QJsonValue& v, const char* what, float* rgba, bool alpha);
};
