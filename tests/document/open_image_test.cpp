/*
 * Opens real picture files through the program's own handlers and checks what a user would then
 * see: caption, view, status strip, message boxes and folder position. Folder supplies files under
 * chosen names, and Started supplies a program state with a fake shell whose boxes, caption and
 * busyChanges record the outcome. Most tests put files, open one, then step or paste and read that
 * record. The folder list is taken when a file opens, so files meant to be stepped to must be put
 * before the open. Boxes gather in the shell, so a test that reuses one Started has to allow for
 * earlier ones.
 */
#include "document/open_image.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "document/folder_list.h"
#include "document/paste.h"
#include "formats/heif_reader.h"
#include "program/shell.h"
#include "support/scratch_folder.h"
#include "support/started_state.h"
#include "view/frame_drawing.h"
#include "view/view_mapping.h"
#include "view/zoom.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// The build defines the macro as the directory of source pictures; tests copy from it and write
// their altered files to a scratch folder.
const fs::path kData = KADRIX_TEST_DATA;

// A scratch folder holding copies of the test pictures under chosen names.
struct Folder : ScratchFolder {
    Folder() : ScratchFolder("open") {}
    // Overwrites a file already under that name, so a loop may put the same name on each pass. The
    // returned path can go straight to open().
    std::string put(const std::string& source, const std::string& name) const {
        fs::copy_file(kData / source, root() / name, fs::copy_options::overwrite_existing);
        return path(name);
    }
    // As put, but a source of "|fifo" makes a FIFO, "->target" a link to target
    // and "picture:N" a file of the picture's first N bytes.
    std::string place(const std::string& source, const std::string& name) const {
        // The two prefixes are tested before the colon, so a link target that contains a colon is
        // still taken as a link and not cut as a picture.
        if (source == "|fifo") return fifo(name);
        if (source.starts_with("->")) return link(name, source.substr(2));
        // For "hat.gif:40" the colon is at 7, which gives the source "hat.gif" and a count of 40.
        // The buffer starts as N zero bytes, so an N beyond the picture's length would leave zeros
        // at the end instead of a shorter file.
        if (const std::size_t colon = source.find(':'); colon != std::string::npos) {
            std::ifstream in(kData / source.substr(0, colon), std::ios::binary);
            std::string bytes(std::stoul(source.substr(colon + 1)), '\0');
            in.read(bytes.data(), std::streamsize(bytes.size()));
            // The stream is a temporary, closed at the end of this statement, so the bytes are in
            // the file before the path is returned.
            std::ofstream(root() / name, std::ios::binary) << bytes;
            return path(name);
        }
        return put(source, name);
    }
};

// Brings together the state, shell and app of StartedState with shortcuts for what a user does.
// Tests make a new one where they need empty boxes and an untouched view.
struct Started : StartedState {
    AppState& st() { return state; }
    // One handler run as the window runs it: a raised error becomes the report.
    template <class F>
    void handler(F f) {
        // Without this wrapper an error raised by f would leave the test body as an exception
        // instead of arriving in shell.boxes, where the tests look for it.
        RunHandler(shell, f);
    }
    // Opened as a drop opens it, read at once.
    void open(const std::string& path) {
        handler([&] { app.BeginOpenImage(path); });
    }
    void paste() {
        // FitOnOpen is read when the paste runs, so a test may change the setting at any time
        // before it.
        handler([&] { PasteFromClipboard(state.picture, state.view, shell, state.reading.FitOnOpen); });
    }
    // "Next File" and "Previous File", each step opening its file at once.
    void step(int direction) {
        FolderList& folder = state.folder;
        // With no file opened yet there is nothing to index, so the step ends here without a box
        // or a change.
        if (!CanStep(folder)) return;
        // Index moves before the file is opened and is not put back on failure. With a.bmp, b.bmp
        // and c.bmp listed and b.bmp deleted, a step from 0 leaves Index at 1, and the next one
        // goes on to 2 instead of trying b.bmp again.
        folder.Index = direction > 0 ? NextFileIndex(folder, folder.Index)
                                           : PreviousFileIndex(folder, folder.Index);
        open(folder.Files[std::size_t(folder.Index)]);
    }
    void next() { step(1); }
    void previous() { step(-1); }
};

