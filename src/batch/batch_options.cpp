/*
 * Turns the arguments of kadrix-batch into a BatchOptions, or into just an exit status when there
 * is nothing to run. ParseCommandLine binds local variables to CLI11 options, lets CLI11 fill and
 * check them, then converts sizes, anchor, size limit and name pattern itself. Texts are
 * translated while the options are being declared, so UseMessageLanguage has to run before it.
 * CLI11's errors and UserError both end as a message on err and kExitUsage.
 */
#include "batch/batch_options.h"

// CLI11: why this parser, see this folder's CMakeLists.txt.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>
#include <thread>

#include "base/error.h"
#include "base/translation.h"
#include "base/usable_cores.h"

namespace kadrix {
namespace {

// TRANSLATORS: the end of kadrix-batch --help. Options and placeholders are typed
// as they are; keep the lines under 80 characters.
constexpr const char* kFooter = Translatable(
    "Each picture is decoded once; for each size, the largest part of it with the\n"
    "size's shape, placed by the anchor, is reduced to exactly that size and\n"
    "written as a JPEG (progressive when the input is a progressive JPEG).\n"
    "\n"
    "--name placeholders: {stem} the input's name without its extension, {w} and\n"
    "{h} the size, {n} the input's number in the order given (from 1), {n:3} the\n"
    "same with zeros to 3 digits. Default: {stem}_{w}x{h}.jpg\n"
    "\n"
    "A file found in a folder is left out when this run writes it for another\n"
    "input: an earlier run's output.\n"
    "\n"
    "Exit status: 0 all written, 1 some file failed or a folder held no picture\n"
    "(one line each on standard error), 2 a usage error, nothing to work on or two\n"
    "inputs that would write the same name (nothing written), 128 + the signal's\n"
    "number when stopped by Ctrl+C or SIGTERM.");

}  // namespace

// Filled scans only the pattern, not the values put into it, so a typed size of "{2}" is quoted
// back as it stands instead of turning into the largest side.
OutputSize ParseOutputSize(const std::string& text) {
    if (const std::optional<OutputSize> size = ReadOutputSize(text)) return *size;
    // TRANSLATORS: WIDTHxHEIGHT is typed as it is, such as 240x320.
    throw UserError(
        Filled(Translated("size \"{1}\": give WIDTHxHEIGHT, each side 1 to {2}"),
               {text, std::to_string(kMaxJpegSide)}));
}

// The first part of the result is empty for help, version and usage errors; the caller then has
// only the exit status to go by. Inputs and the output folder are not looked up on disk here.
CommandLine ParseCommandLine(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                             std::ostream& err) {
    CLI::App app(Translated("Crops and reduces pictures to exact pixel sizes and writes them as JPEG files."),
                 "kadrix-batch");
    // CLI11's own words in the help, and the group of every option, help among them.
    const std::shared_ptr<CLI::FormatterBase> formatter = app.get_formatter();
    // TRANSLATORS: the heading of kadrix-batch --help, "Usage: kadrix-batch [OPTIONS] inputs...".
    formatter->label("Usage", Translated("Usage"));
    formatter->label("OPTIONS", Translated("OPTIONS"));
    // TRANSLATORS: the heading of the arguments that are no options (the pictures) in --help.
    formatter->label("Positionals", Translated("Positionals"));
    // TRANSLATORS: beside an option that must be given, in --help.
    formatter->label("REQUIRED", Translated("REQUIRED"));
    // TRANSLATORS: the heading of the options in --help.
    app.option_defaults()->group(Translated("Options"));
    app.set_help_flag("-h,--help", Translated("Print this help message and exit"));
    // Translatable only marked the text, so the lookup happens here. It does not go through
    // Filled: {stem}, {w} and {n:3} are meant for the reader.
    app.footer(Translated(kFooter));
    app.set_version_flag("--version", version, Translated("Print the version and exit"));

    // CLI11 keeps references to the variables bound from here on and writes to them in parse, so
    // they must live, unmoved, until it returns.
    std::vector<std::string> sizes;
    // Without allow_extra_args(false) a vector option goes on taking values: in "-s 240x320 a.jpg"
    // the picture would be read as a second size.
    app.add_option("-s,--size", sizes, Translated("A target size WIDTHxHEIGHT; repeat for more sizes"))
        ->required()
        ->allow_extra_args(false)
        ->type_name("WxH");
    std::string anchor = "center";
    std::vector<std::string> anchorNames;
    for (const AnchorName& a : kAnchorNames) anchorNames.emplace_back(a.name);
    app.add_option("-a,--anchor", anchor, Translated("Where the frame sits on the side it does not fill"))
        ->check(CLI::IsMember(anchorNames))
        ->capture_default_str();
    BatchOptions options;
    app.add_option("-q,--quality", options.quality, Translated("JPEG quality on the Settings dialog's scale"))
        ->check(CLI::Range(kQualitySetting.low, kQualitySetting.high))
        ->capture_default_str();
    // Kept apart from options so that a limit that was not given leaves options.maxKilobytes
    // untouched.
    std::int32_t maxKilobytes = 0;
    CLI::Option* maxKb = app.add_option("--max-kb", maxKilobytes,
                                        Translated("Largest file in KB (1024 bytes): the highest quality up to -q "
                                                   "that fits"))
                             ->check(CLI::Range(1, std::numeric_limits<std::int32_t>::max()));
    app.add_option("-o,--output", options.outputFolder, Translated("Output folder, made when missing"))
        ->capture_default_str();
    std::string name(kDefaultNamePattern);
    app.add_option("--name", name, Translated("Output file name pattern"))->capture_default_str();
    app.add_flag("--overwrite", options.overwrite, Translated("Replace existing output files"));
    // Set before parse, which overwrites it only when -j is given; the range check applies to
    // typed values only.
    options.jobs = UsableCores();
    app.add_option("-j,--jobs", options.jobs, Translated("Files worked on at once (default: one per core)"))
        ->check(CLI::Range(1, 1024));
    app.add_option("inputs", options.inputs, Translated("Picture files, and folders whose picture files to take"))
        ->required()
        ->type_name("FILE|FOLDER");

    try {
        app.parse(argc, argv);
        for (const std::string& size : sizes) options.sizes.push_back(ParseOutputSize(size));
        // Dereferenced untested: AnchorOfName must know each name in kAnchorNames, which IsMember
        // lets through, and the default "center", which is not checked.
        options.anchor = *AnchorOfName(anchor);
        if (*maxKb) options.maxKilobytes = maxKilobytes;
        // Built inside the try, so that a UserError thrown for the pattern also becomes a usage
        // error.
        options.name = NamePattern(name);
        if (options.outputFolder.empty())
            throw UserError(Translated("--output \"\" names no folder (\".\" is the working folder)"));
    } catch (const CLI::CallForHelp&) {
        // Help and version requests are ParseErrors too, so their handlers must precede the
        // general one, or --help would exit with kExitUsage.
        out << app.help();
        return {std::nullopt, kExitSuccess};
    } catch (const CLI::CallForVersion&) {
        out << version << '\n';
        return {std::nullopt, kExitSuccess};
    } catch (const CLI::ParseError& e) {
        err << "kadrix-batch: " << e.what() << '\n' << Translated("Run kadrix-batch --help for the options.") << '\n';
        return {std::nullopt, kExitUsage};
    } catch (const UserError& e) {
        err << "kadrix-batch: " << e.what() << '\n' << Translated("Run kadrix-batch --help for the options.") << '\n';
        return {std::nullopt, kExitUsage};
    }
    return {std::move(options), kExitSuccess};
}

}  // namespace kadrix
