/*
 * Checks that the lighting controls, the settings file and the preview agree. Tests move a control
 * or load a file, then compare up to three places: the widget, the tab's own record from
 * Lighting(), and preview->lighting, which the preview draws with. Files are built by
 * DefaultsWith, written by WriteSettings and loaded by a click on resetToDefaultLightingButton, in
 * that order. The settings path is redirected before lighting is initialised, so the tests read
 * their own folder. PreviewShaderTest also shows the window, because shader programs exist only
 * after a first frame.
 */
#include "FirstFrame.h"
#include "LightingPreview.h"
#include "WindowFixture.h"

#include <QFile>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

// The Preview tab with its lighting read from a settings file in the test's own folder.
class PreviewTabTest : public WindowFixture
{
protected:
    // The base class makes the window, so it runs first. The path has to be set before the
    // lighting is initialised, which reads from it; preview is only borrowed from the core.
    void SetUp() override
    {
        WindowFixture::SetUp();
        ui->previewWindowTab->SetLightSettingsPath(Q("DefaultLightSettings.txt"));
        ui->previewWindowTab->InitialiseLightingSettings(false);
        preview = window->Core()->GetLightingPreviewPointer();
    }

    void WriteSettings(const std::string& text,
                       const std::string& name = "DefaultLightSettings.txt")
    {
        QFile file(Q(name));
        // Truncate removes the old text, so a shorter record leaves no tail of a longer one
        // behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    QByteArray SettingsFile(const std::string& name = "DefaultLightSettings.txt") const
    {
        QFile file(Q(name));
        // A missing file gives an empty array, which the tests use to see that nothing was saved.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings file with `value` on value line `line` (1-based, even) of the
    // default record.
    static std::string DefaultsWith(int line, const std::string& value)
    {
        return DefaultsWith({{line, value}});
    }
    static std::string DefaultsWith(std::initializer_list<std::pair<int, std::string>> values)
    {
        auto valueOf = [&](int line, const char* fallback)
        {
            // The first entry for a line wins if a line is listed twice.
            for (const auto& [at, value] : values)
                if (at == line)
                    return value;
            // Made a string so that both returns have one type, which a lambda without a declared
            // return type needs.
            return std::string(fallback);
        };
        std::string text;
        int n = 0;
        for (const char* l : {"Background colour:",
                              "(25, 25, 25, 255)",
                              "Direct light colour:",
                              "(255, 255, 216, 255)",
                              "Upper ambient colour:",
                              "(255, 255, 216, 255)",
                              "Lower ambient colour:",
                              "(216, 216, 255, 255)",
                              "Direct light multiplier:",
                              "0.8",
                              "Upper ambient multiplier:",
                              "0.2",
                              "Lower ambient multiplier:",
                              "0.1",
                              "Upper and lower ambient lock:",
                              "0",
                              "Using directional light:",
                              "0",
                              "Render light source icon:",
                              "1",
                              "Light attenuation factor:",
                              "0",
                              "Light wrap amount:",
                              "0"})
            text += valueOf(++n, l) + "\n";
        return text;
    }

    // Null until SetUp; the tests read through it what was sent to the preview.
    LightingPreview* preview = nullptr;
};

// Compares within the few float steps EXPECT_FLOAT_EQ allows, and goes on after a mismatch so that
// each wrong channel is shown.
static void ExpectColour(const Colour& actual, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(actual.r, r);
    EXPECT_FLOAT_EQ(actual.g, g);
    EXPECT_FLOAT_EQ(actual.b, b);
    EXPECT_FLOAT_EQ(actual.a, a);
}

TEST_F(PreviewTabTest, StartsFromTheDefaultRecordWhenNoFileWasSaved)
{
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 0.8);
    EXPECT_DOUBLE_EQ(ui->upperAmbientIntensityPicker->value(), 0.2);
    EXPECT_DOUBLE_EQ(ui->lowerAmbientIntensityPicker->value(), 0.1);
    // The built-in record holds 0.85 for blue, not the 216/255 (about 0.847) that a file's 216
    // gives, so the expected product is 0.85 x 0.8.
    ExpectColour(preview->lighting.firstLight().Radiance(), 0.8f, 0.8f, 0.85f * 0.8f, 1);
    ExpectColour(preview->lighting.lowerAmbientColour(), 0.85f * 0.1f, 0.85f * 0.1f, 0.1f, 1);
    ExpectColour(preview->lighting.backgroundColour(), 0.1f, 0.1f, 0.1f, 1);
    // Swatches cut the fraction off: 0.1 x 255 is 25.5 and shows as hex 19 (25), and 0.85 x 255 is
    // 216.75 and shows as d8 (216).
    EXPECT_EQ(ui->backgroundColourButton->styleSheet(), "background-color: #191919");
    EXPECT_EQ(ui->lowerAmbientColourButton->styleSheet(), "background-color: #d8d8ff");
    EXPECT_TRUE(ui->showLightCheck->isChecked());
    EXPECT_TRUE(preview->lighting.showLight());
    // Starting up only reads; no settings file may appear before the user saves.
    EXPECT_FALSE(SettingsFile().size());
}

TEST_F(PreviewTabTest, LockingTheAmbientLightDisablesTheLowerControls)
{
    ui->lockAmbientLightingCheck->click();
    EXPECT_TRUE(ui->previewWindowTab->Lighting().ambientLock);
    // The preview holds the opposite flag, so a locked record must read as not unlocked.
    EXPECT_FALSE(preview->lighting.ambientColoursUnlocked());
    // The casts give the list one element type; the label, the button and the spin box have
    // QWidget as their common base.
    for (QWidget* lower : {static_cast<QWidget*>(ui->lowerAmbientLightLabel),
                           static_cast<QWidget*>(ui->lowerAmbientColourButton),
                           static_cast<QWidget*>(ui->lowerAmbientIntensityPicker)})
        EXPECT_FALSE(lower->isEnabled()) << lower->objectName().toStdString();

    ui->lockAmbientLightingCheck->click();
    EXPECT_TRUE(preview->lighting.ambientColoursUnlocked());
    for (QWidget* lower : {static_cast<QWidget*>(ui->lowerAmbientLightLabel),
                           static_cast<QWidget*>(ui->lowerAmbientColourButton),
                           static_cast<QWidget*>(ui->lowerAmbientIntensityPicker)})
        EXPECT_TRUE(lower->isEnabled()) << lower->objectName().toStdString();
}

TEST_F(PreviewTabTest, IntensityScalesRedGreenAndBlueButKeepsAlpha)
{
    // Half-transparent colours, so a product that scaled alpha would show.
    std::string text = DefaultsWith(4, "(200, 100, 50, 128)");
    text.replace(text.find("(255, 255, 216, 255)"), 20, "(200, 100, 50, 128)");
    text.replace(text.find("(216, 216, 255, 255)"), 20, "(200, 100, 50, 128)");
    WriteSettings(text);
    ui->resetToDefaultLightingButton->click();

    struct Case
    {
        QDoubleSpinBox* picker;
        std::function<Colour()> sent;
        std::function<float()> stored;
    };
    // References, so the functions below read the values as they are after each change and not
    // copies from now.
    const PreviewLighting& l = preview->lighting;
    const LightSettings& record = ui->previewWindowTab->Lighting();
    const Case cases[] = {{ui->directionalLightIntensityPicker,
                           [&] { return l.firstLight().Radiance(); },
                           [&] { return record.lights.First().intensity; }},
                          {ui->upperAmbientIntensityPicker, [&] { return l.upperAmbientColour(); },
                           [&] { return record.upperAmbientIntensity; }},
                          {ui->lowerAmbientIntensityPicker, [&] { return l.lowerAmbientColour(); },
                           [&] { return record.lowerAmbientIntensity; }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picker->objectName().toStdString());
        // Each picker starts at another value (0.8, 0.2 or 0.1), so this is a change and emits its
        // signal.
        c.picker->setValue(0.5);
        EXPECT_FLOAT_EQ(c.stored(), 0.5f);
        // 200/255 x 0.5 is about 0.39 for red, while alpha stays at 128/255, about 0.5; scaled
        // alpha would be 0.25.
        ExpectColour(c.sent(), 200 / 255.0f * 0.5f, 100 / 255.0f * 0.5f, 50 / 255.0f * 0.5f,
                     128 / 255.0f);
    }
}

TEST_F(PreviewTabTest, ColourButtonsStoreTheChoiceAndSendItScaled)
{
    // Different multipliers for the three lights, so a button wired to the wrong light gives a
    // wrong product.
    ui->directionalLightIntensityPicker->setValue(0.5);
    ui->upperAmbientIntensityPicker->setValue(2.0);
    ui->lowerAmbientIntensityPicker->setValue(1.0);
    struct Case
    {
        QPushButton* button;
        std::function<Colour()> stored;
        std::function<Colour()> sent;
        // Multiplier expected between stored and sent colour; the background has none, hence 1.
        float scale;
        // Colour of the default record, which the dialog has to open on.
        QColor before;
    };
    const PreviewLighting& l = preview->lighting;
    const LightSettings& record = ui->previewWindowTab->Lighting();
    const Case cases[] = {{ui->backgroundColourButton, [&] { return record.backgroundColour; },
                           [&] { return l.backgroundColour(); }, 1.0f, QColor(25, 25, 25)},
                          {ui->directionalLightColourButton,
                           [&] { return record.lights.First().colour; },
                           [&] { return l.firstLight().Radiance(); }, 0.5f, QColor(255, 255, 216)},
                          {ui->upperAmbientColourButton, [&] { return record.upperAmbientColour; },
                           [&] { return l.upperAmbientColour(); }, 2.0f, QColor(255, 255, 216)},
                          {ui->lowerAmbientColourButton, [&] { return record.lowerAmbientColour; },
                           [&] { return l.lowerAmbientColour(); }, 1.0f, QColor(216, 216, 255)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button->objectName().toStdString());
        const QString swatch = c.button->styleSheet();
        const Colour sent = c.sent();

        // An invalid QColor plays the closed dialog: swatch and sent colour have to stay as noted
        // above.
        colourToChoose = QColor(); // cancelled
        c.button->click();
        EXPECT_EQ(colourOffered, c.before);
        EXPECT_EQ(c.button->styleSheet(), swatch);
        EXPECT_FLOAT_EQ(c.sent().g, sent.g);

        colourToChoose = QColor(51, 102, 0);
        c.button->click();
        EXPECT_EQ(c.button->styleSheet(), "background-color: #336600");
        // 51/255 is 0.2 and 102/255 is 0.4. The record keeps the plain colour and only the preview
        // gets the product, such as 0.4 and 0.8 for the upper ambient light at 2.0.
        ExpectColour(c.stored(), 0.2f, 0.4f, 0, 1);
        ExpectColour(c.sent(), 0.2f * c.scale, 0.4f * c.scale, 0, 1);
    }
}

TEST_F(PreviewTabTest, ResetSavedLightingLeavesTheFileAndLoadBringsItBack)
{
    // Moves these controls off their defaults, so a later return to a default or to a saved value
    // can be told apart.
    ui->directionalLightIntensityPicker->setValue(1.5);
    ui->lockAmbientLightingCheck->click();
    ui->useDirectionalLightCheck->click();
    ui->showLightCheck->click();
    ui->attenutationStrengthSlider->setValue(10);
    ui->wrapAroundLightingSlider->setValue(3);
    colourToChoose = QColor(255, 0, 0);
    ui->backgroundColourButton->click();
    ui->saveAsDefaultLightingButton->click();
    const QByteArray saved = SettingsFile();
    // Twelve values, each with a label line and a value line.
    ASSERT_EQ(saved.count('\n'), 24);
    EXPECT_TRUE(saved.startsWith("Background colour:\n(255, 0, 0, 255)\n"));
    EXPECT_TRUE(saved.contains("Direct light multiplier:\n1.5\n"));
    // The sliders stood at 10 hundredths and 3 tenths, so the file has 0.1 and 0.3.
    EXPECT_TRUE(saved.endsWith("Light attenuation factor:\n0.1\nLight wrap amount:\n0.3\n"));

    // Goes back to the built-in lighting without touching the file, which the next button loads
    // again.
    ui->returnFactoryDefaultsButton->click();
    EXPECT_EQ(SettingsFile(), saved);
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 0.8);
    EXPECT_FALSE(ui->lockAmbientLightingCheck->isChecked());
    // Taking the lock off this way must also enable the lower controls, as a click would.
    EXPECT_TRUE(ui->lowerAmbientColourButton->isEnabled());
    EXPECT_FALSE(preview->lighting.firstLight().Directional());
    EXPECT_TRUE(preview->lighting.showLight());
    EXPECT_EQ(ui->attenutationStrengthSlider->value(), 0);
    EXPECT_FLOAT_EQ(preview->lighting.firstLight().attenuation, 0);
    EXPECT_FLOAT_EQ(preview->lighting.lightWrap(), 0);
    ExpectColour(preview->lighting.backgroundColour(), 0.1f, 0.1f, 0.1f, 1);

