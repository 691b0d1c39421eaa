/*
 * Turns story documents into chapter template files, or checks them without writing anything. Both
 * commands settle the languages, the chapters and the data folder first, then hand one language
 * and chapter at a time to ImportStoryChapter and act on what comes back: its missing flag, its
 * problems and its result. Problems go to stderr and summaries to stdout. Bad arguments end a
 * command with exit code 2 before a document is read; trouble with the documents themselves ends
 * it with 1.
 */
#include "cli/story_commands.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/files.h"
#include "story/json_parser_script.h"
#include "story/story_import.h"

namespace sb {
namespace {

// What --lang all stands for, in the order the languages are run. knownLanguage asks the parser,
// not this table, so a language known to the parser alone would be accepted by name yet left out
// of "all".
const char* kLanguages[] = {"en", "it", "fr", "tr", "ru", "de", "pt", "es", "pl", "ar"};

void printProblems(const ImportedChapter& c, bool warnings) {
    for (const StoryProblem& p : c.problems) {
        if (!p.error && !warnings) continue;
        // With a passage the line reads "file: error: passage 'P': message", without one "file:
        // error: message". The joined temporary string lives until the whole call ends, so its
        // c_str() can be passed here.
        std::fprintf(stderr, "%s: %s%s%s%s\n", c.file.c_str(), p.error ? "error: " : "warning: ",
                     p.passage.empty() ? "" : "passage '", p.passage.c_str(),
                     p.passage.empty() ? p.message.c_str() : ("': " + p.message).c_str());
    }
}

std::string summary(const ImportedChapter& c) {
    const ChapterTemplate& t = c.result;
    auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return t.name + ": " + count(t.passages.size(), "passage", "passages") + ", " +
           count(static_cast<std::size_t>(t.branchCount()), "branch", "branches") + ", " +
           count(static_cast<std::size_t>(t.paidOptionCount()), "paid option", "paid options");
}

// Chapters to run: the one asked for, or all fourteen. Zero on a bad --chapter.
std::vector<int> chapters(const Options& o, bool& ok) {
    ok = true;
    if (!o.has("--chapter")) {
        std::vector<int> all;
        for (int n = 1; n <= 14; ++n) all.push_back(n);
        return all;
    }
    std::string v = o.get("--chapter");
    int n = 0;
    try {
        std::size_t used = 0;
        n = std::stoi(v, &used);
        // stoi stops at the first character that is not part of the number, so the used length is
        // compared too: "12x" gives n = 12 but used = 2 of 3 characters, and is refused. Text
        // without a number, or one too large for an int, throws and ends in the catch.
        ok = used == v.size() && n >= 1 && n <= 14;
    } catch (...) {
        ok = false;
    }
    if (!ok) std::fprintf(stderr, "stagebook: --chapter must be a number from 1 to 14, not '%s'\n", v.c_str());
    // A refused value still gives a list of one entry, so callers must test ok, not the list.
    return {n};
}

// Prints its own error, so a caller just returns 2 on false.
bool knownLanguage(const std::string& code) {
    if (JsonParserScript::IsStoryLanguage(code)) return true;
    std::fprintf(stderr,
                 "stagebook: '%s' is not a story language (en, it, fr, tr, ru, de, pt, es, pl, ar)\n",
                 code.c_str());
    return false;
}

// The story documents' folder must exist: without this, a mistyped path would read as a
// story with every chapter missing, and the command would succeed having done nothing.
bool dataFolderExists(const Options& o) {
    // The error_code form does not throw: a path that cannot be examined counts as no folder.
    std::error_code ec;
    if (std::filesystem::is_directory(o.get("--data"), ec)) return true;
    std::fprintf(stderr, "stagebook %s: the data folder %s is not a folder\n", o.command.c_str(),
                 o.get("--data").c_str());
    return false;
}

}  // namespace

int RunImport(const Options& o, Resources& content) {
    for (const char* required : {"--lang", "--data", "--out"})
        if (!o.has(required)) {
            std::fprintf(stderr, "stagebook import: %s is required\n", required);
            return 2;
        }
    std::vector<std::string> codes;
    if (o.get("--lang") == "all") codes.assign(std::begin(kLanguages), std::end(kLanguages));
    else if (knownLanguage(o.get("--lang"))) codes.push_back(o.get("--lang"));
    else return 2;
    // The remaining arguments are settled before the first chapter is imported, so a usage error
    // leaves no output behind.
    bool ok = true;
    std::vector<int> list = chapters(o, ok);
    if (!ok) return 2;
    if (!dataFolderExists(o)) return 2;
    const std::string data = o.get("--data"), out = o.get("--out");
    bool failed = false;
    int found = 0;
    for (const std::string& code : codes) {
        for (int n : list) {
            ImportedChapter c = ImportStoryChapter(content, code, data, n);
            // Under --lang all a missing document is passed over without a line; with one language
            // it is named. Neither sets failed.
            if (c.missing) {
                if (o.get("--lang") != "all")
                    std::printf("%s: no document, skipped\n", c.file.c_str());
                continue;
            }
            ++found;
            printProblems(c, false);
            // A chapter with errors is not written, and a file from an earlier run stays as it
            // was. The loop goes on, so one run reports on all the chapters.
            if (c.hasErrors()) {
                failed = true;
                continue;
            }
            std::filesystem::path file = std::filesystem::path(out) / (TemplatePath(code, n) + ".json");
            // Keeps create_directories from throwing; what counts as failure is the write that
            // follows.
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            if (!Files::WriteFile(file.string(), c.result.ToJson())) {
                std::fprintf(stderr, "%s: could not write %s\n", c.file.c_str(), file.string().c_str());
                failed = true;
                continue;
            }
            std::printf("%s\n", summary(c).c_str());
        }
    }
    // A run over all chapters that finds nothing fails, while a single chapter asked for with
    // --chapter may be absent and the command still ends with 0.
    if (found == 0 && !o.has("--chapter")) {
        std::fprintf(stderr, "stagebook import: no story documents (CODE/CHAPTER<N>.txt) in %s\n",
                     data.c_str());
        return 1;
    }
    return failed ? 1 : 0;
}

// Named files and a data folder both fill one job list, so a single loop does the checking for
// either form.
int RunCheck(const Options& o, Resources& content) {
    struct Job {
        std::string code, data;
        int chapter;
    };
    std::vector<Job> jobs;
    if (!o.positional.empty()) {
        // Files named directly: DIR/CODE/CHAPTER<N>.txt, the language from the folder.
        for (const std::string& f : o.positional) {
            // The path is taken apart from its end: S/en/CHAPTER3.txt gives chapter 3, language en
            // and data folder S. A --lang option takes the place of the folder's name as the
            // language.
            std::filesystem::path p(f);
            std::string name = p.filename().string();
            int n = 0;
            if (std::sscanf(name.c_str(), "CHAPTER%d.txt", &n) != 1) {
                std::fprintf(stderr, "%s: a story document is named CHAPTER<N>.txt\n", f.c_str());
                return 2;
            }
            std::string code = o.get("--lang", p.parent_path().filename().string());
            if (!knownLanguage(code)) return 2;
            jobs.push_back({code, p.parent_path().parent_path().string(), n});
        }
    } else {
        if (!o.has("--data")) {
            std::fprintf(stderr, "stagebook check: give --data DIR (and --lang) or story files\n");
            return 2;
        }
        std::vector<std::string> codes;
        std::string lang = o.get("--lang", "all");
        if (lang == "all") codes.assign(std::begin(kLanguages), std::end(kLanguages));
        else if (knownLanguage(lang)) codes.push_back(lang);
        else return 2;
        bool ok = true;
        std::vector<int> list = chapters(o, ok);
        if (!ok) return 2;
        if (!dataFolderExists(o)) return 2;
        for (const std::string& code : codes)
            for (int n : list) jobs.push_back({code, o.get("--data"), n});
    }
    int errors = 0, warnings = 0, checked = 0;
    for (const Job& j : jobs) {
        ImportedChapter c = ImportStoryChapter(content, j.code, j.data, j.chapter);
        if (c.missing) {
            // A file named on the command line must exist, so its absence counts as an error; in a
            // data folder a missing chapter is simply not counted.
            if (!o.positional.empty()) {
                std::fprintf(stderr, "%s: error: no such file\n", c.file.c_str());
                ++errors;
            }
            continue;
        }
        ++checked;
        printProblems(c, true);
        // The parentheses pick which counter goes up, one step for each problem.
        for (const StoryProblem& p : c.problems) (p.error ? errors : warnings)++;
        if (!c.hasErrors()) std::printf("%s\n", summary(c).c_str());
    }
    std::printf("checked %d document%s: %d error%s, %d warning%s\n", checked, checked == 1 ? "" : "s",
                errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    // Reached only in the data folder form: a named file is either checked or counted as an error.
    // One missing named file thus gives "checked 0 documents: 1 error, 0 warnings" and exit code 1
    // below.
    if (checked == 0 && errors == 0) {
        std::fprintf(stderr, "stagebook check: no story documents (CODE/CHAPTER<N>.txt) in %s\n",
                     o.get("--data").c_str());
        return 1;
    }
    // Warnings alone leave the exit code at 0.
    return errors ? 1 : 0;
}

}  // namespace sb
