# Thin wrapper around the CMake build in build/.
BUILD ?= build
CMAKE ?= cmake
CTEST ?= ctest

.PHONY: all configure run test bench preview clean

all: configure
	$(CMAKE) --build $(BUILD) --parallel

configure:
	$(CMAKE) -S . -B $(BUILD)

# Leaves conicarr.arr in the repository root.
run: configure
	$(CMAKE) --build $(BUILD) --parallel --target conicarr
	./$(BUILD)/conicarr

test: all
	$(CTEST) --test-dir $(BUILD) --output-on-failure

bench: all
	bash bench/run_bench.sh $(BUILD)

# The three pictures of the array, in the repository root.
preview: run
	$(CMAKE) --build $(BUILD) --parallel --target conicview
	./$(BUILD)/conicview

clean:
	rm -rf $(BUILD)
