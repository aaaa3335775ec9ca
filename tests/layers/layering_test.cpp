// Reads every source file under src/ as text and checks its include lines
// against the layer order of the folders: a file includes only headers of its
// own folder or of a lower layer, names only known layers, and, unless it is
// one of the Qt files listed in the folders' CMakeLists.txt, no Qt header.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of src/, lowest layer first.
const std::vector<std::string> kLayers = {"base",     "pixels", "formats", "program", "view", "document",
                                          "output",   "batch",  "settings", "update",  "app"};

// The targets whose files may include Qt: the Qt library and the executable.
const std::set<std::string> kQtTargets = {"kadrix_qt", "kadrix"};

// One file, its path relative to src/ with '/' separators.
struct Source {
    std::string path;
    std::string text;
};

struct Include {
    std::string file;
    int line = 0;
    std::string text;  // the whole line, as written
    std::string name;  // what stands between the quotes or angle brackets
    bool quoted = false;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first folder of a path, or "" when it has none.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The position of a folder in kLayers, or -1 when it is no layer.
int LayerOf(const std::string& folder) {
    const auto at = std::find(kLayers.begin(), kLayers.end(), folder);
    return at == kLayers.end() ? -1 : int(at - kLayers.begin());
}

std::vector<Include> IncludesOf(const Source& source) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");
    std::vector<Include> includes;
    std::istringstream lines(source.text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, kInclude))
            includes.push_back({source.path, number, line, match[2].str(), match[1].str() == "\""});
    }
    return includes;
}

std::string Where(const Include& include) {
    return include.file + ":" + std::to_string(include.line) + ": " + include.text;
}

// The layer folder an include points into: a quoted name with a folder, or an
// angle-bracket name whose first folder is a layer. "" for everything else
// (system and library headers, and quoted names without a folder, which stay
// in the including file's own folder).
std::string TargetFolder(const Include& include) {
    const std::string folder = FolderOf(include.name);
    if (include.quoted || LayerOf(folder) >= 0) return folder;
    return {};
}

// Qt's headers: <QWidget>, <QString>, <QtCore/QPoint> and the like.
bool IsQtHeader(const Include& include) { return !include.name.empty() && include.name.front() == 'Q'; }

std::vector<Source> ReadSources(const fs::path& root) {
    static const std::set<std::string> kSourceEndings = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp"};
    std::vector<Source> sources;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !kSourceEndings.contains(entry.path().extension().string())) continue;
        sources.push_back({entry.path().lexically_relative(root).generic_string(), ReadText(entry.path())});
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}

// The files, relative to src/, that `target_sources(<target> ...)` and
// `add_executable(<target> ...)` give to a Qt target in the CMakeLists.txt
// files under root.
std::set<std::string> QtFiles(const fs::path& root) {
    static const std::regex kComment("#[^\n]*");
    static const std::regex kBlock(R"((target_sources|add_executable)\s*\(([^)]*)\))");
    static const std::set<std::string> kKeywords = {"PRIVATE", "PUBLIC", "INTERFACE"};
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() != "CMakeLists.txt") continue;
        const std::string text = std::regex_replace(ReadText(entry.path()), kComment, "");
        const fs::path folder = entry.path().parent_path().lexically_relative(root);
        for (std::sregex_iterator block(text.begin(), text.end(), kBlock), end; block != end; ++block) {
            std::istringstream words((*block)[2].str());
            std::string target, word;
            words >> target;
            if (!kQtTargets.contains(target)) continue;
            while (words >> word)
                if (!kKeywords.contains(word)) files.insert((folder / word).lexically_normal().generic_string());
        }
    }
    return files;
}

// Files outside any layer folder, and includes naming a folder that is no layer.
std::vector<std::string> UnknownLayers(const std::vector<Source>& sources) {
    std::vector<std::string> problems;
    for (const Source& source : sources) {
        if (LayerOf(FolderOf(source.path)) < 0) problems.push_back(source.path + ": not in a layer folder");
        for (const Include& include : IncludesOf(source)) {
            const std::string folder = TargetFolder(include);
            if (!folder.empty() && LayerOf(folder) < 0) problems.push_back(Where(include) + "  (\"" + folder + "\" is no layer)");
        }
    }
    return problems;
}

std::vector<std::string> UpwardIncludes(const std::vector<Source>& sources) {
    std::vector<std::string> problems;
    for (const Source& source : sources) {
        const int own = LayerOf(FolderOf(source.path));
        for (const Include& include : IncludesOf(source)) {
            const int target = LayerOf(TargetFolder(include));
            if (own >= 0 && target > own)
                problems.push_back(Where(include) + "  (" + kLayers[target] + "/ is above " + kLayers[own] + "/)");
        }
    }
    return problems;
}

std::vector<std::string> QtIncludesOutsideQtFiles(const std::vector<Source>& sources, const std::set<std::string>& qtFiles) {
    std::vector<std::string> problems;
    for (const Source& source : sources) {
        if (qtFiles.contains(source.path)) continue;
        const int layer = LayerOf(FolderOf(source.path));
        const std::string library = layer >= 0 && layer <= LayerOf("formats") ? "kadrix_formats" : "kadrix_core";
        for (const Include& include : IncludesOf(source))
            if (IsQtHeader(include)) problems.push_back(Where(include) + "  (a Qt header in a file of " + library + ")");
    }
    return problems;
}

