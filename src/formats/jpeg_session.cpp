#include "formats/jpeg_session.h"

#include <jerror.h>

#include <string>

#include "base/error.h"
#include "base/translation.h"
#include "formats/jpeg_encoder.h"
#include "formats/picture_file.h"

namespace kadrix::jpeg {
namespace {

extern "C" void JpegJumpBack(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorBridge*>(cinfo->err)->jump, 1); }
extern "C" void JpegKeepQuiet(j_common_ptr) {}
// A scan that comes before the scans it refines, or with no first scan of its
// component (as each of two readers of a file's scans apart sees the other's
// scans), is named by its header alone and decoded as any other: it is not
// counted among the damage libjpeg works round.
extern "C" void JpegCountWarning(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code != JWRN_BOGUS_PROGRESSION) ++cinfo->err->num_warnings;
}

extern "C" void JpegCheckStop(j_common_ptr cinfo) {
    const StopBridge* bridge = reinterpret_cast<StopBridge*>(cinfo->progress);
    const auto wanted = [](const std::atomic<bool>* flag) { return flag && flag->load(std::memory_order_relaxed); };
    if (!wanted(bridge->stop) && !wanted(bridge->alsoStop)) return;
    cinfo->err->msg_code = kStoppedCode;
    cinfo->err->error_exit(cinfo);
}

}  // namespace

void ThrowJpegError(int code) { throw UserError(Filled(Translated("JPEG error #{1}"), {std::to_string(code)})); }

void InstallErrorBridge(ErrorBridge& bridge) {
    jpeg_std_error(&bridge.manager);
    bridge.manager.error_exit = JpegJumpBack;
    bridge.manager.output_message = JpegKeepQuiet;
    bridge.manager.emit_message = JpegCountWarning;
}

StopBridge MakeStopBridge(const std::atomic<bool>* stop, const std::atomic<bool>* alsoStop) {
    StopBridge bridge{};
    bridge.manager.progress_monitor = JpegCheckStop;
    bridge.stop = stop;
    bridge.alsoStop = alsoStop;
    return bridge;
}

void ThrowStepFailure(int code, bool encoding) {
    if (code == kStoppedCode) {
        if (encoding) throw EncodeStopped();
        throw ReadStopped();
    }
    ThrowJpegError(code);
}

}  // namespace kadrix::jpeg