    ui->resetToDefaultLightingButton->click();
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 1.5);
    EXPECT_TRUE(ui->lockAmbientLightingCheck->isChecked());
    EXPECT_FALSE(preview->lighting.ambientColoursUnlocked());
    EXPECT_FALSE(ui->lowerAmbientIntensityPicker->isEnabled());
    EXPECT_TRUE(ui->useDirectionalLightCheck->isChecked());
    EXPECT_TRUE(preview->lighting.firstLight().Directional());
    EXPECT_FALSE(ui->showLightCheck->isChecked());
    EXPECT_FALSE(preview->lighting.showLight());
    EXPECT_EQ(ui->attenutationStrengthSlider->value(), 10);
    EXPECT_EQ(ui->wrapAroundLightingSlider->value(), 3);
    ExpectColour(preview->lighting.backgroundColour(), 1, 0, 0, 1);
    // 216/255 here, not the built-in 0.85: the colour went through the file as a whole number.
    ExpectColour(preview->lighting.firstLight().Radiance(), 1.5f, 1.5f, 216 / 255.0f * 1.5f, 1);
    EXPECT_EQ(ui->backgroundColourButton->styleSheet(), "background-color: #ff0000");
    // What was loaded saves to the same file again.
    ui->saveAsDefaultLightingButton->click();
    // Saving and loading must not drift: 216 read as 216/255 is written as 216 again.
    EXPECT_EQ(SettingsFile(), saved);
}

