/*
 * Sends key presses to the shown, active main window and checks what its shortcuts do: opening
 * sets, generating maps, saving, quitting and opening the manual. The fixture's scripted answers
 * stand in for the dialogs, and its counters show whether a question was asked. The last two tests
 * press nothing; they look up the window's shortcut object and compare its actions with the button
 * tooltips and with the other keys in use.
 */
#include "WindowShortcuts.h"
#include "HelpWindow.h"
#include "WindowFixture.h"

#include <QShortcut>
#include <QTest>

#include <map>

// The real window shown and active, so that keys reach its actions as a user's would.
class WindowShortcutsTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp creates the window, so it must run before anything here touches it.
        WindowFixture::SetUp();
        window->show();
        window->activateWindow();
        // Shortcuts fire only in an active window. A fatal failure here also keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Typed into whatever has the focus, as a user would.
    void Press(const QKeySequence& key)
    {
        // A standard key converts to an empty sequence on a platform that binds nothing to it, and
        // an empty sequence has no first element to read.
        ASSERT_FALSE(key.isEmpty());
        // Key code and modifiers share one integer: Ctrl+1 is 0x04000031, which the mask splits
        // into 0x31 for the key and 0x04000000 for Ctrl. Only the first chord of a sequence is
        // sent.
        const int combined = key[0];
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
    }

    void OpenHero()
    {
        folder.WriteFourProfiles("Hero", 16, 16, false);
        ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png")}));
    }
};

TEST_F(WindowShortcutsTest, OpenKeyAsksForSetsStartingInTheLastFolder)
{
    folder.WriteFourProfiles("Hero", 8, 8, false);
    filesToOpen = QStringList{Q("Hero_Left.png")};
    Press(QKeySequence::Open);
    // One key press must raise exactly one prompt; the second press below brings the count to two.
    ASSERT_EQ(foldersOffered.size(), 1);
    ASSERT_EQ(ui->imageSetList->count(), 1);
    EXPECT_EQ(ui->imageSetList->item(0)->text(), "Hero");

    filesToOpen.clear(); // cancelled: nothing changes
    Press(QKeySequence::Open);
    ASSERT_EQ(foldersOffered.size(), 2);
    EXPECT_EQ(foldersOffered[1].toStdString(),
              QFileInfo(Q("Hero_Left.png")).absolutePath().toStdString());
    EXPECT_EQ(ui->imageSetList->item(0)->text(), "Hero");
}

TEST_F(WindowShortcutsTest, GenerateKeysMakeTheirMapsFromAnyTab)
{
    OpenHero();
    ui->tabWidget->setCurrentWidget(ui->imagesTab);
    const std::pair<QKeySequence, ImageType> keys[] = {{QKeySequence("Ctrl+1"), ImageType::Normal},
                                                       {QKeySequence("Ctrl+2"), ImageType::Depth},
                                                       {QKeySequence("Ctrl+3"), ImageType::AO}};
    // Checking that each map is absent just before its key also proves that the keys before it
    // didn't make it: Depth must still be missing after Ctrl+1.
    for (const auto& [key, map] : keys)
    {
        EXPECT_FALSE(Loaded(map)) << ToIndex(map);
        Press(key);
        EXPECT_TRUE(Loaded(map)) << ToIndex(map);
    }
    EXPECT_EQ(ui->tabWidget->currentWidget(), ui->imagesTab);
}

TEST_F(WindowShortcutsTest, SaveKeyWritesTheUnsavedMapsOfEverySetUnderTheirDefaultNames)
{
    folder.WriteFourProfiles("Hero", 8, 8, false);
    folder.WriteFourProfiles("Other", 8, 8, false);
    ASSERT_TRUE(window->OpenImageSets({Q("Hero_Left.png"), Q("Other_Left.png")}));
    ASSERT_EQ(ui->imageSetList->count(), 2);
    // The list's order isn't assumed. With two sets the other row is 1 - other, so if "Other" is
    // at row 0, "Hero" is at row 1.
    const int other = ui->imageSetList->item(0)->text() == "Other" ? 0 : 1;
    // Each generate click must work on the selected set alone; otherwise Hero would get a depth
    // map too and the check for a missing Hero_Depth.png would fail.
    ui->processAllSetsCheck->setChecked(false);
    ui->imageSetList->setCurrentRow(1 - other);
    // The list row and the core's index are both set, so that they name the same set when the
    // button is clicked.
    window->Core()->SelectImageSet(1 - other);
    ui->generateNormalsButton->click();
    ui->imageSetList->setCurrentRow(other);
    window->Core()->SelectImageSet(other);
    ui->generateNormalsButton->click();
    ui->generateDepthButton->click();

    Press(QKeySequence::Save);
    for (const char* name : {"Hero_Normal.png", "Other_Normal.png", "Other_Depth.png"})
        EXPECT_TRUE(folder.Exists(name)) << name;
    EXPECT_FALSE(folder.Exists("Hero_Depth.png")); // never generated
    // Saving covers both sets, yet the selection must end where it was.
    EXPECT_EQ(window->Core()->GetCurrentIndex(), other);
    EXPECT_EQ(unsavedQuestions, 0);
    // The scripted answer is still Cancel, so an unsaved-maps question here would show up in the
    // counter.
    EXPECT_TRUE(window->close()); // nothing left to ask about
    EXPECT_EQ(unsavedQuestions, 0);
}