TEST(OpenImage, ChoosesTheDecoderByTheLowerCasedExtensionAndPresentsThePicture) {
    Folder f;
    struct Case { const char* source; const char* name; int w, h; const char* title; } cases[] = {
        {"hat.jpeg", "PHOTO.JPEG", 90, 112, "Kadrix - PHOTO.JPEG (90x112) 6 KB"},
        {"hat.jpeg", "photo.jpg", 90, 112, "Kadrix - photo.jpg (90x112) 6 KB"},
        {"basn2c08.png", "photo.Png", 32, 32, "Kadrix - photo.Png (32x32) 0 KB"},
        {"hat.gif", "hat.GIF", 90, 112, "Kadrix - hat.GIF (90x112) 12 KB"},
        {"hat.bmp", "hat.bmp", 90, 112, "Kadrix - hat.bmp (90x112) 30 KB"},
        {"animated-red-blue.gif", "anim.gif", 64, 48, "Kadrix - anim.gif (64x48) 3 KB"},
    };
    for (const auto& c : cases) {
        Started s;
        // Offsets that no fresh picture would have, so that the zeros expected below prove that
        // opening resets the view.
        s.st().view.FrameLeft = 30;
        s.st().view.ImageLeft = -5;
        const std::string path = f.put(c.source, c.name);
        s.open(path);
        EXPECT_TRUE(s.shell.boxes.empty()) << c.name;
        EXPECT_EQ(s.shell.caption, c.title);
        EXPECT_EQ(s.st().picture.SourceBitmap.width(), c.w);
        EXPECT_EQ(s.st().picture.Displayed().height(), c.h);
        const ViewState& v = s.st().view;
        EXPECT_EQ(v.ScaledWidth, c.w);
        EXPECT_EQ(v.ScaledHeight, c.h);
        EXPECT_EQ(v.ScalePercent, 100);
        EXPECT_EQ(v.FrameLeft, 0);
        EXPECT_EQ(v.ImageLeft, 0);
        // At 100 per cent each of these pictures is smaller than the view area both ways, so there
        // is nothing to drag and the cursor stays an arrow.
        EXPECT_TRUE(v.FitsHorizontally && v.FitsVertically);
        EXPECT_EQ(s.shell.cursor, CursorShape::Arrow);
        EXPECT_EQ(s.shell.status[1], "Scale 100%");
        EXPECT_EQ(v.ScaleFieldText, "100");
        EXPECT_EQ(s.st().dialogs.OpenDialogFileName, path);
        EXPECT_EQ(s.st().folder.Path, f.root().string() + "/");
        // Busy goes on once and off once. The shell is new for each case, so the record holds this
        // open alone.
        EXPECT_EQ(s.shell.busyChanges, (std::vector<bool>{true, false}));
    }
}

// Phones' and the web's formats open and step like the others, each to the
// same picture within its codec's loss; a truncated one gives the format box.
TEST(OpenImage, HeicAvifAndWebpFilesOpenAndStepLikeTheOthers) {
    Folder f;
    f.put("gradient.heic", "a.heic");
    f.put("gradient.avif", "b.avif");
    f.put("gradient.webp", "c.webp");
    f.put("gradient.jpeg", "d.jpg");
    // The JPEG is opened in a separate program state, because stepping in s replaces the picture
    // there. The reference want stays good as long as this state opens nothing else.
    Started reference;
    reference.open(f.path("d.jpg"));
    const Picture& want = reference.st().picture.SourceBitmap;
    Started s;
    s.open(f.path("a.heic"));
    // The list starts with the title of a.heic, and three steps add b.avif, c.webp and d.jpg,
    // which makes the four titles compared below.
    std::vector<std::string> titles{s.shell.caption};
    for (int i = 0; i < 3; ++i) {
        s.next();
        titles.push_back(s.shell.caption);
        const Picture& got = s.st().picture.SourceBitmap;
        // The size is asserted before the pixel loop, which reads 64 x 48 positions from both
        // pictures.
        ASSERT_EQ(got.width(), 64) << titles.back();
        ASSERT_EQ(got.height(), 48) << titles.back();
        // Largest difference found in a single 8-bit channel, over the three low bytes of each
        // pixel. Channels of 0x80 and 0x70 differ by 16, which is within the limit of 32; the top
        // byte is not compared.
        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((got.at(x, y) >> shift) & 0xFF) - int((want.at(x, y) >> shift) & 0xFF)));
        EXPECT_LE(worst, 32) << titles.back();  // lossy, with a sharp edge down the middle
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Kadrix - a.heic (64x48) 1 KB", "Kadrix - b.avif (64x48) 0 KB",
                                                 "Kadrix - c.webp (64x48) 0 KB", "Kadrix - d.jpg (64x48) 1 KB"}));
    EXPECT_TRUE(s.shell.boxes.empty());

    for (const char* source : {"gradient.heic", "gradient.avif", "gradient.webp"}) {
        std::ifstream in(kData / source, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Keeps the first two thirds, so 900 bytes would become 600: the start still shows the
        // format, but the picture data ends early.
        bytes.resize(bytes.size() * 2 / 3);
        const std::string cut = f.path(std::string("cut-") + source);
        std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        // Taken before the broken file is opened, to show that the failure leaves the last good
        // picture's title in place.
        const std::string title = s.shell.caption;
        s.open(cut);
        ASSERT_EQ(s.shell.boxes.size(), 1u) << source;
        EXPECT_EQ(s.shell.boxes[0].text, "Image format error");
        EXPECT_EQ(s.shell.boxes[0].caption, "Error");
        EXPECT_EQ(s.shell.caption, title);
        // The same shell serves the next format, whose check expects exactly one box.
        s.shell.boxes.clear();
    }
}