TEST_F(PreviewTabTest, ASaveThatCannotBeWrittenIsShownAndChangesNothing)
{
    // A folder cannot be made where a file stands.
    WriteSettings("a file", "blocked");
    ui->previewWindowTab->SetLightSettingsPath(Q("blocked/Vantor/DefaultLightSettings.txt"));
    ui->directionalLightIntensityPicker->setValue(1.2);
    ui->saveAsDefaultLightingButton->click();
    EXPECT_TRUE(log.Has("Couldn't save the lighting settings to "));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Couldn't save the lighting settings to "), std::string::npos);
    // The failed save leaves the lighting in use as it was set.
    EXPECT_FLOAT_EQ(ui->previewWindowTab->Lighting().lights.First().intensity, 1.2f);
}

// An installed program's resource folder is not the user's to write: the saved lighting
// lives in the user's own folder, made on the first save, and is read before the
// installed default.
TEST_F(PreviewTabTest, SavedLightingLivesInTheUsersFolderOverTheInstalledDefault)
{
    WriteSettings(DefaultsWith(10, "1.7"), "installed.txt");
    const QByteArray installed = SettingsFile("installed.txt");
    // The second path is the fallback while the first file does not exist.
    ui->previewWindowTab->SetLightSettingsPath(Q("config/Vantor/DefaultLightSettings.txt"),
                                               Q("installed.txt"));
    ui->resetToDefaultLightingButton->click();
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 1.7);

    ui->directionalLightIntensityPicker->setValue(0.5);
    ui->saveAsDefaultLightingButton->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(folder.Exists("config/Vantor/DefaultLightSettings.txt"));
    EXPECT_EQ(SettingsFile("installed.txt"), installed);

    // A third value, so the 0.5 read below must come from the user's file: the installed one would
    // give 1.7.
    ui->directionalLightIntensityPicker->setValue(1.1);
    ui->resetToDefaultLightingButton->click();
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 0.5);
}

