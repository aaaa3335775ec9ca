#pragma once

// ICC profiles made by Little CMS for the tests, so that no profile file of
// anyone else's is needed: Display P3 and Adobe RGB (1998) from their published
// primaries and curves, a grey profile of gamma 1.8, and a small CMYK printer
// profile whose table is sampled from the naive conversion.
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace kadrix::test {

inline std::vector<std::uint8_t> SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline std::vector<std::uint8_t> RgbProfile(cmsCIExyYTRIPLE primaries, cmsToneCurve* curve, const char* name) {
    cmsCIExyY white = {0.3127, 0.3290, 1};  // D65
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", name);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsFreeToneCurve(curve);
    return SaveProfile(profile);
}

inline std::vector<std::uint8_t> DisplayP3Profile() {
    // The sRGB curve: (a x + b)^g above d, c x below.
    const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                      cmsBuildParametricToneCurve(nullptr, 4, parameters), "Display P3 (test)");
}

inline std::vector<std::uint8_t> AdobeRgbProfile() {
    return RgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                      cmsBuildGamma(nullptr, 563.0 / 256.0), "Adobe RGB (1998) (test)");
}

inline std::vector<std::uint8_t> GreyProfile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return SaveProfile(profile);
}

// CMYK inks (0 = none) to Lab through the naive conversion to sRGB.
inline cmsInt32Number SampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab) {
    const double k = in[3] / 65535.0;
    cmsUInt8Number rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = cmsUInt8Number(std::lround(255 * (1 - in[i] / 65535.0) * (1 - k)));
    cmsDoTransform(toLab, rgb, out, 1);
    return TRUE;
}

inline std::vector<std::uint8_t> CmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, SampleInks, toLab, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, table);
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigAToB1Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return SaveProfile(profile);
}

}  // namespace kadrix::test
