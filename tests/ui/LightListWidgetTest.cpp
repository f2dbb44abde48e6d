// The Preview tab's list of lights: the list, its buttons and switches, the light controls
// showing and changing the selected light, and the lights saved and loaded with the rest.
#include "LightListWidget.h"
#include "LightingPreview.h"
#include "MoveLightTool.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

class LightListWidgetTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ui->previewWindowTab->SetLightSettingsPath(Q("DefaultLightSettings.txt"));
        ui->previewWindowTab->InitialiseLightingSettings(false);
        preview = window->Core()->GetLightingPreviewPointer();
        auto* group = ui->lightListGroup;
        list = group->findChild<QListWidget*>("lightList");
        add = group->findChild<QPushButton*>("addLightButton");
        duplicate = group->findChild<QPushButton*>("duplicateLightButton");
        remove = group->findChild<QPushButton*>("removeLightButton");
        shadows = group->findChild<QCheckBox*>("lightCastsShadowsCheck");
        radius = group->findChild<QDoubleSpinBox*>("lightRadiusPicker");
        dragSelected = group->findChild<QRadioButton*>("dragSelectedLightRadio");
        ASSERT_TRUE(list && add && duplicate && remove && shadows && radius && dragSelected);
    }

    LightList& Lights() { return preview->lighting.lights(); }

    LightingPreview* preview = nullptr;
    QListWidget* list = nullptr;
    QPushButton* add = nullptr;
    QPushButton* duplicate = nullptr;
    QPushButton* remove = nullptr;
    QCheckBox* shadows = nullptr;
    QDoubleSpinBox* radius = nullptr;
    QRadioButton* dragSelected = nullptr;
};

TEST_F(LightListWidgetTest, TheLightControlsAreTheSelectedLights)
{
    EXPECT_EQ(list->count(), 1);
    EXPECT_FALSE(remove->isEnabled());
    ui->directionalLightIntensityPicker->setValue(1.5);
    ui->lightZPosSlider->setValue(20); // z 0.6, light 1's and the orbit's height

    add->click();
    ASSERT_EQ(Lights().Count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(remove->isEnabled());
    // A new light, across the sprite from light 1, shown in the controls.
    EXPECT_GT(Lights()[1].position.x, 0);
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 0.8);
    ui->directionalLightIntensityPicker->setValue(0.3);
    colourToChoose = QColor(0, 0, 255);
    ui->directionalLightColourButton->click();
    ui->useDirectionalLightCheck->click();
    ui->attenutationStrengthSlider->setValue(12);
    ui->lightZPosSlider->setValue(75);
    shadows->click();
    radius->setValue(1.5);

    const Light& second = Lights()[1];
    EXPECT_FLOAT_EQ(second.intensity, 0.3f);
    EXPECT_FLOAT_EQ(second.colour.b, 1);
    EXPECT_TRUE(second.Directional());
    EXPECT_FLOAT_EQ(second.attenuation, 0.12f);
    EXPECT_FLOAT_EQ(second.position.z, -0.5f);
    EXPECT_FALSE(second.castsShadows);
    EXPECT_FLOAT_EQ(second.radius, 1.5f);
    EXPECT_TRUE(list->item(1)->text().contains("directional"));
    // Light 1 kept all of its own.
    const Light& first = Lights()[0];
    EXPECT_FLOAT_EQ(first.intensity, 1.5f);
    EXPECT_FALSE(first.Directional());
    EXPECT_TRUE(first.castsShadows);
    EXPECT_FLOAT_EQ(preview->lighting.lightZSetting, 0.6f);

    // Back on light 1, the controls show light 1 again, and moving them changes nothing.
    list->setCurrentRow(0);
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 1.5);
    EXPECT_FALSE(ui->useDirectionalLightCheck->isChecked());
    EXPECT_EQ(ui->attenutationStrengthSlider->value(), 0);
    EXPECT_EQ(ui->lightZPosSlider->value(), 20);
    EXPECT_TRUE(shadows->isChecked());
    EXPECT_DOUBLE_EQ(radius->value(), 0);
    EXPECT_FLOAT_EQ(Lights()[1].intensity, 0.3f);
    EXPECT_FLOAT_EQ(Lights()[1].position.z, -0.5f);

    // Light 1 removed, light 2 takes its place where it stands, and the Z slider, which
    // light 1's drag follows, shows that light's Z.
    remove->click();
    ASSERT_EQ(Lights().Count(), 1);
    EXPECT_FLOAT_EQ(Lights()[0].position.z, -0.5f);
    EXPECT_FLOAT_EQ(preview->lighting.lightZSetting, -0.5f);
    EXPECT_EQ(ui->lightZPosSlider->value(), 75);
}

