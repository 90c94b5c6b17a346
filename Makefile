# Thin wrapper around the CMake build in build/.
BUILD ?= build
CMAKE ?= cmake
CTEST ?= ctest
# Companions a target asks for by name: a missing package then stops the
# configure instead of leaving the companion out.
WANT ?=
# Build jobs: the machine's cores unless JOBS says otherwise, never an
# unbounded make -j.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_FLAGS = --parallel $(JOBS)
# CMake's makefiles call make again in each directory; without this GNU
# make prints every directory it enters and leaves.
MAKEFLAGS += --no-print-directory
export MAKEFLAGS

.PHONY: all configure run test bench preview web clean

all: configure
	$(CMAKE) --build $(BUILD) $(BUILD_FLAGS)

configure:
	$(CMAKE) -S . -B $(BUILD) $(WANT)

# Builds only conicarr; leaves conicarr.arr in the repository root.
run: configure
	$(CMAKE) --build $(BUILD) $(BUILD_FLAGS) --target conicarr_program
	"$(abspath $(BUILD))/conicarr"

test: WANT += -DCONICARR_TESTS=ON
test: all
	$(CTEST) --test-dir $(BUILD) --output-on-failure

bench: WANT += -DCONICARR_BENCH=ON
bench: all
	bash bench/run_bench.sh $(BUILD)

# The array and its pictures, in the repository root; the animation needs
# giflib, and without it the preview says so and writes the three PNGs.
preview: WANT += -DCONICARR_VIEW=ON
preview: configure
	$(CMAKE) --build $(BUILD) $(BUILD_FLAGS) --target preview

# The page that draws the tunnel in a browser, built by Debian's emscripten
# (whose tools look for their node modules in NODE_PATH) into
# $(WEB_BUILD)/page, to be served as it is, and into one file that runs
# opened from disk, $(WEB_BUILD)/conicarr-tunnel.html; installs nothing.
WEB_BUILD ?= build-web
EMCMAKE ?= emcmake
web:
	NODE_PATH="$${NODE_PATH:-/usr/share/nodejs}" $(EMCMAKE) $(CMAKE) -S . -B $(WEB_BUILD) \
	    -DCONICARR_TESTS=OFF -DCONICARR_BENCH=OFF -DCONICARR_VIEW=OFF -DCONICARR_INSTALL=OFF
	NODE_PATH="$${NODE_PATH:-/usr/share/nodejs}" $(CMAKE) --build $(WEB_BUILD) $(BUILD_FLAGS) --target web_page
	@echo "The page is in $(abspath $(WEB_BUILD))/page: python3 -m http.server -b 127.0.0.1 -d $(WEB_BUILD)/page"
	@echo "In one file, to open from disk: $(abspath $(WEB_BUILD))/conicarr-tunnel.html"

clean:
	rm -rf $(BUILD)
