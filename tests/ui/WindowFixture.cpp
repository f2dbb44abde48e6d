/*
 * Builds the main window that the UI tests drive and swaps its prompts for lambdas that record
 * what was asked in the fixture's members and return a scripted answer. The lambdas capture the
 * fixture and read those members only when a prompt comes up, so a test may change an answer while
 * the window is open. SetUp clears the stored settings before Open, while a later Open within the
 * same test leaves them in place.
 */
#include "WindowFixture.h"

#include "LiveMaps.h"
#include "MapCommands.h"

#include <QSettings>

void WindowFixture::SetUp()
{
    // What an earlier test's window remembered must not reach this one.
    QSettings().clear();
    Open();
}

void WindowFixture::TearDown()
{
    // The prompts write to members declared after the window, which would be destroyed before it,
    // so the window goes first, here.
    window.reset();
}

void WindowFixture::Open(const QStringList& files)
{
    // The old window is gone before the next is constructed, so the two never overlap. Widget
    // pointers taken from the old form dangle from here on.
    window.reset();
    WindowPrompts prompts;
    prompts.message = [this](const QString& text, const QString& title) {
        messages.push_back({text.toStdString(), title.toStdString()});
    };
    prompts.yesNo = [this](const QString&, const QString& title)
    {
        questions.push_back(title.toStdString());
        return answerYes;
    };
    prompts.openFiles = [this](QWidget*, const QString&, const QString& folder, const QString&)
    {
        foldersOffered << folder;
        return filesToOpen;
    };
    prompts.openFile = [this](QWidget*, const QString&, const QString&) { return fileToOpen; };
    prompts.saveFile = [this](QWidget*, const QString&, const QString& proposed, const QString&)
    {
        proposedName = proposed;
        return fileToSave;
    };
    prompts.chooseAction = [this](QMenu* menu, const QPoint&) -> QAction*
    {
        ++menusShown;
        // The first action whose text matches exactly is chosen; with no match the null result
        // stands for a dismissed menu.
        for (QAction* action : menu->actions())
            if (action->text() == actionToChoose)
                return action;
        return nullptr;
    };
    prompts.unsaved = [this](const QString& text)
    {
        ++unsavedQuestions;
        unsavedText = text;
        return unsavedChoice;
    };
    prompts.chooseColour = [this](const QColor& initial, QWidget*)
    {
        colourOffered = initial;
        return colourToChoose;
    };
    window = std::make_unique<VantorMainWindow>(nullptr, files, prompts);
    // Attached only once the constructor has returned, so lines logged during construction don't
    // reach this recorder.
    window->Core()->log.window = &log;
    ui = window->Form();
}

bool WindowFixture::AnyMessageContains(const std::string& part) const
{
    for (const Message& m : messages)
        if (m.text.find(part) != std::string::npos)
            return true;
    return false;
}

void WindowFixture::OpenHeroWithNormalsAndDepth(int size)
{
    folder.WriteFourProfiles("Hero", size, size, true);
    ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    ui->generateNormalsButton->click();
    ui->generateDepthButton->click();
    ASSERT_TRUE(Loaded(ImageType::Normal));
    ASSERT_TRUE(Loaded(ImageType::Depth));
}

void WindowFixture::Drag(QAbstractSlider* slider, std::initializer_list<int> to)
{
    // While the slider is held down, a slider with tracking off keeps its old value; the release
    // then applies the last position.
    slider->setSliderDown(true);
    for (int position : to)
        slider->setSliderPosition(position);
    slider->setSliderDown(false);
}

int WindowFixture::Runs(const std::string& line) const
{
    return static_cast<int>(log.Matching({line}).size());
}

bool WindowFixture::Settled() const
{
    QCoreApplication::processEvents(); // what the change posted comes first
    return WaitFor([this] { return !window->Commands()->Live()->IsPending(); });
}
