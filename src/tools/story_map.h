// The story map of a chapter, as a graph drawing: one node per passage with its name,
// speaker and the first words of its text; scene changes as location boxes with their
// place and characters; change rooms, the start and the ends marked; options as edges
// labelled with their text, paid ones in gold with their price. Passages the start never
// reaches are greyed, and those from which no end can be reached are outlined in red.
#pragma once

#include <string>

#include "story/chapter_shape.h"
#include "story/chapter_template.h"
#include "tools/graph_drawing.h"

namespace sb {

GraphDrawing BuildStoryMap(const ChapterTemplate& chapter, const ChapterShape& shape);

// The first words of a passage text, at most `maxChars` characters, "…" where it was cut.
// Text stored in display order (shaped Arabic) starts at its right end: its first words
// are taken from there, and the result is held left to right as it was stored, so a
// drawing shows it as the game does.
std::string Excerpt(const std::string& text, std::size_t maxChars);

// Whether the text holds Arabic letters in their presentation forms, the form in which
// shaped text is stored in display order.
bool IsDisplayOrder(const std::string& text);

}  // namespace sb