// The other extensions the desktop gives JPEG and BMP files: such a file opens
// through the same reader as its usual name, to the same pixels, and folder
// stepping reaches it.
TEST(OpenImage, JpeJfifAndDibFilesOpenLikeJpegAndBmpFiles) {
    Folder f;
    struct Case { const char* source; const char* usual; const char* name; const char* title; } cases[] = {
        {"hat.jpeg", "usual.jpeg", "photo.jpe", "Kadrix - photo.jpe (90x112) 6 KB"},
        {"hat.jpeg", "usual.jpeg", "photo.JFIF", "Kadrix - photo.JFIF (90x112) 6 KB"},
        {"hat.bmp", "usual.bmp", "photo.dib", "Kadrix - photo.dib (90x112) 30 KB"},
    };
    for (const auto& c : cases) {
        Started usual;
        // The usual name is opened in a program state of its own, so both pictures exist at once
        // for the comparison of pixels below.
        usual.open(f.put(c.source, c.usual));
        ASSERT_TRUE(usual.shell.boxes.empty()) << c.usual;
        Started s;
        s.open(f.put(c.source, c.name));
        EXPECT_TRUE(s.shell.boxes.empty()) << c.name;
        EXPECT_EQ(s.shell.caption, c.title);
        EXPECT_EQ(s.st().picture.SourceBitmap.width(), 90) << c.name;
        EXPECT_EQ(s.st().picture.SourceBitmap.height(), 112) << c.name;
        EXPECT_TRUE(s.st().picture.SourceBitmap == usual.st().picture.SourceBitmap) << c.name;
    }
    Started s;
    // The folder now holds five files, since usual.jpeg was put twice under one name. Five steps
    // from photo.dib therefore visit the other four and wrap back to it.
    s.open(f.path("photo.dib"));
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        s.next();
        // Cuts the folder off the path. The expected names have no leading slash, so dir() has to
        // include the closing one.
        seen.push_back(s.st().dialogs.OpenDialogFileName.substr(f.dir().size()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"photo.JFIF", "photo.jpe", "usual.bmp", "usual.jpeg", "photo.dib"}));
    EXPECT_TRUE(s.shell.boxes.empty());
}

