// What one poll of the core costs, natively, through the fake backend: time per poll and heap
// allocations per poll, resting, flashing and measuring.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "app/main_form.h"
#include "app/program.h"
#include "fake/fake_backend.h"
#include "locator/marker_form.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct Scenario {
    const char* settings;
    bool moving;
};

void RunPolls(benchmark::State& state, const Scenario& scenario) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-bench-XXXXXX").string();
    const std::filesystem::path root = mkdtemp(pattern.data());
    {
        fake::FakeSystem system(root);
        fake::FakeToolkit kit(system);
        const auto dataDir =
            system.Native(system.Folder(platform::Folder::Documents) + "\\ユウナギ堂\\QuillmarkData");
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir / "Settei.ini", std::ios::binary) << scenario.settings;
        Program program(kit, system);
        program.Start();
        std::uint32_t tick = system.now;
        long polls = 0;
        const long before = allocations;
        for (auto _ : state) {
            tick += 100;
            system.now = tick;
            if (scenario.moving) system.cursor.x = (system.cursor.x + 7) % 1000;
            bool done = true;
            markerForm->PollOnIdle(done);
            ++polls;
        }
        state.counters["allocs/poll"] =
            static_cast<double>(allocations - before) / static_cast<double>(polls);
    }
    std::filesystem::remove_all(root);
}

void PollResting(benchmark::State& state) {
    RunPolls(state, {"[TimeTenmetu]\r\nTime=600\r\n", false});
}
void PollFlashing(benchmark::State& state) {
    RunPolls(state, {"[TimeTenmetu]\r\nTime=0\r\n", false});
}
void PollMoving(benchmark::State& state) {
    RunPolls(state, {"[UseMoveLength]\r\nEnable=1\r\n", true});
}
void PollMeasuringAtRest(benchmark::State& state) {
    RunPolls(state, {"[UseMoveLength]\r\nEnable=1\r\n", false});
}

BENCHMARK(PollResting);
BENCHMARK(PollFlashing);
BENCHMARK(PollMoving);
BENCHMARK(PollMeasuringAtRest);

}  // namespace

BENCHMARK_MAIN();
