/*
 * Carries values both ways between the group's controls and the core's picture height and specular
 * settings. A slot stores its control's value in the core, then HeightChanged, SpecularChanged or
 * OutlineChanged tells MapCommands which map type is affected and emits ParametersChanged.
 * ShowSettings goes the other way, from the core to the controls, with their signals blocked so
 * that showing a value does not count as a change. Bind has to run before the group is of use:
 * until then the setting slots return without effect, and the generate and save buttons have no
 * MapCommands to call.
 */
#include "PictureGroup.h"

#include "MapCommands.h"
#include "VantorCore.h"
#include "WindowPrompts.h"
#include "ui_PictureGroup.h"

#include <QSignalBlocker>

#include <cmath>

namespace
{
// The float nearest to a slider's hundredths, which the batch line's "0.3" reads back
// as; value * 0.01f can fall a step beside it and make other maps than the line's.
float Hundredths(int value)
{
    // Divides in double and rounds to float once at the end: 30 gives 0.3f, where 30 * 0.01f gives
    // about 0.29999998.
    return static_cast<float>(value / 100.0);
}
} // namespace

PictureGroup::PictureGroup(QWidget* parent)
    : QGroupBox(parent), form(std::make_unique<Ui::PictureGroup>())
{
    // The generated setup also connects the on_... slots by name, so they can run before Bind;
    // this is why they test core first.
    form->setupUi(this);
}

// Defined here, where Ui::PictureGroup is a complete type: the header only declares it, and
// unique_ptr cannot delete an incomplete type.
PictureGroup::~PictureGroup() = default;

void PictureGroup::Bind(VantorCore* core, MapCommands* commands, WindowPrompts* prompts)
{
    // The three pointers are borrowed and must outlive the group's use of them. They are set first
    // because ShowSettings below reads core without testing it.
    this->core = core;
    this->commands = commands;
    this->prompts = prompts;
    commands->AddLiveSliders({form->shapeSlider, form->bevelSlider, form->detailSlider,
                              form->strengthSlider, form->specularThresholdSlider,
                              form->specularContrastSlider});
    ShowSettings();
    ShowCurrentSet();
}

// Needs core to be set. Runs from Bind and again when the outline choice changes, since that
// decides which key controls are enabled.
void PictureGroup::ShowSettings()
{
    const PictureHeightSettings& p = core->pictureHeight;
    const PictureSpecularSettings& s = core->pictureSpecular;
    // Rounds to the nearest percent: 0.299 shows as 30, where a plain cast would give 29.
    auto percent = [](float value) { return static_cast<int>(std::lround(value * 100)); };
    // Held until the function returns. Without them each control that moves would run its slot,
    // which would overwrite the core's value with the rounded one shown and ask for new maps. As
    // it is, a value outside a control's range shows at the nearest end while the core keeps its
    // own.
    const QSignalBlocker blockers[] = {QSignalBlocker(form->outlineChooser),
                                       QSignalBlocker(form->keyTolerancePicker),
                                       QSignalBlocker(form->shapeSlider),
                                       QSignalBlocker(form->bevelSlider),
                                       QSignalBlocker(form->bevelWidthPicker),
                                       QSignalBlocker(form->bevelProfileChooser),
                                       QSignalBlocker(form->detailSlider),
                                       QSignalBlocker(form->detailRadiusPicker),
                                       QSignalBlocker(form->detailChannelChooser),
                                       QSignalBlocker(form->detailInvertCheck),
                                       QSignalBlocker(form->strengthSlider),
                                       QSignalBlocker(form->specularThresholdSlider),
                                       QSignalBlocker(form->specularContrastSlider),
                                       QSignalBlocker(form->specularBlurPicker),
                                       QSignalBlocker(form->specularInvertCheck)};
    // Entry 1 is the colour key, the same index that on_outlineChooser_currentIndexChanged tests
    // for.
    form->outlineChooser->setCurrentIndex(p.useColourKey ? 1 : 0);
    form->keyTolerancePicker->setValue(p.keyTolerance);
    form->shapeSlider->setValue(percent(p.shape));
    form->bevelSlider->setValue(percent(p.bevel));
    // The picker holds whole numbers, so 2.7 shows as 2; the core keeps 2.7 until the picker is
    // changed.
    form->bevelWidthPicker->setValue(static_cast<int>(p.bevelWidth));
    // The chooser's entries must stand in the order of the enum's values, as the slot casts the
    // index straight back. The same holds for the detail channel and the normal source.
    form->bevelProfileChooser->setCurrentIndex(static_cast<int>(p.bevelProfile));
    form->detailSlider->setValue(percent(p.detail));
    form->detailRadiusPicker->setValue(p.detailRadius);
    form->detailChannelChooser->setCurrentIndex(static_cast<int>(p.detailChannel));
    form->detailInvertCheck->setChecked(p.detailInvert);
    form->strengthSlider->setValue(percent(p.strength));
    form->specularThresholdSlider->setValue(percent(s.threshold));
    form->specularContrastSlider->setValue(percent(s.contrast));
    form->specularBlurPicker->setValue(s.blur);
    form->specularInvertCheck->setChecked(s.invert);
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget* key : {static_cast<QWidget*>(form->keyColourButton),
                         static_cast<QWidget*>(form->keyTolerancePicker),
                         static_cast<QWidget*>(form->keyToleranceLabel)})
        key->setEnabled(p.useColourKey);
    ShowKeyColour();
}