// A GIF whose logical screen claims 65535 x 65535 pixels: the box says the
// picture's size and the limit, not only that the format is wrong.
TEST(OpenImage, APictureBeyondThePictureLimitSaysSoInTheBox) {
    Folder f;
    std::ifstream in(kData / "hat.gif", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Bytes 6 to 9 are overwritten next, so they must exist.
    ASSERT_GT(bytes.size(), 10u);
    for (std::size_t i = 6; i < 10; ++i) bytes[i] = '\xFF';  // the screen's width and height, 16 bits each
    std::ofstream(f.root() / "huge.gif", std::ios::binary) << bytes;
    Started s;
    s.open(f.path("huge.gif"));
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    // 65535 x 65535 is 4,294,836,225 pixels, or 4294.8 megapixels, shown rounded as 4295.
    EXPECT_EQ(s.shell.boxes[0].text, "The picture is 4295 megapixels; Kadrix opens pictures up to 900");
    EXPECT_EQ(s.shell.boxes[0].caption, "Error");
}

TEST(OpenImage, FailuresLeaveThePreviousPictureTitleAndFolder) {
    Folder f;
    // A null source means that no file is made under the name. An "@" in the text stands for the
    // scratch folder, whose path is known only at run time. The owner is checked too, because JPEG
    // and bitmap failures belong to the main window while the other boxes here have no owner.
    struct Case { const char* source; const char* name; const char* text; const char* caption; BoxOwner owner; } cases[] = {
        {"README.md", "text-in-disguise.jpg", "JPEG error #53.", "Kadrix", BoxOwner::MainWindow},
        {nullptr, "missing.jpg", "Cannot open file \"@/missing.jpg\". No such file or directory.", "Kadrix",
         BoxOwner::MainWindow},
        {nullptr, "missing.gif", "Image format error", "Error", BoxOwner::None},
        {"README.md", "not-a.png", "Image format error", "Error", BoxOwner::None},
        {"README.md", "notes.txt", "Unsupported format", "Unsupported format", BoxOwner::None},
        {"README.md", "not-a.bmp", "Bitmap image is not valid.", "Kadrix", BoxOwner::MainWindow},
        // Not regular files: refused at once, never waited on or read without end.
        {"|fifo", "b.jpg", "Cannot open file \"@/b.jpg\". Not a regular file.", "Kadrix", BoxOwner::MainWindow},
        {"->/dev/zero", "z.bmp", "Cannot open file \"@/z.bmp\". Not a regular file.", "Kadrix",
         BoxOwner::MainWindow},
        {"|fifo", "f.gif", "Image format error", "Error", BoxOwner::None},
        {"->/dev/zero", "z.png", "Image format error", "Error", BoxOwner::None},
        // A broken file gets the box of the format its bytes show, whatever its name.
        {"hat.gif:40", "gif-named.jpg", "Image format error", "Error", BoxOwner::None},
        {"hat.gif:40", "gif-named.bmp", "Image format error", "Error", BoxOwner::None},
        {"hat.jpeg:200", "jpeg-named.png", "JPEG error #59.", "Kadrix", BoxOwner::MainWindow},
        {"hat.bmp:100", "bmp-named.gif", "Bitmap image is not valid.", "Kadrix", BoxOwner::MainWindow},
        // Neither bytes nor a known extension: unsupported, even when the file is not there.
        {nullptr, "missing.txt", "Unsupported format", "Unsupported format", BoxOwner::None},
    };
    for (const auto& c : cases) {
        Started s;
        // A good picture is opened first, so that there is a title, a picture, a view and a dialog
        // file name for the failure to leave alone.
        const std::string good = f.put("hat.bmp", "good.bmp");
        s.open(good);
        const std::string title = s.shell.caption;
        const std::string path = c.source ? f.place(c.source, c.name) : f.path(c.name);
        fs::create_directories(f.root() / "other");
        // Set after the good open, which would have reset it to 0. If it is still 12 at the end,
        // the failed open did not touch the view.
        s.st().view.FrameLeft = 12;
        s.open(path);
        ASSERT_EQ(s.shell.boxes.size(), 1u) << c.name;
        std::string text = c.text;
        // Replaces the first "@" only, so a text may hold one at most.
        if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, f.root().string());
        EXPECT_EQ(s.shell.boxes[0].text, text);
        EXPECT_EQ(s.shell.boxes[0].caption, c.caption);
        EXPECT_EQ(s.shell.boxes[0].owner, c.owner);
        EXPECT_EQ(s.shell.caption, title);
        EXPECT_EQ(s.st().picture.SourceBitmap.width(), 90);
        EXPECT_EQ(s.st().view.FrameLeft, 12);
        EXPECT_EQ(s.st().dialogs.OpenDialogFileName, good);
        // The last entry is what matters: the good open has already recorded its own pair in the
        // same list.
        EXPECT_EQ(s.shell.busyChanges.back(), false) << "the busy pointer goes away on failure too";
    }
}