TEST_F(PreviewTabTest, SlidersTakeFileValuesThroughTheirOwnScale)
{
    struct Case
    {
        int line;
        const char* value;
        QSlider* slider;
        int sliderBefore;
        int sliderAfter;
        // Takes the record as an argument, so the same function reads both the tab's record and
        // the preview's.
        std::function<float(const LightSettings&)> stored;
        float expected;
    };
    const Case cases[] = {
        {22, "0.25", ui->attenutationStrengthSlider, 0, 25,
         [](const LightSettings& s) { return s.lights.First().attenuation; }, 0.25f},
        // The slider moves, so its slot replaces 0.55 by its own 5 x 0.1 ...
        {24, "0.55", ui->wrapAroundLightingSlider, 0, 5,
         [](const LightSettings& s) { return s.wrap; }, 0.5f},
        // ... unless it already stood at 5.
        {24, "0.55", ui->wrapAroundLightingSlider, 5, 5,
         [](const LightSettings& s) { return s.wrap; }, 0.55f},
        // Out of range: the slider clamps, the slot stores what it shows.
        {22, "3", ui->attenutationStrengthSlider, 0, 25,
         [](const LightSettings& s) { return s.lights.First().attenuation; }, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.value) + " into " + c.slider->objectName().toStdString() +
                     " from " + std::to_string(c.sliderBefore));
        // The starting position matters because a slider sends valueChanged only when its value
        // changes.
        c.slider->setValue(c.sliderBefore);
        WriteSettings(DefaultsWith(c.line, c.value));
        ui->resetToDefaultLightingButton->click();
        EXPECT_EQ(c.slider->value(), c.sliderAfter);
        EXPECT_FLOAT_EQ(c.stored(ui->previewWindowTab->Lighting()), c.expected);
        EXPECT_FLOAT_EQ(c.stored(preview->lighting.settings), c.expected);
    }
}

