# The two entry points of the README: `make demo` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# ccache keys on relative paths below the checkout, so a clone in another folder
# reuses what an earlier build of the same sources compiled.
export CCACHE_BASEDIR := $(CURDIR)
# The sanitizer trees carry debug info; without this the build folder's path is part of the key.
export CCACHE_NOHASHDIR := 1

.PHONY: demo test deps configure build build-plugins install host-check clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

# Everything: plug-ins, tools, tests and benchmarks.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the main job runs: the plug-ins and wobblor-render.
build-plugins: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Wobblor2_VST Wobblor2_VST3 Wobblor2_LV2 Wobblor2_Standalone wobblor_render

install: build-plugins
	./scripts/install-plugins.sh $(BUILD_DIR)

# The built plug-ins in Ardour (headless), each format: a session created, saved and reloaded,
# its exports compared. Installs Ardour if missing; logs in $(BUILD_DIR)/host-check/.
host-check: build-plugins
	./scripts/host-check.sh $(BUILD_DIR)

# Builds, installs the plug-ins for this user and runs the main job.
demo: install
	./scripts/demo.sh $(BUILD_DIR)

# Builds and runs every test.
test: build
	./scripts/run-tests.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
