// The depth-editing program shows the editor's selection and edges over the depth.
#include "DepthEditor.h"
#include "RenderFixture.h"

#include <vector>

namespace
{
double Mean(const QImage& image, int x0, int y0, int x1, int y1, int (*channel)(QRgb))
{
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count)
            sum += channel(image.pixel(x, y));
    return count ? sum / count : 0;
}
} // namespace

TEST_F(RenderFixture, DepthEditingShowsTheSelectionAndBothKindsOfEdge)
{
    UseMaps([](int, int) { return Colour(0.5f, 0.5f, 1, 1); },
            [](int, int) { return Colour(0.5f, 0.5f, 0.5f, 1); });
    processor->PrepareDepthEditing();
    DepthEditor* editor = processor->GetDepthEditor();
    ASSERT_NE(editor, nullptr);
    // The left half selected; a lower edge under row 15 and a right edge after column 47.
    const std::vector<float> selected(32 * 64, 1.0f);
    editor->CopySelectionBlock(0, 0, 32, 64, selected.data());
    const std::vector<std::uint8_t> none(64, 0), all(64, 1);
    editor->CopyEdgeBlock(0, 15, 64, 1, none.data(), all.data());
    editor->CopyEdgeBlock(47, 0, 1, 64, all.data(), none.data());

    preview->display.depthEditing = true;
    preview->SelectShader(DepthEditing);
    const QImage shown = Render();
    // Framebuffer pixels are half map pixels: rows 15 and 47 of the map are 30..31, 94..95.
    const double selectedRed = Mean(shown, 8, 64, 56, 90, qRed);
    const double selectedBlue = Mean(shown, 8, 64, 56, 90, qBlue);
    EXPECT_GT(selectedRed, selectedBlue + 40) << "the selection is tinted";
    const double plainRed = Mean(shown, 66, 64, 90, 90, qRed);
    EXPECT_NEAR(plainRed, Mean(shown, 66, 64, 90, 90, qBlue), 8) << "unselected stays grey";
    EXPECT_GT(Mean(shown, 66, 30, 90, 32, qBlue), Mean(shown, 66, 30, 90, 32, qRed) + 80)
        << "a lower edge shows";
    EXPECT_GT(Mean(shown, 94, 64, 96, 90, qBlue), Mean(shown, 94, 64, 96, 90, qRed) + 80)
        << "a right edge shows";

    // Off: the diffuse map is back in its unit and nothing is tinted.
    preview->display.depthEditing = false;
    const QImage lit = Render();
    EXPECT_NEAR(Mean(lit, 8, 64, 56, 90, qRed), Mean(lit, 66, 64, 90, 90, qRed), 4);
}

// Contour lines mark where the depth crosses a tenth of its range: a flat black background
// has none, and a ramp has its lines.
TEST_F(RenderFixture, DepthContoursAreLinesNotAFilledBackground)
{
    UseMaps([](int, int) { return Colour(0.5f, 0.5f, 1, 1); },
            [](int x, int)
            {
                const float d = x < 32 ? 0.0f : (x - 32) / 32.0f;
                return Colour(d, d, d, 1);
            });
    processor->PrepareDepthEditing();
    preview->display.depthEditing = true;
    preview->display.showDepthContours = true;
    preview->SelectShader(DepthEditing);
    const QImage shown = Render();
    EXPECT_NEAR(Mean(shown, 4, 8, 60, 120, qBlue), Mean(shown, 4, 8, 60, 120, qRed), 4)
        << "the flat background stays as it is";
    int lineColumns = 0;
    for (int x = 66; x < 124; ++x)
        lineColumns += qBlue(shown.pixel(x, 64)) > qRed(shown.pixel(x, 64)) + 40;
    EXPECT_GT(lineColumns, 0) << "the ramp shows its contours";
    EXPECT_LT(lineColumns, 58 / 2) << "as lines, not a fill";
}
