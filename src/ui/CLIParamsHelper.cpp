/*
 * Shows the command line that repeats the window's current settings in the batch tool. Each click
 * on a save box leads to RefreshSaveParams, which refills the parameter boxes, gathers the save
 * flags and builds the whole command from them. The flags and the command stay untouched until
 * Open has been called and a core is set, while Refresh needs only the core.
 */
#include "CLIParamsHelper.h"

#include "VantorCore.h"
#include "ui_CLIParamsHelper.h"

namespace
{

// One word for a POSIX shell whatever the path holds: spaces, quotes, $, ; or `.
std::string ShellQuoted(const std::string& text)
{
    // Inside single quotes only the quote itself is special, so it closes the word, adds an
    // escaped quote and opens again: it's becomes 'it'\''s'. Empty text still gives a word, ''.
    std::string quoted = "'";
    for (char c : text)
    {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

CLIParamsHelper::CLIParamsHelper(QWidget* parent)
    : QMainWindow(parent), form(std::make_unique<Ui::cliparamshelper>())
{
    form->setupUi(this);
}

// Defined here because unique_ptr needs the complete form type to delete it, and
// ui_CLIParamsHelper.h supplies that.
CLIParamsHelper::~CLIParamsHelper() = default;

void CLIParamsHelper::Open()
{
    // Must be set before RefreshSaveParams, which returns at once while it is false.
    shown = true;
    show();
    RefreshSaveParams();
}

void CLIParamsHelper::Refresh()
{
    if (!core)
        return;
    auto set = [](QTextEdit* box, const std::string& text)
    { box->setPlainText(QString::fromStdString(text)); };
    set(form->normalGenParams, core->GetNormalCLIParams());
    set(form->depthGenParams, core->GetDepthCLIParams());
    set(form->aoGenParams, core->GetAOCLIParams());
    set(form->paletteGenParams, core->GetPaletteCLIParams());
    set(form->anisoGenParams, core->GetAnisotropyCLIParams());
    set(form->pictureGenParams, core->GetPictureCLIParams());
    set(form->specularGenParams, core->GetSpecularCLIParams());
}

void CLIParamsHelper::RefreshSaveParams()
{
    if (!shown || !core)
        return;
    Refresh();
    const std::string saveFlags = SaveFlags();
    form->mapSaveParams->setPlainText(QString::fromStdString(saveFlags));
    // With no box ticked the command would save nothing, so the field is emptied.
    form->finalParams->setPlainText(
        QString::fromStdString(saveFlags.empty() ? std::string() : FinalCommand(saveFlags)));
}

// The flags come in table order, whatever the order of the clicks. Each ends in a space so they
// can be joined: normal and AO give "-nSave -aoSave ".
std::string CLIParamsHelper::SaveFlags() const
{
    const std::pair<QCheckBox*, const char*> flags[] = {
        {form->saveNormalCheck, "-nSave "},       {form->saveDepthCheck, "-dSave "},
        {form->saveNormalDepthCheck, "-ndSave "}, {form->saveNormalOpacityCheck, "-noSave "},
        {form->saveAoCheck, "-aoSave "},          {form->savePaletteCheck, "-pSave "},
        {form->saveIndexCheck, "-iSave "},        {form->saveAnisotropyCheck, "-aSave "},
        {form->saveSpecularCheck, "-sSave "},
    };
    std::string text;
    for (const auto& [check, flag] : flags)
        if (check->isChecked())
            text += flag;
    return text;
}

// Reads the boxes again to decide which parameter groups are needed; saveFlags has to come from
// the same state of the boxes. Each piece ends in a space to keep it apart from the next.
std::string CLIParamsHelper::FinalCommand(const std::string& saveFlags) const
{
    const bool normal = form->saveNormalCheck->isChecked();
    const bool depth = form->saveDepthCheck->isChecked();
    const bool normalDepth = form->saveNormalDepthCheck->isChecked();
    const bool normalOpacity = form->saveNormalOpacityCheck->isChecked();
    const bool ao = form->saveAoCheck->isChecked();
    const bool palette = form->savePaletteCheck->isChecked();
    const bool index = form->saveIndexCheck->isChecked();
    const bool anisotropy = form->saveAnisotropyCheck->isChecked();
    const bool specular = form->saveSpecularCheck->isChecked();

    // The batch tool finds the whole set from the diffuse map's name.
    std::string command = "VantorCLI -source " +
                          ShellQuoted(core->GetDefaultFilenameByType(ImageType::Diffuse)) + " ";
    // Each map needs the parameters of everything it is derived from.
    const bool normals = normal || depth || normalDepth || normalOpacity || ao;
    // AO alone is enough to bring in the normal, depth and AO parameters, because it is made from
    // the other two.
    if (normals)
        command += core->GetNormalCLIParams() + " ";
    // The picture's outline shapes its specular map too.
    if ((normals && core->CurrentNormalSource() != NormalSource::Profiles) || specular)
        command += core->GetPictureCLIParams() + " ";
    if (depth || normalDepth || ao)
        command += core->GetDepthCLIParams() + " ";
    if (ao)
        command += core->GetAOCLIParams() + " ";
    // Palette and index maps share one group, so it is written once even when both are ticked.
    if (palette || index)
        command += core->GetPaletteCLIParams() + " ";
    if (anisotropy)
        command += core->GetAnisotropyCLIParams() + " ";
    if (specular)
        command += core->GetSpecularCLIParams() + " ";
    // How the window's saves are named and encoded, and the current set's frames.
    if (const FrameLayout frames = core->GetCurrentFrames(); !(frames == FrameLayout()))
        command += "-frames " + frames.Text() + " ";
    // The default preset is left out. A preset's name may hold spaces, so it is quoted like the
    // path.
    if (!core->GetExportPreset().IsDefault())
        command += "-preset " + ShellQuoted(core->GetExportPreset().name) + " ";
    return command + saveFlags;
}

// Qt connects this slot and those below by the pattern on_object_signal during setupUi, so
// renaming a box or a slot breaks the link without a compile error. The clicked signal comes from
// the user, not from setChecked; code that ticks a box must call RefreshSaveParams itself.
void CLIParamsHelper::on_saveNormalCheck_clicked()
{
    RefreshSaveParams();
}

void CLIParamsHelper::on_saveDepthCheck_clicked()
{
    RefreshSaveParams();
}

void CLIParamsHelper::on_saveNormalDepthCheck_clicked()
{
    RefreshSaveParams();
}

void CLIParamsHelper::on_saveNormalOpacityCheck_clicked()
{
    RefreshSaveParams();
}

void CLIParamsHelper::on_saveAoCheck_clicked()
{
    RefreshSaveParams();
}

void CLIParamsHelper::on_savePaletteCheck_clicked()
{
    RefreshSaveParams();
}

void CLIParamsHelper::on_saveIndexCheck_clicked()
{
    RefreshSaveParams();
}

void CLIParamsHelper::on_saveAnisotropyCheck_clicked()
{
    RefreshSaveParams();
}

// Specular alone gives a command with the picture and specular parameters but no normal ones.
void CLIParamsHelper::on_saveSpecularCheck_clicked()
{
    RefreshSaveParams();
}
