# Front door for people: `make play` and `make test` set up a fresh machine themselves.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
HEADLESS_ENV = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

.PHONY: all deps configure build play test bench shots asan format clean

all: build

deps:
	@./scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/stagebook

test: build
	cd $(BUILD) && $(HEADLESS_ENV) ctest --output-on-failure -j $(JOBS)

bench: build
	$(HEADLESS_ENV) ./$(BUILD)/stagebook_bench

shots: build
	mkdir -p docs/screenshots
	$(HEADLESS_ENV) ./$(BUILD)/stagebook shot --demo --out docs/screenshots/demo.png

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	cd build-asan && $(HEADLESS_ENV) ctest --output-on-failure -j $(JOBS)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan
