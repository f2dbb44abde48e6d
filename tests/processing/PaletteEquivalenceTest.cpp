// The fast palette and index generators against the literal per-pixel reference: the
// same return value, log lines and bytes, for any thread count.
#include "ImageProcessor.h"
#include "ProcessorFixture.h"
#include "RecordingLog.h"
#include "ReferencePalette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
enum class Diffuse
{
    NearLevels,      // a dozen colours jittered by one or two levels, mixed alpha
    EqualBrightness, // many hues sharing few brightness values
    Ramp,            // one channel stepping a level at a time across hash boundaries
    TooMany          // far more than 256 colours
};

struct PaletteCase
{
    const char* name;
    int width, height;
    Diffuse diffuse;
    int paletteHeight;
    bool sampleLighting;
    bool userPalette; // index from a hand-made palette instead of the generated one
};

// GoogleTest finds this overload by argument lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const PaletteCase& c, std::ostream* os)
{
    *os << c.name;
}

// The result must depend on position and seed alone: each run builds its own diffuse image, and
// the images being compared have to start out identical.
unsigned Noise(int x, int y, int seed)
{
    return PixelHash(x, y, seed);
}

float Level(int byte)
{
    return byte / 255.0f;
}

Colour DiffusePixel(Diffuse kind, int x, int y)
{
    switch (kind)
    {
    case Diffuse::NearLevels:
    {
        static const int bases[12][3] = {{10, 20, 30},   {200, 40, 40},   {40, 200, 40},
                                         {40, 40, 200},  {128, 128, 128}, {250, 250, 5},
                                         {0, 0, 0},      {255, 255, 255}, {90, 160, 220},
                                         {160, 90, 220}, {220, 90, 160},  {1, 1, 2}};
        const unsigned n = Noise(x, y, 1);
        const int* base = bases[n % 12];
        int c[3] = {base[0], base[1], base[2]};
        // Shifts of 8, 12 and 16 take jitter, channel and alpha from different bits of n. Here 0
        // to 4 becomes -2 to 2, and the clamp below keeps 255 + 2 at 255 and 1 - 2 at 0.
        const int jitter = static_cast<int>((n >> 8) % 5) - 2;
        int& channel = c[(n >> 12) % 3];
        channel = std::min(255, std::max(0, channel + jitter));
        // An alpha of 253 is close enough to 255 to match an opaque palette entry and 250 is not,
        // so the index pass meets both outcomes.
        static const int alphas[6] = {255, 255, 255, 0, 253, 250};
        return Colour(Level(c[0]), Level(c[1]), Level(c[2]), Level(alphas[(n >> 16) % 6]));
    }
    case Diffuse::EqualBrightness:
    {
        const unsigned n = Noise(x, y, 2);
        // top is 60, 120 or 180 and other is zero to three quarters of it, so 0, 30, 60 or 90 for
        // 120. With three channel layouts that makes at most 36 colours, well under the limit of
        // 256.
        const int top = 60 + 60 * static_cast<int>(n % 3);
        const int other = static_cast<int>((n >> 4) % 4) * top / 4;
        switch ((n >> 8) % 3)
        {
        case 0:
            return Colour(Level(top), Level(other), 0);
        case 1:
            return Colour(Level(other), Level(top), 0);
        default:
            return Colour(0, Level(other), Level(top));
        }
    }
    case Diffuse::Ramp:
        // Red wraps at 256: in the 255 by 4 case, row 3 starts again from 0 at x = 247. Every
        // third column is transparent but still carries its colour.
        return Colour(Level((x + 3 * y) % 256), Level(40), Level(y % 2), x % 3 == 0 ? 0.0f : 1.0f);
    case Diffuse::TooMany:
        // 7 and 11 are odd, so green does not repeat within 256 columns nor blue within 256 rows.
        // The 97 by 61 case therefore has 5917 different green and blue pairs.
        return Colour(Level(static_cast<int>(Noise(x, y, 3) % 256)), Level((x * 7) % 256),
                      Level((y * 11) % 256));
    }
    return Colour();
}

std::unique_ptr<Image> UserPalette()
{
    // Repeats and near repeats, so the first equal column must win; uneven alpha.
    return MakeImage(6, 5,
                     [](int x, int y)
                     {
                         static const Colour columns[6] = {
                             Colour(Level(200), Level(40), Level(40)),
                             Colour(Level(201), Level(40), Level(40)),
                             Colour(Level(128), Level(128), Level(128), Level(250)),
                             Colour(Level(40), Level(200), Level(40)),
                             Colour(Level(200), Level(40), Level(40)),
                             Colour(Level(0), Level(40), Level(1))};
                         // Row 1 is the one the index pass reads from a palette five rows high.
                         // The other rows are white, so reading one of them would change the
                         // matches.
                         return y == 1 ? columns[x] : Colour(1, 1, 1);
                     });
}

// The processor is handed a pointer to log and a callback that points at the Set, so a Set must
// stay at one address. Members are destroyed in reverse order, so the processor, declared last,
// goes while the others still exist.
struct Set
{
    RecordingLog recorder;
    LogOutput log;
    std::vector<std::string> messages;
    std::unique_ptr<ImageProcessor> processor;
};

