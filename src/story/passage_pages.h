// A long passage text cut into pages that each fit the text box, at sentence ends where it
// can and at word ends where it must. Knows nothing of the screen: whether a piece fits is
// the caller's question, answered by the layout that draws it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sb {

// The pages of `text`, in reading order; one page, the text as it stands, when it fits
// whole. `rightToLeft`: the text is stored in display order (shaped Arabic), each line
// read from its right end, so a page takes the words at the right end of a paragraph
// first. A single word that does not fit on its own still makes a page.
std::vector<std::string> PagesOf(const std::string& text, bool rightToLeft,
                                 const std::function<bool(const std::string&)>& fits);

}  // namespace sb
