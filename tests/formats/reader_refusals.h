#pragma once

// The refusals every reader of a library-decoded format shares: it stops when
// asked, and it answers a file that is cut short, has a byte flipped or is no
// file of its format with ImageFormatError, never a crash or another exception.
// Each reader's test file instantiates the suite with a description of it:
//
//   struct Files {
//       static Picture Read(std::span<const std::uint8_t>, PictureMetadata&, const std::atomic<bool>* stop);
//       // Files of each kind the reader takes, with the width each has; when
//       // none can be made here, the reason in whyNone.
//       static std::vector<SampleFile> Samples(std::string& whyNone);
//       static std::vector<SampleFile> NoFiles();     // byte strings of no such file
//       static constexpr std::size_t kSignatureByte;  // flipped, the file is always refused
//       static constexpr std::size_t kCuts, kFlips;   // tried per file; 0: at every byte
//   };

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/picture.h"
#include "formats/image_format_error.h"
#include "formats/picture_file.h"
#include "formats/picture_metadata.h"

namespace kadrix::testing {

struct SampleFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int width = 0;
};

template <class Files>
class ReaderRefusals : public ::testing::Test {
protected:
    void SetUp() override { samples_ = Files::Samples(whyNone_); }

    static void ExpectImageFormatError(const std::vector<std::uint8_t>& bytes, const std::string& what) {
        PictureMetadata metadata;
        try {
            Files::Read(bytes, metadata, nullptr);
            ADD_FAILURE() << what << ": decoded";
        } catch (const ImageFormatError& error) {
            // A changed byte may make the header claim a picture beyond the limit, which says so.
            if (dynamic_cast<const PictureTooLarge*>(&error) == nullptr) {
                EXPECT_STREQ(error.what(), "Image format error");
            }
            EXPECT_FALSE(error.reason().empty()) << what;
        }
    }

    // The step between tries that makes about `tries` of them in a file of size bytes.
    static std::size_t Step(std::size_t size, std::size_t tries) {
        return tries == 0 ? 1 : std::max<std::size_t>(1, size / tries);
    }

    std::vector<SampleFile> samples_;
    std::string whyNone_;
};

TYPED_TEST_SUITE_P(ReaderRefusals);

TYPED_TEST_P(ReaderRefusals, StopsWhenAskedBeforeDecodingAndReadsWhenNot) {
    if (this->samples_.empty()) GTEST_SKIP() << this->whyNone_;
    for (const SampleFile& sample : this->samples_) {
        const std::atomic<bool> stop{true};
        PictureMetadata metadata;
        metadata.iccProfile = {9};
        EXPECT_THROW(TypeParam::Read(sample.bytes, metadata, &stop), ReadStopped) << sample.name;
        EXPECT_EQ(metadata.iccProfile, std::vector<std::uint8_t>{9}) << sample.name << ": left as it was";
        const std::atomic<bool> go{false};
        EXPECT_EQ(TypeParam::Read(sample.bytes, metadata, &go).width(), sample.width) << sample.name;
    }
}

TYPED_TEST_P(ReaderRefusals, RefusesWhatIsNoFileOfItsFormat) {
    for (const SampleFile& none : TypeParam::NoFiles()) this->ExpectImageFormatError(none.bytes, none.name);
}

// Every cut of every sample fails: the coded picture comes last, and no cut
// leaves a whole one.
TYPED_TEST_P(ReaderRefusals, RefusesEveryCutFile) {
    if (this->samples_.empty()) GTEST_SKIP() << this->whyNone_;
    for (const SampleFile& sample : this->samples_) {
        const std::vector<std::uint8_t>& bytes = sample.bytes;
        for (std::size_t length = 0; length < bytes.size(); length += this->Step(bytes.size(), TypeParam::kCuts))
            this->ExpectImageFormatError({bytes.begin(), bytes.begin() + std::ptrdiff_t(length)},
                                         sample.name + " cut at " + std::to_string(length));
        this->ExpectImageFormatError({bytes.begin(), bytes.end() - 1}, sample.name + " one byte short");
    }
}

// A byte flipped anywhere gives a picture (a flip inside the coded data may
// still decode) or an ImageFormatError, never a crash or another exception;
// one in the signature is always refused.
TYPED_TEST_P(ReaderRefusals, SurvivesAByteFlippedAnywhere) {
    if (this->samples_.empty()) GTEST_SKIP() << this->whyNone_;
    for (const SampleFile& sample : this->samples_) {
        const std::vector<std::uint8_t>& bytes = sample.bytes;
        for (std::size_t at = 0; at < bytes.size(); at += this->Step(bytes.size(), TypeParam::kFlips)) {
            std::vector<std::uint8_t> flipped = bytes;
            flipped[at] ^= 0xFF;
            PictureMetadata metadata;
            try {
                EXPECT_FALSE(TypeParam::Read(flipped, metadata, nullptr).empty()) << sample.name << " flipped at " << at;
            } catch (const ImageFormatError&) {
            }
        }
        std::vector<std::uint8_t> noSignature = bytes;
        noSignature[TypeParam::kSignatureByte] ^= 0xFF;
        this->ExpectImageFormatError(noSignature, sample.name + " without its signature");
    }
}

REGISTER_TYPED_TEST_SUITE_P(ReaderRefusals, StopsWhenAskedBeforeDecodingAndReadsWhenNot,
                            RefusesWhatIsNoFileOfItsFormat, RefusesEveryCutFile, SurvivesAByteFlippedAnywhere);

}  // namespace kadrix::testing