// The one format failure whose cause the user can act on names it in the box:
// a HEIF file that a newer libheif than the running one reads.
TEST(OpenImage, AHeifFileThatNeedsANewerLibheifSaysSoInTheBox) {
    Started s;
    AppState& st = s.st();
    // The result of a read is built by hand with its failure already set, so no file is read and
    // the path need not exist. This tests the message without depending on the libheif installed.
    OpenedFile opened;
    opened.path = "/photos/IMG_0001.heic";
    opened.format = ImageFormat::Heif;
    opened.failure = std::make_exception_ptr(NewerLibheifNeeded(1, 15, "Too many auxiliary image references"));
    // Called directly rather than through a handler: the failure has to become a box inside this
    // call, as there is no RunHandler here to turn an exception into one.
    ShowOpenedFile(st.SavesProgressive, st.picture, st.view, st.dialogs, st.folder, st.Collator, s.shell, std::move(opened),
                   st.reading.FitOnOpen);
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    EXPECT_EQ(s.shell.boxes[0].text,
              "This HEIF file needs a newer libheif (1.15 here): Too many auxiliary image references");
    EXPECT_EQ(s.shell.boxes[0].caption, "Error");
    EXPECT_EQ(s.shell.boxes[0].icon, BoxIcon::Error);
}

TEST(OpenImage, TransparentColourComesWithAPaletteEntryAndGoesWithTheNextPicture) {
    Folder f;
    Started s;
    s.open(f.put("tbbn3p08.png", "t.png"));
    // Asserted, because the loop below dereferences the optional for each pixel.
    ASSERT_TRUE(s.st().picture.SourceBitmap.transparentColor.has_value());
    // The view leaves those pixels unpainted.
    Picture canvas(40, 40);
    const Pixel background = MakePixel(1, 2, 3);
    const ViewState& v = s.st().view;
    // The canvas is larger than the 32 x 32 picture, and the picture has just been opened at 100
    // per cent with no offset, so a canvas position and a picture position with the same x and y
    // are the same pixel.
    ComposeView(canvas, background, s.st().picture.Displayed(), v.ImageLeft, v.ImageTop, v.FrameLeft, v.FrameTop,
                v.FrameWidth, v.FrameHeight);
    // One transparent pixel that shows the background is enough; the test does not ask it of them
    // all.
    bool sawBackground = false;
    for (int y = 1; y < 32; ++y)
        for (int x = 1; x < 32; ++x)
            if (s.st().picture.SourceBitmap.at(x, y) == *s.st().picture.SourceBitmap.transparentColor)
                sawBackground = sawBackground || canvas.at(x, y) == background;
    EXPECT_TRUE(sawBackground);
    // A bitmap without a transparent colour must clear the one left by the PNG, or its pixels of
    // that colour would go unpainted.
    s.open(f.put("hat.bmp", "h.bmp"));
    EXPECT_FALSE(s.st().picture.SourceBitmap.transparentColor.has_value());
}

TEST(Paste, TakesTheClipboardImageWithoutTouchingTheFolderOrTheOpenDialog) {
    Folder f;
    Started s;
    // Put before a.bmp is opened, so that the list taken at that open includes it and the step at
    // the end has somewhere to go.
    f.put("hat.bmp", "b.bmp");
    s.open(f.put("hat.bmp", "a.bmp"));
    const auto folderIndex = s.st().folder.Index;
    Picture clip(800, 600, MakePixel(9, 9, 9));
    // The clipboard picture is given a transparent colour on purpose, to show that the paste drops
    // it.
    clip.transparentColor = MakePixel(9, 9, 9);
    s.shell.clipboard = clip;
    s.st().view.FrameTop = 40;
    s.paste();
    EXPECT_EQ(s.shell.caption, "Kadrix - (800x600) Clipboard");
    EXPECT_EQ(s.st().picture.SourceBitmap.width(), 800);
    EXPECT_FALSE(s.st().picture.SourceBitmap.transparentColor);  // a pasted picture has none
    EXPECT_EQ(s.st().view.ScalePercent, 100);
    EXPECT_EQ(s.st().view.FrameTop, 0);
    // 800 x 600 at 100 per cent is larger than the view area, so the picture can be dragged, and
    // the cursor says so.
    EXPECT_FALSE(s.st().view.FitsHorizontally);
    EXPECT_EQ(s.shell.cursor, CursorShape::SizeAll);
    EXPECT_EQ(s.st().folder.Index, folderIndex);
    EXPECT_EQ(s.st().dialogs.OpenDialogFileName, f.path("a.bmp"));

    s.next();  // continues from the last file opened
    EXPECT_EQ(s.shell.caption, "Kadrix - b.bmp (90x112) 30 KB");
}

