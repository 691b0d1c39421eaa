// The cost of the frame loop itself: one Step over a thousand idle components.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"

namespace {

struct Idle : sb::Component {
    void Update() override {}
};

void BM_EmptyStepWith1000IdleComponents(benchmark::State& state) {
    sb::Engine engine;
    sb::SceneObject* root = engine.CreateObject("root");
    for (int i = 0; i < 1000; ++i) root->AddChild("o" + std::to_string(i))->AddComponent<Idle>();
    engine.Step(1.0 / 60);  // their Start runs here, not in the loop
    for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_EmptyStepWith1000IdleComponents);

}  // namespace
