#include "formats/colour_profile.h"

#include <lcms2.h>

#include <bit>
#include <memory>
#include <vector>

#include "base/row_bands.h"

namespace kadrix {
namespace {

struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDelete {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileClose>;
using Transform = std::unique_ptr<void, TransformDelete>;

constexpr bool kLittle = std::endian::native == std::endian::little;
// The picture's own four bytes: B, G, R, A on little-endian machines.
constexpr cmsUInt32Number kPixelFormat = kLittle ? TYPE_BGRA_8 : TYPE_ARGB_8;
// A grey picture read through its blue byte (red and green are the same), the
// other three bytes passed over.
constexpr cmsUInt32Number kGreyFormat =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3) | (kLittle ? 0 : SWAPFIRST_SH(1));

// Little CMS reports broken profiles through a handler; the caller only needs
// to know that the profile failed, so the report goes nowhere.
extern "C" void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

cmsColorSpaceSignature SpaceOf(SampleModel model) {
    switch (model) {
        case SampleModel::Rgb: return cmsSigRgbData;
        case SampleModel::Grey: return cmsSigGrayData;
        default: return cmsSigCmykData;
    }
}

cmsUInt32Number InputFormat(SampleModel model) {
    switch (model) {
        case SampleModel::Rgb: return kPixelFormat;
        case SampleModel::Grey: return kGreyFormat;
        case SampleModel::Cmyk: return TYPE_CMYK_8;
        case SampleModel::InvertedCmyk: return TYPE_CMYK_8_REV;
    }
    return kPixelFormat;
}

// True when the transform gives back every colour of a 16-step grid unchanged:
// then the profile is sRGB's, and converting would only add rounding.
bool LeavesColoursAsTheyAre(void* transform) {
    std::vector<Pixel> grid, out(17 * 17 * 17);
    for (int r = 0; r <= 256; r += 16)
        for (int g = 0; g <= 256; g += 16)
            for (int b = 0; b <= 256; b += 16)
                grid.push_back(MakePixel(std::uint8_t(std::min(r, 255)), std::uint8_t(std::min(g, 255)),
                                         std::uint8_t(std::min(b, 255))));
    cmsDoTransform(transform, grid.data(), out.data(), cmsUInt32Number(grid.size()));
    for (std::size_t i = 0; i < grid.size(); ++i)
        if ((out[i] & 0xFFFFFFu) != (grid[i] & 0xFFFFFFu)) return false;
    return true;
}

}  // namespace

bool ConvertToSrgb(Picture& picture, SampleModel model, std::span<const std::uint8_t> iccProfile) {
    if (iccProfile.empty() || picture.empty()) return false;
    static const bool quiet = (cmsSetLogErrorHandler(IgnoreLcmsError), true);
    (void)quiet;

    const Profile source(cmsOpenProfileFromMem(iccProfile.data(), cmsUInt32Number(iccProfile.size())));
    if (!source || cmsGetColorSpace(source.get()) != SpaceOf(model)) return false;
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb) return false;
    // No cache of the last colour, so that one transform serves several threads.
    const Transform transform(cmsCreateTransform(source.get(), InputFormat(model), srgb.get(), kPixelFormat,
                                                 INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE));
    if (!transform) return false;
    if (model == SampleModel::Rgb && LeavesColoursAsTheyAre(transform.get())) return true;

    // Each row into a buffer of its own and back, opaque: Little CMS leaves the
    // fourth byte of its output alone, and the inks' fourth byte is K. The
    // buffers are made here, as work on the band threads must not throw.
    const int bands = BandCount(picture.height(), picture.pixelCount() * sizeof(Pixel) * 8);
    std::vector<std::vector<Pixel>> rows(std::size_t(bands), std::vector<Pixel>(std::size_t(picture.width())));
    ForEachBand(picture.height(), bands, [&](int band, std::int32_t begin, std::int32_t end) {
        std::vector<Pixel>& row = rows[std::size_t(band)];
        for (std::int32_t y = begin; y < end; ++y) {
            cmsDoTransform(transform.get(), picture.row(y), row.data(), cmsUInt32Number(row.size()));
            Pixel* target = picture.row(y);
            for (std::size_t x = 0; x < row.size(); ++x) target[x] = row[x] | 0xFF000000u;
        }
    });
    return true;
}

}  // namespace kadrix
