/*
 * Imports, checks and converts story documents from the command line. Import and check first turn
 * the options into language and chapter pairs, then read each through ImportStoryChapter: import
 * writes the results as JSON, while check only reports and counts problems. Check also gathers
 * what every chapter sets and reads, so it can judge variables across a whole story once the last
 * chapter is in, and then compares translations with English. Convert stands apart: it turns one
 * file straight into JSON. Problems go to stderr, results and totals to stdout.
 */
#include "cli/story_commands.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/story_file.h"
#include "localisation/catalogue_check.h"
#include "platform/storage/files.h"
#include "progress/languages.h"
#include "story/json_parser_script.h"
#include "story/story_formats.h"
#include "story/story_import.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// The story languages' codes, in the table's order.
std::vector<std::string> storyCodes() {
    std::vector<std::string> codes;
    for (const Language& l : kLanguages) codes.emplace_back(l.code);
    return codes;
}

// One line per problem, with the passage named only when there is one: "FILE: warning: passage
// 'Start': MESSAGE", or "FILE: error: MESSAGE" without it. `error` is tested before `note`, so a
// problem with both set prints as an error.
void printProblem(const std::string& file, const StoryProblem& p) {
    std::fprintf(stderr, "%s: %s%s%s%s\n", file.c_str(),
                 p.error  ? "error: "
                 : p.note ? "note: "
                          : "warning: ",
                 p.passage.empty() ? "" : "passage '", p.passage.c_str(),
                 p.passage.empty() ? p.message.c_str() : ("': " + p.message).c_str());
}

// With `warnings` false only errors are printed; notes are dropped along with the warnings.
void printProblems(const ImportedChapter& c, bool warnings) {
    for (const StoryProblem& p : c.problems)
        if (p.error || warnings) printProblem(c.file, p);
}

// Gives a line such as "NAME: 12 passages, 1 branch, 0 paid options"; only a count of exactly one
// takes the singular.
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
    // Callers must test `ok` rather than the list: after a refusal the list still has one element,
    // such as 15 for "--chapter 15".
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
        // stoi stops at the first character that is not a digit, so `used` has to cover the whole
        // text: "12abc" parses as 12 with 2 characters used out of 5, and is refused.
        ok = used == v.size() && n >= 1 && n <= 14;
    } catch (...) {
        // stoi throws on text with no number, an empty value included, and on a number too large
        // for int; both end in the same message as a number out of range.
        ok = false;
    }
    if (!ok)
        std::fprintf(stderr, "stagebook: --chapter must be a number from 1 to 14, not '%s'\n",
                     v.c_str());
    return {n};
}

// Prints the refusal itself, with the accepted codes listed, so a caller that gets false only has
// to return its exit code.
bool knownLanguage(const std::string& code) {
    if (JsonParserScript::IsStoryLanguage(code)) return true;
    std::string codes;
    for (const std::string& c : storyCodes()) codes += (codes.empty() ? "" : ", ") + c;
    std::fprintf(stderr, "stagebook: '%s' is not a story language (%s)\n", code.c_str(),
                 codes.c_str());
    return false;
}

// The story languages of a data folder: its subfolders named by a language code.
std::vector<std::string> languagesIn(const fs::path& data) {
    // The result follows the language table's order, not the disk's, which keeps the order of jobs
    // and reports the same from run to run. The error_code overload makes an unreadable folder
    // count as absent instead of throwing.
    std::vector<std::string> out;
    std::error_code ec;
    for (const std::string& code : storyCodes())
        if (fs::is_directory(data / code, ec)) out.push_back(code);
    return out;
}

// The data folder must exist; one that does not is the author's mistake, said plainly.
bool dataFolderExists(const std::string& command, const std::string& data) {
    std::error_code ec;
    if (fs::is_directory(data, ec)) return true;
    std::fprintf(stderr, "stagebook %s: %s: %s\n", command.c_str(), data.c_str(),
                 fs::exists(data, ec) ? "not a folder" : "no such folder");
    return false;
}

// One chapter in one language to check, found under the folder `data`. For a story file given by
// itself, `story` is shared so that the StoryFile whose dataDir() the job uses lives as long as
// the job does.
struct Job {
    std::string code, data;
    int chapter;
    std::shared_ptr<StoryFile> story;  // a document checked on its own
};

