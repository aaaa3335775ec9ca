#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kadrix {

struct DialogMemory;
struct OutputSettings;
struct PictureState;
struct TargetSize;
struct ViewState;
class Dialogs;
class OutputEncoder;
class StatusPanels;

// The counter filled with zeros to three digits: 7 -> "007", 1234 -> "1234", -5 -> "00-5".
std::string CounterText(std::int32_t counter);

// "Save As...": asks for a name (suggesting the numbered one while AutoSave is
// on), then writes the frame's crop at the target size as a JPEG file, and at
// each more size of the target's shape (SizesBesideTarget) beside it as
// <stem>_<W>x<H>.jpg, each the same crop reduced to its size and each file
// whole or not at all; one that fails is reported and leaves the others be.
// What the save found left by earlier saves that did not finish is told in the
// status bar. The crops are encoded by the encoder: after the name is asked
// for, or, under the size limit, before; the files are written once the encode
// is done, and nothing is when it is cancelled.
void SaveAs(const PictureState& picture, const ViewState& view, const TargetSize& target,
            bool progressive, OutputSettings& output, DialogMemory& memory, Dialogs& dialogs, StatusPanels& status,
            OutputEncoder& encoder);

// Sees to the copies that saves which did not finish left in the user's state
// folder (for files whose own folder could not hold them), as a save does
// before it writes, and tells in the status bar what became of them.
void SeeToUnfinishedSaves(StatusPanels& status);

// The question put before files of those names are replaced: "a.jpg already
// exists.\nDo you want to replace it?", or for several, each on a line of its own.
std::string ReplaceQuestionText(const std::vector<std::string>& names);

// What AutoSave says when, its counter at the top of its range, a file of the
// numbered name is there already.
std::string CounterAtEndText();

// Notes for the status bar joined into one text, ". " between them.
std::string JoinedNotes(const std::vector<std::string>& notes);

// "Saved Photo003.jpg (14 KB)": the kilobytes rounded half to even.
std::string SavedNoteText(const std::string& fileName, std::size_t bytes);

// "AutoSave": writes the crop under the next numbered name in the folder of the
// last save, and each more size beside it under the same number
// (Photo000_480x640.jpg), replacing files of those names without asking; the
// counter goes up once. Says in the status bar what it wrote. With the counter
// at the top of its range, where it stays, it writes nothing over a file there
// and says so in a box (CounterAtEndText).
// With the size limit on, both write at the highest quality that fits, or, when
// none does, say so and write nothing. Both encode through the encoder and
// write once it is done, as Save As does.
void AutoSave(const PictureState& picture, const ViewState& view, const TargetSize& target,
              bool progressive, OutputSettings& output, DialogMemory& memory, Dialogs& dialogs, StatusPanels& status,
              OutputEncoder& encoder);

}  // namespace kadrix