// The label stays owned by this group's widgets, so the pointer is good only while the group
// lives.
QLabel* PictureGroup::SpecularPreview() const
{
    return form->specularMapPreviewMapGen;
}

void PictureGroup::ShowCurrentSet()
{
    if (!core)
        return;
    // There may be no current processor; that counts as having no profiles and disables the
    // chooser.
    const ImageProcessor* processor = core->GetCurrentProcessor();
    const bool profiles = processor && processor->SufficientLightingProfiles();
    const QSignalBlocker blocker(form->normalSourceChooser);
    form->normalSourceChooser->setCurrentIndex(static_cast<int>(core->CurrentNormalSource()));
    form->normalSourceChooser->setEnabled(profiles);
}

// ------------------------------------------------------------------ where normals come from

void PictureGroup::on_normalSourceChooser_activated(int index)
{
    // A combo box emits activated only for the user's own pick, so ShowCurrentSet setting the
    // index does not lead back here.
    if (!core)
        return;
    core->ChooseNormalSource(static_cast<NormalSource>(index));
    commands->ParameterChanged(ImageType::Normal);
    emit ParametersChanged();
}

void PictureGroup::HeightChanged(bool shapeOnly)
{
    if (!core)
        return;
    // Normals from the picture depend on every height parameter, blended ones only on those that
    // are not shapeOnly, and other sources on none. With Blend chosen, moving the bevel slider
    // leaves the normal map alone while moving the detail slider asks for it again.
    // ParametersChanged goes out in each case, because the setting itself was stored.
    const NormalSource source = core->CurrentNormalSource();
    if (source == NormalSource::Picture || (source == NormalSource::Blend && !shapeOnly))
        commands->ParameterChanged(ImageType::Normal);
    emit ParametersChanged();
}

void PictureGroup::OutlineChanged()
{
    // Called without shapeOnly, so an outline change reaches blended normals too.
    HeightChanged();
    SpecularChanged();
}

void PictureGroup::SpecularChanged()
{
    if (!core)
        return;
    // No test of the normal source here: the specular map is affected whichever source the normals
    // have.
    commands->ParameterChanged(ImageType::Specular);
    emit ParametersChanged();
}

// ------------------------------------------------------------------ outline

void PictureGroup::on_outlineChooser_currentIndexChanged(int index)
{
    if (!core)
        return;
    core->pictureHeight.useColourKey = index == 1;
    // Enables or disables the key controls for the new choice. Its blocked signals keep this from
    // calling the slot again.
    ShowSettings();
    OutlineChanged();
}