// Turns `check`'s arguments into the chapters to check. Returns 0, or the exit code of a
// refusal already reported.
int checkJobs(const Options& o, std::vector<Job>& jobs) {
    // The chapter list is settled first because every folder below is expanded with it. The first
    // argument refused ends the whole check, before any document has been read.
    bool ok = true;
    const std::vector<int> list = chapters(o, ok);
    if (!ok) return 2;
    // Adds each language with each chapter, so two languages without --chapter make 28 jobs.
    // Nothing is looked up on disk here: a chapter that has no document is passed over later, when
    // its import reports it missing.
    auto addFolder = [&](const std::string& data, const std::vector<std::string>& codes) {
        for (const std::string& code : codes)
            for (int n : list) jobs.push_back({code, data, n, nullptr});
    };
    // Without --lang, or with "all", the languages are those whose folders exist in `data`. A
    // named language is checked against the table only. False means knownLanguage has already
    // printed the reason.
    auto codesFor = [&](const fs::path& data, std::vector<std::string>& codes) {
        if (!o.has("--lang") || o.get("--lang") == "all")
            codes = languagesIn(data);
        else if (knownLanguage(o.get("--lang")))
            codes = {o.get("--lang")};
        else
            return false;
        return true;
    };
    if (o.positional.empty()) {
        if (!o.has("--data")) {
            std::fprintf(
                stderr, "stagebook check: give --data DIR (and --lang), a folder or story files\n");
            return 2;
        }
        if (!dataFolderExists("check", o.get("--data"))) return 1;
        std::vector<std::string> codes;
        if (!codesFor(o.get("--data"), codes)) return 2;
        addFolder(o.get("--data"), codes);
        return 0;
    }
    for (const std::string& f : o.positional) {
        fs::path p(f);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            // A data folder of language folders, or one language's folder.
            std::vector<std::string> codes;
            // A path ending in a slash has an empty filename, so the name then comes from the
            // parent: "data/fr/" and "data/fr" both give "fr".
            const std::string name = p.lexically_normal().filename().empty()
                                         ? p.lexically_normal().parent_path().filename().string()
                                         : p.lexically_normal().filename().string();
            // Language subfolders are looked for before the folder's own name is tried, so a
            // folder that holds some counts as a data folder even if it is itself named like a
            // language.
            if (!languagesIn(p).empty()) {
                if (!codesFor(p, codes)) return 2;
                addFolder(p.string(), codes);
            } else if (JsonParserScript::IsStoryLanguage(name)) {
                addFolder(p.lexically_normal().parent_path().string(), {name});
            } else {
                std::fprintf(stderr, "%s: error: holds no story document (CODE/CHAPTER<N>.txt)\n",
                             f.c_str());
                return 1;
            }
            continue;
        }
        if (!fs::exists(p, ec)) {
            std::fprintf(stderr, "%s: error: no such file or folder\n", f.c_str());
            return 1;
        }
        // A file named directly: DIR/CODE/CHAPTER<N>.txt, the language from its folder.
        std::string name = p.filename().string();
        int n = 0;
        if (std::sscanf(name.c_str(), "CHAPTER%d.txt", &n) != 1) {
            // Any other file is a story of its own, read as an English chapter 1.
            auto story = std::make_shared<StoryFile>(f);
            if (!story->ok()) {
                std::fprintf(stderr, "%s\n", story->error().c_str());
                return 2;
            }
            // The job points at the folder the StoryFile supplies, as language "en" and chapter 1,
            // so the import loop handles it like any other chapter. --lang and --chapter play no
            // part here.
            jobs.push_back({"en", story->dataDir(), 1, story});
            continue;
        }
        if (n < 1 || n > 14) {
            std::fprintf(stderr, "%s: a story document is named CHAPTER<N>.txt, N from 1 to 14\n",
                         f.c_str());
            return 2;
        }
        // Without --lang, "data/fr/CHAPTER3.txt" becomes language "fr", folder "data" and chapter
        // 3. A bare "CHAPTER3.txt" has no parent folder to name a language, so its code is empty.
        std::string code = o.get("--lang", p.parent_path().filename().string());
        if (!knownLanguage(code)) return 2;
        jobs.push_back({code, p.parent_path().parent_path().string(), n, nullptr});
    }
    return 0;
}

// An empty string means failure, with the reason left in `error`; callers test the text, not
// `error`.
std::string readDocumentJson(const std::string& file, const Options& o, std::string& error) {
    auto text = Files::ReadFile(file);
    if (!text) {
        error = "cannot be read";
        return "";
    }
    StoryReadOptions options;
    options.story = o.get("--story");
    auto reading = ReadStoryDocument(*text, options, error);
    return reading ? reading->json : "";
}

