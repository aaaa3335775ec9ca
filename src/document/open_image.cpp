#include "document/open_image.h"

#include <exception>
#include <optional>

#include "base/paths.h"
#include "base/translation.h"
#include "document/file_size_text.h"
#include "document/folder_list.h"
#include "formats/heif_reader.h"
#include "program/extensions.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/present.h"

namespace kadrix {
namespace {

// The formats whose every failure, whatever its cause, is the one box.
bool FailsWithFormatBox(ImageFormat format) { return format != ImageFormat::Jpeg && format != ImageFormat::Bmp; }

}  // namespace

std::string FileTitle(const std::string& path, int width, int height, const std::string& sizeText) {
    return "Kadrix - " + FileNamePart(path) + " (" + std::to_string(width) + "x" + std::to_string(height) + ") " +
           sizeText;
}

OpenedFile ReadForOpening(const std::string& path, const ReadOptions& options) {
    OpenedFile opened;
    opened.path = path;
    const std::optional<ImageFormat> byExtension = FormatOfExtension(LowerExtension(path));
    opened.format = byExtension;
    try {
        std::optional<ImageFormat> readAs;
        try {
            opened.file = ReadPictureFile(path, byExtension, options, readAs);
        } catch (...) {
            // A broken file fails as the format its bytes showed; one that could
            // not be read, as its extension's.
            if (readAs) opened.format = readAs;
            throw;
        }
        opened.format = opened.file.format;
        // Read after the picture, so that a file gone meanwhile fails the open.
        opened.sizeText = FileSizeText(path);
    } catch (...) {
        opened.failure = std::current_exception();
    }
    return opened;
}

void ShowOpenedFile(bool& savesProgressive, PictureState& shown, ViewState& view, DialogMemory& memory,
                    FolderList& folder, const PathCollator& collator, Shell& shell, OpenedFile&& opened,
                    bool fitToWindow) {
    if (opened.failure) {
        try {
            std::rethrow_exception(opened.failure);
        } catch (const std::exception& e) {
            // The format failures whose cause the user can act on (a newer
            // libheif, a smaller picture): named in the box.
            if (const auto* format = dynamic_cast<const ImageFormatError*>(&e); format && format->namesCause()) {
                shell.messageBox(e.what(), Translated("Error"), BoxIcon::Error, BoxButtons::Ok, BoxOwner::None);
                return;
            }
            // No format at all: neither the bytes nor the extension named one.
            if (!opened.format) {
                shell.messageBox(Translated("Unsupported format"), Translated("Unsupported format"),
                                 BoxIcon::Information, BoxButtons::Ok, BoxOwner::None);
                return;
            }
            if (!FailsWithFormatBox(*opened.format)) throw;
            shell.messageBox(Translated("Image format error"), Translated("Error"), BoxIcon::Error, BoxButtons::Ok,
                             BoxOwner::None);
            return;
        }
    }

    if (opened.file.format == ImageFormat::Jpeg) savesProgressive = opened.file.jpegHeader.progressive;
    shown.SourceBitmap = std::move(opened.file.picture);
    shown.ShowSourceUnscaled();
    const Picture& source = shown.SourceBitmap;
    PresentNewImage(shown, view, shell, shell, shell,
                    FileTitle(opened.path, source.width(), source.height(), opened.sizeText), fitToWindow);
    memory.OpenDialogFileName = opened.path;
    UpdateFolderList(folder, opened.path, collator);
}

}  // namespace kadrix
