#pragma once

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <atomic>
#include <bit>
#include <csetjmp>
#include <type_traits>

// The libjpeg session and error bridge: every libjpeg call of the codec runs
// inside a step, a plain function over plain data, whose errors jump back to
// RunJpegStep and come out as C++ exceptions. No exception crosses a libjpeg frame.

namespace kadrix::jpeg {

// Pixel is 0xFFRRGGBB in native order: B, G, R, A in memory on little-endian
// machines. libjpeg writes 0xFF into the fourth byte when it decodes.
constexpr J_COLOR_SPACE kPixelSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kPixelSpaceIn = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The code a stopped decode or encode leaves in place of libjpeg's own: no message has it.
constexpr int kStoppedCode = -1;

// UserError "JPEG error #<code>".
[[noreturn]] void ThrowJpegError(int code);

// libjpeg's error manager comes first, so the pointer libjpeg hands back is the
// bridge's. Errors jump back; messages are not printed; warnings of damaged
// data are only counted (manager.num_warnings), as a split decode must know of them.
struct ErrorBridge {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
void InstallErrorBridge(ErrorBridge& bridge);

// Runs one step with libjpeg's errors jumping back here; gives 0 or libjpeg's
// message code. Steps are plain functions over plain data, so the jump skips
// no destructor.
template <typename Job>
int RunJpegStep(ErrorBridge& bridge, void (*step)(Job*), Job* job) {
    if (setjmp(bridge.jump) != 0) return bridge.manager.msg_code;
    step(job);
    return 0;
}

// libjpeg's progress manager comes first, so the pointer libjpeg hands back is
// the bridge's. libjpeg calls it between rows and scans; a wanted stop leaves
// through the error exit with kStoppedCode.
struct StopBridge {
    jpeg_progress_mgr manager;
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<bool>* alsoStop = nullptr;  // another decoder of the same file failed
};
StopBridge MakeStopBridge(const std::atomic<bool>* stop, const std::atomic<bool>* alsoStop = nullptr);

// Throws what a failed step gives: ReadStopped or EncodeStopped for a stop,
// else the JPEG error.
[[noreturn]] void ThrowStepFailure(int code, bool encoding);

// Owns one libjpeg object of either kind and destroys it however the work ends.
template <typename Struct, void (*Destroy)(Struct*)>
class Session {
public:
    Session() {
        InstallErrorBridge(bridge_);
        cinfo.err = &bridge_.manager;
    }
    ~Session() { Destroy(&cinfo); }  // safe on a never-created object: its memory manager is null
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    template <typename Job>
    void run(void (*step)(Job*), Job& job) {
        const int code = RunJpegStep(bridge_, step, &job);
        if (code != 0) ThrowStepFailure(code, std::is_same_v<Struct, jpeg_compress_struct>);
    }

    // Warnings libjpeg gave so far of corrupt or missing data it worked round.
    long warnings() const { return bridge_.manager.num_warnings; }

    Struct cinfo{};

private:
    ErrorBridge bridge_{};
};

using Decompression = Session<jpeg_decompress_struct, jpeg_destroy_decompress>;
using Compression = Session<jpeg_compress_struct, jpeg_destroy_compress>;

}  // namespace kadrix::jpeg