// Every translation against the English chapter of its folder. Returns the error count.
int compareTranslations(const std::vector<Job>& jobs, const Options& o) {
    // Jobs are grouped by folder and chapter, so English and French chapter 3 of one folder meet
    // in one list. The map holds pointers into `jobs`, which must not change while it is in use.
    std::map<std::pair<std::string, int>, std::vector<const Job*>> byChapter;
    for (const Job& j : jobs) byChapter[{j.data, j.chapter}].push_back(&j);
    int errors = 0;
    for (const auto& [key, list] : byChapter) {
        const auto& [data, chapter] = key;
        const std::string name = "CHAPTER" + std::to_string(chapter) + ".txt";
        const fs::path englishFile = fs::path(data) / "en" / name;
        std::error_code ec;
        // A group with one job has nothing to compare, as when --lang names a single language. The
        // English file must exist as well, since it is the reference for the rest.
        if (list.size() < 2 || !fs::is_regular_file(englishFile, ec)) continue;
        std::string error;
        const std::string english = readDocumentJson(englishFile.string(), o, error);
        if (english.empty()) continue;  // reported with the English chapter itself
        for (const Job* j : list) {
            const fs::path file = fs::path(data) / j->code / name;
            if (j->code == "en" || !fs::is_regular_file(file, ec)) continue;
            const std::string other = readDocumentJson(file.string(), o, error);
            if (other.empty()) continue;
            std::vector<StoryProblem> problems;
            CompareTranslation(english, other, problems);
            for (StoryProblem& p : problems) {
                // The message gets the language and chapter in front, because the comparison
                // itself is given only the two JSON texts and knows neither.
                p.message = j->code + " chapter " + std::to_string(chapter) +
                            " differs from English: " + p.message;
                printProblem(file.string(), p);
                // A bool adds 1 for an error and 0 otherwise, so warnings are printed without
                // raising the returned count.
                errors += p.error;
            }
        }
    }
    return errors;
}

}  // namespace

int RunImport(const Options& o, Resources& content) {
    // All options are validated before the first document is read, so a refusal with exit code 2
    // leaves the output folder untouched.
    for (const char* required : {"--lang", "--data", "--out"})
        if (!o.has(required)) {
            std::fprintf(stderr, "stagebook import: %s is required\n", required);
            return 2;
        }
    std::vector<std::string> codes;
    if (o.get("--lang") == "all")
        codes = storyCodes();
    else if (knownLanguage(o.get("--lang")))
        codes.push_back(o.get("--lang"));
    else
        return 2;
    bool ok = true;
    std::vector<int> list = chapters(o, ok);
    if (!ok) return 2;
    const std::string data = o.get("--data"), out = o.get("--out");
    if (!dataFolderExists("import", data)) return 1;
    ImportOptions options;
    options.story = o.get("--story");
    bool failed = false;
    int read = 0;
    for (const std::string& code : codes) {
        for (int n : list) {
            ImportedChapter c = ImportStoryChapter(content, code, data, n, options);
            if (c.missing) {
                // With "all", gaps are expected and pass in silence; for one named language each
                // missing chapter is mentioned. Neither counts as a failure.
                if (o.get("--lang") != "all")
                    std::printf("%s: no document, skipped\n", c.file.c_str());
                continue;
            }
            // Counted before the errors are looked at: a document that exists but is broken still
            // counts as read, so the "no story document" message below is kept for folders where
            // none was found.
            ++read;
            printProblems(c, false);
            if (c.hasErrors()) {
                // A broken chapter is not written, but the loop goes on, so one run reports the
                // errors of all the chapters and still writes the good ones.
                failed = true;
                continue;
            }
            fs::path file = fs::path(out) / (TemplatePath(code, n) + ".json");
            std::error_code ec;
            fs::create_directories(file.parent_path(), ec);
            // The result of creating the folder is not examined; the write decides whether this
            // chapter failed.
            if (!Files::WriteFile(file.string(), c.result.ToJson())) {
                std::fprintf(stderr, "%s: could not write %s\n", c.file.c_str(),
                             file.string().c_str());
                failed = true;
                continue;
            }
            std::printf("%s\n", summary(c).c_str());
        }
    }
    if (read == 0) {
        std::fprintf(
            stderr,
            "stagebook import: %s holds no story document to import (CODE/CHAPTER<N>.txt)\n",
            data.c_str());
        return 1;
    }
    return failed ? 1 : 0;
}

