# Thin wrappers over CMake presets; see README.md.
JOBS ?= $(shell nproc)

.PHONY: test bench deps build asan clean play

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

# The game in a window; on a machine without a display it says so and names the headless ways.
play: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: there is no display here (DISPLAY and WAYLAND_DISPLAY are not set)."; \
	  echo "  Without a window the game runs headless:"; \
	  echo "    build/release/busyday --headless --driver SCRIPT|-   a scripted session (see README.md)"; \
	  echo "    build/release/busyday --autoplay                     a bot plays the story"; \
	  exit 1; \
	fi
	build/release/busyday

clean:
	rm -rf build
