// Importing a long story document, beside the plainest walk of the same buffer by the
// JSON parser underneath: the importer should cost at most about twice the walk.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/static_state.h"
#include "platform/text/json_writer.h"
#include "stage/ref_script.h"
#include "story/json_parser_script.h"

namespace {

// 10,000 passages of about 300 bytes of text, two links and a few tags each.
const std::string& document() {
    static const std::string doc = [] {
        sb::JsonWriter w;
        w.BeginObject().Key("passages").BeginArray();
        const std::string body =
            "Emma: (smile) The river was quiet tonight, and the lights of the bridge trembled on "
            "the water while she waited for an answer that did not come. She counted the boats, "
            "then the stars, then her own breaths, and still the city kept its secret a little "
            "longer than she could bear.";
        for (int i = 0; i < 10000; ++i) {
            std::string n = "P" + std::to_string(i);
            std::string a = "P" + std::to_string(i + 1), b = "P" + std::to_string(i + 2);
            w.BeginObject();
            w.Key("name").String(n);
            w.Key("tags").BeginArray().String("SCHOOLRINGING").String("THINKING").EndArray();
            w.Key("text").String(body + "\n\n[[Go on|" + a + "]]\n[[Wait|" + b + "]]");
            w.Key("links").BeginArray();
            w.BeginObject().Key("name").String("Go on|" + a).Key("link").String(a).EndObject();
            w.BeginObject().Key("name").String("Wait|" + b).Key("link").String(b).EndObject();
            w.EndArray();
            w.Key("pid").String(std::to_string(i + 1));
            w.EndObject();
        }
        w.EndArray().EndObject();
        return w.str();
    }();
    return doc;
}

// Reads every member the importer reads, and nothing more.
std::size_t walk(simdjson::dom::parser& parser, const std::string& doc) {
    simdjson::dom::element root = parser.parse(doc);
    std::size_t bytes = 0;
    for (simdjson::dom::element p : root["passages"].get_array()) {
        bytes += std::string_view(p["name"]).size();
        bytes += std::string_view(p["text"]).size();
        for (simdjson::dom::element t : p["tags"].get_array()) bytes += std::string_view(t).size();
        for (simdjson::dom::element l : p["links"].get_array())
            bytes += std::string_view(l["name"]).size();
    }
    return bytes;
}

void BM_PlainWalkOf10000Passages(benchmark::State& state) {
    const std::string& doc = document();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        benchmark::DoNotOptimize(walk(parser, doc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_PlainWalkOf10000Passages)->Unit(benchmark::kMillisecond);

// The same walk as a one-off import does it: a parser made for this one document.
void BM_PlainWalkOf10000PassagesFreshParser(benchmark::State& state) {
    const std::string& doc = document();
    for (auto _ : state) {
        simdjson::dom::parser parser;
        benchmark::DoNotOptimize(walk(parser, doc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_PlainWalkOf10000PassagesFreshParser)->Unit(benchmark::kMillisecond);

void BM_ImportOf10000Passages(benchmark::State& state) {
    const std::string& doc = document();
    sb::StaticState::ResetAll();
    sb::Engine engine;
    engine.CreateObject("Stage")->AddComponent<sb::RefScript>();
    auto* importer = engine.CreateObject("Importer")->AddComponent<sb::JsonParserScript>();
    for (auto _ : state) {
        // The importer takes the fetched text over; the copy stands for the fetch.
        state.PauseTiming();
        std::string text = doc;
        state.ResumeTiming();
        sb::JsonParserScript::_data = sb::JsonDocument::Parse(std::move(text));
        importer->parent = importer->passageParent();
        importer->GetPassages();
        benchmark::DoNotOptimize(importer->nodes().size());
        state.PauseTiming();
        importer->parent->Destroy();
        engine.Step(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ImportOf10000Passages)->Unit(benchmark::kMillisecond);

}  // namespace
