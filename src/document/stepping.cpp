#include "document/stepping.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/folder_list.h"
#include "document/recent_files.h"
#include "document/rotate_image.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/display.h"
#include "view/enlargement.h"

namespace kadrix {
namespace {

// The index one step in direction (+1 next, -1 previous) from `from`.
std::int32_t IndexAfter(const FolderList& folder, std::int32_t from, int direction) {
    return direction > 0 ? NextFileIndex(folder, from) : PreviousFileIndex(folder, from);
}

}  // namespace

Stepping::Stepping(AppState& state, Shell& shell, DecodeWorker& worker)
    : state_(state), shell_(shell), worker_(worker) {}

Stepping::~Stepping() {
    firstLook_.reset();
    deferred_.clear();
    abandonRunning();
    setBusy(false);
}

bool Stepping::deferUntilShown(std::function<void()> command) {
    if (!pictureAway()) return false;
    deferred_.push_back(std::move(command));
    return true;
}

void Stepping::step(int direction, bool held) {
    held_ = held;
    direction_ = direction;
    // The folder list is the opened file's, not known before it is shown.
    if (wanted_ && !wanted_->index) {
        stepsAfterOpen_.push_back(direction);
        return;
    }
    const FolderList& folder = state_.folder;
    if (!CanStep(folder)) return;
    const std::int32_t from = wanted_ ? *wanted_->index : folder.Index;
    const std::int32_t to = IndexAfter(folder, from, direction);
    want(Wanted{folder.Files[std::size_t(to)], to});
}

void Stepping::keyReleased() {
    held_ = false;
    if (running_ && running_->role == Role::PassedOver) {
        abandonRunning();
        startNext();
    }
}

void Stepping::open(const std::string& path) {
    held_ = false;
    stepsAfterOpen_.clear();
    want(Wanted{path, std::nullopt});
}

void Stepping::giveUp() {
    if (wanted_ && wanted_->index) state_.folder.Index = *wanted_->index;
    if (running_ && running_->role != Role::Preload) abandonRunning();
    wanted_.reset();
    stepsAfterOpen_.clear();
    setBusy(false);
    comeBackIfNothingComes();
    startNext();
}

void Stepping::readingChanged() {
    const ReadingSettings& reading = state_.reading;
    if (preload_ && (!reading.Preload || preload_->upright != reading.Upright)) preload_.reset();
    if (running_ && running_->role == Role::Preload && (!reading.Preload || running_->upright != reading.Upright))
        abandonRunning();
    startNext();
}

std::optional<std::string> Stepping::preloadedPath() const {
    if (!preload_ || preload_->failed) return std::nullopt;
    return preload_->path;
}

std::size_t Stepping::preloadedBytes() const {
    if (!preload_ || preload_->failed) return 0;
    return preload_->opened.file.picture.pixelCount() * sizeof(Pixel);
}

void Stepping::want(Wanted wanted) {
    wanted_ = std::move(wanted);
    const std::string& path = wanted_->path;
    if (preload_ && preload_->path == path && usable(*preload_)) {
        Read read{std::move(preload_->opened), preload_->identity, preload_->upright};
        preload_.reset();
        // Whatever still runs was asked for before this step.
        abandonRunning();
        finishWanted(std::move(read));
        startNext();
        return;
    }
    // Read ahead for another file, or no longer as it is: its memory goes now.
    preload_.reset();
    setBusy(true);
    if (running_) {
        if (running_->path == path && running_->upright == state_.reading.Upright) {
            running_->role = Role::Wanted;
            return;
        }
        if (held_ && running_->role != Role::Preload)
            running_->role = Role::PassedOver;
        else
            abandonRunning();
    }
    startNext();
}

// One read at a time: the next starts when the running one has ended.
void Stepping::startNext() {
    if (running_) return;
    if (wanted_) {
        start(wanted_->path, Role::Wanted);
        return;
    }
    const FolderList& folder = state_.folder;
    if (!state_.reading.Preload || !CanStep(folder)) return;
    const std::int32_t next = IndexAfter(folder, folder.Index, direction_);
    // Alone in its folder, the file shown is its own neighbour: it is in memory already.
    if (next == folder.Index) return;
    const std::string& path = folder.Files[std::size_t(next)];
    if (preload_ && preload_->path == path && preload_->upright == state_.reading.Upright) return;
    preload_.reset();
    start(path, Role::Preload);
}

void Stepping::start(const std::string& path, Role role) {
    Running read{nextId_++, path, state_.reading.Upright, role, std::make_shared<std::atomic<bool>>(false)};
    DecodeJob job{path, read.upright, read.stop, std::nullopt};
    const std::uint64_t id = read.id;
    // A new picture opens at 100 % at the view's top-left corner, unless it is
    // fitted to the window: the view's size of it is what shows.
    const ClientSize view = shell_.clientSize();
    UiThread& ui = shell_;
    if (role == Role::Wanted && !state_.reading.FitOnOpen && view.width > 0 && view.viewHeight() > 0)
        job.firstLook = FirstLookRequest{
            view.width, view.viewHeight(),
            [&ui, this, alive = std::weak_ptr<int>(alive_), id](Picture&& corner, bool) {
                auto shared = std::make_shared<Picture>(std::move(corner));
                ui.postToUiThread([this, alive, id, shared] {
                    if (alive.lock()) lookArrived(id, std::move(*shared));
                });
            },
            [&ui, this, alive = std::weak_ptr<int>(alive_), id] {
                ui.postToUiThread([this, alive, id] {
                    if (alive.lock()) readBegun(id);
                });
            }};
    running_ = std::move(read);
    worker_.decode(std::move(job), [this, alive = std::weak_ptr<int>(alive_), id](DecodedFile&& file) {
        if (alive.lock()) received(id, std::move(file));
    });
}

void Stepping::received(std::uint64_t id, DecodedFile&& file) {
    if (holds_ > 0)
        heldBack_.emplace_back(id, std::move(file));
    else
        finished(id, std::move(file));
}

// Runs when a hold goes, perhaps as a command unwinds from a failure: what the
// held reads raise is reported here, not thrown on.
void Stepping::release() {
    if (--holds_ > 0 || heldBack_.empty()) return;
    std::vector<std::pair<std::uint64_t, DecodedFile>> held = std::exchange(heldBack_, {});
    RunHandler(shell_, [&] {
        for (auto& [id, file] : held) finished(id, std::move(file));
    });
}

void Stepping::abandonRunning() {
    dropLook();
    if (!running_) return;
    running_->stop->store(true);
    running_.reset();
}

void Stepping::finished(std::uint64_t id, DecodedFile&& file) {
    if (!running_ || running_->id != id) return;  // abandoned meanwhile
    const Running read = std::move(*running_);
    running_.reset();
    if (IsReadStopped(file.opened.failure)) {
        dropLook();
        comeBackIfNothingComes();
        startNext();
        return;
    }
    switch (read.role) {
        case Role::Wanted: finishWanted(Read{std::move(file.opened), file.identity, read.upright}); break;
        case Role::PassedOver:
            // Shown on the way, as it is there; a failure here is not where the
            // stepping stops.
            if (file.opened.failure) {
                dropLook();
                comeBackIfNothingComes();
            } else {
                show(Read{std::move(file.opened), file.identity, read.upright});
            }
            break;
        case Role::Preload: keepPreload(read, std::move(file)); break;
    }
    startNext();
}

// The file the user waited for, shown or reported. A box may run a nested event
// loop, so everything here is settled before it is shown.
void Stepping::finishWanted(Read&& read) {
    const Wanted wanted = std::move(*wanted_);
    wanted_.reset();
    setBusy(false);
    FolderList& folder = state_.folder;
    // A step that fails stays on its file, as StepToNextFile left it.
    if (read.opened.failure && wanted.index) folder.Index = *wanted.index;
    if (!wanted.index) direction_ = 1;
    const bool shown = !read.opened.failure;
    show(std::move(read));
    if (wanted.index) return;
    if (shown) NoteRecentFile(state_.dialogs.RecentFiles, wanted.path);
    // Steps taken while the opened file was read count from where it left the list.
    const std::vector<int> steps = std::exchange(stepsAfterOpen_, {});
    if (steps.empty() || !CanStep(folder)) return;
    std::int32_t at = folder.Index;
    for (const int direction : steps) at = IndexAfter(folder, at, direction);
    direction_ = steps.back();
    want(Wanted{folder.Files[std::size_t(at)], at});
}

void Stepping::show(Read&& read) {
    AppState& s = state_;
    const std::string folderBefore = s.folder.Path;
    // The look goes before the picture or the failure's box is shown; what
    // waited on it runs after the picture. A picture let go for it comes back
    // first when this one fails.
    std::vector<std::function<void()>> deferred = std::exchange(deferred_, {});
    const bool shows = !read.opened.failure;
    dropLook();
    if (shows) {
        wayBack_.reset();
        shownPart_.reset();
        shownIdentity_ = read.identity;
    } else {
        comeBackIfNothingComes();
    }
    const std::string path = read.opened.path;
    RunHandler(shell_, [&] {
        ShowOpenedFile(s.SavesProgressive, s.picture, s.view, s.dialogs, s.folder, s.Collator, shell_,
                       std::move(read.opened), s.reading.FitOnOpen);
    });
    if (shows) s.picture.Origin = PictureOrigin{path, read.upright, 0};
    if (s.folder.Path != folderBefore) preload_.reset();
    if (shows)
        for (std::function<void()>& command : deferred) shell_.postToUiThread(std::move(command));
}

void Stepping::lookArrived(std::uint64_t id, Picture&& corner) {
    // A dialog standing over the picture keeps it as it was.
    if (!running_ || running_->id != id || running_->role == Role::Preload || holds_ > 0) return;
    firstLook_ = std::move(corner);
    letShownGo();
    shownPart_.reset();
    shell_.invalidate();
}

void Stepping::readBegun(std::uint64_t id) {
    if (!running_ || running_->id != id || running_->role == Role::Preload || holds_ > 0) return;
    letShownGo();
}

void Stepping::letShownGo() {
    PictureState& picture = state_.picture;
    if (wayBack_ || picture.SourceBitmap.empty() || !picture.Origin || !shownIdentity_) return;
    if (IdentityOf(picture.Origin->path) != shownIdentity_) return;
    wayBack_ = WayBack{*picture.Origin, *shownIdentity_};
    if (!firstLook_) {
        // The view's part of the picture stays on the screen until the look comes.
        const ViewState& v = state_.view;
        const Picture& shown = picture.Displayed();
        const std::int32_t left = v.ImageLeft + picture.DisplayLeft, top = v.ImageTop + picture.DisplayTop;
        const ClientSize client = shell_.clientSize();
        const std::int32_t x0 = std::clamp(-left, 0, shown.width());
        const std::int32_t x1 = std::clamp(client.width - left, x0, shown.width());
        const std::int32_t y0 = std::clamp(-top, 0, shown.height());
        const std::int32_t y1 = std::clamp(client.viewHeight() - top, y0, shown.height());
        ShownPart part{Picture(x1 - x0, y1 - y0), left + x0, top + y0,
                       EnlargementHundredths(picture, v, state_.target).has_value()};
        for (std::int32_t y = y0; y < y1; ++y)
            std::memcpy(part.pixels.row(y - y0), shown.row(y) + x0, std::size_t(x1 - x0) * sizeof(Pixel));
        shownPart_ = std::move(part);
    }
    picture.SourceBitmap = Picture();
    picture.DisplayBitmap = Picture();
    picture.DisplaySpare = Picture();
}

void Stepping::comeBackIfNothingComes() {
    if (wayBack_ && !wanted_ && !(running_ && running_->role == Role::PassedOver)) comeBack();
}

// Read on this thread: this only follows a failure or an opening given up.
void Stepping::comeBack() {
    const WayBack back = std::move(*wayBack_);
    wayBack_.reset();
    shownPart_.reset();
    PictureState& picture = state_.picture;
    {
        BusyCursor busy(shell_);
        OpenedFile opened = ReadForOpening(back.origin.path, ReadOptions{.upright = back.origin.upright});
        if (!opened.failure && IdentityOf(back.origin.path) == back.identity) {
            picture.SourceBitmap = std::move(opened.file.picture);
            for (std::int32_t turns = back.origin.quarterTurnsRight; turns > 0; --turns)
                picture.SourceBitmap = Turned(picture.SourceBitmap, Turn::Right);
            UpdateDisplayIfPossible(picture, state_.view, shell_.clientSize());
            shell_.invalidate();
            return;
        }
    }
    // Its file changed or went meanwhile: the window shows no picture.
    picture = PictureState();
    shownIdentity_.reset();
    shell_.setCaption("Kadrix");
    shell_.invalidate();
}

void Stepping::dropLook() {
    deferred_.clear();
    if (!firstLook_) return;
    firstLook_.reset();
    shell_.invalidate();
}

void Stepping::keepPreload(const Running& read, DecodedFile&& file) {
    Preloaded preloaded{read.path, read.upright, false, file.identity, {}};
    // A failure, a picture too large for memory or a file changed while it was
    // read keeps nothing: stepping onto the file reads it again.
    if (file.opened.failure || !file.identity)
        preloaded.failed = true;
    else
        preloaded.opened = std::move(file.opened);
    preload_ = std::move(preloaded);
}

bool Stepping::usable(const Preloaded& preloaded) const {
    return !preloaded.failed && preloaded.upright == state_.reading.Upright &&
           IdentityOf(preloaded.path) == preloaded.identity;
}

void Stepping::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    shell_.setBusy(busy);
}

}  // namespace kadrix
