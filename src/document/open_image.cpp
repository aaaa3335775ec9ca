#include "document/open_image.h"

#include <exception>

#include "app/app.h"
#include "base/paths.h"
#include "document/bmp_reader.h"
#include "document/file_size_text.h"
#include "document/folder_list.h"
#include "document/gif_reader.h"
#include "document/image_format_error.h"
#include "document/png_reader.h"
#include "document/present.h"

namespace kadrix {
namespace {

enum class Decoder { Jpeg, Gif, Png, Bmp, None };

Decoder DecoderFor(const std::string& lowerExtension) {
    if (lowerExtension == ".jpg" || lowerExtension == ".jpeg") return Decoder::Jpeg;
    if (lowerExtension == ".gif") return Decoder::Gif;
    if (lowerExtension == ".png") return Decoder::Png;
    if (lowerExtension == ".bmp") return Decoder::Bmp;
    return Decoder::None;
}

}  // namespace

void OpenImage(App& app, const std::string& path) {
    Shell& shell = app.shell();
    AppState& s = app.state();
    const Decoder decoder = DecoderFor(LowerExtension(path));
    if (decoder == Decoder::None) {
        shell.messageBox("Unsupported format", "Unsupported format", BoxIcon::Information, BoxButtons::Ok,
                         BoxOwner::None);
        return;
    }

    Picture picture;
    {
        BusyCursor busy(shell);
        switch (decoder) {
            case Decoder::Jpeg:
                app.JpegImage().loadFromFile(path);
                app.JpegImage().picture();  // decoded now, under the busy pointer
                break;
            case Decoder::Bmp: picture = ReadBmpFile(path); break;
            case Decoder::Gif:
            case Decoder::Png:
                // Every failure of these two, whatever its cause, is the one box.
                try {
                    picture = decoder == Decoder::Gif ? ReadGifFile(path) : ReadPngFile(path);
                } catch (const std::exception&) {
                    shell.messageBox("Image format error", "Error", BoxIcon::Error, BoxButtons::Ok, BoxOwner::None);
                    return;
                }
                break;
            case Decoder::None: break;
        }
    }

    // Read before anything changes, so that a file gone meanwhile leaves the
    // previous picture in place.
    const std::string sizeText = FileSizeText(path);

    if (decoder == Decoder::Jpeg)
        app.JpegImage().handPictureTo(s.SourceBitmap);
    else
        s.SourceBitmap = std::move(picture);
    s.ShowSourceUnscaled();
    PresentNewImage(app, FileTitle(path, s.SourceBitmap.width(), s.SourceBitmap.height(), sizeText));
    s.OpenDialogFileName = path;
    UpdateFolderList(s, path, app.collator());
}

}  // namespace kadrix
