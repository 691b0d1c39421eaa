# Front door for people: `make play` and `make test` set up a fresh machine themselves.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
HEADLESS_ENV = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

.PHONY: all deps configure build play test bench shots asan fuzz crash-test format clean web web-deps web-test

all: build

deps:
	@./scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# The game alone: the command and the chapter templates it plays, not the tests or the
# benchmarks.
play: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target stagebook story_templates
	./$(BUILD)/stagebook

test: build
	cd $(BUILD) && $(HEADLESS_ENV) ctest --output-on-failure -j $(JOBS)

bench: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target stagebook_bench
	$(HEADLESS_ENV) ./$(BUILD)/stagebook_bench

shots: build
	mkdir -p docs/screenshots
	$(HEADLESS_ENV) ./$(BUILD)/stagebook shot --demo --out docs/screenshots/demo.png
	./$(BUILD)/stagebook map --chapter 1 --out docs/screenshots/map-chapter1.png
	$(HEADLESS_ENV) ./$(BUILD)/stagebook shot --stage BOSTON --chars Emma,Stephen --out docs/screenshots/stage-boston.png
	$(HEADLESS_ENV) ./$(BUILD)/stagebook shot --stage CAFEB --chars Chris,Nataly --out docs/screenshots/stage-cafeb.png
	$(HEADLESS_ENV) ./$(BUILD)/stagebook shot --stage LIBRARY --chars Samantha,Simon --out docs/screenshots/stage-library.png
	$(HEADLESS_ENV) ./$(BUILD)/stagebook shot --stage ROOMN --chars Nick,Oliver --size 1200x1600 --out docs/screenshots/stage-roomn-3x4.png
	for s in typing typing-ar branch branch-ar splash splash-ar change-room change-room-ar settings settings-ar main-menu-ar shop-cross-promotion shop-cross-promotion-ar reading reading-ar history text-150-ar contrast captions; do \
	  $(HEADLESS_ENV) ./$(BUILD)/stagebook shot --script docs/screenshots/scripts/$$s.txt --out docs/screenshots/$$s.png || exit 1; \
	done
	$(HEADLESS_ENV) ./$(BUILD)/stagebook shot --script docs/screenshots/scripts/branch.txt --size 1200x1600 --out docs/screenshots/branch-3x4.png
	for size in 1080x1920:9x16 1200x1920:0.625 1200x1600:3x4; do \
	  for s in main-menu-banner settings-ads; do \
	    $(HEADLESS_ENV) ./$(BUILD)/stagebook shot --script docs/screenshots/scripts/$$s.txt --size $${size%%:*} --out docs/screenshots/$$s-$${size##*:}.png || exit 1; \
	  done; \
	done
	$(HEADLESS_ENV) STAGEBOOK_SHOTS_DIR=$(CURDIR)/docs/screenshots ./$(BUILD)/stagebook_tests --gtest_filter='MainSceneShots.*:LoadSceneShots.*'

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	cd build-asan && $(HEADLESS_ENV) LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp ctest --output-on-failure -j $(JOBS)

# libFuzzer targets, built with clang and the sanitizers, FUZZ_SECONDS each.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DSTAGEBOOK_FUZZ=ON -DSTAGEBOOK_TESTS=OFF -DSTAGEBOOK_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	./scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# Scripted play killed at random moments: CRASH_TRIALS trials on a real store.
CRASH_TRIALS ?= 300
crash-test: build
	$(HEADLESS_ENV) ./$(BUILD)/stagebook_crash_test --trials $(CRASH_TRIALS)

# The game in the browser, into $(WEB_BUILD): the page, stagebook.js, .wasm and .data. The
# libraries come from scripts/install-web-deps (once per machine); the chapter templates from
# the desktop build.
WEB_BUILD ?= build-web
WEB_DEPS ?= $(HOME)/.cache/stagebook-web
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web-deps:
	@STAGEBOOK_WEB_DEPS=$(WEB_DEPS) JOBS=$(JOBS) ./scripts/install-web-deps

web: deps configure web-deps
	cmake --build $(BUILD) -j $(JOBS) --target story_templates
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DSTAGEBOOK_WEB_SYSROOT=$(WEB_DEPS)/sysroot -DSTAGEBOOK_GENERATED_CONTENT_DIR=$(CURDIR)/$(BUILD)/content >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves $(WEB_BUILD) on 127.0.0.1 and plays it in headless Chromium.
web-test: web build
	node scripts/web-test.mjs --build $(WEB_BUILD) --native $(BUILD)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan $(FUZZ_BUILD)