TEST_F(WindowShortcutsTest, QuitKeyClosesOnlyPastTheUnsavedMapsQuestion)
{
    OpenHero();
    ui->generateNormalsButton->click();
    // The desktop's key, or Ctrl+Q where it names none.
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Quit);
    const QKeySequence quit = standard.isEmpty() ? QKeySequence("Ctrl+Q") : standard.first();
    // The generated normal map is unsaved, so the first press must ask, and Cancel must leave the
    // window open.
    unsavedChoice = UnsavedChoice::Cancel;
    Press(quit);
    EXPECT_EQ(unsavedQuestions, 1);
    EXPECT_TRUE(window->isVisible());

    unsavedChoice = UnsavedChoice::Discard;
    Press(quit);
    // The count is cumulative: one question for each press.
    EXPECT_EQ(unsavedQuestions, 2);
    EXPECT_FALSE(window->isVisible());
    // Discard closes the window without writing the map.
    EXPECT_FALSE(folder.Exists("Hero_Normal.png"));
}

TEST_F(WindowShortcutsTest, HelpKeyOpensTheManualAtTheCurrentTab)
{
    const std::pair<QWidget*, std::string> pages[] = {{ui->imagesTab, "imagesTab"},
                                                      {ui->mapGenerationTab, "normalMapParams"},
                                                      {ui->previewWindowTab, "lightingParameters"},
                                                      {ui->palettesTab, "paletteTab"},
                                                      {ui->spineTab, "spineTab"},
                                                      {ui->depthEditingTab, "depthEditingTab"},
                                                      {ui->anisotropyTab, "anisotropyTab"}};
    // A tab added to the form without a row in this table fails here instead of going untested.
    ASSERT_EQ(std::size(pages), static_cast<std::size_t>(ui->tabWidget->count()));
    for (const auto& [page, anchor] : pages)
    {
        ui->tabWidget->setCurrentWidget(page);
        // Hidden before each press, so that a visible help window can only come from this key and
        // not from the previous page.
        window->Help()->hide();
        // The help window takes the focus; the keys belong to the main window.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        Press(QKeySequence::HelpContents);
        EXPECT_TRUE(window->Help()->isVisible()) << anchor;
        EXPECT_EQ(window->Help()->Anchor(), anchor);
    }
}

TEST_F(WindowShortcutsTest, TooltipsNameTheKeyOnceAfterTheirOwnText)
{
    const auto* shortcuts = window->findChild<WindowShortcuts*>();
    ASSERT_NE(shortcuts, nullptr);
    using Command = WindowShortcuts::Command;
    const std::pair<QPushButton*, Command> buttons[] = {
        {ui->loadImageSetButton, Command::Open},
        {ui->generateNormalsButton, Command::GenerateNormals},
        {ui->generateDepthButton, Command::GenerateDepth},
        {ui->generateAoButton, Command::GenerateAO},
        {ui->imagesTabHelpButton, Command::Help},
        {ui->normalMapGenHelpButton, Command::Help},
        {ui->lightSetttingsHelpButton, Command::Help},
        {ui->depthEditHelpButton, Command::Help}};
    for (const auto& [button, command] : buttons)
    {
        // Read from the live action in native text, so the expected tooltip follows the platform's
        // own key names.
        const QString key =
            shortcuts->Action(command)->shortcut().toString(QKeySequence::NativeText);
        ASSERT_FALSE(key.isEmpty()) << button->objectName().toStdString();
        const QString tip = button->toolTip();
        EXPECT_TRUE(tip.endsWith(" (" + key + ")")) << tip.toStdString();
        EXPECT_EQ(tip.count(key), 1) << tip.toStdString();
        // The suffix is the key plus three characters, a space and two brackets. For Ctrl+O that
        // makes 9, so the tooltip needs at least 10 to hold any text of its own.
        EXPECT_GT(tip.size(), key.size() + 3) << tip.toStdString(); // the form's text stays
    }
    EXPECT_TRUE(ui->loadImageSetButton->toolTip().startsWith("Select one or more images"));
    // That "?" is not where the help key opens the manual.
    EXPECT_FALSE(ui->depthMapGenHelpButton->toolTip().contains(
        shortcuts->Action(Command::Help)->shortcut().toString(QKeySequence::NativeText)));
}

TEST_F(WindowShortcutsTest, NoTwoCommandsShareAKeyAndTheDepthEditorKeepsItsOwn)
{
    // Counts keys by their text across the window's actions and the QShortcut objects anywhere
    // below it, so a key held by one of each reaches 2 and fails.
    std::map<QString, int> uses;
    for (const QAction* action : window->actions())
        for (const QKeySequence& key : action->shortcuts())
            ++uses[key.toString()];
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        ++uses[shortcut->key().toString()];
    for (const auto& [key, count] : uses)
        EXPECT_EQ(count, 1) << key.toStdString();

    // Ctrl+Z and Ctrl+Y are listed outright because the platform's undo and redo bindings may
    // differ. Repeats do no harm, as the list is only searched.
    std::vector<QKeySequence> editorKeys = {QKeySequence("Ctrl+Z"), QKeySequence("Ctrl+Y")};
    for (auto standard : {QKeySequence::Undo, QKeySequence::Redo})
        for (const QKeySequence& key : QKeySequence::keyBindings(standard))
            editorKeys.push_back(key);
    const auto* shortcuts = window->findChild<WindowShortcuts*>();
    ASSERT_NE(shortcuts, nullptr);
    using Command = WindowShortcuts::Command;
    for (Command command : {Command::Open, Command::Save, Command::Quit, Command::Help,
                            Command::GenerateNormals, Command::GenerateDepth, Command::GenerateAO})
        for (const QKeySequence& key : editorKeys)
            EXPECT_FALSE(shortcuts->Action(command)->shortcuts().contains(key))
                << key.toString().toStdString();
    // The seven commands need seven distinct keys. Without this bound, the loop over the counts
    // would also pass on an empty map.
    EXPECT_GE(uses.size(), 7u);
}
