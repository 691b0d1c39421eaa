// Lays out a directed graph in layers and draws it to an SVG or PNG file. The graph is
// described by its nodes, edges and their drawing attributes (the attribute names of the
// DOT language: "shape", "fillcolor", "penwidth", ...); labels are HTML-like labels, so a
// label can mix bold, colour and sizes. This is the only place that knows the layout
// library.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sb {

using DrawingAttributes = std::vector<std::pair<std::string, std::string>>;

struct DrawingNode {
    std::string id;
    std::string label;  // HTML-like label; empty for the id as the label
    DrawingAttributes attributes;
    // Where the node's centre stands, in points, y upwards. When every node has one, the
    // drawing keeps them and only draws (in time proportional to the graph), as SVG only;
    // otherwise the layout library lays the graph out in layers.
    std::optional<std::pair<double, double>> position;
};

struct DrawingEdge {
    std::string from, to;
    std::string label;  // HTML-like label; empty for none
    DrawingAttributes attributes;
};

struct GraphDrawing {
    std::string label;                    // HTML-like label of the whole graph; empty for none
    DrawingAttributes graph, node, edge;  // defaults for the graph, every node, every edge
    std::vector<DrawingNode> nodes;
    std::vector<DrawingEdge> edges;
};

enum class DrawingFormat { Svg, Png };

// The format a file name asks for by its extension (".svg", ".png", any letter case).
std::optional<DrawingFormat> DrawingFormatOf(const std::string& file);

// Lays the graph out and writes it; false, with `error` saying why, when that fails.
bool DrawGraph(const GraphDrawing& drawing, DrawingFormat format, const std::string& file,
               std::string& error);

// Text made safe inside an HTML-like label: &, <, >, " and ' as entities.
std::string HtmlLabelText(const std::string& text);

}  // namespace sb
