/*
 * Checks edge flags on a grid without going through an editor: how they are shown as colours, how
 * the four detectors set them from an image, and how arrays are merged and cleaned of specks. The
 * helpers turn an array into a list of segments and back, so results can be counted and compared.
 * Detectors wraps the four detection methods in one signature, which lets the mask and size tests
 * run the same checks on each of them. Seam supplies an image on which all four agree.
 */
#include "EdgeArray.h"
#include "DepthEditorEdgeSelect.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// One edge of pixel (x, y): its lower edge, running horizontally, or its right edge, running
// vertically.
struct Segment
{
    int x, y;
    bool lower;
};

std::vector<Segment> SegmentsOf(const EdgeArray& edges)
{
    std::vector<Segment> found;
    for (int y = 0; y < edges.Height(); ++y)
        for (int x = 0; x < edges.Width(); ++x)
        {
            if (edges.Right(x, y))
                found.push_back({x, y, false});
            if (edges.Lower(x, y))
                found.push_back({x, y, true});
        }
    return found;
}

// Sets flags only, so a test that goes on to read the image calls UpdateImage afterwards.
void Set(EdgeArray& edges, const std::vector<Segment>& segments)
{
    for (const Segment& s : segments)
        s.lower ? edges.SetLower(s.x, s.y, true) : edges.SetRight(s.x, s.y, true);
}

int Count(const EdgeArray& edges)
{
    return static_cast<int>(SegmentsOf(edges).size());
}

using Detector = std::function<void(EdgeArray&, const Image&, const float*)>;

struct NamedDetector
{
    std::string name;
    Detector run;
};

// The last argument is the mask and may be null, which leaves detection unrestricted. The alpha
// detector takes no threshold, so its wrapper passes none.
std::vector<NamedDetector> Detectors()
{
    return {
        {"normals",
         [](EdgeArray& e, const Image& i, const float* m) { e.CreateFromNormalMap(i, 0.9f, m); }},
        {"colour",
         [](EdgeArray& e, const Image& i, const float* m) { e.CreateFromDiffuseMap(i, 0.1f, m); }},
        {"alpha",
         [](EdgeArray& e, const Image& i, const float* m) { e.CreateFromDiffuseMapAlpha(i, m); }},
        {"silhouette",
         [](EdgeArray& e, const Image& i, const float* m) { e.CreateFromSilhouette(i, 0.1f, m); }},
    };
}

// Left half opaque red, right half transparent blue: every detector sees the seam.
Image Seam(int width, int height)
{
    // Red, alpha, premultiplied colour and the direction read as a normal all change at the
    // middle. For a width of 8 the seam is the right edge of column 3.
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, x < width / 2 ? Colour(1, 0, 0, 1) : Colour(0, 0, 1, 0));
    return image;
}
} // namespace

TEST(EdgeArrayTest, ImageShowsFlagsAsColours)
{
    struct Case
    {
        bool right, lower;
        Colour expected;
    };
    const std::vector<Case> cases = {
        {false, false, Colour(0, 0, 0, 1)},
        {true, false, Colour(1, 0, 0, 1)},
        {false, true, Colour(0, 1, 0, 1)},
        {true, true, Colour(1, 1, 0, 1)},
    };
    // Column x holds case x, so one row covers the four combinations.
    EdgeArray edges(4, 1);
    for (int x = 0; x < 4; ++x)
    {
        edges.SetRight(x, 0, cases[x].right);
        edges.SetLower(x, 0, cases[x].lower);
    }
    edges.UpdateImage();
    for (int x = 0; x < 4; ++x)
    {
        const Colour c = edges.GetImage().GetPixel(x, 0);
        EXPECT_EQ(c.r, cases[x].expected.r) << x;
        EXPECT_EQ(c.g, cases[x].expected.g) << x;
        EXPECT_EQ(c.b, 0) << x;
        EXPECT_EQ(c.a, 1) << x;
    }
    edges.ClearEdges();
    // ClearEdges must refresh the image by itself, as UpdateImage is not called again. Neither
    // channel can be negative, so a sum of 0 means both are 0.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(edges.GetImage().GetPixel(x, 0).r + edges.GetImage().GetPixel(x, 0).g, 0) << x;
}

