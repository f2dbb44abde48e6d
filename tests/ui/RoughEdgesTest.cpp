#include "LightingPreview.h"
#include "WindowFixture.h"

#include <QStatusBar>

// What an artist meets in the first hour: which set is shown, why the sprite is black,
// where the tiles are.
using RoughEdgesTest = WindowFixture;

TEST_F(RoughEdgesTest, DroppedSetsShowTheFirstHighlighted)
{
    folder.WriteFourProfiles("Alpha", 16, 16, false);
    folder.WriteFourProfiles("Beta", 8, 8, false);
    window->DropFiles({Q("Alpha_Left.png"), Q("Beta_Left.png")}, nullptr);
    ASSERT_EQ(ui->imageSetList->count(), 2);
    EXPECT_EQ(ui->imageSetList->currentRow(), 0);
    EXPECT_EQ(window->Core()->GetCurrentIndex(), 0);
    EXPECT_EQ(Slot(ImageType::Left)->Width(), 16);
}

TEST_F(RoughEdgesTest, PaletteShaderWithoutAPaletteSaysWhy)
{
    folder.WriteFourProfiles("Hero", 16, 16, true);
    ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    emit ui->shaderChooser->activated(CelPalette);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("no palette") ||
                window->statusBar()->currentMessage().contains("has none yet"));
    EXPECT_TRUE(log.Has("The cel/palette shader colours the sprite from its palette"));
    // Another program draws the sprite: the warning goes with it, other news stays.
    emit ui->shaderChooser->activated(StandardPhong);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    window->statusBar()->showMessage("Saved.");
    emit ui->shaderChooser->activated(PhongWard);
    EXPECT_EQ(window->statusBar()->currentMessage(), "Saved.");
    // With a palette and index map there is nothing to explain.
    window->statusBar()->clearMessage();
    ui->generatePaletteButton->click();
    ui->generateIndexButton->click();
    ASSERT_TRUE(Loaded(ImageType::Palette) && Loaded(ImageType::Index));
    emit ui->shaderChooser->activated(CelPalette);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}

TEST_F(RoughEdgesTest, TiledViewIsFramedWholeAndLeftFramedOnTheSprite)
{
    const Camera& camera = window->Core()->GetLightingPreviewPointer()->camera;
    ui->tiledRadioButton->click();
    // Five tiles of height 2 each, all in view.
    EXPECT_GE(camera.GetTopExtreme() - camera.GetBottomExtreme(), 10.0f);
    EXPECT_GE(camera.GetRightExtreme() - camera.GetLeftExtreme(),
              10.0f * window->Core()->GetLightingPreviewPointer()->GetSpriteAspect());
    ui->billboardRadioButton->click();
    EXPECT_FLOAT_EQ(camera.GetTopExtreme() - camera.GetBottomExtreme(), 2.0f);
}
