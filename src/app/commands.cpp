/*
 * Joins each menu entry or button to the function that does its work, through one constant table.
 * App::Run finds a row with CommandOf, defers it or takes a hold as its traits say, cancels a
 * running encode and then calls the handler. The handlers share one signature so that they fit the
 * table; they keep no state of their own, but pick the parts of the App's state that the core
 * function needs. A handler can therefore count on Run having done its part first.
 */
#include "app/commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "app/app.h"
#include "base/paths.h"
#include "document/paste.h"
#include "document/recent_files.h"
#include "document/rotate_image.h"
#include "output/frame_position.h"
#include "output/more_sizes.h"
#include "output/preview.h"
#include "output/save.h"
#include "output/size_limit.h"
#include "program/build_config.h"
#include "program/extensions.h"
#include "settings/settings_commands.h"
#include "view/target_size.h"
#include "view/zoom.h"

namespace kadrix {
namespace {

// A dialog that gives no path changes nothing. The chosen name is remembered before the open, so
// it stays even if the file can't be read. Stepping is called directly because Run has already
// cancelled any encode, which App::BeginOpenImage would do itself.
void OpenWithDialog(App& a, Component) {
    DialogMemory& memory = a.state().dialogs;
    if (const auto path = a.shell().runOpenDialog({OpenDialogFilter(), memory.OpenDir, memory.OpenDialogFileName})) {
        memory.OpenDialogFileName = *path;
        a.stepping().open(*path);
    }
}

// The encode may outlast this call. Run's hold on the stepping ends when the handler returns; from
// then on the App's own encodeHold_ keeps files back until the encoder stops.
void AutoSaveCrop(App& a, Component) {
    AppState& s = a.state();
    AutoSave(s.picture, s.view, s.target, s.SavesProgressive, s.output, s.dialogs, a.shell(), a.shell(), a.encoder());
}

void SaveCropAs(App& a, Component) {
    AppState& s = a.state();
    SaveAs(s.picture, s.view, s.target, s.SavesProgressive, s.output, s.dialogs, a.shell(), a.shell(), a.encoder());
}

void Preview(App& a, Component) {
    AppState& s = a.state();
    ShowPreview(s.picture, s.view, s.target, s.output, s.SavesProgressive, a.shell(), a.encoder());
}

// The false marks a single step from the menu. The arrow keys pass true in App::KeyDown, and their
// release is reported through keyReleased; a menu entry has no such release.
void NextFile(App& a, Component) { a.stepping().step(1, false); }
void PreviousFile(App& a, Component) { a.stepping().step(-1, false); }
void Exit(App& a, Component) { a.shell().closeMainWindow(); }

// One handler serves all the presets; the entry tells which size was chosen.
void PresetSize(App& a, Component entry) {
    ChoosePresetSize(a.state().target, a.state().view, a.shell(), a.shell(), entry);
}

void ImageSize(App& a, Component) {
    AppState& s = a.state();
    UseImageSize(s.picture, s.target, s.view, a.shell(), a.shell());
}

void OtherSize(App& a, Component) { ChooseOtherSize(a.state().target, a.state().view, a.shell(), a.shell(), a.shell()); }
void TurnFrame(App& a, Component) { RotateFrame(a.state().target, a.state().view, a.shell(), a.shell()); }

void TurnLeft(App& a, Component) { RotateImage(a.state().picture, a.state().view, a.shell(), a.shell(), Turn::Left); }
void TurnRight(App& a, Component) { RotateImage(a.state().picture, a.state().view, a.shell(), a.shell(), Turn::Right); }

// The pasted picture is the later command: a file still on its way must not cover it.
void Paste(App& a, Component) {
    // Tested first so that a paste with no image on the clipboard leaves the file on its way
    // alone.
    if (a.shell().clipboardHasImage()) a.stepping().giveUp();
    PasteFromClipboard(a.state().picture, a.state().view, a.shell(), a.state().reading.FitOnOpen);
}

void Settings(App& a, Component) {
    AppState& s = a.state();
    ShowSettings(s.picture, s.view, s.output, s.reading, a.shell(), a.shell(), a.shell());
    // Told after every dialog, whether or not something was changed in it, and still under the
    // hold that Run took for this row.
    a.stepping().readingChanged();
}

void SizeLimit(App& a, Component) { EditSizeLimit(a.state().output, a.shell()); }

void FramePosition(App& a, Component) {
    ShowFramePosition(a.state().picture, a.state().view, a.shell(), a.shell(), a.shell());
}

void MoreSizes(App& a, Component) { ChooseMoreSizes(a.state().output, a.state().target, a.shell()); }

// Open Recent's entries, the most recent first; one that is gone leaves the list as its open fails.
void RecentFile(App& a, Component entry) {
    const auto at = std::find(std::begin(kRecentFileEntries), std::end(kRecentFileEntries), entry);
    const std::size_t index = std::size_t(at - std::begin(kRecentFileEntries));
    // The path is a string of its own, so it stays valid if opening the file reorders the list.
    // Without a path nothing is opened.
    if (const std::optional<std::string> path = TakeRecentFile(a.state().dialogs.RecentFiles, index))
        a.stepping().open(*path);
}

// Empties the list in memory; the menu follows when App::FileMenuOpening next shows it, and the
// settings file when App::WindowClosing saves.
void ClearRecent(App& a, Component) { a.state().dialogs.RecentFiles.clear(); }

void Help(App& a, Component) {
    a.shell().openWithDesktop(ShippedFile(a.state().ProgramFolder, kDataFromProgram, "help.htm"));
}

#if KADRIX_UPDATE_CHECK
void UpdateCheck(App& a, Component) {
    CheckForUpdate(a.shell(), a.shell(), a.updateChecker(), a.updateHost(), [&a](const UpdateResult& result) {
        // The hold is taken here rather than by the row's traits, as the result may come after Run
        // has returned and any hold of its own has gone. The captured App must still exist then,
        // which is why it declares its checker last.
        const Stepping::Hold hold(a.stepping());
        ReportUpdateResult(a.state().NewVersionText, a.shell(), a.shell(), a.shell(), result);
    });
}
#endif

void HomePage(App& a, Component) { a.shell().openWithDesktop(kHomePageUrl); }
void About(App& a, Component) { a.shell().showAbout(); }

void Fit(App& a, Component) { FitToWindow(a.state().picture, a.state().view, a.shell(), a.shell()); }
void TrueSize(App& a, Component) { ShowTrueSize(a.state().picture, a.state().view, a.shell(), a.shell()); }

// Traits combine as bits: AutoSave has 1 | 2 = 3, so Run first defers it while a first look is
// shown, and takes the hold only when it really runs. The file steps and recent files are plain,
// so that the user can move on without waiting for the file on its way. A component should have
// one row, since CommandOf stops at the first match.
constexpr Command kCommands[] = {
    {Component::Open, kHoldsStepping, OpenWithDialog},
    {Component::RecentFile1, kPlain, RecentFile},
    {Component::RecentFile2, kPlain, RecentFile},
    {Component::RecentFile3, kPlain, RecentFile},
    {Component::RecentFile4, kPlain, RecentFile},
    {Component::RecentFile5, kPlain, RecentFile},
    {Component::RecentFile6, kPlain, RecentFile},
    {Component::RecentFile7, kPlain, RecentFile},
    {Component::RecentFile8, kPlain, RecentFile},
    {Component::RecentFile9, kPlain, RecentFile},
    {Component::RecentFile10, kPlain, RecentFile},
    {Component::ClearRecent, kPlain, ClearRecent},
    {Component::AutoSave, kHoldsStepping | kActsOnPicture, AutoSaveCrop},
    {Component::SaveAs, kHoldsStepping | kActsOnPicture, SaveCropAs},
    {Component::Preview, kHoldsStepping | kActsOnPicture, Preview},
    {Component::NextFile, kPlain, NextFile},
    {Component::PreviousFile, kPlain, PreviousFile},
    {Component::Exit, kPlain, Exit},
    {Component::Size128x128, kActsOnPicture, PresetSize},
    {Component::Size120x160, kActsOnPicture, PresetSize},
    {Component::Size132x176, kActsOnPicture, PresetSize},
    {Component::Size176x208, kActsOnPicture, PresetSize},
    {Component::Size176x220, kActsOnPicture, PresetSize},
    {Component::Size240x320, kActsOnPicture, PresetSize},
    {Component::ImageSize, kActsOnPicture, ImageSize},
    {Component::OtherSize, kHoldsStepping | kActsOnPicture, OtherSize},
    {Component::MoreSizes, kHoldsStepping, MoreSizes},
    {Component::RotateFrame, kActsOnPicture, TurnFrame},
    {Component::RotateLeft, kActsOnPicture, TurnLeft},
    {Component::RotateRight, kActsOnPicture, TurnRight},
    {Component::PasteFromClipboard, kPlain, Paste},
    {Component::Settings, kHoldsStepping, Settings},
    {Component::SizeLimit, kHoldsStepping, SizeLimit},
    {Component::FramePosition, kHoldsStepping | kActsOnPicture, FramePosition},
    {Component::ViewHelp, kPlain, Help},
#if KADRIX_UPDATE_CHECK
    {Component::CheckForUpdate, kPlain, UpdateCheck},
#endif
    {Component::VisitHomePage, kPlain, HomePage},
    {Component::About, kHoldsStepping, About},
    {Component::FitToWindowButton, kActsOnPicture, Fit},
    {Component::TrueSizeButton, kActsOnPicture, TrueSize},
};

// Each preset of the Size menu has its row.
constexpr bool EveryPresetHasItsRow() {
    // Evaluated while compiling: a preset added to kSizePresets without a row here stops the
    // build. The handler is compared too, so a row that has the right component but calls
    // something other than PresetSize doesn't count.
    for (const SizePreset& p : kSizePresets)
        if (std::none_of(std::begin(kCommands), std::end(kCommands),
                         [&](const Command& c) { return c.component == p.entry && c.run == PresetSize; }))
            return false;
    return true;
}
static_assert(EveryPresetHasItsRow());

}  // namespace

std::span<const Command> Commands() { return kCommands; }

// The pointer leads into the constant table and stays valid for the whole run. App::Run relies on
// this when it defers a command, as the function it keeps for later holds the row by reference.
const Command* CommandOf(Component component) {
    for (const Command& c : kCommands)
        if (c.component == component) return &c;
    // App::Run(Component) takes null as nothing to do.
    return nullptr;
}

}  // namespace kadrix