TEST(EdgeArrayTest, TransparencyDetectorOutlinesAnOpaqueRectangle)
{
    // Opaque from (3, 2) to (6, 4) inside a transparent border.
    const int x0 = 3, x1 = 6, y0 = 2, y1 = 4;
    Image sprite = Filled(10, 8, Colour(1, 1, 1, 0));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            sprite.SetPixel(x, y, Colour(1, 1, 1, 1));
    EdgeArray edges(10, 8);
    edges.CreateFromDiffuseMapAlpha(sprite, nullptr);

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const bool rows = y >= y0 && y <= y1, columns = x >= x0 && x <= x1;
            // The outline's left side is stored as the right edge of column 2, outside the
            // rectangle, and its right side as the right edge of column 6. In the same way the top
            // belongs to row 1 and the bottom to row 4.
            EXPECT_EQ(edges.Right(x, y), rows && (x == x0 - 1 || x == x1)) << x << "," << y;
            EXPECT_EQ(edges.Lower(x, y), columns && (y == y0 - 1 || y == y1)) << x << "," << y;
        }
}

TEST(EdgeArrayTest, DetectorsRespectTheMaskAndAddNothingTwice)
{
    const Image seam = Seam(8, 6);
    // The mask is slightly above zero everywhere, and that must still count as not selected.
    const std::vector<float> nothing(8 * 6, 0.01f);
    for (const NamedDetector& d : Detectors())
    {
        EdgeArray masked(8, 6);
        d.run(masked, seam, nothing.data());
        EXPECT_EQ(Count(masked), 0) << d.name;

        EdgeArray edges(8, 6);
        d.run(edges, seam, nullptr);
        const int first = Count(edges);
        EXPECT_EQ(first, 6) << d.name << ": one right edge per row at the seam";
        EXPECT_TRUE(edges.Right(3, 0)) << d.name;
        // Running the same detector again finds the same seam, and the count must stay at 6.
        d.run(edges, seam, nullptr);
        EXPECT_EQ(Count(edges), first) << d.name;
    }
}

TEST(EdgeArrayTest, DetectorThresholds)
{
    struct Case
    {
        std::string what;
        Colour p, q;
        std::function<void(EdgeArray&, const Image&)> run;
        bool fires;
    };
    // These helpers return a detector with its threshold built in. The threshold is captured by
    // value because the returned lambda outlives the call.
    auto colour = [](float t)
    { return [t](EdgeArray& e, const Image& i) { e.CreateFromDiffuseMap(i, t, nullptr); }; };
    auto normals = [](float t)
    { return [t](EdgeArray& e, const Image& i) { e.CreateFromNormalMap(i, t, nullptr); }; };
    auto silhouette = [](float t)
    { return [t](EdgeArray& e, const Image& i) { e.CreateFromSilhouette(i, t, nullptr); }; };
    const Colour up(0.5f, 0.5f, 1), right(1, 0.5f, 0.5f);
    // Red and black differ by 1, so thresholds of 0.9 and 1.1 fall on either side. With alpha 0
    // both colours premultiply to black and do not differ. As normals, up and right decode to (0,
    // 0, 1) and (1, 0, 0): their dot product is 0, against 1 for equal normals.
    const std::vector<Case> cases = {
        {"colour difference above threshold", Colour(1, 0, 0), Colour(0, 0, 0), colour(0.9f), true},
        {"colour difference below threshold", Colour(1, 0, 0), Colour(0, 0, 0), colour(1.1f),
         false},
        {"colours premultiplied by alpha", Colour(1, 0, 0, 0), Colour(0, 1, 0, 0), colour(0.1f),
         false},
        {"perpendicular normals", up, right, normals(0.5f), true},
        {"equal normals", up, up, normals(0.5f), false},
        {"silhouette reads red only", Colour(0, 0, 0), Colour(0, 1, 1), silhouette(0.1f), false},
        {"silhouette red step", Colour(0, 0, 0), Colour(1, 0, 0), silhouette(0.5f), true},
    };
    for (const Case& c : cases)
    {
        Image pair(2, 1);
        pair.SetPixel(0, 0, c.p);
        pair.SetPixel(1, 0, c.q);
        EdgeArray edges(2, 1);
        c.run(edges, pair);
        EXPECT_EQ(edges.Right(0, 0), c.fires) << c.what;
        // The clamped last column compares a pixel with itself.
        EXPECT_FALSE(edges.Right(1, 0)) << c.what;
    }
}

