# Thin wrapper over the CMake presets. `make demo` runs the main job, `make test` every test.
JOBS ?= $(shell nproc)

.PHONY: demo test deps build-release build-test bench clean

deps:
	@bash scripts/deps.sh

# The XML engine is built with a profile of a training run first (NX_PGO=0 skips it).
build-release: deps
	JOBS=$(JOBS) bash scripts/build-release.sh

# A test tree configured with another compiler is configured afresh: CMake would delete its
# cache itself on the change and then lose the preset's settings (sanitizers, unity, -Werror).
build-test: deps
	@if [ -f build/test/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-14' build/test/CMakeCache.txt; then \
	  rm -rf build/test/CMakeCache.txt build/test/CMakeFiles; fi
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

demo: build-release
	@bash scripts/demo.sh build/release

# The tests run beside a Firebird server of their own on 127.0.0.1 (scripts/firebird-test-server.sh)
# and an X server of their own for the screen tests (scripts/xvfb-test-server.sh). A test program
# that fails is run once more (the leak checker's own tracer has been seen to crash at a program's
# exit); the first failure stays in the output.
test: build-test
	bash scripts/xvfb-test-server.sh bash scripts/firebird-test-server.sh ctest --preset test -j $(JOBS) --repeat until-pass:2

bench: build-release
	@bash scripts/bench.sh build/release

clean:
	rm -rf build
