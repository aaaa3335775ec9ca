#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The program's texts in the user's language, through GNU gettext (text domain
// "kadrix"). Every text is written in English in the code and is its own key:
// without a catalogue for the language, or under LANGUAGE=en or the C locale,
// the English text comes back unchanged. Only messages follow the locale;
// numbers, file names and the settings file never do.
namespace kadrix {

// Marks a text in a table for the catalogue; it is translated where it is shown.
constexpr const char* Translatable(const char* text) { return text; }

// The text in the user's language, when the catalogue has it. An empty text stays empty.
std::string Translated(std::string_view text);

// The form for count: in English singular for 1 and plural otherwise, in other
// languages by the catalogue's plural rule.
std::string TranslatedCount(const char* singular, const char* plural, unsigned long count);

// The pattern with "{1}", "{2}", ... replaced by the values in order, so that a
// translation may place them anywhere. Other braces stay as they are.
std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values);

// The folder of the catalogues: "locale/" beside the program when it is there (a
// build or a copy run from its folder), else localeFromProgram, relative to the
// program's folder ("../share/locale/" of an installed program), resolved.
std::string LocaleFolder(const std::string& programFolder, const std::string& localeFromProgram);

// Lets messages follow LANGUAGE, LC_ALL, LC_MESSAGES and LANG, taking the
// catalogues from localeFolder. When the environment names a locale the system
// lacks, messages still take its language, as LANGUAGE does. Leaves every other
// locale category as it is.
void UseMessageLanguage(const std::string& localeFolder);

// The language of the catalogue in use ("de"), empty when the texts are English.
std::string MessageLanguage();

}  // namespace kadrix
