# Front door of the project. `make demo` runs the main job, `make test` the tests; both set
# up what they need on a fresh Debian 12 machine.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PACKAGES   := cmake make g++ ninja-build pkg-config libgtest-dev libgmock-dev googletest \
              libbenchmark-dev nlohmann-json3-dev libcli11-dev libpng-dev clang \
              libclang-rt-14-dev clang-format tshark valgrind libcpp-httplib-dev
# What the page's tests drive: headless Chromium through its driver, from Debian's Python.
BROWSER_PACKAGES := chromium chromium-driver python3-selenium

.PHONY: all deps build test sanitize demo bench fuzz format format-check clean

all: build

deps:
	@missing=""; for p in $(PACKAGES) $(BROWSER_PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  echo 'wireshark-common wireshark-common/install-setuid boolean false' | debconf-set-selections; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKTR_SANITIZE=ON -DKTR_BENCH=OFF

sanitize: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

demo: build
	./scripts/demo.sh $(BUILD)

# -Wno-restrict: at -O3 g++ 12 warns falsely about std::string concatenation (GCC bug 105651).
bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKTR_BENCH=ON \
	  -DCMAKE_CXX_FLAGS=-Wno-restrict
	cmake --build build-bench -j $(JOBS) --target ktr_bench ktr_perf ktr_memory
	./scripts/bench.sh build-bench

fuzz: deps
	./scripts/fuzz.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
