/*
 * Decides which extra sizes a save writes beside the target size, names their files and prepares
 * the list that the dialog edits. OutputSettings::MoreSizes is the lasting state; it may hold
 * sizes of several shapes, and those that do not match the current target stay in it unwritten.
 * MoreSizesShown turns it into the dialog's list, AddMoreSize works on a copy of that list for
 * each typed size, and ChooseMoreSizes stores the result once the dialog is confirmed.
 */
#include "output/more_sizes.h"

#include <algorithm>

#include "base/paths.h"
#include "base/translation.h"
#include "program/components.h"
#include "program/state.h"

namespace kadrix {
namespace {

void Refuse(Dialogs& dialogs, const std::string& text) {
    dialogs.messageBox(text, "Kadrix", BoxIcon::Information, BoxButtons::Ok, BoxOwner::ActiveDialog);
}

// Narrowest first: with one shape, that is smallest first too.
void SortByWidth(std::vector<SizeChoice>& sizes) {
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const SizeChoice& a, const SizeChoice& b) { return a.size.width < b.size.width; });
}

// Blanks go wherever they stand and a capital X becomes small, so "480 X 640" reaches
// ReadOutputSize as "480x640".
std::optional<OutputSize> ReadTypedSize(const std::string& text) {
    std::string compact;
    for (const char c : text)
        if (c != ' ' && c != '\t') compact += c == 'X' ? 'x' : c;
    return ReadOutputSize(compact);
}

}  // namespace

OutputSize TargetOutputSize(const TargetSize& target) { return {target.Width, target.Height}; }

std::vector<OutputSize> SizesBesideTarget(const OutputSettings& output, const TargetSize& target) {
    const OutputSize own = TargetOutputSize(target);
    std::vector<OutputSize> sizes;
    // For a target of 240 x 320, kept sizes 480 x 640, 240 x 320 and 480 x 600 give just 480 x
    // 640.
    for (const OutputSize& size : output.MoreSizes)
        if (size != own && SameShape(size, own)) sizes.push_back(size);
    return sizes;
}

std::string SizedPath(const std::string& targetPath, OutputSize size) {
    // FolderPart has to end in its separator, as none is added here. The ending is .jpg whatever
    // the target's own ending is.
    return FolderPart(targetPath) + StemOf(targetPath) + "_" + OutputSizeKey(size) + ".jpg";
}

std::string MoreSizesSuffix(std::size_t count) {
    if (count == 0) return {};
    // TRANSLATORS: after "Saved Photo003.jpg (14 KB)" in the status bar: the other
    // sizes written with it. Keep the leading blank.
    return Filled(TranslatedCount(" +{1} size", " +{1} sizes", count), {std::to_string(count)});
}

MoreSizesRequest MoreSizesShown(const OutputSettings& output, const TargetSize& target) {
    const OutputSize own = TargetOutputSize(target);
    MoreSizesRequest request;
    request.heading = Filled(Translated("Each save writes the checked sizes beside {1}:"), {OutputSizeText(own)});
    // Presets go in first and unchecked, so that the loop over the kept sizes can check a matching
    // entry instead of adding the size twice.
    for (const SizePreset& preset : kSizePresets) {
        const OutputSize size{preset.width, preset.height};
        if (size != own && SameShape(size, own)) request.sizes.push_back({size, false});
    }
    std::string others;
    for (const OutputSize& size : output.MoreSizes) {
        // The target size appears neither in the list nor in the note, since the save writes it
        // anyway.
        if (size == own) continue;
        if (!SameShape(size, own)) {
            if (!others.empty()) others += ", ";
            others += OutputSizeText(size);
            continue;
        }
        const auto shown = std::find_if(request.sizes.begin(), request.sizes.end(),
                                        [&](const SizeChoice& choice) { return choice.size == size; });
        if (shown != request.sizes.end())
            shown->checked = true;
        else
            request.sizes.push_back({size, true});
    }
    SortByWidth(request.sizes);
    // TRANSLATORS: {1} is a list of sizes such as "480 x 640, 720 x 960".
    if (!others.empty())
        request.note = Filled(Translated("Not written while the frame has another shape: {1}."), {others});
    return request;
}

std::optional<std::vector<SizeChoice>> AddMoreSize(const TargetSize& target, Dialogs& dialogs,
                                                   const std::string& text, std::vector<SizeChoice> shown) {
    const OutputSize own = TargetOutputSize(target);
    const std::optional<OutputSize> size = ReadTypedSize(text);
    if (!size) {
        Refuse(dialogs, Filled(Translated("Type a size as width x height, such as 480 x 640, each side 1 to {1}."),
                               {std::to_string(kMaxJpegSide)}));
        return std::nullopt;
    }
    // Tested before the shape, because the target size has its own shape and would pass that test.
    if (*size == own) {
        Refuse(dialogs,
               Filled(Translated("{1} is the frame's own size, which every save writes."), {OutputSizeText(own)}));
        return std::nullopt;
    }
    if (!SameShape(*size, own)) {
        Refuse(dialogs, Filled(Translated("{1} has another shape than the frame ({2})."),
                               {OutputSizeText(*size), OutputSizeText(own)}));
        return std::nullopt;
    }
    // The list carries the checks already made in the dialog, so they survive the addition. A size
    // typed a second time checks its existing entry and adds no duplicate.
    const auto at = std::find_if(shown.begin(), shown.end(), [&](const SizeChoice& c) { return c.size == *size; });
    if (at != shown.end())
        at->checked = true;
    else
        shown.push_back({*size, true});
    SortByWidth(shown);
    return shown;
}

void ChooseMoreSizes(OutputSettings& output, const TargetSize& target, Dialogs& dialogs) {
    const std::optional<std::vector<SizeChoice>> chosen = dialogs.runMoreSizesDialog(
        MoreSizesShown(output, target), [&](const std::string& text, const std::vector<SizeChoice>& shown) {
            return AddMoreSize(target, dialogs, text, shown);
        });
    // No list means the dialog was not confirmed, and the kept sizes stay as they were.
    if (!chosen) return;
    const OutputSize own = TargetOutputSize(target);
    std::vector<OutputSize> kept;
    for (const SizeChoice& choice : *chosen)
        if (choice.checked) kept.push_back(choice.size);
    // Sizes of other shapes were not in the dialog's list, so they are carried over here or OK
    // would erase them. With a target of 240 x 320, checked 480 x 640 and 720 x 960 come first and
    // a kept 480 x 600 follows; the search keeps a size from being stored twice.
    for (const OutputSize& size : output.MoreSizes)
        if (!SameShape(size, own) && std::find(kept.begin(), kept.end(), size) == kept.end()) kept.push_back(size);
    output.MoreSizes = std::move(kept);
}

}  // namespace kadrix
