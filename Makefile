# Vexlora: build, test and run.
#   make test            install what is missing, build, run the whole suite
#   make test-sanitize   the same suite built with AddressSanitizer and UBSan
#   make run [FILE=...]  start the program on a generated sample gear (or on FILE)
#   make bench           build the load benchmark (see README)
#   make format          lay out the sources; make format-check fails where one differs

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# GL tests need a display; run everything under a private X server when none is there.
XVFB := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")

.PHONY: all deps configure configure-sanitize build test test-sanitize run bench format format-check clean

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

configure-sanitize: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then \
	  cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=address,undefined \
	    -DVX_BENCH=OFF $(CMAKE_ARGS); fi

test-sanitize: configure-sanitize
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 600

# The sample model is generated the first time; FILE=path opens another file instead.
SAMPLE := $(BUILD)/samples/gear.stl

$(SAMPLE): | build
	@mkdir -p $(dir $(SAMPLE))
	$(BUILD)/src/app/vx_make_sample $(SAMPLE)

run: build $(SAMPLE)
	$(BUILD)/src/app/vexlora "$(or $(FILE),$(SAMPLE))"

bench: build
	@echo "Benchmark: bench/make_torus.sh $(BUILD) writes the test meshes; $(BUILD)/bench/vx_loadbench [--phases] FILE... loads them; bench/compare.sh $(BUILD) compares with admesh and assimp"

SOURCES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')

format:
	@clang-format -i $(SOURCES)

# Fails when a source differs from the layout `make format` gives it.
format-check:
	@clang-format --dry-run -Werror $(SOURCES) && echo "The sources keep the project layout."

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