// The clipboard reports an image at the menu's opening but has none by the command.
class VanishingClipboard : public FakeShell {
public:
    bool clipboardHasImage() const override { return true; }
    std::optional<Picture> clipboardImage() const override { return std::nullopt; }
};

TEST(Paste, AnImageThatVanishedIsReportedAndNothingChanges) {
    VanishingClipboard shell;
    AppState state;
    // A caption set by hand, so that an unchanged title can be told from one that was never set.
    shell.caption = "Kadrix";
    // Started brings its own shell, so this test wires the special one to a bare state and repeats
    // the handler call itself.
    RunHandler(shell, [&] { PasteFromClipboard(state.picture, state.view, shell, state.reading.FitOnOpen); });
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "Unsupported clipboard format.");
    EXPECT_EQ(shell.caption, "Kadrix");
    EXPECT_TRUE(state.picture.SourceBitmap.empty());

    Started s;  // with no image on the clipboard the command does nothing
    s.paste();
    EXPECT_TRUE(s.shell.boxes.empty());
}

// With "Fit new pictures to the window" on, every route that shows a new
// picture shows it as "Adjust size" does; off, at 100 per cent. The view area
// is 615 x 426 (a 446-pixel client less the status strip): hat.bmp, 90 x 112,
// fits at 100 / (112 / 426) = 380.4 (the width allows 683.3), truncated to
// 380; the 1230 x 852 clipboard image at 100 / (1230 / 615) = 50 either way.
TEST(FitOnOpen, EveryRouteToANewPictureFitsItToTheWindowWhenOn) {
    Folder f;
    // Two copies of the same picture, so a step from a.bmp to b.bmp must arrive at the same fitted
    // scale as a direct open.
    f.put("hat.bmp", "a.bmp");
    f.put("hat.bmp", "b.bmp");
    const struct Route {
        const char* name;
        std::function<void(Started&)> show;
        std::int32_t fitted;
    } routes[] = {
        {"a drop or the command line", [&](Started& s) { s.open(f.path("a.bmp")); }, 380},
        {"the open dialog",
         [&](Started& s) {
             // The answer has to be in place before the command runs, since the dialog is asked
             // for a path during Run.
             s.shell.openDialogAnswer = f.path("a.bmp");
             s.app.Run(Component::Open);
         },
         380},
        {"a step",
         [&](Started& s) {
             // With reading ahead off, the step has to read b.bmp itself; the next route covers
             // the picture that is already in memory.
             s.st().reading.Preload = false;
             s.open(f.path("a.bmp"));
             // Puts the view back to 100 per cent after the first open. Without this, the 380
             // expected at the end could be left over from a.bmp instead of coming from the step.
             ShowTrueSize(s.st().picture, s.st().view, s.shell, s.shell);
             s.app.Run(Component::NextFile);
         },
         380},
        {"a step onto the file read ahead",
         [&](Started& s) {
             s.open(f.path("a.bmp"));
             // Makes sure that the route really is the one from memory. A fatal failure here
             // leaves only this lambda, and the checks after route.show still run.
             ASSERT_EQ(s.app.stepping().preloadedPath(), f.path("b.bmp"));
             ShowTrueSize(s.st().picture, s.st().view, s.shell, s.shell);
             // Steps by the key, where the route above uses the menu command, so both ways of
             // stepping are covered.
             s.app.KeyDown(Key::Right);
             EXPECT_EQ(s.shell.caption.find("Kadrix - b.bmp"), 0u) << s.shell.caption;
         },
         380},
        {"a paste",
         [&](Started& s) {
             s.shell.clipboard = Picture(1230, 852, MakePixel(1, 2, 3));
             s.app.Run(Component::PasteFromClipboard);
         },
         50},
    };
    for (const Route& route : routes) {
        for (const bool on : {false, true}) {
            Started s;
            // Set before the route runs, because the setting is used at the moment a picture is
            // shown.
            s.st().reading.FitOnOpen = on;
            route.show(s);
            const std::int32_t percent = on ? route.fitted : 100;
            const ViewState& v = s.st().view;
            EXPECT_EQ(v.ScalePercent, percent) << route.name << (on ? ", on" : ", off");
            EXPECT_EQ(v.ScaledHeight, ShownPixels(s.st().picture.SourceBitmap.height(), percent)) << route.name;
            // The status text has two forms: "Scale: 380%" with a colon for a fitted picture, and
            // "Scale 100%" without one at true size.
            EXPECT_EQ(s.shell.status[1], on ? "Scale: " + std::to_string(percent) + "%" : "Scale 100%") << route.name;
            EXPECT_EQ(v.ScaleFieldText, std::to_string(percent)) << route.name;
            EXPECT_TRUE(s.shell.boxes.empty()) << route.name;
        }
    }
}

