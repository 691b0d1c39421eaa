// The ways through a chapter: what the start reaches, and the one message at the passages
// where the way to the end is lost, whatever order the passages are written in.
#include <gtest/gtest.h>

#include <algorithm>

#include "story/chapter_paths.h"

using namespace sb;

namespace {

// "Start>A,B B>CHAPTEREND ..." : each passage and where it leads; CHAPTEREND ends.
ChapterTemplate chapterOf(const std::string& outline, const std::string& start, bool reversed) {
    // Splits the outline at spaces into passages, and each passage at '>' and ',' into its name
    // and links: "Start>A,B" becomes the passage Start with the links A and B.
    ChapterTemplate t;
    // The start is kept by name and not by position, so reversing the passages later does not move
    // it.
    t.firstPassage = start;
    std::size_t pos = 0;
    while (pos < outline.size()) {
        std::size_t space = outline.find(' ', pos);
        // The last item has no space after it and runs to the end of the outline. The position is
        // then set to the outline's size, which ends the loop.
        std::string item =
            outline.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
        pos = space == std::string::npos ? outline.size() : space + 1;
        TemplatePassage p;
        std::size_t arrow = item.find('>');
        // Without an arrow the search gives npos, so the whole item is the name and the passage
        // keeps no links. This is how a dead end such as X is written.
        p.name = item.substr(0, arrow);
        if (arrow != std::string::npos)
            for (std::size_t at = arrow + 1; at <= item.size();) {
                std::size_t comma = item.find(',', at);
                // After the last link the comma position is the item's size, so the next start
                // lies one past it and the loop ends.
                if (comma == std::string::npos) comma = item.size();
                p.next.push_back(item.substr(at, comma - at));
                at = comma + 1;
            }
        p.kind = p.name == "CHAPTEREND" ? PassageKind::End : PassageKind::Plain;
        t.passages.push_back(std::move(p));
    }
    if (reversed) std::reverse(t.passages.begin(), t.passages.end());
    return t;
}

// Each outline is traced in both orders. A passage counts as lost when it can be reached but
// cannot reach the end, and one error covers all such passages. In "two dead branches" B and C are
// where the way is lost: the error sits at B and mentions C, while X and Y beyond them are not
// listed.
TEST(ChapterPaths, TheWayToTheEndIsReportedWhereItIsLostOnce) {
    struct Case {
        const char* what;
        const char* outline;
        const char* start;
        const char* lostAt;  // the passage of the one error, or "" for none
        const char*
            lostMessage;  // its message after "from here the chapter can never reach its end"
        std::vector<std::string> unreachable;
    } cases[] = {
        {"a chain to the end", "Start>A A>B B>CHAPTEREND CHAPTEREND", "Start", "", "", {}},
        {"a choice into a circle",
         "Start>A A>B,C B>CHAPTEREND C>D D>C CHAPTEREND",
         "Start",
         "C",
         "",
         {}},
        {"two dead branches",
         "Start>A,B,C A>CHAPTEREND B>X C>Y X Y>C CHAPTEREND",
         "Start",
         "B",
         " (nor from 'C')",
         {}},
        {"no end at all", "Start>A A>B B>A", "Start", "Start", "", {}},
        {"a link to no passage leads nowhere",
         "Start>A,Gone A>CHAPTEREND CHAPTEREND",
         "Start",
         "",
         "",
         {}},
        {"unreachable passages are warned, not lost",
         "Start>CHAPTEREND X>CHAPTEREND Y>Y CHAPTEREND",
         "Start",
         "",
         "",
         {"X", "Y"}},
        {"a circle with no start", "A>B B>A", "", "A", "", {}},
    };
    // The reversed run guards against an answer that depends on a passage being written before the
    // ones it leads to.
    for (const Case& c : cases)
        for (bool reversed : {false, true}) {
            const ChapterTemplate t = chapterOf(c.outline, c.start, reversed);
            std::vector<StoryProblem> problems;
            // The trace is made once, and both reporters read it and append to the same list of
            // problems.
            const ChapterPaths paths = TraceChapterPaths(t);
            ReportUnreachablePassages(t, paths, problems);
            ReportLostEnds(t, paths, problems);
            const std::string where = std::string(c.what) + (reversed ? ", reversed" : "");
            std::vector<std::string> unreachable;
            std::vector<const StoryProblem*> lost;
            for (const StoryProblem& p : problems) {
                // Problems are sorted by their text. Whatever is not the unreachable message
                // counts as a lost end, so an unexpected problem fails the checks below.
                if (p.message == "cannot be reached from the start passage")
                    unreachable.push_back(p.passage);
                else
                    lost.push_back(&p);
            }
            // The reporting order may follow the order of the passages, so the names are sorted to
            // compare equal in both runs.
            std::sort(unreachable.begin(), unreachable.end());
            EXPECT_EQ(unreachable, c.unreachable) << where;
            // No passage is named when the first character is the terminating zero, and then there
            // must be no error at all.
            if (!*c.lostAt) {
                EXPECT_TRUE(lost.empty())
                    << where << ": " << (lost.empty() ? "" : lost[0]->message);
                continue;
            }
            // An assertion, because the checks after it read the first element.
            ASSERT_EQ(lost.size(), 1u) << where;
            EXPECT_TRUE(lost[0]->error) << where;
            // With the passages reversed another passage may be the first one lost, so only the
            // number of errors and their severity are checked there.
            if (!reversed) {
                EXPECT_EQ(lost[0]->passage, c.lostAt) << where;
                EXPECT_EQ(
                    lost[0]->message,
                    std::string("from here the chapter can never reach its end") + c.lostMessage)
                    << where;
            }
        }
}

}  // namespace
