#include "tools/graph_drawing.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/storage/files.h"

// The plugins are linked in and handed to the context directly, so drawing needs neither
// the plugin configuration that the graphviz tools install nor a search of the disk.
extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_neato_layout_LTX_library;
extern gvplugin_library_t gvplugin_core_LTX_library;
extern gvplugin_library_t gvplugin_pango_LTX_library;
}

namespace sb {
namespace {

lt_symlist_t kPlugins[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {"gvplugin_pango_LTX_library", &gvplugin_pango_LTX_library},
    {nullptr, nullptr},
};
lt_symlist_t kPlacedPlugins[] = {
    {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {nullptr, nullptr},
};

// The C interface takes writable strings; it copies what it keeps.
char* writable(const std::string& s) {
    return const_cast<char*>(s.c_str());
}

void declare(Agraph_t* g, int kind, const DrawingAttributes& defaults) {
    for (const auto& [name, value] : defaults) agattr(g, kind, writable(name), writable(value));
}

// Attributes are declared with an empty default the first time an object uses them.
void apply(Agraph_t* g, void* object, int kind, const DrawingAttributes& attributes) {
    for (const auto& [name, value] : attributes) {
        if (!agattr(g, kind, writable(name), nullptr))
            agattr(g, kind, writable(name), writable(""));
        agset(object, writable(name), writable(value));
    }
}

void setHtmlLabel(Agraph_t* g, void* object, int kind, const std::string& label) {
    if (label.empty()) return;
    if (!agattr(g, kind, writable("label"), nullptr))
        agattr(g, kind, writable("label"), writable(""));
    char* html = agstrdup_html(g, writable(label));
    agset(object, writable("label"), html);
    agstrfree(g, html);
}

// The library's own messages are gathered for the error, not printed.
std::string libraryMessages;
int gatherMessage(char* message) {
    libraryMessages += message;
    return 0;
}

std::string lastMessage() {
    std::string m = libraryMessages;
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

struct GraphCloser {
    void operator()(Agraph_t* g) const { agclose(g); }
};

}  // namespace

std::optional<DrawingFormat> DrawingFormatOf(const std::string& file) {
    std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string ext = file.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == "svg") return DrawingFormat::Svg;
    if (ext == "png") return DrawingFormat::Png;
    return std::nullopt;
}

std::string HtmlLabelText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool DrawGraph(const GraphDrawing& d, DrawingFormat format, const std::string& file,
               std::string& error) {
    libraryMessages.clear();
    agseterr(AGERR);
    agseterrf(gatherMessage);
    // One context for the process: the text plugin keeps a pointer to the last font name,
    // which lives in the context's font table, so a context freed and made again would
    // leave it pointing at freed memory.
    static GVC_t* layered = gvContextPlugins(kPlugins, 0);
    static GVC_t* placedOnly = gvContextPlugins(kPlacedPlugins, 0);
    const bool placed = !d.nodes.empty() &&
                        std::all_of(d.nodes.begin(), d.nodes.end(),
                                    [](const DrawingNode& n) { return n.position.has_value(); });
    // A drawing whose places are given measures its labels by the library's estimate, not
    // by laying each one out in the font: a map of any size draws in proportion to it.
    // A picture of a map this size would pass what a PNG can hold; SVG has no such limit.
    if (placed && format == DrawingFormat::Png) {
        error = "a graph of " + std::to_string(d.nodes.size()) +
                " nodes is too big for a PNG picture: draw it as SVG (a .svg file)";
        return false;
    }
    GVC_t* gvc = placed ? placedOnly : layered;
    if (!gvc) {
        error = "the graph layout could not start";
        return false;
    }
    std::string drawn;
    {
        std::unique_ptr<Agraph_t, GraphCloser> g(agopen(writable("map"), Agdirected, nullptr));
        declare(g.get(), AGRAPH, d.graph);
        declare(g.get(), AGNODE, d.node);
        declare(g.get(), AGEDGE, d.edge);
        setHtmlLabel(g.get(), g.get(), AGRAPH, d.label);
        if (placed) {
            // Straight edges between the given places: nothing is laid out again.
            agattr(g.get(), AGRAPH, writable("splines"), writable("line"));
            agattr(g.get(), AGNODE, writable("pos"), writable(""));
        }
        for (const DrawingNode& n : d.nodes) {
            Agnode_t* node = agnode(g.get(), writable(n.id), 1);
            apply(g.get(), node, AGNODE, n.attributes);
            setHtmlLabel(g.get(), node, AGNODE, n.label);
            if (placed) {
                char pos[64];
                std::snprintf(pos, sizeof pos, "%.1f,%.1f!", n.position->first, n.position->second);
                agset(node, writable("pos"), pos);
            }
        }
        for (const DrawingEdge& e : d.edges) {
            Agnode_t* from = agnode(g.get(), writable(e.from), 0);
            Agnode_t* to = agnode(g.get(), writable(e.to), 0);
            if (!from || !to) continue;
            // A name given to each edge keeps two options between the same passages apart.
            std::string key = std::to_string(&e - d.edges.data());
            Agedge_t* edge = agedge(g.get(), from, to, writable(key), 1);
            apply(g.get(), edge, AGEDGE, e.attributes);
            setHtmlLabel(g.get(), edge, AGEDGE, e.label);
        }
        if (gvLayout(gvc, g.get(), placed ? "nop" : "dot") != 0) {
            error = "the graph could not be laid out: " + lastMessage();
        } else {
            const char* renderer = format == DrawingFormat::Svg ? "svg" : "png:cairo";
            char* data = nullptr;
            unsigned int length = 0;
            if (gvRenderData(gvc, g.get(), renderer, &data, &length) != 0 || !data)
                error = "the graph could not be drawn: " + lastMessage();
            else
                drawn.assign(data, length);
            if (data) gvFreeRenderData(data);
            gvFreeLayout(gvc, g.get());
        }
    }
    agseterrf(nullptr);
    if (drawn.empty()) {
        if (error.empty()) error = "the graph could not be drawn";
        return false;
    }
    if (!Files::WriteFile(file, drawn)) {
        error = "could not write " + file;
        return false;
    }
    return true;
}

}  // namespace sb