// Selecting a light shows its attenuation on the slider, and a slider that moves stores
// its own value: a position must show as itself, or merely looking at another light and
// back would weaken light 1 by a step.
TEST_F(LightListWidgetTest, EveryAttenuationShowsItsOwnPositionAgain)
{
    add->click();
    QSlider* slider = ui->attenutationStrengthSlider;
    for (int position = slider->minimum(); position <= slider->maximum(); ++position)
    {
        list->setCurrentRow(0);
        slider->setValue(position);
        const float stored = Lights()[0].attenuation;
        list->setCurrentRow(1);
        list->setCurrentRow(0);
        EXPECT_EQ(slider->value(), position);
        EXPECT_EQ(Lights()[0].attenuation, stored) << position;
    }
}

TEST_F(LightListWidgetTest, AddDuplicateRemoveAndSwitchOff)
{
    add->click();
    duplicate->click();
    ASSERT_EQ(Lights().Count(), 3);
    // The copy sits beside the light it copies, selected.
    EXPECT_EQ(preview->lighting.SelectedIndex(), 2);
    EXPECT_FLOAT_EQ(Lights()[2].position.x, Lights()[1].position.x + 0.2f);
    EXPECT_FLOAT_EQ(Lights()[2].position.y, Lights()[1].position.y);

    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(Lights()[1].on);
    EXPECT_TRUE(Lights()[2].on);

    list->setCurrentRow(0);
    remove->click(); // light 2 becomes light 1, and follows the cursor from now on
    ASSERT_EQ(Lights().Count(), 2);
    EXPECT_FALSE(Lights()[0].on);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(list->item(0)->text().startsWith("Light 1"));

    while (!Lights().Full())
        add->click();
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(duplicate->isEnabled());
    EXPECT_EQ(list->count(), LightList::MaxLights);
}

TEST_F(LightListWidgetTest, AClickInThePreviewSelectsInTheList)
{
    add->click();
    list->setCurrentRow(0);
    dragSelected->click();
    EXPECT_NE(dynamic_cast<MoveLightTool*>(ui->lightingPreviewWindow->CurrentTool()), nullptr);
    // What the move tool tells of a click on light 2's icon.
    ASSERT_TRUE(preview->lightSelected);
    preview->lighting.selectedLight = 1;
    preview->lightSelected(1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(ui->directionalLightIntensityPicker->value()),
                    Lights()[1].intensity);

    ui->lightListGroup->findChild<QRadioButton*>("dragLightOneRadio")->click();
    EXPECT_EQ(dynamic_cast<MoveLightTool*>(ui->lightingPreviewWindow->CurrentTool()), nullptr);
}

TEST_F(LightListWidgetTest, TheLightsAreSavedAndLoadedWithTheLighting)
{
    add->click();
    ui->directionalLightIntensityPicker->setValue(1.2);
    radius->setValue(0.75);
    add->click();
    list->item(2)->setCheckState(Qt::Unchecked);
    ui->saveAsDefaultLightingButton->click();
    QFile file(Q("DefaultLightSettings.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("Light 2 multiplier:\n1.2\n"));
    EXPECT_TRUE(saved.contains("Light 2 falloff radius:\n0.75\n"));
    EXPECT_TRUE(saved.contains("Light 3 on:\n0\n"));

    ui->returnFactoryDefaultsButton->click();
    EXPECT_EQ(Lights().Count(), 1);
    EXPECT_EQ(list->count(), 1);

    ui->resetToDefaultLightingButton->click();
    ASSERT_EQ(Lights().Count(), 3);
    EXPECT_EQ(list->count(), 3);
    EXPECT_FLOAT_EQ(Lights()[1].intensity, 1.2f);
    EXPECT_FLOAT_EQ(Lights()[1].radius, 0.75f);
    EXPECT_FALSE(Lights()[2].on);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
}

TEST_F(LightListWidgetTest, RefusedLightEntriesAreLoggedAndTheRestIsLoaded)
{
    QFile file(Q("DefaultLightSettings.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string text =
        LightSettings().ToText() + "Light 2 type:\nspotlight\nLight 2 multiplier:\n0.4\n";
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    ui->resetToDefaultLightingButton->click();
    EXPECT_TRUE(log.Has("Line 25 of the lighting file, \"Light 2 type:\", refused"));
    ASSERT_EQ(Lights().Count(), 2);
    EXPECT_FLOAT_EQ(Lights()[1].intensity, 0.4f);
}