// A cycle in the graph of which folder includes which, found by depth-first
// search regardless of the layer order, each step shown with the first include
// line that makes it.
std::vector<std::string> FolderCycle(const std::vector<Source>& sources) {
    std::map<std::string, std::map<std::string, Include>> edges;
    for (const Source& source : sources) {
        const std::string from = FolderOf(source.path);
        for (const Include& include : IncludesOf(source)) {
            const std::string to = TargetFolder(include);
            if (!to.empty() && to != from) edges[from].try_emplace(to, include);
        }
    }
    std::map<std::string, int> state;  // 1 while on the search path, 2 when done
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    const std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
        state[folder] = 1;
        path.push_back(folder);
        for (const auto& [next, include] : edges[folder]) {
            if (state[next] == 1) {
                auto step = std::find(path.begin(), path.end(), next);
                for (; step != path.end(); ++step) {
                    const std::string to = step + 1 == path.end() ? next : *(step + 1);
                    cycle.push_back(*step + " -> " + to + ": " + Where(edges[*step].at(to)));
                }
                return true;
            }
            if (state[next] == 0 && visit(next)) return true;
        }
        path.pop_back();
        state[folder] = 2;
        return false;
    };
    for (const auto& [folder, targets] : edges)
        if (state[folder] == 0 && visit(folder)) break;
    return cycle;
}

std::string Lines(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems) text += "\n  " + problem;
    return text;
}

const fs::path kSourceDir = KADRIX_SOURCE_DIR;

class LayeringOfSrc : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(sources.empty()) << "no sources found under " << kSourceDir; }
    const std::vector<Source> sources = ReadSources(kSourceDir);
};

TEST_F(LayeringOfSrc, EveryFileAndEveryIncludedFolderIsAKnownLayer) {
    const auto problems = UnknownLayers(sources);
    std::string layers;
    for (const std::string& layer : kLayers) layers += " " + layer;
    EXPECT_TRUE(problems.empty()) << "the layers, lowest first, are" << layers << ":" << Lines(problems);
}

TEST_F(LayeringOfSrc, IncludesPointOnlyToTheOwnOrALowerLayer) {
    const auto problems = UpwardIncludes(sources);
    EXPECT_TRUE(problems.empty()) << "includes of a higher layer:" << Lines(problems);
}

TEST_F(LayeringOfSrc, NoIncludeCycleBetweenFolders) {
    const auto cycle = FolderCycle(sources);
    EXPECT_TRUE(cycle.empty()) << "folders including each other in a circle:" << Lines(cycle);
}

TEST_F(LayeringOfSrc, OnlyTheQtFilesIncludeQtHeaders) {
    const std::set<std::string> qtFiles = QtFiles(kSourceDir);
    // A listing that names files which are not there means the lists were
    // misread, and the check below would be checking the wrong files.
    ASSERT_FALSE(qtFiles.empty());
    for (const std::string& file : qtFiles) EXPECT_TRUE(fs::exists(kSourceDir / file)) << file << " is listed for Qt but missing";
    const auto problems = QtIncludesOutsideQtFiles(sources, qtFiles);
    EXPECT_TRUE(problems.empty()) << "Qt headers outside the files of kadrix_qt and the executable:" << Lines(problems);
}

// The checks themselves, on made-up files, so that a check which stopped
// seeing anything could not pass the real tree unnoticed.
TEST(LayeringChecks, NameTheFileLineAndTextOfEachFault) {
    const std::vector<Source> sources = {
        {"view/zoom.cpp", "#include <cmath>\n#include \"base/picture.h\"\n  #  include \"app/app.h\"\n#include \"zoom.h\"\n"},
        {"view/zoom.h", "#include <queue>\n#include <QString>\n#include <QtCore/QPoint>\n#include \"gui/old.h\"\n"},
        {"app/main_window.cpp", "#include <QMainWindow>\n#include \"view/zoom.h\"\n"},
        {"misc/loose.cpp", ""},
    };
    EXPECT_EQ(UpwardIncludes(sources), std::vector<std::string>{"view/zoom.cpp:3:   #  include \"app/app.h\"  (app/ is above view/)"});
    EXPECT_EQ(UnknownLayers(sources), (std::vector<std::string>{"view/zoom.h:4: #include \"gui/old.h\"  (\"gui\" is no layer)",
                                                                "misc/loose.cpp: not in a layer folder"}));
    EXPECT_EQ(QtIncludesOutsideQtFiles(sources, {"app/main_window.cpp"}),
              (std::vector<std::string>{"view/zoom.h:2: #include <QString>  (a Qt header in a file of kadrix_core)",
                                        "view/zoom.h:3: #include <QtCore/QPoint>  (a Qt header in a file of kadrix_core)"}));
    EXPECT_EQ(FolderCycle(sources), (std::vector<std::string>{
                                        "app -> view: app/main_window.cpp:2: #include \"view/zoom.h\"",
                                        "view -> app: view/zoom.cpp:3:   #  include \"app/app.h\"",
                                    }));
}

}  // namespace