void PictureGroup::on_keyColourButton_clicked()
{
    if (!core)
        return;
    // Points into the core's settings, so writing the three channels below stores the new key
    // directly.
    std::uint8_t* key = core->pictureHeight.key;
    const QColor chosen = prompts->chooseColour(QColor(key[0], key[1], key[2]), window());
    // An invalid colour means nothing was chosen: the key and the maps stay as they were.
    if (!chosen.isValid())
        return;
    key[0] = static_cast<std::uint8_t>(chosen.red());
    key[1] = static_cast<std::uint8_t>(chosen.green());
    key[2] = static_cast<std::uint8_t>(chosen.blue());
    ShowKeyColour();
    OutlineChanged();
}

void PictureGroup::ShowKeyColour()
{
    if (!core)
        return;
    const std::uint8_t* key = core->pictureHeight.key;
    // Lightness lies midway between the largest and smallest channel: a magenta key of 255, 0, 255
    // comes to about 128, which is not above the limit, and gets white text.
    const QColor colour(key[0], key[1], key[2]);
    // Dark text on light keys, light on dark.
    const QString text = colour.lightness() > 128 ? "black" : "white";
    // The :enabled selector limits the key colour to the usable button; while the outline does not
    // use the key, it keeps its ordinary disabled look.
    form->keyColourButton->setStyleSheet(
        QString("QPushButton:enabled { background-color: %1; color: %2; }")
            .arg(colour.name(), text));
}

void PictureGroup::on_keyTolerancePicker_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureHeight.keyTolerance = value;
    OutlineChanged();
}

// ------------------------------------------------------------------ height

void PictureGroup::on_shapeSlider_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureHeight.shape = Hundredths(value);
    // Shape and the three bevel settings pass true, so they ask for normals only when these come
    // from the picture alone.
    HeightChanged(true);
}

void PictureGroup::on_bevelSlider_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureHeight.bevel = Hundredths(value);
    HeightChanged(true);
}

void PictureGroup::on_bevelWidthPicker_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureHeight.bevelWidth = static_cast<float>(value);
    HeightChanged(true);
}

void PictureGroup::on_bevelProfileChooser_currentIndexChanged(int index)
{
    if (!core)
        return;
    core->pictureHeight.bevelProfile = static_cast<BevelProfile>(index);
    HeightChanged(true);
}

void PictureGroup::on_detailSlider_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureHeight.detail = Hundredths(value);
    // From here to the strength slider the flag is left out: detail and strength also go into
    // blended normals.
    HeightChanged();
}

void PictureGroup::on_detailRadiusPicker_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureHeight.detailRadius = value;
    HeightChanged();
}

void PictureGroup::on_detailChannelChooser_currentIndexChanged(int index)
{
    if (!core)
        return;
    core->pictureHeight.detailChannel = static_cast<DetailChannel>(index);
    HeightChanged();
}

void PictureGroup::on_detailInvertCheck_toggled(bool checked)
{
    if (!core)
        return;
    core->pictureHeight.detailInvert = checked;
    HeightChanged();
}

void PictureGroup::on_strengthSlider_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureHeight.strength = Hundredths(value);
    HeightChanged();
}

// ------------------------------------------------------------------ specular

void PictureGroup::on_specularThresholdSlider_valueChanged(int value)
{
    if (!core)
        return;
    // A slider position of 30 is stored as 0.3, the scale ShowSettings turns back into percent.
    core->pictureSpecular.threshold = Hundredths(value);
    SpecularChanged();
}

void PictureGroup::on_specularContrastSlider_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureSpecular.contrast = Hundredths(value);
    SpecularChanged();
}

void PictureGroup::on_specularBlurPicker_valueChanged(int value)
{
    if (!core)
        return;
    core->pictureSpecular.blur = value;
    SpecularChanged();
}

void PictureGroup::on_specularInvertCheck_toggled(bool checked)
{
    if (!core)
        return;
    core->pictureSpecular.invert = checked;
    SpecularChanged();
}

void PictureGroup::on_generateSpecularButton_clicked()
{
    // Asks for the map outright, without a setting having changed. Like saving, it uses commands
    // untested and so needs Bind to have run.
    commands->Generate(ImageType::Specular);
}

void PictureGroup::on_saveSpecularButton_clicked()
{
    commands->SaveSingleMap(ImageType::Specular, ImageType::Specular,
                            "You haven't created a specular map to save!",
                            "No specular map created");
}
