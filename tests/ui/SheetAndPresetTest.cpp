// The Images tab's sprite-sheet and export-preset controls, and frame playback.
#include "WindowFixture.h"

#include "LightingPreview.h"
#include "LightingRender.h"

#include <algorithm>

// Opens one strip whose 48 x 16 size gives the tests their numbers: three columns make square 16 x
// 16 frames, and five columns do not divide it.
class SheetAndPresetTest : public WindowFixture
{
protected:
    // A 48 x 16 set of profiles and diffuse, current and alone.
    void OpenStrip()
    {
        folder.WriteFourProfiles("Strip", 48, 16, true);
        ASSERT_TRUE(window->OpenImageSets({Q("Strip_Left.png")}));
    }
    // Returns the preview's own window by reference, so every call reads the part of the sheet
    // shown at that moment, as u and v from 0 to 1.
    const TextureWindow& Shown() const
    {
        return window->Core()->GetLightingPreviewPointer()->display.window;
    }
};

// Follows a preset from the chooser to the names on disk: the normal map is saved with the
// preset's _n suffix and not as Strip_Normal.png.
TEST_F(SheetAndPresetTest, PresetChooserOffersTheShippedPresetsAndSavesUnderTheOneChosen)
{
    QStringList names;
    for (int i = 0; i < ui->exportPresetChooser->count(); ++i)
        names << ui->exportPresetChooser->itemText(i);
    EXPECT_EQ(names, (QStringList{"Vantor", "Godot 4", "TexturePacker", "Unity URP 2D"}));
    EXPECT_FALSE(ui->savePackedCheck->isEnabled()); // Vantor packs nothing

    OpenStrip();
    // Gives the set a normal map, so that there is something to save below.
    ui->generateNormalsButton->click();
    ui->exportPresetChooser->setCurrentText("Godot 4");
    EXPECT_EQ(window->Core()->GetExportPreset().name, "Godot 4");
    EXPECT_TRUE(ui->savePackedCheck->isEnabled());
    EXPECT_TRUE(ui->exportPresetSummary->text().contains("_n, Y+ (OpenGL, Godot, Unity)"))
        << ui->exportPresetSummary->text().toStdString();
    ui->saveNormalCheck->setChecked(true);
    ui->saveOutputSetButton->click();
    EXPECT_TRUE(folder.Exists("Strip_n.png"));
    EXPECT_TRUE(folder.Exists("Strip.tres"));
    EXPECT_FALSE(folder.Exists("Strip_Normal.png"));
    // No specular member: the packed map is left out and the log says so.
    EXPECT_FALSE(folder.Exists("Strip_s.png"));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [](const std::string& line)
                            { return line.find("Strip_s.png not written") != std::string::npos; }));
}

TEST_F(SheetAndPresetTest, SheetControlsSetTheFramesOfTheCurrentSet)
{
    OpenStrip();
    ui->sheetFramesChooser->setCurrentIndex(1);
    ui->sheetRowsPicker->setValue(1);
    ui->sheetColumnsPicker->setValue(3);
    // The layout takes columns before rows, the reverse of the order the pickers are set in here.
    EXPECT_EQ(window->Core()->GetCurrentFrames(), (FrameLayout{FrameLayout::Kind::Grid, 3, 1}));
    EXPECT_EQ(ui->sheetFramesSummary->text(), "3 frames of 16 x 16 pixels");

    // 48 / 5 is not a whole number of pixels. The summary says so at once, and generating is then
    // refused with a message, leaving no normal map.
    ui->sheetColumnsPicker->setValue(5);
    EXPECT_TRUE(ui->sheetFramesSummary->text().contains("does not divide into 5 x 1 frames"));
    ui->generateNormalsButton->click();
    EXPECT_TRUE(AnyMessageContains("does not divide into 5 x 1 frames"));
    EXPECT_FALSE(Loaded(ImageType::Normal));

    // The first entry means no split: the layout returns to its default and the column picker is
    // disabled.
    ui->sheetFramesChooser->setCurrentIndex(0);
    EXPECT_EQ(window->Core()->GetCurrentFrames(), FrameLayout());
    EXPECT_FALSE(ui->sheetColumnsPicker->isEnabled());
}

TEST_F(SheetAndPresetTest, AnimateStepsThroughASheetsFramesAndStopsOnTheWholeSheet)
{
    OpenStrip();
    ui->generateNormalsButton->click();
    ui->sheetFramesChooser->setCurrentIndex(1);
    ui->sheetRowsPicker->setValue(1);
    ui->sheetColumnsPicker->setValue(3);
    ui->imageSetAnimateCheckbox->setChecked(true);
    const float third = 1.0f / 3;
    // The first step lands on frame 0, not frame 1, and the fourth wraps round to it again. Each
    // frame spans a third of the width and the full height.
    const float expected[] = {0, third, 2 * third, 0};
    for (float u0 : expected)
    {
        // Called directly, so the steps do not depend on how much time passes.
        ui->imagesTab->AdvanceFrame();
        EXPECT_FLOAT_EQ(Shown().u0, u0);
        EXPECT_FLOAT_EQ(Shown().u1 - Shown().u0, third);
        EXPECT_FLOAT_EQ(Shown().v1, 1);
    }
    // A frame of the sheet is as wide as high, and a native-size render is the frame's size.
    LightingPreview& preview = *window->Core()->GetLightingPreviewPointer();
    // 16 / 16 = 1 for one frame. Once animation stops, the whole sheet gives 48 / 16 = 3.
    EXPECT_FLOAT_EQ(preview.GetSpriteAspect(), 1);
    const LightingRender::Framing framing = LightingRender::FramingOf(preview, true);
    EXPECT_EQ(framing.width, 16);
    EXPECT_EQ(framing.height, 16);
    ui->imageSetAnimateCheckbox->setChecked(false);
    EXPECT_TRUE(Shown().IsWhole());
    EXPECT_FLOAT_EQ(window->Core()->GetLightingPreviewPointer()->GetSpriteAspect(), 3);
}

TEST_F(SheetAndPresetTest, UnsavedMapsAreNamedAsThePresetSavesThem)
{
    OpenStrip();
    ui->generateNormalsButton->click();
    ui->exportPresetChooser->setCurrentText("Unity URP 2D");
    // The answer has to be in place before close(), which asks about unsaved maps while it runs.
    unsavedChoice = UnsavedChoice::SaveAll;
    ASSERT_TRUE(window->close());
    // The question must already use the name the file will get, so both are checked against the
    // same preset name.
    EXPECT_TRUE(unsavedText.contains("Strip_NormalMap.png")) << unsavedText.toStdString();
    EXPECT_TRUE(folder.Exists("Strip_NormalMap.png"));
}