TEST_F(PreviewTabTest, IntensityFromTheFileIsClampedAndRoundedByThePicker)
{
    // Clamped to the picker's top of 2.0, which the record and the preview must take over in place
    // of the 5.
    WriteSettings(DefaultsWith(10, "5"));
    ui->resetToDefaultLightingButton->click();
    EXPECT_DOUBLE_EQ(ui->directionalLightIntensityPicker->value(), 2.0);
    EXPECT_FLOAT_EQ(ui->previewWindowTab->Lighting().lights.First().intensity, 2.0f);
    EXPECT_FLOAT_EQ(preview->lighting.firstLight().Radiance().r, 2.0f);
}

// What the preview draws with is what the controls show, even when a control already
// stood at the end a value from the file lies beyond (it then does not move).
TEST_F(PreviewTabTest, FileValuesBeyondTheControlsAreDrawnAsTheControlsShowThem)
{
    struct Case
    {
        const char* what;
        const char* intensity;
        const char* attenuation;
        const char* wrap;
        // Value of the three intensity pickers before the file is loaded; 2.0 and 0.0 are the ends
        // of their range.
        double pickersBefore;
        bool slidersAtTop; // else at their bottom
        double intensityShown;
        int attenuationShown;
        int wrapShown;
    };
    // The expected positions are range ends: attenuation 3 would be 300 hundredths and stops at
    // 25, wrap 7 would be 70 tenths and stops at 10.
    const Case cases[] = {
        {"huge, from the default controls", "50", "3", "7", 1.0, false, 2.0, 25, 10},
        {"huge, controls already at their top", "50", "3", "7", 2.0, true, 2.0, 25, 10},
        {"negative, controls already at their bottom", "-5", "-3", "-7", 0.0, false, 0.0, 0, 0},
    };
    // In the order direct, upper, lower; shown below uses the same indexes.
    QDoubleSpinBox* pickers[] = {ui->directionalLightIntensityPicker,
                                 ui->upperAmbientIntensityPicker, ui->lowerAmbientIntensityPicker};
    QSlider* attenuation = ui->attenutationStrengthSlider;
    QSlider* wrap = ui->wrapAroundLightingSlider;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (QDoubleSpinBox* picker : pickers)
            picker->setValue(c.pickersBefore);
        for (QSlider* slider : {attenuation, wrap})
            slider->setValue(c.slidersAtTop ? slider->maximum() : slider->minimum());
        WriteSettings(DefaultsWith({{10, c.intensity},
                                    {12, c.intensity},
                                    {14, c.intensity},
                                    {22, c.attenuation},
                                    {24, c.wrap}}));
        ui->resetToDefaultLightingButton->click();

        for (QDoubleSpinBox* picker : pickers)
            EXPECT_DOUBLE_EQ(picker->value(), c.intensityShown);
        EXPECT_EQ(attenuation->value(), c.attenuationShown);
        EXPECT_EQ(wrap->value(), c.wrapShown);
        const LightSettings& record = ui->previewWindowTab->Lighting();
        const PreviewLighting& drawn = preview->lighting;
        // The default colours have a full channel each: red, red and blue.
        const float shown[] = {static_cast<float>(pickers[0]->value()),
                               static_cast<float>(pickers[1]->value()),
                               static_cast<float>(pickers[2]->value())};
        EXPECT_FLOAT_EQ(record.lights.First().intensity, shown[0]);
        EXPECT_FLOAT_EQ(record.upperAmbientIntensity, shown[1]);
        EXPECT_FLOAT_EQ(record.lowerAmbientIntensity, shown[2]);
        EXPECT_FLOAT_EQ(drawn.firstLight().Radiance().r, shown[0]);
        EXPECT_FLOAT_EQ(drawn.upperAmbientColour().r, shown[1]);
        // Blue, because red in the lower colour is 216/255 and would not give the bare multiplier.
        EXPECT_FLOAT_EQ(drawn.lowerAmbientColour().b, shown[2]);
        EXPECT_FLOAT_EQ(drawn.firstLight().attenuation,
                        static_cast<float>(attenuation->value()) * 0.01f);
        EXPECT_FLOAT_EQ(drawn.lightWrap(), static_cast<float>(wrap->value()) * 0.1f);
    }
}

