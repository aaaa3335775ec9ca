/*
 * Orders strings with an ICU collator that the constructor opens once, for the given locale or the
 * environment's. Where no collator could be opened, or a comparison fails, the order falls back to
 * that of the plain bytes.
 */
#include "base/path_collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdlib>

namespace kadrix {

struct PathCollator::Impl {
    UCollator* collator = nullptr;
    ~Impl() {
        if (collator != nullptr) ucol_close(collator);
    }
};

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; the C and POSIX locales -> "" (ICU's root).
std::string IcuLocaleName(std::string_view posix) {
    // Without a "." or "@" the search gives npos, and substr then keeps the whole name.
    std::string name(posix.substr(0, posix.find_first_of(".@")));
    if (name.empty() || name == "C" || name == "POSIX") return "";
    return name;
}

}  // namespace

std::string CollationLocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, so the next one decides.
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

PathCollator::PathCollator(std::string_view locale) : impl_(std::make_unique<Impl>()) {
    const std::string name = IcuLocaleName(locale.empty() ? CollationLocaleFromEnvironment() : std::string(locale));
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open(name.c_str(), &status);
    if (U_FAILURE(status)) {
        // ICU calls return at once when the status passed in already holds a failure, so it is
        // cleared before the root collator is tried.
        status = U_ZERO_ERROR;
        impl_->collator = ucol_open("", &status);
    }
    if (impl_->collator != nullptr) {
        // Secondary strength: accents count, letter case does not.
        ucol_setStrength(impl_->collator, UCOL_SECONDARY);
    }
}

PathCollator::~PathCollator() = default;

int PathCollator::compare(std::string_view a, std::string_view b) const {
    // Byte order tells letter case apart: here "B" comes before "a".
    if (impl_->collator == nullptr) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(impl_->collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return a.compare(b);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace kadrix
