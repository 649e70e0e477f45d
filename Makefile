# Thin wrapper over the CMake presets. `make demo` runs the main job, `make test` every test.
JOBS ?= $(shell nproc)

.PHONY: demo test deps build-release build-release-roads build-test bench clean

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

# The release tree's module and host (and the product's libraries outside them) for the
# driver's roads under make test, built as make demo builds them but without the profile where
# the tree has none, with warnings as errors, and the benchmark programs for the speed guard.
# Then every source of the product compiles on its own with the same flags
# (scripts/compiles-alone.py: a source that compiles only beside the others of its unity batch
# fails here; sources unchanged since they last did are not compiled again).
build-release-roads: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target nx_product nx_benches
	python3 scripts/compiles-alone.py --jobs $(JOBS)

demo: build-release
	@bash scripts/demo.sh build/release

# The tests run beside a Firebird server of their own on 127.0.0.1 (scripts/firebird-test-server.sh)
# and an X server of their own for the screen tests (scripts/xvfb-test-server.sh); without either
# the run fails, unless NX_TESTS_WITHOUT_SERVERS=1 says the machine cannot run them. Each test
# program runs once: any failure fails the run. CTest runs one test program more than JOBS: the
# tests that take turns on the display mostly wait, and the others keep every processor busy
# beside them (CMakeLists.txt). Then the driver's two roads on the release tree,
# and the speed guard (scripts/bench-guard.sh): every benchmark row with a goal in a short form,
# failing when a ratio is more than twice its goal.
test: build-test build-release-roads
	bash scripts/xvfb-test-server.sh bash scripts/firebird-test-server.sh ctest --preset test -j $$(( $(JOBS) + 1 ))
	bash scripts/xvfb-test-server.sh bash scripts/release-roads.sh build/release
	bash scripts/xvfb-test-server.sh bash scripts/bench-guard.sh build/release

bench: build-release
	@bash scripts/bench.sh build/release

clean:
	rm -rf build
