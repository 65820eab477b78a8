# Thin wrappers over CMake presets; see README.md.
JOBS ?= $(shell nproc)

.PHONY: test bench deps build asan clean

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

clean:
	rm -rf build
