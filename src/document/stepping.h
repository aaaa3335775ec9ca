#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/decode_worker.h"
#include "program/state.h"

namespace kadrix {

class Shell;

// Opening files and stepping through their folder without making the user wait
// for reads nobody wants any more. Files are read by a DecodeWorker; the program
// state changes only on the user-interface thread, all at once, when a read the
// user waits for has ended, so the title always names what is shown.
//
// Every step counts, as in StepToNextFile: the key-downs from the shown file
// decide the file the stepping ends on. A step that comes while a read runs
// starts none: while a key is held, the read running is let finish and shown,
// so that pictures go by; once the key is up (or for a menu step) a read for a
// file passed over is stopped, so the last file comes within about one read.
// Only the file the stepping stops on reports its failure.
//
// A file the user waits for that opens at 100 % shows its top-left corner as
// soon as the read has it (a first look), before the whole picture is in:
// painted in its place, while the picture shown stays the one commands act
// on. Until the file is shown, the commands that act on the picture wait
// (deferUntilShown) and run once it is; should it fail or be given up, they
// are dropped with the look.
//
// Once the read of a file that gives a first look is under way, the picture
// shown before need not stay whole: when it can be read again from its file
// (it came from one, unchanged since), its memory goes, so that two whole
// pictures are never held together. What the view showed of it is kept and
// painted until the look comes.
// Should no new file be shown in the end (the read fails, or the opening is
// given up), it is read again and turned as it was, and the view shows it as
// before; if that fails too, no picture is shown. Until then commands wait as
// under a look.
//
// When nothing is waited for, the next file in the direction of the last step
// is read ahead into a picture of its own, shown at once when stepped onto while
// its file is unchanged. Only the reading settings in force when it was read
// make it usable, and it is dropped as soon as the stepping goes elsewhere.
class Stepping {
public:
    Stepping(AppState& state, Shell& shell, DecodeWorker& worker);
    // Stops the read running; a result still on its way is dropped.
    ~Stepping();
    Stepping(const Stepping&) = delete;
    Stepping& operator=(const Stepping&) = delete;

    // One step through the folder: direction +1 next, -1 previous. held: by a
    // key that is still down, until keyReleased.
    void step(int direction, bool held);
    void keyReleased();
    // File > Open, a drop, the command line: read on the worker, then shown.
    void open(const std::string& path);
    // Another picture is about to be shown (a paste): what the steps wait for is
    // given up, the steps still counted in the folder list.
    void giveUp();
    // The reading settings may have changed: a picture read ahead with others
    // goes.
    void readingChanged();

    // While a hold lives, a read that ends is kept as it came, and handled once
    // the last hold goes. A command that may run a modal dialog or box holds the
    // stepping for its whole length: the dialog's event loop hands results over,
    // yet the command acts on, and its dialog stands over, the picture shown when
    // the command was chosen; a picture read meanwhile is shown after it.
    class Hold {
    public:
        explicit Hold(Stepping& stepping) : stepping_(stepping) { ++stepping_.holds_; }
        ~Hold() { stepping_.release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Stepping& stepping_;
    };

    // A file the user asked for is not shown yet.
    bool waiting() const { return wanted_.has_value(); }
    // The corner of the file waited for, to paint in place of the picture; null
    // while there is none.
    const Picture* firstLook() const { return firstLook_ ? &*firstLook_ : nullptr; }
    // What the view showed of the picture let go, painted in its place until
    // the look comes; null while there is none.
    struct ShownPart {
        Picture pixels;
        std::int32_t left = 0, top = 0;  // where it stands in the view
        bool enlarged = false;           // its frame was drawn as a warning
    };
    const ShownPart* shownPart() const { return shownPart_ ? &*shownPart_ : nullptr; }
    // While a first look is painted, or the picture shown before has gone,
    // keeps command to run once a file is shown, and says so; otherwise false,
    // and the caller runs it now.
    bool deferUntilShown(std::function<void()> command);
    // The picture in the program's state is not the one the view stands for:
    // a first look is painted, or the picture shown before has given its memory
    // up. Presses on the view do nothing meanwhile.
    bool pictureAway() const { return firstLook_.has_value() || wayBack_.has_value(); }
    // No read runs either.
    bool idle() const { return !wanted_ && !running_; }
    // The file read ahead and its picture's bytes; none while nothing usable is kept.
    std::optional<std::string> preloadedPath() const;
    std::size_t preloadedBytes() const;

private:
    enum class Role {
        Wanted,      // the file the user waits for
        PassedOver,  // wanted once, then stepped past while the key is held: shown when read
        Preload,     // the next file, read ahead
    };
    struct Running {
        std::uint64_t id = 0;
        std::string path;
        bool upright = true;
        Role role = Role::Wanted;
        std::shared_ptr<std::atomic<bool>> stop;
    };
    struct Wanted {
        std::string path;
        // For a step: its place in the folder list, where folder.Index stays
        // should the file fail. None for an open.
        std::optional<std::int32_t> index;
    };
    struct Preloaded {
        std::string path;
        bool upright = true;
        // The read failed, or its file changed meanwhile: nothing is kept, and
        // stepping onto it reads it again (and reports its failure then).
        bool failed = false;
        std::optional<FileIdentity> identity;
        OpenedFile opened;
    };

    void want(Wanted wanted);
    void startNext();
    void start(const std::string& path, Role role);
    void abandonRunning();
    void received(std::uint64_t id, DecodedFile&& file);
    void release();
    void finished(std::uint64_t id, DecodedFile&& file);
    // A file read, with the identity its file had while it was read and how it was read.
    struct Read {
        OpenedFile opened;
        std::optional<FileIdentity> identity;
        bool upright = true;
    };
    void finishWanted(Read&& read);
    void show(Read&& read);
    void keepPreload(const Running& read, DecodedFile&& file);
    bool usable(const Preloaded& preloaded) const;
    void setBusy(bool busy);
    void lookArrived(std::uint64_t id, Picture&& corner);
    void readBegun(std::uint64_t id);
    // The look goes, repainting what it covered, and the commands waiting on it with it.
    void dropLook();
    // The picture shown gives up its memory when it can be read again as it is.
    void letShownGo();
    // Once nothing is on its way to be shown, the picture let go is read again.
    void comeBackIfNothingComes();
    void comeBack();

    AppState& state_;
    Shell& shell_;
    DecodeWorker& worker_;
    std::optional<Running> running_;
    std::optional<Wanted> wanted_;
    // Steps that came while an open was waiting: they count from the file it shows.
    std::vector<int> stepsAfterOpen_;
    std::optional<Preloaded> preload_;
    int direction_ = 1;
    bool held_ = false;
    bool busy_ = false;
    std::uint64_t nextId_ = 1;
    int holds_ = 0;
    std::optional<Picture> firstLook_;
    // The identity of the file shown, as it was read.
    std::optional<FileIdentity> shownIdentity_;
    // The picture shown before a look, let go: read again from here.
    struct WayBack {
        PictureOrigin origin;
        FileIdentity identity;
    };
    std::optional<WayBack> wayBack_;
    std::optional<ShownPart> shownPart_;
    std::vector<std::function<void()>> deferred_;
    // Reads that ended while on hold, in the order they came.
    std::vector<std::pair<std::uint64_t, DecodedFile>> heldBack_;
    // Results come back through the user-interface thread's queue, which may
    // outlive this object; they hold this only weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kadrix
