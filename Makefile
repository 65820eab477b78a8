# Thin wrappers over CMake presets; see README.md.
JOBS ?= $(shell nproc)

.PHONY: test bench deps build asan clean play arm64 test-arm64 fuzz crash-trials

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test: build
	ctest --preset release -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	build/release/bench/busyday_bench

# The arm64 (phone-class) build with Debian's cross compiler and :arm64 libraries, and its tests and
# the story under qemu-aarch64. ARM64_TARGETS narrows what is built (and so what ctest runs).
ARM64_TARGETS ?= all

arm64: deps
	@tools/install-deps-arm64.sh
	cmake --preset arm64
	cmake --build --preset arm64 -j $(JOBS) --target $(ARM64_TARGETS)

test-arm64: build arm64
	JOBS=$(JOBS) tools/test-arm64.sh

# The game in a window; on a machine without a display it says so and lets the bot play the story
# headless from a fresh install (in a folder of its own, so a player's progress is not touched).
play: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: there is no display here (DISPLAY and WAYLAND_DISPLAY are not set)."; \
	  echo "  The bot plays the story headless instead; build/release/busyday --headless --driver SCRIPT"; \
	  echo "  runs a scripted session (see README.md)."; \
	  exec build/release/busyday --headless --autoplay --reset --data-dir "$${TMPDIR:-/tmp}/busyday-play"; \
	fi; \
	exec build/release/busyday

# The four fuzz targets side by side (clang's libFuzzer, installed here), FUZZ_SECONDS each (600).
FUZZ_SECONDS ?= 600
fuzz: deps
	JOBS=$(JOBS) tools/fuzz.sh $(FUZZ_SECONDS)

# The game killed at random moments of random progress sessions; the store must hold what was acknowledged.
CRASH_TRIALS ?= 200
crash-trials: build
	build/release/crash_trials --trials $(CRASH_TRIALS)

clean:
	rm -rf build