int RunCheck(const Options& o, Resources& content) {
    std::vector<Job> jobs;
    if (int refused = checkJobs(o, jobs)) return refused;
    ImportOptions options;
    options.story = o.get("--story");
    int errors = 0, warnings = 0, checked = 0;
    IgnoredFeatures ignored;
    // What each language's chapters set, and where they read: a variable read that no
    // chapter of the story sets reads as its format's empty value, which is rarely meant.
    struct Read {
        std::string file, passage, variable, format;
    };
    std::map<std::string, std::set<std::string>> sets;
    std::map<std::string, std::vector<Read>> reads;
    // Problems are reported chapter by chapter, but sets and reads are only collected here. They
    // can be matched only after the loop, since a later chapter may set what an earlier one reads.
    for (const Job& j : jobs) {
        // A story file checked on its own is checked as it would play on its own.
        options.alone = j.story != nullptr;
        ImportedChapter c = ImportStoryChapter(content, j.code, j.data, j.chapter, options);
        if (j.story) c.file = j.story->Explain(c.file);
        if (c.missing) continue;
        ++checked;
        printProblems(c, true);
        // Notes are printed above but enter neither total.
        for (const StoryProblem& p : c.problems)
            if (!p.note) (p.error ? errors : warnings)++;
        ignored += c.ignored;
        if (!c.hasErrors()) std::printf("%s\n", summary(c).c_str());
        // Chapters of one language share a key, so a variable set in chapter 1 counts as set when
        // chapter 9 reads it. A story file on its own is keyed by its file name, which keeps its
        // variables apart from those of other stories.
        const std::string story = j.story ? c.file : j.code;
        sets[story].insert(c.result.initSets.begin(), c.result.initSets.end());
        for (const TemplatePassage& p : c.result.passages) {
            sets[story].insert(p.sets.begin(), p.sets.end());
            for (const std::string& v : p.reads)
                reads[story].push_back({c.file, p.name, v, c.result.format});
        }
    }
    for (const auto& [story, list] : reads) {
        std::set<std::string> said;
        for (const Read& r : list) {
            // `said` holds what has been reported, and insert gives false for a repeat: a passage
            // that reads the same unset variable three times gets one warning.
            if (sets[story].count(r.variable) ||
                !said.insert(r.file + r.passage + r.variable).second)
                continue;
            printProblem(r.file, {r.passage,
                                  "reads $" + r.variable +
                                      ", which nothing in the story sets: it reads as " +
                                      (r.format == "Harlowe" ? "0" : "an empty text"),
                                  false});
            ++warnings;
        }
    }
    if (checked == 0) {
        std::fprintf(
            stderr,
            "stagebook check: no story document was found to check (CODE/CHAPTER<N>.txt)\n");
        return 1;
    }
    // Runs after the chapters' own reports, so a document that cannot be read has been reported by
    // then and the comparison can skip it quietly.
    errors += compareTranslations(jobs, o);
    for (const StoryProblem& p : CheckStage(content)) {
        printProblem("characters", p);
        (p.error ? errors : warnings)++;
    }
    for (CatalogueProblem& c : CheckCatalogues(content)) {
        StoryProblem p = c.problem;
        // For a catalogue problem the passage field carries the msgid. It moves into the message
        // and is then cleared, or printProblem would label it as a passage.
        if (!p.passage.empty()) p.message = "msgid \"" + p.passage + "\": " + p.message;
        p.passage.clear();
        printProblem(c.catalogue, p);
        (p.error ? errors : warnings)++;
    }
    if (ignored.any()) std::printf("%s\n", ignored.Summary().c_str());
    std::printf("checked %d document%s: %d error%s, %d warning%s\n", checked,
                checked == 1 ? "" : "s", errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
    // Warnings alone leave the exit code at 0.
    return errors ? 1 : 0;
}

int RunConvert(const Options& o) {
    if (o.positional.size() != 2) {
        std::fprintf(stderr,
                     "stagebook convert: give the story file to read and the JSON file to write\n");
        return 2;
    }
    const std::string& in = o.positional[0];
    const std::string& out = o.positional[1];
    std::error_code ec;
    if (fs::is_directory(in, ec)) {
        std::fprintf(stderr, "%s: error: a folder, not a story file (convert reads one file)\n",
                     in.c_str());
        return 1;
    }
    // The author's source is never written over: the same name, or another name for it.
    if (fs::exists(out, ec) && fs::equivalent(in, out, ec)) {
        std::fprintf(stderr,
                     "stagebook convert: %s is the story it reads; give another file to write\n",
                     out.c_str());
        return 1;
    }
    auto text = Files::ReadFile(in);
    if (!text) {
        std::fprintf(stderr, "%s: error: %s\n", in.c_str(),
                     fs::exists(in, ec) ? "cannot be read" : "no such file");
        return 1;
    }
    StoryReadOptions options;
    options.story = o.get("--story");
    // Only convert asks for this; the other readers here pass the JSON on to code.
    options.pretty = true;
    std::string error;
    auto reading = ReadStoryDocument(*text, options, error);
    if (!reading) {
        std::fprintf(stderr, "%s: error: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    // Notes from the reader are shown as warnings and do not stop the conversion or change its
    // exit code.
    for (const std::string& note : reading->notes)
        std::fprintf(stderr, "%s: warning: %s\n", in.c_str(), note.c_str());
    if (!Files::WriteFile(out, reading->json + "\n")) {
        std::fprintf(stderr, "stagebook convert: could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}

// Prints the refusal when the code is unknown, so callers need no message of their own.
bool KnownStoryLanguage(const std::string& code) {
    return knownLanguage(code);
}

void PrintStoryProblems(const ImportedChapter& chapter, bool warnings) {
    printProblems(chapter, warnings);
}

}  // namespace sb
