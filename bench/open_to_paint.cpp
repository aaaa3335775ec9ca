// Opening a large JPEG as the user sees it: from the open command to the first
// paint of the window, next to the decoder's own time on the same file.
//   open_to_paint_bench <photo.jpg> [runs]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "base/file_bytes.h"
#include "formats/jpeg_library.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <photo.jpg> [runs]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    Q_INIT_RESOURCE(resources);
    QApplication application(argc, argv);

    std::vector<double> decode, openToPaint;
    const std::vector<std::uint8_t> bytes = kadrix::ReadFileBytes(path);
    kadrix::Picture picture;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        kadrix::DecodeJpeg(bytes, picture);
        decode.push_back(Milliseconds(Clock::now() - start));
    }

    kadrix::DesktopHooks hooks;
    hooks.messageBox = [](const kadrix::BoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.c_str());
        return kadrix::BoxAnswer::Ok;
    };
    kadrix::TForm1 form({}, kadrix::SettingsPlace{}, hooks);
    form.resize(1200, 800);
    form.show();
    QApplication::processEvents();
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        form.guarded([&] { form.app().OpenImage(path); });
        form.view()->repaint();
        openToPaint.push_back(Milliseconds(Clock::now() - start));
    }
    const kadrix::Picture& shown = form.app().state().SourceBitmap;
    std::printf("%s: %d x %d, median of %d runs\n", path.c_str(), shown.width(), shown.height(), runs);
    std::printf("  decode alone (reused buffer)     %8.1f ms\n", Median(decode));
    std::printf("  open command to first paint      %8.1f ms\n", Median(openToPaint));
    std::printf("  ratio                            %8.2f\n", Median(openToPaint) / Median(decode));
    return 0;
}