TEST_F(PreviewTabTest, FileColoursBeyondTheSwatchesAreDrawnAsTheSwatchesShowThem)
{
    // Channels are clamped to 0 to 255: 300 becomes ff, -20 becomes 00 and 128 is 80 in hex. Alpha
    // 999 counts as 1.
    WriteSettings(DefaultsWith({{2, "(300, -20, 128, 255)"}, {4, "(510, 255, -1, 999)"}}));
    ui->resetToDefaultLightingButton->click();
    EXPECT_EQ(ui->backgroundColourButton->styleSheet(), "background-color: #ff0080");
    EXPECT_EQ(ui->directionalLightColourButton->styleSheet(), "background-color: #ffff00");
    ExpectColour(preview->lighting.backgroundColour(), 1, 0, 128 / 255.0f, 1);
    // The clamp comes before the multiplier: 510 gives 1 x 0.8, not 2 x 0.8.
    ExpectColour(preview->lighting.firstLight().Radiance(), 0.8f, 0.8f, 0, 1);

    colourToChoose = QColor(); // the dialog opens on what the swatch shows
    ui->directionalLightColourButton->click();
    EXPECT_EQ(colourOffered, QColor(255, 255, 0));
}

TEST_F(PreviewTabTest, LightZSliderRunsFromForegroundToBackground)
{
    // z is 1 - value / 50, so 25 gives 0.5. Each position differs from the one before, so each
    // later setValue sends its signal.
    const std::pair<int, float> cases[] = {{100, -1.0f}, {0, 1.0f}, {50, 0.0f}, {25, 0.5f}};
    for (const auto& [value, z] : cases)
    {
        ui->lightZPosSlider->setValue(value);
        EXPECT_FLOAT_EQ(preview->lighting.lightZSetting, z) << value;
        EXPECT_FLOAT_EQ(preview->lighting.firstLight().position.z, z) << value;
    }
}

