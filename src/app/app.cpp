#include "app/app.h"

#include "output/save.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "document/recent_files.h"
#include "view/display.h"
#include "view/enlargement.h"
#include "view/frame_drawing.h"
#include "view/placement.h"

namespace kadrix {

App::App(Shell& shell, std::string programFolder, DecodeWorker* decodes)
    : shell_(shell), stepping_(state_, shell_, decodes != nullptr ? *decodes : decodeThread_) {
    state_.ProgramFolder = std::move(programFolder);
    // Files read while a save or the preview encodes are shown once it is over,
    // as after a modal box.
    encoder_.runningChanged = [this](bool running) {
        if (running && !encodeHold_)
            encodeHold_.emplace(stepping_);
        else if (!running)
            encodeHold_.reset();
    };
}

// An encode still running is cancelled in full, so that the busy pointer and
// its note go with the window and the stepping is let go.
App::~App() { encoder_.cancel(); }

void App::commandComes() { encoder_.cancel(); }

void App::Run(const Command& command) {
    if ((command.traits & kActsOnPicture) != 0 && waitsForPicture([this, &command] { Run(command); })) return;
    commandComes();
    std::optional<Stepping::Hold> hold;
    if ((command.traits & kHoldsStepping) != 0) hold.emplace(stepping_);
    command.run(*this, command.component);
}

void App::Run(Component component) {
    if (const Command* command = CommandOf(component)) Run(*command);
}

bool App::waitsForPicture(std::function<void()> command) {
    return stepping_.deferUntilShown([this, command = std::move(command)] { RunHandler(shell_, command); });
}

void App::Start(const std::vector<std::string>& args, const SettingsPlace& place) {
    ViewState& v = state_.view;
    state_.folder.Files.clear();
    state_.folder.Path = "none";
    shell_.setCaption("Kadrix");
    shell_.setStatusText(StatusPanel::FramePosition, FramePositionText(v.FrameLeft, v.FrameTop));
    state_.picture.SourceBitmap = Picture();
    state_.picture.DisplayBitmap = Picture();
    v.ScalePercent = 100;
    // Measured before the stored placement is applied, so the frame can move over
    // the initial view area while no picture is open.
    const ClientSize client = shell_.clientSize();
    v.ScaledWidth = client.width - 1;
    v.ScaledHeight = client.viewHeight();

    settingsPlace_ = place;
    LoadSettings(state_.target, v, state_.output, state_.reading, state_.dialogs, shell_, shell_, ReadSettingsFile(place),
                 place.defaultFolder);
    SeeToUnfinishedSaves(shell_);

    // A file of no known extension is still opened when its bytes name its format.
    if (!args.empty()) BeginOpenImage(args.front());
}

void App::WindowResized() {
    const ClientSize client = shell_.clientSize();
    shell_.setStatusPanelWidth(StatusPanel::Scale, client.width - 228);
    UpdateFitFlags(state_.view, client);
    ClampImageOffset(state_.view, client);
    UpdateDisplayIfPossible(state_.picture, state_.view, client);
    shell_.repaintNow();
}

void App::WindowClosing() {
    commandComes();
    SaveSettings(state_.target, state_.view, state_.output, state_.reading, state_.dialogs, shell_, settingsPlace_);
}

void App::PaintView(Picture& canvas, Pixel background, const ClientRect& area) const {
    const ViewState& v = state_.view;
    // The first look at a file on its way stands where the picture will.
    if (const Picture* look = stepping_.firstLook()) {
        ComposeView(canvas, area, background, *look, 0, 0, 0, 0, v.FrameWidth, v.FrameHeight);
        return;
    }
    // What the view showed of a picture let go for the file on its way.
    if (const Stepping::ShownPart* part = stepping_.shownPart()) {
        ComposeView(canvas, area, background, part->pixels, part->left, part->top, v.FrameLeft, v.FrameTop,
                    v.FrameWidth, v.FrameHeight, part->enlarged ? kFrameWarning : kFrameBlue);
        return;
    }
    const PictureState& picture = state_.picture;
    const bool enlarged = EnlargementHundredths(picture, v, state_.target).has_value();
    ComposeView(canvas, area, background, picture.Displayed(), v.ImageLeft + picture.DisplayLeft,
                v.ImageTop + picture.DisplayTop, v.FrameLeft, v.FrameTop, v.FrameWidth, v.FrameHeight,
                enlarged ? kFrameWarning : kFrameBlue);
}

void App::ShowEnlargement() {
    std::string text = EnlargementText(EnlargementHundredths(state_.picture, state_.view, state_.target));
    if (text == enlargementShown_) return;
    shell_.setStatusText(StatusPanel::Enlargement, text);
    enlargementShown_ = std::move(text);
}

void App::FileMenuOpening() {
    shell_.setItemEnabled(Component::AutoSave, state_.output.AutoSaveEnabled);
    ShowRecentFiles(state_.dialogs.RecentFiles, shell_);
}

void App::OptionsMenuOpening() {
    shell_.setItemEnabled(Component::RotateImage, !state_.picture.SourceBitmap.empty());
    shell_.setItemEnabled(Component::FramePosition, !state_.picture.SourceBitmap.empty());
    shell_.setItemEnabled(Component::PasteFromClipboard, shell_.clipboardHasImage());
}

void App::BeginOpenImage(const std::string& path) {
    commandComes();
    stepping_.open(path);
}

void App::MouseWheel(std::int32_t delta) {
    if (waitsForPicture([=, this] { MouseWheel(delta); })) return;
    for (std::int32_t n = wheel_.add(delta); n != 0; n += n > 0 ? -1 : 1) {
        if (n > 0)
            ZoomOut(state_.picture, state_.view, shell_, shell_);
        else
            ZoomIn(state_.picture, state_.view, shell_, shell_);
    }
}

void App::KeyDown(Key key) {
    commandComes();
    switch (key) {
        case Key::Left:
        case Key::Up: stepping_.step(-1, true); break;
        case Key::Right:
        case Key::Down: stepping_.step(1, true); break;
        case Key::ZoomIn:
        case Key::ZoomOut:
            if (waitsForPicture([=, this] { KeyDown(key); })) break;
            if (key == Key::ZoomIn)
                ZoomIn(state_.picture, state_.view, shell_, shell_);
            else
                ZoomOut(state_.picture, state_.view, shell_, shell_);
            break;
        default: break;
    }
}

void App::KeyUp(Key key) {
    if (key == Key::Left || key == Key::Up || key == Key::Right || key == Key::Down) stepping_.keyReleased();
}

// The frame and the picture stay put under a first look, and while the picture
// shown before is away: a drag begun then does nothing.
void App::MouseDown(std::int32_t x, std::int32_t y) {
    if (stepping_.pictureAway()) return;
    kadrix::MouseDown(state_.view, x, y);
}

void App::MouseMove(ButtonsAndKeys held, std::int32_t x, std::int32_t y) {
    if (stepping_.pictureAway()) return;
    const ViewState& v = state_.view;
    const ClientSize client = shell_.clientSize();
    const MoveOutcome out = kadrix::MouseMove(state_.view, client, held, x, y);
    // A pan may show display pixels not yet made.
    if (out.repaintCount > 0 && !out.changed) UpdateDisplayIfPossible(state_.picture, v, client);
    shell_.setCursor(out.cursor);
    for (int i = 0; i < out.repaintCount; ++i) {
        if (out.changed)
            shell_.repaintAreaNow(*out.changed);
        else
            shell_.repaintNow();
    }
    shell_.setStatusText(StatusPanel::FramePosition, FramePositionText(v.FrameLeft, v.FrameTop));
}

}  // namespace kadrix
