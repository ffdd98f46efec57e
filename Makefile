# Vexlora: build, test and run.
#   make test            install what is missing, build, run the whole suite
#   make test-sanitize   the same suite built with AddressSanitizer and UBSan
#   make test-tsan       the model and reader tests (the passes on all cores) under ThreadSanitizer
#   make test-whole      every test program run once, whole, without ctest
#   make run [FILE=...]  start the program on a generated sample gear (or on FILE)
#   make bench           build the load benchmark (see README)
#   make fuzz            build the readers' fuzz targets with clang and run each FUZZ_SECONDS
#   make format          lay out the sources; make format-check fails where one differs

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# GL tests need a display; run everything under a private X server when none is there.
XVFB := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")

# make fuzz: seconds per target, targets run side by side, and extra libFuzzer flags (FUZZ_FLAGS,
# e.g. -fork=1 -ignore_crashes=1 to keep going after a finding); FUZZ_TARGETS="a b" runs only
# those targets and FUZZ_SKIP="a b" leaves those out.
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= $(JOBS)
FUZZ_FLAGS   ?=
FUZZ_TARGETS ?=
FUZZ_SKIP    ?=

.PHONY: all deps configure configure-sanitize configure-tsan configure-fuzz build test test-whole \
	test-sanitize test-tsan fuzz fuzz-seeds run bench format format-check clean

all: build

deps:
	@bash scripts/install-deps.sh

# A build folder is configured when it is new, and again whenever CMAKE_ARGS is given, so the
# arguments also reach a folder that exists already.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 300

# ctest runs every test in a process of its own; here each program runs all its tests in one.
test-whole: build
	$(XVFB) bash scripts/run-test-programs.sh $(BUILD) $(JOBS)

configure-sanitize: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then \
	  cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=address,undefined \
	    -DVX_BENCH=OFF $(CMAKE_ARGS); fi

test-sanitize: configure-sanitize
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  $(XVFB) bash $(CURDIR)/scripts/sanitized-ctest.sh --output-on-failure -j $(JOBS) --timeout 600

# The test programs of the model and of the readers, whose passes run on the worker pool, built
# optimised under ThreadSanitizer (GCC) in their own folder; only their tests run.
TSAN_TESTS := vx_model_tests vx_import_tests

configure-tsan: deps
	@if [ ! -f $(TSAN_BUILD)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then \
	  cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=thread \
	    -DVX_BENCH=OFF $(CMAKE_ARGS); fi

test-tsan: configure-tsan
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_BUILD) && \
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L '^(model|import)$$'

# The fuzz targets build with clang in their own folder; their seeds come from the fixtures of the
# reader tests and the generators of the normal build (fuzz/make_seeds.sh).
configure-fuzz: deps
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then \
	  cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_ARGS); fi

fuzz-seeds: configure configure-fuzz
	cmake --build $(BUILD) -j $(JOBS) --target vx_import_tests vx_publish_tests vx_elements_tests \
	  vx_make_sample vx_make_torus
	bash fuzz/make_seeds.sh $(BUILD) $(FUZZ_BUILD)

fuzz: fuzz-seeds
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_SKIP="$(FUZZ_SKIP)" bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_FLAGS)

# The sample model is generated the first time; FILE=path opens another file instead.
SAMPLE := $(BUILD)/samples/gear.stl

$(SAMPLE): | build
	@mkdir -p $(dir $(SAMPLE))
	$(BUILD)/src/app/vx_make_sample $(SAMPLE)

run: build $(SAMPLE)
	$(BUILD)/src/app/vexlora "$(or $(FILE),$(SAMPLE))"

bench: build
	@echo "Benchmark: bench/make_torus.sh $(BUILD) writes the test meshes; $(BUILD)/bench/vx_loadbench [--phases] FILE... loads them; bench/compare.sh $(BUILD) compares with admesh and assimp"

SOURCES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'fuzz/*.cpp' 'fuzz/*.h')

format:
	@clang-format -i $(SOURCES)

# Fails when a source differs from the layout `make format` gives it.
format-check:
	@clang-format --dry-run -Werror $(SOURCES) && echo "The sources keep the project layout."

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