TEST_F(PreviewTabTest, AnimationStyleRelabelsTheLightPositionSlider)
{
    struct Case
    {
        int index;
        AnimationType type;
        bool animating;
        // Captions of one and the same slider, which stands for Y during the horizontal orbit and
        // for Z otherwise.
        const char* position;
        const char* upper;
        const char* lower;
    };
    // Horizontal and back: every label must return.
    const Case cases[] = {
        {2, HorizontalOrbit, true, "Light Y position", "Top", "Bottom"},
        {0, NoAnimation, false, "Light Z position", "Background", "Foreground"},
        {1, VerticalOrbit, true, "Light Z position", "Background", "Foreground"},
        {2, HorizontalOrbit, true, "Light Y position", "Top", "Bottom"},
        {1, VerticalOrbit, true, "Light Z position", "Background", "Foreground"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        ui->animationStyleChooser->setCurrentIndex(c.index);
        // setCurrentIndex alone does not emit activated, which Qt keeps for choices by the user.
        emit ui->animationStyleChooser->activated(c.index);
        EXPECT_EQ(preview->lighting.animationType, c.type);
        EXPECT_EQ(preview->lighting.animating, c.animating);
        EXPECT_EQ(ui->lightPosLabel->text(), c.position);
        EXPECT_EQ(ui->lightPosUpperLabel->text(), c.upper);
        EXPECT_EQ(ui->lightPosLowerLabel->text(), c.lower);
    }
}

TEST_F(PreviewTabTest, RecentreZeroesTheRotationAndCentresTheSlider)
{
    ui->rotationSlider->setValue(7);
    // One slider step is ten degrees, so 7 gives 70 and -18 gives -180.
    EXPECT_FLOAT_EQ(preview->display.rotation, 70);
    ui->recentreRotationButton->click();
    EXPECT_FLOAT_EQ(preview->display.rotation, 0);
    EXPECT_EQ(ui->rotationSlider->value(), 0);
    ui->rotationSlider->setValue(-18);
    EXPECT_FLOAT_EQ(preview->display.rotation, -180);
}

TEST_F(PreviewTabTest, CelLevelsPickerIsDisabledUntilCelShadingIsOn)
{
    EXPECT_FALSE(ui->celShadingLevelsPicker->isEnabled());
    ui->celShadingCheck->click();
    EXPECT_TRUE(ui->celShadingLevelsPicker->isEnabled());
    EXPECT_TRUE(preview->lighting.celShading);
    ui->celShadingLevelsPicker->setValue(3);
    EXPECT_EQ(preview->lighting.celShadingLevels, 3);
    // Switching off must disable the picker again, not only clear the flag.
    ui->celShadingCheck->click();
    EXPECT_FALSE(ui->celShadingLevelsPicker->isEnabled());
    EXPECT_FALSE(preview->lighting.celShading);
}

// Every remaining control reaches the preview; a misspelled slot name would leave its
// control silently unconnected.
TEST_F(PreviewTabTest, ShaderAndGeometryControlsReachThePreview)
{
    // act works the control; took tells whether the preview has the new value. The cases share one
    // preview and nothing is reset between them, so the order counts: tiled and billboard each
    // have to clear what the case before them set.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<bool()> took;
    };
    LightingPreview& p = *preview;
    // Each slider has its own step: 10 gives 1.0 for AO and 2.0 for specular, while 7 stays 7 for
    // depth.
    const Case cases[] = {
        {"AO intensity", [&] { ui->ambientOcclusinoIntensitySlider->setValue(10); },
         [&] { return p.lighting.aoIntensity == 1.0f; }},
        {"depth multiply", [&] { ui->depthMultiplySlider->setValue(7); },
         [&] { return p.display.depthMultiplier == 7.0f; }},
        {"specular", [&] { ui->specMultiplierSlider->setValue(10); },
         [&] { return p.lighting.specularMultiplier == 2.0f; }},
        {"shadows", [&] { ui->shadowsCheck->click(); }, [&] { return p.lighting.shadows; }},
        {"gloss", [&] { ui->glossFromSpecAlphaCheck->click(); },
         [&] { return p.lighting.glossFromSpecAlpha; }},
        {"filtering", [&] { ui->textureFilteringCheckBox->click(); },
         [&] { return p.display.textureFiltering; }},
        {"directional", [&] { ui->useDirectionalLightCheck->click(); },
         [&]
         {
             // Both the preview and the tab's record have to follow, or the two would disagree
             // about the light.
             return p.lighting.firstLight().Directional() &&
                    ui->previewWindowTab->Lighting().lights.First().Directional();
         }},
        {"icon", [&] { ui->showLightCheck->click(); },
         [&] { return !p.lighting.showLight() && !ui->previewWindowTab->Lighting().showLight; }},
        {"mesh", [&] { ui->meshRadioButton->click(); },
         [&] { return p.display.drawAsMesh && !p.display.tiled; }},
        {"tiled", [&] { ui->tiledRadioButton->click(); },
         [&] { return !p.display.drawAsMesh && p.display.tiled; }},
        {"billboard", [&] { ui->billboardRadioButton->click(); },
         [&] { return !p.display.drawAsMesh && !p.display.tiled; }},
        {"reset camera",
         [&]
         {
             // Moves the camera away first, so the reset has something to undo.
             p.camera.Pan(Vector2D(0.5f, 0.25f));
             p.camera.Zoom(2);
             ui->resetCameraButton->click();
         },
         [&] { return p.camera.centre.x == 0 && p.camera.centre.y == 0 && p.camera.height == 2; }},
    };
    for (const Case& c : cases)
    {
        c.act();
        EXPECT_TRUE(c.took()) << c.what;
    }
}

