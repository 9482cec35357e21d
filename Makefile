# The two commands a newcomer needs:
#   make demo   installs what is missing, builds, and starts kinlex on a fresh demo database
#   make test   builds and runs every test (unit tests and terminal tests)
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build install test unit e2e demo bench fuzz fuzz-build fuzz-replay sanitize ci clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DKINLEX_WERROR=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The programs into $(DESTDIR)$(PREFIX)/bin, the manual pages into
# $(DESTDIR)$(PREFIX)/share/man/man1.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

e2e: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L e2e

demo: build
	@bash scripts/demo.sh $(BUILD)

sanitize: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DKINLEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKINLEX_WERROR=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) -L unit

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DKINLEX_BENCH=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)-bench -j $(JOBS)
	@bash scripts/bench.sh $(BUILD)-bench

# libFuzzer targets (clang). `make fuzz` fuzzes each target for FUZZ_SECONDS
# (default 180); `make fuzz FUZZ_SECONDS=3600` runs longer. New inputs go to
# $(BUILD)-fuzz/corpus/<target>; crashing inputs to $(BUILD)-fuzz/artifacts/<target>/.
FUZZ_SECONDS ?= 180
fuzz-build:
	@KINLEX_FUZZ=1 bash scripts/install-deps.sh
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DKINLEX_FUZZ=ON -DKINLEX_TESTS=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)-fuzz -j $(JOBS)

fuzz-replay: fuzz-build
	cd $(BUILD)-fuzz && ctest --output-on-failure -j $(JOBS) -L fuzz

fuzz: fuzz-build
	@bash scripts/fuzz.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# What CI runs: the test command, then the sanitizer build and the replay of
# the fuzz corpus.
ci: test sanitize fuzz-replay

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-bench $(BUILD)-fuzz
