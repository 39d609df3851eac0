# The two commands of the README: `make run` and `make test`; `make package` builds the Debian package.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 180
DESIGNER_FUZZ_SECONDS ?= 600
CMAKE_GEN  := -G Ninja

.PHONY: deps build run test test-asan test-asan-designer fuzz fuzz-designer bench package package-deps package-check \
        windows-check clean

deps:
	@bash tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/vornbuilder

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The sanitizer build of the skin document, the designer and the inspector only, with the designer action
# fuzzer's fixed seeds (what CI runs after the tests).
$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON

test-asan-designer: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target test_designer designer_fuzz vorn
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -R '^designer'

# Random seeds for the designer action fuzzer, under the sanitizers, for DESIGNER_FUZZ_SECONDS; a failure
# prints its seed and the shortest list of steps that still fails.
fuzz-designer: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target designer_fuzz
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(ASAN_BUILD)/tests/designer_fuzz --seconds $(DESIGNER_FUZZ_SECONDS)

# The Debian package, written into $(BUILD) by CPack (packaging/CMakeLists.txt); built from the same build
# folder as `make test`, so after the tests it only installs and packs.
package-deps:
	@bash tools/install-deps.sh package

package: build package-deps
	cmake --build $(BUILD) --target package

# What CI checks after the tests: the package's contents, lintian, the programs run from an unpacked copy;
# and that the platform layer parses for Windows.
package-check: package
	bash tools/check-package.sh $(BUILD)

windows-check: package-deps
	bash tools/check-windows-syntax.sh

# Long fuzz runs, separate from the test suite (which only replays the corpora).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON -DVORN_GUI=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVORN_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	for b in $(BENCH_BUILD)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
