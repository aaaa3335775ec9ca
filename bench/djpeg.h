#pragma once

#include <string>

namespace kadrix::bench {

// Runs `djpeg -dct float -outfile /dev/null <photo>` as its own process and
// waits for it: the reference decoder's time as a user would see it. False
// when it could not be started or failed.
bool RunDjpeg(const std::string& photo);

}  // namespace kadrix::bench