TEST(FolderStepping, StepsThroughTheFolderInCollationOrderAndWraps) {
    Folder f;
    f.put("hat.gif", "c.gif");
    f.put("basn2c08.png", "A.png");
    f.put("hat.jpeg", "b.JPG");
    // The bytes are a valid bitmap but the extension is not a picture's, so stepping must pass the
    // file by: the list goes by name, although opening looks at the bytes.
    f.put("hat.bmp", "notes.txt");
    f.put("basn2c08.png", ".h.png");
    // A directory with a picture's extension must not be listed either.
    fs::create_directory(f.root() / "sub.jpg");
    Started s;
    s.open(f.path("A.png"));
    auto current = [&] { return s.st().dialogs.OpenDialogFileName.substr(f.root().string().size() + 1); };
    std::vector<std::string> seen;
    // Four files are listed, in the order .h.png, A.png, b.JPG, c.gif. Starting at A.png, the
    // third step wraps from the end to .h.png and the fourth returns to the start.
    for (int i = 0; i < 4; ++i) {
        s.next();
        seen.push_back(current());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b.JPG", "c.gif", ".h.png", "A.png"}));
    s.previous();
    EXPECT_EQ(current(), ".h.png");
    s.previous();  // wraps back to the end
    EXPECT_EQ(current(), "c.gif");
    EXPECT_TRUE(s.shell.boxes.empty());
}

TEST(FolderStepping, ReachesEveryFileWhoseNameCollatesEqualToAnother) {
    Folder f;
    // Needs a file system that tells case apart; on another, the second put would overwrite the
    // first and the list would be one name short.
    f.put("basn2c08.png", "a.png");
    f.put("basn2c08.png", "A.png");
    // The hex escape ends at the full stop. A hexadecimal digit straight after it would be taken
    // into the same escape.
    f.put("hat.gif", "caf\xE9.gif");  // not UTF-8: both names read as "caf\uFFFD.gif"
    f.put("hat.gif", "caf\xE8.gif");
    f.fifo("d.jpg");                  // neither listed nor waited on
    f.link("e.bmp", "/dev/zero");
    Started s;
    s.open(f.path("A.png"));
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        s.next();
        seen.push_back(FileNamePart(s.st().dialogs.OpenDialogFileName));
    }
    // Names that collate equal still need a fixed order, or a step could jump between them and
    // never reach one. Here they follow their bytes: "A" (0x41) before "a" (0x61), and 0xE8 before
    // 0xE9.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.png", "caf\xE8.gif", "caf\xE9.gif", "A.png"}));
    s.previous();
    EXPECT_EQ(FileNamePart(s.st().dialogs.OpenDialogFileName), "caf\xE9.gif");
    EXPECT_TRUE(s.shell.boxes.empty());
}

TEST(FolderStepping, NothingBeforeTheFirstFileAndAnUnreadableEntryIsSteppedPast) {
    Started s;
    s.shell.clipboard = Picture(4, 4, MakePixel(1, 1, 1));
    // A paste shows a picture without giving the program a folder, so both steps below must leave
    // it as it is.
    s.paste();
    s.next();
    s.previous();
    EXPECT_EQ(s.shell.caption, "Kadrix - (4x4) Clipboard");

    Folder f;
    f.put("hat.bmp", "a.bmp");
    f.put("hat.bmp", "b.bmp");
    f.put("hat.bmp", "c.bmp");
    s.open(f.path("a.bmp"));
    // Removed after a.bmp was opened, so the list still names b.bmp and the step runs into a
    // missing file.
    fs::remove(f.root() / "b.bmp");
    s.next();  // b.bmp is gone: reported
    ASSERT_EQ(s.shell.boxes.size(), 1u);
    EXPECT_EQ(s.st().folder.Index, 1);
    s.next();  // and the next step moves on
    EXPECT_EQ(s.shell.caption, "Kadrix - c.bmp (90x112) 30 KB");
}

}  // namespace
}  // namespace kadrix
