#include "story/chapter_paths.h"

#include <string_view>
#include <unordered_map>

namespace sb {

ChapterPaths TraceChapterPaths(const ChapterTemplate& t) {
    const std::size_t n = t.passages.size();
    ChapterPaths paths;
    paths.next.resize(n);
    paths.previous.resize(n);
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(n);
    for (std::size_t i = 0; i < n; ++i) index.emplace(t.passages[i].name, i);
    for (std::size_t i = 0; i < n; ++i) {
        // The chapter closes at an end passage: a link it has is never followed.
        if (t.passages[i].kind == PassageKind::End) continue;
        for (const std::string& target : t.passages[i].next)
            if (auto it = index.find(target); it != index.end()) {
                paths.next[i].push_back(it->second);
                paths.previous[it->second].push_back(i);
            }
    }

    auto spread = [n](std::vector<std::size_t> todo,
                      const std::vector<std::vector<std::size_t>>& along) {
        std::vector<bool> seen(n, false);
        for (std::size_t i : todo) seen[i] = true;
        while (!todo.empty()) {
            std::size_t i = todo.back();
            todo.pop_back();
            for (std::size_t j : along[i])
                if (!seen[j]) {
                    seen[j] = true;
                    todo.push_back(j);
                }
        }
        return seen;
    };
    if (auto it = index.find(t.firstPassage); !t.firstPassage.empty() && it != index.end())
        paths.reached = spread({it->second}, paths.next);
    else
        paths.reached.assign(n, true);
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < n; ++i)
        if (t.passages[i].kind == PassageKind::End || t.passages[i].mayEnd) ends.push_back(i);
    paths.canEnd = spread(std::move(ends), paths.previous);
    return paths;
}

void ReportUnreachablePassages(const ChapterTemplate& t, const ChapterPaths& paths,
                               std::vector<StoryProblem>& problems) {
    for (std::size_t i = 0; i < t.passages.size(); ++i)
        if (!paths.reached[i])
            problems.push_back(
                {t.passages[i].name, "cannot be reached from the start passage", false});
}

void ReportLostEnds(const ChapterTemplate& t, const ChapterPaths& paths,
                    std::vector<StoryProblem>& problems) {
    std::vector<std::string> lost;
    std::string anyLost;
    for (std::size_t i = 0; i < t.passages.size(); ++i) {
        if (paths.canEnd[i] || !paths.reached[i]) continue;
        if (anyLost.empty()) anyLost = t.passages[i].name;
        bool entered = paths.previous[i].empty() || t.passages[i].name == t.firstPassage;
        for (std::size_t p : paths.previous[i])
            entered = entered || (paths.canEnd[p] && paths.reached[p]);
        if (entered) lost.push_back(t.passages[i].name);
    }
    // A circle that nothing leads into (a chapter without a start) is lost as a whole.
    if (lost.empty() && !anyLost.empty()) lost.push_back(anyLost);
    if (lost.empty()) return;
    std::string message = "from here the chapter can never reach its end";
    for (std::size_t i = 1; i < lost.size(); ++i)
        message +=
            (i == 1 ? " (nor from '" : ", '") + lost[i] + "'" + (i + 1 == lost.size() ? ")" : "");
    problems.push_back({lost[0], message, true});
}

}  // namespace sb