// Needs the preview's GL context: programs exist only once the widget has drawn.
class PreviewShaderTest : public PreviewTabTest
{
protected:
    void SetUp() override
    {
        // Skipping before the base SetUp avoids building the window for nothing.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display for the preview's GL context";
        PreviewTabTest::SetUp();
        ASSERT_TRUE(ShowAndWaitForFirstFrame(window.get(), ui->lightingPreviewWindow));
        ASSERT_FALSE(ui->lightingPreviewWindow->grabFramebuffer().isNull());
        // The tests compare program pointers, and two null pointers would count as equal.
        ASSERT_NE(preview->GetCurrentProgram(), nullptr);
    }
    void Choose(int index)
    {
        ui->shaderChooser->setCurrentIndex(index);
        emit ui->shaderChooser->activated(index);
    }
};

TEST_F(PreviewShaderTest, ChooserAndTabButtonsSelectThePrograms)
{
    // Item 0 comes last, so the chooser rests there when the tab buttons are tried below.
    const std::pair<int, ShaderEnum> chooser[] = {
        {1, CelPalette}, {2, PhongWard}, {0, StandardPhong}};
    for (const auto& [index, program] : chooser)
    {
        Choose(index);
        EXPECT_EQ(preview->GetCurrentProgram(), preview->GetProgram(program)) << index;
    }
    // The tab buttons leave the chooser showing its own item.
    ui->enablePaletteShaderButton->click();
    EXPECT_EQ(preview->GetCurrentProgram(), preview->GetProgram(CelPalette));
    ui->enableAnisotropicShaderBUtton->click();
    EXPECT_EQ(preview->GetCurrentProgram(), preview->GetProgram(PhongWard));
    EXPECT_EQ(ui->shaderChooser->currentIndex(), 0);
}

// The scene's program fails to build inside the preview's paint, out of sight of the log.
TEST_F(PreviewShaderTest, AProgramThatFailedToBuildIsNamedInTheStatusBar)
{
    const QString what = "Standard Phong program for 2 lights (0 casting shadows)";
    // Calls the preview's failure hook by hand, in place of a paint that fails to build its
    // program.
    preview->programFailed(what.toStdString());
    // Keeps handling events and tries again until the text is there, since the message need not
    // arrive during the call.
    QTRY_VERIFY(window->statusBar()->currentMessage().contains(what));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("light 1 alone"));
}

TEST_F(PreviewShaderTest, ReloadShadersRebuildsAtOnce)
{
    // Starts from another program, so that finding the standard one after the reload shows the
    // reload chose it.
    Choose(1);
    // Loading at the first frame may have logged the same lines; they must not count.
    log.lines.clear();
    ui->reloadShadersButton->click();
    // Checked with no waiting in between: the rebuild has to happen within the click.
    EXPECT_TRUE(log.Has("Loading Phong shader."));
    EXPECT_TRUE(log.Has("Loading simple fragment shader."));
    EXPECT_EQ(preview->GetCurrentProgram(), preview->GetProgram(StandardPhong));
    EXPECT_FALSE(ui->lightingPreviewWindow->grabFramebuffer().isNull());
}
