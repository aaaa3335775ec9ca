#include "document/open_image.h"

#include <exception>
#include <optional>

#include "base/paths.h"
#include "document/file_size_text.h"
#include "document/folder_list.h"
#include "formats/bmp_reader.h"
#include "formats/gif_reader.h"
#include "formats/png_reader.h"
#include "program/extensions.h"
#include "program/shell.h"
#include "program/state.h"
#include "view/present.h"

namespace kadrix {

std::string FileTitle(const std::string& path, int width, int height, const std::string& sizeText) {
    return "Kadrix - " + FileNamePart(path) + " (" + std::to_string(width) + "x" + std::to_string(height) + ") " +
           sizeText;
}

void OpenImage(JpegCodec& codec, PictureState& shown, ViewState& view, DialogMemory& memory, FolderList& folder,
               const PathCollator& collator, Shell& shell, const std::string& path) {
    const std::optional<ImageFormat> format = FormatOfExtension(LowerExtension(path));
    if (!format) {
        shell.messageBox("Unsupported format", "Unsupported format", BoxIcon::Information, BoxButtons::Ok,
                         BoxOwner::None);
        return;
    }

    Picture picture;
    {
        BusyCursor busy(shell);
        switch (*format) {
            case ImageFormat::Jpeg:
                codec.loadFromFile(path);
                codec.handPictureTo(picture);  // decoded now, under the busy pointer
                break;
            case ImageFormat::Bmp: picture = ReadBmpFile(path); break;
            case ImageFormat::Gif:
            case ImageFormat::Png:
                // Every failure of these two, whatever its cause, is the one box.
                try {
                    picture = *format == ImageFormat::Gif ? ReadGifFile(path) : ReadPngFile(path);
                } catch (const std::exception&) {
                    shell.messageBox("Image format error", "Error", BoxIcon::Error, BoxButtons::Ok, BoxOwner::None);
                    return;
                }
                break;
        }
    }

    // Read before anything changes, so that a file gone meanwhile leaves the
    // previous picture in place.
    const std::string sizeText = FileSizeText(path);

    shown.SourceBitmap = std::move(picture);
    shown.ShowSourceUnscaled();
    const Picture& source = shown.SourceBitmap;
    PresentNewImage(shown, view, shell, shell, shell, FileTitle(path, source.width(), source.height(), sizeText));
    memory.OpenDialogFileName = path;
    UpdateFolderList(folder, path, collator);
}

}  // namespace kadrix