TEST(EdgeArrayTest, DetectionAtAnotherSizeSamplesClampedAndKeepsTheArraySize)
{
    // The image is half the array's size in each direction: the seam between its
    // columns 1 and 2 appears once per row of the array, and the rest of the array
    // samples the clamped border.
    const Image small = Seam(4, 3);
    // The image is read pixel for pixel, not scaled. The seam of the large image lies between
    // columns 15 and 16, beyond the 8 columns of the array; stretching the image to fit would have
    // put it at column 3.
    const Image large = Seam(32, 24);
    for (const NamedDetector& d : Detectors())
    {
        EdgeArray edges(8, 6);
        d.run(edges, small, nullptr);
        EXPECT_EQ(edges.Width(), 8) << d.name;
        EXPECT_EQ(edges.Height(), 6) << d.name;
        for (int y = 0; y < 6; ++y)
            EXPECT_TRUE(edges.Right(1, y)) << d.name << " row " << y;
        EXPECT_EQ(Count(edges), 6) << d.name;

        EdgeArray fromLarge(8, 6);
        d.run(fromLarge, large, nullptr);
        EXPECT_EQ(Count(fromLarge), 0) << d.name << ": the large image's seam lies outside";
    }
}

TEST(EdgeArrayTest, MergingRefusesArraysOfAnotherSize)
{
    EdgeArray edges(4, 4), other(4, 4), wider(5, 4);
    other.SetRight(1, 2, true);
    // This edge sits in column 4, which an array four pixels wide does not have.
    wider.SetLower(4, 3, true);
    EXPECT_FALSE(edges.AddOtherEdgeArray(wider));
    EXPECT_EQ(Count(edges), 0);
    EXPECT_TRUE(edges.AddOtherEdgeArray(other));
    EXPECT_TRUE(edges.Right(1, 2));
    // A successful merge also updates the image, without a call to UpdateImage.
    EXPECT_EQ(edges.GetImage().GetPixel(1, 2).r, 1);
}

TEST(EdgeArrayTest, SpeckRemovalKeepsSegmentsThatTouch)
{
    struct Case
    {
        std::string what;
        std::vector<Segment> drawn;
        std::vector<Segment> kept;
    };
    // Segments touch when they share an end point. The right edge of (3, 3) runs from grid corner
    // (4, 3) to (4, 4), and the lower edge of (4, 3) from (4, 4) to (5, 4), so both stay. In the
    // last case columns 7 and 0 count as neighbours across the border.
    const std::vector<Case> cases = {
        {"lone horizontal segment", {{3, 3, true}}, {}},
        {"lone vertical segment", {{3, 3, false}}, {}},
        {"corner below-right of a pixel",
         {{3, 3, false}, {4, 3, true}},
         {{3, 3, false}, {4, 3, true}}},
        {"both segments of one pixel",
         {{3, 3, false}, {3, 3, true}},
         {{3, 3, false}, {3, 3, true}}},
        {"horizontal run", {{2, 3, true}, {3, 3, true}}, {{2, 3, true}, {3, 3, true}}},
        {"vertical run", {{3, 2, false}, {3, 3, false}}, {{3, 2, false}, {3, 3, false}}},
        {"two specks apart", {{1, 1, true}, {4, 4, false}}, {}},
        {"touching across the wrap", {{0, 3, true}, {7, 3, true}}, {{0, 3, true}, {7, 3, true}}},
    };
    for (const Case& c : cases)
    {
        EdgeArray edges(8, 8);
        Set(edges, c.drawn);
        // Brings the image in line with the drawn flags first, so the check at the end shows
        // whether RemoveSpecks kept it in line.
        edges.UpdateImage();
        // The recorder is created before the removal and finalised after it. It must be empty
        // exactly when no segment was removed.
        DepthEditorEdgeSelect recorder(8, 8, edges.RightFlags(), edges.LowerFlags());
        edges.RemoveSpecks(&recorder);
        recorder.Finalise();
        const std::vector<Segment> kept = SegmentsOf(edges);
        // Comparing counts is enough while removal only clears flags, because each case keeps
        // either all of its segments or none.
        ASSERT_EQ(kept.size(), c.kept.size()) << c.what;
        EXPECT_EQ(recorder.IsEmpty(), c.kept.size() == c.drawn.size()) << c.what;
        for (const Segment& s : c.drawn)
        {
            const Colour shown = edges.GetImage().GetPixel(s.x, s.y);
            EXPECT_EQ(shown.r, edges.Right(s.x, s.y) ? 1 : 0) << c.what;
            EXPECT_EQ(shown.g, edges.Lower(s.x, s.y) ? 1 : 0) << c.what;
        }
    }
}

TEST(EdgeArrayTest, FlagsViewSharesTheArrays)
{
    EdgeArray edges(3, 2);
    edges.SetLower(2, 1, true);
    const EdgeFlags view = edges.Flags();
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    // Flags are stored row by row, so (2, 1) in a width of 3 is index 5.
    EXPECT_EQ(view.lower[2 + 1 * 3], 1);
    EXPECT_EQ(view.right[2 + 1 * 3], 0);
}