std::unique_ptr<Set> MakeSet(const PaletteCase& c)
{
    auto set = std::make_unique<Set>();
    set->log.window = &set->recorder;
    // The callback captures this raw pointer because the unique_ptr is moved to the caller, while
    // the object it owns stays where it is on the heap.
    Set* s = set.get();
    set->processor =
        std::make_unique<ImageProcessor>([s](const std::string& message, const std::string& title)
                                         { s->messages.push_back(title + ": " + message); },
                                         TestResourcePath(), &set->log);
    LoadBlanks(*set->processor);
    set->processor->StoreImage(
        ImageType::Diffuse,
        MakeImage(c.width, c.height, [&c](int x, int y) { return DiffusePixel(c.diffuse, x, y); }));
    return set;
}

using Palette = bool (*)(ImageProcessor&, const PaletteCase&);
using Index = void (*)(ImageProcessor&);

bool FastPalette(ImageProcessor& p, const PaletteCase& c)
{
    return p.CreatePaletteFromDiffuseMap(c.paletteHeight, c.sampleLighting);
}

bool ReferencePalette(ImageProcessor& p, const PaletteCase& c)
{
    return ReferenceCreatePaletteFromDiffuseMap(p, c.paletteHeight, c.sampleLighting);
}

// A member function does not convert to a plain function pointer, hence this wrapper. The
// reference index function already fits the Index signature and is passed as it is.
void FastIndex(ImageProcessor& p)
{
    p.GeneratePaletteIndex();
}

struct Outcome
{
    bool made;
    std::unique_ptr<Set> set;
};

// Runs one palette and index implementation on a fresh set, so no log line, message or image is
// carried over from another run.
Outcome Generate(const PaletteCase& c, Palette palette, Index index)
{
    Outcome out{false, MakeSet(c)};
    ImageProcessor& p = *out.set->processor;
    out.made = palette(p, c);
    // The generator has already run at this point, so its result, log lines and messages are
    // compared even when its palette is replaced. For a refused image this is the palette that the
    // index pass works from.
    if (c.userPalette)
        p.StoreImage(ImageType::Palette, UserPalette());
    index(p);
    return out;
}

void ExpectSame(const Outcome& a, const Outcome& b)
{
    EXPECT_EQ(a.made, b.made);
    EXPECT_EQ(a.set->recorder.lines, b.set->recorder.lines);
    EXPECT_EQ(a.set->messages, b.set->messages);
    const ImageProcessor& p = *a.set->processor;
    const ImageProcessor& q = *b.set->processor;
    for (ImageType t : {ImageType::Palette, ImageType::Index})
    {
        // A failed ASSERT leaves this function at once, so pixels are not compared for a slot that
        // is loaded on one side only.
        ASSERT_EQ(p.IsLoaded(t), q.IsLoaded(t)) << "slot " << ToIndex(t);
        EXPECT_TRUE(SamePixels(*p.GetImage(t), *q.GetImage(t))) << "slot " << ToIndex(t);
        EXPECT_EQ(p.GetImage(t)->GetVerticalWrap(), q.GetImage(t)->GetVerticalWrap());
    }
}

const PaletteCase cases[] = {
    {"NearLevelsOdd", 13, 7, Diffuse::NearLevels, 32, false, false},
    {"NearLevelsLit", 31, 17, Diffuse::NearLevels, 32, true, false},
    {"NearLevelsHeight2", 9, 11, Diffuse::NearLevels, 2, true, false},
    {"NearLevelsHeight3", 9, 11, Diffuse::NearLevels, 3, true, false},
    {"NearLevelsUserPalette", 17, 9, Diffuse::NearLevels, 32, false, true},
    // Large enough for the distinct-colour walk to be cut into several chunks.
    {"NearLevelsLarge", 300, 260, Diffuse::NearLevels, 32, true, false},
    {"EqualBrightness", 23, 19, Diffuse::EqualBrightness, 32, false, false},
    {"EqualBrightnessLit", 40, 3, Diffuse::EqualBrightness, 3, true, false},
    {"Ramp", 255, 4, Diffuse::Ramp, 32, true, false},
    {"TooManyWithUserPalette", 97, 61, Diffuse::TooMany, 32, false, true},
    {"OnePixel", 1, 1, Diffuse::NearLevels, 32, true, false},
};

class PaletteEquivalence : public ::testing::TestWithParam<PaletteCase>
{
};
} // namespace

TEST_P(PaletteEquivalence, FastMatchesReference)
{
    const PaletteCase& c = GetParam();
    Outcome fast = Generate(c, FastPalette, FastIndex);
    Outcome reference = Generate(c, ReferencePalette, ReferenceGeneratePaletteIndex);
    // Matching results prove little if both sides refuse an image meant to succeed, so the
    // expected outcome is checked too: TooMany is refused, the other kinds yield a palette.
    EXPECT_EQ(fast.made, c.diffuse != Diffuse::TooMany) << "fixture no longer fits its case";
    ExpectSame(fast, reference);
}

TEST_P(PaletteEquivalence, ThreadCountDoesNotChangeResult)
{
    const PaletteCase& c = GetParam();
    // Declared outside because the lambdas return nothing. made has no value until a lambda
    // assigns the whole Outcome.
    Outcome single, many;
    WithThreads(1, [&] { single = Generate(c, FastPalette, FastIndex); });
    WithThreads(7, [&] { many = Generate(c, FastPalette, FastIndex); });
    ExpectSame(single, many);
}

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Sets, PaletteEquivalence, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });
