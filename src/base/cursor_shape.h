#pragma once

namespace kadrix {

// The pointer shapes the main window shows.
enum class CursorShape { Arrow, SizeAll, SizeVertical, SizeHorizontal, Hand, Busy };

}  // namespace kadrix
